/*
 * Runs the comm and nav radio faces, which share their drawing and input and differ in the table
 * of radio calls, repeat period, select key and accepted radio class. Update refreshes mRadio,
 * null when no radio of the right class is found; drawing and input test it first, because the
 * step and draw helpers dereference it unchecked. A press stores mPressed and takes the capture,
 * held polls step or test, and the release transfers or ends the test and drops mPressed. Keys
 * tune the group marked in mHighlights through the same StepGroup as the mouse.
 */
#include "cockpit/radios/generic_comm_nav_gauge.h"

#include "avionics/radio/comm_radio.h"
#include "avionics/radio/nav_radio.h"
#include "foundation/text/vrk_str.h"
#include "foundation/time/frame_time.h"

namespace {

// The press, hover and help order of the areas.
constexpr uint32_t kFrequencyAreas[] = {'ca01', 'ca02', 'ca03', 'ca04', 'ca05', 'ca06', 'ca07'};

// Entries match SFrequencyOperations by position: text, whole up, whole down, fraction up,
// fraction down, transfer. The four step entries share one type, so swapping two still compiles
// but tunes the wrong way or the wrong group.
constexpr SFrequencyOperations kCommOperations{
    [](const CRadio& radio, VRKStr& out, int32_t which) { radio.GetCommFrequencyText(out, which); },
    [](CRadio& radio, int32_t which) { radio.CommMHzUp(which); },
    [](CRadio& radio, int32_t which) { radio.CommMHzDown(which); },
    [](CRadio& radio, int32_t which) { radio.CommKHzUp(which); },
    [](CRadio& radio, int32_t which) { radio.CommKHzDown(which); },
    [](CRadio& radio) { radio.SwapComm(); }};
constexpr SFrequencyOperations kNavOperations{
    [](const CRadio& radio, VRKStr& out, int32_t which) { radio.GetNavFrequencyText(out, which); },
    [](CRadio& radio, int32_t which) { radio.NavMHzUp(which); },
    [](CRadio& radio, int32_t which) { radio.NavMHzDown(which); },
    [](CRadio& radio, int32_t which) { radio.NavKHzUp(which); },
    [](CRadio& radio, int32_t which) { radio.NavKHzDown(which); },
    [](CRadio& radio) { radio.SwapNav(); }};

} // namespace

// All seven areas move with the gauge. There is one highlight per group, so highlights 0 to 3 line
// up with EGroup and with 'ca01' to 'ca04'; the index arithmetic below relies on that.
CGenericFrequencyGauge::CGenericFrequencyGauge(uint32_t selectKey, int32_t repeatPeriod,
    const SFrequencyOperations& operations)
    : CGenericRadioGauge({'ca01', 'ca02', 'ca03', 'ca04', 'ca05', 'ca06', 'ca07'}, 7, kGroupCount, selectKey, true)
    , mRepeatPeriod(repeatPeriod)
    , mOperations(operations)
{
}

// A direction of 0 or less steps down. The caller must have tested mRadio.
void CGenericFrequencyGauge::StepWhole(int32_t which, int direction)
{
    (direction > 0 ? mOperations.wholeUp : mOperations.wholeDown)(*mRadio, which);
}

void CGenericFrequencyGauge::StepFraction(int32_t which, int direction)
{
    (direction > 0 ? mOperations.fractionUp : mOperations.fractionDown)(*mRadio, which);
}

void CGenericFrequencyGauge::Update()
{
    CGenericRadioGauge::Update();
    // LookUpRadio does not check the radio's class; Accept turns one of another class into null,
    // so the rest of the face needs only a null test.
    mRadio = Accept(LookUpRadio());
}

void CGenericFrequencyGauge::ShowHelp(int32_t x, int32_t y)
{
    if (!ShowAreaHelp(kFrequencyAreas, x, y)) CGenericRadioGauge::ShowHelp(x, y);
}

int CGenericFrequencyGauge::MouseOver(int32_t x, int32_t y)
{
    if (!mRadio) return CGenericRadioGauge::MouseOver(x, y);
    CClickArea* area = FindArea(kFrequencyAreas, x, y);
    if (!area) return CGenericRadioGauge::MouseOver(x, y);
    // The area codes run in sequence, so the difference is the area's index: 'ca03' gives 2,
    // kStandbyWhole. Indexes 4 to 6 have no highlight and only show their cursor. A selected group
    // keeps its mark, since EndHover would wipe a hover mark and the selection with it.
    const int index = static_cast<int>(area->GetTag().getCode() - 'ca01');
    if (index < kGroupCount && mHighlights[static_cast<size_t>(index)] != kSelected)
        mHighlights[static_cast<size_t>(index)] = kHovered;
    return ShowAreaCursor(*area);
}

// ---------------------------------------------------------------- drawing

void CGenericFrequencyGauge::DrawFrequency(int32_t which, const CClickArea& corner, int32_t x, int32_t y)
{
    VRKStr text;
    mOperations.text(*mRadio, text, which);
    const uint8_t whole = mHighlights[which == 0 ? kActiveWhole : kStandbyWhole];
    const uint8_t fraction = mHighlights[which == 0 ? kActiveFraction : kStandbyFraction];
    const SRadioColour& plain = which == 1 && (mFaceFlags & kDimStandby) ? kRadioDimColour : kRadioDigitColour;
    int32_t at = x + corner.Left();
    const int32_t top = y + corner.Top();
    // A shorter text ends where it ends; each character keeps the colour
    // role of its position.
    const char* characters = text.getText();
    // At most six characters are drawn, so a text of 118.025 would show as 118.02.
    for (int i = 0; i < 6 && characters[i]; ++i) {
        const SRadioColour* colour = &plain;
        // Any nonzero mark lights the group, hovered or selected; the character at index 3 always
        // stays plain.
        if (i < 3) colour = whole ? &kRadioHighlightColour : &plain;
        else if (i > 3) colour = fraction ? &kRadioHighlightColour : &plain;
        at += DrawGlyph(characters[i], at, top, *colour);
    }
}

