// The flight-event manager: the log book file, the history and pending
// lists, the deferred-task run and the trips the log book windows show.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "foundation/time/deferred_task.h"
#include "foundation/time/frame_time.h"
#include "shell/events/event_manager.h"
#include "shell/events/log_book_trips.h"
#include "support/temp_folder.h"

namespace {

using test_support::CurrentFolder;
using test_support::TempFolder;

// Each test gets its own temporary folder as the current folder, so the relative log book paths
// land in fresh storage. The managers are globals which the event code reaches directly, so they
// are built before each test and deleted after it.
class EventManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        gDeferredTaskManager = new CDeferredTaskManager();
        gEventManager = new CEventManager();
        // Times are in 65536ths of a second, so a frame of 16384 is a quarter second. An event
        // shown for 5 seconds has 5 * 65536 = 327680 and needs 20 updates to run out.
        gFrameTime = 65536 / 4;
    }
    void TearDown() override
    {
        // Deleted in the reverse of the creation order. Some tests end with events still pending,
        // so the event manager can still be on the task manager's list here.
        delete gEventManager;
        delete gDeferredTaskManager;
        gFrameTime = 0;
    }

    // Declared before mHere because members are initialised in declaration order and mHere needs
    // the path. Destruction runs the other way, so mHere goes while the folder object still
    // exists.
    TempFolder mFolder;
    CurrentFolder mHere{mFolder.path()};
};

// Builds an event which is to be written to the log book. It comes from new and is handed to
// PostEvent, after which no test deletes it.
CEvent* recorded(int32_t type, const char* text = "")
{
    auto* event = new CEvent;
    event->type = type;
    event->text = text;
    event->flags = CEvent::kRecord;
    // The smallest positive time, far below one frame of 16384, so it does not hold the event
    // pending for several updates.
    event->displayTime = 1;
    return event;
}

// The 770 bytes are two version bytes (0, then 1), 512 zero bytes, and 256 bytes from offset 514
// which hold the creation time as text.
TEST_F(EventManagerTest, NewLogBookIsA770ByteHeaderWithVersionAndCreationTime)
{
    // The name is passed with a backslash, while the test reads the file back with a forward
    // slash.
    std::FILE* file = openLogBookFile("Log Books\\Default.log", true, true);
    ASSERT_NE(file, nullptr);
    // Closing flushes the buffered header, which must reach the disk before the bytes are read
    // back.
    std::fclose(file);
    const std::string bytes = mFolder.read("Log Books/Default.log");
    ASSERT_EQ(bytes.size(), 770u);
    EXPECT_EQ(static_cast<uint8_t>(bytes[0]), 0);
    EXPECT_EQ(static_cast<uint8_t>(bytes[1]), 1);
    EXPECT_EQ(bytes.substr(2, 512), std::string(512, '\0'));
    // Building from c_str() stops at the first zero byte, so the padding after the time is not
    // counted in the 25 characters checked below.
    const std::string created(bytes.c_str() + 514);
    // "Www Mmm dd hh:mm:ss yyyy\n"
    ASSERT_EQ(created.size(), 25u);
    EXPECT_EQ(created[3], ' ');
    EXPECT_EQ(created[13], ':');
    EXPECT_EQ(created.back(), '\n');
}

// A record has 16 fixed bytes plus its text, so "Hello" gives 21. A detail adds 20 fixed bytes,
// its value and label without terminators, and 4 bytes for each number: 20 + 4 + 7 + 12 = 43, and
// 64 in all.
TEST_F(EventManagerTest, RecordSizesFollowTextsDetailsAndValues)
{
    CEvent event;
    event.text = "Hello";
    EXPECT_EQ(encodeEventRecord(event).size(), 12u + 4 + 5);
    auto info = std::make_unique<CEventInfo>();
    info->key = 'Anam';
    info->value = "KSEA";
    info->label = "Airport";
    info->values = {1, 2, 3};
    event.AddInfo(std::move(info));
    EXPECT_EQ(encodeEventRecord(event).size(), 12u + 4 + 5 + 12 + 4 + 4 + 4 + 7 + 4 * 3);
}

