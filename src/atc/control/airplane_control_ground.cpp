// The airplane control's steps on the ground and at departure: the engine and
// fuel monitors, the engine start, taxiing (along a segment, to a point, along
// a route, to the runway, to the parking place) and the takeoff.
#include <algorithm>
#include <cmath>
#include <memory>

#include "atc/control/airplane_control.h"
#include "foundation/errors/vrk_exception.h"
#include "foundation/math/math_util.h"
#include "foundation/math/vector.h"
#include "platform/assertion.h"
#include "scenery/objects/world_globals.h"
#include "sim/airplane/airplane.h"
#include "sim/airplane/air_vehicle.h"
#include "sim/engines/engine_manager.h"
#include "sim/navigation/segment.h"

namespace {

constexpr double kGroundPi = 3.1415926535898;
// Radians in one degree: dividing radians by it gives degrees, and multiplying degrees by it gives
// radians, so 45.0 * kGroundDegree is about 0.785.
constexpr double kGroundDegree = kGroundPi / 180.0;
// Taxi speeds, ft/s: 5, 10, 15, 20 and 30 knots.
constexpr double kFiveKnots = 8.445;
constexpr double kTenKnots = 16.89;
constexpr double kFifteenKnots = 25.335;
constexpr double kTwentyKnots = 33.78;
constexpr double kThirtyKnots = 50.67;
// Seconds a takeoff off the ground waits for its runway segment.
constexpr double kTakeoffWait = 10.0;
// The engine monitor's start attempts in a row.
constexpr int32_t kStartAttempts = 4;

// Ground-contact state with every wheel down.
constexpr int kAllWheelsDown = 2;
// An approach on the beams counts as landed this close above the ground,
// where a kinematic airplane may not touch it yet.
constexpr double kTouchdownHeight = 10.0;

// A consistency check that reports its text and lets the step go on.
void groundCheck(const char* text) { platform::checkFailed(text, __FILE__, __LINE__); }

// Next onto a segment: the manager's Next also succeeds onto the place past
// the end, which holds none.
bool stepOntoNext(CSegmentManager& route)
{
    // Positions count from 1 here, so with three entries a step onto position 4 fails the test
    // although Next itself succeeded.
    return route.Next() && route.GetCurrentPosition() <= route.GetEntryCount();
}

} // namespace

// True when there is no airplane or no engine manager, so an airplane without engines is neither
// sent to start them nor kept waiting for them. IsAnyEngineRunning answers false in the same case,
// which lets the shutdown in PerformTaxiToPark finish.
bool CAirplaneControl::AreEnginesRunning() const
{
    CEngineManager* engines = mAirplane ? engineManagerOf(*mAirplane) : nullptr;
    return !engines || engines->AreEnginesAllRunning() != 0;
}

bool CAirplaneControl::IsAnyEngineRunning() const
{
    CEngineManager* engines = mAirplane ? engineManagerOf(*mAirplane) : nullptr;
    return engines && engines->IsAnyEngineRunning() != 0;
}

// The taxi steps subtract this from the distance left, so that a large airplane slows and stops
// earlier. Without an airplane it is 0.
double CAirplaneControl::AirplaneSize() const
{
    return mAirplane ? mAirplane->GetBoundingBoxMaxExtent() / 256.0 : 0.0;
}

// A result of 0 makes PerformTaxiToTakeoff leave phase 3 for phase 5, the single direct leg,
// instead of phase 4 with a planned route.
int CAirplaneControl::PlanTaxiRoute(CSegmentManager&) { return 0; }

// ---------------------------------------------------------------- monitors

void CAirplaneControl::PerformFuel(CGoal&)
{
    // A monitor with nothing to watch: kept, looked at again next frame.
    if (CGoalManager* goals = GetGoalManager()) goals->GoalDoneKeep();
}

