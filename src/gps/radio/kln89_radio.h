#pragma once
// CKLN89GPSRadio ('gpsr'): the KLN 89 panel GPS. This part holds its
// navigation services, which its pages and fields call: the active to- and
// from-waypoints and their leg, tracks, bearings, distances and time en
// route, the unit settings with their factors, the time-zone table and the
// abbreviation of place names.
//
// Internal units: distances in feet, speeds in feet per second, angles in
// degrees (courses and bearings magnetic unless said otherwise).
#include <cstdint>
#include <string>

#include "foundation/geodesy/position.h"
#include "gps/radio/gps_radio.h"

class CKLN89GPSRadio : public CGPSRadio {
public:
    // Waypoint types of the active waypoints.
    enum EWaypointType : int32_t {
        kPresentPosition = 0,  // the from-point of a direct-to
        kAirport = 1,          // also a flight-plan waypoint of its own
        kVOR = 2,
        kNDB = 3,
        kOtherNavaid = 5,      // also the reference point of OBS mode
        WAYPOINT_TYPE_NONE = 6,
    };
    static constexpr int32_t BARO_UNITS_COUNT = 3;
    static constexpr int32_t ALT_APT_UNITS_COUNT = 2;
    static constexpr int32_t DIST_VEL_UNITS_COUNT = 2;
    static constexpr int32_t LIQUID_UNITS_COUNT = 5;
    static constexpr int32_t kTimeZoneCount = 20;

    static constexpr double kFeetPerNauticalMile = 6076.0;
    static constexpr double kMetresPerFoot = 0.3048;
    static constexpr double kFeetPerSecondPerKnot = 1.689;
    static constexpr double kPoundsPerGallon = 6.0;
    static constexpr double kGallonsPerImperialGallon = 1.201;
    static constexpr double kGallonsPerLitre = 0.26417;
    static constexpr double kPoundsPerKilogram = 2.205;

    // A waypoint the receiver flies from or to.
    struct SActiveWaypoint {
        std::string ident;
        SPosition position;
        double magVar = 0.0;  // degrees
        int32_t type = WAYPOINT_TYPE_NONE;
    };

    explicit CKLN89GPSRadio(CVehicle* vehicle = nullptr);
    CKLN89GPSRadio& operator=(const CKLN89GPSRadio& other);
    CSubsystem* Clone() override;
    STag GetTypeTag() const override { return STag('gpsr'); }

    // ---- active waypoints and leg
    // A null position is reported and changes nothing.
    void setActiveToWaypoint(const char* ident, const SPosition* position, double magVar, int32_t type);
    void setActiveFromWaypoint(const char* ident, const SPosition* position, double magVar, int32_t type);
    int32_t getActiveToWaypointType() const { return activeTo.type; }
    int32_t getActiveFromWaypointType() const { return activeFrom.type; }
    const SActiveWaypoint& getActiveTo() const { return activeTo; }
    const SActiveWaypoint& getActiveFrom() const { return activeFrom; }
    // The aircraft's present position with its magnetic variation, type 0.
    void setActiveFromPresentPosition();
    // The leg from activeFrom to activeTo; raises "Unable to allocate
    // waypointSegment." when it cannot be made.
    void rebuildWaypointSegment();
    // Mode 2 (none) also drops the leg.
    void setNavigationMode(int32_t mode);
    int32_t getNavigationMode() const override { return navigationMode; }
    SPosition getActiveFromPosition() const override { return activeFrom.position; }
    SPosition getActiveToPosition() const override { return activeTo.position; }

    // ---- the flight plan
    // Its number of waypoints, 0 without a plan; a plan to fly has two or
    // more.
    int32_t getFlightPlanWaypointCount() const;
    bool hasFlightPlan() const { return getFlightPlanWaypointCount() > 1; }
    // Direct-to: the active to-waypoint; flight plan: the plan's last
    // waypoint; else empty (and a zero position, reported).
    std::string getDestinationIdent() const;
    SPosition getDestinationPosition() const;

    // ---- the aircraft
    // Its position, or the origin without an aircraft.
    SPosition presentPosition() const;
    // Its true airspeed, ft/s; 0 without an aircraft.
    float trueAirspeed() const;
    static float vehicleMagneticVariation(const CVehicle* vehicle);
    // Magnetic bearing from the aircraft to a position (with the position's
    // variation), from a position to the aircraft (with the aircraft's),
    // and the distance to it (ft).
    float getBearingTo(const SPosition& position) const;
    float getBearingFrom(const SPosition& position) const;
    float getDistanceTo(const SPosition& position) const;
    // Less than 36 s to the active to-waypoint at a speed above 1 ft/s;
    // never without navigation.
    bool isWaypointAlert() const;

    // ---- bearings, distances, tracks
    static float bearingBetween(const SPosition& from, const SPosition& to, double magVar);
    static float reverseBearingBetween(const SPosition& from, const SPosition& to, double magVar);
    static float distanceBetween(const SPosition& a, const SPosition& b);
    virtual float magneticVariationAt(const SPosition& position) const;
    // Whole degrees magnetic of the leg from one point to the other (0 to
    // 359). A course a hair short of a whole degree, as the geodesy gives
    // for a due-north leg, counts as that degree.
    int32_t getDesiredTrack(const SPosition& from, const SPosition& to) const;
    // The same for the active leg, 0 without one.
    int32_t getSegmentTrack() const;

    // ---- time en route
    // Seconds from one point to the other at a speed (ft/s), split into
    // days, hours and minutes (with extra minutes added); 0 at a speed of
    // 0 or less.
    static float computeETE(const SPosition& from, const SPosition& to, float speed, int32_t& days, int32_t& hours,
                            int32_t& minutes, float extraMinutes);
    // "hh:mm", or "-:--" at 30 knots or less and from a day on.
    static std::string formatETE(const SPosition& from, const SPosition& to, float speed, float extraMinutes = 0.0F);

    // ---- units; an out-of-range setting is reported and gives "" or 1
    int32_t baroUnits = 0;
    int32_t altAptUnits = 0;
    int32_t distVelUnits = 0;
    int32_t liquidUnits = 0;
    const char* getDistanceUnitsText() const;
    float getDistanceFactor() const;
    const char* getVelocityUnitsText() const;
    float getVelocityFactor() const;
    const char* getAltitudeUnitsText() const;
    float getAltitudeFactor() const;
    const char* getBaroUnitsText() const;
    float getBaroFactor() const;
    const char* getLiquidUnitsText() const;
    float getLiquidFactor() const;
    float getLiquidToPounds() const;

    // ---- time zones, 0 to 19; outside them reported, "" or 0
    static const char* getTimeZoneAbbreviation(int32_t zone);
    static std::string getTimeZoneName(int32_t zone);
    static float getTimeZoneOffset(int32_t zone);
    static float longitudeZoneOffset(double longitudeDegrees);
    static float longitudeZoneOffsetWrapped(double longitudeDegrees);

    // "Fort Worth International" -> "FT WRTH INTL": the usual words of
    // place names shortened, "Greater" and "The" dropped.
    static std::string abbreviateName(const std::string& name);

protected:
    int32_t navigationMode = kNoNavigation;
    SActiveWaypoint activeTo;
    SActiveWaypoint activeFrom;
    int32_t obsCourse = 0;

private:
    // True when the setting lies in [0, count); else reported with text.
    static bool unitInRange(int32_t value, int32_t count, const char* text);
};
