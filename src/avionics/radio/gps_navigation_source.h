#pragma once
// What the displays and the moving maps of the avionics read from a GPS
// receiver. The receivers live in a library above the avionics, so a display
// takes the radio behind CVehicle::GetRadio(32, unit) and dynamic_casts it to
// this interface.
#include <cstdint>

#include "foundation/geodesy/position.h"

class CSegment;

class CGPSNavigationSource {
public:
    // How the receiver is navigating.
    enum ENavigationMode : int32_t { kDirectTo = 0, kFlightPlan = 1, kNoNavigation = 2 };

    virtual ~CGPSNavigationSource() = default;

    // The active leg, from the active "from" point to the active "to"
    // point; null when there is none.
    virtual CSegment* GetActiveSegment() const = 0;
    // The identifier of the flight plan's waypoint after the active one;
    // null without a plan or without such a waypoint.
    virtual const char* GetNextWaypointIdent() = 0;
    // kDirectTo, kFlightPlan or kNoNavigation.
    virtual int32_t getNavigationMode() const = 0;
    // The ends of the active leg.
    virtual SPosition getActiveFromPosition() const = 0;
    virtual SPosition getActiveToPosition() const = 0;
};
