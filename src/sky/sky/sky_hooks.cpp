#include "sky/sky/sky_hooks.h"

#include "sim/situation_hooks.h"
#include "sim/situation_time.h"
#include "sky/sky/sky.h"
#include "sky/effects/effects_hooks.h"

void installSkyHooks()
{
  // Particles, ground shadows and reflections come with the sky.
  installEffects();
  gSituationLightHooks.skySetJulianDate = [](double julianDate) {
    gSky.SetJulianDay(julianDate);
    gSky.UpdatePositions();
  };
  gSituationHooks.loadSky = [](CSituation&) { gSky.LoadArt(); };
  gSituationHooks.loadStarCatalogue = [](const char* name) { gSky.ReadStarCatalogue(name); };
  gSituationHooks.collectSkyFiles = [](StringList& files) { gSky.CollectArtFiles(files); };
  gSituationHooks.sunAt = [](int32_t x, int32_t y, double& km) { return gSky.HitSun(x, y, &km) != 0; };
  gSituationHooks.moonAt = [](int32_t x, int32_t y, double& km) { return gSky.HitMoon(x, y, &km) != 0; };
  gSituationHooks.starAt = [](int32_t x, int32_t y) -> const char* {
    const SStar* star = gSky.FindStarAt(x, y);
    return star ? star->name : nullptr;
  };
}
