/*
 * Cuts closed outlines in the x-z plane along a line and delivers the kept side as closed pieces.
 * Each cut walks the outline twice with the same edge classifier: the first walk numbers the
 * crossings and pairs neighbours along the line, the second uses those numbers to open, resume and
 * close pieces. Both walks must therefore visit the edges in the same order. Finished pieces
 * gather in a scratch set and are split where they hang together only by edges running back along
 * the line, then go to the caller's set. Rectangle clipping chains four such cuts, while the
 * window clipper at the end works alone, one edge at a time, on parametric distances.
 */
#include "scenery/polygons/polygon_clip.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "foundation/errors/vrk_exception.h"
#include "render/pipeline/pipeline.h"
#include "render/video/frame_buffer.h"
#include "scenery/polygons/complex_polygon.h"
#include "scenery/polygons/complex_polygon_set.h"
#include "scenery/polygons/polygon_check.h"

namespace {

// Where the seam crossings of kinds 8 and 9 are put, in degrees: just short
// of 360 on the east side so that the piece stays within the globe's range.
constexpr double kSeamEast = 359.9999999;

// Pieces of this many vertices or more are added without the quadratic
// self-intersection test.
constexpr int32_t kCheckLimit = 500;

int32_t codeOf(bool aInside, bool bInside)
{
    if (aInside) return bInside ? kEdgeInside : kEdgeLeaving;
    return bInside ? kEdgeEntering : kEdgeOutside;
}

// Kinds that are another kind with inside and outside exchanged.
int32_t swapSides(int32_t code)
{
    // Indexed by the edge code itself, so the entries must stay in the order of EEdgeClass:
    // leaving gives entering, inside gives outside, and the reverse.
    static constexpr int32_t kSwapped[] = {kEdgeEntering, kEdgeLeaving, kEdgeOutside, kEdgeInside};
    return kSwapped[code];
}

// A point exactly on the line counts as inside for all four axis kinds, so cutting the same
// outline both ways keeps such a vertex on both sides.
int32_t classifyAxis(int32_t kind, const SVector& a, const SVector& b, double value, SVector& crossing)
{
    bool aInside = false;
    bool bInside = false;
    switch (kind) {
    case kClipBelowZ: aInside = a.z <= value; bInside = b.z <= value; break;
    case kClipAboveZ: aInside = a.z >= value; bInside = b.z >= value; break;
    case kClipRightOfX: aInside = a.x >= value; bInside = b.x >= value; break;
    default: aInside = a.x <= value; bInside = b.x <= value; break;
    }
    const int32_t code = codeOf(aInside, bInside);
    if (code == kEdgeLeaving || code == kEdgeEntering) {
        // A crossing means one end is inside and the other is not, so the divisor cannot be zero.
        // The line's own coordinate is assigned rather than interpolated, which lets the bridge
        // search compare it with ==. With a = (0, 0), b = (20, 10) in x, z and a cut at z = 4, x
        // becomes 0 + 20 * 4 / 10 = 8.
        if (kind == kClipBelowZ || kind == kClipAboveZ)
            crossing = SVector(a.x + (b.x - a.x) * (value - a.z) / (b.z - a.z), 0.0, value);
        else
            crossing = SVector(value, 0.0, b.z + (a.z - b.z) * (value - b.x) / (a.x - b.x));
    }
    return code;
}

// On or below a diagonal of the rectangle P..Q: kind 6 the one through P and
// Q, kind 4 the other, through (P.x, Q.z) with the opposite slope.
int32_t classifyDiagonal(int32_t kind, const SVector& a, const SVector& b, const SVector& P, const SVector& Q,
                         SVector& crossing)
{
    // P and Q must differ in x. For P = (0, 0) and Q = (10, 20) the slope is 2; the falling
    // diagonal starts at (0, 20) with slope -2 and so reaches (10, 0).
    double m = (Q.z - P.z) / (Q.x - P.x);
    SVector origin = P;
    if (kind == kClipBelowFalling) {
        m = -m;
        origin = SVector(P.x, 0.0, Q.z);
    }
    const SVector a1 = a - origin;
    const SVector b1 = b - origin;
    const int32_t code = codeOf(a1.z <= m * a1.x, b1.z <= m * b1.x);
    if (code == kEdgeLeaving || code == kEdgeEntering) {
        // Solves a1.z + t * dz = m * (a1.x + t * dx) for t, the fraction of the edge from a to the
        // diagonal. The ends lie on different sides, so the divisor is the non-zero change in
        // height above the line.
        const double t = (m * a1.x - a1.z) / (b1.z - a1.z - m * (b1.x - a1.x));
        crossing = a + (b - a) * t;
    }
    return code;
}

// East of the seam: longitude above 180 degrees. The crossing latitude is
// interpolated at 360 degrees between the east-side endpoint and the other
// one unwrapped past 360.
int32_t classifySeam(const SVector& a, const SVector& b, SVector& crossing)
{
    // Positions come in arc-seconds; the tests and the interpolation work in degrees, and the
    // crossing is scaled back at the end.
    const SVector ad = a / 3600.0;
    const SVector bd = b / 3600.0;
    const bool aEast = ad.x > 180.0;
    const bool bEast = bd.x > 180.0;
    const int32_t code = codeOf(aEast, bEast);
    if (code == kEdgeLeaving || code == kEdgeEntering) {
        // Despite its name, this is the endpoint above 180 degrees; the other one becomes the
        // larger longitude once 360 is added. From 350 degrees at latitude 10 to 10 degrees at
        // latitude 20, the second end unwraps to 370 and the crossing latitude is 10 + 10 * 10 /
        // 20 = 15.
        const SVector& west = aEast ? ad : bd;
        SVector unwrapped = aEast ? bd : ad;
        unwrapped.x += 360.0;
        const double z = west.z + (unwrapped.z - west.z) * (360.0 - west.x) / (unwrapped.x - west.x);
        crossing = SVector(kSeamEast * 3600.0, 0.0, z * 3600.0);
    }
    return code;
}

}  // namespace

