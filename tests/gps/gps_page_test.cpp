// The frame every KLN 89 page shares: sub-page stepping, the knob and the
// page-number clicks, the status column's texts, the separator, the page
// group indicator and the message boxes in pixels, the way back to the page
// shown before, and the OBS course click that lays the leg.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "gps/gps_screen.h"
#include "gps/gps_text_grid.h"
#include "gps/kln89_receiver_fakes.h"
#include "gps/pages/gps_page.h"
#include "support/thrown_message.h"

namespace {

using gps_test::CountedChecks;
using gps_test::CRecordingReceiver;
using gps_test::CTextGrid;
using gps_test::SHeard;
using R = CKLN89GPSRadio;

// A receiver whose acquisition and OBS mode the test sets.
class CPageTestReceiver : public CRecordingReceiver {
public:
    // Sets the protected timer directly, so a case can be put into acquisition without running the
    // receiver. StatusColumnTexts uses 1.0 for a receiver still acquiring and 5.0 for one that has
    // finished.
    void setAcquisitionTimer(float seconds) { acquisitionTimer = seconds; }
    void setObsMode(int32_t on) { obsMode = on; }
};

// A page of the base alone, of a type the test chooses.
class CTestPage : public CGPSPage {
public:
    int32_t GetPageType() const override { return type; }
    // Counts the call in place of the base's work, so the stepping test can check that one knob
    // press refreshes the fields exactly once.
    void UpdateFields() override { ++fieldUpdates; }
    // Hands out the field itself by reference, because a mouse event names its target by pointer
    // and the page has to recognise its own component there.
    CGPSStateField& numberField() { return pageNumberField; }
    CGPSIntField& courseField() { return obsCourseField; }

    // Matches the page the fixture puts in focus. Code that asks this page for its type therefore
    // gets the same answer as from the receiver's own APT page.
    int32_t type = R::kPageAPT;
    int fieldUpdates = 0;
};

// A started receiver in navigation on its APT page, and a page of the base
// attached to it.
class GPSPageFrame : public ::testing::Test {
protected:
    GPSPageFrame()
    {
        receiver.start();
        receiver.setState(R::kStateNAV);
        receiver.setFocusPage(receiver.getPage(R::kPageAPT));
        // Setting up may already have sent buttons to a page. The record is emptied so that the
        // tests find their own presses in it and nothing older.
        receiver.heard.clear();
        // Attaching resets the page to its defaults, as NamesAndOwner shows with the initials, so
        // tests change page members after this call.
        page.SetRadio(&receiver);
    }

    CountedChecks checks;
    CPageTestReceiver receiver;
    // Declared after the receiver it points to, so it is destroyed first and its pointer stays
    // valid for its whole life.
    CTestPage page;
};

// ---------------------------------------------------------------- stepping

TEST_F(GPSPageFrame, KnobStepsTheSubPagesAndWraps)
{
    struct SCase {
        int32_t first, count, start, code, expected;
    };
    // The numbers run from first to first + count - 1, and a step past either end comes out at the
    // other. With first 0 and count 3 the last page is 2, so a right step from 2 gives 0; with
    // first 1 and count 11 a left step from 1 gives 11.
    const SCase cases[] = {
        { 1, 11, 1, R::kButtonRight, 2 },  { 1, 11, 11, R::kButtonRight, 1 }, { 1, 11, 1, R::kButtonLeft, 11 },
        { 1, 11, 5, R::kButtonLeft, 4 },   { 0, 3, 2, R::kButtonRight, 0 },   { 1, 1, 1, R::kButtonRight, 1 },
        { 1, 1, 1, R::kButtonLeft, 1 },
        // No sub-pages: the number stays in both directions.
        { 0, 0, 0, R::kButtonLeft, 0 },    { 0, 0, 0, R::kButtonRight, 0 },
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.count) + " from " + std::to_string(c.start) + " code " + std::to_string(c.code));
        page.firstPageNumber = c.first;
        page.pageCount = c.count;
        page.pageNumber = c.start;
        page.fieldUpdates = 0;
        receiver.setCursorFlag(1);
        receiver.heard.clear();
        // HandleButton takes the code by pointer, so it gets a copy and the const table stays
        // untouched.
        int32_t code = c.code;
        page.HandleButton(&code);
        EXPECT_EQ(page.pageNumber, c.expected);
        EXPECT_EQ(receiver.getCursorFlag(), 0);
        // One update is expected even where the number does not change, as with a single sub-page
        // or none.
        EXPECT_EQ(page.fieldUpdates, 1);
        char shown[8];
        // The number is padded to two cells: 2 is shown as " 2" and 11 as "11".
        std::snprintf(shown, sizeof shown, "%2d", c.expected);
        EXPECT_STREQ(page.GetPageNumberField().GetText(), shown);
        // Button 31 goes to the shown page.
        EXPECT_EQ(receiver.heard, (std::vector<SHeard> { { R::kPageAPT, R::kButtonPageLeft } }));
    }
}

