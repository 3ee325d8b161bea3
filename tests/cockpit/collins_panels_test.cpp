// The Collins EFIS selection and V-speed panels: the selectors step through
// their sources and stop at the ends, the course source sets the autopilot's
// flight-control source, the knobs wrap and stay within their ranges, the
// help names the current selection, and the V-speed knob accelerates, keeps
// speeds within 0 to 500 and tells a Shift double click from a new press.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "cockpit/collins/collins_panels.h"
#include "collins_gauge_fakes.h"
#include "gauge_fixtures.h"
#include "platform/mouse_device.h"
#include "shell/controls/key_state.h"

namespace {

using namespace collins_gauge_test;
using cockpit_test::gaugeText;
using cockpit_test::readGauge;
using cockpit_test::SituationTest;

// Builds one area entry: a square from `left` to `left + 8` and from 0 to 8, so a point 4 past its
// corner is the centre. Without `help` the entry carries no help line, which the test without
// displays uses.
std::string panelArea(const char* tag, int32_t left, const char* help = nullptr)
{
    std::string text = std::string("<") + tag + ">\n<bgno>\n<rect>\n" + std::to_string(left) + "\n0\n"
        + std::to_string(left + 8) + "\n8\n";
    if (help) text += std::string("<help>\n") + help + "\n";
    return text + "<endo>\n";
}

// The areas in a row, ten points apart, from 'brg_' at 0 to 'crsk' at 100.
constexpr const char* kEfisAreas[] = {"brg_", "brgm", "brgk", "dh__", "form", "wx__", "2crs", "nav_", "crs_", "crsm",
    "crsk"};

// Gives the x of an area's centre from its place in kEfisAreas, so "brgk" at index 2 lies at 24.
// An unknown tag gives -1, left of every area. The literal 11 here and in the loops that build the
// text must follow the table's length.
int32_t efisX(const char* tag)
{
    for (int32_t i = 0; i < 11; ++i) {
        if (std::string(kEfisAreas[i]) == tag) return 10 * i + 4;
    }
    return -1;
}

// Joins the panel to real displays, a fake autopilot and a vehicle that finds them by group. Tests
// click the panel and then read the result from the displays, not from the panel.
class CollinsEFISPanelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string text = "<help>\nEFIS\n";
        for (int32_t i = 0; i < 11; ++i) text += panelArea(kEfisAreas[i], 10 * i, kEfisAreas[i]);
        text += partnerItem("pfdm", "cpfd") + partnerItem("ehim", "cnvd") + partnerItem("aplt", "appl");
        readGauge(panel, gaugeText(text));
        nd.Link(&autopilot, &gage);
        vehicle.handlers['cpfd'] = &pfd;
        vehicle.handlers['cnvd'] = &nd;
        vehicle.handlers['appl'] = &autopilot;
        // The partners are found only through the owner, so the vehicle's handlers and the owner
        // have to be in place before RequestData. The assertions after it stop a test whose links
        // failed.
        panel.SetOwner(&vehicle, nullptr);
        panel.RequestData();
        ASSERT_EQ(panel.GetND(), &nd);
        ASSERT_EQ(panel.GetPFD(), &pfd);
        ASSERT_EQ(panel.GetAutopilotPanel(), &autopilot);
    }
    // A press and release with no Hold between them, so this exercises what acts on the press
    // itself. The knobs that step while held need a KnobDriver of their own.
    int Click(const char* tag, int32_t buttons)
    {
        KnobDriver knob(panel, efisX(tag), 4, buttons);
        const int result = knob.Press();
        knob.Release();
        return result;
    }

    // Members are destroyed in reverse order, so the panel, declared last, goes before the
    // displays and the vehicle it points to. Keep it last.
    FakeAutopilot autopilot;
    CNavigationGage gage;
    TestND nd;
    TestPFD pfd;
    Answerer vehicle;
    HelpGauge<CCollinsEFISSelectionPanel> panel;
};

