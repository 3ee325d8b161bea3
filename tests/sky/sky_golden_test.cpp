// Frames of the sample world with its sky at four times, drawn through the
// software renderer and compared with golden images: local noon (looking up
// towards the sun, with its flare), dusk, midnight with stars, and a night
// with the moon up. Each is drawn again without the sky: every ground pixel
// is the same, because the sky leaves the eye where it found it.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine_angles.h"
#include "foundation/geodesy/lat_lon_origin.h"
#include "foundation/time/vrk_time.h"
#include "globe/altitude_image_cache.h"
#include "globe/globe.h"
#include "globe/globe_draw_state.h"
#include "globe/ground_polygon.h"
#include "render/pipeline/matrix_stack.h"
#include "render/pipeline/pipeline.h"
#include "render/pipeline/view_transform.h"
#include "render/images/color_tables.h"
#include "render/scene_fixture.h"
#include "sim/sample_world.h"
#include "sky/sky/sky.h"

namespace {

using sky_test::kDegreesToEngine;

class SkyGolden : public scene::SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    CGlobe::BuildLatitudeBands();
    gGlobeDrawState = SGlobeDrawState{};
    gGlobeHooks = SGlobeHooks{};
    gGlobeFrameHooks = SGlobeFrameHooks{};
    gDrawPolygonByKind = drawPolygonByKind;
    std::string error;
    ASSERT_TRUE(writeSampleWorld(root_.string(), &error)) << error;
    globe = std::make_unique<CGlobe>();
    clearGlobeDisplayList();
    // Vertex colours light the dome, as in the program.
    gPathSwitch = 0;
    savedOrigin = gLatLon->GetOrigin();
    sky = std::make_unique<CSky>();
    sky->LoadStarCatalogue();
    sky->LoadArt();
  }
  void TearDown() override {
    sky.reset();
    globe.reset();
    gAltitudeImageCache.SetDatabase(nullptr);
    gGlobeDrawState = SGlobeDrawState{};
    gLatLon->SetOrigin(savedOrigin);
    gModelEye = {0, 0, 0};
    gPathSwitch = 1;
    SceneTest::TearDown();
  }

  // The sky at a UTC time over the sample point, the view from 150 ft above
  // the ground looking along an azimuth, pitched up by `up` degrees.
  void look(int year, int month, int day, int hour, int minute, double azimuth, double up) {
    setColorRGB(170, 180, 200);
    SPosition viewer = sampleWorldPoint();
    globe->SetViewerPosition(viewer);
    globe->SetFlags(CGlobe::kPageHalfTiles);
    globe->SetVisibility(52800.0);
    viewer.altitude = globe->GetElevation(viewer) + 150.0;
    globe->SetViewerPosition(viewer);
    gLatLon->SetOrigin(viewer);
    setGroundEye(viewer);
    buildViewMatrix(static_cast<int32_t>(-up * kDegreesToEngine), 0,
                    static_cast<int32_t>(azimuth * kDegreesToEngine));
    CVRKTime time;
    time.SetDate(month, day, year);
    time.SetTime(hour, minute, 0, 0);
    sky->SetJulianDay(time.GetJulianDay());
    sky->UpdatePositions();
    sky->SetSkyMode(1);
  }

  golden::SImage draw(bool withSky, bool withFlare = true) {
    frame(32, 320, 240);
    const SIntVector eye = gModelEye;
    if (withSky) sky->Draw();
    EXPECT_EQ(gModelEye.x, eye.x);
    EXPECT_EQ(gModelEye.y, eye.y);
    EXPECT_EQ(gModelEye.z, eye.z);
    EXPECT_EQ(matrixStackDepth(), 0);
    globe->Draw();
    globe->DrawDistantTerrain();
    if (withSky && withFlare) sky->DrawSunFlare();
    return capture();
  }

  // Draws without and with the sky: the ground is the same, the golden
  // frame holds the rest.
  void expectFrame(const std::string& name) {
    const golden::SImage ground = draw(false);
    const golden::SImage withSky = draw(true, false);
    size_t groundPixels = 0;
    size_t changed = 0;
    for (size_t i = 0; i < ground.rgb.size(); i += 3) {
      if (ground.rgb[i] == 0 && ground.rgb[i + 1] == 0 && ground.rgb[i + 2] == 0) continue;
      ++groundPixels;
      if (ground.rgb[i] != withSky.rgb[i] || ground.rgb[i + 1] != withSky.rgb[i + 1] ||
          ground.rgb[i + 2] != withSky.rgb[i + 2])
        ++changed;
    }
    EXPECT_GT(groundPixels, ground.rgb.size() / 3 / 8);
    EXPECT_EQ(changed, 0u);
    EXPECT_EQ(golden::compareWithGolden("../sky/" + name, draw(true)), "");
  }

  std::unique_ptr<CGlobe> globe;
  std::unique_ptr<CSky> sky;
  SPosition savedOrigin;
};

TEST_F(SkyGolden, NoonLookingUpToTheSun) {
  // New Year's day at local noon: the sun stands 29.5 degrees high in the south.
  look(2001, 1, 1, 20, 10, 179.2, 18.0);
  EXPECT_NEAR(sky->mSunAltitude * 57.29577951, 29.5, 0.1);
  draw(true);
  EXPECT_EQ(sky->mSunOnScreen, 1);
  double km = 0.0;
  EXPECT_EQ(sky->HitSun((sky->mSunRect[0] + sky->mSunRect[2]) / 2, (sky->mSunRect[1] + sky->mSunRect[3]) / 2, &km),
            1);
  EXPECT_NEAR(km, 147.1e6, 0.1e6);
  expectFrame("noon");
}

TEST_F(SkyGolden, Dusk) {
  // Midsummer, a quarter of an hour after sunset, looking west-north-west.
  look(2000, 6, 22, 3, 50, 303.0, 5.0);
  EXPECT_LT(sky->mSunAltitude, 0.0);
  expectFrame("dusk");
}

TEST_F(SkyGolden, MidnightWithStars) {
  // A new moon in midsummer: Scorpius over the southern horizon.
  look(2000, 7, 1, 7, 0, 180.0, 20.0);
  draw(true);
  int visible = 0;
  for (int i = 0; i < sky->mStarCount; ++i) visible += sky->mStars[i].visible;
  EXPECT_GT(visible, 3);
  expectFrame("midnight_stars");
}

TEST_F(SkyGolden, NightWithTheMoonUp) {
  // A waxing gibbous moon 38 degrees up in the south-west.
  look(2000, 6, 10, 6, 0, 238.0, 25.0);
  EXPECT_NEAR(sky->mIlluminatedFraction, 0.62, 0.01);
  draw(true);
  EXPECT_EQ(sky->mMoonOnScreen, 1);
  double km = 0.0;
  EXPECT_EQ(sky->HitMoon((sky->mMoonRect[0] + sky->mMoonRect[2]) / 2, (sky->mMoonRect[1] + sky->mMoonRect[3]) / 2, &km),
            1);
  EXPECT_GT(km, 356000.0);
  EXPECT_LT(km, 407000.0);
  expectFrame("moon_night");
}

}  // namespace
