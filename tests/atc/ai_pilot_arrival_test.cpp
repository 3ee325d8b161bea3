// The arrival goals: when the arrival chooses its approach and which one,
// the final segment's start, the traffic pattern on either side (as the
// tower names the side), the spiral down to a pattern far below, the way
// off the runway without a parking route, the hand-offs that arrive while
// no sub-goal runs, and goals saved mid-way.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "atc/atc_subscription.h"
#include "atc/control/airplane_control.h"
#include "atc/services/landing.h"
#include "foundation/streams/memory_stream.h"
#include "foundation/streams/tagged_stream.h"
#include "pilot_phases_fixture.h"
#include "scenery/airports/runway.h"
#include "scenery/navigation/comm.h"

namespace {

using pilot_phase_test::kField;
using pilot_phase_test::kMile;
using pilot_phase_test::kRunwayLength;
using ArrivalGoals = pilot_phase_test::PilotPhaseTest;

// Headings and bearings from segments and positions come in radians. Dividing by this gives
// degrees, the unit Place takes for its heading.
constexpr double kArriveTestDegree = 3.14159265358979323846 / 180.0;

// Sets the classification by reading a small text object with a single CLAS entry into the
// airplane, the same route a stored value takes. The text must outlive the read, because the
// stream is built on its buffer.
void setClassification(CAirplane& airplane, int32_t value)
{
    std::string items = "<bgno>\n<CLAS>\n" + std::to_string(value) + "\n<endo>\n";
    CMemoryStream stream(items.data(), static_cast<int32_t>(items.size()), STag('sveh'), false, kTextStream);
    airplane.ReadObject(stream, true);
}

// A goal written into a situation stream and read back, bound to the same
// flight information.
std::unique_ptr<CPilotGoal> arrivalReadBack(CPilotGoal& goal, CFlightInfo& info)
{
    // 64 KB is the room for one written goal with its sub-goals.
    CMemoryStream out(1 << 16, STag('levl'), true, kTextStream);
    writePilotGoal(out, &goal);
    // Only the bytes written so far go to the reader. The rest of the buffer holds nothing of the
    // goal.
    CMemoryStream in(out.GetBuffer(), static_cast<int32_t>(out.GetPosition()), STag('levl'), false, kTextStream);
    std::unique_ptr<CPilotGoal> read = readPilotGoal(in, false);
    // Binding to the same info lets a test see what the reading and later frames do to the shared
    // segments. A failed read comes back as null, so callers check for it first.
    if (read) read->Bind(&info);
    return read;
}

class SMEArrival : public ArrivalGoals {
protected:
    void SetUp() override
    {
        // The base set-up goes first, since endSite is read right after it.
        ArrivalGoals::SetUp();
        // As the arrival leaves it for its sub-goals.
        info.site = info.endSite;
    }
    // West of SME on its latitude, miles out, at an altitude.
    void FlyWest(double miles, double altitude)
    {
        // The vector's first component points east, so minus miles lands west of the field. The
        // altitude is set apart from the offset, and the heading of 90 makes the airplane face
        // SME.
        SPosition at = smeCentre.OffsetBy(SVector(-miles * kMile, 0.0, 0.0));
        at.altitude = altitude;
        Place(at, 90.0, pilot_phase_test::kKnot * 120.0);
    }
    // Com 1 on SME's tower, as after a landing's first call.
    std::unique_ptr<CPilotVFRLand> CalledTower()
    {
        // One frame is enough to tune the tower and call it. The checks are EXPECTs because an
        // ASSERT can't be used in a function that returns a value. Taking the sent call here
        // leaves the list empty for the caller's own checks.
        auto land = Goal<CPilotVFRLand>();
        Frame(*land);
        EXPECT_EQ(land->phase, CPilotVFRLand::kPhaseWaitReply);
        EXPECT_EQ(TakeSent(), std::vector<std::string> {"tapp"});
        return land;
    }
    const CAirplaneControl& Control() const { return *world->control; }
};

// One frame from phase 0 decides. The descent is 7,197 - 197 = 7,000 ft, and 14 nm at 120 kt takes
// 7 minutes, so it is reckoned at 1,000 ft a minute. At 12 nm the airplane is inside that distance
// and chooses an approach, at 15 nm it stays in phase 0, and at 9.5 nm the ten-mile limit goes
// before the choice.
TEST_F(SMEArrival, TheApproachIsChosenAtTheTopOfDescentAndTheLandingWithinTenMiles)
{
    struct Case {
        double miles;
        int32_t phase;
    };
    // 7,197 ft at 120 kt needs 14 nm to descend to SME's 197 ft.
    const Case cases[] = {{12.0, CPilotArrive::kPhaseChooseApproach}, {15.0, 0}, {9.5, CPilotArrive::kPhaseLand}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.miles) + " nm");
        FlyWest(c.miles, 7197.0);
        auto arrive = Goal<CPilotArrive>();
        Frame(*arrive);
        EXPECT_EQ(arrive->phase, c.phase);
    }
    // Within ten miles the landing is the VFR one the arrival starts with.
    FlyWest(9.5, 7197.0);
    auto arrive = Goal<CPilotArrive>();
    // The first frame moves the arrival to the landing phase, and the second, run in that phase,
    // makes the landing its sub-goal.
    Frames(*arrive, 2);
    EXPECT_EQ(arrive->phase, CPilotArrive::kPhaseLand);
    EXPECT_NE(dynamic_cast<CPilotVFRLand*>(arrive->GetSubGoal()), nullptr);
}

