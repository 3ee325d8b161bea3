/*
 * Lays out the editor's single window and shares its input and drawing among the menu bar, the
 * view, the tool windows and a modal form. A tool window stores its place relative to an origin
 * that depends on the view's size; sizing, hit testing, routing and painting all add that same
 * origin, so they agree on where the window is. The main frame reaches the screen through two
 * hooks that go by gEditorScreen. runModal reads messages in a loop of its own without
 * routeMessage, so the menu bar, the tool windows and the view get no input from it until the form
 * ends.
 */
#include "editor/app/editor_screen.h"

#include "editor/app/edit_app.h"
#include "editor/app/editor_commands.h"
#include "platform/keyboard_scancodes.h"
#include "platform/quit_signal.h"
#include "shell/app/document.h"
#include "render/video/frame_bridge.h"
#include "shell/app/main_frame.h"
#include "shell/controls/key_state.h"
#include "shell/startup/engine_globals.h"

#include <algorithm>

CEditorScreen* gEditorScreen = nullptr;

namespace {

constexpr int kEditorScreenToolWindowGap = 2;
constexpr uint32_t kModalWaitMs = 20;

// The 16-bit cast keeps the sign: a low word of 0xFFFF is -1, a point just left of the window, not
// 65535.
int pointX(intptr_t lParam) { return static_cast<int16_t>(lParam & 0xFFFF); }
int pointY(intptr_t lParam) { return static_cast<int16_t>((lParam >> 16) & 0xFFFF); }

// The virtual keys of Shift, Ctrl and Alt.
bool isModifierKey(uintptr_t key) { return key == 0x10 || key == 0x11 || key == 0x12; }

bool isMouseMessage(uint32_t message)
{
    // The range covers the press, release and double-click messages of the left, right and middle
    // buttons; moves and the wheel lie outside it.
    return message == platform::WM_MOUSEMOVE || message == platform::WM_MOUSEWHEEL ||
           (message >= platform::WM_LBUTTONDOWN && message <= platform::WM_MBUTTONDBLCLK);
}

}  // namespace

CEditorScreen::CEditorScreen(CEditApp& app) : mApp(app), mMenuBar(editorMenuItems(), editorAccelerators())
{
    gEditorScreen = this;
    // The hooks look up gEditorScreen instead of capturing this, so they serve the screen made
    // last and do nothing when there is none.
    gMainFrameHooks.clientSize = [](int32_t& width, int32_t& height) {
        if (gEditorScreen) gEditorScreen->clientSize(width, height);
    };
    gMainFrameHooks.presentAround = [](const platform::FrameMemory& frame) {
        if (gEditorScreen) gEditorScreen->present(frame);
    };
}

CEditorScreen::~CEditorScreen()
{
    // If a newer screen has taken over, the hooks serve that one and must stay.
    if (gEditorScreen != this) return;
    gEditorScreen = nullptr;
    gMainFrameHooks.clientSize = nullptr;
    gMainFrameHooks.presentAround = nullptr;
}

void CEditorScreen::addToolWindow(toolkit::CStandardForm* form)
{
    if (form) mToolWindows.push_back(form);
}

void CEditorScreen::addToolWindowBelowView(toolkit::CStandardForm* form)
{
    if (!form) return;
    // Listed in both: mToolWindows gets the form sized, painted and clicked, mBelowView only
    // changes its origin.
    mToolWindows.push_back(form);
    mBelowView.push_back(form);
}

// Only left and top carry meaning. For a view of 640 by 480, a window beside it counts from x 642
// at viewTop(), one below it from x 0 at viewTop() + 480.
platform::SRect CEditorScreen::origin(const toolkit::CStandardForm* form, int viewWidth, int viewHeight) const
{
    const bool below = std::find(mBelowView.begin(), mBelowView.end(), form) != mBelowView.end();
    if (below) return {0, viewTop() + viewHeight, 0, 0};
    return {viewWidth + kEditorScreenToolWindowGap, viewTop(), 0, 0};
}

void CEditorScreen::clientSize(int32_t& width, int32_t& height) const
{
    // The view's size is kept apart because width and height grow in the loop, while each origin
    // must still count from the view alone.
    const int32_t viewWidth = width;
    const int32_t viewHeight = height;
    height += viewTop();
    for (const toolkit::CStandardForm* form : mToolWindows) {
        // The room of a hidden window is kept: it may show later.
        const platform::SRect from = origin(form, viewWidth, viewHeight);
        // A window whose right edge is at 200, beside a view 640 wide, needs 642 + 200 = 842.
        width = std::max(width, static_cast<int32_t>(from.left + form->bounds().right));
        height = std::max(height, static_cast<int32_t>(from.top + form->bounds().bottom));
    }
}

