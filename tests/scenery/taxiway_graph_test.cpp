// The taxiway graph: the sorted node list, building and removal, tidying,
// validation colours and taxi routes.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "scenery/polygon_test_support.h"
#include "scenery/taxiways/taxiway_graph.h"
#include "support/temp_folder.h"
#include "support/throwing_assertions.h"

namespace {

using polygon_test::raisedMessage;

// Internal checks throw, so a broken invariant fails the test instead of
// ending the program.
class TaxiwayGraph : public ::testing::Test {
protected:

    // FindOrAddNode returns an existing node lying within about a foot, so points meant as
    // separate nodes must stand further apart.
    CTaxiwayNode* node(double x, double z) { return graph.FindOrAddNode(SVector(x, 0.0, z)); }
    CTaxiwayEdge* edge(CTaxiwayNode* a, CTaxiwayNode* b, int32_t type = kTaxiwayEdgeTaxiway, float width = 75.0f)
    {
        return graph.AddEdge(a, b, width, type);
    }
    // Positions of frame points: the graph's origin moved by the offsets.
    SPosition at(double x, double z) const { return graph.origin.OffsetBy(SVector(x, 0.0, z)); }
    bool sortedByX() const
    {
        const auto& nodes = graph.GetNodes();
        for (size_t i = 1; i < nodes.size(); ++i)
            if (nodes[i - 1]->loc.x > nodes[i]->loc.x) return false;
        return true;
    }

