#include "sky/sky/sky_hooks.h"

#include "sim/situation_hooks.h"
#include "sim/situation_time.h"
#include "sky/sky/sky.h"

void installSkyHooks()
{
  gSituationLightHooks.skySetJulianDate = [](double julianDate) {
    gSky.SetJulianDay(julianDate);
    gSky.UpdatePositions();
  };
  gSituationHooks.loadSky = [](CSituation&) { gSky.LoadArt(); };
  gSituationHooks.loadStarCatalogue = [](const char* name) { gSky.ReadStarCatalogue(name); };
  gSituationHooks.collectSkyFiles = [](StringList& files) { gSky.CollectArtFiles(files); };
}
