// Polygon clipping and splitting at shoreline sizes: a ring of 100,000
// vertices cut into the 1 x 1 degree tiles it covers (halving the area by
// axis lines until each piece is one tile, as the ground-type tools cut their
// sets), and ear clipping of a star of 2,000 vertices.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>

#include "render/video/frame_bridge.h"
#include "scenery/polygons/complex_polygon_set.h"
#include "scenery/polygons/polygon_clip.h"

namespace {

constexpr double kDegree = 3600.0;  // arc-seconds
constexpr double kPi = 3.14159265358979;

// A ring round (5.5, 45.5) degrees of radius 4.3 degrees with a ripple of
// 0.15 degrees, in arc-seconds: about 90 tiles, each boundary crossed a few
// times by the ripple.
void addRing(CComplexPolygonSet& set, int count)
{
    std::unique_ptr<CComplexPolygon> ring = set.NewPolygon(&set);
    for (int i = 0; i < count; ++i) {
        const double angle = 2 * kPi * i / count;
        const double radius = (4.3 + 0.15 * std::sin(angle * 211.0)) * kDegree;
        ring->AddPoint(5.5 * kDegree + radius * std::cos(angle), 45.5 * kDegree + radius * std::sin(angle));
    }
    set.AddPolygonUnchecked(*ring);
}

// Cuts `set` (covering whole degrees x0..x1, z0..z1) into one-degree tiles,
// halving the longer side at a whole degree; returns the pieces made.
int64_t cutIntoTiles(const CComplexPolygonSet& set, int x0, int x1, int z0, int z1)
{
    if (set.GetPolygonCount() == 0) return 0;
    if (x1 - x0 <= 1 && z1 - z0 <= 1) return set.GetPolygonCount();
    const bool alongX = x1 - x0 >= z1 - z0;
    const int middle = alongX ? (x0 + x1) / 2 : (z0 + z1) / 2;
    CComplexPolygonSet low, high;
    set.ClipToLine(alongX ? kClipLeftOfX : kClipBelowZ, middle * kDegree, low);
    set.ClipToLine(alongX ? kClipRightOfX : kClipAboveZ, middle * kDegree, high);
    if (alongX) return cutIntoTiles(low, x0, middle, z0, z1) + cutIntoTiles(high, middle, x1, z0, z1);
    return cutIntoTiles(low, x0, x1, z0, middle) + cutIntoTiles(high, x0, x1, middle, z1);
}

void BM_RingIntoDegreeTiles(benchmark::State& state)
{
    CComplexPolygonSet ring;
    addRing(ring, 100000);
    int64_t pieces = 0;
    for (auto _ : state) pieces = cutIntoTiles(ring, 1, 10, 41, 50);
    state.counters["pieces"] = static_cast<double>(pieces);
}
BENCHMARK(BM_RingIntoDegreeTiles)->Unit(benchmark::kMillisecond);

void BM_StarIntoTriangles(benchmark::State& state)
{
    CComplexPolygonSet star;
    std::unique_ptr<CComplexPolygon> outline = star.NewPolygon(&star);
    constexpr int kCount = 2000;
    for (int i = 0; i < kCount; ++i) {
        const double angle = 2 * kPi * i / kCount;
        const double radius = i % 2 == 0 ? 1000.0 : 400.0;
        outline->AddPoint(radius * std::cos(angle), radius * std::sin(angle));
    }
    star.AddPolygonUnchecked(*outline);
    int64_t triangles = 0;
    for (auto _ : state) {
        CComplexPolygonSet out;
        star.SplitIntoTriangles(out);
        triangles = out.GetPolygonCount();
    }
    state.counters["triangles"] = static_cast<double>(triangles);
}
BENCHMARK(BM_StarIntoTriangles)->Unit(benchmark::kMillisecond);

}  // namespace
