#include "sim/windows/camera_view_window.h"

#include "foundation/geodesy/lat_lon_origin.h"
#include "globe/globe.h"
#include "render/draw2d/draw2d.h"
#include "render/pipeline/matrix_stack.h"
#include "render/video/frame_bridge.h"
#include "scenery/cameras/camera.h"
#include "scenery/cameras/camera_manager.h"
#include "scenery/objects/model_object.h"
#include "shell/controls/control_manager.h"
#include "shell/controls/key.h"
#include "shell/controls/key_manager.h"
#include "shell/startup/settings.h"
#include "shell/windows/popup_menu.h"
#include "sim/situation.h"
#include "sim/situation_hooks.h"

CCameraViewWindow::CCameraViewWindow(CWorldObject* target)
    : CPlacedWindow(STag(kWindowTag), {&cameraWinXPos, &cameraWinYPos, &cameraWinXSize, &cameraWinYSize, &cameraWinOpen})
    , mTarget(target)
    , mCameras(std::make_unique<CCameraManager>())
{
    const struct {
        uint32_t id;
        CBindingHandler handler;
    } bindings[] = {{'camn', bindingHandler<&CCameraViewWindow::NextCamera>}, {'camp', bindingHandler<&CCameraViewWindow::PreviousCamera>}};
    for (const auto& binding : bindings)
        if (int32_t* cell = gKeyManager.FindCellById(STag(binding.id)))
            mControls->AddSimpleBinding(cell, binding.handler, 1);
    // The window's own cameras: sharing the target's would move its view too.
    mCameras->AddExistingCamera(new CSpotCam);
    mCameras->AddExistingCamera(new CFlyByCam);
    if (useTowerCamera) mCameras->AddExistingCamera(new CTowerCam);
    mCameras->ResetToFirst();
    mCameras->SelectCamera(cameraWinMode, 0);
    SetMinSize(kMinimumSize, kMinimumSize);
}

CCameraViewWindow::~CCameraViewWindow()
{
    if (CCamera* current = mCameras->GetCurrentCamera()) cameraWinMode = current->GetTag();
    mCameras->DeactivateAll();
}

void CCameraViewWindow::SetActive(int32_t on)
{
    const bool wasActive = IsActive();
    CPlacedWindow::SetActive(on);
    // The manager deactivates every window outside a click: only a change
    // swaps the cameras.
    if (wasActive == (on != 0)) return;
    CModelObject* target = asModelObject(mTarget);
    if (on) {
        if (target && target->GetCurrentCamera()) target->GetCurrentCamera()->DeactivateIfActive();
        mCameras->Activate(true);
    } else {
        mCameras->Activate(false);
        if (target) target->ActivateCameras(1);
    }
}

void CCameraViewWindow::ConsumeKey(CKey* key)
{
    if (key && key->GetCell()) consumeMenuKey(*mControls, *key->GetCell());
}

int CCameraViewWindow::NextCamera(CKey* key, int32_t)
{
    ConsumeKey(key);
    if (mCameras->NextCamera()) mCameras->Activate(true);
    return 1;
}

int CCameraViewWindow::PreviousCamera(CKey* key, int32_t)
{
    ConsumeKey(key);
    if (mCameras->PreviousCamera()) mCameras->Activate(true);
    return 1;
}

void CCameraViewWindow::UpdateCamera()
{
    if (mTarget && mCameras->GetCurrentCamera()) mCameras->UpdateCamera(mTarget);
}

void CCameraViewWindow::Draw3DView()
{
    if (!mTarget || !gSituation) return;
    BeginScreenDraw();
    push3DWindow(GetX(), GetY(), width(), height());
    // What the scene leaves undrawn is filled, as the main view's is: the
    // view never shows what another window left on the screen.
    const SClipWindow clip = currentClipWindow();
    ::fillRect(clip.left, clip.top, clip.right, clip.bottom, 0);
    // Not the main window: the sound listener stays with the main view.
    CFloatingWindow* drawing = gSituation->GetDrawingWindow();
    gSituation->SetDrawingWindow(this);
    // The window's camera moves the eye; the main view's eye comes back
    // afterwards, so that the globe pages and the overlays follow the user.
    const SPosition eye = gEyePosition;
    const SPosition origin = gLatLon ? gLatLon->GetOrigin() : SPosition();
    SPosition globeViewer;
    if (gGlobe) gGlobe->GetViewerPosition(globeViewer);
    UpdateCamera();
    // Positions become engine points relative to the geographic origin, and
    // the frame's eye is its offset from there, which is only the viewer's
    // place while the two agree: the origin follows this camera while the
    // window draws, else the ground lands twice the distance between the
    // two cameras away from where it lies.
    if (gLatLon) {
        const CCamera* camera = mCameras->GetCurrentCamera();
        const SPosition viewer = camera ? camera->GetPosition() : gEyePosition;
        gLatLon->SetOrigin(viewer);
        gLatLon->SetEyePosition(viewer);
    }
    callHook(gSituationHooks.clearDisplayList);
    clearZBuffer();
    // The objects were animated for the main view already this frame.
    gSituation->DrawSceneObjects();
    gEyePosition = eye;
    if (gLatLon) {
        gLatLon->SetOrigin(origin);
        gLatLon->SetEyePosition(eye);
    }
    if (gGlobe) gGlobe->SetViewerPosition(globeViewer);
    gSituation->SetDrawingWindow(drawing);
    pop3DWindow();
    EndScreenDraw();
}
