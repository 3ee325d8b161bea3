// Needle gauges: value to angle, the value request, and the shared needle.
#include "cockpit/gauges/needle_gauge.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "cockpit/art/needle.h"
#include "cockpit/art/needle_manager.h"
#include "gauge_fixtures.h"
#include "support/restored_value.h"

namespace {

using cockpit_test::gaugeText;
using cockpit_test::readGauge;
using cockpit_test::RecordingReceiver;


// A needle manager of the test's own as the situation's.
class NeedleGaugeTest : public ::testing::Test {
protected:
    // mGlobal takes the global in its initialiser, which runs before SetUp, so the value it holds
    // is the one from before mManager was put in place.
    void SetUp() override { gNeedleManager = &mManager; }
    test_support::RestoredValue<CNeedleManager*> mGlobal{ gNeedleManager };
    CNeedleManager mManager;
};

// The expected angle is start angle + (value - gmin) × degrees per unit, brought back into one
// turn. For 45 on the scale from 20 to 120 this is 30 + 25 × 3 = 105.
TEST(NeedleAngles, ValuesTurnIntoAnglesByTheRanges)
{
    // NaN compares false with both ends of the range, so a clamp made of comparisons alone would
    // let it through to the angle.
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* tags;
        double value;
        // A negative remainder has 360 added, so -30 gives 330 and -360 gives 360 rather than 0.
        // Positive sums are reduced as usual: 400 × 2 + 10 = 810 gives 90.
        double angle;
        // With both ranges given this is the angle span over the value span, (330 - 30) / 100 = 3.
        // The row with a 'dunt' of 5 expects 200 / 100 = 2.
        double degreesPerUnit;
    } cases[] = {
        // 3 degrees a unit from 30 to 330.
        { "<gmin>\n0\n<gmax>\n100\n<rang>\n30\n330\n", 50, 180, 3 },
        { "<gmin>\n0\n<gmax>\n100\n<rang>\n30\n330\n", 150, 330, 3 },  // clamped to 100
        { "<gmin>\n0\n<gmax>\n100\n<rang>\n30\n330\n", -5, 30, 3 },
        { "<gmin>\n0\n<gmax>\n100\n<rang>\n30\n330\n", kNaN, 0, 3 },   // the angle stays
        // A scale that starts at 20: the minimum sits at the start angle.
        { "<gmin>\n20\n<gmax>\n120\n<rang>\n30\n330\n", 20, 30, 3 },
        { "<gmin>\n20\n<gmax>\n120\n<rang>\n30\n330\n", 70, 180, 3 },
        { "<gmin>\n20\n<gmax>\n120\n<rang>\n30\n330\n", 120, 330, 3 },
        { "<gmin>\n20\n<gmax>\n120\n<rang>\n30\n330\n", 45, 105, 3 },
        { "<gmin>\n20\n<gmax>\n120\n<rang>\n30\n330\n", 5, 30, 3 },     // clamped to 20
        { "<gmin>\n20\n<gmax>\n120\n<rang>\n30\n330\n", 0, 30, 3 },
        { "<gmin>\n20\n<gmax>\n120\n<rang>\n30\n330\n", 130, 330, 3 },  // clamped to 120
        // Through 0: span 60 + 360 - 300 = 120 over 120 units.
        { "<gmin>\n0\n<gmax>\n120\n<rang>\n300\n60\n", 90, 30, 1 },
        { "<gmin>\n0\n<gmax>\n120\n<rang>\n300\n60\n", 30, 330, 1 },
        // The ranges replace 'dunt'.
        { "<dunt>\n5\n<gmin>\n0\n<gmax>\n100\n<rang>\n0\n200\n", 10, 20, 2 },
        // No value range: 'dunt' and the start angle, reduced to a turn.
        { "<dunt>\n2\n<sang>\n10\n", 100, 210, 2 },
        { "<dunt>\n2\n<sang>\n10\n", 400, 90, 2 },
        { "<dunt>\n1\n<rang>\n0\n0\n", -30, 330, 1 },
        { "<dunt>\n1\n<rang>\n0\n0\n", -360, 360, 1 },
        // Too large for a whole-turn count: the same remainder.
        { "<dunt>\n1\n<rang>\n0\n0\n", 1e12 + 90, std::fmod(1e12 + 90, 360.0), 1 },
        { "<dunt>\n1\n<rang>\n0\n0\n", -(1e12 + 90), 360.0 - std::fmod(1e12 + 90, 360.0), 1 },
        { "<dunt>\n1\n<rang>\n0\n0\n", 1e300, std::fmod(1e300, 360.0), 1 },
    };
    for (const Case& c : cases) {
        // A new gauge per case keeps the rows independent. The NaN row relies on it, since its
        // expected 0 is the angle from before a value was set.
        CNeedleGauge gauge;
        readGauge(gauge, gaugeText(c.tags));
        // The scale is checked before a value is set, so it has to come from reading the tags
        // alone.
        EXPECT_DOUBLE_EQ(gauge.GetDegreesPerUnit(), c.degreesPerUnit) << c.tags;
        gauge.SetNeedleValue(c.value);
        EXPECT_NEAR(gauge.GetAngle(), c.angle, 1e-9) << c.tags << " " << c.value;
    }
}

