#pragma once
// The Hawker autopilot controller ('happ'), drawn over the panel art: the
// turn knob and the pitch wheel (held, they turn and pitch the selected
// side), the autopilot and yaw-damper engage and disengage buttons, the side
// transfer and turbulence buttons, and the engage lights. Its unit is the
// autopilot master panel that answers its request; without one it shows its
// rest pictures and takes no press.
#include <array>
#include <cstdint>

#include "cockpit/gauges/click_area.h"
#include "cockpit/gauges/gauge.h"
#include "render/images/packed_bitmap_set.h"

class CAutopilotMasterPanelRole;

class CHawkerAPPanel : public CGauge {
public:
    enum EArea { kLeft, kRight, kUp, kDown, kTransfer, kTurbulence, kYawOn, kYawOff, kApOn, kApOff, kAreaCount };
    enum EArt { kYawLight, kApLight, kTurnKnob, kPitchWheel, kArtCount };

    CHawkerAPPanel();
    ~CHawkerAPPanel() override;

    int EndRead() override;
    int ReadTag(STag tag, CStream& stream) override;
    void ShowHelp(int32_t x, int32_t y) override;
    // The request's answerer is the unit when it is a master panel.
    void RequestData() override;
    void CollectArtFiles(StringList& files) override;
    int MouseOver(int32_t x, int32_t y) override;
    void SetBrightness(float brightness) override;
    void DrawNeedles() override;
    // A held control does not repeat its press.
    int MouseHeld(int32_t, int32_t, int32_t) override { return 1; }
    // The held control lets go.
    int MouseReleased(int32_t x, int32_t y, int32_t buttons) override;
    int OnMouseDown(int32_t x, int32_t y, int32_t buttons, CEventHandler*& capture) override;

    CAutopilotMasterPanelRole* GetUnit() const { return mUnit; }
    const CClickArea& GetArea(EArea area) const { return mAreas[area]; }
    CClickArea* GetPressedArea() const { return mPressed; }
    const VRKStr& GetArtName(EArt art) const { return mArtNames[art]; }
    // The frame each picture shows now: yaw-damper light, autopilot light,
    // turn knob, pitch wheel, then the transfer and turbulence areas.
    std::array<int32_t, 6> GetFrames() const;

private:
    bool IsUnitOn() const;
    // The set's frame, held to its frames, drawn whole at the area's place.
    void DrawSet(EArt art, EArea area, int32_t frame);

    std::array<CClickArea, kAreaCount> mAreas;
    CClickArea* mPressed = nullptr;
    std::array<VRKStr, kArtCount> mArtNames;
    std::array<CPackedBitmapSet, kArtCount> mArt;
    CAutopilotMasterPanelRole* mUnit = nullptr;  // not owned
};
