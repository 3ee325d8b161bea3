#pragma once
// What the ground tiles read and write of the globe while they draw: the
// hooks to the subsystems around the globe, the globe's drawing settings and
// frame counters, the display list whose items the tiles draw after
// themselves, and the two caches of transformed vertices (the window's ground
// tile corners and the grid of the detail tile being drawn).
//
// The globe owns one SGlobeDrawState; the tiles reach it through
// gGlobeDrawState so that the globe, the editor and the tests set it directly.
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/geodesy/position.h"
#include "globe/globe.h"
#include "render/pipeline/engine_vertex.h"

// What the globe asks of the situation, the editor and the scene weather;
// an unset hook stands for a subsystem that is not there (the answers given
// below in brackets).
struct SGlobeHooks {
  // The situation's light state: 1 daylight, other values dusk or night [1].
  int32_t (*lightState)() = nullptr;
  // The situation's light value 0..1 [1.0].
  double (*lightValue)() = nullptr;
  // The frame time in 1/65536 s [gFrameTime].
  int32_t (*frameTime)() = nullptr;
  // Whether a display-list context belongs to the user's vehicle [false].
  bool (*isUserVehicle)(void* context) = nullptr;
  // Whether the editor has an edit object [false].
  bool (*editObjectExists)() = nullptr;
  // The editor's cursor position on the ground; false when there is none [false].
  bool (*cursorPosition)(SPosition& out) = nullptr;
  // The scene weather's ground fog: false when it is off, else its height in feet [off].
  bool (*groundFog)(double& heightFeet) = nullptr;
  // The scene's polygon counter: begins (true) and ends (false) a run of
  // detail-tile polygons [nothing].
  void (*countDetailPolygons)(bool begin) = nullptr;

  // The scenery manager [nothing]: load a half tile's scenery from its
  // folder, unload it, and the notices of a half tile loaded and saved.
  void (*sceneryLoadHalfTile)(int hx, int hz, const char* folder) = nullptr;
  void (*sceneryUnloadHalfTile)(int hx, int hz) = nullptr;
  void (*sceneryHalfTileLoaded)(int hx, int hz) = nullptr;
  void (*sceneryHalfTileSaved)(int hx, int hz) = nullptr;
  // The scenery manager: the viewer's position each time the visibility is
  // set, and the number of window half tiles about to load, when there are
  // any, to share the traffic among [nothing].
  void (*sceneryViewerMoved)(const SPosition& viewer) = nullptr;
  void (*sceneryHalfTilesToLoad)(int count) = nullptr;
  // The road and river overlay manager [nothing].
  void (*overlayCreate)() = nullptr;
  void (*overlayDestroy)() = nullptr;
  void (*overlayFreeQuadrant)(int i, int j) = nullptr;
  void (*overlayMoveQuadrant)(int fromI, int fromJ, int toI, int toJ) = nullptr;
  void (*overlayLoadQuadrant)(int hx, int hz, int i, int j) = nullptr;
  void (*overlayArtFiles)(std::vector<std::string>& files) = nullptr;
  // The navigation data loads around a position [nothing].
  void (*navUpdateAround)(const SPosition& position) = nullptr;
  // The situation: the camera object's position (false without one), the
  // reset of its nearby-list cache and its progress message [nothing].
  bool (*cameraPosition)(SPosition& out) = nullptr;
  void (*resetNearbyLists)() = nullptr;
  void (*showMessage)(const char* text) = nullptr;
  // The editor: whether its tile commands changed tiles since the half
  // tiles were last written [false], the news that all half tiles in memory
  // have just been written [nothing], and the refresh of its scenery dialog
  // [nothing].
  bool (*editorTilesChanged)() = nullptr;
  void (*editorTilesWritten)() = nullptr;
  void (*refreshSceneryDialog)() = nullptr;
  // A half tile whose files failed to load [the message on stderr].
  void (*reportError)(const char* message) = nullptr;
};
extern SGlobeHooks gGlobeHooks;

// The hooks' answers with the defaults of SGlobeHooks.
int32_t globeLightState();
double globeLightValue();
int32_t globeFrameTime();
bool globeIsUserVehicle(void* context);
bool globeEditObjectExists();
bool globeCursorPosition(SPosition& out);
bool globeGroundFog(double& heightFeet);

// One item of the globe's display list: an object drawn right after the
// ground tile (or detail cell) nearest the viewer that its box covers.
struct SDisplayListItem {
  using Callback = void (*)(void* context);

