/*
 * Connects the editor to the engine through its forms, its tool windows and the hooks that the
 * globe and the shell call. The file-level unique_ptrs own the tool windows, while the screen and
 * the global dialog pointers only borrow them, so the screen must not use its list once
 * destroyToolWindows has run. placeToolWindows works in a fixed order: create and place the
 * windows, hand them to the screen, size the main window, then fill them.
 */
#include "editor/app/editor_forms.h"

#include "editor/app/edit_app.h"
#include "editor/app/editor_screen.h"
#include "editor/dialogs/edit_scenery_dlg.h"
#include "editor/dialogs/editor_file_dialog.h"
#include "editor/dialogs/info_dialogs.h"
#include "editor/objects/edit_object.h"
#include "editor/terrain/terrain_commands.h"
#include "globe/globe.h"
#include "globe/globe_draw_state.h"
#include "scenery/objects/world_globals.h"
#include "scenery/objects/world_object.h"
#include "shell/app/document.h"
#include "shell/app/main_frame.h"
#include "shell/startup/settings.h"

#include <memory>

namespace {

constexpr int32_t kMainMenuForm = 1000;
constexpr int32_t kViewForm = 1001;
constexpr int32_t kContinueButton = 1120;
constexpr int kGroundWindowDrop = 35;
constexpr int kToolWindowGap = 2;

std::unique_ptr<CEditorInfoDialog> gGroundWindow;
std::unique_ptr<CTileInfoDialog> gTileWindow;
std::unique_ptr<CEditSceneryDlg> gSceneryWindow;

std::unique_ptr<CVRKView> createMainMenuForm() { return std::make_unique<CEditMainMenuForm>(); }

}  // namespace

void CEditorFormRegister::RegisterForms()
{
    AddForm(0, createVRKView);
    AddForm(kViewForm, createVRKView);
    AddForm(kMainMenuForm, createMainMenuForm);
}

CEditMainMenuForm::CEditMainMenuForm() : CVRKFormView(kMainMenuForm) { SetBackgroundName("mainmenu.bmp"); }

void CEditMainMenuForm::OnInitialUpdate() { CVRKFormView::OnInitialUpdate(); }

void CEditMainMenuForm::OnCommand(int32_t id)
{
    // The view is only requested here, not created. Other ids, and this button while there is no
    // gApp, go on to the base class.
    if (id == kContinueButton && gApp) {
        gApp->SetPendingForm(kViewForm);
        return;
    }
    CVRKFormView::OnCommand(id);
}

void placeToolWindows(CEditApp& app)
{
    // The scenery object window below the view.
    gSceneryWindow = std::make_unique<CEditSceneryDlg>();
    gSceneryWindow->placeAt(0, kToolWindowGap);
    gEditSceneryDlg = gSceneryWindow.get();
    app.GetScreen().addToolWindowBelowView(gSceneryWindow.get());
    // Places right of the view (the screen adds the view's width and the
    // gap): the tile window at the top with room for its sub-tile window
    // below it, then the ground window.
    gTileWindow = std::make_unique<CTileInfoDialog>();
    gTileWindow->placeAt(0, 0);
    // With a tile window 200 pixels high, the sub-tile window starts at 202.
    gTileWindow->GetSubtile().placeAt(0, gTileWindow->pixelHeight() + kToolWindowGap);
    gGroundWindow = std::make_unique<CEditorInfoDialog>();
    // For the same 200 pixels this gives 435, which is 33 below the end of a sub-tile window of
    // equal height (202 + 200 = 402).
    gGroundWindow->placeAt(0, 2 * gTileWindow->pixelHeight() + kGroundWindowDrop);
    gTileInfoDialog = gTileWindow.get();
    gEditorInfoDialog = gGroundWindow.get();
    app.GetScreen().addToolWindow(gTileWindow.get());
    app.GetScreen().addToolWindow(&gTileWindow->GetSubtile());
    app.GetScreen().addToolWindow(gGroundWindow.get());
    // Must follow the last addToolWindow: adding only lists a window, and the size is worked out
    // from that list.
    app.GetScreen().fitWindow();
    // The camera may have stood still since the situation started: the new
    // windows show where it stands now.
    app.RefreshInfoWindows();
}

void destroyToolWindows()
{
    // Each borrowed pointer is cleared before its owner deletes the window, so nothing that runs
    // during the deletion can reach a dying window through it.
    gEditSceneryDlg = nullptr;
    gSceneryWindow.reset();
    gEditorInfoDialog = nullptr;
    gGroundWindow.reset();
    gTileInfoDialog = nullptr;
    gTileWindow.reset();
}

// Null before placeToolWindows and after destroyToolWindows.
CEditorInfoDialog* groundInformationWindow() { return gGroundWindow.get(); }
CTileInfoDialog* tileInformationWindow() { return gTileWindow.get(); }

void setTextureDetailThreshold(int32_t threshold)
{
    textureDetailThreshold = threshold;
    gGlobeDrawState.textureDetailSetting = threshold;
}

void installEditorHooks()
{
    installEditObject();
    installTerrainCommands();
    gGlobeHooks.editorTilesChanged = [] { return gGlobeChanged != 0; };
    gGlobeHooks.editorTilesWritten = [] { gGlobeChanged = 0; };
    gGlobeHooks.refreshSceneryDialog = &refreshSceneryDialog;
    // The app is looked up at each call, so the hook may be installed before there is an app or an
    // edit object.
    gGlobeHooks.editObjectExists = [] { return theAppPtr && theAppPtr->GetEditObject() != nullptr; };
    // This hook and crossHair return false and leave the position untouched when they have none to
    // give: no camera object here, the crosshair switched off there.
    gGlobeHooks.cursorPosition = [](SPosition& out) {
        if (!gCameraObject) return false;
        out = gCameraObject->GetPosition();
        return true;
    };
    gGlobeFrameHooks.crossHair = [](SPosition& out) {
        if (!gGroundCrosshair) return false;
        getEditorCameraPosition(out);
        return true;
    };
    gEditObjectErrorReport = [](const std::string& text) { showErrorBox(text); };
    installObjectCommands();
    gFileDialogHook = editorProgramFileDialog;
}
