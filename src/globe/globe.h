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
#include <memory>
#include <string>
#include <vector>

#include "foundation/geodesy/position.h"
#include "render/pipeline/engine_vertex.h"
#include "globe/compressed_image_database.h"

class CGroundTile;
class CHalfTileFiles;
struct SGroundRay;
class CTileTypeRawImage;
class CGlobeImageWindow;
struct SGroundTileInfo;
struct SDisplayListItem;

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

// A difference of two ground-tile columns wrapped into -8192..8191: the
// columns go once round the earth, so the shorter way round counts.
inline int signedWrap(int d) { return ((d - 8192) & 16383) - 8192; }

// One quadrant of the window: the half tile it holds (-1, -1 when empty) and
// what the last paging did to it.
struct SHalfTileEntry {
  enum EState { kKept = 0, kLoaded = 1, kMoved = 2, kFreed = 3 };
  int32_t x = -1;
  int32_t z = -1;
  int32_t state = kKept;

  bool Holds(int hx, int hz) const { return x == hx && z == hz; }
  bool IsEmpty() const { return x < 0 || z < 0; }
};

class CGlobe {
 public:
  // Flag bits.
  static constexpr int32_t kLoadScenery = 0x01;
  static constexpr int32_t kReadElevations = 0x08;
  static constexpr int32_t kTellSceneryManager = 0x10;
  static constexpr int32_t kPageHalfTiles = 0x20;
  static constexpr int kWindow = 64;  // ground tiles each way in memory

  // Opens data\tileType.pck, data\gentiles.txt and the altitude source of the
  // data folder, then sets the visibility to 52,800 ft (no paging: the flags
  // start without 0x20).
  CGlobe();
  virtual ~CGlobe();
  CGlobe(const CGlobe&) = delete;
  CGlobe& operator=(const CGlobe&) = delete;

  // Replaces the overlay manager (the situation's reset).
  virtual void Reset();
  virtual void Unused() {}
  virtual bool TestFlags(int32_t bits) const { return (flags() & bits) == bits; }
  virtual int32_t SetFlags(int32_t bits);
  // True when all the bits are set afterwards.
  virtual bool ToggleFlags(int32_t bits);
  // Clears the bits only when all of them are set; returns the new word.
  virtual int32_t ClearFlags(int32_t bits);
  int32_t GetFlags() const { return flags(); }

  // The desired minimum and maximum possible visibility (feet) from and to
  // the settings file, section Graphics.
  static void ReadVisibilitySettings();
  static void WriteVisibilitySettings();
  static float sDesiredMinPossibleVisibility;
  static float sDesiredMaxPossibleVisibility;
  // The full-fog distance handed to the renderer, 1/256 ft.
  static int32_t sFullFogDistance;

  void SetViewerPosition(const SPosition& position);
  void GetViewerPosition(SPosition& out) const { out = viewer_; }
  void SetVisibility(double feet);
  double GetVisibility() const { return effectiveVisibility_; }
  double GetRequestedVisibility() const { return requestedVisibility_; }
  // The ground-tile size in feet of the viewer's row.
  double GetGroundTileSize() const;

  int GetLoadedRadius() const { return loadedRadius_; }
  int GetVisibleRadius() const { return visibleRadius_; }
  int GetMinVisibleRadius() const { return minVisibleRadius_; }
  int GetMaxVisibleRadius() const { return maxVisibleRadius_; }
  // The fraction of the full-fog distance where the fog starts (0.5 at start).
  void SetFogStartFraction(float fraction) { fogStartFraction_ = fraction; }
  int32_t GetMinimumFogDistance() const;
  int32_t GetFogRange() const;
  int GetLowerLeftX() const { return lowerLeftX_; }
  int GetLowerLeftZ() const { return lowerLeftZ_; }
  const SHalfTileEntry& GetQuadrant(int i, int j) const { return inMemory_[i][j]; }
  int32_t GetFileFormat() const { return fileFormat_; }
  void SetFileFormat(int32_t format) { fileFormat_ = format; }

