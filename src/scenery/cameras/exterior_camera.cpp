/*
 * Places an external view's eye around a target and aims it, frame by frame. Key handlers change
 * the offset in mPolar by rates scaled with the frame time. The Update of a concrete kind runs
 * CExteriorCam::Update first, which refits the distance when the target changes, then treats
 * mFirstUpdate as a request for a starting placement. The spot, demo, observer and editor views go
 * on to PlaceAtPolar, while the tower and fly-by views hold an eye position of their own and turn
 * it into angles with aimAlong. Both paths end in ApplyView.
 */
#include "scenery/cameras/exterior_camera.h"

#include <algorithm>
#include <cmath>

#include "foundation/time/frame_time.h"
#include "platform/crt_random.h"
#include "scenery/cameras/camera_manager.h"
#include "scenery/objects/model_object.h"
#include "scenery/objects/world_globals.h"
#include "shell/startup/settings.h"

namespace {

constexpr double kExteriorCameraTwoPi = 2.0 * kCameraPi;

// gFrameTime counts 1/65536 s, so a rate per second times this gives the change for one frame:
// 16384 is 0.25 s, and a pan of 60 degrees a second then turns 15 degrees.
double frameSeconds() { return gFrameTime / 65536.0; }

// With no hook installed the situation counts as running, so the demo and fly-by timers still
// advance.
bool situationRunning() { return !gCameraHooks.isSituationRunning || gCameraHooks.isSituationRunning(); }

double wrapTwoPi(double radians)
{
    // fmod keeps the sign of its argument, so a negative angle needs a full turn added: -0.5
    // becomes about 5.78.
    double value = std::fmod(radians, kExteriorCameraTwoPi);
    if (value < 0.0) value += kExteriorCameraTwoPi;
    return value;
}

// Raises the eye to at least `above` feet over the ground under it; nothing
// without a globe.
void keepAboveGround(SPosition& eye, double above)
{
    double ground = 0.0;
    if (worldGroundElevation(eye, ground) && eye.altitude < ground + above) eye.altitude = ground + above;
}

SMatrix targetOrientation(CWorldObject* target)
{
    // A null target or one that is not a model fails the cast and gets a default matrix, so the
    // caller needs no test of its own.
    auto* model = dynamic_cast<CModelObject*>(target);
    return model ? model->GetOrientation() : SMatrix();
}

// Multiplies by rows, taking a vector from body axes to world axes. The fly-by camera pairs it
// with TransposeTimes, which goes the other way for a rotation.
SVector times(const SMatrix& m, const SVector& v)
{
    return {m.m00 * v.x + m.m01 * v.y + m.m02 * v.z, m.m10 * v.x + m.m11 * v.y + m.m12 * v.z,
            m.m20 * v.x + m.m21 * v.y + m.m22 * v.z};
}

// The values are matched to SExteriorRates by position, so reordering its fields would silently
// swap the rates. Here slow zoom is 5 ft/s inward but 10 ft/s outward.
constexpr SExteriorRates kExteriorRates{60.0, 30.0, 30.0, 5.0, 10.0, 500.0, 500.0, false};
constexpr SExteriorRates kEditorRates{30.0, 100.0, 100.0, 1.0, 10.0, 1000.0, 1000.0, true};

} // namespace

void aimAlong(const SVector& t, int32_t& pitch, int32_t& heading)
{
    // Heading is measured from +z toward +x. An offset of (1, 0, 0) gives 1.5708 / 3.1415 * 32768,
    // cut to 16384, a quarter turn. Pitch is divided by a negative number, so a target below the
    // eye gives a positive pitch.
    heading = static_cast<int32_t>(std::atan2(t.x, t.z) / 3.1415 * 32768.0);
    pitch = static_cast<int32_t>(std::atan2(t.y, std::sqrt(t.x * t.x + t.z * t.z)) / -3.1415 * 32768.0);
    if (pitch > 16384) {
        pitch = 32768 - pitch;
        heading += 32768;
    } else if (pitch < -16384) {
        pitch += 32768;
        heading += 32768;
    }
}

