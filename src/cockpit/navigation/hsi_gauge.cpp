/*
 * Draws two panel instruments, a horizontal situation indicator and a radar altimeter with a
 * decision-height selector, and turns mouse work on their knobs into messages. Both go through the
 * same stages: tags fill in names, places and messages, EndRead turns the names into art,
 * RequestData broadcasts to find who answers each message, and drawing then asks those receivers
 * for fresh values. The situation indicator also keeps a navigation source, either a radio or the
 * GPS receiver, which decides where the course is read from and where the course knob writes it.
 * Its DrawNeedles works out the deviations and glide flag that DrawOverlay uses, so it has to run
 * first. The altimeter keeps its selector as an angle and converts it through a table when the
 * knob changes the height.
 */
#include "cockpit/navigation/hsi_gauge.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "avionics/radio/radio.h"
#include "foundation/containers/lookup_table.h"
#include "foundation/errors/vrk_exception.h"
#include "foundation/math/math_util.h"
#include "foundation/math/units.h"
#include "foundation/streams/tagged_stream.h"
#include "foundation/text/message_lookup.h"
#include "foundation/time/frame_time.h"
#include "gps/radio/kln89_radio.h"
#include "render/images/packed_bitmap.h"

using namespace nav_gauges;

namespace {

// Bit in mSourceFlags, set once an 'fcs_' message has been read. It makes RequestData ask that
// message which source to show, and lets ReceiveMessage react when the answer changes.
constexpr int32_t kHasFcs = 1;
// pi as the bar's turn is worked out with.
constexpr double kBarPi = 3.1415926535898;

// A course in whole degrees 0 to 359 (360 and a hair below 0 are 359).
int32_t courseOf(double degrees)
{
    const int32_t course = TruncateToInt32(WrapDegrees360(degrees));
    // Truncation drops the fraction, so 89.9 gives 89. The clamp then holds the result to 0 to 359
    // whatever the wrap returns at the seam.
    return course >= 360 ? 359 : (course < 0 ? 0 : course);
}

} // namespace

// ---------------------------------------------------------------- CHorizontalSituationGauge

CHorizontalSituationGauge::CHorizontalSituationGauge()
{
    mFcsMessage.SetSender(this);
    mObsMessage.SetSender(this);
    mSelectorMessage.SetSender(this);
}

CHorizontalSituationGauge::~CHorizontalSituationGauge() = default;

// An unknown tag also gives the FROM flag, because 'from' has no case of its own.
const CHorizontalSituationGauge::SPart& CHorizontalSituationGauge::GetPart(STag tag) const
{
    switch (tag.getCode()) {
    case 'comp': return mCard;
    case 'cour': return mPointer;
    case 'apbg': return mSelector;
    case 'devi': return mBar;
    case 'devb': return mRing;
    case 'to__': return mTo;
    default: return mFrom;
    }
}

// The seven art parts share one layout, a name and then x and y, so their cases only pick the part
// and the reading is done once after the switch. The other cases read their own data and return
// from inside the switch.
int CHorizontalSituationGauge::ReadTag(STag tag, CStream& stream)
{
    SPart* part = nullptr;
    switch (tag.getCode()) {
    case 'comp': part = &mCard; break;
    case 'cour': part = &mPointer; break;
    case 'apbg': part = &mSelector; break;
    case 'devi': part = &mBar; break;
    case 'devb': part = &mRing; break;
    case 'to__': part = &mTo; break;
    case 'from': part = &mFrom; break;
    case 'glid':
        ReadSafeName(stream, mGlideName, "glide-slope pointer");
        mGlideX = ReadCoordinate(stream);
        mGlideY = ReadCoordinate(stream);
        return kTagHandled;
    case 'lcdf':
    case 'gsdf': {
        float scale = kDefaultScale;
        stream.ReadFloat(scale);
        // A bad scale is reported and dropped, so the earlier value, at first kDefaultScale, stays
        // in force. The tag still counts as handled because its float has been read.
        if (!std::isfinite(scale)) ReportOnce("HSI deviation scale is not a number");
        else (tag == 'lcdf' ? mLateralScale : mGlideScale) = scale;
        return kTagHandled;
    }
    case 'knob':
        mCourseKnob.ReadObject(stream, true);
        return kTagHandled;
    case 'apkb':
        mSelectorKnob.ReadObject(stream, true);
        return kTagHandled;
    case 'radi':
        stream.ReadTagValue(mRadioTag);
        stream.ReadInt(mRadioNumber);
        return kTagHandled;
    case 'obsm':
        ReadMessage(stream, &mObsMessage);
        return kTagHandled;
    case 'bugm':
        ReadMessage(stream, &mSelectorMessage);
        return kTagHandled;
    case 'fcs_':
        ReadMessage(stream, &mFcsMessage);
        mSourceFlags |= kHasFcs;
        return kTagHandled;
    default:
        return CBitmapGauge::ReadTag(tag, stream);
    }
    ReadSafeName(stream, part->name, "HSI part");
    part->x = ReadCoordinate(stream);
    part->y = ReadCoordinate(stream);
    return kTagHandled;
}

