#pragma once
// CSystems: the container of every aircraft system of one vehicle (the
// vehicle file's 'elec' block). It creates each subsystem from its entry,
// wires the set together at initialization, updates every subsystem each
// frame by its period, runs the electrical pass from the last battery when a
// dependent asked for one, routes messages between its subsystems, answers
// address requests for the vehicle's own components, and drives the
// checklists: engine start and stop sequences, configurations and delayed
// checklists. The vehicle owns it and registers it as its receiver.
#include <cstdint>
#include <cstdio>
#include <vector>

#include "foundation/objects/event_message.h"
#include "foundation/streams/raw_item.h"
#include "foundation/streams/streamable_object.h"
#include "foundation/text/vrk_str.h"
#include "systems/network/subsystem.h"
#include "systems/network/subsystem_container.h"

class CAnnouncer;
class CCheckSetManager;
class CEngineManager;
class CVehicle;
class StringList;

class CSystems : public CStreamableObject, public CEventHandler, public CSubsystemContainer {
public:
    // Start states of the engine sequences.
    enum EStartState : int32_t { kIdle = 0, kStopPending = 1, kStarting = 2, kStopping = 3 };

    explicit CSystems(STag containerTag);
    ~CSystems() override;
    CSystems(const CSystems&) = delete;
    CSystems& operator=(const CSystems&) = delete;

    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;

    // Connects the set once the vehicle and its systems are read.
    virtual void Initialize();
    virtual void NotifyHookD();
    virtual void SimulateSystems();
    // Once a frame: the electrical pass, the sequences, every subsystem.
    virtual void UpdateSystems();
    virtual void UpdateControlSystems();
    virtual void SetVehicle(CVehicle* owner);
    // A copy of the set and of the checklists, to be initialized.
    virtual CSystems* Clone();
    virtual STag GetId() const { return containerTag; }
    virtual void AddSoundFiles(StringList& files);
    virtual void NotifyHookA(int32_t argument);
    virtual void NotifyHookB(int32_t argument);
    virtual void NotifyHookC();
    virtual void ResumeSystems();
    virtual void PauseSystems();
    virtual CCheckSetManager* GetChecklists() const { return checklists; }
    // 'getd' to the address; the handler that answered, or null.
    virtual CEventHandler* FindResponder(STag targetId, int32_t hardwareType, int32_t unitNumber);
    virtual void SubstituteEngineStart();
    virtual void EngineStart();
    virtual void EngineStop();
    virtual void AdvanceChecklists();
    // 0 clean, 1 takeoff, 2 landing, 3 taxi, 4 rollout, 5 slow flight.
    virtual void Configure(int32_t kind);
    virtual int32_t RequestSubstituteStart();
    virtual void InstantEngineStart();
    virtual void PostEngineStart();
    virtual void PostEngineStop();
    virtual void RunPendingChecklist();
    // 1 when a subsystem took the announcer's listener.
    virtual int LinkAnnouncer(CAnnouncer* announcer);
    virtual void DrawFTS();
    // Every subsystem's announcers into "announce.svh".
    virtual void WriteAnnouncements();
    virtual void Reset();
    // A new subsystem of the entry tag, appended to the list.
    virtual CSubsystem* CreateByTag(STag tag);
    virtual int Distribute(int32_t id, int32_t group, EventMessage* message);
    virtual void SendChange(STag targetId, double* stored, double value, int32_t hardware, int32_t engine);
    virtual void SendChange(STag targetId, int32_t* stored, int32_t value, int32_t hardware, int32_t engine);
    virtual void SendSet(STag targetId, int32_t value);
    virtual void DeleteSubsystems();
    void RequestElectricalUpdate() override { electricalUpdate = 1; }
    virtual void ClearElectricalUpdate() { electricalUpdate = 0; }
    virtual int32_t IsElectricalUpdateRequested() const { return electricalUpdate; }
    virtual void ResetMaxVoltages();

    FILE* GetLogFilePointer() override { return logFile; }
    // Own receivers first, then the vehicle.
    int Broadcast(int32_t id, int32_t group, EventMessage* message) override;
    int ReceiveMessage(int32_t id, int32_t group, EventMessage* message) override;

    CVehicle* GetVehicle() const { return vehicle; }
    const CSubsystemList* GetSubsystems() const { return ssList; }
    const CSubsystemList* GetSimulatedSubsystems() const { return ssSimList; }
    const CSubsystemList* GetControlSubsystems() const { return ssControlList; }
    // The subsystem at a 1-based position, null outside the list.
    CSubsystem* GetSubsystem(int32_t position) const;
    // The first subsystem whose entry tag is the type.
    CSubsystem* FindSubsystemOfType(STag type) const;
    int32_t GetTopIndex() const { return topNdx; }
    int32_t GetEngineNumber() const { return engineNumber; }
    int32_t GetStartState() const { return startState; }
    int32_t GetSubstituteStart() const { return substituteStart; }
    int32_t GetFTSCounter() const { return ftsCounter; }
    void CountFTS() { ++ftsCounter; }
    int32_t GetTellAnnouncements() const { return tellAnnouncements; }
    const VRKStr& GetPendingName() const { return pendingName; }
    float GetPendingDelay() const { return pendingDelay; }
    // The checklist item kept as read while no checklist family is built.
    bool HoldsNothing() const;

protected:
    virtual void Init(STag tag);
    // The vehicle's frame time (s).
    virtual double GetFrameTime() const;
    CEngineManager* EngineManager() const;

    STag containerTag;
    CVehicle* vehicle = nullptr;
    CSubsystemList* ssList = nullptr;
    CSubsystemList* ssSimList = nullptr;
    CSubsystemList* ssControlList = nullptr;
    int32_t substituteStart = 0;
    int32_t ftsCounter = 0;
    int32_t tellAnnouncements = 0;
    int32_t topNdx = 0;
    int32_t engineNumber = 0;
    int32_t electricalUpdate = 0;
    int32_t startState = kIdle;
    CCheckSetManager* checklists = nullptr;
    FILE* logFile = nullptr;
    VRKStr pendingName;
    float pendingDelay = 0.0f;

private:
    void ReadSubsystemEntry(CStream& stream);
    void ReadChecklists(CStream& stream);
    void OpenLog();
    // Runs a checklist by name with the mode from the settings.
    void RunChecklist(const char* name);
    int AnswerComponent(int32_t group, EventMessage* message);
    void QueueWaitingChecklist(EventMessage* message);
    // A check that would fail every frame: reported once.
    bool CheckOnce(bool holds, const char* expression, int line);
    void BuildReferenceLists();

    // The vehicle file's checklist item per stream kind, kept while there
    // is no checklist manager to read it.
    struct SKeptChecklist {
        STag streamKind;
        SRawItem item;
    };
    std::vector<SKeptChecklist> mKeptChecklists;
    std::vector<const char*> mReportedChecks;
    // Set while a camera message is handed to the vehicle, which may hand
    // it back.
    bool mHandingCameraMessage = false;
};
