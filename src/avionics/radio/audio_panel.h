#pragma once
// CAudioPanelRadio ('adio'): the audio control panel. A board of switches
// decides which receivers the crew hears (COM 1 to 3, NAV 1 and 2, DME,
// ADF, HF and the markers) and which transmitter the microphone keys; it
// lights the marker lamps as the aircraft passes the beacons of the loaded
// ILS, and its push-to-talk key transmits the live microphone and counts
// clicks for pilot-controlled airport lighting. It tunes nothing itself.
#include <array>
#include <cstdint>

#include "avionics/radio/radio.h"
#include "shell/controls/control_manager.h"

class CAudioPanelRadio : public CRadio {
public:
    // Switch word bits.
    enum ESwitch : int32_t {
        kAuto = 0, kCom1 = 1, kCom2 = 2, kCom3 = 3, kNav1 = 4, kNav2 = 5, kNavFlag = 6, kMkr1 = 7, kMkr2 = 8,
        kDme1 = 9, kDme2 = 10, kAux = 11, kMonitor = 12, kOuterLamp = 13, kMiddleLamp = 14, kInnerLamp = 15,
        kAdf1 = 16, kAdf2 = 17, kAdfFlag = 18, kHf1 = 19, kHf2 = 20, kEmergency = 21, kSpeaker = 22, kST = 23,
        kMic1 = 24, kMic2 = 25, kMic3 = 26, kCabin = 27, kMicHf1 = 28, kMicHf2 = 29, kPage = 30, kMask = 31,
    };
    // The message tag of each switch word bit.
    static const std::array<uint32_t, 32> kSwitchTags;
    // A click window of the push-to-talk key (seconds).
    static constexpr double kClickWindow = 5.0;

    CAudioPanelRadio();
    explicit CAudioPanelRadio(CVehicle* vehicle);
    // The radio part, both switch words, the speaker level and select, the
    // marker sensitivity and the volumes.
    CAudioPanelRadio& operator=(const CAudioPanelRadio& other);

    // The marker lamps, then the push-to-talk key and the click window.
    void Update(double dt) override;
    CSubsystem* Clone() override;
    STag GetTypeTag() const override { return STag('adio'); }
    // Down starts talking (through the key control); up ends a transmission.
    void PushToTalk(int32_t pressed) override;
    bool IsReceiver() const override { return false; }
    int ReceiveMessage(int32_t id, int32_t group, EventMessage* message) override;

    // Switch setters: a negative value flips the switch, any other sets it
    // to the value's bit 0. COM and NAV switch the ATC listening of their
    // radio; the marker switches send the tones.
    virtual void SetAuto(int32_t v) { SetSwitch(kAuto, v); }
    virtual void SetCom1(int32_t v) { SetListening(kCom1, v, kComm, 1); }
    virtual void SetCom2(int32_t v) { SetListening(kCom2, v, kComm, 2); }
    virtual void SetCom3(int32_t v) { SetListening(kCom3, v, kComm, 3); }
    virtual void SetNav1(int32_t v) { SetListening(kNav1, v, kNav, 1); }
    virtual void SetNav2(int32_t v) { SetListening(kNav2, v, kNav, 2); }
    virtual void SetMkr1(int32_t v);
    virtual void SetMkr2(int32_t v);
    virtual void SetDme1(int32_t v) { SetSwitch(kDme1, v); }
    virtual void SetDme2(int32_t v) { SetSwitch(kDme2, v); }
    virtual void SetAdf1(int32_t v) { SetSwitch(kAdf1, v); }
    virtual void SetAdf2(int32_t v) { SetSwitch(kAdf2, v); }
    virtual void SetAux(int32_t v) { SetSwitch(kAux, v); }
    virtual void SetMonitor(int32_t v) { SetSwitch(kMonitor, v); }
    virtual void SetHf1(int32_t v) { SetSwitch(kHf1, v); }
    virtual void SetHf2(int32_t v) { SetSwitch(kHf2, v); }
    virtual void SetEmergency(int32_t v) { SetSwitch(kEmergency, v); }
    virtual void SetSpeaker(int32_t v) { SetSwitch(kSpeaker, v); }
    virtual void SetST(int32_t v) { SetSwitch(kST, v); }
    virtual void SetNavFlag(int32_t v) { SetSwitch(kNavFlag, v); }
    virtual void SetAdfFlag(int32_t v) { SetSwitch(kAdfFlag, v); }
    virtual void SetMask(int32_t v) { SetSwitch(kMask, v); }
    virtual void SetCabin(int32_t v) { SetSwitch(kCabin, v); }
    virtual void SetMcpt(int32_t v) { SetSecond(0, v); }
    virtual void SetMmtn(int32_t v) { SetSecond(1, v); }
    virtual void SetPage(int32_t v) { SetSwitch(kPage, v); }
    virtual void SetMicHf1(int32_t v) { SetSwitch(kMicHf1, v); }
    virtual void SetMicHf2(int32_t v) { SetSwitch(kMicHf2, v); }
    virtual void SetMic1(int32_t v) { SetSwitch(kMic1, v); }
    virtual void SetMic2(int32_t v) { SetSwitch(kMic2, v); }
    virtual void SetMic3(int32_t v) { SetSwitch(kMic3, v); }

    virtual int32_t GetSpeakerLevel() const { return speakerLevel; }
    virtual void SetSpeakerLevel(int32_t level) { speakerLevel = level; }
    // Doubles up to 16, halves down to 1.
    virtual void SpeakerUp();
    virtual void SpeakerDown();
    virtual int32_t GetBeaconSensitivity() const { return sensitivity; }
    virtual void SetBeaconSensitivity(int32_t value) { sensitivity = value; }
    virtual int32_t GetSpeakerSelect() const { return speakerSelect; }
    virtual void SetSpeakerSelect(int32_t value) { speakerSelect = value; }

