// The AI pilot in the program: zavedit's start-up makes it the vehicles'
// pilot and gives the pilot goals their creators; the sample traffic
// situation flies N1AI from SMP to SME.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "atc/pilot/pilot_goal.h"
#include "avionics/radio/radio.h"
#include "scenery/airports/airport.h"
#include "scenery/airports/runway.h"
#include "scenery/navigation/nav_data_manager.h"
#include "shell/controls/control_event_manager.h"
#include "shell/controls/default_key_table.h"
#include "shell/controls/key_state.h"
#include "shell/events/event_manager.h"
#include "sim/sample_airport.h"
#include "editor/app/zavedit_main.h"
#include "foundation/errors/vrk_exception.h"
#include "foundation/objects/type_registry.h"
#include "foundation/time/frame_time.h"
#include "scenery/objects/world_globals.h"
#include "shell/app/vrk_app.h"
#include "shell/startup/engine_globals.h"
#include "sim/sample_traffic.h"
#include "sim/sample_world.h"
#include "sim/situation.h"
#include "sim/vehicle/vehicle.h"
#include "sim/vehicle/vehicle_equipment.h"
#include "sky/weather/sample_weather.h"
#include "support/headless_app.h"

namespace {

class QuitTrafficAtOnce : public CVRKApp {
public:
    void OnFrame() override { gQuit = 1; }
};

TEST(AIPilotWiring, StartUpMakesThePilotAndItsGoals)
{
    EXPECT_EXIT(
        {
            installZaveditServices();
            const SPilotEntry& pilot = gVehicleEquipmentHooks.pilot;
            bool all = pilot.create && pilot.update && pilot.state && pilot.restart && pilot.setUp && pilot.drawDebug;
            // Every goal a saved pilot may hold: en route, the wrappers, the
            // read-back's goal, departure and arrival.
            for (uint32_t sub : {'flyt', 'txpk', 'txsg', 'dead', 'wrap', 'tran', 'seng', 'dprt', 'tkof', 'txtk', 'arrv',
                                 'ifra', 'vfra', 'ifrl', 'vfrl'})
                all = all && getTypeCreator(STag('plgl'), STag(sub)) != nullptr;
            std::exit(all ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

class AIPilotProgram : public test_support::HeadlessAppTest {
protected:
    void SetUp() override
    {
        HeadlessAppTest::SetUp();
        std::string error;
        const std::string data = (mRoot / "data").string();
        ASSERT_TRUE(writeSampleWorld(data, &error, writeSampleWeatherFile)) << error;
        ASSERT_TRUE(writeSampleTraffic(data, &error, writeSampleTrafficWeatherFile)) << error;
    }
};

// The child ends with the first check that fails: 4 no start, 2 the
// situation not loaded, 3 no N1AI, 5 no com radio 1 or not flown by the
// computer, 6 no pilot, 7 the pilot's lines, 8 not departing, 9 a throw,
// 10 the pilot not kept by a saved and reloaded situation.
[[noreturn]] void flySampleTraffic()
{
    try {
        QuitTrafficAtOnce app;
        installZaveditServices();
        if (!app.InitInstance()) std::_Exit(4);
        gSituation->LoadSituationFile("aitraffic", 1);
        auto* airplane = dynamic_cast<CVehicle*>(gSituation->FindByName("N1AI"));
        if (!airplane) std::_Exit(3);
        if (!airplane->GetRadio(1, 1) || !airplane->GetAIPilot()) std::_Exit(5);
        gEditorMode = 0;
        gSimulateFlag = 1;
        for (int frame = 0; frame < 5; ++frame) gSituation->RunFrame();
        auto* pilot = dynamic_cast<CAIPilot*>(airplane->GetAIPilotObject());
        if (!pilot) std::_Exit(6);
        std::vector<std::string> lines;
        pilot->GetStatusLines(lines);
        if (lines.empty() || lines[0] != "AI Pilot N1AI : SMP to SME") {
            for (const std::string& line : lines) std::fprintf(stderr, "%s\n", line.c_str());
            std::_Exit(7);
        }
        if (pilot->phase != CAIPilot::kPhaseDepart) {
            std::fprintf(stderr, "phase %d\n", static_cast<int>(pilot->phase));
            std::_Exit(8);
        }
        const int32_t phase = pilot->phase;
        gSituation->SaveSituationFile("aisaved");
        gSituation->LoadSituationFile("aisaved", 1);
        auto* reloaded = dynamic_cast<CVehicle*>(gSituation->FindByName("N1AI"));
        auto* kept = reloaded ? dynamic_cast<CAIPilot*>(reloaded->GetAIPilotObject()) : nullptr;
        if (!kept || !reloaded->GetAIPilot() || kept->phase != phase || kept->status != CPilotGoal::kStatusRunning ||
            std::string(kept->startName.getText()) != "SMP" || std::string(kept->endName.getText()) != "SME" ||
            !kept->GetFlightInfo() || !kept->GetFlightInfo()->startSite || !kept->GetFlightInfo()->radio) {
            if (kept) std::fprintf(stderr, "phase %d, status %d\n", static_cast<int>(kept->phase), static_cast<int>(kept->status));
            std::_Exit(10);
        }
    } catch (const VRK_BasicException& e) {
        std::fprintf(stderr, "%s\n", e.getMessage());
        std::_Exit(9);
    }
    std::_Exit(0);
}

TEST_F(AIPilotProgram, TheSampleTrafficDepartsFromSMPAndIsKeptBySavedSituations)
{
    EXPECT_EXIT(flySampleTraffic(), ::testing::ExitedWithCode(0), "");
}

bool posted(const char* text)
{
    if (!gEventManager) return false;
    for (const CEvent* event : gEventManager->history())
        if (event && event->text == text) return true;
    return false;
}

// The child ends with the first check that fails: 4 no start, 2 the
// situation not loaded, 3 no user airplane, 5 no com radio 1, 6 the key
// posted nothing, 7 no pilot made, 8 the pilot not departing, 9 a throw.
[[noreturn]] void engageOnTheRunway()
{
    try {
        QuitTrafficAtOnce app;
        installZaveditServices();
        if (!app.InitInstance()) std::_Exit(4);
        gSituation->LoadSituationFile("aitraffic", 1);
        // The user takes N1AI over from its AI pilot.
        auto* airplane = dynamic_cast<CVehicle*>(gSituation->FindByName("N1AI"));
        if (!airplane) std::_Exit(3);
        airplane->RemoveAIPilot();
        airplane->SetUserControlled(1);
        auto* radio = static_cast<CRadio*>(airplane->GetRadio(CRadio::kComm, 1));
        if (!radio) std::_Exit(5);
        radio->SetCircuitState(1);
        // On the centre line 300 ft past the threshold of 36.
        const std::unique_ptr<CAirport> field = makeSampleAirport();
        CRunwayIter walk(field->GetRunways());
        const CRunway* runway = walk.next();
        SPosition onRunway = runway->GetBaseEnd().position.OffsetBy(SVector(0.0, 0.0, 300.0));
        double ground = 0.0;
        worldGroundElevation(onRunway, ground);
        onRunway.altitude = ground;
        airplane->SetPosition(onRunway);
        airplane->SnapToGround();
        gNavDataManager->UpdateAround(airplane->GetPosition());
        gNavDataManager->FlushPendingLoads();
        gEditorMode = 0;
        gSimulateFlag = 1;
        gSituation->RunFrame();

        const int32_t key = *bindingCell(STag('alnd')) & 0xFFFF;
        gKeyState[key] = 1;
        gControlEventManager->SetPassCounter(0);
        gControlEventManager->Dispatch();
        gKeyState[key] = 0;
        if (!posted("Auto Takeoff Engaged ...")) {
            for (const CEvent* event : gEventManager->history()) std::fprintf(stderr, "event %s\n", event->text.c_str());
            std::_Exit(6);
        }
        for (int frame = 0; frame < 5; ++frame) gSituation->RunFrame();
        auto* pilot = dynamic_cast<CAIPilot*>(airplane->GetAIPilotObject());
        if (!pilot || !airplane->GetAIPilot()) std::_Exit(7);
        if (pilot->phase != CAIPilot::kPhaseDepart || pilot->status != CPilotGoal::kStatusRunning) {
            std::vector<std::string> lines;
            pilot->GetStatusLines(lines);
            for (const std::string& line : lines) std::fprintf(stderr, "%s\n", line.c_str());
            std::_Exit(8);
        }
    } catch (const VRK_BasicException& e) {
        std::fprintf(stderr, "%s\n", e.getMessage());
        std::_Exit(9);
    }
    std::_Exit(0);
}

TEST_F(AIPilotProgram, TheAutoLandKeyOnTheRunwayTakesTheUsersAirplaneOff)
{
    EXPECT_EXIT(engageOnTheRunway(), ::testing::ExitedWithCode(0), "");
}

// The child ends with 3 without N1AI, 8 when N1AI has not left its parking
// place after a minute, 9 on a throw.
[[noreturn]] void taxiSampleTraffic()
{
    try {
        QuitTrafficAtOnce app;
        installZaveditServices();
        if (!app.InitInstance()) std::_Exit(4);
        gSituation->LoadSituationFile("aitraffic", 1);
        auto* airplane = dynamic_cast<CVehicle*>(gSituation->FindByName("N1AI"));
        if (!airplane) std::_Exit(3);
        gEditorMode = 0;
        gSimulateFlag = 1;
        const SPosition parked = airplane->GetPosition();
        for (int frame = 0; frame < 120; ++frame) {
            gFrameTime = 32768;
            gSituation->RunFrame();
        }
        const double moved = airplane->GetPosition().VectorFrom(parked).Length();
        if (moved < 100.0) {
            std::fprintf(stderr, "moved %.1f ft\n", moved);
            std::_Exit(8);
        }
    } catch (const VRK_BasicException& e) {
        std::fprintf(stderr, "%s\n", e.getMessage());
        std::_Exit(9);
    }
    std::_Exit(0);
}

TEST_F(AIPilotProgram, TheSampleTrafficTaxisOutWithinAMinute)
{
    EXPECT_EXIT(taxiSampleTraffic(), ::testing::ExitedWithCode(0), "");
}

} // namespace
