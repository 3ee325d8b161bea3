/*
 * Checks the palette-derived lookup tables: nearest-colour search, colour map, fog, light, blend,
 * pixel and reciprocal tables, and the palette loaders. The tables are globals, so the fixture
 * lays down a test palette and zeroes the brightness table before each of its tests. Building the
 * colour map fills that brightness table, which the nearest-colour search then reads, so tests of
 * fog, light and blend tables build the map first. The file tests work in a scratch folder and
 * compare tables in memory with the bytes on disk, including missing, short and altered files.
 */
#include "render/images/color_tables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "render/video/frame_buffer.h"
#include "render_test_support.h"
#include "support/restored_value.h"

using namespace render_test;

namespace {

class ColorTablesTest : public ScratchFolderTest {
 protected:
  void SetUp() override {
    ScratchFolderTest::SetUp();
    makeTestPalette(gPalette);
    // A colour map built by an earlier test leaves its brightness values in this global, and they
    // would change every later nearest-colour search.
    std::memset(gBrightness, 0, sizeof gBrightness);
  }
  // Set directly, behind the video layer's record of the last depth it set
  // the masks for: the next frame of that depth would keep this format.
  test_support::RestoredValue<SPixelFormat> pixelFormat_{gPixelFormat};
  test_support::RestoredValue<decltype(gFrameBuffer.bitsPerPixel)> depth_{gFrameBuffer.bitsPerPixel};
};

// The nearest-colour rule written out independently: weighted squared
// differences and the brightness term, ties to the lower index.
int referenceNearest(int r, int g, int b, int first, int last, bool withBrightness) {
  // The factor is 1/sqrt(3), so a grey (v, v, v) has a brightness of about v and white comes out
  // at 255.
  auto bright = [](int r, int g, int b) {
    return static_cast<float>(std::sqrt(double(r * r + g * g + b * b)) * 0.57735027);
  };
  double best = 1e30;
  // An empty range returns first, since the loop never replaces it.
  int winner = first;
  for (int i = first; i <= last; ++i) {
    const PaletteEntry& p = gPalette[i];
    // Without brightness the palette side counts as zero, so the term is the same for each
    // candidate and only shifts all distances equally.
    double dl = withBrightness ? std::fabs(bright(r, g, b) - bright(p.red, p.green, p.blue))
                               : std::fabs(bright(r, g, b));
    double d = (b - p.blue) * (b - p.blue) * 0.11 + (g - p.green) * (g - p.green) * 0.59 + dl * dl * 0.15 +
               (r - p.red) * (r - p.red) * 0.3;
    // The kept distance is rounded to float while each new one stays double, so that rounding
    // takes part when near-equal candidates are compared.
    if (d < best) best = static_cast<float>(d), winner = i;
  }
  return winner;
}

TEST_F(ColorTablesTest, NearestColourTiesGoToTheLowerIndex) {
  gPalette[40] = {100, 120, 140};
  gPalette[41] = {100, 120, 140};
  EXPECT_EQ(findNearestColor(100, 120, 140, 10, 245), 40);
  // Starting at 41 leaves out entry 40, so the twin colour is found at the first index of the
  // range.
  EXPECT_EQ(findNearestColor(100, 120, 140, 41, 245), 41);
}

TEST_F(ColorTablesTest, NearestColourBeforeAnyColourMapUsesZeroBrightness) {
  for (int c : {0, 37, 128, 200, 255})
    EXPECT_EQ(findNearestColor(c, 255 - c, c / 2, 10, 229), referenceNearest(c, 255 - c, c / 2, 10, 229, false));
}

TEST_F(ColorTablesTest, ColourMapSamplesLowCornersAndKeepsBlackAtZero) {
  buildColorMap();
  EXPECT_FLOAT_EQ(gBrightness[255], 255.0f);
  EXPECT_EQ(gColorMap[0], 0);
  // An index packs five bits each of red, green and blue, red highest. For 5000 that is 4, 28 and
  // 8, so the sampled colour is (32, 224, 64), the low corner of its 8-wide cell.
  for (int index : {1, 31, 1024, 5000, 16383, 32767}) {
    const int r = (index >> 10) * 8, g = ((index >> 5) & 31) * 8, b = (index & 31) * 8;
    EXPECT_EQ(gColorMap[index], referenceNearest(r, g, b, 10, 229, true)) << index;
  }
  // Index 0 is left out because it holds 0, which lies outside the searched range 10..229.
  for (int i = 1; i < kColorMapSize; ++i) {
    ASSERT_GE(gColorMap[i], 10);
    ASSERT_LE(gColorMap[i], 229);
  }
}

TEST_F(ColorTablesTest, ColourMapIsWrittenOnceAndReadBackIdentical) {
  loadColorMap("palbase.act");
  std::vector<uint8_t> built(gColorMap, gColorMap + kColorMapSize);
  EXPECT_EQ(readFile(root_ / "fog" / "palbase.map"), built);
  // 7 is below the lowest index the map gives a non-black cell, so bytes that the reload failed to
  // fill would show.
  std::memset(gColorMap, 7, kColorMapSize);
  gPalette[100] = {1, 2, 3};  // a read, not a rebuild, must ignore the palette
  // The extension is replaced by .map, so a different one still finds the same file.
  loadColorMap("palbase.anything");
  EXPECT_EQ(std::vector<uint8_t>(gColorMap, gColorMap + kColorMapSize), built);
}

TEST_F(ColorTablesTest, ShortColourMapIsRebuiltNotHalfRead) {
  writeFile(root_ / "fog" / "palbase.map", std::vector<uint8_t>(100, 99));
  loadColorMap("palbase.act");
  // Index 50 is 1 * 32 + 18, which gives green 8 and blue 144. It lies within the 100 bytes of the
  // short file, so a partial read would leave 99 here.
  EXPECT_EQ(gColorMap[50], referenceNearest(0, 8, 144, 10, 229, true));
  EXPECT_EQ(readFile(root_ / "fog" / "palbase.map").size(), 32768u);
}

TEST_F(ColorTablesTest, ColourMapFailures) {
  EXPECT_EQ(thrownMessage([] { loadColorMap("palbase"); }), "hose!");
  // With the folder gone the map can be neither read nor written, so the call gets as far as the
  // write error.
  std::filesystem::remove_all(root_ / "fog");
  EXPECT_EQ(thrownMessage([] { loadColorMap("palbase.act"); }), "Unable to write quick map!");
}

TEST_F(ColorTablesTest, FogTableRowsAndFileLayout) {
  buildColorMap();
  const int fog = 200;
  buildFogTable(fog);
  // Rows 0 and 1 are both the identity and rows 16 and 17 both all fog. The file holds only rows
  // 1..16, hence 4096 bytes, and file row n is table row n + 1.
  for (int i = 0; i < 256; ++i) {
    ASSERT_EQ(gFogTable[i], i);
    ASSERT_EQ(gFogTable[256 + i], i);
    ASSERT_EQ(gFogTable[16 * 256 + i], fog);
    ASSERT_EQ(gFogTable[17 * 256 + i], fog);
  }
  EXPECT_EQ(gFogColorIndex, fog);
  writeFogTable("palbase.fog");
  const std::vector<uint8_t> file = readFile(root_ / "fog" / "palbase.fog");
  ASSERT_EQ(file.size(), 4096u);
  EXPECT_EQ(file[5], 5);             // file row 0 is the identity row
  EXPECT_EQ(file[15 * 256 + 3], fog);  // file row 15 is all fog
  EXPECT_TRUE(std::equal(file.begin(), file.end(), gFogTable + 256));
}

TEST_F(ColorTablesTest, ReadFogTableKeepsTheFogIndexPassedIn) {
  buildColorMap();
  buildFogTable(200);
  writeFogTable("sky01.fog");
  // Rows 2..14 are blended rows that must come from the file; they were built for fog 200, not for
  // the 77 passed on reading.
  std::vector<uint8_t> middle(gFogTable + 2 * 256, gFogTable + 15 * 256);
  std::memset(gFogTable, 0, sizeof gFogTable);
  readFogTable("sky01.fog", 77);
  EXPECT_EQ(std::vector<uint8_t>(gFogTable + 2 * 256, gFogTable + 15 * 256), middle);
  EXPECT_EQ(gFogTable[16 * 256 + 9], 77);  // the file's last row is ignored
  EXPECT_EQ(gFogTable[17 * 256 + 9], 77);
  EXPECT_EQ(gFogTable[9], 9);
  EXPECT_EQ(gFogColorIndex, 77);
}

TEST_F(ColorTablesTest, MissingOrShortFogTableIsBuiltAndWritten) {
  buildColorMap();
  writeFile(root_ / "fog" / "palbase.fog", std::vector<uint8_t>(1000, 3));
  readFogTable("palbase.fog", 150);
  EXPECT_EQ(readFile(root_ / "fog" / "palbase.fog").size(), 4096u);
  // Row 2 is one fifteenth of the way to the fog colour. Column 0 adds nothing of its own here, so
  // a fog channel of 100 would give 6 after truncation.
  EXPECT_EQ(gFogTable[2 * 256 + 0], findNearestColor(
      static_cast<int>(gPalette[150].red * 0.06666667f), static_cast<int>(gPalette[150].green * 0.06666667f),
      static_cast<int>(gPalette[150].blue * 0.06666667f), 10, 245));
}

TEST_F(ColorTablesTest, LightTableShapes) {
  buildColorMap();
  buildLightTable(0);
  // Entries outside 10..245 are not searched and keep their own index up to row 16; 9 and 246 are
  // the nearest ones on either side.
  for (int i : {0, 5, 9, 246, 255})
    for (int row = 1; row <= 16; ++row) ASSERT_EQ(gLightTable[row * 256 + i], i) << i << " " << row;
  EXPECT_EQ(std::memcmp(gLightTable, gLightTable + 256, 256), 0);
  EXPECT_EQ(std::memcmp(gLightTable + 33 * 256, gLightTable + 32 * 256, 256), 0);
  // Row 32 is white for every entry: the nearest of (255, 255, 255) in 10..245.
  EXPECT_EQ(gLightTable[32 * 256 + 100], findNearestColor(255, 255, 255, 10, 245));
  // Row 16 of a searched entry is the colour itself.
  EXPECT_EQ(gLightTable[16 * 256 + 100], findNearestColor(gPalette[100].red, gPalette[100].green,
                                                           gPalette[100].blue, 10, 245));
}

TEST_F(ColorTablesTest, LightTableFileRoundTrip) {
  buildColorMap();
  readLightTable("palbase.lte");  // missing: built and written
  const std::vector<uint8_t> file = readFile(root_ / "fog" / "palbase.lte");
  ASSERT_EQ(file.size(), 8192u);
  EXPECT_TRUE(std::equal(file.begin(), file.end(), gLightTable + 256));
  std::vector<uint8_t> altered = file;
  // Byte 44 is row 1, column 44; byte 8191 is 31 * 256 + 255, so row 32, column 255. These are the
  // rows copied into rows 0 and 33, which the file does not hold.
  altered[44] = 42;
  altered[8191] = 43;
  writeFile(root_ / "fog" / "palbase.lte", altered);
  readLightTable("palbase.lte");
  EXPECT_EQ(gLightTable[256 + 44], 42);
  EXPECT_EQ(gLightTable[44], 42);  // row 0 copies row 1
  EXPECT_EQ(gLightTable[33 * 256 + 255], 43);  // row 33 copies row 32
}

TEST_F(ColorTablesTest, LightFileOf4096BytesIsNeverReadNorOverwritten) {
  buildColorMap();
  const std::vector<uint8_t> old(4096, 42);
  writeFile(root_ / "fog" / "palbase.lte", old);
  readLightTable("palbase.lte");
  EXPECT_EQ(readFile(root_ / "fog" / "palbase.lte"), old);
  // Row 1 is one sixteenth of the colour, by integer division. The result is built in memory, as
  // the 42s of the file would otherwise appear here.
  EXPECT_EQ(gLightTable[256 + 100], findNearestColor(gPalette[100].red / 16, gPalette[100].green / 16,
                                                      gPalette[100].blue / 16, 10, 245));
}

TEST_F(ColorTablesTest, ShortLightFileIsRebuilt) {
  buildColorMap();
  // 5000 bytes is neither the full 8192 nor the 4096 that is left alone, so this file is replaced.
  writeFile(root_ / "fog" / "palbase.lte", std::vector<uint8_t>(5000, 42));
  readLightTable("palbase.lte");
  EXPECT_NE(gLightTable[256 + 100], 42);
  EXPECT_EQ(readFile(root_ / "fog" / "palbase.lte").size(), 8192u);
}

TEST_F(ColorTablesTest, BlendTables) {
  buildColorMap();
  buildBlendTables();
  const int a = 100, b = 200;
  const PaletteEntry& ca = gPalette[a];
  const PaletteEntry& cb = gPalette[b];
  // Both blend tables find their result through the colour map, so the map must be built before
  // them. The average halves each channel sum; the additive table clamps it at 255.
  EXPECT_EQ(gBlendAverage[a * 256 + b],
            gColorMap[colorMapIndex((ca.red + cb.red) / 2, (ca.green + cb.green) / 2, (ca.blue + cb.blue) / 2)]);
  EXPECT_EQ(gBlendAdd[a * 256 + b],
            gColorMap[colorMapIndex(std::min(ca.red + cb.red, 255), std::min(ca.green + cb.green, 255),
                                    std::min(ca.blue + cb.blue, 255))]);
  // A black first operand gives the other colour's nearest entry.
  EXPECT_EQ(gBlendAverage[0 * 256 + b], gColorMap[colorMapIndex(cb.red, cb.green, cb.blue)]);
  // Second operand 0 leaves the first index unchanged in both tables. With 0 as the first operand
  // only the additive table does so; the average goes through the colour map.
  for (int m : {0, 1, 77, 255}) {
    EXPECT_EQ(gBlendAverage[m * 256], m);
    EXPECT_EQ(gBlendAdd[m * 256], m);
    EXPECT_EQ(gBlendAdd[m], m);
  }
}

TEST_F(ColorTablesTest, PixelTablesFollowTheFormat) {
  gFrameBuffer.bitsPerPixel = 16;
  // In each triplet the first number is the shift and the second the divisor, which is two to the
  // power of the third.
  gPixelFormat = {0xF800, 0x7E0, 0x1F, {11, 8, 3}, {5, 4, 2}, {0, 8, 3}};
  gPalette[20] = {0x84, 0x42, 0x21};
  buildPixelColorTables();
  EXPECT_EQ(gPixel16[255], 0xFFFF);
  EXPECT_EQ(gPixel16[0], 0);
  // 0x84 / 8 is 16, 0x42 / 4 is 16 and 0x21 / 8 is 4, which pack to 0x8204.
  EXPECT_EQ(gPixel16[20], (0x84 / 8) << 11 | (0x42 / 4) << 5 | 0x21 / 8);
  EXPECT_EQ(gBlend16.redMask, 0xF800u);
  EXPECT_EQ(gBlend16.greenMask, 0x7E0u);
  EXPECT_EQ(gBlend16.blueMask, 0x1Fu);
  // These are the same masks moved to where the channels sit in a 0xRRGGBB value: red up by 8,
  // green by 5, blue by 3.
  EXPECT_EQ(gBlend16.redHighMask, 0xF80000u);
  EXPECT_EQ(gBlend16.greenHighMask, 0xFC00u);
  EXPECT_EQ(gBlend16.blueLowMask, 0xF8u);
  // 3 + 2 + 3, the low bits the three channels lose together.
  EXPECT_EQ(gBlend16.blueGreenRedDropped, 8);

  gFrameBuffer.bitsPerPixel = 32;
  gPixelFormat = {0xFF0000, 0xFF00, 0xFF, {16, 1, 0}, {8, 1, 0}, {0, 1, 0}};
  buildPixelColorTables();
  EXPECT_EQ(gPixel32[20], 0x844221u);
  setColorRGB(1, 2, 3);
  EXPECT_EQ(gTrueColor.pixel, 0x010203u);
}

TEST(ReciprocalTable, Entries) {
  fillReciprocalTable();
  // Entry 0 has no quotient and holds the same value as entry 1; the others are 0xFFFFFFFF / n,
  // rounded down.
  EXPECT_EQ(gReciprocal[0], 0xFFFFFFFFu);
  EXPECT_EQ(gReciprocal[1], 0xFFFFFFFFu);
  EXPECT_EQ(gReciprocal[3], 0x55555555u);
  EXPECT_EQ(gReciprocal[1599], 0xFFFFFFFFu / 1599);
}

TEST_F(ColorTablesTest, PaletteFiles) {
  std::vector<uint8_t> act(768);
  for (int i = 0; i < 768; ++i) act[i] = static_cast<uint8_t>(i * 7);
  writeFile(root_ / "art" / "PALBASE.ACT", act);  // any letter case on disk
  loadVGAPalette("palbase.act");
  // Entries are three bytes in red, green, blue order, so entry 1 starts at byte 3, which holds
  // 21. The last blue is byte 767: 5369 wraps to 249.
  EXPECT_EQ(gPalette[1].red, 21);
  EXPECT_EQ(gPalette[255].blue, static_cast<uint8_t>(767 * 7));
  EXPECT_EQ(thrownMessage([] { loadVGAPalette("none.act"); }), "Unable to open VGA palette");
  writeFile(root_ / "art" / "short.act", std::vector<uint8_t>(700, 1));
  EXPECT_EQ(thrownMessage([] { loadVGAPalette("short.act"); }), "Unable to open VGA palette");
  std::memset(gDefaultPalette, 9, sizeof gDefaultPalette);
  loadDefaultPalette();  // missing: silent, unchanged
  EXPECT_EQ(gDefaultPalette[3].green, 9);
  writeFile(root_ / "art" / "default.act", act);
  loadDefaultPalette();
  EXPECT_EQ(gDefaultPalette[1].red, 21);
}

}  // namespace
