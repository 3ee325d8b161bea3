#pragma once
// The frequency space: the simulated radio medium of one running situation.
// It knows every transmission on the air and every listener tuned to a
// frequency, decides who hears what, and delivers each finished transmission
// to its addressee's queue. Listeners are the radios of airplanes and the
// controller side of the ATC subscriptions; all of it runs in the
// situation's frame.
//
// Listeners carry numbers from 0 in each frequency space, never reused.
// A radio listener keeps its radio's id: a radio is found again by that id,
// and a radio that goes drops its listeners (ForgetRadio), so no listener
// outlives its radio.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/geodesy/position.h"

class CRadio;
class CRadioTransmission;
class CRadioTransmissionQueue;

// One listener of the frequency space.
struct SListener {
    std::string name;             // in the log: a call sign or a facility
    const void* owner = nullptr;  // what tuned it (a controller listener's subscription)
    int32_t radioId = -1;         // the radio's id; -1 for a controller
    CRadio* radio = nullptr;      // null for a controller
    SPosition position;
    int32_t hearsLive = 0;  // 1: plays what it hears and must be in range to get it
    float tunedFrequency = 0.0f;
    CRadioTransmissionQueue* queue = nullptr;  // where messages addressed to it go
    int32_t number = -1;
};

class CRadioTransmissionList {
public:
    // Transmitter and listener hear each other closer than 150 statute miles.
    static constexpr double kRadioRangeFeet = 792000.0;

    CRadioTransmissionList();
    // The listeners, then the transmissions on the air.
    ~CRadioTransmissionList();
    CRadioTransmissionList(const CRadioTransmissionList&) = delete;
    CRadioTransmissionList& operator=(const CRadioTransmissionList&) = delete;

    // A radio tuned to an ATC frequency: its listener number. The radio's
    // listener on the same frequency is kept; on another it is untuned and
    // replaced. A radio that hears live starts playing the nearest message
    // already on the air.
    int32_t TuneRadio(const char* name, CRadio& radio, float frequency, bool hearsLive, const SPosition& position,
        CRadioTransmissionQueue& queue);
    // The controller side of a subscription: the same, found by its owner.
    int32_t TuneListener(const char* name, const void* owner, float frequency, const SPosition& position,
        CRadioTransmissionQueue& queue);
    // A number that no listener has does nothing.
    void MoveListener(int32_t number, const SPosition& position);
    void Untune(int32_t number);
    // Every listener of a radio that goes, without touching the radio.
    void ForgetRadio(int32_t radioId);
    // No transmission on the air has exactly this frequency within range.
    bool IsFrequencyClear(float frequency, const SPosition& position) const;
    // Puts a copy on the air with its timer at 0 and its duration measured
    // (which raises the wave errors before anything goes on the air). A
    // message without frequency or sender is reported and stays off the air.
    void Transmit(const CRadioTransmission& transmission);
    // The nearest transmission in range on exactly this frequency (the first
    // of equally near ones), its distance stored in it; null when none.
    CRadioTransmission* FindNearest(float frequency, const SPosition& position);
    // Advances every transmission by the frame time and delivers those whose
    // timer passed their duration.
    void Update(float seconds);

    // For the tests and the information text.
    int32_t GetListenerCount() const { return static_cast<int32_t>(listeners.size()); }
    const SListener* FindListener(int32_t number) const;
    int32_t GetTransmissionCount() const { return static_cast<int32_t>(onAir.size()); }
    const CRadioTransmission* GetTransmission(int32_t index) const;

private:
    SListener* ListenerOf(int32_t number) const;
    // A new listener with the next number, appended to the list.
    SListener& NewListener();
    // Takes the listener off the list: its messages on the air go to nobody.
    void DropListener(SListener& listener);

    // On the air, in the order they started.
    std::vector<std::unique_ptr<CRadioTransmission>> onAir;
    // In list order.
    std::vector<std::unique_ptr<SListener>> listeners;
    // By number: the listener, or null once it is untuned.
    std::vector<SListener*> byNumber;
};

// The frequency space of the running situation; null while there is none.
extern CRadioTransmissionList* gFrequencySpectrum;
// Told once of each transmission the user's radios start to play: what the
// pilot hears (a flight prints it). Unset: nobody is told.
extern std::function<void(const CRadioTransmission& heard)> gUserHearsTransmission;
