#pragma once
// The cabin's small environment systems: the temperature control heats or
// cools the cabin and its air duct toward a target, the oxygen system drains
// a bottle while its valve is open, the cowl flaps move at a limited rate
// and tell the engine their opening, and the wipers keep a switch state.
// Temperatures in degrees Fahrenheit.
#include <cstdint>

#include "systems/engine/engine_subsystem.h"
#include "systems/network/dependent.h"

class CTempControl : public CDependent {
public:
    static constexpr uint32_t kSignature = 'temp';
    static constexpr double kDefaultTarget = 70.0;
    static constexpr double kDefaultRate = 0.066;  // degrees per second
    static constexpr double kDefaultMinimum = 0.0;
    static constexpr double kDefaultMaximum = 100.0;

    CTempControl();
    CTempControl& operator=(const CTempControl& other);

    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;
    // Cabin and duct start at the outside air temperature.
    void Initialize() override;
    void Update(double dt) override;
    CSubsystem* Clone() override;
    int ReceiveMessage(int32_t messageId, int32_t group, EventMessage* message) override;

    double GetCabinTemperature() const { return cabinTemperature; }
    double GetDuctTemperature() const { return ductTemperature; }
    double GetTargetTemperature() const { return targetTemperature; }
    double GetHeaterCommand() const { return heaterCommand; }
    double GetRate() const { return rate; }
    double GetMinimum() const { return minimum; }
    double GetMaximum() const { return maximum; }

private:
    // The vehicle's; 59 without a vehicle, as without weather.
    double OutsideTemperature() const;

    double cabinTemperature = 59.0;
    double ductTemperature = 59.0;
    double targetTemperature = kDefaultTarget;
    double heaterCommand = kDefaultTarget;
    double rate = kDefaultRate;  // degrees per second; files give per minute
    double minimum = kDefaultMinimum;
    double maximum = kDefaultMaximum;
};

// The indication is the bottle pressure in psi.
class COxygen : public CDependent {
public:
    static constexpr uint32_t kSignature = 'oxyg';
    static constexpr double kPeriod = 60.0;  // s
    static constexpr float kDefaultFlow = 4.5f;  // cubic feet per hour
    static constexpr float kDefaultMinimumFlow = 0.0f;
    static constexpr float kDefaultMaximumFlow = 10.0f;
    static constexpr float kDefaultCapacity = 20.0f;  // cubic feet
    static constexpr float kDefaultFullPressure = 1850.0f;  // psi

    COxygen();
    COxygen& operator=(const COxygen& other);

    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;
    // dt is the period: the bottle drains once a minute.
    void Update(double dt) override;
    CSubsystem* Clone() override;
    int ReceiveMessage(int32_t messageId, int32_t group, EventMessage* message) override;

    virtual void Refill() { remaining = capacity; }
    virtual int32_t HasOxygen() const { return remaining > 0.0f ? 1 : 0; }

    int32_t IsValveOpen() const { return valveOpen; }
    float GetFlow() const { return flow; }
    float GetMinimumFlow() const { return minimumFlow; }
    float GetMaximumFlow() const { return maximumFlow; }
    float GetCapacity() const { return capacity; }
    float GetRemaining() const { return remaining; }
    float GetFullPressure() const { return fullPressure; }

private:
    int32_t valveOpen = 0;
    float flow = kDefaultFlow;
    float minimumFlow = kDefaultMinimumFlow;
    float maximumFlow = kDefaultMaximumFlow;
    float capacity = kDefaultCapacity;
    float remaining = kDefaultCapacity;
    float fullPressure = kDefaultFullPressure;
};

// The indication is the opening, 0 closed to 1 open; 'timK' is the travel
// per second.
class CCowlFlap : public CEngineSubsystem {
public:
    static constexpr uint32_t kSignature = 'cowl';
    enum ECommand : int32_t { kClosing = -1, kHolding = 0, kOpening = 1 };

    CCowlFlap();
    CCowlFlap& operator=(const CCowlFlap& other);

    void Update(double dt) override;
    CSubsystem* Clone() override;
    int ReceiveMessage(int32_t messageId, int32_t group, EventMessage* message) override;

    virtual void SetCommand(int32_t value) { command = value; }
    virtual double GetPosition() const { return indication; }
    // Limited to 0..1.
    virtual void SetPosition(double x);
    virtual void SendPosition(double x);
    // A momentary switch alternately opens and closes.
    virtual void Toggle();

    int32_t GetCommand() const { return command; }
    int32_t GetLastCommand() const { return lastCommand; }

private:
    int32_t command = kHolding;
    int32_t lastCommand = kClosing;
};

class CWiperControl : public CDependent {
public:
    static constexpr uint32_t kSignature = 'wipe';

    CWiperControl();
    CWiperControl& operator=(const CWiperControl& other);

    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;
    CSubsystem* Clone() override;
    int ReceiveMessage(int32_t messageId, int32_t group, EventMessage* message) override;

    int32_t GetWiperState() const { return wiperState; }

private:
    // Off or a speed, as the gauges and sounds that ask make of it.
    int32_t wiperState = 0;
};
