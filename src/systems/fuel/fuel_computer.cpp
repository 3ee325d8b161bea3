// The fuel management computer, the crossfeed selector and the imbalance
// monitor.
#include "systems/fuel/fuel_computer.h"

#include <cmath>
#include <memory>
#include <new>

#include "foundation/errors/vrk_exception.h"
#include "foundation/streams/tagged_stream.h"
#include "platform/assertion.h"
#include "sim/vehicle/vehicle.h"
#include "systems/fuel/fuel_lists.h"
#include "systems/fuel/fuel_manager.h"

namespace {

// Guards the writers of the crossfeed and imbalance settings, which belong to the vehicle.
// CFuelManagement writes its own values to a situation instead.
bool isVehicleStream(const CStream& stream) { return stream.GetStreamTag().getCode() == kVehicleStream; }

// Distances, reserves and fuel amounts are never negative (nor not a
// number).
double notNegative(double value) { return value > 0.0 ? value : 0.0; }

// The finite test is needed beside notNegative, because positive infinity is greater than 0 and
// would pass it. So 250 stays 250, while -50, infinity and a NaN become 0.
double readNotNegative(CStream& stream)
{
    double value = 0.0;
    stream.ReadDouble(value);
    return std::isfinite(value) ? notNegative(value) : 0.0;
}

} // namespace

// ---------------------------------------------------------------- CFuelManagement

CFuelManagement::CFuelManagement()
    : CFuelSubsystem('fmnt')
{
    hardwareType = HW::OTHER;
}

CFuelManagement& CFuelManagement::operator=(const CFuelManagement& other)
{
    if (this == &other) return *this;
    CFuelSubsystem::operator=(other);
    distance = other.distance;
    reserve = other.reserve;
    initialFuel = other.initialFuel;
    // The flag must travel with the amount: without it the copy's Connect would replace a restored
    // initial fuel by the fuel then on board.
    initialFuelSaved = other.initialFuelSaved;
    return *this;
}

CSubsystem* CFuelManagement::Clone()
{
    // Copies go through operator=, so a new field must be added there to reach the clones.
    auto* copy = new CFuelManagement;
    *copy = *this;
    return copy;
}

int CFuelManagement::ReadTag(STag tagRead, CStream& stream)
{
    switch (tagRead.getCode()) {
    case 'dist':
        distance = readNotNegative(stream);
        return kTagHandled;
    case 'rsrv':
        reserve = readNotNegative(stream);
        return kTagHandled;
    case 'ifob':
        initialFuel = readNotNegative(stream);
        // Only a situation marks the amount as saved. An 'ifob' from another stream is stored too,
        // but Connect then overwrites it.
        if (stream.GetStreamTag().getCode() == kSituationStream) initialFuelSaved = true;
        return kTagHandled;
    default:
        return CFuelSubsystem::ReadTag(tagRead, stream);
    }
}

void CFuelManagement::WriteTags(CStream& stream)
{
    CFuelSubsystem::WriteTags(stream);
    if (stream.GetStreamTag().getCode() != kSituationStream) return;
    if (reserve > 0.0) {
        stream.WriteTag('rsrv', "-- Desired Fuel Reserve (lb) --");
        stream.WriteDouble(reserve);
    }
    // An amount of 0 is left out, so reading the situation back does not set initialFuelSaved
    // through this tag and Connect takes the fuel on board.
    if (initialFuel > 0.0) {
        stream.WriteTag('ifob', "-- Initial Fuel Onboard (lb) --");
        stream.WriteDouble(initialFuel);
    }
    if (distance > 0.0) {
        stream.WriteTag('dist', "-- Distance to Destination (ft) --");
        stream.WriteDouble(distance);
    }
}

void CFuelManagement::Connect()
{
    CFuelSubsystem::Connect();
    // A situation is read before the systems connect: its start of the
    // flight stays.
    if (!initialFuelSaved) SetInitialFuel(GetFuelRemaining());
}

double CFuelManagement::GetFuelRemaining() const { return fuelManager ? fuelManager->GetQuantityPounds() : 0.0; }
double CFuelManagement::GetFuelFlow() const { return fuelManager ? fuelManager->GetFuelFlow() : 0.0; }

