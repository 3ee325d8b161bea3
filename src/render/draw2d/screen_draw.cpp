/*
 * Clips simple shapes to the screen and writes them into the frame buffer. The true-colour
 * primitives convert their colour through screenPixelOf before the pixel loop, then store the same
 * pixel value at every position that passes the bounds. The border and the history plot instead
 * set the shared gColor and call drawLine, so they leave gColor changed for later drawing. The
 * plot keeps its samples between calls in a ring that resetValueHistory clears.
 */
#include "render/draw2d/screen_draw.h"

#include <algorithm>
#include <iterator>

#include "render/images/color_tables.h"
#include "render/draw2d/draw2d.h"
#include "render/video/frame_buffer.h"
#include "render/pipeline/pixel_access.h"

namespace {

int32_t screenWidth() { return gFrameBuffer.xSize; }
int32_t screenHeight() { return frameRows(); }

// A ring of samples already divided by their scales. gHistoryIndex is the slot written next, which
// therefore holds the oldest sample.
float gHistory[kPlotSamples][kPlotChannels] = {};
int gHistoryIndex = 0;

// Beyond this many steps a line is cut to the screen before it is walked, so
// that far-off ends cost nothing; shorter lines are walked whole and lose
// only their outside pixels.
constexpr int64_t kWalkLimit = 1 << 16;

} // namespace

uint32_t screenPixelOf(uint32_t colour)
{
    const int red = (colour >> 16) & 0xff;
    const int green = (colour >> 8) & 0xff;
    const int blue = colour & 0xff;
    switch (gFrameBuffer.bitsPerPixel) {
    case 8:
        return gColorMap[colorMapIndex(red, green, blue)];
    case 16:
        return packRgb(red, green, blue);
    // Other depths take the word unchanged, its top byte included.
    default:
        return colour;
    }
}

void putScreenPixel(int32_t x, int32_t y, uint32_t colour)
{
    if (!insideFrame(x, y)) return;
    storeFramePixel(x, y, screenPixelOf(colour));
}

void drawScreenLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t colour)
{
    if (screenWidth() <= 0 || screenHeight() <= 0) return;
    // The differences are taken in 64 bits: ends at -2000000000 and 2000000000 lie 4000000000
    // apart, more than int32_t can hold.
    const int64_t dx = static_cast<int64_t>(x1) - x0;
    const int64_t dy = static_cast<int64_t>(y1) - y0;
    if (std::max(dx < 0 ? -dx : dx, dy < 0 ? -dy : dy) > kWalkLimit &&
        !clipSegment(&x0, &y0, &x1, &y1, 0, 0, screenWidth() - 1, screenHeight() - 1))
        return;
    const uint32_t pixel = screenPixelOf(colour);
    // The test per pixel is still needed, because a line of at most 65536 steps arrives here
    // unclipped and its ends may lie off the screen.
    walkLine(x0, y0, x1, y1, [pixel](int32_t x, int32_t y) {
        if (insideFrame(x, y)) storeFramePixel(x, y, pixel);
    });
}

void fillScreenRect(int32_t left, int32_t top, int32_t right, int32_t bottom, uint32_t colour)
{
    const int32_t w = screenWidth();
    const int32_t h = screenHeight();
    if (w <= 0 || h <= 0) return;
    // Clamping moves coordinates rather than rejecting them: on a 640-pixel-wide screen, left 600
    // and right 700 fill columns 600 to 639.
    left = std::clamp(left, 0, w - 1);
    right = std::clamp(right, 0, w - 1);
    top = std::clamp(top, 0, h - 1);
    bottom = std::clamp(bottom, 0, h - 1);
    if (right < left || bottom < top) return;
    const uint32_t pixel = screenPixelOf(colour);
    for (int32_t y = top; y <= bottom; ++y)
        for (int32_t x = left; x <= right; ++x) storeFramePixel(x, y, pixel);
}

