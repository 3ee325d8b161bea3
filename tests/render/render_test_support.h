#pragma once
// Shared helpers of the render tests: a scratch working folder with the data
// folders the engine reads (art, fog, startup), a generated palette, and the
// internal message of an engine exception.
#include "support/temp_folder.h"

#include <gtest/gtest.h>
#include <strings.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "foundation/errors/vrk_exception.h"
#include "render/images/color_tables.h"

namespace render_test {

// The internal message of the engine exception fn raises; "" when none.
inline std::string thrownMessage(const std::function<void()>& fn) {
  try {
    fn();
  } catch (const VRK_WinException& e) {
    return e.getMessage();
  }
  return "";
}

// A palette with black at 0, white at 255 and a spread of distinct colours
// between; the same every run.
inline void makeTestPalette(PaletteEntry (&palette)[256]) {
  for (int i = 0; i < 256; ++i)
    palette[i] = {static_cast<uint8_t>((i * 37 + 11) & 255), static_cast<uint8_t>((i * 91 + 3) & 255),
                  static_cast<uint8_t>((i * 53 + 7) & 255)};
  palette[0] = {0, 0, 0};
  palette[255] = {255, 255, 255};
}

// The engine writes data files with upper-case names ("FOG\\PALBASE.MAP"):
// the file is looked up without regard to the case of its name.
inline std::filesystem::path existingPath(std::filesystem::path path) {
  if (!std::filesystem::exists(path) && std::filesystem::is_directory(path.parent_path()))
    for (const auto& entry : std::filesystem::directory_iterator(path.parent_path()))
      if (strcasecmp(entry.path().filename().c_str(), path.filename().c_str()) == 0) return entry.path();
  return path;
}

inline std::vector<uint8_t> readFile(const std::filesystem::path& path) {
  std::ifstream in(existingPath(path), std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void writeFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(existingPath(path), std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Appends v as four bytes, least significant first, as the engine's files
// store their words.
inline void put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// A frame hook that counts the frames shown.
inline int gFramesShown = 0;
inline void countFrame() { ++gFramesShown; }

// Runs each test in a fresh working folder holding art, fog and startup.
class ScratchFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* folder : {"art", "fog", "startup"})
      std::filesystem::create_directories(root_ / folder);
  }
  test_support::TempFolder temp_;
  const std::filesystem::path root_ = temp_.path();

 private:
  test_support::CurrentFolder current_{root_};
};

}  // namespace render_test
