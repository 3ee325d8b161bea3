/*
 * Checks the renderer's helpers for rounding, command lists, texture coordinates, debug boxes,
 * projected sizes and segment clipping. The fixture sets up a small frame with the eye at z =
 * -5000, and the tests then read results from return values or from globals such as
 * gEngineVertices. For the box test, drawing callbacks are swapped for recorders that fill gLabels
 * and gDepthLines, and the saved callbacks are put back at the end.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "render/video/frame_bridge.h"
#include "render/pipeline/graphics_util.h"
#include "render/pipeline/matrix_stack.h"
#include "render/mrgl/mrgl.h"
#include "render/pipeline/pipeline.h"
#include "render/images/texture_cache.h"
#include "scene_fixture.h"

namespace {

class GraphicsUtil : public scene::SceneTest {
protected:
    void SetUp() override {
        scene::SceneTest::SetUp();
        frame(32, 64, 48);
        lookFrom(0, 0, -5000);
    }
};

TEST(FastRounding, FloorAndCeil) {
    // The last case is beyond the 32-bit integers, yet a double still holds its half exactly.
    struct Case {
        double value, floor, ceil;
    } cases[] = {{-0.5, -1.0, 0.0}, {2.0, 2.0, 2.0}, {2.5, 2.0, 3.0}, {-3.0, -3.0, -3.0}, {1e15 + 0.5, 1e15, 1e15 + 1}};
    for (const Case& c : cases) {
        EXPECT_EQ(fastFloor(c.value), c.floor) << c.value;
        EXPECT_EQ(fastCeil(c.value), c.ceil) << c.value;
    }
    EXPECT_FALSE(std::signbit(fastCeil(0.25)));
    // A mode left rounding upward would give 3; to nearest, the tie goes to the even 2.
    EXPECT_EQ(std::nearbyint(2.5), 2.0);  // the rounding mode is back to nearest
}

TEST_F(GraphicsUtil, ListSizeAndCopy) {
    int32_t only[] = {MRGL_RETURN};
    EXPECT_EQ(mrglListSize(only), 4);
    int32_t stream[] = {MRGL_MAGNIFY, 65536, MRGL_VLIST, 0, 1, 1, 2, 3, MRGL_COLOR, 4, MRGL_RETURN};
    // Eleven words of four bytes, the closing MRGL_RETURN included.
    EXPECT_EQ(mrglListSize(stream), 44);
    int32_t* copy = copyMrgl(stream);
    EXPECT_EQ(std::vector<int32_t>(copy, copy + 11), std::vector<int32_t>(stream, stream + 11));
    // The copy belongs to the caller and is an array.
    delete[] copy;
}

// Coordinates span 0 to 256 in 16.16 fixed point whatever the texture's side, so two texels are
// 512 / side: 16 for a side of 32, and the far edge is 256 - 16 = 240. A side of 0 gets the inset
// that a side of 16 would.
TEST_F(GraphicsUtil, QuadTextureCoordinatesInsetByTwoTexels) {
    struct Case {
        int side;
        int32_t edge, far;
    } cases[] = {{32, 16, 240}, {64, 8, 248}, {128, 4, 252}, {256, 2, 254}, {0, 32, 224}};
    for (const Case& c : cases) {
        gActiveTexture.side = c.side;
        setQuadTextureCoords(0, 1, 2, 3);
        EXPECT_EQ(gEngineVertices[0].u, c.edge << 16) << c.side;
        EXPECT_EQ(gEngineVertices[0].v, c.far << 16);
        EXPECT_EQ(gEngineVertices[1].u, c.far << 16);
        EXPECT_EQ(gEngineVertices[2].v, c.edge << 16);
        EXPECT_EQ(gEngineVertices[3].u, c.edge << 16);
        EXPECT_EQ(gEngineVertices[3].v, c.edge << 16);
    }
}

std::vector<std::string> gLabels;
int gDepthLines = 0;
// Stands in for the text callback and keeps text and colour, not the position.
void label(int32_t, int32_t, const char* text, int32_t colour) {
    gLabels.push_back(std::string(text) + ":" + std::to_string(colour));
}
void depthLine(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) { ++gDepthLines; }

TEST_F(GraphicsUtil, BoxCornersEdgesAndLabels) {
    const SScreenPrimitives saved = gScreenPrimitives;
    gScreenPrimitives.stringColored = label;
    gScreenPrimitives.lineZ = depthLine;
    gLabels.clear();
    gDepthLines = 0;
    gCurrentColour = 7;
    drawBox3D({-100, -100, -100}, {100, 100, 100}, -1);
    EXPECT_EQ(gCurrentColour, 7);  // -1 keeps the current colour
    // Depth is measured from the eye at -5000, so the corner at z = 100 lies at 5100 and the one
    // at -100 at 4900.
    EXPECT_EQ(gEngineVertices[6].z, 5100);
    EXPECT_EQ(gEngineVertices[0].z, 4900);
    EXPECT_EQ(gDepthLines, 19);  // six polylines of three lines and one of one
    EXPECT_EQ(gLabels, (std::vector<std::string>{"min:0", "max:0"}));
    gLabels.clear();
    drawBox3D({5, 5, 5}, {5, 5, 5}, 3);  // a point: degenerate lines, both labels
    EXPECT_EQ(gCurrentColour, 3);
    EXPECT_EQ(gLabels.size(), 2u);
    gScreenPrimitives = saved;
}

TEST_F(GraphicsUtil, ScreenSizes) {
    // Half-height -23 x 65536 at 64 x 48: a size of 1000 at distance 2000.
    EXPECT_EQ(screenScaleAtDistance(2000, 1000), (23 * 65536 * int64_t{1000}) / (2000 * 65536));
    gModelEye = {0, 0, 0};
    EXPECT_EQ(projectedSizeAtPoint(65536, 0, 0, 31 * 65536), (int64_t{65536} * (31 << 16) / (31 * 65536)) >> 16);
    EXPECT_EQ(projectedSizeOfVector(1.0f, 0.0f, 0.0f, 31.0f), 1);
}

TEST_F(GraphicsUtil, SegmentVisibility) {
    EngineVertex a{}, b{};
    a.x = -3000;
    a.z = 1000;
    b.x = 3000;
    b.z = 1000;
    EXPECT_EQ(clipSegment3D(a, b), 1);
    // The view's sides lie where |x| equals z, so at depth 1000 both ends are moved in place to
    // -1000 and 1000.
    EXPECT_EQ(a.x, -1000);
    EXPECT_EQ(b.x, 1000);
    a = {};
    b = {};
    a.z = -5;
    b.z = -50;
    // Both ends are behind the eye, so nothing is left to draw.
    EXPECT_EQ(clipSegment3D(a, b), 0);
}

}  // namespace
