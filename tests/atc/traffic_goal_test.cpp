// The auxiliary goals: the traffic search and the advisories of flight
// following, joining a segment and the squawk nag.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "atc/goals/flight_following.h"
#include "atc/goals/follow_segment.h"
#include "atc/goals/squawk_nag.h"
#include "atc/traffic_info.h"
#include "atc_goals_fixture.h"
#include "avionics/radio/transponder.h"
#include "platform/crt_random.h"
#include "sim/sim_stream.h"
#include "support/thrown_message.h"
#include "sim/vehicle/vehicle_equipment.h"

namespace {

using atc_goal_test::kFrame;
using atc_goal_test::kTower;

// Feet in a nautical mile, so the five-mile limit lies at 30,380 ft: 4.9 miles is 29,772.4 ft and
// 5.1 miles is 30,987.6 ft.
constexpr double kTrafficNauticalMile = 6076.0;

// Stands in for the isAirplane hook: whatever derives from CVehicle counts as an airplane, and a
// null object gives false because the cast of null is null.
bool isTestVehicle(const CWorldObject* object) { return dynamic_cast<const CVehicle*>(object) != nullptr; }

// Puts the airplane under one tower site and lets each test place other airplanes around it. The
// airplane is the fixture's own object, while those made by traffic() belong to the situation, so
// the two are removed in different ways.
class TrafficGoals : public atc_goal_test::ATCGoalTest {
protected:
    void SetUp() override
    {
        atc_goal_test::ATCGoalTest::SetUp();
        gAirplaneHooks.isAirplane = &isTestVehicle;
        makeSite({{0x1, kTower}});
    }
    void TearDown() override
    {
        // The false flag takes the airplane out of the list without handing it over for deletion,
        // as it is not a heap object like the others. This has to come before the base TearDown.
        // The check is needed because few tests put the airplane into the situation.
        if (situation.ContainsWorldObject(&airplane)) situation.RemoveWorldObject(&airplane, false);
        atc_goal_test::ATCGoalTest::TearDown();
    }

    // Another airplane at a relative bearing (degrees) and distance (feet)
    // from ours, at an altitude; the situation owns it.
    atc_goal_test::CGoalTestAirplane* traffic(double bearing, double feet, double altitude)
    {
        auto* other = new atc_goal_test::CGoalTestAirplane;
        SPosition at;
        // The bearing is converted to radians and used without adding the airplane's heading, so
        // it counts from the nose as long as the airplane's heading is zero.
        at.SetFromRangeBearing(airplane.GetPosition(), feet, bearing * 3.1415926535898 / 180.0);
        // Set after the range and bearing, so that the wanted altitude replaces whatever the
        // calculation left there.
        at.altitude = altitude;
        atc_goal_test::place(*other, at);
        situation.AddWorldObject(other);
        return other;
    }

    std::vector<CTrafficInfo> found()
    {
        // FindTraffic fills a plain array and reports how many entries it used; the vector copies
        // that many and leaves out the rest, so its size is the number found.
        CTrafficInfo infos[CATCSubscription::kMaxTrafficFound];
        int32_t count = 0;
        subscription->FindTraffic(infos, count);
        return std::vector<CTrafficInfo>(infos, infos + count);
    }

    void removeTraffic()
    {
        // The airplanes are collected first and removed afterwards, because removing one during
        // the walk would change the list under the iterator. Our own airplane is skipped; it must
        // not be deleted.
        std::vector<CWorldObject*> others;
        CWorldObjectIter walk(situation.GetAirplaneList());
        while (CWorldObject* each = walk.next())
            if (each != &airplane) others.push_back(each);
        for (CWorldObject* each : others) situation.RemoveWorldObject(each, true);
    }

