#pragma once
// Where a gauge's help box goes: below the gauge, near the pointer, inside
// the clip window and clear of the pointer and of the cursor's body.
#include <cstdint>

#include "render/video/frame_bridge.h"

inline constexpr int kHelpBoxColour = 7;
inline constexpr int kHelpTextColour = 0;
// The row height without a loaded help font.
inline constexpr int32_t kHelpFallbackLineHeight = 10;

struct SHelpBoxInput {
    int32_t lineWidths[4] = { -1, -1, -1, -1 };  // pixels; -1: no such line
    int32_t lineHeight = 0;                      // of the font
    int32_t x = 0, y = 0;                        // the gauge's screen position
    int32_t width = 0, height = 0;
    int32_t centreX = -1;                        // below 0: the gauge's centre
    int32_t mouseX = 0, mouseY = 0;
    SClipWindow clip{};
};

struct SHelpBox {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    int32_t rowHeight = 0;  // the font's line height + 2
};

SHelpBox placeHelpBox(const SHelpBoxInput& in);
