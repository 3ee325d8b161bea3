/*
 * Turns engine speed into pump pressure, pump pressure into a gauge indication, and the indication
 * into a verdict for the air-driven subsystems. The gauge owns its pumps and passes connecting,
 * updating and messages on to them. In its Update each pump works out a pressure from its engine's
 * rpm, and the highest one drives the indication and its range. An air-driven subsystem looks up
 * the gauge in Connect and later asks it for suction or range, so its answers are as fresh as the
 * gauge's last update. A subsystem with wires follows its circuit instead.
 */
#include "systems/instruments/vacuum.h"

#include <algorithm>

#include "foundation/errors/vrk_exception.h"
#include "foundation/math/math_util.h"
#include "foundation/streams/tagged_stream.h"
#include "platform/assertion.h"
#include "sim/engines/engine_manager.h"
#include "sim/vehicle/vehicle.h"

namespace {

// The suction gauge's range limits, psi.
constexpr double kHighSuction = 6.0;
constexpr double kNormalSuction = 4.0;
// An air-driven instrument turns above this suction, psi.
constexpr double kDrivingSuction = 2.0;

// Unit 0 in a message addresses any unit: a pump with unitNumber 2 accepts 0 and 2, but not 1.
bool unitAccepted(const EventMessage& message, int32_t unitNumber)
{
    const int32_t unit = message.GetUser(EventMessage::UNIT);
    return unit == 0 || unit == unitNumber;
}

} // namespace

// ---------------------------------------------------------------- pump

CPneumaticPump::CPneumaticPump()
    : CDependent(STag('pnep'))
{
    hardwareType = HW::OTHER;
}

CPneumaticPump::~CPneumaticPump()
{
    DropOwnAnnouncer(inoperative);
    DropOwnAnnouncer(deiceAnnouncer);
}

CPneumaticPump& CPneumaticPump::operator=(const CPneumaticPump& other)
{
    if (this == &other) return *this;
    CDependent::operator=(other);
    // The announcers are not copied as plain pointers, because each pump drops its own in its
    // destructor.
    ReplaceAnnouncer(inoperative, other.inoperative);
    ReplaceAnnouncer(deiceAnnouncer, other.deiceAnnouncer);
    engineNumber = other.engineNumber;
    engineManager = other.engineManager;
    pressure = other.pressure;
    targetPressure = other.targetPressure;
    deicePressure = other.deicePressure;
    suctionPressure = other.suctionPressure;
    leastPressure = other.leastPressure;
    fullPressureRpm = other.fullPressureRpm;
    minimumRpm = other.minimumRpm;
    return *this;
}

CSubsystem* CPneumaticPump::Clone() { return cloneSubsystem(*this); }

void CPneumaticPump::Initialize()
{
    CDependent::Initialize();
    if (msgInfo) msgInfo->SetUser(EventMessage::ENGINE, engineNumber);
    else platform::checkFailed("msgInfo", ZAV_SOURCE_FILE, __LINE__);
    AnnounceOwn(inoperative, 'inop');
    AnnounceOwn(deiceAnnouncer, 'dIce');
}

void CPneumaticPump::Connect()
{
    CDependent::Connect();
    engineManager = static_cast<CEngineManager*>(RequestComponent('ENGM'));
}

double CPneumaticPump::GetEngineRpm() { return engineManager ? engineManager->GetRPM(engineNumber) : 0.0; }

// Pressure follows a straight line from leastPressure at minimumRpm to targetPressure at
// fullPressureRpm. With the defaults (2 psi at 500 rpm, 5 psi at 1500) an engine at 1000 rpm gives
// f = 0.5 and 3.5 psi; with the de-ice target of 18 it gives 10 psi.
void CPneumaticPump::Update(double)
{
    // The cap keeps f at 1 or less, so at full rpm and above the pressure equals the target.
    // IsAtDeicePressure compares for equality and depends on this. There is no cap below the
    // minimum, since the sign of f is needed further down.
    const double rpm = std::min(GetEngineRpm(), static_cast<double>(fullPressureRpm));
    // Reading refuses a pump without a rising line; a copy made otherwise
    // delivers its least pressure rather than divide by nothing.
    const float span = static_cast<float>(fullPressureRpm - minimumRpm);
    const float f = span > 0.0f ? static_cast<float>(rpm - minimumRpm) / span : 0.0f;
    pressure = static_cast<float>(leastPressure) + static_cast<float>(targetPressure - leastPressure) * f;
    // Below minimumRpm the line runs on downward: at 0 rpm the default f is -0.5, which gives 0.5
    // psi with the suction target but -6 with the de-ice target, hence the floor.
    if (pressure < 0.0f) pressure = 0.0f;
    // The pump counts as inoperative below minimumRpm even if some pressure is left; exactly at
    // the minimum f is 0 and it still counts as working.
    if (inoperative) inoperative->SetValue(f < 0.0f ? 1 : 0);
    if (deiceAnnouncer) deiceAnnouncer->SetValue(IsAtDeicePressure());
}

