/*
 * Flies an airplane without moving its controls: each loop turns an error into a small change of
 * attitude or velocity for the frame. Loops are nested, so an outer one only works out a target
 * and runs its inner one. Height above ground feeds altitude, which feeds vertical rate, which
 * feeds pitch, while heading feeds bank. Update does nothing until the loop is bound to an
 * airplane. Angles are radians and speeds ft/s inside, but limits are stored in streams as degrees
 * and ft/min.
 */
#include "atc/autopilot/ez_loops.h"

#include <cmath>

#include "foundation/math/math_util.h"
#include "foundation/objects/type_registry.h"
#include "foundation/streams/tagged_stream.h"
#include "sim/airplane/airplane.h"

namespace {

constexpr double kEzDegree = kAutopilotDegree;
constexpr double kEzGravity = 32.174;    // ft/s^2
constexpr double kEzKnot = 1.68890;      // ft/s

double ezDegrees(double radians) { return radians / kEzDegree; }
// The limit must not be negative, or the range would be upside down.
double bounded(double x, double limit) { return clampLowHigh(x, -limit, limit); }
// Only a stream tagged 'sveh' gets the inner loops and limits; others get just the base class's
// tags.
bool ezWritesLoops(CStream& stream) { return stream.GetStreamTag().getCode() == 'sveh'; }

void ezWriteDouble(CStream& stream, STag tag, const char* comment, double value)
{
    stream.WriteTag(tag, comment);
    stream.WriteDouble(value);
}

void ezWriteInner(CStream& stream, STag tag, const char* comment, CStreamableObject& inner)
{
    stream.WriteTag(tag, comment);
    inner.WriteObject(stream);
}

} // namespace

void CAEzBankHold::Update()
{
    if (!IsBound()) return;
    CAirplane& airplane = *mAirplane;
    const double dt = airplane.GetTimeStep();
    const double bank = airplane.GetAngles().z;
    // On the ground the target is ignored and the wings are brought level.
    mError = airplane.IsOnGround() ? -bank : mTarget - bank;
    const double speed = airplane.GetSpeed();
    // The rate of a coordinated turn, g tan(bank) / speed, taken from the bank flown and not from
    // the target. A negative bank raises the heading: -30 degrees at 200 ft/s gives 0.093 rad/s.
    // At 10 ft/s or less it is 0, which also avoids dividing by zero.
    const double turnRate = speed > 10.0 ? std::tan(-bank) * kEzGravity / speed : 0.0;
    mEzAttitude->z = bounded(mError, mRateLimit * dt);
    mEzAttitude->y = dt * turnRate;
}

void CAEzBankHold::PrintStatus(int* x, int* y) { PrintTextLine(x, y, "AutoBank(%d) %5.0f", mActive, ezDegrees(mTarget)); }

int CAEzHeadingHold::ReadTag(STag tag, CStream& stream)
{
    switch (tag.getCode()) {
    case 'bank': mInner.ReadObject(stream, true); return kTagHandled;
    case 'bLim': {
        double limit = ezDegrees(mBankLimit);
        // The tiny lower bound keeps out zero and negative limits; a negative one would break the
        // range given to bounded in Update.
        ReadChecked(stream, limit, "bLim", 1e-300);
        mBankLimit = limit * kEzDegree;
        return kTagHandled;
    }
    default: return CAirplaneAutopilot::ReadTag(tag, stream);
    }
}

void CAEzHeadingHold::WriteTags(CStream& stream)
{
    CAirplaneAutopilot::WriteTags(stream);
    if (!ezWritesLoops(stream)) return;
    ezWriteInner(stream, 'bank', "-- auto bank --", mInner);
    ezWriteDouble(stream, 'bLim', "-- bank limit --", ezDegrees(mBankLimit));
}

