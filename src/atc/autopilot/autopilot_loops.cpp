/*
 * Runs the airplane's basic control loops, each a small law stepped once per Update from the
 * airplane's present state. Outer loops turn their error into a target and pass it on with
 * SetTargetAndUpdate, so a whole chain runs within one step: height above ground to altitude, to
 * vertical rate, to pitch, and there to the elevator and its trim. The loops that end a chain
 * write fractions of control travel into the shared output block. A loop that is not bound to an
 * airplane and a block leaves its outputs untouched, and integrals move only when the time step is
 * positive. Angles are radians in the laws and degrees in files and status lines.
 * installAutopilotLoops ties each class to its type code.
 */
#include "atc/autopilot/autopilot_loops.h"

#include <algorithm>
#include <cmath>

#include "atc/autopilot/ez_loops.h"
#include "atc/autopilot/path_steering.h"
#include "foundation/errors/app_hooks.h"
#include "foundation/math/math_util.h"
#include "foundation/objects/type_registry.h"
#include "foundation/streams/tagged_stream.h"
#include "sim/air.h"
#include "sim/airplane/aircraft_systems.h"
#include "sim/airplane/airplane.h"

namespace {

constexpr double kDegree = kAutopilotDegree;
constexpr double kLoopGravity = 32.174; // ft/s^2

double degrees(double radians) { return radians / kDegree; }

// The position of a control as a fraction of its travel; 0 without the
// control or without a travel.
template <class Role> double fractionOf(Role* control)
{
    // The angle and the travel share a unit, so it cancels: a trim at 3 degrees with 15 degrees of
    // travel gives 0.2. The sign of the angle is kept.
    if (!control) return 0.0;
    const double travel = control->GetMaximumDeflection();
    return travel > 0.0 ? control->GetAngle() / travel : 0.0;
}

double deflectionOf(CSurfaceControlRole* control) { return control ? control->GetAngle() : 0.0; }

// Normal acceleration in g; 0 without a weight.
double normalAcceleration(const CAirplane& airplane)
{
    const double weight = airplane.GetTotalWeight();
    // The weight is a force, so the quotient is already in g: a vertical body force equal to the
    // weight gives 1.
    return weight > 0.0 ? airplane.GetNonGravityForce().y / weight : 0.0;
}

// The qualified call takes the position from CWorldObject itself, whatever CAirplane or a class
// below it declares under the same name.
double altitudeOf(const CAirplane& airplane) { return airplane.CWorldObject::GetPosition().altitude; }

// Writes an inner loop as its tag line and its whole object.
void writeInner(CStream& stream, STag tag, const char* comment, CStreamableObject& inner)
{
    stream.WriteTag(tag, comment);
    inner.WriteObject(stream);
}

void writeDouble(CStream& stream, STag tag, const char* comment, double value)
{
    stream.WriteTag(tag, comment);
    stream.WriteDouble(value);
}

// Inner loops and limits go out only to a stream tagged 'sveh'. For another stream WriteTags stops
// after the base class's part, so a new item that belongs with the loop settings must come after
// this test.
bool writesLoops(CStream& stream) { return stream.GetStreamTag().getCode() == 'sveh'; }

} // namespace

// ---------------------------------------------------------------- bank and heading

