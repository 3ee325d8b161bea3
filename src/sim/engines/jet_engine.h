#pragma once
// The gas-turbine engines. CJetEngine carries what they share: the design
// point of a thermodynamic cycle, two spools (N1, N2), a governor that moves
// the turbine-inlet temperature until N1 meets the throttle's demand, the
// start sequence (starter, igniters, light-off), oil temperature and
// pressure, the inter-turbine temperature, flame-out under negative g and the
// gas generator that the APU and the turboprop's core run. On it stand the
// two-spool separate-exhaust turbofan ('Tfan'), the auxiliary power unit
// ('Tapu') and the simple jet ('eZnJ') whose thrust is a fixed maximum scaled
// by throttle, density and a Mach and altitude lapse.
//
// Units: lb/s, lbf, °R for the cycle's temperatures (ITT and oil in °F), psi
// for its pressures, BTU/lb for the fuel's heating value; N1 and N2 are
// fractions (1.0 = 100 %), the idle and maximum N1 settings percent.
#include <cstdint>
#include <initializer_list>

#include "sim/engines/engine.h"

class CAPUFuelSourceRole;
class CTable;

class CJetEngine : public CEngine {
public:
    // 'engJ' is the plain jet, which the factory never makes.
    explicit CJetEngine(STag typeTag = 'engJ');
    ~CJetEngine() override;

    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;
    void CopyFrom(const CEngine& other) override;
    CEngine* Clone() const override;
    void Initialize() override;
    void DrawDebugText(int* x, int* y) override;
    float GetSpoolFactor() override;
    double GetITT() override { return itt; }
    double GetN1() override { return n1; }
    double GetN2() override { return n2; }
    void ConsumeFuel() override;

    static double MassFlowParameter(double mach, double gamma, double gasConstant);
    // Moves Tt4 toward the N1 that the lever asks between idle and maximum
    // (percent).
    virtual void UpdateGovernor(double lever, double idle, double maximum);
    virtual void UpdateOilPressure(double spool);
    virtual void UpdateOilTemperature(double spool);
    virtual double GetN1Target() { return n1Target; }

    double GetTt4() const { return tt4; }
    void SetTt4(double value) { tt4 = value; }
    double GetN2Target() const { return n2Target; }
    double GetTSFC() const { return tsfc; }
    double GetFuelAirRatio() const { return fuelAirRatio; }
    int32_t GetIterationCount() const { return iterations; }
    double GetLowPressureTurbineTemperatureRatio() const { return tauTL; }
    double GetLowPressureTurbinePressureRatio() const { return piTL; }
    void SetSpools(double low, double high)
    {
        n1 = low;
        n2 = high;
    }
    // True when the design data failed a check or gave no finite design
    // reference: the engine then stays off.
    bool IsRefused() const { return refused; }

protected:
    // The gas generator's working values of one cycle.
    struct SGasGenerator {
        double tauR = 1.0, piR = 1.0, tauC = 1.0, piC = 1.0, tauLambda = 0.0, fuelAir = 0.0, massFlow = 0.0;
        double r9 = 1.0, p0OverP9 = 1.0;
    };

    // The design reference of a gas generator (the APU's and the turboprop
    // core's); false when it is refused.
    bool InitializeGasGenerator();
    // Off-design gas generator at the flight condition, iterating the
    // low-pressure turbine.
    SGasGenerator ComputeGasGenerator(double M0, double T0, double P0, double Tt4);
    // Ram temperature and pressure ratios of a flight Mach number.
    void RamRatios(double M0, double& tauR, double& piR) const;
    // The overall turbine pressure ratio belonging to a temperature ratio,
    // and the low-pressure turbine's design values from it.
    void LowPressureTurbineReference(double tauTR);
    // The state the start logic chooses; `gateOpen` is the fuel lever or
    // conditioner. Sets lightOff and ignitable.
    void UpdateStartState(bool gateOpen);
    // OFF and STOPPING: the spools run down, Tt4 cools.
    void RunDown();
    // STARTING: the spools follow the cycle's targets; both near them, the
    // engine has lit.
    void SpoolUp();
    // MOTORING: the starter turns the high spool toward 25 % with a trickle
    // of fuel.
    void Motor(double trickle);
    void UpdateITT();
    // Frame conditions from the vehicle's air.
    void FlightConditions(double& M0, double& T0, double& P0);
    // When a cycle gave a value that is not finite: no force or fuel, and the
    // iterated unknowns back at their reference.
    virtual void ResetCycle();
    bool CycleIsFinite() const;
    void Refuse();
    // A design value of the cycle for the check below.
    struct SDesignValue {
        uint32_t tag;
        double value;
        bool mayBeZero; // a design Mach number or bypass ratio of 0 is sound
    };
    // Every value finite and above 0 (or 0 where allowed): true. Otherwise
    // the first that is not is reported by its tag and false is returned.
    bool DesignIsSound(std::initializer_list<SDesignValue> extra = {}) const;
    // Thrust, airflow and fuel flow of a cycle are never below 0.
    void KeepCycleFlowsPositive();

