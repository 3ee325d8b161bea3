/*
 * Keeps one ground tile, its corners, two triangle normals and day and night textures, and draws
 * it. Init or Reinit places the tile, loading gives it a texture from the shared tile files, and
 * the Match calls take over corner altitudes from neighbours and renew the normals. Draw tests the
 * normals against the eye, copies the cached corner vertices into engine slots 0 to 3 and sends
 * them through drawGroundCell, once for the ground and again for night lights. The passes share
 * global state such as the active texture and light level, so a texture must be selected before
 * its coordinates are set, and the night pass puts back what it changes. Memory of deleted tiles
 * is kept in lists for reuse.
 */
#include "globe/ground_tile.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>

#include "platform/sanitizer_build.h"

#if ZAV_ADDRESS_SANITIZER
#include <sanitizer/asan_interface.h>
#endif

#include "foundation/errors/vrk_exception.h"
#include "globe/globe_draw_state.h"
#include "globe/ground_polygon.h"
#include "globe/tile_files.h"
#include "platform/assertion.h"
#include "render/images/color_tables.h"
#include "render/video/frame_buffer.h"
#include "render/pipeline/matrix_stack.h"
#include "render/pipeline/pipeline.h"
#include "render/pipeline/scan_convert.h"
#include "render/video/renderer_library.h"
#include "render/images/texture_cache.h"
#include "shell/startup/settings.h"

namespace {

// Lays the name out as selectGroundTexture reads it: 16 bytes from byte 8, filled up with zeros.
// Longer names are cut, so two names with the same first 16 characters give equal records.
void setRecordName(STextureRecord& record, const std::string& name) {
  record.fill(0);
  std::memcpy(record.data() + 8, name.data(), std::min<size_t>(name.size(), 16));
}

std::string lastPart(const std::string& path) {
  const size_t slash = path.find_last_of('\\');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A unit normal (16.16) of the plane through three corners from the corner
// off the diagonal, pointing up; each component truncated after +0.0005.
void triangleNormal(const SPosition& apex, const SPosition& p, const SPosition& q, int32_t out[3]) {
  SVector n = p.VectorFrom(apex).Cross(q.VectorFrom(apex));
  // Flipped when it points down, so the callers may pass the corners in either winding.
  if (n.y < 0.0) n = SVector(-n.x, -n.y, -n.z);
  // Zero when the three corners lie in one line, where no plane is defined.
  const double length = n.Length();
  // Corners that are not numbers (a damaged file) leave the triangle upright
  // rather than making an integer of them.
  if (length == 0.0 || !std::isfinite(length)) {
    out[0] = 0;
    out[1] = 65536;
    out[2] = 0;
    return;
  }
  // Scales the normal to length 1.0 in 16.16; level ground gives exactly (0, 65536, 0).
  const double scale = 65536.0 / length;
  out[0] = static_cast<int32_t>(n.x * scale + 0.0005);
  out[1] = static_cast<int32_t>(n.y * scale + 0.0005);
  out[2] = static_cast<int32_t>(n.z * scale + 0.0005);
}

}  // namespace

// Neighbouring tiles share these corners. A tile reads its own index and the next one on both
// axes, so its array position must be at most kSide - 2.
const EngineVertex& groundCornerVertex(int arrayX, int arrayZ) {
  VRK_ASSERT(arrayX >= 0 && arrayX < SGroundCornerCache::kSide && arrayZ >= 0 && arrayZ < SGroundCornerCache::kSide);
  return gGlobeDrawState.corners.vertices[arrayX][arrayZ];
}

namespace {

// Freed tile memory by block size (one size per kind of tile). Under the
// address checker a kept block is poisoned, so that a freed tile read
// through a stale pointer is still reported.
class CTileBlocks {
 public:
  static constexpr size_t kMostKept = 4096;  // a whole window of tiles

