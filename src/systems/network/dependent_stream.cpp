// Reading and writing dependents and their wires.
#include <cstring>
#include <memory>
#include <string>

#include "foundation/errors/vrk_exception.h"
#include "foundation/streams/tagged_stream.h"
#include "foundation/text/vrk_str.h"
#include "platform/assertion.h"
#include "scenery/objects/world_object.h"
#include "sim/vehicle/vehicle.h"
#include "systems/network/dependent.h"

// Turns the tagged items of a stream into a dependent's settings and writes them back. The kind of
// stream decides what is exchanged: a situation gets just the switch position from the dependent,
// a vehicle its electrical values, hardware type, wires, gate and announcements. Items come in one
// at a time through ReadTag, so the order matters where one sets a default for another: 'bgno'
// arms the flag below, 'st8t' clears it, and 'hwId' consults it. Wires have two forms, a short
// line and a nested object, and one table ties the short form's tags to hardware types in both
// directions.
int32_t gDependentPendingDefault = 0;

namespace {

// The wire items: each names the hardware type of the independent its line
// names.
struct SDependentWireTag {
    uint32_t tag;
    HardwareType hardware;
};
// Each tag and each hardware type stands in one row, which makes the two lookups below inverses of
// each other. A duplicate hardware type would be written under the first matching tag.
constexpr SDependentWireTag kDependentWireTags[] = {{'eBus', HW::BUS}, {'swch', HW::SWITCH}, {'lite', HW::LIGHT},
    {'fuse', HW::FUSE}, {'bool', HW::STATE}, {'batt', HW::BATTERY}, {'altr', HW::ALTERNATOR},
    {'annr', HW::ANNUNCIATOR}, {'genr', HW::GENERATOR}, {'cntr', HW::CONTACTOR}, {'flsh', HW::FLASHER},
    {'nvrt', HW::INVERTER}};

// Null tells ReadTag that the item is no short wire line, and it goes on to its switch. The result
// points into the static table and is not to be freed.
const SDependentWireTag* dependentWireTagOf(uint32_t tag)
{
    for (const SDependentWireTag& entry : kDependentWireTags) {
        if (entry.tag == tag) return &entry;
    }
    return nullptr;
}

// Null means the hardware type has no short form; WriteWire then uses the nested object.
const SDependentWireTag* dependentWireTagFor(HardwareType hardware)
{
    for (const SDependentWireTag& entry : kDependentWireTags) {
        if (entry.hardware == hardware) return &entry;
    }
    return nullptr;
}

bool isSituationStream(const CStream& stream) { return stream.GetStreamTag().getCode() == kSituationStream; }

} // namespace

// ---------------------------------------------------------------- CWireInfo

CWireInfo::CWireInfo(STag independent, HardwareType hardware, int32_t isInverted, int32_t isPassive)
    : independentTag(independent)
    , independentHardware(hardware)
    , inverted(isInverted)
    , passive(isPassive)
{
}

int CWireInfo::ReadTag(STag tag, CStream& stream)
{
    switch (tag.getCode()) {
    case 'wrId':
        stream.ReadTagValue(independentTag);
        return kTagHandled;
    case 'wrHw': {
        VRKStr name;
        stream.ReadString(name);
        independentHardware = hardwareTypeFromName(name.getText());
        return kTagHandled;
    }
    default:
        return CStreamableObject::ReadTag(tag, stream);
    }
}

void CWireInfo::WriteTags(CStream& stream)
{
    CStreamableObject::WriteTags(stream);
    if (stream.GetStreamTag().getCode() != kVehicleStream) return;
    // A zero tag and an unknown hardware type are left out, so a wire read back keeps its initial
    // values for them.
    if (independentTag != 0) {
        stream.WriteTag('wrId', "-- Tag of Independent System --");
        stream.WriteTagValue(independentTag);
    }
    const char* name = hardwareTypeName(independentHardware);
    if (independentHardware != HW::UNKNOWN && name) {
        stream.WriteTag('wrHw', "-- Hardware Type of Independent System --");
        stream.WriteString(VRKStr(name));
    }
}

// ---------------------------------------------------------------- CDependent

