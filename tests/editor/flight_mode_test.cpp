// Flying from the edit position in the editor as the program starts it: the
// Fly menu's item takes the editor out of its world as an editor does, and
// the engine's situation flies the sample aircraft with the traffic
// situation's N1AI; Esc brings the editor back with the world as it was kept
// (the same situation file, the edit object where it was), and Set Edit
// Position Here moves the edit object to the airplane.
#include "cockpit/sample_cockpit.h"
#include "editor/app/edit_app.h"
#include "editor/app/editor_commands.h"
#include "editor/app/flight_mode.h"
#include "editor/app/zavedit_main.h"
#include "platform/path.h"
#include "platform/profile.h"
#include "platform/video_window.h"
#include "scenery/objects/world_globals.h"
#include "shell/app/vrk_app.h"
#include "shell/startup/engine_globals.h"
#include "platform/keyboard_scancodes.h"
#include "sim/airplane/aircraft_systems.h"
#include "sim/airplane/airplane.h"
#include "sim/sample_flight_plan.h"
#include "sim/sample_traffic.h"
#include "sim/situation.h"
#include "sim/status_overlay.h"
#include "sky/weather/sample_weather.h"
#include "support/editor_app_fixture.h"
#include "support/editor_world.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

class FlightModeTest : public test_support::EditAppTest {
protected:
    void SetUp() override
    {
        EditAppTest::SetUp();
        std::string error;
        const std::string data = (mRoot / "data").string();
        ASSERT_TRUE(writeSampleTraffic(data, &error, writeSampleTrafficWeatherFile)) << error;
        ASSERT_TRUE(writeSampleCockpit(data, &error)) << error;
        installZaveditServices();
    }

    static bool KeptWorldThere() { return std::filesystem::exists(platform::resolvePath("world\\edittemp.sit")); }
    bool Enabled(int id) { return mApp->GetCommandState(static_cast<uint32_t>(id))->enabled; }

    // Starts the editor, then chooses Fly From Here: flying from the next
    // idle pass.
    void StartFlying()
    {
        Start();
        mApp->OnIdle(0);
        mApp->OnCommand(editor_commands::kFlyFromHere);
        mApp->OnIdle(0);
        ASSERT_TRUE(mApp->IsFlying());
    }
    // From the editor: Fly From Here, the frames, then Esc as the user
    // presses it and the pass that brings the editor back.
    void FlyAndComeBack(int frames)
    {
        mApp->OnCommand(editor_commands::kFlyFromHere);
        mApp->OnIdle(0);
        ASSERT_TRUE(mApp->IsFlying());
        for (int i = 0; i < frames; ++i) mApp->OnIdle(0);
        ASSERT_TRUE(mApp->IsFlying()) << mApp->GetFlight().GetEndReason();
        platform::SWindowMessage esc{platform::WM_KEYDOWN, 0x1B, 0};
        EXPECT_TRUE(mApp->PreTranslateMessage(esc));
        mApp->OnIdle(0);
        ASSERT_FALSE(mApp->IsFlying());
    }
};

// The same flights from each way the edit object may have been read at
// start.
class FlightRoundTripTest : public FlightModeTest,
                            public ::testing::WithParamInterface<test_support::SEditObjectFiles> {};

