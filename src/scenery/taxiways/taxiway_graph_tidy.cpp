// Tidying a digitised graph: close nodes merged, T-junctions joined,
// crossings split; and the validation that colours the map.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "foundation/errors/vrk_exception.h"
#include "platform/assertion.h"
#include "scenery/polygons/planar_predicates.h"
#include "scenery/taxiways/taxiway_edge_grid.h"
#include "scenery/taxiways/taxiway_geometry.h"
#include "scenery/taxiways/taxiway_graph.h"

void CTaxiwayGraph::MergeNodes(double tolerance)
{
    ClearNodeFlags();
    bool moved = false;
    // Only the kept node of a pair moves, and only onto a later node; so in
    // a list in x order every node after A stays where it was, none lies west
    // of A, and the first one a tolerance east of A ends A's partners.
    const bool inOrder = std::is_sorted(nodeList.begin(), nodeList.end(),
                                        [](const CTaxiwayNode* p, const CTaxiwayNode* q) { return p->loc.x < q->loc.x; });
    for (size_t i = 0; i < nodeList.size(); ++i) {
        CTaxiwayNode* a = nodeList[i];
        if (a->visited) continue;
        for (size_t j = i + 1; j < nodeList.size(); ++j) {
            CTaxiwayNode* b = nodeList[j];
            if (inOrder && b->loc.x - a->loc.x >= tolerance) break;
            if (b->visited) continue;
            if (std::fabs(a->loc.x - b->loc.x) >= tolerance || planarDistance(a->loc, b->loc) >= tolerance) continue;
            const SVector before = a->loc;
            MergeNodePair(a, b);
            moved = moved || before.x != a->loc.x;
            b->visited = 1;
            a->CheckAdjacency();
            b->CheckAdjacency();
        }
    }
    RemoveFlaggedNodes();
    // A kept node that took its partner's place may stand out of x order.
    if (moved) SortNodes();
    RemoveDuplicateEdges();
    Validate();
}

void CTaxiwayGraph::MergeNodePair(CTaxiwayNode* keep, CTaxiwayNode* drop)
{
    const bool keepTouches = keep->TouchesRunway();
    const bool dropTouches = drop->TouchesRunway();
    // A node on a runway stays where the runway put it; among runway nodes
    // the one where more runways meet stays.
    if ((dropTouches && !keepTouches) ||
        (dropTouches == keepTouches && CountRunwayEdges(keep) <= 2 && CountRunwayEdges(drop) >= 3))
        keep->loc = drop->loc;
    RemoveEdgesBetween(keep, drop);
    for (CTaxiwayEdge* edge : drop->adjacencyList) {
        if (edge->node1 == drop) {
            edge->node1 = keep;
        } else {
            VRK_ASSERT(edge->node2 == drop);
            edge->node2 = keep;
        }
    }
    keep->adjacencyList.insert(keep->adjacencyList.end(), drop->adjacencyList.begin(), drop->adjacencyList.end());
    drop->adjacencyList.clear();
    for (CTaxiwayEdge* edge : keep->adjacencyList) edge->ComputeLength();
    EdgesMoved(keep);
    keep->CheckAdjacency();
}

void CTaxiwayGraph::SnapNodeToEdge(CTaxiwayEdge* e, CTaxiwayEdge* f, CTaxiwayNode* n)
{
    if (n->TouchesRunway() || e->node1 == n || e->node2 == n) return;
    for (CTaxiwayNode* end : {e->node1, e->node2}) {
        if (end->loc.x == n->loc.x && end->loc.y == n->loc.y && end->loc.z == n->loc.z) {
            // n already stands on E's end: it becomes that node, which moves
            // its edges (F among them) over and leaves n bare.
            MergeNodePair(end, n);
            RemoveNode(n);
            return;
        }
    }
    const CTaxiwayNode* s = f->node1 == n ? f->node2 : f->node1;
    SVector a;
    if (!lineIntersection(e->node1->loc, e->node2->loc, s->loc, n->loc, a)) return;
    a.y = n->loc.y;
    if (planarDistance(a, n->loc) >= 100.0) return;
    if (FindNodeNear(a, 0.1)) return;
    n->loc = a;
    for (CTaxiwayEdge* edge : n->adjacencyList) edge->ComputeLength();
    EdgesMoved(n);
    SortNodes();
    CTaxiwayEdge* first = AddEdge(e->node1, n, e->thickness, e->type);
    CTaxiwayEdge* second = AddEdge(n, e->node2, e->thickness, e->type);
    for (CTaxiwayEdge* piece : {first, second})
        if (piece) piece->noPolygon = e->noPolygon;
    RemoveEdge(e);
}