int CDependent::ReadTag(STag tag, CStream& stream)
{
    const uint32_t code = tag.getCode();
    // The wire tags are tested ahead of the switch, so a tag added to the table would hide a case
    // of the same code below.
    if (const SDependentWireTag* wireTag = dependentWireTagOf(code)) {
        ReadWire(stream, wireTag->hardware);
        return kTagHandled;
    }
    switch (code) {
    case 'bgno':
        // Armed anew for each object, or an 'st8t' in the previous one would suppress this one's
        // default.
        gDependentPendingDefault = 1;
        // The situation writes only the states that are on: an object of it
        // starts off, and its items decide.
        if (isSituationStream(stream)) hardwareState = 0;
        return CAnnouncement::ReadTag(tag, stream);
    case 'st8t': {
        int32_t state = 0;
        stream.ReadInt(state);
        // Any nonzero value becomes 1, so a stored 5 reads as on.
        hardwareState = state != 0 ? 1 : 0;
        // An explicit state outranks the hardware default: a light with 'st8t' 0 followed by
        // 'hwId' stays off, though its default is 1.
        gDependentPendingDefault = 0;
        return kTagHandled;
    }
    case 'hwId': {
        VRKStr name;
        stream.ReadString(name);
        hardwareType = hardwareTypeFromName(name.getText());
        int32_t defaultState = 1;
        // Without an earlier 'st8t' a switch starts at 0 and other hardware, such as a bus or a
        // fuse, at 1. quietState is cleared for switches, lights and fuses and left as it was for
        // the rest.
        if (hardwareType == HW::SWITCH) {
            quietState = 0;
            defaultState = 0;
        } else if (hardwareType == HW::LIGHT || hardwareType == HW::FUSE) {
            quietState = 0;
        }
        if (gDependentPendingDefault) hardwareState = defaultState;
        return kTagHandled;
    }
    case 'volt':
        stream.ReadDouble(voltage);
        return kTagHandled;
    case 'load':
        stream.ReadDouble(load);
        return kTagHandled;
    case 'mVlt':
        stream.ReadDouble(maxVoltage);
        return kTagHandled;
    case 'FreQ':
        stream.ReadDouble(frequency);
        return kTagHandled;
    // The gate items carry no value; the tag is the whole setting, and the last one read wins.
    case '_OR_':
        gate = kOr;
        return kTagHandled;
    case '_AND':
        gate = kAnd;
        return kTagHandled;
    case '_NOR':
        gate = kNor;
        return kTagHandled;
    case 'NAND':
        gate = kNand;
        return kTagHandled;
    case 'LAND':
        landingLightControl = 1;
        return kTagHandled;
    case 'NAVI':
        navLightControl = 1;
        return kTagHandled;
    case 'annS':
        ReadAnnouncerFlag(tag, stream, &announceState);
        return isSituationStream(stream) ? kTagNotHandled : kTagHandled;
    case 'annA':
        ReadAnnouncerFlag(tag, stream, &announceActive);
        return isSituationStream(stream) ? kTagNotHandled : kTagHandled;
    case 'wire': {
        // Wires are configuration: a situation does not bring them.
        if (isSituationStream(stream)) {
            platform::checkFailed("0", ZAV_SOURCE_FILE, __LINE__);
            return kTagNotHandled;
        }
        // A stream that breaks off inside the wire throws out of its
        // reading; the wire is owned here until the list takes it.
        auto wire = std::make_unique<CWireInfo>();
        // Filled before AddWire, so that the list receives a wire that already names its
        // independent.
        wire->ReadObject(stream, true);
        AddWire(wire.release());
        return kTagHandled;
    }
    case 'pxy1':
        ReadMessage(stream, &proxyLeading);
        return kTagHandled;
    case 'pxy0':
        ReadMessage(stream, &proxyTrailing);
        return kTagHandled;
    default:
        return CAnnouncement::ReadTag(tag, stream);
    }
}

void CDependent::ReadAnnouncerFlag(STag, CStream& stream, CAnnouncer** announcer)
{
    if (isSituationStream(stream)) {
        platform::checkFailed("0", ZAV_SOURCE_FILE, __LINE__);
        return;
    }
    // The old one may already be in the announcer list.
    if (*announcer && announcers) announcers->remove(*announcer);
    // Deleting null does nothing, so a first item needs no test. A repeated item replaces the
    // announcer instead of leaking the old one.
    delete *announcer;
    *announcer = new CAnnouncer;
}

