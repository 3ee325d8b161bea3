#pragma once
// CNeedleGauge ('need'): a bitmap gauge with a needle that turns with its
// value. The value maps to an angle through the value table, or linearly from
// the value range to the angle range; the needle is drawn from a shared
// CNeedle of the needle manager, which the first gauge naming its identifier
// defines.
#include <cstdint>

#include "cockpit/gauges/bitmap_gauge.h"

class CNeedle;

class CNeedleGauge : public CBitmapGauge {
public:
    // The start angle before 'sang' or the end of reading sets it.
    static constexpr double kUnsetAngle = -999.0;
    // Flag bit: the pivot is the gauge's corner plus the offset, not its
    // centre.
    static constexpr int32_t kNoCentring = 1;

    CNeedleGauge() = default;
    ~CNeedleGauge() override;

    // Degrees per unit from the two ranges; the start angle from the range.
    int EndRead() override;
    int ReadTag(STag tag, CStream& stream) override;
    void CollectArtFiles(StringList& files) override;
    void CollectSharedFiles(StringList& files) override;
    // Asks for the value and draws the needle at its angle.
    void DrawNeedles() override;

    // Asks the receiver that answered before, or broadcasts to the owner;
    // nothing without a connection.
    virtual void RequestNeedleValue();
    // Clamped to the value range (without a table), then turned to the angle.
    // A value that is not a finite number leaves both as they were.
    virtual void SetNeedleValue(double value);
    virtual double ValueToAngle(double value);
    virtual bool HasBitmapNeedle();

    double GetAngle() const { return mAngle; }
    double GetStartAngle() const { return mStartAngle; }
    double GetDegreesPerUnit() const { return mDegreesPerUnit; }
    double GetMinimumAngle() const { return mMinimumAngle; }
    double GetMaximumAngle() const { return mMaximumAngle; }
    int32_t GetNeedleOffsetX() const { return mNeedleOffsetX; }
    int32_t GetNeedleOffsetY() const { return mNeedleOffsetY; }
    int32_t GetRadius() const { return mRadius; }
    const VRKStr& GetModelName() const { return mModelName; }
    CNeedle* GetNeedle() const { return mNeedle; }
    // The screen position of the needle's pivot.
    void GetPivot(int32_t& x, int32_t& y) const;

protected:
    int32_t mRadius = 0;
    double mStartAngle = kUnsetAngle;
    double mDegreesPerUnit = 1.0;
    double mMaximumAngle = 360.0;
    double mMinimumAngle = 0.0;
    double mAngle = 0.0;
    int32_t mNeedleOffsetX = 0, mNeedleOffsetY = 0;
    int32_t mNeedleFlags = 0;
    VRKStr mModelName;
    CNeedle* mNeedle = nullptr;  // the needle manager's
};
