/*
 * Holds what the autopilot loops have in common: gains, error state and a command filter, the
 * reading and writing of their tuning as tagged items, and the binding of airplane loops to their
 * output channels. A loop passes its error to TakeError with the time step and gets the error rate
 * from it, and FilterCommand smooths its target. The airplane part keeps only pointers to the
 * airplane and the channels, so both must outlive their use here. Put writes a channel and skips
 * one that is not bound.
 */
#include "atc/autopilot/autopilot.h"

#include <cmath>
#include <string>

#include "foundation/errors/app_hooks.h"
#include "foundation/math/math_util.h"
#include "foundation/streams/stream_number.h"
#include "foundation/streams/tagged_stream.h"
#include "sim/airplane/airplane.h"

// A NaN fails both comparisons and comes back unchanged; Put is what keeps such values out of the
// channels.
double clampLowHigh(double x, double low, double high)
{
    if (x < low) return low;
    if (x > high) return high;
    return x;
}

// ---------------------------------------------------------------- CAutopilot

CAutopilot::CAutopilot(STag type) : mType(type) { }

// Everything but the base goes through the assignment, so the list of fields is kept in one place.
CAutopilot::CAutopilot(const CAutopilot& other) : CStreamableObject(other), mType(other.mType)
{
    *this = other;
}

// Copies the running state (error, accumulator, filtered command) along with the gains, so the
// copy goes on from where the other loop stands. A new field must be added here, or copies will
// miss it.
CAutopilot& CAutopilot::operator=(const CAutopilot& other)
{
    if (this == &other) return *this;
    mType = other.mType;
    mFirstRun = other.mFirstRun;
    mProportionalGain = other.mProportionalGain;
    mIntegralGain = other.mIntegralGain;
    mDerivativeGain = other.mDerivativeGain;
    mError = other.mError;
    mAccumulator = other.mAccumulator;
    mErrorRate = other.mErrorRate;
    mTarget = other.mTarget;
    mSegment = other.mSegment;
    mFilteredCommand = other.mFilteredCommand;
    mFilterRate = other.mFilterRate;
    mActive = other.mActive;
    mScope = other.mScope;
    mRateLimit = other.mRateLimit;
    mMaxDynamicPressureRatio = other.mMaxDynamicPressureRatio;
    mChannels = other.mChannels;
    mEz = other.mEz;
    mHalfBank = other.mHalfBank;
    mTurbulence = other.mTurbulence;
    mPhase = other.mPhase;
    mOption = other.mOption;
    return *this;
}

void CAutopilot::SetGains(double proportional, double integral, double derivative)
{
    mProportionalGain = proportional;
    mIntegralGain = integral;
    mDerivativeGain = derivative;
}

namespace {

// Whether the double just read is a number: in text, a whole line of one
// ("fast" reads as 0 and "nan" as nothing), and finite either way.
bool readNumber(CStream& stream, double value)
{
    if (!std::isfinite(value)) return false;
    // A binary stream has no line to inspect, so being finite is enough there.
    if (!stream.IsText()) return true;
    const char* line = stream.GetLineBuffer();
    const char* end = line;
    streamToDouble(line, &end);
    // No progress means the line does not begin with a number. After one, only blanks may follow:
    // "12.5 " passes, "12.5x" does not.
    if (end == line) return false;
    while (*end == ' ' || *end == '\t' || *end == '\r' || *end == '\n') ++end;
    return *end == '\0';
}

} // namespace

void CAutopilot::ReadChecked(CStream& stream, double& field, const char* name, double lowest, double highest)
{
    // Read into a local first, so a refused value never touches the field. The item is consumed
    // either way and ReadTag reports it as handled, so one bad number does not stop the rest of
    // the loop from loading.
    double value = 0.0;
    stream.ReadDouble(value);
    const bool number = readNumber(stream, value);
    // Both limits are allowed values. For rLim, whose lowest is 0, "0" is taken, "-5" is refused
    // as out of range and "fast" as not a number.
    if (number && value >= lowest && value <= highest) {
        field = value;
        return;
    }
    // Named with its loop, its item and its file, so that the pilot can mend
    // the file.
    std::string text = std::string("Autopilot loop '") + mType.getText() + "': " + name;
    if (stream.IsText()) text += std::string(" \"") + stream.GetLineBuffer() + "\"";
    if (*stream.GetSourceName()) text += std::string(" in ") + stream.GetSourceName();
    text += number ? " refused, the value is out of range; the old value is kept"
                   : " refused, it is not a number; the old value is kept";
    reportOtherException(text.c_str());
}

int CAutopilot::ReadTag(STag tag, CStream& stream)
{
    // Minus infinity as the lowest value lets every finite number pass the lower limit.
    constexpr double kAny = -HUGE_VAL;
    switch (tag.getCode()) {
    case 'pGan': ReadChecked(stream, mProportionalGain, "pGan", kAny); return kTagHandled;
    case 'iGan': ReadChecked(stream, mIntegralGain, "iGan", kAny); return kTagHandled;
    case 'dGan': ReadChecked(stream, mDerivativeGain, "dGan", kAny); return kTagHandled;
    case 'rLim': ReadChecked(stream, mRateLimit, "rLim", 0.0); return kTagHandled;
    case 'dMax': ReadChecked(stream, mMaxDynamicPressureRatio, "dMax", kAny); return kTagHandled;
    case 'timK': ReadChecked(stream, mFilterRate, "timK", kAny); return kTagHandled;
    // This item has no value to read; its presence alone turns the scope on.
    case 'scop': mScope = 1; return kTagHandled;
    default: return CStreamableObject::ReadTag(tag, stream);
    }
}

