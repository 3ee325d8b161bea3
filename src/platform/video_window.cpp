/*
 * Runs a Windows-style message loop and window on top of SDL2. SDL events are translated into
 * messages on a queue, peekMessage takes them off one at a time, and dispatchMessage hands them to
 * the main window's WindowProc; sendMessage skips the queue. The window keeps its outer rectangle
 * itself and derives the client area from it, since SDL is given client sizes. Pictures reach the
 * screen either as a whole frame through present or through a flip chain whose back buffer is
 * drawn into and then flipped; both share one renderer, and replacing that renderer drops the
 * textures of both.
 */
#include "platform/video_window.h"

#include "platform/display_modes.h"
#include "platform/frame_memory.h"
#include "platform/input_method.h"
#include "platform/keyboard_scancodes.h"
#include "platform/mouse_device.h"
#include "platform/quit_signal.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <deque>

namespace platform {
namespace {

// The window that events and dispatched messages go to: set by a successful create, cleared when
// that same window is destroyed. Code here must allow for null.
CVideoWindow* gMainWindow = nullptr;
// Each message with the modifier keys that were down when it came about.
struct SQueuedMessage {
    SWindowMessage message;
    uintptr_t keys;
};
std::deque<SQueuedMessage> gQueue;
// The modifier keys of the message taken last.
uintptr_t gMessageKeys = 0;
uint64_t gMessagesTaken = 0;

// Until metrics are set, windowMetrics answers with a default SWindowMetrics; resetting drops this
// flag and leaves the stored values unused.
bool gMetricsSet = false;
SWindowMetrics gMetrics;

// Windows's cursor display count: the cursor shows while it is 0 or more.
int gCursorCount = 0;

// Whether the screen may go to sleep, as last asked of the window.
int gScreenSaverAllowed = -1;

// Reads the buttons as SDL knows them now, not as they were when the event came about. The result
// goes into the wParam of mouse messages.
uintptr_t mouseKeys()
{
    uintptr_t keys = 0;
    Uint32 buttons = SDL_GetMouseState(nullptr, nullptr);
    if (buttons & SDL_BUTTON_LMASK) keys |= MK_LBUTTON;
    if (buttons & SDL_BUTTON_RMASK) keys |= MK_RBUTTON;
    if (buttons & SDL_BUTTON_MMASK) keys |= MK_MBUTTON;
    return keys | modifierKeys();
}

// Either Shift or either Ctrl key sets its flag, as the KMOD masks cover left and right. Alt has
// no flag here; translateKey handles it separately.
uintptr_t keysOf(unsigned mods)
{
    uintptr_t keys = 0;
    if (mods & KMOD_SHIFT) keys |= MK_SHIFT;
    if (mods & KMOD_CTRL) keys |= MK_CONTROL;
    return keys;
}

// A key's message carries the keys of its own event; any other message the
// keys down as it is queued.
void queue(uint32_t message, uintptr_t wParam, intptr_t lParam, uintptr_t keys)
{
    gQueue.push_back({{message, wParam, lParam}, keys});
}
void queue(uint32_t message, uintptr_t wParam, intptr_t lParam) { queue(message, wParam, lParam, modifierKeys()); }

// Appends the characters of a UTF-8 text that fit in 8 bits.
void queueText(const char* text)
{
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    while (*p) {
        uint32_t c = *p;
        // The lead byte tells how many bytes follow. A stray continuation byte or an impossible
        // lead gives -1 and is skipped by itself.
        int extra = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
        ++p;
        if (extra < 0) continue;
        // Keeps the payload bits of the lead byte: the mask is 0x1F, 0x0F or 0x07 for one, two or
        // three further bytes. For C3 A9, C3 leaves 3, and 3 * 64 + 0x29 gives 233.
        c &= extra == 0 ? 0x7F : (0x3F >> extra);
        bool complete = true;
        for (int i = 0; i < extra; ++i) {
            // The closing zero fails this test too, so a text cut off inside a character cannot
            // carry the pointer past its end. The offending byte is not consumed and is read next
            // as a lead byte.
            if ((*p & 0xC0) != 0x80) {
                complete = false;
                break;
            }
            c = (c << 6) | (*p & 0x3F);
            ++p;
        }
        // Control characters and DEL are dropped here, as is anything above 255, which would not
        // fit an 8-bit character.
        if (complete && c >= 32 && c <= 255 && c != 127) queue(WM_CHAR, c, 1);
    }
}

void translateKey(const SDL_KeyboardEvent& key)
{
    bool up = key.type == SDL_KEYUP;
    // The keys' state travels with the key: events of a quick Ctrl+key are
    // often read in one go, and by the time the key's message is handled
    // the Ctrl key may be up again.
    const uintptr_t keys = keysOf(key.keysym.mod);
    SScanCode scan = scanCodeOf(key.keysym.scancode);
    bool alt = (key.keysym.mod & KMOD_ALT) != 0;
    bool isAltKey = key.keysym.scancode == SDL_SCANCODE_LALT || key.keysym.scancode == SDL_SCANCODE_RALT;
    // Keys pressed with Alt, Alt itself and F10 are system keys.
    bool system = alt || isAltKey || key.keysym.scancode == SDL_SCANCODE_F10;
    uint32_t message = up ? (system ? WM_SYSKEYUP : WM_KEYUP) : (system ? WM_SYSKEYDOWN : WM_KEYDOWN);
    // The release of an Alt key is sent without the Alt flag even if the event's modifiers still
    // show Alt, though it remains a system key message.
    intptr_t lParam = keyMessageParam(scan, alt && !(up && isAltKey), key.repeat != 0, up);
    queue(message, virtualKeyOf(key.keysym.scancode), lParam, keys);
    if (up) return;
    SKeyModifiers modifiers;
    modifiers.shift = (key.keysym.mod & KMOD_SHIFT) != 0;
    modifiers.control = (key.keysym.mod & KMOD_CTRL) != 0;
    modifiers.alt = alt;
    modifiers.capsLock = (key.keysym.mod & KMOD_CAPS) != 0;
    modifiers.numLock = (key.keysym.mod & KMOD_NUM) != 0;
    // The character follows its key-down message in the queue and carries the same lParam and
    // modifier keys. A result of 0 or less means the key gives no character; key releases have
    // already returned.
    int character = characterOf(key.keysym.sym, key.keysym.scancode, modifiers, textInputEnabled());
    if (character > 0) queue(WM_CHAR, static_cast<uintptr_t>(character), lParam, keys);
}

void translateEvent(const SDL_Event& event)
{
    CVideoWindow* window = gMainWindow;
    // Window events of other windows are kept from the mouse code; events of other kinds are
    // passed on whichever window they belong to.
    if (event.type != SDL_WINDOWEVENT || (window && event.window.windowID == window->windowID())) noteMouseEvent(event);
    switch (event.type) {
    case SDL_QUIT:
        // A quit request from SDL becomes a close message, so WindowProc decides what happens,
        // just as with the window's own close button.
        queue(WM_CLOSE, 0, 0);
        break;
    case SDL_WINDOWEVENT:
        if (!window || event.window.windowID != window->windowID()) break;
        switch (event.window.event) {
        case SDL_WINDOWEVENT_FOCUS_GAINED: queue(WM_ACTIVATEAPP, 1, 0); break;
        case SDL_WINDOWEVENT_FOCUS_LOST: queue(WM_ACTIVATEAPP, 0, 0); break;
        case SDL_WINDOWEVENT_CLOSE: queue(WM_CLOSE, 0, 0); break;
        case SDL_WINDOWEVENT_MINIMIZED: queue(WM_SIZE, SIZE_MINIMIZED, 0); break;
        case SDL_WINDOWEVENT_RESTORED: {
            SRect client = window->clientRect();
            queue(WM_SIZE, SIZE_RESTORED, packPoint(client.width(), client.height()));
            break;
        }
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            // Sizes the program asked for itself were sent already.
            if (window->followClientSize(event.window.data1, event.window.data2)) {
                const bool maximized = (SDL_GetWindowFlags(window->sdlWindow()) & SDL_WINDOW_MAXIMIZED) != 0;
                queue(WM_SIZE, maximized ? SIZE_MAXIMIZED : SIZE_RESTORED,
                      packPoint(event.window.data1, event.window.data2));
            }
            break;
        case SDL_WINDOWEVENT_EXPOSED: queue(WM_PAINT, 0, 0); break;
        default: break;
        }
        break;
    case SDL_DISPLAYEVENT: {
        // The mode is read afresh for whatever the display event reports; colour depth goes in
        // wParam and the size in lParam.
        SDisplayMode mode = currentDisplayMode();
        queue(WM_DISPLAYCHANGE, static_cast<uintptr_t>(mode.bitsPerPixel), packPoint(mode.width, mode.height));
        break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        translateKey(event.key);
        break;
    case SDL_TEXTINPUT:
        queueText(event.text.text);
        break;
    case SDL_MOUSEMOTION:
        queue(WM_MOUSEMOVE, mouseKeys(), packPoint(event.motion.x, event.motion.y));
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        bool down = event.type == SDL_MOUSEBUTTONDOWN;
        uint32_t message = 0;
        switch (event.button.button) {
        case SDL_BUTTON_LEFT: message = down ? WM_LBUTTONDOWN : WM_LBUTTONUP; break;
        case SDL_BUTTON_RIGHT: message = down ? WM_RBUTTONDOWN : WM_RBUTTONUP; break;
        case SDL_BUTTON_MIDDLE: message = down ? WM_MBUTTONDOWN : WM_MBUTTONUP; break;
        default: break;
        }
        // Windows reports the second click of a pair as a double click, the
        // down message plus 2.
        if (message && down && event.button.clicks >= 2 && event.button.clicks % 2 == 0) message += 2;
        // Buttons other than left, right and middle leave message at 0 and are dropped. Four quick
        // clicks give down, double, down, double.
        if (message) queue(message, mouseKeys(), packPoint(event.button.x, event.button.y));
        break;
    }
    case SDL_MOUSEWHEEL: {
        int x = 0;
        int y = 0;
        SDL_GetMouseState(&x, &y);
        // One notch is 120 in the high word.
        auto delta = static_cast<uint32_t>(static_cast<int32_t>(event.wheel.y * 120)) & 0xFFFF;
        // One notch towards the user is -120, which is 0xFF88 in the high word; the masking keeps
        // its sign bits from spilling over. The low word holds buttons and modifiers.
        queue(WM_MOUSEWHEEL, (delta << 16) | mouseKeys(), packPoint(x, y));
        break;
    }
    default:
        break;
    }
}

// Asks the window whether the screen may go to sleep now, and tells SDL.
void updateScreenSaver()
{
    if (!gMainWindow || !SDL_WasInit(SDL_INIT_VIDEO)) return;
    // Sent directly, so the answer comes back at once: nonzero allows the screen to sleep. SDL is
    // told only when the answer differs from the last one.
    int allowed = gMainWindow->sendMessage(WM_SYSCOMMAND, SC_SCREENSAVE, 0) != 0 ? 1 : 0;
    if (allowed == gScreenSaverAllowed) return;
    gScreenSaverAllowed = allowed;
    if (allowed) {
        SDL_EnableScreenSaver();
    } else {
        SDL_DisableScreenSaver();
    }
}

Uint32 textureFormatOf(int32_t bitsPerPixel)
{
    // These formats must match the layout of the source pixels, since 16 and 32-bit rows are
    // uploaded unchanged. RGB888 is still four bytes a pixel, with the top byte ignored.
    switch (bitsPerPixel) {
    case 16: return SDL_PIXELFORMAT_RGB565;
    case 32: return SDL_PIXELFORMAT_RGB888;
    default: return SDL_PIXELFORMAT_ARGB8888;  // 8 bits go through their colours
    }
}

// Expands 8-bit pixels through their colour table (0x00RRGGBB entries) into
// opaque 0xAARRGGBB words.
void expandThroughColors(const uint8_t* source, size_t count, const uint32_t* colors,
                         std::vector<uint32_t>& out)
{
    out.resize(count);
    // The top byte of the table entry is replaced by full opacity: 0x00102030 becomes 0xFF102030.
    // The table must cover every index the pixels use.
    for (size_t i = 0; i < count; ++i) out[i] = 0xFF000000u | (colors[source[i]] & 0xFFFFFF);
}

}  // namespace

intptr_t packPoint(int32_t x, int32_t y)
{
    // x goes in the low word and y in the high word, so (-1, 2) gives 0x0002FFFF. Masking x keeps
    // a negative x from overwriting y, and the signed cast carries the sign of y into a 64-bit
    // result.
    return static_cast<intptr_t>(static_cast<int32_t>((static_cast<uint32_t>(y) << 16) |
                                                      (static_cast<uint32_t>(x) & 0xFFFF)));
}

uintptr_t modifierKeys() { return keysOf(SDL_GetModState()); }

uintptr_t messageModifierKeys() { return gMessageKeys; }

SWindowMetrics windowMetrics() { return gMetricsSet ? gMetrics : SWindowMetrics{}; }

void setWindowMetrics(const SWindowMetrics& metrics)
{
    gMetrics = metrics;
    gMetricsSet = true;
}

void resetWindowMetrics() { gMetricsSet = false; }

// Grows a client rectangle into the outer one. Callers here pass an empty rectangle to get the
// frame alone: with border 4, caption 20 and menu 18 the result is left -4, top -42, right 4,
// bottom 4, a frame 8 wide and 46 high.
SRect adjustWindowRect(SRect rect, uint32_t style, bool menu)
{
    SWindowMetrics metrics = windowMetrics();
    // WS_CAPTION is made of two bits, so the whole mask is compared; one of them alone does not
    // count as a caption.
    if ((style & WS_CAPTION) == WS_CAPTION) {
        rect.left -= metrics.border;
        rect.right += metrics.border;
        rect.top -= metrics.border + metrics.caption;
        rect.bottom += metrics.border;
    }
    if (menu) rect.top -= metrics.menu;
    return rect;
}

SRect desktopRect()
{
    SDisplayMode mode = currentDisplayMode();
    return {0, 0, mode.width, mode.height};
}

CVideoWindow::CVideoWindow() = default;

CVideoWindow::~CVideoWindow() { destroy(); }

bool CVideoWindow::PreCreateWindow(SCreateParams&) { return true; }

void CVideoWindow::RecalcLayout() {}

bool CVideoWindow::create(const std::string& title)
{
    // An earlier window goes first, so a failure further down leaves this object with no window at
    // all.
    destroy();
    SCreateParams params;
    params.style = WS_CAPTION | WS_SYSMENU;
    // Open first: PreCreateWindow may size the window by the display.
    if (!openVideoSystem()) return false;
    if (!PreCreateWindow(params)) {
        // Each failure after openVideoSystem must pair it with a close; after success destroy does
        // that.
        closeVideoSystem();
        return false;
    }
    mStyle = params.style;
    mHasMenu = params.menu;
    mWindowRect = {params.x, params.y, params.x + params.cx, params.y + params.cy};
    SRect client = clientRect();
    // left and top of the bare frame are zero or negative for ordinary metrics, so subtracting
    // them moves from the outer corner to the client corner: with an outer left of 100 and a
    // border of 4, SDL gets 104.
    SRect inner = adjustWindowRect({0, 0, 0, 0}, mStyle, mHasMenu);
    // The window starts hidden and appears through show, which sends WM_SHOWWINDOW first.
    const Uint32 flags = SDL_WINDOW_HIDDEN | ((mStyle & WS_THICKFRAME) ? SDL_WINDOW_RESIZABLE : 0);
    mWindow = SDL_CreateWindow(title.c_str(), mWindowRect.left - inner.left, mWindowRect.top - inner.top,
                               std::max(1, client.width()), std::max(1, client.height()), flags);
    if (!mWindow) {
        closeVideoSystem();
        return false;
    }
    mWindowID = SDL_GetWindowID(mWindow);
    applyTextInputState();
    gMainWindow = this;
    // -1 equals neither answer, so the next updateScreenSaver passes this window's choice to SDL
    // even if it is the same as the last window's.
    gScreenSaverAllowed = -1;
    return true;
}

void CVideoWindow::destroy()
{
    // A repeated call stops here, which keeps closeVideoSystem to one call for each window made.
    if (!mWindow) return;
    // The order matters: the flip chain resets a setting on the renderer, and the renderer draws
    // into the window, so each must go before the thing it depends on.
    releaseFlipChain();
    releaseRenderer();
    SDL_DestroyWindow(mWindow);
    mWindow = nullptr;
    mWindowID = 0;
    mVisible = false;
    mCoverScreen = false;
    if (gMainWindow == this) {
        gMainWindow = nullptr;
        // Messages still waiting go with their window, so none of them reaches a window created
        // later.
        gQueue.clear();
    }
    closeVideoSystem();
}

intptr_t CVideoWindow::WindowProc(uint32_t message, uintptr_t wParam, intptr_t)
{
    switch (message) {
    case WM_CLOSE:
        // The SDL window is gone after this, but the object lives on. A caller that sent the
        // message must look at mWindow again before using it.
        destroy();
        return 0;
    case WM_SIZE:
        RecalcLayout();
        return 0;
    case WM_SYSCOMMAND:
        // 1 lets the screen saver or monitor power-down go ahead; updateScreenSaver relies on this
        // answer.
        return (wParam == SC_SCREENSAVE || wParam == SC_MONITORPOWER) ? 1 : 0;
    default:
        return 0;
    }
}

// Runs the handler before returning and bypasses the queue, so messageModifierKeys still reports
// the keys of the message last taken from it.
intptr_t CVideoWindow::sendMessage(uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    return WindowProc(message, wParam, lParam);
}

void CVideoWindow::minimize()
{
    if (mWindow) SDL_MinimizeWindow(mWindow);
}

void CVideoWindow::show(bool visible)
{
    if (!mWindow || visible == mVisible) return;
    sendMessage(WM_SHOWWINDOW, visible ? 1 : 0, 0);
    // The handler of WM_SHOWWINDOW may have destroyed the window.
    if (!mWindow) return;
    mVisible = visible;
    if (visible) {
        SDL_ShowWindow(mWindow);
    } else {
        SDL_HideWindow(mWindow);
    }
}

bool CVideoWindow::isMinimized() const
{
    return mWindow && (SDL_GetWindowFlags(mWindow) & SDL_WINDOW_MINIMIZED) != 0;
}

// Takes over a size that came from outside, such as the user dragging an edge. After setWindowPos
// the stored client size already matches, so SDL's echo returns false and no second WM_SIZE is
// queued. The top left corner stays put.
bool CVideoWindow::followClientSize(int32_t width, int32_t height)
{
    if (!mWindow || mCoverScreen) return false;
    const SRect client = clientRect();
    if (client.width() == width && client.height() == height) return false;
    const SRect frame = adjustWindowRect({0, 0, 0, 0}, mStyle, mHasMenu);
    mWindowRect.right = mWindowRect.left + width + frame.width();
    mWindowRect.bottom = mWindowRect.top + height + frame.height();
    return true;
}

SRect CVideoWindow::windowRect() const { return mWindowRect; }

SRect CVideoWindow::clientRect() const
{
    SRect frame = adjustWindowRect({0, 0, 0, 0}, mStyle, mHasMenu);
    // A window smaller than its frame has an empty client area rather than a negative one.
    int32_t width = std::max(0, mWindowRect.width() - frame.width());
    int32_t height = std::max(0, mWindowRect.height() - frame.height());
    return {0, 0, width, height};
}

void CVideoWindow::setWindowPos(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t flags)
{
    if (!mWindow) return;
    SRect before = clientRect();
    // Moving keeps the old width and height; sizing afterwards measures from the possibly new
    // corner. Both may happen in one call.
    if (!(flags & SWP_NOMOVE)) {
        int32_t w = mWindowRect.width();
        int32_t h = mWindowRect.height();
        mWindowRect.left = x;
        mWindowRect.top = y;
        mWindowRect.right = x + w;
        mWindowRect.bottom = y + h;
    }
    if (!(flags & SWP_NOSIZE)) {
        mWindowRect.right = mWindowRect.left + std::max(0, width);
        mWindowRect.bottom = mWindowRect.top + std::max(0, height);
    }
    applyGeometry();
    SRect after = clientRect();
    // The geometry is applied first, so the handler sees the new size. clientRect starts at 0,0,
    // so a pure move compares equal and sends nothing.
    if (after != before) sendMessage(WM_SIZE, SIZE_RESTORED, packPoint(after.width(), after.height()));
}

void CVideoWindow::applyGeometry()
{
    // While the screen is covered the new rectangle is only remembered; setCoverScreen(false)
    // applies it.
    if (!mWindow || mCoverScreen) return;
    SRect frame = adjustWindowRect({0, 0, 0, 0}, mStyle, mHasMenu);
    SRect client = clientRect();
    SDL_SetWindowPosition(mWindow, mWindowRect.left - frame.left, mWindowRect.top - frame.top);
    SDL_SetWindowSize(mWindow, std::max(1, client.width()), std::max(1, client.height()));
}

void CVideoWindow::setCoverScreen(bool cover)
{
    if (!mWindow || cover == mCoverScreen) return;
    mCoverScreen = cover;
    if (cover) {
        SDL_SetWindowFullscreen(mWindow, SDL_WINDOW_FULLSCREEN);
    } else {
        // Full screen has to end before the geometry is set. mCoverScreen is already false here,
        // or applyGeometry would return without doing anything.
        SDL_SetWindowFullscreen(mWindow, 0);
        applyGeometry();
    }
}

void CVideoWindow::setTitle(const std::string& title)
{
    if (mWindow) SDL_SetWindowTitle(mWindow, title.c_str());
}

// An "accelerated" renderer may be OpenGL drawn by a software rasteriser
// (an X server without a graphics card, a virtual one): it then spends
// several cores on each frame to do what the plain software renderer does
// with one copy, so it does not count as acceleration.
static bool drawsWithSoftwareRasteriser(SDL_Renderer* renderer)
{
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) != 0 || !info.name) return false;
    // Comparing six letters also matches the OpenGL ES renderers, whose names begin the same way.
    if (std::strncmp(info.name, "opengl", 6) != 0) return false;
    using GetString = const unsigned char* (*)(unsigned int);
    // Looked up through SDL, so the program need not link to OpenGL. glGetString answers for the
    // current context, which is why this is asked right after the renderer is made.
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    if (!getString) return false;
    constexpr unsigned int kGlRenderer = 0x1F01;
    const char* name = reinterpret_cast<const char*>(getString(kGlRenderer));
    if (!name) return false;
    for (const char* software : {"llvmpipe", "softpipe", "Software Rasterizer", "swrast"}) {
        if (std::strstr(name, software)) return true;
    }
    return false;
}

