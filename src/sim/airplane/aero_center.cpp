/*
 * Turns the motion of the air past an aircraft into forces and moments, wing section by wing
 * section, and sums them. After reading, the manager gives the sections copies of their airfoil's
 * curves, and Prepare readies the tables and matrices. An update then stores the air motion with
 * SetAirMotion and runs ComputeAirflow, ComputeCoefficients and ComputeForces in that order, since
 * each step uses what the one before left in the sections. Control and spoiler deflections are
 * read through bound pointers, so a changed value counts at the next ComputeCoefficients.
 */
#include "sim/airplane/aero_center.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "foundation/errors/vrk_exception.h"
#include "foundation/math/math_util.h"
#include "foundation/math/units.h"
#include "foundation/streams/tagged_stream.h"
#include "platform/assertion.h"
#include "shell/startup/settings.h"

namespace {

// An angle of attack beyond this, either way, means the air meets the section from behind.
constexpr double kHalfPi = kPi / 2.0;
// Below this squared speed (10 ft/s) a section has no angle and no force.
constexpr double kMinimumSpeedSquared = 100.0;

// One table serves both directions, so a name read from a stream and the name written for its tag
// cannot drift apart.
struct SControlName {
    uint32_t tag;
    const char* name;
};
constexpr SControlName kControlNames[] = {
    {'flap', "FLAP"}, {'rudr', "RUDDER"}, {'ailr', "AILERON"}, {'elvr', "ELEVATOR"}, {'splr', "SPOILER"}};

STag controlTagOfName(const VRKStr& name)
{
    for (const SControlName& entry : kControlNames)
        if (name == entry.name) return STag(entry.tag);
    // An unknown name is no error: the section is left with an empty control tag.
    return STag();
}

// The name a control tag is written with; null for none and for 'splr', which
// only the spoiler item names.
const char* controlNameOfTag(STag tag)
{
    for (const SControlName& entry : kControlNames)
        if (entry.tag == tag.getCode() && entry.tag != 'splr') return entry.name;
    return nullptr;
}

CAeroCf* cloneCurve(CAeroCf* curve) { return curve ? curve->Clone() : nullptr; }

void writeCoefficient(CStream& stream, STag tag, const char* comment, CAeroCf& coefficient)
{
    stream.WriteTag(tag, comment);
    coefficient.WriteObject(stream);
}

} // namespace

// ---------------------------------------------------------------- section

CAeroCenter::~CAeroCenter()
{
    // The curves are the section's own clones, not the airfoil's, so they are deleted here.
    delete liftCurve;
    delete dragCurve;
}

int CAeroCenter::EndRead()
{
    SetGeometry(area, span);
    return CStreamableObject::EndRead();
}

int CAeroCenter::ReadTag(STag tag, CStream& stream)
{
    switch (tag.getCode()) {
    case 'ctrl': {
        VRKStr text;
        stream.ReadString(text);
        controlTag = controlTagOfName(text);
        return kTagHandled;
    }
    case 'splr': {
        VRKStr text;
        stream.ReadString(text);
        spoilerTag = text == "SPOILER" ? STag('splr') : STag();
        return kTagHandled;
    }
    // The file holds degrees and the field radians: 90 is stored as 1.5708, and WriteTags divides
    // the factor out again.
    case 'bAng':
        stream.ReadVector(orientationAngles);
        orientationAngles = orientationAngles * kRadiansPerDegree;
        return kTagHandled;
    case 'bPos': stream.ReadVector(position); return kTagHandled;
    case 'flpL': flapLift.ReadObject(stream, true); return kTagHandled;
    case 'flpD': flapDrag.ReadObject(stream, true); return kTagHandled;
    case 'splL': spoilerLift.ReadObject(stream, true); return kTagHandled;
    case 'splD': spoilerDrag.ReadObject(stream, true); return kTagHandled;
    case 'name': stream.ReadString(name); return kTagHandled;
    case 'foil': stream.ReadString(airfoilName); return kTagHandled;
    case 'orei': stream.ReadInt(orientation); return kTagHandled;
    case 'area': stream.ReadDouble(area); return kTagHandled;
    case 'span': stream.ReadDouble(span); return kTagHandled;
    case 'effL': stream.ReadDouble(liftEfficiency); return kTagHandled;
    case 'effD': stream.ReadDouble(dragEfficiency); return kTagHandled;
    case 'gAGL': stream.ReadDouble(groundEffectHeight); return kTagHandled;
    case 'geff': stream.ReadDouble(groundEffectFactor); return kTagHandled;
    case 'hnge': stream.ReadDouble(hingeGain); return kTagHandled;
    case 'idcf': stream.ReadDouble(iceDrag); return kTagHandled;
    // A bare tag carries no data; its presence alone sets the flag, and nothing must be read after
    // it.
    case 'grnd': useGroundEffect = 1; return kTagHandled;
    case 'dbug': debug = 1; return kTagHandled;
    default: return CStreamableObject::ReadTag(tag, stream);
    }
}