    // Initialized when the fixture is constructed, before SetUp replaces isAirplane, so it holds
    // the hooks as they were before the test.
    test_support::RestoredValue<SAirplaneHooks> airplaneHooks_ {gAirplaneHooks};
};

TEST_F(TrafficGoals, TheClockPositionIsCountedFromTheNose)
{
    struct Case {
        double bearing;
        int32_t clock;
    };
    // The clock position is the bearing divided by 30 and truncated, with 0 read as 12. So 29.5
    // gives 0 and is said as 12, 30.5 gives 1, and 329.5 gives 10.98 and stays at 10 rather than
    // rounding up to 11.
    const Case cases[] = {{40.0, 1}, {350.0, 11}, {10.0, 12}, {29.5, 12}, {30.5, 1}, {329.5, 10}, {185.0, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bearing);
        // Without this the airplane of the previous case would still be found and the count would
        // be 2.
        removeTraffic();
        traffic(c.bearing, 2.0 * kTrafficNauticalMile, 3000.0);
        const std::vector<CTrafficInfo> infos = found();
        ASSERT_EQ(infos.size(), 1u);
        EXPECT_EQ(infos[0].clock, c.clock);
    }
}

TEST_F(TrafficGoals, OnlyAirborneTrafficWithinFiveMilesCountsRoundedToThousands)
{
    struct Case {
        double feet;
        double altitude;  // ground at 0
        int32_t count;
        int32_t altitudeSaid;
    };
    // Altitudes round at the half: 3,480 ft is said as 3,000 and 3,500 ft as 4,000. An airplane 50
    // ft above the ground does not yet count as airborne, one at 51 ft does. That last altitude
    // rounds to 0, which in this table also means that the altitude is not compared.
    const Case cases[] = {{4.9 * kTrafficNauticalMile, 3480.0, 1, 3000}, {4.9 * kTrafficNauticalMile, 3500.0, 1, 4000},
        {5.1 * kTrafficNauticalMile, 3000.0, 0, 0}, {kTrafficNauticalMile, 50.0, 0, 0},
        {kTrafficNauticalMile, 51.0, 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.feet + c.altitude);
        removeTraffic();
        CWorldObject* other = traffic(40.0, c.feet, c.altitude);
        const std::vector<CTrafficInfo> infos = found();
        ASSERT_EQ(static_cast<int32_t>(infos.size()), c.count);
        if (c.count && c.altitudeSaid) {
            EXPECT_EQ(infos[0].altitude, c.altitudeSaid);
        }
        if (c.count) {
            EXPECT_EQ(infos[0].identity, other->GetSerialNumber());
            // The expected distance is in whole feet: 29,772.4 plus 0.5 is truncated to 29,772,
            // and one mile gives exactly 6,076. The subtraction applies when the reported distance
            // is greater than the placed one.
            EXPECT_EQ(infos[0].distance, static_cast<int32_t>(c.feet + 0.5) / 1 - (infos[0].distance > c.feet ? 1 : 0));
        }
    }
    // The airplane itself, in the list, is not its own traffic.
    removeTraffic();
    // TearDown takes the airplane out of the situation again.
    situation.AddWorldObject(&airplane);
    EXPECT_TRUE(found().empty());
}

TEST_F(TrafficGoals, SearchesRunAtOnceAndEveryThirtySeconds)
{
    CFlightFollowing following(subscription.get());
    ASSERT_EQ(following.useFlightFollowing, 1);
    std::vector<int32_t> searches;
    for (int32_t update = 1; update <= 130; ++update) {
        frame(following);
        // A search sets the timer back to exactly 0, so a zero after an update marks an update
        // that searched.
        if (following.checkTrafficTimer == 0.0f) searches.push_back(update);
    }
    // With updates of 0.5 s the timer stands at 30.0 after 60 updates, which is not yet past the
    // limit; the 61st brings it to 30.5 and searches. Hence the step of 61 from 1 to 62 to 123.
    EXPECT_EQ(searches, (std::vector<int32_t> {1, 62, 123}));
}

TEST_F(TrafficGoals, ThreeOfFiveAreAnnouncedOneAtATimeAndAnsweredOnesAreKnown)
{
    std::vector<atc_goal_test::CGoalTestAirplane*> others;
    // Bearings 10, 40, 70, 100 and 130 degrees, all three miles off, so five airplanes qualify and
    // the batch is cut to three by the goal and not by the range.
    for (int32_t i = 0; i < 5; ++i) others.push_back(traffic(10.0 + 30.0 * i, 3.0 * kTrafficNauticalMile, 3000.0));
    CFlightFollowing following(subscription.get());
    int32_t announced = 0;
    for (int32_t update = 1; update <= 200 && announced < 3; ++update) {
        frame(following);
        // Both phases are checked so that the answer comes while the advisory is waiting for it;
        // the subgoal is read only in the phase that has one.
        if (following.phase == CFlightFollowing::kPhaseTrafficUpdate &&
            following.GetSubgoal()->phase == CGoalSendTrafficUpdate::kWaitResponse) {
            ++announced;
            // Traffic in sight; the advisory leaves the radio.
            radio.GetQueue().Clear();
            answer(STag('tfst'));
            // The answer ends the advisory and is taken in the same update.
            frame(following);
            // Each answered advisory adds one serial number to the known list, which keeps that
            // airplane out of later searches.
            EXPECT_EQ(following.GetKnownCount(), announced);
            EXPECT_EQ(subscription->returnValue, 0);
        }
    }
    EXPECT_EQ(announced, 3);
    EXPECT_EQ(following.GetInfoCount(), 3);
    for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(following.GetKnown(i), others[static_cast<size_t>(i)]->GetSerialNumber());
    // The three move away: the next search finds the other two.
    for (int32_t i = 0; i < 3; ++i) {
        SPosition far = others[static_cast<size_t>(i)]->GetPosition();
        // Latitude is in seconds of arc, so the 121,520 ft of 20 miles are divided by the feet in
        // one second. That is well outside the five-mile search.
        far.latitude += 20.0 * kTrafficNauticalMile / nav_test::kFeetPerArcSecond;
        atc_goal_test::place(*others[static_cast<size_t>(i)], far);
    }
    // Already past the 30 s limit, so the next update searches at once instead of after another 60
    // updates.
    following.checkTrafficTimer = 31.0f;
    frame(following);
    // With the first three out of range, the two airplanes left out of the first batch make up the
    // new one.
    EXPECT_EQ(following.GetInfoCount(), 2);
}

TEST_F(TrafficGoals, AnUnansweredAdvisoryFailsAndIsGivenAgainOnceTheRadioIsRead)
{
    traffic(40.0, 3.0 * kTrafficNauticalMile, 3000.0);
    CFlightFollowing following(subscription.get());
    frame(following);
    ASSERT_EQ(following.phase, CFlightFollowing::kPhaseTrafficUpdate);
    // The test drives the advisory directly, so that its failure can be seen before the parent
    // goal takes it and drops the subgoal.
    CATCGoal* advisory = following.GetSubgoal();
    std::vector<int32_t> sent;
    int32_t failed = 0;
    // Updates of the advisory from its first.
    for (int32_t update = 1; update <= 60 && !failed; ++update) {
        const int32_t before = space.GetTransmissionCount();
        advisory->Update(kFrame);
        // Compared before the radio space is updated, so the difference is what the advisory
        // itself has just sent.
        if (space.GetTransmissionCount() > before) sent.push_back(update);
        if (advisory->status == CATCGoal::kStatusFailure) failed = update;
        space.Update(kFrame);
    }
    EXPECT_EQ(sent, (std::vector<int32_t> {2, 29}));
    EXPECT_EQ(failed, 55);
    frame(following);
    EXPECT_EQ(following.phase, 0);
    // The index has not moved on: after a failure the same traffic is due again, whereas an answer
    // would have made it known.
    EXPECT_EQ(following.GetNextInfo(), 0);
    // The radio still holds the advisory: nothing new until it is read.
    ASSERT_FALSE(radio.GetQueue().IsEmpty());
    frame(following);
    EXPECT_EQ(following.GetSubgoal(), nullptr);
    radio.GetQueue().Clear();
    frame(following);
    EXPECT_EQ(following.phase, CFlightFollowing::kPhaseTrafficUpdate);
}

TEST_F(TrafficGoals, NoAdvisoriesForVFRFlightsOrAIPilots)
{
    // Traffic that would otherwise be announced on the first update, so a missing subgoal can be
    // put down to the flight's kind.
    traffic(40.0, 3.0 * kTrafficNauticalMile, 3000.0);
    subscription->vfr = 1;
    CFlightFollowing vfr(subscription.get());
    for (int32_t update = 0; update < 5; ++update) frame(vfr);
    EXPECT_EQ(vfr.GetSubgoal(), nullptr);
    // Cleared so that the second goal is held back by the AI pilot alone.
    subscription->vfr = 0;
    airplane.SetAIPilotObject(new CStreamableObject);
    CFlightFollowing ai(subscription.get());
    for (int32_t update = 0; update < 5; ++update) frame(ai);
    EXPECT_EQ(ai.GetSubgoal(), nullptr);
    airplane.SetAIPilotObject(nullptr);
}

// ---- following a segment

class SegmentGoal : public TrafficGoals {
protected:
    // An eastbound segment along the equator: the airplane is `feet` north
    // of its near end (south when negative).
    void placeAt(double feet)
    {
        atc_goal_test::place(airplane, SPosition(feet / nav_test::kFeetPerArcSecond, 0.0, 3000.0));
    }

