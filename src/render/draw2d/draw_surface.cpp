/*
 * Gives drawing a local coordinate system: a surface adds its origin to each position and confines
 * the result to a clip rectangle fixed when setRect runs. Shapes are cut to that rectangle and end
 * in writePixel, which either stores the current colour or darkens what is already there. Colour,
 * font and dash settings live at file level, so setting them through one surface affects all
 * others, and a caller should set them before drawing. Text takes another path: the fonts clip
 * against the engine's window, so the surface lends them its own rectangle for the call and then
 * restores the old one.
 */
#include "render/draw2d/draw_surface.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

#include "foundation/errors/vrk_exception.h"
#include "render/draw2d/bit_font.h"
#include "render/images/color_tables.h"
#include "render/draw2d/console_font.h"
#include "render/draw2d/draw2d.h"
#include "render/video/frame_buffer.h"
#include "render/images/packed_bitmap.h"
#include "render/pipeline/pixel_access.h"

// Dashes move only while both callbacks are set; otherwise they are drawn at the phase last
// reached.
SDrawSurfaceClock gDrawSurfaceClock;

namespace {

// The shared drawing state.
uint32_t gPixel = 0;         // current colour at the current depth
// Needed beside gPixel because the console font takes a palette index, not a pixel value.
int gIndex = 0;              // its palette index
int gDarkenShift = 0;        // 0: normal drawing
uint32_t gDarkenMask = 0;    // channels of a pixel halved s times
CBitFont* gFont = nullptr;   // null: the console font
int32_t gDashLength = 1;     // pixels
float gDashPeriod = 0.1f;    // seconds between steps of the phase
// The fraction is kept between steps; drawing uses the whole part as the starting pixel of the
// pattern.
float gDashPhase = 0.0f;
float gDashTime = 0.0f;      // accumulated toward the next step
int32_t gDashClock = 0;
// Marks that a clock value has been recorded, since the first real value may equal the initial 0.
bool gDashClockSeen = false;

constexpr int kLightHalfRow = 8;  // half-brightness row of the light table
constexpr size_t kFormatBuffer = 4096;

// Does no bounds check, so callers must clip first. Darkening reads the pixel back, so a pixel
// written twice in one shape is darkened twice.
void writePixel(int32_t x, int32_t y) {
  if (gDarkenShift == 0) {
    storeFramePixel(x, y, gPixel);
    return;
  }
  switch (gFrameBuffer.bitsPerPixel) {
    case 8:
      // At 8 bits the table row is fixed, so the size of the shift makes no difference here.
      gFrameBuffer.rows[y][x] = gLightTable[kLightHalfRow * 256 + gFrameBuffer.rows[y][x]];
      return;
    case 16:
    case 32:
      // Shifting the whole pixel pushes low bits of one channel into the top of the one below; the
      // mask removes them.
      storeFramePixel(x, y, (loadFramePixel(x, y) >> gDarkenShift) & gDarkenMask);
      return;
    default:
      VRK_RAISE("Invalid bitsPerPixel!", gMsgUnexpectedError);
  }
}

// Restores the engine's clip window and the font colours after a text call.
struct STextStateGuard {
  // The initialisers take the copy, so the guard must be constructed before any of these values is
  // changed. The destructor also restores them when drawing text throws.
  int32_t xMin = gFrameBuffer.xMin;
  int32_t yMin = gFrameBuffer.yMin;
  int32_t xMax = gFrameBuffer.xMax;
  int32_t yMax = gFrameBuffer.yMax;
  uint32_t fontColor = CBitFont::getFontColor();
  int textColor = getTextColor();
  ~STextStateGuard() {
    gFrameBuffer.xMin = xMin;
    gFrameBuffer.yMin = yMin;
    gFrameBuffer.xMax = xMax;
    gFrameBuffer.yMax = yMax;
    CBitFont::setFontColor(fontColor);
    setTextColor(textColor);
  }
};

}  // namespace

CDrawSurface::CDrawSurface() { setRect(0, 0, gFrameBuffer.xSize - 1, gFrameBuffer.ySize - 1, nullptr); }

CDrawSurface::CDrawSurface(int32_t x, int32_t y, int32_t width, int32_t height, const CDrawSurface* parent) {
  setRect(x, y, width, height, parent);
}

