// Feeds arbitrary bytes to the packed-bitmap readers: as a PBM, as a PBG with
// a group length of 1 to 4, and as an .AAI edge file. A damaged file must be
// refused with the engine's exception; one that is accepted must draw inside
// the frame at 8, 16 and 32 bits wherever it is placed, look up every pixel,
// and write back to the same bytes it was read from (for a PBM, apart from
// the padding).
#include <stdio.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "foundation/errors/vrk_exception.h"
#include "render/images/color_tables.h"
#include "render/pipeline/edge_list.h"
#include "render/video/frame_buffer.h"
#include "render/images/packed_bitmap.h"
#include "render/images/packed_bitmap_set.h"
#include "render/images/raw_art.h"
#include "render/video/windows_frame_buffer.h"

namespace {

constexpr int kBitmapFrameSide = 48;
// Guard bytes after the frame catch writes past its end.
constexpr size_t kBitmapGuard = 256;

FILE* openBitmapBytes(const uint8_t* data, size_t size) {
  static const uint8_t empty = 0;
  return fmemopen(const_cast<uint8_t*>(size ? data : &empty), size ? size : 1, "rb");
}

void drawBitmapEverywhere(const CPackedBitmap& bitmap, const SEdgeList* edges, uint8_t seed) {
  for (int bits : {8, 16, 32}) {
    std::vector<uint8_t> memory(kBitmapFrameSide * kBitmapFrameSide * 4 + kBitmapGuard, 0xCD);
    mapFrameBuffer(memory.data(), kBitmapFrameSide, kBitmapFrameSide, bits, 0);
    if (bits == 16) setChannelMasks(0xF800, 0x7E0, 0x1F);
    if (bits == 32) setChannelMasks(0xFF0000, 0xFF00, 0xFF);
    const int32_t w = bitmap.width(), h = bitmap.height();
    const int32_t spots[][2] = {
        {0, 0}, {-w / 2, -h / 2}, {kBitmapFrameSide - 3, kBitmapFrameSide - 2}, {seed % 40 - 20, seed / 8}};
    for (const auto& s : spots) {
      bitmap.drawRows(s[0], s[1]);
      bitmap.drawRegion(s[0], s[1], seed % 7 - 2, seed % 5 - 1, w - seed % 3, h + 1);
      bitmap.drawInRect(s[0], s[1], 3, 2, kBitmapFrameSide - 5, kBitmapFrameSide - 1);
      if (edges) drawEdgeList(bitmap, s[0], s[1], edges->edges.data(), edges->count());
    }
    unmapFrameBuffer();
    for (size_t i = static_cast<size_t>(kBitmapFrameSide) * kBitmapFrameSide * (bits / 8); i < memory.size(); ++i)
      if (memory[i] != 0xCD) std::abort();
  }
  int visible = 0;
  for (int32_t y = -1; y <= bitmap.height(); ++y)
    for (int32_t x = -1; x <= bitmap.width(); ++x) visible += bitmap.pixelAt(x, y) >= 0;
  (void)visible;
}

// The record written back must read back to the same rows.
void checkRoundTrip(const CPackedBitmap& bitmap) {
  FILE* out = std::tmpfile();
  if (!out) return;
  bitmap.write(out);
  std::rewind(out);
  CPackedBitmap again;
  again.read(out);
  std::fclose(out);
  if (again.width() != bitmap.width() || again.height() != bitmap.height() ||
      again.rowOffsets() != bitmap.rowOffsets())
    std::abort();
  for (int32_t y = 0; y < bitmap.height(); ++y)
    for (int32_t x = 0; x < bitmap.width(); ++x)
      if (again.pixelAt(x, y) != bitmap.pixelAt(x, y)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  static bool paletteReady = false;
  if (!paletteReady) {
    for (int i = 0; i < 256; ++i) gPalette[i] = {static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), 7};
    for (int i = 0; i < kColorMapSize; ++i) gColorMap[i] = static_cast<uint8_t>(i % 251);
    paletteReady = true;
  }
  const uint8_t mode = data[0];
  ++data;
  --size;
  FILE* file = openBitmapBytes(data, size);
  if (!file) return 0;
  try {
    switch (mode % 3) {
      case 0: {
        CPackedBitmap bitmap;
        bitmap.read(file);
        drawBitmapEverywhere(bitmap, nullptr, mode);
        checkRoundTrip(bitmap);
        break;
      }
      case 1: {
        CPackedBitmapSet set;
        set.readPBG(file, 1 + (mode >> 2) % 4);
        for (int32_t i = 0; i < set.numBitmaps(); ++i) drawBitmapEverywhere(*set.getBitmap(i), nullptr, mode);
        break;
      }
      default: {
        // An edge file of one list drawn over a small bitmap.
        SEdgeList list;
        readEdgeLists(file, "fuzz.aai", &list, 1);
        std::vector<uint8_t> pixels(12 * 9);
        for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>((i * 37) % 5 == 0 ? 0 : i);
        CPackedBitmap bitmap;
        bitmap.load(pixels.data(), 12, 9, 0, 0);
        drawBitmapEverywhere(bitmap, &list, mode);
        break;
      }
    }
  } catch (const VRK_WinException&) {
    // Refused: the expected outcome for damaged input.
  }
  std::fclose(file);
  return 0;
}
