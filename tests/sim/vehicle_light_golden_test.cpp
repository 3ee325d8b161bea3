// Frames of the vehicle lights as the viewer sees them, compared with golden
// images: running lights near, middling and far, and a spot light with and
// without its cone.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "foundation/time/frame_time.h"
#include "models/shared/model_hooks.h"
#include "render/draw2d/draw2d.h"
#include "scenery/objects/model_services.h"
#include "sim/vehicle/vehicle.h"
#include "sky/effects/draw_last_list.h"
#include "sky/effects/effects_hooks.h"
#include "render/pipeline/matrix_stack.h"
#include "scene_fixture.h"
#include "scenery/objects/scenery_manager.h"
#include "sim/vehicle/vehicle_lights.h"

namespace {

// Sets up a 160 by 120 picture with its own small textures. The detail level and frame time are
// globals, saved in SetUp and put back in TearDown.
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
        // A fixed time, so anything that reads the clock while drawing gives the same picture in
        // each run.
        gFrameTime = 0x1234;
    }
    // Puts the globals back before the base class clears up its scene.
    void TearDown() override
    {
        gSceneryDetailLevel = savedDetail;
        gFrameTime = savedFrameTime;
        SceneTest::TearDown();
    }

    // A running light in front of the eye at depth d (1/256 ft), x across.
    static void drawRunning(int32_t x, int32_t d)
    {
        // A new light each time, with just a texture and a place; nothing carries over from one
        // call to the next.
        CRunningLight light;
        light.firstTexture.setName("redlite.raw");
        light.location[0] = x;
        light.location[2] = d;
        light.Draw();
    }

    int32_t savedDetail = 0;
    int32_t savedFrameTime = 0;
};

// 128000 / 20000 is 6.4, / 40000 is 3.2 and / 100000 is 1.28, which are cut to 6, 3 and 1.
TEST_F(VehicleLightGolden, RunningLightsKeepAFewPixelsAtAnyDepth)
{
    // 128000 / d gives sizes of 6, 3 and 1 pixels.
    drawRunning(-8000, 20000);
    // The three lights have x / d of -0.4, 0 and 0.4, so they stand apart at the left, middle and
    // right of the picture.
    drawRunning(0, 40000);
    drawRunning(40000, 100000);
    EXPECT_EQ(golden::compareWithGolden("running_lights", capture(), 0, 0, "vehicle_lights"), "");
}

// A depth of 0 would divide by zero in the size and a negative one lies behind the eye; both must
// leave the picture exactly as it was.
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

// Detail 9 draws the cone and 8 does not, so the limit itself is not enough. Each level has its
// own golden image.
TEST_F(VehicleLightGolden, ASpotLightDrawsItsConeAboveDetail8)
{
    for (int detail : {9, 8}) {
        // The second pass would otherwise draw over the picture and depths of the first.
        std::fill(pixels_.begin(), pixels_.end(), 0);
        clearZBuffer();
        gSceneryDetailLevel = detail;
        CSpotLight spot;
        // In 1/256 ft this is 4 ft to the left, and the depth of 8000 is 31.25 ft.
        spot.location[0] = -1024;
        spot.location[2] = 8000;
        // Turned mostly toward the eye and to the right.
        spot.heading = 2.4f;
        spot.pitch = 0.2f;
        spot.radius = 2.0f;
        spot.coneLength = 25.0f;
        spot.coneRimRadius = 6.0f;
        spot.coneBaseRadius = 2.0f;
        // Drawing must take off as many matrices as it puts on, with or without the cone; one left
        // behind would shift whatever is drawn next.
        const int depth = matrixStackDepth();
        spot.Draw();
        EXPECT_EQ(matrixStackDepth(), depth);
        EXPECT_EQ(golden::compareWithGolden(detail == 9 ? "spot_with_cone" : "spot_without_cone", capture(), 0, 0,
                      "vehicle_lights"),
            "");
    }
}

// A vehicle's model with one part, "wing", that keeps the draw callbacks
// hung on it until the test draws it.
class CWingModels : public CModelManagerInterface {
public:
    // Holds bare pointers, so the light must still exist when Draw runs.
    struct SCallback {
        PartDrawCallback draw;
        void* object;
        void* data;
    };
    // Static, because the factory makes the manager and it can be cloned; the test reads the lists
    // without knowing which object filled them. They outlive a test, so the test clears them
    // first.
    static inline std::vector<SCallback> hung;
    static inline std::vector<std::string> asked;

