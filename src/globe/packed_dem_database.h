#pragma once
// CPackedDEMDatabase: the world's elevations as a fixed 16384 x 16384 grid of
// signed 16-bit metres, cut into 32 x 32 tiles of 512 x 512 samples, each tile
// a quad tree in its own file "data\%03x.qtr" (tile row * 32 + tile column).
// Tiles are read on first use and kept decoded as node arrays; samples are
// produced from the nodes when a region asks for them.
//
// The .qtr file, little-endian, no padding:
//   0  uint16 node count          2  int32 (unused)
//   6  int32 root width           10 int32 root height
//  14  int32 data size            18 uint16 x 4 (unused)
//  26  11 bytes a node, node 0 the root:
//        uint8 flags (bit 0 leaf, bit 1 raw leaf, bit 2 delta leaf,
//                     bits 5-7 the delta shift)
//        uint16 centre value
//        raw and delta leaves: int32 data offset, int32 (unused);
//        others: four uint16, top-left, top-right, bottom-left,
//        bottom-right (an inner node's children, a plane leaf's corners)
//  then the sample data the leaves point into.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "globe/compressed_image_database.h"

// One decoded .qtr tile.
struct SQuadTreeNode {
  uint8_t flags = 0;
  uint16_t centre = 0;
  int32_t dataOffset = 0;  // raw and delta leaves
  uint16_t quarters[4] = {0, 0, 0, 0};
};

struct SQuadTreeTile {
  int32_t nodeCount = 0;
  int32_t rootWidth = 0;
  int32_t rootHeight = 0;
  int32_t dataSize = 0;
  std::vector<SQuadTreeNode> nodes;
  std::vector<uint8_t> data;
  int32_t tileIndex = -1;
  uint32_t lastUse = 0;
};

// Reads a .qtr file held in memory into a tile; false (and a message on
// standard output when the header is cut short) when the file is unusable:
// cut short, a root outside 1..512, a child outside the node count, a tree
// deeper than its root allows, or leaf data outside the data block.
bool parseQuadTreeTile(const uint8_t* bytes, size_t size, SQuadTreeTile& tile);
// Writes the samples of the tile (whose top-left sample is (originX, originY)
// in the grid) that fall in the source rectangle sx0..sx1 by sy0..sy1 into
// the image, sample (sx0, sy0) going to image pixel (imageX, imageY).
class CImageBuffer;
void decodeQuadTreeTile(const SQuadTreeTile& tile, int originX, int originY, int sx0, int sy0, int sx1, int sy1,
                        CImageBuffer& image, int imageX, int imageY);

class CPackedDEMDatabase : public CCompressedImageDatabase {
 public:
  static constexpr int kSize = 16384;
  static constexpr int kTileSize = 512;
  static constexpr int kTilesAcross = 32;

  explicit CPackedDEMDatabase(int cacheSize);
  CPackedDEMDatabase(const CPackedDEMDatabase&) = delete;
  CPackedDEMDatabase& operator=(const CPackedDEMDatabase&) = delete;

  int GetXSize() override { return kSize; }
  int GetYSize() override { return kSize; }
  int GetBytesPerPixel() override { return 2; }
  void GetRegion(int x0, int y0, int x1, int y1, CImageBuffer& image) override;

  // Tiles held decoded now, and tile files read since construction.
  int GetTileCount() const { return static_cast<int>(tiles.size()); }
  int64_t GetTileLoads() const { return tileLoads; }

 private:
  void CopyPiece(int sx0, int sx1, int y0, int y1, int imageX, CImageBuffer& image);
  SQuadTreeTile* LoadTile(int tileIndex);

  int cacheSize;
  std::vector<SQuadTreeTile> tiles;
  uint32_t useCounter = 0;
  int64_t tileLoads = 0;
};