void CGenericFrequencyGauge::DrawNeedles()
{
    // This comes before the radio test so that the focus also times out while the radio is off or
    // absent.
    CountDownFocus();
    if (!mRadio || !mRadio->IsPowered()) return;
    const int32_t x = mX + mDrawOffsetX;
    const int32_t y = mY + mDrawOffsetY;
    // The constructor creates these areas, so GetArea finds them; a frequency whose area has no
    // width or no height is left out.
    if (const CClickArea* active = GetArea('ca01'); !IsEmptyRect(*active)) DrawFrequency(0, *active, x, y);
    if (const CClickArea* standby = GetArea('ca03'); !IsEmptyRect(*standby)) DrawFrequency(1, *standby, x, y);
    if (const CClickArea* transfer = GetArea('ca06'); transfer->GetFrameCount() > 0) transfer->Draw(x, y, 1);
    EndHover();
}

// ---------------------------------------------------------------- mouse

int CGenericFrequencyGauge::OnMouseDown(int32_t x, int32_t y, int32_t, CEventHandler*& capture)
{
    if (!mRadio) return 0;
    mRepeat = kFirstRepeat;
    CClickArea* area = FindArea(kFrequencyAreas, x, y);
    if (!area) return 0;
    // This may run OnDoubleClick at once; the press then still goes on as a held one.
    NotePress(area);
    mPressed = area;
    capture = this;
    return 1;
}

void CGenericFrequencyGauge::StepGroup(int group, int direction)
{
    // The keys pass -1 when no group is selected; it falls to the default and steps nothing.
    switch (group) {
    case kActiveWhole: StepWhole(0, direction); break;
    case kActiveFraction: StepFraction(0, direction); break;
    case kStandbyWhole: StepWhole(1, direction); break;
    case kStandbyFraction: StepFraction(1, direction); break;
    default: break;
    }
}

int CGenericFrequencyGauge::MouseHeld(int32_t x, int32_t y, int32_t buttons)
{
    if (!mPressed) return 0;
    // Off the pressed area the hold continues, but nothing steps and the repeat counter stands
    // still.
    if (!mRadio || !mPressed->IsHit(x, y)) return 1;
    const uint32_t id = mPressed->GetTag().getCode();
    const bool up = (buttons & 2) != 0;
    if (id >= 'ca01' && id <= 'ca05') {
        mRepeat += gFrameTime;
        // The comparison is strict and the excess is dropped at the reset. With a period of 16384
        // and frames of 4096 units, the fourth poll after a step reaches 16384 and waits; the
        // fifth steps.
        if (mRepeat <= mRepeatPeriod) return 1;
        mRepeat = 0;
        // The knob only steps up; its button chooses the group instead of the direction.
        if (id == 'ca05') {
            if (up) StepFraction(1, 1);
            else StepWhole(1, 1);
        } else {
            StepGroup(static_cast<int>(id - 'ca01'), up ? 1 : -1);
        }
    } else if (id == 'ca07') {
        mRadio->SetTest(true);
    }
    return 1;
}

int CGenericFrequencyGauge::MouseReleased(int32_t, int32_t, int32_t)
{
    // The release acts wherever the pointer is; without a radio it calls
    // nothing.
    if (mPressed && mRadio) {
        if (mPressed->GetTag() == 'ca06') mOperations.transfer(*mRadio);
        else if (mPressed->GetTag() == 'ca07') mRadio->SetTest(false);
    }
    // Held polls after this find no pressed area and return 0.
    mPressed = nullptr;
    return 0;
}

// ---------------------------------------------------------------- keys

void CGenericFrequencyGauge::StepSelected(int direction)
{
    StepGroup(SelectedIn(0, kGroupCount), direction);
}

void CGenericFrequencyGauge::MoveSelection()
{
    // The selection must be read before the highlights are cleared. Group 3 wraps to (3 + 1) % 4 =
    // 0, and no selection starts at group 0.
    const int selected = SelectedIn(0, kGroupCount);
    ClearHighlights();
    mHighlights[selected < 0 ? 0 : static_cast<size_t>((selected + 1) % kGroupCount)] = kSelected;
}

// ---------------------------------------------------------------- comm and nav

CGenericCommRadioGauge::CGenericCommRadioGauge()
    : CGenericFrequencyGauge('acom', kRepeatPeriod, kCommOperations)
{
}

// The cast gives null for null, so a missing radio needs no test of its own.
CRadio* CGenericCommRadioGauge::Accept(CRadio* radio) const { return dynamic_cast<CCommRadio*>(radio); }

void CGenericCommRadioGauge::OnDoubleClick(CClickArea* area)
{
    if (mRadio && area && area->GetTag() == 'ca05') mRadio->ToggleSpacing();
}

CGenericNavRadioGauge::CGenericNavRadioGauge()
    : CGenericFrequencyGauge('anav', kRepeatPeriod, kNavOperations)
{
}

CRadio* CGenericNavRadioGauge::Accept(CRadio* radio) const { return dynamic_cast<CNavRadio*>(radio); }
