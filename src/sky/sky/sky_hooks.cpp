#include "sky/sky/sky_hooks.h"

#include "globe/globe_draw_state.h"
#include "scenery/objects/model_object.h"
#include "scenery/objects/world_globals.h"
#include "sim/situation.h"
#include "sim/situation_hooks.h"
#include "sim/situation_time.h"
#include "sky/effects/effects_hooks.h"
#include "sky/effects/lens_flare.h"
#include "sky/scene/scene_weather.h"
#include "sky/sky/sky.h"

namespace {

// The sun's altitude (radians) below which dusk ends and night begins.
constexpr double kNightSunAltitude = -6.0 * 3.14159265358979323846 / 180.0;

}  // namespace

int32_t skyLightState()
{
  // A situation that is not in daylight decides; in daylight the sun does,
  // so that the ground takes its night textures once the sun has set.
  const int32_t phase = gSituation ? gSituation->GetDayPhase() : 1;
  if (phase != 1) return phase;
  if (gSky.mSunAltitude >= 0.0) return 1;
  return gSky.mSunAltitude >= kNightSunAltitude ? 2 : 3;
}

CWorldObject* flareLeftOutObject()
{
  // Seen from inside the user's own vehicle, the vehicle does not hide the sun.
  const auto* camera = dynamic_cast<const CModelObject*>(gCameraObject);
  if (!gSituation || !camera || !camera->IsInteriorView()) return nullptr;
  return gSituation->FindControlled();
}

void installSkyHooks()
{
  // Particles, ground shadows and reflections come with the sky.
  installEffects();
  gSituationLightHooks.skySetJulianDate = [](double julianDate) {
    gSky.SetJulianDay(julianDate);
    gSky.UpdatePositions();
  };
  gSituationHooks.loadSky = [](CSituation&) { gSky.LoadArt(); };
  gGlobeHooks.lightState = &skyLightState;
  gLensFlareHooks.leftOutOfLineTest = &flareLeftOutObject;
  gLensFlareHooks.hazeFactor = [](const SPosition& from, const SPosition& to) {
    return gSceneWeather ? static_cast<float>(gSceneWeather->HazeFactor(from, to)) : 1.0f;
  };
  gSituationHooks.loadStarCatalogue = [](const char* name) { gSky.ReadStarCatalogue(name); };
  gSituationHooks.collectSkyFiles = [](StringList& files) { gSky.CollectArtFiles(files); };
  gSituationHooks.sunAt = [](int32_t x, int32_t y, double& km) { return gSky.HitSun(x, y, &km) != 0; };
  gSituationHooks.moonAt = [](int32_t x, int32_t y, double& km) { return gSky.HitMoon(x, y, &km) != 0; };
  gSituationHooks.starAt = [](int32_t x, int32_t y) -> const char* {
    const SStar* star = gSky.FindStarAt(x, y);
    return star ? star->name : nullptr;
  };
}
