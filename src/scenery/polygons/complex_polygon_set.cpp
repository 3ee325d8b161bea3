/*
 * Stores outlines as lists of pointers into one x-sorted vertex pool, and edits, searches, merges
 * and picks them. Points enter through a tolerant binary search, so outlines that meet share a
 * vertex, and moving that vertex moves them all. Incoming polygons are cloned and then re-resolved
 * against this pool when they come from another set. The clean-up passes mark vertices through
 * their link and deleteMe fields, redirect the outlines and only then erase from the pool, so no
 * outline is left pointing at an erased vertex. Searches rely on the x order, so Sort must follow
 * anything that disturbs it.
 */
#include "scenery/polygons/complex_polygon_set.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <numeric>
#include <utility>

#include "foundation/geodesy/position.h"
#include "foundation/errors/vrk_exception.h"
#include "globe/ground_util.h"
#include "render/pipeline/engine_vertex.h"
#include "render/video/frame_bridge.h"
#include "render/pipeline/graphics_util.h"
#include "render/pipeline/matrix_stack.h"
#include "render/pipeline/view_transform.h"
#include "scenery/polygons/planar_predicates.h"
#include "scenery/polygons/polygon_check.h"

namespace {

double complexPolygonSetDistance3D(const SVector& a, const SVector& b) { return (a - b).Length(); }

// A total order of doubles for sorting (NaN after every number), so that a
// stray NaN cannot break the sort; equality is still tested with ==.
int compareTotal(double a, double b)
{
    // With a NaN both comparisons are false, so control falls through to the NaN tests: (NaN, 1)
    // gives 1, (1, NaN) gives -1 and two NaNs give 0.
    if (a < b) return -1;
    if (b < a) return 1;
    const bool aNaN = std::isnan(a);
    const bool bNaN = std::isnan(b);
    return aNaN == bNaN ? 0 : (aNaN ? 1 : -1);
}

// Exact comparison with no tolerance: 0.0 equals -0.0, while a position holding a NaN matches
// nothing, not even itself.
bool samePosition(const SVector& a, const SVector& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

}  // namespace

CComplexPolygonSet::~CComplexPolygonSet() { DeleteAll(); }

void CComplexPolygonSet::DeleteAll()
{
    // Polygons first: they point into the pool.
    polygonList.clear();
    vertexList.clear();
}

void CComplexPolygonSet::SwapContents(CComplexPolygonSet& other) noexcept
{
    // mSourceName is not traded; each set keeps its own.
    vertexList.swap(other.vertexList);
    polygonList.swap(other.polygonList);
    std::swap(tolerance, other.tolerance);
    // Each polygon carries a back pointer to its set, which Adopt and MergeCoincidentVertices
    // test, so it must follow the polygon into its new owner.
    for (const auto& polygon : polygonList) polygon->polygonSet = this;
    for (const auto& polygon : other.polygonList) polygon->polygonSet = &other;
}

bool CComplexPolygonSet::Sorted() const
{
    // Only x counts, and equal neighbours are in order; an empty pool or a single vertex is
    // sorted.
    for (size_t i = 1; i < vertexList.size(); ++i)
        if (vertexList[i]->x < vertexList[i - 1]->x) return false;
    return true;
}

void CComplexPolygonSet::RaiseBadContent(const char* what) const
{
    VRK_RAISE_F(gMsgUnexpectedError, "Bad polygon set file %s : %s",
                mSourceName.empty() ? "(stream)" : mSourceName.c_str(), what);
}

int32_t CComplexPolygonSet::GetPolygonCount() const { return static_cast<int32_t>(polygonList.size()); }

int32_t CComplexPolygonSet::GetVertexCount() const { return static_cast<int32_t>(vertexList.size()); }

int32_t CComplexPolygonSet::GetVertexIndex(const SComplexVertex* vertex) const
{
    if (!vertex) return -1;
    // The sorted pool is searched by x first; a pool left unsorted (or a
    // vertex moved since) falls back to the whole walk.
    auto it = std::lower_bound(vertexList.begin(), vertexList.end(), vertex->x,
                               [](const SComplexVertex* v, double x) { return v->x < x; });
    for (; it != vertexList.end() && (*it)->x == vertex->x; ++it)
        if (*it == vertex) return static_cast<int32_t>(it - vertexList.begin());
    for (size_t i = 0; i < vertexList.size(); ++i)
        if (vertexList[i] == vertex) return static_cast<int32_t>(i);
    return -1;
}

void CComplexPolygonSet::SetTolerance(double value) { tolerance = value; }

double CComplexPolygonSet::GetTolerance() const { return tolerance; }

CComplexPolygon* CComplexPolygonSet::GetPolygon(int32_t index) const
{
    ZAV_POLYGON_CHECK(index >= 0 && index < GetPolygonCount(), "index >= 0 && index < polygonList.GetCount()");
    return polygonList[static_cast<size_t>(index)].get();
}

SComplexVertex* CComplexPolygonSet::GetVertex(int32_t index) const
{
    ZAV_POLYGON_CHECK(index >= 0 && index < GetVertexCount(), "index >= 0 && index < vertexList.GetCount()");
    return vertexList[static_cast<size_t>(index)];
}

// The wanted place always lies between lo and hi, where lo counts the leading vertices already
// known to have a smaller x. `index` is meant for the caller that finds nothing: AddVertex inserts
// at index + 1.
SComplexVertex* CComplexPolygonSet::FindVertex(const SVector& point, int32_t& index) const
{
    // Positions are 1-based here, as in the list the search was made for.
    auto at = [this](int64_t position) { return vertexList[static_cast<size_t>(position - 1)]; };
    index = -1;
    int64_t lo = 0;
    int64_t hi = static_cast<int64_t>(vertexList.size());
    while (lo < hi) {
        // Rounding up keeps mid above lo, so `lo = mid` always makes progress; rounding down would
        // loop forever once hi is lo + 1.
        const int64_t mid = (lo + hi + 1) / 2;
        SComplexVertex* probe = at(mid);
        // The tolerance is tested before x is compared, so a probe slightly left or right of the
        // point still counts as a match.
        if (complexPolygonSetDistance3D(*probe, point) <= tolerance) {
            index = static_cast<int32_t>(lo - 1);
            return probe;
        }
        if (point.x < probe->x) {
            hi = mid - 1;
        } else if (point.x > probe->x) {
            // Not mid + 1: lo is a count of smaller vertices, and the probe has just joined them.
            lo = mid;
        } else {
            // A run of equal x: the vertex may lie anywhere in it.
            int64_t runStart = mid;
            for (int64_t k = mid; k >= 1 && at(k)->x == point.x; --k) {
                if (complexPolygonSetDistance3D(*at(k), point) <= tolerance) return at(k);
                runStart = k;
            }
            for (int64_t k = mid + 1; k <= hi && at(k)->x == point.x; ++k)
                if (complexPolygonSetDistance3D(*at(k), point) <= tolerance) return at(k);
            // Not found: it belongs before the run.
            index = static_cast<int32_t>(runStart - 2);
            return nullptr;
        }
    }
    // For x values 1 and 4 and a point at x = 3, lo ends at 1 and index at 0, so the new vertex
    // goes to position 1, between them. An empty pool gives -1.
    index = static_cast<int32_t>(lo - 1);
    return nullptr;
}

SComplexVertex* CComplexPolygonSet::LookUpVertex(const SVector& point) const
{
    int32_t index = 0;
    return FindVertex(point, index);
}

SComplexVertex* CComplexPolygonSet::InsertVertexAt(std::unique_ptr<SComplexVertex> vertex, size_t position)
{
    return vertexList.insert(position, std::move(vertex));
}

namespace {

// Turns an allocation failure into the program's own out-of-memory error.
std::unique_ptr<SComplexVertex> newVertex(const SVector& point)
{
    try {
        return std::make_unique<SComplexVertex>(point);
    } catch (const std::bad_alloc&) {
        VRK_RAISE("No memory for new complex vertex", gMsgOutOfMemory);
    }
}

}  // namespace

// With `append` neither the search nor the ordering takes place, so duplicates can enter and x
// order can be lost; Sort has to run before the pool is searched again.
SComplexVertex* CComplexPolygonSet::AddVertex(const SVector& point, bool append)
{
    int32_t index = -1;
    if (!append) {
        if (SComplexVertex* found = FindVertex(point, index)) return found;
    }
    std::unique_ptr<SComplexVertex> vertex = newVertex(point);
    if (append || vertexList.empty()) return InsertVertexAt(std::move(vertex), vertexList.size());
    return InsertVertexAt(std::move(vertex), static_cast<size_t>(index + 1));
}

SComplexVertex* CComplexPolygonSet::AddVertexCopy(const SComplexVertex& vertex, bool append)
{
    int32_t index = -1;
    if (!append) {
        if (SComplexVertex* found = FindVertex(vertex, index)) return found;
    }
    std::unique_ptr<SComplexVertex> copy = newVertex(vertex);
    // The marks are carried over only to a newly made vertex; one found within the tolerance keeps
    // its own.
    copy->link = vertex.link;
    copy->deleteMe = vertex.deleteMe;
    if (append || vertexList.empty()) return InsertVertexAt(std::move(copy), vertexList.size());
    return InsertVertexAt(std::move(copy), static_cast<size_t>(index + 1));
}

SComplexVertex* CComplexPolygonSet::InsertNewVertex(const SVector& point)
{
    // The new vertex goes ahead of those with an equal x, the same place FindVertex chooses for a
    // run.
    auto it = std::lower_bound(vertexList.begin(), vertexList.end(), point.x,
                               [](const SComplexVertex* v, double x) { return v->x < x; });
    return InsertVertexAt(newVertex(point), static_cast<size_t>(it - vertexList.begin()));
}

CComplexPolygon* CComplexPolygonSet::FindPolygonContainingRectangle(const SVector& min, const SVector& max) const
{
    // The first match in insertion order wins, not the smallest polygon.
    for (const auto& polygon : polygonList)
        if (polygon->ContainsRectangle(min, max)) return polygon.get();
    return nullptr;
}

void CComplexPolygonSet::GetBoundingBox(SVector& min, SVector& max) const
{
    min = max = SVector();
    if (vertexList.empty()) return;
    // Starting from a real vertex keeps the origin out of the box: vertices with x from 5 to 9
    // give a minimum of 5, not 0. Vertices that no polygon uses count too.
    min = max = *vertexList.front();
    for (const SComplexVertex* v : vertexList) extendBox(min, max, *v);
}

// Reports the first polygon in insertion order; `index` is left untouched when none contains the
// point.
bool CComplexPolygonSet::FindPolygonContaining(const SVector& point, int32_t& index) const
{
    for (size_t i = 0; i < polygonList.size(); ++i) {
        if (polygonList[i]->ContainsPoint(point)) {
            index = static_cast<int32_t>(i);
            return true;
        }
    }
    return false;
}

bool CComplexPolygonSet::ContainsPoint(const SVector& point) const
{
    int32_t index = 0;
    return FindPolygonContaining(point, index);
}

// Walks the whole pool, so it needs no x order, and returns the first vertex in range, which need
// not be the nearest.
SComplexVertex* CComplexPolygonSet::FindVertexNear(const SVector& point, float distance) const
{
    for (const auto& v : vertexList)
        if (complexPolygonSetDistance3D(*v, point) <= distance) return v;
    return nullptr;
}

CComplexPolygon* CComplexPolygonSet::PickPolygon(int32_t screenX, int32_t screenY) const
{
    SVector point;
    if (!screenToGroundPoint(screenX, screenY, point)) return nullptr;
    CComplexPolygon* best = nullptr;
    // Also an upper limit: only polygons with an area below this value can be picked. Between
    // equal areas the earlier polygon stays.
    double bestArea = 100000000.0;
    for (const auto& polygon : polygonList) {
        if (!polygon->ContainsPoint(point)) continue;
        const double area = polygon->Area();
        if (area < bestArea) {
            bestArea = area;
            best = polygon.get();
        }
    }
    return best;
}

SComplexVertex* CComplexPolygonSet::PickVertex(int32_t screenX, int32_t screenY) const
{
    SComplexVertex* best = nullptr;
    double bestDistance = 1000000.0;
    for (const auto& v : vertexList) {
        // Slot 0 of the shared engine vertex array serves as scratch space, so its former content
        // is lost.
        setVertexFromVector(0, v->x, v->y, v->z);
        const EngineVertex& projected = gEngineVertices[0];
        if (projected.sx < 0) continue;  // not projected: the word holds clip flags
        // Projected coordinates are 16.16 fixed point; the shift leaves whole pixels to compare
        // with the screen position.
        const double dx = (projected.sx >> 16) - screenX;
        const double dy = (projected.sy >> 16) - screenY;
        const double distance = std::sqrt(dx * dx + dy * dy);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = v;
        }
    }
    return best;
}