// Five clicks for four steps show that the selector stops at the end, at 4 going up and at 0 going
// down. The second pointer is shown with a source selected and hidden again at 0.
TEST_F(CollinsEFISPanelTest, BearingSelectorStepsToAdfAndStops)
{
    std::vector<int> seen;
    for (int click = 0; click < 5; ++click) {
        EXPECT_EQ(Click("brgm", kRight), 0);
        seen.push_back(nd.GetBearingMode());
    }
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4, 4}));
    EXPECT_TRUE(nd.IsPointer2Shown());
    seen.clear();
    for (int click = 0; click < 5; ++click) {
        Click("brgm", kLeft);
        seen.push_back(nd.GetBearingMode());
    }
    EXPECT_EQ(seen, (std::vector<int>{3, 2, 1, 0, 0}));
    EXPECT_FALSE(nd.IsPointer2Shown());
}

// The course selector skips 2 and 4, which only the bearing selector offers: 0, 1, 3, 5 and back.
TEST_F(CollinsEFISPanelTest, CourseSelectorStepsThroughItsSourcesAndTheWaypointSetsTheFmsSource)
{
    std::vector<int> seen;
    for (int click = 0; click < 4; ++click) {
        Click("crsm", kRight);
        seen.push_back(nd.GetCourseMode());
    }
    EXPECT_EQ(seen, (std::vector<int>{1, 3, 5, 5}));
    // One entry per click, even for the fourth, which leaves the mode at 5. Mode 3, the waypoint,
    // sends -1; modes 1 and 5 send 1.
    EXPECT_EQ(autopilot.fcsSources, (std::vector<int32_t>{1, -1, 1, 1}));
    seen.clear();
    for (int click = 0; click < 4; ++click) {
        Click("crsm", kLeft);
        seen.push_back(nd.GetCourseMode());
    }
    EXPECT_EQ(seen, (std::vector<int>{3, 1, 0, 0}));
}

TEST_F(CollinsEFISPanelTest, ButtonsFlipTheDisplaysFlagsAndTheFormatStaysInRange)
{
    Click("wx__", kLeft);
    Click("2crs", kLeft);
    Click("nav_", kLeft);
    EXPECT_TRUE(nd.IsWeatherRadarShown());
    EXPECT_TRUE(nd.IsPointer2Shown());
    EXPECT_TRUE(nd.IsNavShown());
    std::vector<int> formats;
    // Three clicks each way over the formats 0 to 2: the third finds the end and changes nothing.
    for (int32_t buttons : {kRight, kRight, kRight, kLeft, kLeft, kLeft}) {
        Click("form", buttons);
        formats.push_back(nd.GetFormat());
    }
    EXPECT_EQ(formats, (std::vector<int>{1, 2, 2, 1, 0, 0}));
}

TEST_F(CollinsEFISPanelTest, HeadingKnobHeldWrapsPast359)
{
    autopilot.bug = 358;
    KnobDriver knob(panel, efisX("brg_"), 4, kRight);
    EXPECT_EQ(knob.Press(), 1);
    EXPECT_TRUE(knob.captured);
    // The knob steps on the first held frame and then on every third one: 358 becomes 359 on frame
    // 1, 0 on frame 4 and 1 on frame 7. Frame 3 is listed to show that nothing moves in between.
    const std::map<int, int> expected = {{1, 359}, {3, 359}, {4, 0}, {7, 1}};
    for (int frame = 1; frame <= 7; ++frame) {
        knob.Hold();
        const auto found = expected.find(frame);
        if (found != expected.end()) {
            EXPECT_EQ(autopilot.bug, found->second) << "frame " << frame;
        }
    }
    knob.Release();
    gage.SetObs(1);
    // The course knob keeps the same rhythm downwards: of the five Holds the first takes 1 to 0
    // and the fourth takes 0 to 359.
    KnobDriver course(panel, efisX("crs_"), 4, kLeft);
    course.Press();
    course.Hold();
    course.Hold();
    EXPECT_EQ(gage.GetObs(), 0);
    for (int frame = 0; frame < 3; ++frame) course.Hold();
    EXPECT_EQ(gage.GetObs(), 359);
}

