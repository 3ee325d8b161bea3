/*
 * Serves a flight between its takeoff and its approach: departure until the airplane is far enough
 * from the transmitter, then the centre along the flight plan. Both goals take pilot requests from
 * atc->pilotToController, share answerEnroute for the common ones and steer by the plan's next
 * waypoint. Their Update methods answer a request first and hold their own checks back while a
 * subgoal is active or controllerToPilot is full. A hand-off sets phase to 0, which ends those
 * checks on later frames. Menu entries and the choice numbers in ReceiveMessage must stay in the
 * same order.
 */
#include "atc/services/enroute.h"

#include <cmath>

#include "atc/atc_subscription.h"
#include "atc/centers/center_database.h"
#include "atc/goals/atc_top.h"
#include "atc/services/ground_control.h"
#include "foundation/errors/vrk_exception.h"
#include "foundation/streams/tagged_stream.h"
#include "platform/assertion.h"
#include "scenery/airports/airport.h"
#include "scenery/navigation/comm.h"
#include "sim/airplane/airplane.h"
#include "sim/navigation/flight_plan.h"
#include "sim/navigation/segment.h"
#include "sim/vehicle/vehicle.h"

namespace {

void reportEnrouteCheck(const char* check) { platform::checkFailed(check, ZAV_SOURCE_FILE, __LINE__); }

// With pi cut to 3.1415 the results come out slightly large: a bearing of pi gives about 180.005,
// which vectorHeading truncates to 180.
constexpr double kEnrouteDegreesPerRadian = 180.0 / 3.1415;
constexpr double kEnrouteNauticalMile = 6076.0;
constexpr double kKnotsPerFootSecond = 1.0 / 1.689;

// Brings frequencies to whole thousandths before they are compared. 128.35 held as a float is
// about 128.350006, yet it still gives 128350, so rounding can't make one frequency look like two.
long exactFrequency(double megahertz) { return std::lround(megahertz * 1000.0); }

// Null both without a plan and without a next waypoint, so callers need a single test.
const CFPWaypoint* nextWaypoint(const CATCSubscription& atc)
{
    const CFlightPlan* plan = atc.GetFlightPlan();
    return plan ? plan->GetNextWaypoint() : nullptr;
}

// The vector to the plan's next waypoint; false without one.
bool vectorToNext(CATCGoal& goal)
{
    const CFPWaypoint* next = nextWaypoint(*goal.atc);
    if (!next) return false;
    goal.atc->PrepareControllerMessage(goal.atc->msg);
    goal.atc->AddVectors(vectorHeading(*goal.atc, next->position));
    goal.TransmitWaitAck();
    return true;
}

// The altitude changes and position reports both services answer; false
// for another tag.
bool answerEnroute(CATCGoal& goal, STag tag)
{
    CATCSubscription& atc = *goal.atc;
    switch (tag.getCode()) {
    // AnswerRequestHigher and AnswerRequestLower put the reply together in the subscription, which
    // is why no message is prepared here.
    case 'hirr':
        atc.AnswerRequestHigher();
        goal.TransmitWaitAck();
        return true;
    case 'lowr':
        atc.AnswerRequestLower();
        goal.TransmitWaitAck();
        return true;
    // The result is ignored on purpose of the return value: without a waypoint nothing is said,
    // but the tag still counts as known and the caller does not report it.
    case 'nxwy': vectorToNext(goal); return true;
    case 'rpps':
        atc.PrepareControllerMessage(atc.msg);
        atc.AddRoger();
        goal.Say();
        return true;
    default: return false;
    }
}

} // namespace

// Gives a magnetic heading in whole degrees from 0 to 359: the true bearing less the variation. A
// bearing of 5 degrees with a variation of 12 gives -7, and adding 360 makes it 353. Without a
// vehicle the result is 0.
int32_t vectorHeading(const CATCSubscription& atc, const SPosition& to)
{
    const CVehicle* vehicle = atc.GetVehicle();
    if (!vehicle) return 0;
    double heading = vehicle->GetPosition().BearingTo(to) * kEnrouteDegreesPerRadian - vehicle->GetMagneticVariation();
    // The airplane on the place itself has no bearing to it.
    if (!std::isfinite(heading)) return 0;
    // fmod keeps the sign of its argument, so a negative heading needs the turn added below.
    heading = std::fmod(heading, 360.0);
    if (heading < 0.0) heading += 360.0;
    // The last remainder is needed because a tiny negative heading plus 360 can round to exactly
    // 360, which has to read as 0.
    return static_cast<int32_t>(heading) % 360;
}

// ---- departure

CGoalDeparture::CGoalDeparture(CATCSubscription* subscription) { CGoalDeparture::Start(subscription); }