// Round trip through the file: post, let one deferred update write both events, then reopen the
// book and read from its first record. A null from ReadEvent marks the end.
TEST_F(EventManagerTest, RecordedEventsReadBackInOrderWithDetails)
{
    CEvent* first = recorded('Lsrt', "start");
    auto info = std::make_unique<CEventInfo>();
    info->key = 'Esim';
    info->number = 7;
    info->value = "3/4/1999 9:05";
    info->label = "Time";
    info->values = {3, 4, 1999, 9, 5, 0};
    first->AddInfo(std::move(info));
    gEventManager->PostEvent(first);
    gEventManager->PostEvent(recorded('Ltof'));
    gDeferredTaskManager->Update();

    ASSERT_TRUE(gEventManager->OpenLogBook(gEventManager->GetLogBookName()));
    auto a = gEventManager->ReadEvent();
    auto b = gEventManager->ReadEvent();
    ASSERT_TRUE(a && b);
    EXPECT_EQ(gEventManager->ReadEvent(), nullptr);
    EXPECT_EQ(a->type, 'Lsrt');
    EXPECT_EQ(a->text, "start");
    // The identifier comes back as -1, and the flags as kRecord without the kRecorded bit which a
    // written event carries in memory.
    EXPECT_EQ(a->identifier, -1);
    EXPECT_EQ(a->flags, CEvent::kRecord);
    const CEventInfo* time = a->FindInfo('Esim');
    ASSERT_NE(time, nullptr);
    EXPECT_EQ(time->number, 7);
    EXPECT_EQ(time->label, "Time");
    EXPECT_EQ(time->value, "3/4/1999 9:05");
    EXPECT_EQ(time->values, (std::vector<int32_t>{3, 4, 1999, 9, 5, 0}));
    EXPECT_EQ(b->type, 'Ltof');
    EXPECT_TRUE(b->details.empty());
}

TEST_F(EventManagerTest, LogBookOfAnotherVersionOpensAsEmpty)
{
    // A current header starts with 0, 1; this one starts with 1, 0. The 40 bytes after it must not
    // be taken for a record, so the read gives null at once.
    std::string header(770, '\0');
    header[0] = 1;
    mFolder.write("Log Books/Old.log", header + std::string(40, 'x'));
    EXPECT_FALSE(gEventManager->OpenLogBook("Log Books\\Old.log"));
    EXPECT_EQ(gEventManager->ReadEvent(), nullptr);
}

TEST_F(EventManagerTest, DamagedRecordsEndTheReadWithoutReadingPastTheFile)
{
    std::string header(770, '\0');
    header[1] = 1;
    // Copies the four bytes of the number in the machine's own order, which is how the hand-made
    // records below match the encoder.
    auto int32 = [](int32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); };
    // The first four numbers of a record include the type, then the detail count, then the text
    // length. Each case spoils one of them or cuts the head short. A value count of 0x20000000
    // times 4 bytes is 0x80000000, which no longer fits a signed 32-bit size.
    struct Case {
        const char* name;
        std::string record;
    } cases[] = {
        {"short head", int32(1) + int32('Ltof')},
        {"text past end", int32(1) + int32('Ltof') + int32(0) + int32(0x7FFFFFF0)},
        {"negative detail count", int32(1) + int32('Ltof') + int32(-1) + int32(0)},
        {"huge detail count", int32(1) + int32('Ltof') + int32(0x10000000) + int32(0)},
        {"huge value count",
            int32(1) + int32('Ltof') + int32(1) + int32(0) + int32('Esim') + int32(0) + int32(0x20000000) +
                int32(0) + int32(0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An intact record goes before the damaged one, so the case shows that reading stops at
        // the damage and not earlier.
        CEvent good;
        good.type = 'Lsrt';
        const std::vector<uint8_t> record = encodeEventRecord(good);
        mFolder.write("Log Books/Bad.log", header + std::string(record.begin(), record.end()) + c.record);
        ASSERT_TRUE(gEventManager->OpenLogBook("Log Books\\Bad.log"));
        auto first = gEventManager->ReadEvent();
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->type, 'Lsrt');
        EXPECT_EQ(gEventManager->ReadEvent(), nullptr);
    }
}

// The history holds 25 entries once nothing in it is pending. Types run from 1000 to 1025, so the
// 26th post drops 1000 and leaves 1001 at the front.
TEST_F(EventManagerTest, TheTwentySixthEventDropsTheOldestNotPending)
{
    std::vector<CEvent*> posted;
    for (int i = 0; i < 26; ++i) {
        auto* event = new CEvent;
        event->type = 1000 + i;
        event->flags = CEvent::kRecorded;  // shown nowhere and never pending
        gEventManager->PostEvent(event);
    }
    const auto& history = gEventManager->history();
    ASSERT_EQ(history.size(), 25u);
    EXPECT_EQ(history.front()->type, 1001);
    EXPECT_EQ(history.back()->type, 1025);
    EXPECT_TRUE(gEventManager->pending().empty());
}

