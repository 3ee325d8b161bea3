// The airport services: ground control's taxi instructions and hand-offs,
// the tower's takeoff and approach requests, a tower that also serves as
// ground, the landing goals' outcomes and multicom's runway bookkeeping.
// The field is SMP with one 4000 x 150 ft runway 36/18 centred on the
// reference point, end 36 in use.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "atc/goals/atc_top.h"
#include "atc/goals/transmit_wait_ack.h"
#include "atc/services/approach.h"
#include "atc/services/ground_control.h"
#include "atc/services/landing.h"
#include "atc/services/services_install.h"
#include "atc/services/tower.h"
#include "atc_goals_fixture.h"
#include "scenery/navigation/comm.h"
#include "foundation/streams/memory_stream.h"
#include "scenery/airports/airport.h"
#include "scenery/airports/runway.h"
#include "scenery/nav_tables.h"
#include "support/joined_text.h"

namespace {

using atc_goal_test::kFrame;
using atc_goal_test::SFacility;

// Feet. makeField puts each runway end half of this from the reference point, and standAt measures
// from the same southern end, so changing it moves both the runway and the airplane together.
constexpr double kServiceRunwayLength = 4000.0;
// Feet, rounded, so the distances given to flyAt are very slightly short of true nautical miles.
constexpr double kServiceNauticalMile = 6076.0;
constexpr float kFieldTower = 118.7f;
constexpr float kFieldGround = 121.7f;
constexpr float kFieldApproach = 124.5f;

// Wraps a menu line number as the integer event that a goal's ReceiveMessage takes, for the test
// that drives the tower by its lines instead of by request tags.
EventMessage menuChoice(int32_t value)
{
    EventMessage message;
    message.SetInt(value);
    return message;
}

// The usual order in a test is makeField, then placing the airplane, then building a goal on the
// subscription, request and frame. A message from the controller is then looked at with
// waitingPhrases and closed with finishExchange. Tests that loop over cases build the whole field
// again for each one, so no case starts with the site or subscription of the one before.
class AirportServices : public atc_goal_test::ATCGoalTest {
protected:
    void SetUp() override
    {
        atc_goal_test::ATCGoalTest::SetUp();
        installATCServices();
    }

    // SMP with its runway and the facilities; the subscription on the first.
    void makeField(const std::vector<SFacility>& facilities)
    {
        // Starts from empty tables because looping tests call this once per case; otherwise the
        // runway and radio rows of earlier cases would pile up under the same airport.
        tables = nav_tables::STables();
        tables.add(tables.airports,
            nav_tables::airport("A00001", "SMP", "KSMP", nav_test::kLatitude, nav_test::kLongitude));
        // With 2000 ft either way, threshold 36 lies south of the reference point and is used
        // heading north, and threshold 18 lies north of it and is used heading south.
        const double half = kServiceRunwayLength / 2.0;
        tables.add(tables.runways,
            nav_tables::runway("A00001", "R1", static_cast<int32_t>(kServiceRunwayLength), 150, kSurfaceAsphalt,
                {"36", nav_test::northOf(-half), nav_test::kLongitude, 0.0},
                {"18", nav_test::northOf(half), nav_test::kLongitude, 180.0}));
        // Numbers the radio rows so each facility gets its own identifier within the field.
        int32_t n = 0;
        for (const SFacility& f : facilities)
            tables.add(tables.comms, nav_tables::comm(test_support::numbered("C", ++n), "A00001", "SMP", f.type,
                                         f.frequency, nav_test::kLatitude, nav_test::kLongitude));
        // The tables have to be on disk before Init, which is told nothing about the field but the
        // airport's identifier.
        tables.write(folder);
        site = std::make_unique<CATCSite>();
        site->Init(VRKStr("A00001"));
        // Wind to 180: end 36 lands into it.
        site->ChooseActiveRunway(180.0f);
        // The null check comes first because the next line dereferences the end. End 36 matters to
        // every test, since standAt and flyAt measure from its threshold.
        ASSERT_NE(site->GetActiveRunwayEnd(), nullptr);
        ASSERT_STREQ(site->GetActiveRunwayEnd()->identifier.getText(), "36");
        // The order of the list counts: the airplane is tuned to the first entry, so a tower test
        // lists the tower first and a ground test lists ground first. The list must not be empty.
        subscribe(facilities.front().type, static_cast<float>(facilities.front().frequency));
    }

    // Feet along the runway from threshold 36 (north) and east of its
    // centre line, at a height.
    void standAt(double along, double east, double height)
    {
        // The threshold is 2000 ft south of the reference point, so an along of -300 lands 2300 ft
        // south of it, short of the runway, and an along of 3000 lands 1000 ft north of it.
        place(airplane, SPosition(nav_test::northOf(-kServiceRunwayLength / 2.0 + along), nav_test::eastOf(east), height));
    }
    // Nautical miles out on the approach side and right of the landing
    // direction.
    void flyAt(double a, double b, double height)
    {
        // The sign of a flips because the approach side lies before the threshold: 8 miles out is
        // an along of -48,608 ft. A negative a is past the threshold, so -0.1 stands about 608 ft
        // down the runway. Landing is northward, so a positive b is east.
        standAt(-a * kServiceNauticalMile, b * kServiceNauticalMile, height);
    }