// The phase is set after the base's Start so that it stands whatever the base chose. The timer
// starts at 0, so the first unasked vector comes a full interval later.
void CGoalDeparture::Start(CATCSubscription* subscription)
{
    CFlightFollowing::Start(subscription);
    takeoffTimer = 0.0f;
    phase = kTakeoff;
    ChooseVoice(0, kCommDeparture);
    if (atc) atc->useAbbreviatedCallsign = 0;
}

const char* CGoalDeparture::GetPhaseText(int32_t value) const
{
    switch (value) {
    case kTakeoff: return "Takeoff";
    case kTrafficUpdate: return "Traffic Update";
    case kGoodDay: return "goodday";
    case kHandoffCenter: return "handoff center";
    default: return CFlightFollowing::GetPhaseText(value);
    }
}

// Runs flight following in full, unlike the centre below, and then handles one request. The
// takeoff phase gives a vector at intervals and watches the distance; passing the limit leads to
// the hand-off in the same frame if no subgoal is in the way.
void CGoalDeparture::Update(float seconds)
{
    CFlightFollowing::Update(seconds);
    if (!atc) return;
    // The request is popped only when the reply has room; otherwise it waits in the queue.
    if (!atc->pilotToController.IsEmpty() && !atc->controllerToPilot.IsFull()) {
        const STag tag = atc->pilotToController.PeekTag();
        atc->pilotToController.Pop();
        if (tag == STag('flfw')) {
            atc->PrepareControllerMessage(atc->msg);
            atc->AddRoger();
            Say();
            useFlightFollowing = 1;
        } else if (!answerEnroute(*this, tag) && !subgoal) {
            reportEnrouteCheck("0");
        }
    }
    if (subgoal || atc->controllerToPilot.IsFull()) return;
    const CVehicle* vehicle = atc->GetVehicle();
    if (phase == kTakeoff) {
        // Counts only frames that get past the return above, so time spent on a subgoal or a full
        // queue delays the next vector.
        takeoffTimer += seconds;
        if (takeoffTimer > kVectorInterval) {
            takeoffTimer = 0.0f;
            vectorToNext(*this);
        }
        if (vehicle &&
            vehicle->GetPosition().DistanceTo(atc->GetTransmitterPosition()) / kEnrouteNauticalMile > kHandoffMiles)
            phase = kHandoffCenter;
    }
    // The subgoal is tested again because the vector just sent may have left one. The phase stays
    // at the hand-off and is taken up on a later frame.
    if (phase == kHandoffCenter && !subgoal) {
        float frequency = 0.0f;
        VRKStr name;
        atc->PrepareControllerMessage(atc->msg);
        if (vehicle && FindCenterFrequency(vehicle->GetPosition(), frequency, name)) {
            atc->AddContactCenter(frequency);
        } else {
            atc->AddTrmd();
            atc->AddRown();
        }
        atc->AddGddy();
        // Cleared before the transmission, so the hand-off is said once whether or not a centre
        // was found.
        phase = 0;
        TransmitWaitAck();
    }
}

void CGoalDeparture::ShowMenu()
{
    if (IsATCWindowShown() || !atc) return;
    if (subgoal) {
        subgoal->ShowMenu();
        return;
    }
    std::vector<std::string> choices {"Request flight following", "Report position", "Request higher altitude",
        "Request lower altitude"};
    std::vector<std::string> lines;
    // The waypoint entry comes last, so leaving it out does not shift the numbers of the other
    // four.
    if (nextWaypoint(*atc)) choices.emplace_back("Request vectors to waypoint");
    else lines.emplace_back("(No waypoint to travel to)");
    OpenMenu("Departure", lines, choices);
}

int CGoalDeparture::ReceiveMessage(int32_t id, int32_t group, EventMessage* message)
{
    if (subgoal && subgoal->ReceiveMessage(id, group, message)) return 1;
    int32_t choice = 0;
    if (!GetChoice(message, choice)) return 0;
    if (choice == -1) return 1;
    if (!atc || !IsClearAtAirplane()) return 0;
    // The plan is looked at again when the choice arrives: if the waypoint has gone since the menu
    // opened, choice 5 is refused.
    const int32_t last = nextWaypoint(*atc) ? 5 : 4;
    if (choice < 1 || choice > last) return 0;
    atc->PreparePilotMessage(atc->msg);
    switch (choice) {
    case 1: atc->AddFlfw(); break;
    case 2: atc->AddRpps(); break;
    case 3: atc->AddHigher(); break;
    case 4: atc->AddLower(); break;
    default: atc->AddNxwy(); break;
    }
    TransmitPilotMessage();
    return 1;
}

