/*
 * Follows an airplane to the ground in three ways: a visual circuit, an instrument final and a
 * field without a controller. The two landing goals share one pattern on each update: take a
 * pilot's call from the queue, let checkLanded end the goal if the wheels are down, then move the
 * phase on. Claiming the runway decides between a clearance and a go-around or missed approach,
 * and clearedToLand keeps a final from repeating the clearance. The multicom goal gives no
 * instructions; it only claims or releases the runway as the pilot reports.
 */
#include "atc/services/landing.h"

#include <cmath>

#include "atc/atc_site.h"
#include "atc/atc_subscription.h"
#include "atc/services/ground_control.h"
#include "atc/goals/atc_top.h"
#include "foundation/errors/vrk_exception.h"
#include "foundation/streams/tagged_stream.h"
#include "platform/assertion.h"
#include "scenery/navigation/comm.h"
#include "scenery/airports/runway.h"
#include "sim/airplane/airplane.h"
#include "sim/vehicle/vehicle.h"

namespace {

void reportLandingCheck(const char* check) { platform::checkFailed(check, ZAV_SOURCE_FILE, __LINE__); }

// Feet along the active runway from its threshold, negative before it.
double feetFromThreshold(const CATCSubscription& atc)
{
    const CATCSite* site = atc.GetSite();
    const CVehicle* vehicle = atc.GetVehicle();
    CRunway* runway = site ? site->GetActiveRunway() : nullptr;
    const CRunwayEndData* end = site ? site->GetActiveRunwayEnd() : nullptr;
    // The caller acts on negative values only, so 0 for a missing runway or vehicle makes the
    // downwind leg wait.
    if (!runway || !end || !vehicle) return 0.0;
    return runway->GetLongitudinalOffset(vehicle->GetPosition(), *end);
}

// An airplane flown at the simple level has no wheels or hull that touch:
// it knows its own contact from its height, which the vehicle's answer
// leaves out.
bool touchesGround(const CVehicle& vehicle)
{
    // The cast away from const is there only to make the call; any state other than zero counts as
    // contact.
    if (const auto* airplane = dynamic_cast<const CAirplane*>(&vehicle))
        return const_cast<CAirplane*>(airplane)->GetGroundContactState() != 0;
    return vehicle.IsOnGround() != 0;
}

// 20 degrees off the centre line, 15 for the final check.
constexpr double kFinalConeTangent = 0.2679;

} // namespace

// True means the goal has just been ended, as a success or a failure, and the caller must do no
// more with it. False leaves it running.
bool checkLanded(CATCGoal& goal)
{
    CATCSubscription* atc = goal.atc;
    const CVehicle* vehicle = atc ? atc->GetVehicle() : nullptr;
    if (!vehicle || !touchesGround(*vehicle)) return false;
    // returnValue carries the outcome beside the goal's status: 1 for a landing on the airport, 2
    // for one elsewhere.
    if (atc->IsOnAirport()) {
        goal.status = CATCGoal::kStatusSuccess;
        atc->returnValue = 1;
        return true;
    }
    // A copilot flying the airplane finds its own way.
    if (vehicle->GetAIPilot()) return false;
    atc->PrepareControllerMessage(atc->msg);
    atc->AddTrmd();
    goal.Say();
    goal.status = CATCGoal::kStatusFailure;
    atc->returnValue = 2;
    return true;
}

// ---- VFR landing

void CGoalVFRLanding::Start(CATCSubscription* subscription)
{
    CATCGoal::Start(subscription);
    extendDownwindTimer = 0.0f;
    clearedToLand = 0;
}

const char* CGoalVFRLanding::GetPhaseText(int32_t value) const
{
    switch (value) {
    case kFlyToEntry: return "fly to entry point";
    case kDownwind: return "downwind";
    case kBase: return "base";
    case kFinal: return "final";
    case kExtendedDownwind: return "extended downwind";
    default: return CATCGoal::GetPhaseText(value);
    }
}

// Both callers claim the runway first; this method does not check it. The flag it sets stops the
// final phase from clearing the airplane a second time.
void CGoalVFRLanding::ClearToLand()
{
    atc->PrepareControllerMessage(atc->msg);
    atc->AddClnd();
    TransmitWaitAck();
    clearedToLand = 1;
}

