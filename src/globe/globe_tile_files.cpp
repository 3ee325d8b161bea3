// The five files of a half tile (.typ, .alt, .al2, .tex, .ref): reading
// them into a quadrant of the window, building generic tiles where a half
// tile has none, and saving the window's half tiles.
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string_view>

#include "foundation/archives/keg_file_stream.h"
#include "foundation/archives/keg_manager.h"
#include "foundation/errors/vrk_exception.h"
#include "globe/altitude_detail_tile.h"
#include "globe/altitude_image_cache.h"
#include "globe/globe.h"
#include "globe/globe_draw_state.h"
#include "globe/globe_raw_image.h"
#include "globe/globe_tile_piece.h"
#include "globe/ground_tile.h"
#include "globe/texture_detail_tile.h"
#include "globe/tile_files.h"
#include "platform/path.h"

namespace {

// Ground tiles along one side of a half tile. The window holds two half tiles each way, so
// quadrant (i, j) starts at place (32 * i, 32 * j), and a file set describes 32 * 32 = 1024 tiles.
constexpr int kHalf = 32;
constexpr size_t kLongestTextureName = 23;
// Feet either way; far beyond any terrain, well inside what the drawing and
// the queries take.
constexpr float kLargestElevation = 1.0e6f;

// Entries must be in upper case, since the comparison raises only the letters of the name it is
// given.
constexpr std::string_view kGenericTextures[] = {"FARM.RAW", "FOREST.RAW", "MOUNTAIN.RAW",
                                                 "DESSERT.RAW", "ICE.RAW", "WATER.RAW"};

// Whatever the letter case; most names differ from all six in length.
bool isGenericTextureName(const std::string& name) {
  for (const std::string_view generic : kGenericTextures) {
    if (generic.size() != name.size()) continue;
    size_t i = 0;
    while (i < name.size() && std::toupper(static_cast<unsigned char>(name[i])) == generic[i]) ++i;
    if (i == name.size()) return true;
  }
  return false;
}

// Never returns, so callers go on to use the file or bytes without a further test.
[[noreturn]] void fileFailure(const char* message, const std::string& path) {
  VRK_RAISE_F(gMsgUnexpectedError, "%s %s", message, path.c_str());
}

// A data name opened for reading from the first mounted archive that holds
// it, else from the disk; for writing always on the disk. Names match
// whatever the letter case of their parts. A member is handed out as a copy
// of its own, so that the readers meet its end where the file would end,
// not the next member's bytes.
FILE* openDataFile(const std::string& name, const char* mode) {
  // A member that the archives list but that cannot be read gives null; the disk is not tried in
  // its place.
  if (mode[0] == 'r' && gKegManager && gKegManager->contains(name.c_str())) {
    std::string bytes;
    if (!kegReadWholeFile("", name.c_str(), bytes)) return nullptr;
    FILE* copy = std::tmpfile();
    if (!copy) return nullptr;
    // The copy is rewound so that the caller reads from its first byte. A tmpfile is deleted by
    // the library when it is closed, so the caller needs only fclose.
    if (std::fwrite(bytes.data(), 1, bytes.size(), copy) != bytes.size() || std::fseek(copy, 0, SEEK_SET) != 0) {
      std::fclose(copy);
      return nullptr;
    }
    return copy;
  }
  return std::fopen(platform::resolvePath(name).c_str(), mode);
}

// Closes a file when the scope ends.
struct SFileCloser {
  // Refers to the caller's pointer rather than copying it. Code that closes the file earlier must
  // set that pointer to null, as finishFile does, or the file would be closed twice.
  FILE*& file;
  ~SFileCloser() {
    if (file) std::fclose(file);
    file = nullptr;
  }
};

// The numbers are the kinds stored in the .typ file, so they must agree with what GetTileKind
// returns when SaveHalfTile writes them. Out of memory gives null, which the caller has to test;
// an unknown kind throws.
CGroundTile* newTileOfKind(int kind) {
  switch (kind) {
    case 0: return new (std::nothrow) CGroundTile;
    case 1: return new (std::nothrow) CAltitudeDetailTile;
    case 2: return new (std::nothrow) CTextureDetailTile;
    case 3: return new (std::nothrow) CGlobeTilePiece;
    default: VRK_RAISE("Unknown tile type read from file", gMsgUnexpectedError);
  }
}

}  // namespace

