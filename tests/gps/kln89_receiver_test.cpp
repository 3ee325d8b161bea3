// The KLN 89 as a receiver: which page a button code shows and which page
// hears it, in every state; start-up, repeated start-up, updates, the
// display's geometry and colours, and fuel figures from the linked system.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gps/kln89_receiver_fakes.h"
#include "render/video/frame_buffer.h"
#include "sim/vehicle/vehicle.h"
#include "support/mapped_frame.h"
#include "support/restored_value.h"
#include "systems/fuel/fuel_computer.h"
#include "systems/network/announcer.h"

namespace {

using gps_test::CountedChecks;
using gps_test::CRecordingReceiver;
using gps_test::SHeard;
using R = CKLN89GPSRadio;

// The receiver's start-up reads the font once a process; where the test
// folder has none, that is reported once.
class KLN89ReceiverTest : public ::testing::Test {
protected:
    // Runs after both members are built, so each test body begins with a receiver that is already
    // in INIT on the power-on page.
    KLN89ReceiverTest() { receiver.start(); }

    // Declared ahead of the receiver: members are built in this order and destroyed in reverse, so
    // the check counter is there for the receiver's whole life.
    CountedChecks checks;
    CRecordingReceiver receiver;
};

// The starting points bringTo can set up. The last two differ in what is missing: kOff has its
// circuit live and the display switched off by the button, kUnpowered has the display switched on
// and no circuit.
enum class EState { kInit, kNav, kOff, kUnpowered };

// Gives the SCOPED_TRACE label that tells which table row failed.
const char* stateName(EState state)
{
    switch (state) {
    case EState::kInit: return "INIT";
    case EState::kNav: return "NAV on the APT page";
    case EState::kOff: return "display off";
    case EState::kUnpowered: return "unpowered";
    }
    // Reached just for a value outside the enumerators; the switch has no default.
    return "";
}

// A started receiver brought into the state.
void bringTo(CRecordingReceiver& receiver, EState state)
{
    switch (state) {
    // A started receiver is already in INIT on the power-on page with the cursor on.
    case EState::kInit: break;
    case EState::kNav:
        // NAV is set before the page so that the switch happens outside INIT. Start-up leaves the
        // cursor on, and CursorButtons relies on finding it off after this.
        receiver.setState(R::kStateNAV);
        receiver.setFocusPage(receiver.getPage(R::kPageAPT));
        break;
    // Pressed from INIT, so the shown page is still the power-on page. That is why page 1 hears
    // the leaving code in the kOff row of ButtonsInEveryState.
    case EState::kOff: receiver.pressButton(R::kButtonPower); break;
    case EState::kUnpowered:
        receiver.setState(R::kStateNAV);
        receiver.setFocusPage(receiver.getPage(R::kPageAPT));
        // The circuit is cut last, once the APT page is up; the unpowered rows expect to find that
        // page unchanged.
        receiver.SetCircuitState(0);
        break;
    }
    // The switches above have been recorded too. Clearing leaves the caller with just what its own
    // presses cause.
    receiver.heard.clear();
}

// Uses its own receiver, because the fixture's has already been started by the time the body runs.
TEST_F(KLN89ReceiverTest, StartUpSwitchesOnIntoInitWithThePowerOnPage)
{
    CRecordingReceiver fresh;
    EXPECT_EQ(fresh.isInitialized(), 0);
    // Before its start-up a receiver takes no button.
    fresh.pressButton(R::kButtonPower);
    // The power button toggles, so a press that got through would have turned this 1 into 0.
    EXPECT_EQ(fresh.getPowerOn(), 1);
    fresh.start();
    EXPECT_EQ(fresh.isInitialized(), 1);
    EXPECT_EQ(fresh.getPowerOn(), 1);
    EXPECT_EQ(fresh.getState(), R::kStateINIT);
    EXPECT_EQ(fresh.focusType(), R::kPagePowerOn);
    EXPECT_EQ(fresh.getCursorFlag(), 1);
    EXPECT_EQ(fresh.getNavigationMode(), R::kNoNavigation);
    EXPECT_EQ(fresh.getActiveToWaypointType(), R::WAYPOINT_TYPE_NONE);
    // The pages are the receiver's children and exist once start-up has run.
    EXPECT_EQ(fresh.GetChildCount(), R::kPageCount);
    EXPECT_DOUBLE_EQ(fresh.GetUpdatePeriod(), 0.1);
    EXPECT_FALSE(fresh.isAcquiring());
}

// Each row presses one code and compares both the page shown afterwards and the exact sequence of
// codes the pages heard. In a switch the page being left hears 31 first and the new page hears 30
// second.
TEST_F(KLN89ReceiverTest, ButtonsInEveryState)
{
    struct SCase {
        EState state;
        int32_t code;
        int32_t page;  // shown after
        // Pairs of page number and code, in the order heard. For code 16 on the APT page this is {
        // 6, 31 }, { 7, 30 }: page 6 is left, page 7 is entered, and neither hears the 16 itself.
        std::vector<SHeard> heard;
    };
    // In the rows with codes 11 to 25 that do switch, the page number is the code less 9: 11 gives
    // page 2, 16 gives page 7, 25 gives page 16. Code 15 stands for page 6, APT, so in INIT it is
    // refused, and on the APT page it causes no switch and nothing is heard.
    const SCase cases[] = {
        // During the start-up only the start-up pages and ENT, CRSR get through.
        { EState::kInit, 15, R::kPagePowerOn, {} },
        { EState::kInit, 11, R::kPageSelfTest, { { 1, 31 }, { 2, 30 } } },
        { EState::kInit, 14, R::kPageFuelOnBoard, { { 1, 31 }, { 5, 30 } } },
        { EState::kInit, 8, R::kPagePowerOn, { { 1, 8 } } },
        { EState::kInit, 9, R::kPagePowerOn, { { 1, 9 } } },
        { EState::kInit, 7, R::kPagePowerOn, {} },
        { EState::kInit, 6, R::kPagePowerOn, {} },
        // Navigating: the page groups and the page buttons.
        { EState::kNav, 15, R::kPageAPT, {} },
        { EState::kNav, 16, R::kPageVOR, { { 6, 31 }, { 7, 30 } } },
        { EState::kNav, 25, R::kPageOTH, { { 6, 31 }, { 16, 30 } } },
        { EState::kNav, 4, R::kPageALT, { { 6, 31 }, { 17, 30 } } },
        { EState::kNav, 5, R::kPageNRST, { { 6, 31 }, { 18, 30 } } },
        { EState::kNav, 26, R::kPageCTR, { { 6, 31 }, { 22, 30 } } },
        { EState::kNav, 27, R::kPageDUP, { { 6, 31 }, { 20, 30 } } },
        { EState::kNav, 2, R::kPageMSG, { { 6, 31 }, { 21, 30 } } },
        // D-> is heard by the page it leaves first.
        { EState::kNav, 6, R::kPageDIRECTTO, { { 6, 6 }, { 6, 31 }, { 19, 30 } } },
        { EState::kNav, 0, R::kPageAPT, { { 6, 0 } } },
        { EState::kNav, 1, R::kPageAPT, { { 6, 1 } } },
        { EState::kNav, 7, R::kPageAPT, { { 6, 7 } } },
        { EState::kNav, 29, R::kPageAPT, { { 6, 29 } } },
        { EState::kNav, 3, R::kPageAPT, {} },
        { EState::kNav, 28, R::kPageAPT, {} },
        { EState::kNav, 11, R::kPageSelfTest, { { 6, 31 }, { 2, 30 } } },
        // With the display off the receiver still takes its buttons.
        { EState::kOff, 16, R::kPageVOR, { { 1, 31 }, { 7, 30 } } },
        // Without power nothing reaches it.
        { EState::kUnpowered, 16, R::kPageAPT, {} },
        { EState::kUnpowered, 8, R::kPageAPT, {} },
        { EState::kUnpowered, 2, R::kPageAPT, {} },
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(std::string(stateName(c.state)) + ", code " + std::to_string(c.code));
        // A new receiver for each row, so the page and state left by one press can't carry over
        // into the next.
        CRecordingReceiver each;
        each.start();
        bringTo(each, c.state);
        each.pressButton(c.code);
        EXPECT_EQ(each.focusType(), c.page);
        // Compares the whole list, so an extra record or a changed order fails as well as a
        // missing one.
        EXPECT_EQ(each.heard, c.heard);
    }
}

// One press in each state. Switching off changes the power flag and the state but leaves the shown
// page alone; switching on goes back to INIT, not to the state before.
TEST_F(KLN89ReceiverTest, PowerToggles)
{
    struct SCase {
        EState state;
        int32_t powerOn;
        int32_t receiverState;
        // The NAV row expects APT after switching off, which shows that the page is kept.
        int32_t page;
    };
    const SCase cases[] = {
        { EState::kInit, 0, R::kStateOff, R::kPagePowerOn },
        { EState::kNav, 0, R::kStateOff, R::kPageAPT },
        { EState::kOff, 1, R::kStateINIT, R::kPagePowerOn },
        // Unpowered, the button still toggles the display's power.
        { EState::kUnpowered, 0, R::kStateOff, R::kPageAPT },
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(stateName(c.state));
        CRecordingReceiver each;
        each.start();
        bringTo(each, c.state);
        // With the circuit cut the flag was still 1, so the unpowered row expects 0 like the other
        // rows that start switched on.
        each.pressButton(R::kButtonPower);
        EXPECT_EQ(each.getPowerOn(), c.powerOn);
        EXPECT_EQ(each.getState(), c.receiverState);
        EXPECT_EQ(each.focusType(), c.page);
    }
}

// A second press on the page a button leads to is treated differently by the two buttons: D-> is
// dropped, while MSG is handed to the message page.
TEST_F(KLN89ReceiverTest, DirectToTwiceAndMessageOnItsPage)
{
    bringTo(receiver, EState::kNav);
    receiver.pressButton(R::kButtonDirectTo);
    // The first press leaves three records: D-> heard by APT, then the leaving and entering codes.
    // They are dropped so the empty list below speaks for the second press alone.
    receiver.heard.clear();
    receiver.pressButton(R::kButtonDirectTo);
    EXPECT_EQ(receiver.focusType(), R::kPageDIRECTTO);
    EXPECT_EQ(receiver.heard, std::vector<SHeard> {});

    receiver.pressButton(R::kButtonMSG);
    receiver.heard.clear();
    receiver.pressButton(R::kButtonMSG);
    EXPECT_EQ(receiver.focusType(), R::kPageMSG);
    // One record and no 31 or 30: the page gets the button itself and is not left and entered
    // again.
    EXPECT_EQ(receiver.heard, (std::vector<SHeard> { { R::kPageMSG, R::kButtonMSG } }));
}

// Setting the page that is already shown is not a switch: no page hears 31 or 30, yet the page
// timer goes back to 0.
TEST_F(KLN89ReceiverTest, SwitchToTheShownPage)
{
    struct SCase {
        EState state;
        int32_t cursorAfter;
    };
    // Outside INIT the cursor goes off; in INIT it stays.
    const SCase cases[] = { { EState::kNav, 0 }, { EState::kInit, 1 } };
    for (const SCase& c : cases) {
        SCOPED_TRACE(stateName(c.state));
        CRecordingReceiver each;
        each.start();
        bringTo(each, c.state);
        // Puts the cursor on first. In NAV it would otherwise be off already, and the 0 expected
        // afterwards would prove nothing.
        each.pressButton(R::kButtonFieldClicked);
        // Runs the page timer up, so that the 0 after the call can be told from a timer that never
        // moved. The update is recorded by the pages as well, hence the clear before the call.
        each.Update(0.5);
        ASSERT_GT(each.getPageTimer(), 0.0F);
        each.heard.clear();
        each.setFocusPage(each.getFocusPage());
        EXPECT_EQ(each.getPageTimer(), 0.0F);
        EXPECT_EQ(each.getCursorFlag(), c.cursorAfter);
        EXPECT_EQ(each.heard, std::vector<SHeard> {});
    }
}

// The way back is one step deep. Returning is itself a switch, so after APT to VOR and back, APT's
// return page is VOR and the two point at each other.
TEST_F(KLN89ReceiverTest, PageSwitchesKeepTheWayBack)
{
    bringTo(receiver, EState::kNav);
    receiver.pressButton(16);
    EXPECT_EQ(receiver.getPage(R::kPageVOR)->returnPageType, R::kPageAPT);
    EXPECT_EQ(receiver.getPreviousPage(), receiver.getPage(R::kPageAPT));
    receiver.getPage(R::kPageVOR)->ReturnToPreviousPage();
    EXPECT_EQ(receiver.focusType(), R::kPageAPT);
    EXPECT_EQ(receiver.getPage(R::kPageAPT)->returnPageType, R::kPageVOR);
    // Only the shown page is visible.
    int visible = 0;
    // Counting over all children catches a page that was left without being hidden, which a look
    // at the shown page alone would miss.
    for (int i = 0; i < receiver.GetChildCount(); ++i) visible += receiver.GetChild(i)->IsVisible() ? 1 : 0;
    EXPECT_EQ(visible, 1);
    EXPECT_TRUE(receiver.getFocusPage()->IsVisible());
}

TEST_F(KLN89ReceiverTest, CursorButtons)
{
    bringTo(receiver, EState::kNav);
    // The steps below count from a cursor that is off; were it on, the expected 1 and 0 would
    // swap.
    ASSERT_EQ(receiver.getCursorFlag(), 0);
    receiver.pressButton(R::kButtonCRSR);
    EXPECT_EQ(receiver.getCursorFlag(), 1);
    receiver.pressButton(R::kButtonCRSR);
    EXPECT_EQ(receiver.getCursorFlag(), 0);
    receiver.pressButton(R::kButtonFieldClicked);
    // Two clicks from off end at 1, so this button sets the cursor, where CRSR toggles it.
    receiver.pressButton(R::kButtonFieldClicked);
    EXPECT_EQ(receiver.getCursorFlag(), 1);
}

// A click on the display reaches the shown page, while the radio is powered.
TEST_F(KLN89ReceiverTest, MouseReachesTheShownPageWhilePowered)
{
    // A screen for the display's size to fit in.
    test_support::MappedFrame frame(400, 120, 32);
    // Hides the fixture's receiver on purpose: that one was started before the frame existed, this
    // one is started with the frame in place.
    CRecordingReceiver receiver;
    receiver.start();
    bringTo(receiver, EState::kNav);
    // A full click is a press followed by a release. The test expects one record for the pair, not
    // one for each event.
    const auto click = [&] {
        for (const int32_t kind : { kMouseButtonDown, kMouseButtonUp }) {
            SComponentEvent event;
            event.Set(&receiver, kind, 0.0F, 1, 30, 20, 1);
            receiver.HandleMouseButton(event);
        }
    };
    click();
    EXPECT_EQ(receiver.heard, (std::vector<SHeard> { { R::kPageAPT, gps_test::kClickHeard } }));
    receiver.heard.clear();
    // Only the circuit changes between the two clicks; page and state stay the same, so the
    // silence comes from the missing power.
    receiver.SetCircuitState(0);
    click();
    EXPECT_TRUE(receiver.heard.empty());
}

// The page number is padded on the left to two characters, so 1 becomes " 1" and 12 fills the
// field.
TEST_F(KLN89ReceiverTest, PageFields)
{
    CGPSPage& page = *receiver.getPage(R::kPageAPT);
    struct SCase {
        int32_t number;
        const char* text;
    };
    const SCase cases[] = { { 1, " 1" }, { 12, "12" }, { 0, " 0" } };
    for (const SCase& c : cases) {
        page.pageNumber = c.number;
        // The number is a plain member, and this call brings the field's text in line with it.
        page.UpdatePageNumberField();
        EXPECT_STREQ(page.GetPageNumberField().GetText(), c.text);
    }
    // Both ends are inclusive: a course of 360 is entered as 0.
    EXPECT_EQ(page.GetObsCourseField().GetMaximum(), 359);
    EXPECT_EQ(page.GetObsCourseField().GetMinimum(), 0);
    EXPECT_EQ(page.GetPageNumberField().GetRow(), 3);
    EXPECT_EQ(page.GetObsCourseField().GetRow(), 2);
    EXPECT_EQ(page.GetObsCourseField().GetColumn(), 3);
}

// Page types run from 1 to PAGE_TYPE_COUNT - 1, and each page must report the type it was looked
// up by. Both neighbours of that range give null and are reported.
TEST_F(KLN89ReceiverTest, PagesByType)
{
    for (int32_t type = 1; type < R::PAGE_TYPE_COUNT; ++type) {
        ASSERT_NE(receiver.getPage(type), nullptr) << type;
        EXPECT_EQ(receiver.getPage(type)->GetPageType(), type);
    }
    // The counter is static and start-up may already have added to it through the missing font, so
    // the test compares with the value before rather than with a fixed total.
    const int before = CountedChecks::counted;
    EXPECT_EQ(receiver.getPage(0), nullptr);
    EXPECT_EQ(receiver.getPage(R::PAGE_TYPE_COUNT), nullptr);
    EXPECT_GT(CountedChecks::counted, before);
}

// Start-up can run again on a receiver that is in use. It must bring back power, INIT and the
// power-on page without adding pages, fields or announcers a second time.
TEST_F(KLN89ReceiverTest, RepeatedStartUpOnlyResetsAndSwitchesOn)
{
    bringTo(receiver, EState::kNav);
    // Switched off from NAV first, so that power, state and page all differ from what start-up has
    // to restore.
    receiver.pressButton(R::kButtonPower);
    ASSERT_EQ(receiver.getPowerOn(), 0);
    receiver.StartUp();
    receiver.StartUp();
    // A start-up that added its pages again would show here as a multiple of kPageCount.
    EXPECT_EQ(receiver.GetChildCount(), R::kPageCount);
    // Each page keeps its two hidden fields: page number and OBS course.
    for (int32_t type = 1; type < R::PAGE_TYPE_COUNT; ++type) {
        EXPECT_EQ(receiver.getPage(type)->GetChildCount(), 2) << type;
        EXPECT_FALSE(receiver.getPage(type)->GetObsCourseField().IsVisible()) << type;
    }
    ASSERT_NE(receiver.GetAnnouncers(), nullptr);
    // One message and one waypoint announcer, however often start-up has run.
    EXPECT_EQ(receiver.GetAnnouncers()->count(), 2);
    EXPECT_EQ(receiver.getMessageAnnouncer()->GetId(), STag('gpsm'));
    EXPECT_EQ(receiver.getWaypointAnnouncer()->GetId(), STag('gpsw'));
    EXPECT_EQ(receiver.getPowerOn(), 1);
    EXPECT_EQ(receiver.getState(), R::kStateINIT);
    EXPECT_EQ(receiver.focusType(), R::kPagePowerOn);
}

// Hidden pages are updated too: one Update reaches all 22 pages, though only one of them is shown.
TEST_F(KLN89ReceiverTest, UpdatesEveryPageInItsOrder)
{
    receiver.Update(0.1);
    std::vector<int32_t> order;
    for (const SHeard& heard : receiver.heard) {
        // Keeps just the update records, in the order in which the pages were reached.
        if (heard.code == gps_test::kUpdateHeard) order.push_back(heard.page);
    }
    // The order isn't numeric after page 16: DUP (20), ALT (17), CTR (22), NRST (18), D-> (19),
    // MSG (21).
    const std::vector<int32_t> expected = { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 20, 17, 22, 18,
                                            19, 21 };
    EXPECT_EQ(order, expected);

    // Off: no page updates.
    receiver.pressButton(R::kButtonPower);
    receiver.heard.clear();
    receiver.Update(0.1);
    EXPECT_TRUE(receiver.heard.empty());
}

// All receivers share one static timer, and the Update of each one advances it. The steps
// alternate between two receivers to show that.
TEST_F(KLN89ReceiverTest, BlinkPhaseIsSharedAndRunsOneSecondOnAFifthOff)
{
    const float saved = R::getBlinkTimer();
    CRecordingReceiver other;
    other.start();
    // Set after both receivers have started, so the sums below begin at exactly 0.
    R::setBlinkTimer(0.0F);
    struct SStep {
        CRecordingReceiver* by;
        double seconds;
        bool on;
    };
    // The timer reads 0.5, 0.9, 1.1, 1.2 and then passes 1.2 and restarts. The third step tells a
    // shared timer from separate ones: on its own time the first receiver would be at 0.7 and
    // still on.
    const SStep steps[] = {
        { &receiver, 0.5, true }, { &other, 0.4, true }, { &receiver, 0.2, false },
        { &other, 0.1, false },   { &receiver, 0.2, true },  // past 1.2: back to 0
    };
    for (const SStep& step : steps) {
        step.by->Update(step.seconds);
        EXPECT_EQ(R::isBlinkOn(), step.on) << R::getBlinkTimer();
    }
    // The phase is static and would otherwise carry over into later tests.
    R::setBlinkTimer(saved);
}

// The alert depends on speed as well as distance: with the vehicle in the same place, it goes out
// once the vehicle stands still.
TEST_F(KLN89ReceiverTest, WaypointAnnouncerFollowsTheAlert)
{
    CVehicle vehicle;
    vehicle.SetPosition(SPosition(0, 0, 0));
    CRecordingReceiver onBoard(&vehicle);
    onBoard.start();
    // Positions count latitude in seconds of arc, so 10 is a sixth of a nautical mile. At 100 kt,
    // 168.9 ft/s, that is about 6 seconds away.
    const SPosition near(10, 0, 0);  // about 1000 ft north
    onBoard.setActiveToWaypoint("WPT", &near, 0.0, R::kOtherNavaid);
    onBoard.setNavigationMode(R::kDirectTo);
    vehicle.SetAirspeed(100.0 * R::kFeetPerSecondPerKnot);
    onBoard.Update(0.1);
    EXPECT_EQ(onBoard.getWaypointAnnouncer()->GetValue(), 1);
    // The message announcer must stay dark: the waypoint alert drives its own announcer only.
    EXPECT_EQ(onBoard.getMessageAnnouncer()->GetValue(), 0);
    vehicle.SetAirspeed(0.0);
    onBoard.Update(0.1);
    EXPECT_EQ(onBoard.getWaypointAnnouncer()->GetValue(), 0);
}

// The sizes follow from the cell. The width is 23 cells, 23 * 14 = 322 and 23 * 7 = 161; the
// height is 4 cells plus 6 or 3 pixels, 4 * 18 + 6 = 78 and 4 * 9 + 3 = 39.
TEST_F(KLN89ReceiverTest, DisplayGeometryByScale)
{
    struct SCase {
        int32_t scale;
        int32_t fontSize;
        int32_t cellWidth, cellHeight, width, height;
        uint8_t textMode;
    };
    const SCase cases[] = {
        { 0, 1, 14, 18, 322, 78, 6 },
        { 1, 0, 7, 9, 161, 39, 10 },
    };
    // setDisplayScale also changes the static text mode, which all receivers share, so it is put
    // back at the end.
    const uint8_t saved = R::getTextMode();
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.scale);
        receiver.setDisplayScale(c.scale);
        EXPECT_EQ(receiver.getFontSize(), c.fontSize);
        EXPECT_EQ(receiver.getCellWidth(), c.cellWidth);
        EXPECT_EQ(receiver.getCellHeight(), c.cellHeight);
        EXPECT_EQ(receiver.getDisplayWidth(), c.width);
        EXPECT_EQ(receiver.getDisplayHeight(), c.height);
        EXPECT_EQ(R::getTextMode(), c.textMode);
    }
    R::setTextMode(saved);
}

