// The ELT switches and the covered switches and buttons: messages sent per
// press, the cover, the sounds of reported changes and the frames drawn.
#include "cockpit/panel_controls/covered_switches.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "switch_fixtures.h"
#include "support/joined_text.h"

namespace {

using Lines = std::vector<std::string>;

// A gauge of 20 by 20 at the origin, tied to the unit 'elt_'. The tests add their own tags behind
// it.
const std::string kPlace = "<size>\n0\n0\n20\n20\n<conn>\nelt_\n";
// Upper half rows 0-10, lower 11-19.
constexpr int32_t kUpper = 5;
constexpr int32_t kLower = 15;

class CoveredTest : public switch_test::SwitchTest {
protected:
    void SetUp() override
    {
        SwitchTest::SetUp();
        // Four frames for the cover and the states. Frame 0 is the closed cover, and the open ones
        // follow from 1.
        writeSet("cov.pbg", 4, 20, 20);
    }
};

// A press in the lower half sends 0 and then 1, but only if the switch is not at 1 already. The
// upper half sends 2 whatever the state.
TEST_F(CoveredTest, TheTwoStateEltPulsesResetOnlyWhenNotArmed)
{
    unit('elt_', 2);
    auto& elt = gauge<CTwoStateELTSwitch>(kPlace + "<dtyp>\nREAL\n");
    EXPECT_EQ(press(elt, 5, kLower), 1);
    EXPECT_EQ(trace.lines, (Lines{ "setd elt_ 0", "setd elt_ 1" }));
    trace.clear();
    press(elt, 5, kLower);
    // The first press left the switch at 1, so the second has nothing to send.
    EXPECT_TRUE(trace.lines.empty());
    press(elt, 5, kUpper);
    press(elt, 5, kUpper);
    EXPECT_EQ(trace.lines, (Lines{ "setd elt_ 2", "setd elt_ 2" }));
}

// Presses step through 0, 1 and 2 and stop at the upper end, where 2 is sent again. Position 0
// holds only while pressed: its release sends 1, and a further release sends nothing.
TEST_F(CoveredTest, TheSkyhawkEltSpringsOutOfReset)
{
    unit('elt_', kEltReset);
    auto& elt = gauge<CSkyhawkELTSwitch>(kPlace);
    struct Step {
        int32_t y; // 0: release
        Lines sent;
    } steps[] = {
        { kUpper, { "setd elt_ 1" } },
        { kUpper, { "setd elt_ 2" } },
        { kUpper, { "setd elt_ 2" } },
        { kLower, { "setd elt_ 1" } },
        { kLower, { "setd elt_ 0" } },
        { 0, { "setd elt_ 1" } },
        { 0, {} },
    };
    for (const Step& step : steps) {
        trace.clear();
        // The upper and lower rows are both above 0, so 0 is free to stand for the release.
        if (step.y) press(elt, 5, step.y);
        else elt.MouseReleased(5, 5, 0);
        EXPECT_EQ(trace.lines, step.sent) << step.y;
    }
}

// The sound follows the direction of the change the unit reports: up from 1 to 2, none for 2
// again, down from 2 to 0.
TEST_F(CoveredTest, TheSkyhawkEltSoundsOnReportedChangesOnly)
{
    switch_test::FakeUnit& beacon = unit('elt_', kEltAuto);
    gauge<CSkyhawkELTSwitch>(kPlace + "<sfxu>\nup.wav\n<sfxd>\ndown.wav\n");
    beacon.hardware = kEltPositionHardware;
    const struct {
        int32_t value;
        Lines heard;
    } notices[] = { { 2, { "sound up.wav" } }, { 2, {} }, { 0, { "sound down.wav" } } };
    for (const auto& notice : notices) {
        trace.clear();
        beacon.Announce(notice.value);
        EXPECT_EQ(trace.lines, notice.heard) << notice.value;
    }
    // The last position reported was 0, so a 1 taken as a position would play the upward sound.
    // Under the lamp's hardware number it has to stay silent.
    beacon.hardware = kEltLampHardware;
    trace.clear();
    beacon.Announce(1);
    EXPECT_TRUE(trace.lines.empty());
}

// The first press in the upper half only opens the cover, yet it sends the unchanged 0. Later ones
// step the value. In the lower half the value steps down first, and once it is at 0 another press
// sends 0 again and closes the cover.
TEST_F(CoveredTest, TheCoverOpensStepsAndClosesAtItsPosition)
{
    unit('elt_', 0);
    auto& sw = gauge<CCoveredSwitchGauge>(kPlace + "<bmap>\ncov.pbg\n");
    EXPECT_TRUE(sw.IsCoverClosed());
    EXPECT_EQ(drawnFrame(sw), 0);
    struct Step {
        int32_t y;
        const char* sent;
        bool closed;
        int32_t frame;
    } steps[] = {
        { kUpper, "setd elt_ 0", false, 1 },
        { kUpper, "setd elt_ 1", false, 2 },
        { kLower, "setd elt_ 0", false, 1 },
        { kLower, "setd elt_ 0", true, 0 },
    };
    for (const Step& step : steps) {
        trace.clear();
        // This switch answers 0 to a press even when it acts on it.
        EXPECT_EQ(press(sw, 5, step.y), 0);
        EXPECT_EQ(trace.lines, Lines{ step.sent });
        EXPECT_EQ(sw.IsCoverClosed(), step.closed);
        EXPECT_EQ(drawnFrame(sw), step.frame);
    }
}

TEST_F(CoveredTest, AValueOutsideTheListDrawsNothing)
{
    unit('elt_', 7);
    // 'stat' and 'sstr' begin with their count, so the values are 5, 7 and 9 and the unit's 7 is
    // at index 1.
    auto& sw = gauge<switch_test::HelpRecorded<CCoveredSwitchGauge>>(
        kPlace + "<bmap>\ncov.pbg\n<stat>\n3\n5\n7\n9\n<sstr>\n3\nLow\nMid\nHigh\n<cndx>\n0\n");
    EXPECT_EQ(sw.IndexOfValue(), 1);
    sw.ShowHelp(5, 5);
    // The help takes the name at the value's index, so 7 reads "Mid".
    EXPECT_EQ(sw.help[1], "Mid");
    EXPECT_FALSE(sw.IsCoverClosed());
    // Nothing is drawn for the 7, although it has an index and a name.
    EXPECT_EQ(drawnFrame(sw), -1);
}

// Twelve states are given and the first eight are kept, values and names alike.
TEST_F(CoveredTest, CountsAboveEightKeepEight)
{
    std::string values = "<stat>\n12\n", names = "<sstr>\n12\n";
    // Value and name carry their own position, so index 7 must read back as 7 and "n7". A shift
    // between the two lists would show.
    for (int i = 0; i < 12; ++i) {
        values += std::to_string(i) + "\n";
        names += test_support::numbered("n", i, "\n");
    }
    auto& sw = gauge<CCoveredSwitchGauge>(kPlace + values + names + "<ordr>\n1\n");
    EXPECT_EQ(sw.GetStateCount(), 8);
    EXPECT_EQ(sw.GetStateValue(7), 7);
    EXPECT_STREQ(sw.GetStateName(7).getText(), "n7");
}

// With 'mmnt' the press sends 1 and the release sends 0. The press that opens the cover sends
// nothing.
TEST_F(CoveredTest, TheMomentaryButtonSpringsBack)
{
    writeSet("lit.pbg", 3, 20, 20);
    unit('elt_', 0);
    switch_test::FakeUnit& lamp = unit('lamp', 0);
    auto& button = gauge<CCoveredLightButtonGauge>(kPlace + "<bmap>\ncov.pbg\n<lbmp>\nlit.pbg\n<mmnt>\n"
                                                            "<lmsg>\n<bgno>\n<grou>\nlamp\n<endo>\n");
    // The first press opens the cover.
    EXPECT_EQ(press(button, 5, kUpper), 1);
    EXPECT_TRUE(trace.lines.empty());
    press(button, 5, kUpper);
    EXPECT_EQ(trace.lines, Lines{ "setd elt_ 1" });
    EXPECT_EQ(drawnFrame(button), 2);
    lamp.value = 1;
    // The lit set's frame 2 has index 12 too; the lit set is the one of
    // three frames, so frame 3 of the plain set would be 13.
    EXPECT_EQ(drawnFrame(button), 2);
    button.MouseReleased(5, 5, 0);
    // The trace was not emptied in between, so it holds the press followed by its release.
    EXPECT_EQ(trace.lines, (Lines{ "setd elt_ 1", "setd elt_ 0" }));
    // Back at 0, one press in the lower half is enough to close the cover.
    press(button, 5, kLower);
    EXPECT_TRUE(button.IsCoverClosed());
}

// A press swaps 0 and 1. A value that is neither has no opposite to send and no frame, so message
// and picture are both left out.
TEST_F(CoveredTest, TheButtonSendsAndDrawsNothingForAValueOutsideItsStates)
{
    // The default states 0 and 1; a press in the upper half of the open
    // button, then its release.
    struct Case {
        const char* kind;
        int32_t value;
        Lines sent;
        // An open button draws frame 1 for state 0 and frame 2 for state 1. The momentary row ends
        // at 1 because its release has already put the state back to 0.
        int32_t frame; // drawn after the release
    } cases[] = {
        { "", 0, { "setd elt_ 1" }, 2 },
        { "", 1, { "setd elt_ 0" }, 1 },
        { "<mmnt>\n", 0, { "setd elt_ 1", "setd elt_ 0" }, 1 },
        { "", 2, {}, -1 },
        { "", -1, {}, -1 },
        { "<mmnt>\n", 7, {}, -1 },
    };
    for (const Case& c : cases) {
        unit('elt_', c.value);
        auto& button = gauge<CCoveredLightButtonGauge>(kPlace + "<bmap>\ncov.pbg\n" + c.kind);
        // The cover may start open or closed depending on the value. It is opened only if closed,
        // since a press on an open button would already change the state.
        if (button.IsCoverClosed()) press(button, 5, kUpper);
        ASSERT_FALSE(button.IsCoverClosed()) << c.value;
        // Drops whatever opening the cover may have left in the trace.
        trace.clear();
        press(button, 5, kUpper);
        // The release is sent to the plain buttons as well, where it must add no message.
        button.MouseReleased(5, kUpper, 0);
        EXPECT_EQ(trace.lines, c.sent) << c.kind << c.value;
        EXPECT_EQ(drawnFrame(button), c.frame) << c.kind << c.value;
        forgetAll();
    }
}

} // namespace
