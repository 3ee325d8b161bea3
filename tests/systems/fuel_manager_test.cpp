// The fuel model: consumption, the priority chains, averages, pressure,
// crossfeeds, priming, filling and the fuel's mass.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "fuel_fixtures.h"
#include "shell/startup/settings.h"
#include "sim/vehicle_fakes.h"
#include "support/restored_value.h"
#include "systems/fuel/fuel_manager.h"

namespace {

using fuel_test::makeGroup;
using fuel_test::makeManager;
using fuel_test::STank;
using vehicle_test::RecordingChecks;

// A group's averages take only the tanks that feed, with their number as the divisor. For 30 and
// 50 pounds in tanks of 100, the fraction is (0.3 + 0.5) / 2 = 0.4 and the quantity (30 + 50) / 2
// = 40. A tank without capacity adds 0 to the fractions but still counts in the divisor, hence (0
// + 0.5) / 2 = 0.25.
TEST(FuelManager, AveragesOfTheActiveTanks)
{
    struct Case {
        std::vector<STank> tanks;
        double fraction;
        double quantity;
    } cases[] = {
        // Two feeding tanks, each half full.
        {{{100, 50}, {100, 50}}, 0.5, 50.0},
        {{{100, 30}, {100, 50}}, 0.4, 40.0},
        // One tank is no mean of anything.
        {{{200, 50}}, 0.25, 50.0},
        // A tank of a later priority does not count.
        {{{100, 50}, {100, 100, 1}}, 0.5, 50.0},
        // Three tanks: the sums divided by three.
        {{{100, 30}, {100, 60}, {100, 90}}, 0.6, 60.0},
        // A tank without capacity has no fraction.
        {{{0, 50}, {100, 50}}, 0.25, 50.0},
    };
    for (const Case& c : cases) {
        // Built by hand because makeGroup takes an initializer list and the case holds a vector.
        // Cutoff and pumps stay unset: the averages need neither supply nor pressure.
        auto* group = new CEngineFuel;
        for (const STank& wanted : c.tanks) group->AddTank(fuel_test::makeTank(wanted));
        auto manager = makeManager({group});
        EXPECT_NEAR(group->GetAverageFraction(), c.fraction, 1e-12) << c.tanks.size();
        EXPECT_NEAR(group->GetAverageQuantity(), c.quantity, 1e-12) << c.tanks.size();
    }
}

// The flow of 1.0 over a step of 1.0 is split by the number of feeding tanks, and each open tank
// then loses its own leak as well. With a leak of 0.25 tank A ends at 100 - 0.5 - 0.25 = 99.25,
// while B, without a leak, ends at 99.5.
TEST(FuelManager, FlowIsSharedByTheFeedingTanksAndLeaksAdd)
{
    struct Case {
        double leakA;
        double leakB;
        int32_t valveB;
        double expectA;
        double expectB;
    } cases[] = {
        {0.0, 0.0, 1, 99.5, 99.5},
        {0.25, 0.0, 1, 99.25, 99.5},
        // A closed valve feeds nothing and leaks nothing: A takes it all.
        {0.0, 0.5, 0, 99.0, 100.0},
    };
    for (const Case& c : cases) {
        CEngineFuel* group = makeGroup({{100, 100, 0, 1, 1, {}, c.leakA}, {100, 100, 0, c.valveB, 1, {}, c.leakB}});
        auto manager = makeManager({group});
        group->SetFuelFlow(1.0);
        manager->Update(1.0);
        CFuel* a = group->GetTank(1);
        CFuel* b = group->GetTank(2);
        EXPECT_DOUBLE_EQ(a->GetQuantity(), c.expectA) << c.leakA << " " << c.valveB;
        EXPECT_DOUBLE_EQ(b->GetQuantity(), c.expectB) << c.leakA << " " << c.valveB;
    }
}

// Tanks feed in order of priority, not of their place in the list. When the active one runs dry,
// the group activates the next priority that still holds fuel and passes over empty tanks on the
// way.
TEST(FuelManager, ADryTankHandsOnAlongItsPriorityChain)
{
    struct Case {
        std::vector<STank> tanks;
        int dry;         // tank number of the 0.2-pound tank
        int activeAfter; // tank number that feeds afterwards
    } cases[] = {
        {{{100, 0.2, 0}, {100, 50, 1}, {100, 50, 2}}, 1, 2},
        // The next one is empty too: the search goes on to priority 2.
        {{{100, 0.2, 0}, {100, 0, 1}, {100, 50, 2}}, 1, 3},
        // The next one comes first in the list.
        {{{100, 50, 1}, {100, 0.2, 0}}, 2, 1},
    };
    for (const Case& c : cases) {
        auto* group = new CEngineFuel;
        for (const STank& wanted : c.tanks) group->AddTank(fuel_test::makeTank(wanted));
        // The cutoff and the pump in slot 1 are set as makeGroup would set them, since the supply
        // asked for at the end needs both.
        group->SetCutoff(1);
        group->GetPump(1).SetPressure(5);
        group->SetPump(1, 1);
        auto manager = makeManager({group});
        CFuel* dry = group->GetTank(c.dry);
        // Initialize has to have activated the lowest priority already; otherwise the step below
        // would draw from another tank and prove nothing about the handover.
        ASSERT_TRUE(dry->IsActive());
        group->SetFuelFlow(1.0);
        manager->Update(1.0);
        // The step asks for 1.0 pound and the tank has 0.2, so the quantity has to stop at exactly
        // 0 and not go to -0.8.
        EXPECT_EQ(dry->GetQuantity(), 0.0);
        for (int n = 1; n <= group->GetTankCount(); ++n) {
            if (n == c.dry) continue;
            EXPECT_EQ(group->GetTank(n)->IsActive(), n == c.activeAfter ? 1 : 0) << n << " " << c.activeAfter;
        }
        // The tank that took over draws the whole flow from the next step on.
        const double before = group->GetTank(c.activeAfter)->GetQuantity();
        manager->Update(1.0);
        EXPECT_DOUBLE_EQ(group->GetTank(c.activeAfter)->GetQuantity(), before - 1.0) << c.activeAfter;
        EXPECT_TRUE(group->HasFuelSupply());
    }
}

// Consume answers 1 when the tank covered the whole demand, -1 when it ran dry short of it and 0
// when it did not feed at all. Using up the last pound exactly still counts as covered: 1.0 asked
// of 1.0 answers 1, of 0.5 answers -1. A tank that is already empty answers 0, not -1.
TEST(FuelManager, TankConsumptionAnswers)
{
    struct Case {
        int32_t active;
        int32_t valve;
        double quantity;
        int expected;
        double left;
    } cases[] = {
        {1, 1, 10.0, 1, 9.0},
        {1, 1, 1.0, 1, 0.0},
        {1, 1, 0.5, -1, 0.0},
        {0, 1, 10.0, 0, 10.0},
        {1, 0, 10.0, 0, 10.0},
        {1, 1, 0.0, 0, 0.0},
    };
    for (const Case& c : cases) {
        std::unique_ptr<CFuel> tank(fuel_test::makeTank({100, c.quantity, 0, c.valve}));
        // No group or manager resolves this tank, so its active state is set by hand.
        tank->SetActive(c.active);
        EXPECT_EQ(tank->Consume(1.0, 1.0), c.expected) << c.active << c.valve << " " << c.quantity;
        EXPECT_DOUBLE_EQ(tank->GetQuantity(), c.left);
    }
}

// With finiteFuel at 0 the quantities stand still, and each of the three tanks counts as feeding
// whatever its priority or valve. The demand of 2.0 over 10 seconds would otherwise take 20 pounds
// from the first tank.
TEST(FuelManager, FuelThatIsNotFiniteIsNeverUsedUp)
{
    // finiteFuel is a global that outlasts this test, and the other tests here expect tanks to run
    // down. The guard therefore has to be made before the value is changed.
    test_support::RestoredValue<int32_t> restore(finiteFuel);
    finiteFuel = 0;
    // Of three tanks, one later in the chain and one closed.
    CEngineFuel* group = makeGroup({{100, 50, 0}, {100, 50, 1}, {100, 50, 0, 0}});
    auto manager = makeManager({group});
    group->SetFuelFlow(2.0);
    manager->Update(10.0);
    for (int n = 1; n <= 3; ++n) EXPECT_EQ(group->GetTank(n)->GetQuantity(), 50.0) << n;
    EXPECT_EQ(group->GetFeedingCount(), 3);
}

// Twenty minutes are 1200 seconds, so a flow of 0.05 uses 60 pounds, 30 from each tank: 120 - 30 =
// 90, or 0.75 of the capacity.
TEST(FuelManager, ConsumptionOverTwentyMinutesMatchesTheFlow)
{
    CEngineFuel* group = makeGroup({{120, 120}, {120, 120}}, 5);
    auto manager = makeManager({group});
    group->SetFuelFlow(0.05);
    const double dt = 1.0 / 30.0;
    // 36000 small subtractions add up rounding errors, which is why the checks below allow a
    // tolerance instead of asking for exact values.
    for (int step = 0; step < 1200 * 30; ++step) manager->Update(dt);
    EXPECT_NEAR(group->GetTank(1)->GetQuantity(), 90.0, 1e-6);
    EXPECT_NEAR(group->GetTank(2)->GetQuantity(), 90.0, 1e-6);
    EXPECT_NEAR(manager->GetQuantityPounds(), 180.0, 2e-6);
    EXPECT_NEAR(group->GetAverageQuantity(), 90.0, 1e-6);
    EXPECT_NEAR(group->GetAverageFraction(), 0.75, 1e-8);
}

// Supply takes three things at once: the cutoff on, a tank that feeds (valve open and not empty)
// and pressure from some pump. Either the group's pump or the tank's own is enough for the
// pressure, and the failing cases take away one condition each.
TEST(FuelManager, SupplyNeedsCutoffFeedingTankAndPressure)
{
    struct Case {
        int32_t cutoff;
        int32_t valve;
        double quantity;
        int32_t groupPump;
        int32_t tankPump;
        int32_t supply;
    } cases[] = {
        {1, 1, 50, 5, 0, 1},
        {1, 1, 50, 0, 7, 1},
        {0, 1, 50, 5, 0, 0},
        {1, 0, 50, 5, 0, 0},
        {1, 1, 0, 5, 0, 0},
        // No pump at all: no pressure.
        {1, 1, 50, 0, 0, 0},
    };
    for (const Case& c : cases) {
        STank wanted{100, c.quantity, 0, c.valve};
        wanted.pumpPressure = c.tankPump;
        CEngineFuel* group = makeGroup({wanted}, c.groupPump, c.cutoff);
        auto manager = makeManager({group});
        EXPECT_EQ(group->HasFuelSupply(), c.supply)
            << c.cutoff << c.valve << " " << c.quantity << " " << c.groupPump << " " << c.tankPump;
    }
}

// The group's pressure is the highest among its running pumps, not their sum: 7 from the tank and
// 5 from the group give 7. No Update runs in this test, so a switched valve or pump has to show in
// the next answer by itself.
TEST(FuelManager, PressureFollowsValvesAndPumps)
{
    STank wanted{100, 50};
    wanted.pumpPressure = 7;
    CEngineFuel* group = makeGroup({wanted}, 5);
    auto manager = makeManager({group});
    EXPECT_EQ(group->GetPressure(), 7.0);
    EXPECT_EQ(group->GetTank(1)->GetPressure(), 7.0);
    // A closed valve takes the tank's pump away; the group's pump stays.
    group->SetTankValve(1, 0);
    EXPECT_EQ(group->GetPressure(), 5.0);
    // Pressure alone is no supply: the group's pump still gives 5, but the only tank is shut off.
    EXPECT_EQ(group->HasFuelSupply(), 0);
    // Opened again, the tank presses again and feeds.
    group->SetTankValve(1, 1);
    EXPECT_EQ(group->GetPressure(), 7.0);
    EXPECT_EQ(group->HasFuelSupply(), 1);
    // Both pumps have to go off before the pressure reaches 0, as either one would keep it up.
    group->SetPump(1, 0);
    group->SetTankPump(1, 0, 0);
    EXPECT_EQ(group->GetPressure(), 0.0);
    // Slots and tank numbers that name nothing change nothing.
    group->SetPump(3, 1);
    // Pump slots run from 0 to 2 and tank numbers from 1, so slots -1 and 3 and tanks 0 and 2 of
    // this one-tank group are outside.
    group->SetPump(-1, 1);
    group->SetTankPump(1, 3, 1);
    group->SetTankPump(2, 0, 1);
    group->SetTankPump(0, 0, 1);
    group->SetTankValve(2, 0);
    EXPECT_EQ(group->GetPressure(), 0.0);
    EXPECT_EQ(group->GetTank(1)->IsValveOn(), 1);
    EXPECT_EQ(group->IsPumpOn(3), 0);
    EXPECT_EQ(group->GetTank(1)->IsPumpOn(-1), 0);
}

// The demand moves to the partner when the partner's pressure is higher, or when the group cannot
// feed itself and the partner can. Equal pressures leave it at home. Moved, the partner burns its
// own 0.5 plus 1.0, from 100 to 98.5, and the group's tank stays at 100; otherwise they end at
// 99.5 and 99.
TEST(FuelManager, CrossfeedHandsTheDemandToThePartner)
{
    struct Case {
        int32_t ownPump;
        int32_t partnerPump;
        int32_t ownCutoff;
        bool moves;
    } cases[] = {
        // A partner with higher pressure takes it even when the group could
        // feed itself.
        {5, 10, 1, true},
        {10, 10, 1, false},
        // A group that cannot feed itself hands over to a partner that can.
        {5, 5, 0, true},
        {0, 3, 1, true},
    };
    for (const Case& c : cases) {
        CEngineFuel* own = makeGroup({{100, 100}}, c.ownPump, c.ownCutoff);
        CEngineFuel* partner = makeGroup({{100, 100}}, c.partnerPump);
        // The number is the partner's place in the manager, counted from 1. It is set before
        // makeManager, whose Initialize runs once both groups are in.
        own->SetCrossfeedNumber(2);
        auto manager = makeManager({own, partner});
        manager->SetCrossfeedValve(1, 1);
        // This holds for the group with its cutoff at 0 too, because supply through the crossfeed
        // counts as its own.
        EXPECT_EQ(own->HasFuelSupply(), 1);
        own->SetFuelFlow(1.0);
        partner->SetFuelFlow(0.5);
        manager->Update(1.0);
        EXPECT_DOUBLE_EQ(own->GetTank(1)->GetQuantity(), c.moves ? 100.0 : 99.0) << c.ownPump << c.partnerPump;
        EXPECT_DOUBLE_EQ(partner->GetTank(1)->GetQuantity(), c.moves ? 98.5 : 99.5) << c.ownPump << c.partnerPump;
        // The demand moved; the group's own engine still burns what it burns.
        EXPECT_DOUBLE_EQ(own->GetFuelFlow(), 1.0);
    }
}

// The cutoff at 0 brings about the case in which a group hands its demand over, but here the
// partner is the group itself. The flow must still read 1.0 after the step, neither cleared nor
// doubled.
TEST(FuelManager, ACrossfeedToItselfKeepsTheDemand)
{
    CEngineFuel* group = makeGroup({{100, 100}}, 5, 0);
    group->SetCrossfeedNumber(1);
    auto manager = makeManager({group});
    manager->SetCrossfeedValve(1, 1);
    group->SetFuelFlow(1.0);
    manager->Update(1.0);
    EXPECT_DOUBLE_EQ(group->GetFuelFlow(), 1.0);
}

TEST(FuelManager, FedThroughThePartnerAloneTheGroupsTanksStay)
{
    // No tank of its own feeds (its valve is closed): the supply comes
    // through the crossfeed and nothing is divided by a feeding count of 0.
    CEngineFuel* own = makeGroup({{100, 100, 0, 0}}, 5);
    CEngineFuel* partner = makeGroup({{100, 100}}, 5);
    own->SetCrossfeedNumber(2);
    auto manager = makeManager({own, partner});
    own->SetCrossfeedValve(1);
    EXPECT_EQ(own->HasFuelSupply(), 1);
    // The answer is 1 although no tank of the group gave anything, because the partner supplies
    // it.
    EXPECT_EQ(own->Consume(1.0), 1);
    EXPECT_EQ(own->GetTank(1)->GetQuantity(), 100.0);
    // A mean over no feeding tanks would be 0.0 / 0.0, which is NaN in floating point and would
    // spread into whatever is computed from it.
    EXPECT_FALSE(std::isnan(own->GetAverageFraction()));
    EXPECT_FALSE(std::isnan(own->GetAverageQuantity()));
}

// A prime flow replaces the engine's flow only while it is above 0, the group has pressure from
// another pump and the engine-driven pump is off. Each failing case breaks one of these.
TEST(FuelManager, PrimeFlowOverridesTheEngineFlow)
{
    struct Case {
        int32_t groupPump;
        int32_t engineDriven;
        double prime;
        bool overrides;
    } cases[] = {
        {5, 0, 0.1, true},
        {5, 1, 0.1, false},
        {0, 0, 0.1, false},
        {5, 0, 0.0, false},
    };
    for (const Case& c : cases) {
        CEngineFuel* group = makeGroup({{100, 100}}, c.groupPump);
        // The engine-driven pump gets a pressure in every case but is switched on only where the
        // case says so; a pressure setting alone does not make the pump count.
        group->GetPump(CEngineFuel::kEngineDrivenPump).SetPressure(3);
        auto manager = makeManager({group});
        group->SetPump(CEngineFuel::kEngineDrivenPump, c.engineDriven);
        group->SetFuelFlow(0.3);
        group->SetPrimeFlow(c.prime);
        EXPECT_EQ(group->IsPrimeOverride(), c.overrides ? 1 : 0) << c.groupPump << c.engineDriven << c.prime;
        // Set after the prime on purpose: under an override a new engine flow must not show, so
        // the answer stays 0.1 and not 0.5.
        group->SetFuelFlow(0.5);
        EXPECT_DOUBLE_EQ(group->GetFuelFlow(), c.overrides ? c.prime : 0.5);
        // A prime of 0 clears it: the engine's flow counts again.
        group->SetPrimeFlow(0.0);
        group->SetFuelFlow(0.7);
        EXPECT_DOUBLE_EQ(group->GetFuelFlow(), 0.7);
    }
}

// Filling goes by fill order across both groups and replaces what the tanks held. Of 300 pounds,
// 240 fill the two 120-pound tanks of order 1, and the remaining 60 give 30 to each tank of order
// 2. The answer is 0 only when the fuel exceeds the 360 pounds of total capacity; exactly 360
// still fits.
TEST(FuelManager, FillByOrder)
{
    struct Case {
        double pounds;
        int fitted;
        double expected[4];
    } cases[] = {
        {300.0, 1, {120, 30, 120, 30}},
        {500.0, 0, {120, 60, 120, 60}},
        {360.0, 1, {120, 60, 120, 60}},
        {120.0, 1, {60, 0, 60, 0}},
        {0.0, 1, {0, 0, 0, 0}},
        {-5.0, 1, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        // The 7 pounds in each tank at the start would show up in the results if Fill added to the
        // old contents, most plainly in the cases of 0 and -5.
        auto manager = makeManager({makeGroup({{120, 7, 0, 1, 1}, {60, 7, 1, 1, 2}}),
            makeGroup({{120, 7, 0, 1, 1}, {60, 7, 1, 1, 2}})});
        EXPECT_EQ(manager->Fill(c.pounds), c.fitted) << c.pounds;
        int i = 0;
        for (int g = 1; g <= 2; ++g) {
            for (int t = 1; t <= 2; ++t)
                EXPECT_DOUBLE_EQ(manager->GetEngineFuel(g)->GetTank(t)->GetQuantity(), c.expected[i++])
                    << c.pounds << " " << g << " " << t;
        }
    }
}

// The fill moves from one existing order to the next. Counting up one by one to 2000000000 would
// stall the test.
TEST(FuelManager, FillVisitsOnlyTheOrdersTanksHave)
{
    RecordingChecks checks;
    // A far order, an order below 1 and an order of tanks without capacity.
    auto manager = makeManager({makeGroup({{100, 0, 0, 1, 2000000000}, {100, 0, 0, 1, 0}, {0, 0, 0, 1, 5},
        {50, 0, 0, 1, 1}})});
    // Order 1 takes 50 pounds and the far order 100. The tank of order 5 lies between them, so the
    // fill also has to carry on past a tank it cannot use.
    EXPECT_EQ(manager->Fill(250.0), 1);
    CEngineFuel* group = manager->GetEngineFuel(1);
    EXPECT_DOUBLE_EQ(group->GetTank(4)->GetQuantity(), 50.0);
    EXPECT_DOUBLE_EQ(group->GetTank(1)->GetQuantity(), 100.0);
    // The order-0 tank is never filled, though there was fuel left.
    EXPECT_DOUBLE_EQ(group->GetTank(2)->GetQuantity(), 0.0);
    // The tank without capacity is reported once, not again on a later pass.
    EXPECT_EQ(checks.failed(), (std::vector<std::string>{"cap > 0.0"}));
}

// After the fill to capacity, SetTotalGallons sets the total and does not add to it: 10 gallons at
// 6 pounds each bring 180 pounds down to 60. The capacity of 180 pounds is 30 gallons by the same
// factor.
TEST(FuelManager, FillInStepsEndsFull)
{
    auto manager = makeManager({makeGroup({{120, 0}, {60, 0, 1, 1, 2}})});
    manager->FillInSteps();
    EXPECT_DOUBLE_EQ(manager->GetQuantityPounds(), 180.0);
    manager->SetTotalGallons(10.0);
    EXPECT_DOUBLE_EQ(manager->GetQuantityPounds(), 60.0);
    EXPECT_DOUBLE_EQ(manager->GetQuantityGallons(), 10.0);
    EXPECT_DOUBLE_EQ(manager->GetCapacityGallons(), 30.0);
}

// Pounds become slugs by dividing by about 32.174, so 450 pounds are 13.986. The x moment is -10 *
// 9.324 + 10 * 4.662 = -46.62. Inertia is taken about the origin, not the fuel's own centre: about
// x it is 13.986 * (1 + 4) = 69.93.
TEST(FuelManager, MassPropertiesOfTheTanks)
{
    auto manager = makeManager({makeGroup({{300, 300, 0, 1, 1, {-10, -1, 2}}}),
        makeGroup({{150, 150, 0, 1, 1, {10, -1, 2}}})});
    // The starting values are deliberately wrong, so a method that added to its arguments instead
    // of overwriting them would fail.
    double mass = -1.0;
    SVector moment(9, 9, 9);
    SVector inertia(9, 9, 9);
    manager->GetMassProperties(mass, moment, inertia);
    EXPECT_NEAR(mass, 13.98645, 1e-5);
    EXPECT_NEAR(manager->GetMass(), 13.98645, 1e-5);
    EXPECT_NEAR(moment.x, -46.6215, 1e-4);
    EXPECT_NEAR(moment.y, -13.9864, 1e-4);
    EXPECT_NEAR(moment.z, 27.9729, 1e-4);
    EXPECT_NEAR(inertia.x, 69.932, 1e-3);
    EXPECT_NEAR(inertia.y, 1454.591, 1e-3);
    EXPECT_NEAR(inertia.z, 1412.631, 1e-3);
}

// The inertia about an axis is the mass times the squared distance from it, so each component
// leaves out its own coordinate. For (1, 2, 3) and mass 1 that gives 4 + 9 = 13, 1 + 9 = 10 and 1
// + 4 = 5. Squaring drops the sign of -2.
TEST(FuelManager, PointMassInertiaAboutEachAxis)
{
    struct Case {
        SVector position;
        double mass;
        SVector expected;
    } cases[] = {
        {{1, 0, 0}, 2.0, {0, 2, 2}},
        {{0, 3, 0}, 1.0, {9, 0, 9}},
        {{0, 0, -2}, 0.5, {2, 2, 0}},
        {{1, 2, 3}, 1.0, {13, 10, 5}},
    };
    for (const Case& c : cases) {
        const SVector inertia = PointMassInertia(c.position, c.mass);
        EXPECT_DOUBLE_EQ(inertia.x, c.expected.x);
        EXPECT_DOUBLE_EQ(inertia.y, c.expected.y);
        EXPECT_DOUBLE_EQ(inertia.z, c.expected.z);
    }
}

TEST(FuelManager, CrossfeedValvesOutOfRangeAreReportedAndChangeNothing)
{
    RecordingChecks checks;
    auto manager = makeManager({makeGroup({{100, 100}}), makeGroup({{100, 100}})});
    manager->SetCrossfeedValve(3, 1);
    EXPECT_EQ(manager->GetCrossfeedValve(3), 0);
    manager->SetCrossfeedValve(0, 1);
    EXPECT_EQ(manager->GetCrossfeedValve(0), 0);
    // Both reports belong to number 3, one from the set and one from the get, since 2 >= 3 is
    // false. For number 0 the condition holds, so that number is turned away without a report.
    EXPECT_EQ(checks.failed(), (std::vector<std::string>{"efList->GetCount() >= n", "efList->GetCount() >= n"}));
    EXPECT_EQ(manager->GetCrossfeedValve(1), 0);
    EXPECT_EQ(manager->GetCrossfeedValve(2), 0);
    // A valid number still works after the refused ones, and it is the last group, the upper edge
    // of the range.
    manager->SetCrossfeedValve(2, 1);
    EXPECT_EQ(manager->GetCrossfeedValve(2), 1);
}

// A null group or tank is dropped without a trace in the counts. IsEmpty asks about groups, not
// fuel: a manager whose only group has no tanks is not empty.
TEST(FuelManager, NullTanksAndGroupsAreRefused)
{
    auto manager = makeManager({});
    EXPECT_TRUE(manager->IsEmpty());
    manager->AddEngineFuel(nullptr);
    EXPECT_TRUE(manager->IsEmpty());
    auto* group = new CEngineFuel;
    group->AddTank(nullptr);
    manager->AddEngineFuel(group);
    EXPECT_EQ(group->GetTankCount(), 0);
    EXPECT_FALSE(manager->IsEmpty());
}

// A copy has tanks and groups of its own, and its links have to point inside the copy. The partner
// is therefore compared with the copy's second group; a pointer carried over from the source would
// lead back into the source manager.
TEST(FuelManager, CloneCopiesTanksAndResolvesAgain)
{
    STank second{60, 30, 1};
    second.pumpPressure = 4;
    CEngineFuel* one = makeGroup({{120, 100}, second});
    // Switched on in the source so that the check on this slot in the copy can tell a fresh pump
    // from a copied one.
    one->GetTank(2)->SetPump(2, 1);
    CEngineFuel* two = makeGroup({{80, 40}});
    one->SetCrossfeedNumber(2);
    auto manager = makeManager({one, two});
    // Clone returns a raw pointer that the caller has to delete, hence the unique_ptr.
    std::unique_ptr<CFuelManager> copy(manager->Clone());
    ASSERT_EQ(copy->GetGroupCount(), 2);
    CEngineFuel* copied = copy->GetEngineFuel(1);
    EXPECT_EQ(copied->GetCrossfeedPartner(), copy->GetEngineFuel(2));
    EXPECT_DOUBLE_EQ(copied->GetTank(2)->GetQuantity(), 30.0);
    EXPECT_EQ(copied->GetTank(2)->GetPriority(), 1);
    EXPECT_EQ(copied->GetTank(2)->IsPumpOn(0), 1);
    EXPECT_EQ(copied->GetTank(2)->GetPump(0).GetPressure(), 4);
    // The third slot has no stream form: a copy starts it anew.
    EXPECT_EQ(copied->GetTank(2)->IsPumpOn(2), 0);
    EXPECT_NE(copied->GetTank(1), one->GetTank(1));
    EXPECT_DOUBLE_EQ(copy->GetQuantityPounds(), 170.0);
}

} // namespace
