/*
 * Builds an object's collision hull from damage region boxes and turns its contact with the ground
 * into position changes, velocity changes, forces and moments on the owner. A rebuild runs
 * BeginRebuild, one AddDamageRegionBox per box, then EndRebuild, and reuses regions and faces by
 * position. Each contact step first ranks the corners of the faces that look at the ground; the
 * water, hull or gear branch then works from the lowest one. The ranking leaves heights, facings
 * and stamps in the points and faces, which the friction pass reads later in the same step. An
 * owner must be set before a step or a placement has any effect.
 */
#include "sim/body/bounding_surface_manager.h"

#include <algorithm>
#include <cmath>

#include "foundation/math/math_util.h"
#include "foundation/math/transform.h"
#include "shell/startup/settings.h"
#include "sim/body/simulated_object.h"
#include "sim/body/suspension_contact.h"

namespace {

constexpr double kBoundingSurfaceManagerPi = 3.1415926535898;
constexpr double kDefaultProbeDistance = 5.0;
constexpr double kFrictionBand = 0.5;   // ft above the lowest point that still rubs
// At or below this speed a point is treated as standing, and friction balances the applied force
// instead of opposing the slide.
constexpr double kStaticSpeed = 0.01;   // ft/s
constexpr double kVelocitySnap = 0.0001; // ft/s
// A hull whose lowest corner is less than this far above the water already counts as floating.
constexpr double kWaterReach = 1.0;     // ft
constexpr double kWaterAngularDamping = 1000.0;
constexpr double kRestingOverlap = 1e-6; // ft

// The eight corners of a box (1/256 ft), in the order c1 .. c8.
void boxCorners(const int32_t m[3], const int32_t M[3], int32_t out[8][3])
{
    // Corners 1 to 4 lie at minimum z, 5 to 8 at maximum z. The face table indexes this order, so
    // changing it would turn normals inward or twist faces.
    const int32_t corners[8][3] = {
        {m[0], m[1], m[2]},
        {m[0], M[1], m[2]},
        {M[0], M[1], m[2]},
        {M[0], m[1], m[2]},
        {M[0], m[1], M[2]},
        {M[0], M[1], M[2]},
        {m[0], M[1], M[2]},
        {m[0], m[1], M[2]},
    };
    for (int i = 0; i < 8; ++i) {
        for (int k = 0; k < 3; ++k) out[i][k] = corners[i][k];
    }
}

// The six faces, corners 1-based, in slot order; every normal points out.
constexpr int kFaces[6][4] = {
    {4, 5, 8, 1}, // minimum y
    {2, 7, 6, 3}, // maximum y
    {1, 8, 7, 2}, // minimum x
    {3, 6, 5, 4}, // maximum x
    {5, 6, 7, 8}, // maximum z
    {1, 2, 3, 4}, // minimum z
};

} // namespace

CBoundingSurfaceManager::CBoundingSurfaceManager() { SetProbeDistance(kDefaultProbeDistance); }

CBoundingSurfaceManager::~CBoundingSurfaceManager()
{
    // Faces hold bare pointers to regions and their points, so they go first.
    mSurfaces.deleteElements();
    mRegions.deleteElements();
}

CBoundingSurfaceManager* CBoundingSurfaceManager::Clone() const { return new CBoundingSurfaceManager; }

int CBoundingSurfaceManager::AddSurface(const CBoundingSurface& surface)
{
    auto* made = new CBoundingSurface(surface.region);
    made->CopyFrom(surface);
    // The normal is worked out afresh from the corners, so the one in the passed surface does not
    // matter.
    made->ComputeNormal();
    mSurfaces.add(made);
    return mSurfaces.count();
}

void CBoundingSurfaceManager::SetNextSurface(const CBoundingSurface& surface)
{
    CBoundingSurface* target = nullptr;
    // The cursor counts the faces already used in this rebuild, and list positions start at 1.
    // With 6 faces stored and the cursor at 0, the first call rewrites face 1; with the cursor at
    // 6, a seventh is made. A reused face keeps its condition factor, a new one starts at 1.0.
    if (mSurfaceCursor >= mSurfaces.count()) {
        target = new CBoundingSurface(surface.region);
        mSurfaces.add(target);
        mSurfaceCursor = mSurfaces.count();
    } else {
        target = mSurfaces.at(static_cast<uint16_t>(++mSurfaceCursor));
    }
    target->CopyFrom(surface);
    target->ComputeNormal();
}