TEST_F(GPSPageFrame, UnnumberedPageOnlyTurnsTheCursorOff)
{
    page.pageCount = 5;
    // -1 marks a page without a number. The count of 5 would allow a step, so it must be the -1
    // that keeps the knob from moving the page.
    page.pageNumber = -1;
    for (const int32_t knob : { R::kButtonRight, R::kButtonLeft }) {
        receiver.setCursorFlag(1);
        int32_t code = knob;
        page.HandleButton(&code);
        EXPECT_EQ(page.pageNumber, -1);
        EXPECT_EQ(receiver.getCursorFlag(), 0);
    }
    // Other codes leave the cursor alone.
    receiver.setCursorFlag(1);
    int32_t enter = R::kButtonENT;
    page.HandleButton(&enter);
    EXPECT_EQ(receiver.getCursorFlag(), 1);
    // The record was not cleared since the fixture was built, so this covers both knob turns as
    // well as ENT: none of them passed a button on to the shown page.
    EXPECT_TRUE(receiver.heard.empty());
}

TEST_F(GPSPageFrame, PageNumberClicksStepBackAndForth)
{
    page.firstPageNumber = 1;
    page.pageCount = 4;
    page.pageNumber = 2;
    struct SCase {
        int32_t kind, count, buttons;
        CComponent* target;
        int32_t expected;
    };
    // From sub-page 2 a single left click goes back to 1 and a single right click on to 3. The
    // last three rows each change one thing about the right click, its count, its kind or its
    // target, and the page stays at 2.
    const SCase cases[] = {
        { kMouseClick, 1, CGPSPage::kLeftMouseButton, &page.numberField(), 1 },
        { kMouseClick, 1, CGPSPage::kRightMouseButton, &page.numberField(), 3 },
        { kMouseClick, 2, CGPSPage::kRightMouseButton, &page.numberField(), 2 },
        { kMouseButtonDown, 1, CGPSPage::kRightMouseButton, &page.numberField(), 2 },
        { kMouseClick, 1, CGPSPage::kRightMouseButton, &page, 2 },
    };
    for (const SCase& c : cases) {
        page.pageNumber = 2;
        SComponentEvent event;
        event.Set(c.target, c.kind, 0.0F, c.buttons, 0, 0, c.count);
        page.OnMouseEvent(event);
        EXPECT_EQ(page.pageNumber, c.expected) << c.kind << " " << c.count << " " << c.buttons;
    }
}

// ---------------------------------------------------------------- the way back