// The first number of 'rang' serves as the start angle until a 'sang' replaces it, here 45 against
// 90.
TEST(NeedleAngles, StartAngleIsTheMinimumAngleUnlessGiven)
{
    CNeedleGauge plain, started;
    readGauge(plain, gaugeText("<rang>\n45\n270\n"));
    readGauge(started, gaugeText("<rang>\n45\n270\n<sang>\n90\n"));
    EXPECT_EQ(plain.GetStartAngle(), 45.0);
    EXPECT_EQ(started.GetStartAngle(), 90.0);
}

// A table maps the value to an angle by itself, and the start angle is then added and the sum
// wrapped.
TEST(NeedleAngles, ATableGivesTheAngleWrappedByTheStartAngle)
{
    // Two points, 0 to 300 degrees and 100 to 350, make half a degree per unit. The value 50 lies
    // at 325, and a start angle of 20 makes that 345. Past the last point the table holds 350.
    const std::string table = "<gtbl>\n<bgno>\n<data>\n<bgno>\n<xxyy>\n0\n300\n<endo>\n"
                              "<data>\n<bgno>\n<xxyy>\n100\n350\n<endo>\n<endo>\n";
    struct Case {
        const char* start;
        double value, angle;
    } cases[] = {
        { "<sang>\n20\n", 100, 10 },   // 350 + 20 wraps to 10
        { "<sang>\n20\n", 50, 345 },
        { "<sang>\n0\n", 100, 350 },   // 0 takes the table as it is
        { "", 100, 350 },              // so does an unset start
        { "<sang>\n20\n", 500, 10 },   // no clamp with a table
    };
    for (const Case& c : cases) {
        CNeedleGauge gauge;
        // The value range ends at 10, far below the values set. A clamp would turn 100 into 10,
        // which the table puts at 305, so the expected 350 and 10 show that the range is not
        // applied.
        readGauge(gauge, gaugeText(table + c.start + "<gmin>\n0\n<gmax>\n10\n"));
        gauge.Update();
        gauge.SetNeedleValue(c.value);
        EXPECT_DOUBLE_EQ(gauge.GetAngle(), c.angle) << c.start << c.value;
    }
}

// The gauge remembers which receiver answered its first request and sends the next one there
// directly.
TEST(NeedleRequest, GoesStraightToTheReceiverThatAnswered)
{
    RecordingReceiver vehicle, subsystem;
    vehicle.value = 50;
    // The vehicle takes the call but names the subsystem as the one that answered. The two hold
    // different values, 50 and 100, so the angle tells which was asked.
    vehicle.recordAs = &subsystem;
    subsystem.value = 100;
    CNeedleGauge gauge;
    gauge.SetOwner(&vehicle, nullptr);
    readGauge(gauge, gaugeText("<conn>\nconn\n<usr1>\n3\n<usr2>\n2\n<dtyp>\nINT\n<gmin>\n0\n<gmax>\n100\n"
                               "<rang>\n0\n300\n"));
    gauge.RequestNeedleValue();
    ASSERT_EQ(vehicle.calls.size(), 1u);
    // The connection's identifier travels as the group, 'usr1' as the hardware and 'usr2' as the
    // engine. The system is not given in the tags and stays 0.
    EXPECT_EQ(vehicle.calls[0].id, static_cast<int32_t>('getd'));
    EXPECT_EQ(vehicle.calls[0].group, static_cast<int32_t>('conn'));
    EXPECT_EQ(vehicle.calls[0].system, 0);
    EXPECT_EQ(vehicle.calls[0].hardware, 3);
    EXPECT_EQ(vehicle.calls[0].engine, 2);
    // 300 degrees over 100 units is 3 a unit, so 50 stands at 150.
    EXPECT_EQ(gauge.GetAngle(), 150.0);
    // Asked again, the subsystem answers without the vehicle.
    gauge.RequestNeedleValue();
    // The count is still the one from the first request, so the vehicle was passed by.
    EXPECT_EQ(vehicle.calls.size(), 1u);
    ASSERT_EQ(subsystem.calls.size(), 1u);
    EXPECT_EQ(subsystem.calls[0].group, static_cast<int32_t>('conn'));
    EXPECT_EQ(gauge.GetAngle(), 300.0);
    EXPECT_EQ(gauge.GetValue(), 100.0);
}

