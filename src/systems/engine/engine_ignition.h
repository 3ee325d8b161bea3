#pragma once
// The switches that start an engine and keep it running: a piston engine's
// rotary key (OFF, LEFT, RIGHT, BOTH, START), magneto, starter and igniter
// switches, and a turbine's combined starter-igniter. They act on the engine's
// starter flag and its two igniter bits, which serve a piston engine as its
// two magnetos; the engine decides from them whether it cranks and runs.
#include <cstdint>

#include "systems/engine/engine_subsystem.h"

// What the five switches share: hardware type SWITCH, changes announced, the
// starter current ('sAmp') and their messages: 'getd' and 'setd' to the unit
// id with HARDWARE SWITCH, UNIT and ENGINE 0 or theirs.
class CEngineSwitch : public CEngineSubsystem {
public:
    static constexpr double kDefaultStarterCurrent = 50.0; // amps

    CEngineSwitch& operator=(const CEngineSwitch& other);
    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;
    int ReceiveMessage(int32_t id, int32_t group, EventMessage* message) override;

    double GetStarterCurrent() const { return starterCurrent; }

protected:
    CEngineSwitch(STag type, int32_t initialState);

    // The value a 'getd' answers.
    virtual int32_t GetSwitchValue() { return hardwareState; }
    // A 'setd' of v.
    virtual void SetSwitchValue(int32_t value) { SetState(value); }
    // The starter announcer of the starter switches, Set and listed.
    void AnnounceStarter(CAnnouncer*& announcer);

    double starterCurrent = kDefaultStarterCurrent;
};

class CRotoryIgnitionSwitch : public CEngineSwitch {
public:
    enum EPosition : int32_t { kOff = 0, kLeft = 1, kRight = 2, kBoth = 3, kStart = 4 };
    // How long a key turned to START without power stays there.
    static constexpr double kStartHold = 0.5; // seconds

    CRotoryIgnitionSwitch();
    CRotoryIgnitionSwitch& operator=(const CRotoryIgnitionSwitch& other);
    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;
    void UpdateState() override;
    void Update(double dt) override;
    CSubsystem* Clone() override;

    // Publishes the change, then applies the position to the engine.
    virtual void SetPosition(int32_t p);
    virtual int32_t GetPosition() const { return position; }

    double GetStartTimer() const { return startTimer; }

protected:
    int32_t GetSwitchValue() override { return position; }
    // 0..4; other values are accepted and ignored.
    void SetSwitchValue(int32_t value) override;

private:
    int32_t position = kOff;
    double startTimer = 0.0; // seconds
};

class CStarterControl : public CEngineSwitch {
public:
    CStarterControl();
    ~CStarterControl() override;
    CStarterControl& operator=(const CStarterControl& other);
    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;
    void Initialize() override;
    void UpdateState() override;
    void Update(double dt) override;
    CSubsystem* Clone() override;

    int32_t IsManual() const { return manual; }
    const CAnnouncer* GetStarterAnnouncer() const { return starterAnnouncer; }

private:
    // No release when the engine runs.
    int32_t manual = 0;
    CAnnouncer* starterAnnouncer = nullptr;
};

class CIgniterControl : public CEngineSwitch {
public:
    CIgniterControl();
    CIgniterControl& operator=(const CIgniterControl& other);
    void UpdateState() override;
    CSubsystem* Clone() override;

private:
    double igniterLoad = 0.0; // amps
};

class CStarterIgniter : public CEngineSwitch {
public:
    CStarterIgniter();
    ~CStarterIgniter() override;
    CStarterIgniter& operator=(const CStarterIgniter& other);
    void Initialize() override;
    void UpdateState() override;
    void Update(double dt) override;
    CSubsystem* Clone() override;

    double GetStartTimer() const { return startTimer; }
    const CAnnouncer* GetStarterAnnouncer() const { return starterAnnouncer; }

protected:
    // 0 or 1: starter as the switch, igniter off; 2: starter and igniter.
    void SetSwitchValue(int32_t value) override;

private:
    double startTimer = 0.0; // seconds
    CAnnouncer* starterAnnouncer = nullptr;
};

// A magneto follows its switch whether or not the switch is supplied.
class CMagnetoControl : public CEngineSwitch {
public:
    CMagnetoControl();
    void UpdateState() override;
    CSubsystem* Clone() override;
};
