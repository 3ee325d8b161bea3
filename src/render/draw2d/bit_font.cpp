/*
 * Cuts glyphs out of an 8-bit image and draws and measures text with them. Loading reads the
 * image, builds the glyph tables from the file's own indices and only then remaps the pixels;
 * drawing and measuring rely on those tables. drawText moves a pen position along the string and
 * leaves each glyph to drawChar and drawGlyph, which clips it and stores its pixels in the frame
 * buffer. An installed delegate gets the text first. The true and raw text colours are file-wide,
 * so setting one affects every font object.
 */
#include "render/draw2d/bit_font.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "render/images/color_tables.h"
#include "render/files/data_files.h"
#include "render/video/engine_raise.h"
#include "render/video/frame_buffer.h"
#include "render/pipeline/pixel_access.h"
#include "render/images/raw_art.h"

namespace {

const char kBitFontSource[] = "engine/font";

// The colours shared by all fonts: the true text colour at each depth and
// the raw font colour in the current pixel format.
uint8_t gTrueColor8 = 0;
uint16_t gTrueColor16 = 0;
uint32_t gTrueColor32 = 0;
uint32_t gFontColor = 0;

// A font image is at most this many bytes (far beyond any font sheet), so
// its size and every offset fit a 32-bit int.
constexpr uint64_t kMaxFontBytes = 1u << 26;

uint32_t trueColorPixel() {
  switch (gFrameBuffer.bitsPerPixel) {
    case 8:
      return gTrueColor8;
    case 16:
      return gTrueColor16;
    default:
      return gTrueColor32;
  }
}

}  // namespace

CBitFont::CBitFont() = default;
CBitFont::~CBitFont() = default;

void CBitFont::open(const char* name, int32_t width, int32_t height, int32_t first, int32_t last,
                    int32_t background) {
  mFirst = first;
  mLast = last;
  if (!(32 <= first && first <= last && last <= 255))
    raiseEngineError("Invalid character range.", kBitFontSource, __LINE__);
  load(name, width, height, background);
}

// Glyph numbering starts at mFirst, so open sets the code range before it calls this; called
// directly, load keeps the range already in place.
void CBitFont::load(const char* name, int32_t width, int32_t height, int32_t background) {
  mBitmap.reset();
  std::memset(mName, 0, sizeof mName);
  for (int i = 0; name && name[i] && i < kNameSize - 1; ++i)
    mName[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[i])));
  mWidth = width;
  mHeight = height;
  mBackground = background;
  // The product is formed in 64 bits, because 65536 x 65536 would wrap to 0 in 32. A width or
  // height of zero or less gives size 0, which is refused below.
  const uint64_t size = width > 0 && height > 0 ? static_cast<uint64_t>(width) * static_cast<uint64_t>(height) : 0;
  const int32_t fileSize = dataFileSize((std::string("art\\") + mName).c_str());
  // A file longer than width x height is accepted, a shorter one is not: 256 x 128 needs at least
  // 32768 bytes. An unknown size (-1) passes here and is left to loadBitmapFile.
  if (size == 0 || size > kMaxFontBytes || (fileSize >= 0 && static_cast<uint64_t>(fileSize) < size)) {
    // The dimensions are cleared before the error is raised, so a failed load leaves no size
    // without a bitmap behind it.
    mWidth = mHeight = 0;
    raiseEngineErrorF(kBitFontSource, __LINE__, "Invalid font file size (%s).", mName);
  }
  mBitmap.reset(new (std::nothrow) uint8_t[size]);
  if (!mBitmap) {
    mWidth = mHeight = 0;
    raiseEngineErrorF(kBitFontSource, __LINE__, "Unable to allocate memory for font bitmap (%s).", mName);
  }
  try {
    loadBitmapFile(mName, mBitmap.get(), static_cast<uint32_t>(size));
    // This must come before remapBitmap: the background and tag colours are indices of the file,
    // and remapping changes the pixels they are compared with.
    findGlyphs();
  } catch (...) {
    mBitmap.reset();
    mWidth = mHeight = 0;
    mNumGlyphs = 0;
    throw;
  }
  remapBitmap(mName, mBitmap.get(), static_cast<uint32_t>(size), 0);
  // Taken after the remap, since drawGlyph compares it with remapped pixels.
  mTransparent = mBitmap[size - 1];
}