    // 3,600 seconds of arc along the equator, one degree of longitude. placeAt keeps longitude 0,
    // so its argument is the distance off the line.
    CSegment eastbound {SPosition(0.0, 0.0, 3000.0), SPosition(0.0, 3600.0, 3000.0)};
};

TEST_F(SegmentGoal, TheStartDependsOnTheDistanceOff)
{
    struct Case {
        double feet;
        int32_t phase;
        int32_t angle;
    };
    // The start switches from phase 52 to phase 51 between 2,639 and 2,641 ft. The angle is
    // compared without its sign, which depends on the side of the segment.
    const Case cases[] = {{36960.0, 50, 90}, {2639.0, 52, 0}, {2641.0, 51, 45}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.feet);
        placeAt(c.feet);
        CGoalFollowSegment goal(subscription.get(), eastbound);
        EXPECT_EQ(goal.phase, c.phase);
        EXPECT_EQ(std::abs(goal.interceptAngle), c.angle);
    }
}

TEST_F(SegmentGoal, TheLimitsScaleWithTheTurnRadius)
{
    airplane.SetAirspeed(200.0);
    // The radius is in statute miles: 0.35633 times 5,280 is 1,881.42 ft, the R of the edges
    // below.
    EXPECT_NEAR(CGoalFollowSegment::TurnRadius(200.0), 0.35633, 1e-5);
    placeAt(36960.0);
    // One goal goes through all the steps, so each result depends on the phase left by the step
    // before, and the order of the table matters.
    CGoalFollowSegment goal(subscription.get(), eastbound);
    struct Step {
        double feet;
        int32_t phase;
        int32_t angle;
        int32_t returnValue;
    };
    // Edges 6R, R, 1.5R and 7R: 11,288.55, 1,881.42, 2,822.14, 13,169.97 ft.
    const Step steps[] = {{11290.0, 50, 90, 0}, {11287.0, 51, 45, 1}, {1883.0, 51, 45, 0}, {1880.0, 52, 0, 1},
        {2821.0, 52, 0, 0}, {2824.0, 51, 45, 1}, {13168.0, 51, 45, 0}, {13172.0, 50, 90, 1}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.feet);
        // The goal sets this to 1 when its phase changes; it is cleared so that a change from the
        // step before is not counted again.
        subscription->returnValue = 0;
        placeAt(s.feet);
        goal.Update(kFrame);
        EXPECT_EQ(goal.phase, s.phase);
        EXPECT_EQ(std::abs(goal.interceptAngle), s.angle);
        EXPECT_EQ(subscription->returnValue, s.returnValue);
    }
}

