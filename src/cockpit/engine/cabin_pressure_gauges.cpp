/*
 * Runs two panel gauges that talk to the aircraft's pressurization unit. After the tags are read,
 * EndRead places the controller's click areas, fetches its dial art and settles the altitude step,
 * and RequestData then stores the unit pointer that the drawing, mouse and help code depend on.
 * The controller never keeps a selected altitude or rate itself: a held mouse button writes a new
 * setting to the unit, and the next draw reads it back to choose a frame. The indicator only
 * reads, copying three values into its needles just before drawing them. Both gauges do without a
 * unit by testing the pointer first.
 */
#include "cockpit/engine/cabin_pressure_gauges.h"

#include "cockpit/switches/frame_set_gauge.h"

#include <algorithm>
#include <cstdio>

#include "cockpit/art/packed_bitmap_manager.h"
#include "foundation/math/math_util.h"
#include "foundation/streams/tagged_stream.h"
#include "foundation/text/message_lookup.h"
#include "foundation/time/frame_time.h"
#include "render/files/art_files.h"
#include "render/images/packed_bitmap_set.h"
#include "systems/cabin/pressurization.h"

namespace {

constexpr int32_t kCabinLeftButton = 1;
constexpr int32_t kCabinRightButton = 2;

// A frame index kept inside a set of count frames: a setting beyond its
// range would otherwise point past the art, one below it before the first.
// A setting stepped and held inside [low, high], in 64 bits so that a
// range near the ends of an int cannot wrap.
int32_t cabinStepped(int32_t value, int64_t step, int32_t low, int32_t high)
{
    // The sum is formed in 64 bits, then only the limit lying in the step's direction is applied.
    // From 9900 with a step of 500 and a high of 10000, next is 10400 and the result is 10000. A
    // step of zero takes the lower-limit branch.
    const int64_t next = static_cast<int64_t>(value) + step;
    if (step > 0) return static_cast<int32_t>(std::min<int64_t>(high, next));
    return static_cast<int32_t>(std::max<int64_t>(low, next));
}

// The stream holds the low end first, then the high end; 'alti' and 'rate' share this layout.
void cabinReadRange(CStream& stream, int32_t& low, int32_t& high)
{
    stream.ReadInt(low);
    stream.ReadInt(high);
}

} // namespace

// ================================================================ 'cprk'

CCabinPressureRateKnobGauge::CCabinPressureRateKnobGauge()
    : mAltitudeKnob(STag('knob'))
    , mRateKnob(STag('rate'))
{
}

CCabinPressureRateKnobGauge::~CCabinPressureRateKnobGauge() = default;

int CCabinPressureRateKnobGauge::ReadTag(STag tag, CStream& stream)
{
    // The tags do not match the area names one to one: 'cabn' fills the altitude knob, while
    // 'knob' fills the rate knob. 'rate' here is the rate's numeric range, not an area. Unknown
    // tags go to the base class, so its own tags still work in a controller's description.
    switch (tag.getCode()) {
    case 'cabn': mAltitudeKnob.ReadObject(stream, true); return kTagHandled;
    case 'knob': mRateKnob.ReadObject(stream, true); return kTagHandled;
    case 'bmap': ReadSafeName(stream, mDialName, "dial"); return kTagHandled;
    case 'ofxy':
        mDialX = ReadCoordinate(stream);
        mDialY = ReadCoordinate(stream);
        return kTagHandled;
    case 'spac': stream.ReadInt(mStep); return kTagHandled;
    case 'alti': cabinReadRange(stream, mAltitudeMin, mAltitudeMax); return kTagHandled;
    case 'rate': cabinReadRange(stream, mRateMin, mRateMax); return kTagHandled;
    default: return CBitmapGauge::ReadTag(tag, stream);
    }
}

