/*
 * Runs the tower's side of the radio talk as a phase machine. Update first consumes the result a
 * landing sub-goal left in the subscription's returnValue, then takes at most one pilot request
 * from the queue, then nags about the squawk code, and last lets StepPhase act if no sub-goal is
 * running and the controller's queue has room. Requests set the phase or start a landing sub-goal;
 * later updates carry the phase on to a clearance or a hand-off. ShowMenu and ReceiveMessage are
 * the player's end: they offer choices and turn them into pilot messages. The runway is claimed
 * before any takeoff clearance is spoken.
 */
#include "atc/services/tower.h"

#include <cmath>
#include <memory>

#include "atc/atc_site.h"
#include "atc/atc_subscription.h"
#include "atc/goals/atc_top.h"
#include "atc/services/landing.h"
#include "foundation/errors/vrk_exception.h"
#include "foundation/streams/tagged_stream.h"
#include "foundation/time/vrk_time.h"
#include "platform/assertion.h"
#include "scenery/airports/airport.h"
#include "scenery/airports/runway.h"
#include "scenery/navigation/comm.h"
#include "sim/situation.h"
#include "sim/vehicle/vehicle.h"

namespace {

// The line reported is the one of this helper, so the text passed in is what tells the failed
// checks apart.
void reportTowerCheck(const char* check) { platform::checkFailed(check, ZAV_SOURCE_FILE, __LINE__); }

// Below this height (feet) the tower offers the ground menu.
constexpr double kLowMenuHeight = 100.0;
// Above this height over the ground a takeoff counts as done and the airplane is passed on.
constexpr double kHandoffHeight = 1000.0;
constexpr double kNagHeight = 500.0;
constexpr double kRolledOutSpeed = 15.0;    // feet a second
// 20 degrees off the extended centre line.
constexpr double kLinedUpTangent = 0.3639;

// Rounds to whole kilohertz so that values kept at different precision compare equal: 118.3 held
// as a float is about 118.300003 and still gives 118300.
long frequencyKey(double megahertz) { return std::lround(megahertz * 1000.0); }

// Whether the airport lists a facility on the frequency that is tower and
// ground at once.
bool hasCombinedFacility(const CATCSubscription& atc)
{
    const CAirport* airport = atc.GetAirport();
    if (!airport) return false;
    constexpr int32_t both = kCommTower | kCommGround;
    CCommIter walk(airport->GetComms());
    while (const CComm* comm = walk.next()) {
        // Both bits must be set on the same facility; separate tower and ground entries on one
        // frequency do not count.
        if ((comm->GetType() & both) != both) continue;
        // Slots at zero or below are skipped, or an empty one would match a subscription whose own
        // frequency is zero.
        for (int32_t i = 0; i < kCommFrequencyCount; ++i)
            if (comm->GetFrequency(i) > 0.0 && frequencyKey(comm->GetFrequency(i)) == frequencyKey(atc.frequency))
                return true;
    }
    return false;
}

// Gives the airplane's offset along the active runway, measured from the active end, and the
// runway itself through the reference. Callers must test the runway for null, since 0.0 is also
// returned when something is missing.
double feetFromThreshold(const CATCSubscription& atc, const CRunway*& runway)
{
    const CATCSite* site = atc.GetSite();
    const CVehicle* vehicle = atc.GetVehicle();
    CRunway* active = site ? site->GetActiveRunway() : nullptr;
    const CRunwayEndData* end = site ? site->GetActiveRunwayEnd() : nullptr;
    runway = active;
    if (!active || !end || !vehicle) return 0.0;
    return active->GetLongitudinalOffset(vehicle->GetPosition(), *end);
}

} // namespace

CGoalTower::CGoalTower(CATCSubscription* subscription) { CGoalTower::Start(subscription); }