// goal.mode counts the visits in a row that find engines stopped. Visits 1 to 3 each push a start;
// from the fourth on the monitor gives up, and an airplane without all its wheels down is sent to
// land. One visit with the engines running sets the count back to 0.
void CAirplaneControl::PerformEngines(CAGoalEngines& goal)
{
    CGoalManager* goals = GetGoalManager();
    if (!goals) return;
    // Back from the land-now goal it pushed: the goals behind the monitor
    // get their turn, and no second land-now is pushed this frame.
    if (goal.phase == 2) {
        goal.phase = 1;
        goals->GoalDoneKeep();
        return;
    }
    if (!mAirplane || AreEnginesRunning()) {
        goal.mode = 0;
        goals->GoalDoneKeep();
        return;
    }
    goal.mode += 1;
    if (goal.mode < kStartAttempts) {
        goals->PushGoal('seng', true);
        return;
    }
    // Without the cap the count would grow for as long as the engines stay stopped; each later
    // visit makes it 5 and brings it back to 4, so no further start is pushed.
    goal.mode = kStartAttempts;
    if (mAirplane->GetGroundContactState() == kAllWheelsDown) {
        goals->GoalDoneKeep();
        return;
    }
    goals->PushGoal('lndn', false);
    // Marks the landing as pushed; the next visit tests this before it looks at the engines.
    goal.phase = 2;
}

// Ends on its first visit. The flag it leaves is what lets the waiting PerformStartEngines go past
// its ground service test.
void CAirplaneControl::PerformGroundService(CAGoalGroundService&)
{
    groundServiceDone = 1;
    if (CGoalManager* goals = GetGoalManager()) goals->GoalDone();
}

// Phase 1 gives the start command once, phase 2 looks again on each visit until all engines run,
// and phase 3 ends the goal. Without an engine manager phase 2 passes at once, because
// AreEnginesRunning then answers true.
void CAirplaneControl::PerformStartEngines(CAGoalStartEngines& goal)
{
    CGoalManager* goals = GetGoalManager();
    if (!goals) return;
    // Tested ahead of the phases, so no engine is started before a requested service is done. The
    // pushed goal sets groundServiceDone, and the next visit gets through.
    if (groundServiceRequest && !groundServiceDone) {
        goals->PushGoal('gsrv', true);
        return;
    }
    switch (goal.phase) {
    case 1:
        if (mAirplane) mAirplane->StartEngines();
        goal.phase = 2;
        goals->Yield();
        return;
    case 2:
        if (AreEnginesRunning()) goal.phase = 3;
        goals->Yield();
        return;
    case 3: goals->GoalDone(); return;
    default: VRK_RAISE("bad phase", gMsgUnexpectedError);
    }
}

// ---------------------------------------------------------------- taxiing

void CAirplaneControl::PerformTaxi(CAGoalTaxi& goal)
{
    // Set on every visit and not taken back here: when a route ends, PerformTaxiViaSegments sets
    // it to 0 itself.
    SetKinematicState(1);
    switch (goal.taxiKind) {
    case 0: PerformTaxiSegment(goal); return;
    // The two kinds share all the steering and differ only in the end they make for: kind 2 asks
    // the segment for end 1, kind 1 for end 0.
    case 1:
    case 2: PerformTaxiToPoint(goal); return;
    default:
        // No end to go to: steering on would follow whatever vector was
        // left from before.
        groundCheck("0");
        if (CGoalManager* goals = GetGoalManager()) goals->GoalDone();
        return;
    }
}

