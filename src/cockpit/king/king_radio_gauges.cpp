/*
 * Shows radio frequencies on panel faces and lets mouse and keyboard step their MHz and hundredths
 * parts. One template over the nav or comm base does the shared work: tags give the positions,
 * EndRead turns them into click zones, and ZoneAt maps a point to a zone that the subclass's
 * StepZone applies to its radio. Mouse and keys meet in the flags of the two fields, which record
 * what is selected or flashing. The rules passed at construction settle where the faces differ,
 * and frequencies are read or stepped after IsRadioOn has been asked.
 */
#include "cockpit/king/king_radio_gauges.h"

#include "avionics/radio/comm_radio.h"
#include "avionics/radio/nav_radio.h"
#include "foundation/streams/tagged_stream.h"
#include "render/draw2d/bit_font.h"
#include "shell/controls/control_manager.h"
#include "shell/controls/key_manager.h"
#include "shell/startup/global_fonts.h"
#include "sim/situation.h"

template <class Base> CKingFrequencyFace<Base>::CKingFrequencyFace(const SKingFaceRules& rules) : mRules(rules)
{
    // The keys act only while the face holds the focus.
    const struct {
        uint32_t command;
        CBindingHandler handler;
    } keys[] = {
        {rules.selectKey, bindingHandler<&CKingFrequencyFace::KeySelect>},
        {'ival', bindingHandler<&CKingFrequencyFace::KeyIncrease>},
        {'dval', bindingHandler<&CKingFrequencyFace::KeyDecrease>},
    };
    // A command unknown to the key manager gives a null cell and stays unbound; the other keys
    // still work.
    for (const auto& key : keys) {
        if (int32_t* cell = gKeyManager.FindCellById(STag(key.command)))
            this->mFocusManager->AddBinding(cell, key.handler, 0, 0);
    }
}

template <class Base> int CKingFrequencyFace<Base>::ReadTag(STag tag, CStream& stream)
{
    // Any other tag leaves the pointer null and goes to the base. A subclass that gives 'use_'
    // another meaning must catch it before calling here, as CComplexKingNavRadioGauge does.
    SKingFrequencyField* field = tag == 'use_' ? &mActive : tag == 'stby' ? &mStandby : nullptr;
    if (!field) return Base::ReadTag(tag, stream);
    field->x = this->ReadCoordinate(stream);
    field->y = this->ReadCoordinate(stream);
    return kTagHandled;
}

template <class Base> int CKingFrequencyFace<Base>::EndRead()
{
    // The zones depend on the field positions, so they are computed once the base has finished
    // reading. Without the digit font they are not computed, and ZoneAt then reports no zone.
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
    // GetStandby is asked only where the rules give the face a standby field; its default of 0.0
    // is therefore not drawn.
    if (mRules.standby) mStandby.Draw(*gDigitalFont, GetStandby(), dx, dy);
}

template <class Base> int CKingFrequencyFace<Base>::ZoneAt(int32_t x, int32_t y) const
{
    // The row test uses mActive.y for both fields, so a standby field placed at another height is
    // still clicked in the active field's row.
    if (!gDigitalFont || !kingInRow(*gDigitalFont, mActive.y, y)) return -1;
    if (mActive.InMhz(x)) return kActiveMhz;
    if (mActive.InHundredths(x)) return kActiveHundredths;
    if (!mRules.standby) return -1;
    if (mStandby.InMhz(x)) return kStandbyMhz;
    if (mStandby.InHundredths(x)) return kStandbyHundredths;
    return -1;
}

// The default branch answers for kStandbyHundredths and for any invalid zone, -1 included, so
// callers check ZoneAt's result before coming here.
template <class Base> uint8_t& CKingFrequencyFace<Base>::FlagOf(int zone)
{
    switch (zone) {
    case kActiveMhz: return mActive.mhzFlag;
    case kActiveHundredths: return mActive.hundredthsFlag;
    case kStandbyMhz: return mStandby.mhzFlag;
    default: return mStandby.hundredthsFlag;
    }
}

template <class Base> void CKingFrequencyFace<Base>::Flash(int zone)
{
    // This overwrites kSelected as well. A release on the selected part leaves it flashing, and
    // StepSelected, which looks for kSelected, then ignores it until the select key picks a part
    // again.
    FlagOf(zone) = SKingFrequencyField::kFlash;
    if (!mRules.exclusiveFlash) return;
    if (zone == kActiveMhz) mActive.hundredthsFlag = SKingFrequencyField::kNormal;
    if (zone == kActiveHundredths) mActive.mhzFlag = SKingFrequencyField::kNormal;
}

