/*
 * Copies the overlapping border pixels of 8-bit textures from one texture into another,
 * translating colours between their palettes. A RAW and its ACT are read into one texture, and the
 * colour map is given the destination's palette before anything is copied. The copy routines for
 * whole neighbours and for cells differ only in the origin and step they work out; both pass
 * through one sampling loop that turns source index into colour and colour into destination index.
 * Corners are filled last, from borders already copied, and the pixels are then written back.
 */
#include "editor/terrain/edge_cleanup.h"

#include "platform/path.h"
#include "platform/replace_file.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <string_view>

namespace {

constexpr int kBorder = 2;
// 256 entries of three bytes; bytes beyond these in a longer ACT file are ignored.
constexpr int kPaletteBytes = 768;

// An empty file counts as read and leaves the buffer empty, so callers check the size themselves.
bool readWhole(const std::string& file, std::vector<uint8_t>& out)
{
    std::ifstream in(platform::resolvePath(file), std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// Where the region of the destination (rows r0..r1-1, columns c0..c1-1)
// reads the source: source (row, column) = origin + destination × step.
struct SSampling {
    int r0, r1, c0, c1;
    double originRow, originColumn, step;
};

void copyRegion(const SSampling& s, const SRawTexture& source, SRawTexture& destination, CTextureColorMap& map)
{
    const int last = source.side - 1;
    for (int r = s.r0; r < s.r1; ++r) {
        // The clamp repeats the source's outermost row where the region reaches past it, as it
        // does for cells at the rim of the whole texture, whose origin can be negative.
        const int row = std::clamp(static_cast<int>(std::floor(s.originRow + r * s.step)), 0, last);
        for (int c = s.c0; c < s.c1; ++c) {
            const int column = std::clamp(static_cast<int>(std::floor(s.originColumn + c * s.step)), 0, last);
            // Indices mean nothing across palettes, so the pixel travels as a colour and becomes
            // an index of the destination's palette.
            destination.at(r, c) = remapColor(source.at(row, column), source.palette, map);
        }
    }
}

// The destination's border rows or columns on one side, the two pixels of
// each end left out, for a source position mapped by origin and step.
SSampling borderRegion(EBorderSide side, int w, double originRow, double originColumn, double step)
{
    switch (side) {
    case EBorderSide::kTop: return {0, kBorder, kBorder, w - kBorder, originRow, originColumn, step};
    case EBorderSide::kBottom: return {w - kBorder, w, kBorder, w - kBorder, originRow, originColumn, step};
    case EBorderSide::kLeft: return {kBorder, w - kBorder, 0, kBorder, originRow, originColumn, step};
    case EBorderSide::kRight: return {kBorder, w - kBorder, w - kBorder, w, originRow, originColumn, step};
    }
    // An empty region, for which the copy loop does nothing.
    return {0, 0, 0, 0, 0.0, 0.0, 0.0};
}

// The pixel accessors do no bounds check, so this must hold before any of them is used; a texture
// with side 0 fails it.
bool usable(const SRawTexture& texture)
{
    return texture.side > 0 && texture.pixels.size() == static_cast<size_t>(texture.side) * texture.side;
}

}  // namespace

int rawSideFromSize(int64_t bytes)
{
    switch (bytes) {
    case 64 * 64: return 64;
    case 128 * 128: return 128;
    case 256 * 256: return 256;
    default: return 0;
    }
}

std::string texturePaletteFile(const std::string& rawFile)
{
    const size_t dot = rawFile.find_last_of('.');
    const size_t slash = rawFile.find_last_of("\\/");
    // A dot in a folder name is no extension: "a.b/tile" becomes "a.b/tile.ACT".
    const bool hasDot = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    return (hasDot ? rawFile.substr(0, dot) : rawFile) + ".ACT";
}

bool readRawTexture(const std::string& rawFile, SRawTexture& out)
{
    std::vector<uint8_t> palette;
    if (!readWhole(rawFile, out.pixels) || out.pixels.empty()) return false;
    if (!readWhole(texturePaletteFile(rawFile), palette) || palette.size() < kPaletteBytes) return false;
    // A non-empty RAW of any other size still returns true, with side 0, so a caller has to test
    // the side as well.
    out.side = rawSideFromSize(static_cast<int64_t>(out.pixels.size()));
    for (size_t i = 0; i < out.palette.size(); ++i) out.palette[i] = {palette[3 * i], palette[3 * i + 1], palette[3 * i + 2]};
    return true;
}

// The ACT file stays as it is, since copied pixels were already mapped to the texture's own
// palette.
bool writeRawPixels(const std::string& rawFile, const SRawTexture& texture)
{
    return platform::replaceFileContents(
            platform::resolvePath(rawFile),
            std::string_view(reinterpret_cast<const char*>(texture.pixels.data()), texture.pixels.size()));
}

namespace {

uint32_t colourKey(const PaletteEntry& colour)
{
    // Red 255, green 128, blue 0 gives 0xFF8000.
    return (static_cast<uint32_t>(colour.red) << 16) | (static_cast<uint32_t>(colour.green) << 8) | colour.blue;
}

}  // namespace

void CTextureColorMap::SetPalette(const std::array<PaletteEntry, 256>& palette)
{
    mPalette = palette;
    for (size_t i = 0; i < mPalette.size(); ++i)
        mBrightness[i] = brightnessOf(mPalette[i].red, mPalette[i].green, mPalette[i].blue);
    // Remembered answers are indices into the previous palette and would be wrong for the new one.
    mEntries.clear();
    // Backwards, so that of two entries of one colour the first stays.
    for (size_t i = mPalette.size(); i-- > 0;) mEntries[colourKey(mPalette[i])] = static_cast<uint8_t>(i);
}

uint8_t CTextureColorMap::Nearest(const PaletteEntry& colour)
{
    // One lookup both finds a known colour and reserves a slot for a new one; the 0 is a
    // placeholder, overwritten below by the nearest search.
    const auto [entry, added] = mEntries.try_emplace(colourKey(colour), 0);
    if (added)
        entry->second = static_cast<uint8_t>(findNearestColorIn(mPalette.data(), mBrightness.data(), colour.red,
                                                                colour.green, colour.blue, 0, 255));
    return entry->second;
}

uint8_t remapColor(int index, const std::array<PaletteEntry, 256>& sourcePalette, CTextureColorMap& map)
{
    // The mask keeps the index inside the 256 entries, whatever integer is passed.
    return map.Nearest(sourcePalette[static_cast<size_t>(index & 0xFF)]);
}

void copyBorder(EBorderSide side, const SRawTexture& source, SRawTexture& destination, CTextureColorMap& map)
{
    if (!usable(source) || !usable(destination)) return;
    const int w = destination.side;
    // Source pixels per destination pixel: 2.0 when a 256 source feeds a 128 destination.
    const double s = static_cast<double>(source.side) / w;
    const double h = source.side;
    // The destination's outer pixels lie beyond its edge, inside the
    // neighbour: top row 0 sits four destination pixels above the
    // neighbour's southern edge, bottom row w-2 two below its northern edge.
    switch (side) {
    // With both sides 64 the origin is 60, so rows 0 and 1 read 60 and 61; a 128 source gives
    // origin 120 and rows 120 and 122.
    case EBorderSide::kTop: copyRegion(borderRegion(side, w, h - 2 * kBorder * s, 0.0, s), source, destination, map); break;
    case EBorderSide::kBottom:
        // With both sides 64 the origin is -60, which brings rows 62 and 63 to source rows 2 and
        // 3.
        copyRegion(borderRegion(side, w, (2 * kBorder - w) * s, 0.0, s), source, destination, map);
        break;
    case EBorderSide::kLeft: copyRegion(borderRegion(side, w, 0.0, h - 2 * kBorder * s, s), source, destination, map); break;
    case EBorderSide::kRight:
        copyRegion(borderRegion(side, w, 0.0, (2 * kBorder - w) * s, s), source, destination, map);
        break;
    }
}

void copyCellBorder(EBorderSide side, const SRawTexture& whole, SRawTexture& cell, int cellX, int cellZ, int cells,
                    CTextureColorMap& map)
{
    if (!usable(whole) || !usable(cell) || cells < 1) return;
    const int part = whole.side / cells;
    // The cell's pixel 2 is the cell's edge in the whole texture; its border
    // pixels reach beyond it into the whole texture's neighbouring part.
    const double s = static_cast<double>(part) / (cell.side - 2 * kBorder);
    // Cells count from the south but rows from the north, hence the reversal. For a 256 whole, 4
    // cells and a 64 cell, cellZ 0 starts at row 192; the step is 64/60, the origin about 189.87,
    // and border rows 0 and 1 read 189 and 190, just north of the cell.
    const double originRow = (cells - 1 - cellZ) * part - kBorder * s;
    const double originColumn = cellX * part - kBorder * s;
    copyRegion(borderRegion(side, cell.side, originRow, originColumn, s), whole, cell, map);
}

// Call it after the border copies: sources such as (0, 2) and (2, 0) are border pixels, and
// earlier they would still hold the old seam.
void fixTextureCorners(SRawTexture& texture)
{
    if (!usable(texture)) return;
    const int w = texture.side, h = texture.side;
    struct SCopy {
        int r, c, fromR, fromC;
    };
    const SCopy copies[] = {
            {0, 0, 0, 2},          {0, 1, 1, 2},          {1, 0, 2, 0},          {1, 1, 2, 1},
            {0, w - 1, 0, w - 2},  {1, w - 2, 1, w - 3},  {1, w - 1, 2, w - 1},  {h - 2, 0, h - 3, 0},
            {h - 2, 1, h - 2, 2},  {h - 1, 0, h - 1, 2},  {h - 1, 1, h - 1, 2},  {h - 2, w - 2, h - 2, w - 3},
            {h - 2, w - 1, h - 3, w - 1}, {h - 1, w - 2, h - 1, w - 3}, {h - 1, w - 1, h - 1, w - 3},
    };
    for (const SCopy& copy : copies) texture.at(copy.r, copy.c) = texture.at(copy.fromR, copy.fromC);
}