void CABankHold::Update()
{
    // Bank law: proportional and derivative terms act on the error against the filtered command,
    // while the accumulator is fed by the roll rate. Their sum, scaled by dynamic pressure and
    // corrected for trim, becomes the aileron fraction.
    if (!IsBound()) return;
    const CAirplane& airplane = *mAirplane;
    const double dt = airplane.GetTimeStep();
    const double command = FilterCommand(mTarget, dt);
    TakeError(command - airplane.GetAngles().z, dt);
    if (dt > 0.0) {
        const double p = airplane.GetBodyAngularVelocity().z;
        // The integral collects roll rate, not bank error, so it stops changing when the airplane
        // stops rolling, even with an error left. Rates beyond 2 degrees per second count as 2:
        // with a gain of 0.5, a roll of 10 degrees per second and a step of 0.1 s it moves by 0.5
        // * 0.0349 * 0.1, about 0.0017.
        mAccumulator = clampLowHigh(
            mAccumulator + mIntegralGain * clampLowHigh(p, -2 * kDegree, 2 * kDegree) * dt, -1.0, 1.0);
    }
    // This takes the airplane's ratio directly rather than through Ratio(), so
    // mMaxDynamicPressureRatio has no effect on the ailerons.
    double aileron = (mDerivativeGain * mErrorRate + mProportionalGain * mError + mAccumulator)
        * airplane.GetDynamicPressureRatio();
    // The flight model adds the trim's deflection to the ailerons: the hold
    // takes it off its own command, so that the surfaces the airplane flies
    // are the law's and a trimmed airplane banks and settles as an
    // untrimmed one.
    CAileronControlRole* surface = airplane.GetAileronControl();
    CAileronTrimControlRole* trim = airplane.GetAileronTrimControl();
    if (surface && trim) {
        const double travel = surface->GetMaximumDeflection();
        // The trim's angle is divided by the ailerons' travel, not its own, because the result is
        // subtracted from an aileron fraction. With 20 degrees of aileron travel, a trim angle of
        // 2 degrees takes off 0.1.
        if (travel > 0.0) aileron -= trim->GetAngle() / travel;
    }
    // The bound comes after the trim is taken off, so that the trim's share is part of what is
    // limited: a law asking 1.05 against a trim of 0.1 still gets its full 0.95.
    aileron = clampLowHigh(aileron, -1.0, 1.0);
    Put(mAilerons, aileron);
    if (mScope) {
        AddScopeTrace(aileron, 2.0);
        AddScopeTrace(airplane.GetAngles().z, 6.0);
    }
}

void CABankHold::PrintStatus(int* x, int* y) { PrintTextLine(x, y, "AutoBank(%d) %5.0f", mActive, degrees(mTarget)); }

int CAHeadingHold::ReadTag(STag tag, CStream& stream)
{
    switch (tag.getCode()) {
    case 'bank': mInner.ReadObject(stream, true); return kTagHandled;
    case 'bLim': {
        // The present limit is loaded in degrees first, because ReadChecked leaves the variable
        // alone when it refuses a value; the old limit then survives the conversion back. The tiny
        // lower bound refuses zero and negative limits.
        double limit = degrees(mBankLimit);
        ReadChecked(stream, limit, "bLim", 1e-300);
        mBankLimit = limit * kDegree;
        return kTagHandled;
    }
    default: return CAirplaneAutopilot::ReadTag(tag, stream);
    }
}

void CAHeadingHold::WriteTags(CStream& stream)
{
    CAirplaneAutopilot::WriteTags(stream);
    if (!writesLoops(stream)) return;
    writeInner(stream, 'bank', "-- auto bank --", mInner);
    writeDouble(stream, 'bLim', "-- bank limit --", degrees(mBankLimit));
}

void CAHeadingHold::Update()
{
    if (!IsBound()) return;
    const SVector& velocity = mAirplane->GetInertialVelocity();
    // The loop steers the track over the ground, taken from the inertial velocity, and not the
    // direction of the nose, so in a crosswind the airplane settles at a drift angle.
    const double track = std::atan2(velocity.x, velocity.z);
    // Wrapping picks the shorter turn: a target of 350 degrees on a track of 10 gives -20, not
    // 340.
    mError = WrapRadiansPi(mTarget - track);
    // The error is cut at 45 degrees before the gain and the bank after it. With a gain of 1 and a
    // limit of 25 degrees, an error of 60 asks for 45 and gets 25, or 12.5 with half bank set.
    const double limit = mHalfBank ? mBankLimit / 2 : mBankLimit;
    const double bank = mProportionalGain * clampLowHigh(mError, -45 * kDegree, 45 * kDegree);
    mInner.SetTargetAndUpdate(clampLowHigh(bank, -limit, limit));
}

void CAHeadingHold::PrintStatus(int* x, int* y) { PrintTextLine(x, y, "AutoHdg(%d) %5.0f", mActive, degrees(mTarget)); }

// ---------------------------------------------------------------- pitch chain

void CAPitchTrim::Update()
{
    // A zero integral gain switches this trim off altogether: not even the present position is
    // written to the channel.
    if (!IsBound() || mIntegralGain == 0.0) return;
    const CAirplane& airplane = *mAirplane;
    // The accumulator is reloaded from the real trim position at each step, so it carries nothing
    // over and follows a trim moved by other means. Disabled or on the ground, the loop still
    // writes that position, which holds the trim where it is.
    mAccumulator = fractionOf(airplane.GetElevatorTrimControl());
    // The computer-pilot query of the elevator answers 0: the trim runs
    // whenever it is enabled and the airplane flies.
    if (mEnabled && !airplane.IsOnGround()) {
        const double dt = airplane.GetTimeStep();
        if (dt > 0.0)
            mAccumulator = clampLowHigh(mAccumulator + Ratio() * dt * mTarget * mIntegralGain, -1.0, 1.0);
    }
    // The position is added to what the channel already holds instead of replacing it, so the
    // result depends on the channel's value before this step.
    Put(mElevatorTrim, *mElevatorTrim + mAccumulator);
}

