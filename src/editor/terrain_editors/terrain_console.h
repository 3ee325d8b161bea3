#pragma once
// What the terrain editors (the globe editor, the coastline editor and the
// ground-type editor) share: the start of their full-screen console, the
// timing of their frames, the screen place of a ground position and the
// rectangles of globe and ground tiles as polygon corners.
#include <cstdint>

#include "foundation/geodesy/position.h"
#include "foundation/math/vector.h"

class CCad;

// Scan codes the terrain editors read beside the console's own.
namespace terrain_keys {
inline constexpr int kZero = 0x0B;
inline constexpr int kNine = 0x0A;
inline constexpr int kI = 0x17;
inline constexpr int kK = 0x25;
inline constexpr int kV = 0x2F;
}  // namespace terrain_keys

// Whether a Control or a Shift key is down in the key-state table.
bool terrainCtrlDown();
bool terrainShiftDown();

// The console screen of an editor with a loop of its own: console screen,
// whole-screen viewport, the base palette with its light table, colour map,
// blend tables, screen palette and pixel tables, an empty texture cache.
void startTerrainConsole();
// The light of the terrain editors' frames.
void setTerrainLight();
// The loop of a terrain editor: the console set-up (with `setUp` run after
// the palette, before the view is reset), then frames of the editor's
// drawing, its mouse handling (with `interact`), its status and keys until
// its exit flag or the quit flag is set; the keys, the zoom and the matrix
// stack are put back however it ends.
void runTerrainLoop(CCad& editor, bool interact, void (*setUp)() = nullptr);
// The time since `frameStart` (timer ticks) in 1/65536 s, at most 16384, at
// least 1; it becomes the engine's frame time and `frameStart` moves on.
int32_t takeTerrainFrameTime(int32_t& frameStart);

// The screen point of a ground position in the current view; false when it
// lies behind the eye.
bool terrainScreenPoint(const SPosition& position, int32_t& x, int32_t& y);
// A cross of two 2-D lines ±5 pixels around a screen point, in a palette colour.
void drawTerrainCross(int32_t x, int32_t y, uint32_t colour, bool diagonal);

// Polygon corners of a tile (x the longitude, z the latitude, arc-seconds):
// from its south-west corner to that of the tile one east and one north;
// a rectangle across longitude 0 gets a full turn on its east side.
void globeTileRectangle(int32_t globeX, int32_t globeZ, SVector& min, SVector& max);
void groundTileRectangle(int32_t groundX, int32_t groundZ, SVector& min, SVector& max);
// The same for a block of `count` x `count` tiles from (x, z).
void globeBlockRectangle(int32_t globeX, int32_t globeZ, int32_t count, SVector& min, SVector& max);
void groundBlockRectangle(int32_t groundX, int32_t groundZ, int32_t count, SVector& min, SVector& max);
// The corners back as positions (altitude 0).
SPosition rectangleCorner(const SVector& corner);
