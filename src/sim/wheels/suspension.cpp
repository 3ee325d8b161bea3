/*
 * Models one wheel strut from its stored settings to the forces it puts on the vehicle and the
 * pose of its visible part. Prepare takes the attachment point from the bounding surface and must
 * run before ComputeForces, which probes the ground, derives the strut, tyre and drag forces and
 * leaves the contact point and contact count behind. UpdateModelPart reads these two to place or
 * swing the model part. Brake commands set brakeInput and brakeHold, which UpdateBrake ages call
 * by call, and ComputeForces uses the resulting input. The compression kept from one step is the
 * input to the damping of the next.
 */
#include "sim/wheels/suspension.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>

#include "foundation/errors/vrk_exception.h"
#include "foundation/math/math_util.h"
#include "foundation/streams/tagged_stream.h"
#include "globe/globe.h"
#include "scenery/objects/model_services.h"
#include "shell/startup/settings.h"
#include "sim/air.h"
#include "sim/artic_part_model.h"
#include "sim/body/bounding_surface.h"
#include "sim/body/simulation_hooks.h"
#include "sim/vehicle/vehicle.h"

namespace {

// Concrete, Asphalt, Turf, Dirt, Gravel, Metal, Sand, Wood, Water, Mats,
// Snow, Ice, Grooved, Treated.
#define ZAV_WHEEL_ROLLING 0.02f, 0.03f, 0.05f, 0.07f, 0.01f, 0.01f, 0.09f, 0.01f, 0.01f, 0.01f, 0.01f, 0.01f, 0.03f, 0.02f
#define ZAV_WHEEL_GRIP 0.5f, 0.6f, 0.3f, 0.4f, 0.4f, 0.3f, 0.3f, 0.3f, 1.0f, 0.3f, 0.08f, 0.05f, 0.4f, 0.4f

constexpr int kSurfaceTypeCount = 14;

// The table entry of a ground type; an unknown type, or one past the
// fourteen kinds of ground, reads the first.
double tableEntry(const float (&table)[kWheelFrictionEntries], int32_t surfaceType)
{
    // Type -1, which GetSteeringForceLimit passes when there is no owner, therefore reads 0.02 for
    // rolling and 0.5 for grip.
    if (surfaceType < 0 || surfaceType >= kSurfaceTypeCount) surfaceType = 0;
    return table[surfaceType];
}

// (x, z) turned by the slip angle; sign picks the sense of the turn.
SVector turnBySlip(const SVector& f, double c, double s, double sign)
{
    // A turn about the vertical axis that leaves y alone. With sign 1, (0, 0, 1) becomes (-s, 0,
    // c); with sign -1, (1, 0, 0) becomes (c, 0, -s).
    return SVector(f.x * c - sign * f.z * s, f.y, f.z * c + sign * f.x * s);
}

CArticPartModel* partModel(CVehicle* vehicle)
{
    // Null for a missing vehicle and also for one whose model manager is of another type, so
    // callers must test the result.
    return vehicle ? dynamic_cast<CArticPartModel*>(vehicle->GetModelManager()) : nullptr;
}

} // namespace

const float kWheelRollingFriction[kWheelFrictionEntries] = {
    ZAV_WHEEL_ROLLING, ZAV_WHEEL_ROLLING, ZAV_WHEEL_ROLLING, ZAV_WHEEL_ROLLING};
const float kWheelGrip[kWheelFrictionEntries] = {ZAV_WHEEL_GRIP, ZAV_WHEEL_GRIP, ZAV_WHEEL_GRIP, ZAV_WHEEL_GRIP};

CSuspension::CSuspension(CVehicle* vehicle) : owner(vehicle) { }

// ---------------------------------------------------------------- streams

