// Push and light buttons: the value table that gives both the values sent
// and the frame shown, the momentary release, and the lamp that shows only
// while its unit is supplied.
#include "cockpit/switches/buttons.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "switch_fixtures.h"

namespace {

using Lines = std::vector<std::string>;

// The gauge stands at (10, 10) and is 20 by 20, so the point (15, 15) that the tests press lies
// inside it.
const std::string kButtonPlace = "<size>\n10\n10\n20\n20\n<conn>\nbtn1\n";

class SwitchButtonTest : public switch_test::SwitchTest {
protected:
    void SetUp() override
    {
        SwitchTest::SetUp();
        writeSet("b1.pbg", 1, 20, 20);
        writeSet("b2.pbg", 2, 20, 20);
        writeSet("b3.pbg", 3, 20, 20);
    }
    // Builds a two-frame button with one sound for going in and one for coming out. Make the unit
    // first: gauge() asks for the first value while it builds.
    CPushButtonGauge& pushButton(const std::string& items)
    {
        return gauge<CPushButtonGauge>(kButtonPlace + "<bmap>\nb2.pbg\n<sfxi>\nin.wav\n<sfxo>\nout.wav\n" + items);
    }
};

TEST_F(SwitchButtonTest, APressTogglesByTheValueTheUnitReports)
{
    unit('btn1', 0);
    CPushButtonGauge& button = pushButton("");
    EXPECT_EQ(drawnFrame(button), 0);
    EXPECT_EQ(press(button, 15, 15), 0);
    // Without <mmnt> there is no release to wait for, so the press does not capture the mouse.
    EXPECT_EQ(captured, nullptr);
    EXPECT_EQ(trace.lines, (Lines{ "setd btn1 1", "sound in.wav" }));
    EXPECT_EQ(drawnFrame(button), 1);
    trace.clear();
    press(button, 15, 15);
    EXPECT_EQ(trace.lines, (Lines{ "setd btn1 0", "sound out.wav" }));
    EXPECT_EQ(drawnFrame(button), 0);
}

TEST_F(SwitchButtonTest, TheTableTurnsValuesIntoFrames)
{
    // Entry i of the table is the value that belongs to frame i. With 1, 0 the value 1 shows frame
    // 0, and a press moves to frame 1 by sending 0. The sound follows the frame, not the value:
    // in.wav on reaching frame 1, out.wav on reaching frame 0.
    struct Case {
        const char* table;
        double value;
        int32_t frame;
        Lines press;
    } cases[] = {
        { "", 0, 0, { "setd btn1 1", "sound in.wav" } },
        { "<stat>\n1\n0\n", 1, 0, { "setd btn1 0", "sound in.wav" } },
        { "<stat>\n1\n0\n", 0, 1, { "setd btn1 1", "sound out.wav" } },
        // A value with no frame leaves the frame as it was (here the
        // first one) and is never used as an index.
        { "", 7, 0, { "setd btn1 1", "sound in.wav" } },
        { "<arry>\n0\n1\n", 1, 1, { "setd btn1 0", "sound out.wav" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.table) + std::to_string(c.value));
        unit('btn1', c.value);
        CPushButtonGauge& button = pushButton(c.table);
        EXPECT_EQ(drawnFrame(button), c.frame);
        press(button, 15, 15);
        EXPECT_EQ(trace.lines, c.press);
        // The vehicle stops at the first unit that answers, so a btn1 left from this case would
        // answer for the next one.
        forgetAll();
    }
}

TEST_F(SwitchButtonTest, AValueOutsideTheTableKeepsTheFrame)
{
    switch_test::FakeUnit& unit1 = unit('btn1', 1);
    CPushButtonGauge& button = pushButton("");
    EXPECT_EQ(drawnFrame(button), 1);
    unit1.Announce(7);
    EXPECT_EQ(button.GetFrameIndex(), 1);
    EXPECT_EQ(drawnFrame(button), 1);
    // After the announced 7, this also covers a value that Update asks for: -1 has no frame
    // either, so frame 1 stays.
    unit1.Announce(-1);
    button.Update();
    EXPECT_EQ(drawnFrame(button), 1);
}

TEST_F(SwitchButtonTest, AMomentaryButtonPutsTheReleasedValueBack)
{
    unit('btn1', 0);
    CPushButtonGauge& button = pushButton("<mmnt>\n");
    EXPECT_EQ(press(button, 15, 15), 1);
    EXPECT_EQ(captured, &button);
    // Holding keeps the capture but sends nothing more; the trace checked next still has just the
    // press and its sound.
    EXPECT_EQ(button.MouseHeld(15, 15, 1), 1);
    EXPECT_EQ(trace.lines, (Lines{ "setd btn1 1", "sound in.wav" }));
    trace.clear();
    EXPECT_EQ(button.OnMouseUp(15, 15, 0), 0);
    EXPECT_EQ(trace.lines, (Lines{ "setd btn1 0", "sound out.wav" }));
}

TEST_F(SwitchButtonTest, WithoutAReceiverAButtonDoesNothing)
{
    // With no unit in the vehicle each request returns 0, and the button then plays no sound
    // either.
    CPushButtonGauge& button = pushButton("<mmnt>\n");
    press(button, 15, 15);
    button.OnMouseUp(15, 15, 0);
    EXPECT_EQ(trace.lines, Lines{});
    EXPECT_EQ(drawnFrame(button), 0);
}

TEST_F(SwitchButtonTest, TheLampShowsItsFrameOnlyWhileTheUnitIsSupplied)
{
    // Three frames mean unsupplied, supplied but off, and lit. Two frames are told apart here as
    // dark and lit. A single frame is the lit picture alone, so it needs both value 1 and supply
    // to be drawn.
    struct Case {
        const char* set;
        double value;
        bool supplied;
        int32_t drawn; // -1: nothing
    } cases[] = {
        { "b3.pbg", 1, true, 2 },
        { "b3.pbg", 0, true, 1 },
        { "b3.pbg", 1, false, 0 },
        { "b2.pbg", 1, true, 1 },
        { "b2.pbg", 1, false, 0 },
        { "b1.pbg", 0, true, -1 },
        { "b1.pbg", 1, true, 0 },
        { "b1.pbg", 1, false, -1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.set) + " " + std::to_string(c.value) + (c.supplied ? " supplied" : ""));
        switch_test::FakeUnit& unit1 = unit('btn1', c.value);
        unit1.supplied = c.supplied;
        CLightButtonGauge& button = gauge<CLightButtonGauge>(kButtonPlace + "<bmap>\n" + c.set + "\n");
        EXPECT_EQ(button.GetSupplier(), &unit1);
        EXPECT_EQ(drawnFrame(button), c.drawn);
        forgetAll();
    }
}

