#include "atc/atc_install.h"

#include <new>

#include "atc/phrases/phrases_install.h"
#include "atc/radio_transmission_list.h"
#include "atc/radio_window.h"
#include "atc/speech_recognition.h"
#include "avionics/radio/radio.h"
#include "avionics/radio/radio_hooks.h"
#include "sim/situation_hooks.h"
#include "sim/situation_services.h"
#include "sim/vehicle/vehicle_equipment.h"
#include "sim/windows/window_classes.h"

namespace {

CRadioTransmissionList* spectrumOf(void* service) { return static_cast<CRadioTransmissionList*>(service); }
CRadio* radioOf(void* radio) { return static_cast<CRadio*>(radio); }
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
    if (gFrequencySpectrum == service) gFrequencySpectrum = nullptr;
    delete spectrumOf(service);
}

void advanceSpectrum(void* service, float seconds) { spectrumOf(service)->Update(seconds); }

// ---- the radios' listeners
int32_t addListener(const char* name, CRadio& radio, float frequency, bool hearsLive, const SPosition& position,
    CRadioTransmissionQueue& queue)
{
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
    const CRadioTransmission message(*first);
    outgoing.Pop();
    gFrequencySpectrum->Transmit(message);
}

} // namespace

void installATC()
{
    // The program's speech manager is current before any window listens.
    (void)programSpeechRecognitionManager();
    installPhrases();

    SSituationService& spectrum = gSituationServiceHooks[ESituationService::kFrequencySpectrum];
    spectrum.create = &createSpectrum;
    spectrum.destroy = &destroySpectrum;
    gSituationHooks.advanceSpectrum = &advanceSpectrum;

    SRadioATCHooks& radios = gRadioATCHooks;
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
    exchange.inRange = &frequencyClear;
    exchange.send = &sendFirst;
}
