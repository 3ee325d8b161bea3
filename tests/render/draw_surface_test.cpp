/*
 * Drives CDrawSurface against small in-memory frames and reads the pixels back, with the
 * DrawSurfaceTest cases run at 8, 16 and 32 bits per pixel. A surface is a rectangle with its own
 * origin and clip, placed in the frame or in a parent surface; its shapes, bitmaps and text take
 * local coordinates. Colour, font, dash length and the dash clock are shared by all surfaces
 * rather than held by one, so a test sets them before drawing and the fixture puts them back.
 * Exact pixel lists cover the edge cases, and a golden image covers the shapes drawn together.
 */
#include "render/draw2d/draw_surface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "render/images/color_tables.h"
#include "render/draw2d/console_font.h"
#include "render/video/frame_buffer.h"
#include "render/images/packed_bitmap.h"
#include "twod_test_support.h"

using namespace twod_test;
using render_test::thrownMessage;

namespace {

class DrawSurfaceTest : public DepthTest {
protected:
  // These settings outlive the test's surfaces, so without the reset a colour or a fake clock
  // would leak into the next test.
  void TearDown() override {
    CDrawSurface::setColor(0);
    CDrawSurface::setFont(nullptr);
    CDrawSurface::setDashLength(1);
    gDrawSurfaceClock = SDrawSurfaceClock{};
    DepthTest::TearDown();
  }
};

TEST_P(DrawSurfaceTest, SurfacesNestAndClip) {
  TwoDFrame frame(64, 64, GetParam());
  CDrawSurface screen;
  EXPECT_EQ(screen.width(), 63);
  EXPECT_EQ(screen.clipRight(), 62);
  CDrawSurface parent(0, 0, 50, 50);
  // Sizes count from the surface's own origin, and the clip is the overlap with the parent: 10 +
  // 100 - 1 would be 109, but the parent ends at 49.
  CDrawSurface child(10, 10, 100, 100, &parent);
  EXPECT_EQ(child.originX(), 10);
  EXPECT_EQ(child.clipLeft(), 10);
  EXPECT_EQ(child.clipRight(), 49);
  // Origins add up without being cut: 10 - 20 gives -10. Just the clip is limited, from the
  // child's top at 10 to -10 + 30 - 1 = 19.
  CDrawSurface grandchild(5, -20, 30, 30, &child);
  EXPECT_EQ(grandchild.originY(), -10);
  EXPECT_EQ(grandchild.clipTop(), 10);
  EXPECT_EQ(grandchild.clipBottom(), 19);
  CDrawSurface beyond(40, 40, 100, 100);  // cut to the frame
  EXPECT_EQ(beyond.clipRight(), 63);
  CDrawSurface::setColor(7);
  child.fillSurface();
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x)
      ASSERT_EQ(frame.is(x, y, 7), x >= 10 && x <= 49 && y >= 10 && y <= 49) << x << "," << y;
  EXPECT_TRUE(frame.guardIntact());
}

TEST_P(DrawSurfaceTest, LinesAreClippedToTheSurface) {
  TwoDFrame frame(120, 20, GetParam());
  CDrawSurface s(0, 0, 100, 20);
  CDrawSurface::setColor(3);
  s.drawLine(-50, 10, 50, 10);
  std::string expected;
  for (int x = 0; x <= 50; ++x) expected += std::to_string(x) + ",10 ";
  EXPECT_EQ(frame.pixelsNot(0), expected);
  // Redrawing the same line in colour 0 erases it, so the next listing holds nothing but the two
  // lines that follow.
  CDrawSurface::setColor(0);
  s.drawLine(-50, 10, 50, 10);
  CDrawSurface::setColor(3);
  // The ends come in reverse order and one lies outside. The cut at 99 comes from the surface, as
  // the frame itself is 120 wide.
  s.drawHLine(150, 5, 90);
  s.drawVLine(99, -5, 2);
  EXPECT_EQ(frame.pixelsNot(0), "99,0 99,1 99,2 90,5 91,5 92,5 93,5 94,5 95,5 96,5 97,5 98,5 99,5 ");
}