// The base class goes first. The part sets and the glide pointer are looked up as shared art, so
// this gauge only points at them and must not delete them. The knobs are given the gauge's corner
// as their offset.
int CHorizontalSituationGauge::EndRead()
{
    const int result = CBitmapGauge::EndRead();
    for (SPart* part : { &mCard, &mPointer, &mSelector, &mBar, &mRing, &mTo, &mFrom }) part->set = sharedSet(part->name);
    mGlide = sharedBitmap(mGlideName);
    mCourseKnob.SetOffset(mX, mY);
    mSelectorKnob.SetOffset(mX, mY);
    return result;
}

void CHorizontalSituationGauge::CollectArtFiles(StringList& files)
{
    CBitmapGauge::CollectArtFiles(files);
    for (const SPart* part : { &mCard, &mPointer, &mSelector, &mBar, &mRing, &mTo, &mFrom })
        addNamedArt(part->name, files);
    addNamedArt(mGlideName, files);
    mCourseKnob.CollectArtFiles(files);
    mSelectorKnob.CollectArtFiles(files);
}

void CHorizontalSituationGauge::SetBrightness(float brightness)
{
    CBitmapGauge::SetBrightness(brightness);
    const float level = GetBrightness();
    // The frame count is tested before the set is used, since a part the panel doesn't name may
    // have no art.
    for (SPart* part : { &mCard, &mPointer, &mSelector, &mBar, &mRing, &mTo, &mFrom })
        if (frameCount(part->set) > 0) part->set->setBrightness(level);
    if (mGlide) mGlide->setBrightness(level);
    mCourseKnob.SetBrightness(brightness);
    mSelectorKnob.SetBrightness(brightness);
}

// ---------------------------------------------------------------- source

void CHorizontalSituationGauge::RequestData()
{
    // Each broadcast looks for a receiver, so the 'fcs_' broadcast has to come before its
    // GetReceiver test. If nobody answers it, or the panel has no such message, the source is the
    // radio named by the 'radi' tag.
    CGauge::RequestData();
    mObsMessage.Broadcast('getd');
    mSelectorMessage.Broadcast('getd');
    if (mSourceFlags & kHasFcs) {
        mFcsMessage.Broadcast('getd');
        if (mFcsMessage.GetReceiver()) {
            mSource = navigationSource(mOwner, messageInt(mFcsMessage));
            return;
        }
    }
    mSource = findRadio(mOwner, mRadioTag, mRadioNumber);
}