double CFuelManagement::GetEndurance() const
{
    // The result is in the time unit of the flow: 300 lb at a flow of 0.05 last 6000. Without flow
    // the answer is 0, which means no estimate, not empty tanks.
    const double flow = GetFuelFlow();
    return flow > 0.0 ? GetFuelRemaining() / flow : 0.0;
}

// Not clamped: with 200 lb at the start and 250 lb after refuelling the result is -50.
double CFuelManagement::GetFuelUsed() const { return initialFuel - GetFuelRemaining(); }
double CFuelManagement::GetFuelToDestination() const { return GetFuelFlow() * GetTimeToDestination(); }

double CFuelManagement::GetReserveAtDestination() const
{
    // Example: 600000 ft at speed 200 take 3000, which at a flow of 0.05 burns 150 lb; from 300 lb
    // with a reserve of 50 lb, 100 lb are left over. A negative result is the shortfall. At a
    // standstill the time is 0, so no burn is subtracted.
    return GetFuelRemaining() - GetFuelToDestination() - reserve;
}

double CFuelManagement::GetTimeToDestination() const
{
    const double speed = GetGroundSpeed();
    return speed > 0.0 ? distance / speed : 0.0;
}

double CFuelManagement::GetEconomy() const
{
    const double flow = GetFuelFlow();
    // Distance covered per pound: speed 200 at a flow of 0.05 gives 4000. Zero flow gives 0 and
    // avoids the division.
    return flow > 0.0 ? GetGroundSpeed() / flow : 0.0;
}

void CFuelManagement::SetDistance(double feet) { distance = notNegative(feet); }
void CFuelManagement::SetReserve(double pounds) { reserve = notNegative(pounds); }
// Leaves initialFuelSaved alone, so a later Connect still replaces this amount unless a situation
// supplied one.
void CFuelManagement::SetInitialFuel(double pounds) { initialFuel = notNegative(pounds); }

double CFuelManagement::GetGroundSpeed() const
{
    if (!owner) return 0.0;
    const SVector& velocity = owner->GetInertialVelocity();
    // Only x and z count: 30 and 40 give 50, whatever y is.
    return std::sqrt(velocity.x * velocity.x + velocity.z * velocity.z);
}

int CFuelManagement::ReceiveMessage(int32_t messageId, int32_t group, EventMessage* message)
{
    if (!message) return 0;
    const int32_t unit = message->GetUser(EventMessage::UNIT);
    // Unit 0 addresses any unit. A message for another unit ends here and does not reach the base
    // class either.
    if (unit != 0 && unit != unitNumber) return 0;
    if (!IsOwnRequest(messageId, group, *message)) return CFuelSubsystem::ReceiveMessage(messageId, group, message);
    const int32_t datum = message->GetUser(EventMessage::DATATAG);
    if (messageId == 'getd') {
        double value = 0.0;
        switch (datum) {
        case 'frem': value = GetFuelRemaining(); break;
        case 'flow': value = GetFuelFlow(); break;
        case 'time': value = GetEndurance(); break;
        case 'used': value = GetFuelUsed(); break;
        case 'ETE_': value = GetTimeToDestination(); break;
        case '_to_': value = GetFuelToDestination(); break;
        case '_at_': value = GetReserveAtDestination(); break;
        case 'dist': value = GetDistance(); break;
        case 'econ': value = GetEconomy(); break;
        case 'ifob': value = GetInitialFuel(); break;
        case 'rsrv': value = GetReserve(); break;
        default:
            // An unknown datum is still answered, with integer 0, and counts as handled; the known
            // ones answer with a real.
            message->SetInt(0, this);
            return 1;
        }
        message->SetReal(value, this);
        return 1;
    }
    double value = 0.0;
    message->GetReal(value);
    // Just the three stored inputs can be set; derived values such as 'used' or 'ETE_' fall to the
    // default. The setters clamp, so 'rsrv' with -20 stores 0.
    switch (datum) {
    case 'dist': SetDistance(value); break;
    case 'ifob': SetInitialFuel(value); break;
    case 'rsrv': SetReserve(value); break;
    default:
        // A datum this computer does not hold: noted, and nothing changes.
        Log("Fuel management: no data '%s' to set\n", STag(static_cast<uint32_t>(datum)).getText());
        message->SetInt(0, this);
        return 1;
    }
    return 1;
}