  ~CTileBlocks() {
    // Set before the lists are emptied, so that a tile deleted after this point is refused by Keep
    // and goes to the heap.
    closed_ = true;
    for (SList& list : lists_)
      while (SFree* block = list.head) {
        Unpoison(block, list.size);
        // The link lies inside the block, so it has to be read before the block is freed.
        list.head = block->next;
        ::operator delete(block);
      }
  }

  // Hands out the block freed last. Null when none of that size is kept, and operator new then
  // turns to the heap.
  void* Take(size_t size) {
    SList* list = Find(size);
    if (!list || !list->head) return nullptr;
    SFree* block = list->head;
    Unpoison(block, size);
    list->head = block->next;
    --list->count;
    return block;
  }

  // False when the block is not kept: the heap takes it back.
  bool Keep(void* memory, size_t size) {
    // A block must be able to hold the link that is written into it while it waits.
    if (closed_ || size < sizeof(SFree)) return false;
    SList* list = Find(size);
    if (!list) {
      for (SList& free : lists_)
        if (free.size == 0) {
          free.size = size;
          list = &free;
          break;
        }
      if (!list) return false;
    }
    if (list->count >= kMostKept) return false;
    auto* block = static_cast<SFree*>(memory);
    block->next = list->head;
    list->head = block;
    ++list->count;
    Poison(block, size);
    return true;
  }

 private:
  // Written over the start of the freed tile itself, so the lists need no memory of their own.
  struct SFree {
    SFree* next;
  };
  struct SList {
    size_t size = 0;
    SFree* head = nullptr;
    size_t count = 0;
  };

  SList* Find(size_t size) {
    for (SList& list : lists_)
      if (list.size == size) return &list;
    return nullptr;
  }
  // The link stays readable; the rest of the block is poisoned.
  static void Poison([[maybe_unused]] SFree* block, [[maybe_unused]] size_t size) {
#if ZAV_ADDRESS_SANITIZER
    __asan_poison_memory_region(reinterpret_cast<char*>(block) + sizeof(SFree), size - sizeof(SFree));
#endif
  }
  static void Unpoison([[maybe_unused]] SFree* block, [[maybe_unused]] size_t size) {
#if ZAV_ADDRESS_SANITIZER
    __asan_unpoison_memory_region(block, size);
#endif
  }

