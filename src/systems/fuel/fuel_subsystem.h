#pragma once
// The cockpit side of the fuel system: small subsystems bound to the fuel
// manager, an engine fuel group ('eNum', from 1) and a tank of it ('tNum',
// from 1; 0 = the group as a whole). Gauges of quantity, flow and pressure,
// pump switches, the engine-driven pump, tank valves, the engine's fuel
// source (through which the engine reports its demand and learns whether
// fuel reaches it) and the fuel source of an auxiliary power unit.
//
// A subsystem whose numbers name no group or tank stays unbound: its
// getters give their defaults and its setters do nothing.
#include <cstdint>

#include "sim/engines/engine_controls.h"
#include "systems/network/dependent.h"

class CEngineFuel;
class CEngineManager;
class CFuel;
class CFuelManager;

class CFuelSubsystem : public CDependent {
public:
    explicit CFuelSubsystem(STag type);
    CFuelSubsystem& operator=(const CFuelSubsystem& other);

    // 'eNum' and 'tNum'.
    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;
    // The own message carries the engine and tank numbers.
    void Initialize() override;
    // Finds the fuel manager, the group and the tank, and offers this
    // subsystem to its engine.
    void Connect() override;
    // Only the classes below are copied; the base reports the request.
    CSubsystem* Clone() override;

    CFuelManager* GetFuelManager() const { return fuelManager; }
    CEngineManager* GetEngineManager() const { return engineManager; }
    CEngineFuel* GetEngineFuel() const { return engineFuel; }
    CFuel* GetTank() const { return tank; }
    int32_t GetEngineNumber() const { return engineNumber; }
    int32_t GetTankNumber() const { return tankNumber; }

protected:
    // Whether a message's UNIT (when checked), ENGINE and TANK fields are 0
    // or this subsystem's numbers.
    bool AddressMatches(const EventMessage& message, bool checkUnit = true) const;
    // A 'getd' or 'setd' to this subsystem's unit id (and hardware type,
    // when tested).
    bool IsOwnRequest(int32_t id, int32_t group, const EventMessage& message, bool testHardware = true) const;
    // A gauge's messages: 'getd' answers the indication, the rest is the
    // dependent's.
    int ReceiveGaugeMessage(int32_t id, int32_t group, EventMessage* message);
    // 'FUEL': the vehicle's fuel item. 'ENGM': the engine manager.
    CFuelManager* RequestFuelManager();
    CEngineManager* RequestEngineManager();
    // The APU's source binds to no group of its own.
    virtual bool BindsToGroup() const { return true; }

    CFuelManager* fuelManager = nullptr;     // not owned
    CEngineManager* engineManager = nullptr; // not owned
    CEngineFuel* engineFuel = nullptr;       // not owned
    CFuel* tank = nullptr;               // not owned
    int32_t tankNumber = 0;
    int32_t engineNumber = 0;
};

// A quantity gauge: the tank's fill fraction, or the mean of the group's
// feeding tanks; 'lowQ' while the displayed whole gallons are below the
// limit.
class CFuelGage : public CFuelSubsystem {
public:
    CFuelGage();
    ~CFuelGage() override;
    CFuelGage& operator=(const CFuelGage& other);

    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;
    void Initialize() override;
    void Update(double dt) override;
    CSubsystem* Clone() override;
    int ReceiveMessage(int32_t id, int32_t group, EventMessage* message) override;

    virtual double GetFraction() const;
    // Pounds.
    virtual double GetQuantity() const;

    double GetDisplayRatio() const { return displayRatio; }
    const CAnnouncer* GetLowQuantityAnnouncer() const { return lowQuantity; }

private:
    double displayRatio = 1.0;
    int32_t lowFuelLimit = 0; // gallons
    STag displayUnit;         // '_lbs' or 'gals'
    CAnnouncer* lowQuantity = nullptr;
};

// A fuel flow gauge of the group (a gauge with a tank number reads 0).
class CFuelflowGage : public CFuelSubsystem {
public:
    enum EUnits : int32_t { kPoundsPerHour = 0, kGallonsPerHour = 1, kLitresPerHour = 2, kKilogramsPerHour = 3 };

    CFuelflowGage();
    ~CFuelflowGage() override;
    CFuelflowGage& operator=(const CFuelflowGage& other);

    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;
    void Initialize() override;
    void Update(double dt) override;
    CSubsystem* Clone() override;
    int ReceiveMessage(int32_t id, int32_t group, EventMessage* message) override;

    // Pounds per second.
    virtual double GetFuelFlow() const;

    int32_t GetUnits() const { return units; }
    const CAnnouncer* GetLowFlowAnnouncer() const { return lowFlow; }

private:
    int32_t units = kGallonsPerHour;
    int32_t lowFlowLimit = 0;
    CAnnouncer* lowFlow = nullptr;
};

