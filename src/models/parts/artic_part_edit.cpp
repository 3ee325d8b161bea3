// CArticPart's topology edits (merging, deletion, vertex clean-up), its
// whole-part moves and measures, and assembly from a K3M model.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <utility>

#include "foundation/errors/vrk_exception.h"
#include "foundation/math/transform.h"
#include "foundation/math/vector.h"
#include "foundation/text/string_list.h"
#include "foundation/text/vrk_str.h"
#include "models/parts/artic_part.h"
#include "models/parts/part_check.h"

namespace {
// Outline corners straighter than this are dropped after a merge.
constexpr float kStraightCorner = 170.0f;
// A corner of a merged outline.
struct SOutlineCorner {
    // Corners are matched by vertex index, so two vertices at the same place with different
    // indices do not count as shared.
    int index;
    float u, v;
};
}  // namespace

// Joins polygon b to a across their common edge: the outline of both is walked once, nearly
// straight corners are dropped, and the result replaces a. Slot b is closed by moving later
// polygons down, so a itself sits at a - 1 afterwards when b is less than a. Without a common edge
// or a usable corner count the part stays unchanged.
void CArticPart::MergePolygons(int a, int b)
{
    CPartPolygon& pa = Polygon(a);
    const CPartPolygon& pb = Polygon(b);
    int shared[2];
    int sharedCount = 0;
    for (int i = 0; i < pa.n; ++i) {
        bool inB = false;
        for (int j = 0; j < pb.n; ++j) inB = inB || pa.index[i] == pb.index[j];
        if (!inB) continue;
        if (sharedCount == 2)
            VRK_RAISE("ERROR: Polygons share more than 2 vertices!", gMsgUnexpectedError);
        shared[sharedCount++] = pa.index[i];
    }
    if (sharedCount < 2) return;
    // Two shared vertices need not form an edge: when they are not neighbours in one of the
    // polygons, edgeStart gives -1 and nothing is merged.
    auto isShared = [&](int vertex) { return vertex == shared[0] || vertex == shared[1]; };
    // The edge's position in each polygon: corner k and k + 1 both shared.
    auto edgeStart = [&](const CPartPolygon& p) {
        for (int k = 0; k < p.n; ++k)
            if (isShared(p.index[k]) && isShared(p.index[(k + 1) % p.n])) return k;
        return -1;
    };
    const int ka = edgeStart(pa);
    const int kb = edgeStart(pb);
    if (ka < 0 || kb < 0) return;

    // The walk relies on both polygons winding the same way. Triangles (0,1,2) and (0,2,3) share 0
    // and 2, so ka is 2 and kb is 0, and the outline becomes 1, 2, 3, 0. The two shared corners
    // keep a's mapping.
    std::vector<SOutlineCorner> outline;
    for (int s = 2; s < pa.n; ++s) {
        const int c = (ka + s) % pa.n;
        outline.push_back({pa.index[c], pa.u[c], pa.v[c]});
    }
    outline.push_back({pa.index[ka], pa.u[ka], pa.v[ka]});
    for (int s = 2; s < pb.n; ++s) {
        const int c = (kb + s) % pb.n;
        outline.push_back({pb.index[c], pb.u[c], pb.v[c]});
    }
    const int kaNext = (ka + 1) % pa.n;
    outline.push_back({pa.index[kaNext], pa.u[kaNext], pa.v[kaNext]});

    const size_t count = outline.size();
    std::vector<bool> straight(count, false);
    int straightCount = 0;
    // Every corner is judged against its neighbours in the full outline, before any is dropped; a
    // corner in the middle of a straight side measures 180 degrees.
    for (size_t i = 0; i < count; ++i) {
        const int previous = outline[(i + count - 1) % count].index;
        const int next = outline[(i + 1) % count].index;
        if (CornerAngle(outline[i].index, previous, next) > kStraightCorner) {
            straight[i] = true;
            ++straightCount;
        }
    }
    if (straightCount > 3)
        VRK_RAISE("ERROR: More than 3 vertices to delete!", gMsgUnexpectedError);
    std::vector<SOutlineCorner> kept;
    for (size_t i = 0; i < count; ++i)
        if (!straight[i]) kept.push_back(outline[i]);

    const int keptCount = static_cast<int>(kept.size());
    // Two triangles must give a triangle again, so at least one corner has to be straight; with a
    // larger polygon involved a quad is accepted too.
    const bool usable = (pa.n == 3 && pb.n == 3) ? keptCount == 3 : (keptCount == 3 || keptCount == 4);
    if (!usable) return;
    // First write to the part. The kept corners are copies, so clearing a does not lose them.
    pa.ClearCorners();
    for (const SOutlineCorner& corner : kept) pa.AddCorner(corner.index, corner.u, corner.v);
    for (int f = b; f + 1 < polygonCount; ++f) Polygon(f) = Polygon(f + 1);
    --polygonCount;
    ComputePlanes();
}

