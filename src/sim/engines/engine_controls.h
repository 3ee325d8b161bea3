#pragma once
// What the engines use of the aircraft systems: the eight kinds of control an
// engine can be driven by, as interfaces. The aircraft systems (src/systems)
// implement them: a real throttle subsystem derives from its subsystem base
// and from CThrottleControlRole. Every role shares CSystemRole as a virtual
// base, so that any subsystem converts to one CSystemRole and an engine tests
// an offered subsystem against each role by run-time type. The engines hold
// the roles unowned.

// The common base of the roles, and what the engines and the airplane are
// offered: a subsystem seen from below the systems.
class CSystemRole {
public:
    virtual ~CSystemRole() = default;
};

// A lever that the keys step and the joystick sets (0 … 1).
class CEngineControlRole : public virtual CSystemRole {
public:
    virtual void StepUp() = 0;
    virtual void StepDown() = 0;
    virtual void Set(double value) = 0;
    virtual void Full() = 0;
    virtual void Off() = 0;
};

// A locked throttle ignores ordinary settings (the autothrottle holds it).
class CThrottleControlRole : public CEngineControlRole {
public:
    virtual void Lock() = 0;
    virtual void Unlock() = 0;
    virtual void SetUnconditional(double value) = 0;
};

class CMixtureControlRole : public CEngineControlRole { };
class CPropellerControlRole : public CEngineControlRole { };

class CEngineAntiIceRole : public virtual CSystemRole {
public:
    virtual void Toggle() = 0;
};

class CPrimeControlRole : public virtual CSystemRole {
public:
    // The stroke count grows by n, kept within 0 … 5.
    virtual void AddStrokes(int n) = 0;
};

class CFuelSourceRole : public virtual CSystemRole {
public:
    // 1 while fuel reaches the engine (always without a feeding tank).
    virtual int IsFuelAvailable() = 0;
    // Pounds per second drawn.
    virtual void SetDemand(double poundsPerSecond) = 0;
};

// The auxiliary power unit's own supply.
class CAPUFuelSourceRole : public virtual CSystemRole {
public:
    virtual int IsFuelAvailable() = 0;
    // Pounds per second burnt.
    virtual void Consume(double poundsPerSecond) = 0;
};

class CIdleControlRole : public virtual CSystemRole { };

class CThrustReverseControlRole : public virtual CSystemRole {
public:
    // 0 when it refuses (throttles above idle, or in the air).
    virtual int Toggle() = 0;
    // The reverser's deployment, which movable engine parts follow.
    virtual const double* GetValue() = 0;
};
