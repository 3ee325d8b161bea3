// Pages a viewer eastwards over eight half tiles whose files are on disk, as
// a flight along a row of edited scenery does: each iteration starts a globe
// at the western half tile and moves the viewer four ground tiles at a time
// until the eighth half tile is loaded. Items per second are half tiles
// loaded (all eight from their text files; the half tiles north and south of
// the row are not reached).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include "globe/altitude_image_cache.h"
#include "globe/globe.h"
#include "globe/globe_draw_state.h"
#include "globe/half_tile_fixture.h"
#include "globe/image_db_fixtures.h"
#include "globe/tile_files.h"
#include "support/temp_folder.h"

namespace {

constexpr int kFirstHalfX = 300;  // globe tiles 150..153
constexpr int kHalfZ = 170;
constexpr int kHalfTiles = 8;

struct PagingData {
  test_support::TempFolder scratch;

  PagingData() {
    scratch.write("data/tileType.pck", globetest::PckBuilder(6, 6, 512, 512, 1).Build());
    scratch.write("data/alt.pck", globetest::PckBuilder(6, 6, 512, 512, 2).Build());
    scratch.write("data/gentiles.txt",
                  "<bgno>\n<schm>\n<<1>><<2>><<3>>s<<4>>.raw\n<tile>\n<bgno>\n<pixl>\n0\n<txti>\n3\n<tilc>\n1\n"
                  "<endo>\n<endo>\n");
    const globetest::SHalfTileText text = globetest::textHalfTile();
    for (int hx = kFirstHalfX; hx < kFirstHalfX + kHalfTiles; ++hx) {
      char base[64];
      std::snprintf(base, sizeof base, "data/d%03d%03d/g%d%d", hx / 2, kHalfZ / 2, hx % 2, kHalfZ % 2);
      scratch.write(std::string(base) + ".typ", text.typ);
      scratch.write(std::string(base) + ".alt", text.alt);
      scratch.write(std::string(base) + ".al2", text.al2);
      scratch.write(std::string(base) + ".tex", text.tex);
      scratch.write(std::string(base) + ".ref", text.ref);
    }
  }
};

// The middle of ground tile (x, z).
SPosition groundTileMiddle(int x, int z) {
  SPosition a, b;
  CGlobe::GetGroundTileCornerFlat(a, x, z);
  CGlobe::GetGroundTileCornerFlat(b, x + 1, z + 1);
  return SPosition((a.latitude + b.latitude) / 2, (a.longitude.value() + b.longitude.value()) / 2, 1000.0);
}

int gHalfTilesLoaded = 0;
int gLoadErrors = 0;

void BM_PageEastOverEightHalfTiles(benchmark::State& state) {
  PagingData data;
  test_support::CurrentFolder current{data.scratch.path()};
  CGlobe::BuildLatitudeBands();
  gGlobeDrawState = SGlobeDrawState{};
  gGlobeHooks = SGlobeHooks{};
  // The scenery manager's notice counts the half tiles loaded.
  gGlobeHooks.sceneryHalfTileLoaded = [](int, int) { ++gHalfTilesLoaded; };
  gGlobeHooks.reportError = [](const char* message) {
    ++gLoadErrors;
    std::fprintf(stderr, "%s\n", message);
  };
  gHalfTilesLoaded = gLoadErrors = 0;
  const int z = 32 * kHalfZ + 16;
  for (auto _ : state) {
    state.PauseTiming();
    auto globe = std::make_unique<CGlobe>();
    globe->ClearFlags(CGlobe::kLoadScenery);
    globe->SetViewerPosition(groundTileMiddle(32 * kFirstHalfX + 16, z));
    globe->SetFlags(CGlobe::kPageHalfTiles);
    state.ResumeTiming();
    for (int x = 32 * kFirstHalfX + 16; x <= 32 * (kFirstHalfX + kHalfTiles - 1) + 16; x += 4)
      globe->SetViewerPosition(groundTileMiddle(x, z));
    state.PauseTiming();
    globe.reset();
    state.ResumeTiming();
  }
  gAltitudeImageCache.SetDatabase(nullptr);
  state.SetItemsProcessed(gHalfTilesLoaded);
  if (gLoadErrors > 0 || gHalfTilesLoaded != kHalfTiles * static_cast<int>(state.iterations()))
    state.SkipWithError("the half tiles were not all loaded from their files");
}
BENCHMARK(BM_PageEastOverEightHalfTiles)->Unit(benchmark::kMillisecond);

}  // namespace
