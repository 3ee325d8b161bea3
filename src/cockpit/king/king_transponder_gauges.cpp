/*
 * Draws two transponder faces and turns clicks and keys into code digits and mode changes. One
 * face works through click areas with their own art, the other through a knob rectangle and digit
 * columns placed by tags. Each picks its radio into mRadio, which is null unless the unit is of
 * the expected kind, and drawing and input then go through that pointer. The four highlight flags,
 * thousands digit first, link the input side to the drawing: the mouse marks a digit as hovered,
 * the keyboard as selected, and StepDigit changes the code for both.
 */
#include "cockpit/king/king_transponder_gauges.h"

#include <algorithm>

#include "avionics/radio/transponder.h"
#include "cockpit/king/king_fields.h"
#include "foundation/streams/tagged_stream.h"
#include "foundation/text/vrk_str.h"
#include "foundation/time/frame_time.h"
#include "render/draw2d/bit_font.h"
#include "shell/startup/global_fonts.h"
#include "sim/situation.h"

namespace {

// The position in this list is the digit's index, 0 for thousands to 3 for ones, and also indexes
// mHighlights and StepDigit's cases. Reordering it would step the wrong digit.
constexpr uint32_t kKT76DigitAreas[] = {'ca01', 'ca02', 'ca03', 'ca04'};
constexpr uint32_t kKT76PressOrder[] = {'ca01', 'ca02', 'ca03', 'ca04', 'ca05', 'ca06', 'ca07', 'ca08', 'ca09', 'ca10',
    'ca11', 'ca12', 'ca13', 'ca14', 'ca15', 'ca16'};
// MouseReleased acts by position in this list: 0 is ident, 1 to 8 the keys 0 to 7, 9 clear, 10 VFR
// and 11 the mode knob. The order must change together with that method.
constexpr uint32_t kKT76ButtonAreas[] = {'ca05', 'ca06', 'ca07', 'ca08', 'ca09', 'ca10', 'ca11', 'ca12', 'ca13', 'ca14',
    'ca15', 'ca16'};
constexpr uint32_t kKT76HelpOrder[] = {'ca01', 'ca02', 'ca03', 'ca04', 'ca06', 'ca07', 'ca08', 'ca09', 'ca10', 'ca11',
    'ca12', 'ca13', 'ca14', 'ca05', 'ca15', 'ca16'};


} // namespace

CBKXPDRKT76Gauge::CBKXPDRKT76Gauge()
    : CGenericRadioGauge({'ca01', 'ca02', 'ca03', 'ca04', 'ca05', 'ca06', 'ca07', 'ca08', 'ca09', 'ca10', 'ca11',
                             'ca12', 'ca13', 'ca14', 'ca15', 'ca16'},
          16, 4, 'atns', false, ESelectKey::kAlways)
{
    // Without a number in 'radi' the first unit is meant; 0 finds none.
    mUnitNumber = 1;
}

CBKXPDRKT76Gauge::~CBKXPDRKT76Gauge() = default;

// The unchecked cast relies on Update, which stores a 'kt76' radio or null.
CBKXPDRKT76Radio* CBKXPDRKT76Gauge::GetTransponder() const { return static_cast<CBKXPDRKT76Radio*>(mRadio); }

bool CBKXPDRKT76Gauge::IsOn() const { return mRadio && mRadio->IsPowered(); }

void CBKXPDRKT76Gauge::Update()
{
    CGenericRadioGauge::Update();
    // Looked up again at each update, so mRadio becomes null as soon as the lookup gives nothing
    // or a unit of another kind.
    CRadio* radio = LookUpRadio();
    mRadio = radio && radio->GetTypeTag() == 'kt76' ? dynamic_cast<CBKXPDRKT76Radio*>(radio) : nullptr;
}

void CBKXPDRKT76Gauge::SetBrightness(float brightness)
{
    CGenericRadioGauge::SetBrightness(brightness);
    // The digit areas are left out because they have no art drawn; their digits come from the
    // font.
    SetAreasBrightness(kKT76ButtonAreas, brightness);
}

void CBKXPDRKT76Gauge::ShowHelp(int32_t x, int32_t y)
{
    if (!ShowAreaHelp(kKT76HelpOrder, x, y)) CGenericRadioGauge::ShowHelp(x, y);
}

