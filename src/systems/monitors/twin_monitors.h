#pragma once
// What a twin compares its two engines' speeds for: the rudder bias pushes
// the rudder toward the engine that falls behind, the synchrophaser spins a
// synchroscope's needle, and the performance reserve gives the engine still
// running its reserve power. And a lamp of one engine's state.
#include <cstdint>

#include "systems/engine/engine_subsystem.h"

class CAirplane;

class CTwinEngineMonitor : public CEngineSubsystem {
public:
    CTwinEngineMonitor& operator=(const CTwinEngineMonitor& other);

    // 'lEng', 'rEng' and 'rpmL', from any stream; both engine numbers are
    // required.
    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;
    // Engine numbers beyond the manager's engines are reported once.
    void Connect() override;
    // Only the classes below are copied; the base reports the request.
    CSubsystem* Clone() override;

    // Right less left, in the speed the rpm option chooses; 0 unless both
    // engines are the manager's.
    virtual double GetRpmDifference();

    int32_t GetLeftEngine() const { return leftEngine; }
    int32_t GetRightEngine() const { return rightEngine; }
    double GetRpmLimit() const { return rpmLimit; }

protected:
    explicit CTwinEngineMonitor(STag type);
    // The check both engine numbers share.
    void CheckEngineNumbers(bool hold);

    int32_t leftEngine = 0;
    int32_t rightEngine = 0;
    double rpmLimit = 0.0;
};

class CRudderBias : public CTwinEngineMonitor {
public:
    static constexpr uint32_t kSignature = 'rbia';

    CRudderBias();
    void Connect() override;
    void Update(double dt) override;
    CSubsystem* Clone() override;
    int ReceiveMessage(int32_t messageId, int32_t group, EventMessage* message) override;

private:
    CAirplane* airplane = nullptr;
};

class CSynchrophaser : public CTwinEngineMonitor {
public:
    static constexpr uint32_t kSignature = 'sync';

    CSynchrophaser();
    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;
    void Initialize() override;
    // The needle turns with the speed difference, at most at the spin rate
    // limit, and wraps through 360 degrees.
    void Update(double dt) override;
    CSubsystem* Clone() override;
    int ReceiveMessage(int32_t messageId, int32_t group, EventMessage* message) override;

    float GetSpinRateLimit() const { return spinRateLimit; }

private:
    float spinRateLimit = 45.0f; // degrees per second
    // Degrees per second per rpm of difference.
    float spinFactor = 0.045f;
};

class CPerformanceReserve : public CTwinEngineMonitor {
public:
    static constexpr uint32_t kSignature = 'aprs';
    enum EMode : int32_t { kOff = 0, kArmed = 1, kOverride = 2 };

    CPerformanceReserve();
    void Update(double dt) override;
    CSubsystem* Clone() override;
    int ReceiveMessage(int32_t messageId, int32_t group, EventMessage* message) override;

    // Neither changes the mode before UpdateMode.
    virtual void SetArmed(int32_t flag) { armed = flag; }
    virtual void SetOverride(int32_t flag) { overridden = flag; }
    virtual int32_t IsArmed() const { return armed; }
    virtual int32_t IsOverridden() const { return overridden; }
    virtual int32_t UpdateMode();

    int32_t GetMode() const { return mode; }

private:
    int32_t armed = 0;
    int32_t overridden = 0;
    int32_t mode = kOff;
};

class CEngineStatus : public CEngineSubsystem {
public:
    static constexpr uint32_t kSignature = 'ests';

    CEngineStatus();
    // 'mode': the engine state's name.
    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;
    // On while the engine is in the watched state.
    void Update(double dt) override;
    CSubsystem* Clone() override;

    int32_t GetWatchedState() const { return watchedState; }

private:
    // 1 OFF to 5 MOTORING; 0 watches nothing.
    int32_t watchedState = 0;
};
