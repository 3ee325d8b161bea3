/*
 * Runs a full-screen editor as a loop of frames: each draws the scene, lets the editor interact,
 * handles keys, shows status and measures its own duration, which scales the next frame's
 * movement. Typed lines and macro lines both end in ExecuteCommand, which reports a bad command by
 * raising; the typed path shows the message and the macro path logs it. Zoom, key states, the
 * mouse hold and the macro counters are program-wide, so editors share them. Run must record the
 * caller's zoom and matrix depth before it resets the view, because both are restored from that
 * record.
 */
#include "models/cad/cad.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "foundation/errors/vrk_exception.h"
#include "models/parts/part_polygon.h"
#include "platform/file_ptr.h"
#include "platform/path.h"
#include "render/draw2d/console_font.h"
#include "render/draw2d/draw2d.h"
#include "render/images/color_tables.h"
#include "render/images/screen_shot.h"
#include "render/images/texture_cache.h"
#include "render/input/console_input.h"
#include "render/mrgl/mrgl.h"
#include "render/pipeline/graphics_util.h"
#include "render/pipeline/matrix_stack.h"
#include "render/pipeline/pipeline.h"
#include "render/pipeline/span_fill.h"
#include "render/pipeline/view_transform.h"
#include "render/video/engine_timer.h"
#include "render/video/frame_buffer.h"
#include "render/video/windows_frame_buffer.h"
#include "shell/controls/control_event_manager.h"
#include "shell/controls/key_state.h"
#include "shell/devices/mouse_device.h"
#include "sim/situation.h"

int32_t gWireframe = 1;
int32_t gWhiteTextures = 0;
int32_t gShowNormals = 0;
int32_t gNormalSize = 256;
SCadMouse gCadMouse;
int gMacroLineBudget = kMaxMacroLines;

namespace {

constexpr int kCharWidth = kConsoleCharWidth;
constexpr int kCharHeight = kConsoleGlyphRows;
constexpr int kPromptLength = 38;
constexpr int kLineLength = 79;
constexpr int kMacroLineLength = 254;
constexpr int32_t kMinZoom = 256;
constexpr int32_t kMaxZoom = 16777216;
constexpr int32_t kMinFitSize = 2560;
// Input groups of normal flight (16) and slew (32), off while a console runs.
constexpr int32_t kFlightInputGroups = 48;

// Macros now running, one inside another. RunMacro raises and lowers it, and zero marks the
// outermost one.
int gMacroDepth = 0;
// The lines run since the outermost macro started, and whether they ran out.
int gMacroLines = 0;
// Once set, it stops the loops of all running macros, not just the innermost. Only the next
// outermost macro clears it.
bool gMacroLinesSpent = false;

[[noreturn]] void commandError(const char* text) { VRK_RAISE(text, gMsgInternalError); }

// Being noreturn, it can end an else-if chain that picks a pointer: code after the chain runs only
// when one was picked.
[[noreturn]] void commandError(const char* text, const VRKStr& word)
{
    VRKStr message(text);
    message.substitute(word);
    VRK_RAISE(message.getText(), gMsgInternalError);
}

// Positions and angles wrap like the 32-bit words they are.
void add(int32_t& value, int32_t delta)
{
    // The sum is made unsigned because signed overflow is undefined in C++. 2147483647 plus 1
    // gives -2147483648.
    value = static_cast<int32_t>(static_cast<uint32_t>(value) + static_cast<uint32_t>(delta));
}

int32_t bottom() { return gFrameBuffer.yMax; }
int32_t right() { return gFrameBuffer.xMax; }

// The same name with its extension (the text after the last dot, or none)
// replaced.
std::string cadWithExtension(const char* name, const char* extension)
{
    // "palbase.act" and "palbase" both become "palbase.lte" when "lte" is asked for. Only the last
    // extension is cut, so "a.b.act" becomes "a.b.lte".
    std::string text(name);
    const size_t dot = text.rfind('.');
    if (dot != std::string::npos) text.erase(dot);
    return text + "." + extension;
}

using platform::FilePtr;

FilePtr openMacroFile(const std::string& name, const char* mode)
{
    // Does not check the name itself; RunMacro tests it first. The pointer is empty when the file
    // cannot be opened.
    return FilePtr(std::fopen(platform::resolvePath(".\\macros\\" + name).c_str(), mode));
}

void loadPalette(const VRKStr& file)
{
    // The name comes from a typed line or a macro file: it must stay in the
    // palette folder.
    if (!platform::isConfinedName(file.getText())) VRK_RAISE("Unable to open VGA palette", gMsgUnexpectedError);
    // The typed extension does not matter, since both file names are made from the same base name.
    const std::string palette = cadWithExtension(file.getText(), "act");
    const std::string light = cadWithExtension(file.getText(), "lte");
    loadVGAPalette(palette.c_str());
    readLightTable(light.c_str());
    loadColorMap(palette.c_str());
    buildBlendTables();
    updateScreenPalette();
    // The index belongs to one palette, so the nearest match to this grey has to be looked up
    // again after a change.
    gFogColorIndex = findNearestColor(127, 127, 127, 0, 255);
    clearZBufferRows();
}

// Console text at three character widths, rows above the window's bottom.
void drawConsoleRow(const char* text, int32_t rowsFromBottom)
{
    drawText(text, 3 * kCharWidth, bottom() - rowsFromBottom * kCharHeight);
}

}  // namespace