int CPneumaticPump::ReadTag(STag tagRead, CStream& stream)
{
    switch (tagRead.getCode()) {
    case 'Hrpm':
        stream.ReadInt(fullPressureRpm);
        return kTagHandled;
    case 'Lrpm':
        stream.ReadInt(minimumRpm);
        return kTagHandled;
    case 'dIce':
        stream.ReadInt(deicePressure);
        return kTagHandled;
    case 'eNum':
        stream.ReadInt(engineNumber);
        return kTagHandled;
    case 'mSct':
        stream.ReadInt(leastPressure);
        return kTagHandled;
    case 'suct':
        stream.ReadInt(suctionPressure);
        // The target must follow the value just read, or the pump would go on aiming at its
        // earlier target until SelectSuction is called.
        targetPressure = suctionPressure;
        return kTagHandled;
    default:
        return CDependent::ReadTag(tagRead, stream);
    }
}

int CPneumaticPump::EndRead()
{
    // The two speeds can be compared only once all tags are in, because they may come in either
    // order and one may be left at its default. A file with just 'Lrpm' 1500 meets the default
    // full rpm of 1500 and is refused.
    if (fullPressureRpm <= minimumRpm) {
        VRK_RAISE_F(gMsgUnexpectedError,
            "CPneumaticPump::EndRead - RPM at 100%% suction (%d) is not above the min RPM for suction (%d)",
            fullPressureRpm, minimumRpm);
    }
    return CDependent::EndRead();
}

void CPneumaticPump::WriteTags(CStream& stream)
{
    CDependent::WriteTags(stream);
    if (stream.GetStreamTag().getCode() != kVehicleStream) return;
    const struct {
        uint32_t item;
        const char* comment;
        int32_t value;
    } items[] = {
        {'eNum', "-- Engine Number --", engineNumber},
        {'suct', "-- Suction Pressure (psi) --", suctionPressure},
        {'dIce', "-- Deice Pressure (psi) --", deicePressure},
        {'Lrpm', "-- min RPM for suction --", minimumRpm},
        {'Hrpm', "-- RPM at 100% suction --", fullPressureRpm},
        {'mSct', "-- least operative pressure (psi) --", leastPressure},
    };
    for (const auto& item : items) {
        // Values of 0 or less are left out; a reader that finds no such tag keeps the value the
        // pump already has.
        if (item.value <= 0) continue;
        stream.WriteTag(item.item, item.comment);
        stream.WriteInt(item.value);
    }
}

int CPneumaticPump::ReceiveMessage(int32_t messageId, int32_t group, EventMessage* message)
{
    if (message && messageId == 'getd' && unitAccepted(*message, unitNumber) &&
        group == static_cast<int32_t>(unitId.getCode()) && message->GetUser(EventMessage::HARDWARE) == hardwareType) {
        message->SetInt(IsOn(), this);
        return 1;
    }
    return CDependent::ReceiveMessage(messageId, group, message);
}

// ---------------------------------------------------------------- suction gauge

CSuctionGage::CSuctionGage()
    : CDependent(STag('suct'))
{
    hardwareType = HW::GAUGE;
}

CSuctionGage& CSuctionGage::operator=(const CSuctionGage& other)
{
    // Without this test a self-assignment would clear the pumps before they could be cloned.
    if (this == &other) return *this;
    CDependent::operator=(other);
    pumps.clear();
    // Each gauge owns its pumps through unique_ptr, so the copy needs clones and cannot share
    // them.
    for (const auto& pump : other.pumps) AddPump(static_cast<CPneumaticPump*>(pump->Clone()));
    range = other.range;
    return *this;
}

CSubsystem* CSuctionGage::Clone() { return cloneSubsystem(*this); }

void CSuctionGage::AddPump(CPneumaticPump* pump)
{
    if (pump) pumps.emplace_back(pump);
}

// This changes the targets only. The pressures follow when the gauge next runs its pumps, which it
// does while powered.
void CSuctionGage::SetDeice(int on)
{
    for (const auto& pump : pumps) {
        if (on >= 1) pump->SelectDeice();
        else pump->SelectSuction();
    }
}

void CSuctionGage::Initialize()
{
    CDependent::Initialize();
    for (const auto& pump : pumps) pump->Initialize();
}

void CSuctionGage::Connect()
{
    CDependent::Connect();
    for (const auto& pump : pumps) {
        // A pump is not connected by the vehicle itself, so it takes over the gauge's owner before
        // its own Connect looks for the engine manager.
        pump->SetOwner(owner);
        pump->Connect();
    }
}

int CSuctionGage::LinkAnnouncer(CAnnouncer* other)
{
    // The gauge gets the first try, then the pumps in order; the search ends at the first one that
    // takes the announcer.
    if (CDependent::LinkAnnouncer(other)) return 1;
    for (const auto& pump : pumps) {
        if (pump->LinkAnnouncer(other)) return 1;
    }
    return 0;
}

void CSuctionGage::WriteAnnouncers(CStream& stream)
{
    CDependent::WriteAnnouncers(stream);
    for (const auto& pump : pumps) pump->WriteAnnouncers(stream);
}

