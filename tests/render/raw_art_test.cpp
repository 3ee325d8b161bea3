/*
 * Checks how art file names are derived, how raw bitmaps and palettes are loaded, and how single
 * pixels are plotted, blended and converted to the frame's depth. The file tests write small files
 * under the scratch folder's art directory and load them by bare name, so name lookup is exercised
 * along with reading. The pixel tests first fill the global palette or colour map, then draw into
 * a small frame and read back its raw values. Because those tables are global, a test sets the
 * entries it depends on before calling the code.
 */
#include "render/images/raw_art.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "render/images/color_tables.h"
#include "render/video/frame_buffer.h"
#include "twod_test_support.h"

using namespace twod_test;
using render_test::thrownMessage;
using render_test::writeFile;

namespace {

// Adds nothing to its base; the separate name lets this suite have its own list of depths.
// GetParam() is the frame's bits per pixel.
class RawArtTest : public DepthTest {};

// Palette names are cut at the last dot, so a.b.pbm gives a.b.ACT. A dot that belongs to a folder
// does not count: gauges.d\alt has no extension and gets one appended.
TEST(RawArtNames, PaletteNameReplacesTheExtension) {
  struct Case {
    const char* image;
    const char* palette;
  } cases[] = {
      {"needle.raw", "needle.ACT"},     {"PANEL", "PANEL.ACT"},         {"a.b.pbm", "a.b.ACT"},
      {"gauges.d\\alt", "gauges.d\\alt.ACT"}, {"cockpit\\alt.pbg", "cockpit\\alt.ACT"},
  };
  for (const Case& c : cases) EXPECT_EQ(actPaletteName(c.image), c.palette) << c.image;
}

// Unlike actPaletteName, withExtension cuts at the first dot of the file name, so a.b.c becomes
// a.ACT. Both slash styles end the folder part.
TEST(RawArtNames, ExtensionsFromTheFirstDot) {
  struct Case {
    const char* path;
    const char* expected;
  } cases[] = {
      {"shot.tga", "shot.ACT"}, {"a.b.c", "a.ACT"}, {"noext", "noext.ACT"}, {".hidden", ".ACT"}, {"", ".ACT"},
      // A dot in a folder's name is no extension.
      {"maps.v2\\t.raw", "maps.v2\\t.ACT"}, {"maps.v2/t.raw", "maps.v2/t.ACT"}, {"a.d/noext", "a.d/noext.ACT"},
      {"a.d\\b.c.raw", "a.d\\b.ACT"},
  };
  for (const Case& c : cases) EXPECT_EQ(withExtension(c.path, ".ACT"), c.expected) << c.path;
  // The comparison ignores case and looks only at the final extension. A bare "raw" without a dot
  // does not match.
  EXPECT_TRUE(hasExtension("dial.RAW", ".raw"));
  EXPECT_TRUE(hasExtension("a.pbm.raw", ".raw"));
  EXPECT_FALSE(hasExtension("a.raw.pbm", ".raw"));
  EXPECT_FALSE(hasExtension("raw", ".raw"));
}

TEST_P(RawArtTest, BitmapFilesAreReadWholeOrRefused) {
  writeFile(root_ / "art" / "strip.raw", {1, 2, 3, 4, 5, 6});
  EXPECT_EQ(loadBitmapFile("strip.raw", 6)[5], 6);
  uint8_t four[4] = {};
  loadBitmapFile("STRIP.RAW", four, 4);  // a longer file gives its first bytes
  EXPECT_EQ(four[3], 4);
  // The file holds six bytes, so asking for seven is an error of its own, with a message distinct
  // from that of a file that cannot be opened.
  EXPECT_EQ(thrownMessage([] { loadBitmapFile("strip.raw", 7); }), "Unable to read bitmap file (strip.raw).");
  EXPECT_EQ(thrownMessage([] { loadBitmapFile("none.raw", 7); }), "Unable to open bitmap file (none.raw).");
}

TEST_P(RawArtTest, PalettesFallBackToTheDefault) {
  // Red equals the entry's number, so a value read back shows which entry it came from: byte 3 *
  // 77 must be 77.
  for (int i = 0; i < 256; ++i) gDefaultPalette[i] = {static_cast<uint8_t>(i), 1, 2};
  uint8_t palette[768];
  loadACTPalette("missing.raw", palette);
  EXPECT_EQ(palette[3 * 77], 77);
  EXPECT_EQ(palette[3 * 77 + 2], 2);
  std::vector<uint8_t> act(768, 9);
  writeFile(root_ / "art" / "lit.act", act);
  loadACTPalette("lit.raw", palette);
  EXPECT_EQ(palette[3 * 77], 9);
  // One byte short of 256 entries of three bytes. A missing palette falls back to the default, but
  // one that is present and too short throws, and the message carries the derived .ACT name.
  writeFile(root_ / "art" / "short.act", std::vector<uint8_t>(767, 1));
  EXPECT_EQ(thrownMessage([&] { loadACTPalette("short.raw", palette); }), "Error reading short.ACT.");
}

TEST_P(RawArtTest, RemapKeepsTheKeptIndex) {
  std::vector<uint8_t> act(768, 0);
  act[3] = 255;  // entry 1 white; entry 0 black
  writeFile(root_ / "art" / "face.act", act);
  std::memset(gColorMap, 50, sizeof gColorMap);
  // Entry 1 holds the bytes 255, 0, 0, so its pixels reach 60 through this cell. Entries 0 and 2
  // are both 0, 0, 0 and take the fill value 50.
  gColorMap[colorMapIndex(255, 0, 0)] = 60;
  std::vector<uint8_t> pixels = {0, 1, 2, 0};
  remapBitmap("face.raw", pixels.data(), 4, 0);
  // Keeping goes by index and not by colour: pixel 0 stays 0, while pixel 2, equally black, is
  // mapped to 50.
  EXPECT_EQ(pixels, (std::vector<uint8_t>{0, 60, 50, 0}));
  pixels = {0, 1, 2, 0};
  remapBitmap("face.raw", pixels.data(), 4, -1);  // nothing kept: black maps too
  EXPECT_EQ(pixels, (std::vector<uint8_t>{50, 60, 50, 50}));
  // The bitmap file is first needed here; the calls above used the name face.raw only to find
  // face.act.
  writeFile(root_ / "art" / "face.raw", {1, 1, 0});
  uint8_t loaded[3];
  loadBitmapRemapped("face.raw", loaded, 3, 0);
  EXPECT_EQ(loaded[0], 60);
  EXPECT_EQ(loaded[2], 0);
}

TEST_P(RawArtTest, PlotPixelStaysStrictlyInsideTheClipWindow) {
  TwoDFrame frame(5, 5, GetParam());
  // Coordinates run one past the frame on each side, so 49 calls are made and only the nine pixels
  // from 1 to 3 in both directions may change. The border pixels 0 and 4 are rejected too.
  for (int y = -1; y <= 5; ++y)
    for (int x = -1; x <= 5; ++x) plotPixel(x, y, 7);
  EXPECT_EQ(frame.pixelsNot(0), "1,1 2,1 3,1 1,2 2,2 3,2 1,3 2,3 3,3 ");
  EXPECT_TRUE(frame.guardIntact());
}

TEST_P(RawArtTest, BlendMixesInEachChannelsOwnWidth) {
  TwoDFrame frame(4, 4, GetParam());
  gPalette[10] = {255, 255, 255};
  gPalette[20] = {0, 0, 0};
  gPalette[30] = {200, 100, 50};
  // The tables are derived from gPalette, so they are built after the three entries are set.
  buildPixelColorTables();
  frame.set(1, 1, 10);
  frame.set(2, 1, 10);
  frame.set(1, 2, 30);
  std::memset(gColorMap, 0, sizeof gColorMap);
  // These cells are the truncated blends at 8 bits: half of 255 is 127, and three quarters of 200,
  // 100, 50 is 150, 75, 37.
  gColorMap[colorMapIndex(127, 127, 127)] = 40;
  gColorMap[colorMapIndex(150, 75, 37)] = 41;
  gColorMap[colorMapIndex(255, 255, 255)] = 11;  // at 8 bits every blend goes through the map
  // The third argument is the share of the old pixel that stays; the rest comes from the palette
  // colour in the last one.
  blendPixel(1, 1, 0.5f, 20);
  blendPixel(2, 1, 1.0f, 20);   // keeps the old pixel
  blendPixel(1, 2, 0.75f, 20);  // a quarter of the way to black
  blendPixel(0, 0, 0.0f, 20);   // on the clip window's border: untouched
  switch (GetParam()) {
    case 8:
      EXPECT_EQ(frame.raw(1, 1), 40u);
      EXPECT_EQ(frame.raw(2, 1), 11u);
      EXPECT_EQ(frame.raw(1, 2), 41u);
      break;
    case 16:
      // 31 and 63 halved and truncated in 5 and 6 bits.
      EXPECT_EQ(frame.raw(1, 1), 0x7BEFu);
      EXPECT_EQ(frame.raw(2, 1), 0xFFFFu);
      // In 5, 6 and 5 bits 200, 100, 50 is 25, 25, 6; three quarters, truncated, gives 18, 18, 4.
      EXPECT_EQ(frame.raw(1, 2), static_cast<uint32_t>((25 * 3 / 4) << 11 | (25 * 3 / 4) << 5 | (6 * 3 / 4)));
      break;
    default:
      EXPECT_EQ(frame.raw(1, 1), 0x7F7F7Fu);
      EXPECT_EQ(frame.raw(2, 1), 0xFFFFFFu);
      EXPECT_EQ(frame.raw(1, 2), 0x964B25u);
      break;
  }
  EXPECT_TRUE(frame.is(0, 0, 0));
}

TEST_P(RawArtTest, PixelTablesFollowTheGivenPalette) {
  TwoDFrame frame(2, 2, GetParam());
  uint8_t palette[768] = {};
  palette[3 * 5] = 255, palette[3 * 5 + 1] = 128, palette[3 * 5 + 2] = 8;
  buildPixelTables(palette);
  // Compares addresses: the tables remember which palette array they were built from.
  EXPECT_EQ(currentPixelTablePalette(), palette);
  if (GetParam() == 32) {
    EXPECT_EQ(gPixel32[5], 0xFF8008u);
  } else if (GetParam() == 16) {  // an 8-bit frame's pixels are the indices themselves
    // 255, 128 and 8 lose 3, 2 and 3 low bits, giving 31, 32 and 1.
    EXPECT_EQ(gPixel16[5], static_cast<uint16_t>(31 << 11 | 32 << 5 | 1));
  }
}

TEST_P(RawArtTest, MaskImages) {
  TwoDFrame frame(2, 2, GetParam());
  SMaskImage mask;
  // A missing mask file leaves pixels null, where loadBitmapFile would throw.
  mask.load("none.raw", 2, 2);
  EXPECT_EQ(mask.pixels, nullptr);
  writeFile(root_ / "art" / "mask.raw", {0, 1, 2, 3, 4, 5});
  std::vector<uint8_t> act(768, 0);
  act[3 * 4] = 248;
  writeFile(root_ / "art" / "mask.act", act);
  mask.load("mask.raw", 3, 2);
  ASSERT_NE(mask.at(2, 1), nullptr);
  // Pixels are stored row by row, so (2, 1) in a mask three wide is byte 1 * 3 + 2 = 5.
  // Coordinates at or past the width or height give null.
  EXPECT_EQ(*mask.at(2, 1), 5);
  EXPECT_EQ(*mask.at(0, 1), 3);
  EXPECT_EQ(mask.at(3, 0), nullptr);
  EXPECT_EQ(mask.at(0, 2), nullptr);
  EXPECT_EQ(mask.palette[12], 248);
  // Entry 4 has red 248, which is 31 in five bits. The 16-bit table is filled only when the frame
  // is 16 bits deep; otherwise it stays zero.
  EXPECT_EQ(mask.pixel16[4], GetParam() == 16 ? 31 << 11 : 0);
  mask.free();
  EXPECT_EQ(mask.at(0, 0), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Depths, RawArtTest, ::testing::Values(8, 16, 32), depthName);

}  // namespace
