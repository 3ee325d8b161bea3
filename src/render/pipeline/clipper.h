#pragma once
// View-volume clipping: the pyramid |x| <= z, |y| <= z in view space, closed
// on the main path by a far plane z = far clip depth. Corners outside are cut
// away Sutherland-Hodgman fashion, every attribute the rasterisers need being
// interpolated; a new vertex carries the flag word -1 so that the rasteriser
// projects it.
#include <cstdint>

#include "render/pipeline/engine_vertex.h"

inline constexpr int kMaxPolygonCorners = 16;  // the corner-index buffer of the polygon stage
inline constexpr int kClipPoolSize = 12;       // new vertices per polygon, main path
inline constexpr int kClipArraySize = 32;

// The main clipper's result: the polygon for the software rasteriser.
extern EngineVertex gClipOutput[kClipArraySize];
extern int gClipOutputCount;
// The coloured-light clipper's result.
extern EngineVertex gClipOutputAlt[kClipArraySize];
extern int gClipOutputCountAlt;

// 1 when the polygon has been dealt with (rejected, or drawn by the renderer
// library); 0 when the output holds it for the software rasteriser (the count
// may be below 3).
int clipPolygon(int count, const int32_t* indices);
int clipPolygonAlt(int count, const int32_t* indices);

// The point of segment a-b on x = z, x = -z, y = z and y = -z.
void clipEdgeXMax(const EngineVertex& a, const EngineVertex& b, EngineVertex& out);
void clipEdgeXMin(const EngineVertex& a, const EngineVertex& b, EngineVertex& out);
void clipEdgeYMax(const EngineVertex& a, const EngineVertex& b, EngineVertex& out);
void clipEdgeYMin(const EngineVertex& a, const EngineVertex& b, EngineVertex& out);

// Fails with "Too many poly verticies : %d" outside 0..16 corners.
void checkPolygonCorners(int count);

// 0 means no far plane (stored as 2^31 - 1).
void setFarClip(int32_t depth);
int32_t getFarClip();
