/*
 * Outlines are lists of pointers into the owning set's vertex pool. Streams and set-wide model
 * texts therefore store pool indices, and the pool must be filled before an outline is read back.
 * Reversing, cleaning and removing only rearrange the pointer list, while translating writes
 * through to the shared vertices. The plane queries work on x and z, and the sign of the shoelace
 * area decides the orientation that the validity test and the exporters rely on. Drawing copies
 * the outline into the renderer's vertex table in runs that fit it.
 */
#include "scenery/polygons/complex_polygon.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "foundation/streams/tagged_stream.h"
#include "foundation/errors/vrk_exception.h"
#include "platform/assertion.h"
#include "render/pipeline/engine_vertex.h"
#include "render/pipeline/graphics_util.h"
#include "render/mrgl/mrgl.h"
#include "render/pipeline/pipeline.h"
#include "scenery/polygons/complex_polygon_set.h"
#include "scenery/polygons/esri_shape.h"
#include "scenery/objects/model_text.h"
#include "scenery/polygons/planar_predicates.h"
#include "scenery/polygons/polygon_check.h"
#include "scenery/polygons/whole_file.h"

namespace {

// Situations and vehicles do not carry polygons: they persist in their own files.
bool streamSkipsPolygons(const CStream& stream)
{
    return stream.GetStreamTag() == 'levl' || stream.GetStreamTag() == 'sveh';
}

double distance3D(const SVector& a, const SVector& b) { return (a - b).Length(); }

}  // namespace

CComplexPolygon::~CComplexPolygon() = default;

int32_t CComplexPolygon::PoolIndexOf(const SComplexVertex* vertex) const
{
    // Without an owner the index becomes -1 and the count 0, so the range check below fails
    // instead of a null set being used.
    const int32_t vertexPoolIndex = polygonSet ? polygonSet->GetVertexIndex(vertex) : -1;
    const int32_t vertexPoolCount = polygonSet ? polygonSet->GetVertexCount() : 0;
    VRK_ASSERT(vertexPoolIndex >= 0 && vertexPoolIndex < vertexPoolCount);
    return vertexPoolIndex;
}

int CComplexPolygon::ReadTag(STag tag, CStream& stream)
{
    if (tag == 'pvrt') {
        int32_t count = 0;
        stream.ReadInt(count);
        // Each index takes at least 4 bytes, or a digit and a line end in text.
        const int64_t left = int64_t{stream.GetLength()} - stream.GetPosition();
        ZAV_POLYGON_CHECK(polygonSet, "polygonSet");
        // Checked before the reserve, so a corrupt count cannot ask for a huge allocation. With 40
        // bytes left, a binary stream may claim at most 10 references and a text stream at most
        // 20.
        if (count < 0 || count > left / (stream.IsText() ? 2 : 4))
            polygonSet->RaiseBadContent("the vertex reference count does not fit the file");
        // References are appended to whatever the outline already holds; nothing is cleared here.
        vertexList.reserve(vertexList.size() + static_cast<size_t>(count));
        for (int32_t i = 0; i < count; ++i) {
            int32_t index = -1;
            stream.ReadInt(index);
            // The index is resolved at once against the pool as it stands, so the set's vertices
            // have to be loaded before its polygons.
            if (index < 0 || index >= polygonSet->GetVertexCount()) polygonSet->RaiseBadContent("v != NULL");
            vertexList.push_back(polygonSet->GetVertex(index));
        }
        return kTagHandled;
    }
    if (tag == 'rndx') {
        stream.ReadInt(recordIndex);
        return kTagHandled;
    }
    return CStreamableObject::ReadTag(tag, stream);
}

void CComplexPolygon::WriteTags(CStream& stream)
{
    CStreamableObject::WriteTags(stream);
    // Situation and vehicle streams get the base class's tags only, with neither record index nor
    // vertex references.
    if (streamSkipsPolygons(stream)) return;
    // -1 is also the member's initial value, so leaving the tag out reads back as "none" in a new
    // polygon.
    if (recordIndex != -1) {
        stream.WriteTag('rndx', "---- record index ----");
        stream.WriteInt(recordIndex);
    }
    stream.WriteTag('pvrt', "---- vertex reference list ----");
    stream.WriteInt(GetVertexCount());
    // Positions are looked up at writing time, so the pool must keep the same order in the file as
    // it has now.
    for (const SComplexVertex* vertex : vertexList) stream.WriteInt(PoolIndexOf(vertex));
}

void CComplexPolygon::RemoveAllVertices() { vertexList.clear(); }

