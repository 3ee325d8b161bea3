/*
 * Runs a framed window on the screen: it sorts a mouse position into a frame zone, turns presses
 * and moves into component events and draws the frame around the content. HitTest is the hub,
 * since the mouse methods take their answer, the cursor and the close-box state from its zone.
 * They keep the pressed state in the frame flags, where DrawFrame reads it at the next draw. All
 * windows share the title, grip and close-box bitmaps, whose sizes feed both hit testing and
 * drawing, so LoadWindowBitmaps must run before the frame is complete.
 */
#include "shell/windows/floating_window.h"

#include "foundation/text/string_list.h"
#include "foundation/text/vrk_str.h"
#include "platform/assertion.h"
#include "platform/mouse_device.h"
#include "render/files/art_files.h"
#include "render/images/color_tables.h"
#include "render/draw2d/draw2d.h"
#include "render/draw2d/draw_surface.h"
#include "render/video/frame_buffer.h"
#include "render/images/packed_bitmap.h"
#include "render/images/packed_bitmap_set.h"
#include "shell/controls/control_event_manager.h"
#include "shell/controls/control_manager.h"
#include "shell/windows/cursor_manager.h"
#include "shell/devices/mouse_device.h"
#include "shell/windows/window_manager_hooks.h"

#include <algorithm>
#include <memory>

namespace {

constexpr char kSource[] = "core/window";

// The frame bitmaps every window shares.
std::unique_ptr<CPackedBitmap> gTitleBar;
std::unique_ptr<CPackedBitmap> gSizeBox;
std::unique_ptr<CPackedBitmapSet> gCloseBox;

constexpr const char* kTitleBarName = "titlebar.pbm";
constexpr const char* kSizeBoxName = "sizebox.pbm";
constexpr const char* kCloseBoxName = "closebox.pbg";

// An internal check named by the expression it stands for.
bool windowCheck(bool holds, const char* expression, int line)
{
    if (!holds) platform::checkFailed(expression, kSource, line);
    return holds;
}

uint32_t doubleClickTimeMs()
{
    // Without an input device object the platform's own setting is used.
    return gMouseInputDevice ? gMouseInputDevice->GetDoubleClickTime() : platform::doubleClickTime();
}

// A line in a palette colour. The viewport covers the screen while a window
// draws, so the clip only keeps a window partly off the screen from writing
// outside the frame.
void paletteLine(int colour, int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    // The colour goes through the global gColor because the line call takes only coordinates.
    gColor = static_cast<uint32_t>(colour);
    drawClippedLine(x0, y0, x1, y1);
}

}  // namespace

CFloatingWindow::CFloatingWindow(STag tag)
{
    mControls = new CControlManager;
    mControls->SetOwner(this);
    mControls->AddDevice('keyb');
    mX = 0;
    mY = 0;
    setRect(0, 0, 0, 0, nullptr);
    StoreTag(tag);
    Init();
}

CFloatingWindow::CFloatingWindow(int32_t x, int32_t y, int32_t width, int32_t height, STag tag)
{
    mControls = new CControlManager;
    mControls->SetOwner(this);
    mControls->AddDevice('keyb');
    StoreTag(tag);
    mX = x;
    mY = y;
    // Caps the size one pixel short of the screen: a width of 800 on an 800-pixel screen becomes
    // 799. The position is taken as given; ClampGeometry is what pulls a window back on to the
    // screen.
    setRect(x, y, std::min(width, screenWidth() - 1), std::min(height, screenHeight() - 1), nullptr);
    UpdateSurface();
    Init();
}

CFloatingWindow::~CFloatingWindow()
{
    // The controls are switched off while their manager still exists, then deleted, as the window
    // owns the manager.
    mControls->SetActive(false);
    delete mControls;
    mControls = nullptr;
    // The dispatcher keeps no order for a window that is gone.
    if (gControlEventManager && gControlEventManager->GetFocusOwner() == this)
        gControlEventManager->SetFocusOwner(nullptr);
}

void CFloatingWindow::StoreTag(STag tag)
{
    const uint32_t code = tag.getCode();
    // Takes the bytes from the top down with shifts of 24, 16, 8 and 0, so code 0x41424344 is
    // stored as "ABCD".
    for (int i = 0; i < 4; ++i) mTag[i] = static_cast<char>((code >> (24 - 8 * i)) & 0xFF);
    mTag[4] = '\0';
}

