// The situation's mouse: the frame's polling, presses, drags and releases
// routed to the windows, the user object and the 3-D view, and the cursor.
#include <algorithm>

#include "foundation/time/frame_time.h"
#include "render/video/renderer_library.h"
#include "scenery/objects/model_object.h"
#include "scenery/objects/world_globals.h"
#include "shell/controls/control_event_manager.h"
#include "shell/devices/mouse_device.h"
#include "shell/ui/container.h"
#include "sim/situation.h"
#include "sim/situation_hooks.h"
#include "sim/status_overlay.h"
#include "sim/windows/main_window.h"
#include "sim/windows/situation_cursors.h"

namespace {

using S = ESituationService;

// The cursor hides after this long without movement (1/65536 s).
constexpr int32_t kCursorHideTime = 0x50000;
// Only these three bits decide whether a press or a release has happened; a change in a higher bit
// alone is handled as no change.
constexpr uint32_t kButtonBits = 0x7;
constexpr int32_t kRefreshFrames = 8;

// Clears the two low bits, so 103 becomes 100 and -3 becomes -4: the result moves down, never up.
// Without the flag the value passes unchanged.
int32_t alignDown(int32_t value, bool aligned) { return aligned ? value & ~3 : value; }

} // namespace

// The cast of a null device gives null, so this is also false before a device exists or once it
// has been released.
bool CSituation::IsDirectInputInUse()
{
    auto* device = dynamic_cast<CDXMouseInputDevice*>(gMouseInputDevice);
    return device && device->hasDevice();
}

void CSituation::CreateMouseDevice()
{
    // An existing device is kept even if the screen mode has changed since, so a caller that wants
    // the other kind must delete the old one and null the pointer first, as ReinitDisplay does.
    if (gMouseInputDevice) return;
    if (mouseFullScreen()) {
        auto* device = new CDXMouseInputDevice;
        device->CreateDevice();
        gMouseInputDevice = device;
    } else {
        gMouseInputDevice = new CWinMouseInputDevice;
    }
}

CMouseCursor* CSituation::GetArrowCursor() const
{
    const auto* cursors = static_cast<const SSituationCursors*>(GetService(S::kCursors));
    // Without the cursor service the answer is null, and DispatchMouseMove hands that null on
    // through SetCursor.
    return cursors ? cursors->arrow : nullptr;
}

CMouseCursor* CSituation::GetCrossCursor() const
{
    const auto* cursors = static_cast<const SSituationCursors*>(GetService(S::kCursors));
    return cursors ? cursors->cross : nullptr;
}

CMouseCursor* CSituation::GetRangeCursor() const
{
    const auto* cursors = static_cast<const SSituationCursors*>(GetService(S::kCursors));
    return cursors ? cursors->range : nullptr;
}

// ---------------------------------------------------------------- frame

void CSituation::ProcessMouse()
{
    CMouseInputDevice* device = gMouseInputDevice;
    if (!device) return;
    device->Poll();
    int32_t x = 0;
    int32_t y = 0;
    uint32_t b = 0;
    device->GetState(&x, &y, &b);
    const bool direct = IsDirectInputInUse();
    // The hide countdown runs only for a direct device that has not moved. With the other device
    // it is refilled on every frame, so it does not run out there.
    if (direct && x == mMouseX && y == mMouseY) {
        // 0x50000 is five seconds at 65536 units a second. A handled press or a cursor hold stops
        // the count without refilling it.
        if (mCursorHideCountdown >= 1 && !mPressHandled && !mCursorHold) mCursorHideCountdown -= gFrameTime;
        if (mCursorHideCountdown < 0) mCursorHideCountdown = 0;
    } else {
        mCursorHideCountdown = kCursorHideTime;
    }
    // The polled position is stored before the event loop overwrites x and y, so the next frame's
    // movement test compares one poll with another.
    mMouseX = x;
    mMouseY = y;
    if (mCursorHideCountdown < 1) {
        // HideCursor can zero the countdown while a press is still held. The press is ended here
        // so that its capture or drag does not live on behind a hidden cursor.
        if (mPressHandled) OnMouseUp(x, y, mMouseButtons);
        DispatchMouseMove(x, y);
        HideCursor();
        return;
    }
    if (direct) ShowCursor();
    // A queued event replaces the polled state. With an empty queue the polled state itself makes
    // the loop's single pass, so drags and moves are still sent on a quiet frame.
    if (device->GetEventCount() > 0) device->GetNextEvent(&x, &y, &b);
    for (;;) {
        // mMouseButtons holds the buttons as of the last change handled here, so each queued event
        // is compared with the one before it and a quick click within one frame still gives both a
        // press and a release.
        if ((b & kButtonBits) != (mMouseButtons & kButtonBits)) {
            mCursorHideCountdown = kCursorHideTime;
            // While a press is handled, further buttons start nothing new, and it ends only when
            // all are up. Buttons going 1, 3, 2, 0 give one OnMouseDown at 1 and one OnMouseUp at
            // 0. If the press at 1 was refused, the change to 3 is offered as a new press.
            if ((b & kButtonBits) && !mPressHandled) {
                CEventHandler* target = nullptr;
                mPressHandled = OnMouseDown(x, y, static_cast<int32_t>(b), target) ? 1 : 0;
                if (mPressHandled) OnMouseDrag(x, y, static_cast<int32_t>(b));
            } else if (!(b & kButtonBits) && mPressHandled) {
                // The old buttons are passed because b no longer has any set; the receiver can
                // tell from them what was let go.
                OnMouseUp(x, y, static_cast<int32_t>(mMouseButtons));
            }
            DispatchMouseMove(x, y);
            mMouseButtons = b;
        } else {
            if (mPressHandled) {
                // A drag answered with 0 ends the press at once. The real release later finds
                // mPressHandled clear and sends no second OnMouseUp.
                if (!OnMouseDrag(x, y, static_cast<int32_t>(b))) OnMouseUp(x, y, static_cast<int32_t>(b));
                mCursorHideCountdown = kCursorHideTime;
            }
            DispatchMouseMove(x, y);
        }
        if (!device->GetNextEvent(&x, &y, &b)) break;
    }
}