bool CVideoWindow::ensureRenderer(bool accelerated)
{
    // A renderer of the right kind is kept with its textures. Asking for the other kind destroys
    // both textures, so the caller must create again what it needs.
    if (mRenderer && mRendererAccelerated == accelerated) return true;
    releaseRenderer();
    Uint32 flags = accelerated ? SDL_RENDERER_ACCELERATED : SDL_RENDERER_SOFTWARE;
    // The software renderer draws into the window's surface, which SDL would
    // otherwise keep as an OpenGL texture: the same software rasteriser again
    // where there is no graphics card. An explicit setting still wins.
    if (!accelerated) SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
    mRenderer = SDL_CreateRenderer(mWindow, -1, flags);
    if (!mRenderer) return false;
    if (accelerated && drawsWithSoftwareRasteriser(mRenderer)) {
        // Reported as a failure so that the caller decides: present then tries the software kind,
        // while createFlipChain gives up.
        releaseRenderer();
        return false;
    }
    mRendererAccelerated = accelerated;
    return true;
}

void CVideoWindow::releaseRenderer()
{
    // Textures belong to their renderer and go with it, so they are destroyed first and their
    // pointers cleared; a pointer left behind would make present or flip use a dead texture.
    if (mFrameTexture) SDL_DestroyTexture(mFrameTexture);
    mFrameTexture = nullptr;
    if (mChainTexture) SDL_DestroyTexture(mChainTexture);
    mChainTexture = nullptr;
    if (mRenderer) SDL_DestroyRenderer(mRenderer);
    mRenderer = nullptr;
}