void CBoundingSurfaceManager::AddDamageRegionBox(const CDamageRegion& source, const STransform& transform)
{
    int32_t corners[8][3];
    // These corners are still in the part's own axes; Transform below brings them into the body's
    // axes.
    boxCorners(source.minimum, source.maximum, corners);
    CDamageRegion* region = nullptr;
    if (mRegionCursor >= mRegions.count()) {
        // A region of the hull holds its eight corners and nothing else, so
        // that a rebuild always finds them in the first eight places.
        region = new CDamageRegion;
        mRegions.add(region);
        mRegionCursor = mRegions.count();
        region->name = source.name;
        region->SetBox(source.minimum, source.maximum);
        region->hitPoints = source.hitPoints;
        for (const auto& c : corners) region->AddScrapePoint(new CScrapePoint(region, c[0], c[1], c[2]));
    } else {
        region = mRegions.at(static_cast<uint16_t>(++mRegionCursor));
        region->name = source.name;
        region->SetBox(source.minimum, source.maximum);
        region->hitPoints = source.hitPoints;
        for (int i = 0; i < 8; ++i) {
            CScrapePoint* point = region->GetScrapePoint(i);
            if (!point) {
                region->AddScrapePoint(new CScrapePoint(region, corners[i][0], corners[i][1], corners[i][2]));
                continue;
            }
            // The previous rebuild left this point transformed. Both the fixed-point location and
            // the feet must go back to the untransformed box, or the transforms would pile up from
            // one rebuild to the next.
            for (int k = 0; k < 3; ++k) point->location[k] = corners[i][k];
            point->feet.SetFromFixed(corners[i][0], corners[i][1], corners[i][2]);
            point->region = region;
            point->collisionPoint = 0;
        }
    }
    // This has to come before the faces are made, because SetNextSurface computes each normal from
    // the corners as they stand.
    region->Transform(transform);
    for (const auto& face : kFaces) {
        // A temporary face collects the four corners; SetNextSurface copies it into the list,
        // while the points stay with the region.
        CBoundingSurface surface(region);
        for (int slot : face) surface.AddCorner(region->GetScrapePoint(slot - 1));
        SetNextSurface(surface);
    }
}

void CBoundingSurfaceManager::BeginRebuild()
{
    // Nothing is freed here. Rewinding the cursors makes the next boxes overwrite the old ones in
    // order.
    mRegionCursor = 0;
    mSurfaceCursor = 0;
}

void CBoundingSurfaceManager::EndRebuild()
{
    // Regions the rebuild did not reach are dropped from the end. With 5 stored and 3 boxes added,
    // regions 5 and 4 go. Their faces are removed first, since they would otherwise point at a
    // deleted region.
    while (mRegions.count() > mRegionCursor) {
        CDamageRegion* region = mRegions.last();
        CBoundingSurfaceIter walk(mSurfaces);
        while (CBoundingSurface* surface = walk.next()) {
            if (surface->region == region) delete mSurfaces.remove(surface);
        }
        delete mRegions.remove(region);
    }
    mSurfaceCursor = std::min(mSurfaceCursor, static_cast<int>(mSurfaces.count()));
}

int CBoundingSurfaceManager::HasDuplicateRegionNames() const
{
    const int count = mRegions.count();
    for (int i = 1; i <= count; ++i) {
        // Starting at i + 1 compares each pair once and no region with itself. Equal names matter
        // because FindSurface picks faces by region name.
        for (int j = i + 1; j <= count; ++j) {
            if (mRegions.at(static_cast<uint16_t>(i))->name == mRegions.at(static_cast<uint16_t>(j))->name) return 1;
        }
    }
    return 0;
}

