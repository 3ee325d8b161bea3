/*
 * Computes the normals of a part and changes how its polygons share vertices, which decides where
 * shading runs smoothly across them. Polygons refer to vertices by index, so two of them share a
 * vertex normal only while they hold the same index; the splitting methods end that by giving a
 * polygon a copy of the vertex. ComputePlanes must run before ComputeIntensities, which sums the
 * polygon normals at each vertex, and the splitting methods finish with both in that order.
 */
#include "models/parts/artic_part.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <new>
#include <utility>

#include "foundation/errors/vrk_exception.h"
#include "foundation/math/transform.h"
#include "foundation/math/vector.h"
#include "foundation/text/string_list.h"
#include "foundation/text/vrk_str.h"
#include "models/parts/part_check.h"

int32_t gWriteNormals = 1;
float gLastScaleFactor = 1.0f;
StringList gK3MTextureNames;

namespace {
// Vertex copies made by the angle operations stop here.
constexpr int kMaxTmpVertices = 2000;
constexpr double kArticPartPi = 3.1415926535;

int firstCornerUsing(const CPartPolygon& polygon, int vertex)
{
    for (int c = 0; c < polygon.n; ++c)
        if (polygon.index[c] == vertex) return c;
    return -1;
}
}  // namespace

// Both normals must have unit length, since their dot product is taken as the cosine: 0.5 gives 60
// degrees. The result runs from 0 to 180.
double degreesBetweenNormals(const CPartPolygon& a, const CPartPolygon& b)
{
    double cosine = a.nx * b.nx + a.ny * b.ny + a.nz * b.nz;
    // Rounding can carry the product of two unit normals past 1.
    if (cosine > 1.0) cosine = 1.0;
    if (cosine < -1.0) cosine = -1.0;
    return std::fabs(std::acos(cosine)) * 180.0 / kArticPartPi;
}

// Grows the first box in place, so it must hold a real box beforehand; zeros would pull the origin
// in.
void BoxUnion(int32_t minimum[3], int32_t maximum[3], const int32_t otherMinimum[3],
              const int32_t otherMaximum[3])
{
    for (int k = 0; k < 3; ++k) {
        if (otherMinimum[k] < minimum[k]) minimum[k] = otherMinimum[k];
        if (otherMaximum[k] > maximum[k]) maximum[k] = otherMaximum[k];
    }
}

void BoxOrder(int32_t a[3], int32_t b[3])
{
    for (int k = 0; k < 3; ++k)
        if (a[k] > b[k]) std::swap(a[k], b[k]);
}

// Both arrays get their full size here and CopyVertex only raises a count, so references to
// vertices and polygons stay valid while copies are added.
CArticPart::CArticPart() : vertices(kPartMaxVertices), polygons(kPartMaxPolygons) { }

CPartVertex& CArticPart::Vertex(int i)
{
    // Checked against the capacity, not vertexCount, because CopyVertex writes to the slot just
    // past the last used one.
    ZAV_PART_CHECK(i >= 0 && i < kPartMaxVertices, "i >= 0 && i < MAX_VERTICES");
    return vertices[static_cast<size_t>(i)];
}

CPartPolygon& CArticPart::Polygon(int i)
{
    ZAV_PART_CHECK(i >= 0 && i < kPartMaxPolygons, "i >= 0 && i < MAX_POLYGONS");
    return polygons[static_cast<size_t>(i)];
}

void CArticPart::ComputePlanes()
{
    for (int f = 0; f < polygonCount; ++f) Polygon(f).ComputePlane(vertices);
}

