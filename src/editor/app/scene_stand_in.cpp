#include "editor/app/scene_stand_in.h"

#include "foundation/geodesy/lat_lon_origin.h"
#include "globe/globe.h"
#include "globe/globe_draw_state.h"
#include "render/pipeline/view_transform.h"
#include "render/draw2d/draw2d.h"
#include "render/video/frame_bridge.h"
#include "scenery/objects/world_globals.h"
#include "shell/startup/settings.h"
#include "scenery/objects/world_object.h"
#include "scenery/cameras/camera.h"
#include "scenery/objects/model_object.h"
#include "sim/situation_hooks.h"
#include "sim/situation_services.h"
#include "sky/effects/draw_last_list.h"
#include "sky/sky/sky.h"

namespace {

// The view's pitch below the horizon: about 13 degrees (65536 to the turn).
constexpr int32_t kViewPitch = 2400;

// The scene weather's object: nothing of its own yet.
int gSceneWeather = 0;

} // namespace

void installSceneStandIn()
{
    SSituationService& entry = gSituationServiceHooks[ESituationService::kSceneWeather];
    entry.create = []() -> void* { return &gSceneWeather; };
    // The main window is the whole frame.
    gSituationHooks.drawSceneWeather = [](void*) {
        if (!gGlobe || !gCameraObject) return;
        // The sky first, at infinite distance behind the world.
        gSky.SetSkyMode(showDistantClouds ? 5 : 1);
        gSky.Draw();
        gGlobe->Draw();
        gGlobe->DrawDistantTerrain();
        // Translucent things after everything opaque, then the sun's flare.
        gDrawLastList.Flush();
        if (useLensFlare) gSky.DrawSunFlare();
    };
}

void setViewFromCameraObject()
{
    if (!gCameraObject || !gLatLon) return;
    // The camera object's current camera places the eye and turns the view;
    // without one the eye is the object itself, looking north and down.
    auto* model = dynamic_cast<CModelObject*>(gCameraObject);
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
