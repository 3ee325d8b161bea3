/*
 * Operates the panel face of an automatic direction finder: it draws the digits, buttons and lamps
 * and turns mouse and key input into calls on the radio. Update finds the radio anew and leaves a
 * null pointer when it is missing or of another type, which the other methods test before using
 * it. A press stores the area in mPressed and captures the mouse; holding then repeats steps for
 * digits and the knob, while buttons act on release. The highlight flags are shared by drawing,
 * mouse and keys: 0 to 3 are the active digits, 4 to 7 the standby ones.
 */
#include "cockpit/king/king_adf_gauge.h"

#include "avionics/radio/auto_direction_finder.h"
#include "cockpit/king/king_fields.h"
#include "foundation/text/vrk_str.h"
#include "foundation/time/frame_time.h"
#include "render/draw2d/bit_font.h"
#include "shell/startup/global_fonts.h"

namespace {

constexpr uint32_t kKR87ActiveDigits[] = {'ca01', 'ca02', 'ca03', 'ca04'};
constexpr uint32_t kKR87StandbyDigits[] = {'ca05', 'ca06', 'ca07', 'ca08'};
// The standby digits are left out because OnMouseDown tries them separately, and only in frequency
// mode.
constexpr uint32_t kKR87PressOrder[] = {'ca17', 'ca16', 'ca11', 'ca12', 'ca13', 'ca14', 'ca15', 'ca01', 'ca02', 'ca03',
    'ca04'};
constexpr uint32_t kKR87Controls[] = {'ca11', 'ca12', 'ca13', 'ca14', 'ca15', 'ca16', 'ca17'};
// The position in this list selects the action in MouseReleased, so the order here and the cases
// there must change together.
constexpr uint32_t kKR87Buttons[] = {'ca11', 'ca12', 'ca13', 'ca14', 'ca15'};
constexpr uint32_t kKR87HelpOrder[] = {'ca01', 'ca02', 'ca03', 'ca04', 'ca05', 'ca06', 'ca07', 'ca08', 'ca11', 'ca12',
    'ca13', 'ca14', 'ca15', 'ca16', 'ca17'};


} // namespace

CBKADFKR87Gauge::CBKADFKR87Gauge()
    : CGenericRadioGauge({'ca01', 'ca02', 'ca03', 'ca04', 'ca05', 'ca06', 'ca07', 'ca08', 'ca09', 'ca10', 'ca11',
                             'ca12', 'ca13', 'ca14', 'ca15', 'ca16', 'ca17'},
          17, 8, 'aadf', false, ESelectKey::kAlways)
{
    // Without a number in 'radi' the first unit is meant; 0 finds none.
    mUnitNumber = 1;
}

CBKADFKR87Gauge::~CBKADFKR87Gauge() = default;

// The unchecked cast relies on Update, which stores nothing in mRadio but the result of a
// dynamic_cast to this type. A null radio stays null.
CAutoDirectionFinder* CBKADFKR87Gauge::GetADF() const { return static_cast<CAutoDirectionFinder*>(mRadio); }

bool CBKADFKR87Gauge::IsOn() const { return mRadio && mRadio->IsPowered(); }

// This does not look at the power, so it can be true while IsOn is false.
bool CBKADFKR87Gauge::IsFrequencyMode() const { return mRadio && GetADF()->IsFrequencyMode(); }

void CBKADFKR87Gauge::Update()
{
    CGenericRadioGauge::Update();
    CRadio* radio = LookUpRadio();
    // A radio of another type counts as none, which keeps the cast in GetADF valid.
    mRadio = radio && radio->GetTypeTag() == 'adfr' ? dynamic_cast<CAutoDirectionFinder*>(radio) : nullptr;
}

void CBKADFKR87Gauge::SetBrightness(float brightness)
{
    CGenericRadioGauge::SetBrightness(brightness);
    SetAreasBrightness(kKR87Buttons, brightness);
}

void CBKADFKR87Gauge::ShowHelp(int32_t x, int32_t y)
{
    if (!ShowAreaHelp(kKR87HelpOrder, x, y)) CGenericRadioGauge::ShowHelp(x, y);
}

void CBKADFKR87Gauge::TakeFocus()
{
    CGenericRadioGauge::TakeFocus();
    if (!mRadio) return;
    VRKStr text;
    GetADF()->GetActiveText(text);
    // A leading blank means the thousands digit is not shown, as in " 350", so the selection moves
    // on to the hundreds digit.
    if (text.getText()[0] != ' ') return;
    mHighlights[0] = kNotHighlighted;
    mHighlights[1] = kSelected;
}