void CComplexPolygonSet::Draw() const
{
    for (const auto& polygon : polygonList) polygon->DrawOutline();
}

void CComplexPolygonSet::Adopt(std::unique_ptr<CComplexPolygon> polygon)
{
    // A clone from this same set already points into this pool and is appended as it is.
    if (polygon->polygonSet != this) {
        // The old pointers are copied first because the outline is rebuilt in place. Only
        // positions pass through AddVertex, so marks do not carry over, and two outline points
        // within the tolerance can end up as the same pool vertex.
        const CComplexPolygon::VertexList former = polygon->vertexList;
        polygon->polygonSet = this;
        polygon->vertexList.clear();
        polygon->vertexList.reserve(former.size());
        for (const SComplexVertex* vertex : former) polygon->vertexList.push_back(AddVertex(*vertex, false));
    }
    polygonList.push_back(std::move(polygon));
}

void CComplexPolygonSet::AddPolygonUnchecked(const CComplexPolygon& polygon) { Adopt(polygon.Clone()); }

bool CComplexPolygonSet::AddPolygon(const CComplexPolygon& polygon, int32_t vertexLimit)
{
    // Orientation and the test are worked on the copy, before Adopt: a refused polygon adds no
    // vertices to this pool and the caller's polygon stays as it was.
    std::unique_ptr<CComplexPolygon> copy = polygon.Clone();
    copy->MakeCounterClockwise();
    // The self-intersection test is quadratic: long outlines are taken unchecked.
    if (copy->GetVertexCount() < vertexLimit && copy->SelfIntersects()) return false;
    Adopt(std::move(copy));
    return true;
}