void CGoalVFRLanding::Update(float seconds)
{
    CATCGoal::Update(seconds);
    // The base update comes first and may have ended the goal, as may a cancel from the menu, so
    // the status is tested before anything is said.
    if (!atc || status != kStatusRunning) return;
    if (!atc->pilotToController.IsEmpty() && !atc->controllerToPilot.IsFull()) {
        const STag tag = atc->pilotToController.PeekTag();
        // Each case pops its own tag instead of one pop before the switch, because some tags must
        // stay in the queue for others to read.
        switch (tag.getCode()) {
        case 'rvta':
            atc->pilotToController.Pop();
            atc->PrepareControllerMessage(atc->msg);
            atc->AddVectorsToAirport();
            TransmitWaitAck();
            break;
        // The letters mislead: 'trbs' starts the downwind phase and 'trdw' the base phase. The
        // menu agrees, with AddTrbs behind "Report entering downwind" and AddTrdw behind "Report
        // entering base".
        case 'trbs': atc->pilotToController.Pop(); phase = kDownwind; break;
        case 'trdw': atc->pilotToController.Pop(); phase = kBase; break;
        case 'trfn': atc->pilotToController.Pop(); phase = kFinal; break;
        case 'tapp': break;  // the tower's
        default:
            // While a subgoal runs, an unknown tag is left in the queue. Without one it is
            // reported and removed, or it would block the calls behind it.
            if (!subgoal) {
                reportLandingCheck("0");
                atc->pilotToController.Pop();
            }
            break;
        }
    }
    // Touchdown is tested before the queue, so a landing ends the goal even when there is no room
    // for another message.
    if (checkLanded(*this) || atc->controllerToPilot.IsFull()) return;
    switch (phase) {
    case kDownwind:
        // Nothing is decided until the airplane has passed the threshold on its way downwind: at
        // 1200 ft along the runway it waits, at -10 ft the runway is claimed.
        if (feetFromThreshold(*atc) >= 0.0) break;
        if (atc->ClaimRunway()) {
            phase = kBase;
            ClearToLand();
        } else {
            // The timer is cleared on entry so that each extension gets the full limit.
            extendDownwindTimer = 0.0f;
            atc->PrepareControllerMessage(atc->msg);
            atc->AddExtd();
            phase = kExtendedDownwind;
            TransmitWaitAck();
        }
        break;
    case kFinal:
        // The claim is made on every pass through this phase, not just the first, so a refusal
        // sends the airplane around even after it was cleared.
        if (atc->ClaimRunway()) {
            if (!clearedToLand) ClearToLand();
        } else {
            atc->PrepareControllerMessage(atc->msg);
            atc->AddGord();
            phase = kFlyToEntry;
            TransmitWaitAck();
        }
        break;
    case kExtendedDownwind:
        // The runway is not asked for again while the leg is extended. The phase ends by a
        // position report from the pilot or by this timer, which adds up the seconds of each
        // update.
        extendDownwindTimer += seconds;
        if (extendDownwindTimer > kExtendLimit) {
            atc->PrepareControllerMessage(atc->msg);
            atc->AddGord();
            // The switch has no step for this phase, so the goal waits for the pilot's next
            // position report.
            phase = kFlyToEntry;
            TransmitWaitAck();
        }
        break;
    default: break;
    }
}

void CGoalVFRLanding::ShowMenu()
{
    if (IsATCWindowShown() || !atc) return;
    if (subgoal) {
        subgoal->ShowMenu();
        return;
    }
    // The item order gives the numbers 1 to 5 used in ReceiveMessage; the last one, cancel, is
    // handled there apart from the radio calls.
    OpenMenu(nullptr, {},
        {"Report entering downwind", "Report entering base", "Report entering final", "Request vector to airport",
            "Cancel landing"});
}

