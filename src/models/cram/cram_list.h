#pragma once
// The cram list: one entry per texture that the shape model's polygons use,
// with the part of the texture they use, where the packer put it and where
// it lies in its map; the options another editor runs a cram with; and the
// program-wide names of the maps the last cram wrote.
//
// Texture coordinates inside the cram are 16.16 fixed point in texture units
// (256 units span a whole texture).
#include <array>
#include <cstdint>
#include <string>

inline constexpr int kMaxCramEntries = 250;
inline constexpr int kMaxCramMaps = 9;

struct CramEntry {
    std::string tgaName;      // the texture name with its extension made ".TGA"
    std::string textureName;  // as the polygons carry it
    int width = 0, height = 0;              // the TGA's pixels
    int packedWidth = 0, packedHeight = 0;  // the used area in source pixels
    int map = 0;
    int rotated = 0;
    int squareX = 0, squareY = 0;           // place in the packing square
    int squareWidth = 0, squareHeight = 0;  // room given, own orientation
    int mapX = 0, mapY = 0, mapWidth = 0, mapHeight = 0;  // in map pixels, own orientation
    int32_t minU = 0, minV = 0, maxU = 0, maxV = 0;       // 16.16
};

struct CramOptions {
    std::string modelName;  // up to 80 characters
    int mapWidth = 0;
    int padding = 2;
    int coverage = 95;  // percent
    int acceptableSize = 1;
    int maps = 1;
    int fillGaps = 1;
    int progress = 1;
    int paintBorders = 1;
    int timeLimit = 0;  // seconds, 0: none
};
void initCramOptions(CramOptions& options);

struct SCramList {
    std::array<CramEntry, kMaxCramEntries> entries{};
    std::array<int, kMaxCramEntries> bits{};  // 24 or 32, per entry
    int count = 0;
    std::array<std::string, kMaxCramMaps> mapNames{};
    std::string baseName;
    int mapWidth = 0;
};
extern SCramList gCramList;

void resetCramList();
// Widens the entry of the texture (its TGA name compared without case) to
// take the bounds, or appends one; raises "Too many textures to cram, max is
// %d" for a texture beyond the 250th.
void addToCramList(const std::string& textureName, int32_t minU, int32_t minV, int32_t maxU, int32_t maxV);
// The TGA name of a polygon's texture name.
std::string cramTgaName(const std::string& textureName);
// Shifts each polygon's u and v by whole texture widths so that the smallest
// starts in 0..256 (up to 4 units below a whole width counts as on it).
void normalizePolygonUVs();
// The entry whose TGA name is the texture's, compared without case; -1.
int findCramEntry(const std::string& textureName);
int cramEntryMap(int entry);
const std::string& cramMapName(int map);
// Maps one polygon corner's coordinates from the texture into its map.
void fixupCramUV(int entry, float* u, float* v);
void clearPolygonTextureNames();
// Rounds the entry's bounds to whole units (a max not above its min becomes
// min + 1 unit) and sets its packed size from the TGA's size.
void settleCramBounds(CramEntry& entry);