// The parent is read only during this call and not kept: moving it later does not move this
// surface. With a parent at x = 100 clipped to 100..149, a child at x = 40 of width 30 has its
// origin at 140 and would reach 169, but is clipped to 140..149.
void CDrawSurface::setRect(int32_t x, int32_t y, int32_t width, int32_t height, const CDrawSurface* parent) {
  // The full size is kept even when the clip is smaller, so outlines and centring refer to the
  // whole surface, not its visible part.
  mWidth = width;
  mHeight = height;
  mOriginX = x + (parent ? parent->mOriginX : 0);
  mOriginY = y + (parent ? parent->mOriginY : 0);
  int64_t left = mOriginX;
  int64_t top = mOriginY;
  int64_t right = static_cast<int64_t>(mOriginX) + width - 1;
  int64_t bottom = static_cast<int64_t>(mOriginY) + height - 1;
  if (parent) {
    left = std::max<int64_t>(left, parent->mClipLeft);
    top = std::max<int64_t>(top, parent->mClipTop);
    right = std::min<int64_t>(right, parent->mClipRight);
    bottom = std::min<int64_t>(bottom, parent->mClipBottom);
  }
  // A surface with no visible part ends up with left above right or top above bottom, and then no
  // pixel passes the clip tests.
  mClipLeft = static_cast<int32_t>(std::max<int64_t>(left, 0));
  mClipTop = static_cast<int32_t>(std::max<int64_t>(top, 0));
  mClipRight = static_cast<int32_t>(std::min<int64_t>(right, gFrameBuffer.xSize - 1));
  mClipBottom = static_cast<int32_t>(std::min<int64_t>(bottom, frameRows() - 1));
}

// A negative index selects darkening by that many halvings instead of a colour. The depth is
// checked before any shared state changes.
void CDrawSurface::setColor(int index) {
  const int depth = gFrameBuffer.bitsPerPixel;
  if (depth != 8 && depth != 16 && depth != 32)
    VRK_RAISE("Invalid bitsPerPixel in CDrawSurface::setColor", gMsgUnexpectedError);
  gDarkenShift = 0;
  if (index < 0) {
    // The limit of 31 keeps the shift valid for a 32-bit value.
    const int s = std::min(-index, 31);
    const SPixelFormat& f = gPixelFormat;
    auto mask = [s](const SChannelInfo& c) {
      // A scale of 8 gives a largest channel value of 255 / 8 = 31; for s = 1 the mask keeps 31 >>
      // 1 = 15, the most a halved channel can hold.
      const uint32_t largest = c.scale > 0 ? 255u / static_cast<uint32_t>(c.scale) : 255u;
      return (largest >> s) << c.shift;
    };
    gDarkenShift = s;
    gDarkenMask = mask(f.red) | mask(f.green) | mask(f.blue);
    // Text does not pass through writePixel, so in darkening mode it is drawn in the colour of
    // index 0.
    index = 0;
  }
  gIndex = index & 0xFF;
  const PaletteEntry& c = gPalette[gIndex];
  gPixel = depth == 8 ? static_cast<uint32_t>(gIndex) : packRgb(c.red, c.green, c.blue);
}

void CDrawSurface::setColor(int red, int green, int blue) {
  const int depth = gFrameBuffer.bitsPerPixel;
  if (depth != 8 && depth != 16 && depth != 32)
    VRK_RAISE("Invalid bitsPerPixel in CDrawSurface::setColor", gMsgUnexpectedError);
  gDarkenShift = 0;
  // The index is looked up at every depth, because console text needs it even when pixels are
  // stored as packed RGB.
  gIndex = gColorMap[colorMapIndex(red & 0xFF, green & 0xFF, blue & 0xFF)];
  gPixel = depth == 8 ? static_cast<uint32_t>(gIndex) : packRgb(red, green, blue);
}

void CDrawSurface::setFont(CBitFont* font) { gFont = font; }
// A length of at least 1 keeps the dash period, twice the length, from being zero when it is used
// as a divisor.
void CDrawSurface::setDashLength(int32_t pixels) { gDashLength = std::max(pixels, 1); }
void CDrawSurface::setDashPeriod(float seconds) {
  // The phase step divides by the period, so zero and negative values are ignored and the old
  // period stays.
  if (seconds > 0.0f) gDashPeriod = seconds;
}

// Takes 64-bit positions so that origin plus offset can be compared before being narrowed.
void CDrawSurface::plotClipped(int64_t x, int64_t y) const {
  if (x < mClipLeft || x > mClipRight || y < mClipTop || y > mClipBottom) return;
  writePixel(static_cast<int32_t>(x), static_cast<int32_t>(y));
}

