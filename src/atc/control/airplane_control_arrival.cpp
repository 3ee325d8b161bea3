// The airplane control's arrival steps: the landing at the chosen airport,
// the standard traffic pattern, the approach in its four modes (visual,
// localizer, ILS, none) and the procedure turn.
#include <algorithm>
#include <cmath>
#include <limits>

#include "atc/control/airplane_control.h"
#include "avionics/radio/radio.h"
#include "foundation/errors/vrk_exception.h"
#include "foundation/math/math_util.h"
#include "foundation/math/vector.h"
#include "globe/globe.h"
#include "platform/assertion.h"
#include "scenery/navigation/ils.h"
#include "scenery/navigation/navaid.h"
#include "scenery/objects/world_globals.h"
#include "shell/events/event_manager.h"
#include "sim/airplane/airplane.h"
#include "sim/navigation/segment.h"

namespace {

constexpr double kArrivalPi = 3.1415926535898;
constexpr double kArrivalDegree = kArrivalPi / 180.0;
constexpr double kArrivalNauticalMile = 6076.0;
constexpr double kTwoNauticalMiles = 12152.0;
constexpr double kThreeNauticalMiles = 18228.0;
constexpr double kArrivalTenKnots = 16.89;        // ft/s
constexpr double kArrivalTwentyKnots = 33.78;
constexpr double kArrivalTwentyFiveKnots = 42.225;
constexpr double kProcedureTurnSpeedLimit = 388.47; // 230 knots
constexpr double kPatternLegSpeedLimit = 422.25;    // 250 knots

// The last two steps of an approach on the beams, the first of them in
// beamsPhase: down the beams at the landing angle of attack until 10 ft up
// or past the end, then hold the attitude the airplane touches down with,
// which answers 1 (landed).
int flyBeamsToTouchdown(
    CAirplaneControl& control, CAirplane& airplane, CSegmentManager& segments, CAGoalApproach& goal, int32_t beamsPhase)
{
    if (goal.phase == beamsPhase) {
        control.SteerBeamsCurrent();
        control.HoldAOA(10.0 * kArrivalDegree);
        if (airplane.GetHeightAboveGround() < 10.0 || segments.IsMovingAwayFromEnd(airplane.GetPosition(), 1))
            goal.phase = beamsPhase + 1;
        return 0;
    }
    control.HoldHeading(airplane.GetAngles().y);
    control.HoldVerticalRate(airplane.GetGroundVelocity().y);
    control.HoldSpeed(0.0);
    segments.RemoveCurrent();
    return 1;
}

// How far before its threshold a 3-degree path is 1000 ft above it.
double arrivalFinalDistance() { return 1000.0 / std::tan(3.0 * kArrivalDegree); }

// The ground elevation of the terrain; the default when there is none.
double arrivalGroundElevation(const SPosition& at, double fallback)
{
    double elevation = fallback;
    worldGroundElevation(at, elevation);
    return elevation;
}

// Feet; without a globe nothing limits the view.
double arrivalVisibility()
{
    return gGlobe ? gGlobe->GetVisibility() : std::numeric_limits<double>::infinity();
}

double arrivalTrackOf(const CAirplane& airplane) { return SPolarVector(airplane.GetGroundVelocity()).heading; }

// The position moved a distance along a great circle of a true heading
// (radians), its altitude kept.
SPosition arrivalMoved(const SPosition& from, double distance, double heading)
{
    SPosition moved;
    moved.SetFromRangeBearing(from, distance, heading);
    return moved;
}

// Steps to the manager's next segment; false past the last one.
bool arrivalNextLeg(CSegmentManager& pattern)
{
    return pattern.Next() && pattern.GetCurrentPosition() >= 1
        && pattern.GetCurrentPosition() <= pattern.GetEntryCount();
}

[[noreturn]] void arrivalFault(const char* text) { VRK_RAISE(text, gMsgUnexpectedError); }

// The side of the descending turn down to the downwind leg: left when the
// airplane heads more than 90 degrees off the leg, else right.
int32_t patternTurnDirection(const CSegmentManager& segments, double heading)
{
    return std::fabs(WrapRadiansPi(segments.GetCurrentHeading() - heading)) >= 90.0 * kArrivalDegree ? -1 : 1;
}

} // namespace

