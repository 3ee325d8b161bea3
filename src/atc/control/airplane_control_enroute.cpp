// The airplane control's en-route steps: dead reckoning, the radio legs
// (VOR, NDB and RNAV) with the steer goals that put the airplane on their
// course, going to a point, random wandering, teleporting and handing the
// airplane back. Each runs once per frame for the current goal and ends with
// a call of the goal manager, or with none when its next phase is to run in
// the same frame.
#include <algorithm>
#include <cmath>

#include "atc/control/airplane_control.h"
#include "foundation/math/math_util.h"
#include "foundation/math/vector.h"
#include "platform/assertion.h"
#include "scenery/navigation/navaid.h"
#include "sim/airplane/airplane.h"
#include "sim/navigation/segment.h"

namespace {

constexpr double kEnroutePi = 3.1415926535898;
constexpr double kEnrouteDegree = kEnroutePi / 180.0;
// The track counts as on course within this angle.
constexpr double kOnCourseAngle = 3.0 * kEnrouteDegree;
// A homing leg counts the passing of its station once the nose points
// within this angle of it.
constexpr double kStationAheadAngle = 30.0 * kEnrouteDegree;
// Dead reckoning never flies lower above the ground.
constexpr double kLowestLegHeight = 500.0;
// Farther below the goal altitude it descends at a fixed rate.
constexpr double kDescentMargin = 500.0;
constexpr double kDeadReckonDescent = -20.0; // ft/s
// A steer goal that cannot tune its radio flies this far on its bearing
// (5 nm) before it tries again.
constexpr double kUntunedLegRange = 30380.0;
// A go-to whose budget and distance disagree by more (ft^2) plans again.
constexpr double kReplanSlack = 4000000.0;
// Within a nautical mile (squared) the go-to heads for the point itself.
constexpr double kWaypointNearSquared = 36917776.0;
// A go-to plans at most half an hour of flight ahead.
constexpr double kPlanSeconds = 1800.0;
constexpr double kTeleportSettleSeconds = 5.0;
// A leg is on the goal's course within this (radians): a hundredth of a
// degree, far coarser than what a leg's ends lose in a file.
constexpr double kCourseTolerance = 0.01 * kEnrouteDegree;

enum class ERadioLeg { VOR, NDB, RNAV };

struct SRadioLegKind {
    int32_t segmentKind;
    uint32_t steerGoal;
    const char* unknownMode;
};

SRadioLegKind legKind(ERadioLeg leg)
{
    switch (leg) {
    case ERadioLeg::VOR: return {VORSegment, 'vors', "unknown VOR mode"};
    case ERadioLeg::NDB: return {NDBSegment, 'ndbs', "unknown NDB mode"};
    default: return {RNAVSegment, 'rnvs', "unknown RNAV mode"};
    }
}

// The ground track of the airplane (radians true).
double enrouteTrack(const CAirplane& airplane) { return SPolarVector(airplane.GetGroundVelocity()).heading; }

CSegment* enrouteCurrentSegment(const CAirplaneControl& control)
{
    const CSegmentManager* segments = control.GetSegmentManager();
    if (!segments) return nullptr;
    const int32_t position = segments->GetCurrentPosition();
    return position > 0 && position <= segments->GetEntryCount() ? segments->GetAt(position - 1) : nullptr;
}

// Squared distance on the level between two positions.
double flatDistanceSquared(const SPosition& from, const SPosition& to)
{
    const SVector v = to.VectorFrom(from);
    return v.x * v.x + v.z * v.z;
}

SPosition movedAlong(const SPosition& from, double range, double heading)
{
    return from.OffsetBy(SVector(range * std::sin(heading), 0.0, range * std::cos(heading)));
}

} // namespace

// ---------------------------------------------------------------- shared parts of the radio legs

namespace {

// The course tests and holds of the radio steps; the control's operations
// are virtual, so everything goes through them.
class CRadioLegStep {
public:
    CRadioLegStep(CAirplaneControl& control, CAirplane& airplane, CGoalManager& goals, CAGoalRadioNav& goal,
        ERadioLeg leg)
        : mControl(control), mAirplane(airplane), mGoals(goals), mGoal(goal), mLeg(leg), mKind(legKind(leg))
    {
    }

