// The fuel subsystems' base, the pump switches, tank valves and fuel sources.
#include "systems/fuel/fuel_subsystem.h"

#include <algorithm>

#include "foundation/errors/vrk_exception.h"
#include "foundation/streams/tagged_stream.h"
#include "platform/assertion.h"
#include "sim/engines/engine_manager.h"
#include "sim/vehicle/vehicle.h"
#include "systems/fuel/fuel_manager.h"

// ---------------------------------------------------------------- CFuelSubsystem

CFuelSubsystem::CFuelSubsystem(STag type)
    : CDependent(type)
{
}

// Copies the looked-up pointers along with the numbers, so a clone refers to the original's
// managers, group and tank until its own Connect looks them up again. None of them is owned, so
// nothing is duplicated or freed.
CFuelSubsystem& CFuelSubsystem::operator=(const CFuelSubsystem& other)
{
    if (this == &other) return *this;
    CDependent::operator=(other);
    fuelManager = other.fuelManager;
    engineManager = other.engineManager;
    engineFuel = other.engineFuel;
    tank = other.tank;
    tankNumber = other.tankNumber;
    engineNumber = other.engineNumber;
    return *this;
}

CSubsystem* CFuelSubsystem::Clone()
{
    // If checkFailed returns, the caller still gets a plain base object with the same id, without
    // the fields of a derived class.
    platform::checkFailed("0", ZAV_SOURCE_FILE, __LINE__);
    auto* copy = new CFuelSubsystem(id);
    *copy = *this;
    return copy;
}

// Tags not known here go up to CDependent, and the derived classes hand theirs to this method in
// the same way, so each level reads its own tags. A number is stored as read; Connect sorts out
// engine numbers below 1.
int CFuelSubsystem::ReadTag(STag tagRead, CStream& stream)
{
    switch (tagRead.getCode()) {
    case 'eNum':
        stream.ReadInt(engineNumber);
        return kTagHandled;
    case 'tNum':
        stream.ReadInt(tankNumber);
        return kTagHandled;
    default:
        return CDependent::ReadTag(tagRead, stream);
    }
}

void CFuelSubsystem::WriteTags(CStream& stream)
{
    CDependent::WriteTags(stream);
    if (stream.GetStreamTag().getCode() != kVehicleStream) return;
    // Zero is the field's default, so a tag left out reads back as the same value.
    if (tankNumber != 0) {
        stream.WriteTag('tNum', "-- Fuel Tank Number --");
        stream.WriteInt(tankNumber);
    }
    if (engineNumber != 0) {
        stream.WriteTag('eNum', "-- Engine Number --");
        stream.WriteInt(engineNumber);
    }
}

void CFuelSubsystem::Initialize()
{
    CDependent::Initialize();
    // Messages built from msgInfo then carry the engine and tank, which lets a receiver filter
    // them as AddressMatches does. The numbers are copied at this moment, so they must have been
    // read before.
    if (msgInfo) {
        msgInfo->SetUser(EventMessage::ENGINE, engineNumber);
        msgInfo->SetUser(EventMessage::TANK, tankNumber);
    }
}

CFuelManager* CFuelSubsystem::RequestFuelManager()
{
    // The vehicle's fuel item, handed out as the vehicle holds it.
    return dynamic_cast<CFuelManager*>(static_cast<CStreamableObject*>(RequestComponent('FUEL')));
}

CEngineManager* CFuelSubsystem::RequestEngineManager()
{
    return static_cast<CEngineManager*>(RequestComponent('ENGM'));
}

void CFuelSubsystem::Connect()
{
    CDependent::Connect();
    fuelManager = RequestFuelManager();
    // Cleared before the early return, so that a second Connect with changed numbers cannot keep
    // pointers from an earlier binding.
    engineFuel = nullptr;
    tank = nullptr;
    engineManager = nullptr;
    // Engine numbers start at 1. With 0 the fuel manager is still known, but there is no group,
    // tank or engine manager.
    if (engineNumber < 1) return;
    // A class whose BindsToGroup is false skips the group but still gets the engine manager and is
    // attached to its engine below.
    if (BindsToGroup() && fuelManager) {
        engineFuel = fuelManager->GetEngineFuel(engineNumber);
        // With engine 2 and tank 0, engineFuel is group 2 and tank stays null, which later sends
        // the pump calls to the group instead of a tank.
        if (engineFuel && tankNumber > 0) tank = engineFuel->GetTank(tankNumber);
    }
    engineManager = RequestEngineManager();
    if (engineManager) engineManager->AttachControl(engineNumber, this);
}