void CGoalTower::Start(CATCSubscription* subscription)
{
    // The base class starts first because the lines below read atc.
    CFlightFollowing::Start(subscription);
    squawkTimer = 0.0f;
    phase = 0;
    squawkNagging = 0;
    handedOff = 0;
    groundSteps = CGroundSteps();
    const CComm* comm = atc ? atc->GetComm() : nullptr;
    // Without a known facility the goal takes itself for a plain tower.
    serviceFlags = comm ? comm->GetType() : kCommTower;
    if (!(serviceFlags & kCommTower)) reportTowerCheck("service->type & CComm::kCommTower");
    serviceFlags |= kCommTower;
    // The root narrows a tower-and-ground facility to the tower bit; the
    // airport's own list says whether the frequency also serves as ground.
    if (atc && hasCombinedFacility(*atc)) serviceFlags |= kCommGround;
    ChooseVoice(0, kCommTower);
    if (atc) {
        // Clears any result left by an earlier goal, which the first Update would otherwise take
        // for a landing outcome.
        atc->returnValue = 0;
        atc->useAbbreviatedCallsign = 0;
    }
}

bool CGoalTower::ServesAsGround() const { return (serviceFlags & kCommGround) != 0; }

const char* CGoalTower::GetPhaseText(int32_t value) const
{
    switch (value) {
    case kTakeoff: return "Takeoff";
    case kHoldShort: return "Hold short of active";
    case kVFRLanding: return "vfr landing";
    case kHandoffGround: return "handoff ground";
    case kHandoffTakeoff: return "handoff takeoff";
    case kGoodDay: return "goodday";
    default: break;
    }
    // Ground phases share the phase field, so their texts are tried only when this tower also
    // works as ground; a null there falls through to flight following.
    if (const char* ground = ServesAsGround() ? CGroundSteps::PhaseText(value) : nullptr) return ground;
    return CFlightFollowing::GetPhaseText(value);
}

// Only speaks the clearance: the callers have claimed the runway and set kTakeoff beforehand.
void CGoalTower::ClearForTakeoff()
{
    atc->PrepareControllerMessage(atc->msg);
    atc->AddGtto();
    TransmitWaitAck();
}

// Sorts the request by where the airplane is. On the active runway it is cleared or refused at
// once, and a refusal leaves the phase alone. Away from the takeoff position it goes to
// kHandoffGround. At the position with the runway taken it goes to kHoldShort, where StepPhase
// tries the claim again on later updates.
void CGoalTower::RequestTakeoff()
{
    const bool onRunway = atc->GetSite() && atc->GetSite()->GetActiveRunway() && atc->IsOnActiveRunway();
    if (onRunway) {
        if (atc->ClaimRunway()) {
            phase = kTakeoff;
            ClearForTakeoff();
        } else {
            atc->PrepareControllerMessage(atc->msg);
            atc->AddNegative();
            atc->AddTxca();
            TransmitWaitAck();
        }
        return;
    }
    if (!atc->IsAtTakeoffPosition()) {
        phase = kHandoffGround;
    } else if (!atc->ClaimRunway()) {
        phase = kHoldShort;
    } else {
        phase = kTakeoff;
        ClearForTakeoff();
    }
}

