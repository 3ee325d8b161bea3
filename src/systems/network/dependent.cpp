// The life, messages and electrical network of dependents.
#include "systems/network/dependent.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "foundation/streams/tagged_stream.h"
#include "platform/assertion.h"
#include "foundation/errors/vrk_exception.h"
#include "sim/airplane/airplane.h"
#include "sim/vehicle/vehicle.h"
#include "systems/controls/control_support.h"

namespace {

// Our caps on the walks through the network: a vehicle file can wire any
// graph, and two wires of one level to the same independent double the work
// of every level above. Past a cap the rest of the walk counts as off.
constexpr int32_t kNetworkDepthLimit = 1000;
constexpr int32_t kNetworkVisitLimit = 100000;

// Each kind of walk has counters of its own, so a state walk that evaluates circuits on its way
// does not use up its own visits on them.
enum ENetworkWalk {
    kEvaluateWalk,
    kLoadsWalk,
    kTotalLoadWalk,
    kMaxVoltageWalk,
    kVoltageWalk,
    kPropagateAWalk,
    kPropagateBWalk,
    kStateWalk,
    kNetworkWalkCount
};

// depth is the current nesting, visits the total since the walk began, and exhausted stays set
// until the next walk of that kind begins.
struct SNetworkWalk {
    int32_t depth = 0;
    int32_t visits = 0;
    bool exhausted = false;
};
// Shared by all dependents without a lock, so the walks must stay on one thread.
SNetworkWalk gNetworkWalks[kNetworkWalkCount];
int32_t gLastEvaluationVisits = 0;

// One visit of a walk; refused once the walk has reached a cap.
class CNetworkWalkStep {
public:
    // A step made at depth 0 begins a new walk and resets its counters; a step made inside another
    // of the same kind continues that walk.
    explicit CNetworkWalkStep(ENetworkWalk kind)
        : mWalk(gNetworkWalks[kind])
        , mTop(mWalk.depth == 0)
    {
        if (mTop) {
            mWalk.visits = 0;
            mWalk.exhausted = false;
        }
        // Once one step is refused, so is every later one in the walk. This lets the loops above
        // stop at once instead of trying their remaining wires.
        if (mWalk.exhausted || mWalk.depth >= kNetworkDepthLimit || mWalk.visits >= kNetworkVisitLimit) {
            mWalk.exhausted = true;
            return;
        }
        ++mWalk.depth;
        ++mWalk.visits;
        mEntered = true;
    }
    ~CNetworkWalkStep()
    {
        // A refused step never raised the depth, so it must not lower it.
        if (mEntered) --mWalk.depth;
    }
    CNetworkWalkStep(const CNetworkWalkStep&) = delete;
    CNetworkWalkStep& operator=(const CNetworkWalkStep&) = delete;

