// The electrical sources in the real container: the battery's charge and
// drain, how the alternators and generators share the load, their switching
// with engine speed, and the inverter's AC branch.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine_fixtures.h"
#include "shell/startup/settings.h"
#include "support/restored_value.h"
#include "systems/electrical/battery.h"
#include "systems/electrical/power_sources.h"

using container_test::entry;
using engine_test::EngineVehicle;

namespace {

// A battery, a bus on it and a consumer of `amps` on the bus (positions 1,
// 2 and 3), then the given entries.
std::string busWithLoad(const std::string& batteryItems, double amps, const std::string& more = "")
{
    // The order is fixed because the tests fetch objects by position; whatever is passed as more
    // begins at position 4. The entries find each other by unit name, so BAT1 and BUS1 must match.
    return entry("batt", "<unId>\nBAT1\n<volt>\n28\n" + batteryItems) +
        entry("dpnd", "<unId>\nBUS1\n<hwId>\nBUS\n<batt>\nBAT1\n") +
        entry("dpnd", "<unId>\nLOAD\n<eBus>\nBUS1\n<load>\n" + std::to_string(amps) + "\n") + more;
}

std::string alternator(const char* unit, double amps, const std::string& more = "")
{
    // The alternator feeds the bus by name, so it works only together with the entries of
    // busWithLoad.
    return entry("natr", std::string("<unId>\n") + unit + "\n<eBus>\nBUS1\n<mxld>\n" + std::to_string(amps) + "\n" + more);
}

// Guards the two global settings. An object of this type has to exist before a test writes them,
// so that one case's value does not carry over to the next.
struct Settings {
    test_support::RestoredValue<int32_t> gain{batteryDrainGainTimes10k};
    test_support::RestoredValue<int32_t> finite{finiteBatteryLife};
};

} // namespace

