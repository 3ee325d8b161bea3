#pragma once
// The flight-event manager: keeps the 25 events posted last, records flagged
// events in the current log book and counts shown events down, as a deferred
// task queued while any event is pending. Also reads a whole log book back
// for the log book windows.
//
// Log book file (little-endian): int16 version 256, two 256-byte texts
// (written empty), 256 bytes of creation time ("Www Mmm dd hh:mm:ss yyyy\n"
// and a zero); then event records: int32 flags, type, detail count; the text
// as int32 length and characters; per detail int32 key, number, value count,
// the value and the label text each as int32 length and characters, then the
// values.
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/time/deferred_task.h"
#include "shell/events/flight_event.h"

inline constexpr int32_t kLogBookVersion = 256;
inline constexpr int32_t kLogBookHeaderSize = 770;
inline constexpr int32_t kEventHistorySize = 25;

class CEventManager : public CDeferredTask {
public:
    CEventManager();
    CEventManager(const CEventManager&) = delete;
    CEventManager& operator=(const CEventManager&) = delete;
    // Closes the open log book, deletes the history's events and clears
    // gEventManager when it points here.
    ~CEventManager() override;

    // The manager outlives its stays in the deferred-task queue.
    void Dispose() override {}
    int Run() override { return Update(); }

    // Builds the event and posts it; null when type is not 0 and a pending
    // event has that type, or when the history had no room for it. Code 2
    // shows the text (through gShowEventText); code 0x40002 also records it.
    // Display time in seconds.
    virtual CEvent* CreateEvent(const char* text, int32_t code, void* target, int32_t type, int32_t displayTime);
    // The manager takes the event over.
    virtual void PostEvent(CEvent* event);
    // Records and counts down the pending events; non-zero while any remain.
    int Update();
    // Appends the event's record to the current log book.
    void WriteEvent(const CEvent& event);

    // Reading a whole log book: false when it cannot be opened (created when
    // missing) or is of another version.
    bool OpenLogBook(const std::string& path);
    // The next event (the caller owns it), null at the end or at an
    // incomplete record (the file is then closed).
    std::unique_ptr<CEvent> ReadEvent();
    void CloseLogBook();

    std::string GetLogBookName() const { return mLogBookName; }
    // Chosen in the log book window: failures are reported again.
    void SetLogBookName(const std::string& path);

    const std::vector<CEvent*>& history() const { return mHistory; }
    const std::vector<CEvent*>& pending() const { return mPending; }
    bool scheduled() const { return mScheduled; }

private:
    std::vector<CEvent*> mHistory;  // owned
    std::vector<CEvent*> mPending;  // references into the history
    bool mScheduled = false;
    std::string mLogBookName = "Log Books\\Default.log";
    bool mReportFailures = true;
    std::FILE* mOpenFile = nullptr;
    long mOpenFileSize = 0;
};

extern CEventManager* gEventManager;

// The bit of an event's code that asks for its text on the screen.
inline constexpr int32_t kShownCode = 2;
// Shows a posted event's text for its display time (1/65536 s); set by the
// program to its status overlay's timed message. Unset: nothing is shown.
extern void (*gShowEventText)(const char* text, int32_t displayTime);

// Resets a vehicle for a reset event with the event's type; set by the
// vehicle subsystem.
extern std::function<void(void* target, int32_t type)> gResetVehicleHook;

// Opens (creating it with a fresh header when create is set and it is
// missing) a log book; null when it cannot be opened or is of another
// version. Append opens it for appending, otherwise for reading after the
// header.
std::FILE* openLogBookFile(const std::string& path, bool append, bool create);
// The record of an event as it is appended to a log book.
std::vector<uint8_t> encodeEventRecord(const CEvent& event);

// Engine start-up and shut-down steps.
void createEventManager();
void deleteEventManager();
