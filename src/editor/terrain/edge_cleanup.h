#pragma once
// Seams between the textures of neighbouring ground tiles. A tile texture is
// an 8-bit square RAW image (row 0 north, column 0 west) with a 768-byte
// ".ACT" palette of its own, and neighbouring textures overlap by four
// pixels: the two outermost rows or columns of a texture repeat the pixels
// that lie two and three pixels inside its neighbour. These routines copy
// those borders across, colour for colour through the destination's palette,
// and fill the corners that no neighbour provides.
#include "render/images/color_tables.h"

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

// 4096 bytes are 64 pixels a side, 16384 are 128, 65536 are 256; any other
// size is no texture (0).
int rawSideFromSize(int64_t bytes);

// A texture with its palette, as read from its RAW and ACT files.
struct SRawTexture {
    int side = 0;
    std::vector<uint8_t> pixels;
    std::array<PaletteEntry, 256> palette{};

    uint8_t& at(int row, int column) { return pixels[static_cast<size_t>(row * side + column)]; }
    uint8_t at(int row, int column) const { return pixels[static_cast<size_t>(row * side + column)]; }
};

// The ACT file beside a RAW: the name up to its last dot, then ".ACT".
std::string texturePaletteFile(const std::string& rawFile);
// Reads a RAW file (of a data path) whose size gives a side and its palette
// (at least 768 bytes); false when either does not open or does not fit.
bool readRawTexture(const std::string& rawFile, SRawTexture& out);
// Writes the pixels over the RAW file through a temporary file and a rename,
// so that a failed write leaves the old texture, and the file keeps its
// permissions; false on failure.
bool writeRawPixels(const std::string& rawFile, const SRawTexture& texture);

// The entry of one palette for a colour: the first entry of exactly that
// colour when there is one (so that neighbours sharing a palette keep every
// colour), else the nearest of all 256 entries. Worked out for a colour the
// first time it is asked for.
class CTextureColorMap {
public:
    void SetPalette(const std::array<PaletteEntry, 256>& palette);
    uint8_t Nearest(const PaletteEntry& colour);

private:
    std::array<PaletteEntry, 256> mPalette{};
    std::array<float, 256> mBrightness{};
    // By 24-bit colour, red the most significant byte.
    std::unordered_map<uint32_t, uint8_t> mEntries;
};

// Source index of the source palette as an index of the map's palette.
uint8_t remapColor(int index, const std::array<PaletteEntry, 256>& sourcePalette, CTextureColorMap& map);

// Which side of the destination a border copy writes.
enum class EBorderSide { kTop, kBottom, kLeft, kRight };

// The two outer rows (top, bottom) or columns (left, right) of the
// destination, without the two corner pixels at either end, from the
// neighbour on that side. Equal sides copy pixel for pixel: the top rows
// take the neighbour's rows side-4 and side-3, the bottom rows its rows 2
// and 3, the left columns its columns side-4 and side-3, the right columns
// its columns 2 and 3. Other sides are resampled by the ratio of the sides.
// Nothing is copied when either texture has no side.
void copyBorder(EBorderSide side, const SRawTexture& source, SRawTexture& destination, CTextureColorMap& map);
// The destination is cell (cellX, cellZ) of an n × n grid over the whole
// texture (cellZ counted from the south): its border on the side takes the
// part of the whole texture just beyond the cell on that side.
void copyCellBorder(EBorderSide side, const SRawTexture& whole, SRawTexture& cell, int cellX, int cellZ, int cells,
                    CTextureColorMap& map);
// The corner pixels filled from the pixels beside them; a texture without a
// side is left alone.
void fixTextureCorners(SRawTexture& texture);