// With the history full of messages still shown, a landing to record is
// still kept, shown and written; the history shrinks as the messages expire.
TEST_F(EventManagerTest, AnEventPostedWhileTheHistoryIsFullOfPendingOnesIsKept)
{
    // Type 0 is exempt from the rule that a type is pending only once; otherwise the second of
    // these calls would return null.
    for (int i = 0; i < 25; ++i) ASSERT_NE(gEventManager->CreateEvent("Busy", 2, nullptr, 0, 5), nullptr);
    CEvent* landing = recorded('Llnd', "landed");
    gEventManager->PostEvent(landing);
    // The limit of 25 gives way here, because an event still pending cannot be dropped to make
    // room.
    ASSERT_EQ(gEventManager->history().size(), 26u);
    EXPECT_EQ(gEventManager->history().back(), landing);
    EXPECT_EQ(landing->pending, 1);
    CEvent* message = gEventManager->CreateEvent("Later", 2, nullptr, 0, 5);
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->text, "Later");
    EXPECT_EQ(gEventManager->history().size(), 27u);
    // The messages need 20 updates to expire, and the loop runs one more.
    for (int frame = 0; frame < 21; ++frame) gDeferredTaskManager->Update();

    ASSERT_TRUE(gEventManager->OpenLogBook(gEventManager->GetLogBookName()));
    auto read = gEventManager->ReadEvent();
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->type, 'Llnd');
    EXPECT_EQ(read->text, "landed");
    // Only the landing is in the file, since code 2 shows a message without recording it.
    EXPECT_EQ(gEventManager->ReadEvent(), nullptr);
    // Once nothing is pending, the next post trims the history back to 25.
    EXPECT_TRUE(gEventManager->pending().empty());
    gEventManager->PostEvent(recorded('Lstt'));
    EXPECT_EQ(gEventManager->history().size(), 25u);
}

TEST_F(EventManagerTest, CreateEventPostsAShownMessageThatExpires)
{
    CEvent* event = gEventManager->CreateEvent("Hello", 2, nullptr, 0, 5);
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(event->text, "Hello");
    // The code passed to CreateEvent is not copied into the flags: 2 leaves them at 0, while
    // 0x40002 in a later test gives kRecord.
    EXPECT_EQ(event->flags, 0);
    EXPECT_EQ(event->displayTime, 5 * 65536);
    EXPECT_EQ(event->pending, 1);
    EXPECT_TRUE(gEventManager->scheduled());
    EXPECT_TRUE(gDeferredTaskManager->Contains(gEventManager));
    // Five seconds at a quarter second a frame.
    for (int frame = 0; frame < 19; ++frame) gDeferredTaskManager->Update();
    // After 19 frames 311296 of the 327680 units have passed, so one frame of 16384 is left.
    EXPECT_EQ(event->pending, 1);
    gDeferredTaskManager->Update();
    // The event can still be read after it expires because the history keeps it; only its pending
    // mark is cleared.
    EXPECT_EQ(event->pending, 0);
    // With nothing pending the manager takes itself off the task list, and a later post schedules
    // it again.
    EXPECT_FALSE(gEventManager->scheduled());
    EXPECT_FALSE(gDeferredTaskManager->Contains(gEventManager));
    // Messages are not recorded.
    EXPECT_FALSE(std::filesystem::exists("Log Books/Default.log"));
}

// The lambda given to gShowEventText captures nothing, so it passes its results out through these
// globals.
std::string gShownText;
int32_t gShownTime = 0;

