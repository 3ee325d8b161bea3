/*
 * Turns the positions of the engine's start switches into its starter flag, igniter bits and
 * electrical load. A switch is changed by a message, a file or its own timer; UpdateState then
 * works out the flags from the position or state and from whether the switch has power, and
 * Update, run with the time step, lets go of a switch whose work is done. The base class holds the
 * starter current and answers the messages, and the derived switches replace only how a value is
 * read or set. The flags live in the engine, so switches on one engine act on the same ones.
 */
#include "systems/engine/engine_ignition.h"

#include <algorithm>

#include "foundation/errors/vrk_exception.h"
#include "foundation/streams/tagged_stream.h"
#include "sim/vehicle/vehicle.h"

namespace {


} // namespace

// ---------------------------------------------------------------- CEngineSwitch

CEngineSwitch::CEngineSwitch(STag type, int32_t initialState)
    : CEngineSubsystem(type)
{
    // Messages are matched against this hardware type, and with quietState at 0 changes are
    // announced. The key passes an initial state of 1 because its position, not the on/off state,
    // says what is selected; the other switches start at 0.
    hardwareType = HW::SWITCH;
    quietState = 0;
    hardwareState = initialState;
}

CEngineSwitch& CEngineSwitch::operator=(const CEngineSwitch& other)
{
    if (this == &other) return *this;
    CEngineSubsystem::operator=(other);
    starterCurrent = other.starterCurrent;
    return *this;
}

int CEngineSwitch::ReadTag(STag tagRead, CStream& stream)
{
    if (tagRead != 'sAmp') return CEngineSubsystem::ReadTag(tagRead, stream);
    stream.ReadDouble(starterCurrent);
    return kTagHandled;
}

void CEngineSwitch::WriteTags(CStream& stream)
{
    CEngineSubsystem::WriteTags(stream);
    // Read from vehicle files, so written there: a saved vehicle keeps its
    // starter's draw.
    if (stream.GetStreamTag().getCode() != kVehicleStream || starterCurrent == kDefaultStarterCurrent) return;
    stream.WriteTag('sAmp', "-- Starter Current (amps) --");
    stream.WriteDouble(starterCurrent);
}

int CEngineSwitch::ReceiveMessage(int32_t messageId, int32_t group, EventMessage* message)
{
    // A message that is not for this switch goes on to the base class. Past this test anything but
    // a 'getd' is a set, and one that carries no whole number is handed on as well, leaving the
    // switch as it was.
    if (!message || !AddressMatches(*message, true) || !IsRequestTo(messageId, group, unitId, *message, true))
        return CEngineSubsystem::ReceiveMessage(messageId, group, message);
    if (messageId == 'getd') {
        message->SetInt(GetSwitchValue(), this);
        return 1;
    }
    int32_t value = 0;
    if (!message->GetInt(value)) return CEngineSubsystem::ReceiveMessage(messageId, group, message);
    SetSwitchValue(value);
    message->SetReceiver(this);
    return 1;
}

void CEngineSwitch::AnnounceStarter(CAnnouncer*& announcer) { AnnounceOwn(announcer, 'strt'); }

// ---------------------------------------------------------------- the key

CRotoryIgnitionSwitch::CRotoryIgnitionSwitch()
    : CEngineSwitch('rign', 1)
{
    unitId = 'ignS';
    // The container gives it its entry's tag after this.
    tag = 'ignS';
}

CRotoryIgnitionSwitch& CRotoryIgnitionSwitch::operator=(const CRotoryIgnitionSwitch& other)
{
    if (this == &other) return *this;
    CEngineSwitch::operator=(other);
    position = other.position;
    startTimer = other.startTimer;
    return *this;
}

CSubsystem* CRotoryIgnitionSwitch::Clone() { return cloneSubsystem(*this); }