// The shared list is emptied before the first line is read and filled only after the last name has
// passed. A failure halfway therefore leaves an empty list, not part of one.
void loadTextureList(STileSource source, const std::string& path) {
  if (!source) VRK_RAISE("Null file pointer passed to loadTextureList", gMsgUnexpectedError);
  gTileFiles.textures.clear();
  const std::string countLine = readTileLine(source, path, "the texture count");
  long count = 0;
  parseTileIntegers(countLine.c_str(), &count, 1, path, "the texture count");
  // Checked before the loop, so a damaged count cannot drive it. Zero is accepted and gives an
  // empty list.
  if (count < 0 || count > STileFiles::kMaxTextures)
    VRK_RAISE_F(gMsgUnexpectedError, "Bad texture count %ld in %s", count, path.c_str());
  std::vector<std::string> names;
  for (long i = 0; i < count; ++i) {
    std::string name = readTileLine(source, path, "a texture name");
    while (!name.empty() && std::isspace(static_cast<unsigned char>(name.back()))) name.pop_back();
    size_t first = 0;
    while (first < name.size() && std::isspace(static_cast<unsigned char>(name[first]))) ++first;
    name.erase(0, first);
    // Tested after the blanks are trimmed, so a line of blanks counts as empty and is refused,
    // while blanks around a name do not count towards the 23 characters.
    if (name.empty() || name.size() > kLongestTextureName || !platform::isConfinedName(name))
      VRK_RAISE_F(gMsgUnexpectedError, "Bad texture name in %s", path.c_str());
    names.push_back(name);
  }
  gTileFiles.textures = std::move(names);
}

void saveTextureList(const std::string& path) {
  FILE* file = openDataFile(path, "w");
  if (!file) fileFailure("texture name path not found", path);
  SFileCloser closer{file};
  writeTileText(file, path, std::to_string(gTileFiles.textures.size()) + "\n");
  for (const std::string& name : gTileFiles.textures) writeTileText(file, path, name + "\n");
  // Flushed here, where a write error can still be told; the closer ignores the result of fclose.
  if (std::fflush(file) != 0) fileFailure("Error while writing", path);
}

void CGlobe::SetGenericTexture(const char* name, CGroundTile& tile) const {
  const std::string path = std::string("art\\") + name;
  tile.SetTextureNameAndPath(name, path);
  // A file that is missing or empty marks the tile untextured, though it keeps the name and path.
  tile.SetUntextured(kegGetFileSize("art", name) < 1);
}

// Picks the night texture in a fixed order: the day texture's own night version from an archive,
// then the common one for tiles built without files whose type code is 1, then none. The day
// texture must be set first, because the night name is made from its path.
void CGlobe::ApplyNightTexture(CGroundTile& tile, bool builtWithoutFiles, const CTileTypeRawImage* image) const {
  // Only a mounted archive holds night textures of the day ones.
  if (gKegManager && gKegManager->getArchiveCount() > 0) {
    const std::string day = tile.GetTexturePath();
    const size_t dot = day.find('.');
    if (!day.empty() && dot != std::string::npos) {
      std::string night;
      night.reserve(dot + 5);
      // The part before the first dot is kept: "art\22as1.raw" becomes "art\22as1n.raw". The five
      // characters added are those allowed for in the reserve.
      night.append(day, 0, dot).append("n.raw");
      if (gKegManager->contains(night.c_str())) {
        tile.SetNightTexture(night);
        return;
      }
    }
  }
  if (builtWithoutFiles && image && (image->GetTileType(tile.GetKey().x, tile.GetKey().z) & 0xFF) == 1) {
    tile.SetNightTexture("nitelite.raw");
    return;
  }
  tile.SetNightTexture("");
}

