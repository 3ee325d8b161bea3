/*
 * Drives the engine gauges and hour meters from the values the engine reports. On Update a gauge
 * takes its engine's figure and moves its needle, the shared field indication, towards it with a
 * first-order lag; the tachometers do this without power, while the torque, oil pressure and
 * general gauges sink to zero when it fails. Messages read the needle or, for some gauges, the
 * engine's own figure. The hour meters have no needle and add up running time instead, at a much
 * slower update rate. Settings go to vehicle files, and what changes in use goes to situation
 * files.
 */
#include "systems/engine/engine_instruments.h"

#include <algorithm>

#include "foundation/errors/vrk_exception.h"
#include "foundation/math/math_util.h"
#include "foundation/streams/tagged_stream.h"
#include "platform/assertion.h"
#include "sim/engines/engine_manager.h"
#include "sim/vehicle/vehicle.h"

namespace {

// The default reference bug of an N1 gauge and its limits, percent.
constexpr double kDefaultReference = 98.0;
// WriteTags leaves a value equal to its default out of a vehicle file, so these must stay the
// values a new gauge starts with, or a reloaded gauge would differ from the saved one.
constexpr double kDefaultReferenceMin = 10.0;
constexpr double kDefaultReferenceMax = 120.0;

// The hour meters wake once a minute.
constexpr double kHourMeterPeriod = 60.0;

// Stands in when a file gives an unusable scale; at 2400 rpm the timer then counts one hour per
// hour.
constexpr float kDefaultRpmScale = 2400.0f;


} // namespace

// ---------------------------------------------------------------- tachometers

CTachometer::CTachometer()
    : CEngineSubsystem('tach')
{
    hardwareType = HW::GAUGE;
}

CSubsystem* CTachometer::Clone() { return cloneSubsystem(*this); }

void CTachometer::Update(double dt)
{
    // Driven by the engine itself: it needs no power.
    FirstOrderLag(GetRpm(), lagRate, &indication, dt);
}

int CTachometer::ReceiveMessage(int32_t messageId, int32_t group, EventMessage* message)
{
    // Three groups ask for rpm: 'rpm1' and 'rpm2' name the engine in the group itself, and 'rpmn'
    // carries its number in the ENGINE field, which must match exactly. A tachometer on engine 2
    // passes an 'rpm1' request on to the base class.
    if (messageId == 'getd' && message) {
        bool mine = false;
        switch (group) {
        case 'rpm1':
            mine = engineNumber == 1;
            break;
        case 'rpm2':
            mine = engineNumber == 2;
            break;
        case 'rpmn':
            mine = message->GetUser(EventMessage::ENGINE) == engineNumber;
            break;
        default:
            break;
        }
        // The engine's own rpm, not the lagging needle.
        if (mine) {
            message->SetReal(GetRpm(), this);
            return 1;
        }
    }
    return CEngineSubsystem::ReceiveMessage(messageId, group, message);
}

CN1Tachometer::CN1Tachometer()
    : CEngineSubsystem('_N1_')
{
    hardwareType = HW::GAUGE;
}

CN1Tachometer& CN1Tachometer::operator=(const CN1Tachometer& other)
{
    if (this == &other) return *this;
    CEngineSubsystem::operator=(other);
    reference = other.reference;
    referenceMin = other.referenceMin;
    referenceMax = other.referenceMax;
    return *this;
}

CSubsystem* CN1Tachometer::Clone() { return cloneSubsystem(*this); }

// Values are stored as they come, without holding the reference within the limits: WriteTags puts
// 'refr' first, so on reading it the limits that belong to it are not yet known.
int CN1Tachometer::ReadTag(STag tagRead, CStream& stream)
{
    switch (tagRead.getCode()) {
    case 'refr':
        stream.ReadDouble(reference);
        return kTagHandled;
    case 'rmin':
        stream.ReadDouble(referenceMin);
        return kTagHandled;
    case 'rmax':
        stream.ReadDouble(referenceMax);
        return kTagHandled;
    default:
        return CEngineSubsystem::ReadTag(tagRead, stream);
    }
}