TEST_F(GPSPageFrame, ReturnPressesThePreviousPagesButton)
{
    struct SCase {
        int32_t returnType, shownAfter;
    };
    // A type with a button of its own brings its page into focus. For the types in the last group
    // nothing is pressed, so the focus stays on OTH, where each round starts.
    const SCase cases[] = {
        { R::kPageAPT, R::kPageAPT },   { R::kPageVOR, R::kPageVOR },   { R::kPageNDB, R::kPageNDB },
        { R::kPageINT, R::kPageINT },   { R::kPageUSR, R::kPageUSR },   { R::kPageACT, R::kPageACT },
        { R::kPageNAV, R::kPageNAV },   { R::kPageFPL, R::kPageFPL },   { R::kPageCAL, R::kPageCAL },
        { R::kPageSET, R::kPageSET },   { R::kPageOTH, R::kPageOTH },   { R::kPageALT, R::kPageALT },
        { R::kPageNRST, R::kPageNRST }, { R::kPageDUP, R::kPageDUP },   { R::kPageMSG, R::kPageMSG },
        { R::kPageCTR, R::kPageCTR },
        // Start-up pages and direct-to: the page stays.
        { R::kPagePowerOn, R::kPageOTH }, { R::kPageSelfTest, R::kPageOTH }, { R::kPageInitialization, R::kPageOTH },
        { R::kPageDatabase, R::kPageOTH }, { R::kPageFuelOnBoard, R::kPageOTH },
        { R::kPageDIRECTTO, R::kPageOTH },
    };
    for (const SCase& c : cases) {
        receiver.setFocusPage(receiver.getPage(R::kPageOTH));
        page.returnPageType = c.returnType;
        page.ReturnToPreviousPage();
        EXPECT_EQ(receiver.focusType(), c.shownAfter) << "back to " << c.returnType;
    }
}

// ---------------------------------------------------------------- OBS course

TEST_F(GPSPageFrame, ObsCourseClickPutsTheFromPointOnTheReciprocal)
{
    SPosition to;
    // Positions are held in arc-seconds, hence the factor 3600: 40 degrees north is 144000, and
    // 100 degrees west is -360000.
    to.latitude = 40.0 * 3600.0;
    to.longitude = SLongitude(-100.0 * 3600.0);
    receiver.setActiveToWaypoint("KXYZ", &to, 0.0, R::kAirport);
    receiver.setNavigationMode(R::kDirectTo);
    // The reciprocals are 180, 270 and, for course 270, 450, which is the same direction as 90.
    // That last case takes the sum past a full circle.
    for (const int32_t course : { 0, 90, 270 }) {
        SCOPED_TRACE(course);
        page.courseField().SetValue(course);
        SComponentEvent click;
        click.Set(&page.courseField(), kMouseClick, 0.0F, CGPSPage::kLeftMouseButton, 0, 0, 1);
        page.OnMouseEvent(click);
        EXPECT_EQ(receiver.getObsCourse(), course);
        const R::SActiveWaypoint& from = receiver.getActiveFrom();
        EXPECT_EQ(from.type, R::kOtherNavaid);
        EXPECT_EQ(from.ident, "");
        EXPECT_NEAR(to.DistanceTo(from.position), 42532.0, 1.0);
        // From the to-waypoint the from-point lies on the reciprocal, so the
        // leg runs along the course.
        const double back = to.BearingTo(from.position) * 180.0 / std::numbers::pi;
        // std::remainder folds the difference into -180 to 180, so directions a full turn apart
        // compare as equal. For course 270 a bearing of 90 gives 90 - 450 = -360, which folds to
        // 0; a plain subtraction would fail.
        EXPECT_NEAR(std::remainder(back - (course + 180.0), 360.0), 0.0, 0.1);
        EXPECT_NEAR(std::remainder(from.position.BearingTo(to) * 180.0 / std::numbers::pi - course, 360.0), 0.0,
                    0.1);
    }
    // Without navigation the click changes nothing.
    receiver.setNavigationMode(R::kNoNavigation);
    page.courseField().SetValue(45);
    SComponentEvent click;
    click.Set(&page.courseField(), kMouseClick, 0.0F, CGPSPage::kLeftMouseButton, 0, 0, 1);
    page.OnMouseEvent(click);
    // 270 is the last course of the loop above. The field now holds 45, so a click that was acted
    // on would show here.
    EXPECT_EQ(receiver.getObsCourse(), 270);
}

