#pragma once
// CBattery: the top of a vehicle's electrical network. The container runs its
// electrical pass from the last battery of the vehicle file: the battery adds
// up the load below it, lets the running alternators and generators take their
// share, and charges or drains itself by what is left. It is on while charged.
#include <cstdint>

#include "systems/network/dependent.h"

class CBattery : public CDependent {
public:
    static constexpr uint32_t kSignature = 'batt';

    // Charging, trickle charging (the sources cannot also carry the charging
    // current) or discharging.
    enum EChargingState : int32_t { kDischarging = 0, kCharging = 1, kTrickleCharging = -1 };

    CBattery();
    ~CBattery() override;
    CBattery& operator=(const CBattery& other);

    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;
    void Initialize() override;
    void Update(double dt) override;
    double ComputeTotalLoad() override;
    CSubsystem* Clone() override;

    // Fraction of a full charge per second.
    virtual void SetChargeRate(double rate);
    // Amp-hours; 0 or less: the battery never drains.
    virtual void SetStorage(double ampHours);
    // Fraction, clamped to 0..1.
    virtual void SetCharge(double fraction);
    // Amps a flat battery draws while charging.
    virtual void SetChargingLoad(double amps);
    // What charging draws now (0 or negative): more the emptier it is.
    virtual double ChargingCurrent() const;
    // Shares the load among the running sources below; returns what the
    // battery itself must supply.
    virtual double BalanceCharge(double load);

    double GetCharge() const { return charge; }
    double GetChargeRate() const { return chargeRate; }
    double GetDrainFactor() const { return drainFactor; }
    int32_t GetChargingState() const { return chargingState; }
    double GetLowChargeThreshold() const { return lowChargeThreshold; }
    const CAnnouncer* GetLowBatteryAnnouncer() const { return lowBattery; }

private:
    double charge = 1.0;
    double chargeRate = 1.0 / 1800.0;
    // Charge per amp-second: 1 / (60 × storage); 1800 by default.
    double drainFactor = 1.0 / 108000.0;
    // Negated, so that ChargingCurrent comes out as a supply.
    double chargingLoad = -60.0;
    int32_t chargingState = kDischarging;
    double rechargeTimer = 60.0;  // seconds
    double rechargePeriod = 60.0; // seconds
    CAnnouncer* lowBattery = nullptr;
    double lowChargeThreshold = 0.0; // fraction
};
