// The navigation lists as a service of the situation: made and published
// with it, connected with the globe, the ground-type lookup, the taxiway
// editor and the situation's lists while they live, and disconnected again.
#include "sim/nav_data_service.h"

#include <gtest/gtest.h>

#include "globe/globe_draw_state.h"
#include "scenery/airports/airport.h"
#include "scenery/ground/ground_type_database.h"
#include "scenery/navigation/nav_data_manager.h"
#include "scenery/navigation/nav_situation.h"
#include "scenery/taxiways/taxiway_graph.h"
#include "scenery/objects/scenery_manager.h"
#include "sim/situation.h"
#include "sim/situation_hooks.h"
#include "sim/situation_time.h"
#include "support/temp_folder.h"

namespace {

class NavDataServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        previous = gSituationServiceHooks;
        gSituationServiceHooks = SSituationServiceHooks();
        installNavDataService();
    }
    void TearDown() override { gSituationServiceHooks = previous; }

    SSituationServiceHooks previous;
    test_support::TempFolder folder;
    test_support::CurrentFolder inside {folder.path()};
};

TEST_F(NavDataServiceTest, LivesAndConnectsWithTheSituation)
{
    {
        CSituation situation;
        gSituation = &situation;
        ASSERT_NE(gNavDataManager, nullptr);
        EXPECT_EQ(situation.GetService(ESituationService::kNavigationData), gNavDataManager);
        EXPECT_NE(gGlobeHooks.navUpdateAround, nullptr);
        ASSERT_NE(gGroundAirportListHook, nullptr);
        EXPECT_TRUE(gGroundAirportListHook()->empty());

        // Airports handed over by the lists enter the situation, and the
        // ground-type lookup sees them.
        auto* airport = new CAirport;
        gNavSituationHooks.addAirport(airport);
        EXPECT_EQ(situation.GetAirportList().count(), 1);
        ASSERT_EQ(gGroundAirportListHook()->size(), 1u);
        EXPECT_EQ(gGroundAirportListHook()->front(), airport);
        EXPECT_EQ(gNavSituationHooks.airports(), &situation.GetAirportList());

        // The taxiway editor asks the database, which has no such airport.
        CTaxiwayAirportSource* source = setTaxiwayAirportSource(nullptr);
        ASSERT_NE(source, nullptr);
        STaxiwayAirportInfo info;
        EXPECT_FALSE(source->FindAirport("OSU", info));
        setTaxiwayAirportSource(source);

        // The scenery manager, the situation's loads and its lighting reach the lists.
        EXPECT_NE(gSceneryManagerHooks.forgetHalfTile, nullptr);
        EXPECT_NE(gSceneryManagerHooks.navigationLoadsPending, nullptr);
        EXPECT_NE(gSceneryManagerHooks.copyAirport, nullptr);
        EXPECT_NE(gSituationHooks.completeNavigationLoads, nullptr);
        EXPECT_NE(gSituationServiceHooks[ESituationService::kNavigationData].update, nullptr);
        EXPECT_NE(gSituationLightHooks.updateAirport, nullptr);
        ASSERT_NE(gNavSituationHooks.timeOfDay, nullptr);
        CVRKTime noon;
        noon.SetDate(3, 4, 2001);
        noon.SetTime(12, 0, 0, 0);
        situation.SetTime(noon);
        CVRKTime told;
        ASSERT_TRUE(gNavSituationHooks.timeOfDay(told));
        EXPECT_FALSE(told < noon || noon < told);
        situation.SetDayPhase(3);
        EXPECT_EQ(gNavSituationHooks.lightingState(), 3);
        situation.RemoveWorldObject(airport, true);
        gSituation = nullptr;
    }
    EXPECT_EQ(gNavDataManager, nullptr);
    EXPECT_EQ(gGlobeHooks.navUpdateAround, nullptr);
    EXPECT_EQ(gGroundAirportListHook, nullptr);
    EXPECT_EQ(gNavSituationHooks.addAirport, nullptr);
    EXPECT_EQ(gNavSituationHooks.timeOfDay, nullptr);
    EXPECT_EQ(gSceneryManagerHooks.forgetHalfTile, nullptr);
    EXPECT_EQ(gSceneryManagerHooks.navigationLoadsPending, nullptr);
    EXPECT_EQ(gSceneryManagerHooks.copyAirport, nullptr);
    EXPECT_EQ(gSituationHooks.completeNavigationLoads, nullptr);
    EXPECT_EQ(gSituationLightHooks.updateAirport, nullptr);
    EXPECT_EQ(gSituationLightHooks.setAirportState, nullptr);
    EXPECT_EQ(setTaxiwayAirportSource(nullptr), nullptr);
}

}  // namespace
