/*
 * Turns the weather reported at the camera into cloud layers, visibility, precipitation and ground
 * fog, and draws them with the sky and the globe. Update fetches the status and Apply works it in:
 * layers are matched, sorted by base and classified as above or below the camera, and the later
 * steps rely on that order and those flags. Draw classifies again and paints from far to near
 * around the camera's height. Live layers fill the first layerCount slots after sorting, while
 * scattered fields that are fading out wait in a separate list.
 */
#include "sky/scene/scene_weather.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "foundation/errors/vrk_exception.h"
#include "foundation/geodesy/lat_lon_origin.h"
#include "foundation/math/units.h"
#include "globe/globe.h"
#include "globe/ground_polygon.h"
#include "render/files/art_files.h"
#include "render/images/texture_record.h"
#include "render/mrgl/mrgl.h"
#include "render/pipeline/graphics_util.h"
#include "render/pipeline/matrix_stack.h"
#include "render/pipeline/pipeline.h"
#include "render/pipeline/view_transform.h"
#include "scenery/objects/world_globals.h"
#include "scenery/objects/world_object.h"
#include "shell/startup/settings.h"
#include "sim/body/simulation_hooks.h"
#include "sim/situation.h"
#include "sky/effects/draw_last_list.h"
#include "sky/scene/cloud_layer.h"
#include "sky/scene/polygon_counter.h"
#include "sky/scene/precipitation.h"
#include "sky/scene/scattered_clouds.h"
#include "sky/sky/sky.h"
#include "sky/weather/weather.h"

CSceneWeather* gSceneWeather = nullptr;

namespace {

constexpr double kFeetPerMile = 5280.0;
constexpr double kSceneWeatherKnotsToFeetPerSecond = 1.689;
// The camera's closeness to an undercast counts within this height.
constexpr double kClosenessHeight = 500.0;
// Shade of full intensity on the main and the coloured-light path.
constexpr int32_t kFullShade = 4351;
constexpr int32_t kFullChannel = 65535;

void sceneWeatherCheck(bool condition, const char* expression, int line)
{
  if (!condition) raiseException(expression, gMsgInternalError, "core/Scene", line);
}

// Built on first use and shared by the white floor and the fog cylinder.
CTextureRecord& whiteTexture()
{
  static CTextureRecord record = [] {
    CTextureRecord r;
    r.setName("WHITE.RAW");
    return r;
  }();
  return record;
}

// Few and scattered go together, broken and overcast go together.
bool compatible(int type, int coverage)
{
  if (type == coverage) return true;
  const auto fewOrScattered = [](int t) { return t == 2 || t == 3; };
  const auto brokenOrOvercast = [](int t) { return t == 4 || t == 5; };
  return (fewOrScattered(type) && fewOrScattered(coverage)) || (brokenOrOvercast(type) && brokenOrOvercast(coverage));
}

// Clear means no cloud layer, rain or snow. Fog alone still counts as clear, so Draw then takes
// its short path.
bool clearStatus(const CWeatherStatus& s)
{
  uint32_t word = 0;
  return s.GetCloudLayerCount() == 0 && !s.GetRainGroup(word) && !s.GetSnowGroup(word);
}

// The two render paths read shade on different scales, so full intensity is 65535 on the coloured
// one and 4351 on the other.
void setFullIntensity(EngineVertex& vertex)
{
  const bool coloured = gPathSwitch == 0;
  vertex.shade = coloured ? kFullChannel : kFullShade;
  vertex.green = vertex.blue = kFullChannel;
}

}  // namespace

SPosition sceneCameraPosition()
{
  if (gCameraObject) return gCameraObject->GetPosition();
  return gLatLon ? gLatLon->GetOrigin() : SPosition();
}

CSceneWeather::CSceneWeather() = default;

// The weather holds the address of the weatherData member, so it must be taken out before this
// object's memory goes.
CSceneWeather::~CSceneWeather()
{
  for (CCloudLayer*& layer : layers) {
    delete layer;
    layer = nullptr;
  }
  released.clear();
  if (registered && gWeather) gWeather->RemoveObjectWeatherData(&weatherData);
}