    bool refused() const { return !mEntered; }
    bool exhausted() const { return mWalk.exhausted; }
    // The walk that began here was cut: reported once for the dependent.
    void reportCut(CDependent& dependent) const
    {
        // Only the step that began the walk reports, so the nested calls that saw the same cut
        // stay silent.
        if (!mTop || !mWalk.exhausted) return;
        dependent.CheckOnce(false, "walk.depth < 1000 && walk.visits < 100000", ZAV_SOURCE_FILE, __LINE__);
    }
    int32_t visits() const { return mWalk.visits; }

private:
    SNetworkWalk& mWalk;
    bool mTop;
    bool mEntered = false;
};

// The gate logic over the states of the wires, fed in order.
class CDependentGateFold {
public:
    CDependentGateFold(int32_t gate, int32_t count)
        : mGate(gate)
        , mCount(count)
    {
    }
    // Callers stop feeding once the gate is decided, since a later wire could overwrite the
    // result. For kAnd with three wires, on then off decides 0 at the second; three on decide 1
    // when mOn reaches 3.
    void feed(int32_t on)
    {
        mFed = true;
        switch (mGate) {
        case CDependent::kAnd:
            if (!on) decide(0);
            else if (++mOn == mCount) decide(1);
            break;
        case CDependent::kNor:
            // Here mOn counts the wires that are off, so the gate decides 1 when all of mCount
            // were off.
            if (on) decide(0);
            else if (++mOn == mCount) decide(1);
            break;
        case CDependent::kNand:
            if (!on) decide(1);
            else if (++mOn == mCount) decide(0);
            break;
        // Any other gate acts as an or: the first wire that is on decides 1. With all of them off
        // it stays undecided, which both callers turn into 0.
        default:
            if (on) decide(1);
            break;
        }
    }
    bool decided() const { return mDecided; }
    bool fed() const { return mFed; }
    int32_t result() const { return mResult; }

private:
    void decide(int32_t result)
    {
        mDecided = true;
        mResult = result;
    }
    int32_t mGate;
    int32_t mCount;
    int32_t mOn = 0;
    bool mFed = false;
    bool mDecided = false;
    int32_t mResult = 0;
};

// The null matters as well as the delete, because the Add methods create a list only when the
// pointer is null.
template <class T> void deleteAndClear(T*& pointer)
{
    delete pointer;
    pointer = nullptr;
}

} // namespace

// ---------------------------------------------------------------- life

CDependent::CDependent()
    : CDependent(STag(kSignature))
{
}

CDependent::CDependent(STag signature)
    : CAnnouncement(signature)
{
}

CDependent::~CDependent()
{
    delete tellList;
    delete askList;
    delete wireList;
    // The base's announcers list may still hold these two. Its destructor deletes just the list
    // and not the entries, so they can go first.
    delete announceState;
    delete announceActive;
    delete proxyLeading;
    delete proxyTrailing;
}

CDependent& CDependent::operator=(const CDependent& other)
{
    if (this == &other) return *this;
    // This also adds the other's announcers to this list, its state and active ones included.
    // ReplaceAnnouncer swaps those two for clones further down, so it has to come later.
    CAnnouncement::operator=(other);
    hardwareState = other.hardwareState;
    circuitState = other.circuitState;
    depthIsOn = other.depthIsOn;
    depthUpdateLoads = other.depthUpdateLoads;
    depthMaxVoltage = other.depthMaxVoltage;
    depthUpdateVoltage = other.depthUpdateVoltage;
    loadPass = other.loadPass;
    passB = other.passB;
    load = other.load;
    totalLoad = other.totalLoad;
    voltage = other.voltage;
    maxVoltage = other.maxVoltage;
    frequency = other.frequency;
    gate = other.gate;
    // Cloned traffic keeps its light roles.
    landingLightControl = other.landingLightControl;
    navLightControl = other.navLightControl;

    deleteAndClear(wireList);
    if (other.wireList) {
        CWireInfoIter walk(*other.wireList);
        while (!walk.isDone()) {
            const CWireInfo* wire = walk.next();
            if (wire)
                AddWire(new CWireInfo(wire->independentTag, wire->independentHardware, wire->inverted, wire->passive));
        }
    }
    // The copied lists name the original's neighbours, but those neighbours do not list this copy.
    // Initialize drops both lists and Connect resolves them again from the wires.
    deleteAndClear(askList);
    deleteAndClear(tellList);
    if (other.askList) {
        CDependentIter walk(*other.askList);
        while (!walk.isDone()) AddAsk(walk.next());
    }
    if (other.tellList) {
        CDependentIter walk(*other.tellList);
        while (!walk.isDone()) AddTell(walk.next());
    }

    ReplaceAnnouncer(announceState, other.announceState);
    ReplaceAnnouncer(announceActive, other.announceActive);

    CopyMessage(&proxyLeading, other.proxyLeading);
    CopyMessage(&proxyTrailing, other.proxyTrailing);
    return *this;
}

