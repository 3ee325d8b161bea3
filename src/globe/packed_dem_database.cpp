// The quad-tree elevation database: tiles stay decoded as node arrays, and
// only the nodes whose rectangles meet a region are visited.
#include "globe/packed_dem_database.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <unordered_set>

#include "foundation/streams/byte_order.h"
#include "foundation/archives/keg_manager.h"
#include "foundation/errors/vrk_exception.h"
#include "globe/image_buffer.h"
#include "platform/assertion.h"

namespace {

constexpr size_t kHeaderBytes = 26;
constexpr size_t kNodeBytes = 11;
constexpr int kMaxRoot = 512;

constexpr uint8_t kLeaf = 1;
constexpr uint8_t kRawLeaf = 2;
constexpr uint8_t kDeltaLeaf = 4;

bool isLeaf(const SQuadTreeNode& n) { return (n.flags & kLeaf) != 0; }
bool isRaw(const SQuadTreeNode& n) { return isLeaf(n) && (n.flags & kRawLeaf) != 0; }
bool isDelta(const SQuadTreeNode& n) { return isLeaf(n) && (n.flags & (kRawLeaf | kDeltaLeaf)) == kDeltaLeaf; }
bool hasDataOffset(const SQuadTreeNode& n) { return isLeaf(n) && (n.flags & (kRawLeaf | kDeltaLeaf)) != 0; }

enum class ERead { kRead, kCutShort, kInvalid };

// Checks every way the decoder can go through the tree: children inside the
// node array, leaf data inside the data block for the size the leaf is met
// at, and no inner node of a single sample (its bottom-right child would be
// the same single sample again, so a cycle would never end). Each (node,
// width, height) is checked once, which keeps a shared subtree cheap.
class CTreeCheck {
 public:
  explicit CTreeCheck(const SQuadTreeTile& tile) : tile_(tile) {}

  bool Check(int index, int w, int h) {
    if (w == 0 || h == 0) return true;  // covers no sample: never decoded
    const uint64_t key = (static_cast<uint64_t>(index) << 20) | (static_cast<uint64_t>(w) << 10) | h;
    if (!checked_.insert(key).second) return true;
    const SQuadTreeNode& node = tile_.nodes[index];
    const int64_t samples = int64_t{w} * h;
    if (isRaw(node)) return node.dataOffset >= 0 && node.dataOffset + 2 * samples <= tile_.dataSize;
    if (isDelta(node)) return node.dataOffset >= 0 && node.dataOffset + 2 + samples <= tile_.dataSize;
    if (isLeaf(node)) return true;  // a plane leaf needs no data
    if (w <= 1 && h <= 1) return false;
    const int hw = w / 2, hh = h / 2;
    const int widths[4] = {hw, w - hw, hw, w - hw};
    const int heights[4] = {hh, hh, h - hh, h - hh};
    for (int i = 0; i < 4; ++i) {
      if (node.quarters[i] >= tile_.nodeCount) return false;
      if (!Check(node.quarters[i], widths[i], heights[i])) return false;
    }
    return true;
  }