void CBoundingSurfaceManager::DrawDebugText() const
{
    static const char* const kNames[] = {"Not", "Part", "All", "Some", "Water"};
    // A state outside the name table is shown as the first name, so the index stays within the
    // array.
    const int32_t state = mContactState >= 0 && mContactState <= kContactWater ? mContactState : 0;
    int x = 10;
    int y = 20;
    PrintTextLine(&x, &y, "OnGround: %s", kNames[state]);
}

double CBoundingSurfaceManager::GetLowestPointHeight() const { return mLowest ? mLowest->height : 0.0; }

CBoundingSurface* CBoundingSurfaceManager::FindSurface(const char* regionName, const SVector& direction) const
{
    CBoundingSurface* best = nullptr;
    // Starting from 0 admits just the faces that look into the direction's half-space; if there
    // are none, the result is null. On a tie the earlier face stays. The direction need not have
    // unit length, since the products are merely compared.
    double bestDot = 0.0;
    CBoundingSurfaceIter walk(mSurfaces);
    while (CBoundingSurface* surface = walk.next()) {
        if (!surface->region || !(surface->region->name == regionName)) continue;
        const double dot = surface->normal.Dot(direction);
        if (dot > bestDot) {
            bestDot = dot;
            best = surface;
        }
    }
    return best;
}

void CBoundingSurfaceManager::SetProbeDistance(double d)
{
    // Written this way the test also turns away NaN; the old probes then stay.
    if (!(d > 0.0)) return;
    // The probes sit on the body's z and x axes, at y = 0, one on either side of the origin, so
    // that a tilt about either axis lowers one of them.
    const SVector offsets[4] = {SVector(0.0, 0.0, d), SVector(d, 0.0, 0.0), SVector(0.0, 0.0, -d), SVector(-d, 0.0, 0.0)};
    for (int i = 0; i < 4; ++i) mProbes[i] = SContactProbe{offsets[i], 0.0, 0.0};
}

void CBoundingSurfaceManager::SetSurfaceCondition(int32_t code)
{
    // Codes outside 1 to 5 restore full grip. Code 4 halves it: material 1 on surface type 0
    // slides with 0.6 * 0.5 = 0.3.
    double factor = 1.0;
    switch (code) {
    case 1: factor = 0.95; break;
    case 2: factor = 0.9; break;
    case 3: factor = 0.8; break;
    case 4: factor = 0.5; break;
    case 5: factor = 0.1; break;
    default: break;
    }
    // This reaches the faces that exist now; one created later starts at 1.0.
    CBoundingSurfaceIter walk(mSurfaces);
    while (CBoundingSurface* surface = walk.next()) surface->condition = factor;
}

void CBoundingSurfaceManager::RemoveAllSurfaces()
{
    // The regions and their corner points stay, and so does the region cursor.
    mSurfaces.deleteElements();
    mSurfaceCursor = 0;
}

// ---------------------------------------------------------------- placement

double CBoundingSurfaceManager::MeasureClearance()
{
    // The corners are in body axes, so the ground normal is turned into them once instead of
    // turning each corner out.
    const SVector g = mOwner->ToBodyFrame(mOwner->GetGroundNormal());
    // The vertical height times the normal's y gives the distance at right angles to the slope: 10
    // ft above ground whose normal has y = 0.8 is 8 ft.
    const double d0 = mOwner->GetModelHeightAboveGround() * mOwner->GetGroundNormal().y;
    // Starting at 0 makes the body origin count as a point of the hull, so the clearance cannot
    // exceed d0.
    double low = 0.0;
    CBoundingSurfaceIter walk(mSurfaces);
    while (CBoundingSurface* surface = walk.next()) {
        if (!(surface->normal.Dot(g) < 0.0)) continue;
        for (int slot = 1; slot <= surface->cornerCount; ++slot) {
            if (const CScrapePoint* corner = surface->GetCorner(slot)) low = std::min(low, corner->feet.Dot(g));
        }
    }
    mClearance = d0 + low;
    // The placement changes the position, so the lowest point of the last step no longer applies;
    // GetLowestPointHeight gives 0 until a step finds a new one.
    mLowest = nullptr;
    return mClearance;
}

