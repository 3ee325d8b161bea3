/*
 * Runs a vehicle's wheel units as one set: reads and saves them, passes commands on to them,
 * splits the weight among them and adds their ground forces to the vehicle's totals.
 * AttachSurfaces has to come first, because the weight split reads the units' surface centres.
 * Prepare then makes that split once and sets the prepared flag. UpdateForces calls Prepare
 * itself, copies the vehicle's totals, sums the units' forces and moments, limits them near rest
 * and writes the new totals back. In the body axes used here y points up, larger z is farther
 * forward and larger x farther right.
 */
#include "sim/wheels/suspension_manager.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>

#include "foundation/errors/vrk_exception.h"
#include "foundation/math/math_util.h"
#include "foundation/streams/tagged_stream.h"
#include "foundation/text/vrk_str.h"
#include "platform/assertion.h"
#include "sim/body/bounding_surface_manager.h"
#include "sim/vehicle/vehicle.h"

namespace {

constexpr double kSnapLimit = 0.0001;

// Moves value toward limit only where it would overshoot it: a limit above 0
// caps it from above, one below 0 from below.
void limitToward(double& value, double limit)
{
    // With a limit of 80 a value of 100 becomes 80 while -30 stays as it is; a limit of 0 changes
    // nothing.
    if (limit > 0.0 && value > limit) value = limit;
    if (limit < 0.0 && value < limit) value = limit;
}

// min(|u|, arm) / arm with the sign of u.
double armFraction(double u, double arm)
{
    // Grows in a straight line with u and stays at 1 beyond the arm: for an arm of 2, u = -0.5
    // gives -0.25 and u = -6 gives -1. The arm must be above 0, which the caller tests.
    const double f = std::min(std::fabs(u), arm) / arm;
    return u < 0.0 ? -f : f;
}

} // namespace

CSuspensionManager::CSuspensionManager(CVehicle* vehicle) : owner(vehicle) { }

// A virtual call made from a destructor runs this class's own DeleteAll, even where a derived
// class overrides it.
CSuspensionManager::~CSuspensionManager() { DeleteAll(); }

// ---------------------------------------------------------------- streams

int CSuspensionManager::ReadTag(STag tag, CStream& stream)
{
    switch (tag.getCode()) {
    case 'type': {
        VRKStr name;
        stream.ReadString(name);
        // The stored type is the index into kSuspensionTypeNames, which follows the order of
        // ESuspensionType. Setting tricycle first makes it the result for a name that matches none
        // of the three.
        type = kTricycle;
        for (int32_t i = 0; i < 3; ++i) {
            if (std::strcmp(name.getText(), kSuspensionTypeNames[i]) == 0) type = i;
        }
        return kTagHandled;
    }
    case 'cgFx': stream.ReadDouble(cgForceScalar); return kTagHandled;
    case 'susp': {
        // The writer puts the type as an int before the unit, which nothing
        // reads. Left in the stream it would be taken for the unit's start;
        // a hand-made text file may leave the line out.
        if (!stream.IsText()) {
            int32_t ignored = 0;
            stream.ReadInt(ignored);
        } else {
            // Remembers where the line starts, so that a tag line read here by mistake can be
            // handed back to the unit's own reading.
            const int32_t before = stream.GetPosition();
            if (stream.ReadNextLine() && CStream::IsTagLine(stream.GetLineBuffer())) stream.Seek(before);
        }
        // The pointer holds the unit until the list has it, so an exception in AddSuspension
        // doesn't leak it. It is released before ReadObject, because from then on the list deletes
        // the unit, even when reading fails halfway.
        std::unique_ptr<CSuspension> unit(new (std::nothrow) CSuspension(owner));
        if (!unit) raiseException("No memory for new susp", gMsgOutOfMemory, "core/simsusp", __LINE__);
        AddSuspension(unit.get());
        unit.release()->ReadObject(stream, true);
        return kTagHandled;
    }
    default: return CStreamableObject::ReadTag(tag, stream);
    }
}