TEST_F(FlightModeTest, FlyFromHereFliesTheSampleAircraftAndEscBringsTheSameWorldBack)
{
    Start();
    mApp->OnIdle(0);
    const SPosition edit = gCameraObject->GetPosition();
    const test_support::SEditorWorld world = test_support::editorWorld(*mApp);
    const int32_t overlay = gOverlayMode;
    EXPECT_TRUE(Enabled(editor_commands::kFlyFromHere));
    EXPECT_FALSE(Enabled(editor_commands::kLeaveFlight));

    mApp->OnCommand(editor_commands::kFlyFromHere);
    mApp->OnIdle(0);
    ASSERT_TRUE(mApp->IsFlying());
    // The world runs: the editor flag is off, the user's airplane is the
    // camera's, placed at the edit object, with the traffic's N1AI beside it.
    EXPECT_EQ(gEditorMode, 0);
    EXPECT_NE(gSimulateFlag, 0);
    EXPECT_NE(gWorldRunning, 0);
    auto* airplane = dynamic_cast<CAirplane*>(gUserObject);
    ASSERT_NE(airplane, nullptr);
    EXPECT_EQ(gCameraObject, airplane);
    EXPECT_NEAR(airplane->GetPosition().latitude, edit.latitude, 0.5);
    EXPECT_NEAR(airplane->GetPosition().longitude.value(), edit.longitude.value(), 0.5);
    EXPECT_NE(gSituation->FindByName("N1AI"), nullptr);
    EXPECT_TRUE(KeptWorldThere());
    // The flight bar; the scenery commands wait, the Fly menu's are there.
    EXPECT_EQ(gOverlayMode, 3);
    EXPECT_FALSE(Enabled(editor_commands::kFileSave));
    EXPECT_TRUE(Enabled(editor_commands::kLeaveFlight));
    EXPECT_TRUE(Enabled(editor_commands::kSetEditPositionHere));
    EXPECT_TRUE(mApp->GetCommandState(editor_commands::kFlyFromHere)->checked);
    for (int i = 0; i < 30; ++i) mApp->OnIdle(0);
    ASSERT_TRUE(mApp->IsFlying()) << mApp->GetFlight().GetEndReason();

    // Esc as the user presses it.
    platform::SWindowMessage esc{platform::WM_KEYDOWN, 0x1B, 0};
    EXPECT_TRUE(mApp->PreTranslateMessage(esc));
    mApp->OnIdle(0);
    EXPECT_FALSE(mApp->IsFlying());
    EXPECT_EQ(mApp->GetActiveMode(), 0);
    EXPECT_EQ(gEditorMode, 1);
    EXPECT_EQ(gWorldRunning, 0);
    EXPECT_EQ(gOverlayMode, overlay);
    EXPECT_FALSE(KeptWorldThere());
    ASSERT_NE(gCameraObject, nullptr);
    EXPECT_EQ(gCameraObject, mApp->GetEditObject());
    EXPECT_EQ(gCameraObject->GetPosition(), edit);
    test_support::expectSameWorld(test_support::editorWorld(*mApp), world);
    EXPECT_TRUE(Enabled(editor_commands::kFileSave));
}

// Flight after flight, the editor comes back with its world as the editor
// saves it byte for byte as before, the edit object with its one camera, its
// gestalt and its position.
TEST_P(FlightRoundTripTest, EveryFlightBackToTheEditorLeavesTheWorldAsItWas)
{
    test_support::writeEditObjectFiles(GetParam());
    Start();
    mApp->OnIdle(0);
    const test_support::SEditorWorld before = test_support::editorWorld(*mApp);
    EXPECT_EQ(before.cameras, 1);
    EXPECT_NE(before.gestalt & kGestaltHasCameras, 0u);
    for (int flight = 1; flight <= 3; ++flight) {
        SCOPED_TRACE(flight);
        FlyAndComeBack(30);
        ASSERT_EQ(gCameraObject, mApp->GetEditObject());
        test_support::expectSameWorld(test_support::editorWorld(*mApp), before);
    }
}

INSTANTIATE_TEST_SUITE_P(EditObjectFiles, FlightRoundTripTest, ::testing::ValuesIn(test_support::kEditObjectFileCases),
                         test_support::editObjectFilesName);