void CAutopilot::WriteTags(CStream& stream)
{
    CStreamableObject::WriteTags(stream);
    // The tuning is written only into a stream tagged 'sveh'; other streams get just the base
    // class's items.
    if (stream.GetStreamTag().getCode() != 'sveh') return;
    const auto write = [&stream](STag tag, const char* comment, double value) {
        stream.WriteTag(tag, comment);
        stream.WriteDouble(value);
    };
    // Items at zero are left out, so a reader keeps what it already had for them. The last two are
    // also left out when negative, since Ratio and FilterCommand treat only a positive value as
    // switched on.
    if (mProportionalGain != 0.0) write('pGan', "-- proportional gain --", mProportionalGain);
    if (mIntegralGain != 0.0) write('iGan', "-- integral gain --", mIntegralGain);
    if (mDerivativeGain != 0.0) write('dGan', "-- derivative gain --", mDerivativeGain);
    if (mRateLimit != 0.0) write('rLim', "-- Rate Limit --", mRateLimit);
    if (mMaxDynamicPressureRatio > 0.0) write('dMax', "-- Max DynoRatio --", mMaxDynamicPressureRatio);
    if (mFilterRate > 0.0) write('timK', "-- Command Filter Time Constant --", mFilterRate);
}

// Clears the error state, the target, half bank and turbulence, and marks the next run as the
// first. Gains, limits and mFilteredCommand stay as they are.
void CAutopilot::Reset()
{
    mError = 0.0;
    mAccumulator = 0.0;
    mErrorRate = 0.0;
    mTarget = 0.0;
    mFirstRun = 1;
    SetHalfBank(0);
    SetTurbulence(0);
}

double CAutopilot::FilterCommand(double target, double dt)
{
    // With the filter on and no time passed, the last output is repeated and the filter state is
    // left alone. With the filter off, the target goes on to FirstOrderLag even when dt is 0.
    if (dt <= 0.0 && mFilterRate > 0.0) return mFilteredCommand;
    return FirstOrderLag(target, mFilterRate, &mFilteredCommand, dt);
}

void CAutopilot::TakeError(double error, double dt)
{
    // The rate needs the previous error, so it is computed before mError is replaced: from 4 to 5
    // in 0.5 seconds gives 2 a second. Without elapsed time the old rate stays, which avoids a
    // division by zero.
    if (dt > 0.0) mErrorRate = (error - mError) / dt;
    mError = error;
}

// ---------------------------------------------------------------- CAirplaneAutopilot

void CAirplaneAutopilot::ClearScope()
{
    if (mAirplane) mAirplane->ClearPlot();
}

void CAirplaneAutopilot::AddScopeTrace(double value, double fullScale)
{
    // Traces beyond kPlotListLength are dropped.
    if (mAirplane && mAirplane->GetPlotCount() < kPlotListLength)
        mAirplane->AddPlotValue(static_cast<float>(value), static_cast<float>(fullScale));
}

void CAirplaneAutopilot::DrawScope()
{
    if (mAirplane) mAirplane->PlotValues();
}

// Copies the pointers, not the values behind them: both loops then write to the same channels.
void CAirplaneAutopilot::CopyOutputs(const CAirplaneAutopilot& other)
{
    mElevator = other.mElevator;
    mRudder = other.mRudder;
    mAilerons = other.mAilerons;
    mThrottle = other.mThrottle;
    mFlaps = other.mFlaps;
    mBrakes = other.mBrakes;
    mElevatorTrim = other.mElevatorTrim;
    mRudderTrim = other.mRudderTrim;
    mAileronTrim = other.mAileronTrim;
    mEzVelocity = other.mEzVelocity;
    mEzAttitude = other.mEzAttitude;
}

// Null unbinds every channel. The loop does not own the outputs, so they must live until other
// ones, or null, are set.
void CAirplaneAutopilot::SetOutputs(SAutopilotOutputs* outputs)
{
    mElevator = outputs ? &outputs->elevator : nullptr;
    mRudder = outputs ? &outputs->rudder : nullptr;
    mAilerons = outputs ? &outputs->ailerons : nullptr;
    mThrottle = outputs ? &outputs->throttle : nullptr;
    mFlaps = outputs ? &outputs->flaps : nullptr;
    mBrakes = outputs ? &outputs->brakes : nullptr;
    mElevatorTrim = outputs ? &outputs->elevatorTrim : nullptr;
    mRudderTrim = outputs ? &outputs->rudderTrim : nullptr;
    mAileronTrim = outputs ? &outputs->aileronTrim : nullptr;
    mEzVelocity = outputs ? &outputs->ezVelocity : nullptr;
    mEzAttitude = outputs ? &outputs->ezAttitude : nullptr;
    // Comes last, when all channel pointers already have their new values.
    BindInner();
}

void CAirplaneAutopilot::AssignBase(const CAirplaneAutopilot& other)
{
    CAutopilot::operator=(other);
    mAirplane = other.mAirplane;
    CopyOutputs(other);
}

void CAirplaneAutopilot::Put(double* channel, double value)
{
    // NaN and infinity become 0, so a failed computation leaves the control neutral and does not
    // spread further.
    if (channel) *channel = std::isfinite(value) ? value : 0.0;
}

double CAirplaneAutopilot::Ratio() const
{
    const double ratio = mAirplane ? mAirplane->GetDynamicPressureRatio() : 0.0;
    // The limit works in both directions: with a maximum of 1.5, a ratio of 2 becomes 1.5 and -2
    // becomes -1.5. A maximum of 0 or less means no limit, and without an airplane the ratio is 0.
    if (mMaxDynamicPressureRatio > 0.0) return clampLowHigh(ratio, -mMaxDynamicPressureRatio, mMaxDynamicPressureRatio);
    return ratio;
}