void CSuspensionManager::WriteTags(CStream& stream)
{
    CStreamableObject::WriteTags(stream);
    // Streams with another tag get the base class's tags alone, without type, scalar or units.
    if (stream.GetStreamTag() != 'sveh') return;
    stream.WriteTag('type', "-- Suspension Type --");
    // A type outside 0 to 2 is written as the first name, which keeps the index inside the table.
    stream.WriteString(VRKStr(kSuspensionTypeNames[type >= 0 && type < 3 ? type : 0]));
    if (cgForceScalar != 0.0) {
        stream.WriteTag('cgFx', "-- CG Fx Force Scalar --");
        stream.WriteDouble(cgForceScalar);
    }
    WriteUnits(stream);
}

void CSuspensionManager::WriteUnits(CStream& stream)
{
    CSuspensionIter walk(units);
    while (CSuspension* unit = walk.next()) {
        stream.WriteTag('susp', "---- suspension entry ----");
        // This is the int that the 'susp' case of ReadTag skips, so the two have to change
        // together.
        stream.WriteInt(type);
        unit->WriteObject(stream);
    }
}

// ---------------------------------------------------------------- the units

CSuspensionManager* CSuspensionManager::Clone() const
{
    // The copy has no owner until SetOwner is called on it. Being held by a unique_ptr, it is
    // deleted with the units added so far if a later step throws. staticHoldSum is not copied,
    // since UpdateForces clears and sums it anew.
    std::unique_ptr<CSuspensionManager> copy(new (std::nothrow) CSuspensionManager(nullptr));
    if (!copy) raiseException("No memory for new susp", gMsgOutOfMemory, "core/simsusp", __LINE__);
    copy->wheelsOnGround = wheelsOnGround;
    copy->type = type;
    // Taken over with the units, so a copy of a prepared manager returns at once from Prepare and
    // does not split the weight again.
    copy->prepared = prepared;
    copy->forced = forced;
    copy->cgForceScalar = cgForceScalar;
    copy->momentArm = momentArm;
    copy->appliedForce = appliedForce;
    copy->appliedMoment = appliedMoment;
    copy->forceSum = forceSum;
    copy->momentSum = momentSum;
    CSuspensionIter walk(units);
    while (CSuspension* unit = walk.next()) {
        std::unique_ptr<CSuspension> clone(unit->Clone());
        clone->owner = nullptr;
        // The surfaces belong to the other vehicle's hull; the new owner
        // attaches its own when it builds them.
        clone->surface = nullptr;
        copy->AddSuspension(clone.get());
        clone.release();
    }
    return copy.release();
}

void CSuspensionManager::DeleteAll() { units.deleteElements(); }

CSuspension* CSuspensionManager::AddSuspension(CSuspension* unit)
{
    // A null unit is not added and comes back as null. An added one belongs to the list, and
    // DeleteAll deletes it.
    if (unit) units.add(unit);
    return unit;
}

CSuspension* CSuspensionManager::GetUnit(int32_t index) const
{
    // Units are numbered from 1, so 0 gives null. The range is tested before the cast, which would
    // otherwise turn 65537 into 1.
    if (index < 1 || index > units.count()) return nullptr;
    return units.at(static_cast<uint16_t>(index));
}

void CSuspensionManager::SetOwner(CVehicle* vehicle)
{
    // The units keep an owner of their own, so a change made here has to reach them too.
    owner = vehicle;
    CSuspensionIter walk(units);
    while (CSuspension* unit = walk.next()) unit->SetOwner(vehicle);
}

// ---------------------------------------------------------------- commands

void CSuspensionManager::SetSteering(double input)
{
    CSuspensionIter walk(units);
    while (CSuspension* unit = walk.next()) unit->SetSteering(input);
}

void CSuspensionManager::SetBrake(double input, int32_t side)
{
    CSuspensionIter walk(units);
    while (CSuspension* unit = walk.next()) unit->SetBrake(input, side);
}

void CSuspensionManager::ToggleParkingBrake()
{
    CSuspensionIter walk(units);
    while (CSuspension* unit = walk.next()) unit->ToggleParkingBrake();
}

void CSuspensionManager::ApplyBrake(int32_t side)
{
    CSuspensionIter walk(units);
    while (CSuspension* unit = walk.next()) unit->ApplyBrake(side);
}

void CSuspensionManager::UpdateBrakes()
{
    CSuspensionIter walk(units);
    while (CSuspension* unit = walk.next()) unit->UpdateBrake();
}