// ---------------------------------------------------------------- USelectAct

int USelectAct::ReadTag(STag tag, CStream& stream)
{
    // The unit number picks the engine fuel group whose crossfeed valve the action concerns, and
    // 'st8t' is the state wanted for that valve. In USelection the same tag holds the status to
    // announce.
    switch (tag.getCode()) {
    case 'uNum':
        stream.ReadInt(unitNumber);
        return kTagHandled;
    case 'st8t':
        stream.ReadInt(switchState);
        return kTagHandled;
    default:
        return CStreamableObject::ReadTag(tag, stream);
    }
}

void USelectAct::WriteTags(CStream& stream)
{
    CStreamableObject::WriteTags(stream);
    if (!isVehicleStream(stream)) return;
    stream.WriteTag('uNum', "-- Unit Number --");
    stream.WriteInt(unitNumber);
    stream.WriteTag('st8t', "-- Switch State --");
    stream.WriteInt(switchState);
}

USelectAct* USelectAct::Clone() const { return new USelectAct(*this); }

// ---------------------------------------------------------------- USelection

USelection::~USelection() { delete actions; }

USelection* USelection::Clone() const
{
    auto* copy = new USelection;
    copy->selectionTag = selectionTag;
    copy->status = status;
    // The actions are cloned one by one because the destructor deletes the list: two selections
    // sharing the pointer would delete it twice.
    USelectActIter walk(actions);
    while (!walk.isDone()) {
        if (const USelectAct* action = walk.next()) copy->AddAction(action->Clone());
    }
    return copy;
}

void USelection::AddAction(USelectAct* action) { fuel_lists::appendOwned(actions, action, "actList"); }

int USelection::ReadTag(STag tag, CStream& stream)
{
    switch (tag.getCode()) {
    case '_id_':
        stream.ReadTagValue(selectionTag);
        return kTagHandled;
    case 'st8t':
        stream.ReadInt(status);
        return kTagHandled;
    case 'sact': {
        // The unique_ptr keeps the new action until it is fully read, so an exception from
        // ReadObject frees it; release then hands it to the list.
        auto action = std::make_unique<USelectAct>();
        action->ReadObject(stream, true);
        AddAction(action.release());
        return kTagHandled;
    }
    default:
        return CStreamableObject::ReadTag(tag, stream);
    }
}

void USelection::WriteTags(CStream& stream)
{
    CStreamableObject::WriteTags(stream);
    if (!isVehicleStream(stream)) return;
    // Every position keeps its name and status, with actions or without.
    stream.WriteTag('_id_', "-- Selection Tag --");
    stream.WriteTagValue(selectionTag);
    stream.WriteTag('st8t', "-- Status to report --");
    stream.WriteInt(status);
    USelectActIter walk(actions);
    while (!walk.isDone()) {
        if (USelectAct* action = walk.next()) {
            stream.WriteTag('sact', "-- Selection Action Data --");
            action->WriteObject(stream);
        }
    }
}

void USelection::Apply(CFuelManager* manager)
{
    if (!manager) return;
    // Only the listed units are touched. Actions 1 to state 1 and 2 to state 0 set those two
    // valves and leave unit 3 as it was.
    USelectActIter walk(actions);
    while (!walk.isDone()) {
        if (const USelectAct* action = walk.next()) manager->SetCrossfeedValve(action->unitNumber, action->switchState);
    }
}

int32_t USelection::Matches(CFuelManager* manager) const
{
    if (!manager) return 0;
    // Every action must agree with its valve; the first that differs decides. A selection without
    // actions therefore matches whenever there is a manager.
    USelectActIter walk(actions);
    while (!walk.isDone()) {
        const USelectAct* action = walk.next();
        if (!action) continue;
        // Asked every frame: a unit that names no group counts as closed,
        // without a report each time.
        const CEngineFuel* group = manager->GetEngineFuel(action->unitNumber);
        // For a missing group an action with state 0 still agrees, while one with state 1 makes
        // the selection fail.
        const int32_t valve = group ? group->IsCrossfeedValveOn() : 0;
        if (valve != action->switchState) return 0;
    }
    return 1;
}

// ---------------------------------------------------------------- CCrossfeedControl

