// The KLN 89's navigation services its pages call: time en route, tracks,
// units, time zones and the shortening of place names.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>

#include "gps/radio/kln89_radio.h"
#include "gps/kln89_fakes.h"

namespace {

using gps_test::CFixedVariationGPS;
using gps_test::CountedChecks;

// SetFromRangeBearing takes its bearing in radians, while the cases below are written in degrees.
constexpr double kDegreesToRadians = std::numbers::pi / 180.0;
// The rounded mile matters to the expected texts: together with 1.689 ft/s to the knot it makes
// 250 nm at 120 kt a little shorter than 2 hours 5 minutes.
constexpr double kFeetPerNauticalMile = 6076.0;
constexpr float kFeetPerSecondPerKnot = 1.689F;

// The point a distance (nm) due north of an origin.
SPosition northOf(const SPosition& origin, double nauticalMiles)
{
    SPosition far;
    far.SetFromRangeBearing(origin, nauticalMiles * kFeetPerNauticalMile, 0.0);
    return far;
}


// The time is cut to whole minutes, not rounded, and shown as dashes for a slow aircraft or a
// flight of a day or more.
TEST(KLN89Services, TimeEnRouteText)
{
    const SPosition origin(0, 0, 0);
    struct SCase {
        const char* name;
        double knots;
        double feet;
        const char* text;
    };
    // At 120 kt, 202.68 ft/s, 250 nm take 7495 seconds, which is 2:04:54 and shows as 02:04. 2000
    // nm take 16:39:16. 3000 nm take about 89935 seconds, more than the 86400 of a day, so dashes
    // appear.
    const SCase cases[] = {
        { "30 knots or less", 29.9, kFeetPerNauticalMile, "-:--" },
        { "31 knots over a mile", 31.0, kFeetPerNauticalMile, "00:01" },
        { "120 knots, 250 nm", 120.0, 250 * kFeetPerNauticalMile, "02:04" },
        { "120 knots, 2000 nm", 120.0, 2000 * kFeetPerNauticalMile, "16:39" },
        { "a day or more", 120.0, 3000 * kFeetPerNauticalMile, "-:--" },
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        const SPosition to = northOf(origin, c.feet / kFeetPerNauticalMile);
        const float speed = static_cast<float>(c.knots) * kFeetPerSecondPerKnot;
        EXPECT_EQ(CKLN89GPSRadio::formatETE(origin, to, speed), c.text);
    }
    // Starting at -1 shows whether the call writes its results.
    int32_t days = -1;
    int32_t hours = -1;
    int32_t minutes = -1;
    const float seconds = CKLN89GPSRadio::computeETE(origin, northOf(origin, 1.0), 31.0F * kFeetPerSecondPerKnot,
                                                     days, hours, minutes, 0.0F);
    // 6076 ft at 31 * 1.689 = 52.36 ft/s take 116.04 seconds, which is one whole minute.
    EXPECT_NEAR(seconds, 116.04, 0.05);
    EXPECT_EQ(minutes, 1);
    // Standing still: no time at all, whatever the distance.
    EXPECT_EQ(CKLN89GPSRadio::computeETE(origin, northOf(origin, 10.0), 0.0F, days, hours, minutes, 5.0F), 0.0F);
    // The minutes still held 1 from the call before, so the results are cleared even when there is
    // no time to give.
    EXPECT_EQ(days + hours + minutes, 0);
}


// The track is the true course less the east variation, cut to whole degrees. Plain cutting would
// turn 349.999 into 349, and plain rounding would turn 359.9 into 360; the cases here rule out
// both.
TEST(KLN89Services, DesiredTrackOfDueNorthLegs)
{
    const CFixedVariationGPS gps(10.0F);
    // A due-north leg's course comes out a hair short of 360 degrees; it
    // still shows as 350 with 10 degrees east variation.
    for (double latitude : { 0.0, 37.6, 50.0, -45.0 }) {
        for (double miles : { 1.0, 30.0 }) {
            SCOPED_TRACE(testing::Message() << latitude << " deg, " << miles << " nm");
            const SPosition from(latitude * 3600.0, 0.0, 0.0);
            EXPECT_EQ(gps.getDesiredTrack(from, northOf(from, miles)), 350);
        }
    }
    // A course a tenth of a degree short of north stays 359.
    const CFixedVariationGPS noVariation(0.0F);
    const SPosition from(37.6 * 3600.0, 0.0, 0.0);
    SPosition to;
    to.SetFromRangeBearing(from, 30.0 * kFeetPerNauticalMile, 359.9 * kDegreesToRadians);
    // 359.9 is short of north by more than a rounding error, so it must not be lifted to 360.
    EXPECT_EQ(noVariation.getDesiredTrack(from, to), 359);
    // Due east: 90 less the variation.
    SPosition east;
    east.SetFromRangeBearing(SPosition(0, 0, 0), 30.0 * kFeetPerNauticalMile, 90.0 * kDegreesToRadians);
    EXPECT_EQ(gps.getDesiredTrack(SPosition(0, 0, 0), east), 80);
}

// The segment track is 0 until a leg exists, follows the leg once it has been built, and is 0
// again when navigation ends.
TEST(KLN89Services, SegmentTrackFollowsTheActiveLeg)
{
    CFixedVariationGPS gps(10.0F);
    EXPECT_EQ(gps.getSegmentTrack(), 0);
    const SPosition from(37.6 * 3600.0, 0.0, 0.0);
    const SPosition to = northOf(from, 30.0);
    gps.setActiveFromWaypoint("AAA", &from, 10.0, CKLN89GPSRadio::kAirport);
    gps.setActiveToWaypoint("BBB", &to, 10.0, CKLN89GPSRadio::kVOR);
    // Called once both waypoints are set, as the leg runs between the two.
    gps.rebuildWaypointSegment();
    ASSERT_NE(gps.GetActiveSegment(), nullptr);
    EXPECT_EQ(gps.getSegmentTrack(), 350);
    // No navigation: the leg goes.
    gps.setNavigationMode(CKLN89GPSRadio::kNoNavigation);
    EXPECT_EQ(gps.GetActiveSegment(), nullptr);
    EXPECT_EQ(gps.getSegmentTrack(), 0);
}

// A waypoint without a position is refused as a whole and reported once: its type stays NONE
// although a type was passed in.
TEST(KLN89Services, NullPositionChangesNothing)
{
    CountedChecks checks;
    CKLN89GPSRadio gps;
    gps.setActiveToWaypoint("AAA", nullptr, 3.0, CKLN89GPSRadio::kAirport);
    gps.setActiveFromWaypoint("AAA", nullptr, 3.0, CKLN89GPSRadio::kAirport);
    EXPECT_EQ(CountedChecks::counted, 2);
    EXPECT_EQ(gps.getActiveToWaypointType(), CKLN89GPSRadio::WAYPOINT_TYPE_NONE);
    EXPECT_EQ(gps.getActiveFromWaypointType(), CKLN89GPSRadio::WAYPOINT_TYPE_NONE);
}

// A unit's number is its index in the tables below, so a new unit needs a row at the same place.
// The loops run to the receiver's own counts and would read past a table that is too short.
TEST(KLN89Services, UnitTextsAndFactors)
{
    CKLN89GPSRadio gps;
    struct SLiquid {
        const char* text;
        float factor;
        float toPounds;
    };
    // The receiver keeps fuel in pounds. The first number turns pounds into the unit and the
    // second turns the unit back into pounds, so their product is 1: 0.1387732 * 7.206 for IMP.
    const SLiquid liquids[] = {
        { "GAL", 1.0F / 6.0F, 6.0F },
        { " LB", 1.0F, 1.0F },
        { "IMP", 0.1387732F, 7.206F },
        { "  L", 0.6309069F, 1.58502F },
        { " KG", 0.4535147F, 2.205F },
    };
    for (int32_t unit = 0; unit < CKLN89GPSRadio::LIQUID_UNITS_COUNT; ++unit) {
        SCOPED_TRACE(unit);
        gps.liquidUnits = unit;
        EXPECT_STREQ(gps.getLiquidUnitsText(), liquids[unit].text);
        EXPECT_NEAR(gps.getLiquidFactor(), liquids[unit].factor, 1e-6);
        EXPECT_NEAR(gps.getLiquidToPounds(), liquids[unit].toPounds, 1e-5);
    }
    struct SDistance {
        const char* distance;
        const char* velocity;
        float distanceFactor;
        float velocityFactor;
    };
    // The factors start from feet and feet per second. A foot per second is 0.3048 * 3.6 = 1.09728
    // km/h, and 1 / 1.689 = 0.5920663 kt.
    const SDistance distances[] = {
        { "nm", "kt", 1.0F / 6076.0F, 0.5920663F },
        { "km", ";<", 0.0003048F, 1.09728F },
    };
    for (int32_t unit = 0; unit < CKLN89GPSRadio::DIST_VEL_UNITS_COUNT; ++unit) {
        SCOPED_TRACE(unit);
        gps.distVelUnits = unit;
        EXPECT_STREQ(gps.getDistanceUnitsText(), distances[unit].distance);
        EXPECT_STREQ(gps.getVelocityUnitsText(), distances[unit].velocity);
        EXPECT_NEAR(gps.getDistanceFactor(), distances[unit].distanceFactor, 1e-9);
        EXPECT_NEAR(gps.getVelocityFactor(), distances[unit].velocityFactor, 1e-6);
    }
    const char* baro[] = { "\"", "mB", "hP" };
    for (int32_t unit = 0; unit < CKLN89GPSRadio::BARO_UNITS_COUNT; ++unit) {
        gps.baroUnits = unit;
        EXPECT_STREQ(gps.getBaroUnitsText(), baro[unit]);
        // The factor is 1 for each pressure unit; only the text changes with the setting.
        EXPECT_EQ(gps.getBaroFactor(), 1.0F);
    }
    gps.altAptUnits = 1;
    EXPECT_STREQ(gps.getAltitudeUnitsText(), "m ");
    EXPECT_NEAR(gps.getAltitudeFactor(), 0.3048F, 1e-7);

    // A setting outside its range is reported; the text is empty and the
    // factor 1.
    CountedChecks checks;
    // 5 is the first number past the liquid units, which run from 0 to 4, and lies outside the
    // shorter tables too.
    for (int32_t bad : { -1, 5, 1000 }) {
        SCOPED_TRACE(bad);
        gps.liquidUnits = bad;
        gps.distVelUnits = bad;
        gps.baroUnits = bad;
        gps.altAptUnits = bad;
        EXPECT_STREQ(gps.getLiquidUnitsText(), "");
        EXPECT_EQ(gps.getLiquidFactor(), 1.0F);
        EXPECT_EQ(gps.getLiquidToPounds(), 1.0F);
        EXPECT_STREQ(gps.getVelocityUnitsText(), "");
        EXPECT_EQ(gps.getVelocityFactor(), 1.0F);
        EXPECT_STREQ(gps.getDistanceUnitsText(), "");
        EXPECT_STREQ(gps.getBaroUnitsText(), "");
        EXPECT_STREQ(gps.getAltitudeUnitsText(), "");
        EXPECT_EQ(gps.getAltitudeFactor(), 1.0F);
    }
    // Nine getters for each of three bad settings, one report each. A getter added to the loop
    // changes the 9.
    EXPECT_EQ(CountedChecks::counted, 3 * 9);
}

// Zones run from 0 to 19 and offsets are in hours from UTC. The spaces inside the names are part
// of what is compared.
TEST(KLN89Services, TimeZones)
{
    struct SCase {
        int32_t zone;
        const char* abbreviation;
        const char* name;
        float offset;
    };
    const SCase cases[] = {
        { 0, "UTC", "Cord Univers/Z", 0 },
        { 3, "ATS", " Atlantic Std", -4 },
        { 13, "AKS", "  Alaska Std", -9 },
        { 18, "SDT", "  Samoa Day", -10 },
        { 19, "LCL", "Local=UTC+00:00", 0 },
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.zone);
        EXPECT_STREQ(CKLN89GPSRadio::getTimeZoneAbbreviation(c.zone), c.abbreviation);
        EXPECT_EQ(CKLN89GPSRadio::getTimeZoneName(c.zone), c.name);
        EXPECT_EQ(CKLN89GPSRadio::getTimeZoneOffset(c.zone), c.offset);
    }
    CountedChecks checks;
    for (int32_t bad : { -1, 20 }) {
        EXPECT_STREQ(CKLN89GPSRadio::getTimeZoneAbbreviation(bad), "");
        EXPECT_EQ(CKLN89GPSRadio::getTimeZoneName(bad), "");
        EXPECT_EQ(CKLN89GPSRadio::getTimeZoneOffset(bad), 0.0F);
    }
    // Three getters for each of the two zones just outside the range.
    EXPECT_EQ(CountedChecks::counted, 6);
    // Longitude 285 degrees (75 W): five hours behind.
    EXPECT_FLOAT_EQ(CKLN89GPSRadio::longitudeZoneOffset(285.0), -5.0F);
    // The plain offset is (285 - 360) / 15 = -5, and the wrapped one is an hour more, -4. For 375
    // the same sum gives 1 + 1 = 2, and a day less is -22.
    EXPECT_FLOAT_EQ(CKLN89GPSRadio::longitudeZoneOffsetWrapped(285.0), -4.0F);
    // Past 15 degrees east the wrapped offset comes round the day.
    EXPECT_FLOAT_EQ(CKLN89GPSRadio::longitudeZoneOffsetWrapped(375.0), -22.0F);
}

