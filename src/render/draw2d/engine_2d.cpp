#include "render/draw2d/engine_2d.h"

#include <cstdio>

#include "render/images/color_tables.h"
#include "render/files/data_files.h"
#include "render/video/engine_raise.h"
#include "render/video/windows_frame_buffer.h"

SStartupFont gStartupFont;

namespace {

const char kEngine2dSource[] = "engine/2d";
const char kStartupFolder[] = "startup";
// The frame-buffer memory is sized once for the largest mode.
constexpr int32_t kLargestWidth = 1024;
constexpr int32_t kLargestHeight = 768;

}  // namespace

void loadStartupFont() {
  SStartupFont font;
  FILE* index = openDataFile(kStartupFolder, "font.ndx", "rb");
  if (!index) raiseEngineError("Unable to open font.ndx", kEngine2dSource, __LINE__);
  int64_t total = 0;
  bool complete = true;
  for (int i = 0; i < kStartupFontGlyphs; ++i) {
    int width = 0;
    // A missing, negative or absurd width would send the glyph walk outside
    // font.bin: the index is refused as unreadable.
    if (std::fscanf(index, "%d\n", &width) != 1 || width < 0 || width > 1024) {
      complete = false;
      break;
    }
    font.widths[i] = width;
    font.offsets[i] = static_cast<int32_t>(total);
    total += static_cast<int64_t>(width) * kStartupFontRows;
  }
  closeDataFile(index);
  if (!complete) raiseEngineError("Unable to open font.ndx", kEngine2dSource, __LINE__);

  FILE* glyphs = openDataFile(kStartupFolder, "font.bin", "rb");
  if (!glyphs) raiseEngineError("Unable to open font.bin", kEngine2dSource, __LINE__);
  // Only the bytes of the glyphs the index names are read (widths are at
  // most 1024, so a few megabytes); a file too short for them is refused.
  std::vector<uint8_t> data(static_cast<size_t>(total));
  const size_t got = readDataBytes(glyphs, data.data(), data.size());
  closeDataFile(glyphs);
  if (got != data.size()) raiseEngineError("Unable to open font.bin", kEngine2dSource, __LINE__);
  font.data = std::move(data);
  gStartupFont = std::move(font);
}

void init2D() {
  if (!allocDepthBuffer(kLargestWidth, kLargestHeight))
    raiseEngineError("No room for frame buffer.  Please run SETUP", kEngine2dSource, __LINE__);
  loadVGAPalette("palbase.act");
  readLightTable("palbase.lte");
  loadColorMap("palbase.map");
  buildBlendTables();
  setFrameBufferMode(640, 480, 16);
  loadStartupFont();
  fillReciprocalTable();
  loadDefaultPalette();
}

void close2D() {
  gStartupFont = SStartupFont{};
  freeFrameBufferMemory();
}
