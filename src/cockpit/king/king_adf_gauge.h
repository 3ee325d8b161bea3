#pragma once
// The KR 87 ADF face ('kr87'): click areas 'ca01' to 'ca04' are the active
// frequency's digits and 'ca05' to 'ca08' the standby's (these only while
// the right window shows the standby frequency); held, a digit steps at
// once and then every 20480 units (the right button up, any other down),
// wherever the pointer has gone. 'ca11' to 'ca15' are the ADF, BFO, FRQ,
// FLT/ET and SET/RST buttons, acting on any release; 'ca17' is the tuning
// knob, stepping every 4096 units while held; 'ca09', 'ca10' and 'ca16' are
// placed but do nothing. The radio is the owner's 'adfr' named by 'radi'
// (unit number 1 unless given).
#include <cstdint>

#include "cockpit/radios/generic_radio_gauge.h"

class CAutoDirectionFinder;

class CBKADFKR87Gauge : public CGenericRadioGauge {
public:
    static constexpr int32_t kDigitRepeat = 20480;
    static constexpr int32_t kKnobRepeat = 4096;

    CBKADFKR87Gauge();
    ~CBKADFKR87Gauge() override;

    void Update() override;
    void DrawNeedles() override;
    int OnMouseDown(int32_t x, int32_t y, int32_t buttons, CEventHandler*& capture) override;
    int MouseHeld(int32_t x, int32_t y, int32_t buttons) override;
    int MouseReleased(int32_t x, int32_t y, int32_t buttons) override;
    int MouseOver(int32_t x, int32_t y) override;
    void ShowHelp(int32_t x, int32_t y) override;
    void SetBrightness(float brightness) override;
    // Selects the first digit the frequency shows (digit 2 of " 350").
    void TakeFocus() override;

    CAutoDirectionFinder* GetADF() const;

protected:
    void StepSelected(int direction) override;
    void MoveSelection() override;

private:
    bool IsOn() const;
    bool IsFrequencyMode() const;
    // Digit 0 to 3 of the active (0) or standby (1) frequency.
    void StepDigit(int which, int digit, bool up);
};