void CN1Tachometer::WriteTags(CStream& stream)
{
    CEngineSubsystem::WriteTags(stream);
    const uint32_t kind = stream.GetStreamTag().getCode();
    // The bug is situation state; a vehicle file that set other values keeps
    // them too, or they would be lost on saving it.
    const bool situation = kind == kSituationStream;
    // Only these two kinds of stream get the bug. A situation file takes all three values even at
    // their defaults, so that loading it also resets a bug that was moved; a vehicle file takes
    // only those that differ.
    if (!situation && kind != kVehicleStream) return;
    if (situation || reference != kDefaultReference) {
        stream.WriteTag('refr', "-- reference setting --");
        stream.WriteDouble(reference);
    }
    if (situation || referenceMin != kDefaultReferenceMin) {
        stream.WriteTag('rmin', "-- reference min --");
        stream.WriteDouble(referenceMin);
    }
    if (situation || referenceMax != kDefaultReferenceMax) {
        stream.WriteTag('rmax', "-- reference max --");
        stream.WriteDouble(referenceMax);
    }
}

void CN1Tachometer::Update(double dt) { FirstOrderLag(GetN1Percent(), lagRate, &indication, dt); }

int CN1Tachometer::ReceiveMessage(int32_t messageId, int32_t group, EventMessage* message)
{
    // Past this test the message is a request for this gauge, and its DATATAG selects which value
    // is meant.
    if (!message || !AddressMatches(*message, true) || !IsRequestTo(messageId, group, unitId, *message, true))
        return CEngineSubsystem::ReceiveMessage(messageId, group, message);
    const int32_t datum = message->GetUser(EventMessage::DATATAG);
    if (messageId == 'getd') {
        // An unknown or absent datum reads the needle, so a plain 'getd' works without one. A set
        // is stricter and hands an unknown datum to the base class.
        double value = indication;
        switch (datum) {
        case 'refr':
            value = reference;
            break;
        case 'rmax':
            value = referenceMax;
            break;
        case 'rmin':
            value = referenceMin;
            break;
        case 'true':
            // 'true' skips the lag and asks the engine itself. Engines() must be tested first,
            // since the manager is used only when it says there is one; without it the answer is
            // 0.
            value = Engines() ? engineManager->GetN1(engineNumber) : 0.0;
            break;
        default:
            break;
        }
        message->SetReal(value, this);
        return 1;
    }
    double value = 0.0;
    if (!message->GetReal(value)) return CEngineSubsystem::ReceiveMessage(messageId, group, message);
    switch (datum) {
    // With limits of 10 and 120, a request for 130 gives 120 and one for 5 gives 10. If the limits
    // are crossed, the lower limit wins because std::max is applied last.
    case 'refr':
        // std::clamp would be undefined with limits set the wrong way round.
        reference = std::max(referenceMin, std::min(value, referenceMax));
        break;
    case 'rmax':
        // A new limit does not move the reference. With the bug at 98, setting the maximum to 90
        // leaves it at 98 until the next 'refr' is set.
        referenceMax = value;
        break;
    case 'rmin':
        referenceMin = value;
        break;
    default:
        return CEngineSubsystem::ReceiveMessage(messageId, group, message);
    }
    message->SetReceiver(this);
    return 1;
}

CN2Tachometer::CN2Tachometer()
    : CEngineSubsystem('_N2_')
{
    hardwareType = HW::GAUGE;
}

CSubsystem* CN2Tachometer::Clone() { return cloneSubsystem(*this); }

void CN2Tachometer::Update(double dt) { FirstOrderLag(GetN2Percent(), lagRate, &indication, dt); }

int CN2Tachometer::ReceiveMessage(int32_t messageId, int32_t group, EventMessage* message)
{
    if (!message || messageId != 'getd' || !AddressMatches(*message, true) ||
        !IsRequestTo(messageId, group, unitId, *message, true))
        return CEngineSubsystem::ReceiveMessage(messageId, group, message);
    // The needle is the normal answer; only the datum 'true' gets the engine's figure, without
    // lag.
    const bool engineValue = message->GetUser(EventMessage::DATATAG) == static_cast<int32_t>('true');
    const double n2 = Engines() ? engineManager->GetN2(engineNumber) : 0.0;
    message->SetReal(engineValue ? n2 : indication, this);
    return 1;
}

// ---------------------------------------------------------------- torque and oil pressure

CTorqueMeter::CTorqueMeter()
    : CEngineSubsystem('torq')
{
    hardwareType = HW::GAUGE;
}

