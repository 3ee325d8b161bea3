// The frame step of a simulated object: the three frame phases at both
// levels, the split of a frame into sub-steps, forces and moments, the
// derivatives, the explicit Euler step, the ground query, the collision rays,
// the wind, distance compression and the status lines.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <new>

#include "foundation/math/math_util.h"
#include "foundation/math/units.h"
#include "foundation/streams/tag.h"
#include "foundation/time/timer.h"
#include "platform/assertion.h"
#include "render/video/frame_buffer.h"
#include "scenery/ground/ground_type.h"
#include "scenery/ground/ground_type_database.h"
#include "scenery/objects/model_services.h"
#include "scenery/objects/world_globals.h"
#include "shell/events/event_manager.h"
#include "shell/startup/settings.h"
#include "sim/artic_part_model.h"
#include "sim/body/bounding_surface_manager.h"
#include "sim/body/object_weather_base.h"
#include "sim/body/simulated_object.h"
#include "sim/damage_region.h"

namespace {

// Threshold for snapping small components to zero in accelerations, velocities and angular
// momentum, so that rounding residue does not keep a body at rest creeping.
constexpr double kSnap = 0.0001;
constexpr double kCompressionSnap = 0.1;
// Share of the closing speed along the surface normal that CastCollisionRays gives back as a push.
constexpr double kCollisionResponse = 0.8;
constexpr double kCollisionSpeedLimit = 84.45; // 50 kt in ft/s
constexpr double kGroundReach = 1.1;
// The least half length of the ground probe (ft). A body without a model has
// no extent; a probe of no length would read the ground at the body's own
// altitude once it has sunk, and nothing would put it back on the surface.
constexpr double kLeastProbeReach = 1.0;
// Least share of the wind kept near the ground when percentOfWindOnGround is not positive.
constexpr double kWindFloor = 0.15;

bool IsBetween(int low, int value, int high) { return value >= low && value <= high; }

// Component-wise a / b, 0 where b is not positive (no mass or inertia given).
double divideOrZero(double a, double b) { return b > 0.0 ? a / b : 0.0; }

// Either of the two bits is enough. The answer switches on CastCollisionRays and also widens the
// mask ProbeGround uses, so both change together.
bool collisionRaysWanted() { return (objectCollisions & 6) != 0; }

// Scales to unit length; a zero or non-finite quaternion is left as it is.
void normalizeQuaternion(SQuaternion& q)
{
    const double length = std::sqrt(q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z);
    if (!(length > 0.0) || !std::isfinite(length)) return;
    q.w /= length;
    q.x /= length;
    q.y /= length;
    q.z /= length;
}

} // namespace

// ---------------------------------------------------------------- phases

void CSimulatedObject::PreSimulate()
{
    // Each of the three phases reads the level afresh. Change the level between frames, not
    // between phases, or a frame could be simulated by one level and finished by the other.
    if (IsFullSimulation()) {
        PreSimulateFull();
    } else {
        PreSimulateSimple();
    }
}

void CSimulatedObject::Simulate()
{
    if (IsFullSimulation()) {
        SimulateFull();
    } else {
        SimulateSimple();
    }
}

void CSimulatedObject::PostSimulate()
{
    if (IsFullSimulation()) {
        PostSimulateFull();
    } else {
        PostSimulateSimple();
    }
}

// Saves the position before anything moves, for GetPreviousPosition. An existing surface manager
// is refilled between BeginRebuild and EndRebuild; without one, surfaces are built only when there
// is a model to take them from.
void CSimulatedObject::PreSimulateFull()
{
    mPreviousPosition = mPosition;
    mAirspeed = mInertialAirVelocity.Length();
    if (mBoundingSurfaces) {
        mBoundingSurfaces->BeginRebuild();
        BuildBoundingSurfaces(0);
        mBoundingSurfaces->EndRebuild();
    } else if (mModelManager) {
        BuildBoundingSurfaces(0);
    }
}

// Weather, controls and mass properties are worked out once per frame and stay as they are through
// the sub-steps, unless an override changes them. Only PreStep and StepOnce repeat.
void CSimulatedObject::SimulateFull()
{
    const double t = simulationFrameSeconds();
    const int32_t n = ComputeSubstepCount(t);
    mSubstepCount = n;
    // The once-per-frame work sees the whole frame time here; the loop below sees the sub-step.
    mTimeStep = t;
    UpdateWeather();
    UpdateController();
    ComputeMassProperties();
    mTimeStep = t / n;
    for (int32_t i = 0; i < n; ++i) {
        PreStep();
        StepOnce();
    }
    // The whole frame time is put back because PostSimulateFull uses mTimeStep for distance
    // compression. Left at t / n, the compressed distance would shrink by the number of sub-steps.
    mTimeStep = t;
}

