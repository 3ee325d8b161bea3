/*
 * Keeps the place and size of the main window and hands them to the viewport. SetPosition and
 * SetSize record the geometry in the mainWin globals, from which the constructor restores it.
 * ClampToScreen and CoverScreen go around those two methods, so fitting the window to the screen
 * does not replace the recorded values. The window itself draws only a frame, and only while it is
 * being dragged.
 */
#include "sim/windows/main_window.h"

#include <algorithm>

#include "render/draw2d/draw2d.h"
#include "render/images/color_tables.h"
#include "render/images/packed_bitmap.h"
#include "shell/ui/container.h"
#include "sim/situation.h"

// Negative means nothing recorded; the constructor uses the four values only when none is
// negative.
int32_t mainWinXPos = -1;
int32_t mainWinYPos = -1;
int32_t mainWinXSize = -1;
int32_t mainWinYSize = -1;

namespace {

constexpr STag kMainTag('main');
// The drag frame's outer and inner colours (palette indices).
constexpr int kFrameOuter = 255;
constexpr int kFrameInner = 0;

void outline(int32_t left, int32_t top, int32_t right, int32_t bottom, int colour)
{
    // Sets the global drawing colour and leaves it changed. The right and bottom given are the
    // last pixels drawn, not one past them.
    gColor = static_cast<uint32_t>(colour);
    drawClippedLine(left, top, right, top);
    drawClippedLine(right, top, right, bottom);
    drawClippedLine(right, bottom, left, bottom);
    drawClippedLine(left, bottom, left, top);
}

} // namespace

CMainWindow::CMainWindow()
    : CFloatingWindow(0, 0, screenWidth(), screenHeight(), kMainTag)
{
    SetFrameFlags(0);
    SetResizable(true);
    SetMinSize(kMinimumSize, kMinimumSize);
    if (mainWinXPos >= 0 && mainWinYPos >= 0 && mainWinXSize >= 0 && mainWinYSize >= 0) {
        PlaceAt(mainWinXPos, mainWinYPos);
        CComponent::SetSize(mainWinXSize, mainWinYSize);
        // The recorded geometry may not fit the present screen, so it is fitted before use.
        ClampToScreen();
    }
}

void CMainWindow::ClampToScreen()
{
    const int32_t screenW = screenWidth();
    const int32_t screenH = screenHeight();
    int32_t x = GetX();
    int32_t y = GetY();
    int32_t w = width();
    int32_t h = height();
    // The position is corrected before the size, which is then cut from the new corner. At x = 200
    // on a screen 1024 wide, a width of 900 becomes 824.
    if (x + kMinimumSize > screenW) x = screenW - kMinimumSize;
    if (y + kMinimumSize > screenH) y = screenH - kMinimumSize;
    if (x + w > screenW - 1) w = screenW - x;
    if (y + h > screenH - 1) h = screenH - y;
    // Placed as computed: the container's own keeping on the screen would
    // move the window instead of sizing it.
    PlaceAt(x, y);
    CComponent::SetSize(w, h);
}

void CMainWindow::CoverScreen()
{
    PlaceAt(0, 0);
    // Sizes here are the distance to the last pixel: 1024 columns give width 1023, the same
    // reckoning as in IsPartial.
    CComponent::SetSize(screenWidth() - 1, screenHeight() - 1);
}

void CMainWindow::SetPosition(int32_t x, int32_t y)
{
    CFloatingWindow::SetPosition(x, y);
    // Read back after the base call, so the value recorded is the place the window really took.
    mainWinXPos = GetX();
    mainWinYPos = GetY();
}

void CMainWindow::SetSize(int32_t width, int32_t height)
{
    CFloatingWindow::SetSize(width, height);
    mainWinXSize = this->width();
    mainWinYSize = this->height();
}

void CMainWindow::ApplyViewport(bool clearRequest)
{
    setViewport(GetX(), GetY(), GetX() + width(), GetY() + height());
    if (clearRequest) mViewportRequest = 0;
}

// Fits the window to the current screen size. A full-screen window follows it both ways, while
// clamping only moves the window left or up or shrinks it.
void CMainWindow::UpdateGeometry()
{
    if (mFullScreen)
        CoverScreen();
    else
        ClampToScreen();
}

void CMainWindow::OnDoubleClick(int32_t zone, int32_t, int32_t)
{
    if (zone != kZoneClient) return;
    // The flag makes later UpdateGeometry calls cover the screen again instead of clamping.
    mFullScreen = 1;
    CoverScreen();
}

int CMainWindow::OnMouseMove(int32_t x, int32_t y)
{
    CMouseCursor* cursor = nullptr;
    switch (HitTest(x, y)) {
    case kZoneTitle: cursor = mMoveCursor; break;
    case kZoneSizeGrip: cursor = mSizeHVCursor; break;
    case kZoneRightEdge:
    case kZoneLeftEdge:
        // On a window of fixed size the edges leave the cursor null, so the method returns 0.
        if (IsResizable()) cursor = mSizeHCursor;
        break;
    case kZoneBottomEdge:
        if (IsResizable()) cursor = mSizeVCursor;
        break;
    default: break;
    }
    if (!cursor) return 0;
    if (gSituation) gSituation->SetCursor(cursor);
    return 1;
}

int CMainWindow::IsPartial()
{
    return GetX() == 0 && GetY() == 0 && width() + 1 == screenWidth() && height() + 1 == screenHeight() ? 0 : 1;
}

void CMainWindow::DrawWindow()
{
    if (!gSituation || gSituation->GetDragWindow() != this) return;
    // Sides beyond the screen are pulled in to its border, so the whole frame stays visible during
    // a drag.
    const int32_t left = std::max(GetX(), 0);
    const int32_t top = std::max(GetY(), 0);
    const int32_t right = std::min(GetX() + width(), screenWidth() - 1);
    const int32_t bottom = std::min(GetY() + height(), screenHeight() - 1);
    BeginScreenDraw();
    outline(left, top, right, bottom, kFrameOuter);
    outline(left + 1, top + 1, right - 1, bottom - 1, kFrameInner);
    if (const CPackedBitmap* grip = GripBitmap(); grip && !grip->isEmpty())
        grip->drawRows(right - grip->width(), bottom - grip->height());
    EndScreenDraw();
}
