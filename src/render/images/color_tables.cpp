/*
 * Loads the 256-colour palette and derives from it the tables that replace colour arithmetic at
 * draw time: nearest colours, fog, light, blending and packed pixels. The work starts from
 * gPalette, which has to be loaded first. buildColorMap fills gBrightness and gColorMap; the fog
 * and light builders search through findNearestColor, which weighs gBrightness, while
 * buildBlendTables looks its results up in gColorMap. Tables kept on disk are read whole or else
 * built again. The packed pixel tables also depend on gPixelFormat and the frame buffer's depth,
 * so a change of either calls for a rebuild.
 */
#include "render/images/color_tables.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "render/files/data_files.h"
#include "render/video/engine_raise.h"
#include "render/video/frame_buffer.h"
#include "render/video/renderer_library.h"

PaletteEntry gPalette[256];
PaletteEntry gDefaultPalette[256];
float gBrightness[256];
InverseColorMap gColorMap;
uint8_t gFogTable[kFogRows * 256];
uint8_t gLightTable[kLightRows * 256];
uint8_t gBlendAverage[256 * 256];
uint8_t gBlendAdd[256 * 256];
uint16_t gPixel16[256];
uint32_t gPixel32[256];
uint32_t gColor;
uint32_t gReciprocal[kReciprocalCount];
int32_t gFogColorIndex;
STrueColor gTrueColor;
// Each channel's triple is shift, scale and dropped bits: green's 6 bits start at bit 5, and 255 /
// 4 = 63 is the largest value they hold.
SPixelFormat gPixelFormat = {0xF800, 0x7E0, 0x1F, {11, 8, 3}, {5, 4, 2}, {0, 8, 3}};
SBlend16Constants gBlend16;

namespace {

const char kSource[] = "engine/2d";
const char kPaletteFolder[] = "art";
const char kTableFolder[] = "fog";

// The files hold 16 of the 18 fog rows and 32 of the 34 light rows; the finish functions below
// fill in the rest after a read or a build.
constexpr int kFogFileBytes = 16 * 256;
constexpr int kLightFileBytes = 32 * 256;
// A light file of this size is an old half table: the table is built in
// memory instead and the file left alone.
constexpr int kOldLightFileBytes = 4096;

}  // namespace

float brightnessOf(int red, int green, int blue) {
  return static_cast<float>(std::sqrt(static_cast<double>(red * red + green * green + blue * blue)) *
                            0.57735027);
}

namespace {

// Reads exactly count bytes of folder\name; false when it does not open or
// is shorter (a short table is rebuilt, never half used).
bool readWholeTable(const char* folder, const char* name, void* out, size_t count) {
  FILE* file = openDataFile(folder, name, "rb");
  if (!file) return false;
  // A short read has already overwritten the start of out, so on false the caller has to discard
  // or rebuild that buffer.
  size_t got = readDataBytes(file, out, count);
  closeDataFile(file);
  return got == count;
}

bool writeTable(const char* folder, const char* name, const void* data, size_t count) {
  FILE* file = openDataFile(folder, name, "wb");
  if (!file) return false;
  bool written = std::fwrite(data, 1, count, file) == count;
  closeDataFile(file);
  return written;
}

void finishFogRows(int fogIndex) {
  std::memcpy(gFogTable, gFogTable + 256, 256);
  // Row 16 arrives as the last step toward the fog colour and is replaced by the fog index itself,
  // so full fog is one exact index even where the search would pick another entry.
  std::memset(gFogTable + 16 * 256, fogIndex, 2 * 256);
  gFogColorIndex = fogIndex;
}

void finishLightRows() {
  std::memcpy(gLightTable, gLightTable + 256, 256);
  // With the two end rows copied, a row number one beyond either end of the 32 built rows still
  // reads a valid shade.
  std::memcpy(gLightTable + 33 * 256, gLightTable + 32 * 256, 256);
}

}  // namespace

void loadVGAPalette(const char* name) {
  uint8_t bytes[768];
  // A palette cut short is refused like a missing one: half a palette would
  // silently mix two colour sets.
  if (!readWholeTable(kPaletteFolder, name, bytes, sizeof bytes))
    raiseEngineError("Unable to open VGA palette", kSource, __LINE__);
  // The bytes go through a local buffer, so gPalette is touched only after a complete read. The
  // copy relies on PaletteEntry being three bytes without padding.
  std::memcpy(gPalette, bytes, sizeof bytes);
}

void loadDefaultPalette() {
  uint8_t bytes[768];
  // On failure the previous contents stay, which are zeros if nothing was loaded before.
  if (readWholeTable(kPaletteFolder, "default.act", bytes, sizeof bytes))
    std::memcpy(gDefaultPalette, bytes, sizeof bytes);
}

