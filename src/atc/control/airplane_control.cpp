/*
 * Runs the AI side of one airplane from frame to frame. RunGoals steps the goal list, the goal
 * steps call the hold and steering methods, and those engage loops in mAutopilot. ApplyOutputs
 * then updates the loops and writes their results to the control surfaces, throttles, trims and
 * brakes of a fully simulated airplane, or straight into the velocity and attitude of a simple
 * one. The guidance methods between them measure the airplane against the current entry of the
 * segment manager. The airplane, the managers and the current segment may each be absent, and the
 * methods then do nothing or answer a neutral value.
 */
#include "atc/control/airplane_control.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <string>

#include "atc/ai_goals/ai_fault_report.h"
#include "foundation/errors/vrk_exception.h"
#include "foundation/math/math_util.h"
#include "foundation/math/vector.h"
#include "foundation/objects/type_registry.h"
#include "foundation/streams/tagged_stream.h"
#include "foundation/text/string_list.h"
#include "platform/assertion.h"
#include "sim/airplane/aircraft_systems.h"
#include "sim/airplane/airplane.h"
#include "sim/engines/engine_manager.h"
#include "sim/navigation/segment.h"
#include "avionics/radio/radio.h"
#include "scenery/navigation/ils.h"
#include "scenery/navigation/navaid.h"
#include "systems/controls/aero_control.h"
#include "systems/controls/trim_control.h"

namespace {

constexpr double kControlPi = 3.1415926535898;
// Degrees times this give radians, and radians divided by it give degrees; the airplane's angles
// and the segment courses are in radians.
constexpr double kControlDegree = kControlPi / 180.0;
constexpr double kControlGravity = 32.174;     // ft/s^2
// 10 knots at 1.689 ft/s each.
constexpr double kControlTenKnots = 16.89;     // ft/s

// The heading of a world velocity (y up): its ground track.
double controlTrackOf(const SVector& velocity) { return SPolarVector(velocity).heading; }

} // namespace

CAirplaneControl::CAirplaneControl() { SetFlags(kAirplaneFlag); }

CAirplaneControl::~CAirplaneControl() = default;

// Takes over the other controller's airplane too, so a caller that wants to keep its own must put
// it back, as CopyContents does. The lists of faults and missing radios already told are not
// copied.
CAirplaneControl& CAirplaneControl::operator=(const CAirplaneControl& other)
{
    if (this == &other) return *this;
    CopyFrom(other);
    mAirplane = other.mAirplane;
    groundServiceRequest = other.groundServiceRequest;
    groundServiceDone = other.groundServiceDone;
    takeoffCountdown = other.takeoffCountdown;
    // The runway end points into the other controller's embedded airport, so the pointer itself
    // cannot be copied. The airport is copied first, which clears the choice here, and then the
    // same end is found again by its designator in this object's own list.
    SetAirport(other.mAirport);
    if (other.mRunwayEnd) ChooseRunwayEnd(other.mRunwayEnd->identifier.getText());
    mAutopilot = other.mAutopilot;
    mTargetSpeed = other.mTargetSpeed;
    // The loops were just assigned from the other manager, so the manager is bound again to the
    // airplane this controller now holds.
    mAutopilot.SetAirplane(mAirplane);
    return *this;
}

// The base, this class and the autopilot manager each keep the airplane; changing only one of them
// would let the loops and the goal steps work on different airplanes.
void CAirplaneControl::SetAirplane(CAirplane* airplane)
{
    CAirplaneControlRole::SetAirplane(airplane);
    mAirplane = airplane;
    mAutopilot.SetAirplane(airplane);
}

// A source of another control class has no goals, airport or loops to offer in this form, so only
// the base part is copied and this airplane's binding is not touched.
void CAirplaneControl::CopyContents(const CAirplaneControlRole& other)
{
    const auto* control = dynamic_cast<const CAirplaneControl*>(&other);
    if (!control) {
        CopyFrom(other);
        return;
    }
    // This airplane stays this controller's.
    CAirplane* airplane = mAirplane;
    *this = *control;
    // The assignment left the source's airplane in mAirplane and in the autopilot; this binds all
    // holders to the saved one again.
    SetAirplane(airplane);
}