int CSuspension::ReadTag(STag tag, CStream& stream)
{
    switch (tag.getCode()) {
    case 'name': stream.ReadString(partName); return kTagHandled;
    case 'damn': stream.ReadString(surfaceName); return kTagHandled;
    case 'ster':
        stream.ReadInt(steerable);
        // The value serves as a sign on the steering angle, so larger numbers from a file must not
        // scale it.
        steerable = std::clamp(steerable, -1, 1);
        return kTagHandled;
    case 'brak':
        stream.ReadInt(brake);
        // Reduced to a sign because TakesBrakeSide compares it for equality with the commanded
        // side; a stored 5 becomes 1.
        brake = brake > 0 ? 1 : (brake < 0 ? -1 : 0);
        return kTagHandled;
    case 'sprK': stream.ReadDouble(springConstant); return kTagHandled;
    case 'damK': stream.ReadDouble(damperConstant); return kTagHandled;
    case 'damR': stream.ReadDouble(dampingRatio); return kTagHandled;
    case 'maxC': stream.ReadDouble(maxCompression); return kTagHandled;
    case 'mStr':
        stream.ReadDouble(maxSteering);
        // Streams hold degrees and the field holds radians: 30 becomes about 0.524. WriteTags
        // converts back.
        maxSteering *= kWheelRadiansPerDegree;
        return kTagHandled;
    case 'actn': stream.ReadInt(action); return kTagHandled;
    case 'brkF': stream.ReadDouble(brakeFactor); return kTagHandled;
    case 'drag': stream.ReadDouble(dragConstant); return kTagHandled;
    case 'fxht': stream.ReadDouble(heightAdjustment); return kTagHandled;
    default: return CStreamableObject::ReadTag(tag, stream);
    }
}

void CSuspension::WriteTags(CStream& stream)
{
    CStreamableObject::WriteTags(stream);
    // Into a stream with any other tag go the base class's tags alone.
    if (stream.GetStreamTag() != 'sveh') return;
    stream.WriteTag('name', "-- wheel part name --");
    stream.WriteString(partName);
    // The surface's name goes out under the part name's comment, as the
    // files in circulation have it.
    stream.WriteTag('damn', "-- wheel part name --");
    stream.WriteString(surfaceName);
    if (steerable != 0) {
        stream.WriteTag('ster', "-- steerable wheel --");
        stream.WriteInt(steerable);
    }
    if (brake != 0) {
        stream.WriteTag('brak', "-- wheel has brake --");
        stream.WriteInt(brake);
    }
    stream.WriteTag('sprK', "-- Spring Konstant --");
    stream.WriteDouble(springConstant);
    stream.WriteTag('damK', "-- Damper Constant --");
    stream.WriteDouble(damperConstant);
    stream.WriteTag('damR', "-- Damping Ratio (bounciness) --");
    stream.WriteDouble(dampingRatio);
    stream.WriteTag('maxC', "-- Max Compression --");
    stream.WriteDouble(maxCompression);
    stream.WriteTag('mStr', "-- max Steering Angle (deg) --");
    stream.WriteDouble(maxSteering * kWheelDegreesPerRadian);
    stream.WriteTag('actn', "-- Action (strut motion) --");
    stream.WriteInt(action);
    // Written only when it differs from the default. A freshly constructed unit already holds 1.0,
    // so a missing tag reads back correctly; drag and height adjustment below work the same way
    // with 0.
    if (brakeFactor != 1.0) {
        stream.WriteTag('brkF', "-- brake factor (%) --");
        stream.WriteDouble(brakeFactor);
    }
    if (dragConstant > 0.0) {
        stream.WriteTag('drag', "-- Drag Constant (Drag Cf * Area) --");
        stream.WriteDouble(dragConstant);
    }
    if (heightAdjustment != 0.0) {
        stream.WriteTag('fxht', "-- Strut Height Adjustment (ft) --");
        stream.WriteDouble(heightAdjustment);
    }
}