void CSuctionGage::Update(double dt)
{
    CheckOnce(!pumps.empty(), "pumpList", ZAV_SOURCE_FILE, __LINE__);
    // Without power this stays 0, so the indication sinks toward zero although the pumps hold
    // their pressure.
    double value = 0.0;
    // Unpowered, the pumps are not run: they keep their last pressure.
    if (IsOn()) {
        for (const auto& pump : pumps) {
            pump->Update(dt);
            // The highest pressure counts, not the sum: pumps at 3.5 and 5 psi show as 5.
            value = std::max(value, static_cast<double>(pump->GetPressure()));
        }
    }
    FirstOrderLag(value, lagRate, &indication, dt);
    // The range is judged from the indication, not from the raw pump pressure, so it changes only
    // as the needle does. Both limits belong to the normal range: 4.0 and 6.0 are normal, 3.9 is
    // low and 6.1 is high.
    range = indication > kHighSuction ? kHigh : indication >= kNormalSuction ? kNormal : kLow;
}

int CSuctionGage::ReadTag(STag tagRead, CStream& stream)
{
    if (tagRead.getCode() != 'pump') return CDependent::ReadTag(tagRead, stream);
    if (stream.GetStreamTag().getCode() != kVehicleStream) {
        // The pump's data must still be consumed, or reading would go on in the middle of it.
        stream.SkipValue();
        return kTagHandled;
    }
    auto pump = std::make_unique<CPneumaticPump>();
    pump->ReadObject(stream, true);
    // AddPump takes ownership, hence the release.
    AddPump(pump.release());
    return kTagHandled;
}

void CSuctionGage::WriteTags(CStream& stream)
{
    CDependent::WriteTags(stream);
    if (stream.GetStreamTag().getCode() != kVehicleStream) return;
    for (const auto& pump : pumps) {
        stream.WriteTag('pump', "-- Pump Info --");
        pump->WriteObject(stream);
    }
}

int CSuctionGage::ReceiveMessage(int32_t messageId, int32_t group, EventMessage* message)
{
    // A message for another unit ends here and does not reach the pumps either.
    if (!message || !unitAccepted(*message, unitNumber)) return 0;
    if (messageId == 'getd' && group == static_cast<int32_t>(unitId.getCode()) &&
        message->GetUser(EventMessage::HARDWARE) == hardwareType) {
        message->SetReal(indication, this);
        return 1;
    }
    for (const auto& pump : pumps) {
        if (pump->ReceiveMessage(messageId, group, message) == 1) return 1;
    }
    return CDependent::ReceiveMessage(messageId, group, message);
}

// ---------------------------------------------------------------- air-driven base

CPneumaticSubsystem::CPneumaticSubsystem(STag signature)
    : CDependent(signature)
{
}

CPneumaticSubsystem& CPneumaticSubsystem::operator=(const CPneumaticSubsystem& other)
{
    if (this == &other) return *this;
    CDependent::operator=(other);
    suctionGage = other.suctionGage;
    regulated = other.regulated;
    return *this;
}

// The call is reported as a failed check, yet the caller still gets a usable copy that it must
// delete.
CSubsystem* CPneumaticSubsystem::Clone()
{
    platform::checkFailed("0", ZAV_SOURCE_FILE, __LINE__);
    auto* copy = new CPneumaticSubsystem(id);
    *copy = *this;
    return copy;
}

void CPneumaticSubsystem::Connect()
{
    CDependent::Connect();
    // The cast gives null if the responder is not a suction gauge. The subsystem then counts as
    // not driven, unless it has wires.
    suctionGage = dynamic_cast<CSuctionGage*>(FindResponder('suct', HW::GAUGE, 0));
    CheckOnce(suctionGage != nullptr, "suction", ZAV_SOURCE_FILE, __LINE__);
}

// Being driven takes less than normal suction: at 3 psi an instrument turns, but IsSuctionNormal
// still says 0.
int CPneumaticSubsystem::IsDriven()
{
    if (wireList) return IsOn();
    return suctionGage && suctionGage->GetSuction() > kDrivingSuction ? 1 : 0;
}

int CPneumaticSubsystem::IsSuctionNormal()
{
    if (wireList) return IsOn();
    if (!suctionGage) return 0;
    if (suctionGage->IsInGreen()) return 1;
    // A regulated system tolerates too much suction, such as while the pumps run at de-ice
    // pressure, but not too little.
    return suctionGage->IsHigh() && regulated ? 1 : 0;
}

int CPneumaticSubsystem::ReadTag(STag tagRead, CStream& stream)
{
    if (tagRead.getCode() != 'regd') return CDependent::ReadTag(tagRead, stream);
    // The tag carries no value; its presence alone sets the flag, and WriteTags leaves it out when
    // the flag is 0.
    regulated = 1;
    return kTagHandled;
}

void CPneumaticSubsystem::WriteTags(CStream& stream)
{
    CDependent::WriteTags(stream);
    if (stream.GetStreamTag().getCode() == kVehicleStream && regulated) stream.WriteTag('regd', "-- Pressure Regulated --");
}
