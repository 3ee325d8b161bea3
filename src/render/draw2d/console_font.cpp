/*
 * Draws text in two fonts straight into the frame buffer: a small console font unpacked from
 * character art and a large one read from gStartupFont. The console text calls differ in ink,
 * background and line handling, but share one walk that moves a pen and one glyph routine that
 * tests the clip window and stores the pixels. With wrap on, the glyph routine's return value is
 * what moves the pen. The wrap flag and text colour are shared by all callers and stay as last
 * set. Large text bypasses the walk and is checked against the frame, not the clip window.
 */
#include "render/draw2d/console_font.h"

#include <algorithm>
#include <cstring>

#include "render/images/color_tables.h"
#include "render/draw2d/engine_2d.h"
#include "render/video/frame_buffer.h"
#include "render/pipeline/pixel_access.h"

namespace {

using console_font_detail::kConsoleGlyphArt;

constexpr uint8_t kInk = 255;
constexpr uint8_t kMonoInk = 2;

// Only the walks that break lines read this; drawString and drawStringColored ignore it.
bool gTextWrap = true;
int gTextColor = kConsoleInitialColor;

struct SConsoleRecords {
  uint8_t bytes[kConsoleRecords][kConsoleRecordBytes] = {};
  // A record takes 1 + width × 11 bytes, so the widest glyph of 13 uses 144 of the 145; a wider
  // one would run into the next record. Each art row must hold at least width characters.
  SConsoleRecords() {
    // Records of codes 128..255 stay empty (width 0): they are never drawn.
    for (int g = 0; g < kConsoleDrawnGlyphs; ++g) {
      const auto& art = kConsoleGlyphArt[g];
      uint8_t* record = bytes[g];
      record[0] = art.width;
      for (int row = 0; row < kConsoleGlyphRows; ++row)
        for (int col = 0; col < art.width; ++col)
          record[1 + row * art.width + col] = art.rows[row][col] == '#' ? kInk : 0;
    }
  }
};

// The table is built on the first call and constant afterwards, so pointers into it stay valid
// while the program runs.
const SConsoleRecords& records() {
  static const SConsoleRecords table;
  return table;
}

bool drawable(int code) { return code >= 32 && code <= 127; }

int glyphWidth(int code) { return records().bytes[code - 32][0]; }

// True when columns x .. x + columns − 1 of the 11 rows at y lie inside the
// clip window (and the frame).
bool fitsClipWindow(int32_t x, int32_t y, int32_t columns) {
  const FrameBufferDesc& f = gFrameBuffer;
  // The far edges are summed in 64 bits so that a position near the int32 limit cannot wrap round
  // and pass the test.
  const int64_t right = static_cast<int64_t>(x) + columns - 1;
  const int64_t bottom = static_cast<int64_t>(y) + kConsoleGlyphRows - 1;
  return x >= f.xMin && y >= f.yMin && right <= f.xMax && bottom <= f.yMax && x >= 0 && y >= 0 &&
         right < f.xSize && bottom < frameRows();
}

// Draws a glyph: ink and background map to palette indices, −1 leaves the
// pixel alone; with a trailing column the background fills one more column.
int drawGlyph(int code, int32_t x, int32_t y, int ink, int background, bool trailingColumn) {
  if (!drawable(code)) return 0;
  const uint8_t* record = records().bytes[code - 32];
  const int width = record[0];
  // The trailing column counts toward the fit. With xMax = 99 a glyph of width 6 is accepted up to
  // x = 93 when opaque, but up to x = 94 without the extra column.
  if (!fitsClipWindow(x, y, width + (trailingColumn ? 1 : 0))) return 0;
  // The sign has to be tested before the cast, which would turn −1 into index 255. The 0 used
  // instead is not stored, because the loops test the sign again.
  const uint32_t inkPixel = ink >= 0 ? pixelOfIndex(static_cast<uint8_t>(ink)) : 0;
  const uint32_t backPixel = background >= 0 ? pixelOfIndex(static_cast<uint8_t>(background)) : 0;
  for (int row = 0; row < kConsoleGlyphRows; ++row) {
    for (int col = 0; col < width; ++col) {
      const bool on = record[1 + row * width + col] != 0;
      if (on && ink >= 0) storeFramePixel(x + col, y + row, inkPixel);
      if (!on && background >= 0) storeFramePixel(x + col, y + row, backPixel);
    }
    if (trailingColumn && background >= 0) storeFramePixel(x + width, y + row, backPixel);
  }
  return width + 1;
}

// The console text walk: '\n' starts a line 11 rows down at the start x;
// printable codes are drawn; with wrap on the pen moves by what was drawn
// and a line breaks once the pen passes the window's right edge, without
// wrap every printable code advances by its width + 1.
template <typename Draw>
void walkConsoleText(const char* text, int32_t x, int32_t y, bool lineBreaks, Draw draw) {
  if (!text) return;
  const FrameBufferDesc& f = gFrameBuffer;
  const int32_t startX = x;
  // Bytes are read unsigned, so codes from 128 up stay positive and are skipped as not drawable.
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
    const int code = *p;
    if (code == '\n' && lineBreaks) {
      y += kConsoleGlyphRows;
      x = startX;
      if (y > f.yMax) return;
      continue;
    }
    if (!drawable(code)) continue;
    if (lineBreaks && gTextWrap) {
      // A glyph refused by the clip test returns 0, so the pen stays and the next code is tried at
      // the same place.
      x += draw(code, x, y);
      if (x > f.xMax) {
        y += kConsoleGlyphRows;
        x = startX;
        if (y > f.yMax) return;
      }
    } else {
      // Here the pen advances even for a refused glyph, so text starting left of the window keeps
      // its spacing and appears from the first glyph that fits.
      draw(code, x, y);
      x += glyphWidth(code) + 1;
    }
  }
}

}  // namespace

