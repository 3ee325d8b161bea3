// CSimulatedObject: construction, streams, the tree of children, bounding
// boxes, mass properties, the lifecycle and the getters.
#include "sim/body/simulated_object.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>

#include "foundation/errors/vrk_exception.h"
#include "foundation/math/transform.h"
#include "foundation/objects/instance.h"
#include "foundation/streams/tagged_stream.h"
#include "platform/assertion.h"
#include "render/pipeline/graphics_util.h"
#include "render/pipeline/matrix_stack.h"
#include "scenery/objects/model_services.h"
#include "shell/controls/control_manager.h"
#include "sim/air.h"
#include "sim/artic_part_model.h"
#include "sim/body/bounding_surface_manager.h"
#include "sim/body/object_weather_base.h"
#include "sim/situation.h"

namespace {

// The user vehicle flag is not among these, so Initialize picks the simple simulation unless that
// flag has been set elsewhere.
constexpr uint32_t kSimulatedObjectGestalt =
    kGestaltSimulatedObject | kGestaltNoGroundSnap | kGestaltViewable | kGestaltSimulated;
// 32768 / π, truncated: radians to the engine's angle units.
constexpr double kRadiansToPlacement = 10430.0;
// The inverse uses the full ratio, so a round trip can lose a little: half a turn goes in as 32766
// units rather than 32768, because the forward factor is cut to 10430 and the product is
// truncated.
constexpr double kPlacementToRadians = 3.14159265358979323846 / 32768.0;

// How deep the 'chld' items being read are nested.
int32_t gChildDepth = 0;

// Sorts each axis on its own so that a holds the minimum and b the maximum. A rotation can swap
// them: a half turn takes an x range of -10..30 to 10..-30, which is put back in order as -30..10.
void orderCorners(int32_t a[3], int32_t b[3])
{
    for (int i = 0; i < 3; ++i) {
        if (a[i] > b[i]) std::swap(a[i], b[i]);
    }
}

// The corners of a box moved by a child placement (x, y, z, pitch, heading,
// bank), inverted as the placement is the child's frame in the parent's.
void placeBox(const int32_t placement[6], const int32_t inMin[3], const int32_t inMax[3], int32_t outMin[3],
    int32_t outMax[3])
{
    STransform transform;
    // Build takes pitch, bank, heading and then the offset, while the placement is stored as x, y,
    // z, pitch, heading, bank; hence the indices 3, 5, 4, 0, 1, 2.
    transform.Build(placement[3], placement[5], placement[4], placement[0], placement[1], placement[2], true);
    transform.Invert();
    int32_t a[3] = {inMin[0], inMin[1], inMin[2]};
    int32_t b[3] = {inMax[0], inMax[1], inMax[2]};
    transform.TransformFixedPoint(a[0], a[1], a[2]);
    transform.TransformFixedPoint(b[0], b[1], b[2]);
    orderCorners(a, b);
    for (int i = 0; i < 3; ++i) {
        outMin[i] = a[i];
        outMax[i] = b[i];
    }
}

} // namespace

// Without a situation the frame length is 0, so callers must not divide by it unchecked.
double simulationFrameSeconds() { return gSituation ? gSituation->GetFrameSeconds() : 0.0; }

// ---------------------------------------------------------------- life

CSimulatedObject::CSimulatedObject()
{
    mType = 'comp';
    SetGestalt(kSimulatedObjectGestalt);
    mControlManager = new CControlManager;
    mControlManager->SetOwner(this);
    mControlManager->AddDevice('keyb');
    mControlManager->AddDevice('joys');
    mControlManager->AddDevice('PFC ');
    mTakesControls = 1;
}

CSimulatedObject::~CSimulatedObject()
{
    // Weather data goes through DeleteWeatherData rather than a plain delete so that the removal
    // hook hears of it.
    DeleteWeatherData();
    delete mBoundingSurfaces;
    mBoundingSurfaces = nullptr;
    DeleteChildren();
}

void CSimulatedObject::DeleteWeatherData()
{
    if (!weatherData) return;
    // The hook gets the pointer while the object still exists. Deleting first would hand it a
    // dangling pointer.
    if (gSimulationHooks.removeWeatherData) gSimulationHooks.removeWeatherData(weatherData);
    delete weatherData;
    // Null marks that there is none, which makes a second call harmless and lets CreateWeatherData
    // make new data.
    weatherData = nullptr;
}

void CSimulatedObject::CreateWeatherData()
{
    // Existing data is kept, so repeated calls make only one. To get fresh data, DeleteWeatherData
    // must come first.
    if (weatherData) return;
    auto create = gSimulationHooks.createWeatherData ? gSimulationHooks.createWeatherData : &defaultCreateWeatherData;
    // The data starts at the centre of gravity, so mCGPosition must be set before this call.
    weatherData = create(mCGPosition);
}

