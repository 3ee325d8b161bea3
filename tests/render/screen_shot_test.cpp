// Screen shots read back by ImageMagick and netpbm must equal the frame.
#include "render/images/screen_shot.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/errors/vrk_exception.h"
#include "image_peer.h"
#include "render/images/color_tables.h"
#include "render/video/frame_buffer.h"
#include "render/video/windows_frame_buffer.h"
#include "render_test_support.h"

namespace {

using image_peer::SImage;
using render_test::readFile;
using render_test::thrownMessage;

// Each test paints a known pattern into the engine's frame, saves it through the engine and
// compares the file with colours computed here. File names are relative, so the engine, the
// outside tools and the checks all meet in the scratch folder. Files are judged both by their
// bytes and by what independent readers make of them.
class ScreenShotTest : public render_test::ScratchFolderTest {
 protected:
  void SetUp() override {
    ScratchFolderTest::SetUp();
    render_test::makeTestPalette(gPalette);
    // A failed assertion here keeps the test body from running, while TearDown() still does.
    ASSERT_EQ(allocDepthBuffer(1024, 768), 1);
  }
  void TearDown() override {
    freeFrameBufferMemory();
    ScratchFolderTest::TearDown();
  }

  // A frame of the given depth whose pixels all differ from their
  // neighbours; at 16 and 32 bits the expected colours are worked out from
  // the channel layout of the pixel (5:6:5, 0x00RRGGBB), not from the
  // engine's channel tables.
  SImage makeFrame(int width, int height, int bits) {
    // The mode must be set before gFrameBuffer.rows is read, since the loop writes straight into
    // those rows.
    setFrameBufferMode(width, height, bits);
    SImage expected;
    expected.width = width;
    expected.height = height;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        // Unsigned arithmetic wraps modulo 2^32, so the pattern is the same on every run. At x =
        // 1, y = 0 the value is 0x9E3779B9, which gives palette index 239 at 8 bits and the pixel
        // 0x6EF3 at 16, expected as (104, 220, 152).
        const uint32_t v = static_cast<uint32_t>(x * 2654435761u + y * 40503u + x * y * 977u);
        uint8_t* row = gFrameBuffer.rows[y];
        if (bits == 8) {
          const uint8_t index = static_cast<uint8_t>(v >> 11);
          row[x] = index;
          expected.rgb.insert(expected.rgb.end(), {gPalette[index].red, gPalette[index].green, gPalette[index].blue});
        } else if (bits == 16) {
          // The first pixel would otherwise be 0, as v is 0 there. Making it white lets a test
          // read the full value of each channel right after the file header.
          const uint16_t pixel = (x == 0 && y == 0) ? 0xFFFF : static_cast<uint16_t>(v >> 7);
          std::memcpy(row + 2 * x, &pixel, 2);
          expected.rgb.insert(expected.rgb.end(), {static_cast<uint8_t>((pixel >> 11) << 3),
                                                   static_cast<uint8_t>(((pixel >> 5) & 63) << 2),
                                                   static_cast<uint8_t>((pixel & 31) << 3)});
        } else {
          // The top byte is kept clear because it holds no colour and could not be recovered from
          // the file.
          const uint32_t pixel = v & 0xFFFFFF;
          std::memcpy(row + 4 * x, &pixel, 4);
          expected.rgb.insert(expected.rgb.end(), {static_cast<uint8_t>(pixel >> 16), static_cast<uint8_t>(pixel >> 8),
                                                   static_cast<uint8_t>(pixel)});
        }
      }
    return expected;
  }

  // The tool's output replaces peer.ppm on each call, so a result must be read before the next
  // command runs. The check is an EXPECT because an ASSERT cannot be used in a function that
  // returns a value.
  SImage peerRead(const std::string& command) {
    EXPECT_TRUE(image_peer::run(command + " > peer.ppm"));
    return image_peer::readPPM("peer.ppm");
  }
};