// ---------------------------------------------------------------- hooks

int CSituation::OnMouseDown(int32_t x, int32_t y, int32_t buttons, CEventHandler*& target)
{
    // The list is walked from its end, the same order DispatchMouseMove uses, so presses and moves
    // reach the same window. Windows passed over on the way are made inactive.
    for (auto it = mWindows.rbegin(); it != mWindows.rend(); ++it) {
        CFloatingWindow* window = *it;
        const int zone = window->HitTest(x, y);
        if (zone == CFloatingWindow::kZoneOutside) {
            window->SetActive(0);
            continue;
        }
        // Each path from here on returns, so the loop never steps on through a list whose order
        // raising the window may have changed.
        if (!window->IsActive()) {
            DeactivateAllWindows();
            window->SetActive(1);
            BringWindowToTop(window);
        }
        // Frame zones are dragged without asking the window's contents. The comparison relies on
        // the edge zones being numbered from kZoneSizeGrip upwards.
        if (zone == CFloatingWindow::kZoneTitle || zone >= CFloatingWindow::kZoneSizeGrip) {
            target = window;
            StartDrag(window, x, y, zone);
            return 1;
        }
        target = nullptr;
        // A refusal ends the search: the press does not fall through to the windows below, the
        // user object or the view.
        if (!window->OnMouseDown(x, y, buttons, target)) return 0;
        // The window names who gets the rest of the press: another floating window is dragged, any
        // other handler is captured, and null means the window itself.
        if (auto* floating = dynamic_cast<CFloatingWindow*>(target))
            StartDrag(floating, x, y, zone);
        else if (target)
            mCaptureObject = target;
        else
            StartDrag(window, x, y, zone);
        return 1;
    }
    if (gUserObject) {
        // Focus moves to the user object for any press outside the floating windows, whether or
        // not the object then accepts the press.
        if (gControlEventManager) gControlEventManager->SetFocusOwner(gUserObject);
        if (CModelObject* user = asModelObject(gUserObject)) {
            CEventHandler* out = nullptr;
            if (user->OnMouseDown(x, y, buttons, out)) {
                // An object that accepts without naming a handler captures the mouse itself.
                mCaptureObject = out ? out : user;
                target = mCaptureObject;
                return 1;
            }
        }
    }
    // A point the cockpit claims stops here, so it neither picks something in the view behind it
    // nor starts a drag of the main window.
    if (CockpitTakesPoint(x, y)) return 0;
    CMainWindow* main = GetMainWindow();
    if (!main) return 0;
    const int zone = main->HitTest(x, y);
    if (zone == CFloatingWindow::kZoneClient) {
        // A click in the view is finished at once. The answer 0 means no press is held, so no drag
        // or release follows it.
        ClickInView(x, y);
        return 0;
    }
    if (zone == CFloatingWindow::kZoneTitle || zone >= CFloatingWindow::kZoneSizeGrip) {
        target = main;
        StartDrag(main, x, y, zone);
        return 1;
    }
    return 0;
}

