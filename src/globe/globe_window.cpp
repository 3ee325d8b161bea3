// The globe's window of 64 x 64 ground tiles around the viewer: visibility,
// fog, paging of half tiles and the mapping of ground tiles to window places.
#include <cmath>
#include <cstdio>
#include <new>

#include "foundation/errors/vrk_exception.h"
#include "globe/altitude_image_cache.h"
#include "globe/globe.h"
#include "globe/globe_draw_state.h"
#include "globe/globe_image_window.h"
#include "globe/globe_raw_image.h"
#include "globe/ground_tile.h"
#include "globe/packed_image_database.h"
#include "shell/startup/settings.h"

// Keeps the ground near the viewer loaded as the viewer moves. SetViewerPosition turns a position
// into tile indices and radius limits, then calls SetVisibility, which picks the visible and
// loaded radii, sets the window's lower left corner and calls PageHalfTiles. Paging compares
// desired_ with inMemory_, then frees, moves and loads quadrants of 32 x 32 tiles in that order
// before stitching their seams. Lookups subtract the lower left corner from a tile index to reach
// tiles_, so corner and contents must change together. Flags and fog values live in
// gGlobeDrawState, and the gGlobeHooks calls are skipped where a hook is not set.
CGlobe* gGlobe = nullptr;

float CGlobe::sDesiredMinPossibleVisibility = 500.0f;
float CGlobe::sDesiredMaxPossibleVisibility = 58080.0f;
// In 1/256 foot, like the fog values SetVisibility puts in gGlobeDrawState.
int32_t CGlobe::sFullFogDistance = 0;

namespace {

constexpr float kDefaultMinVisibility = 500.0f;
constexpr float kDefaultMaxVisibility = 58080.0f;

// Raises unconditionally, so the caller tests the condition first. The text passed in is the
// condition that should have held.
[[noreturn]] void internalCheck(const char* expression) { VRK_RAISE(expression, gMsgInternalError); }

// A visibility setting that is negative or not a number falls back to its default.
float saneVisibility(float value, float fallback) { return (std::isnan(value) || value < 0.0f) ? fallback : value; }

}  // namespace

CGlobe::CGlobe() {
  BuildLatitudeBands();
  viewer_ = SPosition(118500.0, 946656.0, 8000.0);
  viewerX_ = GroundTileIndexX(viewer_);
  viewerZ_ = GroundTileIndexZ(viewer_);
  for (auto& row : inMemory_)
    for (auto& entry : row) entry.x = entry.z = -2;  // matches no half tile
  lowerLeftX_ = (((viewerX_ - 9) >> 5) & 511) * 32;
  lowerLeftZ_ = (((viewerZ_ - 9) >> 5) & 511) * 32;
  // Assigned rather than or-ed in, so bits left from before are dropped. It comes before
  // SetVisibility because paging depends on these flags.
  gGlobeDrawState.flags = 0x1D;

  // The nothrow form gives null when the object can't be allocated, so that failure is raised with
  // the program's own message instead of std::bad_alloc.
  std::unique_ptr<CPackedImageDatabase> types(new (std::nothrow) CPackedImageDatabase(8));
  if (!types) VRK_RAISE("No memory for packed image", gMsgOutOfMemory);
  types->Open("data\\tileType.pck");
  checkGlobeImageDatabase(*types, "data\\tileType.pck");
  // Handed over after the open and the check. If either throws, the local pointer still owns the
  // database and destroys it.
  tileTypeDatabase_ = std::move(types);
  gAltitudeImageCache.OpenDatabase();
  CTileTypeRawImage table;
  LoadTileTypeTable(table);
  std::snprintf(gGlobeDrawState.defaultTextureName, sizeof gGlobeDrawState.defaultTextureName, "%s", "tilegrn.raw");
  if (gGlobeHooks.overlayCreate) gGlobeHooks.overlayCreate();
  // Must be set before SetVisibility, which multiplies the full fog distance by it. At 0.5 the fog
  // starts halfway out.
  fogStartFraction_ = 0.5f;
  SetVisibility(52800.0);
}