// Registers once, however often it is called. Visibility starts from the globe's present value, so
// that StepVisibility moves on from what is already shown instead of jumping.
void CSceneWeather::InitAtCamera()
{
  if (gWeather && !registered) {
    gWeather->AddObjectWeatherData(sceneCameraPosition(), &weatherData);
    registered = true;
  }
  if (gGlobe) visibility = static_cast<float>(gGlobe->GetVisibility());
  appliedVisibility = visibility;
  Update();
}

// While the scene is not registered with a weather, a default status is applied, and without a
// situation the step lasts 0 seconds.
void CSceneWeather::Update()
{
  const SPosition camera = sceneCameraPosition();
  CWeatherStatus s;
  if (registered && gWeather) {
    weatherData.UpdatePosition(camera);
    s = weatherData.GetLocalWeatherStatus(camera);
  }
  Apply(s, gSituation ? gSituation->GetFrameSeconds() : 0.0);
}

// Works on the copy that Apply received, so the layer added or removed here does not alter the
// weather itself.
void CSceneWeather::PrepareStatus(CWeatherStatus& s) const
{
  if (s.visibility != kUnsetVisibility && s.visibility < 4.0f) {
    bool overcast = false;
    for (int i = 0; i < s.GetCloudLayerCount(); ++i)
      overcast = overcast || (s.cloudLayers[i].inUse && s.cloudLayers[i].coverage == 5);
    // Visibility below 4 miles without a reported overcast gets one, placed 5000 ft above the
    // ground.
    if (!overcast) s.AddCloudLayer(5, skyGroundHeight() + 5000.0f, 2000.0f, -1);
  }
  // Of two layers on one base only the later one stays.
  for (int i = 0; i < s.GetCloudLayerCount();) {
    bool later = false;
    for (int j = i + 1; j < s.GetCloudLayerCount() && !later; ++j)
      later = s.cloudLayers[i].inUse && s.cloudLayers[j].inUse && s.cloudLayers[j].base == s.cloudLayers[i].base;
    // With bases of 3000, 5000 and 3000 ft the first one goes. The index stays after a removal, so
    // that the layer now at i is checked too.
    if (later) s.RemoveCloudLayer(i);
    else ++i;
  }
}

// Works in two passes. The first pairs existing layers with wanted ones and lets go of those
// without a partner; the second creates layers for wanted ones still unpaired. A paired layer is
// kept and at most changes its type, so small changes in the report do not make clouds vanish and
// reappear.
void CSceneWeather::ApplyLayers(const CWeatherStatus& s)
{
  const int count = s.GetCloudLayerCount();
  sceneWeatherCheck(count >= 0 && count <= MAX_CLOUD_LAYERS,
        "newWeather.GetCloudLayerCount() >= 0 && newWeather.GetCloudLayerCount() < MAX_CLOUD_LAYERS", __LINE__);
  // Marks the wanted layers already taken, so that two existing layers cannot claim the same one.
  bool matched[MAX_CLOUD_LAYERS] = {};
  for (int slot = 0; slot < MAX_CLOUD_LAYERS;) {
    CCloudLayer* layer = layers[slot];
    if (!layer) {
      ++slot;
      continue;
    }
    int found = -1;
    for (int j = 0; j < count && found < 0; ++j) {
      const SCloudLayer& wanted = s.cloudLayers[j];
      if (!wanted.inUse || matched[j]) continue;
      // A layer at 4950 ft is kept for a wanted base of 5000 ft, and it keeps its own base: the
      // difference is measured from there again next time.
      if (std::fabs(wanted.base - layer->GetBaseAltitude()) <= 100.0 && compatible(layer->GetType(), wanted.coverage))
        found = j;
    }
    if (found >= 0) {
      matched[found] = true;
      if (layer->GetType() != s.cloudLayers[found].coverage) layer->SetType(s.cloudLayers[found].coverage);
      ++slot;
      continue;
    }
    // A scattered field fades its clouds out: the scene keeps it until they are gone.
    if (auto* field = dynamic_cast<CScatteredCloudManager*>(layer)) {
      field->Release();
      // The list now owns the field, which leaves the layer slots at once; DeleteFinishedFields
      // destroys it later.
      released.emplace_back(field);
    } else {
      layer->Release();
    }
    // The layers behind move down by one, so the slot index is not advanced and the next layer is
    // looked at in the same place.
    for (int k = slot; k + 1 < MAX_CLOUD_LAYERS; ++k) layers[k] = layers[k + 1];
    layers[MAX_CLOUD_LAYERS - 1] = nullptr;
  }
  for (int j = 0; j < count; ++j) {
    const SCloudLayer& wanted = s.cloudLayers[j];
    // Coverages outside 2 to 5 produce no layer.
    if (!wanted.inUse || matched[j] || wanted.coverage < 2 || wanted.coverage > 5) continue;
    int freeIndex = -1;
    for (int slot = 0; slot < MAX_CLOUD_LAYERS && freeIndex < 0; ++slot)
      if (!layers[slot]) freeIndex = slot;
    // A slot must be free: every layer still present is paired with its own wanted layer, and
    // there are at most MAX_CLOUD_LAYERS wanted ones.
    sceneWeatherCheck(freeIndex != -1, "freeIndex != -1", __LINE__);
    if (wanted.coverage <= 3) {
      auto* field = new CScatteredCloudManager;
      layers[freeIndex] = field;
      field->SetBaseAltitude(wanted.base);
      field->SetType(wanted.coverage);
      field->Populate();
    } else {
      auto* deck = new CNewCloudLayer;
      layers[freeIndex] = deck;
      deck->SetType(wanted.coverage);
      deck->SetLayerNumber(freeIndex);
      deck->SetBaseAltitude(wanted.base);
    }
  }
  status = s;
}