 private:
  const SQuadTreeTile& tile_;
  std::unordered_set<uint64_t> checked_;
};

ERead parseTile(const uint8_t* bytes, size_t size, SQuadTreeTile& tile) {
  if (size < kHeaderBytes) return ERead::kCutShort;
  tile.nodeCount = loadLE16(bytes);
  tile.rootWidth = static_cast<int32_t>(loadLE32(bytes + 6));
  tile.rootHeight = static_cast<int32_t>(loadLE32(bytes + 10));
  tile.dataSize = static_cast<int32_t>(loadLE32(bytes + 14));

  tile.nodes.assign(static_cast<size_t>(tile.nodeCount), SQuadTreeNode());
  size_t at = kHeaderBytes;
  for (SQuadTreeNode& node : tile.nodes) {
    if (size - at < 3) return ERead::kCutShort;
    node.flags = bytes[at];
    node.centre = loadLE16(bytes + at + 1);
    if (size - at < kNodeBytes) return ERead::kInvalid;
    if (hasDataOffset(node)) {
      node.dataOffset = static_cast<int32_t>(loadLE32(bytes + at + 3));
    } else {
      for (int i = 0; i < 4; ++i) node.quarters[i] = loadLE16(bytes + at + 3 + 2 * i);
    }
    at += kNodeBytes;
  }
  if (tile.nodeCount == 0) return ERead::kInvalid;
  if (tile.rootWidth < 1 || tile.rootWidth > kMaxRoot || tile.rootHeight < 1 || tile.rootHeight > kMaxRoot)
    return ERead::kInvalid;
  if (tile.dataSize < 0 || static_cast<size_t>(tile.dataSize) > size - at) return ERead::kInvalid;
  tile.data.assign(bytes + at, bytes + at + tile.dataSize);
  if (!CTreeCheck(tile).Check(0, tile.rootWidth, tile.rootHeight)) return ERead::kInvalid;
  return ERead::kRead;
}

int16_t midpoint(uint16_t a, uint16_t b) {
  // a + floor((b - a) / 2) on the unsigned values, kept to 16 bits.
  return static_cast<int16_t>(static_cast<uint16_t>(a + ((int{b} - int{a}) >> 1)));
}

// The sample (u, v) of a plane leaf of w x h: four bilinear quarters over the
// corners, the edge midpoints and the centre; the centre column and row
// belong to the left and top quarters.
int16_t planeValue(const SQuadTreeNode& node, int u, int v, int w, int h) {
  if (w == 1 && h == 1) return static_cast<int16_t>(node.centre);
  const uint16_t tl = node.quarters[0], tr = node.quarters[1], bl = node.quarters[2], br = node.quarters[3];
  const int16_t centre = static_cast<int16_t>(node.centre);
  const int hw = w / 2, hh = h / 2;
  const bool left = u <= hw, top = v <= hh;
  int16_t c00, c10, c01, c11;
  if (top && left) {
    c00 = static_cast<int16_t>(tl), c10 = midpoint(tl, tr), c01 = midpoint(tl, bl), c11 = centre;
  } else if (top) {
    c00 = midpoint(tl, tr), c10 = static_cast<int16_t>(tr), c01 = centre, c11 = midpoint(tr, br);
  } else if (left) {
    c00 = midpoint(tl, bl), c10 = centre, c01 = static_cast<int16_t>(bl), c11 = midpoint(bl, br);
  } else {
    c00 = centre, c10 = midpoint(tr, br), c01 = midpoint(bl, br), c11 = static_cast<int16_t>(br);
  }
  if (!left) u -= hw;
  if (!top) v -= hh;
  // A node one sample wide or high has no half on that axis: fraction 0.
  const double fx = hw > 0 ? static_cast<double>(u) / hw : 0.0;
  const double fy = hh > 0 ? static_cast<double>(v) / hh : 0.0;
  const double value = c00 * (1 - fx) * (1 - fy) + c10 * fx * (1 - fy) + c01 * (1 - fx) * fy + c11 * fx * fy;
  return static_cast<int16_t>(static_cast<int32_t>(value));
}

struct SDecode {
  const SQuadTreeTile& tile;
  int sx0, sy0, sx1, sy1;  // source rectangle, inclusive
  CImageBuffer& image;
  int imageX, imageY;  // where (sx0, sy0) goes
};

void decodeNode(const SDecode& d, int index, int nx, int ny, int w, int h) {
  const int ox0 = std::max(nx, d.sx0), ox1 = std::min(nx + w - 1, d.sx1);
  const int oy0 = std::max(ny, d.sy0), oy1 = std::min(ny + h - 1, d.sy1);
  if (ox0 > ox1 || oy0 > oy1) return;
  const SQuadTreeNode& node = d.tile.nodes[index];
  if (!isLeaf(node)) {
    const int hw = w / 2, hh = h / 2;
    decodeNode(d, node.quarters[0], nx, ny, hw, hh);
    decodeNode(d, node.quarters[1], nx + hw, ny, w - hw, hh);
    decodeNode(d, node.quarters[2], nx, ny + hh, hw, h - hh);
    decodeNode(d, node.quarters[3], nx + hw, ny + hh, w - hw, h - hh);
    return;
  }
  const uint8_t* data = d.tile.data.data();
  const int shift = node.flags >> 5;
  for (int y = oy0; y <= oy1; ++y) {
    const int v = y - ny;
    for (int x = ox0; x <= ox1; ++x) {
      const int u = x - nx;
      const int64_t sample = int64_t{v} * w + u;
      int16_t value;
      if (isRaw(node)) {
        value = static_cast<int16_t>(loadLE16(data + node.dataOffset + 2 * sample));
      } else if (isDelta(node)) {
        const int base = static_cast<int16_t>(loadLE16(data + node.dataOffset));
        value = static_cast<int16_t>(static_cast<uint16_t>(base + (data[node.dataOffset + 2 + sample] << shift)));
      } else {
        value = planeValue(node, u, v, w, h);
      }
      storeLE16(d.image.GetPixelAddress(d.imageX + x - d.sx0, d.imageY + y - d.sy0), static_cast<uint16_t>(value));
    }
  }
}

int wrapColumn(int x, int size) {
  const int r = x % size;
  return r < 0 ? r + size : r;
}

}  // namespace

bool parseQuadTreeTile(const uint8_t* bytes, size_t size, SQuadTreeTile& tile) {
  const ERead result = parseTile(bytes, size, tile);
  if (result == ERead::kCutShort) std::printf("Unable to read destination file (%s)\n", std::strerror(EIO));
  return result == ERead::kRead;
}

