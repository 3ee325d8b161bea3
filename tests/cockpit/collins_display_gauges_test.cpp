// The Collins display gauges: each finds its display by run-time type,
// lights it only when light-controlled (within 0 to 1), draws it into its
// rectangle (the AD into its screen rectangle, none when that is empty);
// the AD and MND knobs step at once and then repeat, faster the longer they
// are held, and never past their limits.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <string>

#include "cockpit/collins/collins_display_gauges.h"
#include "collins_gauge_fakes.h"
#include "gauge_fixtures.h"

namespace {

using namespace collins_gauge_test;
using cockpit_test::FakePanel;
using cockpit_test::gaugeText;
using cockpit_test::readGauge;

// Builds one area of the gauge text: the tag, its background rectangle as left, top, right and
// bottom edges, optional help, then the end mark. The rectangle holds edges rather than a size, so
// 10, 20, 110, 100 is an area 100 wide and 80 high.
std::string displayArea(const char* tag, int32_t left, int32_t top, int32_t right, int32_t bottom, const char* help = nullptr)
{
    std::string text = std::string("<") + tag + ">\n<bgno>\n<rect>\n" + std::to_string(left) + "\n" + std::to_string(top)
        + "\n" + std::to_string(right) + "\n" + std::to_string(bottom) + "\n";
    if (help) text += std::string("<help>\n") + help + "\n";
    return text + "<endo>\n";
}

// The AD gauge at (100, 50): 'alt_', 'baro' and 'vs__' knobs in a row, the
// unit buttons below them.
std::string adGauge(const std::string& screen)
{
    // The area rectangles count from the gauge's own corner, while the tests press at panel
    // points. A press at (110, 60) is (10, 10) inside the gauge and hits 'alt_', which spans 0 to
    // 20 both ways. The screen area is passed in as text so that a test can leave it out or make
    // it flat.
    return gaugeText("<size>\n100\n50\n200\n150\n<conn>\ncadd\n" + screen + displayArea("alt_", 0, 0, 20, 20)
        + displayArea("baro", 30, 0, 50, 20) + displayArea("vs__", 60, 0, 80, 20) + displayArea("in__", 0, 30, 20, 40)
        + displayArea("mb__", 30, 30, 50, 40));
}

class CollinsADGaugeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The display works on the fake autopilot's values, so a test sets a start value there and
        // reads the result from either object.
        display.Link(&autopilot);
        // The handler key must match the id in the gauge text's <conn> block, and it must be in
        // place before RequestData, which is where the gauge looks its display up.
        vehicle.handlers['cadd'] = &display;
        readGauge(gauge, adGauge(displayArea("scrn", 10, 20, 110, 100)));
        gauge.SetOwner(&vehicle, nullptr);
        gauge.RequestData();
        // A fatal failure in SetUp keeps the test body from running, so the tests below can rely
        // on the display being found.
        ASSERT_EQ(gauge.GetDisplay(), &display);
    }

    // The gauge is declared last and so destroyed first, while the display and vehicle it was
    // given still exist.
    FakeAutopilot autopilot;
    TestAD display;
    Answerer vehicle;
    CCollinsADGauge gauge;
};

TEST_F(CollinsADGaugeTest, AltitudeStepsAtOnceThenEveryQuarterSecondGrowingEachSecondUpTo1100)
{
    autopilot.altitude = 5000.0;
    KnobDriver knob(gauge, 110, 60, kRight);
    EXPECT_EQ(knob.Press(), 1);
    EXPECT_TRUE(knob.captured);
    // Altitude after the given held frame. Steps fall on frames 1, 6, 11 and 16 by 100 feet, then
    // from frame 21 by 300, so 5400 becomes 5700. Frames 5, 20 and 40 check that nothing moves
    // between steps.
    const std::map<int, int> expected = {{1, 5100}, {5, 5100}, {6, 5200}, {11, 5300}, {16, 5400}, {20, 5400},
        {21, 5700}, {26, 6000}, {31, 6300}, {36, 6600}, {40, 6600}};
    for (int frame = 1; frame <= 40; ++frame) {
        EXPECT_EQ(knob.Hold(), 1);
        const auto found = expected.find(frame);
        if (found != expected.end()) {
            EXPECT_EQ(display.GetSelectedAltitude(), found->second) << "frame " << frame;
        }
    }
    // The peak is tracked over every frame rather than read at the end, so a multiplier that
    // overshot and fell back would still be caught. A peak of 11 times the 100-foot step gives the
    // 1100 limit.
    int largest = 0;
    for (int frame = 0; frame < 400; ++frame) {
        knob.Hold();
        largest = std::max(largest, gauge.GetHold().multiplier);
    }
    EXPECT_EQ(largest, 11);
    knob.Release();
    // Release must reset the multiplier as well as the pressed area, or the next press would start
    // at the fast rate.
    EXPECT_EQ(gauge.GetHold().multiplier, 1);
    EXPECT_EQ(gauge.GetHold().pressed, nullptr);
}

