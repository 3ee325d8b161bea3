// What lies under the mouse and what the main view's camera sees: the line of
// sight through a screen point, the segment tests against the terrain and
// the model objects, and the camera state the sound listener and the view
// keys use.
#include "globe/globe.h"
#include "globe/ground_util.h"
#include "render/pipeline/view_transform.h"
#include "scenery/cameras/camera.h"
#include "scenery/cameras/exterior_camera.h"
#include "scenery/navigation/nearby_list.h"
#include "scenery/objects/model_object.h"
#include "scenery/objects/world_globals.h"
#include "shell/ui/container.h"
#include "shell/devices/mouse_device.h"
#include "sim/body/simulated_object.h"
#include "sim/body/simulation_hooks.h"
#include "sim/situation.h"
#include "sim/situation_hooks.h"
#include "sim/windows/main_window.h"

namespace {

// A screen point's line of sight reaches 20 miles.
constexpr double kRayLength = 105600.0;

// The tower and the fly-by cameras stand in the world instead of riding
// along, so the listener there does not move with the object.
bool isFixedCamera(const CCamera* camera)
{
    return camera && (camera->IsFlyBy() || dynamic_cast<const CTowerCam*>(camera));
}

const CCamera* viewCamera()
{
    CModelObject* view = asModelObject(gCameraObject);
    return view ? view->GetCurrentCamera() : nullptr;
}

const CWorldObjectList& emptyList()
{
    static const CWorldObjectList empty;
    return empty;
}

} // namespace

// An interior view sees from inside its own object, so a ray from it would
// hit that object first.
CWorldObject* CSituation::RayIgnoredObject()
{
    CModelObject* view = asModelObject(gCameraObject);
    return view && view->IsInteriorView() ? view : nullptr;
}

bool CSituation::CockpitTakesPoint(int32_t x, int32_t y)
{
    return gCameraObject && gCameraObject->TestGestalt(kGestaltVehicle) && gSituationHooks.cockpitTakesPoint &&
        gSituationHooks.cockpitTakesPoint(gCameraObject, x, y);
}

void CSituation::ScreenRay(int32_t x, int32_t y, SPosition& start, SPosition& end) const
{
    // The line of sight starts at the eye the view was drawn from: the camera
    // object's camera. The globe's viewer is that eye while the situation
    // draws, but the editor puts it back on its edit object on the ground
    // between frames, where a ray from it would meet the ground at once.
    if (const CCamera* camera = viewCamera()) {
        start = camera->GetPosition();
    } else {
        start = gEyePosition;
        if (gGlobe) gGlobe->GetViewerPosition(start);
    }
    SVector direction;
    end = start;
    if (screenRayDirection(x, y, screenWidth(), screenHeight(), kRayLength, direction)) end = start.OffsetBy(direction);
}

const CWorldObjectList& CSituation::GetNearObjects(CWorldObject* object)
{
    // Only the user's object keeps a near list. The cache holds few owners:
    // with more vehicles asking each frame than it holds, every question
    // would rebuild an entry by a walk over the whole world.
    auto* cache = static_cast<CNearListCache*>(GetService(ESituationService::kNearObjects));
    if (!cache || !object || object != gUserObject) return emptyList();
    return cache->GetNearObjects(object);
}

int CSituation::PickAlong(const SPosition& from, const SPosition& to, int32_t mask, const CWorldObjectList& list,
    SGroundRay& hit, const CWorldObject* ignore)
{
    hit.start = from;
    hit.end = to;
    int answer = 0;
    if ((mask & kPickTerrain) && gGlobe && gGlobe->IntersectSegment(from, to, hit) && hit.hit) {
        hit.hitKind = 1;
        hit.hitObject = nullptr;
        answer = 1;
    }
    if (!(mask & (kPickObjects | kPickSolidObjects))) return answer;
    const double length = to.VectorFrom(from).Length();
    CWorldObjectIter walk(list);
    while (CWorldObject* object = walk.next()) {
        if (object == ignore || !object->TestGestalt(kGestaltModelObject)) continue;
        const bool solid = object->TestGestalt(kGestaltSolid) != 0;
        if (!(mask & (solid ? kPickSolidObjects : kPickObjects))) continue;
        const double radius = object->GetDrawRadius() / 256.0;
        if (object->GetPosition().VectorFrom(from).Length() >= radius + length) continue;
        // An object takes the record only where it lies nearer than the hit so far.
        if (object->IntersectSegment(from, to, hit)) answer = 1;
    }
    return answer;
}

int CSituation::PickInList(const SPosition& from, const SPosition& to, int32_t mask, const CWorldObjectList& list,
    SGroundRay& hit)
{
    return PickAlong(from, to, mask, list, hit, nullptr);
}

