// The Ez loops: one step of each law on an airplane whose state the test
// writes, the written Ez altitude hold that still pitches when read back, and
// the creators of the Ez rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "atc/autopilot/ez_loops.h"
#include "foundation/math/math_util.h"
#include "foundation/objects/type_registry.h"
#include "foundation/streams/memory_stream.h"
#include "sim/airplane/airplane.h"
#include "sim/body/bounding_surface_manager.h"

namespace ez_loops_test {

constexpr double kDeg = 3.1415926535898 / 180.0;
// One step is a thirtieth of a second, so a rate limit shows up in the outputs divided by 30.
constexpr double kStep = 1.0 / 30;

// Reports contact whatever the airplane's real position, so that a test can put it on the ground
// without terrain or gear.
class EzGroundContact : public CBoundingSurfaceManager {
public:
    int32_t GetContactState() const override { return kContactPart; }
};

// Opens the airplane's protected state to the tests, which write just the values a law reads
// instead of simulating a flight. Speeds are in feet per second, angles in radians, and the
// forward body velocity is the third component.
class EzAirplane : public CAirplane {
public:
    EzAirplane() { SetTimeStep(kStep); }
    double GetStallSpeed() override { return stall; }
    void Angles(double pitch, double heading, double bank) { mAngles = SVector(pitch, heading, bank); }
    void Body(double v, double w, double u) { mBodyVelocity = SVector(v, w, u); }
    void Airspeed(double speed) { mAirspeed = speed; }
    void Altitude(double feet) { mPosition.altitude = feet; }
    void AirBody(double y, double z) { mBodyAirVelocity = SVector(0, y, z); }
    void PutOnGround()
    {
        // The old manager is deleted before its pointer is overwritten, and the contact flag is
        // set as well so that both signs of being on the ground agree.
        delete mBoundingSurfaces;
        mBoundingSurfaces = new EzGroundContact;
        mGroundContact = 1;
    }