void CAEzHeadingHold::Update()
{
    if (!IsBound()) return;
    // Wrapping picks the shorter way round: from 350 to 10 degrees the error is +20, not -340.
    mError = WrapRadiansPi(mTarget - mAirplane->GetAngles().y);
    // The error is cut to 45 degrees before the gain, and the resulting bank is then held within
    // mBankLimit. As the bank loop raises the heading for a negative bank, closing a positive
    // error takes a negative gain.
    const double bank = mProportionalGain * clampLowHigh(mError, -45 * kEzDegree, 45 * kEzDegree);
    mInner.SetTargetAndUpdate(bounded(bank, mBankLimit));
}

void CAEzHeadingHold::PrintStatus(int* x, int* y) { PrintTextLine(x, y, "AutoHdg(%d) %5.0f", mActive, ezDegrees(mTarget)); }

void CAEzPitchHold::Update()
{
    if (!IsBound()) return;
    const double pitch = mAirplane->GetAngles().x;
    // Below 50.67 ft/s forward the target is ignored and the pitch is brought back to 0.
    mError = mAirplane->GetBodyVelocity().z < 50.67 ? -pitch : mTarget - pitch;
    mEzAttitude->x = bounded(mError, mRateLimit * mAirplane->GetTimeStep());
}

void CAEzPitchHold::PrintStatus(int* x, int* y) { PrintTextLine(x, y, "AutoPitch(%d) %4.0f", mActive, ezDegrees(mTarget)); }

int CAEzVerticalRateHold::ReadTag(STag tag, CStream& stream)
{
    switch (tag.getCode()) {
    case 'pich': mInner.ReadObject(stream, true); return kTagHandled;
    case 'aoaL': {
        double limit = ezDegrees(mAoaLimit);
        ReadChecked(stream, limit, "aoaL", -HUGE_VAL);
        mAoaLimit = limit * kEzDegree;
        return kTagHandled;
    }
    default: return CAirplaneAutopilot::ReadTag(tag, stream);
    }
}

void CAEzVerticalRateHold::WriteTags(CStream& stream)
{
    CAirplaneAutopilot::WriteTags(stream);
    if (!ezWritesLoops(stream)) return;
    // The pitch hold is written as the normal hold writes it: without it a
    // hold read back would never pitch.
    ezWriteInner(stream, 'pich', "-- auto pitch --", mInner);
    ezWriteDouble(stream, 'aoaL', "-- AOA Limit --", ezDegrees(mAoaLimit));
}

void CAEzVerticalRateHold::Update()
{
    if (!IsBound()) return;
    const double dt = mAirplane->GetTimeStep();
    mError = mTarget - mAirplane->GetInertialVelocity().y;
    // The accumulator is itself the pitch command: it carries over between frames and only the
    // integral of the rate error moves it. Its limit of 10 degrees also stops it from winding up
    // during a long error. A frame without time leaves it as it is.
    if (dt > 0.0) mAccumulator = bounded(mAccumulator + mIntegralGain * mError * dt, 10 * kEzDegree);
    mInner.SetTargetAndUpdate(mAccumulator);
}

void CAEzVerticalRateHold::PrintStatus(int* x, int* y)
{
    PrintTextLine(x, y, "AutoVert(%d) %4.0f", mActive, mTarget * 60.0);
}

int CAEzAltitudeHold::ReadTag(STag tag, CStream& stream)
{
    switch (tag.getCode()) {
    case 'vrtr': mInner.ReadObject(stream, true); return kTagHandled;
    case 'altL': ReadChecked(stream, mAltitudeLimit, "altL", -HUGE_VAL); return kTagHandled;
    case 'upRL': {
        // Streams hold ft/min: 1200 is kept as 20 ft/s. The present limit is the starting value
        // for the read.
        double fpm = mClimbLimit * 60.0;
        ReadChecked(stream, fpm, "upRL", 0.0);
        mClimbLimit = fpm / 60.0;
        return kTagHandled;
    }
    case 'dnRL': {
        // A descent limit is negative: refused when above 0.
        double fpm = mDescentLimit * 60.0;
        ReadChecked(stream, fpm, "dnRL", -HUGE_VAL, 0.0);
        mDescentLimit = fpm / 60.0;
        return kTagHandled;
    }
    default: return CAirplaneAutopilot::ReadTag(tag, stream);
    }
}