int CSituation::Pick(const SPosition& from, const SPosition& to, int32_t mask, SGroundRay& hit, CWorldObject* ignore,
    bool useNearList)
{
    // A pick of the terrain alone walks no objects: building the object's
    // near list for it would cost a scan of the world per vehicle and frame.
    const bool objects = (mask & (kPickObjects | kPickSolidObjects)) != 0;
    if (ignore && useNearList && objects) return PickInList(from, to, mask, GetNearObjects(ignore), hit);
    return PickAlong(from, to, mask, mWorldObjects, hit, ignore);
}

int CSituation::IsNearSolidObject(const SPosition& position, CWorldObject* object)
{
    CWorldObjectIter walk(GetNearObjects(object));
    while (CWorldObject* near = walk.next()) {
        if (!near->TestGestalt(kGestaltSolid)) continue;
        if (position.VectorFrom(near->GetPosition()).Length() < near->GetDrawRadius() / 256.0) return 1;
    }
    return 0;
}

int CSituation::ScreenToGround(int32_t x, int32_t y, SPosition& out)
{
    if (CockpitTakesPoint(x, y)) return 0;
    CMainWindow* main = GetMainWindow();
    if (!main || main->HitTest(x, y) != CFloatingWindow::kZoneClient) return 0;
    SPosition start;
    SPosition end;
    ScreenRay(x, y, start, end);
    SGroundRay hit;
    if (!Pick(start, end, kPickTerrain, hit, RayIgnoredObject(), false)) return 0;
    out = hit.hitPosition;
    return 1;
}

void CSituation::ClickInView(int32_t x, int32_t y)
{
    SPosition start;
    SPosition end;
    ScreenRay(x, y, start, end);
    SGroundRay hit;
    if (!Pick(start, end, kPickTerrain | kPickObjects | kPickSolidObjects, hit, RayIgnoredObject(), false)) return;
    if (auto* object = static_cast<CWorldObject*>(hit.hitObject)) {
        const uint32_t doubleClick = gMouseInputDevice ? gMouseInputDevice->GetDoubleClickTime() : 0;
        // Unsigned, so a clock that wrapped still reads as a long pause.
        if (static_cast<uint32_t>(mSituationClock) - mLastClickTime > doubleClick) {
            mLastClickedObject = object;
            mLastClickTime = static_cast<uint32_t>(mSituationClock);
            callHook(gSituationHooks.selectClickedObject, object);
            return;
        }
        mLastClickTime = 0;
        if (object->GetType() == STag('airp'))
            ShowAirportInfo(object);
        else if (object->GetType() == STag('ldmn'))
            ShowNavaidInfo(object);
        return;
    }
    mLastClickedObject = nullptr;
    mLastClickTime = 0;
    callHook(gSituationHooks.moveSelectedObjectTo, hit.hitPosition);
}

// ---------------------------------------------------------------- camera

void CSituation::UpdateCamera(CCamera* camera, const SPosition& listener, const SVector& cameraVector,
    CWorldObject* viewed)
{
    if (!mDrawingWindow || mDrawingWindow != GetMainWindow()) return;
    mCameraVector = cameraVector;
    mCameraVelocity = SVector();
    if (auto* simulated = dynamic_cast<CSimulatedObject*>(viewed); simulated && !isFixedCamera(camera))
        mCameraVelocity = simulated->GetInertialVelocity();
    if (viewed) mCameraPosition = viewed->GetPosition();
    if (!gSoundSuspended) {
        callHook(gSituationHooks.beginListenerUpdate);
        // The sound's axes put height second.
        callHook(gSituationHooks.setListenerPosition, listener.longitude.value(), listener.latitude, listener.altitude);
        callHook(gSituationHooks.setListenerOrientation, mCameraVector.y, 0.0, mCameraVector.z);
        callHook(gSituationHooks.setListenerVelocity, mCameraVelocity.x, mCameraVelocity.y, mCameraVelocity.z);
        if (IsSimulating()) {
            CWorldObjectIter walk(mSimulatedObjects);
            while (CWorldObject* object = walk.next()) object->UpdateSound();
        }
        callHook(gSituationHooks.endListenerUpdate);
    }
    mCurrentCamera = camera;
}

void CSituation::GetViewVelocity(SVector& out) const
{
    out = SVector();
    auto* simulated = dynamic_cast<CSimulatedObject*>(gCameraObject);
    if (simulated && !isFixedCamera(viewCamera())) out = simulated->GetInertialVelocity();
}

bool CSituation::ViewObjectCheck(STag tag) const
{
    CModelObject* view = asModelObject(gCameraObject);
    return view && view->FindCamera(tag);
}

bool CSituation::ViewObjectModelHasTag(STag tag) const
{
    const CCamera* camera = viewCamera();
    return camera && camera->GetTag() == tag;
}

void CSituation::ViewObjectNotify(STag tag)
{
    if (CModelObject* view = asModelObject(gCameraObject)) view->SelectView(tag, 0);
}