// Codes 128..255 give an all-zero record of width 0, not null. The pointer refers to the shared
// table and must not be freed.
const uint8_t* consoleGlyphRecord(int code) {
  if (code < 32 || code > 255) return nullptr;
  return records().bytes[code - 32];
}

// Line breaks are not interpreted: a text of several lines gives the sum of them all, including
// the one-column gap after the last glyph.
int getEngineTextWidth(const char* text) {
  int width = 0;
  if (!text) return 0;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p)
    if (drawable(*p)) width += glyphWidth(*p) + 1;
  return width;
}

int drawConsoleGlyph(int code, int32_t x, int32_t y) { return drawGlyph(code, x, y, kInk, 0, true); }

int drawConsoleGlyphMono(int code, int32_t x, int32_t y) { return drawGlyph(code, x, y, kMonoInk, 0, true); }

int drawConsoleGlyphColored(int code, int32_t x, int32_t y, int colour) {
  return drawGlyph(code, x, y, colour & 0xFF, -1, false);
}

void drawText(const char* text, int32_t x, int32_t y) {
  walkConsoleText(text, x, y, true, [](int code, int32_t gx, int32_t gy) { return drawConsoleGlyph(code, gx, gy); });
}

void drawTextXY(int32_t x, int32_t y, const char* text) { drawText(text, x, y); }

void drawTextColored(const char* text, int32_t x, int32_t y) {
  const int colour = gTextColor;
  walkConsoleText(text, x, y, true,
                  [colour](int code, int32_t gx, int32_t gy) { return drawConsoleGlyphColored(code, gx, gy, colour); });
}

// The width includes the gap after the last glyph, hence the + 2: a width of 15 with x = 100
// starts at 87 and its last glyph column is 100.
void drawTextColoredRight(const char* text, int32_t x, int32_t y) {
  drawTextColored(text, x - getEngineTextWidth(text) + 2, y);
}

void drawTextColoredCentered(const char* text, int32_t x, int32_t y) {
  drawTextColored(text, x - (getEngineTextWidth(text) - 1) / 2, y);
}

