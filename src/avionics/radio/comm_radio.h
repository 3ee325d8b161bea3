#pragma once
// CCommRadio ('comm'): the VHF communication transceiver, an active and a
// standby frequency in 118.000 to 136.975 MHz with 25- or 50-kHz steps.
// Every change of the active frequency, and switching it on, tunes the ATC
// side, so the controller on that frequency hears and answers it.
// CHFCommRadio ('hifr') is the HF transceiver on it: 2000.0 to 29999.9 kHz
// and 32 channel memories, of which the panel selects 1 to 19.
#include <array>
#include <cstdint>

#include "avionics/radio/radio.h"

class CCommRadio : public CRadio {
public:
    // Option bit 0: 25-kHz steps (clear: 50 kHz); bit 1: the radio was on
    // at the last update.
    static constexpr uint32_t kSpacing25 = 1;
    static constexpr uint32_t kWasOn = 2;

    CCommRadio();
    CCommRadio(CVehicle* vehicle, STag type);
    // The radio part, the standby frequency and the channel spacing.
    CCommRadio& operator=(const CCommRadio& other);

    // Switching on re-tunes the ATC side to the comm held, switching off
    // lets it go; the frequency stays.
    void Update(double dt) override;
    CSubsystem* Clone() override;
    // Inside the band the frequency becomes the value (no rounding to the
    // channel step); then the ATC side is tuned when it changed or no
    // subscription is held. Returns the frequency.
    double SetFrequency(double frequency) override;
    STag GetTypeTag() const override { return STag('comm'); }
    // Selector 0 active, 1 standby.
    void SetCommFrequency(double frequency, int32_t which) override;
    double GetCommFrequency(int32_t which) const override;
    void GetCommFrequencyText(VRKStr& out, int32_t which) const override;
    // The MHz wraps by 18 inside the band, the kHz inside the MHz.
    void CommMHzUp(int32_t which) override;
    void CommMHzDown(int32_t which) override;
    void CommKHzUp(int32_t which) override;
    void CommKHzDown(int32_t which) override;
    void SwapComm() override { SwapStandby(); }
    void ToggleSpacing() override { optionBits ^= kSpacing25; }
    void SetATCListening(bool on) override;
    // On the active frequency. The user's aircraft hears it through its
    // audio panel's selector for this unit, while powered; another aircraft
    // always, at volume 1.
    bool CanHear(const double* frequency, double* volume) override;
    // '25Kz' the spacing bit, 'stby' the standby; the rest as every radio.
    int ReceiveMessage(int32_t id, int32_t group, EventMessage* message) override;

    virtual double GetStandby() const { return standby; }
    virtual void SetStandby(double frequency);
    virtual void SwapStandby();
    virtual void StandbyStepUp(double step);
    virtual void StandbyStepDown(double step);
    virtual void StandbyFractionUp() { SetStandby(FractionUpBySeek(standby)); }
    virtual void StandbyFractionDown() { SetStandby(FractionDownBySeek(standby)); }

    uint32_t GetOptionBits() const { return optionBits; }

protected:
    double SelectedFrequency(int32_t which) const;
    double ChannelStep() const { return (optionBits & kSpacing25) ? 0.025 : 0.05; }

    double standby = 118.0;  // MHz
    uint32_t optionBits = kSpacing25 | kWasOn;
};

class CHFCommRadio : public CCommRadio {
public:
    static constexpr int32_t kChannels = 32;
    static constexpr int32_t kFirstChannel = 1;
    static constexpr int32_t kLastChannel = 19;
    static constexpr int32_t kLastMode = 3;

    CHFCommRadio();
    explicit CHFCommRadio(CVehicle* vehicle);

    // A copy with the transceiver's part only: the channel memories stay
    // those of a new radio.
    CSubsystem* Clone() override;
    // The selected channel's memory and the frequency become the value; no
    // band check and no ATC tuning. Returns the value.
    double SetFrequency(double frequency) override;
    STag GetTypeTag() const override { return STag('hifr'); }
    // Selector 0 (or 2 with a negative index) the first memory, 2 the
    // memory of the index; memories outside 0..31 are left alone.
    void SetCommFrequency(double frequency, int32_t which) override { SetChannelFrequency(frequency, which, -1); }
    double GetCommFrequency(int32_t which) const override { return GetChannelFrequency(which, -1); }
    // kHz with one decimal, seven characters: "10000.0", "02000.0".
    void GetCommFrequencyText(VRKStr& out, int32_t which) const override { GetChannelText(out, which, -1); }

    virtual void SetChannelFrequency(double frequency, int32_t which, int32_t index);
    // 0 for a memory outside 0..31 and for other selectors.
    virtual double GetChannelFrequency(int32_t which, int32_t index) const;
    virtual void GetChannelText(VRKStr& out, int32_t which, int32_t index) const;
    virtual void ChannelUp();
    virtual void ChannelDown();
    virtual void ModeUp();
    virtual void ModeDown();
    virtual void SetMode(int32_t value) { mode = value; }
    virtual int32_t GetMode() const { return mode; }
    // The selected channel and its memory in both arrays.
    virtual void GetChannel(int32_t& selected, double& first, double& second) const;
    virtual int32_t GetReadout() const { return readout; }
    virtual float GetLevel() const { return level; }
    virtual void SetLevel(float value) { level = value; }
    virtual bool GetFirstFlag() const { return (firstFlags & 1u) != 0; }
    virtual bool GetSecondFlag() const { return (secondFlags & 1u) != 0; }
    // What the control head reads: the first flag chooses which of the
    // channel's two frequencies is shown, the level is the volume (0 to 1),
    // the second flag is the transmit indicator and a non-zero read-out
    // shows the dash.
    virtual bool IsFirstFrequencyShown() const { return GetFirstFlag(); }
    virtual float GetVolume() const { return GetLevel(); }
    virtual void SetVolume(float value) { SetLevel(value); }
    virtual bool IsTransmitting() const { return GetSecondFlag(); }
    virtual bool IsDashShown() const { return GetReadout() != 0; }

    int32_t GetSelectedChannel() const { return selectedChannel; }

private:
    static bool IsMemory(int32_t index) { return index >= 0 && index < kChannels; }

    int32_t selectedChannel = kFirstChannel;
    int32_t mode = 0;
    int32_t readout = 0;
    uint32_t firstFlags = 0;
    float level = 1.0f;
    uint32_t secondFlags = 0;
    // kHz; both arrays always take the same values.
    std::array<double, kChannels> channels {};
    std::array<double, kChannels> channelsCopy {};
};