  // Window mapping.
  CGroundTile* GetArrayTile(int ax, int az) const;
  CGroundTile* GetGroundTileByIndex(int x, int z) const;
  CGroundTile* GetGroundTile(const SPosition& position) const;
  CGroundTile* GetGroundTileInGlobeTile(int globeX, int globeZ, int groundX, int groundZ) const;
  bool IsArrayTileLoaded(int ax, int az) const;
  bool IsGroundTileLoaded(const SPosition& position) const;
  bool IsHalfTileInMemory(int hx, int hz) const;
  void GetGroundTileInfo(int x, int z, SGroundTileInfo& out) const;
  // The ground tile's corner with the window's elevation (0 where no tile is loaded).
  void GetGroundTileCorner(SPosition& out, int x, int z) const;

  // ---- Ground queries and terrain edits (globe_queries.cpp, globe_terrain_edits.cpp) ----
  // Elevation in feet: from the position's tile; without one -100000 when
  // only loaded tiles are asked for, else from the altitude image.
  double GetElevation(const SPosition& position, bool onlyLoaded = false) const;
  // Elevation of the corner (x, z) from the window (0 for an empty place);
  // throws "array indeces out of range" outside the window and its closing row and column.
  double GetCornerElevation(int x, int z) const;
  // Unit normal of the loaded tile, else of the flat globe tile.
  void GetGroundNormal(SVector& out, const SPosition& position) const;
  // The lowest elevation on the edge of the visible square; throws
  // "GetHorizonHeight: no ground tiles loaded" without the viewer's tile.
  float GetHorizonHeight() const;
  void GetElevationRange(float& lowest, float& highest) const;
  // Moves a position within 1.2 x the visibility of the last latitude band
  // back to the band edge before it; true when it moved it.
  bool ClampLatitude(SPosition& position) const;
  bool IsNearNorthLimit(const SPosition& position) const;
  bool IsNearSouthLimit(const SPosition& position) const;
  // 1 when this call found where the segment meets the ground (the ray keeps the nearest hit).
  virtual int IntersectSegment(const SPosition& start, const SPosition& end, SGroundRay& ray);
  virtual int IntersectRay(const SPosition& start, const SPolarVector& vector, SGroundRay& ray);
  // The ground under a screen point within 105,600 ft along the line of sight.
  bool PickGroundPoint(int32_t screenX, int32_t screenY, SPosition& out);

  // Takes the tile (owned) into the place of its ground tile, deleting the tile there.
  void ReplaceGroundTile(CGroundTile* tile);
  // Sets the tiles and detail cells over the rectangle (inclusive) to an elevation.
  void FlattenRectangle(const SPosition& minimum, const SPosition& maximum, float elevation);
  // Edge fitting: the tile takes the edges of its loaded neighbours of equal
  // or coarser cells; the neighbours of equal or finer cells take its edges.
  void FitAllTileEdges();
  void FitArrayTileEdges(int ax, int az);
  void FitTileEdgesToNeighbours(CGroundTile& tile);
  void FitNeighbourEdgesToTile(CGroundTile& tile);
  // Gives the south-west corner point of place (ax, az) an elevation in every
  // loaded tile that has it, then matches the tiles across its two seams.
  void SetCornerElevation(int ax, int az, float elevation);
  // A corner point of the grid is the south-west corner of its own place and
  // a corner of the places west, south and south-west of it.
  struct SCornerOwner {
    int dx, dz, corner;
  };
  static const SCornerOwner kCornerOwners[4];
  // ---- end of ground queries and terrain edits ----

  // Texture cache range: returns the number of places.
  int GetTextureCacheRange(int& minAx, int& minAz, int& maxAx, int& maxAz) const;
  void CacheSceneryTextures();

