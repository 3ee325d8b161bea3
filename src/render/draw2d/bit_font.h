#pragma once
// Proportional bitmap fonts of the gauges, UI windows and overlays. A font's
// glyphs are cut out of a RAW image in the art folder (with the .ACT palette
// of the same base name) by tag rows:
//  - the tag colour is the first pixel (row by row) that differs from the
//    background index; a tag row holds at least one pixel of it;
//  - each line of glyphs lies between two consecutive tag rows, and the
//    image ends with a closing tag row;
//  - each horizontal run of tag pixels in a tag row announces one glyph: its
//    columns are the run's, its pixels start one row below, and its height
//    reaches the last row before the next tag row in which one of its
//    columns differs from the background;
//  - runs go to consecutive codes from the first code, left to right and
//    line by line; with a first code of 32 the space has no run.
// Pixels equal to the transparent index (the image's last pixel) are not drawn.
// A font override may put a system font (a CFontInterface) in the bitmap
// font's place: it then draws and measures the text.
#include <cstdint>
#include <memory>

#include "render/draw2d/font_interface.h"

inline constexpr int MAX_FONT_CHARS = 224;
inline constexpr int FIRST_CHAR = 32;

// Colour arguments of the drawing calls.
inline constexpr int kFontOwnColors = -1;  // the glyph's own pixels
inline constexpr int kFontTrueColor = -2;  // the shared true text colour
inline constexpr int kFontRawColor = -3;   // the shared raw font colour
inline constexpr int kNoShadow = -1;

class CBitFont {
public:
  static constexpr int kNameSize = 80;

  CBitFont();
  ~CBitFont();
  CBitFont(const CBitFont&) = delete;
  CBitFont& operator=(const CBitFont&) = delete;

  // Codes first..last (32 <= first <= last <= 255), then load.
  void open(const char* name, int32_t width, int32_t height, int32_t first, int32_t last, int32_t background);
  // Reads ART\name (width × height bytes), finds the glyphs and remaps the
  // image to the screen palette.
  void load(const char* name, int32_t width, int32_t height, int32_t background);
  // Reads the image again mapped to the engine palette by its .ACT palette
  // (index 0 stays 0); after every palette change.
  void remapToPalette();

  // Returns the width drawn. '\r' is ignored and '\n' starts a new line.
  int drawText(const char* text, int32_t x, int32_t y, int colour, int shadowColour);
  int drawLeft(int32_t x, int32_t y, int colour, int shadowColour, const char* text);
  int drawRight(int32_t x, int32_t y, int colour, int shadowColour, const char* text);  // ends at x
  int drawCentered(int32_t x, int32_t y, int colour, int shadowColour, const char* text);
  int drawCenteredBetween(int32_t x0, int32_t x1, int32_t y, int colour, int shadowColour, const char* text);
  int drawCenteredInWindow(int32_t y, int colour, int shadowColour, const char* text);
  // Draws one code and returns its advance (0 for a code outside first..last).
  int drawChar(int code, int32_t x, int32_t y, int colour, int shadowColour);

  int getTextWidth(const char* text) const;
  int getTextHeight(const char* text) const;
  int charHeight(int code) const;

  static void setTrueColor(int red, int green, int blue);
  static uint32_t getFontColor();
  static void setFontColor(uint32_t pixel);

  void setDelegate(std::unique_ptr<CFontInterface> font);
  bool hasDelegate() const { return mDelegate != nullptr; }

  const char* name() const { return mName; }
  int32_t width() const { return mWidth; }
  int32_t height() const { return mHeight; }
  const uint8_t* bitmap() const { return mBitmap.get(); }
  int32_t numGlyphs() const { return mNumGlyphs; }
  int32_t firstCode() const { return mFirst; }
  int32_t lastCode() const { return mLast; }
  int32_t glyphWidth(int code) const;
  int32_t glyphHeight(int code) const;
  // Offset of the glyph's first pixel in the bitmap.
  int32_t glyphOffset(int code) const;
  int32_t widestGlyph() const { return mWidest; }
  int32_t tallestGlyph() const { return mTallest; }
  int32_t lineHeight() const { return mLineHeight; }
  uint8_t transparentIndex() const { return mTransparent; }

  int32_t spacing = 1;     // added after every glyph
  int32_t lineGap = 2;     // between lines
  int32_t spaceWidth = 8;  // the space advances by spaceWidth + spacing
  int32_t shadowX = 2;
  int32_t shadowY = 1;
  // 0: a glyph not wholly inside the clip window is skipped; 1: it is trimmed.
  int32_t clip = 0;

private:
  void findGlyphs();
  void drawGlyph(int code, int32_t x, int32_t y, int colour);

  char mName[kNameSize] = {};
  std::unique_ptr<uint8_t[]> mBitmap;
  int32_t mWidth = 0;
  int32_t mHeight = 0;
  int32_t mNumGlyphs = 0;
  int32_t mFirst = FIRST_CHAR;
  int32_t mLast = 255;
  int32_t mGlyphOffset[MAX_FONT_CHARS] = {};
  int32_t mGlyphWidth[MAX_FONT_CHARS] = {};
  int32_t mGlyphHeight[MAX_FONT_CHARS] = {};
  int32_t mGlyphYOffset[MAX_FONT_CHARS] = {};
  int32_t mWidest = 0;
  int32_t mTallest = 0;
  int32_t mLineHeight = 0;
  uint8_t mTransparent = 255;
  int32_t mBackground = 255;
  std::unique_ptr<CFontInterface> mDelegate;
};
