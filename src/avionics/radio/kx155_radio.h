#pragma once
// CBKNavCommKX155Radio ('kx15'): the Bendix/King KX 155, one set that holds
// a communication transceiver (active and standby frequency, 32 channel
// memories, 25/50-kHz steps) and a navigation receiver (active and standby
// frequency, OBS, localizer and glide-slope deviations, a count-up and
// count-down timer). It keeps its four frequencies in members of its own;
// the radio's tuned frequency is not used.
#include <array>
#include <cstdint>

#include "avionics/radio/radio.h"
#include "foundation/geodesy/position.h"
#include "foundation/time/vrk_time.h"

class CBKNavCommKX155Radio : public CRadio {
public:
    static constexpr int32_t kMemories = 32;
    // State bits.
    static constexpr uint32_t kCommTransferHeld = 1u << 2;
    static constexpr uint32_t kNavTransferHeld = 1u << 3;
    static constexpr uint32_t kTimerCountsDown = 1u << 4;
    static constexpr uint32_t kWasOn = 1u << 5;
    // Nav mode of the timer.
    static constexpr int32_t kTimerMode = 4;
    // A recheck once the aircraft has moved more than a nautical mile.
    static constexpr double kRecheckDistanceSquared = 36917776.0;

    CBKNavCommKX155Radio();
    explicit CBKNavCommKX155Radio(CVehicle* vehicle);
    // The radio part, the four frequencies, the memories, the spacing and
    // switch flags, the channel mode and the channel selection.
    CBKNavCommKX155Radio& operator=(const CBKNavCommKX155Radio& other);

    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;
    // Both sides tuned again from what was read, then checked.
    void Initialize() override;
    void Update(double dt) override;
    CSubsystem* Clone() override;
    // The comm band gives the comm side (its active frequency is returned),
    // the nav band the nav side; outside both 0.
    double SetFrequency(double frequency) override;
    STag GetTypeTag() const override { return STag('kx15'); }
    double GetLowLimit() const override { return navLow; }
    double GetHighLimit() const override { return commHigh; }
    bool InRange(double value) const override { return navLow <= value && value <= commHigh; }

    void SetNavFrequency(double frequency, int32_t which) override;
    double GetNavFrequency(int32_t which) const override;
    void GetNavFrequencyText(VRKStr& out, int32_t which) const override;
    void NavMHzUp(int32_t which) override;
    void NavMHzDown(int32_t which) override;
    void NavKHzUp(int32_t which) override;
    void NavKHzDown(int32_t which) override;
    void SwapNav() override { NavTransfer(); }

    void SetCommFrequencyWithComm(double frequency, CComm* comm, int32_t which) override;
    void SetCommFrequency(double frequency, int32_t which) override { SetMemoryFrequency(frequency, which, -1); }
    double GetCommFrequency(int32_t which) const override { return GetMemoryFrequency(which, -1); }
    void GetCommFrequencyText(VRKStr& out, int32_t which) const override;
    void CommMHzUp(int32_t which) override;
    void CommMHzDown(int32_t which) override;
    void CommKHzUp(int32_t which) override;
    void CommKHzDown(int32_t which) override;
    void SwapComm() override { CommTransfer(); }
    void ToggleSpacing() override { spacing25 = 1 - spacing25; }
    void SetATCListening(bool on) override;
    void ClearRange() override;
    // The comm active frequency while the audio panel selects this unit's
    // COM, the nav active while it selects its NAV; without a panel the
    // comm side is heard on the user's aircraft while the set is on.
    bool CanHear(const double* frequency, double* volume) override;
    // The radio's power-off, then every frequency at its band's low end;
    // the memories stay.
    void PowerOff() override;
    int ReceiveMessage(int32_t id, int32_t group, EventMessage* message) override;

    // Selector 0 active, 1 standby, 2 a memory (the index, or the selected
    // channel for a negative index); memories outside 0..31 are left alone
    // and read 0.
    virtual void SetMemoryFrequency(double frequency, int32_t which, int32_t index);
    virtual double GetMemoryFrequency(int32_t which, int32_t index) const;

