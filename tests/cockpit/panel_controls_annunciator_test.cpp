// The annunciator panel's lamps and legends, the test switch's positions and
// the states it sends, the annunciator light and the ammeter's buttons.
#include "cockpit/panel_controls/annunciators.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cockpit/switches/frame_set_gauge.h"
#include "switch_fixtures.h"

namespace {

using Lines = std::vector<std::string>;

class AnnunciatorTest : public switch_test::SwitchTest {
protected:
    // art\<name>: a 4 x 4 picture of palette index.
    void picture(const char* name, uint8_t index) const
    {
        // All 16 pixels carry the same index, so one sampled pixel is enough to tell which picture
        // was drawn.
        cockpit_test::writePBM(temp_.path(), name, std::vector<uint8_t>(16, index), 4, 4);
    }
};

TEST_F(AnnunciatorTest, EachLitLampDrawsWithItsLegend)
{
    // Each picture has an index of its own, which is how the samples below are told apart.
    picture("ll.pbm", 31);
    picture("lr.pbm", 32);
    picture("lf.pbm", 33);
    picture("op.pbm", 34);
    switch_test::FakeUnit& left = unit('LQty', 1);
    left.hardware = 3;
    switch_test::FakeUnit& right = unit('RQty', 0);
    unit('loOP', 0);
    auto& panel = gauge<CSkyhawkAnnunciatorPanel>("<size>\n0\n0\n60\n30\n<lowl>\nll.pbm\n<lowr>\nlr.pbm\n<lowf>\nlf.pbm\n"
                                                  "<oilp>\nop.pbm\n<xylf>\n20\n20\n");
    // Draws the panel into a new frame and samples one pixel per picture: left lamp, right lamp,
    // low legend, oil lamp. The frame is not handed to Draw, so it has to be set up before the
    // call. Only the legend's place comes from the tags, through 'xylf'.
    auto shown = [&] {
        cockpit_test::IndexFrame frame(64, 64);
        panel.Draw(panel.GetLayer());
        return std::vector<int32_t>{ frame.at(7, 6), frame.at(43, 6), frame.at(20, 20), frame.at(7, 16) };
    };
    // The left lamp alone is enough to show the legend.
    EXPECT_EQ(shown(), (std::vector<int32_t>{ 31, 0, 33, 0 }));
    right.value = 1;
    EXPECT_EQ(shown(), (std::vector<int32_t>{ 31, 32, 33, 0 }));
    left.value = 0;
    right.value = 0;
    // With both lamps out the legend goes too.
    EXPECT_EQ(shown(), (std::vector<int32_t>{ 0, 0, 0, 0 }));
}

// The switch has test at 0, bright at 1 and dim at 2. A press in the upper half moves one position
// towards test, a press in the lower half one towards dim, and a release from test goes back to
// bright.
TEST_F(AnnunciatorTest, TheTestSwitchSpringsBackToBright)
{
    writeSet("ts.pbg", 3, 10, 10);
    // The starting states, with only 'adim' on, are what make the switch come up as dim.
    unit('test', 0).hardware = 2;
    unit('abrt', 0).hardware = 2;
    unit('adim', 1).hardware = 2;
    unit('anlt', 0.7, true);
    auto& sw = gauge<CSkyhawkAnnunciatorTestSwitch>("<size>\n0\n0\n10\n10\n<conn>\nanlt\n<swit>\nts.pbg\n");
    EXPECT_EQ(sw.GetPosition(), CSkyhawkAnnunciatorTestSwitch::kDim);
    struct Step {
        int32_t y; // -1: release
        int32_t position;
        // Order counts here as well as content. Dim sends back the 0.7 the light had at the start,
        // bright sends 1, and test sends no brightness at all.
        Lines sent;
    } steps[] = {
        { 2, 1, { "setd test 0", "setd abrt 1", "setd anlt 1", "setd adim 0" } },
        { 2, 0, { "setd test 1", "setd abrt 0", "setd adim 0" } },
        { -1, 1, { "setd test 0", "setd abrt 1", "setd anlt 1", "setd adim 0" } },
        { 8, 2, { "setd test 0", "setd abrt 0", "setd adim 1", "setd anlt 0.7" } },
    };
    for (const Step& step : steps) {
        // The trace is emptied so that it holds this step's messages only.
        trace.clear();
        if (step.y >= 0) EXPECT_EQ(press(sw, 5, step.y), 1);
        else sw.MouseReleased(5, 5, 0);
        EXPECT_EQ(sw.GetPosition(), step.position);
        EXPECT_EQ(trace.lines, step.sent) << step.y;
        // The set has one frame per position, so frame and position are the same number.
        EXPECT_EQ(drawnFrame(sw), step.position);
    }
}

// The position is worked out again from the units' answers on a request, so an answer of full
// brightness overrides a test still held down.
TEST_F(AnnunciatorTest, AHeldTestLastsUntilTheNextRequestAnswersBright)
{
    writeSet("ts.pbg", 3, 10, 10);
    unit('test', 0).hardware = 2;
    unit('abrt', 1).hardware = 2;
    unit('adim', 0).hardware = 2;
    // The panel's light answers full brightness on every request.
    unit('anlt', 1.0, true);
    auto& sw = gauge<CSkyhawkAnnunciatorTestSwitch>("<size>\n0\n0\n10\n10\n<conn>\nanlt\n<swit>\nts.pbg\n");
    EXPECT_EQ(sw.GetPosition(), CSkyhawkAnnunciatorTestSwitch::kBright);
    // One press in the upper half takes the switch from bright to test.
    press(sw, 5, 2);
    EXPECT_EQ(sw.GetPosition(), CSkyhawkAnnunciatorTestSwitch::kTest);
    EXPECT_EQ(drawnFrame(sw), 0);
    // Still held, but the next request puts it back.
    sw.RequestData();
    EXPECT_EQ(sw.GetPosition(), CSkyhawkAnnunciatorTestSwitch::kBright);
    EXPECT_EQ(drawnFrame(sw), 1);
}

// The light counts as lit when its unit answers 1 and its circuit is on. A set of two frames shows
// 0 for unlit and 1 for lit. A set of one frame has no unlit picture, so nothing is drawn then,
// given as -1.
TEST_F(AnnunciatorTest, TheLightNeedsItsUnitOn)
{
    writeSet("two.pbg", 2, 10, 10);
    writeSet("one.pbg", 1, 10, 10);
    const struct {
        const char* set;
        double answer;
        bool on;
        int32_t frame;
    } cases[] = {
        { "two.pbg", 1, true, 1 },
        { "two.pbg", 1, false, 0 },
        { "two.pbg", 0, true, 0 },
        { "one.pbg", 1, true, 0 },
        { "one.pbg", 1, false, -1 },
    };
    for (const auto& c : cases) {
        unit('lamp', c.answer).SetCircuitState(c.on ? 1 : 0);
        auto& light = gauge<CAnnunciatorLightGauge>(std::string("<size>\n0\n0\n10\n10\n<conn>\nlamp\n<bmap>\n") + c.set + "\n");
        EXPECT_EQ(drawnFrame(light), c.frame) << c.set << c.answer << c.on;
        // Clears this case's light and lamp unit before the next row sets them up with other
        // values.
        forgetAll();
    }
}

// The ammeter with the needle value it was given recorded.
class RecordedAmps : public CNavajoAmpsGauge {
public:
    // Keeps the value as it arrives, before a range or an angle could alter it.
    void SetNeedleValue(double value) override { shown = value; }
    // Starts at a value that neither source gives, so a request that set nothing would show.
    double shown = -1.0;
};

// Two sources share one needle, and the two switches decide which is shown: 'tamp' at 30 for the
// right one, 'lamp' at 12 for the left.
TEST_F(AnnunciatorTest, TheAmmeterShowsTheHeldSide)
{
    unit('tamp', 30, true);
    unit('lamp', 12, true);
    unit('lsw_', 0);
    unit('rsw_', 1);
    // 'ca01' is a square in the lower left and 'ca02' one in the lower right. The press at 5, 35
    // falls in the first.
    auto& amps = gauge<RecordedAmps>("<size>\n0\n0\n40\n40\n"
                                     "<ca01>\n<bgno>\n<rect>\n0\n30\n9\n39\n<endo>\n<ca02>\n<bgno>\n<rect>\n30\n30\n39\n39\n<endo>\n"
                                     "<usrc>\nGROUP,tamp\n<usrl>\nGROUP,lamp\n<usls>\nGROUP,lsw_\n<usrs>\nGROUP,rsw_\n");
    amps.RequestNeedleValue();
    EXPECT_DOUBLE_EQ(amps.shown, 30.0);
    EXPECT_EQ(press(amps, 5, 35), 1);
    // The other side is switched off before the pressed one is switched on.
    EXPECT_EQ(trace.lines, (Lines{ "setd rsw_ 0", "setd lsw_ 1" }));
    amps.RequestNeedleValue();
    EXPECT_DOUBLE_EQ(amps.shown, 12.0);
    amps.MouseReleased(5, 35, 0);
    amps.RequestNeedleValue();
    // Releasing the button brings back the first source without another press.
    EXPECT_DOUBLE_EQ(amps.shown, 30.0);
    // The left switch's message still reads 1 here, although the needle is back on the other
    // source.
    EXPECT_EQ(messageInteger(amps.GetLeftSwitch()), 1);
    // The point 20, 5 lies in neither square, so the press is not taken.
    EXPECT_EQ(press(amps, 20, 5), 0);
}

} // namespace