std::unique_ptr<CComplexPolygon> CComplexPolygonSet::RemovePolygon(const CComplexPolygon* polygon)
{
    for (size_t i = polygonList.size(); i-- > 0;)
        if (polygonList[i].get() == polygon) return RemovePolygonAt(static_cast<int32_t>(i));
    return nullptr;
}

std::unique_ptr<CComplexPolygon> CComplexPolygonSet::RemovePolygonAt(int32_t index)
{
    ZAV_POLYGON_CHECK(index >= 0 && index < GetPolygonCount(), "index >= 0 && index < polygonList.GetCount()");
    // The move leaves a null entry, which the erase removes at once; later polygons move down by
    // one index.
    std::unique_ptr<CComplexPolygon> taken = std::move(polygonList[static_cast<size_t>(index)]);
    polygonList.erase(polygonList.begin() + index);
    return taken;
}

CComplexPolygonSet::SRemovedVertex CComplexPolygonSet::RemoveVertex(SComplexVertex* vertex)
{
    SRemovedVertex removed;
    // Removal waits until the walk is over, since RemovePolygon erases from the very list being
    // iterated.
    std::vector<const CComplexPolygon*> degenerate;
    for (const auto& polygon : polygonList) {
        auto& outline = polygon->vertexList;
        // Drops every occurrence, as an outline may pass through the vertex more than once.
        outline.erase(std::remove(outline.begin(), outline.end(), vertex), outline.end());
        if (outline.size() < 3) degenerate.push_back(polygon.get());
    }
    // The polygons handed back still point at their remaining vertices, which this set goes on
    // owning; they must not be used after those vertices are destroyed.
    for (const CComplexPolygon* polygon : degenerate) removed.polygons.push_back(RemovePolygon(polygon));
    const int32_t index = GetVertexIndex(vertex);
    if (index >= 0) {
        // Taken out last, when no outline of the set refers to it any more. A vertex that is not
        // in the pool leaves `removed.vertex` null.
        removed.vertex = vertexList.take(static_cast<size_t>(index));
    }
    return removed;
}