// Splits a frame so that no sub-step is longer than the limit, until kMaxSubsteps caps the count.
// With mMaxStep 0.04 the rate is 25 per second; a frame of 0.1 s gives trunc(2.5) + 1 = 3 steps of
// 0.033 s. The result is at least 1, so SimulateFull can divide by it.
int32_t CSimulatedObject::ComputeSubstepCount(double frameTime)
{
    double rate = mMaxStep > 0.0 ? 1.0 / mMaxStep : 0.0;
    double limit = mMaxStep;
    // minFrameRate can only make the steps finer. At 50 against a rate of 25 the limit drops from
    // 0.04 s to 0.02 s.
    if (minFrameRate > rate) {
        rate = minFrameRate;
        limit = 1.0 / rate;
    }
    // Written as a negation so that a NaN frame time also gives one step.
    if (!(frameTime > limit)) return 1;
    const double count = std::trunc(rate * frameTime) + 1.0;
    return count < kMaxSubsteps ? static_cast<int32_t>(count) : kMaxSubsteps;
}

// The ground is probed first so that the forces of this sub-step work with the current height and
// normal. Children step after their parent, once its new state is complete.
void CSimulatedObject::StepOnce()
{
    ProbeGround();
    // Called every sub-step, and the version here selects inertial axes (0). A class that wants
    // body axes must override it; a value set once with SetVelocityAxes would be overwritten.
    SelectVelocityAxes();
    // The gain follows the sub-step length, which changes with the frame time. ComputeForces
    // copies it into the derivative before SetDerivative uses it.
    mQuaternion.gain = mTimeStep;
    StepDefault();
    ForEachChild([](CSimulatedObject& child) { child.StepOnce(); });
}

// One explicit Euler step: derivatives from the present state, then the move. The angular velocity
// is limited after it was integrated, and UpdateAttitude comes last because it rebuilds the matrix
// and the second velocity from the new quaternion.
void CSimulatedObject::Step()
{
    ComputeForces();
    Integrate(mTimeStep);
    ClampAngularVelocity();
    UpdateAttitude();
}

void CSimulatedObject::PostSimulateFull()
{
    CheckLatitudeLimit();
    // At the full level the quaternion is what gets integrated, and the angles are only read back
    // from the matrix. PostSimulateSimple goes the other way, from angles to matrix.
    mAngles.SetAnglesFromMatrix(mOrientation);
    PostStep();
    if (mCompression > 1) {
        AccumulateDistanceCompression();
        if (mCompressionDisplacement.x != 0.0 || mCompressionDisplacement.y != 0.0 ||
            mCompressionDisplacement.z != 0.0) {
            mPosition = mPosition.OffsetBy(mCompressionDisplacement);
            // The centre of gravity is placed again from the shifted model origin, which keeps the
            // two positions consistent for the next Integrate.
            mCGPosition = mPosition.OffsetBy(CGOffset());
        }
    }
    // Comes last so that an override judges the final position, with any compression shift
    // included.
    CheckLimits();
}

// Only passes the call down the tree, as PreStep and PostStep do. An override that does not call
// this version cuts its children off.
void CSimulatedObject::UpdateController()
{
    ForEachChild([](CSimulatedObject& child) { child.UpdateController(); });
}

void CSimulatedObject::PreStep()
{
    ForEachChild([](CSimulatedObject& child) { child.PreStep(); });
}

void CSimulatedObject::PostStep()
{
    ForEachChild([](CSimulatedObject& child) { child.PostStep(); });
}

// ---------------------------------------------------------------- forces

