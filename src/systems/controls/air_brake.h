#pragma once
// The air brake: a command from 0 to 1 that the keys hold and that runs back
// to 0 once released, an indication that follows it at a fixed rate, and,
// when coupled to a flap control, the flap gate held open while the air
// brake is fully out.
#include <cstdint>

#include "sim/airplane/aircraft_systems.h"
#include "systems/network/dependent.h"

class CFlapControl;

class CAirBrakeControl : public CDependent, public CAirBrakeControlRole {
public:
    static constexpr uint32_t kSignature = 'abrk';
    // The return state: held where set, released (runs back from the next
    // update on) and running back.
    enum EReturn : int32_t { kHeld = 0, kReleased = 1, kReturning = -1 };
    // Out beyond this the flap gate opens.
    static constexpr double kGateOpening = 0.95;

    CAirBrakeControl();
    ~CAirBrakeControl() override;

    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;
    void Update(double dt) override;
    void Connect() override;
    CSubsystem* Clone() override;
    int ReceiveMessage(int32_t messageId, int32_t group, EventMessage* message) override;

    virtual void SetPosition(double value);
    virtual void SetScaledPosition(double value);
    virtual double GetCommandedDeflection() const { return scale * command; }
    virtual double GetCommand() const { return command; }
    virtual double GetDeflection() const { return scale * indication; }
    double GetIndication() const override { return indication; }
    virtual void Extend() { SetPosition(1.0); }
    virtual void Stow() { SetPosition(-1.0); }
    virtual void Increment() { SetPosition(command + step); }
    virtual void Decrement() { SetPosition(command - step); }
    virtual double GetScale() const { return scale; }
    virtual double GetStep() const { return step; }
    virtual void SetStep(double value);
    virtual void Release() { returnState = kReleased; }
    virtual void Hold() { returnState = kHeld; }

    // The airplane's keys.
    void Set(double value) override { SetPosition(value); }
    double GetAngle() override { return GetDeflection(); }
    void Full() override { Extend(); }
    void StepOut() override { Increment(); }
    void FlagUpdate() override { Release(); }

    int32_t GetReturnState() const { return returnState; }
    CFlapControl* GetFlapControl() const { return flapControl; }
    const EventMessage* GetFlapMessage() const { return flapMessage; }

private:
    double command = 0.0;
    double scale = 1.0;
    double step = 0.05;
    // Released at first: an air brake found out at start runs in.
    int32_t returnState = kReleased;
    EventMessage* flapMessage = nullptr;
    CFlapControl* flapControl = nullptr;
};
