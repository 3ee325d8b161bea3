#pragma once
// The altitude preselector and vertical-speed selector ('vert'): it shows
// the autopilot's selected altitude, or its selected vertical speed with an
// up or down arrow, lights ARM, CAPT, VS and ALERT from the autopilot, and
// has an engage button (vertical-speed mode), an arm button (altitude arm)
// and a knob. The knob steps after 0.3125 s of holding and then every
// 0.125 s, by 100 ft and by 1000 ft once held for more than 3 s (10 ft/min
// in vertical-speed mode); a double click switches what it sets. The
// autopilot is the answerer of the gauge's request when it is an autopilot
// panel.
#include <cstdint>

#include "cockpit/gauges/bitmap_gauge.h"
#include "cockpit/gauges/click_area.h"
#include "cockpit/screens/face_areas.h"

class CAutopilotPanelRole;
class CCockpitLight;

class CVerticalRateAltGauge : public CBitmapGauge {
public:
    // Frame-time units (1/65536 s).
    static constexpr int32_t kFirstRepeat = 20480;
    static constexpr int32_t kRepeat = 8192;
    static constexpr int32_t kLongHold = 196607;
    // The digit font's arrows.
    static constexpr int kArrowUp = 128;
    static constexpr int kArrowDown = 129;

    CVerticalRateAltGauge();
    ~CVerticalRateAltGauge() override;

    int EndRead() override;
    int ReadTag(STag tag, CStream& stream) override;
    void ShowHelp(int32_t x, int32_t y) override;
    void RequestData() override;
    void CollectArtFiles(StringList& files) override;
    int MouseOver(int32_t x, int32_t y) override;
    // The engage and arm areas take the 'avil' light's level when there is
    // one.
    void SetBrightness(float brightness) override;
    void DrawNeedles() override;
    int MouseHeld(int32_t x, int32_t y, int32_t buttons) override;
    int MouseReleased(int32_t x, int32_t y, int32_t buttons) override;
    int OnMouseDown(int32_t x, int32_t y, int32_t buttons, CEventHandler*& capture) override;

    // On the knob, with an autopilot: altitude and vertical speed swap.
    virtual void OnDoubleClick(CClickArea* area);
    virtual void NotePress(CClickArea* area);

    CAutopilotPanelRole* GetAutopilot() const { return mAutopilot; }
    const CClickArea& GetEngageArea() const { return mEngage; }
    const CClickArea& GetArmArea() const { return mArm; }
    const CClickArea& GetKnobArea() const { return mKnob; }
    const CClickArea& GetDisplayArea() const { return mDisplay; }
    int32_t GetRepeatCounter() const { return mRepeat; }
    int32_t GetHoldTime() const { return mHoldTime; }
    const VRKStr& GetChevronName() const { return mChevronName; }
    CCockpitLight* GetLightingLight() const { return mLightingLight; }

private:
    bool IsAutopilotOn() const;
    // The first of the engage, arm and knob areas that holds the point.
    CClickArea* HitArea(int32_t x, int32_t y);

    CAutopilotPanelRole* mAutopilot = nullptr;  // not owned
    CClickArea mEngage{STag('eng_')};
    CClickArea mArm{STag('arm_')};
    CClickArea mKnob{STag('knob')};
    CClickArea mDisplay{STag('led_')};
    CCockpitLight* mLightingLight = nullptr;  // the panel's
    STag mLightingTag;
    // The chevrons' art is listed with the panel's but never drawn.
    VRKStr mChevronName;
    CClickArea* mPressed = nullptr;
    int32_t mRepeat = kFirstRepeat;
    int32_t mHoldTime = 0;
    CPressMemory mPresses;
};
