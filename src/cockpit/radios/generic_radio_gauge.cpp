/*
 * Common ground of the radio faces: reading tags, finding the radio, focus and highlights, key
 * commands and glyph drawing. The constructor creates the areas and binds the keys; each key goes
 * through BeginKey and then to the face's StepSelected or MoveSelection. mHighlights holds both
 * the hover mark and the key selection, so the functions that write it take care of which one
 * survives. The faces call CountDownFocus and EndHover from their drawing, which is what ends the
 * focus and the hover.
 */
#include "cockpit/radios/generic_radio_gauge.h"

#include <algorithm>

#include "avionics/radio/radio.h"
#include "foundation/streams/tagged_stream.h"
#include "foundation/time/frame_time.h"
#include "render/draw2d/bit_font.h"
#include "shell/controls/control_manager.h"
#include "shell/controls/key_manager.h"
#include "shell/devices/mouse_device.h"
#include "shell/startup/global_fonts.h"
#include "sim/situation.h"
#include "sim/vehicle/vehicle.h"

CVehicle* gaugeVehicle(CEventHandler* owner) { return dynamic_cast<CVehicle*>(owner); }

// mFont keeps the address of the global font pointer, not its value, so a gauge built before the
// fonts are loaded still finds them later.
CGenericRadioGauge::CGenericRadioGauge(std::initializer_list<uint32_t> areas, size_t moved, int highlights,
    uint32_t selectKey, bool dimmable, ESelectKey selectPlace)
    : mMovedAreas(moved)
    , mHighlights(static_cast<size_t>(highlights), kNotHighlighted)
    , mFont(&gDigitalFont)
    , mSelectKey(selectKey)
    , mDimmable(dimmable)
    , mSelectPlace(selectPlace)
{
    for (uint32_t id : areas) mAreas.push_back(std::make_unique<CClickArea>(STag(id)));
    // Increase and decrease act only while the gauge holds the focus; the
    // select key too unless the face binds it always. A key command without
    // a key binds nothing.
    const struct {
        uint32_t command;
        CBindingHandler handler;
        CControlManager* manager;
    } keys[] = {
        {selectKey, bindingHandler<&CGenericRadioGauge::KeySelect>,
            selectPlace == ESelectKey::kAlways ? mKeyManager.get() : mFocusManager.get()},
        {'ival', bindingHandler<&CGenericRadioGauge::KeyIncrease>, mFocusManager.get()},
        {'dval', bindingHandler<&CGenericRadioGauge::KeyDecrease>, mFocusManager.get()},
    };
    for (const auto& key : keys) {
        if (int32_t* cell = gKeyManager.FindCellById(STag(key.command)))
            key.manager->AddBinding(cell, key.handler, 0, 0);
    }
}

bool CGenericRadioGauge::IsRadioOn() const { return mRadio && mRadio->IsPowered(); }

CGenericRadioGauge::~CGenericRadioGauge() = default;

// The gauge's own tags are tried first, then the areas, then the base class. 'sdim' on a face that
// does not dim is not consumed here and takes that same path.
int CGenericRadioGauge::ReadTag(STag tag, CStream& stream)
{
    switch (tag.getCode()) {
    case 'radi':
        // The type tag must be read before the unit number, as the stream holds them in that
        // order.
        stream.ReadTagValue(mRadioType);
        stream.ReadInt(mUnitNumber);
        return kTagHandled;
    case 'ft13':
        mFont = &gDigital13Font;
        return kTagHandled;
    case 'sdim':
        if (!mDimmable) break;
        mFaceFlags |= kDimStandby;
        return kTagHandled;
    default:
        break;
    }
    for (const auto& area : mAreas) {
        if (area->GetTag() == tag) {
            area->ReadObject(stream, true);
            return kTagHandled;
        }
    }
    return CBitmapGauge::ReadTag(tag, stream);
}

int CGenericRadioGauge::EndRead()
{
    const int result = CBitmapGauge::EndRead();
    // The base class finishes first, then the moved areas take the gauge's position. Only the
    // leading mMovedAreas entries count, so the order of the constructor's list matters.
    for (size_t i = 0; i < mMovedAreas && i < mAreas.size(); ++i) mAreas[i]->SetOffset(mX, mY);
    return result;
}

void CGenericRadioGauge::CollectArtFiles(StringList& files)
{
    CBitmapGauge::CollectArtFiles(files);
    for (size_t i = 0; i < mMovedAreas && i < mAreas.size(); ++i) mAreas[i]->CollectArtFiles(files);
}

CClickArea* CGenericRadioGauge::GetArea(STag id) const
{
    for (const auto& area : mAreas) {
        if (area->GetTag() == id) return area.get();
    }
    return nullptr;
}