// The window owns its tiles, so they are deleted here. Scenery is then unloaded for the quadrants
// that still hold a half tile, using the paging records, which deleting the tiles leaves intact.
CGlobe::~CGlobe() {
  for (int ax = 0; ax < kWindow; ++ax)
    for (int az = 0; az < kWindow; ++az) {
      delete tiles_[ax][az];
      tiles_[ax][az] = nullptr;
    }
  for (auto& row : inMemory_)
    for (auto& entry : row)
      if (!entry.IsEmpty() && gGlobeHooks.sceneryUnloadHalfTile) gGlobeHooks.sceneryUnloadHalfTile(entry.x, entry.z);
  if (tileTypeDatabase_) tileTypeDatabase_->Close();
  if (gGlobeHooks.overlayDestroy) gGlobeHooks.overlayDestroy();
  // Cleared only when it points to this object, so destroying some other globe leaves the current
  // one reachable.
  if (gGlobe == this) gGlobe = nullptr;
}

// Runs the overlay hooks as a destroy and create pair. Tiles, paging records and visibility are
// not touched here.
void CGlobe::Reset() {
  if (gGlobeHooks.overlayDestroy) gGlobeHooks.overlayDestroy();
  if (gGlobeHooks.overlayCreate) gGlobeHooks.overlayCreate();
}

int32_t CGlobe::flags() const { return gGlobeDrawState.flags; }

// Returns the bits passed in, not the resulting flag word. ClearFlags, in contrast, returns the
// whole word.
int32_t CGlobe::SetFlags(int32_t bits) {
  gGlobeDrawState.flags |= bits;
  return bits;
}

// The result is tested after the flip. Flags 0x05 toggled with 0x04 become 0x01, and the test for
// 0x04 then sees the bit off.
bool CGlobe::ToggleFlags(int32_t bits) {
  gGlobeDrawState.flags ^= bits;
  return TestFlags(bits);
}

int32_t CGlobe::ClearFlags(int32_t bits) {
  if (TestFlags(bits)) gGlobeDrawState.flags &= ~bits;
  return gGlobeDrawState.flags;
}

// Takes ownership. The old database is closed before the assignment destroys it, and passing null
// leaves the globe without one.
void CGlobe::SetTileTypeDatabase(std::unique_ptr<CCompressedImageDatabase> db) {
  if (tileTypeDatabase_) tileTypeDatabase_->Close();
  tileTypeDatabase_ = std::move(db);
}

// The current limits go in as starting values, so a read that leaves its argument alone keeps
// them. The radii are not recomputed here: new limits take effect at the next SetViewerPosition.
void CGlobe::ReadVisibilitySettings() {
  int32_t minimum = static_cast<int32_t>(sDesiredMinPossibleVisibility);
  int32_t maximum = static_cast<int32_t>(sDesiredMaxPossibleVisibility);
  readSettingInt("Graphics", "desiredMinPossibleVisibility", &minimum);
  readSettingInt("Graphics", "desiredMaxPossibleVisibility", &maximum);
  sDesiredMinPossibleVisibility = saneVisibility(static_cast<float>(minimum), kDefaultMinVisibility);
  sDesiredMaxPossibleVisibility = saneVisibility(static_cast<float>(maximum), kDefaultMaxVisibility);
}

// Stored as whole feet, so a limit of 500.75 is written as 500.
void CGlobe::WriteVisibilitySettings() {
  const int32_t minimum = static_cast<int32_t>(sDesiredMinPossibleVisibility);
  const int32_t maximum = static_cast<int32_t>(sDesiredMaxPossibleVisibility);
  writeSettingInt("Graphics", "desiredMinPossibleVisibility", &minimum);
  writeSettingInt("Graphics", "desiredMaxPossibleVisibility", &maximum);
}

// One 64th of the south edge of the viewer's globe tile. It depends on viewerGlobeZ_, so that
// index has to be current before any radius is worked out from the size.
double CGlobe::GetGroundTileSize() const { return GlobeTileSouthWidth(viewerGlobeZ_) / 64.0; }

