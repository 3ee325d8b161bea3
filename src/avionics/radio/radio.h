#pragma once
// CRadio: the base of every radio of an aircraft (navigation and
// communication receivers, transponder, direction finder, audio panel, the
// model radios and the GPS). A radio is a dependent subsystem: the vehicle's
// systems create it from its type tag, read its band and seek increment from
// the vehicle file and its tuned frequency from a situation. The base holds
// the tuned frequency with its band, the station the radio receives with the
// records of its runway, and the frequency arithmetic of the knobs; it tunes
// nothing itself (SetFrequency returns 0), every concrete radio does.
//
// Kind bits say what a radio is: 1 communication, 2 navigation, 4 area
// navigation, 8 transponder, 32 GPS, 64 direction finder, 128 audio panel,
// 256 HF communication. Frequencies are MHz for VHF radios and kHz for the
// direction finder and the HF radio.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "avionics/radio/radio_transmission.h"
#include "systems/network/dependent.h"

class CBasicNavaid;
class CComm;
class CILS;
class CNavaid;
class CATCSubscription;
class CFloatingWindow;
class VRKStr;

// The station itself when it is an ILS ('nils'), else null.
CILS* AsILS(CBasicNavaid* station);
const CILS* AsILS(const CBasicNavaid* station);
// The station itself when it is a navaid ('naid'), else null.
CNavaid* AsNavaid(CBasicNavaid* station);

// Whether a station found again is another one than the one held: another
// kind of object, key, type or frequency.
bool isOtherStation(const CBasicNavaid& found, const CBasicNavaid& held);

// A frequency in whole kHz, truncated. A product a hair below a whole kHz
// (130.2 x 1000 = 130199.99999999999) counts as that kHz: a knob that adds
// 25 kHz to 130.200 must give 130.225, not 130.224.
double wholeKilohertz(double frequency);

// The MHz knob: one MHz up (direction 1) or down (-1); past the band's end
// the MHz wraps by the span with its fraction kept (136.5 up in 118.000 to
// 136.975 is 118.5).
double stepWholeMHz(double value, int32_t direction, double low, double high, double span);

// A read-out of one number with a printf format ("%.2f", "%07.1f").
void formatRadioText(VRKStr& out, const char* format, double value);

class CRadio : public CDependent {
public:
    // Kind bits.
    static constexpr uint32_t kComm = 1;
    static constexpr uint32_t kNav = 2;
    static constexpr uint32_t kAreaNav = 4;
    static constexpr uint32_t kTransponder = 8;
    static constexpr uint32_t kGPS = 32;
    static constexpr uint32_t kDirectionFinder = 64;
    static constexpr uint32_t kAudioPanel = 128;
    static constexpr uint32_t kHFComm = 256;
    // The MHz knobs wrap round the VHF bands: 136 to 118, 117 to 108.
    static constexpr double kCommMHzWrap = 18.0;
    static constexpr double kNavMHzWrap = 9.0;
    // State bit 0: every display shows its test pattern.
    static constexpr uint32_t kTestBit = 1;

    CRadio(CVehicle* vehicle, STag type);
    ~CRadio() override;
    CRadio(const CRadio&) = delete;
    // The dependent, the frequency and band, the seek increment, the owner
    // and clones of the station records; not the ATC state, the voice, the
    // kind or the state bits.
    CRadio& operator=(const CRadio& other);

    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;
    // Re-tunes a frequency read from a stream, so the station is found.
    void Initialize() override;
    CSubsystem* Clone() override;
    // Taken when the group is the unit id and the unit 0 or this one; the
    // hardware field is not tested. 'tune', 'lfrq', 'hfrq', 'sinc', 'test'.
    int ReceiveMessage(int32_t id, int32_t group, EventMessage* message) override;