// Words are replaced whole and whatever their case: SAINT becomes ST while louis keeps its
// letters. A dropped word such as The or greater leaves its space behind, hence the leading blank
// in two of the results.
TEST(KLN89Services, AbbreviatedNames)
{
    struct SCase {
        const char* name;
        const char* shortName;
    };
    const SCase cases[] = {
        { "Fort Worth International", "FT WRTH INTL" },
        { "The Dalles", " Dalles" },
        { "greater SAINT louis regional", " ST louis REGL" },
        { "Northwest Port", "NW PT" },
        { "Point", "PT" },
        { "", "" },
        // A word of any length is kept whole.
        { "Llanfairpwllgwyngyllgogerychwyrndrobwllllantysiliogogogochllanfairpwllgwyngyllgogerychwyrndrobwllllantysiliogogogochllanfairpwll North",
          "Llanfairpwllgwyngyllgogerychwyrndrobwllllantysiliogogogochllanfairpwllgwyngyllgogerychwyrndrobwllllantysiliogogogochllanfairpwll N" },
        // Words that only begin like one to shorten stay.
        { "Fortune Porter", "Fortune Porter" },
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CKLN89GPSRadio::abbreviateName(c.name), c.shortName);
    }
}

// A clone carries over the settings, the active waypoints and the leg between them.
TEST(KLN89Services, CloneKeepsTheReceiver)
{
    CKLN89GPSRadio gps;
    const SPosition from(0, 0, 0);
    const SPosition to(600, 0, 0);
    gps.setActiveFromWaypoint("AAA", &from, 0.0, CKLN89GPSRadio::kAirport);
    gps.setActiveToWaypoint("BBB", &to, 2.0, CKLN89GPSRadio::kNDB);
    gps.rebuildWaypointSegment();
    gps.liquidUnits = 3;
    gps.setNavigationMode(CKLN89GPSRadio::kDirectTo);
    // Clone is called for a subsystem pointer, which the test then owns and frees through the base
    // class.
    std::unique_ptr<CSubsystem> copy(gps.Clone());
    // The cast gives null if the copy were only a base subsystem, so this also checks that the
    // class is kept.
    auto* cloned = dynamic_cast<CKLN89GPSRadio*>(copy.get());
    ASSERT_NE(cloned, nullptr);
    EXPECT_EQ(cloned->GetTypeTag(), STag('gpsr'));
    EXPECT_EQ(cloned->liquidUnits, 3);
    EXPECT_EQ(cloned->getNavigationMode(), CKLN89GPSRadio::kDirectTo);
    EXPECT_EQ(cloned->getActiveTo().ident, "BBB");
    EXPECT_EQ(cloned->getActiveToWaypointType(), CKLN89GPSRadio::kNDB);
    ASSERT_NE(cloned->GetActiveSegment(), nullptr);
    // End point 1 is the waypoint flown to; its position must come along with the leg.
    EXPECT_EQ(cloned->GetActiveSegment()->GetEndPoint(1), to);
}

} // namespace
