// The electrical panel's switches: the magneto key with its spring-loaded
// start and its keys, the split master switch, the switch pair and the
// in/out switches with their value texts and lit frames.
#include "cockpit/switches/electrical_switches.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "shell/controls/control_manager.h"
#include "shell/controls/default_key_table.h"
#include "shell/controls/key_manager.h"
#include "support/restored_value.h"
#include "switch_fixtures.h"

namespace {

using Lines = std::vector<std::string>;

class SwitchElectricalTest : public switch_test::SwitchTest {
protected:
    void SetUp() override
    {
        SwitchTest::SetUp();
        // One frame for each magneto position, 0 to 4.
        writeSet("e5.pbg", 5, 20, 20);
    }
    CBasicMagnetoSwitch& magneto()
    {
        return gauge<CBasicMagnetoSwitch>(
            "<size>\n10\n10\n20\n20\n<conn>\nneto\n<bmap>\ne5.pbg\n<sfxr>\nup.wav\n<sfxl>\ndown.wav\n");
    }
};

TEST_F(SwitchElectricalTest, TheMagnetoStartSpringsBackToBoth)
{
    unit('neto', 3);
    CBasicMagnetoSwitch& key = magneto();
    EXPECT_EQ(drawnFrame(key), 3);
    // Button 2 steps the key up from 3 to the start position 4. That position lasts only while the
    // button is held, so the press captures the mouse to get the release.
    EXPECT_EQ(press(key, 15, 15, 2), 1);
    EXPECT_EQ(captured, &key);
    EXPECT_EQ(key.MouseHeld(15, 15, 2), 1);
    EXPECT_EQ(trace.lines, (Lines{ "setd neto 4", "sound up.wav" }));
    EXPECT_EQ(drawnFrame(key), 4);
    trace.clear();
    EXPECT_EQ(key.OnMouseUp(15, 15, 0), 0);
    // The spring back from 4 to 3 is silent, unlike a step down by key.
    EXPECT_EQ(trace.lines, (Lines{ "setd neto 3" }));
    EXPECT_EQ(drawnFrame(key), 3);
}

TEST_F(SwitchElectricalTest, TheMagnetoPressAsksOneStepAndTakesTheMouseOnlyForStart)
{
    // Button 1 asks for one position less and button 2 for one more, kept to 0 to 4: from 0 the
    // key asks for 0 again, from 4 for 4 again. Only the request for 4 takes the mouse, and
    // without a button nothing is sent.
    struct Case {
        double start;
        int32_t buttons;
        const char* sent; // null: nothing
        int taken;
    } cases[] = {
        { 0, 1, "setd neto 0", 0 },
        { 1, 1, "setd neto 0", 0 },
        { 2, 2, "setd neto 3", 0 },
        { 4, 2, "setd neto 4", 1 },
        { 2, 0, nullptr, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        // With notify off the unit takes the value but sends no 'chan'. The position then stays as
        // it was, and the traces without sound lines show that the sound waits for the notice too.
        unit('neto', c.start).notify = false;
        CBasicMagnetoSwitch& key = magneto();
        EXPECT_EQ(press(key, 15, 15, c.buttons), c.taken);
        EXPECT_EQ(trace.lines, c.sent ? Lines{ c.sent } : Lines{});
        EXPECT_EQ(key.GetPosition(), static_cast<int32_t>(c.start)) << "the notice moves the key, not the press";
        // Drops this case's neto unit, which would otherwise answer before the next one.
        forgetAll();
    }
}

TEST_F(SwitchElectricalTest, TheMagnetoKeysStopAtBoth)
{
    unit('neto', 0);
    CBasicMagnetoSwitch& key = magneto();
    // Four steps from 0 ask for 1, 2, 3 and 3 again. The last changes nothing in the unit, so no
    // notice comes back and no sound follows. Start, position 4, stays out of reach this way.
    for (int i = 0; i < 4; ++i) key.IncreasePosition();
    EXPECT_EQ(trace.lines, (Lines{ "setd neto 1", "sound up.wav", "setd neto 2", "sound up.wav", "setd neto 3",
                               "sound up.wav", "setd neto 3" }));
    EXPECT_EQ(key.GetPosition(), 3);
    trace.clear();
    for (int i = 0; i < 4; ++i) key.DecreasePosition();
    EXPECT_EQ(trace.lines, (Lines{ "setd neto 2", "sound down.wav", "setd neto 1", "sound down.wav", "setd neto 0",
                               "sound down.wav", "setd neto 0" }));
}

TEST_F(SwitchElectricalTest, SelectingTheMagnetoTakesTheFocusFromThePanel)
{
    CBasicMagnetoSwitch& key = magneto();
    EXPECT_FALSE(key.HasFocus());
    key.SelectSwitch();
    EXPECT_TRUE(key.HasFocus());
    EXPECT_EQ(panel.focusReleases, 1);
    key.SelectSwitch();
    EXPECT_EQ(panel.focusReleases, 1) << "a focused key keeps it";
    key.ReleaseFocus();
}

// The keys as the dispatch pass calls them: through the bindings the key
// made, on the key as an event handler (not its first base).
TEST_F(SwitchElectricalTest, TheMagnetoKeysReachItThroughTheirBindings)
{
    struct Command {
        uint32_t tag;
        int32_t code;
    } commands[] = { { 'amag', 0x32 }, { 'ival', 0x0D }, { 'dval', 0x0C } };
    // A binding needs the command's key in a key set; the program builds the
    // default sets at start-up, a test process only where a test asks.
    if (!gKeyManager.FindKeyById(STag('amag'))) gKeyManager.BuildDefaults();
    std::vector<std::unique_ptr<test_support::RestoredValue<int32_t>>> saved;
    for (const Command& command : commands) {
        int32_t* cell = bindingCell(STag(command.tag));
        ASSERT_NE(cell, nullptr);
        // The old code has to be saved before the cell is overwritten; it comes back when the
        // vector goes out of scope, also if a later assertion ends the test early.
        saved.push_back(std::make_unique<test_support::RestoredValue<int32_t>>(*cell));
        *cell = command.code;
    }
    unit('neto', 1);
    CBasicMagnetoSwitch& key = magneto();
    // A binding is looked up by the address of its cell. The result -1 means no binding or no
    // owner, so it cannot be mistaken for the 1 of a handled command.
    const auto invoke = [](CControlManager* manager, uint32_t tag) {
        CControlEvent* binding = manager->FindBinding(bindingCell(STag(tag)));
        return binding && binding->owner ? binding->owner->InvokeBinding(*binding) : -1;
    };
    EXPECT_EQ(invoke(key.GetKeyManager(), 'amag'), 1);
    EXPECT_TRUE(key.HasFocus());
    trace.clear();
    // The two step commands are looked up in the focus manager, not the key manager, so the key is
    // selected first. They take the unit from 1 to 2 and back to 1.
    EXPECT_EQ(invoke(key.GetFocusManager(), 'ival'), 1);
    EXPECT_EQ(invoke(key.GetFocusManager(), 'dval'), 1);
    EXPECT_EQ(trace.lines, (Lines{ "setd neto 2", "sound up.wav", "setd neto 1", "sound down.wav" }));
    key.ReleaseFocus();
}

TEST_F(SwitchElectricalTest, AMagnetoPositionWithoutAFrameDrawsNothing)
{
    switch_test::FakeUnit& neto = unit('neto', 3);
    CBasicMagnetoSwitch& key = magneto();
    // The frames end at 4. The position is not clamped for drawing: that would show frame 4 here
    // and frame 0 for -2.
    neto.Announce(9);
    EXPECT_EQ(drawnFrame(key), -1);
    neto.Announce(-2);
    EXPECT_EQ(drawnFrame(key), -1);
}

// A master switch at (10, 10), 30 by 20: its left third is x 10 to 19, its
// lower half rows 21 to 30.
class MasterSwitchTest : public SwitchElectricalTest {
protected:
    CBasicBatterySwitch& master()
    {
        writeSet("m4.pbg", 4, 30, 20);
        return gauge<CBasicBatterySwitch>("<size>\n10\n10\n30\n20\n<bmap>\nm4.pbg\n<altt>\nALTS\n<batt>\nBATS\n"
                                          "<sfxu>\nup.wav\n<sfxd>\ndown.wav\n");
    }
    // These units refuse requests that carry another hardware number, so the switch must send this
    // one to be answered. Call this before master(), which asks for the first values.
    void units()
    {
        unit('ALTS', 0).hardware = CBasicBatterySwitch::kSwitchHardware;
        unit('BATS', 0).hardware = CBasicBatterySwitch::kSwitchHardware;
    }
};

TEST_F(MasterSwitchTest, ThirdsAndHalvesTurnTheAlternatorAndTheBattery)
{
    units();
    CBasicBatterySwitch& sw = master();
    EXPECT_EQ(drawnFrame(sw), 0);
    // The first press, upper left, turns on the alternator and then the battery as well; repeated,
    // it sends nothing because both are on. Frame 2 is the battery alone, frame 3 both. Row 20 is
    // the last one above the lower half: counted as lower, the final press would send BATS 0.
    struct Step {
        int32_t x, y;
        Lines trace;
        int32_t frame;
    } steps[] = {
        { 12, 12, { "setd ALTS 1", "sound up.wav", "setd BATS 1", "sound up.wav" }, 3 },
        { 12, 12, {}, 3 },
        { 12, 28, { "setd ALTS 0", "sound down.wav" }, 2 },
        { 35, 28, { "setd BATS 0", "sound down.wav" }, 0 },
        { 35, 12, { "setd BATS 1", "sound up.wav" }, 2 },
        { 35, 20, {}, 2 },
    };
    for (const Step& step : steps) {
        trace.clear();
        EXPECT_EQ(press(sw, step.x, step.y), 0);
        EXPECT_EQ(captured, nullptr);
        EXPECT_EQ(trace.lines, step.trace) << step.x << ", " << step.y;
        EXPECT_EQ(drawnFrame(sw), step.frame);
    }
}

TEST_F(MasterSwitchTest, AHalfWithoutAConnectionIsSkipped)
{
    unit('BATS', 1).hardware = CBasicBatterySwitch::kSwitchHardware;
    writeSet("m4.pbg", 4, 30, 20);
    // Without <altt> the alternator's connection reads NONE. The battery still gives frame 2, and
    // a press in the alternator's area must not turn the battery off instead.
    CBasicBatterySwitch& sw = gauge<CBasicBatterySwitch>("<size>\n10\n10\n30\n20\n<bmap>\nm4.pbg\n<batt>\nBATS\n");
    EXPECT_EQ(sw.GetAlternatorConnection(), STag('NONE'));
    EXPECT_EQ(drawnFrame(sw), 2);
    press(sw, 12, 28);
    EXPECT_EQ(trace.lines, Lines{}) << "the lower left third has no alternator";
}

TEST_F(SwitchElectricalTest, TheSwitchPairTurnsEachSwitchByItsAreas)
{
    writeSet("p4.pbg", 4, 20, 20);
    unit('sw1_', 1);
    unit('sw2_', 1);
    // The rectangles count from the gauge's own corner: the press at (25, 25) is (15, 15) inside a
    // gauge at (10, 10), which falls in the area that turns the second switch off.
    const auto area = [](const char* tag, int l, int t, int r, int b, const char* help) {
        return std::string("<") + tag + ">\n<bgno>\n<rect>\n" + std::to_string(l) + "\n" + std::to_string(t) + "\n"
            + std::to_string(r) + "\n" + std::to_string(b) + "\n<help>\n" + help + "\n<endo>\n";
    };
    switch_test::HelpRecorded<CSwitchPairGauge>& pair = gauge<switch_test::HelpRecorded<CSwitchPairGauge>>(
        "<size>\n10\n10\n20\n20\n<bmap>\np4.pbg\n<sfxu>\nup.wav\n<sfxd>\ndown.wav\n<help>\nLights\n"
        "<sstr>\n4\nboth off\nleft on\nright on\nboth on\n"
        "<s1ms>\n<bgno>\n<grou>\nsw1_\n<endo>\n<s2ms>\n<bgno>\n<grou>\nsw2_\n<endo>\n"
        + area("s1on", 0, 0, 9, 9, "Left on") + area("s1of", 0, 10, 9, 19, "Left off")
        + area("s2on", 10, 0, 19, 9, "Right on") + area("s2of", 10, 10, 19, 19, "Right off"));
    // The state is the first switch plus twice the second: 1 + 2 = 3, then 1 once the second is
    // off. The same number picks the text from <sstr>, so state 1 shows "left on" in the help.
    EXPECT_EQ(drawnFrame(pair), 3);
    EXPECT_EQ(press(pair, 25, 25), 0);
    EXPECT_EQ(trace.lines, (Lines{ "setd sw2_ 0", "sound down.wav" }));
    EXPECT_EQ(drawnFrame(pair), 1);
    pair.ShowHelp(25, 25);
    EXPECT_EQ(pair.help, (Lines{ "Lights", "Right off", "left on", "" }));
    trace.clear();
    press(pair, 12, 12);
    EXPECT_EQ(trace.lines, Lines{}) << "the first is on already";
    press(pair, 12, 25);
    EXPECT_EQ(trace.lines, (Lines{ "setd sw1_ 0", "sound down.wav" }));
    EXPECT_EQ(drawnFrame(pair), 0);
}

class InOutSwitchTest : public SwitchElectricalTest {};

TEST_F(InOutSwitchTest, ValueTextsAreNumbersOrQuotedCodes)
{
    // A quote and four characters make one number with the first character in the highest byte:
    // 'ABCD gives 0x41424344. With fewer than four characters the text is reported and the value
    // is 1.
    struct Case {
        const char* text;
        int32_t value;
        bool reported;
    } cases[] = {
        { "42", 42, false },
        { "-7", -7, false },
        { "'ABCD", 0x41424344, false },
        { "'prim", static_cast<int32_t>(0x7072696D), false },
        { "'AB", 1, true },
        { "'", 1, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // A report left from an earlier case would make this one look reported.
        reports_.clear();
        CSimpleInOutStateSwitch& sw =
            gauge<CSimpleInOutStateSwitch>(std::string("<size>\n10\n10\n20\n20\n<in__>\n") + c.text + "\n");
        EXPECT_EQ(sw.GetInValue(), c.value);
        EXPECT_EQ(!reports_.empty(), c.reported);
    }
}

TEST_F(InOutSwitchTest, APressSendsTheCodeAndNoticesSetTheState)
{
    writeSet("io2.pbg", 2, 20, 20);
    switch_test::FakeUnit& io = unit('io__', 0);
    CSimpleInOutStateSwitch& sw = gauge<CSimpleInOutStateSwitch>(
        "<size>\n10\n10\n20\n20\n<conn>\nio__\n<sbmp>\nio2.pbg\n<on__>\n'ABCD\n<onsf>\nin.wav\n<ofsf>\nout.wav\n");
    EXPECT_EQ(drawnFrame(sw), 0);
    EXPECT_EQ(press(sw, 15, 15), 1);
    EXPECT_EQ(trace.lines, (Lines{ "setd io__ " + std::to_string(0x41424344), "sound in.wav" }));
    EXPECT_EQ(drawnFrame(sw), 1);
    trace.clear();
    sw.OnMouseUp(15, 15, 0);
    EXPECT_EQ(sw.GetState(), 1) << "a switch that is not momentary stays in";
    // The value 5 is not the in value, so the notice puts the switch out. As the trace was cleared
    // before the release, the single sound line also shows that the release sent nothing.
    io.Announce(5);
    EXPECT_EQ(sw.GetState(), 0);
    EXPECT_EQ(trace.lines, (Lines{ "sound out.wav" }));
}

TEST_F(InOutSwitchTest, AMomentarySwitchComesBackOut)
{
    unit('io__', 0);
    // No in value is given, so the switch sends 1 for in, and 0 when the release brings it out.
    CSimpleInOutStateSwitch& sw =
        gauge<CSimpleInOutStateSwitch>("<size>\n10\n10\n20\n20\n<conn>\nio__\n<mmnt>\n<onsf>\nin.wav\n<ofsf>\nout.wav\n");
    press(sw, 15, 15);
    sw.OnMouseUp(15, 15, 0);
    EXPECT_EQ(trace.lines, (Lines{ "setd io__ 1", "sound in.wav", "setd io__ 0", "sound out.wav" }));
    EXPECT_EQ(sw.GetState(), 0);
}

TEST_F(InOutSwitchTest, TheLitSwitchShowsItsPower)
{
    writeSet("l4.pbg", 4, 20, 20);
    writeSet("l3.pbg", 3, 20, 20);
    writeSet("l2.pbg", 2, 20, 20);
    writeSet("l1.pbg", 1, 20, 20);
    // With four frames the index is twice the in state plus one for power: in with power 5 gives 2
    // + 1 = 3. Three frames have no separate picture for out with power, so that case shows frame
    // 0. With two frames, in with power shows frame 1. A single frame shows the switch out, and in
    // draws nothing.
    struct Case {
        const char* set;
        double value; // 1: in
        double power;
        int32_t drawn;
    } cases[] = {
        { "l4.pbg", 0, 0, 0 }, { "l4.pbg", 0, 5, 1 }, { "l4.pbg", 1, 0, 2 }, { "l4.pbg", 1, 5, 3 },
        { "l3.pbg", 0, 5, 0 }, { "l3.pbg", 1, 0, 1 }, { "l3.pbg", 1, 5, 2 },
        { "l2.pbg", 1, 5, 1 }, { "l1.pbg", 1, 5, -1 }, { "l1.pbg", 0, 5, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.set) + " " + std::to_string(c.value) + " " + std::to_string(c.power));
        unit('io__', c.value);
        unit('pwr_', c.power);
        CLitInOutStateSwitch& sw = gauge<CLitInOutStateSwitch>(std::string("<size>\n10\n10\n20\n20\n<conn>\nio__\n"
                                                                           "<powr>\n<bgno>\n<grou>\npwr_\n<endo>\n"
                                                                           "<sbmp>\n")
            + c.set + "\n");
        EXPECT_EQ(drawnFrame(sw), c.drawn);
        forgetAll();
    }
}

} // namespace
