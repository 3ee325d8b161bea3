/*
 * Checks that pushes and pops on the matrix stack and the 3D window stack save and restore the
 * global view and projection state, and that going past either end raises the expected message.
 * The tests set the globals, push, sometimes overwrite them, and compare after the pops. A push or
 * pop that fails still moves the depth, so each such test brings it back to 0 by hand. Hooks and
 * tables that a test replaces are put back at its end, because they are shared with the tests that
 * follow.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "foundation/geodesy/lat_lon_origin.h"
#include "render/pipeline/matrix_stack.h"
#include "render/pipeline/view_transform.h"
#include "pipeline_test_support.h"
#include "render/video/frame_bridge.h"
#include "render/video/frame_buffer.h"
#include "scene_fixture.h"

namespace {

// Equality is exact, word for word, so a pop that undid a rotation by arithmetic and left a
// rounding error would not pass.
struct SViewSnapshot {
    int32_t matrix[9];
    SIntVector eye;
    SIntVector light;
    bool operator==(const SViewSnapshot& o) const {
        return std::memcmp(matrix, o.matrix, sizeof matrix) == 0 && eye.x == o.eye.x && eye.y == o.eye.y &&
               eye.z == o.eye.z && light.x == o.light.x && light.y == o.light.y && light.z == o.light.z;
    }
};

SViewSnapshot snapshot() {
    SViewSnapshot s;
    std::memcpy(s.matrix, gViewMatrix, sizeof s.matrix);
    s.eye = gModelEye;
    s.light = gLightVector;
    return s;
}

class MatrixStack : public ::testing::Test {
protected:
    // Only a positive depth is drained here. A test that drives the depth to -1 has to push once
    // itself, or the next test starts below zero.
    void SetUp() override {
        rendertest::resetView();
        while (matrixStackDepth() > 0) popMatrix();
        gModelEye = {1000, 2000, 3000};
        gLightVector = {0, -65535, 0};
    }
};

TEST_F(MatrixStack, NinePushesNestAndPopBackWordForWord) {
    const SViewSnapshot before = snapshot();
    // Angles and offsets differ from level to level, so slots restored in the wrong order would
    // show in the final comparison.
    for (int i = 0; i < 9; ++i) pushMatrix(1000 * i, 2000 + i, 300 * i, i, -i, 7 * i);
    EXPECT_EQ(matrixStackDepth(), 9);
    EXPECT_EQ(rendertest::renderErrorText([] { pushMatrix(1, 2, 3, 0, 0, 0); }), "Matrix unbalance");
    // The refused tenth push has already counted its slot, so the depth reads 10 and needs one pop
    // more than the nine good pushes.
    EXPECT_EQ(matrixStackDepth(), 10);
    popMatrix();  // the failed push's slot
    for (int i = 0; i < 9; ++i) popMatrix();
    EXPECT_TRUE(snapshot() == before);
    EXPECT_EQ(rendertest::renderErrorText([] { popMatrix(); }), "Matrix unbalance2");
    pushMatrix(0, 0, 0, 0, 0, 0);  // back to depth 0
}

TEST_F(MatrixStack, ZeroAnglesOnlyMoveTheEye) {
    const SViewSnapshot before = snapshot();
    // The offset is subtracted from the eye: 1000 - 100 = 900, 2000 + 200 = 2200 and 3000 - 300 =
    // 2700.
    pushMatrix(0, 0, 0, 100, -200, 300);
    const SViewSnapshot after = snapshot();
    EXPECT_EQ(std::memcmp(after.matrix, before.matrix, sizeof after.matrix), 0);
    EXPECT_EQ(after.light.y, -65535);
    EXPECT_EQ(after.eye.x, 900);
    EXPECT_EQ(after.eye.y, 2200);
    EXPECT_EQ(after.eye.z, 2700);
    popMatrix();
}

TEST_F(MatrixStack, QuarterTurnOfBankRotatesTheEyeOffset) {
    gModelEye = {1000, 0, 0};
    // 16384 is a quarter turn, so 65536 makes a full one. The results get a tolerance of a unit or
    // two for fixed-point rounding, while the popped eye must match exactly.
    pushMatrix(0, 16384, 0, 0, 0, 0);
    EXPECT_NEAR(gModelEye.x, 0, 1);
    EXPECT_NEAR(gModelEye.y, -1000, 1);
    EXPECT_NEAR(gModelEye.z, 0, 1);
    // Light and matrix turn with the eye.
    EXPECT_NEAR(gLightVector.x, -65535, 2);
    EXPECT_NEAR(gViewMatrix[1], 65536, 1);
    EXPECT_NEAR(gViewMatrix[3], -65536, 1);
    popMatrix();
    EXPECT_EQ(gModelEye.x, 1000);
}

TEST_F(MatrixStack, EyeOffsetPushesShareTheDepth) {
    pushEyeOffset(10, 20, 30);
    EXPECT_EQ(gModelEye.x, 990);
    EXPECT_EQ(matrixStackDepth(), 1);
    popEyeOffset();
    EXPECT_EQ(gModelEye.z, 3000);
    EXPECT_EQ(rendertest::renderErrorText([] { popEyeOffset(); }), "Matrix unbalance4");
    pushEyeOffset(0, 0, 0);  // the failed pop left the depth at -1
    // The push above brought the depth from -1 to 0. Nine more reach 9, the refused one counts as
    // the tenth, and ten pops end at 0.
    for (int i = 0; i < 9; ++i) pushEyeOffset(1, 1, 1);
    EXPECT_EQ(rendertest::renderErrorText([] { pushEyeOffset(1, 1, 1); }), "Matrix unbalance3");
    for (int i = 0; i < 10; ++i) popEyeOffset();
    EXPECT_EQ(gModelEye.x, 1000);
}

// A step that draws from an object's place (a cloud leaving its frame for
// the late list) hands the eye back as it found it: the geographic eye, the
// world eye position and the frame's eye.
TEST_F(MatrixStack, AKeptEyeComesBackWhereverTheStepPutIt) {
    const SetViewPositionHook hook = gSetViewPositionHook;
    gSetViewPositionHook = &placeFrameEye;
    const SPosition origin = gLatLon->GetOrigin();
    const SPosition eye = gLatLon->GetEye();
    const SPosition camera(37.5, -122.0, 210.0);
    gLatLon->SetOrigin(camera.OffsetBy(SVector(0.0, 10.0, 0.0)));
    gLatLon->SetEyePosition(camera);
    setViewPosition(11, 22, 33);
    {
        // The object must have a name: an unnamed temporary would be destroyed at once and restore
        // the eye before the step moved it. The closing brace ends its life ahead of the checks.
        const CKeptEye kept;
        gLatLon->SetEyePosition(SPosition(37.6, -122.1, 3000.0));
        placeFrameEye(-7, -8, -9);
    }
    EXPECT_EQ(gLatLon->GetEye().altitude, 210.0);
    EXPECT_EQ(gLatLon->GetEye().latitude, 37.5);
    const SIntVector view = getViewPosition();
    EXPECT_EQ(view.x, 11);
    EXPECT_EQ(view.y, 22);
    EXPECT_EQ(view.z, 33);
    // The frame's eye: the camera 10 ft below the origin.
    EXPECT_EQ(gModelEye.x, 0);
    EXPECT_EQ(gModelEye.y, 2560);
    EXPECT_EQ(gModelEye.z, 0);
    gLatLon->SetOrigin(origin);
    gLatLon->SetEyePosition(eye);
    gSetViewPositionHook = hook;
}

TEST(NormalizeVector, ScalesToLength65535) {
    // A 3-4-5 triangle keeps the numbers whole: 65535 x 3 / 5 = 39321 and 65535 x 4 / 5 = 52428.
    // The zero vector has no direction and comes back as zero.
    const SIntVector n = normalizeVector({3, 0, 4});
    EXPECT_EQ(n.x, 39321);
    EXPECT_EQ(n.z, 52428);
    const SIntVector z = normalizeVector({0, 0, 0});
    EXPECT_EQ(z.x | z.y | z.z, 0);
}

}  // namespace

namespace {

class WindowStack : public scene::SceneTest {};

// A plain function pointer carries no state, so the count lives in a global that the test clears
// first.
int gViewports = 0;
void countViewport(int32_t, int32_t, int32_t, int32_t) { ++gViewports; }

TEST_F(WindowStack, PushesSaveAndPopsRestoreTheWholeProjection) {
    const SScreenPrimitives saved = gScreenPrimitives;
    frame(16, 64, 48);
    gScreenPrimitives.viewport = countViewport;
    gViewports = 0;
    gZoom = 3 * 65536;
    setViewPosition(1, 2, 3);
    const SProjection before = currentProjection();
    push3DWindow(4, 4, 20, 10);
    EXPECT_EQ(gZoom, 65536);
    EXPECT_EQ(gViewports, 1);
    // Spoils the projection, the clip edge and the view position inside the window, so that the
    // pop has to bring them back; 63 is the last column of the 64-wide frame.
    gFrameBuffer.projHalfWidth = 77;
    gFrameBuffer.xMax = 9;
    setViewPosition(9, 9, 9);
    pop3DWindow();
    EXPECT_EQ(gZoom, 3 * 65536);
    EXPECT_EQ(currentProjection().halfWidth, before.halfWidth);
    EXPECT_EQ(gFrameBuffer.xMax, 63);
    EXPECT_EQ(getViewPosition().x, 1);
    EXPECT_EQ(render_test::thrownMessage([] { pop3DWindow(); }), "3D Window unbalance");
    push3DWindow(0, 0, 8, 8);  // the failed pop left the depth at -1
    for (int i = 0; i < 9; ++i) push3DWindow(0, 0, 8, 8);
    EXPECT_EQ(render_test::thrownMessage([] { push3DWindow(0, 0, 8, 8); }), "Too many 3D windows");
    for (int i = 0; i < 10; ++i) pop3DWindow();
    EXPECT_EQ(windowStackDepth(), 0);
    gScreenPrimitives = saved;
}

TEST_F(WindowStack, ProjectedHeightOfALengthAtTheModelOrigin) {
    frame(16, 64, 48);  // half-height -23 x 65536
    rendertest::resetView();
    gModelEye = {0, 0, -1000};
    EXPECT_EQ(projectedHeight(500), 11);  // 23 x 500 / 1000 = 11.5, truncated
    // Zoom 2.0 halves the height: 11.5 / 2 = 5.75, truncated to 5. With the origin behind the eye
    // the result is -1, not a height.
    gZoom = 2 * 65536;
    EXPECT_EQ(projectedHeight(500), 5);
    gModelEye = {0, 0, 1000};  // the origin behind the eye
    EXPECT_EQ(projectedHeight(500), -1);
}

}  // namespace