    test_support::ThrowingAssertions assertions;
    CTaxiwayGraph graph;
};

// A waypoint that is a bare position, such as the start of the route, has no node and appears as
// nullptr.
std::vector<CTaxiwayNode*> routeNodes(const CTaxiwayWaypointList& waypoints)
{
    std::vector<CTaxiwayNode*> nodes;
    for (const STaxiwayWaypoint& w : waypoints) nodes.push_back(w.node);
    return nodes;
}

TEST_F(TaxiwayGraph, FindNodeOnAnEmptyGraphAndWithinOneFoot)
{
    // Set to a value no search would give, so the 0 must come from FindNode, which reports the
    // insert position when it finds nothing.
    int32_t insertAt = -7;
    EXPECT_EQ(graph.FindNode(SVector(5, 0, 5), insertAt), nullptr);
    EXPECT_EQ(insertAt, 0);
    CTaxiwayNode* a = node(100, 0);
    EXPECT_EQ(graph.FindNode(SVector(100.5, 0, 0), insertAt), a);
    EXPECT_EQ(graph.FindOrAddNode(SVector(100, 0, 0.5)), a);
    EXPECT_EQ(graph.GetNodeCount(), 1);
}

TEST_F(TaxiwayGraph, EqualXInsertsKeepTheListSortedAndFindable)
{
    // Six of the ten points share x = 20, so x alone can't tell them apart: FindNode has to check
    // the whole run of equal x values.
    const std::vector<std::pair<double, double>> points = {{10, 0},  {20, 0},  {20, 50},  {20, -50}, {30, 0},
                                                           {20, 100}, {5, 0}, {20, -100}, {25, 3},   {20, 7}};
    std::vector<CTaxiwayNode*> made;
    for (const auto& [x, z] : points) made.push_back(node(x, z));
    ASSERT_EQ(graph.GetNodeCount(), static_cast<int32_t>(points.size()));
    EXPECT_TRUE(sortedByX());
    for (size_t i = 0; i < points.size(); ++i) {
        int32_t insertAt = 0;
        EXPECT_EQ(graph.FindNode(SVector(points[i].first, 0, points[i].second), insertAt), made[i]) << i;
    }
}

TEST_F(TaxiwayGraph, AddEdgeAtOneLocationMakesNothing)
{
    CTaxiwayNode* a = node(0, 0);
    CTaxiwayNode* b = node(300, 400);
    EXPECT_EQ(graph.AddEdge(a, a, 50, 1), nullptr);
    CTaxiwayEdge* e = edge(a, b);
    ASSERT_NE(e, nullptr);
    EXPECT_FLOAT_EQ(e->length, 500.0f);
    // Two different nodes now share one place, so the refusal must go by location, not just by
    // identity.
    b->loc = a->loc;
    EXPECT_EQ(graph.AddEdge(a, b, 50, 1), nullptr);
    EXPECT_EQ(graph.GetEdgeCount(), 1);
    EXPECT_EQ(a->adjacencyList.size(), 1u);
}

TEST_F(TaxiwayGraph, RemoveEdgeTakesBareNodesWithIt)
{
    CTaxiwayNode* a = node(0, 0);
    CTaxiwayNode* b = node(100, 0);
    CTaxiwayNode* c = node(200, 0);
    edge(a, b);
    CTaxiwayEdge* bc = edge(b, c);
    // C has no other edge and goes with B-C, while B survives through A-B: three nodes become two.
    graph.RemoveEdge(bc);
    EXPECT_EQ(graph.GetNodeCount(), 2);
    EXPECT_EQ(b->adjacencyList.size(), 1u);
    // A-B goes with B. A is left without an edge but stays in the list, unlike C above.
    graph.RemoveNode(b);
    EXPECT_EQ(graph.GetNodeCount(), 1);
    EXPECT_EQ(graph.GetEdgeCount(), 0);
}

TEST_F(TaxiwayGraph, RouteFromANodeToItselfFails)
{
    CTaxiwayNode* a = node(0, 0);
    edge(a, node(100, 0));
    std::vector<CTaxiwayNode*> path;
    double cost = -1;
    // Equal start and goal count as a failure, not as a path of one node; callers must handle that
    // case themselves.
    EXPECT_FALSE(graph.SearchPath(a, a, path, cost));
    EXPECT_TRUE(path.empty());
}

TEST_F(TaxiwayGraph, StraightRouteWhenBothPointsAreNearestToOneNode)
{
    edge(node(0, 0), node(1000, 0), kTaxiwayEdgeTaxiway, 20.0f);
    CTaxiwayWaypointList waypoints;
    double length = 0;
    // Both points beside the first node, away from the edge's pavement.
    ASSERT_TRUE(graph.FindRoute(at(-100, 300), at(-400, 700), 0.0, waypoints, length));
    // Through the graph the route would run from a node to itself, which SearchPath refuses, so
    // the two points are joined directly: 300 by 400 ft apart, hence 500.
    ASSERT_EQ(waypoints.size(), 2u);
    EXPECT_EQ(waypoints[0].node, nullptr);
    EXPECT_EQ(waypoints[1].node, nullptr);
    EXPECT_NEAR(length, 500.0, 0.5);
}

TEST_F(TaxiwayGraph, DestinationPointBeyondTenFeetIsAppended)
{
    CTaxiwayNode* a = node(0, 0);
    CTaxiwayNode* b = node(1000, 0);
    edge(a, b, kTaxiwayEdgeTaxiway, 20.0f);
    struct Case {
        double dz;
        size_t waypoints;
        double extra;
    };
    // dz is added to x, so it is the distance past B along the edge. At 9.9 ft the route ends at B
    // and its length, 1,030, leaves out the rest. At 10.5 ft the point becomes a fourth waypoint
    // and the length 1,040.5.
    for (const Case& c : {Case{9.9, 3, 0.0}, Case{10.5, 4, 10.5}}) {
        CTaxiwayWaypointList waypoints;
        double length = 0;
        ASSERT_TRUE(graph.FindRoute(at(0, -30), at(1000 + c.dz, 0), 0.0, waypoints, length)) << c.dz;
        ASSERT_EQ(waypoints.size(), c.waypoints) << c.dz;
        EXPECT_EQ(waypoints[1].node, a);
        EXPECT_EQ(waypoints[2].node, b);
        EXPECT_NEAR(length, 30.0 + 1000.0 + c.extra, 0.05) << c.dz;
    }
}

TEST_F(TaxiwayGraph, TaxiwaysAgainstTheRunwayAndTheSharpTurn)
{
    struct Case {
        double cx;          // C on the x axis; A at the origin; the runway A-C
        double bx, bz;      // B 500 ft from A and from C
        bool viaTaxiways;
    };
    // Runway feet weigh double in the choice: 900 ft count as 1,800 and 600 as 1,200. The two
    // taxiways are 1,000 ft long, and the sharp turn at B in the last two cases raises that to
    // 1,300.
    const Case cases[] = {
        {900.0, 450.0, std::sqrt(500.0 * 500.0 - 450.0 * 450.0), true},  // 1,000 against 1,800
        {600.0, 300.0, 400.0, false},                                     // 1,300 against 1,200
        // A turn of 100.4 degrees: 1,300 against 1,280 (a penalty of 1.25 would give 1,250).
        {640.0, 320.0, std::sqrt(500.0 * 500.0 - 320.0 * 320.0), false},
    };
    for (const Case& c : cases) {
        graph.Clear();
        CTaxiwayNode* a = node(0, 0);
        CTaxiwayNode* b = node(c.bx, c.bz);
        CTaxiwayNode* cc = node(c.cx, 0);
        edge(a, b);
        edge(b, cc);
        edge(a, cc, kTaxiwayEdgeRunway);
        std::vector<CTaxiwayNode*> path;
        double cost = 0;
        ASSERT_TRUE(graph.SearchPath(a, cc, path, cost));
        // SearchPath fills the path backwards, from the goal to the start.
        const std::vector<CTaxiwayNode*> expected =
            c.viaTaxiways ? std::vector<CTaxiwayNode*>{cc, b, a} : std::vector<CTaxiwayNode*>{cc, a};
        EXPECT_EQ(path, expected) << c.cx;
        // The cost handed back is the plain length, 600 in the second case, not the 1,200 weighed
        // when choosing.
        EXPECT_NEAR(cost, c.viaTaxiways ? 1000.0 : c.cx, 0.01);
    }
}

TEST_F(TaxiwayGraph, EqualCostsKeepTheEarlierCandidate)
{
    for (bool northFirst : {true, false}) {
        graph.Clear();
        CTaxiwayNode* a = node(0, 0);
        CTaxiwayNode* north = node(70.71, 70.71);
        CTaxiwayNode* south = node(70.71, -70.71);
        CTaxiwayNode* d = node(141.42, 0);
        // The sides of the diamond are equal, so both ways cost the same. The nodes are made in a
        // fixed order and just the order of the edges changes: the edge added first must win.
        CTaxiwayNode* first = northFirst ? north : south;
        CTaxiwayNode* second = northFirst ? south : north;
        edge(a, first);
        edge(a, second);
        edge(first, d);
        edge(second, d);
        std::vector<CTaxiwayNode*> path;
        double cost = 0;
        ASSERT_TRUE(graph.SearchPath(a, d, path, cost));
        EXPECT_EQ(path, (std::vector<CTaxiwayNode*>{d, first, a}));
    }
}

TEST_F(TaxiwayGraph, RouteFromAnEdgeFollowsTheHeading)
{
    CTaxiwayNode* a = node(0, 0);
    CTaxiwayNode* b = node(0, 1000);
    CTaxiwayNode* c = node(500, 1000);
    CTaxiwayNode* d = node(500, 0);
    edge(a, b);
    edge(b, c);
    edge(a, d);
    edge(d, c);
    // Standing on A-B facing north the route starts at B; facing south at A.
    CTaxiwayWaypointList waypoints;
    double length = 0;
    // Heading 0 looks along +z. The leading nullptr is the standing point; the destination
    // coincides with C, so no point follows it.
    ASSERT_TRUE(graph.FindRoute(at(0, 400), at(500, 1000), 0.0, waypoints, length));
    EXPECT_EQ(routeNodes(waypoints), (std::vector<CTaxiwayNode*>{nullptr, b, c}));
    waypoints.clear();
    // Headings are in radians, so this is half a turn: 400 ft back to A, then 500 ft to D.
    ASSERT_TRUE(graph.FindRoute(at(0, 400), at(500, 0), 3.14159, waypoints, length));
    EXPECT_EQ(routeNodes(waypoints), (std::vector<CTaxiwayNode*>{nullptr, a, d}));
    EXPECT_NEAR(length, 400.0 + 500.0, 0.5);
}

TEST_F(TaxiwayGraph, ValidationColoursWhatTheFirstNodeReaches)
{
    CTaxiwayNode* a = node(0, 0);
    CTaxiwayNode* b = node(500, 0);
    CTaxiwayEdge* ab = edge(a, b, kTaxiwayEdgeTaxiway, 50.0f);
    graph.Validate();
    EXPECT_EQ(a->colour, kTaxiwayColourGood);
    EXPECT_EQ(b->colour, kTaxiwayColourGood);
    EXPECT_EQ(ab->colour, kTaxiwayColourGood);
    // This pair has no link to the first. A keeps the lowest x and so stays first in the list, and
    // what can't be reached from it is coloured as a problem.
    CTaxiwayNode* c = node(1000, 500);
    CTaxiwayEdge* cd = edge(c, node(1500, 500), kTaxiwayEdgeTaxiway, 50.0f);
    graph.Validate();
    EXPECT_EQ(c->colour, kTaxiwayColourProblem);
    EXPECT_EQ(cd->colour, kTaxiwayColourProblem);
    EXPECT_EQ(ab->colour, kTaxiwayColourGood);
}

TEST_F(TaxiwayGraph, CornerCheckFlagsEdgesTooShortForTheirWidth)
{
    // A right-angle bend: the corner lies about 53 ft from the node, more
    // than half of a 100 ft edge and less than half of a 400 ft one.
    struct Case {
        double length;
        int32_t colour;
    };
    // The edges are 75 ft wide, so the corner lies 37.5 ft off in each direction, and 37.5 times
    // the square root of 2 is 53. Half of 100 is 50, too short; half of 400 is 200.
    for (const Case& c : {Case{100.0, kTaxiwayColourProblem}, Case{400.0, kTaxiwayColourGood}}) {
        graph.Clear();
        CTaxiwayNode* p = node(0, 0);
        CTaxiwayEdge* e = edge(node(0, -c.length), p);
        CTaxiwayEdge* f = edge(p, node(c.length, 0));
        graph.Validate();
        EXPECT_EQ(e->colour, c.colour) << c.length;
        EXPECT_EQ(f->colour, c.colour) << c.length;
    }
}

TEST_F(TaxiwayGraph, MergeKeepsTheFirstNodeUnlessTheOtherIsOnARunway)
{
    for (int32_t secondType : {kTaxiwayEdgeTaxiway, kTaxiwayEdgeRunway}) {
        graph.Clear();
        CTaxiwayNode* a = node(0, 0);
        CTaxiwayNode* b = node(100, 0);
        CTaxiwayNode* c = node(110, 17.3205);  // 20 ft from B
        CTaxiwayNode* d = node(300, 17.3205);
        edge(a, b);
        CTaxiwayEdge* cd = edge(c, d, secondType);
        const SVector cLocation = c->loc;
        graph.MergeNodes(30.0);
        ASSERT_EQ(graph.GetNodeCount(), 3);
        // B comes earlier in x order, so it survives in both cases and takes over C's edge. The
        // runway decides just the place: B moves to C's location when C carries a runway.
        EXPECT_EQ(graph.GetNodes()[1], b);
        EXPECT_EQ(cd->node1, b);
        const SVector expected = secondType == kTaxiwayEdgeRunway ? cLocation : SVector(100, 0, 0);
        EXPECT_DOUBLE_EQ(b->loc.x, expected.x);
        EXPECT_DOUBLE_EQ(b->loc.z, expected.z);
        EXPECT_EQ(b->adjacencyList.size(), 2u);
    }
}

TEST_F(TaxiwayGraph, MergeOfARunwayNodeIntoATaxiwayNodeKeepsTheRunway)
{
    CTaxiwayNode* runway1 = node(0, 0);
    CTaxiwayNode* runway2 = node(1000, 0);
    edge(runway1, runway2, kTaxiwayEdgeRunway, 150.0f);
    // Lies 14.1 ft from the runway's end, within the 30 ft limit. It comes first in the list, so
    // the runway's place must win against the list order.
    CTaxiwayNode* t = node(1000.0 - 10.0, 10.0);  // before runway2 in x order
    edge(t, node(1000, 500));
    graph.MergeNodes(30.0);
    ASSERT_EQ(graph.GetNodeCount(), 3);
    const CTaxiwayNode* junction = graph.GetNodes()[1];
    EXPECT_DOUBLE_EQ(junction->loc.x, 1000.0);
    EXPECT_DOUBLE_EQ(junction->loc.z, 0.0);
    EXPECT_EQ(junction->adjacencyList.size(), 2u);
}

TEST_F(TaxiwayGraph, TidyJoinsTJunctionsAndSplitsCrossings)
{
    // A bar with a stem ending 20 ft off its centreline, and a crossing.
    edge(node(0, 0), node(400, 0));
    edge(node(200, 20), node(200, 300));
    edge(node(1000, -200), node(1000, 200));
    edge(node(800, 0), node(1200, 0));
    ASSERT_TRUE(graph.Tidy(5.0));
    // In the T the stem's end becomes the junction, so four nodes remain, and the bar is cut into
    // two edges beside the stem. The crossing gains a fifth node at its centre, and its two edges
    // become four.
    EXPECT_EQ(graph.GetNodeCount(), 4 + 5);
    EXPECT_EQ(graph.GetEdgeCount(), 3 + 4);
    int32_t insertAt = 0;
    CTaxiwayNode* t = graph.FindNode(SVector(200, 0, 0), insertAt);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->adjacencyList.size(), 3u);
    CTaxiwayNode* x = graph.FindNode(SVector(1000, 0, 0), insertAt);
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(x->adjacencyList.size(), 4u);
    EXPECT_TRUE(sortedByX());
}

