/*
 * Checks the airplane whose aerodynamics are a table of derivatives, each a function of one flight
 * variable such as the angle of attack or a control deflection. Most tests compose a vehicle file
 * as text, read it into a test subclass, set the flow over the body and call UpdateWingAirflow;
 * the angles, their rates, Mach number and dynamic pressure come from that call, and the
 * coefficients, forces and moments from those. Expected values are worked out independently in the
 * tests. The rest cover performance figures, the order and round trip of the file, cloning, and
 * creation from type tags.
 */
#include "sim/airplane/derivative_airplane.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "airplane_fakes.h"
#include "foundation/objects/type_registry.h"
#include "sim/air.h"
#include "sim/engines/engine.h"
#include "sim/engines/engine_manager.h"
#include "wheels_fixture.h"

namespace {

using sim_test::readObject;
using sim_test::writeObject;
using D = TAirplane::EDerivative;

constexpr double kDerivativeAirplanePi = 3.14159265358979323846;
constexpr double kDerivativeDegree = kDerivativeAirplanePi / 180.0;
// Standard gravity in ft/s², which turns a weight in pounds into a mass in slugs.
constexpr double kDerivativeG = 32.174;

// A coefficient item of the file: a constant slope.
std::string slope(uint32_t tag, double value)
{
    // The tag is taken apart from its highest byte down, the order in which its characters are
    // read. With a value of 1 the derivative equals its variable, which is what the table test
    // below relies on.
    char text[96];
    std::snprintf(text, sizeof text, "<%c%c%c%c>\n<bgno>\n<cof1>\n%.9g\n<endo>\n", char(tag >> 24), char(tag >> 16),
        char(tag >> 8), char(tag), value);
    return text;
}

// An engine manager that the file keeps: one engine that stands still; the
// tests add an engine that pushes.
const std::string kEngines = "<engm>\n<bgno>\n<engn>\nengC\n<bgno>\n<irpm>\n600\n<rrpm>\n2400\n<endo>\n<endo>\n";

// The derivative's enum value is also its index in the item table, so the two have to stay in the
// same order.
uint32_t tagOf(D which) { return TAirplane::kDerivativeItems[which].tag; }

// Wing area 174 sq ft, span 36 ft, chord 4.9 ft, then the given items.
std::string airplaneFile(const std::string& items)
{
    // Area, span and chord come first because the model scales its forces and moments with them. A
    // test that needs a plane without a wing has to write its file without this helper.
    return "<bgno>\n<000a>\n174\n<001a>\n36\n<002a>\n4.9\n" + items + "<endo>\n";
}

// An engine that pushes with a fixed force.
class PushingEngine : public CEngine {
public:
    PushingEngine() : CEngine(STag('engP')) { }
    // The push is constant and independent of the flight state, so a test can add exactly 300
    // along z and 12 about y to what the derivative model yields.
    SVector GetForce() override { return SVector(0.0, 0.0, 300.0); }
    SVector GetMoment() override { return SVector(0.0, 12.0, 0.0); }
};

// A manager of bounding surfaces that always touches the ground.
class TouchingSurfaces : public CBoundingSurfaceManager {
public:
    int32_t GetContactState() const override { return kContactPart; }
};

// Gives the tests direct access to state that a running simulation would produce: the model, the
// body acceleration, contact with the ground and the force and moment sums.
class TestDerivativeAirplane : public TAirplane {
public:
    void SetModel(CModelManagerInterface* model)
    {
        mModelManager = model;
        // The flag is set together with the pointer, so the airplane's description agrees with the
        // model it holds.
        SetGestalt(kGestaltHasModels);
    }
    void SetBodyAcceleration(const SVector& a) { mBodyAcceleration = a; }
    void PutOnGround()
    {
        // The old manager is deleted before its pointer is overwritten, or it would leak. Both the
        // surfaces and the contact mark are set here, and the air data test asserts that the
        // airplane then counts as on the ground.
        delete mBoundingSurfaces;
        mBoundingSurfaces = new TouchingSurfaces;
        mGroundContact = 1;
    }
    void ClearSums()
    {
        // The sums accumulate, so a test clears them just before ComputeAppliedForces and then
        // sees that call's contribution alone.
        mForceSum = SVector();
        mMomentSum = SVector();
    }
};

// The flight state of the contribution tests: a body air velocity and
// acceleration, body rates and control deflections that all differ, so that
// a term evaluated at the wrong variable shows.
struct SFlightState {
    SVector velocity;
    SVector acceleration;
    SVector rates; // pitch (x), yaw (y), roll (z)
};

// Holds the world and four control surfaces, and builds airplanes over them. The world is declared
// first, so it exists before the controls and is destroyed after them.
class DerivativeAirplaneTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The angles are in degrees, while the airplane reports radians. All four differ, and one
        // is negative, so a term tied to the wrong control or with a lost sign gives a different
        // result.
        aileron.angle = 3.0;
        elevator.angle = -4.0;
        rudder.angle = 5.0;
        flap.angle = 10.0;
    }

    // The user's airplane of the given weight at a height above the origin.
    std::unique_ptr<TestDerivativeAirplane> MakeAirplane(const std::string& file, double height = 3000.0)
    {
        // In pounds; divided by gravity it becomes a mass of 2300 / 32.174, about 71.49 slugs. The
        // stall speeds further down are worked out with the same 2300.
        const double weight = 2300.0;
        auto airplane = std::make_unique<TestDerivativeAirplane>();
        readObject(*airplane, file, kVehicleStream);
        airplane->SetModel(new wheels_test::WheelModel);
        airplane->SetGestalt(kGestaltUserVehicle);
        airplane->SetEmptyMass(weight / kDerivativeG);
        airplane->SetInertia(SVector(1000.0, 1000.0, 1000.0), SVector());
        // Height is the y component of the offset. At 0 the airplane is at sea level, as the stall
        // test needs.
        airplane->SetPosition(body_test::kOrigin.OffsetBy(SVector(0.0, height, 0.0)));
        // Initialize comes last, once the design data, model, mass, inertia and position are all
        // there.
        airplane->Initialize();
        return airplane;
    }

    // The controls deflected and the state set.
    void Fly(TestDerivativeAirplane& airplane, const SFlightState& state)
    {
        airplane.Associate(&aileron);
        airplane.Associate(&elevator);
        airplane.Associate(&rudder);
        airplane.Associate(&flap);
        // PreStep has to follow the associations, because it brings the deflections of the
        // controls into the airplane. The flow is set after it, and UpdateWingAirflow comes at the
        // end, since it derives the angles and rates from the values just set.
        airplane.PreStep();
        airplane.SetBodyAirVelocity(state.velocity);
        airplane.SetBodyAcceleration(state.acceleration);
        airplane.SetBodyAngularVelocity(state.rates);
        airplane.UpdateWingAirflow();
    }

    wheels_test::WheelWorld world;
    airplane_test::FakeSurface<CAileronControlRole> aileron;
    airplane_test::FakeSurface<CElevatorControlRole> elevator;
    airplane_test::FakeRudder rudder;
    airplane_test::FakeFlap flap;
};