int CCabinPressureRateKnobGauge::EndRead()
{
    const int result = CBitmapGauge::EndRead();
    // The knob areas are moved by the gauge's position, which has to be known by now, so this
    // belongs after the tags are read and not inside ReadTag.
    mAltitudeKnob.SetOffset(mX, mY);
    mRateKnob.SetOffset(mX, mY);
    mDial = mDialName.getLength() > 0 && gPackedBitmapManager ? gPackedBitmapManager->GetBitmapSet(mDialName.getText())
                                                              : nullptr;
    // The dial has one frame per step of the range, so its art decides the
    // step whatever 'spac' said.
    const int32_t frames = mDial ? mDial->numBitmaps() : 0;
    // A single frame leaves no interval to divide by, so the step becomes zero and the altitude
    // cannot be stepped. With no dial at all neither branch runs, and the value from 'spac' or the
    // default stays.
    if (frames == 1) {
        mStep = 0;
    } else if (frames > 1) {
        // A range of 0 to 10000 over 21 frames has 20 intervals, so each step is 500 and moves the
        // dial one frame. The division drops any remainder.
        const int64_t range = static_cast<int64_t>(mAltitudeMax) - mAltitudeMin;
        mStep = static_cast<int32_t>(std::clamp<int64_t>(range / (frames - 1), INT32_MIN, INT32_MAX));
    }
    return result;
}

void CCabinPressureRateKnobGauge::RequestData()
{
    CGauge::RequestData();
    // The cast yields null when there is no receiver or when it is some other kind of unit. Every
    // use of the pointer in this class relies on that null to fall back.
    mPressurization = dynamic_cast<CPressurization*>(mRequest.GetReceiver());
}

void CCabinPressureRateKnobGauge::CollectArtFiles(StringList& files)
{
    CBitmapGauge::CollectArtFiles(files);
    if (mDialName.getLength() > 0) addArtFiles(mDialName.getText(), files);
    mAltitudeKnob.CollectArtFiles(files);
    mRateKnob.CollectArtFiles(files);
}

void CCabinPressureRateKnobGauge::SetBrightness(float brightness)
{
    CBitmapGauge::SetBrightness(brightness);
    mAltitudeKnob.SetBrightness(brightness);
    mRateKnob.SetBrightness(brightness);
}

// Decides by the size of the area, not by its art: an area with no width or no height counts as
// absent. DrawOverlay asks the separate question of whether the knob has frames to draw.
bool CCabinPressureRateKnobGauge::HasAltitudeKnob() const
{
    return mAltitudeKnob.Right() > mAltitudeKnob.Left() && mAltitudeKnob.Bottom() > mAltitudeKnob.Top();
}

int32_t CCabinPressureRateKnobGauge::DialFrame() const
{
    const int32_t frames = mDial ? mDial->numBitmaps() : 0;
    if (!mPressurization || frames == 0) return 0;
    const int32_t altitude = mPressurization->GetSelectedAltitude();
    // An altitude at or below the minimum shows the first frame. Testing the range here also keeps
    // the division below from having a zero or negative span.
    if (altitude <= mAltitudeMin || mAltitudeMax <= mAltitudeMin) return 0;
    // Single precision, as the dial was always turned.
    const float span = static_cast<float>(static_cast<int64_t>(mAltitudeMax) - mAltitudeMin);
    const float above = static_cast<float>(static_cast<int64_t>(altitude) - mAltitudeMin);
    // The altitude's share of the range is scaled to the last frame index. With 21 frames over 0
    // to 10000, an altitude of 2600 gives 20 * 2600 / 10000 = 5.2, which is frame 5. Settings
    // above the maximum are held to the last frame.
    return heldFrameIndex(TruncateToInt32(static_cast<float>(frames - 1) * above / span), frames);
}

