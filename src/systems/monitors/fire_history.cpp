/*
 * Runs the fire warning of one engine and detects supplies that turn on. The fire system keeps the
 * fire, bottle and bell states in the engine manager and holds only its level, quiet and test
 * flags; Update polls the manager, rings or stops the bell and passes the level to the announcer.
 * The history is a small state machine: EvaluateCircuit arms it and later calls of Update compare,
 * release and settle it.
 */
#include "systems/monitors/fire_history.h"

#include "foundation/math/math_util.h"
#include "platform/assertion.h"
#include "sim/engines/engine.h"
#include "sim/engines/engine_manager.h"
#include "sim/vehicle/vehicle.h"
#include "systems/controls/control_support.h"

// ---------------------------------------------------------------- CFireSystem

CFireSystem::CFireSystem()
    : CEngineSubsystem(STag(kSignature))
{
    // The fire systems of different engines start with the same unit id, so ReceiveMessage tells
    // them apart by engine number.
    unitId = STag(kSignature);
    hardwareType = HW::OTHER;
}

CFireSystem::~CFireSystem() { DropOwnAnnouncer(announcer); }

CFireSystem& CFireSystem::operator=(const CFireSystem& other)
{
    if (this == &other) return *this;
    CEngineSubsystem::operator=(other);
    fireLevel = other.fireLevel;
    quiet = other.quiet;
    test = other.test;
    // The announcer goes through ReplaceAnnouncer and not by plain pointer copy, because the
    // destructor drops it as this system's own.
    ReplaceAnnouncer(announcer, other.announcer);
    return *this;
}

void CFireSystem::Initialize()
{
    CEngineSubsystem::Initialize();
    AnnounceOwn(announcer, 'fire');
}

void CFireSystem::Connect()
{
    CEngineSubsystem::Connect();
    CheckOnce(engineManager != nullptr, "engine", ZAV_SOURCE_FILE, __LINE__);
    // Connecting again also puts out a fire and refills the bottle, since both flags live in the
    // manager and not in this object.
    StopFire();
    ArmBottle();
}

// The manager takes any engine number, doing nothing outside its list.
void CFireSystem::StartFire()
{
    if (engineManager) engineManager->SetFireEnable(engineNumber, 1);
}

void CFireSystem::StopFire()
{
    if (engineManager) engineManager->SetFireEnable(engineNumber, 0);
}

void CFireSystem::ArmBottle()
{
    if (engineManager) engineManager->SetHasExtinguisher(engineNumber, 1);
}

int32_t CFireSystem::GetBottle(int32_t n) { return engineManager ? engineManager->GetHasExtinguisher(n) : 0; }

void CFireSystem::Discharge(int32_t n)
{
    if (!engineManager) return;
    // Engine numbers count from 1. In engine 1's system of a twin, 2 empties the second engine's
    // bottle into engine 1, while 0 or 3 falls back on engine 1's own bottle.
    const bool valid = n >= 1 && n <= engineManager->GetEngineCount();
    const int32_t bottle = valid ? n : engineNumber;
    if (engineManager->GetHasExtinguisher(bottle)) {
        engineManager->SetHasExtinguisher(bottle, 0);
        // The agent goes to this system's engine, whichever bottle it came from.
        engineManager->SetFireExtinguishing(engineNumber, 1);
        return;
    }
    // Ground crew refill an empty bottle while the engine stands.
    if (valid && owner && owner->IsOnGround() && GetStatus() == 1) ArmBottle();
}

void CFireSystem::SetBell(int32_t on)
{
    if (!engineManager) return;
    if (CEngine* engine = engineManager->GetEngine(engineNumber)) engine->SetFireAlarm(on);
    else engineManager->SetFireAlarms(on);
}

int32_t CFireSystem::IsBellOn() { return engineManager ? engineManager->IsAnyFireAlarm() : 0; }

void CFireSystem::SetQuiet(int32_t flag)
{
    quiet = flag != 0 ? 1 : 0;
    // Clearing the flag does not ring the bell again; only a rise of the fire level does that.
    if (quiet && engineManager) engineManager->SetFireAlarms(0);
}