TEST_F(KLN89ReceiverTest, StateTextsAndColours)
{
    const char* const texts[] = { "INIT", "ACQ", "TRAN", "NAV", "NAV A", "NAV D", "DEGRD", "FAILR" };
    // States count from 1 and the table from 0, hence the - 1.
    for (int32_t state = 1; state <= 8; ++state) EXPECT_STREQ(R::getStateText(state), texts[state - 1]);
    const int before = CountedChecks::counted;
    EXPECT_STREQ(R::getStateText(0), "");
    EXPECT_STREQ(R::getStateText(9), "");
    // One report for each of the two states outside 1 to 8.
    EXPECT_EQ(CountedChecks::counted, before + 2);

    struct SCase {
        int32_t brightness;
        int32_t red, green, blue;
    };
    // The middle row shows that the colours don't run in a straight line between the ends: that
    // would give about 222 for red and 29 for blue at brightness 5, not 226 and 16.
    const SCase cases[] = { { 0, 180, 64, 0 }, { 5, 226, 99, 16 }, { 9, 255, 127, 52 } };
    for (const SCase& c : cases) {
        receiver.brightness = c.brightness;
        EXPECT_EQ(receiver.getDisplayRed(), c.red);
        EXPECT_EQ(receiver.getDisplayGreen(), c.green);
        EXPECT_EQ(receiver.getDisplayBlue(), c.blue);
    }
    // Packs the three parts into one number, three decimal digits each: 255, 167, 102.
    EXPECT_EQ(R::getHighlightRed() * 1000000 + R::getHighlightGreen() * 1000 + R::getHighlightBlue(), 255167102);
}