TEST_F(SegmentGoal, TheHeadingIsMagneticAndTruncated)
{
    airplane.SetMagneticVariation(15.5);
    // 45 degrees towards the segment from either side of an 090 course.
    std::vector<int32_t> headings;
    for (double feet : {5000.0, -5000.0}) {
        placeAt(feet);
        CGoalFollowSegment goal(subscription.get(), eastbound);
        ASSERT_EQ(goal.phase, CGoalFollowSegment::kInterceptSegment);
        headings.push_back(goal.GetHeading());
    }
    // North of an eastbound leg the airplane turns right of its course.
    EXPECT_EQ(headings, (std::vector<int32_t> {119, 29}));
}

// ---- the squawk nag

TEST_F(TrafficGoals, AVFRFlightHoldingTwelveHundredNeedsNoInstruction)
{
    subscription->vfr = 1;
    subscription->desiredSquawkCode = 1200;
    CGoalSquawkNag nag(subscription.get());
    frame(nag);
    EXPECT_EQ(nag.status, CATCGoal::kStatusSuccess);
    EXPECT_TRUE(onAir().empty());
    EXPECT_TRUE(subscription->controllerToPilot.IsEmpty());
}

TEST_F(TrafficGoals, AnAIPilotGetsRadarContactAtOnce)
{
    airplane.SetAIPilotObject(new CStreamableObject);
    CGoalSquawkNag nag(subscription.get());
    for (int32_t update = 0; update < 40 && nag.phase != CGoalSquawkNag::kNagging; ++update) {
        frame(nag);
        // In phase 3 the subgoal waits for the read-back; without this answer the nag would not
        // reach its nagging phase.
        if (nag.GetSubgoal() && nag.GetSubgoal()->phase == 3) answer(STag('rdbk'));
    }
    ASSERT_EQ(nag.phase, CGoalSquawkNag::kNagging);
    // Success comes in the very update that enters the nagging phase, without waiting for the
    // timer.
    EXPECT_EQ(nag.status, CATCGoal::kStatusSuccess);
    ASSERT_FALSE(subscription->controllerToPilot.IsEmpty());
    EXPECT_EQ(subscription->controllerToPilot.PeekTag(), STag('radr'));
    airplane.SetAIPilotObject(nullptr);
}

