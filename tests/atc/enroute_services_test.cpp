// The en-route services: departure's flight following and hand-off 40
// nautical miles out, the centre's vectors, off-course warnings and sector
// checks, and the heading controllers say for a bearing. The centre areas
// are the test ones (EASTON CENTER on 133.425 from 90 W to 80 W).
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "atc/centers/center_database.h"
#include "atc/goals/atc_top.h"
#include "atc/goals/transmit_wait_ack.h"
#include "atc/services/enroute.h"
#include "atc/services/services_install.h"
#include "atc_goals_fixture.h"
#include "scenery/navigation/comm.h"
#include "center_fixture.h"
#include "foundation/streams/memory_stream.h"
#include "scenery/nav_tables.h"
#include "sim/airplane/airplane.h"
#include "sim/navigation/flight_plan.h"

namespace {

using atc_goal_test::kFrame;

constexpr float kEastonCenter = 133.425f;
// Feet in a nautical mile, used to turn the tests' distances into the feet the position arithmetic
// works in. At 41 miles that is 249,116 ft.
constexpr double kEnrouteTestMile = 6076.0;
// 85 W, in EASTON's area, 35 N.
constexpr double kLegLongitude = 1296000.0 - 85.0 * 3600.0;
constexpr double kLegLatitude = 35.0 * 3600.0;

// The longitude that lies the given feet east of 85 W. An arc second of longitude shrinks with the
// cosine of the latitude, so the same distance takes more arc seconds further north. The latitude
// comes in arc seconds and is divided by 3600 for degrees, then turned into radians.
double enrouteEastOf(double latitude, double feet)
{
    return kLegLongitude + feet / (nav_test::kFeetPerArcSecond * std::cos(latitude / 3600.0 * M_PI / 180.0));
}

// An airplane cruising at the speed of its aircraft file (knots there).
class CCruisingAirplane : public CAirplane {
public:
    void SetCruiseKnots(double knots)
    {
        // The speed goes in through the aircraft file's own tag as a line of text, 180 becoming
        // "180.000000". The stream is built over this string's buffer, so the string has to
        // outlive the read.
        std::string text = std::to_string(knots) + "\n";
        CMemoryStream stream(text.data(), static_cast<int32_t>(text.size()), STag('sveh'), false, kTextStream);
        ReadTag(STag('043a'), stream);
    }
    void Place(const SPosition& at)
    {
        SetPosition(at);
        // The centre of gravity gets the same point and the ground is put at zero, so the altitude
        // given is also the height above the ground.
        mCGPosition = at;
        groundHeight = 0.0;
    }
};

// Sets up the parts a centre or departure goal works from: a flight plan on the airplane, a site
// with a subscription, and a centre database that starts empty of earlier results. Goals take the
// subscription as a raw pointer, so a test creates it first and keeps it while the goal is being
// updated.
class EnrouteServices : public atc_goal_test::ATCGoalTest {
protected:
    void SetUp() override
    {
        atc_goal_test::ATCGoalTest::SetUp();
        installATCServices();
        // Reset before and after each test, because the areas come from files that individual
        // tests write; a lookup should not answer from the areas of another test.
        resetCenterDatabase();
    }
    void TearDown() override
    {
        airplane.SetFlightPlan(nullptr);
        resetCenterDatabase();
        atc_goal_test::ATCGoalTest::TearDown();
    }