int32_t CGlobe::GetMinimumFogDistance() const { return gGlobeDrawState.minimumFogDistance; }
int32_t CGlobe::GetFogRange() const { return gGlobeDrawState.fogRange; }

// The order matters: the indices come first, since the tile size is read from viewerGlobeZ_, then
// the radius limits derived from that size, and last SetVisibility, which needs all of them.
void CGlobe::SetViewerPosition(const SPosition& position) {
  viewer_ = position;
  gGlobeDrawState.viewer = position;
  viewerGlobeX_ = GlobeTileX(position);
  viewerGlobeZ_ = GlobeTileZ(position);
  viewerX_ = GroundTileIndexX(position);
  viewerZ_ = GroundTileIndexZ(position);
  viewerHalfX_ = viewerX_ / 32;
  viewerHalfZ_ = viewerZ_ / 32;
  const double s = GetGroundTileSize();
  const float minimum = saneVisibility(sDesiredMinPossibleVisibility, kDefaultMinVisibility);
  const float maximum = saneVisibility(sDesiredMaxPossibleVisibility, kDefaultMaxVisibility);
  // Whole tiles that fit in the limit: 58080 feet over tiles of 5000 feet gives 11. The cap of 15
  // allows a loaded radius of 16, whose 33 tiles still fit the window: the square starts at place
  // 31 at the latest, and 31 + 32 = 63 is the last place.
  maxVisibleRadius_ = static_cast<int>(std::min(15.0, std::trunc(maximum / s)));
  // A tile wider than the limit would give 0, so one ring of tiles is kept.
  if (maxVisibleRadius_ < 1) maxVisibleRadius_ = 1;
  // A minimum beyond the maximum would load fewer tiles than are drawn.
  minVisibleRadius_ = static_cast<int>(std::min(static_cast<double>(maxVisibleRadius_), std::trunc(minimum / s)));
  if (minVisibleRadius_ < 1) minVisibleRadius_ = 1;
  // Applies the visibility that was asked for, not the effective one, so a value cut down by the
  // limits at one place can grow back at another.
  SetVisibility(requestedVisibility_);
}