void CBoundingSurfaceManager::LiftOutOfGround()
{
    if (!mOwner) return;
    const double clearance = MeasureClearance();
    // Lifts only. With d0 = 3 and the lowest corner at -4 the clearance is -1, and the object
    // moves 1 ft along the normal.
    if (clearance < 0.0) mOwner->mPosition = mOwner->mPosition.OffsetBy(mOwner->GetGroundNormal() * -clearance);
}

void CBoundingSurfaceManager::PlaceOnGround()
{
    if (!mOwner) return;
    const double clearance = MeasureClearance();
    // Unlike LiftOutOfGround this moves both ways: an object that hovers is set down as well.
    mOwner->mPosition = mOwner->mPosition.OffsetBy(mOwner->GetGroundNormal() * -clearance);
}

// ---------------------------------------------------------------- the contact step

void CBoundingSurfaceManager::UpdateSpringConstants()
{
    // One cycle per second. With k = omega² m and c = 2 omega m the spring is critically damped,
    // so it settles without swinging whatever the mass. A mass of 100 gives a stiffness of about
    // 3948 and a damping of about 1257.
    const double omega = 2.0 * kBoundingSurfaceManagerPi;
    const double mass = mOwner->GetTotalMass();
    mStiffness = omega * omega * mass;
    mDamping = 2.0 * omega * mass;
}

// A new stamp starts a new pass over the corners. A box corner belongs to three faces, and
// comparing its stamp with the current one lets a pass handle it once. Values run from 0 to 999
// and round again.
void CBoundingSurfaceManager::AdvanceStamp() { mStamp = mStamp >= 999 ? 0 : mStamp + 1; }

void CBoundingSurfaceManager::RankContactPoint(int kind, CScrapePoint* point, CScrapePoint*& slot)
{
    // Height is measured from the body origin along the normal, so corners under the origin are
    // negative. It is stored before the slot test because the friction pass reads it for points
    // that won no slot.
    const double height = point->feet.Dot(mGroundNormal);
    point->height = height;
    if (slot && slot->height <= height) return;
    if (kind == 0) {
        slot = point;
        return;
    }
    // Splits the point into a part along the normal and a part in the ground plane; the signs of
    // the latter's x and z choose the quadrant. With normal (0,1,0), the point (3,-2,5) has height
    // -2 and offset (3,0,5), which fits kind 1. A point with x or z at exactly 0 fits no quadrant.
    point->normalComponent = mGroundNormal * height;
    point->horizontalOffset = point->feet - point->normalComponent;
    const double x = point->horizontalOffset.x;
    const double z = point->horizontalOffset.z;
    bool fits = false;
    switch (kind) {
    case 1: fits = x > 0.0 && z > 0.0; break;
    case 2: fits = x > 0.0 && z < 0.0; break;
    case 3: fits = x < 0.0 && z < 0.0; break;
    case 4: fits = x < 0.0 && z > 0.0; break;
    default: break;
    }
    if (fits) slot = point;
}

CScrapePoint* CBoundingSurfaceManager::FindLowestPoint()
{
    mLowest = nullptr;
    for (CScrapePoint*& quadrant : mQuadrants) quadrant = nullptr;
    AdvanceStamp();
    CBoundingSurfaceIter walk(mSurfaces);
    while (CBoundingSurface* surface = walk.next()) {
        // Positive when the face looks at the ground. The value stays in the face, and
        // ApplyFriction uses it to select the same faces.
        surface->facing = -surface->normal.Dot(mGroundNormal);
        if (!(surface->facing > 0.0)) continue;
        for (int slot = 1; slot <= surface->cornerCount; ++slot) {
            CScrapePoint* point = surface->GetCorner(slot);
            if (!point || point->frameStamp == mStamp) continue;
            point->frameStamp = mStamp;
            RankContactPoint(0, point, mLowest);
            for (int kind = 1; kind <= 4; ++kind) RankContactPoint(kind, point, mQuadrants[kind - 1]);
        }
    }
    return mLowest;
}

