// The command console: its command lines, macros, keys, mouse and loop.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "cad_test_support.h"
#include "foundation/errors/vrk_exception.h"
#include "models/cad/cad.h"
#include "models/cad/model_editor.h"
#include "render/images/color_tables.h"
#include "render/mrgl/mrgl.h"
#include "render/pipeline/matrix_stack.h"
#include "render/pipeline/pipeline.h"
#include "render/pipeline/view_transform.h"
#include "render/video/engine_timer.h"
#include "shell/controls/control_event_manager.h"
#include "shell/controls/key_state.h"
#include "shell/devices/mouse_device.h"
#include "sim/situation.h"
#include "support/restored_value.h"

using namespace cad_test;

namespace {

// What a command can change.
struct SState {
    int32_t zoom = 65536;
    int32_t pitch = 0, bank = 0, heading = 0;
    int32_t x = 0, y = 0, z = 0;
    int32_t axes = 1, exit = 0;
    int32_t wireframe = 1, normals = 0, white = 0, normalSize = 256;

    bool operator==(const SState&) const = default;
};

SState stateOf(const CCad& editor)
{
    return {gZoom, editor.pitch, editor.bank, editor.heading, editor.cameraX, editor.cameraY, editor.cameraZ,
            editor.axes, editor.exitFlag, gWireframe, gShowNormals, gWhiteTextures, gNormalSize};
}

std::ostream& operator<<(std::ostream& out, const SState& s)
{
    return out << "zoom " << s.zoom << " pbh " << s.pitch << "," << s.bank << "," << s.heading << " xyz " << s.x
               << "," << s.y << "," << s.z << " axes " << s.axes << " exit " << s.exit << " wire " << s.wireframe
               << " normals " << s.normals << " white " << s.white << " size " << s.normalSize;
}

// Runs one line; the error's first message, "" when there was none.
std::string execute(CCad& editor, const char* line)
{
    try {
        editor.ExecuteCommand(VRKStr(line));
    } catch (const VRK_WinException& error) {
        // The palette loader's own error carries the loader's user message.
        const bool loader = std::strcmp(error.getMessage(), "Unable to open VGA palette") == 0;
        EXPECT_STREQ(error.getUserMessageText(), loader ? gMsgUnexpectedError : gMsgInternalError) << line;
        return error.getMessage();
    }
    return "";
}

TEST_F(CadTest, CommandLines)
{
    struct Case {
        const char* line;
        int32_t zoomBefore;
        const char* error;
        std::function<void(SState&)> change;
    } cases[] = {
        {"zoom  in", 65536, "zoom: Usage zoom (in | out)", nullptr},
        {"zoom", 65536, "zoom: Usage zoom (in | out)", nullptr},
        {"zoom in", 65536, "", [](SState& s) { s.zoom = 32768; }},
        {"zoom in", 512, "", [](SState& s) { s.zoom = 256; }},
        {"zoom in", 300, "", [](SState& s) { s.zoom = 256; }},
        {"zoom out", 8388608, "", [](SState& s) { s.zoom = 16777216; }},
        {"zoom out", 16777216, "", [](SState& s) { s.zoom = 16777216; }},
        {"rot h 45.9", 65536, "", [](SState& s) { s.heading = 8192; }},
        {"rotate heading -1.5", 65536, "", [](SState& s) { s.heading = -182; }},
        {"rot p 90", 65536, "", [](SState& s) { s.pitch = 16384; }},
        {"rotate b 1", 65536, "", [](SState& s) { s.bank = 182; }},
        {"rot q 10", 65536, "rotate: syntax error at token (q)", nullptr},
        {"rot", 65536, "rotate: syntax error at token ()", nullptr},
        {"move x 1.9", 65536, "", [](SState& s) { s.x = 256; }},
        {"move y -2.7", 65536, "", [](SState& s) { s.y = -512; }},
        {"move z 0.9", 65536, "", nullptr},
        {"move w 1", 65536, "move: unknown axis (w)", nullptr},
        {"//x", 65536, "Unknown command", nullptr},
        {"// x", 65536, "", nullptr},
        {"//", 65536, "", nullptr},
        {"", 65536, "", nullptr},
        {" zoom in", 65536, "", nullptr},  // the first word is empty
        {"Zoom in", 65536, "Unknown command", nullptr},
        {"axes", 65536, "", [](SState& s) { s.axes = 0; }},
        {"exit", 65536, "", [](SState& s) { s.exit = 1; }},
        {"palette", 65536, "Usage: palette filename.act", nullptr},
        {"palette ../art/palbase.act", 65536, "Unable to open VGA palette", nullptr},
        {"palette missing.act", 65536, "Unable to open VGA palette", nullptr},
        {"run macro", 65536, "Could not open macro file ", nullptr},
        {"run macro none.mac", 65536, "Could not open macro file none.mac", nullptr},
        {"run macro ../macros/x.mac", 65536, "Could not open macro file ../macros/x.mac", nullptr},
        {"run program x", 65536, "", nullptr},
        {"return mouse", 65536, "", nullptr},
        // The model editor's words, and lines passed on.
        {"show foo", 65536, "Unknown command", nullptr},
        {"wireframe axes", 65536, "", [](SState& s) { s.wireframe = 0, s.axes = 0; }},
        {"wireframe", 65536, "", [](SState& s) { s.wireframe = 0; }},
        {"show normals", 65536, "", [](SState& s) { s.normals = 1; }},
        {"show white zoom in", 65536, "", [](SState& s) { s.white = 1, s.zoom = 32768; }},
        {"hide normals exit", 65536, "", [](SState& s) { s.exit = 1; }},
        {"set normalsize 2.9", 65536, "", [](SState& s) { s.normalSize = 512; }},
        {"set normalsize -1 axes", 65536, "", [](SState& s) { s.normalSize = -256, s.axes = 0; }},
        {"set size 2", 65536, "Unknown command", nullptr},
        {"hide", 65536, "Unknown command", nullptr},
    };
    for (const Case& c : cases) {
        gWireframe = 1;
        gShowNormals = gWhiteTextures = 0;
        gNormalSize = 256;
        gZoom = c.zoomBefore;
        CModelEditor editor;
        SState expected = stateOf(editor);
        if (c.change) c.change(expected);
        EXPECT_EQ(execute(editor, c.line), c.error) << c.line;
        EXPECT_EQ(stateOf(editor), expected) << c.line;
    }
}

TEST_F(CadTest, PaletteLoadsThePaletteAndItsLightTable)
{
    // sky.act is the scene palette with entry 7 changed; sky.lte a light
    // table of sevens.
    writePalette("sky.act");
    writeText(root_ / "fog" / "sky.lte", std::string(32 * 256, '\7'));
    std::string bytes = readFile(root_ / "art" / "sky.act");
    bytes[21] = 1, bytes[22] = 2, bytes[23] = 3;
    writeText(root_ / "art" / "sky.act", bytes);
    gPalette[7] = {0, 0, 0};
    CModelEditor editor;
    EXPECT_EQ(execute(editor, "palette sky.bmp"), "");
    EXPECT_EQ(gPalette[7].red, 1);
    EXPECT_EQ(gPalette[7].blue, 3);
    EXPECT_EQ(gLightTable[256 + 300], 7);
    EXPECT_EQ(gFogColorIndex, findNearestColor(127, 127, 127, 0, 255));
}

TEST_F(CadTest, MacrosRunEveryLineAndLogTheirErrors)
{
    writeMacro("m.mac", "zoom in\nZoom in\nmove x 2\n");
    writeMacro("last.mac", "move y 1\nmove y 1");
    writeMacro("empty.mac", "");
    writeMacro("calls.mac", "run macro m.mac\nrun macro none.mac\n");
    CModelEditor editor;
    gZoom = 65536;
    EXPECT_EQ(execute(editor, "run macro m.mac"), "");
    EXPECT_EQ(gZoom, 32768);
    EXPECT_EQ(editor.cameraX, 512);  // the last line once
    EXPECT_EQ(execute(editor, "run macro last.mac"), "");
    EXPECT_EQ(editor.cameraY, 512);
    EXPECT_EQ(execute(editor, "run macro empty.mac"), "");
    EXPECT_EQ(errorLog(), "File: m.mac line 2: Unknown command\n");
    EXPECT_EQ(execute(editor, "run macro calls.mac"), "");
    EXPECT_EQ(errorLog(), "File: m.mac line 2: Unknown command\n"
                          "File: m.mac line 2: Unknown command\n"
                          "File: calls.mac line 2: Could not open macro file none.mac\n");
    EXPECT_EQ(editor.cameraX, 1024);
}

TEST_F(CadTest, LongMacroLinesAreReadInPieces)
{
    // 254 characters a read: the blanks fill the first piece, the second
    // piece is a command of its own.
    writeMacro("long.mac", "// " + std::string(251, 'x') + "move x 3\n");
    CModelEditor editor;
    EXPECT_EQ(execute(editor, "run macro long.mac"), "");
    EXPECT_EQ(editor.cameraX, 768);
    EXPECT_EQ(errorLog(), "");
}

TEST_F(CadTest, SelfRunningMacroStopsAtTheNestingLimit)
{
    writeMacro("self.mac", "move x 1\nrun macro self.mac\n");
    CModelEditor editor;
    EXPECT_EQ(execute(editor, "run macro self.mac"), "");
    EXPECT_EQ(editor.cameraX, kMaxMacroNesting * 256);  // sixteen levels ran their first line
    EXPECT_EQ(errorLog(), "File: self.mac line 2: run: macros nested too deeply\n");
    // The depth is counted back: a new run goes as deep again.
    EXPECT_EQ(execute(editor, "run macro self.mac"), "");
    EXPECT_EQ(editor.cameraX, 2 * kMaxMacroNesting * 256);
}

TEST_F(CadTest, MacrosRunningEachOtherStopAtTheLineBudgetAndSaySoOnce)
{
    // Every run of b.mac runs it twice more: without a budget the depth
    // limit alone lets 2^16 runs through.
    writeMacro("b.mac", "move x 1\nrun macro b.mac\nrun macro b.mac\n");
    writeMacro("a.mac", "run macro b.mac\n");
    CModelEditor editor;
    EXPECT_EQ(execute(editor, "run macro a.mac"), "");
    const std::string log = errorLog();
    const std::string budget = "too many nested macro commands";
    size_t said = 0;
    for (size_t at = log.find(budget); at != std::string::npos; at = log.find(budget, at + 1)) ++said;
    EXPECT_EQ(said, 1u);
    // Each run of b.mac that started moved once and was started by a line
    // of its own: at most half the budget's lines are moves.
    const int32_t moves = editor.cameraX / 256;
    EXPECT_GT(moves, kMaxMacroLines / 4);
    EXPECT_LE(moves, kMaxMacroLines / 2);
    // The next run has a budget of its own and runs the same lines.
    EXPECT_EQ(execute(editor, "run macro a.mac"), "");
    EXPECT_EQ(editor.cameraX, 2 * moves * 256);
}

TEST_F(CadTest, ALoweredLineBudgetStopsTheRunsAtIt)
{
    writeMacro("b.mac", "move x 1\nrun macro b.mac\nrun macro b.mac\n");
    const test_support::RestoredValue<int> budget{gMacroLineBudget};
    for (const int lines : {100, 256}) {
        SCOPED_TRACE(lines);
        gMacroLineBudget = lines;
        CModelEditor editor;
        EXPECT_EQ(execute(editor, "run macro b.mac"), "");
        // As with the program's budget: at most half the lines are moves.
        const int32_t moves = editor.cameraX / 256;
        EXPECT_GT(moves, lines / 4);
        EXPECT_LE(moves, lines / 2);
    }
}

TEST_F(CadTest, StepModeShowsEachLineUntilAKeyOtherThanBlank)
{
    writeMacro("steps.mac", "move x 1\nmove x 1\nmove x 1\n");
    CModelEditor editor;
    int frames = 0;
    gOnFrame = [&] { ++frames; };
    // Keys typed while the runner waits: a blank steps on, q runs the rest.
    static const char* waitingKeys;
    waitingKeys = " q";
    const STimerAppHooks saved = gTimerAppHooks;
    gTimerAppHooks.pumpFrameMessages = [] {
        if (*waitingKeys) putKey(*waitingKeys++);
    };
    editor.RunMacro(VRKStr("steps.mac"), 1);
    gTimerAppHooks = saved;
    EXPECT_EQ(editor.cameraX, 768);
    EXPECT_EQ(frames, 2);
}

// Keys held or latched in the key table, with the frame time 100.
TEST_F(CadTest, KeyTable)
{
    using namespace cad_keys;
    struct Case {
        int key;
        bool shift;
        SState change;  // the fields that differ from the start
        bool once;      // the key's flag is cleared
    };
    const SState start;
    auto with = [&](std::function<void(SState&)> f) {
        SState s = start;
        f(s);
        return s;
    };
    const Case cases[] = {
        {kUp, false, with([](SState& s) { s.z = 100; }), false},
        {kUp, true, with([](SState& s) { s.pitch = 50; }), false},
        {kDown, false, with([](SState& s) { s.z = -100; }), false},
        {kDown, true, with([](SState& s) { s.pitch = -50; }), false},
        {kLeft, false, with([](SState& s) { s.x = -100; }), false},
        {kLeft, true, with([](SState& s) { s.heading = -50; }), false},
        {kRight, false, with([](SState& s) { s.x = 100; }), false},
        {kRight, true, with([](SState& s) { s.heading = 50; }), false},
        {kHome, false, start, false},
        {kHome, true, with([](SState& s) { s.bank = -50; }), false},
        {kPageUp, false, start, false},
        {kPageUp, true, with([](SState& s) { s.bank = 50; }), false},
        {kQ, false, with([](SState& s) { s.y = 100; }), false},
        {kQ, true, start, false},
        {kA, false, with([](SState& s) { s.y = -100; }), false},
        {kA, true, start, false},
        {kEquals, false, with([](SState& s) { s.zoom = 32768; }), true},
        {kMinus, true, with([](SState& s) { s.zoom = 131072; }), true},
        {kEsc, false, with([](SState& s) { s.exit = 1; }), true},
    };
    for (const Case& c : cases) {
        std::memset(gKeyState, 0, sizeof gKeyState);
        gZoom = 65536;
        CModelEditor editor;
        editor.frameTime = 100;
        editor.autoRotate = 1;
        gKeyState[c.key] = 1;
        gKeyState[kLeftShift] = c.shift;
        editor.ProcessInput();
        EXPECT_EQ(stateOf(editor), c.change) << "key " << c.key << " shift " << c.shift;
        EXPECT_EQ(gKeyState[c.key], c.once ? 0 : 1) << "key " << c.key;
        const bool moves = c.key != kEquals && c.key != kMinus && c.key != kEsc;
        EXPECT_EQ(editor.autoRotate, moves ? 0 : 1) << "key " << c.key;
    }
    std::memset(gKeyState, 0, sizeof gKeyState);
}

TEST_F(CadTest, ZoomKeysStopAtTheirLimits)
{
    struct Case {
        int key;
        int32_t before, after;
    } cases[] = {
        {cad_keys::kEquals, 256, 256},           {cad_keys::kEquals, 300, 256},
        {cad_keys::kEquals, 511, 256},           {cad_keys::kEquals, 512, 256},
        {cad_keys::kEquals, 514, 257},           {cad_keys::kMinus, 16777216, 16777216},
        {cad_keys::kMinus, 8388609, 16777216},   {cad_keys::kMinus, 8388608, 16777216},
        {cad_keys::kMinus, 8388607, 16777214},
    };
    CModelEditor editor;
    for (const Case& c : cases) {
        gZoom = c.before;
        gKeyState[c.key] = 1;
        editor.ProcessInput();
        EXPECT_EQ(gZoom, c.after) << c.key << " at " << c.before;
    }
}

TEST_F(CadTest, TypedLineIsLowerCasedAndErrorsAreShown)
{
    CModelEditor editor;
    gZoom = 65536;
    gTyped = "ZOOM IN\r";
    gKeyState[cad_keys::kC] = 1;
    editor.ProcessInput();
    EXPECT_EQ(gZoom, 32768);
    EXPECT_EQ(gKeyState[cad_keys::kC], 0);

    // A failed command shows its message and waits for a key; the keys below
    // the command line still act in the same frame.
    gTyped = "bogus\rx";
    gTypedNext = 0;
    gKeyState[cad_keys::kC] = 1;
    gKeyState[cad_keys::kR] = 1;
    editor.cameraX = 5;
    editor.ProcessInput();
    EXPECT_EQ(gTypedNext, gTyped.size());  // the message was shown in a frame of its own
    EXPECT_EQ(editor.cameraX, 0);
    EXPECT_EQ(gZoom, 32768);
}

TEST_F(CadTest, UseAndReturnTheMouse)
{
    CFakeMouse first, second;
    CMouseInputDevice* saved = gMouseInputDevice;
    gMouseInputDevice = &first;
    {
        CModelEditor editor;
        EXPECT_EQ(execute(editor, "return mouse"), "");
        EXPECT_EQ(first.shows, 0);
        EXPECT_EQ(execute(editor, "use mouse"), "");
        gMouseInputDevice = &second;
        EXPECT_EQ(execute(editor, "use mouse"), "");
        EXPECT_EQ(gCadMouse.held, &first);
        EXPECT_EQ(first.hides, 1);
        EXPECT_EQ(second.hides, 0);
        EXPECT_EQ(execute(editor, "return mouse"), "");
        EXPECT_EQ(gCadMouse.held, nullptr);
        EXPECT_EQ(first.shows, 1);
        EXPECT_EQ(execute(editor, "use mouse"), "");
        EXPECT_EQ(gCadMouse.held, &second);
    }
    // The editor that ends holding the mouse gives it back.
    EXPECT_EQ(gCadMouse.held, nullptr);
    EXPECT_EQ(second.shows, 1);
    gMouseInputDevice = saved;
}

TEST_F(CadTest, MouseLatchesHoldFromPressToRelease)
{
    CFakeMouse mouse;
    gCadMouse.held = &mouse;
    CModelEditor editor;
    struct Step {
        uint32_t buttons;
        bool clearLeft;
        int left, right;
    } steps[] = {
        {1, false, 1, 0}, {1, false, 1, 0}, {1, true, 0, 0},  // cleared while held: stays clear
        {3, false, 1, 1}, {2, false, 0, 1}, {0, false, 0, 0}, {4, false, 0, 0}, {0, false, 0, 0},
    };
    for (const Step& s : steps) {
        mouse.Set(40, 30, s.buttons);
        if (s.clearLeft) editor.ClearLeftButton();
        editor.PollMouse();
        EXPECT_EQ(editor.IsLeftButtonPressed(), s.left) << s.buttons;
        EXPECT_EQ(editor.IsRightButtonPressed(), s.right) << s.buttons;
    }
    EXPECT_EQ(gCadMouse.x, 40);
    EXPECT_EQ(gCadMouse.y, 30);
    // Queued events are taken one by one: a click between two polls leaves
    // the latch clear again, a press alone sets it.
    mouse.Set(0, 0, 0);
    mouse.PostEvent(5, 5, 2, 1);
    editor.PollMouse();
    EXPECT_EQ(editor.IsRightButtonPressed(), 1);
    mouse.PostEvent(5, 5, 2, 0);
    mouse.PostEvent(5, 5, 1, 1);
    editor.PollMouse();
    EXPECT_EQ(editor.IsRightButtonPressed(), 0);
    EXPECT_EQ(editor.IsLeftButtonPressed(), 1);
    gCadMouse.held = nullptr;
}

TEST_F(CadTest, CrossPhaseTurnsAtItsEnds)
{
    struct Case {
        int32_t phase, step, phaseAfter, stepAfter;
    } cases[] = {{0, 8, 8, 8}, {247, 8, 255, 8}, {248, 8, 255, -8}, {255, -8, 247, -8},
                 {8, -8, 0, -8}, {7, -8, 0, 8}, {100, -8, 92, -8}};
    CModelEditor editor;
    for (const Case& c : cases) {
        gCadMouse.crossPhase = c.phase;
        gCadMouse.crossStep = c.step;
        editor.DrawMouseCross();
        EXPECT_EQ(gCadMouse.crossPhase, c.phaseAfter) << c.phase;
        EXPECT_EQ(gCadMouse.crossStep, c.stepAfter) << c.phase;
    }
}

// An editor that counts its view resets and ends after one frame.
class COneFrameEditor : public CModelEditor {
public:
    void ResetView() override
    {
        ++resets;
        CModelEditor::ResetView();
    }
    void Draw() override
    {
        ++frames;
        drawn = gZoom;
        if (failing) VRK_RAISE("drawing failed", gMsgInternalError);
        exitFlag = 1;
    }
    int resets = 0, frames = 0;
    int32_t drawn = 0;
    bool failing = false;
};

int gScreenCount = 0;

class CRecordingSituation : public CSituation {
public:
    void Reset(bool deleteObjects) override { resets.push_back(deleteObjects); }
    std::vector<bool> resets;
};

TEST_F(CadTest, OneFrameOfAnEditor)
{
    CControlEventManager manager;
    manager.EnableGroups(0xF0);
    CControlEventManager* savedManager = gControlEventManager;
    gControlEventManager = &manager;
    auto* situation = new CRecordingSituation;
    CSituation* savedSituation = gSituation;
    gSituation = situation;
    gScreenCount = 0;
    gConsoleHooks.beginConsoleScreen = [] { ++gScreenCount; };

    // The default palette differs from the one in use in entry 5.
    std::string bytes = readFile(root_ / "art" / "palbase.act");
    bytes[15] = 9;
    writeText(root_ / "art" / "palbase.act", bytes);
    gLinearDepth = 1;
    gZoom = 40000;
    COneFrameEditor editor;
    editor.Run();

    EXPECT_EQ(manager.GetGroupMask(), 0xC0);
    EXPECT_EQ(gScreenCount, 1);
    EXPECT_EQ(gPalette[5].red, 9);
    EXPECT_EQ(editor.resets, 1);
    EXPECT_EQ(situation->resets, std::vector<bool>{true});
    EXPECT_EQ(gLinearDepth, 0);
    EXPECT_EQ(gSavedLightVector.x, 0);
    EXPECT_EQ(gSavedLightVector.y, -46333);
    EXPECT_EQ(gSavedLightVector.z, 46333);
    EXPECT_EQ(getAmbientLight(), 32000);
    EXPECT_EQ(editor.frames, 1);
    EXPECT_EQ(editor.drawn, 32768);  // the view reset's zoom
    EXPECT_EQ(editor.cameraZ, -262144);
    EXPECT_GE(editor.frameTime, 1);
    EXPECT_EQ(gRenderFrameTime, editor.frameTime);
    EXPECT_EQ(gZoom, 40000);  // the saved zoom is back

    // An error of Draw ends the loop and reaches the caller, with the zoom
    // put back.
    editor.failing = true;
    gZoom = 50000;
    EXPECT_THROW(editor.Run(), VRK_WinException);
    EXPECT_EQ(gZoom, 50000);

    gSituation = savedSituation;
    delete situation;
    gControlEventManager = savedManager;
}

TEST_F(CadTest, FitPlacesTheCameraForAtLeast2560)
{
    auto fitted = [&](int32_t size) {
        COneFrameEditor editor;
        editor.FitToSize(size);
        editor.Run();
        EXPECT_EQ(editor.fitRequested, 0);
        EXPECT_EQ(editor.fitSize, 0);
        return editor.cameraZ;
    };
    const int32_t small = fitted(1000);
    EXPECT_EQ(small, fitted(2560));
    EXPECT_NE(small, fitted(2561 * 4));
    EXPECT_NE(small, -262144);
}

}  // namespace