// Fills one quadrant with plain tiles made from the databases: (ax0, az0) is its first place in
// the window, (firstX, firstZ) its first ground tile in the world. LoadHalfTile uses it both when
// a half tile has no files and when its files fail.
void CGlobe::BuildWorldTiles(int ax0, int az0, int firstX, int firstZ) {
  CGlobeImageWindow& heights = gAltitudeImageCache.GetWindow(firstX / kHalf, firstZ / kHalf);
  CTileTypeRawImage image;
  if (tileTypeDatabase_) image.LoadHalfTile(*tileTypeDatabase_, firstX / kHalf, firstZ / kHalf);
  for (int x = 0; x < kHalf; ++x)
    for (int z = 0; z < kHalf; ++z) {
      const int gx = (firstX + x) & 16383, gz = (firstZ + z) & 16383;
      std::unique_ptr<CGroundTile> tile(new (std::nothrow) CGroundTile);
      if (!tile) VRK_RAISE("No memory for new world tile", gMsgOutOfMemory);
      tile->SetGeneric(true);
      SGroundTileInfo info;
      GetGroundTileInfo(gx, gz, info);
      double sw = 0, se = 0, ne = 0, nw = 0;
      heights.GetCornerHeights(gx, gz, sw, se, ne, nw);
      // GetCornerHeights answers in the order south-west, south-east, north-east, north-west, but
      // the corners array puts north-west at 2 and north-east at 3. The last two therefore cross
      // over here.
      info.corners[0].altitude = sw;
      info.corners[1].altitude = se;
      info.corners[2].altitude = nw;
      info.corners[3].altitude = ne;
      tile->Init(info);
      tile->ComputeNormals();
      char name[32] = {};
      // The name comes first: SetGenericTexture makes the day path from it, and ApplyNightTexture
      // makes the night path from the day path.
      image.ChooseTextureName(name, sizeof name, gx, gz);
      SetGenericTexture(name, *tile);
      ApplyNightTexture(*tile, true, &image);
      // The window takes the tile over here. Until then the unique_ptr frees it if one of the
      // steps above throws.
      PutTile(ax0 + x, az0 + z, tile.release());
    }
  image.window.Free();
  UpdateElevationRange();
}

// Makes the 1024 tiles of a quadrant from the .typ records, which carry no position: x is the
// outer loop and z the inner one, as in SaveHalfTile. In format 2 a record is three bytes (kind,
// cells along x, cells along z), otherwise a line of text.
void CGlobe::LoadTypeFile(const std::string& path, int ax0, int az0, int firstX, int firstZ) {
  const bool binary = fileFormat_ == 2;
  // LoadHalfTile has taken the file into memory while finding it.
  STileBytes& bytes = gTileFiles.fileBytes;
  // The same buffer serves .typ, .alt and .tex in turn, so each use gives it up at the end of its
  // own scope, also when a read throws.
  STileBytesRelease release{bytes};
  if (!bytes.held) fileFailure("tileTypeFile not found", path);
  for (int x = 0; x < kHalf; ++x)
    for (int z = 0; z < kHalf; ++z) {
      int kind = 0, cellsX = 1, cellsZ = 1;
      if (binary) {
        int8_t record[3];
        readTileBytes(bytes, path, record, sizeof record, "a tile type");
        kind = record[0];
        cellsX = record[1];
        cellsZ = record[2];
      } else {
        STileLine line;
        readTileLine(bytes, path, "a tile type", line);
        if (!parseTileTypeLine(line.text, kind, cellsX, cellsZ))
          VRK_RAISE_F(gMsgUnexpectedError, "Error while reading a tile type from %s", path.c_str());
      }
      std::unique_ptr<CGroundTile> tile(newTileOfKind(kind));
      if (!tile) VRK_RAISE("No memory for new ground tile", gMsgOutOfMemory);
      // Plain tiles and pieces have no cell grid and ignore the counts.
      if (kind == 1 || kind == 2) tile->SetCellCount(cellsX, cellsZ);
      SGroundTileInfo info;
      GetGroundTileInfo((firstX + x) & 16383, (firstZ + z) & 16383, info);
      // Places the tile only; its corner elevations follow when LoadHalfTileFiles reads the .alt
      // file.
      tile->Init(info);
      PutTile(ax0 + x, az0 + z, tile.release());
    }
}

