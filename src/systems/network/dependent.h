#pragma once
// CDependent: the electrical layer of nearly every aircraft system. A
// dependent has a hardware state (its own switch position), wires naming the
// independent subsystems it hangs on (a bus, a switch, a fuse, a battery), a
// gate logic that combines their states, and from these a circuit state:
// powered and working or not. Loads are summed up the wires to the sources
// and the highest voltage is pushed down to every powered dependent.
//
// A dependent is also one CSystemRole (what the engines and the airplane are
// offered) and a CFlaggedSystem (the airplane's primary landing and nav light
// controls).
#include <cstdint>

#include "foundation/containers/ds_list.h"
#include "foundation/streams/streamable_object.h"
#include "sim/airplane/aircraft_systems.h"
#include "sim/engines/engine_controls.h"
#include "systems/network/announcer.h"

class CDependent;

// One wire: the independent a dependent hangs on.
class CWireInfo : public CStreamableObject {
public:
    CWireInfo() = default;
    CWireInfo(STag independent, HardwareType hardware, int32_t inverted = 0, int32_t passive = 0);

    // 'wrId' (tag value) and 'wrHw' (hardware name).
    int ReadTag(STag tag, CStream& stream) override;
    // Into vehicle streams only. The flags have no items of their own.
    void WriteTags(CStream& stream) override;

    STag independentTag;
    HardwareType independentHardware = HW::UNKNOWN;
    // The independent counts as on when it is off.
    int32_t inverted = 0;
    // Resolved and linked, but no part of the gate or of the load walk.
    int32_t passive = 0;
};

class CWireInfoList : public DSTypedList<CWireInfo> {
public:
    CWireInfoList() : DSTypedList<CWireInfo>(false) { }
};
using CWireInfoIter = DSTypedIterator<CWireInfo>;

// The asks and tells of a dependent: references.
class CDependentList : public DSTypedList<CDependent> {
public:
    CDependentList() : DSTypedList<CDependent>(true) { }
};
using CDependentIter = DSTypedIterator<CDependent>;

class CDependent : public CAnnouncement, public virtual CSystemRole, public CFlaggedSystem {
public:
    static constexpr uint32_t kSignature = 'dpnd';

    // Gate logic of the wires.
    enum EGate : int32_t { kOr = 1, kAnd = 2, kNor = 3, kNand = 4 };

    CDependent();
    ~CDependent() override;
    CDependent& operator=(const CDependent& other);

    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;
    void Initialize() override;
    void Announce() override;
    void UpdateLoads() override;
    void SetMaxVoltage(const double* volts) override;
    void Connect() override;
    CSubsystem* Clone() override;
    void UpdateState() override;
    int ReceiveMessage(int32_t id, int32_t group, EventMessage* message) override;

    virtual void SetAddress(STag unit, HardwareType hardware, int32_t state);
    virtual void AddWire(STag independent, HardwareType hardware);
    // Sets the hardware state (published with 'chan' unless quiet), raises
    // the state announcement on a change and re-evaluates the circuit.
    virtual void SetState(int32_t state);
    virtual int32_t GetState() const { return hardwareState; }
    void ToggleState() override;
    virtual int32_t IsOn() const { return circuitState; }
    // The gate over the current circuit states of the asks, without walking.
    virtual int32_t IsSupplied();
    virtual double GetLoad() const { return circuitState ? load : 0.0; }
    // A new value re-runs UpdateLoads.
    virtual void SetLoad(double amps);
    virtual double GetTotalLoad() const { return totalLoad; }
    virtual double GetVoltage() const { return circuitState ? voltage : 0.0; }
    virtual double GetMaxVoltage() const { return maxVoltage; }
    virtual int32_t IsLandingLightControl() const { return landingLightControl; }
    virtual int32_t IsNavLightControl() const { return navLightControl; }
    virtual double GetFrequency() const { return circuitState ? frequency : 0.0; }
    virtual void UpdateDependents();
    virtual void AddTell(CDependent* dependent);
    virtual double ComputeTotalLoad();
    virtual void AddWire(CWireInfo* wire);
    // A wire line: '~' inverts, ':' makes it passive, then the four
    // characters of the independent's unit id.
    virtual void ReadWire(CStream& stream, HardwareType hardware);
    virtual void AddAsk(CDependent* dependent);
    virtual double ComputeMaxVoltage();
    // The sources' share of a battery's load, walked down the tell lists:
    // A hands out *need among the *count running sources while any is left
    // to count, B counts the running sources and adds up their *capacity
    // (amps). Sources override them; the walk stops below a source.
    virtual void PropagateA(int32_t* count, double* need);
    virtual void PropagateB(int32_t* count, double* capacity);
    virtual void UpdateVoltage(const double* volts);
    virtual void SnapshotSupplies();
    virtual int32_t HasNewSupply();
    // Whether the hardware state is on and the wires satisfy the gate,
    // walking up through every ask.
    virtual int32_t EvaluateCircuit();
    virtual void SetCircuitState(int32_t state) { circuitState = state; }