    // The radio the leg flies by: the direction finder for an NDB, nav 1
    // for the VHF stations.
    STag LegRadio() const { return mLeg == ERadioLeg::NDB ? STag('adf1') : STag('nav1'); }
    const CBasicNavaid* Station() const { return mControl.GetTunedStation(LegRadio()); }
    // Without the radio the leg cannot be flown at all: told once, and the
    // goal ends (a steer goal hands back to its leg, which ends then).
    bool HasLegRadio()
    {
        if (mControl.HasRadio(LegRadio())) return true;
        mControl.ReportMissingRadio(LegRadio(), mGoal);
        mGoals.GoalDone();
        return false;
    }
    bool TuneLegRadio()
    {
        if (mLeg == ERadioLeg::NDB) return mControl.TuneRadio(LegRadio(), mGoal.frequency);
        const double course = mLeg == ERadioLeg::VOR ? mGoal.bearing : 0.0;
        return mControl.TuneRadioWithOBS(LegRadio(), mGoal.frequency, course);
    }
    bool TuneCrossing()
    {
        const double frequency = mGoal.crossingFrequency;
        switch (mLeg) {
        case ERadioLeg::VOR:
            return mControl.TuneRadioWithOBS('nav2', frequency, mGoal.crossingBearing)
                || mControl.TuneRadio('nav2', frequency);
        case ERadioLeg::NDB: return mControl.TuneRadio('nav2', frequency);
        default: return mControl.TuneRadioWithOBS('nav2', frequency, 0.0);
        }
    }
    // The point the goal's range out from the station on its bearing; the
    // leg runs there from where the airplane is.
    void BuildDirectSegment(const CBasicNavaid& station)
    {
        CSegmentManager* segments = mControl.GetSegmentManager();
        if (!segments) return;
        const SPosition point =
            movedAlong(station.GetPosition(), mGoal.range, mControl.MagneticToTrue(mGoal.bearing, &station));
        CSegment segment(mAirplane.GetPosition(), point);
        segment.SetKind(RNAVSegment);
        segment.SetFrequency(mGoal.frequency);
        const CSegment* current = enrouteCurrentSegment(mControl);
        if (current && *current == segment) return;
        segments->AppendAndSelect(segment);
    }
    void BuildCourseSegment(const CBasicNavaid& station)
    {
        if (mLeg == ERadioLeg::RNAV) BuildDirectSegment(station);
        else mControl.BuildRadialSegment(station, mGoal.bearing, mKind.segmentKind, mGoal.from == 0);
    }
    bool IsAligned() const
    {
        return mLeg == ERadioLeg::VOR ? mControl.IsAlignedClose() : mControl.IsAlignedTight();
    }
    void HoldLevelAndSpeed()
    {
        mControl.HoldAltitude(mGoal.altitude);
        mControl.HoldSpeed(mControl.EnRouteSpeed(mGoal));
    }
    // The tracking phase of a mode: VOR steers and holds here only; NDB
    // and RNAV hold every frame and steer through the default slot.
    void Track()
    {
        if (mLeg == ERadioLeg::VOR) {
            mControl.SteerLateralCurrent();
            HoldLevelAndSpeed();
        } else {
            mControl.SteerLateralDefault();
        }
    }
    // +1 or -1: the airplane's side of the crossing radial.
    int CrossingSide() const
    {
        const CBasicNavaid* station = mControl.GetTunedStation('nav2');
        if (!station) return 1;
        const double toStation = mAirplane.GetPosition().PolarVectorTo(station->GetPosition()).heading;
        const double radial = mControl.MagneticToTrue(mGoal.crossingBearing, station);
        return WrapRadiansPi(toStation - radial) >= 0.0 ? 1 : -1;
    }
    bool MovingAwayFromEnd()
    {
        CSegment* segment = enrouteCurrentSegment(mControl);
        return segment && segment->IsMovingAwayFromEnd(mAirplane.GetPosition(), 1);
    }
    void HoldTrack() { mControl.HoldHeading(enrouteTrack(mAirplane)); }
    void Finish()
    {
        if (CSegmentManager* segments = mControl.GetSegmentManager())
            if (enrouteCurrentSegment(mControl)) segments->RemoveCurrent();
        mGoals.GoalDone();
    }