TEST_F(ScreenShotTest, TrueColourFramesReadBackByImageMagickAndNetpbm) {
  // Eight bits is left out, as the TGA writer stores no pixels at that depth.
  for (int bits : {16, 32}) {
    SCOPED_TRACE(bits);
    const SImage expected = makeFrame(13, 6, bits);
    saveScreenRaw("shot.tga");
    const std::vector<uint8_t> file = readFile(root_ / "shot.tga");
    // A row of 13 pixels is 39 bytes, not a multiple of four, so any row padding would show in the
    // size: 18 + 234 = 252 bytes.
    ASSERT_EQ(file.size(), 18u + 13 * 6 * 3);
    // The header announces uncompressed true colour, 13 by 6, 24 bits a pixel. The final 0x20
    // marks the first row as the top one, so a reader that honours it shows the picture upright.
    EXPECT_EQ(std::vector<uint8_t>(file.begin(), file.begin() + 18),
              (std::vector<uint8_t>{0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 13, 0, 6, 0, 24, 0x20}));
    EXPECT_EQ(peerRead("tgatoppm shot.tga").rgb, expected.rgb);
    EXPECT_EQ(peerRead("convert shot.tga -auto-orient ppm:-").rgb, expected.rgb);
  }
  // 5:6:5 white keeps its low bits clear: blue, green, red 248, 252, 248.
  makeFrame(13, 6, 16);
  saveScreenRaw("white.tga");
  const std::vector<uint8_t> white = readFile(root_ / "white.tga");
  EXPECT_EQ(std::vector<uint8_t>(white.begin() + 18, white.begin() + 21), (std::vector<uint8_t>{248, 252, 248}));
}

// A shot named ".png" (in any letter case) is a PNG of the frame at every
// depth; any other name keeps the TGA.
TEST_F(ScreenShotTest, ShotsNamedPngAreThePngOfTheFrame) {
  struct Case {
    const char* name;
    bool png;
  };
  // Only the end of the name counts: "shot.png.tga" stays a TGA, and "png" without a dot is no
  // extension.
  const Case cases[] = {{"shot.png", true}, {"SHOT.PNG", true}, {"Shot.pNg", true}, {"shot.tga", false},
                        {"shot.png.tga", false}, {"png", false}};
  for (int bits : {8, 16, 32}) {
    const SImage expected = makeFrame(13, 6, bits);
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << bits << " " << c.name);
      saveScreenFile(c.name);
      const std::vector<uint8_t> file = readFile(root_ / c.name);
      ASSERT_GE(file.size(), 18u);
      const bool png = file[0] == 0x89 && file[1] == 'P' && file[2] == 'N' && file[3] == 'G';
      EXPECT_EQ(png, c.png);
      if (c.png) {
        EXPECT_EQ(peerRead(std::string("pngtopnm ") + c.name).rgb, expected.rgb);
        EXPECT_EQ(peerRead(std::string("convert ") + c.name + " ppm:-").rgb, expected.rgb);
      } else if (bits != 8) {
        EXPECT_EQ(file.size(), 18u + 13 * 6 * 3);
      }
      // Removing the file stops a later case or depth from passing on an old shot, above all where
      // names differ only in case.
      std::filesystem::remove(root_ / c.name);
    }
  }
  EXPECT_EQ(thrownMessage([] { saveScreenFile("missing\\shot.png"); }), "saveScreenPng - bad filename");
}

TEST_F(ScreenShotTest, EightBitFrameIsAPcxWithTheEnginePalette) {
  const SImage expected = makeFrame(10, 5, 8);
  saveScreenPCX("shot.pcx");
  const std::vector<uint8_t> file = readFile(root_ / "shot.pcx");
  // Every value of 0xC0 or more costs two bytes, the others one.
  size_t pixelBytes = 0;
  // PCX marks a run count by setting the top two bits of a byte, so a single pixel of 0xC0 or more
  // needs a count byte before it. Neighbours differ, so no longer runs form, and the 50 pixels
  // take 50 bytes plus one for each such value.
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 10; ++x) pixelBytes += gFrameBuffer.rows[y][x] >= 0xC0 ? 2 : 1;
  // A header of 128 bytes comes first; behind the pixels stand the marker byte 12 and 256 palette
  // entries of three bytes, 769 in all.
  ASSERT_EQ(file.size(), 128 + pixelBytes + 769);
  EXPECT_EQ(file[128 + pixelBytes], 12);
  EXPECT_EQ(file[0], 10);
  EXPECT_EQ(file[1], 5);
  EXPECT_EQ(file[8], 9);    // x max
  EXPECT_EQ(file[10], 4);   // y max
  EXPECT_EQ(file[65], 1);   // planes
  EXPECT_EQ(file[66], 10);  // bytes a line
  EXPECT_EQ(file[72], 5);   // vertical screen size
  EXPECT_EQ(peerRead("pcxtoppm shot.pcx").rgb, expected.rgb);
  EXPECT_EQ(peerRead("convert shot.pcx ppm:-").rgb, expected.rgb);
}