void CAPitchTrim::PrintStatus(int* x, int* y) { PrintTextLine(x, y, "PitchTrim(%d)", mEnabled); }

int CAPitchHold::ReadTag(STag tag, CStream& stream)
{
    if (tag.getCode() == 'ptrm') {
        mInner.ReadObject(stream, true);
        return kTagHandled;
    }
    return CAirplaneAutopilot::ReadTag(tag, stream);
}

void CAPitchHold::WriteTags(CStream& stream)
{
    CAirplaneAutopilot::WriteTags(stream);
    if (writesLoops(stream)) writeInner(stream, 'ptrm', "-- Pitch Trim --", mInner);
}

void CAPitchHold::Update()
{
    if (!IsBound()) return;
    const CAirplane& airplane = *mAirplane;
    // The derivative gain multiplies the measured pitch rate, not a differenced error, so a jump
    // in the target causes no spike in that term.
    mError = mTarget - airplane.GetAngles().x;
    const double q = airplane.GetBodyAngularVelocity().x;
    mErrorRate = q;
    const double elevator = clampLowHigh((mProportionalGain * mError + mDerivativeGain * q) * Ratio(), -1.0, 1.0);
    Put(mElevator, elevator);
    // The trim loop receives the pitch error as its target, cut to 1 degree either way, so a large
    // pitch change does not run the trim faster than a 1 degree error would.
    mInner.SetTargetAndUpdate(clampLowHigh(mError, -kDegree, kDegree));
    if (mScope) {
        AddScopeTrace(elevator, 2.0);
        AddScopeTrace(mError, 5 * kDegree);
        AddScopeTrace(q, 5 * kDegree);
    }
}

void CAPitchHold::PrintStatus(int* x, int* y) { PrintTextLine(x, y, "AutoPitch(%d) %4.0f", mActive, degrees(mTarget)); }

int CAVerticalRateHold::ReadTag(STag tag, CStream& stream)
{
    switch (tag.getCode()) {
    case 'pich': mInner.ReadObject(stream, true); return kTagHandled;
    case 'aoaL': {
        double limit = degrees(mAoaLimit);
        // Negative values and zero are accepted here because Update applies the angle-of-attack
        // limit only when it is positive; they turn it off. The pitch limit below has no such off
        // state and must be positive.
        ReadChecked(stream, limit, "aoaL", -HUGE_VAL);
        mAoaLimit = limit * kDegree;
        return kTagHandled;
    }
    case 'pchL': {
        double limit = degrees(mPitchLimit);
        ReadChecked(stream, limit, "pchL", 1e-300);
        mPitchLimit = limit * kDegree;
        return kTagHandled;
    }
    case 'ptrm':
        // An old file keeps the pitch trim here: it now belongs to the pitch
        // hold, so the object is reported and passed over whole.
        reportOtherException("Need_New_SVH: the vertical rate hold holds a pitch trim; the trim is skipped");
        // The object must be consumed from the stream even though it is not used, or the next tag
        // would be looked for in the middle of its data.
        stream.SkipObject();
        return kTagHandled;
    default: return CAirplaneAutopilot::ReadTag(tag, stream);
    }
}

void CAVerticalRateHold::WriteTags(CStream& stream)
{
    CAirplaneAutopilot::WriteTags(stream);
    if (!writesLoops(stream)) return;
    writeInner(stream, 'pich', "-- auto pitch --", mInner);
    writeDouble(stream, 'aoaL', "-- AOA Limit --", degrees(mAoaLimit));
    writeDouble(stream, 'pchL', "-- Pitch Limit (deg) --", degrees(mPitchLimit));
}

