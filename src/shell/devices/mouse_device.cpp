/*
 * Turns mouse messages, raw mouse records and direct posts into one queue of button events, and
 * tracks the pointer and its cursor. Window messages arrive through forwardMouseButton and raw
 * records through Poll; both end in PostEvent. GetNextEvent folds an event into mButtons as it is
 * taken, so the button state follows the reader of the queue, while the position may already be
 * newer. The current cursor and its visibility are globals, shared by all device objects and reset
 * when one is constructed.
 */
#include "shell/devices/mouse_device.h"

#include "platform/mouse_device.h"
#include "platform/video_window.h"
#include "render/draw2d/draw2d.h"
#include "render/video/frame_buffer.h"
#include "render/video/full_screen_video.h"
#include "shell/windows/mouse_cursor.h"

#include <SDL.h>

CMouseInputDevice* gMouseInputDevice = nullptr;
CMouseCursor* gCurrentCursor = nullptr;
int32_t gCursorVisible = 0;

int32_t mouseScreenWidth() { return gFrameBuffer.xSize; }
int32_t mouseScreenHeight() { return gFrameBuffer.ySize; }
bool mouseFullScreen() { return gDirectDrawInUse; }

void forwardMouseButton(uint32_t message, intptr_t lParam)
{
    uint32_t mask = 0;
    int kind = 0;  // 1 press, 0 release, 2 double click
    switch (message) {
    case platform::WM_LBUTTONDOWN: mask = 1; kind = 1; break;
    case platform::WM_LBUTTONUP: mask = 1; kind = 0; break;
    case platform::WM_LBUTTONDBLCLK: mask = 1; kind = 2; break;
    case platform::WM_RBUTTONDOWN: mask = 2; kind = 1; break;
    case platform::WM_RBUTTONUP: mask = 2; kind = 0; break;
    case platform::WM_RBUTTONDBLCLK: mask = 2; kind = 2; break;
    case platform::WM_MBUTTONDOWN: mask = 4; kind = 1; break;
    case platform::WM_MBUTTONUP: mask = 4; kind = 0; break;
    case platform::WM_MBUTTONDBLCLK: mask = 4; kind = 2; break;
    default: return;  // no known button
    }
    // The low 16 bits hold x and the high 16 bits y: 0x00640032 gives x 50 and y 100.
    auto word = static_cast<uint32_t>(lParam);
    int32_t x = static_cast<int32_t>(word & 0xFFFF);
    int32_t y = static_cast<int32_t>(word >> 16);
    // Only a release is read as signed: 0xFFFB becomes -5 here, where a press would keep 65531.
    if (kind == 0) {
        // A captured release may lie left of or above the window.
        x = static_cast<int16_t>(word & 0xFFFF);
        y = static_cast<int16_t>(word >> 16);
    }
    if (gMouseInputDevice) {
        // Queuing both halves lets the reader see the button go down and up, and leaves its bit in
        // mButtons clear after the second.
        if (kind == 2) {
            gMouseInputDevice->PostEvent(x, y, mask, 1);
            gMouseInputDevice->PostEvent(x, y, mask, 0);
        } else {
            gMouseInputDevice->PostEvent(x, y, mask, kind);
        }
    }
    if (mouseFullScreen()) return;
    if (kind == 1) platform::setMouseCapture(true);
    if (kind == 0 && platform::mouseCaptured()) platform::setMouseCapture(false);
}

CMouseInputDevice::CMouseInputDevice()
{
    gCurrentCursor = nullptr;
    gCursorVisible = 0;
}

CMouseInputDevice::~CMouseInputDevice()
{
    // Events that were queued but never taken belong to this object and are freed here.
    ClearEvents();
    gCursorVisible = 0;
}

void CMouseInputDevice::GetState(int32_t* x, int32_t* y, uint32_t* buttons)
{
    // The base class has no position source, so it reports zeros; the button queries built on
    // GetState then answer false. Each out pointer may be null.
    if (x) *x = 0;
    if (y) *y = 0;
    if (buttons) *buttons = 0;
}

void CMouseInputDevice::GetPosition(int32_t* x, int32_t* y)
{
    uint32_t buttons = 0;
    GetState(x, y, &buttons);
}

void CMouseInputDevice::SetPosition(int32_t x, int32_t y)
{
    // Changes the stored position only. The system pointer does not move, so
    // CWinMouseInputDevice::GetState is unaffected, but DrawCursor uses the new values.
    mX = x;
    mY = y;
}

