// The scene weather's frame over the terrain of globe_draw: two scattered
// layers of 64 clouds each and 400 raindrops, drawn through the software
// renderer at 1024 x 768, beside the terrain alone in the same run. Items
// per second are frames per second.
#include <benchmark/benchmark.h>

#include "globe_bench_scene.h"
#include "models/artic/artic_model_manager.h"
#include "scenery/objects/model_services.h"
#include "scenery/objects/world_globals.h"
#include "scenery/objects/world_object.h"
#include "sim/situation.h"
#include "sky/scene/precipitation.h"
#include "sky/scene/scattered_clouds.h"
#include "sky/scene/scene_weather.h"
#include "sky/weather/weather.h"

namespace {

using bench_globe::CBenchScene;

void BM_TerrainAlone(benchmark::State& state) {
  CBenchScene scene;
  scene.Open();
  scene.Frame();
  for (auto _ : state) {
    scene.Frame();
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
  scene.Close();
}
BENCHMARK(BM_TerrainAlone)->Unit(benchmark::kMillisecond);

void BM_SceneWithCloudsAndRain(benchmark::State& state) {
  CBenchScene scene;
  scene.Open();
  // The puffs' texture and the sky's: the scene draws the sky behind them.
  for (const char* texture : {"smokec.raw", "woksky.raw", "suncram.raw", "whtlite.raw", "moonbgnd.raw", "moon0008.raw"})
    scene.WriteTexture(texture);
  const SModelPartFactory savedFactory = gModelPartFactory;
  gModelPartFactory.createModelManager = &createArticModelManager;
  auto situation = std::make_unique<CSituation>();
  CSituation* savedSituation = gSituation;
  gSituation = situation.get();
  CWorldObject camera;
  camera.SetPosition(gLatLon->GetOrigin());
  gCameraObject = &camera;
  CWeather globalWeather;
  CWeather* savedWeather = gWeather;
  gWeather = &globalWeather;
  {
    CSceneWeather weather;
    CWeatherStatus status;
    status.AddCloudLayer(3, 3000.0f, 1000.0f, 0);
    status.AddCloudLayer(3, 9000.0f, 1000.0f, 0);
    weather.Apply(status, 0.0);
    // Scattered fields fill up one cloud a frame.
    for (int frame = 0; frame < 1000; ++frame) weather.Apply(status, 0.0);
    int clouds = 0;
    for (int i = 0; i < weather.LayerCount(); ++i)
      clouds += static_cast<CScatteredCloudManager*>(weather.Layer(i))->CloudCount();
    if (clouds != 128) state.SkipWithError("the fields did not fill");
    gRain.SetDropCount(400);
    weather.raining = 1;
    const auto frame = [&] {
      scene.ClearFrame();
      for (int i = 0; i < weather.LayerCount(); ++i) {
        auto* field = static_cast<CScatteredCloudManager*>(weather.Layer(i));
        for (int k = 0; k < field->CloudCount(); ++k) field->Cloud(k)->Draw();
      }
      setGroundEye(gLatLon->GetOrigin());
      weather.Draw();
    };
    frame();
    for (auto _ : state) {
      frame();
      benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
  }
  gCameraObject = nullptr;
  gWeather = savedWeather;
  gSituation = savedSituation;
  situation.reset();
  gModelPartFactory = savedFactory;
  gRain.SetDropCount(0);
  scene.Close();
}
BENCHMARK(BM_SceneWithCloudsAndRain)->Unit(benchmark::kMillisecond);

}  // namespace