  SPosition position;
  int32_t radius = 0;  // 1/256 ft; -1 for ground quads
  Callback callback = nullptr;
  void* context = nullptr;
  // 0 object, 1 model, 2 ground quad, 3 and 4 overlay items.
  int32_t kind = 0;
  int32_t drawn = 0;      // set once drawn in this frame
  int32_t distance = 0;   // from the viewer, 1/256 ft, for the sort
  int32_t visibility = 0;  // the effective visibility x 256 when entered
  SGroundTileKey tile;    // the tile it is attached to
  int32_t cellX = -1;     // its cell in a detail tile; -1 for a plain tile
  int32_t cellZ = -1;
};

struct SGlobeDisplayList {
  static constexpr int kPoolSize = 1024;  // at most 1023 entries a frame
  SDisplayListItem items[kPoolSize];
  // The entries in drawing order (farthest first once sorted).
  SDisplayListItem* order[kPoolSize] = {};
  int32_t count = 0;
  // Set once the full list has been reported: the message comes once a run,
  // not once a frame. Clear keeps it.
  bool fullReported = false;

  void Clear() { count = 0; }
};

// The window's ground-tile corners transformed to the eye once a frame: entry
// (ax, az) is the south-west corner of window place (ax, az); the 65th row
// and column close the window's last tiles.
struct SGroundCornerCache {
  static constexpr int kSide = 65;
  EngineVertex vertices[kSide][kSide] = {};
  uint8_t transformed[kSide][kSide] = {};
  uint8_t outcodes[kSide][kSide] = {};
};

// The grid points of the detail tile being drawn, transformed to the eye;
// shared by the detail tiles drawn in turn.
struct SDetailGridCache {
  static constexpr int kSide = 17;
  EngineVertex vertices[kSide][kSide] = {};
};

// The globe's drawing settings, frame state and counters that the tiles use.
struct SGlobeDrawState {
  // Distance fog: no fog nearer than minimum (1/256 ft), full fog from
  // minimum + range; fog is off while minimum lies beyond 26400 ft.
  int32_t minimumFogDistance = 0x7FFFFFFF;
  int32_t fogRange = 256 * 5280;
  // The fog layer, feet: positions above the top are clear.
  float fogLayerBottom = 1.0e9f;
  float fogLayerTop = 1.0e9f;
  // Effective visibility in feet; 0 fogs everything.
  double visibility = 200000.0;
  // The viewer (the eye of the frame).
  SPosition viewer;
  // The globe's flags; 0x08: elevations are read from the tile files.
  int32_t flags = 0x08;
  // The frame's light level: 0..65535, or 256..4351 on 8-bit frames.
  int32_t lightLevel = 65535;
  // Smooth ground lighting option and the renderer's untextured override.
  bool smoothGroundShading = true;
  bool untexturedOverride = false;
  // Whether textures not yet cached may be loaded while drawing.
  bool loadTextures = true;
  // Texture detail tiles: pixels below which a cell is drawn as an altitude
  // detail cell, the detail setting (0..2) and the fit flag that
  // CGlobe::CheckTextureBudget sets each frame.
  int32_t textureDetailThreshold = 24;
  int32_t textureDetailSetting = 2;
  bool textureFitFlag = true;
  // The editor's tile outline option and the blink of the outline.
  int32_t tileOutlineOption = 1;
  int32_t blinkPhase = 0;
  int32_t blinkCounter = 0;  // frame time accumulated toward 0x4000
  // The texture of untextured tiles and of textures that cannot be selected.
  char defaultTextureName[16] = "tilegrn.raw";

  // Counters of the frame.
  int32_t texturesUsed = 0;  // compared with the renderer's count by the budget check
  int32_t rotations = 0;     // vertex transformations
  int32_t callbacks = 0;     // display-list callbacks
  int32_t tilesDrawn = 0;
  int32_t tilesCulled = 0;

  SGlobeDisplayList displayList;
  SGroundCornerCache corners;
  SDetailGridCache detailGrid;
};
extern SGlobeDrawState gGlobeDrawState;

// The renderer's point (1/256 ft, x east, y up, z north) of a position, as an
// offset from the geographic origin (gLatLon).
SIntVector groundEnginePoint(const SPosition& position);
// Transforms a position to the eye into an engine vertex and counts the
// rotation; its fog is the fog at that position.
void transformGroundPosition(EngineVertex& out, const SPosition& position);
// Puts the renderer's eye (gModelEye) at a position.
void setGroundEye(const SPosition& eye);
