#include "render/images/screen_shot.h"

#include <cstring>
#include <strings.h>
#include <utility>
#include <string>
#include <vector>

#include "foundation/streams/byte_order.h"
#include "foundation/archives/keg_support.h"
#include "render/images/color_tables.h"
#include "render/video/engine_raise.h"
#include "render/video/frame_buffer.h"
#include "render/images/png_file.h"
#include "render/images/raw_art.h"
#include "render/video/renderer_library.h"
#include "render/video/windows_frame_buffer.h"

namespace {

constexpr const char* kTgaSource = "core/title";
constexpr const char* kPcxSource = "engine/Pcx";

// Closes the file; a write that failed on the way (a full disk) is an error,
// not a screen shot cut short without a word.
void closeChecked(FILE* file, const char* message, const char* source, int line) {
  const bool failed = std::ferror(file) != 0;
  if (std::fclose(file) != 0 || failed) raiseEngineError(message, source, line);
}

uint32_t pixelAt(const uint8_t* row, int x, int bytesPerPixel) {
  if (bytesPerPixel == 2) {
    uint16_t pixel;
    std::memcpy(&pixel, row + 2 * x, 2);
    return pixel;
  }
  uint32_t pixel;
  std::memcpy(&pixel, row + 4 * x, 4);
  return pixel;
}

// A channel moved up to the top of its byte. A channel wider than 8 bits
// (dropped bits 32) is taken as it stands rather than shifted by 32.
uint8_t channelByte(uint32_t pixel, const SChannelInfo& channel) {
  const uint32_t value = pixel >> channel.shift;
  return static_cast<uint8_t>((channel.dropped < 32 ? value << channel.dropped : value) & 0xFF);
}

uint8_t scaledChannelByte(uint32_t pixel, const SChannelInfo& channel) {
  return static_cast<uint8_t>(((pixel >> channel.shift) * static_cast<uint32_t>(channel.scale)) & 0xFF);
}

// Row y of the frame as red, green, blue bytes: a true-colour pixel's
// channels moved up to the top of their bytes, an 8-bit pixel's colour from
// the palette.
void frameRowRgb(int y, uint8_t* out) {
  const uint8_t* row = gFrameBuffer.rows[y];
  const int bits = gFrameBuffer.bitsPerPixel;
  const SPixelFormat& format = gPixelFormat;
  for (int x = 0; x < gFrameBuffer.xSize; ++x) {
    if (bits == 16 || bits == 32) {
      const uint32_t pixel = pixelAt(row, x, bits / 8);
      out[3 * x] = channelByte(pixel, format.red);
      out[3 * x + 1] = channelByte(pixel, format.green);
      out[3 * x + 2] = channelByte(pixel, format.blue);
    } else {
      const PaletteEntry& colour = gPalette[row[x]];
      out[3 * x] = colour.red;
      out[3 * x + 1] = colour.green;
      out[3 * x + 2] = colour.blue;
    }
  }
}

// path with everything from its first '.' replaced by ".RAW"; empty when it has no '.'.
std::string rawName(const char* path) {
  if (!path || !std::strchr(path, '.')) return std::string();
  return withExtension(path, ".RAW");
}

void writeScreenRaw(const char* path, int bytesPerPixel, const char* noExtension, const char* noOutput) {
  const std::string name = rawName(path);
  if (name.empty()) raiseEngineError(noExtension, kPcxSource, __LINE__);
  FILE* file = kegOpenDisk(name.c_str(), "wb");
  if (!file) raiseEngineError(noOutput, kPcxSource, __LINE__);
  const SPixelFormat& format = gPixelFormat;
  std::vector<uint8_t> out(3 * static_cast<size_t>(gFrameBuffer.xSize));
  for (int y = 0; y < frameRows(); ++y) {
    const uint8_t* row = gFrameBuffer.rows[y];
    for (int x = 0; x < gFrameBuffer.xSize; ++x) {
      const uint32_t pixel = pixelAt(row, x, bytesPerPixel);
      out[3 * x] = scaledChannelByte(pixel, format.red);
      out[3 * x + 1] = scaledChannelByte(pixel, format.green);
      out[3 * x + 2] = scaledChannelByte(pixel, format.blue);
    }
    std::fwrite(out.data(), 1, out.size(), file);
  }
  closeChecked(file, noOutput, kPcxSource, __LINE__);
}

}  // namespace

void saveScreenShot() {
  const bool trueColor = gFrameBuffer.bitsPerPixel >= 16;
  char name[32];
  for (int number = 1;; ++number) {
    std::snprintf(name, sizeof name, trueColor ? "ZAV!%04d.tga" : "ZAV!%04d.pcx", number);
    FILE* existing = kegOpenDisk(name, "rb");
    if (!existing) break;
    std::fclose(existing);
  }
  if (trueColor)
    saveScreenRaw(name);
  else
    saveScreenPCX(name);
}