CWorldObject* CSimulatedObject::Clone() const
{
    // The assignment does the deep copy: children and bounding surfaces are cloned, and weather
    // data is left out.
    auto* copy = new CSimulatedObject;
    *copy = *this;
    return copy;
}

CSimulatedObject& CSimulatedObject::operator=(const CSimulatedObject& other)
{
    // Needed for correctness, not just speed: DeleteChildren below would destroy the source's own
    // children before they could be cloned.
    if (this == &other) return *this;
    CModelObject::operator=(other);
    mAIPilot = other.mAIPilot;
    mSimulationLevel = other.mSimulationLevel;
    std::copy(std::begin(other.mPlacement), std::end(other.mPlacement), mPlacement);
    std::copy(std::begin(other.mOwnBoxMin), std::end(other.mOwnBoxMin), mOwnBoxMin);
    std::copy(std::begin(other.mOwnBoxMax), std::end(other.mOwnBoxMax), mOwnBoxMax);
    std::copy(std::begin(other.mBoxMin), std::end(other.mBoxMin), mBoxMin);
    std::copy(std::begin(other.mBoxMax), std::end(other.mBoxMax), mBoxMax);
    mInertialAirVelocity = other.mInertialAirVelocity;
    mBodyAirVelocity = other.mBodyAirVelocity;
    mBodyAngularVelocity = other.mBodyAngularVelocity;
    mAirspeed = other.mAirspeed;
    mEmptyWeight = other.mEmptyWeight;
    mTotalWeight = other.mTotalWeight;
    mEmptyMass = other.mEmptyMass;
    mTotalMass = other.mTotalMass;
    mInertialVelocity = other.mInertialVelocity;
    mBodyVelocity = other.mBodyVelocity;
    mQuaternion = other.mQuaternion;
    momentOfInertia = other.momentOfInertia;
    productOfInertia = other.productOfInertia;
    mInertialAcceleration = other.mInertialAcceleration;
    mBodyAcceleration = other.mBodyAcceleration;
    mPreviousPosition = other.mPreviousPosition;
    mGroundContact = other.mGroundContact;
    mGroundNormal = other.mGroundNormal;
    groundHeight = other.groundHeight;
    mGroundType = other.mGroundType;
    mMaxStep = other.mMaxStep;
    mTimeStep = other.mTimeStep;
    timeDrtv = other.timeDrtv;
    mVelocityAxes = other.mVelocityAxes;
    mBodyAxisSystem = other.mBodyAxisSystem;
    mDesignCG = other.mDesignCG;
    mRelativeCG = other.mRelativeCG;
    mCGLimit = other.mCGLimit;
    mCompression = other.mCompression;
    mCompressionDisplacement = other.mCompressionDisplacement;
    mCompressionDistance = other.mCompressionDistance;
    mCompressionTime = other.mCompressionTime;
    mCompressionSpeed = other.mCompressionSpeed;
    mCGPosition = other.mCGPosition;
    // The old children go before the new ones are cloned in, so the result holds the source's
    // children only and pointers to the former ones become invalid.
    DeleteChildren();
    if (other.mChildren) {
        CSimulatedObjectIter walk(other.mChildren);
        while (CSimulatedObject* child = walk.next()) {
            // Clone is virtual, so each child keeps its own class, and its subtree is copied by
            // the same route. AddChild then makes this object the parent instead of the source.
            auto* copy = dynamic_cast<CSimulatedObject*>(child->Clone());
            if (copy) AddChild(copy);
        }
    }
    // Weather data belongs to one object and is not shared. The copy has none after an assignment
    // until CreateWeatherData runs, and the air getters use their fallbacks meanwhile.
    DeleteWeatherData();
    delete mBoundingSurfaces;
    mBoundingSurfaces = nullptr;
    if (other.mBoundingSurfaces) {
        mBoundingSurfaces = other.mBoundingSurfaces->Clone();
        // The cloned manager must refer to this object, not to the one it was copied from.
        mBoundingSurfaces->SetOwner(this);
    }
    return *this;
}

// Order matters here. The simulation level decides whether the centre of gravity is offset from
// the model, the orientation must stand before vectors are turned to the world frame, and the
// weather data comes last because it starts from mCGPosition.
void CSimulatedObject::Initialize()
{
    CModelObject::Initialize();
    if (CheckLatitudeLimit()) mCGPosition = mPosition;
    if (TestGestalt(kGestaltUserVehicle)) {
        SetFullSimulation();
    } else {
        SetSimpleSimulation();
    }
    ComputeBoundingBox();
    RebuildOrientation();
    mInertialVelocity = ToWorldFrame(mBodyVelocity);
    // No wind enters here: the starting airspeed is the length of the velocity over the ground.
    mAirspeed = mInertialVelocity.Length();
    mQuaternion.SetFromMatrix(mOrientation);
    PlaceCGAtModel();
    ComputeBodyAxisSystem();
    ComputeMassProperties();
    // Zero means that no step was given, or that 'mxdt' held a rate of zero or less. The default
    // takes its place.
    if (mMaxStep == 0.0) mMaxStep = kDefaultMaxStep;
    CreateWeatherData();
}