template <class Base>
int CKingFrequencyFace<Base>::OnMouseDown(int32_t x, int32_t y, int32_t buttons, CEventHandler*& capture)
{
    // A press the base would take that falls in a digit area acts on that
    // digit at its release only: the base's knob would also step the active
    // frequency on the press and on every poll of the held button.
    const bool inBase = this->mKnob.Contains(x, y) || this->mSwap.Contains(x, y);
    if (inBase && this->IsRadioOn() && ZoneAt(x, y) >= 0) {
        capture = this;
        mPressTaken = true;
        return 1;
    }
    const int taken = Base::OnMouseDown(x, y, buttons, capture);
    // Remembers the base's answer, because MouseReleased must act only on a press that was taken.
    mPressTaken = taken != 0;
    return taken;
}

template <class Base> int CKingFrequencyFace<Base>::MouseReleased(int32_t x, int32_t y, int32_t buttons)
{
    // Only a press the base took comes to a release.
    if (!mPressTaken) return 0;
    // Cleared before anything else, so one press can lead to one step at most.
    mPressTaken = false;
    if (this->IsRadioOn()) {
        // The zone is taken from the release point, not from the press: a press on the knob that
        // is let go over the MHz digits steps the MHz.
        const int zone = ZoneAt(x, y);
        if (zone >= 0) {
            StepZone(zone, (buttons & 2) != 0);
            Flash(zone);
        }
    }
    return mRules.baseRelease ? Base::MouseReleased(x, y, buttons) : 0;
}

template <class Base> int CKingFrequencyFace<Base>::MouseOver(int32_t x, int32_t y)
{
    // With the radio off no zone is reported, so the hover is left to the base and no flag
    // changes.
    const int zone = this->IsRadioOn() ? ZoneAt(x, y) : -1;
    if (zone < 0) return Base::MouseOver(x, y);
    // A hover never takes the keyboard's selection away.
    if (FlagOf(zone) != SKingFrequencyField::kSelected) Flash(zone);
    if (!this->mCursor) return Base::MouseOver(x, y);
    if (gSituation) gSituation->ChooseCursor(this->mCursor, this);
    return 1;
}

