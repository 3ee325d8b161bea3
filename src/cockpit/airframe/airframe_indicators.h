#pragma once
// Two airframe indicators that stand beside the needle dials: the propeller
// synchronizer's fan ('sync'), a bitmap gauge that shows one frame of a fan
// set chosen by its value, and the analog altitude preselector ('apre'), the
// autopilot's selected altitude on rolling drums with an accelerating set
// knob and an alert light.
#include <cstdint>

#include "cockpit/gauges/bitmap_gauge.h"
#include "cockpit/gauges/click_area.h"
#include "cockpit/gauges/gauge.h"
#include "render/images/packed_bitmap.h"
#include "render/images/packed_bitmap_set.h"

class CAutopilotPanelRole;

class CPropSyncFanGauge : public CBitmapGauge {
public:
    CPropSyncFanGauge() = default;
    ~CPropSyncFanGauge() override;

    // The fan set is loaded when it is named.
    int EndRead() override;
    // 'bmap' names the fan and its place; the dial behind it is 'imag'.
    int ReadTag(STag tag, CStream& stream) override;
    void RequestData() override;
    void CollectArtFiles(StringList& files) override;
    void SetBrightness(float brightness) override;
    // One frame of the fan, the one the value names (0 without a receiver).
    void DrawNeedles() override;

    const VRKStr& GetFanName() const { return mFanName; }
    CPackedBitmapSet& GetFan() { return mFan; }
    int32_t GetFanX() const { return mFanX; }
    int32_t GetFanY() const { return mFanY; }

private:
    VRKStr mFanName;
    CPackedBitmapSet mFan;
    int32_t mFanX = 0, mFanY = 0;
};

class CAnalogAltPreselectGauge : public CGauge {
public:
    // The strips hold the digits 0 to 9 and a second 0 below the 9, one
    // cell each, stacked.
    static constexpr int32_t kStripCells = 11;
    static constexpr double kFirstStep = 10.0;     // feet
    static constexpr double kLargestStep = 1000.0; // feet
    static constexpr double kDefaultCeiling = 40000.0;

    CAnalogAltPreselectGauge();
    ~CAnalogAltPreselectGauge() override;

    int EndRead() override;
    int ReadTag(STag tag, CStream& stream) override;
    void ShowHelp(int32_t x, int32_t y) override;
    // The autopilot is the request's receiver when it is a mode panel.
    void RequestData() override;
    void CollectArtFiles(StringList& files) override;
    int MouseOver(int32_t x, int32_t y) override;
    void SetBrightness(float brightness) override;
    void DrawNeedles() override;
    int MouseHeld(int32_t x, int32_t y, int32_t buttons) override;
    int MouseReleased(int32_t x, int32_t y, int32_t buttons) override;
    int OnMouseDown(int32_t x, int32_t y, int32_t buttons, CEventHandler*& capture) override;

    CClickArea& GetAlert() { return mAlert; }
    CClickArea& GetKnob() { return mKnob; }
    CAutopilotPanelRole* GetAutopilot() const { return mAutopilot; }
    int32_t GetDigitCellHeight() const { return mDigitCell; }
    int32_t GetZeroCellHeight() const { return mZeroCell; }
    double GetStep() const { return mStep; }
    double GetCeiling() const { return mCeiling; }

private:
    // Draws rows top .. bottom of the strip (every column) with their top
    // at (x, y); nothing for a strip that is not loaded.
    static void DrawDrum(const CPackedBitmap& strip, int32_t x, int32_t y, double offset, double window);
    void LoadStrip(CPackedBitmap& strip, const VRKStr& name);

    CClickArea mAlert{ STag('aler') };
    CClickArea mKnob{ STag('knob') };
    VRKStr mZeroName, mDigitName, mFirstName;
    CPackedBitmap mZero, mDigits, mFirst;
    int32_t mThousandsX = 0, mThousandsY = 0;
    int32_t mHundredsX = 0, mHundredsY = 0;
    int32_t mOnesX = 0, mOnesY = 0;
    int32_t mDigitGap = 0, mZeroGap = 0;
    int32_t mDigitCell = 0, mZeroCell = 0;
    int32_t mRepeat = 0, mAcceleration = 0; // frame-time units
    double mStep = kFirstStep;
    double mCeiling = kDefaultCeiling;
    CAutopilotPanelRole* mAutopilot = nullptr; // not owned
};