void CSimulatedObject::ComputeForces()
{
    // The position rate is the velocity at the start of the step, taken before any force of this
    // step can change it.
    timeDrtv.iPos = mInertialVelocity;
    timeDrtv.orientation.gain = mQuaternion.gain;
    timeDrtv.orientation.SetDerivative(mQuaternion, mBodyAngularVelocity);
    // mWind points to where the wind comes from, so it is added: moving north at 100 ft/s into a
    // 20 ft/s north wind gives an air velocity of 120 ft/s. With windMode off, air and ground
    // velocity are the same.
    mInertialAirVelocity = windMode ? mInertialVelocity + mWind : mInertialVelocity;
    mBodyAirVelocity = ToBodyFrame(mInertialAirVelocity);
    mPolarAirVelocity.Set(mInertialAirVelocity);
    // Both sums are in body axes and start from zero in each evaluation. Whatever contributes must
    // run after this point and before ComputeDerivatives, and must add to the sums, not assign
    // them.
    mForceSum = SVector();
    mMomentSum = SVector();
    ComputeGravity();
    ComputeAppliedForces();
    ComputeContactForces();
    // Runs after gravity, applied and contact forces because its response removes the part of the
    // sum along the surface normal. The additional force and moment are added later and are
    // therefore not affected by it.
    if (collisionRaysWanted()) CastCollisionRays();
    mForceSum += mAdditionalForce;
    mMomentSum += mAdditionalMoment;
    ComputeDerivatives();
}

void CSimulatedObject::ComputeGravity()
{
    // The weight points down in inertial axes and is turned into body axes to match the sum. It is
    // also kept on its own, since GetNonGravityForce subtracts it from the total.
    mGravityForce = ToBodyFrame(SVector(0.0, -mTotalWeight, 0.0));
    mForceSum += mGravityForce;
}

void CSimulatedObject::ComputeContactForces()
{
    if (mBoundingSurfaces) mBoundingSurfaces->UpdateGroundContact(nullptr);
}

// Turns the sums into accelerations, in the axes chosen by mVelocityAxes, and fills in the other
// frame's acceleration as well. A body without mass gets no linear acceleration from forces,
// because divideOrZero returns 0 instead of dividing by zero.
void CSimulatedObject::ComputeDerivatives()
{
    switch (mVelocityAxes) {
    case 1: {
        SVector a(divideOrZero(mForceSum.x, mTotalMass), divideOrZero(mForceSum.y, mTotalMass),
            divideOrZero(mForceSum.z, mTotalMass));
        // Body axes turn with the object, so the velocity's components change even without a
        // force. This cross product is that rotation term; the inertial case below needs none.
        a += mBodyVelocity.Cross(mBodyAngularVelocity);
        a.SnapToZero(kSnap);
        timeDrtv.body = a;
        mBodyAcceleration = a;
        mInertialAcceleration = ToWorldFrame(a);
        break;
    }
    case 0: {
        const SVector force = ToWorldFrame(mForceSum);
        SVector a(divideOrZero(force.x, mTotalMass), divideOrZero(force.y, mTotalMass),
            divideOrZero(force.z, mTotalMass));
        a.SnapToZero(kSnap);
        timeDrtv.inertial = a;
        mInertialAcceleration = a;
        mBodyAcceleration = ToBodyFrame(a);
        break;
    }
    default:
        RaiseUnexpected("");
    }
    switch (mBodyAxisSystem) {
    case 0:
        ComputeAngularAccelerationPrincipal();
        break;
    case 1:
        ComputeAngularAccelerationProducts();
        break;
    default:
        RaiseUnexpected("");
    }
}

// Euler's equations for axes that coincide with the principal axes, so products of inertia play no
// part. An axis with no moment of inertia gets zero angular acceleration.
void CSimulatedObject::ComputeAngularAccelerationPrincipal()
{
    const SVector& I = momentOfInertia;
    const SVector& w = mBodyAngularVelocity;
    const SVector& M = mMomentSum;
    SVector alpha(divideOrZero(M.x + (I.y - I.z) * w.y * w.z, I.x), divideOrZero(M.y + (I.z - I.x) * w.z * w.x, I.y),
        divideOrZero(M.z + (I.x - I.y) * w.y * w.x, I.z));
    alpha.SnapToZero(kSnap);
    timeDrtv.bodyAngular = alpha;
}

// The general form: the moment less the gyroscopic term, multiplied by the inverse inertia matrix
// row by row. GetAngularMomentum and GetInverseInertia must use the same sign for the products of
// inertia.
void CSimulatedObject::ComputeAngularAccelerationProducts()
{
    const SVector moment = mMomentSum - mBodyAngularVelocity.Cross(GetAngularMomentum());
    SVector rows[3];
    GetInverseInertia(rows[0], rows[1], rows[2]);
    SVector alpha(rows[0].Dot(moment), rows[1].Dot(moment), rows[2].Dot(moment));
    alpha.SnapToZero(kSnap);
    timeDrtv.bodyAngular = alpha;
}