// Both directions start at 1200 and are held for 1200 frames. The range is checked after each
// frame, so a step that overshoots and is corrected later would still fail. Going up 1300 in that
// time needs more than one unit per frame on average, so this also depends on how fast the held
// knob runs.
TEST_F(CollinsEFISPanelTest, DecisionHeightHeldStaysWithinItsRange)
{
    struct Case {
        int32_t buttons;
        int32_t limit;
    } cases[] = {{kRight, 2500}, {kLeft, 0}};
    for (const Case& c : cases) {
        pfd.SetDecisionHeight(1200);
        KnobDriver knob(panel, efisX("dh__"), 4, c.buttons);
        ASSERT_EQ(knob.Press(), 1);
        for (int frame = 0; frame < 1200; ++frame) {
            knob.Hold();
            ASSERT_GE(pfd.GetDecisionHeight(), 0);
            ASSERT_LE(pfd.GetDecisionHeight(), 2500);
        }
        EXPECT_EQ(pfd.GetDecisionHeight(), c.limit);
        knob.Release();
    }
}

// The selectors put the name of the selection in parentheses after their help, while decision
// height and heading put the value first and the help in parentheses. An area without a value,
// such as 'wx__', shows its help alone.
TEST_F(CollinsEFISPanelTest, HelpNamesTheSelection)
{
    nd.SetBearingMode(CCollinsND::MODE_COURSE_VOR2);
    nd.SetCourseMode(CCollinsND::MODE_COURSE_WPT);
    nd.NextFormat();
    pfd.SetDecisionHeight(200);
    autopilot.bug = 7;
    const std::string degree(1, static_cast<char>(175));
    struct Case {
        const char* tag;
        std::string line2;
    } cases[] = {
        {"brgm", "brgm (VOR2)"},
        {"crsm", "crsm (WPT)"},
        {"form", "form (Approach)"},
        {"dh__", "200 AGL (dh__)"},
        {"brg_", "7" + degree + " (brg_)"},
        {"wx__", "wx__"},
    };
    for (const Case& c : cases) {
        // Without the clear, a ShowHelp that draws nothing would pass on the lines of the case
        // before.
        panel.lines.clear();
        panel.ShowHelp(efisX(c.tag), 4);
        EXPECT_EQ(panel.lines, (std::vector<std::string>{"EFIS", c.line2})) << c.tag;
    }
    // A value the tables do not know has no name.
    nd.SetBearingMode(CCollinsND::MODE_COURSE_MLS);
    // The bearing names end at ADF, so the parentheses stay with nothing between them.
    panel.ShowHelp(efisX("brgm"), 4);
    EXPECT_EQ(panel.lines, (std::vector<std::string>{"EFIS", "brgm ()"}));
}

// The course knob has a frame for each of its four sources, so 0, 1, 3 and 5 map to 0, 1, 2 and 3;
// any other value falls back to frame 0, the one for OFF. Unknown names must be empty strings, not
// null, since EXPECT_STREQ tells the two apart.
TEST(CollinsEFISPanelTables, ValuesOutsideTheTablesGiveFrameZeroAndNoName)
{
    struct Case {
        int32_t value;
        int32_t courseFrame;
        const char* course;
        const char* bearing;
        const char* format;
    } cases[] = {
        {0, 0, "OFF", "OFF", "Rose"},
        {1, 1, "VOR1", "VOR1", "Approach"},
        {2, 0, "", "VOR2", "Enroute"},
        {3, 2, "WPT", "WPT", ""},
        {4, 0, "", "ADF", ""},
        {5, 3, "MLS", "", ""},
        {-1, 0, "", "", ""},
        {1000, 0, "", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CCollinsEFISSelectionPanel::CourseKnobFrame(c.value), c.courseFrame) << c.value;
        EXPECT_STREQ(CCollinsEFISSelectionPanel::CourseSourceName(c.value), c.course) << c.value;
        EXPECT_STREQ(CCollinsEFISSelectionPanel::BearingSourceName(c.value), c.bearing) << c.value;
        EXPECT_STREQ(CCollinsEFISSelectionPanel::FormatName(c.value), c.format) << c.value;
    }
}