void CBoundingSurfaceManager::PushAlongGroundNormal(double amount)
{
    mOwner->MoveBy(mOwner->GetGroundNormal() * amount);
}

void CBoundingSurfaceManager::UpdateGroundContact(CSuspensionContact* suspension)
{
    if (!mOwner) return;
    // With contact switched off the suspension still gives its drag, and the contact state stays
    // as it was.
    if (!(objectCollisions & 1) || !mOwner->GetGroundContact()) {
        if (suspension) {
            suspension->SumDrag(mAppliedForce, mAppliedMoment, 1);
            mOwner->mForceSum += mAppliedForce;
            mOwner->mMomentSum += mAppliedMoment;
        }
        return;
    }
    // The sums as they stand before any contact force. Friction, the contact plane and the moment
    // limit all measure against this copy, so it must be taken before the suspension or the hull
    // adds to the sums.
    mAppliedForce = mOwner->mForceSum;
    mAppliedMoment = mOwner->mMomentSum;
    mGroundNormal = mOwner->ToBodyFrame(mOwner->GetGroundNormal());
    const double distance = mOwner->GetModelHeightAboveGround() * mOwner->GetGroundNormal().y;
    if (!FindLowestPoint()) {
        mContactState = kContactNot;
        return;
    }
    // Read before the suspension runs, so that GearBranch can tell how far the object has risen
    // since.
    const double altitude = mOwner->mPosition.altitude;
    const bool water = mOwner->GetGroundType() == kWaterSurface;
    if (water) {
        mContactState = WaterBranch(distance);
        return;
    }
    // The hull carries the object when there is no suspension or when it reports 0; otherwise the
    // gear does and the hull merely corrects the position.
    if (!suspension || suspension->UpdateForces(*this) == 0) {
        SurfaceBranch(suspension, distance);
    } else {
        GearBranch(suspension, distance, altitude);
    }
    if (!suspension) return;
    // A summary other than 0 replaces the state the branch has set. With 0, a lowest corner owned
    // by the suspension gives the state Some; when the hull is clear, SurfaceBranch has cleared
    // mLowest and the state stays Not.
    const int summary = suspension->GetContactSummary();
    if (summary != 0) {
        mContactState = summary;
    } else if (mLowest && suspension->OwnsCorner(mLowest)) {
        mContactState = kContactSome;
    }
}

void CBoundingSurfaceManager::SurfaceBranch(CSuspensionContact* suspension, double distance)
{
    UpdateSpringConstants();
    // The lowest height is normally negative: distance 4.0 and height -4.2 give -0.2, so the hull
    // is 0.2 ft deep and is pushed out by that less the resting overlap.
    mClearance = distance + mLowest->height;
    if (mClearance > 0.0) {
        mContactState = kContactNot;
        mLowest = nullptr;
        return;
    }
    mContactState = kContactPart;
    // A corner that belongs to the suspension marks contact but gets no push, probe springs or
    // friction from the hull.
    if (suspension && suspension->OwnsCorner(mLowest)) return;
    // Out of the ground, a hair inside it, so that rounding cannot open a gap
    // that lets a resting hull fall a step at a time; the probes then see
    // the hull where it now is, and only its tilt springs back.
    PushAlongGroundNormal(-mClearance - kRestingOverlap);
    mClearance = 0.0;
    mOwner->mInertialAirVelocity.y = 0.0;
    mOwner->mBodyAirVelocity = mOwner->mBodyAirVelocity - mGroundNormal * mGroundNormal.Dot(mOwner->mBodyAirVelocity);
    // The air-relative velocities are rebuilt from the inertial velocity at
    // the next sub-step: a body pushed out of the ground must also stop
    // moving into it, or it falls back in at every step and never rests.
    const double into = mOwner->mBodyVelocity.Dot(mGroundNormal);
    if (into < 0.0) {
        mOwner->mBodyVelocity = mOwner->mBodyVelocity - mGroundNormal * into;
        mOwner->mInertialVelocity = mOwner->ToWorldFrame(mOwner->mBodyVelocity);
    }
    // The limit comes last because it needs the moments of both the probes and the friction in the
    // sum.
    ComputeContactPlane();
    ApplyFriction();
    LimitContactMoment();
}