TEST_F(CollinsADGaugeTest, BaroHeldStaysWithinItsRange)
{
    struct Case {
        int32_t buttons;
        float limit;
    } cases[] = {{kRight, 32.0f}, {kLeft, 22.0f}};
    for (const Case& c : cases) {
        // Each case starts again from the same setting, since the previous one leaves the display
        // at a limit.
        display.SetBaroSetting(29.92f);
        KnobDriver knob(gauge, 140, 60, c.buttons);
        knob.Press();
        for (int frame = 0; frame < 2000; ++frame) {
            knob.Hold();
            // Checked after each held frame, so a step that passed the limit and was pulled back a
            // frame later would fail. The fatal form stops at the first bad frame.
            ASSERT_GE(display.GetBaroSetting(), 22.0f);
            ASSERT_LE(display.GetBaroSetting(), 32.0f);
        }
        // Staying in range is not enough: the knob must also reach the limit exactly, even when
        // the last large step would carry it past.
        EXPECT_FLOAT_EQ(display.GetBaroSetting(), c.limit);
        knob.Release();
    }
}

TEST_F(CollinsADGaugeTest, OffTheKnobTheCaptureStaysButTheStepsStop)
{
    autopilot.verticalSpeed = 0.0;
    KnobDriver knob(gauge, 170, 60, kLeft);
    knob.Press();
    knob.Hold();
    EXPECT_DOUBLE_EQ(autopilot.verticalSpeed, -10.0);
    // Moves the pointer to 200 inside the gauge, right of the 'vs__' area at 60 to 80, with the
    // button still down.
    knob.x = 300;
    // Frames 2 to 6 pass the step of frame 6 off the knob.
    for (int frame = 2; frame <= 6; ++frame) EXPECT_EQ(knob.Hold(), 1);
    EXPECT_DOUBLE_EQ(autopilot.verticalSpeed, -10.0);
    EXPECT_NE(gauge.GetHold().pressed, nullptr);
    // Back on the knob for the step of frame 11.
    knob.x = 170;
    for (int frame = 7; frame <= 11; ++frame) knob.Hold();
    // The step missed on frame 6 is not made up later: two steps of 10 give -20, not -30.
    EXPECT_DOUBLE_EQ(autopilot.verticalSpeed, -20.0);
}

TEST_F(CollinsADGaugeTest, UnitButtonsSetTheBaroModeWithoutCapture)
{
    // The order matters. Millibars comes first so that the inches button has something to change,
    // and the last point, (70, 35) inside the gauge, lies on no area and must leave the inches of
    // the case before.
    struct Case {
        int32_t x, y;
        int expectedMode;
    } cases[] = {{140, 85, CCollinsAD::MODE_BARO_MILLIBARS}, {110, 85, CCollinsAD::MODE_BARO_INCHES},
        {170, 85, CCollinsAD::MODE_BARO_INCHES}};
    for (const Case& c : cases) {
        KnobDriver knob(gauge, c.x, c.y, kLeft);
        EXPECT_EQ(knob.Press(), 0);
        EXPECT_FALSE(knob.captured);
        EXPECT_EQ(display.GetBaroMode(), c.expectedMode) << c.x;
    }
}

TEST(CollinsADGaugeWithoutDisplay, KnobsCaptureButChangeNothing)
{
    FakeAutopilot autopilot;
    CCollinsADGauge gauge;
    // No owner is set and no data requested, so the gauge has no display when the knob is pressed.
    readGauge(gauge, adGauge(""));
    KnobDriver knob(gauge, 110, 60, kRight);
    EXPECT_EQ(knob.Press(), 1);
    EXPECT_TRUE(knob.captured);
    EXPECT_EQ(knob.Hold(), 1);
    // There is nothing to compare here; the call only has to return with no display to draw.
    gauge.DrawNeedles();
}

// ---------------------------------------------------------------- drawing