// ---------------------------------------------------------------- status column

TEST_F(GPSPageFrame, StatusColumnTexts)
{
    // One arc-minute of latitude is about one nautical mile, so these 720 arc-seconds give the
    // "12.0nm" of the direct-to case.
    SPosition north;
    north.latitude = 12.0 * 60.0;  // 12 arc-minutes from the receiver's origin
    struct SCase {
        const char* name;
        int32_t navigation;  // -1: direct-to without an active waypoint
        int32_t distUnits;
        int32_t cursor, label;
        bool acquiring;
        bool ident;
        int32_t number;
        std::vector<std::pair<int32_t, std::string>> rows;  // row -> the six cells
        bool numberShown;
    };
    // The page number is hidden in three situations: the cursor is on, the number passed in is -1,
    // or the receiver is acquiring. Acquiring also replaces the page name in row 3 with the second
    // line of the message box. The unit setting changes the suffix even when there is no distance
    // to show.
    const SCase cases[] = {
        { "no navigation", R::kNoNavigation, 0, 0, 1, false, true, 3,
          { { 0, "--.-nm" }, { 1, "------" }, { 2, "   Leg" }, { 3, "APT   " } }, true },
        { "no navigation, km, no ident", R::kNoNavigation, 1, 0, 1, false, false, 3,
          { { 0, "--.-km" }, { 1, "      " }, { 3, "APT   " } }, true },
        { "direct to", R::kDirectTo, 0, 0, 1, false, true, 3,
          { { 0, "12.0nm" }, { 1, "NORTH " }, { 3, "APT   " } }, true },
        { "no active waypoint", -1, 0, 0, 1, false, true, 3, { { 0, "      " }, { 1, "      " } }, true },
        { "cursor", R::kNoNavigation, 0, 1, 1, false, true, 3, { { 3, "*CRSR*" } }, false },
        { "cursor without label", R::kNoNavigation, 0, 1, 0, false, true, 3, { { 3, "      " } }, false },
        { "unnumbered", R::kNoNavigation, 0, 0, 1, false, true, -1, { { 3, "APT   " } }, false },
        { "acquiring", R::kNoNavigation, 0, 0, 1, true, true, 3,
          { { 0, "--.-nm" }, { 2, "No Act" }, { 3, " Wpt  " } }, false },
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        receiver.distVelUnits = c.distUnits;
        // A navigation of -1 stands for direct-to mode with the waypoint left empty by the next
        // lines, which blanks rows 0 and 1 instead of drawing dashes.
        receiver.setNavigationMode(c.navigation < 0 ? R::kDirectTo : c.navigation);
        if (c.navigation == R::kDirectTo) receiver.setActiveToWaypoint("NORTH", &north, 0.0, R::kVOR);
        else receiver.setActiveToWaypoint("", &north, 0.0, R::WAYPOINT_TYPE_NONE);
        receiver.setCursorFlag(c.cursor);
        page.cursorLabelEnabled = c.label;
        receiver.setAcquisitionTimer(c.acquiring ? 1.0F : 5.0F);
        page.pageNumber = 3;
        // Hidden beforehand, so a visible field afterwards can only be the work of
        // DrawStatusColumn.
        page.numberField().SetVisible(false);
        CTextGrid grid(receiver);
        page.DrawStatusColumn("APT", c.number, c.ident);
        for (const auto& [row, text] : c.rows) EXPECT_EQ(grid.text(row, 0, 6), text) << "row " << row;
        EXPECT_EQ(page.GetPageNumberField().IsVisible(), c.numberShown);
        // The field's text follows the page's own pageNumber, not the number passed in, and is set
        // even when the field ends up hidden.
        EXPECT_STREQ(page.GetPageNumberField().GetText(), " 3");
        EXPECT_EQ(grid.isAlternate(0, 0), c.navigation == R::kDirectTo);
    }
    receiver.distVelUnits = 0;
}