CCrossfeedControl::CCrossfeedControl()
    : CFuelSubsystem('xfed')
{
    // A switch: its changes are announced.
    hardwareType = HW::SWITCH;
    quietState = 0;
    hardwareState = 0;
}

CCrossfeedControl::~CCrossfeedControl()
{
    DropOwnAnnouncer(crossfeedAnnouncer);
    delete positions;
}

CCrossfeedControl& CCrossfeedControl::operator=(const CCrossfeedControl& other)
{
    // Needed for more than speed: the list is deleted before the other's is walked, so assigning
    // an object to itself would read freed positions.
    if (this == &other) return *this;
    CFuelSubsystem::operator=(other);
    delete positions;
    // Cleared at once, since AddPosition works on this same pointer and must not find the deleted
    // list.
    positions = nullptr;
    USelectionIter walk(other.positions);
    while (!walk.isDone()) {
        if (const USelection* position = walk.next()) AddPosition(position->Clone());
    }
    ReplaceAnnouncer(crossfeedAnnouncer, other.crossfeedAnnouncer);
    return *this;
}

CSubsystem* CCrossfeedControl::Clone()
{
    auto* copy = new CCrossfeedControl;
    *copy = *this;
    return copy;
}

int CCrossfeedControl::ReadTag(STag tagRead, CStream& stream)
{
    // Each 'posn' adds one more position and replaces none, so reading a second set into the same
    // control leaves both in the list.
    if (tagRead.getCode() != 'posn') return CFuelSubsystem::ReadTag(tagRead, stream);
    auto position = std::make_unique<USelection>();
    position->ReadObject(stream, true);
    AddPosition(position.release());
    return kTagHandled;
}

void CCrossfeedControl::WriteTags(CStream& stream)
{
    CFuelSubsystem::WriteTags(stream);
    if (!isVehicleStream(stream)) return;
    USelectionIter walk(positions);
    while (!walk.isDone()) {
        if (USelection* position = walk.next()) {
            stream.WriteTag('posn', "-- Selection Data --");
            position->WriteObject(stream);
        }
    }
}

void CCrossfeedControl::Initialize()
{
    CFuelSubsystem::Initialize();
    AnnounceOwn(crossfeedAnnouncer, 'xfed');
}

void CCrossfeedControl::AddPosition(USelection* position) { fuel_lists::appendOwned(positions, position, "posList"); }

USelection* CCrossfeedControl::FindPosition(STag tag) const
{
    USelectionIter walk(positions);
    while (!walk.isDone()) {
        USelection* position = walk.next();
        // The first position with the tag wins; a later duplicate cannot be selected by it.
        if (position && position->GetTag() == tag) return position;
    }
    return nullptr;
}

USelection* CCrossfeedControl::CurrentPosition() const
{
    // The position is worked out from the valves and not remembered, so valves moved by other
    // means show up here. If one position wants units 1 and 2 open and another wants both closed,
    // then 1 open and 2 closed matches neither and gives null. When several match, the first in
    // the list is taken, so a position without actions hides those after it.
    USelectionIter walk(positions);
    while (!walk.isDone()) {
        USelection* position = walk.next();
        if (position && position->Matches(fuelManager)) return position;
    }
    return nullptr;
}

void CCrossfeedControl::Select(STag tag)
{
    USelection* position = FindPosition(tag);
    // An unknown tag changes neither valves nor announcer.
    if (!position) return;
    position->Apply(fuelManager);
    // The announcer gets the status of the chosen position, not a reading of the valves, and here
    // it is updated by a selection only.
    if (crossfeedAnnouncer) crossfeedAnnouncer->SetValue(position->GetStatus());
}

STag CCrossfeedControl::GetCurrentTag() const
{
    const USelection* position = CurrentPosition();
    return position ? position->GetTag() : STag();
}