void CAeroCenter::WriteTags(CStream& stream)
{
    CStreamableObject::WriteTags(stream);
    if (stream.GetStreamTag().getCode() != 'sveh') return;
    stream.WriteTag('name', "-- Wing Section Name --");
    stream.WriteString(name);
    stream.WriteTag('foil', "-- Wing Airfoil Name --");
    stream.WriteString(airfoilName);
    // A name-less item would not read back as written.
    if (const char* control = controlNameOfTag(controlTag)) {
        stream.WriteTag('ctrl', "-- Controller Type --");
        stream.WriteString(VRKStr(control));
    }
    if (spoilerTag.getCode() == 'splr') {
        stream.WriteTag('splr', "-- Spoiler Type --");
        stream.WriteString(VRKStr("SPOILER"));
    }
    writeCoefficient(stream, 'flpL', "-- Lift vs Flap Angle Data --", flapLift);
    writeCoefficient(stream, 'flpD', "-- Drag vs Flap Angle Data --", flapDrag);
    writeCoefficient(stream, 'splL', "-- Lift vs Spoiler Angle Data --", spoilerLift);
    writeCoefficient(stream, 'splD', "-- Drag vs Spoiler Angle Data --", spoilerDrag);
    // From here on, most items are written just when they differ from a neutral value. A reader
    // then keeps the field's initial value, so that value must match the one tested here: 1 for
    // the factors and 0 for the others.
    if (span > 0.0) {
        stream.WriteTag('span', "-- Wing Section Span (ft) --");
        stream.WriteDouble(span);
    }
    if (area > 0.0) {
        stream.WriteTag('area', "-- Wing Section Area (sq.ft) --");
        stream.WriteDouble(area);
    }
    if (position.x != 0.0 || position.y != 0.0 || position.z != 0.0) {
        stream.WriteTag('bPos', "-- Relative Location of AC from MAC --");
        stream.WriteVector(position);
    }
    if (orientationAngles.x != 0.0 || orientationAngles.y != 0.0 || orientationAngles.z != 0.0) {
        stream.WriteTag('bAng', "-- Relative Oreientation Angles (deg) --");
        stream.WriteVector(orientationAngles * (1.0 / kRadiansPerDegree));
    }
    stream.WriteTag('orei', "-- Oreintation (Horizontal=0 | Vertical=1) --");
    stream.WriteInt(orientation);
    if (useGroundEffect) stream.WriteTag('grnd', "-- Use Gound Effects --");
    if (groundEffectFactor != 1.0) {
        stream.WriteTag('geff', "-- Ground Effect Fudge Factor --");
        stream.WriteDouble(groundEffectFactor);
    }
    if (groundEffectHeight > 0.0) {
        stream.WriteTag('gAGL', "-- Ground Effect AGL (ft) --");
        stream.WriteDouble(groundEffectHeight);
    }
    if (liftEfficiency != 1.0) {
        stream.WriteTag('effL', "-- Lift Efficiency --");
        stream.WriteDouble(liftEfficiency);
    }
    if (dragEfficiency != 1.0) {
        stream.WriteTag('effD', "-- Drag Efficiency --");
        stream.WriteDouble(dragEfficiency);
    }
    if (iceDrag > 0.0) {
        stream.WriteTag('idcf', "-- Ice Drag Coefficient --");
        stream.WriteDouble(iceDrag);
    }
    if (hingeGain != 0.0) {
        stream.WriteTag('hnge', "-- Flap Hinge Moment Gain --");
        stream.WriteDouble(hingeGain);
    }
}