int CHorizontalSituationGauge::ReceiveMessage(int32_t id, int32_t, EventMessage* message)
{
    if (!message) return 0;
    // Only a change sent by the very receiver that answered the 'fcs_' message, with the same data
    // tag, can switch the source. Other messages just get their receipt.
    if (id == 'chan' && (mSourceFlags & kHasFcs) &&
        message->GetUser(EventMessage::DATATAG) == mFcsMessage.GetUser(EventMessage::DATATAG) &&
        mFcsMessage.GetReceiver() && message->GetSender() == mFcsMessage.GetReceiver()) {
        // The old source is kept before mSource is replaced, because the course handover below
        // depends on which kind of source is being left.
        CRadio* old = mSource;
        mFcsMessage.Send('getd');
        mSource = navigationSource(mOwner, messageInt(mFcsMessage));
        // The selected course is carried across a switch so the pointer doesn't jump. Going to the
        // GPS, it takes the course held in the OBS message; leaving a GPS set to 123, the OBS is
        // set to 123. A switch between two nav radios carries nothing, as both use the OBS
        // already.
        if (mSource != old && mObsMessage.GetReceiver()) {
            CKLN89GPSRadio* oldGps = asGps(old);
            if (!oldGps) {
                if (CKLN89GPSRadio* gps = asGps(mSource)) gps->setObsCourse(messageInt(mObsMessage));
            } else {
                // The nav radio takes over the course the GPS was flying.
                mObsMessage.SetInt(oldGps->getObsCourse());
                // Clears an 'incr' or 'decr' that TurnCourseKnob may have left in the message;
                // otherwise this 'setd' would still carry a step action along with the course.
                mObsMessage.SetAction(0);
                mObsMessage.Send('setd');
            }
        }
    }
    message->AddReceipt();
    return 0;
}

// ---------------------------------------------------------------- drawing

void CHorizontalSituationGauge::BarPosition(int32_t x, int32_t y, int32_t relative, float scale, double deviation,
    int32_t& outX, int32_t& outY)
{
    // The bar slides along the direction given by the relative course, on a screen whose y grows
    // downward. With scale 23 and deviation 1, d is -23: at relative 0 the bar moves 23 pixels
    // left, at relative 90 it moves 23 pixels up.
    const double angle = relative * kBarPi / 180.0;
    const double d = -(scale * deviation);
    outX = TruncateToInt32(x + d * std::cos(angle));
    outY = TruncateToInt32(y + d * std::sin(angle));
}

int32_t CHorizontalSituationGauge::GlidePointerY(int32_t y, float scale, double deviation, int32_t height)
{
    // With y 100, scale 23, deviation 0.5 and height 11 this is 100 - 11.5 + 5 = 93.5, truncated
    // to 93. The halved height is an integer division.
    return TruncateToInt32(y - scale * deviation + height / 2);
}

int32_t CHorizontalSituationGauge::SelectedCourse(double heading) const
{
    return mObsMessage.GetReceiver() ? courseOf(messageNumber(mObsMessage)) : courseOf(heading);
}

void CHorizontalSituationGauge::DrawPart(const SPart& part, int32_t frame, int32_t& shown)
{
    // A frame outside the set draws nothing and leaves shown as it was, which is -1 after the
    // reset in DrawNeedles. An empty set is covered too, since its count is 0.
    if (frame < 0 || frame >= frameCount(part.set)) return;
    drawFrame(part.set, frame, mX + mDrawOffsetX + part.x, mY + mDrawOffsetY + part.y);
    shown = frame;
}

