#include "cockpit/king/king_radio_gauges.h"

#include "avionics/radio/comm_radio.h"
#include "avionics/radio/nav_radio.h"
#include "foundation/streams/tagged_stream.h"
#include "shell/controls/control_manager.h"
#include "shell/controls/key_manager.h"
#include "shell/startup/global_fonts.h"
#include "sim/situation.h"

template <class Base>
CKingFrequencyFace<Base>::CKingFrequencyFace(uint32_t selectKey, bool selectWithoutRadio, bool baseRelease)
    : mSelectKey(selectKey)
    , mSelectWithoutRadio(selectWithoutRadio)
    , mBaseRelease(baseRelease)
{
    // The keys act only while the face holds the focus.
    const struct {
        uint32_t command;
        int (CKingFrequencyFace::*handler)(CKey*, int32_t);
    } keys[] = {
        {selectKey, &CKingFrequencyFace::KeySelect},
        {'ival', &CKingFrequencyFace::KeyIncrease},
        {'dval', &CKingFrequencyFace::KeyDecrease},
    };
    for (const auto& key : keys) {
        if (int32_t* cell = gKeyManager.FindCellById(STag(key.command)))
            this->mFocusManager->AddBinding(cell, static_cast<CBindingHandler>(key.handler), 0, 0);
    }
}

template <class Base> int CKingFrequencyFace<Base>::ReadTag(STag tag, CStream& stream)
{
    SKingFrequencyField* field = tag == 'use_' ? &mActive : tag == 'stby' ? &mStandby : nullptr;
    if (!field) return Base::ReadTag(tag, stream);
    field->x = this->ReadCoordinate(stream);
    field->y = this->ReadCoordinate(stream);
    return kTagHandled;
}

template <class Base> int CKingFrequencyFace<Base>::EndRead()
{
    const int result = Base::EndRead();
    if (gDigitalFont) {
        mActive.ComputeZones(*gDigitalFont);
        mStandby.ComputeZones(*gDigitalFont);
    }
    return result;
}

template <class Base> void CKingFrequencyFace<Base>::DrawNeedles()
{
    Base::DrawNeedles();
    if (!this->IsRadioOn() || !gDigitalFont) return;
    const int32_t dx = this->mDrawOffsetX, dy = this->mDrawOffsetY;
    mActive.Draw(*gDigitalFont, this->mRadio->GetFrequency(0), dx, dy);
    mStandby.Draw(*gDigitalFont, GetStandby(), dx, dy);
}

template <class Base> int CKingFrequencyFace<Base>::ZoneAt(int32_t x, int32_t y) const
{
    if (!gDigitalFont || !kingInRow(*gDigitalFont, mActive.y, y)) return -1;
    if (mActive.InMhz(x)) return kActiveMhz;
    if (mActive.InHundredths(x)) return kActiveHundredths;
    if (mStandby.InMhz(x)) return kStandbyMhz;
    if (mStandby.InHundredths(x)) return kStandbyHundredths;
    return -1;
}

template <class Base> uint8_t& CKingFrequencyFace<Base>::FlagOf(int zone)
{
    switch (zone) {
    case kActiveMhz: return mActive.mhzFlag;
    case kActiveHundredths: return mActive.hundredthsFlag;
    case kStandbyMhz: return mStandby.mhzFlag;
    default: return mStandby.hundredthsFlag;
    }
}

template <class Base>
int CKingFrequencyFace<Base>::OnMouseDown(int32_t x, int32_t y, int32_t buttons, CEventHandler*& capture)
{
    const int taken = Base::OnMouseDown(x, y, buttons, capture);
    mPressTaken = taken != 0;
    return taken;
}

template <class Base> int CKingFrequencyFace<Base>::MouseReleased(int32_t x, int32_t y, int32_t buttons)
{
    // Only a press the base took comes to a release.
    if (!mPressTaken) return 0;
    mPressTaken = false;
    if (this->IsRadioOn()) {
        const int zone = ZoneAt(x, y);
        if (zone >= 0) {
            StepZone(zone, (buttons & 2) != 0);
            FlagOf(zone) = SKingFrequencyField::kFlash;
        }
    }
    return mBaseRelease ? Base::MouseReleased(x, y, buttons) : 0;
}