// Orders by rising base with the empty slots at the end. Afterwards layers[0] is the lowest, and
// loops below layerCount need no null test.
void CSceneWeather::SortLayers()
{
  layerCount = 0;
  for (CCloudLayer* layer : layers) layerCount += layer ? 1 : 0;
  for (int i = 0; i < MAX_CLOUD_LAYERS; ++i) {
    for (int j = i + 1; j < MAX_CLOUD_LAYERS; ++j) {
      const bool swap = (!layers[i] && layers[j]) ||
                        (layers[i] && layers[j] && layers[j]->GetBaseAltitude() < layers[i]->GetBaseAltitude());
      if (swap) std::swap(layers[i], layers[j]);
    }
  }
}

// Finds the nearest opaque layer on either side of the camera: searching upward gives the lowest
// one above, searching downward the highest one below. The indices overcastAbove and
// undercastBelow hold a current value only while skyVisible or groundVisible is 0, so test the
// flag first.
void CSceneWeather::Classify()
{
  cameraAltitude = static_cast<float>(sceneCameraPosition().altitude);
  skyVisible = groundVisible = 1;
  double closeness = kClosenessHeight;
  if (!clearStatus(status)) {
    for (int i = 0; i < layerCount; ++i) {
      if (layers[i]->GetLayerAltitude() > cameraAltitude && !layers[i]->IsSeeThrough()) {
        skyVisible = 0;
        overcastAbove = i;
        break;
      }
    }
    for (int i = layerCount - 1; i >= 0; --i) {
      if (layers[i]->GetLayerAltitude() < cameraAltitude && !layers[i]->IsSeeThrough()) {
        groundVisible = 0;
        undercastBelow = i;
        const double height = cameraAltitude - layers[i]->GetLayerAltitude();
        if (height < kClosenessHeight) closeness = height;
        break;
      }
    }
  }
  // From 0 at 500 ft or more above the undercast up to nearly 1 just above it: at 125 ft it is 1 -
  // 125 / 500 = 0.75.
  undercastCloseness = static_cast<float>(1.0 - closeness / kClosenessHeight);
}

