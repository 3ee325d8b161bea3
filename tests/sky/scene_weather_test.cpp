// The scene's weather: how a weather status becomes cloud layer objects, what
// hides the sky and the ground, the visibility stepping toward the weather's,
// rain and snow reaching the camera, and the scattered fields with their
// clouds fading in and out.
#include <gtest/gtest.h>

#include <memory>
#include <cmath>
#include <set>
#include <cstring>

#include "foundation/errors/vrk_exception.h"
#include "foundation/geodesy/lat_lon_origin.h"
#include "models/artic/artic_model_manager.h"
#include "platform/crt_random.h"
#include "scenery/objects/model_services.h"
#include "scenery/objects/world_globals.h"
#include "scenery/objects/world_object.h"
#include "sim/body/simulation_hooks.h"
#include "sim/situation.h"
#include "sim/situation_hooks.h"
#include "sim/situation_services.h"
#include "sky/scene/cloud_layer.h"
#include "sky/scene/cloud_models.h"
#include "sky/scene/precipitation.h"
#include "sky/scene/scattered_clouds.h"
#include "sky/scene/scene_weather.h"
#include "sky/weather/weather.h"
#include "globe/globe.h"
#include "globe/globe_draw_state.h"
#include "render/pipeline/view_transform.h"
#include "sim/situation_time.h"
#include "sky/effects/lens_flare.h"
#include "models/shared/model_hooks.h"
#include "sim/vehicle/vehicle_lights.h"
#include "sky/scene/scene_hooks.h"
#include "sky/sky/sky_hooks.h"

namespace {

// Near the equator, where flat-earth offsets keep their lengths.
const SPosition kEye(10.0, 300000.0, 1000.0);

// Gives each test its own weather, scene, situation and camera in place of the program's globals,
// with the eye at 1,000 ft. The situation runs without hooks, so a test sees only the services it
// installs itself.
class SceneWeatherTest : public ::testing::Test {
 protected:
  // The hook tables are copied here, before SetUp empties them; TearDown puts these copies back.
  SceneWeatherTest()
      : savedFactory(gModelPartFactory), savedSimulation(gSimulationHooks), savedHooks(gSituationHooks),
        savedServices(gSituationServiceHooks) {}

  void SetUp() override {
    savedWeather = gWeather;
    gWeather = &weather;
    scene = std::make_unique<CSceneWeather>();
    // The tables are emptied before the situation is made, so that its constructor cannot call
    // into services another test left behind.
    gSituationHooks = SSituationHooks();
    gSituationServiceHooks = SSituationServiceHooks();
    gSimulationHooks = SSimulationHooks();
    gModelPartFactory.createModelManager = &createArticModelManager;
    situation = std::make_unique<CSituation>();
    savedSituation = gSituation;
    gSituation = situation.get();
    // A cloud field's Update takes no time argument, unlike Apply, so the frame length has to
    // stand in the situation.
    gSituation->SetFrameSeconds(0.1f);
    savedOrigin = gLatLon->GetOrigin();
    // Drawing origin and camera share kEye, so offsets measured from kEye are also offsets from
    // the eye.
    gLatLon->SetOrigin(kEye);
    camera.SetPosition(kEye);
    savedCamera = gCameraObject;
    gCameraObject = &camera;
    // Cloud places are drawn at random; a fixed seed makes each run of a test repeat the same
    // ones.
    platform::crtSrand(85);
  }
  void TearDown() override {
    // The scene goes first, while the weather, camera and situation it was used with are still in
    // place. The situation is destroyed further down, before the program's hooks return.
    scene.reset();
    gWeather = savedWeather;
    gCameraObject = savedCamera;
    gSituation = savedSituation;
    situation.reset();
    gLatLon->SetOrigin(savedOrigin);
    gModelPartFactory = savedFactory;
    gSimulationHooks = savedSimulation;
    gSituationHooks = savedHooks;
    gSituationServiceHooks = savedServices;
  }

  void apply(const CWeatherStatus& s, double seconds = 0.1) { scene->Apply(s, seconds); }
  // Each pair is a coverage and a base in feet: 2 is few, 3 scattered, 4 broken and 5 overcast.
  // The thickness is 1,000 ft throughout.
  static CWeatherStatus layersOf(std::initializer_list<std::pair<int, float>> layers) {
    CWeatherStatus s;
    for (const auto& [coverage, base] : layers) s.AddCloudLayer(coverage, base, 1000.0f, 0);
    return s;
  }

