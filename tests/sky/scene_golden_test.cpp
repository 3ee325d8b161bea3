// Frames of the sample world drawn by the scene weather through the software
// renderer, compared with golden images: a clear sky, the fog wall under an
// overcast, the white floor above one, a scattered field, and heavy rain.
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
#include "models/artic/artic_model_manager.h"
#include "platform/crt_random.h"
#include "render/images/color_tables.h"
#include "render/pipeline/matrix_stack.h"
#include "render/pipeline/pipeline.h"
#include "render/pipeline/view_transform.h"
#include "render/scene_fixture.h"
#include "scenery/objects/model_services.h"
#include "scenery/objects/world_globals.h"
#include "scenery/objects/world_object.h"
#include "sim/body/simulation_hooks.h"
#include "sim/sample_world.h"
#include "sim/situation.h"
#include "sim/situation_hooks.h"
#include "sim/situation_services.h"
#include "sim/situation_time.h"
#include "sky/effects/draw_last_list.h"
#include "sky/scene/polygon_counter.h"
#include "sky/scene/precipitation.h"
#include "sky/scene/scattered_clouds.h"
#include "sky/scene/scene_hooks.h"
#include "sky/scene/scene_weather.h"
#include "sky/sky/sky.h"
#include "sky/weather/weather.h"

