// The quantized RAW and .ACT of two fixed pictures, byte for byte as the
// quantizer first wrote them (tests/data/render/quantize). Any change in the
// box splitting, the statistics, the palette order or the dither shows here.
// ZAV_WRITE_GOLDEN=1 writes the files afresh instead of comparing.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "render/images/color_quantizer.h"
#include "render/images/tga_image.h"
#include "render_test_support.h"

namespace {

using render_test::readFile;
using render_test::writeFile;

uint32_t hash(uint32_t x, uint32_t y) {
  uint32_t h = x * 374761393u + y * 668265263u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return h ^ (h >> 16);
}

uint8_t clampByte(double v) { return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v); }

// A 24-bit TGA of width × height with the given descriptor; colour (x, y)
// gives blue, green, red of the file's pixel at (x, y) in file order.
template <typename Colour>
std::vector<uint8_t> targa(int width, int height, uint8_t descriptor, Colour colour) {
  std::vector<uint8_t> bytes = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, static_cast<uint8_t>(width & 255),
                                static_cast<uint8_t>(width >> 8), static_cast<uint8_t>(height & 255),
                                static_cast<uint8_t>(height >> 8), 24, descriptor};
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const auto bgr = colour(x, y);
      bytes.insert(bytes.end(), bgr.begin(), bgr.end());
    }
  return bytes;
}

// Smooth fields with fine noise and a water band, bottom-up: the kind of
// picture terrain textures are made of.
std::vector<uint8_t> terrain() {
  return targa(160, 120, 0x00, [](int x, int y) {
    const double fields = std::sin(x * 0.031) * std::cos(y * 0.023) + 0.5 * std::sin((x + y) * 0.11);
    const double noise = static_cast<double>(hash(x, y) & 31) - 16.0;
    const double height = 0.5 + 0.3 * fields;
    return std::vector<uint8_t>{clampByte(40 + 70 * height + 0.6 * noise + (height < 0.35 ? 90 : 0)),
                                clampByte(80 + 110 * height + 0.8 * noise + 30 * std::sin(y * 0.07)),
                                clampByte(60 + 120 * height + noise)};
  });
}

// Hard-edged tiles of saturated colours, gradients and noise, top-down and
// of odd size: many boxes with ties and wide errors for the dither.
std::vector<uint8_t> tiles() {
  return targa(131, 77, 0x20, [](int x, int y) {
    const uint32_t h = hash(x / 9, y / 7);
    const uint32_t n = hash(x, y);
    if (h % 3 == 0) return std::vector<uint8_t>{static_cast<uint8_t>(h >> 8), static_cast<uint8_t>(h >> 16),
                                               static_cast<uint8_t>(h >> 24)};
    if (h % 3 == 1)
      return std::vector<uint8_t>{static_cast<uint8_t>(2 * x), static_cast<uint8_t>(3 * y),
                                  static_cast<uint8_t>(x + y)};
    return std::vector<uint8_t>{static_cast<uint8_t>(n), static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n >> 16)};
  });
}

// Each copy of the dither's row loop this processor runs (AVX-512, AVX2, the
// plain one), chosen in turn for the pictures below; the one the program
// would take is chosen again afterwards.
struct SDitherPathCase {
  EDitherPath path;
  const char* name;
};
constexpr SDitherPathCase kDitherPaths[] = {
    {EDitherPath::Avx512, "AVX-512"}, {EDitherPath::Avx2, "AVX2"}, {EDitherPath::Plain, "plain"}};

class DitherPathChoice {
 public:
  DitherPathChoice() : chosen_(currentDitherPath()) {}
  ~DitherPathChoice() { chooseDitherPath(chosen_); }
  DitherPathChoice(const DitherPathChoice&) = delete;
  DitherPathChoice& operator=(const DitherPathChoice&) = delete;

 private:
  EDitherPath chosen_;
};

// Runs `run` once with each copy the processor has chosen, under its name;
// the copy the program would take is chosen again afterwards.
void forEachDitherPath(const std::function<void()>& run) {
  DitherPathChoice restore;
  for (const SDitherPathCase& path : kDitherPaths) {
    if (!chooseDitherPath(path.path)) continue;
    SCOPED_TRACE(path.name);
    run();
  }
}

TEST(DitherPaths, ThePlainCopyRunsEverywhereAndOnlySupportedCopiesAreChosen) {
  DitherPathChoice restore;
  EXPECT_TRUE(ditherPathSupported(EDitherPath::Plain));
  for (const SDitherPathCase& c : kDitherPaths) {
    EXPECT_EQ(chooseDitherPath(c.path), ditherPathSupported(c.path)) << c.name;
    if (ditherPathSupported(c.path)) {
      EXPECT_EQ(currentDitherPath(), c.path) << c.name;
    }
  }
}

class QuantizerGoldenTest : public render_test::ScratchFolderTest,
                            public ::testing::WithParamInterface<const char*> {};

TEST_P(QuantizerGoldenTest, RawAndPaletteAreUnchanged) {
  const std::string name = GetParam();
  writeFile(root_ / "source.tga", name == "terrain" ? terrain() : tiles());
  const std::filesystem::path golden = std::filesystem::path(ZAV_TEST_DATA_DIR) / "render" / "quantize";
  forEachDitherPath([&] {
    for (int whole : {1, 0}) {
      CTargaImage image;
      ASSERT_EQ(image.open("source.tga", whole), 1);
      image.saveQuantizedRaw("out.raw", 256);
      const std::vector<uint8_t> raw = readFile(root_ / "out.raw");
      const std::vector<uint8_t> act = readFile(root_ / "out.ACT");
      if (std::getenv("ZAV_WRITE_GOLDEN") != nullptr) {
        writeFile(golden / (name + ".raw"), raw);
        writeFile(golden / (name + ".act"), act);
        continue;
      }
      EXPECT_EQ(raw, readFile(golden / (name + ".raw"))) << name << " whole " << whole;
      EXPECT_EQ(act, readFile(golden / (name + ".act"))) << name << " whole " << whole;
    }
  });
}

