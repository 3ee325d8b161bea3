// The warning buttons, the rocker and the gear and throttle levers over
// units that answer their messages: what each press and release sends, the
// frames the subsystems' values choose, and the reverse travel.
#include "cockpit/airframe/gear_throttle_levers.h"
#include "cockpit/airframe/warning_switches.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "switch_fixtures.h"
#include "systems/controls/thrust_reverse.h"
#include "systems/gear/gear_control.h"

namespace {

using AirframeLines = std::vector<std::string>;

// A message description of the group.
std::string airframeMessage(const char* tag, const char* group)
{
    // The body names only the group, so the 'setd' seen in the traces comes from the gauge or its
    // defaults, not from this text. For "swch" and "mstc" the item swch holds one grou entry,
    // mstc.
    return std::string("<") + tag + ">\n<bgno>\n<grou>\n" + group + "\n<endo>\n";
}

// A unit that also tells the DATATAG of what it is set: "setd lamp 0 incr".
class AirframeStepUnit : public switch_test::FakeUnit {
public:
    using FakeUnit::FakeUnit;
    // The base unit answers first, so the trace and the value behave as with a plain FakeUnit.
    // Only a 'setd' that the base took leaves a step; a request for the value, or a message
    // refused, leaves none.
    int ReceiveMessage(int32_t id, int32_t group, EventMessage* message) override
    {
        const int taken = FakeUnit::ReceiveMessage(id, group, message);
        if (taken && id == 'setd') steps.push_back(switch_test::tagText(message->GetUser(EventMessage::DATATAG)));
        return taken;
    }
    // One entry for each 'setd' taken, in order of arrival. The trace can't show it: its line
    // "setd lamp 0" has the value but not the DATATAG.
    std::vector<std::string> steps;
};

// Gives each test the three-frame set that the button and rocker descriptions name, and a way to
// read back from the screen which frame a gauge drew.
class AirframeSwitchTest : public switch_test::SwitchTest {
protected:
    void SetUp() override
    {
        SwitchTest::SetUp();
        // Three frames of 20 x 20. Frame k is painted in colour 10 + k, which is what lets frameAt
        // tell the frames apart.
        writeSet("three.pbg", 3, 20, 20);
    }
    // The frame drawn at (x, y) of the panel: 10 + k, -1 for none.
    int32_t frameAt(CGauge& gauge, int32_t x, int32_t y)
    {
        // A new screen for each call, so a pixel left by an earlier draw can't pass for this one.
        // It has to exist before Draw, which isn't handed it. The 480 rows hold the throttle,
        // which reaches down to row 450.
        cockpit_test::IndexFrame frame(64, 480);
        gauge.Draw(gauge.GetLayer());
        // Colour 12 gives frame 2. Colour 0 is the untouched background and gives -1, so "nothing
        // drawn here" differs from frame 0, whose colour is 10.
        const int colour = frame.at(x, y);
        return colour == 0 ? -1 : colour - 10;
    }
};

// ---------------------------------------------------------------- 'mcwb'

const std::string kAirframeCaution = "<size>\n0\n0\n20\n20\n<lite>\ngage\n<bmap>\nthree.pbg\n<sfx_>\nbell.wav\n"
    + airframeMessage("swch", "mstc") + airframeMessage("lmsg", "mstl");

// The press returns 1 and captures the mouse, which is how the button hears of the release
// wherever it happens. Only the switch's group 'mstc' is set; the light's group 'mstl' is there to
// be read and gets no message.
TEST_F(AirframeSwitchTest, TheMasterCautionHoldsOneUntilTheRelease)
{
    unit('mstc', 0);
    unit('mstl', 0);
    auto& button = gauge<CMasterCautionButton>(kAirframeCaution);
    EXPECT_EQ(press(button, 5, 5), 1);
    EXPECT_EQ(captured, &button);
    EXPECT_EQ(button.MouseHeld(5, 5, 1), 1);
    EXPECT_EQ(button.MouseReleased(5, 5, 0), 0);
    // The whole trace is compared, so it also shows that MouseHeld sent nothing, that the message
    // goes out before the sound, and that the release is silent.
    EXPECT_EQ(trace.lines, (AirframeLines{ "setd mstc 1", "sound bell.wav", "setd mstc 0" }));
}

// Frame and brightness follow different rules. The frame is the light's value held within 0 to 2,
// while the dim 0.25 belongs to the value 0 alone: -4 shows frame 0 as well, yet at 0.5.
TEST_F(AirframeSwitchTest, TheMasterCautionsLightChoosesFrameAndBrightness)
{
    struct Case {
        int32_t light;
        int32_t frame;
        float brightness;
    } cases[] = {
        { 1, 1, 0.5f },
        { 0, 0, 0.25f },
        { 2, 2, 0.5f },
        // Values past the set show its nearest end.
        { 9, 2, 0.5f },
        { -4, 0, 0.5f },
    };
    unit('mstc', 0);
    switch_test::FakeUnit& light = unit('mstl', 0);
    auto& button = gauge<CMasterCautionButton>(kAirframeCaution);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.light);
        // The value changes behind the button's back, with no message and no Update, so the draw
        // inside frameAt has to ask the light anew. The brightness is read after that draw for the
        // same reason.
        light.value = c.light;
        EXPECT_EQ(frameAt(button, 1, 1), c.frame);
        EXPECT_EQ(button.GetFrames().brightness(), c.brightness);
    }
}

