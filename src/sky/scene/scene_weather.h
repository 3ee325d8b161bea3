#pragma once
// CSceneWeather: the weather as the eye sees it. It keeps one layer object
// for each cloud layer of the weather at the camera, knows which layers hide
// the sky above and the ground below, moves the globe's visibility toward
// the weather's, starts and stops rain and snow, and draws the frame's scene
// in its fixed order: sky (or the fog wall under an overcast), clouds above,
// terrain and objects, clouds below, precipitation, the things drawn last and
// the sun's flare. The situation owns the one instance, gSceneWeather.
#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/geodesy/position.h"
#include "sky/weather/object_weather_data.h"
#include "sky/weather/weather_status.h"

class CCloudLayer;
class CScatteredCloudManager;
class StringList;

class CSceneWeather {
 public:
  CSceneWeather();
  ~CSceneWeather();
  CSceneWeather(const CSceneWeather&) = delete;
  CSceneWeather& operator=(const CSceneWeather&) = delete;

  // Registers the weather data at the camera, takes the globe's visibility,
  // then updates.
  void InitAtCamera();
  // Once a frame after drawing: the weather at the camera applied.
  void Update();
  // What Update does with the status it took, the frame lasting `seconds`.
  void Apply(CWeatherStatus status, double seconds);
  void UpdateLightning();
  void Draw();
  // Whether the band of altitudes (feet) lies hidden under or over an overcast.
  bool IsHiddenByOvercast(double minimum, double maximum) const;
  // Transparency of the sky along a line through every broken or overcast layer.
  double HazeFactor(const SPosition& a, const SPosition& b) const;
  void CollectArtFiles(StringList& files);

  // Which layers hide the sky and the ground from the camera.
  void Classify();
  // The wall of fog around the eye that stands in for the sky under an overcast.
  void DrawFogCylinder();

  int LayerCount() const { return layerCount; }
  CCloudLayer* Layer(int i) const { return layers[i]; }
  // Released scattered fields whose clouds are still fading out.
  int ReleasedCount() const { return static_cast<int>(released.size()); }
  // The overcast below the camera that makes the whole view white (the
  // highest that lies outside the visible ground's elevations), or -1.
  int WhiteFloorLayer(float lowestGround, float highestGround) const;
  // Whether the last Draw covered the view with the overcast floor.
  bool DrewWhiteFloor() const { return whiteFloorDrawn; }

  int32_t layerCount = 0;
  CCloudLayer* layers[MAX_CLOUD_LAYERS] = {};
  float undercastCloseness = 0.0f;
  CObjectWeatherData weatherData;
  CWeatherStatus status;
  float cameraAltitude = 0.0f;
  int32_t hasOvercast = 0;
  float overcastAltitude = 0.0f;
  int32_t overcastAbove = 0;
  int32_t undercastBelow = 0;
  int32_t skyVisible = 1;
  int32_t groundVisible = 1;
  float visibility = 0.0f;
  int32_t raining = 0;
  int32_t snowing = 0;
  // Ground fog: on while the weather at the camera reports fog; its height
  // (feet) is where the ground lies wholly in fog, clearing over the globe's
  // fog band above it.
  int32_t groundFog = 0;
  float groundFogHeight = 0.0f;

 private:
  void PrepareStatus(CWeatherStatus& s) const;
  void ApplyLayers(const CWeatherStatus& s);
  void SortLayers();
  void StepVisibility(double seconds);
  bool PrecipitationReaches(bool snow, const SVector& wind) const;
  void DrawWhiteFloor(float lowestGround, float highestGround);
  void DrawSky();
  void DrawGlobe();
  void DeleteFinishedFields();
  void ApplyGroundFog();

  bool registered = false;
  bool whiteFloorDrawn = false;
  double appliedVisibility = -1.0;
  std::vector<std::unique_ptr<CScatteredCloudManager>> released;
};

extern CSceneWeather* gSceneWeather;

// The camera's position: the camera object's, else the view's origin.
SPosition sceneCameraPosition();
