// The packed image database: only the row offsets and the presence bits are
// held for the whole image; pixels come one block at a time through a cache
// whose buffers are allocated once when the file opens.
#include "globe/packed_image_database.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>

#include "foundation/streams/byte_order.h"
#include "foundation/archives/keg_manager.h"
#include "foundation/errors/vrk_exception.h"
#include "globe/image_buffer.h"
#include "platform/assertion.h"

namespace {

constexpr int kPackedImageDatabaseHeaderBytes = 32;
// Larger blocks than this are no image of this program's: a block is read
// whole into every cache entry.
constexpr int64_t kMaxBlockBytes = 16 * 1024 * 1024;

// The one block that stands for every block a file leaves out, all fill
// value (0). Shared by every database, so it is kept as large as the largest
// block asked of it. A plain pointer, not an owning object: databases held by
// other globals close (and free it) while the program's globals are
// destroyed, possibly after this file's; an owner destroyed first would free
// the block again, as the optimiser drops its reset of a dead object.
uint8_t* gTransparentBlock = nullptr;
int64_t gTransparentBlockBytes = 0;

void freeTransparentBlock() {
  delete[] gTransparentBlock;
  gTransparentBlock = nullptr;
  gTransparentBlockBytes = 0;
}

const uint8_t* transparentBlock(int64_t bytes, uint8_t fill) {
  if (bytes > gTransparentBlockBytes) {
    uint8_t* block = new (std::nothrow) uint8_t[bytes];
    if (!block) VRK_RAISE("Out of ram for static transparent block", gMsgOutOfMemory);
    std::memset(block, fill, static_cast<size_t>(bytes));
    freeTransparentBlock();
    gTransparentBlock = block;
    gTransparentBlockBytes = bytes;
  }
  return gTransparentBlock;
}

// x taken into 0..size - 1 around the image, however far outside it lies.
int packedImageDatabaseWrapColumn(int x, int size) {
  const int r = x % size;
  return r < 0 ? r + size : r;
}

}  // namespace

CPackedImageDatabase::CPackedImageDatabase(int aCacheSize) : cacheSize(aCacheSize) {
  VRK_ASSERT(cacheSize);
  Reset();
}

CPackedImageDatabase::~CPackedImageDatabase() { Reset(); }

void CPackedImageDatabase::Close() { Reset(); }

void CPackedImageDatabase::Reset() {
  filename[0] = '\0';
  blockShiftX = blockShiftY = 0;
  subdivisionResolutionX = subdivisionResolutionY = 0;
  width = height = 0;
  bytesPerPixel = 1;
  reserved = 0;
  dataStart = 0;
  fillValue = 0;
  accessCounter = 0;
  blockWidth = blockHeight = 0;
  blockReads = 0;
  subdivisionIndex.clear();
  subdivisionIndex.shrink_to_fit();
  rowOffsets.clear();
  rowOffsets.shrink_to_fit();
  blockCache.clear();
  blockCache.shrink_to_fit();
  freeTransparentBlock();
  if (file) {
    kegClose(file);
    file = nullptr;
  }
  fileBase = fileLength = 0;
}

void CPackedImageDatabase::Refuse(const char* why) {
  char name[sizeof filename];
  std::memcpy(name, filename, sizeof name);
  Reset();
  VRK_RAISE_F(gMsgUnexpectedError, "Inconsistent PCK file (%s): %s", why, name);
}