void CAVerticalRateHold::Update()
{
    if (!IsBound()) return;
    const CAirplane& airplane = *mAirplane;
    const double verticalSpeed = airplane.GetInertialVelocity().y;
    // This error serves the scope and GetError only. The law below works from path angles instead
    // of a gain on the error.
    mError = mTarget - verticalSpeed;
    const double speed = airplane.GetSpeed();
    double commanded = 0.0, present = 0.0;
    // Vertical speed over airspeed is the sine of the path angle: 10 ft/s at 200 ft/s is about 2.9
    // degrees. At zero speed both angles stay 0, which avoids the division.
    if (speed > 0.0) {
        commanded = SafeAsin(mTarget / speed);
        present = SafeAsin(verticalSpeed / speed);
    }
    // Pitch angles here are negative with the nose up, so the attitude for a path is minus the sum
    // of angle of attack and climb angle.
    double pitch = -(airplane.GetAngleOfAttack() + commanded);
    // With that sign, the larger value is the lower nose. For an angle of attack of 12 degrees, a
    // commanded path of 3, a present path of 1 and a limit of 10, the first result is -15 and the
    // bound is -(1 + 10), so -11 is used. Taking the lower of the two paths keeps a climb not yet
    // reached from raising the bound.
    if (mAoaLimit > 0.0) pitch = std::max(pitch, -(std::min(commanded, present) + mAoaLimit));
    mInner.SetTargetAndUpdate(clampLowHigh(pitch, -mPitchLimit, mPitchLimit));
    if (mScope) AddScopeTrace(mError, 20.0);
}

void CAVerticalRateHold::PrintStatus(int* x, int* y)
{
    // The target is held in feet per second and shown in feet per minute.
    PrintTextLine(x, y, "AutoVert(%d) %4.0f", mActive, mTarget * 60.0);
}

int CAAltitudeHold::ReadTag(STag tag, CStream& stream)
{
    switch (tag.getCode()) {
    case 'vrtr': mInner.ReadObject(stream, true); return kTagHandled;
    case 'altL': ReadChecked(stream, mAltitudeLimit, "altL", -HUGE_VAL); return kTagHandled;
    default: return CAirplaneAutopilot::ReadTag(tag, stream);
    }
}

void CAAltitudeHold::WriteTags(CStream& stream)
{
    CAirplaneAutopilot::WriteTags(stream);
    if (!writesLoops(stream)) return;
    writeInner(stream, 'vrtr', "-- auto vertical rate --", mInner);
    // The limit is written only when it is in force; a file without this item leaves the reader's
    // own value in place.
    if (mAltitudeLimit > 0.0) writeDouble(stream, 'altL', "-- Altitude Error Limit --", mAltitudeLimit);
}

void CAAltitudeHold::Update()
{
    if (!IsBound()) return;
    double error = mTarget - altitudeOf(*mAirplane);
    // The error is limited before TakeError, so while it stays at one bound the error rate is 0
    // and the climb asked for is constant. With a limit of 200 ft and a gain of 0.1, being 1000 ft
    // low asks for 20 ft/s.
    if (mAltitudeLimit > 0.0) error = clampLowHigh(error, -mAltitudeLimit, mAltitudeLimit);
    TakeError(error, mAirplane->GetTimeStep());
    mInner.SetTargetAndUpdate(mProportionalGain * mError + mDerivativeGain * mErrorRate);
}

void CAAltitudeHold::PrintStatus(int* x, int* y) { PrintTextLine(x, y, "AutoAlt(%d) %7.0f", mActive, mTarget); }

int CAAGLHold::ReadTag(STag tag, CStream& stream)
{
    if (tag.getCode() == 'alth') {
        mInner.ReadObject(stream, true);
        return kTagHandled;
    }
    return CAirplaneAutopilot::ReadTag(tag, stream);
}

void CAAGLHold::WriteTags(CStream& stream)
{
    CAirplaneAutopilot::WriteTags(stream);
    if (writesLoops(stream)) writeInner(stream, 'alth', "-- auto altitude --", mInner);
}

void CAAGLHold::Update()
{
    if (!IsBound()) return;
    // The ground height is read anew at each step, so the altitude target follows the terrain and
    // a slope shows up in the altitude loop's error rate.
    mInner.SetTargetAndUpdate(mAirplane->GetGroundHeight() + mTarget);
}

void CAAGLHold::PrintStatus(int* x, int* y) { PrintTextLine(x, y, "AutoAGL(%d) %4.0f", mActive, mTarget); }

