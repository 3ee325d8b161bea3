#pragma once
// The terrain globe and the one grid that addresses every piece of terrain:
// 256 x 256 globe tiles (columns of 360/256 degrees, rows one latitude band
// high), 512 x 512 half tiles (32 x 32 ground tiles, one set of tile files)
// and 16384 x 16384 ground tiles (64 x 64 to a globe tile).
//
// Columns (x) count eastwards from longitude 0; rows (z) count northwards,
// rows 0..127 south of the equator and 128..255 north of it. The latitude
// bands are mirrored about the equator and sized so that each band is as high
// in feet as a globe tile is wide at the band's equator-side edge.
//
// The addressing members read nothing of a globe instance, only the band
// table, which is built when the program starts, so that code without a
// globe (ground types, the console tools) can use them.
#include <cstdint>

#include "foundation/position.h"

// Band edges in arc-seconds of latitude from the equator: band b (0..127)
// lies between edge b and edge b + 1 in the north, and mirrored in the south.
extern double gLatitudeBandEdges[129];
// The north-south height in feet of each band, which is also the east-west
// width of a globe tile along the band's equator-side edge.
extern double gLatitudeBandHeights[129];

// The address of one ground tile: ground-tile indices 0..16383 each;
// -1 in both is the empty key.
struct SGroundTileKey {
  int32_t x = -1;
  int32_t z = -1;

  SGroundTileKey() = default;
  SGroundTileKey(int32_t ax, int32_t az) : x(ax), z(az) {}
  bool IsEmpty() const { return x == -1 && z == -1; }
  bool operator==(const SGroundTileKey& other) const { return x == other.x && z == other.z; }
  bool operator!=(const SGroundTileKey& other) const { return !(*this == other); }
};

class CGlobe {
 public:
  static constexpr int kGlobeTiles = 256;      // each way
  static constexpr int kHalfTiles = 512;       // each way
  static constexpr int kGroundTiles = 16384;   // each way
  static constexpr int kGroundTilesPerGlobeTile = 64;
  static constexpr int kGroundTilesPerHalfTile = 32;
  static constexpr int kLatitudeBands = 128;   // in each hemisphere

  // Fills gLatitudeBandEdges and gLatitudeBandHeights. Runs once at program
  // start; running it again computes the same values.
  static void BuildLatitudeBands();

  // Globe column 0..255 (longitude 1,296,000 wraps to column 0).
  static int GlobeTileX(const SPosition& position);
  // Globe row 0..255; the equator belongs to row 128, and in the south a band
  // edge belongs to the band further from the equator. Latitudes beyond the
  // last band edge give row 0 or 255.
  static int GlobeTileZ(const SPosition& position);
  // Latitude in arc-seconds of the south edge of a row (0..256; 256 is the
  // north edge of row 255).
  static double GlobeTileSouthLatitude(int row);
  // East-west width in feet of a globe tile along its south edge (the row is
  // taken to 8 bits first).
  static double GlobeTileSouthWidth(int row);

  // Ground column 0..16383.
  static int GroundTileIndexX(const SPosition& position);
  // Ground row. Not wrapped: a latitude beyond the last band edge gives a row
  // past 16383 in the north or below 0 in the south; callers check the range.
  static int GroundTileIndexZ(const SPosition& position);
  // The same as fractional ground-tile coordinates.
  static double GroundTileCoordX(const SPosition& position);
  static double GroundTileCoordZ(const SPosition& position);
  static int GetHalfTileX(const SPosition& position);
  static int GetHalfTileZ(const SPosition& position);

  // South-west corners, altitude 0 and flag 0. Indices are taken to their
  // range (8 bits for globe tiles, 14 bits for ground tiles).
  static void GetGlobeTileCorner(SPosition& out, int globeX, int globeZ);
  static void GetGroundTileCornerFlat(SPosition& out, int groundX, int groundZ);
  static void GetHalfTileCorner(SPosition& out, int halfX, int halfZ);
};

// Rectangles of latitude and longitude given by their minimum (south-west) and
// maximum (north-east) corners, all bounds inclusive; a rectangle may cross
// longitude 0 (its minimum longitude is then above its maximum).
bool isPositionInRectangle(const SPosition& position, const SPosition& minimum, const SPosition& maximum);
// True when a corner of either rectangle lies in the other.
bool rectanglesOverlap(const SPosition& aMinimum, const SPosition& aMaximum, const SPosition& bMinimum,
                       const SPosition& bMaximum);
// True when all four corners of a lie in b.
bool isRectangleInside(const SPosition& aMinimum, const SPosition& aMaximum, const SPosition& bMinimum,
                       const SPosition& bMaximum);