CSubsystem* CTorqueMeter::Clone() { return cloneSubsystem(*this); }

void CTorqueMeter::Update(double dt)
{
    // Without power the target is zero, so the needle falls back through the lag rather than
    // jumping.
    const double torque = IsOn() && Engines() ? engineManager->GetTorque(engineNumber) : 0.0;
    FirstOrderLag(torque, lagRate, &indication, dt);
}

int CTorqueMeter::ReceiveMessage(int32_t messageId, int32_t group, EventMessage* message)
{
    if (!message || messageId != 'getd' || !AddressMatches(*message, true) ||
        !IsRequestTo(messageId, group, unitId, *message, true))
        return CEngineSubsystem::ReceiveMessage(messageId, group, message);
    const bool engineValue = message->GetUser(EventMessage::DATATAG) == static_cast<int32_t>('true');
    // The engine's figure does not depend on the gauge having power, unlike the needle.
    const double torque = Engines() ? engineManager->GetTorque(engineNumber) : 0.0;
    message->SetReal(engineValue ? torque : indication, this);
    return 1;
}

COilPressureGage::COilPressureGage()
    : CEngineSubsystem('oilP')
{
    hardwareType = HW::GAUGE;
}

COilPressureGage::~COilPressureGage() { DropOwnAnnouncer(lowPressure); }

COilPressureGage& COilPressureGage::operator=(const COilPressureGage& other)
{
    if (this == &other) return *this;
    CEngineSubsystem::operator=(other);
    lowPressureLimit = other.lowPressureLimit;
    // The destructor drops the gauge's announcer, so a copy must not end up sharing the pointer
    // with its source.
    ReplaceAnnouncer(lowPressure, other.lowPressure);
    return *this;
}

CSubsystem* COilPressureGage::Clone() { return cloneSubsystem(*this); }

int COilPressureGage::ReadTag(STag tagRead, CStream& stream)
{
    if (tagRead != 'lowP') return CEngineSubsystem::ReadTag(tagRead, stream);
    stream.ReadInt(lowPressureLimit);
    return kTagHandled;
}

void COilPressureGage::WriteTags(CStream& stream)
{
    CEngineSubsystem::WriteTags(stream);
    // A limit of zero or less counts as not set and is not written; with 0 the needle would have
    // to fall below zero to warn.
    if (stream.GetStreamTag().getCode() != kVehicleStream || lowPressureLimit <= 0) return;
    stream.WriteTag('lowP', "-- Low Pressure Warning Limit (psi) --");
    stream.WriteInt(lowPressureLimit);
}

void COilPressureGage::Initialize()
{
    CEngineSubsystem::Initialize();
    AnnounceOwn(lowPressure, 'loOP');
}

void COilPressureGage::Update(double dt)
{
    // The warning set below compares strictly: with a limit of 25 psi it comes on at 24 and is off
    // at exactly 25. As the needle lags, it comes on a little after the pressure itself has
    // dropped.
    const double pressure = IsOn() && Engines() ? engineManager->GetOilPressure(engineNumber) : 0.0;
    FirstOrderLag(pressure, lagRate, &indication, dt);
    // The needle, not the engine: an unpowered gauge warns once it has dropped.
    if (lowPressure) lowPressure->SetValue(indication < lowPressureLimit ? 1 : 0);
}

// Only the needle can be read here; a DATATAG is not looked at.
int COilPressureGage::ReceiveMessage(int32_t messageId, int32_t group, EventMessage* message)
{
    if (!message || messageId != 'getd' || !AddressMatches(*message, false) ||
        !IsRequestTo(messageId, group, unitId, *message, true))
        return CEngineSubsystem::ReceiveMessage(messageId, group, message);
    message->SetReal(indication, this);
    return 1;
}

// ---------------------------------------------------------------- engine gauge

CEngineGage::CEngineGage()
    : CEngineSubsystem('egag')
{
    hardwareType = HW::GAUGE;
}

CEngineGage& CEngineGage::operator=(const CEngineGage& other)
{
    if (this == &other) return *this;
    CEngineSubsystem::operator=(other);
    celsius = other.celsius;
    return *this;
}

CSubsystem* CEngineGage::Clone() { return cloneSubsystem(*this); }

