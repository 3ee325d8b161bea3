#pragma once
// The levers of an engine: throttle, mixture (automatic leaning and, for fuel
// injection, priming), idle or condition lever (with the turbine's igniter),
// propeller (a governor between two rpm limits that feathers a stopped
// engine) and primer. The engine holds each one by its role, and the engine
// manager's keys drive them through it.
#include <cstdint>

#include "sim/engines/engine_controls.h"
#include "systems/engine/engine_subsystem.h"

class CEngineFuel;

class CEngineControl : public CEngineSubsystem {
public:
    CEngineControl& operator=(const CEngineControl& other);

    // 'step' and 'auto'.
    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;

    // Nothing here; the levers below move.
    virtual void Increase() { }
    virtual void Decrease() { }
    virtual void SetValue(double) { }
    virtual void SetMax() { }
    virtual void SetMin() { }
    virtual void EnableAuto() { autoControl = 1; }
    virtual void DisableAuto() { autoControl = 0; }
    virtual void Hold() { hold = 1; }
    virtual void Release() { hold = 0; }

    // A lever's 'getd' and 'setd' under its fixed group, whatever its unit
    // id; the rest as the dependent's.
    int ReceiveMessage(int32_t id, int32_t group, EventMessage* message) override;

    double GetStep() const { return step; }
    int32_t IsAuto() const { return autoControl; }
    int32_t IsHeld() const { return hold; }

protected:
    explicit CEngineControl(STag type);

    // The fixed group the lever answers under ('thro', 'mixt', 'blad'); 0
    // for none.
    virtual uint32_t GetLeverGroup() const { return 0; }
    // What a 'getd' of the group answers, and what a 'setd' does.
    virtual double GetLeverValue() { return 0.0; }
    virtual void TakeLeverValue(double) { }

    // The number a 'setd' carries, real or whole; false for neither.
    static bool MessageValue(const EventMessage& message, double& value);
    // A 'getd' or 'setd' of the group for this engine (ENGINE 0 or its number).
    bool IsEngineRequest(int32_t id, int32_t group, uint32_t fixedGroup, const EventMessage* message) const;

    double step = 0.05; // per key stroke
    int32_t autoControl = 0;
    int32_t hold = 0;
};

class CThrottleControl : public CEngineControl, public CThrottleControlRole {
public:
    CThrottleControl();
    CSubsystem* Clone() override;

    void Increase() override;
    void Decrease() override;
    // Ignored while held (the autothrottle holds the lever).
    void SetValue(double x) override;
    void SetMax() override { SetValue(1.0); }
    void SetMin() override { SetValue(0.0); }
    // Whether held or not.
    virtual void ApplyUnheld(double x) { Apply(x); }
    virtual void Apply(double x);

    // What the engine manager's keys call.
    void StepUp() override { Increase(); }
    void StepDown() override { Decrease(); }
    void Set(double value) override { SetValue(value); }
    void Full() override { SetMax(); }
    void Off() override { SetMin(); }
    void Lock() override { Hold(); }
    void Unlock() override { Release(); }
    void SetUnconditional(double value) override { ApplyUnheld(value); }

protected:
    uint32_t GetLeverGroup() const override { return 'thro'; }
    double GetLeverValue() override { return GetThrottle(); }
    // A 'setd' comes from the panel or the autopilot: it moves a held lever
    // too.
    void TakeLeverValue(double x) override { Apply(x); }
};

class CMixtureControl : public CEngineControl, public CMixtureControlRole {
public:
    CMixtureControl();
    CMixtureControl& operator=(const CMixtureControl& other);
    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;
    void Initialize() override;
    // Then finds its engine's fuel group.
    void Connect() override;
    void Update(double dt) override;
    CSubsystem* Clone() override;

    void Increase() override;
    void Decrease() override;
    void SetValue(double x) override { Apply(x); }
    void SetMax() override { SetValue(1.0); }
    void SetMin() override { SetValue(0.0); }
    virtual void Apply(double x);
    // Pounds per second into the group while priming; nothing without one.
    virtual void SetPrimeFlow(double poundsPerSecond);
    // 0 without a group.
    virtual double GetGroupFuelFlow();