namespace {

// The guard the editors run their commands in.
class CGuardedEditor : public CModelEditor {
public:
    using CCad::RunGuardedCommand;
};

TEST_F(CadTest, GuardedCommandShowsWhatWasThrownAndGoesOn)
{
    frame(8, 640, 480);
    const std::string longText = std::string(79, 'a') + "ZZZ";
    struct Case {
        std::function<void()> command;
        std::string shown;  // "" when no frame is shown
    } cases[] = {
        {[] { VRK_RAISE("Bad thing", gMsgInternalError); }, "Bad thing"},
        {[] { throw std::string("thrown text"); }, "thrown text"},
        {[] { throw "thrown characters"; }, "thrown characters"},
        {[&] { throw longText; }, std::string(79, 'a')},
        {[] { }, ""},
    };
    CGuardedEditor editor;
    for (const Case& c : cases) {
        std::fill(pixels_.begin(), pixels_.end(), 0);
        std::vector<uint8_t> shown;
        gTyped = "x";
        gTypedNext = 0;
        gOnFrame = [&] {
            if (shown.empty()) shown = pixels_;
        };
        editor.RunGuardedCommand(c.command);
        gOnFrame = nullptr;
        EXPECT_EQ(shown.empty(), c.shown.empty()) << c.shown;
        if (!shown.empty()) {
            EXPECT_TRUE(shows(shown, c.shown, 3 * kConsoleCharWidth, gFrameBuffer.yMax - 3 * kConsoleGlyphRows));
        }
        // The key typed while the message showed is gone.
        EXPECT_FALSE(keyAvailable()) << c.shown;
    }
}

}  // namespace