// Follows the line of the current segment. The speed is worked out on every visit, whatever the
// phase, and a later HoldSpeed replaces an earlier one; the phases then decide on steering and on
// when the leg is done.
void CAirplaneControl::PerformTaxiSegment(CAGoalTaxi& goal)
{
    CGoalManager* goals = GetGoalManager();
    if (!goals) return;
    auto* segment = const_cast<CSegment*>(CurrentSegment());
    if (!segment || !mAirplane) {
        groundCheck("s");
        goals->GoalDone();
        return;
    }
    const SPosition at = mAirplane->GetPosition();
    // The difference is wrapped before its sign is dropped: a segment heading of 359 degrees and
    // an airplane heading of 1 degree differ by 358, which wraps to -2 and gives 2.
    const double rel = std::fabs(WrapRadiansPi(segment->GetHeading() - mAirplane->GetAngles().y)) / kGroundDegree;
    const double d = segment->GetCrossTrackDistance(at);
    segment->SetCaptureWidths(0.0, 100.0, 200.0);
    bool joined = false;
    // Not on the line yet: ten knots, or when turned more than 45 degrees away the present speed
    // kept between five and ten knots. An airplane standing still is thus told five knots, enough
    // to turn.
    if (d >= 50.0 || rel >= 10.0) {
        HoldSpeed(rel > 45.0 ? std::clamp(mAirplane->GetSpeed(), kFiveKnots, kTenKnots) : kTenKnots);
    } else {
        HoldSpeed(kThirtyKnots);
        joined = true;
    }
    // The distance left less the airplane's size, of which at most 50 counts: 240 away with a size
    // of 80 gives 190.
    const double h = segment->GetFlatDistanceFromEnd(at, 0) - std::min(AirplaneSize(), 50.0);
    if (joined) {
        // Slower before a sharp turn onto the next leg; the last leg (no
        // turn recorded) slowly all along.
        const double rc = std::fabs(segment->GetRelativeCourse()) / kGroundDegree;
        // For a recorded turn of 30 degrees the speed falls in steps: thirty knots at h = 500,
        // twenty at 300, fifteen at 150 and ten at 80. A turn of 20 degrees or less, other than 0,
        // leaves thirty knots standing.
        if (rc == 0.0)
            HoldSpeed(kTenKnots);
        else if (rc > 20.0 && h < 100.0)
            HoldSpeed(kTenKnots);
        else if (rc > 20.0 && h < 200.0)
            HoldSpeed(kFifteenKnots);
        else if (rc > 20.0 && h < 400.0)
            HoldSpeed(kTwentyKnots);
    }
    switch (goal.phase) {
    case 1:
        // Steering is engaged once, here; phases 2 and 3 only watch how it gets on.
        SteerGroundSegment(segment);
        goal.phase = 2;
        return;
    case 2:
        // The tests for the end of the leg wait for this. An airplane still turning onto the leg
        // may be moving away from its end, and phase 3 would take that for having passed it.
        if (IsAligned(45.0 * kGroundDegree, 20.0)) goal.phase = 3;
        goals->Yield();
        return;
    case 3:
        if (h > 50.0 && !segment->IsMovingAwayFromEnd(at, 1))
            goals->Yield();
        else
            goals->GoalDone();
        return;
    default: VRK_RAISE("bad phase", gMsgUnexpectedError);
    }
}

// Heads straight for an end point instead of following the line. It has no phases: bearing, speed
// and steering are worked out afresh on every visit.
void CAirplaneControl::PerformTaxiToPoint(CAGoalTaxi& goal)
{
    CGoalManager* goals = GetGoalManager();
    if (!goals) return;
    auto* segment = const_cast<CSegment*>(CurrentSegment());
    if (!segment || !mAirplane) {
        groundCheck("s");
        goals->GoalDone();
        return;
    }
    const SPosition at = mAirplane->GetPosition();
    const SPolarVector v = segment->GetVectorToEnd(at, goal.taxiKind == 2 ? 1 : 0);
    const double rel =
        std::fabs(WrapRadiansPi(WrapRadiansPi(v.heading) - mAirplane->GetAngles().y)) / kGroundDegree;
    // Here the whole size is subtracted, without the cap of 50 used on a segment: a range of 300
    // and a size of 120 give 180, so fifteen knots.
    const float u = static_cast<float>(v.range) - static_cast<float>(AirplaneSize());
    if (rel > 45.0)
        HoldSpeed(kFiveKnots);
    else if (u < 100.0f)
        HoldSpeed(kTenKnots);
    else if (u < 200.0f)
        HoldSpeed(kFifteenKnots);
    else if (u < 400.0f)
        HoldSpeed(kTwentyKnots);
    else
        HoldSpeed(kThirtyKnots);
    SteerGround(v.heading);
    // Within 100 the goal ends whatever the heading. Farther out it ends only if the airplane
    // moves away while pointing within 15 degrees of the bearing; with a larger angle it is still
    // turning and goes on.
    if (u > 100.0f && (!segment->IsMovingAwayFromEnd(at, 1) || rel >= 15.0))
        goals->Yield();
    else
        goals->GoalDone();
}

