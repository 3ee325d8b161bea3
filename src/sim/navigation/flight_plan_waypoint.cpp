/*
 * Answers questions about a vehicle's flight plan by handing its plan item to the callbacks in
 * gVehicleEquipmentHooks.flightPlan. Each read needs both a plan and a filled callback, and
 * otherwise gives its neutral answer of 0, -1 or false. The four named getters only turn their
 * place in the plan into an index and pass it to flightPlanWaypointAt, where the range is checked.
 */
#include "sim/navigation/flight_plan_waypoint.h"

#include "sim/vehicle/vehicle.h"
#include "sim/vehicle/vehicle_equipment.h"

int32_t flightPlanChangeCount(const CVehicle& vehicle)
{
    const SFlightPlanEntry& entry = gVehicleEquipmentHooks.flightPlan;
    CEquipment* plan = vehicle.GetFlightPlan();
    return plan && entry.changeCount ? entry.changeCount(*plan) : 0;
}

int32_t flightPlanWaypointCount(const CVehicle& vehicle)
{
    const SFlightPlanEntry& entry = gVehicleEquipmentHooks.flightPlan;
    CEquipment* plan = vehicle.GetFlightPlan();
    return plan && entry.waypointCount ? entry.waypointCount(*plan) : 0;
}

int32_t flightPlanCurrentIndex(const CVehicle& vehicle)
{
    const SFlightPlanEntry& entry = gVehicleEquipmentHooks.flightPlan;
    CEquipment* plan = vehicle.GetFlightPlan();
    return plan && entry.currentIndex ? entry.currentIndex(*plan) : -1;
}

bool flightPlanWaypointAt(const CVehicle& vehicle, int32_t index, SFlightPlanWaypoint& out)
{
    const SFlightPlanEntry& entry = gVehicleEquipmentHooks.flightPlan;
    CEquipment* plan = vehicle.GetFlightPlan();
    if (!plan || !entry.waypointAt || index < 0 || index >= flightPlanWaypointCount(vehicle)) return false;
    return entry.waypointAt(*plan, index, out);
}

namespace {

// The waypoint some places after the active one; none without an active one.
bool waypointAfterCurrent(const CVehicle& vehicle, int32_t places, SFlightPlanWaypoint& out)
{
    const int32_t current = flightPlanCurrentIndex(vehicle);
    // The test for an active waypoint must come first: with current at -1 and places at 1, the sum
    // 0 could pass the range check and give the first waypoint.
    return current >= 0 && flightPlanWaypointAt(vehicle, current + places, out);
}

} // namespace

bool GetCurrentWaypoint(const CVehicle& vehicle, SFlightPlanWaypoint& out) { return waypointAfterCurrent(vehicle, 0, out); }
bool GetNextWaypoint(const CVehicle& vehicle, SFlightPlanWaypoint& out) { return waypointAfterCurrent(vehicle, 1, out); }
bool GetWaypointAfterNext(const CVehicle& vehicle, SFlightPlanWaypoint& out) { return waypointAfterCurrent(vehicle, 2, out); }

bool GetLastWaypoint(const CVehicle& vehicle, SFlightPlanWaypoint& out)
{
    // With no waypoints the index is 0 - 1 = -1, which is refused.
    return flightPlanWaypointAt(vehicle, flightPlanWaypointCount(vehicle) - 1, out);
}
