// The autopilot loops: the shared base (stream form, filter, reset), one
// step of each law on an airplane whose flight state the test writes, and
// the mends for bad files and frames without a time step.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "atc/autopilot/autopilot_loops.h"
#include "foundation/math/math_util.h"
#include "foundation/objects/type_registry.h"
#include "foundation/streams/memory_stream.h"
#include "sim/airplane/airplane.h"
#include "sim/body/bounding_surface_manager.h"
#include "sim/body/object_weather_base.h"
#include "../sim/airplane_fakes.h"

namespace autopilot_loops_test {

// Loops and airplane hold angles in radians. The tests write them as degrees times this factor and
// divide by it to compare.
constexpr double kDeg = 3.1415926535898 / 180.0;
// One frame of 1/30 s. Most expected values below carry this factor, since integrals and lags move
// by a rate times the step.
constexpr double kStep = 1.0 / 30;

// Reports contact whatever the geometry, so a loop that asks whether the airplane stands on the
// ground gets yes without any terrain.
class AutopilotGroundContact : public CBoundingSurfaceManager {
public:
    int32_t GetContactState() const override { return kContactPart; }
};

// An airplane whose flight state the test writes directly.
class StateAirplane : public CAirplane {
public:
    // The control pointers aim at the fake surfaces that are members of this same object. Those
    // are already built when this body runs, and a test moves a surface simply by writing its
    // angle or travel.
    StateAirplane()
    {
        SetTimeStep(kStep);
        mElevatorControl = &elevator;
        mAileronControl = &aileron;
        mRudderControl = &rudder;
        mElevatorTrimControl = &elevatorTrim;
        mAileronTrimControl = &aileronTrim;
    }
    // Radians, with nose up negative: a climb target comes out as a negative pitch in the tests
    // below.
    void Angles(double pitch, double heading, double bank) { mAngles = SVector(pitch, heading, bank); }
    // The order follows the vector's axes, not the alphabet: sideways, vertical, then forward
    // speed last.
    void Body(double v, double w, double u) { mBodyVelocity = SVector(v, w, u); }
    void Rates(double q, double r, double p) { mBodyAngularVelocity = SVector(q, r, p); }
    // x is east and z is north, so a track of t is written as (sin t, 0, cos t).
    void World(double x, double y, double z) { mInertialVelocity = SVector(x, y, z); }
    void Airspeed(double speed) { mAirspeed = speed; }
    void AirBody(double y, double z) { mBodyAirVelocity = SVector(0, y, z); }
    void Ratio(double ratio) { SetDynamicPressureRatio(ratio); }
    void Altitude(double feet) { mPosition.altitude = feet; }
    void ForwardAcceleration(double a) { mBodyAcceleration.z = a; }
    void LateralAcceleration(double a) { mBodyAcceleration.x = a; }
    // Normal acceleration n g on a body of unit mass and weight.
    void Normal(double n)
    {
        // With mass and weight both 1, an acceleration of n reads directly as a load of n g.
        mTotalMass = 1;
        mTotalWeight = 1;
        mBodyAcceleration.y = n;
    }
    void PutOnGround()
    {
        // The airplane's own surface manager is freed before the fake takes its place. There is no
        // way back: the airplane stays on the ground for the rest of the test.
        delete mBoundingSurfaces;
        mBoundingSurfaces = new AutopilotGroundContact;
        mGroundContact = 1;
    }
    // With 180 forward, a vertical component of -tan(a) * 180 gives back exactly the angle a. The
    // forward speed is fixed, so a later AirBody call overrides the angle.
    void AngleOfAttack(double radians) { AirBody(-std::tan(radians) * 180, 180); }
    // The standard day at an altitude (the airplane owns the weather).
    CAir& StandardAir(double feet)
    {
        // The old weather goes first, because the pointer is overwritten on the next line. The
        // returned air belongs to the airplane and lasts only until its weather is replaced.
        DeleteWeatherData();
        weatherData = new CStandardDayWeather(mCGPosition);
        weatherData->GetAir().SetAltitude(feet);
        return weatherData->GetAir();
    }

