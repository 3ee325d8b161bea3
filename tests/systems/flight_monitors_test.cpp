// The stall warning and identification, the on-ground, altitude and speed
// monitors, and the thrust reverser.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "controls_fixtures.h"
#include "engine_fixtures.h"
#include "sim/airplane/aero_center.h"
#include "sim/vehicle_fakes.h"
#include "systems/controls/flight_monitors.h"
#include "systems/controls/thrust_reverse.h"

namespace {

using controls_test::ControlsBench;
using controls_test::ControlsBenchOf;
using controls_test::GroundAirplane;
using vehicle_test::RecordingChecks;

// An airplane with the wing "wing" (stall angle 16) flying at the speed.
struct StallBench {
    // The default of 100 ft/s is above the speed under which the stall warning keeps silent, so
    // tests that don't care about speed needn't give one. The wing comes first, as units find it
    // by name at the start.
    explicit StallBench(double speed = 100.0)
    {
        controls_test::giveWing(bench.harness.vehicle);
        bench.harness.vehicle.SetAirspeed(speed);
    }
    // Looked up by name at each call. The constructor has given the wing, so the pointer is there
    // to follow.
    CAeroCenter& wing() { return *bench.harness.vehicle.FindWingSection(VRKStr("wing")); }
    ControlsBenchOf<GroundAirplane> bench;
};

// The onset is 16 degrees times the factor, by default 0.7, so 11.2. The amount is (angle - onset)
// / (16 - onset) held to 0..1: at 13.6 it is 2.4 / 4.8 = 0.5. With a factor of 1.5 the onset is
// 24, so 20 degrees is silent although it is past the wing's stall angle. 20 knots are 33.78 ft/s,
// hence the two speeds at the edge.
TEST(StallWarning, TheAmountRunsThroughTheBandAboveTheOnset)
{
    struct Case {
        const char* factor;
        double speed;
        double angle;
        int32_t stalling;
        double amount;
    } cases[] = {
        {"", 100.0, 11.0, 0, 0.0},
        {"", 100.0, 13.6, 1, 0.5},
        {"", 100.0, 16.0, 1, 1.0},
        {"", 100.0, 25.0, 1, 1.0},
        // Below 20 knots it is silent at any angle.
        {"", 33.7, 16.0, 0, 0.0},
        {"", 33.78, 16.0, 1, 1.0},
        // A factor of 1 or more leaves no band: past the onset is all.
        {"<_nf_>\n1\n", 100.0, 16.0, 1, 1.0},
        {"<_nf_>\n1\n", 100.0, 15.9, 0, 0.0},
        {"<_nf_>\n1.5\n", 100.0, 24.0, 1, 1.0},
        {"<_nf_>\n1.5\n", 100.0, 20.0, 0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.factor) + std::to_string(c.speed) + " " + std::to_string(c.angle));
        RecordingChecks checks;
        StallBench stall(c.speed);
        CStallWarning& warning = stall.bench.add<CStallWarning>(std::string("<wing>\nwing\n") + c.factor);
        stall.bench.harness.start();
        EXPECT_TRUE(RecordingChecks::failed().empty());
        // Stops the case if the warning bound another wing, since the angle set next would then
        // not reach it.
        ASSERT_EQ(warning.GetWing(), &stall.wing());
        stall.wing().SetAngleOfAttack(c.angle);
        EXPECT_EQ(warning.IsStalling(), c.stalling);
        EXPECT_NEAR(warning.GetStallAmount(), c.amount, 1e-6);
        EXPECT_NEAR(stall.bench.ask('stal', HW::OTHER), c.amount, 1e-6);
        // The airplane asks through the role it bound.
        double level = -1.0;
        EXPECT_EQ(stall.bench.harness.vehicle.IsStallWarningActive(&level), c.amount > 0.0 ? 1 : 0);
        EXPECT_NEAR(level, c.amount, 1e-6);
    }
}

