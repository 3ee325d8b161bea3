#include "render/draw2d/console_font.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "render/images/color_tables.h"
#include "render/draw2d/engine_2d.h"
#include "render/video/frame_buffer.h"
#include "twod_test_support.h"

using namespace twod_test;

namespace {

class ConsoleFontTest : public DepthTest {
protected:
  void SetUp() override {
    DepthTest::SetUp();
    setTextWrap();
    setTextColor(kConsoleInitialColor);
  }
  void TearDown() override {
    setTextWrap();
    setTextColor(kConsoleInitialColor);
    gStartupFont = SStartupFont{};
    DepthTest::TearDown();
  }
};

TEST(ConsoleFontRecords, WidthsAndInk) {
  const char* widths =
      "4 1 3 5 5 7 7 1 3 3 3 5 2 4 1 4 6 6 6 6 6 6 6 6 6 6 1 2 3 5 3 5 7 6 6 5 6 5 5 6 6 1 5 5 5 7 6 6 6 6 6 6 5 5 5 "
      "7 5 5 5 2 4 2 5 5 1 5 5 4 5 5 4 5 5 1 2 4 1 7 5 5 5 5 4 5 3 5 5 7 5 5 5 3 1 3 6 2";
  std::istringstream in(widths);
  for (int code = 32; code < 128; ++code) {
    int w = 0;
    in >> w;
    const uint8_t* record = consoleGlyphRecord(code);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record[0], w) << code;
    bool ink = false;
    for (int i = 0; i < w * kConsoleGlyphRows; ++i) {
      EXPECT_TRUE(record[1 + i] == 0 || record[1 + i] == 255) << code;
      ink |= record[1 + i] == 255;
    }
    EXPECT_EQ(ink, code != ' ') << code;
  }
  ASSERT_NE(consoleGlyphRecord(255), nullptr);
  EXPECT_EQ(consoleGlyphRecord(31), nullptr);
  EXPECT_EQ(consoleGlyphRecord(256), nullptr);
  EXPECT_EQ(getEngineTextWidth("AB"), 14);
  EXPECT_EQ(getEngineTextWidth("A\xC8\x01" "B"), 14);  // bytes outside 32..127 are skipped
  EXPECT_EQ(getEngineTextWidth(""), 0);
}

TEST_P(ConsoleFontTest, GlyphsDrawOnlyWhollyInsideTheWindow) {
  TwoDFrame frame(20, 14, GetParam(), 9);
  EXPECT_EQ(drawConsoleGlyph('A', 0, 0), 7);
  // The opaque glyph fills its background and one more column.
  EXPECT_TRUE(frame.is(6, 5, 0));
  EXPECT_TRUE(frame.is(7, 5, 9));
  EXPECT_TRUE(frame.is(0, 5, 255));
  EXPECT_EQ(drawConsoleGlyph('A', 14, 0), 0);  // its trailing column would be at 20
  EXPECT_EQ(drawConsoleGlyphColored('A', 14, 0, 3), 7);  // only ink: columns 14..19 fit
  EXPECT_EQ(drawConsoleGlyphColored('A', 15, 0, 3), 0);
  EXPECT_EQ(drawConsoleGlyph('A', 8, 4), 0);  // rows 4..14
  EXPECT_EQ(drawConsoleGlyph('A', -1, 0), 0);
  EXPECT_EQ(drawConsoleGlyph(200, 8, 0), 0);  // codes above 127 are never drawn
  EXPECT_EQ(drawConsoleGlyphMono('|', 8, 1), 2);
  EXPECT_TRUE(frame.is(8, 2, 2));
  EXPECT_TRUE(frame.is(9, 2, 0));
  EXPECT_TRUE(frame.guardIntact());
}