// Brings the derived state into line after the object has been put somewhere else. Body velocity
// is kept and turned into the world frame by the new attitude, so the object moves on along its
// new heading.
void CSimulatedObject::PlacementChanged()
{
    PlaceCGAtModel();
    ProbeGround();
    LiftOutOfGround();
    // The angles are the source here: the quaternion follows from them and the matrix from the
    // quaternion, so all three describe one attitude before ToWorldFrame is used.
    mQuaternion.SetFromAngles(mAngles);
    mOrientation.SetFromQuaternion(mQuaternion);
    mInertialVelocity = ToWorldFrame(mBodyVelocity);
    // Rotation and the summed forces and moments belong to the old place and are cleared so that
    // they do not act at the new one.
    mBodyAngularVelocity = SVector();
    mForceSum = SVector();
    mMomentSum = SVector();
    if (weatherData) {
        if (gSimulationHooks.prepareWeatherData) gSimulationHooks.prepareWeatherData(weatherData, mPosition);
        // A low fidelity object gives up its weather data here, after which GetWeather-style
        // queries such as GetAirTemperature return fixed standard values.
        if (IsLoFidelitySim()) DeleteWeatherData();
    }
}

// Beyond the base class's work this drops the weather data, the bounding surfaces and the whole
// child tree. Pointers to children must not be used after it.
void CSimulatedObject::CreateDefaultCameras()
{
    CModelObject::CreateDefaultCameras();
    DeleteWeatherData();
    delete mBoundingSurfaces;
    mBoundingSurfaces = nullptr;
    DeleteChildren();
}

void CSimulatedObject::SnapToGround()
{
    CModelObject::SnapToGround();
    if (IsFullSimulation()) PlaceCGAtModel();
    ProbeGround();
    // Surfaces are placed after the ground probe, and the attitude and world velocity are rebuilt
    // last, from mAngles as they stand by then.
    if (mBoundingSurfaces) mBoundingSurfaces->PlaceOnGround();
    mQuaternion.SetFromAngles(mAngles);
    mOrientation.SetFromQuaternion(mQuaternion);
    mInertialVelocity = ToWorldFrame(mBodyVelocity);
}

// ---------------------------------------------------------------- positions

SVector CSimulatedObject::CGOffset() const { return ToWorldFrame(mDesignCG + mRelativeCG); }

// The inverse of PlaceCGAtModel: it subtracts the offset that the other adds. Use this one when
// mCGPosition is the newer value and the other when mPosition is. In low fidelity the two points
// coincide.
void CSimulatedObject::PlaceModelAtCG()
{
    mPosition = IsLoFidelitySim() ? mCGPosition : mCGPosition.OffsetBy(-CGOffset());
}

void CSimulatedObject::PlaceCGAtModel()
{
    mCGPosition = IsLoFidelitySim() ? mPosition : mPosition.OffsetBy(CGOffset());
}

// Both points move by the same offset, so the distance between model and centre of gravity is kept
// without working out CGOffset again.
void CSimulatedObject::MoveBy(const SVector& offset)
{
    mPosition = mPosition.OffsetBy(offset);
    mCGPosition = mCGPosition.OffsetBy(offset);
}

// Measured from the centre of gravity, not the lowest point of the model, and negative when that
// centre is below groundHeight.
double CSimulatedObject::GetHeightAboveGround() const { return mCGPosition.altitude - groundHeight; }

// ---------------------------------------------------------------- streams