// Here the bell depends on the receiver: with no unit to take the message there is no sound
// either. A light that can't be asked counts as 0, hence frame 0 at brightness 0.25.
TEST_F(AirframeSwitchTest, WithoutReceiversTheCautionShowsFrameZeroAndSendsNothing)
{
    auto& button = gauge<CMasterCautionButton>(kAirframeCaution);
    EXPECT_EQ(press(button, 5, 5), 1) << "the press is taken all the same";
    button.MouseReleased(5, 5, 0);
    EXPECT_TRUE(trace.lines.empty());
    EXPECT_EQ(frameAt(button, 1, 1), 0);
    EXPECT_EQ(button.GetFrames().brightness(), 0.25f);
}

// ---------------------------------------------------------------- 'lssg'

const std::string kAirframeLightSet = "<size>\n0\n0\n30\n30\n<conn>\nlamp\n<bmap>\nthree.pbg\n5\n7\n<sfx_>\nclick.wav\n"
    + airframeMessage("lmsg", "levl");

TEST_F(AirframeSwitchTest, EachLightSetPressIsOneStep)
{
    // Built by hand because unit() makes a plain FakeUnit. The units list owns the object, and
    // vehicle.units only points to it, so both entries are needed: one keeps it alive, the other
    // lets the gauge reach it.
    units.push_back(std::make_unique<AirframeStepUnit>(trace, 'lamp', 0));
    auto& stepper = static_cast<AirframeStepUnit&>(*units.back());
    vehicle.units.push_back(&stepper);
    auto& button = gauge<CLightSwitchSetGauge>(kAirframeLightSet);
    for (int i = 0; i < 3; ++i) {
        // Unlike the master caution, the press returns 0 and captures nothing, so there is no held
        // state and no message at the release. Each press is complete in itself.
        EXPECT_EQ(press(button, 5, 5), 0);
        EXPECT_EQ(captured, nullptr);
    }
    EXPECT_EQ(stepper.steps, (AirframeLines{ "incr", "incr", "incr" }));
    // The value sent stays 0 in all three presses; the step lies in the DATATAG 'incr', which is
    // why the unit's steps are checked beside the trace.
    EXPECT_EQ(trace.lines, (AirframeLines{ "setd lamp 0", "sound click.wav", "setd lamp 0", "sound click.wav", "setd lamp 0",
                               "sound click.wav" }));
    // No unit for the gauge's own request: no step, no sound.
    forgetAll();
    // The unit and the earlier trace lines are gone by now, so an empty trace speaks for this
    // gauge's press alone.
    auto& lonely = gauge<CLightSwitchSetGauge>(kAirframeLightSet);
    EXPECT_EQ(press(lonely, 5, 5), 0);
    EXPECT_TRUE(trace.lines.empty());
}