void CTaxiwayGraph::JoinEdges(CTaxiwayEdge* e, CTaxiwayEdge* f)
{
    if (f->node1 == e->node1 || f->node1 == e->node2 || f->node2 == e->node1 || f->node2 == e->node2) return;
    double d1 = 0.0;
    double d2 = 0.0;
    const bool foot1 = e->DistanceTo(f->node1->loc, d1);
    const bool foot2 = e->DistanceTo(f->node2->loc, d2);
    if (!foot1 && !foot2) return;
    CTaxiwayNode* end = (foot1 && (!foot2 || d1 <= d2)) ? f->node1 : f->node2;
    SnapNodeToEdge(e, f, end);
}

namespace {

bool coincide(const SVector& a, const SVector& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

STaxiwayEdgeBox edgeBox(const CTaxiwayEdge* edge)
{
    const SVector& a = edge->node1->loc;
    const SVector& b = edge->node2->loc;
    return {std::min(a.x, b.x), std::max(a.x, b.x), std::min(a.z, b.z), std::max(a.z, b.z)};
}

// Where a location may lie on the edge; an edge without extent in the plane
// is looked at for every location.
STaxiwayEdgeBox reachBox(const CTaxiwayEdge* edge)
{
    constexpr double kInfinity = std::numeric_limits<double>::infinity();
    STaxiwayEdgeBox box;
    if (!edge->ReachBox(box)) box = {-kInfinity, kInfinity, -kInfinity, kInfinity};
    return box;
}

// With a margin far above the rounding of the crossing test, which needs
// each segment's ends well apart on both sides of the other.
bool boxesOverlap(const STaxiwayEdgeBox& p, const STaxiwayEdgeBox& q)
{
    constexpr double kMargin = 0.01;
    return p.minX <= q.maxX + kMargin && q.minX <= p.maxX + kMargin && p.minZ <= q.maxZ + kMargin &&
           q.minZ <= p.maxZ + kMargin;
}

}  // namespace

void CTaxiwayGraph::ConnectTJunctions()
{
    ClearNodeFlags();
    ClearEdgeFlags();
    {
        // The edge under a node is among those filed where the node stands.
        CTaxiwayEdgeGrid grid(*this, reachBox);
        std::vector<CTaxiwayEdge*> near;
        for (size_t i = 0; i < edgeList.size(); ++i) {
            CTaxiwayEdge* f = edgeList[i];
            for (int end = 0; end < 2; ++end) {
                CTaxiwayNode* n = end == 0 ? f->node1 : f->node2;
                if (n->visited) continue;
                n->visited = 1;
                const SVector& p = n->loc;
                grid.near({p.x, p.x, p.z, p.z}, nullptr, near);
                CTaxiwayEdge* under = FirstEdgeUnder(near, n);
                if (!under) continue;
                SnapNodeToEdge(under, f, n);
                // The snap removes edges and may have removed F itself.
                if (!grid.holds(f)) break;
                f->Check();
            }
            if (!grid.holds(f)) {
                --i;  // F's place now holds the next edge
                continue;
            }
            // Edges before F may have gone.
            if (i >= edgeList.size() || edgeList[i] != f)
                i = static_cast<size_t>(std::find(edgeList.begin(), edgeList.end(), f) - edgeList.begin());
            f->node1->CheckAdjacency();
            f->node2->CheckAdjacency();
        }
    }
    RemoveDuplicateEdges();
    Validate();
}

void CTaxiwayGraph::SplitCrossings()
{
    Validate();
    ClearEdgeFlags();
    {
        CTaxiwayEdgeGrid grid(*this, edgeBox);
        std::vector<CTaxiwayEdge*> near;
        for (size_t i = 0; i < edgeList.size(); ++i) {
            if (i >= static_cast<size_t>(kMaxSplitEdges))
                VRK_RAISE_F(gMsgInternalError, "CTaxiwayGraph::SplitCrossings - more than %d edges", kMaxSplitEdges);
            CTaxiwayEdge* a = edgeList[i];
            if (a->flagged || planarDistance(a->node1->loc, a->node2->loc) == 0.0) continue;
            // Edges whose boxes lie apart cannot cross.
            const STaxiwayEdgeBox aBox = edgeBox(a);
            grid.near(aBox, a, near);
            for (CTaxiwayEdge* b : near) {
                if (b->flagged || !boxesOverlap(aBox, edgeBox(b)) || b->node1 == a->node1 || b->node1 == a->node2 ||
                    b->node2 == a->node1 || b->node2 == a->node2 || planarDistance(b->node1->loc, b->node2->loc) == 0.0)
                    continue;
                SVector p;
                if (!segmentsCross(a->node1->loc, a->node2->loc, b->node1->loc, b->node2->loc) ||
                    !lineIntersection(a->node1->loc, a->node2->loc, b->node1->loc, b->node2->loc, p))
                    continue;
                a->flagged = 1;
                b->flagged = 1;
                CTaxiwayNode* middle = FindOrAddNode(p);
                // Copies first: the new edges grow the list under a and b.
                CTaxiwayNode* ends[4] = {a->node1, a->node2, b->node1, b->node2};
                const float widths[2] = {a->thickness, b->thickness};
                const int32_t types[2] = {a->type, b->type};
                const int32_t noPolygons[2] = {a->noPolygon, b->noPolygon};
                for (int k = 0; k < 4; ++k)
                    if (CTaxiwayEdge* piece = AddEdge(ends[k], middle, widths[k / 2], types[k / 2]))
                        piece->noPolygon = noPolygons[k / 2];
                break;
            }
        }
    }
    RemoveFlaggedEdges();
    Validate();
}

bool CTaxiwayGraph::Tidy(double tolerance)
{
    try {
        RemoveDegenerateEdges();
        MergeNodes(30.0);
        ConnectTJunctions();
        MergeNodes(tolerance);
        Validate();
        SplitCrossings();
        Validate();
        MergeNodes(tolerance);
        Validate();
        return true;
    } catch (...) {
        // The graph as the failing step left it, for the developer to look at.
        try {
            Save(kDebugFileName);
        } catch (...) {
        }
        return false;
    }
}

void CTaxiwayGraph::Validate()
{
    for (const CTaxiwayEdge* edge : edgeList) edge->Check();
    ClearNodeFlags();
    ClearEdgeFlags();
    if (!nodeList.empty()) {
        // Depth-first over an explicit stack: scenery graphs can be long chains.
        std::vector<std::pair<CTaxiwayNode*, CTaxiwayEdge*>> stack{{nodeList.front(), nullptr}};
        while (!stack.empty()) {
            auto [node, fromEdge] = stack.back();
            stack.pop_back();
            if (fromEdge) {
                const bool foundFromEdge = node->IsInAdjacency(fromEdge);
                VRK_ASSERT(foundFromEdge);
            }
            if (node->visited) continue;
            node->visited = 1;
            for (CTaxiwayEdge* edge : node->adjacencyList) {
                if (edge->node1 != node && edge->node2 != node) VRK_RAISE("bad adjacency list", gMsgInternalError);
                edge->flagged = 1;
                CTaxiwayNode* other = node->OtherEnd(edge);
                if (!other->visited) stack.emplace_back(other, edge);
            }
        }
    }
    for (CTaxiwayEdge* edge : edgeList) {
        edge->colour = edge->flagged ? kTaxiwayColourGood : kTaxiwayColourProblem;
        edge->ComputeLength();
    }
    for (CTaxiwayNode* node : nodeList) node->colour = node->visited ? kTaxiwayColourGood : kTaxiwayColourProblem;
    CheckCorners();
}

void CTaxiwayGraph::CheckCorners()
{
    for (CTaxiwayNode* node : nodeList) {
        node->SortAdjacency();
        const size_t n = node->adjacencyList.size();
        if (n < 2) continue;
        for (size_t i = 0; i < n; ++i) {
            CTaxiwayEdge* e = node->adjacencyList[i];
            CTaxiwayEdge* f = node->adjacencyList[(i + 1) % n];
            const SVector a = node->OtherEnd(e)->loc;
            const SVector c = node->OtherEnd(f)->loc;
            // The right-hand side lines of the path a -> node -> c at half
            // each edge's width; their crossing is the pavement's corner.
            const SVector rightIn = rightNormal(node->loc - a) * (e->thickness / 2.0);
            const SVector rightOut = rightNormal(c - node->loc) * (f->thickness / 2.0);
            const SVector p1 = a + rightIn;
            const SVector p2 = node->loc + rightIn;
            const SVector p3 = node->loc + rightOut;
            const SVector p4 = c + rightOut;
            // Widths that swallow the edge's length leave no line to offset.
            const bool lines = !coincide(p1, p2) && !coincide(p3, p4);
            SVector corner = p2;
            if (lines && !lineIntersection(p1, p2, p3, p4, corner)) corner = p2;
            const double h = planarDistance(corner, node->loc);
            if (!lines || h >= e->length / 2.0 || h >= f->length / 2.0) {
                e->colour = kTaxiwayColourProblem;
                f->colour = kTaxiwayColourProblem;
            }
        }
    }
}