// Needs mDragWindow set, which OnMouseDrag checks. It answers 1 in every case, even for a window
// that may not move or resize, so that the press stays alive until the buttons are released.
int CSituation::DragWindowTo(int32_t x, int32_t y, int32_t buttons)
{
    CFloatingWindow* window = mDragWindow;
    x = std::clamp(x, 0, screenWidth() - 1);
    y = std::clamp(y, 0, screenHeight() - 1);
    // The geometry is read before any change, because the cases below work from the old edges and
    // sizes.
    const int32_t rx = window->GetX();
    const int32_t ry = window->GetY();
    const int32_t rw = window->width();
    const int32_t rh = window->height();
    const bool aligned = window->SnapsToFourPixels() != 0;
    switch (mDragMode) {
    case CFloatingWindow::kZoneTitle:
        if (!window->IsMovable()) {
            window->OnMouseMove(x, y);
            return 1;
        }
        window->SetPosition(alignDown(x - mDragOffsetX, aligned), alignDown(y - mDragOffsetY, aligned));
        break;
    case CFloatingWindow::kZoneSizeGrip: {
        if (!window->IsResizable()) {
            window->OnMouseMove(x, y);
            return 1;
        }
        // The offset is the grab point measured from the window's corner. With the window at 100,
        // width 200 and offset 190, the mouse at 310 gives 310 - 190 - 100 + 200 = 220.
        const int32_t w = std::min(x - mDragOffsetX - rx + rw, screenWidth() - rx - 1);
        const int32_t h = std::min(y - mDragOffsetY - ry + rh, screenHeight() - ry - 1);
        window->SetSize(alignDown(w, aligned), alignDown(h, aligned));
        // The offset grows by the size the window really took, so the grip stays under the mouse.
        // In the example above it becomes 210, and the mouse resting at 310 gives 220 again.
        mDragOffsetX += window->width() - rw;
        mDragOffsetY += window->height() - rh;
        break;
    }
    case CFloatingWindow::kZoneRightEdge:
        window->SetSize(std::min(x - rx, screenWidth() - rx - 1), rh);
        break;
    case CFloatingWindow::kZoneLeftEdge:
        // The right edge stays in place: a window at 100 with width 200, pulled to 80, becomes 220
        // wide and still ends at 300.
        window->SetSize(rx + rw - x, rh);
        window->SetPosition(x, ry);
        break;
    case CFloatingWindow::kZoneBottomEdge:
        window->SetSize(rw, std::min(y - ry, screenHeight() - ry - 1));
        break;
    // Any other zone lies within the window, which handles the drag itself; its answer is not
    // used.
    default:
        window->OnMouseDrag(x, y, buttons);
        window->OnMouseMove(x, y);
        return 1;
    }
    RefreshMainWindow(window == GetMainWindow());
    window->OnMouseMove(x, y);
    return 1;
}

// A captured object comes before a dragged window. With neither, the answer 0 makes ProcessMouse
// end the press.
int CSituation::OnMouseDrag(int32_t x, int32_t y, int32_t buttons)
{
    if (mCaptureObject) return mCaptureObject->OnMouseDrag(x, y, buttons);
    if (!mDragWindow) return 0;
    return DragWindowTo(x, y, buttons);
}

int CSituation::OnMouseUp(int32_t x, int32_t y, int32_t buttons)
{
    int answer = 0;
    if (mCaptureObject) {
        answer = mCaptureObject->OnMouseUp(x, y, buttons);
    } else if (CFloatingWindow* window = mDragWindow) {
        answer = window->OnMouseUp(x, y, buttons);
        if (answer == CFloatingWindow::kCloseRequest || answer == CFloatingWindow::kRemoveRequest) {
            window->OnClose();
            // Cleared before the window is closed or removed, so nothing reached from those calls
            // finds it as the drag target.
            mDragWindow = nullptr;
            if (answer == CFloatingWindow::kCloseRequest)
                CloseWindow(window, true);
            else
                RemoveWindow(window, true);
            if (CMainWindow* main = GetMainWindow(); main && main->IsPartial()) gScreenRefreshCount = kRefreshFrames;
        }
    }
    // The press state is cleared whatever the receiver answered, and also when there was no
    // receiver.
    mCaptureObject = nullptr;
    mPressHandled = 0;
    mDragWindow = nullptr;
    return answer;
}

int CSituation::OnMouseMove(int32_t x, int32_t y) { return DispatchMouseMove(x, y); }

int CSituation::DispatchMouseMove(int32_t x, int32_t y)
{
    // The holder of a press gets the moves wherever the mouse is, even over another window.
    if (mCaptureObject) return mCaptureObject->OnMouseMove(x, y);
    if (mDragWindow) return mDragWindow->OnMouseMove(x, y);
    for (auto it = mWindows.rbegin(); it != mWindows.rend(); ++it) {
        if ((*it)->HitTest(x, y) == CFloatingWindow::kZoneOutside) continue;
        if ((*it)->OnMouseMove(x, y)) return 1;
        // The first window under the point ends the search even if it declines the move, so the
        // user object and the view do not set a cursor through it.
        SetCursor(GetArrowCursor());
        return 0;
    }
    bool accepted = false;
    if (CModelObject* user = asModelObject(gUserObject)) accepted = user->OnMouseMove(x, y) != 0;
    if (!accepted) {
        if (CMainWindow* main = GetMainWindow()) accepted = main->OnMouseMove(x, y) != 0;
    }
    if (!accepted) SetCursor(mRangeFinder ? GetRangeCursor() : GetCrossCursor());
    return 0;
}