int32_t CCabinPressureRateKnobGauge::RateFrame() const
{
    const int32_t frames = mRateKnob.GetFrameCount();
    if (!mPressurization || frames == 0) return 0;
    const int32_t rate = mPressurization->GetRateSetting();
    // A zero or negative rate shows frame 0 whatever the range says, and an empty range is turned
    // away before it can become a divisor.
    if (rate <= 0 || mRateMax <= mRateMin) return 0;
    const double span = static_cast<double>(mRateMax) - mRateMin;
    const double above = static_cast<double>(rate) - mRateMin;
    // Works like the dial but in double precision. With 11 frames over 0 to 2000, a rate of 500
    // gives 10 * 500 / 2000 = 2.5, which is frame 2.
    return heldFrameIndex(TruncateToInt32((frames - 1) * above / span), frames);
}

void CCabinPressureRateKnobGauge::DrawNeedles()
{
    if (!mDial || mDial->numBitmaps() == 0) return;
    // SetBrightness passes its value to the base and the knobs but not to the dial, so the dial
    // gets the gauge's current brightness here, before each draw.
    mDial->setBrightness(GetBrightness());
    const CPackedBitmap* frame = mDial->getBitmap(DialFrame());
    if (!frame || frame->isEmpty()) return;
    frame->drawRegion(mX + mDrawOffsetX + mDialX, mY + mDrawOffsetY + mDialY, 0, 0, frame->width() - 1,
        frame->height() - 1);
}

void CCabinPressureRateKnobGauge::DrawOverlay()
{
    const int32_t rateFrame = RateFrame();
    CBitmapGauge::DrawOverlay();
    const int32_t x = mX + mDrawOffsetX;
    const int32_t y = mY + mDrawOffsetY;
    // The rate knob has its frame chosen from the unit's setting, so it follows the rate even when
    // something else changes it. The altitude knob is passed -1 and shows the frame its own clicks
    // have turned it to.
    if (mRateKnob.GetFrameCount() > 0) mRateKnob.Draw(x, y, rateFrame);
    if (mAltitudeKnob.GetFrameCount() > 0) mAltitudeKnob.Draw(x, y, -1);
}

int CCabinPressureRateKnobGauge::OnMouseDown(int32_t x, int32_t y, int32_t, CEventHandler*& capture)
{
    mRepeat = 0;
    // The rate knob is tested first and so wins where the areas overlap. Nothing is stepped on the
    // press itself; the pressed area is only remembered, and MouseHeld does the work.
    if (mRateKnob.IsHit(x, y)) mPressed = &mRateKnob;
    else if (mAltitudeKnob.IsHit(x, y)) mPressed = &mAltitudeKnob;
    else mPressed = nullptr;
    capture = this;
    return 1;
}

// The caller must have checked that there is a pressurization. When both buttons are down the
// right one wins and raises the altitude. The knob art turns on every step, even when the altitude
// is already at its limit.
void CCabinPressureRateKnobGauge::StepAltitude(int32_t buttons, bool turnKnob)
{
    const int32_t altitude = mPressurization->GetSelectedAltitude();
    int32_t next = altitude;
    if (buttons & kCabinRightButton) {
        if (turnKnob) mAltitudeKnob.NextFrame();
        next = cabinStepped(altitude, mStep, mAltitudeMin, mAltitudeMax);
    } else if (buttons & kCabinLeftButton) {
        if (turnKnob) mAltitudeKnob.PrevFrame();
        // The step is widened before it is negated, because EndRead can clamp it to INT32_MIN,
        // whose negative does not fit in 32 bits.
        next = cabinStepped(altitude, -static_cast<int64_t>(mStep), mAltitudeMin, mAltitudeMax);
    } else {
        return;
    }
    mPressurization->SetSelectedAltitude(next);
}

void CCabinPressureRateKnobGauge::StepRate(int32_t buttons)
{
    const int32_t rate = mPressurization->GetRateSetting();
    if (buttons & kCabinRightButton) mPressurization->SetRateSetting(cabinStepped(rate, kRateStep, mRateMin, mRateMax));
    else if (buttons & kCabinLeftButton)
        mPressurization->SetRateSetting(cabinStepped(rate, -kRateStep, mRateMin, mRateMax));
}