void CBoundingSurfaceManager::LimitContactMoment()
{
    // The probes' damping and the friction each stop a rotation within about
    // one step; added, an explicit step overshoots, the hull rocks from side
    // to side, each frame further, until it is thrown away. As the wheels do,
    // the contact turns the hull at most to rest within the step.
    const double dt = mOwner->GetTimeStep();
    if (!(dt > 0.0)) return;
    const SVector& w = mOwner->GetBodyAngularVelocity();
    const SVector& I = mOwner->momentOfInertia;
    SVector& sum = mOwner->mMomentSum;
    // The contact moment that would bring each axis to rest in this step, given the applied
    // moment. With I = 1000, w = 0.2, dt = 0.05 and 500 applied it is -4000 - 500 = -4500. A
    // contact moment of -6000 is cut to -4500; the total of -4000 then changes w by -0.2, to
    // exactly zero.
    const double spin[3] = {-I.x * w.x / dt - mAppliedMoment.x, -I.y * w.y / dt - mAppliedMoment.y,
        -I.z * w.z / dt - mAppliedMoment.z};
    double* total[3] = {&sum.x, &sum.y, &sum.z};
    const double applied[3] = {mAppliedMoment.x, mAppliedMoment.y, mAppliedMoment.z};
    for (int i = 0; i < 3; ++i) {
        // What the contact has added since the copy was taken. It is cut back only where it has
        // the sign of the stopping moment and exceeds it.
        double contact = *total[i] - applied[i];
        if (spin[i] > 0.0 && contact > spin[i]) contact = spin[i];
        if (spin[i] < 0.0 && contact < spin[i]) contact = spin[i];
        *total[i] = applied[i] + contact;
    }
}

void CBoundingSurfaceManager::GearBranch(CSuspensionContact* suspension, double distance, double altitude)
{
    if (suspension->OwnsCorner(mLowest)) return;
    // The distance dates from before the suspension ran, so this is the move the hull needed then.
    const SVector push = mOwner->GetGroundNormal() * -(distance + mLowest->height);
    // Moves the object only if the suspension has not already raised it as far. With the corner
    // 0.5 ft deep on level ground, a rise of 0.6 ft needs nothing more.
    if (mOwner->mPosition.altitude < altitude + push.y) mOwner->MoveBy(push);
}

int32_t CBoundingSurfaceManager::WaterBranch(double distance)
{
    if (distance + mLowest->height >= kWaterReach) return kContactNot;
    if (distance > 0.0) {
        // Roughly the share of the height under water, with at least 1 ft as divisor so that a
        // small distance cannot blow it up. Distance 5 and lowest corner -4.5 give 0.9.
        mSubmersion = std::min(-mLowest->height / std::max(distance, 1.0), 1.0);
    } else {
        // Exactly on the surface counts as in it, so the ratio is always set here.
        PushAlongGroundNormal(-distance);
        mSubmersion = 1.0;
        const SVector velocity = mOwner->GetInertialVelocity();
        if (velocity.y < 0.0) mOwner->SetInertialAirVelocity(SVector(velocity.x, 0.0, velocity.z));
        UpdateSpringConstants();
        // With the plane's normal on the body's own y axis the probes measure the whole tilt
        // against the water, so the springs on the low side right the object.
        mContactNormal = SVector(0.0, 1.0, 0.0);
        mClearance = 0.0;
        for (SContactProbe& probe : mProbes) ApplyProbeSpring(probe);
    }
    SVector drag = mOwner->GetBodyVelocity();
    // The drag grows with the square of the speed: 10 ft/s at submersion 0.9 gives 90. The cap of
    // three times the weight keeps a fast entry from producing an enormous force in one step.
    drag.SetLength(std::min(drag.LengthSquared() * mSubmersion, 3.0 * mOwner->GetTotalWeight()));
    mOwner->mForceSum = mOwner->mForceSum - drag;
    SVector spin = mOwner->GetBodyAngularVelocity();
    spin.SetLength(kWaterAngularDamping * spin.LengthSquared());
    mOwner->mMomentSum = mOwner->mMomentSum - spin;
    mSubmersion = 1000.0;
    return kContactWater;
}