void CPackedImageDatabase::Open(const char* fileName) {
  Reset();
  std::strncpy(filename, fileName, sizeof filename - 1);
  filename[sizeof filename - 1] = '\0';

  file = kegOpen(nullptr, filename, "rb");
  if (!file) VRK_RAISE("Unable to open PCK file", gMsgFileReadError);
  fileBase = ftello(file);
  fileLength = kegGetFileSize(nullptr, filename);
  if (fileBase < 0 || fileLength < 0) Refuse("length unknown");

  uint8_t header[kPackedImageDatabaseHeaderBytes];
  if (fileLength < kPackedImageDatabaseHeaderBytes || std::fread(header, 1, kPackedImageDatabaseHeaderBytes, file) != kPackedImageDatabaseHeaderBytes)
    Refuse("header past the end of the file");
  int32_t* fields[8] = {&blockShiftX, &blockShiftY, &subdivisionResolutionX, &subdivisionResolutionY,
                        &width,       &height,      &bytesPerPixel,          &reserved};
  for (int i = 0; i < 8; ++i) *fields[i] = static_cast<int32_t>(loadLE32(header + 4 * i));

  // Every later size, offset and block index follows from these values, so
  // a file that disagrees with itself is refused here, before anything is
  // allocated from them.
  if (blockShiftX < 0 || blockShiftX > 15 || blockShiftY < 0 || blockShiftY > 15)
    Refuse("block shift outside 0..15");
  if (bytesPerPixel < 1 || bytesPerPixel > 4) Refuse("bytes per pixel outside 1..4");
  const int64_t blockBytes = (int64_t{1} << blockShiftX) * (int64_t{1} << blockShiftY) * bytesPerPixel;
  if (blockBytes > kMaxBlockBytes) Refuse("block larger than 16 MiB");
  if (width < 1 || height < 1) Refuse("width or height below 1");
  if (subdivisionResolutionX < 1 || subdivisionResolutionY < 1 ||
      int64_t{subdivisionResolutionX} << blockShiftX < width ||
      int64_t{subdivisionResolutionY} << blockShiftY < height)
    Refuse("blocks do not cover the image");
  if (subdivisionResolutionX % 8 != 0) Refuse("blocks across not a multiple of 8");
  const int64_t bitBytes = int64_t{subdivisionResolutionX} * subdivisionResolutionY / 8;
  const int64_t tableBytes = 4 * int64_t{subdivisionResolutionY} + bitBytes;
  if (kPackedImageDatabaseHeaderBytes + tableBytes > fileLength) Refuse("tables past the end of the file");

  std::vector<uint8_t> offsets;
  try {
    offsets.resize(4 * static_cast<size_t>(subdivisionResolutionY));
    rowOffsets.resize(static_cast<size_t>(subdivisionResolutionY));
    subdivisionIndex.resize(static_cast<size_t>(bitBytes));
  } catch (const std::bad_alloc&) {
    VRK_RAISE("Out of memory reading packed image database", gMsgOutOfMemory);
  }
  bool failed = std::fread(offsets.data(), 1, offsets.size(), file) != offsets.size();
  failed = failed || std::fread(subdivisionIndex.data(), 1, subdivisionIndex.size(), file) != subdivisionIndex.size();
  for (size_t i = 0; i < rowOffsets.size(); ++i) rowOffsets[i] = static_cast<int32_t>(loadLE32(&offsets[4 * i]));

  dataStart = kPackedImageDatabaseHeaderBytes + tableBytes;
  blockWidth = 1 << blockShiftX;
  blockHeight = 1 << blockShiftY;

  try {
    blockCache.resize(static_cast<size_t>(cacheSize));
  } catch (const std::bad_alloc&) {
    VRK_RAISE("Out of ram for packed database block cache", gMsgOutOfMemory);
  }
  for (SCacheEntry& entry : blockCache) {
    entry.blockBuffer.reset(new (std::nothrow) uint8_t[blockBytes]);
    if (!entry.blockBuffer) VRK_RAISE("Out of ram for block cache entry", gMsgOutOfMemory);
  }

  if (failed || std::ferror(file)) VRK_RAISE("Error writing packed database file", gMsgUnexpectedError);
}

int CPackedImageDatabase::StoredBlocksBefore(int bx, int by) const {
  // Whole bytes first (0xFF counts 8 at once), then the top bits of the
  // byte that holds the block's own bit.
  const size_t rowStart = static_cast<size_t>(int64_t{subdivisionResolutionX} * by / 8);
  int count = 0;
  for (int i = 0; i < bx / 8; ++i) {
    const uint8_t bits = subdivisionIndex[rowStart + i];
    count += bits == 0xFF ? 8 : std::popcount(static_cast<unsigned>(bits));
  }
  if (bx % 8 != 0) {
    const unsigned top = subdivisionIndex[rowStart + bx / 8] >> (8 - bx % 8);
    count += std::popcount(top);
  }
  return count;
}

void CPackedImageDatabase::LoadBlock(SCacheEntry& entry, int bx, int by) {
  const int64_t blockBytes = int64_t{blockWidth} * blockHeight * bytesPerPixel;
  const int64_t offset = dataStart + rowOffsets[by] + StoredBlocksBefore(bx, by) * blockBytes;
  ++blockReads;
  // A block that would reach outside the file (or into the next member of
  // an archive) reads as fill value, like any block the read cannot give.
  bool read = offset >= dataStart && offset + blockBytes <= fileLength && fseeko(file, fileBase + offset, SEEK_SET) == 0;
  read = read && std::fread(entry.blockBuffer.get(), 1, static_cast<size_t>(blockBytes), file) ==
                     static_cast<size_t>(blockBytes);
  if (!read) {
    std::clearerr(file);
    std::memset(entry.blockBuffer.get(), fillValue, static_cast<size_t>(blockBytes));
  }
}

