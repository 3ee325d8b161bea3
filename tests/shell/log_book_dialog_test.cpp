// The log book windows over a log book written by the event manager: trip
// rows, the Details button following the selection, the details window, the
// choice of another log book and OK.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "foundation/time/deferred_task.h"
#include "foundation/time/frame_time.h"
#include "shell/events/event_manager.h"
#include "shell/ui/ui_log_book.h"
#include "shell/ui/ui_window_registry.h"
#include "support/temp_folder.h"

namespace {

// Gives each test an empty working folder and new task and event managers, so the log book named
// by a relative path is created inside that folder.
class LogBookDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The task manager comes first and is deleted last, so it exists for as long as the event
        // manager does.
        gDeferredTaskManager = new CDeferredTaskManager();
        gEventManager = new CEventManager();
        gFrameTime = 65536;
        gLogBookFileDialog = nullptr;
    }
    void TearDown() override
    {
        delete gEventManager;
        delete gDeferredTaskManager;
        gDeferredTaskManager = nullptr;
        gFrameTime = 0;
        // The file dialog hook is global; a replacement set by one test must not reach the next.
        gLogBookFileDialog = nullptr;
    }

    // Records a trip of events with a vehicle, airports and dates.
    void Record(int32_t type, const char* text, const char* date, const char* airport = nullptr)
    {
        // The event is handed over as a raw pointer to PostEvent and is not deleted here.
        auto* event = new CEvent;
        event->type = type;
        event->text = text;
        event->flags = CEvent::kRecord;
        event->displayTime = 1;
        auto add = [event](int32_t key, const char* label, const char* value) {
            auto info = std::make_unique<CEventInfo>();
            info->key = key;
            info->label = label;
            info->value = value;
            event->AddInfo(std::move(info));
        };
        // Both dates get the same text. The airport is added only if one is given, as it is for
        // take-off and landing.
        add('Edat', "Date", date);
        add('Esim', "Sim", date);
        add('Vnam', "Vehicle", "Cub");
        if (airport) add('Anam', "Airport", airport);
        gEventManager->PostEvent(event);
        // Posting alone is not enough: the deferred tasks have to run before the test opens a
        // window on the log book.
        gDeferredTaskManager->Update();
    }

    // The order matters, because the working folder is set from the temporary folder's path.
    test_support::TempFolder mFolder;
    test_support::CurrentFolder mHere{mFolder.path()};
};

// Six events make two trips: the first runs from 'Lsrt' to 'Lstt', and the last 'Lsrt' opens a
// second one that has no end yet but still gets a row.
TEST_F(LogBookDialogTest, ListsTripsAndShowsTheDetailsOfTheSelectedOne)
{
    Record('Lsrt', "start", "3/4/1999");
    Record('Ltof', "up", "3/4/1999", "KSEA");
    Record(0, "Engine fire", "3/4/1999");
    Record('Llnd', "down", "3/5/1999", "KPDX");
    Record('Lstt', "stop", "3/5/1999");
    Record('Lsrt', "again", "4/1/1999");

    CUILogBook book;
    EXPECT_EQ(book.GetLogBookName(), "Log Books\\Default.log");
    EXPECT_EQ(book.RunModal(), CUIModalDialog::kResultOk);
    ASSERT_EQ(book.GetRows().size(), 2u);
    EXPECT_EQ(book.GetRows()[0].cells[1], "Cub");
    // The two airport columns are filled from different events, the take-off and the landing.
    EXPECT_EQ(book.GetRows()[0].cells[3], "KSEA");
    EXPECT_EQ(book.GetRows()[0].cells[4], "KPDX");
    EXPECT_FALSE(book.IsDetailsEnabled());
    EXPECT_EQ(book.GetBackgroundImage(), VRKStr("D-LogBoo.bmp"));

    // The list tells a selection through its channel; a double click opens
    // the details.
    SUIMessage select(SUIMessage::kPressed);
    // The row number travels in param1, and -1 stands for no selection.
    select.param1 = 0;
    book.Dispatch(CUILogBook::kListControl, select);
    EXPECT_TRUE(book.IsDetailsEnabled());
    EXPECT_EQ(book.GetSelection(), 0);
    select.param1 = -1;
    book.Dispatch(CUILogBook::kListControl, select);
    EXPECT_FALSE(book.IsDetailsEnabled());

    std::vector<const CEvent*> events;
    // The details window gets plain pointers to events that the list window owns, so the list must
    // outlive it.
    for (const auto& event : book.GetEvents()) events.push_back(event.get());
    CUILogBookDetails details;
    details.SetTrip(events, book.GetRows()[0].range);
    details.RunModal();
    EXPECT_EQ(details.GetFirstDate(), "3/4/1999");
    // The range of row 0 keeps the second trip out; otherwise the last date would be 4/1/1999.
    EXPECT_EQ(details.GetLastDate(), "3/5/1999");
    ASSERT_GE(details.GetLines().size(), 3u);
    EXPECT_EQ(details.GetLines()[0].first, "Start Trip");
    EXPECT_EQ(details.GetLines()[0].second, "3/4/1999");
    EXPECT_EQ(details.GetLines()[1].first, "Take Off");
    EXPECT_EQ(details.GetLines()[2].first, "        Airport:  KSEA");
    // An event of type 0 shows its own text, while the known types above show a fixed title
    // instead of "start" or "up".
    EXPECT_EQ(details.GetLines()[3].first, "    Engine fire");
}

