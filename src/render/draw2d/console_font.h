#pragma once
// The engine's own fonts, drawn straight into the frame buffer's clip window:
// the console font, a fixed 11-row proportional font compiled into the
// program (command consoles, status lines, tool progress), and the large
// 23-row startup font read by the 2D engine's start-up (the status overlay).
//
// Console font records: 224 of 145 bytes for the codes 32..255, record
// code − 32: the glyph width (at most 13), then width × 11 pixel bytes row by
// row, 0 background and 255 ink. Only codes 32..127 have glyphs and are drawn.
#include <cstdint>

inline constexpr int kConsoleGlyphRows = 11;
inline constexpr int kConsoleCharWidth = 7;  // nominal
inline constexpr int kConsoleRecords = 224;
inline constexpr int kConsoleRecordBytes = 145;
inline constexpr int kConsoleDrawnGlyphs = 96;  // codes 32..127
inline constexpr int kConsoleInitialColor = 248;

// The record of a code 32..255; null for any other.
const uint8_t* consoleGlyphRecord(int code);

// Sum of width + 1 over the codes 32..127 of the text.
int getEngineTextWidth(const char* text);

// One glyph at (x, y), returning width + 1, or 0 without drawing when it
// would not lie wholly inside the clip window. The plain form is opaque (its
// background pixels and one background column after it are drawn too); the
// mono form the same with ink as index 2 and background 0; the coloured form
// draws only the ink, in a palette colour.
int drawConsoleGlyph(int code, int32_t x, int32_t y);
int drawConsoleGlyphMono(int code, int32_t x, int32_t y);
int drawConsoleGlyphColored(int code, int32_t x, int32_t y, int colour);

// Opaque text; '\n' starts a new line 11 rows down. With wrap on a line also
// breaks at the clip window's right edge, and a glyph that does not fit there
// is skipped; text stops below the window's bottom.
void drawText(const char* text, int32_t x, int32_t y);
void drawTextXY(int32_t x, int32_t y, const char* text);
// The same in the console text colour over a transparent background.
void drawTextColored(const char* text, int32_t x, int32_t y);
void drawTextColoredRight(const char* text, int32_t x, int32_t y);     // ends at x
void drawTextColoredCentered(const char* text, int32_t x, int32_t y);  // centred on x
void drawTextColoredCenteredBetween(const char* text, int32_t x0, int32_t x1, int32_t y);
// Mono glyphs, or coloured ones, on one line without breaks.
void drawString(const char* text, int32_t x, int32_t y);
void drawStringColored(const char* text, int32_t x, int32_t y, int colour);

bool getTextWrap();
void setTextWrap();
void clearTextWrap();
int getTextColor();
void setTextColor(int colour);

// The startup font: each glyph's non-zero intensity bytes v drawn as the grey
// (v >> shift) of the colour map over a black halo. Returns the width drawn
// (0 for codes outside 32..127).
int drawBigText(const char* text, int32_t x, int32_t y, int shift);
int getBigTextWidth(const char* text);
int drawBigGlyph(int code, int32_t x, int32_t y, int shift);
void drawBigGlyphHalo(int code, int32_t x, int32_t y);

namespace console_font_detail {
struct SConsoleGlyphArt {
  uint8_t width;
  const char* rows[kConsoleGlyphRows];
};
extern const SConsoleGlyphArt kConsoleGlyphArt[kConsoleDrawnGlyphs];
}  // namespace console_font_detail