// ---------------------------------------------------------------- drawing

void CBKXPDRKT76Gauge::DrawNeedles()
{
    // Runs before the early returns, so the count goes on without a radio or with the power off.
    CountDownFocus();
    CBKXPDRKT76Radio* radio = GetTransponder();
    if (!radio) return;
    const bool on = radio->IsPowered();
    const int32_t x = mX + mDrawOffsetX;
    const int32_t y = mY + mDrawOffsetY;
    for (uint32_t id : kKT76ButtonAreas) {
        const CClickArea* area = GetArea(STag(id));
        // Buttons have one frame for off and one for on, while 'ca16' shows the mode switch's
        // position instead and so turns even without power.
        if (id != 'ca16') {
            area->Draw(x, y, on ? 1 : 0);
            continue;
        }
        // Art with fewer frames than the knob's positions shows its last.
        const int32_t last = std::max(area->GetFrameCount() - 1, 0);
        // With 4 frames last is 3, so position 4 draws frame 3. The max above keeps last at 0 for
        // art without frames, since clamp needs an upper bound no lower than its lower one.
        area->Draw(x, y, std::clamp(radio->GetModeSwitch(), 0, last));
    }
    // Past this point comes what needs power: the texts and lamps. The button art above is drawn
    // either way.
    if (!on || !gDigitalFont) return;
    CBitFont& digits = *gDigitalFont;
    VRKStr text;
    radio->GetAltitudeText(text);
    CBitFont::setTrueColor(kKingDigitColour.red, kKingDigitColour.green, kKingDigitColour.blue);
    kingDrawText(digits, text.getText(), x + 50, y + 8);
    radio->GetCodeText(text);
    // Draws the code with one flag per character, so a hovered or selected digit can stand out.
    kingDrawFlaggedDigits(digits, text.getText(), mHighlights.data(), x + 115, y + 8);
    if (!gTinyFont) return;
    const struct {
        bool lit;
        const char* text;
        int32_t dx, dy;
    } lamps[] = {
        {radio->IsAltitudeLamp2(), "FL", 40, 15},
        {radio->IsOnLamp(), "ON", 80, 13},
        {radio->IsStandbyLamp(), "SBY", 100, 13},
        {radio->IsAltitudeLamp(), "ALT", 80, 6},
        {radio->IsReplyLamp(), "R", 100, 6},
    };
    // Each lamp is asked of the radio on its own, so several labels can show at once.
    for (const auto& lamp : lamps) {
        if (lamp.lit) gTinyFont->drawText(lamp.text, x + lamp.dx, y + lamp.dy, kFontOwnColors, kNoShadow);
    }
}

// ---------------------------------------------------------------- mouse

void CBKXPDRKT76Gauge::StepDigit(int digit, bool up)
{
    CBKXPDRKT76Radio* radio = GetTransponder();
    if (!radio) return;
    // The switch steps one decimal place of the code per call; an index outside 0 to 3 changes
    // nothing.
    switch (digit) {
    case 0: up ? radio->CodeDigitUp1000(0) : radio->CodeDigitDown1000(0); break;
    case 1: up ? radio->CodeDigitUp100(0) : radio->CodeDigitDown100(0); break;
    case 2: up ? radio->CodeDigitUp10(0) : radio->CodeDigitDown10(0); break;
    case 3: up ? radio->CodeDigitUp1(0) : radio->CodeDigitDown1(0); break;
    default: break;
    }
}

int CBKXPDRKT76Gauge::OnMouseDown(int32_t x, int32_t y, int32_t, CEventHandler*& capture)
{
    // Needs a radio but not power, so a press on the mode knob still reaches a set that is
    // switched off.
    if (!mRadio) return 0;
    CClickArea* area = FindArea(kKT76PressOrder, x, y);
    if (!area) return 0;
    const int digit = kingAreaIndex(kKT76DigitAreas, *area);
    if (digit >= 0 && mHighlights[static_cast<size_t>(digit)] != kSelected)
        mHighlights[static_cast<size_t>(digit)] = kHovered;
    mPressed = area;
    // Starting from 0 makes the first MouseHeld with a nonzero frame time go negative and step at
    // once.
    mRepeat = 0;
    NotePress(area);
    capture = this;
    return 1;
}

