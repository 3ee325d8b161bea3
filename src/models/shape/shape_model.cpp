/*
 * Adds points and polygons to the model's fixed tables and derives the geometry that follows from
 * them, polygon planes and point normals. The normals are built on the planes, so
 * computeVertexNormals refreshes every plane before it sums. Corner indices outside the point
 * table are tolerated in both: a plane takes the origin for such a corner, and the normal sums
 * skip it.
 */
#include "models/shape/shape_model.h"

#include <cmath>
#include <vector>

#include "models/parts/part_polygon.h"

ShapeModel gShapeModel;

int ShapeModel::addPoint(const ShapePoint& point)
{
    if (npoints < 0 || npoints >= MAX_POINTS) return -1;
    points[static_cast<size_t>(npoints)] = point;
    // The count before the increment is the index of the new point.
    return npoints++;
}

int ShapeModel::addPolygon(const ShapePolygon& polygon)
{
    if (npoly < 0 || npoly >= MAX_POLYS) return -1;
    if (polygon.ncorners < 3 || polygon.ncorners > kShapeMaxCorners) return -1;
    polys[static_cast<size_t>(npoly)] = polygon;
    return npoly++;
}

std::string fitName(const std::string& name, size_t length)
{
    return name.size() > length ? name.substr(0, length) : name;
}

namespace {

// A corner's point, or the origin for an index outside the table (a polygon
// being built may not have all its points yet).
ShapePoint cornerPoint(const ShapeModel& model, const ShapePolygon& polygon, int corner)
{
    const int index = polygon.corners[corner];
    if (index < 0 || index >= model.npoints) return ShapePoint{};
    return model.points[static_cast<size_t>(index)];
}

}  // namespace

void computePolygonPlane(ShapeModel& model, ShapePolygon& polygon)
{
    const ShapePoint p0 = cornerPoint(model, polygon, 0);
    const ShapePoint p1 = cornerPoint(model, polygon, 1);
    const ShapePoint p2 = cornerPoint(model, polygon, 2);
    const SPlaneNormal n = planeNormalOf(p0.x, p0.y, p0.z, p1.x, p1.y, p1.z, p2.x, p2.y, p2.z);
    const float nx = n.x, ny = n.y, nz = n.z;
    polygon.normal[0] = nx;
    polygon.normal[1] = ny;
    polygon.normal[2] = nz;
    // Any point of the plane gives the same product; the first corner is the one at hand.
    polygon.distance = nx * p0.x + ny * p0.y + nz * p0.z;
}

void computeVertexNormals(ShapeModel& model)
{
    for (int i = 0; i < model.npoly; ++i) computePolygonPlane(model, model.polys[static_cast<size_t>(i)]);
    std::vector<std::array<float, 3>> sums(static_cast<size_t>(model.npoints), {0.0f, 0.0f, 0.0f});
    // Tells points that no polygon uses from points whose normals cancel out: the former keep
    // their old normal, the latter get zero.
    std::vector<char> used(static_cast<size_t>(model.npoints), 0);
    for (int i = 0; i < model.npoly; ++i) {
        const ShapePolygon& polygon = model.polys[static_cast<size_t>(i)];
        for (int k = 0; k < polygon.ncorners; ++k) {
            const int index = polygon.corners[k];
            if (index < 0 || index >= model.npoints) continue;
            auto& sum = sums[static_cast<size_t>(index)];
            // Each polygon adds its unit normal with equal weight, whatever its size. Normals
            // (1,0,0) and (0,1,0) sum to (1,1,0), which scales to about (0.707,0.707,0).
            for (int c = 0; c < 3; ++c) sum[static_cast<size_t>(c)] += polygon.normal[c];
            used[static_cast<size_t>(index)] = 1;
        }
    }
    for (int i = 0; i < model.npoints; ++i) {
        if (!used[static_cast<size_t>(i)]) continue;
        const auto& sum = sums[static_cast<size_t>(i)];
        const float length = std::sqrt(sum[0] * sum[0] + sum[1] * sum[1] + sum[2] * sum[2]);
        auto& normal = model.normals[static_cast<size_t>(i)];
        // Opposite normals can sum to almost nothing, and dividing by that length would give a
        // meaningless direction.
        if (length >= 0.001f)
            normal = {sum[0] / length, sum[1] / length, sum[2] / length};
        else
            normal = {0.0f, 0.0f, 0.0f};
    }
}
