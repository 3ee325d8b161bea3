#pragma once
// What the engines use of the aircraft systems: the base of every subsystem
// (CDependent) and the eight kinds of control an engine can be driven by.
// The aircraft systems implement them; an engine holds them unowned and tests
// an offered subsystem against each kind by run-time type.
#include "foundation/objects/event_message.h"

// A subsystem of the aircraft systems. It answers a 'getd' broadcast for its
// data tag, unit and hardware by making itself the message's receiver.
class CDependent : public CEventHandler {
public:
    ~CDependent() override = default;
};

// A lever that the keys step and the joystick sets (0 … 1).
class CEngineControl : public CDependent {
public:
    virtual void StepUp() = 0;
    virtual void StepDown() = 0;
    virtual void Set(double value) = 0;
    virtual void Full() = 0;
    virtual void Off() = 0;
};

// A locked throttle ignores ordinary settings (the autothrottle holds it).
class CThrottleControl : public CEngineControl {
public:
    virtual void Lock() = 0;
    virtual void Unlock() = 0;
    virtual void SetUnconditional(double value) = 0;
};

class CMixtureControl : public CEngineControl { };
class CPropellerControl : public CEngineControl { };

class CEngineAntiIce : public CDependent {
public:
    virtual void Toggle() = 0;
};

class CPrimeControl : public CDependent {
public:
    // The stroke count grows by n, kept within 0 … 5.
    virtual void AddStrokes(int n) = 0;
};

class CFuelSource : public CDependent {
public:
    // 1 while fuel reaches the engine (always without a feeding tank).
    virtual int IsFuelAvailable() = 0;
    // Pounds per second drawn.
    virtual void SetDemand(double poundsPerSecond) = 0;
};

// The auxiliary power unit's own supply.
class CAPUFuelSource : public CDependent {
public:
    virtual int IsFuelAvailable() = 0;
    // Pounds per second burnt.
    virtual void Consume(double poundsPerSecond) = 0;
};

class CIdleControl : public CDependent { };

class CThrustReverseControl : public CDependent {
public:
    // 0 when it refuses (throttles above idle, or in the air).
    virtual int Toggle() = 0;
    // The reverser's deployment, which movable engine parts follow.
    virtual const double* GetValue() = 0;
};
