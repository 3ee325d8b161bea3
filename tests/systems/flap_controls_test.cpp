// Flaps, their gauge, the high-lift devices and the air brake: detents and
// the dump gate, power, the circuit load, the speed limits, cycling and the
// air brake's return and flap coupling.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "controls_fixtures.h"
#include "sim/vehicle_fakes.h"
#include "systems/controls/air_brake.h"
#include "systems/controls/flap_control.h"

namespace {

using controls_test::ControlsBench;
using controls_test::readControl;
using vehicle_test::RecordingChecks;

// A tag, a count, then that many angles in degrees, indexed from 0. The closing newline lets tests
// append further items.
constexpr char kFourDetents[] = "<flpP>\n4\n0\n10\n20\n30\n";

// One control runs through the whole table, so each row starts from the state the previous one
// left and the rows can't be reordered.
TEST(FlapControl, TheDumpGateHoldsTheLastDetents)
{
    // Opening the gate moves the handle only from the last detent below it: from 2 it goes to 3,
    // but after FlapsUp from 2 to 1, OpenGate leaves the detent at 1 and the gate closed.
    // SetDetent respects the gate too: 99 ends at 2 rather than at 3, the end of the table, and -4
    // ends at 0.
    struct Step {
        const char* name;
        std::function<void(CFlapControl&)> act;
        int32_t commanded;
        int32_t gateOpen;
    } steps[] = {
        {"up at 0", [](CFlapControl& f) { f.FlapsUp(); }, 0, 0},
        {"down", [](CFlapControl& f) { f.FlapsDown(); }, 1, 0},
        {"down", [](CFlapControl& f) { f.FlapsDown(); }, 2, 0},
        {"down at the gate", [](CFlapControl& f) { f.FlapsDown(); }, 2, 0},
        {"full at the gate", [](CFlapControl& f) { f.FlapsFull(); }, 2, 0},
        {"open", [](CFlapControl& f) { f.OpenGate(); }, 3, 1},
        {"down at the last", [](CFlapControl& f) { f.FlapsDown(); }, 3, 1},
        {"close", [](CFlapControl& f) { f.CloseGate(); }, 2, 0},
        {"open from below the gate", [](CFlapControl& f) { f.FlapsUp(); f.OpenGate(); }, 1, 0},
        {"retract", [](CFlapControl& f) { f.FlapsRetract(); }, 0, 0},
        {"a detent above the table", [](CFlapControl& f) { f.SetDetent(99); }, 2, 0},
        {"below it", [](CFlapControl& f) { f.SetDetent(-4); }, 0, 0},
    };
    ControlsBench bench;
    CFlapControl& flaps = bench.add<CFlapControl>(std::string(kFourDetents) + "<dump>\n3\n");
    bench.harness.start();
    for (const Step& s : steps) {
        s.act(flaps);
        EXPECT_EQ(flaps.GetCommandedDetent(), s.commanded) << s.name;
        // Without a wire item the control has power, so the actual detent equals the commanded one
        // right after the call, before any Update.
        EXPECT_EQ(flaps.GetActualDetent(), s.commanded) << s.name;
        EXPECT_EQ(flaps.IsGateOpen(), s.gateOpen) << s.name;
    }
    // The handle's moves were published as changes of its address.
    ASSERT_FALSE(bench.harness.systems->changes.empty());
    for (const auto& change : bench.harness.systems->changes) EXPECT_EQ(change.group, static_cast<int32_t>('flap'));
}

TEST(FlapControl, WithoutPowerTheHandleMovesAndTheFlapsWait)
{
    ControlsBench bench;
    CDependent& bus = bench.harness.dependent("BUS1", HW::BUS);
    CFlapControl& flaps =
        bench.add<CFlapControl>(std::string(kFourDetents) + "<timK>\n10\n<flod>\n4.5\n<wire>\n<bgno>\n<wrId>\nBUS1\n"
                                                              "<wrHw>\nBUS\n<endo>\n");
    bench.harness.start();
    bus.SetState(0);
    ASSERT_EQ(flaps.IsOn(), 0);
    flaps.FlapsDown();
    EXPECT_EQ(flaps.GetCommandedDetent(), 1);
    EXPECT_EQ(flaps.GetActualDetent(), 0);
    flaps.Update(1.0);
    EXPECT_EQ(flaps.GetAngle(), 0.0);
    EXPECT_EQ(flaps.GetOwnLoad(), 0.0);

    // With power the flaps run at 10 degrees a second, loading the circuit
    // while they move.
    bus.SetState(1);
    ASSERT_EQ(flaps.IsOn(), 1);
    // The handle isn't moved again: the command given without power was kept, and the actual
    // detent takes it up before the next Update.
    EXPECT_EQ(flaps.GetActualDetent(), 1);
    // From 0, 0.25 s add 2.5 degrees and 0.5 s add 5, giving 7.5. The next 5 would end at 12.5, so
    // the angle stops at 10, and the load is already 0 in the update that arrives.
    const struct {
        double dt;
        double angle;
        double load;
    } updates[] = {{0.25, 2.5, 4.5}, {0.5, 7.5, 4.5}, {0.5, 10.0, 0.0}, {0.5, 10.0, 0.0}};
    for (const auto& u : updates) {
        flaps.Update(u.dt);
        EXPECT_NEAR(flaps.GetAngle(), u.angle, 1e-12);
        EXPECT_EQ(flaps.GetOwnLoad(), u.load) << u.angle;
    }
    // The fraction is taken of the last detent's angle, 30, so flaps at rest in detent 1 give a
    // third.
    EXPECT_NEAR(flaps.GetFraction(), 10.0 / 30.0, 1e-12);
}

TEST(FlapControl, SpeedAboveTheLimitOfTheActualDetentPostsTheWarning)
{
    // The limits are indexed like the detents, 0 means no limit, and a detent past the table's end
    // has none. The limit must be exceeded: 100 knots at 100 posts nothing, 101 does.
    struct Case {
        const char* name;
        const char* speeds;
        int32_t detent;
        double knots;
        int posts;
    } cases[] = {
        {"at the limit", "<flpS>\n2\n0\n100\n", 1, 100.0, 0},
        {"above", "<flpS>\n2\n0\n100\n", 1, 101.0, 1},
        {"no limit at 0", "<flpS>\n2\n0\n100\n", 0, 300.0, 0},
        {"a table shorter than the detents", "<flpS>\n1\n0\n", 1, 300.0, 0},
        {"no table", "", 1, 300.0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ControlsBench bench;
        CFlapControl& flaps = bench.add<CFlapControl>(std::string(kFourDetents) + c.speeds);
        bench.harness.start();
        flaps.SetDetent(c.detent);
        // The body velocity is in feet per second, about 1.689 to a knot, so 101 knots go in as
        // 170.589.
        bench.harness.vehicle.SetBodyAirVelocity(SVector(0.0, 0.0, c.knots * 1.689));
        flaps.Update(0.1);
        ASSERT_EQ(static_cast<int>(bench.posted().size()), c.posts);
        if (c.posts == 0) continue;
        EXPECT_EQ(bench.posted()[0].text, "Exceeded Maximum Airspeed (100) for this flap position");
        EXPECT_EQ(bench.posted()[0].code, 3);
        EXPECT_EQ(bench.posted()[0].type, static_cast<uint32_t>('fSpd'));
        EXPECT_EQ(bench.posted()[0].seconds, 5);
    }
}

TEST(FlapControl, BadTablesAreReportedAndTheControlActsAsOneDetent)
{
    // A count of 0, below 0 or of 1025 is refused, which fails `size` and leaves no detents, so
    // `flapDetents` fails as well. With no table at all only the second fails, and in the last row
    // the detents are good and just the speed table is refused.
    struct Case {
        const char* items;
        std::vector<std::string> checks;
    } cases[] = {
        {"<flpP>\n0\n", {"size", "flapDetents"}},
        {"<flpP>\n-3\n1\n2\n", {"size", "flapDetents"}},
        {"<flpP>\n1025\n1\n", {"size", "flapDetents"}},
        {"", {"flapDetents"}},
        {"<flpP>\n2\n0\n15\n<flpS>\n0\n", {"size"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.items);
        RecordingChecks checks;
        ControlsBench bench;
        CFlapControl& flaps = bench.add<CFlapControl>(std::string(c.items) + "<flod>\n2\n");
        // The item after a bad table is still read.
        EXPECT_EQ(flaps.GetFlapLoad(), 2.0);
        bench.harness.start();
        flaps.FlapsFull();
        flaps.Update(1.0);
        flaps.Update(1.0);
        EXPECT_TRUE(flaps.GetDamageSpeeds().empty());
        // The last row has two good detents, so FlapsFull really moves its flaps; the zeros apply
        // to the rows without a table.
        if (flaps.GetDetents().empty()) {
            EXPECT_EQ(flaps.GetCommandedDetent(), 0);
            EXPECT_EQ(flaps.GetAngle(), 0.0);
            EXPECT_EQ(flaps.GetFraction(), 0.0);
        }
        EXPECT_EQ(RecordingChecks::failed(), c.checks);
    }
}

TEST(FlapGage, ShowsWholeDegreesWhilePowered)
{
    ControlsBench bench;
    // The flaps have no wire while the gauge hangs on BUS1, so switching the bus off stops the
    // gauge alone.
    CFlapControl& flaps = bench.add<CFlapControl>("<flpP>\n2\n0\n15\n<timK>\n2.5\n");
    CDependent& bus = bench.harness.dependent("BUS1", HW::BUS);
    CFlapGage& gauge = bench.add<CFlapGage>("<wire>\n<bgno>\n<wrId>\nBUS1\n<wrHw>\nBUS\n<endo>\n");
    bench.harness.start();
    EXPECT_EQ(gauge.GetFlapControl(), &flaps);
    flaps.FlapsDown();
    flaps.Update(1.0);
    ASSERT_NEAR(flaps.GetAngle(), 2.5, 1e-12);
    gauge.Update(0.1);
    // 2.5 degrees show as 2, and the message answers with the shown value.
    EXPECT_EQ(gauge.GetIndication(), 2.0);
    EXPECT_EQ(bench.ask('flpg', HW::GAUGE), 2.0);
    bus.SetState(0);
    // The flaps run on to 5 degrees here, so an indication still at 2 shows the unpowered gauge
    // keeping its last value.
    flaps.Update(1.0);
    gauge.Update(0.1);
    EXPECT_EQ(gauge.GetIndication(), 2.0);
}

TEST(FlapGage, AMissingFlapControlIsLoggedOrReportedOnce)
{
    for (bool withLog : {false, true}) {
        SCOPED_TRACE(withLog);
        RecordingChecks checks;
        ControlsBench bench;
        if (withLog) bench.harness.openLog();
        CFlapGage& gauge = bench.add<CFlapGage>();
        bench.harness.start();
        // Starting has already tried to connect. The list expected below holds a single entry at
        // most, so neither this second try nor the update may report the check again.
        gauge.Connect();
        gauge.Update(0.1);
        EXPECT_EQ(gauge.GetIndication(), 0.0);
        EXPECT_EQ(RecordingChecks::failed(), withLog ? std::vector<std::string>{} : std::vector<std::string>{"cFlap"});
        const std::string log = bench.harness.systems->logText();
        EXPECT_EQ(log.find("\nUnable to contact FlapControl Subsystem\n") != std::string::npos, withLog) << log;
    }
}

TEST(FlapControl, MessagesAnswerTheAngleOrTheDetent)
{
    ControlsBench bench;
    CFlapControl& flaps = bench.add<CFlapControl>(kFourDetents);
    bench.harness.start();
    // The number in the message is a detent index, not an angle, and its fraction is dropped: 2.9
    // selects 2.
    EXPECT_EQ(bench.setReal('flap', HW::SWITCH, 2.9), 1);
    EXPECT_EQ(flaps.GetCommandedDetent(), 2);
    flaps.Update(0.1);
    EXPECT_EQ(bench.ask('flap', HW::SWITCH), 2.0);
    EXPECT_EQ(bench.ask('flap', HW::SWITCH, 'angl'), 20.0);
    // Another hardware type is no flap control's business.
    EXPECT_EQ(bench.ask('flap', HW::GAUGE), -12345.0);
}

// The direction is part of the state: from 0 it climbs to 2, turns back to 0 and turns again, so
// position 1 can be followed by either neighbour.
TEST(HighLiftControl, CycleTurnsBackAtEitherEnd)
{
    ControlsBench bench;
    CHighLiftControl& slats = bench.add<CHighLiftControl>("<hldP>\n3\n0\n1\n2\n");
    bench.harness.start();
    CHighLiftControlRole& role = slats;
    std::vector<int32_t> seen;
    for (int i = 0; i < 6; ++i) {
        role.NextPosition();
        seen.push_back(role.GetPosition());
    }
    EXPECT_EQ(seen, (std::vector<int32_t>{1, 2, 1, 0, 1, 2}));
    slats.Update(10.0);
    EXPECT_EQ(slats.GetIndication(), 2.0);
    EXPECT_EQ(bench.setInt('hild', HW::HILIFT, 7), 1);
    EXPECT_EQ(bench.ask('hild', HW::HILIFT), 2.0);
}

TEST(HighLiftControl, WithoutPositionsItIsReportedAndStaysAtZero)
{
    RecordingChecks checks;
    ControlsBench bench;
    CHighLiftControl& slats = bench.add<CHighLiftControl>("<hldP>\n0\n");
    bench.harness.start();
    // With no positions there is no end to turn at. Neither cycling nor the update may add to the
    // two checks expected below.
    slats.Cycle();
    slats.Cycle();
    slats.Update(1.0);
    EXPECT_EQ(slats.GetPosition(), 0);
    EXPECT_EQ(slats.GetIndication(), 0.0);
    EXPECT_EQ(RecordingChecks::failed(), (std::vector<std::string>{"size", "positions"}));
}

TEST(AirBrake, ReleasedItRunsBackOneUpdateLater)
{
    ControlsBench bench;
    CAirBrakeControl& brake = bench.add<CAirBrakeControl>("<timK>\n5\n");
    bench.harness.start();
    // Released from the start: nothing out, nothing to run back.
    EXPECT_EQ(brake.GetReturnState(), CAirBrakeControl::kReleased);
    brake.Extend();
    // Half of the travel in each update of 0.1 s.
    const struct {
        const char* name;
        std::function<void(CAirBrakeControl&)> act;
        double command;
        double indication;
    } steps[] = {
        {"held", [](CAirBrakeControl& b) { b.Update(0.1); }, 1.0, 0.5},
        {"held on", [](CAirBrakeControl& b) { b.Update(0.1); }, 1.0, 1.0},
        {"released", [](CAirBrakeControl& b) { b.Release(); b.Update(0.1); }, 1.0, 1.0},
        {"running back", [](CAirBrakeControl& b) { b.Update(0.1); }, 0.5, 0.5},
        {"set while running back", [](CAirBrakeControl& b) { b.SetPosition(0.8); b.Update(0.1); }, 0.8, 0.8},
        {"held there", [](CAirBrakeControl& b) { b.Update(0.1); }, 0.8, 0.8},
        {"stowed", [](CAirBrakeControl& b) { b.Stow(); b.Update(0.1); }, 0.0, 0.3},
    };
    // Release leaves command and indication at 1.0 for its own update; the following one takes
    // both to 0.5. A position set on the way cancels the return, so 0.8 is still held an update
    // later. Stow sets the command to 0 and the indication follows by 0.5, from 0.8 to 0.3.
    for (const auto& s : steps) {
        s.act(brake);
        EXPECT_NEAR(brake.GetCommand(), s.command, 1e-12) << s.name;
        EXPECT_NEAR(brake.GetIndication(), s.indication, 1e-12) << s.name;
    }
}

TEST(AirBrake, FullyOutItOpensTheFlapGate)
{
    ControlsBench bench;
    CFlapControl& flaps = bench.add<CFlapControl>(std::string(kFourDetents) + "<dump>\n3\n");
    CAirBrakeControl& brake =
        bench.add<CAirBrakeControl>("<mFlp>\n<bgno>\n<grou>\nflap\n<user>\nHARDWARE,SWITCH\n<endo>\n");
    bench.harness.start();
    ASSERT_EQ(brake.GetFlapControl(), &flaps);
    // Detent 2 is the last below the gate, from where opening it moves the handle, so each opening
    // shows as 3.
    flaps.SetDetent(2);
    // The gate opens above 0.95: 0.94 and 0.95 keep it closed, 0.96 opens it. Falling back to 0.95
    // closes it and takes the handle back to 2, and a later full extension opens it again.
    const struct {
        double position;
        int32_t detent;
        int32_t gateOpen;
    } steps[] = {{0.94, 2, 0}, {0.96, 3, 1}, {1.0, 3, 1}, {0.95, 2, 0}, {0.5, 2, 0}, {1.0, 3, 1}, {0.0, 2, 0}};
    for (const auto& s : steps) {
        // Without a rate the air brake is where it is set at once.
        brake.SetPosition(s.position);
        brake.Update(0.1);
        EXPECT_EQ(flaps.GetCommandedDetent(), s.detent) << s.position;
        EXPECT_EQ(flaps.IsGateOpen(), s.gateOpen) << s.position;
    }
}

TEST(AirBrake, AnUnansweredFlapMessageIsLoggedOrReportedOnce)
{
    for (bool withLog : {false, true}) {
        SCOPED_TRACE(withLog);
        RecordingChecks checks;
        ControlsBench bench;
        if (withLog) bench.harness.openLog();
        CAirBrakeControl& brake = bench.add<CAirBrakeControl>("<mFlp>\n<bgno>\n<grou>\nflap\n<endo>\n");
        bench.harness.start();
        brake.Connect();
        brake.Extend();
        brake.Update(0.1);
        // Fully out is where the gate would be opened, so this also runs the coupling with no flap
        // control to call.
        EXPECT_EQ(brake.GetIndication(), 1.0);
        EXPECT_EQ(RecordingChecks::failed(), withLog ? std::vector<std::string>{} : std::vector<std::string>{"ptrFlap"});
        const std::string log = bench.harness.systems->logText();
        EXPECT_EQ(log.find("FlapControl Subsystem Info\n") != std::string::npos, withLog) << log;
    }
}

TEST(AirBrake, StepsAndMessages)
{
    ControlsBench bench;
    CAirBrakeControl& brake = bench.add<CAirBrakeControl>("<scal>\n40\n<step>\n0.1\n");
    bench.harness.start();
    CAirBrakeControlRole& role = brake;
    role.StepOut();
    role.StepOut();
    EXPECT_NEAR(brake.GetCommand(), 0.2, 1e-12);
    EXPECT_NEAR(bench.ask('abrk', HW::OTHER), 0.2, 1e-12);
    // The scale converts both ways: 0.2 of 40 reads as 8, and an angle of 20 sets 20 / 40 = 0.5. A
    // plain value is a position and is limited, so 3.0 ends at 1.0.
    EXPECT_NEAR(bench.ask('abrk', HW::OTHER, 'angl'), 8.0, 1e-12);
    EXPECT_EQ(bench.setReal('abrk', HW::OTHER, 20.0, 'angl'), 1);
    EXPECT_NEAR(brake.GetCommand(), 0.5, 1e-12);
    EXPECT_EQ(bench.setReal('abrk', HW::OTHER, 3.0), 1);
    EXPECT_EQ(brake.GetCommand(), 1.0);
    brake.SetStep(9.0);
    EXPECT_EQ(brake.GetStep(), 0.25);
}

} // namespace