    // A request travels the same way as a read-back; the separate name only keeps the tests
    // readable.
    void request(STag tag)
    {
        answer(tag);
    }

    // The phrases of the message the goal (or its running sub-goals) waits
    // to have read back; empty when none waits.
    static std::vector<int32_t> waitingPhrases(const CATCGoal& goal)
    {
        // Walks from the goal down through its running sub-goals, since a service speaks through a
        // nested transmit goal. The first such goal on the way down decides the result.
        for (const CATCGoal* each = &goal; each; each = each->GetSubgoal()) {
            const auto* ack = dynamic_cast<const CGoalTransmitWaitAck*>(each);
            if (!ack) continue;
            std::vector<int32_t> ids;
            for (int32_t i = 0; i < ack->transmission.phraseCount; ++i)
                ids.push_back(ack->transmission.phrases[static_cast<size_t>(i)].phraseId);
            return ids;
        }
        // Tests read an empty list as silence, and finishExchange uses it as its stopping
        // condition.
        return {};
    }
    // Reads the front of the controller's queue for messages that wait for no read-back and so
    // never show in waitingPhrases. Nothing is popped, so looking does not disturb the exchange.
    std::vector<int32_t> queuedPhrases() const
    {
        std::vector<int32_t> ids;
        if (subscription->controllerToPilot.IsEmpty()) return ids;
        const CRadioTransmission& front = *subscription->controllerToPilot.Front();
        for (int32_t i = 0; i < front.phraseCount; ++i) ids.push_back(front.phrases[static_cast<size_t>(i)].phraseId);
        return ids;
    }
    // Frames until no read-back is awaited, answering each.
    void finishExchange(CATCGoal& goal, int32_t limit = 200)
    {
        // The limit keeps a goal that never stops waiting from hanging the test. If nothing is
        // awaited on entry, no frame is run at all.
        for (int32_t i = 0; i < limit && !waitingPhrases(goal).empty(); ++i) {
            // The frame runs before the answer so the transmit goal can move on to waiting for its
            // read-back. Answering needs that phase and an empty pilot queue, so a second
            // read-back is never stacked on one the controller has not taken yet.
            frame(goal);
            for (const CATCGoal* each = &goal; each; each = each->GetSubgoal())
                if (dynamic_cast<const CGoalTransmitWaitAck*>(each) && each->phase == CGoalTransmitWaitAck::kWaitReadback &&
                    subscription->pilotToController.IsEmpty())
                    answer(STag('rdbk'));
        }
    }
};

// ---- ground

TEST_F(AirportServices, ATaxiRequestOnTheRunwaysFirstHalfGoesStraightToTheTower)
{
    struct Case {
        const char* name;
        double along, east, speed;
        int32_t phrase;  // 2510 contact tower, 2520 taxi to runway
    };
    // Each row sits just to one side of a limit. The runway is 4000 by 150 ft, so 2000.5 ft is
    // past half its length and 75.5 ft is off its edge. Speeds are in feet per second: 8 knots is
    // 8 x 6076 / 3600, about 13.502, which falls between 13.5 and 13.52.
    const Case cases[] = {
        {"stopped 100 ft in", 100.0, 0.0, 0.0, 2510},
        {"past half the length", 2000.5, 0.0, 0.0, 2520},
        {"beside the runway", 100.0, 75.5, 0.0, 2520},
        {"rolling at 8 knots", 100.0, 0.0, 13.52, 2520},
        {"just under 8 knots", 100.0, 0.0, 13.5, 2510},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        makeField({{kCommGround, kFieldGround}, {kCommTower, kFieldTower}});
        standAt(c.along, c.east, 0.0);
        airplane.SetAirspeed(c.speed);
        CGoalGroundControl ground(subscription.get());
        request(STag('rxir'));
        frame(ground);
        const std::vector<int32_t> said = waitingPhrases(ground);
        // Stops here when nothing was said, since front() on an empty list is undefined.
        ASSERT_FALSE(said.empty());
        EXPECT_EQ(said.front(), c.phrase);
        site->ReleaseActiveRunway(&airplane);
        // Drops the subscription before the next case's makeField replaces the site.
        subscription.reset();
    }
}

// The airplane is cleared to taxi and then turns up in the air without ever calling the tower.
// Ground must close the service with a message and return to idle, not go on waiting for it to
// reach the runway.
TEST_F(AirportServices, ATakeoffOnGroundFrequencyEndsTheServiceWithoutAFault)
{
    makeField({{kCommGround, kFieldGround}, {kCommTower, kFieldTower}});
    standAt(-300.0, 400.0, 0.0);
    CGoalGroundControl ground(subscription.get());
    request(STag('rxir'));
    frame(ground);
    finishExchange(ground);
    ASSERT_EQ(ground.phase, CGroundSteps::kTaxiToRunway);
    // 300 ft above the far half of the runway, while the goal is still in its taxi phase.
    standAt(3000.0, 0.0, 300.0);
    frame(ground);
    EXPECT_EQ(waitingPhrases(ground), (std::vector<int32_t> {1000}));
    finishExchange(ground);
    EXPECT_EQ(ground.phase, CGroundSteps::kIdle);
}

TEST_F(AirportServices, TaxiToTheTerminalWithoutARouteIsToldToContactClearanceOrEnds)
{
    // No taxiway graph: "taxi to the ramp" and the landed hand-off.
    makeField({{kCommGround, kFieldGround}, {kCommTower, kFieldTower}});
    // On the runway, 3500 ft from threshold 36, as after a landing roll.
    standAt(3500.0, 0.0, 0.0);
    CGoalGroundControl ground(subscription.get());
    request(STag('rxtt'));
    frame(ground);
    EXPECT_EQ(waitingPhrases(ground), (std::vector<int32_t> {2540}));
    finishExchange(ground);
    // Not the user's own airplane's copilot: no clearance delivery here.
    EXPECT_EQ(queuedPhrases(), (std::vector<int32_t> {1000}));
    // The two closing messages are queued one per frame without awaiting a read-back, which is why
    // queuedPhrases is used here and why a further frame is needed to see the second.
    frame(ground);
    EXPECT_EQ(queuedPhrases(), (std::vector<int32_t> {1060}));
    EXPECT_EQ(ground.phase, CGroundSteps::kIdle);
}

// ---- tower

TEST_F(AirportServices, AnIFRApproachRequestIsGrantedOnlyWhenLinedUp)
{
    struct Case {
        double a, b;
        std::vector<int32_t> said;
        int32_t phase;  // after the exchange
    };
    // The rows bracket two limits. Eight miles out, 2.9 miles to the side is 19.9 degrees off the
    // centre line and is granted, while 3.0 miles is 20.6 degrees and is refused. On the centre
    // line, 1.01 miles is granted and 0.99 is refused. A refusal leaves the tower in phase 0.
    const Case cases[] = {
        {8.0, 3.0, {3590, 2510, 1060}, 0},
        {8.0, 2.9, {3530}, CGoalTower::kIFRLanding},
        {0.99, 0.0, {3590, 2510, 1060}, 0},
        {1.01, 0.0, {3530}, CGoalTower::kIFRLanding},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.a) + ", " + std::to_string(c.b));
        makeField({{kCommTower, kFieldTower}, {kCommApproach, kFieldApproach}});
        subscription->desiredSquawkCode = -1;
        flyAt(c.a, c.b, 2000.0);
        CGoalTower tower(subscription.get());
        request(STag('tapp'));
        frame(tower);
        EXPECT_EQ(waitingPhrases(tower), c.said);
        finishExchange(tower);
        EXPECT_EQ(tower.phase, c.phase);
        subscription.reset();
    }
}

