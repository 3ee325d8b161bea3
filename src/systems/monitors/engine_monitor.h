#pragma once
// CEngineMonitor: the data computer behind a four-window digital engine
// monitor. It reads ten instruments through the subsystems that drive them,
// decides what each window shows under which label, and raises an alarm for
// every quantity that leaves its limits. The buttons that pick a window's
// quantity work as radio groups whose state the cockpit's lights follow.
#include <cstdint>
#include <initializer_list>
#include <string>

#include "systems/network/dependent.h"

class CEngineMonitor : public CDependent {
public:
    static constexpr uint32_t kSignature = 'eMnr';

    // The quantities, in the order of their flags, alarms and sources.
    enum ESource : int32_t { kMAP, kRPM, kTIT, kFMS, kOT, kOP, kCHT, kVAC, kLQTY, kRQTY, kSourceCount };
    // Lines and sides of the windows.
    enum EWindow : int32_t { kUpper = 1, kLower = 2, kLeft = 1, kRight = 2 };

    static constexpr int32_t kCylinders = 6;
    static constexpr int32_t kFuelPages = 4;

    CEngineMonitor();
    ~CEngineMonitor() override;
    CEngineMonitor(const CEngineMonitor&) = delete;
    CEngineMonitor& operator=(const CEngineMonitor&) = delete;

    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;
    void Connect() override;
    void Update(double dt) override;
    CSubsystem* Clone() override;
    int ReceiveMessage(int32_t messageId, int32_t group, EventMessage* message) override;

    virtual int32_t IsEnabled(ESource source) const { return enabled[source]; }
    virtual int32_t IsAlarm(ESource source) const { return alarm[source]; }

    virtual void SelectMAP(int32_t value) { SetEnabled(STag('gMAP'), value); }
    virtual void SelectRPM(int32_t value) { SetEnabled(STag('gRPM'), value); }
    virtual void SelectTIT(int32_t value) { SetEnabled(STag('gTIT'), value); }
    virtual void SelectFMS(int32_t value) { SetEnabled(STag('gFMS'), value); }
    virtual void SelectOT(int32_t value) { SetEnabled(STag('gOT_'), value); }
    virtual void SelectOP(int32_t value) { SetEnabled(STag('gOP_'), value); }
    virtual void SelectCHT(int32_t value) { SetEnabled(STag('gCHT'), value); }
    virtual void SelectVAC(int32_t value) { SetEnabled(STag('gVAC'), value); }
    virtual void SelectLQTY(int32_t value) { SetEnabled(STag('gLQY'), value); }
    virtual void SelectRQTY(int32_t value) { SetEnabled(STag('gRQY'), value); }

    virtual int32_t GetCylinder() const { return cylinder; }
    // 0 steps to the next cylinder; another number is kept within 1 to 6.
    virtual void SetCylinder(int32_t n);
    // 1 fuel flow, 2 fuel remaining, 3 endurance, 4 fuel used.
    virtual int32_t GetFuelPage() const { return fuelPage; }
    // 0 steps to the next page; another number is kept within 1 to 4.
    virtual void SetFuelPage(int32_t n);

    // The window's value as shown: one decimal below 100, whole from 100;
    // empty for a dark window.
    virtual void GetDisplayText(int32_t line, int32_t side, std::string& text, std::string& label);
    // The radio groups: picking a quantity of an upper window switches the
    // others of that window off, 0 switches the whole window off. MAP and
    // RPM are not changed this way.
    virtual void SetEnabled(STag tag, int32_t value);
    virtual double GetDisplayValue(int32_t line, int32_t side);
    // The value and its label; 0 and an empty label when the window has
    // nothing to show.
    virtual double GetWindowValue(int32_t line, int32_t side, std::string& label);

    const CSubsystem* GetSource(ESource source) const { return sources[source]; }
    const EventMessage* GetSourceMessage(ESource source) const { return messages[source]; }

private:
    // The source's indication, or the fuel gauge's pounds; 0 without one.
    double Reading(ESource source) const;
    // The first enabled of the quantities, or kSourceCount.
    ESource FirstEnabled(std::initializer_list<ESource> candidates) const;
    double SourceWindow(ESource source, std::string& label) const;
    double FuelComputerWindow(std::string& label) const;

    int32_t fuelPage = 1;
    int32_t cylinder = 1;
    int32_t enabled[kSourceCount] = {1, 1, 1, 1, 0, 0, 0, 0, 0, 0};
    int32_t alarm[kSourceCount] = {};
    CSubsystem* sources[kSourceCount] = {};
    EventMessage* messages[kSourceCount] = {};
};
