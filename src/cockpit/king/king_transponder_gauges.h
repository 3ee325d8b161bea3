#pragma once
// The KT 76 transponder face ('kt76'): click areas 'ca01' to 'ca04' are
// the four code digits (held: a step at once and then every 20480 units,
// the right button up, any other down), 'ca05' IDENT, 'ca06' to 'ca13'
// the digit keys 0 to 7, 'ca14' CLR, 'ca15' VFR and 'ca16' the mode knob
// (left: a position down, otherwise up). Buttons act on a release inside
// the area they were pressed in. The radio is the owner's unit of kind
// 'kt76' named by 'radi' (unit number 1 unless given). The altitude is
// drawn at (50, 8) and the code at (115, 8) of the face, with the lamps
// "FL", "ON", "SBY", "ALT" and "R" in the label font's own colours.
#include <cstdint>

#include "cockpit/king/king_fields.h"
#include "cockpit/radios/generic_radio_gauge.h"
#include "cockpit/radios/radio_gauge.h"

class CBKXPDRKT76Radio;

class CBKXPDRKT76Gauge : public CGenericRadioGauge {
public:
    // Frame-time units between the steps of a held digit.
    static constexpr int32_t kDigitRepeat = 20480;

    CBKXPDRKT76Gauge();
    ~CBKXPDRKT76Gauge() override;

    void Update() override;
    void DrawNeedles() override;
    int OnMouseDown(int32_t x, int32_t y, int32_t buttons, CEventHandler*& capture) override;
    int MouseHeld(int32_t x, int32_t y, int32_t buttons) override;
    int MouseReleased(int32_t x, int32_t y, int32_t buttons) override;
    int MouseOver(int32_t x, int32_t y) override;
    void ShowHelp(int32_t x, int32_t y) override;
    void SetBrightness(float brightness) override;

    CBKXPDRKT76Radio* GetTransponder() const;

protected:
    void StepSelected(int direction) override;
    void MoveSelection() override;

private:
    bool IsOn() const;
    // Digit 0 to 3 of the code one up or down.
    void StepDigit(int digit, bool up);
};

// The first King transponder face ('kt79'): the altitude at 'alt_', the
// four code digits from 'iden' and the mode lamps about 'mode' (panel
// coordinates), and the mode knob rectangle 'knob'. The transponder
// ('xpdr') is the one the owner lists under the gauge's connection tag.
// A click acts once, at its release: on the knob right of its middle the
// mode goes up, else down; on a code digit the right button steps it down,
// any other up. The select key moves the keyboard's selection over the
// digits and starts again at digit 1 after a second or more.
class CBasicKingTransponderGauge : public CGenericRadioGauge {
public:
    CBasicKingTransponderGauge();
    ~CBasicKingTransponderGauge() override;

    int ReadTag(STag tag, CStream& stream) override;
    int EndRead() override;
    void RequestData() override;
    void DrawNeedles() override;
    // Takes a press on the knob or the code row while the radio is on, so
    // that its release comes to the face.
    int OnMouseDown(int32_t x, int32_t y, int32_t buttons, CEventHandler*& capture) override;
    int MouseHeld(int32_t, int32_t, int32_t) override { return 1; }
    int MouseReleased(int32_t x, int32_t y, int32_t buttons) override;
    int MouseOver(int32_t x, int32_t y) override;
    void TakeFocus() override;

    // Code digit 0 to 3 under the point in the code row, -1 when none.
    int DigitAt(int32_t x, int32_t y) const;
    int32_t GetDigitLeft(int digit) const { return mDigitLeft[digit]; }
    int32_t GetDigitRight(int digit) const { return mDigitRight[digit]; }

protected:
    void StepSelected(int direction) override;
    void MoveSelection() override;

private:
    bool IsOn() const;
    bool InCodeRow(int32_t y) const;
    void StepDigit(int digit, bool up);

    struct SPoint {
        int32_t x = 0, y = 0;
    };
    SPoint mAltitude, mCode, mLamps;
    SPanelRect mKnob;
    int32_t mDigitLeft[4] = {};
    int32_t mDigitRight[4] = {};
    CKingSelectClock mClock;
};