// The size follows the two pictures in the text, so the width of 3, its third number, shows that
// the reader got past the tags it does not keep.
TEST(CollinsEFISPanelTags, PicturesOfABitmapGaugeAreNotTaken)
{
    CCollinsEFISSelectionPanel panel;
    readGauge(panel, gaugeText("<bmap>\nface.pbm\n<over>\nglass.pbm\n<size>\n1\n2\n3\n4\n"));
    EXPECT_EQ(panel.GetBitmapName().getLength(), 0);
    EXPECT_EQ(panel.GetOverlayName().getLength(), 0);
    EXPECT_EQ(panel.GetWidth(), 3);
}

// No owner is set and no data requested, so the panel has no partners. The selectors refuse the
// press, but the decision height knob still takes the press and the hold with nothing to change.
// DrawNeedles has only to return.
TEST(CollinsEFISPanelWithoutDisplays, SelectorsDoNothing)
{
    CCollinsEFISSelectionPanel panel;
    std::string text;
    for (int32_t i = 0; i < 11; ++i) text += panelArea(kEfisAreas[i], 10 * i);
    readGauge(panel, gaugeText(text));
    for (const char* tag : {"brgm", "form", "wx__", "crsm"}) {
        KnobDriver knob(panel, efisX(tag), 4, kRight);
        EXPECT_EQ(knob.Press(), 0) << tag;
    }
    KnobDriver knob(panel, efisX("dh__"), 4, kRight);
    EXPECT_EQ(knob.Press(), 1);
    EXPECT_EQ(knob.Hold(), 1);
    panel.DrawNeedles();
}

// ---------------------------------------------------------------- V-speed panel

class CollinsVSpeedPanelTest : public SituationTest {
protected:
    void SetUp() override
    {
        SituationTest::SetUp();
        // The key state is global, so a Shift left down by another test would turn plain presses
        // here into toggles. TearDown clears it again for the tests that follow.
        std::memset(gKeyState, 0, sizeof gKeyState);
        // The speed knob covers x 0 to 10 and the V-speed selector 20 to 30, hence the points (5,
        // 5) and (25, 5) in the tests.
        readGauge(panel, gaugeText("<conn>\ncpfd\n<sped>\n<bgno>\n<rect>\n0\n0\n10\n10\n<endo>\n"
                                   "<vsel>\n<bgno>\n<rect>\n20\n0\n30\n10\n<endo>\n"));
        vehicle.handlers['cpfd'] = &pfd;
        panel.SetOwner(&vehicle, nullptr);
        panel.RequestData();
        ASSERT_EQ(panel.GetPFD(), &pfd);
    }
    void TearDown() override
    {
        std::memset(gKeyState, 0, sizeof gKeyState);
        SituationTest::TearDown();
    }
    // Selects V-speed bug 0 and sets it.
    void SelectFirstBug(float knots)
    {
        KnobDriver select(panel, 25, 5, kLeft);
        select.Press();
        select.Release();
        // A fatal assertion leaves only this helper, not the test that called it.
        ASSERT_EQ(pfd.GetSelectedVSpeed(), 0);
        pfd.SetVSpeedValue(knots);
    }

    TestPFD pfd;
    Answerer vehicle;
    CCollinsVSpeedPanel panel;
};

TEST_F(CollinsVSpeedPanelTest, HeldTheStepGrowsEveryHalfSecond)
{
    SelectFirstBug(100.0f);
    KnobDriver knob(panel, 5, 5, kRight);
    ASSERT_EQ(knob.Press(), 1);
    EXPECT_TRUE(knob.captured);
    // Steps come on every third frame while their size grows: by 1 up to frame 7, by 2 from frame
    // 10 to 19, by 3 on frames 22 and 25. The step count is already 4 at the end, although the
    // last step taken was 3.
    const std::map<int, float> expected = {{1, 101}, {2, 101}, {4, 102}, {7, 103}, {10, 105}, {13, 107}, {16, 109},
        {19, 111}, {22, 114}, {25, 117}};
    for (int frame = 1; frame <= 25; ++frame) {
        knob.Hold();
        const auto found = expected.find(frame);
        if (found != expected.end()) {
            EXPECT_FLOAT_EQ(pfd.GetVSpeedValue(), found->second) << "frame " << frame;
        }
    }
    knob.Release();
    EXPECT_EQ(panel.GetStepCount(), 4);
}