// Reads a complete set in an order that matters: .typ creates the tiles, .alt gives them corners,
// and the texture list and the bytes of .al2 and .ref must be in gTileFiles before the tiles load
// themselves. Failures throw, and LoadHalfTile then rebuilds the quadrant.
void CGlobe::LoadHalfTileFiles(int ax0, int az0, int hx, int hz, const CHalfTileFiles& files) {
  const int firstX = (kHalf * hx) & 16383, firstZ = kHalf * hz;
  gTileFiles.format = fileFormat_;
  CTileTypeRawImage image;
  if (tileTypeDatabase_) image.LoadHalfTile(*tileTypeDatabase_, hx, hz);
  CGlobeImageWindow& heights = gAltitudeImageCache.GetWindow(hx, hz);

  LoadTypeFile(files.DataName(".typ"), ax0, az0, firstX, firstZ);

  // .alt: 33 meridian lines of 33 corners, south to north.
  const std::string altPath = files.DataName(".alt");
  if (!files.Hold(".alt", gTileFiles.fileBytes)) fileFailure("half ground tile alt name path not found", altPath);
  {
    STileBytes& bytes = gTileFiles.fileBytes;
    STileBytesRelease release{bytes};
    // Without the flag each value is still read and checked, so a short or damaged file fails
    // either way, but the corners are set to 0.
    const bool keep = TestFlags(kReadElevations);
    // A value that is no number or beyond any terrain would blacken the
    // frame and answer NaN to every query: refused as a short file is.
    auto next = [&](const char* message, bool namePath = true) {
      float value = 0.0f;
      // Compares what is left with the four bytes needed, before the position moves on.
      if (bytes.data.size() - bytes.position < 4) {
        if (!namePath) VRK_RAISE(message, gMsgUnexpectedError);
        fileFailure(message, altPath);
      }
      const auto* b = reinterpret_cast<const uint8_t*>(bytes.data.data() + bytes.position);
      bytes.position += 4;
      // Put together from the low byte up, so the result does not depend on the machine's byte
      // order: 00 00 C8 42 gives 0x42C80000, which is 100.0 feet. The top byte is cast first
      // because shifting it as an int could reach the sign bit.
      const uint32_t bits = b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<uint32_t>(b[3]) << 24);
      std::memcpy(&value, &bits, sizeof value);
      // The finite test is needed beside the limit, since a comparison with NaN is false and would
      // let it through.
      if (!std::isfinite(value) || std::fabs(value) > kLargestElevation)
        fileFailure("Elevation out of range in the alt file", altPath);
      return keep ? static_cast<double>(value) : 0.0;
    };
    auto tile = [&](int x, int z) { return tiles_[ax0 + x][az0 + z]; };
    // The file holds each corner point once: 32 columns of 32 south-west corners and one top value
    // (1056), 32 values for the east edge (1088) and the north-east corner, 1089 floats or 4356
    // bytes in all.
    for (int x = 0; x < kHalf; ++x) {
      for (int z = 0; z < kHalf; ++z)
        tile(x, z)->SetCornerElevation(CGroundTile::kSouthWest, next("Error while reading the alt file (main array)"));
      const double top = next("Error while reading the alt file (extra row value)");
      tile(x, kHalf - 1)->SetCornerElevation(CGroundTile::kNorthWest, top);
      // The top point of column x is also the north-east corner of the tile to the west; column 0
      // has no such tile in this half tile.
      if (x >= 1) tile(x - 1, kHalf - 1)->SetCornerElevation(CGroundTile::kNorthEast, top);
    }
    for (int z = 0; z < kHalf; ++z) {
      const double east = next("Error while reading the alt file (extra column)");
      tile(kHalf - 1, z)->SetCornerElevation(CGroundTile::kSouthEast, east);
      // Likewise, a point on the east edge is the south-east corner of row z and the north-east
      // corner of row z - 1.
      if (z >= 1) tile(kHalf - 1, z - 1)->SetCornerElevation(CGroundTile::kNorthEast, east);
    }
    tile(kHalf - 1, kHalf - 1)
        ->SetCornerElevation(CGroundTile::kNorthEast, next("Error while reading the alt file (upper right corner)", false));
    // Copies the shared points to the other tiles that meet there. Tile (3, 5) takes its
    // north-west corner from (3, 6), its south-east from (4, 5) and its north-east from (4, 6).
    // This waits until the whole file is read, as those tiles come later in it. Tiles on the north
    // and east edges got their outer corners above.
    for (int x = 0; x < kHalf; ++x)
      for (int z = 0; z < kHalf; ++z) {
        CGroundTile* t = tile(x, z);
        if (z < kHalf - 1) t->SetCornerElevation(CGroundTile::kNorthWest, tile(x, z + 1)->GetCorner(CGroundTile::kSouthWest).altitude);
        if (x < kHalf - 1) t->SetCornerElevation(CGroundTile::kSouthEast, tile(x + 1, z)->GetCorner(CGroundTile::kSouthWest).altitude);
        if (x < kHalf - 1 && z < kHalf - 1)
          t->SetCornerElevation(CGroundTile::kNorthEast, tile(x + 1, z + 1)->GetCorner(CGroundTile::kSouthWest).altitude);
      }
  }

  // The tiles read their records from the held bytes of .al2 and .ref.
  STileBytesRelease altitudeRelease{gTileFiles.altitudeBytes};
  // Both buffers stay held until the method ends, because the loop over the tiles below still
  // reads from them.
  STileBytesRelease referenceRelease{gTileFiles.referenceBytes};
  gTileFiles.altitudePath = files.DataName(".al2");
  if (!files.Hold(".al2", gTileFiles.altitudeBytes)) fileFailure("altitude2 path not found", gTileFiles.altitudePath);
  const std::string texPath = files.DataName(".tex");
  {
    STileBytesRelease release{gTileFiles.fileBytes};
    if (!files.Hold(".tex", gTileFiles.fileBytes)) fileFailure("textureNameFile path not found", texPath);
    loadTextureList(gTileFiles.fileBytes, texPath);
  }
  gTileFiles.referencePath = files.DataName(".ref");
  if (!files.Hold(".ref", gTileFiles.referenceBytes))
    fileFailure("textureReferenceFile path not found", gTileFiles.referencePath);

  for (int x = 0; x < kHalf; ++x)
    for (int z = 0; z < kHalf; ++z) {
      CGroundTile& tile = *tiles_[ax0 + x][az0 + z];
      // LoadTypeFile made the tile for this place and the window has not
      // moved since: of all Init sets, only the centre's elevation has to
      // follow the corner elevations read since.
      tile.CentreOnCornerElevations();
      // The places are visited in the same order as by the Save calls in SaveHalfTile; the two
      // loops have to stay alike.
      tile.Load();
      bool generic = false;
      // A tile that names one of the six generic textures is treated as if built from the
      // databases: it gets a name chosen from the tile types, and Init replaces the corners read
      // from .alt with the database heights.
      if (isGenericTextureName(tile.GetTextureName())) {
        generic = true;
        SGroundTileInfo info;
        GetGroundTileInfo(tile.GetKey().x, tile.GetKey().z, info);
        double sw = 0, se = 0, ne = 0, nw = 0;
        heights.GetCornerHeights(info.x, info.z, sw, se, ne, nw);
        info.corners[0].altitude = sw;
        info.corners[1].altitude = se;
        info.corners[2].altitude = nw;
        info.corners[3].altitude = ne;
        char name[32] = {};
        image.ChooseTextureName(name, sizeof name, info.x, info.z);
        SetGenericTexture(name, tile);
        tile.Init(info);
      }
      // Normals come last, when the corners are final for both kinds of tile.
      tile.ComputeNormals();
      // Passing false rules out the common night texture, so here a tile gets either an archive's
      // night version or none.
      ApplyNightTexture(tile, false, generic ? &image : nullptr);
    }
  image.window.Free();
}

