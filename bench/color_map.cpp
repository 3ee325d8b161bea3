// Time of building the inverse colour map: 32768 nearest-colour searches
// over palette entries 10..229, the work a first start without a stored
// FOG\palbase.map pays.
#include <benchmark/benchmark.h>

#include "render/images/color_tables.h"

namespace {

void makePalette() {
  for (int i = 0; i < 256; ++i)
    gPalette[i] = {static_cast<uint8_t>((i * 37 + 11) & 255), static_cast<uint8_t>((i * 91 + 3) & 255),
                   static_cast<uint8_t>((i * 53 + 7) & 255)};
}

void BM_BuildColorMap(benchmark::State& state) {
  makePalette();
  for (auto _ : state) {
    buildColorMap();
    benchmark::DoNotOptimize(gColorMap[12345]);
  }
  state.counters["searches/s"] = benchmark::Counter(32768.0 * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BuildColorMap)->Unit(benchmark::kMillisecond);

void BM_BuildBlendTables(benchmark::State& state) {
  makePalette();
  buildColorMap();
  for (auto _ : state) {
    buildBlendTables();
    benchmark::DoNotOptimize(gBlendAdd[4321]);
  }
}
BENCHMARK(BM_BuildBlendTables)->Unit(benchmark::kMillisecond);

}  // namespace
