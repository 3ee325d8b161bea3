// The departure goals: engine start, the taxi by runway grant at a field
// without ground control, the ground call and its timeout, lining up, the
// direct taxi route, the takeoff's speeds and height, and the replies that
// move the departure on: a clearance heard with a full send queue, a
// hand-off to the tower while no sub-goal runs, a ground frequency that
// cannot be tuned and a request that waits for room on the send queue.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "foundation/objects/instance.h"
#include "foundation/streams/memory_stream.h"
#include "foundation/streams/tagged_stream.h"
#include "pilot_phases_fixture.h"
#include "scenery/navigation/comm.h"

namespace {

using pilot_phase_test::kField;
using pilot_phase_test::kKnot;
using pilot_phase_test::kRunwayWidth;
using DepartureGoals = pilot_phase_test::PilotPhaseTest;

// The angles in the tests' tables are in degrees, while the range and bearing calls and
// isAlignedWithRunway take radians: 45 times this is about 0.785.
constexpr double kDepartTestDegree = 3.14159265358979323846 / 180.0;

// A departure from SME, which has a ground and a tower frequency.
class SMEDeparture : public DepartureGoals {
protected:
    void SetUp() override
    {
        DepartureGoals::SetUp();
        // The base class sets the flight up from SMP to SME. Sites and ends are exchanged
        // together, after its SetUp, so that the two pairs still agree when the flight runs from
        // SME to SMP.
        std::swap(info.startSite, info.endSite);
        std::swap(info.start, info.end);
        // 400 ft west and 300 ft south of threshold 36, facing north.
        Place(AtSME(-300.0, -400.0, 0.0), 0.0, 0.0);
    }
    // A departure that has called ground and waits for its answer.
    std::unique_ptr<CPilotDepart> CalledGround()
    {
        // One frame is enough to tune ground and send the request. TakeSent also removes what it
        // returns, so a later TakeSent in the test sees just the calls made after this one. The
        // checks are EXPECTs because an ASSERT cannot be used in a function that returns a value.
        auto depart = Goal<CPilotDepart>();
        Frame(*depart);
        EXPECT_EQ(depart->phase, CPilotDepart::kPhaseWaitReply);
        EXPECT_EQ(TakeSent(), std::vector<std::string> {"rxir"});
        return depart;
    }
    // Com 1 on SME's ground, as the departure tunes it.
    void TuneGround()
    {
        // A plain goal serves as the tuner: Start ties it to the same flight information the
        // departure will use, so the tuned site and controller are already in place when the
        // departure starts.
        CPilotGoal tuner;
        tuner.Start(&info);
        CComm ground;
        ASSERT_TRUE(info.startSite->FindComm(4, ground));
        ASSERT_TRUE(tuner.TuneTo(ground, info.startSite));
    }
    void FillSendQueue()
    {
        CRadioTransmission filler;
        while (!radio.GetSecondQueue().IsFull()) radio.GetSecondQueue().Push(filler);
        // The tests that use this count on seven entries meaning full. A failed ASSERT here ends
        // just this helper, not the test that called it.
        ASSERT_EQ(radio.GetSecondQueue().GetCount(), 7);
    }
};

TEST_F(DepartureGoals, TheTowerOfTheFieldBehindIsRetunedToTheTowerAhead)
{
    // Com 1 on SME's tower, as after a departure from there, then SMP's
    // tower asked for: the same service, another facility.
    CPilotGoal tuner;
    tuner.Start(&info);
    CComm behind;
    CComm ahead;
    ASSERT_TRUE(info.endSite->FindComm(kCommTower, behind));
    ASSERT_TRUE(info.startSite->FindComm(kCommTower, ahead));
    ASSERT_TRUE(tuner.TuneTo(behind, info.endSite));
    ASSERT_EQ(info.site, info.endSite);
    // Both frequencies belong to a tower, so a comparison of the service alone would find nothing
    // to do and leave info.atc and info.site at SME. The checks below want the controller, the
    // site and the radio all moved to SMP.
    ASSERT_TRUE(tuner.TuneTo(ahead, info.startSite));
    ASSERT_NE(info.atc, nullptr);
    EXPECT_EQ(info.atc->GetSite(), info.startSite);
    EXPECT_EQ(info.site, info.startSite);
    EXPECT_NEAR(radio.GetFrequency(0), ahead.GetFrequency(0), 0.001);
}

TEST_F(DepartureGoals, EnginesStartWithAStarterAndFailWithout)
{
    auto engines = Goal<CPilotStartEngines>();
    Frames(*engines, 2);
    EXPECT_EQ(engines->status, CPilotGoal::kStatusSuccess);

    // An airplane without an engine manager has no starter.
    ai_world::AIAirplane bare;
    info.airplane = &bare;
    auto none = Goal<CPilotStartEngines>();
    Frame(*none);
    EXPECT_EQ(none->status, CPilotGoal::kStatusFailure);
    // The flight information is a fixture member and outlives this test's local airplane, so it
    // must point at the world's airplane again before `bare` is destroyed.
    info.airplane = world->airplane.get();
}

TEST_F(DepartureGoals, WithoutGroundTheTaxiWaitsForTheRunwayGrant)
{
    Place(AtSMP(-300.0, -400.0, 0.0), 0.0, 0.0);
    ai_world::AIAirplane other;
    // Another airplane holds the runway before the departure starts. The goal then has to stay in
    // phase 0, with no controller tuned and nothing sent, however many frames pass.
    ASSERT_TRUE(info.startSite->ClaimActiveRunway(&other));
    auto depart = Goal<CPilotDepart>();
    Frames(*depart, 4);
    EXPECT_EQ(depart->phase, 0);
    EXPECT_EQ(info.atc, nullptr);
    EXPECT_TRUE(TakeSent().empty());

    info.startSite->ReleaseActiveRunway(&other);
    // The freed runway is claimed in this frame; the taxi sub-goal is looked for after the next
    // one. The claim has to come first, since it is what stands in for a ground controller's
    // permission.
    Frame(*depart);
    EXPECT_EQ(info.startSite->GetActiveRunwayUser(), world->airplane.get());
    // Not at the runway's start: the taxi goal runs, the goal shows 15.
    Frame(*depart);
    EXPECT_EQ(depart->phase, CPilotDepart::kPhaseBesideRunway);
    EXPECT_NE(dynamic_cast<CPilotTaxiToTakeoff*>(depart->GetSubGoal()), nullptr);
}

TEST_F(DepartureGoals, AnAirplaneAtTheRunwaysStartSkipsTheTaxiAndCallsTheTower)
{
    // 100 ft up the centre line from threshold 36, less than its width.
    Place(AtSMP(100.0, 0.0, 0.0), 0.0, 0.0);
    auto depart = Goal<CPilotDepart>();
    // The first two frames take the runway grant and reach the runway's side without a taxi
    // sub-goal; the next two tune the tower and send the takeoff request.
    Frames(*depart, 2);
    EXPECT_EQ(depart->phase, CPilotDepart::kPhaseBesideRunway);
    EXPECT_EQ(depart->GetSubGoal(), nullptr);
    // No ground to wait for: on to the tower.
    Frames(*depart, 2);
    EXPECT_EQ(depart->phase, CPilotDepart::kPhaseWaitReply);
    EXPECT_EQ(TakeSent(), std::vector<std::string> {"tkof"});
    ASSERT_NE(info.atc, nullptr);
    EXPECT_EQ(info.atc->GetServiceBits(), 1);
}

TEST_F(SMEDeparture, AnUnansweredTaxiRequestFailsOnThe121stFrameOfTheWait)
{
    auto depart = CalledGround();
    int waiting = 0;
    // The frame that sent the request is not counted. After 120 more frames the goal still runs
    // and the 121st fails it. The limit of 200 stops the loop if the timeout never comes, and the
    // count below then shows it.
    while (depart->status == CPilotGoal::kStatusRunning && waiting < 200) {
        ASSERT_EQ(depart->phase, CPilotDepart::kPhaseWaitReply);
        Frame(*depart);
        ++waiting;
    }
    EXPECT_EQ(waiting, 121);
    EXPECT_EQ(depart->status, CPilotGoal::kStatusFailure);
}

TEST(DepartureAlignment, WithinFifteenDegreesAndHalfTheRunwayWidth)
{
    struct Case {
        double degrees;
        double crossTrack;
        double width;
        bool aligned;
    };
    // Each limit is tried just inside and just outside. For a width of 150 ft half is 75, so 74.5
    // passes and 75.5 fails; a 10-ft strip counts as 20, so its limit is 10 and 9.9 passes. The
    // negative row shows that the side does not matter.
    const Case cases[] = {
        {14.9, 74.5, 150.0, true},
        {15.1, 74.5, 150.0, false},
        {14.9, 75.5, 150.0, false},
        {-14.9, -74.5, 150.0, true},
        // A narrow strip counts 20 ft wide.
        {0.0, 9.9, 10.0, true},
        {0.0, 10.1, 10.0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.degrees) + " deg, " + std::to_string(c.crossTrack) + " ft");
        // The airplane's heading wraps round north.
        EXPECT_EQ(isAlignedWithRunway(0.0, c.degrees * kDepartTestDegree, c.crossTrack, c.width), c.aligned);
        // Both headings are turned back by 0.01 rad, about 0.57 degrees, so the answer must not
        // change. For 14.9 degrees they become 359.43 and 14.33: a plain subtraction gives 345.1,
        // which must be reduced to 14.9 before the comparison.
        EXPECT_EQ(isAlignedWithRunway(2 * 3.14159265358979323846 - 0.01, (c.degrees * kDepartTestDegree) - 0.01,
                      c.crossTrack, c.width),
            c.aligned);
    }
}

