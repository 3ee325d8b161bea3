/*
 * Runs the flap handle and flaps, the flap gauge and the high-lift devices. In both controls a
 * command is clamped to the table, published and stored as the commanded index, and UpdateState
 * copies it to the actual index while there is power. Update then moves the indication toward the
 * table value of the actual index. The gauge finds its flap control with a broadcast in Connect
 * and afterwards reads the angle through the pointer it kept.
 */
#include "systems/controls/flap_control.h"

#include <algorithm>
#include <cstdio>

#include "foundation/errors/vrk_exception.h"
#include "foundation/math/math_util.h"
#include "foundation/streams/tagged_stream.h"
#include "foundation/text/message_lookup.h"
#include "platform/assertion.h"
#include "sim/vehicle/vehicle.h"
#include "systems/controls/control_support.h"

namespace {

// One knot is taken as 1.689 feet per second, so 168.9 ft/s comes to about 100 knots.
constexpr double kFeetPerSecondToKnots = 1.0 / 1.689;

// These overloads let the table templates below choose the integer or real stream call by element
// type.
void readTableValue(CStream& stream, int32_t& value) { stream.ReadInt(value); }
void readTableValue(CStream& stream, double& value) { stream.ReadDouble(value); }
void writeTableValue(CStream& stream, int32_t value) { stream.WriteInt(value); }
void writeTableValue(CStream& stream, double value) { stream.WriteDouble(value); }

// A table item: a count, then that many values. A count that cannot be a
// table's leaves it absent, and its values are passed over.
template <class T> void readControlTable(CStream& stream, std::vector<T>& table)
{
    int32_t count = 0;
    stream.ReadInt(count);
    // Cleared before the count is checked, so a rejected count leaves no entries from an earlier
    // read.
    table.clear();
    if (count <= 0 || count > kMaxControlTable) {
        platform::checkFailed("size", ZAV_SOURCE_FILE, __LINE__);
        stream.SkipValue();
        return;
    }
    table.resize(static_cast<size_t>(count));
    for (T& value : table) readTableValue(stream, value);
}

template <class T> void writeControlTable(CStream& stream, uint32_t item, const char* comment, const std::vector<T>& table)
{
    // An empty table writes no tag at all; a written count of 0 would be rejected when read back.
    if (table.empty()) return;
    stream.WriteTag(item, comment);
    stream.WriteInt(static_cast<int32_t>(table.size()));
    for (T value : table) writeTableValue(stream, value);
}

} // namespace

// ---------------------------------------------------------------- CFlapControl

CFlapControl::CFlapControl()
    : CDependent(STag(kSignature))
{
    hardwareType = HW::SWITCH;
    // The handle's moves are published.
    quietState = 0;
}

int CFlapControl::ReadTag(STag tag, CStream& stream)
{
    switch (tag.getCode()) {
    case 'flpP': readControlTable(stream, flapDetents); return kTagHandled;
    case 'flpS': readControlTable(stream, flapDamageSpeeds); return kTagHandled;
    case 'flod': stream.ReadDouble(flapLoad); return kTagHandled;
    case 'dump': stream.ReadInt(dumpIndex); return kTagHandled;
    default: return CDependent::ReadTag(tag, stream);
    }
}

void CFlapControl::WriteTags(CStream& stream)
{
    CDependent::WriteTags(stream);
    // The items below go into vehicle streams only; other streams get just what the base class
    // writes.
    if (stream.GetStreamTag().getCode() != kVehicleStream) return;
    writeControlTable(stream, 'flpP', "-- Flap Detents Array --", flapDetents);
    writeControlTable(stream, 'flpS', "-- Flap Damage Speeds Array (kts) --", flapDamageSpeeds);
    if (flapLoad != 0.0) {
        stream.WriteTag('flod', "-- Flap Circuit Load (amps) --");
        stream.WriteDouble(flapLoad);
    }
    if (dumpIndex >= 1) {
        stream.WriteTag('dump', "-- Dump Index --");
        stream.WriteInt(dumpIndex);
    }
}