SVector CSimulatedObject::GetAngularMomentumPrincipal() const
{
    SVector h = momentOfInertia.MultiplyComponents(mBodyAngularVelocity);
    h.SnapToZero(kSnap);
    return h;
}

SVector CSimulatedObject::GetAngularMomentum() const
{
    const SVector& w = mBodyAngularVelocity;
    const SVector& P = productOfInertia;
    SVector h = momentOfInertia.MultiplyComponents(w);
    // The products enter with a plus sign, so they are stored as the off-diagonal elements of the
    // inertia matrix themselves. P.x couples y and z, P.y couples x and z, and P.z couples x and
    // y.
    h.x += w.y * P.z + w.z * P.y;
    h.y += w.x * P.z + w.z * P.x;
    h.z += P.x * w.y + P.y * w.x;
    h.SnapToZero(kSnap);
    return h;
}

// Inverts the inertia matrix for the shapes supported here: diagonal, or one coupled pair of axes
// through P.x or P.y. A non-zero P.z, or P.x and P.y together, raises an error.
void CSimulatedObject::GetInverseInertia(SVector& row0, SVector& row1, SVector& row2) const
{
    const SVector& I = momentOfInertia;
    const SVector& P = productOfInertia;
    auto inverse = [](double value) { return value > 0.0 ? 1.0 / value : 0.0; };
    if (mBodyAxisSystem == 0) {
        row0 = SVector(inverse(I.x), 0.0, 0.0);
        row1 = SVector(0.0, inverse(I.y), 0.0);
        row2 = SVector(0.0, 0.0, inverse(I.z));
        return;
    }
    if (mBodyAxisSystem != 1) RaiseUnexpected("desired body axis system not supported");
    if (P.x != 0.0 || P.z != 0.0) {
        if (P.y != 0.0 || P.z != 0.0) RaiseUnexpected("What are we doing here!");
        // Determinant of the coupled y-z block. With I.y = 4, I.z = 3 and P.x = 2 it is 8, giving
        // rows (0, 3/8, -2/8) and (0, -2/8, 4/8). A determinant that is not positive makes the
        // whole block zero, hence no angular acceleration about those axes.
        const double d = I.y * I.z - P.x * P.x;
        const double f = inverse(d);
        row0 = SVector(inverse(I.x), 0.0, 0.0);
        row1 = SVector(0.0, I.z * f, -P.x * f);
        row2 = SVector(0.0, -P.x * f, I.y * f);
        return;
    }
    const double d = I.z * I.x - P.y * P.y;
    const double f = inverse(d);
    row0 = SVector(I.z * f, 0.0, -P.y * f);
    row1 = SVector(0.0, inverse(I.y), 0.0);
    row2 = SVector(-P.y * f, 0.0, I.x * f);
}

// ---------------------------------------------------------------- integration

void CSimulatedObject::Integrate(double dt)
{
    // Must come before anything moves, so that the state saved is the one at the start of this
    // step.
    RememberFiniteState();
    mCGPosition = mCGPosition.OffsetBy(timeDrtv.iPos * dt);
    const bool rateFinite = !timeDrtv.iPos.IsNaN();
    if (!mNonFiniteReported) VRK_CHECK(!timeDrtv.iPos.IsNaN());
    // The centre of gravity is the point that is integrated; the model origin is derived from it.
    mPosition = mCGPosition.OffsetBy(-CGOffset());
    mQuaternion.w += timeDrtv.orientation.w * dt;
    mQuaternion.x += timeDrtv.orientation.x * dt;
    mQuaternion.y += timeDrtv.orientation.y * dt;
    mQuaternion.z += timeDrtv.orientation.z * dt;
    // The rate's pull toward unit length is far too weak at a gain of one
    // step to hold it: each Euler step of a turn lengthens the quaternion,
    // and the rotation matrix built from it would stretch the body.
    normalizeQuaternion(mQuaternion);
    mBodyAngularVelocity += timeDrtv.bodyAngular * dt;
    mBodyAngularVelocity.SnapToZero(kSnap);
    // Only the velocity in the selected axes is integrated. The other one is stale until
    // UpdateAttitude derives it, so every integration has to be followed by that call.
    switch (mVelocityAxes) {
    case 1:
        mBodyVelocity += mBodyAcceleration * dt;
        mBodyVelocity.SnapToZero(kSnap);
        break;
    case 0:
        mInertialVelocity += mInertialAcceleration * dt;
        mInertialVelocity.SnapToZero(kSnap);
        break;
    default:
        RaiseUnexpected("");
    }
    if (IsStateFinite()) {
        mNonFiniteReported = false;
        return;
    }
    // One report for one fault, however many steps it lasts: the position
    // rate's check may have made it already.
    if (rateFinite && !mNonFiniteReported) VRK_CHECK(IsStateFinite());
    mNonFiniteReported = true;
    RecoverFiniteState();
}