TEST(CollinsDisplayGaugeDrawing, TheDisplayDrawsIntoTheGaugeOrItsScreenRectangle)
{
    TestPFD pfd;
    TestAD ad;
    Answerer vehicle;
    vehicle.handlers['cpfd'] = &pfd;
    vehicle.handlers['cadd'] = &ad;
    // Expected positions add the gauge corner, the draw offset and, for the AD, the screen corner:
    // x is 100 + 5 + 10 = 115 and y is 50 + 7 + 20 = 77. The offset moves the picture but does not
    // change its size.
    struct Case {
        const char* name;
        std::string text;
        // Also selects the gauge class: set for the PFD gauge, null for the AD gauge.
        TestPFD* pfdDrawn;
        bool drawn;
        SDrawCall rect;
    } cases[] = {
        {"pfd", gaugeText("<size>\n40\n30\n120\n90\n<conn>\ncpfd\n"), &pfd, true, {45, 37, 120, 90, 1.0f}},
        {"ad", adGauge(displayArea("scrn", 10, 20, 110, 100)), nullptr, true, {115, 77, 100, 80, 1.0f}},
        {"ad without screen", adGauge(""), nullptr, false, {}},
        {"ad with a flat screen", adGauge(displayArea("scrn", 10, 20, 110, 20)), nullptr, false, {}},
    };
    for (const Case& c : cases) {
        // Both displays are shared by the cases, so earlier draws must go before the count is
        // checked.
        pfd.draws.clear();
        ad.draws.clear();
        std::unique_ptr<CCollinsDisplayGauge> gauge;
        if (c.pfdDrawn) gauge = std::make_unique<CCollinsPFDGauge>();
        else gauge = std::make_unique<CCollinsADGauge>();
        readGauge(*gauge, c.text);
        gauge->SetOwner(&vehicle, nullptr);
        gauge->SetDrawOffset(5, 7);
        gauge->RequestData();
        gauge->DrawNeedles();
        const auto& draws = c.pfdDrawn ? pfd.draws : ad.draws;
        // Fatal, because the lines below read the first draw and must not run on an empty list.
        ASSERT_EQ(draws.size(), c.drawn ? 1u : 0u) << c.name;
        if (!c.drawn) continue;
        EXPECT_EQ(draws[0].x, c.rect.x) << c.name;
        EXPECT_EQ(draws[0].y, c.rect.y) << c.name;
        EXPECT_EQ(draws[0].width, c.rect.width) << c.name;
        EXPECT_EQ(draws[0].height, c.rect.height) << c.name;
    }
}

TEST(CollinsDisplayGaugeLookup, AnotherClassClearsTheDisplayAndNoAnswerKeepsIt)
{
    TestPFD pfd;
    RecordingDisplay<CCollinsND> nd;
    Answerer vehicle;
    CCollinsNDGauge gauge;
    readGauge(gauge, gaugeText("<conn>\nscrn\n"));
    gauge.SetOwner(&vehicle, nullptr);
    vehicle.handlers['scrn'] = &nd;
    gauge.RequestData();
    EXPECT_EQ(gauge.GetDisplay(), &nd);
    // With no handler nothing answers the request, and the display found earlier must stay.
    vehicle.handlers.clear();
    gauge.RequestData();
    EXPECT_EQ(gauge.GetDisplay(), &nd);
    // Now a display does answer under the same id, but it is a PFD and not an ND. The gauge must
    // drop the old display rather than keep it or take the wrong class.
    vehicle.handlers['scrn'] = &pfd;
    gauge.RequestData();
    EXPECT_EQ(gauge.GetDisplay(), nullptr);
    gauge.DrawNeedles();
    EXPECT_TRUE(pfd.draws.empty());
}

TEST(CollinsDisplayGaugeLight, ALitGaugePassesItsBrightnessWithinZeroToOne)
{
    // The display's own brightness is 0.7 in each case, so only the last one, which is not
    // light-controlled, may draw with it. Not a number needs its own case because comparisons with
    // it are false, so a plain clamp can let it through.
    struct Case {
        const char* name;
        bool lightControlled;
        bool panelLight;
        float gaugeBrightness;
        float expected;
    } cases[] = {
        {"panel light", true, true, 1.0f, 0.4f},
        {"too bright", true, false, 1.3f, 1.0f},
        {"not a number", true, false, std::numeric_limits<float>::quiet_NaN(), 0.0f},
        {"negative", true, false, -0.5f, 0.0f},
        {"not light-controlled", false, true, 0.2f, 0.7f},
    };
    for (const Case& c : cases) {
        TestPFD pfd;
        pfd.SetBrightness(0.7f);
        Answerer vehicle;
        vehicle.handlers['cpfd'] = &pfd;
        FakePanel panel;
        panel.hasLight = c.panelLight;
        panel.lightLevel = 0.4f;
        CCollinsPFDGauge gauge;
        // The <lite> block is what makes the gauge light-controlled; without it, both the panel
        // light and the gauge brightness are ignored.
        readGauge(gauge, gaugeText(std::string("<size>\n0\n0\n50\n50\n<conn>\ncpfd\n") + (c.lightControlled ? "<lite>\ngage\n" : "")));
        gauge.SetOwner(&vehicle, &panel);
        gauge.Update();
        gauge.SetBrightness(c.gaugeBrightness);
        // Two frames are drawn so that a brightness which compounds from one draw to the next
        // shows up in the second.
        for (int frame = 0; frame < 2; ++frame) gauge.DrawNeedles();
        ASSERT_EQ(pfd.draws.size(), 2u) << c.name;
        for (const SDrawCall& draw : pfd.draws) EXPECT_FLOAT_EQ(draw.brightness, c.expected) << c.name;
    }
}