// Copies field by field, so a field added to the class must be added here too, or Clone would
// leave it at its default.
void CSuspension::CopyFrom(const CSuspension& other)
{
    if (&other == this) return;
    // Both names are rebuilt from their text before the first field is written, so a throw here
    // leaves this unit unchanged.
    const VRKStr part(other.partName.getText());
    const VRKStr face(other.surfaceName.getText());
    // Every field but the two names is plain data.
    owner = other.owner;
    // Copies the pointer, so both units refer to the same bounding surface, just as they share the
    // owner.
    surface = other.surface;
    brakeInput = other.brakeInput;
    steeringInput = other.steeringInput;
    maxSteering = other.maxSteering;
    steerable = other.steerable;
    brake = other.brake;
    force = other.force;
    moment = other.moment;
    contactPoint = other.contactPoint;
    brakeForce = other.brakeForce;
    rollingForce = other.rollingForce;
    sideForce = other.sideForce;
    normalForce = other.normalForce;
    staticHoldForce = other.staticHoldForce;
    partRestPosition = other.partRestPosition;
    partName = part;
    surfaceName = face;
    compression = other.compression;
    maxCompression = other.maxCompression;
    springConstant = other.springConstant;
    damperConstant = other.damperConstant;
    loadShare = other.loadShare;
    dampingRatio = other.dampingRatio;
    residualPenetration = other.residualPenetration;
    groundVelocity = other.groundVelocity;
    attachPoint = other.attachPoint;
    heightAdjustment = other.heightAdjustment;
    brakeHold = other.brakeHold;
    contactCount = other.contactCount;
    contactPosition = other.contactPosition;
    enabled = other.enabled;
    action = other.action;
    arm = other.arm;
    brakeFactor = other.brakeFactor;
    dragConstant = other.dragConstant;
    slickness = other.slickness;
    sideForceGain = other.sideForceGain;
}

// The caller owns the returned unit. Its owner starts as null, but CopyFrom sets it to the
// original's vehicle, so a copy meant for another vehicle needs SetOwner.
CSuspension* CSuspension::Clone() const
{
    // Held by a smart pointer until the copy is complete, so that a throw in CopyFrom does not
    // leak it.
    std::unique_ptr<CSuspension> copy(new (std::nothrow) CSuspension(nullptr));
    if (!copy) raiseException("No memory for new susp", gMsgOutOfMemory, "core/simsusp", __LINE__);
    copy->CopyFrom(*this);
    return copy.release();
}

// ---------------------------------------------------------------- commands

void CSuspension::SetSteering(double input) { steeringInput = steerable != 0 ? input : 0.0; }

// Side 0 reaches every unit that has a brake. Any input other than zero is held like a parking
// brake until another command replaces it, because UpdateBrake leaves a hold of -1 alone.
void CSuspension::SetBrake(double input, int32_t side)
{
    if (!TakesBrakeSide(side)) return;
    brakeInput = input;
    brakeHold = input != 0.0 ? -1 : 0;
}

void CSuspension::ToggleParkingBrake()
{
    if (brake == 0) return;
    // Only a hold of -1 counts as parked; a brake that is being applied through ApplyBrake goes to
    // parked at full input.
    if (brakeHold == -1) {
        brakeHold = 0;
        brakeInput = 0.0;
    } else {
        brakeHold = -1;
        brakeInput = 1.0;
    }
}

void CSuspension::ApplyBrake(int32_t side)
{
    if (!TakesBrakeSide(side)) return;
    const double dt = owner ? owner->GetTimeStep() : 0.0;
    RateLimitWithFloor(1.0, kBrakeApplyRate, &brakeInput, dt);
    brakeInput = std::clamp(brakeInput, 0.0, 1.0);
    // Restarts the count that UpdateBrake advances, so repeated calls keep the brake on. It also
    // replaces a parked hold of -1, after which the brake releases by itself.
    brakeHold = 1;
}

void CSuspension::UpdateBrake()
{
    // The hold has run out, so the input falls back towards zero at the release rate instead of
    // dropping at once.
    if (brake != 0 && brakeHold == 0) {
        const double dt = owner ? owner->GetTimeStep() : 0.0;
        RateLimitWithFloor(0.0, kBrakeReleaseRate, &brakeInput, dt);
        brakeInput = std::clamp(brakeInput, 0.0, 1.0);
        return;
    }
    const int32_t substeps = owner ? owner->GetSubstepCount() : 0;
    // Keeps an applied brake for one round of sub-steps. With 4 sub-steps the hold goes 1, 2, 3,
    // 4, 5, the fifth call sets it to 0 and the sixth begins the release. A parked hold of -1
    // meets neither condition.
    if (brakeHold > substeps) {
        brakeHold = 0;
    } else if (brakeHold > 0) {
        ++brakeHold;
    }
}