TEST_F(DepartureGoals, TheDirectTaxiRouteFromEachSideOfTheThreshold)
{
    struct Leg {
        double feet;
        double course;  // degrees from the threshold to the leg's start
    };
    struct Case {
        double bearing;  // from the threshold to the airplane
        std::vector<Leg> starts;
    };
    // The runway heads north. An airplane ahead of the threshold gets two legs on its own side:
    // from bearing 45 the route starts 300 ft east, its second leg starts 75 ft east, and it ends
    // at the threshold. One behind gets a single leg, from straight behind at 180 or slantwise at
    // 135 or 225.
    const Case cases[] = {
        {45.0, {{300.0, 90.0}, {75.0, 90.0}}},
        {100.0, {{150.0, 135.0}}},
        {180.0, {{75.0, 180.0}}},
        {260.0, {{150.0, 225.0}}},
        {315.0, {{300.0, 270.0}, {75.0, 270.0}}},
    };
    const SPosition threshold = world->threshold36;
    for (const Case& c : cases) {
        SCOPED_TRACE("airplane at bearing " + std::to_string(c.bearing));
        SPosition from;
        from.SetFromRangeBearing(threshold, 1000.0, c.bearing * kDepartTestDegree);
        // A new route for each case keeps the segment count below to this case alone.
        CSegmentManager route;
        CPilotTaxiToTakeoff::AppendDirectRoute(threshold, 0.0, kRunwayWidth, from, route);
        ASSERT_EQ(route.GetEntryCount(), static_cast<int>(c.starts.size()));
        for (size_t i = 0; i < c.starts.size(); ++i) {
            // End point 0 is where a segment starts and end point 1 where it ends. The count was
            // asserted first, so GetAt stays within the route.
            const SPosition start = route.GetAt(static_cast<int32_t>(i))->GetEndPoint(0);
            EXPECT_NEAR(threshold.DistanceTo(start), c.starts[i].feet, 0.01);
            EXPECT_NEAR(threshold.BearingTo(start) / kDepartTestDegree, c.starts[i].course, 0.01);
        }
        // Every route ends at the threshold.
        EXPECT_NEAR(route.GetAt(route.GetEntryCount() - 1)->GetEndPoint(1).DistanceTo(threshold), 0.0, 0.01);
    }

    // Without a taxiway graph the goal taxis by the direct route.
    SPosition abeam;
    abeam.SetFromRangeBearing(threshold, 1000.0, 45.0 * kDepartTestDegree);
    abeam.altitude = kField;
    Place(abeam, 0.0, 0.0);
    auto taxi = Goal<CPilotTaxiToTakeoff>();
    Frame(*taxi);
    EXPECT_EQ(taxi->phase, CPilotTaxiToTakeoff::kPhaseTaxi);
    // Two segments match the table's row for bearing 45, which shows that the goal took the direct
    // route. It puts the route in the shared flight information, not in a list of the test's own.
    EXPECT_EQ(info.segments.GetEntryCount(), 2);
    EXPECT_NE(taxi->followSegments, nullptr);
}