bool CSuspensionManager::AnyBrakeApplied() const
{
    CSuspensionIter walk(units);
    while (CSuspension* unit = walk.next()) {
        if (unit->brakeInput != 0.0) return true;
    }
    return false;
}

bool CSuspensionManager::AnyParkingBrake() const
{
    CSuspensionIter walk(units);
    while (CSuspension* unit = walk.next()) {
        // A parking brake counts as set when brakeHold is exactly -1, and one such unit is enough.
        if (unit->brakeHold == -1) return true;
    }
    return false;
}

bool CSuspensionManager::OwnsCorner(const CScrapePoint* point)
{
    CSuspensionIter walk(units);
    while (CSuspension* unit = walk.next()) {
        // A unit has no surface before AttachSurfaces or while the gear is up, hence the null
        // test.
        if (unit->surface && unit->surface->HasCorner(point)) return true;
    }
    return false;
}

int CSuspensionManager::GetContactSummary()
{
    // Gives 0 for no wheel on the ground, 2 for all of them and 3 for some: with three units, one
    // wheel down gives 3. The count dates from the last UpdateForces or PlaceOnGround.
    if (wheelsOnGround == 0) return 0;
    return wheelsOnGround == units.count() ? 2 : 3;
}

int32_t CSuspensionManager::CountTouchdowns() const
{
    int32_t n = 0;
    CSuspensionIter walk(units);
    while (CSuspension* unit = walk.next()) {
        // Counts exactly 1, so a unit whose count has gone on to 2 is left out.
        if (unit->contactCount == 1) ++n;
    }
    return n;
}

int CSuspensionManager::SetWheelEnabled(int32_t index, int flag)
{
    CSuspension* unit = GetUnit(index);
    return unit ? unit->SetEnabled(flag) : 0;
}

void CSuspensionManager::SetRunwayCondition(int32_t code)
{
    // Entry 0 is a filler that lets the code serve as the index. Code 3 gives 0.8, while codes
    // outside 1 to 5, such as 0 or 9, give 1.0.
    static constexpr double kSlickness[6] = {1.0, 0.95, 0.9, 0.8, 0.5, 0.1};
    const double value = code >= 1 && code <= 5 ? kSlickness[code] : 1.0;
    CSuspensionIter walk(units);
    while (CSuspension* unit = walk.next()) unit->slickness = value;
}

double CSuspensionManager::GetSteeringForceLimit() const
{
    CSuspensionIter walk(units);
    while (CSuspension* unit = walk.next()) {
        // The first steerable unit in list order answers for the whole vehicle; without one the
        // limit is 0.
        if (unit->steerable != 0) return unit->GetSteeringForceLimit();
    }
    return 0.0;
}

void CSuspensionManager::AttachSurfaces(CBoundingSurfaceManager& surfaces, int flag)
{
    // With the gear up the units lose their surfaces, and SumDrag then passes them over. A nonzero
    // flag attaches the surfaces whatever the gear's position, and a vehicle without gear is never
    // taken as retracted.
    const bool retracted = owner && owner->HasGear() && owner->IsGearDown() == 0 && flag == 0;
    CSuspensionIter walk(units);
    while (CSuspension* unit = walk.next()) {
        unit->surface = retracted ? nullptr : surfaces.FindSurface(unit->surfaceName.getText(), SVector(0.0, -1.0, 0.0));
    }
}

void CSuspensionManager::SumDrag(SVector& outForce, SVector& outMoment, int flag)
{
    // The results are cleared first, so a caller gets zero vectors when no unit has a surface.
    outForce = SVector();
    outMoment = SVector();
    CSuspensionIter walk(units);
    while (CSuspension* unit = walk.next()) {
        if (!unit->surface) continue;
        SVector f;
        SVector m;
        unit->ComputeDrag(f, m);
        outForce += f;
        outMoment += m;
    }
    // Adding F x cg is the same as subtracting cg x F, which carries a moment taken about the
    // origin over to the design centre of gravity.
    if (flag && owner) outMoment += outForce.Cross(owner->GetDesignCG());
}

void CSuspensionManager::UpdateModelParts()
{
    CSuspensionIter walk(units);
    while (CSuspension* unit = walk.next()) unit->Animate();
}

