#pragma once
// The program's main window and its message queue, standing in for a Win32
// frame window: an SDL window that receives the messages the engine handles
// (numbered as Windows numbers them), shows the engine's frame memory, and,
// for a full-screen video mode, takes the display with a flip chain whose
// back buffer the engine locks and draws into.
//
// Messages: SDL's events become window messages in a queue that the
// application's pump reads with peekMessage and hands to dispatchMessage,
// which calls the window's WindowProc. The window's own changes (show, size)
// and display changes are sent at once, as Windows sends them. A window with
// WS_THICKFRAME can be resized by the user; the new size arrives as WM_SIZE,
// and WM_PAINT asks for the content again after the window system lost it.
//
// Geometry follows Windows: a window rectangle includes the frame (border,
// caption and menu bar, of the sizes windowMetrics gives), the client
// rectangle is the inside. SDL places and sizes the client area.
//
// Headless (SDL's dummy driver) everything works the same without a screen.
#include <cstdint>
#include <string>
#include <vector>

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

namespace platform {

class FrameMemory;

// Window messages, with Windows's numbers.
enum : uint32_t {
    WM_SIZE = 0x0005,
    WM_PAINT = 0x000F,
    WM_CLOSE = 0x0010,
    WM_QUIT = 0x0012,
    WM_ERASEBKGND = 0x0014,
    WM_SHOWWINDOW = 0x0018,
    WM_ACTIVATEAPP = 0x001C,
    WM_HELP = 0x0053,
    WM_DISPLAYCHANGE = 0x007E,
    WM_KEYDOWN = 0x0100,
    WM_KEYUP = 0x0101,
    WM_CHAR = 0x0102,
    WM_SYSKEYDOWN = 0x0104,
    WM_SYSKEYUP = 0x0105,
    WM_SYSCOMMAND = 0x0112,
    WM_MOUSEMOVE = 0x0200,
    WM_LBUTTONDOWN = 0x0201,
    WM_LBUTTONUP = 0x0202,
    WM_LBUTTONDBLCLK = 0x0203,
    WM_RBUTTONDOWN = 0x0204,
    WM_RBUTTONUP = 0x0205,
    WM_RBUTTONDBLCLK = 0x0206,
    WM_MBUTTONDOWN = 0x0207,
    WM_MBUTTONUP = 0x0208,
    WM_MBUTTONDBLCLK = 0x0209,
    WM_MOUSEWHEEL = 0x020A,
    MM_MCINOTIFY = 0x03B9,
};

// WM_SYSCOMMAND requests (wParam).
enum : uintptr_t {
    SC_KEYMENU = 0xF100,
    SC_SCREENSAVE = 0xF140,
    SC_MONITORPOWER = 0xF170,
};

// MM_MCINOTIFY's wParam when a media operation completed.
inline constexpr uintptr_t MCI_NOTIFY_SUCCESSFUL = 0x0001;

// WM_SIZE's wParam.
enum : uintptr_t { SIZE_RESTORED = 0, SIZE_MINIMIZED = 1, SIZE_MAXIMIZED = 2 };

// Mouse messages' wParam: the buttons and modifier keys down.
enum : uintptr_t { MK_LBUTTON = 0x1, MK_RBUTTON = 0x2, MK_SHIFT = 0x4, MK_CONTROL = 0x8, MK_MBUTTON = 0x10 };

// Window styles the geometry depends on.
enum : uint32_t {
    WS_POPUP = 0x80000000u,
    WS_MAXIMIZE = 0x01000000u,
    WS_CAPTION = 0x00C00000u,  // a border and a title bar
    WS_SYSMENU = 0x00080000u,
    WS_THICKFRAME = 0x00040000u,  // the user may resize the window
    WS_MINIMIZEBOX = 0x00020000u,
};

// SetWindowPos flags.
enum : uint32_t { SWP_NOSIZE = 0x1, SWP_NOMOVE = 0x2, SWP_NOZORDER = 0x4, SWP_NOACTIVATE = 0x10 };

struct SRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    int32_t width() const { return right - left; }
    int32_t height() const { return bottom - top; }
    bool operator==(const SRect&) const = default;
};

