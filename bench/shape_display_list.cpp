// The binary display list of a 10,000-polygon model in 100 textures: written
// from a polygon table in no particular order (the writer sorts it by texture
// first) against the same model already sorted. The sort should cost little
// beside the writing: the unsorted case is meant to take at most 1.5 times
// the sorted one.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "models/shape/display_list_writer.h"
#include "models/shape/mdl_file.h"
#include "models/shape/shape_model.h"

namespace {

constexpr int kTextures = 100;

std::unique_ptr<ShapeModel> bigModel(bool sorted)
{
    auto model = std::make_unique<ShapeModel>();
    for (int i = 0; i < MAX_POINTS; ++i)
        model->addPoint(ShapePoint{static_cast<float>(i % 100), static_cast<float>((i / 100) % 100),
                                   static_cast<float>(i % 7), 0, 0});
    uint32_t seed = 12345;
    for (int i = 0; i < MAX_POLYS; ++i) {
        seed = seed * 1103515245u + 12345u;
        ShapePolygon polygon;
        polygon.kind = (seed >> 8) % 10 == 0 ? kShapeFlat : kShapeTextured;
        if (polygon.kind == kShapeTextured) polygon.texture = "TEX" + std::to_string((seed >> 12) % kTextures) + ".RAW";
        polygon.ncorners = 3;
        const int base = static_cast<int>((seed >> 4) % (MAX_POINTS - 200));
        polygon.corners[0] = base;
        polygon.corners[1] = base + 1;
        polygon.corners[2] = base + 101;
        polygon.colour = static_cast<int>((seed >> 20) % 16);
        model->addPolygon(polygon);
    }
    computeVertexNormals(*model);
    if (sorted) sortPolygonsByTexture(*model);
    return model;
}

void writeList(benchmark::State& state, bool sorted)
{
    const auto source = bigModel(sorted);
    auto model = std::make_unique<ShapeModel>(*source);
    size_t bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        *model = *source;
        state.ResumeTiming();
        const std::string list = displayListBytes(*model, 'N', 5, true, true);
        bytes = list.size();
        benchmark::DoNotOptimize(list.data());
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}

void BM_ShapeDisplayListUnsorted(benchmark::State& state) { writeList(state, false); }
void BM_ShapeDisplayListSorted(benchmark::State& state) { writeList(state, true); }

BENCHMARK(BM_ShapeDisplayListUnsorted)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShapeDisplayListSorted)->Unit(benchmark::kMillisecond);

}  // namespace