// ---------------------------------------------------------------- the frame

void CAirplaneControl::RunGoals()
{
    CGoalManager* goals = GetGoalManager();
    if (!goals) return;
    // The holds the steps engage are those of the airplane's level from its
    // first frame on, not only once the outputs have been applied once.
    FollowSimulationLevel();
    // The engaged holds as the frame found them, for a step that fails.
    std::vector<CAutopilot> holds;
    // Loops are numbered from 1. They are copied by value, targets and segments included, because
    // the step may change the originals in place.
    for (int i = 1; i <= mAutopilot.GetLoopCount(); ++i)
        if (const CAutopilot* loop = mAutopilot.GetLoop(i); loop && loop->IsActive()) holds.push_back(*loop);
    // Failures of these two kinds end here, so one broken goal does not stop the rest of the
    // frame; anything else thrown passes on to the caller.
    try {
        goals->Step();
    } catch (VRK_BasicException& failure) {
        DropFailedGoal(*goals, failure.getMessage(), holds);
    } catch (std::exception& failure) {
        DropFailedGoal(*goals, failure.what(), holds);
    }
}

void CAirplaneControl::DropFailedGoal(CGoalManager& goals, const char* message, const std::vector<CAutopilot>& holds)
{
    // Told first, while the active goal still exists to give its type and name.
    TellGoalFault(goals.GetActiveGoal(), message);
    // Without an active goal the list itself is broken (a chain that loops):
    // it would fail again every frame.
    if (goals.GetActiveGoal()) goals.DropActiveChain();
    else goals.Clear();
    // Compares types only: a loop that was engaged before but has a new target counts as held here
    // and is put right by the second pass below.
    const auto held = [&holds](const CAutopilot& loop) {
        return std::find_if(holds.begin(), holds.end(),
                   [&loop](const CAutopilot& kept) { return kept.GetType() == loop.GetType(); })
            != holds.end();
    };
    for (int i = 1; i <= mAutopilot.GetLoopCount(); ++i)
        if (const CAutopilot* loop = mAutopilot.GetLoop(i); loop && loop->IsActive() && !held(*loop))
            mAutopilot.Disengage(loop->GetType());
    // Engages again only what differs from the snapshot. If the frame began with a heading hold at
    // 1.0 and the failed step moved it to 1.5 and added a speed hold, the first pass disengages
    // the speed hold and this one engages heading at 1.0 again. An unchanged loop is not engaged
    // anew.
    for (const CAutopilot& kept : holds) {
        const CAutopilot* loop = mAutopilot.Find(kept.GetType());
        if (!loop || !loop->IsActive() || loop->GetTarget() != kept.GetTarget() || !(loop->GetSegment() == kept.GetSegment()))
            mAutopilot.Engage(kept);
    }
}

void CAirplaneControl::TellGoalFault(const CGoal* goal, const char* message)
{
    // Code 0 stands for a failure without an active goal, so a broken list is also told just once
    // until ResetManagers clears the record.
    const uint32_t type = goal ? goal->GetType().getCode() : 0;
    if (std::find(mToldGoalFaults.begin(), mToldGoalFaults.end(), type) != mToldGoalFaults.end()) return;
    mToldGoalFaults.push_back(type);
    std::string name = "AI airplane";
    // The airplane's name comes first, then its tail number, and the general words remain when it
    // has neither.
    if (mAirplane && mAirplane->HasName()) name = mAirplane->GetName().getText();
    else if (mAirplane && mAirplane->GetTailNumber().getLength() > 0) name = mAirplane->GetTailNumber().getText();
    std::string text = name + ": AI goal step failed: ";
    if (goal) text += std::string("'") + goal->GetType().getText() + "' ";
    text += message ? message : "";
    text += "; the goal is dropped";
    reportAIFault(text);
}