void CFireSystem::Update(double /*dt*/)
{
    // The bell rings on the step up from the previous level. While the level holds, neither branch
    // runs, so a bell silenced by SetQuiet stays silent; at level 0 the bell is stopped and the
    // quiet flag cleared, ready for the next fire.
    const int32_t previous = fireLevel;
    // A test counts as a fire without touching the manager's flag, so ending the test brings back
    // the real state.
    fireLevel = test ? 1 : (engineManager ? engineManager->GetFireEnable(engineNumber) : 0);
    if (fireLevel > previous) {
        SetBell(1);
    } else if (fireLevel == 0) {
        SetBell(0);
        SetQuiet(0);
    }
    if (announcer) announcer->SetValue(fireLevel);
}

CSubsystem* CFireSystem::Clone() { return cloneSubsystem(*this); }

int CFireSystem::ReceiveMessage(int32_t messageId, int32_t group, EventMessage* message)
{
    if (!message || (messageId != 'getd' && messageId != 'setd') || !isAddressedTo(*this, group, *message))
        return CEngineSubsystem::ReceiveMessage(messageId, group, message);
    // Another engine's fire system answers that engine's messages.
    if (message->GetUser(EventMessage::ENGINE) != engineNumber) return 0;
    const int32_t datum = message->GetUser(EventMessage::DATATAG);
    if (messageId == 'getd') {
        // A request without a datum of its own (a fire button's) reads the
        // fire flag, so that its asker finds the unit as the receiver.
        if (datum == 'qiet') message->SetInt(IsQuiet(), this);
        else if (datum == 'shot') message->SetInt(GetBottle(engineNumber), this);
        else message->SetInt(GetFireLevel(), this);
        return 1;
    }
    const int32_t value = TruncateToInt32(messageNumber(*message));
    switch (datum) {
    case 'fire':
        if (value != 0) StartFire();
        else StopFire();
        break;
    case 'qiet': SetQuiet(value); break;
    // The value is ignored: setting this datum charges the bottle even with 0.
    case 'shot': ArmBottle(); break;
    case 'test': SetTest(value); break;
    // Here the value is an engine number for the bottle and not a switch.
    case 'xtig': Discharge(value); break;
    default: break;
    }
    return 1;
}

// ---------------------------------------------------------------- CHistory

CHistory::CHistory()
    : CDependent(STag(kSignature))
{
    quietState = 1;
}

int CHistory::ReadTag(STag tag, CStream& stream)
{
    const int handled = CDependent::ReadTag(tag, stream);
    // Set after the base class has handled the tag, so that this value stands whatever the base
    // class did.
    if (tag == 'endo') quietState = 1;
    return handled;
}

int32_t CHistory::EvaluateCircuit()
{
    // Only an idle detector is armed; evaluations during a running cycle leave the phase alone.
    if (phase == kIdle) {
        phase = kRecorded;
        if (!recorded) SnapshotSupplies();
        recorded = 1;
    }
    return CDependent::EvaluateCircuit();
}

void CHistory::Update(double /*dt*/)
{
    CheckOnce(quietState != 0, "noBroadcast", ZAV_SOURCE_FILE, __LINE__);
    if (phase == kRecorded) {
        // The phase moves on before SetState, so an evaluation during that call does not find the
        // detector idle and arm it again. The release below likewise goes idle only after
        // SetState.
        phase = kWaiting;
        if (HasNewSupply()) SetState(1);
    } else if (IsOn()) {
        SetState(0);
        phase = kIdle;
    } else if (phase == kWaiting) {
        phase = kIdle;
    }
    // The update that releases or gives up records the supplies at once, and idle updates keep the
    // record fresh. A supply that turns on takes the phase from 0 to 1, then to -1 with the output
    // on, then back to 0 with it off.
    if (phase == kIdle) {
        SnapshotSupplies();
        recorded = 1;
    }
}

CSubsystem* CHistory::Clone()
{
    auto* copy = new CHistory;
    static_cast<CDependent&>(*copy) = *this;
    copy->phase = phase;
    copy->recorded = recorded;
    return copy;
}
