#pragma once
// CEngineManager: the numbered engines of one vehicle. It reads and writes
// them, steps them every frame and sums their forces, answers per-engine
// questions by number (from 1, in list order) for gauges, systems, sounds and
// pilots, and turns the user's keys and joystick levers into engine settings
// through engine control sets. An APU stays in the list but the key commands,
// the control sets and the questions about all engines pass it over.
#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/math/vector.h"
#include "foundation/objects/event_message.h"
#include "foundation/streams/streamable_object.h"
#include "foundation/text/vrk_str.h"

class CAir;
class CControlManager;
class CSystemRole;
class CEngine;
class CEngineControlSet;
class CVehicle;
class StringList;

class CEngineManager : public CStreamableObject, public CEventHandler {
public:
    // The three lever channels, by the first axis of each.
    static constexpr int kThrottleChannel = 6;
    static constexpr int kMixtureChannel = 10;
    static constexpr int kPropellerChannel = 14;
    // Units of 1/65536 s a held step key waits between steps.
    static constexpr int32_t kRepeatInterval = 8193;

    explicit CEngineManager(CVehicle* vehicle);
    ~CEngineManager() override;
    CEngineManager(const CEngineManager&) = delete;
    CEngineManager& operator=(const CEngineManager&) = delete;

    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;
    virtual void CopyFrom(const CEngineManager& other);
    virtual CEngineManager* Clone() const;
    virtual void ResetIteration();
    virtual CEngine* NextEngine();
    virtual CEngine* PreviousEngine();
    virtual void ResetIterationToEnd();
    virtual void DeleteEngines();
    virtual void AddEngineCopy(const CEngine& engine);
    virtual void ClearEngineList();
    virtual void WriteEngines(CStream& stream);
    virtual void AddFiles(StringList& files);
    virtual void AddFilesPass2(StringList& files);
    virtual void AddFilesPass3(StringList& files);
    virtual void DrawDebugText(int* x, int* y);
    virtual void SetVehicle(CVehicle* vehicle);
    virtual SVector GetTotalForce();
    virtual SVector GetTotalMoment();
    virtual double GetFirstStaticThrust();