// ---------------------------------------------------------------- land

void CAirplaneControl::PerformLand(CAGoalLand&)
{
    CGoalManager* goals = GetGoalManager();
    if (!goals) return;
    // A landing after a takeoff (which forgets its runway) or from a goal
    // file names no end: the one most into the wind, as the tower takes its
    // active runway; in calm air the one facing the airplane's way in.
    if (!mRunwayEnd) {
        if (mAirport.GetRunways().count() == 0) FindNearestAirport();
        double windSpeed = 0.0;
        double windFrom = 0.0;
        GetWind(windSpeed, windFrom);
        if (windSpeed > 0.0)
            ChooseRunwayEndIntoWind();
        else
            ChooseRunwayEndByBearing();
    }
    const CRunwayEndData* runwayEnd = mRunwayEnd;
    goals->GoalDone();
    if (!VRK_CHECK(runwayEnd) || !mAirplane) return;
    if (!(mAirport.mServiceFlags & kAirportATC)) {
        goals->PushGoal('stnd', false);
        return;
    }
    CGoal* approach = goals->PushGoal('apro', false);
    approach->SetCompletionMode(0);
    approach->speed = mAirplane->GetApproachSpeed();
    const double back = WrapDegrees360(runwayEnd->trueHeading + 180.0) * kArrivalDegree;
    const SPosition p = arrivalMoved(runwayEnd->position, arrivalFinalDistance(), back);
    const double runwayElevation = mRunway ? mRunway->elevation : runwayEnd->position.altitude;
    approach->altitude = std::max(arrivalGroundElevation(p, 0.0) + 100.0, runwayElevation + 1000.0);
}

// ---------------------------------------------------------------- approach

void CAirplaneControl::PerformApproach(CAGoalApproach& goal)
{
    CGoalManager* goals = GetGoalManager();
    if (!goals) return;
    if (goal.phase == -1) {
        goals->GoalDone();
        return;
    }
    int landed = 0;
    switch (goal.mode) {
    case 0: landed = PerformVisualApproach(goal); break;
    case 1: landed = PerformLocalizerApproach(goal); break;
    case 2: landed = PerformILSApproach(goal); break;
    case 3:
        if (!LoadAirport(goal.airportId.getText())) arrivalFault("Airport not found");
        if (!ChooseRunwayEnd(goal.runwayId.getText())) arrivalFault("Runway not found");
        landed = 1;
        break;
    default: arrivalFault("Invalid Approach Mode");
    }
    if (!landed) return;
    // The goal finishes once what follows the landing has run.
    goal.phase = -1;
    switch (goal.afterApproach) {
    case 0:
    case 1: goals->PushGoal('ttpk', false); break;
    case 2: goals->PushGoal('tkof', false); break;
    default: break;
    }
}

void CAirplaneControl::AddApproachGlideSlope(bool alongStation)
{
    if (!mRunwayEnd) arrivalFault("No runway");
    CSegmentManager* segments = GetSegmentManager();
    if (!segments || segments->GetCurrentKind() == GlideSlopeSegment) return;
    const CILS* ils = nullptr;
    if (alongStation) {
        const CBasicNavaid* station = GetTunedStation('nav1');
        if (station && station->GetObjectType() == 'nils') ils = AsILS(station);
    }
    AddGlideSlopeSegment(ils);
}

