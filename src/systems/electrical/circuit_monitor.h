#pragma once
// The meters of the electrical panel. A CCircuitMonitor finds the subsystem
// it monitors through a stored message when it connects, and at every update
// reads one electrical value of it, passes it through an optional conversion
// polynomial and lags it into its indication, which the gauges display.
#include <cstdint>

#include "systems/network/announcer.h"
#include "systems/network/dependent.h"

class CPolynomial;

class CCircuitMonitor : public CDependent {
public:
    ~CCircuitMonitor() override;

    // The polynomial's value at the argument; the argument without one.
    virtual double Convert(double value);

    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;
    void Connect() override;
    // Not meant to be cloned: reported, then copied.
    CSubsystem* Clone() override;

    const EventMessage* GetMonitorMessage() const { return msgMonitor; }
    CDependent* GetMonitored() const { return monitored; }
    const CPolynomial* GetPolynomial() const { return polynomial; }

protected:
    explicit CCircuitMonitor(STag signature);
    // The monitor's own members into a copy of the same class.
    void CopyMonitorInto(CCircuitMonitor& copy) const;
    // The indication lags toward the converted value.
    void Indicate(double value, double dt);

    EventMessage* msgMonitor = nullptr;
    CDependent* monitored = nullptr;
    CPolynomial* polynomial = nullptr;
};

class CAmmeter : public CCircuitMonitor {
public:
    static constexpr uint32_t kSignature = 'amps';
    enum EMode : int32_t { kLoadMeter = 1, kChargeMeter = 2 };

    CAmmeter();

    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;
    void Update(double dt) override;
    CSubsystem* Clone() override;
    virtual void SetChargeMeter() { mode = kChargeMeter; }
    virtual void SetLoadMeter() { mode = kLoadMeter; }

    int32_t GetMode() const { return mode; }

private:
    int32_t mode = 0;
};

class CVoltmeter : public CCircuitMonitor {
public:
    static constexpr uint32_t kSignature = 'volt';

    CVoltmeter();
    ~CVoltmeter() override;

    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;
    void Initialize() override;
    void Update(double dt) override;
    CSubsystem* Clone() override;

    int32_t GetLowVoltageLimit() const { return lowVoltageLimit; }
    const CAnnouncer& GetLowVoltageAnnouncer() const { return lowVoltage; }

private:
    CAnnouncer lowVoltage;
    int32_t lowVoltageLimit = 0; // volts
};

class CFrequencyMeter : public CCircuitMonitor {
public:
    static constexpr uint32_t kSignature = 'freq';

    CFrequencyMeter();

    void Update(double dt) override;
    CSubsystem* Clone() override;
};
