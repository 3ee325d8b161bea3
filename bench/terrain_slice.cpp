// Slicing one globe tile into ground-type files, as the coastline editor and
// the ground-type editor's high-detail slicer do, over a generated wavy
// coastline of 20,000 points that crosses the tile; beside it, the
// ClipToRectangle calls that slice makes, replayed alone. The goal: the
// whole slice costs at most twice its clipping.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "editor/terrain_editors/terrain_console.h"
#include "editor/terrain_editors/tile_slicer.h"
#include "globe/globe.h"
#include "scenery/ground/ground_type.h"
#include "support/temp_folder.h"

namespace {

constexpr int32_t kGlobeX = 10;
constexpr int32_t kGlobeZ = 130;
constexpr int kPoints = 20000;

// A view that shows nothing and never stops.
class CQuietView : public CDetailSliceView {
public:
    void ShowDone(const SVector&, const SVector&, uint32_t) override { }
};

struct SCoast {
    test_support::TempFolder folder;
    test_support::CurrentFolder current{folder.path()};
    CGroundTypePolygonSet set;

    SCoast()
    {
        CGlobe::BuildLatitudeBands();
        std::filesystem::create_directories(folder.path() / "coast");
        SVector min, max;
        globeTileRectangle(kGlobeX, kGlobeZ, min, max);
        const double cx = (min.x + max.x) / 2, cz = (min.z + max.z) / 2;
        const double rx = (max.x - min.x) * 0.4, rz = (max.z - min.z) * 0.4;
        auto made = set.NewPolygon(&set);
        auto& land = static_cast<CGroundTypePolygon&>(*made);
        land.level = 1;
        for (int i = 0; i < kPoints; ++i) {
            const double a = 2.0 * 3.14159265358979 * i / kPoints;
            const double r = 1.0 + 0.08 * std::sin(37.0 * a) + 0.03 * std::sin(311.0 * a);
            land.AddPoint(cx + rx * r * std::cos(a), cz + rz * r * std::sin(a));
        }
        set.AddPolygonUnchecked(land);
    }
};

SCoast& coast()
{
    static SCoast shared;
    return shared;
}

void BM_SliceGlobeTile(benchmark::State& state)
{
    SCoast& c = coast();
    CQuietView view;
    std::vector<uint8_t> codes;
    for (auto _ : state) {
        sliceGlobeTileDetail(c.set, kGlobeX, kGlobeZ, view, codes);
        benchmark::DoNotOptimize(codes.data());
    }
}
BENCHMARK(BM_SliceGlobeTile)->Unit(benchmark::kMillisecond);

// The same clips: each block of 16 x 16 ground tiles, and each tile of a
// block with coastline that no polygon covers whole.
void BM_SliceClipsAlone(benchmark::State& state)
{
    SCoast& c = coast();
    struct SClip {
        int32_t block;
        SVector min, max;
    };
    std::vector<SVector> blocks;
    std::vector<SClip> tiles;
    for (int32_t k = 0; k < 4; ++k)
        for (int32_t m = 0; m < 4; ++m) {
            const int32_t x0 = 64 * kGlobeX + 16 * m, z0 = 64 * kGlobeZ + 16 * k;
            SVector min, max;
            groundBlockRectangle(x0, z0, 16, min, max);
            blocks.push_back(min);
            blocks.push_back(max);
            CGroundTypePolygonSet block;
            c.set.ClipToRectangle(min, max, block);
            if (block.GetPolygonCount() == 0) continue;
            for (int32_t x = x0; x < x0 + 16; ++x)
                for (int32_t z = z0; z < z0 + 16; ++z) {
                    SClip tile{4 * k + m, {}, {}};
                    groundTileRectangle(x, z, tile.min, tile.max);
                    if (!block.FindPolygonContainingRectangle(tile.min, tile.max)) tiles.push_back(tile);
                }
        }
    for (auto _ : state) {
        std::vector<std::unique_ptr<CGroundTypePolygonSet>> cut;
        for (size_t b = 0; b < blocks.size(); b += 2) {
            cut.push_back(std::make_unique<CGroundTypePolygonSet>());
            c.set.ClipToRectangle(blocks[b], blocks[b + 1], *cut.back());
        }
        for (const SClip& tile : tiles) {
            CGroundTypePolygonSet work;
            cut[static_cast<size_t>(tile.block)]->ClipToRectangle(tile.min, tile.max, work);
            benchmark::DoNotOptimize(work.GetPolygonCount());
        }
    }
    state.counters["tile_clips"] = static_cast<double>(tiles.size());
}
BENCHMARK(BM_SliceClipsAlone)->Unit(benchmark::kMillisecond);

}  // namespace