TEST_F(DepartureGoals, TheTakeoffMovesOnAtItsSpeedsAndEndsAThousandFeetUp)
{
    CSegment runway;
    ASSERT_TRUE(buildActiveRunwaySegment(*info.startSite, runway));
    Place(AtSMP(0.0, 0.0, 0.0), 0.0, 0.0);
    auto takeoff = Goal<CPilotTakeoff>();
    // The takeoff keeps a pointer to a segment it does not own; in flight the departure lends its
    // own. The segment is declared before the goal here, so it outlives it.
    takeoff->runwaySegment = &runway;
    EXPECT_EQ(takeoff->phase, CPilotTakeoff::kPhaseAlign);
    struct Step {
        double speed;
        double height;
        int32_t phase;
        int32_t status;
    };
    // The stall speed is 50 kt: 60 kt is 101.34 ft/s and 70 kt 118.23.
    const Step steps[] = {
        {0.0, 0.0, CPilotTakeoff::kPhaseAccelerate, 0},
        {101.33, 0.0, CPilotTakeoff::kPhaseAccelerate, 0},
        {101.35, 0.0, CPilotTakeoff::kPhaseRotate, 0},
        {118.22, 0.0, CPilotTakeoff::kPhaseRotate, 0},
        {118.24, 0.0, CPilotTakeoff::kPhaseLiftOff, 0},
        {130.0, 999.9, CPilotTakeoff::kPhaseLiftOff, 0},
        {130.0, 1000.1, CPilotTakeoff::kPhaseLiftOff, 1},
    };
    // The speed limits in the table follow from this stall speed. If the airplane's figure
    // changes, this check fails and explains the failures in the rows.
    EXPECT_NEAR(world->airplane->GetStallSpeed(), 50.0 * kKnot, 1e-9);
    for (const Step& s : steps) {
        SCOPED_TRACE(std::to_string(s.speed) + " ft/s at " + std::to_string(s.height) + " ft");
        Place(AtSMP(100.0, 0.0, s.height), 0.0, s.speed);
        // Update is called directly on the goal, so each row is judged by the speed and height
        // just placed.
        takeoff->Update();
        EXPECT_EQ(takeoff->phase, s.phase);
        EXPECT_EQ(takeoff->status, s.status);
    }
}

