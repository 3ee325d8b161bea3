#pragma once
// CEngine: the base of every engine model a vehicle carries. It keeps the
// state every engine shares (shaft speed, levers, starter and igniters, fire
// handling, position on the airframe), the controls of the aircraft systems
// that drive it, and an optional list of movable engine parts; it reads and
// writes itself by stream kind (design data into vehicle files, running state
// into situation files). CCarEngine ('engC') is the base behaviour under its
// own type; the other models derive from CEngine.
//
// Units: feet, seconds, slugs, pounds force, RPM; body axes x right, y up,
// z forward.
#include <cstdint>

#include "foundation/math/vector.h"
#include "foundation/objects/event_message.h"
#include "foundation/streams/streamable_object.h"
#include "foundation/text/vrk_str.h"

class CAeroPartManager;
class CAir;
class CSystemRole;
class CEngineAntiIceRole;
class CFuelSourceRole;
class CIdleControlRole;
class CMixtureControlRole;
class CPrimeControlRole;
class CPropellerControlRole;
class CThrottleControlRole;
class CThrustReverseControlRole;
class CVehicle;
class StringList;

// The engine's running state.
enum EEngineState : int32_t {
    kEngineOff = 1,
    kEngineRunning = 2,
    kEngineStopping = 3,
    kEngineStarting = 4,
    kEngineMotoring = 5,
};

class CEngine : public CStreamableObject, public CEventHandler {
public:
    explicit CEngine(STag typeTag);
    ~CEngine() override;
    CEngine(const CEngine&) = delete;
    CEngine& operator=(const CEngine&) = delete;

    int ReadTag(STag tag, CStream& stream) override;
    // Design data into 'sveh', running state into 'levl', nothing elsewhere.
    void WriteTags(CStream& stream) override;
    // Everything but the fuel source, the engine number and the icing flag.
    virtual void CopyFrom(const CEngine& other);
    // Null when the factory has no creator for the type.
    virtual CEngine* Clone() const;
    // The subsystem that answers the 'getd' broadcast for this engine and the
    // data tag, or null.
    virtual CEventHandler* FindDependent(STag dataTag);
    virtual void AddFiles(StringList& files);
    virtual void AddFilesPass2(StringList& files);
    virtual void AddFilesPass3(StringList& files);
    // Binds the movable parts to the vehicle's model (after reading).
    virtual void Initialize();
    // Stored in every control field whose kind the subsystem is.
    virtual void AttachControl(CSystemRole* dependent);
    virtual void Simulate();
    virtual void Animate();
    virtual void AttachToModel();
    virtual void UpdateStarter();
    virtual void UpdateCore();
    virtual void UpdateState();
    virtual void UnlockThrottle();
    virtual void LockThrottle();
    virtual void DrawDebugText(int* x, int* y);
    // 1 at or below idle, 2 at rated RPM.
    virtual float GetRPMFactor();
    virtual float GetShaftFactor();
    virtual float GetSpoolFactor();
    virtual float GetRPMFraction();
    virtual SVector GetPosition();
    virtual void SetVehicle(CVehicle* vehicle);
    virtual void SetTimeStep(double dt);
    virtual SVector GetForce();
    virtual SVector GetMoment();
    virtual double GetThrottle();
    virtual double GetRPM();
    virtual double GetTorque();
    virtual double GetThrust();
    virtual double GetStaticThrust();
    virtual int IsRunning();
    virtual int IsStarting();
    virtual double GetEGT();
    virtual double GetCHT();
    virtual double GetITT();
    virtual double GetManifoldPressure();
    virtual double GetOilTemperature();
    virtual double GetOilPressure();
    virtual double GetN1();
    virtual double GetN2();
    virtual double GetMixture();
    virtual double GetPropellerLever();
    virtual double GetCarburetorIce();
    virtual double GetConditionLever();
    virtual int32_t GetState();
    virtual void SetStarter(int on);
    virtual int GetStarter();
    virtual int GetIgniter(int which);
    virtual void SetIgniter(int which, int on);
    // Clamped to 0 … 1; anything not ≥ 0 (NaN too) gives 0.
    virtual void SetThrottle(double x);
    virtual void SetMixture(double x);
    virtual void SetPropellerLever(double x);
    virtual void SetCarburetorIce(double x);
    virtual void SetDeice(int on);
    virtual void SetFeather(int on);
    virtual void SetConditionLever(double x);
    virtual void AddPrime(double x);
    virtual void SetReverser(double x);
    virtual double GetReverser();
    virtual double GetFuelFlow();
    virtual double GetAirflow();
    virtual int GetHighPower();
    virtual void SetHighPower(int on);
    virtual int IsAPU();
    virtual int GetBetaMode();
    // Turning at a fraction of the way from idle to rated RPM.
    virtual int32_t SetRunningAt(double x);
    virtual CAir* GetAir();
    virtual CVehicle* Vehicle();
    virtual void SetEngineNumber(int32_t number);
    virtual int IsFuelAvailable();
    virtual void ConsumeFuel();
    virtual void GetLocalAirVelocity(SVector& velocity);
    virtual double GetDensity();
    virtual void PresetRunning();
    virtual void SetIcing(int on);
    virtual void PrintState(int* x, int* y);

