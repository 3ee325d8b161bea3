/*
 * Mouse and focus events become small state flags that an owner polls, and a bevelled button is
 * painted from them. Nothing here calls back: a click stays set until the owner clears it or a
 * reset event arrives.
 */
#include "shell/ui/text_button.h"

#include <cstring>

namespace {

// Alignment of CDrawSurface::drawTextAligned: centred in a box.
constexpr int kCentredInBox = 7;

} // namespace

CInvisibleButton::CInvisibleButton() = default;

int CInvisibleButton::OnFocusEvent(SComponentEvent& event)
{
    auto* flag = static_cast<int32_t*>(GetUserWord());
    if (!flag) return 0;
    if (event.kind == kFocusGained) *flag = 1;
    if (event.kind == kFocusLost) *flag = 0;
    return 0;
}

int CInvisibleButton::OnMouseEvent(SComponentEvent& event)
{
    // Half-open ranges: with width 100, x 99 is inside and x 100 outside. Hover is updated first
    // because the branches below return early.
    mHover = event.x >= 0 && event.x < width() && event.y >= 0 && event.y < height();
    if ((event.kind & kMouseButtonDown) && event.HasButton()) {
        mPressed = 1;
        return 0;
    }
    if ((event.kind & kMouseButtonUp) && event.HasButton()) {
        mPressed = 0;
        return 0;
    }
    if (event.IsSingleClick()) {
        mClicked = 1;
    } else if (event.kind & kMouseReset) {
        mPressed = 0;
        mClicked = 0;
    }
    return 0;
}

CTextButton::CTextButton() = default;

void CTextButton::Draw()
{
    if (!IsVisible()) return;
    const int32_t w = width();
    const int32_t h = height();
    setColor(192, 192, 192);
    fillSurface();
    setColor(64, 64, 64);
    drawOutline();
    setColor(0);
    drawRect(1, 1, w - 1, h - 1);
    setColor(128, 128, 128);
    drawRect(2, 2, w - 2, h - 2);
    if (!IsEnabled()) {
        setColor(128, 128, 128);
        drawTextAligned(mCaption, 0, w + 2, 0, h + 2, kCentredInBox);
    } else if (IsHovered() && IsPressed()) {
        // Pressed in: the caption moves down and right.
        setColor(255, 0, 0);
        // Growing the box by 2 moves its centre by 1: for width 100, from 50 to 51.
        drawTextAligned(mCaption, 0, w + 2, 0, h + 2, kCentredInBox);
    } else {
        setColor(255);
        drawRect(3, 3, w - 3, h - 3);
        setColor(0);
        drawTextAligned(mCaption, 0, w, 0, h, kCentredInBox);
    }
}

void CTextButton::SetCaption(const char* caption)
{
    // strncpy writes no terminator when the source fills the buffer, so the last byte is set by
    // hand. A null caption becomes an empty one.
    std::strncpy(mCaption, caption ? caption : "", kCaptionSize);
    mCaption[kCaptionSize - 1] = '\0';
}