int CGoalVFRLanding::ReceiveMessage(int32_t id, int32_t group, EventMessage* message)
{
    if (subgoal && subgoal->ReceiveMessage(id, group, message)) return 1;
    int32_t choice = 0;
    if (!GetChoice(message, choice)) return 0;
    if (choice == -1) return 1;
    if (!atc || choice < 1 || choice > 5) return 0;
    // Cancelling sends nothing, so it needs no clear frequency.
    if (choice == 5) {
        // Update sees the changed status and stops before reading calls or sending anything.
        status = kStatusFailure;
        return 1;
    }
    if (!IsClearAtAirplane()) return 0;
    atc->PreparePilotMessage(atc->msg);
    switch (choice) {
    case 1: atc->AddTrbs(); break;
    case 2: atc->AddTrdw(); break;
    case 3: atc->AddTrfn(); break;
    default: atc->AddRvta(); break;
    }
    TransmitPilotMessage();
    return 1;
}

int CGoalVFRLanding::ReadTag(STag tag, CStream& stream)
{
    switch (tag.getCode()) {
    case 'xtnd': stream.ReadFloat(extendDownwindTimer); break;
    case 'clrd': stream.ReadInt(clearedToLand); break;
    default: return CATCGoal::ReadTag(tag, stream);
    }
    return kTagHandled;
}

// ReadTag must take back the same two tags with the same types: a float for the timer and an
// integer for the flag.
void CGoalVFRLanding::WriteTags(CStream& stream)
{
    CATCGoal::WriteTags(stream);
    stream.WriteTag('xtnd', "---- extendDownwindTimer ----");
    stream.WriteFloat(extendDownwindTimer);
    stream.WriteTag('clrd', "---- clearedToLand ----");
    stream.WriteInt(clearedToLand);
}

// ---- IFR landing

void CGoalIFRLanding::Start(CATCSubscription* subscription)
{
    CATCGoal::Start(subscription);
    // Set after the base class has started, so this phase is the one that stands.
    phase = kOnFinal;
    clearedToLand = 0;
}

const char* CGoalIFRLanding::GetPhaseText(int32_t value) const
{
    switch (value) {
    case kOnFinal: return "on final";
    case kMissedApproach: return "missed approach";
    default: return CATCGoal::GetPhaseText(value);
    }
}

void CGoalIFRLanding::Update(float seconds)
{
    if (!atc) return;
    // Both distances are in statute miles, as the factor 5280 below shows. They are taken before
    // the base update, so the tests below use the position from before it ran.
    const double a = atc->AlongRunwayDistance();
    const double b = atc->CrossRunwayDistance();
    CATCGoal::Update(seconds);
    if (status != kStatusRunning) return;
    // No room for a reply is needed here, because cancelling only sets the phase; the message is
    // sent further down once there is room.
    if (!atc->pilotToController.IsEmpty()) {
        const STag tag = atc->pilotToController.PeekTag();
        if (tag == STag('cnap')) {
            phase = kMissedApproach;
            atc->pilotToController.Pop();
        } else if (!subgoal) {
            reportLandingCheck("0");
            atc->pilotToController.Pop();
        }
    }
    // Touchdown comes before the phase tests, so an airplane that cancels and lands in the same
    // update counts as landed and no missed approach is called.
    if (checkLanded(*this) || atc->controllerToPilot.IsFull()) return;
    if (phase == kOnFinal) {
        // Farther out than 8 miles or closer than half a mile, neither the cone nor the runway
        // claim is tested.
        if (a > 0.5 && a < 8.0) {
            // The cone is tested first, so an airplane outside it does not claim the runway. At 4
            // miles out, 1.0 mile to the side gives 0.25 and passes; 1.1 miles gives 0.275 and is
            // a missed approach.
            if (std::fabs(b / a) >= kFinalConeTangent || !atc->ClaimRunway()) {
                phase = kMissedApproach;
            } else if (!clearedToLand) {
                atc->PrepareControllerMessage(atc->msg);
                atc->AddClnd();
                TransmitWaitAck();
                clearedToLand = 1;
            }
        }
        // Drifting right past the threshold sends the airplane around; the
        // test keeps b's sign on purpose.
        if (a < 0.0 && b * 5280.0 > 200.0) phase = kMissedApproach;
    }
    // A separate test, not an else, so that a phase set just above or by the pilot's cancel is
    // acted on in this same update.
    if (phase == kMissedApproach) {
        // Leaving the phase at once keeps the message from being sent again on the next update.
        phase = kPhaseFail;
        atc->PrepareControllerMessage(atc->msg);
        atc->AddMiss();
        float frequency = 0.0f;
        // The approach frequency and the goodbye join the same message; without a frequency only
        // the missed approach is sent.
        if (findSiteFrequency(*atc, kCommApproach, frequency)) {
            atc->AddContactApproach(frequency);
            atc->AddGddy();
        }
        TransmitWaitAck();
    }
}

