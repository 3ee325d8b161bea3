/*
 * Runs the transponder face: two rows of four code digits, lamps, buttons and a mode knob.
 * RequestData stores the radio, and the other methods reach it through Transponder(), which may be
 * null. One index from 0 to 7 links digit areas, highlights and code digits, with the active row
 * first and the standby row from 4. Digits, mode, ident and VFR act at the press, while test and
 * tune capture the mouse and work through MouseHeld until the release. Keys change the selected
 * digit through the same StepDigit as the mouse.
 */
#include "cockpit/radios/generic_transponder_gauge.h"

#include <algorithm>

#include "avionics/radio/transponder.h"
#include "foundation/text/vrk_str.h"
#include "foundation/time/frame_time.h"
#include "render/draw2d/bit_font.h"
#include "shell/startup/global_fonts.h"

namespace {

// The press order.
constexpr uint32_t kTransponderPressOrder[] = {'ida1', 'ida2', 'ida3', 'ida4', 'idb1', 'idb2', 'idb3', 'idb4',
    'test', 'mode', 'tune', 'idnt', 'vfr_'};
// Hover, help and brightness use this list; where buttons overlap, the earlier one wins.
constexpr uint32_t kTransponderButtons[] = {'vfr_', 'idnt', 'test', 'mode', 'tune'};
// The position in this list is also the highlight index, and DrawCode and StepDigit split it into
// row and digit, so the order must stay.
constexpr uint32_t kTransponderDigits[] = {'ida1', 'ida2', 'ida3', 'ida4', 'idb1', 'idb2', 'idb3', 'idb4'};

// The digit (0 to 7) of a digit area, -1 for another area.
int digitOf(const CClickArea& area)
{
    for (int i = 0; i < CGenericTransponderGauge::kDigits; ++i) {
        if (area.GetTag() == kTransponderDigits[i]) return i;
    }
    return -1;
}

} // namespace

// The first 13 areas move with the gauge. The last three, the lamps, only supply the corners at
// which their texts are drawn, so a new working area must go before them.
CGenericTransponderGauge::CGenericTransponderGauge()
    : CGenericRadioGauge({'ida1', 'ida2', 'ida3', 'ida4', 'idb1', 'idb2', 'idb3', 'idb4', 'vfr_', 'idnt', 'test',
                             'mode', 'tune', 'rply', 'alt_', 'stby'},
          13, kDigits, 'atns', false)
{
}

// The unchecked cast relies on RequestData storing nothing but a CTransponder or null in mRadio.
CTransponder* CGenericTransponderGauge::Transponder() const { return static_cast<CTransponder*>(mRadio); }

void CGenericTransponderGauge::RequestData()
{
    CGenericRadioGauge::RequestData();
    mRadio = dynamic_cast<CTransponder*>(LookUpRadio());
}

void CGenericTransponderGauge::ShowHelp(int32_t x, int32_t y)
{
    if (!ShowAreaHelp(kTransponderButtons, x, y)) CGenericRadioGauge::ShowHelp(x, y);
}

void CGenericTransponderGauge::SetBrightness(float brightness)
{
    CGenericRadioGauge::SetBrightness(brightness);
    SetAreasBrightness(kTransponderButtons, brightness);
}

int CGenericTransponderGauge::MouseOver(int32_t x, int32_t y)
{
    int answer = 0;
    if (HoverDigitOrButton(kTransponderDigits, kTransponderButtons, x, y, answer)) return answer;
    return CGenericRadioGauge::MouseOver(x, y);
}

// ---------------------------------------------------------------- knob

int32_t CGenericTransponderGauge::ModeFrame(int32_t position, int32_t frames)
{
    int32_t frame = 0;
    if (position == 1 || position == 2) frame = 1;
    else if (position >= 3) frame = position >= 4 && frames == 4 ? position - 3 : position - 2;
    // Art with fewer frames than the positions shows its last one.
    return std::clamp(frame, 0, std::max(frames - 1, 0));
}

// The knob rests only at 0, 3, 5 and 6 and stops at both ends. Turning right from 0 gives 1, which
// moves on to 3; from 3 it gives 4, which moves on to 5. Turning left from 5 gives 4 and so 3, and
// from 3 it gives 2 and so 0.
int32_t CGenericTransponderGauge::NextModePosition(int32_t position, bool right)
{
    if (right) {
        position = std::min(position + 1, 6);
        if (position == 4) return 5;
        if (position == 1 || position == 2) return 3;
        return position;
    }
    position = std::max(position - 1, 0);
    if (position == 4) return 3;
    if (position == 1 || position == 2) return 0;
    return position;
}

// ---------------------------------------------------------------- drawing

void CGenericTransponderGauge::DrawCode(int32_t which, int first, const SRadioColour& plain, int32_t x, int32_t y)
{
    VRKStr text;
    Transponder()->GetFrequencyText(text, which);
    const char* characters = text.getText();
    for (int i = 0; i < 4 && characters[i]; ++i) {
        const CClickArea* area = GetArea(STag(kTransponderDigits[first + i]));
        const bool lit = mHighlights[static_cast<size_t>(first + i)] != kNotHighlighted;
        DrawGlyph(characters[i], x + area->Left(), y + area->Top(), lit ? kRadioHighlightColour : plain);
    }
}

