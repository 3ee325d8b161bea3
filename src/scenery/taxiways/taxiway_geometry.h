#pragma once
// Plane helpers of the taxiway code: the graph and its surfaces work in the
// x-z plane (y is carried along and ignored).
#include <cmath>

#include "foundation/math/vector.h"

inline double planarDistance(const SVector& a, const SVector& b)
{
    return std::hypot(a.x - b.x, a.z - b.z);
}

// The unit vector to the right of travel along (dx, 0, dz): (dz, 0, -dx),
// east for a northward direction; zero for a zero direction.
inline SVector rightNormal(const SVector& direction)
{
    const double length = std::hypot(direction.x, direction.z);
    if (length == 0.0) return SVector();
    return SVector(direction.z / length, 0.0, -direction.x / length);
}