namespace {

// An editor that plays one step a frame: keys pressed in its drawing, which
// the keyboard handling of the same frame reads, or an error, or the
// program's quit request.
class CScriptedModelEditor : public CModelEditor {
public:
    void Draw() override
    {
        // The frame's own object transform is pushed while it draws.
        depthInDraw = matrixStackDepth();
        const size_t step = frames++;
        if (step < steps.size()) steps[step]();
    }
    std::vector<std::function<void()>> steps;
    size_t frames = 0;
    int depthInDraw = -1;
};

// However the loop ends, whoever started the editor gets the zoom back that
// it had (not the one a view reset in the editor saw), and the matrix stack
// as deep as it was; a quit request ends the loop as Esc does.
TEST_F(CadTest, EveryWayOutOfTheLoopPutsBackTheZoomAndTheMatrixStack)
{
    using namespace cad_keys;
    auto press = [](int key) { return [key] { gKeyState[key] = 1; }; };
    int quit = 0;
    const test_support::RestoredValue<int*> quitFlag(gTimerAppHooks.quitFlag);
    gTimerAppHooks.quitFlag = &quit;
    struct Case {
        const char* name;
        std::vector<std::function<void()>> steps;
        bool throws;
        size_t frames;
    };
    const Case cases[] = {
        {"Esc", {press(kEsc)}, false, 1},
        {"zoom in, R, zoom in, Esc", {press(kEquals), press(kR), press(kEquals), press(kEsc)}, false, 4},
        {"R, then Esc", {press(kR), press(kEsc)}, false, 2},
        {"zoom out, then an error", {press(kMinus), [] { VRK_RAISE("drawing failed", gMsgInternalError); }}, true, 2},
        {"R, then an error", {press(kR), [] { throw std::runtime_error("drawing failed"); }}, true, 2},
        {"zoom in, then the quit request", {press(kEquals), [&] { quit = 1; }}, false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::memset(gKeyState, 0, sizeof gKeyState);
        quit = 0;
        gZoom = 65536;
        // A caller that draws inside a transform of its own.
        pushMatrix(0, 0, 0, 0, 0, 0);
        const int depth = matrixStackDepth();
        CScriptedModelEditor editor;
        editor.steps = c.steps;
        if (c.throws)
            EXPECT_ANY_THROW(editor.Run());
        else
            EXPECT_NO_THROW(editor.Run());
        EXPECT_EQ(editor.frames, c.frames);
        EXPECT_EQ(editor.depthInDraw, depth + 1);
        EXPECT_EQ(matrixStackDepth(), depth);
        EXPECT_EQ(gZoom, 65536);
        popMatrix();
    }
    std::memset(gKeyState, 0, sizeof gKeyState);
}

}  // namespace
