/*
 * Turns a rate of turn and a slip into frame numbers and draws those frames from shared sets.
 * Reading the panel entry stores names, offsets, frame numbers and tags; EndRead then looks up the
 * sets and keeps their frame counts, and a count of zero makes the draw skip that piece. A draw
 * takes its values from the request message, maps them with ballFrame and turnFrame and records
 * the frame shown. The sets belong to the packed-bitmap manager, so the destructors free none of
 * them.
 */
#include "cockpit/instruments/turn_gauges.h"

#include <algorithm>
#include <string>

#include "cockpit/instruments/instrument_art.h"
#include "foundation/math/math_util.h"
#include "foundation/streams/tagged_stream.h"
#include "render/images/packed_bitmap_set.h"

namespace {

// The set of the art name, and its frame count; none for an empty name.
CPackedBitmapSet* lookUpFrames(const VRKStr& name, int32_t& count)
{
    CPackedBitmapSet* set = sharedFrames(name);
    count = set ? set->numBitmaps() : 0;
    return set;
}

} // namespace

int32_t ballFrame(float slip, int32_t frameCount)
{
    if (slip < -1.0f) slip = -1.0f;
    else if (slip > 1.0f) slip = 1.0f;
    // The scale runs backwards, since the first frame stands for slip +1. With 11 frames, +1 gives
    // 0, 0 gives 5 and -1 gives 10; 0.5 gives 2.5, cut to 2.
    return TruncateToInt32((2.0f - (slip + 1.0f)) / 2.0f * static_cast<float>(frameCount - 1));
}

int32_t turnFrame(float rate, int32_t frameCount, int32_t leftFrame, int32_t rightFrame)
{
    if (rate < -2.0f) rate = -2.0f;
    else if (rate > 2.0f) rate = 2.0f;
    // Zero means not given, so one missing frame number is enough to spread -2 .. 2 evenly over
    // the whole set: with 21 frames, rate 0 gives 10.
    if (leftFrame == 0 || rightFrame == 0)
        return TruncateToInt32((rate + 2.0f) / 4.0f * static_cast<float>(frameCount - 1));
    const int32_t c = frameCount / 2;
    const float centre = static_cast<float>(c);
    int32_t frame = c;
    // Each side has its own slope, set by its standard-rate frame. With 21 frames, left 4 and
    // right 16, the centre is 10, so +1 gives 16 and -1 gives 10 - (4 - 10) × -1 = 4.
    if (rate > 0.0f) frame = TruncateToInt32((static_cast<float>(rightFrame) - centre) * rate + centre);
    else if (rate < 0.0f) frame = TruncateToInt32(centre - (static_cast<float>(leftFrame) - centre) * rate);
    // Rates beyond standard can run past the set: in the same example +2 gives 22, cut to 20, and
    // -2 gives -2, raised to 0.
    if (frame < 0) frame = 0;
    if (frame > frameCount - 1) frame = frameCount - 1;
    return frame;
}

// ---------------------------------------------------------------- ball

CBallGauge::~CBallGauge() = default;

int CBallGauge::ReadTag(STag tag, CStream& stream)
{
    switch (tag.getCode()) {
    case 'ball':
        ReadSafeName(stream, mBallName, "ball");
        return kTagHandled;
    case 'boff':
        mBallX = ReadCoordinate(stream);
        mBallY = ReadCoordinate(stream);
        return kTagHandled;
    default:
        return CBitmapGauge::ReadTag(tag, stream);
    }
}

int CBallGauge::EndRead()
{
    const int result = CBitmapGauge::EndRead();
    // The lookup waits until the whole entry is read, because the name's tag may come anywhere in
    // it.
    mBall = lookUpFrames(mBallName, mBallCount);
    return result;
}

void CBallGauge::CollectArtFiles(StringList& files)
{
    CBitmapGauge::CollectArtFiles(files);
    addNamedArt(mBallName, files);
}