int CEngineGage::ReadTag(STag tagRead, CStream& stream)
{
    // The two unit tags carry no value, their presence is the setting. If a file holds both, the
    // later one wins.
    switch (tagRead.getCode()) {
    case 'degC':
        celsius = 1;
        return kTagHandled;
    case 'degF':
        celsius = 0;
        return kTagHandled;
    default:
        return CEngineSubsystem::ReadTag(tagRead, stream);
    }
}

void CEngineGage::WriteTags(CStream& stream)
{
    CEngineSubsystem::WriteTags(stream);
    // A vehicle file gets exactly one of the two tags, so the unit is explicit even when it is the
    // default.
    if (stream.GetStreamTag().getCode() != kVehicleStream) return;
    if (celsius) stream.WriteTag('degC', "-- Gauge Units of Celsius --");
    else stream.WriteTag('degF', "-- Gauge Units of Fahrenheit --");
}

// The tags listed here must be the ones EngineValue knows. A tag added only there would move the
// needle but leave a 'getd' without a value.
bool CEngineGage::ShowsKnownValue() const
{
    switch (tag.getCode()) {
    case 'eEGT':
    case 'eITT':
    case 'eCHT':
    case 'eMAP':
    case 'oilT':
        return true;
    default:
        return false;
    }
}

// The entry's tag picks the engine figure, which lets one class serve all these gauges. An unknown
// tag, or no engines, gives 0.
double CEngineGage::EngineValue()
{
    if (!Engines()) return 0.0;
    switch (tag.getCode()) {
    case 'eEGT':
        return engineManager->GetEGT(engineNumber);
    case 'eITT':
        return engineManager->GetITT(engineNumber);
    case 'eCHT':
        return engineManager->GetCHT(engineNumber);
    case 'eMAP':
        return engineManager->GetManifoldPressure(engineNumber);
    case 'oilT':
        return engineManager->GetOilTemperature(engineNumber);
    default:
        return 0.0;
    }
}

void CEngineGage::Update(double dt)
{
    double value = 0.0;
    // The conversion belongs inside the power test: an unpowered Celsius gauge then sinks to 0 and
    // not to -17.8. With power, 1400 degrees Fahrenheit shows as 760 Celsius, from 1368 * 5 / 9.
    if (IsOn()) {
        value = EngineValue();
        // The engines report Fahrenheit; the conversion applies to every
        // tag, manifold pressure included, as the gauges always have.
        if (celsius) value = (value - 32.0) * 5.0 / 9.0;
    }
    FirstOrderLag(value, lagRate, &indication, dt);
}

int CEngineGage::ReceiveMessage(int32_t messageId, int32_t group, EventMessage* message)
{
    // The group is compared with the gauge's tag, not its unit id, so the request names the
    // reading it wants.
    if (!message || messageId != 'getd' || group != static_cast<int32_t>(tag.getCode()) ||
        !AddressMatches(*message, false))
        return CEngineSubsystem::ReceiveMessage(messageId, group, message);
    // Another tag is accepted without an answer.
    if (ShowsKnownValue()) message->SetReal(indication, this);
    return 1;
}

// ---------------------------------------------------------------- hour meters

CHourMeter::CHourMeter(STag type, uint32_t vehicleGroup)
    : CEngineSubsystem(type)
    , mVehicleGroup(vehicleGroup)
{
    hardwareType = HW::GAUGE;
    // Whether the engine turns is checked once per update, and the whole dt then counts or none of
    // it; a start or stop between two updates is therefore only as exact as this period.
    SetUpdatePeriod(kHourMeterPeriod);
}

CHourMeter& CHourMeter::operator=(const CHourMeter& other)
{
    if (this == &other) return *this;
    CEngineSubsystem::operator=(other);
    // The vehicle group is not copied. It is fixed by the constructor of the concrete meter, so
    // two meters of one type already agree on it.
    hours = other.hours;
    return *this;
}

int CHourMeter::ReadTag(STag tagRead, CStream& stream)
{
    if (tagRead != 'hour') return CEngineSubsystem::ReadTag(tagRead, stream);
    double value = 0.0;
    stream.ReadDouble(value);
    // Goes through SetHours, as the messages do, so a negative number in a file becomes 0.
    SetHours(value);
    return kTagHandled;
}