// Bit 2 of the code decides: 2, 3 and 0x40002 contain it, while 0, 1 and 0x40000 do not. The text
// is handed over during CreateEvent, without an update.
TEST_F(EventManagerTest, EventsWithTheShownBitHandTheirTextToTheScreen)
{
    const struct {
        int32_t code;
        bool shown;
    } cases[] = {{2, true}, {0x40002, true}, {3, true}, {0, false}, {1, false}, {0x40000, false}};
    gShowEventText = [](const char* text, int32_t time) {
        gShownText = text;
        gShownTime = time;
    };
    for (const auto& c : cases) {
        // Cleared for each case, or a code which shows nothing would seem to show the previous
        // text.
        gShownText.clear();
        gShownTime = 0;
        ASSERT_NE(gEventManager->CreateEvent("Chase View", c.code, nullptr, 0, 3), nullptr) << c.code;
        EXPECT_EQ(gShownText, c.shown ? "Chase View" : "") << c.code;
        EXPECT_EQ(gShownTime, c.shown ? 3 * 65536 : 0) << c.code;
    }
    // The hook is global, so clearing it also keeps it from reaching later tests.
    gShowEventText = nullptr;
    // Without a screen the event is still posted.
    EXPECT_NE(gEventManager->CreateEvent("Unseen", 2, nullptr, 0, 3), nullptr);
}

TEST_F(EventManagerTest, RecordedMessageIsWrittenOnceAndATypeIsPendingOnce)
{
    EXPECT_NE(gEventManager->CreateEvent("Note", 0x40002, nullptr, 'Ntst', 5), nullptr);
    // Null because an event of type 'Ntst' is still pending; the second message is not posted.
    EXPECT_EQ(gEventManager->CreateEvent("Again", 2, nullptr, 'Ntst', 5), nullptr);
    EXPECT_EQ(gEventManager->history().back()->flags, CEvent::kRecord);
    gDeferredTaskManager->Update();
    gDeferredTaskManager->Update();
    EXPECT_EQ(gEventManager->history().back()->flags, CEvent::kRecord | CEvent::kRecorded);
    // Two updates still leave one record: 770 for the header, 16 fixed bytes and 4 for "Note",
    // which is 790. The kRecorded bit marks the event as done.
    EXPECT_EQ(mFolder.read("Log Books/Default.log").size(), 770u + 12 + 4 + 4);
}

TEST_F(EventManagerTest, AnUnopenableLogBookIsReportedOnce)
{
    // The folder does not exist, so the book cannot be opened for either of the two events or in
    // either update.
    gEventManager->SetLogBookName("No Such Folder\\x.log");
    gEventManager->PostEvent(recorded('Ltof'));
    gEventManager->PostEvent(recorded('Llnd'));
    gDeferredTaskManager->Update();
    gDeferredTaskManager->Update();
    int reports = 0;
    for (const CEvent* event : gEventManager->history())
        if (event->text == "Log Book No Such Folder\\x.log could not be opened.  Events will not be saved.") {
            ++reports;
            // The report is itself to be recorded, and was walked in the same update.
            EXPECT_EQ(event->flags, CEvent::kRecord | CEvent::kRecorded);
        }
    EXPECT_EQ(reports, 1);
}

TEST_F(EventManagerTest, ResetEventResetsItsTargetAndSaysSo)
{
    int target = 0;
    std::vector<int32_t> resets;
    // The hook captures locals of this test by reference, so it must be cleared before they go out
    // of scope.
    gResetVehicleHook = [&](void* vehicle, int32_t type) {
        EXPECT_EQ(vehicle, &target);
        resets.push_back(type);
    };
    auto* event = new CEvent;
    event->flags = CEvent::kReset;
    event->type = 'Rset';
    event->target = &target;
    gEventManager->PostEvent(event);
    gDeferredTaskManager->Update();
    // A second update shows that the reset runs once, since the list of resets must still hold a
    // single entry.
    gDeferredTaskManager->Update();
    gResetVehicleHook = nullptr;
    EXPECT_EQ(resets, std::vector<int32_t>{'Rset'});
    EXPECT_EQ(gEventManager->history().back()->text, "Your airplane has been reset!");
    EXPECT_EQ(gEventManager->history().back()->type, 3);
}

// The vector owns the events. The returned pointers stay good when it grows, because only the
// unique_ptrs move and not the events they hold.
CEvent* typed(int32_t type, std::vector<std::unique_ptr<CEvent>>& keep)
{
    keep.push_back(std::make_unique<CEvent>());
    keep.back()->type = type;
    return keep.back().get();
}

// Adds one detail to an event, which takes over its ownership.
void addInfo(CEvent* event, int32_t key, const std::string& value, std::vector<int32_t> values = {},
    const std::string& label = {})
{
    auto info = std::make_unique<CEventInfo>();
    info->key = key;
    info->value = value;
    info->label = label;
    info->values = std::move(values);
    event->AddInfo(std::move(info));
}