int CAirplaneControl::PerformILSApproach(CAGoalApproach& goal)
{
    CGoalManager* goals = GetGoalManager();
    CSegmentManager* segments = GetSegmentManager();
    if (!goals || !segments || !mAirplane) return 0;
    if (!TuneRadioForILS('nav1', goal.frequency)) {
        goal.mode = 1;
        return 0;
    }
    AddApproachGlideSlope(true);
    const SPosition at = mAirplane->GetPosition();
    const double deviation = segments->GetVerticalDeviation(at);
    switch (goal.phase) {
    case 1:
        // The glide slope is captured from below only.
        if (deviation >= 0.0) arrivalFault("YAINPTSF");
        goal.phase = 2;
        return 0;
    case 2:
        SteerLateralDefault();
        HoldSpeed(goal.speed);
        HoldAltitude(goal.altitude);
        if (deviation > 0.0) goal.phase = 3;
        break;
    case 3:
        SetConfigurationLanding();
        goal.phase = 4;
        break;
    case 4: flyBeamsToTouchdown(*this, *mAirplane, *segments, goal, 4); break;
    case 5: return flyBeamsToTouchdown(*this, *mAirplane, *segments, goal, 4);
    default: arrivalFault("bad phase");
    }
    goals->Yield();
    return 0;
}

int CAirplaneControl::PerformLocalizerApproach(CAGoalApproach& goal)
{
    CGoalManager* goals = GetGoalManager();
    CSegmentManager* segments = GetSegmentManager();
    if (!goals || !segments || !mAirplane) return 0;
    if (!TuneRadioForILS('nav1', goal.frequency)) {
        goal.mode = 0;
        return 0;
    }
    AddApproachGlideSlope(true);
    switch (goal.phase) {
    case 1:
        HoldAltitude(goal.altitude);
        SteerLateral(nullptr);
        if (arrivalVisibility() > goal.visibility) goal.phase = 2;
        break;
    case 2:
        SetConfigurationLanding();
        goal.phase = 3;
        break;
    case 3: flyBeamsToTouchdown(*this, *mAirplane, *segments, goal, 3); break;
    case 4: return flyBeamsToTouchdown(*this, *mAirplane, *segments, goal, 3);
    default: arrivalFault("bad phase");
    }
    goals->Yield();
    return 0;
}

