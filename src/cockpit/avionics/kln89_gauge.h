#pragma once
// CBKGPSKLN89Gauge ('kl89'): the panel face of the KLN 89 GPS receiver
// (CKLN89GPSRadio, found by 'radi' on the vehicle that owns the panel). Its
// 22 click areas turn presses into the receiver's button codes: eight lit
// buttons acting on release, a knob that repeats while held, eleven plain
// buttons, the screen and the power knob. It draws the lamps, the power
// knob and, while the receiver is on, the receiver's half-size screen. A
// double click on the screen or on a free part of the face opens the
// receiver's window ('gpwn').
#include <cstdint>

#include "cockpit/gauges/bitmap_gauge.h"
#include "cockpit/screens/face_areas.h"

class CKLN89GPSRadio;

class CBKGPSKLN89Gauge : public CBitmapGauge {
public:
    static constexpr int32_t kAreaCount = 22;
    // The knob's repeat timer, in frame-time units (1/65536 s): a press sets
    // it back, and a repeat comes whenever it passes the threshold.
    static constexpr int32_t kRepeatStart = -40960;
    static constexpr int32_t kRepeatThreshold = 12288;
    // Pixels from the knob's centre line per further code of one repeat.
    static constexpr int32_t kRepeatStep = 40;
    static constexpr int32_t kScreenX = 36, kScreenY = 6;
    // Button codes the face sends.
    static constexpr int32_t kCodeKnobRight = 0, kCodeKnobLeft = 1, kCodePower = 10;

    CBKGPSKLN89Gauge();
    ~CBKGPSKLN89Gauge() override;

    int EndRead() override;
    int ReadTag(STag tag, CStream& stream) override;
    // Looks the receiver up again; sends it nothing (it presses its own
    // power at start-up).
    void Update() override;
    void DrawNeedles() override;
    void ShowHelp(int32_t x, int32_t y) override;
    int MouseOver(int32_t x, int32_t y) override;
    void CollectArtFiles(StringList& files) override;
    void SetBrightness(float brightness) override;
    int OnMouseDown(int32_t x, int32_t y, int32_t buttons, CEventHandler*& capture) override;
    int MouseHeld(int32_t x, int32_t y, int32_t buttons) override;
    int MouseReleased(int32_t x, int32_t y, int32_t buttons) override;

    // Opens the receiver's window, or activates an open one, for the screen
    // area.
    virtual void OnDoubleClick(CClickArea* area);
    // Calls OnDoubleClick when the same area was pressed within the
    // double-click time; remembers the area and the time.
    virtual void NotePress(CClickArea* area);

    CKLN89GPSRadio* GetReceiver() const { return mReceiver; }
    CClickArea* FindArea(STag tag) { return mAreas.Find(tag); }
    const SPanelRadio& GetAddress() const { return mAddress; }
    int32_t GetRepeatTimer() const { return mRepeat; }

protected:
    // The receiver of 'radi' on the owning vehicle, or null.
    virtual CKLN89GPSRadio* LookUpReceiver();
    // Hands the code to the receiver.
    virtual void SendCode(int32_t code);

private:
    CFaceAreas mAreas;
    CKLN89GPSRadio* mReceiver = nullptr;
    SPanelRadio mAddress;
    CClickArea* mPressed = nullptr;
    int32_t mRepeat = kRepeatStart;
    CPressMemory mPresses;
};

void installKLN89Gauge();