int CRotoryIgnitionSwitch::ReadTag(STag tagRead, CStream& stream)
{
    if (tagRead != 'igns') return CEngineSwitch::ReadTag(tagRead, stream);
    // A file's number outside 0..4 is pulled to the nearest end, so 7 becomes START and -1 becomes
    // OFF. A 'setd' with such a number is ignored instead.
    int32_t read = kOff;
    stream.ReadInt(read);
    // Applied to the engine by the container's first state pass.
    position = std::clamp(read, static_cast<int32_t>(kOff), static_cast<int32_t>(kStart));
    return kTagHandled;
}

void CRotoryIgnitionSwitch::WriteTags(CStream& stream)
{
    CEngineSwitch::WriteTags(stream);
    // The position is situation state, not part of the vehicle. OFF is left out because a new key
    // already stands there.
    if (stream.GetStreamTag().getCode() != kSituationStream || position == kOff) return;
    stream.WriteTag('igns', "-- Ignition Switch (OFF|LEFT|RIGHT|BOTH|START) --");
    stream.WriteInt(position);
}

void CRotoryIgnitionSwitch::SetPosition(int32_t p)
{
    SendChange(&position, p);
    UpdateState();
}

void CRotoryIgnitionSwitch::SetSwitchValue(int32_t value)
{
    if (value >= kOff && value <= kStart) SetPosition(value);
}

void CRotoryIgnitionSwitch::UpdateState()
{
    CEngineSwitch::UpdateState();
    // All outputs start at zero and are written again below on every pass, so turning from START
    // to BOTH also stops the starter and takes its load away, and OFF needs no case of its own.
    int starter = 0;
    int magneto1 = 0;
    int magneto2 = 0;
    switch (position) {
    case kLeft:
        magneto2 = 1;
        break;
    case kRight:
        magneto1 = 1;
        break;
    case kBoth:
        magneto1 = magneto2 = 1;
        break;
    case kStart:
        magneto1 = magneto2 = 1;
        // Without power the starter does not turn, and the key springs back
        // after a moment.
        if (IsOn()) starter = 1;
        else startTimer = kStartHold;
        break;
    default:
        break;
    }
    SetStarter(starter);
    SetIgniterN(magneto1, 1);
    SetIgniterN(magneto2, 2);
    SetLoad(starter ? starterCurrent : 0.0);
}

void CRotoryIgnitionSwitch::Update(double dt)
{
    // Only START springs back. A running engine moves the key to BOTH at once, which keeps both
    // igniter bits on while the starter is dropped.
    if (position != kStart) return;
    if (IsRunning()) {
        SetPosition(kBoth);
        return;
    }
    // With power, or with the starter still turning, the key stays in START until the engine runs.
    // Otherwise the half second set by UpdateState runs down: at a dt of 0.25 the key returns to
    // BOTH on the second update.
    if (IsOn() || IsStarterOn()) return;
    startTimer -= dt;
    if (startTimer <= 0.0) {
        startTimer = 0.0;
        SetPosition(kBoth);
    }
}

// ---------------------------------------------------------------- starter

CStarterControl::CStarterControl()
    : CEngineSwitch('strt', 0)
{
}

CStarterControl::~CStarterControl() { DropOwnAnnouncer(starterAnnouncer); }

CStarterControl& CStarterControl::operator=(const CStarterControl& other)
{
    if (this == &other) return *this;
    CEngineSwitch::operator=(other);
    manual = other.manual;
    // The destructor drops the announcer this switch holds, so the pointer must not simply be
    // copied: two switches would then drop the same one.
    ReplaceAnnouncer(starterAnnouncer, other.starterAnnouncer);
    return *this;
}

CSubsystem* CStarterControl::Clone() { return cloneSubsystem(*this); }

int CStarterControl::ReadTag(STag tagRead, CStream& stream)
{
    if (tagRead != 'manl') return CEngineSwitch::ReadTag(tagRead, stream);
    manual = 1;
    return kTagHandled;
}

void CStarterControl::WriteTags(CStream& stream)
{
    CEngineSwitch::WriteTags(stream);
    if (stream.GetStreamTag().getCode() == kVehicleStream && manual)
        stream.WriteTag('manl', "-- Auto Terminate Disabled --");
}

void CStarterControl::Initialize()
{
    CEngineSwitch::Initialize();
    AnnounceStarter(starterAnnouncer);
}