  // Tile files.
  int LoadHalfTile(int i, int j, int hx, int hz);
  void LoadTypeFile(const std::string& path, int ax0, int az0, int firstX, int firstZ);
  void BuildWorldTiles(int ax0, int az0, int firstX, int firstZ);
  void SetGenericTexture(const char* name, CGroundTile& tile) const;
  void SaveHalfTiles(int32_t format);
  void SaveHalfTile(int hx, int hz);
  static void AddArtFiles(std::vector<std::string>& files);
  // Fills the texture list from the half tile's tiles (each plain tile keeps
  // its index).
  void collectTextures(int hx, int hz);
  // True when the quadrant holds generic tiles built after its files failed
  // to load: its files are never saved over.
  bool IsQuadrantDamaged(int i, int j) const { return damaged_[i][j]; }

  // Quadrant operations of paging, and seam stitching.
  void FreeQuadrant(int i, int j);
  void MoveQuadrant(int fromI, int fromJ, int toI, int toJ);
  void StitchQuadrantSeams();

  // The tile-type database in place of data\tileType.pck (owned), for tools and tests.
  void SetTileTypeDatabase(std::unique_ptr<CCompressedImageDatabase> db);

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

 private:
  int32_t flags() const;
  void PageHalfTiles();
  void UpdateElevationRange();
  // Places (ax0 + x, az0 + z) of a half tile: deletes its tiles.
  void ClearHalfTilePlaces(int ax0, int az0);
  void PutTile(int ax, int az, CGroundTile* tile);
  void LoadHalfTileFiles(int ax0, int az0, int hx, int hz, const CHalfTileFiles& files);
  void ApplyNightTexture(CGroundTile& tile, bool builtWithoutFiles, const CTileTypeRawImage* image) const;

  SPosition viewer_;
  int viewerGlobeX_ = 0, viewerGlobeZ_ = 0;
  int viewerHalfX_ = 0, viewerHalfZ_ = 0;
  int lastHalfX_ = -1, lastHalfZ_ = -1;
  int viewerX_ = 0, viewerZ_ = 0;
  int lowerLeftX_ = 0, lowerLeftZ_ = 0;
  SHalfTileEntry inMemory_[2][2];
  SHalfTileEntry desired_[2][2];
  bool damaged_[2][2] = {};
  int32_t fileFormat_ = 1;
  float lowestElevation_ = -100000.0f, highestElevation_ = 100000.0f;
  float fogStartFraction_ = 0.5f;
  int loadedRadius_ = 9, minLoadedRadius_ = 3, maxLoadedRadius_ = 15;
  int visibleRadius_ = 9, minVisibleRadius_ = 3, maxVisibleRadius_ = 15;
  CGroundTile* tiles_[kWindow][kWindow] = {};
  double requestedVisibility_ = 0.0;
  double effectiveVisibility_ = 0.0;
  std::unique_ptr<CCompressedImageDatabase> tileTypeDatabase_;

  // --- Drawing and the display list (globe_draw.cpp, globe_display_list.cpp,
  // globe_diagrams.cpp) ---
 public:
  using ItemCallback = void (*)(void* context);

  // The frame's terrain and display list; nothing while the drawing switch is off.
  void Draw();
  void SetDrawingSwitch(bool on) { drawing_ = on; }
  bool GetDrawingSwitch() const { return drawing_; }
  // Whether the last visibility grid found the eye above a solid overcast.
  bool IsAboveOvercast() const { return aboveOvercast_; }

  // Display-list entries: 1 when entered, 0 when culled or when the list is full.
  int AddObjectItem(ItemCallback callback, void* context, const SPosition& position, int32_t radius);
  int AddObjectItemAlt(ItemCallback callback, void* context, const SPosition& position, int32_t radius,
                       const SIntVector& boxMinimum, const SIntVector& boxMaximum);
  int AddModelItem(ItemCallback callback, void* context, const SPosition& position, int32_t radius);
  // Corners in order around the quad.
  int AddGroundQuadItem(ItemCallback callback, void* context, const SPosition corners[4]);
  // (x, z) an altitude-image cell; kind 3 or 4.
  int AddOverlayItem(ItemCallback callback, void* context, int x, int z, int kind);
  bool IsObjectVisible(const SPosition& position, int32_t radius);
  // radius 1/256 ft.
  bool IsSphereInView(const SPosition& position, int32_t radius);