void CGoalIFRLanding::ShowMenu()
{
    if (IsATCWindowShown() || !atc) return;
    if (subgoal) {
        subgoal->ShowMenu();
        return;
    }
    OpenMenu(nullptr, {}, {"Cancel landing"});
}

int CGoalIFRLanding::ReceiveMessage(int32_t id, int32_t group, EventMessage* message)
{
    if (subgoal && subgoal->ReceiveMessage(id, group, message)) return 1;
    int32_t choice = 0;
    if (!GetChoice(message, choice)) return 0;
    if (choice == -1) return 1;
    // Unlike the visual landing, cancelling here is a radio call: it needs a clear frequency, and
    // the phase changes only when Update reads 'cnap'.
    if (!atc || choice != 1 || !IsClearAtAirplane()) return 0;
    atc->PreparePilotMessage(atc->msg);
    atc->AddCnap();
    TransmitPilotMessage();
    return 1;
}

int CGoalIFRLanding::ReadTag(STag tag, CStream& stream)
{
    if (tag == STag('clrd')) {
        stream.ReadInt(clearedToLand);
        return kTagHandled;
    }
    return CATCGoal::ReadTag(tag, stream);
}

void CGoalIFRLanding::WriteTags(CStream& stream)
{
    CATCGoal::WriteTags(stream);
    stream.WriteTag('clrd', "---- clearedToLand ----");
    stream.WriteInt(clearedToLand);
}

// ---- multicom

void CGoalMulticom::Update(float seconds)
{
    CATCGoal::Update(seconds);
    if (!atc || atc->pilotToController.IsEmpty() || atc->controllerToPilot.IsFull()) return;
    const STag tag = atc->pilotToController.PeekTag();
    // Every report is taken off the queue, and those not named below are dropped without a reply
    // or a check.
    atc->pilotToController.Pop();
    // Leaving the runway or the area gives up the claim. Taking the runway claims it, and the
    // result is ignored since no controller is there to refuse.
    if (tag == STag('dpta') || tag == STag('drtr')) atc->ReleaseRunway();
    else if (tag == STag('take')) (void)atc->ClaimRunway();
}

void CGoalMulticom::ShowMenu()
{
    if (IsATCWindowShown() || !atc) return;
    if (subgoal) {
        subgoal->ShowMenu();
        return;
    }
    // The items number the choices 1 to 7 in ReceiveMessage; the fifth must remain the departure
    // from the runway, which kDeparted names there.
    OpenMenu("<<1>> Multicom", {},
        {"Report entering downwind", "Report entering base", "Report entering final", "Report taking the runway",
            "Report departed active runway", "Report departing the area", "Report your position"});
}

int CGoalMulticom::ReceiveMessage(int32_t id, int32_t group, EventMessage* message)
{
    if (subgoal && subgoal->ReceiveMessage(id, group, message)) return 1;
    int32_t choice = 0;
    if (!GetChoice(message, choice)) return 0;
    if (choice == -1) return 1;
    if (!atc || choice < 1 || choice > 7) return 0;
    // Leaving the runway is reported at once, even over another call.
    constexpr int32_t kDeparted = 5;
    if (choice != kDeparted && !IsClearAtAirplane()) return 0;
    atc->PreparePilotMessage(atc->msg);
    switch (choice) {
    case 1: atc->AddTrbs(); break;
    case 2: atc->AddTrdw(); break;
    case 3: atc->AddTrfn(); break;
    case 4: atc->AddTake(); break;
    case kDeparted: atc->AddDrtr(); break;
    case 6: atc->AddDpta(); break;
    // The range test above leaves only choice 7, the position report, for this case.
    default: atc->AddRpps(); break;
    }
    TransmitPilotMessage();
    return 1;
}