// Fills the glyph tables from the tag rows. Slot 0 stands for code 32, so a code's slot is always
// code - FIRST_CHAR, whatever the font's first code is.
void CBitFont::findGlyphs() {
  std::fill(std::begin(mGlyphOffset), std::end(mGlyphOffset), 0);
  std::fill(std::begin(mGlyphWidth), std::end(mGlyphWidth), 0);
  std::fill(std::begin(mGlyphHeight), std::end(mGlyphHeight), 0);
  std::fill(std::begin(mGlyphYOffset), std::end(mGlyphYOffset), 0);
  mWidest = mTallest = mLineHeight = mNumGlyphs = 0;

  const uint8_t* image = mBitmap.get();
  const size_t size = static_cast<size_t>(mWidth) * static_cast<size_t>(mHeight);
  int tag = -1;
  // tag is an int so that -1 can mean "not found yet" beside all 256 pixel values.
  for (size_t i = 0; i < size && tag < 0; ++i)
    if (image[i] != mBackground) tag = image[i];
  if (tag < 0) raiseEngineErrorF(kBitFontSource, __LINE__, "No character markers found in font file (%s).", mName);

  std::vector<int32_t> tagRows;
  for (int32_t r = 0; r < mHeight; ++r) {
    const uint8_t* row = image + static_cast<size_t>(r) * mWidth;
    // One tag pixel anywhere makes a row a tag row, so the glyph artwork itself must not use the
    // tag colour.
    if (std::find(row, row + mWidth, static_cast<uint8_t>(tag)) != row + mWidth) tagRows.push_back(r);
  }

  int32_t index = mFirst - FIRST_CHAR;
  if (mFirst == FIRST_CHAR) {
    // The space has no run in the image, so its slot is filled by hand and the first run belongs
    // to code 33.
    mGlyphWidth[0] = spaceWidth;
    index = 1;
  }
  // Rows are taken in pairs: tag rows 0, 12 and 24 give two lines of glyphs, in rows 1 to 11 and
  // 13 to 23. The last tag row only closes the line above it.
  for (size_t line = 0; line + 1 < tagRows.size(); ++line) {
    const int32_t tagRow = tagRows[line];
    const int32_t nextTagRow = tagRows[line + 1];
    const uint8_t* row = image + static_cast<size_t>(tagRow) * mWidth;
    for (int32_t x = 0; x < mWidth;) {
      if (row[x] != tag) {
        ++x;
        continue;
      }
      // Checked before the slot is written; the last valid slot is 223, for code 255.
      if (index > MAX_FONT_CHARS - 1)
        raiseEngineErrorF(kBitFontSource, __LINE__, "Too many chars: fontfile %s, chars %d", mName, index);
      const int32_t start = x;
      while (x < mWidth && row[x] == tag) ++x;
      const int32_t width = x - start;
      int32_t height = 0;
      for (int32_t r = tagRow + 1; r < nextTagRow; ++r) {
        const uint8_t* pixels = image + static_cast<size_t>(r) * mWidth + start;
        for (int32_t c = 0; c < width; ++c)
          if (pixels[c] != mBackground) {
            // The break leaves only the column loop, so later rows overwrite the height and the
            // lowest used row wins: tag row 10 with ink last seen in row 17 gives height 7.
            height = r - tagRow;
            break;
          }
      }
      // With an image 256 wide, tag row 12 and a run starting at column 40, the offset is 13 * 256
      // + 40 = 3368.
      mGlyphOffset[index] = (tagRow + 1) * mWidth + start;
      mGlyphWidth[index] = width;
      mGlyphHeight[index] = height;
      mWidest = std::max(mWidest, width);
      mTallest = std::max(mTallest, height);
      ++index;
    }
  }
  // This is the slot after the last glyph, not the number of runs: a first code of 48 with ten
  // runs starts at slot 16 and ends with 26.
  mNumGlyphs = index;
  mLineHeight = mTallest;
}

// Reads the file again because the pixels in memory have already been remapped. The glyph tables
// stay valid, as they hold only positions and sizes; the transparent index has to be fetched anew.
void CBitFont::remapToPalette() {
  if (!mBitmap) return;
  const uint32_t size = static_cast<uint32_t>(mWidth) * static_cast<uint32_t>(mHeight);
  loadBitmapRemapped(mName, mBitmap.get(), size, 0);
  mTransparent = mBitmap[size - 1];
}