// A trip runs from a start event to its stop, both ends included, giving 0 to 3. The second has no
// stop, so it runs to the last event, 5, and its duration stays blank.
TEST(LogBookTrips, TripsRowsFromStartToStop)
{
    std::vector<std::unique_ptr<CEvent>> keep;
    std::vector<const CEvent*> events;
    for (int32_t type : {'Lsrt', 'Ltof', 'Llnd', 'Lstt', 'Lsrt', 'Ltof'}) events.push_back(typed(type, keep));
    addInfo(keep[0].get(), 'Esim', "start one", {1, 1, 2000, 10, 0, 0});
    addInfo(keep[0].get(), 'Vnam', "Cessna");
    addInfo(keep[1].get(), 'Anam', "KSEA");
    addInfo(keep[2].get(), 'Anam', "KPDX");
    addInfo(keep[3].get(), 'Esim', "stop one", {1, 2, 2000, 12, 5, 0});
    const std::vector<STripRow> rows = buildTripRows(events);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].range.first, 0);
    EXPECT_EQ(rows[0].range.last, 3);
    EXPECT_EQ(rows[0].cells[0], "start one");
    EXPECT_EQ(rows[0].cells[1], "Cessna");
    // The numbers are month, day, year, hour, minute and second: from 10:00 on day 1 to 12:05 on
    // day 2 is one day and 2:05.
    EXPECT_EQ(rows[0].cells[2], "1 day 2:05 hours");
    EXPECT_EQ(rows[0].cells[3], "KSEA");
    EXPECT_EQ(rows[0].cells[4], "KPDX");
    EXPECT_EQ(rows[1].range.first, 4);
    EXPECT_EQ(rows[1].range.last, 5);
    EXPECT_EQ(rows[1].cells[2], "");
}

// 'Lrst' starts a trip just as 'Lsrt' does. The first row therefore ends just before it and covers
// event 0 alone.
TEST(LogBookTrips, TwoStartsInARowBeginTwoRows)
{
    std::vector<std::unique_ptr<CEvent>> keep;
    std::vector<const CEvent*> events = {typed('Lsrt', keep), typed('Lrst', keep), typed('Lstt', keep)};
    const std::vector<STripRow> rows = buildTripRows(events);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].range.last, 0);
    EXPECT_EQ(rows[1].range.first, 1);
    EXPECT_EQ(rows[1].range.last, 2);
}

// Years, months and days are left out when zero and take an "s" above one. The hours are always
// written, without padding, and the minutes with two digits.
TEST(LogBookTrips, DurationTexts)
{
    struct Case {
        int32_t years, months, days, hours, minutes;
        const char* text;
    } cases[] = {
        {0, 0, 1, 2, 5, "1 day 2:05 hours"},
        {0, 0, 0, 0, 0, "0:00 hours"},
        {2, 1, 3, 11, 10, "2 years 1 month 3 days 11:10 hours"},
        {1, 2, 0, 1, 59, "1 year 2 months 1:59 hours"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(formatTripDuration(c.years, c.months, c.days, c.hours, c.minutes), c.text);
    std::vector<std::unique_ptr<CEvent>> keep;
    CEvent* stop = typed('Lstt', keep);
    // With no start event the duration comes from the stop's own 'ETdl' numbers, where the second
    // is days and the next ones after the third are hours and minutes.
    addInfo(stop, 'ETdl', "", {0, 1, 0, 2, 5, 0});
    EXPECT_EQ(tripDuration(nullptr, stop), "1 day 2:05 hours");
}

// The 'Esim' value becomes the second column of the take-off line and 'Vnam' gets no line, so two
// events with three details give three lines. A 'Mesg' event shows its text in place of a type
// name.
TEST(LogBookTrips, DetailLinesNameTheTypeAndListOtherDetails)
{
    std::vector<std::unique_ptr<CEvent>> keep;
    std::vector<const CEvent*> events = {typed('Ltof', keep), typed('Mesg', keep)};
    keep[1]->text = "Stall";
    addInfo(keep[0].get(), 'Esim', "9:00");
    addInfo(keep[0].get(), 'Vnam', "Cessna");
    addInfo(keep[0].get(), 'Anam', "KSEA", {}, "Airport");
    const auto lines = tripDetailLines(events, SRowInfo{0, 1});
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], std::make_pair(std::string("Take Off"), std::string("9:00")));
    EXPECT_EQ(lines[1].first, "        Airport:  KSEA");
    EXPECT_EQ(lines[2].first, "    Stall");
}

}  // namespace
