// The TGA reader against files ImageMagick writes (bottom-up, top-down,
// right-to-left, with an image id), checked pixel by pixel against what
// ImageMagick and netpbm read from the same files.
#include "render/images/tga_image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "image_peer.h"
#include "render_test_support.h"

namespace {

using image_peer::SImage;
using render_test::readFile;
using render_test::writeFile;

class TargaImageTest : public render_test::ScratchFolderTest {
 protected:
  // Writes the pattern picture as source.ppm and converts it with ImageMagick.
  void makeTga(const std::string& name, int width, int height, const std::string& options) {
    image_peer::writePPM("source.ppm", image_peer::patternImage(width, height));
    ASSERT_TRUE(image_peer::run("convert source.ppm -type TrueColor " + options + " " + name));
  }
  // The picture as ImageMagick displays the file.
  SImage peerView(const std::string& name) {
    EXPECT_TRUE(image_peer::run("convert " + name + " -auto-orient peer.ppm"));
    return image_peer::readPPM("peer.ppm");
  }
  // Order 0 compares every pixel, in tiles of 64 × 64 so that a windowed
  // image moves its window once a tile; order 1 hops about the image for a
  // few hundred pixels (each hop may move the window).
  void expectSamePixels(CTargaImage& image, const SImage& expected, int order) {
    ASSERT_EQ(image.width(), expected.width);
    ASSERT_EQ(image.height(), expected.height);
    const int tilesAcross = (expected.width + 63) / 64;
    const int tilesDown = (expected.height + 63) / 64;
    const int64_t steps = order == 1 ? 300 : int64_t{tilesAcross} * tilesDown * 64 * 64;
    uint64_t state = 12345;
    int failures = 0;
    int64_t compared = 0;
    for (int64_t n = 0; n < steps && failures < 5; ++n) {
      const int64_t tile = n / (64 * 64);
      int x = static_cast<int>(tile % tilesAcross) * 64 + static_cast<int>(n % 64);
      int y = static_cast<int>(tile / tilesAcross) * 64 + static_cast<int>(n % (64 * 64) / 64);
      if (order == 1) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        x = static_cast<int>((state >> 33) % static_cast<uint64_t>(expected.width));
        y = static_cast<int>((state >> 13) % static_cast<uint64_t>(expected.height));
      }
      if (x >= expected.width || y >= expected.height) continue;
      ++compared;
      const STargaPixel p = image.getPixel(x, y);
      const uint8_t* e = expected.at(x, y);
      if (p.red != e[0] || p.green != e[1] || p.blue != e[2] || p.extra != 0) {
        ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << int(p.red) << "," << int(p.green) << ","
                      << int(p.blue) << " not " << int(e[0]) << "," << int(e[1]) << "," << int(e[2]);
        ++failures;
      }
    }
    if (order == 0 && failures == 0) {
      EXPECT_EQ(compared, int64_t{expected.width} * expected.height);
    }
  }
};

struct OrientationCase {
  const char* options;
  uint8_t descriptor;
  bool netpbmToo;  // tgatoppm reads only left-origin files
};

const OrientationCase kOrientations[] = {
    {"", 0x00, true},
    {"-orient TopLeft", 0x20, true},
    {"-orient BottomRight", 0x10, false},
    {"-orient TopRight", 0x30, false},
    {"-set comment 'an image id field of 29 bytes'", 0x00, true},
    {"-set comment 'id' -orient TopLeft", 0x20, true},
};

TEST_F(TargaImageTest, ReadsEveryOrientationAndIdFieldAsThePeersDo) {
  for (const OrientationCase& c : kOrientations) {
    SCOPED_TRACE(c.options);
    makeTga("in.tga", 13, 7, c.options);
    const SImage expected = peerView("in.tga");
    ASSERT_EQ(expected.width, 13);
    if (c.netpbmToo) {
      ASSERT_TRUE(image_peer::run("tgatoppm in.tga > netpbm.ppm"));
      EXPECT_EQ(image_peer::readPPM("netpbm.ppm").rgb, expected.rgb);
    }
    for (int whole : {1, 0}) {
      CTargaImage image;
      ASSERT_EQ(image.open("in.tga", whole), 1) << image.failureReason();
      EXPECT_EQ(image.descriptor(), c.descriptor);
      expectSamePixels(image, expected, 0);
    }
  }
}