bool CSuspension::GetContactPosition(SPosition& out) const
{
    // Filled in whatever the result; true is returned only in the step of first contact.
    out = contactPosition;
    return contactCount == 1;
}

void CSuspension::ClearSurfaceMaterial()
{
    if (surface) surface->material = 0;
}

double CSuspension::GetRollingFriction(int32_t surfaceType) const
{
    const double value = tableEntry(kWheelRollingFriction, surfaceType);
    // Slickness scales known ground types only: turf at slickness 0.5 gives 0.025. A negative type
    // keeps the plain table value, as in GetGrip.
    return ignoreSlickness != 0 || surfaceType < 0 ? value : value * slickness;
}

double CSuspension::GetGrip(int32_t surfaceType) const
{
    const double value = tableEntry(kWheelGrip, surfaceType);
    return ignoreSlickness != 0 || surfaceType < 0 ? value : value * slickness;
}

double CSuspension::GetSteeringForceLimit() const
{
    const int32_t type = owner ? owner->GetGroundType() : -1;
    // The side force at full steering as a fraction of the vehicle's weight: ComputeForces'
    // cornering formula with maxSteering as the slip and loadShare as the load.
    return GetGrip(type) * sideForceGain * loadShare * maxSteering;
}

// ---------------------------------------------------------------- preparation

void CSuspension::Prepare()
{
    // This is 0.2 per degree of slip, expressed per radian. At the 5 degree slip limit the factor
    // reaches 1, so the cornering force tops out at grip times normal force.
    sideForceGain = 0.2 * kWheelDegreesPerRadian;
    if (!surface) return;
    // Reads the centre afresh before adding the height adjustment, so calling Prepare again does
    // not add it twice.
    surface->GetCenter(attachPoint);
    attachPoint.y += heightAdjustment;
    if (partName.getLength() == 0) return;
    if (CArticPartModel* model = partModel(owner)) {
        partRestPosition = model->GetPartPosition(partName);
        partRestPosition.y += heightAdjustment;
    }
    // Runs from the part's rest position to the attachment. With a model found, both ends carry
    // the same height adjustment, which cancels out.
    arm = attachPoint - partRestPosition;
}

// Replaces the spring and damper values read from a stream. It needs loadShare set and a
// maxCompression above zero, which is a divisor here.
void CSuspension::ComputeSpringAndDamper()
{
    // The terms in pi cancel and leave the square root of gravity over maxCompression, about 5.67
    // for 1 ft.
    const double omega =
            2.0 * kWheelPi * std::sqrt(kWheelGravity / (maxCompression * kWheelFourPiSquared));
    // A file without a maximum mass would leave the wheels carrying nothing;
    // the vehicle's mass as it stands is the better measure then.
    double mass = owner ? owner->GetMaximumMass() : 0.0;
    if (!(mass > 0.0) && owner) mass = owner->GetTotalMass();
    const double m = mass * loadShare;
    // Makes the strut settle at exactly maxCompression under its share of the weight: 50 slugs on
    // 1 ft give 1608.7 lbf/ft, which is their weight of 1608.7 lbf per foot.
    springConstant = omega * omega * m;
    // The negative sign goes with the rate in ComputeForces, which is negative while the strut is
    // being compressed.
    damperConstant = -(m * omega * dampingRatio * 2.0);
}

// ---------------------------------------------------------------- contact

