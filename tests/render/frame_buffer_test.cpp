/*
 * Checks how a video mode sets up the frame memory, row tables, clip limits, pixel tables, Windows
 * palette and depth buffer, which are reached through globals. setFrameBufferMode fills them;
 * mapFrameBuffer puts a caller's memory in place of the frame and unmapFrameBuffer brings the
 * earlier frame back. The fixture therefore starts a test with a palette and a depth buffer and
 * frees the memory at the end. Some tests make calls that must raise, and one of them checks that
 * the old mode survives.
 */
#include "render/video/frame_buffer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/sanitizer_build.h"

#include "foundation/objects/sender.h"
#include "foundation/errors/vrk_exception.h"
#include "platform/frame_memory.h"
#include "render/images/color_tables.h"
#include "render/draw2d/console_font.h"
#include "render/video/windows_frame_buffer.h"
#include "render_test_support.h"

using namespace render_test;

#if ZAV_ADDRESS_SANITIZER
// Memory that cannot be had is a case the engine handles (it raises); the
// sanitizer's allocator must answer it with null as the system's does.
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }
#endif

namespace {

class FrameBufferTest : public ::testing::Test {
 protected:
  void SetUp() override {
    makeTestPalette(gPalette);
    ASSERT_EQ(allocDepthBuffer(1024, 768), 1);
  }
  void TearDown() override {
    // unmapFrameBuffer raises when nothing is mapped, so the saved width is asked first; this
    // covers a test that stopped between mapping and unmapping.
    if (gFrameBufferSave.savedXSize != 0) unmapFrameBuffer();
    freeFrameBufferMemory();
    gVideoHooks = SVideoHooks{};
  }
};

TEST_F(FrameBufferTest, SixteenBitModeRowsAndMasks) {
  setFrameBufferMode(640, 480, 16);
  EXPECT_EQ(gFrameBuffer.rows[1] - gFrameBuffer.rows[0], 1280);
  EXPECT_EQ(gFrameBuffer.rows[479] - gFrameBuffer.rows[0], 479 * 1280);
  EXPECT_EQ(gFrameBuffer.rows[0], windowsFrameMemory());
  // In 16-bit mode the first three entries are the red, green and blue masks, 5, 6 and 5 bits
  // wide.
  EXPECT_EQ(gDIBHeader.colorTable[0], 0xF800u);
  EXPECT_EQ(gDIBHeader.colorTable[1], 0x7E0u);
  EXPECT_EQ(gDIBHeader.colorTable[2], 0x1Fu);
  // A negative height marks a Windows bitmap as stored from the top row down, which matches
  // rows[0] at the start of the memory.
  EXPECT_EQ(gDIBHeader.height, -480);
  EXPECT_EQ(gDIBHeader.compression, kCompressionBitFields);
  EXPECT_EQ(gDIBHeader.imageSize, 640u * 480u * 2u);
  EXPECT_EQ(windowsFrame().redMask(), 0xF800u);
  EXPECT_EQ(gFrameBuffer.xMax, 639);
  EXPECT_EQ(gFrameBuffer.yMax, 479);
  EXPECT_EQ(gPixelFormat.green.shift, 5);
  EXPECT_EQ(gPixel16[255], 0xFFFF);
  // The last pixel of the last row lies inside the frame memory.
  gFrameBuffer.rows[479][1279] = 0x5A;
  EXPECT_EQ(windowsFrameMemory()[640 * 480 * 2 - 1], 0x5A);
}

TEST_F(FrameBufferTest, DrawingAfterTheFrameIsFreedDrawsNothing) {
  setFrameBufferMode(640, 480, 16);
  freeFrameBufferMemory();
  EXPECT_EQ(gFrameBuffer.xSize, 0);
  // An empty clip range, with the maximum below the minimum, is what makes the text below vanish.
  EXPECT_LT(gFrameBuffer.xMax, gFrameBuffer.xMin);
  // Progress text of a tool that runs after shut-down clips away instead of
  // writing through the cleared rows.
  drawText("after shut-down", 0, 0);
  ASSERT_EQ(allocDepthBuffer(1024, 768), 1);
  setFrameBufferMode(320, 200, 16);
  EXPECT_EQ(gFrameBuffer.xMax, 319);
}

TEST_F(FrameBufferTest, EightBitPaletteFlags) {
  setFrameBufferMode(320, 200, 8);
  ASSERT_TRUE(gWindowsPalette.created);
  EXPECT_EQ(gWindowsPalette.version, 0x300);
  // Windows keeps the first and last ten of 256 palette entries for itself, so the flag is looked
  // for at 10 and 128 and its absence at 0, 246 and 255.
  EXPECT_EQ(gWindowsPalette.entries[128].flags, kPaletteReserved);
  EXPECT_EQ(gWindowsPalette.entries[0].flags, 0);
  EXPECT_EQ(gWindowsPalette.entries[255].flags, 0);
  EXPECT_EQ(gWindowsPalette.entries[10].flags, kPaletteReserved);
  EXPECT_EQ(gWindowsPalette.entries[246].flags, 0);
  const PaletteEntry& c = gPalette[128];
  EXPECT_EQ(gDIBHeader.colorTable[128], uint32_t(c.red) << 16 | uint32_t(c.green) << 8 | c.blue);
  EXPECT_EQ(windowsFrame().colorTable()[128], gDIBHeader.colorTable[128]);
  EXPECT_EQ(gDIBHeader.compression, kCompressionRGB);
  EXPECT_EQ(gFrameBuffer.rows[1] - gFrameBuffer.rows[0], 320);
}

TEST_F(FrameBufferTest, TwentyFourBitsGivesThirtyTwo) {
  setFrameBufferMode(100, 50, 24);
  EXPECT_EQ(gFrameBuffer.bitsPerPixel, 32);
  EXPECT_EQ(windowsFrame().bitsPerPixel(), 32);
  EXPECT_EQ(gFrameBuffer.rows[1] - gFrameBuffer.rows[0], 400);
  EXPECT_EQ(gDIBHeader.colorTable[0], 0xFF0000u);
  EXPECT_EQ(gPixel32[255], 0xFFFFFFu);
}

TEST_F(FrameBufferTest, DepthBufferAlignmentAndRows) {
  setFrameBufferMode(640, 480, 16);
  uint32_t* depth = depthBuffer();
  ASSERT_NE(depth, nullptr);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(depth) % 16, 0u);
  EXPECT_EQ(gFrameBuffer.zRows[0], depth);
  // The pointers count 32-bit words, one for each pixel, so neighbouring rows are 640 apart and
  // not 2560.
  EXPECT_EQ(gFrameBuffer.zRows[479] - gFrameBuffer.zRows[0], 479 * 640);
  gFrameBuffer.zRows[479][639] = 0xDEADBEEF;  // last word is inside the allocation
}

