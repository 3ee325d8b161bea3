/*
 * Keeps the cameras alive and shared, and turns a camera's placement into the view the renderer
 * uses. CreateCamera hands out cameras by tag and enters each new one in a registry; references
 * are counted, and the last Release deletes the camera, which takes itself off the registry. For a
 * frame, Update notes the target, clears the view offsets and publishes the zoom, then ApplyView
 * combines the given angles with the offsets and publishes eye, angles and velocity. Offsets must
 * therefore be set after Update and before ApplyView, and mPosition must hold the new eye by then.
 */
#include "scenery/cameras/camera.h"


#include <algorithm>
#include <cmath>
#include <vector>

#include "foundation/time/frame_time.h"
#include "foundation/objects/instance.h"
#include "foundation/geodesy/lat_lon_origin.h"
#include "foundation/math/matrix.h"
#include "foundation/objects/type_registry.h"
#include "foundation/errors/vrk_exception.h"
#include "globe/globe.h"
#include "render/pipeline/matrix_stack.h"
#include "render/pipeline/view_transform.h"
#include "scenery/objects/model_object.h"
#include "scenery/objects/world_globals.h"
#include "shell/controls/default_key_table.h"
#include "shell/events/event_manager.h"

CCamera* gCurrentCamera = nullptr;
int32_t gViewPitchOffset = 0;
int32_t gViewHeadingOffset = 0;
int32_t gTowerCamZoom = kDefaultTowerZoom;
SPosition gEyePosition;
SCameraHooks gCameraHooks;

namespace {

// Every camera CreateCamera made and that still lives; created with the
// first and deleted when the count returns to 0.
std::vector<CCamera*>* gExistingCameras = nullptr;
int gExistingCameraCount = 0;

SMatrix multiply(const SMatrix& a, const SMatrix& b)
{
    const double x[3][3] = {{a.m00, a.m01, a.m02}, {a.m10, a.m11, a.m12}, {a.m20, a.m21, a.m22}};
    const double y[3][3] = {{b.m00, b.m01, b.m02}, {b.m10, b.m11, b.m12}, {b.m20, b.m21, b.m22}};
    double r[3][3] = {};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k) r[i][j] += x[i][k] * y[k][j];
    return SMatrix(r[0][0], r[0][1], r[0][2], r[1][0], r[1][1], r[1][2], r[2][0], r[2][1], r[2][2]);
}

SMatrix rotationOf(int32_t pitch, int32_t bank, int32_t heading)
{
    SMatrix m;
    m.SetFromAngles(SVector(cameraRadians(pitch), cameraRadians(heading), cameraRadians(bank)));
    return m;
}

// a · b of two 16.16 values on the 64-bit product.
int64_t fixedMul(int64_t a, int64_t b) { return (a * b) >> 16; }

} // namespace

int32_t cameraAngle(double radians) { return static_cast<int32_t>(radians / kCameraPi * 32768.0); }
double cameraRadians(int32_t angle) { return angle * kCameraPi / 32768.0; }

double targetHeading(CWorldObject* target)
{
    auto* model = dynamic_cast<CModelObject*>(target);
    return model ? model->GetAngles().y : 0.0;
}

double targetSize(CWorldObject* target) { return target ? target->GetDrawRadius() / 256.0 : 0.0; }

// ---------------------------------------------------------------- life

CCamera::CCamera()
    : mId{STag('none'), 0}
{
    mKeys.SetOwner(this);
    mKeys.AddDevice('keyb');
    mKeys.SetDeviceFilter(1);
}