TEST_F(ScreenShotTest, HalfHeightFrameIsStoredWithEveryRowTwice) {
  const SImage frame = makeFrame(640, 240, 8);
  saveScreenPCX("tall.pcx");
  const SImage read = peerRead("pcxtoppm tall.pcx");
  // The size is asserted before the rows are compared, so that read.at() stays within the picture.
  // File rows 0 and 1 must both equal frame row 0, rows 2 and 3 frame row 1, and so on.
  ASSERT_EQ(read.width, 640);
  ASSERT_EQ(read.height, 480);
  for (int y = 0; y < 480; ++y)
    ASSERT_EQ(std::memcmp(read.at(0, y), frame.at(0, y / 2), 640 * 3), 0) << y;
}

TEST_F(ScreenShotTest, RawFramesOfSixteenAndThirtyTwoBits) {
  for (int bits : {16, 32}) {
    SCOPED_TRACE(bits);
    const SImage expected = makeFrame(7, 4, bits);
    // Above 8 bits the PCX call writes headerless RGB instead, so "frame.v2.pcx" turns into
    // "frame.RAW". The reader has to be told the size and depth, as the file does not hold them.
    saveScreenPCX("frame.v2.pcx");  // the RAW's name ends at the first '.'
    EXPECT_EQ(peerRead("convert -size 7x4 -depth 8 rgb:frame.RAW ppm:-").rgb, expected.rgb);
    std::filesystem::remove(root_ / "frame.RAW");
  }
  EXPECT_EQ(thrownMessage([] { saveScreenRaw16("noextension"); }), "saveScreenRaw16 - No ext found");
  EXPECT_EQ(thrownMessage([] { saveScreenRaw32("noextension"); }), "saveScreenRaw32 - No ext found");
  EXPECT_EQ(thrownMessage([] { saveScreenRaw16("missing\\folder.raw"); }), "saveScreenRaw16 - Unable to open output");
  EXPECT_EQ(thrownMessage([] { saveScreenRaw32("missing\\folder.raw"); }), "saveScreenRaw32 - Unable to open output");
}

// Numbers 1 and 3 are taken beforehand, so the two shots must land on 2 and 4. The 8-bit shot
// starts again at 1, because a .tga of that number does not block a .pcx.
TEST_F(ScreenShotTest, NumberedShotsTakeTheFirstFreeName) {
  makeFrame(4, 3, 16);
  render_test::writeFile(root_ / "ZAV!0001.tga", {1});
  render_test::writeFile(root_ / "zav!0003.TGA", {1});
  saveScreenShot();
  EXPECT_EQ(readFile(root_ / "ZAV!0002.tga").size(), 18u + 4 * 3 * 3);
  saveScreenShot();  // 0003 exists whatever the case of its name
  EXPECT_TRUE(std::filesystem::exists(root_ / "ZAV!0004.tga"));

  makeFrame(4, 3, 8);
  saveScreenShot();
  EXPECT_TRUE(std::filesystem::exists(root_ / "ZAV!0001.pcx"));
}

TEST_F(ScreenShotTest, FilesThatDoNotOpen) {
  makeFrame(4, 3, 16);
  try {
    saveScreenRaw("missing\\shot.tga");
    // Reached only if the call returns normally; without it a writer that failed silently would
    // pass the test.
    ADD_FAILURE() << "no exception";
  } catch (const VRK_WinException& e) {
    EXPECT_STREQ(e.getMessage(), "saveScreenRaw - bad filename");
    EXPECT_STREQ(e.getUserMessageText(), gMsgUnexpectedError);
    EXPECT_STREQ(e.getFile(), "core/title");
  }
  makeFrame(4, 3, 8);
  EXPECT_EQ(thrownMessage([] { saveScreenPCX("missing\\shot.pcx"); }), "Cannot write .PCX");
  // At 8 bits the TGA writer writes only its header.
  saveScreenRaw("header.tga");
  EXPECT_EQ(readFile(root_ / "header.tga").size(), 18u);
}

}  // namespace