TEST_F(FrameBufferTest, LargerModeGrowsTheDepthBuffer) {
  setFrameBufferMode(1280, 1024, 32);
  // The last word has index 1023 x 1280 + 1279 = 1310719, against 786432 words in the buffer from
  // SetUp.
  gFrameBuffer.zRows[1023][1279] = 1;  // would run past a 1024 × 768 buffer
  EXPECT_EQ(gFrameBuffer.zRows[1023] - gFrameBuffer.zRows[0], 1023 * 1280);
}

TEST_F(FrameBufferTest, TallModeIsRefused) {
  EXPECT_EQ(thrownMessage([] { setFrameBufferMode(640, 1201, 16); }), "setFrameBufferMode - invalid size");
}

struct PaletteListener : CReceiver {
  void receive(uint32_t a, uint32_t b, uint32_t c) override {
    if (a == 0x6470616C && b == 0x656E676E && c == 0) ++notices;  // 'dpal', 'engn'
  }
  int notices = 0;
};

TEST_F(FrameBufferTest, PaletteUpdateNotifiesOnce) {
  PaletteListener listener;
  gEngineSender.addReceiver(&listener);
  setFrameBufferMode(64, 64, 8);
  // The listener was added before the mode was set, so this shows that setting a palette mode
  // sends no notice.
  EXPECT_EQ(listener.notices, 0);
  gPalette[128] = {1, 2, 3};
  updateScreenPalette();
  EXPECT_EQ(listener.notices, 1);
  gEngineSender.removeReceiver(&listener);
  EXPECT_EQ(gWindowsPalette.entries[128].red, 1);
}