// A zero field in the message is a wildcard. For a subsystem with engine 1 and tank 2, a message
// for engine 1 and tank 0 matches, while engine 1 and tank 3 does not. A subsystem whose own tank
// number is 0 is reached only by messages with tank 0.
bool CFuelSubsystem::AddressMatches(const EventMessage& message, bool checkUnit) const
{
    const int32_t unit = message.GetUser(EventMessage::UNIT);
    const int32_t engine = message.GetUser(EventMessage::ENGINE);
    const int32_t tankAsked = message.GetUser(EventMessage::TANK);
    if (checkUnit && unit != 0 && unit != unitNumber) return false;
    if (engine != 0 && engine != engineNumber) return false;
    return tankAsked == 0 || tankAsked == tankNumber;
}

// Tells a direct query or command from other traffic; callers pass what fails here to the base
// class. The hardware test separates subsystems that share a unit id but differ in hardware type.
bool CFuelSubsystem::IsOwnRequest(int32_t messageId, int32_t group, const EventMessage& message, bool testHardware) const
{
    if (messageId != 'getd' && messageId != 'setd') return false;
    if (group != static_cast<int32_t>(unitId.getCode())) return false;
    return !testHardware || message.GetUser(EventMessage::HARDWARE) == hardwareType;
}

int CFuelSubsystem::ReceiveGaugeMessage(int32_t messageId, int32_t group, EventMessage* message)
{
    if (!message || !AddressMatches(*message)) return 0;
    // A gauge takes no 'setd' of its own, so that goes to the base too. The call is qualified
    // because an unqualified one would dispatch to the gauge's own override instead of the base.
    if (!IsOwnRequest(messageId, group, *message) || messageId != 'getd')
        return CFuelSubsystem::ReceiveMessage(messageId, group, message);
    message->SetReal(indication, this);
    return 1;
}

// ---------------------------------------------------------------- CFuelPumpControl

CFuelPumpControl::CFuelPumpControl()
    : CFuelPumpControl('fpsw')
{
    // A switch: starts off and announces its changes.
    hardwareType = HW::SWITCH;
    quietState = 0;
    hardwareState = 0;
}

CFuelPumpControl::CFuelPumpControl(STag type)
    : CFuelSubsystem(type)
{
}

CFuelPumpControl& CFuelPumpControl::operator=(const CFuelPumpControl& other)
{
    if (this == &other) return *this;
    CFuelSubsystem::operator=(other);
    pumpNumber = other.pumpNumber;
    byCircuit = other.byCircuit;
    return *this;
}

CSubsystem* CFuelPumpControl::Clone()
{
    auto* copy = new CFuelPumpControl;
    *copy = *this;
    return copy;
}

int CFuelPumpControl::ReadTag(STag tagRead, CStream& stream)
{
    switch (tagRead.getCode()) {
    case 'pNum':
        stream.ReadInt(pumpNumber);
        // Keeps the slot in range for the calls that use it as a pump index: a stored 5 becomes 2,
        // and -1 becomes 0.
        pumpNumber = std::clamp(pumpNumber, 0, 2);
        return kTagHandled;
    case 'crct':
        // The tag carries no value; its presence is the setting.
        byCircuit = 1;
        return kTagHandled;
    default:
        return CFuelSubsystem::ReadTag(tagRead, stream);
    }
}

void CFuelPumpControl::WriteTags(CStream& stream)
{
    CFuelSubsystem::WriteTags(stream);
    if (stream.GetStreamTag().getCode() != kVehicleStream) return;
    if (pumpNumber != 0) {
        stream.WriteTag('pNum', "-- Fuel Pump Number --");
        stream.WriteInt(pumpNumber);
    }
    if (byCircuit) stream.WriteTag('crct', "-- Activate by Circuit --");
}

// The base runs first, so that IsOn() and GetState() are read after its update. Whatever they give
// is then written to the pump, replacing a state set there by other means.
void CFuelPumpControl::UpdateState()
{
    CFuelSubsystem::UpdateState();
    SetPump(byCircuit ? IsOn() : GetState());
}

void CFuelPumpControl::SetPump(int32_t on)
{
    if (!engineFuel) return;
    if (tank) engineFuel->SetTankPump(tankNumber, pumpNumber, on);
    else engineFuel->SetPump(pumpNumber, on);
}

// Asks the tank or the group for the pump's real state, which can differ from the switch position,
// for instance with 'crct' set and no power. Without a group it reads 0.
int32_t CFuelPumpControl::IsPumpOn() const
{
    if (!engineFuel) return 0;
    return tank ? tank->IsPumpOn(pumpNumber) : engineFuel->IsPumpOn(pumpNumber);
}

int CFuelPumpControl::ReceiveMessage(int32_t messageId, int32_t group, EventMessage* message)
{
    if (!message || !AddressMatches(*message)) return 0;
    if (!IsOwnRequest(messageId, group, *message)) return CFuelSubsystem::ReceiveMessage(messageId, group, message);
    if (messageId == 'getd') {
        message->SetInt(IsPumpOn(), this);
        return 1;
    }
    int32_t value = 0;
    message->GetInt(value);
    // Moves the switch, not the pump: a pump set directly would be overwritten from the switch at
    // the next UpdateState.
    SetState(value);
    return 1;
}