void CAirplaneControl::RemoveTaxiSegment()
{
    CSegmentManager* segments = GetSegmentManager();
    if (!segments) return;
    // Only a taxi leg may be dropped here; a runway segment that happens to be current stays.
    if (segments->GetCurrentKind() != TaxiSegment) {
        groundCheck("0");
        return;
    }
    segments->RemoveCurrent();
    // The segment that was current before the taxi leg was added (the
    // takeoff's runway) is current again.
    if (segments->GetCurrentPosition() > segments->GetEntryCount() && segments->GetEntryCount() > 0)
        segments->SetCurrentIndex(segments->GetEntryCount() - 1);
}

// Copies the route's current segment into the airplane's own segments, where the taxi steps find
// it as the current one, and marks it as a taxi leg. The route itself is only read and stepped
// through.
void CAirplaneControl::TakeNextRouteSegment(CSegmentManager& route)
{
    CSegmentManager* segments = GetSegmentManager();
    const CSegment* from = route.GetCurrent();
    if (!segments || !from) return;
    segments->AppendAndSelect(*from);
    CSegment* taken = segments->SetCurrentKind(TaxiSegment);
    if (!taken) return;
    // Looks one segment ahead to record the turn at the end of this leg, which sets the slowing in
    // PerformTaxiSegment. Previous then undoes the step; without it the caller's next step would
    // skip a segment. On the last leg no turn is recorded.
    if (stepOntoNext(route)) {
        taken->SetRelativeCourseFromHeading(route.GetCurrent()->GetHeading());
        route.Previous();
    } else {
        SetTaxiLeadDistance(*taken);
    }
}

// Works through the route one leg at a time: phase 1 takes the first leg, phase 2 pushes a goal
// that covers it, and phase 3, reached when that goal is done, drops the leg, takes the next and
// goes back to phase 2.
void CAirplaneControl::PerformTaxiViaSegments(CAGoalTaxiViaSegments& goal)
{
    CGoalManager* goals = GetGoalManager();
    if (!goals) return;
    if (!goal.path) goal.path = std::make_unique<CSegmentManager>();
    CSegmentManager& route = *goal.path;
    switch (goal.phase) {
    case 1:
        ReleaseControls();
        route.First();
        if (!stepOntoNext(route)) {
            SetKinematicState(0);
            goals->GoalDone();
            return;
        }
        TakeNextRouteSegment(route);
        // Kind 0 follows the line of the leg and is used when the airplane is already roughly on
        // it; otherwise kind 1 makes straight for the leg's end.
        goal.taxiKind = IsAligned(45.0 * kGroundDegree, 300.0) ? 0 : 1;
        goal.phase = 2;
        return;
    case 2: {
        const CSegment* segment = CurrentSegment();
        if (!segment) {
            // Nothing to taxi along: a pushed goal would find no segment either.
            groundCheck("s");
            SetKinematicState(0);
            goals->GoalDone();
            return;
        }
        if (goal.teleport) {
            SPosition target = segment->GetEndPoint(1);
            double elevation = 0.0;
            // If the world gives no elevation, the altitude of the segment's end point stays.
            if (worldGroundElevation(target, elevation)) target.altitude = elevation;
            const double bearing = WrapDegrees360(segment->GetHeading() / kGroundDegree);
            goals->PushGoal('tele', false);
            // The pushed goal is the active one now, so its fields are filled in through the goal
            // manager.
            if (auto* teleport = dynamic_cast<CAGoalTeleport*>(goals->GetActiveGoal())) {
                teleport->waypoint = target;
                teleport->targetLatitude = target.latitude;
                teleport->targetLongitude = target.longitude.value();
                teleport->targetAltitude = target.altitude;
                teleport->targetFlag = target.flag;
                teleport->bearing = bearing;
            }
        } else {
            goals->PushGoal('taxi', false);
            if (auto* taxi = dynamic_cast<CAGoalTaxi*>(goals->GetActiveGoal())) {
                taxi->speed = kFifteenKnots;
                taxi->taxiKind = goal.taxiKind;
            }
            // Only the first leg can start away from its line; the legs after it are followed as
            // segments.
            goal.taxiKind = 0;
        }
        goal.phase = 3;
        return;
    }
    case 3: {
        CSegmentManager* segments = GetSegmentManager();
        // The heading is read before RemoveTaxiSegment drops the leg it comes from.
        if (segments && CurrentSegment()) SteerGround(segments->GetCurrentHeading());
        HoldSpeed(0.0);
        RemoveTaxiSegment();
        if (!stepOntoNext(route)) {
            SetKinematicState(0);
            goals->GoalDone();
            return;
        }
        TakeNextRouteSegment(route);
        if (const CSegment* segment = CurrentSegment()) SteerGround(segment->GetHeading());
        goal.phase = 2;
        return;
    }
    default: VRK_RAISE("Invalid phase", gMsgUnexpectedError);
    }
}

