/*
 * Gives the goal classes their step, their stream tags, their copies and their creators. A step
 * enters at PerformAirplane, which passes the goal under its own class to the matching overload of
 * the airplane control. When a goal is read, a class takes its own tags and leaves the rest to
 * CGoal; when written, CGoal's tags come first. CopyValues takes targets from a goal of possibly
 * another class and leaves phase and mode alone, while the Copy...Into methods carry those over
 * too.
 */
#include "atc/ai_goals/goal_classes.h"

#include "atc/control/airplane_control.h"
#include "foundation/objects/type_registry.h"
#include "foundation/streams/tagged_stream.h"
#include "shell/controls/vehicle_control.h"

namespace {

void writeGoalPath(CStream& stream, CSegmentManager& path)
{
    // An empty path gets no tag at all, and a goal read without the tag keeps the path it already
    // has.
    if (path.GetEntryCount() == 0) return;
    stream.WriteTag('path', "-- path --");
    path.WriteObject(stream);
}

void readGoalPath(CStream& stream, std::unique_ptr<CSegmentManager>& path)
{
    // A new manager replaces the old one before the read, so a second 'path' tag replaces the
    // first path instead of adding to it. If the read throws, the goal still holds a manager,
    // perhaps partly filled, and not a null pointer.
    path = std::make_unique<CSegmentManager>();
    path->ReadObject(stream, true);
}

// The writers and copiers dereference a goal's path without a test, so it must never be null.
// Where Clone returns null, an empty manager takes its place.
std::unique_ptr<CSegmentManager> cloneGoalPath(const CSegmentManager& path)
{
    std::unique_ptr<CSegmentManager> copy(path.Clone());
    return copy ? std::move(copy) : std::make_unique<CSegmentManager>();
}

} // namespace

// ---------------------------------------------------------------- dispatch

// The step each class hands itself to: the airplane control has one
// Perform overload per class. The goal manager calls PerformAirplane only for
// a controller flagged as an airplane control; one that is not gets the
// generic step.
template <class Self, class Base> void TAirplaneGoal<Self, Base>::PerformAirplane(CVehicleControl& control)
{
    // The pointer form of the cast gives null for another kind of control, where the reference
    // form would throw.
    auto* airplane = dynamic_cast<CAirplaneControl*>(&control);
    if (!airplane) {
        // The qualified name bypasses any Perform override in the goal's class and goes straight
        // to the control's PerformGoal.
        CGoal::Perform(control);
        return;
    }
    // The overload is chosen at compile time from Self, so Self must be the goal's real class or a
    // base of it. A wrong Self would be undefined behaviour, not an error.
    airplane->Perform(static_cast<Self&>(*this));
}

// The template's body is visible only here, so each class needs its line in this list or the
// program does not link. The second argument has to be the same base that the class names in its
// declaration. A new goal class also needs a creator in registerAIGoalClasses.
template class TAirplaneGoal<CAGoalEngines, CGoal>;
template class TAirplaneGoal<CAGoalFuel, CGoal>;
template class TAirplaneGoal<CAGoalRefuel, CGoal>;
template class TAirplaneGoal<CAGoalLandNow, CGoal>;
template class TAirplaneGoal<CAGoalLand, CGoal>;
template class TAirplaneGoal<CAGoalGroundService, CGoal>;
template class TAirplaneGoal<CAGoalStartEngines, CGoal>;
template class TAirplaneGoal<CAGoalGoTo, CGoal>;
template class TAirplaneGoal<CAGoalTaxiToPark, CGoal>;
template class TAirplaneGoal<CAGoalRandom, CGoal>;
template class TAirplaneGoal<CAGoalSelfTerminate, CGoal>;
template class TAirplaneGoal<CAGoalProcedureTurn, CGoal>;
template class TAirplaneGoal<CAGoalTaxi, CGoal>;
template class TAirplaneGoal<CAGoalTeleport, CGoal>;
template class TAirplaneGoal<CAGoalTaxiToTakeoff, CGoal>;
template class TAirplaneGoal<CAGoalTaxiViaSegments, CGoal>;
template class TAirplaneGoal<CAGoalDeadReckon, CAGoalRadioNav>;
template class TAirplaneGoal<CAGoalVORNav, CAGoalRadioNav>;
template class TAirplaneGoal<CAGoalVORSteer, CAGoalRadioNav>;
template class TAirplaneGoal<CAGoalNDBNav, CAGoalRadioNav>;
template class TAirplaneGoal<CAGoalNDBSteer, CAGoalRadioNav>;
template class TAirplaneGoal<CAGoalRNAVNav, CAGoalRadioNav>;
template class TAirplaneGoal<CAGoalRNAVSteer, CAGoalRadioNav>;
template class TAirplaneGoal<CAGoalTakeoff, CAGoalOps>;
template class TAirplaneGoal<CAGoalApproach, CAGoalOps>;
template class TAirplaneGoal<CAGoalStandardLandingPattern, CAGoalOps>;