// The reply depends on whether the field has a ground frequency to send the airplane to. With one,
// the message starts with the contact phrase; without one, the service is ended instead. Both
// close with 1060.
TEST_F(AirportServices, ATakeoffRequestFromTheRampIsSentBackToGround)
{
    struct Case {
        const char* name;
        std::vector<SFacility> facilities;
        std::vector<int32_t> said;
    };
    const Case cases[] = {
        {"with ground control", {{kCommTower, kFieldTower}, {kCommGround, kFieldGround}}, {2510, 1060}},
        {"without", {{kCommTower, kFieldTower}}, {1000, 1060}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        makeField(c.facilities);
        standAt(-300.0, 800.0, 0.0);
        CGoalTower tower(subscription.get());
        request(STag('tkof'));
        frame(tower);
        EXPECT_EQ(waitingPhrases(tower), c.said);
        subscription.reset();
    }
}

// Follows one departure from clearance to hand-off, then replays only the hand-off with a copilot
// flying to compare the wording.
TEST_F(AirportServices, ATakeoffClearanceAtTheThresholdSaysTheWindIsCalm)
{
    makeField({{kCommTower, kFieldTower}, {kCommDeparture, 125.3}});
    standAt(0.0, 0.0, 0.0);
    CGoalTower tower(subscription.get());
    request(STag('tkof'));
    frame(tower);
    // Cleared for takeoff, wind calm.
    EXPECT_EQ(waitingPhrases(tower), (std::vector<int32_t> {3500, 1125}));
    // The takeoff clearance also claims the runway, which keeps other airplanes from being given
    // it.
    EXPECT_EQ(site->GetActiveRunwayUser(), &airplane);
    finishExchange(tower);
    EXPECT_EQ(tower.phase, CGoalTower::kTakeoff);
    // At 1001 ft over a field at sea level, one frame moves the tower to the hand-off phase. The
    // message itself is only sent on the following frame.
    standAt(3000.0, 0.0, 1001.0);
    frame(tower);
    EXPECT_EQ(tower.phase, CGoalTower::kHandoffTakeoff);
    frame(tower);
    // Contact departure, good day; a copilot flying it resumes its own
    // navigation instead.
    EXPECT_EQ(waitingPhrases(tower), (std::vector<int32_t> {2510, 1060}));
    finishExchange(tower);
    // Puts the phase back by hand so the same hand-off is spoken again, this time to a copilot.
    airplane.SetAIPilot(1);
    tower.phase = CGoalTower::kHandoffTakeoff;
    frame(tower);
    EXPECT_EQ(waitingPhrases(tower), (std::vector<int32_t> {1000, 7520, 1060}));
    // The airplane belongs to the fixture and not to this goal, so the flag is put back.
    airplane.SetAIPilot(0);
}

TEST_F(AirportServices, ATowerThatServesAsGroundAnswersTheTaxiAndTakeoffLines)
{
    // One facility, tower and ground, on 118.5; the root narrows it to the
    // tower bit.
    makeField({{kCommTower | kCommGround, 118.5}});
    CComm narrowed;
    narrowed.SetType(kCommTower);
    narrowed.SetFrequency(0, 118.5);
    subscription->SetComm(&narrowed);
    standAt(-300.0, 400.0, 0.0);
    CGoalTower tower(subscription.get());
    // The subscription now carries the tower bit alone, so the ground role has to be recognised
    // from more than the subscription's own radio entry.
    ASSERT_TRUE(tower.ServesAsGround());
    struct Case {
        const char* name;
        double along, east;
        int32_t line;
        std::vector<int32_t> said;
    };
    // Line 1 asks for taxi to the runway, the last line for takeoff.
    const Case cases[] = {
        // Each with the wind, calm here.
        {"from the ramp", -300.0, 400.0, 1, {2520, 1125}},
        {"at the threshold", 0.0, 0.0, 5, {3500, 1125}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        standAt(c.along, c.east, 0.0);
        EventMessage line = menuChoice(c.line);
        // The line goes straight into the goal instead of through a request tag; a return of 1
        // means the tower took it.
        ASSERT_EQ(tower.ReceiveMessage(0, 0, &line), 1);
        // The answer may take several frames, so frames run until a message waits, 40 at the most.
        // The same tower goal serves both cases, so the takeoff line is sent after the taxi
        // exchange has been finished.
        for (int32_t i = 0; i < 40 && waitingPhrases(tower).empty(); ++i) frame(tower);
        EXPECT_EQ(waitingPhrases(tower), c.said);
        finishExchange(tower);
    }
}

// The airplane asks once. While another holds the runway it is told to hold, and the release
// alone, with no second request, must bring the taxi instruction on the next frame.
TEST_F(AirportServices, ATaxiRequestWhileTheRunwayIsHeldWaitsThenIsAnsweredByItself)
{
    makeField({{kCommGround, kFieldGround}, {kCommTower, kFieldTower}});
    atc_goal_test::CGoalTestAirplane other;
    // The claim must succeed, or the runway would be free and the hold never tested.
    ASSERT_TRUE(site->ClaimActiveRunway(&other));
    standAt(-300.0, 400.0, 0.0);
    CGoalGroundControl ground(subscription.get());
    request(STag('rxir'));
    frame(ground);
    EXPECT_EQ(waitingPhrases(ground), (std::vector<int32_t> {2500}));
    finishExchange(ground);
    frame(ground);
    EXPECT_EQ(ground.phase, CGroundSteps::kHoldPosition);
    site->ReleaseActiveRunway(&other);
    frame(ground);
    EXPECT_EQ(waitingPhrases(ground), (std::vector<int32_t> {2520, 1125}));
    site->ReleaseActiveRunway(&airplane);
}

// The airplane flies with a code it was told to set but does not show, and every reminder is read
// back. The reminders must still stop after the fourth.
TEST_F(AirportServices, TheTowersSquawkNagRepeatsFourTimesAboveFiveHundredFeet)
{
    makeField({{kCommTower, kFieldTower}});
    subscription->desiredSquawkCode = 4321;
    flyAt(3.0, 3.0, 1500.0);
    CGoalTower tower(subscription.get());
    int32_t instructions = 0;
    int32_t firstAt = -1;
    // 1000 frames of half a second are 500 s, far more than four reminders need, so a fifth would
    // be counted.
    for (int32_t update = 0; update < 1000; ++update) {
        const std::vector<int32_t> before = waitingPhrases(tower);
        frame(tower);
        const std::vector<int32_t> said = waitingPhrases(tower);
        // A message stays visible over several frames until it is read back, so it is counted only
        // on the frame where it first appears.
        if (before.empty() && !said.empty() && said.front() == 1070) {
            ++instructions;
            // The index starts at zero, so one is added to give the number of frames run.
            if (firstAt < 0) firstAt = update + 1;
        }
        // Answers by hand instead of through finishExchange, which runs frames of its own and
        // would throw off the count that firstAt relies on.
        for (const CATCGoal* each = &tower; each; each = each->GetSubgoal())
            if (dynamic_cast<const CGoalTransmitWaitAck*>(each) &&
                each->phase == CGoalTransmitWaitAck::kWaitReadback && subscription->pilotToController.IsEmpty())
                answer(STag('rdbk'));
    }
    EXPECT_EQ(instructions, 4);
    // 41 frames of 0.5 s pass 20 s.
    EXPECT_EQ(firstAt, 41);
}

TEST_F(AirportServices, AfterItsHandOffTheTowerNagsNoMoreUntilTheAirplaneCallsAgain)
{
    struct Case {
        const char* name;
        std::vector<SFacility> facilities;
        int32_t handoff;
        std::vector<int32_t> said;
    };
    // With nobody to hand it to, the service ends: "service terminated,
    // good day".
    const Case cases[] = {
        {"departure", {{kCommTower, kFieldTower}, {kCommDeparture, 125.3}}, CGoalTower::kHandoffTakeoff, {2510, 1060}},
        {"terminated after takeoff", {{kCommTower, kFieldTower}}, CGoalTower::kHandoffTakeoff, {1000, 1060}},
        {"terminated after landing", {{kCommTower, kFieldTower}}, CGoalTower::kHandoffGround, {1000, 1060}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        makeField(c.facilities);
        // A code was given; the transponder shows none.
        subscription->desiredSquawkCode = 4321;
        flyAt(3.0, 3.0, 1500.0);
        CGoalTower tower(subscription.get());
        // Starts the tower directly in its hand-off phase, so the takeoff or landing before it
        // need not be flown.
        tower.phase = c.handoff;
        frame(tower);
        EXPECT_EQ(waitingPhrases(tower), c.said);
        finishExchange(tower);
        int32_t squawks = 0;
        // 120 s of 0.5-s frames.
        for (int32_t update = 0; update < 240; ++update) {
            frame(tower);
            const std::vector<int32_t> said = waitingPhrases(tower);
            // No comparison with the previous frame is needed here, because finishExchange clears
            // each message in the same pass.
            if (!said.empty() && said.front() == 1070) ++squawks;
            finishExchange(tower);
        }
        EXPECT_EQ(squawks, 0);
        // It calls the tower again: the code is asked for once more.
        request(STag('rqto'));
        frame(tower);
        // Reads back whatever the tower answers to the call, so that the loop below meets only
        // later messages.
        finishExchange(tower);
        // 60 frames are 30 s, longer than the 20 s before a first reminder, and the loop ends as
        // soon as one is heard.
        for (int32_t update = 0; update < 60 && squawks == 0; ++update) {
            frame(tower);
            const std::vector<int32_t> said = waitingPhrases(tower);
            if (!said.empty() && said.front() == 1070) ++squawks;
            finishExchange(tower);
        }
        EXPECT_EQ(squawks, 1);
        subscription.reset();
    }
}

TEST_F(AirportServices, AVFRDownwindIsClearedOnceOrExtendedThenSentAround)
{
    struct Case {
        const char* name;
        bool runwayHeld;
        std::vector<int32_t> first;
    };
    // On a free runway the abeam call is the landing clearance; on a held one it is the extended
    // downwind, followed later by a go-around.
    const Case cases[] = {{"runway free", false, {3560}}, {"runway held", true, {3570}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        makeField({{kCommTower, kFieldTower}});
        subscription->vfr = 1;
        atc_goal_test::CGoalTestAirplane other;
        if (c.runwayHeld) {
            ASSERT_TRUE(site->ClaimActiveRunway(&other));
        }
        // Beside the middle of the runway, 3000 ft east of it. The airplane is on the downwind but
        // not yet abeam the threshold, so the tower must stay silent.
        standAt(2000.0, 3000.0, 1000.0);
        CGoalVFRLanding landing(subscription.get());
        request(STag('trbs'));
        frame(landing);
        EXPECT_EQ(landing.phase, CGoalVFRLanding::kDownwind);
        EXPECT_TRUE(waitingPhrases(landing).empty());
        // Abeam the threshold.
        standAt(-100.0, 3000.0, 1000.0);
        frame(landing);
        EXPECT_EQ(waitingPhrases(landing), c.first);
        finishExchange(landing);
        int32_t goArounds = 0;
        int32_t clearances = 0;
        // At least 65 s of frames. The first clearance was already read back, so any clearance
        // counted here would be a repeat, and a held runway must give exactly one go-around.
        for (int32_t update = 0; update < 130; ++update) {
            frame(landing);
            const std::vector<int32_t> said = waitingPhrases(landing);
            if (!said.empty() && said.front() == 3540) ++goArounds;
            if (!said.empty() && said.front() == 3560) ++clearances;
            finishExchange(landing);
        }
        EXPECT_EQ(goArounds, c.runwayHeld ? 1 : 0);
        EXPECT_EQ(clearances, 0);
        // The other airplane lives only for this pass of the loop, so its claim is released before
        // it goes out of scope.
        site->ReleaseActiveRunway(&other);
        site->ReleaseActiveRunway(&airplane);
        subscription.reset();
    }
}

// ---- landings

TEST_F(AirportServices, TheIFRLandingClearsOnlyALinedUpAirplaneOnFinal)
{
    struct Case {
        double a, b;
        std::vector<int32_t> said;
    };
    // Four miles out, 1.0 mile to the side is 14.0 degrees off the centre line and is cleared,
    // while 1.2 miles is 16.7 degrees and is refused. On the centre line, 0.4 and 8.1 miles draw
    // no message. The last two rows are about 608 ft past the threshold and 243 ft to the right
    // and left.
    const Case cases[] = {
        {4.0, 1.2, {3590, 2510, 1060}},
        {4.0, 1.0, {3560}},
        {0.4, 0.0, {}},
        {8.1, 0.0, {}},
        {-0.1, 0.04, {3590, 2510, 1060}},
        {-0.1, -0.04, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.a) + ", " + std::to_string(c.b));
        makeField({{kCommTower, kFieldTower}, {kCommApproach, kFieldApproach}});
        flyAt(c.a, c.b, 500.0);
        CGoalIFRLanding landing(subscription.get());
        frame(landing);
        EXPECT_EQ(waitingPhrases(landing), c.said);
        if (!c.said.empty() && c.said.front() == 3590) {
            finishExchange(landing);
            // The refusal has to be read back first; one more update then lets the goal report its
            // failure.
            landing.Update(kFrame);
            EXPECT_EQ(landing.status, CATCGoal::kStatusFailure);
        }
        site->ReleaseActiveRunway(&airplane);
        subscription.reset();
    }
}

// On multicom nobody grants the runway: the pilot's own reports claim and release it. Whether it
// is held is tested by letting a second airplane try to claim it.
TEST_F(AirportServices, MulticomReportsHoldAndFreeTheRunway)
{
    makeField({{kCommMulticom, 122.9}});
    CGoalMulticom multicom(subscription.get());
    atc_goal_test::CGoalTestAirplane other;
    standAt(-300.0, 400.0, 0.0);
    request(STag('take'));
    frame(multicom);
    EXPECT_EQ(site->GetActiveRunwayUser(), &airplane);
    EXPECT_FALSE(site->ClaimActiveRunway(&other));
    request(STag('drtr'));
    frame(multicom);
    EXPECT_TRUE(site->ClaimActiveRunway(&other));
    site->ReleaseActiveRunway(&other);
    // The bookkeeping is silent; neither report puts a transmission on the air.
    EXPECT_TRUE(onAir().empty());
}

// ---- streams

TEST_F(AirportServices, GoalsWrittenAndReadGoOnAlike)
{
    makeField({{kCommTower, kFieldTower}});
    CGoalTower tower(subscription.get());
    // Gives the tower a phase, a reminder count and a running sub-goal, so the round trip covers
    // nested state as well as plain fields.
    tower.phase = CGoalTower::kVFRLanding;
    tower.squawkNagging = 2;
    tower.SetSubgoal(std::make_unique<CGoalVFRLanding>(subscription.get()));
    CGoalGroundControl ground(subscription.get());
    ground.phase = CGroundSteps::kTaxiToParking;
    ground.steps.pathExists = 1;
    ground.steps.taxiDestination = SPosition(nav_test::kLatitude, nav_test::kLongitude, 0.0);
    // The casts give both pointers the common base type, without which the braced list has no
    // single element type.
    for (CATCGoal* goal : {static_cast<CATCGoal*>(&tower), static_cast<CATCGoal*>(&ground)}) {
        CMemoryStream out(1 << 16, STag('goal'), true, kTextStream);
        writeATCGoal(out, goal);
        // Reads only as many bytes as were written, not the whole 65,536-byte buffer.
        CMemoryStream in(out.GetBuffer(), static_cast<int32_t>(out.GetPosition()), STag('goal'), false, kTextStream);
        std::unique_ptr<CATCGoal> read = readATCGoal(in, false);
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->GetTag(), goal->GetTag());
        EXPECT_EQ(read->phase, goal->phase);
        // The goal that was read has to be bound to the live subscription before it is used.
        read->Bind(subscription.get());
        std::vector<std::string> before;
        std::vector<std::string> after;
        // The status text is compared as well because tag and phase alone would not show a
        // difference deeper in the goal.
        goal->GetStatusText(before, 0);
        read->GetStatusText(after, 0);
        EXPECT_EQ(after, before);
    }
}

// ---- approach

TEST_F(AirportServices, TheIFRApproachStartsOnTheChuteSegmentOfItsPlace)
{
    // The airplane is placed at the altitude its row expects. Ten miles right of the centre line
    // it steers 270 back towards it, and ten miles left it steers 90. A followPhase or heading of
    // -1 and an empty said list each skip their check.
    struct Case {
        double a, b;
        int32_t segment, phase, altitude, followPhase;
        std::vector<int32_t> said;
        int32_t angle = 0;      // the follow goal's intercept angle
        int32_t heading = -1;   // magnetic, variation 0
    };
    // Field elevation 0: 4,000, 2,000 and 800 ft.
    const Case cases[] = {
        {20.0, 10.0, 1, CGoalIFRApproach::kGotoChute, 4000, CGoalFollowSegment::kFlyToSegment, {3530, 1110}, 90, 270},
        {20.0, -10.0, 0, CGoalIFRApproach::kGotoChute, 4000, CGoalFollowSegment::kFlyToSegment, {3530, 1100}, -90, 90},
        {20.0, 8.0, 2, CGoalIFRApproach::kAlignForApproach, 2000, CGoalFollowSegment::kFlyToSegment, {3530, 1100}, -90,
            270},
        {12.0, 0.0, 2, CGoalIFRApproach::kAlignForApproach, 2000, CGoalFollowSegment::kFlyOnSegment, {3530, 1116}, 0, 0},
        {6.5, 0.6, 1, CGoalIFRApproach::kGotoChute, 4000, -1, {}},
        {4.0, 0.2, 1, CGoalIFRApproach::kGotoChute, 4000, -1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.a) + ", " + std::to_string(c.b));
        makeField({{kCommApproach, kFieldApproach}, {kCommTower, kFieldTower}});
        subscription->desiredSquawkCode = 4321;
        flyAt(c.a, c.b, static_cast<double>(c.altitude));
        CGoalIFRApproach approach(subscription.get());
        request(STag('tapp'));
        frame(approach);
        EXPECT_EQ(approach.currentSegment, c.segment);
        EXPECT_EQ(approach.desiredAltitude, c.altitude);
        EXPECT_EQ(approach.approachGranted, 1);
        ASSERT_NE(approach.GetFollowSegment(), nullptr);
        if (c.followPhase >= 0) {
            EXPECT_EQ(approach.GetFollowSegment()->phase, c.followPhase);
            EXPECT_EQ(approach.GetFollowSegment()->interceptAngle, c.angle);
        }
        if (c.heading >= 0) {
            const int32_t heading = approach.GetFollowSegment()->GetHeading();
            // Takes the shorter way round the compass, so 359 against an expected 0 differs by 360
            // - 359 = 1 degree and passes.
            EXPECT_LE(std::min(std::abs(heading - c.heading), 360 - std::abs(heading - c.heading)), 1) << heading;
        }
        if (!c.said.empty()) {
            const std::vector<int32_t> said = waitingPhrases(approach);
            ASSERT_GE(said.size(), 2u);
            EXPECT_EQ(said[0], c.said[0]);
        }
        // The phase is checked only after the read-back, since the exchange has to finish before
        // the approach moves on.
        finishExchange(approach);
        EXPECT_EQ(approach.phase, c.phase);
        subscription.reset();
    }
}

// At 2000 ft and this close, no chute segment is assigned: the first message is already the
// hand-off to the tower. The 6.5-mile row of the chute test, at 4000 ft and 0.6 miles to the side,
// still gets a segment.
TEST_F(AirportServices, AnIFRAirplaneJoiningCloseInIsHandedToTheTowerWithoutAHeading)
{
    makeField({{kCommApproach, kFieldApproach}, {kCommTower, kFieldTower}});
    subscription->desiredSquawkCode = 4321;
    flyAt(6.5, 0.5, 2000.0);
    CGoalIFRApproach approach(subscription.get());
    request(STag('tapp'));
    frame(approach);
    EXPECT_EQ(approach.GetFollowSegment(), nullptr);
    EXPECT_EQ(waitingPhrases(approach), (std::vector<int32_t> {2510, 1060}));
}

// Each case joins 12 miles out at 2000 ft and then moves to 9.9 miles, where the wanted altitude
// drops to 800 ft. At 2000 ft the pilot is told; at 1500 ft the goal makes the change without a
// word.
TEST_F(AirportServices, TheFinalAltitudeIsSaidOnlyWhenItChangesSomethingAndTheCopilotIsTold)
{
    struct Case {
        double altitude;
        bool copilot;
        std::vector<int32_t> said;
    };
    const Case cases[] = {
        {2000.0, false, {5550}},
        {1500.0, false, {}},
        {2000.0, true, {5550}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.altitude) + (c.copilot ? " copilot" : ""));
        makeField({{kCommApproach, kFieldApproach}, {kCommTower, kFieldTower}});
        subscription->desiredSquawkCode = 4321;
        airplane.SetAIPilot(c.copilot ? 1 : 0);
        flyAt(12.0, 0.0, 2000.0);
        CGoalIFRApproach approach(subscription.get());
        request(STag('tapp'));
        frame(approach);
        finishExchange(approach);
        ASSERT_EQ(approach.phase, CGoalIFRApproach::kAlignForApproach);
        // Empties the radio so that only transmissions from the move to final are searched for the
        // copilot's order.
        radio.GetQueue().Clear();
        flyAt(9.9, 0.0, c.altitude);
        frame(approach);
        EXPECT_EQ(approach.finalAltitude, 1);
        EXPECT_EQ(approach.desiredAltitude, 800);
        EXPECT_EQ(waitingPhrases(approach), c.said);
        bool ordered = false;
        // Pops every transmission heard and notes whether any of them starts with the copilot's
        // tag. The queue is empty afterwards.
        for (CRadioTransmissionQueue& heard = radio.GetQueue(); !heard.IsEmpty(); heard.Pop())
            ordered = ordered || heard.Front()->phrases[0].tag == STag('iils');
        EXPECT_EQ(ordered, c.copilot);
        airplane.SetAIPilot(0);
        subscription.reset();
    }
}