void CAirplaneControl::FollowSimulationLevel()
{
    if (!mAirplane) return;
    if (mAirplane->IsFullSimulation())
        mAutopilot.ClearEzMode();
    else
        mAutopilot.SetEzMode();
}

int CAirplaneControl::EndRead()
{
    // An AI pilot read with the airplane may engage holds before the first
    // frame's goals run: they too pick the loops of the airplane's level.
    FollowSimulationLevel();
    return CAirplaneControlRole::EndRead();
}

void CAirplaneControl::ApplyOutputs()
{
    if (!mAirplane) return;
    const bool flightModel = mAirplane->IsFullSimulation();
    FollowSimulationLevel();
    // The loops compute after the level has been chosen and before the outputs are read; read
    // earlier, the outputs would be those of the previous update.
    mAutopilot.Update();
    const SAutopilotOutputs& out = mAutopilot.GetOutputs();

    if (!flightModel) {
        ApplyKinematicOutputs(out);
        return;
    }

    // With no loop engaged for the bit the surface gets 0.0, so the last deflection of a released
    // loop does not stay on it. A missing control or one of another class is passed over.
    const auto surface = [&](CSurfaceControlRole* role, int32_t bit, double value) {
        auto* control = dynamic_cast<CAeroControl*>(role);
        if (control) control->SetAutopilotInput(mAutopilot.IsAnyEngaged(bit) ? value : 0.0);
    };
    // Unlike a surface, a trim keeps its position when no loop drives it; writing 0 here would
    // undo a trim already set. The value is limited to -1 to 1.
    const auto trim = [&](CTrimControlRole* role, int32_t bit, double value) {
        auto* control = dynamic_cast<CAeroTrimControl*>(role);
        if (control && mAutopilot.IsAnyEngaged(bit)) control->SetAutopilotPosition(std::clamp(value, -1.0, 1.0));
    };
    // The throttles are written only while a loop drives them, which leaves them to the pilot
    // otherwise; the brakes below follow the same rule.
    if (mAutopilot.IsAnyEngaged(8))
        if (auto* engines = dynamic_cast<CEngineManager*>(mAirplane->GetEngineManager()))
            engines->SetAllThrottles(out.throttle, 1);
    surface(mAirplane->GetAileronControl(), 2, out.ailerons);
    surface(mAirplane->GetElevatorControl(), 4, out.elevator);
    surface(mAirplane->GetRudderControl(), 1, out.rudder);
    trim(mAirplane->GetAileronTrimControl(), 128, out.aileronTrim);
    trim(mAirplane->GetElevatorTrimControl(), 256, out.elevatorTrim);
    trim(mAirplane->GetRudderTrimControl(), 64, out.rudderTrim);
    if (mAutopilot.IsAnyEngaged(32))
        if (CBrakeControlRole* brakes = mAirplane->GetBrakeControl()) brakes->SetFromAxis(out.brakes, 0);
}

void CAirplaneControl::ApplyKinematicOutputs(const SAutopilotOutputs& out)
{
    if (!mAirplane) return;
    mAirplane->AddBodyAirVelocity(out.ezVelocity);
    // The simple level integrates no angular velocity: the commanded
    // attitude change is applied here, or AI traffic would never turn.
    const SVector& angles = mAirplane->GetAngles();
    mAirplane->SetAngles(SVector(angles.x + out.ezAttitude.x, angles.y + out.ezAttitude.y, angles.z + out.ezAttitude.z));
    // The simple level moves by the air velocity alone; the loops read the
    // ground velocity (body and world), which must follow it.
    mAirplane->SetBodyAirVelocity(mAirplane->GetBodyAirVelocity());
    // The thresholds are not symmetric.
    const double yaw = out.ezAttitude.y;
    // A yaw step of 0.2 gives 1, -0.5 gives 0 and -1.5 gives -1; exactly 0.1 or -1.0 still gives
    // 0.
    mAirplane->SetTurnIndication(yaw > 0.1 ? 1 : (yaw < -1.0 ? -1 : 0));
}

