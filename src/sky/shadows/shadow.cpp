/*
 * Finds where light passing a model object meets the ground and draws a shadow model there.
 * Placing comes first: the projecting form of Place stores position and heading, then Update casts
 * a ray along the light and moves the stored position to the hit, while the static form takes the
 * ground directly under the object. DrawShadow then lays the model on the slope there, and DrawAt
 * fades it by the stored height. Each shadow owns its model manager.
 */
#include "sky/shadows/shadow.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "foundation/errors/vrk_exception.h"
#include "foundation/geodesy/lat_lon_origin.h"
#include "foundation/streams/tagged_stream.h"
#include "globe/globe.h"
#include "globe/ground_util.h"
#include "render/pipeline/matrix_stack.h"
#include "render/pipeline/pipeline.h"
#include "scenery/objects/model_object.h"
#include "sim/situation.h"

namespace {

constexpr const char* kShadowSource = "core/shadow";
// Engine angle units per radian: rint(32768 / pi).
constexpr double kAngleUnits = 10430.0;
// The light ray starts this far toward the light and runs 30 times as far beyond.
constexpr double kRayBack = 100.0;
// The light is first scaled to 100, so the ray ends 3000 feet past the object; ground farther
// along the light gives no shadow.
constexpr double kRayAhead = 30.0;
// Translucency lost per foot above the ground, and the least that is drawn
// (about 564 ft up).
constexpr double kFadePerFoot = 109.0;
constexpr int32_t kLeastTranslucency = 4096;
constexpr double kShadowTwoPi = 6.283185307179586;

}  // namespace

bool situationShadowLight(SVector& direction)
{
    if (!gSituation) return false;
    int32_t x = 0, y = 0, z = 0;
    gSituation->GetLightVector(x, y, z);
    if (x == 0 && y == 0 && z == 0) return false;
    gSituation->GetLightDirection(direction);
    return direction.LengthSquared() > 0.0;
}

ShadowLightSource gShadowLightSource = &situationShadowLight;

// The direction runs from the light down to the ground, and callers count on a downward vector
// giving a positive pitch.
double lightElevation(const SVector& direction) { return SPolarVector(direction).pitch; }

CShadow::~CShadow() { delete mModelManager; }

int CShadow::ReadTag(STag tag, CStream& stream)
{
    if (tag.getCode() != 'modl') return CWorldObject::ReadTag(tag, stream);
    // Without the models library nothing can read the model: its item is passed over.
    if (!gModelPartFactory.createModelManager) return kTagNotHandled;
    CModelManagerInterface* manager = gModelPartFactory.createModelManager();
    if (!manager) raiseException("No memory for new shadow model manager", gMsgOutOfMemory, kShadowSource, __LINE__);
    // A second model replaces the first.
    delete mModelManager;
    // The shadow takes ownership before reading, so its destructor still frees the manager if
    // ReadObject throws.
    mModelManager = manager;
    mModelManager->ReadObject(stream, true);
    return kTagHandled;
}

void CShadow::WriteTags(CStream& stream)
{
    const uint32_t kind = stream.GetStreamTag().getCode();
    if ((kind != 'shdw' && kind != kStaticDataStream) || !mModelManager) return;
    stream.WriteTag('modl', "---- model manager for shadow ----");
    mModelManager->WriteObject(stream);
}

CShadow* CShadow::Clone() const
{
    auto* copy = new (std::nothrow) CShadow;
    if (!copy) raiseException("No memory to clone shadow", gMsgOutOfMemory, kShadowSource, __LINE__);
    copy->CopyFrom(*this);
    copy->mShadowLength = mShadowLength;
    copy->mHeading = mHeading;
    copy->mOnGround = mOnGround;
    copy->mHeightAboveGround = mHeightAboveGround;
    if (mModelManager) {
        // The copy needs a model of its own, since each shadow deletes its manager. If that fails,
        // the half-made copy is freed before the exception is raised.
        copy->mModelManager = mModelManager->Clone();
        if (!copy->mModelManager) {
            delete copy;
            raiseException("No memory to clone shadow", gMsgOutOfMemory, kShadowSource, __LINE__);
        }
    }
    return copy;
}

int CShadow::ShadowLength(int height) const
{
    SVector light;
    if (!gShadowLightSource || !gShadowLightSource(light)) return 0;
    const double elevation = lightElevation(light);
    // A light on or below the horizon casts no shadow of finite length.
    if (elevation <= 0.0) return 0;
    // Length on level ground: a height of 100 with the light at 30 degrees gives 100 / 0.577, or
    // 173.
    return static_cast<int>(std::rint(height / std::tan(elevation)));
}