// The "above" diagonals and the west side of the seam reuse the test of their opposite and
// exchange the sides. A point on the line thus belongs to exactly one side of such a pair, and
// both sides get the same crossing, apart from the seam's x.
int32_t classifyEdge(int32_t kind, const SVector& a, const SVector& b, const SVector& P, const SVector& Q,
                     double value, SVector& crossing)
{
    switch (kind) {
    case kClipBelowZ:
    case kClipAboveZ:
    case kClipRightOfX:
    case kClipLeftOfX: return classifyAxis(kind, a, b, value, crossing);
    case kClipBelowFalling:
    case kClipBelowRising: return classifyDiagonal(kind, a, b, P, Q, crossing);
    case kClipAboveRising: return swapSides(classifyDiagonal(kClipBelowRising, a, b, P, Q, crossing));
    case kClipAboveFalling: return swapSides(classifyDiagonal(kClipBelowFalling, a, b, P, Q, crossing));
    case kClipEastOfSeam: return classifySeam(a, b, crossing);
    case kClipWestOfSeam: {
        const int32_t code = swapSides(classifySeam(a, b, crossing));
        // The western piece meets the seam at longitude 0, not just short of 360. This also runs
        // when there is no crossing, where the callers do not read the point.
        crossing.x = 0.0;
        return code;
    }
    default: ZAV_GEOMETRY_RAISE("classifyEdge - unknown clip line kind");
    }
}