const uint8_t* CPackedImageDatabase::GetBlock(int blockX, int blockY) {
  VRK_ASSERT(blockX < subdivisionResolutionX);
  VRK_ASSERT(blockY < subdivisionResolutionY);
  {
    const bool blockCache = !this->blockCache.empty();
    VRK_ASSERT(blockCache);
  }
  ++accessCounter;
  const int bx = blockX, by = blockY;

  const int64_t bit = int64_t{by} * subdivisionResolutionX + bx;
  if ((subdivisionIndex[static_cast<size_t>(bit / 8)] & (0x80 >> (bit % 8))) == 0)
    return transparentBlock(int64_t{blockWidth} * blockHeight * bytesPerPixel, fillValue);

  SCacheEntry* invalid = nullptr;
  SCacheEntry* oldest = nullptr;
  for (SCacheEntry& entry : blockCache) {
    if (!entry.valid) {
      invalid = &entry;
      continue;
    }
    if (entry.bx == bx && entry.by == by) {
      entry.lastUse = accessCounter;
      return entry.blockBuffer.get();
    }
    if (!oldest || entry.lastUse < oldest->lastUse) oldest = &entry;
  }
  SCacheEntry& entry = invalid ? *invalid : *oldest;
  LoadBlock(entry, bx, by);
  entry.bx = bx;
  entry.by = by;
  entry.valid = true;
  entry.lastUse = accessCounter;
  return entry.blockBuffer.get();
}

void CPackedImageDatabase::CopyPiece(int sx0, int sx1, int y0, int y1, int imageX, CImageBuffer& image) {
  const int w = sx1 - sx0 + 1;
  const int h = y1 - y0 + 1;
  VRK_ASSERT(w);
  VRK_ASSERT(h);
  // Band by band (the rows inside one row of blocks), and in each band block
  // by block from west to east.
  for (int by = y0 >> blockShiftY; by <= y1 >> blockShiftY; ++by) {
    const int64_t blockTop = int64_t{by} << blockShiftY;
    const int bandTop = static_cast<int>(std::max<int64_t>(y0, blockTop));
    const int bandBottom = static_cast<int>(std::min<int64_t>(y1, blockTop + blockHeight - 1));
    for (int bx = sx0 >> blockShiftX; bx <= sx1 >> blockShiftX; ++bx) {
      const int64_t blockLeft = int64_t{bx} << blockShiftX;
      const int left = static_cast<int>(std::max<int64_t>(sx0, blockLeft));
      const int right = static_cast<int>(std::min<int64_t>(sx1, blockLeft + blockWidth - 1));
      const uint8_t* block = GetBlock(bx, by);
      const size_t bytes = static_cast<size_t>(right - left + 1) * bytesPerPixel;
      for (int y = bandTop; y <= bandBottom; ++y) {
        const int64_t inBlock = ((y - blockTop) * blockWidth + (left - blockLeft)) * bytesPerPixel;
        std::memcpy(image.GetPixelAddress(imageX + left - sx0, y - y0), block + inBlock, bytes);
      }
    }
  }
}

void CPackedImageDatabase::GetRegion(int x0, int y0, int x1, int y1, CImageBuffer& image) {
  VRK_ASSERT(width > 0);
  x0 = packedImageDatabaseWrapColumn(x0, width);
  x1 = packedImageDatabaseWrapColumn(x1, width);
  y0 = std::clamp(y0, 0, height - 1);
  y1 = std::clamp(y1, 0, height - 1);
  const int rows = y1 - y0 + 1;
  const int columns = x1 >= x0 ? x1 - x0 + 1 : width - x0 + x1 + 1;
  VRK_ASSERT(rows > 0);

  std::unique_ptr<uint8_t[]> pixels(
      new (std::nothrow) uint8_t[static_cast<size_t>(int64_t{columns} * rows * bytesPerPixel)]);
  if (!pixels) VRK_RAISE("No memory to uncompress packed bitmap", gMsgOutOfMemory);
  image.Attach(std::move(pixels), columns, rows, bytesPerPixel);

  if (x1 >= x0) {
    CopyPiece(x0, x1, y0, y1, 0, image);
  } else {
    // Across the image's east edge: its west part goes to the right of the
    // region, its east part to the left.
    CopyPiece(0, x1, y0, y1, width - x0, image);
    CopyPiece(x0, width - 1, y0, y1, 0, image);
  }
}