// ---------------------------------------------------------------- MND

std::string mndGauge()
{
    // The gauge sits at (0, 0), so panel points and area points are the same here. The two partner
    // items name the ids under which the autopilot panel and navigation gage are requested.
    return gaugeText("<size>\n0\n0\n100\n100\n<conn>\ncmnd\n<help>\nMND\n" + displayArea("frmt", 0, 0, 10, 10, "Format")
        + displayArea("hdg_", 20, 0, 30, 10, "HDG") + displayArea("crs_", 40, 0, 50, 10, "CRS") + displayArea("brgt", 60, 0, 70, 10, "Bright")
        + partnerItem("ap__", "appl") + partnerItem("obs_", "navg"));
}

class CollinsMNDGaugeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        display.Link(&autopilot);
        // The display starts in its last format.
        display.NextMode();
        ASSERT_EQ(display.GetMode(), CCollinsMND::MODE_HSI_NAV1);
        vehicle.handlers['cmnd'] = &display;
        vehicle.handlers['appl'] = &autopilot;
        vehicle.handlers['navg'] = &gage;
        readGauge(gauge, mndGauge());
        gauge.SetOwner(&vehicle, nullptr);
        gauge.RequestData();
        ASSERT_EQ(gauge.GetMND(), &display);
        ASSERT_EQ(gauge.GetAutopilotPanel(), &autopilot);
        ASSERT_EQ(gauge.GetNavigationGage(), &gage);
    }

    FakeAutopilot autopilot;
    CNavigationGage gage;
    TestMND display;
    Answerer vehicle;
    HelpGauge<CCollinsMNDGauge> gauge;
};

TEST_F(CollinsMNDGaugeTest, HeadingClicksWrapAround)
{
    // Headings run from 0 to 359. Press alone makes the step, with no held frame needed, so each
    // case sees exactly one degree of change.
    struct Case {
        int32_t buttons;
        int32_t from, to;
    } cases[] = {{kLeft, 0, 359}, {kRight, 359, 0}, {kRight, 10, 11}};
    for (const Case& c : cases) {
        autopilot.bug = c.from;
        KnobDriver knob(gauge, 25, 5, c.buttons);
        EXPECT_EQ(knob.Press(), 1);
        EXPECT_TRUE(knob.captured);
        knob.Release();
        EXPECT_EQ(autopilot.bug, c.to) << c.from;
    }
}

TEST_F(CollinsMNDGaugeTest, InTheRmiAndDmeFormatsAClickTogglesOnceWithoutCapture)
{
    struct Case {
        int mode;
        int32_t x;
        // Reads the one source name that the case's knob should change. The lambdas capture
        // nothing, so they convert to plain function pointers.
        const char* (*name)(const CCollinsMND&);
    } cases[] = {
        {CCollinsMND::MODE_RMI, 25, [](const CCollinsMND& d) { return d.GetRmiSourceAName(); }},
        {CCollinsMND::MODE_RMI, 45, [](const CCollinsMND& d) { return d.GetRmiSourceBName(); }},
        {CCollinsMND::MODE_DME, 25, [](const CCollinsMND& d) { return d.GetDmeSourceAName(); }},
        {CCollinsMND::MODE_DME, 45, [](const CCollinsMND& d) { return d.GetDmeSourceBName(); }},
    };
    for (const Case& c : cases) {
        while (display.GetMode() != c.mode) display.NextMode();
        autopilot.bug = 90;
        // Copied into a string so that the later check compares text, whatever happens to the
        // buffer behind the returned pointer.
        const std::string before = c.name(display);
        KnobDriver knob(gauge, c.x, 5, kRight);
        EXPECT_EQ(knob.Press(), 0);
        EXPECT_FALSE(knob.captured);
        EXPECT_NE(c.name(display), before) << c.mode << " " << c.x;
        // The same knob turns the heading bug in the HSI format, so the bug must stay put while it
        // switches sources.
        EXPECT_EQ(autopilot.bug, 90);
    }
}

