#pragma once
// Cutting the texture of one ground tile out of a large geo-referenced
// 24-bit TGA and storing it as an 8-bit palette texture beside the globe
// tile's terrain files: the texture key and file names, placing the globe
// over the work, the sampling with its two-pixel overlap border, the
// temporary TGA and its conversion, and the hand-over of the rebuilt tile.
#include "foundation/geodesy/position.h"
#include "render/images/tga_image.h"

#include <cstdint>
#include <string>
#include <vector>

struct SGroundTileInfo;

// Texture sides are 64, 128 or 256 pixels.
inline constexpr int kMaxTileTextureSide = 256;
// The sides the tile dialogs offer, by the index of their choice.
inline constexpr int kTileTextureSides[3] = {64, 128, 256};
// The dialogs' choice for a side: 0 for 64, 1 for 128, 2 for any other.
inline int tileTextureSizeIndex(int size) { return size == 64 ? 0 : size == 128 ? 1 : 2; }

// gx × 10,000,000 + gz × 10,000 + 64 × j + i, kept to 32 bits; the largest
// (globe tile 255, 255, ground tile 63, 63) is 2,552,554,095.
uint32_t tileTextureKey(int gx, int gz, int i, int j);
// "DATA\D%03d%03d": the globe tile's folder as it is created.
std::string globeTileFolder(int gx, int gz);
// "DATA\d%03d%03d\%08X" followed by "N" for the night texture and by the
// extension ("TGA", "RAW", "ACT").
std::string tileTextureFile(int gx, int gz, uint32_t key, bool night, const char* extension);
// "%08X.RAW" (or "%08XN.RAW"), the name the ground tile carries.
std::string tileTextureName(uint32_t key, bool night);

// The middle of globe tile (gx, gz) at altitude 0.
SPosition globeTileCentre(int gx, int gz);
// Moves the globe's viewer to the middle of globe tile (gx, gz) at altitude 0,
// so that all its 64 × 64 ground tiles are in memory.
void centreGlobeOn(int gx, int gz);

// True when the rectangle south-west s, north-east n lies wholly inside the
// rectangle a, b, longitudes compared across the 180-degree meridian.
bool isTileInsideRectangle(const SPosition& s, const SPosition& n, const SPosition& a, const SPosition& b);

// The work buffer of the slicing, made once for a command: e × e pixels,
// row 0 the northern edge, column 0 the western edge.
class CTileTextureSlicer {
public:
    CTileTextureSlicer();

    // Fills the buffer from the image for a tile whose south-west corner is
    // pixel (x0, y0) and north-east corner (x1, y1). Rows and columns
    // 2..e-3 cover the tile; the two outer rows and columns on each side
    // reach into the neighbours' area and stay black where that lies outside
    // the image. Interior samples outside the image take its nearest edge.
    void Slice(CTargaImage& image, bool bilinear, int side, int x0, int y0, int x1, int y1);

    const STargaPixel* Pixels() const { return mPixels.data(); }
    int Side() const { return mSide; }

private:
    std::vector<STargaPixel> mPixels;
    int mSide = 0;
};

// The temporary TGA of a texture: 24 bits, descriptor 0, the buffer's rows
// written north first, blue-green-red.
std::string tileTargaBytes(const STargaPixel* pixels, int side);

// Writes the temporary TGA, quantizes it to the RAW at rawPath with its
// ".ACT" palette and removes the TGA. The RAW and palette are written under
// temporary names and renamed when both are complete, so a failure leaves
// what was there. False, with fault naming the file and what went wrong,
// when the TGA cannot be written or read again or the RAW cannot be made.
bool storeTileTexture(const STargaPixel* pixels, int side, const std::string& tgaPath, const std::string& rawPath,
                      std::string& fault);

// A new ground tile in the place of the record's tile, textured with the
// named texture (the name without folder) and shaped by the record.
void rebuildGroundTile(const std::string& textureName, const SGroundTileInfo& info);