    void Steer();
    void Navigate();

private:
    bool CourseInPlace();
    void ModeCourse();
    void ModeDistance();
    void ModeIntersection();
    void ModeHoming();
    void ModeDirect();

    CAirplaneControl& mControl;
    CAirplane& mAirplane;
    CGoalManager& mGoals;
    CAGoalRadioNav& mGoal;
    ERadioLeg mLeg;
    SRadioLegKind mKind;
};

void CRadioLegStep::Steer()
{
    if (!HasLegRadio()) return;
    const CBasicNavaid* station = TuneLegRadio() ? Station() : nullptr;
    if (!station) {
        // No station on the frequency: a dead-reckoning leg on the bearing,
        // then this goal tries again from its start.
        CGoal* leg = mGoals.PushGoal('drkn', true);
        leg->mode = 2;
        leg->range = kUntunedLegRange;
        leg->bearing = mGoal.bearing;
        leg->altitude = mGoal.altitude;
        // A leg flown at no speed would stall the airplane.
        leg->speed = mControl.EnRouteSpeed(mGoal);
        return;
    }
    if (mLeg != ERadioLeg::VOR) HoldLevelAndSpeed();
    switch (mGoal.phase) {
    case 1:
        BuildCourseSegment(*station);
        mGoal.phase = 2;
        break;
    case 2: mGoal.phase = 3; break;
    case 3:
        mControl.SteerLateralCurrent();
        if (mLeg == ERadioLeg::VOR) HoldLevelAndSpeed();
        if (IsAligned()) mGoal.phase = 4;
        break;
    case 4: mGoals.GoalDone(); return;
    default: throwGoalError("bad phase");
    }
    mGoals.Yield();
}

bool CRadioLegStep::CourseInPlace()
{
    const CSegment* current = enrouteCurrentSegment(mControl);
    if (!current || current->GetKind() != mKind.segmentKind || !TuneLegRadio()) return false;
    if (mLeg == ERadioLeg::RNAV) return true;
    // The leg this goal built: on the bearing it asked for, which the
    // course selector holds only to the whole degree.
    const double selected = mControl.MagneticToTrue(mGoal.bearing, Station());
    // The course at the station's end, from the leg's two ends: the same
    // for a leg built here and one read back from a situation, whose
    // heading is the near end's.
    const int32_t stationEnd = mGoal.from == 0 ? 1 : 0;
    return std::fabs(WrapRadiansPi(current->GetCourseAtEnd(stationEnd) - selected)) < kCourseTolerance;
}

void CRadioLegStep::Navigate()
{
    if (!HasLegRadio()) return;
    const bool homing = mLeg != ERadioLeg::VOR && mGoal.mode == 4;
    if (homing) {
        if (!TuneLegRadio()) {
            mGoals.GoalDone();
            return;
        }
    } else if (!CourseInPlace()) {
        auto* steer = dynamic_cast<CAGoalRadioNav*>(mGoals.PushGoal(mKind.steerGoal, true));
        if (steer) steer->CopyValues(mGoal);
        return;
    }
    if (mLeg != ERadioLeg::VOR && !homing) HoldLevelAndSpeed();
    switch (mGoal.mode) {
    case 1: ModeCourse(); return;
    case 2: ModeDistance(); return;
    case 3: ModeIntersection(); return;
    case 4:
        if (mLeg == ERadioLeg::NDB) ModeHoming();
        else if (mLeg == ERadioLeg::RNAV) ModeDirect();
        else throwGoalError(mKind.unknownMode);
        return;
    default: throwGoalError(mKind.unknownMode);
    }
}

void CRadioLegStep::ModeCourse()
{
    switch (mGoal.phase) {
    case 1:
        Track();
        if (MovingAwayFromEnd()) mGoal.phase = 2;
        break;
    case 2:
        HoldTrack();
        mGoal.phase = 3;
        break;
    case 3: Finish(); return;
    default: throwGoalError("bad phase");
    }
    mGoals.Yield();
}

void CRadioLegStep::ModeDistance()
{
    if (mGoal.phase != 1) {
        ModeCourse();
        return;
    }
    Track();
    const CSegment* segment = enrouteCurrentSegment(mControl);
    const SPosition& at = mAirplane.GetPosition();
    if (segment) {
        // Inbound the station is the far end, outbound the near one.
        if (mGoal.from == 0 ? segment->GetFlatDistanceFromEnd(at, 0) < mGoal.range
                            : segment->GetFlatDistanceFromEnd(at, 1) > mGoal.range)
            ++mGoal.phase;
    }
    if (MovingAwayFromEnd()) ++mGoal.phase;
    mGoals.Yield();
}

void CRadioLegStep::ModeIntersection()
{
    if (!TuneCrossing()) {
        // Without the crossing station the leg ends at the course's end.
        mGoal.mode = 1;
        mGoals.Yield();
        return;
    }
    const int side = CrossingSide();
    switch (mGoal.phase) {
    case 1:
        Track();
        mGoal.side = side;
        mGoal.phase = 2;
        break;
    case 2:
        Track();
        if (side != mGoal.side || MovingAwayFromEnd()) mGoal.phase = 3;
        break;
    case 3:
        HoldTrack();
        mGoal.phase = 4;
        break;
    case 4: Finish(); return;
    default: throwGoalError("bad phase");
    }
    mGoals.Yield();
}

void CRadioLegStep::ModeHoming()
{
    const CBasicNavaid* station = Station();
    if (!station) {
        mGoals.GoalDone();
        return;
    }
    const double toStation = mAirplane.GetPosition().PolarVectorTo(station->GetPosition()).heading;
    HoldLevelAndSpeed();
    mControl.HoldHeading(toStation);
    switch (mGoal.phase) {
    case 1: {
        // The leg starts once the airplane heads for the station: started
        // while it flies away (just after a takeoff), the passing test would
        // end the homing at once.
        if (std::fabs(WrapRadiansPi(toStation - mAirplane.GetAngles().y)) >= kStationAheadAngle) break;
        // The inbound course is the present bearing, which the radial
        // builder reads as magnetic.
        const double variation = mControl.MagneticToTrue(0.0, station) / kEnrouteDegree;
        const double magnetic = WrapDegrees360(toStation / kEnrouteDegree - variation);
        mControl.BuildRadialSegment(*station, magnetic, NDBSegment, true);
        mGoal.phase = 2;
        break;
    }
    case 2:
        if (MovingAwayFromEnd()) mGoal.phase = 3;
        break;
    case 3:
        HoldTrack();
        mGoal.phase = 4;
        break;
    case 4: Finish(); return;
    default: throwGoalError("bad phase");
    }
    mGoals.Yield();
}

void CRadioLegStep::ModeDirect()
{
    const CBasicNavaid* station = Station();
    if (!station) {
        mGoals.GoalDone();
        return;
    }
    HoldLevelAndSpeed();
    switch (mGoal.phase) {
    case 1:
        BuildDirectSegment(*station);
        mGoal.phase = 2;
        break;
    case 2:
        if (const CSegment* segment = enrouteCurrentSegment(mControl))
            mControl.HoldHeading(segment->GetBearingToEnd(mAirplane.GetPosition(), 1));
        if (MovingAwayFromEnd()) mGoal.phase = 3;
        break;
    case 3:
        HoldTrack();
        mGoal.phase = 4;
        break;
    case 4: Finish(); return;
    default: throwGoalError("bad phase");
    }
    mGoals.Yield();
}

} // namespace

