// The fuel subsystems on a stand-in container: binding to groups and tanks,
// the gauges, pump switches, valves and sources, the fuel computer, the
// crossfeed selector and the imbalance monitor.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "fuel_fixtures.h"
#include "sim/sim_stream.h"
#include "sim/vehicle_fakes.h"
#include "systems/fuel/fuel_computer.h"
#include "systems/fuel/fuel_manager.h"
#include "systems/fuel/fuel_subsystem.h"
#include "systems_fakes.h"

namespace {

using fuel_test::FuelBench;
using fuel_test::makeGroup;
using fuel_test::makeManager;
using fuel_test::STank;
using sim_test::readObject;
using sim_test::writeObject;
using vehicle_test::RecordingChecks;

// Each item text is read into a fresh gauge, and the group and tank it binds to are compared with
// the table. Group and tank numbers count from 1, and a 0 in the table stands for a null pointer.
TEST(FuelSubsystems, NumbersBindToGroupsAndTanks)
{
    struct Case {
        const char* items;
        int group;
        int tank;
    } cases[] = {
        {"<eNum>\n2\n<tNum>\n1\n", 2, 1},
        {"<eNum>\n1\n", 1, 0},
        {"<eNum>\n3\n<tNum>\n1\n", 0, 0},
        {"<eNum>\n1\n<tNum>\n3\n", 1, 0},
        {"<tNum>\n1\n", 0, 0},
    };
    for (const Case& c : cases) {
        // Group 1 has two tanks and group 2 has one. So engine 3 finds no group, and tank 3 of
        // engine 1 finds no tank while the group stays bound. A tank number without an engine
        // number binds nothing.
        FuelBench bench(makeManager({makeGroup({{100, 50}, {100, 60}}), makeGroup({{100, 70}})}));
        CFuelGage& gauge = bench.add<CFuelGage>(c.items);
        bench.harness.start();
        EXPECT_EQ(gauge.GetFuelManager(), bench.manager.get()) << c.items;
        // The bench is asked for a group or tank only when the table holds a nonzero number. Rows
        // with group 0 also have tank 0, so group(0) is not looked up.
        EXPECT_EQ(gauge.GetEngineFuel(), c.group ? &bench.group(c.group) : nullptr) << c.items;
        EXPECT_EQ(gauge.GetTank(), c.tank ? bench.group(c.group).GetTank(c.tank) : nullptr) << c.items;
        // The own message carries the numbers.
        ASSERT_NE(gauge.GetMessageInfo(), nullptr);
        EXPECT_EQ(gauge.GetMessageInfo()->GetUser(EventMessage::ENGINE), gauge.GetEngineNumber());
        EXPECT_EQ(gauge.GetMessageInfo()->GetUser(EventMessage::TANK), gauge.GetTankNumber());
    }
}

TEST(FuelSubsystems, QuantityGaugeShowsTheFractionAndWarnsBelowTheLimit)
{
    // The lag goes into <timK> and works as a rate per second. 0 shows the true value at once, 5.0
    // × 0.1 s covers half the way from 0 to 0.4, and 1.0 × 10 s stops at 0.4 instead of running
    // past it.
    struct Case {
        double lag;
        double dt;
        const char* tank;
        double quantity;
        double indication;
        int32_t low;
    } cases[] = {
        // Without a tank: the group's mean of 0.3 and 0.5.
        {0.0, 0.1, "", 30.0, 0.4, 0},
        {1.0, 10.0, "", 30.0, 0.4, 0},
        // Half-way after one step of rate × dt = 0.5.
        {5.0, 0.1, "", 30.0, 0.2, 1},
        // 29.5 pounds are 4.9 gallons, shown as 4: below the limit of 5.
        {0.0, 0.1, "<tNum>\n1\n", 29.5, 0.295, 1},
        {0.0, 0.1, "<tNum>\n1\n", 30.0, 0.3, 0},
    };
    for (const Case& c : cases) {
        // At 6 pounds a gallon the group's mean of 40 pounds is 6.67 gallons, above the limit of
        // 5. The half-way reading of 0.2 is 3.3 gallons and warns, so the warning follows the
        // indication and not the tanks. Exactly 5 gallons, from 30 pounds, does not warn.
        FuelBench bench(makeManager({makeGroup({{100, c.quantity}, {100, 50}})}));
        CFuelGage& gauge = bench.add<CFuelGage>(
            std::string("<eNum>\n1\n<lowF>\n5\n<timK>\n") + std::to_string(c.lag) + "\n" + c.tank);
        bench.harness.start();
        gauge.Update(c.dt);
        EXPECT_NEAR(gauge.GetIndication(), c.indication, 1e-12) << c.lag << " " << c.quantity << c.tank;
        EXPECT_EQ(gauge.GetLowQuantityAnnouncer()->GetValue(), c.low) << c.lag << " " << c.quantity << c.tank;
    }
}

TEST(FuelSubsystems, UnpoweredQuantityGaugeFallsAndWarns)
{
    // 90 pounds are 15 gallons against a limit of 1, so the warning expected below can only come
    // from the missing power.
    FuelBench bench(makeManager({makeGroup({{100, 90}})}));
    // The 0 in the last place makes this the unpowered bus that the gauge names in <eBus>.
    bench.harness.dependent("DEAD", HW::BUS).SetAddress('DEAD', HW::BUS, 0);
    CFuelGage& gauge = bench.add<CFuelGage>("<eNum>\n1\n<lowF>\n1\n<eBus>\nDEAD\n");
    bench.harness.start();
    gauge.Update(0.1);
    EXPECT_EQ(gauge.GetIndication(), 0.0);
    EXPECT_EQ(gauge.GetLowQuantityAnnouncer()->GetValue(), 1);
}

TEST(FuelSubsystems, QuantityGaugeAnswersInTheUnitAsked)
{
    // One tank holds 60 of 100 pounds: 10 gallons at 6 pounds each, or a fraction of 0.6 for
    // 'valu'. A unit asked for in the message decides the answer; with 0 or an unknown datum the
    // gauge falls back to its display unit.
    struct Case {
        const char* unit; // the gauge's display unit
        uint32_t datum;
        double answer;
    } cases[] = {
        {"", 'gals', 10.0},
        {"", '_lbs', 60.0},
        {"", 'valu', 0.6},
        {"<dUnt>\ngals\n", 0, 10.0},
        {"<dUnt>\n_lbs\n", 'xxxx', 60.0},
    };
    for (const Case& c : cases) {
        FuelBench bench(makeManager({makeGroup({{100, 60}})}));
        CFuelGage& gauge = bench.add<CFuelGage>(std::string("<eNum>\n1\n<tNum>\n1\n<unId>\nFQ01\n") + c.unit);
        bench.harness.start();
        gauge.Update(0.1);
        // The arguments after the datum are unit, engine and tank. The unit of 0 leaves that
        // number open, while engine 1 and tank 1 match the gauge's own.
        EventMessage message = bench.message(HW::GAUGE, c.datum, 0, 1, 1);
        message.Broadcast('getd', 'FQ01', 0);
        // Starts at a value that no row expects, so a reply that was not written cannot pass for
        // an answer.
        double value = -1.0;
        EXPECT_TRUE(message.GetReal(value)) << c.unit << " " << STag(c.datum).getText();
        EXPECT_DOUBLE_EQ(value, c.answer) << c.unit << " " << STag(c.datum).getText();
        EXPECT_EQ(message.GetReceiver(), &gauge);
    }
}

TEST(FuelSubsystems, AddressesThatNameAnotherUnitEngineOrTankAreRefused)
{
    // A 0 leaves that number open, and a nonzero one must equal the gauge's own. Unit 1 is
    // accepted although the gauge text gives no unit number. A foreign hardware type is refused
    // even when the three numbers are open.
    struct Case {
        int32_t unit;
        int32_t engine;
        int32_t tank;
        HardwareType hardware;
        bool answers;
    } cases[] = {
        {0, 0, 0, HW::GAUGE, true},
        {1, 1, 1, HW::GAUGE, true},
        {2, 0, 0, HW::GAUGE, false},
        {0, 2, 0, HW::GAUGE, false},
        {0, 0, 2, HW::GAUGE, false},
        {0, 0, 0, HW::OTHER, false},
    };
    for (const Case& c : cases) {
        FuelBench bench(makeManager({makeGroup({{100, 60}, {100, 60}}), makeGroup({{100, 60}})}));
        bench.add<CFuelGage>("<eNum>\n1\n<tNum>\n1\n<unId>\nFQ01\n");
        bench.harness.start();
        EventMessage message = bench.message(c.hardware, 0, c.unit, c.engine, c.tank);
        message.Broadcast('getd', 'FQ01', 0);
        // A refused message keeps a null receiver, which is how the sender can tell that nobody
        // answered.
        EXPECT_EQ(message.GetReceiver() != nullptr, c.answers) << c.unit << c.engine << c.tank << c.hardware;
    }
}

TEST(FuelSubsystems, FlowGaugeInEachUnit)
{
    // The flow of 0.01 pounds a second is 36 pounds an hour. Divided by 6 that is 6 gallons an
    // hour, and times 3.78542 it is 22.71252 litres. With the limit at 37 the reading of 36 is
    // low.
    struct Case {
        const char* items;
        double shown;
        int32_t low;
    } cases[] = {
        {"<_gph>\n", 6.0, 0},
        {"<_lph>\n", 22.71252, 0},
        {"<_pph>\n<loFw>\n37\n", 36.0, 1},
        {"<_kph>\n", 1.63296, 0},
        // A flow gauge of a tank reads nothing.
        {"<_gph>\n<tNum>\n1\n", 0.0, 0},
    };
    for (const Case& c : cases) {
        FuelBench bench(makeManager({makeGroup({{100, 60}})}));
        CFuelflowGage& gauge = bench.add<CFuelflowGage>(std::string("<eNum>\n1\n") + c.items);
        bench.harness.start();
        // The flow is set on the group directly and no manager update runs, so the gauge reads the
        // demand itself and not the fuel that was burned.
        bench.group(1).SetFuelFlow(0.01);
        gauge.Update(0.1);
        EXPECT_NEAR(gauge.GetIndication(), c.shown, 1e-9) << c.items;
        // Both sides are reduced to warning or no warning, so an announcer value other than 1
        // counts as no warning whatever it is.
        EXPECT_EQ(gauge.GetLowFlowAnnouncer()->GetValue() == 1, c.low == 1) << c.items;
        // Asked, it answers what it shows.
        EventMessage get = bench.message(HW::GAUGE, 0, 0, 1);
        // The gauge has no <unId> here, so it is addressed by the tag of its class, 'fflw',
        // together with engine 1.
        get.Broadcast('getd', 'fflw', 0);
        double answer = -1.0;
        EXPECT_TRUE(get.GetReal(answer)) << c.items;
        EXPECT_NEAR(answer, c.shown, 1e-9) << c.items;
    }
}

TEST(FuelSubsystems, GroupQuantityGaugeReadsTheTanksWhetherOrNotTheEngineDraws)
{
    // The last two columns are the group's running pump, with 0 for none, and its cutoff, with 0
    // for closed. The expected reading is the same in all three rows, because a gauge must not
    // depend on whether fuel can flow.
    struct Case {
        const char* state;
        int32_t pump;
        int32_t cutoff;
    } cases[] = {
        {"before start, no pump", 0, 1},
        {"cutoff closed", 5, 0},
        {"feeding", 5, 1},
    };
    for (const Case& c : cases) {
        FuelBench bench(makeManager({makeGroup({{100, 30}, {100, 50}}, c.pump, c.cutoff)}));
        CFuelGage& gauge = bench.add<CFuelGage>("<eNum>\n1\n<dUnt>\n_lbs\n");
        bench.harness.start();
        // The manager goes first in each frame, so the gauge reads a group that was already
        // evaluated. No flow is set, so the tanks keep their contents over the three frames.
        for (int frame = 0; frame < 3; ++frame) {
            bench.manager->Update(0.1);
            gauge.Update(0.1);
        }
        // A group reads as the mean of its tanks, (30 + 50) / 2 = 40 pounds, and not as their sum
        // of 80.
        EXPECT_NEAR(gauge.GetQuantity(), 40.0, 1e-9) << c.state;
        EXPECT_NEAR(gauge.GetFraction(), 0.4, 1e-12) << c.state;
    }
}

TEST(FuelSubsystems, EachFlowGaugeShowsItsOwnEngineDuringCrossfeed)
{
    // 72 pph each; engine 1 draws through the crossfeed from engine 2's tanks.
    const double flow = 72.0 / 3600.0;
    // Pump 0 leaves this group without a running pump of its own, and the crossfeed number names
    // group 2 as the partner that supplies it.
    CEngineFuel* own = makeGroup({{100, 100}}, 0);
    own->SetCrossfeedNumber(2);
    FuelBench bench(makeManager({own, makeGroup({{100, 100}}, 5)}));
    CFuelflowGage& first = bench.add<CFuelflowGage>("<eNum>\n1\n<_pph>\n");
    CFuelflowGage& second = bench.add<CFuelflowGage>("<eNum>\n2\n<_pph>\n");
    bench.harness.start();
    bench.manager->SetCrossfeedValve(1, 1);
    // Each frame sets the demands, lets the manager burn them and then reads the gauges. That
    // order lets the gauges catch a manager that moves a demand from one group to the other while
    // burning it.
    for (int frame = 0; frame < 10; ++frame) {
        bench.group(1).SetFuelFlow(flow);
        bench.group(2).SetFuelFlow(flow);
        bench.manager->Update(1.0);
        first.Update(1.0);
        second.Update(1.0);
    }
    // If the demand were booked on the group that feeds, the gauges would show 0 and 144 instead
    // of 72 each.
    EXPECT_NEAR(first.GetIndication(), 72.0, 1e-9);
    EXPECT_NEAR(second.GetIndication(), 72.0, 1e-9);
    // Both demands still come out of the partner's tanks.
    EXPECT_DOUBLE_EQ(bench.group(1).GetTank(1)->GetQuantity(), 100.0);
    // Ten frames of one second with two demands make 20 × 0.02 = 0.4 pounds, so the partner's tank
    // ends at 99.6.
    EXPECT_NEAR(bench.group(2).GetTank(1)->GetQuantity(), 100.0 - 20.0 * flow, 1e-9);
}

TEST(FuelSubsystems, PressureGaugeOfTankOrGroup)
{
    // Only this tank gets a pump pressure. The second tank of the group keeps the fixture's
    // default and is expected to read 0.
    STank pumped{100, 60};
    pumped.pumpPressure = 9;
    // The group shows 9 and not the mean of 4.5, so a tank without pressure does not pull the
    // reading down. 9 is fine against a limit of 8 and low against 10. A low of -1 skips the
    // announcer check, as that row sets no limit.
    struct Case {
        const char* items;
        double shown;
        int32_t low;
    } cases[] = {
        {"<loPs>\n8\n", 9.0, 0},
        {"<loPs>\n10\n", 9.0, 1},
        {"<tNum>\n2\n", 0.0, -1},
    };
    for (const Case& c : cases) {
        FuelBench bench(makeManager({makeGroup({pumped, {100, 60}}, 4)}));
        CFuelPressureGage& gauge = bench.add<CFuelPressureGage>(std::string("<eNum>\n1\n") + c.items);
        bench.harness.start();
        gauge.Update(0.1);
        EXPECT_DOUBLE_EQ(gauge.GetIndication(), c.shown) << c.items;
        // The message names engine 1 but no tank, and the gauge bound to tank 2 still answers it.
        EventMessage get = bench.message(HW::GAUGE, 0, 0, 1);
        get.Broadcast('getd', 'fprs', 0);
        double answer = -1.0;
        EXPECT_TRUE(get.GetReal(answer)) << c.items;
        EXPECT_DOUBLE_EQ(answer, c.shown) << c.items;
        if (c.low >= 0) {
            EXPECT_EQ(gauge.GetLowPressureAnnouncer()->GetValue(), c.low) << c.items;
        }
    }
}

TEST(FuelSubsystems, PumpSwitchRunsItsPumpByPositionOrCircuit)
{
    // Without <crct> the switch position alone runs the pump, even on a dead bus. With <crct> the
    // pump also needs power on the circuit, so the same dead bus keeps it off.
    struct Case {
        const char* items;
        bool deadBus;
        int32_t pumpOn;
    } cases[] = {
        {"<pNum>\n2\n", false, 1},
        {"<pNum>\n2\n<eBus>\nDEAD\n", true, 1},
        // By circuit: a dead bus leaves the pump off although the switch is on.
        {"<pNum>\n2\n<crct>\n<eBus>\nDEAD\n", true, 0},
        {"<pNum>\n2\n<crct>\n<eBus>\nLIVE\n", false, 1},
        // Out of range: clamped.
        {"<pNum>\n7\n", false, 1},
    };
    for (const Case& c : cases) {
        FuelBench bench(makeManager({makeGroup({{100, 60}}, 0)}));
        bench.harness.dependent("DEAD", HW::BUS).SetAddress('DEAD', HW::BUS, 0);
        bench.harness.dependent("LIVE", HW::BUS);
        CFuelPumpControl& pump = bench.add<CFuelPumpControl>(std::string("<eNum>\n1\n") + c.items);
        bench.harness.start();
        // Holds for every row: the pump number 7 is brought down to 2, the highest this switch
        // accepts, so all rows can be checked on pump 2.
        EXPECT_EQ(pump.GetPumpNumber(), 2);
        EXPECT_EQ(bench.group(1).IsPumpOn(2), 0) << c.items;
        // The switch acts on the group inside SetState. No Update runs between the call and the
        // checks, so a change that waits for the next frame would fail here.
        pump.SetState(1);
        EXPECT_EQ(bench.group(1).IsPumpOn(2), c.pumpOn) << c.items;
        EXPECT_EQ(pump.IsPumpOn(), c.pumpOn) << c.items;
        pump.SetState(0);
        EXPECT_EQ(bench.group(1).IsPumpOn(2), 0) << c.items;
    }
}

TEST(FuelSubsystems, PumpSwitchOfATankAndItsMessages)
{
    // Pump 0 starts the group without a running pump, so a pump found on later was turned on by
    // the message.
    FuelBench bench(makeManager({makeGroup({{100, 60}, {100, 60}}, 0)}));
    CFuelPumpControl& pump = bench.add<CFuelPumpControl>("<eNum>\n1\n<tNum>\n2\n<pNum>\n1\n<unId>\nFP02\n");
    bench.harness.start();
    EventMessage set = bench.message(HW::SWITCH);
    set.SetInt(1);
    set.Broadcast('setd', 'FP02', 0);
    // With a tank number the switch drives pump 1 of that tank. The same pump number also exists
    // on the other tank and on the group, and both must stay off.
    EXPECT_EQ(bench.group(1).GetTank(2)->IsPumpOn(1), 1);
    EXPECT_EQ(bench.group(1).GetTank(1)->IsPumpOn(1), 0);
    EXPECT_EQ(bench.group(1).IsPumpOn(1), 0);
    EventMessage get = bench.message(HW::SWITCH);
    get.Broadcast('getd', 'FP02', 0);
    int32_t value = -1;
    EXPECT_TRUE(get.GetInt(value));
    EXPECT_EQ(value, 1);
    // The switch that took the 'setd' also answers the 'getd' with its new state and enters itself
    // as the receiver.
    EXPECT_EQ(get.GetReceiver(), &pump);
    // A switch announces its change.
    ASSERT_FALSE(bench.harness.systems->changes.empty());
    // The recorded change carries the unit tag in its group field. Reading back() relies on the
    // check above that the list is not empty.
    EXPECT_EQ(bench.harness.systems->changes.back().group, static_cast<int32_t>('FP02'));
}

TEST(FuelSubsystems, TankValveChangesOnlyWhatChanges)
{
    // The valve starts open. Setting it to 1 changes nothing and must not be announced, while
    // setting it to 0 is a change and is announced once.
    struct Case {
        int32_t setTo;
        size_t changes;
        int32_t valve;
    } cases[] = {{1, 0, 1}, {0, 1, 0}};
    for (const Case& c : cases) {
        FuelBench bench(makeManager({makeGroup({{100, 60}, {100, 60}})}));
        CFuelTank& valve = bench.add<CFuelTank>("<eNum>\n1\n<tNum>\n2\n<unId>\nTNK2\n");
        bench.harness.start();
        // Taken after start and before the message, since this is the count the row without a
        // change has to find again afterwards.
        const int32_t feeding = bench.group(1).GetFeedingCount();
        // Drops what the start itself may have announced, so the size checked below counts the
        // message alone.
        bench.harness.systems->changes.clear();
        // Found by engine and tank alone, whatever unit and hardware.
        EventMessage set = bench.message(HW::GAUGE, 0, 5, 1, 2);
        set.SetInt(c.setTo);
        set.Broadcast('setd', 'TNK2', 0);
        EXPECT_EQ(bench.harness.systems->changes.size(), c.changes) << c.setTo;
        EXPECT_EQ(bench.group(1).GetTank(2)->IsValveOn(), c.valve);
        // Tank 1 stays open in both rows, so the group has supply even with tank 2 closed, and its
        // feeding count is then 1.
        EXPECT_EQ(bench.group(1).HasFuelSupply(), 1);
        // Unchanged, the group was not touched: its evaluation stands.
        EXPECT_EQ(bench.group(1).GetFeedingCount(), c.changes ? 1 : feeding) << c.setTo;
        EXPECT_EQ(valve.IsValveOn(), c.valve);
    }
}

// The source stands between a consumer and its group: engine demand and APU flow go in, while the
// supply and the cutoff come back out.
TEST(FuelSubsystems, FuelSourceFeedsTheGroupAndSetsTheCutoff)
{
    FuelBench bench(makeManager({makeGroup({{100, 60}})}));
    CFuelSource& source = bench.add<CFuelSource>("<eNum>\n1\n<unId>\nFSR1\n");
    bench.harness.start();
    // The engine's side of the source is called through its role interface, and the APU's side on
    // the class itself.
    CFuelSourceRole& role = source;
    EXPECT_EQ(role.IsFuelAvailable(), 1);
    role.SetDemand(0.02);
    source.SetAPUFlow(0.01);
    // The two flows are added, 0.02 + 0.01, so neither consumer overwrites the other's demand.
    EXPECT_DOUBLE_EQ(bench.group(1).GetFuelFlow(), 0.03);
    EXPECT_EQ(bench.group(1).IsPumpOn(CEngineFuel::kEngineDrivenPump), 1);
    role.SetDemand(0.0);
    source.SetAPUFlow(0.0);
    // The engine-driven pump follows the demand: on while fuel is drawn, and off again once both
    // flows are back at 0.
    EXPECT_EQ(bench.group(1).IsPumpOn(CEngineFuel::kEngineDrivenPump), 0);
    // 'setd' 0 closes the cutoff and tells the change.
    bench.harness.systems->changes.clear();
    EventMessage set = bench.message(HW::SWITCH);
    set.SetInt(0);
    set.Broadcast('setd', 'FSR1', 0);
    EXPECT_EQ(bench.group(1).IsCutoffOn(), 0);
    // A closed cutoff alone makes fuel unavailable, although the tank still holds 60 pounds.
    EXPECT_EQ(role.IsFuelAvailable(), 0);
    ASSERT_EQ(bench.harness.systems->changes.size(), 1u);
    EXPECT_EQ(bench.harness.systems->changes[0].group, static_cast<int32_t>('FSR1'));
    EXPECT_EQ(bench.harness.systems->changes[0].value, 0);
    EventMessage get = bench.message(HW::UNKNOWN);
    get.Broadcast('getd', 'FSR1', 0);
    int32_t value = -1;
    EXPECT_TRUE(get.GetInt(value));
    EXPECT_EQ(value, 0);
}

TEST(FuelSubsystems, UnboundSubsystemsGiveTheirDefaults)
{
    // No fuel manager at all.
    FuelBench bench(nullptr);
    // Unbound parts fall into two kinds. The source reports supply and an open cutoff, so a
    // vehicle without a fuel system does not starve its engine, while gauges, pumps and valves
    // report 0.
    CFuelSource& source = bench.add<CFuelSource>("<eNum>\n1\n");
    CFuelGage& gauge = bench.add<CFuelGage>("<eNum>\n1\n");
    CFuelPumpControl& pump = bench.add<CFuelPumpControl>("<eNum>\n1\n");
    CFuelTank& valve = bench.add<CFuelTank>("<eNum>\n1\n<tNum>\n1\n");
    bench.harness.start();
    EXPECT_EQ(source.HasFuelSupply(), 1);
    EXPECT_EQ(source.IsCutoffOn(), 1);
    // Neither call has a group to write to. They carry no expectation of their own and pass by
    // returning.
    source.SetEngineFlow(1.0);
    source.SetCutoff(0);
    EXPECT_EQ(gauge.GetFraction(), 0.0);
    EXPECT_EQ(gauge.GetQuantity(), 0.0);
    pump.SetState(1);
    EXPECT_EQ(pump.IsPumpOn(), 0);
    valve.SetValve(1);
    EXPECT_EQ(valve.IsValveOn(), 0);
}

TEST(FuelSubsystems, APUFuelSourceBurnsThroughTheSourceItFinds)
{
    // The checks column names the check that must fail: 'ptrFS' when the answering subsystem is
    // not a fuel source, and 'msgFS' when there is no message to send at all.
    struct Case {
        const char* message;
        bool found;
        std::vector<std::string> checks;
    } cases[] = {
        {"<mFS_>\n<bgno>\n<grou>\nFSR1\n<endo>\n", true, {}},
        // The answer is no fuel source.
        {"<mFS_>\n<bgno>\n<grou>\nFQ01\n<endo>\n", false, {"ptrFS"}},
        {"", false, {"msgFS"}},
    };
    for (const Case& c : cases) {
        // Constructed before the subsystems are read and started, so that it is there to collect
        // the checks they fail.
        RecordingChecks checks;
        FuelBench bench(makeManager({makeGroup({{100, 60}})}));
        CFuelSource& source = bench.add<CFuelSource>("<eNum>\n1\n<unId>\nFSR1\n");
        // This gauge exists to answer the second row's message, which makes it a case of a wrong
        // answer and not of no answer.
        bench.add<CFuelGage>("<eNum>\n1\n<unId>\nFQ01\n<hwId>\nUNKNOWN\n");
        CAPUFuelSource& apu = bench.add<CAPUFuelSource>(std::string("<eNum>\n1\n") + c.message);
        bench.harness.start();
        EXPECT_EQ(apu.GetFuelSource(), c.found ? &source : nullptr) << c.message;
        EXPECT_EQ(checks.failed(), c.checks) << c.message;
        // The APU's source binds to no group of its own.
        EXPECT_EQ(apu.GetEngineFuel(), nullptr);
        CAPUFuelSourceRole& role = apu;
        role.Consume(0.005);
        // The 0.005 reaches the group through the source that was found. Without one it goes
        // nowhere, and the group's flow stays 0.
        EXPECT_DOUBLE_EQ(bench.group(1).GetFuelFlow(), c.found ? 0.005 : 0.0) << c.message;
        // Holds in all rows: an APU that found no source counts as supplied, like the other
        // sources without a binding.
        EXPECT_EQ(role.IsFuelAvailable(), 1);
        if (c.found) {
            // With a source the APU passes on its state, so closing that source's cutoff takes the
            // APU's fuel away too.
            source.SetCutoff(0);
            EXPECT_EQ(role.IsFuelAvailable(), 0);
        }
        // Unpowered, it has no fuel whatever the source says.
        apu.SetState(0);
        EXPECT_EQ(role.IsFuelAvailable(), 0);
    }
}

TEST(FuelSubsystems, APUWithoutAnswerWritesToTheLog)
{
    RecordingChecks checks;
    FuelBench bench(makeManager({makeGroup({{100, 60}})}));
    // The log has to be open before start(), because the search for the source and its complaint
    // happen there.
    bench.harness.openLog();
    // No subsystem carries the tag NONE, so the message is sent but comes back unanswered.
    bench.add<CAPUFuelSource>("<eNum>\n1\n<mFS_>\n<bgno>\n<grou>\nNONE\n<endo>\n");
    bench.harness.start();
    const std::string log = bench.harness.systems->logText();
    const size_t unable = log.find("\nUnable to contact FuelSource Subsystem\n");
    const size_t info = log.find("FuelSource Subsystem Info\n");
    ASSERT_NE(unable, std::string::npos) << log;
    ASSERT_NE(info, std::string::npos) << log;
    EXPECT_LT(unable, info);
    // The search starts at the info heading, so a "Group: " written earlier in the log does not
    // count.
    EXPECT_NE(log.find("Group: ", info), std::string::npos) << log;
}

// A fuel subsystem of a type, without the factory (whose creators belong to
// the program's start-up).
CSubsystem* makeFuelSubsystem(const std::string& type)
{
    // The caller owns the returned object. An unknown type falls through to CFuelImbalance at the
    // end, and the GetId check in the round trip catches such a mismatch.
    if (type == "fgag") return new CFuelGage;
    if (type == "fflw") return new CFuelflowGage;
    if (type == "fprs") return new CFuelPressureGage;
    if (type == "fpsw") return new CFuelPumpControl;
    if (type == "edfp") return new CEngineFuelPump;
    if (type == "ftnk") return new CFuelTank;
    if (type == "fsrc") return new CFuelSource;
    if (type == "fAPU") return new CAPUFuelSource;
    if (type == "fmnt") return new CFuelManagement;
    if (type == "xfed") return new CCrossfeedControl;
    return new CFuelImbalance;
}

TEST(FuelSubsystems, EveryClassRoundTripsItsItems)
{
    struct Case {
        const char* type;
        const char* items;
    } cases[] = {
        {"fgag", "<lowF>\n5\n<dUnt>\ngals\n"},
        {"fflw", "<_kph>\n<loFw>\n3\n"},
        {"fprs", "<loPs>\n4\n"},
        {"fpsw", "<pNum>\n2\n<crct>\n"},
        {"edfp", "<pNum>\n1\n<crct>\n"},
        {"ftnk", ""},
        {"fsrc", ""},
        {"fAPU", "<mFS_>\n<bgno>\n<grou>\nFSR1\n<endo>\n"},
        {"fmnt", ""},
        {"xfed", "<posn>\n<bgno>\n<_id_>\nOFF_\n<endo>\n<posn>\n<bgno>\n<_id_>\nLEFT\n<st8t>\n1\n<sact>\n<bgno>\n"
                 "<uNum>\n1\n<st8t>\n1\n<endo>\n<endo>\n"},
        {"fimb", "<mass>\n40\n"},
    };
    for (const Case& c : cases) {
        // Unit, engine 2 and tank 1 are common to all types. They are read by the shared base, so
        // each class has to pass its items on to it.
        const std::string text = std::string("<bgno>\n<unId>\nUNIT\n<eNum>\n2\n<tNum>\n1\n") + c.items + "<endo>\n";
        std::unique_ptr<CSubsystem> source(makeFuelSubsystem(c.type));
        readObject(*source, text, 'sveh');
        for (int32_t mode : sim_test::kModes) {
            const std::string vehicle = writeObject(*source, 'sveh', mode);
            std::unique_ptr<CSubsystem> back(makeFuelSubsystem(c.type));
            EXPECT_EQ(back->GetId(), STag::fromChars(c.type));
            readObject(*back, vehicle, 'sveh', mode);
            // The comparison is between two written forms and not with the text above, because the
            // writer may add items or order them in its own way.
            EXPECT_EQ(writeObject(*back, 'sveh', mode), vehicle) << c.type << " " << mode;
            // The numbers belong to CFuelSubsystem, so the cast also checks that each type in the
            // table derives from it.
            auto* fuel = dynamic_cast<CFuelSubsystem*>(back.get());
            ASSERT_NE(fuel, nullptr) << c.type;
            EXPECT_EQ(fuel->GetEngineNumber(), 2) << c.type;
            EXPECT_EQ(fuel->GetTankNumber(), 1) << c.type;
            // A clone writes the same.
            std::unique_ptr<CSubsystem> copy(back->Clone());
            // The copy is made from the object that was read back, so an item that Clone leaves
            // out shows up as a difference in the stream.
            EXPECT_EQ(writeObject(*copy, 'sveh', mode), vehicle) << c.type << " " << mode;
        }
    }
}

} // namespace