// ---------------------------------------------------------------- exterior

CExteriorCam::CExteriorCam() = default;

const SExteriorRates& CExteriorCam::Rates() const { return kExteriorRates; }

void CExteriorCam::Update(CWorldObject* target)
{
    // The test must come before the base Update, while mTarget can still hold the former target. A
    // new target replaces the distance and leaves elevation and azimuth alone.
    if (target != mTarget) FitTarget(target);
    CCamera::Update(target);
}

void CExteriorCam::CopyFrom(const CCamera& other)
{
    CCamera::CopyFrom(other);
    // The cast is to the common base, so an offset passes between different exterior kinds too.
    // From other cameras just the base state is taken.
    if (auto* exterior = dynamic_cast<const CExteriorCam*>(&other)) {
        mPolar = exterior->mPolar;
        std::copy(std::begin(exterior->mPresets), std::end(exterior->mPresets), std::begin(mPresets));
    }
}

CCamera* CExteriorCam::Clone()
{
    // MakeSame supplies the concrete kind and the virtual CopyFrom fills in its own fields, so a
    // subclass with extra state has to override both. The reference is added before the return, so
    // the caller receives an object already counted.
    CExteriorCam* copy = MakeSame();
    copy->CopyFrom(*this);
    copy->AddReference();
    return copy;
}

void CExteriorCam::ResetPlacement()
{
    CCamera::ResetPlacement();
    const double azimuths[4] = {45.0, 135.0, 225.0, 315.0};
    // Four views 100 ft away and 20 degrees up, a quarter turn apart; the first becomes the
    // current offset.
    for (int i = 0; i < 4; ++i) mPresets[i] = {100.0, degreesToRadians(20.0), degreesToRadians(azimuths[i])};
    mPolar = mPresets[0];
}

void CExteriorCam::StorePlacement(CCameraPos& record)
{
    record.id = GetId();
    record.defined = 1;
    record.polar = mPolar;
}

void CExteriorCam::RecallPlacement(const CCameraPos& record)
{
    // A record stored by another kind, or one not yet defined, leaves the offset as it is. Just
    // the tag of the id is compared.
    if (record.id.tag != GetTag() || !record.defined) return;
    mPolar = record.polar;
    if (gCameraHooks.redrawView) gCameraHooks.redrawView();
}

int32_t CExteriorCam::GetZoom() const { return exteriorCamZoom; }

void CExteriorCam::SetZoom(int32_t value)
{
    // The zoom lives outside mPolar, so storing or recalling a placement here does not carry it
    // along.
    exteriorCamZoom = value;
    PublishZoom();
}

void CExteriorCam::FitTarget(CWorldObject* target)
{
    // The size spans 11/16 of the view width: the view is 2 × zoom / 65536
    // of the distance wide.
    const int32_t zoom = GetZoom() > 0 ? GetZoom() : kDefaultExteriorZoom;
    // Setting size = 11/16 * (2 * zoom / 65536) * distance and solving for distance gives this
    // line. With zoom 65536 and size 55 the distance is 40, the view there is 80 wide, and 55 is
    // 11/16 of 80. A zoom of 0 or less was replaced above, so the divisor stays positive.
    mPolar.distance = targetSize(target) * 65536.0 * 8.0 / (11.0 * zoom);
}

void CExteriorCam::PanLeft() { mPolar.azimuth = wrapTwoPi(mPolar.azimuth + degreesToRadians(Rates().pan) * frameSeconds()); }
void CExteriorCam::PanRight() { mPolar.azimuth = wrapTwoPi(mPolar.azimuth - degreesToRadians(Rates().pan) * frameSeconds()); }

