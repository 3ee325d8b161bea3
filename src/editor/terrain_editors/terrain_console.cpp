/*
 * Runs the frame loop shared by the terrain editors and converts between tiles, ground positions
 * and screen points. runTerrainLoop sets up the screen, then repeats drawing, input and timing,
 * with takeTerrainFrameTime passing each frame's length to the editor and to the engine's global.
 * The tile functions all go through tileRectangle, which yields corners with longitude in x and
 * latitude in z, and rectangleCorner turns such a corner back into a position.
 */
#include "editor/terrain_editors/terrain_console.h"

#include <cmath>

#include "globe/globe.h"
#include "models/cad/cad.h"
#include "globe/globe_draw_state.h"
#include "render/draw2d/draw2d.h"
#include "render/images/color_tables.h"
#include "render/images/texture_cache.h"
#include "render/input/console_input.h"
#include "render/mrgl/mrgl.h"
#include "render/pipeline/pipeline.h"
#include "render/pipeline/span_fill.h"
#include "render/pipeline/view_transform.h"
#include "render/video/engine_timer.h"
#include "render/video/frame_buffer.h"
#include "render/video/windows_frame_buffer.h"
#include "shell/controls/key_state.h"

namespace {

constexpr double kFullTurn = 1296000.0;
// A quarter of a second in units of 1/65536 s.
constexpr int32_t kLongestFrame = 0x4000;

void tileRectangle(void (*corner)(SPosition&, int, int), int32_t x, int32_t z, int32_t count, SVector& min,
                   SVector& max)
{
    SPosition southWest, northEast;
    corner(southWest, x, z);
    corner(northEast, x + count, z + count);
    double east = northEast.longitude.value();
    const double west = southWest.longitude.value();
    // Keeps east above west: a tile from 1290000 to 0 gets east 1296000. Equal longitudes with a
    // count above 0 mean a block right round the globe, which would otherwise have no width.
    if (east < west || (east == west && count > 0)) east += kFullTurn;
    min = SVector(west, 0.0, southWest.latitude);
    max = SVector(east, 0.0, northEast.latitude);
}

}  // namespace

bool terrainCtrlDown() { return gKeyState[kScanControl] != 0; }

bool terrainShiftDown() { return gKeyState[kScanLeftShift] != 0 || gKeyState[kScanRightShift] != 0; }

void startTerrainConsole()
{
    beginConsoleScreen();
    setViewport(0, 0, gFrameBuffer.xSize, gFrameBuffer.ySize);
    loadVGAPalette("palbase.act");
    readLightTable("palbase.lte");
    loadColorMap("palbase.act");
    buildBlendTables();
    updateScreenPalette();
    buildPixelColorTables();
    flushTextureCache();
}

void setTerrainLight()
{
    setLightVector(0, -46333, 46333);
    setAmbientLight(32000);
}

void runTerrainLoop(CCad& editor, bool interact, void (*setUp)())
{
    startTerrainConsole();
    if (setUp) setUp();
    // Made before ResetView changes the view, and named so that it lives until the function ends
    // and restores the state even when a frame throws.
    const CCad::CViewBack back(editor);
    editor.ResetView();
    setTerrainLight();
    // Taken after the set-up, so loading time does not count towards the first frame.
    int32_t frameStart = getTimerTicks();
    clearZBufferRows();
    // Cleared because an editor run a second time would still carry the flag that ended its first
    // run.
    editor.exitFlag = 0;
    // A request to end the program ends the editor as Esc does.
    do {
        clearWindow(0);
        clearKeyQueue();
        clearZBuffer();
        // Built from the current angles before drawing; what ProcessInput changes later in the
        // pass shows in the next frame.
        buildViewMatrix(editor.pitch, editor.bank, editor.heading);
        editor.Draw();
        if (interact) editor.Interact();
        if (gCadMouse.held) editor.DrawMouseCross();
        editor.DrawStatus();
        editor.ProcessInput();
        showConsoleFrame();
        editor.frameTime = takeTerrainFrameTime(frameStart);
        if (gCadMouse.held) editor.PollMouse();
    } while (!editor.exitFlag && !quitRequested());
}

int32_t takeTerrainFrameTime(int32_t& frameStart)
{
    const int32_t now = getTimerTicks();
    // Subtracting as unsigned keeps the difference right when the timer wraps. Dividing by 18
    // means 1179648 ticks a second: 36000 ticks give 2000, about 30 ms.
    int32_t elapsed = static_cast<int32_t>(static_cast<uint32_t>(now) - static_cast<uint32_t>(frameStart)) / 18;
    // After a long stall, movement scaled by the frame time advances by a quarter of a second at
    // most.
    if (elapsed > kLongestFrame) elapsed = kLongestFrame;
    // The status divides by the frame time.
    if (elapsed < 1) elapsed = 1;
    frameStart = now;
    gRenderFrameTime = elapsed;
    return elapsed;
}

bool terrainScreenPoint(const SPosition& position, int32_t& x, int32_t& y)
{
    EngineVertex vertex{};
    transformGroundPosition(vertex, position);
    // Tested before projecting, which divides by the depth; x and y are left untouched on false.
    if (vertex.z < 1) return false;
    // Nothing is clipped, so the point may lie off the screen even when the result is true.
    projectPointNoClip(vertex);
    // Drops the 16 fraction bits, rounding down: -0.5 becomes -1.
    x = vertex.sx >> 16;
    y = vertex.sy >> 16;
    return true;
}

void drawTerrainCross(int32_t x, int32_t y, uint32_t colour, bool diagonal)
{
    gColor = colour;
    if (diagonal) {
        drawClippedLine(x - 5, y - 5, x + 5, y + 5);
        drawClippedLine(x - 5, y + 5, x + 5, y - 5);
    } else {
        drawClippedLine(x - 5, y, x + 5, y);
        drawClippedLine(x, y - 5, x, y + 5);
    }
}

void globeTileRectangle(int32_t globeX, int32_t globeZ, SVector& min, SVector& max)
{
    globeBlockRectangle(globeX, globeZ, 1, min, max);
}

void groundTileRectangle(int32_t groundX, int32_t groundZ, SVector& min, SVector& max)
{
    groundBlockRectangle(groundX, groundZ, 1, min, max);
}

void globeBlockRectangle(int32_t globeX, int32_t globeZ, int32_t count, SVector& min, SVector& max)
{
    tileRectangle(CGlobe::GetGlobeTileCorner, globeX, globeZ, count, min, max);
}

void groundBlockRectangle(int32_t groundX, int32_t groundZ, int32_t count, SVector& min, SVector& max)
{
    tileRectangle(CGlobe::GetGroundTileCornerFlat, groundX, groundZ, count, min, max);
}

// The position takes latitude first, hence z before x. An east side past 1296000 is handed on as
// it is.
SPosition rectangleCorner(const SVector& corner) { return SPosition(corner.z, corner.x, 0.0); }