bool takeCadKey(int code)
{
    if (!gKeyState[code]) return false;
    // Clearing the entry makes one press count once. Held movement keys are read from gKeyState
    // directly instead, so they act on every frame.
    gKeyState[code] = 0;
    return true;
}

// Anything below 512 gives 256, and 32768 gives 16384.
int32_t zoomedIn(int32_t zoom) { return zoom < 2 * kMinZoom ? kMinZoom : zoom / 2; }

// The limit is tested before doubling, so the product cannot overflow: 8388608 gives 16777216, and
// anything larger is clamped to that.
int32_t zoomedOut(int32_t zoom) { return zoom > kMaxZoom / 2 ? kMaxZoom : zoom * 2; }

CCad::CCad() : savedZoom(gZoom), prompt("> ") { }

CCad::~CCad()
{
    // The hold is program-wide, so it must not outlast the editor; the cursor would otherwise stay
    // hidden.
    if (gCadMouse.held) {
        gCadMouse.held->ShowCursor();
        gCadMouse.held = nullptr;
    }
}

void CCad::Run()
{
    if (gControlEventManager) gControlEventManager->DisableGroups(kFlightInputGroups);
    beginConsoleScreen();
    setViewport(0, 0, gFrameBuffer.xSize, gFrameBuffer.ySize);
    loadVGAPalette("palbase.act");
    readLightTable("palbase.lte");
    loadColorMap("palbase.act");
    buildBlendTables();
    updateScreenPalette();
    // The zoom of whoever started the editor comes back however it ends;
    // a view reset inside the editor changes only the editor's own.
    const CViewBack back(*this);
    // Overwrites gZoom, so it has to come after the guard above has saved the caller's value.
    ResetView();
    if (gSituation) gSituation->Reset(true);
    setLinearDepth(0);
    flushTextureCache();
    setLightVector(0, -46333, 46333);
    setAmbientLight(32000);
    int32_t frameStart = getTimerTicks();
    clearZBufferRows();

    // A request to end the program ends the editor as Esc does.
    exitFlag = 0;
    do RunFrame(frameStart);
    while (!exitFlag && !quitRequested());
}

// Keeps a reference to the editor, which must therefore outlive this object: the destructor reads
// savedZoom from it.
CCad::CViewBack::CViewBack(CCad& cad) : mCad(cad), mMatrixDepth(matrixStackDepth()) { cad.savedZoom = gZoom; }