// Both conditions have to hold. Class 3 to SME flies instruments and leaves vfr at 0. Class 2 to
// SME fails on the class, and class 3 to SMP fails on the field, so both of these end with vfr at
// 1 and a visual approach.
TEST_F(SMEArrival, AnIFRApproachNeedsAnApproachFacilityAndAClassAboveTwo)
{
    struct Case {
        int32_t classification;
        bool toSMP;
        bool ifr;
    };
    const Case cases[] = {{3, false, true}, {2, false, false}, {3, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE("class " + std::to_string(c.classification) + (c.toSMP ? " to SMP" : " to SME"));
        setClassification(*world->airplane, c.classification);
        if (c.toSMP) info.endSite = info.startSite;
        FlyWest(20.0, 7197.0);
        auto arrive = Goal<CPilotArrive>();
        // At 20 nm from SME the arrival would still wait for its 14 nm top of descent, so the
        // phase is set by hand to reach the choice in one frame.
        arrive->phase = CPilotArrive::kPhaseChooseApproach;
        Frame(*arrive);
        EXPECT_EQ(arrive->vfr, c.ifr ? 0 : 1);
        EXPECT_EQ(arrive->phase, c.ifr ? CPilotArrive::kPhaseIFRApproach : CPilotArrive::kPhaseVFRApproach);
        if (c.ifr) EXPECT_NE(dynamic_cast<CPilotIFRApproach*>(arrive->GetSubGoal()), nullptr);
        else EXPECT_NE(dynamic_cast<CPilotVFRApproach*>(arrive->GetSubGoal()), nullptr);
        // The goal goes before the radio is untuned and the destination changes, so that no
        // running goal is left bound to the old ones. Without the last step the cases after a
        // flight to SMP would keep SMP as their end.
        arrive.reset();
        Untune();
        info.endSite = manager.FindOrCreateSiteForAirport(*info.end);
    }
}

// Walks the approach through a whole exchange: the call, a vector with its read-back, a second
// request when the controller stays silent, and the hand-off that ends it with success.
TEST_F(SMEArrival, TheIFRApproachFollowsVectorsAndEndsAtTheHandOffToTheTower)
{
    setClassification(*world->airplane, 3);
    FlyWest(15.0, 5197.0);
    auto approach = Goal<CPilotIFRApproach>();
    Frame(*approach);
    ASSERT_EQ(approach->phase, CPilotIFRApproach::kPhaseWaitReply);
    EXPECT_EQ(TakeSent(), std::vector<std::string> {"tapp"});
    EXPECT_EQ(info.atc->vfr, 0);
    // The heading travels in the subscription, not in the phrase, so it has to be set before the
    // phrase is said. The next frame copies it into the goal's desiredHeading.
    info.atc->desiredMagneticHeading = 120.0f;
    Say('vcwy', 1100);
    Frame(*approach);
    EXPECT_FLOAT_EQ(approach->desiredHeading, 120.0f);
    EXPECT_GT(FramesUntil(*approach, CPilotIFRApproach::kPhaseFollowVectors, 20), 0);
    // No vectors for three minutes: ask for more.
    EXPECT_EQ(FramesUntil(*approach, CPilotIFRApproach::kPhaseWaitReply, 400), 361);
    EXPECT_EQ(TakeSent(), std::vector<std::string> {"rapp"});
    Say('ctwr', 2511);
    // The cap of 40 frames turns a goal that doesn't end into a failed check below, not an endless
    // loop.
    for (int i = 0; i < 40 && approach->status == CPilotGoal::kStatusRunning; ++i) Frame(*approach);
    EXPECT_EQ(approach->status, CPilotGoal::kStatusSuccess);
}

// The radio carries the flight rules from service to service: after an
// instrument arrival the next field's tower, asked for a visual landing,
// would take the call for an instrument one and send it around.
TEST_F(SMEArrival, AVisualLandingAfterAnInstrumentApproachCallsTheTowerUnderVisualRules)
{
    setClassification(*world->airplane, 3);
    FlyWest(15.0, 5197.0);
    auto approach = Goal<CPilotIFRApproach>();
    Frame(*approach);
    ASSERT_NE(info.atc, nullptr);
    // The flag must be 0 here, or the 1 expected at the end would not prove that the landing's
    // call changed it.
    ASSERT_EQ(info.atc->vfr, 0);
    // Drops the approach's own call. CalledTower expects exactly one sent message and would fail
    // on two.
    TakeSent();
    FlyWest(8.0, 2000.0);
    auto land = CalledTower();
    ASSERT_NE(info.atc, nullptr);
    EXPECT_EQ(info.atc->GetComm()->GetType() & 1, 1);
    EXPECT_EQ(info.atc->vfr, 1);
}

// The distance is the height divided by the sine of the angle, the length along the slope: 1,000 /
// sin 3° = 19,107.3 ft, where the tangent would give 19,081.1. For 2.5° it is 22,925.6 ft. An
// angle of 0 means none is given, and gets the same result as 3°.
TEST_F(SMEArrival, TheFinalStartsAThousandFeetAboveOnTheGlidePath)
{
    struct Case {
        float angle;
        double feet;
    };
    const Case cases[] = {{0.0f, 19107.3}, {3.0f, 19107.3}, {2.5f, 22925.6}};
    // A reference into the site's own runway data, so each angle set below is what
    // buildFinalSegment reads.
    CRunwayEndData& end = *info.endSite->GetActiveRunwayEnd();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.angle) + " degrees");
        end.glidePathAngle = c.angle;
        CSegment final;
        ASSERT_TRUE(buildFinalSegment(*info.endSite, final));
        const SPosition touchdown = end.GetTouchdownPosition();
        const SPosition start = final.GetEndPoint(0);
        EXPECT_NEAR(touchdown.DistanceTo(start), c.feet, 0.1);
        // The landing is northward on runway 36, so the start of the final lies due south of the
        // touchdown point.
        EXPECT_NEAR(touchdown.BearingTo(start) / kArriveTestDegree, 180.0, 0.01);
        EXPECT_NEAR(start.altitude - touchdown.altitude, 1000.0, 1e-6);
        EXPECT_EQ(final.GetKind(), GlideSlopeSegment);
        EXPECT_EQ(final.GetEndPoint(1), touchdown);
    }
}