    void StepUp() override { Increase(); }
    void StepDown() override { Decrease(); }
    void Set(double value) override { SetValue(value); }
    void Full() override { SetMax(); }
    void Off() override { SetMin(); }

    CEngineFuel* GetEngineFuel() const { return engineFuel; }
    int32_t IsFuelInjected() const { return fuelInjected; }
    double GetPrimingRate() const { return primingRate; }
    double GetPrimingFuelFlow() const { return primingFuelFlow; }

protected:
    uint32_t GetLeverGroup() const override { return 'mixt'; }
    double GetLeverValue() override { return GetMixture(); }
    void TakeLeverValue(double x) override { Apply(x); }

private:
    // The automatic mixture's target air-to-fuel ratio, from the settings.
    static void NormaliseAutoMixture();

    CEngineFuel* engineFuel = nullptr; // not owned
    int32_t fuelInjected = 0;
    double primingRate = 0.0;
    double primingFuelFlow = 0.0; // pounds per second
};

// The idle or condition lever; a turbine's igniter follows it by hand or
// automatically above a speed.
class CIdleControl : public CEngineControl, public CIdleControlRole {
public:
    enum EIgniterMode : int32_t { kNoIgniter = 0, kManualIgniter = 1, kAutoIgniter = 2 };

    CIdleControl();
    CIdleControl& operator=(const CIdleControl& other);
    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;
    void Update(double dt) override;
    CSubsystem* Clone() override;
    int ReceiveMessage(int32_t id, int32_t group, EventMessage* message) override;

    int32_t GetIgniterMode() const { return igniterMode; }
    float GetIgniterSpeed() const { return igniterSpeed; }

private:
    int32_t igniterMode = kNoIgniter;
    float igniterSpeed = 0.0f;
};

// The propeller lever and its governor.
class CPropellerControl : public CEngineControl, public CPropellerControlRole {
public:
    CPropellerControl();
    CPropellerControl& operator=(const CPropellerControl& other);
    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;
    void Update(double dt) override;
    CSubsystem* Clone() override;

    void Increase() override { SetValue(lever + step); }
    void Decrease() override { SetValue(lever - step); }
    void SetValue(double x) override { SetLever(x); }
    void SetMax() override { SetValue(1.0); }
    void SetMin() override { SetValue(0.0); }
    // Clamped to 0..1.
    virtual void SetLever(double x);

    void StepUp() override { Increase(); }
    void StepDown() override { Decrease(); }
    void Set(double value) override { SetValue(value); }
    void Full() override { SetMax(); }
    void Off() override { SetMin(); }

    double GetLever() const { return lever; }
    double GetMinRpm() const { return minRpm; }
    double GetMaxRpm() const { return maxRpm; }
    double GetGain() const { return gain; }
    int32_t IsAutoFeather() const { return autoFeather; }

protected:
    uint32_t GetLeverGroup() const override { return 'blad'; }
    double GetLeverValue() override { return lever; }
    void TakeLeverValue(double x) override { SetLever(x); }

private:
    double minRpm = 0.0;
    double maxRpm = 0.0;
    double lever = 1.0;
    int32_t autoFeather = 0;
    double gain = 0.001; // pitch per rpm of error per second
    double errorLimit = 100.0; // rpm
};

// The primer: each stroke pulls the plunger out and pushes it in, then puts
// half a unit of prime into the engine.
class CPrimeControl : public CEngineControl, public CPrimeControlRole {
public:
    enum EStroke : int32_t { kIdle = 0, kPulling = 1, kPushing = 2, kPrimed = 3 };
    static constexpr int32_t kMaxStrokes = 5;

    CPrimeControl();
    CPrimeControl& operator=(const CPrimeControl& other);
    void Update(double dt) override;
    CSubsystem* Clone() override;
    int ReceiveMessage(int32_t id, int32_t group, EventMessage* message) override;

    // Pending strokes grow by n, kept within 0..5.
    void AddStrokes(int n) override;

    double GetPlunger() const { return indication; }
    int32_t GetStrokeState() const { return strokeState; }
    int32_t GetPendingStrokes() const { return strokes; }

private:
    int32_t strokeState = kIdle;
    int32_t strokes = 0;
};