// The pen positions of the glyphs a text draws, read from their first ink
// column: each wrapped line starts again at the start x.
TEST_P(ConsoleFontTest, WrapBreaksAtTheRightEdgeAndStopsBelowTheBottom) {
  {
  TwoDFrame frame(30, 40, GetParam());
  gFrameBuffer.xMax = 20;
  gFrameBuffer.yMax = 30;
  // "||||": each advances 2; from x = 14 the pen passes 20 after the fourth.
  drawTextColored("|||||||||||||||", 14, 0);
  std::string rows;
  for (int y : {5, 16, 27})
    for (int x = 0; x < 30; ++x)
      if (frame.is(x, y, kConsoleInitialColor)) rows += std::to_string(x) + "," + std::to_string(y) + " ";
  // Line 1: 14 16 18 20 (pen 22 > 20: wrap); line 2 the same; line 3 would
  // need rows 22..32, below the bottom: glyphs are skipped, then the text stops.
  EXPECT_EQ(rows, "14,5 16,5 18,5 20,5 14,16 16,16 18,16 20,16 ");
  }
  // A glyph that does not fit at the right edge is skipped and the pen
  // stays: the bar after the W lands where the W would have been.
  TwoDFrame narrow(30, 12, GetParam());
  gFrameBuffer.xMax = 20;
  drawTextColored("|W|", 16, 0);
  std::string cols;
  for (int x = 0; x < 30; ++x)
    if (narrow.is(x, 1, kConsoleInitialColor)) cols += std::to_string(x) + " ";
  EXPECT_EQ(cols, "16 18 ");
}

TEST_P(ConsoleFontTest, WithoutWrapEveryGlyphAdvances) {
  TwoDFrame frame(30, 24, GetParam());
  clearTextWrap();
  gFrameBuffer.xMax = 20;
  drawTextColored("WWW|\n|", 6, 0);
  std::string cols;
  for (int y : {1, 12})
    for (int x = 0; x < 30; ++x)
      if (frame.is(x, y, kConsoleInitialColor)) cols += std::to_string(x) + "," + std::to_string(y) + " ";
  // The third W (at 22) and the bar after it (at 30) are not drawn; the
  // line break goes back to 6.
  EXPECT_EQ(cols, "6,1 12,1 14,1 20,1 6,12 ");
}

TEST_P(ConsoleFontTest, GoldenText) {
  TwoDFrame frame(120, 48, GetParam(), 30);
  drawText("Abc 123!", 1, 1);
  setTextColor(250);
  drawTextColored("xyz{}@", 60, 1);
  drawTextColoredRight("Right", 118, 13);
  drawTextColoredCentered("mid", 60, 13);
  drawTextColoredCenteredBetween("[]", 0, 30, 13);
  drawString("Mono\nline", 1, 25);
  drawStringColored("gjpqy", 60, 25, 140);
  gFrameBuffer.xMax = 40;
  drawTextXY(30, 36, "wrap wrap");
  frame.expectGolden("console_text");
}

TEST_P(ConsoleFontTest, BigGlyphsWithTheirHalo) {
  TwoDFrame frame(40, 30, GetParam(), 9);
  // Code 'A' two columns wide: intensities 64 and 255 in its first row;
  // code 'B' empty.
  SStartupFont& font = gStartupFont;
  font = SStartupFont{};
  font.widths['A' - 32] = 2;
  font.offsets['A' - 32] = 0;
  font.widths['B' - 32] = 3;
  font.offsets['B' - 32] = 2 * 23;
  font.data.assign(5 * 23, 0);
  font.data[0] = 64;
  font.data[1] = 255;
  std::memset(gColorMap, 0, sizeof gColorMap);
  gColorMap[colorMapIndex(32, 32, 32)] = 100;
  gColorMap[colorMapIndex(127, 127, 127)] = 101;
  EXPECT_EQ(getBigTextWidth("AB\x80"), 5);
  EXPECT_EQ(drawBigText("AB", 5, 5, 1), 5);
  EXPECT_TRUE(frame.is(5, 5, 100));
  EXPECT_TRUE(frame.is(6, 5, 101));
  for (auto [x, y] : {std::pair{4, 4}, {7, 4}, {4, 6}, {7, 6}, {5, 6}}) EXPECT_TRUE(frame.is(x, y, 0)) << x << "," << y;
  EXPECT_TRUE(frame.is(8, 5, 9));
  EXPECT_TRUE(frame.is(4, 7, 9));
  // Too near the right edge for the halo (x + 23 must stay inside): no halo.
  EXPECT_EQ(drawBigGlyph('A', 20, 5, 0), 2);
  EXPECT_TRUE(frame.is(19, 5, 9));
  EXPECT_EQ(drawBigGlyph(200, 1, 1, 0), 0);
  EXPECT_TRUE(frame.guardIntact());
}

INSTANTIATE_TEST_SUITE_P(Depths, ConsoleFontTest, ::testing::Values(8, 16, 32), depthName);

}  // namespace