TEST(PowerSources, TheRunningSourcesShareTheBatterysLoad)
{
    struct Case {
        const char* name;
        std::string batteryItems;
        std::vector<double> alternators; // maximum current of each
        double load;
        int32_t chargingState;
        std::vector<double> supplied; // by each alternator
        double fromBattery;
    };
    // The running sources split the load evenly, 40 A into 20 and 20, up to their maximum; the
    // battery gives the rest, 40 - 30 = 10 A. Charging current is (1 - charge) × the charging
    // load, so the half-empty battery wants 0.5 × 60 = 30 A.
    const Case cases[] = {
        {"full battery, one 60-A alternator", "", {60.0}, 40.0, CBattery::kCharging, {40.0}, 0.0},
        // Charging would draw 30 A more: 70 A is more than 60, so it trickles
        // and the alternator carries the load and one amp.
        {"half-empty battery trickles", "<chrg>\n0.5\n<chld>\n60\n", {60.0}, 40.0, CBattery::kTrickleCharging, {41.0}, 0.0},
        {"two 30-A alternators", "", {30.0, 30.0}, 40.0, CBattery::kCharging, {20.0, 20.0}, 0.0},
        {"too small an alternator", "", {30.0}, 40.0, CBattery::kDischarging, {30.0}, 10.0},
        {"no alternator", "", {}, 10.0, CBattery::kDischarging, {}, 10.0},
        {"nothing to carry", "", {}, 0.0, CBattery::kDischarging, {}, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Settings settings;
        EngineVehicle bench;
        // The engine turns before the start, so the alternators find their speed in the first
        // frame.
        bench.engine().SetRPM(2000.0);
        std::string more;
        for (size_t i = 0; i < c.alternators.size(); ++i)
            more += alternator(i == 0 ? "ALT1" : "ALT2", c.alternators[i]);
        bench.start(busWithLoad(c.batteryItems, c.load, more));
        // The sources switch on with the engine's speed, the pass follows.
        bench.frames(3, 0.001);
        // The frames before this are a millisecond long, so the battery's charge hardly moves
        // while the shares settle.
        auto& battery = bench.at<CBattery>(1);
        EXPECT_EQ(battery.GetChargingState(), c.chargingState);
        // What counts as the battery's load is the part the sources leave to it, so it is 0
        // whenever they carry everything.
        EXPECT_NEAR(battery.GetTotalLoad(), c.fromBattery, 1e-9);
        for (size_t i = 0; i < c.supplied.size(); ++i) {
            auto& source = bench.at<CAlternator>(static_cast<int32_t>(4 + i));
            EXPECT_EQ(source.IsOn(), 1);
            EXPECT_NEAR(source.GetSuppliedCurrent(), c.supplied[i], 1e-9) << i;
        }
    }
}

TEST(PowerSources, TheBatteryDrainsByItsLoadAndTheGainSetting)
{
    struct Case {
        // In ten-thousandths: 100 is a gain of 0.01 and 10000 a gain of 1.
        int32_t gainSetting;
        int frames;
        double dt;
        double expectedCharge;
        double tolerance;
    };
    // The second and third cases cover the same hour, 3600 × 1 s and 28800 × 0.125 s, and must end
    // at the same charge of 0.6667: the drain may not depend on the frame length.
    const Case cases[] = {
        // 10 A × 1/108000 × 0.01 a second with the defaults.
        {100, 1, 1.0, 1.0 - 9.259259e-7, 1e-11},
        // Gain 1 for an hour: 1 − 10 × 3600 / 108000.
        {10000, 3600, 1.0, 1.0 - 10.0 * 3600.0 / 108000.0, 1e-6},
        {10000, 28800, 0.125, 1.0 - 10.0 * 3600.0 / 108000.0, 1e-6},
        // 0 or less counts as gain 1.
        {0, 10, 1.0, 1.0 - 100.0 / 108000.0, 1e-12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gainSetting);
        Settings settings;
        batteryDrainGainTimes10k = c.gainSetting;
        EngineVehicle bench;
        bench.start(busWithLoad("", 10.0));
        // The first frame runs the pass that finds the load.
        bench.frames(1, 0.0);
        // The frame before this had no length, so it found the 10 A without using charge, and the
        // drain below covers exactly the listed time.
        bench.frames(c.frames, c.dt);
        EXPECT_NEAR(bench.at<CBattery>(1).GetCharge(), c.expectedCharge, c.tolerance);
        EXPECT_EQ(bench.at<CBattery>(1).GetState(), 1);
    }
}

TEST(PowerSources, AnEmptyBatteryGoesOffOnlyWithFiniteLife)
{
    for (int32_t finite : {0, 1}) {
        SCOPED_TRACE(finite);
        Settings settings;
        finiteBatteryLife = finite;
        batteryDrainGainTimes10k = 10000;
        EngineVehicle bench;
        // The starting charge of 0.0001 lasts a little over one second at 9.26e-5 a second, and it
        // lies far below the low-battery mark of 0.25.
        bench.start(busWithLoad("<chrg>\n0.0001\n<lowB>\n0.25\n", 10.0));
        bench.frames(1, 0.0);
        // 10 A at gain 1 take 9.3e-5 a second: the second second empties it.
        bench.frames(1, 1.0);
        // 0.0001 - 0.0000926 leaves about 7.4e-6, so the battery is still on after the first
        // second.
        EXPECT_GT(bench.at<CBattery>(1).GetCharge(), 0.0);
        bench.frames(1, 1.0);
        auto& battery = bench.at<CBattery>(1);
        // With finite life the charge stops at 0 and the battery goes off, taking its consumer
        // with it. Otherwise it is held at 0.001 and keeps supplying, but the low-battery
        // announcer lights in both cases.
        EXPECT_DOUBLE_EQ(battery.GetCharge(), finite ? 0.0 : 0.001);
        EXPECT_EQ(battery.GetState(), finite ? 0 : 1);
        EXPECT_EQ(bench.at<CDependent>(3).IsOn(), finite ? 0 : 1);
        EXPECT_EQ(battery.GetLowBatteryAnnouncer()->GetValue(), 1);
    }
}

TEST(PowerSources, AChargingBatteryFillsAndStopsAtFull)
{
    Settings settings;
    EngineVehicle bench;
    bench.engine().SetRPM(2000.0);
    // Charge rate 0.01 a second: from 0.9 full in ten seconds.
    bench.start(busWithLoad("<chrg>\n0.9\n<chrt>\n0.01\n<chld>\n20\n", 5.0, alternator("ALT1", 60.0)));
    // Two frames of no length: one for the alternator to come on, one for the load to be shared,
    // with the charge still at exactly 0.9.
    bench.frames(2, 0.0);
    auto& battery = bench.at<CBattery>(1);
    EXPECT_EQ(battery.GetChargingState(), CBattery::kCharging);
    // Charging draws (1 − 0.9) × 20 = 2 A more from the alternator.
    EXPECT_NEAR(bench.at<CAlternator>(4).GetSuppliedCurrent(), 7.0, 1e-9);
    bench.frames(50, 0.1);
    // Five seconds at 0.01 add 0.05. The rate does not slacken as the battery fills.
    EXPECT_NEAR(battery.GetCharge(), 0.95, 1e-9);
    bench.frames(100, 0.1);
    // Ten more seconds would give 1.05; the charge stops at 1.
    EXPECT_DOUBLE_EQ(battery.GetCharge(), 1.0);
}

TEST(PowerSources, AnAlternatorSwitchesWithItsEnginesSpeed)
{
    struct Step {
        double rpm;
        int32_t on;
        int32_t lowVoltage;
        int32_t overSpeed;
    };
    // The built-in range begins at 950 rpm, itself included. Overspeed at 2800 lights its
    // announcer but leaves the alternator on, while the low-voltage announcer is the reverse of
    // being on.
    const Step steps[] = {
        {900.0, 0, 1, 0},
        {949.0, 0, 1, 0},
        {950.0, 1, 0, 0},
        {1000.0, 1, 0, 0},
        {2800.0, 1, 0, 1},
        {500.0, 0, 1, 0},
    };
    EngineVehicle bench;
    bench.start(busWithLoad("", 1.0, alternator("ALT1", 60.0)));
    auto& source = bench.at<CAlternator>(4);
    // One alternator goes through all the steps, so the last one also shows that it switches off
    // again.
    for (const Step& step : steps) {
        SCOPED_TRACE(step.rpm);
        bench.engine().SetRPM(step.rpm);
        bench.frames(1, 0.01);
        EXPECT_EQ(source.GetState(), step.on);
        EXPECT_EQ(source.GetLowVoltageAnnouncer()->GetValue(), step.lowVoltage);
        EXPECT_EQ(source.GetOverSpeedAnnouncer()->GetValue(), step.overSpeed);
    }
}

TEST(PowerSources, TheSourcesFollowTheSpeedTheyAreDrivenBy)
{
    struct Case {
        const char* type;
        std::string items;
        double rpm, n1, n2;
        int32_t on;
        uint32_t lowVoltageId;
    };
    // N1 and N2 are fractions and the range is in percent: 0.3 is 30, below 40, and 0.9 is 90,
    // inside. An rpm of 1000 beside a low N1 would switch the source on if the wrong speed were
    // read. Option 7 matches no speed, so the source stays off even with both at 0.9.
    const Case cases[] = {
        {"natr", "", 1000.0, 0.0, 0.0, 1, 'lowV'},
        {"natr", "<rpmO>\n1\n<loRg>\n40\n<hiRg>\n100\n", 1000.0, 0.3, 0.9, 0, 'lowV'},
        {"natr", "<rpmO>\n2\n<loRg>\n40\n<hiRg>\n100\n", 0.0, 0.3, 0.9, 1, 'lowV'},
        {"natr", "<rpmO>\n7\n<loRg>\n40\n<hiRg>\n100\n", 1000.0, 0.9, 0.9, 0, 'lowV'},
        // A generator takes N1 whatever its option.
        {"genr", "<rpmO>\n0\n", 1000.0, 0.5, 0.0, 1, 'LowV'},
        {"genr", "", 5000.0, 0.3, 0.9, 0, 'LowV'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.items);
        EngineVehicle bench;
        bench.engine().SetRPM(c.rpm);
        bench.engine().n1 = c.n1;
        bench.engine().n2 = c.n2;
        bench.start(busWithLoad("", 1.0, entry(c.type, "<unId>\nSRC1\n<eBus>\nBUS1\n<mxld>\n30\n" + c.items)));
        bench.frames(1, 0.01);
        // Fetched as the type shared by alternators and generators, so one loop can check both.
        auto& source = bench.at<CEngineDrivenSource>(4);
        EXPECT_EQ(source.GetState(), c.on);
        // The two kinds differ in the case of the first letter, so their messages stay apart.
        EXPECT_EQ(source.GetLowVoltageAnnouncer()->GetId(), STag(c.lowVoltageId));
    }
}

TEST(PowerSources, TheRangeAndCurrentSettersKeepSaneValues)
{
    CAlternator source;
    source.SetMaxCurrent(-5.0);
    EXPECT_DOUBLE_EQ(source.GetMaxCurrent(), 0.0);
    source.SetRegulatedRange(-10.0, -20.0);
    EXPECT_DOUBLE_EQ(source.GetLowestRegulated(), 0.0);
    // Both ends are raised to 0 when negative.
    EXPECT_DOUBLE_EQ(source.GetGreatestRegulated(), 0.0);
    source.SetRegulatedRange(1200.0, 1000.0);
    // An upper end below the lower one is lifted to it, so the range may be empty but not
    // reversed.
    EXPECT_DOUBLE_EQ(source.GetGreatestRegulated(), 1200.0);
}

TEST(PowerSources, AnInverterFeedsItsBranchWithoutRaisingTheBus)
{
    EngineVehicle bench;
    bench.start(busWithLoad("", 1.0,
        entry("nvrt", "<unId>\nINV1\n<eBus>\nBUS1\n<volt>\n115\n<FreQ>\n400\n") +
            entry("dpnd", "<unId>\nACD1\n<nvrt>\nINV1\n<FreQ>\n400\n")));
    // The inverter is at position 4 and its consumer at 5. The bus at 2 and the load at 3 must
    // keep the battery's 28 V.
    bench.frames(2, 0.01);
    EXPECT_DOUBLE_EQ(bench.at<CDependent>(5).GetMaxVoltage(), 115.0);
    EXPECT_DOUBLE_EQ(bench.at<CDependent>(5).GetFrequency(), 400.0);
    EXPECT_DOUBLE_EQ(bench.at<CDependent>(2).GetMaxVoltage(), 28.0);
    EXPECT_DOUBLE_EQ(bench.at<CDependent>(3).GetMaxVoltage(), 28.0);
}

TEST(PowerSources, BatteryItemsAreKeptInRange)
{
    struct Case {
        std::string items;
        double charge;
        // The charge used per ampere-second, 1 / (life × 60): a life of 100 gives 1/6000, and the
        // default of 1/108000 matches a life of 1800.
        double drainFactor;
    };
    const Case cases[] = {
        {"", 1.0, 1.0 / 108000.0},
        {"<chrg>\n1.5\n", 1.0, 1.0 / 108000.0},
        {"<chrg>\n-0.5\n", 0.0, 1.0 / 108000.0},
        {"<life>\n100\n", 1.0, 1.0 / 6000.0},
        // No storage, or a negative one, never drains rather than dividing
        // by zero or charging by use.
        {"<life>\n0\n", 1.0, 0.0},
        {"<life>\n-3\n", 1.0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.items);
        CBattery battery;
        // The battery is read on its own, without a container, so the values are those left by
        // reading and no frame has altered them.
        sim_test::readObject(battery, "<bgno>\n" + c.items + "<endo>\n", 'sveh');
        EXPECT_DOUBLE_EQ(battery.GetCharge(), c.charge);
        EXPECT_DOUBLE_EQ(battery.GetDrainFactor(), c.drainFactor);
    }
}