void CDependent::ReadWire(CStream& stream, HardwareType hardware)
{
    VRKStr line;
    stream.ReadString(line);
    const char* text = line.getText();
    int32_t isInverted = 0;
    int32_t isPassive = 0;
    // At most one prefix is taken. "~BAT1" gives an inverted wire to BAT1, ":BAT1" a passive one,
    // and "BAT1" a plain one.
    if (*text == '~') {
        isInverted = 1;
        ++text;
    } else if (*text == ':') {
        isPassive = 1;
        ++text;
    }
    // A short line names no independent; adding a wire would leave it
    // unresolved for good.
    const size_t tagLength = std::strlen(text);
    // The length is counted after the prefix: "~BAT" leaves three characters and adds no wire.
    if (!VRK_CHECK(tagLength >= 4)) return;
    AddWire(new CWireInfo(STag::fromChars(text), hardware, isInverted, isPassive));
}

void CDependent::WriteTags(CStream& stream)
{
    CAnnouncement::WriteTags(stream);
    const uint32_t kind = stream.GetStreamTag().getCode();
    if (kind == kSituationStream) {
        // Off is expressed by absence: reading back, 'bgno' sets the state to 0 and just an 'st8t'
        // item raises it again.
        if (hardwareState != 0) {
            stream.WriteTag('st8t', "-- hardware state --");
            stream.WriteInt(hardwareState);
        }
        return;
    }
    if (kind != kVehicleStream) return;
    // Values at their initial zero are omitted. The load is tested against zero rather than for
    // being positive, so a negative load is written too.
    if (voltage > 0.0) {
        stream.WriteTag('volt', "-- Voltage Supply (volts) --");
        stream.WriteDouble(voltage);
    }
    if (load != 0.0) {
        stream.WriteTag('load', "-- Circuit Requirement (amps) --");
        stream.WriteDouble(load);
    }
    if (frequency > 0.0) {
        stream.WriteTag('FreQ', "-- AC Circuit Frequency (hz) --");
        stream.WriteDouble(frequency);
    }
    const char* hardwareName = hardwareTypeName(hardwareType);
    if (hardwareType != HW::UNKNOWN && hardwareName) {
        stream.WriteTag('hwId', "-- Hardware Type --");
        stream.WriteString(VRKStr(hardwareName));
    }
    // No list means no wires. The wires go out in list order, so reading them back adds them in
    // the same order.
    if (wireList) {
        CWireInfoIter walk(*wireList);
        while (!walk.isDone()) {
            if (CWireInfo* wire = walk.next()) WriteWire(stream, *wire);
        }
    }
    // Just the presence of an announcer is stored; reading the item makes a new one.
    if (announceState) stream.WriteTag('annS', "-- Enable Hardware State Announcement --");
    if (announceActive) stream.WriteTag('annA', "-- Enable Circuit State Announcement --");
    // OR has no item here because it is the gate a new dependent starts with.
    if (gate == kAnd) stream.WriteTag('_AND', "-- Enable AND Gate Circuit Dependency --");
    if (gate == kNand) stream.WriteTag('NAND', "-- Enable NAND Gate Circuit Dependency --");
    if (gate == kNor) stream.WriteTag('_NOR', "-- Enable NOR Gate Circuit Dependency --");
    if (landingLightControl) stream.WriteTag('LAND', "-- Designated as Primary Landing Light Control --");
    if (navLightControl) stream.WriteTag('NAVI', "-- Designated as Primary Nav Light Control --");
    if (proxyLeading) {
        stream.WriteTag('pxy1', "-- Proxy Nessage (Leading Edge) --");
        WriteMessage(stream, &proxyLeading);
    }
    if (proxyTrailing) {
        stream.WriteTag('pxy0', "-- Proxy Nessage (Tailing Edge) --");
        WriteMessage(stream, &proxyTrailing);
    }
}

void CDependent::WriteWire(CStream& stream, CWireInfo& wire)
{
    // The wire object has no form for the flags: an inverted or passive wire
    // goes back as the line it was read from, or its logic would flip.
    const SDependentWireTag* wireTag = dependentWireTagFor(wire.independentHardware);
    // A plain wire takes the object form even when its hardware type has a short tag.
    if ((wire.inverted || wire.passive) && wireTag) {
        std::string line(1, wire.inverted ? '~' : ':');
        // Copies at most four characters, stopping early at a terminator. An inverted wire to BAT1
        // becomes "~BAT1", which ReadWire splits back into flag and tag.
        line.append(wire.independentTag.getText(), strnlen(wire.independentTag.getText(), 4));
        stream.WriteTag(STag(wireTag->tag));
        stream.WriteString(VRKStr(line.c_str()));
        return;
    }
    stream.WriteTag('wire', "-- Independent Info --");
    wire.WriteObject(stream);
}
