#include "avionics/radio/avionics_install.h"

#include <new>

#include "avionics/collins/collins_rtu.h"
#include "avionics/fms/fms_unit.h"
#include "avionics/glass/collins_ad.h"
#include "avionics/glass/collins_mnd.h"
#include "avionics/glass/collins_nd.h"
#include "avionics/glass/collins_pfd.h"
#include "avionics/map/vector_window.h"
#include "avionics/radar/weather_radar.h"
#include "avionics/radio/audio_panel.h"
#include "avionics/radio/auto_direction_finder.h"
#include "avionics/radio/comm_radio.h"
#include "avionics/radio/dme_panel.h"
#include "avionics/radio/kap140_radio.h"
#include "avionics/radio/kx155_radio.h"
#include "avionics/radio/nav_radio.h"
#include "avionics/radio/radio_hooks.h"
#include "avionics/radio/radio_manager.h"
#include "avionics/radio/radio_sound_links.h"
#include "avionics/radio/transponder.h"
#include "foundation/objects/event_message.h"
#include "foundation/objects/type_registry.h"
#include "sim/vehicle/vehicle.h"
#include "sim/vehicle/vehicle_equipment.h"
#include "sim/windows/window_classes.h"
#include "sound/voice/live_mic_transmit.h"

namespace {

CRadioManager& managerOf(CEquipment& item) { return static_cast<CRadioManager&>(item); }

// The radios go out of the entry as CRadio pointers; the systems hand theirs
// in as subsystems.
void* handOut(CRadio* radio) { return radio; }

CEquipment* createManager(CVehicle& vehicle, STag) { return new (std::nothrow) CRadioManager(&vehicle); }

// The vehicle has cloned its systems already: the copy lists the new
// vehicle's own radios.
CEquipment* cloneManager(const CEquipment& item, CVehicle& vehicle)
{
    CRadioManager* copy = static_cast<const CRadioManager&>(item).Clone();
    copy->Rebind(&vehicle);
    return copy;
}

void initializeManager(CEquipment& item) { managerOf(item).BindPending(); }
int32_t radioCount(CEquipment& item) { return managerOf(item).GetCount(); }
void* radioAt(CEquipment& item, int32_t index) { return handOut(managerOf(item).GetRadio(index)); }

void* radioOfKind(CEquipment& item, int32_t kind, int32_t unit)
{
    return handOut(managerOf(item).FindRadio(static_cast<uint32_t>(kind), unit));
}

void* firstRadioOfKind(CEquipment& item, int32_t kind)
{
    return handOut(managerOf(item).FindFirstRadio(static_cast<uint32_t>(kind)));
}

// The unit id tag travels in the hardware field.
void* radioAtAddress(CEquipment& item, uint32_t unit, uint32_t hardware, int)
{
    return handOut(managerOf(item).FindByUnitId(STag(hardware), static_cast<int32_t>(unit)));
}

void setATCListening(void* radio, int32_t on, int32_t)
{
    if (radio) radioOf(radio)->SetATCListening(on != 0);
}

// A 'setd' to a radio through the vehicle: its frequency.
void takeMessage(void* radio, EventMessage& message)
{
    double frequency = 0.0;
    if (radio && message.GetReal(frequency)) radioOf(radio)->SetFrequency(frequency);
}

void registerRadio(CEquipment& item, void* subsystem)
{
    if (auto* radio = dynamic_cast<CRadio*>(static_cast<CSubsystem*>(subsystem))) managerOf(item).AddRadio(radio);
}

CStreamableObject* createNavRadio() { return new (std::nothrow) CNavRadio; }
CStreamableObject* createRNavRadio() { return new (std::nothrow) CRNavRadio; }
CStreamableObject* createDirectionFinder() { return new (std::nothrow) CAutoDirectionFinder; }

// The communication side: transceivers, the audio panel and the KX 155.
CStreamableObject* createCommRadio() { return new (std::nothrow) CCommRadio; }
CStreamableObject* createHFCommRadio() { return new (std::nothrow) CHFCommRadio; }
CStreamableObject* createAudioPanel() { return new (std::nothrow) CAudioPanelRadio; }
CStreamableObject* createKX155() { return new (std::nothrow) CBKNavCommKX155Radio; }

// The transponders, the KAP 140 head and the DME heads.
CStreamableObject* createTransponder() { return new (std::nothrow) CTransponder; }
CStreamableObject* createKT76() { return new (std::nothrow) CBKXPDRKT76Radio; }
CStreamableObject* createKAP140() { return new (std::nothrow) CBKKAP140Radio; }
CStreamableObject* createDMEPanel() { return new (std::nothrow) CDMEPanel; }
CStreamableObject* createDME2Panel() { return new (std::nothrow) CDME2Panel; }
CStreamableObject* createNavigationDisplay() { return new (std::nothrow) CCollinsMND; }
CStreamableObject* createAltitudeDisplay() { return new (std::nothrow) CCollinsAD; }
CStreamableObject* createWeatherRadar() { return new (std::nothrow) CWeatherRadar; }
CStreamableObject* createFMS() { return new (std::nothrow) CFMSys; }

// The Collins glass displays.
CStreamableObject* createCollinsND() { return new (std::nothrow) CCollinsND; }
CStreamableObject* createCollinsPFD() { return new (std::nothrow) CCollinsPFD; }
CStreamableObject* createCollinsRTU() { return new (std::nothrow) CCollinsRTU; }

// ---- the information windows' frequencies: the band test and the tuning
bool radioAccepts(void* radio, double frequency) { return radio && radioOf(radio)->InRange(frequency); }

void tuneRadio(void* radio, double frequency, int32_t kind)
{
    if (!radio) return;
    switch (static_cast<uint32_t>(kind)) {
    case CRadio::kComm: radioOf(radio)->SetCommFrequency(frequency, 0); break;
    case CRadio::kNav: radioOf(radio)->SetNavFrequency(frequency, 0); break;
    case 0:
    case CRadio::kDirectionFinder: radioOf(radio)->SetFrequency(frequency); break;
    default: break;
    }
}
// ---- end of the information windows' frequencies

// ---- the radio exchange: the queues of a listening radio
bool hasOutgoing(void* radio) { return radio && !radioOf(radio)->GetSecondQueue().IsEmpty(); }

// The first incoming message's kind (its first phrase's tag) and the
// station it belongs to: its subscription id + 1, since ids start at 0 and
// station 0 means "not listening".
bool firstIncoming(void* radio, SRadioTransmission& first)
{
    if (!radio) return false;
    const CRadioTransmissionQueue& incoming = radioOf(radio)->GetQueue();
    const CRadioTransmission* oldest = incoming.Front();
    if (!oldest) return false;
    first.kind = incoming.PeekTag().getCode();
    first.station = oldest->atcID + 1;
    return true;
}

void dropIncoming(void* radio)
{
    if (radio) radioOf(radio)->GetQueue().Pop();
}
// ---- end of the radio exchange

// The audio panel's transmit control sends the microphone as live voice.
void startTransmitting() { startLiveMicTransmit(); }

} // namespace