bool CVideoWindow::present(const FrameMemory& frame)
{
    if (!mWindow || !frame.pixels() || frame.width() <= 0 || frame.height() <= 0) return false;
    // The window keeps whichever renderer it has; a new one prefers the
    // accelerated kind.
    if (!mRenderer && !ensureRenderer(!isHeadlessVideo()) && !ensureRenderer(false)) return false;
    Uint32 format = textureFormatOf(frame.bitsPerPixel());
    // The texture is reused from frame to frame and made anew when size or format changes. 8-bit
    // frames have a 32-bit texture format.
    if (!mFrameTexture || mFrameTextureWidth != frame.width() || mFrameTextureHeight != frame.height() ||
        mFrameTextureFormat != format) {
        if (mFrameTexture) SDL_DestroyTexture(mFrameTexture);
        mFrameTexture = SDL_CreateTexture(mRenderer, format, SDL_TEXTUREACCESS_STREAMING, frame.width(),
                                          frame.height());
        if (!mFrameTexture) return false;
        mFrameTextureWidth = frame.width();
        mFrameTextureHeight = frame.height();
        mFrameTextureFormat = format;
    }
    if (frame.bitsPerPixel() == 8) {
        size_t count = static_cast<size_t>(frame.width()) * static_cast<size_t>(frame.height());
        expandThroughColors(frame.pixels(), count, frame.colorTable(), mConverted);
        SDL_UpdateTexture(mFrameTexture, nullptr, mConverted.data(), frame.width() * 4);
    } else {
        SDL_UpdateTexture(mFrameTexture, nullptr, frame.pixels(), frame.pitch());
    }
    // A flip chain may have left scaling on. Without it one frame pixel is one output pixel: the
    // frame sits at the top left and the rest stays black.
    SDL_RenderSetLogicalSize(mRenderer, 0, 0);
    SDL_SetRenderDrawColor(mRenderer, 0, 0, 0, 255);
    SDL_RenderClear(mRenderer);
    SDL_Rect target{0, 0, frame.width(), frame.height()};
    SDL_RenderCopy(mRenderer, mFrameTexture, nullptr, &target);
    SDL_RenderPresent(mRenderer);
    return true;
}