// Crossings are numbered in walk order, sorted by position along the line and paired as
// neighbours, because the line is inside the outline between the first and second, the third and
// fourth, and so on. Crossings met at 4, 6, 10 and 0 sort as numbers 3, 0, 1, 2, so 3 pairs with 0
// and 1 with 2.
CComplexPolygon::STransitions CComplexPolygon::FindTransitions(int32_t kind, const SVector& P, const SVector& Q,
                                                               double value) const
{
    struct STransition {
        double key;
        int32_t number;
    };
    // A full-resolution coastline crosses one tile line many times: the table grows.
    std::vector<STransition> table;
    STransitions result;
    const size_t n = vertexList.size();
    for (size_t i = 0; i < n; ++i) {
        SVector crossing;
        const int32_t code = classifyEdge(kind, *vertexList[i], *vertexList[(i + 1) % n], P, Q, value, crossing);
        if (code == kEdgeLeaving || code == kEdgeEntering) {
            // Position along the line: x for the cuts at constant z, z for every other kind.
            const double key = kind <= kClipAboveZ ? crossing.x : crossing.z;
            table.push_back({key, static_cast<int32_t>(table.size())});
        }
        // Only the edge's start is looked at; its end is the start of the next edge, so each
        // vertex is still covered once.
        if (code == kEdgeLeaving || code == kEdgeInside) result.anyInside = true;
    }
    // An exchange sort: crossings of equal key may change their order, and
    // the pairing takes them in the order it leaves.
    for (size_t i = 0; i < table.size(); ++i)
        for (size_t j = i + 1; j < table.size(); ++j)
            if (table[j].key < table[i].key) std::swap(table[i], table[j]);
    result.count = static_cast<int32_t>(table.size());
    // A closed outline changes sides an even number of times; an odd count would leave a crossing
    // without a partner.
    ZAV_POLYGON_CHECK((result.count & 1) == 0, "(transitionCount & 1) == 0");
    result.partner.assign(table.size(), -1);
    for (size_t i = 0; i + 1 < table.size(); i += 2) {
        result.partner[static_cast<size_t>(table[i].number)] = table[i + 1].number;
        result.partner[static_cast<size_t>(table[i + 1].number)] = table[i].number;
    }
    return result;
}

// For the partners 3, 2, 1, 0 and a start inside: crossing 0 leaves the first piece open, 1 opens
// a second, 2 closes it because its partner 1 is already past, and 3 resumes the first, which is
// added after the walk.
void CComplexPolygon::ClipToLine(int32_t kind, const SVector& P, const SVector& Q, double value,
                                 CComplexPolygonSet& out) const
{
    const STransitions transitions = FindTransitions(kind, P, Q, value);
    // Without crossings the outline lies wholly on one side: it is copied whole or contributes
    // nothing.
    if (transitions.count == 0) {
        if (!transitions.anyInside) return;
        ZAV_POLYGON_CHECK(vertexList.size() > 2, "vertexList.GetCount() > 2");
        out.AddPolygonOfOwnClass(*this, kCheckLimit);
        return;
    }
    std::unique_ptr<CComplexPolygonSet> scratch = out.NewPolygonSet();
    // Open pieces; a piece left at a crossing waits below the pieces opened
    // after it until the walk re-enters at its partner. An orphan is a piece
    // begun after a non-simple outline emptied the stack: it is dropped.
    struct SPiece {
        std::unique_ptr<CComplexPolygon> polygon;
        bool orphan;
    };
    std::vector<SPiece> stack;
    auto push = [&](bool orphan) { stack.push_back({out.NewPolygon(scratch.get(), *this), orphan}); };
    auto top = [&]() -> CComplexPolygon& {
        if (stack.empty()) push(true);
        return *stack.back().polygon;
    };
    // This piece takes the vertices before the first crossing. If the walk starts outside, it can
    // stay empty and is then left out by the vertex count test at the end.
    push(false);
    int32_t t = 0;
    const size_t n = vertexList.size();
    for (size_t i = 0; i < n; ++i) {
        const SComplexVertex& a = *vertexList[i];
        SVector crossing;
        switch (classifyEdge(kind, a, *vertexList[(i + 1) % n], P, Q, value, crossing)) {
        case kEdgeLeaving: {
            CComplexPolygon& piece = top();
            piece.AddVertex(a);
            piece.AddVertex(crossing);
            ZAV_POLYGON_CHECK(t < transitions.count, "transition < pairCount");
            // A partner with a lower number was passed earlier, so this crossing closes the piece;
            // otherwise the piece stays on the stack until the walk comes back through the
            // partner.
            if (transitions.partner[static_cast<size_t>(t)] < t) {
                SPiece done = std::move(stack.back());
                stack.pop_back();
                if (!done.orphan) scratch->AddPolygon(*done.polygon, kCheckLimit);
            }
            ++t;
            break;
        }
        case kEdgeEntering:
            ZAV_POLYGON_CHECK(t < transitions.count, "transition < pairCount");
            // A partner still ahead means a new piece starts here; one already passed means the
            // piece left there goes on. Only the crossing is added, as the inside endpoint follows
            // as the start of the next edge.
            if (t < transitions.partner[static_cast<size_t>(t)]) push(false);
            top().AddVertex(crossing);
            ++t;
            break;
        case kEdgeInside: top().AddVertex(a); break;
        default: break;
        }
    }
    if (!stack.empty() && !stack.back().orphan && stack.back().polygon->GetVertexCount() > 2)
        scratch->AddPolygon(*stack.back().polygon, kCheckLimit);
    stack.clear();
    scratch->TransferPolygonsTo(out);
}