int CSimulatedObject::ReadTag(STag tag, CStream& stream)
{
    // Tags not listed here fall through to CModelObject, so its tags may be mixed with these in a
    // stream.
    switch (tag.getCode()) {
    case 'aion':
        // The tag has no value; its presence alone is the setting. 'lofi' works the same way.
        mAIPilot = 1;
        return kTagHandled;
    case 'bang':
        stream.ReadVector(mBodyAngularVelocity);
        return kTagHandled;
    case 'bvel':
        stream.ReadVector(mBodyVelocity);
        return kTagHandled;
    case 'chld': {
        STag type;
        stream.ReadTagValue(type);
        std::unique_ptr<CStreamableObject> made;
        // With no factory, or at the nesting limit, nothing is made and the null takes the same
        // path as an unknown type. An object of some other class fails the cast and is freed by
        // the unique_ptr.
        if (gInstance && gChildDepth < kMaxChildDepth) made.reset(gInstance->CreateInstance('wobj', type));
        auto* child = dynamic_cast<CSimulatedObject*>(made.get());
        if (!child) {
            // A type nobody makes, or nested past the limit: its body is passed over.
            stream.SkipValue();
            return kTagHandled;
        }
        // The cast succeeded, so the unique_ptr lets go before the child list takes the pointer;
        // otherwise the child would be freed at the end of this case while still listed.
        made.release();
        AddChild(child);
        // The child's ReadObject can come back to this case for its own children, so the counter
        // measures nesting, not the number of children.
        ++gChildDepth;
        try {
            child->ReadObject(stream, true);
        } catch (...) {
            // The counter outlives this call. Without this step each failed read would leave it
            // one too high and shrink the depth allowed to later reads.
            --gChildDepth;
            throw;
        }
        --gChildDepth;
        child->SetParent(this);
        return kTagHandled;
    }
    case 'dcen':
        stream.ReadVector(mDesignCG);
        return kTagHandled;
    case 'emas':
        stream.ReadDouble(mEmptyMass);
        // Mass and weight are kept in step whichever of 'emas' and 'ewei' is read. If both occur,
        // the later one decides.
        mEmptyWeight = mEmptyMass * kGravity;
        return kTagHandled;
    case 'ewei':
        stream.ReadDouble(mEmptyWeight);
        mEmptyMass = mEmptyWeight / kGravity;
        return kTagHandled;
    case 'lofi':
        SetSimpleSimulation();
        return kTagHandled;
    case 'mine':
        stream.ReadVector(momentOfInertia);
        return kTagHandled;
    case 'mxCG':
        stream.ReadVector(mCGLimit);
        return kTagHandled;
    case 'mxdt': {
        double rate = 0.0;
        stream.ReadDouble(rate);
        // The stream holds a frame rate and the member a time step: 20 gives 0.05 seconds. A rate
        // of zero or less gives 0, which Initialize replaces with the default.
        mMaxStep = rate > 0.0 ? 1.0 / rate : 0.0;
        return kTagHandled;
    }
    case 'ornt': {
        int32_t values[6] = {};
        // The stream order is pitch, heading, bank, x, y, z, as WriteTags writes it. It differs
        // from the order inside mPlacement, which SetChildPlacement takes care of.
        for (int32_t& value : values) stream.ReadInt(value);
        SetChildPlacement(values[0], values[1], values[2], values[3], values[4], values[5]);
        return kTagHandled;
    }
    case 'pine':
        stream.ReadVector(productOfInertia);
        return kTagHandled;
    case 'rcen':
        stream.ReadVector(mRelativeCG);
        return kTagHandled;
    default:
        return CModelObject::ReadTag(tag, stream);
    }
}

// What is written depends on the stream's kind: a situation gets the changing state and the child
// tree, static data gets mass, inertia and limits. Other kinds get only the base class's tags.
void CSimulatedObject::WriteTags(CStream& stream)
{
    CModelObject::WriteTags(stream);
    const uint32_t kind = stream.GetStreamTag().getCode();
    if (kind == kSituationStream) {
        if (mAIPilot) stream.WriteTag('aion', "---- AI Pilot On ----");
        if (IsLoFidelitySim()) stream.WriteTag('lofi', "---- Lo Fidelity Sim ----");
        stream.WriteTag('bvel', "---- body velocity ----");
        stream.WriteVector(mBodyVelocity);
        stream.WriteTag('bang', "---- body angular velocity ----");
        stream.WriteVector(mBodyAngularVelocity);
        // A placement is relative to a parent, so a root object writes none.
        if (mParent) {
            stream.WriteTag('ornt', "----  child orientation info ----");
            int32_t pitch, heading, bank, x, y, z;
            GetChildPlacement(pitch, heading, bank, x, y, z);
            for (int32_t value : {pitch, heading, bank, x, y, z}) stream.WriteInt(value);
        }
        if (mChildren) {
            CSimulatedObjectIter walk(mChildren);
            while (CSimulatedObject* child = walk.next()) {
                stream.WriteTag('chld', "---- child object ----");
                // The type must come straight after the tag, since ReadTag needs it to create the
                // child before reading its body.
                stream.WriteTagValue(child->GetType());
                child->WriteObject(stream);
            }
        }
    } else if (kind == kStaticDataStream) {
        // Only the mass is written; reading 'emas' works out the weight again.
        stream.WriteTag('emas', "---- empty mass ----");
        stream.WriteDouble(mEmptyMass);
        stream.WriteTag('mine', "---- momentOfInertia ----");
        stream.WriteVector(momentOfInertia);
        stream.WriteTag('pine', "---- productOfInertia ----");
        stream.WriteVector(productOfInertia);
        stream.WriteTag('dcen', "---- design center of gravity ----");
        stream.WriteVector(mDesignCG);
        stream.WriteTag('rcen', "---- relative center of gravity ----");
        stream.WriteVector(mRelativeCG);
        // Zero stands for no step set and has no reciprocal, so the tag is left out.
        if (mMaxStep > 0.0) {
            stream.WriteTag('mxdt', "---- Min Frame Rate (fps) ----");
            // The reader takes a double. The reciprocal of a reciprocal
            // misses many whole rates by a last bit (93 comes back as
            // 92.999...), so the rate is written to millionths.
            stream.WriteDouble(std::round(1.0 / mMaxStep * 1e6) / 1e6);
        }
        if (mCGLimit.x != 0.0 || mCGLimit.y != 0.0 || mCGLimit.z != 0.0) {
            stream.WriteTag('mxCG', "-- CG Limit when loaded --");
            stream.WriteVector(mCGLimit);
        }
    }
}