// Both ends are included and must already be clipped; nothing is drawn when x0 is above x1.
void CDrawSurface::run(int32_t x0, int32_t x1, int32_t y) const {
  for (int32_t x = x0; x <= x1; ++x) writePixel(x, y);
}

void CDrawSurface::drawPixel(int32_t x, int32_t y) const {
  plotClipped(static_cast<int64_t>(mOriginX) + x, static_cast<int64_t>(mOriginY) + y);
}

void CDrawSurface::drawLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1) const {
  x0 += mOriginX;
  y0 += mOriginY;
  x1 += mOriginX;
  y1 += mOriginY;
  if (!clipSegment(&x0, &y0, &x1, &y1, mClipLeft, mClipTop, mClipRight, mClipBottom)) return;
  // Rounding of the crossing can leave an end a pixel outside; every pixel
  // is checked.
  walkLine(x0, y0, x1, y1, [this](int32_t x, int32_t y) { plotClipped(x, y); });
}

void CDrawSurface::drawHLine(int32_t x0, int32_t y, int32_t x1) const {
  const int64_t ay = static_cast<int64_t>(mOriginY) + y;
  if (ay < mClipTop || ay > mClipBottom) return;
  // The ends may come in either order. Clamping them once spares the run a test for each pixel.
  int64_t a = static_cast<int64_t>(mOriginX) + std::min(x0, x1);
  int64_t b = static_cast<int64_t>(mOriginX) + std::max(x0, x1);
  a = std::max<int64_t>(a, mClipLeft);
  b = std::min<int64_t>(b, mClipRight);
  if (a > b) return;
  run(static_cast<int32_t>(a), static_cast<int32_t>(b), static_cast<int32_t>(ay));
}

void CDrawSurface::drawVLine(int32_t x, int32_t y0, int32_t y1) const {
  const int64_t ax = static_cast<int64_t>(mOriginX) + x;
  if (ax < mClipLeft || ax > mClipRight) return;
  int64_t a = static_cast<int64_t>(mOriginY) + std::min(y0, y1);
  int64_t b = static_cast<int64_t>(mOriginY) + std::max(y0, y1);
  a = std::max<int64_t>(a, mClipTop);
  b = std::min<int64_t>(b, mClipBottom);
  for (int64_t y = a; y <= b; ++y) writePixel(static_cast<int32_t>(ax), static_cast<int32_t>(y));
}

void CDrawSurface::drawCircle(int32_t centreX, int32_t centreY, int32_t radius) const {
  if (radius < 1) return;
  const int64_t cx = static_cast<int64_t>(mOriginX) + centreX;
  const int64_t cy = static_cast<int64_t>(mOriginY) + centreY;
  // Only a shortcut for circles past two edges at once; others that miss the surface are dropped
  // pixel by pixel.
  if ((cx + radius < mClipLeft && cy + radius < mClipTop) || (cx - radius > mClipRight && cy - radius > mClipBottom))
    return;
  int64_t r = radius;
  int64_t d = 1 - r;
  // Walks one eighth of the circle and mirrors each point eight ways, with d telling whether the
  // next step must also move inward. Radius 3 starts with d = −2 and visits (0, 3), (1, 3) and (2,
  // 2), where i meets r and the loop ends.
  for (int64_t i = 0;; ++i) {
    plotClipped(cx + i, cy + r);
    plotClipped(cx - i, cy + r);
    plotClipped(cx + i, cy - r);
    plotClipped(cx - i, cy - r);
    plotClipped(cx + r, cy + i);
    plotClipped(cx - r, cy + i);
    plotClipped(cx + r, cy - i);
    plotClipped(cx - r, cy - i);
    if (i >= r) break;
    if (d < 0) {
      d += 2 * i + 3;
    } else {
      d += 2 * i + 5 - 2 * r;
      --r;
    }
  }
}

void CDrawSurface::drawRect(int32_t left, int32_t top, int32_t right, int32_t bottom) const {
  drawHLine(left, top, right);
  drawHLine(left, bottom, right);
  drawVLine(left, top, bottom);
  drawVLine(right, top, bottom);
}

void CDrawSurface::drawOutline() const { drawRect(0, 0, mWidth - 1, mHeight - 1); }