// ---------------------------------------------------------------- dead reckoning

void CAirplaneControl::PerformDeadReckon(CAGoalDeadReckon& goal)
{
    CGoalManager* goals = GetGoalManager();
    if (!goals || !mAirplane) {
        YieldGoal();
        return;
    }
    HoldHeading(MagneticToTrue(goal.bearing));
    HoldSpeed(EnRouteSpeed(goal));
    double climb = goal.altitude - mAirplane->GetAltitude();
    if (mAirplane->GetHeightAboveGround() < kLowestLegHeight) {
        goal.altitude = mAirplane->GetAltitude() + kLowestLegHeight;
        climb = goal.altitude - mAirplane->GetAltitude();
    }
    if (climb >= -kDescentMargin) HoldAltitude(goal.altitude);
    else HoldVerticalRate(kDeadReckonDescent);

    const bool onCourse = std::fabs(WrapRadiansPi(MagneticToTrue(goal.bearing) - enrouteTrack(*mAirplane)))
        < kOnCourseAngle;
    switch (goal.mode) {
    case 2: // range: counted from where the track came on course
        switch (goal.phase) {
        case 1:
            if (onCourse) {
                goal.phase = 2;
                goal.waypoint = mAirplane->GetPosition();
            }
            break;
        case 2:
            if (!(flatDistanceSquared(goal.waypoint, mAirplane->GetPosition()) < goal.range * goal.range))
                goal.phase = 3;
            break;
        case 3: goals->GoalDone(); return;
        default: throwGoalError("bad phase");
        }
        break;
    case 5: // time, counted once on course
        switch (goal.phase) {
        case 1:
            if (onCourse) goal.phase = 2;
            break;
        case 2:
            goal.time -= mAirplane->GetTimeStep();
            if (goal.time < 0.0) goal.phase = 3;
            break;
        case 3: goals->GoalDone(); return;
        default: throwGoalError("bad phase");
        }
        break;
    case 3: { // until the crossing radial of nav 2's station is passed
        if (!TuneRadioForILS('nav2', goal.crossingFrequency)
            && !TuneRadioWithOBS('nav2', goal.crossingFrequency, goal.crossingBearing)
            && !TuneRadio('nav2', goal.crossingFrequency))
            throwGoalError("Invalid Frequency?");
        CRadioLegStep leg(*this, *mAirplane, *goals, goal, ERadioLeg::VOR);
        const int side = leg.CrossingSide();
        switch (goal.phase) {
        case 1:
            goal.side = side;
            goal.phase = 2;
            break;
        case 2:
            if (side != goal.side) goal.phase = 3;
            break;
        case 3:
            HoldHeading(enrouteTrack(*mAirplane));
            goal.phase = 4;
            break;
        case 4: goals->GoalDone(); return;
        default: throwGoalError("bad phase");
        }
        break;
    }
    default: throwGoalError("Invalid Dead Reckoning Mode");
    }
    goals->Yield();
}