int CFlapControl::EndRead()
{
    // The result is not used, so reading goes on without a table and the control then has its
    // single detent at 0 degrees.
    CheckOnce(!flapDetents.empty(), "flapDetents", ZAV_SOURCE_FILE, __LINE__);
    return CDependent::EndRead();
}

int32_t CFlapControl::GetDetentCount() const
{
    // The count is at least 1, so the last index, count - 1, cannot become negative.
    return flapDetents.empty() ? 1 : static_cast<int32_t>(flapDetents.size());
}

int32_t CFlapControl::GetDetentAngle(int32_t detent) const
{
    if (detent < 0 || detent >= static_cast<int32_t>(flapDetents.size())) return 0;
    return flapDetents[static_cast<size_t>(detent)];
}

double CFlapControl::GetFraction()
{
    // The last detent stands for full travel: with detents 0, 10, 20 and 40 an indication of 10
    // gives 0.25. A last detent of 0 degrees gives 0 instead of a division by zero.
    const int32_t last = GetDetentAngle(GetDetentCount() - 1);
    return last != 0 ? indication / last : 0.0;
}

void CFlapControl::SetDetent(int32_t detent)
{
    int32_t upper = GetDetentCount() - 1;
    // A closed gate stops the handle one detent short of the dump index: with an index of 4 it
    // reaches 3 at most. An index of 0 means there is no gate.
    if (gateClosed && dumpIndex > 0) upper = dumpIndex - 1;
    const int32_t selected = std::clamp(detent, 0, std::max(upper, 0));
    // Published as a real, as the panels that show the handle expect.
    double published = commandedDetent;
    SendChange(&published, static_cast<double>(selected));
    // The new detent is stored before UpdateState runs, because UpdateState copies it to the
    // actual detent.
    commandedDetent = selected;
    UpdateState();
}

void CFlapControl::UpdateState()
{
    CDependent::UpdateState();
    // Without power the actual detent keeps its old value. The handle's place is not lost: the
    // next UpdateState with power takes it over.
    if (IsOn()) actualDetent = commandedDetent;
}

void CFlapControl::OpenGate()
{
    // The gate opens only from the detent just before it: a dump index of 4 needs the handle at 3.
    // With an index of 0 nothing happens, as the handle is never at -1.
    if (dumpIndex != commandedDetent + 1) return;
    // The gate has to be open before SetDetent runs, or the clamp there would hold the handle one
    // detent short.
    gateClosed = 0;
    SetDetent(dumpIndex);
}

// Closing the gate also moves the handle, from whatever detent it is in, to the one before the
// dump index, or to 0 without such an index.
void CFlapControl::CloseGate()
{
    gateClosed = 1;
    // A dump index from a situation is not limited until the next Connect.
    SetDetent(dumpIndex > 0 ? dumpIndex - 1 : 0);
}

void CFlapControl::Update(double dt)
{
    const double target = GetDetentAngle(actualDetent);
    // The move comes before the load, so the load goes by where the flaps stand after this step
    // and drops as soon as they are at the target.
    RateLimitWithFloor(target, lagRate, &indication, dt);
    SetLoad(indication != target ? flapLoad : 0.0);
    // The speed table may be shorter than the detent table; detents beyond its end have no limit.
    if (actualDetent >= static_cast<int32_t>(flapDamageSpeeds.size()) || !owner) return;
    const int32_t limit = flapDamageSpeeds[static_cast<size_t>(actualDetent)];
    const double indicated = owner->TrueToIndicated(owner->GetBodyAirVelocity().z);
    const int32_t knots = TruncateToInt32(indicated * kFeetPerSecondToKnots);
    // An entry below 1 also means no limit. Since the speed was cut to whole knots, a limit of 180
    // is passed at 181 and not at 180.9.
    if (limit < 1 || knots <= limit) return;
    char text[128];
    std::snprintf(text, sizeof text, lookupFormat("Exceeded Maximum Airspeed (%d) for this flap position"), limit);
    postControlEvent(*this, text, 3, 'fSpd');
}

