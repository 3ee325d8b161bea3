// Cuts the five files of half tile (301, 170) from the input (the first eight
// bytes give the lengths of .typ, .alt, .al2 and .tex, the top bit of the
// eighth the form: set binary, clear text; .ref takes the rest) and loads
// them in that form. A set the reader refuses must be replaced by generic
// tiles; nothing may read past its bytes or crash. One form an input: each
// load builds the half tile's 1024 tiles, the generic ones asking the disk
// for their textures, and two loads an input kept the fuzzer at a few dozen
// inputs a second.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "foundation/archives/keg_manager.h"
#include "foundation/errors/vrk_exception.h"
#include "foundation/keg_test_util.h"
#include "globe/altitude_image_cache.h"
#include "globe/globe.h"
#include "globe/globe_draw_state.h"
#include "globe/ground_tile.h"
#include "globe/image_db_fixtures.h"

namespace {

void writeTileFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

CGlobe* setUpHalfTileGlobe() {
  const std::filesystem::path root = std::filesystem::temp_directory_path() / ("zav-fuzz-half-tile-" + std::to_string(::getpid()));
  std::filesystem::create_directories(root / "data/d150085");
  writeTileFile(root / "data/tileType.pck", globetest::PckBuilder(6, 6, 512, 512, 1).Build());
  writeTileFile(root / "data/alt.pck", globetest::PckBuilder(6, 6, 512, 512, 2).Build());
  writeTileFile(root / "data/gentiles.txt",
            "<bgno>\n<schm>\n<<1>><<2>><<3>>s<<4>>.raw\n<tile>\n<bgno>\n<pixl>\n0\n<txti>\n3\n<tilc>\n1\n<endo>\n<endo>\n");
  // The one generic texture of this world (tile type 0 everywhere) lies in an
  // archive, as the program's textures do: each generic tile asks for its
  // texture's size, and from the disk that took two system calls a tile,
  // half of each input's time.
  const std::string texture(64, '\x80');
  writeTileFile(root / "textures.keg", kegtest::makeKeg("TEXTURES", {{"ART\\333S1.RAW", texture}}));
  std::filesystem::current_path(root);
  if (!gKegManager || !gKegManager->mount("textures", true)) std::abort();
  gGlobeHooks.reportError = [](const char*) {};
  return new CGlobe;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static CGlobe* globe = setUpHalfTileGlobe();
  if (size < 8) return 0;
  size_t at = 8;
  const char* names[5] = {"data/d150085/g10.typ", "data/d150085/g10.alt", "data/d150085/g10.al2",
                          "data/d150085/g10.tex", "data/d150085/g10.ref"};
  for (int i = 0; i < 5; ++i) {
    size_t length = size - at;
    if (i < 4) {
      const int high = i == 3 ? data[7] & 0x7F : data[2 * i + 1];
      length = std::min<size_t>(length, data[2 * i] | (high << 8));
    }
    writeTileFile(names[i], std::string(reinterpret_cast<const char*>(data + at), length));
    at += length;
  }
  globe->SetFileFormat(data[7] & 0x80 ? 2 : 1);
  try {
    globe->LoadHalfTile(0, 0, 301, 170);
  } catch (const VRK_WinException&) {
    std::abort();  // a refused set must fall back to generic tiles
  }
  for (int x = 0; x < 32; ++x)
    for (int z = 0; z < 32; ++z)
      if (!globe->GetArrayTile(x, z)) std::abort();
  globe->FreeQuadrant(0, 0);
  return 0;
}