TEST_F(GPSPageFrame, ObsModeShowsTheCourseField)
{
    receiver.setObsMode(1);
    page.courseField().SetVisible(false);
    CTextGrid grid(receiver);
    page.DrawStatusColumn("APT", 1, true);
    EXPECT_TRUE(page.GetObsCourseField().IsVisible());
    // In OBS mode the column leaves row 2 empty and makes the course field visible there. The
    // field is a component of its own, so its digits are not part of this drawing.
    EXPECT_TRUE(grid.rowBlank(2, 0, 6));
    receiver.setObsMode(0);
    page.DrawStatusColumn("APT", 1, true);
    EXPECT_FALSE(page.GetObsCourseField().IsVisible());
    EXPECT_EQ(grid.text(2, 3, 3), "Leg");
}

TEST_F(GPSPageFrame, NamesAndOwner)
{
    page.SetInitials("VOR");
    // A null name is counted as one check and the old initials stay; nothing is thrown, unlike the
    // null owner below.
    const int before = CountedChecks::counted;
    page.SetInitials(nullptr);
    EXPECT_EQ(page.GetInitials(), "VOR");
    EXPECT_EQ(CountedChecks::counted, before + 1);
    CTestPage lone;
    EXPECT_EQ(test_support::thrownBy([&] { lone.SetRadio(nullptr); }), "ERROR: CKLN89GPSRadio *owner == NULL");
    // Attached, the page is the display's size (on a screen it fits in)
    // and takes the defaults.
    gps_test::CTestScreen screen;
    page.SetRadio(&receiver);
    // The starting values differ from the expected rectangle, so all four have to be written by
    // GetRect to pass.
    int32_t x = -1, y = -1, width = 0, height = 0;
    page.GetRect(x, y, width, height);
    EXPECT_EQ(std::vector<int32_t>({ x, y, width, height }), std::vector<int32_t>({ 0, 0, 322, 78 }));
    EXPECT_EQ(page.GetInitials(), "XXX");
    const CGPSPage& fresh = *receiver.getPage(R::kPageCTR);
    // 18 lies outside the groups that have a mark, so a page that keeps this default draws no
    // indicator; GroupIndicators has a case for it.
    EXPECT_EQ(fresh.groupIndicator, 18);
    EXPECT_EQ(fresh.cursorLabelEnabled, 1);
    EXPECT_EQ(fresh.GetObsCourseField().GetMaximum(), 359);
    EXPECT_EQ(fresh.GetPageNumberField().GetRow(), 3);
    EXPECT_EQ(fresh.GetPageNumberField().GetColumn(), 3);
    EXPECT_EQ(fresh.GetObsCourseField().GetRow(), 2);
    EXPECT_EQ(fresh.GetObsCourseField().GetColumn(), 3);
}

// ---------------------------------------------------------------- pixels

using PixelSet = gps_test::CTestScreen::PixelSet;

// A screen the page draws into.
class GPSPagePixels : public GPSPageFrame {
protected:
    // The body runs before the screen and the fixture's receiver are destroyed, so the receiver is
    // still there to be put back to scale 0.
    ~GPSPagePixels() override { receiver.setDisplayScale(0); }

    void clearScreen() const { screen.clear(); }
    PixelSet lit() const { return screen.lit(); }
    void setScale(int32_t scale)
    {
        receiver.setDisplayScale(scale);
        // The page is given the display's new size by hand, so that drawing measured from the
        // page's edges fits the scale just set.
        page.SetSize(receiver.getDisplayWidth(), receiver.getDisplayHeight());
    }

    gps_test::CTestScreen screen;
};