void CBoundingSurfaceManager::ComputeContactPlane()
{
    bool empty[4];
    int emptyCount = 0;
    for (int i = 0; i < 4; ++i) {
        empty[i] = mQuadrants[i] == nullptr;
        if (empty[i]) ++emptyCount;
    }
    // Three points fix a plane. When all four quadrants have one, the point farthest out is left
    // out.
    if (emptyCount == 0) {
        int longest = 0;
        for (int i = 1; i < 4; ++i) {
            if (mQuadrants[i]->horizontalOffset.Length() > mQuadrants[longest]->horizontalOffset.Length()) longest = i;
        }
        empty[longest] = true;
        emptyCount = 1;
    }
    // The ground carries the pressing part of the applied force; without it
    // gravity draws a body at rest into the ground at every step.
    const double pressing = mAppliedForce.Dot(mGroundNormal);
    // One or two points fix no plane, so the force along the normal is cancelled in either
    // direction and no probe spring acts.
    if (emptyCount >= 2) {
        mOwner->mForceSum = mOwner->mForceSum - mGroundNormal * pressing;
        return;
    }
    if (pressing < 0.0) mOwner->mForceSum = mOwner->mForceSum - mGroundNormal * pressing;
    // Takes quadrant numbers 1 to 4. Each case below goes through its three points in the same
    // sense of rotation, so the normal points away from the ground whichever is missing. With
    // level points at (1,0,1), (1,0,-1) and (-1,0,-1), the last case gives (0,0,-2) x (-2,0,0) =
    // (0,4,0).
    auto q = [this](int i) { return mQuadrants[i - 1]->feet; };
    SVector normal;
    if (empty[0]) {
        normal = (q(3) - q(2)).Cross(q(4) - q(3));
    } else if (empty[1]) {
        normal = (q(3) - q(1)).Cross(q(4) - q(3));
    } else if (empty[2]) {
        normal = (q(2) - q(1)).Cross(q(4) - q(2));
    } else {
        normal = (q(2) - q(1)).Cross(q(3) - q(2));
    }
    normal.SetLength(1.0);
    mContactNormal = normal;
    for (SContactProbe& probe : mProbes) ApplyProbeSpring(probe);
}

void CBoundingSurfaceManager::ApplyProbeSpring(SContactProbe& probe)
{
    const SVector& p = probe.offset;
    // Drops the probe onto the contact plane, so its height along the ground normal shows how far
    // that plane tilts there. For a hull lying flat this is 0 and only the damping can act.
    const SVector flat = p - mContactNormal * p.Dot(mContactNormal);
    probe.height = flat.Dot(mGroundNormal);
    const double depth = -(probe.height + mClearance);
    // The velocity of the probe point itself, including what the rotation adds, along the normal;
    // positive means it is leaving the ground.
    const double vn = (mOwner->GetBodyVelocity() + mOwner->GetBodyAngularVelocity().Cross(p)).Dot(mGroundNormal);
    const double force = depth * mStiffness - vn * mDamping;
    // The ground can push but not pull, so a probe that is high or rising fast gives no force.
    if (force < 0.0) {
        probe.force = 0.0;
        return;
    }
    // Each of the four probes carries a quarter of the spring. A probe 0.5 ft low and at rest,
    // with mass 100, gives 0.5 * 3948 / 4, about 493.
    probe.force = 0.25 * force;
    const SVector f = mGroundNormal * probe.force;
    mOwner->mForceSum += f;
    mOwner->mMomentSum += p.Cross(f);
}