// Loads the airport, then takes one of two ways: phase 4 hands a planned route to a route goal
// that replaces this one, while phases 5 and 6 taxi a single leg to the runway end and clear it
// away.
void CAirplaneControl::PerformTaxiToTakeoff(CAGoalTaxiToTakeoff& goal)
{
    CGoalManager* goals = GetGoalManager();
    if (!goals) return;
    switch (goal.phase) {
    case 1: goal.phase = 2; return;
    case 2:
        LoadAirport(goal.airportId.getText());
        goal.phase = 3;
        return;
    case 3:
        // The direct leg is the default; phase 4 is set only if there is a route and a runway end
        // as well.
        goal.phase = 5;
        if (PlanTaxiRoute(goal.route)) {
            VRK_CHECK(mRunway);
            if (VRK_CHECK(mRunwayEnd)) goal.phase = 4;
        }
        return;
    case 4: {
        // Cloned before GoalDone, because the route belongs to this goal; after GoalDone the goal
        // is not touched again.
        std::unique_ptr<CSegmentManager> route(goal.route.Clone());
        goals->GoalDone();
        goals->PushGoal('txvs', false);
        if (auto* taxi = dynamic_cast<CAGoalTaxiViaSegments*>(goals->GetActiveGoal())) {
            if (route) taxi->path = std::move(route);
            taxi->teleport = 0;
        }
        return;
    }
    case 5: {
        CSegmentManager* segments = GetSegmentManager();
        ChooseRunwayEndByWindRule();
        if (!mRunwayEnd || !mRunway || !mAirplane || !segments) {
            groundCheck("runwayEnd");
            goals->GoalDone();
            return;
        }
        SPolarVector v = mAirplane->GetPosition().PolarVectorTo(mRunwayEnd->position);
        const double endHeading = WrapDegrees180(mRunwayEnd->trueHeading);
        // The angle from the bearing towards the threshold to the runway heading. With a runway
        // end heading of 90 and a bearing of 300, which wraps to -60, b is 150: over 90, so the
        // leg's heading becomes 90 - 90 = 0. A bearing of 240 gives b = -150 and a heading of 180.
        const double b = WrapDegrees180(endHeading - WrapDegrees180(v.heading / kGroundDegree));
        // Only the bearing is kept from the vector; the leg is level and gets its length from the
        // runway, 250 for a width of 150.
        v.range = mRunway->width + 100.0;
        v.pitch = 0.0;
        // Past the threshold: in square to the runway rather than along it
        // the wrong way.
        if (std::fabs(b) > 90.0) {
            const double s = b >= 0.0 ? 1.0 : -1.0;
            v.heading = WrapDegrees360(mRunwayEnd->trueHeading - s * 90.0) * kGroundDegree;
        }
        const CSegment leg(mRunwayEnd->position, v, true);
        segments->AppendAndSelect(leg);
        if (CSegment* taxiLeg = segments->SetCurrentKind(TaxiSegment)) SetTaxiLeadDistance(*taxiLeg);
        goals->PushGoal('taxi', false);
        if (auto* taxi = dynamic_cast<CAGoalTaxi*>(goals->GetActiveGoal())) {
            taxi->taxiKind = 1;
            taxi->speed = kFifteenKnots;
        }
        goal.phase = 6;
        return;
    }
    case 6:
        if (const CSegment* segment = CurrentSegment()) SteerGround(segment->GetHeading());
        HoldSpeed(0.0);
        // The leg must be gone before the takeoff resumes: PerformTakeoff looks for a runway
        // segment as the current one and would add another if it found the taxi leg.
        RemoveTaxiSegment();
        goals->GoalDone();
        return;
    default: VRK_RAISE("Invalid phase", gMsgUnexpectedError);
    }
}

