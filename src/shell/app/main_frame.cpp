/*
 * Runs the program's main window. Messages enter at WindowProc, which picks out display, system
 * and media notices, and go on to frameWindowProc, where activation, close, show and size have
 * handlers that also call CVideoWindow. Showing and sizing both end in fitToScreen, which the
 * video mode hooks reach too, through fitMainFrame. A picture goes from ShowFrame to showMemory,
 * either as the engine's own frame or as a copy composed in mScreen. The hooks in gMainFrameHooks
 * are tested for null before they are called.
 */
#include "shell/app/main_frame.h"

#include "foundation/errors/vrk_exception.h"
#include "render/video/video_manager.h"
#include "render/video/video_mode.h"
#include "render/video/windows_frame_buffer.h"
#include "shell/app/dib_section.h"
#include "shell/startup/settings.h"
#include "shell/app/window_stack.h"

#include <algorithm>
#include <cstring>

SMainFrameHooks gMainFrameHooks;
CMainFrame* gMainFrame = nullptr;

namespace {

platform::SRect widened(platform::SRect rect) { return platform::adjustWindowRect(rect, kMainFrameSizingStyle, true); }

}  // namespace

CMainFrame::CMainFrame()
{
    gMainFrame = this;
    gVideoModeHooks.fitMainFrame = fitMainFrame;
}

CMainFrame::~CMainFrame()
{
    // A frame that is no longer gMainFrame leaves both globals alone, since they serve its
    // successor. They are cleared before destroy, so fitMainFrame cannot reach a window that is
    // going away.
    if (gMainFrame == this) {
        gMainFrame = nullptr;
        gVideoModeHooks.fitMainFrame = nullptr;
    }
    destroy();
}

bool CMainFrame::PreCreateWindow(platform::SCreateParams& params)
{
    params.style = kMainFrameStyle;
    // A client area larger than the display cannot be shown (and a window
    // system refuses the largest sizes outright), so the window is held to
    // the display's size; the setting itself is kept as the user wrote it.
    const platform::SRect desktop = platform::desktopRect();
    // A setting of 1024 on a desktop 800 wide gives 800. The lower bound of 1 keeps the size
    // positive when the desktop reports no width.
    int32_t width = std::min(editorScreenXSize, std::max<int32_t>(1, desktop.width()));
    int32_t height = std::min(editorScreenYSize, std::max<int32_t>(1, desktop.height()));
    clientSizeFor(width, height);
    // The client rectangle starts at 0,0, so taking x and y from the widened one puts the client
    // area, not the border, at the display's corner.
    platform::SRect rect = widened({0, 0, width, height});
    params.x = rect.left;
    params.y = rect.top;
    params.cx = rect.width();
    params.cy = rect.height();
    params.menu = true;
    return CVideoWindow::PreCreateWindow(params);
}

intptr_t CMainFrame::WindowProc(uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    switch (message) {
    case platform::WM_DISPLAYCHANGE:
        if (!(gMainFrameHooks.quitting && gMainFrameHooks.quitting())) {
            // The new desktop mode is recorded before the notice goes out, so receivers that lay
            // themselves out again find it already noted.
            if (gVideoManager) gVideoManager->recordDesktopMode();
            // The notice carries the frame's address, cut to the 32 bits a
            // notice parameter holds.
            send('disp', 'mfrm', static_cast<uint32_t>(reinterpret_cast<uintptr_t>(this)));
        }
        break;
    case platform::WM_SYSCOMMAND:
        if (gMainFrameHooks.simulationRunning && gMainFrameHooks.simulationRunning() &&
            (wParam == platform::SC_KEYMENU || wParam == platform::SC_SCREENSAVE ||
             wParam == platform::SC_MONITORPOWER)) {
            // Returning here skips the default processing, which is what would open the menu,
            // start the screen saver or switch the monitor off.
            return 0;
        }
        break;
    case platform::MM_MCINOTIFY:
        if (wParam == platform::MCI_NOTIFY_SUCCESSFUL && gMainFrameHooks.mediaNotify) gMainFrameHooks.mediaNotify();
        break;
    default:
        break;
    }
    return frameWindowProc(message, wParam, lParam);
}

intptr_t CMainFrame::frameWindowProc(uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    switch (message) {
    case platform::WM_ACTIVATEAPP:
        OnActivateApp(wParam != 0, wParam, lParam);
        return 0;
    case platform::WM_CLOSE:
        OnClose();
        return 0;
    case platform::WM_ERASEBKGND:
        return 1;  // the background is never erased
    case platform::WM_HELP:
        return 0;
    case platform::WM_SHOWWINDOW:
        OnShowWindow(wParam != 0, wParam, lParam);
        return 0;
    case platform::WM_SIZE:
        OnSize(wParam, lParam);
        return 0;
    case platform::WM_MOUSEMOVE:
    case platform::WM_LBUTTONDOWN:
    case platform::WM_LBUTTONUP:
    case platform::WM_LBUTTONDBLCLK:
        // The child windows take the mouse; the frame itself has no use for it.
        routeMouseMessage(message, lParam);
        return CVideoWindow::WindowProc(message, wParam, lParam);
    default:
        return CVideoWindow::WindowProc(message, wParam, lParam);
    }
}

void CMainFrame::OnActivateApp(bool active, uintptr_t wParam, intptr_t lParam)
{
    if (gMainFrameHooks.activateApp) gMainFrameHooks.activateApp(active);
    CVideoWindow::WindowProc(platform::WM_ACTIVATEAPP, wParam, lParam);
}