// Starts a landing sub-goal. VFR flights are accepted wherever they are; IFR flights must be lined
// up with the runway, or they are told to go around.
void CGoalTower::RequestApproach()
{
    if (atc->vfr) {
        atc->PrepareControllerMessage(atc->msg);
        atc->AddAppr(1);
        phase = 0;
        // The present sub-goal must be handed to Push before the member is overwritten with the
        // landing goal; phase 0 goes with it.
        Push(phase, std::move(subgoal));
        phase = kVFRLanding;
        subgoal = std::make_unique<CGoalVFRLanding>(atc);
        TransmitWaitAck();
        return;
    }
    double a = atc->AlongRunwayDistance();
    const double b = atc->CrossRunwayDistance();
    // Keeps the division below defined; the substitute is then refused by the a <= 1.0 test
    // anyway.
    if (a == 0.0) a = 0.001;
    atc->PrepareControllerMessage(atc->msg);
    // With 10000 along and 3000 across the ratio is 0.3 and the approach is accepted; 4000 across
    // gives 0.4 and a miss. The ratio ignores sign, so the second test is needed to refuse an
    // airplane with a negative distance along the runway.
    if (std::fabs(b / a) >= kLinedUpTangent || a <= 1.0) {
        float frequency = 0.0f;
        if (findSiteFrequency(*atc, kCommApproach, frequency)) {
            atc->AddMiss();
            atc->AddContactApproach(frequency);
            atc->AddGddy();
        } else {
            phase = 0;
            atc->AddMiss();
        }
        TransmitWaitAck();
        return;
    }
    atc->AddAppr(0);
    Push(0, std::move(subgoal));
    phase = kIFRLanding;
    subgoal = std::make_unique<CGoalIFRLanding>(atc);
    TransmitWaitAck();
}

// Tells whether the tag was answered. Tags the tower does not know go to the ground steps, but
// only when it serves as ground.
bool CGoalTower::AnswerRequest(STag tag)
{
    switch (tag.getCode()) {
    case 'rqto':
        atc->PrepareControllerMessage(atc->msg);
        atc->AddThru();
        // A transit clearance drops whatever phase was pending, a hold short included.
        phase = 0;
        TransmitWaitAck();
        return true;
    case 'tapp': RequestApproach(); return true;
    case 'tkof': RequestTakeoff(); return true;
    default: break;
    }
    return ServesAsGround() && groundSteps.Answer(*this, tag);
}

// Repeats the squawk instruction while the wrong code is shown, and confirms once when the right
// one appears. AI pilots are never nagged.
void CGoalTower::NagSquawk(float seconds)
{
    // Handed on or told the service has ended, the airplane is no longer
    // the tower's to nag.
    if (handedOff) return;
    const CVehicle* vehicle = atc->GetVehicle();
    if (!vehicle) return;
    const bool aiPiloted = vehicle->GetAIPilotObject() != nullptr;
    const int32_t shown = atc->GetTransponderCode();
    // A desired code of -1 means there is nothing to ask for. The count passes at 0, 1, 2 and 3
    // and stops at 4: the first instruction and three repeats.
    if (atc->desiredSquawkCode != -1 && !aiPiloted && squawkNagging <= kMaxSquawkNags &&
        vehicle->GetHeightAboveGround() > kNagHeight && shown != atc->desiredSquawkCode) {
        // Time adds up only while every condition holds, so even the first instruction waits for
        // more than 20 seconds of wrong code.
        squawkTimer += seconds;
        if (squawkTimer > kSquawkInterval) {
            squawkTimer = 0.0f;
            atc->PrepareControllerMessage(atc->msg);
            atc->AddSquawk();
            TransmitWaitAck();
            ++squawkNagging;
        }
    }
    // Confirms only if an instruction was given. When the queue is full the count stays, so the
    // confirmation is tried again on the next update; clearing it afterwards keeps it from being
    // said twice.
    if (squawkNagging != 0 && (shown == atc->desiredSquawkCode || aiPiloted) && !atc->controllerToPilot.IsFull()) {
        atc->PrepareControllerMessage(atc->msg);
        atc->AddRadarContact();
        Say();
        squawkNagging = 0;
    }
}