int CAirplaneControl::PerformVisualApproach(CAGoalApproach& goal)
{
    CGoalManager* goals = GetGoalManager();
    CSegmentManager* segments = GetSegmentManager();
    if (!goals || !segments || !mAirplane) return 0;
    AddApproachGlideSlope(false);
    // A kinematic airplane does not sink below 100 ft until it is as close
    // to the touchdown point as a 3-degree path is that high.
    const float flareOut = static_cast<float>(100.0 / std::tan(3.0 * kArrivalDegree));
    if (static_cast<float>(segments->GetFlatDistanceToEnd(mAirplane->GetPosition())) > flareOut)
        RaiseToHeight(*mAirplane, 100.0);
    const SPosition at = mAirplane->GetPosition();
    const double altitude = at.altitude;
    const double deviation = segments->GetVerticalDeviation(at);
    switch (goal.phase) {
    case 1:
        HoldAltitude(goal.altitude);
        SteerLateral(nullptr);
        if (arrivalVisibility() > goal.visibility) goal.phase = 2;
        break;
    case 2: {
        SteerLateralDefault();
        HoldSpeed(goal.speed);
        const double d = goal.altitude - altitude;
        if (std::fabs(d) < 100.0 && mAirplane->GetHeightAboveGround() < 500.0)
            goal.altitude += 500.0;
        else if (d > 200.0)
            HoldSpeed(static_cast<float>(std::min(d / 20.0, 50.0)) * 1.689f);
        HoldAltitude(goal.altitude);
        if (deviation > 0.0) goal.phase = 3;
        break;
    }
    case 3:
        goal.phase = 4;
        return 0;
    case 4:
        SteerBeamsCurrent();
        HoldSpeed(goal.speed);
        if (deviation < -10.0) {
            goal.phase = 6;
        } else if (segments->GetFlatDistanceFromStart(at) < kTwoNauticalMiles) {
            if (deviation > 500.0) goal.phase = 5;
            else if (IsAlignedClose()) goal.phase = 6;
        }
        if (mAirplane->GetGroundContactState() != 0) goal.phase = 6;
        break;
    case 5:
        // Far above the path: a steady left turn down to it.
        if (deviation > 500.0) {
            HoldHeading(WrapRadiansPi(mAirplane->GetAngles().y - 90.0 * kArrivalDegree));
            HoldVerticalRate(-20.0);
        } else {
            goal.phase = 6;
        }
        break;
    case 6:
        if (IsAlignedClose() && segments->GetDistanceFromStart(at) < kThreeNauticalMiles) {
            goal.gearDown = 1;
            SetConfigurationLanding();
        }
        goal.phase = 7;
        break;
    case 7:
        goal.phase = 8;
        return 0;
    case 8: {
        SteerBeamsCurrent();
        if (deviation < -100.0) {
            // Well below the path: back up to it.
            HoldAltitude(altitude - deviation);
            HoldSpeed(goal.speed + kArrivalTwentyKnots);
        } else {
            const float alpha = static_cast<float>(mAirplane->GetLandingAngleOfAttack() / kArrivalDegree);
            if (deviation >= -10.0) {
                HoldAOA(mAirplane->GetLandingAngleOfAttack());
            } else {
                // From the landing angle 10 ft below the path to none 50 ft below.
                const float k = alpha / 40.0f;
                const float below = static_cast<float>(std::max(deviation, -50.0));
                HoldAOA((alpha + k * (below + 10.0f)) * kArrivalDegree);
            }
        }
        if (mAirplane->GetHeightAboveGround() > 50.0) {
            if (IsAlignedClose() && segments->IsMovingAwayFromEnd(at, 1)) {
                // Past the touchdown point and still high: go around.
                if (gEventManager) gEventManager->CreateEvent("Landing Aborted", 3, mAirplane, 'abrt', 5);
                SetConfigurationCruise();
                HoldHeading(segments->GetCurrentHeading());
                HoldAltitude(altitude + 1000.0);
                HoldSpeed(mAirplane->GetCruiseSpeed());
                segments->RemoveCurrent();
                goals->GoalDone();
                return 0;
            }
            if (!goal.gearDown) {
                SPosition touchdown;
                segments->GetCurrentEnd(touchdown, 1);
                if (segments->GetDistanceFromStart(at) < kThreeNauticalMiles || altitude < touchdown.altitude + 500.0) {
                    goal.gearDown = 1;
                    SetConfigurationLanding();
                }
            }
        }
        if (mAirplane->GetGroundContactState() != 0) goal.phase = 9;
        break;
    }
    case 9:
        HoldHeading(mAirplane->GetAngles().y);
        HoldVerticalRate(0.0);
        HoldSpeed(0.0);
        segments->RemoveCurrent();
        return 1;
    default: arrivalFault("bad phase");
    }
    goals->Yield();
    return 0;
}

// ---------------------------------------------------------------- the standard pattern

double CAirplaneControl::PatternAltitude() const
{
    const double height = mAirport.mPatternAltitude != 0.0 ? mAirport.mPatternAltitude : 1000.0;
    return height + (mRunwayEnd ? mRunwayEnd->position.altitude : 0.0);
}