TEST_F(TargaImageTest, WindowedReaderFollowsTheWindowOverALargeImage) {
  // Larger than one 512 × 512 window both ways, so that every access order
  // moves the window, and it must stay inside the image at all four edges.
  for (const char* options : {"-set comment 'id field'", "-orient TopRight"}) {
    SCOPED_TRACE(options);
    makeTga("big.tga", 600, 560, options);
    const SImage expected = peerView("big.tga");
    CTargaImage windowed;
    ASSERT_EQ(windowed.open("big.tga", 0), 1) << windowed.failureReason();
    expectSamePixels(windowed, expected, 1);
    expectSamePixels(windowed, expected, 0);
    // The corners first, each a miss that centres the window beyond the edge.
    CTargaImage corners;
    ASSERT_EQ(corners.open("big.tga", 0), 1);
    for (auto [x, y] : {std::pair{599, 559}, {0, 559}, {599, 0}, {0, 0}, {598, 1}}) {
      const STargaPixel p = corners.getPixel(x, y);
      const uint8_t* e = expected.at(x, y);
      EXPECT_EQ((std::vector<int>{p.red, p.green, p.blue}), (std::vector<int>{e[0], e[1], e[2]}))
          << x << ", " << y;
    }
  }
}

TEST_F(TargaImageTest, SkipsAColourMapAheadOfTruecolourPixels) {
  // Type 2 with a colour map of two 24-bit entries and a 3-byte id: the
  // pixels start at 18 + 3 + 6.
  std::vector<uint8_t> file = {3, 1, 2, 0, 0, 2, 0, 24, 0, 0, 0, 0, 2, 0, 1, 0, 24, 0x20};
  for (int b : {105, 100, 33, 9, 9, 9, 8, 8, 8}) file.push_back(static_cast<uint8_t>(b));
  for (int b : {10, 20, 30, 40, 50, 60}) file.push_back(static_cast<uint8_t>(b));
  writeFile(root_ / "map.tga", file);
  CTargaImage image;
  ASSERT_EQ(image.open("map.tga", 1), 1) << image.failureReason();
  EXPECT_EQ(image.getPixel(0, 0).red, 30);
  EXPECT_EQ(image.getPixel(0, 0).blue, 10);
  EXPECT_EQ(image.getPixel(1, 0).green, 50);
}

TEST_F(TargaImageTest, RefusesWhatItCannotRead) {
  struct Case {
    const char* options;  // ImageMagick options, or "" for the hand-made header below
    const char* reason;
  };
  const Case cases[] = {
      {"-compress RLE", "image type 10"},
      {"-type Palette", "image type 1"},
      {"-alpha on -channel A -evaluate set 50% +channel", "32 bits a pixel"},
  };
  image_peer::writePPM("source.ppm", image_peer::patternImage(5, 4));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    ASSERT_TRUE(image_peer::run(std::string("convert source.ppm ") + c.options + " bad.tga"));
    for (int whole : {1, 0}) {
      CTargaImage image;
      EXPECT_EQ(image.open("bad.tga", whole), 0);
      EXPECT_NE(std::string(image.failureReason()).find(c.reason), std::string::npos) << image.failureReason();
      EXPECT_EQ(image.getPixel(0, 0).red, 0);
    }
  }

  ASSERT_TRUE(image_peer::run("convert source.ppm -type TrueColor good.tga"));
  std::vector<uint8_t> bytes = readFile(root_ / "good.tga");
  ASSERT_EQ(bytes.size(), 18u + 5 * 4 * 3);

  std::vector<uint8_t> alpha = bytes;
  alpha[17] = 0x28;  // alpha bits in the descriptor
  writeFile(root_ / "alpha.tga", alpha);
  std::vector<uint8_t> shortFile(bytes.begin(), bytes.begin() + 18 + 5 * 4 * 3 - 1);
  writeFile(root_ / "short.tga", shortFile);
  std::vector<uint8_t> longId = bytes;
  longId[0] = 255;  // the id would run past the end of the pixels
  writeFile(root_ / "longid.tga", longId);
  std::vector<uint8_t> header(bytes.begin(), bytes.begin() + 10);
  writeFile(root_ / "header.tga", header);

  const std::pair<const char*, const char*> files[] = {{"alpha.tga", "descriptor 0x28"},
                                                       {"short.tga", "Truncated TGA (77 of 78 bytes)"},
                                                       {"longid.tga", "Truncated TGA"},
                                                       {"header.tga", "Truncated header"},
                                                       {"missing.tga", "Unable to open"}};
  for (auto [name, reason] : files)
    for (int whole : {1, 0}) {
      CTargaImage image;
      EXPECT_EQ(image.open(name, whole), 0) << name;
      EXPECT_NE(std::string(image.failureReason()).find(reason), std::string::npos) << image.failureReason();
    }
}