// Refreshes the messages first, then settles heading, course and deviations, and only then draws,
// because nearly every part's frame comes from the heading or the relative course. Parts drawn
// later lie over earlier ones: ring, card, selector, flag, pointer, bar.
void CHorizontalSituationGauge::DrawNeedles()
{
    mShown = SShown();
    // Nothing computed this frame leaves nothing of an earlier source.
    SNavIndication indication;
    CKLN89GPSRadio* gps = asGps(mSource);
    if (mRequest.GetReceiver()) mRequest.Send('getd');
    if (mObsMessage.GetReceiver()) mObsMessage.Send('getd');
    if (mSelectorMessage.GetReceiver()) mSelectorMessage.Send('getd');
    mHeading = wrappedHeading(messageNumber(mRequest));
    mCourse = SelectedCourse(mHeading);
    // A GPS without power keeps the course worked out above and leaves the indication blank. A
    // powered one supplies its own course, but deviations only while gpsShowsCourse agrees.
    if (gps) {
        if (gps->IsPowered()) {
            mCourse = gps->getObsCourse();
            if (gpsShowsCourse(*gps)) gpsIndication(mOwner, *gps, mCourse, indication);
        }
    } else if (mSource) {
        radioIndication(mOwner, *mSource, mCourse, indication);
    }
    mLateralDeviation = indication.courseDeviation;
    mGlideDeviation = indication.glideDeviation;
    mGlideFlag = indication.glideFlag;
    // Relative to the card as drawn: its frame is the whole heading.
    mRelative = degreeFrame(mCourse - degreeFrame(mHeading));

    DrawPart(mRing, mRelative, mShown.ring);
    if (frameCount(mCard.set) > 0) mCard.set->setBrightness(GetBrightness());
    DrawPart(mCard, degreeFrame(mHeading), mShown.card);
    int32_t selectorFrame = 0;
    if (mSelectorMessage.GetReceiver()) {
        // The selector's angle from the heading is spread over the frames of its set, whatever
        // their number. With 360 frames, 90 degrees gives 0.25 × 359 = 89.75, so frame 89. Without
        // a receiver frame 0 is used.
        const double relative = WrapDegrees360(messageNumber(mSelectorMessage) - mHeading);
        selectorFrame = TruncateToInt32(relative / 360.0 * (frameCount(mSelector.set) - 1));
    }
    DrawPart(mSelector, selectorFrame, mShown.selector);
    // 0 shows FROM and 1 shows TO; any other value shows neither flag.
    if (indication.toFrom == 0) DrawPart(mFrom, mRelative, mShown.from);
    else if (indication.toFrom == 1) DrawPart(mTo, mRelative, mShown.to);
    DrawPart(mPointer, mRelative, mShown.course);

    int32_t barX = 0, barY = 0;
    BarPosition(mX + mDrawOffsetX + mBar.x, mY + mDrawOffsetY + mBar.y, mRelative, mLateralScale, mLateralDeviation,
        barX, barY);
    // The bar doesn't go through DrawPart because its place moves with the deviation; the offsets
    // are already part of barX and barY.
    if (mRelative < frameCount(mBar.set)) {
        drawFrame(mBar.set, mRelative, barX, barY);
        mShown.bar = mRelative;
        mShown.barX = barX;
        mShown.barY = barY;
    }
}

void CHorizontalSituationGauge::DrawOverlay()
{
    CBitmapGauge::DrawOverlay();
    const int32_t x = mX + mDrawOffsetX;
    const int32_t y = mY + mDrawOffsetY;
    // The flag and deviation come from the last DrawNeedles, which also reset mShown. Only a flag
    // of 0 shows the pointer, and since mGlideFlag starts at 1 it stays hidden until a source has
    // supplied an indication.
    if (mGlideFlag == 0 && mGlide && !mGlide->isEmpty()) {
        mShown.glide = true;
        mShown.glideX = x + mGlideX;
        mShown.glideY = GlidePointerY(y + mGlideY, mGlideScale, mGlideDeviation, mGlide->height());
        drawBitmap(mGlide, mShown.glideX, mShown.glideY);
    }
    mCourseKnob.Draw(x, y, -1);
    mSelectorKnob.Draw(x, y, -1);
}

void CHorizontalSituationGauge::ShowHelp(int32_t x, int32_t y)
{
    const bool course = mCourseKnob.IsHit(x, y);
    // Where the two click areas overlap the course knob wins, so only one line of help is shown.
    const bool selector = !course && mSelectorKnob.IsHit(x, y);
    if (!course && !selector) {
        CGauge::ShowHelp(x, y);
        return;
    }
    if (mObsMessage.GetReceiver()) mObsMessage.Send('getd');
    if (mSelectorMessage.GetReceiver()) mSelectorMessage.Send('getd');
    char line[64];
    if (course) {
        int32_t shown = SelectedCourse(wrappedHeading(messageNumber(mRequest)));
        if (CKLN89GPSRadio* gps = asGps(mSource)) shown = gps->getObsCourse();
        std::snprintf(line, sizeof line, "%d%c (%s)", shown, kHelpDegreeSign, lookupMessage("OBS"));
    } else {
        std::snprintf(line, sizeof line, "%d%c (%s)", messageInt(mSelectorMessage), kHelpDegreeSign,
            lookupMessage("AP Course"));
    }
    DrawHelpText(mHelpText.getText(), line, nullptr, nullptr, -1);
}

// ---------------------------------------------------------------- knobs