int CAirplaneControl::BuildPatternSegments(CSegmentManager& pattern)
{
    const CRunway* runway = mRunway;
    const CRunwayEndData* runwayEnd = mRunwayEnd;
    const bool chosen = VRK_CHECK(runway) && VRK_CHECK(runwayEnd);
    if (!chosen) return 0;
    const double h = runwayEnd->trueHeading * kArrivalDegree;
    CSegment landing;
    BuildRunwaySegment(landing);
    CSegment glide;
    BuildGlideSlopeSegment(glide);
    const SPosition q = arrivalMoved(runwayEnd->position, runway->length, h);
    const SPosition p = glide.GetEndPoint(0);
    // A left-hand pattern one nautical mile abeam: from abeam the far end to
    // abeam the start of the glide slope.
    const double left = h - 90.0 * kArrivalDegree;
    CSegment downwind(arrivalMoved(q, kArrivalNauticalMile, left), arrivalMoved(p, kArrivalNauticalMile, left));
    downwind.SetKind(DownwindSegment);
    downwind.SetRelativeCourse(-90.0 * kArrivalDegree);
    pattern.Append(downwind);
    glide.SetKind(GlideSlopeSegment);
    glide.SetRelativeCourse(-90.0 * kArrivalDegree);
    pattern.Append(glide);
    landing.SetKind(LandingSegment);
    pattern.Append(landing);
    return 1;
}

