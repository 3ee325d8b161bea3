// The business-jet gauges on the program's own systems: a one-engine
// aircraft (tests/data/cockpit/airframe.air) whose systems hold engine 1's
// fire system, an air temperature and airspeed display and engine 1's
// thrust reverser, with a panel (airframe.pnl) of the fire button, the
// readout and the reversible throttle. Each gauge finds its unit as the
// receiver of its request, and the button's press empties the bottle.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "cockpit/airframe/gear_throttle_levers.h"
#include "cockpit/airframe/hawker_panels.h"
#include "cockpit/panels/cockpit.h"
#include "cockpit/panels/cockpit_manager.h"
#include "cockpit/sample_cockpit.h"
#include "editor/app/zavedit_main.h"
#include "render/images/packed_bitmap.h"
#include "render/video/frame_buffer.h"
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

// The screen's pixel as a word.
uint32_t airframeScreenAt(int32_t x, int32_t y)
{
    uint32_t word = 0;
    const int32_t bytes = gFrameBuffer.bitsPerPixel / 8;
    std::memcpy(&word, gFrameBuffer.rows[y] + x * bytes, static_cast<size_t>(bytes));
    return word;
}

// art\airlamp.pbg: the button's lights, frame 0 dark grey and frame 1 (lit)
// red, 10 x 10.
void airframeWriteLamp(const std::filesystem::path& art)
{
    std::filesystem::create_directories(art);
    std::FILE* file = std::fopen((art / "airlamp.pbg").string().c_str(), "wb");
    ASSERT_NE(file, nullptr);
    writePBGHeader(2, file);
    for (uint8_t index : { uint8_t(5), uint8_t(200) }) {
        std::vector<uint8_t> pixels(100, index);
        CPackedBitmap frame;
        frame.load(pixels.data(), 10, 10, 0, 0);
        frame.write(file);
    }
    std::fclose(file);
    std::string palette;
    for (int i = 0; i < 256; ++i) {
        const bool red = i == 200;
        palette += static_cast<char>(red ? 255 : i);
        palette += static_cast<char>(red ? 0 : i);
        palette += static_cast<char>(red ? 0 : i);
    }
    std::FILE* act = std::fopen((art / "airlamp.ACT").string().c_str(), "wb");
    ASSERT_NE(act, nullptr);
    std::fwrite(palette.data(), 1, palette.size(), act);
    std::fclose(act);
}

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
    // Inside the discharged light (24 right of the button) and the fire
    // light (at its corner), clear of the frames' outer pixels.
    const int32_t dx = button->GetX() + 24 + 4, fx = button->GetX() + 4, y = button->GetY() + 4;
    const uint32_t discharged = airframeScreenAt(dx, y);
    const uint32_t fireLight = airframeScreenAt(fx, y);
    // The press as the situation's mouse hands it to the panel.
    CEventHandler* target = nullptr;
    gSituation->OnMouseDown(button->GetX() + 5, button->GetY() + 5, 1, target);
    gSituation->RunFrame();
    if (fire->GetBottle(1) != 0 || !(button->LitLights() & (1 << CKAFireExtinguishButton::kDischarged))) {
        std::fprintf(stderr, "bottle %d, lights %d after the press\n", fire->GetBottle(1), button->LitLights());
        std::_Exit(10);
    }
    if (airframeScreenAt(dx, y) == discharged || airframeScreenAt(fx, y) != fireLight) {
        std::fprintf(stderr, "discharged light %x to %x, fire light %x to %x\n", discharged, airframeScreenAt(dx, y),
            fireLight, airframeScreenAt(fx, y));
        std::_Exit(11);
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
        // The button's lights beside the sample panel's picture.
        std::filesystem::path folder, art;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(mRoot)) {
            if (entry.path().filename() == "sample.pnl") folder = entry.path().parent_path();
            if (entry.path().filename() == "samppanl.pbm") art = entry.path().parent_path();
        }
        ASSERT_FALSE(folder.empty());
        ASSERT_FALSE(art.empty());
        std::filesystem::copy_file(std::string(ZAV_TEST_DATA_DIR) + "/cockpit/airframe.pnl", folder / "airframe.pnl");
        airframeWriteLamp(art);
    }
};

TEST_F(AirframeProgramTest, TheGaugesFindTheirUnitsAndTheButtonEmptiesTheBottle)
{
    EXPECT_EXIT(airframeCheckRealSystems(), ::testing::ExitedWithCode(0), "");
}

} // namespace