// Between 0 and 99 a width of 15 starts at (99 − 15 + 2) / 2 = 43; its 14 visible columns end at
// 56, leaving 43 free on both sides.
void drawTextColoredCenteredBetween(const char* text, int32_t x0, int32_t x1, int32_t y) {
  drawTextColored(text, (x0 + x1 - getEngineTextWidth(text) + 2) / 2, y);
}

void drawString(const char* text, int32_t x, int32_t y) {
  walkConsoleText(text, x, y, false,
                  [](int code, int32_t gx, int32_t gy) { return drawConsoleGlyphMono(code, gx, gy); });
}

void drawStringColored(const char* text, int32_t x, int32_t y, int colour) {
  walkConsoleText(text, x, y, false,
                  [colour](int code, int32_t gx, int32_t gy) { return drawConsoleGlyphColored(code, gx, gy, colour); });
}

bool getTextWrap() { return gTextWrap; }
void setTextWrap() { gTextWrap = true; }
void clearTextWrap() { gTextWrap = false; }
int getTextColor() { return gTextColor; }
void setTextColor(int colour) { gTextColor = colour; }

namespace {

// The glyph bytes of a startup-font code, or null when there are none.
const uint8_t* bigGlyph(int code, int* width) {
  if (code < 32 || code > 127) return nullptr;
  const int i = code - 32;
  const int w = gStartupFont.widths[i];
  // Offset and size come from loaded font data, so the whole glyph must lie inside the data before
  // a pointer to it is handed out.
  const int64_t offset = gStartupFont.offsets[i];
  if (w <= 0 || offset < 0 || offset + static_cast<int64_t>(w) * kStartupFontRows >
                                    static_cast<int64_t>(gStartupFont.data.size()))
    return nullptr;
  *width = w;
  return gStartupFont.data.data() + offset;
}

void storeIfInside(int32_t x, int32_t y, uint8_t index) {
  if (insideFrame(x, y)) storeIndexPixel(x, y, index);
}

}  // namespace

int getBigTextWidth(const char* text) {
  int width = 0;
  if (!text) return 0;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p)
    if (*p >= 32 && *p <= 127) width += gStartupFont.widths[*p - 32];
  return width;
}

void drawBigGlyphHalo(int code, int32_t x, int32_t y) {
  int width = 0;
  const uint8_t* glyph = bigGlyph(code, &width);
  if (!glyph) return;
  // The halo is all or nothing: too near an edge it is left out, while drawBigGlyph still draws
  // the glyph's own pixels that lie inside the frame.
  if (x < 1 || static_cast<int64_t>(x) + 23 >= gFrameBuffer.xSize || y < 1 ||
      static_cast<int64_t>(y) + 24 >= gFrameBuffer.ySize)
    return;
  for (int row = 0; row < kStartupFontRows; ++row)
    for (int col = 0; col < width; ++col) {
      if (glyph[row * width + col] == 0) continue;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) storeIfInside(x + col + dx, y + row + dy, 0);
    }
}

int drawBigGlyph(int code, int32_t x, int32_t y, int shift) {
  if (code < 32 || code > 127) return 0;
  // The halo must come first, since its 3 × 3 blocks of index 0 also cover the glyph's own pixels.
  drawBigGlyphHalo(code, x, y);
  int width = 0;
  const uint8_t* glyph = bigGlyph(code, &width);
  // Without glyph bytes the listed width is still returned, which keeps the pen in step with
  // getBigTextWidth.
  if (!glyph) return gStartupFont.widths[code - 32];
  for (int row = 0; row < kStartupFontRows; ++row)
    for (int col = 0; col < width; ++col) {
      const int v = glyph[row * width + col];
      if (v == 0) continue;
      // A byte of 200 with shift 1 becomes grey 100; shift 8 turns any byte black. The clamp keeps
      // the shift count valid.
      const int grey = v >> std::clamp(shift, 0, 8);
      storeIfInside(x + col, y + row, gColorMap[colorMapIndex(grey, grey, grey)]);
    }
  return width;
}

int drawBigText(const char* text, int32_t x, int32_t y, int shift) {
  const int32_t start = x;
  if (!text) return 0;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p)
    x += drawBigGlyph(*p, x, y, shift);
  return x - start;
}