// Drops the raw pointers kept to this object, so that no later drag, release or second click goes
// to it. A lost capture also clears mPressHandled, and no OnMouseUp is sent.
void CSituation::ForgetMouseObject(const CWorldObject* object)
{
    if (mCaptureObject && mCaptureObject == static_cast<const CEventHandler*>(object)) {
        mCaptureObject = nullptr;
        mPressHandled = 0;
    }
    if (mLastClickedObject == object) {
        mLastClickedObject = nullptr;
        mLastClickTime = 0;
    }
}

// ---------------------------------------------------------------- cursor

void CSituation::ShowCursor()
{
    if (!IsEditorMode() && gMouseInputDevice) gMouseInputDevice->ShowCursor();
}

void CSituation::HideCursor()
{
    if (IsEditorMode() || !gMouseInputDevice) return;
    gMouseInputDevice->HideCursor();
    // The zero keeps ProcessMouse on its hidden path until a direct device reports movement.
    if (rendererIsActive()) mCursorHideCountdown = 0;
}

void CSituation::DrawCursor()
{
    if (!gMouseInputDevice) return;
    gMouseInputDevice->DrawCursor();
    CMainWindow* main = GetMainWindow();
    if (gMouseInputDevice->IsCursorVisible() && main && main->IsPartial()) RefreshMainWindow(false);
}

void CSituation::SetCursor(CMouseCursor* cursor)
{
    // Ignored during a press, so moves do not change the cursor chosen for it; the press's own
    // target uses ChooseCursor.
    if (!IsMouseBusy() && gMouseInputDevice) gMouseInputDevice->SetCursor(cursor);
}

void CSituation::SetDefaultCursor()
{
    if (!IsMouseBusy()) SetCursor(GetArrowCursor());
}

void CSituation::ChooseCursor(CMouseCursor* cursor, const void* object)
{
    if (IsMouseBusy() && !IsMouseTarget(object)) return;
    if (gMouseInputDevice) gMouseInputDevice->SetCursor(cursor);
}

bool CSituation::IsMouseBusy() const { return mPressHandled || mDragWindow || mCaptureObject; }

bool CSituation::IsMouseTarget(const void* object) const
{
    // Bare addresses are compared, so the caller must pass the same address that is held as drag
    // window or captured object. Null never matches.
    return object && (object == static_cast<const void*>(mDragWindow) ||
                         object == static_cast<const void*>(mCaptureObject));
}

bool CSituation::IsCursorShown() const { return gMouseInputDevice && gMouseInputDevice->IsCursorVisible(); }

void CSituation::ReleaseMouse()
{
    // The release is sent while the device still exists, so the receiver can finish its drag
    // before the mouse goes.
    if (mPressHandled) OnMouseUp(mMouseX, mMouseY, static_cast<int32_t>(mMouseButtons));
    delete gMouseInputDevice;
    gMouseInputDevice = nullptr;
    HideMenuBar();
}

void CSituation::ReinitDisplay()
{
    if (rendererIsActive()) HideCursor();
    if (gMouseInputDevice) {
        gMouseInputDevice->ReleaseDevice();
        delete gMouseInputDevice;
        gMouseInputDevice = nullptr;
    }
    // The pointer is null here, so a device of the kind that fits the present screen mode is
    // always made, and the calls below need no null test.
    CreateMouseDevice();
    gMouseInputDevice->SetPosition(screenWidth() / 2, screenHeight() / 2);
    int32_t x = 0;
    int32_t y = 0;
    uint32_t b = 0;
    // The state is read back after centring, so the next ProcessMouse does not take the jump or
    // the buttons already held for new input.
    gMouseInputDevice->GetState(&x, &y, &b);
    mMouseX = x;
    mMouseY = y;
    mMouseButtons = b;
    // The first HideCursor went to the device just deleted; the new one has to be told as well.
    if (rendererIsActive()) HideCursor();
    SetFogColourIndex(0);
    UpdateFogColour();
    // SetColourMode reloads the bitmaps itself when it changes the mode. In states 1 and 2 an
    // answer of 0 means mode 1 was already set, so the reload is done here instead.
    if (!SetColourMode(1) && (mState == 1 || mState == 2)) {
        CWorldObjectIter walk(mWorldObjects);
        while (CWorldObject* object = walk.next()) object->ReloadBitmaps();
    }
    for (CFloatingWindow* window : mWindows) window->ClampGeometry();
    if (CMainWindow* main = GetMainWindow()) main->UpdateGeometry();
}