int CGoalDeparture::ReadTag(STag tag, CStream& stream)
{
    if (tag == STag('tkff')) {
        stream.ReadFloat(takeoffTimer);
        return kTagHandled;
    }
    return CFlightFollowing::ReadTag(tag, stream);
}

void CGoalDeparture::WriteTags(CStream& stream)
{
    CFlightFollowing::WriteTags(stream);
    stream.WriteTag('tkff', "---- takeoffTimer ----");
    stream.WriteFloat(takeoffTimer);
}

// ---- centre

CGoalCenter::CGoalCenter(CATCSubscription* subscription)
{
    CATCGoal::Start(subscription);
    ChooseVoice(0, kCommCenter);
    if (atc) atc->useAbbreviatedCallsign = 0;
    phase = kFlying;
    FindDestinationAirport();
    checkTimer = kCheckInterval;
    // Remembering the present waypoint keeps CheckWaypoint from giving a vector on the first
    // frame; one follows when the plan moves on.
    if (const CFPWaypoint* next = atc ? nextWaypoint(*atc) : nullptr) lastWaypoint = next->GetName();
}

// Defined here, where CAirport is a complete type, as deleting destAirport requires.
CGoalCenter::~CGoalCenter() = default;

const char* CGoalCenter::GetPhaseText(int32_t value) const
{
    return value == kFlying ? "Flying" : CATCGoal::GetPhaseText(value);
}

// Looks up the plan's last waypoint by identifier, or by name if it has none. Each early return
// leaves destAirport as it was; while that is empty HandOffForDescent does nothing.
void CGoalCenter::FindDestinationAirport()
{
    const CFlightPlan* plan = atc ? atc->GetFlightPlan() : nullptr;
    if (!plan) return;
    const CFPWaypoint* destination = plan->GetLastWaypoint();
    if (!destination) {
        reportEnrouteCheck("destination != NULL");
        return;
    }
    std::string identifier = destination->GetIdentifier();
    if (identifier.empty()) identifier = destination->GetName();
    if (identifier.empty()) return;
    auto airport = std::make_unique<CAirport>(identifier.c_str(), false);
    // A destination that is no airport of the database: the centre serves
    // the flight all the same, without the descent hand-off.
    if (airport->GetKey().getLength() == 0) return;
    destAirport = std::move(airport);
}

bool CGoalCenter::HasRoute() const { return atc && nextWaypoint(*atc) != nullptr; }

// Ends the centre's service when the airplane is nearer to its destination than the distance its
// descent takes. Distances are nautical miles and the speed is turned from feet a second into
// knots for DescentDistance; a vehicle that is no airplane counts with a speed of 0.
void CGoalCenter::HandOffForDescent()
{
    const auto* airplane = dynamic_cast<const CAirplane*>(atc->GetVehicle());
    const CVehicle* vehicle = atc->GetVehicle();
    if (!destAirport || !vehicle) return;
    const double d = vehicle->GetPosition().DistanceTo(destAirport->GetPosition()) / kEnrouteNauticalMile;
    const double cruise = airplane ? airplane->GetCruiseSpeed() * kKnotsPerFootSecond : 0.0;
    const double m = DescentDistance(static_cast<float>(vehicle->GetPosition().altitude),
        static_cast<float>(destAirport->GetElevation()), static_cast<float>(cruise), static_cast<float>(d));
    if (!(d < m)) return;
    atc->PrepareControllerMessage(atc->msg);
    CComm facility;
    // GetComm fills facility before the distance is tested. An airport with approach control gets
    // that up to 145 miles, so the tower is named only where there is none and the airplane is
    // within 15. At 150 miles neither applies and the last branch is taken.
    if (destAirport->GetComm(kCommApproach, facility) && d < 145.0) {
        atc->AddContactApproach(static_cast<float>(facility.GetFrequency(0)));
    } else if (destAirport->GetComm(kCommTower, facility) && d < 15.0) {
        atc->AddContactTower(static_cast<float>(facility.GetFrequency(0)));
    } else {
        atc->AddTrmd();
        atc->AddRown();
    }
    atc->AddGddy();
    phase = 0;
    TransmitWaitAck();
}

// Compares the centre responsible for the airplane's position with the one it is talking to. The
// same frequency means nothing to say; another one, or none at all, ends this centre's service.
void CGoalCenter::CheckSector()
{
    const CVehicle* vehicle = atc->GetVehicle();
    if (!vehicle) return;
    float frequency = 0.0f;
    VRKStr name;
    if (FindCenterFrequency(vehicle->GetPosition(), frequency, name)) {
        if (exactFrequency(frequency) == exactFrequency(atc->frequency)) return;
        phase = 0;
        atc->PrepareControllerMessage(atc->msg);
        atc->AddContactCenter(frequency);
        atc->AddGddy();
        TransmitWaitAck();
        return;
    }
    atc->PrepareControllerMessage(atc->msg);
    atc->AddTrmd();
    atc->AddRown();
    atc->AddGddy();
    phase = 0;
    TransmitWaitAck();
}

