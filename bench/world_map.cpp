// One world-view frame of the world map over a generated shoreline of
// 200,000 points (a thousand rippled rings spread over the globe), beside
// the same screen segments drawn by drawClippedLine alone: the map's own
// cost is what lies between the two.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_frame.h"
#include "editor/map/world_coastline_map.h"
#include "render/draw2d/draw2d.h"

namespace {

constexpr int kRings = 1000;
constexpr int kPointsPerRing = 200;
constexpr double kPi = 3.14159265358979;

void put32(std::string& out, int32_t value)
{
    const auto u = static_cast<uint32_t>(value);
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((u >> shift) & 0xFF));
}

// Rings of about 2 degrees at pseudo-random places, in the file's layout.
std::string shorelineFile()
{
    std::string file;
    uint32_t seed = 12345;
    const auto next = [&] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) & 0xFFFF;
    };
    for (int ring = 0; ring < kRings; ++ring) {
        const double lon = next() * 360.0 / 65536.0, lat = next() * 160.0 / 65536.0 - 80.0;
        for (int32_t field : {ring, kPointsPerRing, 1, 0, 0, 0, 0, 0}) put32(file, field);
        file.append(4, '\0');  // greenwich flag and source
        for (int i = 0; i < kPointsPerRing; ++i) {
            const double angle = 2 * kPi * i / kPointsPerRing;
            const double radius = 2.0 + 0.2 * std::sin(angle * 17.0);
            put32(file, static_cast<int32_t>((lon + radius * std::cos(angle)) * 1e6));
            put32(file, static_cast<int32_t>((lat + radius * std::sin(angle)) * 1e6));
        }
    }
    return file;
}

struct SMapFixture {
    CBenchFrame frame;
    std::unique_ptr<CWorldCoastlineMap> map;
    SMapFixture()
    {
        std::filesystem::create_directories("coast");
        const std::string bytes = shorelineFile();
        std::ofstream("coast/gshhs_c.b", std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        map = std::make_unique<CWorldCoastlineMap>();
    }
};

void BM_WorldViewFrame(benchmark::State& state)
{
    SMapFixture fixture;
    for (auto _ : state) fixture.map->Draw();
    state.counters["segments"] = static_cast<double>(fixture.map->lines.Count());
}
BENCHMARK(BM_WorldViewFrame)->Unit(benchmark::kMillisecond);

// The same segments, already on the screen, through the line clipper alone.
void BM_ScreenSegmentsOnly(benchmark::State& state)
{
    SMapFixture fixture;
    std::vector<int32_t> ends;
    CLatLonLineIter walk(fixture.map->lines);
    while (const CLatLonLine* line = walk.Next()) {
        int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        fixture.map->LatLonToScreen(line->p1, x1, y1);
        fixture.map->LatLonToScreen(line->p2, x2, y2);
        ends.insert(ends.end(), {x1, y1, x2, y2});
    }
    for (auto _ : state)
        for (size_t i = 0; i < ends.size(); i += 4) drawClippedLine(ends[i], ends[i + 1], ends[i + 2], ends[i + 3]);
    state.counters["segments"] = static_cast<double>(ends.size() / 4);
}
BENCHMARK(BM_ScreenSegmentsOnly)->Unit(benchmark::kMillisecond);

}  // namespace