// Where areas overlap, the one earlier in the order wins. Codes the gauge has no area for are
// skipped.
CClickArea* CGenericRadioGauge::FindArea(std::span<const uint32_t> order, int32_t x, int32_t y) const
{
    for (uint32_t id : order) {
        CClickArea* area = GetArea(STag(id));
        if (area && area->IsHit(x, y)) return area;
    }
    return nullptr;
}

uint8_t CGenericRadioGauge::GetHighlight(int index) const
{
    return index >= 0 && index < GetHighlightCount() ? mHighlights[static_cast<size_t>(index)] : kNotHighlighted;
}

CRadio* CGenericRadioGauge::LookUpRadio() const
{
    const CVehicle* vehicle = gaugeVehicle(mOwner);
    if (!vehicle) return nullptr;
    // The cast does not check the class; the faces apply a dynamic_cast to their own radio class
    // before they store the result.
    return static_cast<CRadio*>(
        vehicle->FindRadio(static_cast<uint32_t>(mUnitNumber), mRadioType.getCode(), 1));
}

// ---------------------------------------------------------------- focus

void CGenericRadioGauge::TakeFocus()
{
    CBitmapGauge::TakeFocus();
    ClearHighlights();
    // Key tuning needs a selected entry, so the first one is marked together with the focus.
    if (!mHighlights.empty()) mHighlights[0] = kSelected;
    mFocusCountdown = kFocusTime;
}

void CGenericRadioGauge::ReleaseFocus()
{
    CBitmapGauge::ReleaseFocus();
    ClearHighlights();
}

void CGenericRadioGauge::CountDownFocus()
{
    // Zero means no countdown is running. From 0x50000 (327680) with frames of 16384 units, the
    // twentieth drawn frame lands exactly on 0 and ends the focus.
    if (mFocusCountdown <= 0) return;
    mFocusCountdown -= gFrameTime;
    // A frame time that divides the countdown lands on 0 exactly; that is
    // its end too, or the focus would stay for ever.
    if (mFocusCountdown > 0) return;
    mFocusCountdown = 0;
    ClearHighlights();
    ReleaseFocus();
}

void CGenericRadioGauge::ClearHighlights() { std::fill(mHighlights.begin(), mHighlights.end(), kNotHighlighted); }

void CGenericRadioGauge::EndHover()
{
    for (uint8_t& highlight : mHighlights) {
        if (highlight == kHovered) highlight = kNotHighlighted;
    }
}

// The range is half open and is clipped to the highlights that exist, so callers may ask for more
// than the face has.
int CGenericRadioGauge::SelectedIn(int first, int last) const
{
    for (int i = std::max(first, 0); i < last && i < GetHighlightCount(); ++i) {
        if (mHighlights[static_cast<size_t>(i)] == kSelected) return i;
    }
    return -1;
}

// Digits count from 1, and a digit out of range changes nothing. Hovering digit 3 while digit 1 is
// selected clears digit 1; hovering digit 1 itself leaves it selected.
void CGenericRadioGauge::SetDigitHighlight(int digit, uint8_t value)
{
    if (digit < 1 || digit > GetHighlightCount()) return;
    for (int i = 0; i < GetHighlightCount(); ++i) {
        if (i != digit - 1) mHighlights[static_cast<size_t>(i)] = kNotHighlighted;
    }
    uint8_t& own = mHighlights[static_cast<size_t>(digit - 1)];
    if (value == kSelected) own = kNotHighlighted;
    if (own != kSelected) own = value;
}

void CGenericRadioGauge::MoveDigitSelection(int perRow, const CClickArea& standbyFirst)
{
    // With perRow 4 the selection runs 0, 1, 2, 3, then 4 to 7 and back to 0; without a drawn
    // standby row it goes from 3 straight to 0. No selection (-1) also leads to 0.
    const int selected = SelectedIn(0, 2 * perRow);
    int next = 0;
    if (selected == perRow - 1) next = IsEmptyRect(standbyFirst) ? 0 : perRow;
    else if (selected >= 0 && selected < 2 * perRow - 1) next = selected + 1;
    ClearHighlights();
    if (next < GetHighlightCount()) mHighlights[static_cast<size_t>(next)] = kSelected;
}

void CGenericRadioGauge::SelectedDigits(int perRow, int& active, int& standby) const
{
    active = SelectedIn(0, perRow);
    standby = SelectedIn(perRow, 2 * perRow);
    // Makes the index relative to its row: with perRow 4, highlight 6 becomes standby digit 2.
    if (standby >= 0) standby -= perRow;
}