struct SWindowMessage {
    uint32_t message = 0;
    uintptr_t wParam = 0;
    intptr_t lParam = 0;
};

// Sizes of a window's frame in pixels: the border on every side of a window
// with a caption, the caption's height, the menu bar's height.
struct SWindowMetrics {
    int32_t border = 0;
    int32_t caption = 0;
    int32_t menu = 0;
};
// The metrics in use: those of the windowing system (none on the dummy
// driver) unless set.
SWindowMetrics windowMetrics();
void setWindowMetrics(const SWindowMetrics& metrics);
void resetWindowMetrics();

// Widens a client rectangle to the window rectangle of a style (a caption
// adds the border and the caption, a menu the menu bar).
SRect adjustWindowRect(SRect rect, uint32_t style, bool menu);
// The desktop window's rectangle: (0, 0) and the display's current size.
SRect desktopRect();

// The creation parameters that PreCreateWindow may change: style, window
// position and size.
struct SCreateParams {
    uint32_t style = 0;
    int32_t x = 0;
    int32_t y = 0;
    int32_t cx = 640;
    int32_t cy = 480;
    bool menu = false;  // the window has a menu bar
};

class CVideoWindow {
public:
    CVideoWindow();
    virtual ~CVideoWindow();
    CVideoWindow(const CVideoWindow&) = delete;
    CVideoWindow& operator=(const CVideoWindow&) = delete;

    // Creates the (hidden) window: PreCreateWindow may change the
    // parameters, then the window takes its place and becomes the main
    // window. False when PreCreateWindow refuses or the window cannot be made.
    bool create(const std::string& title);
    void destroy();
    bool exists() const { return mWindow != nullptr; }

    // The window's default processing of a message: WM_CLOSE destroys the
    // window; WM_SIZE lays the client area out (RecalcLayout); WM_SYSCOMMAND
    // SC_SCREENSAVE and SC_MONITORPOWER answer 1 (the screen may go to sleep;
    // the message queue asks this whenever it runs empty); every other
    // message answers 0.
    virtual intptr_t WindowProc(uint32_t message, uintptr_t wParam, intptr_t lParam);
    virtual bool PreCreateWindow(SCreateParams& params);
    // Lays out the client area after a size change.
    virtual void RecalcLayout();

    // Sends a message at once (WindowProc) and returns its answer.
    intptr_t sendMessage(uint32_t message, uintptr_t wParam = 0, intptr_t lParam = 0);

    // Shows or hides the window; sends WM_SHOWWINDOW.
    void show(bool visible);
    // Minimises the window to the task bar (it stays shown).
    void minimize();
    bool isVisible() const { return mVisible; }
    // Minimised by the user or the program.
    bool isMinimized() const;
    // Hidden or minimised: nothing of it can be seen.
    bool isMinimizedOrHidden() const { return !mVisible || isMinimized(); }
    // The user (through the window system) gave the client area a new size:
    // the window rectangle follows. True when the size changed.
    bool followClientSize(int32_t width, int32_t height);
    SRect windowRect() const;
    SRect clientRect() const;  // (0, 0, client width, client height)
    uint32_t style() const { return mStyle; }
    // Moves and sizes the window rectangle (SWP_ flags); sends WM_SIZE when
    // the client size changed.
    void setWindowPos(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t flags);
    // While set, the window covers the display in the display's current
    // mode; otherwise it is an ordinary window.
    void setCoverScreen(bool cover);
    bool coversScreen() const { return mCoverScreen; }
    void setTitle(const std::string& title);
    // Where the engine's frame stands in the client area, when the program
    // draws its own menu bar or borders around it. Pointer positions are
    // reported relative to this point, as a client area that held only the
    // frame would report them.
    void setFrameOrigin(int32_t x, int32_t y)
    {
        mFrameX = x;
        mFrameY = y;
    }
    int32_t frameOriginX() const { return mFrameX; }
    int32_t frameOriginY() const { return mFrameY; }

