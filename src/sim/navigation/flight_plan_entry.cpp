// The vehicles' flight-plan entry: the plan a vehicle reads from its 'fplf'
// file, sequenced every frame, and the reads its GPS receivers, FMS, map
// and co-pilot make of it.
#include <cstring>
#include <new>

#include "foundation/objects/type_registry.h"
#include "foundation/text/vrk_str.h"
#include "sim/navigation/flight_plan.h"
#include "sim/navigation/flight_plan_waypoint.h"
#include "sim/vehicle/vehicle_equipment.h"

namespace {

// The cast is unchecked, so these functions may only be given items that createPlan or clonePlan
// made.
CFlightPlan& planOf(CEquipment& item) { return static_cast<CFlightPlan&>(item); }

// Returns null when memory runs out instead of throwing.
CEquipment* createPlan(CVehicle&, STag) { return new (std::nothrow) CFlightPlan; }

CEquipment* clonePlan(const CEquipment& item, CVehicle&) { return static_cast<const CFlightPlan&>(item).Clone(); }

void followPlan(CEquipment& item, const SPosition& position) { planOf(item).UpdateActiveLeg(position); }

bool destinationKey(CEquipment& item, VRKStr& key)
{
    const CFPWaypoint* last = planOf(item).GetLastWaypoint();
    // Only an airport counts as a destination. For an empty plan or another kind of last waypoint
    // the caller's key is left untouched.
    if (!last || last->kind.getCode() != kFPAirportWaypoint) return false;
    key = last->key;
    return true;
}

int32_t changeCount(CEquipment& item) { return planOf(item).GetRevision(); }
int32_t waypointCount(CEquipment& item) { return planOf(item).GetCount(); }
// Turns the plan's count from 1 into an index from 0, as waypointAt takes it; no active waypoint
// gives -1.
int32_t currentIndex(CEquipment& item) { return planOf(item).GetPosition() - 1; }

bool waypointAt(CEquipment& item, int32_t index, SFlightPlanWaypoint& out)
{
    const CFPWaypoint* waypoint = planOf(item).GetAt(index);
    if (!waypoint) return false;
    // Starts from a fresh value, so a caller that reuses its structure does not keep the record of
    // an earlier waypoint of another kind.
    out = SFlightPlanWaypoint();
    out.kind = waypoint->kind;
    out.identifier = waypoint->GetIdentifier();
    out.name = waypoint->GetName();
    out.position = waypoint->position;
    out.plannedAltitude = waypoint->altitude;
    out.arrivalTime = waypoint->arrivalTime;
    out.departureTime = waypoint->departureTime;
    out.legDistance = waypoint->legDistance;
    // The stored course is true and in radians; this one is magnetic and in degrees. The last
    // waypoint's course of 0 still has the variation taken off, so a variation of 10 gives 350.
    out.legMagneticCourse = waypoint->GetMagneticCourse();
    out.speed = waypoint->speed;
    out.secondSpeed = waypoint->secondSpeed;
    out.secondAltitude = waypoint->secondAltitude;
    out.variation = waypoint->variation;
    out.arrivalExtension = waypoint->arrivalExtension;
    // The records live in the derived classes, so the class decides which one is copied. A user
    // waypoint matches none and has just the common values.
    if (const auto* airport = dynamic_cast<const CFPAirportWaypoint*>(waypoint)) {
        out.airport = airport->airport;
        out.stopTime = airport->stopTime;
        out.flagByte = airport->flagByte;
        out.runwayEndText = airport->runwayEndText.getText();
    } else if (const auto* navaid = dynamic_cast<const CFPNavaidWaypoint*>(waypoint)) {
        out.navaid = navaid->navaid;
    } else if (const auto* fix = dynamic_cast<const CFPWaypointWaypoint*>(waypoint)) {
        out.fix = fix->fix;
    }
    return true;
}

} // namespace

void installFlightPlans()
{
    SFlightPlanEntry& entry = gVehicleEquipmentHooks.flightPlan;
    entry.create = &createPlan;
    entry.clone = &clonePlan;
    entry.follow = &followPlan;
    entry.destinationKey = &destinationKey;
    entry.changeCount = &changeCount;
    entry.waypointCount = &waypointCount;
    entry.currentIndex = &currentIndex;
    entry.waypointAt = &waypointAt;
    // CFlightPlan::ReadTag creates waypoints through these entries, so they must be set before a
    // plan is read; a registered kind without a creator makes it raise an exception.
    setTypeCreator(STag('sway'), STag(kFPAirportWaypoint), &createOfType<CFPAirportWaypoint>);
    setTypeCreator(STag('sway'), STag(kFPNavaidWaypoint), &createOfType<CFPNavaidWaypoint>);
    setTypeCreator(STag('sway'), STag(kFPDatabaseWaypoint), &createOfType<CFPWaypointWaypoint>);
    setTypeCreator(STag('sway'), STag(kFPUserWaypoint), &createOfType<CFPUserWaypoint>);
}