TEST_P(DrawSurfaceTest, NegativeColourDarkens) {
  TwoDFrame frame(4, 2, GetParam(), 50);
  gPalette[50] = {255, 255, 255};
  // The tables must be rebuilt after the palette change and before the pixels are set, or colour
  // 50 would not be written as white.
  buildPixelColorTables();
  frame.set(0, 0, 50);
  frame.set(1, 0, 50);
  gLightTable[8 * 256 + 50] = 33;
  CDrawSurface s(0, 0, 4, 2);
  // A negative colour darkens what is already in the frame instead of writing a colour; -1 halves
  // each channel and -2 quarters it, so a 5-bit 31 becomes 15 or 7.
  CDrawSurface::setColor(-1);
  s.drawPixel(0, 0);
  CDrawSurface::setColor(-2);
  s.drawPixel(1, 0);
  CDrawSurface::setColor(9);
  s.drawPixel(2, 0);
  switch (GetParam()) {
    case 8:
      EXPECT_EQ(frame.raw(0, 0), 33u);
      EXPECT_EQ(frame.raw(1, 0), 33u);  // half brightness whatever the shift
      break;
    case 16:
      EXPECT_EQ(frame.raw(0, 0), 0x7BEFu);  // each channel halved, no bits carried
      EXPECT_EQ(frame.raw(1, 0), 0x39E7u);
      break;
    default:
      EXPECT_EQ(frame.raw(0, 0), 0x7F7F7Fu);
      EXPECT_EQ(frame.raw(1, 0), 0x3F3F3Fu);
      break;
  }
  EXPECT_TRUE(frame.is(2, 0, 9));
}

TEST_P(DrawSurfaceTest, RgbColourUsesTheColourMapAtEightBits) {
  TwoDFrame frame(2, 1, GetParam());
  gColorMap[colorMapIndex(200, 100, 40)] = 123;
  CDrawSurface s(0, 0, 2, 1);
  CDrawSurface::setColor(200, 100, 40);
  s.drawPixel(0, 0);
  // RGB 200, 100, 40 loses its low bits at 16 bits: 200 >> 3 = 25, 100 >> 2 = 25, 40 >> 3 = 5.
  // Dividing the depth by 16 gives the index 0, 1 or 2.
  const uint32_t expected[] = {123u, static_cast<uint32_t>(25 << 11 | 25 << 5 | 5), 0xC86428u};
  EXPECT_EQ(frame.raw(0, 0), expected[GetParam() / 16]);
}

TEST_P(DrawSurfaceTest, PolygonLimitsAndDegenerateShapes) {
  TwoDFrame frame(64, 64, GetParam());
  CDrawSurface s(0, 0, 64, 64);
  CDrawSurface::setColor(4);
  std::vector<SPoint32> zigzag;
  for (int i = 0; i < 41; ++i) zigzag.push_back({i, (i % 2) * 10});  // 41 slanted edges with the closing one
  // Without this corner the closing edge would run flat from (40, 0) to (0, 0), and horizontal
  // edges do not count.
  zigzag.push_back({40, 40});
  EXPECT_EQ(thrownMessage([&] { s.fillPoly(static_cast<int>(zigzag.size()), zigzag.data()); }),
            "CDrawSurface::fillPoly - too many edges!");
  const SPoint32 two[] = {{0, 0}, {10, 10}};
  s.fillPoly(2, two);
  const SPoint32 flat[] = {{0, 5}, {10, 5}, {20, 5}};
  s.fillPoly(3, flat);  // only horizontal edges
  s.drawCircle(30, 30, 0);
  // One check covers all the calls above, including the refused zigzag, which must throw before it
  // has drawn a pixel.
  EXPECT_EQ(frame.pixelsNot(0), "");
  // Two edges are enough for a triangle with a flat top.
  const SPoint32 triangle[] = {{0, 0}, {4, 0}, {0, 4}};
  // Row y runs from 0 to 4 - y, and the bottom row, where the edges meet at (0, 4), is left out.
  s.fillPoly(3, triangle);
  EXPECT_EQ(frame.pixelsNot(0), "0,0 1,0 2,0 3,0 4,0 0,1 1,1 2,1 3,1 0,2 1,2 2,2 0,3 1,3 ");
}

TEST_P(DrawSurfaceTest, UnknownAlignmentDrawsNothing) {
  TwoDFrame frame(40, 20, GetParam());
  CDrawSurface s(0, 0, 40, 20);
  CDrawSurface::setColor(5);
  s.drawTextAligned("Hi", 0, 39, 0, 19, 8);
  s.drawTextAligned("Hi", 0, 39, 0, 19, -1);
  EXPECT_EQ(frame.pixelsNot(0), "");
  gFrameBuffer.xMin = 3;
  setTextColor(77);
  s.drawTextAligned("Hi", 0, 39, 0, 19, 0);
  EXPECT_NE(frame.pixelsNot(0), "");
  EXPECT_EQ(gFrameBuffer.xMin, 3);  // the engine's clip window and colour come back
  EXPECT_EQ(getTextColor(), 77);
  // The fixture does not reset the text colour, so the test has to.
  setTextColor(kConsoleInitialColor);
}