void CSuspension::ProbeGround(double& height, SVector& normal)
{
    // Downward from above the box, so that the first surface met is the top
    // one under the wheel.
    SPosition from = contactPosition;
    SPosition to = contactPosition;
    from.altitude += owner->mBoxMax[1] / 256.0 + kWheelProbeMargin;
    to.altitude += owner->mBoxMin[1] / 256.0 - kWheelProbeMargin;
    const int32_t mask = (objectCollisions & 6) != 0 ? 251 : 1;
    auto pick = gSimulationHooks.pick ? gSimulationHooks.pick : &defaultPick;
    SPickHit hit;
    // A hit on another simulated object is not taken as ground and falls through to the terrain
    // values below; a hit without an object is accepted.
    if (pick(from, to, mask, hit, owner, 1) &&
            (hit.object == nullptr || !(hit.object->GetGestalt() & kGestaltSimulatedObject))) {
        height = hit.groundHeight;
        normal = hit.normal;
        return;
    }
    if (gGlobe) {
        gGlobe->GetGroundNormal(normal, contactPosition);
    } else {
        normal = owner->GetGroundNormal();
    }
    height = owner->GetGroundHeight();
}

double CSuspension::SlipAngle(const SVector& tangential) const
{
    double vz = tangential.z;
    // Holds the forward speed at 10 ft/s or more in size, keeping its sign. This avoids a division
    // by zero and stops a slight sideways creep from reading as a large slip.
    if (std::fabs(vz) < kWheelSlipSpeedFloor) vz = vz < 0.0 ? -kWheelSlipSpeedFloor : kWheelSlipSpeedFloor;
    double beta = std::atan(tangential.x / vz);
    // Steering counts only above 1 ft/s, so turning the wheel of a standing vehicle produces no
    // cornering force.
    if (steerable != 0 && (tangential.z < -1.0 || tangential.z > 1.0)) beta -= steerable * GetSteeringAngle();
    return std::clamp(beta, -kWheelMaxSlip, kWheelMaxSlip);
}

