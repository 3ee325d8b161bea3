/*
 * Checks polygon clipping against a view in which x and y may reach at most z either way, with a
 * far plane on request. A test places corners by index in the shared vertex array, hands the
 * clipper a list of those indices, and reads the shared output array and its count before the next
 * call fills them anew. A result of 0 comes with a polygon to read, 1 with an empty output.
 * Vertices made by a cut are told from original corners by an sx of -1.
 */
#include <gtest/gtest.h>

#include "render/pipeline/clipper.h"
#include "render/pipeline/engine_vertex.h"
#include "render/pipeline/pipeline.h"
#include "pipeline_test_support.h"

namespace {

using rendertest::placeVertex;

class Clipper : public ::testing::Test {
protected:
    void SetUp() override {
        rendertest::resetView();
        // Distance 0 turns the far plane off. The setting outlives a test, so one that sets it
        // would otherwise cut the polygons of the next.
        setFarClip(0);
    }
};

TEST_F(Clipper, CornerBeyondOneSideMakesAQuadrilateralOnThePlane) {
    placeVertex(0, 0, 0, 1000);
    placeVertex(1, 3000, 0, 1000);  // x > z
    placeVertex(2, 0, 500, 1000);
    const int32_t corners[] = {0, 1, 2};
    ASSERT_EQ(clipPolygon(3, corners), 0);
    // The outside corner goes and each of its two edges gains an intersection: 3 - 1 + 2 = 4.
    ASSERT_EQ(gClipOutputCount, 4);
    int onPlane = 0;
    for (int i = 0; i < 4; ++i) {
        const EngineVertex& v = gClipOutput[i];
        EXPECT_LE(v.x, v.z);
        if (v.sx == -1) {
            ++onPlane;
            // Exact equality, not a tolerance: a cut vertex has to lie on the plane itself, or the
            // limit x <= z could fail by a rounding step.
            EXPECT_EQ(v.x, v.z);
        }
    }
    EXPECT_EQ(onPlane, 2);
}

TEST_F(Clipper, TrivialRejectAndAcceptFromTheFlags) {
    struct Case {
        const char* name;
        int32_t xs[3];
        int result;
        int count;
    };
    const Case cases[] = {
        {"all beyond x > z", {2000, 3000, 2500}, 1, 0},
        {"inside", {0, 100, -100}, 0, 3},
        {"beyond different planes", {2000, -2000, 0}, 0, 5},  // cut by both: a pentagon
    };
    for (const Case& c : cases) {
        placeVertex(0, c.xs[0], 0, 1000);
        // The y values stay within 1000 either way, so x alone decides the outcome, and they
        // differ so that the triangle has an area.
        placeVertex(1, c.xs[1], 500, 1000);
        placeVertex(2, c.xs[2], -500, 1000);
        const int32_t corners[] = {0, 1, 2};
        EXPECT_EQ(clipPolygon(3, corners), c.result) << c.name;
        EXPECT_EQ(gClipOutputCount, c.count) << c.name;
    }
}

TEST_F(Clipper, SeventeenCornersFailEvenInView) {
    int32_t corners[17];
    for (int i = 0; i < 17; ++i) {
        // x runs from 0 to 16 at depth 1000, well in view, so the count must be tested before a
        // polygon is accepted unclipped. Sixteen corners pass that test: the zigzag below gets as
        // far as a different error.
        placeVertex(i, i, 0, 1000);
        corners[i] = i;
    }
    EXPECT_EQ(rendertest::renderErrorText([&] { clipPolygon(17, corners); }), "Too many poly verticies : 17");
    EXPECT_EQ(rendertest::renderErrorText([&] { clipPolygonAlt(17, corners); }), "Too many poly verticies : 17");
}

TEST_F(Clipper, FarPlaneCutsOnlyWhenSet) {
    placeVertex(0, 0, 0, 1000);
    placeVertex(1, 5000, 0, 3000);  // beyond x > z makes the polygon go through the passes
    placeVertex(2, 0, 100, 9000);
    const int32_t corners[] = {0, 1, 2};
    ASSERT_EQ(clipPolygon(3, corners), 0);
    int32_t farthest = 0;
    for (int i = 0; i < gClipOutputCount; ++i) farthest = std::max(farthest, gClipOutput[i].z);
    EXPECT_EQ(farthest, 9000);

    // The corners are not placed again, so the new distance has to take effect when clipping, not
    // when a vertex is set up.
    setFarClip(4000);
    ASSERT_EQ(clipPolygon(3, corners), 0);
    farthest = 0;
    for (int i = 0; i < gClipOutputCount; ++i) farthest = std::max(farthest, gClipOutput[i].z);
    // The cut is interpolated in whole numbers, so its depth may be off by one.
    EXPECT_NEAR(farthest, 4000, 1);
    EXPECT_GE(gClipOutputCount, 3);
}

TEST_F(Clipper, CornerOnThePlaneIsReplacedInPlace) {
    placeVertex(0, 1000, 0, 1000);  // exactly on x = z: no flag
    placeVertex(1, 4000, 300, 2000);
    placeVertex(2, 0, 200, 1000);
    // The sx field also carries the clip flags. This checks the precondition that the corner
    // counts as inside, since a flagged one would test an ordinary cut.
    ASSERT_EQ(static_cast<uint32_t>(gEngineVertices[0].sx) & kClipFlagged, 0u);
    const int32_t corners[] = {0, 1, 2};
    ASSERT_EQ(clipPolygon(3, corners), 0);
    bool sawReplacement = false;
    for (int i = 0; i < gClipOutputCount; ++i) {
        const EngineVertex& v = gClipOutput[i];
        // Position alone cannot tell the replacement from the original, as both are at 1000, 0,
        // 1000; only sx differs.
        if (v.sx == -1 && v.x == 1000 && v.z == 1000 && v.y == 0) sawReplacement = true;
        EXPECT_FALSE(v.x == 1000 && v.z == 1000 && v.sx != -1) << "the original corner survived";
    }
    EXPECT_TRUE(sawReplacement);
}

TEST_F(Clipper, CornersBehindTheEyeAreCutAndZeroDepthClamped) {
    placeVertex(0, 0, 0, -500);
    placeVertex(1, 300, 0, 1000);
    placeVertex(2, -300, 100, 1000);
    const int32_t corners[] = {0, 1, 2};
    ASSERT_EQ(clipPolygon(3, corners), 0);
    for (int i = 0; i < gClipOutputCount; ++i) {
        const EngineVertex& v = gClipOutput[i];
        EXPECT_GE(v.z, 1);
        EXPECT_LE(std::abs(v.x), v.z);
        EXPECT_LE(std::abs(v.y), v.z);
    }
    // An intersection on z = 0 (the segment through the eye) becomes z = 1, x = y = 0.
    placeVertex(3, 0, 0, -1000);
    // Corners 3 and 4 both have x = y = 0, so the edge between them meets the side planes where z
    // is 0, a depth a perspective division cannot use.
    placeVertex(4, 0, 0, 1000);
    placeVertex(5, 100, 50, 1000);
    const int32_t through[] = {3, 4, 5};
    ASSERT_EQ(clipPolygon(3, through), 0);
    bool clamped = false;
    for (int i = 0; i < gClipOutputCount; ++i)
        if (gClipOutput[i].z == 1 && gClipOutput[i].x == 0 && gClipOutput[i].y == 0) clamped = true;
    EXPECT_TRUE(clamped);
}

TEST_F(Clipper, AZigZagRunsOutOfNewVertices) {
    // Sixteen corners alternately either side of x = z need sixteen intersections.
    int32_t corners[16];
    for (int i = 0; i < 16; ++i) {
        // Edges run between x = 500 and x = 1500 and cross x = z = 1000, including the closing
        // edge from corner 15 to corner 0. The y values go from -800 to 700, so no other plane
        // cuts.
        placeVertex(i, (i % 2) ? 1500 : 500, -800 + 100 * i, 1000);
        corners[i] = i;
    }
    EXPECT_EQ(rendertest::renderErrorText([&] { clipPolygon(16, corners); }), "Ran out of clipped verts!");
    // The coloured-light clipper has no pool: it clips the same polygon.
    EXPECT_EQ(clipPolygonAlt(16, corners), 0);
    // Eight corners stay and sixteen cuts join them, 24 by plain count, so the output may be
    // longer than the largest input.
    EXPECT_GT(gClipOutputCountAlt, 16);
}

TEST_F(Clipper, EdgeIntersectionsInterpolateEveryAttribute) {
    EngineVertex a{}, b{}, out{};
    a.x = 0; a.z = 1000; a.u = 0; a.v = 1000; a.shade = 256; a.fog = 0; a.green = 0; a.blue = 100;
    b.x = 3000; b.z = 1000; b.u = 3000 << 8; b.v = 4000; b.shade = 4352; b.fog = 30000; b.green = 3000; b.blue = 400;
    // The distance to the plane, z - x, is 1000 at a and -2000 at b, hence t = 1000 / (1000 +
    // 2000). Attributes with a nonzero start, such as v = 1000 + 3000 / 3 = 2000, show that a's
    // value is included.
    clipEdgeXMax(a, b, out);  // t = 1000 / 3000
    EXPECT_EQ(out.x, out.z);
    EXPECT_EQ(out.z, 1000);
    EXPECT_EQ(out.sx, -1);
    EXPECT_NEAR(out.u, 1000 << 8, 1);
    EXPECT_NEAR(out.v, 2000, 1);
    EXPECT_NEAR(out.shade, 256 + 4096 / 3, 1);
    EXPECT_NEAR(out.fog, 10000, 1);
    EXPECT_NEAR(out.green, 1000, 1);
    EXPECT_NEAR(out.blue, 200, 1);
}

}  // namespace

