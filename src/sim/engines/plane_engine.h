#pragma once
// CPlaneEngine ('engP'): the reciprocating aircraft engine with its
// propeller. Each frame it turns throttle, mixture, primer, magnetos, starter
// and the air around the vehicle into airflow, fuel flow, brake power and
// torque; integrates the shaft speed against friction and the propeller's
// load; follows exhaust-gas, cylinder-head and oil temperatures, oil and
// manifold pressure; and takes the propeller's thrust and torque as its force
// and moment. Carburetor ice, a turbocharger that holds sea-level air up to a
// critical altitude, starvation under negative g, rough running outside the
// burnable mixture and a primer charge are part of it.
//
// Units: RPM; lb/s for airflow and fuel flow (the file gives pounds per
// hour); °F for the engine temperatures; inHg for manifold and boost
// pressure; horsepower; foot-pounds.
#include <cstdint>

#include "sim/air.h"
#include "sim/engines/engine.h"
#include "sim/engines/propeller_mount.h"

class CPropeller;
class CTable;

class CPlaneEngine : public TPropellerEngine<CEngine> {
public:
    CPlaneEngine();
    ~CPlaneEngine() override;

    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;
    // The propeller and the tables deeply, the engine air by value.
    void CopyFrom(const CEngine& other) override;
    CEngine* Clone() const override;
    void Initialize() override;
    void Simulate() override;
    void UpdateStarter() override;
    void UpdateState() override;
    void DrawDebugText(int* x, int* y) override;
    float GetShaftFactor() override;
    double GetTorque() override;
    double GetThrust() override;
    double GetEGT() override { return egt; }
    double GetCHT() override { return cht; }
    double GetManifoldPressure() override { return manifoldPressure; }
    double GetMixture() override { return mixture; }
    double GetCarburetorIce() override { return carburetorIce; }
    void SetMixture(double x) override { mixture = x; }
    void SetCarburetorIce(double x) override;
    void AddPrime(double x) override;
    void PresetRunning() override;

    virtual double GetBrakeHorsepower();
    virtual double GetNetHorsepower();
    // Net over rated power; 0 without a rated power.
    virtual double GetPowerFraction();
    virtual void UpdateAir();
    virtual void UpdateAirFuel();
    virtual void UpdatePower();
    virtual void UpdateRPM();
    virtual void UpdateTemperatures();
    virtual void UpdateOil();
    virtual void UpdatePropeller();
    // Each curve from its table when there is one, else from the built-in
    // curve where the engine has one.
    virtual double GetCombustionEfficiency(double fuelAir);
    virtual double GetFrictionTorque(double rpm);
    virtual double GetLoadTorque(double rpm);
    virtual double GetPowerFromAirflow(double airflow);
    virtual double GetOilPressureFromRPM(double rpm);
    virtual double GetEGTFromMixture(double fuelAir);
    virtual double GetCHTFromMixture(double fuelAir);
    virtual double GetEGTFromRPM(double rpm);
    virtual double GetCHTFromRPM(double rpm);
    virtual double GetEGTFromBladeAoA(double aoa);
    virtual double GetCHTFromBladeAoA(double aoa);

    double GetIgnitionEfficiency() const { return ignitionEfficiency; }
    double GetEngineTorque() const { return engineTorque; }
    double GetPrimerCharge() const { return primerCharge; }
    double GetBoostRatio() const { return boostRatio; }
    double GetFuelAirRatio() const { return fuelAirRatio; }
    const CAir& GetEngineAir() const { return engineAir; }
    void SetLaggedLoadFactor(double value) { laggedLoadFactor = value; }
    double GetLaggedLoadFactor() const { return laggedLoadFactor; }
    void SetTemperatures(double egtF, double chtF, double oilF)
    {
        egt = egtF;
        cht = chtF;
        oilTemperature = oilF;
    }

    // The rough-running counter all piston engines share.
    static int32_t roughCounter;

private:
    void DeleteOwned();

    double mixture = 1.0;
    double ignitionEfficiency = 0.0;
    double fullThrottleAirflow = 0.0;
    double idleAirflow = 0.0;
    double engineTorque = 0.0;
    double fuelFlowScalar = 0.0;
    double idleFuelFlow = 0.0;
    CTable* combustionTable = nullptr;
    CTable* frictionPowerTable = nullptr;
    CTable* egtMixTable = nullptr;
    CTable* chtMixTable = nullptr;
    CTable* egtRPMTable = nullptr;
    CTable* chtRPMTable = nullptr;
    CTable* egtAOATable = nullptr;
    CTable* chtAOATable = nullptr;
    CTable* bhpAirflowTable = nullptr;
    CTable* oilPressureTable = nullptr;
    double egtScalar = 1.0;
    double chtScalar = 1.0;
    double egt = 0.0;
    double cht = 0.0;
    double manifoldPressure = 0.0;
    double carburetorIce = 0.0;
    double iceFactor = 0.05;
    double primerCharge = 0.0;
    CAir engineAir;
    double boostAltitude = 0.0;
    double boostPressure = 0.0;
    double boostRatio = 1.0;
    // Set when the design data failed a check: the engine then stays off.
    bool refused = false;
};
