/*
 * Draws four-state picture buttons and tracks hot zones, placing both from numbers in their window
 * text. DrawItem compares a button's state with the last one drawn to report presses and releases.
 * Zones share one global pointer to the zone that changed last, so once another zone reports, the
 * earlier one drops its inside flag at its next mouse move.
 */
#include "shell/ui/bitmap_button.h"

#include <cstdlib>

#include "platform/frame_memory.h"

// Numbers are stored as they are read, so a false result can leave the first ones changed.
// "#10,20" with count 2 gives 10 and 20; text after the last number is ignored.
bool parsePlacementText(const std::string& text, int32_t* values, int count)
{
    const size_t hash = text.find('#');
    if (hash == std::string::npos) return false;
    const char* p = text.c_str() + hash + 1;
    for (int i = 0; i < count; ++i) {
        char* end = nullptr;
        const long value = std::strtol(p, &end, 10);
        if (end == p) return false;
        values[i] = static_cast<int32_t>(value);
        p = end;
        if (i + 1 < count) {
            if (*p != ',') return false;
            ++p;
        }
    }
    return true;
}

void CUISimpleButton::LoadImage()
{
    mImage = std::make_unique<CDIBSection>();
    if (!mImage->Load(mImageName.c_str())) mImage.reset();
}

void CUISimpleButton::SetImage(const char* fileName, int32_t x, int32_t y)
{
    mImageName = fileName ? fileName : "";
    LoadImage();
    const int32_t width = mImage ? mImage->GetWidth() : 0;
    // A bitmap 80 high makes a button 20 high; a failed load leaves an empty rectangle at (x, y).
    const int32_t height = mImage ? mImage->GetHeight() / kStateCount : 0;
    SetRect({x, y, x + width, y + height});
}

void CUISimpleButton::SetupFromText(const char* fileName)
{
    const SButtonRect& rect = GetRect();
    int32_t place[2] = {rect.left, rect.top};
    // Text such as "#12" stores 12 before failing at the missing comma, so both coordinates are
    // put back.
    if (!parsePlacementText(GetWindowText(), place, 2)) place[0] = rect.left, place[1] = rect.top;
    SetImage(fileName, place[0], place[1]);
}

void CUISimpleButton::GetStateImage(uint32_t itemState, int& state, int& row) const
{
    if (itemState & kItemSelected) state = 1;
    else if (itemState & kItemFocus) state = 2;
    else if (itemState & kItemDisabled) state = 3;
    else state = 0;
    row = state;
}

void CUISimpleButton::DrawItem(uint32_t itemState, platform::FrameMemory* frame)
{
    if (!mImage) return;
    int state = 0, row = 0;
    GetStateImage(itemState, state, row);
    if (state != mLastState) {
        // Going from pressed to disabled reports nothing, and neither does a first draw that is
        // not pressed, as mLastState starts at -1.
        int value = -1;
        if (state == 1) value = 1;
        else if (mLastState == 1 && (state == 0 || state == 2)) value = 0;
        if (value >= 0) NotifyAttached(kSoundTag, &value);
        mLastState = state;
    }
    // Without a frame the state change has still been reported.
    if (!frame) return;
    const int32_t imageHeight = mImage->GetHeight() / kStateCount;
    const SButtonRect& rect = GetRect();
    mImage->Blit(*frame, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, 0,
                 row * imageHeight);
}

CUIMouseMove* gLastMouseMoveZone = nullptr;

CUIMouseMove::~CUIMouseMove()
{
    if (gLastMouseMoveZone == this) gLastMouseMoveZone = nullptr;
}

void CUIMouseMove::Place(int32_t x, int32_t y, int32_t width, int32_t height)
{
    SetRect({x, y, x + width, y + height});
}

void CUIMouseMove::SetupFromText()
{
    int32_t edges[4] = {};
    if (!parsePlacementText(GetWindowText(), edges, 4)) return;
    Place(edges[0], edges[1], edges[2] - edges[0], edges[3] - edges[1]);
}

void CUIMouseMove::OnMouseMove(int32_t x, int32_t y)
{
    // The zone only hears moves over itself, so a zone left for another one
    // still thinks it is entered; the other zone's change makes it forget.
    if (gLastMouseMoveZone && gLastMouseMoveZone != this) mInside = false;
    const SButtonRect& rect = GetRect();
    const bool inside = x >= 0 && y >= 0 && x < rect.right - rect.left && y < rect.bottom - rect.top;
    if (inside == mInside) return;
    mInside = inside;
    gLastMouseMoveZone = this;
    SendCommand();
    int value = mInside ? 0 : 1;
    NotifyAttached(kSoundTag, &value);
}

int32_t contextHelpId(const CButton* control, bool zoneIsDialog)
{
    int32_t id = control ? control->GetControlId() : 0;
    // The zeroed id meets the next test, so such a zone ends up with 9999.
    if (zoneIsDialog && dynamic_cast<const CUIMouseMove*>(control)) id = 0;
    if (id == 0 || id == 0xE900) id = 9999;
    return id;
}