namespace {

TEST_F(Clipper, EachPlaneCutsItsOwnCorner) {
    struct Case {
        const char* plane;
        int32_t x, y, z;  // the one corner outside
        int32_t farClip;
        bool (*onPlane)(const EngineVertex&);
    } cases[] = {
        {"x = z", 3000, 0, 1000, 0, [](const EngineVertex& v) { return v.x == v.z; }},
        {"x = -z", -3000, 0, 1000, 0, [](const EngineVertex& v) { return v.x == -v.z; }},
        {"y = z", 0, 3000, 1000, 0, [](const EngineVertex& v) { return v.y == v.z; }},
        {"y = -z", 0, -3000, 1000, 0, [](const EngineVertex& v) { return v.y == -v.z; }},
        {"z = far", 0, 0, 9000, 5000, [](const EngineVertex& v) { return std::abs(v.z - 5000) <= 1; }},
    };
    for (const Case& c : cases) {
        setFarClip(c.farClip);
        placeVertex(0, -200, -200, 1000);
        placeVertex(1, 200, 200, 1000);
        // The corner under test, the one that lies beyond the plane of the case.
        placeVertex(2, c.x, c.y, c.z);
        // The far plane is only tried once some corner needs the side planes.
        placeVertex(3, 0, 0, c.farClip ? -10 : 1000);
        const int32_t corners[] = {0, 1, 2, 3};
        ASSERT_EQ(clipPolygon(4, corners), 0) << c.plane;
        int cut = 0;
        for (int i = 0; i < gClipOutputCount; ++i)
            if (gClipOutput[i].sx == -1 && c.onPlane(gClipOutput[i])) ++cut;
        // A closed outline that leaves through a plane must come back through it, so at least two
        // cuts lie there.
        EXPECT_GE(cut, 2) << c.plane;
        for (int i = 0; i < gClipOutputCount; ++i) {
            const EngineVertex& v = gClipOutput[i];
            EXPECT_TRUE(std::abs(v.x) <= v.z && std::abs(v.y) <= v.z) << c.plane;
            if (c.farClip) {
                EXPECT_LE(v.z, c.farClip + 1) << c.plane;
            }
        }
    }
}

}  // namespace
