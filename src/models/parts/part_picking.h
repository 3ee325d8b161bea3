#pragma once
// Segment tests of parts: the 2-D point-in-triangle test by edge vectors
// that the polygon test runs over its fan.
#include "models/parts/part_polygon.h"

// 1 when point (px, py) lies in the triangle spanned from the origin by the
// edges e1 and e2 (borders included); a degenerate triangle holds nothing.
int PointInTriangle2D(double px, double py, double e1x, double e1y, double e2x, double e2y);
