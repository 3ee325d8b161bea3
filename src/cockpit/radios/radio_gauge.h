#pragma once
// The faces of the navigation ('nrdg') and communication ('comm') radios: a
// tuning knob area steps the radio's frequency by 0.05 while a button is
// held (right up, otherwise down; at the press and then every 4096 units,
// 1/16 s) and re-tunes it once on release, so it finds its station at the
// final frequency; a swap area exchanges the active and standby
// frequencies on a release over it. The communication face lights its swap
// picture on every frame in which a held press on the swap area is polled.
// Both rectangles are panel coordinates, edges included.
//
// The radio is asked of the owner vehicle on every request by the gauge's
// unit id ('unid') and number 1, and kept only when it is of the face's
// kind.
#include <cstdint>

#include "cockpit/gauges/bitmap_gauge.h"

class CRadio;

// A rectangle of panel coordinates whose edges count as inside.
struct SPanelRect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    bool Contains(int32_t x, int32_t y) const { return x >= left && x <= right && y >= top && y <= bottom; }
};

// The radio the owner vehicle lists under the unit id (number 1), asked
// through the gauge's request; null when there is none.
CRadio* requestRadio(EventMessage& request, STag unitId);

class CKnobRadioGauge : public CBitmapGauge {
public:
    // Each held step of the knob, MHz.
    static constexpr double kKnobStep = 0.05;
    // Frame-time units between held steps.
    static constexpr int32_t kKnobPeriod = 4096;

    ~CKnobRadioGauge() override;

    int ReadTag(STag tag, CStream& stream) override;
    // The radio is asked for again on every frame the face is drawn.
    void Draw(int32_t layer) override;
    void RequestData() override;
    int MouseOver(int32_t x, int32_t y) override;
    int MouseReleased(int32_t x, int32_t y, int32_t buttons) override;
    // Runs again on every poll of a held button (the default MouseHeld).
    int OnMouseDown(int32_t x, int32_t y, int32_t buttons, CEventHandler*& capture) override;

    // Takes the radio the vehicle found when it is of the face's kind;
    // otherwise the face has none.
    virtual void SetRadio(CRadio* radio) = 0;

    CRadio* GetRadio() const { return mRadio; }
    const SPanelRect& GetKnobRect() const { return mKnob; }
    const SPanelRect& GetSwapRect() const { return mSwap; }
    int32_t GetTimer() const { return mTimer; }

protected:
    // The swap area was hit by a held press.
    virtual void OnSwapHeld() { }
    virtual void Swap() = 0;
    bool IsRadioOn() const;
    void ReadRect(CStream& stream, SPanelRect& rect);

    SPanelRect mSwap;
    SPanelRect mKnob;
    int32_t mTimer = 0;
    CRadio* mRadio = nullptr;  // not owned
};

class CNavRadioGauge : public CKnobRadioGauge {
public:
    ~CNavRadioGauge() override;
    // A navigation receiver ('navi') only.
    void SetRadio(CRadio* radio) override;

protected:
    void Swap() override;
};

class CCommRadioGauge : public CKnobRadioGauge {
public:
    // Flag bit 0: show the swap light in the next drawing.
    static constexpr int32_t kShowSwapLight = 1;

    ~CCommRadioGauge() override;
    int EndRead() override;
    // 'swap' also names the swap light's picture.
    int ReadTag(STag tag, CStream& stream) override;
    void CollectArtFiles(StringList& files) override;
    // The swap light, once per held poll of the swap area.
    void DrawNeedles() override;
    // A communication transceiver ('comm') only.
    void SetRadio(CRadio* radio) override;

    const VRKStr& GetSwapLightName() const { return mSwapLightName; }
    int32_t GetSwapFlags() const { return mSwapFlags; }

protected:
    void OnSwapHeld() override { mSwapFlags |= kShowSwapLight; }
    void Swap() override;

private:
    CPackedBitmap mSwapLight;
    VRKStr mSwapLightName;
    int32_t mSwapFlags = 0;
};