CAeroCenter* CAeroCenter::Clone() const
{
    auto* copy = new (std::nothrow) CAeroCenter;
    if (!copy) raiseException("No memory for new wing section", gMsgOutOfMemory, ZAV_SOURCE_FILE, __LINE__);
    copy->controlTag = controlTag;
    // The address is copied, not the number, so the clone follows the same control value until it
    // is bound anew.
    copy->controlDeflection = controlDeflection;
    copy->spoilerTag = spoilerTag;
    copy->spoilerDeflection = spoilerDeflection;
    copy->name = name;
    copy->airfoilName = airfoilName;
    copy->liftCoefficient = liftCoefficient;
    copy->dragCoefficient = dragCoefficient;
    copy->angleOfAttack = angleOfAttack;
    copy->span = span;
    copy->area = area;
    // A deep copy, because both destructors delete their curves.
    copy->liftCurve = cloneCurve(liftCurve);
    copy->dragCurve = cloneCurve(dragCurve);
    copy->flapLift = flapLift;
    copy->flapDrag = flapDrag;
    copy->spoilerLift = spoilerLift;
    copy->spoilerDrag = spoilerDrag;
    copy->position = position;
    copy->localAirflow = localAirflow;
    copy->orientationAngles = orientationAngles;
    copy->force = force;
    copy->moment = moment;
    copy->orientationMatrix = orientationMatrix;
    copy->orientation = orientation;
    copy->lift = lift;
    copy->drag = drag;
    copy->useGroundEffect = useGroundEffect;
    copy->maxLift = maxLift;
    copy->minLift = minLift;
    copy->maxStallAngle = maxStallAngle;
    copy->minStallAngle = minStallAngle;
    copy->debug = debug;
    copy->liftEfficiency = liftEfficiency;
    copy->dragEfficiency = dragEfficiency;
    copy->iceDrag = iceDrag;
    copy->iceAmount = iceAmount;
    copy->frozen = frozen;
    copy->hingeMoment = hingeMoment;
    copy->hingeGain = hingeGain;
    copy->effectiveDeflection = effectiveDeflection;
    copy->groundEffectHeight = groundEffectHeight;
    copy->groundEffectFactor = groundEffectFactor;
    copy->lastGroundEffect = lastGroundEffect;
    return copy;
}

void CAeroCenter::BindAirfoil(const CAirfoil& airfoil)
{
    // The old curves go first and the pointers are cleared, so if a clone below throws, the
    // destructor does not delete them twice.
    delete liftCurve;
    liftCurve = nullptr;
    delete dragCurve;
    dragCurve = nullptr;
    liftCurve = const_cast<CAeroCf&>(airfoil.lift).Clone();
    dragCurve = const_cast<CAeroCf&>(airfoil.drag).Clone();
    // The airfoil's limits replace those Prepare may have worked out, so Prepare must run again
    // after a new airfoil is bound.
    maxLift = airfoil.maxLift;
    minLift = airfoil.minLift;
    maxStallAngle = airfoil.maxStallAngle;
    minStallAngle = airfoil.minStallAngle;
}

void CAeroCenter::Prepare()
{
    CAeroCf* LiftFromAOA = liftCurve;
    CAeroCf* DragFromAOA = dragCurve;
    // A missing curve is reported here, and the null tests below let the rest of the section still
    // be prepared.
    VRK_CHECK(LiftFromAOA);
    VRK_CHECK(DragFromAOA);
    if (liftCurve) liftCurve->Prepare();
    if (dragCurve) dragCurve->Prepare();
    flapLift.Prepare();
    flapDrag.Prepare();
    spoilerLift.Prepare();
    spoilerDrag.Prepare();
    // ComputeAirflow and GetForceCoefficients both turn vectors with this matrix, so a change of
    // the angles has no effect until it is rebuilt.
    orientationMatrix.SetFromAngles(orientationAngles);
    if (liftCurve) {
        // A limit of 0 counts as not given and is read off the lift curve at the stall angle. A
        // limit from the file stays, even if the curve says otherwise.
        if (maxLift == 0.0) maxLift = liftCurve->Evaluate(&maxStallAngle, 1.0);
        if (minLift == 0.0) minLift = liftCurve->Evaluate(&minStallAngle, 1.0);
    }
}