void CDependent::ReplaceAnnouncer(CAnnouncer*& own, CAnnouncer* theirs)
{
    // The other's own announcers, which the subsystem part added to this
    // list, give way to this one's clones: this list must not outlive them.
    if (own && announcers) announcers->remove(own);
    deleteAndClear(own);
    if (!theirs) return;
    // The clone is listed only if theirs was. Theirs must leave this list either way, as its owner
    // will delete it.
    const bool listed = announcers && announcers->find(theirs) != 0;
    if (listed) announcers->remove(theirs);
    own = theirs->Clone();
    if (VRK_CHECK(own) && listed) AddAnnouncer(own);
}

void CDependent::AnnounceOwn(CAnnouncer*& announcer, uint32_t announcerId)
{
    if (!announcer) announcer = new CAnnouncer;
    announcer->Set(STag(announcerId), msgInfo);
    // find gives 0 for an absent entry. The test keeps a repeated call from listing the announcer
    // twice.
    if (!announcers || announcers->find(announcer) == 0) AddAnnouncer(announcer);
}

void CDependent::DropOwnAnnouncer(CAnnouncer*& announcer)
{
    // Taken out of the list before the delete, so that no later walk meets a dangling pointer.
    if (announcer && announcers) announcers->remove(announcer);
    delete announcer;
    announcer = nullptr;
}

void* CDependent::RequestComponent(STag address)
{
    EventMessage message(this);
    // Sets the type of answer wanted, with null as the value if nobody replies. The 'refr' case of
    // ReceiveMessage looks at this type and answers with a CSubsystem pointer, so a caller must
    // cast the void pointer back to CSubsystem first.
    message.SetVoid(nullptr);
    message.Broadcast('refr', static_cast<int32_t>(address.getCode()), 0);
    void* answer = nullptr;
    if (message.GetDataType() != EventMessage::kTypeVoid || !message.GetVoid(answer)) return nullptr;
    return answer;
}

CSubsystem* CDependent::Clone()
{
    auto* copy = new CDependent(id);
    *copy = *this;
    return copy;
}

void CDependent::Initialize()
{
    CAnnouncement::Initialize();
    // With no wires there is no supply to wait for, so the circuit simply follows the switch.
    if (!wireList) circuitState = hardwareState;
    // Connect builds them again.
    deleteAndClear(tellList);
    // AddAsk and AddTell append, so connecting twice without this would list neighbours twice.
    // Connect also writes into the tell lists of other dependents, so every Initialize must be
    // done before the first Connect, or entries already made would be lost.
    deleteAndClear(askList);
}

void CDependent::Announce()
{
    // Refreshes the id and message of an announcer that exists, but unlike AnnounceOwn creates
    // none.
    auto announce = [this](CAnnouncer* announcer, uint32_t announcerId) {
        if (!announcer) return;
        announcer->Set(STag(announcerId), msgInfo);
        if (!announcers || announcers->find(announcer) == 0) AddAnnouncer(announcer);
    };
    announce(announceState, 'st8t');
    announce(announceActive, 'actv');
}

void CDependent::Connect()
{
    Announce();
    if (wireList) {
        for (uint16_t i = 1; i <= wireList->count(); ++i) {
            CWireInfo* wire = wireList->at(i);
            if (!wire) continue;
            CSubsystem* answer = nullptr;
            RequestAddress(wire->independentTag, &answer, wire->independentHardware);
            // A vehicle component that answers for the tag is no
            // independent: the wire stays unresolved.
            auto* ask = dynamic_cast<CDependent*>(answer);
            // Entry i of askList is read together with entry i of wireList, so the order must
            // match. An unresolved wire adds no entry; the counts then differ, and ListsAgree
            // keeps the two from being read out of step.
            if (ask) {
                AddAsk(ask);
                ask->AddTell(this);
            } else {
                VRK_CHECK((ask != NULL) || GetLogFilePointer());
            }
        }
    }
    if ((IsLandingLightControl() || IsNavLightControl()) && owner) {
        if (auto* airplane = dynamic_cast<CAirplane*>(owner)) airplane->Associate(this);
    }
}