int CHorizontalSituationGauge::MouseOver(int32_t x, int32_t y)
{
    if (mCourseKnob.IsHit(x, y)) return mCourseKnob.SetMouseCursor(this);
    if (mSelectorKnob.IsHit(x, y)) return mSelectorKnob.SetMouseCursor(this);
    return CBitmapGauge::MouseOver(x, y);
}

int CHorizontalSituationGauge::OnMouseDown(int32_t x, int32_t y, int32_t, CEventHandler*& capture)
{
    // Starts a new hold for the repeat timer. Nothing turns here: taking the capture brings the
    // later holds to MouseHeld, which does the turning.
    mRepeat.Press();
    if (!mCourseKnob.IsHit(x, y) && !mSelectorKnob.IsHit(x, y)) return 0;
    capture = this;
    return 1;
}

int CHorizontalSituationGauge::MouseHeld(int32_t x, int32_t y, int32_t buttons)
{
    const bool course = mCourseKnob.IsHit(x, y);
    const bool selector = mSelectorKnob.IsHit(x, y);
    if (!course && !selector) return 1;
    // The repeat is polled only while the pointer is over a knob. It answers how many steps to
    // turn by this time; 0 means not yet.
    const int32_t step = mRepeat.Poll(gFrameTime);
    if (step <= 0 || !(buttons & 3)) return 1;
    // Bit 0 decides the direction, so with both buttons down the knob turns down.
    const bool up = (buttons & 1) == 0;
    if (course) TurnCourseKnob(up, step);
    if (selector) TurnSelectorKnob(up, step);
    return 1;
}

void CHorizontalSituationGauge::TurnCourseKnob(bool up, int32_t step)
{
    if (up) mCourseKnob.NextFrame();
    else mCourseKnob.PrevFrame();
    // The GPS keeps its own course, so it is stepped directly and the OBS message is left alone.
    if (CKLN89GPSRadio* gps = asGps(mSource)) {
        gps->setObsCourse(steppedGpsCourse(gps->getObsCourse(), up ? step : -step));
        return;
    }
    // The nav radio's OBS steps its own course for each set.
    mObsMessage.SetAction(up ? 'incr' : 'decr');
    // One 'setd' goes out per step: a step of 3 upward sends three 'incr' messages.
    for (int32_t i = 0; i < step; ++i) mObsMessage.Send('setd');
}

void CHorizontalSituationGauge::TurnSelectorKnob(bool up, int32_t step)
{
    if (up) mSelectorKnob.NextFrame();
    else mSelectorKnob.PrevFrame();
    // Added in 64 bits so that a large value from the receiver can't overflow. Passing either end
    // lands on the edge instead of carrying the remainder: 358 + 5 gives 0, and 2 - 5 gives 359.
    const int64_t value = static_cast<int64_t>(messageInt(mSelectorMessage)) + (up ? step : -step);
    int32_t bug = static_cast<int32_t>(value);
    if (value < 0) bug = 359;
    else if (value >= 360) bug = 0;
    mSelectorMessage.SetInt(bug);
    mSelectorMessage.Send('setd');
}

// ---------------------------------------------------------------- CNavajoRadarAltimeterGauge

CNavajoRadarAltimeterGauge::CNavajoRadarAltimeterGauge()
{
    mLampMessage.SetSender(this);
    mDecisionMessage.SetSender(this);
}

CNavajoRadarAltimeterGauge::~CNavajoRadarAltimeterGauge() = default;

int CNavajoRadarAltimeterGauge::ReadTag(STag tag, CStream& stream)
{
    switch (tag.getCode()) {
    case 'plit':
        ReadSafeName(stream, mLampName, "lamp");
        mLampX = ReadCoordinate(stream);
        mLampY = ReadCoordinate(stream);
        return kTagHandled;
    case 'bug ':
        ReadSafeName(stream, mSelectorName, "selector");
        mSelectorX = ReadCoordinate(stream);
        mSelectorY = ReadCoordinate(stream);
        return kTagHandled;
    case 'dhms':
        ReadMessage(stream, &mLampMessage);
        return kTagHandled;
    case 'dhbt':
        // The table is made at the first 'dhbt' tag, so a panel without one leaves the pointer
        // null; its users test for that.
        if (!mSelectorTable) mSelectorTable = std::make_unique<CTable>();
        mSelectorTable->ReadObject(stream, true);
        return kTagHandled;
    case 'knob':
        mKnob.ReadObject(stream, true);
        return kTagHandled;
    default:
        return CNeedleGauge::ReadTag(tag, stream);
    }
}