// Sets the radii and fog from a distance in feet, then moves the window to suit. The request is
// remembered unchanged for later calls from SetViewerPosition.
void CGlobe::SetVisibility(double feet) {
  requestedVisibility_ = feet;
  effectiveVisibility_ = std::max(feet, 2640.0);
  const double s = GetGroundTileSize();
  // The extra tile covers the part left over by truncation: 12000 feet over tiles of 5000 feet
  // gives 2 + 1 = 3.
  visibleRadius_ = static_cast<int>(std::trunc(feet / s)) + 1;
  if (visibleRadius_ >= maxVisibleRadius_) {
    visibleRadius_ = maxVisibleRadius_;
    // At the cap the distance follows the radius. With tiles of 5000 feet and a cap of 11, a
    // request for 60000 feet gives radius 13, cut to 11, and 55000 feet.
    effectiveVisibility_ = maxVisibleRadius_ * s;
  }
  int32_t fullFog = 0;
  int32_t minimumFog = 0;
  // Below the minimum radius minimumFog stays 0, so the fog starts at the viewer and thickens over
  // the whole minimum radius.
  if (visibleRadius_ < minVisibleRadius_) {
    visibleRadius_ = minVisibleRadius_;
    fullFog = static_cast<int32_t>(minVisibleRadius_ * s * 256.0);
  } else {
    // The factor 256 turns feet into 1/256 foot. Radius 11 with tiles of 5000 feet gives 14080000,
    // and a start fraction of 0.5 puts the fog start at 7040000.
    fullFog = static_cast<int32_t>(visibleRadius_ * s * 256.0);
    minimumFog = static_cast<int32_t>(fullFog * fogStartFraction_);
  }
  if (fullFog < minimumFog) internalCheck("fullFogDist >= fogMinDist");
  gGlobeDrawState.minimumFogDistance = minimumFog;
  // Kept at 1 or more, so the range is not zero even when the fog start and full fog coincide.
  gGlobeDrawState.fogRange = std::max(1, fullFog - minimumFog);
  gGlobeDrawState.fogLayerBottom = 100000.0f;
  gGlobeDrawState.fogLayerTop = 100000.0f;
  gGlobeDrawState.visibility = effectiveVisibility_;
  sFullFogDistance = fullFog;

  // One ring more than is visible, held between the loaded radius limits. The check below raises
  // if the upper limit leaves it smaller than the visible radius.
  loadedRadius_ = std::max(minLoadedRadius_, std::min(maxLoadedRadius_, visibleRadius_ + 1));
  // Rounds the loaded square's west edge down to a multiple of 32 and wraps it at 512 half tiles.
  // Viewer 100 with radius 16 gives 84, so the corner is 64. Viewer 5 gives -11, which wraps to
  // half tile 511 and corner 16352.
  lowerLeftX_ = (((viewerX_ - loadedRadius_) >> 5) & 511) * 32;
  lowerLeftZ_ = (((viewerZ_ - loadedRadius_) >> 5) & 511) * 32;
  if (signedWrap(viewerX_ - lowerLeftX_) < 0)
    internalCheck("signedWrap(viewerGroundTileIndexX - lowerLeftActiveGroundTileIndexX, groundTilesX) >= 0");
  if (loadedRadius_ < visibleRadius_) internalCheck("loadedGroundTileRadius >= visibleGroundTileRadius");
  // Paging needs the new corner, and the elevation range needs the paged tiles, so these calls
  // can't be swapped.
  PageHalfTiles();
  UpdateElevationRange();
  if (gGlobeHooks.sceneryViewerMoved) gGlobeHooks.sceneryViewerMoved(viewer_);
}

// Looks at the south-west corner of the loaded tiles in the visible square. If none is loaded, the
// lowest value stays 100000 and the highest -100000, so lowest above highest means no data.
void CGlobe::UpdateElevationRange() {
  lowestElevation_ = 100000.0f;
  highestElevation_ = -100000.0f;
  for (int x = viewerX_ - visibleRadius_; x <= viewerX_ + visibleRadius_; ++x)
    for (int z = viewerZ_ - visibleRadius_; z <= viewerZ_ + visibleRadius_; ++z) {
      const CGroundTile* tile = GetGroundTileByIndex(x, z);
      if (!tile) continue;
      const auto a = static_cast<float>(tile->GetCorner(CGroundTile::kSouthWest).altitude);
      lowestElevation_ = std::min(lowestElevation_, a);
      highestElevation_ = std::max(highestElevation_, a);
    }
}

