#pragma once
// Charts of the moving map. A chart is a large 8-bit image cut into square
// RAW tiles ("maps\<prefix><n>.raw", n counted from 1 row by row, palette
// "maps\<prefix>.act"), described by a map file of the MAPS folder: a tagged
// stream giving the image size, the tile size, the area and a grid of
// reference points whose pixels and positions are both known.
//
// Distances are feet; pixels are chart pixels (x right, y down).
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "foundation/geodesy/position.h"
#include "foundation/streams/streamable_object.h"
#include "foundation/text/vrk_str.h"
#include "render/images/packed_bitmap.h"

// Arc-seconds of the chart texts: latitude "37.5'N" or "37 30'15\"S" (two
// degree digits), longitude "122.25'W" or "122 15'30\"W". A latitude text
// too short for its form, or of any other form, gives 0.
double ParseMapLatitude(const char* text);
// Not yet wrapped into the SLongitude range.
double ParseMapLongitude(const char* text);

// A reference point of the grid: its position and its pixel.
class MapLatLonPoint : public CStreamableObject {
public:
    SPosition position;
    int32_t x = 0, y = 0;

    int ReadTag(STag tag, CStream& stream) override;
};

// One loaded tile: its column, row, file name and pixels (empty when the
// file is missing or short).
struct CMapTile {
    int32_t column = 0, row = 0;
    std::string name;
    CPackedBitmap bitmap;
};
using CMapTileList = std::vector<std::unique_ptr<CMapTile>>;

class CMapFile : public CStreamableObject {
public:
    VRKStr name;
    VRKStr prefix;
    int32_t type = 0;
    int32_t tileSize = 0;
    int32_t width = 0, height = 0;
    int32_t tilesAcross = 0, tilesDown = 0;
    int32_t gridColumns = 0, gridRows = 0;
    std::vector<MapLatLonPoint> grid;  // row by row
    SPosition corner1, corner2;
    CMapTileList tiles;

    virtual void ComputeTileCounts();
    int ReadTag(STag tag, CStream& stream) override;
    // Reads the named map file (a path through the archives); a chart that
    // cannot be used throws an error naming the file, and its tiles are never
    // asked for.
    virtual void Load(const char* fileName);
    virtual int32_t GetTileSize() const { return tileSize; }
    virtual void FreeTiles() { tiles.clear(); }
    virtual CMapTile* FindTile(int32_t column, int32_t row) const;
    // Keeps the block of tiles around the chart pixel at the view's centre
    // (1024 pixels and a tile each way) and loads the missing ones.
    virtual void UpdateTiles(int32_t x, int32_t y);
    virtual bool Contains(const SPosition& position) const;
    virtual void PositionToPixel(const SPosition& position, int32_t& x, int32_t& y) const;
    virtual void PixelToPosition(int32_t x, int32_t y, SPosition& position) const;
    virtual float PixelDistance(int32_t x0, int32_t y0, int32_t x1, int32_t y1) const;
    // Feet between the area corners: the smaller, the more detailed.
    virtual double GetDiagonal() const;

    // Tile files that could not be used, reported once each.
    std::set<std::string> badTiles;

private:
    void Check(const char* fileName) const;
    // Feet a pixel across (x) and down (y), from the grid's corners.
    void Scales(double& sx, double& sy) const;
    const MapLatLonPoint& GridAt(int32_t column, int32_t row) const;
    std::unique_ptr<CMapTile> MakeTile(int32_t column, int32_t row);
};
