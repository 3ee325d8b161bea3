#include "editor/app/editor_forms.h"

#include "editor/app/edit_app.h"
#include "editor/dialogs/info_dialogs.h"
#include "editor/objects/edit_object.h"
#include "globe/globe.h"
#include "globe/globe_draw_state.h"
#include "scenery/objects/world_globals.h"
#include "scenery/objects/world_object.h"
#include "shell/app/main_frame.h"
#include "shell/startup/settings.h"

#include <memory>

namespace {

constexpr int32_t kMainMenuForm = 1000;
constexpr int32_t kViewForm = 1001;
constexpr int32_t kContinueButton = 1120;
constexpr int kToolWindowGap = 2;
constexpr int kGroundWindowDrop = 35;

std::unique_ptr<CEditorInfoDialog> gGroundWindow;
std::unique_ptr<CTileInfoDialog> gTileWindow;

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
    if (id == kContinueButton && gApp) {
        gApp->SetPendingForm(kViewForm);
        return;
    }
    CVRKFormView::OnCommand(id);
}

void placeToolWindows(CEditApp& app)
{
    int32_t width = 0;
    int32_t height = 0;
    app.GetClientSize(width, height);
    // The scenery object window is not there yet: its height counts as 0.
    const int sceneryHeight = 0;
    gTileWindow = std::make_unique<CTileInfoDialog>();
    gTileWindow->placeAt(width + kToolWindowGap, 0);
    gGroundWindow = std::make_unique<CEditorInfoDialog>();
    gGroundWindow->placeAt(width + kToolWindowGap, 2 * sceneryHeight + kGroundWindowDrop + gTileWindow->pixelHeight());
    gTileInfoDialog = gTileWindow.get();
    gEditorInfoDialog = gGroundWindow.get();
}

void destroyToolWindows()
{
    gEditSceneryDlg = nullptr;
    gEditorInfoDialog = nullptr;
    gGroundWindow.reset();
    gTileInfoDialog = nullptr;
    gTileWindow.reset();
}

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
    gGlobeHooks.editorTilesChanged = [] { return gGlobeChanged != 0; };
    gGlobeHooks.refreshSceneryDialog = &refreshSceneryDialog;
    gGlobeHooks.editObjectExists = [] { return theAppPtr && theAppPtr->GetEditObject() != nullptr; };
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
}