// Brings tiles_ in line with the lower left corner SetVisibility has just set. A half tile that
// stays wanted is kept or moved by pointer, and only the missing ones are loaded.
void CGlobe::PageHalfTiles() {
  if (!TestFlags(kPageHalfTiles)) return;
  // Done before anything is freed, because freeing a quadrant deletes its tiles.
  if (gGlobeHooks.editorTilesChanged && gGlobeHooks.editorTilesChanged()) SaveHalfTiles(1);

  for (auto& row : desired_)
    for (auto& entry : row) entry = SHalfTileEntry();
  // Every quadrant under the loaded square is wanted. A place's column of
  // quadrants follows from x alone and its row from z alone, so the columns
  // and rows are found once each, checked in the order the places come:
  // the first column, its rows, then the other columns.
  if (loadedRadius_ >= 0) {
    // x wraps at 16384, so a square across the wrap still maps to the window: index 5 with corner
    // 16352 gives place 37, column 1.
    auto column = [this](int x) {
      const int ax = (x - lowerLeftX_) & 16383;
      if (ax < 0 || ax / 32 > 1) internalCheck("ax >= 0 && ax <= groundTilesInMemoryX");
      return ax / 32;
    };
    // z is not wrapped, so an index below the corner gives a negative place and raises.
    auto row = [this](int z) {
      const int az = z - lowerLeftZ_;
      if (az < 0 || az / 32 > 1) internalCheck("az >= 0 && az <= groundTilesInMemoryZ");
      return az / 32;
    };
    bool columns[2] = {}, rows[2] = {};
    columns[column(viewerX_ - loadedRadius_)] = true;
    for (int z = viewerZ_ - loadedRadius_; z <= viewerZ_ + loadedRadius_; ++z) rows[row(z)] = true;
    for (int x = viewerX_ - loadedRadius_ + 1; x <= viewerX_ + loadedRadius_; ++x) columns[column(x)] = true;
    for (int qi = 0; qi < 2; ++qi)
      for (int qj = 0; qj < 2; ++qj)
        if (columns[qi] && rows[qj]) {
          // Column 1 beside half tile 511 is half tile 0. Rows have no such wrap.
          desired_[qi][qj].x = (lowerLeftX_ / 32 + qi) & 511;
          desired_[qi][qj].z = lowerLeftZ_ / 32 + qj;
        }
  }
  auto isDesired = [this](const SHalfTileEntry& e) {
    for (auto& row : desired_)
      for (auto& d : row)
        if (!d.IsEmpty() && d.Holds(e.x, e.z)) return true;
    return false;
  };

  // Free.
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j) {
      SHalfTileEntry& entry = inMemory_[i][j];
      // A half tile wanted in a different quadrant also survives this pass, and the move below
      // brings it to its place.
      if (!entry.IsEmpty() && isDesired(entry)) continue;
      const bool held = !entry.IsEmpty();
      // Runs for empty quadrants too, so that no tile is left where a move would raise. The unload
      // hooks are kept for quadrants that held a half tile.
      FreeQuadrant(i, j);
      if (held) {
        if (gGlobeHooks.sceneryUnloadHalfTile) gGlobeHooks.sceneryUnloadHalfTile(entry.x, entry.z);
        if (gGlobeHooks.overlayFreeQuadrant) gGlobeHooks.overlayFreeQuadrant(i, j);
        if (TestFlags(kLoadScenery) && gGlobeHooks.refreshSceneryDialog) gGlobeHooks.refreshSceneryDialog();
      }
      // Reset last, since the unload hook above still needs the half tile's indices.
      entry.x = entry.z = -1;
      entry.state = SHalfTileEntry::kFreed;
      damaged_[i][j] = false;
    }

  // Move: visiting the destination columns (rows) in the direction of travel
  // frees every destination before a quadrant moves into it.
  const int dx = ((viewerHalfX_ - lastHalfX_ + 256) & 511) - 256;
  const int dz = ((viewerHalfZ_ - lastHalfZ_ + 256) & 511) - 256;
  // Travelling to higher x, quadrant 1 moves into 0, so column 0 is visited first. Travelling the
  // other way, column 1 is.
  const int columns[2] = {dx >= 0 ? 0 : 1, dx >= 0 ? 1 : 0};
  const int rows[2] = {dz >= 0 ? 0 : 1, dz >= 0 ? 1 : 0};
  // Marks the wanted places already filled by keeping or moving. Those left false are loaded
  // below.
  bool inMemory[2][2] = {};
  bool anythingChanged = false;
  for (int i : columns)
    for (int j : rows) {
      SHalfTileEntry& want = desired_[i][j];
      if (want.IsEmpty()) continue;
      // The search ends at the quadrant that holds the half tile: after a
      // move it would meet the half tile again in its new place.
      int si = 0, sj = 0;
      while (si < 2 && (inMemory_[si][sj].IsEmpty() || !inMemory_[si][sj].Holds(want.x, want.z))) {
        if (++sj < 2) continue;
        sj = 0;
        ++si;
      }
      if (si == 2) continue;
      inMemory[i][j] = true;
      if (si == i && sj == j) {
        want.state = SHalfTileEntry::kKept;
        continue;
      }
      SHalfTileEntry& have = inMemory_[si][sj];
      // Tiles, overlay, damage mark and paging record have to move together, or they would
      // describe different half tiles.
      MoveQuadrant(si, sj, i, j);
      if (gGlobeHooks.overlayMoveQuadrant) gGlobeHooks.overlayMoveQuadrant(si, sj, i, j);
      want.state = SHalfTileEntry::kMoved;
      damaged_[i][j] = damaged_[si][sj];
      damaged_[si][sj] = false;
      inMemory_[i][j] = have;
      // Emptied so that later searches in this loop don't find the half tile in its old place.
      have = SHalfTileEntry();
      anythingChanged = true;
    }

  int toLoad = 0;
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j)
      if (!desired_[i][j].IsEmpty() && !inMemory[i][j]) ++toLoad;
  // Announced before the first load, and only when there is something to load.
  if (toLoad >= 1 && gGlobeHooks.sceneryHalfTilesToLoad) gGlobeHooks.sceneryHalfTilesToLoad(toLoad);

  // Load.
  bool generic[2][2] = {};
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j) {
      SHalfTileEntry& want = desired_[i][j];
      if (want.IsEmpty() || inMemory[i][j]) continue;
      // A result of 0 marks the quadrant as generic, and the scenery pass at the end handles just
      // those.
      generic[i][j] = LoadHalfTile(i, j, want.x, want.z) == 0;
      want.state = SHalfTileEntry::kLoaded;
      anythingChanged = true;
    }

  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j) inMemory_[i][j] = desired_[i][j];
  // GetGroundTileByIndex relies on quadrant (0, 0) starting exactly at the lower left corner. A
  // mismatch would make lookups return the wrong tiles, so it raises.
  if (!inMemory_[0][0].IsEmpty()) {
    if (inMemory_[0][0].x * 32 != lowerLeftX_)
      VRK_RAISE("lower left ground tile indeces don't match in x dir", gMsgUnexpectedError);
    if (inMemory_[0][0].z * 32 != lowerLeftZ_)
      VRK_RAISE("lower left ground tile indeces don't match in z dir", gMsgUnexpectedError);
  }
  // Stored before the early return, so the next direction of travel is measured from here even
  // when no quadrant changed.
  lastHalfX_ = viewerHalfX_;
  lastHalfZ_ = viewerHalfZ_;
  if (!anythingChanged) return;

  // Waits until the moves and loads are done, because both sides of a seam must be in their final
  // places.
  StitchQuadrantSeams();
  if (gGlobeHooks.navUpdateAround) {
    SPosition around = viewer_;
    // The camera's position is used if the hook supplies one, otherwise the viewer's.
    if (gGlobeHooks.cameraPosition) {
      SPosition camera;
      if (gGlobeHooks.cameraPosition(camera)) around = camera;
    }
    gGlobeHooks.navUpdateAround(around);
  }
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j) {
      if (!generic[i][j]) continue;
      const SHalfTileEntry& entry = inMemory_[i][j];
      if (TestFlags(kLoadScenery)) {
        char folder[32];
        // Two half tiles along each axis share a folder: half tile x 301, z 90 gives DATA\d150045.
        // The masks keep each number to three digits, so the name fits the buffer.
        std::snprintf(folder, sizeof folder, "DATA\\d%03d%03d", (entry.x / 2) & 255, (entry.z / 2) & 255);
        if (gGlobeHooks.sceneryLoadHalfTile) gGlobeHooks.sceneryLoadHalfTile(entry.x, entry.z, folder);
        if (gGlobeHooks.refreshSceneryDialog) gGlobeHooks.refreshSceneryDialog();
        if (gGlobeHooks.overlayLoadQuadrant) gGlobeHooks.overlayLoadQuadrant(entry.x, entry.z, i, j);
      }
      if (TestFlags(kTellSceneryManager) && gGlobeHooks.sceneryHalfTileLoaded)
        gGlobeHooks.sceneryHalfTileLoaded(entry.x, entry.z);
    }
  if (gGlobeHooks.resetNearbyLists) gGlobeHooks.resetNearbyLists();
}

