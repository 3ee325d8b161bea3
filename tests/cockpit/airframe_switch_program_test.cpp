// The business-jet gauges on the program's own systems: a one-engine
// aircraft (tests/data/cockpit/airframe.air) whose systems hold engine 1's
// fire system, an air temperature and airspeed display and engine 1's
// thrust reverser, with a panel (airframe.pnl) of the fire button, the
// readout and the reversible throttle. Each gauge finds its unit as the
// receiver of its request, and the button's press empties the bottle.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "cockpit/airframe/gear_throttle_levers.h"
#include "cockpit/airframe/hawker_panels.h"
#include "cockpit/panels/cockpit.h"
#include "cockpit/panels/cockpit_manager.h"
#include "cockpit/sample_cockpit.h"
#include "editor/app/zavedit_main.h"
#include "sample_aircraft.h"
#include "scenery/objects/world_globals.h"
#include "shell/app/vrk_app.h"
#include "shell/startup/engine_globals.h"
#include "sim/sample_world.h"
#include "sim/situation.h"
#include "support/headless_app.h"
#include "systems/container/systems.h"
#include "systems/controls/thrust_reverse.h"
#include "systems/monitors/fire_history.h"
#include "systems/monitors/flight_displays.h"

namespace {

class AirframeQuitAtOnce : public CVRKApp {
public:
    void OnFrame() override { gQuit = 1; }
};

// In the child of a death test: the program's start-up in editor mode on
// the sample world, the aircraft placed as the user's, one frame run.
[[noreturn]] void airframeCheckRealSystems()
{
    AirframeQuitAtOnce app;
    installZaveditServices();
    gEditorMode = 1;
    if (!app.InitInstance() || !gSituation) std::_Exit(4);
    gSituation->Start("startup");
    for (int i = 0; i < 3; ++i) gSituation->RunFrame();
    CAirplane* airplane = cockpit_test::placeAircraft(
        *gSituation, cockpit_test::aircraftText(std::string(ZAV_TEST_DATA_DIR) + "/cockpit/airframe.air"));
    if (!airplane || gUserObject != airplane) std::_Exit(5);
    gSituation->RunFrame();
    auto* cockpit = static_cast<CCockpitManager*>(airplane->GetCockpitManager());
    CCockpit* panel = cockpit ? cockpit->GetCurrent() : nullptr;
    auto* systems = dynamic_cast<CSystems*>(airplane->GetSystems());
    if (!panel || !systems) std::_Exit(6);
    auto* button = dynamic_cast<CKAFireExtinguishButton*>(panel->FindGauge(STag('kafe')));
    auto* readout = dynamic_cast<CHawkerTemperatureAirSpeedGauge*>(panel->FindGauge(STag('hsat')));
    auto* throttle = dynamic_cast<CReversibleThrottleKnob*>(panel->FindGauge(STag('revt')));
    auto* fire = dynamic_cast<CFireSystem*>(systems->FindSubsystemOfType('fire'));
    auto* display = dynamic_cast<CTemperatureAirSpeedDisplay*>(systems->FindSubsystemOfType('tasd'));
    auto* reverser = dynamic_cast<CThrustReverseControl*>(systems->FindSubsystemOfType('trev'));
    if (!button || !readout || !throttle || !fire || !display || !reverser) {
        std::fprintf(stderr, "gauges %d %d %d, units %d %d %d\n", !!button, !!readout, !!throttle, !!fire, !!display,
            !!reverser);
        std::_Exit(7);
    }
    if (button->GetFireSystem() != fire || readout->GetDisplay() != display || throttle->GetReverser() != reverser) {
        std::fprintf(stderr, "bound %d %d %d\n", button->GetFireSystem() == fire, readout->GetDisplay() == display,
            throttle->GetReverser() == reverser);
        std::_Exit(8);
    }
    if (fire->GetBottle(1) != 1 || (button->LitLights() & (1 << CKAFireExtinguishButton::kDischarged))) {
        std::fprintf(stderr, "bottle %d, lights %d before the press\n", fire->GetBottle(1), button->LitLights());
        std::_Exit(9);
    }
    // The press as the situation's mouse hands it to the panel.
    CEventHandler* target = nullptr;
    gSituation->OnMouseDown(button->GetX() + 5, button->GetY() + 5, 1, target);
    gSituation->RunFrame();
    if (fire->GetBottle(1) != 0 || !(button->LitLights() & (1 << CKAFireExtinguishButton::kDischarged))) {
        std::fprintf(stderr, "bottle %d, lights %d after the press\n", fire->GetBottle(1), button->LitLights());
        std::_Exit(10);
    }
    std::_Exit(0);
}

class AirframeProgramTest : public test_support::HeadlessAppTest {
protected:
    void SetUp() override
    {
        HeadlessAppTest::SetUp();
        std::string error;
        ASSERT_TRUE(writeSampleWorld((mRoot / "data").string(), &error)) << error;
        ASSERT_TRUE(writeSampleCockpit((mRoot / "data").string(), &error)) << error;
        // The aircraft's panel lies beside the sample panel.
        std::filesystem::path folder;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(mRoot))
            if (entry.path().filename() == "sample.pnl") folder = entry.path().parent_path();
        ASSERT_FALSE(folder.empty());
        std::filesystem::copy_file(std::string(ZAV_TEST_DATA_DIR) + "/cockpit/airframe.pnl", folder / "airframe.pnl");
    }
};

TEST_F(AirframeProgramTest, TheGaugesFindTheirUnitsAndTheButtonEmptiesTheBottle)
{
    EXPECT_EXIT(airframeCheckRealSystems(), ::testing::ExitedWithCode(0), "");
}

} // namespace