// ---------------------------------------------------------------- children

void CSimulatedObject::AddChild(CSimulatedObject* child)
{
    // The list is made with the first child, so every walk over children must allow for a null
    // mChildren.
    if (!mChildren) mChildren = new CSimulatedObjectList;
    child->SetParent(this);
    mChildren->add(child);
}

int CSimulatedObject::IndexOfChild(const CSimulatedObject* child) const
{
    return mChildren ? mChildren->find(child) : 0;
}

void CSimulatedObject::DeleteChildren()
{
    delete mChildren;
    mChildren = nullptr;
}

void CSimulatedObject::SetChildPlacement(
    int32_t pitch, int32_t heading, int32_t bank, int32_t x, int32_t y, int32_t z)
{
    mPlacement[0] = x;
    mPlacement[1] = y;
    mPlacement[2] = z;
    mPlacement[3] = pitch;
    mPlacement[4] = heading;
    mPlacement[5] = bank;
}

void CSimulatedObject::SetChildPlacementReal(double pitch, double heading, double bank, double x, double y, double z)
{
    // The casts cut toward zero. Offsets are held in 1/256 foot: 1.5 feet becomes 384, and
    // anything shorter than 1/256 foot becomes 0.
    auto angle = [](double radians) { return static_cast<int32_t>(radians * kRadiansToPlacement); };
    auto offset = [](double feet) { return static_cast<int32_t>(feet * 256.0); };
    SetChildPlacement(angle(pitch), angle(heading), angle(bank), offset(x), offset(y), offset(z));
}

void CSimulatedObject::GetChildPlacement(
    int32_t& pitch, int32_t& heading, int32_t& bank, int32_t& x, int32_t& y, int32_t& z) const
{
    x = mPlacement[0];
    y = mPlacement[1];
    z = mPlacement[2];
    pitch = mPlacement[3];
    heading = mPlacement[4];
    bank = mPlacement[5];
}

// Turns the stored units back to radians and feet; an offset of 384 comes out as 1.5 feet.
void CSimulatedObject::GetChildPlacementReal(
    double& pitch, double& heading, double& bank, double& x, double& y, double& z) const
{
    pitch = mPlacement[3] * kPlacementToRadians;
    heading = mPlacement[4] * kPlacementToRadians;
    bank = mPlacement[5] * kPlacementToRadians;
    x = mPlacement[0] / 256.0;
    y = mPlacement[1] / 256.0;
    z = mPlacement[2] / 256.0;
}

// The deltas are in 1/256 foot along the parent's axes, and the angles stay as they are. Boxes
// computed earlier do not change until ComputeBoundingBox runs again.
void CSimulatedObject::MoveChildOffset(int32_t dx, int32_t dy, int32_t dz)
{
    mPlacement[0] += dx;
    mPlacement[1] += dy;
    mPlacement[2] += dz;
}

// Searches depth first, this object before its children and each child's whole subtree before the
// next child. With duplicate keys the first one met wins; null means no match.
CSimulatedObject* CSimulatedObject::FindObject(const char* key)
{
    if (mId == key) return this;
    if (!mChildren) return nullptr;
    CSimulatedObjectIter walk(mChildren);
    while (CSimulatedObject* child = walk.next()) {
        if (CSimulatedObject* found = child->FindObject(key)) return found;
    }
    return nullptr;
}

CSimulatedObject* CSimulatedObject::FindByName(const char* name)
{
    if (mName == name) return this;
    if (!mChildren) return nullptr;
    CSimulatedObjectIter walk(mChildren);
    while (CSimulatedObject* child = walk.next()) {
        if (CSimulatedObject* found = child->FindByName(name)) return found;
    }
    return nullptr;
}

