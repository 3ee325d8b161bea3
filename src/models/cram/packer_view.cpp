// The packer's console screen: the heading with the coverage and the size
// found, and a picture of the shown map with the boxes placed on it.
#include <algorithm>

#include "models/cram/texture_packer.h"
#include "models/shape/shape_screen.h"
#include "render/draw2d/draw2d.h"
#include "render/images/color_tables.h"
#include "render/video/frame_buffer.h"

namespace {

// Colours of the view: background, padded box, box inside its padding, the
// texture's own area and the first corner key.
constexpr int kViewBackground = 1;
constexpr int kViewBox = 248;
constexpr int kViewInner = 2;
constexpr int kViewTexture = 250;

// putPixel takes no colour, so the colour goes through the global gColor, which stays changed
// afterwards.
void plot(int x, int y, int colour)
{
    gColor = static_cast<uint32_t>(colour);
    putPixel(x, y);
}

}  // namespace

// Maps a packing coordinate onto the screen span from a to b, with the best square's side as full
// scale. On a span of 10 to 630 with side 256, the value 128 lands at 10 + 620 * 128 / 256 = 320.
// The product is taken in 64 bits so that it cannot overflow before the division.
int scaleToView(int value, int a, int b)
{
    const int side = std::max(gPacker.bestSquareSize, 1);
    return a + static_cast<int>(static_cast<int64_t>(b - a) * value / side);
}

// Percentage of the area of all maps that textures cover, with the padding taken off each best
// box. On one map of side 128, a single 68 x 68 box with padding 4 counts as 64 * 64 and gives 25.
// While the side is 0 the result is 0.
double packingCoverage()
{
    const SPacker& p = gPacker;
    double used = 0;
    for (int i = 0; i < p.count; ++i) {
        const PackItem& t = p.items[i];
        used += static_cast<double>(t.bestX1 - t.bestX0 - p.pad) * (t.bestY1 - t.bestY0 - p.pad);
    }
    const double side = p.bestSquareSize;
    return side > 0 ? 100.0 * used / (p.maps * side * side) : 0.0;
}

// Paints nested rectangles from the outside in; each covers part of the one before, so their order
// matters.
void drawPackedItem(const PackItem& item, bool bestLayout, int x0, int y0, int x1, int y1)
{
    const int pad = gPacker.pad;
    const int bx0 = bestLayout ? item.bestX0 : item.x0;
    const int by0 = bestLayout ? item.bestY0 : item.y0;
    const int bx1 = bestLayout ? item.bestX1 : item.x1;
    const int by1 = bestLayout ? item.bestY1 : item.y1;
    fillRect(scaleToView(bx0, x0, x1), scaleToView(by0, y0, y1), scaleToView(bx1, x0, x1),
             scaleToView(by1, y0, y1), kViewBox);
    // The half padding rounds down: padding 5 moves each edge in by 2.
    const int ix0 = bx0 + pad / 2, iy0 = by0 + pad / 2;
    fillRect(scaleToView(ix0, x0, x1), scaleToView(iy0, y0, y1), scaleToView(bx1 - pad / 2, x0, x1),
             scaleToView(by1 - pad / 2, y0, y1), kViewInner);
    // The innermost rectangle depends on bestRotated, which belongs to the best layout, so a trial
    // layout ends here.
    if (!bestLayout) return;
    const int rotated = item.bestRotated;
    const int w = rotated ? item.height : item.width;
    const int h = rotated ? item.width : item.height;
    fillRect(scaleToView(ix0, x0, x1), scaleToView(iy0, y0, y1), scaleToView(ix0 + w, x0, x1),
             scaleToView(iy0 + h, y0, y1), kViewTexture);
}

void drawPackingView(bool bestLayout)
{
    const SPacker& p = gPacker;
    const int x0 = 10;
    const int y0 = 4 * shapeLineHeight() + 10;
    const int x1 = gFrameBuffer.xSize - 10;
    const int y1 = gFrameBuffer.ySize - 10;
    if (x1 <= x0 || y1 <= y0) return;
    fillRect(x0, y0, x1, y1, kViewBackground);
    const int shown = p.shownMap % p.maps;
    // A trial layout draws the first depth items, the best layout the whole list.
    const int items = bestLayout ? p.count : p.depth;
    for (int i = 0; i < items; ++i) {
        const PackItem& t = p.items[i];
        if ((bestLayout ? t.bestMap : t.map) == shown) drawPackedItem(t, bestLayout, x0, y0, x1, y1);
    }
    if (bestLayout) return;
    for (int c = 0; c < p.cornerCount; ++c) {
        const PackCorner& k = p.corners[c];
        if (k.map != shown || k.key < 0) continue;
        const int x = scaleToView(k.x, x0, x1);
        const int y = scaleToView(k.y, y0, y1);
        plot(x, y, k.key & 255);
        plot(x + 1, y, k.key & 255);
        plot(x, y + 1, k.key & 255);
    }
}

void showPackingProgress(bool bestLayout, bool result)
{
    SPacker& p = gPacker;
    if (!hasFrameBuffer()) return;
    // The wrapped number is stored back, so shownMap may simply be counted up elsewhere; maps must
    // not be 0.
    p.shownMap %= p.maps;
    const double side = std::max(p.bestSquareSize, 1);
    shapeClear();
    shapeText(0, shapeFormat("Quiltor II %s:  N=%d  Map %d/%d  Coverage: %4.1f%%  Shrink: %4.1f%%  Size: %u (%u)\n",
                             result ? "result" : "progress", p.count, p.shownMap + 1, p.maps, packingCoverage(),
                             100.0 * p.mapWidth / side, static_cast<unsigned>(p.bestSquareSize),
                             static_cast<unsigned>(p.acceptableSize)));
    shapeText(2, result ? "Done.  Press a key..." : "Hit <Esc> when you've had enough...");
    // The progress setting governs the picture alone; the text lines appear either way.
    if (p.progress) drawPackingView(bestLayout);
    shapeShow();
}