// Sets state and limits but not the position or size, which both constructors have settled before
// calling it.
void CFloatingWindow::Init()
{
    mFrameFlags = kDefaultFrame;
    mResizable = 1;
    mMovable = 1;
    mActive = 0;
    mLastPressTime = 0;
    mLastPressZone = 0;
    mUserValue = 0;
    ResetMinSize();
    ResetMaxSize();
    LoadCursors();
}

void CFloatingWindow::LoadCursors()
{
    // These pointers are borrowed from gCursorManager, which deletes the cursors itself; the
    // window must not free them.
    mMoveCursor = gCursorManager.GetCursor("mpmove.csr");
    mSizeHCursor = gCursorManager.GetCursor("mpsizeh.csr");
    mSizeVCursor = gCursorManager.GetCursor("mpsizev.csr");
    mSizeHVCursor = gCursorManager.GetCursor("mpsizehv.csr");
    mFingerCursor = gCursorManager.GetCursor("mpfinger.csr");
}

// ---------------------------------------------------------------- bitmaps

void CFloatingWindow::LoadWindowBitmaps()
{
    // All three are loaded into locals before any shared pointer changes, so a load that throws
    // leaves the bitmaps in use as they were.
    auto closeBox = std::make_unique<CPackedBitmapSet>();
    closeBox->load(kCloseBoxName, true, 1);
    auto sizeBox = std::make_unique<CPackedBitmap>();
    sizeBox->loadPBM(kSizeBoxName, true);
    auto titleBar = std::make_unique<CPackedBitmap>();
    titleBar->loadPBM(kTitleBarName, true);
    gCloseBox = std::move(closeBox);
    gSizeBox = std::move(sizeBox);
    gTitleBar = std::move(titleBar);
}

void CFloatingWindow::ReleaseWindowBitmaps()
{
    // From here on the size getters below answer 0 and DrawFrame skips the bitmaps, so a window
    // can still be tested and drawn without them.
    gCloseBox.reset();
    gSizeBox.reset();
    gTitleBar.reset();
}

void CFloatingWindow::AddWindowArtFiles(StringList& files)
{
    for (const char* name : {kCloseBoxName, kSizeBoxName, kTitleBarName}) addArtFiles(name, files);
}

const CPackedBitmap* CFloatingWindow::TitleBitmap() { return gTitleBar.get(); }
const CPackedBitmap* CFloatingWindow::GripBitmap() { return gSizeBox.get(); }
CPackedBitmapSet* CFloatingWindow::CloseBoxBitmaps() { return gCloseBox.get(); }

int32_t CFloatingWindow::TitleHeight() { return gTitleBar ? gTitleBar->height() : 0; }
int32_t CFloatingWindow::CloseWidth() { return gCloseBox ? gCloseBox->commonXSize() : 0; }
int32_t CFloatingWindow::CloseHeight() { return gCloseBox ? gCloseBox->commonYSize() : 0; }
int32_t CFloatingWindow::GripWidth() { return gSizeBox ? gSizeBox->width() : 0; }
int32_t CFloatingWindow::GripHeight() { return gSizeBox ? gSizeBox->height() : 0; }

// ---------------------------------------------------------------- mouse

int32_t CFloatingWindow::ButtonFlag(int32_t buttons)
{
    // The lowest set bit wins, so an event names one button even when several are held: a mask of
    // 6 gives 2.
    if (buttons & 1) return 1;
    if (buttons & 2) return 2;
    if (buttons & 4) return 4;
    windowCheck(false, "0", __LINE__);
    return 0;
}

void CFloatingWindow::SendComponentEvent(int32_t kind, int32_t buttons, int32_t x, int32_t y, int32_t count)
{
    // Only a mask with a known button is asked for its button: moves and
    // stray masks carry none.
    const int32_t button = (buttons & kMouseButtons) ? ButtonFlag(buttons) : 0;
    SComponentEvent event;
    // Handlers get coordinates relative to the window's origin: with the origin at (100, 50), a
    // screen point of (130, 70) arrives as (30, 20).
    event.Set(nullptr, kind, static_cast<float>(situationTimeMs()), button, x - originX(), y - originY(), count);
    if (kind == kMouseMove) {
        HandleMouseMove(event);
    } else {
        HandleMouseButton(event);
    }
}