TEST_F(TrafficGoals, ATransponderLeftOffIsNaggedFourTimesThenGivenUp)
{
    // 3,000 ft above the ground; every instruction is read back.
    CGoalSquawkNag nag(subscription.get());
    std::vector<int32_t> naggingUpdates;  // phase-92 updates before each instruction
    int32_t nagging = 0;
    int32_t instructions = 0;
    for (int32_t update = 0; update < 2000 && nag.status == CATCGoal::kStatusRunning; ++update) {
        // Noted before the update, because an update that sends the next instruction leaves the
        // nagging phase and must still be counted.
        const bool wasNagging = nag.phase == CGoalSquawkNag::kNagging;
        const int32_t before = space.GetTransmissionCount();
        frame(nag);
        // The updates in which the nagging ran: those that began in it and
        // the one whose read-back brought it back.
        if (wasNagging || nag.phase == CGoalSquawkNag::kNagging) ++nagging;
        // A new transmission counts as an instruction only when its text holds this phrase, so
        // other calls on the air are passed over.
        if (space.GetTransmissionCount() > before && onAir().back().find("[1070]") != std::string::npos) {
            ++instructions;
            naggingUpdates.push_back(nagging);
            nagging = 0;
        }
        // Requiring an empty queue keeps a second read-back from being put behind one the
        // controller has not taken yet.
        if (nag.GetSubgoal() && nag.GetSubgoal()->phase == 3 && subscription->pilotToController.IsEmpty())
            answer(STag('rdbk'));
    }
    // The first instruction and the four repeats.
    EXPECT_EQ(instructions, 5);
    // 41 updates of 0.5 s: the timer passes 20 s.
    EXPECT_EQ(naggingUpdates, (std::vector<int32_t> {0, 41, 41, 41, 41}));
    EXPECT_EQ(nag.status, CATCGoal::kStatusFailure);
}

TEST_F(TrafficGoals, AnAnswerTakesTheAdvisoryFromTheRadioOnlyWhenItIsThere)
{
    struct Case {
        uint32_t waiting;  // first tag of the radio's oldest message
        int32_t choice;
        int32_t left;
    };
    // Choices 2 and 3 take the advisory off the radio, but only if the oldest message is one; with
    // another message in front, or with choice 1, the queue keeps its entry. The choice itself is
    // accepted in all four cases.
    const Case cases[] = {{'traf', 2, 0}, {'traf', 3, 0}, {'cpy?', 2, 1}, {'traf', 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.choice);
        radio.GetQueue().Clear();
        CRadioTransmission heard;
        heard.phraseCount = 1;
        heard.phrases[0].tag = STag(c.waiting);
        radio.GetQueue().Push(heard);
        // The message must be prepared and given its traffic before the advisory is built from it.
        subscription->PrepareControllerMessage(subscription->msg);
        subscription->AddTraffic(CTrafficInfo());
        CGoalSendTrafficUpdate advisory(subscription.get(), subscription->msg);
        EventMessage message;
        message.SetInt(c.choice);
        EXPECT_EQ(advisory.ReceiveMessage('none', 'atcw', &message), 1);
        EXPECT_EQ(radio.GetQueue().GetCount(), c.left);
        // Lets the radio space run on between the cases, so that the next one does not start right
        // on top of this one's answer.
        for (int32_t update = 0; update < 20; ++update) space.Update(kFrame);
    }
}

