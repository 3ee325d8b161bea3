/*
 * Implements two needle gauges that each add one more part to the plain needle. The tachometer
 * contains an hour meter and passes on to it the calls for update, owner, art, offset and
 * brightness, so the two act as one instrument. The temperature gauge adds a reference needle and
 * a knob: mouse presses change the stored reference, ReferenceFrame turns it into a frame through
 * the main needle's value table, and DrawNeedles paints it. Its art is set up in EndRead, after
 * the names have been read.
 */
#include "cockpit/engine/engine_gauges.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "cockpit/instruments/instrument_art.h"
#include "foundation/containers/lookup_table.h"
#include "foundation/errors/vrk_exception.h"
#include "foundation/math/math_util.h"
#include "foundation/math/units.h"
#include "foundation/streams/tagged_stream.h"
#include "foundation/text/message_lookup.h"
#include "foundation/time/frame_time.h"

namespace {

// The degree sign of the help font.
constexpr char kEngineHelpDegree = static_cast<char>(175);

} // namespace

// ---------------------------------------------------------------- tachometer

CTachometerGauge::CTachometerGauge() { mHobbs.AttachToParent(this); }

CTachometerGauge::~CTachometerGauge() = default;

int CTachometerGauge::ReadTag(STag tag, CStream& stream)
{
    if (tag != 'hobb') return CNeedleGauge::ReadTag(tag, stream);
    // The meter reads its own nested tags from the stream, so its settings never pass through the
    // tachometer's switch of tags.
    mHobbs.ReadObject(stream, true);
    return kTagHandled;
}

std::string CTachometerGauge::HelpLine()
{
    char line[64];
    // The fraction is cut off, not rounded: 2399.9 reads as 2399. Returning a std::string copies
    // the local buffer before it goes away.
    std::snprintf(line, sizeof line, lookupFormat("%d %s"), TruncateToInt32(mValue), lookupMessage("rpm"));
    return line;
}

void CTachometerGauge::Update()
{
    CNeedleGauge::Update();
    mHobbs.Update();
}

void CTachometerGauge::SetOwner(CEventHandler* owner, CGaugePanel* cockpit)
{
    CNeedleGauge::SetOwner(owner, cockpit);
    // The meter is a member with its own copy of this state, so each such call has to be repeated
    // for it; one left out would let the meter drift apart from the face around it.
    mHobbs.SetOwner(owner, cockpit);
}

void CTachometerGauge::CollectArtFiles(StringList& files)
{
    CNeedleGauge::CollectArtFiles(files);
    mHobbs.CollectArtFiles(files);
}

void CTachometerGauge::SetDrawOffset(int32_t x, int32_t y)
{
    CNeedleGauge::SetDrawOffset(x, y);
    mHobbs.SetDrawOffset(x, y);
}

void CTachometerGauge::SetBrightness(float brightness)
{
    CNeedleGauge::SetBrightness(brightness);
    mHobbs.SetBrightness(brightness);
}

void CTachometerGauge::DrawNeedles()
{
    mHobbs.DrawNeedles();
    CNeedleGauge::DrawNeedles();
}

// ---------------------------------------------------------------- exhaust gas

CExhaustGasTempGauge::~CExhaustGasTempGauge() = default;

int CExhaustGasTempGauge::ReadTag(STag tag, CStream& stream)
{
    switch (tag.getCode()) {
    case 'egtn':
        ReadSafeName(stream, mReferenceName, "reference needle");
        return kTagHandled;
    case 'egtr':
        stream.ReadDouble(mReference);
        return kTagHandled;
    case 'egxy':
        mReferenceX = ReadCoordinate(stream);
        mReferenceY = ReadCoordinate(stream);
        return kTagHandled;
    case 'egtk':
        // The knob's name and its position come in one tag, so the three reads must stay in this
        // order. The reference needle has separate tags for name, value and position.
        ReadSafeName(stream, mKnobName, "knob");
        mKnobX = ReadCoordinate(stream);
        mKnobY = ReadCoordinate(stream);
        return kTagHandled;
    default:
        return CNeedleGauge::ReadTag(tag, stream);
    }
}

int CExhaustGasTempGauge::EndRead()
{
    const int result = CNeedleGauge::EndRead();
    mReferenceFrames = sharedFrames(mReferenceName);
    // The knob's frames are owned by the gauge, unlike the reference frames. They are released
    // first so that a description without a knob leaves none behind from an earlier read.
    mKnobFrames.free();
    if (mKnobName.getLength() > 0) {
        try {
            mKnobFrames.load(mKnobName.getText(), true, 1);
        } catch (const VRK_BasicException&) {
            // Unreadable knob art is reported and the gauge carries on without a knob. The set is
            // freed again so that no half-loaded frames remain for the drawing code to find.
            ReportOnce(std::string("Gauge knob art \"") + mKnobName.getText() + "\" cannot be read");
            mKnobFrames.free();
        }
    }
    mKnobFrame = 0;
    return result;
}