// The display at each scale, on a white frame: black exactly over its own
// rectangle (the half-size one clipped to its smaller rectangle), whether
// the page draws or the display is off.
TEST_F(KLN89ReceiverTest, DrawsItsDisplayAtEachScale)
{
    constexpr int kWidth = 400;
    constexpr int kHeight = 120;
    test_support::MappedFrame frame(kWidth, kHeight, 32);
    // Taken before the limits below are overwritten, as the frame buffer's description is global.
    test_support::RestoredValue<FrameBufferDesc> savedBuffer(gFrameBuffer);
    gFrameBuffer.xMin = 0;
    gFrameBuffer.yMin = 0;
    // The limits are inclusive: the last column is 399 and the last row 119.
    gFrameBuffer.xMax = kWidth - 1;
    gFrameBuffer.yMax = kHeight - 1;
    // Rows are stored as bytes; the cast makes x count 32-bit pixels.
    const auto pixel = [](int x, int y) { return reinterpret_cast<const uint32_t*>(gFrameBuffer.rows[y])[x]; };
    struct SCase {
        int32_t scale;
        bool displayOn;
        int32_t x, y, width, height;
    };
    // Each rectangle lies wholly inside the 400 by 120 frame, the last one ending at column 360
    // and row 98. One that ran over the edge would be cut and fail the count.
    const SCase cases[] = {
        { 0, true, 10, 10, 322, 78 }, { 0, false, 20, 5, 322, 78 },
        { 1, true, 10, 10, 161, 39 }, { 1, false, 200, 60, 161, 39 },
    };
    const uint8_t savedMode = R::getTextMode();
    for (const SCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.scale) + (c.displayOn ? " on" : " off"));
        CRecordingReceiver each;
        each.start();
        if (!c.displayOn) each.pressButton(R::kButtonPower);
        // Four bytes of 0xFF to a pixel give the 0xFFFFFFFF that the checks take as untouched.
        for (int y = 0; y < kHeight; ++y) std::memset(gFrameBuffer.rows[y], 0xFF, kWidth * 4);
        each.setDisplayScale(c.scale);
        each.drawReceiver(c.x, c.y);
        int black = 0;
        for (int y = 0; y < kHeight; ++y) {
            // Counts whatever is no longer white, so the lit pixels of a page's text count along
            // with the background.
            for (int x = 0; x < kWidth; ++x) black += pixel(x, y) != 0xFFFFFFFFu ? 1 : 0;
        }
        // The count fixes the area, 322 * 78 = 25116 or 161 * 39 = 6279 pixels, and the two
        // opposite corners fix the place. The count alone would also pass for a display drawn
        // somewhere else.
        EXPECT_EQ(black, c.width * c.height);
        EXPECT_NE(pixel(c.x, c.y), 0xFFFFFFFFu);
        EXPECT_NE(pixel(c.x + c.width - 1, c.y + c.height - 1), 0xFFFFFFFFu);
    }
    R::setTextMode(savedMode);
}

