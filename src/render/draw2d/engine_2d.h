#pragma once
// Start-up and shut-down of the 2D engine: frame-buffer and depth memory,
// the default palette with its light table, colour map and blend tables, the
// first frame-buffer mode (640 × 480 at 16 bits), the reciprocal table, the
// startup font and the default palette of the textures.
#include <cstdint>
#include <vector>

// The startup font, read from STARTUP\font.ndx (96 decimal widths, one a
// line, of codes 32..127) and STARTUP\font.bin (the glyphs one after another,
// each 23 rows of width bytes of intensity).
inline constexpr int kStartupFontGlyphs = 96;
inline constexpr int kStartupFontRows = 23;
struct SStartupFont {
  int32_t widths[kStartupFontGlyphs] = {};
  // Byte offset of each glyph in data: the sum of width × 23 before it.
  int32_t offsets[kStartupFontGlyphs] = {};
  std::vector<uint8_t> data;
};
extern SStartupFont gStartupFont;

void init2D();
void close2D();
// Reads the startup font (part of init2D).
void loadStartupFont();