void CGlobe::FreeQuadrant(int i, int j) { ClearHalfTilePlaces(32 * i, 32 * j); }

// Deletes 32 x 32 tiles and nulls their places, which the check in MoveQuadrant depends on. The
// start must be at most 32 on each axis to stay inside the window.
void CGlobe::ClearHalfTilePlaces(int ax0, int az0) {
  for (int ax = ax0; ax < ax0 + 32; ++ax)
    for (int az = az0; az < az0 + 32; ++az) {
      delete tiles_[ax][az];
      tiles_[ax][az] = nullptr;
    }
}

// Hands over the pointers without copying tiles and leaves the source places null. Source and
// destination must differ, since a tile found at the destination raises.
void CGlobe::MoveQuadrant(int fromI, int fromJ, int toI, int toJ) {
  for (int x = 0; x < 32; ++x)
    for (int z = 0; z < 32; ++z) {
      CGroundTile*& from = tiles_[32 * fromI + x][32 * fromJ + z];
      CGroundTile*& to = tiles_[32 * toI + x][32 * toJ + z];
      if (to) VRK_RAISE("Won't write over an allocated groundTile", gMsgUnexpectedError);
      to = from;
      from = nullptr;
      // The tile is told its place as well, so it has to be updated along with the array.
      if (to) to->SetArrayPlace(32 * toI + x, 32 * toJ + z);
    }
}