SComplexVertex* CComplexPolygon::AddVertex(const SVector& point)
{
    ZAV_POLYGON_CHECK(polygonSet, "polygonSet");
    // The pool may hand back a vertex it already has, so two nearby points can put the same
    // pointer into the outline twice in a row. RemoveCloseVertices takes such repeats out.
    SComplexVertex* vertex = polygonSet->AddVertex(point, false);
    vertexList.push_back(vertex);
    return vertex;
}

void CComplexPolygon::Copy(const CComplexPolygon& other)
{
    if (&other == this) return;
    // The copy joins the source's set before any point is added, because AddVertex looks in the
    // current set's pool. Copy and source can then share vertices, and translating one moves the
    // other.
    polygonSet = other.polygonSet;
    // Copying our own outline while re-adding it must read a snapshot.
    const VertexList source = other.vertexList;
    vertexList.clear();
    vertexList.reserve(source.size());
    for (const SComplexVertex* vertex : source) AddVertex(*vertex);
    userIndex = other.userIndex;
    recordIndex = other.recordIndex;
}

std::unique_ptr<CComplexPolygon> CComplexPolygon::Clone() const
{
    std::unique_ptr<CComplexPolygon> copy;
    try {
        copy = std::make_unique<CComplexPolygon>(polygonSet);
    } catch (const std::bad_alloc&) {
        VRK_RAISE("No memory to clone complex polygon", gMsgOutOfMemory);
    }
    copy->Copy(*this);
    return copy;
}

void CComplexPolygon::Reverse() { std::reverse(vertexList.begin(), vertexList.end()); }

void CComplexPolygon::MakeCounterClockwise()
{
    if (GetOrientation() == 0) Reverse();
}

void CComplexPolygon::RemoveCloseVertices()
{
    if (vertexList.size() < 2) return;
    ZAV_POLYGON_CHECK(polygonSet, "polygonSet");
    const double tolerance = polygonSet->GetTolerance();
    VertexList kept;
    kept.reserve(vertexList.size());
    kept.push_back(vertexList.front());
    SVector previous = *vertexList.front();
    for (size_t i = 1; i < vertexList.size(); ++i) {
        SComplexVertex* vertex = vertexList[i];
        // Compared with the previous position even when that vertex was dropped.
        if (distance3D(*vertex, previous) > tolerance) kept.push_back(vertex);
        // A chain of short steps collapses as a whole. With tolerance 1 and x at 0, 0.8, 1.6 and
        // 5, both 0.8 and 1.6 go, although 1.6 lies further than the tolerance from the kept 0; 5
        // stays.
        previous = *vertex;
    }
    // The closing edge gets the same test, once. Fewer than three vertices may remain, so callers
    // that need an area have to check the count afterwards.
    if (kept.size() >= 2 && distance3D(*kept.back(), *kept.front()) <= tolerance) kept.pop_back();
    vertexList.swap(kept);
}

void CComplexPolygon::RemoveVertexAt(int32_t position)
{
    // The outline must have at least four vertices, so that a triangle is the least that remains.
    ZAV_POLYGON_CHECK(vertexList.size() > 3, "vertexList.GetCount() > 3");
    VRK_ASSERT(position >= 0 && static_cast<size_t>(position) < vertexList.size());
    vertexList.erase(vertexList.begin() + position);
}

void CComplexPolygon::Translate(const SVector& offset)
{
    for (SComplexVertex* vertex : vertexList) {
        vertex->x += offset.x;
        vertex->y += offset.y;
        vertex->z += offset.z;
    }
}

// Shoelace sum over the x-z plane. The square (0,0), (2,0), (2,2), (0,2) sums to 0 + 4 + 4 + 0 =
// 8, giving +4; in reverse order it gives -4. An outline of fewer than three vertices comes out as
// 0.
double CComplexPolygon::SignedArea() const
{
    const size_t n = vertexList.size();
    double sum = 0.0;
    for (size_t i = 0; i < n; ++i) {
        const SVector& a = *vertexList[i];
        const SVector& b = *vertexList[(i + 1) % n];
        sum += a.x * b.z - a.z * b.x;
    }
    return sum / 2.0;
}

double CComplexPolygon::Area() const { return std::fabs(SignedArea()); }

int32_t CComplexPolygon::GetOrientation() const
{
    const double area = SignedArea();
    if (area > 0.0) return 1;
    // The comparison is exact: a sliver whose area is off zero by rounding still counts as
    // clockwise or counter-clockwise. A figure of eight with two equal lobes can land here too.
    if (area == 0.0) return 2;
    return 0;
}

void CComplexPolygon::GetBoundingBox(SVector& min, SVector& max) const
{
    // An empty outline leaves min and max as the caller passed them.
    if (vertexList.empty()) return;
    min = max = *vertexList.front();
    for (const SComplexVertex* v : vertexList) extendBox(min, max, *v);
}

