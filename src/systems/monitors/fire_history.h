#pragma once
// The engine fire system (detection, bell, loop test and extinguisher
// bottles of one engine) and the history, an edge detector that is on for
// one update when one of its supplies turns on.
#include <cstdint>

#include "systems/engine/engine_subsystem.h"
#include "systems/network/dependent.h"

class CFireSystem : public CEngineSubsystem {
public:
    static constexpr uint32_t kSignature = 'fire';

    CFireSystem();
    ~CFireSystem() override;
    CFireSystem& operator=(const CFireSystem& other);

    void Initialize() override;
    // Every engine starts without fire and with a charged bottle.
    void Connect() override;
    void Update(double dt) override;
    CSubsystem* Clone() override;
    int ReceiveMessage(int32_t messageId, int32_t group, EventMessage* message) override;

    virtual int32_t GetFireLevel() const { return fireLevel; }
    virtual void StartFire();
    virtual void StopFire();
    virtual void ArmBottle();
    // 1 while engine n's bottle is charged.
    virtual int32_t GetBottle(int32_t n);
    // Empties engine n's bottle into this engine (n not an engine: its own
    // bottle). An empty bottle is recharged on the ground with this engine
    // off.
    virtual void Discharge(int32_t n);
    // The bell rung through this engine (every engine's when its number
    // names none): a quiet engine's system must not stop the bell another
    // engine's fire rings.
    virtual void SetBell(int32_t on);
    virtual int32_t IsBellOn();
    // Silencing stops the bell, whichever engine rang it.
    virtual void SetQuiet(int32_t flag);
    virtual int32_t IsQuiet() const { return quiet; }
    virtual void SetTest(int32_t flag) { test = flag; }
    virtual int32_t IsTest() const { return test; }

    const CAnnouncer* GetFireAnnouncer() const { return announcer; }

private:
    int32_t fireLevel = 0;
    int32_t quiet = 0;
    int32_t test = 0;
    CAnnouncer* announcer = nullptr;
};

class CHistory : public CDependent {
public:
    static constexpr uint32_t kSignature = 'hist';

    CHistory();
    // The quiet state is part of what it is, whatever hardware type the
    // file gives.
    int ReadTag(STag tag, CStream& stream) override;
    // Arms the detector. A change of a supply reaches it after the supply
    // has changed, so the supplies are compared with what the last settled
    // update recorded (the first evaluation, with nothing before it,
    // records them as they are).
    int32_t EvaluateCircuit() override;
    // The update after arming latches a supply that turned on; the one
    // after that releases it. Settled, it records the supplies.
    void Update(double dt) override;
    CSubsystem* Clone() override;

    int32_t GetPhase() const { return phase; }

private:
    enum EPhase : int32_t { kWaiting = -1, kIdle = 0, kRecorded = 1 };
    int32_t phase = kIdle;
    int32_t recorded = 0; // whether the supplies were ever recorded
};