    CModelManagerInterface* Clone() const override { return new CWingModels; }
    bool HoldsModel() const override { return true; }
    void GetCurrentModelFileName(VRKStr&) const override { }
    void SetModelOption(int32_t) override { }
    void AddLevelOfDetail(const char*, int32_t, int32_t) override { }
    CModel* GetCurrentModel() override { return nullptr; }
    void GetBoundingBox(int32_t minimum[3], int32_t maximum[3]) const override
    {
        for (int k = 0; k < 3; ++k) minimum[k] = maximum[k] = 0;
    }
    void GetReferencePoint(int32_t point[3]) const override { point[0] = point[1] = point[2] = 0; }
    int32_t GetSwitchMode() const override { return 0; }
    void SelectLevelOfDetail(int32_t, double) override { }
    void SetViewerObject(bool) override { }
    // Calls what was hung and then forgets it, so a light has to hang itself again to be drawn
    // again.
    void Draw() override
    {
        for (const SCallback& callback : hung) callback.draw(callback.object, callback.data);
        hung.clear();
    }
    void DrawShadow(const SVector&, const SVector&) override { }
    bool HasPart(const VRKStr& name) const override { return name == VRKStr("wing"); }
    void SetPartState(const VRKStr&, bool) override { }
    void RefreshModel() override { }
    bool IntersectSegment(const SVector&, const SVector&, int32_t, SVector&, SVector&, int32_t&) override { return false; }
    void AddFiles(StringList&) override { }
    void AddFilesPass2(StringList&) override { }
    void AddFilesPass3(StringList&) override { }
    // Notes the name before looking for the part, so failed requests show up in asked too. The 0
    // for a missing part is what sends a light to its alternate.
    int AddPartCallback(const VRKStr& name, PartDrawCallback draw, void* object, void* data) override
    {
        asked.push_back(name.getText());
        if (!HasPart(name)) return 0;
        hung.push_back({draw, object, data});
        return 1;
    }
};

// Follows a light from Update, which hangs a callback on a part, through the model's Draw to the
// callback itself. A spot light's callback adds it to the draw-last list instead of finishing
// there.
TEST_F(VehicleLightGolden, LightsHangOnTheirPartAndSpotLightsDrawLast)
{
    // The three sets of hooks are copied before installEffects and the lines after it change them,
    // and are put back at the end.
    const SModelPartFactory savedFactory = gModelPartFactory;
    const SModelHooks savedModelHooks = gModelHooks;
    const SVehicleLightSceneHooks savedScene = gVehicleLightSceneHooks;
    // The program's scene installs the draw-last list for the lights.
    installEffects();
    gModelPartFactory.createModelManager = []() -> CModelManagerInterface* { return new CWingModels; };
    CWingModels::hung.clear();
    CWingModels::asked.clear();
    CVehicle vehicle;
    // Creates the model manager through the factory set above, so that must be in place first.
    vehicle.LoadModel("plane.arm", 0, 0);
    ASSERT_NE(vehicle.GetModelManager(), nullptr);

    // A light whose part is missing draws on its alternate part.
    CRunningLight running;
    running.firstTexture.setName("redlite.raw");
    running.SetPartName("gone");
    running.SetAlternatePartName("wing");
    running.vehicle = &vehicle;
    // The light is switched on before Update, which is the call that hangs it.
    running.TurnOn();
    running.Update();
    EXPECT_EQ(running.useAlternate, 1);
    // The order matters: the light's own part is tried first, and the alternate only after that
    // fails.
    EXPECT_EQ(CWingModels::asked, (std::vector<std::string>{"gone", "wing"}));
    ASSERT_EQ(CWingModels::hung.size(), 1u);
    // Takes the running light's callback away, so the Draw below concerns the spot light alone.
    CWingModels::hung.clear();

    // A spot light drawn with its part waits in the draw-last list.
    CSpotLight spot;
    spot.SetPartName("wing");
    spot.vehicle = &vehicle;
    spot.location[2] = 8000;
    spot.TurnOn();
    spot.Update();
    // The list is shared, so the test looks for one more entry rather than for a count of 1.
    const int before = gDrawLastList.Count();
    vehicle.GetModelManager()->Draw();
    EXPECT_EQ(gDrawLastList.Count(), before + 1);
    // Flush handles the waiting entries and leaves the list empty, while the spot light they refer
    // to is still alive.
    gDrawLastList.Flush();
    EXPECT_EQ(gDrawLastList.Count(), 0);

    gModelPartFactory = savedFactory;
    gModelHooks = savedModelHooks;
    gVehicleLightSceneHooks = savedScene;
}

}  // namespace