// The level picks the frame and is held within the set: 3 shows frame 2 and -1 shows frame 0. The
// 5 and 7 after the picture's name are its offset in the gauge, so a 20 x 20 frame covers columns
// 5 to 24 and rows 7 to 26. The tests read its first and last pixel and the one just outside.
TEST_F(AirframeSwitchTest, TheLightSetsFrameFollowsItsLightAtItsPlace)
{
    struct Case {
        int32_t level;
        int32_t frame;
    } cases[] = { { 0, 0 }, { 1, 1 }, { 2, 2 }, { 3, 2 }, { -1, 0 } };
    unit('lamp', 0);
    switch_test::FakeUnit& level = unit('levl', 0);
    auto& button = gauge<CLightSwitchSetGauge>(kAirframeLightSet);
    EXPECT_EQ(frameAt(button, 4, 6), -1) << "the frame lies at (5, 7)";
    for (const Case& c : cases) {
        level.value = c.level;
        EXPECT_EQ(frameAt(button, 5, 7), c.frame) << c.level;
        EXPECT_EQ(frameAt(button, 24, 26), c.frame) << c.level;
    }
    forgetAll();
    auto& unlit = gauge<CLightSwitchSetGauge>(kAirframeLightSet);
    // No unit answers for 'levl' now, and the gauge falls back to frame 0 rather than drawing
    // nothing.
    EXPECT_EQ(frameAt(unlit, 5, 7), 0);
}

// ---------------------------------------------------------------- 'rock'

const std::string kAirframeRocker = "<size>\n0\n0\n20\n20\n<bmap>\nthree.pbg\n<sfx1>\nup.wav\n<sfx2>\ndown.wav\n"
    + airframeMessage("msg1", "rkup") + airframeMessage("msg2", "rkdn")
    + "<one_>\n<bgno>\n<rect>\n0\n0\n19\n9\n<endo>\n<two_>\n<bgno>\n<rect>\n0\n10\n19\n19\n<endo>\n";

// Row 5 lies in the first side's rectangle (rows 0 to 9) and row 15 in the second's (10 to 19).
// Frame 1 is the rest position between frame 0 for the first side and frame 2 for the second. Here
// the sound comes before the message, the reverse of the master caution.
TEST_F(AirframeSwitchTest, EachRockerSideHoldsItsOwnMessageAndTheReleaseFreesBoth)
{
    struct Case {
        int32_t y;
        AirframeLines pressed;
        int32_t frame;
    } cases[] = {
        { 5, { "sound up.wav", "setd rkup 1" }, 0 },
        { 15, { "sound down.wav", "setd rkdn 1" }, 2 },
    };
    unit('rkup', 0);
    unit('rkdn', 0);
    auto& rocker = gauge<CRockerSwitchGauge>(kAirframeRocker);
    EXPECT_EQ(frameAt(rocker, 1, 1), 1) << "at rest";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.y);
        trace.clear();
        EXPECT_EQ(press(rocker, 5, c.y), 1);
        EXPECT_EQ(captured, &rocker);
        // Held before the trace is compared, so the two expected lines also prove that holding
        // repeats neither the sound nor the message.
        EXPECT_EQ(rocker.MouseHeld(5, c.y, 1), 1);
        EXPECT_EQ(trace.lines, c.pressed);
        EXPECT_EQ(frameAt(rocker, 1, 1), c.frame);
        trace.clear();
        rocker.MouseReleased(5, c.y, 0);
        // Both sides are set to 0 whichever was pressed, the first side's message first, so
        // neither subsystem can be left on by a release.
        EXPECT_EQ(trace.lines, (AirframeLines{ "setd rkup 0", "setd rkdn 0" }));
        EXPECT_EQ(frameAt(rocker, 1, 1), 1);
    }
    EXPECT_EQ(press(rocker, 30, 30), 0) << "outside both sides";
}

// When both subsystems report 1 the first side wins and frame 0 is shown.
TEST_F(AirframeSwitchTest, TheRockerShowsWhatItsSubsystemsReport)
{
    struct Case {
        int32_t up, down, frame;
    } cases[] = { { 0, 0, 1 }, { 1, 0, 0 }, { 0, 1, 2 }, { 1, 1, 0 } };
    switch_test::FakeUnit& up = unit('rkup', 0);
    switch_test::FakeUnit& down = unit('rkdn', 0);
    auto& rocker = gauge<CRockerSwitchGauge>(kAirframeRocker);
    for (const Case& c : cases) {
        up.value = c.up;
        down.value = c.down;
        EXPECT_EQ(frameAt(rocker, 1, 1), c.frame) << c.up << c.down;
    }
    // Without subsystems nothing is sent; the rocker rests.
    forgetAll();
    auto& lonely = gauge<CRockerSwitchGauge>(kAirframeRocker);
    press(lonely, 5, 15);
    lonely.MouseReleased(5, 15, 0);
    // The side's sound plays even with no receiver, where the caution and light set buttons stay
    // silent. Only the messages are missing, from the press and from the release.
    EXPECT_EQ(trace.lines, (AirframeLines{ "sound down.wav" }));
    EXPECT_EQ(frameAt(lonely, 1, 1), 1);
}