    // 'LAND' and 'NAVI'.
    bool HasFlag(STag flag) override;

    int32_t GetGate() const { return gate; }
    int32_t GetLoadPass() const { return loadPass; }
    double GetOwnLoad() const { return load; }
    double GetOwnVoltage() const { return voltage; }
    double GetOwnFrequency() const { return frequency; }
    const CWireInfoList* GetWires() const { return wireList; }
    const CDependentList* GetAsks() const { return askList; }
    const CDependentList* GetTells() const { return tellList; }
    const CAnnouncer* GetStateAnnouncer() const { return announceState; }
    const CAnnouncer* GetActiveAnnouncer() const { return announceActive; }
    const EventMessage* GetLeadingProxy() const { return proxyLeading; }
    const EventMessage* GetTrailingProxy() const { return proxyTrailing; }

    // Visits of the last top-level EvaluateCircuit of any dependent.
    static int32_t GetLastEvaluationVisits();

protected:
    // The defaults of every dependent, whatever its signature.
    explicit CDependent(STag signature);
    // For copies: an own announcer becomes a clone of the other's, and takes
    // its place in this one's announcer list when the other's was listed.
    void ReplaceAnnouncer(CAnnouncer*& own, CAnnouncer* theirs);
    // An announcer of this subsystem's own, made once, Set to the id and
    // the own message and listed with the announcers.
    void AnnounceOwn(CAnnouncer*& announcer, uint32_t announcerId);
    // Unlisted and deleted.
    void DropOwnAnnouncer(CAnnouncer*& announcer);
    // A vehicle component the container hands out by its address ('ENGM',
    // 'FUEL' ...), as an untyped pointer, or null.
    void* RequestComponent(STag address);

    int32_t hardwareState = 1;
    int32_t circuitState = 0;
    int32_t supplySnapshot = 0;
    int32_t depthIsOn = 0;
    int32_t depthUpdateLoads = 0;
    int32_t depthMaxVoltage = 0;
    int32_t loadPass = 0;
    int32_t passA = 0;
    int32_t passB = 0;
    int32_t depthUpdateVoltage = 0;
    double load = 0.0;       // amps
    double totalLoad = 0.0;  // amps
    double voltage = 0.0;    // volts supplied
    double maxVoltage = 0.0; // volts reaching it
    double frequency = 0.0;  // hertz
    CWireInfoList* wireList = nullptr;
    CDependentList* askList = nullptr;
    CDependentList* tellList = nullptr;
    CAnnouncer* announceState = nullptr;
    CAnnouncer* announceActive = nullptr;
    int32_t gate = kOr;
    int32_t landingLightControl = 0;
    int32_t navLightControl = 0;
    EventMessage* proxyLeading = nullptr;
    EventMessage* proxyTrailing = nullptr;

private:
    // Whether the wire and ask lists agree (an unresolved wire leaves them
    // unequal); the checks are reported once unless always is set.
    bool ListsAgree(bool always);
    void ReadAnnouncerFlag(STag tag, CStream& stream, CAnnouncer** announcer);
    void WriteWire(CStream& stream, CWireInfo& wire);
};

// The hardware state that 'hwId' gives a dependent whose object brought no
// 'st8t' before it: one flag for every dependent, set at each object's
// 'bgno'.
extern int32_t gDependentPendingDefault;
