/*
 * Runs the taxi dialogue between one airplane and its ground controller as a small phase machine.
 * Pilot requests wait as tags in pilotToController; Answer turns one into a phase and usually a
 * reply, and Step then moves the phase on from the airplane's position and the state of the
 * runway. The phase lives in the host goal and the path state in CGroundSteps, so a tower can
 * drive the same steps. A runway claimed here stays claimed until the good-day step releases it.
 * Each reply is built in a fixed order: prepare the message, add its parts, then send it.
 */
#include "atc/services/ground_control.h"

#include <cmath>
#include <string>
#include <vector>

#include "atc/atc_site.h"
#include "atc/atc_subscription.h"
#include "atc/goals/atc_top.h"
#include "foundation/errors/vrk_exception.h"
#include "foundation/streams/tagged_stream.h"
#include "platform/assertion.h"
#include "scenery/airports/airport.h"
#include "scenery/airports/runway.h"
#include "scenery/navigation/comm.h"
#include "shell/events/event_manager.h"
#include "sim/navigation/segment.h"
#include "sim/vehicle/vehicle.h"

namespace {

// Above this height (feet) an airplane still on ground frequency has taken
// off.
constexpr double kAirborneOnGround = 100.0;
// The route message shows this long (seconds).
constexpr int32_t kArrowMessageTime = 5;
constexpr int32_t kShownMessageCode = 2;

void reportGroundCheck(const char* check) { platform::checkFailed(check, ZAV_SOURCE_FILE, __LINE__); }

// Stopped on the first half of the active runway: from 50 ft before the
// threshold to half the length, inside its width.
bool isStoppedOnFirstHalf(const CATCSubscription& atc)
{
    const CATCSite* site = atc.GetSite();
    const CVehicle* vehicle = atc.GetVehicle();
    if (!site || !vehicle) return false;
    CRunway* runway = site->GetActiveRunway();
    const CRunwayEndData* end = site->GetActiveRunwayEnd();
    if (!runway || !end) return false;
    const double along = runway->GetLongitudinalOffset(vehicle->GetPosition(), *end);
    const double lateral = std::fabs(runway->GetLateralOffset(vehicle->GetPosition(), *end));
    // On a runway 6000 ft long and 150 ft wide this accepts offsets between -50 and 3000 ft along
    // it and less than 75 ft to either side of the centre line, provided the airplane is below the
    // stopped speed.
    return along > -50.0 && along < runway->length / 2.0 && lateral < runway->width / 2.0 &&
           vehicle->GetGroundSpeed() < CGroundSteps::kStoppedSpeed;
}

} // namespace

// On false the frequency keeps the value the caller gave it, so the result has to be tested before
// the number is used.
bool findSiteFrequency(const CATCSubscription& subscription, int32_t serviceBit, float& frequency)
{
    const CATCSite* site = subscription.GetSite();
    CComm facility;
    if (!site || !site->FindComm(serviceBit, facility)) return false;
    frequency = static_cast<float>(facility.GetFrequency(0));
    return true;
}

// ---- the shared steps

const char* CGroundSteps::PhaseText(int32_t phase)
{
    switch (phase) {
    case kTaxiToRunway: return "taxi to runway";
    case kHoldPosition: return "hold position";
    case kTaxiToParking: return "taxi to parking";
    case kLandedHandoff: return "landed handoff";
    case kTakeoffHandoff: return "takeoff handoff";
    case kGoodDay: return "goodday";
    // Null, which idle also gets, tells the host goal to use its own text for the phase.
    default: return nullptr;
    }
}

void CGroundSteps::FindTaxiAirport(CATCGoal& host)
{
    // The cast gives null when there is no object or it is not a CAirport; ShowRoute then draws
    // nothing.
    taxiAirport = dynamic_cast<CAirport*>(host.atc->FindAirportObject());
}

void CGroundSteps::TaxiToRunway(CATCGoal& host)
{
    CATCSubscription& atc = *host.atc;
    atc.PrepareControllerMessage(atc.msg);
    atc.AddTaxiToRunway();
    host.phase = kTaxiToRunway;
    host.TransmitWaitAck();
    // The instruction has already gone out, so a failed search does not take it back; it only
    // keeps ShowRoute from drawing arrows.
    pathExists = atc.FindTaxiPathToActiveRunway() ? 1 : 0;
    FindTaxiAirport(host);
}