bool CComplexPolygon::ContainsPoint(const SVector& point) const
{
    const size_t n = vertexList.size();
    bool inside = false;
    for (size_t i = 0; i < n; ++i) {
        const SVector u = *vertexList[i] - point;
        const SVector w = *vertexList[(i + 1) % n] - point;
        // Only edges with one end above the point's z and the other at or below it count. A corner
        // exactly level with the point is thus not counted twice where the outline passes through,
        // and the division below never has a zero divisor.
        if ((u.z > 0.0) == (w.z > 0.0)) continue;
        // The x, relative to the point, where the edge meets the point's z; only crossings to the
        // right toggle. For point (1,1) in the square 0 to 2, the right edge gives (1 + 1) / 2 = 1
        // and toggles, the left edge gives -1 and does not, so the point is inside.
        const double x = (w.z * u.x - u.z * w.x) / (w.z - u.z);
        if (x > 0.0) inside = !inside;
    }
    return inside;
}

bool CComplexPolygon::ContainsRectangle(const SVector& min, const SVector& max) const
{
    // One corner inside is not enough for a concave outline, since a notch may cut into the
    // rectangle. Such a notch has to cross the rectangle's border, which the second test finds.
    return ContainsPoint(min) && !RectangleEdgesCross(min, max);
}

bool CComplexPolygon::RectangleEdgesCross(const SVector& min, const SVector& max) const
{
    const SVector corners[4] = {min, SVector(max.x, 0.0, min.z), max, SVector(min.x, 0.0, max.z)};
    for (int i = 0; i < 4; ++i)
        if (SegmentCrossesEdge(corners[i], corners[(i + 1) % 4])) return true;
    return false;
}

bool CComplexPolygon::SegmentCrossesEdge(const SVector& a, const SVector& b) const
{
    const size_t n = vertexList.size();
    for (size_t i = 0; i < n; ++i)
        if (segmentsCross(a, b, *vertexList[i], *vertexList[(i + 1) % n])) return true;
    return false;
}

bool CComplexPolygon::IsConvex(int32_t& reflexIndex) const
{
    const size_t n = vertexList.size();
    // A triangle or less passes without a look at its orientation.
    if (n < 4) return true;
    for (size_t i = 0; i < n; ++i) {
        if (orient2D(*vertexList[i], *vertexList[(i + 1) % n], *vertexList[(i + 2) % n]) < 0.0) {
            // The middle vertex of the offending triple is reported. The caller's variable is
            // written only when the answer is false.
            reflexIndex = static_cast<int32_t>((i + 1) % n);
            return false;
        }
    }
    return true;
}

bool CComplexPolygon::SelfIntersects() const
{
    const size_t n = vertexList.size();
    if (n < 4) return false;
    // Stopping at the last edge but one keeps i + 1 in range without wrapping. Starting j at i + 2
    // skips the next edge, which shares a vertex, and tests each pair once: four vertices need
    // only edges 0 with 2 and 1 with 3.
    for (size_t i = 0; i + 2 <= n; ++i) {
        for (size_t j = i + 2; j < n; ++j) {
            if ((j + 1) % n == i) continue;  // the two edges share a vertex
            if (segmentsCross(*vertexList[i], *vertexList[i + 1], *vertexList[j], *vertexList[(j + 1) % n]))
                return true;
        }
    }
    return false;
}

bool CComplexPolygon::IsValidCounterClockwise() const
{
    return vertexList.size() > 2 && !SelfIntersects() && GetOrientation() == 1;
}

void CComplexPolygon::DrawOutline() const
{
    // Entries 9998 and 9999 of the vertex table are the line drawer's scratch,
    // so a long outline is drawn in runs of at most 9998 vertices; each run
    // starts at the last vertex of the one before, so no edge is lost.
    constexpr size_t kRun = kLineScratchA;
    const size_t n = vertexList.size();
    if (n < 2) return;
    std::vector<int32_t> stream;
    auto drawRun = [&stream](const std::vector<int32_t>& entries) {
        stream.assign({MRGL_LINES, static_cast<int32_t>(entries.size())});
        stream.insert(stream.end(), entries.begin(), entries.end());
        stream.push_back(MRGL_RETURN);
        drawMrgl(stream.data());
    };
    auto load = [this](int entry, size_t position) {
        const SComplexVertex& v = *vertexList[position];
        setVertexFromVector(entry, v.x, v.y, v.z);
    };
    std::vector<int32_t> entries;
    if (n <= kRun) {
        for (size_t i = 0; i < n; ++i) {
            load(static_cast<int>(i), i);
            entries.push_back(static_cast<int32_t>(i));
        }
        entries.push_back(0);  // the closing edge
        drawRun(entries);
        return;
    }
    // Stepping one less than a run repeats the joining vertex. With 20000 vertices the runs start
    // at 0, 9997 and 19994 and hold 9998, 9998 and 6. A start on the last vertex is refused, as it
    // would have no edge to draw.
    for (size_t start = 0; start + 1 < n; start += kRun - 1) {
        const size_t count = std::min(kRun, n - start);
        entries.clear();
        for (size_t i = 0; i < count; ++i) {
            load(static_cast<int>(i), start + i);
            entries.push_back(static_cast<int32_t>(i));
        }
        // Each run loads the table from entry 0 again, so it has to be drawn before the next one
        // overwrites it.
        drawRun(entries);
    }
    // No run wraps round, so the closing edge is drawn by itself, reusing entries 0 and 1 once the
    // last run is out.
    load(0, n - 1);
    load(1, 0);
    drawRun({0, 1});
}

