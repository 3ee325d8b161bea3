#pragma once
// CPackedImageDatabase: a very large image cut into equal blocks, empty blocks
// left out of the file, read block by block through a small cache.
//
// The .pck file, all values little-endian int32:
//   0  blockShiftX    block width is 2^blockShiftX pixels
//   4  blockShiftY    block height is 2^blockShiftY pixels
//   8  blocks across  (subdivisionResolutionX, a multiple of 8)
//  12  blocks down    (subdivisionResolutionY)
//  16  width, 20 height in pixels, 24 bytes per pixel, 28 reserved
//  32  one offset per row of blocks: where its first stored block starts,
//      counted from the start of the block data
//  then the presence bits, one a block, row after row, most significant bit
//      first ((across * down) / 8 bytes); a set bit means the block is stored
//  then the block data: each row's stored blocks from west to east, each
//      block's rows from the top.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "globe/compressed_image_database.h"

class CPackedImageDatabase : public CCompressedImageDatabase {
 public:
  explicit CPackedImageDatabase(int cacheSize);
  ~CPackedImageDatabase() override;
  CPackedImageDatabase(const CPackedImageDatabase&) = delete;
  CPackedImageDatabase& operator=(const CPackedImageDatabase&) = delete;

  // Reads the header, the row offsets and the presence bits; throws when the
  // file does not open, is inconsistent or is cut short.
  void Open(const char* fileName) override;
  int GetXSize() override { return width; }
  int GetYSize() override { return height; }
  int GetBytesPerPixel() override { return bytesPerPixel; }
  void Close() override;
  void GetRegion(int x0, int y0, int x1, int y1, CImageBuffer& image) override;

  // The pixels of block (bx, by): from the cache, read into it, or the
  // shared transparent block when the file leaves the block out.
  const uint8_t* GetBlock(int blockX, int blockY);

  const char* GetFileName() const { return filename; }
  int GetBlockWidth() const { return blockWidth; }
  int GetBlockHeight() const { return blockHeight; }
  // Blocks read from the file since Open (cache misses of stored blocks).
  int64_t GetBlockReads() const { return blockReads; }

 private:
  struct SCacheEntry {
    std::unique_ptr<uint8_t[]> blockBuffer;
    uint32_t lastUse = 0;
    int32_t bx = 0;
    int32_t by = 0;
    bool valid = false;
  };

  void Reset();
  void LoadBlock(SCacheEntry& entry, int bx, int by);
  int StoredBlocksBefore(int bx, int by) const;
  void CopyPiece(int sx0, int sx1, int y0, int y1, int imageX, CImageBuffer& image);
  [[noreturn]] void Refuse(const char* why);

  char filename[128] = {};
  int32_t blockShiftX = 0;
  int32_t blockShiftY = 0;
  int32_t subdivisionResolutionX = 0;
  int32_t subdivisionResolutionY = 0;
  int32_t width = 0;
  int32_t height = 0;
  int32_t bytesPerPixel = 1;
  int32_t reserved = 0;
  int64_t dataStart = 0;  // offset of the block data in the file (member)
  std::vector<uint8_t> subdivisionIndex;
  std::vector<int32_t> rowOffsets;
  std::vector<SCacheEntry> blockCache;
  int cacheSize;
  uint32_t accessCounter = 0;
  int blockWidth = 0;
  int blockHeight = 0;
  uint8_t fillValue = 0;
  int64_t blockReads = 0;

  FILE* file = nullptr;
  int64_t fileBase = 0;    // where the member starts in the file handle
  int64_t fileLength = 0;  // the member's length
};