// Tests the integrated quantities in both frames. The air velocities are not tested, as
// ComputeForces derives them from these at each evaluation.
bool CSimulatedObject::IsStateFinite() const
{
    auto finite = [](const SVector& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); };
    auto placed = [](const SPosition& p) {
        return std::isfinite(p.latitude) && std::isfinite(p.longitude.value()) && std::isfinite(p.altitude);
    };
    const SQuaternion& q = mQuaternion;
    return placed(mCGPosition) && placed(mPosition) && std::isfinite(q.w) && std::isfinite(q.x) &&
        std::isfinite(q.y) && std::isfinite(q.z) && finite(mInertialVelocity) && finite(mBodyVelocity) &&
        finite(mBodyAngularVelocity);
}

// A non-finite state never replaces the saved one, so the last good position and attitude survive
// a fault of many steps.
void CSimulatedObject::RememberFiniteState()
{
    if (!IsStateFinite()) return;
    mHasFiniteState = true;
    mFinitePosition = mPosition;
    mFiniteCGPosition = mCGPosition;
    mFiniteQuaternion = mQuaternion;
}

void CSimulatedObject::RecoverFiniteState()
{
    if (mHasFiniteState) {
        mPosition = mFinitePosition;
        mCGPosition = mFiniteCGPosition;
        // The gain belongs to the current sub-step, not to the saved attitude, so it is carried
        // across the restore.
        const double gain = mQuaternion.gain;
        mQuaternion = mFiniteQuaternion;
        mQuaternion.gain = gain;
    } else {
        // Never finite yet: where it is, level.
        mPosition = SPosition(std::isfinite(mPosition.latitude) ? mPosition.latitude : 0.0,
            mPosition.longitude.value(), std::isfinite(mPosition.altitude) ? mPosition.altitude : 0.0, mPosition.flag);
        PlaceCGAtModel();
        mQuaternion = SQuaternion(1.0, 0.0, 0.0, 0.0);
    }
    // Clearing velocities, accelerations and rates stops the bad values from feeding the next
    // step. mOrientation is not touched here: in Step, UpdateAttitude rebuilds it from the
    // restored quaternion.
    mInertialVelocity = SVector();
    mBodyVelocity = SVector();
    mBodyAngularVelocity = SVector();
    mInertialAirVelocity = SVector();
    mBodyAirVelocity = SVector();
    mInertialAcceleration = SVector();
    mBodyAcceleration = SVector();
    mAirspeed = 0.0;
    timeDrtv.iPos = SVector();
    timeDrtv.inertial = SVector();
    timeDrtv.body = SVector();
    timeDrtv.bodyAngular = SVector();
}

// Scales the whole vector, which keeps the axis of rotation: (20, 0, 0) becomes (12.566, 0, 0).
void CSimulatedObject::ClampAngularVelocity()
{
    if (mBodyAngularVelocity.Length() > kMaxAngularVelocity) mBodyAngularVelocity.SetLength(kMaxAngularVelocity);
}

void CSimulatedObject::UpdateAttitude()
{
    // The matrix has to be rebuilt first, since the frame conversions below depend on the new
    // attitude.
    mOrientation.SetFromQuaternion(mQuaternion);
    switch (mVelocityAxes) {
    case 1:
        mInertialVelocity = ToWorldFrame(mBodyVelocity);
        break;
    case 0:
        mBodyVelocity = ToBodyFrame(mInertialVelocity);
        break;
    default:
        RaiseUnexpected("");
    }
}

// Derivatives at the start carry the state half a step ahead; the derivatives found there then
// carry the start state over the full step. Both moves begin from the captured start, not from
// each other. It relies on an override of IntegrateFrom, because the version in this class does
// nothing.
void CSimulatedObject::StepMidpoint()
{
    CStateVector start;
    start.CaptureState(*this);
    mTimeStep /= 2.0;
    ComputeForces();
    IntegrateFrom(start, mTimeStep);
    UpdateAttitude();
    ComputeForces();
    // The full step is restored before the second move, which also leaves mTimeStep as the caller
    // had it.
    mTimeStep *= 2.0;
    IntegrateFrom(start, mTimeStep);
    UpdateAttitude();
    ClampAngularVelocity();
}