void CFlapControl::Connect()
{
    CDependent::Connect();
    associateWithAirplane(*this, this);
    // With four detents a dump index of 7 becomes 3 and a negative one 0. Without a detent table
    // it becomes 0, which leaves the control without a gate.
    dumpIndex = std::clamp(dumpIndex, 0, GetDetentCount() - 1);
}

CSubsystem* CFlapControl::Clone()
{
    auto* copy = new CFlapControl;
    // The cast selects the assignment of the base class, so the members of this class are copied
    // one by one below. A new member needs its own line, or clones start with its default.
    static_cast<CDependent&>(*copy) = *this;
    copy->commandedDetent = commandedDetent;
    copy->actualDetent = actualDetent;
    copy->flapDetents = flapDetents;
    copy->flapDamageSpeeds = flapDamageSpeeds;
    copy->flapLoad = flapLoad;
    copy->dumpIndex = dumpIndex;
    copy->gateClosed = gateClosed;
    return copy;
}

int CFlapControl::ReceiveMessage(int32_t messageId, int32_t group, EventMessage* message)
{
    if (!message || !isAddressedTo(*this, group, *message))
        return CDependent::ReceiveMessage(messageId, group, message);
    // With 'angl' a 'getd' answers the angle the flaps have reached, without it the detent of the
    // handle. The angle can only be read: a 'setd' for it goes on to the base class.
    const bool angle = message->GetUser(EventMessage::DATATAG) == 'angl';
    if (messageId == 'getd') {
        if (angle) message->SetReal(indication, this);
        else message->SetInt(commandedDetent, this);
        return 1;
    }
    if (messageId == 'setd' && !angle) {
        SetDetent(TruncateToInt32(messageNumber(*message)));
        return 1;
    }
    return CDependent::ReceiveMessage(messageId, group, message);
}

// ---------------------------------------------------------------- CFlapGage

CFlapGage::CFlapGage()
    : CDependent(STag(kSignature))
{
    hardwareType = HW::GAUGE;
}

void CFlapGage::Connect()
{
    CDependent::Connect();
    // Cleared first, so a search that fails leaves null, which Update checks, and not the partner
    // of an earlier Connect.
    flapControl = nullptr;
    EventMessage ask(this);
    // The flap control compares this field with its own hardware type and would not answer the
    // question without it.
    ask.SetUser(EventMessage::HARDWARE, HW::SWITCH);
    ask.Broadcast('getd', static_cast<int32_t>(CFlapControl::kSignature), 0);
    if (ask.WasProcessed()) flapControl = dynamic_cast<CFlapControl*>(ask.GetReceiver());
    // With a log the miss is written there and the check is skipped. The check is reached without
    // a log, or when something other than a CFlapControl answered, in which case the cast gave
    // null.
    if (!ask.WasProcessed() && logUnanswered(*this, "FlapControl", &ask)) return;
    CheckOnce(flapControl != nullptr, "cFlap", ZAV_SOURCE_FILE, __LINE__);
}

void CFlapGage::Update(double dt)
{
    // Unpowered, the needle stays where it is.
    if (!IsOn() || !flapControl) return;
    // The needle heads for whole degrees: flaps at 12.7 are shown as 12.
    const double shown = TruncateToInt32(flapControl->GetAngle());
    FirstOrderLag(shown, lagRate, &indication, dt);
}

CSubsystem* CFlapGage::Clone()
{
    auto* copy = new CFlapGage;
    static_cast<CDependent&>(*copy) = *this;
    // The clone refers to the same flap control as the original until its own Connect looks for
    // one.
    copy->flapControl = flapControl;
    return copy;
}