// ---------------------------------------------------------------- the airplane's side

void CAirplaneControl::GetNavigationTarget(int which, double& bearing, double& distance)
{
    // Zeroed first, so that a target that cannot be found reads as 0 and 0. The helpers answer the
    // heading in radians, and the last line turns it into degrees: pi/2 becomes 90.
    bearing = 0.0;
    distance = 0.0;
    double heading = 0.0;
    if (which == 0)
        GetNavaidRangeBearing(distance, heading);
    else
        GetSegmentRangeHeading(distance, heading);
    bearing = heading / kControlDegree;
}

const char* CAirplaneControl::GetGoalLabel()
{
    const CGoalManager* goals = GetGoalManager();
    const CGoal* goal = goals ? goals->GetYieldedGoal() : nullptr;
    return goal ? goal->GetLabel() : nullptr;
}

void CAirplaneControl::AddGoalFiles(StringList& files, int pass)
{
    const CGoalManager* goals = GetGoalManager();
    if (goals && (pass == 1 || pass == 2)) goals->CollectFiles(files);
}

int CAirplaneControl::ReadTag(STag tag, CStream& stream)
{
    double value = 0.0;
    // The tags ending in H carry a number in the stream. Those ending in S carry none and hold
    // what the airplane is doing at this moment; without an airplane they engage nothing but still
    // count as handled.
    switch (tag.getCode()) {
    case 'aglH': stream.ReadDouble(value); HoldAGL(value); return kTagHandled;
    case 'altH': stream.ReadDouble(value); HoldAltitude(value); return kTagHandled;
    case 'hdgH': stream.ReadDouble(value); HoldHeading(value); return kTagHandled;
    case 'spdH': stream.ReadDouble(value); HoldSpeed(value); return kTagHandled;
    case 'vrtH': stream.ReadDouble(value); HoldVerticalRate(value); return kTagHandled;
    case 'aglS': if (mAirplane) HoldAGL(mAirplane->GetHeightAboveGround()); return kTagHandled;
    case 'altS': if (mAirplane) HoldAltitude(mAirplane->GetAltitude()); return kTagHandled;
    // Holds the ground track, not the direction of the nose, so the two differ in a crosswind.
    case 'hdgS': if (mAirplane) HoldHeading(controlTrackOf(mAirplane->GetGroundVelocity())); return kTagHandled;
    case 'spdS': if (mAirplane) HoldSpeed(mAirplane->GetSpeed()); return kTagHandled;
    case 'atop': mAutopilot.ReadObject(stream, true); return kTagHandled;
    default:
        // Progress tags are tried before the base class; a nonzero answer ends the search, and 0
        // passes the tag on.
        if (const int handled = ReadProgressTag(tag, stream)) return handled;
        return CAirplaneControlRole::ReadTag(tag, stream);
    }
}

// ---------------------------------------------------------------- the goal steps

void CAirplaneControl::YieldGoal()
{
    if (CVehicleGoals* goals = GetGoals()) goals->Yield();
}

// ---------------------------------------------------------------- managers

CSegmentManager* CAirplaneControl::ResetManagers()
{
    // A new list of goals: its faults are its own, and told again.
    mToldGoalFaults.clear();
    SetGoals(newGoalManager(*this));
    // This allocation answers null instead of throwing, so the caller must test the returned
    // manager before adding segments.
    auto* segments = new (std::nothrow) CSegmentManager;
    SetSegments(segments);
    return segments;
}

// Null when there is no goal list or it is of another class, so callers test the answer before
// using it.
CGoalManager* CAirplaneControl::GetGoalManager() const { return dynamic_cast<CGoalManager*>(GetGoals()); }

CSegmentManager* CAirplaneControl::GetSegmentManager() const { return dynamic_cast<CSegmentManager*>(GetSegments()); }

CGoal* CAirplaneControl::GetActiveGoal() const
{
    const CGoalManager* goals = GetGoalManager();
    return goals ? goals->GetActiveGoal() : nullptr;
}

