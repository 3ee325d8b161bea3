// The de-ice and anti-ice subsystems on the real container: the boots'
// cycle and the minutes a gauge sees, the airframe flag and the pumps'
// pressure, the propeller heat moving through its engines with its current,
// and the carburettor heat lever of each engine.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>

#include "instrument_fixtures.h"
#include "systems/instruments/deice.h"

namespace {

using container_test::entry;
using instrument_test::reported;
using vehicle_test::RecordingChecks;
using instrument_test::InstrumentBench;

// An eighth of a second is exact in binary, so counting down adds no rounding error: a 30 s cycle
// takes exactly 240 updates and one of 120 s takes 960.
constexpr double kDt = 0.125;
// A switch that is off from the start. A system that names SW01 in its <swch> item has no power.
const std::string kSwitchOff = entry("dpnd", "<unId>\nSW01\n<hwId>\nSWITCH\n<st8t>\n0\n");

// The cast gives null when the bench's vehicle is no airplane, so a bench built with false must
// not be passed here.
CAirplane& airplaneOf(InstrumentBench& bench) { return *dynamic_cast<CAirplane*>(bench.vehicle); }

// ---------------------------------------------------------------- surface de-ice

TEST(SurfaceDeice, TheStateCountsTheMinutesLeft)
{
    // A cycle length with the seconds left down to which the state still reads 2 and 1. The 30 s
    // cycle starts below 66 s and can never read 2, so its first limit is set out of reach at 1e9.
    struct Case {
        int32_t cycle;
        double twoUntil; // seconds left
        double oneUntil;
    };
    // (int)(left ÷ 60 + 0.9): 2 from 66 s left, 1 from 6 s.
    const Case cases[] = {{30, 1e9, 6.0}, {120, 66.0, 6.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cycle);
        InstrumentBench bench;
        // The drip system needs no suction gauge, which is why this bench has the de-ice entry
        // alone. The number given to at() follows the order of the entries, counted from 1.
        bench.start(entry("sdic", "<drip>\n<cycT>\n" + std::to_string(c.cycle) + "\n"));
        auto& boots = bench.at<CSurfaceDeice>(1);
        EXPECT_EQ(bench.setInt('sdic', 1, HW::SWITCH), 1);
        EXPECT_EQ(airplaneOf(bench).GetWingDeicing(), 1) << "a drip system acts at once";
        int updates = 0;
        // The limit on updates ends the loop if the remaining time ever stops falling; the count
        // checked afterwards then fails.
        while (boots.GetRemainingTime() > 0.0f && updates < 10000) {
            bench.frames(1, kDt);
            ++updates;
            const double left = boots.GetRemainingTime();
            if (left <= 0.0) break;
            const int32_t expected = left >= c.twoUntil ? 2 : left >= c.oneUntil ? 1 : 0;
            // The steps land exactly on the limits, for instance 66 s after 432 updates of the 120
            // s cycle. There 66 / 60 + 0.9 may round to just under 2, so the limits themselves are
            // left out.
            if (std::fabs(left - c.twoUntil) > 1e-3 && std::fabs(left - c.oneUntil) > 1e-3) {
                ASSERT_EQ(boots.GetState(), expected) << left;
                ASSERT_EQ(bench.ask('sdic', HW::SWITCH, 0, 'time'), expected) << left;
            }
        }
        // It runs to its end, then clears the airframe.
        EXPECT_EQ(updates, static_cast<int>(c.cycle / kDt));
        EXPECT_EQ(boots.GetState(), 0);
        EXPECT_EQ(airplaneOf(bench).GetWingDeicing(), 0);
        EXPECT_EQ(boots.GetRemainingTime(), 0.0f);
    }
}

// Without <drip> the boots work through the suction pumps. The cycle raises the pump's target from
// 5 to 18, and the airframe flag waits until the gauge, which follows with a lag, reads high.
TEST(SurfaceDeice, APneumaticCycleSetsTheAirframeFlagOnceTheSuctionIsHigh)
{
    InstrumentBench bench;
    bench.engines(1);
    bench.setRpm(1, 1500.0);
    bench.start(entry("suct", "<timK>\n0.5\n<pump>\n<bgno>\n<endo>\n") + entry("sdic"));
    auto& gauge = bench.at<CSuctionGage>(1);
    auto& boots = bench.at<CSurfaceDeice>(2);
    // Ten seconds let the gauge settle in the green at the normal suction, so that the later climb
    // to high comes from the cycle alone.
    bench.frames(80, kDt);
    ASSERT_TRUE(gauge.IsInGreen());
    EXPECT_EQ(bench.setInt('sdic', 1, HW::SWITCH), 1);
    EXPECT_EQ(gauge.GetPump(0)->GetTargetPressure(), 18);
    EXPECT_EQ(airplaneOf(bench).GetWingDeicing(), 0);
    int updates = 0;
    while (!gauge.IsHigh() && updates < 100) {
        // The flag is checked before each update, so it must stay clear for as long as the gauge
        // is not yet high and be set by the very update that makes it high.
        EXPECT_EQ(airplaneOf(bench).GetWingDeicing(), 0) << updates;
        bench.frames(1, kDt);
        ++updates;
    }
    EXPECT_GT(updates, 1) << "the gauge lags up";
    EXPECT_EQ(airplaneOf(bench).GetWingDeicing(), 1);
    // At the end of the cycle the pumps return to suction.
    bench.frames(300, kDt);
    EXPECT_EQ(boots.GetState(), 0);
    EXPECT_EQ(gauge.GetPump(0)->GetTargetPressure(), 5);
    EXPECT_EQ(airplaneOf(bench).GetWingDeicing(), 0);
}

// The set is accepted and the state reads 1 although SW01 is off, but the pump's target stays at
// 5. The state is still 1 after the first update and drops to 0 on the second, with the airframe
// flag never seen set.
TEST(SurfaceDeice, AnUnpoweredPneumaticSystemStartsNoCycle)
{
    InstrumentBench bench;
    bench.engines(1);
    bench.setRpm(1, 1500.0);
    bench.start(kSwitchOff + entry("suct", "<pump>\n<bgno>\n<endo>\n") + entry("sdic", "<swch>\nSW01\n"));
    auto& boots = bench.at<CSurfaceDeice>(3);
    EXPECT_EQ(bench.setInt('sdic', 1, HW::SWITCH), 1);
    EXPECT_EQ(boots.GetState(), 1);
    EXPECT_EQ(bench.at<CSuctionGage>(2).GetPump(0)->GetTargetPressure(), 5);
    bench.frames(1, kDt);
    EXPECT_EQ(boots.GetState(), 1);
    bench.frames(1, kDt);
    EXPECT_EQ(boots.GetState(), 0) << "back on the second update";
    EXPECT_EQ(airplaneOf(bench).GetWingDeicing(), 0);
}

TEST(SurfaceDeice, EverySetStartsACycleAndTheTimeItemSetsItsLength)
{
    struct Case {
        const char* name;
        bool real;
        double value;
        int32_t cycle;
    };
    const Case cases[] = {
        {"whole minutes", false, 2, 120},
        {"a real value", true, 1.5, 90},
        {"cut toward zero", true, 0.51, 30},
        {"huge", true, 1e300, INT_MAX},
        {"huge negative", true, -1e300, INT_MIN},
        {"not a number", true, std::nan(""), 0},
        {"whole and huge", false, INT_MAX, INT_MAX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InstrumentBench bench;
        bench.start(entry("sdic", "<drip>\n"));
        auto& boots = bench.at<CSurfaceDeice>(1);
        // The same item can arrive as a real or as an integer, and both forms must reach the same
        // conversion. INT_MAX whole minutes would overflow when multiplied by 60, so that case
        // expects INT_MAX seconds.
        if (c.real) EXPECT_EQ(bench.setReal('sdic', c.value, HW::SWITCH, 'time'), 1);
        else EXPECT_EQ(bench.setInt('sdic', static_cast<int32_t>(c.value), HW::SWITCH, 'time'), 1);
        EXPECT_EQ(boots.GetCycleTime(), c.cycle);
        EXPECT_EQ(boots.GetRemainingTime(), static_cast<float>(c.cycle));
        bench.frames(2, kDt);
    }
    // A 'setd' of 0 starts a cycle too.
    InstrumentBench bench;
    // No 'time' was set here, so the cycle has its default length of 30 s. After one update 29.875
    // s are left, and 29.875 / 60 + 0.9 = 1.39 reads as 1.
    bench.start(entry("sdic", "<drip>\n"));
    EXPECT_EQ(bench.setInt('sdic', 0, HW::SWITCH), 1);
    EXPECT_EQ(bench.at<CSurfaceDeice>(1).GetRemainingTime(), 30.0f);
    bench.frames(1, kDt);
    EXPECT_EQ(bench.ask('sdic', HW::SWITCH), 1.0);
}

TEST(SurfaceDeice, OnAVehicleThatIsNoAirplaneItReportsOnceAndTouchesNoAirframe)
{
    // The recorder is made before the bench so that it is in place when start() raises the report.
    RecordingChecks checks;
    InstrumentBench bench(false);
    bench.start(entry("sdic", "<drip>\n"));
    EXPECT_EQ(reported("airplane"), 1);
    EXPECT_EQ(bench.setInt('sdic', 1, HW::SWITCH), 1);
    // 300 updates are 37.5 s, past the end of the 30 s cycle, so both the start and the end of a
    // cycle run without a second report.
    bench.frames(300, kDt);
    EXPECT_EQ(bench.at<CSurfaceDeice>(1).GetState(), 0);
    EXPECT_EQ(reported("airplane"), 1);
}

// ---------------------------------------------------------------- propeller de-ice

TEST(PropellerDeice, TheHeatMovesThroughTheEnginesEveryPeriod)
{
    // The first number of <aray> is the count, so the list holds engines 1 and 2. The first move
    // goes to the second entry, hence engine 2 is heated first.
    InstrumentBench bench;
    bench.engines(2);
    bench.start(entry("pdic", "<aray>\n2\n1\n2\n"));
    auto& heater = bench.at<CPropellerDeice>(1);
    EXPECT_EQ(bench.setInt('pdic', 1, HW::SWITCH), 1);
    struct Expected {
        int32_t update;
        int heated; // the engine heated after it
    };
    // Moves are 241 updates apart: 240 updates make up 30 s and the move falls on the one after. A
    // fourth would come at update 724, beyond the loop.
    const Expected moves[] = {{1, 2}, {242, 1}, {483, 2}};
    int next = 0;
    for (int update = 1; update <= 600; ++update) {
        bench.frames(1, kDt);
        const bool moved = next < 3 && moves[next].update == update;
        // The load is 13 on an update that moves the heat and 18 on all the others.
        ASSERT_EQ(heater.GetOwnLoad(), moved ? 13.0 : 18.0) << update;
        if (moved) {
            const int heated = moves[next].heated;
            EXPECT_EQ(bench.scripted[heated - 1]->propellerHeat, 1) << update;
            // With two engines, 2 - heated is the index of the other one: 0 when engine 2 is
            // heated, 1 when engine 1 is. The heat must leave the old propeller in the same
            // update.
            EXPECT_EQ(bench.scripted[2 - heated]->propellerHeat, 0) << update;
            ++next;
        }
    }
    EXPECT_EQ(next, 3);
    // Switched off: no current, the last propeller stays heated.
    EXPECT_EQ(bench.setInt('pdic', 0, HW::SWITCH), 1);
    bench.frames(1, kDt);
    EXPECT_EQ(heater.GetOwnLoad(), 0.0);
    EXPECT_EQ(bench.scripted[1]->propellerHeat, 1);
}

// An entry of 0 is a gap. The first move goes to the second entry, so the list 0, 2 heats engine
// 2, while 2, 0 lands on the gap and heats nothing yet still draws the 13 of a move. A count of 0
// or 2000 is reported and leaves no list, so there is no load either; a missing item does the same
// without a report.
TEST(PropellerDeice, AGapHeatsNothingAndNoListRunsNoCycle)
{
    struct Case {
        const char* items;
        double load;
        int heated1;
        int heated2;
        int reports;
    };
    const Case cases[] = {
        {"<aray>\n2\n0\n2\n", 13.0, 0, 1, 0},
        {"<aray>\n2\n2\n0\n", 13.0, 0, 0, 0},
        {"", 0.0, 0, 0, 0},
        {"<aray>\n0\n", 0.0, 0, 0, 1},
        {"<aray>\n2000\n1\n2\n", 0.0, 0, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.items);
        RecordingChecks checks;
        InstrumentBench bench;
        bench.engines(2);
        bench.start(entry("pdic", c.items));
        EXPECT_EQ(reported("size>0"), c.reports);
        bench.setInt('pdic', 1, HW::SWITCH);
        bench.frames(1, kDt);
        EXPECT_EQ(bench.at<CPropellerDeice>(1).GetOwnLoad(), c.load);
        EXPECT_EQ(bench.scripted[0]->propellerHeat, c.heated1);
        EXPECT_EQ(bench.scripted[1]->propellerHeat, c.heated2);
    }
}

// ---------------------------------------------------------------- carburettor heat

TEST(CarburettorHeat, EachEngineHasItsOwnLever)
{
    // Each step gives the heat expected on both engines, so a lever that also moved its neighbour
    // would be caught.
    InstrumentBench bench;
    bench.engines(2);
    bench.start(entry("carb", "<eNum>\n1\n") + entry("carb", "<eNum>\n2\n"));
    struct Step {
        int32_t engine;
        HardwareType hardware;
        double value;
        double engine1;
        double engine2;
    };
    // Any hardware and unit; ENGINE 0 is taken by the first lever asked.
    const Step steps[] = {
        {2, HW::OTHER, 0.5, 0.0, 0.5},
        {1, HW::GAUGE, 0.75, 0.75, 0.5},
        {0, HW::SWITCH, 0.25, 0.25, 0.5},
        {2, HW::UNKNOWN, 3.0, 0.25, 3.0},
    };
    for (const Step& s : steps) {
        EXPECT_EQ(bench.setReal('carb', s.value, s.hardware, 0, s.engine), 1);
        EXPECT_EQ(bench.scripted[0]->carbHeat, s.engine1);
        EXPECT_EQ(bench.scripted[1]->carbHeat, s.engine2);
        EXPECT_EQ(bench.ask('carb', HW::GAUGE, 7, 0, 1), s.engine1);
        EXPECT_EQ(bench.ask('carb', HW::GAUGE, 7, 0, 2), s.engine2);
    }
    // Each change is published with its engine.
    int toEngine2 = 0;
    // Two steps address engine 2. The step sent to ENGINE 0 is published under engine 1, the lever
    // that took it, and so does not count here.
    for (const auto& change : bench.changes.changes) toEngine2 += change.group == 'carb' && change.engine == 2;
    EXPECT_EQ(toEngine2, 2);
    // No change, nothing published.
    const size_t published = bench.changes.changes.size();
    bench.setReal('carb', 3.0, HW::OTHER, 0, 2);
    EXPECT_EQ(bench.changes.changes.size(), published);
}

TEST(CarburettorHeat, TheLeverIsNotLimitedAndTheKeyTogglesIt)
{
    InstrumentBench bench;
    bench.engines(1);
    bench.start(entry("carb"));
    auto& lever = bench.at<CEngineAntiIce>(1);
    // Each step is 0.05, so 25 of them reach 1.25, past the full position of 1.0. Such steps are
    // not exact in binary, hence the tolerance.
    for (int i = 0; i < 25; ++i) lever.Increase();
    EXPECT_NEAR(bench.scripted[0]->carbHeat, 1.25, 1e-9);
    lever.SetMin();
    // One step down from the minimum of 0 gives -0.05, so the lower end does not hold the lever
    // either.
    lever.Decrease();
    EXPECT_NEAR(bench.scripted[0]->carbHeat, -0.05, 1e-9);
    lever.SetMax();
    EXPECT_EQ(bench.scripted[0]->carbHeat, 1.0);
    lever.ApplyUnheld(0.3);
    EXPECT_EQ(bench.scripted[0]->carbHeat, 1.0) << "a slot that does nothing";
    // The engine holds the lever, and the key reaches it.
    ASSERT_EQ(bench.manager->GetEngine(1)->GetEngineAntiIce(), static_cast<CEngineAntiIceRole*>(&lever));
    bench.manager->ToggleCarburetorHeat();
    EXPECT_EQ(bench.scripted[0]->carbHeat, 0.0);
    bench.manager->ToggleCarburetorHeat();
    EXPECT_EQ(bench.scripted[0]->carbHeat, 1.0);
}

} // namespace
