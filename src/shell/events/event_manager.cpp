/*
 * Posts flight events, keeps a short history of them and writes the ones marked for recording to a
 * log book file. CreateEvent builds an event and hands it to PostEvent, which adds it to the
 * history and, while work remains, to the pending list; Update walks that list to write, reset and
 * count down. The history owns the events and the pending list borrows them, so each pending flag
 * must match the list. Writing and reading share one byte layout, so both must change together.
 */
#include "shell/events/event_manager.h"

#include "platform/path.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <filesystem>

#include "foundation/time/frame_time.h"

CEventManager* gEventManager = nullptr;
void (*gShowEventText)(const char* text, int32_t displayTime) = nullptr;
std::function<void(void* target, int32_t type)> gResetVehicleHook;

namespace {

void putInt32(std::vector<uint8_t>& out, int32_t value)
{
    const auto bits = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(bits >> (8 * i)));
}

void putText(std::vector<uint8_t>& out, const std::string& text)
{
    putInt32(out, static_cast<int32_t>(text.size()));
    out.insert(out.end(), text.begin(), text.end());
}

bool writeHeader(std::FILE* file)
{
    uint8_t header[kLogBookHeaderSize] = {};
    header[0] = kLogBookVersion & 0xFF;
    header[1] = kLogBookVersion >> 8;
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char created[64] = {};
    asctime_r(&local, created);  // "Www Mmm dd hh:mm:ss yyyy\n"
    // The time text follows the 2 version bytes and two 256-byte texts: 2 + 512 = 514. Capping the
    // copy at 255 keeps a zero at the end of its field.
    std::memcpy(header + 514, created, std::min<size_t>(std::strlen(created), 255));
    return std::fwrite(header, 1, sizeof header, file) == sizeof header;
}

bool headerIsCurrent(std::FILE* file)
{
    uint8_t header[kLogBookHeaderSize];
    if (std::fread(header, 1, sizeof header, file) != sizeof header) return false;
    return (header[0] | header[1] << 8) == kLogBookVersion;
}

// Reads one int32; false at the end of the file.
bool getInt32(std::FILE* file, int32_t& value)
{
    uint8_t bytes[4];
    if (std::fread(bytes, 1, 4, file) != 4) return false;
    value = static_cast<int32_t>(bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<uint32_t>(bytes[3]) << 24);
    return true;
}

long bytesLeft(std::FILE* file, long size)
{
    const long at = std::ftell(file);
    return at < 0 ? 0 : size - at;
}

// A text of the record: its length is bounded by what is left of the file.
bool getText(std::FILE* file, long size, std::string& text)
{
    int32_t length = 0;
    if (!getInt32(file, length)) return false;
    if (length < 1) {
        text.clear();
        return true;
    }
    // Checked before the resize, so a damaged length cannot ask for a huge allocation.
    if (length > bytesLeft(file, size)) return false;
    text.resize(static_cast<size_t>(length));
    return std::fread(text.data(), 1, text.size(), file) == text.size();
}

}  // namespace

std::FILE* openLogBookFile(const std::string& path, bool append, bool create)
{
    const std::string host = platform::resolvePath(path);
    if (std::FILE* file = std::fopen(host.c_str(), "rb")) {
        // The version matters for appending too: records must not be added to a book with another
        // layout.
        const bool current = headerIsCurrent(file);
        std::fclose(file);
        if (!current) return nullptr;
    } else {
        if (!create) return nullptr;
        std::error_code ignored;
        std::filesystem::create_directory(platform::resolvePath("Log Books"), ignored);
        std::FILE* fresh = std::fopen(host.c_str(), "wb");
        if (!fresh) return nullptr;
        const bool written = writeHeader(fresh);
        // fclose runs first, so the file is closed whatever writeHeader returned; its result
        // counts because buffered bytes may reach the disk only then.
        if (std::fclose(fresh) != 0 || !written) return nullptr;
    }
    std::FILE* file = std::fopen(host.c_str(), append ? "ab" : "rb");
    if (file && !append && std::fseek(file, kLogBookHeaderSize, SEEK_SET) != 0) {
        std::fclose(file);
        return nullptr;
    }
    return file;
}