TEST_F(TargaImageTest, SamplesNearestAndBilinear) {
  // 2 × 2, top-down: red 0, 100 / 200, 50 (top row, then bottom row).
  std::vector<uint8_t> file = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 2, 0, 24, 0x20};
  for (int red : {0, 100, 200, 50}) {
    file.push_back(1);  // blue
    file.push_back(2);  // green
    file.push_back(static_cast<uint8_t>(red));
  }
  writeFile(root_ / "s.tga", file);
  for (int whole : {1, 0}) {
    CTargaImage image;
    ASSERT_EQ(image.open("s.tga", whole), 1);
    EXPECT_EQ(image.sample(0.0f, 0.0f).red, 0);
    EXPECT_EQ(image.sample(0.5f, 0.0f).red, 100);
    EXPECT_EQ(image.sample(0.49f, 0.99f).red, 200);
    // Past the last column or row: the edge pixel, never the next row.
    EXPECT_EQ(image.sample(1.0f, 0.0f).red, 100);
    EXPECT_EQ(image.sample(1.0f, 1.0f).red, 50);

    EXPECT_EQ(image.sampleBilinear(0.0f, 0.0f).red, 0);
    // Centre of the four: (0 + 100 + 200 + 50) / 4 = 87.5.
    EXPECT_EQ(image.sampleBilinear(0.25f, 0.25f).red, 87);
    // A quarter of the way across the top row, half way down: the blend of
    // 25 (top) and 162.5 (bottom) is 93.75.
    EXPECT_EQ(image.sampleBilinear(0.125f, 0.25f).red, 93);
    // Right column: the neighbours past the edge fall back to the pixel itself.
    EXPECT_EQ(image.sampleBilinear(0.75f, 0.0f).red, 100);
    EXPECT_EQ(image.sampleBilinear(1.0f, 0.25f).red, 100);
    EXPECT_EQ(image.sampleBilinear(0.0f, 0.75f).red, 200);
    const STargaPixel p = image.sampleBilinear(0.25f, 0.25f);
    EXPECT_EQ(p.green, 2);
    EXPECT_EQ(p.blue, 1);
  }
}

// Colour of a RAW's pixel through its .ACT palette.
std::vector<int> paletteColor(const std::vector<uint8_t>& act, int index) {
  return {act[3 * index], act[3 * index + 1], act[3 * index + 2]};
}

TEST_F(TargaImageTest, QuantizedRawFollowsTheFileRowOrder) {
  // Top half (200, 30, 30), bottom half (20, 40, 220): two boxes, after
  // which no box has an extent and the splitting stops. Sorted by
  // luminance the blue one is entry 0.
  ASSERT_TRUE(image_peer::run("convert -size 5x4 xc:'rgb(200,30,30)' -fill 'rgb(20,40,220)' "
                              "-draw 'rectangle 0,2 4,3' -type TrueColor two.ppm"));
  for (const char* options : {"", "-orient TopLeft"}) {
    SCOPED_TRACE(options);
    ASSERT_TRUE(image_peer::run(std::string("convert two.ppm -type TrueColor ") + options + " two.tga"));
    // ImageMagick writes its default bottom-up file without flipping the
    // rows, so the file's first row holds the picture's top: read the file
    // through the peer to know which row is the bottom one.
    const SImage view = peerView("two.tga");
    CTargaImage image;
    ASSERT_EQ(image.open("two.tga", 0), 1);
    image.saveQuantizedRaw("out.raw", 256);
    const std::vector<uint8_t> raw = readFile(root_ / "out.raw");
    const std::vector<uint8_t> act = readFile(root_ / "out.ACT");
    ASSERT_EQ(raw.size(), 20u);
    ASSERT_EQ(act.size(), 768u);
    EXPECT_EQ(paletteColor(act, 0), (std::vector<int>{20, 40, 220}));
    EXPECT_EQ(paletteColor(act, 1), (std::vector<int>{200, 30, 30}));
    EXPECT_TRUE(std::all_of(act.begin() + 6, act.end(), [](uint8_t b) { return b == 0; }));
    // Output row n is display row 3 - n of a bottom-up file, row n of a top-down one.
    for (int n = 0; n < 4; ++n) {
      const int y = image.descriptor() == 0 ? 3 - n : n;
      for (int x = 0; x < 5; ++x)
        EXPECT_EQ(paletteColor(act, raw[5 * n + x]), (std::vector<int>{view.at(x, y)[0], view.at(x, y)[1],
                                                                       view.at(x, y)[2]}))
            << n << "," << x;
    }
  }
}

TEST_F(TargaImageTest, QuantizingOneColourStopsAtTheFirstChoice) {
  ASSERT_TRUE(image_peer::run("convert -size 6x3 xc:'rgb(90,120,150)' -type TrueColor one.tga"));
  CTargaImage image;
  ASSERT_EQ(image.open("one.tga", 1), 1);
  image.saveQuantizedRaw("DATA.OUT.raw", 256);
  // The palette goes next to the RAW, named up to the first '.'.
  EXPECT_EQ(readFile(root_ / "DATA.OUT.raw"), std::vector<uint8_t>(18, 0));
  const std::vector<uint8_t> act = readFile(root_ / "DATA.ACT");
  ASSERT_EQ(act.size(), 768u);
  EXPECT_EQ(paletteColor(act, 0), (std::vector<int>{90, 120, 150}));
  EXPECT_TRUE(std::all_of(act.begin() + 3, act.end(), [](uint8_t b) { return b == 0; }));
}