void CAirplaneControl::PerformTaxiToPark(CAGoalTaxiToPark& goal)
{
    CGoalManager* goals = GetGoalManager();
    if (!goals) return;
    if (!mAirplane) {
        goals->GoalDone();
        return;
    }
    switch (goal.phase) {
    case 1:
        // Only an airplane that is down taxis to park: one still flying (an
        // approach that only chose its runway) would slow to a stop and shut
        // its engines in the air. The goal ends, and the next one flies on.
        if (mAirplane->GetGroundContactState() == 0 && mAirplane->GetHeightAboveGround() > kTouchdownHeight) {
            goals->GoalDone();
            return;
        }
        HoldAGL(mAirplane->GetHeightAboveGround());
        HoldSpeed(kTenKnots);
        SteerGroundSegment(nullptr);
        // The limit lies above the ten knots held, so the step need not wait for the speed to
        // settle.
        if (mAirplane->GetSpeed() < kFifteenKnots) goal.phase = 2;
        goals->Yield();
        return;
    case 2:
        HoldSpeed(0.0);
        // Counts as standing below 0.5 ft/s, since the speed may never read exactly zero.
        if (mAirplane->GetSpeed() < 0.5) goal.phase = 3;
        goals->Yield();
        return;
    case 3:
        // Repeated on each visit until no engine runs; an airplane without an engine manager goes
        // straight on to phase 4.
        mAirplane->StopEngines();
        if (!IsAnyEngineRunning()) goal.phase = 4;
        goals->Yield();
        return;
    case 4: goals->GoalDone(); return;
    default: VRK_RAISE("bad phase", gMsgUnexpectedError);
    }
}

// ---------------------------------------------------------------- takeoff