// Moves visibility towards the reported value at 1500 ft per second. From 10 miles down to 3 that
// is 36960 ft, or about 25 seconds.
void CSceneWeather::StepVisibility(double seconds)
{
  if (groundVisible && status.visibility != kUnsetVisibility) {
    const double target = status.visibility * kFeetPerMile;
    const double step = 1500.0 * seconds;
    const double difference = target - visibility;
    // The last partial step lands on the target exactly, so the value cannot swing around it.
    if (std::fabs(difference) < step) visibility = static_cast<float>(target);
    else visibility += static_cast<float>(difference > 0 ? step : -step);
    if (gGlobe && visibility != appliedVisibility) {
      gGlobe->SetVisibility(visibility);
      appliedVisibility = visibility;
    }
  } else if (!groundVisible && gGlobe && gGlobe->GetVisibility() < 63360.0) {
    gGlobe->SetVisibility(63360.0);
  }
}

// Decides by a line of sight from the camera against the fall direction, up to the lowest layer.
// This keeps the eye dry under a roof below a deck, and in the gaps between the clouds of a field.
bool CSceneWeather::PrecipitationReaches(bool snow, const SVector& wind) const
{
  uint32_t word = 0;
  const bool reported = snow ? status.GetSnowGroup(word) : status.GetRainGroup(word);
  if (!reported || layerCount == 0) return false;
  const CCloudLayer& lowest = *layers[0];
  const double base = lowest.GetBaseAltitude();
  const double thickness = lowest.GetThickness();
  // Near the top of the layer nothing falls any more: with a base of 3000 ft and a thickness of
  // 2000 ft the limit is 4500 ft.
  if (base + 0.75 * thickness < cameraAltitude) return false;
  const int type = lowest.GetType();
  if (type < 2 || type > 5) return false;
  // Up against the fall of the precipitation.
  SVector up(-wind.x * kSceneWeatherKnotsToFeetPerSecond, snow ? 10.0 : 200.0, -wind.z * kSceneWeatherKnotsToFeetPerSecond);
  // The vertical part is 10 or 200, so the length cannot be 0 even in calm air.
  const double norm = std::sqrt(up.x * up.x + up.y * up.y + up.z * up.z);
  up = SVector(up.x / norm, up.y / norm, up.z / norm);
  const SPosition camera = sceneCameraPosition();
  const bool deck = type >= 4;
  // Under a deck the line is cut at 1000 ft, enough to find cover close by. Under a field it must
  // reach the clouds: with base 3000, thickness 2000 and the camera at 1000 ft it is 1.1 * 5000 -
  // 1000 = 4500 ft long.
  const double length = deck ? std::min(base + thickness - cameraAltitude, 1000.0)
                             : 1.1 * (base + thickness) - cameraAltitude;
  const SPosition end = camera.OffsetBy(SVector(up.x * length, up.y * length, up.z * length));
  SPickHit hit;
  // Without a pick function nothing is found, so a deck lets precipitation through and a field
  // does not.
  const bool found =
      gSimulationHooks.pick && gSimulationHooks.pick(camera, end, deck ? 250 : kPickSolidObjects, hit, gCameraObject, 0);
  // Under a deck nothing may stand between; under a field a cloud must.
  return deck ? !found : found;
}

// The order matters: the status is completed before layers are made from it, sorting comes before
// anything that uses layerCount or layers[0], and Classify sets the flags that StepVisibility
// reads.
void CSceneWeather::Apply(CWeatherStatus s, double seconds)
{
  cameraAltitude = static_cast<float>(sceneCameraPosition().altitude);
  PrepareStatus(s);
  ApplyLayers(s);
  SortLayers();
  DeleteFinishedFields();
  Classify();
  StepVisibility(seconds);

  hasOvercast = 0;
  // The layers are sorted, so this is the lowest overcast, wherever the camera is. The globe asks
  // for it through its solidOvercast hook.
  for (int i = 0; i < layerCount; ++i) {
    if (layers[i]->GetType() == 5) {
      hasOvercast = 1;
      overcastAltitude = static_cast<float>(layers[i]->GetLayerAltitude());
      break;
    }
  }
  for (int i = 0; i < layerCount; ++i) layers[i]->Update();

  const SVector wind = weatherData.GetWind(sceneCameraPosition());
  uint32_t word = 0;
  raining = PrecipitationReaches(false, wind) ? 1 : 0;
  if (raining && status.GetRainGroup(word)) {
    // The first match decides, so intensity comes before kind: drizzle marked light gets 250
    // drops, and drizzle without intensity or vicinity gets 150.
    int drops = 250;
    if (word & kWeatherHeavy) drops = 400;
    else if (word & kWeatherModerate) drops = 300;
    else if (word & (kWeatherLight | kWeatherVicinity)) drops = 250;
    else if ((word & kWeatherDrizzle) && !(word & kWeatherRain)) drops = 150;
    gRain.SetDropCount(drops);
    gRain.Update(wind);
  }
  snowing = PrecipitationReaches(true, wind) ? 1 : 0;
  if (snowing && status.GetSnowGroup(word)) {
    gSnow.SetFlakeCount((word & kWeatherHeavy) ? 400 : (word & kWeatherModerate) ? 300 : 250);
    gSnow.Update(wind);
  }

  ApplyGroundFog();
}