// Takes ownership and deletes the tile that was there, so the tile passed in must not be the one
// already in that place.
void CGlobe::PutTile(int ax, int az, CGroundTile* tile) {
  delete tiles_[ax][az];
  tiles_[ax][az] = tile;
}

// Wherever a generic tile meets a tile read from files across a quadrant
// seam, the file tile takes the generic tile's elevations on the corners
// they share, and its neighbours follow it. (Refitting the file tile to its
// neighbours instead would let a coarser neighbour not yet stitched put its
// old elevation back on the seam corner.)
void CGlobe::StitchQuadrantSeams() {
  // Places 31 and 32 along z face each other across the seam between the lower and upper
  // quadrants. Pairs of the same kind, or with a side not loaded, are left as they are.
  for (int ax = 0; ax < kWindow; ++ax) {
    CGroundTile* south = tiles_[ax][31];
    CGroundTile* north = tiles_[ax][32];
    if (!south || !north || south->IsGeneric() == north->IsGeneric()) continue;
    if (south->IsGeneric()) {
      north->MatchSouthNeighbour(*south);
      FitNeighbourEdgesToTile(*north);
    } else {
      south->MatchNorthNeighbour(*north);
      FitNeighbourEdgesToTile(*south);
    }
  }
  // The same for the seam between the west and east quadrants. It runs second, so at the window's
  // centre it works on elevations the first pass may have changed.
  for (int az = 0; az < kWindow; ++az) {
    CGroundTile* west = tiles_[31][az];
    CGroundTile* east = tiles_[32][az];
    if (!west || !east || west->IsGeneric() == east->IsGeneric()) continue;
    if (west->IsGeneric()) {
      east->MatchWestNeighbour(*west);
      FitNeighbourEdgesToTile(*east);
    } else {
      west->MatchEastNeighbour(*east);
      FitNeighbourEdgesToTile(*west);
    }
  }
}

// Gives null for places outside the window as well as for empty ones, so callers may pass a
// neighbour's place without a bounds test.
CGroundTile* CGlobe::GetArrayTile(int ax, int az) const {
  if (ax < 0 || ax >= kWindow || az < 0 || az >= kWindow) return nullptr;
  return tiles_[ax][az];
}

// The mask lets x cross the wrap: index 3 with corner 16352 gives place 35. An index outside the
// window lands outside 0 to 63 and gives null.
CGroundTile* CGlobe::GetGroundTileByIndex(int x, int z) const {
  return GetArrayTile((x - lowerLeftX_) & 16383, z - lowerLeftZ_);
}