bool CGroundSteps::Answer(CATCGoal& host, STag tag)
{
    CATCSubscription& atc = *host.atc;
    if (tag == STag('rxir')) {
        // The runway is claimed before any taxi instruction is given. When the claim is refused
        // the airplane is told to hold, and Step repeats the claim until it succeeds.
        if (!atc.ClaimRunway()) {
            atc.PrepareControllerMessage(atc.msg);
            atc.AddHoldPosition();
            host.phase = kHoldPosition;
            host.TransmitWaitAck();
            return true;
        }
        // Without a runway in use the request goes unanswered.
        if (!atc.GetSite() || !atc.GetSite()->GetActiveRunway()) return true;
        // An airplane already standing where it can take off needs no taxi route, so it goes
        // straight to the hand-off, which Step carries out.
        if (isStoppedOnFirstHalf(atc)) host.phase = kTakeoffHandoff;
        else TaxiToRunway(host);
        return true;
    }
    if (tag == STag('rxtt')) {
        pathExists = atc.FindTaxiPathToNode(taxiDestination) ? 1 : 0;
        FindTaxiAirport(host);
        atc.PrepareControllerMessage(atc.msg);
        // With no path to the destination there is nothing to guide, so the phase skips the taxi
        // and goes directly to the landed hand-off.
        if (pathExists) {
            atc.AddTxtp();
            host.phase = kTaxiToParking;
        } else {
            atc.AddTxca();
            host.phase = kLandedHandoff;
        }
        host.TransmitWaitAck();
        return true;
    }
    return false;
}

void CGroundSteps::ShowRoute(CATCGoal& host, bool userOnly)
{
    CATCSubscription& atc = *host.atc;
    const CVehicle* vehicle = atc.GetVehicle();
    // The path is only read once a search has succeeded, which pathExists records. Airplanes with
    // an AI pilot object get neither arrows nor message.
    if (!pathExists || !taxiAirport || !vehicle || vehicle->GetAIPilotObject()) return;
    const CSegmentManager& path = *atc.taxiPath;
    // The arrows are added again on each step of a taxi phase; showedMessage limits only the text
    // message to one showing.
    for (int32_t i = 0; i < path.GetEntryCount(); ++i) {
        const CSegment* leg = path.GetAt(i);
        if (leg) taxiAirport->AddTaxiArrow(leg->GetEndPoint(0), leg->GetEndPoint(1));
    }
    // userOnly holds back the message alone: the arrows above are added for other airplanes too.
    if (showedMessage || (userOnly && !atc.IsPlayerAirplane())) return;
    if (gEventManager)
        gEventManager->CreateEvent("Follow the arrows on the pavement.", kShownMessageCode, nullptr, 0,
            kArrowMessageTime);
    showedMessage = 1;
}

void CGroundSteps::Step(CATCGoal& host, bool asTower)
{
    CATCSubscription& atc = *host.atc;
    // Most phases end by queuing a message, so nothing moves on until there is room for one. A
    // call runs one phase at most; a phase set here is acted on by a later call.
    if (atc.controllerToPilot.IsFull()) return;
    const CVehicle* vehicle = atc.GetVehicle();
    float frequency = 0.0f;
    switch (host.phase) {
    case kTaxiToRunway:
        ShowRoute(host, true);
        if (atc.IsAtTakeoffPosition()) host.phase = kTakeoffHandoff;
        break;
    case kHoldPosition:
        // TaxiToRunway changes the phase, which ends the repeated claims.
        if (atc.ClaimRunway()) TaxiToRunway(host);
        break;
    case kTaxiToParking: {
        ShowRoute(host, false);
        // For a tower the lookup is skipped. Otherwise only the existence of a tower frequency
        // matters here; the number itself is not used. Without one the phase stays at taxi to
        // parking, even near the destination.
        const bool hasTower = asTower || findSiteFrequency(atc, kCommTower, frequency);
        if (atc.IsNear(taxiDestination) && hasTower) host.phase = kLandedHandoff;
        break;
    }
    case kLandedHandoff:
        atc.PrepareControllerMessage(atc.msg);
        host.phase = kGoodDay;
        // A vehicle with an AI pilot gets the closing message even when the site has a clearance
        // frequency.
        if (findSiteFrequency(atc, kCommClearance, frequency) && vehicle && !vehicle->GetAIPilot()) {
            atc.AddContactClearance(frequency);
            host.TransmitWaitAck();
        } else {
            atc.AddTrmd();
            host.Say();
        }
        break;
    case kTakeoffHandoff:
        // A tower serving as ground already has the airplane.
        if (asTower) {
            // Going idle here bypasses the good-day step, so the claim on the runway is kept for
            // the takeoff.
            host.phase = kIdle;
            break;
        }
        atc.PrepareControllerMessage(atc.msg);
        host.phase = kGoodDay;
        if (findSiteFrequency(atc, kCommTower, frequency)) {
            atc.AddContactTower(frequency);
            host.TransmitWaitAck();
        } else {
            atc.AddTrmd();
            host.Say();
        }
        break;
    case kGoodDay:
        // Both hand-offs made by ground end here, which gives back a runway claimed for the taxi.
        atc.ReleaseRunway();
        atc.PrepareControllerMessage(atc.msg);
        atc.AddGddy();
        host.Say();
        host.phase = kIdle;
        break;
    default: break;
    }
}

// ---- the ground goal

