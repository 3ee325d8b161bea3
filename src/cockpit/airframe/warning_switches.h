#pragma once
// Push buttons and a rocker that drive subsystems through their own
// messages and show a subsystem's light or setting as a frame of a set:
//   'mcwb' CMasterCautionButton  1 while held, 0 at the release; the picture
//          follows a separate light message
//   'lssg' CLightSwitchSetGauge  each press asks its subsystem to step its
//          setting ('incr'); the picture follows a light message
//   'rock' CRockerSwitchGauge    a spring-loaded two-way rocker, each side
//          holding its own message at 1 while pressed
#include <cstdint>

#include "cockpit/gauges/gauge.h"
#include "cockpit/screens/face_areas.h"
#include "render/images/packed_bitmap_set.h"

class CMasterCautionButton : public CGauge {
public:
    CMasterCautionButton() = default;
    ~CMasterCautionButton() override;

    int EndRead() override;
    int ReadTag(STag tag, CStream& stream) override;
    void RequestData() override;
    void CollectArtFiles(StringList& files) override;
    void DrawNeedles() override;
    int MouseHeld(int32_t, int32_t, int32_t) override { return 1; }
    int MouseReleased(int32_t x, int32_t y, int32_t buttons) override;
    int OnMouseDown(int32_t x, int32_t y, int32_t buttons, CEventHandler*& capture) override;

    CPackedBitmapSet& GetFrames() { return mFrames; }
    EventMessage& GetSwitchMessage() { return mSwitch; }
    EventMessage& GetLightMessage() { return mLight; }

private:
    CPackedBitmapSet mFrames;
    VRKStr mArtName;
    VRKStr mSoundName;
    EventMessage mSwitch{ this };
    EventMessage mLight{ this };
};

class CLightSwitchSetGauge : public CGauge {
public:
    CLightSwitchSetGauge() = default;
    ~CLightSwitchSetGauge() override;

    int EndRead() override;
    int ReadTag(STag tag, CStream& stream) override;
    void RequestData() override;
    void CollectArtFiles(StringList& files) override;
    void DrawNeedles() override;
    int OnMouseDown(int32_t x, int32_t y, int32_t buttons, CEventHandler*& capture) override;

    int32_t GetFrameX() const { return mFrameX; }
    int32_t GetFrameY() const { return mFrameY; }
    EventMessage& GetLightMessage() { return mLight; }

private:
    CPackedBitmapSet mFrames;
    VRKStr mArtName;
    int32_t mFrameX = 0, mFrameY = 0;  // relative to the gauge
    VRKStr mSoundName;
    EventMessage mLight{ this };
};

class CRockerSwitchGauge : public CGauge {
public:
    enum EArea : int32_t { kOne = 0, kTwo };
    // Side 1 held, at rest, side 2 held.
    static constexpr int32_t kFrameOne = 0;
    static constexpr int32_t kFrameRest = 1;
    static constexpr int32_t kFrameTwo = 2;

    CRockerSwitchGauge();
    ~CRockerSwitchGauge() override;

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

    EventMessage& GetMessage(int32_t side) { return side == 1 ? mMessage1 : mMessage2; }
    CClickArea& GetArea(EArea area) { return mAreas.At(static_cast<size_t>(area)); }
    CPackedBitmapSet& GetFrames() { return mFrames; }

private:
    EventMessage mMessage1{ this };
    EventMessage mMessage2{ this };
    CFaceAreas mAreas;
    CPackedBitmapSet mFrames;
    VRKStr mArtName;
    VRKStr mSound1, mSound2;
};