// RepeatGoals is called on the plain vehicle control, so this step needs no cast.
// CGoal::PerformAirplane calls the virtual Perform, so that default leads here too.
void CGoalRepeat::Perform(CVehicleControl& control) { control.RepeatGoals(*this); }

// ---------------------------------------------------------------- CAGoalRadioNav

int CAGoalRadioNav::ReadTag(STag tag, CStream& stream)
{
    switch (tag.getCode()) {
    case 'from': from = 1; return kTagHandled; // the tag alone sets it
    case 'cfrq': stream.ReadDouble(crossingFrequency); return kTagHandled;
    case 'cbrg': stream.ReadDouble(crossingBearing); return kTagHandled;
    case 'side': {
        // Only a side is taken; anything else leaves the leg to find its own.
        int32_t value = 0;
        stream.ReadInt(value);
        // The number is taken off the stream even when it is refused, so that the next tag is
        // found. A 2, for example, is read and side keeps its former value.
        if (value == 1 || value == -1) side = value;
        return kTagHandled;
    }
    default: return CGoal::ReadTag(tag, stream);
    }
}

void CAGoalRadioNav::WriteTags(CStream& stream)
{
    CGoal::WriteTags(stream);
    // No value follows this tag, and ReadTag reads none. Writing one would put the reader out of
    // step with the stream.
    if (from) stream.WriteTag('from', "-- From VOR --");
    if (crossingFrequency != 0.0) {
        stream.WriteTag('cfrq', "-- Crossing VOR Frequency --");
        stream.WriteDouble(crossingFrequency);
    }
    if (crossingBearing != 0.0) {
        stream.WriteTag('cbrg', "-- Crossing Bearing --");
        stream.WriteDouble(crossingBearing);
    }
    // A leg that ends at a crossing radial, saved under way, ends where the
    // airplane crosses it, not where it is read back.
    if (side != 0) {
        stream.WriteTag('side', "-- Side of the Crossing Radial --");
        stream.WriteInt(side);
    }
}

// Any goal can be the source: one that is not a radio goal gives only the CGoal targets, and the
// radio fields here stay as they were. The side is not taken, since it belongs to the leg the
// source is flying and not to its targets.
void CAGoalRadioNav::CopyValues(const CGoal& other)
{
    CopyFrom(other);
    const auto* radio = dynamic_cast<const CAGoalRadioNav*>(&other);
    if (!radio || radio == this) return;
    from = radio->from;
    crossingFrequency = radio->crossingFrequency;
    crossingBearing = radio->crossingBearing;
}

// Unlike CopyValues this also takes phase, mode and side, so a leg copied under way keeps its
// place and the side of the radial it started from.
void CAGoalRadioNav::CopyRadioInto(CAGoalRadioNav& into) const
{
    CopyGoalFields(into);
    into.from = from;
    into.crossingFrequency = crossingFrequency;
    into.crossingBearing = crossingBearing;
    into.side = side;
}

// ---------------------------------------------------------------- CAGoalOps

int CAGoalOps::ReadTag(STag tag, CStream& stream)
{
    switch (tag.getCode()) {
    case 'port': stream.ReadString(airportId); return kTagHandled;
    case 'rway': stream.ReadString(runwayId); return kTagHandled;
    case 'mviz': stream.ReadDouble(visibility); return kTagHandled;
    case 'gear': stream.ReadInt(gearDown); return kTagHandled;
    default: return CGoal::ReadTag(tag, stream);
    }
}