    airplane_test::FakeSurface<CElevatorControlRole> elevator;
    airplane_test::FakeSurface<CAileronControlRole> aileron;
    airplane_test::FakeRudder rudder;
    airplane_test::FakeElevatorTrim elevatorTrim;
    airplane_test::FakeTrim<CAileronTrimControlRole> aileronTrim;
};

class AutopilotLoops : public ::testing::Test {
protected:
    // Both calls are needed before Update has any effect: the loop reads its state from the
    // airplane and writes its commands to the outputs. An unbound loop leaves even its error
    // untouched.
    template <class Loop> void bind(Loop& loop)
    {
        loop.SetAirplane(&airplane);
        loop.SetOutputs(&outputs);
    }
    static std::string writeText(CStreamableObject& object)
    {
        // The 'sveh' tag matters: on a stream with another tag, such as 'levl', the loops leave
        // their gains out. The position after writing is the length of the text.
        CMemoryStream stream(1 << 16, STag('sveh'), true, kTextStream);
        object.WriteObject(stream);
        return std::string(stream.GetBuffer(), static_cast<size_t>(stream.GetPosition()));
    }
    // The text is taken by value because the stream is given a writable pointer to its characters.
    // The copy lives until the read is done.
    static void readText(std::string text, CStreamableObject& into)
    {
        CMemoryStream stream(text.data(), static_cast<int32_t>(text.size()), STag('sveh'), false, kTextStream);
        into.ReadObject(stream, true);
    }

