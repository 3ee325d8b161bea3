#pragma once
// The independent image tools the image tests check against: ImageMagick's
// convert and netpbm, run as commands, and the PPM files they exchange with
// the tests.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace image_peer {

// Runs a shell command; true when it exits with 0. Its output goes to a
// file named by the test so that a failure can be read.
inline bool run(const std::string& command) {
  const int status = std::system((command + " 2>peer_error.txt").c_str());
  if (status != 0) {
    std::ifstream in("peer_error.txt");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ADD_FAILURE() << "command failed: " << command << "\n" << text;
  }
  return status == 0;
}

struct SImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;  // rows top down, 3 bytes a pixel

  const uint8_t* at(int x, int y) const { return rgb.data() + 3 * (static_cast<size_t>(y) * width + x); }
};

// Reads a binary PPM (P6, maximum 255); an empty image when it is not one.
inline SImage readPPM(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  SImage image;
  size_t pos = 0;
  auto skip = [&]() {
    while (pos < bytes.size()) {
      if (bytes[pos] == '#') {
        while (pos < bytes.size() && bytes[pos] != '\n') ++pos;
      } else if (std::isspace(static_cast<unsigned char>(bytes[pos]))) {
        ++pos;
      } else {
        break;
      }
    }
  };
  auto number = [&]() {
    skip();
    int value = 0;
    while (pos < bytes.size() && std::isdigit(static_cast<unsigned char>(bytes[pos])))
      value = value * 10 + (bytes[pos++] - '0');
    return value;
  };
  if (bytes.compare(0, 2, "P6") != 0) return image;
  pos = 2;
  const int width = number();
  const int height = number();
  const int maximum = number();
  ++pos;  // the one whitespace byte before the pixels
  const size_t size = 3 * static_cast<size_t>(width) * height;
  if (maximum != 255 || bytes.size() < pos + size) return image;
  image.width = width;
  image.height = height;
  image.rgb.assign(bytes.begin() + static_cast<std::ptrdiff_t>(pos),
                   bytes.begin() + static_cast<std::ptrdiff_t>(pos + size));
  return image;
}

inline void writePPM(const std::filesystem::path& path, const SImage& image) {
  std::ofstream out(path, std::ios::binary);
  out << "P6\n" << image.width << ' ' << image.height << "\n255\n";
  out.write(reinterpret_cast<const char*>(image.rgb.data()), static_cast<std::streamsize>(image.rgb.size()));
}

// A test picture in which neighbouring pixels and rows all differ, so that
// any shift, flip or swap of channels shows.
inline SImage patternImage(int width, int height) {
  SImage image;
  image.width = width;
  image.height = height;
  image.rgb.resize(3 * static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      uint8_t* p = image.rgb.data() + 3 * (static_cast<size_t>(y) * width + x);
      p[0] = static_cast<uint8_t>(x * 7 + y * 3);
      p[1] = static_cast<uint8_t>(y * 11 + (x >> 3) * 5 + 17);
      p[2] = static_cast<uint8_t>((x * y) * 13 + 101);
    }
  return image;
}

}  // namespace image_peer
