#pragma once
// What the radios use of the subsystems above them. ATC (its sites, the
// frequency spectrum and the scrolling text window) stands above the
// avionics, so its operations come through gRadioATCHooks, which the ATC
// manager fills; while they are unset there is no centre region and no
// site, and a radio chooses its comm but never subscribes.
//
// The live microphone, the radio-sound switch and the vehicle's marker
// tones come through gRadioSoundHooks: installAvionics fills the live
// microphone, the vehicle's sounds fill the rest; unset, the radio voice
// counts as switched on and the tones do nothing.
#include <cstdint>

#include "foundation/geodesy/position.h"

class CATCSite;
class CATCSubscription;
class CComm;
class CFloatingWindow;
class CRadio;
class CRadioTransmission;
class CRadioTransmissionQueue;
class CVehicle;
class VRKStr;

struct SRadioATCHooks {
    // The centre region holding a place (degrees, north and east positive,
    // the longitude in -180..180): its frequency (MHz) and name. False
    // outside every region.
    bool (*findCenterRegion)(double latitude, double longitude, float& frequency, VRKStr& name) = nullptr;
    // Whether the ATC manager answers comms of the type; unset, the
    // manager's own rule (type AND 0x2FF) holds.
    bool (*handlesCommType)(int32_t type) = nullptr;
    CATCSite* (*findSiteForComm)(double frequency, const CComm& comm) = nullptr;
    // A radio already subscribed at the site (the same radio id) gets its
    // subscription back, brought up to the comm and frequency.
    CATCSubscription* (*subscribe)(CATCSite* site, CRadio& radio, const CComm& comm, float frequency) = nullptr;
    // Removes the listeners, calls the radio's ReleaseSubscription and
    // deletes the subscription.
    void (*unsubscribe)(CATCSite* site, CATCSubscription* subscription) = nullptr;
    // The subscription's site, its conversation state and its listener key.
    CATCSite* (*siteOf)(const CATCSubscription* subscription) = nullptr;
    int32_t (*conversationState)(const CATCSubscription* subscription) = nullptr;
    void (*setConversationState)(CATCSubscription* subscription, int32_t state) = nullptr;
    // The listener number of the frequency space the subscription holds for
    // its radio; -1 when none.
    int32_t (*listenerKey)(const CATCSubscription* subscription) = nullptr;
    void (*setListenerKey)(CATCSubscription* subscription, int32_t key) = nullptr;
    // The frequency space: messages addressed to the listener are pushed
    // into the queue until the listener is removed. `hearsLive` is set for
    // the user's radios, which play what they hear and must be in range.
    // Returns the listener number (-1 when none was made).
    int32_t (*addListener)(const char* name, CRadio& radio, float frequency, bool hearsLive,
        const SPosition& position, CRadioTransmissionQueue& queue) = nullptr;
    void (*removeListener)(int32_t key) = nullptr;
    // A radio that goes: every listener of that radio id is dropped.
    void (*forgetRadio)(int32_t radioId) = nullptr;
    // The scrolling text window of ATC transmissions (tag 'radw' family):
    // a new one for a frequency, its frequency, a transmission to show, and
    // the end of the voice.
    CFloatingWindow* (*createWindow)(float frequency) = nullptr;
    float (*windowFrequency)(const CFloatingWindow* window) = nullptr;
    void (*showTransmission)(CFloatingWindow* window, const CRadioTransmission& transmission) = nullptr;
    void (*voiceStopped)(CFloatingWindow* window) = nullptr;
};
extern SRadioATCHooks gRadioATCHooks;

struct SRadioSoundHooks {
    // Whether radio voices are switched on.
    bool (*isRadioSoundOn)() = nullptr;
    void (*startLiveMicTransmit)() = nullptr;
    void (*stopLiveMicTransmit)() = nullptr;
    // The vehicle's sound effects start or stop a named tone ("outr",
    // "midl", "innr").
    void (*startTone)(CVehicle& vehicle, const char* name) = nullptr;
    void (*stopTone)(CVehicle& vehicle, const char* name) = nullptr;
};
extern SRadioSoundHooks gRadioSoundHooks;
