// The airport services in the program: the user's airplane on the ground
// beside SME's runway with com 1 on its ground frequency. The ATC key opens
// the ground controller's menu; asking for taxi puts the pilot's call and
// then SME's answer into the ATC log.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "atc/atc_manager.h"
#include "atc/atc_subscription.h"
#include "atc/atc_window.h"
#include "atc/radio_transmission_list.h"
#include "avionics/radio/comm_radio.h"
#include "foundation/errors/vrk_exception.h"
#include "platform/path.h"
#include "shell/controls/control_event_manager.h"
#include "shell/controls/default_key_table.h"
#include "shell/controls/key_state.h"
#include "shell/startup/settings.h"
#include "sim/sample_airport.h"
#include "sim/sample_world.h"
#include "sim/situation.h"
#include "sim/vehicle/vehicle.h"
#include "scenery/navigation/nav_data_manager.h"
#include "scenery/objects/world_globals.h"
#include "support/headless_app.h"
#include "goal_phrase_files.h"
#include "systems/program_world.h"

namespace {

class ATCServicesProgram : public test_support::HeadlessAppTest {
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
        // The fixture's speakers and grammars (phrase N reads "[N]").
        atc_test::copyGoalPhraseFiles((mRoot / "data").string());
    }
};

int countLines(const char* text)
{
    std::ifstream log("atclog.txt");
    std::string line;
    int count = 0;
    while (std::getline(log, line))
        if (line.find(text) != std::string::npos) ++count;
    return count;
}

// The child ends with the first check that fails: 4 no start, 2 the
// situation not loaded, 3 no user aircraft, 5 no com radio or manager, 6 not
// subscribed at SME, 7 no ground menu from the key, 8 the digit key's call
// not logged, 9 an engine error, 10 no answer from SME.
TEST_F(ATCServicesProgram, TheATCKeyOpensSMEGroundAndTheTaxiRequestIsAnswered)
{
    writeWorld();
    EXPECT_EXIT(
        {
            try {
                systems_test::QuitAtOnce app;
                CVehicle* aircraft = systems_test::startWithUserVehicle(app);
                auto* radio = dynamic_cast<CCommRadio*>(static_cast<CRadio*>(aircraft->GetRadio(CRadio::kComm, 1)));
                if (!radio || !gATCManager || !gFrequencySpectrum) std::_Exit(5);
                useATCLog = 1;
                // On the ramp 400 ft east of SME's runway.
                SPosition ramp = sampleEastAirportPoint().OffsetBy(SVector(400.0, 0.0, 0.0));
                double ground = 0.0;
                worldGroundElevation(ramp, ground);
                ramp.altitude = ground;
                aircraft->SetPosition(ramp);
                aircraft->SnapToGround();
                gNavDataManager->UpdateAround(aircraft->GetPosition());
                gNavDataManager->FlushPendingLoads();
                radio->SetCircuitState(1);
                radio->SetFrequency(121.7);
                CATCSubscription* ground121 = radio->GetSubscription();
                if (!ground121 || !ground121->GetSite() || !(ground121->GetSiteName() == "SME")) {
                    std::fprintf(stderr, "sites: %s\n", gATCManager->PrintSites().c_str());
                    std::_Exit(6);
                }
                const auto run = [&](int32_t frames) {
                    for (int32_t i = 0; i < frames; ++i) {
                        gATCManager->Update(0.5f);
                        gFrequencySpectrum->Update(0.5f);
                        gSituation->DrawFloatingWindows();
                    }
                };
                run(2);
                gCameraObject = aircraft;
                const int32_t key = *bindingCell(STag('atcm')) & 0xFFFF;
                gKeyState[key] = 1;
                gControlEventManager->SetPassCounter(0);
                gControlEventManager->Dispatch();
                gKeyState[key] = 0;
                gATCManager->Update(0.1f);
                auto* menu = dynamic_cast<CATCWindow*>(gSituation->FindWindowByTag(STag('atcw')));
                if (!menu || menu->GetLines().empty() || menu->GetLines()[0] != "SME Ground Control" ||
                    menu->GetChoices().size() != 4) {
                    if (menu && !menu->GetLines().empty()) std::fprintf(stderr, "menu %s\n", menu->GetLines()[0].c_str());
                    std::_Exit(7);
                }
                // The digit 1 of the key table chooses the first line.
                const int said = countLines("says 121.70");
                const int32_t digit = *bindingCell(STag('atc1')) & 0xFFFF;
                gKeyState[digit] = 1;
                gControlEventManager->SetPassCounter(0);
                gControlEventManager->Dispatch();
                gKeyState[digit] = 0;
                gControlEventManager->SetPassCounter(0);
                gControlEventManager->Dispatch();
                if (countLines("says 121.70") != said + 1) std::_Exit(8);
                for (int32_t i = 0; i < 60; ++i) {
                    run(1);
                    if (countLines("says 121.70") > said + 1) std::_Exit(0);
                }
                std::_Exit(10);
            } catch (const VRK_BasicException& e) {
                std::fprintf(stderr, "raised: %s\n", e.getMessage());
                std::_Exit(9);
            }
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
