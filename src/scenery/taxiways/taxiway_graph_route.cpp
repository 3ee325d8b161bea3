// Taxi routes: a best-first search over edge lengths in which anything but
// a taxiway costs double and a turn of more than 100 degrees costs 30 % more.
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "platform/assertion.h"
#include "scenery/polygons/planar_predicates.h"
#include "scenery/taxiways/taxiway_geometry.h"
#include "scenery/taxiways/taxiway_graph.h"

namespace {

// Finds a route by growing a tree of reached nodes from the start, adding the cheapest unvisited
// neighbour each round until the destination joins it. FindRoute picks the end nodes from two
// positions and a heading, runs SearchPath, and turns its backward node list into forward
// waypoints with the free end points added. SearchPath marks nodes through their shared visited
// field although it is const, so two searches on one graph must not overlap, nor may one run
// inside a pass that relies on those marks.
struct SSearchRecord {
    CTaxiwayNode* node = nullptr;
    CTaxiwayNode* predecessor = nullptr;
    float cost = 0.0f;      // feet along edges from the start
    float weighted = 0.0f;  // the cost the choice was made on
    uint8_t done = 0;
};

constexpr double kSharpTurn = 100.0 * std::numbers::pi / 180.0;

double wrapAngle(double angle)
{
    // The remainder lies between -pi and pi, so 350 degrees becomes -10 and headings compare
    // correctly across north.
    return std::remainder(angle, 2.0 * std::numbers::pi);
}

}  // namespace

// Nodes are appended to the path without clearing it, and the cost is written as the search goes,
// so it means something only when the result is true.
bool CTaxiwayGraph::SearchPath(CTaxiwayNode* start, CTaxiwayNode* destination, std::vector<CTaxiwayNode*>& path,
                               double& cost) const
{
    const size_t count = nodeList.size();
    if (!start || count == 0) return false;
    std::vector<SSearchRecord> queue(count);
    std::vector<SSearchRecord> reached(count);
    queue[0] = SSearchRecord{start, nullptr, 0.0f, 0.0f, 0};
    reached[0] = queue[0];
    for (CTaxiwayNode* node : nodeList) node->visited = 0;
    start->visited = 1;
    size_t used = 1;
    size_t firstOpen = 0;
    bool found = false;
    while (used < count + 1) {
        // Also a limit: a candidate whose weighted cost reaches 1,000,000 is not taken, and the
        // search ends when no cheaper one is left.
        double best = 1000000.0;
        size_t chosenRecord = 0;
        CTaxiwayNode* chosen = nullptr;
        float chosenCost = 0.0f;
        for (size_t k = firstOpen; k < used; ++k) {
            SSearchRecord& record = queue[k];
            if (record.done) continue;
            size_t closed = 0;
            for (const CTaxiwayEdge* edge : record.node->adjacencyList) {
                double factor = edge->type == kTaxiwayEdgeTaxiway ? 1.0 : 2.0;
                CTaxiwayNode* e = record.node->OtherEnd(edge);
                // A node keeps the predecessor it was first reached from. Edges to visited nodes,
                // the way back included, are counted so that a record with no other edges can be
                // closed.
                if (e->visited) {
                    ++closed;
                    continue;
                }
                // The start has no predecessor, so the first leg carries no turn penalty.
                if (record.predecessor &&
                    std::fabs(turnAngle(record.predecessor->loc, record.node->loc, e->loc)) > kSharpTurn)
                    factor *= 1.3;
                const float g = record.cost + edge->length;
                // The factor weighs the whole distance so far, not just this edge, and affects
                // only this choice. From a record at 1000 ft, a 200 ft runway edge gives 1200 ft,
                // compared as 2400, or 3120 after a sharp turn; the new record still carries 1200.
                if (g * factor < best) {
                    best = g * factor;
                    chosenRecord = k;
                    chosen = e;
                    chosenCost = g;
                }
            }
            if (closed == record.node->adjacencyList.size()) record.done = 1;
        }
        while (firstOpen < used && queue[firstOpen].done) ++firstOpen;
        if (!chosen) break;
        if (used >= count) break;  // every node is in the queue already
        queue[used] = SSearchRecord{chosen, queue[chosenRecord].node, chosenCost, static_cast<float>(best), 0};
        reached[used] = queue[used];
        cost = chosenCost;
        chosen->visited = 1;
        ++used;
        if (chosen == destination) {
            found = true;
            break;
        }
    }
    if (!found) return false;
    const CTaxiwayNode* current = destination;
    // One downward sweep is enough because a predecessor is always added before its successors.
    // With records A, B from A, C from A and D from B, the sweep from D takes D, B and A and
    // passes over C.
    for (size_t k = used; k-- > 0;) {
        if (reached[k].node != current) continue;
        path.push_back(reached[k].node);
        current = reached[k].predecessor;
    }
    return true;
}

bool CTaxiwayGraph::FindRoute(const SPosition& fromPosition, const SPosition& toPosition, double heading,
                              CTaxiwayWaypointList& waypoints, double& length) const
{
    const SVector from = ToFrame(fromPosition);
    const SVector to = ToFrame(toPosition);
    CTaxiwayNode* destination = NearestNode(to);
    CTaxiwayNode* start = NearestNode(from);
    if (!destination || !start) return false;
    if (const CTaxiwayEdge* edge = EdgeAt(from)) {
        // On an edge the aircraft taxies on in the direction it faces.
        const SVector d = edge->node2->loc - edge->node1->loc;
        // Taking x before z gives a compass heading: 0 for north, pi / 2 for east.
        const double h = std::atan2(d.x, d.z);
        // Compares the heading with both directions of the edge. On an edge running north from
        // node1 to node2, a heading of 30 degrees is 30 off one way and 150 off the other, so
        // node2 is the start.
        start = std::fabs(wrapAngle(h - heading)) < std::fabs(wrapAngle(h + std::numbers::pi - heading)) ? edge->node2
                                                                                                          : edge->node1;
    } else if (start == destination) {
        length = planarDistance(to, from);
        waypoints.push_back(STaxiwayWaypoint{from, nullptr, 0});
        waypoints.push_back(STaxiwayWaypoint{to, nullptr, 0});
        return true;
    }
    std::vector<CTaxiwayNode*> path;
    double cost = 0.0;
    if (!SearchPath(start, destination, path, cost)) return false;
    // The cost is in plain feet, without the search's penalties, so the sum is a real distance.
    length = planarDistance(from, start->loc) + cost;
    waypoints.push_back(STaxiwayWaypoint{from, nullptr, 0});
    for (auto it = path.rbegin(); it != path.rend(); ++it) waypoints.push_back(STaxiwayWaypoint{(*it)->loc, *it, 0});
    const double tail = planarDistance(to, destination->loc);
    // Within 10 ft the route simply ends at the destination node, and the small gap is left out of
    // the length.
    if (tail > 10.0) {
        waypoints.push_back(STaxiwayWaypoint{to, nullptr, 0});
        length += tail;
    }
    return true;
}
