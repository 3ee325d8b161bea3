#pragma once
// Push-pull levers that also show a subsystem's state:
//   'llgr' CLitLandingGearKnobGauge  the gear lever, its lit pictures (the
//          frames after the unlit ones) while the gear control reports its
//          handle light
//   'revt' CReversibleThrottleKnob   a throttle that, while its engine's
//          thrust reverser deploys or stands deployed, shows the reverser's
//          pictures and sets reverse thrust from a travel of its own
#include <cstdint>
#include <string>

#include "cockpit/knobs/knobs.h"
#include "render/images/packed_bitmap_set.h"

class CGearControl;
class CThrustReverseControl;

class CLitLandingGearKnobGauge : public CPushPullKnobGauge {
public:
    // The lit pictures follow the unlit ones by this many frames.
    static constexpr int32_t kLitOffset = 2;

    void Draw(int32_t layer) override;
    void RequestData() override;

    CGearControl* GetGearControl() const { return mGear; }
    // The frame Draw shows (-1 when it draws nothing).
    int32_t ShownFrame() const;

private:
    CGearControl* mGear = nullptr;  // not owned
};

class CReversibleThrottleKnob : public CPushPullKnobGauge {
public:
    CReversibleThrottleKnob();
    ~CReversibleThrottleKnob() override;

    // The reverse travel in panel rows.
    int EndRead() override;
    int ReadTag(STag tag, CStream& stream) override;
    void ShowHelp(int32_t x, int32_t y) override;
    void RequestData() override;
    void CollectArtFiles(StringList& files) override;
    void SetBrightness(float brightness) override;
    void DrawNeedles() override;
    int OnMouseDown(int32_t x, int32_t y, int32_t buttons, CEventHandler*& capture) override;

    // A reverser that deploys or stands deployed takes the lever over.
    bool IsReverserActive() const;
    // The reverse thrust of a pointer row: the low value at the travel's
    // top and above, the high value at its bottom and below, in proportion
    // between (so pulling the lever down reverses more).
    float ReverseValueAt(int32_t y) const;
    // The help line while the reverser is active and the range is 0 to 1.
    std::string ReverserLine();

    CThrustReverseControl* GetReverser() const { return mReverser; }
    int32_t GetReverseTop() const { return mReverseTop; }
    int32_t GetReverseBottom() const { return mReverseBottom; }
    CPackedBitmapSet& GetReverserFrames() { return mReverserFrames; }
    EventMessage& GetReverserMessage() { return mReverserMessage; }

private:
    VRKStr mReverserName;
    CPackedBitmapSet mReverserFrames;
    EventMessage mReverserMessage{ this };
    CThrustReverseControl* mReverser = nullptr;  // not owned
    int32_t mReverseTop = -1;
    int32_t mReverseBottom = -1;
};