void CComplexPolygonSet::AppendPolygons(const CComplexPolygonSet& other)
{
    // Appending a set to itself copies the polygons it had at the start.
    const size_t count = other.polygonList.size();
    for (size_t i = 0; i < count; ++i) AddPolygonUnchecked(*other.polygonList[i]);
}

void CComplexPolygonSet::Translate(const SVector& offset)
{
    // Shared vertices are walked once through the pool; going through the outlines would shift
    // them once per use. Adding one offset to every x keeps the order.
    for (const auto& v : vertexList) {
        v->x += offset.x;
        v->y += offset.y;
        v->z += offset.z;
    }
}

// Not stable: vertices of equal x may change places. Pool indices obtained earlier, including
// those kept in link or deleteMe, no longer hold afterwards.
void CComplexPolygonSet::Sort()
{
    const size_t n = vertexList.size();
    // Quicksort by x, Hoare partition around the middle element's x; the
    // smaller part recurses so the depth stays logarithmic.
    struct SRange {
        // Both ends are inclusive.
        int64_t lo, hi;
    };
    auto partition = [this](int64_t lo, int64_t hi) {
        // Taken by value, since the swaps may move the middle element. Rounding the middle down
        // keeps the returned split below hi, so both parts are shorter than the range. For x
        // values 3, 1, 2 the pivot is 1, one swap gives 1, 3, 2, and the split is 0.
        const double pivot = vertexList[static_cast<size_t>((lo + hi) / 2)]->x;
        int64_t i = lo - 1;
        int64_t j = hi + 1;
        for (;;) {
            do ++i; while (vertexList[static_cast<size_t>(i)]->x < pivot);
            do --j; while (vertexList[static_cast<size_t>(j)]->x > pivot);
            if (i >= j) return j;
            vertexList.swap(static_cast<size_t>(i), static_cast<size_t>(j));
        }
    };
    std::vector<SRange> pending;
    if (n > 1) pending.push_back({0, static_cast<int64_t>(n) - 1});
    while (!pending.empty()) {
        SRange range = pending.back();
        pending.pop_back();
        while (range.lo < range.hi) {
            const int64_t split = partition(range.lo, range.hi);
            SRange lower{range.lo, split};
            SRange upper{split + 1, range.hi};
            // After this swap `lower` means the shorter part, wherever it lies. It is worked on at
            // once and the longer one waits, so each nested range is at most about half the last
            // and `pending` stays small.
            if (lower.hi - lower.lo > upper.hi - upper.lo) std::swap(lower, upper);
            pending.push_back(upper);
            range = lower;
        }
    }
    ZAV_POLYGON_CHECK(vertexList.size() == n, "vertexList.GetCount() == n");
    ZAV_POLYGON_CHECK(Sorted(), "Sorted()");
}