void CStarterControl::UpdateState()
{
    // Starter flag and load both follow IsOn, so a switch that is set but has no supply neither
    // cranks nor draws current.
    CEngineSwitch::UpdateState();
    SetStarter(IsOn());
    SetLoad(IsOn() ? starterCurrent : 0.0);
}

// A manual switch skips the release below and stays set, with the engine running or the power
// gone, until something else moves it.
void CStarterControl::Update(double)
{
    // Released by itself once the engine runs, or when its power goes.
    if (hardwareState && !manual && (IsRunning() || !IsOn())) SetState(0);
    if (starterAnnouncer) starterAnnouncer->SetValue(hardwareState);
}

// ---------------------------------------------------------------- igniter

CIgniterControl::CIgniterControl()
    : CEngineSwitch('ignc', 0)
{
}

CIgniterControl& CIgniterControl::operator=(const CIgniterControl& other)
{
    if (this == &other) return *this;
    CEngineSwitch::operator=(other);
    igniterLoad = other.igniterLoad;
    return *this;
}

CSubsystem* CIgniterControl::Clone() { return cloneSubsystem(*this); }

void CIgniterControl::UpdateState()
{
    CEngineSwitch::UpdateState();
    SetIgniter(IsOn());
    SetLoad(IsOn() ? igniterLoad : 0.0);
}

// ---------------------------------------------------------------- starter-igniter

CStarterIgniter::CStarterIgniter()
    : CEngineSwitch('StIg', 0)
{
}

CStarterIgniter::~CStarterIgniter() { DropOwnAnnouncer(starterAnnouncer); }

CStarterIgniter& CStarterIgniter::operator=(const CStarterIgniter& other)
{
    if (this == &other) return *this;
    CEngineSwitch::operator=(other);
    startTimer = other.startTimer;
    ReplaceAnnouncer(starterAnnouncer, other.starterAnnouncer);
    return *this;
}

CSubsystem* CStarterIgniter::Clone() { return cloneSubsystem(*this); }

void CStarterIgniter::Initialize()
{
    CEngineSwitch::Initialize();
    AnnounceStarter(starterAnnouncer);
}

void CStarterIgniter::UpdateState()
{
    CEngineSwitch::UpdateState();
    SetStarter(IsOn());
    SetLoad(IsOn() ? starterCurrent : 0.0);
    // Set without power, the switch gets the same half second as the key before Update lets it go;
    // the timer is not used while the starter turns.
    if (hardwareState && !IsOn()) startTimer = CRotoryIgnitionSwitch::kStartHold;
}

void CStarterIgniter::SetSwitchValue(int32_t value)
{
    // Value 1 cranks without ignition, to turn the engine over dry, and 2 lights the igniter too.
    // Any other value, such as 3, changes nothing, though the message still counts as handled.
    switch (value) {
    case 0:
    case 1:
        SetState(value);
        SetStarter(value);
        SetIgniter(0);
        break;
    case 2:
        SetState(1);
        SetStarter(1);
        SetIgniter(1);
        break;
    default:
        break;
    }
}

void CStarterIgniter::Update(double dt)
{
    if (!hardwareState) return;
    // Sampled before any release below, so the announcer shows whether the starter was turning
    // when this update began.
    const int starting = IsStarterOn();
    if (IsRunning()) {
        SetState(0);
    } else if (!starting) {
        startTimer -= dt;
        if (startTimer <= 0.0) {
            startTimer = 0.0;
            SetState(0);
        }
    }
    if (starterAnnouncer) starterAnnouncer->SetValue(starting);
}

// ---------------------------------------------------------------- magneto

CMagnetoControl::CMagnetoControl()
    : CEngineSwitch('neto', 0)
{
}

CSubsystem* CMagnetoControl::Clone() { return cloneSubsystem(*this); }

void CMagnetoControl::UpdateState()
{
    CEngineSwitch::UpdateState();
    // The raw switch state is used, not IsOn, because a magneto makes its own spark and works with
    // the electrical system dead. It puts no load on that system either.
    SetIgniter(hardwareState);
}
