#pragma once
// CGlobeImageWindow: the part of a world-wide image (tile types or
// elevations) that covers some ground tiles, with one pixel more on every
// side. The images are indexed by ground tile: an image of width W covers
// 16384 / W ground tiles a pixel each way, pixel rows running from north
// (row 0) to south, so ground tile (x, z) lies in pixel (x / g, H - 1 - z / g).
#include <cstdint>

#include "globe/image_buffer.h"

class CCompressedImageDatabase;

// Refuses (throws) an image that cannot index the ground tiles: one that is
// not square, or whose width is not a power of two up to 16384.
void checkGlobeImageDatabase(CCompressedImageDatabase& db, const char* name);

class CGlobeImageWindow {
 public:
  static constexpr int kNotLoaded = -9999;

  // The window of ground tiles [xmin, xmax) by [zmin, zmax).
  void Load(CCompressedImageDatabase& db, int xmin, int zmin, int xmax, int zmax);
  // The 32 x 32 ground tiles of a half tile, the 64 x 64 of a globe tile.
  void LoadHalfTile(CCompressedImageDatabase& db, int halfX, int halfZ);
  void LoadGlobeTile(CCompressedImageDatabase& db, int globeX, int globeZ);
  void Free() { image.Free(); }

  // The window pixel of ground tile (x, z); x is taken around the world.
  // Rows of tiles beyond the image's north or south edge give its first or
  // last row.
  void GroundTileToPixel(int x, int z, int& pixelX, int& pixelY) const;
  // Elevations in feet of the corners (x, z), (x + 1, z), (x + 1, z + 1) and
  // (x, z + 1) of ground tile (x, z).
  void GetCornerHeights(int x, int z, double& h1, double& h2, double& h3, double& h4) const;
  // Elevation in feet at the south-west corner of ground tile (x, z), from
  // the signed 16-bit metres of the four pixels around it.
  double HeightAt(int x, int z) const;

  CImageBuffer image;
  int originX = 0;  // the window's first ground tile (west and south edge)
  int originZ = 0;
  int x0 = 0;  // the pixel rectangle asked of the database, inclusive
  int y0 = 0;
  int x1 = 0;
  int y1 = 0;
  int groundTilesPerPixel = kNotLoaded;
};