TEST_F(TaxiwayGraph, SnapOntoAnEndNodeMergesIntoIt)
{
    CTaxiwayNode* a = node(0, 0);
    CTaxiwayNode* b = node(100, 0);
    CTaxiwayEdge* e = edge(a, b, kTaxiwayEdgeTaxiway, 50.0f);
    CTaxiwayNode* n = node(100, 10);
    CTaxiwayNode* s = node(150, 60);
    CTaxiwayEdge* f = edge(n, s);
    // The node is put on the edge before the call. As this is also B's place, the snap folds N
    // into B instead of splitting A-B: four nodes become three.
    n->loc = b->loc;
    graph.SnapNodeToEdge(e, f, n);
    EXPECT_EQ(graph.GetNodeCount(), 3);
    EXPECT_TRUE(f->Joins(b, s));
    EXPECT_EQ(b->adjacencyList.size(), 2u);
    graph.Validate();
}

TEST_F(TaxiwayGraph, TidyThatFailsSavesTheGraphAndReturnsFalse)
{
    test_support::TempFolder folder;
    test_support::CurrentFolder inside(folder.path());
    std::filesystem::create_directory("data");
    CTaxiwayNode* a = node(0, 0);
    CTaxiwayNode* b = node(500, 0);
    CTaxiwayEdge* ab = edge(a, b);
    edge(b, node(500, 500));
    // Break an invariant: A no longer lists its edge.
    a->adjacencyList.clear();
    // Tidy turns the failed check into a false return and writes the graph to a relative path,
    // which is why the data folder is made first.
    EXPECT_FALSE(graph.Tidy(5.0));
    EXPECT_NE(folder.read("data/taxidbg.gph").find("<orgn>"), std::string::npos);
    a->adjacencyList.push_back(ab);
}