void CSimulatedObject::RemoveChild(CSimulatedObject* child)
{
    // A child that is not directly in this list is left alone, parent included; grandchildren are
    // not searched.
    if (!mChildren || !mChildren->remove(child)) return;
    // The child is not deleted here. It lives on without a parent, and the caller has to look
    // after it.
    child->SetParent(nullptr);
}

namespace {

// Palette indices of the two box kinds.
constexpr int32_t kOwnBoxColour = 250;
constexpr int32_t kHierarchyBoxColour = 252;

}  // namespace

void CSimulatedObject::DrawOwnBounds()
{
    const bool placed = mParent != nullptr;
    // A child draws in its parent's frame. As the children are drawn before the pop, placements
    // add up down the tree: unrotated, offsets of 512 and 256 put a grandchild at 768. The root
    // uses the matrix already in force.
    if (placed) pushMatrix(mPlacement[3], mPlacement[5], mPlacement[4], mPlacement[0], mPlacement[1], mPlacement[2]);
    drawBox3D({mOwnBoxMin[0], mOwnBoxMin[1], mOwnBoxMin[2]}, {mOwnBoxMax[0], mOwnBoxMax[1], mOwnBoxMax[2]},
        kOwnBoxColour);
    ForEachChild([](CSimulatedObject& child) { child.DrawOwnBounds(); });
    if (placed) popMatrix();
}

void CSimulatedObject::DrawHierarchyBounds()
{
    const bool placed = mParent != nullptr;
    if (placed) pushMatrix(mPlacement[3], mPlacement[5], mPlacement[4], mPlacement[0], mPlacement[1], mPlacement[2]);
    // This box includes the children but is not computed here, so it shows the state of the last
    // ComputeBoundingBox.
    drawBox3D({mBoxMin[0], mBoxMin[1], mBoxMin[2]}, {mBoxMax[0], mBoxMax[1], mBoxMax[2]}, kHierarchyBoxColour);
    ForEachChild([](CSimulatedObject& child) { child.DrawHierarchyBounds(); });
    if (placed) popMatrix();
}

void CSimulatedObject::AddFiles(StringList& files)
{
    CModelObject::AddFiles(files);
    // Each child passes the call on to its own children, so the list covers the whole tree, with a
    // parent's files ahead of its children's.
    ForEachChild([&](CSimulatedObject& child) { child.AddFiles(files); });
}

void CSimulatedObject::AddFilesPass2(StringList& files)
{
    CModelObject::AddFilesPass2(files);
    ForEachChild([&](CSimulatedObject& child) { child.AddFilesPass2(files); });
}

void CSimulatedObject::AddFilesPass3(StringList& files)
{
    CModelObject::AddFilesPass3(files);
    ForEachChild([&](CSimulatedObject& child) { child.AddFilesPass3(files); });
}

void CSimulatedObject::DrawModel()
{
    const bool placed = mParent != nullptr;
    if (placed) pushMatrix(mPlacement[3], mPlacement[5], mPlacement[4], mPlacement[0], mPlacement[1], mPlacement[2]);
    CModelObject::DrawModel();
    if (mChildren) {
        CSimulatedObjectIter walk(mChildren);
        while (CSimulatedObject* child = walk.next()) {
            // Each child's level of detail is chosen just before it is drawn, under its parent's
            // matrix. The root's level is not chosen here.
            child->SelectLevelOfDetail();
            child->DrawModel();
        }
    }
    if (placed) popMatrix();
}

// ---------------------------------------------------------------- boxes

void CSimulatedObject::ComputeOwnBoundingBox()
{
    // Without a model manager the own box keeps its earlier values.
    if (mModelManager) mModelManager->GetBoundingBox(mOwnBoxMin, mOwnBoxMax);
}

// Works from the leaves up: each child completes its own box, which is then moved into this
// object's frame and merged. If the own box spans -100..100 in x and a placed child spans
// 130..170, the result is -100..170.
void CSimulatedObject::ComputeBoundingBox()
{
    ComputeOwnBoundingBox();
    std::copy(std::begin(mOwnBoxMin), std::end(mOwnBoxMin), mBoxMin);
    std::copy(std::begin(mOwnBoxMax), std::end(mOwnBoxMax), mBoxMax);
    if (!mChildren) return;
    CSimulatedObjectIter walk(mChildren);
    while (CSimulatedObject* child = walk.next()) {
        child->ComputeBoundingBox();
        int32_t a[3];
        int32_t b[3];
        placeBox(child->mPlacement, child->mBoxMin, child->mBoxMax, a, b);
        for (int i = 0; i < 3; ++i) {
            mBoxMin[i] = std::min(mBoxMin[i], a[i]);
            mBoxMax[i] = std::max(mBoxMax[i], b[i]);
        }
    }
}

