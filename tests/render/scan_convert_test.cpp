// Edge set-up and the row walk, with a span routine that records its calls.
#include <gtest/gtest.h>

#include <vector>

#include "render/pipeline/clipper.h"
#include "render/video/frame_buffer.h"
#include "render/pipeline/pipeline.h"
#include "render/pipeline/scan_convert.h"
#include "render/pipeline/span_fill.h"
#include "scene_fixture.h"

namespace {

// One recorded span; both x values are in 16.16 fixed point, so tests shift right by 16 to get a
// pixel column.
struct SSpanCall {
    int row;
    int32_t leftX, rightX;
};
// Global because the span routine is a plain function pointer and has no way to carry a context.
std::vector<SSpanCall> gCalls;

// Copies the x values at once, since the edges are passed by reference and move on with each row.
// Nothing is drawn.
void recordSpan(int row, const SEdge& left, const SEdge& right) {
    gCalls.push_back({row, left.value[kEdgeX], right.value[kEdgeX]});
}

// Converts pixel positions to 16.16, so 4.0 becomes 262144. z must not be 0, as the reciprocal
// divides by it.
EngineVertex screenVertex(double x, double y, int32_t z = 1000) {
    EngineVertex v{};
    v.sx = static_cast<int32_t>(x * 65536.0);
    v.sy = static_cast<int32_t>(y * 65536.0);
    v.z = z;
    v.rz = INT32_MAX / z;
    return v;
}

class ScanConvert : public scene::SceneTest {
protected:
    void SetUp() override {
        scene::SceneTest::SetUp();
        frame(32, 64, 64);
        gCalls.clear();
        // Installed after frame(); the row 1200 test calls frame() again and so sets the recorder
        // again.
        gSpanRoutine = recordSpan;
        gTextureMode = 0;
    }
};

TEST_F(ScanConvert, SideFromRowTenToTwentyStartsAlmostOneStepIn) {
    EngineVertex top = screenVertex(4.0, 10.0), bottom = screenVertex(14.0, 20.0);
    top.u = 0;
    bottom.u = 10 << 16;
    SEdge e;
    // The lower vertex is given first: buildEdge sorts the two ends by y itself.
    ASSERT_TRUE(buildEdge(bottom, top, e));
    EXPECT_EQ(e.firstRow, 10);
    EXPECT_EQ(e.lastRow, 20);
    // The reciprocal of the height truncates to 6553, so ten pixels over ten rows give a step of
    // 65530, slightly under one. The start is moved in by 65535/65536 of a step: x begins at
    // 262144 + 65529.
    const int32_t step = static_cast<int32_t>((int64_t{10 << 16} * (0xFFFFFFFFu / (10u << 16))) >> 16);
    EXPECT_EQ(e.step[kEdgeX], step);
    EXPECT_EQ(e.value[kEdgeX], (4 << 16) + static_cast<int32_t>((int64_t{step} * 65535) >> 16));
    EXPECT_EQ(e.value[kEdgeU], static_cast<int32_t>((int64_t{step} * 65535) >> 16));
    // Both ends lie in row 7, so the side crosses no row boundary and no edge is built.
    EXPECT_FALSE(buildEdge(screenVertex(1.0, 7.2), screenVertex(30.0, 7.9), e));
}

TEST_F(ScanConvert, TriangleWithinOnePixelRowDrawsNothing) {
    EngineVertex v[3] = {screenVertex(2, 5.1), screenVertex(30, 5.5), screenVertex(10, 5.9)};
    rasterizeClipped(v, 3);
    EXPECT_TRUE(gCalls.empty());
}

TEST_F(ScanConvert, RowsWalkTopToBottomBetweenTheSides) {
    EngineVertex v[3] = {screenVertex(10, 10), screenVertex(30, 20), screenVertex(10, 30)};
    rasterizeClipped(v, 3);
    // The last row is exclusive: 10 to 30 gives rows 10 to 29.
    ASSERT_EQ(gCalls.size(), 20u);
    for (size_t i = 0; i < gCalls.size(); ++i) EXPECT_EQ(gCalls[i].row, 10 + static_cast<int>(i));
    EXPECT_EQ(std::min(gCalls[9].leftX, gCalls[9].rightX) >> 16, 10);  // edges come in table order
    // Call 9 is row 19, just above the corner at x 30. The right side gains a little under two
    // pixels a row and has reached about 29.998, so it truncates to 29.
    EXPECT_EQ(std::max(gCalls[9].leftX, gCalls[9].rightX) >> 16, 29);
}

TEST_F(ScanConvert, NothingIsDrawnAtOrBelowRow1200) {
    frame(32, 8, 1200);
    gSpanRoutine = recordSpan;
    // The triangle reaches down to row 1300, past the frame's 1200 rows; the walk has to stop
    // after row 1199.
    EngineVertex v[3] = {screenVertex(1, 1190), screenVertex(6, 1250), screenVertex(1, 1300)};
    rasterizeClipped(v, 3);
    ASSERT_FALSE(gCalls.empty());
    EXPECT_EQ(gCalls.front().row, 1190);
    EXPECT_EQ(gCalls.back().row, 1199);
}

TEST_F(ScanConvert, ScreenCullingDropsOnlyWhenEveryFanTriangleFacesAway) {
    gCullingMode = 1;
    // A bow-tie quadrilateral: the first fan triangle faces the viewer, the second does not.
    EngineVertex mixed[4] = {screenVertex(10, 10), screenVertex(20, 10), screenVertex(10, 20), screenVertex(20, 20)};
    const EngineVertex* corners[4] = {&mixed[0], &mixed[1], &mixed[2], &mixed[3]};
    const bool first = screenWindingVisible(corners, 3);
    // The second triangle of the fan shares corner 0. Its winding is opposite to the first, and
    // one visible triangle is enough to keep the whole polygon.
    const EngineVertex* second[3] = {&mixed[0], &mixed[2], &mixed[3]};
    EXPECT_NE(first, screenWindingVisible(second, 3));
    EXPECT_TRUE(screenWindingVisible(corners, 4));
    rasterizeClipped(mixed, 4);
    EXPECT_FALSE(gCalls.empty());

    gCalls.clear();
    EngineVertex tri[3] = {screenVertex(10, 10), screenVertex(20, 20), screenVertex(30, 10)};
    const EngineVertex* t[3] = {&tri[0], &tri[1], &tri[2]};
    EngineVertex away[3] = {tri[2], tri[1], tri[0]};
    const bool forward = screenWindingVisible(t, 3);
    // The test asks which winding counts as visible and draws the other one, so it does not depend
    // on the sign convention.
    rasterizeClipped(forward ? away : tri, 3);
    EXPECT_TRUE(gCalls.empty());
    // Culling is a global setting, so it is switched off again for later tests.
    gCullingMode = 0;
}

TEST_F(ScanConvert, PerspectiveModesDivideBackAtTheSpanEnds) {
    // Mode 5 on a polygon with corners at depths 1000 and 4000: after the
    // preparation and the span's division, each end has its own u again.
    EngineVertex v[2] = {screenVertex(0, 0, 1000), screenVertex(0, 0, 4000)};
    v[0].u = 100 << 16;
    v[1].u = 200 << 16;
    prepareTextureMode(v, 2, 5);
    EXPECT_EQ(v[0].z, 1 << 24);
    // Depth becomes the nearest depth divided by the vertex's own, in units of 1 << 24: the near
    // corner gets exactly one, the far one 1000 / 4000, a quarter. Since u is scaled by the same
    // factor, 200 is carried as 50, and dividing by the new z brings 200 back.
    EXPECT_EQ(v[1].z, (int64_t{1000} << 24) / 4000);
    EXPECT_EQ(static_cast<int32_t>((int64_t{v[1].u} << 24) / v[1].z), 200 << 16);
}

}  // namespace
