/*
 * Checks text drawn with an installed font face into a 16-bit frame, then the input method
 * switches and the library loader. The font fixture fills its own memory with a marker value and
 * maps it as the global frame buffer. Tests draw into it and collect the pixel values found in a
 * rectangle, so they depend on where ink lands and in which colour, not on exact glyph shapes.
 * drawText answers 0 when it has handled the text and -1 when the bitmap font should draw it.
 */
#include "render/draw2d/win_font.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <vector>

#include "platform/input_method.h"
#include "render/images/color_tables.h"
#include "render/video/dll_loader.h"
#include "render/video/frame_buffer.h"
#include "render/input/input_method.h"
#include "render_test_support.h"
#include "support/restored_value.h"

namespace {

constexpr char kFace[] = "DejaVu Sans";  // fonts-dejavu-core
// Has to differ from every colour the tests draw: white 0xFFFF, blue 0x001F and the magenta key
// 0xF81F.
constexpr uint16_t kUntouched = 0x1234;

class WinFontTest : public ::testing::Test {
 protected:
  void SetUp() override {
    render_test::makeTestPalette(gPalette);
    // Set after makeTestPalette, which fills the same palette. At 5:6:5 entry 20 becomes 0xFFFF,
    // 21 becomes 0x001F and 22 becomes 0xF81F.
    gPalette[20] = {255, 255, 255};
    gPalette[21] = {0, 0, 255};
    gPalette[22] = {255, 0, 255};
    gPixelFormat = {0xF800, 0x7E0, 0x1F, {11, 8, 3}, {5, 4, 2}, {0, 8, 3}};
    // Sized before mapping, because the frame buffer works on this vector's memory: resizing it
    // while mapped could leave a stale pointer.
    frame_.assign(200 * 60, kUntouched);
    mapFrameBuffer(frame_.data(), 200, 60, 16, 0);
  }
  // Runs before the members are destroyed, so the frame is unmapped while frame_ still exists;
  // pixelFormat_ puts the old format back after that.
  void TearDown() override { unmapFrameBuffer(); }

  // x1 and y1 are exclusive, and an empty rectangle gives an empty set.
  std::set<uint16_t> coloursIn(int x0, int y0, int x1, int y1) const {
    std::set<uint16_t> seen;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) seen.insert(frame_[y * 200 + x]);
    return seen;
  }
  std::vector<uint16_t> frame_;
  // Set directly, behind the video layer's record of the last depth it set
  // the masks for: the next frame of that depth would keep this format.
  test_support::RestoredValue<SPixelFormat> pixelFormat_{gPixelFormat};
};

TEST_F(WinFontTest, MissingFaceDrawsNothingAndLetsTheBitmapFontDraw) {
  CWinFont font("No Such Face Anywhere", 16);
  EXPECT_FALSE(font.hasFont());
  EXPECT_EQ(font.drawText("Hello", 0, 0, 20, -1), -1);
  EXPECT_EQ(font.getTextWidth("Hello"), 0);
  EXPECT_EQ(font.getTextHeight("Hello"), 0);
  EXPECT_EQ(coloursIn(0, 0, 200, 60), std::set<uint16_t>{kUntouched});
}

TEST_F(WinFontTest, DrawsInkInsideItsBoxOnly) {
  CWinFont font(kFace, 16);
  ASSERT_TRUE(font.hasFont());
  const int width = font.getTextWidth("Hello");
  const int height = font.getTextHeight("Hello");
  EXPECT_GT(width, 20);
  // Ranges, not exact sizes, because the metrics come from the installed font.
  EXPECT_GE(height, 16);
  EXPECT_LT(height, 30);
  EXPECT_EQ(font.drawText("Hello", 10, 5, 20, -1), 0);
  // One pass in white: the key colour never reaches the frame.
  EXPECT_EQ(coloursIn(10, 5, 10 + width, 5 + height), (std::set<uint16_t>{kUntouched, 0xFFFF}));
  EXPECT_EQ(coloursIn(0, 0, 200, 5), std::set<uint16_t>{kUntouched});
  EXPECT_EQ(coloursIn(10 + width, 0, 200, 60), std::set<uint16_t>{kUntouched});
  EXPECT_EQ(coloursIn(0, 5 + height, 200, 60), std::set<uint16_t>{kUntouched});
}