// ---------------------------------------------------------------- 'llgr'

// A gear control that answers the lever's request with the lever's value
// and whose handle light the test switches.
class AirframeGear : public CGearControl {
public:
    // Answers nothing but 'getd' for 'gear', and refuses a null message. Any other message returns
    // 0, as from a unit that isn't concerned.
    int ReceiveMessage(int32_t id, int32_t group, EventMessage* message) override
    {
        if (!message || group != 'gear' || id != 'getd') return 0;
        message->SetReal(value, this);
        return 1;
    }
    // The lever's lit state comes from here: the test flips lit alone and expects other pictures.
    int AnyInTransit() const override { return lit ? 1 : 0; }
    double value = 0.0;
    bool lit = false;
};

// The four frames are two unlit and two lit. With bands the value picks 0 or 1 and the light adds
// 2, so 1.0 lit is frame 3. Without bands the value runs over the whole set: 1.0 is already frame
// 3 and the light leaves it there, while 0.0 lit still moves up to frame 2.
TEST_F(AirframeSwitchTest, TheGearLeverShowsItsLitPicturesWhileTheHandleIsLit)
{
    writeSet("gear.pbg", 4, 20, 20);
    struct Case {
        bool bands;
        double value;
        bool lit;
        int32_t frame;
    } cases[] = {
        { true, 1.0, false, 1 },
        { true, 1.0, true, 3 },
        { true, 0.0, true, 2 },
        { true, 0.0, false, 0 },
        { false, 1.0, true, 3 },
        { false, 1.0, false, 3 },
        { false, 0.0, true, 2 },
    };
    AirframeGear gear;
    vehicle.units.push_back(&gear);
    const std::string place = "<size>\n0\n0\n20\n40\n<conn>\ngear\n<bmap>\ngear.pbg\n";
    // Two bands, rows 0 to 19 with the value 0.0 and rows 20 to 40 with 1.0. The linear lever has
    // the same place and picture but no bands, so the table can compare the two.
    auto& banded = gauge<CLitLandingGearKnobGauge>(place + "<valu>\n2\n0\n19\n0.0\n%.f\n20\n40\n1.0\n%.f\n");
    auto& linear = gauge<CLitLandingGearKnobGauge>(place);
    ASSERT_EQ(banded.GetGearControl(), &gear);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.bands) + " " + std::to_string(c.value) + " " + std::to_string(c.lit));
        CLitLandingGearKnobGauge& lever = c.bands ? banded : linear;
        gear.value = c.value;
        gear.lit = c.lit;
        // The gear's fields change without any message to the lever, so it is given an Update to
        // take them in before its frame is read.
        lever.Update();
        EXPECT_EQ(lever.ShownFrame(), c.frame);
        EXPECT_EQ(frameAt(lever, 1, 1), c.frame);
    }
    // Another layer draws nothing.
    cockpit_test::IndexFrame frame(64, 64);
    banded.Draw(banded.GetLayer() + 1);
    EXPECT_EQ(frame.at(1, 1), 0);
}

// ---------------------------------------------------------------- 'revt'

// A reverser whose state the test sets (3 deployed, 2 deploying).
class AirframeReverser : public CThrustReverseControl {
public:
    // Reports the state as an integer, where the gear control answers with a real, and returns 0
    // for a null message or any other group or identifier.
    int ReceiveMessage(int32_t id, int32_t group, EventMessage* message) override
    {
        if (!message || group != 'trev' || id != 'getd') return 0;
        message->SetInt(shown, this);
        return 1;
    }
    // Both queries and the message answer derive from the one field, so they can't disagree about
    // the state.
    int32_t IsDeployed() const override { return shown == kDeployed ? 1 : 0; }
    int32_t IsDeploying() const override { return shown == kDeploying ? 1 : 0; }
    // Starts deployed, so a test that leaves it alone has the reverse travel in force.
    int32_t shown = kDeployed;
};