// Choosing a log book changes just the window at first; the event manager switches over when the
// window is accepted.
TEST_F(LogBookDialogTest, AnotherLogBookIsChosenLoadedAndKeptOnOk)
{
    Record('Lsrt', "start", "3/4/1999");
    Record('Lstt', "stop", "3/4/1999");
    CUILogBook book;
    book.RunModal();
    EXPECT_EQ(book.GetRows().size(), 1u);

    // Cancelled file dialogs change nothing.
    gLogBookFileDialog = [](bool) { return std::string(); };
    book.ChooseLogBook(false);
    EXPECT_EQ(book.GetRows().size(), 1u);

    // Static, so that the lambda can set it without a capture.
    static bool askedNew = false;
    gLogBookFileDialog = [](bool newFile) {
        askedNew = newFile;
        return std::string("Log Books\\Other.log");
    };
    book.Dispatch(CUILogBook::kNewButton, SUIMessage(SUIMessage::kPressed));
    EXPECT_TRUE(askedNew);
    EXPECT_EQ(book.GetLogBookName(), "Log Books\\Other.log");
    EXPECT_TRUE(book.GetRows().empty());
    // A new log book is written at once and takes 770 bytes without any events.
    EXPECT_TRUE(mFolder.read("Log Books/Other.log").size() == 770u);

    EXPECT_EQ(gEventManager->GetLogBookName(), "Log Books\\Default.log");
    book.Dispatch(CUIGroup::kAcceptChannel, SUIMessage(SUIMessage::kPressed));
    EXPECT_TRUE(book.WasAccepted());
    EXPECT_EQ(gEventManager->GetLogBookName(), "Log Books\\Other.log");
}

// The file has the size of an empty log book but zero bytes throughout, so its header does not
// match. The window must open with no rows instead of failing.
TEST_F(LogBookDialogTest, ALogBookOfAnotherVersionShowsAnEmptyList)
{
    mFolder.write("Log Books/Default.log", std::string(770, '\0'));
    CUILogBook book;
    book.RunModal();
    EXPECT_TRUE(book.GetRows().empty());
    book.ShowDetails();  // nothing without a selection
}

TEST(LogBookDialogs, TheRegistryMakesBothWindows)
{
    for (uint32_t tag : {CUILogBook::kTag, CUILogBookDetails::kTag}) {
        UIDialogFactory factory = nullptr;
        // Searches the whole registry by tag; the factory stays null if no entry fits, which the
        // assertion below reports.
        for (int i = 0; i < gUIWindowRegistry.GetCount(); ++i)
            if (gUIWindowRegistry.GetEntry(i)->tag == tag) factory = gUIWindowRegistry.GetEntry(i)->factory;
        ASSERT_NE(factory, nullptr);
        std::unique_ptr<CUIGroup> group(factory());
        ASSERT_NE(group, nullptr);
        EXPECT_EQ(group->GetTag(), tag);
    }
}

} // namespace