void CAGoalOps::WriteTags(CStream& stream)
{
    CGoal::WriteTags(stream);
    if (airportId.getLength() > 0) {
        stream.WriteTag('port', "-- airport id --");
        stream.WriteString(airportId);
    }
    if (runwayId.getLength() > 0) {
        stream.WriteTag('rway', "-- runway id --");
        stream.WriteString(runwayId);
    }
    // The value left out is -1, so a visibility of 0 does reach the stream.
    if (visibility != -1.0) {
        stream.WriteTag('mviz', "-- visibility --");
        stream.WriteDouble(visibility);
    }
    if (gearDown != 0) {
        stream.WriteTag('gear', "-- gear down --");
        stream.WriteInt(gearDown);
    }
}

// From a goal of another kind only the CGoal targets are taken; airport, runway, visibility and
// gear keep their values. Phase and mode are not touched in either case.
void CAGoalOps::CopyValues(const CGoal& other)
{
    CopyFrom(other);
    const auto* ops = dynamic_cast<const CAGoalOps*>(&other);
    if (!ops || ops == this) return;
    airportId = ops->airportId;
    runwayId = ops->runwayId;
    visibility = ops->visibility;
    gearDown = ops->gearDown;
}

// The counterpart of CopyValues for a new goal: the target is known to be a CAGoalOps, so no cast
// is needed, and phase and mode go along through CopyGoalFields.
void CAGoalOps::CopyOpsInto(CAGoalOps& into) const
{
    CopyGoalFields(into);
    into.airportId = airportId;
    into.runwayId = runwayId;
    into.visibility = visibility;
    into.gearDown = gearDown;
}

// The text returned lives in mLabel: it holds until the next call on this goal or the goal's end,
// so a caller that keeps it must copy it. "Land" with airport "KAAA" and runway "09" gives "Land
// KAAA 09"; with both ids empty, the name is followed by two spaces.
const char* CAGoalOps::OpsLabel(const char* name) const
{
    mLabel = name;
    mLabel += ' ';
    mLabel += airportId.getText();
    mLabel += ' ';
    mLabel += runwayId.getText();
    return mLabel.c_str();
}

// ---------------------------------------------------------------- classes with fields

void CAGoalTeleport::CopyClassInto(CAGoalTeleport& into) const
{
    // CopyGoalFields knows only CGoal's fields, so a field added to this class must be added below
    // as well, or copies lose it.
    CopyGoalFields(into);
    into.targetLatitude = targetLatitude;
    into.targetLongitude = targetLongitude;
    into.targetAltitude = targetAltitude;
    into.targetFlag = targetFlag;
}

int CAGoalTaxiToTakeoff::ReadTag(STag tag, CStream& stream)
{
    // This class is built on CGoal and not on CAGoalOps, so it reads 'port' itself, and a 'rway'
    // tag goes on to CGoal.
    if (tag == 'port') {
        stream.ReadString(airportId);
        return kTagHandled;
    }
    return CGoal::ReadTag(tag, stream);
}

void CAGoalTaxiToTakeoff::WriteTags(CStream& stream)
{
    CGoal::WriteTags(stream);
    // Returns early without an airport, so a tag added later for another field has to go above
    // this line.
    if (airportId.getLength() == 0) return;
    stream.WriteTag('port', "-- airport id --");
    stream.WriteString(airportId);
}

int CAGoalTaxiViaSegments::ReadTag(STag tag, CStream& stream)
{
    if (tag == 'path') {
        readGoalPath(stream, path);
        return kTagHandled;
    }
    return CGoal::ReadTag(tag, stream);
}

void CAGoalTaxiViaSegments::WriteTags(CStream& stream)
{
    CGoal::WriteTags(stream);
    writeGoalPath(stream, *path);
}

void CAGoalTaxiViaSegments::CopyClassInto(CAGoalTaxiViaSegments& into) const
{
    CopyGoalFields(into);
    // The copy gets a manager of its own, so either goal can replace or free its path without
    // touching the other's.
    into.path = cloneGoalPath(*path);
    into.teleport = teleport;
}

