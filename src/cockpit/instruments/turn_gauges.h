#pragma once
// Turn and slip. CTurnCoordinatorGauge ('turn') picks one frame of a shared
// airplane set from the rate of turn (-1 and +1 a standard-rate turn left and
// right) and one of a ball set from the slip (+1 the first ball frame), and
// draws the airplane over the ball; CSlipIndicatorGauge ('slip') has the ball
// alone. The turn coordinator asks its one request message twice, under the
// airplane's and the ball's GROUP.
#include <cstdint>

#include "cockpit/gauges/bitmap_gauge.h"

class CPackedBitmapSet;

// The ball frame of a slip among n frames (s is limited to -1 .. 1).
int32_t ballFrame(float slip, int32_t frameCount);
// The airplane frame of a rate of turn (limited to -2 .. 2) among m frames,
// with the standard-rate frames when both are given (non-zero).
int32_t turnFrame(float rate, int32_t frameCount, int32_t leftFrame, int32_t rightFrame);

// What both share: the ball's frames and offset.
class CBallGauge : public CBitmapGauge {
public:
    CBallGauge() = default;
    ~CBallGauge() override;

    // Then the ball's set.
    int EndRead() override;
    int ReadTag(STag tag, CStream& stream) override;
    void CollectArtFiles(StringList& files) override;
    // The ball takes the gauge's own brightness.
    void SetBrightness(float brightness) override;

    int32_t GetBallFrameCount() const { return mBallCount; }
    // The ball frame of the last draw (-1 before one).
    int32_t GetShownBallFrame() const { return mShownBall; }

protected:
    CPackedBitmapSet* mBall = nullptr;  // the packed-bitmap manager's
    VRKStr mBallName;
    int32_t mBallCount = 0;
    int32_t mBallX = 0, mBallY = 0;
    int32_t mShownBall = -1;
};

class CTurnCoordinatorGauge : public CBallGauge {
public:
    CTurnCoordinatorGauge() = default;
    ~CTurnCoordinatorGauge() override;

    int EndRead() override;
    int ReadTag(STag tag, CStream& stream) override;
    void RequestData() override;
    void CollectArtFiles(StringList& files) override;
    void SetBrightness(float brightness) override;
    void DrawNeedles() override;

    int32_t GetPlaneFrameCount() const { return mPlaneCount; }
    int32_t GetLeftFrame() const { return mLeftFrame; }
    int32_t GetRightFrame() const { return mRightFrame; }
    STag GetPlaneConnection() const { return mPlaneConnection; }
    STag GetBallConnection() const { return mBallConnection; }
    // The airplane frame of the last draw (-1 before one).
    int32_t GetShownPlaneFrame() const { return mShownPlane; }

private:
    CPackedBitmapSet* mPlane = nullptr;
    VRKStr mPlaneName;
    int32_t mPlaneCount = 0;
    int32_t mPlaneX = 0, mPlaneY = 0;
    int32_t mLeftFrame = 0, mRightFrame = 0;
    STag mPlaneConnection;
    STag mBallConnection;
    int32_t mShownPlane = -1;
};

class CSlipIndicatorGauge : public CBallGauge {
public:
    CSlipIndicatorGauge() = default;
    ~CSlipIndicatorGauge() override;

    void DrawNeedles() override;
};
