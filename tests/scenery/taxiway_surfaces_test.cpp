// Surface generation from a taxiway graph: bends, junctions, dead ends,
// runway lead lines, lights shared between nodes, and the pavement of whole
// airports checked with python3-shapely.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "scenery/taxiways/taxiway_graph.h"
#include "scenery/taxiways/taxiway_light.h"
#include "scenery/taxiways/taxiway_polygon.h"
#include "support/throwing_assertions.h"
#include "support/run_program.h"

namespace {

constexpr double kTaxiwaySurfacesPi = 3.14159265358979;
// The parts argument works as a bit mask. This value sets the low eight bits; tests below pass 6
// for markings without pavement and 8 for lights.
constexpr int32_t kEverything = 255;

class TaxiwaySurfaces : public ::testing::Test {
protected:
    // Asking again for the same place returns the node already there, which is how the tests join
    // several taxiways at one junction.
    CTaxiwayNode* node(double x, double z) { return graph.FindOrAddNode(SVector(x, 0, z)); }
    void taxiway(CTaxiwayNode* a, CTaxiwayNode* b, float width = 75.0f)
    {
        graph.AddEdge(a, b, width, kTaxiwayEdgeTaxiway);
    }
    void build(int32_t parts)
    {
        // The outputs are emptied but the graph is not, so a test that builds more than one layout
        // must clear the graph itself.
        polygons.DeleteAll();
        lights.Clear();
        graph.BuildSurfaces(polygons, lights, parts);
        // New polygons take the set's current kind, so a build that switches to a marking kind has
        // to put pavement back, or polygons added later would be stamped wrongly.
        EXPECT_EQ(polygons.GetCurrentKind(), kTaxiwayPavement);
    }
    // Vertex counts of the polygons of one kind, in set order.
    std::vector<int32_t> counts(int32_t kind) const
    {
        std::vector<int32_t> out;
        for (int32_t i = 0; i < polygons.GetPolygonCount(); ++i)
            if (polygons.GetTaxiwayPolygon(i)->kind == kind) out.push_back(polygons.GetPolygon(i)->GetVertexCount());
        return out;
    }
    // Every vertex of the polygons of one kind.
    std::vector<SVector> vertices(int32_t kind) const
    {
        std::vector<SVector> out;
        for (int32_t i = 0; i < polygons.GetPolygonCount(); ++i) {
            if (polygons.GetTaxiwayPolygon(i)->kind != kind) continue;
            // The points are copied out as plain vectors, so the result stays usable after the
            // polygons are deleted.
            for (const SComplexVertex* v : polygons.GetPolygon(i)->GetVertices()) out.push_back(*v);
        }
        return out;
    }