    double stall = 0.0;
};

class EzLoops : public ::testing::Test {
protected:
    // Gives a loop the airplane it reads and the outputs it writes. The outputs belong to the
    // fixture and stay between updates, so a test can check each step after the call.
    template <class Loop> void bind(Loop& loop)
    {
        loop.SetAirplane(&airplane);
        loop.SetOutputs(&outputs);
    }
    EzAirplane airplane;
    SAutopilotOutputs outputs;
};

TEST_F(EzLoops, BankHoldRollsAtItsRateAndTurnsWithBank)
{
    CAEzBankHold loop;
    bind(loop);
    loop.SetRateLimit(10 * kDeg);
    airplane.Airspeed(200);
    loop.SetTargetAndUpdate(-30 * kDeg);
    // 10 degrees a second over one step is a third of a degree, or 0.005817764 radians, negative
    // because the target is a negative bank.
    EXPECT_NEAR(outputs.ezAttitude.z, -0.005817764, 1e-9);
    airplane.Angles(0, 0, -20 * kDeg);
    loop.Update();
    // The heading change is g times the tangent of the bank over the speed: 32.174 * 0.36397 / 200
    // / 30 = 0.00195173. A negative bank turns towards a larger heading.
    EXPECT_NEAR(outputs.ezAttitude.y, 0.001951730, 1e-9);
    // The same formula would give about 0.049 radians a step at this speed, so the expected zero
    // shows that the turn is cut off when the airplane is slow.
    airplane.Airspeed(8);
    loop.Update();
    EXPECT_EQ(outputs.ezAttitude.y, 0.0);
    // On the ground the wings level whatever the target.
    airplane.PutOnGround();
    airplane.Angles(0, 0, 3 * kDeg);
    // The bank of 3 degrees is rolled off at the full rate for all three targets, even for 30,
    // which would need the opposite roll in the air. The equal results also show that an update
    // replaces the output rather than adding to it.
    for (double target : {-30.0, 0.0, 30.0}) {
        loop.SetTargetAndUpdate(target * kDeg);
        EXPECT_NEAR(outputs.ezAttitude.z, -0.005817764, 1e-9) << target;
    }
}

TEST_F(EzLoops, PitchHoldLevelsBelowThirtyKnots)
{
    CAEzPitchHold loop;
    bind(loop);
    loop.SetRateLimit(5 * kDeg);
    // 40 ft/s is about 24 knots. The pitch of -5 degrees must therefore go up towards level, by 5
    // / 30 of a degree, and not down to the target of -10.
    airplane.Body(0, 0, 40);
    airplane.Angles(-5 * kDeg, 0, 0);
    loop.SetTargetAndUpdate(-10 * kDeg);
    EXPECT_NEAR(outputs.ezAttitude.x, 0.002908882, 1e-9);
}

TEST_F(EzLoops, AltitudeHoldRateTargets)
{
    struct Case {
        double error, rate;
    };
    for (const Case& c : {Case{800, 16.666667}, Case{-800, -16.666667}, Case{500, 16.666667}, Case{100, 10},
             Case{-100, -10}}) {
        for (bool limited : {true, false}) {
            CAEzAltitudeHold loop;
            bind(loop);
            // Here the rate limit acts as the gain from altitude error to vertical speed: 100 ft
            // gives 10 ft/s, while 500 ft gives 50, cut to 1000 ft a minute or 16.67 ft/s. Without
            // the climb and descent limits the target stays 0, so a loop that never gets them
            // holds no climb.
            loop.SetRateLimit(0.1);
            if (limited) loop.SetRateLimits(1000.0 / 60, -1000.0 / 60);
            airplane.Altitude(5000);
            loop.SetTargetAndUpdate(5000 + c.error);
            EXPECT_NEAR(loop.GetInner().GetTarget(), limited ? c.rate : 0.0, 1e-6) << c.error;
        }
    }
}

TEST_F(EzLoops, GroundSteeringTurnsOnlyBetweenOneFootAndFiftyKnots)
{
    struct Case {
        double u, y;
    };
    // The full step is 20 / 30 of a degree, 0.011635528 radians, faded linearly to nothing at
    // 84.45 ft/s, which is 50 knots. At 42.225 ft/s half is left, and at 1 ft/s the factor is 1 -
    // 1 / 84.45. Below 1 ft/s there is no turn.
    for (const Case& c : {Case{0.5, 0}, Case{1, 0.011497748}, Case{42.225, 0.005817764}, Case{84.45, 0}, Case{90, 0}}) {
        CAEzGroundSteering loop;
        bind(loop);
        loop.SetRateLimit(20 * kDeg);
        airplane.Body(0, 0, c.u);
        loop.SetTargetAndUpdate(10 * kDeg);
        EXPECT_NEAR(outputs.ezAttitude.y, c.y, 1e-9) << c.u;
    }
}

TEST_F(EzLoops, SpeedHoldSteersTheBodyVelocity)
{
    CAEzSpeedHold loop;
    bind(loop);
    loop.SetRateLimit(5);
    airplane.stall = 50 * 1.68890;
    airplane.Body(2, 1, 140);
    airplane.Airspeed(95);
    loop.SetTargetAndUpdate(150);
    // Each component moves by at most 5 / 30 in a step: the forward speed up towards 150, the
    // sideways and vertical ones back towards zero.
    EXPECT_NEAR(outputs.ezVelocity.z, 0.1666667, 1e-7);
    EXPECT_NEAR(outputs.ezVelocity.x, -0.1666667, 1e-7);
    EXPECT_NEAR(outputs.ezVelocity.y, -0.1666667, 1e-7);
}

TEST_F(EzLoops, SpeedHoldAirborneSeeksTheAngleOfAttackForItsSpeed)
{
    CAEzSpeedHold loop;
    bind(loop);
    loop.SetRateLimit(5);
    loop.SetGains(6, 0, 0);
    airplane.stall = 50 * 1.68890;
    std::string text = "120\n";
    CMemoryStream stream(text.data(), static_cast<int32_t>(text.size()), STag('sveh'), false, kTextStream);
    airplane.ReadTag('043a', stream);
    airplane.Body(0, 1, 140);
    airplane.Airspeed(140);
    // The air velocity is tilted so that its angle is exactly 3 degrees. The result stays well
    // under the cap of 5 / 30, so it shows the gain at work and not the rate limit.
    airplane.AirBody(-std::tan(3 * kDeg) * 140, 140);
    loop.SetTargetAndUpdate(150);
    EXPECT_NEAR(outputs.ezVelocity.y, 0.019974668, 1e-6);
}

TEST_F(EzLoops, StatusLines)
{
    // Static because the hook is a plain function pointer, and a lambda can only become one if it
    // captures nothing. The previous hook is put back at the end so later tests draw as before.
    static std::string line;
    const PrintTextDrawHook old = gPrintTextDraw;
    gPrintTextDraw = [](int, int, const char* text) { line = text; };
    int x = 0, y = 0;
    CAEzSpeedHold speed;
    speed.Activate();
    speed.SetTarget(150);
    speed.PrintStatus(&x, &y);
    // The target is kept in feet per second but printed in knots: 150 / 1.689 is 88.8, shown as
    // 89.
    EXPECT_EQ(line, "AutoSpeed(1)   89");
    CAEzHeadingHold heading;
    heading.Activate();
    heading.SetTarget(90 * kDeg);
    heading.PrintStatus(&x, &y);
    EXPECT_EQ(line, "AutoHdg(1)    90");
    gPrintTextDraw = old;
}

TEST_F(EzLoops, AOAHoldSpeedTarget)
{
    struct Case {
        double target, speed;
    };
    // The speed runs from 65 knots, 109.785 ft/s, at a low angle down to the stall speed of 84.45
    // at a high one. The target of 2.5 degrees gives the midpoint, 97.1175, and -1 and 7 are held
    // at the ends.
    for (const Case& c : {Case{2.5, 97.1175}, Case{7, 84.45}, Case{-1, 109.785}}) {
        CAEzAOAHold loop;
        bind(loop);
        // A limit this large lets one step cover the whole change, so the output shows the speed
        // target itself.
        loop.SetRateLimit(1e9);
        airplane.stall = 84.45;
        std::string text = "65\n";
        CMemoryStream stream(text.data(), static_cast<int32_t>(text.size()), STag('sveh'), false, kTextStream);
        airplane.ReadTag('044a', stream);
        loop.SetTargetAndUpdate(c.target * kDeg);
        EXPECT_NEAR(outputs.ezVelocity.z, c.speed, 1e-3) << c.target;
    }
}

TEST_F(EzLoops, AWrittenAltitudeHoldStillPitchesWhenReadBack)
{
    CAEzAltitudeHold loop;
    loop.SetRateLimits(1000.0 / 60, -1000.0 / 60);
    // The pitch loop sits two levels down, inside the vertical speed loop. Its rate limit has to
    // survive the round trip, because with a limit of zero the loop read back could not move the
    // pitch.
    loop.GetInner().GetInner().SetRateLimit(5 * kDeg);
    CMemoryStream out(1 << 14, STag('sveh'), true, kTextStream);
    loop.WriteObject(out);
    std::string text(out.GetBuffer(), static_cast<size_t>(out.GetPosition()));
    EXPECT_NE(text.find("-- auto pitch --"), std::string::npos);
    CMemoryStream in(text.data(), static_cast<int32_t>(text.size()), STag('sveh'), false, kTextStream);
    CAEzAltitudeHold back;
    back.ReadObject(in, true);
    EXPECT_NEAR(back.GetInner().GetInner().GetRateLimit(), 5 * kDeg, 1e-9);
    EXPECT_NEAR(back.GetClimbLimit(), 1000.0 / 60, 1e-9);
    EXPECT_NEAR(back.GetDescentLimit(), -1000.0 / 60, 1e-9);
}

TEST_F(EzLoops, InstallSetsTheEzCreators)
{
    installAutopilotLoops();
    for (uint32_t tag : {'zyaw', 'zhdg', 'zpit', 'zvrh', 'zalt', 'zagl', 'zspd', 'zaoa', 'zgnd'}) {
        CreationCallback create = getTypeCreator('aplt', tag);
        ASSERT_NE(create, nullptr) << STag(tag).getText();
        CStreamableObject* object = create();
        auto* loop = dynamic_cast<CAutopilot*>(object);
        ASSERT_NE(loop, nullptr);
        EXPECT_EQ(loop->IsEz(), 1);
        delete object;
    }
}

// A point-mass airplane flown only by the ez attitude changes.
class ToyAirplane : public CAirplane {
public:
    ToyAirplane(double heading, double altitude) : heading(heading), altitude(altitude) { Write(); }
    // Copies the toy's own state into the fields the loops read, so it has to follow every change.
    // A positive pitch is nose down: the vertical velocity is minus the speed times the sine of
    // the pitch.
    void Write()
    {
        mAngles = SVector(pitch, heading, bank);
        mBodyVelocity = SVector(0, 0, kSpeed);
        mAirspeed = kSpeed;
        mInertialVelocity = SVector(kSpeed * std::cos(pitch) * std::sin(heading), -kSpeed * std::sin(pitch),
            kSpeed * std::cos(pitch) * std::cos(heading));
        mPosition.altitude = altitude;
        SetTimeStep(kStep);
    }
    static constexpr double kSpeed = 200.0;
    double pitch = 0.0, heading, bank = 0.0, altitude;
};

struct SEzRun {
    double heading30, altitude30, heading60, altitude60, heading120, altitude120, maxAltitude, maxBank;
};

SEzRun flyEz(double targetHeading, double targetAltitude)
{
    ToyAirplane toy(0.0, 5000.0);
    SAutopilotOutputs outputs;
    CAEzHeadingHold heading;
    // Both negative gains in this function follow from the signs: a larger heading needs a
    // negative bank, and a climb needs a negative pitch. A heading error of 90 degrees asks for a
    // bank of -90, which the limit cuts to -30.
    heading.SetGains(-1, 0, 0);
    heading.SetBankLimit(30 * kDeg);
    heading.GetInner().SetRateLimit(10 * kDeg);
    CAEzAltitudeHold altitude;
    altitude.SetRateLimit(0.1);
    altitude.SetRateLimits(1000.0 / 60, -1000.0 / 60);
    altitude.GetInner().SetGains(0, -0.005, 0);
    altitude.GetInner().GetInner().SetRateLimit(5 * kDeg);
    for (CAirplaneAutopilot* loop : {static_cast<CAirplaneAutopilot*>(&heading), static_cast<CAirplaneAutopilot*>(&altitude)}) {
        loop->SetAirplane(&toy);
        loop->SetOutputs(&outputs);
    }
    heading.SetTarget(targetHeading * kDeg);
    altitude.SetTarget(targetAltitude);
    SEzRun run{};
    run.maxAltitude = -1e9;
    for (int frame = 1; frame <= 120 * 30; ++frame) {
        // Cleared every frame because the outputs are added to the state below; a change left over
        // from the previous frame would otherwise be applied again.
        outputs = SAutopilotOutputs();
        heading.Update();
        altitude.Update();
        toy.pitch += outputs.ezAttitude.x;
        toy.heading += outputs.ezAttitude.y;
        toy.bank += outputs.ezAttitude.z;
        toy.altitude += -ToyAirplane::kSpeed * std::sin(toy.pitch) * kStep;
        toy.Write();
        run.maxAltitude = std::max(run.maxAltitude, toy.altitude);
        run.maxBank = std::max(run.maxBank, std::abs(toy.bank));
        // Frames count from 1 and the state is already advanced here, so frame 900 is exactly 30
        // seconds.
        if (frame == 30 * 30) run.heading30 = toy.heading / kDeg, run.altitude30 = toy.altitude;
        if (frame == 60 * 30) run.heading60 = toy.heading / kDeg, run.altitude60 = toy.altitude;
    }
    run.heading120 = toy.heading / kDeg;
    run.altitude120 = toy.altitude;
    return run;
}

TEST(EzClosedLoop, TurnsAndClimbsOntoItsTargets)
{
    const SEzRun run = flyEz(90, 6000);
    // 30 seconds at 16.67 ft/s would be 500 ft; the missing 16 are lost while the climb builds up.
    // The rate tapers off over the last 167 ft, so the altitude nears 6000 without passing it.
    EXPECT_NEAR(run.altitude30, 5483.870, 0.1);
    EXPECT_NEAR(run.heading60, 89.9863, 0.01);
    EXPECT_NEAR(run.altitude60, 5938.694, 0.1);
    EXPECT_NEAR(run.heading120, 90.0, 0.001);
    EXPECT_NEAR(run.altitude120, 5999.928, 0.1);
    EXPECT_LE(run.maxAltitude, 6000.0);
    EXPECT_LE(run.maxBank, 30 * kDeg + 1e-9);
}

TEST(EzClosedLoop, TheOppositeRunMirrors)
{
    const SEzRun run = flyEz(270, 4000);
    // From north, 270 is reached by the shorter turn left, and the toy never wraps its heading, so
    // it ends near -90. The altitude mirrors the climb: 938.694 ft below 5000.
    EXPECT_NEAR(run.heading60, -89.9863, 0.01);
    EXPECT_NEAR(run.altitude60, 4061.306, 0.1);
}

} // namespace ez_loops_test