int CCabinPressureRateKnobGauge::MouseHeld(int32_t x, int32_t y, int32_t buttons)
{
    // The press sets the timer to zero, so the first held call with time on the clock steps at
    // once. After that the timer starts at 8192: with frames of 2048 units it falls to 6144, 4096,
    // 2048 and 0, and the next call steps again.
    mRepeat -= gFrameTime;
    if (mRepeat >= 0) return 1;
    mRepeat = kRepeat;
    if (!mPressurization) return 1;
    // The pointer must still be over the area where the press began, so sliding off a knob pauses
    // it and sliding back resumes it.
    if (mPressed && mPressed->IsHit(x, y)) {
        if (mPressed == &mAltitudeKnob) StepAltitude(buttons, true);
        else StepRate(buttons);
    } else if (!HasAltitudeKnob()) {
        StepAltitude(buttons, false);
    }
    return 1;
}

int CCabinPressureRateKnobGauge::MouseReleased(int32_t, int32_t, int32_t)
{
    mRepeat = 0;
    mPressed = nullptr;
    return 0;
}

void CCabinPressureRateKnobGauge::ShowHelp(int32_t x, int32_t y)
{
    if (!mPressurization) {
        CBitmapGauge::ShowHelp(x, y);
        return;
    }
    char line[64];
    VRKStr text;
    // The rate line appears only if the rate knob has a help text of its own; otherwise the
    // altitude test below and then the base's help get their turn.
    if (mRateKnob.IsHit(x, y) && mRateKnob.GetHelpText(text)) {
        std::snprintf(line, sizeof line, lookupFormat("%d %s"), mPressurization->GetRateSetting(), lookupMessage("fpm"));
        DrawHelpText(text.getText(), line, nullptr, nullptr, -1);
        return;
    }
    if ((mAltitudeKnob.IsHit(x, y) && mAltitudeKnob.GetHelpText(text)) || !HasAltitudeKnob()) {
        std::snprintf(line, sizeof line, lookupFormat("%d %s"), mPressurization->GetSelectedAltitude(),
            lookupMessage("ft"));
        DrawHelpText(mHelpText.getText(), line, nullptr, nullptr, -1);
        return;
    }
    CBitmapGauge::ShowHelp(x, y);
}

int CCabinPressureRateKnobGauge::MouseOver(int32_t x, int32_t y)
{
    // An area without a cursor is passed over, so the base can still supply one at that spot.
    for (const CClickArea* area : {&mRateKnob, &mAltitudeKnob})
        if (area->IsHit(x, y) && area->GetCursor()) return area->SetMouseCursor(this);
    return CBitmapGauge::MouseOver(x, y);
}

// ================================================================ 'cprs'

CCabinPressureGauge::CCabinPressureGauge()
{
    for (CNeedleGauge& needle : mNeedles) needle.AttachToParent(this);
}

CCabinPressureGauge::~CCabinPressureGauge() = default;

STag CCabinPressureGauge::NeedleTag(int i) const
{
    // The order has to match the needle index constants, since the index picks both the tag and
    // the needle. The index must be 0, 1 or 2.
    static constexpr uint32_t kTags[] = {'rate', 'alti', 'diff'};
    return STag(kTags[i]);
}

void CCabinPressureGauge::RequestData()
{
    CGauge::RequestData();
    mPressurization = dynamic_cast<CPressurization*>(mRequest.GetReceiver());
}

void CCabinPressureGauge::UpdateNeedles()
{
    if (!mPressurization) return;
    GetAltitudeNeedle().SetNeedleValue(mPressurization->GetCabinAltitude());
    GetRateNeedle().SetNeedleValue(mPressurization->GetCabinClimbRate());
    GetDifferentialNeedle().SetNeedleValue(mPressurization->GetDifferentialPressure());
}

void CCabinPressureGauge::DrawNeedles()
{
    // Values are pulled at draw time, so the needles show the unit's state for this very draw.
    UpdateNeedles();
    for (CNeedleGauge* needle : {&GetDifferentialNeedle(), &GetAltitudeNeedle(), &GetRateNeedle()})
        needle->DrawNeedles();
}