CGroundTile* CGlobe::GetGroundTile(const SPosition& position) const {
  return GetGroundTileByIndex(GroundTileIndexX(position), GroundTileIndexZ(position));
}

// A globe tile is 64 ground tiles wide, so globe tile 2 with ground tile 5 is index 133.
CGroundTile* CGlobe::GetGroundTileInGlobeTile(int globeX, int globeZ, int groundX, int groundZ) const {
  return GetGroundTileByIndex(64 * globeX + groundX, 64 * globeZ + groundZ);
}

bool CGlobe::IsArrayTileLoaded(int ax, int az) const { return GetArrayTile(ax, az) != nullptr; }

bool CGlobe::IsGroundTileLoaded(const SPosition& position) const { return GetGroundTile(position) != nullptr; }

// Answers from the paging records, not from the tile pointers.
bool CGlobe::IsHalfTileInMemory(int hx, int hz) const {
  for (const auto& row : inMemory_)
    for (const auto& entry : row)
      if (entry.Holds(hx, hz)) return true;
  return false;
}

void CGlobe::GetGroundTileInfo(int x, int z, SGroundTileInfo& out) const {
  out = SGroundTileInfo();
  out.x = x;
  out.z = z;
  // A signed distance, so a tile west of the window can get a negative place. Neither place is
  // limited to the window here.
  out.arrayX = signedWrap(x - lowerLeftX_);
  out.arrayZ = z - lowerLeftZ_;
  // The south-east and north-west corners take their latitude and longitude
  // from the other two.
  GetGroundTileCornerFlat(out.corners[0], x, z);
  // A tile's north-east corner is the south-west corner of the tile one step north and east.
  GetGroundTileCornerFlat(out.corners[3], x + 1, z + 1);
  out.corners[1] = out.corners[0];
  out.corners[1].longitude = out.corners[3].longitude;
  out.corners[2] = out.corners[3];
  out.corners[2].longitude = out.corners[0].longitude;
}

// The altitude from the flat corner stands if none of the tiles sharing the corner is loaded.
void CGlobe::GetGroundTileCorner(SPosition& out, int x, int z) const {
  GetGroundTileCornerFlat(out, x, z);
  // From its own tile, else from a neighbour to the south or west.
  for (const SCornerOwner& owner : kCornerOwners) {
    if (const CGroundTile* tile = GetGroundTileByIndex(x + owner.dx, z + owner.dz)) {
      out.altitude = tile->GetCorner(owner.corner).altitude;
      return;
    }
  }
}

// Finds a block of places around the viewer, about a quarter wider than the visible square. Radius
// 11 gives 23 + 5 = 28, so a viewer at place 40 gets 26 to 54. Near the low edge the block slides
// instead of shrinking: place 5 gets 0 to 28. The result, 784 here, is the full block's area, even
// where the high edge cuts it.
int CGlobe::GetTextureCacheRange(int& minAx, int& minAz, int& maxAx, int& maxAz) const {
  int w = (2 * visibleRadius_ + 1) + (2 * visibleRadius_ + 1) / 4;
  w = std::max(10, std::min(31, w));
  const int viewerAx = (viewerX_ - lowerLeftX_) & 16383;
  const int viewerAz = viewerZ_ - lowerLeftZ_;
  minAx = std::max(0, viewerAx - w / 2);
  minAz = std::max(0, viewerAz - w / 2);
  maxAx = std::min(63, minAx + w);
  maxAz = std::min(63, minAz + w);
  return w * w;
}

void CGlobe::CacheSceneryTextures() {
  int minAx = 0, minAz = 0, maxAx = 0, maxAz = 0;
  GetTextureCacheRange(minAx, minAz, maxAx, maxAz);
  for (int ax = minAx; ax < maxAx; ++ax) {
    for (int az = minAz; az < maxAz; ++az)
      if (CGroundTile* tile = tiles_[ax][az]) tile->PreloadTexture();
    // Sent after each column, so the message is renewed while the loading goes on.
    if (gGlobeHooks.showMessage) gGlobeHooks.showMessage("Caching Scenery Textures...");
  }
}
