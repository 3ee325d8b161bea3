// Drawing state, lighting, visibility, sorted polygons and 3-D lines.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "render/video/frame_bridge.h"
#include "render/pipeline/matrix_stack.h"
#include "render/mrgl/mrgl.h"
#include "render/pipeline/pipeline.h"
#include "render/pipeline/scan_convert.h"
#include "render/pipeline/span_fill.h"
#include "render/images/texture_cache.h"
#include "render/pipeline/view_transform.h"
#include "scene_fixture.h"

namespace {

class Pipeline : public scene::SceneTest {
protected:
    void SetUp() override {
        scene::SceneTest::SetUp();
        frame(32, 64, 48);
        lookFrom(0, 0, 0);
    }
};

TEST_F(Pipeline, FacetVisibility) {
    gFacetCounter = 0;
    gModelEye = {0, 0, -5000};
    EXPECT_TRUE(facetVisible({0, 0, 0, 0}));
    EXPECT_TRUE(facetVisible({0, 0, -65535, 0}));
    EXPECT_FALSE(facetVisible({0, 0, 65535, 0}));
    // The distance is sign-extended and compared with the 64-bit dot product.
    EXPECT_FALSE(facetVisible({0, 0, -65535, 65535 * 5000}));
    EXPECT_TRUE(facetVisible({0, 0, -65535, 65535 * 4999}));
    gCullingMode = 1;
    EXPECT_TRUE(facetVisible({0, 0, 65535, 0}));
    gCullingMode = 0;
    EXPECT_EQ(gFacetCounter, 6);
}

TEST_F(Pipeline, ShadeLevelsAtTheEndsOfTheRange) {
    setLightVector(0, -65535, 0);
    setAmbientLight(65535);
    EXPECT_EQ(shadeFromNormal({0, -65535, 0}), 4351);
    EXPECT_EQ(shadeFromNormal({0, 65535, 0}), 4351);
    setAmbientLight(0);
    EXPECT_EQ(shadeFromNormal({0, -65535, 0}), 256);  // the light is behind the facet
    EXPECT_EQ(shadeFromNormal({0, 65535, 0}), 256 + 65534 / 16);
    setAmbientLight(-5);
    EXPECT_EQ(getAmbientLight(), 0);
    setAmbientLight(70000);
    EXPECT_EQ(getAmbientLight(), 65535);
}

TEST_F(Pipeline, SpecularHighlightStartsAbove48000) {
    // Light across the normal (no diffuse), the eye along +x: s = light.x x 65535 >> 16.
    setAmbientLight(8192);
    setSpecular(1);
    setLightingWeights(65536, 65536);
    gModelEye = {1 << 20, 0, 0};
    setLightVector(48000, 0, 0);
    EXPECT_EQ(shadeNormalSpecular({0, 65535, 0}), 8192 / 16 + 256);
    setLightVector(48001, 0, 0);
    int64_t h = 48001;
    for (int i = 0; i < 5; ++i) h = (h * h) >> 16;
    EXPECT_EQ(shadeNormalSpecular({0, 65535, 0}), static_cast<int32_t>((h + 8192) / 16 + 256));
    setSpecular(0);
    setLightingWeights(32768, 65536);
    EXPECT_EQ(shadeNormalSpecular({0, 65535, 0}), 4096 / 16 + 256);
}

TEST_F(Pipeline, TranslucencyIsTheHighByteClamped) {
    struct Case {
        int32_t value, expected;
    } cases[] = {{65535, 255}, {32768, 128}, {255, 0}, {-1, 0}, {-70000, 0}, {1 << 20, 255}};
    for (const Case& c : cases) {
        setTranslucency(c.value);
        EXPECT_EQ(gTranslucency, c.expected) << c.value;
    }
}

TEST_F(Pipeline, FlatColourOfModelAndFixedColours) {
    EXPECT_EQ(shadedColor(-37, 2000), 0x25252525u);
    // Model colour 0 is palette 255 (white): at full shade the light table's row 16 keeps it.
    const uint32_t full = shadedColor(0, 4351);
    EXPECT_EQ(full & 0xFF, gLightTable[16 * 256 + gColorMap[colorMapIndex(255, 255, 255)]]);
    EXPECT_EQ(full, 0x01010101u * (full & 0xFF));
    EXPECT_EQ(unshadedColorIndex(3), 4);
    EXPECT_EQ(unshadedColorIndex(-200), 200);
}

TEST_F(Pipeline, SortedListTakesAtMostFourCornersAnd2500Entries) {
    for (int i = 0; i < 5; ++i) setVertex(i, {i * 10, 0, 1000});
    const int32_t corners[5] = {0, 1, 2, 3, 4};
    beginSortedPolygons();
    addSortedPolygon(5, corners);  // five corners: drawn at once
    EXPECT_EQ(sortedPolygonCount(), 0);
    for (int i = 0; i < kSortedListSize; ++i) addSortedPolygon(3, corners);
    EXPECT_EQ(sortedPolygonCount(), kSortedListSize);
    const int32_t before = gPolygonCounter;
    addSortedPolygon(3, corners);  // the 2501st: drawn at once
    EXPECT_EQ(sortedPolygonCount(), kSortedListSize);
    EXPECT_GE(gPolygonCounter, before);
    gBlendMode = 1;
    flushSortedPolygons();
    EXPECT_EQ(sortedPolygonCount(), 0);
    EXPECT_FALSE(sortedPolygonsCollecting());
    EXPECT_EQ(gBlendMode, 0);
}

int gLines = 0;
void countLine(int32_t, int32_t, int32_t, int32_t) { ++gLines; }

TEST_F(Pipeline, ThreeDLinesClipOrVanish) {
    gScreenPrimitives.line = countLine;
    gLines = 0;
    setVertex(0, {2000, 0, 1000});  // both beyond x > z
    setVertex(1, {3000, 100, 1000});
    draw3DLine(gEngineVertices[0], gEngineVertices[1]);
    EXPECT_EQ(gLines, 0);
    setVertex(2, {-3000, 0, 1000});  // across the view: clipped to both sides
    draw3DLine(gEngineVertices[0], gEngineVertices[2]);
    EXPECT_EQ(gLines, 1);
    EXPECT_EQ(gEngineVertices[kLineScratchA].x, gEngineVertices[kLineScratchA].z);
    EXPECT_EQ(gEngineVertices[kLineScratchB].x, -gEngineVertices[kLineScratchB].z);
    setVertex(3, {0, 0, -1000});  // behind the eye
    setVertex(4, {0, 0, -10});
    draw3DLine(gEngineVertices[3], gEngineVertices[4]);
    EXPECT_EQ(gLines, 1);
    gScreenPrimitives.line = nullptr;
}

TEST_F(Pipeline, MainAndAltPathsDrawTheSamePlainPolygon) {
    lookFrom(0, 0, -3000);
    gColor = 255;
    std::vector<uint8_t> frames[2];
    for (int path = 0; path < 2; ++path) {
        std::fill(pixels_.begin(), pixels_.end(), 0);
        const std::vector<std::array<int32_t, 3>> p = {{-1000, -1000, 0}, {-1000, 1000, 0}, {1000, 1000, 0}};
        for (int i = 0; i < 3; ++i) setVertex(i, {p[i][0], p[i][1], p[i][2]});
        const int32_t corners[3] = {0, 1, 2};
        gDrawFlags = 0;
        gTextureMode = 0;
        selectSpanRoutine();
        if (path == 0) drawPolygon(3, corners);
        else drawPolygonAlt(3, corners);
        size_t lit = 0;
        for (uint8_t b : pixels_) lit += b != 0;
        EXPECT_GT(lit, 100u) << path;
        frames[path] = pixels_;
    }
    EXPECT_TRUE(frames[0] == frames[1]);
}

}  // namespace