template <typename Predicate>
void CComplexPolygonSet::ErasePolygons(Predicate pick)
{
    // Survivors keep their order. The pool is not touched, so vertices of erased polygons stay
    // until RemoveUnusedVertices.
    polygonList.erase(std::remove_if(polygonList.begin(), polygonList.end(),
                                     [&pick](const std::unique_ptr<CComplexPolygon>& p) { return pick(*p); }),
                      polygonList.end());
}

void CComplexPolygonSet::ReduceVertices(float distance)
{
    // The x order lets the inner loop below stop at the first vertex too far away in x alone.
    Sort();
    const size_t n = vertexList.size();
    for (const auto& v : vertexList) v->link = -1;
    for (size_t b = 0; b + 1 < n; ++b) {
        const SComplexVertex& base = *vertexList[b];
        // Each link names a lower index, so chains end at a vertex whose link is -1; a later base
        // overwrites an earlier one. With distance 1 and x values 0, 0.8 and 1.6, the second links
        // to the first and the third to the second, so all three weld into the first although the
        // ends are 1.6 apart.
        for (size_t e = b + 1; e < n && vertexList[e]->x - base.x <= distance; ++e)
            if (complexPolygonSetDistance3D(*vertexList[e], base) <= distance) vertexList[e]->link = static_cast<int32_t>(b);
    }
    for (const auto& polygon : polygonList) {
        for (SComplexVertex*& slot : polygon->vertexList) {
            SComplexVertex* vertex = slot;
            int steps = 0;
            // Follows the chain to its end; stopping after one step could leave the outline on a
            // vertex that is about to be erased. The bounds turn a bad link into an error.
            while (vertex->link != -1) {
                if (++steps > 49999 || vertex->link < 0 || static_cast<size_t>(vertex->link) >= n)
                    VRK_RAISE("vertex reducing failed", gMsgInternalError);
                vertex = vertexList[static_cast<size_t>(vertex->link)];
            }
            slot = vertex;
        }
    }
    // Must come after all outlines are redirected: links are pool indices, and erasing shifts
    // them.
    vertexList.eraseIf([](const SComplexVertex& v) { return v.link != -1; });
    Cleanup();
}

