#pragma once
// CBKAudioKMA26Gauge ('kma2'): the panel face of the KMA 26 audio selector
// (CAudioPanelRadio, found by 'radi'). Ten buttons toggle which receivers
// are heard, on release wherever the pointer is; a knob steps the intercom
// mode through 1, 2, 4, 8 and 16; three marker lamps blink while their
// beacon is received.
#include <cstdint>

#include "cockpit/gauges/bitmap_gauge.h"
#include "cockpit/screens/face_areas.h"

class CAudioPanelRadio;

class CBKAudioKMA26Gauge : public CBitmapGauge {
public:
    static constexpr int32_t kAreaCount = 17;
    static constexpr int32_t kLampCount = 3;
    // Half-periods of the outer, middle and inner marker lamps, in
    // frame-time units (1/65536 s).
    static constexpr int32_t kBlinkPeriods[kLampCount] = { 0x7000, 0x5000, 0x2000 };

    CBKAudioKMA26Gauge();
    ~CBKAudioKMA26Gauge() override;

    int EndRead() override;
    int ReadTag(STag tag, CStream& stream) override;
    // Looks the radio up again; sends it nothing.
    void Update() override;
    void DrawNeedles() override;
    void ShowHelp(int32_t x, int32_t y) override;
    int MouseOver(int32_t x, int32_t y) override;
    void CollectArtFiles(StringList& files) override;
    void SetBrightness(float brightness) override;
    int OnMouseDown(int32_t x, int32_t y, int32_t buttons, CEventHandler*& capture) override;
    int MouseHeld(int32_t, int32_t, int32_t) override { return 1; }
    int MouseReleased(int32_t x, int32_t y, int32_t buttons) override;

    // This face opens nothing.
    virtual void OnDoubleClick(CClickArea*) { }
    virtual void NotePress(CClickArea* area);

    // The knob's frame of a mode: 1 -> 0 ... 16 -> 4, any other 0.
    static int32_t ModeFrame(int32_t mode);

    CAudioPanelRadio* GetRadio() const { return mRadio; }
    CClickArea* FindArea(STag tag) { return mAreas.Find(tag); }
    int32_t GetBlinkPhase(int32_t lamp) const { return mPhases[lamp]; }
    // The frame the last drawing gave area index (0 for 'ca01'); -1 when it
    // was not drawn.
    int32_t GetDrawnFrame(int32_t index) const { return mDrawnFrames[index]; }

protected:
    // The radio of 'radi' on the owning vehicle when it is an audio panel.
    virtual CAudioPanelRadio* LookUpRadio();

private:
    CFaceAreas mAreas;
    CAudioPanelRadio* mRadio = nullptr;
    SPanelRadio mAddress;
    CClickArea* mPressed = nullptr;
    CPressMemory mPresses;
    int32_t mTimers[kLampCount] = {};
    int32_t mPhases[kLampCount] = {};
    int32_t mDrawnFrames[kAreaCount] = { -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1 };
};

void installKMA26Gauge();