// ---------------------------------------------------------------- the weight split

void CSuspensionManager::Prepare()
{
    if (prepared) return;
    CSuspensionIter walk(units);
    while (CSuspension* unit = walk.next()) {
        // Leaves prepared at 0, so a later call tries again once the surfaces are attached. Units
        // ahead of this one in the list then get their Prepare a second time.
        if (!unit->surface) return;
        unit->Prepare();
    }
    prepared = 1;
    // The number of units decides first, and type matters only for three. Any other count than 3
    // or 4, an empty list included, raises the exception.
    switch (units.count()) {
    case 3:
        if (type == kTailDragger) {
            DistributeTailDragger();
        } else {
            DistributeTricycle();
        }
        break;
    case 4: DistributeFourWheeler(); break;
    default:
        raiseException("I'm not prepared for this suspension", gMsgUnexpectedError, "core/simsusp", __LINE__);
    }
}

void CSuspensionManager::CheckSurfaces() const
{
    // UnitZ and Extreme use the surface pointer without a test, so the three Distribute methods
    // call this before either of them.
    CSuspensionIter walk(units);
    while (CSuspension* unit = walk.next()) {
        if (!unit->surface)
            raiseException("Need to associate Suspension with Damage Region", gMsgUnexpectedError, "core/simsusp",
                    __LINE__);
    }
}

double CSuspensionManager::UnitZ(const CSuspension& unit) const
{
    SVector center;
    unit.surface->GetCenter(center);
    return center.z;
}

// The first unit with the largest (or smallest) z or x of its surface centre.
CSuspension* CSuspensionManager::Extreme(bool byZ, bool largest) const
{
    // Testing for a null best lets the first unit win whatever its value, so the starting 0.0
    // never competes with negative coordinates. The result is null only for an empty list.
    CSuspension* best = nullptr;
    double bestValue = 0.0;
    CSuspensionIter walk(units);
    while (CSuspension* unit = walk.next()) {
        SVector center;
        unit->surface->GetCenter(center);
        const double value = byZ ? center.z : center.x;
        if (!best || (largest ? value > bestValue : value < bestValue)) {
            best = unit;
            bestValue = value;
        }
    }
    return best;
}

void CSuspensionManager::DistributeTricycle()
{
    CheckSurfaces();
    // The wheels are told apart by position, not by list order: the nose is farthest forward, left
    // and right are the outermost in x. The z of the right wheel stands for both mains.
    CSuspension* nose = Extreme(true, true);
    CSuspension* left = Extreme(false, false);
    CSuspension* right = Extreme(false, true);
    const double cz = owner ? owner->GetDesignCG().z : 0.0;
    const double zn = UnitZ(*nose);
    const double zm = UnitZ(*right);
    // Lever rule about the centre of gravity. With the nose at z = 8, the mains at -2 and the
    // centre at 0, each main carries 0.5 * 8 / 10 = 0.4 and the nose 2 / 10 = 0.2, together 1.
    const double mainShare = 0.5 * (zn - cz) / (zn - zm);
    left->loadShare = mainShare;
    right->loadShare = mainShare;
    nose->loadShare = (cz - zm) / (zn - zm);
    // The distance from the mains forward to the centre of gravity, 2 in that example.
    // UpdateForces uses it to scale its extra moment, and only when it is above 0.
    momentArm = cz - zm;
    // Has to follow the shares, from which the struts' springs and dampers are worked out.
    CSuspensionIter walk(units);
    while (CSuspension* unit = walk.next()) unit->ComputeSpringAndDamper();
}

void CSuspensionManager::DistributeTailDragger()
{
    CheckSurfaces();
    CSuspension* tail = Extreme(true, false);
    CSuspension* left = Extreme(false, false);
    CSuspension* right = Extreme(false, true);
    const double cz = owner ? owner->GetDesignCG().z : 0.0;
    const double zt = UnitZ(*tail);
    const double zm = UnitZ(*right);
    // The same lever rule with the third wheel behind: tail at z = -18, mains at 2 and centre at 0
    // give each main 0.5 * 18 / 20 = 0.45 and the tail 2 / 20 = 0.1.
    const double mainShare = 0.5 * (cz - zt) / (zm - zt);
    left->loadShare = mainShare;
    right->loadShare = mainShare;
    tail->loadShare = (zm - cz) / (zm - zt);
    // A zero arm switches off the extra moment in UpdateForces for this layout.
    momentArm = 0.0;
    CSuspensionIter walk(units);
    while (CSuspension* unit = walk.next()) unit->ComputeSpringAndDamper();
}