void installAvionics()
{
    setTypeCreator('subs', 'navi', &createNavRadio);
    setTypeCreator('subs', 'rnav', &createRNavRadio);
    setTypeCreator('subs', 'adfr', &createDirectionFinder);

    setTypeCreator('subs', 'comm', &createCommRadio);
    setTypeCreator('subs', 'hifr', &createHFCommRadio);
    setTypeCreator('subs', 'adio', &createAudioPanel);
    setTypeCreator('subs', 'kx15', &createKX155);

    setTypeCreator('subs', 'xpdr', &createTransponder);
    setTypeCreator('subs', 'kt76', &createKT76);
    setTypeCreator('subs', 'ka14', &createKAP140);
    setTypeCreator('subs', 'dmep', &createDMEPanel);
    setTypeCreator('subs', 'dme2', &createDME2Panel);
    setTypeCreator('subs', 'wrdr', &createWeatherRadar);
    setTypeCreator('subs', 'ufms', &createFMS);

    setTypeCreator('subs', 'cmnd', &createNavigationDisplay);
    setTypeCreator('subs', 'cadd', &createAltitudeDisplay);

    setTypeCreator('subs', 'cnvd', &createCollinsND);
    setTypeCreator('subs', 'cpfd', &createCollinsPFD);
    setTypeCreator('subs', 'crtu', &createCollinsRTU);

    SRadioEntry& entry = gVehicleEquipmentHooks.radio;
    entry.create = &createManager;
    entry.clone = &cloneManager;
    entry.initialize = &initializeManager;
    entry.count = &radioCount;
    entry.radioAt = &radioAt;
    entry.get = &radioOfKind;
    entry.firstOfKind = &firstRadioOfKind;
    entry.find = &radioAtAddress;
    entry.set = &setATCListening;
    entry.takeMessage = &takeMessage;
    entry.registerRadio = &registerRadio;

    // ---- the information windows' frequencies
    entry.accepts = &radioAccepts;
    entry.tune = &tuneRadio;
    // ---- end of the information windows' frequencies
    entry.firstOutgoing = &hasOutgoing;
    entry.firstIncoming = &firstIncoming;
    entry.dropIncoming = &dropIncoming;

    gRadioSoundHooks.startLiveMicTransmit = &startTransmitting;
    gRadioSoundHooks.stopLiveMicTransmit = &stopLiveMicTransmit;
    // The vehicles' sounds hear the radios, and the radios the sound switches.
    installRadioSoundLinks();
    // The vector map window of the situation's key and of loaded situations.
    registerWindowClass(CVectorWindow::kWindowTag, &createVectorWindow);
}
