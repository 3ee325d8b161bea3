/*
 * Extends the two-needle dial with knobs that change a value and with a supply picture. ReadTag
 * fills the click areas and EndRead moves them to the gauge's position, which has to happen before
 * the mouse is tested against them. A press on a knob sets the capture, MouseHeld then counts
 * frame time and steps the value, and MouseReleased clears the counters. The N1 dial steps by
 * messages to its receiver, while the angle-of-attack dial calls its meter directly.
 */
#include "cockpit/airframe/airframe_indicator_needles.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "cockpit/airframe/airframe_indicators.h"
#include "cockpit/collins/gauge_support.h"
#include "cockpit/switches/frame_set_gauge.h"
#include "foundation/streams/tagged_stream.h"
#include "foundation/math/math_util.h"
#include "foundation/streams/streamable_object.h"
#include "foundation/time/frame_time.h"
#include "systems/monitors/flight_displays.h"

namespace {

constexpr int32_t kNeedleKnobLeft = 1;
constexpr int32_t kNeedleKnobRight = 2;

} // namespace

// ---------------------------------------------------------------- knob dials

CTwoNeedleKnobGauge::~CTwoNeedleKnobGauge() = default;

int CTwoNeedleKnobGauge::ReadTag(STag tag, CStream& stream)
{
    if (tag != 'knob') return CTwoNeedleGauge::ReadTag(tag, stream);
    mKnob.ReadObject(stream, true);
    return kTagHandled;
}

int CTwoNeedleKnobGauge::EndRead()
{
    const int result = CTwoNeedleGauge::EndRead();
    // The position is applied here and not in ReadTag, so the knob's tag may come before or after
    // the one that sets mX and mY.
    mKnob.SetOffset(mX, mY);
    return result;
}

void CTwoNeedleKnobGauge::CollectArtFiles(StringList& files)
{
    CTwoNeedleGauge::CollectArtFiles(files);
    mKnob.CollectArtFiles(files);
}

int CTwoNeedleKnobGauge::MouseOver(int32_t x, int32_t y)
{
    if (mKnob.IsHit(x, y)) return mKnob.SetMouseCursor(this);
    return CGauge::MouseOver(x, y);
}

void CTwoNeedleKnobGauge::SetBrightness(float brightness)
{
    CTwoNeedleGauge::SetBrightness(brightness);
    mKnob.SetBrightness(brightness);
}

void CTwoNeedleKnobGauge::DrawNeedles()
{
    CTwoNeedleGauge::DrawNeedles();
    // Drawn after the needles, so that the knob covers them where they overlap.
    mKnob.Draw(mX + mDrawOffsetX, mY + mDrawOffsetY, -1);
}

bool CTwoNeedleKnobGauge::ShowKnobHelp(int32_t x, int32_t y, const char* line)
{
    VRKStr help;
    // A knob without help text counts as a miss: false tells the caller to show the dial's own
    // help instead.
    if (!mKnob.IsHit(x, y) || !mKnob.GetHelpText(help) || help.getLength() == 0) return false;
    DrawHelpText(help.getText(), line, nullptr, nullptr, -1);
    return true;
}

// ---------------------------------------------------------------- N1

CN1NeedleGauge::~CN1NeedleGauge() = default;

int CN1NeedleGauge::OnMouseDown(int32_t x, int32_t y, int32_t, CEventHandler*& capture)
{
    if (!mKnob.IsHit(x, y)) return 0;
    // MouseHeld does nothing while mPressed is null, so this is what starts the stepping.
    mPressed = &mKnob;
    capture = this;
    return 1;
}

void CN1NeedleGauge::ReadValue()
{
    if (!mRequest.GetReceiver()) return;
    mRequest.Send('getd');
    // The receiver's answer is read out of the request itself; a value that is not finite becomes
    // 0, so it cannot spoil later steps.
    mValue = finiteOrZero(messageNumber(mRequest));
}

