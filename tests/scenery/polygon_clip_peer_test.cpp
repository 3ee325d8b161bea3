// Rectangle clipping of random simple polygons checked against shapely's
// intersection areas (python3-shapely), with every piece valid and its
// triangles adding up to it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "polygon_test_support.h"
#include "support/run_program.h"
#include "tagged_polygon_set.h"

namespace {

using polygon_test::Points;

// The rectangle lies in the x-z plane: min and max are its corners and their y stays 0.
struct ClipCase {
    std::string name;
    Points outline;  // counter-clockwise, simple
    SVector min, max;
};

constexpr double kPolygonClipPeerPi = 3.14159265358979;

// Star-shaped round (500, 500): spiky radii at random sorted angles, so the
// rectangle's sides cross it many times.
ClipCase star(int n, std::mt19937& random)
{
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<double> angles;
    // Each vertex keeps to the middle 80 percent of its own sector, so the angles strictly
    // increase. With many sectors that makes the outline simple and counter-clockwise whatever the
    // radii are.
    for (int i = 0; i < n; ++i) angles.push_back((i + 0.1 + 0.8 * unit(random)) * 2 * kPolygonClipPeerPi / n);
    ClipCase c{"star " + std::to_string(n), {}, {}, {}};
    for (int i = 0; i < n; ++i) {
        // Even vertices reach 300 to 450 from the centre and odd ones 60 to 210.
        const double radius = (i % 2 == 0 ? 300.0 : 60.0) + 150.0 * unit(random);
        c.outline.emplace_back(500 + radius * std::cos(angles[i]), 500 + radius * std::sin(angles[i]));
    }
    // The sides end up 140 to 270 from the centre, so the rectangle always holds the centre and
    // the intersection is never empty.
    c.min = SVector(250 + 100 * unit(random), 0, 230 + 100 * unit(random));
    c.max = SVector(650 + 100 * unit(random), 0, 640 + 100 * unit(random));
    return c;
}

// A comb: a base bar with teeth of random width and height standing on it;
// the rectangle's top cuts most teeth, its sides cut through teeth too.
ClipCase comb(int n, bool transposed, std::mt19937& random)
{
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    // The base bar takes four vertices and each tooth four more: n = 50 gives 11 teeth and 48
    // vertices.
    const int teeth = std::max(2, (n - 4) / 4);
    std::vector<double> edges;  // left and right x of each tooth
    double x = 10.0;
    for (int t = 0; t < teeth; ++t) {
        const double width = 4.0 + 6.0 * unit(random);
        edges.push_back(x);
        edges.push_back(x + width);
        // The gap is at least 3, so neighbouring teeth never touch and the outline stays simple.
        x += width + 3.0 + 6.0 * unit(random);
    }
    const double length = x + 10.0;
    ClipCase c{std::string(transposed ? "transposed " : "") + "comb " + std::to_string(n), {}, {}, {}};
    c.outline = {{0, 0}, {length, 0}, {length, 20}};
    // The top of the bar is walked from right to left to keep the outline counter-clockwise, so
    // the teeth come in falling order, right edge first.
    for (int t = teeth - 1; t >= 0; --t) {
        const double height = 40.0 + 360.0 * unit(random);
        c.outline.emplace_back(edges[2 * t + 1], 20);
        c.outline.emplace_back(edges[2 * t + 1], height);
        c.outline.emplace_back(edges[2 * t], height);
        c.outline.emplace_back(edges[2 * t], 20);
    }
    c.outline.emplace_back(0, 20);
    // The bottom side lies at 10 to 15, inside the bar of height 20, so a strip of the bar joins
    // the teeth that are kept. The top, at 150 to 250, falls within the range of tooth heights, 40
    // to 400.
    c.min = SVector(length * (0.1 + 0.2 * unit(random)), 0, 10.0 + 5.0 * unit(random));
    c.max = SVector(length * (0.6 + 0.3 * unit(random)), 0, 150.0 + 100.0 * unit(random));
    if (transposed) {
        for (auto& p : c.outline) std::swap(p.first, p.second);
        // Swapping x and z mirrors the outline and turns its direction round; reversing the order
        // makes it counter-clockwise again.
        std::reverse(c.outline.begin(), c.outline.end());
        std::swap(c.min.x, c.min.z);
        std::swap(c.max.x, c.max.z);
    }
    return c;
}

// shapely's area of the intersection of each outline with its rectangle.
std::vector<double> peerAreas(const std::vector<ClipCase>& cases)
{
    std::ostringstream input;
    // Seventeen digits bring a double through text unchanged, so both sides clip the same
    // coordinates.
    input.precision(17);
    for (const ClipCase& c : cases) {
        // One line a case: the four rectangle bounds, the vertex count, then the x z pairs. The
        // script relies on this order, with the count at v[4] and the pairs from v[5].
        input << c.min.x << ' ' << c.min.z << ' ' << c.max.x << ' ' << c.max.z << ' ' << c.outline.size();
        for (const auto& [x, z] : c.outline) input << ' ' << x << ' ' << z;
        input << '\n';
    }
    const char* script =
        "import sys\n"
        "from shapely.geometry import Polygon, box\n"
        "for line in sys.stdin:\n"
        "    v = [float(t) for t in line.split()]\n"
        "    n = int(v[4])\n"
        "    ring = [(v[5 + 2 * i], v[6 + 2 * i]) for i in range(n)]\n"
        "    print(repr(Polygon(ring).intersection(box(v[0], v[1], v[2], v[3])).area))\n";
    const test_support::ProgramResult result =
        test_support::runProgram({"/usr/bin/python3", {"-c", script}, "", input.str()});
    // ASSERT needs a function returning void, so a failed run only records the failure here. The
    // caller's check on the number of areas then stops the test.
    EXPECT_EQ(result.exitCode, 0) << result.err;
    std::vector<double> areas;
    std::istringstream output(result.out);
    for (double area; output >> area;) areas.push_back(area);
    return areas;
}

TEST(PolygonClipPeer, RandomSimplePolygonsMatchShapely)
{
    ScreenLinesIgnored screen;
    // A fixed seed, so that a failing case comes back on the next run.
    std::mt19937 random(1230);
    std::uniform_int_distribution<int> size(50, 300);
    std::vector<ClipCase> cases;
    for (int i = 0; i < 8; ++i) cases.push_back(star(size(random), random));
    for (int i = 0; i < 8; ++i) cases.push_back(comb(size(random), i % 2 == 1, random));
    const std::vector<double> expected = peerAreas(cases);
    ASSERT_EQ(expected.size(), cases.size());

    for (size_t k = 0; k < cases.size(); ++k) {
        const ClipCase& c = cases[k];
        SCOPED_TRACE(c.name);
        CPlainPolygonSet set;
        CTaggedPolygonSet out;
        polygon_test::addOutline(set, c.outline, 11);
        ASSERT_TRUE(set.GetPolygon(0)->IsValidCounterClockwise());
        set.ClipToRectangle(c.min, c.max, out);
        // The tolerance below is a share of this area and would be zero for an empty intersection.
        ASSERT_GT(expected[k], 0.0);
        double area = 0.0;
        for (int32_t i = 0; i < out.GetPolygonCount(); ++i) {
            CComplexPolygon& piece = *out.GetPolygon(i);
            area += piece.Area();
            EXPECT_TRUE(piece.IsValidCounterClockwise()) << "piece " << i;
            // A fresh set for each piece, so the triangle sum is compared with that piece alone
            // and errors in two pieces cannot cancel.
            CTaggedPolygonSet triangles;
            piece.SplitIntoTriangles(triangles);
            double triangleArea = 0.0;
            for (int32_t t = 0; t < triangles.GetPolygonCount(); ++t) triangleArea += triangles.GetPolygon(t)->Area();
            EXPECT_NEAR(triangleArea, piece.Area(), 1e-6 * piece.Area()) << "piece " << i;
        }
        // The pieces' own checks would pass with a piece missing or doubled; the total would not.
        EXPECT_NEAR(area, expected[k], 1e-6 * expected[k]);
        EXPECT_TRUE(allTagged(out, 11));
    }
}

}  // namespace