// Update calls this only with no sub-goal and room in the controller's queue, so the messages
// built here need no check of their own.
void CGoalTower::StepPhase()
{
    const CVehicle* vehicle = atc->GetVehicle();
    float frequency = 0.0f;
    switch (phase) {
    case kTakeoff: {
        if (!vehicle) break;
        if (vehicle->GetHeightAboveGround() > kHandoffHeight) {
            phase = kHandoffTakeoff;
            break;
        }
        const CRunway* runway = nullptr;
        const double along = feetFromThreshold(*atc, runway);
        if (!runway) break;
        // Catches a takeoff given up: with a 6000 foot runway, an airplane 3100 feet along, off
        // the runway and slower than 15 feet a second goes to ground.
        if (vehicle->GetGroundSpeed() < kRolledOutSpeed && !atc->IsOnActiveRunway() && along > runway->length / 2.0)
            phase = kHandoffGround;
        // Past the far end the runway is given back for others to claim.
        if (along > runway->length) atc->ReleaseRunway();
        break;
    }
    case kHoldShort:
        if (atc->ClaimRunway()) {
            phase = kTakeoff;
            ClearForTakeoff();
        }
        break;
    case kHandoffGround:
        // There is nobody to hand over to; phase 0 lets the default branch run the ground steps
        // from the next update on.
        if (ServesAsGround()) {
            phase = 0;
            break;
        }
        atc->PrepareControllerMessage(atc->msg);
        if (findSiteFrequency(*atc, kCommGround, frequency)) atc->AddContactGround(frequency);
        else atc->AddTrmd();
        atc->AddGddy();
        phase = 0;
        // Silences NagSquawk until Update sees a new request from this airplane.
        handedOff = 1;
        TransmitWaitAck();
        break;
    case kHandoffTakeoff:
        atc->PrepareControllerMessage(atc->msg);
        // An AI pilot is released without a departure frequency, even if the site has one.
        if (vehicle && vehicle->GetAIPilot()) {
            atc->AddTrmd();
            atc->AddRown();
        } else if (findSiteFrequency(*atc, kCommDeparture, frequency)) {
            atc->AddContactDeparture(frequency);
        } else {
            atc->AddTrmd();
        }
        atc->AddGddy();
        phase = 0;
        handedOff = 1;
        TransmitWaitAck();
        break;
    default:
        // Phases not listed above, 0 among them, belong to the ground steps here.
        if (ServesAsGround()) groundSteps.Step(*this, true);
        break;
    }
}

void CGoalTower::Update(float seconds)
{
    CFlightFollowing::Update(seconds);
    if (!atc) return;
    const int32_t value = atc->returnValue;
    if (value == 1) {
        phase = kHandoffGround;
        CVRKTime now;
        if (gSituation) gSituation->GetTimeOfDay(now);
        // The information letter follows the hour of the day: hour 0 gives A, hour 13 gives N.
        atc->atisCode = static_cast<char>('A' + now.hour);
    } else if (value == 2) {
        phase = 0;
    } else if (value != 0) {
        // Any nonzero result other than 1 and 2 is taken as a fresh approach request.
        atc->returnValue = 0;
        RequestApproach();
    }
    // The result is consumed here, so each outcome is acted on once.
    atc->returnValue = 0;
    // A request stays queued until there is room for the reply.
    if (!atc->pilotToController.IsEmpty() && !atc->controllerToPilot.IsFull()) {
        const STag tag = atc->pilotToController.PeekTag();
        // The taxi tags count as the tower's only when it serves as ground. This list must grow
        // with AnswerRequest, or a new tag would never reach it.
        const bool ours = tag == STag('rqto') || tag == STag('tapp') || tag == STag('tkof') ||
                          (ServesAsGround() && (tag == STag('rxir') || tag == STag('rxtt')));
        if (ours) {
            // The airplane calls again: it is the tower's once more.
            handedOff = 0;
            atc->pilotToController.Pop();
            AnswerRequest(tag);
        } else if (!subgoal) {
            // With no sub-goal to take it, an unknown message is reported and dropped so that it
            // cannot block the queue. While a sub-goal runs it is left in place.
            reportTowerCheck("0");
            atc->pilotToController.Pop();
        }
    }
    NagSquawk(seconds);
    if (subgoal || atc->controllerToPilot.IsFull()) return;
    StepPhase();
}

