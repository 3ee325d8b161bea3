#pragma once
// The five files of one half tile in text form, for the tests, the benchmark
// and the fuzz target's seed: every fourth tile of each kind (plain, altitude
// detail and texture detail tiles of 2 x 2 cells, globe tile pieces),
// elevations 10 x + z at corner (x, z), textures a.raw and b.raw.
#include <cstring>
#include <string>

namespace globetest {

struct SHalfTileText {
  std::string typ, alt, al2, tex, ref;
};

inline SHalfTileText textHalfTile() {
  SHalfTileText files;
  for (int x = 0; x < 32; ++x)
    for (int z = 0; z < 32; ++z) {
      const int kind = (x + z) % 4;
      const int cells = (kind == 1 || kind == 2) ? 2 : 1;
      files.typ += "type:" + std::to_string(kind) + ": " + std::to_string(cells) + "," + std::to_string(cells) + "\n";
      if (kind == 1 || kind == 2)
        for (int gx = 0; gx <= cells; ++gx) files.al2 += "1.500000 2.500000 3.500000 \n";
      files.ref += std::to_string(x % 2) + "\n";
      if (kind == 2)
        for (int cx = 0; cx < cells; ++cx) files.ref += "1 0 \n";
    }
  // The elevations are 33 x 33 little-endian floats in both forms.
  for (int x = 0; x <= 32; ++x)
    for (int z = 0; z <= 32; ++z) {
      const float value = static_cast<float>(10 * x + z);
      char bytes[4];
      std::memcpy(bytes, &value, 4);
      files.alt.append(bytes, 4);
    }
  files.tex = "2\na.raw\nb.raw\n";
  return files;
}

}  // namespace globetest
