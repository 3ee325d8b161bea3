#pragma once
// The engine's exceptions. Every failure that cannot be handled where it
// happens fills the one global record gException (internal message naming the
// operation, user message, source file, line) and throws a copy of it as a
// VRK_WinException; the application's frame loop catches it and has it report
// itself in the error dialog.
#include <cstdint>
#include <type_traits>

class VRKStr;

// Standard user messages of the raising code.
inline constexpr const char* gMsgUnexpectedError =
    "An unexpected error has occurred.  The requested action cannot be completed.";
inline constexpr const char* gMsgOutOfMemory =
    "Application memory is running low.  Please quit the application and free some memory.";
inline constexpr const char* gMsgInternalError = "An internal error has occurred.";
inline constexpr const char* gMsgFileReadError = "A file could not be opened for reading.";
inline constexpr const char* gMsgFileWriteError = "A file could not be opened for writing.";

[[noreturn]] void throwRaisedException();

class VRK_BasicException {
public:
    // Bytes of each message buffer: at most 1023 characters and the NUL.
    static constexpr int kMessageSize = 1024;

    constexpr VRK_BasicException() = default;
    VRK_BasicException(const VRK_BasicException&) = default;
    VRK_BasicException& operator=(const VRK_BasicException&) = default;

    // Copies both texts (each cut at 1023 characters; null is empty), keeps
    // the file pointer (not the text) and the line, and sets the set flag.
    virtual void set(const char* message, const char* userMessage, const char* file, int line);
    virtual void update(const char* message, const char* userMessage, const char* file, int line);
    virtual ~VRK_BasicException() = default;
    // The base class ends the program at once.
    virtual void report();
    virtual void getUserMessage(VRKStr& out) const;
    virtual const char* getMessage() const;

    const char* getUserMessageText() const { return mUserMessage; }
    // Null when unknown.
    const char* getFile() const { return mFile; }
    // -1 when unknown.
    int getLine() const { return mLine; }
    bool isSet() const { return mSet; }

protected:
    void clearSetFlag() { mSet = false; }
    friend void throwRaisedException();

private:
    char mMessage[kMessageSize] = {};
    char mUserMessage[kMessageSize] = {};
    const char* mFile = nullptr;
    int32_t mLine = -1;
    bool mSet = false;
};

class VRK_WinException : public VRK_BasicException {
public:
    // The first instance built at run time installs the translation of
    // processor faults into this exception; gException itself is built at
    // compile time and the library installs the translator at start-up.
    constexpr VRK_WinException()
    {
        if (!std::is_constant_evaluated()) installFaultTranslation();
    }
    VRK_WinException(const VRK_WinException& other) : VRK_BasicException(other)
    {
        installFaultTranslation();
    }
    VRK_WinException& operator=(const VRK_WinException&) = default;
    ~VRK_WinException() override = default;

    // Shows the error dialog; when that fails, the fatal box, then ends the
    // process with exit code -1.
    void report() override;

    // Installs the fault translator once per process (see fault_translation.h).
    static void installFaultTranslation();
};

// The record every raise fills.
extern constinit VRK_WinException gException;

// Throws a copy of gException as it was filled, then clears gException's set
// flag: the copy keeps its own, and the fault translator must not stay off
// for the rest of the run when the error is caught and recovered from without
// being reported.
[[noreturn]] void throwRaisedException();

// Fills gException and throws a copy of it. The user message passes through
// lookupMessage.
[[noreturn]] void raiseException(const char* message, const char* userMessage, const char* file,
                                 int line);
// The same with a printf-style internal message.
[[noreturn]] void raiseExceptionF(const char* userMessage, const char* file, int line,
                                  const char* format, ...) __attribute__((format(printf, 4, 5)));

// The source file a raise names: the file's name without its folders.
#if defined(__FILE_NAME__)
#define ZAV_SOURCE_FILE __FILE_NAME__
#else
#define ZAV_SOURCE_FILE __FILE__
#endif

// VRK_RAISE("CKegManager::mount - Cannot open archive", gMsgFileReadError);
#define VRK_RAISE(message, userMessage) ::raiseException((message), (userMessage), ZAV_SOURCE_FILE, __LINE__)
// VRK_RAISE_F(gMsgInternalError, "CTextureCache::load - Bad texture length : %s", name);
#define VRK_RAISE_F(userMessage, ...) ::raiseExceptionF((userMessage), ZAV_SOURCE_FILE, __LINE__, __VA_ARGS__)
