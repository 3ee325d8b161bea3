/*
 * Draws the box of an indicator and its square lights as four-cornered polygons. Corners in feet
 * become engine vertices in a few fixed slots, the global draw state is set, and the slots go to
 * the replaceable polygon function. The slots are reused by the next polygon, so one must be drawn
 * before another is built. Log lines pass through a similar replaceable hook.
 */
#include "scenery/airports/runway_draw.h"

#include <cstdio>

#include "globe/ground_polygon.h"
#include "render/pipeline/pipeline.h"
#include "render/pipeline/span_fill.h"
#include "render/pipeline/view_transform.h"

RunwayFogFn gRunwayFogAtPosition = fogLevelAtPosition;

namespace {
void logToStderr(const char* line) { std::fprintf(stderr, "%s\n", line); }

constexpr int kBoxSlot = 9980;  // eight box corners, clear of the light squares

// Positions are cut toward zero to 1/256 ft, not rounded as in feetToEngine. Texture coordinates
// come in whole texels and are stored with 16 fraction bits.
void setCorner(int slot, double x, double y, double z, int32_t u, int32_t v, int32_t fog)
{
    setVertex(slot, {static_cast<int32_t>(x * 256), static_cast<int32_t>(y * 256), static_cast<int32_t>(z * 256)});
    gEngineVertices[slot].u = u << 16;
    gEngineVertices[slot].v = v << 16;
    gEngineVertices[slot].fog = fog;
    gEngineVertices[slot].shade = 4351;
}
}  // namespace

RunwayLogFn gRunwayLog = logToStderr;
RunwayPolygonFn gRunwayDrawPolygon = drawPolygon;

void runwayLog(const char* line)
{
    // A null hook drops the line silently.
    if (gRunwayLog) gRunwayLog(line);
}

void drawIndicatorSolid(int32_t fog)
{
    // Box of 38 x 6 x 2 ft; faces as corner lists of the unit box.
    static constexpr int kFaces[6][4] = {{0, 1, 2, 3}, {5, 4, 7, 6}, {4, 0, 3, 7},
                                         {1, 5, 6, 2}, {3, 2, 6, 7}, {4, 5, 1, 0}};
    static constexpr double kCorner[8][3] = {{0, 0, 0}, {38, 0, 0}, {38, 6, 0}, {0, 6, 0},
                                             {0, 0, 2}, {38, 0, 2}, {38, 6, 2}, {0, 6, 2}};
    // The draw state is the same for the six faces, so it is set once ahead of the loop.
    gDrawFlags = 25;
    gTextureMode = 1;
    gClippingNeeded = 1;
    selectSpanRoutine();
    for (int f = 0; f < 6; ++f) {
        // One flat colour of the texture per face: the front face its own.
        const int32_t u = f == 0 ? 192 : 64;
        int32_t slots[4];
        for (int k = 0; k < 4; ++k) {
            const double* c = kCorner[kFaces[f][k]];
            // Each face overwrites the same four slots, which works because the polygon is drawn
            // before the loop moves on.
            slots[k] = kBoxSlot + k;
            setCorner(slots[k], c[0], c[1], c[2], u, 64, fog);
        }
        gRunwayDrawPolygon(4, slots);
    }
}

void drawIndicatorSquare(const SVector& at, int32_t h)
{
    // The half-size comes in 1/256 ft but the centre in feet, so h = 128 puts the corners 0.5 ft
    // either side of it. The square lies in a plane of constant z.
    const double hf = h / 256.0;
    const double corner[4][2] = {{-hf, -hf}, {hf, -hf}, {hf, hf}, {-hf, hf}};
    const int32_t uv[4][2] = {{0, 0}, {256, 0}, {256, 256}, {0, 256}};
    int32_t slots[4];
    for (int k = 0; k < 4; ++k) {
        slots[k] = kBoxSlot + k;
        setCorner(slots[k], at.x + corner[k][0], at.y + corner[k][1], at.z, uv[k][0], uv[k][1], 0);
    }
    gDrawFlags = kDrawTextured | kDrawKeyed | kDrawDepthTest;
    gTextureMode = 1;
    gClippingNeeded = 1;
    selectSpanRoutine();
    gRunwayDrawPolygon(4, slots);
}
