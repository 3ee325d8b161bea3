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

#include "cockpit/radios/generic_radio_gauge.h"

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
