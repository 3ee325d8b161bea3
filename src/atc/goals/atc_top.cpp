/*
 * Keeps a subscription served by spawning a service, running it as the sub-goal, and otherwise
 * waiting for the user. The service comes from a maker registered under the facility's type;
 * without one the root waits until ShowMenu leads to the service menu, and the user's choice sets
 * the service bits and leads back to spawning. The registry starts empty, so makers must be set
 * before the root's first update.
 */
#include "atc/goals/atc_top.h"

#include <map>
#include <string>
#include <vector>

#include "atc/atc_subscription.h"
#include "avionics/radio/radio.h"
#include "foundation/errors/vrk_exception.h"
#include "platform/assertion.h"
#include "scenery/navigation/comm.h"

namespace {

// The map is built at its first use, so makers may be registered during static initialisation in
// whatever order the files come.
std::map<int32_t, ATCServiceMaker>& atcServiceMakers()
{
    static std::map<int32_t, ATCServiceMaker> makers;
    return makers;
}

struct SATCServiceLine {
    int32_t bit;
    const char* label;
};

// The services the menu offers, in its order; ground is not offered.
constexpr SATCServiceLine kATCServiceLines[] = {
    {kCommTower, "Tower"},
    {kCommClearance, "Clearance Delivery"},
    {0x008, "Approach Control"},
    {0x010, "Departure Control"},
    {kCommFlightService, "Flight Service"},
    {kCommCenter, "Center"},
    {kCommATIS, "ATIS"},
    {kCommMulticom, "Multicom"},
};

void reportTopCheck(const char* check) { platform::checkFailed(check, ZAV_SOURCE_FILE, __LINE__); }

} // namespace

void setATCServiceMaker(int32_t typeBit, ATCServiceMaker maker)
{
    if (maker) atcServiceMakers()[typeBit] = maker;
    else atcServiceMakers().erase(typeBit);
}

ATCServiceMaker getATCServiceMaker(int32_t typeBit)
{
    const auto found = atcServiceMakers().find(typeBit);
    return found == atcServiceMakers().end() ? nullptr : found->second;
}

CGoalATCTop::CGoalATCTop() { phase = kSpawnService; }

CGoalATCTop::CGoalATCTop(CATCSubscription* subscription) { CGoalATCTop::Start(subscription); }

void CGoalATCTop::Start(CATCSubscription* subscription)
{
    CATCGoal::Start(subscription);
    phase = kSpawnService;
    serviceCount = 0;
    spawnFailed = false;
}

void CGoalATCTop::Bind(CATCSubscription* subscription)
{
    CATCGoal::Bind(subscription);
    if (phase == kUseService && !subgoal) {
        if (GetCount() > 0) {
            int32_t saved = 0;
            // Takes off the pair that SpawnService pushed. The next spawn pushes a new one, and
            // without this the stack would grow with such a restore.
            Pop(saved).reset();
        }
        phase = kSpawnService;
    }
}

const char* CGoalATCTop::GetPhaseText(int32_t value) const
{
    switch (value) {
    case kTuneToService: return "tune to service";
    case kUseService: return "use atc service";
    case kSpawnService: return "spawn atc service";
    case kChooseService: return "choose service";
    case kWaitForActivation: return "wait for activation";
    default: return CATCGoal::GetPhaseText(value);
    }
}

void CGoalATCTop::AnswerRadioCheck()
{
    // A full reply queue leaves the request where it is, so it is answered later and not lost.
    if (atc->pilotToController.IsEmpty() || atc->controllerToPilot.IsFull()) return;
    const STag tag = atc->pilotToController.PeekTag();
    if (tag == STag('ralt')) {
        atc->PrepareControllerMessage(atc->msg);
        atc->AddAltimeter();
    } else if (tag == STag('rdck')) {
        atc->PrepareControllerMessage(atc->msg);
        atc->AddLoudAndClear();
    } else {
        // Other requests stay at the head of the queue for the service below.
        return;
    }
    Say();
    atc->pilotToController.Pop();
}