// The lamp and selector frames are loaded into sets this gauge owns, unlike the shared art of the
// situation indicator. The selector table must be prepared here, before the knob looks values up
// in it.
int CNavajoRadarAltimeterGauge::EndRead()
{
    const int result = CNeedleGauge::EndRead();
    loadOwnedFrames(mSelector, mSelectorName);
    loadOwnedFrames(mLamp, mLampName);
    mKnob.SetOffset(mX, mY);
    // A panel without a selector table has none to prepare.
    if (mSelectorTable && !mSelectorTable->IsPrepared()) mSelectorTable->Prepare();
    return result;
}

void CNavajoRadarAltimeterGauge::CollectArtFiles(StringList& files)
{
    CNeedleGauge::CollectArtFiles(files);
    addNamedArt(mSelectorName, files);
    addNamedArt(mLampName, files);
    mKnob.CollectArtFiles(files);
}

void CNavajoRadarAltimeterGauge::SetBrightness(float brightness)
{
    CBitmapGauge::SetBrightness(brightness);
    const float level = GetBrightness();
    if (!mSelector.isEmpty()) mSelector.setBrightness(level);
    if (!mLamp.isEmpty()) mLamp.setBrightness(level);
    mKnob.SetBrightness(level);
}

void CNavajoRadarAltimeterGauge::RequestData()
{
    CGauge::RequestData();
    // The decision height is asked of the same address as the gauge's own request, but with
    // 'dh__'. The request is therefore copied before the broadcast, and the sender is set again
    // after the copy.
    mDecisionMessage = mRequest;
    mDecisionMessage.SetSender(this);
    mDecisionMessage.Broadcast('getd', static_cast<int32_t>('dh__'), 0);
    mLampMessage.Broadcast('getd');
}

void CNavajoRadarAltimeterGauge::DrawNeedles()
{
    const int32_t x = mX + mDrawOffsetX;
    const int32_t y = mY + mDrawOffsetY;
    mShownLamp = -1;
    mShownSelector = -1;
    if (mLampMessage.GetReceiver() && mLamp.numBitmaps() > 0) {
        mLampMessage.Send('getd');
        const int32_t frame = messageInt(mLampMessage);
        // The lamp's answer is used directly as a frame number, so a value outside the set draws
        // no lamp.
        if (frame >= 0 && frame < mLamp.numBitmaps()) {
            drawFrame(&mLamp, frame, x + mLampX, y + mLampY);
            mShownLamp = frame;
        }
    }
    if (mSelector.numBitmaps() > 0) {
        int32_t frame = 0;
        if (mDecisionMessage.GetReceiver()) {
            mDecisionMessage.Send('getd');
            // The angle is taken from the receiver again at each draw that has selector art, so
            // the knob goes on from the height really in force. The set is indexed in whole
            // degrees: 47.8 shows frame 47.
            mSelectorAngle = ValueToAngle(messageNumber(mDecisionMessage));
            frame = TruncateToInt32(mSelectorAngle);
        }
        if (frame >= 0 && frame < mSelector.numBitmaps()) {
            drawFrame(&mSelector, frame, x + mSelectorX, y + mSelectorY);
            mShownSelector = frame;
        }
    }
    // The needle is drawn after the lamp and the selector so that it lies over them, and the knob
    // comes last.
    CNeedleGauge::DrawNeedles();
    mKnob.Draw(x, y, -1);
}