void CAeroCenter::DrawDebug(int* x, int* y)
{
    if (!debug) return;
    PrintTextLine(x, y, "%s", name.getText());
    PrintTextLine(x, y, "cl: %f", liftCoefficient);
    // Shown in degrees, though the field is in radians.
    PrintTextLine(x, y, "aoa: %f", angleOfAttack / kRadiansPerDegree);
    PrintTextLine(x, y, "gef: %f", lastGroundEffect);
}

// Looks up a curve for an angle up to half a turn either way, though the curve is asked for a
// quarter turn at most. A missing curve is reported under the given name and counts as 0.
double CAeroCenter::FoldedCurve(CAeroCf* curve, double aoa, const char* missing)
{
    if (!curve) {
        platform::checkFailed(missing, ZAV_SOURCE_FILE, __LINE__);
        return 0.0;
    }
    double folded = aoa;
    // The angle is mirrored about the quarter turn and keeps its sign: 170 degrees is looked up as
    // 10, and -170 as -10.
    if (aoa > kHalfPi) folded = kPi - aoa;
    else if (aoa < -kHalfPi) folded = -aoa - kPi;
    return curve->Evaluate(&folded, 1.0);
}

double CAeroCenter::LiftFromAOA(double aoa) { return FoldedCurve(liftCurve, aoa, "LiftFromAOA"); }
double CAeroCenter::DragFromAOA(double aoa) { return FoldedCurve(dragCurve, aoa, "DragFromAOA"); }

void CAeroCenter::ComputeAngleOfAttack()
{
    // A frozen section gets angle 0, not the angle it last had. Near standstill the direction of
    // the air means little, so the angle is 0 there too.
    if (frozen || localAirflow.LengthSquared() <= kMinimumSpeedSquared) {
        angleOfAttack = 0.0;
        return;
    }
    const SVector& v = localAirflow;
    // The angle lies between the forward axis z and the axis across the surface: y for a
    // horizontal section, x for a vertical one. A horizontal section with airflow (0, -10, 100)
    // gets atan(10 / 100), about 5.7 degrees; a vertical one gets the same from (10, 0, 100).
    if (orientation == kHorizontal) angleOfAttack = SafeAtan2(-v.y, v.z);
    else if (orientation == kVertical) angleOfAttack = SafeAtan2(v.x, v.z);
    else VRK_CHECK(orientation == kHorizontal || orientation == kVertical);
}

// Adds the lift and drag of one deflected surface, flap or spoiler, to the running cl and cd, and
// returns the deflection it used, with its sign turned in reversed flow.
double CAeroCenter::AddIncrements(
    const double* deflection, CAeroCf& liftTable, CAeroCf& dragTable, double& cl, double& cd)
{
    // The deflection is read as the surface data keeps it, in single precision;
    // flying backwards it acts the other way.
    double d = static_cast<float>(*deflection);
    if (std::fabs(angleOfAttack) > kHalfPi) d = -d;
    const double deltaLift = liftTable.Evaluate(&d, 1.0);
    const double deltaDrag = dragTable.Evaluate(&d, 1.0);
    const double stallAOAMin = minStallAngle;
    const double stallAOAMax = maxStallAngle;
    // The range test below can hold just when the lower stall angle is under the upper one.
    VRK_CHECK(stallAOAMin < stallAOAMax);
    // Past the stall the surface adds no lift.
    if (stallAOAMin <= angleOfAttack && angleOfAttack <= stallAOAMax) cl += deltaLift;
    // A surface may add drag but not take it away: a table value of -0.01 counts as 0.
    cd += std::max(deltaDrag, 0.0);
    return d;
}