// Returns nonzero while the wheel is in contact. Results are in body axes; the ground probe and
// the penetration are worked out in world axes and then converted.
int CSuspension::ComputeForces()
{
    // Cleared before the early return, so a unit without a surface or owner contributes nothing
    // instead of its last force.
    force = SVector();
    moment = SVector();
    if (!surface || !owner) {
        compression = 0.0;
        return 0;
    }
    CVehicle& v = *owner;
    residualPenetration = 0.0;
    groundVelocity = SVector();
    contactPoint = attachPoint;
    // Begins with the strut fully extended; the compression found below lifts the point again.
    contactPoint.y -= maxCompression;
    contactPosition = v.GetPosition().OffsetBy(v.ToWorldFrame(contactPoint));

    double groundHeight = 0.0;
    SVector worldNormal;
    ProbeGround(groundHeight, worldNormal);
    const SVector n = v.ToBodyFrame(worldNormal);

    // Height of the extended wheel above the ground, negative when it is below: altitude 100,
    // ground 97 and a contact point 4 ft down give -1.
    const double drop = v.GetAltitude() - groundHeight + v.ToWorldFrame(contactPoint).y;
    // Projects the vertical gap onto the surface normal. With a normal y of 0.8, a drop of -1
    // becomes a vector 0.8 long with y -0.64, so the sign of y still tells contact from clearance.
    const SVector heightVector = worldNormal * (worldNormal.y * drop);
    double c = 0.0;
    if (heightVector.y < 0.0) {
        const SVector d = attachPoint - (v.GetDesignCG() + v.mRelativeCG);
        // Adds the speed that yawing gives a wheel away from the centre of gravity; pitch and roll
        // rates are left out.
        SVector velocity = v.GetBodyVelocity() + SVector(0.0, v.GetBodyAngularVelocity().y, 0.0).Cross(d);
        velocity.y += 0.5;
        // Removing the part along the normal leaves the motion along the ground, which sets the
        // direction of the tyre forces.
        const SVector tangential = velocity - n * n.Dot(velocity);
        const SVector t = tangential.GetNormalized();
        // Sideways along the ground: a level normal (0, 1, 0) and forward travel (0, 0, 1) give
        // (1, 0, 0), to the right.
        SVector s = n.Cross(t);
        s.SetLength(1.0);

        SVector bodyHeight = v.ToBodyFrame(heightVector);
        const double p = -bodyHeight.y;
        // The strut takes up at most twice maxCompression and the rest stays in bodyHeight: with a
        // limit of 1 ft, a penetration of 2.5 gives c = 2 and leaves -0.5.
        if (p >= 2.0 * maxCompression) {
            c = 2.0 * maxCompression;
            bodyHeight.y = -(p - c);
        } else {
            c = p;
            bodyHeight.y = 0.0;
        }
        if (c > 0.0) {
            const double dt = v.GetTimeStep();
            // Compression still holds the previous step's value here. Going from 0.1 to 0.2 ft in
            // 0.02 s gives -5 ft/s, which the negative damper constant turns into extra upward
            // force.
            const double rate = dt > 0.0 ? (compression - c) / dt : 0.0;
            // The lower limit keeps a quickly extending strut from pulling the vehicle down, and
            // the upper one keeps a hard impact from exceeding the vehicle's whole weight.
            const double strut = std::clamp(c * springConstant + rate * damperConstant, 0.0,
                    std::max(0.0, v.GetTotalWeight()));
            normalForce = n * (strut * n.y);

            const SVector left = v.ToWorldFrame(bodyHeight);
            // What the strut could not take up, measured back in world axes; positive means the
            // wheel is still below the surface.
            residualPenetration = -(worldNormal * worldNormal.Dot(left)).y;
            if (residualPenetration > kWheelResidualLimit) {
                const double into = v.GetInertialVelocity().Dot(worldNormal);
                // Records the part of the velocity that runs into the ground, and only when the
                // vehicle is moving that way.
                if (into < 0.0) groundVelocity = worldNormal * into;
            }

            const int32_t type = v.GetGroundType();
            const double rolling = GetRollingFriction(type);
            const double grip = GetGrip(type);
            const double beta = SlipAngle(tangential);
            const double cb = std::cos(-beta);
            const double sb = std::sin(-beta);
            const double ny = normalForce.y;

            rollingForce = turnBySlip(t * (-ny * rolling), cb, sb, 1.0);
            const bool stopped = std::fabs(velocity.x) < kWheelStoppedSpeed && std::fabs(velocity.z) < kWheelStoppedSpeed;
            staticHoldForce = SVector();
            if (brake != 0) {
                // Rolling resistance is subtracted so that braking and rolling together reach no
                // more than the grip at full input and a factor of 1: 0.57 plus 0.03 on asphalt
                // makes 0.6.
                const double k = (grip - rolling) * brakeFactor * brakeInput;
                const double b = -k * ny;
                // Fades the brake at low speed: full from 0.99 ft/s, half at 0.49 and a hundredth
                // at rest, so that it does not push a nearly stopped vehicle back and forth.
                brakeForce = turnBySlip(t * b, cb, sb, 1.0) * (std::min(std::fabs(tangential.z), 0.99) + 0.01);
                // The hold is kept apart from the unit's force: the manager
                // adds what of it the vehicle needs to stay at rest. A parked
                // wheel is locked, so it holds while barely creeping too.
                if ((stopped || brakeHold == -1) && brakeInput == 1.0) staticHoldForce.z = -b;
            } else {
                brakeForce = SVector();
            }
            // Opposes the slip in proportion to its angle. Two degrees give a factor of 0.4, so a
            // grip of 0.6 under 1,000 lbf yields -240 lbf along s.
            const double side = -(beta * sideForceGain * grip) * ny;
            sideForce = turnBySlip(s * side, cb, sb, -1.0);
            if (stopped) staticHoldForce.x = -side;

            // Must come before the moment, whose lever arm is the contact point at the actual
            // compression.
            contactPoint.y += c;
            force = brakeForce + rollingForce + sideForce + normalForce;
            moment = contactPoint.Cross(force);
            surface->RaiseScrapePoints(contactPoint.y - attachPoint.y);
        } else {
            c = 0.0;
        }
    }

    SVector dragForce;
    SVector dragMoment;
    // Outside the contact branch, so that a wheel in the air has drag as well.
    ComputeDrag(dragForce, dragMoment);
    force += dragForce;
    moment += dragMoment;
    // Stored only now, because the damping rate above needs the old value.
    compression = c;
    // A gap of exactly zero already counts as contact. The first such step after flight makes the
    // count 1, the value JustTouched looks for.
    if (heightVector.y > 0.0) {
        contactCount = 0;
    } else {
        // From the largest count it wraps to 2, so a rolling wheel never
        // looks as if it had just touched down.
        contactCount = contactCount >= 32768 ? 2 : contactCount + 1;
    }
    return contactCount > 0;
}