// A missing link must leave the warning harmless: one report, and an amount of 0 at any angle.
// Without an airplane only that is reported, not the wing as well.
TEST(StallWarning, WithoutAnAirplaneOrItsWingItIsReportedOnceAndSilent)
{
    {
        // The braces end this recorder and its bench before the loop below makes its own.
        RecordingChecks checks;
        ControlsBench bench;
        CStallWarning& warning = bench.add<CStallWarning>("<wing>\nwing\n");
        bench.harness.start();
        // A second try after the one made at the start; the list compared next must still hold a
        // single name.
        warning.Connect();
        EXPECT_EQ(RecordingChecks::failed(), std::vector<std::string>{"airplane"});
        EXPECT_EQ(warning.GetStallAmount(), 0.0);
    }
    // A name that no wing has and no name at all come to the same report.
    for (const char* items : {"<wing>\nflap\n", ""}) {
        RecordingChecks checks;
        StallBench stall;
        CStallWarning& warning = stall.bench.add<CStallWarning>(items);
        stall.bench.harness.start();
        warning.Connect();
        EXPECT_EQ(RecordingChecks::failed(), std::vector<std::string>{"wing"}) << items;
        // Far past the stall angle: a warning that had bound the wing after all would show an
        // amount of 1.
        stall.wing().SetAngleOfAttack(30.0);
        EXPECT_EQ(warning.GetStallAmount(), 0.0);
    }
}

TEST(StallIdent, ThePusherHoldsForTwoSeconds)
{
    struct Step {
        const char* name;
        double angle;
        double dt;
        int shaker;
        int pusher;
        int32_t announced;
    } steps[] = {
        {"quiet", 5.0, 0.5, 0, 0, 0},
        {"warning", 13.6, 0.5, 1, 0, 1},
        // An amount of 0.95.
        {"pushing", 15.76, 0.5, 0, 1, 1},
        {"stall over, still pushing", 5.0, 1.0, 0, 1, 1},
        {"a second later", 5.0, 0.9, 0, 1, 1},
        {"still under 2 s", 5.0, 0.2, 0, 1, 1},
        {"released", 5.0, 0.5, 0, 0, 0},
    };
    StallBench stall;
    CStallIdent& ident = stall.bench.add<CStallIdent>("<wing>\nwing\n");
    stall.bench.harness.start();
    CAirplane& airplane = stall.bench.harness.vehicle;
    // No new bench per step: the pusher's timer has to carry over from one row to the next.
    for (const Step& s : steps) {
        stall.wing().SetAngleOfAttack(s.angle);
        ident.Update(s.dt);
        EXPECT_EQ(airplane.GetStickShaker(), s.shaker) << s.name;
        EXPECT_EQ(airplane.GetStickPusher(), s.pusher) << s.name;
        ASSERT_NE(ident.GetShakerAnnouncer(), nullptr);
        EXPECT_EQ(ident.GetShakerAnnouncer()->GetValue(), s.announced) << s.name;
        EXPECT_EQ(ident.GetPusherAnnouncer()->GetValue(), s.announced) << s.name;
    }
    EXPECT_EQ(ident.GetShakerAnnouncer()->GetId(), STag('shak'));
    EXPECT_EQ(ident.GetPusherAnnouncer()->GetId(), STag('push'));
}

// Losing power ends the push at once: the second update comes 0.1 second after the first, long
// before the two-second hold would run out.
TEST(StallIdent, UnpoweredItClearsBothFlags)
{
    StallBench stall;
    CStallIdent& ident = stall.bench.add<CStallIdent>("<wing>\nwing\n");
    stall.bench.harness.start();
    stall.wing().SetAngleOfAttack(16.0);
    ident.Update(0.1);
    // Without a push under way the checks for cleared flags below would prove nothing.
    ASSERT_EQ(stall.bench.harness.vehicle.GetStickPusher(), 1);
    ident.SetState(0);
    ident.Update(0.1);
    EXPECT_EQ(stall.bench.harness.vehicle.GetStickPusher(), 0);
    EXPECT_EQ(stall.bench.harness.vehicle.GetStickShaker(), 0);
    EXPECT_EQ(ident.GetPusherAnnouncer()->GetValue(), 0);
    // A copy has announcers of its own.
    std::unique_ptr<CSubsystem> copy(ident.Clone());
    auto* copied = dynamic_cast<CStallIdent*>(copy.get());
    ASSERT_NE(copied, nullptr);
    // If the two shared an announcer, an update of the copy would overwrite the original's value.
    EXPECT_NE(copied->GetShakerAnnouncer(), ident.GetShakerAnnouncer());
    EXPECT_EQ(copied->GetShakerAnnouncer()->GetId(), STag('shak'));
}

