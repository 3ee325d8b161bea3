/*
 * Keeps the leg a GPS steers along in step with its aircraft's flight plan. Update compares the
 * plan's change counter with the last one seen and, on a change or without a leg, builds a new
 * segment from the active waypoint to the next. The end-point getters read that one owned segment,
 * while the identifier getters read the plan afresh at each call.
 */
#include "gps/radio/gps_radio.h"

#include <algorithm>

#include "sim/navigation/flight_plan_waypoint.h"
#include "sim/vehicle/vehicle.h"

CGPSRadio::CGPSRadio(CVehicle* vehicle, STag type)
    : CRadio(vehicle, type)
{
    kindBits = kGPS;
}

CGPSRadio::~CGPSRadio() = default;

CGPSRadio& CGPSRadio::operator=(const CGPSRadio& other)
{
    if (this == &other) return *this;
    CRadio::operator=(other);
    // The leg is cloned so that each radio owns its own. lastFlightPlanChange stays the target's,
    // -1 in a fresh clone.
    waypointSegment.reset(other.waypointSegment ? other.waypointSegment->Clone() : nullptr);
    return *this;
}

CSubsystem* CGPSRadio::Clone()
{
    auto* copy = new CGPSRadio(owner, STag('gpsR'));
    *copy = *this;
    return copy;
}

const char* CGPSRadio::KeepIdent(bool (*read)(const CVehicle&, SFlightPlanWaypoint&))
{
    SFlightPlanWaypoint waypoint;
    if (!owner || !read(*owner, waypoint)) return nullptr;
    // Kept in the member because the waypoint is a local and its text would die on return.
    identText = waypoint.identifier;
    return identText.c_str();
}

const char* CGPSRadio::GetNextWaypointIdent() { return KeepIdent(&GetNextWaypoint); }

SPosition CGPSRadio::getActiveFromPosition() const
{
    return waypointSegment ? waypointSegment->GetEndPoint(0) : SPosition{};
}

SPosition CGPSRadio::getActiveToPosition() const
{
    return waypointSegment ? waypointSegment->GetEndPoint(1) : SPosition{};
}
const char* CGPSRadio::GetActiveWaypointIdent() { return KeepIdent(&GetCurrentWaypoint); }
const char* CGPSRadio::GetWaypointAfterNextIdent() { return KeepIdent(&GetWaypointAfterNext); }

// Reading uses the change up: a second call without a new edit returns 0.
int32_t CGPSRadio::FlightPlanChanged()
{
    if (!owner || !owner->GetFlightPlan()) return 0;
    const int32_t count = flightPlanChangeCount(*owner);
    if (count == lastFlightPlanChange) return 0;
    lastFlightPlanChange = count;
    return 1;
}

// ---------------------------------------------------------------- virtual GPS

CVirtualGPS::CVirtualGPS()
    : CGPSRadio(nullptr, STag('vgps'))
{
}

CVirtualGPS::CVirtualGPS(CVehicle* vehicle, STag type)
    : CGPSRadio(vehicle, type)
{
}

CVirtualGPS& CVirtualGPS::operator=(const CVirtualGPS& other)
{
    CGPSRadio::operator=(other);
    return *this;
}

CSubsystem* CVirtualGPS::Clone()
{
    auto* copy = new CVirtualGPS(owner, STag('vgps'));
    *copy = *this;
    return copy;
}

void CVirtualGPS::Update(double dt)
{
    CGPSRadio::Update(dt);
    // The counter is read at every update, so a leg just built is not built
    // again at the next one for a change it has already seen.
    const bool changed = FlightPlanChanged() != 0;
    if (waypointSegment && !changed) return;
    SFlightPlanWaypoint active;
    SFlightPlanWaypoint next;
    if (!owner || !GetCurrentWaypoint(*owner, active) || !GetNextWaypoint(*owner, next)) {
        // An old leg is dropped here, so none outlives the waypoints it joined.
        waypointSegment.reset();
        return;
    }
    SPosition nearEnd = active.position;
    SPosition farEnd = next.position;
    // A waypoint at 500 feet planned at 1,200 gives 1,500; planned at 5,000 it gives 5,000.
    nearEnd.altitude = std::max(nearEnd.altitude + kClearance, active.plannedAltitude);
    farEnd.altitude = std::max(farEnd.altitude + kClearance, next.plannedAltitude);
    waypointSegment = std::make_unique<CSegment>(nearEnd, farEnd);
}