// ---------------------------------------------------------------- radio legs

void CAirplaneControl::PerformVORNav(CAGoalVORNav& goal)
{
    CGoalManager* goals = GetGoalManager();
    if (!goals || !mAirplane) return YieldGoal();
    CRadioLegStep(*this, *mAirplane, *goals, goal, ERadioLeg::VOR).Navigate();
}

void CAirplaneControl::PerformNDBNav(CAGoalNDBNav& goal)
{
    CGoalManager* goals = GetGoalManager();
    if (!goals || !mAirplane) return YieldGoal();
    CRadioLegStep(*this, *mAirplane, *goals, goal, ERadioLeg::NDB).Navigate();
}

void CAirplaneControl::PerformRNAVNav(CAGoalRNAVNav& goal)
{
    CGoalManager* goals = GetGoalManager();
    if (!goals || !mAirplane) return YieldGoal();
    CRadioLegStep(*this, *mAirplane, *goals, goal, ERadioLeg::RNAV).Navigate();
}

void CAirplaneControl::PerformVORSteer(CAGoalVORSteer& goal)
{
    CGoalManager* goals = GetGoalManager();
    if (!goals || !mAirplane) return YieldGoal();
    CRadioLegStep(*this, *mAirplane, *goals, goal, ERadioLeg::VOR).Steer();
}

void CAirplaneControl::PerformNDBSteer(CAGoalNDBSteer& goal)
{
    CGoalManager* goals = GetGoalManager();
    if (!goals || !mAirplane) return YieldGoal();
    CRadioLegStep(*this, *mAirplane, *goals, goal, ERadioLeg::NDB).Steer();
}

void CAirplaneControl::PerformRNAVSteer(CAGoalRNAVSteer& goal)
{
    CGoalManager* goals = GetGoalManager();
    if (!goals || !mAirplane) return YieldGoal();
    CRadioLegStep(*this, *mAirplane, *goals, goal, ERadioLeg::RNAV).Steer();
}

// ---------------------------------------------------------------- go to, random, teleport, hand back