void CSimulatedObject::GetBoundingBox(int32_t minimum[3], int32_t maximum[3]) const
{
    // Despite being const, this recomputes the boxes of the whole subtree on each call, so it
    // costs a full walk and overwrites mBoxMin and mBoxMax.
    const_cast<CSimulatedObject*>(this)->ComputeBoundingBox();
    // The result is in the parent's frame, unlike mBoxMin and mBoxMax, which are in the object's
    // own.
    placeBox(mPlacement, mBoxMin, mBoxMax, minimum, maximum);
}

// The longest side of the own box alone, without children and without recomputing: sides of 200,
// 80 and 310 give 310. It is never below 0.
int32_t CSimulatedObject::GetBoundingBoxMaxExtent() const
{
    int32_t extent = 0;
    for (int i = 0; i < 3; ++i) extent = std::max(extent, mOwnBoxMax[i] - mOwnBoxMin[i]);
    return extent;
}

SVector CSimulatedObject::GetModelOffset() const
{
    int32_t minimum[3];
    int32_t maximum[3];
    GetBoundingBox(minimum, maximum);
    // The result is the size of the box along each axis in feet, not a position: a side of 512
    // units gives 2.0.
    return SVector((maximum[0] - minimum[0]) / 256.0, (maximum[1] - minimum[1]) / 256.0,
        (maximum[2] - minimum[2]) / 256.0);
}

void CSimulatedObject::BuildBoundingSurfaces(int)
{
    // A null model manager also gives null here, so an object without such a model gets no
    // surfaces.
    auto* model = dynamic_cast<CArticDamageModel*>(mModelManager);
    if (!model || !model->HasBoundingSurfaces()) return;
    const bool made = mBoundingSurfaces == nullptr;
    if (made) {
        mBoundingSurfaces = new CBoundingSurfaceManager;
        mBoundingSurfaces->SetOwner(this);
    }
    // A manager that already exists is reused and receives the boxes as well; only one made in
    // this call goes through the check below.
    model->AddDamageRegionBoxes(*mBoundingSurfaces);
    if (made) {
        CBoundingSurfaceManager* bndSurf = mBoundingSurfaces;
        VRK_CHECK(bndSurf->TellQuellToFixHisEditor() == 0);
    }
}

void CSimulatedObject::LiftOutOfGround()
{
    if (mBoundingSurfaces) mBoundingSurfaces->LiftOutOfGround();
}

// ---------------------------------------------------------------- mass

void CSimulatedObject::ComputeBodyAxisSystem()
{
    if (productOfInertia.x == 0.0 && productOfInertia.y == 0.0 && productOfInertia.z == 0.0) {
        mBodyAxisSystem = 0;
        return;
    }
    // Only the x product may differ from zero. Products of (5, 0, 0) give system 1, while (0, 0,
    // 5) is refused.
    if (productOfInertia.y != 0.0 || productOfInertia.z != 0.0) RaiseUnexpected("Illegal Body Axis System");
    mBodyAxisSystem = 1;
}

void CSimulatedObject::RaiseUnexpected(const char* internal)
{
    VRK_RAISE(internal, gMsgUnexpectedError);
}

// Children total their own subtrees first: an empty mass of 100 with a child of 20 that carries a
// grandchild of 5 gives 125. The total is built afresh each time, so repeated calls do not add up.
void CSimulatedObject::ComputeMassProperties()
{
    mRelativeCG = SVector();
    mCombinedInertia = SVector();
    mLoadFirstMoment = SVector();
    mLoadInertia = SVector();
    double mass = 0.0;
    if (mChildren) {
        CSimulatedObjectIter walk(mChildren);
        while (CSimulatedObject* child = walk.next()) {
            child->ComputeMassProperties();
            mass += child->mTotalMass;
        }
    }
    mTotalMass = mass + mEmptyMass;
    mTotalWeight = mTotalMass * kGravity;
}

void CSimulatedObject::SetEmptyMass(double mass)
{
    mEmptyMass = mass;
    // Only the empty figures change. The totals, here and in the parents, follow at the next
    // ComputeMassProperties on the root.
    mEmptyWeight = mass * kGravity;
}

void CSimulatedObject::SetInertia(const SVector& moments, const SVector& products)
{
    // mBodyAxisSystem depends on these products and is not updated until ComputeBodyAxisSystem
    // runs.
    momentOfInertia = moments;
    productOfInertia = products;
}

SVector CSimulatedObject::GetCGLimitFraction() const
{
    // An axis without a limit answers 0 rather than dividing by zero. The fraction keeps its sign
    // and is not clamped: 0.5 of a limit of 2 gives 0.25, and 3 gives 1.5.
    auto part = [](double value, double limit) { return limit == 0.0 ? 0.0 : value / limit; };
    return SVector(part(mRelativeCG.x, mCGLimit.x), part(mRelativeCG.y, mCGLimit.y), part(mRelativeCG.z, mCGLimit.z));
}

