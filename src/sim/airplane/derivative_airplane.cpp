/*
 * Builds an airplane's aerodynamic force and moment from a table of coefficients, each evaluated
 * at one flight variable. In each force computation ComputeAppliedForces first calls
 * UpdateWingAirflow, which stores the dynamic pressure, the flow angles and their rates;
 * ComputeForce and ComputeMoments then read these, so that order must stay. The coefficients come
 * from the vehicle stream through ReadTag and are prepared in Initialize. Stall speed and best
 * glide are worked out from the same coefficients. A second type differs from the plain airplane
 * in its tag alone, and both types are registered at the end.
 */
#include "sim/airplane/derivative_airplane.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "foundation/objects/type_registry.h"
#include "foundation/streams/tagged_stream.h"
#include "sim/air.h"

namespace {

constexpr double kDerivativeAirplanePi = 3.1415926535898;
constexpr double kDerivativeAirplaneDegreesToRadians = kDerivativeAirplanePi / 180.0;
// Pressed into the ground, the nose cannot be pitched further than this.
constexpr double kGroundAlphaLimit = 19.0 * kDerivativeAirplaneDegreesToRadians;
// Below this airspeed (ft/s) there is no flow to measure angles by.
constexpr double kMinimumFlowSpeed = 1.0;
// Speeds, and squared speeds, that keep the angle and rate divisions sane
// at low airspeed.
constexpr double kMinimumDivisorSpeed = 10.0;
// The square of kMinimumDivisorSpeed (10 x 10), for divisors made of squared speeds; change the
// two together.
constexpr double kMinimumSquaredSpeed = 100.0;
// The best glide is searched in steps of 1/100 degree below 20 degrees.
constexpr int kGlideSteps = 2000;
constexpr double kGlideStep = 0.01; // degrees

} // namespace

// Reading and writing use one index for this table and for mDerivatives, so the rows must stay in
// the order of EDerivative. A row out of place would load its data into another coefficient.
const TAirplane::SDerivativeItem TAirplane::kDerivativeItems[kDerivativeCount] = {
    {'004a', "- clu -"},
    {'006a', "- clAlpha -"},
    {'007a', "- clAlphaDot -"},
    {'008a', "- clq -"},
    {'009a', "- clde -"},
    {'010a', "- cldf -"},
    {'011a', "- drag from sideslip -"},
    {'012a', "- cdAlpha -"},
    {'013a', "- cdu -"},
    {'014a', "- cdde -"},
    {'015a', "- cddf -"},
    {'016a', "- cyBeta -"},
    {'017a', "- cyBetaDot -"},
    {'018a', "- cyp -"},
    {'019a', "- cyr -"},
    {'020a', "- cyda -"},
    {'021a', "- cydr -"},
    {'022a', "- clBeta -"},
    {'023a', "- clBetaDot -"},
    {'024a', "- clp -"},
    {'025a', "- clr -"},
    {'026a', "- clda -"},
    {'027a', "- cldr -"},
    {'028a', "- roll from aoa -"},
    {'029a', "- cmu -"},
    {'030a', "- cmAlpha -"},
    {'031a', "- cmAlphaDot -"},
    {'032a', "- cmq -"},
    {'033a', "- cmde -"},
    {'034a', "- cmdf -"},
    {'035a', "- cnBeta -"},
    {'036a', "- cnBetaDot -"},
    {'037a', "- cnp -"},
    {'038a', "- cnr -"},
    {'039a', "- cnda -"},
    {'040a', "- cndr -"},
};

TAirplane::TAirplane() { mType = 'tpln'; }

TAirplane::~TAirplane() = default;

// ---------------------------------------------------------------- streams

int TAirplane::ReadTag(STag tag, CStream& stream)
{
    // A history file carries the airplane's preferences, never its design.
    if (stream.GetStreamTag().getCode() == 'hist') return CAirplane::ReadTag(tag, stream);
    for (int i = 0; i < kDerivativeCount; ++i) {
        if (tag.getCode() != kDerivativeItems[i].tag) continue;
        mDerivatives[i].ReadObject(stream, true);
        return kTagHandled;
    }
    // The file holds degrees, the model radians: 15 is kept as about 0.262. WriteTags converts
    // back.
    if (tag.getCode() == 'saoa') {
        double degrees = 0.0;
        stream.ReadDouble(degrees);
        mStallAngle = degrees * kDerivativeAirplaneDegreesToRadians;
        return kTagHandled;
    }
    return CAirplane::ReadTag(tag, stream);
}

