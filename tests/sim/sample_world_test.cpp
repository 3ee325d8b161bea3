// The sample world as zavedit starts it: the situation loads world\startup.sit
// the way a run's start does, the viewer becomes the user's object above the
// point, and the globe pages in the half tile from its own files.
#include <gtest/gtest.h>

#include "globe/altitude_image_cache.h"
#include "globe/globe.h"
#include "globe/globe_draw_state.h"
#include "scenery/objects/world_globals.h"
#include "scenery/world_object_fakes.h"
#include "shell/startup/sample_data.h"
#include "sim/globe_service.h"
#include "sim/sample_world.h"
#include "sim/situation.h"
#include "sim/situation_hooks.h"
#include "support/temp_folder.h"

namespace {

TEST(SampleWorld, LoadsWithTheViewerAboveTheGroundOfItsHalfTile)
{
    test_support::TempFolder temp;
    std::string error;
    ASSERT_TRUE(writeSampleData(temp.file("data"), &error)) << error;
    ASSERT_TRUE(writeSampleWorld(temp.file("data"), &error)) << error;
    test_support::CurrentFolder current(temp.path() / "data");

    const SSituationServiceHooks services = gSituationServiceHooks;
    const SSituationHooks hooks = gSituationHooks;
    gSituationServiceHooks = SSituationServiceHooks();
    gSituationHooks = SSituationHooks();
    installGlobeService();
    world_test::ModelPartsInstalled parts;
    {
        CSituation situation;
        situation.Initialize();
        ASSERT_NE(gGlobe, nullptr);
        situation.LoadSituationFile("startup", 1);

        const SPosition point = sampleWorldPoint();
        ASSERT_NE(gUserObject, nullptr);
        EXPECT_EQ(gCameraObject, gUserObject);
        EXPECT_NEAR(gUserObject->GetPosition().latitude, point.latitude, 0.05);
        EXPECT_NEAR(gUserObject->GetPosition().longitude.value(), point.longitude.value(), 0.05);

        const int hx = CGlobe::GetHalfTileX(point);
        const int hz = CGlobe::GetHalfTileZ(point);
        ASSERT_TRUE(gGlobe->IsHalfTileInMemory(hx, hz));
        // The half tile came from its files, which the globe never marks
        // damaged; the ground is the databases' hills.
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 2; ++j) {
                if (gGlobe->GetQuadrant(i, j).Holds(hx, hz)) {
                    EXPECT_FALSE(gGlobe->IsQuadrantDamaged(i, j));
                }
            }
        const double ground = gGlobe->GetElevation(point);
        EXPECT_GT(ground, 0.0);
        EXPECT_NEAR(gUserObject->GetPosition().altitude, ground + 150.0, 1.0);
        EXPECT_STREQ(situation.GetDescription().getText(), "Sample world");
    }
    gAltitudeImageCache.SetDatabase(nullptr);
    gSituationServiceHooks = services;
    gSituationHooks = hooks;
    gGlobeHooks = SGlobeHooks();
}

} // namespace