TEST_F(DerivativeAirplaneTest, TheAirDataFollowsTheBodyAirVelocityAndAcceleration)
{
    // The angle of attack is atan2(-y, z) of the body air velocity, and the sideslip is x over the
    // speed. The rates divide by the squared speed in their own plane: y and z for the angle of
    // attack, x and z for the sideslip. In the sideways case the y-z speed is only 0.85, so that
    // rate is 0, while the x-z speed of 3.06 still gives (0.6 - 9) / 100 = -0.084. On the ground
    // the angle of attack is held within 19° either way, even for the backward flow of nearly
    // 180°.
    struct Case {
        const char* name;
        SVector velocity;
        SVector acceleration;
        bool onGround;
        double alpha, beta, alphaRate, betaRate;
    } cases[] = {
        // atan2(10, 100); 5 / |v|; (3·−10 − 2·100) / 10100; (1·100 − 3·5) / 10025.
        {"cruise", SVector(5.0, -10.0, 100.0), SVector(1.0, 2.0, 3.0), false, 0.0996686525, 0.0496903995,
            -0.0227722772, 0.0084788030},
        // Slow: the sideslip divides by 10 ft/s, the rates by 100 ft²/s².
        {"slow", SVector(0.5, -2.0, 4.0), SVector(1.0, 2.0, 3.0), false, 0.4636476090, 0.05, -0.14, 0.025},
        // Only the speed in the plane of the rate counts: no rate without it.
        {"sideways", SVector(3.0, 0.6, 0.6), SVector(1.0, 2.0, 3.0), false, -0.7853981634, 0.3,
            0.0, (1.0 * 0.6 - 3.0 * 3.0) / 100.0},
        {"steep in the air", SVector(0.0, -50.0, 50.0), SVector(), false, 45.0 * kDerivativeDegree, 0.0, 0.0, 0.0},
        {"steep on the ground", SVector(0.0, -50.0, 50.0), SVector(), true, 19.0 * kDerivativeDegree, 0.0, 0.0, 0.0},
        {"nose down on the ground", SVector(0.0, 50.0, 50.0), SVector(), true, -19.0 * kDerivativeDegree, 0.0, 0.0, 0.0},
        {"shallow on the ground", SVector(0.0, -10.0, 100.0), SVector(), true, 0.0996686525, 0.0, 0.0, 0.0},
        {"backwards on the ground", SVector(0.0, -1.0, -20.0), SVector(), true, 19.0 * kDerivativeDegree, 0.0, 0.0, 0.0},
        // Below 1 ft/s there is no flow to measure.
        {"creeping", SVector(0.3, -0.5, 0.7), SVector(5.0, 5.0, 5.0), false, 0.0, 0.0, 0.0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto airplane = MakeAirplane(airplaneFile(""));
        // Contact has to be set before the airflow is updated, as it decides whether the limit of
        // 19° applies.
        if (c.onGround) airplane->PutOnGround();
        ASSERT_EQ(airplane->IsOnGround(), c.onGround ? 1 : 0);
        airplane->SetBodyAirVelocity(c.velocity);
        airplane->SetBodyAcceleration(c.acceleration);
        airplane->UpdateWingAirflow();
        EXPECT_NEAR(airplane->GetAlpha(), c.alpha, 1e-9);
        EXPECT_NEAR(airplane->GetBeta(), c.beta, 1e-9);
        EXPECT_NEAR(airplane->GetAlphaRate(), c.alphaRate, 1e-9);
        EXPECT_NEAR(airplane->GetBetaRate(), c.betaRate, 1e-9);
        CAir air;
        air.SetAltitude(airplane->GetCGAltitude());
        // Mach number and dynamic pressure follow the whole speed in every case. In the creeping
        // one the speed is 0.91 ft/s: the angles and rates are 0, but these two are not.
        const double speed = c.velocity.Length();
        EXPECT_NEAR(airplane->GetMachNumber(), speed / air.GetSpeedOfSound(), 1e-12);
        EXPECT_NEAR(airplane->GetDynamicPressure(), 0.5 * air.GetDensity() * speed * speed, 1e-12);
    }
}

// Each derivative alone, as a slope of 1: its term is its variable times its
// scale, in its coefficient or moment, with its sign; the three that the
// model keeps only for the file add nothing.
TEST_F(DerivativeAirplaneTest, EachDerivativeActsThroughItsOwnVariableScaleAndSign)
{
    enum EWhere { kNone, kSide, kLift, kDrag, kRoll, kPitch, kYaw };
    // The order here is the index into the array of variables built further down, so both have to
    // change together. kNothing is the last and picks the 0.0 at its end.
    enum EVariable { kMach, kAlpha, kAlphaRate, kBeta, kBetaRate, kPitchRate, kYawRate, kRollRate, kAileron,
        kElevator, kRudder, kFlap, kNothing };
    enum EScale { kUnit, kChordRate, kSpanRate };
    // One row tells which variable drives the derivative, where its term appears, with which sign,
    // and whether it is scaled as a rate by chord or span.
    struct Row {
        D which;
        EVariable variable;
        EWhere where;
        double sign;
        EScale scale;
    } rows[] = {
        {TAirplane::kClu, kMach, kLift, 1, kUnit},
        {TAirplane::kClAlpha, kAlpha, kLift, 1, kUnit},
        {TAirplane::kClAlphaDot, kAlphaRate, kLift, 1, kChordRate},
        {TAirplane::kClq, kPitchRate, kLift, -1, kChordRate},
        {TAirplane::kClde, kElevator, kLift, 1, kUnit},
        {TAirplane::kCldf, kFlap, kLift, 1, kUnit},
        {TAirplane::kCdBeta, kBeta, kDrag, 1, kUnit},
        {TAirplane::kCdAlpha, kAlpha, kDrag, 1, kUnit},
        {TAirplane::kCdu, kMach, kDrag, 1, kUnit},
        {TAirplane::kCdde, kElevator, kDrag, 1, kUnit},
        {TAirplane::kCddf, kFlap, kDrag, 1, kUnit},
        {TAirplane::kCyBeta, kBeta, kSide, 1, kUnit},
        {TAirplane::kCyBetaDot, kBetaRate, kSide, 1, kChordRate},
        {TAirplane::kCyp, kRollRate, kSide, 1, kChordRate},
        {TAirplane::kCyr, kYawRate, kSide, 1, kChordRate},
        {TAirplane::kCyda, kAileron, kSide, 1, kUnit},
        {TAirplane::kCydr, kNothing, kNone, 0, kUnit},
        {TAirplane::kClBeta, kBeta, kRoll, -1, kUnit},
        {TAirplane::kClBetaDot, kBetaRate, kRoll, 1, kSpanRate},
        {TAirplane::kClp, kRollRate, kRoll, 1, kSpanRate},
        {TAirplane::kClr, kYawRate, kRoll, -1, kSpanRate},
        {TAirplane::kClda, kAileron, kRoll, -1, kUnit},
        {TAirplane::kCldr, kRudder, kRoll, 1, kUnit},
        {TAirplane::kRollFromAlpha, kNothing, kNone, 0, kUnit},
        {TAirplane::kCmu, kNothing, kNone, 0, kUnit},
        {TAirplane::kCmAlpha, kAlpha, kPitch, -1, kUnit},
        {TAirplane::kCmAlphaDot, kAlphaRate, kPitch, -1, kChordRate},
        {TAirplane::kCmq, kPitchRate, kPitch, 1, kChordRate},
        {TAirplane::kCmde, kElevator, kPitch, -1, kUnit},
        {TAirplane::kCmdf, kFlap, kPitch, -1, kUnit},
        {TAirplane::kCnBeta, kBeta, kYaw, 1, kUnit},
        {TAirplane::kCnBetaDot, kBetaRate, kYaw, 1, kSpanRate},
        {TAirplane::kCnp, kRollRate, kYaw, -1, kSpanRate},
        {TAirplane::kCnr, kYawRate, kYaw, 1, kSpanRate},
        {TAirplane::kCnda, kAileron, kYaw, -1, kUnit},
        {TAirplane::kCndr, kRudder, kYaw, 1, kUnit},
    };
    // The row count has to equal the number of derivatives, so one added to the model without a
    // row stops the test here.
    ASSERT_EQ(std::size(rows), size_t(TAirplane::kDerivativeCount));
    const SFlightState states[] = {
        {SVector(5.0, -10.0, 100.0), SVector(1.0, 2.0, 3.0), SVector(0.1, 0.2, 0.3)},
        // Slow: the coefficients scale by c/2V, the moments by c/2 over 10 ft/s.
        {SVector(0.5, -2.0, 4.0), SVector(1.0, 2.0, 3.0), SVector(0.1, 0.2, 0.3)},
    };
    const double span = 36.0, chord = 4.9, area = 174.0;
    for (const SFlightState& state : states) {
        for (const Row& row : rows) {
            SCOPED_TRACE(TAirplane::kDerivativeItems[row.which].comment);
            auto airplane = MakeAirplane(airplaneFile(slope(tagOf(row.which), 1.0)));
            Fly(*airplane, state);
            // These are assertions, not expectations: if a control did not reach the airplane, the
            // comparisons that follow would mean nothing.
            ASSERT_NEAR(airplane->GetAileronDeflection(), 3.0 * kDerivativeDegree, 1e-12);
            ASSERT_NEAR(airplane->GetElevatorDeflection(), -4.0 * kDerivativeDegree, 1e-12);
            ASSERT_NEAR(airplane->GetRudderDeflection(), 5.0 * kDerivativeDegree, 1e-12);
            ASSERT_NEAR(airplane->GetFlapDeflection(), 10.0 * kDerivativeDegree, 1e-12);
            // The air data are taken from the airplane, since the test before this one checks
            // them. The rates and deflections come from the test's own numbers, with pitch, yaw
            // and roll being x, y and z.
            const double variables[] = {airplane->GetMachNumber(), airplane->GetAlpha(), airplane->GetAlphaRate(),
                airplane->GetBeta(), airplane->GetBetaRate(), state.rates.x, state.rates.y, state.rates.z,
                3.0 * kDerivativeDegree, -4.0 * kDerivativeDegree, 5.0 * kDerivativeDegree, 10.0 * kDerivativeDegree, 0.0};
            const double v = state.velocity.Length();
            const bool force = row.where == kSide || row.where == kLift || row.where == kDrag;
            // Below 10 ft/s the two scales part. At the slow state's 4.5 ft/s a chord rate in a
            // force is scaled by 4.9 / 9 = 0.544, but one in a moment by 4.9 / 20 = 0.245.
            const double rateSpeed = force ? v : std::max(v, 10.0);
            const double scale = row.scale == kUnit        ? 1.0
                                 : row.scale == kChordRate ? chord / (2.0 * rateSpeed)
                                                           : span / (2.0 * rateSpeed);
            const double term = row.sign * variables[row.variable] * scale;
            const double q = airplane->GetDynamicPressure();
            const double a = airplane->GetAlpha();
            SVector coefficients, expectedForce, expectedMoment;
            if (row.where == kSide) coefficients.x = term;
            if (row.where == kLift) coefficients.y = term;
            if (row.where == kDrag) coefficients.z = term;
            // Lift and drag are turned by the angle of attack from the direction of the flow into
            // body axes. At angle 0 lift is purely y and drag purely -z; as the angle grows, lift
            // gains a part along z.
            expectedForce = SVector(coefficients.x, coefficients.y * std::cos(a) + coefficients.z * std::sin(a),
                                coefficients.y * std::sin(a) - coefficients.z * std::cos(a)) *
                            (q * area);
            // Pitch uses the chord as its lever, yaw and roll the span. For rows that act nowhere,
            // each expected vector stays zero, so they check that nothing is added.
            if (row.where == kPitch) expectedMoment.x = term * q * area * chord;
            if (row.where == kYaw) expectedMoment.y = term * q * area * span;
            if (row.where == kRoll) expectedMoment.z = term * q * area * span;

            const SVector got = airplane->ComputeCoefficients();
            EXPECT_NEAR(got.x, coefficients.x, 1e-12);
            EXPECT_NEAR(got.y, coefficients.y, 1e-12);
            EXPECT_NEAR(got.z, coefficients.z, 1e-12);
            // The three getters return what ComputeCoefficients has just worked out, which is why
            // exact equality is asked for and why the call comes first.
            EXPECT_EQ(airplane->GetSideForceCoefficient(), got.x);
            EXPECT_EQ(airplane->GetLiftCoefficient(), got.y);
            EXPECT_EQ(airplane->GetDragCoefficient(), got.z);
            const SVector f = airplane->ComputeForce();
            const SVector m = airplane->ComputeMoments();
            // Rounding errors grow with the values, so the tolerance follows the largest factor in
            // use, that of the moments about the span. The added 1 keeps it from vanishing at low
            // dynamic pressure.
            const double tolerance = 1e-9 * (1.0 + q * area * span);
            EXPECT_NEAR(f.x, expectedForce.x, tolerance);
            EXPECT_NEAR(f.y, expectedForce.y, tolerance);
            EXPECT_NEAR(f.z, expectedForce.z, tolerance);
            EXPECT_NEAR(m.x, expectedMoment.x, tolerance);
            EXPECT_NEAR(m.y, expectedMoment.y, tolerance);
            EXPECT_NEAR(m.z, expectedMoment.z, tolerance);
            // Every derivative that acts acts visibly here.
            if (row.where != kNone) {
                // Without this, a variable that happened to be near 0 would let a wrong sign or a
                // missing term pass unnoticed.
                EXPECT_GT(std::fabs(term), 1e-4);
            }
        }
    }
}

TEST_F(DerivativeAirplaneTest, AtRestOnlyTheEnginesPush)
{
    std::string items;
    // Every derivative gets a slope, so a force that appears without any flow could come from each
    // of them.
    for (int i = 0; i < TAirplane::kDerivativeCount; ++i) items += slope(TAirplane::kDerivativeItems[i].tag, 2.0);
    auto airplane = MakeAirplane(airplaneFile(items + kEngines));
    ASSERT_NE(engineManagerOf(*airplane), nullptr);
    engineManagerOf(*airplane)->AddEngine(new PushingEngine);
    // Only the acceleration is nonzero. The angle rates must therefore be 0 because there is no
    // flow to measure, not because their inputs were 0.
    Fly(*airplane, {SVector(), SVector(3.0, -2.0, 1.0), SVector()});
    airplane->ClearSums();
    airplane->ComputeAppliedForces();
    EXPECT_EQ(airplane->GetAlpha(), 0.0);
    EXPECT_EQ(airplane->GetBeta(), 0.0);
    EXPECT_EQ(airplane->GetAlphaRate(), 0.0);
    EXPECT_EQ(airplane->GetBetaRate(), 0.0);
    EXPECT_EQ(airplane->GetMachNumber(), 0.0);
    // No speed means no dynamic pressure, and the moments and forces are proportional to it. What
    // remains in the sums is the engine's 300 along z and 12 about y.
    const SVector moment = airplane->ComputeMoments();
    EXPECT_EQ(moment.LengthSquared(), 0.0);
    EXPECT_EQ(airplane->ComputeForce().LengthSquared(), 0.0);
    const SVector force = airplane->GetForceSum();
    EXPECT_EQ(force.x, 0.0);
    EXPECT_EQ(force.y, 0.0);
    EXPECT_EQ(force.z, 300.0);
    const SVector sum = airplane->GetMomentSum();
    EXPECT_EQ(sum.x, 0.0);
    EXPECT_EQ(sum.y, 12.0);
    EXPECT_EQ(sum.z, 0.0);
}

TEST_F(DerivativeAirplaneTest, TheAppliedForceIsTheEnginesPlusTheDerivativeModel)
{
    const std::string items = slope('006a', 5.0) + slope('012a', 0.3) + slope('030a', 0.8) + slope('038a', -0.1) +
                              kEngines;
    auto airplane = MakeAirplane(airplaneFile(items));
    engineManagerOf(*airplane)->AddEngine(new PushingEngine);
    Fly(*airplane, {SVector(5.0, -10.0, 100.0), SVector(1.0, 2.0, 3.0), SVector(0.1, 0.2, 0.3)});
    airplane->ClearSums();
    airplane->ComputeAppliedForces();
    // The expected sums are the model's own force and moment for the same unchanged state, plus
    // the engine's constants.
    const SVector force = airplane->ComputeForce() + SVector(0.0, 0.0, 300.0);
    const SVector moment = airplane->ComputeMoments() + SVector(0.0, 12.0, 0.0);
    EXPECT_GT(airplane->ComputeForce().y, 100.0) << "the wing lifts";
    EXPECT_NEAR((airplane->GetForceSum() - force).Length(), 0.0, 1e-9);
    EXPECT_NEAR((airplane->GetMomentSum() - moment).Length(), 0.0, 1e-9);

    // Data that makes no number gives no aerodynamic force; the engines
    // still push.
    auto broken = MakeAirplane(airplaneFile(slope('006a', 1e308) + slope('030a', 1e308) + kEngines));
    engineManagerOf(*broken)->AddEngine(new PushingEngine);
    // The angle of attack is atan2(10, 300), about 0.033, so the lift coefficient of some 3.3e306
    // is still a number. Multiplied by dynamic pressure and area it passes the limit of a double,
    // near 1.8e308.
    Fly(*broken, {SVector(5.0, -10.0, 300.0), SVector(), SVector()});
    broken->ClearSums();
    broken->ComputeAppliedForces();
    // Exactly 300 shows that the whole aerodynamic force was left out: lift has a z part too,
    // which would otherwise have spoiled this sum.
    EXPECT_EQ(broken->GetForceSum().z, 300.0);
    EXPECT_EQ(broken->GetForceSum().y, 0.0);
    EXPECT_EQ(broken->GetMomentSum().x, 0.0);
}

TEST_F(DerivativeAirplaneTest, TheBestGlideIsWhereLiftOverDragPeaks)
{
    // The polynomial coefficients run from the constant upwards, so 0.02 0 1 means 0.02 + α². In
    // the falling case lift is negative for every positive angle, so no angle beats the starting
    // value of 0.
    struct Case {
        const char* name;
        std::string items;
        double degrees;
    } cases[] = {
        // 5α / (0.02 + α²) peaks at α = √0.02 rad = 8.103°.
        {"analytic", slope('006a', 5.0) + "<012a>\n<bgno>\n<ply1>\n<bgno>\n<coef>\n0.02 0 1\n<endo>\n<endo>\n", 8.10},
        // A ratio never above 0 gives 0.
        {"falling", slope('006a', -1.0) + "<012a>\n<bgno>\n<ply1>\n<bgno>\n<coef>\n0.05 0 1\n<endo>\n<endo>\n", 0.0},
        {"no lift", "<012a>\n<bgno>\n<ply1>\n<bgno>\n<coef>\n0.05\n<endo>\n<endo>\n", 0.0},
        // Growing all the way: the last step below 20°.
        {"rising", slope('006a', 1.0) + "<012a>\n<bgno>\n<ply1>\n<bgno>\n<coef>\n1\n<endo>\n<endo>\n", 19.99},
    };
    for (const Case& c : cases) {
        auto airplane = MakeAirplane(airplaneFile(c.items));
        // The search moves in steps of 0.01°, as the 19.99 below 20 shows. The tolerance of half a
        // step therefore accepts only the step nearest the true peak: 8.10 for 8.103.
        EXPECT_NEAR(airplane->GetBestGlideAngle(), c.degrees, 0.005) << c.name;
    }
}

TEST_F(DerivativeAirplaneTest, TheStallSpeedComesFromTheLiftAtTheStallAngle)
{
    // The speed at which lift equals weight is √(2W / (ρ · S · CL)). With 5 · 0.2618 = 1.309 for
    // CL it is 92.177 ft/s; the flap raises CL to 1.658 and lowers the speed to 81.901. If CL is
    // not above 0, no speed can carry the weight, and the answer is 0.
    struct Case {
        const char* name;
        std::string items;
        double flapDegrees;
        double speed;
    } cases[] = {
        // √(2·2300 / (0.002377 · 174 · 5 · 15°)).
        {"clean", slope('006a', 5.0) + "<saoa>\n15\n", 0.0, 92.177},
        // The flap adds cldf(10°) = 2 · 0.17453.
        {"flap", slope('006a', 5.0) + slope('010a', 2.0) + "<saoa>\n15\n", 10.0, 81.901},
        {"no lift", "<saoa>\n15\n", 0.0, 0.0},
        {"negative lift", slope('006a', -5.0) + "<saoa>\n15\n", 0.0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // At sea level in the standard day.
        auto airplane = MakeAirplane(airplaneFile(c.items), 0.0);
        // Replaces the 10° of the fixture's setup. It has to be done before PreStep, which passes
        // the deflection on to the airplane.
        flap.angle = c.flapDegrees;
        airplane->Associate(&flap);
        airplane->PreStep();
        // The expected speeds are worked out with this density, so any other air would make them
        // wrong.
        ASSERT_NEAR(airAt(*airplane).GetDensity(), 0.002377, 1e-6);
        EXPECT_NEAR(airplane->GetStallAngle(), 15.0 * kDerivativeDegree, 1e-12);
        EXPECT_NEAR(airplane->GetStallSpeedFromDerivatives(), c.speed, 0.001);
    }
    // Without a wing there is nothing to fly on.
    auto wingless = MakeAirplane("<bgno>\n" + slope('006a', 5.0) + "<saoa>\n15\n<endo>\n");
    EXPECT_EQ(wingless->GetStallSpeedFromDerivatives(), 0.0);
}

TEST_F(DerivativeAirplaneTest, TheVehicleFileComesBackWithEveryDerivativeInOrder)
{
    // Each derivative a different shape and value.
    std::string items = "<043a>\n120\n";
    // The shapes alternate by index: a slope, then a polynomial with a second coefficient item,
    // then a table of two points. Index 2, for instance, gets the rows -1 2 and 1 4. Since the
    // values depend on the index as well, two swapped derivatives would show.
    for (int i = 0; i < TAirplane::kDerivativeCount; ++i) {
        const uint32_t tag = TAirplane::kDerivativeItems[i].tag;
        if (i % 3 == 0) items += slope(tag, 0.25 * (i + 1));
        else if (i % 3 == 1)
            items += std::string("<") + char(tag >> 24) + char(tag >> 16) + char(tag >> 8) + char(tag) +
                     ">\n<bgno>\n<ply1>\n<bgno>\n<coef>\n" + std::to_string(i) + " 0.5\n<endo>\n<cof2>\n" +
                     std::to_string(-i) + "\n<endo>\n";
        else
            items += std::string("<") + char(tag >> 24) + char(tag >> 16) + char(tag >> 8) + char(tag) +
                     ">\n<bgno>\n<tbl1>\n<bgno>\n<fmt1>\n-1 " + std::to_string(i) + "\n1 " + std::to_string(2 * i) +
                     "\n<endf>\n<endo>\n<endo>\n";
    }
    items += "<saoa>\n16.5\n";
    auto airplane = std::make_unique<TestDerivativeAirplane>();
    readObject(*airplane, airplaneFile(items), kVehicleStream);
    const std::string written = writeObject(*airplane, kVehicleStream);
    // The derivatives follow the airplane's items in file order, the stall
    // angle last.
    size_t at = written.find("<aoaL>");
    ASSERT_NE(at, std::string::npos);
    // Each search starts where the previous header was found, so a derivative written too early is
    // not found and the assertion stops the test. The header includes the item's comment, which
    // has to match too.
    for (const TAirplane::SDerivativeItem& item : TAirplane::kDerivativeItems) {
        char head[64];
        std::snprintf(head, sizeof head, "<%c%c%c%c> %s\n", char(item.tag >> 24), char(item.tag >> 16),
            char(item.tag >> 8), char(item.tag), item.comment);
        const size_t next = written.find(head, at);
        ASSERT_NE(next, std::string::npos) << head;
        at = next;
    }
    // The file holds the stall angle in degrees, though GetStallAngle returns radians.
    const size_t stall = written.find("<saoa> -- Stall Angle of Attack (deg) --\n\t16.5");
    ASSERT_NE(stall, std::string::npos) << written;
    EXPECT_GT(stall, at);
    // The next tag after the stall angle must be the closing one, so nothing else is written
    // behind it.
    EXPECT_EQ(written.find('<', stall + 1), written.rfind("<endo>"));

    const double probes[] = {-0.3, 0.2, 0.7};
    for (int32_t mode : sim_test::kModes) {
        TestDerivativeAirplane copy;
        readObject(copy, writeObject(*airplane, kVehicleStream, mode), kVehicleStream, mode);
        // Whatever mode carried the data, writing the copy in the default mode must yield the very
        // same text.
        EXPECT_EQ(writeObject(copy, kVehicleStream), written) << mode;
        EXPECT_NEAR(copy.GetStallAngle(), 16.5 * kDerivativeDegree, 1e-12);
        for (int i = 0; i < TAirplane::kDerivativeCount; ++i)
            for (double x : probes)
                EXPECT_EQ(copy.GetDerivative(D(i)).Evaluate(&x, 1.0), airplane->GetDerivative(D(i)).Evaluate(&x, 1.0))
                    << i << " " << mode;
    }
    // Situation files carry no design data.
    const std::string state = writeObject(*airplane, kSituationStream);
    EXPECT_EQ(state.find("<006a>"), std::string::npos);
    EXPECT_EQ(state.find("<saoa>"), std::string::npos);
    // Nor does a history file change the design.
    readObject(*airplane, "<bgno>\n" + slope('006a', 9.0) + "<saoa>\n30\n<endo>\n", STag('hist'));
    EXPECT_EQ(writeObject(*airplane, kVehicleStream), written);
}

TEST_F(DerivativeAirplaneTest, ClonesKeepTheirKind)
{
    std::string items;
    // Slopes from -0.3 to 0.3 in a cycle of seven, so neighbouring derivatives differ in value.
    for (int i = 0; i < TAirplane::kDerivativeCount; ++i)
        items += slope(TAirplane::kDerivativeItems[i].tag, 0.1 * (i % 7) - 0.3);
    auto airplane = MakeAirplane(airplaneFile(items + "<saoa>\n14\n"));
    Fly(*airplane, {SVector(5.0, -10.0, 100.0), SVector(), SVector(0.1, 0.2, 0.3)});
    std::unique_ptr<CWorldObject> copy(airplane->Clone());
    // Clone returns the base type, so the cast is what proves that the copy is still a derivative
    // airplane.
    auto* clone = dynamic_cast<TAirplane*>(copy.get());
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->GetType().getCode(), uint32_t('tpln'));
    // The same design (the model is the test's own and not copied).
    const std::string design = writeObject(*airplane, kVehicleStream);
    const std::string cloneDesign = writeObject(*clone, kVehicleStream);
    // Only the text from the stall item on is compared, because what comes before it depends on
    // the model, which the clone does not share.
    EXPECT_EQ(cloneDesign.substr(cloneDesign.find("<stal>")), design.substr(design.find("<stal>")));
    EXPECT_EQ(clone->GetStallAngle(), airplane->GetStallAngle());

    // The same state gives the same force and moment.
    clone->PreStep();
    clone->SetBodyAirVelocity(SVector(5.0, -10.0, 100.0));
    clone->SetBodyAngularVelocity(SVector(0.1, 0.2, 0.3));
    clone->UpdateWingAirflow();
    EXPECT_EQ(clone->GetAileronDeflection(), airplane->GetAileronDeflection());
    const SVector force = airplane->ComputeForce();
    const SVector moment = airplane->ComputeMoments();
    // These two make sure that the equalities below compare real forces and moments, not zero with
    // zero.
    EXPECT_GT(force.Length(), 1.0);
    EXPECT_GT(moment.Length(), 1.0);
    EXPECT_EQ((clone->ComputeForce() - force).Length(), 0.0);
    EXPECT_EQ((clone->ComputeMoments() - moment).Length(), 0.0);

    CJumboJet jumbo;
    readObject(jumbo, airplaneFile("<043a>\n480\n"), kVehicleStream);
    std::unique_ptr<CWorldObject> jumboCopy(jumbo.Clone());
    auto* jumboClone = dynamic_cast<CJumboJet*>(jumboCopy.get());
    ASSERT_NE(jumboClone, nullptr);
    EXPECT_EQ(jumboClone->GetType().getCode(), uint32_t('jmbo'));
    // The file gives the cruise speed in knots and the airplane keeps it in ft/s: 480 · 1.689 =
    // 810.72.
    EXPECT_EQ(jumboClone->GetCruiseSpeed(), 480 * 1.689);
}

TEST_F(DerivativeAirplaneTest, TheProgramMakesBothKindsFromTheirTags)
{
    // The situation of the world fixture has installed the vehicles.
    struct Case {
        uint32_t tag;
        bool derivative;
    } cases[] = {{'tpln', true}, {'jmbo', false}};
    for (const Case& c : cases) {
        // The registry is asked by family and type tag and returns a function that makes the
        // object. The caller owns the result, hence the unique_ptr.
        CreationCallback create = getTypeCreator('wobj', c.tag);
        ASSERT_NE(create, nullptr);
        std::unique_ptr<CStreamableObject> made(create());
        auto* object = dynamic_cast<CWorldObject*>(made.get());
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->GetType().getCode(), c.tag);
        // Both casts are checked for both tags: a jumbo jet is not a derivative airplane, nor the
        // other way round, so neither tag may yield the other's class.
        EXPECT_EQ(dynamic_cast<TAirplane*>(object) != nullptr, c.derivative);
        EXPECT_EQ(dynamic_cast<CJumboJet*>(object) != nullptr, !c.derivative);
    }
}

} // namespace