bool CAirplaneControl::HasNoGoals() const
{
    const CGoalManager* goals = GetGoalManager();
    // A missing manager counts as having no goals.
    return !goals || goals->GetEntryCount() == 0;
}

const CSegment* CAirplaneControl::CurrentSegment() const
{
    const CSegmentManager* segments = GetSegmentManager();
    if (!segments) return nullptr;
    const int32_t position = segments->GetCurrentPosition();
    // The manager's position counts from 1, with 0 for no selection, while GetAt counts from 0. Of
    // three entries, position 3 reads GetAt(2), and positions 0 and 4 answer null.
    return position > 0 && position <= segments->GetEntryCount() ? segments->GetAt(position - 1) : nullptr;
}

void CAirplaneControl::GetSegmentRangeHeading(double& range, double& heading) const
{
    range = 0.0;
    heading = 0.0;
    const CSegment* segment = CurrentSegment();
    if (!segment) return;
    range = segment->GetRange();
    heading = segment->GetHeading();
}

void CAirplaneControl::GetSegmentName(const CSegment& segment, VRKStr& name) const
{
    switch (segment.GetKind()) {
    case 1: name = "Landing Segment"; break;
    case 7: name = "Final Leg"; break;
    case 10: name = "Crosswind Leg"; break;
    case 11: name = "Downwind Leg"; break;
    case 12: name = "Base Leg"; break;
    // Clears the caller's string, so a name from an earlier segment does not remain.
    default: name.clear(); break;
    }
}

// ---------------------------------------------------------------- guidance

bool CAirplaneControl::IsAligned(double angle, double distance) const
{
    const CSegment* segment = CurrentSegment();
    if (!segment || !mAirplane) return false;
    const double reference = mAirplane->GetHeightAboveGround() >= 10.0 ? controlTrackOf(mAirplane->GetGroundVelocity())
                                                                       : mAirplane->GetAngles().y;
    // The leg's course where the airplane is: far out on a long leg the
    // meridians have turned it degrees off the course it was built on.
    const SPosition& at = mAirplane->GetPosition();
    // The difference is wrapped before its size is taken: a course of 359 degrees against a track
    // of 1 gives 358, which wraps to -2 and passes a 3 degree limit.
    return std::fabs(WrapRadiansPi(segment->GetCourseAt(at) - reference)) < angle
        && segment->GetCrossTrackDistance(at) < distance;
}

bool CAirplaneControl::IsAlignedClose() const { return IsAligned(3.0 * kControlDegree, 300.0); }

bool CAirplaneControl::IsAlignedTight() const { return IsAligned(3.0 * kControlDegree, 100.0); }

// The bank must be above zero, since its tangent is a divisor.
double CAirplaneControl::TurnAnticipationDistance(double courseChange, double bank) const
{
    if (std::fabs(courseChange) < 5.0 * kControlDegree || !mAirplane) return 0.0;
    // The distance grows without limit as the turn nears 180 degrees, so sharper turns are treated
    // as 90.
    const double turn = std::min(std::fabs(courseChange), 90.0 * kControlDegree);
    const double v = mAirplane->GetSpeed();
    // The turn radius v * v / (g * tan(bank)) times the tangent of half the turn, plus one second
    // of flight. At 200 ft/s and 30 degrees of bank the radius is about 2153 ft: a 90 degree turn
    // starts about 2353 ft before the point, a 60 degree one about 1443 ft.
    return v * v / (std::tan(bank) * kControlGravity) / std::tan((kControlPi - turn) / 2.0) + v;
}

bool CAirplaneControl::IsTurnPointReached()
{
    CSegmentManager* segments = GetSegmentManager();
    // The segment in the manager itself is changed below, by setting its lead distance, hence the
    // cast.
    auto* segment = const_cast<CSegment*>(CurrentSegment());
    if (!segment || !mAirplane) return false;
    // Worked out anew at each call, because the radius grows with the square of the present speed.
    const double distance = TurnAnticipationDistance(segment->GetRelativeCourse(), 30.0 * kControlDegree);
    VRK_CHECK(distance > 0.0);
    segment->SetLeadDistance(distance);
    return segments && segment->IsMovingAwayFromEnd(mAirplane->GetPosition(), 1);
}

