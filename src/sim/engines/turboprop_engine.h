#pragma once
// CTurbopropEngine ('Tprp'): a gas generator with a free power turbine that
// drives a propeller. It runs on the jet base (design items, governor, start
// logic, oil and ITT) with its own core cycle, which yields shaft power, and
// its own shaft, which turns that power against the propeller's torque into
// the propeller RPM. A power conditioner lever (cut-off, low and high idle)
// and the beta range of the power lever (ground fine and reverse, with three
// blade angles and a beta brake) complete it.
#include <cstdint>

#include "sim/engines/jet_engine.h"
#include "sim/engines/propeller_mount.h"

class CPropeller;
class CTable;

class CTurbopropEngine : public TPropellerEngine<CJetEngine> {
public:
    CTurbopropEngine();
    ~CTurbopropEngine() override;

    int EndRead() override;
    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;
    void CopyFrom(const CEngine& other) override;
    CEngine* Clone() const override;
    void Initialize() override;
    void Simulate() override;
    void DrawDebugText(int* x, int* y) override;
    float GetShaftFactor() override;
    float GetSpoolFactor() override;
    double GetConditionLever() override { return conditioner; }
    void SetConditionLever(double x) override { conditioner = x; }
    int GetBetaMode() override { return betaMode; }
    int32_t SetRunningAt(double x) override;
    void PresetRunning() override;
    double GetN1Target() override { return powerTurbineRatio; }

    // The core cycle at Mach M0, T0 (°R), P0 (psi) and Tt4 (°R): shaft power,
    // fuel and air flows and the two speed ratios.
    virtual void ComputeCore(double M0, double T0, double P0, double Tt4);
    virtual void UpdatePropeller();
    virtual void UpdateConditioner();
    virtual void UpdateBeta();
    virtual void UpdateShaft();
    virtual double GetFrictionTorque(double rpm);

    double GetGasGeneratorRatio() const { return gasGeneratorRatio; }
    double GetPowerTurbineRatio() const { return powerTurbineRatio; }
    double GetShaftHorsepower() const { return shaftHorsepower; }
    double GetPropellerPower() const { return propellerPower; }
    double GetCoreThrustPower() const { return coreThrustPower; }
    int GetConditionerState() const { return conditionerState; }
    double GetLever() const { return lever; }
    double GetBetaBladeAngle() const { return betaBladeAngle; }

protected:
    void ResetCycle() override;

private:
    void DeleteOwned();

    double gasGeneratorRatio = 0.0;
    double powerTurbineRatio = 0.0;
    double shaftHorsepower = 0.0;
    double propellerPower = 0.0;
    double coreThrustPower = 0.0;
    double designRPM = 0.0;
    int32_t conditionerState = 0;
    double conditioner = 0.0;
    double conditionerLow = 0.0;
    double conditionerHigh = 0.0;
    double betaBladeAngle = 0.0;
    double betaRange = 0.0;
    int32_t betaMode = 0;
    double lever = 0.0;
    double betaBrake = 0.0;
    double betaLow = 0.0;
    double betaMiddle = 0.0;
    double betaHigh = 0.0;
    CTable* frictionTable = nullptr; // owned; no item fills it
};