int CCrossfeedControl::ReceiveMessage(int32_t messageId, int32_t group, EventMessage* message)
{
    if (!message) return 0;
    const int32_t unit = message->GetUser(EventMessage::UNIT);
    const int32_t engine = message->GetUser(EventMessage::ENGINE);
    // Unlike the fuel computer, the selector also filters by engine number; 0 is the wildcard in
    // both fields.
    if ((unit != 0 && unit != unitNumber) || (engine != 0 && engine != engineNumber)) return 0;
    if (!IsOwnRequest(messageId, group, *message)) return CFuelSubsystem::ReceiveMessage(messageId, group, message);
    if (messageId == 'getd') {
        // The tag's code travels as an integer in both directions. When no position matches the
        // valves, the code of a default STag is sent.
        message->SetInt(static_cast<int32_t>(GetCurrentTag().getCode()), this);
        return 1;
    }
    int32_t code = 0;
    message->GetInt(code);
    Select(STag(static_cast<uint32_t>(code)));
    // The request counts as handled even when Select finds no such tag.
    return 1;
}

// ---------------------------------------------------------------- CFuelImbalance

CFuelImbalance::CFuelImbalance()
    : CFuelSubsystem('fimb')
{
    hardwareType = HW::OTHER;
}

CFuelImbalance::~CFuelImbalance() { DropOwnAnnouncer(imbalanceAnnouncer); }

CFuelImbalance& CFuelImbalance::operator=(const CFuelImbalance& other)
{
    if (this == &other) return *this;
    CFuelSubsystem::operator=(other);
    maxMoment = other.maxMoment;
    // The countdown is copied too, so the copy's next check falls due after the same remaining
    // time.
    checkTimer = other.checkTimer;
    ReplaceAnnouncer(imbalanceAnnouncer, other.imbalanceAnnouncer);
    return *this;
}

CSubsystem* CFuelImbalance::Clone()
{
    auto* copy = new CFuelImbalance;
    *copy = *this;
    return copy;
}

int CFuelImbalance::ReadTag(STag tagRead, CStream& stream)
{
    if (tagRead.getCode() != 'mass') return CFuelSubsystem::ReadTag(tagRead, stream);
    stream.ReadDouble(maxMoment);
    return kTagHandled;
}

void CFuelImbalance::WriteTags(CStream& stream)
{
    CFuelSubsystem::WriteTags(stream);
    // Written as a negation so that a NaN limit is left out as well; a test for maxMoment <= 0.0
    // would let it through.
    if (!isVehicleStream(stream) || !(maxMoment > 0.0)) return;
    stream.WriteTag('mass', "-- Max Mass Moment (slug-ft.sq) --");
    stream.WriteDouble(maxMoment);
}

void CFuelImbalance::Initialize()
{
    CFuelSubsystem::Initialize();
    AnnounceOwn(imbalanceAnnouncer, 'fimb');
}

void CFuelImbalance::Update(double dt)
{
    CFuelSubsystem::Update(dt);
    checkTimer -= static_cast<float>(dt);
    if (checkTimer >= 0.0f) return;
    // Adding the interval instead of restarting it carries the overshoot over: 0.02 left and a dt
    // of 0.05 give -0.03, so the next wait is 0.03 shorter and the average rate holds. There is at
    // most one check per call; after a dt longer than the interval the timer can stay negative,
    // and the following calls check again until it has caught up.
    checkTimer += kCheckInterval;
    // Tested after the timer has moved on, so the rhythm is kept without a manager; the announcer
    // then holds its last value.
    if (!fuelManager) return;
    double mass = 0.0;
    SVector moment;
    SVector inertia;
    fuelManager->GetMassProperties(mass, moment, inertia);
    // The sign is dropped, so a moment to either side counts, and the limit itself is still
    // accepted: with a limit of 500, -600 announces 1 and 500 announces 0. The mass, the inertia
    // and the other moment components are not used.
    if (imbalanceAnnouncer) imbalanceAnnouncer->SetValue(std::fabs(moment.x) > maxMoment ? 1 : 0);
}

int CFuelImbalance::ReceiveMessage(int32_t messageId, int32_t group, EventMessage* message)
{
    if (!message) return 0;
    const int32_t unit = message->GetUser(EventMessage::UNIT);
    if (unit != 0 && unit != unitNumber) return 0;
    // There is nothing to set here, so a 'setd' goes to the base class along with messages meant
    // for others.
    if (messageId != 'getd' || !IsOwnRequest(messageId, group, *message))
        return CFuelSubsystem::ReceiveMessage(messageId, group, message);
    // Taken, without a value.
    message->SetReceiver(this);
    return 1;
}