// The downwind runs 1.5 nm beside the runway, which is 9,114 ft, negative to the left of the
// landing direction. Two different tags name each side, and without a tag the pattern is the left
// one.
TEST_F(SMEArrival, ThePatternLiesOnTheSideTheTowerNames)
{
    CSegment runway;
    ASSERT_TRUE(buildActiveRunwaySegment(*info.endSite, runway));
    struct Case {
        uint32_t side;
        double offset;  // ft right of the landing direction
    };
    const Case cases[] = {{0, -9114.0}, {'tptr', 9114.0}, {'tpfl', -9114.0}, {'rtpt', 9114.0}, {'lfpt', -9114.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.side ? STag(c.side).getText() : "as started");
        // Each case needs a radio that isn't tuned yet, because CalledTower expects the landing to
        // make its first call again.
        Untune();
        FlyWest(8.0, 2000.0);
        auto land = CalledTower();
        // The side comes as a second phrase in the same message as the clearance, so it must be
        // known by the time the pattern is built.
        if (c.side) Say({{'appr', 3530}, {c.side, 3080}});
        else Say('appr', 3530);
        // Up to 40 frames leave time for the read-back, which comes between the clearance and the
        // leg to the pattern.
        ASSERT_GT(FramesUntil(*land, CPilotVFRLand::kPhaseToPattern, 40), 0);
        ASSERT_EQ(info.segments.GetEntryCount(), 3);
        // The pattern holds the downwind, the final and the runway, in that order. The base leg
        // has no segment of its own.
        const CSegment& downwind = *info.segments.GetAt(0);
        EXPECT_EQ(downwind.GetKind(), DownwindSegment);
        EXPECT_NEAR(runway.GetSignedCrossTrack(downwind.GetEndPoint(0)), c.offset, 1.0);
        EXPECT_NEAR(runway.GetSignedCrossTrack(downwind.GetEndPoint(1)), c.offset, 1.0);
        // Against the landing direction.
        EXPECT_NEAR(std::fabs(downwind.GetHeading()) / kArriveTestDegree, 180.0, 0.05);
        EXPECT_EQ(info.segments.GetAt(1)->GetKind(), GlideSlopeSegment);
        EXPECT_EQ(info.segments.GetAt(2)->GetKind(), LandingSegment);
        EXPECT_EQ(info.segments.GetAt(2)->GetEndPoint(0), smeThreshold36);
        EXPECT_NEAR(info.segments.GetAt(2)->GetRange(), kRunwayLength, 0.5);
        EXPECT_EQ(info.segments.GetCurrentPosition(), 1);
        // The turn off the downwind is the side's.
        EXPECT_NEAR(downwind.GetRelativeCourse(), c.offset < 0 ? -3.14159265358979 / 2 : 3.14159265358979 / 2, 1e-9);
    }
}

