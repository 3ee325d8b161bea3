#include "render/draw2d/draw2d.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "render/images/color_tables.h"
#include "render/video/frame_buffer.h"
#include "render/video/windows_frame_buffer.h"
#include "twod_test_support.h"

using namespace twod_test;
using render_test::thrownMessage;

namespace {

class Draw2DTest : public DepthTest {};

// The pixels the line walk must give: the error term starts at twice the
// minor length but steps by single lengths, so the walk is not the textbook
// one ((4, 1) where the textbook line has (4, 2)).
TEST_P(Draw2DTest, LineWalkPixelsAndDirection) {
  struct Case {
    int x0, y0, x1, y1;
    const char* pixels;
  } cases[] = {
      {0, 0, 5, 2, "0,0 1,0 2,1 3,1 4,1 5,2 "},
      {5, 2, 0, 0, "0,0 1,0 2,1 3,1 4,1 5,2 "},  // drawn from the end with the smaller y
      {5, 0, 0, 2, "5,0 4,0 3,1 2,1 1,1 0,2 "},
      {0, 0, 2, 5, "0,0 0,1 1,2 1,3 1,4 2,5 "},
      {3, 3, 3, 3, "3,3 "},
      {0, 4, 4, 0, "4,0 3,1 2,2 1,3 0,4 "},
  };
  for (const Case& c : cases) {
    TwoDFrame frame(8, 8, GetParam());
    gColor = 77;
    drawLine(c.x0, c.y0, c.x1, c.y1);
    // Collect in drawing order is not observable; compare as a set.
    std::vector<std::string> got, want;
    std::string all = frame.pixelsNot(0), w = c.pixels;
    for (size_t p = 0, q; (q = all.find(' ', p)) != std::string::npos; p = q + 1) got.push_back(all.substr(p, q - p));
    for (size_t p = 0, q; (q = w.find(' ', p)) != std::string::npos; p = q + 1) want.push_back(w.substr(p, q - p));
    std::sort(got.begin(), got.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(got, want) << c.x0 << "," << c.y0 << " - " << c.x1 << "," << c.y1;
    EXPECT_TRUE(frame.is(c.x0, c.y0, 77));
  }
}

TEST_P(Draw2DTest, OutcodesAndClipping) {
  EXPECT_EQ(lineOutcode(5, 5, 2, 2, 7, 7), 0);
  EXPECT_EQ(lineOutcode(5, 8, 2, 2, 7, 7), kOutBelow);
  EXPECT_EQ(lineOutcode(1, 1, 2, 2, 7, 7), kOutAbove | kOutLeft);
  EXPECT_EQ(lineOutcode(8, 1, 2, 2, 7, 7), kOutAbove | kOutRight);

  struct Case {
    int x0, y0, x1, y1;
    bool kept;
    int cx0, cy0, cx1, cy1;
  } cases[] = {
      {3, 3, 6, 6, true, 3, 3, 6, 6},
      {0, 0, 9, 0, false, 0, 0, 0, 0},  // wholly above: rejected at once
      {8, 3, 9, 6, false, 0, 0, 0, 0},  // wholly right
      // Through a corner: four rounds; crossings truncate in 16.16 and are
      // measured from the first end, so the diagonal ends at (6, 7).
      {0, 0, 9, 9, true, 2, 2, 6, 7},
      {-50, 4, 50, 4, true, 2, 4, 7, 4},
  };
  TwoDFrame frame(10, 10, GetParam());
  gFrameBuffer.xMin = 2, gFrameBuffer.yMin = 2, gFrameBuffer.xMax = 7, gFrameBuffer.yMax = 7;
  for (const Case& c : cases) {
    int x0 = c.x0, y0 = c.y0, x1 = c.x1, y1 = c.y1;
    EXPECT_EQ(clipLine(&x0, &y0, &x1, &y1), c.kept ? 1 : 0) << c.x0 << "," << c.y0;
    if (!c.kept) continue;
    EXPECT_EQ(x0, c.cx0);
    EXPECT_EQ(y0, c.cy0);
    EXPECT_EQ(x1, c.cx1);
    EXPECT_EQ(y1, c.cy1);
  }
  gColor = 5;
  drawClippedLine(-100, 5, 100, 5);
  EXPECT_EQ(frame.pixelsNot(0), "2,5 3,5 4,5 5,5 6,5 7,5 ");
}

TEST_P(Draw2DTest, FillRectCutsToTheFrame) {
  TwoDFrame frame(6, 5, GetParam());
  fillRect(-3, 3, 1, 99, 9);
  EXPECT_EQ(frame.pixelsNot(0), "0,3 1,3 0,4 1,4 ");
  fillRect(4, 0, 2, 1, 9);  // inverted: nothing
  fillRect(-9, 0, -1, 4, 9);  // wholly left of the frame: nothing, not column 0
  fillRect(6, 0, 9, 4, 9);    // wholly right: nothing
  EXPECT_EQ(frame.pixelsNot(0), "0,3 1,3 0,4 1,4 ");
  EXPECT_TRUE(frame.guardIntact());
}

TEST_P(Draw2DTest, BorderedRectAtTheEdgeStaysInsideTheFrame) {
  TwoDFrame frame(6, 6, GetParam());
  fillRectBordered(0, 0, 2, 2, 3, 8);
  EXPECT_EQ(gColor, 8u);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 6; ++x) {
      const uint8_t want = (x <= 2 && y <= 2) ? 3 : ((x == 3 && y <= 3) || (y == 3 && x <= 3)) ? 8 : 0;
      EXPECT_TRUE(frame.is(x, y, want)) << x << "," << y;
    }
  EXPECT_TRUE(frame.guardIntact());
}

TEST_P(Draw2DTest, DepthTestedPixelsAndLines) {
  TwoDFrame frame(6, 2, GetParam());
  std::vector<uint32_t> depth(12, 10);
  uint32_t* saved[2] = {gFrameBuffer.zRows[0], gFrameBuffer.zRows[1]};
  gFrameBuffer.zRows[0] = depth.data();
  gFrameBuffer.zRows[1] = depth.data() + 6;
  gColor = 4;
  putPixelZ(0, 1, 10);  // not nearer than what is stored
  putPixelZ(1, 1, 11);
  // z goes 0, 25, 50, 75: the first pixel lies behind the stored 10.
  drawLineZ(0, 0, 0, 3, 0, 100);
  gFrameBuffer.zRows[0] = saved[0];
  gFrameBuffer.zRows[1] = saved[1];
  EXPECT_EQ(frame.pixelsNot(0), "1,0 2,0 3,0 1,1 ");
  EXPECT_EQ(depth[0], 10u);
  EXPECT_EQ(depth[1], 25u);
  EXPECT_EQ(depth[3], 75u);
  EXPECT_EQ(depth[7], 11u);
}

TEST_P(Draw2DTest, GoldenLinesAndFills) {
  TwoDFrame frame(48, 32, GetParam());
  fillRect(2, 2, 20, 12, 40);
  fillRectBordered(26, 4, 40, 10, 120, 200);
  gColor = 250;
  for (int i = 0; i < 8; ++i) drawLine(24, 20, 24 + (i - 4) * 5, i % 2 ? 31 : 14);
  gFrameBuffer.xMin = 4, gFrameBuffer.yMin = 16, gFrameBuffer.xMax = 18, gFrameBuffer.yMax = 29;
  gColor = 160;
  drawClippedLine(0, 14, 30, 31);
  drawClippedLine(19, 0, 1, 31);
  drawClippedLine(-5, 22, 60, 22);
  fillRectBordered(44, 26, 60, 40, 90, 30);  // border cut at the frame's edge
  frame.expectGolden("lines_and_fills");
}

TEST(Draw2DViewport, HalfSizesAndProjection) {
  TwoDFrame frame(640, 480, 8);
  setViewport(0, 0, 639, 479);
  EXPECT_EQ(gFrameBuffer.windowWidth, 640);
  EXPECT_EQ(gFrameBuffer.projHalfWidth, 319 * 65536);
  EXPECT_EQ(gFrameBuffer.projHalfHeight, -239 * 65536);
  EXPECT_EQ(gFrameBuffer.projCenterX, 320 * 65536);
  EXPECT_EQ(gFrameBuffer.projCenterY, 240 * 65536);
  setViewport(-20, 100, 9999, 199);  // cut to the frame
  EXPECT_EQ(gFrameBuffer.xMin, 0);
  EXPECT_EQ(gFrameBuffer.yMin, 100);
  EXPECT_EQ(gFrameBuffer.xMax, 639);
  EXPECT_EQ(gFrameBuffer.yMax, 199);
  EXPECT_EQ(gFrameBuffer.windowHeight, 100);
  EXPECT_EQ(gFrameBuffer.projHalfHeight, -49 * 65536);
  EXPECT_EQ(gFrameBuffer.projCenterY, 150 * 65536);
}

INSTANTIATE_TEST_SUITE_P(Depths, Draw2DTest, ::testing::Values(8, 16, 32), depthName);

}  // namespace

namespace {

TEST(Draw2DDepth, ClearZBufferClearsTheClipWindowsRows) {
  ASSERT_EQ(allocDepthBuffer(64, 48), 1);
  setFrameBufferMode(64, 48, 8);
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x) gFrameBuffer.zRows[y][x] = 7;
  gFrameBuffer.yMin = 10;
  gFrameBuffer.yMax = 20;
  clearZBuffer();
  EXPECT_EQ(gFrameBuffer.zRows[9][63], 7u);
  EXPECT_EQ(gFrameBuffer.zRows[10][0], 0u);
  EXPECT_EQ(gFrameBuffer.zRows[20][63], 0u);
  EXPECT_EQ(gFrameBuffer.zRows[21][0], 7u);
  freeFrameBufferMemory();
  clearZBuffer();  // no depth buffer: nothing to do
}

}  // namespace
