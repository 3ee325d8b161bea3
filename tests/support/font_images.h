#pragma once
// Font images of the engine's layout for tests that need the global fonts:
// glyphs are solid blocks, so text shows as a row of bars.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "render/images/color_tables.h"
#include "shell/startup/global_fonts.h"

namespace test_support {

// A font image of the engine's layout: per line of glyphs a tag row (tag
// colour 1) with one run a glyph, three rows of glyph pixels (colour 2) under
// the runs, and a closing tag row; background 255 everywhere else.
inline std::string fontImage(int32_t width, int32_t height, int32_t first, int32_t last, int32_t glyphWidth)
{
    std::string pixels(static_cast<size_t>(width * height), '\xff');
    auto at = [&](int32_t x, int32_t y) -> char& { return pixels[static_cast<size_t>(y * width + x)]; };
    int runs = last - first + 1 - (first == 32 ? 1 : 0);
    const int perLine = (width + 1) / (glyphWidth + 1);
    int32_t row = 0;
    while (runs > 0) {
        const int here = std::min(runs, perLine);
        for (int i = 0; i < here; ++i) {
            const int32_t x0 = i * (glyphWidth + 1);
            for (int32_t x = x0; x < x0 + glyphWidth; ++x) {
                at(x, row) = 1;
                for (int32_t y = row + 1; y <= row + 3; ++y) at(x, y) = 2;
            }
        }
        runs -= here;
        row += 4;
    }
    at(0, row) = 1;
    return pixels;
}

// The twelve global fonts' images in art below the root.
inline void writeGlobalFontImages(const std::filesystem::path& root)
{
    std::filesystem::create_directories(root / "art");
    for (const SGlobalFont& font : gGlobalFonts)
        std::ofstream(root / "art" / font.fileName, std::ios::binary)
            << fontImage(font.width, font.height, font.firstCode, font.lastCode, 1);
}

// Runs the load (fonts read from such images) with the glyph colour 2 and
// the background 255 mapped to different palette entries, as a font remaps
// its image while it loads, so that its glyphs are not taken for
// background; the palette and the colour map are put back afterwards.
template <class Load> void loadWithGlyphsApart(Load load)
{
    std::vector<uint8_t> map(gColorMap, gColorMap + kColorMapSize);
    std::vector<PaletteEntry> palette(gDefaultPalette, gDefaultPalette + 256);
    gDefaultPalette[2] = {255, 255, 255};
    gDefaultPalette[255] = {0, 0, 0};
    gColorMap[colorMapIndex(255, 255, 255)] = 2;
    gColorMap[colorMapIndex(0, 0, 0)] = 255;
    load();
    std::copy(map.begin(), map.end(), gColorMap);
    std::copy(palette.begin(), palette.end(), gDefaultPalette);
}

}  // namespace test_support
