/*
 * Connects the scene weather to its callers through tables of function pointers. Hooks that are
 * handed the service pointer cast it back with sceneOf; those of the globe get no pointer and go
 * through gSceneWeather, which createScene sets and destroyScene clears. The table has to be
 * filled before the situation creates its services, since creation itself goes through it.
 */
#include "sky/scene/scene_hooks.h"

#include <new>

#include "foundation/objects/type_registry.h"
#include "globe/globe.h"
#include "globe/globe_draw_state.h"
#include "sim/situation_hooks.h"
#include "sim/situation_services.h"
#include "sim/situation_time.h"
#include "sky/scene/cloud_models.h"
#include "sky/scene/polygon_counter.h"
#include "sky/scene/scene_weather.h"

namespace {

CSceneWeather* sceneOf(void* service) { return static_cast<CSceneWeather*>(service); }

// A failed allocation returns null and leaves gSceneWeather unchanged.
void* createScene()
{
  auto* scene = new (std::nothrow) CSceneWeather;
  if (scene) gSceneWeather = scene;
  return scene;
}

// The global is cleared before the delete, and only if it still points to this scene, so a newer
// scene stays reachable.
void destroyScene(void* service)
{
  if (gSceneWeather == service) gSceneWeather = nullptr;
  delete sceneOf(service);
}

}  // namespace

void installSceneWeather()
{
  SSituationService& entry = gSituationServiceHooks[ESituationService::kSceneWeather];
  entry.create = &createScene;
  entry.destroy = &destroyScene;
  entry.update = [](void* scene) { sceneOf(scene)->Update(); };
  entry.addFiles = [](void* scene, StringList& files) { sceneOf(scene)->CollectArtFiles(files); };

  gSituationHooks.drawSceneWeather = [](void* scene) { sceneOf(scene)->Draw(); };
  gSituationHooks.sceneWeatherFrame = [](void* scene) { sceneOf(scene)->UpdateLightning(); };
  // The position passed in is ignored; the scene starts from the camera.
  gSituationHooks.sceneWeatherAt = [](void* scene, const SPosition&) { sceneOf(scene)->InitAtCamera(); };

  // The light may ask without a scene: the answers are then false here and 0.0 below.
  gSituationLightHooks.overcastAbove = [](void* scene) { return scene && sceneOf(scene)->skyVisible == 0; };
  gSituationLightHooks.cloudProximity = [](void* scene) -> double {
    return scene ? sceneOf(scene)->undercastCloseness : 0.0;
  };

  // The height is written only when the answer is true; on false the caller's value stays
  // untouched.
  gGlobeFrameHooks.solidOvercast = [](double& heightFeet) {
    if (!gSceneWeather || !gSceneWeather->hasOvercast) return false;
    heightFeet = gSceneWeather->overcastAltitude;
    return true;
  };
  // The globe passes the band's top first.
  gGlobeFrameHooks.hiddenByOvercast = [](double top, double bottom) {
    return gSceneWeather && gSceneWeather->IsHiddenByOvercast(bottom, top);
  };
  gGlobeFrameHooks.countObjectPolygons = [](bool begin) {
    if (begin) gScenePolygonCounter.Begin();
    else gScenePolygonCounter.EndObjects();
  };
  gGlobeHooks.groundFog = [](double& heightFeet) {
    if (!gSceneWeather || !gSceneWeather->groundFog) return false;
    heightFeet = gSceneWeather->groundFogHeight;
    return true;
  };
  gGlobeHooks.countDetailPolygons = [](bool begin) {
    if (begin) gScenePolygonCounter.Begin();
    else gScenePolygonCounter.EndDetailTiles();
  };

  // The tags given here are what the object factory uses to find the class to create.
  setTypeCreator(STag('modl'), STag('sctr'), &CScatteredCloudModel::Create);
  setTypeCreator(STag('modl'), STag(kTesselCloudTag), &CTesselCloudModel::Create);
}
