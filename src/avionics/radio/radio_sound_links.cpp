/*
 * Joins radios and vehicle sounds through two tables of function pointers, so that neither side
 * calls the other directly. One table lets the cockpit sounds ask about voices, panel switches,
 * frequencies and station idents; the other lets the radios ask for the sound switch and start or
 * stop tones. The answers are worked out afresh at each call, and nothing is stored here.
 * installRadioSoundLinks has to run before either table gives these answers.
 */
#include "avionics/radio/radio_sound_links.h"

#include <cstring>

#include "avionics/radio/audio_panel.h"
#include "avionics/radio/radio.h"
#include "avionics/radio/radio_hooks.h"
#include "avionics/radio/radio_manager.h"
#include "scenery/navigation/navaid.h"
#include "sim/vehicle/vehicle.h"
#include "sound/library/engine_sfx_manager.h"
#include "sound/vehicle/vehicle_sfx.h"

namespace {

using Hooks = SVehicleRadioSoundHooks;

bool isTransmissionPlaying(CVehicle& vehicle)
{
    const auto* radios = dynamic_cast<CRadioManager*>(vehicle.GetRadioManager());
    if (!radios) return false;
    for (int32_t i = 1; i <= radios->GetCount(); ++i)
        if (const CRadio* radio = radios->GetRadio(i); radio && radio->IsVoicePlaying()) return true;
    return false;
}

// A radio that is not an audio panel answers false for every switch. The ADF and marker cases each
// join two switches, so either one is enough.
bool isSwitchOn(void* audioPanel, int32_t which)
{
    const auto* panel = dynamic_cast<const CAudioPanelRadio*>(radioOf(audioPanel));
    if (!panel) return false;
    switch (which) {
    case Hooks::kNav1Audio: return panel->IsNav1();
    case Hooks::kNav2Audio: return panel->IsNav2();
    case Hooks::kCom1Audio: return panel->IsCom1();
    case Hooks::kCom2Audio: return panel->IsCom2();
    case Hooks::kAdfAudio: return panel->IsAdf1() || panel->IsAdf2();
    case Hooks::kMarkerAudio: return panel->IsMkr1() || panel->IsMkr2();
    case Hooks::kOuterLamp: return panel->IsOuterLamp();
    case Hooks::kMiddleLamp: return panel->IsMiddleLamp();
    case Hooks::kInnerLamp: return panel->IsInnerLamp();
    default: return false;
    }
}

float markerVolume(void* audioPanel)
{
    // The panel's volumes: speaker, marker, ...
    constexpr int32_t kMarkerVolume = 1;
    const auto* panel = dynamic_cast<const CAudioPanelRadio*>(radioOf(audioPanel));
    // Without an audio panel the volume is 1.0 and not 0, although isSwitchOn answers false in the
    // same case.
    return panel ? panel->GetVolume(kMarkerVolume) : 1.0f;
}

double activeFrequency(void* radio) { return radio ? radioOf(radio)->GetCommFrequency(0) : 0.0; }

// The ident is written only when the result is true; without a radio or a navaid the caller's
// string stays untouched.
bool stationIdent(void* radio, VRKStr& ident)
{
    const CNavaid* navaid = radio ? AsNavaid(radioOf(radio)->GetStation()) : nullptr;
    if (!navaid) return false;
    ident = navaid->GetIdentifier();
    return true;
}

CVehicleSfx* soundOf(CVehicle& vehicle) { return dynamic_cast<CVehicleSfx*>(vehicle.GetSoundEffects()); }

// A tone's name is its event's four characters.
bool toneEvent(const char* name, STag& event)
{
    // The length must be exactly four: "outr" becomes an event, while a shorter or longer name is
    // refused and no tone is played or stopped.
    if (!name || std::strlen(name) != 4) return false;
    event = STag::fromChars(name);
    return true;
}

void startTone(CVehicle& vehicle, const char* name)
{
    STag event;
    if (CVehicleSfx* sound = soundOf(vehicle); sound && toneEvent(name, event)) sound->PlayEvent(event, 0);
}

void stopTone(CVehicle& vehicle, const char* name)
{
    STag event;
    if (CVehicleSfx* sound = soundOf(vehicle); sound && toneEvent(name, event)) sound->StopEvent(event);
}

} // namespace

void installRadioSoundLinks()
{
    gVehicleRadioSoundHooks.isTransmissionPlaying = &isTransmissionPlaying;
    gVehicleRadioSoundHooks.isSwitchOn = &isSwitchOn;
    gVehicleRadioSoundHooks.markerVolume = &markerVolume;
    gVehicleRadioSoundHooks.activeFrequency = &activeFrequency;
    gVehicleRadioSoundHooks.stationIdent = &stationIdent;
    // gSfxManager is read at each call and not captured here, so a manager created or replaced
    // later is the one asked.
    gRadioSoundHooks.isRadioSoundOn = [] { return gSfxManager->IsRadioSoundOn(0); };
    gRadioSoundHooks.startTone = &startTone;
    gRadioSoundHooks.stopTone = &stopTone;
}