TEST_F(SMEDeparture, AClearanceHeardWithAFullSendQueueActsOnceAndSaysNothing)
{
    auto depart = CalledGround();
    // With seven entries waiting there is no room for an acknowledgement. The clearance must still
    // be taken off the receive queue and obeyed, and no sub-goal may be left waiting to send a
    // reply.
    FillSendQueue();
    Say('gtto', 3501);
    Frame(*depart);
    EXPECT_EQ(depart->phase, CPilotDepart::kPhaseAlign);
    EXPECT_TRUE(radio.GetQueue().IsEmpty());
    EXPECT_EQ(dynamic_cast<CPilotTransmitWaitAck*>(depart->GetSubGoal()), nullptr);
    for (int32_t i = 0; i < space.GetTransmissionCount(); ++i)
        EXPECT_NE(space.GetTransmission(i)->frequency, 0.0f);
    // Heard once: a goal put elsewhere is not sent back to align.
    depart->phase = CPilotDepart::kPhaseHoldShort;
    Frame(*depart);
    EXPECT_EQ(depart->phase, CPilotDepart::kPhaseHoldShort);
}

TEST_F(SMEDeparture, AHandOffToTheTowerWhileWaitingCallsTheTower)
{
    auto depart = CalledGround();
    // The phase is set by hand to reach the wait for a hand-off without playing the talk with
    // ground. No sub-goal runs in it, so the departure itself has to handle the message.
    depart->phase = CPilotDepart::kPhaseWaitHandoff;
    Say('ctwr', 2511);
    EXPECT_NO_THROW(Frame(*depart));
    EXPECT_EQ(depart->phase, CPilotGoal::kPhaseTransmit);
    const int frames = FramesUntil(*depart, CPilotDepart::kPhaseWaitReply, 40);
    EXPECT_GT(frames, 0);
    // The taxi request was already taken by CalledGround, so the tower call stands alone here.
    EXPECT_EQ(TakeSent(), std::vector<std::string> {"tkof"});
    ASSERT_NE(info.atc, nullptr);
    EXPECT_EQ(info.atc->GetServiceBits(), 1);
}

