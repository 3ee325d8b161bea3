// The fuel management computer, the crossfeed selector and the imbalance
// monitor on a stand-in container.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "fuel_fixtures.h"
#include "sim/sim_stream.h"
#include "sim/vehicle_fakes.h"
#include "systems/fuel/fuel_computer.h"
#include "systems/fuel/fuel_manager.h"
#include "systems_fakes.h"

namespace {

using fuel_test::FuelBench;
using fuel_test::makeGroup;
using fuel_test::makeManager;
using sim_test::readObject;
using sim_test::writeObject;
using vehicle_test::RecordingChecks;

// 600 pounds in two groups, burning 0.05 pound a second.
std::unique_ptr<CFuelManager> sixHundredPounds(double flow = 0.05)
{
    // Two full tanks of 300 pounds, one per group. Only the first engine gets a flow, so the flow
    // of the whole airplane equals the argument.
    auto manager = makeManager({makeGroup({{300, 300}}), makeGroup({{300, 300}})});
    manager->GetEngineFuel(1)->SetFuelFlow(flow);
    return manager;
}

// Endurance is 600 / 0.05 = 12000 seconds; time to go is 60761 / 168.8, about 360 seconds, which
// burns about 18 pounds; economy is 168.8 / 0.05 = 3376 feet a pound. Where the divisor is zero
// the figure is 0 and not infinite: no flow gives no endurance or economy, no speed gives no time
// and so no fuel to the destination.
TEST(FuelComputer, EnduranceAndTheFiguresToTheDestination)
{
    struct Case {
        double flow;
        double speed;
        double endurance;
        double timeTo;
        double fuelTo;
        double economy;
    } cases[] = {
        {0.05, 168.8, 12000.0, 60761.0 / 168.8, 0.05 * 60761.0 / 168.8, 3376.0},
        {0.0, 168.8, 0.0, 60761.0 / 168.8, 0.0, 0.0},
        {0.05, 0.0, 12000.0, 0.0, 0.0, 0.0},
    };
    for (const Case& c : cases) {
        FuelBench bench(sixHundredPounds(c.flow));
        CFuelManagement& computer = bench.add<CFuelManagement>("<dist>\n60761\n<rsrv>\n100\n");
        bench.harness.start();
        bench.fly(c.speed);
        EXPECT_NEAR(computer.GetGroundSpeed(), c.speed, 1e-9);
        EXPECT_DOUBLE_EQ(computer.GetFuelRemaining(), 600.0);
        EXPECT_DOUBLE_EQ(computer.GetEndurance(), c.endurance) << c.flow << " " << c.speed;
        EXPECT_NEAR(computer.GetTimeToDestination(), c.timeTo, 1e-9) << c.flow << " " << c.speed;
        EXPECT_NEAR(computer.GetFuelToDestination(), c.fuelTo, 1e-9) << c.flow << " " << c.speed;
        // What is left over the reserve on arrival: in the first case 600 - 18 - 100, about 482
        // pounds.
        EXPECT_NEAR(computer.GetReserveAtDestination(), 600.0 - c.fuelTo - 100.0, 1e-9);
        EXPECT_NEAR(computer.GetEconomy(), c.economy, 1e-9) << c.flow << " " << c.speed;
    }
    // About six minutes and 18 pounds to go.
    FuelBench bench(sixHundredPounds());
    CFuelManagement& computer = bench.add<CFuelManagement>("<dist>\n60761\n");
    bench.harness.start();
    bench.fly(168.8);
    EXPECT_NEAR(computer.GetTimeToDestination(), 359.96, 0.005);
    EXPECT_NEAR(computer.GetFuelToDestination(), 18.0, 0.005);
}

// Connecting takes the fuel on board as the initial amount unless a situation has given one. The
// 700 from a situation survives the start, so with 550 pounds left the fuel used is 150; in the
// other cases it is 50.
TEST(FuelComputer, FuelUsedCountsFromConnectUnlessTheSituationSaysOtherwise)
{
    struct Case {
        const char* items;
        STag kind;
        double initial;
    } cases[] = {
        {"", 'sveh', 600.0},
        // A vehicle file's start is the design's, not the flight's.
        {"<ifob>\n700\n", 'sveh', 600.0},
        {"<ifob>\n700\n", 'levl', 700.0},
    };
    for (const Case& c : cases) {
        FuelBench bench(sixHundredPounds());
        CFuelManagement& computer = bench.add<CFuelManagement>(c.items, c.kind);
        bench.harness.start();
        EXPECT_DOUBLE_EQ(computer.GetInitialFuel(), c.initial) << c.items << c.kind.getText();
        // Takes 50 pounds out of the tank directly, with no time passing: the fuel used comes from
        // the quantities and not from adding up the flow.
        bench.manager->GetEngineFuel(1)->GetTank(1)->SetQuantity(250.0);
        EXPECT_DOUBLE_EQ(computer.GetFuelUsed(), c.initial - 550.0);
    }
}

// Checks that each tag leads to its own figure. The three figures to the destination are compared
// with the computer's getters, whose arithmetic is tested above.
TEST(FuelComputer, GetdAnswersEveryFigureByItsTag)
{
    FuelBench bench(sixHundredPounds());
    CFuelManagement& computer = bench.add<CFuelManagement>("<unId>\nFMC1\n<dist>\n60761\n<rsrv>\n50\n");
    bench.harness.start();
    bench.fly(168.8);
    struct Case {
        uint32_t datum;
        double expected;
    } cases[] = {
        {'frem', 600.0},
        {'flow', 0.05},
        {'time', 12000.0},
        {'used', 0.0},
        {'ETE_', computer.GetTimeToDestination()},
        {'_to_', computer.GetFuelToDestination()},
        {'_at_', computer.GetReserveAtDestination()},
        {'dist', 60761.0},
        {'econ', 3376.0},
        {'ifob', 600.0},
        {'rsrv', 50.0},
    };
    for (const Case& c : cases) {
        // A new message for each datum, so no answer is left over from the one before.
        EventMessage message = bench.message(HW::OTHER, c.datum);
        message.Broadcast('getd', 'FMC1', 0);
        // None of the expected figures is negative, so a message left unanswered can't pass.
        double value = -1.0;
        EXPECT_TRUE(message.GetReal(value)) << STag(c.datum).getText();
        EXPECT_NEAR(value, c.expected, 1e-9) << STag(c.datum).getText();
        EXPECT_EQ(message.GetReceiver(), &computer);
    }
    // An unknown tag is still answered, but with the integer 0, so a sender can't tell it from a
    // missing figure by the reply alone.
    EventMessage other = bench.message(HW::OTHER, 'zzzz');
    other.Broadcast('getd', 'FMC1', 0);
    int32_t answer = -1;
    EXPECT_TRUE(other.GetInt(answer));
    EXPECT_EQ(answer, 0);
}

// Distance, reserve and initial fuel can be set, and a negative value becomes 0. The economy is
// figured from speed and flow, so setting it changes nothing and leaves a line in the log.
TEST(FuelComputer, SetdSetsTheFiguresItHoldsAndLogsOthers)
{
    struct Case {
        uint32_t datum;
        double value;
        double distance;
        double reserve;
        double initial;
        bool logged;
    } cases[] = {
        {'dist', 1000.0, 1000.0, 50.0, 600.0, false},
        {'dist', -5.0, 0.0, 50.0, 600.0, false},
        {'rsrv', 75.0, 200.0, 75.0, 600.0, false},
        {'ifob', 650.0, 200.0, 50.0, 650.0, false},
        {'ifob', -1.0, 200.0, 50.0, 0.0, false},
        // Not held here: the distance stays.
        {'econ', 9.0, 200.0, 50.0, 600.0, true},
    };
    for (const Case& c : cases) {
        // Each case starts from 200 feet, 50 and 600 pounds again, so the two figures a case
        // doesn't name show that the message touched nothing else.
        FuelBench bench(sixHundredPounds());
        // Opened before the message is sent, so the line about the refused datum is caught.
        bench.harness.openLog();
        CFuelManagement& computer = bench.add<CFuelManagement>("<unId>\nFMC1\n<dist>\n200\n<rsrv>\n50\n");
        bench.harness.start();
        EventMessage message = bench.message(HW::OTHER, c.datum);
        message.SetReal(c.value);
        message.Broadcast('setd', 'FMC1', 0);
        EXPECT_DOUBLE_EQ(computer.GetDistance(), c.distance) << STag(c.datum).getText() << " " << c.value;
        EXPECT_DOUBLE_EQ(computer.GetReserve(), c.reserve) << STag(c.datum).getText() << " " << c.value;
        EXPECT_DOUBLE_EQ(computer.GetInitialFuel(), c.initial) << STag(c.datum).getText() << " " << c.value;
        const std::string log = bench.harness.systems->logText();
        // Compared both ways: the line must be there for 'econ' and must be absent for data that
        // can be set.
        EXPECT_EQ(log.find("Fuel management: no data 'econ' to set") != std::string::npos, c.logged) << log;
    }
}

// The computer is never connected, so the values are just those read. The reserve of -3 is read as
// 0, and a reserve of 0 is left out of the written text.
TEST(FuelComputer, SituationKeepsTheFlightsFigures)
{
    CFuelManagement computer;
    readObject(computer, "<bgno>\n<dist>\n1200.5\n<rsrv>\n-3\n<ifob>\n640\n<endo>\n", 'levl');
    EXPECT_DOUBLE_EQ(computer.GetReserve(), 0.0);
    for (int32_t mode : sim_test::kModes) {
        const std::string situation = writeObject(computer, 'levl', mode);
        CFuelManagement back;
        readObject(back, situation, 'levl', mode);
        EXPECT_DOUBLE_EQ(back.GetDistance(), 1200.5);
        EXPECT_DOUBLE_EQ(back.GetInitialFuel(), 640.0);
        // Writing again must give the same output, which also covers what the getters above don't
        // show.
        EXPECT_EQ(writeObject(back, 'levl', mode), situation);
    }
    const std::string text = writeObject(computer, 'levl');
    EXPECT_NE(text.find("<ifob> -- Initial Fuel Onboard (lb) --"), std::string::npos);
    EXPECT_NE(text.find("<dist> -- Distance to Destination (ft) --"), std::string::npos);
    EXPECT_EQ(text.find("<rsrv>"), std::string::npos);
    // The vehicle file holds none of them.
    EXPECT_EQ(writeObject(computer, 'sveh').find("<dist>"), std::string::npos);
}

// Three positions: OFF_ (status 0) closes valves 1 and 2, BOTH (status 2) opens them, and NONE
// (status 7) has no actions. The text has no block marks around the whole, so whoever reads it
// directly has to add them.
const char* const kSelectorItems = "<unId>\nXF01\n"
                                   "<posn>\n<bgno>\n<_id_>\nOFF_\n<st8t>\n0\n"
                                   "<sact>\n<bgno>\n<uNum>\n1\n<st8t>\n0\n<endo>\n"
                                   "<sact>\n<bgno>\n<uNum>\n2\n<st8t>\n0\n<endo>\n<endo>\n"
                                   "<posn>\n<bgno>\n<_id_>\nBOTH\n<st8t>\n2\n"
                                   "<sact>\n<bgno>\n<uNum>\n1\n<st8t>\n1\n<endo>\n"
                                   "<sact>\n<bgno>\n<uNum>\n2\n<st8t>\n1\n<endo>\n<endo>\n"
                                   "<posn>\n<bgno>\n<_id_>\nNONE\n<st8t>\n7\n<endo>\n";

// The selector keeps no position of its own here: it compares each position's actions with the
// valves as they are. With valve 1 open and valve 2 closed, OFF_ fails on the first and BOTH on
// the second, which leaves NONE.
TEST(FuelComputer, SelectorPositionFollowsTheValves)
{
    FuelBench bench(makeManager({makeGroup({{100, 100}}), makeGroup({{100, 100}})}));
    CCrossfeedControl& selector = bench.add<CCrossfeedControl>(kSelectorItems);
    bench.harness.start();
    ASSERT_EQ(selector.GetPositionCount(), 3);
    // Nothing has been selected yet; both valves are closed, and that alone matches OFF_.
    EXPECT_EQ(selector.GetCurrentTag(), STag('OFF_'));
    selector.Select('BOTH');
    EXPECT_EQ(bench.manager->GetCrossfeedValve(1), 1);
    EXPECT_EQ(bench.manager->GetCrossfeedValve(2), 1);
    EXPECT_EQ(selector.GetCurrentTag(), STag('BOTH'));
    // The announcer shows the status of the current position, 2 for BOTH, and not its place in the
    // list.
    EXPECT_EQ(selector.GetCrossfeedAnnouncer()->GetValue(), 2);
    // One valve closed elsewhere: no position matches, and a position
    // without actions is matched only after every other.
    bench.manager->SetCrossfeedValve(2, 0);
    EXPECT_EQ(selector.GetCurrentTag(), STag('NONE'));
    EventMessage get = bench.message(HW::SWITCH);
    get.Broadcast('getd', 'XF01', 0);
    int32_t code = -1;
    EXPECT_TRUE(get.GetInt(code));
    // A position travels in messages as its four-letter tag held in an integer, both when asked
    // and when set.
    EXPECT_EQ(code, static_cast<int32_t>('NONE'));
    // Selecting through a message.
    EventMessage set = bench.message(HW::SWITCH);
    set.SetInt(static_cast<int32_t>('OFF_'));
    set.Broadcast('setd', 'XF01', 0);
    EXPECT_EQ(bench.manager->GetCrossfeedValve(1), 0);
    EXPECT_EQ(selector.GetCurrentTag(), STag('OFF_'));
    // A tag that names no position changes nothing.
    selector.Select('LEFT');
    EXPECT_EQ(selector.GetCurrentTag(), STag('OFF_'));
}

// With no position lacking actions there is nothing to fall back on: the tag becomes the empty
// one, and the message is still answered, with 0.
TEST(FuelComputer, SelectorLosesItsPositionWhenOneValveCloses)
{
    FuelBench bench(makeManager({makeGroup({{100, 100}}), makeGroup({{100, 100}})}));
    CCrossfeedControl& selector = bench.add<CCrossfeedControl>("<unId>\nXF01\n<posn>\n<bgno>\n<_id_>\nBOTH\n"
                                                               "<sact>\n<bgno>\n<uNum>\n1\n<st8t>\n1\n<endo>\n"
                                                               "<sact>\n<bgno>\n<uNum>\n2\n<st8t>\n1\n<endo>\n<endo>\n");
    bench.harness.start();
    selector.Select('BOTH');
    EXPECT_EQ(selector.GetCurrentTag(), STag('BOTH'));
    bench.manager->SetCrossfeedValve(1, 0);
    EXPECT_EQ(selector.GetCurrentTag(), STag());
    EventMessage get = bench.message(HW::SWITCH);
    get.Broadcast('getd', 'XF01', 0);
    int32_t code = -1;
    EXPECT_TRUE(get.GetInt(code));
    EXPECT_EQ(code, 0);
}

// Every mode has to keep the positions with their names, statuses and actions, and writing what
// was read must give the same output again.
TEST(FuelComputer, SelectorPositionsRoundTripWithAndWithoutActions)
{
    CCrossfeedControl selector;
    readObject(selector, std::string("<bgno>\n") + kSelectorItems + "<endo>\n", 'sveh');
    for (int32_t mode : sim_test::kModes) {
        const std::string vehicle = writeObject(selector, 'sveh', mode);
        CCrossfeedControl back;
        readObject(back, vehicle, 'sveh', mode);
        // The lookups below need the positions, so a wrong count ends the test here.
        ASSERT_EQ(back.GetPositionCount(), 3) << mode;
        // The position without actions keeps its name and status.
        ASSERT_NE(back.FindPosition('NONE'), nullptr) << mode;
        EXPECT_EQ(back.FindPosition('NONE')->GetStatus(), 7) << mode;
        EXPECT_EQ(back.FindPosition('BOTH')->GetActionCount(), 2) << mode;
        EXPECT_EQ(writeObject(back, 'sveh', mode), vehicle) << mode;
    }
}

// 300 pounds 10 feet left, 150 pounds 10 feet right: 46.62 slug·ft.
std::unique_ptr<CFuelManager> unevenLoad()
{
    // The sides pull against each other: 300 x 10 - 150 x 10 = 1500 pound-feet, and divided by
    // 32.174 that is 46.62. Equal quantities would cancel out.
    return makeManager({makeGroup({{300, 300, 0, 1, 1, {-10, -1, 2}}}), makeGroup({{150, 150, 0, 1, 1, {10, -1, 2}}})});
}

// The load of 46.62 is over a limit of 40 and under one of 50. Without a <mass> item the default
// limit applies, and this load exceeds it.
TEST(FuelComputer, ImbalanceAboveTheLimitIsAnnounced)
{
    struct Case {
        const char* items;
        int32_t raised;
    } cases[] = {{"<mass>\n40\n", 1}, {"<mass>\n50\n", 0}, {"", 1}};
    for (const Case& c : cases) {
        FuelBench bench(unevenLoad());
        CFuelImbalance& monitor = bench.add<CFuelImbalance>(c.items);
        bench.harness.start();
        // One short update is enough, since the first check doesn't wait for the interval.
        monitor.Update(0.05);
        EXPECT_EQ(monitor.GetImbalanceAnnouncer()->GetValue(), c.raised) << c.items;
    }
}

// After the first check the monitor looks again only when 69 seconds have gathered: 69 / 0.05 =
// 1380 updates, during which the announcer keeps its old value.
TEST(FuelComputer, ImbalanceIsCheckedFirstThenEvery69Seconds)
{
    FuelBench bench(unevenLoad());
    CFuelImbalance& monitor = bench.add<CFuelImbalance>("<mass>\n40\n");
    bench.harness.start();
    monitor.Update(0.05);
    EXPECT_EQ(monitor.GetImbalanceAnnouncer()->GetValue(), 1);
    // Balanced now; the monitor learns of it at its next check only.
    bench.manager->GetEngineFuel(1)->GetTank(1)->SetQuantity(150.0);
    int updates = 0;
    // The cap of 3000 ends the loop if the announcer never clears, so that shows up as a failed
    // count and not as a test that hangs.
    while (monitor.GetImbalanceAnnouncer()->GetValue() == 1 && updates < 3000) {
        monitor.Update(0.05);
        ++updates;
    }
    // 69 seconds of 0.05-second updates, give or take one of the float timer.
    EXPECT_GE(updates, 1379);
    EXPECT_LE(updates, 1381);
}

// All three units must start and run with no manager to ask. The figures are 0, including the fuel
// used, although no initial amount could be taken.
TEST(FuelComputer, WithoutAFuelManagerNothingIsFigured)
{
    FuelBench bench(nullptr);
    CFuelManagement& computer = bench.add<CFuelManagement>("<dist>\n100\n");
    CCrossfeedControl& selector = bench.add<CCrossfeedControl>(kSelectorItems);
    CFuelImbalance& monitor = bench.add<CFuelImbalance>("");
    bench.harness.start();
    EXPECT_EQ(computer.GetFuelRemaining(), 0.0);
    EXPECT_EQ(computer.GetEndurance(), 0.0);
    EXPECT_EQ(computer.GetFuelUsed(), 0.0);
    // Even NONE, which has no actions to fail, is not matched: without valves there is no position
    // at all.
    EXPECT_EQ(selector.GetCurrentTag(), STag());
    // There are no valves to move, so the call has to return without doing anything.
    selector.Select('BOTH');
    monitor.Update(0.05);
    // Neither raised (1) nor cleared (0): without fuel to weigh, the monitor gives no verdict.
    EXPECT_EQ(monitor.GetImbalanceAnnouncer()->GetValue(), -1);
}

} // namespace