int CAPitchSpeedHold::ReadTag(STag tag, CStream& stream)
{
    if (tag.getCode() == 'pich') {
        mInner.ReadObject(stream, true);
        return kTagHandled;
    }
    return CAirplaneAutopilot::ReadTag(tag, stream);
}

void CAPitchSpeedHold::WriteTags(CStream& stream)
{
    CAirplaneAutopilot::WriteTags(stream);
    if (writesLoops(stream)) writeInner(stream, 'pich', "-- auto pitch --", mInner);
}

void CAPitchSpeedHold::Update()
{
    if (!IsBound()) return;
    const CAirplane& airplane = *mAirplane;
    const double dt = airplane.GetTimeStep();
    // On a first run the filter starts at the target and the error rate at 0. Otherwise the
    // difference from a stale command or error would enter the derivative term as a jump.
    if (mFirstRun) mFilteredCommand = mTarget;
    const double command = FilterCommand(mTarget, dt);
    const double error = command - airplane.TrueToIndicated(airplane.GetSpeed());
    if (mFirstRun) {
        mErrorRate = 0.0;
        mError = error;
    } else {
        TakeError(error, dt);
    }
    if (dt > 0.0) {
        // The accumulator is itself the pitch target in radians, and both terms set how fast it
        // moves. An error of 10 ft/s with a proportional gain of 0.1 turns it by 1 degree per
        // second. Too slow gives a positive change, which lowers the nose. The bound of 60 degrees
        // keeps it from winding up without end.
        mAccumulator = clampLowHigh(
            mAccumulator + (mProportionalGain * mError * kDegree + mDerivativeGain * mErrorRate) * dt,
            -60 * kDegree, 60 * kDegree);
    }
    mInner.SetTargetAndUpdate(mAccumulator);
}

void CAPitchSpeedHold::PrintStatus(int* x, int* y)
{
    // The divisor is feet per second in one knot.
    PrintTextLine(x, y, "PitchSpeed(%d) %4.0f", mActive, mTarget / 1.6878098571);
}

int CAMachHold::ReadTag(STag tag, CStream& stream)
{
    if (tag.getCode() == 'pspd') {
        mInner.ReadObject(stream, true);
        return kTagHandled;
    }
    return CAirplaneAutopilot::ReadTag(tag, stream);
}

void CAMachHold::WriteTags(CStream& stream)
{
    CAirplaneAutopilot::WriteTags(stream);
    if (writesLoops(stream)) writeInner(stream, 'pspd', "-- pitch for speed innier loop --", mInner);
}

void CAMachHold::Update()
{
    if (!IsBound()) return;
    const CAir* air = mAirplane->Air();
    if (!air) return;
    // Mach times the speed of sound is a true airspeed, but the inner loop compares indicated
    // speeds, so it is converted first. This is redone at each step because the same Mach number
    // means a different indicated speed as the airplane climbs.
    mInner.SetTargetAndUpdate(mAirplane->TrueToIndicated(air->GetSpeedOfSound() * mTarget));
}

void CAMachHold::PrintStatus(int* x, int* y) { PrintTextLine(x, y, "AutoMach(%d) %4.2f", mActive, mTarget); }

int CAPitchAOAHold::ReadTag(STag tag, CStream& stream)
{
    if (tag.getCode() == 'pich') {
        mInner.ReadObject(stream, true);
        return kTagHandled;
    }
    return CAirplaneAutopilot::ReadTag(tag, stream);
}

void CAPitchAOAHold::WriteTags(CStream& stream)
{
    CAirplaneAutopilot::WriteTags(stream);
    if (writesLoops(stream)) writeInner(stream, 'pich', "-- auto pitch --", mInner);
}

void CAPitchAOAHold::Update()
{
    if (!IsBound()) return;
    const CAirplane& airplane = *mAirplane;
    const double dt = airplane.GetTimeStep();
    Put(mThrottle, 1.0);
    TakeError(mTarget - airplane.GetAngleOfAttack(), dt);
    // The weights are fixed in the law; the loop's own three gains play no part. The minus sign
    // follows the pitch convention: too little angle of attack is a positive error, and the pitch
    // target must fall to raise the nose.
    if (dt > 0.0) mAccumulator += (-clampLowHigh(mError, -10.0, 10.0) - 0.1 * mErrorRate) * dt * 10.0;
    mInner.SetTargetAndUpdate(mAccumulator);
    // Throttle follows the load: at 0.1 g or less it is full, and from 0.3 g up it stays at 0.8,
    // so ordinary 1 g flight gets 0.8.
    Put(mThrottle, clampLowHigh(1.1 - normalAcceleration(airplane), 0.8, 1.0));
    if (mScope) AddScopeTrace(mError, 5 * kDegree);
}