// Builds the coefficients from the angle of attack now stored, which comes from
// ComputeAngleOfAttack or from SetAngleOfAttack. The steps are ordered: curves, surface
// increments, ground effect, ice and last the efficiencies, which therefore scale the increments
// as well.
void CAeroCenter::ComputeCoefficients(double heightAboveGround)
{
    double cl = LiftFromAOA(angleOfAttack);
    double cd = DragFromAOA(angleOfAttack);
    // Kept for the hinge moment in ComputeForces; a section without a bound control has none.
    effectiveDeflection = controlDeflection ? AddIncrements(controlDeflection, flapLift, flapDrag, cl, cd) : 0.0;
    // The returned deflection is dropped, as the hinge moment comes from the control surface
    // alone.
    if (spoilerDeflection) AddIncrements(spoilerDeflection, spoilerLift, spoilerDrag, cl, cd);
    if (useGroundEffect) {
        // The factor is stored for DrawDebug and scales lift, not drag.
        lastGroundEffect = GroundEffectFactor(heightAboveGround);
        cl *= lastGroundEffect;
    }
    // The ice amount runs from 0 to 1 when set through the manager: at 0.5, an ice drag of 0.02
    // adds 0.01.
    if (iceWing && iceAmount > 0.0) cd += iceAmount * iceDrag;
    liftCoefficient = cl * liftEfficiency;
    dragCoefficient = cd * dragEfficiency;
}

// Gives the lift multiplier near the ground. It grows with the square of the closeness to the
// ground and in proportion to the angle of attack up to the stall.
double CAeroCenter::GroundEffectFactor(double heightAboveGround)
{
    if (heightAboveGround >= groundEffectHeight) return 1.0;
    const double closeness = groundEffectHeight - heightAboveGround;
    // With an effect height of 40 ft and the section at 10 ft, r is 30 * 30 / 1600 = 0.5625. The
    // cap holds r at 1 when the height is below zero.
    const double r = std::min(closeness * closeness / (groundEffectHeight * groundEffectHeight), 1.0);
    // A negative angle counts as 0 and gets no extra lift; one past the stall counts as the stall
    // angle.
    const double a = std::clamp(angleOfAttack, 0.0, std::max(maxStallAngle, 0.0));
    // A section without a stall angle gets no ground effect (instead of 0/0).
    const double nearStall = maxStallAngle > 0.0 ? a / maxStallAngle : 0.0;
    // With r at 0.5625, half the stall angle and a factor of 1, lift is multiplied by 1 + 0.5 *
    // 0.5625 = 1.28.
    return 1.0 + groundEffectFactor * nearStall * r;
}

SVector CAeroCenter::GetForceCoefficients()
{
    const double c = std::cos(angleOfAttack);
    const double s = std::sin(angleOfAttack);
    // Lift acts across the airflow and drag along it, so both are turned by the angle of attack
    // into the section's own axes. At angle 0 this leaves the lift across the surface and the drag
    // as a negative part along z.
    const double liftAxis = liftCoefficient * c + dragCoefficient * s;
    const double along = liftCoefficient * s - dragCoefficient * c;
    SVector coefficients;
    // The lift sign differs because the angles do: a positive angle comes from air moving along -y
    // here and along +x on a vertical section, and the force must oppose that motion.
    if (orientation == kHorizontal) coefficients = SVector(0.0, liftAxis, along);
    else if (orientation == kVertical) coefficients = SVector(-liftAxis, 0.0, along);
    else VRK_CHECK(orientation == kHorizontal || orientation == kVertical);
    // This leads from section axes back to body axes, the reverse of the turn in ComputeAirflow.
    return coefficients.Rotate(orientationMatrix);
}

void CAeroCenter::SetGeometry(double newArea, double newSpan)
{
    area = newArea;
    span = newSpan;
}