void CSuspensionManager::DistributeFourWheeler()
{
    CheckSurfaces();
    // The front pair is the two units farthest forward, the rear pair the
    // other two; the pairs share the weight by the lever rule about the
    // centre of gravity and each wheel takes half of its pair's share.
    CSuspension* order[4] = {};
    // Needs exactly four units, which the switch in Prepare sees to: the array has four places and
    // the sort reads each of them.
    int n = 0;
    CSuspensionIter walk(units);
    while (CSuspension* unit = walk.next()) order[n++] = unit;
    // Units at the same z keep their list order, so the pairing is the same on every run.
    std::stable_sort(order, order + 4,
            [this](const CSuspension* a, const CSuspension* b) { return UnitZ(*a) > UnitZ(*b); });
    const double cz = owner ? owner->GetDesignCG().z : 0.0;
    const double zf = 0.5 * (UnitZ(*order[0]) + UnitZ(*order[1]));
    const double zr = 0.5 * (UnitZ(*order[2]) + UnitZ(*order[3]));
    double front = 0.5;
    double rear = 0.5;
    // When both pairs have the same z there is no lever to divide by, and the even split stays.
    // Otherwise, with zf = 5, zr = -5 and cz = 1, front is 0.6 and rear 0.4, which makes 0.3 for
    // each front wheel and 0.2 for each rear one.
    if (zf != zr) {
        front = (cz - zr) / (zf - zr);
        rear = (zf - cz) / (zf - zr);
    }
    order[0]->loadShare = order[1]->loadShare = 0.5 * front;
    order[2]->loadShare = order[3]->loadShare = 0.5 * rear;
    for (CSuspension* unit : order) unit->ComputeSpringAndDamper();
}

// ---------------------------------------------------------------- forces