TEST_F(AirportServices, TheApproachSpeedIsAtMostTwoHundredFiftyKnots)
{
    // Speeds are in feet per second: 250 knots x 1.689 is 422.25. A slower speed, such as 300,
    // comes back unchanged.
    EXPECT_DOUBLE_EQ(approachSpeedLimit(500.0), 422.25);
    EXPECT_DOUBLE_EQ(approachSpeedLimit(300.0), 300.0);
}

TEST_F(AirportServices, AVFRApproachIsClearedFarOutAndHandedOverWithinSixMiles)
{
    struct Case {
        double statuteMiles;
        int32_t first;
    };
    // The limit is in nautical miles while the rows are in statute miles: 6.9 statute miles are
    // 36,432 ft, or 5.996 nautical, just inside six, and 8.0 are about 6.95, still outside.
    const Case cases[] = {{8.0, 3530}, {6.9, 2510}, {5.0, 2510}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.statuteMiles);
        makeField({{kCommApproach, kFieldApproach}, {kCommTower, kFieldTower}});
        subscription->vfr = 1;
        // Measured from the reference point, not from the threshold as flyAt does.
        place(airplane, SPosition(nav_test::northOf(-c.statuteMiles * 5280.0), nav_test::kLongitude, 3000.0));
        CGoalVFRApproach approach(subscription.get());
        request(STag('tapp'));
        frame(approach);
        const std::vector<int32_t> said = waitingPhrases(approach);
        ASSERT_FALSE(said.empty());
        EXPECT_EQ(said.front(), c.first);
        subscription.reset();
    }
}

