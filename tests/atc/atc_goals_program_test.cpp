// The pre-departure services in the program: the sample airport SMP with an
// ATIS on 127.35 and clearance delivery on 121.65 beside its tower (the
// test's own comm table), the fixture phrase files, and the user's airplane
// with a flight plan. Com 1 on the ATIS hears the broadcast in its radio
// window and keeps the information letter; on the clearance frequency the
// ATC key opens the clearance menu, and the request brings the clearance.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <tuple>

#include "atc/atc_manager.h"
#include "atc/atc_subscription.h"
#include "atc/atc_window.h"
#include "atc/phrases/zav_phrases.h"
#include "atc/radio_transmission_list.h"
#include "atc/radio_window.h"
#include "avionics/radio/radio.h"
#include "avionics/radio/radio_hooks.h"
#include "foundation/errors/vrk_exception.h"
#include "foundation/time/vrk_time.h"
#include "platform/path.h"
#include "scenery/database/database_editor.h"
#include "scenery/nav_tables.h"
#include "scenery/airports/airport.h"
#include "scenery/navigation/comm.h"
#include "sim/navigation/flight_plan.h"
#include "sim/sample_airport.h"
#include "sim/situation.h"
#include "sim/situation_hooks.h"
#include "sim/vehicle/vehicle.h"
#include "support/headless_app.h"
#include "goal_phrase_files.h"
#include "systems/program_world.h"

namespace {

class ATCGoalsProgram : public test_support::HeadlessAppTest {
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
        const std::string data = (mRoot / "data").string();
        // The fixture's speakers, grammars and wave over the sample's.
        atc_test::copyGoalPhraseFiles(data);
        // The comm table of this test: the sample's tower, an ATIS and a
        // clearance delivery at the same place.
        nav_tables::STables tables;
        const SPosition centre = sampleAirportPoint();
        for (const auto& [key, type, frequency] : {std::tuple {"SMPTWR", 0x1, 118.3},
                 std::tuple {"SMPATS", 0x80, 127.35}, std::tuple {"SMPCLD", 0x2, 121.65}})
            tables.add(tables.comms, nav_tables::comm(key, "SMP", "SAMPLE", type, frequency, centre.latitude,
                                         centre.longitude.value()));
        const std::string database = platform::resolvePath("database", data);
        std::ofstream(platform::resolvePath("COMM.DBD", database), std::ios::binary) << tables.comms.dataBytes();
        std::ofstream(platform::resolvePath("COMM.DBT", database), std::ios::binary) << tables.comms.templateText();
        CDatabaseEditor indexes;
        indexes.BuildCommIndexes();
    }
};

