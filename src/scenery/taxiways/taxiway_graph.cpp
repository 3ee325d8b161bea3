// The graph's lists, its building and removal operations and its queries.
#include "scenery/taxiways/taxiway_graph.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <unordered_map>
#include <utility>

#include "foundation/streams/tagged_stream.h"
#include "foundation/errors/vrk_exception.h"
#include "platform/assertion.h"
#include "scenery/polygons/planar_predicates.h"
#include "scenery/taxiways/taxiway_edge_grid.h"
#include "scenery/taxiways/taxiway_geometry.h"

namespace {

// Null until a source is set, and ImportRunways fails as long as it is. The pointer is held
// without ownership: nothing here deletes the source.
CTaxiwayAirportSource* gAirportSource = nullptr;

// Exact equality in all three coordinates, height included. Two points one above the other are
// different here, although their planar distance is 0.
bool sameLocation(const SVector& a, const SVector& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

}  // namespace

// Hands back the source that was set before, so a caller can put it in place for a while and
// restore the old one afterwards.
CTaxiwayAirportSource* setTaxiwayAirportSource(CTaxiwayAirportSource* source)
{
    CTaxiwayAirportSource* previous = gAirportSource;
    gAirportSource = source;
    return previous;
}

CTaxiwayAirportSource* taxiwayAirportSource() { return gAirportSource; }

// ---- node ----

int CTaxiwayNode::ReadTag(STag tag, CStream& stream)
{
    if (tag == 'vloc') {
        stream.ReadVector(loc);
        return kTagHandled;
    }
    if (tag == 'flow') {
        stream.ReadInt(flow);
        return kTagHandled;
    }
    return CStreamableObject::ReadTag(tag, stream);
}

void CTaxiwayNode::WriteTags(CStream& stream)
{
    CStreamableObject::WriteTags(stream);
    stream.WriteTag('vloc', "---- location ----");
    stream.WriteVector(loc);
    // The tag is left out for a node that is neither source nor sink. A reader then keeps the flow
    // the node already has.
    if (flow != kTaxiwayFlowNone) {
        stream.WriteTag('flow', "---- source/sink ----");
        stream.WriteInt(flow);
    }
}

// The edge must have this node as one of its ends. For an edge that does not, the assertion fires,
// as node1 would otherwise pass for the other end.
CTaxiwayNode* CTaxiwayNode::OtherEnd(const CTaxiwayEdge* edge) const
{
    if (edge->node1 == this) return edge->node2;
    VRK_ASSERT(edge->node2 == this);
    return edge->node1;
}

bool CTaxiwayNode::TouchesRunway() const
{
    return std::any_of(adjacencyList.begin(), adjacencyList.end(),
                       [](const CTaxiwayEdge* e) { return e->IsRunway(); });
}

bool CTaxiwayNode::IsInAdjacency(const CTaxiwayEdge* edge) const
{
    return std::find(adjacencyList.begin(), adjacencyList.end(), edge) != adjacencyList.end();
}

// Compares each pair of edges at the node, so its cost grows with the square of their number, and
// then has each edge check itself.
void CTaxiwayNode::CheckAdjacency() const
{
    for (size_t i = 0; i < adjacencyList.size(); ++i) {
        for (size_t j = i + 1; j < adjacencyList.size(); ++j) {
            const CTaxiwayEdge* edge1 = adjacencyList[i];
            const CTaxiwayEdge* edge2 = adjacencyList[j];
            VRK_ASSERT(edge1 != edge2);
        }
        adjacencyList[i]->Check();
    }
}

// The first edge stays in front as the reference, and the others are sorted by the value turnAngle
// gives for the turn from it about this node. With fewer than three edges there is just one
// possible order, so nothing is sorted, but the check still runs.
void CTaxiwayNode::SortAdjacency()
{
    if (adjacencyList.size() >= 3) {
        const SVector from = OtherEnd(adjacencyList[0])->loc;
        // Every validation sorts every node: one buffer serves them all.
        thread_local std::vector<std::pair<double, CTaxiwayEdge*>> keyed;
        // The buffer keeps its contents between calls, so the last node's edges must be cleared
        // first.
        keyed.clear();
        for (size_t i = 1; i < adjacencyList.size(); ++i)
            keyed.emplace_back(turnAngle(from, loc, OtherEnd(adjacencyList[i])->loc), adjacencyList[i]);
        std::stable_sort(keyed.begin(), keyed.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        // Slot 0 was not put into keyed, hence the shift by one.
        for (size_t i = 1; i < adjacencyList.size(); ++i) adjacencyList[i] = keyed[i - 1].second;
    }
    CheckAdjacency();
}

// ---- edge ----

int CTaxiwayEdge::EndRead()
{
    // The length is not among the tags, so it is made again from the end nodes once the edge has
    // been read. It comes out as 0 if either node is missing.
    ComputeLength();
    return CStreamableObject::EndRead();
}

int CTaxiwayEdge::ReadTag(STag tag, CStream& stream)
{
    if (tag == 'thck') {
        stream.ReadFloat(thickness);
        return kTagHandled;
    }
    if (tag == 'type') {
        stream.ReadInt(type);
        return kTagHandled;
    }
    if (tag == 'nply') {
        // This tag carries no value; its presence alone sets the flag. WriteTags accordingly
        // writes nothing after it.
        noPolygon = 1;
        return kTagHandled;
    }
    return CStreamableObject::ReadTag(tag, stream);
}

void CTaxiwayEdge::WriteTags(CStream& stream)
{
    CStreamableObject::WriteTags(stream);
    stream.WriteTag('thck', "---- thickness ----");
    stream.WriteFloat(thickness);
    stream.WriteTag('type', "---- type ----");
    stream.WriteInt(type);
    if (noPolygon) stream.WriteTag('nply', "---- no polygon ----");
}

// Both end nodes must be set, as they are used without a test for null. An edge whose ends share a
// location fails here, which is why RemoveDegenerateEdges goes round this check.
void CTaxiwayEdge::Check() const
{
    VRK_ASSERT(node1 != node2);
    VRK_ASSERT(!sameLocation(node1->loc, node2->loc) && "node1->loc != node2->loc");
    VRK_ASSERT(node1->IsInAdjacency(this) && "node1->adjacencyList.Find(this) > 0");
    VRK_ASSERT(node2->IsInAdjacency(this) && "node2->adjacencyList.Find(this) > 0");
}

// The length is measured in the x-z plane, so nodes 3 apart in x and 4 in z give 5 whatever their
// heights. It is a stored value: code that changes a node's x or z has to call this for the node's
// edges.
void CTaxiwayEdge::ComputeLength()
{
    length = (node1 && node2) ? static_cast<float>(planarDistance(node1->loc, node2->loc)) : 0.0f;
}

bool CTaxiwayEdge::DistanceTo(const SVector& location, double& distance) const
{
    return distanceToSegment(node1->loc, node2->loc, location, distance);
}

bool CTaxiwayEdge::ReachBox(STaxiwayEdgeBox& box) const
{
    // The foot may fall up to 1% of the edge's length past either end and the
    // location lies less than half the width from it: the box allows for both.
    const SVector& a = node1->loc;
    const SVector& b = node2->loc;
    const double dx = std::fabs(a.x - b.x);
    const double dz = std::fabs(a.z - b.z);
    // Ends that share their x and z span no segment. The box is left unset, so callers must look
    // at the result before using it.
    if (dx == 0.0 && dz == 0.0) return false;
    // For a thickness of 20 and ends at x 0 and 100 on z 0 the reach is 10 + 2 + 0.01 = 12.01, and
    // the box runs from -12.01 to 112.01 in x. As dx + dz is never less than the length, 2% of it
    // covers the 1% overrun on a slanted edge as well.
    const double reach = thickness / 2.0 + 0.02 * (dx + dz) + 0.01;
    box = {std::min(a.x, b.x) - reach, std::max(a.x, b.x) + reach, std::min(a.z, b.z) - reach,
           std::max(a.z, b.z) + reach};
    return true;
}

// The box test is there for speed and turns away most far points before the distance is worked
// out. A point exactly half the thickness away counts as outside.
bool CTaxiwayEdge::Contains(const SVector& location) const
{
    STaxiwayEdgeBox box;
    if (ReachBox(box) && (location.x < box.minX || location.x > box.maxX || location.z < box.minZ ||
                          location.z > box.maxZ))
        return false;
    double distance = 0.0;
    return DistanceTo(location, distance) && distance < thickness / 2.0;
}

// ---- graph: construction ----

CTaxiwayGraph::CTaxiwayGraph() = default;

CTaxiwayGraph::~CTaxiwayGraph() { Clear(); }

// Edges and nodes belong to the graph and are deleted here, so pointers to them held elsewhere
// become invalid. The origin is kept.
void CTaxiwayGraph::Clear()
{
    for (CTaxiwayEdge* edge : edgeList) delete edge;
    for (CTaxiwayNode* node : nodeList) delete node;
    edgeList.clear();
    nodeList.clear();
    runwayCount = 0;
}

// Exchanges the lists without copying a node or an edge. Pointers to them stay valid but now
// belong to the other graph.
void CTaxiwayGraph::SwapContents(CTaxiwayGraph& other) noexcept
{
    nodeList.swap(other.nodeList);
    edgeList.swap(other.edgeList);
    std::swap(runwayCount, other.runwayCount);
    std::swap(runways, other.runways);
    std::swap(origin, other.origin);
}

void CTaxiwayGraph::CopyFrom(const CTaxiwayGraph& g)
{
    // Copying a graph to itself must stop here, since Clear would delete the source.
    if (&g == this) return;
    Clear();
    for (const CTaxiwayNode* source : g.nodeList) {
        auto* node = new CTaxiwayNode;
        node->loc = source->loc;
        node->flow = source->flow;
        node->visited = source->visited;
        node->colour = source->colour;
        // Appended in the source's order, which keeps the list sorted by x and lets the loop below
        // pair the nodes by index.
        nodeList.push_back(node);
    }
    // Ends resolved through the copy made of each node: a search by location
    // would take the wrong node, or drop the edge, where nodes lie closer
    // than its tolerance.
    std::unordered_map<const CTaxiwayNode*, CTaxiwayNode*> copyOf;
    for (size_t i = 0; i < nodeList.size(); ++i) copyOf[g.nodeList[i]] = nodeList[i];
    for (const CTaxiwayEdge* source : g.edgeList) {
        CTaxiwayNode* node = copyOf[source->node1];
        CTaxiwayNode* node2 = copyOf[source->node2];
        VRK_ASSERT(node != NULL);
        VRK_ASSERT(node2 != NULL);
        CTaxiwayEdge* edge = AddEdge(node, node2, source->thickness, source->type);
        // AddEdge returns null when both ends share a location. The edge is then absent from the
        // copy, and the count assertion at the end reports it.
        if (edge) edge->noPolygon = source->noPolygon;
    }
    runwayCount = g.runwayCount;
    std::copy(std::begin(g.runways), std::end(g.runways), std::begin(runways));
    origin = g.origin;
    VRK_ASSERT(g.nodeList.size() == nodeList.size() && "g.nodeList.GetCount() == nodeList.GetCount()");
    VRK_ASSERT(g.edgeList.size() == edgeList.size() && "g.edgeList.GetCount() == edgeList.GetCount()");
}

// ---- graph: building ----

CTaxiwayNode* CTaxiwayGraph::FindNode(const SVector& p, int32_t& insertAt) const
{
    // Positions are 1-based: node k is nodeList[k - 1]; nodes up to lo lie
    // west of p, nodes after hi east of it.
    int32_t lo = 0;
    // The search relies on nodeList being sorted by x; SortNodes restores that order after nodes
    // have moved.
    int32_t hi = GetNodeCount();
    auto at = [this](int32_t position) { return nodeList[static_cast<size_t>(position - 1)]; };
    while (lo < hi) {
        // Rounded up so that lo = mid always gains ground. With lo 1 and hi 2 this gives 2;
        // rounding down would give 1 and the loop would never end.
        const int32_t mid = (lo + hi + 1) / 2;
        const CTaxiwayNode* node = at(mid);
        // A node less than 1 unit from p, height included, passes for p itself. This keeps nearly
        // equal points from making separate nodes.
        if ((node->loc - p).Length() < 1.0) {
            insertAt = lo;
            return at(mid);
        }
        if (p.x < node->loc.x) {
            hi = mid - 1;
        } else if (p.x > node->loc.x) {
            lo = mid;
        } else {
            // Inside the run of nodes of this x only an exact match counts; a
            // new node goes at the run's start.
            int32_t first = mid;
            // The lower bound of 1 keeps the position valid while lo is still 0. The walk ends at
            // the first node with another x.
            for (int32_t k = mid; k >= std::max(lo, 1) && at(k)->loc.x == p.x; --k) {
                if (sameLocation(at(k)->loc, p)) return insertAt = k - 1, at(k);
                first = k;
            }
            for (int32_t k = mid + 1; k <= hi && at(k)->loc.x == p.x; ++k)
                if (sameLocation(at(k)->loc, p)) return insertAt = k - 1, at(k);
            // Turns the 1-based position into the index to insert at: if the run starts at node 4,
            // index 3 puts the new node in front of it.
            insertAt = first - 1;
            return nullptr;
        }
    }
    // With nodes at x 10, 20 and 30 and p at 25, lo goes to 2 and hi then drops to 2. Index 2 is
    // the gap between 20 and 30.
    insertAt = lo;
    return nullptr;
}

// The position is a 0-based index and must keep the list sorted by x, as the one from FindNode
// does.
void CTaxiwayGraph::InsertNode(CTaxiwayNode* node, int32_t position)
{
    nodeList.insert(nodeList.begin() + position, node);
}

CTaxiwayNode* CTaxiwayGraph::FindOrAddNode(const SVector& p)
{
    int32_t insertAt = 0;
    if (CTaxiwayNode* found = FindNode(p, insertAt)) return found;
    // Fires if the search has missed a node at exactly this place, as it can when the list is out
    // of order.
    for (const CTaxiwayNode* node : nodeList) VRK_ASSERT(!sameLocation(node->loc, p) && "nodeList[i + 1]->loc != p");
    auto* node = new CTaxiwayNode;
    node->loc = p;
    InsertNode(node, insertAt);
    return node;
}

// Looks through the list from the west and returns the first node within the tolerance, which need
// not be the nearest one. The test by axis is a cheap first sieve; the distance that decides
// includes height.
CTaxiwayNode* CTaxiwayGraph::FindNodeNear(const SVector& p, double tolerance) const
{
    for (CTaxiwayNode* node : nodeList) {
        if (std::fabs(node->loc.x - p.x) >= tolerance || std::fabs(node->loc.z - p.z) >= tolerance) continue;
        if ((node->loc - p).Length() < tolerance) return node;
    }
    return nullptr;
}

// Returns null, with nothing added, when the two nodes share a location. It does not look for an
// edge already joining them, so parallel edges can arise; RemoveDuplicateEdges takes those out.
CTaxiwayEdge* CTaxiwayGraph::AddEdge(CTaxiwayNode* node1, CTaxiwayNode* node2, float thickness, int32_t type)
{
    VRK_ASSERT(node1 != NULL);
    VRK_ASSERT(node2 != NULL);
    if (sameLocation(node1->loc, node2->loc)) return nullptr;
    auto* edge = new CTaxiwayEdge;
    edge->node1 = node1;
    edge->node2 = node2;
    edge->thickness = thickness;
    edge->type = type;
    edge->ComputeLength();
    edgeList.push_back(edge);
    node1->adjacencyList.push_back(edge);
    node2->adjacencyList.push_back(edge);
    // Told last, because the grid asks for the edge's box at once and that needs the nodes and the
    // thickness in place.
    if (mEdgeGrid) mEdgeGrid->added(edge);
    return edge;
}

CTaxiwayEdge* CTaxiwayGraph::AddEdgeTo(CTaxiwayNode* node1, const SVector& location, float thickness, int32_t type)
{
    return AddEdge(node1, FindOrAddNode(location), thickness, type);
}

// The first position just finds or makes a node, and each later one is joined to the node before
// it, so four distinct places give up to three edges.
void CTaxiwayGraph::AddPath(const std::vector<SPosition>& positions, const SPosition& pathOrigin, float thickness,
                            int32_t type)
{
    CTaxiwayNode* last = nullptr;
    for (const SPosition& position : positions) {
        const SVector p = position.VectorFrom(pathOrigin);
        if (!last) {
            last = FindOrAddNode(p);
            continue;
        }
        // Compared with the node's own location, which may differ from the position that led to it
        // by less than 1 unit. A position that then resolves to the same node gets no edge from
        // AddEdge, and the path goes on from there.
        if (sameLocation(p, last->loc)) continue;
        CTaxiwayNode* next = FindOrAddNode(p);
        AddEdge(last, next, thickness, type);
        last = next;
    }
}

bool CTaxiwayGraph::AddRunway(const SPosition& position1, const SPosition& position2, const SPosition& runwayOrigin,
                              float width)
{
    // The table is fixed; the edge is not made either, so the graph never
    // holds a runway the surface generator does not know.
    if (runwayCount >= kMaxRunways) return false;
    const SVector start = position1.VectorFrom(runwayOrigin);
    const SVector end = position2.VectorFrom(runwayOrigin);
    CTaxiwayNode* a = FindOrAddNode(start);
    CTaxiwayNode* b = FindOrAddNode(end);
    AddEdge(a, b, width, kTaxiwayEdgeRunway);
    // The table keeps the ends as given, while the edge runs between the nodes found for them,
    // which may lie up to 1 unit off.
    runways[runwayCount++] = STaxiwayRunway{start, end, width};
    return true;
}

// Fills the runway table and makes no nodes or edges. If the airport is not found it returns
// before anything is changed, so the old table stays.
bool CTaxiwayGraph::ImportRunways(const char* identifier)
{
    STaxiwayAirportInfo airport;
    if (!gAirportSource || !gAirportSource->FindAirport(identifier, airport)) return false;
    // An origin of exactly 0, 0 counts as not yet set and takes the airport's position. Any other
    // origin is kept, so that runways land in the frame the graph already uses.
    if (origin.latitude == 0.0 && origin.longitude.value() == 0.0) origin = airport.position;
    origin.altitude = 0.0;
    runwayCount = 0;
    for (const STaxiwayAirportRunway& runway : airport.runways) {
        // Runways beyond the size of the table are dropped, and the import still reports success.
        if (runwayCount >= kMaxRunways) break;
        SPosition end1 = runway.end1;
        SPosition end2 = runway.end2;
        end1.altitude = 0.0;
        end2.altitude = 0.0;
        runways[runwayCount++] = STaxiwayRunway{end1.VectorFrom(origin), end2.VectorFrom(origin), runway.width};
    }
    return true;
}

// Call this after the node's location has changed, since the grid files the edges anew by the
// place they have now. Without a grid there is nothing to do.
void CTaxiwayGraph::EdgesMoved(const CTaxiwayNode* node)
{
    if (!mEdgeGrid) return;
    for (CTaxiwayEdge* edge : node->adjacencyList) mEdgeGrid->moved(edge);
}

// The location is set first because the sort, the lengths and the grid all read it. The list order
// may change, so indexes taken from IndexOfNode before the call may no longer fit.
void CTaxiwayGraph::MoveNode(CTaxiwayNode* node, const SVector& location)
{
    node->loc = location;
    SortNodes();
    for (CTaxiwayEdge* edge : node->adjacencyList) edge->ComputeLength();
    EdgesMoved(node);
}

// Height plays no part in the order by x or in the planar lengths, so neither has to be made
// again.
void CTaxiwayGraph::FlattenNodes()
{
    for (CTaxiwayNode* node : nodeList) node->loc.y = 0.0;
}

void CTaxiwayGraph::Translate(const SVector& offset)
{
    for (CTaxiwayNode* node : nodeList) node->loc += offset;
}

// Nodes with a runway edge stay where they are. An edge from such a node to a moved one changes
// its length, and the moved nodes may pass the fixed ones in x, hence the sort and the new
// lengths.
void CTaxiwayGraph::TranslateTaxiways(const SVector& offset)
{
    for (CTaxiwayNode* node : nodeList)
        if (!node->TouchesRunway()) node->loc += offset;
    SortNodes();
    for (CTaxiwayEdge* edge : edgeList) edge->ComputeLength();
}

// FindNode depends on this order. Nodes of equal x keep their order among themselves, as the sort
// is stable.
void CTaxiwayGraph::SortNodes()
{
    std::stable_sort(nodeList.begin(), nodeList.end(),
                     [](const CTaxiwayNode* a, const CTaxiwayNode* b) { return a->loc.x < b->loc.x; });
}

// ---- graph: removal ----

void CTaxiwayGraph::DeleteEdge(CTaxiwayEdge* edge)
{
    // The edge is taken out of both nodes, the list and the grid before it is deleted, so none of
    // them is left with a dead pointer. Nodes that lose their last edge stay; removing them is up
    // to the caller.
    for (CTaxiwayNode* node : {edge->node1, edge->node2}) {
        auto& list = node->adjacencyList;
        list.erase(std::remove(list.begin(), list.end(), edge), list.end());
    }
    edgeList.erase(std::remove(edgeList.begin(), edgeList.end(), edge), edgeList.end());
    if (mEdgeGrid) mEdgeGrid->removed(edge);
    delete edge;
}

// Deletes the edge and also those of its end nodes that have no other edge. Callers must not use a
// pointer to either end afterwards without knowing that it still has edges.
void CTaxiwayGraph::RemoveEdge(CTaxiwayEdge* edge)
{
    edge->Check();
    const size_t count = edgeList.size();
    CTaxiwayNode* a = edge->node1;
    CTaxiwayNode* b = edge->node2;
    DeleteEdge(edge);
    if (a->adjacencyList.empty()) RemoveNode(a);
    if (b->adjacencyList.empty()) RemoveNode(b);
    VRK_ASSERT(count - 1 == edgeList.size() && "count - 1 == edgeList.GetCount()");
}

void CTaxiwayGraph::RemoveEdgesBetween(CTaxiwayNode* a, CTaxiwayNode* b)
{
    // Collected first, since DeleteEdge changes the adjacency list that is being walked.
    std::vector<CTaxiwayEdge*> doomed;
    for (CTaxiwayEdge* edge : a->adjacencyList)
        if (edge->Joins(a, b)) doomed.push_back(edge);
    size_t inB = 0;
    for (CTaxiwayEdge* edge : b->adjacencyList)
        if (edge->Joins(a, b)) ++inB;
    // Both nodes must list the same joining edges. The test comes before the first deletion, so
    // the exception leaves the graph as it was.
    if (inB != doomed.size() || !std::all_of(doomed.begin(), doomed.end(), [b](auto* e) { return b->IsInAdjacency(e); }))
        VRK_RAISE("Graph seriously messed up", gMsgInternalError);
    for (CTaxiwayEdge* edge : doomed) DeleteEdge(edge);
}

void CTaxiwayGraph::RemoveNode(CTaxiwayNode* node)
{
    if (!node) return;
    auto it = std::find(nodeList.begin(), nodeList.end(), node);
    if (it == nodeList.end()) return;
    // Each round removes the edges to one neighbour, parallel ones together. The neighbours
    // themselves stay, even if this leaves them without edges.
    while (!node->adjacencyList.empty()) {
        CTaxiwayEdge* edge = node->adjacencyList.front();
        CTaxiwayNode* other = edge->node1 == node ? edge->node2 : edge->node1;
        const size_t before = node->adjacencyList.size();
        RemoveEdgesBetween(node, other);
        // A round that removes nothing would repeat forever, so it is raised as an error.
        if (node->adjacencyList.size() == before) VRK_RAISE("bad adjacency list", gMsgInternalError);
    }
    nodeList.erase(std::find(nodeList.begin(), nodeList.end(), node));
    delete node;
}

// Here a set visited flag means that the node is to go. Its edges must have been removed
// beforehand, because they are not touched here. The nodes kept stay in order.
void CTaxiwayGraph::RemoveFlaggedNodes()
{
    std::vector<CTaxiwayNode*> kept;
    for (CTaxiwayNode* node : nodeList) {
        if (!node->visited) {
            kept.push_back(node);
            continue;
        }
        VRK_ASSERT(node->adjacencyList.empty() && "node->adjacencyList.GetCount() == 0");
        delete node;
    }
    nodeList.swap(kept);
}

void CTaxiwayGraph::RemoveFlaggedEdges()
{
    // Walks a copy, as RemoveEdge shrinks edgeList. The copy's later pointers stay good because
    // each call deletes one edge and at most its bare end nodes.
    const std::vector<CTaxiwayEdge*> all = edgeList;
    for (CTaxiwayEdge* edge : all)
        if (edge->flagged) RemoveEdge(edge);
}

void CTaxiwayGraph::RemoveNoPolygonEdges()
{
    const std::vector<CTaxiwayEdge*> all = edgeList;
    for (CTaxiwayEdge* edge : all)
        if (edge->noPolygon) RemoveEdge(edge);
}

void CTaxiwayGraph::RemoveRunways()
{
    const std::vector<CTaxiwayEdge*> all = edgeList;
    for (CTaxiwayEdge* edge : all)
        if (edge->IsRunway()) RemoveEdge(edge);
    // The table is emptied along with the edges, so that no runway is left in it without an edge.
    runwayCount = 0;
}

void CTaxiwayGraph::RemoveDegenerateEdges()
{
    ClearEdgeFlags();
    for (CTaxiwayEdge* edge : edgeList)
        if (sameLocation(edge->node1->loc, edge->node2->loc)) edge->flagged = 1;
    // Such an edge fails its own check; take it out directly.
    const std::vector<CTaxiwayEdge*> all = edgeList;
    for (CTaxiwayEdge* edge : all) {
        if (!edge->flagged) continue;
        CTaxiwayNode* a = edge->node1;
        CTaxiwayNode* b = edge->node2;
        DeleteEdge(edge);
        if (a->adjacencyList.empty()) RemoveNode(a);
        // Where both ends are one node, a may already have been deleted above, and b must then not
        // be touched.
        if (b != a && b->adjacencyList.empty()) RemoveNode(b);
    }
}

// Edges count as duplicates by their end nodes alone: direction, type and thickness are not
// compared, and the first edge's values win.
void CTaxiwayGraph::RemoveDuplicateEdges()
{
    ClearEdgeFlags();
    // The first edge between two nodes stays; every later one goes. Sorted
    // by their ends and then their places, the edges of one pair of nodes
    // stand together with the first of them in front.
    struct SEnds {
        const CTaxiwayNode* low;
        const CTaxiwayNode* high;
        size_t place;
    };
    std::vector<SEnds> ends;
    ends.reserve(edgeList.size());
    // The built-in < gives no dependable order for unrelated pointers; std::less does.
    const std::less<const CTaxiwayNode*> before;
    for (size_t i = 0; i < edgeList.size(); ++i) {
        const CTaxiwayEdge* edge = edgeList[i];
        // Puts the ends in a fixed order, so an edge from A to B and one from B to A get the same
        // key.
        const bool swap = before(edge->node2, edge->node1);
        ends.push_back({swap ? edge->node2 : edge->node1, swap ? edge->node1 : edge->node2, i});
    }
    std::sort(ends.begin(), ends.end(), [&before](const SEnds& p, const SEnds& q) {
        if (p.low != q.low) return before(p.low, q.low);
        if (p.high != q.high) return before(p.high, q.high);
        return p.place < q.place;
    });
    // If edges 0, 3 and 5 join the same nodes, they stand in that order after the sort, and 3 and
    // 5 are flagged. Edge 0 remains, so neither node is left bare.
    for (size_t i = 1; i < ends.size(); ++i)
        if (ends[i].low == ends[i - 1].low && ends[i].high == ends[i - 1].high) edgeList[ends[i].place]->flagged = 1;
    RemoveFlaggedEdges();
}

void CTaxiwayGraph::ClearNodeFlags()
{
    for (CTaxiwayNode* node : nodeList) node->visited = 0;
}

void CTaxiwayGraph::ClearEdgeFlags()
{
    for (CTaxiwayEdge* edge : edgeList) edge->flagged = 0;
}

// ---- graph: queries ----

namespace {

template <typename Pick>
CTaxiwayNode* nearestOf(const std::vector<CTaxiwayNode*>& nodes, const SVector& p, Pick pick)
{
    CTaxiwayNode* best = nullptr;
    // Also a limit: a node this far away or farther is not found, and the result is null. At equal
    // distances the node earlier in the list wins.
    double bestDistance = 10000000.0;
    for (CTaxiwayNode* node : nodes) {
        if (!pick(node)) continue;
        const double d = planarDistance(node->loc, p);
        if (d < bestDistance) {
            bestDistance = d;
            best = node;
        }
    }
    return best;
}

}  // namespace

CTaxiwayNode* CTaxiwayGraph::NearestNode(const SVector& p) const
{
    return nearestOf(nodeList, p, [](const CTaxiwayNode*) { return true; });
}

CTaxiwayNode* CTaxiwayGraph::NearestSourceNode(const SVector& p) const
{
    return nearestOf(nodeList, p, [](const CTaxiwayNode* n) { return n->flow == kTaxiwayFlowSource; });
}

CTaxiwayNode* CTaxiwayGraph::NearestSinkNode(const SVector& p) const
{
    return nearestOf(nodeList, p, [](const CTaxiwayNode* n) { return n->flow == kTaxiwayFlowSink; });
}

// The graph's queries work in its own x-z frame, so the position is taken relative to origin and
// its height is dropped.
SVector CTaxiwayGraph::ToFrame(const SPosition& position) const
{
    SVector p = position.VectorFrom(origin);
    p.y = 0.0;
    return p;
}

CTaxiwayNode* CTaxiwayGraph::NearestSource(const SPosition& position) const
{
    return NearestSourceNode(ToFrame(position));
}

CTaxiwayNode* CTaxiwayGraph::NearestSink(const SPosition& position) const
{
    return NearestSinkNode(ToFrame(position));
}

// Where edges overlap, the one earliest in the list is returned, not the one whose middle line is
// nearest.
CTaxiwayEdge* CTaxiwayGraph::EdgeAt(const SVector& p) const
{
    for (CTaxiwayEdge* edge : edgeList)
        if (edge->Contains(p)) return edge;
    return nullptr;
}

CTaxiwayEdge* CTaxiwayGraph::FindEdgeUnderNode(const CTaxiwayNode* node) const
{
    return FirstEdgeUnder(edgeList, node);
}

CTaxiwayEdge* CTaxiwayGraph::FirstEdgeUnder(const std::vector<CTaxiwayEdge*>& edges, const CTaxiwayNode* node)
{
    for (CTaxiwayEdge* edge : edges) {
        // The node lies on its own edges, so they would hide an edge that merely passes under it.
        if (edge->node1 == node || edge->node2 == node) continue;
        if (edge->Contains(node->loc)) return edge;
    }
    return nullptr;
}

void CTaxiwayGraph::GetBounds(SVector& min, SVector& max) const
{
    min = SVector();
    max = SVector();
    if (nodeList.empty()) return;
    // Starts from a real node, since starting from zero would draw the origin into the box. An
    // empty graph gives zero for both corners.
    min = max = nodeList.front()->loc;
    for (const CTaxiwayNode* node : nodeList) extendBox(min, max, node->loc);
}

int32_t CTaxiwayGraph::IndexOfNode(const CTaxiwayNode* node) const
{
    auto it = std::find(nodeList.begin(), nodeList.end(), node);
    // Counted from 1 here so that 0 can mean not found. The value returned is 0-based again, and a
    // node that is not in the list trips the assertion.
    const int32_t index = it == nodeList.end() ? 0 : static_cast<int32_t>(it - nodeList.begin()) + 1;
    VRK_ASSERT(index > 0);
    return index - 1;
}

// Counts edges and not distinct runways, so two runway edges in line through the node count as 2.
int32_t CTaxiwayGraph::CountRunwayEdges(const CTaxiwayNode* node) const
{
    return static_cast<int32_t>(std::count_if(node->adjacencyList.begin(), node->adjacencyList.end(),
                                              [](const CTaxiwayEdge* e) { return e->IsRunway(); }));
}