int CBKXPDRKT76Gauge::MouseHeld(int32_t x, int32_t y, int32_t buttons)
{
    // Off the pressed area the press stays alive but the count stands still; coming back resumes
    // the stepping.
    if (!mPressed || !mPressed->IsHit(x, y)) return 1;
    const int digit = kingAreaIndex(kKT76DigitAreas, *mPressed);
    if (digit < 0) return 1;
    // Counts frame time down: from 0, a frame of 1000 gives -1000, so the digit steps and the
    // count reloads to kDigitRepeat. The next step follows once the frames after it add up to more
    // than that.
    mRepeat -= gFrameTime;
    if (mRepeat < 0) {
        mRepeat = kDigitRepeat;
        // The right button steps up here and any other down, the reverse of
        // CBasicKingTransponderGauge.
        StepDigit(digit, (buttons & 2) != 0);
    }
    return 1;
}

int CBKXPDRKT76Gauge::MouseReleased(int32_t x, int32_t y, int32_t buttons)
{
    CClickArea* pressed = mPressed;
    // Forgotten before the tests below, so the press ends even when the release does nothing.
    mPressed = nullptr;
    CBKXPDRKT76Radio* radio = GetTransponder();
    // A button acts only if it is let go over the area it was pressed on; sliding off cancels it.
    if (!pressed || !radio || !pressed->IsHit(x, y)) return 0;
    static void (CBKXPDRKT76Radio::*const keys[])() = {&CBKXPDRKT76Radio::Key0, &CBKXPDRKT76Radio::Key1,
        &CBKXPDRKT76Radio::Key2, &CBKXPDRKT76Radio::Key3, &CBKXPDRKT76Radio::Key4, &CBKXPDRKT76Radio::Key5,
        &CBKXPDRKT76Radio::Key6, &CBKXPDRKT76Radio::Key7};
    // Digit areas are not in this list and match no branch, as MouseHeld has already stepped them.
    // Example: 'ca06' has index 1 and calls keys[0], Key0; 'ca13' has index 8 and calls Key7. For
    // the mode knob the left button steps down and any other up.
    const int button = kingAreaIndex(kKT76ButtonAreas, *pressed);
    if (button == 0) radio->Ident();
    else if (button >= 1 && button <= 8) (radio->*keys[button - 1])();
    else if (button == 9) radio->Clear();
    else if (button == 10) radio->SetVFR();
    else if (button == 11) (buttons & 1) ? radio->ModeSwitchDown() : radio->ModeSwitchUp();
    return 0;
}

int CBKXPDRKT76Gauge::MouseOver(int32_t x, int32_t y)
{
    if (!mRadio) return CGenericRadioGauge::MouseOver(x, y);
    // Digits react to the hover only with power, while the buttons below show their cursor without
    // it too.
    if (IsOn()) {
        if (CClickArea* digit = FindArea(kKT76DigitAreas, x, y)) {
            uint8_t& flag = mHighlights[static_cast<size_t>(kingAreaIndex(kKT76DigitAreas, *digit))];
            if (flag != kSelected) flag = kHovered;
            return ShowAreaCursor(*digit);
        }
    }
    CClickArea* button = FindArea(kKT76ButtonAreas, x, y);
    return button ? ShowAreaCursor(*button) : 0;
}

// ---------------------------------------------------------------- keys

void CBKXPDRKT76Gauge::StepSelected(int direction)
{
    if (!IsOn()) return;
    // A negative result means that no digit is selected, and the key then changes nothing.
    const int digit = SelectedIn(0, 4);
    if (digit >= 0) StepDigit(digit, direction > 0);
}

void CBKXPDRKT76Gauge::MoveSelection()
{
    if (!IsOn()) return;
    const int digit = SelectedIn(0, 4);
    if (digit < 0) return;
    mHighlights[static_cast<size_t>(digit)] = kNotHighlighted;
    // The modulo wraps the selection from the ones digit back to the thousands: (3 + 1) % 4 is 0.
    // With no digit selected the method has already returned.
    mHighlights[static_cast<size_t>((digit + 1) % 4)] = kSelected;
}

// ---------------------------------------------------------------- 'kt79'

CBasicKingTransponderGauge::CBasicKingTransponderGauge() : CGenericRadioGauge({}, 0, 4, 'atns', false, ESelectKey::kAlways) { }