// Scales the coefficients by dynamic pressure and area. The airflow, angle and coefficients must
// already belong to the same update, because none of them is worked out here.
void CAeroCenter::ComputeForces(double density)
{
    const float speedSquared = static_cast<float>(localAirflow.LengthSquared());
    // Uses the same limit as ComputeAngleOfAttack, so a section too slow to have an angle makes no
    // force either.
    if (speedSquared <= kMinimumSpeedSquared) {
        lift = drag = 0.0;
        force = SVector();
        moment = SVector();
        return;
    }
    // At 200 ft/s, 100 sq ft and 0.002377 slug/ft³ this is 0.5 * 40000 * 100 * 0.002377, about
    // 4754 lb for a coefficient of 1.
    const double qS = static_cast<float>(0.5 * speedSquared * area * density);
    lift = qS * liftCoefficient;
    drag = qS * dragCoefficient;
    force = GetForceCoefficients() * qS;
    // The position is the lever arm in body axes, so the force must be in body axes too, as
    // GetForceCoefficients returns it.
    moment = position.Cross(force);
    hingeMoment = qS * effectiveDeflection * hingeGain;
    // The hinge moment is added directly about the body's x or y axis, without the section's
    // orientation matrix.
    if (orientation == kHorizontal) moment.x += hingeMoment;
    else if (orientation == kVertical) moment.y += hingeMoment;
}

// The highest lift coefficient with the control surface where it now stands. Spoilers, ground
// effect and ice do not enter.
double CAeroCenter::GetMaxLiftCoefficient()
{
    double value = maxLift;
    if (controlDeflection) {
        double d = *controlDeflection;
        value += flapLift.Evaluate(&d, 1.0);
    }
    return value * liftEfficiency;
}

// ---------------------------------------------------------------- manager

CAeroCenterManager::~CAeroCenterManager()
{
    delete sections;
    delete airfoils;
}

int CAeroCenterManager::EndRead()
{
    // Binding waits until the whole manager is read, so a wing section may come before its airfoil
    // in the stream. The walk tries the remaining sections after a failure and remembers the first
    // one for the message.
    CAeroCenter* missing = nullptr;
    ForEachSection([&](CAeroCenter& section) {
        if (!BindAirfoil(&section) && !missing) missing = &section;
    });
    // A section without its airfoil would fly without lift; the file is bad.
    if (missing)
        raiseExceptionF(gMsgFileReadError, ZAV_SOURCE_FILE, __LINE__, "Wing section \"%s\": no airfoil \"%s\"",
            missing->GetName().getText(), missing->GetAirfoilName().getText());
    return CStreamableObject::EndRead();
}

int CAeroCenterManager::ReadTag(STag tag, CStream& stream)
{
    switch (tag.getCode()) {
    case 'foil': {
        auto* airfoil = new (std::nothrow) CAirfoil;
        // Without an object to read into, the nested data is skipped so that the next tag is found
        // where it is expected.
        if (!VRK_CHECK(airfoil)) {
            stream.SkipObject();
            return kTagHandled;
        }
        AddAirfoil(airfoil);
        airfoil->ReadObject(stream, true);
        return kTagHandled;
    }
    case 'wing': {
        auto* ac = new (std::nothrow) CAeroCenter;
        if (!VRK_CHECK(ac)) {
            stream.SkipObject();
            return kTagHandled;
        }
        AddWingSection(ac);
        ac->ReadObject(stream, true);
        return kTagHandled;
    }
    default: return CStreamableObject::ReadTag(tag, stream);
    }
}

void CAeroCenterManager::WriteTags(CStream& stream)
{
    CStreamableObject::WriteTags(stream);
    if (airfoils) {
        // The list is walked until next returns null, in the order the airfoils were added.
        CAirfoilIter walk(airfoils);
        while (CAirfoil* airfoil = walk.next()) {
            stream.WriteTag('foil', "-- Airfoil Data --");
            airfoil->WriteObject(stream);
        }
    }
    ForEachSection([&](CAeroCenter& section) {
        stream.WriteTag('wing', "-- Wing Section Data --");
        section.WriteObject(stream);
    });
}