    virtual CBasicNavaid* GetStation() const { return station.get(); }
    virtual CILS* GetStationILS() const { return stationILS; }
    virtual CILS* GetILSRecord() const { return ilsRecord.get(); }
    virtual CComm* GetComm() const { return atcComm.get(); }
    // Kinds 2048, 1024, 512 and 256 (outer, middle, inner marker, fourth).
    virtual void GetBeaconRecords(CILS** first, CILS** second, CILS** third, CILS** fourth) const;
    virtual bool IsPowered() const { return circuitState != 0; }
    // Returns the frequency tuned, 0 when nothing was tuned; the base tunes
    // nothing.
    virtual double SetFrequency(double frequency);
    // The next frequency upward on which SetFrequency finds something, 0
    // after a whole lap without (the radio then stays on the last tried).
    virtual double SeekUp();
    virtual void PushToTalk(int32_t pressed);
    virtual STag GetTypeTag() const { return STag(); }
    virtual uint32_t GetFlags() const { return kindBits; }
    virtual bool HasFlags(uint32_t mask) const { return (kindBits & mask) != 0; }
    // The circuit's frequency stays reachable beside the tuned ones.
    using CDependent::GetFrequency;
    virtual double GetFrequency(int32_t which) const;
    virtual void GetFrequencyText(VRKStr& out, int32_t which) const;
    virtual bool IsTunedTo(double value) const { return tunedFrequency == value && station != nullptr; }
    virtual bool HasStation() const { return station != nullptr; }
    // A step of 0 is the seek increment; past the band's end the low end
    // (resp. the high end), the overshoot dropped. Returns the frequency.
    virtual double StepUp(double step);
    virtual double StepDown(double step);
    virtual void DigitUp10000();
    virtual void DigitDown10000();
    virtual void DigitUp1000();
    virtual void DigitDown1000();
    virtual void DigitUp100();
    virtual void DigitDown100();
    virtual void DigitUp10();
    virtual void DigitDown10();
    virtual void DigitUp1();
    virtual void DigitDown1();
    virtual void FractionUp();
    virtual void FractionDown();
    virtual double GetLowLimit() const { return lowLimit; }
    virtual double GetHighLimit() const { return highLimit; }
    virtual bool InRange(double value) const { return lowLimit <= value && value <= highLimit; }
    virtual bool IsTunable() const { return true; }
    virtual bool IsReceiver() const { return true; }
    virtual void SetNavFrequency(double frequency, int32_t which);
    virtual double GetNavFrequency(int32_t which) const;
    virtual void GetNavFrequencyText(VRKStr& out, int32_t which) const;
    virtual void NavMHzUp(int32_t which);
    virtual void NavMHzDown(int32_t which);
    virtual void NavKHzUp(int32_t which);
    virtual void NavKHzDown(int32_t which);
    virtual void SwapNav();
    // A communication radio (kind 1, selector 0) tunes the frequency, then
    // the ATC side when the frequency changed or no subscription is held
    // (with the given comm, or the one found on the frequency).
    virtual void SetCommFrequencyWithComm(double frequency, CComm* comm, int32_t which);
    virtual void SetCommFrequency(double frequency, int32_t which);
    // The transmission's wave files joined into one voice, played from the
    // point the transmission has reached (nothing when it is past its end).
    virtual void PlayTransmission(CRadioTransmission* transmission);
    // The unspoken rest of the transmission's text into the ATC text window.
    virtual void ShowTransmissionText(CRadioTransmission* transmission);
    virtual void StopVoice();
    virtual double GetCommFrequency(int32_t which) const;
    virtual void GetCommFrequencyText(VRKStr& out, int32_t which) const;
    virtual void CommMHzUp(int32_t which);
    virtual void CommMHzDown(int32_t which);
    virtual void CommKHzUp(int32_t which);
    virtual void CommKHzDown(int32_t which);
    virtual void SwapComm();
    virtual void ToggleSpacing();
    virtual CATCSubscription* GetSubscription() const { return subscription; }
    virtual int32_t GetRadioId() const { return radioId; }
    virtual void ReleaseSubscription(CATCSubscription* held);
    // A subscription restored from a saved situation becomes this radio's
    // (its site keeps owning it) as a tuned one would: the radio takes the
    // facility given (else chooses the comm of its frequency as TuneATC
    // does) and listens on its frequency. False, the subscription not
    // taken, without a facility that ATC serves.
    virtual bool AdoptSubscription(CATCSubscription* restored, const CComm* facility);
    virtual void SetTest(bool on);
    virtual bool IsTest() const { return (stateBits & kTestBit) != 0; }
    virtual void SetATCListening(bool on);
    virtual bool IsVoicePlaying() const;
    // One decimal digit of value at place (1, 10, ... 10000) one up (resp.
    // down), wrapping among the digits that keep the value in [low, high];
    // the other digits and the fraction stay. Unchanged when no digit fits.
    virtual double IncrementDigit(double value, int32_t place, double low, double high) const;
    virtual double DecrementDigit(double value, int32_t place, double low, double high) const;
    // The kHz within the MHz stepped, wrapping inside the MHz: 118.975 up
    // by 0.025 is 118.000.
    virtual double FractionStepUp(double value, double step) const;
    virtual double FractionStepDown(double value, double step) const;
    // The seek increment stepped; a transponder steps its code with it.
    virtual double FractionSeekUp() { return FractionUpBySeek(seekIncrement); }
    virtual double FractionUpBySeek(double value) const { return FractionStepUp(value, seekIncrement); }
    virtual double FractionSeekDown() { return FractionDownBySeek(seekIncrement); }
    virtual double FractionDownBySeek(double value) const { return FractionStepDown(value, seekIncrement); }
    virtual void ClearRange();
    // The nearest loaded navaid or ILS on the frequency from the owner's
    // position, at any distance (the range is not used); the ILS at equal
    // distance. The caller owns it.
    virtual CBasicNavaid* FindStation(double frequency, float range);
    // The kind-128 record of the station's runway in table "ils" (the
    // caller owns it, null when there is none); kind 16 marks the station
    // as having DME, kinds 2048..256 become the beacon records.
    virtual CILS* IdentifyStation(CILS& ils);
    // The nearest loaded comm on the frequency when it is less than 100 nm
    // away (the caller owns it), else null.
    virtual CComm* FindComm(double frequency);
    virtual void ReleaseStation();
    virtual void ReleaseComm();
    virtual bool CanHear(const double* frequency, double* volume);
    // Chooses the ATC comm for the frequency (the given one, the centre
    // region's, or the nearest on the frequency) and, when the radio hears
    // it, subscribes at its site and listens on the frequency.
    virtual void TuneATC(double frequency, CComm* comm);
    // Stops listening (the subscription stays held) and drops everything
    // heard.
    virtual void Unsubscribe();
    virtual void PowerOff();
    // The subsystem's sound stop: the voice.
    void StopSound();