bool CVideoWindow::readPixels(std::vector<uint32_t>& pixels, int& width, int& height)
{
    if (!mRenderer) return false;
    // Drawn again into the back buffer, which is what is read.
    SDL_SetRenderDrawColor(mRenderer, 0, 0, 0, 255);
    SDL_RenderClear(mRenderer);
    // The flip chain's picture wins when both textures exist. It fills the logical size, while a
    // frame is drawn at its own size, as in present.
    if (mChainTexture) {
        SDL_RenderCopy(mRenderer, mChainTexture, nullptr, nullptr);
    } else if (mFrameTexture) {
        SDL_Rect target{0, 0, mFrameTextureWidth, mFrameTextureHeight};
        SDL_RenderCopy(mRenderer, mFrameTexture, nullptr, &target);
    }
    if (SDL_GetRendererOutputSize(mRenderer, &width, &height) != 0) return false;
    pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    // Logical sizes scale the read; read the whole output as it is.
    int logicalWidth = 0;
    int logicalHeight = 0;
    SDL_RenderGetLogicalSize(mRenderer, &logicalWidth, &logicalHeight);
    SDL_RenderSetLogicalSize(mRenderer, 0, 0);
    int result = SDL_RenderReadPixels(mRenderer, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), width * 4);
    // Scaling is put back even after a failed read; a logical width of 0 means it was off.
    if (logicalWidth > 0) SDL_RenderSetLogicalSize(mRenderer, logicalWidth, logicalHeight);
    return result == 0;
}