TEST_F(TargaImageTest, QuantizedRawInADottedFolderKeepsItsPaletteBesideIt) {
  ASSERT_TRUE(image_peer::run("convert -size 3x2 xc:'rgb(9,8,7)' -type TrueColor one.tga"));
  std::filesystem::create_directory(root_ / "maps.v2");
  CTargaImage image;
  ASSERT_EQ(image.open("one.tga", 1), 1);
  image.saveQuantizedRaw("maps.v2/t.raw", 256);
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(root_ / "maps.v2"))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"T.ACT", "T.RAW"}));
  EXPECT_FALSE(std::filesystem::exists(root_ / "MAPS.ACT"));
  EXPECT_FALSE(std::filesystem::exists(root_ / "maps.ACT"));
}

TEST_F(TargaImageTest, QuantizeHandsOutRowsTopFirstForEitherFileOrder) {
  ASSERT_TRUE(image_peer::run("convert -size 5x4 xc:'rgb(200,30,30)' -fill 'rgb(20,40,220)' "
                              "-draw 'rectangle 0,2 4,3' -type TrueColor two.ppm"));
  for (const char* options : {"", "-orient TopLeft"}) {
    SCOPED_TRACE(options);
    ASSERT_TRUE(image_peer::run(std::string("convert two.ppm -type TrueColor ") + options + " two.tga"));
    const SImage view = peerView("two.tga");
    CTargaImage image;
    ASSERT_EQ(image.open("two.tga", 1), 1);
    SQuantizedImage q;
    ASSERT_TRUE(image.quantize(256, q));
    ASSERT_EQ(q.indices.size(), 20u);
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 5; ++x) {
        const int index = q.indices[static_cast<size_t>(5 * y + x)];
        EXPECT_EQ(q.palette[3 * index], view.at(x, y)[0]) << x << "," << y;
        EXPECT_EQ(q.palette[3 * index + 2], view.at(x, y)[2]) << x << "," << y;
      }
  }
  CTargaImage none;
  SQuantizedImage q;
  EXPECT_FALSE(none.quantize(256, q));
}

TEST_F(TargaImageTest, QuantizedImageIsDeterministicAndClose) {
  ASSERT_TRUE(image_peer::run("convert -size 96x80 -seed 7 plasma:fractal -blur 0x1 -type TrueColor "
                              "-orient TopLeft plasma.tga"));
  const SImage view = peerView("plasma.tga");
  std::vector<uint8_t> raws[2];
  std::vector<uint8_t> acts[2];
  for (int run = 0; run < 2; ++run) {
    CTargaImage image;
    ASSERT_EQ(image.open("plasma.tga", run), 1);
    image.saveQuantizedRaw("q.raw", 256);
    raws[run] = readFile(root_ / "q.raw");
    acts[run] = readFile(root_ / "q.ACT");
  }
  EXPECT_EQ(raws[0], raws[1]);
  EXPECT_EQ(acts[0], acts[1]);
  ASSERT_EQ(raws[0].size(), 96u * 80u);
  // The dithered picture stays near the source: mean error per channel.
  double error = 0.0;
  std::set<int> used;
  for (int y = 0; y < 80; ++y)
    for (int x = 0; x < 96; ++x) {
      const int index = raws[0][96 * y + x];
      used.insert(index);
      for (int c = 0; c < 3; ++c) error += std::abs(acts[0][3 * index + c] - view.at(x, y)[c]);
    }
  EXPECT_LT(error / (96 * 80 * 3), 6.0);
  EXPECT_GT(used.size(), 100u);
}

TEST_F(TargaImageTest, QuantizingWithoutAnImageDoesNothingAndAFailedWriteThrows) {
  CTargaImage none;
  none.saveQuantizedRaw("nothing.raw", 256);
  EXPECT_FALSE(std::filesystem::exists(root_ / "nothing.raw"));

  ASSERT_TRUE(image_peer::run("convert -size 4x4 xc:gray -type TrueColor g.tga"));
  CTargaImage image;
  ASSERT_EQ(image.open("g.tga", 1), 1);
  EXPECT_EQ(render_test::thrownMessage([&] { image.saveQuantizedRaw("no\\such\\folder.raw", 256); }),
            "CTargaImage::saveQuantizedRaw - Unable to open output no\\such\\folder.raw");
}

}  // namespace
