// Frames of the vehicle lights as the viewer sees them, compared with golden
// images: running lights near, middling and far, and a spot light with and
// without its cone.
#include <gtest/gtest.h>

#include <algorithm>

#include "foundation/time/frame_time.h"
#include "render/draw2d/draw2d.h"
#include "render/pipeline/matrix_stack.h"
#include "scene_fixture.h"
#include "scenery/objects/scenery_manager.h"
#include "sim/vehicle/vehicle_lights.h"

namespace {

class VehicleLightGolden : public scene::SceneTest {
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        frame(16, 160, 120);
        const uint8_t red[3] = {250, 40, 30}, white[3] = {250, 250, 240};
        const uint8_t amber[3] = {250, 200, 90}, pale[3] = {120, 110, 90};
        writeCheckerTexture("redlite.raw", 4, red, white);
        writeCheckerTexture("headlite.raw", 4, amber, white);
        writeCheckerTexture("litefuzz.raw", 8, pale, amber);
        lookFrom(0, 0, 0);
        clearZBuffer();
        savedDetail = gSceneryDetailLevel;
        savedFrameTime = gFrameTime;
        gFrameTime = 0x1234;
    }
    void TearDown() override
    {
        gSceneryDetailLevel = savedDetail;
        gFrameTime = savedFrameTime;
        SceneTest::TearDown();
    }

    // A running light in front of the eye at depth d (1/256 ft), x across.
    static void drawRunning(int32_t x, int32_t d)
    {
        CRunningLight light;
        light.firstTexture.setName("redlite.raw");
        light.location[0] = x;
        light.location[2] = d;
        light.Draw();
    }

    int32_t savedDetail = 0;
    int32_t savedFrameTime = 0;
};

TEST_F(VehicleLightGolden, RunningLightsKeepAFewPixelsAtAnyDepth)
{
    // 128000 / d gives sizes of 6, 3 and 1 pixels.
    drawRunning(-8000, 20000);
    drawRunning(0, 40000);
    drawRunning(40000, 100000);
    EXPECT_EQ(golden::compareWithGolden("running_lights", capture(), 0, 0, "vehicle_lights"), "");
}

TEST_F(VehicleLightGolden, ALightAtTheEyeDrawsNothing)
{
    const golden::SImage empty = capture();
    drawRunning(0, 0);
    drawRunning(100, -5000);
    // A strobe without a texture has nothing to show (and does not fail).
    CStrobeLight bare;
    bare.location[2] = 20000;
    bare.Draw();
    EXPECT_EQ(capture().rgb, empty.rgb);
}

TEST_F(VehicleLightGolden, ASpotLightDrawsItsConeAboveDetail8)
{
    for (int detail : {9, 8}) {
        std::fill(pixels_.begin(), pixels_.end(), 0);
        clearZBuffer();
        gSceneryDetailLevel = detail;
        CSpotLight spot;
        spot.location[0] = -1024;
        spot.location[2] = 8000;
        // Turned mostly toward the eye and to the right.
        spot.heading = 2.4f;
        spot.pitch = 0.2f;
        spot.radius = 2.0f;
        spot.coneLength = 25.0f;
        spot.coneRimRadius = 6.0f;
        spot.coneBaseRadius = 2.0f;
        const int depth = matrixStackDepth();
        spot.Draw();
        EXPECT_EQ(matrixStackDepth(), depth);
        EXPECT_EQ(golden::compareWithGolden(detail == 9 ? "spot_with_cone" : "spot_without_cone", capture(), 0, 0,
                      "vehicle_lights"),
            "");
    }
}

}  // namespace