void CDrawSurface::fillRect(int32_t left, int32_t top, int32_t right, int32_t bottom) const {
  // Corners may come in any order and are inclusive. If no row is left, t exceeds b and the loop
  // does not run.
  const int64_t t = std::max<int64_t>(static_cast<int64_t>(mOriginY) + std::min(top, bottom), mClipTop);
  const int64_t b = std::min<int64_t>(static_cast<int64_t>(mOriginY) + std::max(top, bottom), mClipBottom);
  const int64_t l = std::max<int64_t>(static_cast<int64_t>(mOriginX) + std::min(left, right), mClipLeft);
  const int64_t r = std::min<int64_t>(static_cast<int64_t>(mOriginX) + std::max(left, right), mClipRight);
  if (l > r) return;
  for (int64_t y = t; y <= b; ++y) run(static_cast<int32_t>(l), static_cast<int32_t>(r), static_cast<int32_t>(y));
}

void CDrawSurface::fillSurface() const { fillRect(0, 0, mWidth - 1, mHeight - 1); }

void CDrawSurface::drawDashedRect(int32_t left, int32_t top, int32_t right, int32_t bottom) const {
  if (gDrawSurfaceClock.frameCounter && gDrawSurfaceClock.frameTime) {
    const int32_t clock = gDrawSurfaceClock.frameCounter();
    // The phase advances at most once per frame counter value, however many dashed rectangles are
    // drawn in that frame.
    if (!gDashClockSeen || clock != gDashClock) {
      gDashClockSeen = true;
      gDashClock = clock;
      // The frame time is in 16.16 seconds, so 65536 is one second.
      gDashTime += static_cast<float>(gDrawSurfaceClock.frameTime()) / 65536.0f;
      if (gDashTime > gDashPeriod) {
        // With a period of 0.1 and frames of 0.04 seconds, the third frame reaches 0.12, moves the
        // phase by 1.2 and starts the time again from 0.
        gDashPhase += gDashTime / gDashPeriod;
        if (gDashPhase > 2.0f * static_cast<float>(gDashLength)) gDashPhase = 0.0f;
        gDashTime = 0.0f;
      }
    }
  }
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  const int64_t period = 2 * static_cast<int64_t>(gDashLength);
  int64_t counter = static_cast<int64_t>(gDashPhase);
  // One counter runs through all four sides, so the pattern continues round the corners. With
  // length 4 and phase 2 it starts at 2: two pixels are drawn, four left out, then four drawn.
  auto dash = [&](int64_t x, int64_t y) {
    if (counter % period < gDashLength) plotClipped(mOriginX + x, mOriginY + y);
    ++counter;
  };
  // Each side stops one pixel before its far corner, which the next side draws, so no corner is
  // counted twice.
  for (int64_t x = left; x <= static_cast<int64_t>(right) - 1; ++x) dash(x, top);
  for (int64_t y = top; y <= static_cast<int64_t>(bottom) - 1; ++y) dash(right, y);
  for (int64_t x = right; x >= static_cast<int64_t>(left) + 1; --x) dash(x, bottom);
  for (int64_t y = bottom; y >= static_cast<int64_t>(top) + 1; --y) dash(left, y);
}

void CDrawSurface::drawDashedOutline() const { drawDashedRect(0, 0, mWidth - 1, mHeight - 1); }

namespace {

struct SPolyEdge {
  int64_t top;     // first scan line
  int64_t bottom;  // the scan line after the last one
  int64_t x;       // 16.16 at the current scan line
  int64_t step;    // 16.16 per scan line
};

}  // namespace