// A negative factor reverses the x order, so Sort is then needed before the next search.
void CComplexPolygonSet::Scale(float factor)
{
    for (const auto& v : vertexList) {
        v->x *= factor;
        v->y *= factor;
        v->z *= factor;
    }
}

void CComplexPolygonSet::ArcSecondsToDegrees()
{
    for (const auto& v : vertexList) {
        v->x /= 3600.0;
        // Brings longitudes from 0 to 360 into -180 to 180: 1,260,000 arc seconds are 350 degrees
        // and become -10. This can change the x order, and the pool is not sorted here.
        if (v->x > 180.0) v->x -= 360.0;
        v->z /= 3600.0;
    }
}

void CComplexPolygonSet::DegreesToArcSeconds()
{
    for (const auto& v : vertexList) {
        v->x = SLongitude::Wrap(v->x * 3600.0);
        // Heights are discarded: the outline is flattened to y = 0, and converting back does not
        // restore them.
        v->y = 0.0;
        v->z *= 3600.0;
    }
}

void CComplexPolygonSet::Assign(const CComplexPolygonSet& other)
{
    // Without this test, DeleteAll would empty the source before it was copied.
    if (&other == this) return;
    DeleteAll();
    // Only what the polygons use comes across. The tolerance is not copied; this set's own decides
    // which points become one vertex.
    for (const auto& polygon : other.polygonList) AddPolygonUnchecked(*polygon);
}

