/*
 * Flies the en route leg until it is time to descend, taxis a landed airplane to parking, and
 * wraps the airplane's control goals so that they run as pilot goals. An Update here calls the
 * base class first and takes its own step if no sub goal is active and the goal is still running.
 * The goals work on the shared flight record: the parking goal writes its route into the record's
 * segments, and the taxi wrapper copies them into a control goal. The route must therefore be
 * planned before that wrapper starts.
 */
#include "atc/pilot/enroute_goals.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "atc/ai_goals/goal.h"
#include "atc/atc_site.h"
#include "atc/control/airplane_control.h"
#include "foundation/streams/tagged_stream.h"
#include "platform/assertion.h"
#include "scenery/airports/airport.h"
#include "scenery/airports/runway.h"
#include "sim/airplane/airplane.h"
#include "sim/navigation/flight_plan.h"

namespace {

constexpr double kPilotFeetPerMile = 6076.0;
// Airplane speeds are in feet per second: 422.25 divided by this is 250 knots.
constexpr double kPilotFeetPerSecondPerKnot = 1.689;
// Airplane angles are in radians, while CruiseAltitude takes degrees.
constexpr double kPilotDegreesPerRadian = 180.0 / 3.1415926535898;
// Clearance kept over the terrain en route (ft), and the height a
// simulated airplane climbs to above it.
constexpr double kPilotTerrainGuard = 900.0;
constexpr double kPilotTerrainClimb = 1000.0;

// Null for a missing plan or one of another kind; FollowFlightPlan then heads straight for the end
// airport.
CFlightPlan* enrouteFlightPlan(const CAirplane& airplane) { return dynamic_cast<CFlightPlan*>(airplane.GetFlightPlan()); }

} // namespace

// ---- flying to the top of descent

double CPilotFlyTo::CruiseAltitude(double headingDegrees, double ceiling)
{
    // Takes 80 percent of the ceiling, rounded to the nearest thousand: 40,000 ft gives 32.
    int32_t thousands = static_cast<int32_t>((ceiling * 0.8 + 500.0) / 1000.0);
    // The double fmod brings negative headings into 0 to 360 too: -90 becomes 270.
    const double heading = std::fmod(std::fmod(headingDegrees, 360.0) + 360.0, 360.0);
    const bool odd = (thousands % 2) != 0;
    // Headings below 180 end on an even thousand and the others on an odd one, adding one where
    // needed. From 32, heading 90 gives 32,000 ft and heading 270 gives 33,000 ft.
    if (heading < 180.0 ? odd : !odd) ++thousands;
    return thousands * 1000.0;
}

bool CPilotFlyTo::IsTopOfDescent(double milesToEnd, double altitude, double endElevation, double cruiseSpeed)
{
    // The miles flown while descending at 1,000 ft a minute at cruise speed. From 12,000 ft above
    // the field at 250 knots that is 12 minutes at 250 / 60 miles a minute, or 50 miles. At or
    // below the field's elevation it is 0, which no distance is less than.
    double descent = altitude > endElevation
        ? (altitude - endElevation) / 1000.0 * (cruiseSpeed / kPilotFeetPerSecondPerKnot) / 60.0
        : 0.0;
    // Beyond the horizon the answer is false, however high the airplane is, since milesToEnd
    // cannot then be less than it.
    if (milesToEnd > kDescentHorizon) descent = kDescentHorizon;
    return milesToEnd < descent;
}

void CPilotFlyTo::Start(CFlightInfo* flightInfo)
{
    CPilotGoal::Start(flightInfo);
    elevationTimer = 0.0f;
    CAirplane* airplane = Airplane();
    if (!airplane) return;
    // Altitude and speed set here are the fallback: without a flight plan FollowFlightPlan changes
    // neither, so they hold for the whole leg.
    desiredAltitude = static_cast<float>(CruiseAltitude(airplane->GetAngles().y * kPilotDegreesPerRadian, airplane->GetCeiling()));
    desiredSpeed = static_cast<float>(airplane->GetCruiseSpeed());
    if (!info->end) platform::checkFailed("info->end != NULL", ZAV_SOURCE_FILE, __LINE__);
    if (info->end) desiredHeading = static_cast<float>(airplane->GetPosition().BearingTo(info->end->GetPosition()));
    // From this leg on the end airport's site is the one talked to.
    info->site = info->endSite;
    if (!info->site) platform::checkFailed("info->site != NULL", ZAV_SOURCE_FILE, __LINE__);
}