void CBoundingSurfaceManager::ApplyFriction()
{
    mFrictionForce = SVector();
    mFrictionMoment = SVector();
    int count = 0;
    // FindLowestPoint has marked these same corners with the current stamp; without a new one they
    // would all be skipped here.
    AdvanceStamp();
    CBoundingSurfaceIter walk(mSurfaces);
    while (CBoundingSurface* surface = walk.next()) {
        if (!(surface->facing > 0.0)) continue;
        for (int slot = 1; slot <= surface->cornerCount; ++slot) {
            CScrapePoint* point = surface->GetCorner(slot);
            if (!point || point->frameStamp == mStamp) continue;
            point->frameStamp = mStamp;
            // With the lowest corner at -4.0 a corner at -3.6 rubs and one at -3.4 does not. A
            // shared corner takes its friction from the first of its faces in the walk.
            if (point->height - mLowest->height < kFrictionBand) count += ApplyPointFriction(*surface, *point);
        }
    }
    if (count == 0) return;
    // Each point was worked out as if it carried the whole load, so the mean, not the sum, is the
    // friction of the hull. Points that count but gave no force also lower it.
    mFrictionForce = mFrictionForce * (1.0 / count);
    mFrictionMoment = mFrictionMoment * (1.0 / count);
    mOwner->mForceSum += mFrictionForce;
    // The moments were taken about the body origin. Adding F x cg shifts them to the design centre
    // of gravity, since r x F + F x cg = (r - cg) x F.
    mOwner->mMomentSum += mFrictionMoment + mFrictionForce.Cross(mOwner->GetDesignCG());
}

int CBoundingSurfaceManager::ApplyPointFriction(const CBoundingSurface& surface, const CScrapePoint& point)
{
    const double fn = mAppliedForce.Dot(mGroundNormal);
    // The applied force pulls the object off the ground: there is no load, and the point is left
    // out of the mean.
    if (fn > 0.0) return 0;
    const SVector& omega = mOwner->GetBodyAngularVelocity();
    const SVector v = mOwner->GetBodyVelocity() + omega.Cross(point.feet);
    SVector vt = v - mGroundNormal * v.Dot(mGroundNormal);
    // What is left of a velocity along the normal after the axes turn is
    // rounding, and the body stands: the same threshold as the velocities'.
    vt.SnapToZero(kVelocitySnap);
    const double speed = vt.Length();
    const double dt = mOwner->GetTimeStep();
    const double mu = surface.GetSlidingFriction(mOwner->GetGroundType());
    // Zero or negative, as fn is; used as a length below, it turns the force against the slide.
    double a = mu * fn;
    SVector f;
    if (speed > kStaticSpeed) {
        // The cap stops the slide within the step, against the applied force
        // along it too: without that term a body on a slope creeps for ever.
        const double cap = std::max(0.0, speed * mOwner->GetTotalMass() / dt + mAppliedForce.Dot(vt) / speed);
        // With mu = 0.6 and fn = -1000, a is -600. Mass 10 at 2 ft/s with dt = 0.05 needs 400 to
        // stop, and 50 applied along the slide makes the cap 450, so a becomes -450.
        if (-a > cap) a = -cap;
        f = vt;
        f.SetLength(a);
    } else {
        // At rest the applied force's tangential part says which way it would
        // slide; a vanishing velocity alone gives no direction.
        SVector u = speed == 0.0 ? mAppliedForce - mGroundNormal * mAppliedForce.Dot(mGroundNormal) : vt;
        // From here u is a unit vector against the slide, or against the slide that would begin.
        u.SetLength(-1.0);
        const double pa = u.Dot(mAppliedForce);
        // The applied force does not push along the slide, so nothing has to be held; the point
        // still counts in the mean.
        if (pa >= 0.0) return 1;
        // Both are negative, so the larger is the weaker force: friction holds what is applied up
        // to its limit. With a = -600, a push of 200 is met by 200, and a push of 800 by 600, so
        // the object starts to slide.
        const double x = std::max(a, pa);
        f = u * -x;
    }
    mFrictionForce += f;
    SVector m = point.feet.Cross(f);
    // The moment that would stop the present rotation within the step. Without rotation the cap is
    // 0, so friction alone cannot start the hull turning through this term.
    const double cap = (omega.MultiplyComponents(mOwner->momentOfInertia) / dt).Length();
    if (m.Length() > cap) m.SetLength(cap);
    mFrictionMoment += m;
    return 1;
}