CCad::CViewBack::~CViewBack()
{
    // A frame cut short by an error leaves its object transform pushed.
    while (matrixStackDepth() > mMatrixDepth) popMatrix();
    flushKeys();
    gZoom = mCad.savedZoom;
}

void CCad::RunFrame(int32_t& frameStart)
{
    if (autoRotate) {
        // A pitch of 4096 is 22.5 degrees. One second adds 65536 / 4 = 16384 to the heading, a
        // quarter turn, whatever the frame rate.
        pitch = 4096;
        add(heading, frameTime / 4);
    }
    ClearScreen();
    clearKeyQueue();
    clearZBuffer();
    buildViewMatrix(0, 0, 0);
    if (axes) drawAxes3D();
    SetCamera();
    // Runs before the thing's rotation is pushed, so what it draws does not turn with pitch, bank
    // and heading. Draw and Interact both run with that rotation in place.
    PreDraw();
    pushMatrix(pitch, bank, heading, 0, 0, 0);
    // Cleared just before Draw, so the status line leaves out whatever PreDraw and the axes added.
    gPolygonCounter = 0;
    Draw();
    Interact();
    if (gCadMouse.held) DrawMouseCross();
    // The camera was already set for this frame, so the fit shows from the next one. A size of
    // 1000 is treated as 2560, and for a screen 480 high the first argument is 240.
    if (fitRequested && fitSize != 0) {
        const int32_t size = fitSize < kMinFitSize ? kMinFitSize : fitSize;
        cameraZ = -screenScaleAtDistance(static_cast<int32_t>(int64_t{gFrameBuffer.ySize} * 32768 / 65536), size);
        fitRequested = 0;
        fitSize = 0;
    }
    popMatrix();
    // Comes after the drawing, so a key pressed now changes the view from the next frame on.
    ProcessInput();
    DrawStatus();
    showConsoleFrame();

    const int32_t now = getTimerTicks();
    // Ticks of 1/1179648 s to 1/65536 s; at least 1, for the status divides by it.
    const int32_t elapsed = static_cast<int32_t>(static_cast<uint32_t>(now) - static_cast<uint32_t>(frameStart)) / 18;
    // A frame of 19661 ticks gives 1092, about 1/60 s. If a frame lasts over some 30 minutes the
    // difference turns negative and also becomes 1.
    frameTime = elapsed < 1 ? 1 : elapsed;
    gRenderFrameTime = frameTime;
    frameStart = now;
    if (gCadMouse.held) PollMouse();
    // Taken here as well, so an editor whose ProcessInput ignores F4 still gets its picture. A
    // press already taken there is cleared and not repeated.
    if (takeCadKey(cad_keys::kF4)) saveScreenShot();
}

void CCad::ProcessInput()
{
    using namespace cad_keys;
    if (takeCadKey(kC)) ReadCommandLine();
    if (takeCadKey(kR)) ResetView();
    if (takeCadKey(kEquals)) gZoom = zoomedIn(gZoom);
    if (takeCadKey(kMinus)) gZoom = zoomedOut(gZoom);

    const int32_t t = frameTime;
    // Over one second the steps add up to about 65536, which moves the camera 256 ft. Turning uses
    // half of that, which is half a turn per second.
    const int32_t half = t / 2;
    const bool shift = gKeyState[kLeftShift] != 0;
    // One row per key: what it changes with left Shift down and what without. A null target means
    // the key does nothing in that state.
    struct SMove {
        int key;
        int32_t* shifted;
        int32_t shiftedDelta;
        int32_t* plain;
        int32_t plainDelta;
    };
    const SMove moves[] = {
        {kUp, &pitch, half, &cameraZ, t},        {kDown, &pitch, -half, &cameraZ, -t},
        {kLeft, &heading, -half, &cameraX, -t},  {kRight, &heading, half, &cameraX, t},
        {kHome, &bank, -half, nullptr, 0},        {kPageUp, &bank, half, nullptr, 0},
        {kQ, nullptr, 0, &cameraY, t},            {kA, nullptr, 0, &cameraY, -t},
    };
    for (const SMove& move : moves) {
        if (!gKeyState[move.key]) continue;
        // Stops the rotation even when the key has no effect in the current Shift state, such as
        // Home without Shift.
        autoRotate = 0;
        if (shift && move.shifted) add(*move.shifted, move.shiftedDelta);
        if (!shift && move.plain) add(*move.plain, move.plainDelta);
    }
    if (takeCadKey(kF4)) saveScreenShot();
    if (takeCadKey(kEsc)) exitFlag = 1;
}