void CAPitchAOAHold::PrintStatus(int* x, int* y)
{
    PrintTextLine(x, y, "AutoPitchAOA(%d) %4.1f", mActive, degrees(mTarget));
}

// ---------------------------------------------------------------- speed, brakes, AOA, flaps

void CABrakeHold::Update()
{
    if (!IsBound()) return;
    const double dt = mAirplane->GetTimeStep();
    // More braking is wanted when the error is negative, so the proportional gain has to be
    // negative for the accumulator to leave 0. Full brake replaces the error by its lower bound:
    // with a gain of -0.1 the brakes then go from 0 to 1 in one second.
    mError = mFullBrake ? -10.0 : mTarget - mAirplane->GetBodyAcceleration().z;
    if (dt > 0.0)
        mAccumulator = clampLowHigh(mAccumulator + clampLowHigh(mError, -10.0, 10.0) * mProportionalGain * dt, 0.0, 1.0);
    Put(mBrakes, mAccumulator);
}

void CABrakeHold::PrintStatus(int* x, int* y)
{
    // The channel pointer is null until outputs are bound, and a status line may be printed before
    // that.
    PrintTextLine(x, y, "AutoBrake(%d) %4.2f", mActive, mBrakes ? *mBrakes : 0.0);
}

int CASpeedHold::ReadTag(STag tag, CStream& stream)
{
    if (tag.getCode() == 'brak') {
        mInner.ReadObject(stream, true);
        return kTagHandled;
    }
    return CAirplaneAutopilot::ReadTag(tag, stream);
}

void CASpeedHold::WriteTags(CStream& stream)
{
    CAirplaneAutopilot::WriteTags(stream);
    if (writesLoops(stream)) writeInner(stream, 'brak', "-- auto brake --", mInner);
}

void CASpeedHold::Update()
{
    if (!IsBound()) return;
    const CAirplane& airplane = *mAirplane;
    const double u = airplane.GetBodyVelocity().z;
    mError = mTarget - airplane.TrueToIndicated(u);
    const double throttle = clampLowHigh(mProportionalGain * mError, 0.0, 1.0);
    Put(mThrottle, throttle);
    // Throttle above a tenth of its travel releases the brakes, so that the two do not work
    // against each other.
    if (throttle > 0.1) mInner.ReleaseBrakes();
    // An excess of up to 2 calls for no braking, which keeps the brakes from flickering around the
    // target. Beyond it the excess becomes the deceleration asked of the brake loop: 10 too fast
    // asks for -10, with 20 as the most. A target below 1 means a stop, so full brake is set
    // instead.
    if (mError < -2.0) {
        mInner.SetFullBrake(mTarget < 1.0);
        mInner.SetTargetAndUpdate(clampLowHigh(mError, -20.0, 20.0));
    } else {
        mInner.ReleaseBrakes();
    }
    if (mScope) {
        AddScopeTrace(throttle, 2.0);
        AddScopeTrace(mTarget - u, 50.0);
    }
}

void CASpeedHold::PrintStatus(int* x, int* y) { PrintTextLine(x, y, "AutoSpeed(%d) %4.0f", mActive, mTarget); }

void CAAOAHold::Update()
{
    if (!IsBound()) return;
    const CAirplane& airplane = *mAirplane;
    const double dt = airplane.GetTimeStep();
    mError = mTarget - airplane.GetAngleOfAttack();
    // The error rate field holds the load in g here, not a derivative, so the derivative gain
    // weighs the load factor.
    mErrorRate = normalAcceleration(airplane);
    if (dt > 0.0)
        mAccumulator = clampLowHigh(
            mAccumulator + clampLowHigh(mError, -2 * kDegree, 2 * kDegree) * mIntegralGain * dt, -1.0, 1.0);
    // The integral may run from -1 to 1 although the throttle cannot go below 0, so a negative
    // integral can offset a positive proportional term.
    const double throttle
        = clampLowHigh(mProportionalGain * mError + mDerivativeGain * mErrorRate + mAccumulator, 0.0, 1.0);
    Put(mThrottle, throttle);
    if (mScope) AddScopeTrace(throttle, 2.0);
}