// Relies on being called again while the button is held: each call adds the frame time, and
// nothing moves until the total exceeds kHoldDelay. Off the knob it returns 0 without counting
// time.
int CNavajoRadarAltimeterGauge::OnMouseDown(int32_t x, int32_t y, int32_t buttons, CEventHandler*& capture)
{
    if (!mKnob.IsHit(x, y)) return 0;
    capture = this;
    // Time is added only if the sum still fits in 32 bits, so a very long hold stops counting
    // instead of wrapping to a negative time.
    if (mHoldTime <= INT32_MAX - std::max(gFrameTime, 0)) mHoldTime += gFrameTime;
    if (mHoldTime <= kHoldDelay) return 1;
    // The step grows before it is used, so the first moves are 0.1, 0.2 and 0.3 degrees, and the
    // 10 degree limit is reached after about a hundred calls.
    mKnobStep = std::min(mKnobStep + kStepGrowth, kLargestStep);
    bool moved = false;
    if (buttons & 1) {
        // At the end of the range nothing is marked as moved, so the knob's picture stays still
        // and no message is sent. A step that would overshoot stops at the limit.
        if (mSelectorAngle > mMinimumAngle) {
            mSelectorAngle = std::max(mSelectorAngle - mKnobStep, mMinimumAngle);
            mKnob.PrevFrame();
            moved = true;
        }
    } else if (buttons & 2) {
        if (mSelectorAngle < mMaximumAngle) {
            mSelectorAngle = std::min(mSelectorAngle + mKnobStep, mMaximumAngle);
            mKnob.NextFrame();
            moved = true;
        }
    }
    if (moved) {
        // The table turns the angle back into a height for the 'setd'. The 'getd' after it leaves
        // the message holding the receiver's own answer, which the help line and the next draw
        // read.
        if (mSelectorTable) mDecisionMessage.SetReal(mSelectorTable->Lookup(mSelectorAngle));
        mDecisionMessage.Send('setd');
        mDecisionMessage.Send('getd');
    }
    return 1;
}

int CNavajoRadarAltimeterGauge::MouseReleased(int32_t, int32_t, int32_t)
{
    // The next press waits out the delay again and starts from the smallest step.
    mHoldTime = 0;
    mKnobStep = 0.0;
    return 0;
}

int CNavajoRadarAltimeterGauge::MouseOver(int32_t x, int32_t y)
{
    if (mKnob.IsHit(x, y)) return mKnob.SetMouseCursor(this);
    return CNeedleGauge::MouseOver(x, y);
}

void CNavajoRadarAltimeterGauge::HelpLines(int32_t x, int32_t y, std::string& value, std::string& decision)
{
    value.clear();
    decision.clear();
    const char* format = nullptr;
    if (mDisplayFormat.getLength() > 0) {
        format = lookupFormat(mDisplayFormat.getText());
        // The format goes straight to snprintf with one number, so one that wouldn't take exactly
        // that is reported and dropped. The lines then fall back to "%f", or stay empty if the
        // unit is unknown too.
        if (!isValueFormat(format)) {
            ReportOnce(std::string("Gauge display format \"") + format + "\" does not take one number");
            format = nullptr;
        }
    }
    const bool hasFormat = format && *format;
    // After this return a gauge with an unknown unit is certain to have a usable format, which the
    // last branch below depends on.
    if (mUnit == kGaugeUnitUnknown && !hasFormat) return;
    char text[256];
    // F of the value in the user's units, or "%f" of it as it is, then the
    // unit's suffix.
    auto withUnit = [&](double number) {
        if (hasFormat) std::snprintf(text, sizeof text, format, convertToUserUnits(number, mUnit));
        else std::snprintf(text, sizeof text, "%f", number);
        return std::string(text) + " " + GetUnitSuffix(mUnit);
    };
    // The decision line is filled in only while the pointer is over the knob, from the value the
    // message last held.
    if (mKnob.IsHit(x, y)) decision = withUnit(messageNumber(mDecisionMessage));
    if (mUnit != kGaugeUnitUnknown) {
        value = withUnit(mValue);
    } else {
        std::snprintf(text, sizeof text, format, mValue);
        value = text;
    }
}

void CNavajoRadarAltimeterGauge::ShowHelp(int32_t x, int32_t y)
{
    std::string value, decision;
    HelpLines(x, y, value, decision);
    // Empty lines are passed as null, so ShowHelp treats a missing value and a missing decision
    // height alike.
    DrawHelpText(mHelpText.getText(), value.empty() ? nullptr : value.c_str(),
        decision.empty() ? nullptr : decision.c_str(), nullptr, -1);
}