// ---------------------------------------------------------------- the ground

double CSimulatedObject::ProbeGround()
{
    // The box extent is in 1/256 ft: 5120 gives a probe from 20 ft above the centre of gravity to
    // 20 ft below it.
    const double size = std::max(GetBoundingBoxMaxExtent() / 256.0, kLeastProbeReach);
    const SPosition from = mCGPosition.OffsetBy(SVector(0.0, size, 0.0));
    const SPosition to = mCGPosition.OffsetBy(SVector(0.0, -size, 0.0));
    const int32_t mask = collisionRaysWanted() ? 251 : kPickTerrain;
    SPickHit hit;
    auto pick = gSimulationHooks.pick ? gSimulationHooks.pick : &defaultPick;
    if (pick(from, to, mask, hit, this, 1)) {
        mGroundContact = 1;
        groundHeight = hit.groundHeight;
        mGroundNormal = hit.normal;
        if (hit.terrain) {
            auto lookup = gSimulationHooks.groundTypeAt ? gSimulationHooks.groundTypeAt : &defaultGroundTypeAt;
            mGroundType = lookup(mCGPosition);
        } else {
            // A hit on something other than terrain gets the fixed type 1, without a lookup; a
            // miss is marked with -1 below.
            mGroundType = 1;
        }
    } else {
        double elevation = 0.0;
        worldGroundElevation(mCGPosition, elevation);
        groundHeight = elevation;
        mGroundType = -1;
        // Without a hit, contact is judged by height alone, with a tenth of margin. For a size of
        // 20 ft over ground at 500 ft, contact holds while the centre of gravity is below 522 ft.
        mGroundContact = size * kGroundReach + groundHeight > mCGPosition.altitude ? 1 : 0;
    }
    VRK_CHECK(IsBetween(-3000,(int)groundHeight,30000));
    // The return value loses its fraction, 512.9 becoming 512. Code that needs the exact height
    // should read groundHeight.
    return static_cast<int>(groundHeight);
}

// Casts one ray from each scrape point of the model and responds only to the nearest hit. Objects
// whose model is not a CArticDamageModel, or has no scrape points, skip it.
void CSimulatedObject::CastCollisionRays()
{
    auto* model = dynamic_cast<CArticDamageModel*>(mModelManager);
    if (!model) return;
    CScrapePointList points;
    model->ListScrapePoints(points);
    if (points.isEmpty()) return;
    auto pick = gSimulationHooks.pick ? gSimulationHooks.pick : &defaultPick;
    SRayCollisionList hits;
    CScrapePointIter walk(points);
    while (CScrapePoint* point = walk.next()) {
        const SPosition start = mPosition.OffsetBy(ToWorldFrame(point->feet));
        // The ray spans the distance covered in one sub-step at the body air velocity: 100 ft/s
        // over 0.04 s makes it 4 ft long.
        const SPosition end = mPosition.OffsetBy(ToWorldFrame(point->feet + mBodyAirVelocity * mTimeStep));
        SPickHit hit;
        if (!pick(start, end, kPickObjects, hit, this, 1)) continue;
        SPickHit* ray = new (std::nothrow) SPickHit(hit);
        if (!VRK_CHECK(ray)) continue;
        hits.add(ray);
    }
    const SPickHit* nearest = nullptr;
    SRayCollisionIter each(hits);
    while (const SPickHit* hit = each.next()) {
        if (!nearest || hit->fraction < nearest->fraction) nearest = hit;
    }
    // The normal is still in inertial axes here, so y is its upward part. Surfaces tilted less
    // than about 41 degrees from level (cosine above 0.75) get no response.
    if (!nearest || nearest->normal.y > 0.75) return;
    const SVector n = ToBodyFrame(nearest->normal);
    // Negative means the body is closing on the surface. At 50 ft/s into it, v is -40; at 200 ft/s
    // the -160 is limited to -84.45. Zero or positive means it is sliding along or leaving, and
    // nothing is done.
    const double v = std::clamp(kCollisionResponse * n.Dot(mBodyVelocity), -kCollisionSpeedLimit, kCollisionSpeedLimit);
    if (v >= 0.0) return;
    // Replaces the normal part of the force by one that changes the velocity by -v within this
    // sub-step. Forces along the surface stay.
    mForceSum = mForceSum - n * n.Dot(mForceSum) + n * (-v / mTimeStep * mTotalMass);
    mMomentSum = SVector();
    SetBodyAirVelocity(mBodyVelocity - n * n.Dot(mBodyVelocity));
}