void decodeQuadTreeTile(const SQuadTreeTile& tile, int originX, int originY, int sx0, int sy0, int sx1, int sy1,
                        CImageBuffer& image, int imageX, int imageY) {
  const SDecode d{tile, sx0, sy0, sx1, sy1, image, imageX, imageY};
  decodeNode(d, 0, originX, originY, tile.rootWidth, tile.rootHeight);
}

CPackedDEMDatabase::CPackedDEMDatabase(int aCacheSize) : cacheSize(aCacheSize) {
  VRK_ASSERT(cacheSize);
  tiles.reserve(static_cast<size_t>(cacheSize));
}

SQuadTreeTile* CPackedDEMDatabase::LoadTile(int tileIndex) {
  char name[32];
  std::snprintf(name, sizeof name, "data\\%03x.qtr", tileIndex);
  FILE* file = kegOpen(nullptr, name, "rb");
  if (!file) return nullptr;
  ++tileLoads;
  const int32_t length = kegGetFileSize(nullptr, name);
  // The header tells how much of the file the tile uses; a file that claims
  // more than it has is refused before anything that large is allocated.
  std::vector<uint8_t> bytes;
  uint8_t header[kHeaderBytes];
  const size_t got = length >= 0 ? std::fread(header, 1, kHeaderBytes, file) : 0;
  bytes.assign(header, header + got);
  if (got == kHeaderBytes) {
    const int64_t wanted = static_cast<int64_t>(kHeaderBytes) + kNodeBytes * int64_t{loadLE16(header)} +
                           static_cast<int32_t>(loadLE32(header + 14));
    const int64_t take = std::clamp<int64_t>(wanted, kHeaderBytes, length);
    bytes.resize(static_cast<size_t>(take));
    bytes.resize(kHeaderBytes + std::fread(bytes.data() + kHeaderBytes, 1, bytes.size() - kHeaderBytes, file));
  }
  kegClose(file);

  SQuadTreeTile tile;
  if (!parseQuadTreeTile(bytes.data(), bytes.size(), tile)) return nullptr;
  tile.tileIndex = tileIndex;
  tile.lastUse = useCounter;
  if (static_cast<int>(tiles.size()) < cacheSize) {
    tiles.push_back(std::move(tile));
    return &tiles.back();
  }
  size_t oldest = 0;
  for (size_t i = 1; i < tiles.size(); ++i)
    if (tiles[i].lastUse < tiles[oldest].lastUse) oldest = i;
  tiles[oldest] = std::move(tile);
  return &tiles[oldest];
}

void CPackedDEMDatabase::CopyPiece(int sx0, int sx1, int y0, int y1, int imageX, CImageBuffer& image) {
  ++useCounter;
  std::vector<int> wanted;
  for (int row = y0 / kTileSize; row <= y1 / kTileSize; ++row)
    for (int column = sx0 / kTileSize; column <= sx1 / kTileSize; ++column)
      wanted.push_back(row * kTilesAcross + column);

  auto decode = [&](SQuadTreeTile& tile) {
    tile.lastUse = useCounter;
    const int column = tile.tileIndex % kTilesAcross, row = tile.tileIndex / kTilesAcross;
    decodeQuadTreeTile(tile, column * kTileSize, row * kTileSize, sx0, y0, sx1, y1, image, imageX, 0);
  };
  // Tiles held already first, so that loading the others cannot push out a
  // tile this piece still needs.
  std::vector<int> toLoad;
  for (int index : wanted) {
    auto held = std::find_if(tiles.begin(), tiles.end(), [index](const SQuadTreeTile& t) { return t.tileIndex == index; });
    if (held != tiles.end())
      decode(*held);
    else
      toLoad.push_back(index);
  }
  for (int index : toLoad) {
    if (SQuadTreeTile* tile = LoadTile(index)) decode(*tile);
  }
}

void CPackedDEMDatabase::GetRegion(int x0, int y0, int x1, int y1, CImageBuffer& image) {
  x0 = wrapColumn(x0, kSize);
  x1 = wrapColumn(x1, kSize);
  y0 = std::clamp(y0, 0, kSize - 1);
  y1 = std::clamp(y1, 0, kSize - 1);
  const int rows = y1 - y0 + 1;
  const int columns = x1 >= x0 ? x1 - x0 + 1 : kSize - x0 + x1 + 1;
  VRK_ASSERT(rows > 0);

  std::unique_ptr<uint8_t[]> pixels(new (std::nothrow) uint8_t[static_cast<size_t>(columns) * rows * 2]());
  if (!pixels) VRK_RAISE("No memory to uncompress DEM bitmap", gMsgOutOfMemory);
  image.Attach(std::move(pixels), columns, rows, 2);

  if (x1 >= x0) {
    CopyPiece(x0, x1, y0, y1, 0, image);
  } else {
    CopyPiece(x0, kSize - 1, y0, y1, 0, image);
    CopyPiece(0, x1, y0, y1, kSize - x0, image);
  }
}
