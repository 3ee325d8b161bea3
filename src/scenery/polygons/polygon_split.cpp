// Splitting complex polygons into small convex pieces and into triangles,
// with the diagonal tests both splitters share.
#include <cstdio>
#include <exception>
#include <memory>
#include <utility>
#include <vector>

#include "foundation/errors/vrk_exception.h"
#include "scenery/polygons/complex_polygon.h"
#include "scenery/polygons/complex_polygon_set.h"
#include "scenery/polygons/planar_predicates.h"
#include "scenery/polygons/polygon_check.h"
#include "scenery/polygons/polygon_clip.h"

ConvexSplitSaver gConvexSplitSaver = [](CComplexPolygon& polygon, const char* name) { polygon.SaveAsModel(name); };

namespace {

void saveForInspection(CComplexPolygon& polygon, const char* name)
{
    if (gConvexSplitSaver) gConvexSplitSaver(polygon, name);
}

// Pieces of this many vertices or more are added without the quadratic
// self-intersection test.
constexpr int32_t kPolygonSplitCheckLimit = 500;
// The largest convex piece SplitIntoSmallConvex leaves whole.
constexpr int32_t kSmallConvex = 8;
// The output set is cleaned after this many source polygons, so that its
// pool stays small.
constexpr int32_t kCleanupEvery = 20;

}  // namespace

bool CComplexPolygon::IsDiagonal(int32_t i, int32_t j) const
{
    const int32_t n = GetVertexCount();
    if (j == (i + 1) % n || i == (j + 1) % n) return false;
    return DiagonalInCone(i, j) && DiagonalCrossesNoEdge(i, j);
}

bool CComplexPolygon::DiagonalInCone(int32_t i, int32_t j) const
{
    const int32_t n = GetVertexCount();
    const SVector& v = *GetVertex(i);
    const SVector& next = *GetVertex((i + 1) % n);
    const SVector& previous = *GetVertex((i + n - 1) % n);
    const SVector& w = *GetVertex(j);
    if (orient2D(previous, v, next) >= 0.0)
        return orient2D(v, w, previous) > 0.0001 && orient2D(w, v, next) > 0.0001;
    // A reflex vertex: everything but the cone opposite its interior.
    return !(orient2D(v, w, next) >= 0.0 && orient2D(w, v, previous) >= 0.0);
}

bool CComplexPolygon::DiagonalCrossesNoEdge(int32_t i, int32_t j) const
{
    const int32_t n = GetVertexCount();
    ZAV_POLYGON_CHECK(n > 0, "n > 0");
    const SVector& a = *GetVertex(i);
    const SVector& b = *GetVertex(j);
    for (int32_t k = 0; k < n; ++k) {
        const int32_t k1 = (k + 1) % n;
        if (k == i || k == j || k1 == i || k1 == j) continue;
        if (segmentsTouch(a, b, *GetVertex(k), *GetVertex(k1))) return false;
    }
    return true;
}

void CComplexPolygon::SplitAtDiagonal(int32_t i, int32_t j, CComplexPolygon& first, CComplexPolygon& second) const
{
    if (i > j) std::swap(i, j);
    const int32_t n = GetVertexCount();
    for (int32_t k = 0; k < n; ++k) {
        if (k <= i || k >= j) first.AddVertex(*GetVertex(k));
        if (k >= i && k <= j) second.AddVertex(*GetVertex(k));
    }
}

