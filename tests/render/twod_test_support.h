#pragma once
// Helpers of the 2D drawing tests: a small frame buffer of our own memory at
// 8, 16 or 32 bits a pixel, the palette index image of what was drawn, and
// golden images kept as binary PGM files (one grey level a palette index)
// under tests/data/twod. A golden is drawn at 8 bits; at 16 and 32 bits the
// same drawing must give every pixel the pixel value of the golden's index.
// Run with ZAV_UPDATE_GOLDENS=1 to write missing or changed goldens.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "render/images/color_tables.h"
#include "render/video/frame_buffer.h"
#include "render/video/windows_frame_buffer.h"
#include "render_test_support.h"

namespace twod_test {

inline std::filesystem::path goldenPath(const std::string& name) {
  return std::filesystem::path(ZAV_TEST_DATA_DIR) / "twod" / (name + ".pgm");
}

// A binary PGM (P5, maxval 255): width, height and one byte a pixel.
struct SIndexImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;
  uint8_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

inline bool readPGM(const std::filesystem::path& path, SIndexImage& image) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::string magic;
  int maxval = 0;
  in >> magic >> image.width >> image.height >> maxval;
  in.get();
  if (magic != "P5" || maxval != 255 || image.width <= 0 || image.height <= 0) return false;
  image.pixels.resize(static_cast<size_t>(image.width) * image.height);
  in.read(reinterpret_cast<char*>(image.pixels.data()), static_cast<std::streamsize>(image.pixels.size()));
  return static_cast<size_t>(in.gcount()) == image.pixels.size();
}

inline void writePGM(const std::filesystem::path& path, const SIndexImage& image) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out << "P5\n" << image.width << " " << image.height << "\n255\n";
  out.write(reinterpret_cast<const char*>(image.pixels.data()), static_cast<std::streamsize>(image.pixels.size()));
}

// Maps a frame of our own memory, cleared to index `background`; the pixel
// format is 5:6:5 at 16 bits and 8:8:8 at 32.
class TwoDFrame {
public:
  TwoDFrame(int width, int height, int bits, uint8_t background = 0) : width_(width), height_(height), bits_(bits) {
    memory_.assign(static_cast<size_t>(width) * height * (bits / 8) + 64, 0xCD);
    gFrameBuffer.bitsPerPixel = bits;
    mapFrameBuffer(memory_.data(), width, height, bits, 0);
    if (bits == 16) setChannelMasks(0xF800, 0x7E0, 0x1F);
    if (bits == 32) setChannelMasks(0xFF0000, 0xFF00, 0xFF);
    buildPixelColorTables();
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) set(x, y, background);
  }
  ~TwoDFrame() {
    if (gFrameBufferSave.savedXSize != 0) unmapFrameBuffer();
  }
  TwoDFrame(const TwoDFrame&) = delete;
  TwoDFrame& operator=(const TwoDFrame&) = delete;

  int width() const { return width_; }
  int height() const { return height_; }
  int bits() const { return bits_; }

  uint32_t raw(int x, int y) const {
    const uint8_t* p = memory_.data() + (static_cast<size_t>(y) * width_ + x) * (bits_ / 8);
    uint32_t v = 0;
    std::memcpy(&v, p, static_cast<size_t>(bits_ / 8));
    return v;
  }
  // The pixel value of a palette index at this depth (from gPalette).
  uint32_t pixelOf(uint8_t index) const {
    if (bits_ == 8) return index;
    const PaletteEntry& c = gPalette[index];
    if (bits_ == 16) return static_cast<uint32_t>((c.red >> 3) << 11 | (c.green >> 2) << 5 | (c.blue >> 3));
    return static_cast<uint32_t>(c.red) << 16 | static_cast<uint32_t>(c.green) << 8 | c.blue;
  }
  void set(int x, int y, uint8_t index) {
    uint8_t* p = memory_.data() + (static_cast<size_t>(y) * width_ + x) * (bits_ / 8);
    const uint32_t v = pixelOf(index);
    std::memcpy(p, &v, static_cast<size_t>(bits_ / 8));
  }
  // True when the pixel holds the value of index.
  bool is(int x, int y, uint8_t index) const { return raw(x, y) == pixelOf(index); }
  // The bytes past the frame are untouched.
  bool guardIntact() const {
    for (size_t i = static_cast<size_t>(width_) * height_ * (bits_ / 8); i < memory_.size(); ++i)
      if (memory_[i] != 0xCD) return false;
    return true;
  }
  // Coordinates of the pixels that differ from index, "x,y" separated by blanks.
  std::string pixelsNot(uint8_t index) const {
    std::ostringstream out;
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x)
        if (!is(x, y, index)) out << x << "," << y << " ";
    return out.str();
  }

  // Compares the frame with a golden index image; at 8 bits with
  // ZAV_UPDATE_GOLDENS set, writes it when it is missing or differs.
  void expectGolden(const std::string& name) const {
    SIndexImage golden;
    const bool have = readPGM(goldenPath(name), golden);
    if (bits_ == 8 && std::getenv("ZAV_UPDATE_GOLDENS")) {
      SIndexImage now{width_, height_, {}};
      for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) now.pixels.push_back(static_cast<uint8_t>(raw(x, y)));
      if (!have || golden.pixels != now.pixels || golden.width != width_) writePGM(goldenPath(name), now);
      return;
    }
    ASSERT_TRUE(have) << "missing golden " << goldenPath(name);
    ASSERT_EQ(golden.width, width_);
    ASSERT_EQ(golden.height, height_);
    int wrong = 0;
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x)
        if (raw(x, y) != pixelOf(golden.at(x, y)) && ++wrong <= 5)
          ADD_FAILURE() << name << " at " << bits_ << " bits: pixel " << x << "," << y << " is 0x" << std::hex
                        << raw(x, y) << ", golden index " << std::dec << int(golden.at(x, y));
    EXPECT_EQ(wrong, 0) << name << " at " << bits_ << " bits";
    EXPECT_TRUE(guardIntact());
  }

private:
  int width_;
  int height_;
  int bits_;
  std::vector<uint8_t> memory_;
};

// A palette whose entries are all distinct at 5:6:5 as well, so that every
// index has its own 16-bit pixel.
inline void makeDistinctPalette() {
  for (int i = 0; i < 256; ++i)
    gPalette[i] = {static_cast<uint8_t>((i & 7) << 5 | 8), static_cast<uint8_t>(((i >> 3) & 7) << 5 | 4),
                   static_cast<uint8_t>((i >> 6) << 6 | 8)};
  gPalette[0] = {0, 0, 0};
}

// Each test's frame depth.
class DepthTest : public render_test::ScratchFolderTest, public ::testing::WithParamInterface<int> {
protected:
  void SetUp() override {
    ScratchFolderTest::SetUp();
    makeDistinctPalette();
  }
  void TearDown() override {
    if (gFrameBufferSave.savedXSize != 0) unmapFrameBuffer();
    ScratchFolderTest::TearDown();
  }
};

inline std::string depthName(const ::testing::TestParamInfo<int>& info) {
  return std::to_string(info.param) + "bits";
}

}  // namespace twod_test
