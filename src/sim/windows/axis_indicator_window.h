#pragma once
// CAxisIndicatorWindow ('axis'): where the elevator, ailerons and rudder and
// their trims stand, as indicators moving over a fixed picture, and four
// push buttons that switch holds of the aircraft ("gCrd", "gAlt", "gHdg",
// "gTrm") through 'getd' and 'setd' messages. A hold that no subsystem
// answers keeps its button up and ignores clicks; control values nobody
// reports read 0, the middle of the travel.
#include <array>
#include <cstdint>

#include "render/images/packed_bitmap.h"
#include "render/images/packed_bitmap_set.h"
#include "sim/windows/placed_window.h"
#include "sim/windows/click_area.h"

class CWorldObject;

class CAxisIndicatorWindow : public CPlacedWindow {
public:
    static constexpr uint32_t kWindowTag = 'axis';
    static constexpr int32_t kHoldHardware = 7;
    static constexpr int32_t kHalfTravel = 40;  // pixels from the middle to an end

    // The control positions and trims, -1 to 1.
    struct SControls {
        double elevator = 0.0, rudder = 0.0, aileron = 0.0;
        double elevatorTrim = 0.0, rudderTrim = 0.0, aileronTrim = 0.0;
    };
    // Where the six indicators stand, from the window's corner.
    struct SIndicators {
        int32_t rudderX, rudderTrimX, aileronX, aileronTrimX, elevatorY, elevatorTrimY;
    };
    static SIndicators IndicatorPlaces(const SControls& controls);

    struct SHold {
        CClickArea area;
        CPackedBitmapSet bitmaps;
        EventMessage message;
        int32_t value = 0;
    };
    enum { kClimb, kAltitude, kHeading, kTrim, kHoldCount };

    // Raises the pictures' error when one is missing.
    explicit CAxisIndicatorWindow(CWorldObject* aircraft);
    ~CAxisIndicatorWindow() override;

    void DrawWindow() override;
    int OnMouseDown(int32_t x, int32_t y, int32_t buttons, CEventHandler*& handler) override;
    // The hold buttons follow the window.
    void SetPosition(int32_t x, int32_t y) override;

    const SHold& Hold(int index) const { return mHolds[static_cast<size_t>(index)]; }
    // The control values the aircraft reports now.
    SControls ReadControls();

private:
    double ReadControl(uint32_t dataTag);
    // Asks the hold's value again from the subsystem that answered.
    void RefreshHold(SHold& hold);

    CWorldObject* mAircraft = nullptr;
    CPackedBitmap mBackground;
    CPackedBitmap mForeground;
    CPackedBitmap mElevatorIndicator;
    CPackedBitmap mElevatorTrimIndicator;
    CPackedBitmap mSideIndicator;
    CPackedBitmap mSideTrimIndicator;
    std::array<SHold, kHoldCount> mHolds;
};