// Counts and lengths come before what they measure, so ReadEvent can bound its loops. The text
// "Hi" without details takes 18 bytes: four int32 fields and two characters.
std::vector<uint8_t> encodeEventRecord(const CEvent& event)
{
    std::vector<uint8_t> out;
    putInt32(out, event.flags);
    putInt32(out, event.type);
    putInt32(out, static_cast<int32_t>(event.details.size()));
    putText(out, event.text);
    for (const auto& info : event.details) {
        putInt32(out, info->key);
        putInt32(out, info->number);
        putInt32(out, static_cast<int32_t>(info->values.size()));
        putText(out, info->value);
        putText(out, info->label);
        for (int32_t value : info->values) putInt32(out, value);
    }
    return out;
}

CEventManager::CEventManager()
    : CDeferredTask(0, 0, kAfterTime)
{
}

CEventManager::~CEventManager()
{
    CloseLogBook();
    // Taken out of the queue before its events are freed. mPending borrows from the history, so it
    // needs no deletes of its own.
    if (gDeferredTaskManager) gDeferredTaskManager->Remove(this);
    for (CEvent* event : mHistory) delete event;
    if (gEventManager == this) gEventManager = nullptr;
}

CEvent* CEventManager::CreateEvent(const char* text, int32_t code, void* target, int32_t type, int32_t displayTime)
{
    if (type != 0) {
        for (const CEvent* event : mPending)
            if (event->type == type) return nullptr;
    }
    auto* event = new CEvent;
    event->text = text ? text : "";
    // The low bits say how it is shown (2: a message); bit 18 asks for a
    // record in the log book.
    event->flags = (code & 0x40000) ? CEvent::kRecord : 0;
    event->target = target;
    event->type = type;
    // Seconds become 1/65536 s: 5 gives 327680. The product must fit an int32, so the argument has
    // to stay below 32768.
    event->displayTime = displayTime * 65536;
    PostEvent(event);
    // Gone at once when the history is full of pending events: not shown either.
    if (std::find(mHistory.begin(), mHistory.end(), event) == mHistory.end()) return nullptr;
    if ((code & kShownCode) && gShowEventText) gShowEventText(event->text.c_str(), event->displayTime);
    return event;
}

void CEventManager::PostEvent(CEvent* event)
{
    mHistory.push_back(event);
    // The event just posted always stays, to be shown and recorded: with
    // the rest pending the history holds more than its size until they expire.
    for (size_t i = 0; mHistory.size() > kEventHistorySize && i < mHistory.size();) {
        // Trims from the oldest end, stepping over pending events because mPending still points at
        // them. With 25 held, the first two pending and one more posted, index 2 is deleted. The
        // index stays put after an erase, since the next event slides into its place.
        if (mHistory[i]->pending || mHistory[i] == event) {
            ++i;
            continue;
        }
        delete mHistory[i];
        mHistory.erase(mHistory.begin() + static_cast<long>(i));
    }
    // Already recorded, with no display time and no reset to do, the event stays in the history
    // only. One still to be recorded is queued even with a display time of 0, because Update does
    // the writing.
    if (event->displayTime == 0 && (event->flags & CEvent::kRecorded) && !(event->flags & CEvent::kReset)) return;
    mPending.push_back(event);
    event->pending = 1;
    if (!mScheduled && gDeferredTaskManager) mScheduled = gDeferredTaskManager->Add(this);
}

int CEventManager::Update()
{
    // Reports made during the walk (a failed write, a reset) are appended to
    // the pending list; indexes survive that, iterators would not.
    for (size_t i = 0; i < mPending.size();) {
        // Held as a pointer because a nested CreateEvent may reallocate mPending; the event's
        // pending flag keeps PostEvent from trimming it meanwhile.
        CEvent* event = mPending[i];
        if ((event->flags & CEvent::kRecord) && !(event->flags & CEvent::kRecorded)) {
            WriteEvent(*event);
            // Set whether or not the write worked, so the event gets one attempt. It comes after
            // the encoding, so the stored flags lack this bit.
            event->flags |= CEvent::kRecorded;
        }
        if ((event->flags & CEvent::kReset) && event->target) {
            void* target = event->target;
            // Cleared before the hook so the reset happens once, although the event may stay
            // pending for many updates.
            event->target = nullptr;
            if (gResetVehicleHook) gResetVehicleHook(target, event->type);
            CreateEvent("Your airplane has been reset!", 2, nullptr, 3, 5);
        }
        event->displayTime -= gFrameTime;
        if (event->displayTime <= 0) {
            // Clearing the flag is what lets PostEvent delete the event from the history later.
            event->pending = 0;
            mPending.erase(mPending.begin() + static_cast<long>(i));
            continue;
        }
        ++i;
    }
    // Lets the next PostEvent queue the manager again.
    if (mPending.empty()) mScheduled = false;
    return mScheduled ? 1 : 0;
}