// Fills quadrant (i, j) with half tile (hx, hz). Returns 1 when it came from its files and 0 when
// it was built from the databases, whether the files were absent or failed.
int CGlobe::LoadHalfTile(int i, int j, int hx, int hz) {
  const int ax0 = 32 * i, az0 = 32 * j;
  char folder[32], stem[8];
  // Two half tiles each way share a folder, and the low bits pick the file stem: half tile (5,
  // 258) is "DATA\d002129" with stem "g10".
  std::snprintf(folder, sizeof folder, "DATA\\d%03d%03d", (hx / 2) & 255, (hz / 2) & 255);
  std::snprintf(stem, sizeof stem, "g%d%d", hx & 1, hz & 1);
  // Belongs to the quadrant's new contents, so a mark left by the half tile there before must not
  // stop this one from being saved.
  damaged_[i][j] = false;
  const CHalfTileFiles files(folder, stem);
  bool typed = false;
  try {
    // The .typ file alone decides whether a half tile has files. Once it is found, a missing .alt,
    // .al2, .tex or .ref is an error. Its bytes stay in the buffer for LoadTypeFile.
    typed = files.Hold(".typ", gTileFiles.fileBytes);
    if (typed) LoadHalfTileFiles(ax0, az0, hx, hz, files);
  } catch (const VRK_WinException& error) {
    // Half-built tiles would draw and answer queries with made-up data: the
    // half tile is built from the databases instead, and never saved.
    ClearHalfTilePlaces(ax0, az0);
    // The list may already hold the names of the set just given up.
    gTileFiles.textures.clear();
    if (gGlobeHooks.reportError)
      gGlobeHooks.reportError(error.getMessage());
    else
      std::fprintf(stderr, "%s\n", error.getMessage());
    BuildWorldTiles(ax0, az0, (kHalf * hx) & 16383, kHalf * hz);
    damaged_[i][j] = true;
    return 0;
  }
  // Having no files is an ordinary case and is not reported. The scenery calls below are then
  // skipped.
  if (!typed) {
    BuildWorldTiles(ax0, az0, (kHalf * hx) & 16383, kHalf * hz);
    return 0;
  }
  if (TestFlags(kLoadScenery)) {
    if (gGlobeHooks.sceneryLoadHalfTile) gGlobeHooks.sceneryLoadHalfTile(hx, hz, folder);
    if (gGlobeHooks.refreshSceneryDialog) gGlobeHooks.refreshSceneryDialog();
    // Roads and rivers lie on half tiles with files as on generic ones;
    // without this the road files of every detailed half tile were ignored.
    if (gGlobeHooks.overlayLoadQuadrant) gGlobeHooks.overlayLoadQuadrant(hx, hz, i, j);
  }
  if (TestFlags(kTellSceneryManager) && gGlobeHooks.sceneryHalfTileLoaded) gGlobeHooks.sceneryHalfTileLoaded(hx, hz);
  return 1;
}