void CAEzAltitudeHold::WriteTags(CStream& stream)
{
    CAirplaneAutopilot::WriteTags(stream);
    if (!ezWritesLoops(stream)) return;
    ezWriteInner(stream, 'vrtr', "-- auto vertical rate --", mInner);
    // Limits still at their default of 0 are left out. The two rates are written in ft/min,
    // matching ReadTag.
    if (mAltitudeLimit > 0.0) ezWriteDouble(stream, 'altL', "-- Altitude Error Limit --", mAltitudeLimit);
    if (mClimbLimit > 0.0) ezWriteDouble(stream, 'upRL', "-- Climb rate Limit (fps) --", mClimbLimit * 60.0);
    if (mDescentLimit < 0.0) ezWriteDouble(stream, 'dnRL', "-- Descent Rate Limit (fps) --", mDescentLimit * 60.0);
}

void CAEzAltitudeHold::Update()
{
    if (!IsBound()) return;
    mError = mTarget - mAirplane->CWorldObject::GetPosition().altitude;
    double rate;
    // Beyond 500 ft the error itself is used as a rate and normally runs into the limit. Closer
    // in, mRateLimit acts as a gain: with a climb limit of 20 ft/s and a gain of 0.1, an error of
    // 800 ft asks for 20 ft/s and one of 100 ft for 10. The descent limit is negative, hence its
    // changed sign as an upper bound. With both limits at 0 the rate is 0 whatever the error.
    if (mError > 500.0) rate = clampLowHigh(mError, -mClimbLimit, mClimbLimit);
    else if (mError < -500.0) rate = clampLowHigh(mError, mDescentLimit, -mDescentLimit);
    else rate = clampLowHigh(mError * mRateLimit, mDescentLimit, mClimbLimit);
    mInner.SetTargetAndUpdate(rate);
}

void CAEzAltitudeHold::PrintStatus(int* x, int* y) { PrintTextLine(x, y, "AutoAlt(%d) %7.0f", mActive, mTarget); }

int CAEzAGLHold::ReadTag(STag tag, CStream& stream)
{
    if (tag.getCode() == 'alth') {
        mInner.ReadObject(stream, true);
        return kTagHandled;
    }
    return CAirplaneAutopilot::ReadTag(tag, stream);
}

void CAEzAGLHold::WriteTags(CStream& stream)
{
    CAirplaneAutopilot::WriteTags(stream);
    if (ezWritesLoops(stream)) ezWriteInner(stream, 'alth', "-- auto altitude --", mInner);
}

void CAEzAGLHold::Update()
{
    if (!IsBound()) return;
    // Worked out afresh each frame, so the altitude follows the terrain: 500 ft over ground at
    // 1200 ft asks for 1700 ft.
    mInner.SetTargetAndUpdate(mAirplane->GetGroundHeight() + mTarget);
}

void CAEzAGLHold::PrintStatus(int* x, int* y) { PrintTextLine(x, y, "AutoAGL(%d) %4.0f", mActive, mTarget); }

void CAEzSpeedHold::Update()
{
    if (!IsBound()) return;
    CAirplane& airplane = *mAirplane;
    const double lim = mRateLimit * airplane.GetTimeStep();
    const SVector& body = airplane.GetBodyVelocity();
    const double speed = airplane.GetSpeed();
    const double stall = airplane.GetStallSpeed();
    mEzVelocity->z = bounded(mTarget - body.z, lim);
    // Sideways velocity is always driven towards 0.
    mEzVelocity->x = bounded(-body.x, lim);
    if (airplane.IsOnGround()) {
        // Pitch x counts nose down as positive, so it is negated here. Once the airplane is fast
        // enough or the nose is up 5 degrees, y is not written and the vertical speed is not held
        // down.
        const double noseUp = -airplane.GetAngles().x;
        if (speed < stall + 20 * kEzKnot && noseUp < 5 * kEzDegree)
            mEzVelocity->y = bounded(-airplane.GetInertialVelocity().y, lim);
    } else if (speed <= stall + 10 * kEzKnot) {
        mEzVelocity->y = bounded(-body.y, lim);
    } else {
        const double cruise = airplane.GetCruiseSpeed();
        const double fraction = cruise > 0.0 ? clampLowHigh(speed / cruise, 0.0, 1.0) : 1.0;
        // The gain is the angle of attack, in degrees, wanted at zero speed, and it falls to 0 at
        // cruise: a gain of 8 at half the cruise speed asks for 4 degrees. Without a cruise speed
        // the fraction is 1 and the angle 0.
        const double desired = (1.0 - fraction) * mProportionalGain * kEzDegree;
        mEzVelocity->y = bounded(-(desired - airplane.GetAngleOfAttack()), lim);
    }
}

