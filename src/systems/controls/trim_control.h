#pragma once
// The elevator, aileron and rudder trims: a position from -1 to 1 set by the
// trim keys, the pilot or the autopilot, which the indication follows with a
// first-order lag. Unlike the surfaces they mix nothing: the position is the
// command. The flight model reads them through the airplane.
#include <cstdint>

#include "sim/airplane/aircraft_systems.h"
#include "systems/network/dependent.h"

class CAeroTrimControl : public CDependent {
public:
    static constexpr int32_t kSelectIndication = 101;

    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;
    // A setting that takes the propeller's torque or P-factor away takes the
    // trim that made up for it too.
    int EndRead() override;
    void Update(double dt) override;
    void Connect() override;
    int ReceiveMessage(int32_t messageId, int32_t group, EventMessage* message) override;

    virtual void SetPosition(double value);
    virtual void SetScaledPosition(double value);
    // The same, the indication there at once.
    virtual void SetScaledPositionAtOnce(double value);
    virtual double GetDeflection() const { return scale * indication; }
    double GetIndication() const override { return indication; }
    virtual void FullPositive();
    virtual void FullNegative();
    virtual void Increment();
    virtual void Decrement();
    virtual double GetScale() const { return scale; }
    virtual double GetStep() const { return step; }
    virtual void SetStep(double value);
    virtual double GetAutopilotPosition() const { return autopilotPosition; }
    virtual void SetAutopilotPosition(double value);
    virtual double GetPilotPosition() const { return pilotPosition; }
    virtual void SetPilotPosition(double value);
    virtual void Center();
    virtual void AutoOn();
    virtual void AutoOff() { automatic = 0; }
    virtual void ReportAutomatic();

    double GetPosition() const { return position; }
    int32_t IsAutomatic() const { return automatic; }
    int32_t GetFailure() const { return failure; }

protected:
    explicit CAeroTrimControl(STag signature);
    void CopyFrom(const CAeroTrimControl& other);
    // A trim key: refused, with the event, while the computer flies.
    void KeySets(double value);

    double position = 0.0;
    double scale = 1.0;
    double step = 0.05;
    int32_t automatic = 0;
    double pilotPosition = 0.0;
    double autopilotPosition = 0.0;
    int32_t failure = 0; // percent of the travel lost
};

// The airplane's view of a trim.
template <class Role> class TTrimControl : public CAeroTrimControl, public Role {
public:
    double GetAngle() override { return GetDeflection(); }
    void SetAngle(double degrees) override { SetScaledPosition(degrees); }
    void SetAngleAtOnce(double degrees) override { SetScaledPositionAtOnce(degrees); }
    void StepUp() override { Increment(); }
    void StepDown() override { Decrement(); }
    using CAeroTrimControl::GetStep;
    double GetStep() override { return CAeroTrimControl::GetStep(); }
    void SetStep(double value) override { CAeroTrimControl::SetStep(value); }
    void Center() override { CAeroTrimControl::Center(); }
    double GetMaximumDeflection() override { return GetScale(); }
    void SetAutomatic(int on) override
    {
        if (on) AutoOn();
        else AutoOff();
    }

protected:
    using CAeroTrimControl::CAeroTrimControl;
};

class CElevatorTrimControl : public TTrimControl<CElevatorTrimControlRole> {
public:
    static constexpr uint32_t kSignature = 'etrm';
    CElevatorTrimControl() : TTrimControl(STag(kSignature)) { }
    void SetFromAxis(double value) override { SetPilotPosition(value); }
    CSubsystem* Clone() override;
};

class CAileronTrimControl : public TTrimControl<CAileronTrimControlRole> {
public:
    static constexpr uint32_t kSignature = 'atrm';
    CAileronTrimControl() : TTrimControl(STag(kSignature)) { }
    CSubsystem* Clone() override;
};

class CRudderTrimControl : public TTrimControl<CRudderTrimControlRole> {
public:
    static constexpr uint32_t kSignature = 'rtrm';
    CRudderTrimControl() : TTrimControl(STag(kSignature)) { }
    CSubsystem* Clone() override;
};