void CGoalATCTop::SpawnService()
{
    const CComm* comm = atc->GetComm();
    if (!comm) {
        reportTopCheck("comm");
        phase = kWaitForActivation;
        return;
    }
    const int32_t type = comm->GetType();
    const ATCServiceMaker maker = getATCServiceMaker(type);
    // The type must match a key exactly. A facility with bits 0x008 and 0x010 asks for 0x018, and
    // unless a maker was set for that sum the root waits for a choice.
    if (!maker) {
        phase = kWaitForActivation;
        return;
    }
    std::unique_ptr<CATCGoal> service;
    try {
        atc->ChoosePilotSpeaker();
        service = maker(*atc);
    } catch (VRK_BasicException& failure) {
        // Reported once; the root waits with its stack as it was instead of
        // trying again every frame.
        if (!spawnFailed) platform::checkFailed(failure.getMessage(), ZAV_SOURCE_FILE, __LINE__);
        spawnFailed = true;
        phase = kWaitForActivation;
        return;
    }
    if (!service) {
        phase = kWaitForActivation;
        return;
    }
    spawnFailed = false;
    // The stack is touched only after the maker has succeeded. The pushed phase is kSpawnService,
    // so when the service ends, EndSubgoal resumes there and a new service is started.
    Push(kSpawnService, std::move(subgoal));
    subgoal = std::move(service);
    phase = kUseService;
}

void CGoalATCTop::OpenServiceMenu()
{
    // This runs at each update while the phase is kChooseService; the test keeps a second window
    // from opening over the first.
    if (IsATCWindowShown()) return;
    CRadio* radio = atc->GetRadio();
    // The phase stays, so the menu appears once the radio has power.
    if (!radio || !radio->IsPowered()) return;
    const int32_t type = atc->GetServiceBits();
    std::vector<std::string> labels;
    serviceCount = 0;
    for (const SATCServiceLine& line : kATCServiceLines) {
        if (!(type & line.bit) || serviceCount >= kMaxServices) continue;
        // Types and labels are filled in step: the second line shown is choice 2 and is found at
        // index 1.
        serviceTypes[static_cast<size_t>(serviceCount++)] = line.bit;
        labels.emplace_back(line.label);
    }
    if (labels.empty()) {
        reportTopCheck("labels.GetCount() > 0");
        phase = kWaitForActivation;
        return;
    }
    OpenMenu(nullptr, {}, labels);
}

void CGoalATCTop::Update(float seconds)
{
    if (!atc) return;
    // Goes before the base update, so that a radio check is off the queue before a service looks
    // at it; AnswerRequests could otherwise report and drop it.
    AnswerRadioCheck();
    CATCGoal::Update(seconds);
    // Follows the base update, so a service that ended there is replaced in the same update.
    if (phase == kSpawnService) SpawnService();
    if (phase == kChooseService) OpenServiceMenu();
}

void CGoalATCTop::ShowMenu()
{
    if (subgoal) {
        subgoal->ShowMenu();
        return;
    }
    if (phase == kWaitForActivation) phase = kChooseService;
}

int CGoalATCTop::ReceiveMessage(int32_t id, int32_t group, EventMessage* message)
{
    if (subgoal) return CATCGoal::ReceiveMessage(id, group, message);
    if (phase != kChooseService) return 0;
    int32_t choice = 0;
    if (!GetChoice(message, choice)) return 0;
    // -1 leaves the menu without a choice, and the root waits until ShowMenu is called again.
    if (choice == -1) {
        phase = kWaitForActivation;
        return 1;
    }
    if (choice < 1 || choice > serviceCount || !atc) return 0;
    atc->SetServiceBits(serviceTypes[static_cast<size_t>(choice - 1)]);
    phase = kSpawnService;
    // After a new choice, a failure to start may be reported again.
    spawnFailed = false;
    return 1;
}
