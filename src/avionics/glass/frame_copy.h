#pragma once
// Copies a unit's own 0x00RRGGBB picture to the frame buffer at (x, y),
// inside the clip window: 32-bit frames take the words, 16-bit frames the
// channels packed by the screen's pixel format; other depths draw nothing. pixelAt(sx, sy) gives the colour of a
// source pixel as it is to appear (brightness applied).
#include <algorithm>
#include <cstdint>

#include "render/images/color_tables.h"
#include "render/video/frame_buffer.h"

template <class PixelAt>
void copyPictureToFrame(int32_t x, int32_t y, int32_t width, int32_t height, PixelAt pixelAt)
{
    if (width <= 0 || height <= 0 || !hasFrameBuffer()) return;
    const int32_t bits = gFrameBuffer.bitsPerPixel;
    if (bits != 16 && bits != 32) return;
    const int32_t x0 = std::max(x, gFrameBuffer.xMin);
    const int32_t y0 = std::max(y, gFrameBuffer.yMin);
    const int32_t x1 = std::min({x + width - 1, gFrameBuffer.xMax, gFrameBuffer.xSize - 1});
    const int32_t y1 = std::min({y + height - 1, gFrameBuffer.yMax, frameRows() - 1});
    for (int32_t py = y0; py <= y1; ++py) {
        uint8_t* row = gFrameBuffer.rows[py];
        if (!row) continue;
        for (int32_t px = x0; px <= x1; ++px) {
            const uint32_t pixel = pixelAt(px - x, py - y);
            if (bits == 32) {
                reinterpret_cast<uint32_t*>(row)[px] = pixel;
            } else {
                reinterpret_cast<uint16_t*>(row)[px] = static_cast<uint16_t>(
                    packRgb(static_cast<int>((pixel >> 16) & 0xFF), static_cast<int>((pixel >> 8) & 0xFF),
                            static_cast<int>(pixel & 0xFF)));
            }
        }
    }
}

// Each channel of a 0x00RRGGBB colour times level / 256.
inline uint32_t dimmedColour(uint32_t rgb, int32_t level)
{
    const uint32_t l = static_cast<uint32_t>(std::clamp(level, 0, 256));
    return ((((rgb >> 16) & 0xFF) * l / 256) << 16) | ((((rgb >> 8) & 0xFF) * l / 256) << 8) | ((rgb & 0xFF) * l / 256);
}
