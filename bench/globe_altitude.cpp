// Builds half tiles' altitude windows and their 33 x 33 corner heights, as
// the globe does for every generic half tile it pages in: once from the
// quad-tree elevation files, once from a packed altitude image of the same
// resolution (one sample a ground tile). Items per second are half tiles.
//
// The data cover the first quad-tree tile (ground tiles x 0..511, z
// 15872..16383): a tile of 16 x 16 delta leaves, and a packed image whose
// 64 x 64 blocks over that area are stored.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include "globe/globe_image_window.h"
#include "globe/image_db_fixtures.h"
#include "globe/packed_dem_database.h"
#include "globe/packed_image_database.h"
#include "support/temp_folder.h"

namespace {

// Within a leaf the samples span less than 256 m, as a delta leaf needs.
int16_t terrain(int x, int y) { return static_cast<int16_t>((x * 3 + y * 2) % 200 + ((x ^ y) & 15)); }

// A quad tree of delta leaves of side `leaf` over a 512 x 512 tile.
void addNode(globetest::QtrFile& file, int x, int y, int side, int leaf) {
  const size_t index = file.nodes.size();
  file.nodes.emplace_back();
  if (side == leaf) {
    int16_t low = terrain(x, y);
    for (int v = 0; v < side; ++v)
      for (int u = 0; u < side; ++u) low = std::min(low, terrain(x + u, y + v));
    file.nodes[index].flags = 5;  // delta leaf, shift 0
    file.nodes[index].dataOffset = static_cast<int32_t>(file.data.size());
    globetest::put16(file.data, static_cast<uint16_t>(low));
    for (int v = 0; v < side; ++v)
      for (int u = 0; u < side; ++u) file.data.push_back(static_cast<char>(std::min(255, terrain(x + u, y + v) - low)));
    return;
  }
  const int half = side / 2;
  const int corners[4][2] = {{0, 0}, {half, 0}, {0, half}, {half, half}};
  for (int i = 0; i < 4; ++i) {
    file.nodes[index].quarters[i] = static_cast<uint16_t>(file.nodes.size());
    addNode(file, x + corners[i][0], y + corners[i][1], half, leaf);
  }
}

struct AltitudeData {
  test_support::TempFolder scratch;

  AltitudeData() {
    globetest::QtrFile tile;
    tile.rootWidth = tile.rootHeight = 512;
    addNode(tile, 0, 0, 512, 16);
    scratch.write("data/000.qtr", tile.Build());

    globetest::PckBuilder image(6, 6, 16384, 16384, 2);
    for (int y = 0; y < 512; ++y)
      for (int x = 0; x < 512; ++x) image.SetPixel(x, y, static_cast<uint16_t>(terrain(x, y)));
    scratch.write("data/alt.pck", image.Build());
  }
};

AltitudeData& data() {
  static AltitudeData generated;
  return generated;
}

// Half tiles of the covered area in turn: 16 columns, 15 rows below the
// grid's northern edge.
void buildHalfTiles(benchmark::State& state, CCompressedImageDatabase& db) {
  int n = 0;
  double sum = 0;
  for (auto _ : state) {
    const int hx = n % 16, hz = 496 + (n / 16) % 15;
    ++n;
    CGlobeImageWindow window;
    window.LoadHalfTile(db, hx, hz);
    for (int z = 32 * hz; z <= 32 * hz + 32; ++z)
      for (int x = 32 * hx; x <= 32 * hx + 32; ++x) sum += window.HeightAt(x, z);
  }
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(state.iterations());
}

void BM_HalfTileFromQuadTree(benchmark::State& state) {
  test_support::CurrentFolder current(data().scratch.path());
  CPackedDEMDatabase db(4);
  buildHalfTiles(state, db);
}
BENCHMARK(BM_HalfTileFromQuadTree)->Unit(benchmark::kMicrosecond);

void BM_HalfTileFromPackedImage(benchmark::State& state) {
  test_support::CurrentFolder current(data().scratch.path());
  CPackedImageDatabase db(8);
  db.Open("data\\alt.pck");
  buildHalfTiles(state, db);
}
BENCHMARK(BM_HalfTileFromPackedImage)->Unit(benchmark::kMicrosecond);

}  // namespace