bool CVideoWindow::createFlipChain(int32_t width, int32_t height, int32_t bitsPerPixel, int backBuffers,
                                   bool videoMemory)
{
    // The old chain goes before the checks, so a failed call leaves no chain rather than the old
    // one.
    releaseFlipChain();
    if (!mWindow || width <= 0 || height <= 0) return false;
    // The back buffer holds whole bytes a pixel that a texture shows as they
    // are; other depths (24, 15) have no such texture.
    if (bitsPerPixel != 8 && bitsPerPixel != 16 && bitsPerPixel != 32) return false;
    // videoMemory picks the accelerated renderer. There is no fallback here; the caller may try
    // again without it.
    if (!ensureRenderer(videoMemory)) return false;
    mChainTexture = SDL_CreateTexture(mRenderer, textureFormatOf(bitsPerPixel), SDL_TEXTUREACCESS_STREAMING,
                                      width, height);
    if (!mChainTexture) return false;
    mChainAccelerated = videoMemory;
    mBackBuffers = backBuffers;
    mChainWidth = width;
    mChainHeight = height;
    mChainBits = bitsPerPixel;
    // One buffer is allocated whatever backBuffers says. At 640 by 480 and 16 bits that is 640 *
    // 480 * 2 = 614400 bytes, starting as zeros.
    mBackBuffer.assign(static_cast<size_t>(width) * static_cast<size_t>(height) *
                           static_cast<size_t>(std::max(1, bitsPerPixel / 8)),
                       0);
    // SDL now scales the chain's picture to the window and keeps its proportions, with bars where
    // they differ.
    SDL_RenderSetLogicalSize(mRenderer, width, height);
    return true;
}

