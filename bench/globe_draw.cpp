// Draws a full window (visible radius 15) of textured generic tiles through
// the software renderer into a 1024 x 768 16-bit frame, with distance fog and
// the distant terrain, as a frame of the simulator draws the terrain: the
// frame and depth buffer cleared, the display list emptied, the globe's frame
// and the distant terrain. Items per second are frames per second.
#include <benchmark/benchmark.h>

#include "globe_bench_scene.h"

namespace {

using bench_globe::CBenchScene;

void BM_DrawFullWindow(benchmark::State& state) {
  CBenchScene scene;
  scene.Open();
  if (scene.Radius() != 15) state.SkipWithError("the window is not at radius 15");
  scene.Frame();  // textures into the cache
  for (auto _ : state) {
    scene.Frame();
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["tilesDrawn"] = gGlobeFrameStatistics.tilesDrawn;
  scene.Close();
}
BENCHMARK(BM_DrawFullWindow)->Unit(benchmark::kMillisecond);

}  // namespace
