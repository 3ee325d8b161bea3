/*
 * A radio face that draws a direction finder's active and standby frequencies digit by digit and
 * lets the mouse or a digit selection step them. RequestData sets the receiver the other methods
 * work on, and without one they draw and step nothing. A press on a digit, the tune knob or the
 * test button only records the area and captures the mouse; the work happens in MouseHeld and ends
 * in MouseReleased. Held digits and selected digits meet in StepDigit, which calls the receiver's
 * step for that place.
 */
#include "cockpit/radios/generic_adf_gauge.h"

#include "avionics/radio/auto_direction_finder.h"
#include "foundation/text/vrk_str.h"
#include "foundation/time/frame_time.h"
#include "render/draw2d/bit_font.h"

namespace {

// The order carries meaning: the first ten entries are the active row and then the standby row, so
// an index divided by five gives the row and the remainder the place. Drawing, hovering and
// stepping all depend on it.
constexpr uint32_t kADFPressOrder[] = {'dga1', 'dga2', 'dga3', 'dga4', 'dga5', 'dgb1', 'dgb2', 'dgb3', 'dgb4', 'dgb5',
    'test', 'mode', 'tune', 'stor', 'xfer'};
constexpr uint32_t kADFButtons[] = {'stor', 'xfer', 'test', 'mode', 'tune'};
constexpr int kADFDigitAreas = 2 * CGenericADFRadioGauge::kDigitsPerRow;

} // namespace

CGenericADFRadioGauge::CGenericADFRadioGauge()
    : CGenericRadioGauge({'dga1', 'dga2', 'dga3', 'dga4', 'dga5', 'dgb1', 'dgb2', 'dgb3', 'dgb4', 'dgb5', 'mode',
                             'tune', 'xfer', 'test', 'stor'},
          15, kADFDigitAreas, 'aadf', true)
{
}

// The unchecked cast relies on RequestData, which stores in mRadio only what passed its
// dynamic_cast, or null.
CAutoDirectionFinder* CGenericADFRadioGauge::Receiver() const { return static_cast<CAutoDirectionFinder*>(mRadio); }

void CGenericADFRadioGauge::RequestData()
{
    CGenericRadioGauge::RequestData();
    // Runs after the base call so that this result is the one that stays. A radio of another type
    // becomes null, and the face goes blank.
    mRadio = dynamic_cast<CAutoDirectionFinder*>(LookUpRadio());
}

void CGenericADFRadioGauge::ShowHelp(int32_t x, int32_t y)
{
    if (!ShowAreaHelp(kADFButtons, x, y)) CGenericRadioGauge::ShowHelp(x, y);
}

void CGenericADFRadioGauge::SetBrightness(float brightness)
{
    CGenericRadioGauge::SetBrightness(brightness);
    SetAreasBrightness(kADFButtons, brightness);
}

int CGenericADFRadioGauge::MouseOver(int32_t x, int32_t y)
{
    int answer = 0;
    if (HoverDigitOrButton(std::span(kADFPressOrder).first(kADFDigitAreas), kADFButtons, x, y, answer)) return answer;
    return CGenericRadioGauge::MouseOver(x, y);
}

// ---------------------------------------------------------------- drawing

void CGenericADFRadioGauge::DrawFrequency(int32_t which, int32_t x, int32_t y)
{
    // Not tested for null here: DrawNeedles, the only caller, has already returned if there is no
    // radio.
    CAutoDirectionFinder* receiver = Receiver();
    VRKStr text;
    receiver->GetNavFrequencyText(text, which);
    const char* characters = text.getText();
    // The highlights of both rows lie in one array, the standby row starting at index 5.
    const int first = which == 0 ? 0 : kDigitsPerRow;
    const SRadioColour& plain = which == 1 && (mFaceFlags & kDimStandby) ? kRadioDimColour : kRadioDigitColour;
    auto colourOf = [&](int digit) -> const SRadioColour& {
        return mHighlights[static_cast<size_t>(first + digit)] != kNotHighlighted ? kRadioHighlightColour : plain;
    };
    // Leading zeros are left out; a blank counts as drawn, so " 350" keeps
    // its zero.
    bool drawn = false;
    int length = 0;
    for (; length < 4 && characters[length]; ++length) {
        // A skipped zero still uses up its place: "0350" draws 3, 5 and 0 at the second to fourth
        // areas and leaves the first one empty.
        if (characters[length] == '0' && !drawn) continue;
        drawn = true;
        const CClickArea* area = GetArea(STag(kADFPressOrder[first + length]));
        DrawGlyph(characters[length], x + area->Left(), y + area->Top(), colourOf(length));
    }
    const CClickArea* tenths = GetArea(STag(kADFPressOrder[first + 4]));
    if (!receiver->IsTenths() || IsEmptyRect(*tenths)) return;
    const int32_t left = x + tenths->Left();
    const int32_t top = y + tenths->Top();
    const int advance = DrawGlyph('.', left, top, colourOf(4));
    // In "0350.5" the point is character 4 and the tenths digit character 5, drawn to the right of
    // the point by the point's own width. Testing the length first keeps a shorter text from being
    // read past its end.
    if (length == 4 && characters[4] && characters[5]) DrawGlyph(characters[5], left + advance, top, colourOf(4));
}