TEST_F(SMEDeparture, AGroundFrequencyThatCannotBeTunedTaxisByTheRunwayGrantAndIsLoggedOnce)
{
    useATCLog = 1;
    // A ground frequency of zero cannot be tuned. The entry itself stays in the airport's list, so
    // the departure still finds a ground service and tries it, unlike at a field that has none.
    CCommIter walk(info.startSite->GetAirport()->GetComms());
    while (CComm* comm = walk.next())
        if (comm->GetType() & 4) comm->SetFrequency(0, 0.0);
    ai_world::AIAirplane other;
    ASSERT_TRUE(info.startSite->ClaimActiveRunway(&other));
    auto depart = Goal<CPilotDepart>();
    // With the runway taken, five frames pass in phase 0. They give a failed tuning the chance to
    // be logged repeatedly, which the line count below rules out.
    EXPECT_NO_THROW(Frames(*depart, 5));
    EXPECT_EQ(depart->phase, 0);
    info.startSite->ReleaseActiveRunway(&other);
    Frame(*depart);
    EXPECT_EQ(depart->phase, CPilotDepart::kPhaseTaxi);
    EXPECT_TRUE(TakeSent().empty());
    const std::string log = folder.read("atclog.txt");
    size_t lines = 0;
    // The search goes on one character past each hit, so repeated messages are counted one by one
    // and the loop ends when none is left.
    for (size_t at = log.find("Failed to tune"); at != std::string::npos; at = log.find("Failed to tune", at + 1))
        ++lines;
    EXPECT_EQ(lines, 1u) << log;
    EXPECT_NE(log.find("Failed to tune SME ground at freq 0.000"), std::string::npos) << log;
}

TEST_F(SMEDeparture, ATaxiRequestWaitsForRoomOnTheSendQueue)
{
    // Tuning empties the queues: the airplane is on the frequency already.
    TuneGround();
    FillSendQueue();
    auto depart = Goal<CPilotDepart>();
    // The request must wait its turn: the phase stays at 0 so that it is tried again, and the
    // count of seven shows that it neither displaced an entry nor was added beyond the limit.
    Frames(*depart, 3);
    EXPECT_EQ(depart->phase, 0);
    EXPECT_EQ(radio.GetSecondQueue().GetCount(), 7);
    radio.GetSecondQueue().Pop();
    Frame(*depart);
    EXPECT_EQ(depart->phase, CPilotDepart::kPhaseWaitReply);
    const std::vector<std::string> sent = TakeSent();
    // Six fillers are left after the Pop, and the request makes seven. It was pushed last, so it
    // comes out at the back.
    ASSERT_EQ(sent.size(), 7u);
    EXPECT_EQ(sent.back(), "rxir");
}