    // Shows the frame memory in the client area, from its top-left corner:
    // 8 bits a pixel through its colour table, 16 and 32 directly.
    bool present(const FrameMemory& frame);
    // The pixels last shown, as 0xAARRGGBB words of the client area.
    bool readPixels(std::vector<uint32_t>& pixels, int& width, int& height);

    // The full-screen flip chain of a display mode: a back buffer in memory
    // that the engine locks and draws into, and a streaming texture that a
    // flip shows on the whole display. videoMemory asks for an accelerated
    // display (false: a software one). Only 8, 16 and 32 bits a pixel have a
    // chain; other depths are refused.
    bool createFlipChain(int32_t width, int32_t height, int32_t bitsPerPixel, int backBuffers, bool videoMemory);
    void releaseFlipChain();
    bool hasFlipChain() const { return mChainTexture != nullptr; }
    int backBufferCount() const { return mBackBuffers; }
    bool flipChainInVideoMemory() const { return mChainAccelerated; }
    // The back buffer's memory and pitch; null when there is no chain.
    uint8_t* backBuffer(int32_t& pitch);
    // The colours of an 8-bit chain (0x00RRGGBB a entry).
    void setChainPalette(const uint32_t (&colors)[256]);
    // Fills the back buffer and the shown frame with colour 0.
    void clearFlipChain();
    // Shows the back buffer.
    bool flip();

    SDL_Window* sdlWindow() const { return mWindow; }
    uint32_t windowID() const { return mWindowID; }

private:
    void applyGeometry();
    bool ensureRenderer(bool accelerated);
    void releaseRenderer();

    SDL_Window* mWindow = nullptr;
    uint32_t mWindowID = 0;
    SDL_Renderer* mRenderer = nullptr;
    bool mRendererAccelerated = false;
    SDL_Texture* mFrameTexture = nullptr;
    int mFrameTextureWidth = 0;
    int mFrameTextureHeight = 0;
    uint32_t mFrameTextureFormat = 0;
    std::vector<uint32_t> mConverted;

    uint32_t mStyle = 0;
    bool mHasMenu = false;
    bool mVisible = false;
    bool mCoverScreen = false;
    int32_t mFrameX = 0;
    int32_t mFrameY = 0;
    SRect mWindowRect;  // as asked for, in desktop coordinates

    SDL_Texture* mChainTexture = nullptr;
    bool mChainAccelerated = false;
    int mBackBuffers = 0;
    int32_t mChainWidth = 0;
    int32_t mChainHeight = 0;
    int32_t mChainBits = 0;
    std::vector<uint8_t> mBackBuffer;
    uint32_t mChainPalette[256] = {};
};

// A window message's lParam of a point: x in the low word, y in the high.
intptr_t packPoint(int32_t x, int32_t y);

// The modifier keys down now, as MK_SHIFT and MK_CONTROL bits.
uintptr_t modifierKeys();
// The modifier keys that were down when the message taken last by
// peekMessage came about: what a key message's handler asks, as the keys
// may have changed since.
uintptr_t messageModifierKeys();

// The window created last that still exists, or null.
CVideoWindow* mainWindow();

// Takes the next message of the main window, turning SDL's pending events
// into messages first; false when none is waiting.
bool peekMessage(SWindowMessage& message);
// Turns every pending SDL event into queued messages.
void pumpWindowEvents();
// Sleeps until an event or a message is waiting, or the time is up; true
// when one is waiting.
bool waitForMessage(uint32_t timeoutMs);
// How many messages peekMessage has handed out so far: a loop that sees the
// count unchanged knows that nothing happened to its window.
uint64_t messagesTaken();
// Hands a message to the main window's WindowProc; 0 without a window.
intptr_t dispatchMessage(const SWindowMessage& message);
// Queues a message for the main window.
void postMessage(uint32_t message, uintptr_t wParam = 0, intptr_t lParam = 0);

// Mouse cursor: Windows's display count, one up or down a call (the new
// count is returned; the cursor shows while it is 0 or more), and a move to
// a client position.
int showCursor(bool shown);
bool cursorShown();
void setCursorPos(int32_t x, int32_t y);

}  // namespace platform