template <class Base> void CKingFrequencyFace<Base>::TakeFocus()
{
    mActive.Clear();
    mStandby.Clear();
    // Keyboard editing starts at the active MHz, so the increase and decrease keys work before the
    // select key has been pressed.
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

// Hands the cell's current value to the focus manager; an unknown command or a cell holding 0
// clears nothing.
template <class Base> void CKingFrequencyFace<Base>::ClearKey(uint32_t command)
{
    const int32_t* cell = gKeyManager.FindCellById(STag(command));
    if (cell && *cell != 0) this->mFocusManager->ClearKey(*cell);
}

// Looks at the active field alone, since the select key never puts the selection on the standby
// field. A part that merely flashes is not stepped.
template <class Base> void CKingFrequencyFace<Base>::StepSelected(bool down)
{
    if (!this->IsRadioOn()) return;
    if (mActive.mhzFlag == SKingFrequencyField::kSelected) StepZone(kActiveMhz, down);
    else if (mActive.hundredthsFlag == SKingFrequencyField::kSelected) StepZone(kActiveHundredths, down);
}

template <class Base> void CKingFrequencyFace<Base>::IncreaseSelected()
{
    // The key is cleared before the step and even with the radio off, when StepSelected does
    // nothing.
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
    ClearKey(mRules.selectKey);
    // Restarted ahead of the radio test, so a press that is then ignored still counts for the
    // clock.
    const bool afresh = mClock.Restart();
    if (!mRules.selectWithoutRadio && !this->IsRadioOn()) return;
    bool mhz;
    // A fresh start picks the MHz. Otherwise any flag but kNormal marks the current part, flashing
    // included: with the MHz selected or flashing the press selects the hundredths, and the next
    // one returns to the MHz. With both parts normal nothing is selected.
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

// The template's members are defined in this source file, so each base in use needs its
// instantiation here; a face over another base would not link without its own line.
template class CKingFrequencyFace<CNavRadioGauge>;
template class CKingFrequencyFace<CCommRadioGauge>;

// ---------------------------------------------------------------- 'kn53'

// The base's release (re-tune over the knob, swap over the swap rectangle)
// is not this face's.
CBasicKingNavRadioGauge::CBasicKingNavRadioGauge() : CKingFrequencyFace({'anav', true, false, true, false}) { }

CBasicKingNavRadioGauge::~CBasicKingNavRadioGauge() = default;

// The cast checks nothing; it relies on DrawNeedles having asked IsRadioOn first.
double CBasicKingNavRadioGauge::GetStandby() const { return static_cast<CNavRadio*>(mRadio)->GetStandby(); }

void CBasicKingNavRadioGauge::StepZone(int zone, bool down)
{
    // Reached from MouseReleased and StepSelected, both of which test IsRadioOn before the radio
    // is dereferenced.
    stepKingZone(*static_cast<CNavRadio*>(mRadio), zone, down);
}

// ---------------------------------------------------------------- 'kn80'

CComplexKingNavRadioGauge::CComplexKingNavRadioGauge() : CKingFrequencyFace({'anav', false, true, false, true}) { }

CComplexKingNavRadioGauge::~CComplexKingNavRadioGauge() = default;

int CComplexKingNavRadioGauge::ReadTag(STag tag, CStream& stream)
{
    SPoint* point = nullptr;
    switch (tag.getCode()) {
    // The single frequency field is placed by 'frq_' because 'use_' places the in-use waypoint on
    // this face.
    case 'frq_':
        mActive.x = ReadCoordinate(stream);
        mActive.y = ReadCoordinate(stream);
        return kTagHandled;
    case 'nm__': point = &mDistance; break;
    case 'kt__': point = &mSpeed; break;
    case 'min_': point = &mTime; break;
    case 'mode': point = &mMode; break;
    case 'use_': point = &mInUse; break;
    case 'dsp_': point = &mShown; break;
    default: return CKingFrequencyFace::ReadTag(tag, stream);
    }
    point->x = ReadCoordinate(stream);
    point->y = ReadCoordinate(stream);
    return kTagHandled;
}

void CComplexKingNavRadioGauge::SetRadio(CRadio* radio)
{
    // Any radio other than an 'rnav' one is stored as null. The unchecked casts to CRNavRadio and
    // CNavRadio in this class depend on that.
    mRadio = radio && radio->GetTypeTag() == 'rnav' ? dynamic_cast<CRNavRadio*>(radio) : nullptr;
}

void CComplexKingNavRadioGauge::StepZone(int zone, bool down)
{
    stepKingZone(*static_cast<CNavRadio*>(mRadio), zone, down);
}

void CComplexKingNavRadioGauge::DrawNeedles()
{
    CKingFrequencyFace::DrawNeedles();
    if (!IsRadioOn() || !gDigitalFont || !gTinyFont) return;
    CBitFont& digits = *gDigitalFont;
    CBitFont& labels = *gTinyFont;
    const int32_t dx = mDrawOffsetX, dy = mDrawOffsetY;
    // One row under the digits' line height; the labels placed with it sit beneath their values.
    const int32_t below = digits.lineHeight() + 1;
    // Every label in the normal colour (a highlighted hundredths field
    // would otherwise lend its colour to "FRQ").
    CBitFont::setTrueColor(kKingDigitColour.red, kKingDigitColour.green, kKingDigitColour.blue);
    kingDrawText(labels, "FRQ", mActive.x + 10 + dx, mActive.y + below + dy);
    const auto* rnav = static_cast<const CRNavRadio*>(mRadio);
    // One string serves all three values, so each must be drawn before the next call refills it.
    VRKStr text;
    rnav->GetDistanceText(text);
    kingDrawText(digits, text.getText(), mDistance.x + dx, mDistance.y + dy);
    rnav->GetSpeedText(text);
    kingDrawText(digits, text.getText(), mSpeed.x + dx, mSpeed.y + dy);
    rnav->GetTimeText(text);
    kingDrawText(digits, text.getText(), mTime.x + dx, mTime.y + dy);
    kingDrawText(labels, "NM", mDistance.x + 5 + dx, mDistance.y + below + dy);
    // Subtracting the text width aligns the label by its right edge: a width of 8 starts it at 4
    // and ends it at 12 columns from mSpeed.x. "MIN" is aligned the same way to column 10.
    kingDrawText(labels, "KT", mSpeed.x + 12 - labels.getTextWidth("KT") + dx, mSpeed.y + below + dy);
    kingDrawText(labels, "MIN", mTime.x + 10 - labels.getTextWidth("MIN") + dx, mTime.y + below + dy);
    kingDrawText(labels, "VOR", mMode.x + dx, mMode.y + dy);
    for (const SPoint* waypoint : {&mInUse, &mShown}) {
        kingDrawText(digits, "0", waypoint->x + dx, waypoint->y + dy);
        kingDrawText(labels, waypoint == &mInUse ? "USE" : "DSP", waypoint->x + dx, waypoint->y + below + dy);
    }
}

// ---------------------------------------------------------------- 'ky96'

CBasicKingCommRadioGauge::CBasicKingCommRadioGauge() : CKingFrequencyFace({'acom', false, true, true, false}) { }

CBasicKingCommRadioGauge::~CBasicKingCommRadioGauge() = default;

double CBasicKingCommRadioGauge::GetStandby() const { return static_cast<CCommRadio*>(mRadio)->GetStandby(); }

void CBasicKingCommRadioGauge::StepZone(int zone, bool down)
{
    // As on the nav face, the callers have already asked IsRadioOn.
    stepKingZone(*static_cast<CCommRadio*>(mRadio), zone, down);
}