template <class Base> int CKingFrequencyFace<Base>::MouseOver(int32_t x, int32_t y)
{
    const int zone = this->IsRadioOn() ? ZoneAt(x, y) : -1;
    if (zone < 0) return Base::MouseOver(x, y);
    // A hover never takes the keyboard's selection away.
    uint8_t& flag = FlagOf(zone);
    if (flag != SKingFrequencyField::kSelected) flag = SKingFrequencyField::kFlash;
    if (!this->mCursor) return Base::MouseOver(x, y);
    if (gSituation) gSituation->ChooseCursor(this->mCursor, this);
    return 1;
}

template <class Base> void CKingFrequencyFace<Base>::TakeFocus()
{
    mActive.Clear();
    mStandby.Clear();
    mActive.mhzFlag = SKingFrequencyField::kSelected;
    mClock.Start();
    Base::TakeFocus();
}

template <class Base> void CKingFrequencyFace<Base>::ReleaseFocus()
{
    mActive.Clear();
    mStandby.Clear();
    Base::ReleaseFocus();
}

template <class Base> void CKingFrequencyFace<Base>::ClearKey(uint32_t command)
{
    const int32_t* cell = gKeyManager.FindCellById(STag(command));
    if (cell && *cell != 0) this->mFocusManager->ClearKey(*cell);
}

template <class Base> void CKingFrequencyFace<Base>::StepSelected(bool down)
{
    if (!this->IsRadioOn()) return;
    if (mActive.mhzFlag == SKingFrequencyField::kSelected) StepZone(kActiveMhz, down);
    else if (mActive.hundredthsFlag == SKingFrequencyField::kSelected) StepZone(kActiveHundredths, down);
}

template <class Base> void CKingFrequencyFace<Base>::IncreaseSelected()
{
    ClearKey('ival');
    StepSelected(false);
}

template <class Base> void CKingFrequencyFace<Base>::DecreaseSelected()
{
    ClearKey('dval');
    StepSelected(true);
}

template <class Base> void CKingFrequencyFace<Base>::SelectNextGroup()
{
    ClearKey(mSelectKey);
    const bool afresh = mClock.Restart();
    if (!mSelectWithoutRadio && !this->IsRadioOn()) return;
    bool mhz;
    if (afresh) mhz = true;
    else if (mActive.mhzFlag != SKingFrequencyField::kNormal) mhz = false;
    else if (mActive.hundredthsFlag != SKingFrequencyField::kNormal) mhz = true;
    else return;
    mActive.mhzFlag = mhz ? SKingFrequencyField::kSelected : SKingFrequencyField::kNormal;
    mActive.hundredthsFlag = mhz ? SKingFrequencyField::kNormal : SKingFrequencyField::kSelected;
    mStandby.Clear();
}

template <class Base> int CKingFrequencyFace<Base>::KeySelect(CKey*, int32_t)
{
    SelectNextGroup();
    return 1;
}

template <class Base> int CKingFrequencyFace<Base>::KeyIncrease(CKey*, int32_t)
{
    IncreaseSelected();
    return 1;
}

template <class Base> int CKingFrequencyFace<Base>::KeyDecrease(CKey*, int32_t)
{
    DecreaseSelected();
    return 1;
}

template class CKingFrequencyFace<CNavRadioGauge>;
template class CKingFrequencyFace<CCommRadioGauge>;

// ---------------------------------------------------------------- 'kn53'

// The base's release (re-tune over the knob, swap over the swap rectangle)
// is not this face's.
CBasicKingNavRadioGauge::CBasicKingNavRadioGauge() : CKingFrequencyFace('anav', true, false) { }

CBasicKingNavRadioGauge::~CBasicKingNavRadioGauge() = default;

double CBasicKingNavRadioGauge::GetStandby() const { return static_cast<CNavRadio*>(mRadio)->GetStandby(); }

void CBasicKingNavRadioGauge::StepZone(int zone, bool down)
{
    stepKingZone(*static_cast<CNavRadio*>(mRadio), zone, down);
}

// ---------------------------------------------------------------- 'ky96'

CBasicKingCommRadioGauge::CBasicKingCommRadioGauge() : CKingFrequencyFace('acom', false, true) { }

CBasicKingCommRadioGauge::~CBasicKingCommRadioGauge() = default;

double CBasicKingCommRadioGauge::GetStandby() const { return static_cast<CCommRadio*>(mRadio)->GetStandby(); }

void CBasicKingCommRadioGauge::StepZone(int zone, bool down)
{
    stepKingZone(*static_cast<CCommRadio*>(mRadio), zone, down);
}