void CAAOAHold::PrintStatus(int* x, int* y) { PrintTextLine(x, y, "AutoAOA(%d) %4.0f", mActive, degrees(mTarget)); }

// No law moves the flaps: the flap channel stays 0 while the hold is engaged.
void CAFlapHold::Update() { }

void CAFlapHold::PrintStatus(int* x, int* y)
{
    PrintTextLine(x, y, "AutoFlap(%d) %4.2f", mActive, mFlaps ? *mFlaps : 0.0);
}

// ---------------------------------------------------------------- dampers and steering

void CAPitchDamper::Update()
{
    if (!IsBound()) return;
    mError = mTarget - mAirplane->GetBodyAngularVelocity().x;
    Put(mElevator, clampLowHigh(mProportionalGain * mError * Ratio(), -1.0, 1.0));
}

void CAPitchDamper::PrintStatus(int* x, int* y) { PrintTextLine(x, y, "PitchDamper(%d)", mActive); }

void CAYawDamper::Update()
{
    if (!IsBound()) return;
    const CAirplane& airplane = *mAirplane;
    const double dt = airplane.GetTimeStep();
    const SVector& angles = airplane.GetAngles();
    const SVector& body = airplane.GetBodyVelocity();
    // Forward speed along the ground, rebuilt from body axes: the forward part by the cosine of
    // pitch, plus the share of the body's vertical speed that pitch tips forward.
    const double horizontal = std::cos(-angles.x) * body.z + std::cos(angles.z) * std::sin(-angles.x) * body.y;
    // The target is a bank angle, and the yaw rate sought is the one a turn at that bank needs. At
    // -30 degrees and 200 ft/s it is 0.5 * 32.174 / 200, about 0.08 radians per second. At 10 ft/s
    // or less the rate sought is 0, since the quotient would grow without bound.
    const double desired = horizontal > 10.0 ? std::sin(-mTarget) * kLoopGravity / horizontal : 0.0;
    mError = desired - airplane.GetBodyAngularVelocity().y;
    if (dt > 0.0)
        mAccumulator = clampLowHigh(
            mAccumulator + clampLowHigh(mError, -2 * kDegree, 2 * kDegree) * mIntegralGain * dt, -1.0, 1.0);
    // The rudder is the integral alone, so it keeps its deflection when the error reaches 0.
    Put(mRudder, mAccumulator);
}

void CAYawDamper::PrintStatus(int* x, int* y) { PrintTextLine(x, y, "YawDamper(%d)", mActive); }

void CACoordinatedRudder::Update()
{
    if (!IsBound()) return;
    const CAirplane& airplane = *mAirplane;
    const double dt = airplane.GetTimeStep();
    // Yaw rate times forward speed is the sideways acceleration the turn calls for; the error is
    // what the measured lateral acceleration lacks of it. The loop's target is not used.
    mError = airplane.GetBodyAngularVelocity().y * airplane.GetBodyVelocity().z - airplane.GetLateralAcceleration();
    if (dt > 0.0)
        mAccumulator = clampLowHigh(
            mAccumulator + clampLowHigh(mError, -10.0, 10.0) * mIntegralGain * Ratio() * dt, -1.0, 1.0);
    Put(mRudder, mAccumulator);
}

void CACoordinatedRudder::PrintStatus(int* x, int* y) { PrintTextLine(x, y, "CoordRudder(%d)", mActive); }

void CAGroundSteering::Update()
{
    if (!IsBound()) return;
    // This follows the nose heading, unlike the heading hold, because a track taken from velocity
    // has no meaning when the airplane stands still.
    mError = WrapRadiansPi(mTarget - mAirplane->GetAngles().y);
    mErrorRate = mAirplane->GetBodyAngularVelocity().y;
    const double rudder
        = mDerivativeGain * mErrorRate + mProportionalGain * clampLowHigh(mError, -90 * kDegree, 90 * kDegree);
    Put(mRudder, clampLowHigh(rudder, -1.0, 1.0));
    if (mScope) AddScopeTrace(mError, 10 * kDegree);
}

void CAGroundSteering::PrintStatus(int* x, int* y)
{
    PrintTextLine(x, y, "GroundSteering(%d) %4.0f", mActive, degrees(mTarget));
}

// ---------------------------------------------------------------- trims

