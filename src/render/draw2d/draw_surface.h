#pragma once
// A rectangle of the frame buffer with its own clip rectangle, into which
// gauges, in-simulation windows and UI components draw pixels, lines,
// circles, rectangles, polygons, packed bitmaps and text. Coordinates given
// to the drawing calls are relative to the surface's origin; everything is
// cut to its clip rectangle. Surfaces nest: a child is placed relative to its
// parent and clipped by it.
//
// All surfaces share one drawing state (the colour, darkening, the font and
// the dash animation): a caller sets what it needs and then draws.
#include <cstdint>

class CBitFont;
class CPackedBitmap;

struct SPoint32 {
  int32_t x;
  int32_t y;
};

// What the dashed rectangles read of the simulation: a counter that advances
// once per frame and the frame's duration in 1/65536 second. Unset: the
// dashes stand still.
struct SDrawSurfaceClock {
  int32_t (*frameCounter)() = nullptr;
  int32_t (*frameTime)() = nullptr;
};
extern SDrawSurfaceClock gDrawSurfaceClock;

class CDrawSurface {
public:
  static constexpr int kMaxPolyEdges = 40;

  // At (0, 0), one pixel smaller than the frame buffer in each direction.
  CDrawSurface();
  CDrawSurface(int32_t x, int32_t y, int32_t width, int32_t height, const CDrawSurface* parent = nullptr);
  void setRect(int32_t x, int32_t y, int32_t width, int32_t height, const CDrawSurface* parent = nullptr);

  // A palette index; a negative value −s darkens every pixel drawn instead
  // (halving each channel s times; at 8 bits through the light table's
  // half-brightness row) until a colour is set again.
  static void setColor(int index);
  static void setColor(int red, int green, int blue);
  // The font of the text calls; null: the engine's console font.
  static void setFont(CBitFont* font);
  static void setDashLength(int32_t pixels);
  static void setDashPeriod(float seconds);

  void drawPixel(int32_t x, int32_t y) const;
  void drawLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1) const;
  void drawHLine(int32_t x0, int32_t y, int32_t x1) const;
  void drawVLine(int32_t x, int32_t y0, int32_t y1) const;
  void drawCircle(int32_t centreX, int32_t centreY, int32_t radius) const;

  void drawRect(int32_t left, int32_t top, int32_t right, int32_t bottom) const;
  void drawOutline() const;
  void fillRect(int32_t left, int32_t top, int32_t right, int32_t bottom) const;
  void fillSurface() const;
  // A rectangle of dashes that crawl clockwise with the frame clock.
  void drawDashedRect(int32_t left, int32_t top, int32_t right, int32_t bottom) const;
  void drawDashedOutline() const;

  // A filled polygon of at least 3 points (at most 40 edges that are not
  // horizontal), and its closed outline.
  void fillPoly(int count, const SPoint32* points) const;
  void drawPoly(int count, const SPoint32* points) const;

  void drawBitmap(int32_t x, int32_t y, const CPackedBitmap& bitmap) const;

  // Text in the current colour with the selected font, placed by alignment:
  // 0 left at x1, top y1; 1 right-aligned at x1; 2 centred on x1; 3 left at
  // x1, vertically centred on y1; 4 centred on x1 and y1; 5 centred between
  // x1 and x2, top y1; 6 left at x1, centred between y1 and y2; 7 centred
  // between x1, x2 and y1, y2. Other values draw nothing.
  void drawTextAligned(const char* text, int32_t x1, int32_t x2, int32_t y1, int32_t y2, int alignment) const;
  void drawTextLeft(const char* text, int32_t x, int32_t y) const;
  void drawTextLeft(int32_t x, int32_t y, const char* text) const;
  void drawTextRight(const char* text, int32_t x, int32_t y) const;
  void drawTextRight(int32_t x, int32_t y, const char* text) const;
  void drawTextCentered(const char* text, int32_t x, int32_t y) const;
  void drawTextCentered(int32_t x, int32_t y, const char* text) const;
  void drawTextLeftVCentered(const char* text, int32_t x, int32_t y) const;
  void drawTextLeftVCentered(int32_t x, int32_t y, const char* text) const;
  void drawTextCenteredBoth(const char* text, int32_t x, int32_t y) const;
  void drawTextCenteredBoth(int32_t x, int32_t y, const char* text) const;
  // printf-style forms (at most 4095 characters).
  void drawTextLeftF(int32_t x, int32_t y, const char* format, ...) const __attribute__((format(printf, 4, 5)));
  void drawTextRightF(int32_t x, int32_t y, const char* format, ...) const __attribute__((format(printf, 4, 5)));
  void drawTextLeftVCenteredF(int32_t x, int32_t y, const char* format, ...) const
      __attribute__((format(printf, 4, 5)));
  void drawTextCenteredBothF(int32_t x, int32_t y, const char* format, ...) const
      __attribute__((format(printf, 4, 5)));
  void drawTextCenteredIn(int32_t x1, int32_t x2, int32_t y1, int32_t y2, const char* text) const;
  void drawTextCenteredInSurface(const char* text) const;

  // Width of a text with the selected font (the console font's minus one).
  int getTextWidth(const char* text) const;
  // Line height of the selected font.
  int getTextHeight() const;

  int32_t width() const { return mWidth; }
  int32_t height() const { return mHeight; }
  int32_t originX() const { return mOriginX; }
  int32_t originY() const { return mOriginY; }
  int32_t clipLeft() const { return mClipLeft; }
  int32_t clipTop() const { return mClipTop; }
  int32_t clipRight() const { return mClipRight; }
  int32_t clipBottom() const { return mClipBottom; }

private:
  bool inside(int32_t x, int32_t y) const {
    return x >= mClipLeft && x <= mClipRight && y >= mClipTop && y <= mClipBottom;
  }
  // Absolute horizontal run, already clipped.
  void run(int32_t x0, int32_t x1, int32_t y) const;
  void plotClipped(int64_t x, int64_t y) const;

  int32_t mWidth = 0;
  int32_t mHeight = 0;
  int32_t mOriginX = 0;
  int32_t mOriginY = 0;
  int32_t mClipLeft = 0;
  int32_t mClipTop = 0;
  int32_t mClipRight = -1;
  int32_t mClipBottom = -1;
};