int CShadow::Place(const SPosition& position, const double attitude[3], int height)
{
    SVector light;
    if (!gShadowLightSource || !gShadowLightSource(light) || lightElevation(light) <= 0.0) return 0;
    mPosition = position;
    mHeading = static_cast<int32_t>(std::rint(attitude[1] * kAngleUnits));
    Update(height);
    return mOnGround;
}

// Clears the old result first, so an early return leaves the shadow off the ground and undrawn.
// The ray is laid through mPosition, which a hit overwrites, so mPosition must hold the object's
// own position again before each call.
void CShadow::Update(int height)
{
    mShadowLength = ShadowLength(height);
    mOnGround = 0;
    mHeightAboveGround = 0.0f;
    SVector light;
    if (!gShadowLightSource || !gShadowLightSource(light) || !gGlobe) return;
    light.SetLength(kRayBack);
    SGroundRay ray;
    const SPosition start = mPosition.OffsetBy(-light);
    const SPosition end = mPosition.OffsetBy(light * kRayAhead);
    if (!gGlobe->IntersectSegment(start, end, ray) || !ray.hit) return;
    // Measured along the light, before mPosition moves to the hit: an object 100 feet above level
    // ground with the light at 30 degrees stores 200, not 100.
    mHeightAboveGround = static_cast<float>(ray.hitPosition.VectorFrom(mPosition).Length());
    mOnGround = 1;
    mPosition = ray.hitPosition;
}

void CShadow::Place(CModelObject& object, bool staticProjection)
{
    const SVector& angles = object.GetAngles();
    const double attitude[3] = {angles.x, angles.y, angles.z};
    if (!staticProjection) {
        Place(object.GetPosition(), attitude, static_cast<int>(std::rint(object.GetHeightAboveGround())));
        return;
    }
    // No ray is cast here, so the shadow is placed even when there is no light; DrawAt still draws
    // nothing without one.
    SPosition ground = object.GetPosition();
    ground.altitude = object.GetGroundElevation();
    mPosition = ground;
    mHeading = static_cast<int32_t>(std::rint(attitude[1] * kAngleUnits));
    mHeightAboveGround = static_cast<float>(object.GetHeightAboveGround());
    mShadowLength = 0;
    mOnGround = 1;
}

void CShadow::DrawShadow()
{
    if (!gLatLon || !gGlobe) return;
    gLatLon->SetEyePosition(mPosition);
    SVector normal;
    gGlobe->GetGroundNormal(normal, mPosition);
    const SPolarVector slope(SVector(normal.x, -normal.z, normal.y));
    // The slope goes on first and the heading second, so the model turns within the plane of the
    // slope. Angles go from radians to 65536 units a turn: a pitch of 0.1 becomes 1043.
    pushMatrix(static_cast<int32_t>(std::rint(slope.pitch / kShadowTwoPi * 65536.0)),
        static_cast<int32_t>(std::rint(slope.heading / -kShadowTwoPi * 65536.0)), 0, 0, 0, 0);
    pushMatrix(0, 0, mHeading, 0, 0, 0);
    DrawAt();
    popMatrix();
    popMatrix();
}

int32_t CShadow::TranslucencyAt(double heightAboveGround)
{
    // At 200 feet this gives 65536 - 21800 = 43736. Zero height is capped at 65535, and past about
    // 601 feet the value turns negative, which DrawAt rejects through its lower limit.
    return static_cast<int32_t>(std::min(65535.0, std::rint(65536.0 - heightAboveGround * kFadePerFoot)));
}

void CShadow::DrawAt()
{
    SVector light;
    if (!gShadowLightSource || !gShadowLightSource(light) || !mOnGround || !mModelManager) return;
    const int32_t translucency = TranslucencyAt(mHeightAboveGround);
    if (translucency < kLeastTranslucency) return;
    setTranslucency(translucency);
    int32_t minimum[3] = {0, 0, 0}, maximum[3] = {0, 0, 0};
    mModelManager->GetBoundingBox(minimum, maximum);
    int32_t size = 0;
    for (int axis = 0; axis < 3; ++axis) size = std::max(size, maximum[axis] - minimum[axis]);
    mModelManager->SelectLevelOfDetail(CModelManagerInterface::kSwitchBySize, projectedHeight(size));
    mModelManager->Draw();
    // Back to opaque, so that what is drawn next does not inherit the fade.
    setTranslucency(65536);
}

void CShadow::AddFiles(StringList& files)
{
    if (mModelManager) mModelManager->AddFiles(files);
}

void CShadow::AddFilesPass2(StringList& files)
{
    if (mModelManager) mModelManager->AddFilesPass2(files);
}

void CShadow::AddFilesPass3(StringList& files)
{
    if (mModelManager) mModelManager->AddFilesPass3(files);
}