void CEditorScreen::fitWindow()
{
    CMainFrame* frame = mApp.GetMainWindow();
    if (!frame || !frame->exists()) return;
    int32_t width = frameWidth();
    int32_t height = frameHeight();
    clientSize(width, height);
    // clientSize gives the client area, but setWindowPos takes the outer size with the window's
    // border.
    const platform::SRect outer = platform::adjustWindowRect({0, 0, width, height}, kMainFrameSizingStyle, true);
    frame->setWindowPos(0, 0, outer.width(), outer.height(), platform::SWP_NOZORDER | platform::SWP_NOACTIVATE);
    // The engine's frame centres itself on the display whenever its size
    // changes; the editor's window stands at the display's corner, with room
    // for the dialogs it opens beside it.
    frame->setWindowPos(0, 0, 0, 0, platform::SWP_NOSIZE | platform::SWP_NOZORDER | platform::SWP_NOACTIVATE);
}

toolkit::CStandardForm* CEditorScreen::toolWindowAt(int x, int y) const
{
    for (toolkit::CStandardForm* form : mToolWindows) {
        if (!form->isShown()) continue;
        const platform::SRect from = origin(form, frameWidth(), frameHeight());
        const platform::SRect r = form->bounds();
        // Right and bottom edges are exclusive: a window 100 wide at x 642 takes 642 to 741.
        if (x >= from.left + r.left && x < from.left + r.right && y >= from.top + r.top && y < from.top + r.bottom)
            return form;
    }
    return nullptr;
}

bool CEditorScreen::routeMessage(platform::SWindowMessage& message)
{
    if (isMouseMessage(message.message)) {
        const int x = pointX(message.lParam);
        const int y = pointY(message.lParam);
        const bool press = message.message == platform::WM_LBUTTONDOWN || message.message == platform::WM_LBUTTONDBLCLK;
        // An open menu hangs over the view and the tool windows, so it takes the mouse wherever
        // the pointer is. Moves and releases are swallowed too.
        if (mMenuBar.openMenu() >= 0 || y < viewTop()) {
            if (press) {
                const int id = mMenuBar.click(x, y);
                if (id > 0) mApp.OnCommand(static_cast<uint32_t>(id));
            }
            return true;
        }
        if (toolkit::CStandardForm* form = toolWindowAt(x, y)) {
            if (press) {
                const platform::SRect from = origin(form, frameWidth(), frameHeight());
                // Only the origin comes off, not the form's own place, so the point is in the same
                // coordinates as bounds(): x 700 with an origin of 642 becomes 58.
                form->message(message.message, message.wParam, x - from.left, y - from.top);
                mFocusWindow = form;
                // Keys reach the form only when both are set: mFocusWindow and an inactive main
                // window.
                mApp.SetMainWindowActive(false);
            }
            return true;
        }
        // Bare space that neither the view nor a tool window covers swallows the click and leaves
        // the keyboard where it was.
        if (x >= frameWidth() || y >= viewTop() + frameHeight()) return true;
        if (press) {
            mFocusWindow = nullptr;
            mApp.SetMainWindowActive(true);
        }
        message.lParam = platform::packPoint(x, y - viewTop());
        return false;
    }
    if (message.message == platform::WM_KEYDOWN || message.message == platform::WM_SYSKEYDOWN) {
        // Accelerators are tried before the focus window, so Ctrl commands work while a tool
        // window has the keyboard.
        if (platform::messageModifierKeys() & platform::MK_CONTROL) {
            if (const int id = mMenuBar.accelerator(message.wParam)) {
                mApp.OnCommand(static_cast<uint32_t>(id));
                return true;
            }
        }
        // Escape is taken only to close an open menu; otherwise it goes on to the focus window or
        // the view.
        if (message.wParam == 0x1B && mMenuBar.openMenu() >= 0) {
            mMenuBar.close();
            return true;
        }
    }
    if (!mApp.IsMainWindowActive() && mFocusWindow &&
        (message.message == platform::WM_KEYDOWN || message.message == platform::WM_CHAR)) {
        // Shift, Ctrl and Alt are held for the whole program: Shift pressed
        // while a tool window has the keyboard still makes the next click in
        // the view a Shift+click. (Their release comes back through the
        // modifier repair of the message pump.)
        if (message.message == platform::WM_KEYDOWN && isModifierKey(message.wParam))
            gKeyState[platform::keyStateIndex(message.lParam)] = 1;
        mFocusWindow->message(message.message, message.wParam, 0, 0);
        // A tool window ends only by leaving it: it stays on the screen.
        mFocusWindow->reopen();
        return true;
    }
    return false;
}