TEST_F(SMEArrival, AtAFieldWithoutRadioThePatternIsFlownWithoutCalls)
{
    CCommIter walk(info.endSite->GetAirport()->GetComms());
    while (CComm* comm = walk.next()) comm->SetType(0);
    FlyWest(6.0, 2000.0);
    auto land = Goal<CPilotVFRLand>();
    Frames(*land, 2);
    EXPECT_EQ(info.atc, nullptr);
    EXPECT_EQ(land->clearedForApproach, 1);
    EXPECT_EQ(land->phase, CPilotVFRLand::kPhaseToPattern);
    ASSERT_EQ(info.segments.GetEntryCount(), 3);
    // Turning base onto the final line: straight on to the final.
    const CSegment& final = *info.segments.GetAt(1);
    // Puts the airplane where base meets final, 1,000 ft above the field's 197 ft. It heads east,
    // as on the base leg of a left pattern, which comes in from the west.
    SPosition onFinal = final.GetEndPoint(0);
    onFinal.altitude = 1197.0;
    Place(onFinal, 90.0, 130.0);
    land->phase = CPilotVFRLand::kPhaseBase;
    Frame(*land);
    EXPECT_EQ(land->phase, CPilotVFRLand::kPhaseFinal);
    // The phase changes in the frame before. This one runs the final itself, which makes the
    // wrapper that flies it and keeps the phase.
    Frame(*land);
    EXPECT_EQ(land->phase, CPilotVFRLand::kPhaseFinal);
    EXPECT_NE(dynamic_cast<CPilotVesperWrapper*>(land->GetSubGoal()), nullptr);
    EXPECT_TRUE(TakeSent().empty());
}

// The spiral starts when the airplane is more than 1,500 ft above the pattern altitude of 197 +
// 1,000 = 1,197 ft. The turn depends on how far the heading is off the downwind, not on which
// side: 120 and -120 degrees both give -1, a left turn, and 60 gives 1.
TEST_F(SMEArrival, HighAboveThePatternTheLandingSpiralsDown)
{
    struct Case {
        double offDownwind;  // degrees the airplane heads off the downwind
        int32_t direction;
    };
    const Case cases[] = {{120.0, -1}, {60.0, 1}, {-120.0, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.offDownwind) + " degrees off");
        auto land = Goal<CPilotVFRLand>();
        ASSERT_TRUE(land->BuildPattern());
        EXPECT_NEAR(land->PatternAltitude(), 1197.0, 1e-6);
        // Near the downwind's start at 3,500 ft, above 1,197 + 1,500.
        const double heading = 180.0 + c.offDownwind;
        // North of the downwind's start, so the airplane is still short of the leg that runs south
        // from there.
        SPosition at = info.segments.GetAt(0)->GetEndPoint(0).OffsetBy(SVector(0.0, 0.0, 2000.0));
        at.altitude = 3500.0;
        Place(at, heading, 150.0);
        land->phase = CPilotVFRLand::kPhaseEnterPattern;
        Frame(*land);
        EXPECT_EQ(land->phase, CPilotVFRLand::kPhaseSpiral);
        EXPECT_EQ(land->spiralDirection, c.direction);
        // The frame has moved and turned the airplane, so it is put back to make the heading
        // exact. Update then runs the goal alone, without flying the airplane on, and the
        // autopilot targets can be compared closely.
        Place(at, heading, 150.0);
        land->Update();
        EXPECT_EQ(land->phase, CPilotVFRLand::kPhaseSpiral);
        CAirplaneAutopilotManager& autopilot = world->control->GetAutopilotManager();
        EXPECT_NEAR(autopilot.GetTarget(STag('zvrh')), -20.0, 1e-9);
        // The target leads the present heading by 90 degrees on the spiral's side, so the turn
        // goes on as the airplane turns. At 60 degrees off, the heading is 240 and the target 330.
        // The remainder makes 330 and -30 count as equal.
        EXPECT_NEAR(std::remainder(autopilot.GetTarget(STag('zhdg')) / kArriveTestDegree - (heading + 90.0 * c.direction),
                        360.0),
            0.0, 1e-6);
    }
}