// The dash pattern walks the perimeter clockwise; one step of the phase
// moves it on by one pixel.
TEST_P(DrawSurfaceTest, DashesCrawlWithTheFrameClock) {
  TwoDFrame frame(8, 6, GetParam());
  CDrawSurface s(0, 0, 8, 6);
  CDrawSurface::setColor(6);
  CDrawSurface::setDashLength(2);
  // Static so that the lambda can read it without a capture. It keeps counting through the three
  // depths, so patterns are compared with each other, not with a fixed phase.
  static int32_t frameCount = 0;
  gDrawSurfaceClock.frameCounter = [] { return frameCount; };
  gDrawSurfaceClock.frameTime = [] { return int32_t{6554}; };  // just over 0.1 s
  // The perimeter of (0, 0)-(5, 3) in walking order.
  std::vector<std::pair<int, int>> walk;
  // Each side stops one pixel short of its far corner, so every corner is listed once: 5 + 3 + 5 +
  // 3 = 16 pixels.
  for (int x = 0; x <= 4; ++x) walk.push_back({x, 0});
  for (int y = 0; y <= 2; ++y) walk.push_back({5, y});
  for (int x = 5; x >= 1; --x) walk.push_back({x, 3});
  for (int y = 3; y >= 1; --y) walk.push_back({0, y});
  auto pattern = [&] {
    std::string p;
    for (auto [x, y] : walk) p += frame.is(x, y, 6) ? '#' : '.';
    return p;
  };
  auto draw = [&] {
    // Wiping the surface first removes the dashes of the previous draw, which would otherwise mix
    // with the new ones.
    CDrawSurface::setColor(0);
    s.fillSurface();
    CDrawSurface::setColor(6);
    s.drawDashedRect(5, 3, 0, 0);  // corners in any order
    return pattern();
  };
  ++frameCount;
  const std::string first = draw();
  EXPECT_EQ(first.size(), 16u);
  // Dashes and gaps of 2 repeat every 4 pixels, which divides 16, so half the pixels are lit
  // whatever the phase.
  EXPECT_EQ(std::count(first.begin(), first.end(), '#'), 8);
  EXPECT_EQ(draw(), first);  // the same frame: no step
  ++frameCount;
  const std::string second = draw();
  // Pixel k now shows what pixel k + 1 showed.
  EXPECT_EQ(second, first.substr(1) + first[0]);
  EXPECT_EQ(frame.pixelsNot(0).find("1,1"), std::string::npos);  // the inside stays clear
}

TEST_P(DrawSurfaceTest, GoldenShapesBitmapsAndText) {
  // Later shapes paint over earlier ones, so the order of the calls is part of the golden image.
  TwoDFrame frame(96, 64, GetParam(), 1);
  CDrawSurface panel(4, 4, 88, 56);
  CDrawSurface::setColor(20);
  panel.fillSurface();
  CDrawSurface::setColor(250);
  panel.drawOutline();
  CDrawSurface gauge(6, 6, 40, 40, &panel);
  CDrawSurface::setColor(200);
  gauge.drawCircle(20, 20, 17);
  gauge.drawCircle(38, 38, 9);  // cut by the gauge's clip
  const SPoint32 needle[] = {{20, 20}, {34, 10}, {24, 24}, {16, 36}};
  CDrawSurface::setColor(90);
  gauge.fillPoly(4, needle);
  CDrawSurface::setColor(160);
  // The outline follows the fill, which would otherwise cover parts of it.
  gauge.drawPoly(4, needle);
  CDrawSurface::setColor(120);
  gauge.drawRect(-3, 30, 10, 45);
  gauge.drawLine(0, 0, 39, 12);
  const std::vector<uint8_t> pixels = {0, 60, 60, 0, 60, 70, 70, 60, 60, 70, 70, 60, 0, 60, 60, 0};
  CPackedBitmap knob;
  knob.load(pixels.data(), 4, 4, 0, 0);
  CDrawSurface side(50, 4, 36, 50, &panel);
  side.drawBitmap(2, 2, knob);
  side.drawBitmap(33, 10, knob);  // half outside
  CDrawSurface::setColor(240);
  // The bounds are passed with the larger value first, as a dial's caller might not order them.
  side.drawTextAligned("R", 35, 0, 20, 0, 1);
  side.drawTextAligned("mid", 0, 35, 20, 40, 7);
  side.drawTextLeftF(1, 38, "%d%%", 42);
  const SPoint32 concave[] = {{0, 0}, {12, 0}, {6, 5}, {12, 10}, {0, 10}};
  CDrawSurface::setColor(60);
  CDrawSurface corner(2, 44, 20, 12, &panel);
  corner.fillPoly(5, concave);
  frame.expectGolden("surfaces");
}

INSTANTIATE_TEST_SUITE_P(Depths, DrawSurfaceTest, ::testing::Values(8, 16, 32), depthName);

}  // namespace