// Edges are half-open in y (top included, bottom not), so two edges meeting
// at a vertex share no scan line and every scan line pairs them up evenly.
void CDrawSurface::fillPoly(int count, const SPoint32* points) const {
  // Fills by scan lines: edges become active at their top row, are sorted by x and filled between
  // in pairs, then step to the next row. Overlapping parts follow the even-odd rule.
  if (count < 3 || !points) return;
  SPolyEdge edges[kMaxPolyEdges];
  int edgeCount = 0;
  for (int i = 0; i < count; ++i) {
    // The first point is joined to the last, so the outline closes without repeating a point.
    const SPoint32& a = points[i == 0 ? count - 1 : i - 1];
    const SPoint32& b = points[i];
    int64_t x0 = static_cast<int64_t>(mOriginX) + a.x, y0 = static_cast<int64_t>(mOriginY) + a.y;
    int64_t x1 = static_cast<int64_t>(mOriginX) + b.x, y1 = static_cast<int64_t>(mOriginY) + b.y;
    // A horizontal edge crosses no scan line under the half-open rule and would divide by zero
    // below.
    if (y0 == y1) continue;
    if (y0 > y1) {
      std::swap(x0, x1);
      std::swap(y0, y1);
    }
    // Edges are dropped by y alone. One lying left or right of the clip must stay, as it is still
    // half of a pair.
    if (y1 <= mClipTop || y0 > mClipBottom) continue;
    if (edgeCount == kMaxPolyEdges) VRK_RAISE("CDrawSurface::fillPoly - too many edges!", gMsgUnexpectedError);
    SPolyEdge& e = edges[edgeCount++];
    // The slope uses the full height, before clipping shortens the edge. From (10, 0) to (20, 4)
    // the step is 163840, or 2.5 pixels, giving columns 10, 12, 15 and 17.
    e.step = ((x1 - x0) * 65536) / (y1 - y0);
    e.x = x0 * 65536;
    e.top = y0;
    e.bottom = std::min<int64_t>(y1, static_cast<int64_t>(mClipBottom) + 1);
    if (e.top < mClipTop) {
      // Moves x forward over the rows above the clip, so the edge enters at the position it would
      // have reached there.
      e.x += e.step * (mClipTop - e.top);
      e.top = mClipTop;
    }
  }
  if (edgeCount < 2) return;
  // Sorting by top lets the loop below take edges in order with a single index.
  std::sort(edges, edges + edgeCount, [](const SPolyEdge& p, const SPolyEdge& q) { return p.top < q.top; });

  SPolyEdge* active[kMaxPolyEdges];
  int activeCount = 0;
  int next = 0;
  for (int64_t y = edges[0].top; activeCount > 0 || next < edgeCount; ++y) {
    while (next < edgeCount && edges[next].top <= y) active[activeCount++] = &edges[next++];
    // Sorted again on each row, since new edges join and active ones may cross.
    std::sort(active, active + activeCount, [](const SPolyEdge* p, const SPolyEdge* q) { return p->x < q->x; });
    for (int i = 0; i + 1 < activeCount; i += 2) {
      const int64_t a = std::max<int64_t>(active[i]->x >> 16, mClipLeft);
      const int64_t b = std::min<int64_t>(active[i + 1]->x >> 16, mClipRight);
      if (a <= b) run(static_cast<int32_t>(a), static_cast<int32_t>(b), static_cast<int32_t>(y));
    }
    int kept = 0;
    for (int i = 0; i < activeCount; ++i) {
      // An edge whose last row was this one is removed before stepping; the others close up in
      // place, keeping their order.
      if (active[i]->bottom <= y + 1) continue;
      active[i]->x += active[i]->step;
      active[kept++] = active[i];
    }
    activeCount = kept;
  }
}

void CDrawSurface::drawPoly(int count, const SPoint32* points) const {
  if (count < 2 || !points) return;
  for (int i = 0; i < count; ++i) {
    const SPoint32& from = points[i == 0 ? count - 1 : i - 1];
    drawLine(from.x, from.y, points[i].x, points[i].y);
  }
}

void CDrawSurface::drawBitmap(int32_t x, int32_t y, const CPackedBitmap& bitmap) const {
  bitmap.drawInRect(mOriginX + x, mOriginY + y, mClipLeft, mClipTop, mClipRight, mClipBottom);
}

int CDrawSurface::getTextWidth(const char* text) const {
  if (gFont) return gFont->getTextWidth(text);
  // The console width counts a gap after the last glyph, which is taken off here so that alignment
  // uses visible columns. A text without drawable codes therefore gives −1.
  return getEngineTextWidth(text) - 1;
}

int CDrawSurface::getTextHeight() const { return gFont ? gFont->lineHeight() : kConsoleGlyphRows; }