int CFlapGage::ReceiveMessage(int32_t messageId, int32_t group, EventMessage* message)
{
    if (message && messageId == 'getd' && isAddressedTo(*this, group, *message)) {
        message->SetReal(indication, this);
        return 1;
    }
    return CDependent::ReceiveMessage(messageId, group, message);
}

// ---------------------------------------------------------------- CHighLiftControl

CHighLiftControl::CHighLiftControl()
    : CDependent(STag(kSignature))
{
    hardwareType = HW::HILIFT;
}

int CHighLiftControl::ReadTag(STag tag, CStream& stream)
{
    if (tag == 'hldP') {
        readControlTable(stream, positions);
        return kTagHandled;
    }
    return CDependent::ReadTag(tag, stream);
}

void CHighLiftControl::WriteTags(CStream& stream)
{
    CDependent::WriteTags(stream);
    if (stream.GetStreamTag().getCode() != kVehicleStream) return;
    writeControlTable(stream, 'hldP', "-- Hilift Device positions array --", positions);
}

int CHighLiftControl::EndRead()
{
    CheckOnce(!positions.empty(), "positions", ZAV_SOURCE_FILE, __LINE__);
    return CDependent::EndRead();
}

int32_t CHighLiftControl::GetPositionCount() const
{
    return positions.empty() ? 1 : static_cast<int32_t>(positions.size());
}

void CHighLiftControl::SetPosition(int32_t position)
{
    // With three positions a request for 5 selects 2 and one for -1 selects 0, so Extend and
    // Retract need no end checks of their own.
    const int32_t selected = std::clamp(position, 0, GetPositionCount() - 1);
    double published = commandedPosition;
    SendChange(&published, static_cast<double>(selected));
    commandedPosition = selected;
    UpdateState();
}

void CHighLiftControl::UpdateState()
{
    CDependent::UpdateState();
    // As with the flaps, the device follows the commanded position only while there is power.
    if (IsOn()) actualPosition = commandedPosition;
}

void CHighLiftControl::Cycle()
{
    // The direction is turned before the step is taken. With three positions, starting at 0,
    // repeated calls give 1, 2, 1, 0, 1. With a single position the step is always a Retract from
    // 0, which SetPosition clamps back to 0.
    if (direction == -1 && commandedPosition - 1 < 0) direction = 1;
    if (direction == 1 && commandedPosition + 1 >= GetPositionCount()) direction = -1;
    if (direction == -1) Retract();
    else Extend();
}

void CHighLiftControl::Update(double dt)
{
    // The test matters for an empty table, where position 0 has no entry and the target is 0.
    const double target = actualPosition < static_cast<int32_t>(positions.size())
                              ? positions[static_cast<size_t>(actualPosition)]
                              : 0.0;
    RateLimitWithFloor(target, lagRate, &indication, dt);
}

void CHighLiftControl::Connect()
{
    CDependent::Connect();
    associateWithAirplane(*this, this);
}

CSubsystem* CHighLiftControl::Clone()
{
    auto* copy = new CHighLiftControl;
    static_cast<CDependent&>(*copy) = *this;
    copy->commandedPosition = commandedPosition;
    copy->actualPosition = actualPosition;
    copy->positions = positions;
    // The direction goes along so that the clone's next Cycle steps the same way as the
    // original's.
    copy->direction = direction;
    return copy;
}

int CHighLiftControl::ReceiveMessage(int32_t messageId, int32_t group, EventMessage* message)
{
    if (!message || !isAddressedTo(*this, group, *message))
        return CDependent::ReceiveMessage(messageId, group, message);
    // The answer is the commanded position, which can differ from the actual one while there is no
    // power.
    if (messageId == 'getd') {
        message->SetInt(commandedPosition, this);
        return 1;
    }
    if (messageId == 'setd') {
        SetPosition(TruncateToInt32(messageNumber(*message)));
        return 1;
    }
    return CDependent::ReceiveMessage(messageId, group, message);
}