// The limits here are those of the table, not mFirst and mLast; a code without a glyph has the
// width 0 left by findGlyphs.
int32_t CBitFont::glyphWidth(int code) const {
  return code >= FIRST_CHAR && code <= 255 ? mGlyphWidth[code - FIRST_CHAR] : 0;
}
int32_t CBitFont::glyphHeight(int code) const {
  return code >= FIRST_CHAR && code <= 255 ? mGlyphHeight[code - FIRST_CHAR] : 0;
}
int32_t CBitFont::glyphOffset(int code) const {
  return code >= FIRST_CHAR && code <= 255 ? mGlyphOffset[code - FIRST_CHAR] : 0;
}

int CBitFont::charHeight(int code) const {
  if (code < FIRST_CHAR || code > 255) return 0;
  return mGlyphHeight[code - FIRST_CHAR] + mGlyphYOffset[code - FIRST_CHAR];
}

// The code indexes the tables unchecked, so it must lie in 32..255; drawChar filters it first. A
// glyph with no ink has height 0 and ends here, yet drawChar still advances by its width.
void CBitFont::drawGlyph(int code, int32_t x, int32_t y, int colour) {
  if (!mBitmap) return;
  const int i = code - FIRST_CHAR;
  const int32_t w = mGlyphWidth[i];
  const int32_t h = mGlyphHeight[i];
  if (w <= 0 || h <= 0) return;
  y += mGlyphYOffset[i];
  const FrameBufferDesc& f = gFrameBuffer;
  // The window, never beyond the frame.
  const int64_t left = std::max(f.xMin, 0);
  const int64_t top = std::max(f.yMin, 0);
  const int64_t right = std::min(f.xMax, f.xSize - 1);
  const int64_t bottom = std::min(f.yMax, frameRows() - 1);
  // c0..c1 and r0..r1 are the glyph's visible columns and rows, both ends included.
  int64_t c0 = 0, r0 = 0, c1 = w - 1, r1 = h - 1;
  if (clip == 0) {
    // The limits are inclusive: with right = 639 and w = 8 the last accepted x is 632, which
    // covers 632 to 639.
    if (x < left || y < top || x > right - w + 1 || y > bottom - h + 1) return;
  } else {
    // Trimming moves the start inside the glyph: x = -3 against left = 0 skips columns 0 to 2.
    c0 = std::max<int64_t>(0, left - x);
    r0 = std::max<int64_t>(0, top - y);
    c1 = std::min<int64_t>(w - 1, right - x);
    r1 = std::min<int64_t>(h - 1, bottom - y);
    if (c0 > c1 || r0 > r1) return;
  }
  // A single colour is converted to a frame pixel once, before the loops; only the glyph's own
  // colours need a conversion for each pixel.
  uint32_t fixed = 0;
  if (colour == kFontTrueColor)
    fixed = trueColorPixel();
  else if (colour == kFontRawColor)
    fixed = gFontColor;
  else if (colour != kFontOwnColors)
    fixed = pixelOfIndex(static_cast<uint8_t>(colour));
  const uint8_t* glyph = mBitmap.get() + mGlyphOffset[i];
  for (int64_t r = r0; r <= r1; ++r) {
    const uint8_t* source = glyph + r * mWidth;
    for (int64_t c = c0; c <= c1; ++c) {
      const uint8_t index = source[c];
      if (index == mTransparent) continue;
      storeFramePixel(static_cast<int32_t>(x + c), static_cast<int32_t>(y + r),
                      colour == kFontOwnColors ? pixelOfIndex(index) : fixed);
    }
  }
}

int CBitFont::drawChar(int code, int32_t x, int32_t y, int colour, int shadowColour) {
  // The space is answered before the range check, so it advances even in a font whose first code
  // is above 32.
  if (code == ' ') return spaceWidth + spacing;
  if (code < mFirst || code > mLast) return 0;
  // The shadow goes first so that the glyph covers it, and it does not widen the advance.
  // kNoShadow has the same value as kFontOwnColors, so a shadow cannot use the glyph's own
  // colours.
  if (shadowColour != kNoShadow) drawGlyph(code, x + shadowX, y + shadowY, shadowColour);
  drawGlyph(code, x, y, colour);
  return mGlyphWidth[code - FIRST_CHAR] + spacing;
}

int CBitFont::drawText(const char* text, int32_t x, int32_t y, int colour, int shadowColour) {
  if (!text) return 0;
  if (mDelegate) {
    const int drawn = mDelegate->drawText(text, x, y, colour, shadowColour);
    // An answer of -1 from the delegate means the bitmap font draws the text instead.
    if (drawn != -1) return drawn;
  }
  const int32_t startX = x;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
    const int code = *p;
    if (code == '\r') continue;
    if (code == '\n') {
      y += mLineHeight + lineGap;
      x = startX;
    } else if (code == ' ') {
      x += spaceWidth + spacing;
    } else if (code >= mFirst && code <= mLast) {
      x += drawChar(code, x, y, colour, shadowColour);
    }
  }
  // x went back to startX at each line break, so this is the advance of the last line, its final
  // spacing included.
  return x - startX;
}