// The format is kept in the globe, so later loads expect it too. Format 2 writes .typ and .ref as
// binary, other values as text; .alt and .al2 are binary and .tex is text in either case.
void CGlobe::SaveHalfTiles(int32_t format) {
  fileFormat_ = format;
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j) {
      const SHalfTileEntry& entry = inMemory_[i][j];
      if (entry.IsEmpty() || damaged_[i][j]) continue;
      SaveHalfTile(entry.x, entry.z);
    }
  // What the editor changed is on disk now: the paging need not write it
  // again until it changes once more.
  if (gGlobeHooks.editorTilesWritten) gGlobeHooks.editorTilesWritten();
}

namespace {

// The five files of a set are written under temporary names and renamed over
// the set only when all five are complete, so a failure leaves the old set.
struct STemporarySet {
  std::vector<std::pair<std::string, std::string>> files;  // temporary, final host paths
  bool committed = false;

  // Notes the pair before the caller opens the file, so the destructor also removes a temporary
  // whose writing fails. The path returned is a host path, ready for openHost.
  std::string Add(const std::string& dataName) {
    const std::string host = platform::resolvePath(dataName);
    files.emplace_back(host + ".tmp", host);
    return files.back().first;
  }
  void Commit() {
    for (const auto& [temporary, final] : files)
      if (std::rename(temporary.c_str(), final.c_str()) != 0)
        VRK_RAISE_F(gMsgUnexpectedError, "Cannot replace %s", final.c_str());
    // Set after the last rename; if one fails, the destructor still removes the temporaries that
    // remain.
    committed = true;
  }
  ~STemporarySet() {
    if (committed) return;
    for (const auto& file : files) std::remove(file.first.c_str());
  }
};

// Takes a path already resolved by STemporarySet, so it neither looks in the archives nor resolves
// the name again.
FILE* openHost(const std::string& host, const char* mode) { return std::fopen(host.c_str(), mode); }

// The error flag is read before fclose, after which the stream is gone, and fclose itself can fail
// while writing out its buffer. Testing both here covers the writes whose results the callers
// ignore. The pointer is nulled before the throw so that an SFileCloser on it does nothing.
void finishFile(FILE*& file, const std::string& path) {
  const bool bad = std::ferror(file) != 0;
  const bool closed = std::fclose(file) == 0;
  file = nullptr;
  if (bad || !closed) VRK_RAISE_F(gMsgUnexpectedError, "Error while writing %s", path.c_str());
}

}  // namespace