CAeroCenterManager* CAeroCenterManager::Clone() const
{
    auto* copy = new (std::nothrow) CAeroCenterManager;
    if (!copy) raiseException("No memory for new wing section manager", gMsgOutOfMemory, ZAV_SOURCE_FILE, __LINE__);
    copy->airDensity = airDensity;
    copy->heightAboveGround = heightAboveGround;
    copy->bodyAirVelocity = bodyAirVelocity;
    copy->bodyAngularVelocity = bodyAngularVelocity;
    if (airfoils) {
        CAirfoilIter walk(airfoils);
        while (CAirfoil* airfoil = walk.next()) copy->AddAirfoil(airfoil->Clone());
    }
    // The section clones bring their own curves, limits and bound control addresses, so no airfoil
    // has to be bound again.
    ForEachSection([&](CAeroCenter& section) { copy->AddWingSection(section.Clone()); });
    return copy;
}

// Takes ownership whatever happens: if the list cannot be made, the airfoil is deleted here and
// null is returned. CAeroPartManager::AddPart differs, leaving a refused part to its caller.
CAirfoil* CAeroCenterManager::AddAirfoil(CAirfoil* airfoil)
{
    if (!airfoil) return nullptr;
    if (!airfoils) airfoils = new (std::nothrow) CAirfoilList;
    CAirfoilList* airfoilList = airfoils;
    if (!VRK_CHECK(airfoilList)) {
        delete airfoil;
        return nullptr;
    }
    airfoils->add(airfoil);
    return airfoil;
}

// Owns the section on the same terms as AddAirfoil: it is deleted if the list cannot be made.
CAeroCenter* CAeroCenterManager::AddWingSection(CAeroCenter* section)
{
    if (!section) return nullptr;
    if (!sections) sections = new (std::nothrow) CAeroCenterList;
    CAeroCenterList* acList = sections;
    if (!VRK_CHECK(acList)) {
        delete section;
        return nullptr;
    }
    sections->add(section);
    return section;
}

void CAeroCenterManager::Prepare()
{
    CAeroCenterList* acList = sections;
    // A manager without sections simply makes no force.
    if (!acList) return;
    ForEachSection([](CAeroCenter& section) { section.Prepare(); });
}

void CAeroCenterManager::DrawDebug(int* x, int* y)
{
    ForEachSection([&](CAeroCenter& section) { section.DrawDebug(x, y); });
}

void CAeroCenterManager::ComputeAirflow()
{
    ForEachSection([&](CAeroCenter& section) {
        // Rotation adds speed in proportion to the distance from the body origin: turning at 0.5
        // rad/s about z, a section at x = 20 ft gets 10 ft/s more along y. This is how a roll
        // changes the angles of the two wings in opposite ways.
        const SVector atCentre = bodyAirVelocity + bodyAngularVelocity.Cross(section.GetPosition());
        // The angle is measured in the section's own axes, so the velocity is turned out of body
        // axes first. The matrix comes from Prepare.
        section.SetLocalAirflow(atCentre.RotateInverse(section.GetOrientationMatrix()));
        section.ComputeAngleOfAttack();
    });
}

// Must run after ComputeCoefficients, although it stands before it here.
void CAeroCenterManager::ComputeForces()
{
    ForEachSection([&](CAeroCenter& section) { section.ComputeForces(airDensity); });
}

void CAeroCenterManager::ComputeCoefficients()
{
    ForEachSection([&](CAeroCenter& section) { section.ComputeCoefficients(heightAboveGround); });
}

SVector CAeroCenterManager::GetTotalForce()
{
    SVector sum;
    // Section forces are already in body axes and can be added directly.
    ForEachSection([&](CAeroCenter& section) { sum += section.GetForce(); });
    return sum;
}

SVector CAeroCenterManager::GetTotalMoment()
{
    SVector sum;
    ForEachSection([&](CAeroCenter& section) { sum += section.GetMoment(); });
    return sum;
}

double CAeroCenterManager::GetTotalLift()
{
    double sum = 0.0;
    ForEachSection([&](CAeroCenter& section) {
        // Vertical sections push sideways, so their lift is left out; a downward tail load enters
        // with its negative sign.
        if (section.GetOrientation() == CAeroCenter::kHorizontal) sum += section.GetLift();
    });
    return sum;
}

double CAeroCenterManager::GetTotalDrag()
{
    double sum = 0.0;
    // Vertical sections count here, unlike in GetTotalLift, since they slow the aircraft as well.
    ForEachSection([&](CAeroCenter& section) { sum += section.GetDrag(); });
    return sum;
}