namespace {

// Three opaque-keyed quads covering the whole view, each with its own solid
// texture, collected out of depth order: the nearest must be drawn last.
TEST_F(Pipeline, SortedPolygonsDrawFarthestFirst) {
    const uint8_t red[3] = {250, 0, 0}, green[3] = {0, 250, 0}, blue[3] = {0, 0, 250};
    writeCheckerTexture("r.raw", 64, red, red);
    writeCheckerTexture("g.raw", 64, green, green);
    writeCheckerTexture("b.raw", 64, blue, blue);
    auto select = [](const char* name) {
        int32_t record[6] = {MRGL_TEXTURE, 0, 0, 0, 0, 0};
        std::memcpy(record + 2, name, std::strlen(name));
        mrglTexture(reinterpret_cast<uint8_t*>(record));
    };
    struct Quad {
        int32_t z;
        const char* texture;
    };
    auto draw = [&](const std::vector<Quad>& quads) {
        std::fill(pixels_.begin(), pixels_.end(), 0);
        clearZBufferRows();  // the sorted polygons are depth-tested too
        beginSortedPolygons();
        for (const Quad& q : quads) {
            const int32_t h = q.z / 2;
            const SIntVector corners[4] = {{-h, -h, q.z}, {-h, h, q.z}, {h, h, q.z}, {h, -h, q.z}};
            for (int i = 0; i < 4; ++i) {
                setVertex(i, corners[i]);
                gEngineVertices[i].fog = 0;  // opacity 65535 once the list inverts it
                gEngineVertices[i].shade = 4351;
            }
            select(q.texture);
            const int32_t indices[4] = {0, 1, 2, 3};
            addSortedPolygon(4, indices);
        }
        flushSortedPolygons();
        uint32_t centre;
        std::memcpy(&centre, &pixels_[(static_cast<size_t>(height_ / 2) * width_ + width_ / 2) * 4], 4);
        return centre;
    };
    const uint32_t three = draw({{1000, "r.raw"}, {3000, "g.raw"}, {2000, "b.raw"}});
    EXPECT_GT(three >> 16 & 0xFF, 200u);  // red, the nearest
    const uint32_t two = draw({{3000, "g.raw"}, {2000, "b.raw"}});
    EXPECT_GT(two & 0xFF, 200u);  // blue, nearer than green
    EXPECT_LT(two >> 8 & 0xFF, 10u);
}

}  // namespace

