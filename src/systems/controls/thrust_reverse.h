#pragma once
// The thrust reverser of one engine: deployed and stowed over a deployment
// period, only with the throttle at idle and, unless allowed in the air,
// only on the ground. The engine is told whether the reverser gives forward
// thrust (0), is in transit (-1) or reverses (1).
#include <cstdint>

#include "sim/engines/engine_controls.h"
#include "systems/engine/engine_subsystem.h"

class CThrustReverseControl : public CEngineSubsystem, public CThrustReverseControlRole {
public:
    static constexpr uint32_t kSignature = 'trev';
    enum EState : int32_t { kStowed = 0, kStowing = 1, kDeploying = 2, kDeployed = 3 };
    // Above this throttle the reverser neither deploys nor stows.
    static constexpr double kIdleThrottle = 0.05;

    CThrustReverseControl();
    ~CThrustReverseControl() override;
    CThrustReverseControl& operator=(const CThrustReverseControl& other);

    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;
    void Initialize() override;
    void Update(double dt) override;
    CSubsystem* Clone() override;
    int ReceiveMessage(int32_t messageId, int32_t group, EventMessage* message) override;

    virtual int32_t IsArmed() const { return armed; }
    virtual void SetArmed(int32_t flag) { armed = flag; }
    // Not GetState: that is the dependent's hardware state, which wires and
    // messages read.
    virtual int32_t GetReverserState() const { return state; }
    virtual int32_t IsStowed() const { return state == kStowed ? 1 : 0; }
    virtual int32_t IsDeployed() const { return state == kDeployed ? 1 : 0; }
    virtual int32_t IsDeploying() const { return state == kDeploying ? 1 : 0; }
    virtual int32_t IsStowing() const { return state == kStowing ? 1 : 0; }
    virtual int32_t IsMoving() const { return IsStowing() || IsDeploying() ? 1 : 0; }
    virtual int32_t IsUnlocked() const { return IsStowed() ? 0 : 1; }
    virtual double GetPosition() const { return position; }
    virtual void SetPosition(double value);
    // 1 when a motion started, 0 when refused or while in transit.
    int Toggle() override;
    virtual int Deploy();
    virtual int StowReverser();

    const double* GetValue() override { return GetIndicationAddress(); }

    float GetFraction() const { return fraction; }
    float GetTimer() const { return timer; }
    float GetPeriod() const { return period; }
    int32_t IsGroundOnly() const { return groundOnly; }
    const CAnnouncer* GetAnnouncer() const { return announcer; }

private:
    // Without a deployment period a motion ends at once: deployed or stowed
    // in the same call, the engine told so.
    int Complete(EState final);
    // A period that is no number is none.
    bool HasPeriod() const { return period > 0.0f; }

    double position = 0.0; // the lever, 0 to 1: kept and reported
    float fraction = 0.0f; // 0 stowed to 1 deployed
    int32_t state = kStowed;
    float timer = 0.0f;  // s left of the motion
    float period = 0.0f; // s
    int32_t armed = 0;
    int32_t groundOnly = 1;
    CAnnouncer* announcer = nullptr;
};
