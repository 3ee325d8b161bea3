// The gyroscopic and magnetic instruments on a vehicle whose motion the test
// scripts: the attitude indicator's spin-up, tumbling and erection, the
// directional gyro's drift, alignment and knob, the turn coordinator's
// needle and ball, and the compass's errors and swing.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "instrument_fixtures.h"
#include "shell/startup/settings.h"
#include "systems/instruments/gyros.h"

namespace {

using container_test::entry;
using instrument_test::reported;
using vehicle_test::RecordingChecks;
using instrument_test::InstrumentBench;
using instrument_test::kDegree;

// A battery drives the wired instruments electrically; a switch, which
// stays where it is put, can cut them off.
const std::string kBattery = entry("batt", "<unId>\nBAT1\n");
// Items take their positions in reading order, counted from 1, so the drive put first is at 1 and
// the instrument behind it at 2. The state of 1 starts the switch closed.
const std::string kSwitch = entry("dpnd", "<unId>\nSW01\n<hwId>\nSWITCH\n<st8t>\n1\n");

// ---------------------------------------------------------------- attitude indicator

TEST(AttitudeIndicator, SpinsUpWithItsHorizonCircling)
{
    // The spin state runs from 1, at rest, down to 0. A negative roll marks a row whose indicated
    // angles are not checked.
    struct Case {
        int updatesPerSecond;
        double spin;
        double tumble;
        double roll;
        double pitch;
    };
    // 1/30 s: s = (29/30)^30; the continuous solution e^-1 and 33.109° is
    // approached by finer steps.
    const Case cases[] = {
        {30, 0.36166, 34.465, 9.210, 13.418},
        {1000, 0.36770, 33.149, -1.0, -1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.updatesPerSecond);
        InstrumentBench bench;
        bench.start(kBattery + entry("atti", "<batt>\nBAT1\n<timK>\n1\n<prat>\n90\n"));
        auto& horizon = bench.at<CAttitudeIndicator>(2);
        // Before the first update both angles read 45, which is not yet a point on the circle that
        // the later readings follow.
        EXPECT_EQ(horizon.GetIndicatedPitch(), 45.0);
        EXPECT_EQ(horizon.GetIndicatedRoll(), 45.0);
        // One second in either step size. Each update multiplies the spin state by 1 - dt * timK,
        // then turns the tumble angle by prat * dt * (1 - s), so the circling gathers pace as s
        // falls. At 30 updates the sum of (1 - s) * dt is 0.38294, and 90 times that is 34.465°.
        bench.frames(c.updatesPerSecond, 1.0 / c.updatesPerSecond);
        EXPECT_NEAR(horizon.GetSpinState(), c.spin, 0.00001);
        EXPECT_NEAR(horizon.GetTumbleAngle(), c.tumble, 0.001);
        if (c.roll >= 0.0) {
            // The horizon lies on a circle of radius 45 * s: 45 * 0.36166 = 16.275, whose sine
            // part at 34.465° is the roll, 9.210, and whose cosine part is the pitch, 13.418.
            EXPECT_NEAR(horizon.GetIndicatedRoll(), c.roll, 0.001);
            EXPECT_NEAR(horizon.GetIndicatedPitch(), c.pitch, 0.001);
            EXPECT_NEAR(bench.ask('roll'), c.roll, 0.001);
            EXPECT_NEAR(bench.ask('pich'), c.pitch, 0.001);
        }
    }
    EXPECT_NEAR(std::exp(-1.0), 0.36788, 0.00001);
}

// Spin-up decays towards 0 without reaching it, so below 0.05 a steady run to -1 takes over,
// during which the horizon erects. Arriving there sets the state to exactly 0, which means erect.
TEST(AttitudeIndicator, ErectsOverTenAndAHalfSecondsOntoTheAttitude)
{
    InstrumentBench bench;
    bench.start(kBattery + entry("atti", "<batt>\nBAT1\n<timK>\n1\n"));
    bench.script->setAttitude(10.0, 0.0, -20.0);
    bench.vehicle->SetBodyAirVelocity(SVector(0.0, 0.0, 150.0));
    auto& horizon = bench.at<CAttitudeIndicator>(2);
    // With a lag of 1 each update keeps 95% of the state, so the spin-up loop ends after 59
    // updates at about 0.0485. The erection from there takes about 10.485 s.
    const double dt = 0.05;
    while (horizon.GetSpinState() >= 0.05) bench.frames(1, dt);
    const double start = horizon.GetSpinState();
    // Counted from the hand-over, not from the start. The last step may overshoot -1, so the
    // duration is only good to one dt.
    int updates = 0;
    double half = 0.0;
    // The cap of 1000 updates, 50 s, makes a horizon that never erects fail the checks below
    // instead of hanging the test.
    while (horizon.GetSpinState() != 0.0 && updates < 1000) {
        bench.frames(1, dt);
        ++updates;
        // The state moves 0.005 an update, so a window of half a step either side of -0.5 catches
        // the update nearest the middle. Being off by up to 0.0025 there shifts a 10° pitch by
        // 0.025°, which is why the check allows 0.03.
        if (std::fabs(horizon.GetSpinState() + 0.5) < 0.5 * dt * 0.1) half = horizon.GetIndicatedPitch();
    }
    // From s to -1 at 0.1 a second.
    EXPECT_NEAR(updates * dt, (start + 1.0) / 0.1, dt + 1e-9);
    EXPECT_NEAR(half, 5.0, 0.03) << "half erect";
    EXPECT_NEAR(horizon.GetIndicatedPitch(), 10.0, 1e-9);
    EXPECT_NEAR(horizon.GetIndicatedRoll(), -20.0, 1e-9);
    // Erect on the ground: 0 and 0 whatever the slope.
    bench.vehicle->SetBodyAirVelocity(SVector(0.0, 0.0, 0.5));
    // The scripted attitude is still 10° and -20°, so the drop in forward speed alone brings the
    // horizon level.
    bench.frames(1, dt);
    EXPECT_EQ(horizon.GetIndicatedPitch(), 0.0);
    EXPECT_EQ(horizon.GetIndicatedRoll(), 0.0);
}

TEST(AttitudeIndicator, LowSuctionMakesAnErectHorizonSluggish)
{
    struct Case {
        const char* name;
        double rpm;
        double pitch;
    };
    // Erect at once (a very fast lag), then the aircraft pitches up 10°.
    const Case cases[] = {
        {"in the green", 1500.0, 10.0},
        {"low", 1000.0, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InstrumentBench bench;
        bench.engines(1);
        bench.setRpm(1, c.rpm);
        bench.start(entry("suct", "<pump>\n<bgno>\n<endo>\n") + entry("atti", "<timK>\n1000\n"));
        bench.vehicle->SetBodyAirVelocity(SVector(0.0, 0.0, 150.0));
        // This update runs while the aircraft is level. A lag of 1000 over 0.1 s takes the spin
        // state straight to 0, which skips the slow erection, so the pitch change below tests
        // nothing but how the erect horizon follows.
        bench.frames(1, 0.1);
        auto& horizon = bench.at<CAttitudeIndicator>(2);
        ASSERT_EQ(horizon.GetSpinState(), 0.0);
        bench.script->setAttitude(10.0, 0.0, 0.0);
        // A single update: with good suction the horizon covers the whole 10°, with low suction a
        // tenth of the gap, 1°.
        bench.frames(1, 0.1);
        EXPECT_NEAR(horizon.GetIndicatedPitch(), c.pitch, 1e-9);
    }
}

TEST(AttitudeIndicator, ALostDriveFollowsEverMoreSluggishlyThenRunsDown)
{
    InstrumentBench bench;
    bench.start(kSwitch + entry("atti", "<swch>\nSW01\n<timK>\n1000\n<prat>\n90\n"));
    bench.vehicle->SetBodyAirVelocity(SVector(0.0, 0.0, 150.0));
    auto& horizon = bench.at<CAttitudeIndicator>(2);
    bench.frames(1, 0.1);
    ASSERT_EQ(horizon.GetSpinState(), 0.0);
    // Opening the switch takes the drive away from an erect gyro. The state then falls from 0 by
    // 0.1 a second, through the same negative range as an erection, but ends in a run-down and not
    // at 0.
    bench.at<CDependent>(1).SetState(0);
    bench.frames(50, 0.1);
    EXPECT_NEAR(horizon.GetSpinState(), -0.5, 1e-9);
    // Reaching -1 starts the run-down.
    int more = 0;
    // The state turns positive only when the run-down begins. Another 50 updates of 0.01 lead from
    // -0.5 to -1, and rounding in the sum can cost one more, hence 50 or 51.
    while (horizon.GetSpinState() <= 0.0 && more < 200) {
        bench.frames(1, 0.1);
        ++more;
    }
    EXPECT_GE(more, 50);
    EXPECT_LE(more, 51);
    // The run-down starts just above 0, because exactly 0 would mean erect.
    EXPECT_NEAR(horizon.GetSpinState(), 0.001, 1e-12);
    bench.frames(1, 0.1);
    EXPECT_NEAR(horizon.GetSpinState(), 1.0, 1e-12) << "the very fast lag stops it at once";
    // At a spin state of 1 the circle has its full radius of 45. Only the radius is checked, so
    // the tumble angle does not matter.
    EXPECT_NEAR(horizon.GetIndicatedRoll() * horizon.GetIndicatedRoll() +
                    horizon.GetIndicatedPitch() * horizon.GetIndicatedPitch(),
        45.0 * 45.0, 1e-6);
}

// ---------------------------------------------------------------- directional gyro

TEST(DirectionalGyro, DriftsByItsLagRateUnlessTheSettingForbids)
{
    struct Case {
        int32_t noDrift;
        const char* items;
        double drifted;
    };
    const Case cases[] = {
        {0, "<timK>\n0.25\n", 15.0},
        {1, "<timK>\n0.25\n", 0.0},
        {0, "", 0.0},
        {0, "<timK>\n-0.5\n", -30.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.noDrift << " " << c.items);
        // The drift setting is a global, so it is put back after each row and cannot leak into
        // other tests.
        test_support::RestoredValue<int32_t> setting{noGyroDrift};
        noGyroDrift = c.noDrift;
        InstrumentBench bench;
        bench.script->setAttitude(0.0, 100.0, 0.0);
        bench.start(kBattery + entry("gyro", std::string("<batt>\nBAT1\n") + c.items));
        // 480 updates of 0.125 s make one minute, so a lag of 0.25° a second drifts 15° and -0.5
        // drifts -30°.
        bench.frames(480, 0.125);
        EXPECT_NEAR(bench.ask('yaw_'), 100.0 + c.drifted, 1e-6);
    }
}

TEST(DirectionalGyro, FollowsTurnsThroughNorthAndAlignsAtItsRate)
{
    InstrumentBench bench;
    bench.script->setAttitude(0.0, 350.0, 0.0);
    bench.start(kBattery + entry("gyro", "<batt>\nBAT1\n<aRat>\n20\n"));
    auto& gyro = bench.at<CDirectionalGyro>(2);
    bench.frames(1, 0.125);
    EXPECT_NEAR(gyro.GetIndicatedHeading(), 350.0, 1e-9);
    bench.script->setAttitude(0.0, 10.0, 0.0);
    bench.frames(1, 0.125);
    EXPECT_NEAR(gyro.GetIndicatedHeading(), 10.0, 1e-9) << "+20, not -340";
    // Misaligned by 30°, auto alignment closes it in 1.5 s.
    gyro.AdjustGyroHeading(30.0);
    // Without auto alignment the offset stays through an update: 10° of heading plus the 30° reads
    // 40°.
    bench.frames(1, 0.125);
    ASSERT_NEAR(gyro.GetIndicatedHeading(), 40.0, 1e-9);
    gyro.SetAutoAlign(1);
    // Six updates are 0.75 s, which at 20° a second closes 15°: 40 to 25, then 25 to 10. The last
    // four updates show that it stops there without overshooting.
    bench.frames(6, 0.125);
    EXPECT_NEAR(gyro.GetIndicatedHeading(), 25.0, 1e-9);
    bench.frames(6, 0.125);
    EXPECT_NEAR(gyro.GetIndicatedHeading(), 10.0, 1e-9);
    bench.frames(4, 0.125);
    EXPECT_NEAR(gyro.GetIndicatedHeading(), 10.0, 1e-9);
}

TEST(DirectionalGyro, TheKnobMovesTheCardDrivenOrNot)
{
    struct Case {
        int32_t knob;
        const char* items;
        double heading;
    };
    const Case cases[] = {
        {'incr', "", 91.0},
        {'decr', "", 89.0},
        {'incr', "<step>\n5\n", 95.0},
        {'decr', "<step>\n5\n<st8t>\n0\n", 85.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.items);
        InstrumentBench bench;
        bench.script->setAttitude(0.0, 90.0, 0.0);
        bench.start(kBattery + entry("gyro", std::string("<batt>\nBAT1\n") + c.items));
        // Lets the card take up the heading of 90° first. The knob's step is then read back with
        // no further update, 1° unless the item gives its own.
        bench.frames(1, 0.125);
        EXPECT_EQ(bench.setInt('dgyr', c.knob), 1);
        EXPECT_NEAR(bench.ask('yaw_'), c.heading, 1e-9);
    }
    // Other knob values are not the gyro's.
    InstrumentBench bench;
    bench.start(kBattery + entry("gyro", "<batt>\nBAT1\n"));
    // A result other than 1 means that the message was not taken.
    EXPECT_NE(bench.setInt('dgyr', 'left'), 1);
}

// ---------------------------------------------------------------- turn coordinator

TEST(TurnCoordinator, TheNeedleReadsStandardRatesUpToFive)
{
    struct Case {
        double degreesPerSecond;
        double speed;
        double needle;
    };
    const Case cases[] = {
        {3.0, 150.0, 1.0}, {1.5, 150.0, 0.5}, {-6.0, 150.0, -2.0}, {15.0, 150.0, 5.0},
        {20.0, 150.0, 5.0}, {-40.0, 150.0, -5.0}, {3.0, 0.5, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.degreesPerSecond << " at " << c.speed);
        InstrumentBench bench;
        bench.start(entry("turn"));
        bench.vehicle->SetBodyAirVelocity(SVector(0.0, 0.0, c.speed));
        bench.vehicle->SetBodyAngularVelocity(SVector(0.0, c.degreesPerSecond * kDegree, 0.0));
        bench.frames(1, 0.125);
        // The needle is the yaw rate divided by 3° a second and held within 5 either way: 20 / 3 =
        // 6.67 reads 5. At a forward speed of 0.5 it rests at 0 even in a turn.
        EXPECT_NEAR(bench.ask('turn'), c.needle, 0.0005);
    }
}

TEST(TurnCoordinator, TheBallNeedsForwardSpeedAndStaysWithinItsLimits)
{
    struct Case {
        double forward;
        double yawRate;
        double ball;
    };
    const Case cases[] = {
        {0.5, 0.01, 0.0}, {100.0, 0.01, 1.0}, {100.0, 0.1, 1.5}, {100.0, -0.1, -1.5}, {100.0, 0.0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.forward << " " << c.yawRate);
        InstrumentBench bench;
        bench.start(entry("turn", "<tilt>\n2\n"));
        bench.vehicle->SetBodyAirVelocity(SVector(0.0, 0.0, c.forward));
        // The yaw rate is in radians a second here. At 100 forward, 0.01 moves the ball to 1.0,
        // while ten times that rate stops at the limit of 1.5, on the side given by its sign.
        bench.vehicle->SetBodyAngularVelocity(SVector(0.0, c.yawRate, 0.0));
        bench.frames(1, 0.125);
        EXPECT_NEAR(bench.ask('ball'), c.ball, 1e-9);
    }
}

// ---------------------------------------------------------------- compass

TEST(MagneticCompass, TurningAndAccelerationErrorsGrowWithLatitude)
{
    // The error is at most the latitude, scaled by bank over 30° on north and by acceleration over
    // 10 on east. Half the bank at 45° N gives 45 * 15 / 30 = 22.5, so north reads 337.5, and an
    // acceleration of 30 counts as 10.
    struct Case {
        const char* name;
        double latitude;
        double heading;
        double bank;
        double acceleration;
        double speed;
        double reading;
    };
    const Case cases[] = {
        {"equator", 0.0, 0.0, 30.0, 10.0, 150.0, 0.0},
        {"north in a 30° bank at 45° N", 45.0, 0.0, 30.0, 0.0, 150.0, 315.0},
        {"south latitude counts the same", -45.0, 0.0, -30.0, 0.0, 150.0, 315.0},
        {"half the fader", 45.0, 0.0, 15.0, 0.0, 150.0, 337.5},
        {"east accelerating", 45.0, 90.0, 0.0, 10.0, 150.0, 45.0},
        {"east, beyond the fader", 45.0, 90.0, 0.0, 30.0, 150.0, 45.0},
        {"east decelerating", 45.0, 90.0, 0.0, -5.0, 150.0, 112.5},
        {"standing still", 45.0, 0.0, 30.0, 10.0, 0.5, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InstrumentBench bench;
        bench.script->setLatitude(c.latitude);
        bench.script->setAttitude(0.0, c.heading, c.bank);
        bench.script->setAcceleration(SVector(0.0, 0.0, c.acceleration));
        bench.vehicle->SetBodyAirVelocity(SVector(0.0, 0.0, c.speed));
        bench.start(entry("mcmp"));
        bench.simulate(1, 0.125);
        EXPECT_NEAR(bench.ask('mcmp'), c.reading, 1e-6);
    }
}

TEST(MagneticCompass, SwingsTheShortWayRound)
{
    InstrumentBench bench;
    bench.script->setAttitude(0.0, 350.0, 0.0);
    bench.start(entry("mcmp", "<timK>\n1\n"));
    // Each step of 0.5 s halves the remaining gap, so after 100 steps the card has settled,
    // wherever it started.
    bench.simulate(100, 0.5);
    ASSERT_NEAR(bench.ask('mcmp'), 350.0, 1e-6);
    bench.script->setAttitude(0.0, 10.0, 0.0);
    // A tenth of the gap closes in 0.1 s: from 350 to 10 is +20, so the card moves +2 to 352. The
    // next target, 340, lies -12 away and moves it -1.2 to 350.8.
    bench.simulate(1, 0.1);
    EXPECT_NEAR(bench.ask('mcmp'), 352.0, 1e-9);
    bench.script->setAttitude(0.0, 340.0, 0.0);
    bench.simulate(1, 0.1);
    EXPECT_NEAR(bench.ask('mcmp'), 350.8, 1e-9);
}

TEST(MagneticCompass, FadersOfZeroOrLessKeepTheirDefaults)
{
    struct Case {
        const char* items;
        double roll;
        double acceleration;
    };
    const Case cases[] = {
        {"<roll>\n0\n<acel>\n0\n", 30.0, 10.0},
        {"<roll>\n-5\n<acel>\n-1\n", 30.0, 10.0},
        {"<roll>\n45\n<acel>\n4\n", 45.0, 4.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.items);
        InstrumentBench bench;
        bench.script->setLatitude(45.0);
        bench.vehicle->SetBodyAirVelocity(SVector(0.0, 0.0, 150.0));
        bench.start(entry("mcmp", c.items));
        auto& compass = bench.at<CMagneticCompass>(1);
        // The fader is given in degrees but kept in radians.
        EXPECT_NEAR(compass.GetRollFader(), c.roll * kDegree, 1e-12);
        EXPECT_EQ(compass.GetAccelerationFader(), c.acceleration);
        // Level and steady at 45° N: no error, no 0 ÷ 0.
        bench.simulate(1, 0.125);
        EXPECT_NEAR(bench.ask('mcmp'), 0.0, 1e-9);
    }
}

TEST(MagneticCompass, AnswersOnlyAtItsOwnUnitId)
{
    InstrumentBench bench;
    bench.script->setAttitude(0.0, 123.0, 0.0);
    bench.start(entry("mcmp", "<unId>\nCMP2\n") + entry("turn"));
    bench.simulate(1, 0.125);
    EXPECT_NEAR(bench.ask('CMP2', HW::OTHER), 123.0, 1e-9);
    // NaN stands for no answer: the item's own id replaces the default address.
    EXPECT_TRUE(std::isnan(bench.ask('mcmp')));
    EXPECT_TRUE(std::isnan(bench.ask('CMP2', HW::GAUGE, 2)));
    // Its state through the dependent's handling at its own address.
    EXPECT_NEAR(bench.ask('CMP2', HW::GAUGE, 0, 'st8t'), 123.0, 1e-9) << "a 'getd' answers the heading";
}

} // namespace