void CAirplaneControl::PerformTakeoff(CAGoalTakeoff& goal)
{
    CGoalManager* goals = GetGoalManager();
    CSegmentManager* segments = GetSegmentManager();
    if (!goals) return;
    if (!mAirplane || !segments) {
        groundCheck("0");
        goals->GoalDone();
        return;
    }
    // Runs until a runway segment is current: it waits for the wheels, chooses airport and runway
    // end where none is chosen yet, and adds the segment. Later visits skip it and go on to the
    // engines and phases.
    if (segments->GetCurrentKind() != RunwaySegment) {
        takeoffCountdown -= mAirplane->GetTimeStep();
        if (mAirplane->GetGroundContactState() != kAllWheelsDown) {
            // Off the ground without a runway: wait a while for the wheels.
            if (takeoffCountdown >= 0.0) {
                goals->Yield();
                return;
            }
            groundCheck("0");
            goals->GoalDone();
            return;
        }
        // Refilled while the wheels are down, so a later wait off the ground starts from the full
        // ten seconds.
        takeoffCountdown = kTakeoffWait;
        if (!mRunwayEnd) {
            if (goal.airportId.getLength() == 0)
                FindNearestAirport();
            else
                LoadAirport(goal.airportId.getText());
            // A runway named by the goal goes before the wind rule.
            if (goal.runwayId.getLength() > 0) {
                ChooseRunwayEnd(goal.runwayId.getText());
            } else {
                ClearRunwayChoice();
                ChooseRunwayEndByWindRule();
            }
        }
        if (!mRunwayEnd) {
            groundCheck("runwayEnd");
            goals->GoalDone();
            return;
        }
        AddRunwaySegment();
    }
    // Only the flight model needs its engines started.
    if (!AreEnginesRunning() && mAirplane->IsFullSimulation()) {
        // This stands ahead of the phases, so no phase goes on while a fully simulated airplane
        // has an engine stopped.
        goals->PushGoal('seng', true);
        return;
    }
    switch (goal.phase) {
    case 1: {
        mAirplane->SetBrakes(0.0f);
        const double width = mRunway ? mRunway->width : 0.0;
        // More than one runway width off the line means taxiing there first: with a width of 150,
        // 160 off pushes the taxi goal, while 140 off lines up directly.
        if (segments->GetCrossTrackDistance(mAirplane->GetPosition()) > width) {
            goals->PushGoal('ttto', true);
            if (auto* taxi = dynamic_cast<CAGoalTaxiToTakeoff*>(goals->GetActiveGoal()))
                taxi->airportId = goal.airportId;
        }
        // After the push, which set the phase back: the takeoff resumes
        // lining up, or a taxi that stops short of the runway would be sent
        // to it again in every frame.
        goal.phase = 2;
        goals->Yield();
        return;
    }
    case 2:
        // Creeps at five knots along the current segment until lined up; the takeoff speed is not
        // set before that.
        if (IsAlignedWithRunway()) {
            goal.phase = 3;
        } else {
            HoldSpeed(kFiveKnots);
            SteerGroundSegment(nullptr);
        }
        goals->Yield();
        return;
    case 3:
        SetConfigurationClimb();
        HoldCruiseSpeed();
        SteerGroundSegment(nullptr);
        // Holds the height it has now, so the roll gathers speed without climbing; phase 4 begins
        // the climb once the speed is high enough above the stall.
        HoldAGL(mAirplane->GetHeightAboveGround());
        if (IsAboveStallPlus10()) goal.phase = 4;
        goals->Yield();
        return;
    case 4:
        HoldCruiseSpeed();
        HoldHeadingToSegmentEnd();
        HoldVerticalRate(1.0);
        if (IsAboveStallPlus20()) goal.phase = 5;
        goals->Yield();
        return;
    case 5:
        HoldCruiseSpeed();
        SteerLateral(nullptr);
        HoldClimbRate();
        if (mAirplane->GetHeightAboveGround() > 500.0) goal.phase = 6;
        goals->Yield();
        return;
    case 6:
        // The goal's own targets are used only if both speed and altitude are given; its bearing
        // is magnetic and is converted first. Otherwise the airplane keeps its present heading,
        // levels off and flies at cruise speed.
        if (goal.speed > 0.0 && goal.altitude != 0.0) {
            HoldHeading(MagneticToTrue(goal.bearing));
            HoldAltitude(goal.altitude);
            HoldSpeed(goal.speed);
        } else {
            HoldHeading(mAirplane->GetAngles().y);
            HoldVerticalRate(0.0);
            HoldSpeed(mAirplane->GetCruiseSpeed());
        }
        goal.phase = 7;
        goals->Yield();
        return;
    case 7:
        SetConfigurationCruise();
        // The runway segment and the choice of runway go together, so that the next takeoff finds
        // neither and chooses afresh.
        segments->RemoveCurrent();
        ClearRunwayChoice();
        goals->GoalDone();
        return;
    default: VRK_RAISE("bad phase", gMsgUnexpectedError);
    }
}