double CAirplaneControl::VariationFor(const CBasicNavaid* navaid) const
{
    const CILS* ils = navaid ? AsILS(navaid) : nullptr;
    // A stored variation of exactly 0 counts as not given and falls through to the next source.
    if (ils && ils->GetMagneticVariation() != 0.0f) return ils->GetMagneticVariation();
    if (navaid && !ils) {
        if (navaid->GetMagneticVariation() != 0.0f) return navaid->GetMagneticVariation();
        return navaid->GetPosition().GetMagneticVariation();
    }
    return mAirplane ? mAirplane->GetMagneticVariation() : 0.0;
}

double CAirplaneControl::GetMagneticHeading(const CBasicNavaid* navaid) const
{
    if (!mAirplane) return 0.0;
    // The variation is subtracted and the result wrapped again: a true heading of 5 degrees with a
    // variation of 10 gives -5, which becomes 355.
    return WrapDegrees360(WrapDegrees360(mAirplane->GetAngles().y / kControlDegree) - VariationFor(navaid));
}

double CAirplaneControl::MagneticToTrue(double degrees, const CBasicNavaid* navaid) const
{
    // The reverse of the above, but within half a turn either way: 175 degrees magnetic with a
    // variation of 10 gives 185, wrapped to -175, about -3.05 radians.
    return WrapDegrees180(degrees + VariationFor(navaid)) * kControlDegree;
}

bool CAirplaneControl::BuildRadialSegment(const CBasicNavaid& navaid, double bearing, int32_t kind, bool inbound)
{
    CSegmentManager* segments = GetSegmentManager();
    if (!segments) return false;
    const SPolarVector leg(navaid.GetRange() * kGoalNauticalMile, 0.0, MagneticToTrue(bearing, &navaid));
    CSegment segment(navaid.GetPosition(), leg, inbound);
    segment.SetKind(kind);
    const CSegment* current = CurrentSegment();
    // Goal steps may ask for the same radial frame after frame; without this test each call would
    // append another copy. False therefore means either no manager or nothing new.
    if (segments->GetEntryCount() > 0 && current && *current == segment) return false;
    segments->AppendAndSelect(segment);
    return true;
}

bool CAirplaneControl::RaiseToHeight(CAirplane& airplane, double height)
{
    if (airplane.IsFullSimulation()) return false;
    const double present = airplane.GetHeightAboveGround();
    if (present >= height) return false;
    const double lift = height - present;
    // Holds for ordinary numbers because of the return above; a height that is not a number passes
    // that test and is stopped here. From 30 to a height of 50 the lift is 20.
    VRK_CHECK(lift > 0);
    SPosition position = airplane.GetPosition();
    position.altitude += lift;
    airplane.SetPosition(position);
    airplane.PlacementChanged();
    return true;
}

// ---------------------------------------------------------------- holds

void CAirplaneControl::HoldHeadingToSegmentEnd()
{
    const CSegment* segment = CurrentSegment();
    if (!segment || !mAirplane) return;
    // The bearing is taken once from the present position, so the target does not follow the
    // airplane as it drifts; a step that wants to home on the end must call this again.
    HoldHeading(segment->GetBearingToEnd(mAirplane->GetPosition(), 1));
}

void CAirplaneControl::SteerBeams(const CSegment* segment)
{
    // Null means the current segment; when there is none either, the loops already engaged stay as
    // they are.
    if (!segment) segment = CurrentSegment();
    if (!segment) return;
    mAutopilot.HoldVerticalBeam(*segment);
    mAutopilot.HoldLateralBeam(*segment);
}

void CAirplaneControl::SteerGroundSegment(const CSegment* segment)
{
    if (!segment) segment = CurrentSegment();
    if (segment) mAutopilot.HoldGroundSegment(*segment);
}

