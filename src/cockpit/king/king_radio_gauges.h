#pragma once
// The first King radio faces: the nav receiver 'kn53' and the comm
// transceiver 'ky96', each with its active frequency at 'use_' and its
// standby frequency at 'stby' (panel coordinates). Both fields share the
// active field's row; a release in a field's MHz or hundredths zone steps
// that part of the frequency (the right button down, any other up) and
// flashes it. A release reaches the face only for a press that its base
// took (inside the base's 'knob' or 'swap' rectangle while the radio is on);
// such a press in a digit zone acts on that zone alone, not as the knob.
// While the face holds the focus the select key moves the keyboard's
// selection between the active MHz and hundredths and "Increase Value" and
// "Decrease Value" step the selected part.
#include <cstdint>

#include "cockpit/king/king_fields.h"
#include "cockpit/radios/radio_gauge.h"

class CKey;

// How a member of the family differs: its select key, whether that key
// acts with the radio off, whether the base's release follows the face's,
// whether the face has a standby field, and whether a flashed zone clears
// the flag of the other.
struct SKingFaceRules {
    uint32_t selectKey;
    bool selectWithoutRadio;
    bool baseRelease;
    bool standby;
    bool exclusiveFlash;
};

template <class Base> class CKingFrequencyFace : public Base {
public:
    enum EZone : int { kActiveMhz = 0, kActiveHundredths, kStandbyMhz, kStandbyHundredths };

    int ReadTag(STag tag, CStream& stream) override;
    int EndRead() override;
    void DrawNeedles() override;
    int OnMouseDown(int32_t x, int32_t y, int32_t buttons, CEventHandler*& capture) override;
    int MouseReleased(int32_t x, int32_t y, int32_t buttons) override;
    int MouseOver(int32_t x, int32_t y) override;
    void TakeFocus() override;
    void ReleaseFocus() override;

    virtual void IncreaseSelected();
    virtual void DecreaseSelected();
    virtual void SelectNextGroup();

    const SKingFrequencyField& GetActiveField() const { return mActive; }
    const SKingFrequencyField& GetStandbyField() const { return mStandby; }
    // The zone of a point in the shared row, -1 when none.
    int ZoneAt(int32_t x, int32_t y) const;

protected:
    explicit CKingFrequencyFace(const SKingFaceRules& rules);

    virtual double GetStandby() const { return 0.0; }
    virtual void StepZone(int zone, bool down) = 0;
    // A zone's flag flashes (and the other active one clears where the
    // rules say so).
    void Flash(int zone);

    SKingFrequencyField mActive;
    SKingFrequencyField mStandby;

private:
    int KeySelect(CKey*, int32_t);
    int KeyIncrease(CKey*, int32_t);
    int KeyDecrease(CKey*, int32_t);
    void ClearKey(uint32_t command);
    void StepSelected(bool down);
    uint8_t& FlagOf(int zone);

    CKingSelectClock mClock;
    SKingFaceRules mRules;
    bool mPressTaken = false;
};

// 'kn53': a navigation receiver ('navi'); the select key is "Select NAV
// radio", which moves the selection even with the radio off.
class CBasicKingNavRadioGauge : public CKingFrequencyFace<CNavRadioGauge> {
public:
    CBasicKingNavRadioGauge();
    ~CBasicKingNavRadioGauge() override;

protected:
    double GetStandby() const override;
    void StepZone(int zone, bool down) override;
};

// 'kn80': an RNAV receiver ('rnav' only) with one frequency field at
// 'frq_', its distance, speed and time at 'nm__', 'kt__' and 'min_', and
// the fixed "VOR" at 'mode' and waypoints "0" at 'use_' and 'dsp_', each
// labelled below; "Select NAV radio" acts only with the radio on.
class CComplexKingNavRadioGauge : public CKingFrequencyFace<CNavRadioGauge> {
public:
    CComplexKingNavRadioGauge();
    ~CComplexKingNavRadioGauge() override;

    int ReadTag(STag tag, CStream& stream) override;
    void DrawNeedles() override;
    void SetRadio(CRadio* radio) override;

protected:
    void StepZone(int zone, bool down) override;

private:
    struct SPoint {
        int32_t x = 0, y = 0;
    };
    SPoint mDistance, mSpeed, mTime, mMode, mInUse, mShown;
};

// 'ky96': a communication transceiver ('comm') whose swap light is drawn
// first; "Select COM radio" moves the selection only with the radio on.
class CBasicKingCommRadioGauge : public CKingFrequencyFace<CCommRadioGauge> {
public:
    CBasicKingCommRadioGauge();
    ~CBasicKingCommRadioGauge() override;

protected:
    double GetStandby() const override;
    void StepZone(int zone, bool down) override;
};