// Writes the five files of one half tile in the current format. Tiles write their own .al2 and
// .ref records through the open files in gTileFiles, so the steps share that state and must keep
// their order. Failures throw before the set is committed.
void CGlobe::SaveHalfTile(int hx, int hz) {
  int i = -1, j = -1;
  for (int a = 0; a < 2; ++a)
    for (int b = 0; b < 2; ++b)
      if (inMemory_[a][b].Holds(hx, hz)) i = a, j = b;
  // A half tile that is in none of the four quadrants is passed over without an error.
  if (i < 0) return;
  const int ax0 = 32 * i, az0 = 32 * j;
  const bool binary = fileFormat_ == 2;
  gTileFiles.format = fileFormat_;
  char folder[32];
  std::snprintf(folder, sizeof folder, "DATA\\D%03d%03d", (hx / 2) & 255, (hz / 2) & 255);
  platform::createDirectories(folder);
  char baseName[8];
  std::snprintf(baseName, sizeof baseName, "g%d%d", hx & 1, hz & 1);
  // Adding 5 skips "DATA\" at the front of the folder, so "DATA\D002129" and "g10" give
  // "data\D002129\g10.typ".
  auto dataName = [&](const char* extension) { return std::string("data\\") + (folder + 5) + "\\" + baseName + extension; };
  auto tile = [&](int x, int z) -> CGroundTile& { return *tiles_[ax0 + x][az0 + z]; };
  // Checked for all 1024 places before the first file is opened, as the tile lambda dereferences
  // without a test.
  for (int x = 0; x < kHalf; ++x)
    for (int z = 0; z < kHalf; ++z)
      if (!tiles_[ax0 + x][az0 + z]) VRK_RAISE("Half tile to save is not loaded", gMsgUnexpectedError);

  // Declared outside the blocks that open files, so after a throw the closers in them have closed
  // their files before this removes the temporaries.
  STemporarySet set;
  {
    const std::string path = set.Add(dataName(".typ"));
    FILE* file = openHost(path, "w");
    if (!file) fileFailure("tileTypeFile path not found", path);
    for (int x = 0; x < kHalf; ++x)
      for (int z = 0; z < kHalf; ++z) {
        int cx = 1, cz = 1;
        tile(x, z).GetCellCount(cx, cz);
        const int kind = tile(x, z).GetTileKind();
        if (binary) {
          const uint8_t record[3] = {static_cast<uint8_t>(kind), static_cast<uint8_t>(cx), static_cast<uint8_t>(cz)};
          std::fwrite(record, 1, 3, file);
        } else {
          // A plain tile gives a line such as "type:0: 1,1", if its cell counts stay at the values
          // set above.
          std::fprintf(file, "type:%d: %d,%d\n", kind, cx, cz);
        }
      }
    finishFile(file, path);
  }
  {
    const std::string path = set.Add(dataName(".alt"));
    FILE* file = openHost(path, "wb");
    if (!file) fileFailure("half ground tile alt name path not found", path);
    SFileCloser closer{file};
    auto put = [&](double feet, const char* message) {
      const float value = static_cast<float>(feet);
      uint32_t bits = 0;
      std::memcpy(&bits, &value, sizeof bits);
      const uint8_t bytes[4] = {static_cast<uint8_t>(bits), static_cast<uint8_t>(bits >> 8),
                                static_cast<uint8_t>(bits >> 16), static_cast<uint8_t>(bits >> 24)};
      if (std::fwrite(bytes, 1, 4, file) != 4) VRK_RAISE(message, gMsgUnexpectedError);
    };
    // Mirrors the reading order in LoadHalfTileFiles, 1089 floats with each shared point taken
    // from one tile only. A change to either side needs the same change in the other.
    for (int x = 0; x < kHalf; ++x) {
      for (int z = 0; z < kHalf; ++z)
        put(tile(x, z).GetCorner(CGroundTile::kSouthWest).altitude, "Error while writing the alt file (initial array)");
      put(tile(x, kHalf - 1).GetCorner(CGroundTile::kNorthWest).altitude, "Error while writing the alt file (extra value)");
    }
    for (int z = 0; z < kHalf; ++z)
      put(tile(kHalf - 1, z).GetCorner(CGroundTile::kSouthEast).altitude, "Error while writing the alt file (extra column)");
    put(tile(kHalf - 1, kHalf - 1).GetCorner(CGroundTile::kNorthEast).altitude, "Error while writing the alt file (upper right)");
    FILE* done = file;
    // Hands the file from the closer to finishFile, which closes it and reports errors.
    file = nullptr;
    finishFile(done, path);
  }
  // Has to run before .tex is written and before the tiles are saved: it empties the list and lets
  // each tile settle its texture index anew.
  collectTextures(hx, hz);
  {
    const std::string path = set.Add(dataName(".tex"));
    FILE* file = openHost(path, "w");
    if (!file) fileFailure("texture name path not found", path);
    std::fprintf(file, "%d\n", static_cast<int>(gTileFiles.textures.size()));
    for (const std::string& name : gTileFiles.textures) std::fprintf(file, "%s\n", name.c_str());
    finishFile(file, path);
  }
  gTileFiles.altitudePath = set.Add(dataName(".al2"));
  gTileFiles.referencePath = set.Add(dataName(".ref"));
  {
    // Save takes no arguments, so the tiles find their output here. Both files must be open before
    // the first call.
    gTileFiles.altitudeFile = openHost(gTileFiles.altitudePath, "wb");
    SFileCloser altitudeCloser{gTileFiles.altitudeFile};
    if (!gTileFiles.altitudeFile) fileFailure("altitude path not found", gTileFiles.altitudePath);
    gTileFiles.referenceFile = openHost(gTileFiles.referencePath, binary ? "wb" : "w");
    SFileCloser referenceCloser{gTileFiles.referenceFile};
    if (!gTileFiles.referenceFile) fileFailure("textureReferenceFile path not found", gTileFiles.referencePath);
    for (int x = 0; x < kHalf; ++x)
      for (int z = 0; z < kHalf; ++z) tile(x, z).Save();
    finishFile(gTileFiles.altitudeFile, gTileFiles.altitudePath);
    finishFile(gTileFiles.referenceFile, gTileFiles.referencePath);
  }
  // All five files are closed by now, and only then do they take the place of the old set.
  set.Commit();
  if (gGlobeHooks.sceneryHalfTileSaved) gGlobeHooks.sceneryHalfTileSaved(hx, hz);
}

// Rebuilds the shared list from the tiles of one half tile alone, so names used elsewhere in the
// window do not get into its .tex file.
void CGlobe::collectTextures(int hx, int hz) {
  gTileFiles.textures.clear();
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j) {
      if (!inMemory_[i][j].Holds(hx, hz)) continue;
      for (int x = 0; x < kHalf; ++x)
        for (int z = 0; z < kHalf; ++z)
          if (CGroundTile* tile = tiles_[32 * i + x][32 * j + z]) tile->ResolveTextureIndex();
    }
}

// Adds to the caller's list without clearing it; the overlay, when its hook is set, adds its own
// names after these.
void CGlobe::AddArtFiles(std::vector<std::string>& files) {
  files.push_back("test64.raw");
  files.push_back("data\\gentiles.txt");
  if (gGlobeHooks.overlayArtFiles) gGlobeHooks.overlayArtFiles(files);
}