    uint32_t GetStateBits() const { return stateBits; }
    double GetSeekIncrement() const { return seekIncrement; }
    const CRadioTransmissionQueue& GetQueue() const { return queue; }
    CRadioTransmissionQueue& GetQueue() { return queue; }
    uint32_t GetVoiceHandle() const { return voiceHandle; }
    const char* GetVoiceName() const { return voiceName; }
    CFloatingWindow* GetTransmissionWindow() const { return transmissionWindow; }
    const CRadioTransmissionQueue& GetSecondQueue() const { return secondQueue; }
    // The outgoing messages, oldest first.
    CRadioTransmissionQueue& GetSecondQueue() { return secondQueue; }

    // What is left to say of a transmission that has run for its elapsed
    // time: the text from the point its share of the duration reaches,
    // empty at or past its end.
    static std::string UnspokenText(const CRadioTransmission& transmission);

    // The next id the process-wide counter gives.
    static int32_t PeekNextRadioId();

protected:
    // A finite value only: a NaN or an infinity from a file or a message
    // changes nothing.
    static bool IsUsable(double value);
    // A message to this radio: its group is the unit id and its UNIT 0 or
    // the unit number; the hardware field is not tested.
    bool IsAddressed(int32_t group, const EventMessage* message) const;
    // Holds a station (taking it over); an ILS becomes the station-as-ILS,
    // is completed from the loaded data and identified.
    void HoldStation(CBasicNavaid* found, bool identify);
    // A held subscription goes back to its site.
    void HandBackSubscription();
    // Whether the owner is the situation's user vehicle.
    bool IsUserVehicleRadio() const;
    // The owner's audio panel (kind 128, unit 1), null without one.
    CRadio* FindAudioPanel() const { return FindOwnRadio(kAudioPanel, 1); }
    // The owner's radio of a kind and unit number, null without one.
    CRadio* FindOwnRadio(uint32_t kind, int32_t unit) const;
    // The playing voice stops and its registration goes before the buffer
    // it plays from changes.
    void ReleaseVoice();
    // Unsubscribe without the ATC window: the voice stops, the listener
    // goes and the queues empty.
    void StopListening();
    // The ATC comm of a frequency when none is given: the centre region's
    // when the owner is in one on that frequency, else the nearest loaded
    // comm on it at any distance.
    void ChooseComm(double frequency);
    // The held subscription's listener on the frequency space, its number
    // stored in the subscription.
    void Listen(double frequency);

    CRadioTransmissionQueue queue;
    CRadioTransmissionQueue secondQueue;
    CFloatingWindow* transmissionWindow = nullptr;  // the situation owns it
    uint32_t voiceHandle = 0;
    std::vector<uint8_t> voiceBuffer;
    char voiceName[32] = {};
    int32_t radioId = 0;
    CATCSubscription* subscription = nullptr;  // owned by its ATC site
    uint32_t kindBits = 0;
    double tunedFrequency = 0.0;
    double lowLimit = 0.0;
    double highLimit = 0.0;
    double seekIncrement = 0.1;
    uint32_t stateBits = 0;
    std::unique_ptr<CBasicNavaid> station;
    std::unique_ptr<CComm> atcComm;
    // Set while a frequency is tuned with its facility known: the setter's
    // own look-up of the nearest facility on the frequency is skipped.
    bool tuningWithComm = false;
    CILS* stationILS = nullptr;  // the station itself, or null
    std::unique_ptr<CILS> ilsRecord;
    std::array<std::unique_ptr<CILS>, 4> beacons;

private:
    double RollDigit(double value, int32_t place, double low, double high, int32_t direction) const;
    double FractionStep(double value, double step, int32_t direction) const;
};

// The radio behind the untyped handle the hook tables pass between the
// subsystems (the vehicle's radio list, the sound and ATC entries).
inline CRadio* radioOf(void* radio) { return static_cast<CRadio*>(radio); }
