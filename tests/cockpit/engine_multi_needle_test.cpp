// Multi-needle dials: nested needles, their draw order, their help lines and
// the analog clock's hands.
#include "cockpit/engine/multi_needle_gauges.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "cockpit_art_fixture.h"
#include "foundation/math/units.h"
#include "foundation/time/vrk_time.h"
#include "gauge_fixtures.h"
#include "sim/situation.h"
#include "support/restored_value.h"

namespace {

using cockpit_test::CockpitArtTest;
using cockpit_test::IndexFrame;
using cockpit_test::readObject;

// The help lines a gauge would show.
template <class Base> class MultiNeedleHelpRecorder : public Base {
public:
    int DrawHelpText(const char* l1, const char* l2, const char* l3, const char* l4, int32_t) override
    {
        lines = { l1 ? l1 : "(null)", l2 ? l2 : "(null)", l3 ? l3 : "(null)", l4 ? l4 : "(null)" };
        return 1;
    }
    std::vector<std::string> lines;
};

class MultiNeedleTest : public CockpitArtTest {};

// A needle object of the set named, with its value range mapped to 0..360.
std::string multiNeedleItem(const char* tag, const char* set, const char* more = "")
{
    return std::string("<") + tag + ">\n<bgno>\n<nedl>\n" + set + "\n<bgno>\n<base>\n" + set
        + "\n<maxd>\n360\n<endo>\n<gmin>\n0\n<gmax>\n360\n<rang>\n0\n360\n<cntr>\n10\n10\n" + more + "<endo>\n";
}

// A vehicle whose systems answer two engine speeds.
class MultiNeedleVehicle : public CEventHandler {
public:
    int ReceiveMessage(int32_t id, int32_t group, EventMessage* message) override
    {
        if (!message || id != 'getd') return 0;
        if (group == 'rpm1') message->SetReal(90.0);
        else if (group == 'rpm2') message->SetReal(270.0);
        else return 0;
        return 1;
    }
};

TEST_F(MultiNeedleTest, EachNeedleAsksForItsOwnValue)
{
    MultiNeedleVehicle vehicle;
    CTwoNeedleGauge dial;
    readObject(dial, "<size>\n5\n6\n20\n20\n" + multiNeedleItem("ndl1", "hnda", "<conn>\nrpm1\n")
            + multiNeedleItem("ndl2", "hndb", "<conn>\nrpm2\n"));
    dial.SetOwner(&vehicle, nullptr);
    CThreeNeedleGauge partial;
    readObject(partial, "<size>\n5\n6\n20\n20\n" + multiNeedleItem("ndl2", "hndb", "<conn>\nrpm2\n"));
    partial.SetOwner(&vehicle, nullptr);

    dial.GetFirstNeedle().RequestNeedleValue();
    dial.GetSecondNeedle().RequestNeedleValue();
    EXPECT_EQ(dial.GetFirstNeedle().GetAngle(), 90.0);
    EXPECT_EQ(dial.GetSecondNeedle().GetAngle(), 270.0);
    EXPECT_EQ(dial.GetFirstNeedleValue(), 90.0);
    // The needles cover the dial and take their light from it.
    EXPECT_EQ(dial.GetSecondNeedle().GetX(), 5);
    EXPECT_EQ(dial.GetSecondNeedle().GetHeight(), 20);
    EXPECT_EQ(dial.GetSecondNeedle().GetParent(), &dial);
    // A needle the panel leaves out keeps its defaults.
    EXPECT_EQ(partial.GetFirstNeedle().GetConnection(), STag('NONE'));
    EXPECT_EQ(partial.GetThirdNeedle().GetConnection(), STag('NONE'));
    EXPECT_EQ(partial.GetSecondNeedle().GetConnection(), STag('rpm2'));
    EXPECT_EQ(partial.GetThirdNeedle().GetParent(), &partial);
}

TEST_F(MultiNeedleTest, NeedlesDrawBackToFrontOnlyWithArt)
{
    // Frame k of every set is filled with 10 + k; a needle at 10 degrees
    // shows frame 1, at 20 frame 2, at 30 frame 3 (36 frames to the turn).
    writeSet("hnda.pbg", 36, 5, 5);
    writeSet("hndb.pbg", 36, 5, 5);
    writeSet("hndc.pbg", 36, 5, 5);
    struct Case {
        std::string items;
        bool three;
        int top;  // the index at the shared pivot
    } cases[] = {
        { multiNeedleItem("ndl1", "hnda") + multiNeedleItem("ndl2", "hndb"), false, 11 },
        { multiNeedleItem("ndl2", "hndb"), false, 12 },  // only the second has art
        { multiNeedleItem("ndl1", "hnda") + multiNeedleItem("ndl2", "hndb") + multiNeedleItem("ndl3", "hndc"),
            true, 11 },
        { multiNeedleItem("ndl2", "hndb") + multiNeedleItem("ndl3", "hndc"), true, 12 },
        { multiNeedleItem("ndl3", "hndc"), true, 13 },
        { "", true, 0 },
    };
    for (const Case& c : cases) {
        CTwoNeedleGauge two;
        CThreeNeedleGauge three;
        CGauge& dial = c.three ? static_cast<CGauge&>(three) : two;
        readObject(dial, "<size>\n10\n10\n20\n20\n" + c.items);
        CNeedleGauge* needles[3] = { c.three ? &three.GetFirstNeedle() : &two.GetFirstNeedle(),
            c.three ? &three.GetSecondNeedle() : &two.GetSecondNeedle(), c.three ? &three.GetThirdNeedle() : nullptr };
        for (int i = 0; i < 3; ++i)
            if (needles[i]) needles[i]->SetNeedleValue(10.0 * (i + 1));
        dial.SetDrawOffset(3, 4);
        // An 8-bit frame only now: art read for one would be remapped.
        IndexFrame frame(64, 64);
        dial.DrawNeedles();
        // Pivot: gauge 10 + centre 10 + offset.
        EXPECT_EQ(frame.at(23, 24), c.top) << c.items;
    }
}

TEST(MultiNeedleHelp, ValueLinesByUnitAndFormat)
{
    test_support::RestoredValue<int32_t> temp{ gUnitsTemp };
    test_support::RestoredValue<int32_t> volume{ gUnitsVolume };
    gUnitsVolume = kUnitGallons;
    struct Case {
        int32_t userTemp;
        double value;
        int unit;
        const char* format;
        std::string line;
    } cases[] = {
        // The format takes the value in the user's unit, and the line names
        // that unit.
        { kUnitCelsius, 212.0, kGaugeUnitFahrenheit, "%.0f", "100\xAF C" },
        { kUnitFahrenheit, 212.0, kGaugeUnitFahrenheit, "%.0f", "212\xAF F" },
        // Without a format, "%f" of the value as it is.
        { kUnitCelsius, 212.0, kGaugeUnitFahrenheit, nullptr, "212.000000\xAF F" },
        { kUnitFahrenheit, 12.5, kGaugeUnitCelsius, nullptr, "12.500000\xAF C" },
        { kUnitFahrenheit, 10.0, kUnitGallons, "%.1f", "10.0 gal" },
        // No blank before the suffix of degrees and percentages.
        { kUnitFahrenheit, 45.0, kGaugeUnitDegrees, "%.0f", "45\xAA" },
        { kUnitFahrenheit, 0.5, kGaugeUnitPercent, nullptr, "0.500000%" },
        // Without a unit only a format gives a line.
        { kUnitFahrenheit, 2.25, kGaugeUnitUnknown, "%.2f rpm", "2.25 rpm" },
        { kUnitFahrenheit, 2.25, kGaugeUnitUnknown, nullptr, "" },
    };
    for (const Case& c : cases) {
        gUnitsTemp = c.userTemp;
        EXPECT_EQ(multiNeedleHelpLine(c.value, c.unit, c.format), c.line) << c.value << " " << c.unit;
    }
    // A long format is cut to the line's 63 characters.
    EXPECT_EQ(multiNeedleHelpLine(1.0, kUnitFeet, "%070.1f").size(), 63u);
}

TEST_F(MultiNeedleTest, HelpShowsALinePerNeedleAndRefusesUnsafeFormats)
{
    MultiNeedleHelpRecorder<CTwoNeedleGauge> two;
    readObject(two, "<help>\nEngines\n<ndl1>\n<bgno>\n<unit>\nANGULARDEGREES\n<dfmt>\n%s%s%n\n<endo>\n"
                    "<ndl2>\n<bgno>\n<unit>\nFEET\n<dfmt>\n%.0f\n<endo>\n");
    two.GetFirstNeedle().SetValue(1.5);
    two.GetSecondNeedle().SetValue(1200.0);
    two.ShowHelp(0, 0);
    EXPECT_EQ(two.lines, (std::vector<std::string>{ "Engines", "1.500000\xAA", "1200 ft", "(null)" }));
    ASSERT_EQ(reports_.size(), 1u);
    EXPECT_NE(reports_[0].find("%s%s%n"), std::string::npos);
    two.ShowHelp(0, 0);
    EXPECT_EQ(reports_.size(), 1u);  // told once

    MultiNeedleHelpRecorder<CThreeNeedleGauge> three;
    readObject(three, "<help>\nTemps\n<ndl3>\n<bgno>\n<dfmt>\n%.1f\n<endo>\n");
    three.GetThirdNeedle().SetValue(7.25);
    three.ShowHelp(0, 0);
    EXPECT_EQ(three.lines, (std::vector<std::string>{ "Temps", "", "", "7.2" }));
}

TEST(AnalogClockHands, HandsFollowTheTimeOfDay)
{
    struct Case {
        int32_t hour, minute, second;
        float hourHand, minuteHand;
    } cases[] = {
        { 15, 30, 0, 105.0f, 180.0f },
        { 9, 41, 27, 290.5f, 248.69999695f },
        { 23, 59, 59, 359.5f, 359.9f },
        { 0, 0, 0, 0.0f, 0.0f },
        { 12, 0, 0, 0.0f, 0.0f },
        { 11, 59, 0, 359.5f, 354.0f },
    };
    for (const Case& c : cases) {
        const SClockHands hands = clockHandAngles(c.hour, c.minute, c.second);
        EXPECT_EQ(hands.hour, c.hourHand) << c.hour << ":" << c.minute << ":" << c.second;
        EXPECT_EQ(hands.minute, c.minuteHand) << c.hour << ":" << c.minute << ":" << c.second;
    }
}

class AnalogClockTest : public cockpit_test::SituationTest {};

TEST_F(AnalogClockTest, DrawingSetsTheNeedlesFromTheSituation)
{
    CVRKTime time;
    time.SetTime(15, 30, 0, 0);
    gSituation->SetTimeOfDay(time);
    CAnalogClockGauge clock;
    readObject(clock, "<ndl1>\n<bgno>\n<gmin>\n0\n<gmax>\n360\n<rang>\n0\n360\n<endo>\n"
                      "<ndl2>\n<bgno>\n<gmin>\n0\n<gmax>\n360\n<rang>\n0\n360\n<endo>\n");
    clock.DrawNeedles();
    EXPECT_EQ(clock.GetSecondNeedle().GetValue(), 105.0);
    EXPECT_EQ(clock.GetFirstNeedle().GetValue(), 180.0);
    EXPECT_EQ(clock.GetFirstNeedle().GetAngle(), 180.0);
}

} // namespace
