/*
 * Makes goals from registered creators and moves the fields that every goal shares between stream
 * and memory and from goal to goal. Writing leaves out a field that still has its default, so
 * reading gives the same goal back only when it starts from a new one. The goal classes build
 * their own reading, writing and copying on these methods, and a step that no class overrides ends
 * in the control's PerformGoal.
 */
#include "atc/ai_goals/goal.h"

#include <memory>

#include "foundation/errors/vrk_exception.h"
#include "foundation/math/math_util.h"
#include "foundation/objects/type_registry.h"
#include "foundation/streams/tagged_stream.h"
#include "foundation/text/vrk_str.h"
#include "shell/controls/vehicle_control.h"

void throwGoalError(const char* message) { raiseException(message, gMsgUnexpectedError, "core/goal", __LINE__); }

CGoal* CreateGoal(STag type)
{
    const CreationCallback create = getTypeCreator('goal', type);
    if (!create) throwGoalError("AI goal is not registered");
    // Owns the object until both checks pass, so a throw frees it. A null from the creator fails
    // the cast and throws as well.
    std::unique_ptr<CStreamableObject> made(create());
    auto* goal = dynamic_cast<CGoal*>(made.get());
    if (!goal || goal->GetType() != type) throwGoalError("CreateGoal: wrong goal type returned");
    made.release();
    return goal;
}

int CGoal::ReadTag(STag tag, CStream& stream)
{
    switch (tag.getCode()) {
    case 'phaz': stream.ReadInt(phase); return kTagHandled;
    case 'wypt': stream.ReadPosition(waypoint); return kTagHandled;
    case 'palt': stream.ReadDouble(altitude); return kTagHandled;
    case 'sped':
        stream.ReadDouble(speed);
        // A 'sped' of 100 is kept as 168.9; WriteTags divides by the same constant and writes 100
        // again.
        speed *= kGoalKnot;
        return kTagHandled;
    case 'bear':
        stream.ReadDouble(bearing);
        bearing = WrapDegrees360(bearing);
        return kTagHandled;
    case 'freq': stream.ReadDouble(frequency); return kTagHandled;
    case 'rang':
        stream.ReadDouble(range);
        range *= kGoalNauticalMile;
        return kTagHandled;
    case 'time': stream.ReadDouble(time); return kTagHandled;
    case 'mode': stream.ReadInt(mode); return kTagHandled;
    default: return CStreamableObject::ReadTag(tag, stream);
    }
}

void CGoal::WriteTags(CStream& stream)
{
    CStreamableObject::WriteTags(stream);
    const auto write = [&stream](STag tag, const char* comment, double value) {
        stream.WriteTag(tag, comment);
        stream.WriteDouble(value);
    };
    // A new goal has phase 1, so 1 is the value left out and a phase of 0 is written.
    if (phase != 1) {
        stream.WriteTag('phaz', "-- phase --");
        stream.WriteInt(phase);
    }
    if (altitude != 0.0) write('palt', "-- pressure altitude (ft) --", altitude);
    if (speed != 0.0) write('sped', "-- speed (kts) --", speed / kGoalKnot);
    if (bearing != 0.0) write('bear', "-- bearing (deg) --", bearing);
    if (frequency != 0.0) write('freq', "-- Navaid Frequency --", frequency);
    if (range != 0.0) write('rang', "-- range (nmi) --", range / kGoalNauticalMile);
    if (time != 0.0) write('time', "-- time (sec) --", time);
    if (mode != 0) {
        stream.WriteTag('mode', "-- Completion Mode --");
        stream.WriteInt(mode);
    }
    if (waypoint.latitude != 0.0 || waypoint.longitude != 0.0 || waypoint.altitude != 0.0) {
        stream.WriteTag('wypt', "-- waypoint --");
        stream.WritePosition(waypoint);
    }
}

// CopyFrom leaves out phase and mode, so they are set here. The type stays as the target's
// constructor set it.
void CGoal::CopyGoalFields(CGoal& into) const
{
    into.phase = phase;
    into.mode = mode;
    into.CopyFrom(*this);
}

// Makes a plain CGoal whatever the object's class is, so a class with its own fields or step must
// override this or its clones lose them.
CGoal* CGoal::Clone() const
{
    auto* copy = new CGoal(type);
    CopyGoalFields(*copy);
    return copy;
}

void CGoal::PerformAirplane(CVehicleControl& control) { Perform(control); }

void CGoal::Perform(CVehicleControl& control) { control.PerformGoal(*this); }

void CGoal::CopyFrom(const CGoal& other)
{
    if (&other == this) return;
    waypoint = other.waypoint;
    altitude = other.altitude;
    speed = other.speed;
    bearing = other.bearing;
    frequency = other.frequency;
    range = other.range;
    time = other.time;
    // No tag carries this field, so a clone keeps it and a saved goal does not.
    secondAltitude = other.secondAltitude;
}

void CGoal::GetDescription(VRKStr& out) const
{
    out = "## ";
    out.append(GetLabel());
    out.append(" Goal ##");
}
