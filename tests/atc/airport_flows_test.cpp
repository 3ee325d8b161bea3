// The airport services over whole exchanges at a field of 197 ft: the taxi
// route shown as arrows, an arrival from the VFR approach through the
// landing to ground, the IFR approach's altitude ceilings and speed limit,
// and multicom's report that goes out over another call. The field is SME
// with one 4000 x 150 ft runway 36/18 centred on the reference point, end
// 36 in use.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "atc/autopilot/autopilot_loops.h"
#include "atc/control/airplane_control.h"
#include "atc/goals/transmit_wait_ack.h"
#include "atc/goals/squawk_nag.h"
#include "atc/services/approach.h"
#include "atc/services/ground_control.h"
#include "atc/services/landing.h"
#include "atc/services/services_install.h"
#include "atc/services/tower.h"
#include "atc_goals_fixture.h"
#include "avionics/radio/transponder.h"
#include "foundation/streams/memory_stream.h"
#include "scenery/airports/airport.h"
#include "scenery/airports/runway.h"
#include "scenery/nav_tables.h"
#include "scenery/navigation/comm.h"
#include "scenery/taxiways/taxiway_graph.h"
#include "shell/events/event_manager.h"
#include "sim/airplane/airplane.h"
#include "sim/sim_stream.h"
#include "sim/vehicle/vehicle_equipment.h"
#include "support/joined_text.h"
#include "support/restored_value.h"

namespace {

using atc_goal_test::kFrame;
using atc_goal_test::SFacility;

constexpr int32_t kFlowElevation = 197;
constexpr double kFlowRunwayLength = 4000.0;
constexpr double kFlowNauticalMile = 6076.0;
constexpr float kFlowTower = 118.7f;
constexpr float kFlowGround = 121.7f;
constexpr float kFlowApproach = 124.5f;

// An airplane with the speeds of its aircraft file (knots there) and the AI
// control as its speed control.
class CFlowAirplane : public CAirplane {
public:
    void SetSpeeds(double cruise, double approach)
    {
        readKnots('043a', cruise);
        readKnots('044a', approach);
    }
    // Over flat ground at 0 ft.
    void Place(const SPosition& at)
    {
        SetPosition(at);
        mCGPosition = at;
        groundHeight = 0.0;
    }

private:
    void readKnots(uint32_t tag, double feetPerSecond)
    {
        std::string text = std::to_string(feetPerSecond / kKnotsToFeetPerSecond) + "\n";
        CMemoryStream stream(text.data(), static_cast<int32_t>(text.size()), STag('sveh'), false, kTextStream);
        ReadTag(STag(tag), stream);
    }
};

// The radio manager of the arrival test: it holds one transponder.
class CFlowRadioManager : public CStreamableObject { };
CTransponder* gFlowTransponder = nullptr;

class AirportFlows : public atc_goal_test::ATCGoalTest {
protected:
    void SetUp() override
    {
        atc_goal_test::ATCGoalTest::SetUp();
        installATCServices();
    }
    void TearDown() override
    {
        subscription.reset();
        atc_goal_test::ATCGoalTest::TearDown();
    }

    // SME with its runway and the facilities; the subscription on the first,
    // for the fixture's airplane or the one given.
    void makeField(const std::vector<SFacility>& facilities, CVehicle* vehicle = nullptr)
    {
        tables = nav_tables::STables();
        tables.add(tables.airports, nav_tables::airport("A00001", "SME", "KSME", nav_test::kLatitude,
                                        nav_test::kLongitude, kFlowElevation));
        const double half = kFlowRunwayLength / 2.0;
        tables.add(tables.runways,
            nav_tables::runway("A00001", "R1", static_cast<int32_t>(kFlowRunwayLength), 150, kSurfaceAsphalt,
                {"36", nav_test::northOf(-half), nav_test::kLongitude, 0.0},
                {"18", nav_test::northOf(half), nav_test::kLongitude, 180.0}));
        int32_t n = 0;
        for (const SFacility& f : facilities)
            tables.add(tables.comms, nav_tables::comm(test_support::numbered("C", ++n), "A00001", "SME", f.type,
                                         f.frequency, nav_test::kLatitude, nav_test::kLongitude));
        tables.write(folder);
        site = std::make_unique<CATCSite>();
        site->Init(VRKStr("A00001"));
        // Wind to 180: end 36 lands into it.
        site->ChooseActiveRunway(180.0f);
        ASSERT_NE(site->GetActiveRunwayEnd(), nullptr);
        ASSERT_STREQ(site->GetActiveRunwayEnd()->identifier.getText(), "36");
        subscribe(facilities.front().type, static_cast<float>(facilities.front().frequency), vehicle);
        ASSERT_DOUBLE_EQ(subscription->GetTransmitterPosition().altitude, kFlowElevation);
    }

