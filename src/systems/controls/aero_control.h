#pragma once
// The stick and the pedals: elevator, ailerons and rudder. Each control turns
// the pilot's keys and axis and the autopilot's command into a surface
// command from -1 to 1 (through an optional curve) and moves its indication,
// the surface's normalised position, toward it with a first-order lag. The
// flight model reads them through the airplane, which they bind to by role
// when they connect. The rudder can follow the ailerons (turn coordination).
#include <cstdint>

#include "sim/airplane/aircraft_systems.h"
#include "systems/network/dependent.h"

class CAeroControl : public CDependent {
public:
    // What 'getd' and 'setd' find in user field 1 (the hardware field, read
    // here as a selector; other values mean the deflection).
    static constexpr int32_t kSelectIndication = 101;
    static constexpr int32_t kSelectPilotInput = 102;
    static constexpr int32_t kSelectScale = 103;

    ~CAeroControl() override = default;

    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;
    void Simulate(double dt) override;
    void Connect() override;
    int ReceiveMessage(int32_t messageId, int32_t group, EventMessage* message) override;

    virtual void SetInput(double value);
    virtual void SetScaledInput(double value);
    virtual double GetDeflection() const { return scale * indication; }
    double GetIndication() const override { return indication; }
    virtual double GetInput() const { return pilotInput; }
    virtual double GetPilotInput() const { return pilotInput; }
    virtual void FullPositive();
    virtual void FullNegative();
    virtual void Increment();
    virtual void Decrement();
    virtual double GetScale() const { return scale; }
    virtual double GetStep() const { return step; }
    virtual double GetBend() const { return bend; }
    virtual void SetBend(double value);
    virtual void SetOverride(double value);
    virtual double GetOverride() const { return overrideInput; }
    // 0 releases the surface to the pilot: when the autopilot held it, the
    // command is the pilot's input again at once.
    virtual void SetAutopilotInput(double value);
    virtual double GetAutopilotInput() const { return autopilotInput; }
    virtual void FlyableOn() { flyable = 1; }
    // The command is the pilot's input again at once, as when the autopilot
    // lets go of its part.
    virtual void FlyableOff();
    virtual int32_t IsFlyable() const { return flyable; }
    virtual void Center();
    virtual void LockOn();
    virtual void LockOff() { lockout = 0; }
    virtual int32_t IsLocked() const { return lockout; }
    virtual void ReportLockout();

    double GetCommand() const { return command; }
    int32_t GetFailure() const { return failure; }
    double GetCenteringRate() const { return centeringRate; }

protected:
    explicit CAeroControl(STag signature);
    void CopyFrom(const CAeroControl& other);
    // A pilot command: refused, with the event, while the computer flies.
    void PilotSets(double value);

    // The pilot input that the curve turns into the position.
    double InputGiving(double position) const;

    double command = 0.0;
    double scale = 1.0;
    double step = 0.05;
    double bend = 0.0;
    double pilotInput = 0.0;
    double autopilotInput = 0.0;
    double overrideInput = 0.0;
    int32_t flyable = 0;
    int32_t lockout = 0;
    int32_t failure = 0; // percent of the travel lost
    // Set by the airplane when the controls return to the pilot; nothing
    // acts on it.
    double centeringRate = 0.0;
};

// The airplane's view of a surface control, in the units it keeps.
template <class Role> class TSurfaceControl : public CAeroControl, public Role {
public:
    double GetAngle() override { return GetDeflection(); }
    void SetAngle(double degrees) override { SetScaledInput(degrees); }
    void SetFromAxis(double value) override { SetInput(value); }
    void StepUp() override { Increment(); }
    void StepDown() override { Decrement(); }
    double GetExponential() override { return GetBend(); }
    void SetExponential(double value) override { SetBend(value); }
    void Center() override { CAeroControl::Center(); }
    void SetCenteringRate(double rate) override { centeringRate = rate; }
    void SetAutomatic(int on) override
    {
        if (on) {
            LockOn();
            return;
        }
        // Back to the pilot, the autopilot's share off the surface.
        LockOff();
        SetAutopilotInput(0.0);
    }
    double GetAutomaticCommand() override { return GetAutopilotInput(); }
    double GetMaximumDeflection() override { return GetScale(); }

protected:
    using CAeroControl::CAeroControl;
};

class CElevatorControl : public TSurfaceControl<CElevatorControlRole> {
public:
    static constexpr uint32_t kSignature = 'elvr';
    CElevatorControl() : TSurfaceControl(STag(kSignature)) { }
    CSubsystem* Clone() override;
};

class CAileronControl : public TSurfaceControl<CAileronControlRole> {
public:
    static constexpr uint32_t kSignature = 'ailr';
    CAileronControl() : TSurfaceControl(STag(kSignature)) { }
    CSubsystem* Clone() override;
};

class CRudderControl : public TSurfaceControl<CRudderControlRole> {
public:
    static constexpr uint32_t kSignature = 'rudr';
    static constexpr double kDefaultGroundGain = -1.0;
    static constexpr double kDefaultAirGain = -0.5;

    CRudderControl() : TSurfaceControl(STag(kSignature)) { }
    ~CRudderControl() override;

    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;
    void Simulate(double dt) override;
    void Connect() override;
    CSubsystem* Clone() override;
    // The nose wheel turns with the rudder.
    double GetSteering() override { return indication; }

    CAileronControl* GetAileronControl() const { return aileronControl; }
    const EventMessage* GetAileronMessage() const { return aileronMessage; }
    double GetGroundGain() const { return groundGain; }
    double GetAirGain() const { return airGain; }

private:
    EventMessage* aileronMessage = nullptr;
    CAileronControl* aileronControl = nullptr;
    double groundGain = kDefaultGroundGain;
    double airGain = kDefaultAirGain;
};
