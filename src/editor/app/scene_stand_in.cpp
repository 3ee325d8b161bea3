/*
 * Points the 3-D view at the camera object and takes a snapshot of that view for comparison. Both
 * paths prefer the current camera of a model object. Without such a camera, drawing uses the
 * object's own position and a fixed pitch, while the snapshot leaves its eye and view angles at
 * their defaults.
 */
#include "editor/app/scene_stand_in.h"

#include "foundation/geodesy/lat_lon_origin.h"
#include "globe/globe_draw_state.h"
#include "render/pipeline/view_transform.h"
#include "scenery/objects/world_globals.h"
#include "scenery/objects/world_object.h"
#include "scenery/cameras/camera.h"
#include "scenery/objects/model_object.h"

namespace {

// The view's pitch below the horizon: about 13 degrees (65536 to the turn).
constexpr int32_t kViewPitch = 2400;

} // namespace

void setViewFromCameraObject()
{
    if (!gCameraObject || !gLatLon) return;
    // The camera object's current camera places the eye and turns the view;
    // without one the eye is the object itself, looking north and down.
    auto* model = dynamic_cast<CModelObject*>(gCameraObject);
    // An object that is not a model gives a null model here and takes the fallback below, as does
    // a model without a current camera.
    if (const CCamera* camera = model ? model->GetCurrentCamera() : nullptr) {
        const SPosition& eye = camera->GetPosition();
        gLatLon->SetOrigin(eye);
        setGroundEye(eye);
        buildViewMatrix(camera->GetViewPitch(), camera->GetViewBank(), camera->GetViewHeading());
        return;
    }
    const SPosition& eye = gCameraObject->GetPosition();
    gLatLon->SetOrigin(eye);
    setGroundEye(eye);
    buildViewMatrix(kViewPitch, 0, 0);
}

bool SEditorView::operator==(const SEditorView& other) const
{
    // The doubles are compared exactly, so the smallest turn of the object counts as a new view.
    return object == other.object && angles[0] == other.angles[0] && angles[1] == other.angles[1] &&
           angles[2] == other.angles[2] && eye == other.eye && pitch == other.pitch && bank == other.bank &&
           heading == other.heading;
}

SEditorView currentEditorView()
{
    SEditorView view;
    if (!gCameraObject) return view;
    view.object = gCameraObject->GetPosition();
    auto* model = dynamic_cast<CModelObject*>(gCameraObject);
    if (!model) return view;
    const SVector& angles = model->GetAngles();
    view.angles[0] = angles.x;
    view.angles[1] = angles.y;
    view.angles[2] = angles.z;
    // Without a camera the eye fields stay at their defaults; a move of the object still makes the
    // views differ through its position and angles.
    if (const CCamera* camera = model->GetCurrentCamera()) {
        view.eye = camera->GetPosition();
        view.pitch = camera->GetViewPitch();
        view.bank = camera->GetViewBank();
        view.heading = camera->GetViewHeading();
    }
    return view;
}