// The two scratch sets take turns as source and target, so the first must be emptied before it
// receives the third cut. Axis cuts ignore the corner arguments, hence the blank vector.
void CComplexPolygon::ClipToRectangle(const SVector& min, const SVector& max, CComplexPolygonSet& out) const
{
    const SVector none;
    std::unique_ptr<CComplexPolygonSet> a = out.NewPolygonSet();
    std::unique_ptr<CComplexPolygonSet> b = out.NewPolygonSet();
    ClipToLine(kClipRightOfX, none, none, min.x, *a);
    a->ClipToLine(kClipBelowZ, max.z, *b);
    a->DeleteAll();
    b->ClipToLine(kClipLeftOfX, max.x, *a);
    a->ClipToLine(kClipAboveZ, min.z, out);
}

void CComplexPolygonSet::ClipToLine(int32_t kind, double value, CComplexPolygonSet& out) const
{
    const SVector none;
    for (const auto& polygon : polygonList) polygon->ClipToLine(kind, none, none, value, out);
}

void CComplexPolygonSet::ClipToDiagonal(int32_t kind, const SVector& P, const SVector& Q, CComplexPolygonSet& out) const
{
    for (const auto& polygon : polygonList) polygon->ClipToLine(kind, P, Q, 0.0, out);
}

// One call keeps one side only; the kind selects which, so both halves take two calls.
void CComplexPolygonSet::SplitAtPrimeMeridian(int32_t kind, CComplexPolygonSet& out) const
{
    const SVector none;
    for (const auto& polygon : polygonList) polygon->ClipToLine(kind, none, none, 0.0, out);
}

void CComplexPolygonSet::ClipToRectangle(const SVector& min, const SVector& max, CComplexPolygonSet& out) const
{
    for (const auto& polygon : polygonList) polygon->ClipToRectangle(min, max, out);
    // Merging can leave a polygon with fewer than three vertices, so the count is tested
    // afterwards. The loop runs backwards because a removal shifts the later indices. All of this
    // applies to the whole output set, including polygons it held before.
    out.MergeCoincidentVertices();
    for (int32_t i = out.GetPolygonCount(); i-- > 0;)
        if (out.GetPolygon(i)->GetVertexCount() < 3) out.RemovePolygonAt(i);
    out.RemoveUnusedVertices();
    // The pieces show in the 3-D view while long clipping runs go on.
    gCurrentColour = -251;
    if (hasFrameBuffer()) out.Draw();
}

bool CComplexPolygonSet::AddPolygonOfOwnClass(const CComplexPolygon& polygon, int32_t vertexLimit)
{
    std::unique_ptr<CComplexPolygon> copy = NewPolygon(this, polygon);
    for (const SComplexVertex* vertex : polygon.GetVertices()) copy->AddVertex(*vertex);
    return AddPolygon(*copy, vertexLimit);
}

