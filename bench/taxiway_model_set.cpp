// The taxiway model set of a grid airport of 32 x 32 taxiways 300 ft apart
// (1,984 edges): building its tiles and lights and saving the ".tms", and one
// frame seen from 500 ft over the middle (visibility and the four draws at
// 640 x 480, 32 bits) against drawMrgl of the same visible tile lists.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <vector>

#include "bench_frame.h"
#include "render/mrgl/mrgl.h"
#include "render/pipeline/matrix_stack.h"
#include "scenery/airports/runway_lights.h"
#include "scenery/taxiways/taxiway_graph.h"
#include "scenery/taxiways/taxiway_light.h"
#include "scenery/taxiways/taxiway_model_set.h"
#include "scenery/taxiways/taxiway_polygon.h"

namespace {

constexpr int kLines = 32;
constexpr double kSpacing = 300.0;

// Keeps only the surfaces, lights and bounding box; the graph they come from is a local of the
// constructor and is gone once it ends.
struct SGridAirport {
    CTaxiwayPolygonSet polygons;
    CTaxiwayLightList lights;
    SVector lower, upper;

    SGridAirport()
    {
        CTaxiwayGraph graph;
        for (int direction = 0; direction < 2; ++direction)
            for (int line = 0; line < kLines; ++line) {
                CTaxiwayNode* previous = nullptr;
                for (int step = 0; step < kLines; ++step) {
                    const SVector p = direction == 0 ? SVector(step * kSpacing, 0, line * kSpacing)
                                                     : SVector(line * kSpacing, 0, step * kSpacing);
                    CTaxiwayNode* node = graph.FindOrAddNode(p);
                    // The first point of a line has nothing to join, so 32 points make 31 edges.
                    if (previous) graph.AddEdge(previous, node, 75.0f, kTaxiwayEdgeTaxiway);
                    previous = node;
                }
            }
        graph.BuildSurfaces(polygons, lights, 255);
        // Has to follow BuildSurfaces, which fills the polygons being measured.
        polygons.GetBoundingBox(lower, upper);
    }
};

SGridAirport& airport()
{
    // Built on the first call and shared by the benchmarks, which call airport() before their
    // loops so that this work is not timed.
    static SGridAirport made;
    return made;
}

void BM_TaxiwaySetBuildAndSave(benchmark::State& state)
{
    CBenchFrame frame;
    // Relative to the current folder; a directory that already exists is not an error.
    std::filesystem::create_directory("data");
    SGridAirport& grid = airport();
    for (auto _ : state) {
        // A new set each time, so every iteration repeats the whole build.
        CTaxiwayModelSet set;
        set.Build(grid.polygons, grid.lower, grid.upper);
        grid.lights.BuildTileLights(set, set.lowerLeft);
        set.Save("grid");
        benchmark::DoNotOptimize(set.GetTileCount());
    }
    // 2 * 32 * 31 = 1,984 edges.
    state.counters["edges"] = 2 * kLines * (kLines - 1);
}
BENCHMARK(BM_TaxiwaySetBuildAndSave)->Unit(benchmark::kMillisecond);

// The eye 500 ft over the middle of the grid, looking north and down.
void placeEye(const CTaxiwayModelSet& set)
{
    // Eye coordinates are in 1/256 ft, so 500 ft is 128,000. The grid spans 31 * 300 = 9,300 ft,
    // which puts x = 4650 halfway across, while z = 3000 stands 1,650 ft short of halfway.
    gModelEye = {static_cast<int32_t>((set.lowerLeft.x + 4650) * 256), 500 * 256,
                 static_cast<int32_t>((set.lowerLeft.z + 3000) * 256)};
    buildViewMatrix(-4096, 0, 0);
}

void BM_TaxiwaySetFrame(benchmark::State& state)
{
    CBenchFrame frame;
    frame.writeSolidTexture("taxicmnt.raw", 120, 120, 120);
    frame.writeSolidTexture("ylwmark.raw", 230, 200, 40);
    CTaxiwayModelSet set;
    set.Build(airport().polygons, airport().lower, airport().upper);
    airport().lights.BuildTileLights(set, set.lowerLeft);
    placeEye(set);
    int64_t polygons = 0;
    for (auto _ : state) {
        // Each iteration draws the same view, so depth values of the last frame must not remain to
        // compete with it.
        frame.clearDepth();
        // Zeroed per frame, so the reported figure is one frame's polygons and not a running
        // total.
        gPolygonCounter = 0;
        set.UpdateVisibility();
        set.DrawPavement();
        set.DrawEdgeMarkings();
        set.DrawCenterlines();
        gRunwayLightBatch.Reset();
        set.DrawLights();
        // Stays ahead of the counter reading below, so whatever the flush draws is timed and
        // counted with this frame.
        gRunwayLightBatch.Flush();
        polygons = gPolygonCounter;
    }
    // A frame that draws nothing would look very fast, so it is reported as an error.
    if (polygons == 0) state.SkipWithError("nothing drawn");
    state.counters["polygons"] = static_cast<double>(polygons);
}
BENCHMARK(BM_TaxiwaySetFrame)->Unit(benchmark::kMillisecond);

// The peer: the pavement lists of the same visible tiles through drawMrgl.
void BM_TaxiwayTilesDrawMrgl(benchmark::State& state)
{
    CBenchFrame frame;
    CTaxiwayModelSet set;
    set.Build(airport().polygons, airport().lower, airport().upper);
    placeEye(set);
    // Done once before the loop: the peer's time covers drawing only, while BM_TaxiwaySetFrame
    // also pays for visibility in each frame.
    set.UpdateVisibility();
    // Holds copies of the pavement lists, taken from visible tiles that exist and have pavement.
    std::vector<TaxiwayWords> lists;
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 8; ++j)
            if (set.SurfaceVisible(i, j) && set.GetTile(i, j) && !set.GetTile(i, j)->pavement.empty())
                lists.push_back(set.GetTile(i, j)->pavement);
    int64_t polygons = 0;
    for (auto _ : state) {
        frame.clearDepth();
        gPolygonCounter = 0;
        for (TaxiwayWords& list : lists) drawMrgl(list.data());
        polygons = gPolygonCounter;
    }
    if (polygons == 0) state.SkipWithError("nothing drawn");
    state.counters["polygons"] = static_cast<double>(polygons);
    state.counters["tiles"] = static_cast<double>(lists.size());
}
BENCHMARK(BM_TaxiwayTilesDrawMrgl)->Unit(benchmark::kMillisecond);

}  // namespace