void CMainFrame::OnClose()
{
    // Returning before the base class sees WM_CLOSE keeps the window open.
    if (gMainFrameHooks.mayClose && !gMainFrameHooks.mayClose()) return;
    CVideoWindow::WindowProc(platform::WM_CLOSE, 0, 0);
}

void CMainFrame::OnShowWindow(bool, uintptr_t wParam, intptr_t lParam)
{
    CVideoWindow::WindowProc(platform::WM_SHOWWINDOW, wParam, lParam);
    fitToScreen();
}

void CMainFrame::OnSize(uintptr_t type, intptr_t lParam)
{
    CVideoWindow::WindowProc(platform::WM_SIZE, type, lParam);
    // In window mode with a UI mode hook, this puts the mode's size back over whatever size the
    // message brought.
    fitToScreen();
}

void CMainFrame::RecalcLayout()
{
    if (!gMainFrameHooks.sizeFirstView) return;
    platform::SRect client = clientRect();
    gMainFrameHooks.sizeFirstView(client.width(), client.height());
}

void CMainFrame::fitToScreen()
{
    if (!exists()) return;
    // Without a video manager the frame is treated as a window.
    const bool fullScreen = gVideoManager && gVideoManager->isFullScreen();
    if (!fullScreen && gMainFrameHooks.currentUIMode) {
        CVideoMode* mode = gMainFrameHooks.currentUIMode();
        // A missing hook means there is no controller and the size stays as it is, but a
        // controller without a mode is an error.
        if (!mode) VRK_RAISE("UIMode != NULL", gMsgInternalError);
        int32_t width = mode->width();
        int32_t height = mode->height();
        clientSizeFor(width, height);
        platform::SRect rect = widened({0, 0, width, height});
        setWindowPos(0, 0, rect.width(), rect.height(),
                     platform::SWP_NOMOVE | platform::SWP_NOZORDER | platform::SWP_NOACTIVATE);
    }

    const platform::SRect desktop = platform::desktopRect();
    const int32_t W = desktop.width();
    const int32_t H = desktop.height();
    // Read only after the resize above, so that centring works with the new size.
    const platform::SRect frame = windowRect();
    const int32_t w = frame.width();
    const int32_t h = fullScreen ? H : frame.height();

    int32_t x = 0;
    if (fullScreen || w >= W) {
        x = widened({0, 0, W, H}).left;
    } else {
        // On a desktop 1920 wide, a frame of 1030 gets x = 960 - 515 = 445. A frame as wide as the
        // desktop takes the branch above, which pushes its left border off the display.
        x = W / 2 - w / 2;
    }
    int32_t y = 0;
    if (h < H) {
        y = H / 2 - h / 2;
    } else {
        // The widening counts a menu above the client area. Starting the rectangle one menu height
        // down cancels that, so the caption goes off the display while the menu bar stays on it.
        y = widened({0, platform::windowMetrics().menu, W, H}).top;
    }

    if (fullScreen) {
        // Borders and caption lie outside the display.
        setWindowPos(x, y, W - 2 * x, H - y, platform::SWP_NOACTIVATE);
        setCoverScreen(true);
    } else {
        // The cover is dropped before the window moves; in full screen it is set only after the
        // window spans the display. The zero sizes below are ignored because of SWP_NOSIZE.
        setCoverScreen(false);
        setWindowPos(x, y, 0, 0, platform::SWP_NOSIZE | platform::SWP_NOACTIVATE);
    }
}

void fitMainFrame()
{
    if (gMainFrame) gMainFrame->fitToScreen();
}

void CMainFrame::clientSizeFor(int32_t& width, int32_t& height)
{
    if (gMainFrameHooks.clientSize) gMainFrameHooks.clientSize(width, height);
}

void CMainFrame::showMemory(const platform::FrameMemory& frame)
{
    if (gMainFrameHooks.presentAround) {
        gMainFrameHooks.presentAround(frame);
        return;
    }
    present(frame);
}

void CMainFrame::ShowFrame()
{
    if (!exists()) return;
    const platform::FrameMemory& engine = windowsFrame();
    const bool ownColors = engine.bitsPerPixel() == 8 && gViewPalette;
    // The engine's frame is shown directly when no window covers it, unless it is an 8-bit frame
    // and gViewPalette is set. A frame without pixels also goes this way, as there is nothing to
    // compose from.
    if ((!windowsCoverFrame() && !ownColors) || !engine.pixels()) {
        showMemory(engine);
        return;
    }
    // mScreen is kept between frames and made anew only when the size or depth changes. If that
    // fails, the engine's frame is shown without the windows.
    if (mScreen.width() != engine.width() || mScreen.height() != engine.height() ||
        mScreen.bitsPerPixel() != engine.bitsPerPixel()) {
        if (!mScreen.create(engine.width(), engine.height(), engine.bitsPerPixel())) {
            showMemory(engine);
            return;
        }
    }
    takeScreenFormat(mScreen, engine);
    // The memory still holds the previous picture, which would show wherever composeWindows draws
    // nothing. The pitch is used because a row may be longer than its pixels.
    std::memset(mScreen.pixels(), 0, static_cast<size_t>(mScreen.pitch()) * mScreen.height());
    composeWindows(mScreen, engine);
    showMemory(mScreen);
}

void presentMainFrame()
{
    if (gMainFrame) gMainFrame->ShowFrame();
}
