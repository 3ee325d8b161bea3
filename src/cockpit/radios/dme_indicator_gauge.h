#pragma once
// The DME indicators: panel faces of a DME control head, found as the
// subsystem that answers the gauge's own request ('conn' its unit id tag,
// 'usr1' its hardware). They print the head's read-outs with the bitmap
// fonts in the radio colour and carry its controls as click areas whose
// frames follow the head; neither captures the mouse.
//
// CDMEIndicatorGauge ('dmei', a CDMEPanel): the distance ('dist'), ground
// speed ('sped') and time ('time') read-outs each at its offset from the
// gauge's corner, with the labels "NM", "KT" and "MIN" after them, and the
// source knob 'knob' (NAV1, HOLD with 'hold', NAV2). 'tiny' takes the
// smaller fonts.
//
// CDME2IndicatorGauge ('dme2', a CDME2Panel): the distance at 'left' with
// the channel under it, the selected read-out at 'rght' with its label
// under it, and the buttons 'ch__' (channel, through the hold channels with
// 'hold'), 'sel_' (read-out) and 'pwr_' (power), every one the press hits
// run, whatever the button.
#include <array>
#include <cstdint>

#include "cockpit/gauges/click_area.h"
#include "cockpit/gauges/gauge.h"

class CBitFont;
class CDMEPanel;
class CDME2Panel;

class CDMEIndicatorGauge : public CGauge {
public:
    // Flag bit 0: the knob has a HOLD position.
    static constexpr int32_t kHold = 1;
    enum EReadout : int { kDistance = 0, kSpeed, kTime, kReadoutCount };

    struct SReadout {
        int32_t x = 0, y = 0;
        int32_t shown = 0;
    };

    CDMEIndicatorGauge();
    ~CDMEIndicatorGauge() override;

    int EndRead() override;
    int ReadTag(STag tag, CStream& stream) override;
    // The help text and the source: "NAV1", "NAV2" or "NAV Hold".
    void ShowHelp(int32_t x, int32_t y) override;
    // The answering subsystem becomes the unit when it is a CDMEPanel; no
    // answer leaves the unit as it was.
    void RequestData() override;
    void CollectArtFiles(StringList& files) override;
    int MouseOver(int32_t x, int32_t y) override;
    void SetBrightness(float brightness) override;
    void DrawNeedles() override;
    // Left steps the knob toward NAV1, right toward NAV2; any press on the
    // knob brings its frame in line with the head.
    int OnMouseDown(int32_t x, int32_t y, int32_t buttons, CEventHandler*& capture) override;

    CDMEPanel* GetUnit() const { return mUnit; }
    int32_t GetDMEFlags() const { return mDMEFlags; }
    const CClickArea& GetKnob() const { return mKnob; }
    const SReadout& GetReadout(int which) const { return mReadouts[static_cast<size_t>(which)]; }
    CBitFont* GetValueFont() const { return *mValueFont; }
    CBitFont* GetLabelFont() const { return *mLabelFont; }

private:
    CDMEPanel* mUnit = nullptr;  // not owned
    int32_t mDMEFlags = 0;
    CBitFont* const* mValueFont;
    CBitFont* const* mLabelFont;
    CClickArea mKnob{STag('knob')};
    std::array<SReadout, kReadoutCount> mReadouts{};
};

class CDME2IndicatorGauge : public CGauge {
public:
    CDME2IndicatorGauge();
    ~CDME2IndicatorGauge() override;

    int EndRead() override;
    int ReadTag(STag tag, CStream& stream) override;
    // Over an area with a help text, that text alone.
    void ShowHelp(int32_t x, int32_t y) override;
    // The answering subsystem becomes the unit when it is a CDME2Panel; no
    // answer leaves the unit as it was.
    void RequestData() override;
    void CollectArtFiles(StringList& files) override;
    int MouseOver(int32_t x, int32_t y) override;
    // The areas take the gauge's effective brightness.
    void SetBrightness(float brightness) override;
    void DrawNeedles() override;
    int OnMouseDown(int32_t x, int32_t y, int32_t buttons, CEventHandler*& capture) override;

    CDME2Panel* GetUnit() const { return mUnit; }
    int32_t GetHold() const { return mHold; }
    const CClickArea& GetArea(int index) const { return mAreas[static_cast<size_t>(index)]; }

private:
    CDME2Panel* mUnit = nullptr;  // not owned
    int32_t mLeftX = 0, mLeftY = 0;
    int32_t mRightX = 0, mRightY = 0;
    int32_t mHold = 0;
    // 'ch__', 'sel_', 'pwr_'.
    std::array<CClickArea, 3> mAreas{CClickArea(STag('ch__')), CClickArea(STag('sel_')), CClickArea(STag('pwr_'))};
};