int CFloatingWindow::HitTest(int32_t x, int32_t y)
{
    const int32_t w = width();
    const int32_t h = height();
    // Both far edges count as inside: a window at x 100 with width 200 takes 100 through 300.
    if (x < mX || x > mX + w || y < mY || y > mY + h) return kZoneOutside;
    if (y < mY + TitleHeight()) {
        if (mFrameFlags & kShowClose) {
            // The box sits 4 pixels in from the right and 2 down, the same offsets DrawFrame uses,
            // so change them together. At x 100 with width 200 and a box 12 wide, it takes x 284
            // through 296.
            const int32_t left = mX + w - CloseWidth() - 4;
            const int32_t top = mY + 2;
            if (x >= left && x <= left + CloseWidth() && y >= top && y <= top + CloseHeight()) return kZoneCloseBox;
        }
        // In a window that neither moves nor shows a title, points in this strip fall through to
        // the grip and edge tests.
        if (mMovable || (mFrameFlags & kShowTitle)) return kZoneTitle;
    }
    if (!mResizable) return kZoneClient;
    // Tested before the edges because the corner overlaps the right and bottom bands, which would
    // otherwise claim it.
    if (x >= mX + w - GripWidth() && y >= mY + h - GripHeight()) return kZoneSizeGrip;
    if (x < mX + kEdgeBand) return kZoneLeftEdge;
    if (x > mX + w - kEdgeBand) return kZoneRightEdge;
    // The top has no resize band; what is left over is client area.
    if (y > mY + h - kEdgeBand) return kZoneBottomEdge;
    return kZoneClient;
}

int CFloatingWindow::OnMouseDown(int32_t x, int32_t y, int32_t buttons, CEventHandler*& handler)
{
    const int zone = HitTest(x, y);
    mFrameFlags &= ~kClosePressed;
    if (zone == kZoneCloseBox) mFrameFlags |= kClosePressed;
    // A press in the client area leaves the handler as the caller passed it.
    if (zone != kZoneClient) handler = this;
    if (zone == kZoneOutside) return 0;

    const uint32_t now = situationTimeMs();
    // A second press in the same zone first takes the focus away, whether or not it is quick
    // enough for a double click. Only zone and time are compared, not the distance between the
    // presses.
    if (zone == mLastPressZone) {
        SComponentEvent lost;
        lost.SetFocus(nullptr, kFocusLost);
        HandleFocusEvent(lost);
        // With a limit of 500 ms, presses at 1000 and 1400 make a double click. Presses at 1000
        // and 1600 do not, and the later one becomes the first of a new pair.
        if (now - mLastPressTime <= doubleClickTimeMs()) {
            // Both are cleared so that a quick third press starts a new pair instead of making
            // another double click.
            mLastPressTime = 0;
            mLastPressZone = 0;
            OnDoubleClick(zone, x, y);
            SendComponentEvent(kMouseClick, buttons, x, y, 2);
            // A double click is finished here, so no handler is left to follow the drag and the
            // caller gets 0.
            handler = nullptr;
            return 0;
        }
        mLastPressTime = now;
        SendComponentEvent(kMouseButtonDown, buttons, x, y, 1);
        return zone;
    }
    mLastPressZone = zone;
    mLastPressTime = now;
    SendComponentEvent(kMouseButtonDown, buttons, x, y, 1);
    return zone;
}

int CFloatingWindow::OnMouseDrag(int32_t x, int32_t y, int32_t buttons)
{
    // The flag follows the pointer: sliding off the box releases it and sliding back presses it
    // again.
    if (HitTest(x, y) == kZoneCloseBox) {
        mFrameFlags |= kClosePressed;
    } else {
        mFrameFlags &= ~kClosePressed;
    }
    SendComponentEvent(kMouseDrag, buttons, x, y, 0);
    return 1;
}

int CFloatingWindow::OnMouseUp(int32_t x, int32_t y, int32_t buttons)
{
    const int zone = HitTest(x, y);
    mFrameFlags &= ~kClosePressed;
    SendComponentEvent(kMouseButtonUp, buttons, x, y, 1);
    // Nothing here closes the window; the caller learns the zone of the release and acts on it.
    return zone;
}