    // Waypoints north along 85 W, one degree apart, the first active.
    void givePlan(const std::vector<const char*>& names)
    {
        auto plan = std::make_unique<CFlightPlan>();
        for (size_t i = 0; i < names.size(); ++i) {
            std::unique_ptr<CFPWaypoint> way = makeFlightPlanWaypoint(STag(kFPUserWaypoint));
            way->position = SPosition(kLegLatitude + 3600.0 * static_cast<double>(i), kLegLongitude, 0.0);
            way->SetName(names[i]);
            plan->Append(std::move(way));
        }
        // Positions in the plan count from 1, so this selects the first waypoint. The airplane
        // then takes over the released plan, and setting a null plan in TearDown detaches it
        // before the base fixture is taken down.
        plan->SetPosition(1);
        airplane.SetFlightPlan(plan.release());
    }
    // A centre subscription on EASTON's frequency at a site without an
    // airport.
    void subscribeCenter()
    {
        site = std::make_unique<CATCSite>();
        site->Init(VRKStr(""));
        subscribe(kCommCenter, kEastonCenter);
        subscription->desiredSquawkCode = 4321;
    }
    // Follows the chain of subgoals from the goal down to the first one that is transmitting and
    // waiting for an answer, and returns its phrase ids in spoken order. An empty result means
    // that no such subgoal exists, which the tests read as the controller having nothing to say.
    static std::vector<int32_t> waitingPhrases(const CATCGoal& goal)
    {
        for (const CATCGoal* each = &goal; each; each = each->GetSubgoal())
            if (const auto* ack = dynamic_cast<const CGoalTransmitWaitAck*>(each)) {
                std::vector<int32_t> ids;
                for (int32_t i = 0; i < ack->transmission.phraseCount; ++i)
                    ids.push_back(ack->transmission.phrases[static_cast<size_t>(i)].phraseId);
                return ids;
            }
        return {};
    }
};

TEST_F(EnrouteServices, TheHeadingOfABearingIsTruncatedIntoWholeDegrees)
{
    struct Case {
        double bearing;  // true, degrees
        int32_t heading;
    };
    // The bearing 359.995 is the edge case: it lies 0.005 degrees short of north and has to come
    // out as 0, neither 359 nor 360.
    const Case cases[] = {{90.0, 90}, {359.995, 0}, {180.0, 180}};
    makeSite({{kCommDeparture, 125.3}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bearing);
        SPosition to;
        to.SetFromRangeBearing(airplane.GetPosition(), 20.0 * kEnrouteTestMile, c.bearing * M_PI / 180.0);
        EXPECT_EQ(vectorHeading(*subscription, to), c.heading);
    }
}

TEST_F(EnrouteServices, DepartureHandsTheFlightOnFortyMilesOut)
{
    struct Case {
        const char* name;
        bool areas;
        double miles;
        std::vector<int32_t> said;
    };
    // The distances sit on both sides of the 40 mile limit. Past it, the phrases depend on whether
    // a centre area contains the airplane; at 39.9 miles nothing is said even though the areas
    // exist.
    const Case cases[] = {
        {"to the centre", true, 41.0, {2510, 1060}},
        {"outside every area", false, 41.0, {1000, 7520, 1060}},
        {"inside 40 miles", true, 39.9, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts without loaded areas and without the folder, so the second case really
        // finds no centre instead of the files made for the first.
        resetCenterDatabase();
        std::filesystem::remove_all("database");
        if (c.areas) {
            ASSERT_TRUE(center_test::makeCenterShapefiles());
            center_test::writeOneLeafIndex();
        }
        makeSite({{kCommDeparture, 125.3}});
        // South of the field, inside EASTON's area.
        place(airplane, SPosition(nav_test::kLatitude - c.miles * kEnrouteTestMile / nav_test::kFeetPerArcSecond,
                            nav_test::kLongitude, 6000.0));
        CGoalDeparture departure(subscription.get());
        frame(departure);
        EXPECT_EQ(waitingPhrases(departure), c.said);
        subscription.reset();
    }
}

TEST_F(EnrouteServices, FlightFollowingIsAcknowledgedAndSwitchedOn)
{
    makeSite({{kCommDeparture, 125.3}});
    subscription->vfr = 1;
    CGoalDeparture departure(subscription.get());
    departure.useFlightFollowing = 0;
    // The pilot's request is queued before the update, so this one update has to consume it, queue
    // the reply and set the flag. The reply is looked for in the controller's queue itself, not in
    // a waiting subgoal.
    answer(STag('flfw'));
    departure.Update(kFrame);
    ASSERT_FALSE(subscription->controllerToPilot.IsEmpty());
    EXPECT_EQ(subscription->controllerToPilot.Front()->phrases[0].phraseId, 1160);
    EXPECT_EQ(departure.useFlightFollowing, 1);
}

TEST_F(EnrouteServices, TheCentreWarnsOffCourseAtItsTwoMinuteCheck)
{
    ASSERT_TRUE(center_test::makeCenterShapefiles());
    center_test::writeOneLeafIndex();
    struct Case {
        double milesOff;
        bool warned;
    };
    // The two offsets bracket a tolerance of 3 nautical miles from the leg along 85 W.
    const Case cases[] = {{3.1, true}, {2.9, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.milesOff);
        givePlan({"ALPHA", "BRAVO", "ZZZZ"});
        subscribeCenter();
        // Half a degree north of ALPHA, midway to BRAVO, so the offset is measured from the middle
        // of the leg and not near one of its ends.
        const double latitude = kLegLatitude + 1800.0;
        place(airplane, SPosition(latitude, enrouteEastOf(latitude, c.milesOff * kEnrouteTestMile), 20000.0));
        CGoalCenter center(subscription.get());
        EXPECT_EQ(center.GetDestinationAirport(), nullptr);
        // Being off course is not enough by itself: 240 frames must pass in silence, and the
        // warning may come only on the frame after them.
        for (int32_t i = 0; i < 240; ++i) frame(center);
        EXPECT_TRUE(waitingPhrases(center).empty());
        frame(center);
        EXPECT_EQ(waitingPhrases(center), c.warned ? std::vector<int32_t> {7510} : std::vector<int32_t> {});
        EXPECT_EQ(center.phase, c.warned ? CATCGoal::kPhaseTransmit : CGoalCenter::kFlying);
        subscription.reset();
    }
}

TEST_F(EnrouteServices, ANewActiveWaypointGetsOneVector)
{
    ASSERT_TRUE(center_test::makeCenterShapefiles());
    center_test::writeOneLeafIndex();
    givePlan({"ALPHA", "BRAVO", "ZZZZ"});
    subscribeCenter();
    place(airplane, SPosition(kLegLatitude + 1800.0, kLegLongitude, 20000.0));
    CGoalCenter center(subscription.get());
    frame(center);
    EXPECT_TRUE(waitingPhrases(center).empty());
    // The plan was made by givePlan as a CFlightPlan, so the downcast holds. Moving from waypoint
    // 1 to 2 is the only change between the silent frame and the one that must give a vector.
    static_cast<CFlightPlan*>(airplane.GetFlightPlan())->SetPosition(2);
    frame(center);
    const std::vector<int32_t> said = waitingPhrases(center);
    ASSERT_EQ(said.size(), 1u);
    // Which of the three phrases is used is left open; the test only requires exactly one of them.
    EXPECT_TRUE(said[0] == 1100 || said[0] == 1110 || said[0] == 1116) << said[0];
    for (int32_t i = 0; i < 60; ++i) {
        frame(center);
        if (waitingPhrases(center).empty()) continue;
        // The readback is sent only once the subgoal is waiting for it and the pilot's queue is
        // empty, so a second one is never stacked on an unread one. After it the centre must fall
        // silent, which shows the vector is not repeated for the same waypoint.
        if (center.GetSubgoal() && center.GetSubgoal()->phase == CGoalTransmitWaitAck::kWaitReadback &&
            subscription->pilotToController.IsEmpty())
            answer(STag('rdbk'));
    }
    EXPECT_TRUE(waitingPhrases(center).empty());
}

TEST_F(EnrouteServices, TheCentreHandsTheFlightToItsDestinationOnceInsideTheDescentDistance)
{
    struct Case {
        const char* name;
        bool approach;          // the destination has an approach facility
        double miles;           // south of the destination, nautical miles
        double altitude, knots;
        std::vector<int32_t> said;
        uint32_t first;         // the first phrase's tag
    };
    // The distances fit a descent of 1,000 ft a minute: 20,000 ft takes 20 minutes, which at 3
    // miles a minute is 60 miles, and 32,500 ft takes 32.5 minutes, which at 4 miles a minute is
    // 130. So 59 and 120 are inside and 150 is outside.
    const Case cases[] = {
        // 20,000 ft at 180 knots: 60 nautical miles of descent.
        {"150 out", true, 150.0, 20000.0, 180.0, {}, 0},
        {"59 out", true, 59.0, 20000.0, 180.0, {2510, 1060}, 'capp'},
        // 32,500 ft at 240 knots: 130.
        {"120 out, no approach", false, 120.0, 32500.0, 240.0, {1000, 7520, 1060}, 'trmd'},
    };
    ASSERT_TRUE(center_test::makeCenterShapefiles());
    center_test::writeOneLeafIndex();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The destination SMP at the fixture's point (40 N, 83 W), in
        // EASTON's area like the whole flight.
        tables = nav_tables::STables();
        tables.add(tables.airports,
            nav_tables::airport("A00001", "SMP", "KSMP", nav_test::kLatitude, nav_test::kLongitude));
        tables.add(tables.comms, nav_tables::comm("C1", "A00001", "SMP", c.approach ? kCommApproach : kCommTower,
                                     c.approach ? 124.5 : 118.7, nav_test::kLatitude, nav_test::kLongitude));
        tables.write(folder);
        CCruisingAirplane cruiser;
        cruiser.SetTailNumber("N456CD");
        cruiser.SetCruiseKnots(c.knots);
        const double latitude = nav_test::kLatitude - c.miles * kEnrouteTestMile / nav_test::kFeetPerArcSecond;
        cruiser.Place(SPosition(latitude, nav_test::kLongitude, c.altitude));
        auto plan = std::make_unique<CFlightPlan>();
        const char* names[] = {"ALPHA", "BRAVO", "SMP"};
        for (int32_t i = 0; i < 3; ++i) {
            std::unique_ptr<CFPWaypoint> way = makeFlightPlanWaypoint(STag(kFPUserWaypoint));
            // The waypoints are only 10 miles apart, so the one named SMP is 20 miles ahead of the
            // airplane and not at the airport. The 150 mile case stays silent only if the distance
            // is taken to the airport in the tables.
            way->position = SPosition(latitude + 600.0 * i, nav_test::kLongitude, 0.0);
            way->SetName(names[i]);
            plan->Append(std::move(way));
        }
        plan->SetPosition(1);
        cruiser.SetFlightPlan(plan.release());
        site = std::make_unique<CATCSite>();
        site->Init(VRKStr(""));
        subscribe(kCommCenter, kEastonCenter, &cruiser);
        subscription->desiredSquawkCode = 4321;
        {
            CGoalCenter center(subscription.get());
            ASSERT_NE(center.GetDestinationAirport(), nullptr);
            frame(center);
            EXPECT_EQ(waitingPhrases(center), c.said);
            const auto* ack = dynamic_cast<const CGoalTransmitWaitAck*>(center.GetSubgoal());
            EXPECT_EQ(ack ? ack->transmission.phrases[0].tag.getCode() : 0u, c.first);
            EXPECT_EQ(center.phase, c.said.empty() ? CGoalCenter::kFlying : CATCGoal::kPhaseTransmit);
        }
        subscription.reset();
        cruiser.SetFlightPlan(nullptr);
        // The cruiser lives for one case only, so the radio is handed back to the fixture's
        // airplane before the cruiser is destroyed.
        radio.SetOwner(&airplane);
    }
}

TEST_F(EnrouteServices, ACentreWithoutARouteDoesNothing)
{
    // A single waypoint makes no leg, so there is no course to check and no next waypoint to steer
    // for; the goal must simply stay in its flying phase.
    givePlan({"ALPHA"});
    subscribeCenter();
    CGoalCenter center(subscription.get());
    for (int32_t i = 0; i < 10; ++i) frame(center);
    EXPECT_TRUE(waitingPhrases(center).empty());
    EXPECT_EQ(center.phase, CGoalCenter::kFlying);
}

} // namespace
