/*
 * Connects the ATC subsystem to the rest of the simulator through tables of function pointers.
 * installATC runs the installers of the subsystem's parts and then fills the hooks of the
 * situation, the radios, the windows and the vehicles with the small adapters defined before it.
 * The situation holds the frequency space and the ATC manager as plain void pointers, which the
 * adapters cast back. The create functions also publish the two as gFrequencySpectrum and
 * gATCManager, and the destroy functions clear those globals again. Adapters that work through a
 * global test it first and do nothing, or give a neutral answer, while it is null.
 */
#include "atc/atc_install.h"

#include <new>
#include <string>
#include <vector>

#include "atc/ai_goals/ai_goals_install.h"
#include "atc/atc_manager.h"
#include "atc/atc_site.h"
#include "atc/atc_subscription.h"
#include "atc/centers/center_database.h"
#include "atc/autopilot/autopilot_loops.h"
#include "atc/autopilot/autopilot_panel.h"
#include "atc/goals/goals_install.h"
#include "atc/pilot/pilot_install.h"
#include "atc/services/services_install.h"
#include "atc/phrases/phrases_install.h"
#include "atc/radio_transmission_list.h"
#include "atc/radio_window.h"
#include "atc/speech_recognition.h"
#include "atc/tune_to_atc.h"
#include "avionics/radio/radio.h"
#include "avionics/radio/radio_hooks.h"
#include "foundation/math/math_util.h"
#include "sim/situation.h"
#include "sim/situation_hooks.h"
#include "sim/situation_services.h"
#include "sim/vehicle/vehicle.h"
#include "sim/vehicle/vehicle_equipment.h"
#include "sim/windows/window_classes.h"

