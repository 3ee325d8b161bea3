// The taxiway graph of a grid airport: 32 taxiways east-west and 32
// north-south, 300 ft apart, each digitised as a chain of 31 edges whose
// points lie a few feet off the grid (1,984 edges, 2,048 points that merge
// into 1,024 junctions). Measured: Tidy of the digitised graph, and taxi
// routes across the tidied one; and Tidy of a grid of four times as many
// junctions, which should take about four times as long.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "scenery/taxiways/taxiway_graph.h"

namespace {

constexpr int kLines = 32;
constexpr double kSpacing = 300.0;

// A repeatable offset of up to 4 ft.
double jitter(uint32_t seed)
{
    seed = seed * 1103515245u + 12345u;
    return static_cast<double>((seed >> 16) % 800) / 100.0 - 4.0;
}

void buildGrid(CTaxiwayGraph& graph, int lines = kLines)
{
    uint32_t seed = 1;
    for (int direction = 0; direction < 2; ++direction) {
        for (int line = 0; line < lines; ++line) {
            CTaxiwayNode* previous = nullptr;
            for (int step = 0; step < lines; ++step) {
                const double along = step * kSpacing + jitter(seed++);
                const double across = line * kSpacing + jitter(seed++);
                const SVector p = direction == 0 ? SVector(along, 0, across) : SVector(across, 0, along);
                CTaxiwayNode* node = graph.FindOrAddNode(p);
                if (previous) graph.AddEdge(previous, node, 75.0f, kTaxiwayEdgeTaxiway);
                previous = node;
            }
        }
    }
}

void BM_TaxiwayTidyGrid(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        CTaxiwayGraph graph;
        buildGrid(graph, static_cast<int>(state.range(0)));
        state.ResumeTiming();
        if (!graph.Tidy(5.0)) state.SkipWithError("tidy failed");
        benchmark::DoNotOptimize(graph.GetEdgeCount());
        state.PauseTiming();
        state.counters["edges"] = graph.GetEdgeCount();
        state.counters["nodes"] = graph.GetNodeCount();
        graph.Clear();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_TaxiwayTidyGrid)->Arg(kLines)->Arg(2 * kLines)->Unit(benchmark::kMillisecond);

void BM_TaxiwayRouteGrid(benchmark::State& state)
{
    CTaxiwayGraph graph;
    buildGrid(graph);
    graph.Tidy(5.0);
    const double far = (kLines - 1) * kSpacing;
    const SPosition corners[4] = {graph.origin.OffsetBy(SVector(0, 0, 0)), graph.origin.OffsetBy(SVector(far, 0, far)),
                                  graph.origin.OffsetBy(SVector(far, 0, 0)), graph.origin.OffsetBy(SVector(0, 0, far))};
    int k = 0;
    for (auto _ : state) {
        CTaxiwayWaypointList waypoints;
        double length = 0.0;
        const bool found = graph.FindRoute(corners[k % 4], corners[(k + 1) % 4], 0.0, waypoints, length);
        if (!found) state.SkipWithError("no route");
        benchmark::DoNotOptimize(length);
        ++k;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TaxiwayRouteGrid)->Unit(benchmark::kMillisecond);

}  // namespace
