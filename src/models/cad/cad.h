#pragma once
// CCad: the modal console every command-driven editor runs on. It shows one
// thing in front of a camera that looks along +z, moves the camera and the
// thing's orientation by keys, reads typed command lines after C, runs
// command files from ".\macros\" and draws its status lines. A derived
// editor supplies Draw, its own status lines and its own commands, and hands
// every line it does not know to the base interpreter.
#include <cstdint>
#include <functional>

#include "foundation/streams/streamable_object.h"
#include "foundation/text/vrk_str.h"

class CMouseInputDevice;

// Display options set by the model editor's commands and read by the part
// drawing code.
extern int32_t gWireframe;      // outlines instead of filled polygons (1 at start)
extern int32_t gWhiteTextures;  // "white.raw" in place of each polygon's texture
extern int32_t gShowNormals;
extern int32_t gNormalSize;     // drawn length of a unit normal, 1/256 ft (256 = 1 ft)

// The mouse as the consoles see it: one program-wide hold, taken by "use
// mouse" and given back by "return mouse" or by the editor that holds it.
struct SCadMouse {
    CMouseInputDevice* held = nullptr;
    int32_t x = 0, y = 0;          // screen pixels, refreshed each frame while held
    int32_t lastButtons = 0;       // bit 0 left, bit 1 right, bit 2 middle
    int32_t leftLatch = 0, rightLatch = 0;
    int32_t crossPhase = 0;        // 0..255: the pulsing colour of the cross
    int32_t crossStep = 8;         // +8 or -8
};
extern SCadMouse gCadMouse;

// Scan codes (set 1) of the console's keys.
namespace cad_keys {
inline constexpr int kEsc = 0x01;
inline constexpr int kMinus = 0x0C;
inline constexpr int kEquals = 0x0D;
inline constexpr int kQ = 0x10;
inline constexpr int kW = 0x11;
inline constexpr int kR = 0x13;
inline constexpr int kT = 0x14;
inline constexpr int kU = 0x16;
inline constexpr int kA = 0x1E;
inline constexpr int kS = 0x1F;
inline constexpr int kD = 0x20;
inline constexpr int kH = 0x23;
inline constexpr int kL = 0x26;
inline constexpr int kLeftShift = 0x2A;
inline constexpr int kC = 0x2E;
inline constexpr int kB = 0x30;
inline constexpr int kM = 0x32;
inline constexpr int kF4 = 0x3E;
inline constexpr int kHome = 0x47;
inline constexpr int kUp = 0x48;
inline constexpr int kPageUp = 0x49;
inline constexpr int kLeft = 0x4B;
inline constexpr int kRight = 0x4D;
inline constexpr int kDown = 0x50;
}  // namespace cad_keys

// Takes a key of the key-state table once: true when it was down, and its
// entry is cleared.
bool takeCadKey(int code);

// Macros running macros stop at this depth.
inline constexpr int kMaxMacroNesting = 16;
// The lines one macro run may take, those of the macros it runs (at any
// depth) included: macros that each run others several times double their
// work at every level of nesting, far beyond what the depth limit stops.
inline constexpr int kMaxMacroLines = 10000;
// The budget the runs take: kMaxMacroLines, unless a host lowers it (the
// fuzz target does, where every input that nests would spend the whole
// budget).
extern int gMacroLineBudget;

class CCad : public CStreamableObject {
public:
    // Angles: 65536 to the turn. Positions: 1/256 ft in the edited thing's frame.
    int32_t pitch = 0, bank = 0, heading = 0;
    int32_t cameraX = 0, cameraY = 0, cameraZ = 0;  // camera z is the viewing distance
    int32_t autoRotate = 0;
    int32_t savedZoom = 0;   // the engine zoom on entry, put back when the loop ends
    int32_t frameTime = 0;   // the previous frame, 1/65536 s
    int32_t exitFlag = 0;
    int32_t fitRequested = 0, fitSize = 0;
    int32_t axes = 1;
    VRKStr prompt;

    CCad();
    ~CCad() override;
    CCad(const CCad&) = delete;
    CCad& operator=(const CCad&) = delete;

    // The modal loop; returns when the exit flag or the application's quit
    // flag is set. An error of Draw, Interact or DrawStatus ends it and
    // reaches the caller; the zoom, the keys and the matrix stack are put
    // back on every way out.
    virtual void Run();
    // Runs the command file .\macros\<name>; in step mode each line is shown
    // and waits for a key (any key but blank ends stepping).
    virtual void RunMacro(const VRKStr& name, int step);
    virtual void ProcessInput();
    // Interprets one command line; raises VRK_WinException for a bad one.
    virtual void ExecuteCommand(const VRKStr& line);
    virtual void FitToSize(int32_t size);
    virtual void ClearScreen();
    virtual void Interact() { }
    virtual void SetCamera();
    virtual int IsLeftButtonPressed() { return gCadMouse.leftLatch; }
    virtual void ClearLeftButton() { gCadMouse.leftLatch = 0; }
    virtual int IsRightButtonPressed() { return gCadMouse.rightLatch; }
    virtual void ClearRightButton() { gCadMouse.rightLatch = 0; }
    virtual void DrawMouseCross();
    virtual void PollMouse();
    virtual void ResetView();
    virtual void Draw() { }  // every derived editor draws its own thing
    virtual void DrawStatus();
    virtual void PreDraw() { }

    // Made as a console loop starts: takes the engine zoom as the saved
    // zoom, and puts back on the loop's way out, however it leaves, the
    // matrix stack's depth, the keys and that zoom.
    class CViewBack {
    public:
        explicit CViewBack(CCad& cad);
        ~CViewBack();
        CViewBack(const CViewBack&) = delete;
        CViewBack& operator=(const CViewBack&) = delete;

    private:
        CCad& mCad;
        int mMatrixDepth;
    };

protected:
    // One frame of the loop (the fourteen steps); Run repeats it.
    void RunFrame(int32_t& frameStart);
    // The command line after C, with the error display of a failed command.
    void ReadCommandLine();
    // A failed command's message on the console line: the frame is shown and
    // the console waits for a key, with the key queue emptied before and
    // after.
    void ShowCommandError(const char* message);
    // Runs a command so that an engine error or a thrown text is shown (79
    // characters at most) and editing goes on: the editors whose commands
    // must never end the loop, whether typed or run from a macro.
    void RunGuardedCommand(const std::function<void()>& command);
};

// The engine zoom halved (at least 256) and doubled (at most 16777216).
int32_t zoomedIn(int32_t zoom);
int32_t zoomedOut(int32_t zoom);