void CHourMeter::WriteTags(CStream& stream)
{
    CEngineSubsystem::WriteTags(stream);
    // Hours are situation state, and a meter at zero writes nothing because a missing tag leaves a
    // new meter where it is.
    if (stream.GetStreamTag().getCode() != kSituationStream || hours == 0.0) return;
    stream.WriteTag('hour', "-- Number of hours Engine has run --");
    stream.WriteDouble(hours);
}

void CHourMeter::SetHours(double value) { hours = value < 0.0 ? 0.0 : value; }

// Hours are the stored unit: 60 seconds add 60 / 3600, or about 0.0167.
void CHourMeter::AddSeconds(double seconds) { SetHours(hours + seconds / 3600.0); }

// Above 1 rpm counts as turning, so a remnant of rotation in a stopped engine does not run the
// meters.
bool CHourMeter::EngineTurns() { return static_cast<float>(GetRpm()) > 1.0f; }

int CHourMeter::ReceiveMessage(int32_t messageId, int32_t group, EventMessage* message)
{
    // The meter answers to its unit id and to the fixed group of its type, 'HOBS' or 'TAKT'. No
    // engine number is compared here, but the HARDWARE field must name a gauge.
    const bool ownGroup = group == static_cast<int32_t>(unitId.getCode()) || group == static_cast<int32_t>(mVehicleGroup);
    if (!message || !ownGroup || (messageId != 'getd' && messageId != 'setd') ||
        message->GetUser(EventMessage::HARDWARE) != hardwareType)
        return CEngineSubsystem::ReceiveMessage(messageId, group, message);
    if (messageId == 'getd') {
        message->SetReal(GetHours(), this);
        return 1;
    }
    double value = 0.0;
    // A set without a real number is passed on and leaves the hours alone.
    if (!message->GetReal(value)) return CEngineSubsystem::ReceiveMessage(messageId, group, message);
    SetHours(value);
    message->SetReceiver(this);
    return 1;
}

CHobbsMeter::CHobbsMeter()
    : CHourMeter('hobs', 'HOBS')
{
}

CSubsystem* CHobbsMeter::Clone() { return cloneSubsystem(*this); }

void CHobbsMeter::Update(double dt)
{
    // Counts plain clock time at any engine speed above the threshold, but only while the meter
    // has power.
    if (IsOn() && EngineTurns()) AddSeconds(dt);
}

CTachTimer::CTachTimer()
    : CHourMeter('takt', 'TAKT')
{
}

CTachTimer& CTachTimer::operator=(const CTachTimer& other)
{
    if (this == &other) return *this;
    CHourMeter::operator=(other);
    rpmScale = other.rpmScale;
    return *this;
}

CSubsystem* CTachTimer::Clone() { return cloneSubsystem(*this); }

int CTachTimer::ReadTag(STag tagRead, CStream& stream)
{
    if (tagRead != 'rpmK') return CHourMeter::ReadTag(tagRead, stream);
    // The check is written as a negation so that a NaN fails it too, which scale <= 0 would let
    // through. A rejected scale is reported and replaced by 2400.
    float scale = 0.0f;
    stream.ReadFloat(scale);
    // The scale divides the running time: a file's zero or negative scale
    // would stop the timer or run it backwards.
    if (!(scale > 0.0f)) {
        platform::checkFailed("rpmScale > 0", ZAV_SOURCE_FILE, __LINE__);
        scale = kDefaultRpmScale;
    }
    rpmScale = scale;
    return kTagHandled;
}

void CTachTimer::WriteTags(CStream& stream)
{
    CHourMeter::WriteTags(stream);
    // A scale of zero is not written, since ReadTag would reject it when the file is loaded.
    if (stream.GetStreamTag().getCode() != kVehicleStream || rpmScale == 0.0f) return;
    stream.WriteTag('rpmK', "-- RPM Scale --");
    stream.WriteFloat(rpmScale);
}

void CTachTimer::Update(double dt)
{
    if (!IsOn() || !EngineTurns()) return;
    // Time is weighted by speed: with a scale of 2400, a minute at 2400 rpm adds 60 seconds and a
    // minute at 1200 rpm adds 30.
    AddSeconds(static_cast<float>(GetRpm()) * dt / rpmScale);
}
