#pragma once
// The engine-driven sources of the electrical network and the inverter. An
// alternator or a generator switches itself on while its engine's speed is in
// its regulated range; in the battery's pass it takes its share of the load up
// to its maximum current. The inverter feeds an AC branch from the DC bus.
#include <cstdint>

#include "systems/engine/engine_subsystem.h"

class CEngineDrivenSource : public CEngineSubsystem {
public:
    ~CEngineDrivenSource() override;
    CEngineDrivenSource& operator=(const CEngineDrivenSource& other);

    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;
    void Initialize() override;
    void Update(double dt) override;
    // What it supplied in the last pass is no consumer: it is cleared first.
    double ComputeTotalLoad() override;
    // A running source takes need ÷ count, cut to its spare current.
    void PropagateA(int32_t* count, double* need) override;
    // A running source counts itself and adds its maximum current.
    void PropagateB(int32_t* count, double* capacity) override;

    // Amps; negative values become 0.
    virtual void SetMaxCurrent(double amps);
    // Low below 0 becomes 0; high is at least low.
    virtual void SetRegulatedRange(double low, double high);
    // The speed it is driven by.
    virtual double GetSpeed() = 0;

    double GetMaxCurrent() const { return maxCurrent; }
    double GetLowestRegulated() const { return lowestRegulated; }
    double GetGreatestRegulated() const { return greatestRegulated; }
    // Amps supplied in the last pass.
    double GetSuppliedCurrent() const { return load; }
    const CAnnouncer* GetLowVoltageAnnouncer() const { return lowVoltage; }
    const CAnnouncer* GetOverSpeedAnnouncer() const { return overSpeed; }

protected:
    CEngineDrivenSource(STag type, double lowest, double greatest, uint32_t lowVoltageId, uint32_t overSpeedId);

private:
    double lowestRegulated;
    double greatestRegulated;
    double defaultGreatest;
    double maxCurrent = 0.0; // amps
    uint32_t lowVoltageId;
    uint32_t overSpeedId;
    CAnnouncer* lowVoltage = nullptr;
    CAnnouncer* overSpeed = nullptr;
};

// Driven by engine rpm, or by N1 or N2 percent as 'rpmO' says.
class CAlternator : public CEngineDrivenSource {
public:
    CAlternator();
    CSubsystem* Clone() override;
    double GetSpeed() override { return GetOptionSpeed(); }
};

// Driven by N1 percent.
class CGenerator : public CEngineDrivenSource {
public:
    CGenerator();
    CSubsystem* Clone() override;
    double GetSpeed() override { return GetN1Percent(); }
};

// Its dependents see its own voltage ('volt') and their own frequency; the DC
// side above never sees the AC voltage as its maximum.
class CInverter : public CDependent {
public:
    CInverter();
    CSubsystem* Clone() override;
    double ComputeMaxVoltage() override;
    void UpdateVoltage(const double* volts) override;
};