// ---------------------------------------------------------------- keys

void CGenericRadioGauge::BeginKey(uint32_t command)
{
    const int32_t* cell = gKeyManager.FindCellById(STag(command));
    // A missing cell or a value of 0 means the command has no key to clear; the countdown restarts
    // all the same.
    if (cell && *cell != 0) mFocusManager->ClearKey(*cell);
    mFocusCountdown = kFocusTime;
}

void CGenericRadioGauge::IncreaseSelected()
{
    // Runs even without a radio, so the key is still cleared and the focus kept alive.
    BeginKey('ival');
    if (mRadio) StepSelected(1);
}

void CGenericRadioGauge::DecreaseSelected()
{
    BeginKey('dval');
    if (mRadio) StepSelected(-1);
}

void CGenericRadioGauge::SelectNextGroup()
{
    BeginKey(mSelectKey);
    if (mSelectPlace == ESelectKey::kAlways && !HasFocus()) {
        // The panel gives the face the focus (the first selection with it);
        // the press moves nothing.
        if (!IsRadioOn()) return;
        // All focus is released before this face takes it; the other way round, the release would
        // drop the focus just taken.
        if (mCockpit) mCockpit->ReleaseAllFocus();
        TakeFocus();
        // Returning here keeps the first group selected; MoveSelection would already step on to
        // the second.
        return;
    }
    MoveSelection();
}

int CGenericRadioGauge::KeySelect(CKey*, int32_t)
{
    SelectNextGroup();
    return 1;
}

int CGenericRadioGauge::KeyIncrease(CKey*, int32_t)
{
    IncreaseSelected();
    return 1;
}

int CGenericRadioGauge::KeyDecrease(CKey*, int32_t)
{
    DecreaseSelected();
    return 1;
}

// ---------------------------------------------------------------- mouse

void CGenericRadioGauge::NotePress(CClickArea* area)
{
    const int32_t now = gSituation ? gSituation->GetSituationClock() : 0;
    const uint32_t doubleClick = gMouseInputDevice ? gMouseInputDevice->GetDoubleClickTime() : 0;
    // The subtraction is done in 64 bits so that distant clock values cannot overflow. A clock
    // that was set back gives a negative value, which is not a double click. With a double-click
    // time of 500, presses of one area at 1000 and 1300 are 300 apart and count.
    const int64_t since = static_cast<int64_t>(now) - mLastPressTime;
    if (area == mLastPressed && since >= 0 && since <= static_cast<int64_t>(doubleClick)) OnDoubleClick(area);
    // The press is noted after a double click too, so a third quick press counts as another one.
    mLastPressed = area;
    mLastPressTime = now;
}

// Digits are tested before buttons and win where they overlap. The answer is written only when the
// result is true.
bool CGenericRadioGauge::HoverDigitOrButton(std::span<const uint32_t> digits, std::span<const uint32_t> buttons,
    int32_t x, int32_t y, int& answer)
{
    for (size_t i = 0; i < digits.size(); ++i) {
        const CClickArea* area = GetArea(STag(digits[i]));
        if (!area || !area->IsHit(x, y)) continue;
        SetDigitHighlight(static_cast<int>(i) + 1, kHovered);
        answer = ShowAreaCursor(*area);
        return true;
    }
    const CClickArea* button = FindArea(buttons, x, y);
    if (!button) return false;
    answer = ShowAreaCursor(*button);
    return true;
}

void CGenericRadioGauge::SetAreasBrightness(std::span<const uint32_t> areas, float brightness)
{
    for (uint32_t id : areas) {
        if (CClickArea* area = GetArea(STag(id))) area->SetBrightness(brightness);
    }
}

int CGenericRadioGauge::ShowAreaHelp(std::span<const uint32_t> areas, int32_t x, int32_t y)
{
    for (uint32_t id : areas) {
        const CClickArea* area = GetArea(STag(id));
        if (area && ShowHelpOf(*area, x, y)) return 1;
    }
    return 0;
}

// ---------------------------------------------------------------- drawing

int CGenericRadioGauge::DrawGlyph(char code, int32_t x, int32_t y, const SRadioColour& colour)
{
    CBitFont* font = GetFont();
    // An advance of 0 leaves the caller's drawing position unchanged while there is no font.
    if (!font) return 0;
    // The colour is set through a static function rather than on this font, so it is set again for
    // each glyph. The cast below keeps character codes above 127 from turning negative.
    CBitFont::setTrueColor(colour.red, colour.green, colour.blue);
    return font->drawChar(static_cast<unsigned char>(code), x, y, kFontTrueColor, kNoShadow);
}