  // The skirt of full fog around the window, out to 1,000,000 ft.
  void DrawDistantTerrain();
  static void CheckTextureBudget();
  static void SetTileOutlineOption(int32_t value);
  void DrawVisibilityDiagram();
  void DrawPagingDiagram();

  // Ground tiles per altitude-image cell (16384 / the altitude database's width).
  // 0: taken from the altitude database.
  static int32_t sGroundTilesPerAltitude;
  // The paging diagram drawn at the end of every frame.
  static bool sShowPagingDiagram;

 private:
  // Enters an item and attaches it to the tile its box (min, max) covers
  // nearest to the viewer; null when the list is full or no tile is found.
  SDisplayListItem* EnterItem(ItemCallback callback, void* context, const SPosition& position,
                                     int32_t radius, int32_t kind, const SPosition& boxMinimum,
                                     const SPosition& boxMaximum);
  bool AttachItem(SDisplayListItem& item, const SPosition& boxMinimum, const SPosition& boxMaximum) const;
  bool SphereInView(const SPosition& position, int32_t radius, int32_t viewRadius);
  void BuildVisibilityGrid();
  void DrawGroundTiles();
  void DrawCrossHair();

  bool drawing_ = true;
  bool aboveOvercast_ = false;
  // --- end of drawing ---
};

extern CGlobe* gGlobe;

// --- Drawing and the display list: free functions and the hooks of the
// subsystems the frame asks (an unset hook answers as given in brackets) ---
struct SGlobeFrameHooks {
  // The scene weather's solid overcast: false when there is none, else its height in feet [none].
  bool (*solidOvercast)(double& heightFeet) = nullptr;
  // Whether the overcast hides the band of altitudes (feet) [false].
  bool (*hiddenByOvercast)(double top, double bottom) = nullptr;
  // The road and river overlay manager enters its items [nothing].
  void (*overlayEnterItems)() = nullptr;
  // The scene's polygon counter around the display-list objects [nothing].
  void (*countObjectPolygons)(bool begin) = nullptr;
  // Whether the simulation runs (not paused) [false].
  bool (*simulationRunning)() = nullptr;
  // The editor's cross-hair: false while it is off, else its position [off].
  bool (*crossHair)(SPosition& out) = nullptr;
  // The horizon height of the terrain in feet, which the distant terrain
  // lies 300 ft below [GetHorizonHeight, or the lowest elevation of the
  // visible tiles while the viewer's tile is missing].
  double (*horizonHeight)() = nullptr;
  // Text of the diagrams at a screen point in a palette colour [nothing].
  void (*drawText)(int x, int y, int colour, const char* text) = nullptr;
};
extern SGlobeFrameHooks gGlobeFrameHooks;

// Empties the display list; the situation calls it at the start of every frame.
void clearGlobeDisplayList();
// The blinking palette colour of a mask 0..7 at the timer's ticks (1/1179648 s).
int globeBlinkingColour(int mask, int32_t ticks);
int globeBlinkingColour(int mask);

// What the last frame drew: counters, the visible rectangle of window places
// and the viewer tile's screen corners.
struct SGlobeFrameStatistics {
  int32_t tilesDrawn = 0;
  int32_t tilesCulledByView = 0;
  int32_t tilesCulledByFacing = 0;
  int32_t verticesTransformed = 0;
  int32_t callbacks = 0;
  int minArrayX = 0, minArrayZ = 0, maxArrayX = -1, maxArrayZ = -1;
  int viewerScreen[4] = {0, 0, 0, 0};  // south-west x, y, north-east x, y
};
extern SGlobeFrameStatistics gGlobeFrameStatistics;
// --- end of drawing ---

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

// Sets one corner (CGroundTile's corner numbers) of a tile, in the cell grid
// as well for a detail tile; the neighbours are left as they are.
void setGroundTileCorner(CGroundTile& tile, int corner, float elevation);