// A limit must be exceeded, not just reached: 5000 against 5000 gives 0, and so does 168.9 ft/s,
// which is 100 knots at 1.689. With AGL the height above ground counts, so 900 feet of altitude
// with 499 above ground gives 0. The mode is compared by case: "agl" falls back to the altitude of
// 400, under the limit of 500.
TEST(FlightMonitors, StatesFollowTheVehicle)
{
    struct Case {
        const char* name;
        uint32_t type;
        const char* items;
        bool onGround;
        double altitude;
        double aboveGround;
        double speed;
        int32_t state;
    } cases[] = {
        {"on the ground", 'ognd', "", true, 0.0, 0.0, 0.0, 1},
        {"airborne", 'ognd', "", false, 0.0, 0.0, 0.0, 0},
        {"above the altitude", 'altm', "<aLim>\n5000\n", false, 5001.0, 100.0, 0.0, 1},
        {"at the altitude", 'altm', "<aLim>\n5000\n", false, 5000.0, 6000.0, 0.0, 0},
        {"above the height", 'altm', "<aLim>\n500\n<mode>\nAGL\n", false, 400.0, 501.0, 0.0, 1},
        {"below the height", 'altm', "<aLim>\n500\n<mode>\nAGL\n", false, 900.0, 499.0, 0.0, 0},
        {"a mode of other case", 'altm', "<aLim>\n500\n<mode>\nagl\n", false, 400.0, 501.0, 0.0, 0},
        {"above the speed", 'spdm', "<sLim>\n100\n", false, 0.0, 0.0, 169.0, 1},
        {"at the speed", 'spdm', "<sLim>\n100\n", false, 0.0, 0.0, 168.9, 0},
        {"true speed", 'spdm', "<sLim>\n100\n<mode>\nKTAS\n", false, 0.0, 0.0, 170.0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ControlsBench bench;
        // The three monitors are checked through their common base; the bench returns a reference
        // to the unit it added, and only its address is kept here.
        CDependent* monitor = nullptr;
        if (c.type == 'ognd') monitor = &bench.add<COnGroundMonitor>(c.items);
        else if (c.type == 'altm') monitor = &bench.add<CAltitudeMonitor>(c.items);
        else monitor = &bench.add<CSpeedMonitor>(c.items);
        bench.harness.start();
        EXPECT_EQ(monitor->GetHardwareType(), HW::STATE);
        // The vehicle is placed after the start, so the state must come from the Update that
        // follows.
        bench.harness.vehicle.PutOnGround(c.onGround);
        bench.harness.vehicle.PlaceAt(c.altitude, c.aboveGround);
        bench.harness.vehicle.SetAirspeed(c.speed);
        monitor->Update(0.1);
        EXPECT_EQ(monitor->GetState(), c.state);
        // Others read it by address.
        EXPECT_EQ(bench.ask(c.type, HW::STATE), c.state);
        // An update that changes the state must not show up as a change in the systems container.
        EXPECT_TRUE(bench.harness.systems->changes.empty());
    }
}

// Toggle answers 1 only if the reverser starts to move. It needs an idle throttle, 0.05 being too
// much already, and in the air it also needs the <_Air> item. The engine is told -1 in transit, 1
// when deployed and 0 when stowed.
TEST(ThrustReverser, DeploysAtIdleAndTellsTheEngine)
{
    struct Case {
        const char* name;
        const char* items;
        double throttle;
        int answer;
        int32_t state;
        double reverser;
    } cases[] = {
        {"at idle", "<dTim>\n2\n<_Air>\n", 0.0, 1, CThrustReverseControl::kDeploying, -1.0},
        {"throttle up", "<dTim>\n2\n<_Air>\n", 0.05, 0, CThrustReverseControl::kStowed, 0.0},
        {"in the air", "<dTim>\n2\n", 0.0, 0, CThrustReverseControl::kStowed, 0.0},
        // Without a period it is deployed in the same call.
        {"no period", "<_Air>\n", 0.0, 1, CThrustReverseControl::kDeployed, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine_test::EngineBench bench;
        CThrustReverseControl& reverser = bench.add<CThrustReverseControl>(c.items);
        bench.harness.start();
        bench.engine().throttleSet = c.throttle;
        // Called through the role's interface, so the role's view and the unit's own getters are
        // checked on one object.
        CThrustReverseControlRole& role = reverser;
        EXPECT_EQ(role.Toggle(), c.answer);
        // Holds for refused toggles too: the toggle arms the reverser even when it doesn't move.
        EXPECT_EQ(reverser.IsArmed(), 1);
        EXPECT_EQ(reverser.GetReverserState(), c.state);
        EXPECT_EQ(bench.engine().reverserSet, c.reverser);
        // The role's value is 1 only when fully deployed; in transit it reads 0 like a stowed one.
        EXPECT_EQ(*role.GetValue(), c.state == CThrustReverseControl::kDeployed ? 1.0 : 0.0);
    }
}

// The fraction is the time over the period: 1.0 / 2 = 0.5, then 0.75, then 1.0. At exactly 2
// seconds the reverser still counts as deploying; the period has to be exceeded, so the small
// fourth step completes it and only then is the engine told 1.
TEST(ThrustReverser, ATwoSecondReverserIsHalfOutAfterOneSecond)
{
    engine_test::EngineBench bench;
    CThrustReverseControl& reverser = bench.add<CThrustReverseControl>("<dTim>\n2\n<_Air>\n");
    bench.harness.start();
    ASSERT_EQ(reverser.Toggle(), 1);
    const struct {
        double dt;
        double fraction;
        int32_t state;
        double engine;
    } steps[] = {
        {1.0, 0.5, CThrustReverseControl::kDeploying, -1.0},
        {0.5, 0.75, CThrustReverseControl::kDeploying, -1.0},
        {0.5, 1.0, CThrustReverseControl::kDeploying, -1.0},
        {0.1, 1.0, CThrustReverseControl::kDeployed, 1.0},
    };
    for (const auto& s : steps) {
        reverser.Update(s.dt);
        EXPECT_NEAR(reverser.GetIndication(), s.fraction, 1e-6);
        EXPECT_EQ(reverser.GetReverserState(), s.state);
        EXPECT_EQ(bench.engine().reverserSet, s.engine);
    }
    // In transit the toggle answers 0; deployed, it stows.
    EXPECT_EQ(reverser.Toggle(), 1);
    // The toggle just before has started the stowing, so this one meets a reverser in transit.
    EXPECT_EQ(reverser.Toggle(), 0);
    reverser.Update(1.0);
    EXPECT_NEAR(reverser.GetIndication(), 0.5, 1e-6);
    // 2.5 seconds in all, past the period, so the stowing ends within this one update.
    reverser.Update(1.5);
    EXPECT_EQ(reverser.IsStowed(), 1);
    EXPECT_EQ(bench.engine().reverserSet, 0.0);
}

// Each reverser serves the engine in its <eNum>, and the last argument of a message picks the unit
// by that number, so arming number 2 leaves number 1 alone. With no period given, a deployment is
// complete when the call returns, and no Update is needed.
TEST(ThrustReverser, MessagesAnswerItsStateAndArmIt)
{
    engine_test::EngineBench bench(2);
    CThrustReverseControl& first = bench.add<CThrustReverseControl>("<eNum>\n1\n<_Air>\n");
    CThrustReverseControl& second = bench.add<CThrustReverseControl>("<eNum>\n2\n<_Air>\n");
    bench.harness.start();
    EXPECT_EQ(bench.setInt('trev', HW::UNKNOWN, 1, '_Arm', 2), 1);
    EXPECT_EQ(first.IsArmed(), 0);
    EXPECT_EQ(second.IsArmed(), 1);
    EXPECT_EQ(second.Deploy(), 1);
    EXPECT_EQ(bench.ask('trev', HW::UNKNOWN, 'Rvrs', 0, 2), 1.0);
    EXPECT_EQ(bench.ask('trev', HW::UNKNOWN, 'Unlk', 0, 1), 0.0);
    // Datum 0 is the position itself. 1.7 is taken and limited to 1.0.
    EXPECT_EQ(bench.setReal('trev', HW::UNKNOWN, 1.7, 0, 1), 1);
    EXPECT_EQ(first.GetPosition(), 1.0);
    EXPECT_EQ(bench.ask('trev', HW::UNKNOWN, 0, 0, 1), 1.0);
    ASSERT_NE(first.GetAnnouncer(), nullptr);
    EXPECT_EQ(first.GetAnnouncer()->GetId(), STag('revr'));
}

} // namespace
