#pragma once
// Data sources for cockpit displays of the air: the true airspeed and
// temperature display, and the fast/slow meter, a stall warning that
// compares the forward airspeed with a multiple of the stall speed.
#include <cstdint>

#include "systems/controls/flight_monitors.h"
#include "systems/network/dependent.h"

class CAirspeedIndicator;

class CTemperatureAirSpeedDisplay : public CDependent {
public:
    static constexpr uint32_t kSignature = 'tasd';

    CTemperatureAirSpeedDisplay();
    ~CTemperatureAirSpeedDisplay() override;
    CTemperatureAirSpeedDisplay(const CTemperatureAirSpeedDisplay&) = delete;
    CTemperatureAirSpeedDisplay& operator=(const CTemperatureAirSpeedDisplay&) = delete;

    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;
    void Connect() override;
    CSubsystem* Clone() override;
    int ReceiveMessage(int32_t messageId, int32_t group, EventMessage* message) override;

    virtual void SetMode(int32_t value) { mode = value; }
    virtual int32_t GetMode() const { return mode; }
    // Fahrenheit; 0 without a vehicle.
    virtual double GetOutsideTemperature();
    virtual double GetTotalTemperature();
    // Knots, from the airspeed indicator; 0 without one.
    virtual double GetTrueAirspeed();

    const CAirspeedIndicator* GetAirspeedIndicator() const { return airspeedIndicator; }
    const EventMessage* GetAirspeedMessage() const { return airspeedMessage; }

private:
    int32_t mode = 0;
    CAirspeedIndicator* airspeedIndicator = nullptr;
    EventMessage* airspeedMessage = nullptr;
};

class CFastSlowMeter : public CStallWarning {
public:
    static constexpr uint32_t kSignature = 'fosm';
    // The reference speed lies between these multiples of the stall speed.
    static constexpr double kLowestRatio = 1.2;
    static constexpr double kHighestRatio = 1.5;

    enum ESpeedState : int32_t { kFast = 0, kSlightlyFast = 1, kOnSpeed = 2, kSlightlySlow = 3, kSlow = 4 };

    CFastSlowMeter();

    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;
    void Update(double dt) override;
    CSubsystem* Clone() override;
    int ReceiveMessage(int32_t messageId, int32_t group, EventMessage* message) override;

    virtual void SetSpeedRatio(double ratio);
    virtual double GetSpeedRatio() const { return speedRatio; }
    // ft/s.
    virtual double GetReferenceSpeed() const { return speedRatio * stallSpeed; }
    virtual int32_t GetSpeedState() const { return state; }
    // The wing's lift coefficient over its highest; 0 without a wing or
    // without a highest.
    virtual double GetLiftRatio();
    // The needle: -1 slow to 1 fast; 0 without an outer limit.
    virtual double GetDeviation();
    virtual void ComputeState();

    double GetStallSpeed() const { return stallSpeed; }
    double GetOuterLimit() const { return outerLimit; }
    double GetInnerLimit() const { return innerLimit; }

private:
    // The forward speed through the air less the reference speed, ft/s.
    double SpeedExcess() const;

    double stallSpeed = 0.0;  // ft/s
    double speedRatio = kHighestRatio;
    double outerLimit = 15.0; // ft/s
    double innerLimit = 5.0;  // ft/s
    int32_t state = kOnSpeed;
};