int CFloatingWindow::OnMouseMove(int32_t x, int32_t y)
{
    gDesktop.SetLastPointer(x, y);
    SendComponentEvent(kMouseMove, 0, x, y, 0);
    // An inactive window still records the pointer and gets its move event, but leaves the cursor
    // alone. The result is 1 when a cursor was chosen here, else 0.
    if (!mActive) return 0;
    switch (HitTest(x, y)) {
    case kZoneTitle:
        situationSetCursor(mMoveCursor, this);
        return 1;
    case kZoneCloseBox:
        if (!(mFrameFlags & kShowClose)) return 0;
        situationRestoreDefaultCursor();
        return 1;
    case kZoneSizeGrip:
        // HitTest reports the grip corner even when no grip is shown, so the flag is tested here.
        if (!mResizable || !(mFrameFlags & kShowGrip)) return 0;
        situationSetCursor(mSizeHVCursor, this);
        return 1;
    case kZoneRightEdge:
    case kZoneLeftEdge:
        if (!mResizable) return 0;
        situationSetCursor(mSizeHCursor, this);
        return 1;
    case kZoneBottomEdge:
        if (!mResizable) return 0;
        situationSetCursor(mSizeVCursor, this);
        return 1;
    default:
        return 0;
    }
}

int CFloatingWindow::InvokeBindingValue(CControlEvent&, int32_t) { return 0; }

void CFloatingWindow::OnMenuChoice(CPopupMenu*, int32_t) {}

// ---------------------------------------------------------------- geometry and state

void CFloatingWindow::PlaceAt(int32_t x, int32_t y) { CComponent::SetPosition(x, y); }

void CFloatingWindow::ClampGeometry()
{
    // The maximum follows the screen while it is the default (read through
    // GetMaxWidth), so there is nothing to copy in.
    const int32_t pixX = screenWidth();
    const int32_t pixY = screenHeight();
    const int32_t minW = GetMinWidth();
    const int32_t minH = GetMinHeight();
    const int32_t maxW = GetMaxWidth();
    const int32_t maxH = GetMaxHeight();
    // The results are not used: these checks report bad limits, and the clamping below does not
    // depend on them.
    windowCheck(minW > 0, "xMinSize > 0", __LINE__);
    windowCheck(minH > 0, "yMinSize > 0", __LINE__);
    windowCheck(minW <= pixX, "xMinSize <= PIXX", __LINE__);
    windowCheck(minH <= pixY, "yMinSize <= PIXY", __LINE__);
    windowCheck(maxW >= minW, "xMaxSize >= xMinSize", __LINE__);
    windowCheck(maxH >= minH, "yMaxSize >= yMinSize", __LINE__);
    windowCheck(maxW <= pixX, "xMaxSize <= PIXX", __LINE__);
    windowCheck(maxH <= pixY, "yMaxSize <= PIXY", __LINE__);

    // The maximum is applied after the minimum and so wins if the two conflict.
    int32_t w = std::min(std::max(width(), minW), maxW);
    int32_t h = std::min(std::max(height(), minH), maxH);
    w = std::min(w, pixX - 1);
    h = std::min(h, pixY - 1);
    int32_t x = std::max(mX, 0);
    int32_t y = std::max(mY, 0);
    // Runs after the size is capped at the screen less one, so the result cannot go negative. On
    // an 800-pixel screen, a window 300 wide at x 600 moves to 499 and its right edge lands on
    // 799, the last column.
    if (x + w >= pixX - 1) x = pixX - w - 1;
    if (y + h >= pixY - 1) y = pixY - h - 1;
    mX = x;
    mY = y;
    // mX and mY repeat the rectangle's corner, so the two are written together.
    setRect(x, y, w, h, nullptr);
    UpdateSurface();
}

void CFloatingWindow::SetActive(int32_t on)
{
    mActive = on;
    mControls->SetActive(on != 0);
    // Activation claims the focus for this window; switching off does not hand it to another.
    if (on && gControlEventManager) gControlEventManager->SetFocusOwner(this);
}

void CFloatingWindow::CopyPlacement(CFloatingWindow* other)
{
    if (!other || other == this) return;
    mX = other->mX;
    mY = other->mY;
    setRect(mX, mY, other->width(), other->height(), nullptr);
    // Copied as a bare flag, not through SetActive, so this window's controls and the focus owner
    // stay as they were.
    mActive = other->mActive;
    mResizable = other->mResizable;
    UpdateSurface();
}

// ---------------------------------------------------------------- drawing

