/*
 * Draws a button from one bitmap that stacks the looks of its states vertically, and places it
 * from numbers written in its text. SetupFromText reads the position and hands it to SetImage,
 * which loads the file and sizes the rectangle to one row. DrawItem picks the row from the item
 * flags and blits it.
 */
#include "shell/bitmap_button.h"

#include <cstdlib>

#include "platform/frame_memory.h"

// Reads count decimal numbers, separated by commas, after the first '#': "Start#10,20" gives 10
// and 20. Text after the last number is ignored. A failure midway leaves the numbers already read
// in values.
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
    const int32_t height = mImage ? mImage->GetHeight() / kStateCount : 0;
    mRect = {x, y, x + width, y + height};
}

void CUISimpleButton::SetupFromText(const char* fileName)
{
    int32_t place[2] = {mRect.left, mRect.top};
    // Both coordinates are restored, because "Start#10" fails only after the first one has been
    // overwritten.
    if (!parsePlacementText(mText, place, 2)) place[0] = mRect.left, place[1] = mRect.top;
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
        int value = -1;
        // Entering state 1 sends 1, and going from it to 0 or 2 sends 0. A change from 1 to 3
        // sends nothing.
        if (state == 1) value = 1;
        else if (mLastState == 1 && (state == 0 || state == 2)) value = 0;
        if (value >= 0) NotifyAttached(kSoundTag, &value);
        mLastState = state;
    }
    // Tested after the notification, so a call without a frame still tracks state changes.
    if (!frame) return;
    const int32_t imageHeight = mImage->GetHeight() / kStateCount;
    mImage->Blit(*frame, mRect.left, mRect.top, mRect.right - mRect.left, mRect.bottom - mRect.top, 0,
                 row * imageHeight);
}