// Looks at the course once per interval, so an airplane that stays off course is told again at
// that pace and not on each frame. The timer is reset before the plan is examined, so a missing
// waypoint also waits a full interval.
void CGoalCenter::CheckCourse(float seconds)
{
    checkTimer -= seconds;
    if (checkTimer >= 0.0f) return;
    checkTimer = kCheckInterval;
    const CFlightPlan* plan = atc->GetFlightPlan();
    const CFPWaypoint* from = plan ? plan->GetCurrentWaypoint() : nullptr;
    const CFPWaypoint* to = plan ? plan->GetNextWaypoint() : nullptr;
    const CVehicle* vehicle = atc->GetVehicle();
    if (!from || !to || !vehicle) return;
    const CSegment leg(from->position, to->position);
    const double offCourse = leg.GetCrossTrackDistance(vehicle->GetPosition());
    // The negated comparison turns away a distance that is not a number, and isfinite an infinite
    // one, so neither reaches the message.
    if (!(offCourse > kOffCourseFeet) || !std::isfinite(offCourse)) return;
    atc->PrepareControllerMessage(atc->msg);
    atc->AddOffc(static_cast<float>(offCourse));
    TransmitWaitAck();
}

// Gives one vector when the next waypoint changes. Waypoints are told apart by name, and the name
// is stored after the vector so the next frame finds nothing new.
void CGoalCenter::CheckWaypoint()
{
    const CFPWaypoint* next = nextWaypoint(*atc);
    if (!next || next->GetName() == lastWaypoint) return;
    vectorToNext(*this);
    lastWaypoint = next->GetName();
}

// Without a next waypoint nothing runs, not even the base's update, and requests stay queued until
// there is a route again.
void CGoalCenter::Update(float seconds)
{
    if (!HasRoute()) return;
    if (const CComm* comm = atc->GetComm(); comm && atc->GetVehicle()) {
        CComm moved;
        // The centre's position is moved along with the airplane on each frame. GetComm gives a
        // const object, so the change is made on a copy and handed back through SetComm.
        moved.CopyFrom(*comm);
        moved.SetPosition(atc->GetVehicle()->GetPosition());
        atc->SetComm(&moved);
    }
    CATCGoal::Update(seconds);
    if (!atc->pilotToController.IsEmpty() && !atc->controllerToPilot.IsFull()) {
        const STag tag = atc->pilotToController.PeekTag();
        atc->pilotToController.Pop();
        if (!answerEnroute(*this, tag) && !subgoal) reportEnrouteCheck("0");
    }
    // The checks below send messages of their own, so they wait for a free queue and no subgoal.
    if (subgoal || atc->controllerToPilot.IsFull() || phase != kFlying) return;
    HandOffForDescent();
    CheckSector();
    CheckCourse(seconds);
    CheckWaypoint();
}

void CGoalCenter::ShowMenu()
{
    if (IsATCWindowShown() || !atc) return;
    if (subgoal) {
        subgoal->ShowMenu();
        return;
    }
    const CComm* comm = atc->GetComm();
    const std::string title = comm && comm->GetName().getLength() > 0 ? comm->GetName().getText() : "Center";
    // Without a route the menu is a plain notice with no choices, matching ReceiveMessage, which
    // refuses a choice in that state.
    if (!HasRoute()) {
        OpenMenu(title.c_str(), {"(A flight plan with at least two waypoints is required to use Center.)"}, {});
        return;
    }
    OpenMenu(title.c_str(), {}, {"Request higher altitude", "Request lower altitude", "Request vectors to waypoint"});
}

int CGoalCenter::ReceiveMessage(int32_t id, int32_t group, EventMessage* message)
{
    if (subgoal && subgoal->ReceiveMessage(id, group, message)) return 1;
    int32_t choice = 0;
    if (!GetChoice(message, choice)) return 0;
    if (choice == -1) return 1;
    // The route is tested again because the plan may have changed while the menu was open.
    if (!atc || !HasRoute() || !IsClearAtAirplane() || choice < 1 || choice > 3) return 0;
    atc->PreparePilotMessage(atc->msg);
    if (choice == 1) atc->AddHigher();
    else if (choice == 2) atc->AddLower();
    else atc->AddNxwy();
    TransmitPilotMessage();
    return 1;
}
