#include "globe/globe_tile_piece.h"

#include <algorithm>

#include "render/pipeline/engine_vertex.h"
#include "render/images/texture_cache.h"

void CGlobeTilePiece::SetTextureCoordinates(int a, int b, int c, int d) {
  int32_t low = 0, high = 0;
  // The usable square of the globe tile's texture, by its side (16.16).
  switch (gActiveTexture.side) {
    case 256: low = 1, high = 255; break;
    case 128: low = 2, high = 254; break;
    case 64: low = 4, high = 252; break;
    case 32: low = 24, high = 232; break;
    default: low = 48, high = 208; break;
  }
  low <<= 16;
  high <<= 16;
  const int32_t step = (high - low) / 64;
  const int32_t x = key_.x & 63;
  const int32_t z = key_.z & 63;
  const int32_t west = low + x * step, east = low + (x + 1) * step;
  // The texture's top row lies at the globe tile's north edge.
  const int32_t south = high - z * step, north = high - (z + 1) * step;
  const int32_t u[4] = {west, east, east, west};
  const int32_t v[4] = {south, south, north, north};
  const int slots[4] = {a, b, c, d};
  for (int i = 0; i < 4; ++i) {
    gEngineVertices[slots[i]].u = std::clamp(u[i], 2 << 16, 254 << 16);
    gEngineVertices[slots[i]].v = std::clamp(v[i], 2 << 16, 254 << 16);
  }
}