void CGenericADFRadioGauge::DrawNeedles()
{
    // Comes before the power test, so the countdown goes on even while the radio is off.
    CountDownFocus();
    if (!mRadio || !mRadio->IsPowered()) return;
    const int32_t x = mX + mDrawOffsetX;
    const int32_t y = mY + mDrawOffsetY;
    DrawFrequency(0, x, y);
    if (!IsEmptyRect(*GetArea('dgb1'))) DrawFrequency(1, x, y);
    GetArea('mode')->Draw(x, y, -1);
    GetArea('tune')->Draw(x, y, -1);
    EndHover();
}

// ---------------------------------------------------------------- mouse

void CGenericADFRadioGauge::StepDigit(int32_t which, int position, int direction)
{
    CAutoDirectionFinder* receiver = Receiver();
    if (!receiver) return;
    const bool up = direction > 0;
    if (which == 0) {
        switch (position) {
        case 0: up ? receiver->DigitUp1000() : receiver->DigitDown1000(); break;
        case 1: up ? receiver->DigitUp100() : receiver->DigitDown100(); break;
        case 2: up ? receiver->DigitUp10() : receiver->DigitDown10(); break;
        case 3: up ? receiver->DigitUp1() : receiver->DigitDown1(); break;
        case 4: up ? receiver->FractionUp() : receiver->FractionDown(); break;
        default: break;
        }
        return;
    }
    switch (position) {
    case 0: up ? receiver->StandbyDigitUp1000() : receiver->StandbyDigitDown1000(); break;
    case 1: up ? receiver->StandbyDigitUp100() : receiver->StandbyDigitDown100(); break;
    case 2: up ? receiver->StandbyDigitUp10() : receiver->StandbyDigitDown10(); break;
    case 3: up ? receiver->StandbyDigitUp1() : receiver->StandbyDigitDown1(); break;
    case 4: up ? receiver->StandbyFractionUp() : receiver->StandbyFractionDown(); break;
    default: break;
    }
}

int CGenericADFRadioGauge::OnMouseDown(int32_t x, int32_t y, int32_t buttons, CEventHandler*& capture)
{
    CAutoDirectionFinder* receiver = Receiver();
    if (!receiver) return 0;
    CClickArea* area = FindArea(kADFPressOrder, x, y);
    if (!area) return 0;
    const uint32_t id = area->GetTag().getCode();
    if (id == 'stor' || id == 'xfer') return 0;
    NotePress(area);
    // The mode knob acts once per press and takes no capture, so holding it does not repeat.
    if (id == 'mode') {
        // The frame shows the mode the receiver took.
        if (buttons & 1) area->SetFrame(receiver->ModeDown());
        else if (buttons & 2) area->SetFrame(receiver->ModeUp());
        return 0;
    }
    // Nothing is stepped yet. Capturing the mouse and remembering the area hand the press over to
    // MouseHeld.
    mPressed = area;
    capture = this;
    return 1;
}

int CGenericADFRadioGauge::MouseHeld(int32_t x, int32_t y, int32_t buttons)
{
    CAutoDirectionFinder* receiver = Receiver();
    // Off the pressed area the repeat timer stands still, but the press is kept, so stepping
    // resumes when the pointer comes back.
    if (!receiver || !mPressed || !mPressed->IsHit(x, y)) return 1;
    const uint32_t id = mPressed->GetTag().getCode();
    if (id == 'test') {
        receiver->SetTest(true);
        return 1;
    }
    const bool tune = id == 'tune';
    // MouseReleased leaves the timer at 0, so a new press steps on the first held frame in which
    // time has passed. After that a full period must be used up and gone below zero: at 4096 units
    // a frame, a digit's 20480 reach 0 after five frames and the sixth steps.
    mRepeat -= gFrameTime;
    if (mRepeat >= 0) return 1;
    mRepeat = tune ? kTunePeriod : kDigitPeriod;
    if (tune) {
        double frequency = receiver->GetFrequency(0);
        if (buttons & 1) frequency -= 1.0;
        else if (buttons & 2) frequency += 1.0;
        receiver->Tune(frequency, nullptr);
        return 1;
    }
    for (int i = 0; i < kADFDigitAreas; ++i) {
        // 'dgb2' has index 6, which gives row 1 and place 1: the hundreds of the standby
        // frequency.
        if (id == kADFPressOrder[i]) StepDigit(i / kDigitsPerRow, i % kDigitsPerRow, (buttons & 2) ? 1 : -1);
    }
    return 1;
}

int CGenericADFRadioGauge::MouseReleased(int32_t, int32_t, int32_t)
{
    // Testing is ended here whether or not the pointer is still over the button.
    if (mPressed && mRadio && mPressed->GetTag() == 'test') mRadio->SetTest(false);
    mPressed = nullptr;
    mRepeat = 0;
    return 0;
}

// ---------------------------------------------------------------- keys

void CGenericADFRadioGauge::StepSelected(int direction)
{
    int active = -1, standby = -1;
    // -1 means no digit selected in that row. The rows are tested separately, so a step can reach
    // either one, both or neither.
    SelectedDigits(kDigitsPerRow, active, standby);
    if (active >= 0) StepDigit(0, active, direction);
    if (standby >= 0) StepDigit(1, standby, direction);
}

void CGenericADFRadioGauge::MoveSelection() { MoveDigitSelection(kDigitsPerRow, *GetArea('dgb1')); }