void CSimulatedObject::ResolvePenetration()
{
    if (!mBoundingSurfaces) return;
    const double d = mBoundingSurfaces->GetLowestPointHeight();
    if (!(d < 0.0)) return;
    const double h = GetHeightAboveGround();
    mCGPosition = mCGPosition.OffsetBy(mGroundNormal * -(h * mGroundNormal.y + d));
}

// ---------------------------------------------------------------- weather

void CSimulatedObject::UpdateWeather()
{
    // A copy made by assignment has none until Initialize: made here instead.
    if (!VRK_CHECK(weatherData)) CreateWeatherData();
    if (!weatherData) return;
    weatherData->Follow(mPosition);
    // An AI pilot flies without wind: mWind is not refreshed and ComputeForces leaves it out. At
    // the simple level windMode is used as it stands.
    if (IsFullSimulation()) windMode = mAIPilot ? 0 : 1;
    if (windMode) {
        // The weather gives its wind in knots; the object adds it to its
        // velocity in ft/s, and the instruments read wind and wind speed in
        // ft/s, so it is converted once here.
        mWind = weatherData->GetWind(mCGPosition) * kFeetPerSecondPerKnot;
        mWindSpeed = mWind.Length();
        mWindDirection = WrapRadians2Pi(SPolarVector(mWind).heading) * 180.0 / 3.14159265358979323846;
        const double height = GetHeightAboveGround();
        if (height < 100.0) {
            // Below 100 ft the wind fades in proportion to height, down to a floor. At 50 ft the
            // factor is 0.5; at 10 ft the ratio 0.1 falls under the default floor and 0.15
            // applies. With percentOfWindOnGround at 30 the floor is 0.3. A negative height also
            // ends at the floor.
            double floor = kWindFloor;
            if (percentOfWindOnGround > 0) floor = std::min(percentOfWindOnGround, 100) / 100.0;
            const double ratio = height / 100.0;
            const double factor = ratio < floor ? floor : std::min(ratio, 1.0);
            mWindSpeed *= factor;
            mWind.SetLength(mWindSpeed);
        }
    }
    // Done even with the wind off, because the attitude may have changed since the last frame.
    mBodyWind = ToBodyFrame(mWind);
    weatherData->UpdateAtmosphere(mCGPosition);
    if (mBoundingSurfaces) mBoundingSurfaces->SetSurfaceCondition(0);
}

// ---------------------------------------------------------------- simple level

void CSimulatedObject::SimulateSimple()
{
    // PostSimulateSimple moves the object with this value, so this phase has to run before it in
    // each frame.
    mTimeStep = simulationFrameSeconds();
    UpdateController();
    PreStep();
    PostStep();
    ProbeGround();
}

void CSimulatedObject::PostSimulateSimple()
{
    constexpr double kSimulatedObjectStepPi = 3.14159265358979323846;
    // Brings the angle into the range -π to π: 3.5 becomes about -2.783. Without it a circling
    // object would let the angle grow without end.
    mAngles.y = std::remainder(mAngles.y, 2.0 * kSimulatedObjectStepPi);
    mQuaternion.SetFromAngles(mAngles);
    mOrientation.SetFromQuaternion(mQuaternion);
    const double h = GetHeightAboveGround();
    if (h >= 0.0) {
        mInertialAirVelocity = ToWorldFrame(mBodyAirVelocity);
    } else {
        // Below the ground the vertical motion is cancelled and the body velocity is derived again
        // to match. With h = -2, subtracting h raises both altitudes by 2 ft, which puts the
        // object on the surface before it moves.
        mInertialAirVelocity.y = 0.0;
        mBodyAirVelocity = ToBodyFrame(mInertialAirVelocity);
        mBodyAirVelocity.SnapToZero(kSnap);
        mPosition.altitude -= h;
        mCGPosition.altitude -= h;
    }
    mInertialAirVelocity.SnapToZero(kSnap);
    mAirspeed = mInertialAirVelocity.Length();
    MoveBy(mInertialAirVelocity * mTimeStep);
    mPolarAirVelocity.Set(mInertialAirVelocity);
}

// ---------------------------------------------------------------- distance compression

int32_t CSimulatedObject::SetDistanceCompression(int32_t factor)
{
    // Returns the factor actually in force: 0 gives 1 and 100 gives 64. At 1 PostSimulateFull
    // skips compression altogether.
    mCompression = std::clamp(factor, 1, 64);
    return mCompression;
}