CBasicKingTransponderGauge::~CBasicKingTransponderGauge() = default;

bool CBasicKingTransponderGauge::IsOn() const { return mRadio && mRadio->IsPowered(); }

int CBasicKingTransponderGauge::ReadTag(STag tag, CStream& stream)
{
    SPoint* point = nullptr;
    switch (tag.getCode()) {
    case 'alt_': point = &mAltitude; break;
    case 'iden': point = &mCode; break;
    case 'mode': point = &mLamps; break;
    case 'knob':
        // The knob takes four coordinates where the other tags take two. Each read advances the
        // stream, so the order left, top, right, bottom is fixed.
        mKnob.left = ReadCoordinate(stream);
        mKnob.top = ReadCoordinate(stream);
        mKnob.right = ReadCoordinate(stream);
        mKnob.bottom = ReadCoordinate(stream);
        return kTagHandled;
    default: return CGenericRadioGauge::ReadTag(tag, stream);
    }
    point->x = ReadCoordinate(stream);
    point->y = ReadCoordinate(stream);
    return kTagHandled;
}

int CBasicKingTransponderGauge::EndRead()
{
    const int result = CGenericRadioGauge::EndRead();
    // Each digit one label-font digit advance wide, one column apart.
    const int32_t advance = gTinyFont ? kingDigitAdvance(*gTinyFont) : 0;
    // Needs the position read from 'iden', hence done after the base's EndRead. With mCode.x 100
    // and an advance of 6 the digits span 100 to 106, 107 to 113, 114 to 120 and 121 to 127. Both
    // ends are inclusive, so the extra column keeps neighbours from overlapping. Without the label
    // font each digit is one column wide.
    int32_t left = mCode.x;
    for (int i = 0; i < 4; ++i) {
        mDigitLeft[i] = left;
        mDigitRight[i] = left + advance;
        left = mDigitRight[i] + 1;
    }
    return result;
}

void CBasicKingTransponderGauge::RequestData()
{
    CRadio* radio = requestRadio(mRequest, mConnection);
    // Anything but an 'xpdr' unit becomes null; the static casts to CTransponder below depend on
    // this.
    mRadio = radio && radio->GetTypeTag() == 'xpdr' ? dynamic_cast<CTransponder*>(radio) : nullptr;
}

bool CBasicKingTransponderGauge::InCodeRow(int32_t y) const
{
    // Without the digit font no row matches, so the code cannot be clicked or hovered.
    return gDigitalFont && kingInRow(*gDigitalFont, mCode.y, y);
}

int CBasicKingTransponderGauge::DigitAt(int32_t x, int32_t y) const
{
    if (!InCodeRow(y)) return -1;
    for (int i = 0; i < 4; ++i) {
        if (x >= mDigitLeft[i] && x <= mDigitRight[i]) return i;
    }
    return -1;
}

void CBasicKingTransponderGauge::DrawNeedles()
{
    auto* radio = static_cast<CTransponder*>(mRadio);
    // Power is not tested here: what an unpowered set shows is up to its own texts and lamp
    // states.
    if (!radio || !gDigitalFont) return;
    const int32_t dx = mDrawOffsetX, dy = mDrawOffsetY;
    VRKStr text;
    radio->GetAltitudeText(text);
    CBitFont::setTrueColor(kKingDigitColour.red, kKingDigitColour.green, kKingDigitColour.blue);
    kingDrawText(*gDigitalFont, text.getText(), mAltitude.x + dx, mAltitude.y + dy);
    radio->GetCodeText(text);
    kingDrawFlaggedDigits(*gDigitalFont, text.getText(), mHighlights.data(), mCode.x + dx, mCode.y + dy);
    if (!gTinyFont) return;
    // Set again so that the labels do not depend on the colour the flagged digits left behind.
    CBitFont::setTrueColor(kKingDigitColour.red, kKingDigitColour.green, kKingDigitColour.blue);
    const struct {
        bool lit;
        const char* text;
        int32_t x, y;
    } lamps[] = {
        {radio->IsAltitudeLamp2(), "FL", mAltitude.x - 10, mAltitude.y + 5},
        {radio->IsOnLamp(), "ON", mLamps.x + 16, mLamps.y - 1},
        {radio->IsStandbyLamp(), "SBY", mLamps.x + 16, mLamps.y + 5},
        {radio->IsAltitudeLamp(), "ALT", mLamps.x, mLamps.y - 1},
        {radio->IsReplyLamp(), "R", mCode.x - 7, mCode.y - 1},
    };
    for (const auto& lamp : lamps) {
        if (lamp.lit) kingDrawText(*gTinyFont, lamp.text, lamp.x + dx, lamp.y + dy);
    }
}

