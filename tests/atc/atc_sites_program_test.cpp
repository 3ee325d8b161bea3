// ATC sites in the program: zavedit's start-up installs the ATC manager
// with its hooks and the centre areas; the user's airplane beside the
// sample runway tunes its com radio 1 to the tower (one site "SMP", one
// subscription, end 18 for the default wind from 090: the heading of end 36
// differs from the wind's way by just under 90 degrees); on a frequency
// without a facility the ATC key opens automatic tuning, whose choices
// Tower and KSMP tune the tower again. Saved and read back, the situation
// keeps its runway user and gives the subscription back to com 1.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "atc/atc_manager.h"
#include "atc/atc_site.h"
#include "atc/atc_subscription.h"
#include "atc/atc_window.h"
#include "atc/tune_to_atc.h"
#include "avionics/radio/comm_radio.h"
#include "avionics/radio/radio_hooks.h"
#include "foundation/errors/vrk_exception.h"
#include "scenery/airports/runway.h"
#include "shell/controls/control_event_manager.h"
#include "shell/controls/default_key_table.h"
#include "shell/controls/key_state.h"
#include "scenery/objects/world_globals.h"
#include "sim/sample_world.h"
#include "sim/situation.h"
#include "sim/situation_hooks.h"
#include "sim/situation_services.h"
#include "sim/vehicle/vehicle.h"
#include "scenery/navigation/nav_data_manager.h"
#include "support/headless_app.h"
#include "support/mapped_frame.h"
#include "systems/program_world.h"