void fillClippedRect(int32_t left, int32_t top, int32_t right, int32_t bottom, int red, int green, int blue)
{
    // Right and bottom are exclusive, unlike in fillScreenRect: left 10 and right 13 fill columns
    // 10, 11 and 12.
    left = std::max(left, gFrameBuffer.xMin);
    top = std::max(top, gFrameBuffer.yMin);
    right = std::min(right, gFrameBuffer.xMax);
    bottom = std::min(bottom, gFrameBuffer.yMax);
    // The clip window lies inside the screen; the bounds hold for a
    // description filled in by hand too.
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, screenWidth());
    bottom = std::min(bottom, screenHeight());
    if (top >= bottom || left >= right) return;
    // Each channel is masked to 8 bits so that a larger value cannot spill into its neighbour; 256
    // becomes 0.
    const uint32_t pixel = screenPixelOf(static_cast<uint32_t>(((red & 0xff) << 16) | ((green & 0xff) << 8) | (blue & 0xff)));
    for (int32_t y = top; y < bottom; ++y)
        for (int32_t x = left; x < right; ++x) storeFramePixel(x, y, pixel);
}

void drawScreenRect(int32_t left, int32_t top, int32_t right, int32_t bottom, uint32_t colour)
{
    // An edge beyond the screen is moved onto its border instead of vanishing, so a left of -5 is
    // drawn at column 0.
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, screenWidth() - 1);
    bottom = std::min(bottom, screenHeight() - 1);
    drawScreenLine(left, top, right, top, colour);
    drawScreenLine(left, bottom, right, bottom, colour);
    drawScreenLine(left, top, left, bottom, colour);
    drawScreenLine(right, top, right, bottom, colour);
}

void drawScreenBorder()
{
    const int32_t w = screenWidth();
    const int32_t h = screenHeight();
    if (w <= 0 || h <= 0) return;
    gColor = 0;
    drawLine(0, 0, w - 1, 0);
    drawLine(0, h - 1, w - 1, h - 1);
    drawLine(0, 0, 0, h - 1);
    drawLine(w - 1, 0, w - 1, h - 1);
}

void resetValueHistory()
{
    // Zeroed samples still plot, as a flat line at a quarter of the screen height.
    for (auto& sample : gHistory) std::fill(std::begin(sample), std::end(sample), 0.0f);
    gHistoryIndex = 0;
}

bool plotValueHistory(const float* values, const float* scales, int count)
{
    if (count < 0 || count > kPlotChannels) return false;
    // Channels from count upward keep the slot's older values.
    for (int i = 0; i < count; ++i) gHistory[gHistoryIndex][i] = values[i] / scales[i];
    gHistoryIndex = (gHistoryIndex + 1) % kPlotSamples;
    const int32_t w = screenWidth();
    const int32_t h = screenHeight();
    if (w <= 0 || h <= 0) return true;
    // The index has already moved on, so the newest sample is one behind it; adding kPlotSamples
    // first keeps the remainder from going negative, and index 0 gives 127.
    const int newest = (gHistoryIndex + kPlotSamples - 1) % kPlotSamples;
    // A sample off the plot (or not a number) is left out before it becomes an integer.
    auto yOf = [h](float value, int32_t& y) {
        // With h = 480, value 0 lands on row 120, 0.5 on row 60 and 1 on row 0, while -1 gives 240
        // and is left out.
        const double v = h / 4 - static_cast<double>(h) * value / 4.0;
        if (!(v >= 0.0 && v < h / 2)) return false;
        y = static_cast<int32_t>(v);
        return y < h / 2;
    };
    // 128 samples make 127 segments; one more would join the oldest sample to the newest.
    for (int i = 0; i < kPlotSamples - 1; ++i) {
        const int newer = (newest - i + kPlotSamples) % kPlotSamples;
        const int older = (newer - 1 + kPlotSamples) % kPlotSamples;
        // The newest sample is at the left and age grows to the right: at w = 640 each segment is
        // 4 columns wide, and the last runs from 504 to 508.
        const int32_t x0 = 2560 * i / w;
        const int32_t x1 = x0 + 2560 / w;
        if (x0 < 0 || x0 >= w || x1 < 0 || x1 >= w) continue;
        for (int j = 0; j < count; ++j) {
            int32_t y0 = 0;
            int32_t y1 = 0;
            if (!yOf(gHistory[newer][j], y0) || !yOf(gHistory[older][j], y1)) continue;
            // Channel 0 draws with all bits set, channel j with 16 j - 1.
            gColor = static_cast<uint32_t>(16 * j - 1);
            drawLine(x0, y0, x1, y1);
        }
    }
    // The axes come last so that they lie over the curves.
    gColor = 31;
    drawLine(0, 0, 0, h / 2);
    drawLine(0, h / 4, w - 1, h / 4);
    return true;
}
