#pragma once
// Two generic gauges that panel files combine with art and the gauge's
// message: a row of digit pictures showing the message's value ('dgrg'), and
// a button sending one value while pressed and another on release ('hspt').
#include <cstdint>

#include "cockpit/gauges/bitmap_gauge.h"
#include "render/images/packed_bitmap_set.h"

// Nine digit positions at most, the rightmost first; the digit after the
// point may have pictures of its own ('fdig'). Shown only while the unit
// answering the message is switched on.
class CDigitalReadoutGauge : public CBitmapGauge {
public:
    static constexpr int32_t kPositions = 9;
    static constexpr int32_t kWhole = 1;
    static constexpr int32_t kPadZeros = 2;

    ~CDigitalReadoutGauge() override;
    int EndRead() override;
    int ReadTag(STag tag, CStream& stream) override;
    void CollectArtFiles(StringList& files) override;
    void DrawNeedles() override;

    int32_t GetMaxDigits() const { return mMaxDigits; }
    int32_t GetDigitX(int32_t position) const { return mDigitX[position]; }

private:
    VRKStr mWholeName, mFractionName;
    CPackedBitmapSet mWholeDigits, mFractionDigits;
    int32_t mDigitY = 0;
    int32_t mDigitX[kPositions] = {};
    int32_t mMaxDigits = kPositions;
    int32_t mReadoutFlags = 0;
};

// The text a readout shows of a value: "%d"-like whole digits or one
// decimal, padded on the left with zeros to at most nine characters; empty
// for a value that is not finite.
std::string readoutText(double value, bool whole, bool padZeros, int32_t maxDigits);

class CMomentaryHotSpotGauge : public CBitmapGauge {
public:
    int ReadTag(STag tag, CStream& stream) override;
    int MouseHeld(int32_t, int32_t, int32_t) override { return 1; }
    int MouseReleased(int32_t x, int32_t y, int32_t buttons) override;
    int OnMouseDown(int32_t x, int32_t y, int32_t buttons, CEventHandler*& capture) override;

private:
    int32_t mPressValue = 1;
    int32_t mReleaseValue = 0;
};
