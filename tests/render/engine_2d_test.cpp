/*
 * Starts the 2D engine from files written to a scratch folder and checks the frame, tables and
 * font it sets up, as well as the errors it throws when a file is missing or malformed. The
 * fixture writes a valid palette and startup font before each test, and the failure cases then
 * damage or remove one of them.
 */
#include "render/draw2d/engine_2d.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/images/color_tables.h"
#include "render/video/frame_buffer.h"
#include "render/video/windows_frame_buffer.h"
#include "render_test_support.h"

using namespace render_test;

namespace {

class Engine2DTest : public ScratchFolderTest {
 protected:
  void SetUp() override {
    ScratchFolderTest::SetUp();
    PaletteEntry palette[256];
    makeTestPalette(palette);
    // The palette is written as raw memory, which relies on PaletteEntry being exactly 3 bytes:
    // 256 * 3 = 768.
    writeFile(root_ / "art" / "palbase.act",
              std::vector<uint8_t>(reinterpret_cast<uint8_t*>(palette), reinterpret_cast<uint8_t*>(palette) + 768));
    std::string index;
    int total = 0;
    for (int i = 0; i < kStartupFontGlyphs; ++i) {
      // Widths cycle from 1 to 7, so neighbouring glyphs differ and a wrong offset shows. A glyph
      // takes width * rows bytes, and font.bin must hold their sum.
      index += std::to_string(i % 7 + 1) + "\n";
      total += (i % 7 + 1) * kStartupFontRows;
    }
    writeFile(root_ / "startup" / "font.ndx", std::vector<uint8_t>(index.begin(), index.end()));
    glyphBytes_ = total;
    writeFile(root_ / "startup" / "font.bin", std::vector<uint8_t>(total, 5));
  }
  void TearDown() override {
    // This also runs after tests where init2D threw or was not called, so close2D has to cope with
    // an engine that is not fully started.
    close2D();
    ScratchFolderTest::TearDown();
  }
  int glyphBytes_ = 0;
};

TEST_F(Engine2DTest, StartsAt640By480In16BitsWithTheDefaultTables) {
  init2D();
  EXPECT_EQ(gFrameBuffer.xSize, 640);
  EXPECT_EQ(gFrameBuffer.ySize, 480);
  EXPECT_EQ(gFrameBuffer.bitsPerPixel, 16);
  // Rows lie 640 pixels * 2 bytes apart.
  EXPECT_EQ(gFrameBuffer.rows[1] - gFrameBuffer.rows[0], 1280);
  EXPECT_EQ(gPalette[255].green, 255);
  EXPECT_EQ(gPixel16[255], 0xFFFF);
  EXPECT_EQ(gReciprocal[2], 0x7FFFFFFFu);
  EXPECT_EQ(readFile(root_ / "fog" / "palbase.map").size(), 32768u);
  EXPECT_EQ(readFile(root_ / "fog" / "palbase.lte").size(), 8192u);
  EXPECT_EQ(gBlendAdd[77], 77);
  EXPECT_EQ(gStartupFont.widths[2], 3);
  // An offset is the size of the glyphs before it: widths 1 and 2 over 23 rows give 69.
  EXPECT_EQ(gStartupFont.offsets[2], (1 + 2) * 23);
  EXPECT_EQ(static_cast<int>(gStartupFont.data.size()), glyphBytes_);
  ASSERT_NE(depthBuffer(), nullptr);
}

TEST_F(Engine2DTest, StartupFontFailures) {
  writeFile(root_ / "startup" / "font.bin", std::vector<uint8_t>(glyphBytes_ - 1, 5));
  EXPECT_EQ(thrownMessage([] { loadStartupFont(); }), "Unable to open font.bin");
  // font.bin is still one byte short here, so getting the font.ndx message shows that the index is
  // checked first.
  writeFile(root_ / "startup" / "font.ndx", {'3', '\n', '-', '1', '\n'});
  EXPECT_EQ(thrownMessage([] { loadStartupFont(); }), "Unable to open font.ndx");
  std::filesystem::remove(existingPath(root_ / "startup" / "font.ndx"));
  EXPECT_EQ(thrownMessage([] { loadStartupFont(); }), "Unable to open font.ndx");
}

TEST_F(Engine2DTest, MissingPaletteStopsTheStart) {
  std::filesystem::remove(existingPath(root_ / "art" / "palbase.act"));
  EXPECT_EQ(thrownMessage([] { init2D(); }), "Unable to open VGA palette");
}

}  // namespace