namespace {

using sky_test::kDegreesToEngine;

class SceneGolden : public scene::SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    savedWeather = gWeather;
    gWeather = &fixtureWeather;
    scene = std::make_unique<CSceneWeather>();
    savedGlobeFrameHooks = gGlobeFrameHooks;
    savedScene = gSceneWeather;
    savedGlobeHooks = gGlobeHooks;
    savedSituationHooks = gSituationHooks;
    savedServices = gSituationServiceHooks;
    savedLightHooks = gSituationLightHooks;
    savedFactory = gModelPartFactory;
    savedSimulation = gSimulationHooks;
    CGlobe::BuildLatitudeBands();
    gGlobeDrawState = SGlobeDrawState{};
    gGlobeHooks = SGlobeHooks{};
    gGlobeFrameHooks = SGlobeFrameHooks{};
    gSimulationHooks = SSimulationHooks{};
    gDrawPolygonByKind = drawPolygonByKind;
    installSceneWeather();
    // Placing the eye at a position moves the drawing frame there, as in the program.
    savedViewPositionHook = gSetViewPositionHook;
    savedVertexHook = gSetVertexHook;
    gSetViewPositionHook = &placeFrameEye;
    gSetVertexHook = &setVertexAt;
    std::string error;
    ASSERT_TRUE(writeSampleWorld(root_.string(), &error)) << error;
    gModelPartFactory.createModelManager = &createArticModelManager;
    situation = std::make_unique<CSituation>();
    savedSituation = gSituation;
    gSituation = situation.get();
    // The globe asks the scene drawn here about the overcast.
    gSceneWeather = scene.get();
    gSituation->SetFrameSeconds(0.1f);
    globe = std::make_unique<CGlobe>();
    savedGlobe = gGlobe;
    gGlobe = globe.get();
    clearGlobeDisplayList();
    gPathSwitch = 0;
    savedOrigin = gLatLon->GetOrigin();
    savedCamera = gCameraObject;
    gCameraObject = &camera;
    gSky.LoadStarCatalogue();
    gSky.LoadArt();
    platform::crtSrand(85);
  }
  void TearDown() override {
    gSceneWeather = savedScene;
    scene.reset();
    gCameraObject = savedCamera;
    gSituation = savedSituation;
    // The situation makes a new scene as it resets: the weather still exists.
    situation.reset();
    gWeather = savedWeather;
    gGlobe = savedGlobe;
    globe.reset();
    gAltitudeImageCache.SetDatabase(nullptr);
    gGlobeDrawState = SGlobeDrawState{};
    gLatLon->SetOrigin(savedOrigin);
    gModelEye = {0, 0, 0};
    gPathSwitch = 1;
    gGlobeFrameHooks = savedGlobeFrameHooks;
    gGlobeHooks = savedGlobeHooks;
    gSituationHooks = savedSituationHooks;
    gSituationServiceHooks = savedServices;
    gSituationLightHooks = savedLightHooks;
    gModelPartFactory = savedFactory;
    gSimulationHooks = savedSimulation;
    gSetViewPositionHook = savedViewPositionHook;
    gSetVertexHook = savedVertexHook;
    gRain.SetDropCount(0);
    gSnow.SetFlakeCount(0);
    SceneTest::TearDown();
  }

  // Local noon over the sample point, the eye `height` ft over the ground
  // looking north-west, pitched up by `up` degrees.
  void look(double height, double up) {
    setColorRGB(170, 180, 200);
    SPosition viewer = sampleWorldPoint();
    globe->SetViewerPosition(viewer);
    globe->SetFlags(CGlobe::kPageHalfTiles);
    globe->SetVisibility(52800.0);
    ground = globe->GetElevation(viewer);
    viewer.altitude = ground + height;
    globe->SetViewerPosition(viewer);
    gLatLon->SetOrigin(viewer);
    gLatLon->SetEyePosition(viewer);
    setGroundEye(viewer);
    camera.SetPosition(viewer);
    buildViewMatrix(static_cast<int32_t>(-up * kDegreesToEngine), 0, static_cast<int32_t>(315.0 * kDegreesToEngine));
    CVRKTime time;
    time.SetDate(6, 21, 2001);
    time.SetTime(20, 0, 0, 0);
    gSky.SetJulianDay(time.GetJulianDay());
    gSky.UpdatePositions();
  }

  // The status applied twice (the second frame sees the first frame's
  // layers sorted), then the frame drawn.
  golden::SImage draw(const CWeatherStatus& status) {
    scene->visibility = static_cast<float>(globe->GetVisibility());
    scene->Apply(status, 0.1);
    scene->Apply(status, 0.1);
    // The globe settles on the overcast from one frame to the next: the
    // second frame is the one the eye keeps seeing.
    for (int pass = 0; pass < 2; ++pass) {
      frame(32, 320, 240);
      clearGlobeDisplayList();
      // The situation draws its objects before the scene: the clouds enter
      // the draw-last list.
      for (int i = 0; i < scene->LayerCount(); ++i) {
        if (auto* field = dynamic_cast<CScatteredCloudManager*>(scene->Layer(i))) {
          for (int k = 0; k < field->CloudCount(); ++k) field->Cloud(k)->Draw();
        }
      }
      gLatLon->SetEyePosition(gLatLon->GetOrigin());
      setGroundEye(gLatLon->GetOrigin());
      scene->Draw();
      EXPECT_EQ(gScenePolygonCounter.Depth(), 0);
      EXPECT_EQ(matrixStackDepth(), 0);
    }
    return capture();
  }

  // Heavy rain or snow under a broken deck 3,000 ft up: 400 drops or flakes.
  void heavyPrecipitation(uint32_t weather, const char* goldenName) {
    look(150.0, 0.0);
    CWeatherStatus s = layers({{4, static_cast<float>(ground) + 3000.0f}});
    s.presentWeather[0] = weather;
    s.presentWeatherCount = 1;
    const golden::SImage image = draw(s);
    const bool snow = (weather & kWeatherSnow) != 0;
    ASSERT_EQ(scene->raining, snow ? 0 : 1);
    ASSERT_EQ(scene->snowing, snow ? 1 : 0);
    EXPECT_EQ(snow ? gSnow.GetFlakeCount() : gRain.GetDropCount(), 400);
    EXPECT_EQ(golden::compareWithGolden(goldenName, image, 0, 0, "scene"), "");
  }

  static CWeatherStatus layers(std::initializer_list<std::pair<int, float>> list) {
    CWeatherStatus s;
    for (const auto& [coverage, base] : list) s.AddCloudLayer(coverage, base, 1000.0f, 0);
    return s;
  }

  CWeather fixtureWeather;
  std::unique_ptr<CSceneWeather> scene;
  std::unique_ptr<CGlobe> globe;
  std::unique_ptr<CSituation> situation;
  CWorldObject camera;
  double ground = 0.0;

 private:
  SGlobeFrameHooks savedGlobeFrameHooks;
  SGlobeHooks savedGlobeHooks;
  SSituationHooks savedSituationHooks;
  SSituationServiceHooks savedServices;
  SSituationLightHooks savedLightHooks;
  SModelPartFactory savedFactory;
  SSimulationHooks savedSimulation;
  CWeather* savedWeather = nullptr;
  CGlobe* savedGlobe = nullptr;
  CSceneWeather* savedScene = nullptr;
  SetViewPositionHook savedViewPositionHook = nullptr;
  SetVertexHook savedVertexHook = nullptr;
  CSituation* savedSituation = nullptr;
  CWorldObject* savedCamera = nullptr;
  SPosition savedOrigin;
};

TEST_F(SceneGolden, ClearSky) {
  look(150.0, 5.0);
  const golden::SImage image = draw(CWeatherStatus());
  EXPECT_EQ(scene->skyVisible, 1);
  EXPECT_GT(gScenePolygonCounter.skyPolygons, 16);
  EXPECT_EQ(golden::compareWithGolden("scene_clear", image, 0, 0, "scene"), "");
}

