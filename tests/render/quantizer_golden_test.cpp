// The quantized RAW and .ACT of two fixed pictures, byte for byte as the
// quantizer first wrote them (tests/data/render/quantize). Any change in the
// box splitting, the statistics, the palette order or the dither shows here.
// ZAV_WRITE_GOLDEN=1 writes the files afresh instead of comparing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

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

class QuantizerGoldenTest : public render_test::ScratchFolderTest,
                            public ::testing::WithParamInterface<const char*> {};

TEST_P(QuantizerGoldenTest, RawAndPaletteAreUnchanged) {
  const std::string name = GetParam();
  writeFile(root_ / "source.tga", name == "terrain" ? terrain() : tiles());
  const std::filesystem::path golden = std::filesystem::path(ZAV_TEST_DATA_DIR) / "render" / "quantize";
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
}

INSTANTIATE_TEST_SUITE_P(Pictures, QuantizerGoldenTest, ::testing::Values("terrain", "tiles"));

}  // namespace