namespace {

// The cast is right only because createSpectrum hands out a CRadioTransmissionList pointer as the
// void pointer; a pointer to a base class put there instead could come back with a wrong address.
CRadioTransmissionList* spectrumOf(void* service) { return static_cast<CRadioTransmissionList*>(service); }
CRadioWindow* radioWindowOf(CFloatingWindow* window) { return dynamic_cast<CRadioWindow*>(window); }
const CRadioWindow* radioWindowOf(const CFloatingWindow* window) { return dynamic_cast<const CRadioWindow*>(window); }

// ---- the frequency space as the situation's service
void* createSpectrum()
{
    auto* spectrum = new (std::nothrow) CRadioTransmissionList;
    if (spectrum) gFrequencySpectrum = spectrum;
    return spectrum;
}

void destroySpectrum(void* service)
{
    // The global is cleared before the delete, so code that runs during the destruction finds no
    // frequency space instead of a half-destroyed one. The comparison keeps a list that was
    // created later as the current one.
    if (gFrequencySpectrum == service) gFrequencySpectrum = nullptr;
    delete spectrumOf(service);
}

void advanceSpectrum(void* service, float seconds) { spectrumOf(service)->Update(seconds); }

// ---- the radios' listeners
int32_t addListener(const char* name, CRadio& radio, float frequency, bool hearsLive, const SPosition& position,
    CRadioTransmissionQueue& queue)
{
    // -1 stands for no listener: removeListener ignores negative keys, and listenerKey gives the
    // same value when there is no subscription.
    if (!gFrequencySpectrum) return -1;
    return gFrequencySpectrum->TuneRadio(name, radio, frequency, hearsLive, position, queue);
}

void removeListener(int32_t key)
{
    if (gFrequencySpectrum && key >= 0) gFrequencySpectrum->Untune(key);
}

void forgetRadio(int32_t radioId)
{
    if (gFrequencySpectrum) gFrequencySpectrum->ForgetRadio(radioId);
}

// ---- the radio text window
CFloatingWindow* createRadioWindow(float frequency) { return new (std::nothrow) CRadioWindow(frequency); }

float radioWindowFrequency(const CFloatingWindow* window)
{
    const CRadioWindow* radio = radioWindowOf(window);
    return radio ? radio->GetFrequency() : 0.0f;
}

void showTransmission(CFloatingWindow* window, const CRadioTransmission& transmission)
{
    if (CRadioWindow* radio = radioWindowOf(window)) radio->AddTransmission(transmission);
}

void voiceStopped(CFloatingWindow* window)
{
    if (CRadioWindow* radio = radioWindowOf(window)) radio->CutNewestLine();
}

bool isRadioWindow(CFloatingWindow* window) { return radioWindowOf(window) != nullptr; }

void setRadioWindowIndex(CFloatingWindow* window, int32_t index)
{
    if (CRadioWindow* radio = radioWindowOf(window)) radio->SetRow(index);
}

// ---- the vehicles' radio exchange
// The listener the radio's subscription holds follows the vehicle.
void updateStation(void* radio, const SPosition& position)
{
    if (!gFrequencySpectrum || !radio || !gRadioATCHooks.listenerKey) return;
    const CATCSubscription* subscription = radioOf(radio)->GetSubscription();
    if (subscription) gFrequencySpectrum->MoveListener(gRadioATCHooks.listenerKey(subscription), position);
}

// The radio may send when no message on the frequency of its first
// outgoing one is on the air within range.
bool frequencyClear(void* radio, const SPosition& position)
{
    if (!gFrequencySpectrum || !radio) return false;
    const CRadioTransmission* first = radioOf(radio)->GetSecondQueue().Front();
    // A waiting message counts with the frequency stored in it, not with the radio's present one;
    // only an empty queue falls back to com frequency 0.
    const float frequency = first ? first->frequency : static_cast<float>(radioOf(radio)->GetCommFrequency(0));
    return gFrequencySpectrum->IsFrequencyClear(frequency, position);
}

// The first outgoing message leaves the queue before it goes on the air, so
// a message that fails is reported once, not every frame.
void sendFirst(void* radio)
{
    if (!gFrequencySpectrum || !radio) return;
    CRadioTransmissionQueue& outgoing = radioOf(radio)->GetSecondQueue();
    const CRadioTransmission* first = outgoing.Front();
    if (!first) return;
    // The pointer from Front refers to the message in the queue, so the message is copied before
    // Pop takes it out; Transmit then works on the copy.
    const CRadioTransmission message(*first);
    outgoing.Pop();
    gFrequencySpectrum->Transmit(message);
}

// ---- the ATC manager as the situation's service
CATCManager* managerOf(void* service) { return static_cast<CATCManager*>(service); }

void* createManager()
{
    auto* manager = new (std::nothrow) CATCManager;
    if (manager) gATCManager = manager;
    return manager;
}

void destroyManager(void* service)
{
    // Cleared ahead of the delete as for the frequency space: while the manager's destructor drops
    // its tuning and sites, the hooks that ask gATCManager already find none.
    if (gATCManager == service) gATCManager = nullptr;
    delete managerOf(service);
}

void advanceManager(void* service, float seconds) { managerOf(service)->Update(seconds); }

// Goes through the CATCManager type, so that the compiler can adjust the address on the way to the
// base class; casting the void pointer straight to CStreamableObject would skip that.
CStreamableObject* managerObject(void* service) { return managerOf(service); }
void resolveManager(void* service) { managerOf(service)->Resolve(); }

void restartManager(void* service) { managerOf(service)->EndTuneToATC(); }

// Com radio 1 of a player airplane; null otherwise.
CRadio* comRadioOne(CWorldObject* object)
{
    // dynamic_cast turns a null object into null, so callers may pass one. The gestalt test leaves
    // out vehicles that are not the user's.
    auto* vehicle = dynamic_cast<CVehicle*>(object);
    if (!vehicle || !vehicle->TestGestalt(kGestaltUserVehicle)) return nullptr;
    return static_cast<CRadio*>(vehicle->GetRadio(1, 1));
}

// The ATC key: the menu of the facility com 1 talks to, or tuning com 1
// when it talks to none. An AI pilot flying the airplane keeps the radio.
void openATCMenu(CWorldObject* object)
{
    CRadio* radio = comRadioOne(object);
    // comRadioOne gives a radio only for a CVehicle, which makes the static_cast valid; the radio
    // test must therefore stay first in the condition.
    if (!radio || !gATCManager || static_cast<CVehicle*>(object)->GetAIPilotObject()) return;
    // A subscription's menu belongs to its controller's goals.
    if (CATCSubscription* subscription = radio->GetSubscription()) {
        subscription->ShowMenu();
        return;
    }
    gATCManager->BeginTuneToATC(*radio, 1);
}

void autoTuneComm(CWorldObject* object)
{
    // Unlike openATCMenu, this asks for the tuning whether or not the radio has a subscription or
    // an AI pilot flies; BeginTuneToATC ignores the request while a tuning runs.
    CRadio* radio = comRadioOne(object);
    if (radio && gATCManager) gATCManager->BeginTuneToATC(*radio, 1);
}

void forgetObject(void* service, CWorldObject* object) { managerOf(service)->ForgetObject(object); }

// ---- the radios' sites and subscriptions
CATCSite* findSiteForComm(double, const CComm& comm)
{
    return gATCManager ? gATCManager->FindOrCreateSite(comm) : nullptr;
}

CATCSubscription* subscribe(CATCSite* site, CRadio& radio, const CComm& comm, float frequency)
{
    return site ? site->Subscribe(radio, comm, frequency) : nullptr;
}

void unsubscribe(CATCSite* site, CATCSubscription* subscription)
{
    if (site) site->Unsubscribe(subscription);
}

CATCSite* siteOf(const CATCSubscription* subscription) { return subscription ? subscription->GetSite() : nullptr; }
int32_t conversationState(const CATCSubscription* subscription) { return subscription ? subscription->vfr : 0; }
void setConversationState(CATCSubscription* subscription, int32_t state)
{
    if (subscription) subscription->vfr = state;
}
int32_t listenerKey(const CATCSubscription* subscription) { return subscription ? subscription->pilotListener : -1; }
void setListenerKey(CATCSubscription* subscription, int32_t key)
{
    if (subscription) subscription->pilotListener = key;
}
// 0x2FF covers bits 0 to 7 and bit 9, and one of them is enough: type 0x40 is handled, type 0x100
// alone is not, and 0x140 is again because of its 0x40 bit.
bool handlesCommType(int32_t type) { return (type & 0x2FF) != 0; }

// ---- the vehicles' side
// The subscription id + 1, so that 0 says "not listening".
int32_t listeningStation(void* radio)
{
    if (!radio) return 0;
    const CRadio& held = *radioOf(radio);
    const CATCSubscription* subscription = held.GetSubscription();
    // An unpowered radio counts as not listening even while it keeps its subscription. With id 0 a
    // powered radio reports 1.
    return held.IsPowered() && subscription ? subscription->GetId() + 1 : 0;
}

bool isDone(void* radio)
{
    if (!radio) return true;
    const CRadio& held = *radioOf(radio);
    const CRadioTransmission* oldest = held.GetQueue().Front();
    // Only the oldest received message is looked at. The radio is busy while that one still wants
    // a readback or while a voice plays; without a radio there is nothing to wait for.
    return (!oldest || !oldest->NeedsReadback()) && !held.IsVoicePlaying();
}

void unsubscribeRadio(void* radio)
{
    if (!radio) return;
    CRadio& held = *radioOf(radio);
    held.Unsubscribe();
    // The site deletes the subscription and makes the radio forget it.
    CATCSubscription* subscription = held.GetSubscription();
    // Whatever subscription the radio still holds after its own Unsubscribe is ended here: through
    // its site if it has one, else by the radio letting go of it.
    if (subscription && subscription->GetSite()) subscription->GetSite()->Unsubscribe(subscription);
    else if (subscription) held.ReleaseSubscription(subscription);
}

// The goal tree com radio 1 of the user's airplane talks through.
void drawUserGoals(int& x, int& y)
{
    CRadio* radio = gSituation ? comRadioOne(gSituation->FindControlled()) : nullptr;
    const CATCSubscription* subscription = radio ? radio->GetSubscription() : nullptr;
    if (!subscription) return;
    std::vector<std::string> lines;
    subscription->PrintGoals(lines);
    // The line is passed as an argument, not as the format, so a percent sign in it is printed as
    // it stands.
    for (const std::string& line : lines) PrintTextLine(&x, &y, "%s", line.c_str());
}

void drawSites(int& x, int& y)
{
    if (!gATCManager) return;
    drawUserGoals(x, y);
    const std::string text = gATCManager->PrintSites();
    size_t start = 0;
    // When the text ends in a line feed, start equals the size after the last line and no empty
    // line is drawn: for "a\nb\n" start goes 0, 2, 4 and the loop stops. Text without a final line
    // feed leaves by the break.
    while (start < text.size()) {
        const size_t end = text.find('\n', start);
        const std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        PrintTextLine(&x, &y, "%s", line.c_str());
        if (end == std::string::npos) break;
        start = end + 1;
    }
}

} // namespace