int CSuspensionManager::UpdateForces(CBoundingSurfaceManager&)
{
    // Cleared before the owner test, so the sums read zero for a manager without a vehicle.
    forceSum = SVector();
    momentSum = SVector();
    staticHoldSum = SVector();
    if (!owner) return 0;
    CVehicle& v = *owner;
    // The vehicle's totals as they stand before the wheels add theirs. The rest limit below and
    // the final sums both start from these copies.
    appliedForce = v.mForceSum;
    appliedMoment = v.mMomentSum;
    Prepare();
    UpdateBrakes();

    wheelsOnGround = 0;
    CSuspension* deepest = nullptr;
    CSuspensionIter walk(units);
    while (CSuspension* unit = walk.next()) {
        const int inContact = unit->ComputeForces();
        forceSum += unit->force;
        momentSum += unit->moment;
        staticHoldSum += unit->staticHoldForce;
        if (!inContact) continue;
        ++wheelsOnGround;
        // Lifting by the largest residual also covers the other wheels, whose residuals are no
        // larger.
        if (!deepest || unit->residualPenetration > deepest->residualPenetration) deepest = unit;
    }
    // With no wheel in contact the vehicle's totals are left as they were.
    if (wheelsOnGround == 0) return 0;

    if (deepest->residualPenetration > kWheelResidualLimit) {
        v.MoveBy(SVector(0.0, deepest->residualPenetration, 0.0));
        const SVector& gv = deepest->groundVelocity;
        // The test spares the vehicle a velocity change that would subtract nothing.
        if (gv.x != 0.0 || gv.y != 0.0 || gv.z != 0.0) v.SetInertialAirVelocity(v.mInertialAirVelocity - gv);
    }

    // Snapped before the cross product, so that a force set to zero adds no moment either.
    forceSum.SnapToZero(kSnapLimit);
    momentSum += forceSum.Cross(v.GetDesignCG());
    momentSum.SnapToZero(kSnapLimit);

    const double dt = v.GetTimeStep();
    // At rest over the ground, whatever the wind blows past it: a parked
    // airplane in a breeze is held where it stands.
    if (wheelsOnGround == units.count() && v.GetBodyVelocity().Length() < 1.0 && dt > 0.0) {
        // The force that would stop the vehicle within the step, so that the
        // wheels hold it at rest instead of pushing it back and forth.
        const SVector stop = v.GetBodyVelocity() * (-v.GetTotalMass() / dt) - appliedForce;
        // The same reckoning for rotation: the moment that brings the turn rate to zero within the
        // step, less what already acts. Only its y part is used.
        const SVector spin = v.momentOfInertia.MultiplyComponents(v.GetBodyAngularVelocity() / -dt) - appliedMoment;
        // With mass 100, z velocity 0.5, a step of 0.1 and 200 already applied, stop.z is -500 -
        // 200 = -700, so a wheel force of -900 is cut to -700. The vertical force and the x and z
        // moments are not limited, as they carry the weight and keep the vehicle upright.
        limitToward(forceSum.x, stop.x);
        limitToward(forceSum.z, stop.z);
        limitToward(momentSum.y, spin.y);
        // Passes on what is still lacking after the limit: with stop.z at -700 and wheels giving
        // -100, the brakes are asked for -600.
        HoldWithParkedBrakes(stop.z - forceSum.z);
    }

    if (momentArm > 0.0) {
        // Worked out from this vehicle on every step: the share of its weight
        // that gravity puts along its own vertical.
        const double weight = v.GetTotalWeight();
        // In a level attitude gravity's y is minus the weight and k is 1; banked by 60 degrees it
        // is 0.5. A weightless vehicle gets 0 instead of a division by zero.
        const double k = weight != 0.0 ? -(v.GetGravityForce().y / weight) : 0.0;
        const SVector& r = v.mRelativeCG;
        // The signs are those of r x F for a force pointing down. With momentArm 2, r.z 0.5, a
        // scalar of 1000 and k = 1 this adds 250; from r.z = 2 on it stays at 1000.
        appliedMoment.x += armFraction(r.z, momentArm) * cgForceScalar * k;
        appliedMoment.z -= armFraction(r.x, momentArm) * cgForceScalar * k;
    }

    // Assigned, not added, because appliedForce already holds the total found on entry.
    v.mForceSum = appliedForce + forceSum;
    v.mMomentSum = appliedMoment + momentSum;
    return 1;
}

void CSuspensionManager::HoldWithParkedBrakes(double wanted)
{
    // A rolling brake grips in proportion to the wheel's speed, which is all
    // but none at rest: on a slope the vehicle would creep away. A wheel held
    // by its brake at rest (its static hold force) holds up to that force
    // whatever the rest needs to stop the vehicle within the step, shared
    // among the held wheels in proportion to what each can hold.
    double capacity = 0.0;
    CSuspensionIter walk(units);
    while (CSuspension* unit = walk.next()) capacity += std::fabs(unit->staticHoldForce.z);
    // Without a held wheel there is nothing to share out, and the division below would be by zero.
    // Written as a negation, the test also turns away a NaN.
    if (!(capacity > 0.0) || wanted == 0.0) return;
    // Holds of 300 and 100 give a capacity of 400. A wanted -600 is cut to -400 and shared as -300
    // and -100, while a wanted -200 is met in full as -150 and -50.
    const double held = std::clamp(wanted, -capacity, capacity);
    const SVector& cg = owner->GetDesignCG();
    CSuspensionIter each(units);
    while (CSuspension* unit = each.next()) {
        const double share = std::fabs(unit->staticHoldForce.z) / capacity;
        if (share == 0.0) continue;
        const SVector f(0.0, 0.0, held * share);
        forceSum += f;
        // UpdateForces has already moved momentSum to the design centre of gravity, so the arm is
        // measured from there.
        momentSum += (unit->contactPoint - cg).Cross(f);
    }
}

