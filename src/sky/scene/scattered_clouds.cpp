/*
 * Keeps a field of up to 64 separate clouds around the eye and runs the life of each cloud from
 * fading in to removal. Populate scatters the first clouds over a grid; later Update calls shift
 * clouds that fall outside the square to its other side, thin a few layer and top up a scattered
 * one. The manager's array and a cloud's back pointer refer to each other, so whichever side goes
 * first cuts the link. Drawing is split in two: Draw enters the cloud into the draw-last list, and
 * DrawLate does the work when that list is flushed.
 */
#include "sky/scene/scattered_clouds.h"

#include <algorithm>
#include <new>

#include "foundation/errors/vrk_exception.h"
#include "foundation/geodesy/lat_lon_origin.h"
#include "foundation/math/math_util.h"
#include "foundation/time/frame_time.h"
#include "globe/globe.h"
#include "globe/ground_polygon.h"
#include "models/manager/model_manager.h"
#include "render/pipeline/matrix_stack.h"
#include "render/pipeline/pipeline.h"
#include "scenery/objects/model_services.h"
#include "sim/situation.h"
#include "sky/effects/draw_last_list.h"
#include "sky/scene/cloud_models.h"

namespace {

// Clouds closer than this to another are not placed.
constexpr double kCloudSpacing = 8000.0;
// The random spread of a cloud's place, feet.
constexpr double kJitter = 1500.0;

void check(bool condition, const char* expression, int line)
{
  if (!condition) raiseException(expression, gMsgInternalError, "core/Cloud", line);
}

SPosition referencePosition() { return gLatLon ? gLatLon->GetOrigin() : SPosition(); }

double groundAt(const SPosition& place) { return gGlobe ? gGlobe->GetElevation(place) : 0.0; }

}  // namespace

// ---------------------------------------------------------------- CScatteredCloudManager

CScatteredCloudManager::CScatteredCloudManager() = default;

// Clouds can outlive their manager. Clearing the back pointer keeps their destructors from calling
// Forget on a deleted object.
CScatteredCloudManager::~CScatteredCloudManager()
{
  for (int i = 0; i < cloudCount; ++i) clouds[i]->SetManager(nullptr);
}

// Starts the fade and removes nothing: the clouds stay in the array until their own destructors
// call Forget, which is how the count reaches 0.
void CScatteredCloudManager::Release()
{
  for (int i = 0; i < cloudCount; ++i) clouds[i]->SetPhase(CScatteredCloud::kFadingOut);
}

// Fills the gap with the last cloud, so the order of the array changes and a loop that forgets the
// cloud at i must look at i again. A cloud not in the array is ignored.
void CScatteredCloudManager::Forget(CScatteredCloud* cloud)
{
  for (int i = 0; i < cloudCount; ++i) {
    if (clouds[i] != cloud) continue;
    clouds[i] = clouds[--cloudCount];
    clouds[cloudCount] = nullptr;
    return;
  }
}

// The array must have room: Populate and Update both test the count against kMaxClouds before they
// call this.
void CScatteredCloudManager::Add(CScatteredCloud* cloud)
{
  cloud->SetManager(this);
  clouds[cloudCount++] = cloud;
  if (gSituation) gSituation->AddWorldObject(cloud);
}

CScatteredCloud* CScatteredCloudManager::MakeCloud(const SPosition& place)
{
  auto* cloud = new (std::nothrow) CScatteredCloud;
  check(cloud != nullptr, "cloud != NULL", __LINE__);
  cloud->AttachModel("cloud");
  SPosition at = place;
  // The layer's base counts from the ground here: over terrain at 2000 ft a base of 3000 ft puts
  // the cloud at 5000 ft.
  at.altitude = groundAt(place) + mBaseAltitude;
  cloud->SetPosition(at);
  return cloud;
}

bool CScatteredCloudManager::CloudWithin(const SPosition& place, double feet, const CScatteredCloud* except) const
{
  for (int i = 0; i < cloudCount; ++i) {
    if (clouds[i] != except && clouds[i]->GetPosition().DistanceTo(place) < feet) return true;
  }
  return false;
}