    // Feet along the runway from threshold 36 and east of its centre line,
    // at an altitude.
    static SPosition fieldPoint(double along, double east, double altitude)
    {
        return SPosition(nav_test::northOf(-kFlowRunwayLength / 2.0 + along), nav_test::eastOf(east), altitude);
    }
    // Nautical miles out on the approach side and right of the landing
    // direction.
    static SPosition approachPoint(double a, double b, double altitude)
    {
        return fieldPoint(-a * kFlowNauticalMile, b * kFlowNauticalMile, altitude);
    }

    // The phrases (and their tags) of the message the goal or its running
    // sub-goals wait to have read back; empty when none waits.
    static const CGoalTransmitWaitAck* waiting(const CATCGoal& goal)
    {
        for (const CATCGoal* each = &goal; each; each = each->GetSubgoal())
            if (const auto* ack = dynamic_cast<const CGoalTransmitWaitAck*>(each)) return ack;
        return nullptr;
    }
    static std::vector<int32_t> waitingPhrases(const CATCGoal& goal)
    {
        std::vector<int32_t> ids;
        if (const CGoalTransmitWaitAck* ack = waiting(goal))
            for (int32_t i = 0; i < ack->transmission.phraseCount; ++i)
                ids.push_back(ack->transmission.phrases[static_cast<size_t>(i)].phraseId);
        return ids;
    }
    static STag firstWaitingTag(const CATCGoal& goal)
    {
        const CGoalTransmitWaitAck* ack = waiting(goal);
        return ack && ack->transmission.phraseCount > 0 ? ack->transmission.phrases[0].tag : STag(0u);
    }
    // Frames until no read-back is awaited, answering each.
    void finishExchange(CATCGoal& goal, int32_t limit = 200)
    {
        for (int32_t i = 0; i < limit && waiting(goal); ++i) {
            frame(goal);
            const CGoalTransmitWaitAck* ack = waiting(goal);
            if (ack && ack->phase == CGoalTransmitWaitAck::kWaitReadback && subscription->pilotToController.IsEmpty())
                answer(STag('rdbk'));
        }
        ASSERT_EQ(waiting(goal), nullptr);
    }
    // The tags of the controller's messages still queued for the air.
    std::vector<uint32_t> queuedTags() const
    {
        std::vector<uint32_t> tags;
        if (!subscription->controllerToPilot.IsEmpty()) tags.push_back(subscription->controllerToPilot.PeekTag().getCode());
        return tags;
    }
};

// ---- ground: the route as arrows

TEST_F(AirportFlows, TheTaxiRouteIsShownAsTwoArrowPairsEachUpdateAndTheMessageOnce)
{
    // The ramp (a parking node) 400 ft east of the reference point, a corner
    // abeam threshold 36, and the threshold.
    {
        CTaxiwayGraph graph;
        graph.origin = SPosition(nav_test::kLatitude, nav_test::kLongitude, 0.0);
        CTaxiwayNode* ramp = graph.FindOrAddNode(SVector(400, 0, 0));
        CTaxiwayNode* corner = graph.FindOrAddNode(SVector(400, 0, -2000));
        CTaxiwayNode* threshold = graph.FindOrAddNode(SVector(0, 0, -2000));
        ramp->flow = kTaxiwayFlowSink;
        graph.AddEdge(ramp, corner, 50.0f, kTaxiwayEdgeTaxiway);
        graph.AddEdge(corner, threshold, 50.0f, kTaxiwayEdgeTaxiway);
        graph.Save("SME.bgr");
    }
    makeField({{kCommGround, kFlowGround}, {kCommTower, kFlowTower}});
    ASSERT_EQ(site->GetTaxiwayGraph().GetNodeCount(), 3);
    auto* shown = new CAirport("SME", false);
    situation.AddAirport(shown);
    CEventManager events;
    test_support::RestoredValue<CEventManager*> eventsSaved(gEventManager);
    gEventManager = &events;
    airplane.SetGestalt(kGestaltUserVehicle);
    place(airplane, SPosition(nav_test::kLatitude, nav_test::kLongitude, 0.0).OffsetBy(SVector(400, 0, 0)));

    CGoalGroundControl ground(subscription.get());
    answer(STag('rxir'));
    frame(ground);
    // The taxi clearance with the wind, calm here.
    EXPECT_EQ(waitingPhrases(ground), (std::vector<int32_t> {2520, 1125}));
    EXPECT_EQ(firstWaitingTag(ground), STag('xitr'));
    finishExchange(ground);
    ASSERT_EQ(ground.phase, CGroundSteps::kTaxiToRunway);
    ASSERT_EQ(ground.steps.pathExists, 1);
    for (int32_t update = 1; update <= 3; ++update) {
        const int32_t before = shown->GetTaxiArrowCount();
        frame(ground);
        EXPECT_EQ(shown->GetTaxiArrowCount() - before, 2) << update;
    }
    int32_t messages = 0;
    for (const CEvent* event : events.history())
        if (event->text == "Follow the arrows on the pavement.") ++messages;
    EXPECT_EQ(messages, 1);

    // At the threshold: contact tower on 118.7, then good day.
    place(airplane, fieldPoint(0.0, 0.0, 0.0));
    frame(ground);
    frame(ground);
    EXPECT_EQ(waitingPhrases(ground), (std::vector<int32_t> {2510}));
    EXPECT_EQ(firstWaitingTag(ground), STag('ctwr'));
    finishExchange(ground);
    EXPECT_EQ(queuedTags(), (std::vector<uint32_t> {'gddy'}));
}

// ---- an arrival

TEST_F(AirportFlows, AVFRArrivalIsGivenTwelveHundredThenRadarContactThenTheTower)
{
    test_support::RestoredValue<SVehicleEquipmentHooks> restoreHooks(gVehicleEquipmentHooks);
    gVehicleEquipmentHooks.radio.create = [](CVehicle&, STag) -> CEquipment* { return new CFlowRadioManager; };
    gVehicleEquipmentHooks.radio.get = [](CEquipment&, int32_t kind, int32_t index) -> void* {
        return kind == static_cast<int32_t>(CRadio::kTransponder) && index == 1 ? gFlowTransponder : nullptr;
    };
    CTransponder transponder;
    gFlowTransponder = &transponder;
    transponder.SetCode(4321);
    transponder.SetMode(CTransponder::kModeOn);
    sim_test::readObject(airplane, "<bgno>\n<rdmn>\n<bgno>\n<endo>\n<endo>\n", STag('sveh'));

    makeField({{kCommApproach, kFlowApproach}, {kCommTower, kFlowTower}});
    subscription->vfr = 1;
    subscription->desiredSquawkCode = 4321;
    // 10 statute miles south of the field, 3,000 ft above it.
    place(airplane, fieldPoint(2000.0 - 10.0 * 5280.0, 0.0, 3197.0));
    CGoalVFRApproach approach(subscription.get());
    answer(STag('tapp'));
    frame(approach);
    EXPECT_EQ(waitingPhrases(approach), (std::vector<int32_t> {3530}));
    finishExchange(approach);
    EXPECT_EQ(approach.phase, CGoalVFRApproach::kContacted);

    // The squawk nag assigns 1200.
    for (int32_t i = 0; i < 4 && !waiting(approach); ++i) frame(approach);
    EXPECT_EQ(waitingPhrases(approach), (std::vector<int32_t> {1070}));
    EXPECT_EQ(subscription->desiredSquawkCode, 1200);
    finishExchange(approach);
    for (int32_t i = 0; i < 10; ++i) {
        frame(approach);
        ASSERT_NE(subscription->controllerToPilot.PeekTag(), STag('radr')) << i;
    }
    transponder.SetCode(1200);
    approach.Update(kFrame);
    EXPECT_EQ(queuedTags(), (std::vector<uint32_t> {'radr'}));
    for (int32_t i = 0; i < 10; ++i) frame(approach);
    EXPECT_EQ(approach.GetSubgoal(), nullptr);
    EXPECT_FALSE(waiting(approach));

    // Inside 6 statute miles: the tower.
    place(airplane, fieldPoint(2000.0 - 5.9 * 5280.0, 0.0, 2197.0));
    frame(approach);
    frame(approach);
    EXPECT_EQ(waitingPhrases(approach), (std::vector<int32_t> {2510, 1060}));
    EXPECT_EQ(firstWaitingTag(approach), STag('ctwr'));
    gFlowTransponder = nullptr;
}

TEST_F(AirportFlows, ALandingInsideTheFieldHandsTheAirplaneToGroundWithTheHoursATISLetter)
{
    makeField({{kCommTower, kFlowTower}, {kCommGround, kFlowGround}});
    subscription->vfr = 1;
    place(airplane, fieldPoint(2000.0, 3000.0, 1197.0));
    CGoalTower tower(subscription.get());
    answer(STag('tapp'));
    frame(tower);
    // Cleared for the approach, left traffic.
    EXPECT_EQ(waitingPhrases(tower), (std::vector<int32_t> {3530, 3070}));
    finishExchange(tower);
    ASSERT_EQ(tower.phase, CGoalTower::kVFRLanding);
    answer(STag('trbs'));
    frame(tower);
    place(airplane, fieldPoint(-100.0, 3000.0, 1197.0));
    frame(tower);
    EXPECT_EQ(waitingPhrases(tower), (std::vector<int32_t> {3560}));
    finishExchange(tower);

    // Touchdown 1000 ft past the threshold.
    place(airplane, fieldPoint(1000.0, 0.0, 197.0));
    airplane.SetOnGround(true);
    subscription->atisCode = 0;
    frame(tower);
    EXPECT_EQ(subscription->atisCode, 'O');  // 14:37
    EXPECT_EQ(dynamic_cast<const CGoalVFRLanding*>(tower.GetSubgoal()), nullptr);
    for (int32_t i = 0; i < 3 && !waiting(tower); ++i) frame(tower);
    EXPECT_EQ(waitingPhrases(tower), (std::vector<int32_t> {2510, 1060}));
    EXPECT_EQ(firstWaitingTag(tower), STag('cgnd'));
    finishExchange(tower);
    EXPECT_EQ(tower.phase, 0);
    airplane.SetOnGround(false);
}

// An AI airplane at the simple level has no wheels to report a touchdown
// with: within a foot of the ground it has landed all the same.
TEST_F(AirportFlows, AnAIAirplaneAtTheSimpleLevelLandsWithinAFootOfTheGround)
{
    CFlowAirplane simple;
    simple.SetSimpleSimulation();
    simple.SetTailNumber("N1AI");
    makeField({{kCommTower, kFlowTower}, {kCommGround, kFlowGround}}, &simple);
    struct Case {
        double height;
        int32_t status;
        int32_t returnValue;
    };
    for (const Case& c : {Case {50.0, CATCGoal::kStatusRunning, 0}, Case {0.5, CATCGoal::kStatusSuccess, 1}}) {
        SCOPED_TRACE(c.height);
        simple.Place(fieldPoint(1000.0, 0.0, c.height));
        subscription->returnValue = 0;
        CGoalVFRLanding landing(subscription.get());
        landing.phase = CGoalVFRLanding::kBase;
        landing.Update(kFrame);
        EXPECT_EQ(landing.status, c.status);
        EXPECT_EQ(subscription->returnValue, c.returnValue);
    }
    subscription.reset();
}

// ---- the IFR approach

TEST_F(AirportFlows, TheAltitudeNagBringsTheAirplaneDownToTheCeilingOfItsDistance)
{
    struct Case {
        double a;         // nautical miles out on the centre line
        double altitude;  // when the nag comes
        float told;
    };
    // The field's 197 ft over 12,000, 15,000 and 5,000 ft.
    const Case cases[] = {{25.0, 18000.0, 12197.0f}, {30.5, 16000.0, 15197.0f}, {14.9, 6000.0, 5197.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.a);
        radio.GetQueue().Clear();
        makeField({{kCommApproach, kFlowApproach}, {kCommTower, kFlowTower}});
        subscription->desiredSquawkCode = 4321;
        place(airplane, approachPoint(c.a, 0.0, 2000.0));
        CGoalIFRApproach approach(subscription.get());
        answer(STag('tapp'));
        frame(approach);
        ASSERT_FALSE(waitingPhrases(approach).empty());
        EXPECT_EQ(waitingPhrases(approach).front(), 3530);
        finishExchange(approach);
        ASSERT_EQ(approach.phase, CGoalIFRApproach::kAlignForApproach);
        ASSERT_EQ(approach.desiredAltitude, 2000);
        place(airplane, approachPoint(c.a, 0.0, c.altitude));
        int32_t quiet = 0;
        while (quiet < 400 && !waiting(approach)) {
            frame(approach);
            ++quiet;
        }
        // 181 frames of 0.5 s pass 90 s.
        EXPECT_GE(quiet, 180);
        EXPECT_LE(quiet, 182);
        EXPECT_EQ(waitingPhrases(approach), (std::vector<int32_t> {5550}));
        EXPECT_FLOAT_EQ(subscription->desiredAltitude, c.told);
        subscription.reset();
    }
}

TEST_F(AirportFlows, AnAirplaneLevelAtItsCeilingIsToldTheApproachAltitudeNext)
{
    // Told down to 12,197 ft, the airplane holds it a fraction of a foot
    // high, or some feet either side: the next nag gives the approach's own
    // 2,000 ft instead of the ceiling once more.
    const double held[] = {12197.4, 12197.0, 12240.0, 12150.0};
    for (double altitude : held) {
        SCOPED_TRACE(altitude);
        radio.GetQueue().Clear();
        makeField({{kCommApproach, kFlowApproach}, {kCommTower, kFlowTower}});
        subscription->desiredSquawkCode = 4321;
        place(airplane, approachPoint(25.0, 0.0, 2000.0));
        CGoalIFRApproach approach(subscription.get());
        answer(STag('tapp'));
        frame(approach);
        finishExchange(approach);
        place(airplane, approachPoint(25.0, 0.0, 18000.0));
        std::vector<float> told;
        for (int32_t update = 0; update < 400 && told.size() < 2; ++update) {
            frame(approach);
            if (!waiting(approach)) continue;
            EXPECT_EQ(waitingPhrases(approach), (std::vector<int32_t> {5550}));
            told.push_back(subscription->desiredAltitude);
            finishExchange(approach);
            place(airplane, approachPoint(25.0, 0.0, altitude));
        }
        EXPECT_EQ(told, (std::vector<float> {12197.0f, 2000.0f}));
        subscription.reset();
    }
}

TEST_F(AirportFlows, TheFinalAltitudeOverTheFieldNeedsNoWordAt2000Feet)
{
    makeField({{kCommApproach, kFlowApproach}, {kCommTower, kFlowTower}});
    subscription->desiredSquawkCode = 4321;
    place(airplane, approachPoint(12.0, 0.0, 2000.0));
    CGoalIFRApproach approach(subscription.get());
    answer(STag('tapp'));
    frame(approach);
    finishExchange(approach);
    place(airplane, approachPoint(9.9, 0.0, 2000.0));
    frame(approach);
    EXPECT_EQ(approach.finalAltitude, 1);
    // 197 + 800 rounds to 1,000 ft; 2,000 ft is within 1,000 ft of it.
    EXPECT_EQ(approach.desiredAltitude, 1000);
    EXPECT_EQ(waiting(approach), nullptr);
}

class AirportFlowsSpeed : public AirportFlows {
protected:
    void SetUp() override
    {
        AirportFlows::SetUp();
        registerAIAirplaneControl();
        installAutopilotLoops();
        flying = std::make_unique<CFlowAirplane>();
        flying->SetTailNumber("N456CD");
        control = dynamic_cast<CAirplaneControl*>(flying->GetAirplaneControl());
        ASSERT_NE(control, nullptr);
        for (uint32_t loop : {'aspd', 'zspd'}) control->GetAutopilotManager().CreateAutopilot(STag(loop));
    }
    void TearDown() override
    {
        subscription.reset();
        AirportFlows::TearDown();
        flying.reset();
    }

