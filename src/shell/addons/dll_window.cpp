/*
 * Lends a floating window to an add-on: the callbacks of the add-on's file draw the client area
 * and get its mouse events, while CFloatingWindow handles the frame. A missing file or callback
 * leaves the window working on its own. A press decides who gets the drag and release that follow
 * it, and mFrameDrag carries that decision between the calls.
 */
#include "shell/addons/dll_window.h"

#include "shell/addons/dll_file.h"
#include "shell/addons/dll_manager.h"
#include "shell/windows/window_manager_hooks.h"

// The buffer must be zero-initialised or come from an earlier call, since its old pixels are
// deleted first. The width and height are stored as given even when nothing is allocated.
void allocateDLLPixels(SDLLPixelBuffer& buffer, int32_t width, int32_t height)
{
    freeDLLPixels(buffer);
    buffer.width = width;
    buffer.height = height;
    // The pitch counts pixels, not bytes: a width of 5 gives (5 + 3) / 4 * 4 = 8, and a width of 8
    // stays 8.
    buffer.pitch = width > 0 ? (width + 3) / 4 * 4 : 0;
    if (width <= 0 || height <= 0) return;
    buffer.pixels = new uint32_t[static_cast<size_t>(buffer.pitch) * static_cast<size_t>(height)]();
}

void freeDLLPixels(SDLLPixelBuffer& buffer)
{
    delete[] buffer.pixels;
    // Null makes a second call harmless and tells DrawWindow that there is nothing to draw into.
    buffer.pixels = nullptr;
}

CDLLWindow::CDLLWindow(SDLLObject* instance, CDLLFile* file)
    : CFloatingWindow(STag('dllw'))
    , mInstance(instance)
    , mFile(file)
{
}

CDLLWindow::~CDLLWindow()
{
    // The add-on is told first, while the pixels and the record's wrapper are still in place.
    if (auto destroy = Callbacks().destroyInstance) destroy(mInstance);
    freeDLLPixels(mBuffer);
    if (mInstance && mInstance->wrapper == static_cast<CEventHandler*>(this)) mInstance->wrapper = nullptr;
}

const SDLLModuleCallbacks& CDLLWindow::Callbacks() const
{
    // An empty table stands in for a missing file, so callers need only test the entry they want.
    static const SDLLModuleCallbacks none{};
    return mFile ? mFile->GetCallbacks() : none;
}

void CDLLWindow::SetFrameFlag(uint32_t flag, int32_t on)
{
    // Only bit 0 counts: 3 sets the flag, 2 clears it.
    SetFrameFlags((on & 1) ? GetFrameFlags() | flag : GetFrameFlags() & ~flag);
}

void CDLLWindow::SetWindowMovable(int32_t on) { SetMovable((on & 1) != 0); }
void CDLLWindow::SetWindowResizable(int32_t on) { SetResizable((on & 1) != 0); }
void CDLLWindow::SetTitleBar(int32_t on) { SetFrameFlag(kShowTitle, on); }
void CDLLWindow::SetCloseBox(int32_t on) { SetFrameFlag(kShowClose, on); }
void CDLLWindow::SetSizeGrip(int32_t on) { SetFrameFlag(kShowGrip, on); }
void CDLLWindow::SetBorder(int32_t on) { SetFrameFlag(kShowBorder, on); }

void CDLLWindow::SetWindowSize(int32_t width, int32_t height)
{
    allocateDLLPixels(mBuffer, width, height);
    SetSize(width, height);
}

void CDLLWindow::DrawWindow()
{
    if (auto draw = Callbacks().draw; draw && mBuffer.pixels) {
        BeginScreenDraw();
        mBuffer.x = GetX();
        mBuffer.y = GetY();
        draw(mInstance, &mBuffer);
        EndScreenDraw();
    }
    // The frame comes last so that it lies over the add-on's picture.
    CFloatingWindow::DrawWindow();
}

int CDLLWindow::HitTest(int32_t x, int32_t y)
{
    if (auto hitTest = Callbacks().hitTest) {
        // The add-on gets window coordinates and answers first; 0 leaves the decision to the
        // floating window.
        if (const int zone = hitTest(mInstance, &mBuffer, x - GetX(), y - GetY())) return zone;
    }
    return CFloatingWindow::HitTest(x, y);
}

int CDLLWindow::OnMouseDown(int32_t x, int32_t y, int32_t buttons, CEventHandler*& handler)
{
    const int zone = CFloatingWindow::OnMouseDown(x, y, buttons, handler);
    if (zone == kZoneClient) {
        auto mouseDown = Callbacks().mouseDown;
        if (!mouseDown) return zone;
        const int taken = mouseDown(mInstance, &mBuffer, x - GetX(), y - GetY(), buttons);
        // Only the answer 1 makes this window the handler; other answers go back to the caller as
        // they are.
        if (taken == 1) handler = this;
        return taken;
    }
    // The floating window took the press for its frame (title, close box,
    // grip, edges): it owns the drag until the release.
    if (zone != kZoneOutside && handler == this) {
        mFrameDrag = true;
        return 1;
    }
    return zone;
}

int CDLLWindow::OnMouseDrag(int32_t x, int32_t y, int32_t buttons)
{
    if (mFrameDrag) return CFloatingWindow::OnMouseDrag(x, y, buttons);
    auto mouseDrag = Callbacks().mouseDrag;
    return mouseDrag ? mouseDrag(mInstance, &mBuffer, x - GetX(), y - GetY(), buttons) : 0;
}

int CDLLWindow::OnMouseUp(int32_t x, int32_t y, int32_t buttons)
{
    if (mFrameDrag) {
        // Cleared on release, so the next press chooses its receiver afresh.
        mFrameDrag = false;
        return CFloatingWindow::OnMouseUp(x, y, buttons);
    }
    auto mouseUp = Callbacks().mouseUp;
    return mouseUp ? mouseUp(mInstance, &mBuffer, x - GetX(), y - GetY(), buttons) : 0;
}

int CDLLWindow::OnMouseMove(int32_t x, int32_t y)
{
    auto mouseMove = Callbacks().mouseMove;
    if (const int result = mouseMove ? mouseMove(mInstance, &mBuffer, x - GetX(), y - GetY()) : 0) return result;
    return CFloatingWindow::OnMouseMove(x, y);
}

void installDLLWindowMaker()
{
    SDLLWrapperMaker maker;
    maker.make = [](SDLLObject* instance, CDLLFile* file) -> CEventHandler* { return new CDLLWindow(instance, file); };
    maker.retire = [](CEventHandler* wrapper) {
        // The downcast holds because make, registered together with this function, creates
        // CDLLWindow objects.
        auto* window = static_cast<CDLLWindow*>(wrapper);
        // Out of the window stack first: the situation must not keep a
        // window that is gone.
        windowManagerRemove(window, true);
        delete window;
    };
    setDLLWrapperMaker(EDLLWrapperKind::kWindow, maker);
}