void CSuspension::ComputeDrag(SVector& outForce, SVector& outMoment)
{
    outForce = SVector();
    outMoment = SVector();
    if (!surface || !owner) return;
    const SVector& air = owner->GetBodyAirVelocity();
    const float q = static_cast<float>(air.LengthSquared());
    // Leaves out drag at 1 ft/s or less, where the force is negligible and the air velocity may
    // have no direction.
    if (!(q > 1.0f)) return;
    const float rho = owner->Air() ? static_cast<float>(owner->Air()->GetDensity()) : 0.0f;
    outForce = air;
    // Half of density times speed squared times drag area, with a negative length so that the
    // force points against the body air velocity.
    outForce.SetLength(-(q * rho * 0.5 * dragConstant));
    SVector center;
    surface->GetCenter(center);
    outMoment = center.Cross(outForce);
}

// ---------------------------------------------------------------- the model part

void CSuspension::UpdateModelPart()
{
    if (partName.getLength() == 0 || !surface || !owner || owner->IsLoFidelitySim()) return;
    CArticPartModel* model = partModel(owner);
    if (!model) return;
    if (steerable != 0) {
        const SVector rotation = model->GetPartRotation(partName);
        // SetPartRotation replaces all three angles, so steering is applied only to a part without
        // tilt about x or z; otherwise that tilt would be lost.
        if (rotation.x == 0.0 && rotation.z == 0.0)
            model->SetPartRotation(partName, SVector(0.0, steerable * GetSteeringAngle(), 0.0));
    }
    // In contact this is the compression minus maxCompression: 0.4 ft of 1 ft gives -0.6. In the
    // air the part hangs at full extension, also before ComputeForces has first set the contact
    // point.
    const double travel = contactCount != 0 ? contactPoint.y - attachPoint.y : -maxCompression;
    if (action == 0) {
        SVector target = partRestPosition;
        target.y += travel;
        const SVector current = model->GetPartPosition(partName);
        // Writes to the model only when the pose changes.
        if (current.x != target.x || current.y != target.y || current.z != target.z)
            model->SetPartPosition(partName, target);
    } else if (action == 1) {
        // The swing is about the z axis, so the arm's z part does not count towards its length.
        const double length = std::sqrt(arm.x * arm.x + arm.y * arm.y);
        // An arm of no length has no angle to swing through.
        if (!(length > 0.0)) return;
        // A vertical arm has no finite slope, so its angle is set directly to a quarter turn up or
        // down.
        const double h = arm.x != 0.0 ? std::atan(arm.y / arm.x) : (arm.y > 0.0 ? kWheelPi / 2 : -kWheelPi / 2);
        const double sign = -h >= 0.0 ? 1.0 : -1.0;
        // For an arm of (3, -4) the length is 5 and h is -0.927. No travel gives an angle of 0,
        // and 1 ft upwards gives asin(-0.6) + 0.927, about 0.284 rad. The clamp keeps travel
        // beyond the arm's reach from producing a value that is not a number.
        const double u = sign * (std::asin(std::clamp((travel + arm.y) / length, -1.0, 1.0)) + std::fabs(h));
        const SVector target(0.0, 0.0, u);
        const SVector current = model->GetPartRotation(partName);
        if (current.x != target.x || current.y != target.y || current.z != target.z)
            model->SetPartRotation(partName, target);
    }
}