  std::array<SList, 8> lists_;
  bool closed_ = false;  // gone at program end: blocks freed later go to the heap
};

CTileBlocks gTileBlocks;

}  // namespace

void* CGroundTile::operator new(size_t size) {
  // A reused block is not cleared and may still hold bytes of the earlier tile, so the constructor
  // has to set whatever is read later.
  if (void* block = gTileBlocks.Take(size)) return block;
  return ::operator new(size);
}

void* CGroundTile::operator new(size_t size, const std::nothrow_t&) noexcept {
  if (void* block = gTileBlocks.Take(size)) return block;
  return ::operator new(size, std::nothrow);
}

// The size picks the list, so it must be the one operator new was given; a block filed under a
// wrong size would later be handed out for a tile that does not fit.
void CGroundTile::operator delete(void* block, size_t size) noexcept {
  if (!block || gTileBlocks.Keep(block, size)) return;
  ::operator delete(block);
}

// The language calls this form only when a constructor throws after the nothrow new. No size is
// known here, so the block goes to the heap, where blocks from the lists came from as well.
void CGroundTile::operator delete(void* block, const std::nothrow_t&) noexcept { ::operator delete(block); }

CGroundTile::CGroundTile() = default;
CGroundTile::~CGroundTile() = default;

void CGroundTile::Init(const SGroundTileInfo& info) {
  key_ = SGroundTileKey(info.x, info.z);
  arrayX_ = info.arrayX;
  arrayZ_ = info.arrayZ;
  // The info lists its corners as SW, SE, NW, NE, while the drawing slots run round the tile as
  // SW, SE, NE, NW. Keep the two orders apart.
  corners_[kSouthWest] = info.corners[0];
  corners_[kSouthEast] = info.corners[1];
  corners_[kNorthWest] = info.corners[2];
  corners_[kNorthEast] = info.corners[3];
  std::memcpy(normals_, info.normals, sizeof normals_);
  // The folder follows the tile.
  if (!pathGiven_) texturePath_.clear();
  const SPosition& sw = corners_[kSouthWest];
  const SPosition& se = corners_[kSouthEast];
  centre_.latitude = (sw.latitude + corners_[kNorthWest].latitude) / 2.0;
  // Midway along the south edge, also for the last column whose east edge
  // lies at longitude 0.
  centre_.longitude = sw.longitude.value() + wrapLongitudeDifference(se.longitude.value() - sw.longitude.value()) / 2.0;
  CentreOnCornerElevations();
  const SVector edge = se.VectorFrom(sw);
  // The horizontal length of the south edge; height is left out. DrawTriangles passes it on as the
  // side length that decides the fog subdivision.
  width_ = std::sqrt(edge.x * edge.x + edge.z * edge.z);
}

// Moves the tile but keeps its corner altitudes. The normals are taken from info and not
// recomputed from the altitudes kept.
void CGroundTile::Reinit(const SGroundTileInfo& info) {
  double elevations[4];
  for (int i = 0; i < 4; ++i) elevations[i] = corners_[i].altitude;
  Init(info);
  for (int i = 0; i < 4; ++i) corners_[i].altitude = elevations[i];
  // Init has centred the tile on the altitudes of info, so the centre is set again from the
  // restored ones.
  CentreOnCornerElevations();
}

void CGroundTile::CentreOnCornerElevations() {
  centre_.altitude = (corners_[0].altitude + corners_[1].altitude + corners_[2].altitude + corners_[3].altitude) / 4.0;
}

// One folder holds a block of 64 by 64 tiles, and the block numbers wrap at 256. Tile (130, 6400)
// lies in block (2, 100), which gives DATA\D002100\. The 13 reserved characters are this folder's
// length, and more leaves room for the file name.
void CGroundTile::AssignGlobeTileFolder(std::string& out, size_t more) const {
  out.clear();
  out.reserve(13 + more);
  out += "DATA\\";
  AppendFolderName(out, (key_.x / 64) & 255, (key_.z / 64) & 255);
}

// Writes three digits for each number with leading zeros, so both must lie in 0..999; the caller's
// mask keeps them to 0..255. For 37 the digits are 0, 3 and 7.
void CGroundTile::AppendFolderName(std::string& out, int a, int b) {
  const char name[9] = {'D',
                        static_cast<char>('0' + a / 100),
                        static_cast<char>('0' + a / 10 % 10),
                        static_cast<char>('0' + a % 10),
                        static_cast<char>('0' + b / 100),
                        static_cast<char>('0' + b / 10 % 10),
                        static_cast<char>('0' + b % 10),
                        '\\',
                        '\0'};
  out.append(name, 8);
}

void CGroundTile::SetTexture(const char* name) {
  if (!name) VRK_RAISE("Null passed to SetTexture())", gMsgUnexpectedError);
  if (!*name) VRK_RAISE("Null name passed to SetTexture())", gMsgUnexpectedError);
  const std::string_view text(name);
  // A name without a dot marks the tile as untextured; the earlier name, path and record are left
  // as they were.
  if (text.find('.') == std::string_view::npos) {
    untextured_ = 1;
    return;
  }
  untextured_ = 0;
  const size_t slash = text.find_last_of('\\');
  // Each name is taken from the one set before it, so that a name given out
  // of this tile's own strings is read before it changes.
  if (slash != std::string_view::npos) {
    // A name with a folder is kept as the full path, and its last part becomes the texture name.
    // Without a folder the path is cleared, so that TexturePath derives it from the tile's key.
    texturePath_.assign(text);
    textureName_.assign(texturePath_, slash + 1);
    pathGiven_ = true;
  } else {
    textureName_.assign(text);
    texturePath_.clear();
    pathGiven_ = false;
  }
  // The record has to follow every change of name, since the texture is selected by record and
  // path together.
  setRecordName(dayRecord_, textureName_);
}

// Unlike SetTexture this does not touch untextured_, so a tile marked untextured stays so.
void CGroundTile::SetTextureNameAndPath(const std::string& name, const std::string& path) {
  textureName_ = name;
  texturePath_ = path;
  pathGiven_ = true;
  setRecordName(dayRecord_, name);
}

// An empty path means no night texture; SelectNightTexture tests for it.
void CGroundTile::SetNightTexture(const std::string& path) {
  nightPath_ = path;
  setRecordName(nightRecord_, lastPart(path));
}

void CGroundTile::GetTextureData(STextureRecord& record, std::string& name) const {
  record = dayRecord_;
  name = textureName_;
}

std::string CGroundTile::GetTextureName() const { return textureName_; }
std::string CGroundTile::GetTexturePath() const { return TexturePath(); }

const std::string& CGroundTile::TexturePath() const {
  // Built at the first request and then kept until Init or SetTexture clears it. The result refers
  // to the tile's own string, so a caller must not hold it across a change of texture or place.
  if (!pathGiven_ && texturePath_.empty() && !textureName_.empty()) {
    AssignGlobeTileFolder(texturePath_, textureName_.size());
    texturePath_ += textureName_;
  }
  return texturePath_;
}
void CGroundTile::PrepareFrame() {}
void CGroundTile::Unused() {}

double CGroundTile::GetCellHeight() const {
  return (corners_[kNorthWest].latitude - corners_[kSouthWest].latitude) / GetTilesZ();
}

double CGroundTile::GetCellWidth() const {
  // The difference is wrapped so that a tile whose east edge lies at longitude 0 still gets its
  // true width.
  return wrapLongitudeDifference(corners_[kSouthEast].longitude.value() - corners_[kSouthWest].longitude.value()) /
         GetTilesX();
}

double CGroundTile::GetElevation(const SPosition& position) const {
  return cornerElevation(position, corners_[kSouthWest], corners_[kSouthEast], corners_[kNorthEast],
                         corners_[kNorthWest], key_.x, key_.z);
}

void CGroundTile::GetNormal(SVector& out, const SPosition& position) const {
  cornerNormal(out, position, corners_[kSouthWest], corners_[kSouthEast], corners_[kNorthEast], corners_[kNorthWest],
               key_.x, key_.z);
}

void CGroundTile::ResolveTextureIndex() { textureIndex_ = addTexture(textureName_); }

void CGroundTile::Load() {
  LoadAltitudes();
  LoadTexture();
}

void CGroundTile::LoadAltitudes() {
  // No altitudes are read in this class; the call only insists on an open source. Load makes it
  // first, so a failure here leaves the texture reference unread.
  if (!gTileFiles.AltitudeSource()) VRK_RAISE("LoadAltitudes: altitude file is not open", gMsgUnexpectedError);
}

namespace {

// The tile's own texture index from the reference file.
int32_t readTextureIndex() {
  STileFiles& f = gTileFiles;
  // Accepts the two forms that SaveTexture writes: a 32-bit integer in binary files, a decimal
  // number on its own line in text files.
  if (f.Binary()) return readTileInt32(f.ReferenceSource(), f.referencePath, "the texture reference");
  STileLine line;
  readTileLine(f.ReferenceSource(), f.referencePath, "the texture reference", line);
  long value = 0;
  parseTileIntegers(line, &value, 1, f.referencePath, "the texture reference");
  // Long is wider than 32 bits on some platforms, so the value is checked before it is narrowed.
  if (value < INT32_MIN || value > INT32_MAX)
    VRK_RAISE_F(gMsgUnexpectedError, "Error while reading the texture reference from %s", f.referencePath.c_str());
  return static_cast<int32_t>(value);
}

}  // namespace

void CGroundTile::LoadTexture() {
  const int32_t index = readTextureIndex();
  // Only the upper end is an error. A negative index is valid and means a tile without a texture;
  // it is stored as -1 whatever its value was.
  if (index >= static_cast<int32_t>(gTileFiles.textures.size()))
    VRK_RAISE("Bad texture reference", gMsgUnexpectedError);
  if (index >= 0) {
    SetTexture(gTileFiles.textures[static_cast<size_t>(index)].c_str());
    // Kept even when SetTexture finds a name without a dot and marks the tile untextured, so that
    // SaveTexture writes the same index back.
    textureIndex_ = index;
  } else {
    textureIndex_ = -1;
    untextured_ = 1;
  }
}

void CGroundTile::Save() {
  SaveAltitudes();
  SaveTexture();
}

void CGroundTile::SaveAltitudes() {
  // The counterpart of LoadAltitudes: it writes nothing and only insists on an open file.
  if (!gTileFiles.altitudeFile) VRK_RAISE("SaveAltitudes: altitude file is not open", gMsgUnexpectedError);
}

void CGroundTile::SaveTexture() {
  const STileFiles& f = gTileFiles;
  if (f.Binary())
    writeTileInt32(f.referenceFile, f.referencePath, textureIndex_);
  else
    writeTileText(f.referenceFile, f.referencePath, std::to_string(textureIndex_) + "\n");
}

int CGroundTile::GetTilesX() const { return 1; }
int CGroundTile::GetTilesZ() const { return 1; }
// Ignored: this class has one cell per tile, as GetCellCount, GetTilesX and GetTilesZ report.
void CGroundTile::SetCellCount(int, int) {}

void CGroundTile::GetCellCount(int& x, int& z) const {
  x = 1;
  z = 1;
}

int CGroundTile::GetTileKind() const { return 0; }

// The north neighbour's south edge is this tile's north edge. Taking over its altitudes closes the
// gap between the two, and the normals must then be renewed because the triangles have tilted.
// Only this tile changes, so the neighbour's altitudes win. The other Match calls work the same
// way.
void CGroundTile::MatchNorthNeighbour(const CGroundTile& tile) {
  corners_[kNorthWest].altitude = tile.corners_[kSouthWest].altitude;
  corners_[kNorthEast].altitude = tile.corners_[kSouthEast].altitude;
  ComputeNormals();
}

void CGroundTile::MatchSouthNeighbour(const CGroundTile& tile) {
  corners_[kSouthWest].altitude = tile.corners_[kNorthWest].altitude;
  corners_[kSouthEast].altitude = tile.corners_[kNorthEast].altitude;
  ComputeNormals();
}

void CGroundTile::MatchWestNeighbour(const CGroundTile& tile) {
  corners_[kSouthWest].altitude = tile.corners_[kSouthEast].altitude;
  corners_[kNorthWest].altitude = tile.corners_[kNorthEast].altitude;
  ComputeNormals();
}

void CGroundTile::MatchEastNeighbour(const CGroundTile& tile) {
  corners_[kSouthEast].altitude = tile.corners_[kSouthWest].altitude;
  corners_[kNorthEast].altitude = tile.corners_[kNorthWest].altitude;
  ComputeNormals();
}

// A diagonal neighbour shares only one corner, so a single altitude is taken over.
void CGroundTile::MatchSouthWestNeighbour(const CGroundTile& tile) {
  corners_[kSouthWest].altitude = tile.corners_[kNorthEast].altitude;
  ComputeNormals();
}

void CGroundTile::MatchSouthEastNeighbour(const CGroundTile& tile) {
  corners_[kSouthEast].altitude = tile.corners_[kNorthWest].altitude;
  ComputeNormals();
}

void CGroundTile::MatchNorthWestNeighbour(const CGroundTile& tile) {
  corners_[kNorthWest].altitude = tile.corners_[kSouthEast].altitude;
  ComputeNormals();
}

void CGroundTile::MatchNorthEastNeighbour(const CGroundTile& tile) {
  corners_[kNorthEast].altitude = tile.corners_[kSouthWest].altitude;
  ComputeNormals();
}

int CGroundTile::GetCellX(const SPosition&) const { return 0; }
int CGroundTile::GetCellZ(const SPosition&) const { return 0; }

void CGroundTile::DrawObjects() {
  SGlobeDisplayList& list = gGlobeDrawState.displayList;
  // One pass over the whole list for each kind, so all entries of kind 4 on this tile come before
  // those of kind 3, and these before kind 2. Within a kind the list's order holds. Other kinds
  // are not drawn from here.
  for (int kind : {4, 3, 2}) {
    for (int i = 0; i < list.count; ++i) {
      SDisplayListItem* item = list.order[i];
      if (item && item->kind == kind && item->tile == key_) drawDisplayListEntry(*item);
    }
  }
}

void CGroundTile::PreloadTexture() {
  if (!untextured_) preloadTexture(TexturePath().c_str());
}

void CGroundTile::ComputeNormals() {
  const SPosition& sw = corners_[kSouthWest];
  const SPosition& se = corners_[kSouthEast];
  const SPosition& ne = corners_[kNorthEast];
  const SPosition& nw = corners_[kNorthWest];
  // The first argument is the corner off the diagonal, the other two are its ends. The split must
  // agree with drawGroundCell, which expects the north edge's triangle in normals_[0] and the
  // south edge's in normals_[1].
  if (OddParity()) {
    triangleNormal(sw, nw, se, normals_[1]);  // (NW, SW, SE), the south edge
    triangleNormal(ne, se, nw, normals_[0]);  // (SE, NE, NW), the north edge
  } else {
    triangleNormal(nw, ne, sw, normals_[0]);  // (NE, NW, SW), the north edge
    triangleNormal(se, sw, ne, normals_[1]);  // (SW, SE, NE), the south edge
  }
}

void CGroundTile::SetPerspectiveLevel(int a, int b, int c, int d) {
  int valid = 0;
  int32_t top = 0, bottom = 0;
  for (int slot : {a, b, c, d}) {
    const EngineVertex& v = gEngineVertices[slot];
    // Clipped corners are left out of the spread; with fewer than three others the level falls
    // back to 0xFFFF.
    if (vertexClipped(v)) continue;
    const int32_t row = v.sy >> 16;
    if (valid == 0) top = bottom = row;
    top = std::min(top, row);
    bottom = std::max(bottom, row);
    ++valid;
  }
  // The spread in rows against a reference height of 32 rows, 16.16.
  const int64_t level = std::max<int64_t>(0, (static_cast<int64_t>(bottom - top) << 16) / 32);
  // A tile 8 rows high gets 8 * 65536 / 32 = 16384. From 32 rows upward the quotient reaches
  // 0x10000 and the level is held at 0xFFFF.
  setPerspectiveLevel(level < 0x10000 && valid > 2 ? static_cast<int32_t>(level) : 0xFFFF);
}

int CGroundTile::IntersectSegment(const SPosition& start, const SPosition& end, SGroundRay& ray) {
  SGroundTileInfo info;
  GetTileInfo(info);
  return segmentHitsTile(start, end, info, ray);
}

// For the four listed sides low times side is always 512, so with 256 units across the texture the
// square lies two texels inside the edge: 8 * 64 / 256 = 2. Other sides get a wider margin of 32
// units. The shift makes the values 16.16.
void CGroundTile::TextureSquare(int side, int32_t& low, int32_t& high) {
  switch (side) {
    case 32: low = 16, high = 240; break;
    case 64: low = 8, high = 248; break;
    case 128: low = 4, high = 252; break;
    case 256: low = 2, high = 254; break;
    default: low = 32, high = 224; break;
  }
  low <<= 16;
  high <<= 16;
}

// The slots are SW, SE, NE, NW. The square depends on the side of the active texture, so this must
// follow the selection and be repeated when another texture is selected.
void CGroundTile::SetTextureCoordinates(int a, int b, int c, int d) {
  int32_t low = 0, high = 0;
  TextureSquare(gActiveTexture.side, low, high);
  // The texture's top row lies at the north edge, its left column at the west.
  gEngineVertices[a].u = low, gEngineVertices[a].v = high;
  gEngineVertices[b].u = high, gEngineVertices[b].v = high;
  gEngineVertices[c].u = high, gEngineVertices[c].v = low;
  gEngineVertices[d].u = low, gEngineVertices[d].v = low;
}

// Uses the corner order that Init reads, so the result can be passed back to Init.
void CGroundTile::GetTileInfo(SGroundTileInfo& out) const {
  out.x = key_.x;
  out.z = key_.z;
  out.arrayX = arrayX_;
  out.arrayZ = arrayZ_;
  out.corners[0] = corners_[kSouthWest];
  out.corners[1] = corners_[kSouthEast];
  out.corners[2] = corners_[kNorthWest];
  out.corners[3] = corners_[kNorthEast];
  std::memcpy(out.normals, normals_, sizeof out.normals);
}

bool CGroundTile::UnderCursor(SPosition& cursor) const {
  if (!globeCursorPosition(cursor)) return false;
  return CGlobe::GroundTileIndexX(cursor) == key_.x && CGlobe::GroundTileIndexZ(cursor) == key_.z;
}

void CGroundTile::AdvanceBlink() {
  SGlobeDrawState& s = gGlobeDrawState;
  s.blinkCounter += globeFrameTime();
  // The counter and phase are global, so the blink goes on evenly when the cursor moves to another
  // tile. A long frame may flip the phase more than once: from 0x9000 two steps leave 0x1000 and
  // the phase as it was.
  while (s.blinkCounter > 0x4000) {
    s.blinkCounter -= 0x4000;
    s.blinkPhase = !s.blinkPhase;
  }
}

void CGroundTile::DrawOutline(const int slots[4], int colour) {
  // The colour index is repeated in all four bytes, so 0xF9 becomes 0xF9F9F9F9.
  gColor = 0x01010101u * static_cast<uint32_t>(colour & 255);
  for (int i = 0; i < 4; ++i) draw3DLine(gEngineVertices[slots[i]], gEngineVertices[slots[(i + 1) % 4]]);
}

bool CGroundTile::SelectDayTexture() {
  if (untextured_) return false;
  return selectGroundTexture(dayRecord_.data(), TexturePath().c_str());
}

bool CGroundTile::SelectNightTexture() {
  // False simply means that there is no night pass: no texture set, light state 1, or the 0x2 bit
  // of useNightLights off.
  if (nightPath_.empty() || globeLightState() == 1 || (useNightLights & 0x2) == 0) return false;
  return selectGroundTexture(nightRecord_.data(), nightPath_.c_str());
}

// Replaces the globe's light level, so that the night texture is not dimmed with the ground.
// shadeAndDrawPolygon turns 0x1000 into a shade of 512 and 0xFFFF into 4351. The caller must hand
// the returned level to EndNightPass, or the tiles drawn next would keep this light.
int32_t CGroundTile::BeginNightPass() {
  const int32_t saved = gGlobeDrawState.lightLevel;
  const bool eightBit = !rendererIsActive() && gFrameBuffer.bitsPerPixel == 8;
  gGlobeDrawState.lightLevel = eightBit ? 0x1000 : 0xFFFF;
  return saved;
}

void CGroundTile::EndNightPass(int32_t savedLevel) { gGlobeDrawState.lightLevel = savedLevel; }

void CGroundTile::DrawTriangles(const int32_t slots[4], bool textured, bool blend) {
  SGroundPolygonTemplate drawTemplate;
  drawTemplate.textured = textured;
  drawTemplate.blend = blend;
  // In the order of the slots, SW, SE, NE, NW, as drawGroundCell pairs the two arrays by index.
  const float altitudes[4] = {static_cast<float>(corners_[kSouthWest].altitude),
                              static_cast<float>(corners_[kSouthEast].altitude),
                              static_cast<float>(corners_[kNorthEast].altitude),
                              static_cast<float>(corners_[kNorthWest].altitude)};
  drawGroundCell(key_.x, key_.z, slots, normals_, drawTemplate, altitudes, static_cast<int32_t>(width_ * 256.0));
}

void CGroundTile::Draw(const SPosition& viewer) {
  SGlobeDrawState& state = gGlobeDrawState;
  // Backface test from the corner on the diagonal.
  const SPosition& eyeCorner = OddParity() ? corners_[kNorthWest] : corners_[kSouthWest];
  // A corner on the diagonal lies in the planes of both triangles, so one eye offset serves both
  // tests, with a plane distance of 0.
  const SVector eye = viewer.VectorFrom(eyeCorner);
  const SIntVector savedEye = gModelEye;
  gModelEye = {static_cast<int32_t>(eye.x * 256.0), static_cast<int32_t>(eye.y * 256.0),
               static_cast<int32_t>(eye.z * 256.0)};
  const bool first = facetVisible({normals_[0][0], normals_[0][1], normals_[0][2], 0});
  const bool second = facetVisible({normals_[1][0], normals_[1][1], normals_[1][2], 0});
  gModelEye = savedEye;
  // The tile is skipped only when both triangles face away; if either is visible, both are
  // submitted.
  if (!first && !second) {
    ++state.tilesCulled;
    return;
  }

  const int32_t slots[4] = {0, 1, 2, 3};
  // Copies, because drawing writes light and fog into the slots while neighbouring tiles still
  // need the cached corners unchanged.
  gEngineVertices[0] = groundCornerVertex(arrayX_, arrayZ_);
  gEngineVertices[1] = groundCornerVertex(arrayX_ + 1, arrayZ_);
  gEngineVertices[2] = groundCornerVertex(arrayX_ + 1, arrayZ_ + 1);
  gEngineVertices[3] = groundCornerVertex(arrayX_, arrayZ_ + 1);

  bool drawn = false;
  if (!untextured_) {
    SetPerspectiveLevel(0, 1, 2, 3);
    if (SelectDayTexture()) {
      ++state.texturesUsed;
      SetTextureCoordinates(0, 1, 2, 3);
      DrawTriangles(slots, true, false);
      drawn = true;
    }
  }
  // Reached by untextured tiles and by those whose day texture could not be selected. If the
  // default texture fails as well, the ground is drawn without one.
  if (!drawn) {
    const bool textured = selectDefaultGroundTexture();
    // The qualified name takes this class's own mapping over the whole tile, whatever a derived
    // class may put in its place.
    if (textured) CGroundTile::SetTextureCoordinates(0, 1, 2, 3);
    DrawTriangles(slots, textured, false);
  }

  // Selecting the night texture replaces the active one, so it has to wait until the ground has
  // been drawn.
  if (SelectNightTexture()) {
    const int32_t savedLevel = BeginNightPass();
    const int32_t savedTranslucency = gTranslucency;
    const int32_t savedBlend = gBlendMode;
    setTranslucency(0x8000);
    setBlendMode(1);
    // Set again because the night texture may have another side than the one just drawn, and so
    // another inset.
    SetTextureCoordinates(0, 1, 2, 3);
    DrawTriangles(slots, true, true);
    gTranslucency = savedTranslucency;
    gBlendMode = savedBlend;
    EndNightPass(savedLevel);
  }

  SPosition cursor;
  if (globeEditObjectExists() && UnderCursor(cursor)) {
    // Advanced whenever the cursor is on the tile in edit mode, even with the outline option off,
    // so the phase keeps running.
    AdvanceBlink();
    if (state.blinkPhase && state.tileOutlineOption) DrawOutline(slots, 0xFF);
  }
  if (highlight_) DrawOutline(slots, 0xF9);
  // The level belongs to this tile's texture; the objects drawn after it keep
  // their affine spans.
  setPerspectiveLevel(0);
}
