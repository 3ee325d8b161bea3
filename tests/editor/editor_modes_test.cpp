// The editor modes of the scenery editor started headless on the sample
// world: each Editors command starts its editor on the next idle pass, the
// world is kept in a situation file while the editor runs and comes back
// afterwards, and an editor that fails leaves the program in scenery
// editing. The editors are fakes that record what they saw while running.
#include "editor/app/editor_commands.h"
#include "editor/app/editor_modes.h"
#include "editor/dialogs/goto_dialogs.h"
#include "foundation/errors/vrk_exception.h"
#include "foundation/objects/sender.h"
#include "foundation/time/frame_time.h"
#include "globe/globe.h"
#include "golden_image.h"
#include "models/cad/cad.h"
#include "render/draw2d/console_font.h"
#include "render/images/color_tables.h"
#include "render/images/screen_shot.h"
#include "render/input/console_input.h"
#include "render/video/engine_timer.h"
#include "render/video/frame_buffer.h"
#include "scenery/objects/model_object.h"
#include "scenery/objects/world_globals.h"
#include "scenery/objects/world_object.h"
#include "shell/controls/control_event_manager.h"
#include "shell/devices/mouse_device.h"
#include "shell/toolkit/menu_bar.h"
#include "shell/startup/engine_globals.h"
#include "sim/body/simulation_hooks.h"
#include "sim/sample_world.h"
#include "sim/situation.h"
#include "sim/vehicle/vehicle.h"
#include "sky/weather/object_weather_data.h"
#include "sky/weather/sample_weather.h"
#include "sky/weather/weather.h"
#include "sky/weather/weather_hooks.h"
#include "platform/video_window.h"
#include "render/pipeline/matrix_stack.h"
#include "render/pipeline/pipeline.h"
#include "render/pipeline/view_transform.h"
#include "shell/app/form_register.h"
#include "shell/app/form_view.h"
#include "shell/app/pump_functions.h"
#include "shell/toolkit/standard_form.h"
#include "sim/sample_airport.h"
#include "support/editor_app_fixture.h"
#include "support/editor_world.h"
#include "support/restored_value.h"
#include "support/stepping_clock.h"
#include "terrain_editor_fixture.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kSimulationGroups = 112;
// The situation file the user's world came from.
constexpr char kUserSituation[] = "user.sit";

// What a fake editor saw while it ran.
struct SRun {
    int mode = -1;
    int activeMode = -1;
    bool keptFileThere = false;
    bool worldEmpty = false;
    bool ownItemEnabled = false, ownItemTicked = false;
    bool saveEnabled = true;
    int32_t groupMask = -1;
    bool polledControls = true;
};

// The engine palette's 768 bytes.
std::string paletteBytes() { return std::string(reinterpret_cast<const char*>(gPalette), sizeof gPalette); }

// The frame shown now, its rows' bytes one after the other.
std::vector<uint8_t> shownFrame()
{
    std::vector<uint8_t> frame;
    for (int32_t y = 0; y < frameRows(); ++y)
        frame.insert(frame.end(), gFrameBuffer.rows[y], gFrameBuffer.rows[y] + frameRowBytes());
    return frame;
}

// A user at the console of an editor the running program started: at a
// frame of the editor's own loop the typist presses C and types the next
// line, one character a shown frame, then Enter; a look runs at a frame the
// editor drew whole after the line before. A wait for a key anywhere else
// is answered with Esc and counted, so that a script never hangs the test.
class CConsoleTypist {
public:
    struct SStep {
        std::string line;            // typed after C, when not empty
        std::function<void()> look;  // run at a whole frame otherwise
    };

    explicit CConsoleTypist(std::vector<SStep> steps) : mSteps(std::move(steps))
    {
        mSavedConsole = gConsoleHooks;
        mSavedTimer = gTimerAppHooks;
        sTypist = this;
        gConsoleHooks.showFrameAndPumpMessages = [] { sTypist->Shown(); };
        gTimerAppHooks.pumpFrameMessages = [] { sTypist->Pumped(); };
    }
    ~CConsoleTypist()
    {
        gConsoleHooks = mSavedConsole;
        gTimerAppHooks = mSavedTimer;
        sTypist = nullptr;
    }
    CConsoleTypist(const CConsoleTypist&) = delete;
    CConsoleTypist& operator=(const CConsoleTypist&) = delete;

    bool Finished() const { return mNext >= mSteps.size() && mTyped.empty(); }
    int strayKeyWaits = 0;
    bool gaveUp = false;
    // The frame each line's prompt first showed in, before anything was typed.
    std::vector<std::vector<uint8_t>> prompts;

private:
    // Frames a line's own drawing may show (its prompt's last frame, a
    // message) before the editor's loop is surely drawing again.
    static constexpr int kSettleFrames = 4;
    // A script that has not ended after this many frames never will.
    static constexpr int kMostFrames = 4000;
    static constexpr int kMostPumps = 100000;

    void Shown()
    {
        if (mSavedConsole.showFrameAndPumpMessages) mSavedConsole.showFrameAndPumpMessages();
        mPumps = 0;
        if (++mFrames > kMostFrames) {
            // Leave the editor however it reads keys.
            gaveUp = true;
            gKeyState[cad_keys::kEsc] = 1;
            putKey(27);
            return;
        }
        if (!mTyped.empty()) {
            if (mTyped.size() == mLineLength) prompts.push_back(shownFrame());
            putKey(static_cast<unsigned char>(mTyped.front()));
            mTyped.erase(mTyped.begin());
            mSettle = 0;
            return;
        }
        if (++mSettle < kSettleFrames || mNext >= mSteps.size()) return;
        const SStep& step = mSteps[mNext++];
        if (step.line.empty()) {
            step.look();
            return;
        }
        mTyped = step.line + "\r";
        mLineLength = mTyped.size();
        gKeyState[cad_keys::kC] = 1;
    }
    // A wait for a key outside the prompt (a command's error) shows no
    // frame: it only pumps messages until a key comes. A typist that typed
    // only at shown frames would leave it waiting for ever.
    void Pumped()
    {
        if (mSavedTimer.pumpFrameMessages) mSavedTimer.pumpFrameMessages();
        if (++mPumps < kMostPumps) return;
        ++strayKeyWaits;
        mPumps = 0;
        putKey(27);
    }

