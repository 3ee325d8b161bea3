#pragma once
// CNavRadio ('navi'): the VHF navigation receiver, an active and a standby
// frequency in 108.00 to 117.95 MHz. The station follows the active
// frequency: every change looks it up again in the navigation data, and
// between changes it is checked once the aircraft has moved a nautical mile.
// CRNavRadio ('rnav') adds the DME read-outs of distance, ground speed and
// time to the station.
#include <cstdint>

#include "avionics/radio/radio.h"
#include "foundation/geodesy/position.h"

class CNavRadio : public CRadio {
public:
    // Option bit 0: 25-kHz channel spacing (clear: 50 kHz).
    static constexpr uint32_t kSpacing25 = 1;
    // A recheck once the aircraft has moved more than a nautical mile:
    // 6076 ft squared.
    static constexpr double kRecheckDistanceSquared = 36917776.0;

    CNavRadio();
    CNavRadio(CVehicle* vehicle, STag type);
    // The radio part, the standby frequency and the channel spacing.
    CNavRadio& operator=(const CNavRadio& other);

    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;
    void Update(double dt) override;
    CSubsystem* Clone() override;
    // Truncated to whole kHz, wrapped round the band both ways, then tuned.
    double SetFrequency(double frequency) override;
    STag GetTypeTag() const override { return STag('navi'); }
    void SetNavFrequency(double frequency, int32_t which) override;
    double GetNavFrequency(int32_t which) const override;
    void GetNavFrequencyText(VRKStr& out, int32_t which) const override;
    void NavMHzUp(int32_t which) override;
    void NavMHzDown(int32_t which) override;
    void NavKHzUp(int32_t which) override;
    void NavKHzDown(int32_t which) override;
    void SwapNav() override { SwapStandby(); }
    // Heard on the active frequency while powered; the volume is the audio
    // panel's, 0 without one.
    bool CanHear(const double* frequency, double* volume) override;
    int ReceiveMessage(int32_t id, int32_t group, EventMessage* message) override;

    // The frequency clamped into the band and the station looked up from the
    // owner's position; the station found (held by the radio) is given out.
    // Returns the frequency, 0 when no station is received.
    virtual double Tune(double frequency, CBasicNavaid** found);
    virtual double GetStandby() const { return standby; }
    virtual void SetStandby(double frequency);
    virtual void SwapStandby();
    // Past the band's end the overshoot is carried round (117.95 + 0.05 is
    // 108.05), unlike the active frequency's steps.
    virtual double StandbyStepUp(double step);
    virtual double StandbyStepDown(double step);
    virtual void StandbyDigitUp1000();
    virtual void StandbyDigitDown1000();
    virtual void StandbyDigitUp100();
    virtual void StandbyDigitDown100();
    virtual void StandbyDigitUp10();
    virtual void StandbyDigitDown10();
    virtual void StandbyDigitUp1();
    virtual void StandbyDigitDown1();
    virtual void StandbyFractionUp();
    virtual void StandbyFractionDown();
    // Looks the station up again; true when one is held afterwards.
    virtual bool RecheckStation();

    uint32_t GetOptionBits() const { return optionBits; }
    const SPosition& GetCheckPosition() const { return checkPosition; }

protected:
    // The start of every tuning: the frequency clamped into the band and the
    // station released. False (nothing found yet) when there is nothing to
    // look up: no number, or no aircraft to look from.
    bool BeginTune(double frequency, CBasicNavaid** found);
    // The frequency of a selector: 0 active, 1 standby.
    double SelectedFrequency(int32_t which) const;
    // The step of the kHz knob by the channel spacing.
    double ChannelStep() const { return (optionBits & kSpacing25) ? 0.025 : 0.05; }

    double standby = 108.0;  // MHz
    uint32_t optionBits = 0;
    SPosition checkPosition {0.0, 0.0, 0.0, 1};
};

class CRNavRadio : public CNavRadio {
public:
    CRNavRadio();
    explicit CRNavRadio(CVehicle* vehicle);
    CRNavRadio& operator=(const CRNavRadio& other);

    // Once a second: distance, ground speed and time to the station of a
    // DME station; all 0 otherwise.
    void Update(double dt) override;
    STag GetTypeTag() const override { return STag('rnav'); }
    CSubsystem* Clone() override;

    // "05.3" below 100 nm, "150" above; "---" without DME.
    virtual void GetDistanceText(VRKStr& out) const;
    // Knots, "%03d"; "---" without DME or above 999.
    virtual void GetSpeedText(VRKStr& out) const;
    // Minutes, "%02d"; "--" without DME or above 99.
    virtual void GetTimeText(VRKStr& out) const;

    double GetDistance() const { return distance; }
    double GetGroundSpeed() const { return groundSpeed; }
    int32_t GetTimeToStation() const { return timeToStation; }

private:
    bool HasDMEStation() const;

    double previousDistance = 0.0;  // feet
    double distance = 0.0;          // nautical miles
    double groundSpeed = 0.0;       // knots
    int32_t timeToStation = 0;      // minutes
    double accumulator = 0.0;       // seconds
};