// A flight whose output a script reads prints the flight bar as the user
// reads it, from the first frame on: the airplane on its wheels at the
// sample's edit position, north true, 13 degrees east of magnetic north;
// without it, no such line.
TEST_F(FlightModeTest, AFlightTellsItsFlightBarOnStdoutWhenAsked)
{
    Start();
    for (const bool prints : {true, false}) {
        SCOPED_TRACE(prints);
        mApp->GetFlight().SetPrintsFlightBar(prints);
        mApp->OnIdle(0);
        ::testing::internal::CaptureStdout();
        mApp->OnCommand(editor_commands::kFlyFromHere);
        mApp->OnIdle(0);
        for (int i = 0; i < 3; ++i) mApp->OnIdle(0);
        const std::string out = ::testing::internal::GetCapturedStdout();
        ASSERT_TRUE(mApp->IsFlying()) << mApp->GetFlight().GetEndReason();
        const size_t line = out.find("flight: speed ");
        if (prints) {
            ASSERT_NE(line, std::string::npos) << out;
            const std::string bar = out.substr(line, out.find('\n', line) - line);
            EXPECT_NE(bar.find(" kt, altitude "), std::string::npos) << bar;
            EXPECT_NE(bar.find(" ft, vertical speed "), std::string::npos) << bar;
            EXPECT_NE(bar.find(" ft/min, engine "), std::string::npos) << bar;
            EXPECT_NE(bar.find(" rpm, heading 347"), std::string::npos) << bar;
        } else {
            EXPECT_EQ(line, std::string::npos) << out;
        }
        mApp->OnLeaveFlight();
        mApp->OnIdle(0);
        ASSERT_FALSE(mApp->IsFlying());
    }
}

TEST_F(FlightModeTest, SetEditPositionHereMovesTheEditObjectToTheAirplane)
{
    StartFlying();
    auto* airplane = dynamic_cast<CAirplane*>(gUserObject);
    ASSERT_NE(airplane, nullptr);
    // Somewhere else over the sample world.
    SPosition away = airplane->GetPosition().OffsetBy(SVector(2000.0, 0.0, 3000.0));
    airplane->SetPosition(away);
    airplane->PlacementChanged();
    mApp->OnCommand(editor_commands::kSetEditPositionHere);
    mApp->OnIdle(0);
    ASSERT_FALSE(mApp->IsFlying());
    ASSERT_NE(gCameraObject, nullptr);
    EXPECT_EQ(gCameraObject, mApp->GetEditObject());
    // Where the airplane stood after its last frame, on the ground.
    EXPECT_NEAR(gCameraObject->GetPosition().latitude, away.latitude, 0.1);
    EXPECT_NEAR(gCameraObject->GetPosition().longitude.value(), away.longitude.value(), 0.1);
}

TEST_F(FlightModeTest, AnAircraftThatCannotFlyIsToldNamingItsFileAndTheEditorStaysAsItWas)
{
    std::ofstream(platform::resolvePath("world\\broken.svh"), std::ios::binary) << "no vehicle here\n";
    struct Case {
        const char* setting;
        const char* told;
    };
    const Case cases[] = {
        {"world\\none.svh", "Cannot fly: world\\none.svh is missing"},
        {"world\\broken.svh", "Cannot fly: world\\broken.svh is damaged"},
    };
    Start();
    mApp->OnIdle(0);
    const SPosition edit = gCameraObject->GetPosition();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        platform::headlessMessageBoxes().clear();
        platform::writeProfileString("Editors", "flyAircraft", c.setting, "system\\zav.ini");
        mApp->OnCommand(editor_commands::kFlyFromHere);
        mApp->OnIdle(0);
        EXPECT_FALSE(mApp->IsFlying());
        EXPECT_EQ(mApp->GetActiveMode(), 0);
        EXPECT_EQ(gEditorMode, 1);
        const auto& boxes = platform::headlessMessageBoxes().shown();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text.rfind(c.told, 0), 0u) << boxes[0].text;
        EXPECT_EQ(gCameraObject, mApp->GetEditObject());
        EXPECT_EQ(gCameraObject->GetPosition(), edit);
        EXPECT_FALSE(KeptWorldThere());
    }
}

