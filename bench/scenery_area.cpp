// The texture work of building one globe tile of the area command at 64
// pixels a texture: the 4,096 ground tiles of the globe tile each cut from a
// TGA that covers it (windowed, as the command reads it) and stored as an
// 8-bit RAW with its palette through the temporary TGA. Beside it, the
// peer: the engine's quantizer alone on the same 4,096 slices, read into
// memory before the clock runs. The goal is at most 1.5x the peer.
#include "editor/terrain/scenery_description.h"
#include "editor/terrain/tile_texture.h"
#include "globe/globe.h"
#include "support/temp_folder.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kGlobeX = 169, kGlobeZ = 156, kTiles = 64, kSide = 64;
// Pixels of the source image each way: 16 a ground tile.
constexpr int kImageSide = 1024;

struct SAreaSource {
    test_support::TempFolder scratch;
    SPosition southWest, northEast;
    std::vector<std::unique_ptr<CTargaImage>> slices;

    SAreaSource()
    {
        CGlobe::BuildLatitudeBands();
        std::filesystem::current_path(scratch.path());
        std::filesystem::create_directories("DATA/D169156");
        std::filesystem::create_directories("slices");
        CGlobe::GetGlobeTileCorner(southWest, kGlobeX, kGlobeZ);
        CGlobe::GetGlobeTileCorner(northEast, kGlobeX + 1, kGlobeZ + 1);
        // A terrain-like picture: fields with noise.
        std::vector<STargaPixel> pixels(static_cast<size_t>(kImageSide) * kImageSide);
        for (int y = 0; y < kImageSide; ++y)
            for (int x = 0; x < kImageSide; ++x) {
                const unsigned h = (x * 374761393u + y * 668265263u) >> 24;
                const bool field = ((x / 40) + (y / 56)) % 3 == 0;
                pixels[static_cast<size_t>(y) * kImageSide + x] = {static_cast<uint8_t>(field ? 90 + h % 40 : 60 + h % 20),
                                                                   static_cast<uint8_t>(field ? 120 + h % 30 : 140),
                                                                   static_cast<uint8_t>(40 + h % 25), 0};
            }
        const std::string bytes = tileTargaBytes(pixels.data(), kImageSide);
        std::FILE* file = std::fopen("source.tga", "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    }
    // The pixels of ground tile (i, j)'s corners in the source.
    void TilePixels(int i, int j, int& x0, int& y0, int& x1, int& y1) const
    {
        SPosition sw, ne;
        CGlobe::GetGroundTileCornerFlat(sw, kGlobeX * kTiles + i, kGlobeZ * kTiles + j);
        CGlobe::GetGroundTileCornerFlat(ne, kGlobeX * kTiles + i + 1, kGlobeZ * kTiles + j + 1);
        positionToImagePixel(sw, southWest, northEast, kImageSide, kImageSide, x0, y0);
        positionToImagePixel(ne, southWest, northEast, kImageSide, kImageSide, x1, y1);
    }
    std::string Raw(int i, int j, const char* extension) const
    {
        return tileTextureFile(kGlobeX, kGlobeZ, tileTextureKey(kGlobeX, kGlobeZ, i, j), false, extension);
    }
};

SAreaSource& source()
{
    static SAreaSource instance;
    return instance;
}

void BM_BuildGlobeTileTextures(benchmark::State& state)
{
    SAreaSource& s = source();
    CTileTextureSlicer slicer;
    for (auto _ : state) {
        CTargaImage image;
        if (!image.open("source.tga", 0)) state.SkipWithError("source does not open");
        std::string fault;
        for (int j = 0; j < kTiles; ++j)
            for (int i = 0; i < kTiles; ++i) {
                int x0, y0, x1, y1;
                s.TilePixels(i, j, x0, y0, x1, y1);
                slicer.Slice(image, true, kSide, x0, y0, x1, y1);
                if (!storeTileTexture(slicer.Pixels(), kSide, s.Raw(i, j, "TGA"), s.Raw(i, j, "RAW"), fault))
                    state.SkipWithError(fault.c_str());
            }
    }
}
BENCHMARK(BM_BuildGlobeTileTextures)->Unit(benchmark::kSecond)->Iterations(2);

// The peer: the slices already in memory, only quantized and written.
void BM_QuantizeSlicesInMemory(benchmark::State& state)
{
    SAreaSource& s = source();
    if (s.slices.empty()) {
        CTargaImage image;
        image.open("source.tga", 0);
        CTileTextureSlicer slicer;
        for (int j = 0; j < kTiles; ++j)
            for (int i = 0; i < kTiles; ++i) {
                int x0, y0, x1, y1;
                s.TilePixels(i, j, x0, y0, x1, y1);
                slicer.Slice(image, true, kSide, x0, y0, x1, y1);
                // Each slice keeps a file of its own: the quantizer reads its
                // image again for the dither, which must meet the same pixels.
                char name[32];
                std::snprintf(name, sizeof name, "slices/%02d%02d.tga", j, i);
                const std::string bytes = tileTargaBytes(slicer.Pixels(), kSide);
                std::FILE* file = std::fopen(name, "wb");
                std::fwrite(bytes.data(), 1, bytes.size(), file);
                std::fclose(file);
                auto slice = std::make_unique<CTargaImage>();
                if (!slice->open(name, 1)) state.SkipWithError("a slice does not open");
                s.slices.push_back(std::move(slice));
            }
    }
    for (auto _ : state)
        for (int k = 0; k < kTiles * kTiles; ++k)
            s.slices[static_cast<size_t>(k)]->saveQuantizedRaw(s.Raw(k % kTiles, k / kTiles, "RAW").c_str(), 256);
}
BENCHMARK(BM_QuantizeSlicesInMemory)->Unit(benchmark::kSecond)->Iterations(2);

}  // namespace