// Vertices that only this polygon used go as well, so vertex indices held elsewhere may name other
// vertices afterwards.
void CArticPart::DeletePolygon(int polygon)
{
    ZAV_PART_CHECK(polygon >= 0 && polygon < polygonCount, "polygon >= 0 && polygon < nPolygons");
    for (int f = polygon; f + 1 < polygonCount; ++f) Polygon(f) = Polygon(f + 1);
    // The count must drop before the clean-up, or the stale last slot would still mark its
    // vertices as used.
    --polygonCount;
    RemoveUnusedVertices();
}

// Marks the vertices that polygons refer to, then closes the gaps and renumbers the corners. With
// 1 and 3 of five vertices unused, removing 3 turns index 4 into 3, then removing 1 turns 2 and 3
// into 1 and 2.
void CArticPart::RemoveUnusedVertices()
{
    for (int i = 0; i < vertexCount; ++i) Vertex(i).used = 0;
    for (int f = 0; f < polygonCount; ++f) {
        const CPartPolygon& polygon = Polygon(f);
        for (int c = 0; c < polygon.n; ++c) {
            const int vertex = polygon.index[c];
            ZAV_PART_CHECK(vertex >= 0 && vertex < vertexCount, "vertex >= 0 && vertex < nVertices");
            Vertex(vertex).used = 1;
        }
    }
    // From the top down, so each removal leaves the indices still to be
    // looked at unchanged.
    for (int removed = vertexCount - 1; removed >= 0; --removed) {
        if (Vertex(removed).used) continue;
        for (int i = removed; i + 1 < vertexCount; ++i) Vertex(i) = Vertex(i + 1);
        --vertexCount;
        for (int f = 0; f < polygonCount; ++f) {
            CPartPolygon& polygon = Polygon(f);
            for (int c = 0; c < polygon.n; ++c)
                if (polygon.index[c] > removed) --polygon.index[c];
        }
    }
    // The normal list is indexed by vertex, so it has to be rebuilt after the renumbering.
    ComputeIntensities();
}

// Moves the part up or down until its lowest vertex is at y = 0: heights -2 and 5 become 0 and 7.
void CArticPart::Ground()
{
    float lowest = 1e8f;
    for (int i = 0; i < vertexCount; ++i) lowest = std::min(lowest, Vertex(i).y);
    for (int i = 0; i < vertexCount; ++i) Vertex(i).y -= lowest;
    ComputePlanes();
    ComputeIntensities();
}

// Puts the middle of the bounding box, not the average of the vertices, at the origin: an x range
// of -2 to 6 becomes -4 to 4. Planes and normals are left to the caller.
void CArticPart::Center()
{
    if (vertexCount == 0) return;
    float low[3] = {Vertex(0).x, Vertex(0).y, Vertex(0).z};
    float high[3] = {low[0], low[1], low[2]};
    for (int i = 1; i < vertexCount; ++i) {
        const float p[3] = {Vertex(i).x, Vertex(i).y, Vertex(i).z};
        for (int k = 0; k < 3; ++k) {
            low[k] = std::min(low[k], p[k]);
            high[k] = std::max(high[k], p[k]);
        }
    }
    for (int i = 0; i < vertexCount; ++i) {
        CPartVertex& p = Vertex(i);
        p.x -= (low[0] + high[0]) / 2.0f;
        p.y -= (low[1] + high[1]) / 2.0f;
        p.z -= (low[2] + high[2]) / 2.0f;
    }
}

// Scales about the origin and leaves the planes to the caller. The global keeps the latest factor,
// not the product of several calls.
void CArticPart::Scale(float factor)
{
    for (int i = 0; i < vertexCount; ++i) {
        CPartVertex& p = Vertex(i);
        p.x *= factor;
        p.y *= factor;
        p.z *= factor;
    }
    gLastScaleFactor = factor;
}

// Axis 1, 2 or 3 stands for x, y or z; the one factor applies to all three, so proportions stay.
// An extent of 512 units is 2 feet, so a size of 5 gives a factor of 2.5.
void CArticPart::ScaleToFit(int axis, float size)
{
    int32_t extent[3];
    GetIntSize(extent[0], extent[1], extent[2]);
    if (axis < 1 || axis > 3) return;
    // A flat axis cannot be stretched to a size; the part stays as it is.
    if (extent[axis - 1] == 0) return;
    Scale(size / (static_cast<float>(extent[axis - 1]) / 256.0f));
}

