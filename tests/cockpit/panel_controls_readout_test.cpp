// The digital readout's text and digit positions, and the momentary hot
// spot's press and release.
#include "cockpit/panel_controls/readouts.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "switch_fixtures.h"

namespace {

using Lines = std::vector<std::string>;

TEST(ReadoutText, FormatsPadsAndGuards)
{
    const double kHuge = 1e300;
    struct Case {
        double value;
        bool whole, pad;
        int32_t maxDigits;
        std::string text;
    } cases[] = {
        { 12.5, false, true, 6, "0012.5" },
        { 99.9, true, false, 9, "99" },
        { -0.5, true, false, 9, "0" },
        { 1234567890123.0, true, false, 9, "1234567890123" },
        { -5.0, false, false, 9, "-5.0" },
        // 'maxd' above nine pads to nine; below one nothing.
        { 7.0, true, true, 12, "000000007" },
        { 7.0, true, true, 0, "7" },
        { std::numeric_limits<double>::quiet_NaN(), false, false, 9, "" },
        { std::numeric_limits<double>::infinity(), true, false, 9, "" },
    };
    for (const Case& c : cases) EXPECT_EQ(readoutText(c.value, c.whole, c.pad, c.maxDigits), c.text) << c.value;
    // A large double needs far more than eleven characters.
    EXPECT_EQ(readoutText(kHuge, false, false, 9).size(), 303u);
}

// Digit k of either set draws index 10 + k; the fraction digits are one row
// high, the whole ones two. Positions 8 pixels apart from x 2 (rightmost) leftward.
class ReadoutTest : public switch_test::SwitchTest {
protected:
    void SetUp() override
    {
        SwitchTest::SetUp();
        writeSet("whole.pbg", 10, 2, 2);
        writeSet("frac.pbg", 10, 2, 1);
    }
    CDigitalReadoutGauge& readout(const std::string& flags)
    {
        return gauge<CDigitalReadoutGauge>("<size>\n0\n0\n80\n10\n<conn>\nodom\n<wdig>\nwhole.pbg\n<fdig>\nfrac.pbg\n"
                                           "<digX>\n9\n72\n64\n56\n48\n40\n32\n24\n16\n8\n<digY>\n4\n" + flags);
    }
    // The digit drawn at each position, rightmost first: -1 for none.
    std::vector<int32_t> digits(CGauge& g)
    {
        cockpit_test::IndexFrame frame(90, 10);
        g.Draw(g.GetLayer());
        std::vector<int32_t> shown;
        for (int32_t k = 0; k < 9; ++k) {
            const int32_t colour = frame.at(72 - 8 * k, 4);
            const bool fraction = frame.at(72 - 8 * k, 5) == 0;
            shown.push_back(colour == 0 ? -1 : colour - 10 + (fraction ? 100 : 0));
        }
        return shown;
    }
};

TEST_F(ReadoutTest, DigitsWalkFromTheRight)
{
    struct Case {
        const char* flags;
        double value;
        std::vector<int32_t> shown; // 100 + k: fraction digit k
    } cases[] = {
        { "<padz>\n<maxd>\n6\n", 12.5, { 105, 2, 1, 0, 0, -1, -1, -1, -1 } },
        { "<whol>\n", 99.9, { 9, 9, -1, -1, -1, -1, -1, -1, -1 } },
        { "<whol>\n", 1234567890123.0, { 3, 2, 1, 0, 9, 8, 7, 6, 5 } },
        // The minus sign takes the third position undrawn.
        { "", -5.0, { 100, 5, -1, -1, -1, -1, -1, -1, -1 } },
    };
    for (const Case& c : cases) {
        unit('odom', c.value, true).SetCircuitState(1);
        CDigitalReadoutGauge& g = readout(c.flags);
        EXPECT_EQ(digits(g), c.shown) << c.flags << c.value;
        forgetAll();
    }
}

TEST_F(ReadoutTest, ASwitchedOffUnitShowsNothing)
{
    switch_test::FakeUnit& odometer = unit('odom', 42.0, true);
    odometer.SetCircuitState(0);
    CDigitalReadoutGauge& g = readout("<whol>\n");
    EXPECT_EQ(digits(g), std::vector<int32_t>(9, -1));
    odometer.SetCircuitState(1);
    EXPECT_EQ(digits(g)[0], 2);
}

TEST_F(ReadoutTest, TheHotSpotSendsPressAndReleaseOnce)
{
    unit('hots', 0);
    auto& spot = gauge<CMomentaryHotSpotGauge>("<size>\n0\n0\n10\n10\n<conn>\nhots\n<on__>\n5\n<off_>\n3\n");
    EXPECT_EQ(press(spot, 5, 5), 1);
    EXPECT_EQ(captured, &spot);
    EXPECT_EQ(spot.MouseHeld(50, 50, 1), 1);
    // Released away from the gauge.
    spot.MouseReleased(50, 50, 0);
    EXPECT_EQ(trace.lines, (Lines{ "setd hots 5", "setd hots 3" }));
}

TEST_F(ReadoutTest, WithoutAReceiverTheHotSpotTakesNoPress)
{
    auto& spot = gauge<CMomentaryHotSpotGauge>("<size>\n0\n0\n10\n10\n<conn>\nhots\n");
    EXPECT_EQ(press(spot, 5, 5), 0);
    spot.MouseReleased(5, 5, 0);
    EXPECT_TRUE(trace.lines.empty());
}

} // namespace
