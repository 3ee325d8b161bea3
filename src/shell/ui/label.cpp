/*
 * Draws right-aligned, vertically centred text twice, the shadow first so that the coloured text
 * covers it.
 */
#include "shell/ui/label.h"

#include <cstring>

CLabel::CLabel() = default;

void CLabel::Draw()
{
    const int32_t top = (height() - getTextHeight()) / 2;
    setColor(0);
    drawTextRight(mText, width() - 7, top + 1);
    setColor(mTextColor);
    drawTextRight(mText, width() - 8, top);
}

void CLabel::SetText(const char* text)
{
    std::strncpy(mText, text ? text : "", kTextSize);
    // strncpy writes no terminator when the text fills the buffer.
    mText[kTextSize - 1] = '\0';
}