// Linear search over first..last, both inclusive, for the smallest weighted sum of squared
// differences, with green counting most and brightness as a fourth term. For the target (100, 100,
// 100), an entry (110, 100, 100) scores 30 + 1.8 = 31.8 and an entry (100, 110, 100) scores 59 +
// 1.8 = 60.8, so the reddish one wins. brightnessOfEntries must belong to the same palette.
int findNearestColorIn(const PaletteEntry* palette, const float* brightnessOfEntries, int red, int green, int blue,
                       int first, int last) {
  const float brightness = brightnessOf(red, green, blue);
  // The best distance is kept as a float; a candidate must also beat the
  // exact previous best, so that an exact tie never goes to the later entry
  // when the float happened to round up.
  float best = 1e30f;
  double bestExact = 1e30;
  // This is also the answer when the range is empty.
  int nearest = first;
  for (int i = first; i <= last; ++i) {
    const double dr = std::abs(red - palette[i].red);
    const double dg = std::abs(green - palette[i].green);
    const double db = std::abs(blue - palette[i].blue);
    const double dl = std::fabs(brightness - brightnessOfEntries[i]);
    const double distance = db * db * 0.11 + dg * dg * 0.59 + dl * dl * 0.15 + dr * dr * 0.3;
    if (distance < best && distance < bestExact) {
      best = static_cast<float>(distance);
      bestExact = distance;
      nearest = i;
    }
  }
  return nearest;
}

int findNearestColor(int red, int green, int blue, int first, int last) {
  return findNearestColorIn(gPalette, gBrightness, red, green, blue, first, last);
}

void buildColorMap() {
  // Brightness comes first because findNearestColor reads it in the loops below.
  for (int i = 0; i < 256; ++i)
    gBrightness[i] = brightnessOf(gPalette[i].red, gPalette[i].green, gPalette[i].blue);
  // The low corner of each 8 × 8 × 8 cell is the sample, red outermost.
  int index = 0;
  // The nesting has to match colorMapIndex. The colour (8, 16, 255) belongs to cell 1 × 1024 + 2 ×
  // 32 + 31 = 1119, whose sample is (8, 16, 248).
  for (int red = 0; red < 256; red += 8)
    for (int green = 0; green < 256; green += 8)
      for (int blue = 0; blue < 256; blue += 8)
        gColorMap[index++] = static_cast<uint8_t>(findNearestColor(red, green, blue, 10, 229));
  // The search starts at entry 10 and cannot return 0, so the darkest cell, with each channel
  // below 8, is set to index 0 by hand.
  gColorMap[0] = 0;
}

void loadColorMap(const char* name) {
  const char* dot = std::strchr(name, '.');
  if (!dot) raiseEngineError("hose!", kSource, __LINE__);
  // The range ends before the dot: "palbase.act" becomes "palbase.map".
  const std::string mapName = std::string(name, dot) + ".map";
  if (readWholeTable(kTableFolder, mapName.c_str(), gColorMap, kColorMapSize)) return;
  buildColorMap();
  if (!writeTable(kTableFolder, mapName.c_str(), gColorMap, kColorMapSize))
    raiseEngineError("Unable to write quick map!", kSource, __LINE__);
}

// Fades each palette entry to the fog colour in 15 equal steps and stores the nearest index of
// each step. A red of 30 under a fog red of 180 moves by 10 a step: 40 in row 2, 50 in row 3, up
// to 180 in row 16, which finishFogRows then overwrites.
void buildFogTable(int fogIndex) {
  const float fogRed = gPalette[fogIndex].red;
  const float fogGreen = gPalette[fogIndex].green;
  const float fogBlue = gPalette[fogIndex].blue;
  gFogColorIndex = fogIndex;
  for (int i = 0; i < 256; ++i) {
    // Row 1 is no fog: each index maps to itself, reserved ones included, without a search that
    // could return a different entry.
    gFogTable[256 + i] = static_cast<uint8_t>(i);
    float red = gPalette[i].red;
    float green = gPalette[i].green;
    float blue = gPalette[i].blue;
    const float stepRed = (fogRed - red) * 0.06666667f;
    const float stepGreen = (fogGreen - green) * 0.06666667f;
    const float stepBlue = (fogBlue - blue) * 0.06666667f;
    for (int k = 1; k <= 15; ++k) {
      red += stepRed;
      green += stepGreen;
      blue += stepBlue;
      gFogTable[(k + 1) * 256 + i] = static_cast<uint8_t>(findNearestColor(
          static_cast<int>(red), static_cast<int>(green), static_cast<int>(blue), 10, 245));
    }
  }
  finishFogRows(fogIndex);
}

void writeFogTable(const char* name) {
  if (!writeTable(kTableFolder, name, gFogTable + 256, kFogFileBytes))
    raiseEngineError("Unable to write fog tab", kSource, __LINE__);
}