void CExteriorCam::PanUp()
{
    // Elevation stops at straight overhead instead of wrapping like the azimuth, and PanDown stops
    // at straight below. Both use a fixed 45 degrees a second, not Rates().
    mPolar.elevation = std::min(mPolar.elevation + degreesToRadians(45.0) * frameSeconds(), degreesToRadians(90.0));
}

void CExteriorCam::PanDown()
{
    mPolar.elevation = std::max(mPolar.elevation - degreesToRadians(45.0) * frameSeconds(), degreesToRadians(-90.0));
}

void CExteriorCam::MoveDistance(double rate)
{
    const double next = mPolar.distance + rate * frameSeconds();
    // Moving out has no limit and skips the minimum, so an eye already inside it can back away
    // gradually instead of jumping to it.
    if (rate >= 0.0) {
        mPolar.distance = next;
        return;
    }
    // Zooming in stops at the target's half size (the editor's at 0), and
    // never pushes a closer eye out.
    const double minimum = Rates().zeroMinimum ? 0.0 : targetSize(mTarget) / 2.0;
    // With a minimum of 50, an eye at 60 whose step would reach 10 stops at 50. An eye already at
    // 40 stays at 40, because the smaller of the two is kept.
    mPolar.distance = next < minimum ? std::min(mPolar.distance, minimum) : next;
}

void CExteriorCam::ZoomIn() { MoveDistance(-Rates().zoomIn); }
void CExteriorCam::ZoomOut() { MoveDistance(Rates().zoomOut); }
void CExteriorCam::ZoomInFast() { MoveDistance(-Rates().zoomInFast); }
void CExteriorCam::ZoomInSlow() { MoveDistance(-Rates().zoomInSlow); }
void CExteriorCam::ZoomOutFast() { MoveDistance(Rates().zoomOutFast); }
void CExteriorCam::ZoomOutSlow() { MoveDistance(Rates().zoomOutSlow); }

void CExteriorCam::ZoomRatioIn()
{
    // The code released must be the one RegisterKeys binds to this method. Unlike the distance
    // keys, the zoom step does not scale with the frame time.
    ReleaseKey('czri');
    SetZoom(ZoomStep(GetZoom(), true));
}

void CExteriorCam::ZoomRatioOut()
{
    ReleaseKey('czro');
    SetZoom(ZoomStep(GetZoom(), false));
}

// Adapts a plain method to the handler signature, ignoring the key and its value. A call through
// the member pointer still dispatches virtually, so a subclass override takes effect without
// binding again.
template <void (CExteriorCam::*F)()> int CExteriorCam::KeyCall(CKey*, int32_t)
{
    (this->*F)();
    return 1;
}

void CExteriorCam::RegisterKeys()
{
    // Whatever is bound here must also be in the list in UnregisterKeys, or it would stay bound
    // after the camera lets go of its keys.
    Bind('cplf', bindingHandler<&CExteriorCam::KeyCall<&CExteriorCam::PanLeft>>);
    Bind('cprt', bindingHandler<&CExteriorCam::KeyCall<&CExteriorCam::PanRight>>);
    Bind('cpup', bindingHandler<&CExteriorCam::KeyCall<&CExteriorCam::PanUp>>);
    Bind('cpdn', bindingHandler<&CExteriorCam::KeyCall<&CExteriorCam::PanDown>>);
    Bind('czin', bindingHandler<&CExteriorCam::KeyCall<&CExteriorCam::ZoomIn>>);
    Bind('czot', bindingHandler<&CExteriorCam::KeyCall<&CExteriorCam::ZoomOut>>);
    Bind('czis', bindingHandler<&CExteriorCam::KeyCall<&CExteriorCam::ZoomInSlow>>);
    Bind('czos', bindingHandler<&CExteriorCam::KeyCall<&CExteriorCam::ZoomOutSlow>>);
    Bind('czif', bindingHandler<&CExteriorCam::KeyCall<&CExteriorCam::ZoomInFast>>);
    Bind('czof', bindingHandler<&CExteriorCam::KeyCall<&CExteriorCam::ZoomOutFast>>);
    Bind('czri', bindingHandler<&CExteriorCam::KeyCall<&CExteriorCam::ZoomRatioIn>>);
    Bind('czro', bindingHandler<&CExteriorCam::KeyCall<&CExteriorCam::ZoomRatioOut>>);
}