void CMouseInputDevice::PostEvent(int32_t x, int32_t y, uint32_t mask, int32_t down)
{
    auto* event = new SMouseEvent;
    event->mask = mask;
    event->down = down;
    event->x = x;
    event->y = y;
    mEvents.add(event);
}

void CMouseInputDevice::PostButton(uint32_t mask, int32_t down)
{
    int32_t x = 0;
    int32_t y = 0;
    GetPosition(&x, &y);
    // The qualified call skips overrides, so the event keeps the position GetPosition just gave;
    // CDXMouseInputDevice::PostEvent would replace it with mX and mY.
    CMouseInputDevice::PostEvent(x, y, mask, down);
}

int32_t CMouseInputDevice::GetEventCount() { return mEvents.count(); }

int32_t CMouseInputDevice::GetNextEvent(int32_t* x, int32_t* y, uint32_t* buttons)
{
    if (mEvents.count() == 0) return 0;
    SMouseEvent* event = mEvents.remove(mEvents.first());
    // Applied before mButtons is read below, so the caller gets the state after this event: with 2
    // held, a press of mask 1 returns 3.
    SetButtonState(event->mask, event->down);
    if (x) *x = event->x;
    if (y) *y = event->y;
    if (buttons) *buttons = mButtons;
    delete event;
    return 1;
}

// Dropped events never reach mButtons, so the button state stays as it was.
void CMouseInputDevice::ClearEvents() { mEvents.deleteElements(); }

bool CMouseInputDevice::IsLeftDown()
{
    uint32_t buttons = 0;
    GetState(nullptr, nullptr, &buttons);
    return (buttons & 1) != 0;
}

bool CMouseInputDevice::IsMiddleDown()
{
    uint32_t buttons = 0;
    GetState(nullptr, nullptr, &buttons);
    return (buttons & 4) != 0;
}

bool CMouseInputDevice::IsRightDown()
{
    uint32_t buttons = 0;
    GetState(nullptr, nullptr, &buttons);
    return (buttons & 2) != 0;
}

void CMouseInputDevice::ReapplyCursor()
{
    // Setting the same cursor again chooses its mode anew, which depends on whether the engine is
    // full screen at the time of the call.
    if (gCurrentCursor) SetCursor(gCurrentCursor);
}

void CMouseInputDevice::SetCursor(CMouseCursor* cursor)
{
    gCurrentCursor = cursor;
    if (cursor) cursor->SetMode(mouseFullScreen() ? CMouseCursor::kModeEngine : CMouseCursor::kModeSystem);
}

void CMouseInputDevice::ShowCursor() { gCursorVisible = 1; }

void CMouseInputDevice::HideCursor() { gCursorVisible = 0; }

void CMouseInputDevice::DrawCursor()
{
    if (!gCurrentCursor || gCursorVisible != 1) return;
    // The cursor may lie anywhere in the frame, so the viewport is widened to all of it and then
    // put back for later drawing. The last two bounds are inclusive: a width of 640 gives 639.
    const SViewportState saved = saveViewport();
    setViewport(0, 0, gFrameBuffer.xSize - 1, gFrameBuffer.ySize - 1);
    gCurrentCursor->Draw(mX, mY);
    restoreViewport(saved);
}

bool CMouseInputDevice::IsCursorVisible() { return gCursorVisible != 0; }

void CMouseInputDevice::SetButtonState(uint32_t mask, int32_t down)
{
    if (down) {
        mButtons |= mask;
    } else if (mButtons & mask) {
        mButtons &= ~mask;
    }
}

// The window-message kind.

CWinMouseInputDevice::CWinMouseInputDevice() { gCursorVisible = 1; }

void CWinMouseInputDevice::GetState(int32_t* x, int32_t* y, uint32_t* buttons)
{
    // Both stay -1 when SDL video or the main window is not available.
    int px = -1;
    int py = -1;
    platform::CVideoWindow* window = platform::mainWindow();
    if (SDL_WasInit(SDL_INIT_VIDEO) && window && window->sdlWindow()) {
        int gx = 0;
        int gy = 0;
        SDL_GetGlobalMouseState(&gx, &gy);
        if (mouseFullScreen()) {
            px = gx;
            py = gy;
        } else {
            int wx = 0;
            int wy = 0;
            SDL_GetWindowPosition(window->sdlWindow(), &wx, &wy);
            // Desktop position to window position, then to frame position: pointer at 500, window
            // at 120 and frame origin 10 give 370.
            px = gx - wx;
            py = gy - wy;
            // The focused window reports its own, more exact position.
            if (SDL_GetMouseFocus() == window->sdlWindow()) SDL_GetMouseState(&px, &py);
            px -= window->frameOriginX();
            py -= window->frameOriginY();
        }
    }
    if (x) *x = px;
    if (y) *y = py;
    if (buttons) *buttons = mButtons;
}

