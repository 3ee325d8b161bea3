#pragma once
// The engine instruments: tachometers (rpm, N1, N2), torque meter, oil
// pressure gauge, the engine gauge of the exhaust, turbine and cylinder head
// temperatures, manifold pressure and oil temperature, and the two hour
// meters. Each gauge lags its needle ('Indn') behind the engine value at its
// rate 'timK'.
#include <cstdint>

#include "systems/engine/engine_subsystem.h"

// Engine rpm, powered or not (the instrument is driven by the engine). It
// also answers the vehicle's 'rpm1', 'rpm2' and 'rpmn' questions, which the
// flight bar asks.
class CTachometer : public CEngineSubsystem {
public:
    CTachometer();
    void Update(double dt) override;
    CSubsystem* Clone() override;
    int ReceiveMessage(int32_t id, int32_t group, EventMessage* message) override;
};

// N1 in percent, with a reference bug the pilot sets within its limits.
class CN1Tachometer : public CEngineSubsystem {
public:
    CN1Tachometer();
    CN1Tachometer& operator=(const CN1Tachometer& other);
    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;
    void Update(double dt) override;
    CSubsystem* Clone() override;
    int ReceiveMessage(int32_t id, int32_t group, EventMessage* message) override;

    double GetReference() const { return reference; }
    double GetReferenceMin() const { return referenceMin; }
    double GetReferenceMax() const { return referenceMax; }

private:
    double reference = 98.0;     // percent
    double referenceMin = 10.0;  // percent
    double referenceMax = 120.0; // percent
};

// N2 in percent.
class CN2Tachometer : public CEngineSubsystem {
public:
    CN2Tachometer();
    void Update(double dt) override;
    CSubsystem* Clone() override;
    int ReceiveMessage(int32_t id, int32_t group, EventMessage* message) override;
};

// The engine's torque while powered.
class CTorqueMeter : public CEngineSubsystem {
public:
    CTorqueMeter();
    void Update(double dt) override;
    CSubsystem* Clone() override;
    int ReceiveMessage(int32_t id, int32_t group, EventMessage* message) override;
};

// Oil pressure while powered; 'loOP' while the needle is under the limit.
class COilPressureGage : public CEngineSubsystem {
public:
    COilPressureGage();
    ~COilPressureGage() override;
    COilPressureGage& operator=(const COilPressureGage& other);
    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;
    void Initialize() override;
    void Update(double dt) override;
    CSubsystem* Clone() override;
    int ReceiveMessage(int32_t id, int32_t group, EventMessage* message) override;

    const CAnnouncer* GetLowPressureAnnouncer() const { return lowPressure; }

private:
    int32_t lowPressureLimit = 0; // psi; 0: no warning
    CAnnouncer* lowPressure = nullptr;
};

// One gauge class for five engine values; which one it shows is its entry
// tag ('eEGT', 'eITT', 'eCHT', 'eMAP', 'oilT'), given by the container.
class CEngineGage : public CEngineSubsystem {
public:
    CEngineGage();
    CEngineGage& operator=(const CEngineGage& other);
    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;
    void Update(double dt) override;
    CSubsystem* Clone() override;
    int ReceiveMessage(int32_t id, int32_t group, EventMessage* message) override;

    int32_t IsCelsius() const { return celsius; }

private:
    // The value the tag names, in the engine's units; 0 for another tag.
    double EngineValue();
    bool ShowsKnownValue() const;

    int32_t celsius = 0; // 0: Fahrenheit
};

// Running hours: the Hobbs meter counts while the engine turns, the tach timer
// counts at real time only at its scale rpm. Both update once a minute.
class CHourMeter : public CEngineSubsystem {
public:
    CHourMeter& operator=(const CHourMeter& other);
    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;
    int ReceiveMessage(int32_t id, int32_t group, EventMessage* message) override;

    // Negative hours become 0.
    virtual void SetHours(double value);
    virtual double GetHours() const { return hours; }
    virtual void AddSeconds(double seconds);

protected:
    // The vehicle-wide group that also reaches it ('HOBS' or 'TAKT').
    CHourMeter(STag type, uint32_t vehicleGroup);
    // The engine turns (as the instruments' 32-bit rpm sees it).
    bool EngineTurns();

    double hours = 0.0;

private:
    uint32_t mVehicleGroup;
};

class CHobbsMeter : public CHourMeter {
public:
    CHobbsMeter();
    void Update(double dt) override;
    CSubsystem* Clone() override;
};

class CTachTimer : public CHourMeter {
public:
    CTachTimer();
    CTachTimer& operator=(const CTachTimer& other);
    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;
    void Update(double dt) override;
    CSubsystem* Clone() override;

    float GetRpmScale() const { return rpmScale; }

private:
    float rpmScale = 2400.0f;
};