int CBasicKingTransponderGauge::OnMouseDown(int32_t x, int32_t y, int32_t, CEventHandler*& capture)
{
    if (!IsOn()) return 0;
    // The four columns adjoin, so the span from the first left edge to the last right edge covers
    // all digits without a gap.
    const bool onCode = InCodeRow(y) && x >= mDigitLeft[0] && x <= mDigitRight[3];
    if (!mKnob.Contains(x, y) && !onCode) return 0;
    capture = this;
    return 1;
}

// Uses mRadio without a null test; both callers, MouseReleased and StepSelected, ask IsOn first.
void CBasicKingTransponderGauge::StepDigit(int digit, bool up)
{
    switch (digit) {
    case 0: up ? mRadio->DigitUp1000() : mRadio->DigitDown1000(); break;
    case 1: up ? mRadio->DigitUp100() : mRadio->DigitDown100(); break;
    case 2: up ? mRadio->DigitUp10() : mRadio->DigitDown10(); break;
    case 3: up ? mRadio->DigitUp1() : mRadio->DigitDown1(); break;
    default: break;
    }
}

int CBasicKingTransponderGauge::MouseReleased(int32_t x, int32_t y, int32_t buttons)
{
    if (!IsOn()) return 0;
    auto* radio = static_cast<CTransponder*>(mRadio);
    if (mKnob.Contains(x, y)) {
        // The knob's middle divides up from down. With left 10 and right 31 the middle is 20, so x
        // = 21 steps up and x = 20 steps down.
        if ((mKnob.left + mKnob.right) / 2 < x) radio->ModeSwitchUp();
        else radio->ModeSwitchDown();
    }
    const int digit = DigitAt(x, y);
    if (digit >= 0) {
        // The digit under the release point is stepped, wherever the press began: down with the
        // right button, up with any other.
        StepDigit(digit, (buttons & 2) == 0);
        // Replaces a keyboard selection on this digit too, which MouseOver avoids.
        mHighlights[static_cast<size_t>(digit)] = kHovered;
    }
    return 0;
}

int CBasicKingTransponderGauge::MouseOver(int32_t x, int32_t y)
{
    if (mKnob.Contains(x, y) && mCursor) {
        if (gSituation) gSituation->ChooseCursor(mCursor, this);
        return 1;
    }
    const int digit = DigitAt(x, y);
    if (digit < 0) return 0;
    // The flag is set before the cursor test, so a face without a cursor still highlights the
    // digit although it returns 0.
    if (mHighlights[static_cast<size_t>(digit)] != kSelected) mHighlights[static_cast<size_t>(digit)] = kHovered;
    if (!mCursor) return 0;
    if (gSituation) gSituation->ChooseCursor(mCursor, this);
    return 1;
}

void CBasicKingTransponderGauge::TakeFocus()
{
    // Called first, so that the zero set below is the value that remains.
    CGenericRadioGauge::TakeFocus();
    // No count-down ends this face's focus.
    mFocusCountdown = 0;
    mClock.Start();
}

void CBasicKingTransponderGauge::StepSelected(int direction)
{
    if (!IsOn()) return;
    const int digit = SelectedIn(0, 4);
    if (digit >= 0) StepDigit(digit, direction > 0);
}

void CBasicKingTransponderGauge::MoveSelection()
{
    // Restarted before the power test, so a press with the set off still counts for the clock.
    const bool afresh = mClock.Restart();
    if (!IsOn()) return;
    // Read before ClearHighlights wipes the flag it depends on.
    const int digit = SelectedIn(0, 4);
    ClearHighlights();
    // A fresh start or no selection picks the thousands digit; otherwise digit 1 moves on to 2,
    // and 3 wraps to 0.
    mHighlights[static_cast<size_t>(afresh || digit < 0 ? 0 : (digit + 1) % 4)] = kSelected;
}