// At (0, 150), 20 wide and 300 high: the reverse travel 50 to 150 below its
// top is panel rows 200 to 300.
std::string airframeThrottle(const char* low, const char* high, const std::string& more = "")
{
    // The limits are passed as text because they go into the description as written. The extra
    // items come last, after the reverser's message, and add pictures, bands or help for the tests
    // that need them.
    return std::string("<size>\n0\n150\n20\n300\n<conn>\nthrt\n<lowv>\n") + low + "\n<high>\n" + high
        + "\n<rtop>\n50\n<rbtm>\n150\n" + airframeMessage("rvsr", "trev") + more;
}

// Inside the travel the value is low + (y - 200) / 100 x (high - low): row 250 with limits 0.2 and
// 1.0 gives 0.2 + 0.5 x 0.8 = 0.6. Rows above 200 give low and rows below 300 give high, so 190
// sends 0.2 and 320 sends 1.0.
TEST_F(AirframeSwitchTest, TheReverseTravelSetsReverseThrustFromItsTopDown)
{
    struct Case {
        const char* low;
        const char* high;
        int32_t y;
        double sent;
    } cases[] = {
        { "0", "1", 250, 0.5 },
        { "0", "1", 190, 0.0 },
        { "0", "1", 200, 0.0 },
        { "0", "1", 300, 1.0 },
        { "0", "1", 320, 1.0 },
        { "0.2", "1.0", 250, 0.6 },
        { "0.2", "1.0", 190, 0.2 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.low) + " " + std::to_string(c.y));
        forgetAll();
        AirframeReverser reverser;
        vehicle.units.push_back(&reverser);
        // Starts at -5.0, a value no case expects, so a press that sent nothing would fail even
        // where 0.0 is due.
        switch_test::FakeUnit& throttle = unit('thrt', -5.0, true);
        auto& lever = gauge<CReversibleThrottleKnob>(airframeThrottle(c.low, c.high));
        ASSERT_EQ(lever.GetReverser(), &reverser);
        EXPECT_EQ(lever.GetReverseTop(), 200);
        EXPECT_EQ(lever.GetReverseBottom(), 300);
        EXPECT_EQ(press(lever, 5, c.y), 1);
        EXPECT_EQ(captured, &lever);
        // Compared with a tolerance because the value passes through a float: 0.6 arrives as the
        // nearest float, not as the double 0.6.
        EXPECT_NEAR(throttle.value, c.sent, 1e-6);
        EXPECT_EQ(static_cast<double>(static_cast<float>(throttle.value)), throttle.value) << "sent as a float";
        // The reverser is local to this pass and vehicle.units still points to it, so the list has
        // to be emptied before the pass ends.
        forgetAll();
    }
}

// Top and bottom are both row 150 + 100 = 250, so the usual division by the travel's length would
// be by zero. The row itself and those above give low, those below give high. No high limit is
// written here, and the 1.0 shows its default.
TEST_F(AirframeSwitchTest, AnEmptyReverseTravelSplitsAtItsRow)
{
    struct Case {
        int32_t y;
        float value;
    } cases[] = { { 249, 0.2f }, { 250, 0.2f }, { 251, 1.0f }, { 400, 1.0f } };
    AirframeReverser reverser;
    vehicle.units.push_back(&reverser);
    unit('thrt', 0.0, true);
    auto& lever = gauge<CReversibleThrottleKnob>("<size>\n0\n150\n20\n300\n<conn>\nthrt\n<lowv>\n0.2\n<rtop>\n100\n"
                                                 "<rbtm>\n100\n"
        + airframeMessage("rvsr", "trev"));
    for (const Case& c : cases) EXPECT_EQ(lever.ReverseValueAt(c.y), c.value) << c.y;
}