void CDrawSurface::drawTextAligned(const char* text, int32_t x1, int32_t x2, int32_t y1, int32_t y2,
                                   int alignment) const {
  // Alignment 0 starts at (x1, y1). Codes 1 to 4 also use only that point, 5 and 7 centre between
  // x1 and x2, and 6 and 7 between y1 and y2.
  if (!text || alignment < 0 || alignment > 7) return;
  x1 += mOriginX;
  x2 += mOriginX;
  y1 += mOriginY;
  y2 += mOriginY;
  const int32_t w = getTextWidth(text);
  const int32_t h = getTextHeight();
  int32_t x = x1;
  int32_t y = y1;
  switch (alignment) {
    case 1:
      // The text ends on x1 itself: width 14 at x1 = 100 covers 87..100.
      x = x1 - w + 1;
      break;
    case 2:
      x = x1 - w / 2;
      break;
    case 3:
      y = y1 - h / 2;
      break;
    case 4:
      x = x1 - w / 2;
      y = y1 - h / 2;
      break;
    case 5:
      // Both bounds are inclusive, hence the + 1: between 0 and 99 a width of 14 covers 43..56.
      x = (x1 + x2 - w + 1) / 2;
      break;
    case 6:
      y = (y1 + y2 - h + 1) / 2;
      break;
    case 7:
      x = (x1 + x2 - w + 1) / 2;
      y = (y1 + y2 - h + 1) / 2;
      break;
    default:
      break;
  }
  STextStateGuard guard;
  // Console text also wraps at xMax while wrap is on, so it breaks at the surface's edge rather
  // than the engine window's.
  gFrameBuffer.xMin = mClipLeft;
  gFrameBuffer.yMin = mClipTop;
  gFrameBuffer.xMax = mClipRight;
  gFrameBuffer.yMax = mClipBottom;
  if (gFont) {
    // The bit font is given the finished pixel value, whereas the console font below takes the
    // palette index and converts it itself.
    CBitFont::setFontColor(gPixel);
    gFont->drawText(text, x, y, kFontRawColor, kNoShadow);
  } else {
    setTextColor(gIndex);
    drawTextColored(text, x, y);
  }
}

// These wrappers pass x and y twice because alignments 0 to 4 do not use the second bound.
void CDrawSurface::drawTextLeft(const char* text, int32_t x, int32_t y) const { drawTextAligned(text, x, x, y, y, 0); }
void CDrawSurface::drawTextLeft(int32_t x, int32_t y, const char* text) const { drawTextAligned(text, x, x, y, y, 0); }
void CDrawSurface::drawTextRight(const char* text, int32_t x, int32_t y) const { drawTextAligned(text, x, x, y, y, 1); }
void CDrawSurface::drawTextRight(int32_t x, int32_t y, const char* text) const { drawTextAligned(text, x, x, y, y, 1); }
void CDrawSurface::drawTextCentered(const char* text, int32_t x, int32_t y) const {
  drawTextAligned(text, x, x, y, y, 2);
}
void CDrawSurface::drawTextCentered(int32_t x, int32_t y, const char* text) const {
  drawTextAligned(text, x, x, y, y, 2);
}
void CDrawSurface::drawTextLeftVCentered(const char* text, int32_t x, int32_t y) const {
  drawTextAligned(text, x, x, y, y, 3);
}
void CDrawSurface::drawTextLeftVCentered(int32_t x, int32_t y, const char* text) const {
  drawTextAligned(text, x, x, y, y, 3);
}
void CDrawSurface::drawTextCenteredBoth(const char* text, int32_t x, int32_t y) const {
  drawTextAligned(text, x, x, y, y, 4);
}
void CDrawSurface::drawTextCenteredBoth(int32_t x, int32_t y, const char* text) const {
  drawTextAligned(text, x, x, y, y, 4);
}

// Expands inside each variadic function, as va_start must run there, and relies on the parameter
// names x, y and format. Longer results are cut to 4095 characters plus the terminator.
#define ZAV_FORMAT_AND_DRAW(alignment)                    \
  char text[kFormatBuffer];                               \
  va_list args;                                           \
  va_start(args, format);                                 \
  std::vsnprintf(text, sizeof text, format, args);        \
  va_end(args);                                           \
  drawTextAligned(text, x, x, y, y, alignment)

void CDrawSurface::drawTextLeftF(int32_t x, int32_t y, const char* format, ...) const { ZAV_FORMAT_AND_DRAW(0); }
void CDrawSurface::drawTextRightF(int32_t x, int32_t y, const char* format, ...) const { ZAV_FORMAT_AND_DRAW(1); }
void CDrawSurface::drawTextLeftVCenteredF(int32_t x, int32_t y, const char* format, ...) const {
  ZAV_FORMAT_AND_DRAW(3);
}
void CDrawSurface::drawTextCenteredBothF(int32_t x, int32_t y, const char* format, ...) const {
  ZAV_FORMAT_AND_DRAW(4);
}
#undef ZAV_FORMAT_AND_DRAW

void CDrawSurface::drawTextCenteredIn(int32_t x1, int32_t x2, int32_t y1, int32_t y2, const char* text) const {
  drawTextAligned(text, x1, x2, y1, y2, 7);
}

// Centres on the full surface, so text on a partly hidden surface may itself be partly cut.
void CDrawSurface::drawTextCenteredInSurface(const char* text) const {
  drawTextAligned(text, 0, mWidth - 1, 0, mHeight - 1, 7);
}
