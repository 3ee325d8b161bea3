#pragma once
// Meshes for the shape editor's reducer and operation tests, and the
// measures that tell whether a change kept a mesh's look.
#include <cmath>
#include <vector>

#include "models/shape/shape_model.h"
#include "models/shape/shape_reducers.h"
#include "shape_test_support.h"

namespace shape_test {

inline double polygonArea(const ShapeModel& m, const ShapePolygon& p)
{
    // Half the length of the sum of the fan's cross products.
    const ShapePoint& a = m.points[static_cast<size_t>(p.corners[0])];
    double sum[3] = {0, 0, 0};
    for (int k = 1; k + 1 < p.ncorners; ++k) {
        const ShapePoint& b = m.points[static_cast<size_t>(p.corners[k])];
        const ShapePoint& c = m.points[static_cast<size_t>(p.corners[k + 1])];
        const double u[3] = {b.x - a.x, b.y - a.y, b.z - a.z};
        const double v[3] = {c.x - a.x, c.y - a.y, c.z - a.z};
        sum[0] += u[1] * v[2] - u[2] * v[1];
        sum[1] += u[2] * v[0] - u[0] * v[2];
        sum[2] += u[0] * v[1] - u[1] * v[0];
    }
    return 0.5 * std::sqrt(sum[0] * sum[0] + sum[1] * sum[1] + sum[2] * sum[2]);
}

inline double totalArea(const ShapeModel& m)
{
    double area = 0;
    for (int i = 0; i < m.npoly; ++i) area += polygonArea(m, m.polys[static_cast<size_t>(i)]);
    return area;
}

// A grid of n x n unit squares in the plane y = height, each split into two
// triangles along alternating diagonals, facing up.
inline void addTriangleGrid(ShapeModel& m, int n, float height, float x0 = 0, float z0 = 0)
{
    const int first = m.npoints;
    for (int i = 0; i <= n; ++i)
        for (int j = 0; j <= n; ++j) m.addPoint(point(x0 + static_cast<float>(i), height, z0 + static_cast<float>(j)));
    auto at = [&](int i, int j) { return first + i * (n + 1) + j; };
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            const int a = at(i, j), b = at(i, j + 1), c = at(i + 1, j + 1), d = at(i + 1, j);
            if ((i + j) % 2 == 0) {
                m.addPolygon(polygon(1, {a, b, c}));
                m.addPolygon(polygon(1, {a, c, d}));
            } else {
                m.addPolygon(polygon(1, {a, b, d}));
                m.addPolygon(polygon(1, {b, c, d}));
            }
        }
}

// A wall of n x n unit squares in the plane x = 0 facing +x.
inline void addTriangleWall(ShapeModel& m, int n)
{
    const int first = m.npoints;
    for (int i = 0; i <= n; ++i)
        for (int j = 0; j <= n; ++j) m.addPoint(point(0, static_cast<float>(i), static_cast<float>(j)));
    auto at = [&](int i, int j) { return first + i * (n + 1) + j; };
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            const int a = at(i, j), b = at(i, j + 1), c = at(i + 1, j + 1), d = at(i + 1, j);
            m.addPolygon(polygon(1, {a, c, b}));
            m.addPolygon(polygon(1, {a, d, c}));
        }
}

}  // namespace shape_test