void CCad::ReadCommandLine()
{
    char shown[kPromptLength + 1] = {};
    // The array is one longer than the copy and zeroed, so a prompt cut at 38 characters is still
    // terminated.
    std::strncpy(shown, prompt.getText(), kPromptLength);
    char line[kLineLength + 1] = {};
    inputString(line, kLineLength, 3 * kCharWidth, bottom() - 4 * kCharHeight, shown);
    if (line[0] == '\0') return;
    VRKStr command(line);
    // Lowers the whole line, file names included. Macro lines reach ExecuteCommand without this
    // step.
    command.toLower();
    // Only engine errors are shown here. Other exceptions leave the loop, and Run's guard then
    // restores the view.
    try {
        ExecuteCommand(command);
    } catch (const VRK_WinException& error) {
        ShowCommandError(error.getMessage());
    }
}

void CCad::ShowCommandError(const char* message)
{
    drawConsoleRow(message, 3);
    showConsoleFrame();
    flushKeys();
    getKey();
    flushKeys();
}

void CCad::RunGuardedCommand(const std::function<void()>& command)
{
    // The copy is made so the text can be cut to 79 characters. Exceptions of types not caught
    // below still pass through.
    auto show = [this](const char* message) { ShowCommandError(std::string(message).substr(0, kLineLength).c_str()); };
    try {
        command();
    } catch (const VRK_WinException& error) {
        show(error.getMessage());
    } catch (const std::string& text) {
        show(text.c_str());
    } catch (const char* text) {
        show(text ? text : "");
    }
}

void CCad::ExecuteCommand(const VRKStr& line)
{
    // A working copy, because splitFirstWord takes each word off the front as it is read.
    VRKStr rest(line);
    const VRKStr word = rest.splitFirstWord();
    if (word == "zoom") {
        const VRKStr how = rest.splitFirstWord();
        if (how == "in") gZoom = zoomedIn(gZoom);
        else if (how == "out") gZoom = zoomedOut(gZoom);
        else commandError("zoom: Usage zoom (in | out)");
    } else if (word == "rotate" || word == "rot") {
        const VRKStr axis = rest.splitFirstWord();
        int32_t* angle = nullptr;
        if (axis == "heading" || axis == "h") angle = &heading;
        else if (axis == "pitch" || axis == "p") angle = &pitch;
        else if (axis == "bank" || axis == "b") angle = &bank;
        else commandError("rotate: syntax error at token (<<1>>)", axis);
        // Whole degrees of the number as a 32-bit float.
        const double degrees = std::trunc(static_cast<double>(static_cast<float>(rest.splitFirstWord().toDouble())));
        // 90 degrees gives 16384 and 90.9 gives the same, as the fraction is already cut. One
        // degree gives 182.
        add(*angle, truncToInt32(degrees * 32768.0 / 180.0));
    } else if (word == "move") {
        const VRKStr axis = rest.splitFirstWord();
        int32_t* position = nullptr;
        if (axis == "x") position = &cameraX;
        else if (axis == "y") position = &cameraY;
        else if (axis == "z") position = &cameraZ;
        else commandError("move: unknown axis (<<1>>)", axis);
        const double feet = std::trunc(static_cast<double>(static_cast<float>(rest.splitFirstWord().toDouble())));
        // 10 ft gives 2560. As with angles, the value is added to the present one and does not
        // replace it.
        add(*position, truncToInt32(feet * 256.0));
    } else if (word == "palette") {
        const VRKStr file = rest.splitFirstWord();
        if (file.getLength() == 0) commandError("Usage: palette filename.act");
        loadPalette(file);
    } else if (word == "axes") {
        axes = !axes;
    } else if (word == "screen_shot") {
        saveScreenShot();
    } else if (word == "run") {
        // Any word other than "macro" after "run" is ignored without an error.
        if (rest.splitFirstWord() == "macro") RunMacro(rest.splitFirstWord(), 0);
    } else if (word == "use") {
        // Does nothing if the mouse is already held or there is no device, so the cursor is hidden
        // once per hold.
        if (rest.splitFirstWord() == "mouse" && !gCadMouse.held && gMouseInputDevice) {
            gCadMouse.held = gMouseInputDevice;
            gCadMouse.held->HideCursor();
        }
    } else if (word == "return") {
        if (rest.splitFirstWord() == "mouse" && gCadMouse.held) {
            gCadMouse.held->ShowCursor();
            gCadMouse.held = nullptr;
        }
    } else if (word == "exit") {
        // Only sets the flag: the current frame is finished first, and a macro containing "exit"
        // still runs its remaining lines.
        exitFlag = 1;
    } else if (word == "//" || word.getLength() == 0) {
        // A comment or a blank line.
    } else {
        commandError("Unknown command");
    }
}