void CBallGauge::SetBrightness(float brightness)
{
    CBitmapGauge::SetBrightness(brightness);
    // The set is shared, so this also changes the ball for other gauges drawing from it.
    if (mBall) mBall->setBrightness(GetBrightness());
}

// ---------------------------------------------------------------- turn coordinator

CTurnCoordinatorGauge::~CTurnCoordinatorGauge() = default;

int CTurnCoordinatorGauge::ReadTag(STag tag, CStream& stream)
{
    switch (tag.getCode()) {
    case 'plan':
        ReadSafeName(stream, mPlaneName, "airplane");
        return kTagHandled;
    case 'poff':
        mPlaneX = ReadCoordinate(stream);
        mPlaneY = ReadCoordinate(stream);
        return kTagHandled;
    case 'Ltrn':
        stream.ReadInt(mLeftFrame);
        return kTagHandled;
    case 'Rtrn':
        stream.ReadInt(mRightFrame);
        return kTagHandled;
    case 'pcon':
        stream.ReadTagValue(mPlaneConnection);
        return kTagHandled;
    case 'bcon':
        stream.ReadTagValue(mBallConnection);
        return kTagHandled;
    default:
        return CBallGauge::ReadTag(tag, stream);
    }
}

int CTurnCoordinatorGauge::EndRead()
{
    const int result = CBallGauge::EndRead();
    mPlane = lookUpFrames(mPlaneName, mPlaneCount);
    // Without an airplane set the count is 0 and both numbers become 0. A number equal to the
    // count still passes here; turnFrame limits the resulting frame.
    mLeftFrame = std::max(0, std::min(mLeftFrame, mPlaneCount));
    mRightFrame = std::max(0, std::min(mRightFrame, mPlaneCount));
    return result;
}

void CTurnCoordinatorGauge::RequestData()
{
    mRequest.SetReal(0.0);
    mRequest.SetHardwareEngine(mUser1, mUser2);
    mRequest.Broadcast('getd', static_cast<int32_t>(mPlaneConnection.getCode()), 0);
}

void CTurnCoordinatorGauge::DrawNeedles()
{
    const float rate = static_cast<float>(AskValue(mRequest, static_cast<int32_t>(mPlaneConnection.getCode()), 0));
    // The same message is asked again under another GROUP, so the rate has to be taken out before
    // this call.
    const float slip = static_cast<float>(AskValue(mRequest, static_cast<int32_t>(mBallConnection.getCode()), 0));
    const int32_t x0 = mX + mDrawOffsetX;
    const int32_t y0 = mY + mDrawOffsetY;
    if (mBallCount > 0) {
        mShownBall = ballFrame(slip, mBallCount);
        drawSetFrame(mBall, mShownBall, x0 + mBallX, y0 + mBallY, mWidth, mHeight);
    }
    if (mPlaneCount > 0) {
        mShownPlane = turnFrame(rate, mPlaneCount, mLeftFrame, mRightFrame);
        drawSetFrame(mPlane, mShownPlane, x0 + mPlaneX, y0 + mPlaneY, mWidth, mHeight);
    }
}

void CTurnCoordinatorGauge::CollectArtFiles(StringList& files)
{
    CBallGauge::CollectArtFiles(files);
    addNamedArt(mPlaneName, files);
}

void CTurnCoordinatorGauge::SetBrightness(float brightness)
{
    CBallGauge::SetBrightness(brightness);
    if (mPlane) mPlane->setBrightness(GetBrightness());
}

// ---------------------------------------------------------------- slip indicator

CSlipIndicatorGauge::~CSlipIndicatorGauge() = default;

void CSlipIndicatorGauge::DrawNeedles()
{
    // Without a receiver nothing is sent, and the value is whatever the message already holds.
    if (mRequest.GetReceiver()) mRequest.Send('getd');
    mValue = messageNumber(mRequest);
    if (mBallCount <= 0) return;
    mShownBall = ballFrame(static_cast<float>(mValue), mBallCount);
    drawWholeFrame(mBall, mShownBall, mX + mDrawOffsetX + mBallX, mY + mDrawOffsetY + mBallY);
}
