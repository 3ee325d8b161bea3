#pragma once
// The subsystems between the pilot and the landing gear: the gear handle
// (which moves the gear when the aircraft may), the gear-up warning (horn
// and announcement when the gear is not down and the aircraft is slow, low,
// has flaps out or the handle disagrees), and the wheel and parking brakes.
#include <cstdint>

#include "sim/airplane/aircraft_systems.h"
#include "systems/engine/engine_subsystem.h"
#include "systems/network/dependent.h"

class CFlapControl;
class CGearManager;
class CSuspensionManager;

class CGearControl : public CEngineSubsystem, public CGearControlRole {
public:
    static constexpr uint32_t kSignature = 'gear';

    CGearControl();

    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;
    void Update(double dt) override;
    void Connect() override;
    CSubsystem* Clone() override;
    // Commands the gear whenever the control may move it, also when the
    // handle already agrees: a repeated command restarts that sequence.
    void UpdateState() override;
    int ReceiveMessage(int32_t messageId, int32_t group, EventMessage* message) override;

    virtual void GearDown() { SetHandle(1); }
    virtual void GearUp() { SetHandle(0); }
    virtual void ForceDown();
    virtual void ToggleHandle() { SetHandle(handle ? 0 : 1); }
    virtual void AutoOn() { automatic = 1; }
    virtual void AutoOff() { automatic = 0; }
    virtual int IsDisagreeing() const { return handle != actual ? 1 : 0; }
    virtual int AnyInTransit() const;
    virtual void SetHandle(int32_t position);
    virtual int CanMove();

    // The airplane's keys.
    void Lower() override { GearDown(); }
    void Raise() override { GearUp(); }
    void ForcedExtension() override { ForceDown(); }
    void Toggle() override { ToggleHandle(); }

    int32_t GetHandle() const { return handle; }
    int32_t GetActual() const { return actual; }
    int32_t IsForced() const { return forced; }
    int32_t IsAutomatic() const { return automatic; }
    CGearManager* GetGearManager() const { return gearManager; }

private:
    CGearManager* gearManager = nullptr;       // not owned
    CSuspensionManager* suspension = nullptr;  // not owned
    int32_t handle = 1;  // 1 down, 0 up
    int32_t actual = 1;  // the position last commanded to the gear
    int32_t forced = 0;
    int32_t automatic = 0;
    int32_t hydraulic = 0;
    int32_t lock = 0;
};

class CGearWarning : public CDependent, public CGearWarningRole {
public:
    static constexpr uint32_t kSignature = 'grwn';

    CGearWarning();
    ~CGearWarning() override;
    CGearWarning& operator=(const CGearWarning& other);

    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;
    void Initialize() override;
    void Update(double dt) override;
    void Connect() override;
    CSubsystem* Clone() override;
    int ReceiveMessage(int32_t messageId, int32_t group, EventMessage* message) override;

    // On and powered.
    virtual int IsActive() { return IsOn() ? 1 : 0; }
    virtual void SetWarning(bool condition);

    // The airplane reads whether the warning sounds.
    using CDependent::GetState;
    int GetState() override { return IsActive(); }

    // The condition the warning tests now, without acting on it.
    bool Condition();

    float GetThrottleLimit() const { return throttleLimit; }
    float GetAltitudeLimit() const { return altitudeLimit; }
    float GetFlapLimit() const { return flapLimit; }
    float GetAirspeedLimit() const { return airspeedLimit; }
    const CAnnouncer* GetAnnouncer() const { return announcer; }

private:
    CGearManager* gearManager = nullptr;   // not owned
    CEngineManager* engineManager = nullptr;
    CGearControl* gearControl = nullptr;
    CFlapControl* flapControl = nullptr;
    float throttleLimit = 0.0f;  // fraction 0..1; 0 no check
    float altitudeLimit = 0.0f;  // ft above the ground
    float flapLimit = 0.0f;      // degrees
    float airspeedLimit = 0.0f;  // ft/s, read in knots
    int32_t groundCheck = 0;
    int32_t leverCheck = 0;
    CAnnouncer* announcer = nullptr;
};

class CBrakeControl : public CDependent, public CBrakeControlRole {
public:
    static constexpr uint32_t kSignature = 'brak';

    CBrakeControl();

    void Connect() override;
    CSubsystem* Clone() override;
    int ReceiveMessage(int32_t messageId, int32_t group, EventMessage* message) override;

    // Side 1 left, -1 right, 0 all.
    virtual void Brake(int32_t side);
    void ToggleParkingBrake() override;
    virtual int32_t GetParkingBrake() const { return parkingBrake; }
    virtual void SetParkingBrake(int32_t on);
    virtual void SetBrakes(double level, int32_t side);
    // 1 when the flag changed and went out with 'chan'.
    virtual int SendParkingChange(int32_t value);

    // The airplane's keys and axes.
    void WheelBrake(int32_t side) override { Brake(side); }
    void SetMode(int32_t value) override { mode = value; }
    void SetFromAxis(double value, int32_t side) override { SetBrakes(value, side); }

    int32_t GetMode() const { return mode; }

private:
    CSuspensionManager* suspension = nullptr; // not owned
    int32_t parkingBrake = 0;
    // Kept for the airplane's binding; nothing reads it.
    int32_t mode = 0;
};
