/*
 * Finds where a segment meets a part by trying its polygons one after another. For each polygon
 * the segment is cut with the plane, the cut point is flattened to two dimensions, and a fan of
 * triangles decides whether it lies inside. The caller's SModelHit carries the best hit from
 * polygon to polygon, so a later one replaces it only when strictly nearer. The planes must
 * already be computed, since the stored normals are used as they stand.
 */
#include "models/parts/part_picking.h"

#include <cmath>

#include "foundation/math/vector.h"
#include "globe/ground_util.h"
#include "models/parts/artic_part.h"

int PointInTriangle2D(double px, double py, double e1x, double e1y, double e2x, double e2y)
{
    // Solves p = s * e1 + t * e2. With e1 = (4, 0), e2 = (0, 4) and p = (1, 2), t is 8 / 16 = 0.5
    // and s is 1 / 4 = 0.25; their sum 0.75 puts p inside.
    double s = 0.0, t = 0.0;
    if (e1x != 0.0) {
        const double denominator = e1x * e2y - e1y * e2x;
        if (denominator == 0.0) return 0;
        t = (e1x * py - px * e1y) / denominator;
        s = (px - e2x * t) / e1x;
    } else {
        // e1 runs along y: a triangle with a zero edge or both edges on one
        // line has no inside.
        if (e2x == 0.0 || e1y == 0.0) return 0;
        t = px / e2x;
        s = (py - e2y * t) / e1y;
    }
    return t >= 0.0 && t <= 1.0 && s >= 0.0 && s + t <= 1.0;
}

int CPartPolygon::IntersectSegment(const SVector& start, const SVector& end, const CPartVertexTable& vertices,
                                   SModelHit& record) const
{
    if (n < 3) return 0;
    const CPartVertex& c0 = Corner(vertices, 0);
    const SVector normal(nx, ny, nz);
    double f = 0.0;
    SVector point;
    if (!segmentPlaneIntersection(start, end, SVector(c0.x, c0.y, c0.z), normal, f, point)) return 0;
    if (record.hit && !(f * 65536.0 < record.fraction)) return 0;

    // Drop the normal's dominant axis to test in two dimensions.
    const double ax = std::fabs(nx), ay = std::fabs(ny), az = std::fabs(nz);
    auto flat = [&](double x, double y, double z, double& a, double& b) {
        if (ax > ay && ax > az) {
            a = y;
            b = z;
        } else if (ay > ax && ay > az) {
            a = x;
            b = z;
        } else {
            a = x;
            b = y;
        }
    };
    double px, py;
    // The triangle test spans its edges from the origin, so the point and both edges are taken
    // relative to corner 0.
    flat(point.x - c0.x, point.y - c0.y, point.z - c0.z, px, py);
    bool inside = false;
    for (int i = 2; i < n && !inside; ++i) {
        const CPartVertex& a = Corner(vertices, i - 1);
        const CPartVertex& b = Corner(vertices, i);
        double e1x, e1y, e2x, e2y;
        flat(a.x - c0.x, a.y - c0.y, a.z - c0.z, e1x, e1y);
        flat(b.x - c0.x, b.y - c0.y, b.z - c0.z, e2x, e2y);
        inside = PointInTriangle2D(px, py, e1x, e1y, e2x, e2y) != 0;
    }
    if (!inside) return 0;
    // This bound holds even while record.hit is 0, so the caller must set fraction beforehand. The
    // stored value is truncated: f = 0.5 stores 32767, and an equal hit on a later polygon,
    // 32767.5, does not replace it.
    if (!(f * 65535.0 < record.fraction)) return 0;
    record.hit = 1;
    record.fraction = truncToInt32(f * 65535.0);
    record.point[0] = feetToUnits(point.x);
    record.point[1] = feetToUnits(point.y);
    record.point[2] = feetToUnits(point.z);
    const double length = std::sqrt(double(nx) * nx + double(ny) * ny + double(nz) * nz);
    const double scale = length > 0.0 ? 65535.0 / length : 0.0;
    record.normal[0] = truncToInt32(nx * scale);
    record.normal[1] = truncToInt32(ny * scale);
    record.normal[2] = truncToInt32(nz * scale);
    return 1;
}

int CArticPart::IntersectSegment(const SVector& start, const SVector& end, SModelHit& record) const
{
    int any = 0;
    // With firstHitOnly the first polygon accepted in list order ends the search, which need not
    // be the nearest; otherwise the whole list is tried and the record ends with the nearest.
    for (int f = 0; f < polygonCount; ++f) {
        if (!polygons[static_cast<size_t>(f)].IntersectSegment(start, end, vertices, record)) continue;
        any = 1;
        if (record.firstHitOnly) return 1;
    }
    return any;
}
