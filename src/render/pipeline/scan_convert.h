#pragma once
// Polygon scan conversion: projection of the clipper's new vertices, culling
// by screen winding, the texture mode's preparation of u, v and depth, one
// edge record per polygon side with sub-pixel start values and per-row steps,
// and the walk from the top row down that calls the span routine once a row.
#include <cstdint>

#include "render/pipeline/engine_vertex.h"
#include "render/video/frame_buffer.h"

// Values carried down an edge, in edge-record order.
enum EEdgeValue { kEdgeX, kEdgeShade, kEdgeU, kEdgeV, kEdgeDepth, kEdgeFog, kEdgeGreen, kEdgeBlue, kEdgeValues };

// One polygon side: rows first..last (last excluded) and, per value, the value
// at the current row and its step per row. x is in 16.16 screen units; the
// main path leaves green and blue unused.
struct SEdge {
    int32_t firstRow;
    int32_t lastRow;
    int32_t value[kEdgeValues];
    int32_t step[kEdgeValues];
};

// Rows at or beyond kMaxFrameRows (1200, the tallest frame the engine maps)
// are never drawn.

// Both paths, the coloured-light one included, rasterise alike.
void rasterizeClipped(EngineVertex* vertices, int count);
void rasterizeUnclipped(const int32_t* indices, int count);

// Screen-space culling: a triangle faces the viewer when
// (b.x - a.x)(c.y - b.y) > (b.y - a.y)(c.x - b.x); a larger polygon is tested
// as a fan from its first corner and faces away only when every triangle does.
bool screenWindingVisible(const EngineVertex* const* corners, int count);

// How far a polygon about to be drawn would show an affine texture bowed:
// 0 (flat on the screen) .. 0xFFFF (tall or clipped). From half of it up, a
// textured polygon of texture mode 1 takes perspective-correct u and v at
// its span ends, keeping its depth keys.
extern int32_t gPerspectiveLevel;
inline constexpr int32_t kPerspectiveLevelCorrected = 0x8000;
void setPerspectiveLevel(int32_t level);
// The largest depth key of the polygon whose u and v texture mode 1 scaled for
// perspective: the spans multiply by it before dividing by their own keys.
extern int32_t gPerspectiveScale;

// Applies texture mode 0..6 to the corners' u, v and depth (the z word).
void prepareTextureMode(EngineVertex* corners, int count, int mode);

// True when the polygon being drawn has its u and v divided back by its depth
// keys at each span end: modes 2, 3 and 5, and mode 1 under a high
// perspective level while the keys are reciprocal depths.
bool spansUndoPerspective();

// Builds the edge of side a-b; false when both ends lie in one pixel row.
bool buildEdge(const EngineVertex& a, const EngineVertex& b, SEdge& edge);