// The same press means two things. As a plain lever, row 250 is 100 of 300 rows down from the top,
// and the value falls with the row: 1 - 100/300, about 0.667. In reverse the value grows with the
// row: (250 - 200) / 100 = 0.5. Deploying already counts as reverse, while stowing is plain again.
TEST_F(AirframeSwitchTest, TheThrottleIsAPlainLeverUnlessTheReverserMoves)
{
    struct Case {
        int32_t state;
        double sent;  // a press at row 250
    } cases[] = {
        { CThrustReverseControl::kStowed, 1.0 - 100.0 / 300.0 },
        { CThrustReverseControl::kStowing, 1.0 - 100.0 / 300.0 },
        { CThrustReverseControl::kDeploying, 0.5 },
        { CThrustReverseControl::kDeployed, 0.5 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        forgetAll();
        AirframeReverser reverser;
        reverser.shown = c.state;
        vehicle.units.push_back(&reverser);
        switch_test::FakeUnit& throttle = unit('thrt', 0.0, true);
        auto& lever = gauge<CReversibleThrottleKnob>(airframeThrottle("0", "1"));
        press(lever, 5, 250);
        EXPECT_NEAR(throttle.value, c.sent, 1e-6);
        forgetAll();
    }
}

// Both sets use the same colours, but lever.pbg has only two frames, so frames 2 and 4 can come
// only from the reverser's five. Frame 1 at full value can come only from the lever's own set,
// since the other would show 4.
TEST_F(AirframeSwitchTest, TheReverserPicturesAndHelpFollowTheLever)
{
    writeSet("lever.pbg", 2, 20, 20);
    writeSet("reverse.pbg", 5, 20, 20);
    AirframeReverser reverser;
    vehicle.units.push_back(&reverser);
    switch_test::FakeUnit& throttle = unit('thrt', 0.5, true);
    auto& lever = gauge<switch_test::HelpRecorded<CReversibleThrottleKnob>>(
        airframeThrottle("0", "1", "<bmap>\nlever.pbg\n<rbmp>\nreverse.pbg\n<help>\nThrottle\n"));
    EXPECT_EQ(frameAt(lever, 1, 151), 2) << "4 x 0.5 of the reverser's frames";
    lever.ShowHelp(5, 200);
    EXPECT_EQ(lever.help, (AirframeLines{ "Throttle", "50% (Reverser)", "", "" }));
    throttle.Announce(1.0);
    EXPECT_EQ(frameAt(lever, 1, 151), 4);
    // Set without any message to the lever, so the next draw must ask the reverser for its state
    // to change pictures. The help text loses its "(Reverser)" for the same reason.
    reverser.shown = CThrustReverseControl::kStowed;
    EXPECT_EQ(frameAt(lever, 1, 151), 1) << "the lever's own last frame";
    lever.ShowHelp(5, 200);
    EXPECT_EQ(lever.help[1], "100%");
}

// The reverser is deployed and row 250 lies in its travel, yet the bands switch the reverse
// sending off. The press is still taken, and the help's value line stays empty even though the
// band has a text.
TEST_F(AirframeSwitchTest, WithBandsTheReverserSendsNothing)
{
    AirframeReverser reverser;
    vehicle.units.push_back(&reverser);
    unit('thrt', 0.0, true);
    auto& lever = gauge<switch_test::HelpRecorded<CReversibleThrottleKnob>>(
        airframeThrottle("0", "1", "<valu>\n1\n0\n300\n0.0\nIdle %.f\n<help>\nThrottle\n"));
    EXPECT_EQ(press(lever, 5, 250), 1);
    EXPECT_TRUE(trace.lines.empty());
    lever.ShowHelp(5, 250);
    EXPECT_EQ(lever.help[1], "");
}

// Both edges are rows of the panel, the gauge's top 150 plus the offset given. With no offsets the
// travel starts at the top and is as long as the reverser's picture is high, 150 + 40 = 190, or
// without a picture as long as the gauge, 150 + 300 = 450. Negative offsets count as not given.
TEST_F(AirframeSwitchTest, TheReverseTravelDefaultsToTheReverserPicturesHeight)
{
    writeSet("reverse.pbg", 5, 20, 40);
    struct Case {
        std::string items;
        int32_t top, bottom;
    } cases[] = {
        { "<rbmp>\nreverse.pbg\n", 150, 190 },
        { "", 150, 450 },
        { "<rtop>\n-20\n<rbtm>\n-1\n", 150, 450 },
        { "<rtop>\n5\n<rbtm>\n60\n", 155, 210 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.items);
        auto& lever = gauge<CReversibleThrottleKnob>("<size>\n0\n150\n20\n300\n" + c.items);
        EXPECT_EQ(lever.GetReverseTop(), c.top);
        EXPECT_EQ(lever.GetReverseBottom(), c.bottom);
    }
}

} // namespace