void CVideoWindow::releaseFlipChain()
{
    if (mChainTexture) SDL_DestroyTexture(mChainTexture);
    mChainTexture = nullptr;
    mBackBuffers = 0;
    mBackBuffer.clear();
    mBackBuffer.shrink_to_fit();
    if (mRenderer) SDL_RenderSetLogicalSize(mRenderer, 0, 0);
}

// Rows follow each other without padding. The pointer holds until the chain is released or created
// again; without a chain the result is null and pitch is left alone.
uint8_t* CVideoWindow::backBuffer(int32_t& pitch)
{
    if (!mChainTexture) return nullptr;
    pitch = mChainWidth * std::max(1, mChainBits / 8);
    return mBackBuffer.data();
}

void CVideoWindow::setChainPalette(const uint32_t (&colors)[256])
{
    // Kept as a copy for flip, so new colours show from the next flip on.
    std::memcpy(mChainPalette, colors, sizeof mChainPalette);
}

void CVideoWindow::clearFlipChain()
{
    // Both the memory and the screen are cleared. In an 8-bit chain zero is colour index 0, which
    // may not be black, so the next flip can look different from this black screen.
    std::fill(mBackBuffer.begin(), mBackBuffer.end(), 0);
    if (!mRenderer) return;
    SDL_SetRenderDrawColor(mRenderer, 0, 0, 0, 255);
    SDL_RenderClear(mRenderer);
    SDL_RenderPresent(mRenderer);
}