bool CDependent::HasFlag(STag flag)
{
    if (flag == 'LAND') return landingLightControl != 0;
    if (flag == 'NAVI') return navLightControl != 0;
    return false;
}

// ---------------------------------------------------------------- lists

void CDependent::SetAddress(STag unit, HardwareType hardware, int32_t state)
{
    unitId = unit;
    hardwareType = hardware;
    hardwareState = state;
}

void CDependent::AddWire(STag independent, HardwareType hardware)
{
    AddWire(new CWireInfo(independent, hardware));
}

// Takes ownership of the wire: it goes into the list, or is deleted here when the list could not
// be created.
void CDependent::AddWire(CWireInfo* wire)
{
    if (!wire) return;
    if (!wireList) wireList = new (std::nothrow) CWireInfoList;
    if (!VRK_CHECK(wireList)) {
        delete wire;
        return;
    }
    wireList->add(wire);
}

void CDependent::AddAsk(CDependent* dependent)
{
    if (!dependent) return;
    if (!askList) askList = new (std::nothrow) CDependentList;
    if (VRK_CHECK(askList)) askList->add(dependent);
}

void CDependent::AddTell(CDependent* dependent)
{
    if (!dependent) return;
    if (!tellList) tellList = new (std::nothrow) CDependentList;
    if (VRK_CHECK(tellList)) tellList->add(dependent);
}