TEST_F(GPSPagePixels, SeparatorDots)
{
    struct SCase {
        int32_t scale, x, first, step, count;
    };
    // At scale 0 the dots sit on every second line, from 2 to 2 + 37 * 2 = 76. At scale 1 they are
    // adjacent, from 1 to 35.
    for (const SCase& c : { SCase { 0, 91, 2, 2, 38 }, SCase { 1, 45, 1, 1, 35 } }) {
        setScale(c.scale);
        clearScreen();
        page.DrawSeparator();
        PixelSet expected;
        for (int i = 0; i < c.count; ++i) expected.insert({ c.x, c.first + i * c.step });
        EXPECT_EQ(lit(), expected) << "scale " << c.scale;
    }
}

TEST_F(GPSPagePixels, GroupIndicators)
{
    struct SCase {
        int32_t scale, group, x;  // x -1: nothing
    };
    const SCase cases[] = {
        { 0, 0, 13 },  { 1, 0, 10 },   { 0, 10, 287 }, { 1, 10, 131 }, { 0, 5, 151 }, { 1, 9, 121 },
        { 0, 18, -1 }, { 0, -1, -1 },  { 1, 11, -1 },
    };
    for (const SCase& c : cases) {
        setScale(c.scale);
        clearScreen();
        page.DrawGroupIndicator(c.group);
        PixelSet expected;
        const int step = c.scale == 0 ? 2 : 1;
        // The mark is two dots high and ends at the lower edge of the display. With a height of 78
        // at scale 0 the dots lie at y 74 and 76, and group 0 covers x 13, 15 and so on to 27.
        const int y = receiver.getDisplayHeight() - 2 * step;
        // The test of c.x leaves the expected set empty for -1, so a group without a mark must
        // light no pixel at all.
        for (int i = 0; c.x >= 0 && i < 8; ++i) {
            expected.insert({ c.x + i * step, y });
            expected.insert({ c.x + i * step, y + step });
        }
        EXPECT_EQ(lit(), expected) << "group " << c.group << " scale " << c.scale;
    }
}

TEST_F(GPSPagePixels, MessageBoxLightsRowsTwoAndThreeOfTheStatusColumn)
{
    setScale(0);
    clearScreen();
    CTextGrid grid(receiver);
    page.DrawNoNearest();
    EXPECT_EQ(grid.text(2, 0, 6), "  No  ");
    EXPECT_EQ(grid.text(3, 0, 6), " Nrst ");
    // Black letters take dots out of the block; every lit pixel lies on
    // the block's grid and the corners are lit.
    const PixelSet pixels = lit();
    // The odd positions from 1 to 83 and from 37 to 71 make 42 by 18 dots, which is 7 by 9 for
    // each of the six by two text cells.
    for (const auto& [x, y] : pixels) {
        EXPECT_TRUE(x >= 1 && x <= 84 && y >= 37 && y <= 72 && x % 2 == 1 && y % 2 == 1) << x << "," << y;
    }
    for (const auto& corner : { std::pair { 1, 37 }, std::pair { 83, 37 }, std::pair { 1, 71 }, std::pair { 83, 71 } })
        EXPECT_EQ(pixels.count(corner), 1U) << corner.first << "," << corner.second;
    struct SBox {
        void (CGPSPage::*draw)() const;
        const char* row2;
        const char* row3;
    };
    const SBox boxes[] = {
        { &CGPSPage::DrawDupIdent, " Dup  ", "Ident " },
        { &CGPSPage::DrawNoActiveWaypoint, "No Act", " Wpt  " },
        { &CGPSPage::DrawNoSuchWaypoint, "NoSuch", "Wpt   " },
    };
    for (const SBox& box : boxes) {
        // Empties the grid so that the text of the box before cannot satisfy the checks of this
        // one.
        grid.clear();
        (page.*box.draw)();
        EXPECT_EQ(grid.text(2, 0, 6), box.row2);
        EXPECT_EQ(grid.text(3, 0, 6), box.row3);
    }
}

} // namespace
