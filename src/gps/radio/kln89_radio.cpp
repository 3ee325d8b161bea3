/*
 * Holds the receiver's navigation state and the arithmetic behind its pages. The setters store the
 * two active waypoints, rebuildWaypointSegment joins them into the owned leg, and the navigation
 * mode decides whether that leg is kept and what counts as the destination. The readouts take
 * position, airspeed and fuel from the aircraft at each call. They work in feet, seconds and
 * pounds, and a page multiplies by the factor of the chosen unit, so a change of units alters no
 * stored navigation value. Bearings and tracks are magnetic, in degrees.
 */
#include "gps/radio/kln89_radio.h"

#include <cmath>
#include <cstdio>
#include <new>
#include <numbers>
#include <sstream>

#include "foundation/errors/vrk_exception.h"
#include "foundation/math/math_util.h"
#include "foundation/math/units.h"
#include "gps/pages/gps_page_nav.h"
#include "gps/radio/gps_check.h"
#include "sim/navigation/flight_plan_waypoint.h"
#include "sim/vehicle/vehicle.h"
#include "systems/fuel/fuel_computer.h"

namespace {

// A course this far below a whole degree counts as that degree: the geodesy
// gives a due-north leg a course about 1e-4 degrees short of 360.
constexpr double kTrackTolerance = 0.01;

// The waypoint alert comes this many seconds before the waypoint.
constexpr float kWaypointAlertSeconds = 36.0F;

// Whole degrees 0 to 359 of a course in degrees.
int32_t wholeTrack(double degrees)
{
    // Truncates after adding the tolerance: 359.9999 becomes 360.0099, is cut to 360 and comes out
    // as 0 by the remainder, while 89.5 stays 89.
    const double wrapped = WrapDegrees360(degrees) + kTrackTolerance;
    return static_cast<int32_t>(wrapped) % 360;
}

// The offset is in hours to add to UTC, negative to the west. Leading blanks in a name are part of
// the text.
struct STimeZone {
    const char* abbreviation;
    const char* name;
    float offset;
};

// The local zone's name is formatted from its offset.
constexpr int32_t kLocalZone = 19;
// The zone number is the index into this table, so rows cannot be moved freely: kLocalZone must
// stay the index of the LCL row. That row's name is a pattern; getTimeZoneName formats its own
// copy of it.
constexpr STimeZone kTimeZones[CKLN89GPSRadio::kTimeZoneCount] = {
    { "UTC", "Cord Univers/Z", 0 },   { "GST", "Greenland Std", -3 },  { "GDT", "Greenland Day", -2 },
    { "ATS", " Atlantic Std", -4 },   { "ATD", " Atlantic Day", -3 },  { "EST", " Eastern Std", -5 },
    { "EDT", " Eastern Day", -4 },    { "CST", " Central Std", -6 },   { "CDT", " Central Day", -5 },
    { "MST", " Mountain Std", -7 },   { "MDT", " Mountain Day", -6 },  { "PST", " Pacific Std", -8 },
    { "PDT", " Pacific Day", -7 },    { "AKS", "  Alaska Std", -9 },   { "AKD", "  Alaska Day", -8 },
    { "HAS", "  Hawaii Std", -10 },   { "HAD", "  Hawaii Day", -9 },   { "SST", "  Samoa Std", -11 },
    { "SDT", "  Samoa Day", -10 },    { "LCL", "Local=UTC+%02d:%02d", 0 },
};

// Each zone getter calls this before it indexes the table. A bad number is reported, and the
// getter then returns an empty text or 0.
bool zoneInRange(int32_t zone)
{
    if (zone >= 0 && zone < CKLN89GPSRadio::kTimeZoneCount) return true;
    GPS_REPORT("zone >= 0 && zone < TIME_ZONE_COUNT");
    return false;
}

struct SAbbreviation {
    const char* word;
    const char* shortForm;  // null: the word is dropped
};

// Whole words are compared, so "Northwest" is not caught by the row for "North", and the order of
// the rows does not matter.
constexpr SAbbreviation kAbbreviations[] = {
    { "North", "N" },        { "South", "S" },       { "East", "E" },        { "West", "W" },
    { "Northwest", "NW" },   { "Northeast", "NE" },  { "Southwest", "SW" },  { "Southeast", "SE" },
    { "Point", "PT" },       { "Port", "PT" },       { "Fort", "FT" },       { "Saint", "ST" },
    { "General", "GEN" },    { "International", "INTL" }, { "Regional", "REGL" }, { "Worth", "WRTH" },
    { "Greater", nullptr },  { "The", nullptr },
};

bool sameIgnoringCase(const std::string& a, const char* b)
{
    size_t i = 0;
    for (; i < a.size() && b[i]; ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    // Both texts must end together: "Ports" against "Port" stops at the fourth character with one
    // left over and fails.
    return i == a.size() && b[i] == '\0';
}

} // namespace

// ---------------------------------------------------------------- active waypoints

namespace {

// A waypoint without a position is reported and changes nothing.
void setWaypoint(CKLN89GPSRadio::SActiveWaypoint& waypoint, const char* ident, const SPosition* position,
                 double magVar, int32_t type)
{
    if (!position) {
        GPS_REPORT("position != NULL");
        return;
    }
    // The new value is complete before it is assigned, so ident and position may point into the
    // waypoint being replaced. A null identifier is stored as an empty one.
    waypoint = CKLN89GPSRadio::SActiveWaypoint { ident ? ident : "", *position, magVar, type };
}

} // namespace

void CKLN89GPSRadio::setActiveToWaypoint(const char* ident, const SPosition* position, double magVar, int32_t type)
{
    setWaypoint(activeTo, ident, position, magVar, type);
    // Without a position nothing was stored, so the NAV page has no new leg to react to.
    if (!position) return;
    // NAV 2 measures from the VOR nearest the aircraft; a new leg is the
    // moment to look again.
    if (auto* nav = dynamic_cast<CGPSPageNAV*>(pages[kPageNAV - 1].get())) nav->RefreshReference();
}

void CKLN89GPSRadio::setActiveFromWaypoint(const char* ident, const SPosition* position, double magVar, int32_t type)
{
    setWaypoint(activeFrom, ident, position, magVar, type);
}

void CKLN89GPSRadio::setActiveFromPresentPosition()
{
    // Without an aircraft the default position and a variation of 0 are used. The pointer passed
    // on is never null, so the "from" waypoint is always replaced.
    const SPosition here = owner ? owner->GetPosition() : SPosition();
    setActiveFromWaypoint("", &here, owner ? owner->GetMagneticVariation() : 0.0, kPresentPosition);
}

// Call this after setting both ends, since the setters do not build the leg. A missing end is
// reported, but the leg is still made from the positions held.
void CKLN89GPSRadio::rebuildWaypointSegment()
{
    if (getActiveToWaypointType() == WAYPOINT_TYPE_NONE) {
        GPS_REPORT("getActiveToWaypointType() != WAYPOINT_TYPE_NONE");
    }
    if (getActiveFromWaypointType() == WAYPOINT_TYPE_NONE) {
        GPS_REPORT("getActiveFromWaypointType() != WAYPOINT_TYPE_NONE");
    }
    // The old leg is freed here, so a pointer got from GetActiveSegment before this call must not
    // be used after it.
    waypointSegment.reset();
    waypointSegment.reset(new (std::nothrow) CSegment(activeFrom.position, activeTo.position));
    // The non-throwing new gives null on failure, which becomes the program's own error; the
    // receiver then has no leg.
    if (!waypointSegment) VRK_RAISE("Unable to allocate waypointSegment.", gMsgUnexpectedError);
}

void CKLN89GPSRadio::setNavigationMode(int32_t mode)
{
    navigationMode = mode;
    // Only leaving navigation drops the leg. Switching to another mode neither builds nor replaces
    // it.
    if (mode == kNoNavigation) waypointSegment.reset();
}

// ---------------------------------------------------------------- the flight plan

int32_t CKLN89GPSRadio::getFlightPlanWaypointCount() const { return owner ? flightPlanWaypointCount(*owner) : 0; }

std::string CKLN89GPSRadio::getDestinationIdent() const
{
    if (navigationMode == kDirectTo) return activeTo.ident;
    SFlightPlanWaypoint last;
    // The mode and the plan are tested before the aircraft is dereferenced; keep that order.
    if (navigationMode == kFlightPlan && hasFlightPlan() && GetLastWaypoint(*owner, last)) return last.identifier;
    return "";
}

SPosition CKLN89GPSRadio::getDestinationPosition() const
{
    if (navigationMode == kDirectTo) return activeTo.position;
    SFlightPlanWaypoint last;
    if (navigationMode == kFlightPlan && hasFlightPlan() && GetLastWaypoint(*owner, last)) return last.position;
    // With no destination the default position is returned, which looks like a real place to a
    // caller. The report is the only sign of it.
    GPS_REPORT("getDestinationPosition: no destination");
    return SPosition();
}

// ---------------------------------------------------------------- the aircraft

SPosition CKLN89GPSRadio::presentPosition() const { return owner ? owner->GetPosition() : SPosition(); }

float CKLN89GPSRadio::trueAirspeed() const
{
    // The length of the velocity through the air, in feet a second, so it is never negative.
    return owner ? static_cast<float>(owner->GetBodyAirVelocity().Length()) : 0.0F;
}

float CKLN89GPSRadio::vehicleMagneticVariation(const CVehicle* vehicle)
{
    return vehicle ? static_cast<float>(vehicle->GetMagneticVariation()) : 0.0F;
}

float CKLN89GPSRadio::getBearingTo(const SPosition& position) const
{
    // A bearing to a place uses the variation at that place, whereas getBearingFrom uses the
    // aircraft's.
    return bearingBetween(presentPosition(), position, magneticVariationAt(position));
}

float CKLN89GPSRadio::getBearingFrom(const SPosition& position) const
{
    // This is the direction from the place to the aircraft, as on a radial, because
    // reverseBearingBetween swaps the ends.
    return reverseBearingBetween(presentPosition(), position, vehicleMagneticVariation(owner));
}

float CKLN89GPSRadio::getDistanceTo(const SPosition& position) const
{
    return distanceBetween(presentPosition(), position);
}

bool CKLN89GPSRadio::isWaypointAlert() const
{
    if (navigationMode == kNoNavigation) return false;
    SPosition here = presentPosition();
    SPosition there = activeTo.position;
    // Both altitudes are cleared so that height does not lengthen the distance and delay the
    // alert.
    here.altitude = 0.0;
    there.altitude = 0.0;
    const float speed = trueAirspeed();
    int32_t days = 0;
    int32_t hours = 0;
    int32_t minutes = 0;
    const float seconds = computeETE(here, there, speed, days, hours, minutes, 0.0F);
    // At 300 feet a second, 10,000 feet is 33.3 seconds and alerts, while 12,000 feet is 40 and
    // does not. The speed test is needed because computeETE returns 0 seconds for a standing
    // aircraft, which would otherwise pass as near.
    return seconds < kWaypointAlertSeconds && speed > 1.0F;
}

// ---------------------------------------------------------------- bearings, tracks

float CKLN89GPSRadio::bearingBetween(const SPosition& from, const SPosition& to, double magVar)
{
    // Easterly variation is subtracted and the result wrapped: 5 degrees true with 15 of variation
    // gives -10, hence 350.
    return static_cast<float>(WrapDegrees360(from.BearingTo(to) * kDegreesPerRadian - magVar));
}

float CKLN89GPSRadio::reverseBearingBetween(const SPosition& from, const SPosition& to, double magVar)
{
    return bearingBetween(to, from, magVar);
}

float CKLN89GPSRadio::distanceBetween(const SPosition& a, const SPosition& b)
{
    return static_cast<float>(a.DistanceTo(b));
}

float CKLN89GPSRadio::magneticVariationAt(const SPosition& position) const
{
    return static_cast<float>(position.GetMagneticVariation());
}

int32_t CKLN89GPSRadio::getDesiredTrack(const SPosition& from, const SPosition& to) const
{
    const CSegment leg(from, to);
    // The variation is taken at the far end, as in getSegmentTrack, so a planned leg and the
    // active one show the same track for the same ends.
    return wholeTrack(leg.GetHeading() * kDegreesPerRadian - magneticVariationAt(to));
}

int32_t CKLN89GPSRadio::getSegmentTrack() const
{
    // Without a leg the result is 0, which is also the track due north, so a caller has to know
    // whether there is a leg.
    if (!waypointSegment) return 0;
    return wholeTrack(waypointSegment->GetHeading() * kDegreesPerRadian -
                      magneticVariationAt(waypointSegment->GetEndPoint(1)));
}

// ---------------------------------------------------------------- time en route

float CKLN89GPSRadio::computeETE(const SPosition& from, const SPosition& to, float speed, int32_t& days,
                                 int32_t& hours, int32_t& minutes, float extraMinutes)
{
    days = hours = minutes = 0;
    // Written as a negation so that a speed that is not a number is refused as well. The three
    // parts are already 0 by then.
    if (!(speed > 0.0F)) return 0.0F;
    const float seconds = distanceBetween(from, to) / speed;
    // The extra minutes go into the days, hours and minutes only, not into the seconds returned. A
    // total of 1,530 minutes gives 30 minutes, leaving 1,500; that is 25 hours, wrapped to 1,
    // leaving 1,440, which is 1 day.
    double total = seconds / 60.0 + extraMinutes;
    minutes = static_cast<int32_t>(std::fmod(std::trunc(total), 60.0));
    total -= minutes;
    hours = static_cast<int32_t>(std::fmod(std::trunc(total / 60.0), 24.0));
    total -= hours * 60.0;
    days = static_cast<int32_t>(std::trunc(total / 1440.0));
    return seconds;
}

std::string CKLN89GPSRadio::formatETE(const SPosition& from, const SPosition& to, float speed, float extraMinutes)
{
    int32_t days = 0;
    int32_t hours = 0;
    int32_t minutes = 0;
    computeETE(from, to, speed, days, hours, minutes, extraMinutes);
    // The speed is turned from feet a second into knots first. At 30 knots or less, or from a full
    // day upwards, dashes are shown, since two digits of hours cannot tell the days.
    if (!(speed * (1.0 / kFeetPerSecondPerKnot) > 30.0) || hours >= 24 || days > 0) return "-:--";
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d", hours, minutes);
    return text;
}

// ---------------------------------------------------------------- units

bool CKLN89GPSRadio::unitInRange(int32_t value, int32_t count, const char* text)
{
    if (value >= 0 && value < count) return true;
    GPS_REPORT(text);
    return false;
}

// A macro because it spells the member and the limit into the report text. Every getter below
// tests the setting with it before indexing its table; an invalid one gives an empty text or a
// factor of 1.
#define ZAV_UNIT_CHECK(member, count) unitInRange(member, count, #member " >= 0 && " #member " < " #count)

const char* CKLN89GPSRadio::getDistanceUnitsText() const
{
    static constexpr const char* kTexts[] = { "nm", "km" };
    return ZAV_UNIT_CHECK(distVelUnits, DIST_VEL_UNITS_COUNT) ? kTexts[distVelUnits] : "";
}

float CKLN89GPSRadio::getDistanceFactor() const
{
    // Multiplies feet. The rows must stay in the order of the texts in getDistanceUnitsText, since
    // one setting indexes both.
    const double factors[] = { 1.0 / kFeetPerNauticalMile, kMetresPerFoot / 1000.0 };
    return ZAV_UNIT_CHECK(distVelUnits, DIST_VEL_UNITS_COUNT) ? static_cast<float>(factors[distVelUnits]) : 1.0F;
}

// ";<" are two font cells that together read as km/h.
const char* CKLN89GPSRadio::getVelocityUnitsText() const
{
    static constexpr const char* kTexts[] = { "kt", ";<" };
    return ZAV_UNIT_CHECK(distVelUnits, DIST_VEL_UNITS_COUNT) ? kTexts[distVelUnits] : "";
}

float CKLN89GPSRadio::getVelocityFactor() const
{
    // Multiplies feet a second: 100 gives about 59 knots or 110 km/h.
    const double factors[] = { 1.0 / kFeetPerSecondPerKnot, kMetresPerFoot / 1000.0 * 3600.0 };
    return ZAV_UNIT_CHECK(distVelUnits, DIST_VEL_UNITS_COUNT) ? static_cast<float>(factors[distVelUnits]) : 1.0F;
}

const char* CKLN89GPSRadio::getAltitudeUnitsText() const
{
    // The blank after the m keeps both texts two cells wide, so the readout does not shift with
    // the unit.
    static constexpr const char* kTexts[] = { "ft", "m " };
    return ZAV_UNIT_CHECK(altAptUnits, ALT_APT_UNITS_COUNT) ? kTexts[altAptUnits] : "";
}

float CKLN89GPSRadio::getAltitudeFactor() const
{
    const double factors[] = { 1.0, kMetresPerFoot };
    return ZAV_UNIT_CHECK(altAptUnits, ALT_APT_UNITS_COUNT) ? static_cast<float>(factors[altAptUnits]) : 1.0F;
}

const char* CKLN89GPSRadio::getBaroUnitsText() const
{
    static constexpr const char* kTexts[] = { "\"", "mB", "hP" };
    return ZAV_UNIT_CHECK(baroUnits, BARO_UNITS_COUNT) ? kTexts[baroUnits] : "";
}

float CKLN89GPSRadio::getBaroFactor() const
{
    ZAV_UNIT_CHECK(baroUnits, BARO_UNITS_COUNT);
    return 1.0F;
}

const char* CKLN89GPSRadio::getLiquidUnitsText() const
{
    static constexpr const char* kTexts[] = { "GAL", " LB", "IMP", "  L", " KG" };
    return ZAV_UNIT_CHECK(liquidUnits, LIQUID_UNITS_COUNT) ? kTexts[liquidUnits] : "";
}

float CKLN89GPSRadio::getLiquidFactor() const
{
    // Multiplies pounds into the shown unit, by way of US gallons for the two other volumes. The
    // order is that of the texts above.
    const double factors[] = { 1.0 / kPoundsPerGallon, 1.0, (1.0 / kGallonsPerImperialGallon) / kPoundsPerGallon,
                               (1.0 / kGallonsPerLitre) / kPoundsPerGallon, 1.0 / kPoundsPerKilogram };
    return ZAV_UNIT_CHECK(liquidUnits, LIQUID_UNITS_COUNT) ? static_cast<float>(factors[liquidUnits]) : 1.0F;
}

float CKLN89GPSRadio::getLiquidToPounds() const
{
    // The opposite direction, from an amount entered in the chosen unit to pounds: 10 imperial
    // gallons are 72.06 pounds, 10 litres 15.85.
    const double factors[] = { kPoundsPerGallon, 1.0, 7.206, 1.58502, kPoundsPerKilogram };
    return ZAV_UNIT_CHECK(liquidUnits, LIQUID_UNITS_COUNT) ? static_cast<float>(factors[liquidUnits]) : 1.0F;
}

#undef ZAV_UNIT_CHECK

// ---------------------------------------------------------------- time zones

const char* CKLN89GPSRadio::getTimeZoneAbbreviation(int32_t zone)
{
    return zoneInRange(zone) ? kTimeZones[zone].abbreviation : "";
}

std::string CKLN89GPSRadio::getTimeZoneName(int32_t zone)
{
    if (!zoneInRange(zone)) return "";
    if (zone != kLocalZone) return kTimeZones[zone].name;
    const float offset = kTimeZones[zone].offset;
    const auto wholeHours = static_cast<int32_t>(std::floor(offset));
    const auto minutes = static_cast<int32_t>((offset - static_cast<float>(wholeHours)) / 100.0F * 60.0F);
    char text[32];
    std::snprintf(text, sizeof text, "Local=UTC+%02d:%02d", wholeHours, minutes);
    return text;
}

float CKLN89GPSRadio::getTimeZoneOffset(int32_t zone) { return zoneInRange(zone) ? kTimeZones[zone].offset : 0.0F; }

float CKLN89GPSRadio::longitudeZoneOffset(double longitudeDegrees)
{
    // Expects the longitude counted eastward from 0 to 360, and gives hours at 15 degrees each:
    // 240 gives -8. The fraction is kept, so this is not a legal time zone.
    return static_cast<float>(-((360.0 - longitudeDegrees) / 15.0));
}

float CKLN89GPSRadio::longitudeZoneOffsetWrapped(double longitudeDegrees)
{
    double a = (360.0 - longitudeDegrees) / 15.0 - 1.0;
    // Adds whole days until the value is no longer negative. Longitude 240 gives 8 - 1 = 7 and
    // returns -7; longitude 350 gives about -0.33, becomes 23.67 and returns -23.67.
    if (a < 0.0) a += 24.0 * std::ceil(-a / 24.0);
    return static_cast<float>(-a);
}

// ---------------------------------------------------------------- names

std::string CKLN89GPSRadio::abbreviateName(const std::string& name)
{
    // Reading by words also folds runs of blanks into one. "The Fort Worth International" becomes
    // " FT WRTH INTL", with the blank of the dropped first word in front.
    std::istringstream words(name);
    std::string word;
    std::string out;
    bool first = true;
    while (words >> word) {
        // Every word but the last is followed by a blank, a dropped one too.
        if (!first) out += ' ';
        first = false;
        // Points into word unless the table has an entry, so it must be used before the next word
        // is read. Words not in the table keep their spelling.
        const char* replacement = word.c_str();
        for (const SAbbreviation& entry : kAbbreviations) {
            if (sameIgnoringCase(word, entry.word)) {
                replacement = entry.shortForm ? entry.shortForm : "";
                break;
            }
        }
        out += replacement;
    }
    return out;
}

// ---------------------------------------------------------------- fuel

float CKLN89GPSRadio::getFuelFlow() const
{
    // Without a fuel computer this and the next two readouts are 0, and the endurance and range
    // built on them are 0 as well.
    return fuelManagement ? static_cast<float>(fuelManagement->GetFuelFlow()) : 0.0F;
}

float CKLN89GPSRadio::getFuelOnBoard() const
{
    return fuelManagement ? static_cast<float>(fuelManagement->GetFuelRemaining()) : 0.0F;
}

float CKLN89GPSRadio::getDistancePerPound() const
{
    return fuelManagement ? static_cast<float>(fuelManagement->GetEconomy()) : 0.0F;
}

// The entry is kept in the unit it was made in, so it is converted at each call: 20 imperial
// gallons are 144.12 pounds.
float CKLN89GPSRadio::getReserveFuel() const { return reserveEntry * getLiquidToPounds(); }

float CKLN89GPSRadio::getEndurance() const
{
    const float flow = getFuelFlow();
    if (!(flow > 0.0F)) return 0.0F;
    // In seconds, as the flow is in pounds a second: 300 pounds on board less 60 in reserve at
    // 0.02 gives 12,000. It turns negative once the reserve is being used, and the range with it.
    return (getFuelOnBoard() - getReserveFuel()) / flow;
}

float CKLN89GPSRadio::getRange() const { return getEndurance() * trueAirspeed(); }

float CKLN89GPSRadio::getFuelToActiveWaypoint() const
{
    if (navigationMode == kNoNavigation || activeTo.type == WAYPOINT_TYPE_NONE) return 0.0F;
    return fuelRequired(presentPosition(), activeTo.position, trueAirspeed(), getFuelFlow());
}

float CKLN89GPSRadio::fuelRequired(const SPosition& from, const SPosition& to, float speed, float flow)
{
    if (!(speed > 0.0F)) return 0.0F;
    // Feet over feet a second gives the seconds, times the flow the pounds: 60,000 feet at 200 and
    // 0.02 a second needs 6.
    return distanceBetween(from, to) / speed * flow;
}

// ---------------------------------------------------------------- calculator

namespace {

// The atmosphere functions called below take Fahrenheit while the calculator works in Celsius: 15
// becomes 59.
double fahrenheit(double celsius) { return celsius * 1.8 + 32.0; }

} // namespace

float CKLN89GPSRadio::pressureAltitude(float altitude, float baroSetting)
{
    return static_cast<float>(PressureAltitudeFromSetting(altitude, baroSetting));
}

float CKLN89GPSRadio::densityAltitude(float pressureAltitude, float temperatureC)
{
    // The temperature goes first here, the reverse of this method's own order. Both are plain
    // numbers, so the compiler would not notice a swap.
    return static_cast<float>(DensityAltitude(fahrenheit(temperatureC), pressureAltitude));
}

// Works from the values passed in alone; the trueAirspeed without arguments measures the aircraft
// instead.
float CKLN89GPSRadio::trueAirspeed(float calibratedAirspeed, float altimeterSetting, float altitude,
                                   float temperatureC)
{
    return static_cast<float>(
        TrueAirspeedFromCalibrated(calibratedAirspeed, altimeterSetting, altitude, fahrenheit(temperatureC)));
}