    double itt = 0.0;
    double piCD = 0.0, piDD = 0.0, piB = 0.0, piN = 0.0, piTH = 0.0, tauTH = 0.0;
    double T0D = 0.0, M0D = 0.0, P0D = 0.0, Tt4D = 0.0, hprD = 0.0, massFlowD = 0.0;
    double lowMax = 0.0, highMax = 0.0, lowIdle = 0.0, highIdle = 0.0;
    double governorLimit = 0.0, governorGain = 0.0;
    double hPR = 0.0;
    double ec = 0.0, et = 0.0, etaM = 0.0, etaB = 0.0;
    double gammaC = 0.0, gammaT = 0.0, cpc = 0.0, cpt = 0.0;
    double ecPrime = 0.0, etPrime = 0.0, Rc = 0.0, Rt = 0.0;
    // Design reference.
    double piCHR = 0.0, tauLambdaR = 0.0, tauRR = 0.0, piRR = 0.0, tauCR = 0.0, tauCHR = 0.0;
    double tauTLR = 0.0, piTLR = 0.0, M9R = 0.0, piCritT = 0.0, etaC = 0.0, etaTL = 0.0;
    double startM0 = 0.0, startT0 = 0.0;
    double tt4 = 0.0;
    int32_t iterations = 0;
    int32_t secondCounter = 0;
    double tauTL = 0.0, piTL = 0.0, M9 = 0.0, Pc = 0.0, tsfc = 0.0;
    double n1Target = 0.0, n2Target = 0.0;
    double runupTime = 0.0, rundownTime = 0.0, starterTime = 0.0, spoolTime = 0.0;
    double n1 = 0.0, n2 = 0.0;
    CTable* oilPressureTable = nullptr;    // owned
    CTable* oilTemperatureTable = nullptr; // owned
    // Of the current frame's start logic.
    bool lightOff = false;
    bool ignitable = false;
    bool refused = false;

    void PrintJetLines(int* x, int* y);

    friend struct SJetItems;
};

class CTurbofanEngine : public CJetEngine {
public:
    CTurbofanEngine();

    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;
    void CopyFrom(const CEngine& other) override;
    CEngine* Clone() const override;
    void Initialize() override;
    void Simulate() override;
    void DrawDebugText(int* x, int* y) override;
    double GetConditionLever() override { return cutoff ? 0.0 : 1.0; }
    void SetConditionLever(double x) override { cutoff = x > 0.1 ? 0 : 1; }
    int32_t SetRunningAt(double x) override;
    void PresetRunning() override;

    // The share of the diffuser's ratio a supersonic inlet keeps.
    static double RamRecovery(double M0);
    // Off-design cycle at Mach M0, T0 (°R), P0 (psi) and Tt4 (°R).
    virtual void ComputeCycle(double M0, double T0, double P0, double Tt4);

    double GetBypassRatio() const { return alpha; }
    double GetFanTemperatureRatio() const { return tauF; }
    int GetCutoff() const { return cutoff; }
    double GetReverseThrustConstant() const { return reverseThrust; }

protected:
    void ResetCycle() override;

private:
    double alphaR = 0.0, piFR = 0.0, piFn = 0.0, ef = 0.0;
    double tauFR = 0.0, M19R = 0.0, piCritC = 0.0, etaF = 0.0;
    double tauF = 0.0, alpha = 0.0, M19 = 0.0;
    int32_t cutoff = 1;
    double reverseThrust = 0.0; // kept negative
};

class CTurbineAPU : public CJetEngine {
public:
    CTurbineAPU();

    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;
    void CopyFrom(const CEngine& other) override;
    CEngine* Clone() const override;
    void Initialize() override;
    void AttachControl(CSystemRole* dependent) override;
    void Simulate() override;
    void DrawDebugText(int* x, int* y) override;
    int IsAPU() override { return 1; }
    int IsFuelAvailable() override;
    void ConsumeFuel() override;

    virtual void ComputeCycle(double M0, double T0, double P0, double Tt4);

    CAPUFuelSourceRole* GetAPUFuelSource() const { return apuFuelSource; }

private:
    CAPUFuelSourceRole* apuFuelSource = nullptr; // not owned
};

class CEzJetEngine : public CJetEngine {
public:
    CEzJetEngine();

    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;
    void CopyFrom(const CEngine& other) override;
    CEngine* Clone() const override;
    void Simulate() override;
    void DrawDebugText(int* x, int* y) override;

    double GetMaxThrust() const { return maxThrust; }

private:
    double maxThrust = 0.0;
};
