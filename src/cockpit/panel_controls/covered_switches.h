#pragma once
// Switches with more than an up/down picture: the emergency locator's two
// switches and the switches and lit buttons under a hinged cover.
//   'elt_' CTwoStateELTSwitch         ON above, ARM below with a reset pulse
//   'selt' CSkyhawkELTSwitch          RESET / AUTO / ON, lit and unlit
//   'cswi' CCoveredSwitchGauge        up to eight positions under a cover
//   'cbtn' CCoveredLightButtonGauge   a covered, lit, toggling or momentary
//                                     button
// The upper half of a gauge reaches down to the row y + height / 2.
#include <cstdint>

#include "cockpit/gauges/bitmap_gauge.h"
#include "cockpit/switches/switch_gauges.h"
#include "render/images/packed_bitmap_set.h"

class CMouseCursor;

// The ELT's positions, and the hardware numbers under which it reports its
// position and its lamp.
inline constexpr int32_t kEltReset = 0;
inline constexpr int32_t kEltAuto = 1;
inline constexpr int32_t kEltOn = 2;
inline constexpr int32_t kEltPositionHardware = 2;
inline constexpr int32_t kEltLampHardware = 3;

// The ELT's values 0, 0 and 1; a press sets them as ints whatever data type
// the panel gave.
class CTwoStateELTSwitch : public CSimpleSwitchGauge {
public:
    CTwoStateELTSwitch();
    int OnMouseDown(int32_t x, int32_t y, int32_t buttons, CEventHandler*& capture) override;
};

// Cursors over the upper and the lower half, named 'csru' and 'csrd'.
struct SHalfCursors {
    VRKStr upName, downName;
    CMouseCursor* up = nullptr;
    CMouseCursor* down = nullptr;

    void Find();
    // The lower half's or the upper half's, shown; 0 for none.
    int Show(CEventHandler* gauge, bool lower) const;
};

class CSkyhawkELTSwitch : public CBitmapGauge {
public:
    ~CSkyhawkELTSwitch() override;
    int EndRead() override;
    int ReadTag(STag tag, CStream& stream) override;
    void ShowHelp(int32_t x, int32_t y) override;
    void RequestData() override;
    void CollectArtFiles(StringList& files) override;
    int MouseOver(int32_t x, int32_t y) override;
    void SetBrightness(float brightness) override;
    void DrawNeedles() override;
    int MouseHeld(int32_t, int32_t, int32_t) override { return 1; }
    int MouseReleased(int32_t x, int32_t y, int32_t buttons) override;
    int ReceiveMessage(int32_t id, int32_t group, EventMessage* message) override;
    int OnMouseDown(int32_t x, int32_t y, int32_t buttons, CEventHandler*& capture) override;

    int32_t GetLastReported() const { return mLastReported; }

private:
    void SetPosition(int32_t position);

    CPackedBitmapSet mUnlit;
    VRKStr mUnlitName;
    CPackedBitmapSet mLit;
    VRKStr mLitName;
    VRKStr mDownSound, mUpSound;
    int32_t mLastReported = kEltAuto;
    SHalfCursors mCursors;
};

class CCoveredSwitchGauge : public CBitmapGauge {
public:
    static constexpr int32_t kMaxStates = 8;

    ~CCoveredSwitchGauge() override;
    int EndRead() override;
    int ReadTag(STag tag, CStream& stream) override;
    void ShowHelp(int32_t x, int32_t y) override;
    void RequestData() override;
    void CollectArtFiles(StringList& files) override;
    int MouseOver(int32_t x, int32_t y) override;
    void SetBrightness(float brightness) override;
    void DrawNeedles() override;
    int OnMouseDown(int32_t x, int32_t y, int32_t buttons, CEventHandler*& capture) override;

    bool IsCoverClosed() const { return mCoverClosed; }
    int32_t GetStateCount() const { return mCount; }
    int32_t GetStateValue(int32_t index) const { return mValues[index]; }
    const VRKStr& GetStateName(int32_t index) const { return mNames[index]; }
    // The position of the first state value equal to the request's datum, 0
    // when none is.
    int32_t IndexOfValue() const;

protected:
    bool IsOnLowerHalf(int32_t y) const { return y > mY + mHeight / 2; }
    // The state value the reported value stands at, as a frame less one; -1
    // when the value lies outside the state list.
    int32_t ValueAtReported() const;
    void SetState(int32_t value);

    CPackedBitmapSet mSwitch;
    VRKStr mSwitchName;
    VRKStr mDownSound, mUpSound;
    SHalfCursors mCursors;
    bool mCoverClosed = true;
    int32_t mCoveredIndex = 0;
    int32_t mCount = 2;
    int32_t mValues[kMaxStates] = { 0, 1 };
    VRKStr mNames[kMaxStates];
    int32_t mOrder = 1;
};

class CCoveredLightButtonGauge : public CCoveredSwitchGauge {
public:
    static constexpr int32_t kMomentary = 1;

    ~CCoveredLightButtonGauge() override;
    int EndRead() override;
    int ReadTag(STag tag, CStream& stream) override;
    void RequestData() override;
    void CollectArtFiles(StringList& files) override;
    int MouseOver(int32_t x, int32_t y) override;
    void SetBrightness(float brightness) override;
    void DrawNeedles() override;
    int MouseHeld(int32_t, int32_t, int32_t) override { return 1; }
    int MouseReleased(int32_t x, int32_t y, int32_t buttons) override;
    int OnMouseDown(int32_t x, int32_t y, int32_t buttons, CEventHandler*& capture) override;

    bool IsMomentary() const { return mButtonFlags & kMomentary; }

private:
    EventMessage mLight{ this };
    bool mLightRead = false;
    CPackedBitmapSet mLitSet;
    VRKStr mLitName;
    int32_t mButtonFlags = 0;
};