// ---------------------------------------------------------------- CEngineFuelPump

CEngineFuelPump::CEngineFuelPump()
    : CFuelPumpControl('edfp')
{
    // Follows its engine: the changes are kept, not announced.
    hardwareType = HW::OTHER;
}

CEngineFuelPump& CEngineFuelPump::operator=(const CEngineFuelPump& other)
{
    CFuelPumpControl::operator=(other);
    return *this;
}

CSubsystem* CEngineFuelPump::Clone()
{
    auto* copy = new CEngineFuelPump;
    *copy = *this;
    return copy;
}

void CEngineFuelPump::Connect()
{
    CFuelPumpControl::Connect();
    // Without an engine number the base asked for no engine manager.
    if (!engineManager) engineManager = RequestEngineManager();
}

void CEngineFuelPump::Update(double dt)
{
    CFuelPumpControl::Update(dt);
    // Without an engine manager the engine counts as stopped.
    const double rpm = engineManager ? engineManager->GetRPM(engineNumber) : 0.0;
    const int32_t turning = rpm > 0.0 ? 1 : 0;
    // SetState runs when the engine starts or stops turning, not at steady speed. Going from 0 to
    // 600 rpm sets the state to 1 once; a further rise to 650 rpm leaves it alone.
    if (GetState() != turning) SetState(turning);
}

// ---------------------------------------------------------------- CFuelTank

CFuelTank::CFuelTank()
    : CFuelSubsystem('ftnk')
{
    hardwareType = HW::OTHER;
}

// The base handles self-assignment, and this class adds no fields to copy.
CFuelTank& CFuelTank::operator=(const CFuelTank& other)
{
    CFuelSubsystem::operator=(other);
    return *this;
}

CSubsystem* CFuelTank::Clone()
{
    auto* copy = new CFuelTank;
    *copy = *this;
    return copy;
}

int32_t CFuelTank::IsValveOn() const { return tank ? tank->IsValveOn() : 0; }

void CFuelTank::SetValve(int32_t on)
{
    // Tank 0 stands for the whole group, which has no single valve to set, so the call is then
    // ignored.
    if (engineFuel && tankNumber > 0) engineFuel->SetTankValve(tankNumber, on);
}

int CFuelTank::ReceiveMessage(int32_t messageId, int32_t group, EventMessage* message)
{
    // A valve is found by its engine and tank alone.
    if (!message || !AddressMatches(*message, false)) return 0;
    if (!IsOwnRequest(messageId, group, *message, false))
        return CFuelSubsystem::ReceiveMessage(messageId, group, message);
    if (messageId == 'getd') {
        message->SetInt(IsValveOn(), this);
        return 1;
    }
    int32_t value = 0;
    message->GetInt(value);
    // The valve state lives in the tank and not in this object, so SendChange works on a local
    // copy. The real valve is set just when SendChange returns nonzero.
    int32_t valve = IsValveOn();
    if (SendChange(&valve, value)) SetValve(value);
    return 1;
}

// ---------------------------------------------------------------- CFuelSource

CFuelSource::CFuelSource()
    : CFuelSubsystem('fsrc')
{
    hardwareType = HW::OTHER;
}

CFuelSource& CFuelSource::operator=(const CFuelSource& other)
{
    if (this == &other) return *this;
    CFuelSubsystem::operator=(other);
    apuFlow = other.apuFlow;
    engineFlow = other.engineFlow;
    return *this;
}

CSubsystem* CFuelSource::Clone()
{
    auto* copy = new CFuelSource;
    *copy = *this;
    return copy;
}

// Without a group the supply counts as present, so an engine is not starved merely because no fuel
// group is bound.
int32_t CFuelSource::HasFuelSupply() { return engineFuel ? engineFuel->HasFuelSupply() : 1; }
int32_t CFuelSource::IsCutoffOn() const { return engineFuel ? engineFuel->IsCutoffOn() : 1; }

void CFuelSource::SetCutoff(int32_t on)
{
    if (engineFuel) engineFuel->SetCutoff(on);
}

// Engine and APU draw on one group, and both setters end here, so the group is given the sum. With
// 0.5 from the engine and 0.1 from the APU the flow is 0.6; when the engine drops to 0, the APU's
// 0.1 remains and keeps the pump on.
void CFuelSource::ApplyFlow()
{
    if (!engineFuel) return;
    const double flow = engineFlow + apuFlow;
    engineFuel->SetFuelFlow(flow);
    // The engine-driven pump runs while fuel flows.
    const int32_t flowing = flow > 0.0 ? 1 : 0;
    // Compared first, so that a steady flow does not repeat SetPump with each new demand.
    if (engineFuel->IsPumpOn(CEngineFuel::kEngineDrivenPump) != flowing)
        engineFuel->SetPump(CEngineFuel::kEngineDrivenPump, flowing);
}

