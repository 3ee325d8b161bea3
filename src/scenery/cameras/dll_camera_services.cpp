#include "scenery/cameras/dll_camera_services.h"

#include "scenery/cameras/camera_manager.h"
#include "scenery/cameras/cockpit_camera.h"
#include "scenery/objects/model_object.h"
#include "scenery/objects/world_globals.h"
#include "shell/addons/dll_records.h"

namespace {

CModelObject* cameraObject() { return dynamic_cast<CModelObject*>(gCameraObject); }

void dllSelectCamera(int32_t tag, int32_t index)
{
    CModelObject* object = cameraObject();
    if (tag == 0 || !object || !object->GetCameraManager()) return;
    // The manager only chooses; the object activates the new camera and
    // hands it to the view.
    if (!object->GetCameraManager()->SelectCamera(STag(static_cast<uint32_t>(tag)), static_cast<uint8_t>(index))) return;
    object->ActivateCameras(1);
    object->PublishCamera();
}

int32_t dllGetCameraTag(void)
{
    CModelObject* object = cameraObject();
    CCamera* camera = object ? object->GetCurrentCamera() : nullptr;
    return camera ? static_cast<int32_t>(camera->GetId().tag.getCode()) : 0;
}

// The panels belong to the cockpit camera; with any other camera current the
// panel entries do nothing. Without a cockpit manager the camera still
// follows its own panel list.
CCockpitCam* cockpitCamera()
{
    CModelObject* object = cameraObject();
    return object ? dynamic_cast<CCockpitCam*>(object->GetCurrentCamera()) : nullptr;
}

void dllShowPanel(int32_t tag)
{
    if (CCockpitCam* camera = cockpitCamera()) camera->GoToPanel(STag(static_cast<uint32_t>(tag)));
}

// The neighbours in the camera's own order: right, left, up, down.
template <void (CCockpitCam::*kMove)()> void showNeighbour()
{
    if (CCockpitCam* camera = cockpitCamera()) (camera->*kMove)();
}

void dllShowDefaultPanel()
{
    if (CCockpitCam* camera = cockpitCamera()) camera->GoToMainPanel();
}

} // namespace

void installDLLCameraServices()
{
    SDLLServices& p = providedDLLServices();
    p.dllSelectCamera = &dllSelectCamera;
    p.dllGetCameraTag = &dllGetCameraTag;
    p.dllShowPanel = &dllShowPanel;
    p.dllShowPanelNeighbour1 = &showNeighbour<&CCockpitCam::GoRight>;
    p.dllShowPanelNeighbour2 = &showNeighbour<&CCockpitCam::GoLeft>;
    p.dllShowPanelNeighbour3 = &showNeighbour<&CCockpitCam::GoUp>;
    p.dllShowPanelNeighbour4 = &showNeighbour<&CCockpitCam::GoDown>;
    p.dllShowDefaultPanel = &dllShowDefaultPanel;
}
