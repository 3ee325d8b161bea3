// Feeds arbitrary bytes to the quad-tree elevation database as the tile file
// data\000.qtr and asks for a region over it. A damaged tile must read as
// missing (zeros); no input may recurse without end, trip an internal check
// or read outside the tile's buffers.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "globe/image_buffer.h"
#include "globe/packed_dem_database.h"

namespace {

// A scratch folder for the file the database opens by name, entered for
// one input at a time: the fuzzer's own corpus paths are relative to the
// folder it was started in.
class CScratchFolder {
 public:
  CScratchFolder() : previous_(std::filesystem::current_path()) { std::filesystem::current_path(folder()); }
  ~CScratchFolder() { std::filesystem::current_path(previous_); }

 private:
  static const std::filesystem::path& folder() {
    static const std::filesystem::path made = [] {
      char pattern[] = "/tmp/zav-fuzz-qtr-XXXXXX";
      if (!mkdtemp(pattern)) std::abort();
      std::filesystem::create_directory(std::filesystem::path(pattern) / "data");
      return std::filesystem::path(pattern);
    }();
    return made;
  }
  std::filesystem::path previous_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The region: x0 and y0 (-256..767 around the tile), extra columns and rows.
  constexpr size_t kRegionBytes = 6;
  if (size < kRegionBytes) return 0;
  // A damaged tile's message goes to the standard output; not the fuzzer's business.
  static FILE* quiet = std::freopen("/dev/null", "w", stdout);
  (void)quiet;
  CScratchFolder scratch;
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