TEST_F(CollinsMNDGaugeTest, HeldTheKnobStepsEveryThirdFrameAndTheMultiplierStopsAtTen)
{
    autopilot.bug = 100;
    KnobDriver knob(gauge, 25, 5, kRight);
    knob.Press();
    EXPECT_EQ(autopilot.bug, 101);
    // The press has already made 101. Steps of 1 follow on frames 3, 6, 9, 12 and 15, reaching
    // 106, and frame 18 adds 3 to give 109.
    const std::map<int, int> expected = {{2, 101}, {3, 102}, {5, 102}, {6, 103}, {9, 104}, {15, 106}, {17, 106}, {18, 109}};
    for (int frame = 1; frame <= 18; ++frame) {
        EXPECT_EQ(knob.Hold(), 1);
        const auto found = expected.find(frame);
        if (found != expected.end()) {
            EXPECT_EQ(autopilot.bug, found->second) << "frame " << frame;
        }
        // The multiplier has already grown to 3 while the heading still shows 106; the new rate
        // takes effect at the next step.
        if (frame == 17) {
            EXPECT_EQ(gauge.GetHold().multiplier, 3);
        }
    }
    int largest = 0;
    for (int frame = 0; frame < 600; ++frame) {
        knob.Hold();
        largest = std::max(largest, gauge.GetHold().multiplier);
    }
    EXPECT_EQ(largest, 10);
}

TEST_F(CollinsMNDGaugeTest, AKnobTheDisplayNoLongerMovesEndsTheHold)
{
    KnobDriver knob(gauge, 45, 5, kRight);
    // Captured in the HSI format, where this knob turns the course. In the RMI format it switches
    // a source instead, so there is nothing left to repeat.
    ASSERT_EQ(knob.Press(), 1);
    while (display.GetMode() != CCollinsMND::MODE_RMI) display.NextMode();
    EXPECT_EQ(knob.Hold(), 1);
    EXPECT_EQ(knob.Hold(), 1);
    // The hold ends on the third frame, when a step falls due, and not at the moment the format
    // changes.
    EXPECT_EQ(knob.Hold(), 0);
}

TEST_F(CollinsMNDGaugeTest, HelpTellsTheHeadingOrCourseUnderThePointer)
{
    autopilot.bug = 45;
    gage.SetObs(270);
    const std::string degree(1, static_cast<char>(175));
    struct Case {
        // Points 25 and 45 lie on the heading and course knobs, whose help shows the live value; 5
        // and 65 lie on areas that show their fixed help text.
        int32_t x;
        std::string line2;
    } cases[] = {{25, "45" + degree + " (HDG)"}, {45, "270" + degree + " (CRS)"}, {5, "Format"}, {65, "Bright"}};
    for (const Case& c : cases) {
        gauge.lines.clear();
        gauge.ShowHelp(c.x, 5);
        EXPECT_EQ(gauge.lines, (std::vector<std::string>{"MND", c.line2})) << c.x;
    }
    vehicle.handlers.erase('appl');
    // The navigation gage now answers under the autopilot's id. It is the wrong class, so the
    // lookup must clear the autopilot panel.
    vehicle.handlers['appl'] = &gage;
    gauge.RequestData();
    EXPECT_EQ(gauge.GetAutopilotPanel(), nullptr);
    gauge.ShowHelp(25, 5);
    ASSERT_FALSE(gauge.lines.empty());
    EXPECT_EQ(gauge.lines[1].find("(HDG)"), std::string::npos);
}

TEST_F(CollinsMNDGaugeTest, FormatClicksStepTheFormatAndTheBrightnessKnobDims)
{
    KnobDriver format(gauge, 5, 5, kLeft);
    EXPECT_EQ(format.Press(), 0);
    // One left click takes the display from the HSI_NAV1 format set up by the fixture to DME.
    EXPECT_EQ(display.GetMode(), CCollinsMND::MODE_DME);
    display.SetBrightness(1.0f);
    display.SetBrightnessStep(0.25f);
    KnobDriver bright(gauge, 65, 5, kLeft);
    EXPECT_EQ(bright.Press(), 1);
    EXPECT_TRUE(bright.captured);
    // The press and three held frames together dim by a single step, 1.0 to 0.75; the heading knob
    // would have stepped twice in that time.
    for (int frame = 0; frame < 3; ++frame) bright.Hold();
    EXPECT_FLOAT_EQ(display.GetBrightness(), 0.75f);
}

} // namespace