void CCad::RunMacro(const VRKStr& name, int step)
{
    // A macro that runs itself, directly or round a cycle, would otherwise
    // recurse until the stack gives out.
    if (gMacroDepth >= kMaxMacroNesting) commandError("run: macros nested too deeply");
    if (name.getLength() == 0 || !platform::isConfinedName(name.getText())) commandError("Could not open macro file <<1>>", name);
    FilePtr macro = openMacroFile(name.getText(), "r");
    if (!macro) commandError("Could not open macro file <<1>>", name);
    FilePtr log = openMacroFile("error.log", "a");
    // The log is opened before the first line runs, so a macro is refused outright if its errors
    // could not be recorded.
    if (!log) commandError("run: could not open error.log");

    // Only the outermost macro resets these, which makes all nested macros draw on one shared
    // budget.
    if (gMacroDepth == 0) {
        gMacroLines = 0;
        gMacroLinesSpent = false;
    }
    // Lowers the depth on every way out, exceptions included. It is made after the checks that
    // raise, so a refused macro is not counted.
    struct SDepth {
        SDepth() { ++gMacroDepth; }
        ~SDepth() { --gMacroDepth; }
    } depth;
    // A line longer than 254 characters arrives in pieces, each run as a command and counted as a
    // line of its own.
    char text[kMacroLineLength + 1];
    int lineNumber = 0;
    while (!gMacroLinesSpent && std::fgets(text, sizeof text, macro.get())) {
        ++lineNumber;
        // On a last line without a newline this overwrites the terminator with itself, so no test
        // is needed.
        text[std::strcspn(text, "\n")] = '\0';
        // The line that spends the budget is logged once; every macro of
        // the run stops there.
        if (++gMacroLines > gMacroLineBudget) {
            // With a budget of 10000 the 10001st line ends up here and is not run.
            gMacroLinesSpent = true;
            std::fprintf(log.get(), "File: %s line %d: too many nested macro commands\n", name.getText(), lineNumber);
            std::fflush(log.get());
            break;
        }
        // A bad line is logged and the macro goes on. The flush puts the entry in the file before
        // the next line runs.
        try {
            ExecuteCommand(VRKStr(text));
        } catch (const VRK_WinException& error) {
            std::fprintf(log.get(), "File: %s line %d: %s\n", name.getText(), lineNumber, error.getMessage());
            std::fflush(log.get());
        }
        // Stepping covers this macro only, since the "run" command starts nested macros with step
        // 0.
        if (!step) continue;
        ClearScreen();
        Draw();
        drawConsoleRow(text, 4);
        showConsoleFrame();
        // Drops keys pressed earlier, so that only a fresh key answers the pause.
        flushKeys();
        if (getKey() != ' ') step = 0;
    }
}

