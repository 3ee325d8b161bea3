/*
 * Checks the plane geometry on x and z and the polygon operations that need such geometry:
 * orientation, containment, convexity, self-crossing, thinning and copying. The predicates are
 * tested on bare points, the polygons on outlines whose vertices lie in a set's pool, so the set's
 * tolerance decides which points are joined while an outline is built. The last test sets up a
 * complete view, replaces the screen line drawer with a recorder and compares what it caught with
 * separately projected vertices.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "platform/assertion.h"
#include "render/pipeline/engine_vertex.h"
#include "render/video/frame_bridge.h"
#include "render/video/frame_buffer.h"
#include "render/pipeline/graphics_util.h"
#include "render/pipeline/matrix_stack.h"
#include "render/images/color_tables.h"
#include "render/pipeline/view_transform.h"
#include "scenery/polygons/complex_polygon.h"
#include "scenery/polygons/complex_polygon_set.h"
#include "scenery/polygons/planar_predicates.h"
#include "polygon_test_support.h"
#include "support/mapped_frame.h"

using namespace polygon_test;

namespace {

SVector PointXZ(double x, double z) { return SVector(x, 0.0, z); }

TEST(PlanarPredicates, SegmentsCross)
{
    struct Case {
        SVector a, b, c, d;
        // Only a true crossing counts. Segments that share an end, overlap on one line or touch
        // within the tolerance do not cross, as with the end 0.0004 away from ab.
        bool cross;
    } cases[] = {
        {PointXZ(0, 0), PointXZ(2, 2), PointXZ(0, 2), PointXZ(2, 0), true},      // an X
        {PointXZ(0, 0), PointXZ(2, 0), PointXZ(2, 0), PointXZ(3, 1), false},     // meet at an endpoint
        {PointXZ(0, 0), PointXZ(2, 0), PointXZ(1, 0), PointXZ(3, 0), false},     // collinear overlap
        {PointXZ(0, 0), PointXZ(2, 0), PointXZ(1, 0.0004), PointXZ(1, 2), false},  // an end within the tolerance of ab
        {PointXZ(0, 0), PointXZ(2, 0), PointXZ(3, -1), PointXZ(3, 1), false},    // apart
    };
    for (const Case& c : cases) EXPECT_EQ(segmentsCross(c.a, c.b, c.c, c.d), c.cross);
}

TEST(PlanarPredicates, SegmentIntersectionAcceptsOnePercentBeyondTheEnd)
{
    // cd leans across the line of ab so that the x ranges overlap while the
    // crossing lies at crossingX, before or beyond the ends of ab (0..10).
    struct Case {
        // For a crossing at 10.09 with lean 0.09, cd runs from x 10.18 to 10.0 and so just reaches
        // the range of ab. The parameter is 1.009, within one percent of the end. At 10.2 it is
        // 1.02 and refused.
        double crossingX, lean;
        bool accepted;
    } cases[] = {{5.0, 0.0, true}, {10.09, 0.09, true}, {-0.09, 0.09, true}, {10.2, 0.2, false}, {-0.2, 0.2, false}};
    for (const Case& c : cases) {
        const double towardAb = c.crossingX > 5 ? -c.lean : c.lean;
        double t = 0;
        SVector point;
        const bool met = segmentIntersection(PointXZ(0, 0), PointXZ(10, 0), PointXZ(c.crossingX - towardAb, -1),
                                             PointXZ(c.crossingX + towardAb, 1), t, point);
        EXPECT_EQ(met, c.accepted) << c.crossingX;
        // The parameter and the point are filled in for a refused crossing too, as long as the x
        // ranges meet.
        EXPECT_NEAR(t, c.crossingX / 10.0, 1e-9) << c.crossingX;
        EXPECT_NEAR(point.x, c.crossingX, 1e-9) << c.crossingX;
    }
    double t = 0;
    SVector point;
    EXPECT_FALSE(segmentIntersection(PointXZ(0, 0), PointXZ(10, 0), PointXZ(10.5, -1), PointXZ(10.5, 1), t, point));  // ranges apart
    // With the ranges apart no crossing is worked out, and -1 marks the parameter as unset.
    EXPECT_EQ(t, -1.0);
}

TEST(PlanarPredicates, ParamAlongAndTurnAngle)
{
    EXPECT_DOUBLE_EQ(paramAlong(PointXZ(0, 0), PointXZ(4, 4), PointXZ(2, 2)), 0.5);
    // A segment without length has no direction to measure along, so the parameter is 0.
    EXPECT_DOUBLE_EQ(paramAlong(PointXZ(1, 1), PointXZ(1, 1), PointXZ(7, 7)), 0.0);
    // The angle is the change of direction at the middle point, positive for a turn to the left.
    EXPECT_NEAR(turnAngle(PointXZ(0, 0), PointXZ(1, 0), PointXZ(1, 1)), kPolygonPi / 2, 1e-9);
    EXPECT_NEAR(turnAngle(PointXZ(0, 0), PointXZ(1, 0), PointXZ(1, -1)), -kPolygonPi / 2, 1e-9);
    // Repeated points have fixed answers: pi when the first leg has no length, 0 when the second
    // has none.
    EXPECT_EQ(turnAngle(PointXZ(1, 0), PointXZ(1, 0), PointXZ(2, 2)), kPolygonPi);
    EXPECT_EQ(turnAngle(PointXZ(0, 0), PointXZ(1, 0), PointXZ(1, 0)), 0.0);
}

TEST(PlanarPredicates, LineIntersectionAndDistance)
{
    SVector point;
    ASSERT_TRUE(lineIntersection(PointXZ(0, 0), PointXZ(4, 4), PointXZ(0, 4), PointXZ(4, 0), point));
    EXPECT_NEAR(point.x, 2, 1e-12);
    EXPECT_NEAR(point.z, 2, 1e-12);
    // The second line rises by 0.0001 over 4, so lines that are only nearly parallel count as
    // parallel as well.
    EXPECT_FALSE(lineIntersection(PointXZ(0, 0), PointXZ(4, 0), PointXZ(0, 1), PointXZ(4, 1.0001), point));  // parallel
    EXPECT_FALSE(lineIntersection(PointXZ(0, 0), PointXZ(0, 4), PointXZ(1, 0), PointXZ(1, 4), point));       // both vertical
    double d = 0;
    EXPECT_TRUE(distanceToSegment(PointXZ(0, 0), PointXZ(10, 0), PointXZ(5, 3), d));
    EXPECT_NEAR(d, 3, 1e-12);
    // The foot of the perpendicular would be at x 12, beyond the end at 10, so there is no
    // distance to report. A segment without length is refused too.
    EXPECT_FALSE(distanceToSegment(PointXZ(0, 0), PointXZ(10, 0), PointXZ(12, 3), d));
    EXPECT_FALSE(distanceToSegment(PointXZ(1, 1), PointXZ(1, 1), PointXZ(12, 3), d));
}

TEST(PlanarPredicates, OutCodesAndRectangle)
{
    const SVector min = PointXZ(0, 0), max = PointXZ(10, 10);
    // Each side of the rectangle has its own bit, and a point beyond a corner combines two of
    // them: 1 stands for above the top z, 4 for beyond the largest x.
    EXPECT_EQ(outCode(PointXZ(5, 11), min, max), 1);
    EXPECT_EQ(outCode(PointXZ(-1, -1), min, max), 2 | 8);
    EXPECT_EQ(outCode(PointXZ(11, 5), min, max), 4);
    EXPECT_TRUE(segmentMeetsRectangle(PointXZ(-5, 5), PointXZ(15, 5), min, max));
    // This segment cuts the corner through (0,4) and (4,0), although both its ends lie outside.
    EXPECT_TRUE(segmentMeetsRectangle(PointXZ(-1, 5), PointXZ(5, -1), min, max));
    EXPECT_FALSE(segmentMeetsRectangle(PointXZ(-5, 11), PointXZ(15, 11), min, max));
    // The ends lie beyond different sides, so their codes share no bit and cannot rule the segment
    // out. It runs along x + z = -2 and passes outside the corner at (0,0).
    EXPECT_FALSE(segmentMeetsRectangle(PointXZ(-3, 1), PointXZ(1, -3), min, max));
}

TEST(ComplexPolygon, OrientationAndReversal)
{
    CComplexPolygonSet set;
    struct Case {
        Points outline;
        // 0 is clockwise, 1 counterclockwise and 2 an outline without area. Only the clockwise one
        // is changed, by reversing the whole list, so its last vertex becomes the first.
        int32_t orientation;
        Points afterMakeCounterClockwise;
    } cases[] = {
        {{{0, 0}, {0, 10}, {10, 10}, {10, 0}}, 0, {{10, 0}, {10, 10}, {0, 10}, {0, 0}}},
        {{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, 1, {{0, 0}, {10, 0}, {10, 10}, {0, 10}}},
        {{{0, 0}, {5, 5}, {10, 10}}, 2, {{0, 0}, {5, 5}, {10, 10}}},
    };
    for (const Case& c : cases) {
        CComplexPolygon* polygon = addOutline(set, c.outline);
        EXPECT_EQ(polygon->GetOrientation(), c.orientation);
        polygon->MakeCounterClockwise();
        EXPECT_EQ(outline(*polygon), c.afterMakeCounterClockwise);
    }
    EXPECT_DOUBLE_EQ(set.GetPolygon(0)->Area(), 100.0);
}

TEST(ComplexPolygon, RemoveCloseVerticesKeepsTheFirstOfEachCluster)
{
    CComplexPolygonSet set;
    set.SetTolerance(0.0);  // every point its own pool vertex
    CComplexPolygon* polygon = addOutline(set, {{0, 0}, {0.1, 0}, {10, 0}, {10, 10}, {0, 0.15}});
    // Raised only after the outline is built, otherwise the close points would already have been
    // joined in the pool.
    set.SetTolerance(0.2);
    polygon->RemoveCloseVertices();
    // (0.1,0) lies 0.1 from the first vertex and goes. So does (0,0.15), the last in the list: it
    // is close to the first vertex across the closing edge.
    EXPECT_EQ(outline(*polygon), (Points{{0, 0}, {10, 0}, {10, 10}}));
}

TEST(ComplexPolygon, ContainsRectangleRefusesOneAcrossANotch)
{
    CComplexPolygonSet set;
    // A U shape: the notch runs from x 4 to 6, z 5 upward.
    CComplexPolygon* u = addOutline(set, {{0, 0}, {10, 0}, {10, 10}, {6, 10}, {6, 5}, {4, 5}, {4, 10}, {0, 10}});
    EXPECT_TRUE(u->ContainsPoint(PointXZ(1, 6)));
    EXPECT_FALSE(u->ContainsPoint(PointXZ(5, 6)));
    EXPECT_TRUE(u->ContainsRectangle(PointXZ(1, 1), PointXZ(3, 3)));
    // All four corners lie inside the two arms of the U, so testing corners alone would accept the
    // rectangle; the notch between x 4 and 6 cuts through it.
    EXPECT_FALSE(u->ContainsRectangle(PointXZ(1, 6), PointXZ(9, 8)));
    int32_t reflex = -1;
    EXPECT_FALSE(u->IsConvex(reflex));
    // Vertex 4 at (6,5) is the first where the outline turns right; vertex 5 turns right too but
    // comes later.
    EXPECT_EQ(reflex, 4);
}

TEST(ComplexPolygon, SelfIntersectionAndValidity)
{
    CComplexPolygonSet set;
    CComplexPolygon* bowTie = addOutline(set, {{0, 0}, {10, 10}, {10, 0}, {0, 10}});
    CComplexPolygon* square = addOutline(set, {{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    EXPECT_TRUE(bowTie->SelfIntersects());
    EXPECT_FALSE(bowTie->IsValidCounterClockwise());
    EXPECT_FALSE(square->SelfIntersects());
    EXPECT_TRUE(square->IsValidCounterClockwise());
}

TEST(ComplexPolygon, CopyResolvesAgainstTheOtherOwner)
{
    CComplexPolygonSet set;
    CComplexPolygon* square = addOutline(set, {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, 7);
    square->SetUserIndex(3);
    std::unique_ptr<CComplexPolygon> copy = square->Clone();
    EXPECT_EQ(copy->GetPolygonSet(), &set);
    // The same pointers, not just equal coordinates: a clone stays with its set and shares the
    // vertices of the pool.
    EXPECT_EQ(copy->GetVertices(), square->GetVertices());
    EXPECT_EQ(copy->GetRecordIndex(), 7);
    EXPECT_EQ(copy->GetUserIndex(), 3);
    copy->Copy(*copy);  // itself: nothing happens
    EXPECT_EQ(copy->GetVertexCount(), 4);
}

// Records the screen lines the 3-D line drawer produces.
std::vector<std::array<int32_t, 4>> gPolygonLines;
// Takes the place of the screen line drawer. The signature has no room for a context, so the lines
// are collected in a global list that the test clears before drawing.
void recordLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1) { gPolygonLines.push_back({x0, y0, x1, y1}); }

// Projects through the view that is set at the time of the call and overwrites entry 0 of the
// vertex table, so it is used only after the drawing is done. The shift drops the 16 fraction bits
// to give whole pixels.
std::array<int32_t, 2> projected(const SComplexVertex& v)
{
    setVertexFromVector(0, v.x, v.y, v.z);
    return {gEngineVertices[0].sx >> 16, gEngineVertices[0].sy >> 16};
}

TEST(ComplexPolygon, DrawOutlineDrawsEveryEdgeOfALongOutline)
{
    // A view over a frame of 640 x 480 looking north from 1,000 ft south of
    // the origin and 500 ft up, so that the whole ring below is in view.
    test_support::MappedFrame frame(640, 480, 32);
    gFrameBuffer.projHalfWidth = 320 << 16;
    gFrameBuffer.projHalfHeight = -240 * 65536;
    gFrameBuffer.projCenterX = 320 << 16;
    gFrameBuffer.projCenterY = 240 << 16;
    fillReciprocalTable();
    buildSinCosTables();
    gZoom = 65536;
    buildViewMatrix(0, 0, 0);
    gModelEye = {0, 500 * 256, -1000 * 256};

    // 20,001 vertices need three runs of the vertex table: the edges between
    // runs and the closing edge must be drawn like all the others.
    CComplexPolygonSet set;
    // Neighbours on the ring are only about 0.03 apart (2 * pi * 100 / 20001), so the default
    // tolerance would join them and the ring would lose vertices.
    set.SetTolerance(0.0);
    std::unique_ptr<CComplexPolygon> ring = set.NewPolygon(&set);
    constexpr int kCount = 20001;
    for (int i = 0; i < kCount; ++i) {
        const double angle = 2 * M_PI * i / kCount;
        ring->AddPoint(100 * std::cos(angle), 100 * std::sin(angle));
    }
    auto previousLine = gScreenPrimitives.line;
    gScreenPrimitives.line = recordLine;
    gPolygonLines.clear();
    ring->DrawOutline();
    // Put back before the first assertion, which could leave the test early with the recorder
    // still installed.
    gScreenPrimitives.line = previousLine;

    // As many lines as vertices: each run must continue from the one before, and the outline must
    // be closed.
    ASSERT_EQ(gPolygonLines.size(), static_cast<size_t>(kCount));
    // Samples the first edge, the edges around 9997 and 19994 (twice 9997) where the runs join,
    // and edge 20000, which closes the ring back to vertex 0.
    for (int edge : {0, 9996, 9997, 9998, 19993, 19994, 19995, kCount - 1}) {
        const auto a = projected(*ring->GetVertex(edge));
        const auto b = projected(*ring->GetVertex((edge + 1) % kCount));
        const std::array<int32_t, 4> expected{a[0], a[1], b[0], b[1]};
        // The line may stand anywhere in the list, but its ends must be in outline order.
        EXPECT_NE(std::find(gPolygonLines.begin(), gPolygonLines.end(), expected), gPolygonLines.end()) << edge;
    }
}

}  // namespace
