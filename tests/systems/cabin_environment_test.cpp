// Cabin temperature, oxygen, cowl flaps and wipers: how each answers its
// switches and gauges, and how the temperatures, the bottle and the flaps
// move with time.
#include <gtest/gtest.h>

#include <string>

#include "cabin_fixtures.h"
#include "systems/cabin/cabin_environment.h"

namespace {

using cabin_test::CabinBench;

// The temperature control with its vehicle items.
struct TempBench : cabin_test::Started<CTempControl> {
    explicit TempBench(const std::string& items = "") : Started(items), control(system) { }
    CTempControl* control;
};

TEST(TempControl, TheCabinWarmsTowardTheTargetAndTheDuctLeadsIt)
{
    TempBench temp;
    CTempControl& control = *temp.control;
    // The standard day at sea level.
    const double outside = temp.bench.vehicle().GetAirTemperature();
    EXPECT_NEAR(outside, 59.0, 0.01);
    EXPECT_DOUBLE_EQ(control.GetCabinTemperature(), outside);
    EXPECT_DOUBLE_EQ(control.GetDuctTemperature(), outside);
    ASSERT_EQ(temp.bench.setReal('temp', HW::OTHER, 50.0, 'temp'), 1);
    ASSERT_EQ(temp.bench.setInt('temp', HW::OTHER, 50, 'duct'), 1);
    control.Update(1.0);
    EXPECT_DOUBLE_EQ(control.GetHeaterCommand(), 110.0);
    EXPECT_NEAR(control.GetCabinTemperature(), 50.066, 1e-9);
    EXPECT_NEAR(control.GetDuctTemperature(), 50.66, 1e-9);
    // The duct stops at the heater command.
    for (int i = 0; i < 200; ++i) control.Update(1.0);
    EXPECT_LE(control.GetDuctTemperature(), control.GetHeaterCommand());
    // Off: both drift back to the outside, the duct cooling twice as fast.
    control.SetState(0);
    ASSERT_EQ(control.IsOn(), 0);
    const double cabin = control.GetCabinTemperature();
    const double duct = control.GetDuctTemperature();
    control.Update(2.0);
    EXPECT_NEAR(cabin - control.GetCabinTemperature(), 0.132, 1e-9);
    EXPECT_NEAR(duct - control.GetDuctTemperature(), 0.264, 1e-9);
    for (int i = 0; i < 2000; ++i) control.Update(1.0);
    EXPECT_DOUBLE_EQ(control.GetCabinTemperature(), outside);
    EXPECT_DOUBLE_EQ(control.GetDuctTemperature(), outside);
}

TEST(TempControl, TemperaturesAnswerInTheTypeTheyAreAskedIn)
{
    TempBench temp("<targ>\n75\n");
    temp.bench.setReal('temp', HW::OTHER, 70.0, 'temp');
    temp.bench.setReal('temp', HW::OTHER, -10.0, 'duct');
    struct Case {
        uint32_t datum;
        bool asInt;
        double expected;
    } cases[] = {
        {'tmpF', false, 70.0}, {'temp', true, 70.0}, {'tmpC', true, 21.0}, {'tmpC', false, 21.111111},
        {'dctF', false, -10.0}, {'duct', true, -10.0}, {'dctC', true, -23.0}, {'dctC', false, -23.333333},
        {'trgF', false, 75.0}, {'targ', true, 75.0}, {'trgC', true, 23.0}, {'trgC', false, 23.888889},
        // The share of the range is always real.
        {'tpct', true, 0.75}, {'tpct', false, 0.75},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(temp.bench.ask('temp', HW::OTHER, c.datum, c.asInt ? EventMessage::kTypeInt : EventMessage::kTypeReal), c.expected, 1e-6)
            << STag(c.datum).getText() << c.asInt;
    }
}

TEST(TempControl, TheTargetShareFollowsTheLimits)
{
    struct Case {
        const char* items;
        double share;
        double target;
    } cases[] = {
        {"", 0.5, 50.0},
        {"<min_>\n60\n<max_>\n80\n", 0.25, 65.0},
        // Equal limits: every share is the one temperature, asked back as 0.
        {"<min_>\n70\n<max_>\n70\n", 0.5, 70.0},
    };
    for (const Case& c : cases) {
        TempBench temp(c.items);
        EXPECT_EQ(temp.bench.setReal('temp', HW::OTHER, c.share, 'tpct'), 1);
        EXPECT_DOUBLE_EQ(temp.control->GetTargetTemperature(), c.target) << c.items;
        const double expected = std::string(c.items).find("70") != std::string::npos ? 0.0 : c.share;
        EXPECT_DOUBLE_EQ(temp.bench.ask('temp', HW::OTHER, 'tpct'), expected) << c.items;
    }
}

TEST(TempControl, TheRateIsReadPerMinute)
{
    TempBench temp("<rate>\n6\n");
    EXPECT_DOUBLE_EQ(temp.control->GetRate(), 0.1);
}

// The oxygen system with its vehicle items; the needle follows at once.
struct OxygenBench : cabin_test::Started<COxygen> {
    explicit OxygenBench(const std::string& items = "<timK>\n0\n") : Started(items), oxygen(system) { }
    COxygen* oxygen;
};

TEST(Oxygen, AFullBottleLastsTwoHundredSixtySevenMinutes)
{
    // units -t '20 ft^3 / (4.5 ft^3/hr)' min → 266.66667
    OxygenBench bench;
    COxygen& oxygen = *bench.oxygen;
    EXPECT_EQ(oxygen.GetUpdatePeriod(), 60.0);
    EXPECT_EQ(bench.bench.setInt('oxyg', HW::GAUGE, 1, 'valv'), 1);
    EXPECT_EQ(oxygen.IsValveOpen(), 1);
    for (int minute = 0; minute < 266; ++minute) oxygen.Update(60.0);
    EXPECT_NEAR(oxygen.GetRemaining(), 0.05, 0.002);
    EXPECT_EQ(oxygen.HasOxygen(), 1);
    oxygen.Update(60.0);
    EXPECT_EQ(oxygen.GetRemaining(), 0.0f);
    EXPECT_EQ(oxygen.HasOxygen(), 0);
    EXPECT_EQ(oxygen.GetIndication(), 0.0);
    oxygen.Refill();
    EXPECT_EQ(oxygen.GetRemaining(), 20.0f);
}

TEST(Oxygen, TheGaugeShowsTheBottlePressure)
{
    struct Case {
        const char* items;
        bool powered;
        double gauge;
        double share;
    } cases[] = {
        {"<timK>\n0\n", true, 1850.0, 1.0},
        {"<timK>\n0\n<fill>\n10\n", true, 925.0, 0.5},
        {"<timK>\n0\n<fill>\n10\n", false, 0.0, 0.5},
        // A bottle of no capacity reads 0 instead of dividing by it.
        {"<timK>\n0\n<full>\n0\n<fill>\n0\n", true, 0.0, 0.0},
    };
    for (const Case& c : cases) {
        OxygenBench bench(std::string(c.items) + "<open>\n");
        if (!c.powered) bench.oxygen->SetState(0);
        const float before = bench.oxygen->GetRemaining();
        bench.oxygen->Update(0.0);
        EXPECT_DOUBLE_EQ(bench.bench.ask('oxyg', HW::GAUGE, 'gage'), c.gauge) << c.items << c.powered;
        EXPECT_DOUBLE_EQ(bench.bench.ask('oxyg', HW::GAUGE, 'pcnt'), c.share) << c.items;
        // Unpowered, the valve open drains nothing.
        bench.oxygen->Update(60.0);
        if (!c.powered) {
            EXPECT_EQ(bench.oxygen->GetRemaining(), before);
        }
    }
}

TEST(Oxygen, TheFlowIsSetWithinItsLimits)
{
    struct Case {
        const char* items;
        double share;
        double flow;
        double shareBack;
    } cases[] = {
        {"", 1.5, 10.0, 1.0},
        {"", 0.25, 2.5, 0.25},
        {"", -1.0, 0.0, 0.0},
        {"<minr>\n2\n<maxr>\n6\n", 0.5, 4.0, 0.5},
        // Equal flows: one flow only, its share asked back as 0.
        {"<minr>\n3\n<maxr>\n3\n", 0.5, 3.0, 0.0},
    };
    for (const Case& c : cases) {
        OxygenBench bench(c.items);
        EXPECT_EQ(bench.bench.setReal('oxyg', HW::GAUGE, c.share, 'pctr'), 1);
        EXPECT_NEAR(bench.oxygen->GetFlow(), c.flow, 1e-6) << c.items << c.share;
        EXPECT_NEAR(bench.bench.ask('oxyg', HW::GAUGE, 'pctr'), c.shareBack, 1e-6) << c.items << c.share;
        EXPECT_NEAR(bench.bench.ask('oxyg', HW::GAUGE, 'flow'), c.flow, 1e-6);
    }
    OxygenBench bench;
    EXPECT_EQ(bench.bench.setReal('oxyg', HW::GAUGE, 7.5, 'flow'), 1);
    EXPECT_EQ(bench.oxygen->GetFlow(), 7.5f);
    // Any other datum: the hardware state, and a setting that does nothing.
    EXPECT_EQ(bench.bench.ask('oxyg', HW::GAUGE, 'zzzz'), 1.0);
    EXPECT_EQ(bench.bench.setReal('oxyg', HW::GAUGE, 3.0, 'zzzz'), 1);
    EXPECT_EQ(bench.oxygen->GetFlow(), 7.5f);
}

TEST(CowlFlap, ASwitchAlternatelyOpensAndClosesAndItsReleaseHolds)
{
    CabinBench bench;
    CCowlFlap& cowl = bench.add<CCowlFlap>("<timK>\n0.2\n");
    bench.harness.start();
    auto run = [&cowl](double seconds) {
        // Frames of 0.1 s: the travel of a frame is never below the frame's
        // own length.
        for (int i = 0; i < static_cast<int>(seconds * 10.0 + 0.5); ++i) cowl.Update(0.1);
    };
    // Held from rest: open in 5 s.
    EXPECT_EQ(bench.setInt('cowl', HW::SWITCH, 1), 1);
    EXPECT_EQ(cowl.GetCommand(), CCowlFlap::kOpening);
    run(4.0);
    EXPECT_NEAR(cowl.GetPosition(), 0.8, 1e-9);
    EXPECT_NEAR(bench.engine->GetCowlFlap(), 0.8, 1e-9);
    run(1.0);
    EXPECT_NEAR(cowl.GetPosition(), 1.0, 1e-9);
    // Released and pressed again: it closes, and stops where released.
    EXPECT_EQ(bench.setInt('cowl', HW::SWITCH, 0), 1);
    run(1.0);
    EXPECT_NEAR(cowl.GetPosition(), 1.0, 1e-9);
    EXPECT_EQ(bench.setInt('cowl', HW::SWITCH, 1), 1);
    EXPECT_EQ(cowl.GetCommand(), CCowlFlap::kClosing);
    EXPECT_EQ(bench.ask('cowl', HW::SWITCH, 0, EventMessage::kTypeInt), -1.0);
    run(2.0);
    EXPECT_NEAR(cowl.GetPosition(), 0.6, 1e-9);
    EXPECT_EQ(bench.setInt('cowl', HW::SWITCH, 0), 1);
    run(2.0);
    EXPECT_NEAR(cowl.GetPosition(), 0.6, 1e-9);
    EXPECT_NEAR(bench.ask('cowl', HW::SWITCH, 'flap'), 0.6, 1e-9);
    // Unpowered it does not move.
    EXPECT_EQ(bench.setInt('cowl', HW::SWITCH, 1), 1);
    cowl.SetState(0);
    run(1.0);
    EXPECT_NEAR(cowl.GetPosition(), 0.6, 1e-9);
}

TEST(CowlFlap, APositionSetDirectlyIsLimitedAndReachesTheEngine)
{
    struct Case {
        double value;
        double position;
    } cases[] = {{0.3, 0.3}, {1.7, 1.0}, {-0.5, 0.0}};
    for (const Case& c : cases) {
        CabinBench bench;
        CCowlFlap& cowl = bench.add<CCowlFlap>();
        bench.harness.start();
        EXPECT_EQ(bench.setReal('cowl', HW::SWITCH, c.value, 'flap'), 1);
        EXPECT_DOUBLE_EQ(cowl.GetPosition(), c.position);
        EXPECT_DOUBLE_EQ(bench.engine->GetCowlFlap(), c.position);
    }
}

TEST(WiperControl, TheStateIsStoredAndAnsweredAtItsOwnAddressOnly)
{
    CabinBench bench;
    CWiperControl& wipers = bench.add<CWiperControl>();
    bench.harness.start();
    EXPECT_EQ(bench.setInt('wipe', HW::SWITCH, 2, 'stat'), 1);
    EXPECT_EQ(wipers.GetWiperState(), 2);
    EXPECT_EQ(bench.ask('wipe', HW::SWITCH, 'stat'), 2.0);
    EXPECT_EQ(bench.setReal('wipe', HW::SWITCH, 1.0, 'stat'), 1);
    EXPECT_EQ(wipers.GetWiperState(), 1);
    // Another hardware type is refused.
    EXPECT_EQ(bench.ask('wipe', HW::OTHER, 'stat'), -12345.0);
    // Another datum is the dependent's: its hardware state.
    EXPECT_EQ(bench.ask('wipe', HW::SWITCH), 1.0);
}

} // namespace