void CCad::FitToSize(int32_t size)
{
    // Only notes the request; RunFrame moves the camera after drawing. A size of 0 leaves the
    // request waiting.
    fitRequested = 1;
    fitSize = size;
}

void CCad::ClearScreen() { clearFrameBuffer(); }

void CCad::SetCamera()
{
    setViewPosition(cameraX, cameraY, cameraZ);
    int32_t origin[] = {MRGL_ORIGIN, 0, 0, 0, MRGL_RETURN};
    drawMrgl(origin);
}

void CCad::ResetView()
{
    pitch = bank = heading = 0;
    cameraX = cameraY = 0;
    // 1024 ft back along z. Automatic rotation is left as it is, so a turning view goes on turning
    // from here.
    cameraZ = -262144;
    gZoom = 32768;
}

void CCad::PollMouse()
{
    CMouseInputDevice* device = gCadMouse.held;
    if (!device) return;
    auto see = [](uint32_t buttons) {
        const int32_t state = static_cast<int32_t>(buttons & 7u);
        // The latches change only when the buttons do, so one cleared by ClearLeftButton stays
        // clear while the button is held.
        if (state == (gCadMouse.lastButtons & 7)) return;
        // Both latches are taken afresh: left alone gives 1 and 0, and adding right gives 1 and 1,
        // which sets a cleared left latch again.
        if (state != 0) {
            gCadMouse.leftLatch = state & 1;
            gCadMouse.rightLatch = (state >> 1) & 1;
        } else {
            gCadMouse.leftLatch = 0;
            gCadMouse.rightLatch = 0;
        }
        gCadMouse.lastButtons = state;
    };
    uint32_t buttons = 0;
    device->GetState(&gCadMouse.x, &gCadMouse.y, &buttons);
    // Queued events are replayed in order so that changes between frames are seen. Their positions
    // are dropped; the cross uses the one from GetState.
    if (device->GetEventCount() > 0) {
        int32_t x = 0, y = 0;
        while (device->GetNextEvent(&x, &y, &buttons)) see(buttons);
    } else {
        see(buttons);
    }
}

void CCad::DrawMouseCross()
{
    // Counts frames, not time: 32 steps of 8 take the phase from 0 to 255, and 32 more bring it
    // back.
    gCadMouse.crossPhase += gCadMouse.crossStep;
    if (gCadMouse.crossPhase > 255) {
        gCadMouse.crossPhase = 255;
        gCadMouse.crossStep = -8;
    } else if (gCadMouse.crossPhase < 0) {
        gCadMouse.crossPhase = 0;
        gCadMouse.crossStep = 8;
    }
    // One of 32 grey levels.
    const int level = (gCadMouse.crossPhase / 8) * 255 / 31;
    // Phase 100 gives level 12 * 255 / 31 = 98. The palette may lack that exact grey, hence the
    // search for the nearest.
    gColor = static_cast<uint32_t>(findNearestColor(level, level, level, 0, 255));
    const int32_t x = gCadMouse.x, y = gCadMouse.y;
    drawClippedLine(x - 5, y, x + 5, y);
    drawClippedLine(x, y - 5, x, y + 5);
}

void CCad::DrawStatus()
{
    char text[96];
    // Frames per second: a frame time of 1092 shows about 60.01. The test for 1 keeps the division
    // valid.
    std::snprintf(text, sizeof text, "%f", 65536.0 / (frameTime < 1 ? 1 : frameTime));
    drawText(text, right() - 10 * kCharWidth, bottom() - kCharHeight);
    std::snprintf(text, sizeof text, "PC : %d", gPolygonCounter);
    drawText(text, kCharWidth, 2 * kCharHeight);
    // Raw angle units, 65536 to the turn, so 16384 here means 90 degrees.
    std::snprintf(text, sizeof text, "p:%6d b:%6d h:%6d", pitch, bank, heading);
    drawText(text, right() - 28 * kCharWidth, bottom() - 2 * kCharHeight);
}