void CSceneWeather::ApplyGroundFog()
{
  // Fog at the station (not only in its vicinity) lies on the ground around
  // the camera: the ground under the camera a quarter up the fog band (three
  // quarters fogged), or three quarters up it in shallow fog (MI).
  groundFog = 0;
  // The count is also held to the size of the array. The first matching word decides, and later
  // ones are not looked at.
  for (int i = 0; i < status.presentWeatherCount && i < kMaxPresentWeatherWords; ++i) {
    const uint32_t word = status.presentWeather[i];
    if (!(word & kWeatherFog) || (word & kWeatherVicinity)) continue;
    groundFog = 1;
    const float band = kGroundFogBand / 256.0f;
    const float depth = (word & kWeatherShallow) ? band * 0.75f : band * 0.25f;
    // With a band of 200 ft over ground at 1000 ft the fog starts at 950 ft, and in shallow fog at
    // 850 ft.
    groundFogHeight = skyGroundHeight() - depth;
    return;
  }
}

// A field's count falls as its faded clouds are destroyed and call Forget; at 0 nothing refers to
// the field any more.
void CSceneWeather::DeleteFinishedFields()
{
  std::erase_if(released, [](const std::unique_ptr<CScatteredCloudManager>& field) { return field->CloudCount() == 0; });
}

// Looks for the lowest overcast that clears the highest terrain and notifies that layer alone, if
// heavy rain is reported. Overcasts that cut into the terrain are passed over.
void CSceneWeather::UpdateLightning()
{
  float lowest = 0.0f;
  float highest = 0.0f;
  if (gGlobe) gGlobe->GetElevationRange(lowest, highest);
  for (int i = 0; i < layerCount; ++i) {
    if (layers[i]->GetType() != 5) continue;
    overcastAltitude = static_cast<float>(layers[i]->GetLayerAltitude());
    if (overcastAltitude <= highest) continue;
    uint32_t word = 0;
    if (status.GetRainGroup(word) && (word & kWeatherRain) && (word & kWeatherHeavy)) layers[i]->Notify(20, 0);
    return;
  }
}

// The whole height band must lie beyond the deck: with an undercast base at 4000 ft something
// reaching 3500 ft is hidden, while something reaching 4200 ft is not.
bool CSceneWeather::IsHiddenByOvercast(double minimum, double maximum) const
{
  if (!groundVisible && layers[undercastBelow] && layers[undercastBelow]->GetBaseAltitude() > maximum) return true;
  if (!skyVisible && layers[overcastAbove] && layers[overcastAbove]->GetLayerAltitude() < minimum) return true;
  return false;
}

// The decks multiply: two that let through 0.5 and 0.4 give 0.2. Scattered fields are left out,
// and with no deck the factor is 1.
double CSceneWeather::HazeFactor(const SPosition& a, const SPosition& b) const
{
  double factor = 1.0;
  for (int i = 0; i < layerCount; ++i) {
    if (auto* deck = dynamic_cast<CNewCloudLayer*>(layers[i])) factor *= deck->TransparencyBetween(a, b);
  }
  return factor;
}

