#pragma once
// The engine palette and every colour table derived from it. The renderer
// works in 8-bit palette colour at every screen depth, so fogging, shading
// and translucency are table look-ups, never palette searches at draw time.
//
// Palette index conventions: entries 0..9 and 246..255 are reserved; fog and
// light colours are searched in 10..245, the inverse colour map in 10..229;
// index 0 is black and means "nothing" in the blend tables.
//
// Table files (no header, byte-exact), named after the default palette
// "palbase": ART\palbase.act (768 bytes: red, green, blue per entry),
// FOG\palbase.map (the 32768 bytes of gColorMap), FOG\*.fog (4096 bytes:
// rows 1..16 of gFogTable) and FOG\*.lte (8192 bytes: rows 1..32 of gLightTable).
#include <cstdint>

struct PaletteEntry {
  uint8_t red;
  uint8_t green;
  uint8_t blue;
};

inline constexpr int kColorMapSize = 32768;
inline constexpr int kFogRows = 18;
inline constexpr int kLightRows = 34;
inline constexpr int kReciprocalCount = 1600;

using InverseColorMap = uint8_t[kColorMapSize];

extern PaletteEntry gPalette[256];
extern PaletteEntry gDefaultPalette[256];
// Brightness of each palette entry, sqrt(r² + g² + b²) × 0.57735027 (white
// is 255); filled by buildColorMap, zeros until then.
extern float gBrightness[256];
// Nearest palette index of each 5:5:5 colour, addressed by
// (red / 8) × 1024 + (green / 8) × 32 + blue / 8.
extern InverseColorMap gColorMap;
// Row × 256 + index. Rows 0 and 1 identity, rows 2..15 k/15 of the way to
// the fog colour (k = row − 1), rows 16 and 17 all fog colour.
extern uint8_t gFogTable[kFogRows * 256];
// Row × 256 + index. Rows 1..16 darkened to row/16, rows 17..32 brightened
// toward white by (row − 16)/16; row 0 copies row 1, row 33 copies row 32.
extern uint8_t gLightTable[kLightRows * 256];
// First operand × 256 + second operand.
extern uint8_t gBlendAverage[256 * 256];
extern uint8_t gBlendAdd[256 * 256];
// Pixel value of each palette entry in the current 16- and 32-bit formats.
extern uint16_t gPixel16[256];
extern uint32_t gPixel32[256];
// Current draw colour: a palette index in the low byte; the same word is the
// 3D pipeline's draw colour (which replicates the index into all four bytes).
extern uint32_t gColor;
// gReciprocal[0] = 0xFFFFFFFF, gReciprocal[i] = 0xFFFFFFFF / i: the span
// fillers divide by a span length with one multiplication.
extern uint32_t gReciprocal[kReciprocalCount];
extern int32_t gFogColorIndex;

struct STrueColor {
  int32_t red;
  int32_t green;
  int32_t blue;
  uint32_t pixel;  // packed for the current depth
};
extern STrueColor gTrueColor;

// One colour channel of the pixel format: the position of its lowest bit,
// 255 / its largest value (8 for 5 bits, 4 for 6, 1 for 8) and the number of
// low bits an 8-bit channel loses (log2 of the scale; 32 for wider channels).
struct SChannelInfo {
  int32_t shift;
  int32_t scale;
  int32_t dropped;
};

struct SPixelFormat {
  uint32_t redMask;
  uint32_t greenMask;
  uint32_t blueMask;
  SChannelInfo red;
  SChannelInfo green;
  SChannelInfo blue;
};
// Starts as 5:6:5; the video layer sets it with setChannelMasks.
extern SPixelFormat gPixelFormat;

// Constants of the 16-bit translucent row blender, rebuilt with gPixel16.
struct SBlend16Constants {
  uint32_t redMask;        // (255 >> red dropped) << red shift
  uint32_t greenMask;
  uint32_t blueMask;
  uint32_t redHighMask;    // ((255 >> red dropped) << red dropped) << 16
  uint32_t greenHighMask;  // ((255 >> green dropped) << green dropped) << 8
  uint32_t blueLowMask;    // (255 >> blue dropped) << blue dropped
  int32_t blueDropped;
  int32_t blueGreenDropped;
  int32_t blueGreenRedDropped;
};
extern SBlend16Constants gBlend16;

// Index into gColorMap of an 8-bit-per-channel colour.
inline int colorMapIndex(int red, int green, int blue) {
  return (red >> 3) * 1024 + (green >> 3) * 32 + (blue >> 3);
}

// Reads 768 bytes of ART\name into gPalette; nothing else is recomputed.
void loadVGAPalette(const char* name);
// Reads ART\default.act into gDefaultPalette; silent when it is missing.
void loadDefaultPalette();

int findNearestColor(int red, int green, int blue, int first, int last);
// The same search in any palette with the brightness of its entries.
int findNearestColorIn(const PaletteEntry* palette, const float* brightnessOfEntries, int red, int green, int blue,
                       int first, int last);
// sqrt(r² + g² + b²) × 0.57735027: white is 255.
float brightnessOf(int red, int green, int blue);

void buildColorMap();
// FOG\<name up to its first '.'>.map: read when complete, else built and written.
void loadColorMap(const char* name);

void buildFogTable(int fogIndex);
void writeFogTable(const char* name);
void readFogTable(const char* name, int fogIndex);

void buildLightTable(int darkIndex);
void writeLightTable(const char* name);
void readLightTable(const char* name);

void buildBlendTables();
void buildPixelColorTables();
void fillReciprocalTable();

void setColorRGB(int red, int green, int blue);

// The pixel of an 8-bit-a-channel colour in the current format. At 32 bits a
// pixel each channel goes to its place whole; otherwise (the 16-bit layout)
// each is first divided by its scale (a channel with scale 0 is taken whole).
uint32_t packRgb(int red, int green, int blue);