TEST_F(SceneGolden, FogWallUnderAnOvercast) {
  look(150.0, 5.0);
  const golden::SImage image = draw(layers({{5, static_cast<float>(ground) + 1500.0f}}));
  ASSERT_EQ(scene->skyVisible, 0);
  EXPECT_GT(gScenePolygonCounter.skyPolygons, 0);
  EXPECT_FALSE(scene->DrewWhiteFloor());
  EXPECT_EQ(golden::compareWithGolden("scene_fog_wall", image, 0, 0, "scene"), "");
}

TEST_F(SceneGolden, WhiteFloorAboveAnOvercast) {
  look(20000.0, -10.0);
  float lowest = 0.0f;
  float highest = 0.0f;
  globe->GetElevationRange(lowest, highest);
  const golden::SImage image = draw(layers({{5, highest + 2000.0f}}));
  EXPECT_EQ(scene->groundVisible, 0);
  EXPECT_TRUE(scene->DrewWhiteFloor());
  EXPECT_EQ(golden::compareWithGolden("scene_white_floor", image, 0, 0, "scene"), "");
}

TEST_F(SceneGolden, ScatteredField) {
  look(150.0, 8.0);
  const golden::SImage image = draw(layers({{3, 3000.0f}}));
  ASSERT_EQ(scene->LayerCount(), 1);
  EXPECT_GT(gScenePolygonCounter.cloudPolygons, 0);
  EXPECT_EQ(golden::compareWithGolden("scene_scattered", image, 0, 0, "scene"), "");
}

TEST_F(SceneGolden, HeavyRain) { heavyPrecipitation(kWeatherRain | kWeatherHeavy, "scene_heavy_rain"); }

// On the software path the flakes are lines of the same colour as the drops.
TEST_F(SceneGolden, HeavySnow) { heavyPrecipitation(kWeatherSnow | kWeatherHeavy, "scene_heavy_snow"); }

// Two stations 30 miles apart: an overcast at 1,000 ft over the sample
// point, a scattered layer at 3,000 ft to the north. The scene takes the
// weather at the camera.
TEST_F(SceneGolden, TheSceneFollowsTheWeatherAtTheCamera) {
  look(150.0, 5.0);
  CWeather& weather = fixtureWeather;
  const SPosition here = gLatLon->GetOrigin();
  const SPosition there = here.OffsetBy(SVector(0.0, 0.0, 158400.0));
  const struct {
    const char* id;
    SPosition at;
    int coverage;
    float base;
  } stations[] = {{"KAAA", here, 5, 1000.0f}, {"KBBB", there, 3, 3000.0f}};
  for (const auto& station : stations) {
    auto* observation = new CWeatherObservation;
    std::snprintf(observation->status.stationId, sizeof observation->status.stationId, "%s", station.id);
    observation->status.visibility = 10.0f;
    observation->status.AddCloudLayer(station.coverage, station.base, 1000.0f, 0);
    observation->position = station.at;
    observation->hasPosition = true;
    weather.observations.add(observation);
  }
  weather.ReattachAll();
  scene->InitAtCamera();
  ASSERT_EQ(scene->LayerCount(), 1);
  EXPECT_NE(dynamic_cast<CNewCloudLayer*>(scene->Layer(0)), nullptr);
  EXPECT_EQ(scene->skyVisible, 0);
  frame(32, 320, 240);
  scene->Draw();
  // The fog wall's sixteen quads in place of the sky.
  EXPECT_GT(gScenePolygonCounter.skyPolygons, 0);
  EXPECT_LE(gScenePolygonCounter.skyPolygons, 16);

  SPosition north = there;
  north.altitude = camera.GetPosition().altitude;
  camera.SetPosition(north);
  gLatLon->SetOrigin(north);
  // The camera's weather takes its status again after 5 s.
  for (int frame = 0; frame <= 50; ++frame) weather.UpdateAllTimers(0.1f);
  scene->Update();
  ASSERT_EQ(scene->LayerCount(), 1);
  auto* field = dynamic_cast<CScatteredCloudManager*>(scene->Layer(0));
  ASSERT_NE(field, nullptr);
  EXPECT_GT(field->CloudCount(), 0);
  EXPECT_EQ(scene->skyVisible, 1);
  EXPECT_EQ(scene->ReleasedCount(), 0);  // the deck is gone at once
}

TEST_F(SceneGolden, FogCylinderOnlyUnderAnOvercast) {
  look(150.0, 5.0);
  scene->Apply(CWeatherStatus(), 0.1);
  try {
    scene->DrawFogCylinder();
    FAIL() << "no exception";
  } catch (const VRK_BasicException& e) {
    EXPECT_STREQ(e.getMessage(), "DrawFogCylinder is only for overcast days");
    EXPECT_STREQ(e.getUserMessageText(), "An internal error has occurred.");
  }
}

}  // namespace