// The child ends with the first check that fails: 4 no start, 2 the
// situation not loaded, 3 no user aircraft, 5 no com radio, 6 not
// subscribed to the ATIS, 7 no broadcast in the radio window, 8 no
// information letter, 9 an engine error, 10 not subscribed to clearance
// delivery, 11 no clearance menu, 12 the request not on the air, 13 no
// clearance.
TEST_F(ATCGoalsProgram, TheATISInformsAndClearanceDeliveryClears)
{
    writeWorld();
    EXPECT_EXIT(
        {
            try {
                systems_test::QuitAtOnce app;
                CVehicle* aircraft = systems_test::startWithUserVehicle(app);
                auto* radio = static_cast<CRadio*>(aircraft->GetRadio(CRadio::kComm, 1));
                if (!radio || !gFrequencySpectrum || !gATCManager) std::_Exit(5);
                gRadioSoundHooks.isRadioSoundOn = [] { return true; };
                radio->SetCircuitState(1);
                // On the sample airport's apron, in range of its facilities.
                SPosition apron = sampleAirportPoint();
                apron.altitude = aircraft->GetPosition().altitude;
                aircraft->SetPosition(apron);
                auto plan = std::make_unique<CFlightPlan>();
                for (int32_t i = 0; i < 2; ++i) {
                    std::unique_ptr<CFPWaypoint> way = makeFlightPlanWaypoint(STag(kFPUserWaypoint));
                    way->position = aircraft->GetPosition();
                    way->position.latitude += 3600.0 * i;
                    plan->Append(std::move(way));
                }
                plan->SetPosition(1);
                aircraft->SetFlightPlan(plan.release());

                const auto run = [&](int32_t frames) {
                    for (int32_t i = 0; i < frames; ++i) {
                        gATCManager->Update(0.5f);
                        gFrequencySpectrum->Update(0.5f);
                        gSituation->DrawFloatingWindows();
                    }
                };
                // The airport's facility on the frequency, as the auto-tuner
                // hands it to the radio (the area's comms are not loaded in a
                // program that draws no frame).
                CAirport smp("SMP", true);
                const auto tune = [&](double frequency) {
                    CCommIter walk(smp.GetComms());
                    while (CComm* comm = walk.next())
                        if (comm->HasFrequency(frequency)) {
                            radio->SetCommFrequencyWithComm(frequency, comm, 0);
                            return;
                        }
                };

                tune(127.35);
                CATCSubscription* atis = radio->GetSubscription();
                if (!atis || atis->GetServiceBits() != 0x80) std::_Exit(6);
                run(6);
                auto* window = dynamic_cast<CRadioWindow*>(gSituation->FindWindowByTag(STag('radw')));
                if (!window || window->GetLineCount() < 1 ||
                    window->GetLine(0)->message.rfind("SMP information", 0) != 0) {
                    std::vector<std::string> lines;
                    atis->PrintGoals(lines);
                    for (const std::string& line : lines) std::fprintf(stderr, "%s\n", line.c_str());
                    std::fprintf(stderr, "window %p on air %d queued %d radio %d speakers %d\n",
                        static_cast<void*>(window),
                        gFrequencySpectrum->GetTransmissionCount(), atis->controllerToPilot.GetCount(),
                        radio->GetQueue().GetCount(), gPhrases ? gPhrases->GetSpeakerCount() : -1);
                    std::_Exit(7);
                }
                CVRKTime now;
                gSituation->GetTimeOfDay(now);
                if (atis->atisCode != static_cast<char>('A' + now.hour % 24)) std::_Exit(8);

                tune(121.65);
                CATCSubscription* clearance = radio->GetSubscription();
                if (!clearance || clearance->GetServiceBits() != 0x2) std::_Exit(10);
                run(2);
                radio->GetQueue().Clear();
                gSituationHooks.openATCMenu(aircraft);
                auto* menu = dynamic_cast<CATCWindow*>(gSituation->FindWindowByTag(STag(CATCWindow::kWindowTag)));
                if (!menu || menu->GetLines().empty() || menu->GetLines()[0] != "SMP Clearance Delivery" ||
                    menu->GetChoices().size() != 1 || menu->GetChoices()[0] != "Request clearance")
                    std::_Exit(11);
                for (int32_t i = 0; i < 20 && !gFrequencySpectrum->IsFrequencyClear(121.65f, aircraft->GetPosition());
                     ++i)
                    run(1);
                const auto onAir = [&](int32_t phrase) {
                    for (int32_t t = 0; t < gFrequencySpectrum->GetTransmissionCount(); ++t)
                        if (gFrequencySpectrum->GetTransmission(t)->phrases[0].phraseId == phrase) return true;
                    return false;
                };
                menu->Choose1(nullptr, 0);
                if (!onAir(4000)) std::_Exit(12);
                for (int32_t i = 0; i < 40; ++i) {
                    run(1);
                    if (onAir(4500)) std::_Exit(0);
                }
                std::_Exit(13);
            } catch (const VRK_BasicException& e) {
                std::fprintf(stderr, "raised: %s\n", e.getMessage());
                std::_Exit(9);
            }
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
