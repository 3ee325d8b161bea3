#pragma once
// CEngineSubsystem: the base of every subsystem that belongs to one engine
// (its instruments, levers, key, starter and electrical sources). It adds an
// engine number (from 1, in the engine manager's list order) and the vehicle's
// engine manager, found at Connect, through which alone it reads and sets the
// engine: the subsystem never holds the engine itself, so an engine number
// outside the manager's list reads 0 and sets nothing.
#include <cstdint>

#include "systems/network/dependent.h"

class CEngineManager;

class CEngineSubsystem : public CDependent {
public:
    // The speeds an rpm-driven subsystem can follow ('rpmO').
    enum ERpmOption : int32_t { kRpm = 0, kN1 = 1, kN2 = 2 };

    CEngineSubsystem& operator=(const CEngineSubsystem& other);

    // 'eNum' and 'rpmO', read from any stream.
    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;
    // The own message carries the engine number in its ENGINE field.
    void Initialize() override;
    // Finds the engine manager ('ENGM') and offers this subsystem to the
    // engine of its number, which keeps the controls it has a place for.
    void Connect() override;
    // Only the classes below are copied; the base reports the request.
    CSubsystem* Clone() override;

    // As the subsystem's, but the last argument is the engine number: it
    // goes into the ENGINE field of the 'chan' and UNIT stays 0.
    int SendChange(STag targetId, double* stored, double value, HardwareType hardware, int32_t engine) override;
    int SendChange(STag targetId, int32_t* stored, int32_t value, HardwareType hardware, int32_t engine) override;
    // To this subsystem's own address (its unit id, or its tag when it has
    // none) with its unit number, hardware type and engine number.
    int SendChange(double* stored, double value) override;
    int SendChange(int32_t* stored, int32_t value) override;

    // The engine operations, on the engine of this subsystem's number.
    // Setters clamp where the engine manager does (levers to 0..1).
    virtual void SetThrottle(double x);
    virtual void SetMixture(double x);
    virtual void SetPropPitch(double x);
    // Primed fuel reaches the engine only while it has a fuel supply.
    virtual void AddPrime(double x);
    virtual void SetCarbHeat(double x);
    virtual void SetStarter(int on);
    // The igniter (magneto) whose number is this subsystem's unit number.
    virtual void SetIgniter(int on);
    virtual void SetIgniterN(int on, int n);
    virtual void SetFeather(int on);
    virtual void SetIdleLever(double x);
    virtual double GetThrottle();
    virtual double GetMixture();
    virtual double GetPropPitch();
    virtual double GetCarbHeat();
    // Pounds per second.
    virtual double GetEngineFuelFlow();
    virtual double GetAirFlow();
    virtual int IsStarterOn();
    virtual int IsIgniterOn();
    virtual double GetRpm();
    virtual double GetIdleLever();
    virtual double GetN1Percent();
    virtual double GetN2Percent();
    virtual int IsRunning();
    // 1 OFF, 2 RUNNING, 3 STOPPING, 4 STARTING, 5 MOTORING; 1 for an engine
    // number the manager does not hold, 0 without a manager.
    virtual int32_t GetStatus();
    virtual void SetReverser(double x);
    virtual double GetReverser();
    virtual int IsBetaMode();

    int32_t GetEngineNumber() const { return engineNumber; }
    void SetEngineNumber(int32_t number) { engineNumber = number; }
    int32_t GetRpmOption() const { return rpmOption; }
    CEngineManager* GetEngineManager() const { return engineManager; }

protected:
    explicit CEngineSubsystem(STag type);

    // The manager when it holds this subsystem's engine, else null: every
    // engine operation goes through this guard, so a number from a file that
    // names no engine reads 0 and is not reported every frame.
    CEngineManager* Engines() const;
    // The speed the rpm option chooses: rpm, N1 or N2 percent; 0 for an
    // option outside those.
    double GetOptionSpeed();
    // Whether a message's ENGINE field (and UNIT field, when checked) is 0 or
    // this subsystem's number.
    bool AddressMatches(const EventMessage& message, bool checkUnit) const;
    // A 'getd' or 'setd' to the group, with the HARDWARE field matching
    // when tested.
    bool IsRequestTo(int32_t id, int32_t group, STag address, const EventMessage& message, bool testHardware) const;

    int32_t engineNumber = 1;
    CEngineManager* engineManager = nullptr; // not owned
    int32_t rpmOption = kRpm;

private:
    template <class T>
    int SendEngineChange(STag targetId, T* stored, T value, HardwareType hardware, int32_t unit, int32_t engine);
};