// The airplane carries the flight plan of the settings, so ATC has its
// route: the sample's plan when unset and the folder has it; none, and
// nothing told, when the folder has no plan; a named plan that does not
// open is told naming the file, and the airplane flies without one.
TEST_F(FlightModeTest, TheAirplaneCarriesTheFlightPlanTheSettingsName)
{
    struct Case {
        const char* setting;
        bool samplePlan;
        bool carried;
        const char* told;
    };
    const Case cases[] = {
        {"", true, true, ""},
        {"", false, false, ""},
        {"world\\sample.fpl", true, true, ""},
        {"world\\none.fpl", true, false, "Can't open flight plan file world\\none.fpl"},
    };
    Start();
    mApp->OnIdle(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.setting) + (c.samplePlan ? " with" : " without") + " the sample's plan");
        const std::string plan = platform::resolvePath("world\\sample.fpl");
        if (c.samplePlan) std::ofstream(plan, std::ios::binary) << sampleFlightPlanText();
        else std::filesystem::remove(plan);
        platform::writeProfileString("Editors", "flyFlightPlan", c.setting, "system\\zav.ini");
        testing::internal::CaptureStderr();
        mApp->OnCommand(editor_commands::kFlyFromHere);
        mApp->OnIdle(0);
        const std::string told = testing::internal::GetCapturedStderr();
        ASSERT_TRUE(mApp->IsFlying()) << told;
        auto* airplane = dynamic_cast<CAirplane*>(gUserObject);
        ASSERT_NE(airplane, nullptr);
        EXPECT_EQ(airplane->GetFlightPlan() != nullptr, c.carried);
        if (*c.told) EXPECT_NE(told.find(c.told), std::string::npos) << told;
        else EXPECT_EQ(told.find("flight plan"), std::string::npos) << told;
        mApp->OnCommand(editor_commands::kLeaveFlight);
        mApp->OnIdle(0);
        ASSERT_FALSE(mApp->IsFlying());
    }
}

// The engine checklists the airplane's Engine On/Off key asks for, counted
// on their way to the systems.
struct SEngineCommandCount {
    static inline int starts = 0;
    static inline int stops = 0;
    static inline SAircraftSystemsHooks systems;
    static void Start(CVehicle& vehicle)
    {
        ++starts;
        if (systems.start) systems.start(vehicle);
    }
    static void Stop(CVehicle& vehicle)
    {
        ++stops;
        if (systems.stop) systems.stop(vehicle);
    }
};

// E pressed once as the window hands it over, held for a few frames as a
// hand holds it, then let go: one stop checklist for the running engine,
// and no start after it.
TEST_F(FlightModeTest, OnePressOfTheEngineKeyIsOneCommandHoweverLongItIsHeld)
{
    StartFlying();
    for (int i = 0; i < 5; ++i) mApp->OnIdle(0);
    ASSERT_TRUE(mApp->IsFlying()) << mApp->GetFlight().GetEndReason();
    SEngineCommandCount::systems = gAircraftSystemsHooks;
    SEngineCommandCount::starts = SEngineCommandCount::stops = 0;
    gAircraftSystemsHooks.start = SEngineCommandCount::Start;
    gAircraftSystemsHooks.stop = SEngineCommandCount::Stop;
    const platform::SScanCode e{0x12, false};
    platform::SWindowMessage down{platform::WM_KEYDOWN, 'E', platform::keyMessageParam(e, false, false, false)};
    mApp->PreTranslateMessage(down);
    for (int i = 0; i < 10; ++i) mApp->OnIdle(0);
    platform::SWindowMessage up{platform::WM_KEYUP, 'E', platform::keyMessageParam(e, false, false, true)};
    mApp->PreTranslateMessage(up);
    for (int i = 0; i < 5; ++i) mApp->OnIdle(0);
    gAircraftSystemsHooks = SEngineCommandCount::systems;
    EXPECT_EQ(SEngineCommandCount::stops, 1);
    EXPECT_EQ(SEngineCommandCount::starts, 0);
    ASSERT_TRUE(mApp->IsFlying()) << mApp->GetFlight().GetEndReason();
}

}  // namespace