// The file does not record the fog index or palette it was built with, so one name has to stand
// for one combination of the two.
void readFogTable(const char* name, int fogIndex) {
  if (!readWholeTable(kTableFolder, name, gFogTable + 256, kFogFileBytes)) {
    // Missing or cut short: build it for this fog colour and store it.
    buildFogTable(fogIndex);
    writeFogTable(name);
    // Reading the file back confirms that the stored copy is complete.
    if (!readWholeTable(kTableFolder, name, gFogTable + 256, kFogFileBytes))
      raiseEngineError("Unable to read fog table.", kSource, __LINE__);
  }
  // This must follow the read, which fills row 16 from the file and does not supply rows 0 and 17.
  finishFogRows(fogIndex);
  rendererSetFogColorIndex(fogIndex);
}

// Builds two ramps of 16 steps for each entry. With a black dark colour, a red of 160 rises by 10
// a row: 10 in row 1, 80 in row 8 and its own 160 in row 16. The factor 0.0625 is exactly 1/16, so
// the float sums do not drift.
void buildLightTable(int darkIndex) {
  const float darkRed = gPalette[darkIndex].red;
  const float darkGreen = gPalette[darkIndex].green;
  const float darkBlue = gPalette[darkIndex].blue;
  for (int i = 0; i < 256; ++i) {
    const float red = gPalette[i].red;
    const float green = gPalette[i].green;
    const float blue = gPalette[i].blue;
    // Reserved entries keep their own index through the dark rows, as the search could only offer
    // a colour from 10..245.
    const bool reserved = i < 10 || i > 245;
    // Dark half: the running value starts at 0, not at the dark colour.
    const float darkStepRed = (red - darkRed) * 0.0625f;
    const float darkStepGreen = (green - darkGreen) * 0.0625f;
    const float darkStepBlue = (blue - darkBlue) * 0.0625f;
    float r = 0, g = 0, b = 0;
    for (int k = 1; k <= 16; ++k) {
      r += darkStepRed;
      g += darkStepGreen;
      b += darkStepBlue;
      gLightTable[k * 256 + i] = reserved ? static_cast<uint8_t>(i)
                                          : static_cast<uint8_t>(findNearestColor(
                                                static_cast<int>(r), static_cast<int>(g),
                                                static_cast<int>(b), 10, 245));
    }
    // Bright half, reserved entries included.
    const float brightStepRed = (255 - red) * 0.0625f;
    const float brightStepGreen = (255 - green) * 0.0625f;
    const float brightStepBlue = (255 - blue) * 0.0625f;
    // The bright ramp starts at the entry's own colour: a red of 95 steps by 10, giving 105 in row
    // 17 and 255 in row 32.
    r = red;
    g = green;
    b = blue;
    for (int k = 1; k <= 16; ++k) {
      r += brightStepRed;
      g += brightStepGreen;
      b += brightStepBlue;
      gLightTable[(16 + k) * 256 + i] = static_cast<uint8_t>(findNearestColor(
          static_cast<int>(r), static_cast<int>(g), static_cast<int>(b), 10, 245));
    }
  }
  finishLightRows();
}

void writeLightTable(const char* name) {
  if (!writeTable(kTableFolder, name, gLightTable + 256, kLightFileBytes))
    raiseEngineError("Unable to write light tab", kSource, __LINE__);
}

void readLightTable(const char* name) {
  const std::string path = std::string(kTableFolder) + "\\" + name;
  if (dataFileSize(path.c_str()) == kOldLightFileBytes) {
    buildLightTable(0);
    // The end rows are already in place, because buildLightTable finishes them itself.
    return;
  }
  if (!readWholeTable(kTableFolder, name, gLightTable + 256, kLightFileBytes)) {
    buildLightTable(0);
    writeLightTable(name);
  }
  finishLightRows();
}