void CFloatingWindow::FillBackground(int red, int green, int blue)
{
    // The surface spans the whole screen because the rectangle below is in screen coordinates.
    CDrawSurface screen(0, 0, screenWidth(), screenHeight());
    CDrawSurface::setColor(red, green, blue);
    screen.fillRect(mX, mY, mX + width(), mY + height());
}

void CFloatingWindow::BeginScreenDraw()
{
    // There is one slot for the saved viewport, so each call needs its EndScreenDraw before the
    // next; a nested call would overwrite the viewport to restore.
    mSavedViewport = saveViewport();
    setViewport(0, 0, screenWidth() - 1, screenHeight() - 1);
    UpdateSurface();
}

void CFloatingWindow::EndScreenDraw() { restoreViewport(mSavedViewport); }

void CFloatingWindow::DrawWindow()
{
    BeginScreenDraw();
    // The frame goes first, so content drawn by Render lies on top of it.
    DrawFrame();
    Render();
    EndScreenDraw();
}

void CFloatingWindow::DrawFrame()
{
    const int32_t x = mX;
    const int32_t y = mY;
    const int32_t w = width();
    const int32_t h = height();
    // An inactive window gets only two nested outlines in palette colour 0, without title, close
    // box or grip.
    if (!mActive) {
        if (!(mFrameFlags & kShowBorder)) return;
        paletteLine(0, x, y, x, y + h - 1);
        paletteLine(0, x, y + h - 1, x + w, y + h - 1);
        paletteLine(0, x + w, y, x + w, y + h - 1);
        paletteLine(0, x, y, x + w, y);
        paletteLine(0, x + 1, y + 1, x + 1, y + h - 2);
        paletteLine(0, x + 1, y + 1, x + w - 1, y + 1);
        paletteLine(0, x + w - 1, y + 1, x + w - 1, y + h - 2);
        paletteLine(0, x + 1, y + h - 2, x + w - 1, y + h - 2);
        return;
    }
    const bool title = (mFrameFlags & kShowTitle) != 0;
    if (title && gTitleBar && !gTitleBar->isEmpty()) {
        // Tiles overlap by one pixel; a one-pixel-wide tile still advances.
        const int32_t step = std::max(gTitleBar->width() - 1, 1);
        int32_t left = x;
        // With a tile 16 wide and w 40, the step is 15 and remaining runs 39, 24, 9, giving tiles
        // at x, x + 15 and x + 30. The rectangle passed to the draw call ends at x + w - 1 and
        // bounds the last one.
        for (int32_t remaining = w - 1; remaining > 0; remaining -= step, left += step)
            gTitleBar->drawInRect(left, y, x, y, x + w - 1, y + h - 1);
    }
    if ((mFrameFlags & kShowClose) && gCloseBox && gCloseBox->numBitmaps() > 0) {
        // The second bitmap is the pressed look; a set with just one keeps showing the first.
        const int32_t frame = (mFrameFlags & kClosePressed) && gCloseBox->numBitmaps() > 1 ? 1 : 0;
        gCloseBox->getBitmap(frame)->drawRows(x + w - CloseWidth() - 4, y + 2);
    }
    if (mFrameFlags & kShowBorder) {
        // With a title the outer right line lies one pixel further out: for x 100 and w 200 it is
        // at 300, otherwise at 299.
        const int32_t right = title ? x + w : x + w - 1;
        paletteLine(0, x, y, x, y + h - 1);
        paletteLine(0, x, y + h - 1, right, y + h - 1);
        paletteLine(0, right, y, right, y + h - 1);
        // The inner outline starts below the title bar, or one pixel inside the border when there
        // is none.
        const int32_t top = title ? y + TitleHeight() : y + 1;
        paletteLine(255, x + 1, top, x + w - 1, top);
        paletteLine(255, x + 1, top, x + 1, y + h - 2);
        paletteLine(255, x + w - 1, top, x + w - 1, y + h - 2);
        paletteLine(255, x + 1, y + h - 2, x + w - 1, y + h - 2);
    }
    // Drawn last, over the border lines, in the same corner that HitTest reports as the size grip.
    if (mResizable && (mFrameFlags & kShowGrip) && gSizeBox && !gSizeBox->isEmpty())
        gSizeBox->drawRows(x + w - GripWidth(), y + h - GripHeight());
}