void CSuspensionManager::PlaceOnGround()
{
    if (!VRK_CHECK(prepared) || !owner) return;
    CVehicle& v = *owner;
    const double g = v.ToBodyFrame(SVector(0.0, v.GetModelHeightAboveGround(), 0.0)).y;
    // Starts well above the ground, so that the first counted wheel normally replaces it and, with
    // none counted, no lift follows.
    double lowest = g + 1000.0;
    wheelsOnGround = 0;
    CSuspensionIter walk(units);
    while (CSuspension* unit = walk.next()) {
        // The attach point's height over the ground along body y: with g = 5 and a point at y = -6
        // it is -1, and the vehicle is later raised by 1.
        const double h = g + unit->attachPoint.y;
        if (h <= kWheelResidualLimit || forced) {
            ++wheelsOnGround;
            lowest = std::min(lowest, h);
        }
    }
    if ((v.GetSpeed() < kLevelOnGroundSpeed || forced) && units.count() >= 3) {
        const SVector p1 = units.at(1)->attachPoint;
        const SVector p2 = units.at(2)->attachPoint;
        const SVector p3 = units.at(3)->attachPoint;
        SVector n = (p1 - p2).Cross(p2 - p3);
        // The cross product points up or down depending on the order of the three units, so it is
        // turned to point up.
        if (n.y < 0.0) n = -n;
        // Attach points on one line give no plane; the angles stay.
        if (n.Length() > 0.0) {
            n.Normalize();
            const SVector angles = v.GetAngles();
            // Pitch and bank come from the tilt of the wheel plane, and the heading stays. A
            // normal of (0, 1, 0) gives zero for both. The clamp keeps rounding from pushing asin
            // outside its range, where it yields NaN.
            const SVector level(-std::asin(std::clamp(n.z, -1.0, 1.0)), angles.y, std::atan2(n.x, n.y));
            if (level.x != angles.x || level.z != angles.z) {
                v.SetAngles(level);
                // The quaternion holds the same attitude as the angles and has to be rebuilt with
                // them.
                v.mQuaternion.SetFromAngles(v.GetAngles());
            }
        }
    }
    // A forced placement also moves the vehicle down when its lowest wheel is above the ground.
    if (lowest < 0.0 || forced) v.MoveBy(SVector(0.0, -lowest, 0.0));
    if (wheelsOnGround > 0 || forced) {
        const SVector normal = v.ToBodyFrame(v.GetGroundNormal());
        const double into = v.GetBodyAirVelocity().Dot(normal);
        // Removes just the part of the velocity that goes into the ground: with an upward normal,
        // (0, -3, 50) becomes (0, 0, 50). Motion along or away from the ground is kept.
        if (into < 0.0) v.SetBodyAirVelocity(v.GetBodyAirVelocity() - normal * into);
    }
}

// ---------------------------------------------------------------- debug text

void CSuspensionManager::PrintDebug(int& x, int& y)
{
    auto vector = [&](const char* format, const SVector& value) { PrintTextLine(&x, &y, format, value.x, value.y, value.z); };
    PrintTextLine(&x, &y, "Suspension");
    CSuspensionIter walk(units);
    while (CSuspension* unit = walk.next()) {
        PrintTextLine(&x, &y, "Brake(%2d) %4.2f", unit->brake, unit->brakeInput);
        PrintTextLine(&x, &y, "Compr %4.2f %4.2f", unit->compression, unit->maxCompression);
        vector("gF %6.0f %6.0f %6.0f", unit->force);
        vector("gM %6.0f %6.0f %6.0f", unit->moment);
        vector("sfF %6.0f %6.0f %6.0f", unit->staticHoldForce);
        // UnitZ needs a surface, which a unit with retracted gear lacks.
        if (unit->surface) PrintTextLine(&x, &y, "Z:%f", UnitZ(*unit));
    }
    // The remaining lines read from the vehicle, so a manager without one stops here.
    if (!owner) return;
    PrintTextLine(&x, &y, "cgZ:%f", owner->mRelativeCG.z);
    vector("extF %6.0f %6.0f %6.0f", appliedForce);
    vector("extM %6.0f %6.0f %6.0f", appliedMoment);
    vector("G %6.0f %6.0f %6.0f", owner->GetGravityForce());
    vector("diff %6.0f %6.0f %6.0f", appliedForce - owner->GetGravityForce());
    vector("gF %6.0f %6.0f %6.0f", forceSum);
    vector("gM %6.0f %6.0f %6.0f", momentSum);
    vector("sfF %6.0f %6.0f %6.0f", staticHoldSum);
}