void CAirplaneControl::SteerLateral(const CSegment* segment)
{
    if (!segment) segment = CurrentSegment();
    if (segment) mAutopilot.HoldLateralBeam(*segment);
}

void CAirplaneControl::SteerBeamsCurrent()
{
    const CSegment* segment = CurrentSegment();
    if (!segment) return;
    mAutopilot.HoldLateralBeam(*segment);
    mAutopilot.HoldVerticalBeam(*segment);
}

void CAirplaneControl::SetConfigurationClimb()
{
    if (mAirplane) mAirplane->SetFlightPhase(1);
}

void CAirplaneControl::SetConfigurationCruise()
{
    if (mAirplane) mAirplane->SetFlightPhase(0);
}

void CAirplaneControl::SetConfigurationLanding()
{
    if (mAirplane) mAirplane->SetFlightPhase(2);
}

double CAirplaneControl::EnRouteSpeed(CGoal& goal) const
{
    // The speed is written into the goal, so later calls answer the same value even if the
    // airplane has slowed since. On the ground the goal stays at 0 and the question is open again
    // at the next call.
    if (goal.speed == 0.0 && mAirplane && mAirplane->GetGroundContactState() == 0) goal.speed = mAirplane->GetSpeed();
    return goal.speed;
}

void CAirplaneControl::HoldCruiseSpeed()
{
    if (mAirplane) HoldSpeed(mAirplane->GetCruiseSpeed());
}

void CAirplaneControl::HoldClimbRate()
{
    if (mAirplane) HoldVerticalRate(mAirplane->GetBestClimbRate());
}

// The stall speed is an indicated one: high up the true speed runs ahead.
bool CAirplaneControl::IsAboveStallPlus10() const
{
    if (!mAirplane) return false;
    double indicated = mAirplane->GetSpeed();
    TrueToIndicated(&indicated);
    // Strictly above: with a stall speed of 80 ft/s the limit is 96.89, and 113.78 in the variant
    // with 20 knots.
    return indicated > mAirplane->GetStallSpeed() + kControlTenKnots;
}

bool CAirplaneControl::IsAboveStallPlus20() const
{
    if (!mAirplane) return false;
    double indicated = mAirplane->GetSpeed();
    TrueToIndicated(&indicated);
    return indicated > mAirplane->GetStallSpeed() + 2.0 * kControlTenKnots;
}

void CAirplaneControl::ReleaseControls()
{
    // Unlocking the throttles alone would not be enough: a loop still driving them would write
    // them again at the next ApplyOutputs.
    DisengageAutopilot();
    if (mAirplane) mAirplane->UnlockThrottles();
}

void CAirplaneControl::SetKinematicState(int32_t state)
{
    if (mAirplane && !mAirplane->IsFullSimulation()) mAirplane->SetKinematicState(state);
}

bool CAirplaneControl::IsGearDown() const { return mAirplane && mAirplane->IsGearDown() != 0; }

bool CAirplaneControl::IsGearUp() const { return mAirplane && mAirplane->IsGearUp() != 0; }

void CAirplaneControl::TrueToIndicated(double* speed) const
{
    // Without a pointer or an airplane the value stays as it was, so a caller who needs a true
    // conversion must check for the airplane first.
    if (speed && mAirplane) *speed = mAirplane->TrueToIndicated(*speed);
}

void CAirplaneControl::IndicatedToTrue(double* speed) const
{
    if (speed && mAirplane) *speed = mAirplane->IndicatedToTrue(*speed);
}

void CAirplaneControl::SetTargetSpeed(double speed)
{
    // Kept before the test, so GetTargetSpeed answers the new speed even when neither speed loop
    // is engaged.
    mTargetSpeed = speed;
    if (mAutopilot.IsEngaged(STag('aspd')) || mAutopilot.IsEngaged(STag('zspd'))) HoldSpeed(speed);
}

void registerAIAirplaneControl()
{
    // Registered under the type of the base role, so a request for that type creates this class.
    setTypeCreator('cont', CAirplaneControlRole::kType, createOfType<CAirplaneControl>);
}
