#pragma once
// The nav/GPS annunciator strips between an autopilot, a nav radio and a GPS
// receiver. They light lamps for the navigation source the autopilot follows
// (NAV or GPS), for GPS messages and waypoint alerts and, on the larger
// strip, for the yaw damper; their source button switches the autopilot
// between NAV and GPS and the larger strip's yaw button switches the yaw
// damper. The autopilot panel is the receiver of the gauge's request; the
// GPS is the owner vehicle's first GPS receiver of unit 1.
//
// CMalibuNavGpsPanelGauge ('mngp'): eleven lamps of fixed art, loaded when
// the gauge is made. CSkyhawkNavGpsPanelGauge ('sngp'): five lamps whose art
// the panel may name; it shows nothing while the autopilot is off.
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

#include "cockpit/gauges/bitmap_gauge.h"
#include "render/images/packed_bitmap.h"
#include "render/images/packed_bitmap_set.h"
#include "sim/windows/click_area.h"

class CAutopilotPanelRole;
class CKLN89GPSRadio;

class CNavGpsStrip : public CBitmapGauge {
public:
    // A lamp: its art (a bitmap, or a set whose frame 1 is lit) and its place
    // from the gauge's corner.
    struct SLamp {
        uint32_t positionTag = 0;
        VRKStr name;
        bool isSet = false;
        CPackedBitmap bitmap;
        CPackedBitmapSet set;
        int32_t x = 0, y = 0;
    };

    ~CNavGpsStrip() override;

    int EndRead() override;
    int ReadTag(STag tag, CStream& stream) override;
    void ShowHelp(int32_t x, int32_t y) override;
    // Finds the GPS receiver and the autopilot panel.
    void RequestData() override;
    void CollectArtFiles(StringList& files) override;
    int MouseOver(int32_t x, int32_t y) override;
    void SetBrightness(float brightness) override;
    int OnMouseDown(int32_t x, int32_t y, int32_t buttons, CEventHandler*& capture) override;

    CKLN89GPSRadio* GetGps() const { return mGps; }
    CAutopilotPanelRole* GetPanel() const { return mPanel; }
    const SLamp* FindLamp(uint32_t positionTag) const;
    const CClickArea* FindButton(uint32_t tag) const;
    // The lamps the last draw lit, by position tag, with the frame of a set
    // lamp (bitmaps: 0).
    struct SShownLamp {
        uint32_t positionTag;
        int32_t frame;
        bool operator==(const SShownLamp&) const = default;
    };
    const std::vector<SShownLamp>& GetShown() const { return mShown; }

protected:
    // Buttons: (identifier, panel-file tag); the first is the source button.
    CNavGpsStrip(std::initializer_list<std::pair<uint32_t, uint32_t>> buttons);
    SLamp& AddLamp(uint32_t positionTag, const char* name, bool isSet);
    SLamp* Lamp(uint32_t positionTag);
    // Draws a lamp whole (a set's frame when one is given); a frame outside
    // the set draws nothing.
    void DrawLamp(SLamp& lamp, int32_t frame = 0);
    // The lamps NAV and GPS of the navigation source, MSG and WPT of a GPS.
    void DrawSourceLamps();
    // The yaw-damper button's work (the larger strip only).
    virtual void ToggleYawDamper() { }

    CKLN89GPSRadio* mGps = nullptr;  // the vehicle's
    CAutopilotPanelRole* mPanel = nullptr;  // the vehicle's
    std::vector<std::unique_ptr<SLamp>> mLamps;
    std::vector<std::unique_ptr<CClickArea>> mButtons;
    std::vector<uint32_t> mButtonTags;
    std::vector<SShownLamp> mShown;
};

class CMalibuNavGpsPanelGauge : public CNavGpsStrip {
public:
    CMalibuNavGpsPanelGauge();
    ~CMalibuNavGpsPanelGauge() override;

    void DrawNeedles() override;

protected:
    void ToggleYawDamper() override;
};

class CSkyhawkNavGpsPanelGauge : public CNavGpsStrip {
public:
    CSkyhawkNavGpsPanelGauge();
    ~CSkyhawkNavGpsPanelGauge() override;

    int EndRead() override;
    int ReadTag(STag tag, CStream& stream) override;
    void DrawNeedles() override;
};