namespace {

class ATCSitesProgram : public test_support::HeadlessAppTest {
protected:
    void writeWorld()
    {
        std::ifstream file(std::string(ZAV_TEST_DATA_DIR) + "/atc/comm_aircraft.sveh.txt", std::ios::binary);
        std::stringstream aircraftFile;
        aircraftFile << file.rdbuf();
        ASSERT_FALSE(aircraftFile.str().empty());
        std::string error;
        ASSERT_TRUE(systems_test::writeAirplaneWorld(mRoot / "data", aircraftFile.str().c_str(),
                                                     systems_test::airplaneSituation(true), &error))
            << error;
    }
};

TEST(ATCSitesWiring, StartUpInstallsTheManagerAndTheCentreAreas)
{
    EXPECT_EXIT(
        {
            installZaveditServices();
            const SSituationService& atc = gSituationServiceHooks[ESituationService::kATC];
            const SRadioATCHooks& radios = gRadioATCHooks;
            const bool all = atc.create && atc.destroy && atc.forgetObject && gSituationHooks.advanceATC &&
                gSituationHooks.restartATC && gSituationHooks.atcObject && gSituationHooks.resolveATC &&
                gSituationHooks.openATCMenu && gSituationHooks.autoTuneComm && radios.findSiteForComm &&
                radios.subscribe && radios.unsubscribe && radios.siteOf && radios.findCenterRegion;
            std::exit(all ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// The child ends with the first check that fails: 4 no start, 2 the
// situation not loaded, 3 no user aircraft, 5 no com radio or manager, 6
// no site SMP with one subscription, 7 not end 18, 8 no ATC menu from the
// key, 9 an engine error, 10 the facility menu, 11 not tuned to the tower
// again, 12 the saved situation read back wrong.
TEST_F(ATCSitesProgram, TuningMakesTheSiteAndTheATCKeyTunesAgain)
{
    writeWorld();
    EXPECT_EXIT(
        {
            try {
                systems_test::QuitAtOnce app;
                CVehicle* aircraft = systems_test::startWithUserVehicle(app);
                auto* radio = dynamic_cast<CCommRadio*>(static_cast<CRadio*>(aircraft->GetRadio(CRadio::kComm, 1)));
                if (!radio || !gATCManager) std::_Exit(5);
                // On the ground beside the runway (where the sample viewer
                // stands, 100 ft east of the centreline), and the
                // navigation lists around it, as its first frames load them.
                SPosition beside = sampleWorldPoint();
                double ground = 0.0;
                worldGroundElevation(beside, ground);
                beside.altitude = ground;
                aircraft->SetPosition(beside);
                aircraft->SnapToGround();
                gNavDataManager->UpdateAround(aircraft->GetPosition());
                gNavDataManager->FlushPendingLoads();
                radio->SetCircuitState(1);
                radio->SetFrequency(118.3);
                CATCSite* site = gATCManager->GetSite(0);
                if (gATCManager->PrintSites() != "0: SMP, 0 ai ref, 1 subs\n" || !radio->GetSubscription() ||
                    radio->GetSubscription()->GetSite() != site) {
                    std::fprintf(stderr, "sites: %s\n", gATCManager->PrintSites().c_str());
                    std::_Exit(6);
                }
                if (!site->GetActiveRunwayEnd() || !(site->GetActiveRunwayEnd()->identifier == "18")) std::_Exit(7);

                // The ATC key on a frequency no facility uses.
                radio->SetFrequency(122.95);
                if (radio->GetSubscription()) std::_Exit(6);
                gCameraObject = aircraft;
                const int32_t key = *bindingCell(STag('atcm')) & 0xFFFF;
                gKeyState[key] = 1;
                gControlEventManager->SetPassCounter(0);
                gControlEventManager->Dispatch();
                gKeyState[key] = 0;
                gATCManager->Update(0.1f);
                auto* menu = dynamic_cast<CATCWindow*>(gSituation->FindWindowByTag(STag('atcw')));
                if (!menu || menu->GetLines().empty() || menu->GetLines()[0] != "Auto Tune Com Radio 1" ||
                    menu->GetChoices().size() != 6 || menu->GetChoices()[2] != "Tower") {
                    if (menu) std::fprintf(stderr, "menu of %zu at %f ft\n", menu->GetChoices().size(), aircraft->GetHeightAboveGround());
                    std::_Exit(8);
                }
                // A handled choice closes its window once the windows are drawn.
                test_support::MappedFrame frame(640, 480, 8);
                menu->Choose3(nullptr, 0);
                gSituation->DrawFloatingWindows();
                gATCManager->Update(0.1f);
                menu = dynamic_cast<CATCWindow*>(gSituation->FindWindowByTag(STag('atcw')));
                if (!menu || menu->GetChoices().empty() || menu->GetChoices()[0] != "KSMP") {
                    if (menu && !menu->GetChoices().empty()) std::fprintf(stderr, "first %s\n", menu->GetChoices()[0].c_str());
                    std::_Exit(10);
                }
                menu->Choose1(nullptr, 0);
                gSituation->DrawFloatingWindows();
                gATCManager->Update(0.1f);
                gATCManager->Update(0.1f);
                if (std::abs(radio->GetCommFrequency(0) - 118.3) > 1e-6 || !radio->GetSubscription() ||
                    gATCManager->GetTuner())
                    std::_Exit(11);

                // Saved with the airplane on the runway, read back.
                site = radio->GetSubscription()->GetSite();
                if (!site->ClaimActiveRunway(aircraft)) std::_Exit(12);
                gSituation->SaveSituationFile("atcsaved");
                gSituation->Reset(true);
                gSituation->LoadSituationFile("atcsaved", 1);
                auto* again = dynamic_cast<CVehicle*>(gUserObject);
                auto* com = again ? static_cast<CRadio*>(again->GetRadio(CRadio::kComm, 1)) : nullptr;
                if (!com || gATCManager->GetSiteCount() != 1) {
                    std::fprintf(stderr, "read back: %s\n", gATCManager->PrintSites().c_str());
                    for (int32_t i = 0; i < site->GetSubscriptionCount(); ++i)
                        std::fprintf(stderr, "sub %d radio %p com %p freq %f vehicle %p\n", site->GetSubscription(i)->GetId(),
                            (void*)site->GetSubscription(i)->GetRadio(), (void*)com, site->GetSubscription(i)->frequency,
                            (void*)site->GetSubscription(i)->GetVehicle());
                    std::_Exit(12);
                }
                site = gATCManager->GetSite(0);
                if (site->GetActiveRunwayUser() != again || !com->GetSubscription() ||
                    com->GetSubscription()->GetSite() != site || site->GetSubscriptionCount() != 1) {
                    std::fprintf(stderr, "read back: %s\n", gATCManager->PrintSites().c_str());
                    std::_Exit(12);
                }
                std::_Exit(0);
            } catch (const VRK_BasicException& e) {
                std::fprintf(stderr, "raised: %s\n", e.getMessage());
                std::_Exit(9);
            }
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