    STag GetTypeTag() const { return typeTag; }
    int32_t GetEngineNumber() const { return engineNumber; }
    const VRKStr& GetEngineFile() const { return engineFile; }
    int GetFireEnable() const { return fireEnable; }
    void SetFireEnable(int on) { fireEnable = on ? 1 : 0; }
    int GetHasExtinguisher() const { return hasExtinguisher; }
    void SetHasExtinguisher(int on) { hasExtinguisher = on; }
    int GetFireExtinguishing() const { return fireExtinguishing; }
    void SetFireExtinguishing(int on) { fireExtinguishing = on; }
    int GetFireAlarm() const { return fireAlarm; }
    void SetFireAlarm(int on) { fireAlarm = on; }
    // A discharged bottle puts the fire out; the agent is then spent.
    void UpdateFire()
    {
        if (!fireExtinguishing) return;
        fireEnable = 0;
        fireExtinguishing = 0;
    }
    void SetCowlFlap(double x) { cowlFlap = x; }
    double GetCowlFlap() const { return cowlFlap; }
    int GetIcing() const { return icing; }
    CAeroPartManager* GetMovableParts() const { return movableParts; }
    CThrottleControlRole* GetThrottleControl() const { return throttleControl; }
    CMixtureControlRole* GetMixtureControl() const { return mixtureControl; }
    CPropellerControlRole* GetPropellerControl() const { return propellerControl; }
    CEngineAntiIceRole* GetEngineAntiIce() const { return engineAntiIce; }
    CPrimeControlRole* GetPrimeControl() const { return primeControl; }
    CFuelSourceRole* GetFuelSource() const { return fuelSource; }
    CIdleControlRole* GetIdleControl() const { return idleControl; }
    CThrustReverseControlRole* GetThrustReverseControl() const { return thrustReverseControl; }

    // Design values a subclass or a test sets directly.
    void SetPosition(const SVector& p) { position = p; }
    void SetIdleRPM(double rpm) { idleRPM = rpm; }
    void SetRatedRPM(double rpm) { ratedRPM = rpm; }
    void SetRPM(double value) { rpm = value; }
    void SetState(int32_t value) { state = value; }

protected:
    // A vehicle flown at low fidelity does not simulate its engines: their
    // step is the vehicle's, and a turning engine counts as running.
    void FollowLoFidelityVehicle();

    // Reads this engine's body from "world\<name>" (a text vehicle stream);
    // nothing when it does not open.
    void ReadEngineFile(const VRKStr& name);

    double rpm = 0.0;
    double fuelFlow = 0.0;
    double airflow = 0.0;
    double fuelAirRatio = 0.0;
    double working = 0.0;
    double throttle = 0.0;
    double oilTemperature = 0.0;
    double oilPressure = 0.0;
    double netTorque = 0.0;
    double thrust = 0.0;
    SVector force;
    SVector moment;
    int32_t ignition = 0;
    double timeStep = 0.0;
    int32_t starter = 0;
    double idleRPM = 0.0;
    double ratedRPM = 0.0;
    double starterMaxRPM = 0.0;
    double ratedBHP = 0.0;
    SVector position;
    double negativeGRate = 0.0; // per second; 0 switches the negative-g model off
    STag typeTag;
    int32_t state = kEngineOff;
    CVehicle* vehicle = nullptr;
    VRKStr engineFile;
    int32_t fireEnable = 0;
    int32_t hasExtinguisher = 1;
    int32_t fireExtinguishing = 0;
    int32_t fireAlarm = 0;
    int32_t igniters = 0; // bit 0 igniter (magneto) 1, bit 1 igniter 2
    int32_t icing = 0;
    double cowlFlap = 0.0;
    double cowlCoolingTemperature = 0.0; // °F removed at full flap and full cooling flow
    double cowlDrag = 0.0;
    SVector thrustAxis{0.0, 0.0, 1.0};
    double reverser = 0.0;
    double laggedLoadFactor = 0.0;
    int32_t highPower = 0;
    int32_t skipFuelCheck = 0;
    CThrottleControlRole* throttleControl = nullptr;
    CMixtureControlRole* mixtureControl = nullptr;
    CPropellerControlRole* propellerControl = nullptr;
    CEngineAntiIceRole* engineAntiIce = nullptr;
    CPrimeControlRole* primeControl = nullptr;
    CFuelSourceRole* fuelSource = nullptr;
    CIdleControlRole* idleControl = nullptr;
    CThrustReverseControlRole* thrustReverseControl = nullptr;
    int32_t engineNumber = 0;
    CAeroPartManager* movableParts = nullptr; // owned

    friend class CEngineTestAccess;
};

// The car engine: the base behaviour under its own type ('engC').
class CCarEngine : public CEngine {
public:
    CCarEngine() : CEngine('engC') { }
};

// A new engine of the subtype from the object factory; raises "Engine is not
// registered" when it has no creator, "CreateEngine: wrong engine type
// returned" when the creator builds another type.
CEngine* CreateEngine(STag subtype);

// The state's printed name ("UNKNOWN" for a value outside 1 … 5).
const char* engineStateName(int32_t state);

// Gives 'engC' its creator in the object factory's table.
void registerEngineTypes();

// Reads the items of a file named in an engine ('ngnf') or propeller
// ('prpf') unit into the object; `kind` is the naming tag. An engine file may
// name its propeller's file, but a file never names another of its own kind
// (so no chain can come back to itself), and included files stay inside the
// data folder: a name that could leave it, or a missing file, reads nothing.
void readIncludedEngineFile(CStreamableObject& object, const VRKStr& name, uint32_t kind);