// With no route to follow, the plan has two legs: 150 ft to the right of the landing direction,
// then parallel to the runway for half its length. For runway 36 these head 90 and 0 degrees.
TEST_F(SMEArrival, WithoutAParkingRouteTheAirplaneLeavesTheRunwayToTheRightAndOn)
{
    // Rolled out on runway 36 at SME.
    const SPosition stopped = AtSME(1500.0, 0.0, 0.0);
    Place(stopped, 0.0, 0.0);
    info.site = info.endSite;
    auto park = Goal<CPilotTaxiToParking>();
    ASSERT_TRUE(park->PlanRoute());
    ASSERT_EQ(info.segments.GetEntryCount(), 2);
    const CSegment& aside = *info.segments.GetAt(0);
    const CSegment& along = *info.segments.GetAt(1);
    EXPECT_NEAR(aside.GetRange(), 150.0, 0.01);
    EXPECT_NEAR(aside.GetHeading() / kArriveTestDegree, 90.0, 0.01);
    EXPECT_NEAR(along.GetRange(), kRunwayLength / 2.0, 0.05);
    EXPECT_NEAR(along.GetHeading() / kArriveTestDegree, 0.0, 0.01);
}

// Sent off the frequency once down (a tower's last call after the landing,
// a ground controller without a route), the airplane still taxies off the
// runway; in the air, or once it has taxied, the call ends the arrival.
TEST_F(SMEArrival, AnEndOfServiceOnceDownLeadsToTheTaxiToParking)
{
    struct Case {
        double height;
        int32_t phase;
        uint32_t tag;
        int32_t next;
    };
    // Height and phase decide together, and both tags appear with either outcome. On the ground
    // the phases before the taxi lead to it. Done taxiing and the wait for the hand-off count as
    // after it, so there the same call finishes the arrival, as it does at 2,000 ft.
    const Case cases[] = {
        {0.0, CPilotArrive::kPhaseWaitReply, 'trmd', CPilotArrive::kPhaseTaxiToParking},
        {0.0, CPilotArrive::kPhaseContactGround, 'ccld', CPilotArrive::kPhaseTaxiToParking},
        {0.0, CPilotArrive::kPhaseLanded, 'trmd', CPilotArrive::kPhaseTaxiToParking},
        {0.0, CPilotArrive::kPhaseDoneTaxiing, 'trmd', CPilotArrive::kPhaseDone},
        {0.0, CPilotArrive::kPhaseWaitHandoff, 'ccld', CPilotArrive::kPhaseDone},
        {2000.0, CPilotArrive::kPhaseChooseApproach, 'trmd', CPilotArrive::kPhaseDone},
        {2000.0, CPilotArrive::kPhaseLand, 'ccld', CPilotArrive::kPhaseDone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.phase << " at " << c.height << " ft");
        Place(AtSME(1500.0, 0.0, c.height), 0.0, 0.0);
        world->airplane->SetGear(true);
        auto arrive = Goal<CPilotArrive>();
        arrive->phase = c.phase;
        // The phrase goes straight to the goal, with no frame run and no sub-goal made, so only
        // its own handling sets the next phase.
        arrive->HearPhrase(SPhraseItem {1, -1, STag(c.tag)});
        EXPECT_EQ(arrive->phase, c.next);
    }
}

TEST_F(SMEArrival, AGroundHandOffInTheIFRLandingsWaitEndsItAfterTheReadBack)
{
    FlyWest(6.0, 2000.0);
    auto land = Goal<CPilotIFRLand>();
    Frame(*land);
    ASSERT_EQ(land->phase, CPilotIFRLand::kPhaseWaitReply);
    EXPECT_EQ(TakeSent(), std::vector<std::string> {"tapp"});
    Place(AtSME(2000.0, 0.0, 0.0), 0.0, 0.0);
    // The phase is set by hand on the runway, so the hand-off meets a landing that only waits and
    // has no sub-goal to pass it to.
    land->phase = CPilotIFRLand::kPhaseWaitHandoff;
    Say('cgnd', 2511);
    EXPECT_NO_THROW(Frame(*land));
    EXPECT_EQ(land->gotHandoff, 1);
    // Being handed off doesn't end the goal at once. It first transmits the read-back, and
    // gotHandoff remembers why it has to finish afterwards.
    EXPECT_EQ(land->phase, CPilotGoal::kPhaseTransmit);
    std::vector<int32_t> phases;
    for (int i = 0; i < 40 && land->status == CPilotGoal::kStatusRunning; ++i) {
        EXPECT_NO_THROW(Frame(*land));
        // A phase is noted only when it differs from the one before, so the last entry is the
        // phase in which the goal ended.
        if (phases.empty() || phases.back() != land->phase) phases.push_back(land->phase);
    }
    EXPECT_EQ(land->status, CPilotGoal::kStatusSuccess);
    ASSERT_GE(phases.size(), 1u);
    EXPECT_EQ(phases.back(), CPilotIFRLand::kPhaseDone);
}

