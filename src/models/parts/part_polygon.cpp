/*
 * Computes polygon planes and uses them to classify, cut and triangulate polygons and to choose
 * their drawing kind. Polygons hold indices into a vertex table that the caller passes to each
 * call, so the same table must accompany a polygon throughout. ComputePlane has to run once the
 * corners are in place and before the polygon serves as a dividing plane. SideOf then tells
 * whether a polygon crosses that plane, and Split cuts one that does, adding its new points to the
 * shared table.
 */
#include "models/parts/part_polygon.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "foundation/errors/vrk_exception.h"
#include "foundation/math/vector.h"
#include "globe/ground_util.h"
#include "models/parts/part_check.h"

int32_t gDefaultFacetType = 41;

namespace {
// Points this close to a plane count as on it.
constexpr float kOnPlane = 0.01f;
}  // namespace

// Truncation works toward zero on both sides: 1.5 ft gives 384, while -0.001 ft gives -0.256 and
// so 0.
int32_t feetToUnits(double feet) { return truncToInt32(feet * 256.0); }

int32_t truncToInt32(double units)
{
    // Casting NaN or an out-of-range double to an integer is undefined in C++, so these cases are
    // settled before the cast. NaN needs its own test because it fails both range comparisons.
    if (std::isnan(units)) return 0;
    if (units >= 2147483647.0) return INT32_MAX;
    if (units <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(units);
}

void setPartName(char (&field)[kPartNameSize], const char* text)
{
    // strncpy writes no NUL when the text fills its limit, so the cleared last byte is what ends a
    // cut name. The text must not lie in the field itself, as it would be wiped before copying.
    std::memset(field, 0, sizeof field);
    if (text) std::strncpy(field, text, kPartNameSize - 1);
}

void CPartPolygon::AddCorner(int vertex, float cu, float cv)
{
    // The vertex number is stored unchecked; Corner tests it against the table when it is looked
    // up.
    if (n >= kPartMaxCorners)
        VRK_RAISE("CPartPolygon::AddCorner - Too many corners", gMsgInternalError);
    index[n] = vertex;
    u[n] = cu;
    v[n] = cv;
    ++n;
}

const CPartVertex& CPartPolygon::Corner(const CPartVertexTable& vertices, int i) const
{
    // Only the table index is checked, not i: entries past n keep old values after ClearCorners,
    // so callers must stay below n. The reference returned points into the table and lasts only
    // until the table reallocates.
    ZAV_PART_CHECK(index[i] >= 0 && index[i] < static_cast<int>(vertices.size()),
                   "index[i] >= 0 && index[i] < MAX_VERTICES");
    return vertices[static_cast<size_t>(index[i])];
}

void CPartPolygon::ComputePlane(const CPartVertexTable& vertices)
{
    ZAV_PART_CHECK(n >= 3, "n >= 3");
    // The first three corners alone fix the plane, so later corners are assumed to lie in it.
    const CPartVertex& p0 = Corner(vertices, 0);
    const CPartVertex& p1 = Corner(vertices, 1);
    const CPartVertex& p2 = Corner(vertices, 2);
    const SPlaneNormal n = planeNormalOf(p0.x, p0.y, p0.z, p1.x, p1.y, p1.z, p2.x, p2.y, p2.z);
    nx = n.x;
    ny = n.y;
    nz = n.z;
    // PlaneDot reads nx, ny and nz, so d can only be taken after they are set.
    d = PlaneDot(p0);
}

SPlaneNormal planeNormalOf(float x0, float y0, float z0, float x1, float y1, float z1, float x2, float y2, float z2)
{
    // Corner order decides the facing: (0,0,0), (1,0,0), (1,0,1) give (0,-1,0), and the reverse
    // order gives (0,1,0).
    const float ax = x1 - x0, ay = y1 - y0, az = z1 - z0;
    const float bx = x2 - x1, by = y2 - y1, bz = z2 - z1;
    const float cx = ay * bz - az * by;
    const float cy = az * bx - ax * bz;
    const float cz = ax * by - ay * bx;
    float length = std::sqrt(cx * cx + cy * cy + cz * cz);
    // Dividing by 1 keeps the zero vector of collinear corners instead of producing NaN.
    if (length == 0.0f) length = 1.0f;
    return {cx / length, cy / length, cz / length};
}

int CPartPolygon::IsInFront(const CPartVertexTable& vertices, const CPartPolygon& plane) const
{
    // With plane.d = 10 a corner at 9.995 passes and one at 9.98 fails. The negated comparison
    // also makes a NaN distance answer 0. A polygon lying in the plane satisfies both this test
    // and IsBehind.
    for (int i = 0; i < n; ++i)
        if (!(plane.d - kOnPlane <= plane.PlaneDot(Corner(vertices, i)))) return 0;
    return 1;
}

int CPartPolygon::IsBehind(const CPartVertexTable& vertices, const CPartPolygon& plane) const
{
    for (int i = 0; i < n; ++i)
        if (!(plane.PlaneDot(Corner(vertices, i)) <= plane.d + kOnPlane)) return 0;
    return 1;
}

int CPartPolygon::Spans(const CPartVertexTable& vertices, const CPartPolygon& plane) const
{
    return SideOf(vertices, plane) == ESide::kSpans ? 1 : 0;
}

namespace {

// The side of a polygon whose corners lie t[0 .. n - 1] along the plane's
// normal (see SideOf).
CPartPolygon::ESide sideOfCorners(const float* t, int n, float d)
{
    for (int i = 0; i < n; ++i) {
        // The last corner's edge runs back to corner 0.
        const float t1 = t[i + 1 < n ? i + 1 : 0];
        if (t[i] != d && (d >= t[i]) != (d >= t1)) return CPartPolygon::ESide::kSpans;
    }
    // No edge crosses here, so one corner more than the tolerance below d settles it as behind. A
    // polygon without corners comes out in front.
    for (int i = 0; i < n; ++i)
        if (!(d - kOnPlane <= t[i])) return CPartPolygon::ESide::kBehind;
    return CPartPolygon::ESide::kInFront;
}

}  // namespace

CPartPolygon::ESide CPartPolygon::SideOf(const CPartVertexTable& vertices, const CPartPolygon& plane) const
{
    ZAV_PART_CHECK(n >= 0 && n <= kPartMaxCorners, "n <= MAX_CORNERS");
    float t[kPartMaxCorners];
    for (int i = 0; i < n; ++i) t[i] = plane.PlaneDot(Corner(vertices, i));
    return sideOfCorners(t, n, plane.d);
}

CPartPolygon::ESide CPartPolygon::SideOf(const std::vector<float>& distances, const CPartPolygon& plane) const
{
    ZAV_PART_CHECK(n >= 0 && n <= kPartMaxCorners, "n <= MAX_CORNERS");
    float t[kPartMaxCorners];
    const float* at = distances.data();
    // The distances must come from this same plane's normal, as only plane.d is read from the
    // plane here.
    for (int i = 0; i < n; ++i) t[i] = at[index[i]];
    return sideOfCorners(t, n, plane.d);
}

void CPartPolygon::Split(CPartVertexTable& vertices, int& vertexCount, const CPartPolygon& plane,
                         CPartPolygon& front, CPartPolygon& back) const
{
    // Both pieces inherit the plane, texture and flags, so no new ComputePlane is needed. Neither
    // may be this polygon itself, because clearing its corners would empty the loop below.
    front = *this;
    back = *this;
    front.ClearCorners();
    back.ClearCorners();
    const int capacity = static_cast<int>(vertices.size());
    // With d = 0 and corners at 2, 2, -2, -2, the edges 1-2 and 3-0 make new points A and B. The
    // front becomes 0, 1, A, B and the back A, 2, 3, B, both keeping the original winding.
    for (int i = 0; i < n; ++i) {
        const int next = (i + 1) % n;
        const CPartVertex& pi = Corner(vertices, i);
        const CPartVertex& pn = Corner(vertices, next);
        const float ti = plane.PlaneDot(pi);
        const float tn = plane.PlaneDot(pn);
        const float distance = std::fabs(ti - plane.d);
        if (distance < kOnPlane) {
            front.AddCorner(index[i], u[i], v[i]);
            back.AddCorner(index[i], u[i], v[i]);
        } else if (ti > plane.d) {
            front.AddCorner(index[i], u[i], v[i]);
        } else {
            back.AddCorner(index[i], u[i], v[i]);
        }
        // A corner within the tolerance has already joined both pieces, so its outgoing edge makes
        // no extra point.
        if ((plane.d >= ti) == (plane.d >= tn) || !(distance > kOnPlane)) continue;

        const SVector start(pi.x, pi.y, pi.z);
        const SVector end(pn.x, pn.y, pn.z);
        const SVector normal(plane.nx, plane.ny, plane.nz);
        // Normal times d lies on the plane only because the normal has unit length.
        const SVector onPlane(plane.nx * plane.d, plane.ny * plane.d, plane.nz * plane.d);
        double f = 0.0;
        SVector point;
        const int hit = segmentPlaneIntersection(start, end, onPlane, normal, f, point);
        ZAV_PART_CHECK(hit, "0");
        // The clamp affects the texture coordinates alone; the new vertex takes the point as
        // computed.
        if (f < 0.0) f = 0.0;
        if (f > 1.0) f = 1.0;
        const float cu = u[i] + (u[next] - u[i]) * static_cast<float>(f);
        const float cv = v[i] + (v[next] - v[i]) * static_cast<float>(f);
        if (vertexCount < 0 || vertexCount >= capacity)
            VRK_RAISE("Max temp vertices exceeded", gMsgInternalError);
        // The table is filled in place and never grown, which keeps the references pi and pn
        // valid. Its size is therefore a fixed limit, and filling the last slot raises as well.
        CPartVertex& made = vertices[static_cast<size_t>(vertexCount)];
        made.x = static_cast<float>(point.x);
        made.y = static_cast<float>(point.y);
        made.z = static_cast<float>(point.z);
        made.used = 1;
        front.AddCorner(vertexCount, cu, cv);
        back.AddCorner(vertexCount, cu, cv);
        ++vertexCount;
        if (vertexCount >= capacity) VRK_RAISE("Max temp vertices exceeded", gMsgInternalError);
    }
    // A polygon wholly on one side leaves the other piece without corners and fails here.
    ZAV_PART_CHECK(front.n > 2, "front.n > 2");
    ZAV_PART_CHECK(back.n > 2, "back.n > 2");
}

void CPartPolygon::Triangulate(CPartPolygon* out, int room, int& count) const
{
    if (room < n - 2) VRK_RAISE("Need more triangle space", gMsgInternalError);
    count = 0;
    // Five corners give the triangles 0-1-2, 0-2-3 and 0-3-4; fewer than three give a count of 0.
    // The output must not include this polygon, which is reread for each triangle.
    for (int k = 0; k + 2 < n; ++k) {
        CPartPolygon& triangle = out[k];
        triangle = *this;
        triangle.ClearCorners();
        triangle.AddCorner(index[0], u[0], v[0]);
        triangle.AddCorner(index[k + 1], u[k + 1], v[k + 1]);
        triangle.AddCorner(index[k + 2], u[k + 2], v[k + 2]);
        ++count;
    }
}

int CPartPolygon::GetFacetType() const
{
    // The default setting outranks the texture, shading and depth flags, though translucent still
    // decides first. Translucency has no effect on an untextured polygon that does not use the
    // default.
    if (useDefaultFacet) return translucent ? 65 : gDefaultFacetType;
    if (textured) {
        if (translucent) return 65;
        if (shading == 2) return depthTested ? 41 : -1;
        if (shading == 1) return depthTested ? 24 : 14;
        return -1;
    }
    if (shading == 2) return depthTested ? 27 : 6;
    if (shading == 1) return depthTested ? 25 : 5;
    return -1;
}
