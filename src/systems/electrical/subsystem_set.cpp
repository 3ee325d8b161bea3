/*
 * Keeps a selected position in a list of stored messages that name other subsystems. Tags from the
 * vehicle file build the list; Connect then contacts the members and settles the first position,
 * so it has to run after reading. Later positions come from 'setd' messages or from a pending
 * position that Update applies after a delay, and they end in the virtual SetIndex. CSwitchSet
 * overrides it to send on and off values, while CIndicatorSet asks the selected member for its
 * value in each Update. Inside, the index is 1-based, with 0 for no selection.
 */
#include "systems/electrical/subsystem_set.h"

#include <new>

#include "foundation/errors/vrk_exception.h"
#include "foundation/math/math_util.h"
#include "foundation/streams/tagged_stream.h"
#include "platform/assertion.h"
#include "sim/vehicle/vehicle.h"

namespace {

// Updates between a 'setd' of the index and its pending position.
constexpr int32_t kPendingUpdates = 5;

} // namespace

// ---------------------------------------------------------------- CSubsystemSet

CSubsystemSet::CSubsystemSet(STag signature)
    : CDependent(signature)
{
}

CSubsystemSet::~CSubsystemSet() { delete emList; }

// Takes ownership of the message: one that finds no list to join is deleted here, so the caller
// must not delete it again.
void CSubsystemSet::AddMessage(EventMessage* message)
{
    if (!message) return;
    if (!emList) emList = new (std::nothrow) EventMessageList;
    if (!VRK_CHECK(emList)) {
        delete message;
        return;
    }
    emList->add(message);
}

const EventMessage* CSubsystemSet::GetMessage(int32_t position) const
{
    if (!emList || position < 1 || position > emList->count()) return nullptr;
    return emList->at(static_cast<uint16_t>(position));
}

void CSubsystemSet::SetIndex(int32_t external)
{
    // Widened to 64 bits so that adding 1 to the largest int cannot overflow. With three members
    // and zero-based numbers, 2 becomes 3, 5 becomes 6 and is cut to 3, and -1 becomes 0, which
    // selects nothing.
    int64_t i = zeroBased ? int64_t{external} + 1 : external;
    if (i < 0) i = 0;
    if (i > GetCount()) i = GetCount();
    index = static_cast<int32_t>(i);
}

int32_t CSubsystemSet::GetIndex() const { return zeroBased ? index - 1 : index; }

int32_t CSubsystemSet::GetCount() const { return emList ? emList->count() : 0; }

void CSubsystemSet::Next()
{
    const int32_t count = GetCount();
    if (count == 0) return;
    // Wraps from the last member to the first; no selection also leads to 1. The result is turned
    // back into external numbering because SetIndex adds the 1 again.
    const int32_t i = index >= count ? 1 : index + 1;
    SetIndex(zeroBased ? i - 1 : i);
}

void CSubsystemSet::Previous()
{
    const int32_t count = GetCount();
    if (count == 0) return;
    const int32_t i = index <= 1 ? count : index - 1;
    SetIndex(zeroBased ? i - 1 : i);
}

void CSubsystemSet::Toggle() { SetIndex(index < 1 ? 1 : 0); }

int CSubsystemSet::ReadTag(STag tag, CStream& stream)
{
    switch (tag.getCode()) {
    case 'andx':
        // Stored as the internal 1-based index, neither converted nor clamped; Connect brings it
        // into range through SetIndex once the list is complete.
        stream.ReadInt(index);
        savedIndexRead = true;
        return kTagHandled;
    case 'dflt':
        stream.ReadInt(defaultIndex);
        return kTagHandled;
    case 'smsg': {
        // The message joins the list only once read whole: one cut off
        // mid-read is freed here, as nothing else holds it yet.
        EventMessage* message = nullptr;
        try {
            ReadMessage(stream, &message);
        } catch (...) {
            delete message;
            throw;
        }
        AddMessage(message);
        return kTagHandled;
    }
    case 'zero':
        zeroBased = 1;
        return kTagHandled;
    default:
        return CDependent::ReadTag(tag, stream);
    }
}

// Of this class's data a situation stream gets only the current position, a vehicle stream the
// member list and the settings, and other streams nothing.
void CSubsystemSet::WriteTags(CStream& stream)
{
    CDependent::WriteTags(stream);
    const uint32_t kind = stream.GetStreamTag().getCode();
    if (kind == kSituationStream) {
        if (index > 0) {
            stream.WriteTag('andx', "-- Active System --");
            stream.WriteInt(index);
        }
        return;
    }
    if (kind != kVehicleStream) return;
    for (uint16_t i = 1; emList && i <= emList->count(); ++i) {
        EventMessage* message = emList->at(i);
        if (!message) continue;
        stream.WriteTag('smsg', "-- Subsystem Message Data --");
        WriteMessage(stream, &message);
    }
    if (zeroBased) stream.WriteTag('zero', "-- Enable Zero Based Indexing --");
    if (defaultIndex >= 1) {
        stream.WriteTag('dflt', "-- Default switch position Index --");
        stream.WriteInt(defaultIndex);
    }
}

