#pragma once
// Clipping of complex polygons against one line of the x-z plane: the ten
// kinds of line, the classification of an edge against one, and the edge
// step of the window clipper the coastline import runs over closed outlines.
// The polygon and set operations built on them are members of
// CComplexPolygon and CComplexPolygonSet.
#include <cstdint>

#include "foundation/math/vector.h"

class CComplexPolygon;

// Where SplitIntoSmallConvex leaves the polygons of a failed split for
// inspection ("stack%d.mdl", "order.mdl", "broke.mdl" and the like): by
// default the polygon's SaveAsModel into the folder "models"; null keeps
// nothing (batch runs that must not write).
using ConvexSplitSaver = void (*)(CComplexPolygon& polygon, const char* name);
extern ConvexSplitSaver gConvexSplitSaver;

// Line kinds; "inside" is the side whose pieces are kept.
enum EClipLine : int32_t {
    kClipBelowZ = 0,        // z <= Z
    kClipAboveZ = 1,        // z >= Z
    kClipRightOfX = 2,      // x >= X
    kClipLeftOfX = 3,       // x <= X
    kClipBelowFalling = 4,  // on or below the diagonal through (P.x, Q.z) and (Q.x, P.z)
    kClipAboveRising = 5,   // strictly above the diagonal through P and Q
    kClipBelowRising = 6,   // on or below the diagonal through P and Q
    kClipAboveFalling = 7,  // strictly above the diagonal of kind 4
    kClipEastOfSeam = 8,    // longitude above 180 degrees (positions in arc-seconds)
    kClipWestOfSeam = 9,    // longitude at most 180 degrees
};

// Codes of classifyEdge.
enum EEdgeClass : int32_t {
    kEdgeLeaving = 0,   // a inside, b outside: crossing set
    kEdgeEntering = 1,  // a outside, b inside: crossing set
    kEdgeInside = 2,
    kEdgeOutside = 3,
};

// The edge a -> b against the line of `kind` (value X or Z for kinds 0 to 3,
// corners P and Q for kinds 4 to 7, nothing for 8 and 9); for a crossing,
// `crossing` receives the point where the edge meets the line.
int32_t classifyEdge(int32_t kind, const SVector& a, const SVector& b, const SVector& P, const SVector& Q,
                     double value, SVector& crossing);

// One edge step of Liang-Barsky polygon clipping against the window
// min..max: the points of the clipped outline this edge contributes, added to
// `out` with AddPoint. Unlike the published form, an edge that starts inside
// the window also emits its start point.
void ClipEdgeToWindow(const SVector& p1, const SVector& p2, const SVector& min, const SVector& max,
                      CComplexPolygon& out);