// Copies the back buffer to the screen instead of swapping buffers, so its contents are still
// there afterwards and a program may redraw just the parts that change.
bool CVideoWindow::flip()
{
    if (!mChainTexture) return false;
    int32_t pitch = 0;
    const uint8_t* pixels = backBuffer(pitch);
    if (mChainBits == 8) {
        size_t count = static_cast<size_t>(mChainWidth) * static_cast<size_t>(mChainHeight);
        expandThroughColors(pixels, count, mChainPalette, mConverted);
        SDL_UpdateTexture(mChainTexture, nullptr, mConverted.data(), mChainWidth * 4);
    } else {
        SDL_UpdateTexture(mChainTexture, nullptr, pixels, pitch);
    }
    SDL_SetRenderDrawColor(mRenderer, 0, 0, 0, 255);
    SDL_RenderClear(mRenderer);
    SDL_RenderCopy(mRenderer, mChainTexture, nullptr, nullptr);
    SDL_RenderPresent(mRenderer);
    return true;
}

CVideoWindow* mainWindow() { return gMainWindow; }

// Empties SDL's queue into the message queue without taking a message; peekMessage finds them
// there later.
void pumpWindowEvents()
{
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
    SDL_Event event;
    while (SDL_PollEvent(&event)) translateEvent(event);
}