CCamera::~CCamera()
{
    if (gCurrentCamera == this) gCurrentCamera = nullptr;
    // A camera that CreateCamera rejected was never entered, so its deletion must not lower the
    // count.
    if (!mInRegistry) return;
    if (gExistingCameras) {
        auto& list = *gExistingCameras;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
    if (--gExistingCameraCount < 0)
        VRK_RAISE("existingCameraCount is negative.  This is very bad", gMsgUnexpectedError);
    if (gExistingCameraCount == 0) {
        delete gExistingCameras;
        gExistingCameras = nullptr;
    }
}

CCamera* CreateCamera(STag tag, uint8_t index)
{
    if (gExistingCameras) {
        for (CCamera* camera : *gExistingCameras) {
            // Interior cameras are not shared here, so each request for one makes a new object. A
            // reused exterior camera keeps the index it already has.
            if (camera->GetTag() != tag || camera->IsInterior()) continue;
            camera->AddReference();
            return camera;
        }
    }
    CStreamableObject* object = nullptr;
    if (gInstance) {
        object = gInstance->CreateInstance('came', tag);
    } else if (CreationCallback create = getTypeCreator('came', tag)) {
        object = create();
    }
    if (!object) return nullptr;
    auto* camera = dynamic_cast<CCamera*>(object);
    // The new object must carry its own tag by now, because the base constructor leaves none; a
    // mismatch is deleted before the raise so that it does not leak.
    if (!camera || camera->GetTag() != tag) {
        delete object;
        VRK_RAISE("CreateCamera: wrong camera type returned", gMsgUnexpectedError);
    }
    camera->SetIndex(index);
    if (!gExistingCameras) gExistingCameras = new std::vector<CCamera*>;
    gExistingCameras->push_back(camera);
    ++gExistingCameraCount;
    camera->mInRegistry = true;
    camera->mReferences = 1;
    return camera;
}

int existingCameraCount() { return gExistingCameraCount; }

void CCamera::Release()
{
    // At 1 reference this call deletes the object, so the caller must not touch it afterwards.
    if (--mReferences < 1) delete this;
}

CCamera* CCamera::Clone()
{
    AddReference();
    return this;
}

void CCamera::CopyFrom(const CCamera& other)
{
    mId = other.mId;
    mFirstUpdate = other.mFirstUpdate;
    mPosition = other.mPosition;
    mPreviousPosition = other.mPreviousPosition;
    mTarget = other.mTarget;
    mKeys.CopyFrom(other.mKeys);
}

// ---------------------------------------------------------------- state

void CCamera::SetActive(bool on)
{
    if (on) {
        if (!IsActive()) {
            mKeys.SetActive(true);
            mFlags |= kActive;
            ShowName();
        }
        return;
    }
    mKeys.SetActive(false);
    mFlags &= ~kActive;
}

void CCamera::DeactivateIfActive()
{
    if (IsActive()) SetActive(false);
}

void CCamera::RefreshKeys()
{
    // Keys go off before the bindings are rebuilt and come back only for a camera that was active;
    // mKeys.SetActive leaves the kActive flag alone, so IsActive can still tell.
    mKeys.SetActive(false);
    UnregisterKeys();
    RegisterKeys();
    if (IsActive()) mKeys.SetActive(true);
}

void CCamera::Bind(uint32_t function, CBindingHandler handler)
{
    if (int32_t* cell = bindingCell(STag(function))) mKeys.AddSimpleBinding(cell, handler, 1);
}

void CCamera::Unbind(uint32_t function)
{
    if (int32_t* cell = bindingCell(STag(function))) mKeys.RemoveBinding(cell);
}

void CCamera::ReleaseKey(uint32_t function)
{
    if (const int32_t* cell = bindingCell(STag(function))) mKeys.ClearKey(*cell);
}

void CCamera::ShowNameText(const char* name)
{
    if (gEventManager) gEventManager->CreateEvent(name, 2, nullptr, 0, 5);
}

// ---------------------------------------------------------------- zoom

void CCamera::SetZoom(int32_t) { PublishZoom(); }

void CCamera::PublishZoom() { gZoom = GetZoom(); }

// The two comparisons differ at 4096 so that steps undo each other: 8192 goes in to 4096 and then
// 3072, and back out to 4096 and 8192. The clamp comes last, so with the default minimum of 4096
// the step to 3072 ends at 4096.
int32_t CCamera::ZoomStep(int32_t value, bool in) const
{
    // Below 4096 the steps are finer, so that the narrow views stay usable.
    if (in)
        value -= value <= 4096 ? 1024 : 4096;
    else
        value += value < 4096 ? 1024 : 4096;
    return std::clamp(value, GetMinZoom(), GetMaxZoom());
}

// ---------------------------------------------------------------- per frame

void CCamera::Update(CWorldObject* target)
{
    mTarget = target;
    gViewPitchOffset = 0;
    gViewHeadingOffset = 0;
    gCurrentCamera = this;
    PublishZoom();
}

void CCamera::SetViewOffsets(int32_t pitch, int32_t heading, bool recentre)
{
    gViewPitchOffset = pitch;
    gViewHeadingOffset = heading;
    if (!recentre) return;
    // With 65536 units to the second and to the turn, an offset shrinks by a quarter turn a
    // second. A frame of 2048 gives a step of 512: 1000 becomes 488, and 300 stops at 0 instead of
    // crossing it.
    const int32_t step = gFrameTime / 4;
    auto toward0 = [step](int32_t& value) {
        if (value > 0)
            value = std::max(0, value - step);
        else if (value < 0)
            value = std::min(0, value + step);
    };
    toward0(gViewPitchOffset);
    toward0(gViewHeadingOffset);
}

void CCamera::PollViewKeys()
{
    auto held = [this](uint32_t function) {
        const int32_t* cell = bindingCell(STag(function));
        return cell && *cell != 0 && mKeys.IsKeyDown(*cell);
    };
    const int32_t step = gFrameTime / 2;
    if (held('vvup')) gViewPitchOffset += step;
    if (held('vvdn')) gViewPitchOffset -= step;
    if (held('vvrt')) gViewHeadingOffset += step;
    if (held('vvlt')) gViewHeadingOffset -= step;
    gViewPitchOffset = std::clamp(gViewPitchOffset, -kQuarterTurn, kQuarterTurn);
    gViewHeadingOffset = std::clamp(gViewHeadingOffset, -kQuarterTurn, kQuarterTurn);
}

void CCamera::ApplyView(int32_t pitch, int32_t bank, int32_t heading)
{
    // The offsets multiply on the bank side, so they turn the view about the camera's own axes
    // even when it is banked. A matrix is needed because the angles of both turns cannot simply be
    // added; the clamp below keeps rounding from pushing asin outside its range.
    const SMatrix view = multiply(rotationOf(pitch, bank, heading), rotationOf(gViewPitchOffset, 0, gViewHeadingOffset));
    // The angles back out of R = H P B: m12 = -sin p, m02 / m22 the heading,
    // m10 / m11 the bank.
    const double p = std::asin(std::clamp(-view.m12, -1.0, 1.0));
    const double h = std::atan2(view.m02, view.m22);
    const double b = std::atan2(view.m10, view.m11);
    mViewPitch = cameraAngle(p);
    mViewBank = cameraAngle(b);
    mViewHeading = cameraAngle(h);
    setViewAngles(mViewPitch, mViewBank, mViewHeading);

    // Distance moved times frames per second: 2 feet in a frame of 2048 is 2 * 32 = 64 feet a
    // second. A frame time below 1 gives zero velocity and avoids the division.
    if (gFrameTime >= 1)
        mVelocity = mPosition.VectorFrom(mPreviousPosition) * (65536.0 / gFrameTime);
    else
        mVelocity = SVector();
    mPreviousPosition = mPosition;

    if (mTarget && mTarget == gUserObject && gCameraHooks.viewerMoved) {
        // fmod keeps the sign, so a heading of -pi / 2 becomes 3 pi / 2 here. Pitch and heading
        // are the camera's own, without the view offsets.
        double headingRadians = std::fmod(cameraRadians(heading), 2.0 * kCameraPi);
        if (headingRadians < 0.0) headingRadians += 2.0 * kCameraPi;
        gCameraHooks.viewerMoved(this, mPosition, SVector(cameraRadians(pitch), headingRadians, 0.0), mVelocity,
                                 mTarget);
    }

    gEyePosition = mPosition;
    if (gLatLon) gLatLon->SetEyePosition(mPosition);
    if (gGlobe) gGlobe->SetViewerPosition(mPosition);
}

void CCamera::GroundHitAlongView(int32_t pitch, int32_t heading, int32_t point[3], int32_t range)
{
    const int64_t x0 = point[0];
    const int64_t y0 = point[1];
    const int64_t z0 = point[2];
    const int64_t step = range / 8;
    double ground = 0.0;
    // One ground height, taken under the eye, serves every step; without one the walk runs its
    // full length.
    const bool hasGround = worldGroundElevation(mPosition, ground);
    const int64_t sinH = fixedSin(heading);
    const int64_t cosH = fixedCos(heading);
    const int64_t sinP = fixedSin(pitch);
    const int64_t cosP = fixedCos(pitch);
    // Each place is measured from the starting point, so rounding does not build up and stepping
    // back is exact.
    auto place = [&](int64_t s) {
        point[0] = static_cast<int32_t>(x0 - fixedMul(fixedMul(sinH, s), cosP));
        point[1] = static_cast<int32_t>(y0 + fixedMul(sinP, s));
        point[2] = static_cast<int32_t>(z0 - fixedMul(fixedMul(cosH, s), cosP));
    };
    int64_t s = 0;
    for (int i = 0; i < 8; ++i) {
        s += step;
        place(s);
        // With a range of 800 the step is 100; if 300 is the first distance below ground, the
        // point ends at 200. A hit on the first step returns the starting point.
        if (hasGround && ground > point[1]) {
            place(s - step);
            return;
        }
    }
}