void CWinMouseInputDevice::ShowCursor()
{
    CMouseInputDevice::ShowCursor();
    // The result is treated as a display count, as with the Win32 ShowCursor: calls repeat until
    // earlier hides are outweighed. HideCursor does the reverse, down to a negative count.
    while (platform::showCursor(true) < 0) {
    }
}

void CWinMouseInputDevice::HideCursor()
{
    CMouseInputDevice::HideCursor();
    while (platform::showCursor(false) >= 0) {
    }
}

uint32_t CWinMouseInputDevice::GetDoubleClickTime() { return platform::doubleClickTime(); }

// The relative-mouse kind.

CDXMouseInputDevice::CDXMouseInputDevice() { CreateDevice(); }

CDXMouseInputDevice::~CDXMouseInputDevice()
{
    ReleaseDevice();
    mReceiveBuffer.clear();
}

void CDXMouseInputDevice::CreateDevice()
{
    // Gives up any raw mouse still held, so the device can be created again at any time.
    ReleaseDevice();
    mDevice = true;
    mReceiveBuffer.assign(kBufferRecords * 16, 0);
    mAcquired = 0;
}

void CDXMouseInputDevice::ReleaseDevice()
{
    // Must come before mDevice is cleared, because Unacquire does nothing without a device and the
    // raw mouse would stay held.
    Unacquire();
    mDevice = false;
}

void CDXMouseInputDevice::Acquire()
{
    if (mAcquired || !mDevice) return;
    if (platform::acquireRawMouse()) mAcquired = 1;
}

void CDXMouseInputDevice::Unacquire()
{
    if (!mAcquired || !mDevice) return;
    platform::unacquireRawMouse();
    mAcquired = 0;
}

void CDXMouseInputDevice::GetState(int32_t* x, int32_t* y, uint32_t* buttons)
{
    // Without a device that is acquired the caller sees zeros, though mX, mY and mButtons keep
    // their values.
    bool live = mDevice && mAcquired;
    if (x) *x = live ? mX : 0;
    if (y) *y = live ? mY : 0;
    if (buttons) *buttons = live ? mButtons : 0;
}

void CDXMouseInputDevice::PostEvent(int32_t /*x*/, int32_t /*y*/, uint32_t mask, int32_t down)
{
    // The passed position is ignored, since this device trusts only the one it builds from
    // relative moves.
    CMouseInputDevice::PostEvent(mX, mY, mask, down);
}

uint32_t CDXMouseInputDevice::GetDoubleClickTime() { return platform::doubleClickTime(); }

void CDXMouseInputDevice::Poll()
{
    if (!mDevice || !mAcquired) return;
    std::vector<platform::SRawMouseRecord> records;
    platform::ERawMouseResult result = platform::readRawMouse(records);
    if (result != platform::kRawMouseOk) {
        // Acquire returns at once while mAcquired is set, so the flag is cleared first. Records of
        // this call are dropped and reading resumes on a later Poll.
        mAcquired = 0;
        Acquire();
        return;
    }
    int32_t width = mouseScreenWidth();
    int32_t height = mouseScreenHeight();
    // Records are applied in order, so a button event carries the position reached by the moves
    // before it. Clamping after each move means that overshoot is not stored: from x 3, moves of
    // -10 and +4 end at 4.
    for (const platform::SRawMouseRecord& record : records) {
        switch (record.item) {
        case platform::kRawMouseX:
            mX += record.data;
            if (mX < 0) mX = 0;
            if (mX > width) mX = width;
            break;
        case platform::kRawMouseY:
            mY += record.data;
            if (mY < 0) mY = 0;
            if (mY > height) mY = height;
            break;
        case platform::kRawMouseButton0: PostEvent(mX, mY, 1, record.data != 0); break;
        case platform::kRawMouseButton1: PostEvent(mX, mY, 2, record.data != 0); break;
        case platform::kRawMouseButton2: PostEvent(mX, mY, 4, record.data != 0); break;
        default: break;
        }
    }
}
