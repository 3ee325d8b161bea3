#pragma once
// The waypoints of a vehicle's flight plan as its readers (the GPS
// receivers, the vector map, the navigation display) see them. The plan
// itself is the vehicle's opaque 'fplf' item; its owner fills the entry's
// reads. Without a plan, or with the reads unset, there are no waypoints.
#include <cstdint>
#include <string>

#include "foundation/geodesy/position.h"
#include "foundation/streams/tag.h"
#include "foundation/time/vrk_time.h"
#include "scenery/database/record_arrays.h"

class CVehicle;

struct SFlightPlanWaypoint {
    // 'sarw' an airport, 'snav' a navaid; any other tag a waypoint of its own.
    STag kind;
    std::string identifier;
    std::string name;
    SPosition position;
    // Feet.
    double plannedAltitude = 0.0;
    // The database record of an airport ('sarw') or navaid ('snav') waypoint.
    SAirportRecord airport = {};
    SNavaidRecord navaid = {};
    // The planned times at the waypoint (UTC).
    CVRKTime arrivalTime;
    CVRKTime departureTime;
    // The leg to the next waypoint: feet, and degrees magnetic.
    double legDistance = 0.0;
    double legMagneticCourse = 0.0;
    // What the add-ons' waypoint record carries besides: a fix's record
    // ('wywy'), the planned speed (ft/s, -1 none), the second speed and
    // altitude, the magnetic variation (degrees), the arrival extension, and
    // an airport's stop time, flag byte and runway-end text.
    SWaypointRecord fix = {};
    double speed = -1.0;
    double secondSpeed = -1.0;
    double secondAltitude = -99999.0;
    float variation = 0.0F;
    SDuration arrivalExtension;
    SDuration stopTime;
    int32_t flagByte = 0;
    std::string runwayEndText;
};

// The plan's change counter: it moves on every edit. 0 without a plan.
int32_t flightPlanChangeCount(const CVehicle& vehicle);
// The number of waypoints, 0 without a plan.
int32_t flightPlanWaypointCount(const CVehicle& vehicle);
// The index of the active waypoint (from 0), -1 when there is none.
int32_t flightPlanCurrentIndex(const CVehicle& vehicle);
// The waypoint at an index; false outside 0 ... count - 1 or without a plan.
bool flightPlanWaypointAt(const CVehicle& vehicle, int32_t index, SFlightPlanWaypoint& out);

// The active waypoint, the one after it, the one after that, and the last.
bool GetCurrentWaypoint(const CVehicle& vehicle, SFlightPlanWaypoint& out);
bool GetNextWaypoint(const CVehicle& vehicle, SFlightPlanWaypoint& out);
bool GetWaypointAfterNext(const CVehicle& vehicle, SFlightPlanWaypoint& out);
bool GetLastWaypoint(const CVehicle& vehicle, SFlightPlanWaypoint& out);