// The members are contacted before a position is set because a CSwitchSet sends only to messages
// that have a receiver. A member that does not answer is reported but stays in the list, so the
// positions keep their numbers.
void CSubsystemSet::Connect()
{
    CDependent::Connect();
    const int32_t count = GetCount();
    for (int32_t i = 1; i <= count; ++i) {
        EventMessage* em = emList->at(static_cast<uint16_t>(i));
        if (!em) continue;
        em->Broadcast('refr', em->GetGroup(), em->GetSystem());
        if (em->WasHandled()) continue;
        if (GetLogFilePointer()) {
            Log("\nUnable to contact Subsystem\n");
            PrintInfo();
            Log("Subsystem Info\n");
            PrintMessage(em);
        } else {
            platform::checkFailed("em->WasHandled()", ZAV_SOURCE_FILE, __LINE__);
        }
    }
    // A position saved in the situation was read before the vehicle
    // initializes: it wins over the default.
    const int32_t saved = index;
    const bool restore = savedIndexRead;
    savedIndexRead = false;
    // Steps through the positions so that a CSwitchSet, which sends only when its index changes,
    // passes values to its members before the final position is set.
    for (int32_t i = 1; i <= count; ++i) SetIndex(i);
    // The saved value is internal and must be made external first: a zero-based 3 goes in as 2 and
    // ends as 3 again. The default is already external.
    if (restore) SetIndex(zeroBased ? saved - 1 : saved);
    else SetIndex(defaultIndex);
}

// Starting from a countdown of 0, a pending position takes effect on the sixth update: the first
// sets the countdown to 5, the next five bring it to 0, and the position is then set and
// published. A pending position of 0 or less means there is none.
void CSubsystemSet::Update(double)
{
    if (pendingIndex <= 0) return;
    if (countdown == 0) {
        countdown = kPendingUpdates;
        return;
    }
    if (--countdown > 0) return;
    SetIndex(pendingIndex);
    pendingIndex = 0;
    PublishIndex();
}

void CSubsystemSet::PublishIndex()
{
    // The change goes out as a copy, so msgInfo keeps its own data. Without msgInfo nothing is
    // published.
    if (!msgInfo) return;
    EventMessage change(*msgInfo);
    change.SetSender(this);
    change.SetUser(EventMessage::DATATAG, 'indx');
    change.SetInt(GetIndex());
    change.Broadcast('chan', change.GetGroup(), change.GetSystem());
}

bool CSubsystemSet::IsAddressed(int32_t group, const EventMessage& message) const
{
    // Unit 0 in a message matches any unit number; group and hardware type must match exactly.
    const int32_t unit = message.GetUser(EventMessage::UNIT);
    return (unit == 0 || unit == unitNumber) && group == static_cast<int32_t>(unitId.getCode()) &&
        message.GetUser(EventMessage::HARDWARE) == hardwareType;
}

int CSubsystemSet::ReceiveMessage(int32_t messageId, int32_t group, EventMessage* message)
{
    if (!message || !IsAddressed(group, *message)) return 0;
    const int32_t datum = message->GetUser(EventMessage::DATATAG);
    if (messageId == 'getd' && datum == 'indx') {
        message->SetInt(GetIndex(), this);
        return 1;
    }
    if (messageId == 'setd') {
        switch (datum) {
        case 'decr': Previous(); return 1;
        case 'incr': Next(); return 1;
        // The new position is set and published at once. The SWITCH field then names the position
        // to follow after the delay, in external numbering; 0 there drops one still waiting.
        case 'indx': {
            int32_t external = 0;
            message->GetInt(external);
            SetIndex(external);
            PublishIndex();
            pendingIndex = message->GetUser(EventMessage::SWITCH);
            return 1;
        }
        default: break;
        }
    }
    return CDependent::ReceiveMessage(messageId, group, message);
}

void CSubsystemSet::CopySetInto(CSubsystemSet& copy) const
{
    // Assigns only the CDependent part. The index is then written directly and not through
    // SetIndex, so copying switches no members.
    static_cast<CDependent&>(copy) = *this;
    copy.index = index;
    copy.zeroBased = zeroBased;
    copy.defaultIndex = defaultIndex;
    copy.countdown = countdown;
    // The old list goes first, so that copying onto a set that already has members does not append
    // to them.
    delete copy.emList;
    copy.emList = nullptr;
    for (uint16_t i = 1; emList && i <= emList->count(); ++i) {
        EventMessage* message = nullptr;
        copy.CopyMessage(&message, emList->at(i));
        copy.AddMessage(message);
    }
}

CSubsystem* CSubsystemSet::Clone()
{
    platform::checkFailed("0", ZAV_SOURCE_FILE, __LINE__);
    auto* copy = dynamic_cast<CSubsystemSet*>(CreateSubsystem(id));
    if (copy) CopySetInto(*copy);
    return copy;
}

// ---------------------------------------------------------------- CSwitchSet

CSwitchSet::CSwitchSet()
    : CSubsystemSet(STag(kSignature))
{
    hardwareType = HW::SWITCH;
    hardwareState = 0;
    quietState = 0;
}