// Without a 'conn' item the request sends no message and leaves the needle where it was.
TEST(NeedleRequest, NothingWithoutAConnection)
{
    RecordingReceiver vehicle;
    vehicle.answers = 'NONE';
    vehicle.value = 50;
    CNeedleGauge gauge;
    gauge.SetOwner(&vehicle, nullptr);
    readGauge(gauge, gaugeText("<gmin>\n0\n<gmax>\n100\n<rang>\n0\n300\n"));
    // The value 10 puts the needle at 30 degrees. A request that got through would bring 50 and
    // move it to 150.
    gauge.SetNeedleValue(10);
    gauge.RequestNeedleValue();
    EXPECT_TRUE(vehicle.calls.empty());
    EXPECT_EQ(gauge.GetAngle(), 30.0);
}

// The first description read for an identifier makes the needle, and a later gauge naming it gets
// the same object.
TEST_F(NeedleGaugeTest, TheFirstGaugeDefinesASharedNeedle)
{
    CNeedleGauge first, second;
    readGauge(first, gaugeText("<nedl>\nndl1\n<bgno>\n<mind>\n10\n<sizx>\n8\n<endo>\n<size>\n0\n0\n20\n20\n"));
    // The second description differs and holds a 'nedl' item of its own. If it were read instead
    // of skipped, the minimum angle would become 99 or the manager would count a second needle.
    readGauge(second, gaugeText("<nedl>\nndl1\n<bgno>\n<mind>\n99\n<nedl>\nxxxx\n<endo>\n<size>\n5\n6\n30\n40\n"));
    // The pointer must be checked before it is used below, so this one ends the test on failure.
    ASSERT_NE(first.GetNeedle(), nullptr);
    EXPECT_EQ(second.GetNeedle(), first.GetNeedle());
    EXPECT_EQ(first.GetNeedle()->GetMinimumAngle(), 10.0);
    EXPECT_EQ(mManager.GetNeedleCount(), 1);
    // The tags after the skipped description are read.
    EXPECT_EQ(second.GetWidth(), 30);
    EXPECT_EQ(second.GetHeight(), 40);
    // Without art the needle is not drawn.
    EXPECT_FALSE(second.HasBitmapNeedle());
}

// The pivot is the gauge's corner plus 'noff', the centre and the draw offset. Without 'cntr' the
// centre is half the size, 40 / 2 = 20 and 60 / 2 = 30. With 'noac' the centre counts as 0 even
// when 'cntr' is given.
TEST(NeedlePivot, NoCentringIgnoresTheCentre)
{
    struct Case {
        const char* tags;
        int32_t x, y;
    } cases[] = {
        { "<size>\n10\n20\n40\n60\n<noff>\n1\n2\n", 10 + 1 + 20 - 5, 20 + 2 + 30 + 7 },
        { "<size>\n10\n20\n40\n60\n<noff>\n1\n2\n<cntr>\n3\n4\n", 10 + 1 + 3 - 5, 20 + 2 + 4 + 7 },
        { "<size>\n10\n20\n40\n60\n<noff>\n1\n2\n<noac>\n", 10 + 1 - 5, 20 + 2 + 7 },
        { "<size>\n10\n20\n40\n60\n<noff>\n1\n2\n<noac>\n<cntr>\n3\n4\n", 10 + 1 - 5, 20 + 2 + 7 },
    };
    for (const Case& c : cases) {
        CNeedleGauge gauge;
        readGauge(gauge, gaugeText(c.tags));
        // The offsets have opposite signs and differ in size, so swapping the axes or a sign
        // changes the result.
        gauge.SetDrawOffset(-5, 7);
        int32_t x = 0, y = 0;
        gauge.GetPivot(x, y);
        EXPECT_EQ(x, c.x) << c.tags;
        EXPECT_EQ(y, c.y) << c.tags;
    }
}

} // namespace
