/*
 * Installs the sky hooks and drives the global gSky through the lighting hook alone, with the
 * global hooks and origin saved before and put back after.
 */
#include <gtest/gtest.h>

#include "foundation/geodesy/lat_lon_origin.h"
#include "sim/situation_hooks.h"
#include "sim/situation_time.h"
#include "sky/sky/celestial_ephemeris.h"
#include "sky/sky/sky.h"
#include "sky/sky/sky_hooks.h"

namespace {

TEST(SkyHooks, TheLightingUpdateMovesTheSky)
{
  const SSituationLightHooks saved = gSituationLightHooks;
  const SSituationHooks savedSituation = gSituationHooks;
  const SPosition origin = gLatLon->GetOrigin();
  gLatLon->SetOrigin(SPosition(47.45 * 3600.0, -122.31 * 3600.0, 0.0));
  installSkyHooks();
  ASSERT_NE(gSituationLightHooks.skySetJulianDate, nullptr);
  EXPECT_NE(gSituationHooks.loadStarCatalogue, nullptr);
  EXPECT_NE(gSituationHooks.loadSky, nullptr);
  EXPECT_NE(gSituationHooks.collectSkyFiles, nullptr);
  // One call must both store the day and update the positions, as no UpdatePositions follows.
  gSituationLightHooks.skySetJulianDate(2451545.0);
  EXPECT_EQ(gSky.mJulianDay, 2451545.0);
  // The angle is the one for longitude 0, although the origin lies 122 degrees west.
  EXPECT_NEAR(gSky.mMeanSiderealAngle, 280.46061837 * ephemeris::kDegToRad, 1e-9);
  // Seattle at 4 a.m. local time in January: the sun is down.
  EXPECT_LT(gSky.mSunAltitude, 0.0);
  EXPECT_NE(gSky.mSunLightVector.y, 0.0);
  gSituationLightHooks = saved;
  gSituationHooks = savedSituation;
  gLatLon->SetOrigin(origin);
}

}  // namespace