// The base class writes its tags to any stream; the derivatives and the stall angle are added to a
// vehicle stream only.
void TAirplane::WriteTags(CStream& stream)
{
    CAirplane::WriteTags(stream);
    if (stream.GetStreamTag().getCode() != kVehicleStream) return;
    for (int i = 0; i < kDerivativeCount; ++i) {
        stream.WriteTag(kDerivativeItems[i].tag, kDerivativeItems[i].comment);
        mDerivatives[i].WriteObject(stream);
    }
    stream.WriteTag('saoa', "-- Stall Angle of Attack (deg) --");
    stream.WriteDouble(mStallAngle / kDerivativeAirplaneDegreesToRadians);
}

// Makes the object with its own type before assigning, so the copy is a full TAirplane. The caller
// receives a new heap object.
CWorldObject* TAirplane::Clone() const
{
    auto* copy = new TAirplane;
    *copy = *this;
    return copy;
}

// Written out member by member, and Clone relies on it: a field added to the class must be added
// here too, or copies will lose it.
TAirplane& TAirplane::operator=(const TAirplane& other)
{
    if (this == &other) return *this;
    CAirplane::operator=(other);
    mStallAngle = other.mStallAngle;
    mAlpha = other.mAlpha;
    mBeta = other.mBeta;
    mAlphaRate = other.mAlphaRate;
    mBetaRate = other.mBetaRate;
    mCL = other.mCL;
    mCD = other.mCD;
    mCY = other.mCY;
    for (int i = 0; i < kDerivativeCount; ++i) mDerivatives[i] = other.mDerivatives[i];
    return *this;
}

// ---------------------------------------------------------------- flight model

void TAirplane::Initialize()
{
    // The base class goes first; then the flow state of an earlier flight is cleared and each
    // coefficient made ready for evaluation.
    CAirplane::Initialize();
    mAlpha = mBeta = mAlphaRate = mBetaRate = 0.0;
    mCL = mCD = mCY = 0.0;
    for (CAeroCf& derivative : mDerivatives) derivative.Prepare();
}

void TAirplane::UpdateWingAirflow()
{
    const CAir air = airAt(*this);
    const SVector& v = GetBodyAirVelocity();
    const double speed = v.Length();
    // Mach number and dynamic pressure are set before the low-speed return, so they stay current
    // even when the angles are zeroed.
    SetMachNumber(speed / air.GetSpeedOfSound());
    mDynamicPressure = 0.5 * air.GetDensity() * speed * speed;
    if (speed < kMinimumFlowSpeed) {
        mAlpha = mBeta = mAlphaRate = mBetaRate = 0.0;
        return;
    }
    // Sideslip is the sideways share of the airspeed, the sine of the angle rather than the angle.
    // The divisor never falls below 10: a drift of 1 ft/s at a speed of 5 gives 0.1, not 0.2.
    mBeta = v.x / std::max(speed, kMinimumDivisorSpeed);
    // Sinking along the body's y axis gives a positive angle: v.y = -10 with v.z = 100 is about
    // 0.0997 rad, or 5.7 degrees.
    mAlpha = std::atan2(-v.y, v.z);
    if (IsOnGround()) mAlpha = std::clamp(mAlpha, -kGroundAlphaLimit, kGroundAlphaLimit);
    const SVector& a = GetBodyAcceleration();
    const double pitchPlane = v.y * v.y + v.z * v.z;
    // The time derivative of atan2(-v.y, v.z), taken from the body acceleration, so no earlier
    // angle has to be stored. The floor on the divisor keeps the rate from blowing up at low
    // speed.
    mAlphaRate = pitchPlane > 1.0 ? (a.z * v.y - a.y * v.z) / std::max(pitchPlane, kMinimumSquaredSpeed) : 0.0;
    const double yawPlane = v.x * v.x + v.z * v.z;
    mBetaRate = yawPlane > 1.0 ? (a.x * v.z - a.z * v.x) / std::max(yawPlane, kMinimumSquaredSpeed) : 0.0;
}

