// The ground-type database and shoreline files: GetGroundType lookups per
// second over positions in all four detail codes (coarse image, land, water,
// area polygons), each also alone, and the reading of a generated shoreline
// file of 1,000,000 points beside a plain read of its bytes.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/archives/keg_file_stream.h"
#include "foundation/streams/memory_stream.h"
#include "foundation/streams/tagged_stream.h"
#include "globe/globe.h"
#include "globe/image_db_fixtures.h"
#include "scenery/ground/ground_type.h"
#include "scenery/ground/ground_type_database.h"
#include "support/temp_folder.h"

namespace {

// A point of a ground tile, east and north given as fractions of the tile.
SPosition groundPosition(int x, int z, double east, double north)
{
    SPosition corner;
    CGlobe::GetGroundTileCornerFlat(corner, x, z);
    const int row = (z & 16383) / 64;
    const double height = (CGlobe::GlobeTileSouthLatitude(row + 1) - CGlobe::GlobeTileSouthLatitude(row)) / 64.0;
    return SPosition(corner.latitude + north * height, corner.longitude.value() + east * (1296000.0 / 16384.0), 0.0);
}

// An area file: dirt around a concrete square in the middle of the tile.
std::string areaBytes(int x, int z)
{
    CGroundArea area;
    area.x = x;
    area.z = z;
    area.defaultType = kGroundDirt;
    const SPosition c0 = groundPosition(x, z, 0.25, 0.25), c1 = groundPosition(x, z, 0.75, 0.75);
    area.polygons = std::make_unique<CGroundTypePolygonSet>();
    auto made = area.polygons->NewPolygon(area.polygons.get());
    auto& polygon = static_cast<CGroundTypePolygon&>(*made);
    const double x0 = c0.longitude.value(), z0 = c0.latitude, x1 = c1.longitude.value(), z1 = c1.latitude;
    for (auto [px, pz] : {std::pair{x0, z0}, {x1, z0}, {x1, z1}, {x0, z1}}) polygon.AddPoint(px, pz);
    polygon.level = 1;
    polygon.type = kGroundConcrete;
    area.polygons->AddPolygonUnchecked(polygon);
    CMemoryStream stream(1 << 16, STag('none'), false, kBinaryStream);
    area.WriteObject(stream);
    return std::string(stream.GetBuffer(), static_cast<size_t>(stream.GetPosition()));
}

// Globe tile (2, 1): ground tile column 130, rows 64..127. Detail codes by
// row: 0 (coarse) below 80, 1 (land) to 95, 2 (water) to 111, 3 (area) above.
struct SWorld {
    test_support::TempFolder folder;
    test_support::CurrentFolder current{folder.path()};
    SWorld()
    {
        CGlobe::BuildLatitudeBands();
        globetest::PckBuilder builder(6, 6, 16384, 16384, 1);
        for (int z = 64; z < 128; ++z) builder.SetPixel(130, 16383 - z, static_cast<uint32_t>(z % 10));
        folder.write("data/tileType.pck", builder.Build());
        std::string detail(4096, '\0');
        for (int z = 64; z < 128; ++z) {
            const int code = z < 80 ? 0 : z < 96 ? 1 : z < 112 ? 2 : 3;
            detail[static_cast<size_t>(2 * 64 + z % 64)] = static_cast<char>(code);
            if (code == 3) folder.write("coast/" + GroundAreaFileName(130, z), areaBytes(130, z));
        }
        folder.write("coast/h002001.gtp", detail);
    }
};

void BM_GetGroundType(benchmark::State& state)
{
    SWorld world;
    const int64_t code = state.range(0);  // -1: all four
    std::vector<SPosition> positions;
    for (int z = 64; z < 128; ++z) {
        const int zCode = z < 80 ? 0 : z < 96 ? 1 : z < 112 ? 2 : 3;
        if (code >= 0 && zCode != code) continue;
        for (double f : {0.1, 0.5, 0.9}) positions.push_back(groundPosition(130, z, f, 1.0 - f));
    }
    CGroundTypeDatabase database;
    int64_t sum = 0;
    for (auto _ : state)
        for (const SPosition& p : positions) sum += database.GetGroundType(p);
    benchmark::DoNotOptimize(sum);
    state.counters["lookups/s"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * static_cast<double>(positions.size()), benchmark::Counter::kIsRate);
    state.counters["hit rate"] = database.GetHitRate();
}

// 1000 polygons of 1000 points, big-endian, in coast/world.b.
struct SShorelineFile {
    test_support::TempFolder folder;
    test_support::CurrentFolder current{folder.path()};
    SShorelineFile()
    {
        std::string bytes;
        auto be32 = [&bytes](int32_t v) {
            const auto u = static_cast<uint32_t>(v);
            for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<char>((u >> shift) & 0xFF));
        };
        for (int p = 0; p < 1000; ++p) {
            for (int32_t v : {p, 1000, 1 + p % 4, 0, 0, 0, 0, 0}) be32(v);
            bytes.append(4, '\0');
            for (int i = 0; i < 1000; ++i) {
                // A ring of points around its own centre.
                const double a = i * 6.283185307179586 / 1000;
                be32(static_cast<int32_t>((10 + p % 300 + std::cos(a) * 0.4) * 1e6));
                be32(static_cast<int32_t>((p % 150 - 75 + std::sin(a) * 0.4) * 1e6));
            }
        }
        folder.write("coast/world.b", bytes);
    }
};

void BM_ReadShorelineFile(benchmark::State& state)
{
    SShorelineFile file;
    for (auto _ : state) {
        CGroundTypePolygonSet set;
        set.ReadShorelineFile("world.b");
        benchmark::DoNotOptimize(set.GetPolygonCount());
    }
    state.counters["points/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * 1e6,
                                                    benchmark::Counter::kIsRate);
}

// The peer: the bytes alone, through the same archive-aware read.
void BM_ReadShorelineBytes(benchmark::State& state)
{
    SShorelineFile file;
    for (auto _ : state) {
        std::string bytes;
        kegReadWholeFile("coast", "world.b", bytes);
        benchmark::DoNotOptimize(bytes.data());
    }
}

}  // namespace

BENCHMARK(BM_GetGroundType)->Arg(-1)->Arg(0)->Arg(1)->Arg(2)->Arg(3);
BENCHMARK(BM_ReadShorelineFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadShorelineBytes)->Unit(benchmark::kMillisecond);