// Needs gColorMap for the current palette. Blended colours are looked up there, so they are
// rounded down to steps of 8 first: reds of 200 and 100 average to 150, which falls in cell 18.
void buildBlendTables() {
  for (int a = 0; a < 256; ++a) {
    const PaletteEntry& ca = gPalette[a];
    const bool blackA = ca.red == 0 && ca.green == 0 && ca.blue == 0;
    for (int b = 0; b < 256; ++b) {
      const PaletteEntry& cb = gPalette[b];
      const bool blackB = cb.red == 0 && cb.green == 0 && cb.blue == 0;
      int red = (ca.red + cb.red) / 2;
      int green = (ca.green + cb.green) / 2;
      int blue = (ca.blue + cb.blue) / 2;
      // A black operand passes the other colour through instead of halving it. The test is on the
      // colour, so a black entry at any index counts.
      if (blackA) {
        red = cb.red, green = cb.green, blue = cb.blue;
      } else if (blackB) {
        red = ca.red, green = ca.green, blue = ca.blue;
      }
      gBlendAverage[a * 256 + b] = gColorMap[colorMapIndex(red, green, blue)];
      // Without the limit a sum would spill into the next channel's part of the index: 300 >> 3 is
      // 37, while a channel has only 32 cells.
      const int sumRed = std::min(ca.red + cb.red, 255);
      const int sumGreen = std::min(ca.green + cb.green, 255);
      const int sumBlue = std::min(ca.blue + cb.blue, 255);
      gBlendAdd[a * 256 + b] = gColorMap[colorMapIndex(sumRed, sumGreen, sumBlue)];
    }
  }
  // Runs last to replace looked-up results: blending with index 0 must give back the very same
  // index, which the coarse colour map cannot promise.
  for (int m = 0; m < 256; ++m) {
    gBlendAverage[m * 256] = static_cast<uint8_t>(m);
    gBlendAdd[m * 256] = static_cast<uint8_t>(m);
    gBlendAdd[m] = static_cast<uint8_t>(m);
  }
}

void buildPixelColorTables() {
  const SPixelFormat& f = gPixelFormat;
  if (gFrameBuffer.bitsPerPixel == 16) {
    for (int i = 0; i < 256; ++i)
      gPixel16[i] = static_cast<uint16_t>(packRgb(gPalette[i].red, gPalette[i].green, gPalette[i].blue));
    // A shift by 32 or more is undefined in C++ for a 32-bit value, so such a channel gets an
    // empty mask.
    auto low = [](const SChannelInfo& c) { return c.dropped >= 32 ? 0u : 255u >> c.dropped; };
    auto keep = [](const SChannelInfo& c) {
      return c.dropped >= 32 ? 0u : (255u >> c.dropped) << c.dropped;
    };
    // For 5:6:5 the in-place masks are 0xF800, 0x7E0 and 0x1F. The high and low masks pick the
    // same bits out of a 0xRRGGBB word: 0xF80000, 0xFC00 and 0xF8. Shifting those right by 8, 5
    // and 3, the dropped sums below, moves them into the pixel.
    gBlend16.redMask = low(f.red) << f.red.shift;
    gBlend16.greenMask = low(f.green) << f.green.shift;
    gBlend16.blueMask = low(f.blue) << f.blue.shift;
    gBlend16.redHighMask = keep(f.red) << 16;
    gBlend16.greenHighMask = keep(f.green) << 8;
    gBlend16.blueLowMask = keep(f.blue);
    gBlend16.blueDropped = f.blue.dropped;
    gBlend16.blueGreenDropped = f.blue.dropped + f.green.dropped;
    gBlend16.blueGreenRedDropped = f.blue.dropped + f.green.dropped + f.red.dropped;
  } else if (gFrameBuffer.bitsPerPixel == 32) {
    for (int i = 0; i < 256; ++i) gPixel32[i] = packRgb(gPalette[i].red, gPalette[i].green, gPalette[i].blue);
  }
}

void fillReciprocalTable() {
  gReciprocal[0] = 0xFFFFFFFFu;
  // The division rounds down, so an entry never exceeds 2^32 / i: for 16 it is 0x0FFFFFFF.
  for (uint32_t i = 1; i < kReciprocalCount; ++i) gReciprocal[i] = 0xFFFFFFFFu / i;
}

void setColorRGB(int red, int green, int blue) {
  gTrueColor.red = red;
  gTrueColor.green = green;
  gTrueColor.blue = blue;
  // At depths other than 32 the pixel is plain 0xRRGGBB, not the 16-bit layout: (255, 128, 0)
  // gives 0xFF8000.
  if (gFrameBuffer.bitsPerPixel == 32)
    gTrueColor.pixel = packRgb(red, green, blue);
  else
    gTrueColor.pixel = static_cast<uint32_t>(red) << 16 | static_cast<uint32_t>(green) << 8 |
                       static_cast<uint32_t>(blue);
}

// Channels must be 0..255, since nothing is masked and a larger value would run into its
// neighbour. In 5:6:5, (255, 128, 64) becomes 31 << 11 | 32 << 5 | 8 = 0xFC08.
uint32_t packRgb(int red, int green, int blue) {
  const SPixelFormat& f = gPixelFormat;
  if (gFrameBuffer.bitsPerPixel == 32)
    return static_cast<uint32_t>(red) << f.red.shift | static_cast<uint32_t>(green) << f.green.shift |
           static_cast<uint32_t>(blue) << f.blue.shift;
  auto scaled = [](int value, const SChannelInfo& c) {
    return static_cast<uint32_t>(c.scale > 0 ? value / c.scale : value) << c.shift;
  };
  return scaled(red, f.red) | scaled(green, f.green) | scaled(blue, f.blue);
}