// A goal written into a situation stream and read back, bound to the same
// flight information.
std::unique_ptr<CPilotGoal> departureReadBack(CPilotGoal& goal, CFlightInfo& info)
{
    CMemoryStream out(1 << 16, STag('levl'), true, kTextStream);
    writePilotGoal(out, &goal);
    // The reading stream is limited to the bytes written, not the whole 64 KB buffer, so it ends
    // where the goal's text ends.
    CMemoryStream in(out.GetBuffer(), static_cast<int32_t>(out.GetPosition()), STag('levl'), false, kTextStream);
    std::unique_ptr<CPilotGoal> read = readPilotGoal(in, false);
    // Bind reconnects the goal to the flight information and keeps the phase that was read. A null
    // result is passed on unbound, for the caller to check.
    if (read) read->Bind(&info);
    return read;
}

TEST_F(DepartureGoals, DepartureGoalsSavedMidWayReadBackAndGoOn)
{
    // Engine start, waiting.
    auto engines = Goal<CPilotStartEngines>();
    engines->phase = CPilotStartEngines::kPhaseWaiting;
    engines->timeoutTimer = 12.5f;
    auto readEngines = departureReadBack(*engines, info);
    ASSERT_NE(dynamic_cast<CPilotStartEngines*>(readEngines.get()), nullptr);
    EXPECT_EQ(readEngines->phase, CPilotStartEngines::kPhaseWaiting);
    EXPECT_FLOAT_EQ(static_cast<CPilotStartEngines&>(*readEngines).timeoutTimer, 12.5f);

    // A takeoff accelerating under its departure: the runway is the site's
    // again.
    Place(AtSMP(100.0, 0.0, 0.0), 0.0, 90.0);
    auto depart = Goal<CPilotDepart>();
    // Starting at the align phase skips the calls to ground and tower. The first frame creates the
    // takeoff, the second moves it to accelerate, where 90 ft/s holds it, being below the 101.34
    // needed to rotate.
    depart->phase = CPilotDepart::kPhaseAlign;
    Frame(*depart);
    ASSERT_NE(dynamic_cast<CPilotTakeoff*>(depart->GetSubGoal()), nullptr);
    Frame(*depart);
    EXPECT_EQ(depart->GetSubGoal()->phase, CPilotTakeoff::kPhaseAccelerate);
    auto readDepart = departureReadBack(*depart, info);
    auto* departed = dynamic_cast<CPilotDepart*>(readDepart.get());
    ASSERT_NE(departed, nullptr);
    auto* takeoff = dynamic_cast<CPilotTakeoff*>(departed->GetSubGoal());
    ASSERT_NE(takeoff, nullptr);
    EXPECT_EQ(takeoff->phase, CPilotTakeoff::kPhaseAccelerate);
    ASSERT_NE(departed->GetRunwaySegment(), nullptr);
    // A saved pointer would mean nothing after reading. The takeoff has to point at the segment of
    // the departure that was read with it, not at the one in the original goal, which is still
    // alive here.
    EXPECT_EQ(takeoff->runwaySegment, departed->GetRunwaySegment());
    // 110 ft/s lies between the limits of 101.34 and 118.23, so one frame takes the reloaded
    // takeoff to rotate and no further.
    Place(AtSMP(500.0, 0.0, 0.0), 0.0, 110.0);
    Frame(*departed);
    EXPECT_EQ(takeoff->phase, CPilotTakeoff::kPhaseRotate);

    // A taxi to the runway plans its route again.
    Place(AtSMP(-300.0, -400.0, 0.0), 0.0, 0.0);
    auto taxi = Goal<CPilotTaxiToTakeoff>();
    Frame(*taxi);
    ASSERT_EQ(taxi->phase, CPilotTaxiToTakeoff::kPhaseTaxi);
    auto readTaxi = departureReadBack(*taxi, info);
    ASSERT_NE(readTaxi, nullptr);
    // Unlike the two goals above, the taxi does not resume in its saved phase: it comes back in
    // phase 0 and needs a frame to build its route and the follower again.
    EXPECT_EQ(readTaxi->phase, 0);
    Frame(*readTaxi);
    EXPECT_EQ(readTaxi->phase, CPilotTaxiToTakeoff::kPhaseTaxi);
    EXPECT_NE(static_cast<CPilotTaxiToTakeoff&>(*readTaxi).followSegments, nullptr);
}