    // GoogleTest builds a new fixture for each test, so nothing leaks between tests. Within one
    // test, though, the cases and blocks share this airplane and these outputs, and later ones
    // start from what earlier ones left.
    StateAirplane airplane;
    SAutopilotOutputs outputs;
};

// ---------------------------------------------------------------- base

TEST_F(AutopilotLoops, AnAllZeroLoopWritesNoAutopilotTags)
{
    // A value of zero is expressed by leaving its tag out, so a missing tag in a file and a zero
    // mean the same.
    CABankHold loop;
    const std::string text = writeText(loop);
    for (const char* tag : {"pGan", "iGan", "dGan", "rLim", "dMax", "timK", "scop"})
        EXPECT_EQ(text.find(tag), std::string::npos) << tag;
}

TEST_F(AutopilotLoops, TheCommandFilterJumpsOrLags)
{
    struct Case {
        double rate, expected;
    };
    // Each step closes the share rate * step of the gap. Rate 2 gives 20 * 2 / 30 = 1.3333
    // degrees. Rate 40 would give a share of 40 / 30, more than the whole gap, so it stops at the
    // target. Zero and negative rates mean no filter, and the command jumps.
    for (const Case& c : {Case{0.0, 20.0}, Case{-1.0, 20.0}, Case{40.0, 20.0}, Case{2.0, 1.3333333}}) {
        CABankHold loop;
        bind(loop);
        loop.SetFilterRate(c.rate);
        loop.SetTarget(20 * kDeg);
        loop.Update();
        EXPECT_NEAR(loop.GetFilteredCommand() / kDeg, c.expected, 1e-7) << c.rate;
    }
}

TEST_F(AutopilotLoops, ResetClearsTheTargetAndStartsAFirstRun)
{
    // Every field is first moved off its reset value, the nested bank hold's accumulator too, so a
    // Reset that skips one of them or does not reach the inner loop shows up.
    CAHeadingHold loop;
    loop.SetTarget(1.0);
    loop.SetAccumulator(0.5);
    loop.SetFirstRun(0);
    loop.SetHalfBank(1);
    loop.GetInner().SetAccumulator(0.3);
    loop.Reset();
    EXPECT_EQ(loop.GetTarget(), 0.0);
    EXPECT_EQ(loop.GetAccumulator(), 0.0);
    EXPECT_EQ(loop.IsFirstRun(), 1);
    EXPECT_EQ(loop.IsHalfBank(), 0);
    EXPECT_EQ(loop.GetInner().GetAccumulator(), 0.0);
}

TEST_F(AutopilotLoops, ATextRoundTripKeepsEveryStreamedField)
{
    // The holds nest four deep: altitude, vertical rate, pitch and pitch trim. The levels get
    // different values, so a gain read into the wrong level is noticed. The comparisons allow a
    // small error because angles go through the file in degrees and come back in radians.
    CAAltitudeHold loop;
    loop.SetGains(0.1, 0.25, -0.5);
    loop.SetRateLimit(3);
    loop.SetMaxDynamicPressureRatio(2);
    loop.SetFilterRate(0.5);
    loop.SetAltitudeLimit(200);
    loop.GetInner().SetLimits(2 * kDeg, 12 * kDeg);
    loop.GetInner().GetInner().SetGains(2, 0, -0.5);
    loop.GetInner().GetInner().GetInner().SetGains(0, 1, 0);
    CAAltitudeHold back;
    readText(writeText(loop), back);
    EXPECT_NEAR(back.GetProportionalGain(), 0.1, 1e-9);
    EXPECT_NEAR(back.GetIntegralGain(), 0.25, 1e-9);
    EXPECT_NEAR(back.GetDerivativeGain(), -0.5, 1e-9);
    EXPECT_NEAR(back.GetRateLimit(), 3, 1e-9);
    EXPECT_NEAR(back.GetMaxDynamicPressureRatio(), 2, 1e-9);
    EXPECT_NEAR(back.GetFilterRate(), 0.5, 1e-9);
    EXPECT_NEAR(back.GetAltitudeLimit(), 200, 1e-9);
    EXPECT_NEAR(back.GetInner().GetAoaLimit(), 2 * kDeg, 1e-9);
    EXPECT_NEAR(back.GetInner().GetPitchLimit(), 12 * kDeg, 1e-9);
    EXPECT_NEAR(back.GetInner().GetInner().GetProportionalGain(), 2, 1e-9);
    EXPECT_NEAR(back.GetInner().GetInner().GetInner().GetIntegralGain(), 1, 1e-9);
}

TEST_F(AutopilotLoops, GainsAreReadOnlyFromVehicleStreams)
{
    // Reading an object without gains from a 'levl' stream must not reset the -1 already set.
    // Writing to such a stream leaves out pGan although the gain is not zero.
    CABankHold loop;
    loop.SetGains(-1, 0, 0);
    std::string text = "<bgno>\n<endo>\n";
    CMemoryStream stream(text.data(), static_cast<int32_t>(text.size()), STag('levl'), false, kTextStream);
    loop.ReadObject(stream, true);
    EXPECT_EQ(loop.GetProportionalGain(), -1);
    CMemoryStream out(1 << 12, STag('levl'), true, kTextStream);
    loop.WriteObject(out);
    EXPECT_EQ(std::string(out.GetBuffer(), static_cast<size_t>(out.GetPosition())).find("pGan"), std::string::npos);
}

// ---------------------------------------------------------------- mends

TEST_F(AutopilotLoops, BadLimitsAndGainsAreRefusedAndTheOldValueKept)
{
    // Limits must be positive to be taken. The rate limit of -1 leaves the 2 set before, and the
    // bank limit of 0 leaves the default of 30 degrees.
    CAHeadingHold loop;
    loop.SetRateLimit(2);
    loop.SetGains(-1.5, 0, 0);
    readText("<bgno>\n<rLim>\n-1\n<bLim>\n0\n<endo>\n", loop);
    EXPECT_EQ(loop.GetRateLimit(), 2);
    EXPECT_NEAR(loop.GetBankLimit(), 30 * kDeg, 1e-12);
    // A text number cannot be nan; a binary one can.
    CABankHold bad;
    bad.SetGains(std::numeric_limits<double>::quiet_NaN(), 0, 0);
    CMemoryStream out(1 << 12, STag('sveh'), false, kBinaryStream);
    bad.WriteObject(out);
    // The length is the writer's position, so the reader sees just the bytes that were written.
    CMemoryStream in(out.GetBuffer(), static_cast<int32_t>(out.GetPosition()), STag('sveh'), false, kBinaryStream);
    CABankHold good;
    good.SetGains(-1.5, 0, 0);
    good.ReadObject(in, true);
    EXPECT_EQ(good.GetProportionalGain(), -1.5);
}

TEST_F(AutopilotLoops, AnOldPitchTrimInTheVerticalRateHoldIsSkippedWhole)
{
    // The old ptrm object carries gains of its own. If only its tag were skipped, its 5 and 9
    // would land in the vertical rate hold, so the whole nested object must be passed over. The
    // aoaL after it and the outer pGan show that reading resumes at the right place and depth.
    CAAltitudeHold loop;
    readText("<bgno>\n<vrtr>\n<bgno>\n<pGan>\n0.7\n<ptrm>\n<bgno>\n<iGan>\n5\n<pGan>\n9\n<endo>\n<aoaL>\n2\n<endo>\n"
             "<pGan>\n0.1\n<endo>\n",
        loop);
    EXPECT_NEAR(loop.GetInner().GetProportionalGain(), 0.7, 1e-12);
    EXPECT_EQ(loop.GetInner().GetIntegralGain(), 0.0);
    EXPECT_NEAR(loop.GetInner().GetAoaLimit(), 2 * kDeg, 1e-12);
    EXPECT_NEAR(loop.GetProportionalGain(), 0.1, 1e-12);
}

TEST_F(AutopilotLoops, AnUnboundLoopDoesNothingAndAZeroStepStaysFinite)
{
    CAAltitudeHold unbound;
    unbound.SetTarget(6500);
    unbound.Update();
    EXPECT_EQ(unbound.GetError(), 0.0);

    // The derivative gain is set so that the error rate reaches the output. Dividing the change of
    // error by a step of zero would otherwise put an infinity or a nan on the elevator.
    CAAltitudeHold loop;
    bind(loop);
    loop.SetGains(0.1, 0, 0.2);
    loop.SetTarget(6500);
    airplane.SetTimeStep(0.0);
    loop.Update();
    EXPECT_TRUE(std::isfinite(loop.GetErrorRate()));
    EXPECT_TRUE(std::isfinite(outputs.elevator));
}

TEST_F(AutopilotLoops, TracesPastFiveInAFrameAreDropped)
{
    // The plot count is kept by the airplane, not by each loop, so the limit of five holds for the
    // three loops together.
    CAPitchHold pitch;
    CABankHold bank;
    CASpeedHold speed;
    for (CAirplaneAutopilot* loop : {static_cast<CAirplaneAutopilot*>(&pitch), static_cast<CAirplaneAutopilot*>(&bank),
             static_cast<CAirplaneAutopilot*>(&speed)}) {
        loop->SetAirplane(&airplane);
        loop->SetOutputs(&outputs);
        loop->SetScope(1);
    }
    pitch.ClearScope();
    EXPECT_NO_THROW(pitch.Update(); bank.Update(); speed.Update());
    EXPECT_EQ(airplane.GetPlotCount(), 5);
}

// ---------------------------------------------------------------- one step of each law

TEST_F(AutopilotLoops, BankHold)
{
    // The error is 15 degrees, 0.261799, and was 0.25, so its rate is 0.353982. The sum is
    // -0.261799 - 0.3 * 0.353982 + 0.000582 = -0.367412. Times the pressure ratio 2 that is
    // -0.734824, and the trim's 1.5 / 15 = 0.1 comes off. The accumulator grew by one degree per
    // second for one step, less than 0.5 times the full error would give.
    CABankHold loop;
    bind(loop);
    loop.SetGains(-1, 0.5, -0.3);
    loop.SetTarget(20 * kDeg);
    loop.SetError(0.25);
    airplane.Angles(0, 0, 5 * kDeg);
    airplane.Rates(0, 0, 0.1);
    airplane.Ratio(2);
    // The trim's share of the travel is taken off: the flight model adds it.
    airplane.aileronTrim.angle = 1.5;
    airplane.aileron.travel = 15;
    loop.Update();
    EXPECT_NEAR(loop.GetAccumulator(), 0.000581776, 1e-9);
    EXPECT_NEAR(outputs.ailerons, -0.834824203, 1e-9);
}

TEST_F(AutopilotLoops, HeadingHoldCommandsBankWithinItsLimit)
{
    struct Case {
        double target, track;
        int halfBank;
        double bank;
    };
    // A negative bank turns right. An error of 90 degrees times -1.5 asks for -135 and is cut to
    // the limit of 30, or 15 with half bank. From a track of 350 to 10 the error must wrap to +20,
    // giving -30; unwrapped it would be -340 and bank the wrong way.
    for (const Case& c : {Case{90, 0, 0, -30}, Case{90, 0, 1, -15}, Case{10, 350, 0, -30}}) {
        CAHeadingHold loop;
        bind(loop);
        loop.SetGains(-1.5, 0, 0);
        loop.SetHalfBank(c.halfBank);
        loop.SetTarget(c.target * kDeg);
        // Only the velocity over the ground is set, not the airplane's heading: the hold steers by
        // track.
        airplane.World(std::sin(c.track * kDeg), 0, std::cos(c.track * kDeg));
        loop.Update();
        EXPECT_NEAR(loop.GetBankCommand() / kDeg, c.bank, 1e-9) << c.target << " " << c.track;
    }
}

TEST_F(AutopilotLoops, PitchHoldAndItsTrim)
{
    // The error of -3 degrees times 2, plus the pitch rate 0.02 times -0.5, is -0.114720. The
    // pressure ratio 2.697 scales it to -0.309399. A dMax of 2 caps the ratio and gives -0.229440,
    // while a dMax of 0 means no cap. The trim is handed -1 degree in both cases.
    for (double dMax : {0.0, 2.0}) {
        CAPitchHold loop;
        bind(loop);
        loop.SetGains(2, 0, -0.5);
        loop.SetMaxDynamicPressureRatio(dMax);
        loop.SetTarget(-5 * kDeg);
        airplane.Angles(-2 * kDeg, 0, 0);
        airplane.Rates(0.02, 0, 0);
        airplane.Ratio(2.697);
        loop.Update();
        EXPECT_NEAR(outputs.elevator, dMax > 0 ? -0.229439510 : -0.309399180, 1e-9);
        EXPECT_NEAR(loop.GetInner().GetTarget(), -kDeg, 1e-12);
    }
}

TEST_F(AutopilotLoops, PitchTrimIntegratesTheTarget)
{
    struct Case {
        double gain;
        bool onGround;
        double trim;
    };
    // The trim starts from where it stands, 2 / 10 = 0.2. In the air one step adds -1 degree / 30
    // times the ratio 2, which is -0.001164. On the ground it holds its place, and without an
    // integral gain the output is not written at all.
    for (const Case& c : {Case{1.0, false, 0.198836447}, Case{1.0, true, 0.2}, Case{0.0, false, 0.0}}) {
        const double gain = c.gain;
        if (c.onGround) airplane.PutOnGround();
        CAPitchTrim loop;
        bind(loop);
        loop.SetGains(0, gain, 0);
        airplane.elevatorTrim.angle = 2;
        airplane.elevatorTrim.travel = 10;
        airplane.Ratio(2);
        outputs.elevatorTrim = 0;
        loop.SetTargetAndUpdate(-kDeg);
        EXPECT_NEAR(outputs.elevatorTrim, c.trim, 1e-9);
    }
}

TEST_F(AutopilotLoops, VerticalRateHoldPitchTarget)
{
    struct Case {
        double target, aoaLimit, pitch;
    };
    // Climbing 10 at an airspeed of 180 needs asin(10 / 180) = 3.1847 degrees of path, and the 3
    // degrees of angle of attack are added: 6.1847 nose up. An angle of attack limit of 2 cuts
    // this to 2 degrees, and a limit of 0 means none. A climb of 40 would need over 15 degrees and
    // stops at the pitch limit of 10.
    for (const Case& c : {Case{10, 0, -6.184739}, Case{10, 2, -2}, Case{40, 0, -10}}) {
        CAVerticalRateHold loop;
        bind(loop);
        loop.SetLimits(c.aoaLimit * kDeg, 10 * kDeg);
        airplane.Airspeed(180);
        airplane.AirBody(-std::tan(3 * kDeg) * 180, 180);
        loop.SetTargetAndUpdate(c.target);
        EXPECT_NEAR(loop.GetInner().GetTarget() / kDeg, c.pitch, 1e-6) << c.target;
    }
}

TEST_F(AutopilotLoops, AltitudeHoldRateTarget)
{
    CAAltitudeHold loop;
    bind(loop);
    loop.SetGains(0.1, 0, 0);
    // The error of 500 ft is cut to 200 before the gain applies, so the climb asked for is 200 *
    // 0.1 = 20 ft/s and not 50.
    loop.SetAltitudeLimit(200);
    airplane.Altitude(6000);
    loop.SetTargetAndUpdate(6500);
    EXPECT_NEAR(loop.GetInner().GetTarget(), 20, 1e-9);
}

TEST_F(AutopilotLoops, SpeedHoldBrakes)
{
    struct Case {
        double target, brake;
    };
    // At 150 the speed error is -10 against a present acceleration of -1, which leaves -9. Times
    // the brake gain -0.5 that is 4.5 per second, or 0.15 in one step. The far larger error of the
    // second case moves the brakes by only 5 / 30, so one step cannot slam them on.
    for (const Case& c : {Case{150, 0.15}, Case{0.5, 0.166666667}}) {
        CASpeedHold loop;
        bind(loop);
        loop.SetGains(0.05, 0, 0);
        loop.GetInner().SetGains(-0.5, 0, 0);
        airplane.Body(0, 0, 160);
        airplane.ForwardAcceleration(-1);
        loop.SetTargetAndUpdate(c.target);
        EXPECT_EQ(outputs.throttle, 0.0);
        EXPECT_NEAR(outputs.brakes, c.brake, 1e-9);
    }
}

TEST_F(AutopilotLoops, DampersSteeringAndTrims)
{
    // The ratio of 2 stays set for all the blocks below, but not every law uses it.
    airplane.Ratio(2);
    {
        CAYawDamper loop;
        bind(loop);
        loop.SetGains(0, 1, 0);
        airplane.Angles(-5 * kDeg, 0, 20 * kDeg);
        airplane.Body(0, 5, 180);
        airplane.Rates(0, 0.05, 0);
        loop.SetTargetAndUpdate(20 * kDeg);
        // One step of the integral, held to one degree per second, is 0.000582, and the pressure
        // ratio doubles it.
        EXPECT_NEAR(outputs.rudder, -0.001163553, 1e-9);
    }
    {
        CACoordinatedRudder loop;
        bind(loop);
        loop.SetGains(0, 0.2, 0);
        airplane.Rates(0, 0.05, 0);
        airplane.Body(0, 0, 180);
        airplane.LateralAcceleration(6);
        loop.Update();
        EXPECT_NEAR(outputs.rudder, 0.04, 1e-9);
    }
    {
        CAGroundSteering loop;
        bind(loop);
        loop.SetGains(1.2, 0, -0.5);
        // From 350 to 10 degrees the error wraps to +20, or 0.349066. Times 1.2, less 0.5 * 0.1
        // for the yaw rate, that is 0.368879. The pressure ratio is not applied here.
        airplane.Angles(0, 350 * kDeg, 0);
        airplane.Rates(0, 0.1, 0);
        loop.SetTargetAndUpdate(10 * kDeg);
        EXPECT_NEAR(outputs.rudder, 0.368879020, 1e-9);
    }
    {
        CAElevatorTrim loop;
        bind(loop);
        // The trim runs after the deflected elevator at no more than 3 a second: 0.1 in a step,
        // 0.01 of the travel of 10, on top of the present 0.2. The elevator command itself is then
        // cleared, so that trim and elevator do not both act.
        loop.SetRateLimit(3);
        airplane.elevatorTrim.angle = 2;
        airplane.elevatorTrim.travel = 10;
        airplane.elevator.angle = 6;
        outputs.elevator = 0.5;
        loop.Update();
        EXPECT_NEAR(outputs.elevatorTrim, 0.21, 1e-9);
        EXPECT_EQ(outputs.elevator, 0.0);
    }
    {
        CAAileronTrim loop;
        bind(loop);
        // With no rate limit the trim moves by the aileron's whole 6 a second: 0.2 in a step, 0.02
        // of the travel, on top of 0.1.
        airplane.aileronTrim.angle = 1;
        airplane.aileronTrim.travel = 10;
        airplane.aileron.angle = 6;
        loop.Update();
        EXPECT_NEAR(outputs.aileronTrim, 0.12, 1e-9);
    }
}

TEST_F(AutopilotLoops, AngleOfAttackHolds)
{
    airplane.AngleOfAttack(3 * kDeg);
    {
        CAAOAHold loop;
        bind(loop);
        // The error is 2 degrees, 0.034907. The proportional part gives 0.069813 and one step of
        // the integral 0.000582; the remaining 0.1 comes from the derivative part.
        loop.SetGains(2, 0.5, 0.1);
        airplane.Normal(1.0);
        loop.SetTargetAndUpdate(5 * kDeg);
        EXPECT_NEAR(outputs.throttle, 0.170394946, 1e-9);
    }
    {
        CAPitchAOAHold loop;
        bind(loop);
        loop.SetError(0.03);
        airplane.Normal(1.05);
        loop.SetTargetAndUpdate(5 * kDeg);
        EXPECT_NEAR(loop.GetPitchCommand(), -0.016542113, 1e-9);
        // The outputs still held the 0.17 of the block above, so the 0.8 is written by this hold.
        EXPECT_NEAR(outputs.throttle, 0.8, 1e-12);
    }
}

TEST_F(AutopilotLoops, PitchSpeedHoldSeedsItsFilterOnTheFirstRun)
{
    CAPitchSpeedHold loop;
    bind(loop);
    // The filter must start at the target. Starting from 0 at a rate of 0.5, it would command only
    // 2.5 in this step. Seeded, the error is 150 - 160 = -10, taken as degrees per second: -10 /
    // 30 degrees is -0.005818 radians.
    loop.SetGains(1, 0, 0.2);
    loop.SetFilterRate(0.5);
    airplane.Airspeed(160);
    loop.SetTargetAndUpdate(150);
    EXPECT_NEAR(loop.GetAccumulator(), -0.005817764, 1e-9);
}

TEST_F(AutopilotLoops, MachHoldAsksItsInnerHoldForTheIndicatedSpeed)
{
    CAMachHold loop;
    bind(loop);
    // Without air the hold does nothing.
    loop.SetTargetAndUpdate(0.25);
    EXPECT_EQ(loop.GetInner().GetTarget(), 0.0);
    // The standard day where sound travels at 1100 ft/s, on an airplane of
    // the full simulation (a simple one reads true airspeed as indicated).
    airplane.SetFullSimulation();
    // The speed of sound goes with the square root of the temperature, so the wanted temperature
    // ratio is the square of the speed ratio. The lapse rate then turns the temperature drop into
    // an altitude.
    const double theta = std::pow(1100 / air::kSeaLevelSpeedOfSound, 2);
    const CAir& air = airplane.StandardAir((1 - theta) * air::kSeaLevelTemperature / air::kLapseRate);
    ASSERT_NEAR(air.GetSpeedOfSound(), 1100, 1e-9);
    ASSERT_LT(air.GetDensityRatio(), 0.9);
    // Mach 0.25 at 1100 ft/s is a true airspeed of 275. In air thinner than 0.9 of sea level the
    // indicated speed is below sqrt(0.9), about 0.949, of that, which is why the last check can
    // use 0.95.
    loop.SetTargetAndUpdate(0.25);
    EXPECT_NEAR(loop.GetInner().GetTarget(), airplane.TrueToIndicated(275), 1e-9);
    EXPECT_LT(loop.GetInner().GetTarget(), 275 * 0.95);
}

TEST_F(AutopilotLoops, StatusLines)
{
    std::string line;
    // The hook is a plain function pointer, so its lambda cannot capture. The static pointer leads
    // it to the local line, and the old hook must be put back before that line goes out of scope.
    static std::string* sink = nullptr;
    sink = &line;
    const PrintTextDrawHook old = gPrintTextDraw;
    gPrintTextDraw = [](int, int, const char* text) { *sink = text; };
    int x = 0, y = 0;
    CABankHold bank;
    bank.Activate();
    bank.SetTarget(-15 * kDeg);
    bank.PrintStatus(&x, &y);
    EXPECT_EQ(line, "AutoBank(1)   -15");
    CAVerticalRateHold rate;
    rate.Activate();
    // Targets are kept in the loops' own units and converted for the pilot: 10 ft/s prints as 600
    // ft/min, and radians print as degrees.
    rate.SetTarget(10);
    rate.PrintStatus(&x, &y);
    EXPECT_EQ(line, "AutoVert(1)  600");
    CAAltitudeHold altitude;
    altitude.Activate();
    altitude.SetTarget(6500);
    altitude.PrintStatus(&x, &y);
    EXPECT_EQ(line, "AutoAlt(1)    6500");
    CAHeadingHold heading;
    heading.Activate();
    heading.SetTarget(90 * kDeg);
    heading.PrintStatus(&x, &y);
    EXPECT_EQ(line, "AutoHdg(1)    90");
    CASpeedHold speed;
    speed.Activate();
    speed.SetTarget(150);
    speed.PrintStatus(&x, &y);
    EXPECT_EQ(line, "AutoSpeed(1)  150");
    CAMachHold mach;
    mach.Activate();
    mach.SetTarget(0.25);
    mach.PrintStatus(&x, &y);
    EXPECT_EQ(line, "AutoMach(1) 0.25");
    gPrintTextDraw = old;
}

TEST_F(AutopilotLoops, InstallSetsTheCreatorsOfTheLoops)
{
    installAutopilotLoops();
    for (uint32_t tag : {'ayaw', 'ahdg', 'apit', 'avrh', 'aalt', 'aagl', 'pspd', 'mach', 'paoa', 'abrk', 'aspd',
             'aaoa', 'aflp', 'pdmp', 'ydmp', 'cord', 'gnds', 'etrm', 'atrm', 'rtrm'}) {
        CreationCallback create = getTypeCreator('aplt', tag);
        // The check has to stop the test, since the next line calls the creator.
        ASSERT_NE(create, nullptr) << STag(tag).getText();
        CStreamableObject* object = create();
        auto* loop = dynamic_cast<CAutopilot*>(object);
        ASSERT_NE(loop, nullptr);
        // The object must carry the tag it was registered under; two creators swapped in the table
        // would pass the checks above.
        EXPECT_EQ(loop->GetType().getCode(), tag);
        delete object;
    }
}

// Every loop type, set up with gains, written, read back in text and binary
// form, writes the same text again.
TEST_F(AutopilotLoops, EveryLoopTypeRoundTripsInBothForms)
{
    installAutopilotLoops();
    for (uint32_t tag : {'ayaw', 'ahdg', 'apit', 'avrh', 'aalt', 'aagl', 'pspd', 'mach', 'paoa', 'abrk', 'aspd', 'aaoa',
             'aflp', 'pdmp', 'ydmp', 'cord', 'gnds', 'etrm', 'atrm', 'rtrm', 'zyaw', 'zhdg', 'zpit', 'zvrh', 'zalt',
             'zagl', 'zspd', 'zaoa', 'zgnd'}) {
        std::unique_ptr<CStreamableObject> object(getTypeCreator('aplt', tag)());
        auto* loop = dynamic_cast<CAutopilot*>(object.get());
        ASSERT_NE(loop, nullptr);
        loop->SetGains(0.123456789, -0.5, 2.25);
        loop->SetRateLimit(0.75);
        loop->SetMaxDynamicPressureRatio(3);
        loop->SetFilterRate(0.5);
        const std::string text = writeText(*object);
        // Reading goes into a fresh object of the same type, so a field that was not streamed
        // falls back to its default and the second text differs. Comparing texts covers every
        // field a type writes without naming them here.
        std::unique_ptr<CStreamableObject> fromText(getTypeCreator('aplt', tag)());
        readText(text, *fromText);
        EXPECT_EQ(writeText(*fromText), text) << STag(tag).getText();

        CMemoryStream out(1 << 16, STag('sveh'), false, kBinaryStream);
        object->WriteObject(out);
        CMemoryStream in(out.GetBuffer(), static_cast<int32_t>(out.GetPosition()), STag('sveh'), false, kBinaryStream);
        std::unique_ptr<CStreamableObject> fromBinary(getTypeCreator('aplt', tag)());
        fromBinary->ReadObject(in, true);
        // The binary copy is also compared through its text, which shows that both forms carry the
        // same fields.
        EXPECT_EQ(writeText(*fromBinary), text) << STag(tag).getText();
    }
}

// With large gains, a first frame without a time step and then 60 frames,
// every loop type keeps every channel finite and inside its bounds.
TEST_F(AutopilotLoops, EveryLoopTypeKeepsItsChannelsBounded)
{
    installAutopilotLoops();
    airplane.Body(1, 2, 150);
    airplane.Airspeed(150);
    airplane.World(10, -5, 150);
    airplane.Angles(0.1, 0.2, 0.3);
    airplane.Rates(0.1, -0.2, 0.3);
    airplane.Ratio(2);
    airplane.Altitude(3000);
    for (uint32_t tag : {'ayaw', 'ahdg', 'apit', 'avrh', 'aalt', 'aagl', 'pspd', 'mach', 'paoa', 'abrk', 'aspd', 'aaoa',
             'aflp', 'pdmp', 'ydmp', 'cord', 'gnds', 'etrm', 'atrm', 'rtrm', 'zyaw', 'zhdg', 'zpit', 'zvrh', 'zalt',
             'zagl', 'zspd', 'zaoa', 'zgnd'}) {
        std::unique_ptr<CStreamableObject> object(getTypeCreator('aplt', tag)());
        auto* loop = dynamic_cast<CAirplaneAutopilot*>(object.get());
        ASSERT_NE(loop, nullptr);
        // The airplane does not react to the outputs, so the errors never shrink and the integrals
        // get 60 steps in which to wind up. Only the loops' own limits keep the channels in range.
        loop->SetGains(1e6, 1e6, -1e6);
        loop->SetRateLimit(1e6);
        bind(*loop);
        loop->SetTarget(1000);
        for (int frame = 0; frame <= 60; ++frame) {
            // The very first update has no time step, so a nan made there would stay in the
            // accumulator or the filter and show in the later frames too.
            airplane.SetTimeStep(frame == 0 ? 0.0 : kStep);
            // The outputs are cleared before each update, so each check sees only what this frame
            // wrote.
            outputs = SAutopilotOutputs();
            loop->Update();
            for (double surface : {outputs.elevator, outputs.rudder, outputs.ailerons, outputs.elevatorTrim,
                     outputs.rudderTrim, outputs.aileronTrim, outputs.flaps}) {
                EXPECT_TRUE(std::isfinite(surface) && std::abs(surface) <= 1.0) << STag(tag).getText() << frame;
            }
            EXPECT_TRUE(outputs.throttle >= 0.0 && outputs.throttle <= 1.0) << STag(tag).getText();
            EXPECT_TRUE(outputs.brakes >= 0.0 && outputs.brakes <= 1.0) << STag(tag).getText();
            // One infinity or nan among the terms makes the whole sum not finite, so a single
            // check covers them all.
            EXPECT_TRUE(std::isfinite(outputs.ezAttitude.x + outputs.ezAttitude.y + outputs.ezAttitude.z
                + outputs.ezVelocity.x + outputs.ezVelocity.y + outputs.ezVelocity.z))
                << STag(tag).getText();
            EXPECT_TRUE(std::isfinite(loop->GetErrorRate() + loop->GetAccumulator() + loop->GetFilteredCommand()))
                << STag(tag).getText();
        }
    }
}

TEST_F(AutopilotLoops, AHeadingHoldWritesItsCommentedForm)
{
    CAHeadingHold loop;
    loop.SetGains(-1.5, 0, 0);
    loop.GetInner().SetGains(-1, 0, -0.3);
    // The exact text fixes the order of the tags, the tab per level and the number format: 17
    // digits, and a bare point after whole numbers. Zero gains are absent, while the bank limit
    // appears with its default, in degrees.
    EXPECT_EQ(writeText(loop),
        "<bgno> ========== BEGIN OBJECT ==========\n"
        "\t<pGan> -- proportional gain --\n\t-1.5\n"
        "\t<bank> -- auto bank --\n"
        "\t<bgno> ========== BEGIN OBJECT ==========\n"
        "\t\t<pGan> -- proportional gain --\n\t\t-1.\n"
        "\t\t<dGan> -- derivative gain --\n\t\t-0.29999999999999999\n"
        "\t<endo> ========== END OBJECT ==========\n"
        "\t<bLim> -- bank limit --\n\t30.\n"
        "<endo> ========== END OBJECT ==========\n");
}

} // namespace autopilot_loops_test
