// The shared palette of a set of textures, each read through its own .ACT.
#include "render/images/palette_manager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "render/images/color_quantizer.h"
#include "render/images/color_tables.h"
#include "render/input/console_input.h"
#include "render/video/frame_buffer.h"
#include "render/video/windows_frame_buffer.h"
#include "render_test_support.h"

namespace {

using render_test::readFile;
using render_test::thrownMessage;
using render_test::writeFile;

// Builds a palette file of 256 entries of 3 bytes from (index, r, g, b) tuples. Entries not listed
// stay black, which the palette manager treats as empty.
std::vector<uint8_t> actBytes(const std::vector<std::tuple<int, int, int, int>>& entries) {
  std::vector<uint8_t> act(768, 0);
  for (auto [index, r, g, b] : entries) {
    act[3 * index] = static_cast<uint8_t>(r);
    act[3 * index + 1] = static_cast<uint8_t>(g);
    act[3 * index + 2] = static_cast<uint8_t>(b);
  }
  return act;
}

// Gives the tests a scratch folder and an 8-bit screen of 320 by 200, and starts each one with a
// black default palette, so that a colour found in a result must come from what the test itself
// has set.
class PaletteManagerTest : public render_test::ScratchFolderTest {
 protected:
  // The palette is made with its progress text on: it needs a screen.
  void SetUp() override {
    ScratchFolderTest::SetUp();
    // Asserted before the mode is set: if the allocation fails, the set-up stops here.
    ASSERT_EQ(allocDepthBuffer(320, 200), 1);
    setFrameBufferMode(320, 200, 8);
    std::memset(gDefaultPalette, 0, sizeof gDefaultPalette);
    // The engine palette must never be the fallback: it holds other colours.
    for (int i = 0; i < 256; ++i) gPalette[i] = {7, 7, 7};
  }
  void TearDown() override {
    freeFrameBufferMemory();
    // A test may have installed a frame callback; resetting the hooks keeps it from being called
    // in later tests.
    gConsoleHooks = SConsoleHooks{};
    std::memset(gDefaultPalette, 0, sizeof gDefaultPalette);
    ScratchFolderTest::TearDown();
  }
};

TEST_F(PaletteManagerTest, NamesAreKeptOnceUpToTheCapacity) {
  // Room for two names and 100 texels. Adding "a.raw" twice uses one place and "A.raw" the second,
  // so the manager is full when "b.raw" arrives.
  paletteManager manager(2, 100);
  manager.addTexture("a.raw");
  manager.addTexture("a.raw");
  manager.addTexture("A.raw");  // exact comparison: another name
  EXPECT_EQ(manager.textureCount(), 2);
  EXPECT_STREQ(manager.textureName(1), "A.raw");
  manager.addTexture("a.raw");  // already there: no error when full
  EXPECT_EQ(thrownMessage([&] { manager.addTexture("b.raw"); }), "paletteManager::addTexture - Too many textures!");
  EXPECT_EQ(thrownMessage([] { paletteManager bad(-1, 10); }),
            "The very same person who says not to allocate memory on a constructor did it here.");
}

TEST_F(PaletteManagerTest, CollectsVisibleTexelsThroughEachTexturesPalette) {
  // t1 has its own palette; t2 has none and is read through the default
  // palette; the third lies below the working folder. Index 0 and the
  // black entry 9 are empty.
  writeFile(root_ / "art" / "t1.raw", {1, 1, 2, 0, 9, 1});
  // The visible texels are three of index 1 and one of index 2 here, three from t2 and two from
  // t3. They have five different colours, fewer than the eight entries asked for, so each can be
  // expected back exactly.
  writeFile(root_ / "art" / "T1.ACT", actBytes({{1, 200, 20, 20}, {2, 20, 200, 20}}));
  writeFile(root_ / "art" / "t2.raw", {5, 5, 0, 6});
  gDefaultPalette[5] = {20, 20, 200};
  gDefaultPalette[6] = {250, 250, 250};
  writeFile(root_ / "paint" / "t3.raw", {3, 3});
  writeFile(root_ / "paint" / "t3.ACT", actBytes({{3, 128, 128, 0}}));

  paletteManager manager(8, 64);
  for (const char* name : {"t1.raw", "t2.raw", "paint\\t3.raw"}) manager.addTexture(name);
  EXPECT_EQ(manager.createOutputPalette("shared.act", 8), 1);
  const std::vector<uint8_t> out = readFile(root_ / "art" / "shared.act");
  ASSERT_EQ(out.size(), 768u);
  std::set<std::tuple<int, int, int>> colours;
  // A set, because eight entries cannot all differ with five colours to hold; repeated ones fall
  // together.
  for (int i = 0; i < 8; ++i) colours.emplace(out[3 * i], out[3 * i + 1], out[3 * i + 2]);
  for (auto c : {std::tuple{200, 20, 20}, {20, 200, 20}, {20, 20, 200}, {250, 250, 250}, {128, 128, 0}})
    EXPECT_EQ(colours.count(c), 1u) << std::get<0>(c) << "," << std::get<1>(c) << "," << std::get<2>(c);
  // Grey 7 fills the engine palette in SetUp(), so finding it would mean that t2 was read through
  // the wrong one.
  EXPECT_EQ(colours.count({7, 7, 7}), 0u);
  // Entries from the palette size on are black.
  for (size_t i = 3 * 8; i < 768; ++i) ASSERT_EQ(out[i], 0) << i;
  // Sorted darkest first; white last of the eight.
  EXPECT_EQ(std::tuple(out[21], out[22], out[23]), std::tuple(uint8_t{250}, uint8_t{250}, uint8_t{250}));
}

TEST_F(PaletteManagerTest, ATextureInADottedFolderIsReadThroughItsOwnPalette) {
  writeFile(root_ / "maps.v2" / "t.raw", {4, 4, 4});
  writeFile(root_ / "maps.v2" / "t.ACT", actBytes({{4, 90, 60, 30}}));
  // A decoy: cutting the name at its first dot, in "maps.v2", would lead to maps.ACT and the
  // colour (1, 2, 3). Falling back to the default palette would give (5, 6, 7). So (90, 60, 30)
  // proves that the file beside the texture was read.
  writeFile(root_ / "art" / "maps.ACT", actBytes({{4, 1, 2, 3}}));
  gDefaultPalette[4] = {5, 6, 7};
  paletteManager manager(1, 16);
  manager.addTexture("maps.v2\\t.raw");
  EXPECT_EQ(manager.createOutputPalette("dotted.act", 1), 1);
  const std::vector<uint8_t> out = readFile(root_ / "art" / "dotted.act");
  ASSERT_EQ(out.size(), 768u);
  EXPECT_EQ(std::tuple(out[0], out[1], out[2]), std::tuple(uint8_t{90}, uint8_t{60}, uint8_t{30}));
  // A dot in the folder's name is no extension.
  paletteManager bare(1, 16);
  bare.addTexture("maps.v2\\t");
  EXPECT_EQ(thrownMessage([&] { bare.createOutputPalette("bare.act", 1); }),
            "paletteManager::createOutputPalette - No extension found");
}

TEST_F(PaletteManagerTest, BlackTexturesAddNothingAndTheArrayHasItsLimit) {
  writeFile(root_ / "art" / "black.raw", std::vector<uint8_t>(50, 0));
  writeFile(root_ / "art" / "four.raw", {1, 1, 1, 1});
  gDefaultPalette[1] = {10, 20, 30};

  // Room for a single texel is enough for 50 black ones, because empty texels are skipped before
  // they take up room.
  paletteManager black(1, 1);
  black.addTexture("black.raw");
  EXPECT_EQ(black.createOutputPalette("black.act", 4), 1);
  EXPECT_EQ(readFile(root_ / "art" / "black.act"), std::vector<uint8_t>(768, 0));

  // The limit counts texels, not different colours: four texels of the same index fill an array of
  // 4 exactly, and overflow one of 3 below.
  paletteManager exact(1, 4);
  exact.addTexture("four.raw");
  EXPECT_EQ(exact.createOutputPalette("four.act", 2), 1);
  EXPECT_EQ(readFile(root_ / "art" / "four.act")[0], 10);

  paletteManager small(1, 3);
  small.addTexture("four.raw");
  EXPECT_EQ(thrownMessage([&] { small.createOutputPalette("x.act", 2); }),
            "paletteManager::createOutputPalette - Too many pixels");
}

TEST_F(PaletteManagerTest, Failures) {
  writeFile(root_ / "art" / "ok.raw", {1});
  struct Case {
    const char* texture;
    const char* output;
    const char* message;
  };
  // The cases follow the way through the call: the name's extension, opening the texture, creating
  // the output. For the last one ok.raw exists, so the first two steps succeed.
  const Case cases[] = {
      {"noextension", "x.act", "paletteManager::createOutputPalette - No extension found"},
      {"missing.raw", "x.act", "paletteManager::createOutputPalette - Unable to open texture"},
      {"ok.raw", "no\\such\\folder.act", "paletteManager::createOutputPalette - Unable to create output!"},
  };
  for (const Case& c : cases) {
    // Made anew for each case, since a texture added earlier would stay in the list and could fail
    // first.
    paletteManager manager(1, 10);
    manager.addTexture(c.texture);
    EXPECT_EQ(thrownMessage([&] { manager.createOutputPalette(c.output, 4); }), c.message) << c.texture;
  }
}

using render_test::countFrame;
using render_test::gFramesShown;

TEST_F(PaletteManagerTest, QuantizesWithTheProgressTextOn) {
  // There is no p.ACT and the default palette is black, so no texel is visible; the splits are
  // still counted and the progress shown.
  writeFile(root_ / "art" / "p.raw", {1, 2, 3});
  paletteManager manager(1, 10);
  manager.addTexture("p.raw");
  // The counter is global and may hold frames from another test, so it starts from zero here.
  gFramesShown = 0;
  gConsoleHooks.showFrameAndPumpMessages = countFrame;
  // Fills the top 44 rows with one value, so that any other value found there afterwards was drawn
  // by the progress text.
  for (int y = 0; y < 44; ++y) std::memset(gFrameBuffer.rows[y], 77, 320);
  EXPECT_EQ(manager.createOutputPalette("p.act", 48), 1);
  // A frame is shown at every eighth split. The end at 48 shows none of its own, which makes five
  // and not six.
  EXPECT_EQ(gFramesShown, 5);  // splits 8, 16, 24, 32 and 40
  // The progress lines were drawn: the heading's first glyph covers rows 22 and on.
  bool drawn = false;
  for (int y = 22; y < 44; ++y)
    for (int x = 0; x < 40; ++x) drawn = drawn || gFrameBuffer.rows[y][x] != 77;
  EXPECT_TRUE(drawn);
}

}  // namespace