// The source set keeps its polygons; the output receives newly built ones.
void CComplexPolygonSet::TransferPolygonsTo(CComplexPolygonSet& out) const
{
    for (const auto& polygon : polygonList) {
        ZAV_POLYGON_CHECK(polygon->GetVertexCount() >= 3, "0");
        out.AddSplitAtBridges(*polygon);
    }
}

void CComplexPolygonSet::AddSplitAtBridges(const CComplexPolygon& polygon)
{
    std::unique_ptr<CComplexPolygon> target = NewPolygon(this, polygon);
    SplitAtBridges(polygon, *target, 0, polygon.GetVertexCount() - 1);
}

namespace {

bool polygonClipSameVector(const SVector& a, const SVector& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

// Two edges on one axis line whose spans overlap with positive length and
// that run opposite ways: a bridge.
bool edgesOverlapOpposite(const SVector& P, const SVector& Q, const SVector& R, const SVector& U)
{
    double p0, p1, r0, r1;
    if (P.x == Q.x && R.x == U.x && P.x == R.x) {
        p0 = P.z, p1 = Q.z, r0 = R.z, r1 = U.z;
    } else if (P.z == Q.z && R.z == U.z && P.z == R.z) {
        p0 = P.x, p1 = Q.x, r0 = R.x, r1 = U.x;
    } else {
        return false;
    }
    const double pMin = std::min(p0, p1), pMax = std::max(p0, p1);
    const double rMin = std::min(r0, r1), rMax = std::max(r0, r1);
    // Spans that merely touch do not count: 0..4 and 4..9 share one point and are no bridge,
    // whereas 0..10 run forwards and 8..2 run backwards are.
    if (pMin >= rMax || rMin >= pMax) return false;
    return (p1 > p0) != (r1 > r0);
}

// The first edge (c, d) of the range a..b from index `from` on (b closing to
// a) that is a bridge partner of PQ.
bool findOverlappingEdge(const CComplexPolygon& source, const SVector& P, const SVector& Q, int32_t a, int32_t b,
                         int32_t from, int32_t& c, int32_t& d)
{
    // Only edges parallel to an axis can have a partner, so an oblique edge is rejected without a
    // search.
    if (P.x != Q.x && P.z != Q.z) return false;
    for (int32_t k = from; k <= b; ++k) {
        const int32_t next = k == b ? a : k + 1;
        if (edgesOverlapOpposite(P, Q, *source.GetVertex(k), *source.GetVertex(next))) {
            c = k;
            d = next;
            return true;
        }
    }
    return false;
}

}  // namespace

// Take (0,0) (10,0) (10,5) (6,5) (6,0) (4,0) (4,5) (0,5). Edge 0-1 is overlapped backwards by edge
// 4-5, so vertices 1 to 4 become a loop of their own, and the walk goes on from vertex 0 straight
// to 5, leaving 0, 5, 6, 7. Loops are added before the outline that enclosed them.
void CComplexPolygonSet::SplitAtBridges(const CComplexPolygon& source, CComplexPolygon& target, int32_t a, int32_t b)
{
    int32_t cur = a;
    if (a < b) {
        int32_t i = a + 1;
        while (true) {
            const SComplexVertex& P = *source.GetVertex(cur);
            const SComplexVertex& Q = *source.GetVertex(i);
            // Reached when a bridge's second edge was the closing one: the next index then wrapped
            // back to a, and the current vertex is the last of this outline.
            if (cur >= i) {
                target.AddVertex(P);
                break;
            }
            int32_t c = 0;
            int32_t d = 0;
            if (findOverlappingEdge(source, P, Q, a, b, i, c, d)) {
                // The stretch between the bridge's two edges is a loop of its own.
                if (i < c) {
                    std::unique_ptr<CComplexPolygon> loop = NewPolygon(this, source);
                    SplitAtBridges(source, *loop, i, c);
                }
                // The current vertex stays, so the shortened edge is tested again and can shed
                // further loops.
                i = d;
            } else {
                // A vertex equal to its successor is dropped, which removes zero-length edges left
                // by the cuts.
                if (!polygonClipSameVector(P, Q)) target.AddVertex(P);
                cur = i;
                ++i;
            }
            if (cur >= b) break;
        }
    }
    if (cur == b) target.AddVertex(*source.GetVertex(b));
    if (target.GetVertexCount() > 2) AddPolygon(target, kCheckLimit);
}

void ClipEdgeToWindow(const SVector& p1, const SVector& p2, const SVector& min, const SVector& max,
                      CComplexPolygon& out)
{
    // Stands for infinity when an edge runs parallel to a pair of sides: between them it never
    // leaves, outside them it has left before it starts.
    constexpr double kInfinity = 1e50;
    const double dx = p2.x - p1.x;
    const double dz = p2.z - p1.z;
    // The window sides an edge running this way enters and leaves through.
    double xIn, xOut, zIn, zOut;
    // An edge with no x movement that lies right of the window gets the right side as its exit, so
    // that a corner added for it is on its own side.
    if (dx > 0.0 || (dx == 0.0 && p1.x > max.x)) {
        xIn = min.x;
        xOut = max.x;
    } else {
        xIn = max.x;
        xOut = min.x;
    }
    if (dz > 0.0 || (dz == 0.0 && p1.z > max.z)) {
        zIn = min.z;
        zOut = max.z;
    } else {
        zIn = max.z;
        zOut = min.z;
    }
    double tOutX, tOutZ;
    if (dx != 0.0)
        tOutX = (xOut - p1.x) / dx;
    else
        tOutX = p1.x <= max.x && min.x <= p1.x ? kInfinity : -kInfinity;
    if (dz != 0.0)
        tOutZ = (zOut - p1.z) / dz;
    else
        tOutZ = p1.z <= max.z && min.z <= p1.z ? kInfinity : -kInfinity;
    // Distances are fractions of the edge, 0 at p1 and 1 at p2. The edge is visible only between
    // the later entry and the earlier exit.
    const double tOut1 = std::min(tOutX, tOutZ);
    const double tOut2 = std::max(tOutX, tOutZ);
    if (tOut2 > 0.0) {
        const double tInX = dx != 0.0 ? (xIn - p1.x) / dx : -kInfinity;
        const double tInZ = dz != 0.0 ? (zIn - p1.z) / dz : -kInfinity;
        const double tIn2 = std::max(tInX, tInZ);
        if (tOut1 < tIn2) {
            // No visible part: the edge may still pass a corner region.
            if (0.0 < tOut1 && tOut1 <= 1.0) {
                // In the window 0..10 by 0..10, the edge (-5,5) to (5,25) passes the top at 0.25
                // and reaches the left side at 0.5, so it rounds the corner (0,10).
                if (tInX >= tInZ)
                    out.AddPoint(xIn, zOut);
                else
                    out.AddPoint(xOut, zIn);
            }
        } else if (0.0 < tOut1 && tIn2 <= 1.0) {
            if (0.0 < tIn2) {
                if (tInX > tInZ)
                    out.AddPoint(xIn, p1.z + tInX * dz);
                else
                    out.AddPoint(p1.x + tInZ * dx, zIn);
            } else {
                out.AddPoint(p1.x, p1.z);
            }
            if (1.0 > tOut1) {
                if (tOutX < tOutZ)
                    out.AddPoint(xOut, p1.z + tOutX * dz);
                else
                    out.AddPoint(p1.x + tOutZ * dx, zOut);
            } else {
                out.AddPoint(p2.x, p2.z);
            }
        }
        // Both exits lie on this edge, so it ends in a corner region and the outline must turn at
        // that corner. From (5,5) to (15,25) in the same window the points are (5,5), (7.5,10) and
        // then (10,10).
        if (0.0 < tOut2 && tOut2 <= 1.0) out.AddPoint(xOut, zOut);
    }
}