namespace {

// A floor 500 units below the eye, receding from 1000 to 4000 units ahead,
// textured with 2 x 2 checks: its middle, 2500 ahead, is where the far red
// checks meet the near blue ones (v = 128). Spans of texture mode 1 put that
// line where the middle is seen once the perspective level reaches half of
// its range and the depth keys are reciprocal depths; else halfway between
// the floor's edges on the screen.
TEST_F(Pipeline, HighPerspectiveLevelsCorrectTexturedSpans) {
    frame(32, 160, 120);
    lookFrom(0, 0, 0);
    const uint8_t red[3] = {250, 0, 0}, blue[3] = {0, 0, 250};
    writeCheckerTexture("floor.raw", 32, red, blue);
    int32_t record[6] = {MRGL_TEXTURE, 0, 0, 0, 0, 0};
    std::memcpy(record + 2, "floor.raw", 9);
    const SIntVector corners[4] = {{-800, -500, 4000}, {800, -500, 4000}, {800, -500, 1000}, {-800, -500, 1000}};
    const int32_t uv[4][2] = {{0, 0}, {256, 0}, {256, 256}, {0, 256}};
    setVertex(5, {0, -500, 2500});
    const int middleRow = gEngineVertices[5].sy >> 16;
    setVertex(5, {0, -500, 1000});
    const int nearRow = gEngineVertices[5].sy >> 16;
    setVertex(5, {0, -500, 4000});
    const int farRow = gEngineVertices[5].sy >> 16;
    ASSERT_GE(std::abs((nearRow + farRow) / 2 - middleRow), 5);

    // The first row of the second colour down the column a little left of the middle.
    auto lineRow = [&](int32_t level, int32_t linearDepth) {
        std::fill(pixels_.begin(), pixels_.end(), 0);
        for (int i = 0; i < 4; ++i) {
            setVertex(i, corners[i]);
            gEngineVertices[i].u = uv[i][0] << 16;
            gEngineVertices[i].v = uv[i][1] << 16;
            gEngineVertices[i].shade = 4351;
            gEngineVertices[i].fog = 0;
        }
        mrglTexture(reinterpret_cast<uint8_t*>(record));
        gDrawFlags = kDrawTextured;
        gTextureMode = 1;
        gLinearDepth = linearDepth;
        setPerspectiveLevel(level);
        selectSpanRoutine();
        const int32_t indices[4] = {0, 1, 2, 3};
        drawPolygon(4, indices);
        gLinearDepth = 0;
        setPerspectiveLevel(0);
        const int column = width_ / 2 - 10;
        int previous = -1;
        for (int row = 0; row < height_; ++row) {
            uint32_t pixel;
            std::memcpy(&pixel, &pixels_[(static_cast<size_t>(row) * width_ + column) * 4], 4);
            const int colour = (pixel >> 16 & 0xFF) > 200 ? 1 : (pixel & 0xFF) > 200 ? 2 : 0;
            if (colour == 0) continue;
            if (previous > 0 && colour != previous) return row;
            previous = colour;
        }
        return -1;
    };
    const int affine = lineRow(0, 0);
    EXPECT_NEAR(affine, (nearRow + farRow) / 2, 1);
    EXPECT_EQ(lineRow(kPerspectiveLevelCorrected - 1, 0), affine);
    EXPECT_NEAR(lineRow(kPerspectiveLevelCorrected, 0), middleRow, 1);
    EXPECT_NEAR(lineRow(0xFFFF, 0), middleRow, 1);
    EXPECT_EQ(lineRow(0xFFFF, 1), affine) << "linear depth keys cannot divide the spans";
}

}  // namespace