// Expects a field without clouds, with type and base altitude already set, because the type
// decides the density and the base decides the height.
void CScatteredCloudManager::Populate()
{
  cloudCount = 0;
  // The chance that a cell gets a cloud: 32 / 100 = 0.32 for type 2, otherwise 64 / 100 = 0.64.
  // The count therefore varies from field to field, and the loop below stops at 64.
  const double density = (mType == 2 ? 32.0 : 64.0) / (cellsEastWest * cellsNorthSouth);
  const double half = fieldExtent / 2.0;
  // The south-west corner, 105600 ft from the eye on both axes. Cell 5 lies 5 * 21120 = 105600 ft
  // from it, so cell (5, 5) falls on the eye and is the one skipped below.
  SPosition corner = referencePosition() - SVector(half, 0.0, half);
  corner.altitude = mBaseAltitude;
  for (int i = 0; i < cellsEastWest; ++i) {
    for (int j = 0; j < cellsNorthSouth && cloudCount < kMaxClouds; ++j) {
      // The eye's own cell stays free.
      if (i == cellsEastWest / 2 && j == cellsNorthSouth / 2) continue;
      if (RandomFraction() >= density) continue;
      const double r1 = RandomFraction();
      const double r2 = RandomFraction();
      const SVector offset(i * cellSpacing + (r1 - 0.5) * kJitter, 0.0, j * cellSpacing + (r2 - 0.5) * kJitter);
      Add(MakeCloud(corner.OffsetBy(offset)));
    }
  }
}

void CScatteredCloudManager::Update()
{
  // An empty field is no fault: a scattered layer fills it below.
  const SPosition eye = referencePosition();
  const double half = fieldExtent / 2.0;
  // The index advances at the bottom of the loop, because a removed cloud is replaced in its slot
  // by the last one.
  for (int i = 0; i < cloudCount;) {
    CScatteredCloud* cloud = clouds[i];
    const SVector offset = cloud->GetPosition().VectorFrom(eye);
    SVector move;
    // A whole field width is added or taken: a cloud 110000 ft east of the eye is past the 105600
    // ft half width and goes to 101200 ft west. Both axes can wrap in one pass.
    if (offset.x > half) move.x = -fieldExtent;
    if (offset.x < -half) move.x = fieldExtent;
    if (offset.z > half) move.z = -fieldExtent;
    if (offset.z < -half) move.z = fieldExtent;
    bool moved = false;
    if (move.x != 0.0 || move.z != 0.0) {
      const SPosition place = cloud->GetPosition().OffsetBy(move);
      // If another cloud is too near the new place, this one stays outside the square and is tried
      // again at the next Update.
      if (!CloudWithin(place, kCloudSpacing, cloud)) {
        cloud->SetPosition(place);
        moved = true;
      }
    }
    // More than 32 clouds can be left over when the scene turns a scattered field into a few layer
    // without rebuilding it. Thinning at the moment of wrapping takes clouds at the edge of the
    // field, not overhead.
    if (moved && mType == 2 && cloudCount > 32) {
      // A few layer thins itself to 32 as its clouds wrap.
      Forget(cloud);
      // The link is cut on both sides before the cloud goes, so its destructor does not call back
      // into this loop's array.
      cloud->SetManager(nullptr);
      if (gSituation) gSituation->RemoveWorldObject(cloud, true);
      else delete cloud;
      continue;
    }
    ++i;
  }
  // Adds at most one cloud per call, so a thin field fills up gradually; a place too close to
  // another cloud is given up until the next call.
  if (mType == 3 && cloudCount < kMaxClouds) {
    const double r1 = RandomFraction();
    const double r2 = RandomFraction();
    const double r3 = RandomFraction();
    const double r4 = RandomFraction();
    const SVector offset(r1 * fieldExtent - half + (r3 - 0.5) * kJitter, 0.0,
                         r2 * fieldExtent - half + (r4 - 0.5) * kJitter);
    const SPosition place = eye.OffsetBy(offset);
    if (CloudWithin(place, kCloudSpacing, nullptr)) return;
    Add(MakeCloud(place));
  }
}

// ---------------------------------------------------------------- CScatteredCloud

