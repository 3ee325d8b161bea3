/*
 * Checks the fixed-point arithmetic of the view pipeline against numbers worked out by hand: sine
 * and cosine, clip codes, point transforms and the view matrix. Inputs and results pass through
 * globals, so each test prepares what it reads, for example frame() before buildViewMatrix, which
 * derives its scales from the frame size.
 */
#include <gtest/gtest.h>

#include "render/pipeline/engine_vertex.h"
#include "render/pipeline/matrix_stack.h"
#include "render/pipeline/pipeline.h"
#include "render/pipeline/view_transform.h"
#include "pipeline_test_support.h"
#include "scene_fixture.h"

namespace {

TEST(FixedSinCos, TableValuesAndInterpolation) {
    buildSinCosTables();
    struct Case {
        int32_t angle;
        int32_t sin;
        int32_t cos;
    };
    // A full turn is 65536 and 1.0 is 65536. Table entries lie 256 angle units apart, so entry 64
    // is the quarter turn, 64 x 256 = 16384.
    const Case cases[] = {
        {0, 0, 65536},
        {16384, 65536, 0},
        {-16384, -65536, 0},
        {32768, 0, -65536},
        {0x30000 + 16384, 65536, 0},  // only the low 16 bits count
        {0x10000, 0, 65536},
        {128, 804, 65526},  // halfway between entries 0 and 1: 1608 / 2; 65536 - 20 / 2
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fixedSin(c.angle), c.sin) << c.angle;
        EXPECT_EQ(fixedCos(c.angle), c.cos) << c.angle;
    }
    EXPECT_EQ(gSinTable[1], 1608);
    EXPECT_EQ(gCosTable[64], 0);
}

TEST(ProjectPoint, VertexAtZeroDepthGetsOnlyTheBehindCode) {
    EngineVertex v{};
    v.x = 0;
    v.y = 0;
    v.z = 0;
    projectPoint(v);
    EXPECT_EQ(static_cast<uint32_t>(v.sx), 0x80000010u);
    v = {};
    v.x = 50;
    v.y = -70;
    v.z = 40;
    projectPoint(v);
    // x = 50 lies beyond the depth of 40 and y = -70 below -40, so both codes are set; sx carries
    // them under its top bit instead of a screen position.
    EXPECT_EQ(static_cast<uint32_t>(v.sx), 0x80000000u | kClipXMax | kClipYMin);
}

TEST(TransformToView, ShiftsEachProductBeforeTheSum) {
    rendertest::resetView();
    gViewMatrix[0] = 3;  // 3/65536: each product alone rounds down to 0 or -1
    gViewMatrix[3] = 3;
    gViewMatrix[6] = 3;
    const SIntVector out = transformToView({10000, 10000, 10000});
    EXPECT_EQ(out.x, 0);  // summed first it would be 90000 >> 16 = 1
    EngineVertex v{};
    // transformVertex shifts after the sum, 90000 >> 16 = 1, so the two functions can disagree on
    // the same point.
    transformVertex(v, {10000, 10000, 10000});
    EXPECT_EQ(v.x, 1);
}
}  // namespace

namespace {

class ViewMatrix : public scene::SceneTest {};

TEST_F(ViewMatrix, LevelViewAt640By480ScalesOnlyForAspectAndWindow) {
    frame(16, 640, 480);  // half sizes 319 and -239 (x 65536)
    buildViewMatrix(0, 0, 0);
    // Aspect: v = (-239 / 319 x 65536) x 640 x -3 / (480 x 4) = 49100; window:
    // k = ((639 x 3) << 16) / 479 / 4 = 65570.
    EXPECT_EQ(gViewMatrix[0], int64_t{49100} * 65570 / 65536);
    EXPECT_EQ(gViewMatrix[4], 65570);
    EXPECT_EQ(gViewMatrix[8], 65536);
    for (int i : {1, 2, 3, 5, 6, 7}) EXPECT_EQ(gViewMatrix[i], 0) << i;
    EXPECT_EQ(gAspectScale, 65536);
    gModelEye = {0, 0, -4000};
    // The eye is subtracted first: 1000 - (-4000) = 5000, then scaled by 1.0.
    const SIntVector v = transformToView({0, 0, 1000});
    EXPECT_EQ(v.z, 5000);
    // The inverse undoes it, within the 16.16 rounding.
    EXPECT_NEAR(gInverseViewMatrix[0], int64_t{65536} * 65536 / gViewMatrix[0], 2);
    EXPECT_NEAR(gInverseViewMatrix[8], 65536, 1);
    gZoom = 2 * 65536;
    buildViewMatrix(0, 0, 0);
    EXPECT_EQ(gViewMatrix[4], 65570 / 2);
    // Back to 1.0, so that the last step changes the frame size alone.
    gZoom = 65536;
    frame(16, 320, 200);
    buildViewMatrix(0, 0, 0);
    // 4/3 in 16.16: 65536 x 4 / 3 = 87381.
    EXPECT_EQ(gAspectScale, 87381);
}

}  // namespace