// A fuel pressure gauge of the tank or of the group.
class CFuelPressureGage : public CFuelSubsystem {
public:
    CFuelPressureGage();
    ~CFuelPressureGage() override;
    CFuelPressureGage& operator=(const CFuelPressureGage& other);

    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;
    void Initialize() override;
    void Update(double dt) override;
    CSubsystem* Clone() override;
    int ReceiveMessage(int32_t id, int32_t group, EventMessage* message) override;

    // psi.
    virtual double GetPressure() const;

    const CAnnouncer* GetLowPressureAnnouncer() const { return lowPressure; }

private:
    int32_t lowPressureLimit = 0; // psi
    CAnnouncer* lowPressure = nullptr;
};

// A pump switch: runs pump slot 'pNum' of the tank or of the group, by its
// position alone or, with 'crct', only while its circuit is powered.
class CFuelPumpControl : public CFuelSubsystem {
public:
    CFuelPumpControl();
    CFuelPumpControl& operator=(const CFuelPumpControl& other);

    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;
    void UpdateState() override;
    CSubsystem* Clone() override;
    int ReceiveMessage(int32_t id, int32_t group, EventMessage* message) override;

    virtual void SetPump(int32_t on);
    virtual int32_t IsPumpOn() const;

    int32_t GetPumpNumber() const { return pumpNumber; }
    int32_t IsActivatedByCircuit() const { return byCircuit; }

protected:
    explicit CFuelPumpControl(STag type);

    int32_t pumpNumber = 0; // 0 to 2
    int32_t byCircuit = 0;
};

// The engine-driven pump: on while its engine turns.
class CEngineFuelPump : public CFuelPumpControl {
public:
    CEngineFuelPump();
    CEngineFuelPump& operator=(const CEngineFuelPump& other);

    void Connect() override;
    void Update(double dt) override;
    CSubsystem* Clone() override;
};

// A tank's valve.
class CFuelTank : public CFuelSubsystem {
public:
    CFuelTank();
    CFuelTank& operator=(const CFuelTank& other);

    CSubsystem* Clone() override;
    int ReceiveMessage(int32_t id, int32_t group, EventMessage* message) override;

    virtual int32_t IsValveOn() const;
    virtual void SetValve(int32_t on);
};

// The engine's fuel source: the engine's demand (and an APU's) becomes the
// group's flow, the engine-driven pump follows it, and the engine asks it
// whether fuel reaches it. 'setd' sets the cutoff.
class CFuelSource : public CFuelSubsystem, public CFuelSourceRole {
public:
    CFuelSource();
    CFuelSource& operator=(const CFuelSource& other);

    CSubsystem* Clone() override;
    int ReceiveMessage(int32_t id, int32_t group, EventMessage* message) override;

    // 1 without a group.
    virtual int32_t HasFuelSupply();
    virtual int32_t IsCutoffOn() const;
    virtual void SetCutoff(int32_t on);
    virtual void ApplyFlow();
    virtual void SetEngineFlow(double poundsPerSecond);
    virtual void SetAPUFlow(double poundsPerSecond);

    // What the engine sees of it.
    int IsFuelAvailable() override { return HasFuelSupply(); }
    void SetDemand(double poundsPerSecond) override { SetEngineFlow(poundsPerSecond); }

    double GetEngineFlow() const { return engineFlow; }
    double GetAPUFlow() const { return apuFlow; }

private:
    double apuFlow = 0.0;    // pounds per second
    double engineFlow = 0.0; // pounds per second
};

// An auxiliary power unit's fuel: it finds the fuel source that answers its
// 'mFS_' message and burns through it.
class CAPUFuelSource : public CFuelSubsystem, public CAPUFuelSourceRole {
public:
    CAPUFuelSource();
    ~CAPUFuelSource() override;
    CAPUFuelSource& operator=(const CAPUFuelSource& other);

    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;
    void Connect() override;
    CSubsystem* Clone() override;

    // 0 while unpowered; 1 without a fuel source.
    virtual int32_t HasFuelSupply();
    virtual void SetFlow(double poundsPerSecond);

    int IsFuelAvailable() override { return HasFuelSupply(); }
    void Consume(double poundsPerSecond) override { SetFlow(poundsPerSecond); }

    CFuelSource* GetFuelSource() const { return fuelSource; }
    const EventMessage* GetFuelSourceMessage() const { return msgFS; }

protected:
    bool BindsToGroup() const override { return false; }

private:
    EventMessage* msgFS = nullptr;      // owned
    CFuelSource* fuelSource = nullptr;  // not owned
};