std::unique_ptr<CComplexPolygonSet> CComplexPolygonSet::Clone() const
{
    std::unique_ptr<CComplexPolygonSet> copy;
    try {
        copy = std::make_unique<CComplexPolygonSet>();
    } catch (const std::bad_alloc&) {
        VRK_RAISE("No memory for clone of CComplexPolygonSet", gMsgOutOfMemory);
    }
    copy->Assign(*this);
    return copy;
}

// Unused vertices go first, so the merge has fewer to sort. The last call matters when the pool is
// empty, because the merge then returns before removing any polygon.
void CComplexPolygonSet::Cleanup()
{
    RemoveUnusedVertices();
    MergeCoincidentVertices();
    RemoveDegeneratePolygons();
}

void CComplexPolygonSet::RemoveUnusedVertices()
{
    // Here link is a plain mark, 0 for unused and 1 for used, so chains left by ReduceVertices are
    // overwritten.
    for (const auto& v : vertexList) v->link = 0;
    for (const auto& polygon : polygonList)
        for (SComplexVertex* v : polygon->vertexList) v->link = 1;
    vertexList.eraseIf([](const SComplexVertex& v) { return v.link == 0; });
}

void CComplexPolygonSet::MergeCoincidentVertices()
{
    const size_t n = vertexList.size();
    if (n == 0) return;
    for (const auto& v : vertexList) v->deleteMe = -1;
    // Sorted by position and then by index, exact duplicates lie together with
    // their first occurrence at the front: each points at that one, as a
    // comparison of all pairs would give.
    std::vector<int32_t> order(n);
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [this](int32_t a, int32_t b) {
        const SComplexVertex& va = *vertexList[static_cast<size_t>(a)];
        const SComplexVertex& vb = *vertexList[static_cast<size_t>(b)];
        if (int c = compareTotal(va.x, vb.x)) return c < 0;
        if (int c = compareTotal(va.y, vb.y)) return c < 0;
        if (int c = compareTotal(va.z, vb.z)) return c < 0;
        return a < b;
    });
    for (size_t k = 1; k < n; ++k) {
        SComplexVertex& first = *vertexList[static_cast<size_t>(order[k - 1])];
        SComplexVertex& vertex = *vertexList[static_cast<size_t>(order[k])];
        if (!samePosition(first, vertex)) continue;
        // Takes over the predecessor's target, so no chains arise: if vertices 2, 5 and 7
        // coincide, 5 gets 2, and 7 gets 5's target, which is also 2.
        vertex.deleteMe = first.deleteMe != -1 ? first.deleteMe : order[k - 1];
    }
    const int32_t vertexPoolCount = static_cast<int32_t>(n);
    for (const auto& polygon : polygonList) {
        // A polygon of another set would point into a different pool, where deleteMe is no index
        // into this one.
        if (polygon->polygonSet != this) VRK_RAISE("Polygon is not a member of this set", gMsgInternalError);
        for (SComplexVertex*& slot : polygon->vertexList) {
            if (slot->deleteMe == -1) continue;
            ZAV_POLYGON_CHECK(slot->deleteMe >= 0 && slot->deleteMe < vertexPoolCount,
                              "vertex->deleteMe >= 0 && vertex->deleteMe < vertexPoolCount");
            slot = vertexList[static_cast<size_t>(slot->deleteMe)];
        }
        // Redirected slots can leave the same vertex twice in a row in the outline.
        polygon->RemoveCloseVertices();
    }
    // deleteMe holds pool indices, so erasing has to wait until every polygon has been redirected.
    vertexList.eraseIf([](const SComplexVertex& v) { return v.deleteMe != -1; });
    RemoveDegeneratePolygons();
}

void CComplexPolygonSet::RemoveEmptyPolygons()
{
    ErasePolygons([](const CComplexPolygon& p) { return p.GetVertexCount() == 0; });
}

void CComplexPolygonSet::RemoveDegeneratePolygons()
{
    ErasePolygons([](const CComplexPolygon& p) { return p.GetVertexCount() <= 2; });
}