int CBitFont::drawLeft(int32_t x, int32_t y, int colour, int shadowColour, const char* text) {
  return drawText(text, x, y, colour, shadowColour);
}

// The + 1 makes x the last column covered: a width of 12 ending at 100 starts at 89. Lines of a
// multi-line text share that left edge, set by the widest one.
int CBitFont::drawRight(int32_t x, int32_t y, int colour, int shadowColour, const char* text) {
  return drawText(text, x - getTextWidth(text) + 1, y, colour, shadowColour);
}

int CBitFont::drawCentered(int32_t x, int32_t y, int colour, int shadowColour, const char* text) {
  return drawText(text, x - getTextWidth(text) / 2, y, colour, shadowColour);
}

int CBitFont::drawCenteredBetween(int32_t x0, int32_t x1, int32_t y, int colour, int shadowColour,
                                  const char* text) {
  // Both bounds are inclusive: between 0 and 639 a width of 12 starts at 314 and ends at 325,
  // leaving 314 columns free on each side.
  return drawText(text, (x0 + x1 - getTextWidth(text) + 1) / 2, y, colour, shadowColour);
}

int CBitFont::drawCenteredInWindow(int32_t y, int colour, int shadowColour, const char* text) {
  return drawCenteredBetween(gFrameBuffer.xMin, gFrameBuffer.xMax, y, colour, shadowColour, text);
}

// Gives the widest line without its final spacing: glyphs 5 and 6 wide with spacing 1 measure 12,
// while drawText returns 13 for them.
int CBitFont::getTextWidth(const char* text) const {
  if (!text) return 0;
  if (mDelegate && mDelegate->canDraw()) return mDelegate->getTextWidth(text);
  int widest = 0;
  int line = 0;
  bool any = false;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text);; ++p) {
    const int code = *p;
    if (code == 0 || code == '\n') {
      // The flag keeps a line without counted characters from losing a spacing that was never
      // added.
      if (any) line -= spacing;  // no spacing after a line's last character
      widest = std::max(widest, line);
      if (code == 0) break;
      line = 0;
      any = false;
      continue;
    }
    if (code < FIRST_CHAR) continue;  // control codes count nothing
    // A space is measured as it is drawn, by the space width, also when the
    // font's space glyph was loaded with another width.
    line += (code < mFirst || code == ' ' ? spaceWidth : mGlyphWidth[code - FIRST_CHAR]) + spacing;
    any = true;
  }
  return widest;
}

int CBitFont::getTextHeight(const char* text) const {
  if (!text) return 0;
  if (mDelegate && mDelegate->canDraw()) return mDelegate->getTextHeight(text);
  int breaks = 0;
  int tallest = 0;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
    if (*p == '\n')
      ++breaks;
    else
      tallest = std::max(tallest, charHeight(*p));
  }
  if (breaks == 0) return tallest;
  // With breaks the full line height counts, even for empty lines: one break, line height 10 and
  // gap 2 give 22. A single line is only as tall as its tallest character.
  return mLineHeight + breaks * (lineGap + mLineHeight);
}

// Only the variable of the current depth is set, so the colour has to be set again after a depth
// change. At 8 bits the result also depends on what gColorMap holds at this moment.
void CBitFont::setTrueColor(int red, int green, int blue) {
  switch (gFrameBuffer.bitsPerPixel) {
    case 8:
      gTrueColor8 = gColorMap[colorMapIndex(red, green, blue)];
      return;
    case 16:
      gTrueColor16 = static_cast<uint16_t>(packRgb(red, green, blue));
      return;
    case 32:
      gTrueColor32 = packRgb(red, green, blue);
      return;
    default:
      raiseEngineError("Invalid bitsPerPixel in CBitFont::setTrueColor", kBitFontSource, __LINE__);
  }
}

uint32_t CBitFont::getFontColor() { return gFontColor; }
// The pixel is stored unconverted and drawn as it is, so it must already be in the current pixel
// format.
void CBitFont::setFontColor(uint32_t pixel) { gFontColor = pixel; }

// Takes ownership and destroys the previous delegate; null brings the bitmap font back.
void CBitFont::setDelegate(std::unique_ptr<CFontInterface> font) { mDelegate = std::move(font); }
