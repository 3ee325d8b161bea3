// Polygon geometry of parts: classification against a plane, splitting,
// triangulation, the facet kind and the feet-to-units conversion.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "models/parts/part_polygon.h"
#include "part_test_support.h"
#include "support/throwing_assertions.h"

using namespace part_test;

namespace {

// Checks the geometry of single polygons against answers that can be worked out by hand. Corners
// are indices into a shared vertex table, so a test pairs a table from tableOf with polygons that
// name its entries. Splitting also writes to that table, appending cut points at the caller's
// count, which is why it is made at full size with only the first entries filled. A corner close
// to a plane counts as lying on both sides of it, and this tolerance decides several expected
// results. The facet kind and unit conversion tests at the end need no table.
CPartVertexTable tableOf(std::initializer_list<SPoint> points)
{
    CPartVertexTable table(kPartMaxVertices);
    setVertices(table, points);
    return table;
}

TEST(PartPolygonPlane, ClassifiesWithinTolerance)
{
    // A triangle lying in the plane x = t against the plane x = 0.
    struct Case {
        float t;
        int front, behind;
    } cases[] = {{-0.02f, 0, 1}, {-0.005f, 1, 1}, {0.0f, 1, 1}, {0.005f, 1, 1}, {0.02f, 1, 0}};
    const CPartPolygon plane = planeOf(1, 0, 0, 0);
    for (const Case& c : cases) {
        const CPartVertexTable table = tableOf({{c.t, 0, 0}, {c.t, 1, 0}, {c.t, 0, 1}});
        const CPartPolygon triangle = polygonOf({0, 1, 2});
        // The tolerance ends somewhere between 0.005 and 0.02 on either side. Within it both
        // answers are 1, so in front and behind must not be treated as opposites.
        EXPECT_EQ(c.front, triangle.IsInFront(table, plane)) << c.t;
        EXPECT_EQ(c.behind, triangle.IsBehind(table, plane)) << c.t;
        EXPECT_EQ(0, triangle.Spans(table, plane)) << c.t;
    }
    const CPartVertexTable table = tableOf({});
    // Without corners nothing speaks against either side, so both answers are 1.
    EXPECT_EQ(1, CPartPolygon().IsInFront(table, plane));
    EXPECT_EQ(1, CPartPolygon().IsBehind(table, plane));
}

// The splitter choice's one-pass side: spanning first (even when every
// corner is also within the tolerance in front), then in front, else behind;
// the same from the points' distances as from the table.
TEST(PartPolygonPlane, TheSideTakesSpansBeforeInFront)
{
    const CPartPolygon plane = planeOf(1, 0, 0, 0);
    struct Case {
        const char* what;
        std::initializer_list<SPoint> points;
        CPartPolygon::ESide side;
    } cases[] = {
        {"in front", {{1, 0, 0}, {1, 1, 0}, {2, 0, 1}}, CPartPolygon::ESide::kInFront},
        {"behind", {{-1, 0, 0}, {-1, 1, 0}, {-2, 0, 1}}, CPartPolygon::ESide::kBehind},
        {"on the plane", {{0, 0, 0}, {0, 1, 0}, {0, 0, 1}}, CPartPolygon::ESide::kInFront},
        {"across", {{-1, 0, 0}, {1, 1, 0}, {1, 0, 1}}, CPartPolygon::ESide::kSpans},
        {"across within the tolerance", {{-0.005f, 0, 0}, {0.005f, 1, 0}, {0.005f, 0, 1}},
         CPartPolygon::ESide::kSpans},
        // Only the edge from the last corner back to the first leaves a corner
        // off the plane and ends on it.
        {"last edge across", {{0, 0, 0}, {1, 1, 0}, {1, 0, 1}}, CPartPolygon::ESide::kSpans},
        {"just behind the tolerance", {{-0.02f, 0, 0}, {0, 1, 0}, {0, 0, 1}}, CPartPolygon::ESide::kBehind},
    };
    for (const Case& c : cases) {
        const CPartVertexTable table = tableOf(c.points);
        const CPartPolygon triangle = polygonOf({0, 1, 2});
        // Only the three corners get real distances. The 99 elsewhere would place a wrongly
        // indexed corner far in front and upset the cases that lie behind.
        std::vector<float> distances(table.size(), 99.0f);
        for (int i = 0; i < 3; ++i) distances[static_cast<size_t>(i)] = plane.PlaneDot(table[static_cast<size_t>(i)]);
        EXPECT_EQ(triangle.SideOf(table, plane), c.side) << c.what;
        EXPECT_EQ(triangle.SideOf(distances, plane), c.side) << c.what;
        EXPECT_EQ(triangle.Spans(table, plane), c.side == CPartPolygon::ESide::kSpans ? 1 : 0) << c.what;
        // A spanning triangle can also be in front, as the one reaching from -0.005 to 0.005 is,
        // so the two answers are compared only when nothing spans.
        if (c.side != CPartPolygon::ESide::kSpans) {
            EXPECT_EQ(triangle.IsInFront(table, plane), c.side == CPartPolygon::ESide::kInFront ? 1 : 0) << c.what;
        }
    }
    const CPartVertexTable table = tableOf({});
    EXPECT_EQ(CPartPolygon().SideOf(table, plane), CPartPolygon::ESide::kInFront);
}

TEST(PartPolygonPlane, ComputesUnitNormalAndDistance)
{
    const CPartVertexTable table = tableOf({{0, 0, 2}, {3, 0, 2}, {3, 3, 2}, {5, 5, 5}});
    CPartPolygon square = polygonOf({0, 1, 2});
    // The edges give a cross product of (0, 0, 9), which is scaled to length 1. The distance is
    // the normal times a corner: 1 * 2 = 2.
    square.ComputePlane(table);
    EXPECT_FLOAT_EQ(0.0f, square.nx);
    EXPECT_FLOAT_EQ(0.0f, square.ny);
    EXPECT_FLOAT_EQ(1.0f, square.nz);
    EXPECT_FLOAT_EQ(2.0f, square.d);
    // Three corners on one point: the zero cross product stays zero.
    CPartPolygon collapsed = polygonOf({3, 3, 3});
    collapsed.ComputePlane(table);
    // Dividing by the zero length would give NaN, which fails this comparison. With a zero normal
    // the distance is 0 too, although the corner is at (5, 5, 5).
    EXPECT_EQ(0.0f, collapsed.nx);
    EXPECT_EQ(0.0f, collapsed.d);
}

TEST(PartPolygonSplit, CutsCrossingEdgesAndInterpolatesTexture)
{
    CPartVertexTable table = tableOf({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
    CPartPolygon square = polygonOf({0, 1, 2, 3});  // u 0, 32, 64, 96
    const CPartPolygon plane = planeOf(1, 0, 0, 0.5f);
    EXPECT_EQ(1, square.Spans(table, plane));
    // The number of table entries in use. Split stores each cut point at this index and raises it,
    // here from 4 to 6.
    int count = 4;
    CPartPolygon front, back;
    square.Split(table, count, plane, front, back);
    ASSERT_EQ(6, count);
    EXPECT_FLOAT_EQ(0.5f, table[4].x);
    EXPECT_FLOAT_EQ(0.0f, table[4].y);
    EXPECT_FLOAT_EQ(0.5f, table[5].x);
    EXPECT_FLOAT_EQ(1.0f, table[5].y);
    // Edge 0-1 is cut at vertex 4 and edge 2-3 at vertex 5. Both points go into both pieces where
    // the walk round the square meets them, so the winding is kept.
    const int frontCorners[] = {4, 1, 2, 5};
    const int backCorners[] = {0, 4, 5, 3};
    ASSERT_EQ(4, front.n);
    ASSERT_EQ(4, back.n);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(frontCorners[i], front.index[i]);
        EXPECT_EQ(backCorners[i], back.index[i]);
    }
    EXPECT_FLOAT_EQ(16.0f, front.u[0]);   // halfway between 0 and 32
    EXPECT_FLOAT_EQ(80.0f, front.u[3]);   // halfway between 64 and 96
    EXPECT_FLOAT_EQ(240.0f, back.v[1]);
}

TEST(PartPolygonSplit, EdgeInPlaneAddsNoVertex)
{
    // While this object lives, a failed assertion throws a std::runtime_error carrying its
    // expression, which the catch below compares.
    test_support::ThrowingAssertions checks;
    // A square behind the plane x = 0 with its edge 3-0 in it.
    CPartVertexTable table = tableOf({{0, 0, 0}, {-1, 0, 0}, {-1, 1, 0}, {0, 1, 0}});
    const CPartPolygon square = polygonOf({0, 1, 2, 3});
    int count = 4;
    CPartPolygon front, back;
    // The front piece keeps only the edge's two corners, which the split
    // refuses as a polygon.
    try {
        square.Split(table, count, planeOf(1, 0, 0, 0), front, back);
        ADD_FAILURE() << "a two-corner piece passed";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ("front.n > 2", e.what());
    }
    // Corners 0 and 3 lie in the plane and go to both pieces, 1 and 2 only to the back. The pieces
    // are filled before their size is checked, so they can be read after the exception.
    EXPECT_EQ(4, count);
    EXPECT_EQ(4, back.n);
    ASSERT_EQ(2, front.n);
    EXPECT_EQ(0, front.index[0]);
    EXPECT_EQ(3, front.index[1]);
}

TEST(PartPolygonSplit, EdgeStartingWithinToleranceIsNotCut)
{
    // Corner 0 at x = 0.005 and corner 1 at x = -1 have opposite signs, but corner 0 counts as on
    // the plane, so it joins both pieces and no cut is made beside it. Corner 3 at x = 0 is shared
    // as well.
    CPartVertexTable table =
        tableOf({{0.005f, 0, 0}, {-1, 0, 0}, {-1, 1, 0}, {0, 1, 0}, {1, 0.5f, 0}});
    const CPartPolygon pentagon = polygonOf({0, 1, 2, 3, 4});
    int count = 5;
    CPartPolygon front, back;
    pentagon.Split(table, count, planeOf(1, 0, 0, 0), front, back);
    EXPECT_EQ(5, count);
    const int frontCorners[] = {0, 3, 4};
    const int backCorners[] = {0, 1, 2, 3};
    ASSERT_EQ(3, front.n);
    ASSERT_EQ(4, back.n);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(frontCorners[i], front.index[i]);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(backCorners[i], back.index[i]);
}

TEST(PartPolygonSplit, VertexTableLimit)
{
    // Two cuts need two free entries below the 5000th.
    struct Case {
        int start;
        bool raises;
    } cases[] = {{4997, false}, {4998, true}};
    for (const Case& c : cases) {
        CPartVertexTable table = tableOf({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
        const CPartPolygon square = polygonOf({0, 1, 2, 3});
        // Only four entries hold points; the count alone tells Split where to append. From 4997
        // two cuts end at 4999, from 4998 they would reach 5000.
        int count = c.start;
        CPartPolygon front, back;
        auto split = [&] { square.Split(table, count, planeOf(1, 0, 0, 0.5f), front, back); };
        if (c.raises)
            expectRaise(split, "Max temp vertices exceeded", gMsgInternalError);
        else
            EXPECT_NO_THROW(split());
    }
}

TEST(PartPolygonSplit, SeventeenthCornerIsRefused)
{
    CPartVertexTable table(kPartMaxVertices);
    CPartPolygon circle;
    for (int k = 0; k < 16; ++k) {
        const double a = 2.0 * 3.14159265358979 * k / 16.0;
        table[static_cast<size_t>(k)].x = static_cast<float>(std::cos(a));
        table[static_cast<size_t>(k)].y = static_cast<float>(std::sin(a));
        circle.AddCorner(k, 0, 0);
    }
    int count = 16;
    // At x = -0.99 only corner 8, at x = -1, is cut off; its neighbours lie near -0.92.
    CPartPolygon front, back;
    // Fifteen corners in front and two cut points would make 17.
    expectRaise([&] { circle.Split(table, count, planeOf(1, 0, 0, -0.99f), front, back); },
                "CPartPolygon::AddCorner - Too many corners", gMsgInternalError);
    EXPECT_LE(front.n, kPartMaxCorners);
}

TEST(PartPolygonTriangulate, FansFromFirstCorner)
{
    const CPartPolygon pentagon = polygonOf({10, 11, 12, 13, 14});
    CPartPolygon triangles[3];
    int count = 0;
    // Triangle k takes corners 0, k + 1 and k + 2, so a polygon of n corners needs room for n - 2
    // triangles.
    pentagon.Triangulate(triangles, 3, count);
    ASSERT_EQ(3, count);
    const int expected[3][3] = {{10, 11, 12}, {10, 12, 13}, {10, 13, 14}};
    for (int k = 0; k < 3; ++k) {
        ASSERT_EQ(3, triangles[k].n);
        for (int c = 0; c < 3; ++c) EXPECT_EQ(expected[k][c], triangles[k].index[c]);
    }
    EXPECT_FLOAT_EQ(96.0f, triangles[2].u[1]);  // corner 3's u came along
    expectRaise([&] { pentagon.Triangulate(triangles, 2, count); }, "Need more triangle space",
                gMsgInternalError);
}

TEST(PartPolygonFacetType, FollowsFlagTable)
{
    const int32_t savedDefault = gDefaultFacetType;
    // No case expects 7 for another reason, so that result can only come from the default.
    gDefaultFacetType = 7;
    // The first case shows that translucency wins over the default: 65 despite useDefault. With
    // the default off, a combination that has no kind gives -1, which WriteMrgl refuses.
    struct Case {
        int useDefault, textured, translucent, shading, depthTested, kind;
    } cases[] = {
        {1, 0, 1, 1, 0, 65}, {1, 1, 0, 1, 0, 7},  {0, 1, 1, 2, 1, 65}, {0, 1, 0, 2, 1, 41},
        {0, 1, 0, 2, 0, -1}, {0, 1, 0, 1, 1, 24}, {0, 1, 0, 1, 0, 14}, {0, 0, 1, 2, 1, 27},
        {0, 0, 0, 2, 0, 6},  {0, 0, 1, 1, 1, 25}, {0, 0, 0, 1, 0, 5},  {0, 1, 0, 3, 1, -1},
    };
    for (const Case& c : cases) {
        CPartPolygon polygon;
        polygon.useDefaultFacet = c.useDefault;
        polygon.textured = c.textured;
        polygon.translucent = c.translucent;
        polygon.shading = c.shading;
        polygon.depthTested = c.depthTested;
        EXPECT_EQ(c.kind, polygon.GetFacetType())
            << c.useDefault << c.textured << c.translucent << c.shading << c.depthTested;
    }
    // The default is a global, so it is put back before the last check relies on it.
    gDefaultFacetType = savedDefault;
    EXPECT_EQ(41, CPartPolygon().GetFacetType());
}

TEST(PartUnits, FeetTruncateAndSaturate)
{
    // A foot is 256 units and fractions are cut toward zero: 0.0039 * 256 is 0.9984, so either
    // sign gives 0, where rounding down would turn the negative one into -1.
    struct Case {
        double feet;
        int32_t units;
    } cases[] = {{1.0, 256},
                 {-1.5, -384},
                 {0.0039, 0},
                 {-0.0039, 0},
                 {-1.0 / 256.0, -1},
                 {std::numeric_limits<double>::quiet_NaN(), 0},
                 {1e10, INT32_MAX},
                 {-1e10, INT32_MIN}};
    // Converting NaN or an out-of-range double to an integer is undefined in C++, so these inputs
    // need answers of their own: 0 for NaN, the nearer limit for 1e10 feet either way.
    for (const Case& c : cases) EXPECT_EQ(c.units, feetToUnits(c.feet)) << c.feet;
}

}  // namespace