// ---------------------------------------------------------------- drawing

void CBKADFKR87Gauge::DrawNeedles()
{
    // This comes before the radio test so that the focus runs down even without a radio.
    CountDownFocus();
    CAutoDirectionFinder* adf = GetADF();
    if (!adf) return;
    const bool on = adf->IsPowered();
    const int32_t x = mX + mDrawOffsetX;
    const int32_t y = mY + mDrawOffsetY;
    // The buttons are drawn with the power off too, using picture 0 instead of 1; digits and lamps
    // need power.
    for (uint32_t id : kKR87Buttons) GetArea(STag(id))->Draw(x, y, on ? 1 : 0);
    if (!on || !gDigitalFont) return;
    CBitFont& digits = *gDigitalFont;
    VRKStr text;
    adf->GetActiveText(text);
    kingDrawFlaggedDigits(digits, text.getText(), mHighlights.data(), x + 30, y + 7);
    adf->GetRightText(text);
    if (adf->IsFrequencyMode()) {
        // The right-hand digits use flags 4 to 7. Outside frequency mode that place holds another
        // text, whose characters cannot be selected, so it is drawn without flags.
        kingDrawFlaggedDigits(digits, text.getText(), mHighlights.data() + 4, x + 95, y + 7);
    } else {
        CBitFont::setTrueColor(kKingDigitColour.red, kKingDigitColour.green, kKingDigitColour.blue);
        digits.drawText(text.getText(), x + 95, y + 7, kFontTrueColor, 0);
    }
    if (!gTinyFont) return;
    CBitFont& labels = *gTinyFont;
    const struct {
        bool lit;
        const char* text;
        int32_t dx, dy;
        bool rightAligned;
    } lamps[] = {
        {adf->IsAntLamp(), "ALT", 10, 5, false},
        {adf->IsADFLamp(), "ADF", 10, 12, false},
        {adf->IsBFOLamp(), "BFO", 70, 5, false},
        {adf->IsFRQLamp(), "FRQ", 70, 12, false},
        {adf->IsFLTLamp(), "FLT", 140, 5, true},
        {adf->IsETLamp(), "ET", 140, 12, true},
    };
    for (const auto& lamp : lamps) {
        if (!lamp.lit) continue;
        // For right-aligned lamps dx is the right edge, so the text width is taken off: a label 12
        // pixels wide at 140 starts at 128.
        const int32_t left = x + lamp.dx - (lamp.rightAligned ? labels.getTextWidth(lamp.text) : 0);
        kingDrawText(labels, lamp.text, left, y + lamp.dy);
    }
}

// ---------------------------------------------------------------- mouse

void CBKADFKR87Gauge::StepDigit(int which, int digit, bool up)
{
    // Digit 0 is the thousands and digit 3 the ones, in the order of the digit area lists; a which
    // of 0 steps the active frequency, any other value the standby one. Other digit numbers do
    // nothing.
    CAutoDirectionFinder* adf = GetADF();
    if (!adf) return;
    if (which == 0) {
        switch (digit) {
        case 0: up ? adf->DigitUp1000() : adf->DigitDown1000(); break;
        case 1: up ? adf->DigitUp100() : adf->DigitDown100(); break;
        case 2: up ? adf->DigitUp10() : adf->DigitDown10(); break;
        case 3: up ? adf->DigitUp1() : adf->DigitDown1(); break;
        default: break;
        }
        return;
    }
    switch (digit) {
    case 0: up ? adf->StandbyDigitUp1000() : adf->StandbyDigitDown1000(); break;
    case 1: up ? adf->StandbyDigitUp100() : adf->StandbyDigitDown100(); break;
    case 2: up ? adf->StandbyDigitUp10() : adf->StandbyDigitDown10(); break;
    case 3: up ? adf->StandbyDigitUp1() : adf->StandbyDigitDown1(); break;
    default: break;
    }
}