TEST_F(CollinsVSpeedPanelTest, ASpeedPast500IsNotTaken)
{
    SelectFirstBug(496.0f);
    KnobDriver knob(panel, 5, 5, kRight);
    knob.Press();
    // Frame 10 is the first on which the fourth step falls due. The refused step leaves 499 as it
    // is instead of stopping at 500.
    for (int frame = 1; frame <= 10; ++frame) knob.Hold();
    // 497, 498, 499 by 1, then 501 by 2: refused.
    EXPECT_FLOAT_EQ(pfd.GetVSpeedValue(), 499.0f);
}

// A toggle answers 0 and does not capture; a press that starts a hold answers 1 and captures. The
// clock may wrap between the two presses: from 10 below the maximum to 10 above the minimum is a
// gap of 21, still a double click.
TEST_F(CollinsVSpeedPanelTest, ShiftDoubleClickTogglesTheSelectedBugAndAPlainOneCaptures)
{
    SelectFirstBug(120.0f);
    struct Case {
        const char* name;
        bool shift;
        int32_t firstClock, secondClock;
        int expectedResult;
        int32_t expectedEnabled;
    } cases[] = {
        {"without Shift", false, 1000, 1100, 1, 1},
        {"with Shift", true, 1000, 1100, 0, 0},
        {"too slow", true, 1000, 1000 + static_cast<int32_t>(platform::doubleClickTime()) + 1, 1, 1},
        {"across the wrap", true, std::numeric_limits<int32_t>::max() - 10, std::numeric_limits<int32_t>::min() + 10, 0,
            0},
    };
    for (const Case& c : cases) {
        pfd.SetVSpeedEnabled(1);
        // Shift is up for the first press, so it cannot form a toggle with the last press of the
        // case before.
        gKeyState[kScanLeftShift] = 0;
        gSituation->SetSituationClock(c.firstClock);
        KnobDriver knob(panel, 5, 5, kRight);
        ASSERT_EQ(knob.Press(), 1) << c.name;
        knob.Release();
        gKeyState[kScanLeftShift] = c.shift ? 1 : 0;
        gSituation->SetSituationClock(c.secondClock);
        EXPECT_EQ(knob.Press(), c.expectedResult) << c.name;
        EXPECT_EQ(knob.captured, c.expectedResult == 1) << c.name;
        knob.Release();
        EXPECT_EQ(pfd.IsVSpeedEnabled(), c.expectedEnabled) << c.name;
        // A click elsewhere starts the next case afresh.
        gSituation->SetSituationClock(c.secondClock + 100000);
    }
}

// With no bug selected the knob works on the target speed instead: 150 held left for one frame
// gives 149. The clock is not moved before the second press, so with Shift down it counts as a
// double click and hides the target speed.
TEST_F(CollinsVSpeedPanelTest, WithoutASelectedBugTheKnobSetsTheSpeedReference)
{
    ASSERT_LT(pfd.GetSelectedVSpeed(), 0);
    pfd.SetTargetSpeed(150.0f);
    pfd.ShowTargetSpeed(1);
    KnobDriver knob(panel, 5, 5, kLeft);
    knob.Press();
    knob.Hold();
    knob.Release();
    EXPECT_FLOAT_EQ(pfd.GetTargetSpeed(), 149.0f);
    gKeyState[kScanLeftShift] = 1;
    EXPECT_EQ(knob.Press(), 0);
    EXPECT_EQ(pfd.IsTargetSpeedShown(), 0);
}

// Unlike the decision height knob of the EFIS panel, the speed knob refuses the press when it has
// no display.
TEST(CollinsVSpeedPanelWithoutDisplay, TakesNoPress)
{
    CCollinsVSpeedPanel panel;
    readGauge(panel, gaugeText("<sped>\n<bgno>\n<rect>\n0\n0\n10\n10\n<endo>\n"));
    KnobDriver knob(panel, 5, 5, kRight);
    EXPECT_EQ(knob.Press(), 0);
    EXPECT_FALSE(knob.captured);
}

} // namespace