// Makes a rate in rad/s dimensionless: a chord of 10 ft at 200 ft/s gives 0.025. The 0 at very low
// speed removes the rate terms from the coefficients.
double TAirplane::HalfChordOverSpeed() const
{
    const double speed = GetBodyAirVelocity().Length();
    return speed >= kMinimumFlowSpeed ? GetMeanChord() * 0.5 / speed : 0.0;
}

// Turns lift and drag by the angle of attack about the side axis; the side force passes unchanged.
// At zero alpha the result is (side, lift, -drag). At 0.1 rad, a lift of 1 and a drag of 0.1 give
// about 1.005 up and 0.0003 forward, since the tilted lift offsets the drag.
void TAirplane::WindToBody(SVector& out, const SVector& in)
{
    const double s = std::sin(mAlpha);
    const double c = std::cos(mAlpha);
    out = SVector(in.x, s * in.z + c * in.y, s * in.y - c * in.z);
}

// Angles, Mach and deflections enter with a scale of 1, rates with half the chord over the speed.
// The result is ordered as WindToBody expects its input.
SVector TAirplane::ComputeCoefficients()
{
    const double mach = GetMachNumber();
    const double elevator = GetElevatorDeflection();
    const double flap = GetFlapDeflection();
    const double aileron = GetAileronDeflection();
    const SVector& w = GetBodyAngularVelocity();
    const double pitchRate = w.x;
    const double yawRate = w.y;
    const double rollRate = w.z;
    const double c2v = HalfChordOverSpeed();
    CAeroCf* d = mDerivatives;
    mCL = d[kClAlpha].Evaluate(&mAlpha, 1.0) + d[kClAlphaDot].Evaluate(&mAlphaRate, c2v) +
          d[kClu].Evaluate(&mach, 1.0) - d[kClq].Evaluate(&pitchRate, c2v) + d[kClde].Evaluate(&elevator, 1.0) +
          d[kCldf].Evaluate(&flap, 1.0);
    mCD = d[kCdAlpha].Evaluate(&mAlpha, 1.0) + d[kCdu].Evaluate(&mach, 1.0) + d[kCdde].Evaluate(&elevator, 1.0) +
          d[kCddf].Evaluate(&flap, 1.0) + d[kCdBeta].Evaluate(&mBeta, 1.0);
    mCY = d[kCyBeta].Evaluate(&mBeta, 1.0) + d[kCyBetaDot].Evaluate(&mBetaRate, c2v) +
          d[kCyp].Evaluate(&rollRate, c2v) + d[kCyr].Evaluate(&yawRate, c2v) + d[kCyda].Evaluate(&aileron, 1.0);
    return SVector(mCY, mCL, mCD);
}

SVector TAirplane::ComputeMoments()
{
    const double speed = GetBodyAirVelocity().Length();
    if (speed == 0.0) return SVector();
    const double qS = mDynamicPressure * GetWingArea();
    const double qSb = qS * GetWingSpan();
    const double qSc = qS * GetMeanChord();
    // This floor differs from the cutoff in HalfChordOverSpeed: the rate terms stay in at low
    // speed, but with a bounded factor. A span of 40 ft at 5 ft/s gives a b2 of 2, not 4.
    const double limited = std::max(speed, kMinimumDivisorSpeed);
    const double b2 = 0.5 * GetWingSpan() / limited;
    const double c2 = 0.5 * GetMeanChord() / limited;
    const double elevator = GetElevatorDeflection();
    const double flap = GetFlapDeflection();
    const double aileron = GetAileronDeflection();
    const double rudder = GetRudderDeflection();
    const SVector& w = GetBodyAngularVelocity();
    const double pitchRate = w.x;
    const double yawRate = w.y;
    const double rollRate = w.z;
    CAeroCf* d = mDerivatives;
    const double roll = -d[kClda].Evaluate(&aileron, qSb) + d[kCldr].Evaluate(&rudder, qSb) -
                        d[kClBeta].Evaluate(&mBeta, qSb) + d[kClp].Evaluate(&rollRate, b2 * qSb) -
                        d[kClr].Evaluate(&yawRate, b2 * qSb) + d[kClBetaDot].Evaluate(&mBetaRate, b2 * qSb);
    // Positive about the body's x axis is nose down, while pitching coefficients count nose up, so
    // the terms are subtracted. The pitch-rate term is added because its rate and its moment both
    // change sign.
    const double pitch = -d[kCmdf].Evaluate(&flap, qSc) - d[kCmAlpha].Evaluate(&mAlpha, qSc) +
                         d[kCmq].Evaluate(&pitchRate, c2 * qSc) - d[kCmAlphaDot].Evaluate(&mAlphaRate, c2 * qSc) -
                         d[kCmde].Evaluate(&elevator, qSc);
    const double yaw = d[kCnBeta].Evaluate(&mBeta, qSb) - d[kCnda].Evaluate(&aileron, qSb) +
                       d[kCnr].Evaluate(&yawRate, b2 * qSb) - d[kCnp].Evaluate(&rollRate, b2 * qSb) +
                       d[kCnBetaDot].Evaluate(&mBetaRate, b2 * qSb) + d[kCndr].Evaluate(&rudder, qSb);
    return SVector(pitch, yaw, roll);
}