    std::unique_ptr<CFlowAirplane> flying;
    CAirplaneControl* control = nullptr;
};

TEST_F(AirportFlowsSpeed, TheIFRApproachSetsTheSpeedControlToAtMost250Knots)
{
    struct Case {
        double cruise, approach;  // feet per second
        bool holding;             // a speed hold engaged before
        double toChute, inCone;
    };
    const Case cases[] = {
        {500.0, 200.0, false, 422.25, 200.0},
        {300.0, 150.0, false, 300.0, 150.0},
        {500.0, 450.0, true, 422.25, 422.25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cruise);
        flying->SetSpeeds(c.cruise, c.approach);
        CAirplaneAutopilotManager& autopilot = control->GetAutopilotManager();
        autopilot.DisengageAll();
        if (c.holding) control->HoldSpeed(600.0);
        makeField({{kCommApproach, kFlowApproach}, {kCommTower, kFlowTower}}, flying.get());
        subscription->desiredSquawkCode = 4321;
        flying->Place(approachPoint(20.0, 10.0, 4000.0));
        CGoalIFRApproach approach(subscription.get());
        answer(STag('tapp'));
        frame(approach);
        finishExchange(approach);
        ASSERT_EQ(approach.phase, CGoalIFRApproach::kGotoChute);
        frame(approach);
        EXPECT_NEAR(control->GetTargetSpeed(), c.toChute, 1e-6);
        // Into the cone: the approach speed, limited alike.
        flying->Place(approachPoint(12.0, 0.0, 4000.0));
        frame(approach);
        EXPECT_NEAR(control->GetTargetSpeed(), c.inCone, 1e-6);
        finishExchange(approach);
        EXPECT_EQ(approach.phase, CGoalIFRApproach::kAlignForApproach);
        // A pilot flying by hand keeps the throttle.
        EXPECT_EQ(autopilot.IsEngaged(STag('aspd')), c.holding ? 1 : 0);
        if (c.holding) {
            EXPECT_NEAR(autopilot.GetTarget(STag('aspd')), c.inCone, 1e-6);
        }
        subscription.reset();
    }
}

// ---- multicom

TEST_F(AirportFlows, LeavingTheRunwayIsReportedOverAnotherCallAndOtherReportsWait)
{
    makeField({{kCommMulticom, 122.9}});
    CGoalMulticom multicom(subscription.get());
    place(airplane, fieldPoint(-300.0, 400.0, 197.0));
    // Another station talking on 122.9.
    CRadioTransmission other;
    subscription->PrepareControllerMessage(other);
    subscription->AddPhrase(other, 1000, STag('trmd'), -1);
    space.Transmit(other);
    ASSERT_FALSE(space.IsFrequencyClear(122.9f, airplane.GetPosition()));
    const auto choose = [&](int32_t line) {
        EventMessage message;
        message.SetInt(line);
        return multicom.ReceiveMessage(0, 0, &message);
    };
    const auto sentTags = [&] {
        std::vector<uint32_t> tags;
        for (int32_t i = 0; i < space.GetTransmissionCount(); ++i)
            tags.push_back(space.GetTransmission(i)->phrases[0].tag.getCode());
        return tags;
    };
    struct Case {
        int32_t line;
        int answered;
        uint32_t sent;  // 0: nothing more on the air
    };
    // "Report entering downwind" waits; "Report departed active runway" goes.
    const Case cases[] = {{1, 0, 0}, {5, 1, 'drtr'}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const std::vector<uint32_t> before = sentTags();
        EXPECT_EQ(choose(c.line), c.answered);
        std::vector<uint32_t> expected = before;
        if (c.sent) expected.push_back(c.sent);
        EXPECT_EQ(sentTags(), expected);
    }
    // Once the frequency is clear the downwind report goes too.
    for (int32_t i = 0; i < 40 && !space.IsFrequencyClear(122.9f, airplane.GetPosition()); ++i) space.Update(kFrame);
    ASSERT_TRUE(space.IsFrequencyClear(122.9f, airplane.GetPosition()));
    EXPECT_EQ(choose(1), 1);
    ASSERT_GT(space.GetTransmissionCount(), 0);
    EXPECT_EQ(space.GetTransmission(space.GetTransmissionCount() - 1)->phrases[0].tag, STag('trbs'));
}

} // namespace