// Sets one angle for all sections. The next ComputeAirflow overwrites it, so to use it, go on with
// ComputeCoefficients.
void CAeroCenterManager::SetAngleOfAttack(double angle)
{
    ForEachSection([&](CAeroCenter& section) { section.SetAngleOfAttack(angle); });
}

void CAeroCenterManager::SetAirMotion(const SVector& velocity, const SVector& angularVelocity)
{
    // Just stored; the sections do not see it until ComputeAirflow.
    bodyAirVelocity = velocity;
    bodyAngularVelocity = angularVelocity;
}

// With no airflow the next ComputeForces gives zero force and moment. ComputeAirflow fills the
// airflow in again from the stored motion.
void CAeroCenterManager::ClearAirflow()
{
    ForEachSection([](CAeroCenter& section) { section.SetLocalAirflow(SVector()); });
}

CAeroCenter* CAeroCenterManager::FindWingSection(const VRKStr& name)
{
    CAeroCenter* found = nullptr;
    ForEachSection([&](CAeroCenter& section) {
        // The walk does not stop early, so the test on found keeps the first of several sections
        // with the same name.
        if (!found && section.GetName() == name) found = &section;
    });
    return found;
}

void CAeroCenterManager::SetIceAmount(double amount)
{
    // An amount of 1.5 becomes 1 and a negative one 0.
    const double clamped = std::clamp(amount, 0.0, 1.0);
    ForEachSection([&](CAeroCenter& section) { section.SetIceAmount(clamped); });
}

void CAeroCenterManager::FreezeAngleOfAttack(int on)
{
    // While on, ComputeAngleOfAttack gives the sections an angle of 0.
    ForEachSection([&](CAeroCenter& section) { section.SetFrozen(on); });
}

double CAeroCenterManager::GetMaxLiftPerSpeedSquared()
{
    double sum = 0.0;
    ForEachSection([&](CAeroCenter& section) {
        if (section.GetOrientation() == CAeroCenter::kHorizontal)
            sum += section.GetMaxLiftCoefficient() * section.GetArea();
    });
    // Multiplied by speed squared this is the greatest lift, so a stall speed is the square root
    // of weight over it. With a coefficient of 1.5, 200 sq ft and 0.002377 slug/ft³ it is 0.3566,
    // and 3566 lb stalls near 100 ft/s.
    return 0.5 * airDensity * sum;
}

bool CAeroCenterManager::BindAirfoil(CAeroCenter* section)
{
    if (!section || !airfoils) return false;
    CAirfoilIter walk(airfoils);
    while (CAirfoil* airfoil = walk.next()) {
        // The first airfoil of the name wins. The section takes copies, so later changes to the
        // airfoil do not reach it.
        if (airfoil->name == section->GetAirfoilName()) {
            section->BindAirfoil(*airfoil);
            return true;
        }
    }
    return false;
}

// Several sections may follow one value. The address is kept and read at each ComputeCoefficients,
// so the value must stay alive while bound; null leaves the surface out.
void CAeroCenterManager::BindControl(STag tag, const double* value)
{
    const bool spoiler = tag.getCode() == 'splr';
    ForEachSection([&](CAeroCenter& section) {
        // Spoilers have a tag of their own, so one section can carry both a control surface and a
        // spoiler.
        if (spoiler) {
            if (section.GetSpoilerTag().getCode() == 'splr') section.SetSpoiler(value);
        } else if (section.GetControlTag().getCode() == tag.getCode()) {
            section.SetControl(value);
        }
    });
}

double CAeroCenterManager::SumHingeMoments(STag tag)
{
    double sum = 0.0;
    ForEachSection([&](CAeroCenter& section) {
        // These are the moments of the last ComputeForces, summed over the sections that share the
        // control.
        if (section.GetControlTag().getCode() == tag.getCode()) sum += section.GetHingeMoment();
    });
    return sum;
}

int CAeroCenterManager::GetSectionCount() const { return sections ? sections->count() : 0; }
int CAeroCenterManager::GetAirfoilCount() const { return airfoils ? airfoils->count() : 0; }