namespace {

// The trim moved by the surface's deflection over one step, as a fraction of
// the trim's travel.
double trimStep(CTrimControlRole* trim, double surfaceDeflection, double dt)
{
    if (!trim) return 0.0;
    const double travel = trim->GetMaximumDeflection();
    if (!(travel > 0.0)) return 0.0;
    // The surface deflection acts as a rate, in its own angle per second. A trim at 2 degrees with
    // 10 of travel, and a surface held at 5 degrees for 0.1 s, gives (2 + 0.5) / 10 = 0.25. A
    // negative time step counts as 0 and returns the present position.
    return clampLowHigh((trim->GetAngle() + surfaceDeflection * std::max(dt, 0.0)) / travel, -1.0, 1.0);
}

} // namespace

void CAElevatorTrim::Update()
{
    if (!IsBound()) return;
    // The rate limit bounds the deflection and so the speed of the trim; at 0 the trim stays put.
    // The aileron and rudder trims below apply no such limit.
    const double elevator = clampLowHigh(deflectionOf(mAirplane->GetElevatorControl()), -mRateLimit, mRateLimit);
    Put(mElevatorTrim, trimStep(mAirplane->GetElevatorTrimControl(), elevator, mAirplane->GetTimeStep()));
    // The elevator channel is set to 0 as well, so this loop drives both the trim and the
    // elevator. The other two trims leave their surfaces' channels alone.
    Put(mElevator, 0.0);
}

void CAElevatorTrim::PrintStatus(int* x, int* y) { PrintTextLine(x, y, "ETrim(%d)", mActive); }

void CAAileronTrim::Update()
{
    if (!IsBound()) return;
    Put(mAileronTrim, trimStep(mAirplane->GetAileronTrimControl(), deflectionOf(mAirplane->GetAileronControl()),
                          mAirplane->GetTimeStep()));
}

void CAAileronTrim::PrintStatus(int* x, int* y) { PrintTextLine(x, y, "ATrim(%d)", mActive); }

void CARudderTrim::Update()
{
    if (!IsBound()) return;
    Put(mRudderTrim, trimStep(mAirplane->GetRudderTrimControl(), deflectionOf(mAirplane->GetRudderControl()),
                         mAirplane->GetTimeStep()));
}

void CARudderTrim::PrintStatus(int* x, int* y) { PrintTextLine(x, y, "RTrim(%d)", mActive); }

// ---------------------------------------------------------------- creators

void installAutopilotLoops()
{
    // The second code names the class to create and is separate from the item tags used in
    // ReadTag: the pitch hold has type 'apit' but is stored inside other loops as 'pich'. The bank
    // hold goes by 'ayaw'.
    setTypeCreator('aplt', 'ayaw', createOfType<CABankHold>);
    setTypeCreator('aplt', 'ahdg', createOfType<CAHeadingHold>);
    setTypeCreator('aplt', 'apit', createOfType<CAPitchHold>);
    setTypeCreator('aplt', 'avrh', createOfType<CAVerticalRateHold>);
    setTypeCreator('aplt', 'aalt', createOfType<CAAltitudeHold>);
    setTypeCreator('aplt', 'aagl', createOfType<CAAGLHold>);
    setTypeCreator('aplt', 'pspd', createOfType<CAPitchSpeedHold>);
    setTypeCreator('aplt', 'mach', createOfType<CAMachHold>);
    setTypeCreator('aplt', 'paoa', createOfType<CAPitchAOAHold>);
    setTypeCreator('aplt', 'abrk', createOfType<CABrakeHold>);
    setTypeCreator('aplt', 'aspd', createOfType<CASpeedHold>);
    setTypeCreator('aplt', 'aaoa', createOfType<CAAOAHold>);
    setTypeCreator('aplt', 'aflp', createOfType<CAFlapHold>);
    setTypeCreator('aplt', 'pdmp', createOfType<CAPitchDamper>);
    setTypeCreator('aplt', 'ydmp', createOfType<CAYawDamper>);
    setTypeCreator('aplt', 'cord', createOfType<CACoordinatedRudder>);
    setTypeCreator('aplt', 'gnds', createOfType<CAGroundSteering>);
    setTypeCreator('aplt', 'etrm', createOfType<CAElevatorTrim>);
    setTypeCreator('aplt', 'atrm', createOfType<CAAileronTrim>);
    setTypeCreator('aplt', 'rtrm', createOfType<CARudderTrim>);
    installEzAutopilotLoops();
    installPathSteeringLoops();
}