TEST_F(DepartureGoals, TheFactoryMakesEachDepartureAndArrivalGoalByItsTag)
{
    struct Case {
        uint32_t tag;
        const char* name;
    };
    const Case cases[] = {{'seng', "Start engine(s)"}, {'dprt', "Depart"}, {'tkof', "Takeoff"},
        {'txtk', "Taxi To Takeoff"}, {'arrv', "Arrive"}, {'ifra', "IFR Approach"}, {'vfra', "VFR Approach"},
        {'ifrl', "IFR Land"}, {'vfrl', "VFR Land"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(STag(c.tag).getText());
        std::unique_ptr<CStreamableObject> made(gInstance->CreateInstance(STag('plgl'), STag(c.tag)));
        // The cast gives null both when no creator is known for the tag and when the object made
        // is not a pilot goal, so one check covers the two.
        auto* goal = dynamic_cast<CPilotGoal*>(made.get());
        ASSERT_NE(goal, nullptr);
        EXPECT_EQ(goal->GetTag(), STag(c.tag));
        EXPECT_STREQ(goal->GetClassName(), c.name);
    }
}

TEST_F(DepartureGoals, EveryPhaseHasItsLabel)
{
    struct Case {
        std::unique_ptr<CPilotGoal> goal;
        int32_t phase;
        const char* line;
    };
    std::vector<Case> cases;
    // A Case owns its goal through a unique_ptr and cannot be copied, which rules out filling the
    // vector from an initializer list. The helper moves each goal in instead.
    const auto add = [&](std::unique_ptr<CPilotGoal> goal, int32_t phase, const char* line) {
        cases.push_back(Case {std::move(goal), phase, line});
    };
    // A line holds the depth given to Describe, the class name and the phase's label, with a space
    // at the end. The phases are written as numbers, so renumbering a constant shows up here.
    add(Goal<CPilotStartEngines>(), 10, "(0: Start engine(s),Waiting for engine(s) to start) ");
    add(Goal<CPilotStartEngines>(), 0, "(0: Start engine(s),none) ");
    add(Goal<CPilotDepart>(), 12, "(0: Depart,wait for reply) ");
    add(Goal<CPilotDepart>(), 13, "(0: Depart,wait for taxi permission) ");
    add(Goal<CPilotDepart>(), 14, "(0: Depart,taxi to runway) ");
    add(Goal<CPilotDepart>(), 15, "(0: Depart,beside runway) ");
    add(Goal<CPilotDepart>(), 16, "(0: Depart,align) ");
    add(Goal<CPilotDepart>(), 17, "(0: Depart,takeoff) ");
    add(Goal<CPilotDepart>(), 18, "(0: Depart,wait for handoff) ");
    add(Goal<CPilotDepart>(), 19, "(0: Depart,?) ");
    add(Goal<CPilotDepart>(), 20, "(0: Depart,contact tower) ");
    add(Goal<CPilotTaxiToTakeoff>(), 100, "(0: Taxi To Takeoff,Taxi to takeoff) ");
    add(Goal<CPilotTaxiToTakeoff>(), 101, "(0: Taxi To Takeoff,Align) ");
    // 101 reads "Align" in the taxi and "align" in the takeoff: the label is looked up by the
    // goal's class and not by the number alone.
    add(Goal<CPilotTakeoff>(), 101, "(0: Takeoff,align) ");
    add(Goal<CPilotTakeoff>(), 102, "(0: Takeoff,accelerate) ");
    add(Goal<CPilotTakeoff>(), 103, "(0: Takeoff,?) ");
    add(Goal<CPilotTakeoff>(), 104, "(0: Takeoff,lift off) ");
    for (Case& c : cases) {
        // The phase is set without running the goal, so no sub-goal exists to add a second line.
        c.goal->phase = c.phase;
        std::vector<std::string> lines;
        c.goal->Describe(lines, 0);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0], c.line);
    }
}

} // namespace
