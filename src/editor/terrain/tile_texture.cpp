/*
 * Turns a piece of a large image into the stored texture of one ground tile and puts a rebuilt
 * tile into the globe. The slicer samples the image into its buffer; storeTileTexture takes that
 * buffer, writes it as a temporary TGA, reads it back and has it quantized to a RAW with its
 * palette; rebuildGroundTile then makes a tile that names the texture. The file and texture names
 * are formatted from one numeric key, so the same key has to be used for storing and for
 * rebuilding.
 */
#include "editor/terrain/tile_texture.h"

#include "editor/terrain/scenery_description.h"
#include "foundation/errors/vrk_exception.h"
#include "globe/globe.h"
#include "globe/ground_tile.h"
#include "globe/ground_util.h"
#include "platform/path.h"
#include "render/files/data_files.h"
#include "render/images/raw_art.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Pixels on each side of a texture that overlap the neighbours; a side of 64 leaves 60 for the
// tile itself.
constexpr int kTextureBorder = 2;
constexpr int kLastGlobeRow = 255;

// Texture coordinates outside the image (a tile beyond its edge) and
// non-finite ones (a degenerate rectangle) fall on the nearest edge.
float clampedCoordinate(double value)
{
    // Written as a negated test because every comparison with NaN is false: NaN lands here
    // together with the negative values.
    if (!(value >= 0.0)) return 0.0f;
    return value > 1.0 ? 1.0f : static_cast<float>(value);
}

// Low byte first, as TGA stores its numbers: 256 becomes the bytes 0 and 1.
void putLittle16(std::string& bytes, int value)
{
    bytes += static_cast<char>(value & 0xFF);
    bytes += static_cast<char>((value >> 8) & 0xFF);
}

void removeFile(const std::string& name) { std::remove(platform::resolvePath(name).c_str()); }

bool renameFile(const std::string& from, const std::string& to)
{
    return std::rename(platform::resolvePath(from).c_str(), platform::resolvePath(to).c_str()) == 0;
}

// The RAW's name while it is being written: the palette, named from the RAW
// up to its first dot, then lies beside it under a temporary name too.
std::string pendingName(const std::string& rawPath)
{
    // Before the first dot of the file name, never in a folder's name.
    const size_t folder = rawPath.find_last_of("\\/");
    // The search starts behind the last separator, so "a.b\c.RAW" becomes "a.b\c~.RAW" and the
    // folder's dot is left alone.
    const size_t dot = rawPath.find('.', folder == std::string::npos ? 0 : folder + 1);
    if (dot == std::string::npos) return rawPath + "~";
    return rawPath.substr(0, dot) + "~" + rawPath.substr(dot);
}

}  // namespace

uint32_t tileTextureKey(int gx, int gz, int i, int j)
{
    // The parts cannot run into each other: 64 * j + i ends at 4095, below 10,000, and the gz part
    // adds at most 2,550,000, below 10,000,000. The sum is unsigned because from gx = 215 on it no
    // longer fits a signed 32-bit number.
    return static_cast<uint32_t>(10000000u * static_cast<uint32_t>(gx) + 10000u * static_cast<uint32_t>(gz) +
                                 64u * static_cast<uint32_t>(j) + static_cast<uint32_t>(i));
}

std::string globeTileFolder(int gx, int gz)
{
    char name[32];
    std::snprintf(name, sizeof name, "DATA\\D%03d%03d", gx, gz);
    return name;
}

std::string tileTextureFile(int gx, int gz, uint32_t key, bool night, const char* extension)
{
    char name[64];
    std::snprintf(name, sizeof name, "DATA\\d%03d%03d\\%08X%s.%s", gx, gz, key, night ? "N" : "", extension);
    return name;
}

std::string tileTextureName(uint32_t key, bool night)
{
    char name[32];
    std::snprintf(name, sizeof name, "%08X%s.RAW", key, night ? "N" : "");
    return name;
}

SPosition globeTileCentre(int gx, int gz)
{
    SPosition c0, c1;
    CGlobe::GetGlobeTileCorner(c0, gx, gz);
    CGlobe::GetGlobeTileCorner(c1, gx + 1, gz + 1);
    // The corner getter wraps rows: the northern row closes at the globe's last edge.
    if (gz == kLastGlobeRow) c1.latitude = CGlobe::GlobeTileSouthLatitude(kLastGlobeRow + 1);
    // Half the wrapped difference is added to the western edge instead of averaging the two
    // longitudes: where the eastern edge has jumped across the 180-degree meridian, the average
    // would lie on the far side of the globe.
    const double width = longitudeDifference(c1.longitude.value() - c0.longitude.value());
    SPosition centre;
    centre.latitude = (c0.latitude + c1.latitude) / 2.0;
    centre.longitude = c0.longitude.value() + width / 2.0;
    centre.altitude = 0.0;
    return centre;
}

void centreGlobeOn(int gx, int gz)
{
    if (gGlobe) gGlobe->SetViewerPosition(globeTileCentre(gx, gz));
}

bool isTileInsideRectangle(const SPosition& s, const SPosition& n, const SPosition& a, const SPosition& b)
{
    // Shared edges count as inside. Longitudes are judged by the sign of their wrapped difference,
    // since a plain comparison fails for a rectangle that crosses the 180-degree meridian.
    return s.latitude >= a.latitude && n.latitude <= b.latitude &&
           longitudeDifference(s.longitude.value() - a.longitude.value()) >= 0.0 &&
           longitudeDifference(n.longitude.value() - b.longitude.value()) <= 0.0;
}