// The radio manager of the squawk test: it holds one transponder.
class CNagRadioManager : public CStreamableObject { };
// The hook lambdas capture nothing, so they reach the test's local transponder through this
// pointer. It is valid only while that test runs.
CTransponder* gNagTransponder = nullptr;

TEST_F(TrafficGoals, ATransponderAlreadyOnTheCodeGetsRadarContactAtOnce)
{
    test_support::RestoredValue<SVehicleEquipmentHooks> restoreHooks(gVehicleEquipmentHooks);
    gVehicleEquipmentHooks.radio.create = [](CVehicle&, STag) -> CEquipment* { return new CNagRadioManager; };
    gVehicleEquipmentHooks.radio.get = [](CEquipment&, int32_t kind, int32_t index) -> void* {
        return kind == static_cast<int32_t>(CRadio::kTransponder) && index == 1 ? gNagTransponder : nullptr;
    };
    CTransponder transponder;
    gNagTransponder = &transponder;
    // Read after both hooks are in place, since the airplane gets its radio manager through them.
    sim_test::readObject(airplane, "<bgno>\n<rdmn>\n<bgno>\n<endo>\n<endo>\n", STag('sveh'));
    // The code the controller will draw after this seed.
    platform::crtSrand(1);
    const int32_t next = subscription->NewSquawkCode();
    transponder.SetCode(next);
    transponder.SetMode(CTransponder::kModeOn);
    // The draw above used up the first number of the sequence. Seeding again makes the nag draw
    // the same code the transponder already has.
    platform::crtSrand(1);
    CGoalSquawkNag nag(subscription.get());
    int32_t nagging = 0;
    for (int32_t update = 0; update < 40 && nag.status == CATCGoal::kStatusRunning; ++update) {
        const bool wasNagging = nag.phase == CGoalSquawkNag::kNagging;
        frame(nag);
        if (wasNagging || nag.phase == CGoalSquawkNag::kNagging) ++nagging;
        if (nag.GetSubgoal() && nag.GetSubgoal()->phase == 3 && subscription->pilotToController.IsEmpty())
            answer(STag('rdbk'));
    }
    EXPECT_EQ(subscription->desiredSquawkCode, next);
    EXPECT_EQ(nag.status, CATCGoal::kStatusSuccess);
    // One nagging update is enough when code and mode are already right; a transponder left off
    // would take 41 before the next instruction.
    EXPECT_EQ(nagging, 1);
    ASSERT_FALSE(subscription->controllerToPilot.IsEmpty());
    EXPECT_EQ(subscription->controllerToPilot.PeekTag(), STag('radr'));
    gNagTransponder = nullptr;
}

TEST_F(TrafficGoals, TrafficCountsOutsideTheArraysAreReadErrorsAndKnownTrafficIsDropped)
{
    struct Case {
        const char* items;
        const char* error;
    };
    // The two numbers after <info> are the count and the index of the next one. A count above 8,
    // an index above the count or a negative index is refused, and so are more than 50 known
    // serial numbers. The last case is valid and must raise nothing.
    const Case cases[] = {
        {"<info>\n9\n0\n", "Traffic info 0 of 9 is not within 0 to 8"},
        {"<info>\n2\n3\n", "Traffic info 3 of 2 is not within 0 to 8"},
        {"<info>\n2\n-1\n", "Traffic info -1 of 2 is not within 0 to 8"},
        {"<knwn>\n51\n", "Known traffic count 51 is not between 0 and 50"},
        {"<knwn>\n2\n7\n9\n<info>\n2\n1\n<bgno>\n<endo>\n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.items);
        CFlightFollowing read;
        EXPECT_EQ(test_support::thrownBy(
                      [&] { sim_test::readObject(read, std::string("<bgno>\n") + c.items + "<endo>\n", 'levl'); }),
            c.error);
        // Serial numbers of another run are not kept.
        EXPECT_EQ(read.GetKnownCount(), 0);
        // Checked after refused reads too: the goal must not be left with counts that would index
        // outside its arrays.
        EXPECT_LE(read.GetNextInfo(), read.GetInfoCount());
        EXPECT_LE(read.GetInfoCount(), CFlightFollowing::kMaxInfos);
    }
}

} // namespace