void CComplexPolygon::WriteModelPolygon(std::string& out) const
{
    appendModelLine(out, "1,%d,x\n", GetVertexCount());
    for (auto it = vertexList.rbegin(); it != vertexList.rend(); ++it)
        appendModelLine(out, "%d,0.0,255.0\n", PoolIndexOf(*it));
}

void CComplexPolygon::ReadModelPolygon(CModelTextReader& in)
{
    ZAV_POLYGON_CHECK(polygonSet, "polygonSet");
    const std::vector<std::string_view> head = in.ReadFields(2);
    // The first field is parsed, but its value is not kept.
    CModelTextReader::ParseInt(head[0], in);
    const int32_t count = CModelTextReader::ParseInt(head[1], in);
    // Each vertex takes a line of its own, so the lines left bound the count before memory is
    // reserved.
    if (count < 0 || count > in.LinesLeft()) in.Fail("the polygon's vertex count does not fit the file");
    // Marks where the new vertices begin, so that the reversal at the end leaves any earlier ones
    // in place.
    const size_t first = vertexList.size();
    vertexList.reserve(first + static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        const std::vector<std::string_view> fields = in.ReadFields(3);
        const int32_t index = CModelTextReader::ParseInt(fields[0], in);
        if (index < 0 || index >= polygonSet->GetVertexCount()) in.Fail("vertex != NULL");
        vertexList.push_back(polygonSet->GetVertex(index));
    }
    // Written last vertex first: reversed, the outline reads back in its order.
    std::reverse(vertexList.begin() + static_cast<ptrdiff_t>(first), vertexList.end());
}

void CComplexPolygon::SaveAsModel(const char* name)
{
    // This changes the polygon itself: a clockwise outline stays reversed after saving.
    MakeCounterClockwise();
    const int32_t vertexCount = GetVertexCount();
    std::string out;
    appendModelLine(out, "%d\n", vertexCount);
    for (const SComplexVertex* v : vertexList) appendModelVector(out, v->x, v->y, v->z);
    appendModelLine(out, "1\n");
    appendModelLine(out, "1,%d,x\n", vertexCount);
    // The file carries its own vertex list, so the numbers are places in this outline, not pool
    // indices as in WriteModelPolygon.
    for (auto it = vertexList.rbegin(); it != vertexList.rend(); ++it) {
        // A vertex that appears twice is named by its first place.
        const int32_t vertexIndex = static_cast<int32_t>(std::find(vertexList.begin(), vertexList.end(), *it) - vertexList.begin());
        VRK_ASSERT(vertexIndex >= 0 && vertexIndex < vertexCount);
        appendModelLine(out, "%d,0.0,255.0\n", vertexIndex);
    }
    appendModelLine(out, "0\n");
    appendModelLine(out, "0\n");
    if (!writeWholeFile("models", name, withCrLf(out))) VRK_RAISE("Can't open file for saving", gMsgInternalError);
}

void CComplexPolygon::ToShapePolygon(SShapePolygon& record) const
{
    const size_t n = vertexList.size();
    record.NumParts = 1;
    record.Parts.assign({0, static_cast<int32_t>(n + 1)});
    record.NumPoints = static_cast<int32_t>(n + 1);
    record.Points.resize(n + 1);
    // Outer rings run clockwise in shapefiles: a counter-clockwise outline is
    // written from its last vertex back, so it reads back in its own order.
    const bool reverse = GetOrientation() == 1;
    // The extra round at k = n wraps to the first written point and closes the ring: four vertices
    // go out as 3, 2, 1, 0, 3 when reversed, otherwise as 0, 1, 2, 3, 0. The n > 0 test keeps an
    // empty outline from a remainder by zero.
    for (size_t k = 0; k <= n && n > 0; ++k) {
        const size_t i = reverse ? (n - 1 - k % n) : k % n;
        record.Points[k] = {vertexList[i]->x, vertexList[i]->z};
    }
    SVector min, max;
    GetBoundingBox(min, max);
    record.box = {min.x, min.z, max.x, max.z};
}
