#pragma once
// The generic comm ('comr') and nav ('navr') radio faces: the active and
// standby frequencies drawn over the gauge's picture, each in a whole-MHz
// and a fraction group that the mouse tunes (held buttons repeat) and the
// keys tune while the face holds the focus; a standby knob, a transfer
// button and a test button.
//
// Areas: 'ca01' active whole MHz (its top-left places the active text),
// 'ca02' active fraction, 'ca03' standby whole (places the standby text),
// 'ca04' standby fraction, 'ca05' standby knob (right: fraction up, left:
// whole up), 'ca06' transfer on release, 'ca07' test while held. The right
// button steps up, the left down; with both down the right wins.
#include <cstdint>

#include "cockpit/radios/generic_radio_gauge.h"

class CRadio;

// The radio operations a face uses; the comm face's are the comm radio's,
// the nav face's the nav radio's. `which` is 0 for the active and 1 for the
// standby frequency. Plain functions of the radio rather than pointers to
// its (virtual) members: every entry is set, and a call through one is an
// ordinary call.
struct SFrequencyOperations {
    void (*text)(const CRadio& radio, VRKStr& out, int32_t which) = nullptr;
    void (*wholeUp)(CRadio& radio, int32_t which) = nullptr;
    void (*wholeDown)(CRadio& radio, int32_t which) = nullptr;
    void (*fractionUp)(CRadio& radio, int32_t which) = nullptr;
    void (*fractionDown)(CRadio& radio, int32_t which) = nullptr;
    void (*transfer)(CRadio& radio) = nullptr;
};

class CGenericFrequencyGauge : public CGenericRadioGauge {
public:
    // The highlight groups.
    enum EGroup : int { kActiveWhole = 0, kActiveFraction, kStandbyWhole, kStandbyFraction, kGroupCount };
    // The repeat counter starts here at a press, so the first held poll
    // steps at once.
    static constexpr int32_t kFirstRepeat = 65535;

    void ShowHelp(int32_t x, int32_t y) override;
    // The radio of the type tag and unit number, when it is of the face's
    // class.
    void Update() override;
    int MouseOver(int32_t x, int32_t y) override;
    void DrawNeedles() override;
    int MouseHeld(int32_t x, int32_t y, int32_t buttons) override;
    int MouseReleased(int32_t x, int32_t y, int32_t buttons) override;
    int OnMouseDown(int32_t x, int32_t y, int32_t buttons, CEventHandler*& capture) override;

protected:
    CGenericFrequencyGauge(uint32_t selectKey, int32_t repeatPeriod, const SFrequencyOperations& operations);

    void StepSelected(int direction) override;
    void MoveSelection() override;
    // The radio when it is of the face's class, else null.
    virtual CRadio* Accept(CRadio* radio) const = 0;

private:
    void StepWhole(int32_t which, int direction);
    void StepFraction(int32_t which, int direction);
    // One frequency's first six characters at the area's corner: 1 to 3
    // the whole group, 4 the point, 5 and 6 the fraction group.
    void DrawFrequency(int32_t which, const CClickArea& corner, int32_t x, int32_t y);
    // A step of a group by an area index 0 to 3.
    void StepGroup(int group, int direction);

    int32_t mRepeatPeriod;
    SFrequencyOperations mOperations;
};

class CGenericCommRadioGauge : public CGenericFrequencyGauge {
public:
    // Held presses repeat after more than 16384 units (0.25 s).
    static constexpr int32_t kRepeatPeriod = 16384;

    CGenericCommRadioGauge();
    // 'ca05' toggles the channel spacing.
    void OnDoubleClick(CClickArea* area) override;

protected:
    CRadio* Accept(CRadio* radio) const override;
};

class CGenericNavRadioGauge : public CGenericFrequencyGauge {
public:
    // Held presses repeat after more than 20480 units (0.3125 s).
    static constexpr int32_t kRepeatPeriod = 20480;

    CGenericNavRadioGauge();

protected:
    CRadio* Accept(CRadio* radio) const override;
};
