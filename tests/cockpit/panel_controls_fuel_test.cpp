// The fuel selectors: the frame of the two tank states (with the "both" or
// "off" frame on the way between the ends), the buttons' order, the
// slider's thirds, and nothing sent without tanks.
#include "cockpit/panel_controls/fuel_selectors.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cockpit/switches/frame_set_gauge.h"
#include "switch_fixtures.h"

namespace {

using Lines = std::vector<std::string>;

// A tank of the fuel system: answers group 'ftnk' with HARDWARE 7 and its
// own TANK number, selected 1 or 0.
class FakeTank : public CDependent {
public:
    FakeTank(switch_test::Trace& trace, int32_t tank, int32_t selected) : tank(tank), selected(selected), mTrace(trace) {}
    int ReceiveMessage(int32_t id, int32_t group, EventMessage* message) override
    {
        // Both tanks share the group and the hardware number, so TANK alone tells them apart; a
        // tank that is not meant returns 0 and leaves the message untouched.
        if (!message || group != 'ftnk' || message->GetHardware() != 7 || message->GetUser(EventMessage::TANK) != tank)
            return 0;
        if (id == 'getd') {
            message->SetInt(selected, this);
            return 1;
        }
        if (id != 'setd') return 0;
        // Stored before the trace line is built, so the log shows the value the tank now holds,
        // even when a command changes nothing.
        selected = messageInteger(*message);
        mTrace.lines.push_back("setd tank" + std::to_string(tank) + " " + std::to_string(selected));
        message->SetReceiver(this);
        return 1;
    }
    int32_t tank;
    int32_t selected;

private:
    switch_test::Trace& mTrace;
};

// LEFT spans x 0 to 9 and BOTH x 5 to 19, so x 5 to 9 lies in two buttons; RIGHT, from 20 to 29,
// overlaps neither and is the only button with a help text of its own.
const std::string kSkyhawk = "<size>\n0\n0\n30\n10\n<swit>\nsel.pbg\n"
                             "<left>\n<bgno>\n<rect>\n0\n0\n9\n9\n<endo>\n"
                             "<both>\n<bgno>\n<rect>\n5\n0\n19\n9\n<endo>\n"
                             "<righ>\n<bgno>\n<help>\nRight tank\n<rect>\n20\n0\n29\n9\n<endo>\n";

class FuelSelectorTest : public switch_test::SwitchTest {
protected:
    void SetUp() override
    {
        SwitchTest::SetUp();
        writeSet("sel.pbg", 3, 30, 10);
    }
    // The vehicle gets bare pointers while fakeTanks owns the tanks. A second call appends another
    // pair, so fakeTanks must be cleared first or tank(1) would still return the old one.
    void tanks(int32_t first, int32_t second)
    {
        for (int32_t t : { 1, 2 }) {
            fakeTanks.push_back(std::make_unique<FakeTank>(trace, t, t == 1 ? first : second));
            vehicle.units.push_back(fakeTanks.back().get());
        }
    }
    // Tank numbers start at 1. The index is not checked, so tanks() must have run before.
    FakeTank& tank(int32_t number) { return *fakeTanks[static_cast<size_t>(number - 1)]; }
    std::vector<std::unique_ptr<FakeTank>> fakeTanks;
};

TEST_F(FuelSelectorTest, TheSkyhawkPassesThroughBothBetweenTheEnds)
{
    tanks(0, 1);
    auto& selector = gauge<CSkyhawkFuelSelector>(kSkyhawk);
    EXPECT_EQ(drawnFrame(selector), 2);
    // A click in LEFT only.
    EXPECT_EQ(press(selector, 2, 5), 0);
    EXPECT_EQ(captured, nullptr);
    EXPECT_EQ(trace.lines, (Lines{ "setd tank1 1", "setd tank2 0" }));
    // The picture moves one frame per draw: from 2 the first draw shows 1, the "both" frame, and
    // the second arrives at 0.
    EXPECT_EQ(drawnFrame(selector), 1);
    EXPECT_EQ(drawnFrame(selector), 0);
    // Both deselected from outside: the picture goes.
    tank(1).selected = 0;
    EXPECT_EQ(drawnFrame(selector), -1);
}

TEST_F(FuelSelectorTest, APointInTwoButtonsSendsTheEndFirstAndBothLast)
{
    tanks(1, 1);
    auto& selector = gauge<CSkyhawkFuelSelector>(kSkyhawk);
    // x 7 lies in LEFT and in BOTH. LEFT's pair 1, 0 goes out first and BOTH's pair 1, 1 after it,
    // so the tanks end up both selected.
    press(selector, 7, 5);
    EXPECT_EQ(trace.lines, (Lines{ "setd tank1 1", "setd tank2 0", "setd tank1 1", "setd tank2 1" }));
}

TEST_F(FuelSelectorTest, TheNavajoShowsOutboardWhenBothAreSelected)
{
    // The two frames are those of two successive draws: 0 is outboard, 1 off and 2 inboard.
    struct Case {
        int32_t outboard, inboard;
        int32_t frames[2];
    } cases[] = {
        { 1, 1, { 0, 0 } },
        { 0, 0, { 1, 1 } },
        // From outboard (shown at start) to inboard through off.
        { 0, 1, { 1, 2 } },
    };
    for (const Case& c : cases) {
        tanks(c.outboard, c.inboard);
        auto& selector = gauge<CNavajoFuelSelector>("<size>\n0\n0\n30\n10\n<swit>\nsel.pbg\n"
                                                    "<obms>\n<bgno>\n<grou>\nftnk\n<endo>\n<ibms>\n<bgno>\n<grou>\nftnk\n<endo>\n");
        EXPECT_EQ(drawnFrame(selector), c.frames[0]);
        EXPECT_EQ(drawnFrame(selector), c.frames[1]);
        forgetAll();
        // Destroyed only after forgetAll(), since vehicle.units was given bare pointers to these
        // tanks.
        fakeTanks.clear();
    }
}

TEST_F(FuelSelectorTest, WithoutTanksNothingIsSentAndTheStartingDataShow)
{
    auto& skyhawk = gauge<CSkyhawkFuelSelector>(kSkyhawk);
    press(skyhawk, 2, 5);
    EXPECT_TRUE(trace.lines.empty());
    EXPECT_EQ(drawnFrame(skyhawk), 1);
    auto& navajo = gauge<CNavajoFuelSelector>("<size>\n0\n0\n30\n10\n<swit>\nsel.pbg\n");
    EXPECT_EQ(drawnFrame(navajo), 0);
    writeSet("slide.pbg", 3, 90, 10);
    auto& slider = gauge<CMalibuFuelSelectSlider>("<size>\n0\n0\n90\n10\n<bmap>\nslide.pbg\n");
    // The slider takes the press although there is no tank to tell, and its picture stays at 0
    // even though x 80 lies in the last third.
    EXPECT_EQ(press(slider, 80, 5), 1);
    EXPECT_TRUE(trace.lines.empty());
    EXPECT_EQ(drawnFrame(slider), 0);
}

TEST_F(FuelSelectorTest, TheSliderPicksByThirds)
{
    writeSet("slide.pbg", 3, 90, 10);
    tanks(0, 0);
    auto& slider = gauge<CMalibuFuelSelectSlider>("<size>\n0\n0\n90\n10\n<bmap>\nslide.pbg\n");
    // On a width of 90 the limits belong to the lower third: 30 still picks the first and 31 the
    // second. Position 0 deselects both tanks, 1 selects only the first and 2 only the second.
    struct Case {
        int32_t x;
        int32_t position;
        Lines sent;
    } cases[] = {
        { 0, 0, { "setd tank1 0", "setd tank2 0" } },
        { 30, 0, { "setd tank1 0", "setd tank2 0" } },
        { 31, 1, { "setd tank1 1", "setd tank2 0" } },
        { 60, 1, { "setd tank1 1", "setd tank2 0" } },
        { 61, 2, { "setd tank1 0", "setd tank2 1" } },
    };
    for (const Case& c : cases) {
        // One slider serves all the cases, so the trace must be emptied between them. x 30 sends
        // the same pair as x 0: an unchanged position is sent again.
        trace.clear();
        EXPECT_EQ(press(slider, c.x, 5), 1);
        EXPECT_EQ(captured, &slider);
        EXPECT_EQ(trace.lines, c.sent) << c.x;
        EXPECT_EQ(drawnFrame(slider), c.position) << c.x;
    }
}

TEST_F(FuelSelectorTest, HelpNamesTheButtonOrTheSelectedTank)
{
    tanks(1, 0);
    auto& selector = gauge<switch_test::HelpRecorded<CSkyhawkFuelSelector>>(kSkyhawk + "<help>\nFuel\n");
    selector.ShowHelp(25, 5);
    EXPECT_EQ(selector.help, (Lines{ "Right tank", "", "", "" }));
    // x 2 lies in LEFT, which has no help text, so the gauge's own text is shown instead.
    selector.ShowHelp(2, 5);
    EXPECT_EQ(selector.help, (Lines{ "Fuel", "", "", "" }));
    writeSet("slide.pbg", 3, 90, 10);
    auto& slider = gauge<switch_test::HelpRecorded<CMalibuFuelSelectSlider>>("<size>\n0\n0\n90\n10\n<help>\nFuel\n");
    // x 5 is in the first third, where a press would deselect both tanks, yet the second line says
    // Left: it follows the selected tank, not the pointer.
    slider.ShowHelp(5, 5);
    EXPECT_EQ(slider.help, (Lines{ "Fuel", "Left", "", "" }));
}

} // namespace