bool CN1NeedleGauge::StepValue(double change)
{
    if (!mRequest.GetReceiver()) return false;
    // The value the receiver holds now is the one stepped from.
    ReadValue();
    const double old = mValue;
    mValue = old + change;
    // The step goes out in the type the request carries. For an integer the fraction is cut off:
    // 85.6 stepped down is 84.6 and is sent as 84.
    if (mRequest.GetDataType() == EventMessage::kTypeInt) mRequest.SetInt(TruncateToInt32(mValue));
    else mRequest.SetReal(mValue);
    mRequest.Send('setd');
    // The receiver may refuse or limit the step; what it reports is shown.
    ReadValue();
    // Compares what the receiver reports after the step with what it held before, so a refused
    // step returns false and the knob's picture does not turn.
    return mValue != old;
}

int CN1NeedleGauge::MouseHeld(int32_t x, int32_t y, int32_t buttons)
{
    if (!mPressed) return 1;
    mRepeat -= gFrameTime;
    // mRepeat rests at 0 between presses, so the first frame with time on it takes it below zero
    // and steps at once; later steps wait for kRepeat to run down.
    if (mRepeat >= 0) return 1;
    mRepeat = kRepeat;
    // Tested after the countdown is restarted: a pointer off the knob uses up its turn without a
    // step, and stepping goes on when it returns.
    if (!mPressed->IsHit(x, y)) return 1;
    // With both buttons down the left one wins.
    if (buttons & kNeedleKnobLeft) {
        if (StepValue(-1.0)) mPressed->PrevFrame();
    } else if (buttons & kNeedleKnobRight) {
        if (StepValue(1.0)) mPressed->NextFrame();
    }
    return 1;
}

int CN1NeedleGauge::MouseReleased(int32_t, int32_t, int32_t)
{
    mPressed = nullptr;
    mRepeat = 0;
    return 0;
}

void CN1NeedleGauge::ShowHelp(int32_t x, int32_t y)
{
    // Asks anew, so the help shows the receiver's present value and not the one from the last
    // step.
    ReadValue();
    char line[64];
    std::snprintf(line, sizeof line, "%d%% rpm", TruncateToInt32(mValue));
    if (!ShowKnobHelp(x, y, line)) CTwoNeedleGauge::ShowHelp(x, y);
}

// ---------------------------------------------------------------- angle of attack

CAOANeedleGauge::~CAOANeedleGauge() = default;

void CAOANeedleGauge::RequestData()
{
    CTwoNeedleGauge::RequestData();
    takePartner(mRequest, mMeter);
}

int CAOANeedleGauge::OnMouseDown(int32_t x, int32_t y, int32_t, CEventHandler*& capture)
{
    if (!mKnob.IsHit(x, y)) return 0;
    capture = this;
    return 1;
}

int CAOANeedleGauge::MouseHeld(int32_t, int32_t, int32_t buttons)
{
    // The hold counts wherever the pointer goes once the knob has it.
    mAccumulator += gFrameTime;
    // Counts up from 0, so the first step comes after a wait, unlike the N1 knob. Time beyond the
    // limit is dropped: frames of 3000 units reach 9000 on the third, which steps and starts again
    // from 0.
    if (mAccumulator <= kStepTime) return 1;
    mAccumulator = 0;
    // Without a meter the time still runs, but there is nothing to step.
    if (!mMeter) return 1;
    if (buttons & kNeedleKnobLeft) mMeter->SetSpeedRatio(mMeter->GetSpeedRatio() - kReferenceStep);
    else if (buttons & kNeedleKnobRight) mMeter->SetSpeedRatio(mMeter->GetSpeedRatio() + kReferenceStep);
    return 1;
}

int CAOANeedleGauge::MouseReleased(int32_t, int32_t, int32_t)
{
    mAccumulator = 0;
    return 0;
}

void CAOANeedleGauge::ShowHelp(int32_t x, int32_t y)
{
    char line[64];
    const double reference = GetFirstNeedleValue();
    // A reference that is not finite is printed as 0.00.
    std::snprintf(line, sizeof line, "%.2f V/Vs", std::isfinite(reference) ? reference : 0.0);
    if (!ShowKnobHelp(x, y, line)) CTwoNeedleGauge::ShowHelp(x, y);
}

// ---------------------------------------------------------------- brake pressure