    // Engine n (1 … count); out of range is reported and gives 0.
    virtual double GetThrottle(int n);
    virtual double GetRPM(int n);
    virtual double GetMixture(int n);
    virtual double GetPropellerLever(int n);
    virtual double GetEGT(int n);
    virtual double GetITT(int n);
    virtual double GetCHT(int n);
    virtual double GetManifoldPressure(int n);
    virtual double GetOilTemperature(int n);
    virtual double GetOilPressure(int n);
    virtual double GetCarburetorIce(int n);
    virtual double GetN1(int n);
    virtual double GetN2(int n);
    virtual double GetTorque(int n);
    virtual double GetConditionLever(int n);
    virtual double GetThrust(int n);
    virtual void SetStarter(int n, int on);
    virtual void SetIgniter(int n, int which, int on);
    virtual int GetStarter(int n);
    virtual int GetIgniter(int n, int which);
    virtual double GetFuelFlow(int n);
    virtual double GetAirflow(int n);
    virtual void SetAllThrottles(double x, int force);
    virtual void SetIcing(int on);
    virtual void SetDeice(int n, int on);
    virtual void SetFeather(int n, int on);
    // 1 (OFF) out of range.
    virtual int32_t GetEngineState(int n);
    virtual CEngine* GetAPU(int i);
    virtual int GetAPUCount();
    // These take any n: 0 or nothing out of range.
    virtual int GetFireEnable(int n);
    virtual void SetFireEnable(int n, int on);
    virtual int GetHasExtinguisher(int n);
    virtual void SetHasExtinguisher(int n, int on);
    virtual int GetFireExtinguishing(int n);
    virtual void SetFireExtinguishing(int n, int on);
    virtual void SetFireAlarms(int on);
    virtual int IsAnyFireAlarm();
    virtual void SetCowlFlap(int n, double x);
    virtual void SetReverser(int n, double x);
    virtual double GetReverser(int n);
    virtual void SetHighPower(int n, double on);
    virtual int GetHighPower(int n);
    virtual int GetBetaMode(int n);
    virtual void SetAllRunningAt(double x);
    virtual float GetAverageRPMFraction();
    virtual void AttachControl(int n, CSystemRole* dependent);
    virtual void InitializeEngines();
    virtual void Simulate(double dt);
    virtual void AnimateEngines();
    virtual void AttachToModel();
    virtual void UpdateControls();
    virtual void InvalidateControlSets();
    virtual int EnableControls(int on);
    virtual int SetControlsActive(int on);
    virtual void BindKeys();
    virtual void UnbindKeys();
    virtual void UnlockThrottles();
    virtual void LockThrottles();
    virtual void ThrottleUp();
    virtual void ThrottleDown();
    virtual void ThrottleFull();
    virtual void ThrottleOff();
    virtual void MixtureUp();
    virtual void MixtureDown();
    virtual void MixtureFull();
    virtual void MixtureLean();
    virtual void PropPitchIncrease();
    virtual void PropPitchDecrease();
    virtual void PropPitchHigh();
    virtual void PropPitchLow();
    virtual void FocusNextEngine();
    virtual void FocusPreviousEngine();
    virtual void ToggleCarburetorHeat();
    virtual void Prime();
    virtual void ToggleReversers();
    virtual int AreEnginesAllStopped();
    virtual int AreEnginesAllRunning();
    virtual int IsAnyEngineRunning();
    virtual int AreEnginesAllOff();
    virtual int IsEngineRunning(int n);
    virtual int IsEngineOff(int n);
    virtual double GetMinimumThrottle();
    virtual double GetMaximumThrottle();
    virtual void SetThrottle(int n, double x);
    virtual void SetMixture(int n, double x);
    virtual void SetPropellerLever(int n, double x);
    virtual void AddPrime(int n, double x);
    virtual void SetCarburetorIce(int n, double x);
    virtual void SetConditionLever(int n, double x);
    virtual CAir* GetAir();
    virtual CVehicle* GetVehicle();
    virtual void PresetAllRunning();
    virtual void ShowFocus();
    virtual void ApplyControlSet(CEngineControlSet& set);
    // 6, 10 or 14 for the axes of a lever channel, -1 otherwise.
    virtual int ChannelOfAxis(int axis);
    virtual void AutoAssignControlSets();
    virtual void IndexControlSets();
    virtual void AssignAxes(int deviceCount, int channel);
    virtual int NextAxis(int channel, int& k);
    virtual int PreviousAxis(int channel, int& k);
    virtual void AssignAxisPerEngine(int channel);
    virtual void AssignLeftSet(int channel);
    virtual void AssignRightSet(int channel);
    virtual void AssignCentreSet(int channel);
    virtual void AddControlSet(CEngineControlSet* set);
    virtual void RebuildControlSets();
    virtual int LoadControlSetFile();
    virtual void RemoveEngineFromSets(int engineNumber);

    int GetEngineCount() const { return static_cast<int>(engines.size()); }
    // The engine at a position (1 … count), null outside.
    CEngine* GetEngine(int n) const;
    CEngine* GetFocusedEngine() const { return focused; }
    const std::vector<std::unique_ptr<CEngineControlSet>>& GetControlSets() const { return controlSets; }
    // Centre, left and right set of a channel (6, 10, 14).
    CEngineControlSet* GetChannelSet(int channel, int side) const;
    const VRKStr& GetControlSetFile() const { return controlSetFile; }
    CControlManager& GetKeys() { return *keys; }
    // Appends an engine the manager then owns.
    void AddEngine(CEngine* engine);

    // The three repeat counters of the step commands, shared by all managers.
    static int32_t sRepeatCounters[3];

private:
    // The engine n asserted in range; null (reported) outside.
    CEngine* Checked(int n, const char* condition) const;
    // The key handler of all nineteen commands: the argument is the row.
    int OnCommand(CKey* key, int32_t row);
    void ConsumeKey(uint32_t command);
    bool RepeatAllows(int group);
    // The targets of a command: the focused engine, or every engine (APUs
    // left out when skipApus).
    std::vector<CEngine*> Targets(bool skipApus) const;
    void PostMessage(const char* text);
    void DeleteControlSets();
    int DeviceCount(int channel);

    std::unique_ptr<CControlManager> keys;
    std::vector<std::unique_ptr<CEngine>> engines;
    int iteration = 0;  // 0 before the first engine, count + 1 after the last
    int focusPosition = 0; // 0: all engines
    CEngine* focused = nullptr;
    CVehicle* vehicle = nullptr;
    std::vector<std::unique_ptr<CEngineControlSet>> controlSets;
    VRKStr controlSetFile;
    int32_t rebuild = 1;
    // Per channel: centre, left, right.
    CEngineControlSet* channels[3][3] = {};
    bool readingControlSetFile = false;
};

// Installs the engine manager as the vehicles' 'engm' equipment and the car
// engine's creator.
void installEngineManager();