    static inline CConsoleTypist* sTypist = nullptr;
    std::vector<SStep> mSteps;
    size_t mNext = 0;
    std::string mTyped;
    size_t mLineLength = 0;
    int mFrames = 0;
    int mSettle = 0;
    int mPumps = 0;
    SConsoleHooks mSavedConsole;
    STimerAppHooks mSavedTimer;
};

// The picture of the frame shown now, read back from the program's own
// screen shot.
golden::SImage shownPicture(const fs::path& folder)
{
    const fs::path shot = folder / "shown.tga";
    saveScreenRaw(shot.string().c_str());
    std::ifstream in(shot, std::ios::binary);
    return golden::tgaImage(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
}

// Whether the frame shows this text of the console font at (x, y): each
// pixel the text sets is there in the text's colour.
::testing::AssertionResult showsText(const std::vector<uint8_t>& frame, const std::string& text, int32_t x, int32_t y)
{
    const int32_t bytes = gFrameBuffer.bitsPerPixel / 8;
    const int32_t left = x * bytes;
    const int32_t width = getEngineTextWidth(text.c_str()) * bytes;
    const std::vector<uint8_t> kept = shownFrame();
    for (int32_t row = y; row < y + kConsoleGlyphRows; ++row)
        std::memset(gFrameBuffer.rows[row] + left, 0, static_cast<size_t>(width));
    drawText(text.c_str(), x, y);
    int set = 0;
    std::string failure;
    for (int32_t row = y; row < y + kConsoleGlyphRows && failure.empty(); ++row)
        for (int32_t at = left; at < left + width; ++at) {
            const uint8_t drawn = gFrameBuffer.rows[row][at];
            if (drawn == 0) continue;
            ++set;
            if (frame[static_cast<size_t>(row * frameRowBytes() + at)] != drawn) {
                failure = "\"" + text + "\" differs at " + std::to_string(at / bytes) + "," + std::to_string(row);
                break;
            }
        }
    for (int32_t row = 0; row < frameRows(); ++row)
        std::memcpy(gFrameBuffer.rows[row], kept.data() + static_cast<size_t>(row * frameRowBytes()),
                    static_cast<size_t>(frameRowBytes()));
    if (set == 0) return ::testing::AssertionFailure() << "\"" << text << "\" draws nothing";
    if (!failure.empty()) return ::testing::AssertionFailure() << failure;
    return ::testing::AssertionSuccess();
}

// Where the console reads a line: three characters in, four lines up.
constexpr int32_t kPromptX = 3 * kConsoleCharWidth;
int32_t promptY() { return gFrameBuffer.yMax - 4 * kConsoleGlyphRows; }

class EditorModesTest : public test_support::EditAppTest {
protected:
    void TearDown() override
    {
        gQuit = 0;
        EditAppTest::TearDown();
    }

    fs::path KeptFile() const { return mRoot / "data" / "World" / "edittemp.sit"; }
    bool KeptFileExists() const
    {
        // The world folder may be spelled either way.
        return fs::exists(KeptFile()) || fs::exists(mRoot / "data" / "world" / "edittemp.sit");
    }

    // Every mode runs a fake that records the run; `during` runs inside it.
    void InstallFakes(int commandId, std::function<void()> during = nullptr)
    {
        for (int mode = 1; mode <= 12; ++mode) {
            gEditorModeLaunchers[static_cast<size_t>(mode)] = [this, mode, commandId, during](CEditApp& app) {
                SRun run;
                run.mode = mode;
                run.activeMode = app.GetActiveMode();
                run.keptFileThere = KeptFileExists();
                run.worldEmpty = gCameraObject == nullptr && app.GetEditObject() == nullptr;
                const SCommandState own = *app.GetCommandState(static_cast<uint32_t>(commandId));
                run.ownItemEnabled = own.enabled;
                run.ownItemTicked = own.checked;
                run.saveEnabled = app.GetCommandState(editor_commands::kFileSave)->enabled;
                if (gControlEventManager) {
                    run.groupMask = gControlEventManager->GetGroupMask();
                    // A dispatch pass would count the sequence timer down.
                    gFrameTime = 100;
                    gControlEventManager->SetPassCounter(0);
                    gControlEventManager->SetSequenceTimer(30000);
                    app.PumpMessage();
                    run.polledControls = gControlEventManager->GetSequenceTimer() != 30000;
                }
                mRuns.push_back(run);
                if (during) during();
            };
        }
    }

    // The pass after an editor: scenery editing, nothing started again, the
    // edit object back where it was with the keys as they were, and no
    // situation file left behind.
    void ExpectSceneryEditingWithTheWorldBack(const SPosition& before, int32_t groups)
    {
        EXPECT_EQ(mApp->GetRequestedMode(), 0);
        const size_t runs = mRuns.size();
        mApp->OnIdle(0);
        EXPECT_EQ(mApp->GetActiveMode(), 0);
        EXPECT_EQ(mRuns.size(), runs);
        ASSERT_NE(gCameraObject, nullptr);
        EXPECT_EQ(gCameraObject, mApp->GetEditObject());
        EXPECT_NEAR(gCameraObject->GetPosition().latitude, before.latitude, 0.01);
        EXPECT_NEAR(gCameraObject->GetPosition().longitude.value(), before.longitude.value(), 0.01);
        EXPECT_FALSE(KeptFileExists());
        // A later reload of the situation reads the user's file.
        EXPECT_STREQ(gSituation->GetFileName().getText(), kUserSituation);
        EXPECT_EQ(gControlEventManager->GetGroupMask(), groups);
        EXPECT_EQ(gSimulateFlag, 0);
        EXPECT_TRUE(mApp->GetCommandState(editor_commands::kFileSave)->enabled);
    }

    // Posts the command; the idle pass after it runs the editor, and the
    // typist's whole script with it, each line read at the editor's prompt.
    void RunScript(uint32_t command, CConsoleTypist& typist, const std::string& prompt)
    {
        mApp->OnCommand(command);
        mApp->OnIdle(0);
        EXPECT_TRUE(typist.Finished());
        EXPECT_FALSE(typist.gaveUp);
        EXPECT_EQ(typist.strayKeyWaits, 0);
        for (const std::vector<uint8_t>& frame : typist.prompts)
            EXPECT_TRUE(showsText(frame, prompt + "_    ", kPromptX, promptY()));
    }

    // The sample weather, which comes with the situation as in the program
    // (its hooks go back when the test ends).
    void BringTheWeather()
    {
        std::string error;
        ASSERT_TRUE(writeSampleWeather((mRoot / "data").string(), &error)) << error;
        installWeatherHooks();
    }

    std::vector<SRun> mRuns;
    test_support::RestoredValue<SSimulationHooks> mSimulationHooks{gSimulationHooks};
    test_support::RestoredValue<SVehicleHooks> mVehicleHooks{gVehicleHooks};
};

TEST_F(EditorModesTest, TheEditorsMenuListsItsEditorsInOrderWithItsSeparators)
{
    std::vector<std::string> menu;
    for (const toolkit::SMenuItem& item : editorMenuItems()) {
        if (std::string(item.menu) != "&Editors") continue;
        menu.push_back(item.text);
        if (item.separatorAfter) menu.push_back("-");
    }
    EXPECT_EQ(menu, (std::vector<std::string>{"&File Manager", "-", "&Database Editor", "&Taxiway Editor", "-",
                                              "&Shape Editor", "&Articulated Models", "&Part Editor",
                                              "&Object Editor", "BSP Editor", "-", "Ground &Type Editor"}));
}

TEST_F(EditorModesTest, EachCommandStartsItsEditorOnceAndTheSameWorldComesBack)
{
    Start();
    mApp->OnIdle(0);
    gSituation->SetFileName(VRKStr(kUserSituation));
    ASSERT_NE(gControlEventManager, nullptr);
    ASSERT_NE(gCameraObject, nullptr);
    // The engine started on art\palbase.act.
    const std::string palbase = paletteBytes();
    struct Case {
        int id;
        int mode;
    };
    const Case cases[] = {{40044, 1}, {40045, 2},  {40047, 3},  {40048, 4},  {40049, 5},  {40050, 6},
                          {40046, 7}, {40051, 8}, {40052, 9}, {40060, 10}, {40059, 11}, {40062, 12}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        mRuns.clear();
        const SPosition before = gCameraObject->GetPosition();
        SPosition viewerBefore;
        gGlobe->GetViewerPosition(viewerBefore);
        const int32_t groups = gControlEventManager->GetGroupMask();
        // An editor leaves its own colours behind.
        InstallFakes(c.id, [] { std::memset(gPalette, 7, sizeof gPalette); });

        // Chosen twice in one frame: one request, nothing runs yet.
        mApp->OnCommand(static_cast<uint32_t>(c.id));
        mApp->OnCommand(static_cast<uint32_t>(c.id));
        EXPECT_TRUE(mRuns.empty());
        mApp->OnIdle(0);
        ASSERT_EQ(mRuns.size(), 1u);
        const SRun& run = mRuns[0];
        EXPECT_EQ(run.mode, c.mode);
        EXPECT_EQ(run.activeMode, c.mode);
        EXPECT_TRUE(run.keptFileThere);
        EXPECT_TRUE(run.worldEmpty);
        EXPECT_TRUE(run.ownItemEnabled);
        EXPECT_TRUE(run.ownItemTicked);
        EXPECT_FALSE(run.saveEnabled);
        EXPECT_EQ(run.groupMask & kSimulationGroups, 0);
        EXPECT_FALSE(run.polledControls);

        // Scenery editing is requested, and active from the next pass on.
        ExpectSceneryEditingWithTheWorldBack(before, groups);
        ASSERT_NE(gCameraObject, nullptr);
        SPosition viewer;
        gGlobe->GetViewerPosition(viewer);
        EXPECT_NEAR(viewer.latitude, viewerBefore.latitude, 0.01);
        EXPECT_NEAR(viewer.longitude.value(), viewerBefore.longitude.value(), 0.01);
        EXPECT_NE(gGlobe->GetGroundTile(gCameraObject->GetPosition()), nullptr);
        EXPECT_EQ(paletteBytes(), palbase);
        // The pump polls the controls again.
        gControlEventManager->SetPassCounter(0);
        gControlEventManager->SetSequenceTimer(30000);
        gFrameTime = 100;
        mApp->PumpMessage();
        EXPECT_NE(gControlEventManager->GetSequenceTimer(), 30000);
    }
}

// The same editor opened and closed, from each way the edit object may have
// been read at start.
class EditorRoundTripTest : public EditorModesTest,
                            public ::testing::WithParamInterface<test_support::SEditObjectFiles> {};

// Editor after editor, the world comes back from edittemp.sit as the editor
// saves it byte for byte as before, the edit object with its one camera, its
// gestalt and its position.
TEST_P(EditorRoundTripTest, EveryEditorOpenedAndClosedLeavesTheWorldAsItWas)
{
    test_support::writeEditObjectFiles(GetParam());
    Start();
    mApp->OnIdle(0);
    const test_support::SEditorWorld before = test_support::editorWorld(*mApp);
    EXPECT_EQ(before.cameras, 1);
    EXPECT_NE(before.gestalt & kGestaltHasCameras, 0u);
    // The Object Editor, left at once.
    constexpr int kObjectEditor = 40046;
    InstallFakes(kObjectEditor);
    for (int trip = 1; trip <= 3; ++trip) {
        SCOPED_TRACE(trip);
        mApp->OnCommand(kObjectEditor);
        mApp->OnIdle(0);
        ASSERT_EQ(mRuns.size(), static_cast<size_t>(trip));
        mApp->OnIdle(0);
        ASSERT_EQ(gCameraObject, mApp->GetEditObject());
        test_support::expectSameWorld(test_support::editorWorld(*mApp), before);
    }
}

INSTANTIATE_TEST_SUITE_P(EditObjectFiles, EditorRoundTripTest, ::testing::ValuesIn(test_support::kEditObjectFileCases),
                         test_support::editObjectFilesName);

TEST_F(EditorModesTest, SceneryModeCommandRunsNothing)
{
    Start();
    InstallFakes(40043);
    mApp->OnCommand(40043);
    EXPECT_EQ(mApp->GetRequestedMode(), 0);
    mApp->OnIdle(0);
    EXPECT_TRUE(mRuns.empty());
    EXPECT_EQ(mApp->GetActiveMode(), 0);
    EXPECT_TRUE(mApp->GetCommandState(40043)->checked);
}

TEST_F(EditorModesTest, AnObjectBeingPlacedIsDroppedVisibleAndComesBackWithTheWorld)
{
    Start();
    mApp->OnIdle(0);
    mApp->PlaceStaticModel("models\\sample.bin", "Carried");
    ASSERT_NE(gMoveObject, nullptr);
    // Caught while it blinks dark.
    while (gMoveObject->TestGestalt(kGestaltVisible)) mApp->OnIdle(0);
    InstallFakes(40046);
    mApp->OnCommand(40046);
    mApp->OnIdle(0);
    EXPECT_EQ(gMoveObject, nullptr);
    mApp->OnIdle(0);
    const CModelObject* found = nullptr;
    CWorldObjectIter walk(gSituation->GetWorldObjects());
    while (CWorldObject* object = walk.next()) {
        const CModelObject* model = asModelObject(object);
        if (model && std::string(model->GetName().getText()) == "Carried") found = model;
    }
    ASSERT_NE(found, nullptr);
    EXPECT_TRUE(found->TestGestalt(kGestaltVisible));
}

TEST_F(EditorModesTest, AnEditorThatThrowsEndsInSceneryModeWithTheWorldBack)
{
    Start();
    mApp->OnIdle(0);
    gSituation->SetFileName(VRKStr(kUserSituation));
    const SPosition before = gCameraObject->GetPosition();
    const int32_t groups = gControlEventManager->GetGroupMask();
    struct Case {
        const char* name;
        std::function<void()> fail;
    };
    const Case cases[] = {
            {"engine error", [] { VRK_RAISE("The editor failed", gMsgInternalError); }},
            {"other error", [] { throw std::runtime_error("out of range"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mRuns.clear();
        InstallFakes(40059, c.fail);
        mApp->OnCommand(40059);
        // The error goes on to the frame loop, which reports it.
        EXPECT_ANY_THROW(mApp->OnIdle(0));
        ASSERT_EQ(mRuns.size(), 1u);
        ExpectSceneryEditingWithTheWorldBack(before, groups);
    }
}

// Root writes everywhere, so the pass runs in a process of its own as an
// ordinary user.
TEST_F(EditorModesTest, AWorldFolderThatCannotBeWrittenLeavesTheWorldAsItWas)
{
    Start();
    mApp->OnIdle(0);
    InstallFakes(40044);
    fs::path world = KeptFile().parent_path();
    if (!fs::exists(world)) world = mRoot / "data" / "world";
    ::chmod(mRoot.c_str(), 0755);
    ::chmod(world.c_str(), 0555);
    EXPECT_EXIT(
            {
                if (::getuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) _exit(10);
                CWorldObject* const camera = gCameraObject;
                const SPosition before = camera->GetPosition();
                const int32_t groups = gControlEventManager->GetGroupMask();
                mApp->OnCommand(40044);
                try {
                    mApp->OnIdle(0);
                    _exit(11);  // the failed save must be reported
                } catch (const VRK_WinException&) {
                }
                if (!mRuns.empty()) _exit(12);
                if (mApp->GetActiveMode() != 0 || mApp->GetRequestedMode() != 0) _exit(13);
                // Nothing was torn down or loaded over it.
                if (gCameraObject != camera || mApp->GetEditObject() != camera) _exit(14);
                if (camera->GetPosition().latitude != before.latitude) _exit(15);
                if (gControlEventManager->GetGroupMask() != groups) _exit(16);
                if (KeptFileExists()) _exit(17);
                // And no second try on the next pass.
                mApp->OnIdle(0);
                if (!mRuns.empty() || mApp->GetActiveMode() != 0) _exit(18);
                _exit(0);
            },
            ::testing::ExitedWithCode(0), "");
    ::chmod(world.c_str(), 0755);
}

// The shape editor's entry as the program installs it, left at once (the
// program is quitting): it runs on the VGA palette, and the base palette is
// back afterwards.
TEST_F(EditorModesTest, TheShapeEditorRunsOnTheVGAPaletteAndTheBasePaletteComesBack)
{
    Start();
    mApp->OnIdle(0);
    installEditorModes();
    const std::string palbase = paletteBytes();
    std::string vga = palbase;
    std::reverse(vga.begin(), vga.end());
    std::ofstream(mRoot / "data" / "art" / "vga.act", std::ios::binary) << vga;

    // The screen palette is rebuilt from what gPalette holds at the time.
    struct SPaletteWatch : CReceiver {
        void receive(uint32_t a, uint32_t, uint32_t) override
        {
            if (a == 'dpal') seen.push_back(paletteBytes());
        }
        std::vector<std::string> seen;
    } watch;
    gEngineSender.addReceiver(&watch);
    mApp->OnCommand(40044);
    gQuit = 1;
    mApp->OnIdle(0);
    gQuit = 0;
    gEngineSender.removeReceiver(&watch);
    ASSERT_FALSE(watch.seen.empty());
    EXPECT_EQ(watch.seen.front(), vga);
    // Its light table and colour map were made for it (names in capitals).
    EXPECT_TRUE(fs::exists(mRoot / "data" / "fog" / "VGA.LTE"));
    EXPECT_TRUE(fs::exists(mRoot / "data" / "fog" / "VGA.MAP"));
    mApp->OnIdle(0);
    EXPECT_EQ(mApp->GetActiveMode(), 0);
    EXPECT_EQ(paletteBytes(), palbase);
}

}  // namespace

namespace {

// Degrees east of Greenwich, negative to the west, as the consoles take them.
double degreesEast(const SPosition& at)
{
    const double degrees = at.longitude.value() / 3600.0;
    return degrees > 180.0 ? degrees - 360.0 : degrees;
}

// A picture without the frame rate the console prints at the bottom right:
// ten characters of the last status row.
golden::SImage withoutFrameRate(golden::SImage image)
{
    for (int y = image.height - 1 - kConsoleGlyphRows; y < image.height; ++y)
        for (int x = image.width - 1 - 10 * kConsoleCharWidth; x < image.width; ++x)
            for (int c = 0; c < 3; ++c) image.rgb[static_cast<size_t>((y * image.width + x) * 3 + c)] = 0;
    return image;
}

// The globe editor has no menu item: its command, posted to the running
// program, starts it on the next idle pass; it flies to the sample world's
// half tile and "exit" brings back scenery editing with the world as it was.
TEST_F(EditorModesTest, TheGlobeEditorCommandFliesOverTheSampleAndExitReturns)
{
    Start();
    mApp->OnIdle(0);
    installEditorModes();
    gSituation->SetFileName(VRKStr(kUserSituation));
    ASSERT_NE(gCameraObject, nullptr);
    const SPosition before = gCameraObject->GetPosition();
    const int32_t groups = gControlEventManager->GetGroupMask();
    const SPosition sample = sampleWorldPoint();
    char go[96];
    std::snprintf(go, sizeof go, "goto %.6f %.6f", sample.latitude / 3600.0, degreesEast(sample));

    // The status lines of the right column, bottom up from row 26.
    auto statusAt = [](int row) {
        return std::pair{gFrameBuffer.xMax - 40 * kConsoleCharWidth, gFrameBuffer.yMax - row * kConsoleGlyphRows};
    };
    int looks = 0;
    golden::SImage there;
    // The globe editor's status shows the renderer's polygon count, which its
    // loop adds to and never clears: start it from 0, as a fresh program does.
    gPolygonCounter = 0;
    test_support::SteppingClock clock;
    platform::ScopedClock steady(clock);
    CConsoleTypist typist({
        {"", [&] {
             ++looks;
             EXPECT_EQ(mApp->GetActiveMode(), 4);
             const std::vector<uint8_t> frame = shownFrame();
             const auto [x, y] = statusAt(19);
             EXPECT_TRUE(showsText(frame, "lat: 135622.00 37.67", x, y));
             EXPECT_TRUE(showsText(frame, "alt: 3781.00", statusAt(17).first, statusAt(17).second));
         }},
        {go, nullptr},
        {"", [&] {
             ++looks;
             const std::vector<uint8_t> frame = shownFrame();
             there = shownPicture(mRoot);
             char lat[64], lon[64];
             std::snprintf(lat, sizeof lat, "lat: %5.2lf %5.2lf", sample.latitude, sample.latitude / 3600.0);
             std::snprintf(lon, sizeof lon, "lon: %5.2lf %5.2lf", sample.longitude.value(),
                           sample.longitude.value() / 3600.0);
             EXPECT_TRUE(showsText(frame, lat, statusAt(19).first, statusAt(19).second));
             EXPECT_TRUE(showsText(frame, lon, statusAt(18).first, statusAt(18).second));
         }},
        {"exit", nullptr},
    });
    RunScript(40048, typist, "globe> ");
    EXPECT_EQ(looks, 2);
    EXPECT_EQ(typist.prompts.size(), 2u);
    ASSERT_FALSE(there.rgb.empty());
    EXPECT_EQ(golden::compareWithGolden("globe_editor_sample", withoutFrameRate(there), 0, 0, "editor"), "");
    ExpectSceneryEditingWithTheWorldBack(before, groups);
}


// The weather map has no menu item either: its command starts the real map
// at "weather> " over the sample weather and a small shoreline. The sample
// stations are read, the United States shown with their identifiers, and
// the observations counted; "exit" brings back the world as it was.
TEST_F(EditorModesTest, TheWeatherMapCommandShowsTheSampleStationsAndExitReturns)
{
    BringTheWeather();
    CGlobe::BuildLatitudeBands();
    fs::create_directories(mRoot / "data" / "coast");
    std::ofstream(mRoot / "data" / "coast" / "gshhs_c.b", std::ios::binary) << terrain_test::handMadeShoreline();
    Start();
    mApp->OnIdle(0);
    installEditorModes();
    gSituation->SetFileName(VRKStr(kUserSituation));
    ASSERT_NE(gCameraObject, nullptr);
    const SPosition before = gCameraObject->GetPosition();
    const int32_t groups = gControlEventManager->GetGroupMask();

    int looks = 0;
    int observations = 0;
    golden::SImage stations;
    test_support::SteppingClock clock;
    platform::ScopedClock steady(clock);
    CConsoleTypist typist({
        {"parse station", nullptr},
        {"parse metar", nullptr},
        {"zoom usa", nullptr},
        {"toggle names", nullptr},
        {"", [&] {
             ++looks;
             EXPECT_EQ(mApp->GetActiveMode(), 5);
             ASSERT_NE(gWeather, nullptr);
             observations = gWeather->observations.count();
             stations = shownPicture(mRoot);
             const std::string count = "Observations: " + std::to_string(observations);
             EXPECT_TRUE(showsText(shownFrame(), count, 7, gFrameBuffer.yMax - 11));
         }},
        {"exit", nullptr},
    });
    RunScript(40049, typist, "weather> ");
    EXPECT_EQ(looks, 1);
    EXPECT_EQ(typist.prompts.size(), 5u);
    EXPECT_GT(observations, 1);
    ASSERT_FALSE(stations.rgb.empty());
    EXPECT_EQ(golden::compareWithGolden("weather_map_launched", withoutFrameRate(stations), 0, 0, "editor"), "");
    ExpectSceneryEditingWithTheWorldBack(before, groups);
}

// The user's left button going down or up with the pointer over a point of
// the frame, as the window system reports it to the program: the frame shows
// below the menu bar. A click is both, a few frames apart, as a hand makes
// it: the editors read the button once a frame.
void leftButtonAt(bool down, int32_t frameX, int32_t frameY)
{
    platform::CVideoWindow* window = platform::mainWindow();
    ASSERT_NE(window, nullptr);
    const int32_t x = frameX;
    const int32_t y = frameY + toolkit::kMenuBarHeight;
    platform::setCursorPos(x, y);
    SDL_Event event{};
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.windowID = window->windowID();
    event.button.button = SDL_BUTTON_LEFT;
    event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.button.clicks = 1;
    event.button.x = x;
    event.button.y = y;
    SDL_PushEvent(&event);
}

// The articulated model editor on the sample's two boxes, as a user runs it
// from the Editors menu: the light editor starts with no lights, a click
// beside the model places nothing, a click on it places the light. The damage
// region editor then shows the top box's name and no regions.
TEST_F(EditorModesTest, TheLightEditorPlacesALightWhereTheUserClicksOnTheSampleModel)
{
    Start();
    mApp->OnIdle(0);
    installEditorModes();
    ASSERT_NE(gMouseInputDevice, nullptr);
    const int32_t w = kConsoleCharWidth;
    const int32_t l = kConsoleGlyphRows;
    auto shows = [](const std::string& text, int32_t x, int32_t y) { return showsText(shownFrame(), text, x, y); };
    int looks = 0;
    test_support::SteppingClock clock;
    platform::ScopedClock steady(clock);
    CConsoleTypist typist({
        {"load sample.arm", nullptr},
        {"run editor lights", nullptr},
        {"", [&] {
             ++looks;
             EXPECT_EQ(mApp->GetActiveMode(), 3);
             EXPECT_TRUE(shows("lights: 0", w, 4 * l));
         }},
        {"use mouse", nullptr},
        {"place light", nullptr},
        // A click left of the model.
        {"", [] { leftButtonAt(true, 40, gFrameBuffer.ySize / 2); }},
        {"", [] { leftButtonAt(false, 40, gFrameBuffer.ySize / 2); }},
        {"", [&] {
             ++looks;
             EXPECT_TRUE(shows("Left click the location for the light", w, gFrameBuffer.yMax - 4 * l));
             // The model stands in the middle of the frame.
             leftButtonAt(true, gFrameBuffer.xSize / 2, gFrameBuffer.ySize / 2);
         }},
        {"", [] { leftButtonAt(false, gFrameBuffer.xSize / 2, gFrameBuffer.ySize / 2); }},
        {"", [&] {
             ++looks;
             EXPECT_TRUE(shows("lights: 1", w, 4 * l));
         }},
        {"exit", nullptr},
        {"run editor damage top", nullptr},
        {"", [&] {
             ++looks;
             EXPECT_TRUE(shows("top", (gFrameBuffer.xMin + gFrameBuffer.xMax) / 2 - getEngineTextWidth("top") / 2,
                               gFrameBuffer.yMin));
             EXPECT_TRUE(shows("damage regions: 0", w, gFrameBuffer.yMax - 5 * l));
         }},
        {"exit", nullptr},
        {"exit", nullptr},
    });
    mApp->OnCommand(40047);
    mApp->OnIdle(0);
    EXPECT_TRUE(typist.Finished());
    EXPECT_FALSE(typist.gaveUp);
    EXPECT_EQ(typist.strayKeyWaits, 0);
    EXPECT_EQ(looks, 4);
    // Each line was read at the prompt of the editor it was meant for: the
    // light editor reads its lines through the articulated editor's keys.
    const std::vector<std::string> prompts = {"artic> ", "artic> ", "artic> ", "artic> ",
                                              "artic> ", "artic> ", "damageRegion> ", "artic> "};
    ASSERT_EQ(typist.prompts.size(), prompts.size());
    for (size_t k = 0; k < prompts.size(); ++k)
        EXPECT_TRUE(showsText(typist.prompts[k], prompts[k] + "_    ", kPromptX, promptY())) << k;
    mApp->OnIdle(0);
    EXPECT_EQ(mApp->GetActiveMode(), 0);
}

}  // namespace

namespace {

// Whether the frame shown now is the ground-type editor's menu.
bool groundTypeMenuShown()
{
    return showsText(shownFrame(), "2. Older coastline slicer", 0, 2 * kConsoleGlyphRows);
}

// The keys a user types at the ground-type editor's menu, one each time the
// menu shows; the menu empties the key queue before it shows itself.
class CMenuKeys {
public:
    explicit CMenuKeys(std::vector<int> keys) : mKeys(keys.begin(), keys.end())
    {
        mSaved = gConsoleHooks;
        sKeys = this;
        gConsoleHooks.showFrameAndPumpMessages = [] { sKeys->Shown(); };
    }
    ~CMenuKeys()
    {
        gConsoleHooks = mSaved;
        sKeys = nullptr;
    }
    CMenuKeys(const CMenuKeys&) = delete;
    CMenuKeys& operator=(const CMenuKeys&) = delete;

    bool Finished() const { return mKeys.empty(); }

private:
    void Shown()
    {
        if (mSaved.showFrameAndPumpMessages) mSaved.showFrameAndPumpMessages();
        if (mKeys.empty() || !groundTypeMenuShown()) return;
        putKey(mKeys.front());
        mKeys.pop_front();
    }

    static inline CMenuKeys* sKeys = nullptr;
    std::deque<int> mKeys;
    SConsoleHooks mSaved;
};

// The program's frame loop around the running editor, with its form register:
// a turn pumps the messages, shows a form that was asked for, and runs the
// frame and the idle pass; an error that escapes goes to the application's
// error hooks and the loop goes on.
class ErrorRecoveryTest : public EditorModesTest {
protected:
    void TearDown() override
    {
        if (mForms) {
            gFormRegister = nullptr;
            mForms->RemoveAllForms();
            mForms.reset();
        }
        EditorModesTest::TearDown();
    }

    void StartWithTheLoopsForms()
    {
        Start();
        mForms = mApp->CreateFormRegister();
        mForms->RegisterForms();
        gFormRegister = mForms.get();
    }

    void Turn(const std::function<void()>& command = nullptr)
    {
        try {
            pumpFrameMessages();
            if (command) command();
            mApp->ShowPendingForm();
            mApp->RunFrame();
            mApp->OnIdle(0);
        } catch (VRK_WinException& exception) {
            mApp->HandleException(exception);
        } catch (const std::string& text) {
            mApp->HandleErrorText(text.c_str());
        } catch (const char* text) {
            mApp->HandleErrorText(text);
        } catch (...) {
            mApp->HandleUnknownException();
        }
    }

    // The scenery objects of the sample around the start, by name.
    static std::vector<std::string> ObjectNames()
    {
        std::vector<std::string> names;
        CWorldObjectIter walk(gSituation->GetWorldObjects());
        while (CWorldObject* object = walk.next())
            if (const CModelObject* model = asModelObject(object)) names.push_back(model->GetName().getText());
        std::sort(names.begin(), names.end());
        return names;
    }

    std::unique_ptr<CVRKFormRegister> mForms;
};

// A tool window whose refresh fails once when armed: an error of an idle pass.
struct SFailingWindow : CEditorToolWindow {
    void Refresh() override
    {
        if (!armed) return;
        armed = false;
        VRK_RAISE("The window could not be refreshed", gMsgInternalError);
    }
    bool armed = false;
};

// An error that escapes a command, a dialog's button, an idle pass or an
// editor is shown once; the program stays on its 3-D view with the world as
// it was, not on the title form under it (which the frame loop would show
// next), and a Goto afterwards still moves the view.
TEST_F(ErrorRecoveryTest, AfterAnErrorTheViewComesBackAndGotoStillMoves)
{
    // The user's sample lacks the world shoreline.
    fs::remove(mRoot / "data" / "coast" / "gshhs_c.b");
    StartWithTheLoopsForms();
    installEditorModes();
    SFailingWindow failingWindow;
    gEditorInfoDialog = &failingWindow;
    test_support::SteppingClock clock;
    platform::ScopedClock steady(clock);
    Turn();
    Turn();
    ASSERT_EQ(mApp->GetCurrentFormId(), 0);
    const SPosition start = gCameraObject->GetPosition();
    const std::vector<std::string> objects = ObjectNames();
    ASSERT_FALSE(objects.empty());

    struct Case {
        const char* name;
        std::function<void()> command;
        std::string shown;  // the error box's text
    };
    const Case cases[] = {
            {"an editor", [&] {
                 gEditorModeLaunchers[11] = [](CEditApp&) { throw std::runtime_error("the editor failed"); };
                 mApp->OnCommand(40059);
             },
             gMsgUnexpectedError},
            {"the ground type editor's world map without a shoreline", [&] { mApp->OnCommand(40050); },
             "A file could not be opened for reading."},
            {"a dialog's button",
             [&] {
                 Answer({[](toolkit::CStandardForm&) { VRK_RAISE("The dialog failed", gMsgFileWriteError); }});
                 mApp->OnCommand(40030);
             },
             gMsgFileWriteError},
            {"an idle pass",
             [&] {
                 failingWindow.armed = true;
                 gCameraObject->SetPosition(gCameraObject->GetPosition().OffsetBy(SVector(1.0, 0.0, 0.0)));
             },
             gMsgInternalError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        moveCameraObjectTo(start);
        Turn();
        Turn();
        platform::headlessMessageBoxes().clear();
        CMenuKeys menu({'2', 27});
        Turn(c.command);
        // The error was shown once, with the user's message.
        ASSERT_EQ(platform::headlessMessageBoxes().shown().size(), 1u);
        EXPECT_EQ(platform::headlessMessageBoxes().shown()[0].text.rfind(c.shown, 0), 0u)
                << platform::headlessMessageBoxes().shown()[0].text;
        EXPECT_EQ(mApp->GetCurrentFormId(), 0);
        EXPECT_EQ(mApp->pendingForm(), -1);
        // The pass after it edits the scenery again, with the world as before.
        Turn();
        Turn();
        EXPECT_EQ(mApp->GetCurrentFormId(), 0);
        EXPECT_EQ(gActiveFormView, nullptr);
        EXPECT_EQ(mApp->GetActiveMode(), 0);
        EXPECT_EQ(matrixStackDepth(), 0);
        EXPECT_EQ(ObjectNames(), objects);
        EXPECT_EQ(gCameraObject, mApp->GetEditObject());
        EXPECT_NEAR(gCameraObject->GetPosition().latitude, start.latitude, 0.01);
        EXPECT_EQ(platform::headlessMessageBoxes().shown().size(), 1u);
    }

    // Goto finds the sample's airport and the view follows.
    Answer({[](toolkit::CStandardForm& form) {
        form.type(CGotoAirportIDDlg::IDC_IDENTIFIER, "smp");
        form.click(toolkit::IDOK);
    }});
    Turn([&] { mApp->OnCommand(40031); });
    Turn();
    const SPosition airport = sampleAirportPoint();
    EXPECT_NEAR(gCameraObject->GetPosition().latitude, airport.latitude, 1e-6);
    EXPECT_NEAR(gCameraObject->GetPosition().longitude.value(), airport.longitude.value(), 1e-6);
    gEditorInfoDialog = mGround;
}

// The sample's shoreline on the ground-type editor's world map: Editors,
// Ground Type Editor, "2"; "exit" and Esc at the menu return to the view.
TEST_F(EditorModesTest, TheGroundTypeEditorShowsTheSampleCoastlineOnTheWorldMap)
{
    Start();
    mApp->OnIdle(0);
    installEditorModes();
    gSituation->SetFileName(VRKStr(kUserSituation));
    const SPosition before = gCameraObject->GetPosition();
    const int32_t groups = gControlEventManager->GetGroupMask();
    golden::SImage map;
    test_support::SteppingClock clock;
    platform::ScopedClock steady(clock);
    CMenuKeys menu({'2', 27});
    CConsoleTypist typist({
            {"", [&] {
                 EXPECT_EQ(mApp->GetActiveMode(), 6);
                 map = shownPicture(mRoot);
             }},
            {"exit", nullptr},
    });
    RunScript(40050, typist, "map> ");
    EXPECT_TRUE(menu.Finished());
    ASSERT_FALSE(map.rgb.empty());
    EXPECT_EQ(golden::compareWithGolden("ground_type_world_map", withoutFrameRate(map), 0, 0, "editor"), "");
    ExpectSceneryEditingWithTheWorldBack(before, groups);
}

// A request to end the program (SIGTERM here, or closing the window) while an
// editor runs ends the editor as Esc does, and the program as usual: the
// engine shuts down and the run ends with 0. Each editor in a process of its
// own, which the alarm ends should the request be ignored.
// Twelve processes take far longer than the other cases: a suite of its own
// runs beside them.
class EditorModesEndTest : public EditorModesTest {};

TEST_F(EditorModesEndTest, ARequestToEndTheProgramEndsEveryEditor)
{
    struct Case {
        int command;
        int mode;
    };
    const Case cases[] = {{40044, 1}, {40045, 2}, {40047, 3}, {40048, 4},  {40049, 5},  {40050, 6},
                          {40046, 7}, {40051, 8}, {40052, 9}, {40060, 10}, {40059, 11}, {40062, 12}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        EXPECT_EXIT(
                {
                    ::alarm(120);
                    ::dup2(2, 1);
                    BringTheWeather();
                    installEditorModes();
                    auto app = std::make_unique<CEditApp>();
                    if (!app->InitInstance()) _exit(20);
                    static int sMode = 0;
                    static CEditApp* sApp = nullptr;
                    static void (*sShow)() = nullptr;
                    sMode = c.mode;
                    sApp = app.get();
                    sShow = gConsoleHooks.showFrameAndPumpMessages;
                    // The first frame the editor shows brings the signal.
                    gConsoleHooks.showFrameAndPumpMessages = [] {
                        if (sApp->GetActiveMode() == sMode && sMode != 0) {
                            sMode = 0;
                            ::raise(SIGTERM);
                        }
                        if (sShow) sShow();
                    };
                    app->OnCommand(static_cast<uint32_t>(c.command));
                    const int result = app->Run();
                    std::fflush(stdout);
                    for (const auto& box : platform::headlessMessageBoxes().shown())
                        std::fprintf(stderr, "box %s\n", box.text.c_str());
                    std::fprintf(stderr, "run %d requested %d kept %d signalled %d\n", result,
                                 app->GetRequestedMode(), KeptFileExists() ? 1 : 0, sMode == 0 ? 1 : 0);
                    _exit(result);
                },
                ::testing::ExitedWithCode(0), "Engine shut down.\n(.|\n)*run 0 requested 0 kept 0 signalled 1");
    }
}

// A user in an editor zooms, resets the editor's view with R, zooms again
// and leaves with Esc: the scenery view has the zoom it had before.
TEST_F(EditorModesTest, AnEditorsZoomAndViewResetStayInTheEditor)
{
    BringTheWeather();
    Start();
    mApp->OnIdle(0);
    installEditorModes();
    gSituation->SetFileName(VRKStr(kUserSituation));
    const test_support::RestoredValue<int32_t> zoom(gZoom);
    test_support::SteppingClock clock;
    platform::ScopedClock steady(clock);
    struct Case {
        int command;
        int mode;
    };
    const Case cases[] = {{40047, 3}, {40048, 4}, {40049, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        mApp->OnIdle(0);
        const int32_t before = gZoom;
        std::vector<int32_t> seen;
        auto press = [&](int key) {
            return [&seen, key] {
                seen.push_back(gZoom);
                gKeyState[key] = 1;
            };
        };
        CConsoleTypist typist({{"", press(cad_keys::kEquals)},
                               {"", press(cad_keys::kR)},
                               {"", press(cad_keys::kEquals)},
                               {"", press(cad_keys::kEsc)}});
        mApp->OnCommand(static_cast<uint32_t>(c.command));
        mApp->OnIdle(0);
        EXPECT_TRUE(typist.Finished());
        // The editor's own zoom, halved, reset and halved again.
        ASSERT_EQ(seen.size(), 4u);
        EXPECT_EQ(seen[1], seen[0] / 2);
        EXPECT_EQ(seen[3], seen[2] / 2);
        EXPECT_NE(seen[2] / 2, before);
        EXPECT_EQ(gZoom, before);
        mApp->OnIdle(0);
        EXPECT_EQ(mApp->GetActiveMode(), 0);
        EXPECT_EQ(gZoom, before);
    }
}

}  // namespace