void CGoalTower::ShowMenu()
{
    if (IsATCWindowShown() || !atc) return;
    if (subgoal) {
        subgoal->ShowMenu();
        return;
    }
    const CVehicle* vehicle = atc->GetVehicle();
    // Without a vehicle the airplane counts as airborne. ReceiveMessage makes the same test and
    // reads choices by position, so the entries and its cases must keep the same order.
    const bool low = vehicle && vehicle->GetHeightAboveGround() < kLowMenuHeight;
    constexpr const char* kTitle = "<<1>> Tower";
    if (!low) OpenMenu(kTitle, {}, {"Request cross through airspace", "Request approach for landing"});
    else if (ServesAsGround())
        OpenMenu(kTitle, {},
            {"At the terminal.  Request taxi to runway", "At the runway.  Request taxi to terminal", "Radio check",
                "Altimeter setting", "Request takeoff clearance."});
    else OpenMenu(kTitle, {}, {"Request takeoff clearance."});
}

int CGoalTower::ReceiveMessage(int32_t id, int32_t group, EventMessage* message)
{
    // A running sub-goal sees the message first, as its menu is the one shown.
    if (subgoal && subgoal->ReceiveMessage(id, group, message)) return 1;
    int32_t choice = 0;
    if (!GetChoice(message, choice)) return 0;
    // This choice is consumed without sending anything.
    if (choice == -1) return 1;
    if (!atc || !IsClearAtAirplane()) return 0;
    const CVehicle* vehicle = atc->GetVehicle();
    const bool low = vehicle && vehicle->GetHeightAboveGround() < kLowMenuHeight;
    atc->PreparePilotMessage(atc->msg);
    if (!low) {
        if (choice == 1) atc->AddRqto();
        else if (choice == 2) atc->AddTapp();
        else return 0;
    } else if (ServesAsGround()) {
        switch (choice) {
        case 1: atc->AddRxir(); break;
        case 2: atc->AddRxtt(); break;
        case 3: atc->AddRdck(); break;
        case 4: atc->AddRalt(); break;
        case 5: atc->AddTkof(); break;
        default: return 0;
        }
    } else if (choice == 1) {
        atc->AddTkof();
    } else {
        return 0;
    }
    // Reached only for a choice that added a request; unknown numbers have returned 0 before this.
    TransmitPilotMessage();
    return 1;
}

// Takes the tags this class writes and passes the rest to the base class.
int CGoalTower::ReadTag(STag tag, CStream& stream)
{
    switch (tag.getCode()) {
    case 'timr': stream.ReadFloat(squawkTimer); break;
    case 'nagn': stream.ReadInt(squawkNagging); break;
    case 'hndo': stream.ReadInt(handedOff); break;
    case 'srvc': {
        // Read into a local so that a negative value is refused before it reaches serviceFlags.
        int32_t flags = 0;
        stream.ReadInt(flags);
        // Facility bits are never negative and always hold the tower's.
        if (flags < 0) VRK_RAISE_F(gMsgFileReadError, "Tower service flags %d are negative", flags);
        serviceFlags = flags | kCommTower;
        break;
    }
    default: return CFlightFollowing::ReadTag(tag, stream);
    }
    return kTagHandled;
}

// The base class's data goes first. Each tag needs a case in ReadTag that reads the same type, as
// squawkTimer is a float and the others are integers.
void CGoalTower::WriteTags(CStream& stream)
{
    CFlightFollowing::WriteTags(stream);
    stream.WriteTag('timr', "---- squawkTimer ----");
    stream.WriteFloat(squawkTimer);
    stream.WriteTag('nagn', "---- squawkNagging ----");
    stream.WriteInt(squawkNagging);
    stream.WriteTag('srvc', "---- serviceFlags ----");
    stream.WriteInt(serviceFlags);
    stream.WriteTag('hndo', "---- handedOff ----");
    stream.WriteInt(handedOff);
}