// A stored segment number is used to find a place in the chute, so a number outside it must not be
// followed after reading. The goal falls back to phase 0 with no follow goal and can begin again.
TEST_F(AirportServices, AnApproachReadWithASegmentOutsideTheChuteStartsOver)
{
    makeField({{kCommApproach, kFieldApproach}, {kCommTower, kFieldTower}});
    subscription->desiredSquawkCode = 4321;
    flyAt(12.0, 0.0, 2000.0);
    CGoalIFRApproach approach(subscription.get());
    request(STag('tapp'));
    frame(approach);
    finishExchange(approach);
    ASSERT_EQ(approach.phase, CGoalIFRApproach::kAlignForApproach);
    for (int32_t segment : {2, 7}) {
        SCOPED_TRACE(segment);
        // Overwrites the number in the live goal just before writing: 2 is the segment the
        // airplane is really on, 7 does not exist.
        approach.currentSegment = segment;
        CMemoryStream out(1 << 16, STag('goal'), true, kTextStream);
        writeATCGoal(out, &approach);
        CMemoryStream in(out.GetBuffer(), static_cast<int32_t>(out.GetPosition()), STag('goal'), false, kTextStream);
        std::unique_ptr<CATCGoal> read = readATCGoal(in, false);
        ASSERT_NE(read, nullptr);
        read->Bind(subscription.get());
        auto* restored = dynamic_cast<CGoalIFRApproach*>(read.get());
        ASSERT_NE(restored, nullptr);
        if (segment == 2) {
            EXPECT_EQ(restored->phase, CGoalIFRApproach::kAlignForApproach);
            ASSERT_NE(restored->GetFollowSegment(), nullptr);
            // Binding the approach must also reach the follow goal nested inside it.
            EXPECT_EQ(restored->GetFollowSegment()->atc, subscription.get());
        } else {
            EXPECT_EQ(restored->phase, 0);
            EXPECT_EQ(restored->GetFollowSegment(), nullptr);
        }
    }
}

} // namespace