CScatteredCloud::CScatteredCloud()
{
  SetGestalt(kGestaltVisible | kGestaltHasModels | kGestaltTraffic | kGestaltNameLabel | kGestaltSolid);
  ClearGestalt(kGestaltHasCameras | kGestaltViewable | kGestaltModelMarker | kGestaltUserControlled |
               kGestaltUserVehicle);
  // Traffic: the situation never saves a cloud.
  SetTrafficFlag(1);
  // Replaces the model manager inherited from the base class with one from the part factory. An
  // unset factory function gives null and ends in the same exception as a failed creation.
  delete mModelManager;
  mModelManager = gModelPartFactory.createModelManager ? gModelPartFactory.createModelManager() : nullptr;
  if (!mModelManager) VRK_RAISE("No memory for new artic model manager", gMsgOutOfMemory);
  SetName("Cloud");
}

CScatteredCloud::~CScatteredCloud()
{
  if (manager) manager->Forget(this);
}

// The timer restarts but the fade value stays as it was until the next StepPhase computes it.
void CScatteredCloud::SetPhase(int32_t newPhase)
{
  phase = newPhase;
  timer = 0;
}

void CScatteredCloud::StepPhase(int32_t ticks)
{
  switch (phase) {
    case kFadingIn:
      timer += ticks;
      if (timer <= kFadeTime) {
        // Halfway, at 163840 ticks, the fade is 163840 * 65536 / 327680 = 32768. The product
        // exceeds 32 bits, hence the 64-bit step.
        fade = static_cast<int32_t>(static_cast<int64_t>(timer) * 65536 / kFadeTime);
      } else {
        timer = 0;
        fade = 65536;
        phase = kShown;
      }
      return;
    case kShown:
      timer = 0;
      fade = 65536;
      return;
    case kFadingOut:
      timer += ticks;
      if (timer <= kFadeTime) {
        fade = static_cast<int32_t>(static_cast<int64_t>(kFadeTime - timer) * 65536 / kFadeTime);
      } else {
        timer = 0;
        fade = 0;
        phase = kGone;
      }
      return;
    case kGone:
      timer = 0;
      fade = 0;
      RequestRemoval();
      return;
    default:
      raiseException("Illegal scattered cloud phase", gMsgInternalError, "core/Cloud", __LINE__);
  }
}

void CScatteredCloud::Simulate() { StepPhase(gFrameTime); }

// Without a globe the ground counts as -100000 ft, which fails the first test and hides the cloud.
// Otherwise it must be at least 300 ft above the ground.
bool CScatteredCloud::IsVisible()
{
  const double ground = gGlobe ? gGlobe->GetElevation(mPosition, true) : -100000.0;
  if (ground < -10000.0 || mPosition.altitude < ground + 300.0) return false;
  return CModelObject::IsVisible();
}

void CScatteredCloud::Draw()
{
  if (!IsVisible()) return;
  // The frame of the cloud: the draw-last list keeps it for the late draw.
  // The cloud is asked before the sky and the terrain are drawn, which must
  // still see them from the camera, not from the cloud.
  const CKeptEye kept;
  if (gLatLon) gLatLon->SetEyePosition(mPosition);
  // The list gets a bare pointer, so the cloud has to stay alive until the scene flushes the list
  // near the end of its Draw.
  gDrawLastList.Add([](void* cloud) { static_cast<CScatteredCloud*>(cloud)->DrawLate(); }, this);
}

void CScatteredCloud::DrawLate()
{
  gObjectFog = fogLevelAtPosition(mPosition);
  if (phase == kGone) return;
  CModelManagerInterface* models = GetModelManager();
  if (!models) return;
  models->Draw();
}

// The cast is needed because AddEntry is called on the concrete class; with a manager of another
// class the cloud is left without this model.
void CScatteredCloud::AttachModel(const char*)
{
  auto* models = dynamic_cast<CModelManager*>(GetModelManager());
  if (!models) return;
  auto* model = new (std::nothrow) CTesselCloudModel;
  if (!model) VRK_RAISE("No memory for new Tessel cloud model", gMsgInternalError);
  models->AddEntry(kTesselCloudName, model, "tess", 0);
}
