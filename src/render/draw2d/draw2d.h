#pragma once
// The lowest drawing layer: pixels with and without depth, lines walked from
// the end with the smaller y, Cohen–Sutherland clipping against a rectangle,
// rectangle fills and the viewport that the 2D and 3D code share. Colours
// are palette indices (gColor's low byte for pixels and lines) converted per
// pixel at 16 and 32 bits.
#include <cstdint>

// Outcode bits of a point against a rectangle.
inline constexpr int kOutBelow = 1;  // y > yMax
inline constexpr int kOutAbove = 2;  // y < yMin
inline constexpr int kOutRight = 4;  // x > xMax
inline constexpr int kOutLeft = 8;   // x < xMin

// Writes gColor at (x, y); no clipping.
void putPixel(int32_t x, int32_t y);
// Writes gColor and stores z when the stored depth is below z (unsigned);
// no clipping.
void putPixelZ(int32_t x, int32_t y, uint32_t z);
// A line including both ends; no clipping.
void drawLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
// The same with depth-tested pixels; z steps by (z1 − z0) / (n + 1) a pixel,
// n being the length along the major axis.
void drawLineZ(int32_t x0, int32_t y0, uint32_t z0, int32_t x1, int32_t y1, uint32_t z1);

int lineOutcode(int32_t x, int32_t y, int32_t xMin, int32_t yMin, int32_t xMax, int32_t yMax);
// Clips the segment in place against the inclusive rectangle; false when
// nothing remains. Gives up with an engine error after 100 rounds.
bool clipSegment(int32_t* x0, int32_t* y0, int32_t* x1, int32_t* y1, int32_t xMin, int32_t yMin, int32_t xMax,
                 int32_t yMax);
void clipAndDrawLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t xMin, int32_t yMin, int32_t xMax,
                     int32_t yMax);
// clipAndDrawLine against the current clip window.
void drawClippedLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
// Clips in place against the current clip window: 1 when something remains.
int clipLine(int32_t* x0, int32_t* y0, int32_t* x1, int32_t* y1);

// Fills the inclusive rectangle, cut to the frame buffer, with a palette
// colour; nothing when x1 < x0 or y1 < y0.
void fillRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int colour);
// fillRect, then a border one pixel outside it in the border colour (which
// becomes gColor), cut to the frame buffer.
void fillRectBordered(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int fill, int border);

// Sets the clip window to the rectangle (cut to the frame buffer) and the
// projection's half sizes and centre in 16.16 to match it.
void setViewport(int32_t x0, int32_t y0, int32_t x1, int32_t y1);

// The ten values setViewport writes: the clip window, the window size and
// the projection's half sizes and centre. Drawing over the whole screen (the
// floating windows, the cursor) saves them first and puts them back after.
struct SViewportState {
  int32_t xMin, xMax, yMin, yMax;
  int32_t windowWidth, windowHeight;
  int32_t projHalfWidth, projHalfHeight, projCenterX, projCenterY;
};
SViewportState saveViewport();
void restoreViewport(const SViewportState& state);

// Clears the depth buffer when there is one: through the renderer library
// while it is active, else the rows of the clip window.
void clearZBuffer();

// The line walk shared by the 2D engine and the draw surfaces: from the end
// with the smaller y, both ends included; the error term starts at twice the
// minor length and steps by single lengths.
template <typename Plot>
void walkLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1, Plot&& plot) {
  if (y1 < y0) {
    int32_t t = x0;
    x0 = x1;
    x1 = t;
    t = y0;
    y0 = y1;
    y1 = t;
  }
  const int64_t dx = static_cast<int64_t>(x1) - x0;
  const int32_t s = dx >= 0 ? 1 : -1;
  const int64_t ax = dx >= 0 ? dx : -dx;
  const int64_t dy = static_cast<int64_t>(y1) - y0;
  int32_t x = x0;
  int32_t y = y0;
  if (ax > dy) {
    int64_t e = 2 * dy - ax;
    for (int64_t i = 0; i <= ax; ++i) {
      plot(x, y);
      if (e > 0) {
        ++y;
        e -= ax;
      }
      e += dy;
      x += s;
    }
  } else {
    int64_t e = 2 * ax - dy;
    for (int64_t i = 0; i <= dy; ++i) {
      plot(x, y);
      if (e > 0) {
        x += s;
        e -= dy;
      }
      e += ax;
      ++y;
    }
  }
}