void CEditorScreen::present(const platform::FrameMemory& frame)
{
    CMainFrame* window = mApp.GetMainWindow();
    if (!window || !window->exists()) return;
    // The console editors poll the pointer rather than reading messages, so
    // the window itself must know the view lies below the menu bar.
    window->setFrameOrigin(0, viewTop());
    int32_t width = frame.width();
    int32_t height = frame.height();
    clientSize(width, height);
    if (mScreen.width() != width || mScreen.height() != height || mScreen.bitsPerPixel() != 32) {
        // If the canvas cannot be made, the bare frame is shown without the menu bar and tool
        // windows.
        if (!mScreen.create(width, height, 32)) {
            window->present(frame);
            return;
        }
        mScreen.setMasks(0xFF0000, 0x00FF00, 0x0000FF);
    }
    toolkit::CPainter painter(mScreen);
    painter.fill({0, 0, width, height}, toolkit::kFaceColour);
    painter.blit(frame, 0, viewTop());
    for (toolkit::CStandardForm* form : mToolWindows) {
        if (!form->isShown()) continue;
        const platform::SRect from = origin(form, frame.width(), frame.height());
        const platform::SRect place = form->bounds();
        // The form is moved into client coordinates for painting and then put back. Left there, it
        // would gain the origin again on the next frame: 642, then 1284.
        form->placeAt(from.left + place.left, from.top + place.top);
        form->paint(painter);
        form->placeAt(place.left, place.top);
    }
    // Drawn after the tool windows so that an open menu covers them; the modal form comes last, on
    // top of everything.
    mMenuBar.paintBar(painter, width);
    mMenuBar.paintOpenMenu(painter, [this](int id) {
        // An id without a state is shown disabled and unticked.
        const std::optional<SCommandState> state = mApp.GetCommandState(static_cast<uint32_t>(id));
        return toolkit::CMenuBar::SItemState{state && state->enabled, state && state->checked};
    });
    // A form that has ended is gone, though its loop has not returned yet.
    if (mModal && !mModal->ended()) mModal->paint(painter);
    window->present(mScreen);
}

int CEditorScreen::runModal(toolkit::CStandardForm& form, const std::function<void()>& idle)
{
    // The dialog leaves the screen however its run ends: an error of one of
    // its commands goes on to the frame loop, which must not paint it.
    struct SModalBack {
        CEditorScreen& screen;
        toolkit::CStandardForm* outer;
        ~SModalBack()
        {
            screen.mModal = outer;
            screen.mApp.ActivateMainWindow();
        }
    } back{*this, mModal};
    // The guard above has already saved the previous form, so a form opened from within another
    // hands mModal back to it.
    mModal = &form;
    int32_t width = frameWidth();
    int32_t height = frameHeight();
    clientSize(width, height);
    form.placeOver(width, height);
    // An open menu would get no clicks while the form runs, so it is closed first.
    mMenuBar.close();
    while (!form.ended()) {
        platform::SWindowMessage message;
        bool any = false;
        while (!form.ended() && platform::peekMessage(message)) {
            any = true;
            switch (message.message) {
            case platform::WM_QUIT:
            case platform::WM_CLOSE:
                // The program ends after the dialog is cancelled.
                gQuit = 1;
                form.end(toolkit::IDCANCEL);
                break;
            case platform::WM_LBUTTONDOWN:
            case platform::WM_LBUTTONDBLCLK:
            case platform::WM_KEYDOWN:
            case platform::WM_CHAR:
            case platform::WM_MOUSEWHEEL:
                form.message(message.message, message.wParam, pointX(message.lParam), pointY(message.lParam));
                break;
            // Other messages, such as moves and key releases, are not passed to the form.
            default: break;
            }
        }
        if (platform::takeQuitSignal()) {
            gQuit = 1;
            form.end(toolkit::IDCANCEL);
        }
        // A form that ended in this pass gets no further idle call or frame.
        if (form.ended()) break;
        if (idle) idle();
        if (CMainFrame* window = mApp.GetMainWindow()) window->ShowFrame();
        // Only a pass without messages may wait. The toolkit's hook goes first; with an idle
        // function the loop runs on without pause, and otherwise it waits for up to 20 ms instead
        // of spinning.
        if (!any) {
            if (toolkit::gModalFormIdle) {
                toolkit::gModalFormIdle(form);
            } else if (!idle) {
                platform::waitForMessage(kModalWaitMs);
            }
        }
    }
    return form.result();
}
