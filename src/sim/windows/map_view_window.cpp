/*
 * Draws a map viewer inside a placed floating window and turns mouse and menu input into calls on
 * that viewer. The constructor borrows the situation's viewer or makes one, and a bit in mFlags
 * records which, so that the destructor knows whether to delete it. mViewer stays null when
 * neither works, so the methods test it before use. A Shift press stores the pointer and the
 * scroll, and the drags that follow measure from those stored values.
 */
#include "sim/windows/map_view_window.h"

#include <cstdio>

#include "foundation/errors/vrk_exception.h"
#include "foundation/text/message_lookup.h"
#include "render/draw2d/draw_surface.h"
#include "render/files/art_files.h"
#include "scenery/objects/world_globals.h"
#include "scenery/objects/world_object.h"
#include "shell/controls/key_state.h"
#include "shell/startup/settings.h"
#include "shell/windows/cursor_manager.h"
#include "shell/windows/popup_menu.h"
#include "shell/windows/window_manager_hooks.h"
#include "sim/map/map_viewer.h"
#include "sim/situation.h"
#include "sim/situation_services.h"

namespace {

constexpr char kHandCursorFile[] = "mphand.csr";
constexpr char kMenuBitmapFile[] = "popmenu.pbm";
constexpr int kNoMapColour = 255;
// Indexed by the menu item minus kOpaque, so the order must follow EOption: Dark Blend is item 3,
// index 1, 60 percent.
constexpr int32_t kOptionBlends[] = {100, 60, 25};

bool shiftDown() { return gKeyState[kScanLeftShift] || gKeyState[kScanRightShift]; }
bool leftControlDown() { return gKeyState[kScanControl] != 0; }

// The map shows the user's vehicle, or the editor's camera object.
CWorldObject* viewedObject() { return gUserObject ? gUserObject : gCameraObject; }

} // namespace

void AddMapIconArtFiles(StringList& files) { addArtFiles("mapicon.pbg", files); }

CMapViewWindow::CMapViewWindow()
    : CPlacedWindow(STag(kWindowTag), {&mapWinXPos, &mapWinYPos, &mapWinXSize, &mapWinYSize, &mapWinOpen})
    , mMenu(std::make_unique<CPopupMenu>(this, "Map Options", STag(kOptionsMenuTag)))
{
    // The order must match EOption, because OnMenuChoice gets only an index. The separator counts
    // as item 1, which makes Opaque item 2.
    for (const char* item : {"Auto-Center", "-", "Opaque", "Dark Blend", "Light Blend"}) mMenu->AddItem(item, 0, 1, 0);
    // mMenu's unique_ptr owns the menu; if closing deleted it too, it would be freed twice.
    mMenu->SetDeleteOnClose(0);
    if (gSituation) mViewer = static_cast<CMapViewer*>(gSituation->GetService(ESituationService::kMapViewer));
    if (!mViewer) {
        try {
            mViewer = new CMapViewer;
            // Set only after the viewer was made, so a failed construction leaves both a null
            // viewer and a clear flag.
            mFlags |= kOwnsViewer;
        } catch (const VRK_BasicException& error) {
            // Without its icons there is no map: the window says so.
            std::fprintf(stderr, "%s\n", error.getMessage());
        }
    }
    mHandCursor = gCursorManager.GetCursor(kHandCursorFile);
    try {
        mMenuBitmap.loadPBM(kMenuBitmapFile, true);
    } catch (const VRK_BasicException& error) {
        mMenuBitmap.free();
        std::fprintf(stderr, "%s\n", error.getMessage());
    }
    SetMinSize(kMinimumSize, kMinimumSize);
}

CMapViewWindow::~CMapViewWindow()
{
    // A viewer taken from the situation is left alone, since it is shared.
    if (OwnsViewer()) delete mViewer;
    mMenuBitmap.free();
}