// ---------------------------------------------------------------- fuel

using gps_test::CFixedFuelComputer;

// The figures come from 300 pounds of fuel burnt at 0.05 pounds a second, at 168.9 ft/s, toward a
// waypoint 30 nm due north.
TEST(KLN89Fuel, FiguresFromTheFuelComputer)
{
    CVehicle vehicle;
    const SPosition here(37.6 * 3600.0, -122.0 * 3600.0, 3000.0);
    vehicle.SetPosition(here);
    vehicle.SetAirspeed(168.9);  // 100 kt
    gps_test::CFixedVariationGPS gps(0.0F, &vehicle);
    SPosition ahead;
    ahead.SetFromRangeBearing(here, 30.0 * R::kFeetPerNauticalMile, 0.0);
    gps.setActiveToWaypoint("AHD", &ahead, 0.0, R::kAirport);
    gps.setNavigationMode(R::kDirectTo);

    // Without the computer every figure is 0.
    EXPECT_EQ(gps.getEndurance(), 0.0F);
    EXPECT_EQ(gps.getRange(), 0.0F);
    EXPECT_EQ(gps.getFuelToActiveWaypoint(), 0.0F);
    EXPECT_EQ(gps.getFuelOnBoard(), 0.0F);

    CFixedFuelComputer computer;
    gps.linkFuelManagement(&computer);
    // 300 / 0.05 = 6000 seconds. The range is that time at 168.9 ft/s, 1013400 ft; the 182280 ft
    // to the waypoint take about 1079 seconds and so 53.96 pounds.
    EXPECT_NEAR(gps.getEndurance(), 6000.0, 0.01);
    EXPECT_NEAR(gps.getRange(), 1013400.0, 1.0);
    EXPECT_NEAR(gps.getRange() / R::kFeetPerNauticalMile, 166.8, 0.05);
    EXPECT_NEAR(gps.getFuelToActiveWaypoint(), 53.96, 0.01);

    // A reserve in the liquid unit comes off the endurance in pounds.
    struct SCase {
        int32_t unit;
        float entry;
        double reservePounds;
    };
    // The entry is multiplied by the unit's weight in pounds: 10 of unit 2 weigh 72.06, which
    // leaves 227.94 pounds or 4558.8 seconds.
    const SCase cases[] = { { 0, 10.0F, 60.0 }, { 1, 60.0F, 60.0 }, { 2, 10.0F, 72.06 }, { 3, 10.0F, 15.8502 },
                            { 4, 10.0F, 22.05 } };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.unit);
        gps.liquidUnits = c.unit;
        gps.reserveEntry = c.entry;
        EXPECT_NEAR(gps.getReserveFuel(), c.reservePounds, 1e-3);
        EXPECT_NEAR(gps.getEndurance(), (300.0 - c.reservePounds) / 0.05, 0.05);
    }
    // With no reserve the unit left over from the loop no longer matters.
    gps.reserveEntry = 0.0F;

    // No figures toward a waypoint without navigation, or standing still.
    gps.setNavigationMode(R::kNoNavigation);
    EXPECT_EQ(gps.getFuelToActiveWaypoint(), 0.0F);
    gps.setNavigationMode(R::kDirectTo);
    // The time to the waypoint is distance over speed; at speed 0 the result must be 0, not
    // infinity.
    vehicle.SetAirspeed(0.0);
    EXPECT_EQ(gps.getFuelToActiveWaypoint(), 0.0F);
    EXPECT_EQ(gps.getRange(), 0.0F);
    // The tank still holds fuel, so dividing by this flow would give infinity; endurance reports 0
    // instead.
    computer.flow = 0.0;
    EXPECT_EQ(gps.getEndurance(), 0.0F);
    EXPECT_EQ(R::fuelRequired(here, ahead, 0.0F, 1.0F), 0.0F);
}