  CWeather weather;
  std::unique_ptr<CSceneWeather> scene;
  std::unique_ptr<CSituation> situation;
  CWorldObject camera;

 private:
  CWeather* savedWeather = nullptr;
  SModelPartFactory savedFactory;
  SSimulationHooks savedSimulation;
  SSituationHooks savedHooks;
  SSituationServiceHooks savedServices;
  CSituation* savedSituation = nullptr;
  CWorldObject* savedCamera = nullptr;
  SPosition savedOrigin;
};

TEST_F(SceneWeatherTest, LowVisibilityBringsAnOvercast) {
  CWeatherStatus s;
  // Visibility in a status is in miles, whereas the scene's own visibility is in feet.
  s.visibility = 3.0f;
  apply(s);
  ASSERT_EQ(scene->status.GetCloudLayerCount(), 1);
  const SCloudLayer& layer = scene->status.cloudLayers[0];
  EXPECT_EQ(layer.coverage, 5);
  EXPECT_FLOAT_EQ(layer.base, 5000.0f);  // the horizon is at 0 without a globe
  EXPECT_FLOAT_EQ(layer.thickness, 2000.0f);
  ASSERT_EQ(scene->LayerCount(), 1);
  EXPECT_NE(dynamic_cast<CNewCloudLayer*>(scene->Layer(0)), nullptr);
  EXPECT_EQ(scene->hasOvercast, 1);
  // An overcast lies 1,600 ft above its reported base: 5,000 + 1,600 = 6,600. The altitudes in the
  // later tests follow the same sum, such as 400 giving 2,000.
  EXPECT_FLOAT_EQ(scene->overcastAltitude, 6600.0f);

  // Four miles need no overcast; neither does a status that has one.
  s.visibility = 4.0f;
  // A new scene is used because the first one already carries the overcast added for three miles.
  CSceneWeather other;
  other.Apply(s, 0.1);
  EXPECT_EQ(other.status.GetCloudLayerCount(), 0);
}

TEST_F(SceneWeatherTest, OfTwoEqualBasesTheLaterRemains) {
  // The broken layer at 3,000 ft gives way to the overcast listed after it, so two of the three
  // layers are left and the one at 9,000 ft moves up to index 1.
  apply(layersOf({{4, 3000.0f}, {5, 3000.0f}, {4, 9000.0f}}));
  ASSERT_EQ(scene->LayerCount(), 2);
  EXPECT_EQ(scene->Layer(0)->GetType(), 5);
  EXPECT_DOUBLE_EQ(scene->Layer(1)->GetBaseAltitude(), 9000.0);
}

TEST_F(SceneWeatherTest, NearLayersAreRetypedFarOnesReplaced) {
  apply(layersOf({{3, 3000.0f}}));
  CCloudLayer* first = scene->Layer(0);
  ASSERT_NE(dynamic_cast<CScatteredCloudManager*>(first), nullptr);
  // Few and scattered are the same class of layer, and 80 ft is near enough, so the object is kept
  // and only its type changes.
  apply(layersOf({{2, 3080.0f}}));
  EXPECT_EQ(scene->Layer(0), first);
  EXPECT_EQ(first->GetType(), 2);
  EXPECT_EQ(scene->ReleasedCount(), 0);
  // Retyping left the layer's base at 3,000 ft. The new base is therefore 120 ft away, not 40 ft
  // from the last status, and the field is replaced.
  apply(layersOf({{2, 3120.0f}}));
  ASSERT_EQ(scene->LayerCount(), 1);
  // Comparing pointers is sound here because the old field still exists among the released ones,
  // so the new field cannot have taken its address.
  EXPECT_NE(scene->Layer(0), first);
  EXPECT_DOUBLE_EQ(scene->Layer(0)->GetBaseAltitude(), 3120.0);
  EXPECT_EQ(scene->ReleasedCount(), 1);  // fading out
  // Broken meets overcast: retyped; broken meets scattered: replaced.
  apply(layersOf({{4, 6000.0f}}));
  CCloudLayer* deck = scene->Layer(0);
  apply(layersOf({{5, 6050.0f}}));
  EXPECT_EQ(scene->Layer(0), deck);
  EXPECT_EQ(deck->GetType(), 5);
  apply(layersOf({{3, 6050.0f}}));
  EXPECT_NE(dynamic_cast<CScatteredCloudManager*>(scene->Layer(0)), nullptr);
}

// Ten layers, as a 'wthr' status may hold them, each find a slot.
TEST_F(SceneWeatherTest, TenLayersApplyWhole) {
  CWeatherStatus s;
  // Coverage alternates between broken and overcast, and the bases run from 2,000 to 11,000 ft.
  // With 1,000 ft between neighbours, no layer is close enough to another to be merged or dropped.
  for (int i = 0; i < MAX_CLOUD_LAYERS; ++i) s.AddCloudLayer(4 + i % 2, 2000.0f + 1000.0f * i, 500.0f, 0);
  ASSERT_EQ(s.GetCloudLayerCount(), 10);
  apply(s);
  ASSERT_EQ(scene->LayerCount(), 10);
  for (int i = 0; i < 10; ++i) EXPECT_DOUBLE_EQ(scene->Layer(i)->GetBaseAltitude(), 2000.0 + 1000.0 * i);
}

TEST_F(SceneWeatherTest, WhatHidesTheSkyAndTheGround) {
  // An overcast at 400 ft lies at 2,000 ft, over the camera at 1,000 ft.
  apply(layersOf({{5, 400.0f}}));
  EXPECT_EQ(scene->skyVisible, 0);
  EXPECT_EQ(scene->groundVisible, 1);
  EXPECT_EQ(scene->undercastCloseness, 0.0f);
  // A second one at -2,000 ft lies at -400 ft, 100 ft under the camera: close.
  camera.SetPosition(SPosition(kEye.latitude, kEye.longitude.value(), -300.0));
  // Apply judges the layers against the camera's altitude at the time of the call, so the camera
  // moves first. At -300 ft it now sits between decks lying at -400 and 2,000 ft, and loses both
  // sky and ground.
  apply(layersOf({{5, 400.0f}, {5, -2000.0f}}));
  EXPECT_EQ(scene->skyVisible, 0);
  EXPECT_EQ(scene->groundVisible, 0);
  EXPECT_NEAR(scene->undercastCloseness, 0.8, 1e-6);
  // A band of altitudes is hidden only when all of it lies beyond a deck. From 1,000 to 3,000 ft
  // it crosses the upper one at 2,000 ft and stays visible. For the lower deck, a top at -2,100
  // ft, under the base of -2,000 ft, is hidden, but a top at -1,000 ft is not, although the deck
  // itself lies at -400 ft.
  struct Band {
    double minimum, maximum;
    bool hidden;
  } bands[] = {{2100.0, 3000.0, true}, {1000.0, 3000.0, false}, {-3000.0, -2100.0, true}, {-3000.0, -1000.0, false}};
  for (const Band& b : bands) EXPECT_EQ(scene->IsHiddenByOvercast(b.minimum, b.maximum), b.hidden) << b.minimum;

  // Broken layers let the eye through: nothing is hidden.
  apply(layersOf({{4, 400.0f}, {4, -2000.0f}}));
  EXPECT_EQ(scene->skyVisible, 1);
  EXPECT_EQ(scene->groundVisible, 1);
  for (const Band& b : bands) EXPECT_FALSE(scene->IsHiddenByOvercast(b.minimum, b.maximum));
}

TEST_F(SceneWeatherTest, WhiteFloorOnlyWhenTheOvercastLeavesTheGround) {
  camera.SetPosition(SPosition(kEye.latitude, kEye.longitude.value(), 12000.0));
  apply(layersOf({{5, 3400.0f}}));  // lies at 5,000 ft
  // The floor is white unless the terrain pierces the overcast, that is unless lowest < 5,000 <
  // highest. Touching it from either side does not count: 0 to 5,000 and 5,000 to 8,000 are white,
  // 4,000 to 6,000 is not.
  struct Case {
    float lowest, highest;
    bool white;
  } cases[] = {{0.0f, 4000.0f, true}, {0.0f, 5000.0f, true}, {4000.0f, 6000.0f, false}, {5000.0f, 8000.0f, true},
               {6000.0f, 8000.0f, true}};
  for (const Case& c : cases) EXPECT_EQ(scene->WhiteFloorLayer(c.lowest, c.highest) >= 0, c.white) << c.lowest;
  // Below the overcast there is no floor.
  camera.SetPosition(SPosition(kEye.latitude, kEye.longitude.value(), 4000.0));
  // The camera moved without a new Apply, so the layers have to be classified again before the
  // floor is asked for. WhiteFloorLayer returns a layer index, and -1 when there is none.
  scene->Classify();
  EXPECT_EQ(scene->WhiteFloorLayer(0.0f, 100.0f), -1);
}

TEST_F(SceneWeatherTest, VisibilityStepsTowardTheWeather) {
  CWeatherStatus s;
  // One mile makes the target 5,280 ft. From 52,800 ft, each Apply of 0.1 s takes off 150 ft.
  s.visibility = 1.0f;
  scene->visibility = 52800.0f;
  apply(s, 0.1);
  EXPECT_FLOAT_EQ(scene->visibility, 52650.0f);
  apply(s, 0.1);
  EXPECT_FLOAT_EQ(scene->visibility, 52500.0f);
  // Only 20 ft remain, less than the 150 ft step, so the value lands on 5,280 and does not
  // overshoot to 5,150.
  scene->visibility = 5300.0f;  // closer than a step: the target at once
  apply(s, 0.1);
  EXPECT_FLOAT_EQ(scene->visibility, 5280.0f);
}

TEST_F(SceneWeatherTest, RainUnderADeckByIntensity) {
  // The intensity sets the number of drops. Rain in the vicinity counts as light rain, and drizzle
  // without an intensity has the lowest count.
  struct Case {
    uint32_t word;
    int drops;
  } cases[] = {
      {kWeatherRain | kWeatherHeavy, 400},    {kWeatherRain | kWeatherModerate, 300},
      {kWeatherRain | kWeatherLight, 250},    {kWeatherRain | kWeatherVicinity, 250},
      {kWeatherDrizzle, 150},
  };
  for (const Case& c : cases) {
    // gRain is shared by the whole program, so its count is cleared to keep one case from passing
    // on the drops of the one before.
    gRain.SetDropCount(0);
    // The layer is part of the condition: the rain falls from a deck above the camera, which is at
    // 1,000 ft here.
    CWeatherStatus s = layersOf({{4, 3000.0f}});
    s.presentWeather[0] = c.word;
    s.presentWeatherCount = 1;
    apply(s);
    EXPECT_EQ(scene->raining, 1);
    EXPECT_EQ(scene->snowing, 0);
    EXPECT_EQ(gRain.GetDropCount(), c.drops) << std::hex << c.word;
  }
  // Above the layer no rain reaches the camera; nor under something solid.
  CWeatherStatus s = layersOf({{4, 3000.0f}});
  s.presentWeather[0] = kWeatherRain | kWeatherHeavy;
  s.presentWeatherCount = 1;
  camera.SetPosition(SPosition(kEye.latitude, kEye.longitude.value(), 4200.0));
  apply(s);
  EXPECT_EQ(scene->raining, 0);
  camera.SetPosition(kEye);
  // Stands in for the world's line test and reports something solid halfway along. It answers only
  // to mask 250, so a query with another mask would leave the rain on and fail the check.
  gSimulationHooks.pick = [](const SPosition&, const SPosition&, int32_t mask, SPickHit& hit, CWorldObject*, int) {
    hit.fraction = 0.5;
    return mask == 250 ? 1 : 0;
  };
  apply(s);
  EXPECT_EQ(scene->raining, 0);
}

// The sun flare, through the hooks the sky installs, sees the scene's
// layers: an overcast between the eye and the sun puts it out, one below the
// eye does not, a broken deck dims it.
TEST_F(SceneWeatherTest, TheSunFlareIsDimmedByTheLayersOnItsLine) {
  // The fixture does not save these tables or gSceneWeather, so the test keeps its own copies and
  // puts them back at the end.
  const SLensFlareHooks savedFlare = gLensFlareHooks;
  const SGlobeHooks savedGlobe = gGlobeHooks;
  const SSituationLightHooks savedLight = gSituationLightHooks;
  const auto savedModelHooks = gModelHooks;
  const auto savedVehicleLights = gVehicleLightSceneHooks;
  CSceneWeather* savedScene = gSceneWeather;
  installSkyHooks();
  ASSERT_NE(gLensFlareHooks.hazeFactor, nullptr);
  ASSERT_NE(gLensFlareHooks.leftOutOfLineTest, nullptr);
  gSceneWeather = scene.get();
  // Static, so that the lambda below can write to it without a capture.
  static CWorldObject* leftOut = nullptr;
  // Nothing solid is ever on the line, which leaves the cloud layers as the only thing that
  // changes the flare between cases.
  gSimulationHooks.pick = [](const SPosition&, const SPosition&, int32_t, SPickHit&, CWorldObject* skipped, int) {
    leftOut = skipped;
    return 0;
  };
  int32_t savedMatrix[9];
  std::memcpy(savedMatrix, gViewMatrix, sizeof savedMatrix);
  // 65536 stands for 1.0, so this is the identity and the view axes coincide with the axes of the
  // source position.
  const int32_t identity[9] = {65536, 0, 0, 0, 65536, 0, 0, 0, 65536};
  std::memcpy(gViewMatrix, identity, sizeof gViewMatrix);
  CLensFlare flare;
  flare.mType = 0;
  // The sun high in front: 100,000 ft up and ahead.
  const int32_t source[3] = {0, 25600000, 25600000};
  // The source is in 1/256 ft: 25,600,000 / 256 = 100,000.
  flare.SetSource(source);
  flare.mRayCount = 1;
  std::memset(flare.mRays, 0, sizeof flare.mRays);
  struct Case {
    int coverage;
    float base;
    bool clear, dark;
  };
  // With the 1,600 ft added, the overcast on base 3,000 lies at 4,600 ft, over the eye at 1,000
  // ft, and the one on base -1,200 lies at 400 ft, under it.
  const Case cases[] = {{0, 0.0f, true, false}, {5, 3000.0f, false, true}, {5, -1200.0f, true, false},
                        {4, 3000.0f, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.coverage << " on base " << c.base);
    // A fresh scene keeps the previous case's layers out. The assignment destroys the old scene,
    // so gSceneWeather must be pointed at the new one before the flare is asked again.
    scene = std::make_unique<CSceneWeather>();
    gSceneWeather = scene.get();
    apply(c.coverage ? layersOf({{c.coverage, c.base}}) : CWeatherStatus());
    const float visibility = flare.Visibility();
    if (c.clear) {
      EXPECT_FLOAT_EQ(visibility, 0.5f);
    } else if (c.dark) {
      EXPECT_EQ(visibility, 0.0f);
    } else {
      EXPECT_LT(visibility, 0.5f);
    }
  }
  // From outside any vehicle nothing is left out of the line test.
  EXPECT_EQ(leftOut, nullptr);
  std::memcpy(gViewMatrix, savedMatrix, sizeof savedMatrix);
  gSceneWeather = savedScene;
  gLensFlareHooks = savedFlare;
  gGlobeHooks = savedGlobe;
  gSituationLightHooks = savedLight;
  gModelHooks = savedModelHooks;
  gVehicleLightSceneHooks = savedVehicleLights;
}

// Fog at the station lies on the ground around the camera, and the terrain
// reads it through the hook the scene installs.
TEST_F(SceneWeatherTest, ReportedFogLiesOnTheGround) {
  const SGlobeHooks savedGlobe = gGlobeHooks;
  const SSituationLightHooks savedLight = gSituationLightHooks;
  const SGlobeFrameHooks savedFrame = gGlobeFrameHooks;
  // This local hides the fixture's member of the same name. It holds the emptied table from SetUp,
  // and TearDown still restores the program's own.
  const SSituationServiceHooks savedServices = gSituationServiceHooks;
  const SSituationHooks savedSituationHooks = gSituationHooks;
  CSceneWeather* savedScene = gSceneWeather;
  installSceneWeather();
  ASSERT_NE(gGlobeHooks.groundFog, nullptr);
  gSceneWeather = scene.get();
  // The cases share one scene, so the later ones also check that fog reported before is cleared.
  // Fog only in the vicinity does not count as fog at the camera.
  struct Case {
    uint32_t word;
    bool fog;
    double height;  // the ground (0 without a globe) minus this share of the band
  } cases[] = {{kWeatherFog, true, -75.0}, {kWeatherFog | kWeatherShallow, true, -225.0},
               {kWeatherFog | kWeatherVicinity, false, 0.0}, {kWeatherRain | kWeatherLight, false, 0.0},
               {0, false, 0.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.word);
    CWeatherStatus s;
    s.presentWeather[0] = c.word;
    s.presentWeatherCount = c.word ? 1 : 0;
    apply(s);
    // An unlikely starting value, so a hook that reports fog without writing the height is caught.
    double height = 12345.0;
    EXPECT_EQ(gGlobeHooks.groundFog(height), c.fog);
    if (c.fog) {
      EXPECT_DOUBLE_EQ(height, c.height);
    }
  }
  // The hook looks up gSceneWeather when it is called, so it has to cope with there being no scene
  // and then reports no fog.
  gSceneWeather = nullptr;
  double height = 0.0;
  EXPECT_FALSE(gGlobeHooks.groundFog(height));
  gSceneWeather = savedScene;
  gGlobeHooks = savedGlobe;
  gSituationLightHooks = savedLight;
  gGlobeFrameHooks = savedFrame;
  gSituationServiceHooks = savedServices;
  gSituationHooks = savedSituationHooks;
}

// ---------------------------------------------------------------- scattered fields

class ScatteredFieldTest : public SceneWeatherTest {
 protected:
  // Builds a field outside any scene. Base and type are set before Populate, which places the
  // clouds at that base.
  std::unique_ptr<CScatteredCloudManager> field(int type) {
    auto manager = std::make_unique<CScatteredCloudManager>();
    manager->SetBaseAltitude(3000.0f);
    manager->SetType(type);
    manager->Populate();
    return manager;
  }
};

TEST_F(ScatteredFieldTest, NoCloudInTheEyesCell) {
  // The places are random, so twenty fields are tried to make a cloud over the eye unlikely to
  // slip through.
  for (int run = 0; run < 20; ++run) {
    auto manager = field(3);
    EXPECT_GT(manager->CloudCount(), 30);
    for (int i = 0; i < manager->CloudCount(); ++i) {
      const SVector offset = manager->Cloud(i)->GetPosition().VectorFrom(kEye);
      // The larger of the two offsets measures distance in a square, not a circle. The square
      // reaches 21,120 ft (four miles) from the eye, less 750 ft of leeway, so 20,370 ft must be
      // exceeded.
      EXPECT_GT(std::max(std::fabs(offset.x), std::fabs(offset.z)), 21120.0 - 750.0);
      EXPECT_NEAR(manager->Cloud(i)->GetPosition().altitude, 3000.0, 1e-6);
      EXPECT_EQ(manager->Cloud(i)->GetTrafficFlag(), 1);
      EXPECT_STREQ(manager->Cloud(i)->GetName().getText(), "Cloud");
    }
  }
}

TEST_F(ScatteredFieldTest, FewLayersOnlyThinScatteredLayersFillUpTo64) {
  auto few = field(2);
  for (int frame = 0; frame < 100; ++frame) {
    const int before = few->CloudCount();
    few->Update();
    EXPECT_LE(few->CloudCount(), before);
  }
  auto scattered = field(3);
  // A frame adds at most one cloud and may add none, so the loop runs until the field is full,
  // with 2,000 frames as its limit.
  for (int frame = 0; frame < 2000 && scattered->CloudCount() < 64; ++frame) {
    const int before = scattered->CloudCount();
    scattered->Update();
    EXPECT_LE(scattered->CloudCount(), before + 1);
  }
  EXPECT_EQ(scattered->CloudCount(), 64);
  scattered->Update();
  EXPECT_EQ(scattered->CloudCount(), 64);
}

TEST_F(ScatteredFieldTest, AnEmptyFieldIsNoFault) {
  CScatteredCloudManager empty;
  // Populate is not called, so the first Update meets a field without clouds and adds one.
  empty.SetType(3);
  EXPECT_NO_THROW(empty.Update());
  EXPECT_EQ(empty.CloudCount(), 1);
}

// A cloud whose new place lies within 8,000 ft of another stays where it is.
TEST_F(ScatteredFieldTest, WrappingKeepsCloudsApart) {
  CScatteredCloudManager manager;
  manager.SetType(3);
  manager.SetBaseAltitude(3000.0f);
  // Without Populate the clouds come one by one from Update, which leaves exactly two to place by
  // hand.
  for (int frame = 0; frame < 10 && manager.CloudCount() < 2; ++frame) manager.Update();
  ASSERT_EQ(manager.CloudCount(), 2);
  manager.SetType(1);  // no new clouds from here on
  // One cloud beyond the east edge, the other near where it would wrap to.
  CScatteredCloud* far = manager.Cloud(0);
  CScatteredCloud* blocker = manager.Cloud(1);
  // The field is 211,200 ft wide, so its edge is 105,600 ft from the eye and this cloud is 400 ft
  // past it. Wrapping would take it to 106,000 - 211,200 = -105,200.
  far->SetPosition(kEye.OffsetBy(SVector(106000.0, 3000.0, 0.0)));
  // This puts the blocker at -102,200, which is 3,000 ft from that place and so within the 8,000
  // ft that must stay free.
  blocker->SetPosition(kEye.OffsetBy(SVector(106000.0 - 211200.0 + 3000.0, 3000.0, 0.0)));
  manager.Update();
  EXPECT_NEAR(far->GetPosition().VectorFrom(kEye).x, 106000.0, 1.0);
  blocker->SetPosition(kEye.OffsetBy(SVector(0.0, 3000.0, 50000.0)));
  manager.Update();
  EXPECT_NEAR(far->GetPosition().VectorFrom(kEye).x, 106000.0 - 211200.0, 1.0);
}

TEST_F(ScatteredFieldTest, PhasesFadeInAndOut) {
  CScatteredCloud cloud;
  // Phase time counts 65,536 to the second, and a fade takes five seconds, 327,680. Half of that
  // gives a fade of 32,768, half of full.
  cloud.StepPhase(163840);  // 2.5 s
  EXPECT_EQ(cloud.GetFade(), 32768);
  cloud.StepPhase(163840);
  EXPECT_EQ(cloud.GetPhase(), CScatteredCloud::kFadingIn);
  EXPECT_EQ(cloud.GetFade(), 65536);
  // At exactly five seconds the fade is complete but the phase has not changed; it takes time
  // beyond that, here a single unit, to move on.
  cloud.StepPhase(1);
  EXPECT_EQ(cloud.GetPhase(), CScatteredCloud::kShown);
  cloud.SetPhase(CScatteredCloud::kFadingOut);
  cloud.StepPhase(327680);
  EXPECT_EQ(cloud.GetPhase(), CScatteredCloud::kFadingOut);
  EXPECT_EQ(cloud.GetFade(), 0);
  cloud.StepPhase(1);
  EXPECT_EQ(cloud.GetPhase(), CScatteredCloud::kGone);
  EXPECT_FALSE(cloud.IsRemovePending());
  // Reaching kGone does not yet ask for removal. The request comes with the next step.
  cloud.StepPhase(1);
  EXPECT_TRUE(cloud.IsRemovePending());
  cloud.SetPhase(7);
  try {
    cloud.StepPhase(1);
    FAIL() << "no exception";
  } catch (const VRK_BasicException& e) {
    EXPECT_STREQ(e.getMessage(), "Illegal scattered cloud phase");
  }
}

TEST_F(ScatteredFieldTest, AReleasedFieldGoesWithItsClouds) {
  apply(layersOf({{3, 3000.0f}}));
  auto* manager = dynamic_cast<CScatteredCloudManager*>(scene->Layer(0));
  ASSERT_NE(manager, nullptr);
  // The clouds are noted while the scene still gives access to the field; after the next Apply it
  // is no longer among the layers.
  std::set<CScatteredCloud*> clouds;
  for (int i = 0; i < manager->CloudCount(); ++i) clouds.insert(manager->Cloud(i));
  apply(CWeatherStatus());
  EXPECT_EQ(scene->LayerCount(), 0);
  ASSERT_EQ(scene->ReleasedCount(), 1);
  for (CScatteredCloud* cloud : clouds) {
    EXPECT_EQ(cloud->GetPhase(), CScatteredCloud::kFadingOut);
    // One unit past the five-second fade takes the cloud straight to kGone, and the second step
    // marks it for removal.
    cloud->StepPhase(327681);
    cloud->StepPhase(1);
    ASSERT_TRUE(cloud->IsRemovePending());
    gSituation->RemoveWorldObject(cloud, true);
  }
  // A released field is dropped during an Apply once its clouds are gone, so one more call is
  // needed before the count falls to 0.
  apply(CWeatherStatus());
  EXPECT_EQ(scene->ReleasedCount(), 0);
}

TEST(TesselCloudModel, PuffsAndShares) {
  const double origin[3] = {0.0, 0.0, 0.0};
  // Taken as parts of 65,536, the centre gives a quarter and a point a full 7,000 away gives 0.05:
  // 3,276.8, rounded to 3,277.
  EXPECT_EQ(CTesselCloudModel::PuffTranslucency(origin, 7000.0, -0.5), 16384);
  const double edge[3] = {7000.0, 0.0, 0.0};
  EXPECT_EQ(CTesselCloudModel::PuffTranslucency(edge, 7000.0, -0.5), 3277);
  EXPECT_EQ(CTesselCloudModel::PuffTranslucency(edge, 7000.0, 0.5), 0);
  // All 50 puffs are drawn up to one mile, then the number falls evenly to 5 at ten miles.
  // Halfway, at 29,040 ft, that is 27.5, rounded to 28. Past ten miles it drops to none at once.
  struct Case {
    double distance;
    int puffs;
  } cases[] = {{0.0, 50}, {5280.0, 50}, {29040.0, 28}, {52800.0, 5}, {52800.5, 0}, {1e6, 0}};
  for (const Case& c : cases) EXPECT_EQ(CTesselCloudModel::PuffsDrawnAt(c.distance), c.puffs) << c.distance;
}

// The box is the puffs' reach times 0.8; a copy is the same cloud.
TEST(TesselCloudModel, BoxAndCopy) {
  platform::crtSrand(7);
  CTesselCloudModel model;
  int32_t minimum[3];
  int32_t maximum[3];
  model.GetBoundingBox(minimum, maximum);
  const double radius = model.Size()[0] / 5.0;
  for (int i = 0; i < CTesselCloudModel::kPuffs; ++i) {
    for (int k = 0; k < 3; ++k) {
      // 204.8 is 256 * 0.8, the conversion to 1/256 ft and the shrinking in one factor.
      EXPECT_LE(minimum[k], std::rint((model.Puff(i).position[k] - radius) * 204.8));
      EXPECT_GE(maximum[k], std::rint((model.Puff(i).position[k] + radius) * 204.8));
    }
    EXPECT_FLOAT_EQ(model.Puff(i).radius, static_cast<float>(radius));
    EXPECT_LT(model.Puff(i).variant, 16);
  }
  std::unique_ptr<CTesselCloudModel> copy(model.Clone());
  int32_t copyMinimum[3];
  int32_t copyMaximum[3];
  copy->GetBoundingBox(copyMinimum, copyMaximum);
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(copyMinimum[k], minimum[k]);
    EXPECT_EQ(copyMaximum[k], maximum[k]);
  }
  EXPECT_EQ(copy->Puff(49).translucency, model.Puff(49).translucency);
  // A segment (feet) through the middle meets the box; one far above does not.
  const double mid = (minimum[1] + maximum[1]) / 2.0 / 256.0;
  EXPECT_EQ(model.HitTest(SVector(-20000.0, mid, 0.0), SVector(20000.0, mid, 0.0)), 1);
  EXPECT_EQ(model.HitTest(SVector(-20000.0, 9000.0, 0.0), SVector(20000.0, 9000.0, 0.0)), 0);
  SModelHit hit;
  // The fraction starts at the whole segment, 65536, because a hit is only taken when it is nearer
  // than the one already recorded.
  hit.fraction = 65536;
  EXPECT_EQ(model.HitTestDetail(SVector(-20000.0, mid, 0.0), SVector(20000.0, mid, 0.0), hit), 1);
  EXPECT_EQ(hit.hit, 1);
  EXPECT_EQ(hit.point[0], minimum[0]);
  EXPECT_GT(hit.fraction, 0);
  // The segment runs from -20,000 to 20,000 ft, so a value below half means that it enters the box
  // west of the origin.
  EXPECT_LT(hit.fraction, 32768);
}

}  // namespace
