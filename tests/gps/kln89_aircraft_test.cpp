// The KLN 89's reads of its aircraft: bearings and distance from where it
// is, the waypoint alert at its airspeed, the destination of its plan.
#include <gtest/gtest.h>

#include <numbers>
#include <string>

#include "gps/flight_plan_fake.h"
#include "gps/kln89_fakes.h"
#include "sim/vehicle/vehicle.h"

namespace {

using gps_test::CFakeFlightPlan;
using gps_test::CFixedVariationGPS;
using gps_test::waypoint;

constexpr double kMile = CKLN89GPSRadio::kFeetPerNauticalMile;
constexpr double kKnot = CKLN89GPSRadio::kFeetPerSecondPerKnot;

// The point a distance (nm) from an origin on a true course (degrees).
SPosition awayFrom(const SPosition& origin, double nauticalMiles, double course)
{
    SPosition far;
    far.SetFromRangeBearing(origin, nauticalMiles * kMile, course * std::numbers::pi / 180.0);
    return far;
}

class KLN89AircraftTest : public ::testing::Test {
protected:
    KLN89AircraftTest() { vehicle.SetPosition(here); }

    gps_test::FakeFlightPlanEntry entry;
    CVehicle vehicle;
    const SPosition here { 37.6 * 3600.0, -122.0 * 3600.0, 3000.0 };
    CFixedVariationGPS gps { 10.0F, &vehicle };
};

TEST_F(KLN89AircraftTest, BearingsAndDistanceFromThePresentPosition)
{
    const SPosition east = awayFrom(here, 30.0, 90.0);
    // To the point: its variation (10 E) taken off the true course.
    EXPECT_NEAR(gps.getBearingTo(east), 80.0, 0.5);
    // From it back to the aircraft, with the aircraft's variation (0).
    EXPECT_NEAR(gps.getBearingFrom(east), 270.0, 0.5);
    EXPECT_NEAR(gps.getDistanceTo(east), 30.0 * kMile, 30.0);
}

TEST_F(KLN89AircraftTest, LegFromThePresentPosition)
{
    gps.setActiveFromPresentPosition();
    EXPECT_EQ(gps.getActiveFrom().position, here);
    EXPECT_EQ(gps.getActiveFrom().ident, "");
    EXPECT_EQ(gps.getActiveFromWaypointType(), CKLN89GPSRadio::kPresentPosition);
    const SPosition north = awayFrom(here, 30.0, 0.0);
    gps.setActiveToWaypoint("NTH", &north, 10.0, CKLN89GPSRadio::kVOR);
    gps.rebuildWaypointSegment();
    ASSERT_NE(gps.GetActiveSegment(), nullptr);
    EXPECT_EQ(gps.GetActiveSegment()->GetEndPoint(0), here);
    EXPECT_EQ(gps.GetActiveSegment()->GetEndPoint(1), north);
    EXPECT_EQ(gps.getSegmentTrack(), 350);
}

TEST_F(KLN89AircraftTest, WaypointAlertBeforeTheWaypoint)
{
    struct SCase {
        const char* name;
        int32_t mode;
        double knots;
        double milesAhead;
        bool alert;
    };
    const SCase cases[] = {
        { "18 s away at 100 kt", CKLN89GPSRadio::kDirectTo, 100.0, 0.5, true },
        { "72 s away at 100 kt", CKLN89GPSRadio::kFlightPlan, 100.0, 2.0, false },
        { "no navigation", CKLN89GPSRadio::kNoNavigation, 100.0, 0.5, false },
        // Standing still on top of the waypoint is no alert.
        { "stationary on the waypoint", CKLN89GPSRadio::kDirectTo, 0.0, 0.0, false },
        { "creeping at 0.5 ft/s, 10 ft away", CKLN89GPSRadio::kDirectTo, 0.5 / kKnot, 10.0 / kMile,
          false },
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        vehicle.SetAirspeed(c.knots * kKnot);
        // The waypoint's altitude does not count: the alert is on the flat.
        SPosition to = awayFrom(here, c.milesAhead, 0.0);
        to.altitude = 40000.0;
        gps.setActiveToWaypoint("WPT", &to, 0.0, CKLN89GPSRadio::kOtherNavaid);
        gps.setNavigationMode(c.mode);
        EXPECT_EQ(gps.isWaypointAlert(), c.alert);
    }
}

TEST_F(KLN89AircraftTest, DestinationByNavigationMode)
{
    auto* plan = new CFakeFlightPlan;
    plan->waypoints = { waypoint("AAA", 0, 0), waypoint("BBB", 600, 0), waypoint("CCC", 1200, 0) };
    vehicle.SetFlightPlan(plan);
    const SPosition to(100, 200, 0);
    gps.setActiveToWaypoint("DCT", &to, 0.0, CKLN89GPSRadio::kAirport);
    EXPECT_EQ(gps.getFlightPlanWaypointCount(), 3);
    EXPECT_TRUE(gps.hasFlightPlan());

    gps.setNavigationMode(CKLN89GPSRadio::kDirectTo);
    EXPECT_EQ(gps.getDestinationIdent(), "DCT");
    EXPECT_EQ(gps.getDestinationPosition(), to);
    gps.setNavigationMode(CKLN89GPSRadio::kFlightPlan);
    EXPECT_EQ(gps.getDestinationIdent(), "CCC");
    EXPECT_EQ(gps.getDestinationPosition(), SPosition(1200, 0, 0));

    // A plan of one waypoint is no plan to fly; without navigation there
    // is no destination either.
    gps_test::CountedChecks checks;
    plan->waypoints.resize(1);
    EXPECT_FALSE(gps.hasFlightPlan());
    EXPECT_EQ(gps.getDestinationIdent(), "");
    EXPECT_EQ(gps.getDestinationPosition(), SPosition());
    gps.setNavigationMode(CKLN89GPSRadio::kNoNavigation);
    EXPECT_EQ(gps.getDestinationIdent(), "");
    EXPECT_EQ(gps.getDestinationPosition(), SPosition());
    EXPECT_EQ(gps_test::CountedChecks::counted, 2);
}

} // namespace