INSTANTIATE_TEST_SUITE_P(Pictures, QuantizerGoldenTest, ::testing::Values("terrain", "tiles"));

// FNV-1a over the bytes: the larger outputs are pinned by their checksum.
uint64_t checksum(const std::vector<uint8_t>& bytes) {
  uint64_t h = 14695981039346656037ull;
  for (uint8_t b : bytes) h = (h ^ b) * 1099511628211ull;
  return h;
}

std::vector<uint8_t> bytesOf(uint32_t h) {
  return {static_cast<uint8_t>(h), static_cast<uint8_t>(h >> 8), static_cast<uint8_t>(h >> 16)};
}

// The benchmark's 4096 × 4096 terrain picture, its first 512 rows and columns.
std::vector<uint8_t> benchTerrain(uint8_t descriptor) {
  return targa(512, 512, descriptor, [](int x, int y) {
    const double fields = std::sin(x * 0.0031) * std::cos(y * 0.0023) + 0.5 * std::sin((x + y) * 0.011);
    const double noise = static_cast<double>(hash(x, y) & 31) - 16.0;
    const double height = 0.5 + 0.3 * fields;
    return std::vector<uint8_t>{clampByte(40 + 70 * height + 0.6 * noise + (height < 0.35 ? 90 : 0)),
                                clampByte(80 + 110 * height + 0.8 * noise + 30 * std::sin(y * 0.0007)),
                                clampByte(60 + 120 * height + noise)};
  });
}

// 200 colours in blocks: fewer colours than entries.
std::vector<uint8_t> fewColours(uint8_t descriptor) {
  return targa(97, 61, descriptor, [](int x, int y) { return bytesOf(hash((x / 5 + 20 * (y / 3)) % 200, 7)); });
}

std::vector<uint8_t> oneColour(uint8_t descriptor) {
  return targa(40, 30, descriptor, [](int, int) { return std::vector<uint8_t>{90, 140, 30}; });
}

std::vector<uint8_t> gradientStrip(int width, int height, uint8_t descriptor) {
  return targa(width, height, descriptor, [](int x, int y) {
    const int t = x + y;
    return std::vector<uint8_t>{static_cast<uint8_t>(t), static_cast<uint8_t>(255 - t / 2),
                                static_cast<uint8_t>(hash(t, 3) & 63)};
  });
}

std::vector<uint8_t> noise(uint8_t descriptor) {
  return targa(128, 96, descriptor, [](int x, int y) { return bytesOf(hash(x, y)); });
}

struct SPinnedPicture {
  const char* name;
  std::vector<uint8_t> (*make)(uint8_t descriptor);
  // Rows go out in the file's own order, so a bottom-up and a top-down file
  // of the same bytes give the same output.
  uint64_t raw;
  uint64_t act;
};

const SPinnedPicture kPinnedPictures[] = {
    {"terrain 512", benchTerrain, 0x859cbfdbdd7061bdull, 0xd391f4ccd0d6fe66ull},
    {"200 colours", fewColours, 0x0d59c68db1cf8a7dull, 0x0daf24fb71996917ull},
    {"one colour", oneColour, 0x74b4429a2fdd70e5ull, 0x0567f8c58dbbbd45ull},
    {"1 x 300", [](uint8_t d) { return gradientStrip(1, 300, d); }, 0xb4375d029e3a1d47ull, 0xd3eb35a3ad25ee15ull},
    {"300 x 1", [](uint8_t d) { return gradientStrip(300, 1, d); }, 0xb4375d029e3a1d47ull, 0xd3eb35a3ad25ee15ull},
    {"noise", noise, 0xe20ecfa9388089caull, 0x297ed9fb0e181f31ull},
};

class QuantizerChecksumTest : public render_test::ScratchFolderTest,
                              public ::testing::WithParamInterface<SPinnedPicture> {};

// The output of every kind of picture, in both row orders, stays the bytes
// the quantizer has always written: stored textures depend on it.
TEST_P(QuantizerChecksumTest, RawAndPaletteKeepTheirChecksums) {
  const SPinnedPicture& picture = GetParam();
  forEachDitherPath([&] {
    for (const uint8_t descriptor : {0x00, 0x20}) {
      writeFile(root_ / "source.tga", picture.make(descriptor));
      CTargaImage image;
      ASSERT_EQ(image.open("source.tga", 1), 1);
      image.saveQuantizedRaw("out.raw", 256);
      const uint64_t raw = checksum(readFile(root_ / "out.raw"));
      const uint64_t act = checksum(readFile(root_ / "out.ACT"));
      if (std::getenv("ZAV_WRITE_GOLDEN") != nullptr) {
        std::printf("%s raw 0x%016llxull act 0x%016llxull\n", picture.name, static_cast<unsigned long long>(raw),
                    static_cast<unsigned long long>(act));
        continue;
      }
      EXPECT_EQ(raw, picture.raw) << picture.name << (descriptor == 0 ? " bottom-up" : " top-down");
      EXPECT_EQ(act, picture.act) << picture.name << (descriptor == 0 ? " bottom-up" : " top-down");
    }
  });
}

INSTANTIATE_TEST_SUITE_P(Pictures, QuantizerChecksumTest, ::testing::ValuesIn(kPinnedPictures),
                         [](const ::testing::TestParamInfo<SPinnedPicture>& info) {
                           std::string name;
                           for (const char* c = info.param.name; *c; ++c)
                             if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                           return name;
                         });

}  // namespace