void CExteriorCam::UnregisterKeys()
{
    for (uint32_t f : {'cplf', 'cprt', 'cpup', 'cpdn', 'czin', 'czot', 'czis', 'czos', 'czif', 'czof', 'czri', 'czro'})
        Unbind(f);
}

void CExteriorCam::PlaceAtPolar(double azimuthBase, bool aboveGround)
{
    // Without a target the last position and view angles are left untouched.
    if (!mTarget) return;
    const double d = mPolar.distance;
    const double e = mPolar.elevation;
    const double a = mPolar.azimuth + azimuthBase;
    // The eye is set back against the direction it looks along: with distance 100, elevation 0 and
    // azimuth 0 it stands at z = -100 facing +z. That is why the same two angles can be passed
    // straight to ApplyView.
    SPosition eye =
        mTarget->GetPosition().OffsetBy(SVector(-d * std::cos(e) * std::sin(a), d * std::sin(e), -d * std::cos(e) * std::cos(a)));
    if (aboveGround) keepAboveGround(eye, 1.0);
    mPosition = eye;
    ApplyView(cameraAngle(e), 0, cameraAngle(a));
}

// ---------------------------------------------------------------- spot, demo

CSpotCam::CSpotCam() { mId.tag = STag('spot'); }

void CSpotCam::Update(CWorldObject* target)
{
    CExteriorCam::Update(target);
    if (mFirstUpdate) {
        mFirstUpdate = 0;
        // Starting values for a newly begun view. The target's heading is added later in
        // PlaceSpot, so 90 degrees here is relative to the target, not to the world.
        FitTarget(target);
        mPolar.elevation = degreesToRadians(20.0);
        mPolar.azimuth = degreesToRadians(90.0);
    }
    PlaceSpot();
}

void CSpotCam::PlaceSpot() { PlaceAtPolar(targetHeading(mTarget), true); }

CDemoCam::CDemoCam() { mId.tag = STag('demo'); }

void CDemoCam::Update(CWorldObject* target)
{
    // Calls the grandparent, not CSpotCam::Update, which would clear mFirstUpdate and set the
    // fixed spot angles before the random pick.
    CExteriorCam::Update(target);
    if (situationRunning()) mTimer += gFrameTime;
    // 327680 is 5 * 65536. The timer stands still while the situation is paused, so the view
    // holds. Later picks change the angles but keep the distance, so a zoom by the user survives
    // them.
    if (mTimer > 327680 || mFirstUpdate) {
        if (mFirstUpdate) FitTarget(target);
        mFirstUpdate = 0;
        mTimer = 0;
        // A draw of 0 gives -30 degrees and one of 32767 gives 60. The azimuth is a whole degree
        // from 0 to 359, relative to the target's heading.
        mPolar.elevation = degreesToRadians(platform::crtRand() / 32767.0 * 90.0 - 30.0);
        mPolar.azimuth = degreesToRadians(platform::crtRand() % 360);
    }
    PlaceSpot();
}

// ---------------------------------------------------------------- observer, editor

CObserverCam::CObserverCam() { mId.tag = STag('obsv'); }

void CObserverCam::Update(CWorldObject* target)
{
    CExteriorCam::Update(target);
    if (mFirstUpdate) {
        mFirstUpdate = 0;
        FitTarget(target);
        mPolar.elevation = degreesToRadians(10.0);
        // The heading is read once, here. PlaceAtPolar then gets a base of 0, so the eye does not
        // swing round when the target turns.
        mPolar.azimuth = targetHeading(target) + degreesToRadians(90.0);
    }
    PlaceAtPolar(0.0, false);
}

