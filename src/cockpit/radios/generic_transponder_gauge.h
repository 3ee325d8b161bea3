#pragma once
// CGenericTransponderGauge ('xpdr'): the generic transponder face. The
// active code ('ida1' to 'ida4', thousands to units) and, when 'idb1' has a
// rectangle, the standby code ('idb1' to 'idb4') are drawn digit by digit;
// the code not selected for entry is dimmed. Clicks step one digit (left
// down, otherwise up), the mode knob clicks through OFF, SBY, ON and ALT
// (positions 0, 3, 5, 6), the tune knob steps the code while held, 'idnt'
// sends an ident, 'vfr_' sets 1200 and 'test' tests while held. The SBY, R
// and ALT annunciators are printed at the corners of 'stby', 'rply' and
// 'alt_'.
#include <cstdint>

#include "cockpit/radios/generic_radio_gauge.h"

class CTransponder;

class CGenericTransponderGauge : public CGenericRadioGauge {
public:
    // Held on 'tune', the code steps every 8192 units (0.125 s).
    static constexpr int32_t kTunePeriod = 8192;
    static constexpr int kDigits = 8;

    CGenericTransponderGauge();

    void ShowHelp(int32_t x, int32_t y) override;
    // The radio of the type tag and unit number, when it is a transponder.
    void RequestData() override;
    int MouseOver(int32_t x, int32_t y) override;
    void SetBrightness(float brightness) override;
    void DrawNeedles() override;
    int MouseHeld(int32_t x, int32_t y, int32_t buttons) override;
    int MouseReleased(int32_t x, int32_t y, int32_t buttons) override;
    int OnMouseDown(int32_t x, int32_t y, int32_t buttons, CEventHandler*& capture) override;

    // The frame of the mode knob for a knob position on art of the frame
    // count: 0 for OFF, 1 for the power-up positions, p - 2 above (p - 3
    // from 4 on a four-frame knob, so 0, 3, 5, 6 take frames 0 to 3); held
    // to the last frame of the art.
    static int32_t ModeFrame(int32_t position, int32_t frames);
    // The knob one click right (up) or left: 0, 3, 5, 6.
    static int32_t NextModePosition(int32_t position, bool right);

protected:
    void StepSelected(int direction) override;
    void MoveSelection() override;

private:
    CTransponder* Transponder() const;
    // Digit 0 to 3 of code `which` one up or down.
    void StepDigit(int32_t which, int digit, int direction);
    // The four characters of a code at the corners of its areas.
    void DrawCode(int32_t which, int first, const SRadioColour& plain, int32_t x, int32_t y);
};
