// The virtual GPS keeps its leg on the aircraft's flight plan: from the
// active waypoint to the next one, rebuilt when the plan changes.
#include <gtest/gtest.h>

#include <memory>

#include "gps/flight_plan_fake.h"
#include "gps/radio/gps_radio.h"
#include "sim/vehicle/vehicle.h"

namespace {

using gps_test::CFakeFlightPlan;
using gps_test::waypoint;

class VirtualGpsTest : public ::testing::Test {
protected:
    VirtualGpsTest()
    {
        plan = new CFakeFlightPlan;
        plan->waypoints = { waypoint("AAA", 0, 0, 500), waypoint("BBB", 600, 0, 800, 5000),
                            waypoint("CCC", 1200, 0, 300) };
        plan->changes = 1;
        vehicle.SetFlightPlan(plan);
    }

    gps_test::FakeFlightPlanEntry entry;
    CVehicle vehicle;
    CFakeFlightPlan* plan = nullptr;  // the vehicle owns it
    CVirtualGPS gps { &vehicle, STag('vgps') };
};

TEST_F(VirtualGpsTest, LegRunsFromTheActiveWaypointToTheNext)
{
    struct SCase {
        int32_t current;
        bool leg;
        SPosition nearEnd;
        SPosition farEnd;
    };
    // Each end at least 1000 ft above its waypoint, or at the planned
    // altitude when that is higher (5000 ft at BBB).
    const SCase cases[] = {
        { 0, true, SPosition(0, 0, 1500), SPosition(600, 0, 5000) },
        { 1, true, SPosition(600, 0, 5000), SPosition(1200, 0, 1300) },
        { 2, false, {}, {} },
        { -1, false, {}, {} },
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.current);
        plan->current = c.current;
        ++plan->changes;
        gps.Update(0.1);
        CSegment* leg = gps.GetActiveSegment();
        ASSERT_EQ(leg != nullptr, c.leg);
        if (!leg) continue;
        EXPECT_EQ(leg->GetEndPoint(0), c.nearEnd);
        EXPECT_EQ(leg->GetEndPoint(1), c.farEnd);
        EXPECT_EQ(leg->GetEndPoint(0).altitude, c.nearEnd.altitude);
        EXPECT_EQ(leg->GetEndPoint(1).altitude, c.farEnd.altitude);
    }
}

TEST_F(VirtualGpsTest, LegIsRebuiltOnlyWhenThePlanChanges)
{
    gps.Update(0.1);
    ASSERT_NE(gps.GetActiveSegment(), nullptr);
    // The plan moves its waypoint without telling: the leg stays, also
    // at the update right after the one that built it.
    plan->waypoints[1].position = SPosition(900, 0, 800);
    gps.Update(0.1);
    gps.Update(0.1);
    ASSERT_NE(gps.GetActiveSegment(), nullptr);
    EXPECT_EQ(gps.GetActiveSegment()->GetEndPoint(1).latitude, 600.0);
    // Its counter moves: the leg follows.
    ++plan->changes;
    gps.Update(0.1);
    ASSERT_NE(gps.GetActiveSegment(), nullptr);
    EXPECT_EQ(gps.GetActiveSegment()->GetEndPoint(1).latitude, 900.0);
}

TEST_F(VirtualGpsTest, PlanChangeIsReportedOnce)
{
    EXPECT_EQ(gps.GetLastFlightPlanChange(), -1);
    EXPECT_EQ(gps.FlightPlanChanged(), 1);
    EXPECT_EQ(gps.FlightPlanChanged(), 0);
    plan->changes = 7;
    EXPECT_EQ(gps.FlightPlanChanged(), 1);
    EXPECT_EQ(gps.GetLastFlightPlanChange(), 7);

    CVehicle withoutPlan;
    CVirtualGPS alone(&withoutPlan, STag('vgps'));
    EXPECT_EQ(alone.FlightPlanChanged(), 0);
    alone.Update(0.1);
    EXPECT_EQ(alone.GetActiveSegment(), nullptr);
    // Nor does a GPS without an aircraft fail.
    CVirtualGPS unowned;
    EXPECT_EQ(unowned.FlightPlanChanged(), 0);
    unowned.Update(0.1);
    EXPECT_EQ(unowned.GetActiveSegment(), nullptr);
    EXPECT_EQ(unowned.GetActiveWaypointIdent(), nullptr);
}

TEST_F(VirtualGpsTest, WaypointIdentsAroundTheActiveOne)
{
    struct SCase {
        int32_t current;
        const char* active;
        const char* next;
        const char* afterNext;
    };
    const SCase cases[] = {
        { 0, "AAA", "BBB", "CCC" },
        { 1, "BBB", "CCC", nullptr },
        { -1, nullptr, nullptr, nullptr },
    };
    auto same = [](const char* got, const char* want) {
        return want ? got && std::string(got) == want : got == nullptr;
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.current);
        plan->current = c.current;
        EXPECT_TRUE(same(gps.GetActiveWaypointIdent(), c.active));
        EXPECT_TRUE(same(gps.GetNextWaypointIdent(), c.next));
        EXPECT_TRUE(same(gps.GetWaypointAfterNextIdent(), c.afterNext));
    }
}

TEST_F(VirtualGpsTest, CloneKeepsClassOwnerAndLeg)
{
    gps.Update(0.1);
    ASSERT_NE(gps.GetActiveSegment(), nullptr);
    std::unique_ptr<CSubsystem> copy(gps.Clone());
    auto* cloned = dynamic_cast<CVirtualGPS*>(copy.get());
    ASSERT_NE(cloned, nullptr);
    EXPECT_EQ(cloned->GetTypeTag(), STag('vgps'));
    EXPECT_TRUE(cloned->HasFlags(CRadio::kGPS));
    EXPECT_EQ(cloned->GetOwner(), &vehicle);
    ASSERT_NE(cloned->GetActiveSegment(), nullptr);
    // Its own leg, equal to the original's.
    EXPECT_NE(cloned->GetActiveSegment(), gps.GetActiveSegment());
    EXPECT_EQ(cloned->GetActiveSegment()->GetEndPoint(1), gps.GetActiveSegment()->GetEndPoint(1));

    // The base GPS radio clones as itself.
    CGPSRadio base(&vehicle);
    std::unique_ptr<CSubsystem> baseCopy(base.Clone());
    auto* baseCloned = dynamic_cast<CGPSRadio*>(baseCopy.get());
    ASSERT_NE(baseCloned, nullptr);
    EXPECT_EQ(dynamic_cast<CVirtualGPS*>(baseCopy.get()), nullptr);
    EXPECT_EQ(baseCloned->GetTypeTag(), STag('gpsR'));
    EXPECT_EQ(baseCloned->GetActiveSegment(), nullptr);
}

} // namespace
