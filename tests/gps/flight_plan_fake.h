#pragma once
// A flight plan behind the vehicle's flight-plan entry: a list of waypoints,
// an active index and a change counter the test sets. Installing the fake
// entry restores the one the program had when the scope ends.
#include <string>
#include <vector>

#include "foundation/streams/streamable_object.h"
#include "sim/navigation/flight_plan_waypoint.h"
#include "sim/vehicle/vehicle_equipment.h"
#include "support/restored_value.h"

namespace gps_test {

class CFakeFlightPlan : public CStreamableObject {
public:
    std::vector<SFlightPlanWaypoint> waypoints;
    int32_t current = 0;
    int32_t changes = 0;
    // Reads of waypoints outside the list (a reader that asks past the end).
    int32_t strayReads = 0;
};

inline CFakeFlightPlan& planOf(CEquipment& item) { return static_cast<CFakeFlightPlan&>(item); }

class FakeFlightPlanEntry {
public:
    FakeFlightPlanEntry()
        : saved(gVehicleEquipmentHooks.flightPlan)
    {
        SFlightPlanEntry& entry = gVehicleEquipmentHooks.flightPlan;
        entry.changeCount = [](CEquipment& item) { return planOf(item).changes; };
        entry.waypointCount = [](CEquipment& item) { return static_cast<int32_t>(planOf(item).waypoints.size()); };
        entry.currentIndex = [](CEquipment& item) { return planOf(item).current; };
        entry.waypointAt = [](CEquipment& item, int32_t index, SFlightPlanWaypoint& out) {
            CFakeFlightPlan& plan = planOf(item);
            if (index < 0 || index >= static_cast<int32_t>(plan.waypoints.size())) {
                ++plan.strayReads;
                return false;
            }
            out = plan.waypoints[static_cast<size_t>(index)];
            return true;
        };
    }

private:
    test_support::RestoredValue<SFlightPlanEntry> saved;
};

// A user waypoint at a position (arc-seconds, feet).
inline SFlightPlanWaypoint waypoint(const char* ident, double latitude, double longitude, double altitude = 0.0,
                                    double planned = 0.0)
{
    SFlightPlanWaypoint point;
    point.kind = STag('swpt');
    point.identifier = ident;
    point.position = SPosition(latitude, longitude, altitude);
    point.plannedAltitude = planned;
    return point;
}

} // namespace gps_test