    CTaxiwayGraph graph;
    CTaxiwayPolygonSet polygons;
    CTaxiwayLightList lights;
    test_support::ThrowingAssertions assertions;
};

// Q south of P, R 400 ft from P after a right turn of `degrees`.
void bendGraph(CTaxiwayGraph& graph, double degrees)
{
    // The angle is measured from north, the +z axis, toward +x. Zero would carry straight on, 30
    // puts R at (200, 346.4), and a negative angle turns left.
    const double a = degrees * kTaxiwaySurfacesPi / 180.0;
    CTaxiwayNode* q = graph.FindOrAddNode(SVector(0, 0, -400));
    CTaxiwayNode* p = graph.FindOrAddNode(SVector(0, 0, 0));
    CTaxiwayNode* r = graph.FindOrAddNode(SVector(400 * std::sin(a), 0, 400 * std::cos(a)));
    graph.AddEdge(q, p, 75, kTaxiwayEdgeTaxiway);
    graph.AddEdge(p, r, 75, kTaxiwayEdgeTaxiway);
}

TEST_F(TaxiwaySurfaces, AFourDegreeBendIsAJunction)
{
    bendGraph(graph, 4.0);
    build(kEverything);
    // The two half edges meeting at P (first in x order) and two dead-end
    // rectangles.
    EXPECT_EQ(counts(kTaxiwayPavement), (std::vector<int32_t>{5, 5, 4, 4}));
    // Everything was asked for, so the empty list means that a bend this slight gets no centreline
    // at all.
    EXPECT_TRUE(counts(kTaxiwayCentreline).empty());
    for (int32_t i = 0; i < polygons.GetPolygonCount(); ++i)
        EXPECT_TRUE(polygons.GetPolygon(i)->IsValidCounterClockwise()) << i;
}

TEST_F(TaxiwaySurfaces, AThirtyDegreeBendIsOnePolygonWithStripes)
{
    bendGraph(graph, 30.0);
    build(kEverything);
    // The bend (P comes first in x order) and two dead-end rectangles.
    EXPECT_EQ(counts(kTaxiwayPavement), (std::vector<int32_t>{14, 4, 4}));
    // Two edge stripes and the centreline, each through the 5 arc points:
    // 7 points, 6 quadrilaterals 1 ft wide.
    EXPECT_EQ(counts(kTaxiwayEdgeMarking), std::vector<int32_t>(12, 4));
    // The vector is six fours, one four-cornered piece for each gap between the 7 points. The edge
    // markings have twelve because there are two such stripes.
    EXPECT_EQ(counts(kTaxiwayCentreline), std::vector<int32_t>(6, 4));
    for (int32_t i = 0; i < polygons.GetPolygonCount(); ++i) {
        const CComplexPolygon& p = *polygons.GetPolygon(i);
        EXPECT_TRUE(p.IsValidCounterClockwise()) << i;
        if (polygons.GetTaxiwayPolygon(i)->kind != kTaxiwayPavement) {
            // 1 ft wide: the area is the length.
            SVector min, max;
            p.GetBoundingBox(min, max);
            // A piece 1 ft wide has an area about equal to its length, and its length is at most
            // the diagonal of its bounding box. The 1% allows for mitred ends; a piece that came
            // out too wide would exceed it.
            EXPECT_LT(p.Area(), 1.01 * std::hypot(max.x - min.x, max.z - min.z)) << i;
        }
    }
    // The same bend turning left.
    graph.Clear();
    // The graph had to be cleared first, since bendGraph adds to whatever is there and P and Q
    // would keep their old edges.
    bendGraph(graph, -30.0);
    build(kEverything);
    // Turning left puts R at x = -200, ahead of P, so its dead-end rectangle now comes before the
    // bend.
    EXPECT_EQ(counts(kTaxiwayPavement), (std::vector<int32_t>{4, 14, 4}));
    for (int32_t i = 0; i < polygons.GetPolygonCount(); ++i)
        EXPECT_TRUE(polygons.GetPolygon(i)->IsValidCounterClockwise()) << i;
}

TEST_F(TaxiwaySurfaces, ADeadEndIsARectangleToTheNode)
{
    taxiway(node(0, 0), node(400, 0));
    build(kEverything);
    // Each node paves its half of the 400 ft edge, which gives two rectangles. The first reaches
    // from the node at x = 0 to the middle at x = 200 and is 37.5 ft wide on either side.
    ASSERT_EQ(polygons.GetPolygonCount(), 2);
    EXPECT_TRUE(counts(kTaxiwayCentreline).empty());
    // A taxiway with two dead ends gets neither a centreline nor lights, even when every part is
    // asked for.
    EXPECT_EQ(lights.GetCount(), 0);
    SVector min, max;
    polygons.GetPolygon(0)->GetBoundingBox(min, max);
    EXPECT_DOUBLE_EQ(min.x, 0.0);
    EXPECT_DOUBLE_EQ(max.x, 200.0);
    EXPECT_DOUBLE_EQ(min.z, -37.5);
    EXPECT_DOUBLE_EQ(max.z, 37.5);
    EXPECT_DOUBLE_EQ(polygons.GetPolygon(0)->Area(), 75.0 * 200.0);
}

TEST_F(TaxiwaySurfaces, MarkingsOnlyMakeNoPavement)
{
    // The two angles take different routes through the build: 30 degrees is drawn as one bend,
    // while the other layout gets a third taxiway and becomes a real junction.
    for (double degrees : {30.0, 4.0}) {
        graph.Clear();
        bendGraph(graph, degrees);
        if (degrees < 5.0) taxiway(graph.FindOrAddNode(SVector(0, 0, 0)), node(-400, 0));  // a junction at P
        // The value 6 is 2 + 4, which leaves out the pavement but keeps the edge markings.
        build(6);
        EXPECT_TRUE(counts(kTaxiwayPavement).empty()) << degrees;
        EXPECT_FALSE(counts(kTaxiwayEdgeMarking).empty()) << degrees;
    }
}

TEST_F(TaxiwaySurfaces, LeadLinesRunTowardTheNearerRunwayEnd)
{
    struct Case {
        double west, east;  // runway ends on the x axis; the taxiway joins at x = 0 from the south
        double leadX;       // where the lead line ends along the runway
    };
    // In both cases the lead line is expected on the side of the runway end that is farther from
    // the taxiway: with ends at -3000 and 1000 it reaches x = -200, and with ends at -1000 and
    // 3000 it reaches 250.
    for (const Case& c : {Case{-3000, 1000, -200}, Case{-1000, 3000, 250}}) {
        graph.Clear();
        // AddRunway takes positions on the globe, so the offsets in feet are first applied to the
        // graph's origin.
        graph.AddRunway(graph.origin.OffsetBy(SVector(c.west, 0, 0)), graph.origin.OffsetBy(SVector(c.east, 0, 0)),
                        graph.origin, 150);
        // The taxiway stops 5 ft short of the runway's centreline. ConnectTJunctions has to join
        // the two, which splits the runway and leaves three edges: two runway pieces and the
        // taxiway.
        taxiway(node(0, -5), node(0, -600));
        graph.ConnectTJunctions();
        ASSERT_EQ(graph.GetEdgeCount(), 3) << c.west;
        build(kEverything);
        const std::vector<SVector> centre = vertices(kTaxiwayCentreline);
        // Both limits start at the taxiway's own x, so if no lead line were drawn they would stay
        // near 0 and miss the expected end.
        double minX = 0, maxX = 0;
        for (const SVector& v : centre) {
            minX = std::min(minX, v.x);
            maxX = std::max(maxX, v.x);
        }
        // One side must reach the expected end and the other must stay within 40 ft of the
        // taxiway, so a second lead line the opposite way would fail.
        if (c.leadX < 0) {
            EXPECT_NEAR(minX, c.leadX, 1.0) << c.west;
            EXPECT_LT(maxX, 40.0) << c.west;
        } else {
            EXPECT_NEAR(maxX, c.leadX, 1.0) << c.west;
            EXPECT_GT(minX, -40.0) << c.west;
        }
        // No edge marking runs along the runway.
        for (const SVector& v : vertices(kTaxiwayEdgeMarking)) EXPECT_LT(std::fabs(v.x), 100.0) << c.west;
    }
}

TEST_F(TaxiwaySurfaces, LightsOfAnEdgeBetweenTwoJunctionsArePlacedOnce)
{
    CTaxiwayNode* p1 = node(0, 0);
    CTaxiwayNode* p2 = node(1000, 0);
    // Both ends have three taxiways and so are junctions. Each builds its half of this edge up to
    // x = 500, where the two halves could both place a light.
    taxiway(p1, p2);
    taxiway(node(-400, 0), p1);
    taxiway(p1, node(0, -400));
    taxiway(p2, node(1400, 0));
    taxiway(p2, node(1000, -400));
    build(8);
    // The edge lights at the middle of P1-P2, 4 ft outside either side.
    for (double z : {37.5 + 4.0, -(37.5 + 4.0)}) {
        // Anything within 1 ft of the spot is counted, so two lights that nearly coincide are
        // found as well as two in the same place.
        int found = 0;
        for (const CTaxiwayLight& light : lights.GetLights()) {
            if (light.kind != kTaxiwayEdgeLight) continue;
            // A light line is spread out into the places of its lights, so a light counts the same
            // whether it was stored singly or as part of a line.
            for (const SVector& p : CTaxiwayLightList::LightPositions(light))
                if (std::hypot(p.x - 500.0, p.z - z) < 1.0) ++found;
        }
        EXPECT_EQ(found, 1) << z;
    }
    for (const CTaxiwayLight& light : lights.GetLights())
        EXPECT_EQ(light.colour, light.kind == kTaxiwayEdgeLight ? kTaxiwayLightBlue : kTaxiwayLightGreen);
}

// ---- whole airports against shapely ----

struct SAirport {
    const char* name;
    std::vector<std::pair<SVector, SVector>> centrelines;
};

// The half width, the centrelines (L lines) and the pavement polygons (P lines) go to the script
// as text. It checks each polygon, unites them all and compares the result with strips laid along
// the centrelines. What comes back is one line: bad polygons, separate parts, holes, and the share
// of the strips left uncovered.
std::string pavementReport(const CTaxiwayPolygonSet& set, const SAirport& airport, double halfWidth)
{
    std::ostringstream input;
    // Seventeen significant digits carry a double through text unchanged; fewer would shift
    // vertices and could open seams.
    input.precision(17);
    input << halfWidth << '\n';
    for (const auto& [a, b] : airport.centrelines) input << "L " << a.x << ' ' << a.z << ' ' << b.x << ' ' << b.z << '\n';
    for (int32_t i = 0; i < set.GetPolygonCount(); ++i) {
        if (set.GetTaxiwayPolygon(i)->kind != kTaxiwayPavement) continue;
        input << "P";
        for (const SComplexVertex* v : set.GetPolygon(i)->GetVertices()) input << ' ' << v->x << ' ' << v->z;
        input << '\n';
    }
    // (x, z) maps to (x, y); positive is counter-clockwise there.
    const char* script =
        "import sys\n"
        "from shapely.geometry import Polygon, LineString, MultiLineString\n"
        "from shapely.ops import unary_union\n"
        "lines = sys.stdin.read().splitlines()\n"
        "half = float(lines[0])\n"
        "centre, pieces, bad = [], [], 0\n"
        "for line in lines[1:]:\n"
        "    f = line.split()\n"
        "    v = [float(t) for t in f[1:]]\n"
        "    if f[0] == 'L':\n"
        "        centre.append(LineString([(v[0], v[1]), (v[2], v[3])]))\n"
        "        continue\n"
        "    p = Polygon([(v[i], v[i + 1]) for i in range(0, len(v), 2)])\n"
        "    if not p.is_valid or p.exterior.is_ccw is False or p.area <= 0: bad += 1\n"
        "    pieces.append(p)\n"
        // An apron's tangent points lie on its neighbour's edge up to
        // rounding: a micro-foot of growth closes those seams.
        "union = unary_union([p.buffer(1e-6, join_style=2) for p in pieces])\n"
        "parts = getattr(union, 'geoms', [union])\n"
        "holes = sum(len(g.interiors) for g in parts)\n"
        "buffer = MultiLineString([list(c.coords) for c in centre]).buffer(half, cap_style=2, join_style=2)\n"
        "missing = buffer.difference(union).area / buffer.area\n"
        "print(bad, len(parts), holes, '%.6f' % missing)\n";
    // The script travels on the command line, which leaves standard input free for the geometry. A
    // failing run is reported with its error text, and whatever it printed is still returned.
    const test_support::ProgramResult result =
        test_support::runProgram({"/usr/bin/python3", {"-c", script}, "", input.str()});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    return result.out;
}

TEST_F(TaxiwaySurfaces, PavementOfWholeAirportsIsValidAndCoversTheCentrelines)
{
    // The arms of each airport all start or end at (0, 0, 0), which makes them meet in one node.
    // In the skewed cross no two arms are in line, so each corner has its own angle.
    const std::vector<SAirport> airports = {
        {"T junction", {{SVector(-600, 0, 0), SVector(0, 0, 0)}, {SVector(0, 0, 0), SVector(600, 0, 0)},
                        {SVector(0, 0, 0), SVector(0, 0, -600)}}},
        {"cross", {{SVector(-600, 0, 0), SVector(0, 0, 0)}, {SVector(0, 0, 0), SVector(600, 0, 0)},
                   {SVector(0, 0, 0), SVector(0, 0, -600)}, {SVector(0, 0, 0), SVector(0, 0, 600)}}},
        {"skewed cross", {{SVector(-600, 0, -100), SVector(0, 0, 0)}, {SVector(0, 0, 0), SVector(600, 0, 50)},
                          {SVector(0, 0, 0), SVector(200, 0, -600)}, {SVector(0, 0, 0), SVector(-150, 0, 600)}}},
    };
    for (const SAirport& airport : airports) {
        SCOPED_TRACE(airport.name);
        graph.Clear();
        for (const auto& [a, b] : airport.centrelines) taxiway(node(a.x, a.z), node(b.x, b.z));
        ASSERT_TRUE(graph.Tidy(5.0));
        build(kEverything);
        // The half width of 37.5 must stay half of the 75 ft that taxiway uses by default, or the
        // strips would not match the pavement.
        std::istringstream report(pavementReport(polygons, airport, 37.5));
        // These starting values would each fail a check below, so an empty report cannot pass for
        // a good one.
        int bad = -1, parts = -1, holes = -1;
        double missing = 1.0;
        report >> bad >> parts >> holes >> missing;
        EXPECT_EQ(bad, 0);
        EXPECT_EQ(parts, 1);
        EXPECT_EQ(holes, 0);
        // For the T junction the strips cover 132187.5 square feet, so at most about 1322 may be
        // uncovered. Pavement outside the strips, such as the fillets, is not measured.
        EXPECT_LT(missing, 0.01);
    }
}

}  // namespace