TEST_F(WinFontTest, ShadowPassUsesTheShadowColour) {
  CWinFont font(kFace, 16);
  ASSERT_TRUE(font.hasFont());
  font.drawText("Wx", 10, 5, 20, 21);
  const std::set<uint16_t> seen = coloursIn(0, 0, 200, 60);
  EXPECT_TRUE(seen.count(0xFFFF));
  // Palette entry 21, the shadow colour passed as the last argument; -1 in the other tests means
  // no shadow.
  EXPECT_TRUE(seen.count(0x001F));
}

TEST_F(WinFontTest, MagentaTextIsTheKeyColourAndNeverAppears) {
  CWinFont font(kFace, 16);
  ASSERT_TRUE(font.hasFont());
  // Still 0: the text counts as drawn although none of its pixels is copied.
  EXPECT_EQ(font.drawText("Hello", 10, 5, 22, -1), 0);
  EXPECT_EQ(coloursIn(0, 0, 200, 60), std::set<uint16_t>{kUntouched});
}

TEST_F(WinFontTest, ClipWindowBoundsTheCopy) {
  CWinFont font(kFace, 20);
  ASSERT_TRUE(font.hasFont());
  // xMin is inclusive and xMax exclusive, so only columns 20 to 29 may change. The text starts at
  // x = 10, y = -4, outside the window on the left and at the top.
  gFrameBuffer.xMin = 20;
  gFrameBuffer.xMax = 30;
  gFrameBuffer.yMax = 50;
  font.drawText("MMMM", 10, -4, 20, -1);
  EXPECT_EQ(coloursIn(0, 0, 20, 60), std::set<uint16_t>{kUntouched});
  EXPECT_EQ(coloursIn(30, 0, 200, 60), std::set<uint16_t>{kUntouched});
  EXPECT_TRUE(coloursIn(20, 0, 30, 60).count(0xFFFF));
}

TEST_F(WinFontTest, TallTextIsCutToTheStrip) {
  CWinFont font(kFace, 150);
  ASSERT_TRUE(font.hasFont());
  // Taller than the 60 rows of the frame, so the draw below cannot fit and must still succeed.
  EXPECT_GT(font.getTextHeight("g"), 100);
  EXPECT_EQ(font.drawText("g", 0, 0, 20, -1), 0);
}

// Maps its own 8-bit frame, since the fixture's has 16 bits. The -1 comes from the depth, not from
// a missing face.
TEST(WinFontDepth, EightBitFrameLeavesTheTextToTheBitmapFont) {
  std::vector<uint8_t> frame(64 * 16);
  mapFrameBuffer(frame.data(), 64, 16, 8, 0);
  CWinFont font(kFace, 12);
  EXPECT_EQ(font.drawText("a", 0, 0, 20, -1), -1);
  unmapFrameBuffer();
}

TEST(InputMethod, SwitchesFollowTheFieldOrTheApplication) {
  enableIME(true);
  EXPECT_TRUE(platform::textInputEnabled());
  // Only the address matters: it serves as the field's handle.
  int field = 0;
  enableIME(false, &field);
  EXPECT_FALSE(imeEnabled());
  EXPECT_FALSE(platform::textInputEnabled());
  setIMEForWindow(nullptr, true, true, false);  // no window: nothing happens
  EXPECT_FALSE(imeEnabled());
  setIMEForWindow(&field, true, false, true);
  EXPECT_TRUE(imeEnabled());
}

TEST(DllLoader, LoadsByPathAndResolvesEntries) {
  void* module = loadDLL(RENDERER_DOUBLE_COMPLETE);
  ASSERT_NE(module, nullptr);
  EXPECT_NE(getDLLProcAddress(module, "APIDLLInformation"), nullptr);
  EXPECT_EQ(getDLLProcAddress(module, "APIDLLnothing"), nullptr);
  freeDLL(module);
  EXPECT_EQ(loadDLL("no_such_module.dll"), nullptr);
  EXPECT_EQ(loadDLL(nullptr), nullptr);
}

// Turns a path such as lib/a.so into LIB\A.SO, which the loader has to match to the real file even
// where the file system tells case apart.
TEST(DllLoader, NamesIgnoreLetterCase) {
  // The folders and the file name in another case, with the engine's separators.
  std::string name = RENDERER_DOUBLE_COMPLETE;
  for (char& c : name) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c == '/') c = '\\';
  }
  void* module = loadDLL(name.c_str());
  ASSERT_NE(module, nullptr) << name;
  EXPECT_NE(getDLLProcAddress(module, "APIDLLInformation"), nullptr);
  freeDLL(module);
}

}  // namespace