    virtual void ObsUp();
    virtual void ObsDown();
    virtual void ObsHundredsUp();
    virtual void ObsTensUp();
    virtual void ObsUnitsUp();
    virtual void ObsHundredsDown();
    virtual void ObsTensDown();
    virtual void ObsUnitsDown();
    // Minutes and seconds between 0 and 59; each step arms the count-down.
    virtual void TimerMinutesUp();
    virtual void TimerMinutesDown();
    virtual void TimerSecondsUp();
    virtual void TimerSecondsDown();
    virtual void ToggleCommSpacing() { spacing25 = !spacing25; }
    virtual void ToggleSecondSpacing() { secondSpacing = !secondSpacing; }
    virtual void CommTransfer();
    virtual void NavTransfer();
    virtual void ToggleChannelMode();
    virtual void NextNavMode();
    virtual void HoldCommTransfer() { kxBits |= kCommTransferHeld; }
    virtual void HoldNavTransfer();
    virtual void ToggleSwitchA() { switchA = !switchA; }
    virtual void LevelAUp() { if (levelA < 100) ++levelA; }
    virtual void LevelADown() { if (levelA > 0) --levelA; }
    virtual void ToggleSwitchB() { switchB = !switchB; }
    virtual void LevelBUp() { if (levelB < 100) ++levelB; }
    virtual void LevelBDown() { if (levelB > 0) --levelB; }
    // Degrees off the localizer course and its flag (0 none, 1 to, 2 from);
    // true while an ILS is held and the flag is set.
    virtual bool GetLocalizerDeviation(double& degrees, int32_t& flag) const;
    // Degrees off the glide slope and its direction flag (0 when more than
    // 0.7 degrees off); true while an ILS and its glide slope are held.
    virtual bool GetGlideSlopeDeviation(double& degrees, int32_t& flag) const;
    virtual bool HasStationILS() const { return stationILS != nullptr; }
    virtual void ChannelUp();
    virtual void ChannelDown();
    virtual void GetNavTimer(CVRKTime& out) const { out = navTimer; }
    // A centre comm follows the aircraft; another comm out of range goes.
    virtual void RecheckComm();
    virtual void RecheckNav();

    int32_t GetObs() const { return obs; }
    void SetObs(int32_t degrees) { obs = degrees; }
    int32_t GetNavMode() const { return navMode; }
    int32_t GetChannelMode() const { return channelMode; }
    int32_t GetSelectedChannel() const { return selectedChannel; }
    int32_t GetPreviousChannel() const { return previousChannel; }
    uint32_t GetKXBits() const { return kxBits; }
    uint32_t GetSubModeBits() const { return subModeBits; }
    int32_t GetSpacing25() const { return spacing25; }
    int32_t GetBlinkPhase() const { return blinkPhase; }
    // The course-select state of the nav knob (ToggleSecondSpacing).
    int32_t GetSecondSpacing() const { return secondSpacing; }
    int32_t GetSwitchA() const { return switchA; }
    int32_t GetSwitchB() const { return switchB; }
    // The comm display: 0 frequency, 1 channel shown, 2 channel programming;
    // programming starts with the channel number being edited.
    void SetChannelMode(int32_t mode);
    void SetNavTimer(const CVRKTime& time) { navTimer = time; }

private:
    void SetObsAndReport(int32_t degrees);
    double CommStep() const { return spacing25 ? commStep25 : commStep50; }
    // Selector 0 active, 1 standby, 2 the selected channel's memory; any
    // other counts as the active frequency.
    static int32_t CommSelector(int32_t which) { return which == 1 || which == 2 ? which : 0; }
    double CommSelected(int32_t which) const { return GetMemoryFrequency(CommSelector(which), -1); }
    double NavSelected(int32_t which) const { return which == 1 ? navStandby : navActive; }
    void ResetTimer();

    double commActive = 118.0;
    double commStandby = 118.0;
    double navActive = 108.0;
    double navStandby = 108.0;
    std::array<double, kMemories> memories {};
    int32_t obs = 0;
    uint32_t kxBits = kWasOn;
    int32_t spacing25 = 1;
    int32_t secondSpacing = 0;
    int32_t switchA = 0;
    int32_t switchB = 0;
    double commStep50 = 0.05;
    double commStep25 = 0.025;
    double navStep = 0.05;
    int32_t channelMode = 0;
    uint32_t subModeBits = 0;
    int32_t selectedChannel = 0;
    int32_t previousChannel = 0;
    double channelTimer = 0.0;  // seconds
    int32_t navMode = 0;
    int32_t levelA = 100;
    int32_t levelB = 100;
    // The set's record keeps two display values beside the levels that no
    // face reads.
    [[maybe_unused]] int32_t valueA = 255;
    [[maybe_unused]] int32_t valueB = 100;
    CVRKTime navTimer;
    double blinkTimer = 0.0;
    int32_t blinkPhase = 0;
    SPosition navCheck {0.0, 0.0, 0.0, 1};
    SPosition commCheck {0.0, 0.0, 0.0, 1};
    double commLow = 118.0;
    double commHigh = 136.975;
    double navLow = 108.0;
    double navHigh = 117.95;
};