int CBKADFKR87Gauge::OnMouseDown(int32_t x, int32_t y, int32_t, CEventHandler*& capture)
{
    if (!mRadio) return 0;
    CClickArea* area = FindArea(kKR87PressOrder, x, y);
    if (!area && IsFrequencyMode()) area = FindArea(kKR87StandbyDigits, x, y);
    if (!area) return 0;
    int digit = kingAreaIndex(kKR87ActiveDigits, *area);
    // Standby positions are shifted by 4 to reach their flags, so 'ca06' is position 1 and flag 5.
    // Buttons and the knob keep a negative digit and touch no flag.
    if (digit < 0 && (digit = kingAreaIndex(kKR87StandbyDigits, *area)) >= 0) digit += 4;
    // A hover mark must not replace the selection, which the keys depend on.
    if (digit >= 0 && mHighlights[static_cast<size_t>(digit)] != kSelected)
        mHighlights[static_cast<size_t>(digit)] = kHovered;
    // Starting from zero makes the first MouseHeld with a positive frame time step at once; the
    // repeat delay applies only after that.
    mRepeat = 0;
    NotePress(area);
    mPressed = area;
    capture = this;
    return 1;
}

int CBKADFKR87Gauge::MouseHeld(int32_t, int32_t, int32_t buttons)
{
    // A held control acts wherever the pointer has gone.
    if (!mPressed || !mRadio) return 1;
    const bool up = (buttons & 2) != 0;
    const int active = kingAreaIndex(kKR87ActiveDigits, *mPressed);
    const int standby = kingAreaIndex(kKR87StandbyDigits, *mPressed);
    const bool knob = mPressed->GetTag() == 'ca17';
    // Buttons do nothing while held; their action waits for the release.
    if (active < 0 && standby < 0 && !knob) return 1;
    mRepeat -= gFrameTime;
    if (mRepeat >= 0) return 1;
    // The delay is set afresh rather than added to, so a long frame gives one step and no burst of
    // missed ones.
    mRepeat = knob ? kKnobRepeat : kDigitRepeat;
    if (knob) up ? mRadio->StepUp(0.0) : mRadio->StepDown(0.0);
    else if (active >= 0) StepDigit(0, active, up);
    else StepDigit(1, standby, up);
    return 1;
}

int CBKADFKR87Gauge::MouseReleased(int32_t, int32_t, int32_t)
{
    CClickArea* pressed = mPressed;
    // The press is cleared before the radio is tested, so a radio lost during the press leaves no
    // area held.
    mPressed = nullptr;
    mRepeat = 0;
    CAutoDirectionFinder* adf = GetADF();
    if (!pressed || !adf) return 0;
    // A button acts wherever it is released.
    switch (kingAreaIndex(kKR87Buttons, *pressed)) {
    case 0: adf->PressADF(); break;
    case 1: adf->PressBFO(); break;
    case 2: adf->PressFRQ(); break;
    case 3: adf->PressFLTET(); break;
    case 4: adf->PressSetReset(); break;
    default: break;
    }
    return 0;
}

int CBKADFKR87Gauge::MouseOver(int32_t x, int32_t y)
{
    if (!mRadio) return CGenericRadioGauge::MouseOver(x, y);
    // Digits react to the pointer only with the power on, but the controls below keep their cursor
    // when it is off.
    if (IsOn()) {
        CClickArea* digit = FindArea(kKR87ActiveDigits, x, y);
        int index = digit ? kingAreaIndex(kKR87ActiveDigits, *digit) : -1;
        if (!digit && IsFrequencyMode() && (digit = FindArea(kKR87StandbyDigits, x, y)))
            index = kingAreaIndex(kKR87StandbyDigits, *digit) + 4;
        if (digit) {
            uint8_t& flag = mHighlights[static_cast<size_t>(index)];
            if (flag != kSelected) flag = kHovered;
            return ShowAreaCursor(*digit);
        }
    }
    CClickArea* control = FindArea(kKR87Controls, x, y);
    return control ? ShowAreaCursor(*control) : 0;
}

// ---------------------------------------------------------------- keys

void CBKADFKR87Gauge::StepSelected(int direction)
{
    if (!IsOn()) return;
    // Only the four active digits are searched, so the keys never step a standby digit.
    const int digit = SelectedIn(0, 4);
    if (digit >= 0) StepDigit(0, digit, direction > 0);
}

void CBKADFKR87Gauge::MoveSelection()
{
    if (!IsOn()) return;
    const int digit = SelectedIn(0, 4);
    if (digit < 0) return;
    mHighlights[static_cast<size_t>(digit)] = kNotHighlighted;
    // The selection wraps within the active digits: after digit 3 comes (3 + 1) % 4 = 0.
    mHighlights[static_cast<size_t>((digit + 1) % 4)] = kSelected;
}
