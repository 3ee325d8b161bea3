/*
 * Checks the clipping, splitting and triangulating of polygon sets on outlines small enough to
 * work out by hand. Operations read a source set and put their pieces into a second set, where a
 * tag shows that the source's record came along. The building blocks, such as edge classification,
 * the pairing of crossings and the diagonal test, are also called directly, so a failure can be
 * traced below the whole operation. Outlines are x, z pairs, and the convex split demands that
 * they run counter-clockwise. The rectangle clip also touches the global frame buffer and colour,
 * and a refused split writes into the current folder.
 */
#include "scenery/polygons/polygon_clip.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "polygon_test_support.h"
#include "render/video/frame_bridge.h"
#include "render/video/frame_buffer.h"
#include "render/pipeline/pipeline.h"
#include "scenery/polygons/complex_polygon_set.h"
#include "support/temp_folder.h"
#include "tagged_polygon_set.h"

namespace {

using polygon_test::addOutline;
using polygon_test::outline;
using polygon_test::Points;
using polygon_test::raisedMessage;

// The tag put on source polygons; allTagged looks for it in the output.
constexpr int32_t kRecord = 7;

// Counter-clockwise only while x0 < x1 and z0 < z1; the clockwise tests reverse the result.
Points square(double x0, double z0, double x1, double z1) { return {{x0, z0}, {x1, z0}, {x1, z1}, {x0, z1}}; }

double totalArea(const CComplexPolygonSet& set)
{
    double area = 0.0;
    for (int32_t i = 0; i < set.GetPolygonCount(); ++i) area += set.GetPolygon(i)->Area();
    return area;
}

// The set's clip operation for the line kind.
void clipByKind(const CComplexPolygonSet& set, int32_t kind, const SVector& P, const SVector& Q, double value,
                CComplexPolygonSet& out)
{
    // The choice rests on the numbering of the kinds: 0 to 3 are axis lines placed by the value, 4
    // to 7 diagonals through the two points, and the two after them the seam at longitude 0.
    if (kind <= kClipLeftOfX)
        set.ClipToLine(kind, value, out);
    else if (kind <= kClipAboveFalling)
        set.ClipToDiagonal(kind, P, Q, out);
    else
        set.SplitAtPrimeMeridian(kind, out);
}

// One row for each line kind. An empty touching outline skips that part of the test.
struct KindCase {
    int32_t kind;
    double value;
    Points inside;        // wholly on the kept side: copied unchanged
    Points outside;       // wholly on the other side: nothing
    Points touching;      // on one side with an edge on the line
    double touchingArea;  // what is kept of it
};

constexpr double kDegree = 3600.0;

TEST(PolygonClip, EveryLineKindKeepsItsInsideHalf)
{
    // Kinds 4 to 7 use the diagonals of the rectangle (0, 0)..(100, 100):
    // z = x for kinds 5 and 6, z = 100 - x for kinds 4 and 7.
    const Points belowRising = {{0, 0}, {10, 0}, {10, 10}};
    // Its edge from (50, 50) to (0, 100) lies on the falling diagonal. Kind 4 keeps the whole
    // triangle, 50 * 50 / 2 = 1250, and kind 7 keeps nothing.
    const Points belowFalling = {{0, 100}, {0, 50}, {50, 50}};
    const KindCase cases[] = {
        {0, 0, square(-5, -20, 5, -10), square(-5, 10, 5, 20), square(-5, -10, 5, 0), 100},
        {1, 0, square(-5, 10, 5, 20), square(-5, -20, 5, -10), square(-5, 0, 5, 10), 100},
        {2, 0, square(10, -5, 20, 5), square(-20, -5, -10, 5), square(0, -5, 10, 5), 100},
        {3, 0, square(-20, -5, -10, 5), square(10, -5, 20, 5), square(-10, -5, 0, 5), 100},
        {4, 0, {{0, 0}, {20, 0}, {0, 20}}, {{90, 90}, {100, 90}, {100, 100}}, belowFalling, 1250},
        {5, 0, {{0, 20}, {10, 40}, {0, 40}}, {{20, 0}, {40, 0}, {40, 10}}, belowRising, 0},
        {6, 0, {{20, 0}, {40, 0}, {40, 10}}, {{0, 20}, {10, 40}, {0, 40}}, belowRising, 50},
        {7, 0, {{90, 90}, {100, 90}, {100, 100}}, {{0, 0}, {20, 0}, {0, 20}}, belowFalling, 0},
        {8, 0, square(300 * kDegree, 0, 310 * kDegree, 10 * kDegree), square(10 * kDegree, 0, 20 * kDegree, 10 * kDegree), {}, 0},
        {9, 0, square(10 * kDegree, 0, 20 * kDegree, 10 * kDegree), square(300 * kDegree, 0, 310 * kDegree, 10 * kDegree), {}, 0},
    };
    const SVector P(0, 0, 0);
    // With the first point at the origin this spans the rectangle whose diagonals kinds 4 to 7
    // use; the axis and seam kinds pass these points by.
    const SVector Q(100, 0, 100);
    for (const KindCase& c : cases) {
        SCOPED_TRACE("kind " + std::to_string(c.kind));
        {
            CPlainPolygonSet set;
            CTaggedPolygonSet out;
            addOutline(set, c.inside, kRecord);
            clipByKind(set, c.kind, P, Q, c.value, out);
            ASSERT_EQ(out.GetPolygonCount(), 1);
            // The comparison includes the starting vertex, so an untouched outline must come
            // through without being rotated.
            EXPECT_EQ(outline(*out.GetPolygon(0)), c.inside);
            EXPECT_TRUE(allTagged(out, kRecord));
        }
        {
            CPlainPolygonSet set;
            CTaggedPolygonSet out;
            addOutline(set, c.outside, kRecord);
            clipByKind(set, c.kind, P, Q, c.value, out);
            EXPECT_EQ(out.GetPolygonCount(), 0);
        }
        if (!c.touching.empty()) {
            CPlainPolygonSet set;
            CTaggedPolygonSet out;
            addOutline(set, c.touching, kRecord);
            clipByKind(set, c.kind, P, Q, c.value, out);
            // An outline on the dropped side that only shares an edge with the line must leave
            // nothing, not a piece of zero area.
            EXPECT_EQ(out.GetPolygonCount(), c.touchingArea > 0 ? 1 : 0);
            EXPECT_NEAR(totalArea(out), c.touchingArea, 1e-9);
            if (c.touchingArea > 0) {
                EXPECT_EQ(outline(*out.GetPolygon(0)), c.touching);
            }
        }
    }
}

TEST(PolygonClip, UShapeCrossingTheLineGivesTwoClosedPieces)
{
    // A bar 30 wide and 10 high with two arms 10 wide that rise to z = 30, 700 in area. The line
    // at 20 cuts two squares of 100 off the arms and leaves one piece of 500.
    const Points u = {{0, 0}, {30, 0}, {30, 30}, {20, 30}, {20, 10}, {10, 10}, {10, 30}, {0, 30}};
    struct Case {
        bool transposed;
        int32_t kind;
        int32_t pieces;
        int32_t vertices;  // of each piece
        double area;
    };
    const Case cases[] = {{false, kClipAboveZ, 2, 4, 200}, {false, kClipBelowZ, 1, 8, 500},
                          {true, kClipRightOfX, 2, 4, 200}, {true, kClipLeftOfX, 1, 8, 500}};
    for (const Case& c : cases) {
        Points points = u;
        if (c.transposed) {
            // Mirrored across z = x and reversed, so it still runs counter-clockwise.
            for (auto& p : points) std::swap(p.first, p.second);
            std::reverse(points.begin(), points.end());
        }
        CPlainPolygonSet set;
        CTaggedPolygonSet out;
        addOutline(set, points, kRecord);
        set.ClipToLine(c.kind, 20, out);
        ASSERT_EQ(out.GetPolygonCount(), c.pieces) << c.kind;
        EXPECT_NEAR(totalArea(out), c.area, 1e-9) << c.kind;
        // Both pieces must be closed loops of their own. Crossings joined in the wrong order would
        // link the two arms into one outline.
        for (int32_t i = 0; i < out.GetPolygonCount(); ++i) {
            EXPECT_TRUE(out.GetPolygon(i)->IsValidCounterClockwise()) << c.kind;
            EXPECT_EQ(out.GetPolygon(i)->GetVertexCount(), c.vertices) << c.kind;
        }
        EXPECT_TRUE(allTagged(out, kRecord));
    }
}

TEST(PolygonClip, SeamCrossingIsInterpolatedHalfway)
{
    // 359.5 to 0.5 degrees of longitude, latitude 0 to 2 degrees.
    const SVector a(359.5 * kDegree, 0, 0);
    const SVector b(0.5 * kDegree, 0, 2 * kDegree);
    SVector crossing;
    // The edge is one degree long, not 359: it goes up through 360 and on from 0. The seam lies
    // halfway, so the crossing is at latitude 1 degree.
    EXPECT_EQ(classifyEdge(kClipEastOfSeam, a, b, SVector(), SVector(), 0, crossing), kEdgeLeaving);
    // The crossing stops just short of 360 degrees, so the point still belongs to the
    // high-longitude side instead of wrapping to 0.
    EXPECT_NEAR(crossing.x, 359.9999999 * kDegree, 1e-6);
    EXPECT_NEAR(crossing.z, kDegree, 1e-9);
    EXPECT_EQ(crossing.y, 0.0);
    EXPECT_EQ(classifyEdge(kClipWestOfSeam, a, b, SVector(), SVector(), 0, crossing), kEdgeEntering);
    // The same crossing seen from the other side is exactly 0, so each half gets coordinates in
    // its own range.
    EXPECT_EQ(crossing.x, 0.0);
    EXPECT_NEAR(crossing.z, kDegree, 1e-9);
    EXPECT_EQ(classifyEdge(kClipWestOfSeam, b, a, SVector(), SVector(), 0, crossing), kEdgeLeaving);
    EXPECT_NEAR(crossing.z, kDegree, 1e-9);

    // A one-degree square over the seam falls into one piece on either side.
    const Points overSeam = {{359 * kDegree, 0}, {1 * kDegree, 0}, {1 * kDegree, kDegree}, {359 * kDegree, kDegree}};
    for (int32_t kind : {kClipEastOfSeam, kClipWestOfSeam}) {
        CPlainPolygonSet set;
        CTaggedPolygonSet out;
        addOutline(set, overSeam, kRecord);
        set.SplitAtPrimeMeridian(kind, out);
        ASSERT_EQ(out.GetPolygonCount(), 1) << kind;
        // The east piece ends 1e-7 degree short of 360.
        EXPECT_NEAR(out.GetPolygon(0)->Area(), kDegree * kDegree, 1.5) << kind;
        EXPECT_TRUE(allTagged(out, kRecord));
    }
}

TEST(PolygonClip, AxisCrossingPointsAndClassification)
{
    struct Case {
        int32_t kind;
        SVector a, b;
        int32_t code;
        double x, z;
    };
    // An edge on an axis line is inside for both kinds 0 and 1. An edge on the rising diagonal is
    // inside for kind 6 but outside for kind 5, which is why the touching triangle above is kept
    // by one of them only.
    const Case cases[] = {
        {0, {0, 5, -10}, {10, 5, 10}, kEdgeLeaving, 5, 0},
        {1, {0, 5, -10}, {10, 5, 10}, kEdgeEntering, 5, 0},
        {2, {-10, 0, 0}, {10, 0, 20}, kEdgeEntering, 0, 10},
        {3, {-10, 0, 0}, {10, 0, 20}, kEdgeLeaving, 0, 10},
        {0, {0, 0, 0}, {10, 0, 0}, kEdgeInside, 0, 0},  // on the line: inside
        {1, {0, 0, 0}, {10, 0, 0}, kEdgeInside, 0, 0},
        {6, {0, 0, 10}, {10, 0, 0}, kEdgeEntering, 5, 5},
        {5, {0, 0, 10}, {10, 0, 0}, kEdgeLeaving, 5, 5},
        {4, {0, 0, 0}, {100, 0, 100}, kEdgeLeaving, 50, 50},
        {7, {0, 0, 0}, {100, 0, 100}, kEdgeEntering, 50, 50},
        {6, {0, 0, 0}, {10, 0, 10}, kEdgeInside, 0, 0},  // on the diagonal
        {5, {0, 0, 0}, {10, 0, 10}, kEdgeOutside, 0, 0},
    };
    for (const Case& c : cases) {
        // Starts at -1 so that a crossing left unwritten cannot pass for a computed 0.
        SVector crossing(-1, -1, -1);
        EXPECT_EQ(classifyEdge(c.kind, c.a, c.b, SVector(0, 0, 0), SVector(100, 0, 100), 0, crossing), c.code)
            << c.kind;
        // The two crossing codes are numbered below inside and outside; only they come with a
        // crossing point to compare.
        if (c.code <= kEdgeEntering) {
            EXPECT_NEAR(crossing.x, c.x, 1e-12) << c.kind;
            EXPECT_NEAR(crossing.z, c.z, 1e-12) << c.kind;
            if (c.kind <= kClipLeftOfX) {
                // The axis kinds write a height of 0 even where both ends of the edge are at 5.
                EXPECT_EQ(crossing.y, 0.0) << c.kind;
            }
        }
    }
}

TEST(PolygonClip, TransitionsPairAlongTheLine)
{
    // A comb of 100 teeth crossing z = 50: 200 crossings, far past the table
    // size a fixed table would allow, paired tooth by tooth.
    Points comb = {{0, 0}, {2000, 0}, {2000, 10}};
    // Teeth are added from right to left, which keeps the outline counter-clockwise. Each is 10
    // wide and meets z = 50 twice, once going up and once coming down.
    for (int tooth = 99; tooth >= 0; --tooth) {
        comb.emplace_back(20.0 * tooth + 15, 10);
        comb.emplace_back(20.0 * tooth + 15, 100);
        comb.emplace_back(20.0 * tooth + 5, 100);
        comb.emplace_back(20.0 * tooth + 5, 10);
    }
    comb.emplace_back(0, 10);
    CPlainPolygonSet set;
    CComplexPolygon* polygon = addOutline(set, comb, kRecord);
    ASSERT_TRUE(polygon->IsValidCounterClockwise());
    const CComplexPolygon::STransitions transitions = polygon->FindTransitions(kClipAboveZ, SVector(), SVector(), 50);
    EXPECT_EQ(transitions.count, 200);
    // Pairing must be mutual: the partner of a crossing's partner is the crossing itself.
    for (int32_t t = 0; t < transitions.count; ++t)
        EXPECT_EQ(transitions.partner[static_cast<size_t>(transitions.partner[static_cast<size_t>(t)])], t);
    CTaggedPolygonSet above, below;
    set.ClipToLine(kClipAboveZ, 50, above);
    // Each tooth top is a piece of 10 * 50 = 500, which makes 50000 above the line. The bar and
    // the tooth stumps stay in one piece of 60000 below.
    EXPECT_EQ(above.GetPolygonCount(), 100);
    set.ClipToLine(kClipBelowZ, 50, below);
    EXPECT_EQ(below.GetPolygonCount(), 1);
    EXPECT_NEAR(totalArea(above) + totalArea(below), polygon->Area(), 1e-6);
}

TEST(PolygonClip, NonSimpleOutlinesDoNotBreakTheWalk)
{
    // Random outlines cross themselves everywhere; the piece stack may run
    // empty before the last crossing. Whatever comes out, nothing may fail.
    ScreenLinesIgnored screen;
    std::mt19937 random(30);
    std::uniform_int_distribution<int> coordinate(0, 8);
    for (int round = 0; round < 400; ++round) {
        Points points;
        // Cycles through 3 to 14 vertices.
        const int n = 3 + round % 12;
        // Whole numbers on a small grid make repeated points and vertices lying on the clip lines
        // at 2, 4 and 6 common.
        for (int i = 0; i < n; ++i) points.emplace_back(coordinate(random), coordinate(random));
        CPlainPolygonSet set;
        addOutline(set, points, kRecord);
        for (int32_t kind = 0; kind <= kClipLeftOfX; ++kind) {
            CTaggedPolygonSet out;
            set.ClipToLine(kind, 4, out);
            EXPECT_TRUE(allTagged(out, kRecord));
        }
        CTaggedPolygonSet out;
        // The result is left unchecked, since a self-crossing outline has no well-defined set of
        // pieces; the call only has to come back.
        set.ClipToRectangle(SVector(2, 0, 2), SVector(6, 0, 6), out);
    }
}

// Without a frame buffer (a console tool) the pieces are made and nothing is
// drawn.
TEST(PolygonClip, RectangleClipWithoutAFrameBufferDrawsNothing)
{
    // There is no fixture to restore the global, so it is saved by hand. The checks below are
    // EXPECTs because a failing ASSERT would leave the test before the restoring line.
    const FrameBufferDesc previous = gFrameBuffer;
    gFrameBuffer = FrameBufferDesc();
    CPlainPolygonSet set;
    addOutline(set, {{-50, -40}, {80, -60}, {90, 70}, {-70, 60}}, kRecord);
    CTaggedPolygonSet out;
    set.ClipToRectangle(SVector(0, 0, 0), SVector(10, 0, 20), out);
    EXPECT_EQ(out.GetPolygonCount(), 1);
    EXPECT_EQ(out.GetVertexCount(), 4);
    gFrameBuffer = previous;
}

TEST(PolygonClip, RectangleInsideALargerPolygonIsTheRectangle)
{
    ScreenLinesIgnored screen;
    // Cleared first so that the value checked at the end must come from the clip, which leaves its
    // colour set.
    gCurrentColour = 0;
    CPlainPolygonSet set;
    CTaggedPolygonSet out;
    // No vertex of this outline lies inside the rectangle, so all four corners of the result are
    // points made by the clip.
    addOutline(set, {{-50, -40}, {80, -60}, {90, 70}, {-70, 60}}, kRecord);
    set.ClipToRectangle(SVector(0, 0, 0), SVector(10, 0, 20), out);
    ASSERT_EQ(out.GetPolygonCount(), 1);
    Points corners = outline(*out.GetPolygon(0));
    // Sorted because the starting corner of the piece does not matter here.
    std::sort(corners.begin(), corners.end());
    EXPECT_EQ(corners, (Points{{0, 0}, {0, 20}, {10, 0}, {10, 20}}));
    EXPECT_EQ(out.GetVertexCount(), 4);
    EXPECT_TRUE(allTagged(out, kRecord));
    EXPECT_EQ(gCurrentColour, -251);
}

TEST(PolygonClip, BridgesSeparateTouchingLoops)
{
    // Two squares joined by a corridor of no width along z = 5.
    const Points joined = {{0, 0},   {10, 0}, {10, 5},  {20, 5},  {20, 0}, {30, 0},
                           {30, 10}, {20, 10}, {20, 5}, {10, 5}, {10, 10}, {0, 10}};
    CPlainPolygonSet set;
    CTaggedPolygonSet out;
    const CComplexPolygon* polygon = addOutline(set, joined, kRecord);
    // The corridor is walked once out and once back, and the outline is cut where those two edges
    // coincide.
    out.AddSplitAtBridges(*polygon);
    ASSERT_EQ(out.GetPolygonCount(), 2);
    EXPECT_NEAR(out.GetPolygon(0)->Area(), 100, 1e-9);
    EXPECT_NEAR(out.GetPolygon(1)->Area(), 100, 1e-9);
    // The loop beyond the corridor comes out first and the rest of the outline last. The
    // corridor's end (10, 5) stays as one vertex on the side.
    EXPECT_EQ(outline(*out.GetPolygon(1)), (Points{{0, 0}, {10, 0}, {10, 5}, {10, 10}, {0, 10}}));
    EXPECT_TRUE(allTagged(out, kRecord));
}

TEST(PolygonClip, EdgeWindowClipping)
{
    struct Case {
        const char* name;
        Points polygon;
        Points expected;
    };
    // In the first case no edge enters the window, yet its corners come out, so that the window is
    // filled. In the last, the bottom edge gives its start (5, 2) and exit (10, 2), the right edge
    // nothing, the top edge its entry (10, 8) and end (5, 8), and the left edge both ends.
    const Case cases[] = {
        {"around the window", square(-5, -5, 15, 15), {{10, 0}, {10, 10}, {0, 10}, {0, 0}}},
        // An edge starting inside emits its start point too: each corner twice.
        {"inside the window", square(2, 2, 8, 8), {{2, 2}, {8, 2}, {8, 2}, {8, 8}, {8, 8}, {2, 8}, {2, 8}, {2, 2}}},
        {"over one side", square(5, 2, 15, 8), {{5, 2}, {10, 2}, {10, 8}, {5, 8}, {5, 8}, {5, 2}}},
    };
    for (const Case& c : cases) {
        CTaggedPolygonSet set;
        // Made by the set but never added to it; the edges append their points to it one after
        // another.
        std::unique_ptr<CComplexPolygon> out = set.NewPolygon(&set);
        const size_t n = c.polygon.size();
        for (size_t i = 0; i < n; ++i) {
            const auto& [x1, z1] = c.polygon[i];
            // The remainder takes the last vertex back to the first, so the closing edge is
            // clipped too.
            const auto& [x2, z2] = c.polygon[(i + 1) % n];
            ClipEdgeToWindow(SVector(x1, 0, z1), SVector(x2, 0, z2), SVector(0, 0, 0), SVector(10, 0, 10), *out);
        }
        EXPECT_EQ(outline(*out), c.expected) << c.name;
    }
}

// A refused polygon is saved under "models" in the current folder, so each test runs in a
// temporary folder that has one. current_ uses the path of folder_ and must be declared after it.
class PolygonSplit : public ::testing::Test {
protected:
    void SetUp() override { std::filesystem::create_directories(folder_.path() / "models"); }
    test_support::TempFolder folder_;
    test_support::CurrentFolder current_{folder_.path()};
};

Points regular(int n, double radius)
{
    Points points;
    for (int k = 0; k < n; ++k) {
        const double angle = 2 * 3.14159265358979 * k / n;
        // Rounding to thousandths turns the tiny remainder of a cosine at a quarter turn into a
        // plain 0.
        points.emplace_back(std::round(radius * std::cos(angle) * 1000) / 1000,
                            std::round(radius * std::sin(angle) * 1000) / 1000);
    }
    return points;
}

TEST_F(PolygonSplit, SmallConvexPieces)
{
    {
        const Points twelve = regular(12, 100);
        CPlainPolygonSet set;
        CTaggedPolygonSet out;
        addOutline(set, twelve, kRecord);
        set.SplitIntoSmallConvex(out);
        // Twelve vertices are over the limit of eight, so the polygon is cut from vertex 0 to
        // vertex 6. Both ends belong to both pieces, which gives seven vertices each.
        ASSERT_EQ(out.GetPolygonCount(), 2);
        EXPECT_EQ(outline(*out.GetPolygon(0)),
                  (Points{twelve[0], twelve[6], twelve[7], twelve[8], twelve[9], twelve[10], twelve[11]}));
        EXPECT_EQ(outline(*out.GetPolygon(1)), Points(twelve.begin(), twelve.begin() + 7));
        EXPECT_TRUE(allTagged(out, kRecord));
    }
    {
        const Points pentagon = regular(5, 100);
        CPlainPolygonSet set;
        CTaggedPolygonSet out;
        addOutline(set, pentagon, kRecord);
        set.SplitIntoSmallConvex(out);
        // Already convex and small enough, so it is handed on whole.
        ASSERT_EQ(out.GetPolygonCount(), 1);
        EXPECT_EQ(outline(*out.GetPolygon(0)), pentagon);
    }
    {
        // A comb of reflex corners: every piece convex and small, nothing lost.
        const Points comb = {{0, 0},   {50, 0},  {50, 30}, {40, 30}, {40, 10}, {30, 10}, {30, 30},
                             {20, 30}, {20, 10}, {10, 10}, {10, 30}, {0, 30}};
        CPlainPolygonSet set;
        CTaggedPolygonSet out;
        addOutline(set, comb, kRecord);
        set.SplitIntoSmallConvex(out);
        // The bar and three teeth make 500 + 3 * 200 = 1100. The equal total shows that no piece
        // was lost or made twice.
        EXPECT_NEAR(totalArea(out), set.GetPolygon(0)->Area(), 1e-9);
        for (int32_t i = 0; i < out.GetPolygonCount(); ++i) {
            int32_t reflex = 0;
            EXPECT_TRUE(out.GetPolygon(i)->IsConvex(reflex));
            EXPECT_LE(out.GetPolygon(i)->GetVertexCount(), 8);
        }
        EXPECT_TRUE(allTagged(out, kRecord));
    }
}

TEST_F(PolygonSplit, ClockwiseSquareIsRefusedAndSaved)
{
    CPlainPolygonSet set;
    CTaggedPolygonSet out;
    Points clockwise = square(0, 0, 10, 10);
    std::reverse(clockwise.begin(), clockwise.end());
    addOutline(set, clockwise, kRecord);
    // The second argument is the depth, which goes into the name of the saved file. The polygon is
    // saved before the raise, and nothing reaches the output set.
    EXPECT_EQ(raisedMessage([&] { set.GetPolygon(0)->SplitIntoSmallConvex(out, 0); }),
              "Polygon does not go counter clockwise");
    EXPECT_TRUE(std::filesystem::exists(folder_.path() / "models" / "stack0.mdl"));
    EXPECT_EQ(out.GetPolygonCount(), 0);
    // Saving it turned the square round; a second one shows where the raise comes from.
    addOutline(set, clockwise, kRecord);
    try {
        set.GetPolygon(1)->SplitIntoSmallConvex(out, 0);
        // Reached only when the split does not raise; without it the test would pass in silence.
        ADD_FAILURE() << "no exception";
    } catch (const VRK_BasicException& e) {
        EXPECT_STREQ(e.getFile(), "core/compgeom");
        EXPECT_STREQ(e.getUserMessageText(), "An internal error has occurred.");
    }
}

TEST_F(PolygonSplit, SavedLevelIsNamedByItsDepth)
{
    CPlainPolygonSet set;
    CTaggedPolygonSet out;
    // Three points on one line enclose no area, and that is refused just like a clockwise outline.
    addOutline(set, {{0, 0}, {10, 0}, {20, 0}}, kRecord);
    EXPECT_EQ(raisedMessage([&] { set.GetPolygon(0)->SplitIntoSmallConvex(out, 3); }),
              "Polygon does not go counter clockwise");
    EXPECT_TRUE(std::filesystem::exists(folder_.path() / "models" / "stack3.mdl"));
    EXPECT_FALSE(std::filesystem::exists(folder_.path() / "models" / "stack0.mdl"));
}

TEST(PolygonTriangles, QuadrilateralAndPieces)
{
    CPlainPolygonSet set;
    CTaggedPolygonSet out;
    addOutline(set, {{0, 0}, {10, 0}, {12, 8}, {-1, 9}}, kRecord);
    set.SplitIntoTriangles(out);
    ASSERT_EQ(out.GetPolygonCount(), 2);
    // A quadrilateral gives two triangles, here cut from vertex 0 to vertex 2; both start at
    // vertex 0 and stay counter-clockwise.
    EXPECT_EQ(outline(*out.GetPolygon(0)), (Points{{0, 0}, {10, 0}, {12, 8}}));
    EXPECT_EQ(outline(*out.GetPolygon(1)), (Points{{0, 0}, {12, 8}, {-1, 9}}));
    EXPECT_TRUE(allTagged(out, kRecord));
}

TEST(PolygonTriangles, DiagonalTests)
{
    CTaggedPolygonSet set;
    // An L: vertex 3 is reflex.
    const CComplexPolygon* l = addOutline(set, {{0, 0}, {20, 0}, {20, 10}, {10, 10}, {10, 20}, {0, 20}});
    struct Case {
        int32_t i, j;
        bool diagonal;
    };
    // Sides such as 0-1 and 5-0 are no diagonals. 2-4 runs outside the notch, 1-5 passes through
    // the reflex vertex at (10, 10), and 2-5 crosses the side between vertices 3 and 4. 0-3 holds
    // in either order.
    const Case cases[] = {{0, 1, false}, {0, 3, true}, {1, 3, true}, {2, 4, false}, {1, 5, false},
                          {3, 0, true},  {5, 0, false}, {2, 5, false}};
    for (const Case& c : cases) EXPECT_EQ(l->IsDiagonal(c.i, c.j), c.diagonal) << c.i << "-" << c.j;
    CTaggedPolygonSet out;
    std::unique_ptr<CComplexPolygon> first = out.NewPolygon(&out), second = out.NewPolygon(&out);
    // Both ends go into both pieces, so six vertices become four and four, 150 in area each. The
    // pieces start at vertex 0 even though 3 is passed first.
    l->SplitAtDiagonal(3, 0, *first, *second);
    EXPECT_EQ(outline(*first), (Points{{0, 0}, {10, 10}, {10, 20}, {0, 20}}));
    EXPECT_EQ(outline(*second), (Points{{0, 0}, {20, 0}, {20, 10}, {10, 10}}));
}

}  // namespace