std::string CExhaustGasTempGauge::HelpLine()
{
    const char* suffix = GetUnitSuffix(gUnitsTemp);
    char line[64];
    // Both numbers are kept in Fahrenheit and converted only for display. With Celsius chosen,
    // 1500 degrees becomes 815.6 and is shown as 815.
    std::snprintf(line, sizeof line, lookupFormat("%d%c %s (%d%c %s)"),
        TruncateToInt32(convertUnits(mValue, kUnitFahrenheit, gUnitsTemp)), kEngineHelpDegree, suffix,
        TruncateToInt32(convertUnits(mReference, kUnitFahrenheit, gUnitsTemp)), kEngineHelpDegree, suffix);
    return line;
}

void CExhaustGasTempGauge::CollectArtFiles(StringList& files)
{
    CNeedleGauge::CollectArtFiles(files);
    addNamedArt(mReferenceName, files);
    addNamedArt(mKnobName, files);
}

void CExhaustGasTempGauge::SetBrightness(float brightness)
{
    CBitmapGauge::SetBrightness(brightness);
    if (mReferenceFrames) mReferenceFrames->setBrightness(GetBrightness());
    if (mKnobFrames.numBitmaps() > 0) mKnobFrames.setBrightness(GetBrightness());
}

int32_t CExhaustGasTempGauge::ReferenceFrame()
{
    // The reference needle is placed only through the value table.
    if (!mReferenceFrames || mReferenceFrames->numBitmaps() < 1 || !mTable) return -1;
    if (!mTable->IsPrepared()) mTable->Prepare();
    // The table turns the reference value into a needle angle whose whole part is the frame index,
    // so 137.8 selects frame 137. A result that is not finite must be rejected before it is
    // converted to an integer, and one outside the art gives -1 so that no needle is drawn, rather
    // than one at a wrong position.
    const double angle = mTable->Lookup(mReference);
    if (!std::isfinite(angle)) return -1;
    const int32_t frame = TruncateToInt32(angle);
    return frame >= 0 && frame < mReferenceFrames->numBitmaps() ? frame : -1;
}

void CExhaustGasTempGauge::DrawNeedles()
{
    const int32_t frame = ReferenceFrame();
    const int32_t width = mReferenceFrames ? mReferenceFrames->commonXSize() : 0;
    const int32_t height = mReferenceFrames ? mReferenceFrames->commonYSize() : 0;
    // Without one frame size the needle has no centre to put on the pivot.
    if (frame >= 0 && width > 0 && height > 0) {
        // The frame is placed so that its middle sits on the pivot: with a pivot at 150 and a
        // width of 64, x is 118.
        const int32_t x = mCentreX + mReferenceX + mX + mDrawOffsetX - width / 2;
        const int32_t y = mCentreY + mReferenceY + mY + mDrawOffsetY - height / 2;
        drawWholeFrame(mReferenceFrames, frame, x, y);
    }
    CNeedleGauge::DrawNeedles();
}

void CExhaustGasTempGauge::DrawOverlay()
{
    CBitmapGauge::DrawOverlay();
    if (mKnobFrames.numBitmaps() < 1) return;
    drawWholeFrame(&mKnobFrames, mKnobFrame, mX + mDrawOffsetX + mKnobX, mY + mDrawOffsetY + mKnobY);
}

int CExhaustGasTempGauge::OnMouseDown(int32_t, int32_t, int32_t buttons, CEventHandler*& handler)
{
    handler = this;
    // Held time is kept across presses: a release does not reset it.
    mRepeatTimer += gFrameTime;
    // The total must exceed the limit, not just reach it: from zero, calls of 2048 units reach
    // 8192 on the fourth and step on the fifth. The surplus is dropped when the timer restarts.
    if (mRepeatTimer <= kKnobRepeat) return 1;
    mRepeatTimer = 0;
    const int32_t frames = mKnobFrames.numBitmaps();
    if (buttons & 2) {
        // The right button wins if both are down. The reference stops at the end of the needle's
        // range, so 1645 with a maximum of 1650 becomes 1650, while the knob art keeps turning and
        // wraps: with four frames, 3 is followed by 0.
        mReference += kReferenceStep;
        if (mReference > mMaximum) mReference = mMaximum;
        if (frames > 0) mKnobFrame = mKnobFrame + 1 >= frames ? 0 : mKnobFrame + 1;
    } else if (buttons & 1) {
        mReference -= kReferenceStep;
        if (mReference < mMinimum) mReference = mMinimum;
        if (frames > 0) mKnobFrame = mKnobFrame - 1 < 0 ? frames - 1 : mKnobFrame - 1;
    }
    return 1;
}