void CArticPart::ComputeIntensities()
{
    normals.clear();
    std::vector<int32_t> list;
    std::vector<int32_t> counter;
    try {
        list.assign(static_cast<size_t>(vertexCount) * 3, 0);
    } catch (const std::bad_alloc&) {
        VRK_RAISE("No intensity list memory", gMsgInternalError);
    }
    try {
        counter.assign(static_cast<size_t>(vertexCount), 0);
    } catch (const std::bad_alloc&) {
        VRK_RAISE("No memory to compute part intensity list", gMsgInternalError);
    }
    for (int f = 0; f < polygonCount; ++f) {
        const CPartPolygon& polygon = Polygon(f);
        const float normal[3] = {polygon.nx, polygon.ny, polygon.nz};
        for (int c = 0; c < polygon.n; ++c) {
            const int vertex = polygon.index[c];
            if (vertex < 0 || vertex >= vertexCount) {
                VRKStr text("ComputeIntensities: part (<<1>>), face <<2>> refers to vertex <<3>> is out of range of <<4>>");
                text.substitute(name);
                text.substitute(f);
                text.substitute(vertex);
                text.substitute(static_cast<int>(vertexCount));
                VRK_RAISE(text.getText(), gMsgInternalError);
            }
            for (int k = 0; k < 3; ++k) {
                // Sums are kept in 1/65536 units: normals (1,0,0) and (0,1,0) at one vertex add up
                // to (65536,65536,0), which NormalizeIntensities turns into (46340,46340,0).
                int32_t& entry = list[static_cast<size_t>(vertex) * 3 + static_cast<size_t>(k)];
                entry = truncToInt32(normal[k] * 65536.0f + static_cast<float>(entry));
            }
            ++counter[static_cast<size_t>(vertex)];
        }
    }
    NormalizeIntensities(list, counter);
    normals = std::move(list);
}

// Scales each sum back to length 1, stored as 65536. The counter is no divisor; it only picks out
// vertices without polygons, whose entries are left alone.
void NormalizeIntensities(std::vector<int32_t>& list, const std::vector<int32_t>& counter)
{
    for (size_t vertex = 0; vertex < counter.size() && 3 * vertex + 2 < list.size(); ++vertex) {
        if (counter[vertex] == 0) continue;
        int32_t* entry = &list[vertex * 3];
        float x = static_cast<float>(entry[0]) / 65536.0f;
        float y = static_cast<float>(entry[1]) / 65536.0f;
        float z = static_cast<float>(entry[2]) / 65536.0f;
        const float length = std::sqrt(x * x + y * y + z * z);
        // Opposite normals can cancel out; such a vertex gets a zero normal instead of a division
        // by almost nothing.
        if (length < 0.001f) {
            x = y = z = 0.0f;
        } else {
            x /= length;
            y /= length;
            z /= length;
        }
        entry[0] = static_cast<int32_t>(x * 65536.0f);
        entry[1] = static_cast<int32_t>(y * 65536.0f);
        entry[2] = static_cast<int32_t>(z * 65536.0f);
    }
}

std::vector<int> CArticPart::PolygonsUsing(int vertex) const
{
    std::vector<int> using_;
    for (int f = 0; f < polygonCount; ++f)
        if (firstCornerUsing(polygons[static_cast<size_t>(f)], vertex) >= 0) using_.push_back(f);
    return using_;
}

int CArticPart::CopyVertex(int vertex)
{
    if (vertexCount >= kMaxTmpVertices) VRK_RAISE("Too many tmp vertices", gMsgInternalError);
    const CPartVertex copy = Vertex(vertex);
    Vertex(vertexCount) = copy;
    return vertexCount++;
}

void CArticPart::SplitByCreaseAngle(float angle)
{
    // Fixed before the loop, so that copies appended on the way are not examined themselves.
    const int count = vertexCount;
    for (int vertex = 0; vertex < count; ++vertex) {
        const std::vector<int> users = PolygonsUsing(vertex);
        for (size_t i = 0; i < users.size(); ++i) {
            for (size_t j = i + 1; j < users.size(); ++j) {
                CPartPolygon& later = Polygon(users[j]);
                // Shading 1, which FlatShadeByAngle sets, keeps a polygon from being given a copy;
                // as the earlier of a pair it can still cause one.
                if (later.shading == 1) continue;
                if (!(degreesBetweenNormals(Polygon(users[i]), later) > angle)) continue;
                // A polygon already given its own copy keeps it.
                const int corner = firstCornerUsing(later, vertex);
                if (corner < 0) continue;
                // The copy has the same position, so no face moves. At a cube corner with a limit
                // of 30 degrees the first face keeps the vertex and the other two get copies,
                // making three vertices of one.
                later.index[corner] = CopyVertex(vertex);
                ComputePlanes();
                ComputeIntensities();
            }
        }
    }
    ComputePlanes();
    ComputeIntensities();
}

