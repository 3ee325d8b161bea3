/*
 * Keeps one picture and shows it in one of two ways: Draw paints it into the frame buffer on each
 * call, while SetMode converts it once into a colour cursor for the platform. Both use the same
 * hot spot. A SetImage in system mode therefore reaches the screen only at the next SetMode.
 */
#include "shell/mouse_cursor.h"

#include "platform/mouse_device.h"
#include "render/frame_buffer.h"

#include <vector>

void CMouseCursor::SetImage(std::unique_ptr<CPackedBitmap> image)
{
    mImage = std::move(image);
    if (mImage && !mImage->isEmpty()) {
        width = mImage->width();
        height = mImage->height();
    }
}

void CMouseCursor::Draw(int32_t x, int32_t y)
{
    if (mode != kModeEngine) return;
    // Runs before the picture is tested, so an override that calls SetImage changes this very
    // frame.
    OnBeforeDraw(x, y);
    if (!mImage || mImage->isEmpty()) return;
    mImage->drawInRect(x - hotX, y - hotY, gFrameBuffer.xMin, gFrameBuffer.yMin, gFrameBuffer.xMax, gFrameBuffer.yMax);
}

void CMouseCursor::SetMode(int32_t newMode)
{
    mode = newMode;
    if (mode != kModeSystem) return;
    if (resourceName.empty() || !mImage || mImage->isEmpty()) {
        platform::showArrowCursor();
        return;
    }
    // The picture as a colour cursor: index 0 is transparent.
    int32_t w = mImage->width();
    int32_t h = mImage->height();
    uint8_t palette[768] = {};
    mImage->getPalette(palette);
    std::vector<uint32_t> pixels(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
    for (int32_t row = 0; row < h; ++row) {
        for (int32_t col = 0; col < w; ++col) {
            int index = mImage->pixelAt(col, row);
            if (index <= 0) continue;
            const uint8_t* rgb = palette + index * 3;
            // Packed as 0xAARRGGBB with full alpha: red 255, green 128, blue 0 gives 0xFFFF8000.
            pixels[static_cast<size_t>(row) * static_cast<size_t>(w) + static_cast<size_t>(col)] =
                0xFF000000u | (uint32_t(rgb[0]) << 16) | (uint32_t(rgb[1]) << 8) | rgb[2];
        }
    }
    platform::showColorCursor(pixels.data(), w, h, hotX, hotY);
}