void CAirplaneControl::PerformLandingPattern(CAGoalStandardLandingPattern& goal)
{
    CGoalManager* goals = GetGoalManager();
    CSegmentManager* segments = GetSegmentManager();
    if (!goals) return;
    if (goal.phase == -1) {
        goals->GoalDone();
        return;
    }
    CSegmentManager& pattern = *goal.path;
    // Without a runway end (a pattern read back from a file resumes without
    // one) there is nothing to fly it to.
    const CRunwayEndData* runwayEnd = mRunwayEnd;
    if (!segments || !mAirplane || !VRK_CHECK(runwayEnd)) {
        goals->GoalDone();
        return;
    }
    const double a = PatternAltitude();
    const SPosition at = mAirplane->GetPosition();
    const double altitude = at.altitude;
    const double heading = mAirplane->GetAngles().y;
    switch (goal.phase) {
    case 1:
        pattern.DeleteAll();
        if (!BuildPatternSegments(pattern)) {
            goals->GoalDone();
            return;
        }
        pattern.First();
        if (!arrivalNextLeg(pattern)) {
            VRK_CHECK(0);
            goals->GoalDone();
            return;
        }
        segments->AppendAndSelect(*pattern.GetCurrent());
        goal.phase = 2;
        return;
    case 2: {
        // A dead-reckoning leg towards the downwind leg: far out, to 2 nm
        // before it; close in and low, a climb out along the runway first.
        const double distance = segments->GetFlatDistanceFromStart(at);
        double range = kArrivalNauticalMile;
        double bearing = runwayEnd->trueHeading;
        if (altitude > a + 1000.0) {
            range = distance - kTwoNauticalMiles;
            bearing = segments->GetBearingToEnd(at, 0) / kArrivalDegree;
            goal.phase = 3;
        } else if (distance >= kThreeNauticalMiles) {
            range = distance - kThreeNauticalMiles;
            bearing = segments->GetBearingToEnd(at, 0) / kArrivalDegree;
        }
        CGoal* leg = goals->PushGoal('drkn', false);
        leg->SetCompletionMode(2);
        leg->altitude = a + 1050.0;
        leg->speed = std::min(kPatternLegSpeedLimit, mAirplane->GetCruiseSpeed());
        leg->range = range;
        // The leg reads its bearing as magnetic; these are true.
        leg->bearing = WrapDegrees360(bearing - mAirplane->GetMagneticVariation());
        goals->Yield();
        return;
    }
    case 3:
        if (altitude <= a + 1500.0) {
            goal.phase = 5;
        } else {
            goal.turnDirection = patternTurnDirection(*segments, heading);
            goal.phase = 4;
        }
        break;
    case 4: {
        // High: a descending turn until a 20 ft/s descent would reach the
        // pattern altitude at the downwind's start. A situation does not
        // keep the turn's side: read back here, it is chosen as on entry.
        if (goal.turnDirection == 0) goal.turnDirection = patternTurnDirection(*segments, heading);
        const double speed = std::max(mAirplane->GetSpeed(), 1.0);
        const double target = a + 20.0 * (segments->GetFlatDistanceFromStart(at) / speed);
        const double turn = WrapRadiansPi(heading + goal.turnDirection * 90.0 * kArrivalDegree);
        if (altitude <= target) {
            if (std::fabs(WrapRadiansPi(segments->GetCurrentHeading() - heading)) <= 30.0 * kArrivalDegree) {
                goal.phase = 5;
            } else {
                if (altitude <= a + 100.0) HoldAltitude(a + 50.0);
                else HoldVerticalRate(-20.0);
                HoldHeading(turn);
                HoldSpeed(mAirplane->GetApproachSpeed());
            }
        } else {
            HoldHeading(turn);
            HoldSpeed(mAirplane->GetApproachSpeed());
            HoldVerticalRate(-20.0);
        }
        break;
    }
    case 5:
        if (segments->GetCurrentKind() != DownwindSegment)
            platform::checkFailed("segment->GetType() == DownwindSegment", __FILE__, __LINE__);
        goal.phase = 6;
        return;
    case 6: {
        SteerLateral(nullptr);
        HoldSpeed(mAirplane->GetApproachSpeed() + kArrivalTwentyKnots);
        const double d = a - altitude;
        if (d <= -200.0) HoldVerticalRate(-20.0);
        else HoldAltitude(a);
        if (std::fabs(d) < 100.0
            && mAirplane->TrueToIndicated(mAirplane->GetSpeed()) < mAirplane->GetApproachSpeed() + kArrivalTwentyFiveKnots
            && segments->GetFlatDistanceFromStart(at) > kTwoNauticalMiles
            && segments->GetFlatDistanceToEnd(at) < segments->GetCurrentRange() && IsAlignedClose()) {
            segments->RemoveCurrent();
            if (!arrivalNextLeg(pattern)) {
                VRK_CHECK(0);
                goals->GoalDone();
                return;
            }
            segments->AppendAndSelect(*pattern.GetCurrent());
            goal.phase = 7;
        }
        break;
    }
    case 7: {
        if (segments->GetCurrentKind() != GlideSlopeSegment)
            platform::checkFailed("segment->GetType() == GlideSlopeSegment", __FILE__, __LINE__);
        // The base leg: square to the final course, turning onto it in time.
        const double relative = segments->GetRelativeCourse();
        HoldHeading(WrapRadiansPi(segments->GetCurrentHeading() - relative));
        HoldSpeed(mAirplane->GetApproachSpeed() + kArrivalTenKnots);
        HoldAltitude(a);
        if (segments->GetCrossTrackDistance(at) < TurnAnticipationDistance(relative, 30.0 * kArrivalDegree)) {
            segments->RemoveCurrent();
            if (!arrivalNextLeg(pattern)) {
                VRK_CHECK(0);
                goals->GoalDone();
                return;
            }
            goal.phase = 8;
        }
        break;
    }
    case 8: {
        // A pattern read back in this phase has no legs left to hand over.
        const int32_t leg = pattern.GetCurrentPosition();
        if (!VRK_CHECK(leg >= 1 && leg <= pattern.GetEntryCount())) {
            goals->GoalDone();
            return;
        }
        auto* approach = dynamic_cast<CAGoalApproach*>(goals->PushGoal('apro', false));
        if (!approach) return;
        approach->SetCompletionMode(0);
        approach->afterApproach = goal.afterApproach;
        approach->speed = mAirplane->GetApproachSpeed();
        const SPosition threshold = pattern.GetCurrent()->GetEndPoint(0);
        const double runwayElevation = mRunway ? mRunway->elevation : runwayEnd->position.altitude;
        approach->altitude =
            std::max(runwayElevation + 1000.0, arrivalGroundElevation(threshold, threshold.altitude) + 100.0);
        // The approach runs at once and lays its own glide slope.
        goal.phase = -1;
        return;
    }
    default: arrivalFault("bad phase");
    }
    goals->Yield();
}