void CAEzSpeedHold::PrintStatus(int* x, int* y)
{
    PrintTextLine(x, y, "AutoSpeed(%d) %4.0f", mActive, mTarget / 1.6878098571);
}

void CAEzAOAHold::Update()
{
    if (!IsBound()) return;
    CAirplane& airplane = *mAirplane;
    const double lim = mRateLimit * airplane.GetTimeStep();
    const double a = clampLowHigh(mTarget, 0.0, 5 * kEzDegree);
    const double stall = airplane.GetStallSpeed();
    // A target of 0 degrees asks for approach speed and one of 5 for stall speed. With 110 and 80
    // ft/s, 2 degrees gives 80 + 30 * 0.6 = 98. Clamping the angle keeps the speed between the
    // two, while the vertical line below uses the target unclamped.
    const double speed = stall + (airplane.GetApproachSpeed() - stall) * (1.0 - a / (5 * kEzDegree));
    mEzVelocity->z = bounded(speed - airplane.GetBodyVelocity().z, lim);
    mEzVelocity->x = bounded(-airplane.GetBodyVelocity().x, lim);
    mEzVelocity->y = bounded(-(mTarget - airplane.GetAngleOfAttack()), lim);
}

void CAEzAOAHold::PrintStatus(int* x, int* y) { PrintTextLine(x, y, "AutoAOA(%d) %4.0f", mActive, ezDegrees(mTarget)); }

void CAEzGroundSteering::Update()
{
    if (!IsBound()) return;
    mError = WrapRadiansPi(mTarget - mAirplane->GetAngles().y);
    const double u = mAirplane->GetBodyVelocity().z;
    const double s = clampLowHigh(u / 84.45, 0.0, 1.0);
    // Steering fades as speed builds, from nearly full at 1 ft/s through half at about 42 to none
    // from 84.45 up. Standing still or rolling backwards gives 0, so the airplane does not turn on
    // the spot.
    const double factor = u >= 1.0 ? 1.0 - s : 0.0;
    mEzAttitude->y = bounded(mError, mRateLimit * mAirplane->GetTimeStep() * factor);
}

void CAEzGroundSteering::PrintStatus(int* x, int* y)
{
    PrintTextLine(x, y, "GroundSteering(%d) %4.0f", mActive, ezDegrees(mTarget));
}

void installEzAutopilotLoops()
{
    // Each tag is the one its class passes to its base constructor, and the two must stay the
    // same. 'zyaw' belongs to the bank loop, which also writes the heading change.
    setTypeCreator('aplt', 'zyaw', createOfType<CAEzBankHold>);
    setTypeCreator('aplt', 'zhdg', createOfType<CAEzHeadingHold>);
    setTypeCreator('aplt', 'zpit', createOfType<CAEzPitchHold>);
    setTypeCreator('aplt', 'zvrh', createOfType<CAEzVerticalRateHold>);
    setTypeCreator('aplt', 'zalt', createOfType<CAEzAltitudeHold>);
    setTypeCreator('aplt', 'zagl', createOfType<CAEzAGLHold>);
    setTypeCreator('aplt', 'zspd', createOfType<CAEzSpeedHold>);
    setTypeCreator('aplt', 'zaoa', createOfType<CAEzAOAHold>);
    setTypeCreator('aplt', 'zgnd', createOfType<CAEzGroundSteering>);
}
