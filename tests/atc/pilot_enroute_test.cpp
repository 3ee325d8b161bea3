// The en-route goal: the cruise altitude by heading and ceiling, the top of
// descent, the terrain guard, and the targets it takes from a flight plan.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "ai_pilot_fixture.h"
#include "sim/navigation/flight_plan.h"

namespace ai_pilot_test {

TEST(PilotFlyToCruise, EvenThousandsEastboundOddWestbound)
{
    struct Case {
        double heading;
        double ceiling;
        double altitude;
    };
    const Case cases[] = {
        {0, 12000, 10000}, {90, 12000, 10000}, {180, 12000, 11000}, {270, 12000, 11000}, {-90, 12000, 11000},
        {179.9, 12000, 10000}, {90, 11800, 10000}, {270, 11800, 9000}, {90, 10000, 8000}, {270, 10000, 9000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CPilotFlyTo::CruiseAltitude(c.heading, c.ceiling), c.altitude)
            << "heading " << c.heading << ", ceiling " << c.ceiling;
}

TEST(PilotFlyToDescent, StartsDownWithinTwoMilesPerThousandFeetAtOneHundredTwentyKnots)
{
    struct Case {
        double milesToEnd;
        double altitude;
        bool descends;
    };
    // The end airport at 197 ft; 10,000 ft above it at 120 kt gives 20 nm.
    const Case cases[] = {
        {20.5, 10197, false}, {19.5, 10197, true}, {0.5, 150, false},
        // 260 nm uncapped, but beyond 200 nm never.
        {250, 130197, false}, {199, 130197, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CPilotFlyTo::IsTopOfDescent(c.milesToEnd, c.altitude, 197.0, 202.68), c.descends)
            << c.milesToEnd << " nm at " << c.altitude << " ft";
}

// The guard lifts a simple airplane below it at a climb, a frame's share
// at a time (its best climb, 30 ft/s at least), up to the guard's height
// and no further: never in one jump.
TEST_F(AIPilotTest, TheTerrainGuardLiftsOnlyASimpleAirplaneBelowIt)
{
    struct Case {
        double height;
        bool full;
        bool lifts;
    };
    constexpr double kStep = 0.5;
    const Case cases[] = {{150, false, true}, {199, false, true}, {250, false, false}, {150, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        auto& airplane = *world->airplane;
        airplane.Place(world->threshold36, c.height, 0.0, 0.0);
        if (c.full) airplane.SetFullSimulation();
        else airplane.SetSimpleSimulation();
        airplane.SetTimeStep(kStep);
        const double share = std::max(airplane.GetBestClimbRate(), 30.0) * kStep;
        ASSERT_LT(share, 50.0);
        CPilotGoal goal;
        EXPECT_EQ(goal.KeepAboveGround(airplane, 200.0), c.lifts);
        const double first = c.lifts ? std::min(c.height + share, 200.0) : c.height;
        EXPECT_NEAR(airplane.GetPosition().altitude, ai_world::kGround + first, 1e-6);
        // Frame after frame up to the guard's height, then left there.
        for (int frame = 0; frame < 100 && goal.KeepAboveGround(airplane, 200.0); ++frame) { }
        EXPECT_NEAR(airplane.GetPosition().altitude, ai_world::kGround + (c.lifts ? 200.0 : c.height), 1e-6);
        EXPECT_FALSE(goal.KeepAboveGround(airplane, 200.0));
    }
}

// Rolling or touching down, a simple airplane does not go into the ground:
// one below it is put back onto it, and a descent that would take it below
// within the frame's step comes down onto it. One down (within a foot of
// the ground) is held on it both ways until it lifts off. Heights well
// above and the full simulation are left alone.
TEST_F(AIPilotTest, ASimpleAirplaneStaysOnTheGround)
{
    struct Case {
        double height;    // feet above the ground
        double vertical;  // feet a second, up
        bool full;
        bool liftingOff;
        bool below;
        double heightAfter;
        double verticalAfter;
    };
    constexpr double kStep = 0.5;
    const Case cases[] = {
        {-3.0, -5.0, false, false, true, 0.0, 0.0},
        {-1.0, 10.0, false, false, true, 0.0, 0.0},
        {-1.0, 10.0, false, true, true, 0.0, 10.0},
        {0.0, -5.0, false, false, false, 0.0, 0.0},
        {0.5, 8.0, false, false, false, 0.0, 0.0},
        {0.5, 8.0, false, true, false, 0.5, 8.0},
        {1.0, -4.0, false, false, false, 0.0, 0.0},
        {1.0, -4.0, false, true, false, 1.0, -2.0},
        {1.0, -1.0, false, true, false, 1.0, -1.0},
        {1.5, -4.0, false, false, false, 1.5, -3.0},
        {1.5, 4.0, false, false, false, 1.5, 4.0},
        {100.0, -20.0, false, false, false, 100.0, -20.0},
        {-3.0, -5.0, true, false, false, -3.0, -5.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.height << " ft at " << c.vertical << " ft/s" << (c.full ? " full" : "")
                                        << (c.liftingOff ? " lifting off" : ""));
        auto& airplane = *world->airplane;
        if (c.full) airplane.SetFullSimulation();
        else airplane.SetSimpleSimulation();
        airplane.SetTimeStep(kStep);
        SPosition at = world->threshold36;
        at.altitude = ai_world::kGround + c.height;
        airplane.SetPosition(at);
        airplane.SetAngles(SVector(0.0, airplane.GetAngles().y, 0.0));
        airplane.SetInertialAirVelocity(SVector(0.0, c.vertical, 100.0));
        EXPECT_EQ(CPilotGoal::StayOnGround(airplane, c.liftingOff), c.below);
        EXPECT_NEAR(airplane.GetPosition().altitude - ai_world::kGround, c.heightAfter, 1e-6);
        EXPECT_NEAR(airplane.GetInertialAirVelocity().y, c.verticalAfter, 1e-6);
        EXPECT_NEAR(airplane.GetInertialAirVelocity().z, 100.0, 1e-6);
    }
}

// Held on the ground, a simple airplane lowers the nose of its flare and
// levels its wings at 10 degrees a second; lifting off, it keeps them.
TEST_F(AIPilotTest, ASimpleAirplaneHeldOnTheGroundLevelsOut)
{
    constexpr double kStep = 0.5;
    constexpr double kDegree = 3.14159265358979323846 / 180.0;
    struct Case {
        double pitch;  // degrees, nose up positive
        double bank;   // degrees
        bool liftingOff;
        double pitchAfter;
        double bankAfter;
    };
    const Case cases[] = {{8.0, 3.0, false, 3.0, 0.0}, {-2.0, -7.0, false, 0.0, -2.0}, {8.0, 3.0, true, 8.0, 3.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pitch << " up, " << c.bank << " bank" << (c.liftingOff ? ", lifting off" : ""));
        auto& airplane = *world->airplane;
        airplane.SetSimpleSimulation();
        airplane.SetTimeStep(kStep);
        airplane.Place(world->threshold36, 0.0, 0.0, 100.0);
        const double heading = airplane.GetAngles().y;
        // The nose up is a negative pitch angle.
        airplane.SetAngles(SVector(-c.pitch * kDegree, heading, c.bank * kDegree));
        CPilotGoal::StayOnGround(airplane, c.liftingOff);
        EXPECT_NEAR(-airplane.GetAngles().x / kDegree, c.pitchAfter, 1e-9);
        EXPECT_NEAR(airplane.GetAngles().z / kDegree, c.bankAfter, 1e-9);
        EXPECT_NEAR(airplane.GetAngles().y, heading, 1e-12);
    }
}

namespace {

std::unique_ptr<CFPWaypoint> userWaypoint(const char* name, const SPosition& at, double altitude)
{
    auto waypoint = makeFlightPlanWaypoint(STag(kFPUserWaypoint));
    waypoint->SetName(name);
    waypoint->position = at;
    waypoint->altitude = altitude;
    waypoint->speed = 180.0;
    return waypoint;
}

} // namespace

TEST_F(AIPilotTest, FlightPlanTargetsInterpolateTheAltitudeUntilTheLastLeg)
{
    const SPosition smp = sampleAirportPoint();
    const SPosition sme = sampleEastAirportPoint();
    const auto west = [&](double miles) { return smp.OffsetBy(SVector(-miles * kNauticalMile, 0.0, 0.0)); };
    // 10 nm short of the next waypoint on a 40-nm leg.
    PlaceAndSettle(west(20), 3000.0, 90.0, ai_world::kCruise);
    auto pilot = AssignedPilot();
    struct Case {
        const char* what;
        bool middle;  // a waypoint between the first and the end airport
        double altitude;
        double heading;
    };
    const double toNext = world->airplane->GetPosition().BearingTo(west(10));
    const double toEnd = world->airplane->GetPosition().BearingTo(sme);
    const Case cases[] = {
        {"active at 3,000 ft, next at 7,000 ft", true, 6000.0, toNext},
        {"the next is the plan's last", false, 3000.0, toEnd},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* plan = new CFlightPlan;
        plan->Append(userWaypoint("WEST50", west(50), 3000.0));
        if (c.middle) plan->Append(userWaypoint("WEST10", west(10), 7000.0));
        plan->Append(userWaypoint("SME", sme, 197.0));
        plan->SetPosition(1);
        world->airplane->SetFlightPlan(plan);
        auto flyTo = makePilotGoal<CPilotFlyTo>(pilot->GetFlightInfo());
        flyTo->Update();
        EXPECT_EQ(flyTo->status, CPilotGoal::kStatusRunning);
        EXPECT_NEAR(flyTo->desiredAltitude, c.altitude, 1.0);
        EXPECT_NEAR(flyTo->desiredHeading, c.heading, 1e-4);
        if (c.middle) {
            std::vector<std::string> lines;
            pilot->GetStatusLines(lines);
            ASSERT_GE(lines.size(), 2u);
            EXPECT_EQ(lines[1], "WEST50 -> WEST10 -> SME");
        }
    }
    world->airplane->SetFlightPlan(nullptr);
}

TEST_F(AIPilotTest, TheLegEndsAtTheTopOfDescent)
{
    const SPosition sme = sampleEastAirportPoint();
    struct Case {
        double miles;
        bool ends;
    };
    const Case cases[] = {{20.5, false}, {19.5, true}};
    for (const Case& c : cases) {
        PlaceAndSettle(sme.OffsetBy(SVector(-c.miles * kNauticalMile, 0.0, 0.0)), 10000.0, 90.0, ai_world::kCruise);
        auto pilot = AssignedPilot();
        auto flyTo = makePilotGoal<CPilotFlyTo>(pilot->GetFlightInfo());
        flyTo->Update();
        EXPECT_EQ(flyTo->status, c.ends ? CPilotGoal::kStatusSuccess : CPilotGoal::kStatusRunning) << c.miles;
    }
}

TEST_F(AIPilotTest, WithoutAParkingRouteTheAirplaneStepsOffTheRunwayAndTaxisOn)
{
    auto pilot = AssignedPilot();
    CFlightInfo& info = *pilot->GetFlightInfo();
    info.site = info.endSite;
    ASSERT_NE(info.site, nullptr);
    CAirport* sme = info.site->GetAirport();
    ASSERT_NE(sme, nullptr);
    CRunwayIter walk(sme->GetRunways());
    CRunway* runway = walk.next();
    ASSERT_NE(runway, nullptr);
    // Landed on 36, rolled out at the middle of the runway.
    info.site->SetActiveRunway(runway, &runway->GetBaseEnd());
    PlaceAndSettle(sampleEastAirportPoint(), 0.0, 0.0, 0.0);
    const SPosition stop = world->airplane->GetPosition();
    auto parking = makePilotGoal<CPilotTaxiToParking>(&info);
    parking->Update();
    ASSERT_EQ(info.segments.GetEntryCount(), 2);
    const SVector aside = info.segments.GetAt(0)->GetEndPoint(1).VectorFrom(stop);
    const SVector along = info.segments.GetAt(1)->GetEndPoint(1).VectorFrom(info.segments.GetAt(1)->GetEndPoint(0));
    EXPECT_NEAR(aside.x, 150.0, 1.0);
    EXPECT_NEAR(aside.z, 0.0, 1.0);
    EXPECT_NEAR(along.x, 0.0, 1.0);
    EXPECT_NEAR(along.z, 2000.0, 1.0);
    EXPECT_EQ(parking->phase, CPilotTaxiToParking::kPhaseTaxi);
    ASSERT_NE(parking->GetSubGoal(), nullptr);
    // The control taxis knowing the runway it leaves: its last segment leads
    // by the runway's half width.
    const CAirplaneControl* control = world->ControlOf(*world->airplane);
    ASSERT_NE(control, nullptr);
    ASSERT_NE(control->GetRunwayEnd(), nullptr);
    EXPECT_EQ(std::string(control->GetRunwayEnd()->identifier.getText()), runway->GetBaseEnd().identifier.getText());
    EXPECT_EQ(Describe(*parking), (std::vector<std::string> {"(0: Taxi To Parking,Taxi to parking) ", "(1: Vesper's code) "}));
}

} // namespace ai_pilot_test
