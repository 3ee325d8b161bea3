#pragma once
// CAutoDirectionFinder ('adfr'): the ADF receiver with the controls of a
// panel set: the mode knob (OFF, ANT, ADF, TONE), the ADF, BFO, FRQ, FLT/ET
// and SET/RST buttons, an active and a standby frequency in kHz (200 to
// 1799), a flight timer and an elapsed timer. It tunes non-directional
// beacons only, at any distance.
#include <cstdint>

#include "avionics/radio/nav_radio.h"

class CAutoDirectionFinder : public CNavRadio {
public:
    // Flag bits.
    static constexpr uint32_t kPower = 1u << 0;
    static constexpr uint32_t kWasOn = 1u << 1;      // on at the last update
    static constexpr uint32_t kADF = 1u << 2;        // clear: ANT
    static constexpr uint32_t kBFO = 1u << 3;
    static constexpr uint32_t kFRQ = 1u << 4;        // right display: standby
    static constexpr uint32_t kFLT = 1u << 5;        // right display: flight timer
    static constexpr uint32_t kInFlight = 1u << 6;   // the flight timer may run
    static constexpr uint32_t kET = 1u << 7;         // right display: elapsed timer
    static constexpr uint32_t kETRunning = 1u << 8;
    static constexpr uint32_t kTenths = 1u << 9;     // frequencies with one decimal
    static constexpr uint32_t kTone = 1u << 10;

    enum EMode : int32_t { kModeOff = 0, kModeAnt = 1, kModeADF = 2, kModeTone = 3 };

    CAutoDirectionFinder();
    explicit CAutoDirectionFinder(CVehicle* vehicle);
    // The receiver, both timers, the panel's buttons and the tenths (flag
    // bits 0, 2, 3, 4, 5, 7 and 9), the count direction, the knob and the
    // volume.
    CAutoDirectionFinder& operator=(const CAutoDirectionFinder& other);

    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;
    void Initialize() override;
    void Update(double dt) override;
    CSubsystem* Clone() override;
    STag GetTypeTag() const override { return STag('adfr'); }
    void GetFrequencyText(VRKStr& out, int32_t which) const override { GetNavFrequencyText(out, which); }
    void GetNavFrequencyText(VRKStr& out, int32_t which) const override;
    // The nearest loaded beacon (type 8) on the frequency, without a
    // reception test.
    double Tune(double frequency, CBasicNavaid** found) override;
    int ReceiveMessage(int32_t id, int32_t group, EventMessage* message) override;

    virtual void GetActiveText(VRKStr& out) const;
    virtual void GetRightText(VRKStr& out) const;
    virtual bool IsAntLamp() const { return false; }
    virtual bool IsADFLamp() const;
    virtual bool IsFRQLamp() const;
    virtual bool IsFLTLamp() const;
    virtual bool IsETLamp() const;
    virtual bool IsBFOLamp() const;
    virtual void PressADF();
    virtual void PressBFO();
    virtual void PressFRQ();
    virtual void PressFLTET();
    virtual void PressSetReset();
    virtual int32_t ModeDown();
    virtual int32_t ModeUp();
    virtual bool IsTenths() const { return (flags & kTenths) != 0; }

    uint32_t GetADFFlags() const { return flags; }
    // The right window shows the standby frequency, whose digits may be set.
    bool IsFrequencyMode() const { return (flags & kFRQ) != 0; }
    int32_t GetMode() const { return mode; }
    double GetFlightTimer() const { return flightTimer; }
    double GetElapsedTimer() const { return elapsedTimer; }
    float GetVolume() const { return volume; }
    bool IsCountingUp() const { return countUp != 0; }

    // A timer as the right display shows it: "mm:ss" below an hour, then
    // "hh:mm"; from 60 hours on "59:59".
    static void FormatTimer(VRKStr& out, double seconds);

protected:
    // The set as it comes from the factory, and after a loss of power.
    void Reset();
    // The aircraft's answer to whether it flies: not on the ground (a
    // vehicle without ground contact flies).
    virtual bool OwnerInFlight() const;
    // Powered and switched on: the lamps and buttons work.
    bool IsSetOn() const { return IsPowered() && (flags & kPower) != 0; }
    void SetFlag(uint32_t bit, bool on) { flags = on ? (flags | bit) : (flags & ~bit); }
    void ApplyMode();
    void FormatFrequency(VRKStr& out, double value) const;

    double flightTimer = 0.0;   // seconds
    double elapsedTimer = 0.0;  // seconds
    uint32_t flags = 0;
    int32_t mode = kModeADF;
    float volume = 1.0f;
    uint8_t countUp = 1;
};