void CComplexPolygon::SplitIntoSmallConvex(CComplexPolygonSet& out, int32_t depth)
{
    // One level of the split: the polygon, its depth and, once split, its two
    // pieces, worked in order (the first piece's whole subtree, then the
    // second's). An explicit stack in place of recursion, so that an outline
    // of many thousand vertices cannot exhaust the native stack.
    struct SLevel {
        CComplexPolygon* polygon;
        int32_t depth;
        std::unique_ptr<CComplexPolygon> first;
        std::unique_ptr<CComplexPolygon> second;
        int stage = 0;  // 0 not yet split, 1 first piece done next, 2 both done
    };
    std::vector<SLevel> path;
    path.push_back({this, depth, nullptr, nullptr});

    // Splits the level's polygon: false when it went to the output whole.
    auto split = [&out](SLevel& level) -> bool {
        CComplexPolygon& polygon = *level.polygon;
        const int32_t n = polygon.GetVertexCount();
        if (n < 3) ZAV_GEOMETRY_RAISE("Can't split degenerate polygon");
        if (polygon.GetOrientation() != 1) ZAV_GEOMETRY_RAISE("Polygon does not go counter clockwise");
        int32_t reflex = 0;
        if (polygon.IsConvex(reflex)) {
            if (n <= kSmallConvex) {
                out.AddPolygonOfOwnClass(polygon, kPolygonSplitCheckLimit);
                return false;
            }
            level.first = out.NewPolygon(&out, polygon);
            level.second = out.NewPolygon(&out, polygon);
            polygon.SplitAtDiagonal(0, n / 2, *level.first, *level.second);
            return true;
        }
        for (int32_t i = 0; i < n; ++i) {
            for (int32_t j = i + 2; j <= n + i - 1; ++j) {
                const int32_t k = j % n;
                if (!polygon.IsDiagonal(i, k)) continue;
                level.first = out.NewPolygon(&out, polygon);
                level.second = out.NewPolygon(&out, polygon);
                polygon.SplitAtDiagonal(i, k, *level.first, *level.second);
                const bool firstCcw = level.first->GetOrientation() == 1;
                const bool secondCcw = level.second->GetOrientation() == 1;
                if (firstCcw && secondCcw) return true;
                saveForInspection(polygon, "order.mdl");
                saveForInspection(*level.first, "order1.mdl");
                saveForInspection(*level.second, "order2.mdl");
                if (!firstCcw) ZAV_GEOMETRY_RAISE("bad vertex order1.  wrote order.mdl order1.mdl order2.mdl");
                ZAV_GEOMETRY_RAISE("bad vertex order2.  wrote order.mdl order1.mdl order2.mdl");
            }
        }
        saveForInspection(polygon, "broke.mdl");
        ZAV_GEOMETRY_RAISE("Wrote broke.mdl as bad case");
    };

    try {
        while (!path.empty()) {
            SLevel& level = path.back();
            if (level.stage == 0) {
                if (!split(level)) {
                    path.pop_back();
                    continue;
                }
                level.stage = 1;
                path.push_back({level.first.get(), level.depth + 1, nullptr, nullptr});
            } else if (level.stage == 1) {
                level.stage = 2;
                path.push_back({level.second.get(), level.depth + 1, nullptr, nullptr});
            } else {
                path.pop_back();
            }
        }
    } catch (...) {
        // Every level on the way down to the failure leaves its polygon for
        // inspection, the deepest first; a failing save takes the place of
        // the failure being passed on.
        std::exception_ptr failure = std::current_exception();
        for (auto it = path.rbegin(); it != path.rend(); ++it) {
            char name[32];
            std::snprintf(name, sizeof name, "stack%d.mdl", it->depth);
            try {
                saveForInspection(*it->polygon, name);
            } catch (...) {
                failure = std::current_exception();
            }
        }
        std::rethrow_exception(failure);
    }
}

void CComplexPolygon::SplitIntoTriangles(CComplexPolygonSet& out) const
{
    // Each ear found is cut off a working copy, and the search starts again
    // from its vertex 0: the triangles of the recursive form, in its order.
    std::unique_ptr<CComplexPolygon> work;
    const CComplexPolygon* current = this;
    while (true) {
        const int32_t n = current->GetVertexCount();
        if (n == 3) {
            out.AddPolygonOfOwnClass(*current, kPolygonSplitCheckLimit);
            return;
        }
        ZAV_POLYGON_CHECK(n > 3, "0");
        int32_t ear = -1;
        for (int32_t i = 0; i < n && ear < 0; ++i)
            if (current->IsDiagonal(i, (i + 2) % n)) ear = i;
        if (ear < 0) return;
        std::unique_ptr<CComplexPolygon> triangle = out.NewPolygon(&out, *current);
        for (int32_t k = 0; k < 3; ++k) triangle->AddVertex(*current->GetVertex((ear + k) % n));
        out.AddPolygon(*triangle, kPolygonSplitCheckLimit);
        if (!work) {
            // The same pool vertices, so no point is looked up again.
            work = std::make_unique<CComplexPolygon>(polygonSet);
            work->vertexList = vertexList;
            work->recordIndex = recordIndex;
            current = work.get();
        }
        work->RemoveVertexAt((ear + 1) % n);
    }
}

void CComplexPolygonSet::SplitIntoSmallConvex(CComplexPolygonSet& out)
{
    for (int32_t i = 0; i < GetPolygonCount(); ++i) {
        polygonList[static_cast<size_t>(i)]->SplitIntoSmallConvex(out, 0);
        if (i > 0 && i % kCleanupEvery == 0) out.Cleanup();
    }
    out.Cleanup();
}

void CComplexPolygonSet::SplitIntoTriangles(CComplexPolygonSet& out) const
{
    for (int32_t i = 0; i < GetPolygonCount(); ++i) {
        polygonList[static_cast<size_t>(i)]->SplitIntoTriangles(out);
        if (i > 0 && i % kCleanupEvery == 0) out.Cleanup();
    }
    out.Cleanup();
}
