/*
 * Simulates the openings that sense air pressure for the instruments and the ice that blocks them.
 * Each port turns static pressure, density and motion into a sensed pressure, while its ice moves
 * towards blocked or clear. The manager passes updates and settings on to its ports and answers
 * queries with the highest pressure in a group. Situation streams only refresh ports already
 * there, matched by order, so BeginRead must come before each such read; other streams add new
 * ports.
 */
#include "sim/ports/port.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <new>

#include "foundation/errors/vrk_exception.h"
#include "foundation/math/math_util.h"
#include "foundation/streams/tagged_stream.h"
#include "platform/assertion.h"
#include "shell/events/event_manager.h"
#include "shell/startup/settings.h"

namespace {

constexpr char kPortWarning[] = "Warning: Port ice accumulation ";
constexpr char kStaticWarning[] = "Warning: Static Port ice accumulation ";
constexpr char kPitotWarning[] = "Warning: Pitot Port ice accumulation ";
constexpr int32_t kIceMessageFlags = 0x20002;

const SVector kLeft(-1.0, 0.0, 0.0);
const SVector kRight(1.0, 0.0, 0.0);
const SVector kUp(0.0, 1.0, 0.0);
const SVector kForward(0.0, 0.0, 1.0);

// Exact equality serves here, because ReadTag copies the directions unchanged from the constants
// above.
bool same(const SVector& a, const SVector& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

// The direction a type gives its opening; unknown ports have none.
bool typeDirection(int32_t type, SVector& out)
{
    if (type == kPortPitot) return out = kForward, true;
    if (type == kPortStatic) return out = kUp, true;
    return false;
}

// The name under which 'face' gives a direction, null when none does.
const char* faceName(const SVector& direction)
{
    if (same(direction, kLeft)) return "LEFT";
    if (same(direction, kRight)) return "RIGHT";
    if (same(direction, kUp)) return "BOTTOM";
    return nullptr;
}

// Reads a number of a port's state; one that is not a number or lies outside
// [low, high] is reported and leaves the field as it was.
template <class T> void readInRange(CStream& stream, T& field, double low, double high, const char* check)
{
    T value = field;
    // The field's type picks the width read, so it must match the call in WriteTags, such as
    // WriteDouble for 'iced' and WriteFloat for 'prsr'.
    if constexpr (sizeof(T) == sizeof(float)) stream.ReadFloat(value);
    else stream.ReadDouble(value);
    if (value >= low && value <= high) field = value;
    else platform::checkFailed(check, ZAV_SOURCE_FILE, __LINE__);
}

} // namespace

CPort::CPort() { iceWarning.SetText(kPortWarning); }

// ---------------------------------------------------------------- streams

int CPort::ReadTag(STag tag, CStream& stream)
{
    switch (tag.getCode()) {
    case 'type': {
        VRKStr name;
        stream.ReadString(name);
        if (std::strcmp(name.getText(), "STATIC") == 0) {
            type = kPortStatic;
            // The type sets the direction as well, so a 'face' tag has a lasting effect only when
            // it comes after 'type'.
            direction = kUp;
            iceWarning.SetText(kStaticWarning);
        } else if (std::strcmp(name.getText(), "PITOT") == 0) {
            type = kPortPitot;
            direction = kForward;
            iceWarning.SetText(kPitotWarning);
        } else {
            // The direction and the warning text keep their earlier values, and UpdatePressure
            // passes over a port of this type.
            type = kPortUnknown;
        }
        return kTagHandled;
    }
    case 'stat': stream.ReadInt(enabled); return kTagHandled;
    case 'heat': stream.ReadInt(heater); return kTagHandled;
    // The sensed state: ice is a fraction, pressures are psf.
    case 'iced': readInRange(stream, ice, 0.0, 1.0, "port ice in 0..1"); return kTagHandled;
    case 'prsr': readInRange(stream, pressure, 0.0, 1.0e6, "port pressure in 0..1e6 psf"); return kTagHandled;
    case 'bPos': {
        SVector read = position;
        stream.ReadVector(read);
        if (std::isfinite(read.x) && std::isfinite(read.y) && std::isfinite(read.z)) position = read;
        else platform::checkFailed("port position finite", ZAV_SOURCE_FILE, __LINE__);
        return kTagHandled;
    }
    case 'face': {
        VRKStr name;
        stream.ReadString(name);
        if (std::strcmp(name.getText(), "LEFT") == 0) {
            direction = kLeft;
        } else if (std::strcmp(name.getText(), "RIGHT") == 0) {
            direction = kRight;
        } else {
            // BOTTOM ends up here, and so does any name not recognised.
            direction = kUp;
        }
        return kTagHandled;
    }
    case 'grup':
    case 'gNum': stream.ReadInt(group); return kTagHandled;
    case 'iceT': readInRange(stream, iceTime, 0.0, 1.0e9, "port ice time in 0..1e9 s"); return kTagHandled;
    // The tag carries no value. It sets iceProof too, so WriteTags needs no 'wont' beside it.
    case 'inie':
        alternateSource = 1;
        iceProof = 1;
        return kTagHandled;
    case 'wont': iceProof = 1; return kTagHandled;
    default: return CStreamableObject::ReadTag(tag, stream);
    }
}

void CPort::WriteTags(CStream& stream)
{
    CStreamableObject::WriteTags(stream);
    const bool vehicle = stream.GetStreamTag() == 'sveh';
    if (vehicle) {
        stream.WriteTag('type', "-- Port Type (STATIC|PITOT) --");
        stream.WriteString(VRKStr(type == kPortPitot ? "PITOT" : type == kPortStatic ? "STATIC" : "UNKNOWN"));
        // After the type, which sets a direction of its own.
        SVector byType;
        const bool hasTypeDirection = typeDirection(type, byType);
        const char* face = faceName(direction);
        // A static port facing up writes no 'face', since reading STATIC restores that direction;
        // one facing left writes LEFT.
        if (face && (!hasTypeDirection || !same(byType, direction))) {
            stream.WriteTag('face', "-- Port Facing (LEFT|RIGHT|BOTTOM) --");
            stream.WriteString(VRKStr(face));
        }
    }
    stream.WriteTag('stat', "-- Port Enabled? (Yes=1|No=0) --");
    stream.WriteInt(enabled);
    stream.WriteTag('heat', "-- Heater State (On=1|Off=0) --");
    stream.WriteInt(heater);
    stream.WriteTag('iced', "-- % Ice Blockage --");
    stream.WriteDouble(ice);
    stream.WriteTag('prsr', "-- Sensed Pressure (psf) --");
    stream.WriteFloat(pressure);
    if (!vehicle) return;
    // The design data, so that a vehicle file keeps its groups.
    stream.WriteTag('bPos', "-- Port Location --");
    stream.WriteVector(position);
    stream.WriteTag('grup', "-- Port Group --");
    stream.WriteInt(group);
    stream.WriteTag('iceT', "-- Ice Time (sec) --");
    stream.WriteFloat(iceTime);
    if (alternateSource) {
        stream.WriteTag('inie', "-- Alternate Source --");
    } else if (iceProof) {
        stream.WriteTag('wont', "-- Ice Proof --");
    }
}

CPort* CPort::Clone() const
{
    // Gives null when memory runs out; CPortManager::Clone then leaves that port out.
    auto* copy = new (std::nothrow) CPort;
    if (!copy) return nullptr;
    *copy = *this;
    return copy;
}

// ---------------------------------------------------------------- sensing

void CPort::UpdatePressure(double staticPressure, double density, const SVector& velocity,
        const SVector& angularVelocity)
{
    // A port that cannot sense keeps its last pressure.
    if (!CanSense() || type == kPortUnknown) return;
    // Rotation moves a port that lies off the centre, so its own velocity is the body's plus the
    // cross product with its position.
    const SVector local = velocity + angularVelocity.Cross(position);
    const float e = static_cast<float>(local.Dot(direction));
    // Ice reduces only the dynamic part: density 0.002, ice 0.5 and e 100 give 0.5 * 0.002 * 0.5 *
    // 10000 = 5 psf.
    const double dynamic = e > 0.0f ? 0.5 * density * (1.0 - ice) * e * e : 0.0;
    double sensed = 0.0;
    if (type == kPortPitot) {
        // Without flow into its opening a pitot port senses 0, not the static pressure.
        sensed = e > 0.0f ? staticPressure + dynamic : 0.0;
    } else {
        sensed = staticPressure + dynamic;
        if (alternateSource) sensed += 0.05 * kInchOfMercury;
    }
    // A non-finite air state is not a reading: the instruments would keep it.
    unreadable = !std::isfinite(staticPressure) || !std::isfinite(density) || !std::isfinite(e) ||
        !std::isfinite(static_cast<float>(sensed));
    // The test covers e by itself because a NaN fails e > 0 and would pass as no flow. It covers
    // the float cast because a finite double can be too large for a float.
    if (!unreadable) pressure = static_cast<float>(sensed);
}

void CPort::UpdateIce(double dt)
{
    // Ice builds up only with icing on, the heater off and a port that is not ice-proof; otherwise
    // the target is a clear port.
    const double target = !heater && icing && !iceProof ? 1.0 : 0.0;
    // An ice time of 60 s gives a rate of 1/60 per second, which the heater raises to 1/6. A zero
    // ice time gives rate 0 instead of a division by zero.
    double rate = iceTime > 0.0f ? 1.0 / iceTime : 0.0;
    if (heater) rate *= 10.0;
    RateLimit(target, rate, &ice, dt);
    // Rounds down to tens: ice 0.37 gives 3.7, then 3, then 30 percent.
    const int32_t percent = 10 * TruncateToInt32(ice * 10.0);
    iceWarning.value = percent;
    // An event goes out only when the ten-percent step changes, up or down, so frequent calls do
    // not repeat it.
    if (enableIcingMessage != 2 || percent == lastAnnounced) return;
    lastAnnounced = percent;
    if (gEventManager)
        gEventManager->CreateEvent(iceWarning.Format().getText(), kIceMessageFlags, nullptr,
                static_cast<int32_t>('Pice'), 5);
}

int CPort::SetIcing(int state)
{
    // An ice-proof port refuses icing, so the state returned can differ from the one asked for.
    icing = iceProof ? 0 : state;
    return icing;
}

// ---------------------------------------------------------------- the manager

CPortManager::~CPortManager() { delete ports; }

// Without this reset a second situation would count on past the end of the list and have its ports
// skipped.
void CPortManager::BeginRead() { situationCursor = 0; }

int CPortManager::ReadTag(STag tag, CStream& stream)
{
    switch (tag.getCode()) {
    case 'port': {
        if (stream.GetStreamTag() == 'levl') {
            // A situation brings the state of the ports the vehicle already
            // has, in their order; appending would double them.
            ++situationCursor;
            // The cursor was raised just before, so the first record goes to port 1, the lowest
            // number PortAt accepts. Records beyond the list are skipped whole.
            CPort* port = ports && situationCursor <= ports->count()
                    ? ports->at(static_cast<uint16_t>(situationCursor)) : nullptr;
            if (port) {
                port->ReadObject(stream, true);
            } else {
                stream.SkipObject();
            }
            return kTagHandled;
        }
        std::unique_ptr<CPort> port(new (std::nothrow) CPort);
        if (!port || !AddPort(port.get())) {
            stream.SkipObject();
            return kTagHandled;
        }
        // Once AddPort has accepted the port, the unique_ptr must let go of it, or it would delete
        // a port still in the list.
        port.release()->ReadObject(stream, true);
        return kTagHandled;
    }
    case 'iceT': {
        // The value is read and dropped so that the stream stands at the next tag.
        float ignored = 0.0f;
        stream.ReadFloat(ignored);
        return kTagHandled;
    }
    default: return CStreamableObject::ReadTag(tag, stream);
    }
}

void CPortManager::WriteTags(CStream& stream)
{
    CStreamableObject::WriteTags(stream);
    if (!ports) return;
    CPortIter walk(ports);
    while (CPort* port = walk.next()) {
        stream.WriteTag('port', "-- Port Data --");
        port->WriteObject(stream);
    }
}

CPortManager* CPortManager::Clone() const
{
    auto copy = std::make_unique<CPortManager>();
    // The cloned ports bring their own icing state along, so the manager's must match it for
    // SetIcing to recognise a change.
    copy->icingState = icingState;
    if (ports) {
        CPortIter walk(ports);
        while (CPort* port = walk.next()) {
            std::unique_ptr<CPort> clone(port->Clone());
            if (clone && copy->AddPort(clone.get())) clone.release();
        }
    }
    return copy.release();
}

CPort* CPortManager::AddPort(CPort* port)
{
    // A null result means the port was not taken and still belongs to the caller.
    if (!port) return nullptr;
    if (!ports) {
        ports = new (std::nothrow) CPortList;
        if (!ports) {
            platform::checkFailed("portList", ZAV_SOURCE_FILE, __LINE__);
            return nullptr;
        }
    }
    ports->add(port);
    return port;
}

CPort* CPortManager::PortAt(int32_t n)
{
    CPortList* portList = ports;
    if (!VRK_CHECK(portList)) return nullptr;
    // The message names the check as the list's users know it.
    if (!(n <= portList->count())) {
        platform::checkFailed("n <= portList->GetCount()", ZAV_SOURCE_FILE, __LINE__);
        return nullptr;
    }
    // Numbers below 1 give null without a report, unlike those past the end. The test must precede
    // the cast, which would turn -1 into 65535.
    if (n < 1) return nullptr;
    return portList->at(static_cast<uint16_t>(n));
}

int CPortManager::SetHeater(int32_t n, int on)
{
    CPort* port = PortAt(n);
    return port ? port->SetHeater(on) : 0;
}

int CPortManager::GetHeater(int32_t n)
{
    CPort* port = PortAt(n);
    // A 0 can also mean that there is no such port.
    return port ? port->GetHeater() : 0;
}

int CPortManager::SetEnabled(int32_t n, int on)
{
    CPort* port = PortAt(n);
    return port ? port->SetEnabled(on) : 0;
}

int CPortManager::IsEnabled(int32_t n)
{
    CPort* port = PortAt(n);
    return port ? port->IsEnabled() : 0;
}

void CPortManager::SetIceTime(float seconds)
{
    if (!ports) return;
    // Replaces the time each port read from its own 'iceT' tag.
    CPortIter walk(ports);
    while (CPort* port = walk.next()) port->iceTime = seconds;
}

void CPortManager::UpdateIce(double dt)
{
    if (!ports) return;
    CPortIter walk(ports);
    while (CPort* port = walk.next()) port->UpdateIce(dt);
}

void CPortManager::Idle()
{
    if (!ports) return;
    CPortIter walk(ports);
    while (CPort* port = walk.next()) port->Idle();
}

void CPortManager::UpdatePressure(double staticPressure, double density, const SVector& velocity,
        const SVector& angularVelocity)
{
    if (!ports) return;
    CPortIter walk(ports);
    while (CPort* port = walk.next()) port->UpdatePressure(staticPressure, density, velocity, angularVelocity);
}

void CPortManager::SetIcing(int state)
{
    if (state == icingState) return;
    // When icing sets in, the static ports ice only one time in ten.
    const bool lucky = state > icingState && TruncateToInt32(RandomFraction() * 10.0) == 5;
    // One draw decides for all static ports together, and a repeated call with the same state
    // returns early, so it gives no second chance.
    if (ports) {
        CPortIter walk(ports);
        while (CPort* port = walk.next()) {
            // State 0 reaches the static ports too, so they can clear; after an unlucky rise they
            // keep the state they had.
            if (port->IsStatic() && state != 0 && !lucky) continue;
            port->SetIcing(state);
        }
    }
    icingState = state;
}

bool CPortManager::Highest(int32_t groupNumber, int32_t portType, float& pressure)
{
    // Cleared before the checks, so that callers who ignore the result get 0 on failure.
    pressure = 0.0f;
    CPortList* portList = ports;
    if (!VRK_CHECK(groupNumber > 0) || !VRK_CHECK(portList)) return false;
    bool found = false;
    CPortIter walk(portList);
    while (CPort* port = walk.next()) {
        if (port->group != groupNumber || port->type != portType || !port->IsWorking()) continue;
        // The first match is taken whatever its value, later ones only when higher: 2100, 2116 and
        // 2090 give 2116.
        if (!found || port->pressure > pressure) pressure = port->pressure;
        found = true;
    }
    return found;
}

float CPortManager::GetPitotPressure(int32_t group)
{
    float pressure = 0.0f;
    // The result is ignored, so 0 may mean that no pitot port in the group works; HasPitot tells
    // the two apart.
    Highest(group, kPortPitot, pressure);
    return pressure;
}

float CPortManager::GetStaticPressure(int32_t group)
{
    float pressure = 0.0f;
    Highest(group, kPortStatic, pressure);
    return pressure;
}

bool CPortManager::HasStatic(int32_t group)
{
    float pressure = 0.0f;
    return Highest(group, kPortStatic, pressure);
}

bool CPortManager::HasPitot(int32_t group)
{
    float pressure = 0.0f;
    return Highest(group, kPortPitot, pressure);
}

void CPortManager::PrintDebug(int& x, int& y)
{
    PrintTextLine(&x, &y, "Port");
    // Highest reports a failed check when there is no list, hence the test. Only group 1 is shown.
    if (ports) PrintTextLine(&x, &y, "Static: %f", static_cast<double>(GetStaticPressure(1)));
}