std::unique_ptr<CComplexPolygon> CComplexPolygonSet::NewPolygon(CComplexPolygonSet* owner) const
{
    try {
        return std::make_unique<CComplexPolygon>(owner);
    } catch (const std::bad_alloc&) {
        VRK_RAISE("No memory CComplexPolygonSet::NewPolygon", gMsgOutOfMemory);
    }
}

// Only the record index is taken from the model; the outline starts without its vertices.
std::unique_ptr<CComplexPolygon> CComplexPolygonSet::NewPolygon(CComplexPolygonSet* owner,
                                                                const CComplexPolygon& model) const
{
    std::unique_ptr<CComplexPolygon> polygon = NewPolygon(owner);
    polygon->recordIndex = model.recordIndex;
    return polygon;
}

std::unique_ptr<CComplexPolygonSet> CComplexPolygonSet::NewPolygonSet() const
{
    try {
        return std::make_unique<CComplexPolygonSet>();
    } catch (const std::bad_alloc&) {
        VRK_RAISE("No memory for new complex polygon set", gMsgOutOfMemory);
    }
}

// Casts a segment from the eye through the pixel to a far point and intersects it with the ground
// plane. `point` is written only on success.
bool screenToGroundPoint(int32_t screenX, int32_t screenY, SVector& point)
{
    const SProjection projection = currentProjection();
    const SClipWindow clip = currentClipWindow();
    // The clip edges are inclusive, hence the + 1: 0 to 639 is 640 pixels wide.
    const double width = clip.right - clip.left + 1;
    const double height = clip.bottom - clip.top + 1;
    if (width <= 0 || height <= 0) return false;
    // Gives 0 at the projection centre and about 1 at the right edge of a centred window: with
    // width 640 and centre 320, pixel 480 gives 0.5. The terms of v are reversed because screen y
    // grows downwards.
    const double u = 2.0 * (screenX - projection.centreX / 65536.0) / width;
    const double v = 2.0 * (projection.centreY / 65536.0 - screenY) / height;
    // The far point 30,000 ft (7,680,000 units of 1/256 ft) ahead, the
    // window's edges taken at 45 degrees from the view axis.
    constexpr double kFar = 7680000.0;
    const double view[3] = {u * kFar, v * kFar, kFar};
    const int32_t* m = gInverseViewMatrix;
    const SIntVector eye = getViewPosition();
    const int32_t start[3] = {eye.x, eye.y, eye.z};
    // The matrix elements are 16.16 fixed point, so each sum is divided by 65536 to return to
    // world units.
    const double offset[3] = {(m[0] * view[0] + m[3] * view[1] + m[6] * view[2]) / 65536.0,
                              (m[1] * view[0] + m[4] * view[1] + m[7] * view[2]) / 65536.0,
                              (m[2] * view[0] + m[5] * view[1] + m[8] * view[2]) / 65536.0};
    int32_t end[3];
    for (int i = 0; i < 3; ++i) {
        // Converting a double outside the int32 range is undefined, and the eye position plus the
        // far offset can exceed it.
        const double value = std::clamp(start[i] + offset[i], double{std::numeric_limits<int32_t>::min()},
                                        double{std::numeric_limits<int32_t>::max()});
        end[i] = static_cast<int32_t>(value);
    }
    const int32_t planePoint[3] = {0, 0, 0};
    // Straight up, with 65536 as 1.0 in 16.16 fixed point.
    const int32_t normal[3] = {0, 65536, 0};
    int32_t fraction = 0;
    int32_t hit[3] = {};
    if (!segmentPlaneFixed(start, end, planePoint, normal, fraction, hit)) return false;
    // World units are 1/256 ft, so a hit of 2560 becomes 10 ft.
    point = SVector(hit[0] / 256.0, hit[1] / 256.0, hit[2] / 256.0);
    return true;
}