void saveScreenRaw(const char* path) {
  // The file is opened before anything is locked, so that a bad name leaves
  // no lock behind.
  FILE* file = path ? kegOpenDisk(path, "wb") : nullptr;
  if (!file) raiseEngineError("saveScreenRaw - bad filename", kTgaSource, __LINE__);

  lockFrameBuffer();
  const bool libraryLocked = rendererLockFrame() != 0;
  const int width = gFrameBuffer.xSize;
  const int height = frameRows();
  const int bits = gFrameBuffer.bitsPerPixel;

  uint8_t header[18] = {};
  header[2] = 2;  // uncompressed true colour
  storeLE16(header + 12, static_cast<uint16_t>(width));
  storeLE16(header + 14, static_cast<uint16_t>(height));
  header[16] = 24;
  header[17] = 0x20;  // origin top left
  std::fwrite(header, 1, sizeof header, file);

  if (bits == 16 || bits == 32) {
    std::vector<uint8_t> out(3 * static_cast<size_t>(width));
    for (int y = 0; y < height; ++y) {
      frameRowRgb(y, out.data());
      for (int x = 0; x < width; ++x) std::swap(out[3 * x], out[3 * x + 2]);  // TGA keeps blue first
      std::fwrite(out.data(), 1, out.size(), file);
    }
  }

  if (libraryLocked) rendererUnlockFrame(1);
  unlockFrameBuffer();
  closeChecked(file, "saveScreenRaw - bad filename", kTgaSource, __LINE__);
}

void saveScreenPng(const char* path) {
  FILE* file = path ? kegOpenDisk(path, "wb") : nullptr;
  if (!file) raiseEngineError("saveScreenPng - bad filename", kTgaSource, __LINE__);
  lockFrameBuffer();
  const bool libraryLocked = rendererLockFrame() != 0;
  const int width = gFrameBuffer.xSize;
  const int height = frameRows();
  std::vector<uint8_t> rgb(3 * static_cast<size_t>(width) * static_cast<size_t>(height));
  for (int y = 0; y < height; ++y) frameRowRgb(y, rgb.data() + 3 * static_cast<size_t>(width) * y);
  if (libraryLocked) rendererUnlockFrame(1);
  unlockFrameBuffer();
  const std::string png = encodePng(width, height, rgb.data());
  std::fwrite(png.data(), 1, png.size(), file);
  closeChecked(file, "saveScreenPng - bad filename", kTgaSource, __LINE__);
}

void saveScreenFile(const char* path) {
  const size_t length = path ? std::strlen(path) : 0;
  if (length >= 4 && strcasecmp(path + length - 4, ".png") == 0)
    saveScreenPng(path);
  else
    saveScreenRaw(path);
}

void writePCXRow(const uint8_t* row, FILE* file) {
  std::vector<uint8_t> out;
  out.reserve(2 * static_cast<size_t>(gFrameBuffer.xSize));
  for (int x = 0; x < gFrameBuffer.xSize; ++x) {
    // A byte of 0xC0 or more would read as a run count: it goes out as a
    // run of one.
    if (row[x] >= 0xC0) out.push_back(0xC1);
    out.push_back(row[x]);
  }
  std::fwrite(out.data(), 1, out.size(), file);
}

void saveScreenPCX(const char* path) {
  if (gFrameBuffer.bitsPerPixel == 16) {
    saveScreenRaw16(path);
    return;
  }
  if (gFrameBuffer.bitsPerPixel == 32) {
    saveScreenRaw32(path);
    return;
  }
  FILE* file = path ? kegOpenDisk(path, "wb") : nullptr;
  if (!file) raiseEngineError("Cannot write .PCX", kPcxSource, __LINE__);

  const int width = gFrameBuffer.xSize;
  const int rows = frameRows();
  const bool doubled = width == 640 && rows == 240;
  const int height = doubled ? 480 : rows;
  uint8_t header[128] = {};
  header[0] = 10;  // manufacturer
  header[1] = 5;   // version
  header[2] = 1;   // run-length encoded
  header[3] = 8;   // bits a pixel a plane
  storeLE16(header + 8, static_cast<uint16_t>(width - 1));
  storeLE16(header + 10, static_cast<uint16_t>(height - 1));
  header[65] = 1;  // planes
  storeLE16(header + 66, static_cast<uint16_t>(width));
  storeLE16(header + 68, static_cast<uint16_t>(1));  // palette information: colour
  storeLE16(header + 70, static_cast<uint16_t>(width));
  storeLE16(header + 72, static_cast<uint16_t>(height));
  std::fwrite(header, 1, sizeof header, file);

  for (int y = 0; y < rows; ++y) {
    writePCXRow(gFrameBuffer.rows[y], file);
    if (doubled) writePCXRow(gFrameBuffer.rows[y], file);
  }
  static_assert(sizeof gPalette == 768, "the palette goes out as 256 red, green, blue triples");
  uint8_t palette[769];
  palette[0] = 12;
  std::memcpy(palette + 1, gPalette, 768);
  std::fwrite(palette, 1, sizeof palette, file);
  closeChecked(file, "Cannot write .PCX", kPcxSource, __LINE__);
}

void saveScreenRaw16(const char* path) {
  writeScreenRaw(path, 2, "saveScreenRaw16 - No ext found", "saveScreenRaw16 - Unable to open output");
}

void saveScreenRaw32(const char* path) {
  writeScreenRaw(path, 4, "saveScreenRaw32 - No ext found", "saveScreenRaw32 - Unable to open output");
}