void CAirplaneControl::PerformGoTo(CAGoalGoTo& goal)
{
    CGoalManager* goals = GetGoalManager();
    if (!goals || !mAirplane) return YieldGoal();
    const SPosition& at = mAirplane->GetPosition();
    if (mAirplane->GetGroundContactState() == 0) {
        // In the air a go-to without an altitude or a speed keeps the
        // airplane's (0 would fly it into the ground), and it holds no lower
        // than dead reckoning does above the ground under it.
        if (goal.altitude == 0.0) goal.altitude = mAirplane->GetAltitude();
        const double ground = mAirplane->GetAltitude() - mAirplane->GetHeightAboveGround();
        HoldAltitude(std::max(goal.altitude, ground + kLowestLegHeight));
    } else {
        HoldAltitude(goal.altitude);
    }
    HoldSpeed(EnRouteSpeed(goal));
    // The range is what is left of the planned distance.
    goal.range -= mAirplane->GetSpeed() * mAirplane->GetTimeStep();
    const double squared = flatDistanceSquared(at, goal.waypoint);
    if (std::fabs(squared - goal.range * goal.range) > kReplanSlack) {
        goal.phase = 1;
    } else if (squared < kWaypointNearSquared) {
        const double toPoint = at.PolarVectorTo(goal.waypoint).heading;
        HoldHeading(toPoint);
        if (mAirplane->GetGroundContactState() == 3) {
            // Rolling up to the point: slower the nearer, slow while turning.
            double speed = std::clamp(std::sqrt(squared) * 0.1, 5.0, 50.0);
            if (std::fabs(WrapRadiansPi(toPoint - mAirplane->GetAngles().y)) > 5.0 * kEnrouteDegree) speed = 10.0;
            HoldSpeed(speed);
        }
    }
    switch (goal.phase) {
    case 1: {
        const SPolarVector to = at.PolarVectorTo(goal.waypoint);
        goal.bearing = to.heading;
        const double budget = mAirplane->GetSpeed() * kPlanSeconds;
        if (budget <= to.range) {
            goal.range = budget;
            goal.phase = 2;
        } else {
            goal.range = to.range;
            goal.phase = 3;
        }
        HoldHeading(to.heading);
        break;
    }
    case 2:
        if (goal.range < 0.0) goal.phase = 1;
        break;
    case 3:
        if (goal.range < 0.0) goal.phase = 4;
        break;
    case 4: goals->GoalDone(); return;
    default: throwGoalError("bad phase");
    }
    goals->Yield();
}

void CAirplaneControl::PerformRandom(CAGoalRandom& goal)
{
    CGoalManager* goals = GetGoalManager();
    if (!goals || !mAirplane) return YieldGoal();
    switch (goal.phase) {
    case 1: {
        // A quarter turn or more away from the line to the point, a new
        // point the goal's range beyond it; the go-to flies there at once.
        const double toPoint = mAirplane->GetPosition().PolarVectorTo(goal.waypoint).heading;
        const double turn = (2.0 * RandomFraction() + 1.0) * 90.0 * kEnrouteDegree;
        const SPosition next = movedAlong(goal.waypoint, goal.range, WrapRadiansPi(toPoint + turn));
        goal.phase = 2;
        CGoal* leg = goals->PushGoal('goto', false);
        leg->CopyFrom(goal);
        leg->waypoint = next;
        return;
    }
    case 2: goals->GoalDone(); return;
    default: throwGoalError("invalid phase");
    }
}

void CAirplaneControl::PerformTeleport(CAGoalTeleport& goal)
{
    CGoalManager* goals = GetGoalManager();
    if (!goals || !mAirplane) return YieldGoal();
    switch (goal.phase) {
    case 1:
        mAirplane->SetPosition(
            SPosition(goal.targetLatitude, goal.targetLongitude, goal.targetAltitude, goal.targetFlag));
        mAirplane->SetAngles(SVector(0.0, goal.bearing * kEnroutePi / 180.0, 0.0));
        mAirplane->PlacementChanged();
        goal.phase = 2;
        return;
    case 2:
        goal.phase = 3;
        goal.time = kTeleportSettleSeconds;
        return;
    case 3:
        goal.time -= mAirplane->GetTimeStep();
        if (goal.time >= 0.0) goals->Yield();
        else goals->GoalDone();
        return;
    default:
        VRK_CHECK(0);
        goals->GoalDone();
        return;
    }
}

void CAirplaneControl::PerformSelfTerminate(CAGoalSelfTerminate&)
{
    CGoalManager* goals = GetGoalManager();
    HandBackControls();
    if (goals) goals->GoalDone();
}