// Room for the largest side is made here once; Slice packs a smaller texture into the front of the
// buffer, with mSide as the row length.
CTileTextureSlicer::CTileTextureSlicer() : mPixels(static_cast<size_t>(kMaxTileTextureSide) * kMaxTileTextureSide) {}

void CTileTextureSlicer::Slice(CTargaImage& image, bool bilinear, int side, int x0, int y0, int x1, int y1)
{
    // The lower limit of 5 leaves at least one interior pixel, so the step divisions below cannot
    // divide by zero.
    mSide = std::clamp(side, 2 * kTextureBorder + 1, kMaxTileTextureSide);
    // Clearing comes first because the loop skips border pixels outside the image, which would
    // otherwise keep colours from the previous tile.
    std::fill(mPixels.begin(), mPixels.end(), STargaPixel{});
    // For a side of 64 with x0 = 100 and x1 = 220 the step is 120 / 60 = 2: column 2 samples x =
    // 100 and column 61 samples 218. Column 62 falls on 220, where the eastern neighbour's column
    // 2 begins, so the textures overlap.
    const double stepX = static_cast<double>(x1 - x0) / (mSide - 2 * kTextureBorder);
    // Image rows grow southward, so y0, the southern edge, is the larger one and the step is
    // positive.
    const double stepY = static_cast<double>(y0 - y1) / (mSide - 2 * kTextureBorder);
    const double width = image.width();
    const double height = image.height();
    if (width <= 0 || height <= 0) return;
    const int last = mSide - 1 - kTextureBorder;
    for (int r = 0; r < mSide; ++r) {
        const double v = (y1 + (r - kTextureBorder) * stepY) / height;
        for (int c = 0; c < mSide; ++c) {
            const double u = (x0 + (c - kTextureBorder) * stepX) / width;
            const bool interior = r >= kTextureBorder && r <= last && c >= kTextureBorder && c <= last;
            // The border repeats the neighbours' area only where the image has it.
            if (!interior && !(u >= 0.0 && u <= 1.0 && v >= 0.0 && v <= 1.0)) continue;
            const float su = clampedCoordinate(u);
            const float sv = clampedCoordinate(v);
            mPixels[static_cast<size_t>(r) * mSide + c] = bilinear ? image.sampleBilinear(su, sv) : image.sample(su, sv);
        }
    }
}

std::string tileTargaBytes(const STargaPixel* pixels, int side)
{
    std::string bytes;
    // The fields below add up to 18 header bytes; a side of 64 adds 64 * 64 * 3 = 12,288 bytes of
    // pixels.
    bytes.reserve(CTargaImage::kHeaderSize + static_cast<size_t>(side) * side * 3);
    bytes.append(2, '\0');          // no identifier, no colour map
    bytes += '\2';                  // uncompressed true colour
    bytes.append(9, '\0');          // colour-map fields, x and y origin
    putLittle16(bytes, side);
    putLittle16(bytes, side);
    bytes += static_cast<char>(24);
    // Descriptor 0: a viewer shows the first line, the northern edge, at the
    // bottom; the RAW keeps the lines in the order written, north first.
    bytes += '\0';
    for (int i = 0; i < side * side; ++i) {
        bytes += static_cast<char>(pixels[i].blue);
        bytes += static_cast<char>(pixels[i].green);
        bytes += static_cast<char>(pixels[i].red);
    }
    return bytes;
}

bool storeTileTexture(const STargaPixel* pixels, int side, const std::string& tgaPath, const std::string& rawPath,
                      std::string& fault)
{
    fault.clear();
    const std::string targa = tileTargaBytes(pixels, side);
    std::FILE* file = openDataFile(nullptr, tgaPath.c_str(), "wb");
    if (!file) {
        fault = "Unable to create the temporary image " + tgaPath + ".";
        return false;
    }
    const bool written = std::fwrite(targa.data(), 1, targa.size(), file) == targa.size();
    // The close is tested first so that it runs even after a short write; buffered bytes may also
    // fail to reach the disk only at this point.
    if (std::fclose(file) != 0 || !written) {
        removeFile(tgaPath);
        fault = "Unable to write the temporary image " + tgaPath + ".";
        return false;
    }

    const std::string pendingRaw = pendingName(rawPath);
    const std::string pendingAct = withExtension(pendingRaw.c_str(), ".ACT");
    {
        CTargaImage image;
        if (!image.open(tgaPath.c_str(), 1)) {
            fault = "Unable to read the temporary image " + tgaPath + " again: " + image.failureReason() + ".";
            removeFile(tgaPath);
            return false;
        }
        // A failed conversion becomes a fault text instead of leaving the function, so the removal
        // of the temporary files below still runs.
        try {
            image.saveQuantizedRaw(pendingRaw.c_str(), 256);
        } catch (const VRK_BasicException& error) {
            fault = std::string("Unable to convert ") + tgaPath + ": " + error.getMessage();
        }
    }
    removeFile(tgaPath);
    if (fault.empty() && (!renameFile(pendingRaw, rawPath) ||
                          !renameFile(pendingAct, withExtension(rawPath.c_str(), ".ACT"))))
        fault = "Unable to put the texture " + rawPath + " in place.";
    if (!fault.empty()) {
        // Either file may not exist at this point; removeFile ignores the result, so that does no
        // harm.
        removeFile(pendingRaw);
        removeFile(pendingAct);
        return false;
    }
    return true;
}

void rebuildGroundTile(const std::string& textureName, const SGroundTileInfo& info)
{
    auto* tile = new CGroundTile;
    // The texture first: Init builds the tile's drawing from its texture.
    tile->SetTexture(textureName.c_str());
    tile->Init(info);
    // The new tile is handed over to the globe here; this function neither keeps nor deletes it.
    gGlobe->ReplaceGroundTile(tile);
}