// Works out this frame's shift and adds to the totals for the report. The shift is horizontal
// only, so altitude is unaffected: a factor of 4 at 100 ft/s over 0.05 s gives 20 ft.
void CSimulatedObject::AccumulateDistanceCompression()
{
    const SVector& v = mInertialVelocity;
    const double a = mCompression * mTimeStep;
    mCompressionDisplacement = SVector(a * v.x, 0.0, a * v.z);
    mCompressionDisplacement.SnapToZero(kCompressionSnap);
    double s = std::sqrt(v.x * v.x + v.z * v.z);
    if (s < 10.0) s = 0.0;
    mCompressionTime += mTimeStep;
    mCompressionDistance += a * s;
    // A running mean in which the newest speed counts for half: 100 followed by 200 gives 150, and
    // another 200 gives 175. The first positive speed is taken as it is.
    mCompressionSpeed = mCompressionSpeed > 0.0 ? (mCompressionSpeed + s) / 2.0 : s;
}

void CSimulatedObject::ShowDistanceCompressionReport()
{
    // The time check also protects the effective speed below, which divides by mCompressionTime.
    if (mCompressionTime > 0.0 && gEventManager) {
        if (CEvent* event = gEventManager->CreateEvent("XL Data", 1, nullptr, 0, 5)) {
            // A run below 10 ft/s has no effective speed: its time reads 0.
            const double hours =
                mCompressionSpeed > 0.0 ? mCompressionDistance / mCompressionSpeed / 3600.0 : 0.0;
            const struct {
                uint32_t key;
                const char* label;
                double value;
            } items[] = {
                {'dWrp', "Total Distance (nmi)", mCompressionDistance / kFeetPerNauticalMile},
                {'tWrp', "Total Time (sec)", mCompressionTime},
                {'sWrp', "Eff. Speed (kts)", mCompressionDistance / mCompressionTime / kFeetPerSecondPerKnot},
                {'TWrp', "Eff. Time (hr)", hours},
            };
            for (const auto& item : items) {
                auto info = std::make_unique<CEventInfo>();
                info->key = static_cast<int32_t>(item.key);
                info->label = item.label;
                char text[64];
                std::snprintf(text, sizeof text, "%.2f", item.value);
                info->value = text;
                event->AddInfo(std::move(info));
            }
        }
    }
    // The totals are cleared even when no event was made, so the next run starts from zero.
    mCompressionDistance = 0.0;
    mCompressionTime = 0.0;
    mCompressionSpeed = 0.0;
}

// ---------------------------------------------------------------- status

void CSimulatedObject::DrawStatus()
{
    const int line = gPrintTextLineHeight ? gPrintTextLineHeight() : 11;
    const int bottom = gFrameBuffer.windowHeight;
    int x = 10;
    // Rows are counted upwards from the bottom edge: with a window height of 600 and 11 per line,
    // row 8 starts at 512. Rows keep their place when the weather or ground type block is absent.
    auto at = [&](int linesUp) { return bottom - linesUp * line; };
    int y = at(8);
    PrintTextLine(&x, &y, "Altitude: %5.0f (ft)", mPosition.altitude);
    if (weatherData) {
        y = at(7);
        PrintTextLine(&x, &y, "Temperature: %3.0f (F)", GetAirTemperature());
        y = at(6);
        PrintTextLine(&x, &y, "Wind Speed: %3.1f (kt)", mWind.Length() / kFeetPerSecondPerKnot);
        y = at(5);
        PrintTextLine(&x, &y, "pressure: %4.2f (psi)", GetAirPressure());
    }
    if (gGroundTypeDatabase) {
        // The tick counter is read right before and after the lookup, so that nothing else is
        // timed; keep other work out from between them.
        const int32_t before = currentEngineTicks();
        const int32_t type = gGroundTypeDatabase->GetGroundType(mCGPosition);
        const int32_t ticks = currentEngineTicks() - before;
        y = at(3);
        PrintTextLine(&x, &y, "ground type: %s", GroundTypeName(type).getText());
        y = at(2);
        PrintTextLine(&x, &y, "hit rate: %0.2f", gGroundTypeDatabase->GetHitRate());
        y = at(1);
        PrintTextLine(&x, &y, "access time: %3.2f(ms)", ticks / 18.0 * 1000.0 / 65536.0);
    }
}