// The IFR landing keeps the airplane 100 ft above the ground, lifting it
// there at a climb rather than at once, but not down its short final to
// the runway nor once it has landed.
TEST_F(SMEArrival, TheIFRLandingsTerrainGuardLetsTheAirplaneDownToTheRunway)
{
    world->airplane->SetSimpleSimulation();
    FlyWest(6.0, 2000.0);
    auto land = Goal<CPilotIFRLand>();
    Frame(*land);
    ASSERT_EQ(land->phase, CPilotIFRLand::kPhaseWaitReply);
    TakeSent();
    // The instrument landing lays a single segment, the glide slope, whose second end point is the
    // touchdown.
    ASSERT_EQ(info.segments.GetEntryCount(), 1);
    const SPosition touchdown = info.segments.GetAt(0)->GetEndPoint(1);
    struct Case {
        double before;  // ft before touchdown
        double height;
        int32_t phase;
        double kept;  // the height after the frame, or the least of it
        bool lifted;  // on its way up to 100 ft
    };
    // At 50 ft height the guard acts 8,000 ft before touchdown but not at 3,000 ft. The last two
    // cases are past touchdown on the ground, where a guard still at work would lift the airplane
    // off the runway.
    const Case cases[] = {
        {8000.0, 50.0, CPilotIFRLand::kPhaseWaitReply, 51.0, true},
        {3000.0, 50.0, CPilotIFRLand::kPhaseWaitReply, 50.0, false},
        {-1000.0, 0.0, CPilotIFRLand::kPhaseLanded, 0.0, false},
        {-6000.0, 0.0, CPilotIFRLand::kPhaseWaitHandoff, 0.0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        // The vector's third component points north, the landing direction, so a positive distance
        // before touchdown becomes an offset to the south.
        SPosition at = touchdown.OffsetBy(SVector(0.0, 0.0, -c.before));
        at.altitude = pilot_phase_test::kField + c.height;
        Place(at, 0.0, c.height > 0.0 ? 120.0 : 0.0);
        land->phase = c.phase;
        // Starts the goal's clock afresh, so that time from an earlier case can't bring on a phase
        // change.
        land->timer = 0.0f;
        Frame(*land);
        const double height = world->airplane->GetHeightAboveGround();
        if (!c.lifted) {
            EXPECT_NEAR(height, c.kept, 0.5);
            continue;
        }
        // One frame must raise the airplane by more than a foot, from 50 to over 51 ft, yet leave
        // it below 100. A jump straight to 100 ft fails the second check.
        EXPECT_GT(height, c.kept);
        EXPECT_LT(height, 100.0);
    }
}

TEST_F(SMEArrival, TheLegToThePatternFliesAMagneticCourse)
{
    FlyWest(8.0, 2000.0);
    auto land = CalledTower();
    Say('appr', 3530);
    ASSERT_GT(FramesUntil(*land, CPilotVFRLand::kPhaseToPattern, 40), 0);
    const SPosition here = world->airplane->GetPosition();
    // Without a variation a true course passed as magnetic goes unseen.
    const double variation = 12.0;
    world->airplane->SetMagneticVariation(variation);
    // Taken before the frame moves the airplane. The tolerance of one degree below covers that
    // movement, while a leg flown on the true bearing would be 12 degrees out.
    const double trueBearing = info.segments.GetBearingToEnd(here, 0) / kArriveTestDegree;
    Frame(*land);
    ASSERT_NE(land->GetSubGoal(), nullptr);
    const CGoalLink* first = Control().GetGoalManager()->GetLink(1);
    ASSERT_NE(first, nullptr);
    const CGoal* leg = first->goal.get();
    ASSERT_NE(leg, nullptr);
    ASSERT_EQ(leg->GetType(), STag('drkn'));
    // Magnetic is true less the variation: a true 90 with a variation of 12 is flown as 78. The
    // goal keeps its bearing in degrees, and the remainder handles the step at 360.
    EXPECT_NEAR(std::remainder(leg->bearing - (trueBearing - variation), 360.0), 0.0, 1.0);
}

TEST_F(SMEArrival, AGoAroundOnTheDownwindBuildsThePatternAgain)
{
    FlyWest(8.0, 2000.0);
    auto land = CalledTower();
    Say('appr', 3530);
    ASSERT_GT(FramesUntil(*land, CPilotVFRLand::kPhaseToPattern, 40), 0);
    // The leg to the pattern is dropped before the phase is set, so the go-around reaches the
    // landing itself on the downwind.
    land->Clear();
    land->phase = CPilotVFRLand::kPhaseDownwind;
    Say('gord', 3541);
    EXPECT_NO_THROW(Frame(*land));
    EXPECT_EQ(land->GetCount(), 1);
    EXPECT_EQ(land->phase, CPilotGoal::kPhaseTransmit);
    // After the read-back the landing must come round to the leg to the pattern again and still be
    // running, not fail or stay on the downwind.
    EXPECT_GT(FramesUntil(*land, CPilotVFRLand::kPhaseToPattern, 40), 0);
    EXPECT_EQ(land->status, CPilotGoal::kStatusRunning);
}

TEST_F(SMEArrival, ArrivalGoalsSavedMidWayReadBackAndGoOn)
{
    // On the downwind, left pattern, under the arrival.
    FlyWest(8.0, 2000.0);
    auto arrive = Goal<CPilotArrive>();
    arrive->phase = CPilotArrive::kPhaseLand;
    Frame(*arrive);
    auto* land = dynamic_cast<CPilotVFRLand*>(arrive->GetSubGoal());
    ASSERT_NE(land, nullptr);
    // The clearance is given by hand, so the next frame can build the pattern without waiting for
    // the tower's reply.
    land->clearedForApproach = 1;
    land->leftPattern = 0;
    land->phase = CPilotVFRLand::kPhaseInitPattern;
    Frame(*arrive);
    land->phase = CPilotVFRLand::kPhaseDownwind;
    // Emptied so that the three segments counted after the read can only come from the reading,
    // which has to rebuild the pattern for a landing saved on the downwind.
    info.segments.DeleteAll();
    auto read = arrivalReadBack(*arrive, info);
    ASSERT_NE(read, nullptr);
    auto* readLand = dynamic_cast<CPilotVFRLand*>(read->GetSubGoal());
    ASSERT_NE(readLand, nullptr);
    EXPECT_EQ(readLand->phase, CPilotVFRLand::kPhaseDownwind);
    EXPECT_EQ(readLand->leftPattern, 0);
    EXPECT_EQ(readLand->clearedForApproach, 1);
    ASSERT_EQ(info.segments.GetEntryCount(), 3);
    EXPECT_EQ(info.segments.GetCurrentKind(), DownwindSegment);
    const SPosition onDownwind = info.segments.GetAt(0)->GetEndPoint(0);
    // On the leg, at pattern altitude and heading south, so the next frame gives the read goal no
    // cause to leave the downwind.
    Place(SPosition(onDownwind.latitude, onDownwind.longitude, 1197.0), 180.0, 130.0);
    EXPECT_NO_THROW(Frame(*read));
    EXPECT_EQ(readLand->phase, CPilotVFRLand::kPhaseDownwind);
    EXPECT_EQ(readLand->status, CPilotGoal::kStatusRunning);

    // On the IFR final: the control flies the approach again.
    Untune();
    auto ifr = Goal<CPilotIFRLand>();
    Frame(*ifr);
    ifr->phase = CPilotIFRLand::kPhaseFinal;
    Frame(*ifr);
    ASSERT_NE(dynamic_cast<CPilotVesperWrapper*>(ifr->GetSubGoal()), nullptr);
    // Clears the control's goals. The approach goal found below must then have been set up again
    // by the read, since the wrapper alone would fly nothing.
    world->control->ResetManagers();
    auto readIfr = arrivalReadBack(*ifr, info);
    ASSERT_NE(readIfr, nullptr);
    EXPECT_EQ(readIfr->phase, CPilotIFRLand::kPhaseFinal);
    ASSERT_NE(dynamic_cast<CPilotVesperWrapper*>(readIfr->GetSubGoal()), nullptr);
    const CGoalLink* first = Control().GetGoalManager()->GetLink(1);
    ASSERT_NE(first, nullptr);
    const CGoal* approach = first->goal.get();
    ASSERT_NE(approach, nullptr);
    EXPECT_EQ(approach->GetType(), STag('apro'));
    EXPECT_NEAR(approach->altitude, 1197.0, 1e-6);
    ASSERT_EQ(info.segments.GetEntryCount(), 1);
    EXPECT_EQ(info.segments.GetCurrentKind(), GlideSlopeSegment);
}

TEST_F(ArrivalGoals, TheTowerSeesTheSimpleLevelAirplaneLandAtItsField)
{
    // The AI airplane flies at the simple level, which has no wheels to
    // report a touch: the tower's landing must still see it down, or it
    // keeps the landing open and takes the next takeoff call for its own.
    struct Case {
        double height;
        int32_t status;
        int32_t returned;
    };
    const Case cases[] = {{0.0, CATCGoal::kStatusSuccess, 1}, {300.0, CATCGoal::kStatusRunning, 0}};
    // A bare pilot goal serves only to tune the radio to SMP's tower and so open the subscription
    // the landing service works on.
    CPilotGoal tuner;
    tuner.Start(&info);
    CComm tower;
    ASSERT_TRUE(info.startSite->FindComm(kCommTower, tower));
    ASSERT_TRUE(tuner.TuneTo(tower, info.startSite));
    CATCSubscription* atc = radio.GetSubscription();
    ASSERT_NE(atc, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        // Rolled out on SMP's runway 36, or still on final above it.
        Place(AtSMP(1500.0, 0.0, c.height), 0.0, 0.0);
        // Lets the world take in the new position before the service looks at the airplane.
        world->Frame();
        // Both cases share one subscription, so the 1 returned by the first landing would
        // otherwise still stand in the second.
        atc->returnValue = 0;
        CGoalVFRLanding landing(atc);
        landing.Update(pilot_phase_test::kPhaseFrame);
        EXPECT_EQ(landing.status, c.status);
        EXPECT_EQ(atc->returnValue, c.returned);
    }
}

// The phases are plain numbers here, so a renumbered phase fails as well as a changed label.
// Numbers without a label give a question mark. Phase 0 reads "none" for the arrival but is empty
// for the visual landing.
TEST_F(ArrivalGoals, EveryPhaseHasItsLabel)
{
    struct Case {
        std::unique_ptr<CPilotGoal> goal;
        int32_t phase;
        std::string line;
    };
    std::vector<Case> cases;
    // Goals are held by unique pointers, which can't be copied, so each is moved into its case.
    const auto add = [&](std::unique_ptr<CPilotGoal> goal, int32_t phase, const std::string& line) {
        cases.push_back(Case {std::move(goal), phase, line});
    };
    const std::pair<int32_t, const char*> arrive[] = {{10, "land"}, {12, "taxi to parking"}, {13, "IFR approach"},
        {15, "landed"}, {17, "wait for reply"}, {18, "done"}, {19, "wait for handoff"}, {20, "contact ground"},
        {21, "done taxiing"}, {22, "VFR approach"}, {23, "?"}, {0, "none"}};
    for (const auto& [phase, label] : arrive)
        add(Goal<CPilotArrive>(), phase, "(0: Arrive," + std::string(label) + ") ");
    const std::pair<int32_t, const char*> ifra[] = {{10, "follow vectors"}, {11, "request vector"},
        {12, "wait for reply"}, {14, "use localizer/glideslope"}, {13, "?"}};
    for (const auto& [phase, label] : ifra)
        add(Goal<CPilotIFRApproach>(), phase, "(0: IFR Approach," + std::string(label) + ") ");
    const std::pair<int32_t, const char*> vfra[] = {
        {10, "follow vector"}, {11, "request vector"}, {12, "wait for reply"}};
    for (const auto& [phase, label] : vfra)
        add(Goal<CPilotVFRApproach>(), phase, "(0: VFR Approach," + std::string(label) + ") ");
    const std::pair<int32_t, const char*> ifrl[] = {
        {15, "wait for handoff"}, {16, "final"}, {17, "landed"}, {18, "wait for reply"}, {14, "?"}};
    for (const auto& [phase, label] : ifrl)
        add(Goal<CPilotIFRLand>(), phase, "(0: IFR Land," + std::string(label) + ") ");
    // Only the visual landing's wait for the hand-off shows the timer. The arrival and the
    // instrument landing have the same label without it, though each goal's timer is set to 12.5
    // below.
    const std::pair<int32_t, const char*> vfrl[] = {{0, ""}, {10, "fly to pattern"}, {11, "enter pattern"},
        {12, "downwind"}, {13, "base"}, {14, "final"}, {16, "wait for reply"}, {17, "spiral down"},
        {21, "init fly to pattern"}, {18, "?"}, {20, "wait for handoff 12.5"}};
    for (const auto& [phase, label] : vfrl)
        add(Goal<CPilotVFRLand>(), phase, "(0: VFR Land," + std::string(label) + ") ");
    for (Case& c : cases) {
        // The phase is set on a goal that has run no frame and has no sub-goal, which is why
        // Describe gives exactly one line. The 0 that opens it is the depth passed in.
        c.goal->phase = c.phase;
        c.goal->timer = 12.5f;
        std::vector<std::string> lines;
        c.goal->Describe(lines, 0);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0], c.line);
    }
}

} // namespace