TEST_F(TaxiwayGraph, RunwayTableHoldsTenRunways)
{
    for (int i = 0; i < 10; ++i) EXPECT_TRUE(graph.AddRunway(at(0, i * 500.0), at(8000, i * 500.0), graph.origin, 150));
    EXPECT_FALSE(graph.AddRunway(at(0, 6000), at(8000, 6000), graph.origin, 150));
    EXPECT_EQ(graph.GetRunwayCount(), 10);
    EXPECT_EQ(graph.GetEdgeCount(), 10);
}

class FakeAirports : public CTaxiwayAirportSource {
public:
    bool FindAirport(const char* identifier, STaxiwayAirportInfo& airport) override
    {
        if (std::string(identifier) != "KXYZ") return false;
        airport.position = SPosition(3600.0 * 40, 3600.0 * 80, 1200.0);
        // Two runways more than the graph keeps. Each is a foot wider than the last, so its width
        // tells which runway landed in which slot.
        for (int i = 0; i < 12; ++i) {
            const SPosition base = airport.position.OffsetBy(SVector(0, 0, i * 400.0));
            airport.runways.push_back({base, base.OffsetBy(SVector(6000, 0, 0)), 100.0f + i});
        }
        return true;
    }
};

TEST_F(TaxiwayGraph, ImportRunwaysKeepsTheFirstTen)
{
    FakeAirports airports;
    // Keeps the previous source, as the fake lives on this test's stack and must not stay
    // installed after it.
    CTaxiwayAirportSource* before = setTaxiwayAirportSource(&airports);
    EXPECT_FALSE(graph.ImportRunways("KABC"));
    ASSERT_TRUE(graph.ImportRunways("KXYZ"));
    setTaxiwayAirportSource(before);
    EXPECT_EQ(graph.GetRunwayCount(), 10);
    // Importing fills the runway table alone; AddRunway also makes an edge.
    EXPECT_EQ(graph.GetEdgeCount(), 0);
    EXPECT_DOUBLE_EQ(graph.origin.latitude, 3600.0 * 40);
    EXPECT_EQ(graph.origin.altitude, 0.0);
    EXPECT_NEAR(graph.GetRunway(9).start.z, 3600.0, 1.0);
    EXPECT_NEAR(graph.GetRunway(0).end.x, 6000.0, 1.0);
    // The runways come in at a height of 1,200 and the origin's altitude is 0, yet y is 0 here:
    // the import drops the height.
    EXPECT_NEAR(graph.GetRunway(0).end.y, 0.0, 1e-6);
    EXPECT_FLOAT_EQ(graph.GetRunway(9).width, 109.0f);
}

TEST_F(TaxiwayGraph, CopyFromRebuildsEdgesBetweenTheCopiedNodes)
{
    CTaxiwayNode* a = node(0, 0);
    CTaxiwayNode* b = node(500, 0);
    CTaxiwayEdge* e = edge(a, b, kTaxiwayEdgeRunway, 150.0f);
    e->noPolygon = 1;
    b->flow = kTaxiwayFlowSink;
    CTaxiwayGraph copy;
    copy.CopyFrom(graph);
    ASSERT_EQ(copy.GetNodeCount(), 2);
    ASSERT_EQ(copy.GetEdgeCount(), 1);
    // The copy has nodes and edges of its own, so they are looked up by position, not through the
    // pointers above.
    const CTaxiwayEdge* c = copy.GetEdges()[0];
    EXPECT_EQ(c->type, kTaxiwayEdgeRunway);
    EXPECT_EQ(c->noPolygon, 1);
    EXPECT_FLOAT_EQ(c->thickness, 150.0f);
    EXPECT_EQ(copy.GetNodes()[1]->flow, kTaxiwayFlowSink);
    EXPECT_EQ(copy.NearestSinkNode(SVector(0, 0, 0)), copy.GetNodes()[1]);
}

}  // namespace