void CSceneWeather::CollectArtFiles(StringList& files)
{
  gRain.CollectArtFiles(files);
  gSnow.CollectArtFiles(files);
  // A temporary deck that exists just to name its files, so they are collected even when no such
  // layer is present.
  CNewCloudLayer deck;
  deck.CollectArtFiles(files);
  for (const char* name : {"smokec.raw", "ltning1.raw", "ltning2.raw", "ltning3.raw"}) addArtFiles(name, files);
}

// ---------------------------------------------------------------- drawing

int CSceneWeather::WhiteFloorLayer(float lowestGround, float highestGround) const
{
  // Searches from the top down for the highest suitable overcast. With ground between 0 and 6000
  // ft, a deck at 5000 ft does not qualify.
  for (int i = layerCount - 1; i >= 0; --i) {
    const CCloudLayer& layer = *layers[i];
    if (layer.GetType() != 5) continue;
    const double h = layer.GetLayerAltitude();
    // An overcast that cuts through the visible ground leaves the ground to show.
    if (h <= cameraAltitude && (h <= lowestGround || h >= highestGround)) return i;
  }
  return -1;
}

// Draw calls this before anything else, so whatever is drawn later covers the white.
void CSceneWeather::DrawWhiteFloor(float lowestGround, float highestGround)
{
  whiteFloorDrawn = WhiteFloorLayer(lowestGround, highestGround) >= 0;
  if (!whiteFloorDrawn) return;
  // The whole view: a square at a fixed depth filling the view pyramid.
  constexpr int32_t kDepth = 1 << 20;
  // With x and y equal to the depth, the corners lie on the edges of a view 90 degrees wide.
  const int32_t corners[4][2] = {{-kDepth, kDepth}, {kDepth, kDepth}, {kDepth, -kDepth}, {-kDepth, -kDepth}};
  for (int k = 0; k < 4; ++k) {
    EngineVertex& vertex = gEngineVertices[k];
    vertex.x = corners[k][0];
    vertex.y = corners[k][1];
    vertex.z = kDepth;
    vertex.fog = 0;
    setFullIntensity(vertex);
    projectPoint(vertex);
  }
  whiteTexture().select();
  setQuadTextureCoords(0, 1, 2, 3);
  int32_t facet[6 + 4] = {33, 4, 0, 0, 0, 0, 0, 1, 2, 3};
  gClippingNeeded = 1;
  drawFacetWithFlags(facet, 9, 0);
}

void CSceneWeather::DrawSky()
{
  CPolygonCount count(&CPolygonCounter::EndSky);
  gSky.SetSkyMode(showDistantClouds ? 5 : 1);
  gSky.Draw();
}

void CSceneWeather::DrawGlobe()
{
  if (!gGlobe) return;
  gGlobe->Draw();
}

// Replaces the sky under an overcast with a 16-sided wall around the eye, at the distance of the
// visibility. It needs skyVisible to be 0, because only then does overcastAbove name a layer.
void CSceneWeather::DrawFogCylinder()
{
  if (skyVisible)
    raiseException("DrawFogCylinder is only for overcast days", gMsgInternalError, "core/Scene", __LINE__);
  if (!gLatLon) return;
  // The eye is lowered to the ground height just below, while the rest of the frame must still be
  // seen from the camera.
  const CKeptEye kept;
  const float horizon = skyGroundHeight();
  gLatLon->SetEyeAltitude(horizon);
  const double origin = gLatLon->GetOrigin().altitude;
  const double radius = (gGlobe ? gGlobe->GetVisibility() : 52800.0) * 256.0;
  const double bottom = (horizon - origin) * 256.0;
  // The wall rises to one and a half times the overcast's altitude, so for 4000 ft to 6000 ft,
  // which leaves no gap under the deck. Heights are relative to the origin, in 1/256 ft.
  const double top = (1.5 * layers[overcastAbove]->GetLayerAltitude() - origin) * 256.0;
  whiteTexture().select();
  for (int k = 0; k < 16; ++k) {
    const double a0 = k * kPi / 8.0;
    const double a1 = (k + 1) * kPi / 8.0;
    const double xz[2][2] = {{std::sin(a0) * radius, std::cos(a0) * radius},
                             {std::sin(a1) * radius, std::cos(a1) * radius}};
    const double heights[4] = {bottom, bottom, top, top};
    // Takes the corners round the panel: bottom at the first angle, bottom and top at the second,
    // then top at the first.
    const int sides[4] = {0, 1, 1, 0};
    for (int c = 0; c < 4; ++c) {
      EngineVertex* vertex =
          setVertexAt(c, static_cast<int32_t>(std::rint(xz[sides[c]][0])), static_cast<int32_t>(std::rint(heights[c])),
                      static_cast<int32_t>(std::rint(xz[sides[c]][1])));
      setFullIntensity(*vertex);
      // Wholly in the fog: the wall takes the fog colour.
      vertex->fog = 65535;
    }
    setQuadTextureCoords(0, 1, 2, 3);
    const int32_t corners[4] = {0, 1, 2, 3};
    drawPlainFacet(36, 4, corners);
  }
}