bool peekMessage(SWindowMessage& message)
{
    // A quit signal ends the program from its message loop like a quit
    // message would, window or not.
    if (takeQuitSignal()) queue(WM_QUIT, 0, 0);
    // SDL is asked only once the earlier messages have been taken. If it brings nothing either,
    // the loop is idle, and that is when the screen saver question is put.
    if (gQueue.empty() && SDL_WasInit(SDL_INIT_VIDEO)) {
        SDL_Event event;
        while (SDL_PollEvent(&event)) translateEvent(event);
        if (gQueue.empty()) updateScreenSaver();
    }
    if (gQueue.empty()) return false;
    message = gQueue.front().message;
    // Kept so that messageModifierKeys can answer for this message while it is being handled, even
    // if the keys have been let go since.
    gMessageKeys = gQueue.front().keys;
    gQueue.pop_front();
    ++gMessagesTaken;
    return true;
}

uint64_t messagesTaken() { return gMessagesTaken; }

// True means something is waiting, not that peekMessage will succeed: an SDL event may translate
// to no message. Without video there is nothing to wait on, so the full time passes and the answer
// is false.
bool waitForMessage(uint32_t timeoutMs)
{
    if (!gQueue.empty()) return true;
    if (!SDL_WasInit(SDL_INIT_VIDEO)) {
        SDL_Delay(timeoutMs);
        return false;
    }
    // Leaves the event in SDL's queue for peekMessage.
    return SDL_WaitEventTimeout(nullptr, static_cast<int>(timeoutMs)) != 0;
}

intptr_t dispatchMessage(const SWindowMessage& message)
{
    if (!gMainWindow) return 0;
    return gMainWindow->sendMessage(message.message, message.wParam, message.lParam);
}

void postMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) { queue(message, wParam, lParam); }

int showCursor(bool shown)
{
    // Calls add up, as in Windows: two hides from 0 give -2, and one show brings -1, still hidden.
    // The count is kept even while video is not running.
    gCursorCount += shown ? 1 : -1;
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_ShowCursor(gCursorCount >= 0 ? SDL_ENABLE : SDL_DISABLE);
    return gCursorCount;
}

bool cursorShown() { return gCursorCount >= 0; }

void setCursorPos(int32_t x, int32_t y)
{
    // The position counts from the window's client area, not from the desktop.
    if (gMainWindow && gMainWindow->sdlWindow()) SDL_WarpMouseInWindow(gMainWindow->sdlWindow(), x, y);
}

}  // namespace platform
