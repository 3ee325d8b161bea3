// Trim wheels and indicators: the frames of a value, the repeat of a held
// button that stops turning the wheel at the end, and the help lines.
#include "cockpit/panel_controls/trims.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "switch_fixtures.h"

namespace {

using Lines = std::vector<std::string>;

// A trim unit: 'incr' and 'decr' step it by a quarter, clamped to -1 ... 1.
class FakeTrim : public CDependent {
public:
    FakeTrim(switch_test::Trace& trace, double value) : value(value), mTrace(trace) {}
    int ReceiveMessage(int32_t id, int32_t group, EventMessage* message) override
    {
        if (!message || group != 'etrm') return 0;
        if (id == 'getd') {
            message->SetReal(value, this);
            return 1;
        }
        if (id != 'setd') return 0;
        int32_t command = 0;
        message->GetInt(command);
        // Logged before the value is clamped, so a command that arrives at the end of the travel
        // still shows in the trace.
        mTrace.lines.push_back(command == kTrimIncrease ? "incr" : command == kTrimDecrease ? "decr" : "?");
        // At 1.0 an increase gives 1.25, which is cut back to 1.0.
        value = std::clamp(value + (command == kTrimIncrease ? 0.25 : -0.25), -1.0, 1.0);
        message->SetReceiver(this);
        return 1;
    }
    double value;

private:
    switch_test::Trace& mTrace;
};

class TrimTest : public switch_test::SwitchTest {
protected:
    // Replaces the previous unit and destroys it, while the vehicle keeps bare pointers; a test
    // that calls this in a loop therefore calls forgetAll() between the rounds.
    FakeTrim& trim(double value)
    {
        fake = std::make_unique<FakeTrim>(trace, value);
        vehicle.units.push_back(fake.get());
        return *fake;
    }
    // The frame drawn at (x, y): 10 + index, -1 for none.
    static int32_t frameAt(CGauge& g, int32_t x, int32_t y)
    {
        cockpit_test::IndexFrame frame(64, 64);
        g.Draw(g.GetLayer());
        const int colour = frame.at(x, y);
        return colour == 0 ? -1 : colour - 10;
    }
    std::unique_ptr<FakeTrim> fake;
};

// The wheel is drawn at x 0 and the indicator at x 20, so a point such as (21, 1) reads the
// indicator alone. The upper half of the gauge is the up button, the lower half, from y 20, the
// down button.
const std::string kElevator = "<size>\n0\n0\n40\n40\n<conn>\netrm\n<trmw>\nwheel.pbg\n0\n0\n<trmi>\nind.pbg\n20\n0\n"
                              "<up  >\n<bgno>\n<rect>\n0\n0\n39\n19\n<endo>\n<down>\n<bgno>\n<rect>\n0\n20\n39\n39\n<endo>\n";

TEST_F(TrimTest, TheElevatorIndicatorShowsOneAtTheFirstFrame)
{
    writeSet("wheel.pbg", 4, 10, 10);
    writeSet("ind.pbg", 21, 10, 10);
    // The 21 frames run against the value: 1 is frame 0, 0 the middle frame 10 and -1 the last,
    // 20. A value just short of the end, 0.999, still shows frame 1.
    const struct {
        double value;
        int32_t frame;
    } cases[] = { { 0.0, 10 }, { 0.999, 1 }, { 1.0, 0 }, { -1.0, 20 } };
    for (const auto& c : cases) {
        trim(c.value);
        auto& g = gauge<CSkyhawkElevatorTrim>(kElevator);
        EXPECT_EQ(frameAt(g, 21, 1), c.frame) << c.value;
        forgetAll();
    }
}

TEST_F(TrimTest, HoldingDownAtTheEndRepeatsWithoutTurningTheWheel)
{
    writeSet("wheel.pbg", 4, 10, 10);
    writeSet("ind.pbg", 21, 10, 10);
    FakeTrim& unit = trim(0.25);
    auto& g = gauge<CSkyhawkElevatorTrim>(kElevator);
    EXPECT_EQ(press(g, 5, 30), 1);
    // 2185 units a frame: a repeat every third poll (6555 > 4096).
    std::vector<int32_t> wheel;
    for (int i = 0; i < 12; ++i) {
        g.MouseHeld(5, 30, 1);
        wheel.push_back(g.GetWheelFrame());
    }
    // Twelve polls give six commands, one at every second poll. From 0.25 the third reaches 1.0,
    // and the last three are still sent though the unit can go no further.
    EXPECT_EQ(trace.lines, (Lines{ "incr", "incr", "incr", "incr", "incr", "incr" }));
    EXPECT_DOUBLE_EQ(unit.value, 1.0);
    // Down turns 0 -> 3 -> 2, then stops with the trim at 1.
    EXPECT_EQ(wheel, (std::vector<int32_t>{ 0, 3, 3, 2, 2, 2, 2, 2, 2, 2, 2, 2 }));
    g.MouseReleased(5, 30, 0);
    trace.clear();
    // While the button was held, two polls were enough for a command, so an empty trace here shows
    // that the release ended the repeat.
    g.MouseHeld(5, 30, 1);
    g.MouseHeld(5, 30, 1);
    EXPECT_TRUE(trace.lines.empty());
}

TEST_F(TrimTest, TheIndicatorWheelTurnsTheOtherWay)
{
    writeSet("wheel.pbg", 21, 10, 10);
    trim(0.999);
    auto& g = gauge<CTrimWheelIndicatorGauge>("<size>\n0\n0\n20\n20\n<conn>\netrm\n<bmap>\nwheel.pbg\n"
                                              "<rght>\n<bgno>\n<rect>\n0\n0\n19\n9\n<endo>\n"
                                              "<left>\n<bgno>\n<rect>\n0\n10\n19\n19\n<endo>\n");
    // Here the frames rise with the value: 0.999 gives 19 of 0 to 20, where the elevator indicator
    // shows 1.
    EXPECT_EQ(frameAt(g, 1, 1), 19);
    press(g, 5, 15);
    for (int i = 0; i < 4; ++i) g.MouseHeld(5, 15, 1);
    // Four polls give a single command, against two in the same number of polls on the elevator
    // trim.
    EXPECT_EQ(trace.lines, (Lines{ "decr" }));
}

TEST_F(TrimTest, IndicatorFramesStayInTheSet)
{
    writeSet("ind.pbg", 11, 10, 10);
    // Without a range the 11 frames cover -1 to 1, so 0 falls on frame 5, and values beyond the
    // ends stay on the first or last frame. Equal limits leave no span to scale by, and frame 0 is
    // shown.
    const struct {
        const char* range;
        double value;
        int32_t frame;
    } cases[] = {
        { "", 0.0, 5 },
        { "", 1.0, 10 },
        { "", 3.0, 10 },
        { "", -7.0, 0 },
        { "<lval>\n2\n<hval>\n2\n", 2.0, 0 },
    };
    for (const auto& c : cases) {
        unit('etrm', c.value, true);
        auto& g = gauge<CIndicatorGauge>(std::string("<size>\n0\n0\n10\n10\n<conn>\netrm\n<bmap>\nind.pbg\n") + c.range);
        EXPECT_EQ(frameAt(g, 1, 1), c.frame) << c.range << c.value;
        forgetAll();
    }
}

TEST_F(TrimTest, TheFlapsIndicatorTakesAnIntAsTheFrame)
{
    writeSet("flaps.pbg", 5, 10, 10);
    unit('flap', 7);
    auto& g = gauge<CFlapsIndicatorGauge>("<size>\n0\n0\n10\n10\n<conn>\nflap\n<bmap>\nflaps.pbg\n<dtyp>\nINT\n");
    // The integer 7 is taken as a frame number and held to the last of the five frames, 4.
    EXPECT_EQ(frameAt(g, 1, 1), 4);
    auto& help = gauge<switch_test::HelpRecorded<CFlapsIndicatorGauge>>("<size>\n0\n0\n10\n10\n<help>\nFlaps\n");
    help.ShowHelp(1, 1);
    EXPECT_EQ(help.help, (Lines{ "Flaps", "", "", "" }));
}

TEST(TrimHelp, TheWordFollowsTheThousandths)
{
    // 0.0004 is less than one thousandth and counts as zero. 0.25 is 250 thousandths, hence 25%;
    // the sign only chooses the word, with negative values reading Up.
    EXPECT_EQ(trimHelpLine(0.0004), "0% (Neutral)");
    EXPECT_EQ(trimHelpLine(-0.25), "25% (Up)");
    EXPECT_EQ(trimHelpLine(0.25), "25% (Down)");
}

} // namespace