SVector TAirplane::ComputeForce()
{
    SVector force;
    WindToBody(force, ComputeCoefficients());
    return force * (mDynamicPressure * GetWingArea());
}

// Calls CAirVehicle's version by name, not CAirplane's, then adds the derivative model's force and
// moment to the sums. The air data must be updated before either is computed.
void TAirplane::ComputeAppliedForces()
{
    CAirVehicle::ComputeAppliedForces();
    UpdateWingAirflow();
    const SVector force = ComputeForce();
    const SVector moment = ComputeMoments();
    // Derivative data that makes no number (an infinite slope, a broken
    // table) must not carry the body away: such a step has no aerodynamic
    // force.
    if (isFiniteVector(force) && isFiniteVector(moment)) {
        // Force and moment go in together or not at all, so one bad value drops both.
        mForceSum += force;
        mMomentSum += moment;
    }
}

double TAirplane::GetStallAngle() { return mStallAngle; }

// Solves weight = 1/2 density V² area lift for V, with the lift at the stall angle plus that of
// the present flap setting. A weight of 2500, a density of 0.0024, an area of 200 and a lift of
// 1.5 give about 83 ft/s.
double TAirplane::GetStallSpeedFromDerivatives()
{
    const double flap = GetFlapDeflection();
    const double lift = mDerivatives[kClAlpha].Evaluate(&mStallAngle, 1.0) + mDerivatives[kCldf].Evaluate(&flap, 1.0);
    const double denominator = airAt(*this).GetDensity() * GetWingArea() * lift;
    // No lift at the stall (or no wing) gives no speed to fly at.
    if (!(denominator > 0.0)) return 0.0;
    return std::sqrt(2.0 * GetTotalWeight() / denominator);
}

// Tries the angles from 0 to 19.99 degrees and returns the one with the highest lift to drag, in
// degrees, not radians. Only the two alpha coefficients count; flap, elevator and Mach are left
// out. Of equal ratios the smallest angle wins, and without a positive ratio the answer is 0.
double TAirplane::GetBestGlideAngle()
{
    double best = 0.0;
    double bestAngle = 0.0;
    for (int i = 0; i < kGlideSteps; ++i) {
        const double degrees = i * kGlideStep;
        const double alpha = degrees * kDerivativeAirplaneDegreesToRadians;
        const double lift = mDerivatives[kClAlpha].Evaluate(&alpha, 1.0);
        const double ratio = lift / mDerivatives[kCdAlpha].Evaluate(&alpha, 1.0);
        if (ratio > best) {
            best = ratio;
            bestAngle = degrees;
        }
    }
    return bestAngle;
}

// ---------------------------------------------------------------- jumbo jet

CJumboJet::CJumboJet() { mType = 'jmbo'; }

// Without this override a copy would not be made as a CJumboJet; the assignment then brings over
// the airplane's data.
CWorldObject* CJumboJet::Clone() const
{
    auto* copy = new CJumboJet;
    *copy = *this;
    return copy;
}

// ---------------------------------------------------------------- install

void installDerivativeAirplanes()
{
    // Each tag matches the mType its constructor sets. When memory for the object runs out, the
    // creator returns null instead of throwing.
    setTypeCreator('wobj', 'jmbo', []() -> CStreamableObject* { return new (std::nothrow) CJumboJet; });
    setTypeCreator('wobj', 'tpln', []() -> CStreamableObject* { return new (std::nothrow) TAirplane; });
}