CGoalGroundControl::CGoalGroundControl(CATCSubscription* subscription) { CGoalGroundControl::Start(subscription); }

void CGoalGroundControl::Start(CATCSubscription* subscription)
{
    CATCGoal::Start(subscription);
    // Fresh steps drop the old path and destination and let the route message show once more.
    steps = CGroundSteps();
    ChooseVoice(0, kCommGround);
    if (atc) atc->useAbbreviatedCallsign = 0;
}

const char* CGoalGroundControl::GetPhaseText(int32_t value) const
{
    const char* text = CGroundSteps::PhaseText(value);
    return text ? text : CATCGoal::GetPhaseText(value);
}

void CGoalGroundControl::GetStatusText(std::vector<std::string>& list, int32_t depth) const
{
    // Only the taxi to the runway has its own status line, made of the runway identifier; it is
    // empty text when no runway end is active.
    if (phase != CGroundSteps::kTaxiToRunway || !atc) {
        CATCGoal::GetStatusText(list, depth);
        return;
    }
    const CATCSite* site = atc->GetSite();
    const CRunwayEndData* end = site ? site->GetActiveRunwayEnd() : nullptr;
    const std::string runway = end ? end->identifier.getText() : "";
    list.push_back(StatusLine(depth, runway.c_str()));
    // This branch bypasses the base class, so it has to list the subgoal itself, one level deeper.
    if (subgoal) subgoal->GetStatusText(list, depth + 1);
}

void CGoalGroundControl::Update(float seconds)
{
    CATCGoal::Update(seconds);
    if (!atc) return;
    const CVehicle* vehicle = atc->GetVehicle();
    if (!subgoal && phase != CGroundSteps::kIdle && vehicle && vehicle->GetHeightAboveGround() > kAirborneOnGround) {
        // Taking off on ground frequency is the pilot's doing, not a fault:
        // the service simply ends.
        atc->PrepareControllerMessage(atc->msg);
        atc->AddTrmd();
        // Idle fails the test above, so the closing message is sent once and not on each update in
        // the air.
        phase = CGroundSteps::kIdle;
        TransmitWaitAck();
        return;
    }
    // Answer may reply at once, so a request stays queued until there is room for the reply.
    if (!atc->pilotToController.IsEmpty() && !atc->controllerToPilot.IsFull()) {
        const STag tag = atc->pilotToController.PeekTag();
        atc->pilotToController.Pop();
        // The tag is already off the queue, so one that Answer rejects is dropped; it is reported
        // only when no subgoal is running.
        if (!steps.Answer(*this, tag) && !subgoal) reportGroundCheck("0");
    }
    // A subgoal stops the phase steps, but requests have been answered above all the same.
    if (subgoal) return;
    steps.Step(*this, false);
}

void CGoalGroundControl::ShowMenu()
{
    if (IsATCWindowShown() || !atc) return;
    if (subgoal) {
        subgoal->ShowMenu();
        return;
    }
    // The order of the items sets the choice numbers 1 to 4 that ReceiveMessage switches on, so
    // the two must change together.
    OpenMenu("<<1>> Ground Control", {},
        {"Request taxi to runway", "Request taxi to terminal", "Radio check", "Altimeter setting"});
}

int CGoalGroundControl::ReceiveMessage(int32_t id, int32_t group, EventMessage* message)
{
    if (subgoal && subgoal->ReceiveMessage(id, group, message)) return 1;
    int32_t choice = 0;
    if (!GetChoice(message, choice)) return 0;
    if (choice == -1) return 1;
    // On a busy frequency the choice is returned as not handled and no call is made.
    if (!atc || !IsClearAtAirplane() || choice < 1 || choice > 4) return 0;
    atc->PreparePilotMessage(atc->msg);
    switch (choice) {
    case 1: atc->AddRxir(); break;
    case 2: atc->AddRxtt(); break;
    case 3: atc->AddRdck(); break;
    default: atc->AddRalt(); break;
    }
    TransmitPilotMessage();
    return 1;
}

int CGoalGroundControl::ReadTag(STag tag, CStream& stream)
{
    switch (tag.getCode()) {
    case 'pthE': stream.ReadInt(steps.pathExists); break;
    case 'txDs': stream.ReadPosition(steps.taxiDestination); break;
    case 'shwd': stream.ReadInt(steps.showedMessage); break;
    default: return CATCGoal::ReadTag(tag, stream);
    }
    return kTagHandled;
}

// Each tag and value type written here needs its matching case in ReadTag.
void CGoalGroundControl::WriteTags(CStream& stream)
{
    CATCGoal::WriteTags(stream);
    stream.WriteTag('pthE', "---- pathExists ----");
    stream.WriteInt(steps.pathExists);
    stream.WriteTag('txDs', "---- taxiDestination ----");
    stream.WritePosition(steps.taxiDestination);
    stream.WriteTag('shwd', "---- showedMessage ----");
    stream.WriteInt(steps.showedMessage);
}