double CSimulatedObject::GetLateralAcceleration() const
{
    // Dividing by the mass turns the force into an acceleration; an object without mass gets no
    // gravity part.
    const double gravity = mTotalMass > 0.0 ? mGravityForce.x / mTotalMass : 0.0;
    return gravity + mBodyAcceleration.x;
}

// ---------------------------------------------------------------- velocities

void CSimulatedObject::SetBodyAirVelocity(const SVector& velocity)
{
    // Both air velocities must be set before GroundVelocityFromAir, which takes the ground
    // velocity from the world one and the airspeed from the body one. SetInertialAirVelocity does
    // the same from the other side.
    mBodyAirVelocity = velocity;
    mInertialAirVelocity = ToWorldFrame(mBodyAirVelocity);
    GroundVelocityFromAir();
}

void CSimulatedObject::SetInertialAirVelocity(const SVector& velocity)
{
    mInertialAirVelocity = velocity;
    mBodyAirVelocity = ToBodyFrame(mInertialAirVelocity);
    GroundVelocityFromAir();
}

void CSimulatedObject::GroundVelocityFromAir()
{
    // Air velocity here is ground velocity plus mWind: 100 through the air with 10 of wind on the
    // same axis leaves 90 over the ground.
    mInertialVelocity = mInertialAirVelocity - mWind;
    mBodyVelocity = ToBodyFrame(mInertialVelocity);
    mAirspeed = mBodyAirVelocity.Length();
}

// Adjusts the air velocity and the position derivative that goes with it. The ground velocities
// and mAirspeed are left as they were, unlike in SetBodyAirVelocity.
void CSimulatedObject::AddBodyAirVelocity(const SVector& delta)
{
    mBodyAirVelocity += delta;
    mInertialAirVelocity = ToWorldFrame(mBodyAirVelocity);
    timeDrtv.iPos = mInertialAirVelocity;
}

void CSimulatedObject::AddBodyAngularVelocity(const SVector& delta)
{
    mBodyAngularVelocity += delta;
    timeDrtv.orientation.gain = mQuaternion.gain;
    // The attitude's rate of change depends on the angular velocity, so it is worked out again
    // after the addition.
    timeDrtv.orientation.SetDerivative(mQuaternion, mBodyAngularVelocity);
}

// ---------------------------------------------------------------- air

CAir* CSimulatedObject::Air() const { return weatherData ? &weatherData->GetAir() : nullptr; }

// Without weather data the standard day at the centre of gravity answers.
double CSimulatedObject::GetPressureAltitude() const
{
    if (weatherData) return weatherData->GetPressureAltitude(mCGPosition);
    return CStandardDayWeather(mCGPosition).GetPressureAltitude(mCGPosition);
}

double CSimulatedObject::GetDensityAltitude() const
{
    if (weatherData) return weatherData->GetDensityAltitude(mCGPosition);
    return CStandardDayWeather(mCGPosition).GetDensityAltitude(mCGPosition);
}

double CSimulatedObject::GetAirTemperature() const
{
    // The fallback is the standard sea level temperature in °F at any altitude, while the altitude
    // getters above work out a standard day for the actual position.
    return weatherData ? weatherData->GetTemperatureF(mCGPosition) : 59.0;
}

double CSimulatedObject::GetAirPressure() const
{
    // The factor turns lb/ft² into inches of mercury: about 2116 at sea level gives 29.92, which
    // is also the fallback. GetStaticAirPressure returns the same pressure unconverted.
    return weatherData ? weatherData->GetStaticPressure(mCGPosition) * 0.01414 : 29.92;
}

double CSimulatedObject::GetStaticAirPressure() const
{
    return weatherData ? weatherData->GetStaticPressure(mCGPosition) : air::kSeaLevelPressure;
}

double CSimulatedObject::GetAltimeterSetting() const
{
    return weatherData ? weatherData->GetAltimeter(mCGPosition) : air::kStandardAltimeter;
}

double CSimulatedObject::GetTotalAirTemperature() const
{
    const double mach = GetMachNumber();
    return GetAirTemperature() * (1.0 + (1.4 - 1.0) / 2.0 * mach * mach);
}

double CSimulatedObject::GetMachNumber() const
{
    const double sound = weatherData ? weatherData->GetSpeedOfSound(mCGPosition) : air::kSeaLevelSpeedOfSound;
    // Both speeds must be in ft/s: 550 with sound at 1100 gives 0.5. A speed of sound of zero or
    // less gives 0 instead of a division by zero.
    return sound > 0.0 ? mAirspeed / sound : 0.0;
}
