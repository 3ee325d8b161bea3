/*
 * Builds one shared palette for a group of textures. addTexture gathers distinct names;
 * createOutputPalette then turns each texture's bytes into colours through that texture's own
 * palette, pools them in one buffer and has HistogramQuantizer reduce the pool to 768 bytes,
 * written to the art folder. It returns 0 when the buffer limit is negative or the buffer can't be
 * allocated, and raises an engine error on other failures it detects.
 */
#include "render/images/palette_manager.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

#include "foundation/archives/keg_manager.h"
#include "render/images/color_quantizer.h"
#include "render/images/color_tables.h"
#include "render/files/data_files.h"
#include "render/video/engine_raise.h"
#include "render/images/raw_art.h"

namespace {

constexpr const char* kSource = "engine/palette";

// The texture's palette: its own .ACT when that reads whole, else the
// default palette (not the engine palette).
void readTexturePalette(const std::string& paletteName, PaletteEntry (&palette)[256]) {
  uint8_t bytes[768];
  FILE* file = openDataFile(kArtFolder, paletteName.c_str(), "rb");
  const bool whole = file && readDataBytes(file, bytes, sizeof bytes) == sizeof bytes;
  closeDataFile(file);
  if (whole)
    std::memcpy(palette, bytes, sizeof bytes);
  else
    std::memcpy(palette, gDefaultPalette, sizeof palette);
}

}  // namespace

paletteManager::paletteManager(int capacity, int maxTexels) : maxTexels_(maxTexels), capacity_(capacity) {
  try {
    // Cast to size_t, a negative capacity would become huge and make reserve throw
    // std::length_error, which the handler below doesn't catch.
    if (capacity < 0) throw std::bad_alloc();
    names_.reserve(static_cast<size_t>(capacity));
  } catch (const std::bad_alloc&) {
    raiseEngineError("The very same person who says not to allocate memory on a constructor did it here.", kSource,
                     __LINE__);
  }
}

paletteManager::~paletteManager() = default;

void paletteManager::addTexture(const char* name) {
  if (!name) return;
  // Names are compared exactly, and before the capacity test, so adding a known name again
  // succeeds even when the list is full.
  for (const std::string& known : names_)
    if (known == name) return;
  if (textureCount() >= capacity_) raiseEngineError("paletteManager::addTexture - Too many textures!", kSource, __LINE__);
  names_.emplace_back(name);
}

int paletteManager::createOutputPalette(const char* outputName, int paletteSize) {
  std::unique_ptr<HistogramQuantizer> quantizer(new (std::nothrow) HistogramQuantizer());
  if (!quantizer) raiseEngineError("paletteManager::createOutputPalette - Unable to create mapper", kSource, __LINE__);
  if (maxTexels_ < 0) return 0;
  // Four bytes per texel, zeroed: colour 2 fills bytes 8 to 10, and byte 11 stays 0.
  std::unique_ptr<uint8_t[]> colors(new (std::nothrow) uint8_t[4 * static_cast<size_t>(maxTexels_)]());
  if (!colors) return 0;

  int collected = 0;
  std::vector<uint8_t> chunk(65536);
  for (const std::string& name : names_) {
    // The extension is the file name's: a dot in a folder's name does not count.
    const size_t folder = name.find_last_of("\\/");
    if (name.find('.', folder == std::string::npos ? 0 : folder + 1) == std::string::npos)
      raiseEngineError("paletteManager::createOutputPalette - No extension found", kSource, __LINE__);
    PaletteEntry palette[256];
    readTexturePalette(withExtension(name.c_str(), ".ACT"), palette);

    const int32_t size = dataFileSize(kegMakePath(kArtFolder, name.c_str()).c_str());
    FILE* file = openDataFile(kArtFolder, name.c_str(), "rb");
    if (!file) raiseEngineError("paletteManager::createOutputPalette - Unable to open texture", kSource, __LINE__);
    // Every byte is a palette index; black texels are empty and not collected.
    int64_t left = std::max<int32_t>(size, 0);
    // A size of 150000 is read as 65536, 65536 and 18928 bytes; a file that ends early stops the
    // loop through got == 0.
    while (left > 0) {
      const size_t got = readDataBytes(file, chunk.data(), static_cast<size_t>(std::min<int64_t>(left, 65536)));
      if (got == 0) break;
      left -= static_cast<int64_t>(got);
      for (size_t i = 0; i < got; ++i) {
        const PaletteEntry& c = palette[chunk[i]];
        // The test is on the colour, not the index, so every index whose entry is black is skipped
        // and doesn't count towards maxTexels_.
        if (c.red == 0 && c.green == 0 && c.blue == 0) continue;
        if (collected >= maxTexels_) {
          closeDataFile(file);
          raiseEngineError("paletteManager::createOutputPalette - Too many pixels", kSource, __LINE__);
        }
        uint8_t* out = colors.get() + 4 * static_cast<size_t>(collected++);
        out[0] = c.red;
        out[1] = c.green;
        out[2] = c.blue;
      }
    }
    closeDataFile(file);
  }

  const uint8_t* result = quantizer->quantize(colors.get(), collected, paletteSize, true);

  FILE* output = outputName ? openDataFile(kArtFolder, outputName, "wb") : nullptr;
  // The flush brings out write errors still held in the buffer before success is decided. A null
  // outputName also ends as a failure, after all the textures have been read.
  const bool written = output && std::fwrite(result, 1, 768, output) == 768 && std::fflush(output) == 0;
  closeDataFile(output);
  if (!written)
    raiseEngineError("paletteManager::createOutputPalette - Unable to create output!", kSource, __LINE__);
  return 1;
}
