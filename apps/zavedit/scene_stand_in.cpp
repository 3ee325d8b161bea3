#include "scene_stand_in.h"

#include "foundation/geodesy/lat_lon_origin.h"
#include "globe/globe.h"
#include "globe/globe_draw_state.h"
#include "render/pipeline/view_transform.h"
#include "render/draw2d/draw2d.h"
#include "render/video/frame_bridge.h"
#include "scenery/objects/world_globals.h"
#include "shell/startup/settings.h"
#include "scenery/objects/world_object.h"
#include "sim/situation_hooks.h"
#include "sim/situation_services.h"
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
    };
}

void setViewFromCameraObject()
{
    if (!gCameraObject || !gLatLon) return;
    const SPosition& eye = gCameraObject->GetPosition();
    gLatLon->SetOrigin(eye);
    setGroundEye(eye);
    buildViewMatrix(kViewPitch, 0, 0);
}
