#pragma once
// ROAM_Logger: the one text log of the multiplayer library, "ROAMING Log.txt".
// Every traced operation opens a section when it starts and closes it when
// it ends, so the log shows how calls nest; each line carries the source
// file and line of its entry in a fixed column of 66 characters.
//
// Lines end in "\n": nothing reads the log back. The program's logger stays
// disabled until the engine's start-up opens the file, so a process that
// never starts the engine writes no log.
#include <cstdint>
#include <cstdio>
#include <string>

class ROAM_LogString;

class ROAM_Logger {
public:
    // The decoration texts, in their order.
    enum EText {
        kPlainPrefix,
        kPlainSuffix,
        kStartPrefix,
        kEndPrefix,
        kStartSuffix,
        kEndSuffix,
        kWarningPrefix,
        kWarningSuffix,
        kErrorPrefix,
        kErrorSuffix,
        kTexts
    };
    static constexpr int kColumnWidth = 66;
    static constexpr size_t kStagingBytes = 102400;

    // Disabled, no file; SetFile names the file and enables it.
    ROAM_Logger();
    // Closes the file with its trailer.
    virtual ~ROAM_Logger();
    ROAM_Logger(const ROAM_Logger&) = delete;
    ROAM_Logger& operator=(const ROAM_Logger&) = delete;

    virtual void StartSection(const char* name, const char* file, int line);
    // Never below depth 0; back at depth 0 an empty line follows.
    virtual void EndSection(const char* name, const char* file, int line);
    virtual void Write(const char* text, const char* file, int line);
    virtual void Warning(const char* text, const char* file, int line);
    virtual void Error(const char* text, const char* file, int line);
    // The byte count, then 16 bytes a line in hexadecimal and as characters.
    virtual void DumpBuffer(const void* bytes, int32_t length, const char* file, int line);
    // Closes any open file, then names the new one, opened with its header
    // when enabled. A file named here is written afresh at its first open.
    // With keepOpen clear the file is closed after the header and reopened
    // for appending around each line.
    virtual void SetFile(const char* name, bool keepOpen, bool enabled);
    virtual void Close(bool enabledAfterwards, bool withTrailer);
    virtual void Open(bool withHeader);
    virtual void Flush();
    virtual void WriteLine(const char* prefix, const char* text, const char* suffix, const char* file, int line);

    bool IsOpen() const { return mFile != nullptr; }
    bool IsEnabled() const { return mEnabled != 0; }
    int16_t GetDepth() const { return mDepth; }
    const char* GetFileName() const { return mName; }

private:
    void WriteDated(const char* title);

    std::FILE* mFile = nullptr;
    char mName[256] = {};
    uint8_t mEnabled = 0;
    uint8_t mKeepOpen = 1;
    uint8_t mTruncate = 1;
    int16_t mDepth = 0;
    char mTexts[kTexts][100] = {};
    // The line being written; what does not fit is dropped.
    std::string mStaged;
};

// The program's logger, and whether it exists: every caller tests the flag
// before it builds any log text, so nothing is logged before the logger is
// built or after it is destroyed.
extern ROAM_Logger gRoamLogger;
extern bool gRoamLoggingOn;
// Source columns are shown.
extern bool gRoamShowSource;

inline constexpr const char* kRoamLogFileName = "ROAMING Log.txt";

// The program's log opens as the engine starts and closes as it ends.
void openRoamingLog();
void closeRoamingLog();

// Entries into the program's logger, when it exists.
void roamLogWrite(const char* text, const char* file, int line);
void roamLogWarning(const char* text, const char* file, int line);
void roamLogError(const char* text, const char* file, int line);
void roamLogWrite(const ROAM_LogString& text, const char* file, int line);
void roamLogWarning(const ROAM_LogString& text, const char* file, int line);
void roamLogError(const ROAM_LogString& text, const char* file, int line);

// A traced operation: its section starts with the object and ends when the
// object goes, on every way out.
class ROAM_TracedSection {
public:
    ROAM_TracedSection(const char* name, const char* file, int line);
    ROAM_TracedSection(const ROAM_LogString& name, const char* file, int line);
    ~ROAM_TracedSection();
    ROAM_TracedSection(const ROAM_TracedSection&) = delete;
    ROAM_TracedSection& operator=(const ROAM_TracedSection&) = delete;

private:
    std::string mName;
    bool mStarted = false;
};

#define ROAM_TRACE(name) ROAM_TracedSection roamTracedSection_((name), ZAV_SOURCE_FILE, __LINE__)
#define ROAM_WRITE(text) roamLogWrite((text), ZAV_SOURCE_FILE, __LINE__)
#define ROAM_WARNING(text) roamLogWarning((text), ZAV_SOURCE_FILE, __LINE__)
#define ROAM_ERROR(text) roamLogError((text), ZAV_SOURCE_FILE, __LINE__)