// Draws from far to near, since later surfaces cover earlier ones. The count objects live to the
// end of their block, so the inner braces decide which drawing falls under which count.
void CSceneWeather::Draw()
{
  gScenePolygonCounter.Reset();
  // The camera may have moved since the last Update, so the flags and indices are worked out
  // afresh.
  Classify();
  float lowest = 0.0f;
  float highest = 0.0f;
  if (gGlobe) gGlobe->GetElevationRange(lowest, highest);

  DrawWhiteFloor(lowest, highest);
  if (clearStatus(status)) {
    DrawSky();
    DrawGlobe();
  } else {
    if (skyVisible) {
      DrawSky();
      CPolygonCount count(&CPolygonCounter::EndClouds);
      // From the highest layer down to the camera, the farthest first.
      for (int i = layerCount - 1; i >= 0 && layers[i]->GetBaseAltitude() >= cameraAltitude; --i) layers[i]->Draw();
    } else {
      {
        CPolygonCount count(&CPolygonCounter::EndSky);
        DrawFogCylinder();
      }
      CPolygonCount count(&CPolygonCounter::EndClouds);
      // Starts at the opaque deck, since layers above it cannot be seen.
      for (int i = overcastAbove; i >= 0 && layers[i]->GetLayerAltitude() >= cameraAltitude; --i) layers[i]->Draw();
    }
    if (groundVisible) {
      DrawGlobe();
      CPolygonCount count(&CPolygonCounter::EndClouds);
      // Below the camera the order turns round: the ground is farthest, then the layers from the
      // lowest up.
      for (int i = 0; i < layerCount && layers[i]->GetBaseAltitude() <= cameraAltitude; ++i) layers[i]->Draw();
    } else {
      {
        CPolygonCount count(&CPolygonCounter::EndClouds);
        // Starts at the undercast, which hides the layers beneath it. The globe follows
        // afterwards, so that terrain rising through the deck can still show.
        for (int i = undercastBelow; i < layerCount && layers[i]->GetBaseAltitude() <= cameraAltitude; ++i)
          layers[i]->Draw();
      }
      DrawGlobe();
    }
  }
  {
    // Whatever lies beyond the tiles, in full fog.
    CPolygonCount count(&CPolygonCounter::EndDetailTiles);
    if (gGlobe) gGlobe->DrawDistantTerrain();
  }
  {
    CPolygonCount count(&CPolygonCounter::EndClouds);
    // Precipitation is close to the eye and therefore comes after sky, clouds and terrain.
    if (raining) gRain.Draw();
    if (snowing) gSnow.Draw();
  }
  {
    CPolygonCount count(&CPolygonCounter::EndEffects);
    for (int i = 0; i < layerCount; ++i) {
      layers[i]->FrameHookB();
      layers[i]->FrameHookA();
    }
    // Draws the scattered clouds that were entered earlier in the frame, now that the sky and the
    // terrain lie behind them.
    gDrawLastList.Flush();
  }
  // The flare comes last because it lies over the whole picture.
  if (skyVisible && useLensFlare) gSky.DrawSunFlare();
}
