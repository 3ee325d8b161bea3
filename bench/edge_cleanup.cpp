// Cleans the texture seams of one globe tile of 4,096 textures of 64 x 64
// pixels, each with its own palette, as the Globe menu's clean-up does
// (without its progress lines). Beside it, the peer: reading every texture
// with its palette and writing it back once. The goal is within 3x of it.
#include "editor/terrain/edge_cleanup.h"
#include "editor/terrain/terrain_commands.h"
#include "editor/terrain/tile_texture.h"
#include "support/temp_folder.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

constexpr int kGlobeX = 10, kGlobeZ = 20, kTiles = 64, kSide = 64;

struct SGlobeTileTextures {
    test_support::TempFolder scratch;

    SGlobeTileTextures()
    {
        std::filesystem::current_path(scratch.path());
        std::filesystem::create_directories("DATA/D010020");
        std::string palette(768, '\0');
        std::string pixels(kSide * kSide, '\0');
        for (int j = 0; j < kTiles; ++j)
            for (int i = 0; i < kTiles; ++i) {
                // Each texture's own palette: a ramp shifted by the tile.
                for (int e = 0; e < 256; ++e) {
                    palette[3 * e] = static_cast<char>((e + i) & 0xF8);
                    palette[3 * e + 1] = static_cast<char>((e * 3 + j) & 0xF8);
                    palette[3 * e + 2] = static_cast<char>((e * 7) & 0xF8);
                }
                for (int p = 0; p < kSide * kSide; ++p) pixels[static_cast<size_t>(p)] = static_cast<char>(10 + (p + i + j) % 220);
                std::ofstream(Host(i, j, "RAW"), std::ios::binary) << pixels;
                std::ofstream(Host(i, j, "ACT"), std::ios::binary) << palette;
            }
    }
    static std::string Host(int i, int j, const char* extension)
    {
        char name[64];
        std::snprintf(name, sizeof name, "DATA/D010020/%08X.%s", tileTextureKey(kGlobeX, kGlobeZ, i, j), extension);
        return name;
    }
};

SGlobeTileTextures& textures()
{
    static SGlobeTileTextures instance;
    return instance;
}

void BM_CleanupGlobeTile(benchmark::State& state)
{
    textures();
    for (auto _ : state) cleanupGlobeTileTextures(kGlobeX, kGlobeZ, false);
}
BENCHMARK(BM_CleanupGlobeTile)->Unit(benchmark::kSecond)->Iterations(3);

// The peer: every texture and palette read, the texture written back once.
void BM_ReadAndWriteOnce(benchmark::State& state)
{
    textures();
    for (auto _ : state)
        for (int j = 0; j < kTiles; ++j)
            for (int i = 0; i < kTiles; ++i) {
                SRawTexture texture;
                const std::string raw = tileTextureFile(kGlobeX, kGlobeZ, tileTextureKey(kGlobeX, kGlobeZ, i, j), false, "RAW");
                if (readRawTexture(raw, texture)) writeRawPixels(raw, texture);
                benchmark::DoNotOptimize(texture.pixels.data());
            }
}
BENCHMARK(BM_ReadAndWriteOnce)->Unit(benchmark::kSecond)->Iterations(3);

}  // namespace
