// The vehicle's reads of its flight plan's waypoints: the active one and
// those after it, the last, and no waypoint without a plan or past its end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gps/flight_plan_fake.h"
#include "sim/navigation/flight_plan_waypoint.h"
#include "sim/vehicle/vehicle.h"
#include "support/restored_value.h"

namespace {

using gps_test::CFakeFlightPlan;
using gps_test::waypoint;

// The identifier a read gives, "-" when it gives no waypoint.
std::string identOf(bool (*read)(const CVehicle&, SFlightPlanWaypoint&), const CVehicle& vehicle)
{
    SFlightPlanWaypoint out;
    return read(vehicle, out) ? out.identifier : std::string("-");
}

TEST(FlightPlanWaypoints, ReadsCountFromTheActiveWaypoint)
{
    gps_test::FakeFlightPlanEntry entry;
    struct SCase {
        int32_t current;
        const char* active;
        const char* next;
        const char* afterNext;
    };
    const SCase cases[] = {
        { 0, "AAA", "BBB", "CCC" },
        { 1, "BBB", "CCC", "-" },
        { 2, "CCC", "-", "-" },
        { -1, "-", "-", "-" },
        { 3, "-", "-", "-" },
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.current);
        CVehicle vehicle;
        auto* plan = new CFakeFlightPlan;
        plan->waypoints = { waypoint("AAA", 0, 0), waypoint("BBB", 600, 0), waypoint("CCC", 1200, 0) };
        plan->current = c.current;
        vehicle.SetFlightPlan(plan);
        EXPECT_EQ(identOf(&GetCurrentWaypoint, vehicle), c.active);
        EXPECT_EQ(identOf(&GetNextWaypoint, vehicle), c.next);
        EXPECT_EQ(identOf(&GetWaypointAfterNext, vehicle), c.afterNext);
        // The last waypoint does not depend on the active one.
        EXPECT_EQ(identOf(&GetLastWaypoint, vehicle), "CCC");
        EXPECT_EQ(flightPlanWaypointCount(vehicle), 3);
        // The plan is never asked for a waypoint it does not have.
        EXPECT_EQ(plan->strayReads, 0);
    }
}

TEST(FlightPlanWaypoints, NoPlanOrNoReadsGiveNoWaypoints)
{
    gps_test::FakeFlightPlanEntry entry;
    CVehicle withoutPlan;
    CVehicle emptyPlan;
    emptyPlan.SetFlightPlan(new CFakeFlightPlan);
    for (const CVehicle* vehicle : { &withoutPlan, &emptyPlan }) {
        EXPECT_EQ(identOf(&GetCurrentWaypoint, *vehicle), "-");
        EXPECT_EQ(identOf(&GetLastWaypoint, *vehicle), "-");
        EXPECT_EQ(flightPlanWaypointCount(*vehicle), 0);
    }
    EXPECT_EQ(flightPlanCurrentIndex(withoutPlan), -1);
    EXPECT_EQ(flightPlanChangeCount(withoutPlan), 0);

    // A plan whose owner filled no reads is a plan without waypoints.
    CVehicle unread;
    auto* plan = new CFakeFlightPlan;
    plan->waypoints = { waypoint("AAA", 0, 0), waypoint("BBB", 600, 0) };
    unread.SetFlightPlan(plan);
    test_support::RestoredValue<SFlightPlanEntry> saved(gVehicleEquipmentHooks.flightPlan);
    gVehicleEquipmentHooks.flightPlan = SFlightPlanEntry();
    EXPECT_EQ(identOf(&GetCurrentWaypoint, unread), "-");
    EXPECT_EQ(identOf(&GetLastWaypoint, unread), "-");
    EXPECT_EQ(flightPlanCurrentIndex(unread), -1);
}

} // namespace