void CGenericTransponderGauge::DrawNeedles()
{
    CTransponder* transponder = Transponder();
    const bool on = transponder && transponder->IsPowered();
    // Counts down whether or not the radio is powered, so the focus can end on a dark face.
    CountDownFocus();
    const int32_t x = mX + mDrawOffsetX;
    const int32_t y = mY + mDrawOffsetY;
    if (on) {
        // The code in use is drawn bright and the other dim, so the two rows swap colours when
        // index 1 is active.
        const bool standbySelected = transponder->GetActiveCodeIndex() == 1;
        DrawCode(0, 0, standbySelected ? kRadioDimColour : kRadioDigitColour, x, y);
        if (!IsEmptyRect(*GetArea('idb1'))) DrawCode(1, 4, standbySelected ? kRadioDigitColour : kRadioDimColour, x, y);
        const struct {
            uint32_t area;
            bool lit;
            const char* text;
        } lamps[] = {
            {'stby', transponder->IsStandbyLamp(), "SBY"},
            {'rply', transponder->IsReplyLamp(), "R"},
            {'alt_', transponder->IsAltitudeLamp(), "ALT"},
        };
        for (const auto& lamp : lamps) {
            const CClickArea* area = GetArea(STag(lamp.area));
            // A lamp needs its signal, an area with some width and height, and a loaded font.
            if (!lamp.lit || IsEmptyRect(*area) || !gTinyFont) continue;
            CBitFont::setTrueColor(kRadioDigitColour.red, kRadioDigitColour.green, kRadioDigitColour.blue);
            gTinyFont->drawText(lamp.text, x + area->Left(), y + area->Top(), kFontTrueColor, kNoShadow);
        }
    }
    for (uint32_t id : {'vfr_', 'idnt', 'test'}) GetArea(STag(id))->Draw(x, y, on ? 1 : 0);
    const CClickArea* knob = GetArea('mode');
    // The knob keeps showing its position with the power off; without a transponder it shows
    // position 0.
    knob->Draw(x, y, ModeFrame(transponder ? transponder->GetModeSwitch() : 0, knob->GetFrameCount()));
    GetArea('tune')->Draw(x, y, -1);
    // Must follow DrawCode, which still needs the hover marks.
    EndHover();
}

// ---------------------------------------------------------------- mouse

void CGenericTransponderGauge::StepDigit(int32_t which, int digit, int direction)
{
    CTransponder* transponder = Transponder();
    if (!transponder) return;
    const bool up = direction > 0;
    switch (digit) {
    case 0: up ? transponder->CodeDigitUp1000(which) : transponder->CodeDigitDown1000(which); break;
    case 1: up ? transponder->CodeDigitUp100(which) : transponder->CodeDigitDown100(which); break;
    case 2: up ? transponder->CodeDigitUp10(which) : transponder->CodeDigitDown10(which); break;
    case 3: up ? transponder->CodeDigitUp1(which) : transponder->CodeDigitDown1(which); break;
    default: break;
    }
}

int CGenericTransponderGauge::OnMouseDown(int32_t x, int32_t y, int32_t buttons, CEventHandler*& capture)
{
    CTransponder* transponder = Transponder();
    if (!transponder) return 0;
    CClickArea* area = FindArea(kTransponderPressOrder, x, y);
    if (!area) return 0;
    const bool left = (buttons & 1) != 0;
    const int digit = digitOf(*area);
    if (digit >= 0) {
        NotePress(area);
        // For 'idb3' the index is 6, so the row is 6 / 4 = 1 (standby) and the digit 6 % 4 = 2
        // (tens). The left button steps down even when the right one is held too.
        StepDigit(digit / 4, digit % 4, left ? -1 : 1);
        // Without a capture, one press makes exactly one step.
        return 0;
    }
    switch (area->GetTag().getCode()) {
    case 'mode':
        NotePress(area);
        transponder->SetModeSwitch(NextModePosition(transponder->GetModeSwitch(), !left));
        return 0;
    case 'test':
    case 'tune':
        NotePress(area);
        mPressed = area;
        capture = this;
        return 1;
    case 'idnt': transponder->Ident(); return 0;
    case 'vfr_': transponder->SetVFR(); return 0;
    default: return 0;
    }
}

int CGenericTransponderGauge::MouseHeld(int32_t x, int32_t y, int32_t buttons)
{
    if (!mPressed) return 0;
    CTransponder* transponder = Transponder();
    // Off the area the hold goes on without acting; a test already started lasts until the
    // release.
    if (!transponder || !mPressed->IsHit(x, y)) return 1;
    if (mPressed->GetTag() == 'test') {
        transponder->SetTest(true);
    } else if (mPressed->GetTag() == 'tune') {
        // This counter runs down, unlike the one of the comm and nav faces. It stands at 0 before
        // a press, so the first held frame takes it below 0 and seeks at once; after that a seek
        // waits for kTunePeriod to run out.
        mRepeat -= gFrameTime;
        if (mRepeat < 0) {
            mRepeat = kTunePeriod;
            if (buttons & 1) transponder->FractionSeekDown();
            else transponder->FractionSeekUp();
        }
    }
    return 1;
}

int CGenericTransponderGauge::MouseReleased(int32_t, int32_t, int32_t)
{
    // The test ends wherever the pointer is, as it may have left the button by then.
    if (mPressed && mRadio && mPressed->GetTag() == 'test') mRadio->SetTest(false);
    mPressed = nullptr;
    // Without the reset, the next press of 'tune' would first wait out the rest of the old period.
    mRepeat = 0;
    return 0;
}

// ---------------------------------------------------------------- keys

void CGenericTransponderGauge::StepSelected(int direction)
{
    // A row without a selected digit stays at -1 and is not stepped.
    int active = -1, standby = -1;
    SelectedDigits(4, active, standby);
    if (active >= 0) StepDigit(0, active, direction);
    if (standby >= 0) StepDigit(1, standby, direction);
}

// The standby row joins the cycle only when 'idb1' has a rectangle, the same condition under which
// DrawNeedles draws it.
void CGenericTransponderGauge::MoveSelection() { MoveDigitSelection(4, *GetArea('idb1')); }