// ---------------------------------------------------------------- procedure turn

void CAirplaneControl::PerformProcedureTurn(CAGoalProcedureTurn& goal)
{
    CGoalManager* goals = GetGoalManager();
    if (!goals) return;
    switch (goal.mode) {
    case 3: PerformProcedureTurnSteps(goal); return;
    // No steps: done at once, or the goal would hold the list.
    case 1:
    case 2: goals->GoalDone(); return;
    default: arrivalFault("Invalid Procedure Turn");
    }
}

void CAirplaneControl::PerformProcedureTurnSteps(CAGoalProcedureTurn& goal)
{
    CGoalManager* goals = GetGoalManager();
    CSegmentManager* segments = GetSegmentManager();
    if (!goals || !segments || !mAirplane) return;
    const double limited = std::min(kProcedureTurnSpeedLimit, goal.speed);
    const SPosition at = mAirplane->GetPosition();
    const double altitude = at.altitude;
    switch (goal.phase) {
    case 1:
        goal.waypoint.altitude = altitude;
        // Without an altitude of its own the turn is flown at the goal's.
        if (goal.secondAltitude == 0.0) goal.secondAltitude = goal.altitude;
        segments->AppendAndSelect(CSegment(at, goal.waypoint));
        goal.phase = 2;
        return;
    case 2:
        SteerLateral(nullptr);
        HoldSpeed(mAirplane->GetCruiseSpeed());
        if (std::fabs(goal.altitude - altitude) < 100.0 && mAirplane->GetHeightAboveGround() < 500.0)
            goal.altitude += 500.0;
        HoldAltitude(goal.altitude);
        if (segments->IsMovingAwayFromEnd(at, 1)) {
            segments->RemoveCurrent();
            goal.phase = 3;
        }
        break;
    case 3:
        if (segments->GetCurrentKind() != ProcedureTurnSegment) {
            // The inbound leg: one nautical mile out to the fix.
            SPosition fix = goal.waypoint;
            fix.altitude = goal.secondAltitude;
            SPosition out = arrivalMoved(fix, kArrivalNauticalMile, (goal.bearing + 180.0) * kArrivalDegree);
            out.altitude = goal.secondAltitude;
            CSegment inbound(out, fix);
            inbound.SetKind(ProcedureTurnSegment);
            segments->AppendAndSelect(inbound);
        }
        goal.phase = IsAlignedClose() ? 5 : 4;
        return;
    case 4: {
        // The outbound leg, timed, on the reciprocal of the inbound course.
        const double outbound = (segments->GetCurrentHeading() + kArrivalPi) / kArrivalDegree;
        const double variation = mAirplane->GetMagneticVariation();
        const double second = goal.secondAltitude;
        CGoal* leg = goals->PushGoal('drkn', false);
        leg->CopyFrom(goal);
        leg->SetCompletionMode(5);
        leg->time = 30.0;
        leg->bearing = WrapDegrees360(outbound - variation);
        leg->speed = limited;
        leg->altitude = second;
        goal.phase = 5;
        return;
    }
    case 5: {
        if (mAirplane->GetHeightAboveGround() < 500.0) goal.secondAltitude = altitude + 500.0;
        const double a = goal.secondAltitude;
        HoldAltitude(a);
        SteerLateralDefault();
        HoldSpeed(goal.speed);
        if (IsAlignedClose() && segments->IsMovingAwayFromEnd(at, 1)) {
            const bool settled =
                std::fabs(a - altitude) < 50.0 && std::fabs(mAirplane->GetSpeed() - limited) < kArrivalTenKnots;
            goal.phase = settled ? 6 : 4;
        }
        break;
    }
    case 6:
        HoldHeading(arrivalTrackOf(*mAirplane));
        HoldAGL(mAirplane->GetHeightAboveGround());
        segments->RemoveCurrent();
        goals->GoalDone();
        return;
    default: arrivalFault("bad phase");
    }
    goals->Yield();
}
