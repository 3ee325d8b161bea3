/*
 * Turns a gauge's value into a needle angle and draws the needle there. Tags fill in the ranges,
 * offsets and needle, with unknown ones going to the bitmap gauge, and EndRead then derives the
 * scale and start angle. Each draw asks for the value, clamps it, converts it to an angle and
 * hands pivot and angle to the needle, which other gauges may share.
 */
#include "cockpit/gauges/needle_gauge.h"

#include <cmath>
#include <string>

#include "cockpit/art/needle.h"
#include "cockpit/art/needle_manager.h"
#include "foundation/containers/lookup_table.h"
#include "foundation/math/math_util.h"
#include "foundation/streams/tagged_stream.h"
#include "scenery/objects/world_object.h"

CNeedleGauge::~CNeedleGauge() = default;

int CNeedleGauge::ReadTag(STag tag, CStream& stream)
{
    switch (tag.getCode()) {
    case 'nedl':
        // The first gauge naming the identifier defines the needle; every
        // later one passes over its own description, even a different one.
        mNeedle = readSharedNeedle(stream);
        return kTagHandled;
    case 'rang':
        stream.ReadDouble(mMinimumAngle);
        stream.ReadDouble(mMaximumAngle);
        return kTagHandled;
    case 'sang':
        stream.ReadDouble(mStartAngle);
        return kTagHandled;
    case 'dunt':
        stream.ReadDouble(mDegreesPerUnit);
        return kTagHandled;
    case 'noff':
        mNeedleOffsetX = ReadCoordinate(stream);
        mNeedleOffsetY = ReadCoordinate(stream);
        return kTagHandled;
    case 'noac':
        mNeedleFlags |= kNoCentring;
        return kTagHandled;
    case 'radi':
        stream.ReadInt(mRadius);
        return kTagHandled;
    case 'modl':
        // Model needles are listed with the aircraft's files; the panel has
        // no model pass, so none is drawn.
        ReadSafeName(stream, mModelName, "model");
        return kTagHandled;
    default:
        return CBitmapGauge::ReadTag(tag, stream);
    }
}

int CNeedleGauge::EndRead()
{
    const int result = CBitmapGauge::EndRead();
    // Waits for the end of reading because the ranges may come in any order. Two real ranges
    // override a 'dunt' scale; without a value range that scale stands. A minimum angle above the
    // maximum means the arc crosses zero: 300 to 60 spans 60 + 360 - 300 = 120 degrees, so values
    // 0 to 120 give one degree per unit.
    if (mMinimum != mMaximum && mMinimumAngle != mMaximumAngle) {
        const double span = mMinimumAngle > mMaximumAngle ? mMaximumAngle + 360.0 - mMinimumAngle
                                                          : mMaximumAngle - mMinimumAngle;
        mDegreesPerUnit = span / (mMaximum - mMinimum);
    }
    if (mStartAngle == kUnsetAngle) mStartAngle = mMinimumAngle;
    return result;
}

void CNeedleGauge::CollectArtFiles(StringList& files)
{
    CBitmapGauge::CollectArtFiles(files);
    if (mModelName.getLength() > 0) addModelFile(mModelName.getText(), files);
    if (mNeedle) mNeedle->CollectArtFiles(files);
}

void CNeedleGauge::CollectSharedFiles(StringList& files)
{
    if (mNeedle) mNeedle->CollectSharedFiles(files);
}

bool CNeedleGauge::HasBitmapNeedle() { return mNeedle && mNeedle->HasArt(); }

void CNeedleGauge::RequestNeedleValue()
{
    if (mConnection == 'NONE') return;
    // Sent again under the group and system it was answered with.
    const int32_t group = mRequest.GetReceiver() ? mRequest.GetGroup() : static_cast<int32_t>(mConnection.getCode());
    SetNeedleValue(AskValue(mRequest, group, mRequest.GetSystem()));
}

void CNeedleGauge::SetNeedleValue(double value)
{
    if (!std::isfinite(value)) return;
    // A table gets the value unclamped, as does a gauge whose minimum and maximum are equal, which
    // counts as having no range.
    if (!mTable && mMinimum != mMaximum) {
        if (!(value >= mMinimum)) value = mMinimum;
        else if (value > mMaximum) value = mMaximum;
    }
    mValue = value;
    mAngle = ValueToAngle(value);
}

double CNeedleGauge::ValueToAngle(double value)
{
    // The table already yields degrees. They are returned unwrapped unless a nonzero start angle
    // has to be added.
    if (mTable) {
        const double t = mTable->Lookup(value);
        if (mStartAngle == kUnsetAngle || mStartAngle == 0.0) return t;
        return WrapDegrees360(t + mStartAngle);
    }
    const double raw = mMinimum != mMaximum ? (value - mMinimum) * mDegreesPerUnit + mStartAngle
                                            : value * mDegreesPerUnit + mStartAngle;
    // Finite inputs can still overflow in the product; the needle then keeps its last angle.
    if (!std::isfinite(raw)) return mAngle;
    double angle = raw;
    if (std::fabs(raw) >= 2147483648.0) {
        // Too large for the whole-turn count below: the remainder is the same.
        angle = std::fmod(raw, 360.0);
        if (angle < 0.0) angle += 360.0;
    } else {
        // Brings the angle back to one turn: 765 has 2 whole turns and gives 45, while -30 has
        // none and gives 330.
        const int32_t turns = static_cast<int32_t>(std::trunc(raw)) / 360;
        if (raw >= 360.0) angle = raw - 360.0 * turns;
        else if (raw < 0.0) angle = raw - 360.0 * turns + 360.0;
    }
    // Both limits at zero mean an unlimited needle.
    if (mMinimumAngle == 0.0 && mMaximumAngle == 0.0) return angle;
    // Limits apply to the wrapped angle. For an arc across zero the unwrapped one tells which side
    // the needle is on: with 300 to 60, a raw 400 wraps to 40 and stays there.
    if (mMaximumAngle >= mMinimumAngle) {
        if (angle > mMaximumAngle) angle = mMaximumAngle;
        if (angle < mMinimumAngle) angle = mMinimumAngle;
    } else if (raw > 360.0) {
        if (angle > mMinimumAngle) angle = mMinimumAngle;
    } else if (angle < mMaximumAngle) {
        angle = mMaximumAngle;
    }
    return angle;
}

void CNeedleGauge::GetPivot(int32_t& x, int32_t& y) const
{
    x = mX + mDrawOffsetX + mNeedleOffsetX;
    y = mY + mDrawOffsetY + mNeedleOffsetY;
    if (mNeedleFlags & kNoCentring) return;
    x += mCentreX;
    y += mCentreY;
}

void CNeedleGauge::DrawNeedles()
{
    // Without needle art no value is requested either, so value and angle stay as they were.
    if (!HasBitmapNeedle()) return;
    RequestNeedleValue();
    // Set before every draw because the needle object is shared and may hold another gauge's
    // brightness.
    mNeedle->SetBrightness(GetBrightness());
    int32_t x = 0, y = 0;
    GetPivot(x, y);
    // The needle gets whole degrees, cut toward zero: 45.9 draws as 45.
    mNeedle->Draw(x, y, std::trunc(mAngle));
}