void CPilotFlyTo::Bind(CFlightInfo* flightInfo)
{
    CPilotGoal::Bind(flightInfo);
    // Points the record at the end site as Start does, but leaves the desired values alone, so
    // loaded ones survive.
    if (info) info->site = info->endSite;
}

// Works out the desired heading, speed and altitude from the plan without commanding them. The
// caller must have checked that there is an airplane.
void CPilotFlyTo::FollowFlightPlan()
{
    CAirplane& airplane = *Airplane();
    const SPosition& here = airplane.GetPosition();
    const CFlightPlan* plan = enrouteFlightPlan(airplane);
    const CFPWaypoint* current = plan ? plan->GetCurrentWaypoint() : nullptr;
    const CFPWaypoint* next = plan ? plan->GetNextWaypoint() : nullptr;
    // The last waypoint is the end airport itself, which the goal heads for
    // anyway.
    if (next && next == plan->GetLastWaypoint()) next = nullptr;
    // Holds when there is no next waypoint to slope towards; otherwise the code below replaces it.
    if (current) desiredAltitude = static_cast<float>(current->altitude);
    if (!next) {
        // Heads for the airport itself and keeps the speed last set.
        if (info->end) desiredHeading = static_cast<float>(here.BearingTo(info->end->GetPosition()));
        return;
    }
    desiredSpeed = static_cast<float>(next->speed);
    desiredHeading = static_cast<float>(here.BearingTo(next->position));
    if (!current) {
        desiredAltitude = static_cast<float>(next->altitude);
        return;
    }
    const double leg = current->position.DistanceTo(next->position);
    // The share of the leg still to fly. The clamp holds the current waypoint's altitude while the
    // airplane is farther out than the leg is long, and a leg of zero length counts as flown.
    const double fraction = leg > 0.0 ? std::clamp(here.DistanceTo(next->position) / leg, 0.0, 1.0) : 0.0;
    // Slopes evenly along the leg: from 10,000 to 20,000 ft with a quarter left, the target is
    // 17,500 ft.
    desiredAltitude = static_cast<float>(current->altitude + (next->altitude - current->altitude) * (1.0 - fraction));
}

void CPilotFlyTo::Update()
{
    CPilotGoal::Update();
    CAirplane* airplane = Airplane();
    if (subGoal || status != kStatusRunning || !airplane || !info->end) return;
    FollowFlightPlan();

    const SPosition& here = airplane->GetPosition();
    const double milesToEnd = here.DistanceTo(info->end->GetPosition()) / kPilotFeetPerMile;
    // Uses the airplane's real altitude, not the desired one, so an airplane still climbing gets
    // the shorter descent it needs. Success returns before new commands are given.
    if (IsTopOfDescent(milesToEnd, here.altitude, info->end->GetElevation(), airplane->GetCruiseSpeed())) {
        status = kStatusSuccess;
        return;
    }
    CommandHeading(desiredHeading);
    CommandSpeed(desiredSpeed);
    CommandAltitude(desiredAltitude);

    // Comes after the normal commands so that terrain has the last word. An airplane
    // KeepAboveGround has moved just needs its new placement announced; a fully simulated one is
    // given a new altitude command instead.
    if (KeepAboveGround(*airplane, kPilotTerrainGuard)) {
        airplane->PlacementChanged();
    } else if (airplane->IsFullSimulation()) {
        const double height = airplane->GetHeightAboveGround();
        const double ground = here.altitude - height;
        if (height < kPilotTerrainGuard) CommandAltitude(here.altitude + kPilotTerrainClimb);
        else if (ground + kPilotTerrainClimb > desiredAltitude) CommandAltitude(ground + kPilotTerrainClimb);
    }
}