    // True while powered and the switch is on.
    bool IsSwitchOn(int32_t bit) const { return IsPowered() && (switchWord & (1u << bit)) != 0; }
    virtual bool IsCom1() const { return IsSwitchOn(kCom1); }
    virtual bool IsCom2() const { return IsSwitchOn(kCom2); }
    virtual bool IsCom3() const { return IsSwitchOn(kCom3); }
    // Units 1 to 3; others false.
    virtual bool IsCommSelected(int32_t unit) const;
    virtual bool IsNav1() const { return IsSwitchOn(kNav1); }
    virtual bool IsNav2() const { return IsSwitchOn(kNav2); }
    // Units 1 and 2; others false.
    virtual bool IsNavSelected(int32_t unit) const;
    virtual bool IsMkr1() const { return IsSwitchOn(kMkr1); }
    virtual bool IsMkr2() const { return IsSwitchOn(kMkr2); }
    virtual bool IsDme1() const { return IsSwitchOn(kDme1); }
    virtual bool IsDme2() const { return IsSwitchOn(kDme2); }
    virtual bool IsAdf1() const { return IsSwitchOn(kAdf1); }
    virtual bool IsAdf2() const { return IsSwitchOn(kAdf2); }
    virtual bool IsAux() const { return IsSwitchOn(kAux); }
    virtual bool IsMonitor() const { return IsSwitchOn(kMonitor); }
    virtual bool IsOuterLamp() const { return IsSwitchOn(kOuterLamp); }
    virtual bool IsMiddleLamp() const { return IsSwitchOn(kMiddleLamp); }
    virtual bool IsInnerLamp() const { return IsSwitchOn(kInnerLamp); }
    virtual bool IsAuto() const { return IsSwitchOn(kAuto); }
    virtual bool IsEmergency() const { return IsSwitchOn(kEmergency); }
    virtual bool IsSpeaker() const { return IsSwitchOn(kSpeaker); }
    virtual bool IsST() const { return IsSwitchOn(kST); }
    virtual bool IsMic1() const { return IsSwitchOn(kMic1); }
    virtual bool IsMic2() const { return IsSwitchOn(kMic2); }
    virtual bool IsMic3() const { return IsSwitchOn(kMic3); }
    virtual bool IsMicHf1() const { return IsSwitchOn(kMicHf1); }
    virtual bool IsMicHf2() const { return IsSwitchOn(kMicHf2); }
    virtual bool IsPage() const { return IsSwitchOn(kPage); }
    virtual bool IsMask() const { return IsSwitchOn(kMask); }
    virtual bool IsCabin() const { return IsSwitchOn(kCabin); }
    virtual bool IsMcpt() const { return IsPowered() && (secondWord & 1u) != 0; }
    virtual bool IsMmtn() const { return IsPowered() && (secondWord & 2u) != 0; }

    // 'svol', 'mvol', 'd1vl', 'd2vl', 'stvl' in this order.
    virtual float GetVolume(int32_t index) const;
    virtual void SetVolume(int32_t index, float value);

    // The push-to-talk key went down.
    virtual void StartTalking();
    // The lamps of the marker beacons of the loaded ILS the aircraft is over.
    virtual void DetectBeacons();
    // A 'chan' broadcast of a value of this panel.
    virtual void NotifyReal(STag tag, double value);
    virtual void NotifyInt(STag tag, int32_t value);

    uint32_t GetSwitchWord() const { return switchWord; }
    void SetSwitchWord(uint32_t word) { switchWord = word; }
    uint32_t GetSecondWord() const { return secondWord; }
    int32_t GetClickCount() const { return clickCount; }
    bool IsTransmitting() const { return transmitting != 0; }
    // Box half-size of a marker beacon (feet) by the sensitivity.
    double BeaconBox() const { return sensitivity == 2 ? 4200.0 : 2100.0; }
    // The key control's binding handler.
    int OnTalkKey(CKey* key, int32_t value);

protected:
    // Whether the push-to-talk key is still down (the program's control
    // event manager asked about the key control's binding).
    virtual bool IsTalkKeyDown() const;

private:
    void SetSwitch(int32_t bit, int32_t value);
    void SetSecond(int32_t bit, int32_t value);
    void SetListening(int32_t bit, int32_t value, uint32_t kind, int32_t unit);
    // 'chan' to group 'mrkr' for each lit lamp.
    void SendBeaconTones();
    // The microphone selector's position: 4 cabin, 3 to 1 the microphones.
    int32_t MicrophoneSelector() const;
    // The lamp of a switch: 0 when off, else whether powered.
    int32_t Lamp(int32_t bit) const;
    // The setter of a switch tag; false for a tag that is no switch.
    bool SetByTag(uint32_t tag, int32_t value);
    void BindTalkKey();
    void LightAirport(int32_t level);

    uint32_t switchWord = 0;
    uint32_t secondWord = 0;
    int32_t speakerLevel = 2;
    int32_t speakerSelect = 0;
    int32_t sensitivity = 2;
    std::array<float, 5> volumes {1.0f, 0.5f, 0.5f, 0.5f, 1.0f};
    int32_t clickCount = 0;
    double clickTimer = 0.0;  // seconds left in the click window
    int32_t transmitting = 0;
    CControlManager keyControl;
};