void CEventManager::WriteEvent(const CEvent& event)
{
    std::FILE* file = openLogBookFile(mLogBookName, true, true);
    if (!file) {
        if (mReportFailures) {
            // Cleared before the message is posted: the message is itself marked for recording,
            // and its own failed write in the same walk would otherwise post another, without end.
            mReportFailures = false;
            const std::string message =
                "Log Book " + mLogBookName + " could not be opened.  Events will not be saved.";
            CreateEvent(message.c_str(), 0x40002, nullptr, 0, 5);
        }
        return;
    }
    const std::vector<uint8_t> record = encodeEventRecord(event);
    std::fwrite(record.data(), 1, record.size(), file);
    std::fclose(file);
}

bool CEventManager::OpenLogBook(const std::string& path)
{
    CloseLogBook();
    mOpenFile = openLogBookFile(path, false, true);
    if (!mOpenFile) return false;
    std::fseek(mOpenFile, 0, SEEK_END);
    mOpenFileSize = std::ftell(mOpenFile);
    std::fseek(mOpenFile, kLogBookHeaderSize, SEEK_SET);
    return true;
}

std::unique_ptr<CEvent> CEventManager::ReadEvent()
{
    if (!mOpenFile) return nullptr;
    auto event = std::make_unique<CEvent>();
    int32_t count = 0;
    // The chain stops at the first failed read, so a normal end of file and a cut-off record both
    // count as incomplete.
    bool complete = getInt32(mOpenFile, event->flags) && getInt32(mOpenFile, event->type) &&
                    getInt32(mOpenFile, count) && getText(mOpenFile, mOpenFileSize, event->text);
    event->identifier = -1;
    event->fromFile = 1;
    // A detail takes at least 20 bytes: bounds the count by the file.
    if (complete && (count < 0 || count > bytesLeft(mOpenFile, mOpenFileSize) / 20)) complete = false;
    for (int32_t d = 0; complete && d < count; ++d) {
        auto info = std::make_unique<CEventInfo>();
        // Bounded by the file like the detail count: each value takes 4 bytes, so 40 bytes left
        // after the label allow at most 10 values.
        int32_t valueCount = 0;
        complete = getInt32(mOpenFile, info->key) && getInt32(mOpenFile, info->number) &&
                   getInt32(mOpenFile, valueCount) && getText(mOpenFile, mOpenFileSize, info->value) &&
                   getText(mOpenFile, mOpenFileSize, info->label) && valueCount >= 0 &&
                   valueCount <= bytesLeft(mOpenFile, mOpenFileSize) / 4;
        for (int32_t v = 0; complete && v < valueCount; ++v) {
            int32_t value = 0;
            complete = getInt32(mOpenFile, value);
            info->values.push_back(value);
        }
        if (complete) event->AddInfo(std::move(info));
    }
    if (!complete) {
        CloseLogBook();
        return nullptr;
    }
    return event;
}

void CEventManager::CloseLogBook()
{
    if (mOpenFile) std::fclose(mOpenFile);
    mOpenFile = nullptr;
    mOpenFileSize = 0;
}

void CEventManager::SetLogBookName(const std::string& path)
{
    mLogBookName = path;
    mReportFailures = true;
}

void createEventManager()
{
    if (!gEventManager) gEventManager = new CEventManager();
}

void deleteEventManager()
{
    // The destructor resets gEventManager, so createEventManager can build a new one afterwards.
    delete gEventManager;
}