void CArticPart::UnshareVertex(int vertex)
{
    // The first corner found keeps the original; n corners on the vertex lead to n - 1 copies.
    bool first = true;
    for (int f = 0; f < polygonCount; ++f) {
        CPartPolygon& polygon = Polygon(f);
        for (int c = 0; c < polygon.n; ++c) {
            if (polygon.index[c] != vertex) continue;
            if (first) {
                first = false;
                continue;
            }
            polygon.index[c] = CopyVertex(vertex);
        }
    }
    ComputePlanes();
    ComputeIntensities();
}

void CArticPart::UnsharePolygon(int polygon)
{
    // Taken by value, because UnshareVertex may rewrite the indices of the live polygon during the
    // loop.
    const CPartPolygon corners = Polygon(polygon);
    for (int c = 0; c < corners.n; ++c) UnshareVertex(corners.index[c]);
}

// Adds no vertices, unlike SplitByCreaseAngle: it marks both polygons of a pair that meets too
// sharply at a vertex. The normals must be up to date, as they are not recomputed here.
void CArticPart::FlatShadeByAngle(float angle)
{
    for (int vertex = 0; vertex < vertexCount; ++vertex) {
        const std::vector<int> users = PolygonsUsing(vertex);
        for (size_t i = 0; i < users.size(); ++i) {
            for (size_t j = i + 1; j < users.size(); ++j) {
                CPartPolygon& a = Polygon(users[i]);
                CPartPolygon& b = Polygon(users[j]);
                if (!(degreesBetweenNormals(a, b) > angle)) continue;
                a.shading = b.shading = 1;
                a.useDefaultFacet = b.useDefaultFacet = 0;
                break;
            }
        }
    }
}

void CArticPart::MergeIfCoplanar(int a, int b, float /*angle*/)
{
    const CPartPolygon& pa = Polygon(a);
    const CPartPolygon& pb = Polygon(b);
    // Two matches stand for one shared edge. Corners are matched by index, so those given copies
    // of their own no longer match, even where the positions agree.
    int common = 0;
    for (int i = 0; i < pa.n; ++i)
        for (int j = 0; j < pb.n; ++j)
            if (pa.index[i] == pb.index[j]) ++common;
    if (common == 2 && std::strcmp(pa.originalTexture, pb.originalTexture) == 0) MergePolygons(a, b);
    RemoveUnusedVertices();
}

float CArticPart::CornerAngle(int corner, int previous, int next) const
{
    ZAV_PART_CHECK(corner >= 0 && corner < kPartMaxVertices && previous >= 0 &&
                       previous < kPartMaxVertices && next >= 0 && next < kPartMaxVertices,
                   "vertex >= 0 && vertex < MAX_VERTICES");
    const CPartVertex& c = vertices[static_cast<size_t>(corner)];
    const CPartVertex& p = vertices[static_cast<size_t>(previous)];
    const CPartVertex& q = vertices[static_cast<size_t>(next)];
    double ax = p.x - c.x, ay = p.y - c.y, az = p.z - c.z;
    double bx = q.x - c.x, by = q.y - c.y, bz = q.z - c.z;
    const double la = std::sqrt(ax * ax + ay * ay + az * az);
    const double lb = std::sqrt(bx * bx + by * by + bz * bz);
    // A corner on top of a neighbour has no angle to speak of.
    if (la == 0.0 || lb == 0.0) return 0.0f;
    // Dividing by both lengths leaves only the directions: edges (3,0,0) and (2,2,0) give 6 / (3 x
    // 2.83) = 0.707, which is 45 degrees.
    double cosine = (ax * bx + ay * by + az * bz) / (la * lb);
    if (cosine > 1.0) cosine = 1.0;
    if (cosine < -1.0) cosine = -1.0;
    return static_cast<float>(std::acos(cosine) * 180.0 / kArticPartPi);
}