void CSwitchSet::SetIndex(int32_t external)
{
    const int32_t before = index;
    CSubsystemSet::SetIndex(external);
    if (index == before) return;
    for (uint16_t i = 1; emList && i <= emList->count(); ++i) {
        EventMessage* member = emList->at(i);
        if (!member) continue;
        // Synchronized members all go on for an external position above 0 and off otherwise.
        // Without sync, a move from 3 to 1 sends member 1 the on value before member 3 gets the
        // off value, since the list is walked upwards.
        const bool on = sync ? external > 0 : i == index;
        member->SetInt(on ? onValue : offValue);
        if (member->GetReceiver()) member->Send('setd');
    }
}

int CSwitchSet::ReadTag(STag tag, CStream& stream)
{
    switch (tag.getCode()) {
    case 'ssOn': stream.ReadInt(onValue); return kTagHandled;
    case 'ssOf': stream.ReadInt(offValue); return kTagHandled;
    case 'sync': sync = 1; return kTagHandled;
    default: return CSubsystemSet::ReadTag(tag, stream);
    }
}

void CSwitchSet::WriteTags(CStream& stream)
{
    CSubsystemSet::WriteTags(stream);
    if (stream.GetStreamTag().getCode() != kVehicleStream) return;
    if (sync) stream.WriteTag('sync', "-- Sync Switch States --");
    // The values a file gave are written back, so a saved vehicle keeps them.
    if (onValue != 1) {
        stream.WriteTag('ssOn', "-- Switch On Value --");
        stream.WriteInt(onValue);
    }
    if (offValue != 0) {
        stream.WriteTag('ssOf', "-- Switch Off Value --");
        stream.WriteInt(offValue);
    }
}

CSubsystem* CSwitchSet::Clone()
{
    auto* copy = new CSwitchSet;
    CopySetInto(*copy);
    copy->sync = sync;
    copy->onValue = onValue;
    copy->offValue = offValue;
    return copy;
}

// ---------------------------------------------------------------- CIndicatorSet

CIndicatorSet::CIndicatorSet()
    : CSubsystemSet(STag(kSignature))
{
    hardwareType = HW::GAUGE;
}

// Asks the selected member directly if its message already has a receiver, and by broadcast if
// not. A real answer is preferred to a whole one; no selection or no usable answer gives 0.
double CIndicatorSet::GetSelectedValue()
{
    if (!CheckOnce(emList != nullptr, "emList", ZAV_SOURCE_FILE, __LINE__)) return 0.0;
    if (index < 1 || index > GetCount()) return 0.0;
    EventMessage* msg = emList->at(static_cast<uint16_t>(index));
    if (!VRK_CHECK(msg)) return 0.0;
    if (msg->GetReceiver()) msg->Send('getd');
    else msg->Broadcast('getd');
    if (!CheckOnce(msg->WasProcessed(), "msg->WasProcessed()", ZAV_SOURCE_FILE, __LINE__)) return 0.0;
    double value = 0.0;
    if (msg->GetReal(value)) return value;
    int32_t whole = 0;
    if (msg->GetInt(whole)) return whole;
    return 0.0;
}

int CIndicatorSet::ReadTag(STag tag, CStream& stream)
{
    if (tag == 'scal') {
        stream.ReadFloat(scale);
        return kTagHandled;
    }
    return CSubsystemSet::ReadTag(tag, stream);
}

void CIndicatorSet::WriteTags(CStream& stream)
{
    CSubsystemSet::WriteTags(stream);
    if (stream.GetStreamTag().getCode() != kVehicleStream || scale == 1.0f) return;
    stream.WriteTag('scal', "-- Alternate Indication Scale --");
    stream.WriteFloat(scale);
}

void CIndicatorSet::Update(double dt)
{
    // The base update goes first, so that a pending position applied in it already decides which
    // member is read here. With nothing selected the indication lags towards 0.
    CSubsystemSet::Update(dt);
    FirstOrderLag(GetSelectedValue(), lagRate, &indication, dt);
}

int CIndicatorSet::ReceiveMessage(int32_t messageId, int32_t group, EventMessage* message)
{
    if (message && IsAddressed(group, *message)) {
        const int32_t datum = message->GetUser(EventMessage::DATATAG);
        if (messageId == 'getd' && datum == 'indn') {
            message->SetReal(indication, this);
            return 1;
        }
        if (messageId == 'getd' && datum == 'scld') {
            message->SetReal(GetScaledIndication(), this);
            return 1;
        }
        if (messageId == 'setd' && datum == 'scal') {
            double real = 0.0;
            int32_t whole = 0;
            if (message->GetReal(real)) scale = static_cast<float>(real);
            else if (message->GetInt(whole)) scale = static_cast<float>(whole);
            return 1;
        }
    }
    return CSubsystemSet::ReceiveMessage(messageId, group, message);
}

CSubsystem* CIndicatorSet::Clone()
{
    auto* copy = new CIndicatorSet;
    CopySetInto(*copy);
    copy->scale = scale;
    return copy;
}