CEditorCam::CEditorCam() { mId.tag = STag('edit'); }

const SExteriorRates& CEditorCam::Rates() const { return kEditorRates; }

void CEditorCam::Update(CWorldObject* target)
{
    CExteriorCam::Update(target);
    if (mFirstUpdate) {
        mFirstUpdate = 0;
        // Runs after the base Update, so it overrides the distance just fitted. A later change of
        // target still refits it.
        mPolar = {10000.0, degreesToRadians(75.0), 0.0};
    }
    PlaceAtPolar(0.0, false);
}

// ---------------------------------------------------------------- tower

CTowerCam::CTowerCam() { mId.tag = STag('towr'); }

void CTowerCam::SetZoom(int32_t value)
{
    gTowerCamZoom = value;
    PublishZoom();
}

void CTowerCam::SetActive(bool on)
{
    // Makes the next Update search for a tower again, so a target that has moved since gets the
    // airport now nearest.
    if (on) mFirstUpdate = 1;
    CExteriorCam::SetActive(on);
}

void CTowerCam::Update(CWorldObject* target)
{
    if (target != mTarget) {
        mPolar.elevation = degreesToRadians(20.0);
        mPolar.azimuth = degreesToRadians(90.0);
    }
    CExteriorCam::Update(target);
    if (!mTarget) return;
    if (mFirstUpdate) {
        mFirstUpdate = 0;
        PlaceAtTower();
    } else if (mTarget->GetPosition().VectorFrom(mPosition).Length() > kReachFeet) {
        PlaceFallback();
    }
    keepAboveGround(mPosition, 1.0);
    int32_t pitch = 0;
    int32_t heading = 0;
    aimAlong(mTarget->GetPosition().VectorFrom(mPosition), pitch, heading);
    ApplyView(pitch, 0, heading);
}

void CTowerCam::PlaceAtTower()
{
    CWorldObject* airport = gCameraHooks.nearestAirport ? gCameraHooks.nearestAirport(mTarget->GetPosition()) : nullptr;
    if (!airport) {
        PlaceFallback();
        return;
    }
    const SPosition reference = airport->GetPosition();
    mPosition = reference;
    CWorldObject* best = nullptr;
    double bestDistance = 0.0;
    if (const CWorldObjectList* objects = gCameraHooks.worldObjects ? gCameraHooks.worldObjects() : nullptr) {
        // The list is numbered from 1, so the loop includes count().
        for (int i = 1; i <= objects->count(); ++i) {
            CWorldObject* object = objects->at(static_cast<uint16_t>(i));
            if (!object || !object->TestGestalt(kGestaltControlTower)) continue;
            const double distance = object->GetPosition().VectorFrom(reference).Length();
            const bool own = gCameraHooks.airportOwnsObject && gCameraHooks.airportOwnsObject(airport, object);
            // A tower the airport owns qualifies at any distance; others must lie within
            // kTowerRadius of the reference point. Among those left the nearest wins, and a tie
            // keeps the earlier one.
            if (!own && distance > kTowerRadius) continue;
            if (!best || distance < bestDistance) {
                best = object;
                bestDistance = distance;
            }
        }
    }
    if (!best) {
        PlaceFallback();
        return;
    }
    mPosition = best->GetPosition();
    // The radius is in 1/256 units, so 25600 raises the eye by 100 ft above the tower's position.
    mPosition.altitude += best->GetDrawRadius() / 256.0;
}

void CTowerCam::PlaceFallback()
{
    // Straight behind the target at azimuth 180 degrees, level.
    const double a = kCameraPi;
    // sin(pi) is practically 0 and cos(pi) is -1, so the offset is 3038 ft along +z whatever the
    // target's heading.
    SPosition eye = mTarget->GetPosition().OffsetBy(
        SVector(-kFallbackDistance * std::sin(a), 0.0, -kFallbackDistance * std::cos(a)));
    double ground = 0.0;
    worldGroundElevation(eye, ground);
    // The altitude is replaced, not added to the target's: over ground at 500 ft the eye stands at
    // 600.
    eye.altitude = ground + kFallbackHeight;
    mPosition = eye;
}

