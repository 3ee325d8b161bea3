#pragma once
// CGenericADFRadioGauge ('adf_'): the generic direction-finder face. The
// active frequency is drawn at 'dga1' to 'dga4' (thousands to units of kHz,
// leading zeros left out) and, when the receiver shows tenths, the point at
// 'dga5' with the tenths after it; the standby frequency likewise at 'dgb1'
// to 'dgb5' when 'dgb1' has a rectangle. A held digit steps every 20480
// units (0.3125 s; right up, otherwise down), the held tune knob moves the
// active frequency by 1 kHz every 8192 units (left down first), the mode
// knob steps the receiver's mode and shows it as its frame, and 'test'
// tests while held. 'stor' and 'xfer' show a cursor, help and art and take
// no press.
#include <cstdint>

#include "cockpit/radios/generic_radio_gauge.h"

class CAutoDirectionFinder;

class CGenericADFRadioGauge : public CGenericRadioGauge {
public:
    static constexpr int32_t kDigitPeriod = 20480;
    static constexpr int32_t kTunePeriod = 8192;
    static constexpr int kDigitsPerRow = 5;

    CGenericADFRadioGauge();

    void ShowHelp(int32_t x, int32_t y) override;
    // The radio of the type tag and unit number, when it is a direction
    // finder.
    void RequestData() override;
    int MouseOver(int32_t x, int32_t y) override;
    void SetBrightness(float brightness) override;
    void DrawNeedles() override;
    int MouseHeld(int32_t x, int32_t y, int32_t buttons) override;
    int MouseReleased(int32_t x, int32_t y, int32_t buttons) override;
    int OnMouseDown(int32_t x, int32_t y, int32_t buttons, CEventHandler*& capture) override;

protected:
    void StepSelected(int direction) override;
    void MoveSelection() override;

private:
    CAutoDirectionFinder* Receiver() const;
    // Position 0 to 4 (4: the tenths) of the active (0) or standby (1)
    // frequency one up or down.
    void StepDigit(int32_t which, int position, int direction);
    void DrawFrequency(int32_t which, int32_t x, int32_t y);
};
