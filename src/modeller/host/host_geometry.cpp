/*
 * Strips translation or axis scale from a matrix in place.
 */
#include "modeller/host/host_geometry.h"

#include <cmath>

namespace modeller {

void NoTrans(Matrix3& m) { m.rows[3] = {0, 0, 0}; }

void NoScale(Matrix3& m)
{
    for (int i = 0; i < 3; ++i) {
        Point3& r = m.rows[i];
        const float length = std::sqrt(DotProd(r, r));
        // The length test avoids dividing by zero; the translation row is left alone.
        if (length > 0 && length != 1) r = {r.x / length, r.y / length, r.z / length};
    }
}

}  // namespace modeller