void installATC()
{
    // The program's speech manager is current before any window listens.
    (void)programSpeechRecognitionManager();
    installPhrases();
    installAutopilotLoops();
    installAutopilotPanels();
    installATCGoals();
    installATCServices();
    installAIGoals();
    installPilotGoals();

    SSituationService& spectrum = gSituationServiceHooks[ESituationService::kFrequencySpectrum];
    spectrum.create = &createSpectrum;
    spectrum.destroy = &destroySpectrum;
    gSituationHooks.advanceSpectrum = &advanceSpectrum;

    SSituationService& atc = gSituationServiceHooks[ESituationService::kATC];
    atc.create = &createManager;
    atc.destroy = &destroyManager;
    atc.forgetObject = &forgetObject;
    gSituationHooks.advanceATC = &advanceManager;
    gSituationHooks.restartATC = &restartManager;
    gSituationHooks.atcObject = &managerObject;
    gSituationHooks.resolveATC = &resolveManager;
    gSituationHooks.openATCMenu = &openATCMenu;
    gSituationHooks.autoTuneComm = &autoTuneComm;

    SRadioATCHooks& radios = gRadioATCHooks;
    radios.findSiteForComm = &findSiteForComm;
    radios.subscribe = &subscribe;
    radios.unsubscribe = &unsubscribe;
    radios.siteOf = &siteOf;
    radios.conversationState = &conversationState;
    radios.setConversationState = &setConversationState;
    radios.listenerKey = &listenerKey;
    radios.setListenerKey = &setListenerKey;
    radios.handlesCommType = &handlesCommType;
    radios.findCenterRegion = &findCenterRegion;
    radios.addListener = &addListener;
    radios.removeListener = &removeListener;
    radios.forgetRadio = &forgetRadio;
    radios.createWindow = &createRadioWindow;
    radios.windowFrequency = &radioWindowFrequency;
    radios.showTransmission = &showTransmission;
    radios.voiceStopped = &voiceStopped;

    gWindowClassHooks.isRadioWindow = &isRadioWindow;
    gWindowClassHooks.setRadioWindowIndex = &setRadioWindowIndex;

    SVehicleATCHooks& exchange = gVehicleEquipmentHooks.atc;
    exchange.updateStation = &updateStation;
    // Despite the hook's name, the answer is whether the frequency is free within range of the
    // position, not whether a station is in reach.
    exchange.inRange = &frequencyClear;
    exchange.send = &sendFirst;
    exchange.drawText = &drawSites;
    exchange.unsubscribe = &unsubscribeRadio;
    gVehicleEquipmentHooks.radio.listeningStation = &listeningStation;
    gVehicleEquipmentHooks.radio.isDone = &isDone;
}