void CFuelSource::SetEngineFlow(double poundsPerSecond)
{
    // A rate that stays in force until the next call, not an amount used up: a consumer that stops
    // has to send 0.
    engineFlow = poundsPerSecond;
    ApplyFlow();
}

void CFuelSource::SetAPUFlow(double poundsPerSecond)
{
    apuFlow = poundsPerSecond;
    ApplyFlow();
}

int CFuelSource::ReceiveMessage(int32_t messageId, int32_t group, EventMessage* message)
{
    if (!message || !AddressMatches(*message)) return 0;
    if (!IsOwnRequest(messageId, group, *message, false))
        return CFuelSubsystem::ReceiveMessage(messageId, group, message);
    if (messageId == 'getd') {
        message->SetInt(IsCutoffOn(), this);
        return 1;
    }
    int32_t value = 0;
    message->GetInt(value);
    SetCutoff(value);
    // The cutoff is held by the group and not in this object's state, so the change is announced
    // by hand from a copy of msgInfo. It goes out even when the 'setd' repeats the present value.
    if (msgInfo) {
        EventMessage change(*msgInfo);
        change.SetSender(this);
        change.SetInt(value);
        change.Broadcast('chan', static_cast<int32_t>(unitId.getCode()), 0);
    }
    return 1;
}

// ---------------------------------------------------------------- CAPUFuelSource

CAPUFuelSource::CAPUFuelSource()
    : CFuelSubsystem('fAPU')
{
    hardwareType = HW::OTHER;
}

CAPUFuelSource::~CAPUFuelSource() { delete msgFS; }

CAPUFuelSource& CAPUFuelSource::operator=(const CAPUFuelSource& other)
{
    if (this == &other) return *this;
    CFuelSubsystem::operator=(other);
    // The message is owned, so it goes through CopyMessage; with a shared pointer both destructors
    // would delete it.
    CopyMessage(&msgFS, other.msgFS);
    fuelSource = other.fuelSource;
    return *this;
}

CSubsystem* CAPUFuelSource::Clone()
{
    auto* copy = new CAPUFuelSource;
    *copy = *this;
    return copy;
}

int CAPUFuelSource::ReadTag(STag tagRead, CStream& stream)
{
    if (tagRead.getCode() != 'mFS_') return CFuelSubsystem::ReadTag(tagRead, stream);
    ReadMessage(stream, &msgFS);
    return kTagHandled;
}

void CAPUFuelSource::WriteTags(CStream& stream)
{
    CFuelSubsystem::WriteTags(stream);
    if (stream.GetStreamTag().getCode() != kVehicleStream || !msgFS) return;
    stream.WriteTag('mFS_', "-- Fuel Source System --");
    WriteMessage(stream, &msgFS);
}

void CAPUFuelSource::Connect()
{
    // BindsToGroup is false here, so the base leaves engineFuel and tank null, and fuel is reached
    // through fuelSource instead.
    CFuelSubsystem::Connect();
    fuelSource = nullptr;
    if (!msgFS) {
        platform::checkFailed("msgFS", ZAV_SOURCE_FILE, __LINE__);
        return;
    }
    msgFS->SetSender(this);
    // The broadcast is a search: what counts is who answers, not the value. A CFuelSource passes
    // itself along with its answer, and GetReceiver gives back the answering handler.
    msgFS->Broadcast('getd');
    CEventHandler* answer = msgFS->GetReceiver();
    if (answer) {
        // A subsystem of another class may answer, in which case the cast gives null and the unit
        // goes on without a source.
        fuelSource = dynamic_cast<CFuelSource*>(answer);
        if (!fuelSource) platform::checkFailed("ptrFS", ZAV_SOURCE_FILE, __LINE__);
        return;
    }
    // Nobody answered. The unit still works on its defaults, so this is logged and not treated as
    // fatal; the printed message shows which address was asked for.
    if (!GetLogFilePointer()) return;
    Log("\nUnable to contact FuelSource Subsystem\n");
    PrintInfo();
    Log("FuelSource Subsystem Info\n");
    PrintMessage(msgFS);
}

int32_t CAPUFuelSource::HasFuelSupply()
{
    if (!IsOn()) return 0;
    return fuelSource ? fuelSource->HasFuelSupply() : 1;
}

void CAPUFuelSource::SetFlow(double poundsPerSecond)
{
    // The source adds this to its engine's demand, so the APU burns from the group that the source
    // is bound to.
    if (fuelSource) fuelSource->SetAPUFlow(poundsPerSecond);
}