TEST_F(SwitchButtonTest, AReceiverThatIsNoDependentNeverLightsTheLamp)
{
    // This receiver gives the button a value but no supplier: the frame index follows the value to
    // 1, while the lamp is drawn as unsupplied, frame 0.
    cockpit_test::RecordingReceiver plain;
    plain.answers = 'btn1';
    plain.value = 1;
    plain.recordAs = &plain;
    vehicle.units.push_back(&plain);
    CLightButtonGauge& button = gauge<CLightButtonGauge>(kButtonPlace + "<bmap>\nb3.pbg\n");
    EXPECT_EQ(button.GetSupplier(), nullptr);
    EXPECT_EQ(button.GetFrameIndex(), 1);
    EXPECT_EQ(drawnFrame(button), 0);
    // The vehicle and the gauge outlive this function but plain does not, so they must let go of
    // it here.
    forgetAll();
}

TEST_F(SwitchButtonTest, TheLightMessageDecidesTheLamp)
{
    unit('btn1', 0);
    switch_test::FakeUnit& lamp = unit('lamp', 1);
    CLightButtonGauge& button =
        gauge<CLightButtonGauge>(kButtonPlace + "<bmap>\nb3.pbg\n<lmsg>\n<bgno>\n<grou>\nlamp\n<endo>\n");
    EXPECT_EQ(drawnFrame(button), 2);
    // Nothing is announced, so the new frame shows that drawing asks the lamp's unit again. The
    // button's own value stays 0 throughout and does not decide the lamp.
    lamp.value = 0;
    EXPECT_EQ(drawnFrame(button), 1);
}

TEST_F(SwitchButtonTest, ALightButtonPressSoundsTheLampChange)
{
    unit('btn1', 0);
    CLightButtonGauge& button = gauge<CLightButtonGauge>(kButtonPlace + "<bmap>\nb3.pbg\n<sfx_>\nlamp.wav\n<mmnt>\n");
    EXPECT_EQ(press(button, 15, 15), 1);
    EXPECT_EQ(trace.lines, (Lines{ "setd btn1 1", "sound lamp.wav" }));
    EXPECT_EQ(button.GetFrameIndex(), 1);
    trace.clear();
    button.OnMouseUp(15, 15, 0);
    EXPECT_EQ(trace.lines, (Lines{ "setd btn1 0", "sound lamp.wav" }));
    EXPECT_EQ(button.GetFrameIndex(), 0);
}

} // namespace