void CMapViewWindow::DrawWindow()
{
    const int32_t x = GetX();
    const int32_t y = GetY();
    BeginScreenDraw();
    int drawn = 0;
    CWorldObject* viewed = viewedObject();
    if (mViewer && viewed) {
        // The far corner is the last pixel inside: x 10 and width 200 give 209.
        mViewer->SetWindow(x, y, x + width() - 1, y + height() - 1);
        drawn = mViewer->Draw(viewed->GetPosition());
    }
    // Reached with zero when there is no viewer, no object to show, or the viewer drew nothing.
    if (!drawn) {
        ClearBackground();
        selectMenuFont();
        const CDrawSurface screen(0, 0, screenWidth(), screenHeight());
        const int32_t line = screen.getTextHeight();
        // The three words sit around the middle of the window: with y 0, height 150 and a text
        // height of 10 they go to 63, 75 and 87.
        const int32_t middle = y + height() / 2;
        CDrawSurface::setColor(kNoMapColour);
        screen.drawTextAligned(lookupMessage("NO"), x, x + width(), middle - line - 2, middle - line - 2, 5);
        screen.drawTextAligned(lookupMessage("MAP"), x, x + width(), middle, middle, 5);
        screen.drawTextAligned(lookupMessage("AVAILABLE"), x, x + width(), middle + line + 2, middle + line + 2, 5);
    }
    EndScreenDraw();
    // The base class draws after the map, so whatever it paints lies on top.
    CPlacedWindow::DrawWindow();
}

void CMapViewWindow::SetActive(int32_t on)
{
    CPlacedWindow::SetActive(on);
    if (mViewer) mViewer->EnableControls(on);
}

void CMapViewWindow::OnMenuChoice(CPopupMenu* menu, int32_t itemIndex)
{
    if (!menu || menu->GetTag() != STag(kOptionsMenuTag)) return;
    if (itemIndex == kAutoCenter) {
        if (mViewer) mViewer->SetFollow(mViewer->IsFollowing() ? 0 : 1);
        return;
    }
    // The range test keeps the table index within 0 to 2; other items change nothing.
    if (itemIndex >= kOpaque && itemIndex <= kLightBlend) mBlendPercent = kOptionBlends[itemIndex - kOpaque];
}

int CMapViewWindow::OnMouseDown(int32_t x, int32_t y, int32_t buttons, CEventHandler*& handler)
{
    const int zone = CPlacedWindow::OnMouseDown(x, y, buttons, handler);
    // The base class sees the press first, and only presses in the client zone go on to the
    // viewer.
    if (zone != kZoneClient || !mViewer) return zone;
    if (shiftDown()) {
        mPressX = x;
        mPressY = y;
        mViewer->GetScroll(mScrollX, mScrollY);
        // Following is switched off, or the map would return to the vehicle instead of staying
        // where it is dragged.
        mViewer->SetFollow(0);
        return 1;
    }
    // Left Control belongs to the double click that turns following on again, so its presses start
    // no measurement.
    if (leftControlDown()) return zone;
    mViewer->BeginMeasure(x, y);
    return zone;
}

int CMapViewWindow::OnMouseDrag(int32_t x, int32_t y, int32_t buttons)
{
    if (mViewer) {
        // The map moves with the pointer, so the scroll changes the opposite way: pressed at x 100
        // with scroll 500, a drag to 130 gives 470. Each drag is computed from the press, so no
        // error builds up.
        if (shiftDown())
            mViewer->SetScroll(mScrollX + mPressX - x, mScrollY + mPressY - y);
        else
            mViewer->UpdateMeasure(x, y);
    }
    return CPlacedWindow::OnMouseDrag(x, y, buttons);
}

int CMapViewWindow::OnMouseUp(int32_t x, int32_t y, int32_t buttons)
{
    // Called on every release, also after a Shift or Control press that began no measurement.
    if (mViewer) mViewer->EndMeasure();
    return CPlacedWindow::OnMouseUp(x, y, buttons);
}

int CMapViewWindow::OnMouseMove(int32_t x, int32_t y)
{
    // The hand shows only where a Shift press would pan; otherwise the base class handles the
    // move.
    if (mActive && shiftDown() && mViewer && mViewer->HasMap() && HitTest(x, y) == kZoneClient) {
        situationSetCursor(mHandCursor, this);
        return 1;
    }
    return CPlacedWindow::OnMouseMove(x, y);
}

void CMapViewWindow::OnDoubleClick(int32_t zone, int32_t x, int32_t y)
{
    if (zone != kZoneClient || !mViewer) return;
    if (leftControlDown())
        mViewer->SetFollow(1);
    else
        mViewer->Click(x, y);
}