// False when the two lists cannot be read in parallel, as with three wires of which one was not
// resolved. The argument forces the report even with a log open.
bool CDependent::ListsAgree(bool always)
{
    const int32_t count = askList ? askList->count() : 0;
    // With a log open the unresolved wire was logged when it was connected.
    const bool report = always || !GetLogFilePointer();
    if (!wireList) {
        if (report) CheckOnce(false, "wireList != NULL", ZAV_SOURCE_FILE, __LINE__);
        return false;
    }
    if (wireList->count() != count) {
        if (report) CheckOnce(false, "wireList->GetCount() == count", ZAV_SOURCE_FILE, __LINE__);
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- states

void CDependent::SetState(int32_t state)
{
    bool changed = false;
    // In the quiet state the value is stored directly and SendChange is not called, but
    // announceState is still told of a change.
    if (quietState) {
        changed = hardwareState != state;
        hardwareState = state;
    } else {
        changed = SendChange(&hardwareState, state) != 0;
    }
    if (changed && announceState) announceState->SetValue(state);
    // Runs even when the switch kept its setting, so calling SetState with the same value
    // evaluates the circuit afresh.
    UpdateState();
}

void CDependent::ToggleState()
{
    SetState(hardwareState ? 0 : 1);
}

void CDependent::UpdateState()
{
    const int32_t on = EvaluateCircuit();
    if (on == circuitState) {
        // The circuit is already on but has no load on record, so the electrical figures are asked
        // for again.
        if (circuitState && totalLoad == 0.0) RequestElectricalUpdate();
        return;
    }
    if (sound) sound->SetState(on);
    // Must come before the dependents are told. A loop in the network can lead back to this
    // method, and the comparison with circuitState above is what ends it.
    SetCircuitState(on);
    UpdateDependents();
    RequestElectricalUpdate();
    if (announceActive) announceActive->SetValue(circuitState);
    // Sent only when the circuit changes: one message for turning on, the other for turning off.
    EventMessage* proxy = on ? proxyLeading : proxyTrailing;
    if (proxy) proxy->Broadcast('setd', proxy->GetGroup(), proxy->GetSystem());
}

void CDependent::UpdateDependents()
{
    if (!tellList) return;
    CNetworkWalkStep step(kStateWalk);
    if (step.refused()) return;
    // The list and its count are read anew each round, because an UpdateState further down may
    // change them.
    for (uint16_t i = 1; tellList && i <= tellList->count() && !step.exhausted(); ++i) {
        if (CDependent* dependent = tellList->at(i)) dependent->UpdateState();
    }
    step.reportCut(*this);
}

// Works out whether this dependent is on by asking its supplies recursively, down to those without
// an ask list, which answer with their own switch. A dependent whose lists disagree also answers
// with its switch, and one past a cap answers 0.
int32_t CDependent::EvaluateCircuit()
{
    if (!askList) return hardwareState;
    const int32_t count = askList->count();
    if (!ListsAgree(false)) return hardwareState;
    CNetworkWalkStep step(kEvaluateWalk);
    if (step.refused()) return 0;
    ++depthIsOn;
    VRK_CHECK(depthIsOn > 0);
    int32_t result = 0;
    // With its own switch off the result is 0 whatever the gate, and no supply is asked.
    if (hardwareState) {
        // A first call starts at the first wire; a re-entry through a loop
        // in the network starts one wire later, which ends every loop.
        CDependentGateFold fold(gate, count);
        // Say A is an or-gate asking B and then source S, B asks only A, and all are switched on.
        // A asks B, B asks A again, and this second entry starts at S and returns 1; B and then
        // the first call return 1 too.
        for (int32_t i = depthIsOn; i <= count && !fold.decided(); ++i) {
            const CWireInfo* wire = wireList->at(static_cast<uint16_t>(i));
            CDependent* ask = askList->at(static_cast<uint16_t>(i));
            if (!wire || !ask || wire->passive) continue;
            int32_t on = ask->EvaluateCircuit();
            // After a cut the value returned is no real state, and an inverted wire would turn its
            // 0 into on, so it is not fed.
            if (step.exhausted()) break;
            if (wire->inverted) on = on ? 0 : 1;
            fold.feed(on);
        }
        // Undecided after some input means 0, as for an or whose wires are all off. With no input
        // at all, because the wires are passive or a re-entry started past the last one, the
        // result is 1.
        if (step.exhausted()) result = 0;
        else if (fold.decided()) result = fold.result();
        else result = fold.fed() ? 0 : 1;
    }
    // Has to balance the increment above; a return between the two would make every later
    // evaluation skip its first wire.
    --depthIsOn;
    if (step.exhausted()) step.reportCut(*this);
    // Nested calls write this too, but the outermost writes last, so it ends as the count for the
    // whole walk.
    gLastEvaluationVisits = step.visits();
    return result;
}

int32_t CDependent::GetLastEvaluationVisits() { return gLastEvaluationVisits; }

// Tells whether the supplies alone would satisfy the gate, leaving this dependent's own switch out
// of it. It asks each neighbour's IsOn and reports disagreeing lists even when a log is open.
int32_t CDependent::IsSupplied()
{
    if (!askList) return 1;
    const int32_t count = askList->count();
    if (!ListsAgree(true)) return 0;
    CDependentGateFold fold(gate, count);
    for (int32_t i = 1; i <= count && !fold.decided(); ++i) {
        const CWireInfo* wire = wireList->at(static_cast<uint16_t>(i));
        CDependent* ask = askList->at(static_cast<uint16_t>(i));
        if (!wire || !ask || wire->passive) continue;
        int32_t on = ask->IsOn();
        if (wire->inverted) on = on ? 0 : 1;
        fold.feed(on);
    }
    // Unlike EvaluateCircuit, wires that fed nothing give 0 here; only a missing ask list counts
    // as supplied.
    return fold.decided() ? fold.result() : 0;
}

void CDependent::SnapshotSupplies()
{
    if (!askList) return;
    CDependentIter walk(*askList);
    while (!walk.isDone()) {
        // The snapshot is kept in the supply itself, so dependents that share a supply also share
        // it, and the latest call wins.
        if (CDependent* ask = walk.next()) ask->supplySnapshot = ask->IsOn();
    }
}

int32_t CDependent::HasNewSupply()
{
    if (!askList) return 0;
    CDependentIter walk(*askList);
    while (!walk.isDone()) {
        CDependent* ask = walk.next();
        // Finds a supply that went from off to on since SnapshotSupplies. One that went off is not
        // noticed, and the wires' inverted and passive settings play no part.
        if (ask && ask->IsOn() && !ask->supplySnapshot) return 1;
    }
    return 0;
}

// ---------------------------------------------------------------- loads and voltages

void CDependent::SetLoad(double amps)
{
    if (amps == load) return;
    load = amps;
    UpdateLoads();
}

void CDependent::SetMaxVoltage(const double* volts)
{
    if (volts) maxVoltage = *volts;
}

// Climbs through the supplies that are on until it reaches sources. Each source then recomputes
// the loads and voltages of everything below it.
void CDependent::UpdateLoads()
{
    if (!askList) {
        // A source: a new pass, then the loads below it and its voltage down.
        const int32_t previous = loadPass;
        // Passes run from 1 to 257 and then start again: 256 gives 257, and 257 gives 1.
        loadPass = previous > 256 ? 1 : previous + 1;
        // The returned sum replaces the one stored during the walk, so a source's totalLoad
        // includes its own load.
        totalLoad = ComputeTotalLoad();
        maxVoltage = ComputeMaxVoltage();
        const double volts = maxVoltage;
        UpdateVoltage(&volts);
        return;
    }
    const int32_t count = askList->count();
    if (!ListsAgree(false)) return;
    CNetworkWalkStep step(kLoadsWalk);
    if (step.refused()) return;
    ++depthUpdateLoads;
    VRK_CHECK(depthUpdateLoads > 0);
    // Starts one wire later on each re-entry, as EvaluateCircuit does, so that a loop ends.
    for (int32_t i = depthUpdateLoads; i <= count && !step.exhausted(); ++i) {
        const CWireInfo* wire = wireList->at(static_cast<uint16_t>(i));
        CDependent* ask = askList->at(static_cast<uint16_t>(i));
        if (!wire || !ask || wire->passive) continue;
        if (ask->IsOn()) ask->UpdateLoads();
    }
    --depthUpdateLoads;
    step.reportCut(*this);
}

double CDependent::ComputeTotalLoad()
{
    // A circuit that is off draws nothing and hides whatever hangs below it from this path.
    if (!circuitState) return 0.0;
    if (!tellList) return load;
    CNetworkWalkStep step(kTotalLoadWalk);
    if (step.refused()) return 0.0;
    totalLoad = 0.0;
    for (uint16_t i = 1; i <= tellList->count() && !step.exhausted(); ++i) {
        CDependent* dependent = tellList->at(i);
        // One pass counts a dependent reached on two paths once.
        if (!dependent || dependent->loadPass == loadPass) continue;
        // Marked before the descent, so a loop that leads back here is also skipped.
        dependent->loadPass = loadPass;
        totalLoad += dependent->ComputeTotalLoad();
    }
    step.reportCut(*this);
    // With a load of 2 and dependents that draw 5 and 3, totalLoad becomes 8 and 10 is returned.
    return load + totalLoad;
}

double CDependent::ComputeMaxVoltage()
{
    // Starts again from its own voltage, so a maximum from an earlier pass does not linger.
    maxVoltage = GetVoltage();
    if (!circuitState) return 0.0;
    if (!tellList) return maxVoltage;
    CNetworkWalkStep step(kMaxVoltageWalk);
    if (step.refused()) return maxVoltage;
    ++depthMaxVoltage;
    VRK_CHECK(depthMaxVoltage > 0);
    for (uint16_t i = 1; i <= tellList->count() && !step.exhausted(); ++i) {
        CDependent* dependent = tellList->at(i);
        // A depth other than 0 means that the dependent is on the path being walked, so skipping
        // it ends a loop. One reached by two separate paths is visited twice, which cannot alter a
        // maximum.
        if (!dependent || dependent->depthMaxVoltage != 0) continue;
        maxVoltage = std::max(maxVoltage, dependent->ComputeMaxVoltage());
    }
    --depthMaxVoltage;
    step.reportCut(*this);
    return maxVoltage;
}

void CDependent::UpdateVoltage(const double* volts)
{
    // A circuit that is off passes 0 volts on to the dependents below it.
    const double x = circuitState && volts ? *volts : 0.0;
    // Whole volts: a 27.8-V source shows 27 below it.
    const double whole = std::trunc(std::max(x, maxVoltage));
    SetMaxVoltage(&whole);
    if (!tellList) return;
    CNetworkWalkStep step(kVoltageWalk);
    if (step.refused()) return;
    ++depthUpdateVoltage;
    VRK_CHECK(depthUpdateVoltage > 0);
    for (uint16_t i = 1; i <= tellList->count() && !step.exhausted(); ++i) {
        CDependent* dependent = tellList->at(i);
        // Hands down the untruncated value, so each level rounds the source's own figure.
        if (dependent && dependent->depthUpdateVoltage == 0) dependent->UpdateVoltage(&x);
    }
    --depthUpdateVoltage;
    step.reportCut(*this);
}

void CDependent::PropagateA(int32_t* count, double* need)
{
    if (!tellList || !count || !need) return;
    CNetworkWalkStep step(kPropagateAWalk);
    if (step.refused()) return;
    for (uint16_t i = 1; i <= tellList->count() && *count > 0 && !step.exhausted(); ++i) {
        CDependent* dependent = tellList->at(i);
        // passA marks who has been visited. The caller must give the starting dependent a mark
        // that those below do not carry yet, or they are skipped.
        if (!dependent || dependent->passA == passA) continue;
        dependent->passA = passA;
        dependent->PropagateA(count, need);
    }
    step.reportCut(*this);
}

// The same kind of walk marked with passB, except that it does not stop when count reaches 0.
void CDependent::PropagateB(int32_t* count, double* capacity)
{
    if (!tellList || !count || !capacity) return;
    CNetworkWalkStep step(kPropagateBWalk);
    if (step.refused()) return;
    for (uint16_t i = 1; i <= tellList->count() && !step.exhausted(); ++i) {
        CDependent* dependent = tellList->at(i);
        if (!dependent || dependent->passB == passB) continue;
        dependent->passB = passB;
        dependent->PropagateB(count, capacity);
    }
    step.reportCut(*this);
}

// ---------------------------------------------------------------- messages

int CDependent::ReceiveMessage(int32_t messageId, int32_t group, EventMessage* message)
{
    // The null test must stay ahead of isAddressedTo, which is handed the dereferenced message.
    if (!CheckOnce(unitId != 0, "unitId != 0", ZAV_SOURCE_FILE, __LINE__) || !message ||
        !isAddressedTo(*this, group, *message)) {
        return 0;
    }
    switch (messageId) {
    case 'getd': {
        const int32_t datum = message->GetUser(EventMessage::DATATAG);
        // A plain read gives the switch setting, except that a light answers whether it is on.
        // 'st8t' and 'actv' ask for one or the other explicitly, so a light switched on without
        // supply can give 1 for 'st8t' and 0 for 'actv'.
        int32_t value = hardwareState;
        if (datum == 'actv') value = IsOn();
        else if (datum != 'st8t' && hardwareType == HW::LIGHT) value = IsOn();
        message->SetInt(value, this);
        return 1;
    }
    case 'refr': {
        // The reply keeps the data type that the asker put in the message; numeric askers just get
        // a zero.
        const int32_t type = message->GetDataType();
        if (type == EventMessage::kTypeInt) message->SetInt(0, this);
        else if (type == EventMessage::kTypeReal) message->SetReal(0.0, this);
        // Always the subsystem part, which the asker casts from.
        else message->SetVoid(static_cast<CSubsystem*>(this), this);
        return 1;
    }
    case 'setd': {
        // Zero is the state set if GetInt leaves the variable untouched.
        int32_t state = 0;
        message->GetInt(state);
        SetState(state);
        return 1;
    }
    default:
        return CAnnouncement::ReceiveMessage(messageId, group, message);
    }
}
