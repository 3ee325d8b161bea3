/*
 * Checks that CSurface sizes its one-byte-per-pixel block from width, height and frame count,
 * selects frames within it, and guards its arguments. The fixture swaps in an assertion handler
 * that throws, so a test can see which check stopped a call by the text of its expression. The
 * earlier handler is put back after each test.
 */
#include "render/draw2d/surface.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "platform/assertion.h"
#include "render_test_support.h"

using render_test::thrownMessage;

namespace {

// A type of its own, so failedCheck catches failed assertions only and lets other exceptions
// through to the test framework.
struct CheckFailed : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class SurfaceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = platform::setAssertionHandler(
        [](const char* expression, const char*, int) { throw CheckFailed(expression); });
  }
  void TearDown() override { platform::setAssertionHandler(previous_); }
  static std::string failedCheck(const std::function<void()>& fn) {
    try {
      fn();
    } catch (const CheckFailed& e) {
      return e.what();
    }
    return "";
  }
  platform::AssertionHandler previous_ = nullptr;
};

TEST_F(SurfaceTest, CreateSizesTheBlockAndIgnoresTheStrideArgument) {
  CSurface surface;
  surface.create(100, 50, 7, 3);
  EXPECT_EQ(surface.stride, 100);
  EXPECT_EQ(surface.centerX, 50);
  EXPECT_EQ(surface.centerY, 25);
  EXPECT_EQ(surface.frameCount, 3);
  EXPECT_EQ(surface.currentFrame, surface.pixels);
  surface.pixels[15000 - 1] = 1;  // the block is 15000 bytes
  surface.setFrame(2);
  // Frame 2 starts at 2 × 5000 and the pixel lies 49 × 100 + 99 = 4999 further on.
  EXPECT_EQ(surface.pixelAddress(99, 49), surface.pixels + 14999);
}

TEST_F(SurfaceTest, SetFrameTruncatesAndKeepsTheValue) {
  CSurface surface;
  surface.create(10, 4, 10, 3);
  surface.setFrame(1.7f);
  EXPECT_FLOAT_EQ(surface.frame, 1.7f);
  EXPECT_EQ(surface.currentFrame, surface.pixels + 40);
  // Truncation alone would turn -0.5 into frame 0, so the sign has to be tested first.
  EXPECT_EQ(thrownMessage([&] { surface.setFrame(-0.5f); }), "ERROR: Trying to set invalid index on CSurface.");
  EXPECT_EQ(failedCheck([&] { surface.setFrame(3.0f); }), "frame < frameCount");
}

TEST_F(SurfaceTest, FillTouchesOnlyTheCurrentFrame) {
  CSurface surface;
  surface.create(5, 2, 5, 2);
  surface.setFrame(0);
  surface.fill(0);
  surface.setFrame(1);
  surface.fill(9);
  EXPECT_EQ(surface.pixels[9], 0);
  EXPECT_EQ(surface.pixels[10], 9);
  EXPECT_EQ(surface.pixels[19], 9);
}

TEST_F(SurfaceTest, ChecksNameTheirExpressions) {
  CSurface surface;
  struct Case {
    int x, y, s, f;
    const char* check;
  } cases[] = {{0, 1, 1, 1, "pixX > 0"}, {1, 0, 1, 1, "pixY > 0"}, {1, 1, 0, 1, "stride > 0"}, {1, 1, 1, 0, "frameCount > 0"}};
  // The stride must be positive even though create takes the row length from the width.
  for (const Case& c : cases) EXPECT_EQ(failedCheck([&] { surface.create(c.x, c.y, c.s, c.f); }), c.check);
  surface.create(4, 4, 4, 1);
  // 4 × 4 + 0 = 16 is the first offset past a 16-pixel frame.
  EXPECT_EQ(failedCheck([&] { surface.pixelAddress(0, 4); }), "(y * stride + x) < stride * pixY");
  EXPECT_EQ(failedCheck([&] { surface.pixelAddress(-1, 0); }), "(y * stride + x) >= 0");
  surface.release();
  EXPECT_EQ(surface.pixels, nullptr);
  EXPECT_EQ(surface.ownsPixels, 0);
}

}  // namespace