int CPilotFlyTo::ReadTag(STag tag, CStream& stream)
{
    switch (tag.getCode()) {
    case 'lvtn': stream.ReadFloat(elevationTimer); break;
    case 'dhed': stream.ReadFloat(desiredHeading); break;
    // Speed and altitude have to be saved: without a plan no later step works them out again.
    case 'dspd': stream.ReadFloat(desiredSpeed); break;
    case 'dalt': stream.ReadFloat(desiredAltitude); break;
    default: return CPilotGoal::ReadTag(tag, stream);
    }
    return kTagHandled;
}

void CPilotFlyTo::WriteTags(CStream& stream)
{
    CPilotGoal::WriteTags(stream);
    stream.WriteTag('lvtn', "---- elevationTimer ----");
    stream.WriteFloat(elevationTimer);
    stream.WriteTag('dhed', "---- desiredHeading ----");
    stream.WriteFloat(desiredHeading);
    stream.WriteTag('dspd', "---- desiredSpeed ----");
    stream.WriteFloat(desiredSpeed);
    stream.WriteTag('dalt', "---- desiredAltitude ----");
    stream.WriteFloat(desiredAltitude);
}

// ---- taxi to parking

void CPilotTaxiToParking::Start(CFlightInfo* flightInfo)
{
    CPilotGoal::Start(flightInfo);
    taxiDestination = SPosition();
}

const char* CPilotTaxiToParking::GetPhaseLabel(int32_t value) const
{
    return value == kPhaseTaxi ? "Taxi to parking" : nullptr;
}

// Fills the record's segments and taxiDestination, by the site's own taxi path if it finds one,
// else by two straight legs beside the active runway. False means no route, which fails the goal.
// Update has checked the airplane and site beforehand.
bool CPilotTaxiToParking::PlanRoute()
{
    CAirplane& airplane = *Airplane();
    CSegmentManager& segments = info->segments;
    // Leftover segments would otherwise be driven as part of the new route.
    segments.DeleteAll();
    const SPosition here = airplane.GetPosition();
    if (info->site->FindTaxiPathToNode(here, airplane.GetAngles().y, segments, taxiDestination)) return true;
    CRunway* runway = info->site->GetActiveRunway();
    const CRunwayEndData* end = info->site->GetActiveRunwayEnd();
    if (!runway || !end) {
        platform::checkFailed("active != NULL", ZAV_SOURCE_FILE, __LINE__);
        return false;
    }
    // Out of the runway at the active end: the end's along vector points
    // into the runway, the way the landing ran, so the side step goes to the
    // right of the landing and the second leg on in the landing direction.
    SVector out = runway->GetAlongVector(*end) * -1.0;
    out.y = 0.0;
    // With the height removed, a vector of zero length has no direction and could not be
    // normalized.
    if (out.LengthSquared() <= 0.0) return false;
    out.Normalize();
    // Crossing with straight up gives a level vector at right angles to the runway, which is then
    // set to the step's length.
    SVector side = out.Cross(SVector {0.0, 1.0, 0.0});
    side.SetLength(kSideStep);
    const SPosition aside = here.OffsetBy(side);
    // out points off the runway, so the minus sign runs this leg the other way, parallel to it:
    // 4,000 ft for an 8,000 ft runway.
    const SPosition along = aside.OffsetBy(out * (-0.5 * runway->length));
    CSegment first(here, aside);
    first.SetKind(TaxiSegment);
    CSegment second(aside, along);
    second.SetKind(TaxiSegment);
    segments.Append(first);
    segments.Append(second);
    // Puts the list back at its first segment, where the taxi begins.
    segments.First();
    taxiDestination = along;
    return true;
}

