// The dual knob: a step every eighth of a second while the pointer stays on
// the pressed knob, values kept to 0 and 1, and the help of each knob.
#include "cockpit/knobs/dual_knob.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "switch_fixtures.h"

namespace {

using Lines = std::vector<std::string>;

// The inner knob is x 10 to 19, the outer x 20 to 29, both rows 10 to 19.
const std::string kDualKnob = "<size>\n10\n10\n20\n10\n<igrp>\ninnr\n<ogrp>\noutr\n"
                              "<inca>\n<bgno>\n<rect>\n0\n0\n9\n9\n<help>\nPanel lights\n<endo>\n"
                              "<ouca>\n<bgno>\n<rect>\n10\n0\n19\n9\n<help>\nFlood light\n<endo>\n";

class SwitchDualKnobTest : public switch_test::SwitchTest {
protected:
    // Holds the buttons for polls of 1/30 s (2185 units): a step each
    // fourth poll (8740 units).
    void hold(CDualKnob& knob, int32_t x, int32_t buttons, int polls)
    {
        for (int i = 0; i < polls; ++i) EXPECT_EQ(knob.OnMouseDrag(x, 15, buttons), 1);
    }
};

TEST_F(SwitchDualKnobTest, StepsAreKeptToZeroAndOne)
{
    struct Case {
        double start;
        int32_t buttons;
        const char* sent;
    } cases[] = {
        { 0.03, 1, "setd innr 0" },
        { 0.98, 2, "setd innr 1" },
        { 0.5, 3, "setd innr 0.45" }, // both buttons: the left one wins
        { 0.5, 2, "setd innr 0.55" },
        { std::numeric_limits<double>::quiet_NaN(), 2, "setd innr 0.05" },
        { std::numeric_limits<double>::infinity(), 1, "setd innr 0" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        unit('innr', c.start, true);
        CDualKnob& knob = gauge<CDualKnob>(kDualKnob);
        EXPECT_EQ(press(knob, 15, 15, c.buttons), 1);
        EXPECT_EQ(captured, &knob);
        hold(knob, 15, c.buttons, 4);
        EXPECT_EQ(trace.lines, Lines{ c.sent });
        forgetAll();
    }
}

TEST_F(SwitchDualKnobTest, StepsPauseWhileThePointerIsOffTheKnob)
{
    unit('innr', 0.5, true);
    unit('outr', 0.5, true);
    CDualKnob& knob = gauge<CDualKnob>(kDualKnob);
    press(knob, 15, 15, 2);
    EXPECT_EQ(knob.GetPressedArea(), &knob.GetInnerArea());
    hold(knob, 15, 2, 3);
    EXPECT_EQ(trace.lines, Lines{}) << "a click shorter than 1/8 s";
    hold(knob, 25, 2, 8);
    EXPECT_EQ(trace.lines, Lines{}) << "on the outer knob, the inner one does not turn";
    hold(knob, 15, 2, 4);
    EXPECT_EQ(trace.lines, Lines{ "setd innr 0.55" });
    EXPECT_EQ(knob.OnMouseUp(15, 15, 0), 0);
    EXPECT_EQ(knob.GetPressedArea(), nullptr);
    EXPECT_EQ(knob.MouseHeld(15, 15, 2), 0) << "no knob pressed: the capture ends";

    trace.clear();
    press(knob, 25, 15, 1);
    hold(knob, 25, 1, 4);
    EXPECT_EQ(trace.lines, Lines{ "setd outr 0.45" });
    EXPECT_EQ(press(knob, 45, 15, 1), 0) << "off both knobs";
}

TEST_F(SwitchDualKnobTest, TheHelpShowsTheKnobsValue)
{
    unit('innr', 0.756, true);
    unit('outr', 0.2, true);
    switch_test::HelpRecorded<CDualKnob>& knob = gauge<switch_test::HelpRecorded<CDualKnob>>(kDualKnob);
    knob.ShowHelp(15, 15);
    EXPECT_EQ(knob.help, (Lines{ "Panel lights", "75%", "", "" }));
    knob.ShowHelp(25, 15);
    EXPECT_EQ(knob.help, (Lines{ "Flood light", "20%", "", "" }));
}

TEST_F(SwitchDualKnobTest, WithoutAnAnswerNothingIsSentAndTheHelpShowsZero)
{
    switch_test::HelpRecorded<CDualKnob>& knob = gauge<switch_test::HelpRecorded<CDualKnob>>(kDualKnob);
    press(knob, 15, 15, 2);
    hold(knob, 15, 2, 8);
    EXPECT_EQ(trace.lines, Lines{});
    knob.ShowHelp(15, 15);
    EXPECT_EQ(knob.help, (Lines{ "Panel lights", "0%", "", "" }));
}

TEST_F(SwitchDualKnobTest, UserFieldsAddressTheKnobsUnits)
{
    switch_test::FakeUnit& second = unit('innr', 0.5, true);
    second.engine = 2;
    CDualKnob& knob = gauge<CDualKnob>(kDualKnob + "<usri>\nENGINE,2\n<iinc>\n0.25\n<idec>\n1e999\n");
    press(knob, 15, 15, 2);
    hold(knob, 15, 2, 4);
    press(knob, 15, 15, 1);
    hold(knob, 15, 1, 4);
    // The decrement past the double's range reads as its largest value: one
    // step takes the unit to its end.
    EXPECT_EQ(trace.lines, (Lines{ "setd innr 0.75", "setd innr 0" }));
}

} // namespace