// For a mask, shift is its lowest set bit, scale is 255 divided by the largest channel value and
// rounded down, and dropped is how many of 8 bits are lost. 0x7E0 starts at bit 5 and holds up to
// 63: 255 / 63 gives 4, and 8 - 6 gives 2. The 16-bit mask 0xFFFF is wider than 8 bits and is
// expected to give scale 0 and dropped 32.
TEST(ChannelInfo, Table) {
  struct Case {
    uint32_t mask;
    int32_t shift, scale, dropped;
  } cases[] = {
      {0xF800, 11, 8, 3}, {0x7E0, 5, 4, 2}, {0x1F, 0, 8, 3}, {0x7C00, 10, 8, 3},
      {0xFF0000, 16, 1, 0}, {0xFF, 0, 1, 0}, {0xFFFF, 0, 0, 32}, {0x3, 0, 85, 6},
  };
  for (const Case& c : cases) {
    int32_t shift, scale, dropped;
    getChannelInfo(c.mask, &shift, &scale, &dropped);
    EXPECT_EQ(shift, c.shift) << std::hex << c.mask;
    EXPECT_EQ(scale, c.scale) << std::hex << c.mask;
    EXPECT_EQ(dropped, c.dropped) << std::hex << c.mask;
  }
}

// Ten pixels of 16 bits need 20 bytes, so a stride of 19 is one short in either direction. The
// last case has two faults, 12 bits and a null buffer, and the bits are reported because they are
// checked first.
TEST_F(FrameBufferTest, MapFrameBufferChecksInOrder) {
  setFrameBufferMode(64, 48, 16);
  std::vector<uint8_t> memory(100 * 100 * 4);
  struct Case {
    void* buffer;
    int32_t x, y, bits, stride;
    const char* message;
  } cases[] = {
      {memory.data(), 10, 10, 24, 0, "mapFrameBuffer - invalid bits/pixel"},
      {memory.data(), 10, 10, 16, 19, "mapFrameBuffer - invalid stride"},
      {memory.data(), 10, 10, 16, -19, "mapFrameBuffer - invalid stride"},
      {memory.data(), 0, 10, 8, 4, "mapFrameBuffer - invalid size"},
      {memory.data(), 10, 0, 8, 0, "mapFrameBuffer - invalid size"},
      {memory.data(), 10, 1201, 8, 0, "mapFrameBuffer - ySize too big!"},
      {nullptr, 10, 10, 8, 0, "mapFrameBuffer - invalid buffer!"},
      {nullptr, 10, 10, 12, 0, "mapFrameBuffer - invalid bits/pixel"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(thrownMessage([&] { mapFrameBuffer(c.buffer, c.x, c.y, c.bits, c.stride); }), c.message);
  EXPECT_EQ(thrownMessage([] { unmapFrameBuffer(); }), "unmapFrameBuffer - frame buffer was not mapped!");
}

TEST_F(FrameBufferTest, MapAndUnmapRestore) {
  setFrameBufferMode(64, 48, 16);
  // Limits that a mode would not set by itself, to show that they are restored and not computed
  // anew.
  gFrameBuffer.xMin = 3, gFrameBuffer.yMax = 40;
  uint8_t* const row0 = gFrameBuffer.rows[0];
  std::vector<uint8_t> memory(20 * 10);
  // Bottom-up memory: row 0 is the last row of the block.
  mapFrameBuffer(memory.data() + 9 * 20, 20, 10, 8, -20);
  // With a stride of -20 the pointer starts at byte 180, row 1 is at 160 and row 9 at 0.
  EXPECT_EQ(gFrameBuffer.rows[1], memory.data() + 8 * 20);
  EXPECT_EQ(gFrameBuffer.rows[9], memory.data());
  EXPECT_EQ(gFrameBuffer.xMax, 19);
  EXPECT_EQ(gFrameBuffer.bitsPerPixel, 8);
  EXPECT_EQ(thrownMessage([&] { mapFrameBuffer(memory.data(), 20, 10, 8, 0); }),
            "mapFrameBuffer - already mapped!");
  unmapFrameBuffer();
  EXPECT_EQ(gFrameBuffer.xSize, 64);
  EXPECT_EQ(gFrameBuffer.bitsPerPixel, 16);
  EXPECT_EQ(gFrameBuffer.xMin, 3);
  EXPECT_EQ(gFrameBuffer.yMax, 40);
  EXPECT_EQ(gFrameBuffer.rows[0], row0);
  EXPECT_EQ(gFrameBuffer.rows[47], row0 + 47 * 128);
}

TEST_F(FrameBufferTest, UnmappingLeavesNoRowInTheCallersMemory) {
  // Mapped over a frame with fewer rows (or none): the rows the restore does
  // not cover must not keep pointing at memory the caller then frees.
  struct Case {
    int32_t before;  // rows of the frame mapped over, 0 for none set
    int32_t mapped;
  } cases[] = {{48, 100}, {48, 48}, {0, 480}};
  for (const Case& c : cases) {
    if (c.before > 0)
      setFrameBufferMode(64, c.before, 16);
    else
      freeFrameBufferMemory();
    uint8_t* const row0 = gFrameBuffer.rows[0];
    std::vector<uint8_t> memory(static_cast<size_t>(20 * c.mapped));
    mapFrameBuffer(memory.data(), 20, c.mapped, 8, 0);
    unmapFrameBuffer();
    EXPECT_EQ(gFrameBuffer.ySize, c.before);
    EXPECT_EQ(gFrameBuffer.rows[0], row0) << c.before;
    // Goes through the rows that were mapped, not the rows restored: in the first case rows 48 to
    // 99 have no earlier row to go back to.
    for (int32_t i = 0; i < c.mapped; ++i) {
      const uint8_t* row = gFrameBuffer.rows[i];
      EXPECT_FALSE(row >= memory.data() && row < memory.data() + memory.size()) << c.before << " row " << i;
    }
  }
}

TEST_F(FrameBufferTest, LockWithoutFullScreenDoesNothing) {
  setFrameBufferMode(64, 48, 16);
  EXPECT_EQ(lockFrameBuffer(), 0);
  unlockFrameBuffer();
  EXPECT_EQ(gFrameBuffer.rows[0], windowsFrameMemory());
}

}  // namespace

namespace {

// A mode whose memory cannot be had raises and leaves the old mode whole:
// its sizes, its memory and the row tables into it.
TEST_F(FrameBufferTest, AModeThatCannotBeHadKeepsTheOldOne) {
  struct Case {
    const char* what;
    bool withDepth;
  } cases[] = {{"frame memory", false}, {"depth buffer", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    freeFrameBufferMemory();
    if (c.withDepth) {
      ASSERT_EQ(allocDepthBuffer(1024, 768), 1);
    }
    setFrameBufferMode(640, 480, 16);
    gFrameBuffer.rows[479][1279] = 0x5A;
    // 0x7FFFFFFF pixels x 1200 rows x 4 bytes is about 10 terabytes, so the memory is what fails.
    // The height stays at 1200 because 1201 would be refused for its size.
    EXPECT_THROW(setFrameBufferMode(0x7FFFFFFF, 1200, 32), VRK_WinException);
    EXPECT_EQ(gFrameBuffer.xSize, 640);
    EXPECT_EQ(gFrameBuffer.ySize, 480);
    EXPECT_EQ(gFrameBuffer.bitsPerPixel, 16);
    EXPECT_EQ(gFrameBuffer.xMax, 639);
    ASSERT_EQ(gFrameBuffer.rows[0], windowsFrameMemory());
    EXPECT_EQ(windowsFrame().width(), 640);
    EXPECT_EQ(gFrameBuffer.rows[479][1279], 0x5A);
  }
}

}  // namespace