void CPilotTaxiToParking::Update()
{
    CPilotGoal::Update();
    if (subGoal || status != kStatusRunning || !Airplane()) return;
    switch (phase) {
    case 0:
        if (!info->site) {
            platform::checkFailed("info->site != NULL", ZAV_SOURCE_FILE, __LINE__);
            status = kStatusFailure;
            return;
        }
        // Must run before the taxi goal below is made, since that goal copies the record's
        // segments when it starts.
        if (!PlanRoute()) {
            status = kStatusFailure;
            return;
        }
        StartSubGoal(kPhaseDone, makePilotGoal<CPilotTaxiViaSegments>(info), kPhaseTaxi);
        break;
    // With no sub goal left there is nothing more to taxi, so the phase moves on; success follows
    // on the next Update.
    case kPhaseTaxi: phase = kPhaseDone; break;
    case kPhaseDone: status = kStatusSuccess; break;
    default: break;
    }
}

int CPilotTaxiToParking::ReadTag(STag tag, CStream& stream)
{
    if (tag.getCode() != 'txDs') return CPilotGoal::ReadTag(tag, stream);
    stream.ReadPosition(taxiDestination);
    return kTagHandled;
}

void CPilotTaxiToParking::WriteTags(CStream& stream)
{
    CPilotGoal::WriteTags(stream);
    stream.WriteTag('txDs', "---- taxiDestination ----");
    stream.WritePosition(taxiDestination);
}

// ---- the control goal wrappers

void CPilotControlGoalWrapper::Update()
{
    CPilotGoal::Update();
    if (subGoal || status != kStatusRunning) return;
    CAirplaneControl* control = Control();
    // Without a control the goal keeps running and waits.
    if (!control) return;
    control->RunGoals();
    // Tested after the run, so a control goal that finishes now ends the wrapper in the same
    // Update. An empty control counts as success, also when no control goal was made.
    if (control->HasNoGoals()) status = kStatusSuccess;
}

void CPilotControlGoalWrapper::Describe(std::vector<std::string>& list, int32_t depth) const
{
    char line[256];
    std::snprintf(line, sizeof line, "(%d: %s) ", static_cast<int>(depth), GetWrapperLabel().c_str());
    list.emplace_back(line);
}

void CPilotTaxiViaSegments::Start(CFlightInfo* flightInfo)
{
    CPilotControlGoalWrapper::Start(flightInfo);
    if (!Control() || !info->site) return;
    // Making the control goal resets the control, runway choice included:
    // the airport and runway are set after it, or the taxi's last segment
    // would find no runway to lead onto.
    auto* taxi = dynamic_cast<CAGoalTaxiViaSegments*>(CreateControlGoal(STag('txvs'), nullptr));
    SetControlAirport(info->site->GetAirport());
    if (!taxi) return;
    // The control goal owns its own copy, so clearing the record's segments later does not disturb
    // a taxi under way.
    taxi->path.reset(info->segments.Clone());
    // The copy starts from its first segment, wherever the record's list stood.
    if (taxi->path) taxi->path->SetCurrentIndex(0);
}

void CPilotDeadReckon::Setup(
    CFlightInfo* flightInfo, int32_t mode, double range, double bearing, double altitude, double speed)
{
    // Setup starts the goal itself, since the control goal it fills in needs the record bound
    // first.
    Start(flightInfo);
    if (!Control()) return;
    // After the goal: making it clears the control's runway choice.
    CGoal* goal = CreateControlGoal(STag('drkn'), &info->segments);
    SetControlAirport(info->end.get());
    // The airport is set even when no control goal could be made; the range and targets then have
    // nowhere to go.
    if (!goal) return;
    goal->range = range;
    goal->SetCompletionMode(mode);
    goal->bearing = bearing;
    goal->altitude = altitude;
    goal->speed = speed;
}

void CPilotVesperWrapper::Start(CFlightInfo* flightInfo)
{
    CPilotControlGoalWrapper::Start(flightInfo);
    // Sets the airport but makes no control goal; Update runs whatever goals the control holds.
    if (Control()) SetControlAirport(info->end.get());
}

std::string CPilotVesperWrapper::GetWrapperLabel() const
{
    CAirplaneControl* control = Control();
    const CGoal* active = control ? control->GetActiveGoal() : nullptr;
    // Names the control goal active at this moment, so the label can change while the wrapper
    // runs.
    return active ? active->GetLabel() : "Unknown Vesper goal";
}