// With no vertices the box comes back inverted, so callers must look at vertexCount first.
void CArticPart::GetIntBounds(int32_t minimum[3], int32_t maximum[3]) const
{
    for (int k = 0; k < 3; ++k) {
        minimum[k] = INT32_MAX;
        maximum[k] = INT32_MIN;
    }
    for (int i = 0; i < vertexCount; ++i) {
        const CPartVertex& p = vertices[static_cast<size_t>(i)];
        const int32_t units[3] = {feetToUnits(p.x), feetToUnits(p.y), feetToUnits(p.z)};
        for (int k = 0; k < 3; ++k) {
            minimum[k] = std::min(minimum[k], units[k]);
            maximum[k] = std::max(maximum[k], units[k]);
        }
    }
}

// The difference of two int32 bounds may not fit an int32, so it is taken in double.
void CArticPart::GetIntSize(int32_t& dx, int32_t& dy, int32_t& dz) const
{
    int32_t minimum[3], maximum[3];
    GetIntBounds(minimum, maximum);
    int32_t size[3] = {0, 0, 0};
    // An empty part has no extent (its bounds are still the start values).
    if (vertexCount > 0)
        for (int k = 0; k < 3; ++k)
            size[k] = truncToInt32(static_cast<double>(maximum[k]) - static_cast<double>(minimum[k]));
    dx = size[0];
    dy = size[1];
    dz = size[2];
}

int32_t CArticPart::GetDiagonal() const
{
    int32_t dx, dy, dz;
    GetIntSize(dx, dy, dz);
    // Squares overflow int32 from an extent of 46341 units, hence double. Extents 768, 1024 and 0
    // give 1280.
    const double x = dx, y = dy, z = dz;
    return truncToInt32(std::sqrt(x * x + y * y + z * z));
}

// Moves positions only; the caller has to recompute planes and normals.
void CArticPart::Transform(const STransform& transform)
{
    for (int i = 0; i < vertexCount; ++i) {
        CPartVertex& p = Vertex(i);
        SVector moved;
        transform.TransformPoint(moved, SVector(p.x, p.y, p.z));
        p.x = static_cast<float>(moved.x);
        p.y = static_cast<float>(moved.y);
        p.z = static_cast<float>(moved.z);
    }
}

// Exchange sort in strcmp's byte order, so upper and lower case differ. Equal textures may change
// their relative order, and polygon indices held elsewhere no longer fit.
void CArticPart::SortByTexture()
{
    for (int i = 0; i + 1 < polygonCount; ++i)
        for (int j = i + 1; j < polygonCount; ++j)
            if (std::strcmp(Polygon(i).texture, Polygon(j).texture) > 0) std::swap(Polygon(i), Polygon(j));
}

void CArticPart::CollectTextures(StringList& files) const
{
    for (int f = 0; f < polygonCount; ++f) {
        const VRKStr texture(polygons[static_cast<size_t>(f)].texture);
        // Position 0 means not found, since the list is 1-based; names already in the list are not
        // added again.
        if (files.indexOf(texture) == 0) files.add(new VRKStr(texture));
    }
}

void CArticPart::SetName(const char* text) { setPartName(name, text); }

// The list is shared by all parts, so names left from one model would be taken for the texture
// numbers of the next.
void CArticPart::ClearTextureNames() { gK3MTextureNames.deleteElements(); }

void CArticPart::AddTextureName(const char* textureName) { gK3MTextureNames.add(new VRKStr(textureName)); }

void CArticPart::AddVertex(float x, float y, float z)
{
    if (vertexCount >= kPartMaxVertices) VRK_RAISE("Too many vertices", gMsgInternalError);
    CPartVertex& p = Vertex(vertexCount++);
    p.x = x;
    p.y = y;
    p.z = z;
    p.used = 1;
}

void CArticPart::AddTriangle(int textureNumber, int i0, float u0, float v0, int i1, float u1, float v1,
                             int i2, float u2, float v2)
{
    // The last slot of the table is never filled here: the final triangle accepted is the one that
    // raises the count to kPartMaxPolygons - 1.
    if (polygonCount + 1 > kPartMaxPolygons - 1) VRK_RAISE("Too many vertices", gMsgInternalError);
    // The check is against the table size, not vertexCount, so triangles may be added before their
    // vertices.
    for (int vertex : {i0, i1, i2})
        ZAV_PART_CHECK(vertex >= 0 && vertex < kPartMaxVertices, "vertex >= 0 && vertex < MAX_VERTICES");
    CPartPolygon& polygon = Polygon(polygonCount);
    // The slot may still hold a polygon removed earlier.
    polygon = CPartPolygon();
    // The list is 1-based: texture number t names entry t + 1.
    const int position = textureNumber + 1;
    // A number outside the list leaves the texture as the fresh polygon has it.
    if (position >= 1 && position <= gK3MTextureNames.count())
        setPartName(polygon.texture, gK3MTextureNames.at(static_cast<uint16_t>(position))->getText());
    polygon.AddCorner(i0, u0, v0);
    polygon.AddCorner(i1, u1, v1);
    polygon.AddCorner(i2, u2, v2);
    ++polygonCount;
}
