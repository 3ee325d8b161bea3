// Feeds arbitrary bytes to the packed image database as a .pck file, then
// asks for regions described by the first bytes. A file the reader accepts
// must hand out any region without tripping an internal check or reading
// outside its buffers; a damaged header must be refused with the engine's
// exception.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "foundation/errors/vrk_exception.h"
#include "globe/image_buffer.h"
#include "globe/packed_image_database.h"
#include "scratch_folder.h"

namespace {

int16_t take16(const uint8_t*& data) {
  const int16_t value = static_cast<int16_t>(data[0] | (data[1] << 8));
  data += 2;
  return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Three regions of 6 bytes each: x0, y0 (int16), then the extra columns
  // and rows (0..255).
  constexpr size_t kRegionBytes = 18;
  if (size < kRegionBytes) return 0;
  CScratchFolder scratch("pck");
  const uint8_t* regions = data;
  FILE* file = std::fopen("data/fuzz.pck", "wb");
  if (!file) std::abort();
  std::fwrite(data + kRegionBytes, 1, size - kRegionBytes, file);
  std::fclose(file);

  CPackedImageDatabase db(2);
  try {
    db.Open("data\\fuzz.pck");
  } catch (const VRK_WinException&) {
    return 0;
  }
  for (int i = 0; i < 3; ++i) {
    const int x0 = take16(regions), y0 = take16(regions);
    const int columns = *regions++, rows = *regions++;
    CImageBuffer image;
    db.GetRegion(x0, y0, x0 + columns, y0 + rows, image);
    if (image.GetWidth() < 1 || image.GetWidth() > columns + 1 || image.GetHeight() < 1 ||
        image.GetHeight() > rows + 1 || image.GetBytesPerPixel() != db.GetBytesPerPixel())
      std::abort();
    // Every pixel was written: reading them all finds no uninitialised byte
    // under MemorySanitizer and no overrun under AddressSanitizer.
    uint32_t sum = 0;
    for (int y = 0; y < image.GetHeight(); ++y)
      for (int x = 0; x < image.GetWidth(); ++x) sum += image.GetPixel(x, y);
    (void)sum;
  }
  return 0;
}
