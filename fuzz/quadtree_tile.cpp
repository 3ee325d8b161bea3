// Feeds arbitrary bytes to the quad-tree elevation database as the tile file
// data\000.qtr and asks for a region over it. A damaged tile must read as
// missing (zeros); no input may recurse without end, trip an internal check
// or read outside the tile's buffers.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "globe/image_buffer.h"
#include "globe/packed_dem_database.h"
#include "scratch_folder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The region: x0 and y0 (-256..767 around the tile), extra columns and rows.
  constexpr size_t kRegionBytes = 6;
  if (size < kRegionBytes) return 0;
  // A damaged tile's message goes to the standard output; not the fuzzer's business.
  static FILE* quiet = std::freopen("/dev/null", "w", stdout);
  (void)quiet;
  CScratchFolder scratch("qtr");
  const int x0 = ((data[0] | (data[1] << 8)) & 1023) - 256;
  const int y0 = ((data[2] | (data[3] << 8)) & 1023) - 256;
  const int columns = data[4] * 2, rows = data[5] * 2;
  FILE* file = std::fopen("data/000.qtr", "wb");
  if (!file) std::abort();
  std::fwrite(data + kRegionBytes, 1, size - kRegionBytes, file);
  std::fclose(file);

  CPackedDEMDatabase db(1);
  CImageBuffer image;
  db.GetRegion(x0, y0, x0 + columns, y0 + rows, image);
  if (image.GetBytesPerPixel() != 2 || image.GetWidth() != columns + 1) std::abort();
  // Read twice: the second region decodes from the held tile.
  db.GetRegion(x0 + 1, y0, x0 + columns + 1, y0 + rows, image);
  return 0;
}