CBrakePressureGauge::CBrakePressureGauge() { mSupply.SetSender(this); }

CBrakePressureGauge::~CBrakePressureGauge() = default;

int CBrakePressureGauge::ReadTag(STag tag, CStream& stream)
{
    switch (tag.getCode()) {
    case 'left': mLeft.ReadObject(stream, true); return kTagHandled;
    case 'rght': mRight.ReadObject(stream, true); return kTagHandled;
    case 'supp': mSupplyArea.ReadObject(stream, true); return kTagHandled;
    case 'mnmx':
        // The minimum comes first in the stream. If it cannot be read, the maximum is not read at
        // all and keeps its value; the tag counts as handled either way.
        if (!readFiniteDouble(stream, mMinimum) || !readFiniteDouble(stream, mMaximum))
            ReportOnce("Brake supply range is not a pair of numbers");
        return kTagHandled;
    case 'smsg': ReadMessage(stream, &mSupply); return kTagHandled;
    default: return CTwoNeedleGauge::ReadTag(tag, stream);
    }
}

int CBrakePressureGauge::EndRead()
{
    const int result = CTwoNeedleGauge::EndRead();
    // Done after the base class has finished, when mX and mY are known whatever the order of the
    // tags was.
    for (CClickArea* area : { &mLeft, &mRight, &mSupplyArea }) area->SetOffset(mX, mY);
    return result;
}

void CBrakePressureGauge::RequestData()
{
    CTwoNeedleGauge::RequestData();
    if (mSupply.IsFromDescription()) mSupply.Broadcast('getd');
}

void CBrakePressureGauge::CollectArtFiles(StringList& files)
{
    CTwoNeedleGauge::CollectArtFiles(files);
    for (const CClickArea* area : { &mLeft, &mRight, &mSupplyArea }) area->CollectArtFiles(files);
}

void CBrakePressureGauge::DrawNeedles()
{
    // The second needle is drawn first, so the first lies on top where they cross.
    mNeedles[1].DrawNeedles();
    mNeedles[0].DrawNeedles();
    const int32_t frames = mSupplyArea.GetFrameCount();
    // Without a supply picture the receiver is not asked and mSupplyFrame keeps its value.
    if (frames <= 0) return;
    // With no receiver, the number already held in mSupply is drawn.
    if (mSupply.GetReceiver()) mSupply.Send('getd');
    double supply = finiteOrZero(messageNumber(mSupply));
    // A range given upside down holds every value at its minimum.
    supply = std::max(mMinimum, std::min(supply, mMaximum));
    // The limited value is written back, so users of GetSupply see it within the range too. The
    // frame below is worked out from the untruncated number.
    if (mSupply.GetDataType() == EventMessage::kTypeInt) mSupply.SetInt(TruncateToInt32(supply));
    else mSupply.SetReal(supply);
    const double range = mMaximum - mMinimum;
    // Maps the range onto the frames from first to last: with 0 to 4000 and 11 frames, a supply of
    // 2000 gives 0.5 * 10 = 5. An empty or reversed range takes frame 0, which avoids dividing by
    // zero.
    mSupplyFrame = range > 0.0 ? heldFrameIndex((supply - mMinimum) / range * (frames - 1), frames) : 0;
    // The area adds its top-left to the point it is given, so the picture
    // lies twice the top-left from the gauge's corner.
    mSupplyArea.Draw(mX + mDrawOffsetX + mSupplyArea.Left(), mY + mDrawOffsetY + mSupplyArea.Top(), mSupplyFrame);
}

void CBrakePressureGauge::ShowHelp(int32_t x, int32_t y)
{
    for (const CClickArea* area : { &mLeft, &mRight, &mSupplyArea }) {
        VRKStr help;
        // An area without help text does not end the search; a later area under the same point, or
        // else the dial itself, may still answer.
        if (!area->IsHit(x, y) || !area->GetHelpText(help) || help.getLength() == 0) continue;
        DrawHelpText(help.getText(), nullptr, nullptr, nullptr, -1);
        return;
    }
    CTwoNeedleGauge::ShowHelp(x, y);
}
