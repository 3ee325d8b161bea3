#include "render/video/renderer_library.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/library.h"
#include "render/images/color_tables.h"
#include "render/video/frame_buffer.h"
#include "render/images/texture_cache.h"
#include "render/video/windows_frame_buffer.h"
#include "render_test_support.h"
#include "renderer_double_state.h"

namespace {

// Holds its own reference to a stand-in library, so that its recorded state
// survives the loader's unloading and can be set before the loader runs.
class DoubleLibrary {
 public:
  // Opening a library that is already loaded yields the same instance with one more reference, so
  // this object and the engine share one state.
  explicit DoubleLibrary(const char* path) : handle_(dlopen(path, RTLD_NOW | RTLD_LOCAL)) {}
  ~DoubleLibrary() {
    if (handle_) dlclose(handle_);
  }
  // The pointer is good only while this object lives or the engine still has the library loaded.
  RendererDoubleState* state() {
    return static_cast<RendererDoubleState*>(dlsym(handle_, "renderer_double_state"));
  }

 private:
  void* handle_;
};

class RendererLibraryTest : public ::testing::Test {
 protected:
  // The depth buffer's 64 by 64 covers the 64 by 48 mode. The settings are global and are cleared
  // so that no library choice carries over from an earlier test.
  void SetUp() override {
    render_test::makeTestPalette(gPalette);
    ASSERT_EQ(allocDepthBuffer(64, 64), 1);
    setFrameBufferMode(64, 48, 16);
    gRendererSettings = SRendererSettings{};
  }
  void TearDown() override {
    // Shut down before the frame memory is released, because the library holds the address of the
    // frame's row table. Shutting down with nothing loaded also returns 1, so tests that failed to
    // load can end here too.
    shutdownRendererLibrary();
    freeFrameBufferMemory();
    gRendererSettings = SRendererSettings{};
  }
  void useLibrary(const char* path) {
    gRendererSettings.useDirect3D = 1;
    std::strncpy(gRendererSettings.rendererDLLPath, path, 255);
  }
};

// A version block the engine accepts.
void validBlock(uint8_t* block) {
  std::memset(block, 0, kRendererVersionBlockSize);
  block[0x201] = 0x01;
  block[0x204] = 1;
  block[0x208] = 1;
  block[0x20C] = 16;
}

// Each case overwrites one field of an accepted block. The high version byte at 0x201 must be 1
// while the low byte is free: 0x1FF passes, 0x200 and 0x0FF fail. The word at 0x208 only has to be
// nonzero, but the one at 0x20C must be 16. Words at 0x210 and 0x24C must be zero, while 0x250 is
// already outside the checked range.
TEST(RendererVersion, AcceptanceTable) {
  struct Case {
    size_t offset;
    uint32_t value;
    int width;
    bool accepted;
  } cases[] = {
      {0x200, 0x100, 2, true},  {0x200, 0x1FF, 2, true},   {0x200, 0x200, 2, false},
      {0x200, 0x0FF, 2, false}, {0x202, 0x300, 2, true},   {0x204, 0xFFFF, 2, true},
      {0x204, 2, 2, false},     {0x204, 0, 2, false},      {0x208, 0, 4, false},
      {0x208, 3, 4, true},      {0x20C, 15, 4, false},     {0x20C, 17, 4, false},
      {0x210, 1, 4, false},     {0x24C, 1, 4, false},      {0x250, 1, 4, true},
      {0x100, 'x', 1, true},
  };
  uint8_t block[kRendererVersionBlockSize];
  for (const Case& c : cases) {
    // Rebuilt for every case, so that one case's change cannot affect the next.
    validBlock(block);
    // Copies the low bytes of the value, which relies on a little-endian machine when the width is
    // under four.
    std::memcpy(block + c.offset, &c.value, c.width);
    EXPECT_EQ(acceptRendererVersion(block), c.accepted) << std::hex << c.offset << " " << c.value;
  }
}

TEST(LibraryPaths, NamesResolveAgainstTheProgramFolder) {
  const std::string folder = platform::programFolder();
  // Relative names are joined to the program's folder with backslashes turned into slashes; an
  // absolute path is left alone.
  EXPECT_EQ(platform::libraryPath("vrkd3d.dll"), folder + "/vrkd3d.dll");
  EXPECT_EQ(platform::libraryPath("system\\modules\\a.dll"), folder + "/system/modules/a.dll");
  EXPECT_EQ(platform::libraryPath("/opt/x.so"), "/opt/x.so");
  // A library the loader's search path would find is not found by its bare name.
  EXPECT_EQ(platform::loadLibrary("libc.so.6"), nullptr);
}

TEST_F(RendererLibraryTest, OffMeansNoLoad) {
  EXPECT_EQ(initRendererLibrary(nullptr), 0);
  EXPECT_FALSE(rendererIsLoaded());
}

// A failed load clears the useDirect3D setting. The calls then return 0 instead of reaching for
// missing entries, so callers need no check of their own.
TEST_F(RendererLibraryTest, MissingLibraryFallsBackQuietly) {
  useLibrary("no_such_renderer.dll");
  EXPECT_EQ(initRendererLibrary(&gFrameBuffer), 0);
  EXPECT_FALSE(rendererIsLoaded());
  EXPECT_EQ(gRendererSettings.useDirect3D, 0);
  EXPECT_EQ(rendererSetVideoMode(640, 480, 16), 0);
  EXPECT_EQ(rendererClear(), 0);
  EXPECT_EQ(rendererClearColor(0), 0);
  EXPECT_EQ(rendererLockFrame(), 0);
  EXPECT_EQ(rendererGetTextureInfo(3), 0);
  EXPECT_EQ(rendererSelectCard(1), 0);
  EXPECT_EQ(shutdownRendererLibrary(), 1);
}

TEST_F(RendererLibraryTest, LibraryLackingARequiredEntryIsUnloaded) {
  DoubleLibrary library(RENDERER_DOUBLE_MISSING);
  ASSERT_NE(library.state(), nullptr);
  useLibrary(RENDERER_DOUBLE_MISSING);
  EXPECT_EQ(initRendererLibrary(&gFrameBuffer), 0);
  EXPECT_FALSE(rendererIsLoaded());
  EXPECT_EQ(gRendererSettings.useDirect3D, 0);
  // The entries are checked before the library is started, so the refused library never sees an
  // init call. The count can still be read because of the test's own reference.
  EXPECT_EQ(library.state()->init_calls, 0);
}

TEST_F(RendererLibraryTest, RefusedVersionIsUnloaded) {
  DoubleLibrary library(RENDERER_DOUBLE_COMPLETE);
  // Set before the load, since the engine asks for the version while loading. 0x200 puts 2 in the
  // high byte, which the version check refuses.
  library.state()->major_version = 0x200;
  useLibrary(RENDERER_DOUBLE_COMPLETE);
  EXPECT_EQ(initRendererLibrary(&gFrameBuffer), 0);
  EXPECT_FALSE(rendererIsLoaded());
  EXPECT_EQ(library.state()->init_calls, 0);
}

// Here the library is complete and its version accepted, but its own start reports 0; the engine
// treats this like a failed load.
TEST_F(RendererLibraryTest, RefusedStartTurnsTheLibraryOff) {
  DoubleLibrary library(RENDERER_DOUBLE_COMPLETE);
  library.state()->init_result = 0;
  useLibrary(RENDERER_DOUBLE_COMPLETE);
  EXPECT_EQ(initRendererLibrary(&gFrameBuffer), 0);
  EXPECT_EQ(gRendererSettings.useDirect3D, 0);
  library.state()->init_result = 1;
}

TEST_F(RendererLibraryTest, CompleteLibraryGetsTheInitBlockAndDraws) {
  DoubleLibrary library(RENDERER_DOUBLE_COMPLETE);
  RendererDoubleState* s = library.state();
  ASSERT_NE(s, nullptr);
  useLibrary(RENDERER_DOUBLE_COMPLETE);
  gRendererSettings.rendererVideoCard = 3;
  int window = 0;
  ASSERT_EQ(initRendererLibrary(&window), 1);
  EXPECT_TRUE(rendererIsLoaded());
  // Loaded and active are separate states; the library becomes active only once a video mode is
  // set.
  EXPECT_FALSE(rendererIsActive());
  EXPECT_EQ(s->window, &window);
  EXPECT_EQ(s->selected_card, 3);

  auto* block = static_cast<SRendererInitBlock*>(s->init_block);
  // The block mostly hands over addresses of the engine's variables, so the library sees later
  // changes to them. It must stay valid after the init call, as this test reads it only now.
  EXPECT_EQ(block->redShift, &gPixelFormat.red.shift);
  // Green has six bits in the 16-bit format, two fewer than eight, hence a scale of 4.
  EXPECT_EQ(*block->greenScale, 4);
  EXPECT_EQ(block->drawColor, &gColor);
  EXPECT_EQ(block->clipRight, &gFrameBuffer.xMax);
  EXPECT_EQ(*block->fixedOne, 1);
  EXPECT_EQ(*block->fixedSixtyFour, 64);
  EXPECT_EQ(*block->clearDepth, 245760);
  EXPECT_EQ(block->textureSide, &gActiveTexture.side);
  EXPECT_EQ(*block->ditherFlag, 1);
  EXPECT_EQ(*block->translucency, 255);
  // Vertex offsets are in bytes. Fog level and opacity share offset 44, the last four-byte word of
  // the 48-byte vertex.
  EXPECT_EQ(block->vertexSize, 48);
  EXPECT_EQ(block->fogLevelOffset, 44);
  EXPECT_EQ(block->reciprocalOffset, 12);
  EXPECT_EQ(block->shadeOffset, 32);
  EXPECT_EQ(block->blueLightOffset, 40);
  EXPECT_EQ(block->greenLightOffset, 36);
  EXPECT_EQ(block->opacityOffset, 44);

  rendererSetFogColor(10, 20, 30);  // kept until a mode is set
  EXPECT_EQ(s->fog_red, 0);
  // Eight bits are asked for as sixteen.
  ASSERT_EQ(rendererSetVideoMode(64, 48, 8), 1);
  EXPECT_TRUE(rendererIsActive());
  EXPECT_EQ(s->mode_bits, 16);
  EXPECT_EQ(s->rows, gFrameBuffer.rows);
  EXPECT_EQ(s->fog_blue, 30);
  EXPECT_EQ(s->color_table_calls, 1);
  // The test pattern was written through the library's rows and put back.
  EXPECT_EQ(s->lock_calls, 1);
  EXPECT_EQ(s->frame[0], 0);
  EXPECT_EQ(s->frame[1], 0);
  EXPECT_EQ(s->last_unlock_flag, 0);
  EXPECT_EQ(gFrameBuffer.bitsPerPixel, 16);

  // A depth different from the library's, so that the swap can be seen: locking puts the library's
  // 16 in place, and unlocking brings back the 32.
  gFrameBuffer.bitsPerPixel = 32;  // the engine's own depth while unlocked
  ASSERT_EQ(rendererLockFrame(), 1);
  EXPECT_EQ(gFrameBuffer.bitsPerPixel, 16);
  EXPECT_TRUE(rendererFrameLocked());
  rendererUnlockFrame(1);
  EXPECT_EQ(gFrameBuffer.bitsPerPixel, 32);
  EXPECT_FALSE(rendererFrameLocked());
  gFrameBuffer.bitsPerPixel = 16;

  EXPECT_EQ(rendererClear(), 1);
  EXPECT_EQ(rendererGetTextureInfo(21), 42);
  EXPECT_EQ(rendererClearColor(9), 1);
  // Clearing to a colour is done by drawing a polygon with four corners, not through the library's
  // clear entry, and it leaves the colour selected.
  EXPECT_EQ(s->polygon_count, 4);
  EXPECT_EQ(s->polygon_flags, 16);
  EXPECT_EQ(gColor, 9u);

  // Toggling carries the engine's frame over into the library's rows.
  buildRowTables();
  gFrameBuffer.rows[2][3] = 0x77;
  EXPECT_EQ(rendererToggle(0), 1);
  // At 16 bits the library's rows are 128 bytes apart, so row 2, byte 3 lands at 259.
  EXPECT_EQ(s->frame[2 * 128 + 3], 0x77);

  EXPECT_EQ(rendererRestoreVideoMode(), 7);
  EXPECT_FALSE(rendererIsActive());
  EXPECT_EQ(rendererClear(), 0);
  // Shut down here and not left to TearDown, because the count must be read while the local
  // library object still keeps the state loaded.
  EXPECT_EQ(shutdownRendererLibrary(), 1);
  EXPECT_EQ(s->kill_calls, 1);
  EXPECT_FALSE(rendererIsLoaded());
}

}  // namespace
