#include "render/draw2d/bit_font.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "render/images/color_tables.h"
#include "render/video/frame_buffer.h"
#include "render/draw2d/win_font.h"
#include "twod_test_support.h"

using namespace twod_test;
using render_test::thrownMessage;
using render_test::writeFile;

namespace {

constexpr int kW = 16;
constexpr int kH = 13;

// A font sheet of 16 × 13 on background 0 with tag colour 1:
//   row 0   tag runs: cols 0-1, 3-5, 8       ('!' '"' '#' with first code 33)
//   rows 1-5 their pixels: heights 3, 5 and 1
//   row 6   tag run: cols 0-3                ('$')
//   rows 7-8 its pixels: height 2
//   row 12  closing tag row (col 0); the last pixel is background.
std::vector<uint8_t> fontSheet() {
  std::vector<uint8_t> p(kW * kH, 0);
  auto at = [&](int x, int y) -> uint8_t& { return p[y * kW + x]; };
  for (int x : {0, 1, 3, 4, 5, 8}) at(x, 0) = 1;
  for (int y = 1; y <= 3; ++y) at(0, y) = at(1, y) = 7;
  at(1, 2) = 0;  // a hole
  for (int y = 1; y <= 5; y += 2) at(3, y) = at(5, y) = 8;
  at(4, 5) = 8;
  at(8, 1) = 9;
  for (int x = 0; x < 4; ++x) at(x, 6) = 1;
  for (int x = 0; x < 4; ++x) at(x, 7) = at(x, 8) = 10;
  at(0, 12) = 1;
  return p;
}

class BitFontTest : public DepthTest {
protected:
  void SetUp() override {
    DepthTest::SetUp();
    writeFile(root_ / "art" / "test.raw", fontSheet());
    // The sheet's palette: index i < 32 has colour (i × 8, 0, 0); the
    // screen's colour map sends it to index 60 + i (0 stays 0).
    std::vector<uint8_t> act(768, 0);
    for (int i = 0; i < 32; ++i) act[i * 3] = static_cast<uint8_t>(i * 8);
    writeFile(root_ / "art" / "test.act", act);
    std::memset(gColorMap, 0, sizeof gColorMap);
    for (int i = 1; i < 32; ++i) gColorMap[colorMapIndex(i * 8, 0, 0)] = static_cast<uint8_t>(60 + i);
  }
};

TEST_P(BitFontTest, GlyphsAreFoundByTagRuns) {
  CBitFont font;
  font.open("test.raw", kW, kH, 33, 126, 0);
  EXPECT_STREQ(font.name(), "TEST.RAW");
  EXPECT_EQ(font.numGlyphs(), 5);  // indices 1..4 used, counting from code 33
  struct Case {
    int code, width, height, offset;
  } cases[] = {{'!', 2, 3, kW}, {'"', 3, 5, kW + 3}, {'#', 1, 1, kW + 8}, {'$', 4, 2, 7 * kW}, {'%', 0, 0, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(font.glyphWidth(c.code), c.width) << char(c.code);
    EXPECT_EQ(font.glyphHeight(c.code), c.height) << char(c.code);
    EXPECT_EQ(font.glyphOffset(c.code), c.offset) << char(c.code);
  }
  EXPECT_EQ(font.widestGlyph(), 4);
  EXPECT_EQ(font.tallestGlyph(), 5);
  EXPECT_EQ(font.lineHeight(), 5);
  EXPECT_EQ(font.transparentIndex(), 0);
  EXPECT_EQ(font.bitmap()[kW], 67);  // remapped: 7 → 67
  EXPECT_EQ(font.bitmap()[kW + 1 + kW], 0);  // 0 stays 0
}

TEST_P(BitFontTest, WidthsAndHeights) {
  CBitFont font;
  font.open("test.raw", kW, kH, 33, 126, 0);
  struct Case {
    const char* text;
    int width;
  } cases[] = {
      {"!", 2},
      {"!\"", 2 + 1 + 3},
      {" ", 8},             // below the first code: the space width
      {"! ", 2 + 1 + 8},
      {"!\r!", 2 + 1 + 2},  // control codes count nothing
      {"$\n!\"#", 2 + 1 + 3 + 1 + 1},
      {"!~", 2 + 1 + 0},    // in range but without glyph: its zero width and the spacing
      {"", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(font.getTextWidth(c.text), c.width) << c.text;
  EXPECT_EQ(font.getTextHeight("!#"), 3);
  EXPECT_EQ(font.getTextHeight("\"A\n"), 5 + 2 + 5);
  EXPECT_EQ(font.getTextHeight("a\nb\nc"), 5 + 2 * (2 + 5));
  EXPECT_EQ(font.charHeight('$'), 2);
  EXPECT_EQ(font.charHeight(31), 0);
}

TEST_P(BitFontTest, OpenAndLoadFailures) {
  CBitFont font;
  EXPECT_EQ(thrownMessage([&] { font.open("test.raw", kW, kH, 31, 126, 0); }), "Invalid character range.");
  EXPECT_EQ(thrownMessage([&] { font.open("test.raw", kW, kH, 40, 39, 0); }), "Invalid character range.");
  EXPECT_EQ(thrownMessage([&] { font.open("test.raw", kW, kH, 32, 256, 0); }), "Invalid character range.");
  EXPECT_EQ(thrownMessage([&] { font.open("test.raw", kW, kH + 1, 33, 126, 0); }),
            "Invalid font file size (TEST.RAW).");
  EXPECT_EQ(thrownMessage([&] { font.open("test.raw", -kW, kH, 33, 126, 0); }),
            "Invalid font file size (TEST.RAW).");
  EXPECT_EQ(thrownMessage([&] { font.open("none.raw", kW, kH, 33, 126, 0); }),
            "Unable to open bitmap file (NONE.RAW).");
  writeFile(root_ / "art" / "blank.raw", std::vector<uint8_t>(64, 5));
  EXPECT_EQ(thrownMessage([&] { font.open("blank.raw", 8, 8, 33, 126, 5); }),
            "No character markers found in font file (BLANK.RAW).");
  // Seven runs from code 250: the seventh would be code 256.
  std::vector<uint8_t> many(16 * 3, 0);
  for (int x = 0; x < 14; x += 2) many[x] = 1;
  many[32] = 1;
  writeFile(root_ / "art" / "many.raw", many);
  EXPECT_EQ(thrownMessage([&] { font.open("many.raw", 16, 3, 250, 255, 0); }),
            "Too many chars: fontfile MANY.RAW, chars 224");
  for (int x = 0; x < 12; x += 2) many[x] = 1;
  many[12] = 0;
  writeFile(root_ / "art" / "many.raw", many);
  font.open("many.raw", 16, 3, 250, 255, 0);
  EXPECT_EQ(font.numGlyphs(), 224);
}

class FakeSystemFont : public CFontInterface {
public:
  explicit FakeSystemFont(int answer) : answer_(answer) {}
  int drawText(const char*, int, int, int, int) override { return answer_; }
  int getTextWidth(const char*) override { return 99; }
  int getTextHeight(const char*) override { return 17; }

private:
  int answer_;
};

TEST_P(BitFontTest, DelegateDrawsFirst) {
  TwoDFrame frame(20, 10, GetParam());
  CBitFont font;
  font.open("test.raw", kW, kH, 33, 126, 0);
  font.setDelegate(std::make_unique<FakeSystemFont>(42));
  EXPECT_EQ(font.drawText("!", 1, 1, 5, kNoShadow), 42);
  EXPECT_EQ(frame.pixelsNot(0), "");
  EXPECT_EQ(font.getTextWidth("!"), 99);
  EXPECT_EQ(font.getTextHeight("!"), 17);
  font.setDelegate(std::make_unique<FakeSystemFont>(-1));  // declines: the bitmap draws
  EXPECT_EQ(font.drawText("!", 1, 1, 5, kNoShadow), 3);
  EXPECT_NE(frame.pixelsNot(0), "");
}

// A font override naming a face that is not installed: the system font
// cannot draw, so the bitmap font both draws and measures with its glyphs,
// and placed text lands where the glyphs need it.
TEST_P(BitFontTest, AMissingDelegateFaceMeasuresWithTheGlyphs) {
  TwoDFrame frame(20, 10, GetParam());
  CBitFont plain;
  plain.open("test.raw", kW, kH, 33, 126, 0);
  CBitFont font;
  font.open("test.raw", kW, kH, 33, 126, 0);
  auto missing = std::make_unique<CWinFont>("No Such Face Installed Anywhere", 12);
  ASSERT_FALSE(missing->hasFont());
  font.setDelegate(std::move(missing));
  EXPECT_EQ(font.getTextWidth("!!"), 2 + 1 + 2);
  EXPECT_EQ(font.getTextWidth("!!"), plain.getTextWidth("!!"));
  EXPECT_EQ(font.getTextHeight("!!"), plain.getTextHeight("!!"));
  // Right-aligned at column 10: the same pixels as the font without a delegate.
  font.drawRight(10, 1, 5, kNoShadow, "!!");
  const std::string withDelegate = frame.pixelsNot(0);
  for (int y = 0; y < frame.height(); ++y)
    for (int x = 0; x < frame.width(); ++x) frame.set(x, y, 0);
  plain.drawRight(10, 1, 5, kNoShadow, "!!");
  EXPECT_EQ(withDelegate, frame.pixelsNot(0));
  EXPECT_NE(withDelegate, "");
}

TEST_P(BitFontTest, ClipFlagSkipsOrTrims) {
  TwoDFrame frame(12, 8, GetParam());
  CBitFont font;
  font.open("test.raw", kW, kH, 33, 126, 0);
  gFrameBuffer.xMax = 8;
  // '$' is 4 wide: at x = 6 it would reach column 9, one past the window.
  EXPECT_EQ(font.drawChar('$', 6, 0, 3, kNoShadow), 5);
  EXPECT_EQ(frame.pixelsNot(0), "");
  font.clip = 1;
  EXPECT_EQ(font.drawChar('$', 6, 0, 3, kNoShadow), 5);
  EXPECT_EQ(frame.pixelsNot(0), "6,0 7,0 8,0 6,1 7,1 8,1 ");
  EXPECT_EQ(font.drawChar('$', -3, -1, 3, kNoShadow), 5);  // trimmed at the top-left too
  EXPECT_TRUE(frame.is(0, 0, 3));
  EXPECT_EQ(font.drawChar(' ', 0, 0, 3, kNoShadow), 9);
  EXPECT_EQ(font.drawChar('%', 0, 0, 3, kNoShadow), 1);  // in range, no glyph: the spacing
  CBitFont narrow;
  narrow.open("test.raw", kW, kH, 33, 34, 0);
  EXPECT_EQ(narrow.drawChar('#', 0, 0, 3, kNoShadow), 0);  // beyond the last code
  EXPECT_TRUE(frame.guardIntact());
}

TEST_P(BitFontTest, GoldenText) {
  TwoDFrame frame(48, 24, GetParam(), 2);
  CBitFont font;
  font.open("test.raw", kW, kH, 33, 126, 0);
  font.drawText("!\"#$ $", 1, 1, kFontOwnColors, kNoShadow);
  font.drawText("!\"\n$#", 24, 1, 120, 250);  // palette colour over a shadow
  gPalette[77] = {80, 160, 240};
  buildPixelColorTables();
  gColorMap[colorMapIndex(80, 160, 240)] = 77;
  CBitFont::setTrueColor(80, 160, 240);
  font.drawRight(46, 16, kFontTrueColor, kNoShadow, "$!");
  CBitFont::setFontColor(frame.pixelOf(200));
  font.drawCentered(12, 16, kFontRawColor, kNoShadow, "\"\"");
  font.drawCenteredBetween(20, 34, 16, 30, kNoShadow, "#");
  frame.expectGolden("bitmap_font");
}

TEST(BitFontTrueColor, OtherDepthsAreRefused) {
  const int saved = gFrameBuffer.bitsPerPixel;
  gFrameBuffer.bitsPerPixel = 24;
  EXPECT_EQ(thrownMessage([] { CBitFont::setTrueColor(1, 2, 3); }), "Invalid bitsPerPixel in CBitFont::setTrueColor");
  gFrameBuffer.bitsPerPixel = saved;
}

INSTANTIATE_TEST_SUITE_P(Depths, BitFontTest, ::testing::Values(8, 16, 32), depthName);

}  // namespace