int CAGoalStandardLandingPattern::ReadTag(STag tag, CStream& stream)
{
    if (tag == 'path') {
        // A path read here replaces the pattern's present one, whatever it holds.
        readGoalPath(stream, path);
        return kTagHandled;
    }
    return CGoal::ReadTag(tag, stream);
}

void CAGoalStandardLandingPattern::WriteTags(CStream& stream)
{
    CGoal::WriteTags(stream);
    writeGoalPath(stream, *path);
}

void CAGoalStandardLandingPattern::CopyClassInto(CAGoalStandardLandingPattern& into) const
{
    CopyGoalFields(into);
    into.path = cloneGoalPath(*path);
    into.turnDirection = turnDirection;
}

// ---------------------------------------------------------------- registration

void registerAIGoalClasses()
{
    // Must run before the first CreateGoal, which throws for a type without a creator. The tag
    // given here must equal the type that the new object reports, or CreateGoal refuses it as the
    // wrong type. The list holds CGoalRepeat and the 26 classes instantiated above.
    setTypeCreator('goal', CGoalRepeat::kTag, createOfType<CGoalRepeat>);
    setTypeCreator('goal', CAGoalEngines::kTag, createOfType<CAGoalEngines>);
    setTypeCreator('goal', CAGoalFuel::kTag, createOfType<CAGoalFuel>);
    setTypeCreator('goal', CAGoalRefuel::kTag, createOfType<CAGoalRefuel>);
    setTypeCreator('goal', CAGoalLandNow::kTag, createOfType<CAGoalLandNow>);
    setTypeCreator('goal', CAGoalLand::kTag, createOfType<CAGoalLand>);
    setTypeCreator('goal', CAGoalGroundService::kTag, createOfType<CAGoalGroundService>);
    setTypeCreator('goal', CAGoalStartEngines::kTag, createOfType<CAGoalStartEngines>);
    setTypeCreator('goal', CAGoalTaxiToTakeoff::kTag, createOfType<CAGoalTaxiToTakeoff>);
    setTypeCreator('goal', CAGoalTaxiViaSegments::kTag, createOfType<CAGoalTaxiViaSegments>);
    setTypeCreator('goal', CAGoalTaxi::kTag, createOfType<CAGoalTaxi>);
    setTypeCreator('goal', CAGoalDeadReckon::kTag, createOfType<CAGoalDeadReckon>);
    setTypeCreator('goal', CAGoalVORNav::kTag, createOfType<CAGoalVORNav>);
    setTypeCreator('goal', CAGoalVORSteer::kTag, createOfType<CAGoalVORSteer>);
    setTypeCreator('goal', CAGoalNDBNav::kTag, createOfType<CAGoalNDBNav>);
    setTypeCreator('goal', CAGoalNDBSteer::kTag, createOfType<CAGoalNDBSteer>);
    setTypeCreator('goal', CAGoalRNAVNav::kTag, createOfType<CAGoalRNAVNav>);
    setTypeCreator('goal', CAGoalRNAVSteer::kTag, createOfType<CAGoalRNAVSteer>);
    setTypeCreator('goal', CAGoalGoTo::kTag, createOfType<CAGoalGoTo>);
    setTypeCreator('goal', CAGoalTeleport::kTag, createOfType<CAGoalTeleport>);
    setTypeCreator('goal', CAGoalTakeoff::kTag, createOfType<CAGoalTakeoff>);
    setTypeCreator('goal', CAGoalApproach::kTag, createOfType<CAGoalApproach>);
    setTypeCreator('goal', CAGoalProcedureTurn::kTag, createOfType<CAGoalProcedureTurn>);
    setTypeCreator('goal', CAGoalTaxiToPark::kTag, createOfType<CAGoalTaxiToPark>);
    setTypeCreator('goal', CAGoalRandom::kTag, createOfType<CAGoalRandom>);
    setTypeCreator('goal', CAGoalSelfTerminate::kTag, createOfType<CAGoalSelfTerminate>);
    setTypeCreator('goal', CAGoalStandardLandingPattern::kTag, createOfType<CAGoalStandardLandingPattern>);
}