// ---------------------------------------------------------------- fly-by

CFlyByCam::CFlyByCam() { mId.tag = STag('flyb'); }

void CFlyByCam::CopyFrom(const CCamera& other)
{
    CExteriorCam::CopyFrom(other);
    if (auto* flyBy = dynamic_cast<const CFlyByCam*>(&other)) {
        mLeadTime = flyBy->mLeadTime;
        mCountdown = flyBy->mCountdown;
    }
}

void CFlyByCam::SetActive(bool on)
{
    if (on) {
        mCountdown = mLeadTime;
        mFirstUpdate = 1;
    }
    CExteriorCam::SetActive(on);
}

void CFlyByCam::Update(CWorldObject* target)
{
    CExteriorCam::Update(target);
    // Other targets have had the base Update but keep the previous eye and angles, and the
    // countdown does not run.
    if (!target || !target->TestGestalt(kGestaltSimulatedObject)) return;
    SVector v;
    if (gCameraHooks.getVelocity) gCameraHooks.getVelocity(target, v);
    const double d = 2.0 * targetSize(target);
    const SPosition& at = target->GetPosition();

    if (mFirstUpdate) {
        mFirstUpdate = 0;
        // The lead time is 3 s, so at 200 ft/s the eye waits 600 ft ahead. A slow target gets at
        // least d, or the eye would start inside the clearance handled below.
        SVector ahead = v * (mLeadTime / 65536.0);
        if (ahead.Length() < d) ahead.SetLength(d);
        // Swapping x and z with one sign changed gives a level vector at right angles to the
        // velocity, which puts the waiting point d to the side of the path.
        SVector aside(v.z, 0.0, -v.x);
        aside.SetLength(d);
        mPosition = at.OffsetBy(ahead).OffsetBy(aside);
        mPreviousPosition = mPosition;
    }

    // Inside the distance d the eye is pushed sideways out of the way; once
    // the target has passed, the other way.
    const SVector offset = mPosition.VectorFrom(at);
    const double r = offset.Length();
    double s = 0.0;
    SVector push;
    if (r < d && d > 0.0) {
        // The push grows from 0 at the edge of the clearance to its full length at the centre: at
        // r = d / 4 it is 0.75 * d.
        s = 1.0 - r / d;
        const SMatrix orientation = targetOrientation(target);
        // In body axes the sign of x tells which side the eye is on. The push goes along that axis
        // and is turned back to world axes.
        const SVector body = orientation.TransposeTimes(offset);
        push = times(orientation, SVector(body.x >= 0.0 ? d : -d, 0.0, 0.0));
    }
    // A negative dot product means the eye lies behind the direction of travel, so the target has
    // gone by.
    if (v.Dot(offset) < 0.0) s = -s;
    mPosition = mPosition.OffsetBy(push * s);

    double ground = 0.0;
    if (worldGroundElevation(mPosition, ground)) {
        // The ground is cut to whole feet first: with ground at 120.7 an eye at 119 is below 120
        // and is lifted to 123.
        const double floor = static_cast<int32_t>(ground);
        if (mPosition.altitude < floor) mPosition.altitude = floor + 3.0;
    }

    int32_t pitch = 0;
    int32_t heading = 0;
    aimAlong(at.VectorFrom(mPosition), pitch, heading);
    ApplyView(pitch, 0, heading);

    if (situationRunning()) {
        mCountdown -= gFrameTime;
        // The countdown runs from +3 s to below -3 s, about 6 s of running time, and then the next
        // Update picks a new waiting point ahead of the target.
        if (mCountdown < -mLeadTime) {
            mCountdown = mLeadTime;
            mFirstUpdate = 1;
        }
    }
}