// Pins the temperature unit. Were the 15 taken as Fahrenheit, the density altitude at sea level
// would come out thousands of feet low, far beyond the 60 ft allowed.
TEST(KLN89Calculator, TemperaturesInCelsius)
{
    // 15 C is 59 F: standard day at the pressure altitude.
    EXPECT_NEAR(R::densityAltitude(0.0F, 15.0F), 0.0, 60.0);
    // Warmer air is thinner: a higher density altitude, a higher true speed.
    EXPECT_GT(R::densityAltitude(5000.0F, 30.0F), R::densityAltitude(5000.0F, 0.0F) + 2000.0F);
    EXPECT_GT(R::trueAirspeed(100.0F, 29.92F, 8000.0F, 30.0F), R::trueAirspeed(100.0F, 29.92F, 8000.0F, -10.0F));
    // At sea level on a standard day the true and the indicated speed agree.
    EXPECT_NEAR(R::trueAirspeed(100.0F, 29.92F, 0.0F, 15.0F), 100.0, 1.0);
    EXPECT_NEAR(R::pressureAltitude(1000.0F, 29.92F), 1000.0, 5.0);
    // An inch less pressure is worth somewhat over 900 ft near sea level, so 1000 ft becomes more
    // than 1800.
    EXPECT_GT(R::pressureAltitude(1000.0F, 28.92F), 1800.0F);
}

} // namespace
