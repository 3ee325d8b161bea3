/*
 * Draws pixels, lines and rectangles into gFrameBuffer and maintains the clip window and
 * projection values stored there. Lines are first cut to a rectangle by clipSegment, then walked
 * by walkLine, which hands each position to a plain or depth-tested pixel store. The pixel and
 * line calls take their colour from the shared gColor, so it must be set beforehand, whereas fills
 * receive theirs as an argument. Rectangles are cut to the frame, not to the clip window. A caller
 * that changes the viewport temporarily brackets its work with saveViewport and restoreViewport.
 */
#include "render/draw2d/draw2d.h"

#include <algorithm>

#include "render/images/color_tables.h"
#include "render/video/engine_raise.h"
#include "render/video/frame_buffer.h"
#include "render/pipeline/pixel_access.h"
#include "render/video/renderer_library.h"
#include "render/pipeline/span_fill.h"
#include "render/video/windows_frame_buffer.h"

namespace {

const char kDraw2dSource[] = "engine/2d";
constexpr int kMaxClipRounds = 100;

uint8_t colourIndex() { return static_cast<uint8_t>(gColor); }

int32_t lastRow() { return frameRows() - 1; }

// Position in 16.16 of an integer pixel value (shifted as an unsigned word).
int32_t toFixed(int32_t value) { return static_cast<int32_t>(static_cast<uint32_t>(value) << 16); }

}  // namespace

void putPixel(int32_t x, int32_t y) { storeIndexPixel(x, y, colourIndex()); }

void putPixelZ(int32_t x, int32_t y, uint32_t z) {
  uint32_t& stored = gFrameBuffer.zRows[y][x];
  // The larger depth wins and an equal one is rejected, so of two pixels at the same depth the
  // first drawn stays.
  if (stored >= z) return;
  stored = z;
  storeIndexPixel(x, y, colourIndex());
}

void drawLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  const uint32_t pixel = pixelOfIndex(colourIndex());
  walkLine(x0, y0, x1, y1, [pixel](int32_t x, int32_t y) { storeFramePixel(x, y, pixel); });
}

void drawLineZ(int32_t x0, int32_t y0, uint32_t z0, int32_t x1, int32_t y1, uint32_t z1) {
  // walkLine starts at the end with the smaller y, so the depths are swapped under the same
  // condition to stay with their ends.
  if (y1 < y0) std::swap(z0, z1);
  const int64_t ax = std::abs(static_cast<int64_t>(x1) - x0);
  const int64_t ay = std::abs(static_cast<int64_t>(y1) - y0);
  const int64_t n = std::max(ax, ay);
  // A falling depth gives a negative step, and adding it as unsigned wraps to a subtraction. From
  // 1000 to 400 with n = 5 the step is −100 and the six pixels get 1000 down to 500. Dividing by n
  // + 1 also covers a line of a single point.
  const uint32_t step = static_cast<uint32_t>((static_cast<int64_t>(z1) - static_cast<int64_t>(z0)) / (n + 1));
  uint32_t z = z0;
  walkLine(x0, y0, x1, y1, [&z, step](int32_t x, int32_t y) {
    putPixelZ(x, y, z);
    z += step;
  });
}

// The bounds are inclusive. Against 0..99 both ways, the point (−5, 120) gets kOutBelow | kOutLeft
// = 9.
int lineOutcode(int32_t x, int32_t y, int32_t xMin, int32_t yMin, int32_t xMax, int32_t yMax) {
  int code = 0;
  if (y > yMax) code |= kOutBelow;
  if (y < yMin) code |= kOutAbove;
  if (x > xMax) code |= kOutRight;
  if (x < xMin) code |= kOutLeft;
  return code;
}

bool clipSegment(int32_t* x0, int32_t* y0, int32_t* x1, int32_t* y1, int32_t xMin, int32_t yMin, int32_t xMax,
                 int32_t yMax) {
  for (int round = 0; round < kMaxClipRounds; ++round) {
    const int c0 = lineOutcode(*x0, *y0, xMin, yMin, xMax, yMax);
    const int c1 = lineOutcode(*x1, *y1, xMin, yMin, xMax, yMax);
    if ((c0 | c1) == 0) return true;
    // A shared bit means both ends lie beyond the same bound, so no part of the segment can be
    // inside. Ends without a shared bit may still miss the rectangle, which a later round finds
    // out.
    if ((c0 & c1) != 0) return false;
    const int code = c0 != 0 ? c0 : c1;
    // The crossing is always measured from the first end: t is the fraction
    // of the way to the bound in 16.16, a 64-bit product over a 32-bit
    // quotient.
    const int64_t dx = static_cast<int64_t>(*x1) - *x0;
    const int64_t dy = static_cast<int64_t>(*y1) - *y0;
    int64_t x = *x0;
    int64_t y = *y0;
    if (code & (kOutBelow | kOutAbove)) {
      y = (code & kOutBelow) ? yMax : yMin;
      if (dy != 0) {
        // From (0, 0) to (200, 100) with yMax = 49, t is 32112 and x becomes 97 where the exact
        // crossing is 98, as both steps round down.
        const int32_t t = static_cast<int32_t>(((y - *y0) * 65536) / dy);
        x = *x0 + ((dx * t) >> 16);
      }
    } else {
      x = (code & kOutRight) ? xMax : xMin;
      if (dx != 0) {
        const int32_t t = static_cast<int32_t>(((x - *x0) * 65536) / dx);
        y = *y0 + ((dy * t) >> 16);
      }
    }
    // The code is nonzero here, so it equals c0 only when the first end was the one outside.
    if (code == c0) {
      *x0 = static_cast<int32_t>(x);
      *y0 = static_cast<int32_t>(y);
    } else {
      *x1 = static_cast<int32_t>(x);
      *y1 = static_cast<int32_t>(y);
    }
  }
  raiseEngineError("2d line clipping exceeded max iterations", kDraw2dSource, __LINE__);
}

void clipAndDrawLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t xMin, int32_t yMin, int32_t xMax,
                     int32_t yMax) {
  if (clipSegment(&x0, &y0, &x1, &y1, xMin, yMin, xMax, yMax)) drawLine(x0, y0, x1, y1);
}

void drawClippedLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  const FrameBufferDesc& f = gFrameBuffer;
  clipAndDrawLine(x0, y0, x1, y1, f.xMin, f.yMin, f.xMax, f.yMax);
}

int clipLine(int32_t* x0, int32_t* y0, int32_t* x1, int32_t* y1) {
  const FrameBufferDesc& f = gFrameBuffer;
  return clipSegment(x0, y0, x1, y1, f.xMin, f.yMin, f.xMax, f.yMax) ? 1 : 0;
}

namespace {

// Cuts the rectangle to the frame buffer; false when it lies wholly outside
// it or is inverted (a rectangle beyond an edge is not smeared along it).
bool cutToFrame(int32_t& x0, int32_t& y0, int32_t& x1, int32_t& y1) {
  const int32_t right = gFrameBuffer.xSize - 1;
  const int32_t bottom = lastRow();
  // On false the coordinates are left as they came; after true they all lie inside the frame.
  if (x1 < x0 || y1 < y0 || x1 < 0 || y1 < 0 || x0 > right || y0 > bottom) return false;
  x0 = std::max(x0, 0);
  y0 = std::max(y0, 0);
  x1 = std::min(x1, right);
  y1 = std::min(y1, bottom);
  return true;
}

}  // namespace

void fillRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int colour) {
  if (!cutToFrame(x0, y0, x1, y1)) return;
  const uint32_t pixel = pixelOfIndex(static_cast<uint8_t>(colour));
  for (int32_t y = y0; y <= y1; ++y)
    for (int32_t x = x0; x <= x1; ++x) storeFramePixel(x, y, pixel);
}

void fillRectBordered(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int fill, int border) {
  // Cutting comes first, so the border follows the visible part. A fill of 10..19 gets lines at 9
  // and 20, while one starting at 0 would have its line at −1, which clipping drops.
  if (!cutToFrame(x0, y0, x1, y1)) return;
  fillRect(x0, y0, x1, y1, fill);
  gColor = static_cast<uint32_t>(border);
  // The border lies one pixel outside; where that is outside the frame
  // buffer it is cut away.
  const int32_t right = gFrameBuffer.xSize - 1;
  const int32_t bottom = lastRow();
  clipAndDrawLine(x0, y0 - 1, x1, y0 - 1, 0, 0, right, bottom);
  clipAndDrawLine(x0, y1 + 1, x1, y1 + 1, 0, 0, right, bottom);
  // The vertical lines run one pixel further at both ends and so supply the corners.
  clipAndDrawLine(x0 - 1, y0 - 1, x0 - 1, y1 + 1, 0, 0, right, bottom);
  clipAndDrawLine(x1 + 1, y0 - 1, x1 + 1, y1 + 1, 0, 0, right, bottom);
}

void setViewport(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  FrameBufferDesc& f = gFrameBuffer;
  x0 = std::max(x0, 0);
  y0 = std::max(y0, 0);
  x1 = std::min(x1, f.xSize - 1);
  y1 = std::min(y1, lastRow());
  f.xMin = x0;
  f.yMin = y0;
  f.xMax = x1;
  f.yMax = y1;
  const int32_t w = x1 - x0 + 1;
  const int32_t h = y1 - y0 + 1;
  f.windowWidth = w;
  f.windowHeight = h;
  // The halves are held to 16 bits to match the integer part of a 16.16 value. A full 320 × 200
  // viewport gives halves 160 and 100, so half sizes 159 and −99 and the centre (160, 100).
  const int32_t hw = static_cast<int16_t>(w / 2);
  const int32_t hh = static_cast<int16_t>(h / 2);
  f.projHalfWidth = toFixed(hw - 1);
  f.projHalfHeight = toFixed(1 - hh);  // negative: screen y grows downward
  f.projCenterX = toFixed(x0 + hw);
  f.projCenterY = toFixed(y0 + hh);
}

void clearZBuffer() {
  // Without a depth buffer there is no depth buffering to clear.
  if (!depthBuffer()) return;
  // While the renderer library is active it does the clearing alone and the rows in memory are
  // left untouched.
  if (rendererIsActive()) {
    rendererClearZBuffer();
    return;
  }
  clearZBufferRows();
}

SViewportState saveViewport() {
  const FrameBufferDesc& f = gFrameBuffer;
  // The values must follow the member order of SViewportState, which puts xMax before yMin, unlike
  // the arguments of setViewport.
  return {f.xMin, f.xMax, f.yMin, f.yMax, f.windowWidth, f.windowHeight,
          f.projHalfWidth, f.projHalfHeight, f.projCenterX, f.projCenterY};
}

// The values go back exactly as saved, with no cutting to the frame, so the frame size should not
// have changed since the save.
void restoreViewport(const SViewportState& state) {
  FrameBufferDesc& f = gFrameBuffer;
  f.xMin = state.xMin;
  f.xMax = state.xMax;
  f.yMin = state.yMin;
  f.yMax = state.yMax;
  f.windowWidth = state.windowWidth;
  f.windowHeight = state.windowHeight;
  f.projHalfWidth = state.projHalfWidth;
  f.projHalfHeight = state.projHalfHeight;
  f.projCenterX = state.projCenterX;
  f.projCenterY = state.projCenterY;
}
