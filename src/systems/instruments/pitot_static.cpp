/*
 * Models the gauges fed by the vehicle's pitot and static ports, and the two switches that act on
 * those ports. Their common base fetches the port manager in Connect; the gauges then read
 * pressures by group number, while the switches address ports by the numbers in their list.
 * Altitude and airspeed are worked out when a 'getd' message asks for them, whereas Update moves
 * the lagged values, radio altitude and vertical speed. A message that a class doesn't handle
 * itself goes on to its base, except that the gauges answer 0 to one meant for another unit.
 */
#include "systems/instruments/pitot_static.h"

#include <algorithm>

#include "foundation/errors/vrk_exception.h"
#include "foundation/math/math_util.h"
#include "foundation/streams/tagged_stream.h"
#include "platform/assertion.h"
#include "sim/air.h"
#include "sim/ports/port.h"
#include "sim/situation.h"
#include "sim/vehicle/vehicle.h"

namespace {

// This factor and the next are reciprocals, so a setting survives the trip to millibars and back:
// 29.92 inches shows as about 1013.69 and returns as 29.92.
constexpr double kMillibarPerInch = 33.88;
constexpr double kInchPerMillibar = 0.029515938606847696;
constexpr double kStandardKollsman = 29.92;
// The speed of sound the Mach limit uses without air, ft/s.
constexpr double kNoAirSpeedOfSound = 1116.39;

// A real or whole number carried by a message; false for neither.
bool messageReal(const EventMessage& message, double& value)
{
    // The real form is tried first; a whole number is widened to double, so a sender may give a
    // setting as 30 or as 30.0.
    if (message.GetReal(value)) return true;
    int32_t whole = 0;
    if (!message.GetInt(whole)) return false;
    value = whole;
    return true;
}

// A message with unit 0 is addressed to no unit in particular and matches every instrument; any
// other number must equal the instrument's own.
bool unitMatches(const EventMessage& message, int32_t unitNumber)
{
    const int32_t unit = message.GetUser(EventMessage::UNIT);
    return unit == 0 || unit == unitNumber;
}

} // namespace

// ---------------------------------------------------------------- the base

CPitotStaticSubsystem::CPitotStaticSubsystem(STag signature)
    : CDependent(signature)
{
}

CPitotStaticSubsystem& CPitotStaticSubsystem::operator=(const CPitotStaticSubsystem& other)
{
    if (this == &other) return *this;
    CDependent::operator=(other);
    // The manager is shared, not owned: the copy points to the same one until its own Connect asks
    // again.
    portManager = other.portManager;
    groupNumber = other.groupNumber;
    portNumbers = other.portNumbers;
    return *this;
}

CSubsystem* CPitotStaticSubsystem::Clone()
{
    // Reached only when a derived class lacks its own Clone. The failure is reported, and the
    // caller still gets an object, but one of the base type with just the base's fields.
    platform::checkFailed("0", ZAV_SOURCE_FILE, __LINE__);
    auto* copy = new CPitotStaticSubsystem(STag('psys'));
    *copy = *this;
    return copy;
}

int CPitotStaticSubsystem::ReadTag(STag tagRead, CStream& stream)
{
    switch (tagRead.getCode()) {
    case 'gNum':
        stream.ReadInt(groupNumber);
        return kTagHandled;
    case 'aray':
        readNumberList(stream, portNumbers);
        return kTagHandled;
    default:
        return CDependent::ReadTag(tagRead, stream);
    }
}

void CPitotStaticSubsystem::WriteTags(CStream& stream)
{
    CDependent::WriteTags(stream);
    // Port wiring belongs to the vehicle, so other kinds of stream get only what CDependent
    // writes.
    if (stream.GetStreamTag().getCode() != kVehicleStream) return;
    // Group numbers start at 1; 0 means that no group was assigned, and the item is left out.
    if (groupNumber > 0) {
        stream.WriteTag('gNum', "-- Group Number --");
        stream.WriteInt(groupNumber);
    }
    writeNumberList(stream, 'aray', "-- Port Numbers --", portNumbers);
}

void CPitotStaticSubsystem::Connect()
{
    CDependent::Connect();
    // The cast is unchecked, so whatever answers to 'PORT' must be a CPortManager. The pointer may
    // be null, which is why each use tests it.
    portManager = static_cast<CPortManager*>(RequestComponent('PORT'));
}

// Without a manager both pressures read 0 and no static port is reported, so the altimeter holds
// its last value, the vertical speed sinks to 0 and the impact pressure is 0.
double CPitotStaticSubsystem::GetStaticPressure() { return portManager ? portManager->GetStaticPressure(groupNumber) : 0.0; }
double CPitotStaticSubsystem::GetPitotPressure() { return portManager ? portManager->GetPitotPressure(groupNumber) : 0.0; }
int CPitotStaticSubsystem::HasStaticPort() { return portManager && portManager->HasStatic(groupNumber) ? 1 : 0; }

// ---------------------------------------------------------------- altimeter

CAltimeter::CAltimeter()
    : CPitotStaticSubsystem(STag('alti'))
{
    hardwareType = HW::GAUGE;
}

// The announcer belongs to this altimeter, which is why assignment goes through ReplaceAnnouncer
// instead of copying the pointer.
CAltimeter::~CAltimeter() { DropOwnAnnouncer(decisionAnnouncer); }

CAltimeter& CAltimeter::operator=(const CAltimeter& other)
{
    // Self-assignment must stop here, before ReplaceAnnouncer is handed the same announcer as both
    // target and source.
    if (this == &other) return *this;
    CPitotStaticSubsystem::operator=(other);
    ReplaceAnnouncer(decisionAnnouncer, other.decisionAnnouncer);
    pressureAltitude = other.pressureAltitude;
    kollsman = other.kollsman;
    altitudeCorrection = other.altitudeCorrection;
    kollsmanUnit = other.kollsmanUnit;
    maxKollsman = other.maxKollsman;
    minKollsman = other.minKollsman;
    decisionHeight = other.decisionHeight;
    return *this;
}

CSubsystem* CAltimeter::Clone() { return cloneSubsystem(*this); }

void CAltimeter::Initialize()
{
    CPitotStaticSubsystem::Initialize();
    AnnounceOwn(decisionAnnouncer, 'dh__');
}

void CAltimeter::Update(double dt)
{
    // The indication here is the lagged radio altitude, not the barometric one, and the decision
    // height is compared with this lagged value, so the signal follows the needle and not the true
    // height.
    FirstOrderLag(GetRadioAltitude(), lagRate, &indication, dt);
    // Every crossing of the decision height reaches the listeners.
    if (decisionAnnouncer) decisionAnnouncer->SetValue(indication < decisionHeight ? 1 : 0);
}

// With no vehicle or the unit off the target is 0, so the needle runs down with the usual lag
// instead of freezing.
double CAltimeter::GetRadioAltitude() { return owner && IsOn() ? owner->GetHeightAboveGround() : 0.0; }

// Has a side effect: pressureAltitude is refreshed here and nowhere else in normal running, so the
// altitude held after a port fails is the one from the last call that found the port working. The
// correction is subtracted in every branch, the editor's included.
double CAltimeter::GetIndicatedAltitude()
{
    if (!gSimulateFlag) {
        // The editor moves the vehicle without air passing the ports.
        pressureAltitude = owner ? owner->GetAltitude() : 0.0;
    } else if (!CheckOnce(groupNumber > 0, "portGroupNumber > 0", ZAV_SOURCE_FILE, __LINE__)) {
        pressureAltitude = 0.0;
    } else if (HasStaticPort()) {
        pressureAltitude = PressureAltitude(static_cast<float>(GetStaticPressure()));
    }
    // Without a working static port the last altitude stays.
    return pressureAltitude - altitudeCorrection;
}

// Takes the value in the display unit, but limits and stores it in inches. With limits of 28 and
// 31, a request for 35 is stored as 31.
void CAltimeter::SetKollsman(double value)
{
    double inches = ToInchesHg(value);
    // Two comparisons, so that limits set the wrong way round still give a
    // defined value (the minimum wins).
    if (inches > maxKollsman) inches = maxKollsman;
    // With the limits swapped, maximum 28 and minimum 31, a request for 29.92 first drops to 28
    // and then rises to 31.
    if (inches < minKollsman) inches = minKollsman;
    // A zero result from SendChange ends the call, leaving the correction as it was.
    if (!SendChange('baro', &kollsman, inches, HW::GAUGE, unitNumber)) return;
    // The set pressure goes through the same function as the static pressure, so the two cancel
    // and the altimeter reads 0 where the static pressure equals the setting. It must follow
    // SendChange, since it uses the stored kollsman and not the requested value.
    altitudeCorrection = PressureAltitude(static_cast<float>(kInchOfMercury * kollsman));
}

double CAltimeter::GetKollsman() { return ToDisplayUnit(kollsman); }

void CAltimeter::SetDecisionHeight(double feet) { SendChange('dh__', &decisionHeight, feet, HW::GAUGE, unitNumber); }

double CAltimeter::ToDisplayUnit(double inches)
{
    switch (kollsmanUnit) {
    case kInchesHg: return inches;
    case kMillibar: return inches * kMillibarPerInch;
    // An unknown unit gives 0 in both directions; on the way in, SetKollsman then raises that 0 to
    // a positive minimum.
    default: return 0.0;
    }
}

double CAltimeter::ToInchesHg(double value)
{
    switch (kollsmanUnit) {
    case kInchesHg: return value;
    case kMillibar: return value * kInchPerMillibar;
    default: return 0.0;
    }
}

int CAltimeter::ReadTag(STag tagRead, CStream& stream)
{
    switch (tagRead.getCode()) {
    case 'Koll':
        // Stored directly, in inches and without SetKollsman, so neither the limits nor the
        // correction are applied. The correction therefore has its own item, 'altK', and the two
        // must be saved as a pair.
        stream.ReadDouble(kollsman);
        return kTagHandled;
    case 'altK':
        stream.ReadDouble(altitudeCorrection);
        return kTagHandled;
    case 'dh__':
        stream.ReadDouble(decisionHeight);
        return kTagHandled;
    case 'hiKn':
        stream.ReadDouble(maxKollsman);
        return kTagHandled;
    case 'loKn':
        stream.ReadDouble(minKollsman);
        return kTagHandled;
    case 'inhg':
        // The unit tags carry no value; their presence alone selects the unit.
        kollsmanUnit = kInchesHg;
        return kTagHandled;
    case 'mbar':
        kollsmanUnit = kMillibar;
        return kTagHandled;
    default:
        return CPitotStaticSubsystem::ReadTag(tagRead, stream);
    }
}

void CAltimeter::WriteTags(CStream& stream)
{
    CPitotStaticSubsystem::WriteTags(stream);
    const uint32_t kind = stream.GetStreamTag().getCode();
    if (kind == kSituationStream) {
        // The situation holds only departures from the standard setting and from zero, so a
        // missing item means that the object's present value stays.
        if (kollsman != kStandardKollsman) {
            stream.WriteTag('Koll', "-- Kollsman Setting --");
            stream.WriteDouble(kollsman);
        }
        if (altitudeCorrection != 0.0) {
            stream.WriteTag('altK', "-- Altitude Correction --");
            stream.WriteDouble(altitudeCorrection);
        }
        if (decisionHeight != 0.0) {
            stream.WriteTag('dh__', "-- Decision Height --");
            stream.WriteDouble(decisionHeight);
        }
    } else if (kind == kVehicleStream) {
        if (kollsmanUnit != kInchesHg) stream.WriteTag('mbar', "-- Kollsman Unit (millibar) --");
        stream.WriteTag('hiKn', "-- Max Kollsman Setting --");
        stream.WriteDouble(maxKollsman);
        stream.WriteTag('loKn', "-- Min Kollsman Setting --");
        stream.WriteDouble(minKollsman);
    }
}

int CAltimeter::ReceiveMessage(int32_t messageId, int32_t group, EventMessage* message)
{
    if (!message || !unitMatches(*message, unitNumber)) return 0;
    if (messageId == 'getd') {
        double value = 0.0;
        switch (group) {
        case 'alti': value = GetIndicatedAltitude(); break;
        case 'baro': value = GetKollsman(); break;
        case 'dh__': value = GetDecisionHeight(); break;
        // Answers with the lagged needle value, not with a fresh GetRadioAltitude.
        case 'rAlt': value = indication; break;
        default: return CPitotStaticSubsystem::ReceiveMessage(messageId, group, message);
        }
        message->SetReal(value, this);
        return 1;
    }
    if (messageId == 'setd' && (group == 'baro' || group == 'dh__')) {
        double value = 0.0;
        // A setting that carries no number isn't taken as 0; it goes on to the base and the
        // instrument keeps its value.
        if (!messageReal(*message, value)) return CPitotStaticSubsystem::ReceiveMessage(messageId, group, message);
        if (group == 'baro') SetKollsman(value);
        else SetDecisionHeight(value);
        message->SetReceiver(this);
        return 1;
    }
    return CPitotStaticSubsystem::ReceiveMessage(messageId, group, message);
}

// ---------------------------------------------------------------- vertical speed

CVerticalSpeedIndicator::CVerticalSpeedIndicator()
    : CPitotStaticSubsystem(STag('vsi_'))
{
    hardwareType = HW::GAUGE;
}

CVerticalSpeedIndicator& CVerticalSpeedIndicator::operator=(const CVerticalSpeedIndicator& other)
{
    if (this == &other) return *this;
    CPitotStaticSubsystem::operator=(other);
    verticalSpeed = other.verticalSpeed;
    return *this;
}

CSubsystem* CVerticalSpeedIndicator::Clone() { return cloneSubsystem(*this); }

void CVerticalSpeedIndicator::Update(double dt)
{
    // A blocked static port senses no change of pressure.
    const double target = owner && HasStaticPort() ? owner->GetVerticalAirVelocity() * 60.0 : 0.0;
    // The lag runs on verticalSpeed, which is then copied to the indication. The factor 60 in the
    // target turns a rate per second into one per minute, so 10 ft/s settles at 600.
    FirstOrderLag(target, lagRate, &verticalSpeed, dt);
    indication = verticalSpeed;
}

int CVerticalSpeedIndicator::ReceiveMessage(int32_t messageId, int32_t group, EventMessage* message)
{
    if (!message || !unitMatches(*message, unitNumber)) return 0;
    if (messageId == 'getd' && group == 'vsi_') {
        message->SetReal(verticalSpeed, this);
        return 1;
    }
    return CPitotStaticSubsystem::ReceiveMessage(messageId, group, message);
}

// ---------------------------------------------------------------- airspeed

CAirspeedIndicator::CAirspeedIndicator()
    : CPitotStaticSubsystem(STag('sped'))
{
    hardwareType = HW::GAUGE;
}

CAirspeedIndicator& CAirspeedIndicator::operator=(const CAirspeedIndicator& other)
{
    if (this == &other) return *this;
    CPitotStaticSubsystem::operator=(other);
    lastIndicated = other.lastIndicated;
    referenceMach = other.referenceMach;
    referenceSpeed = other.referenceSpeed;
    return *this;
}

CSubsystem* CAirspeedIndicator::Clone() { return cloneSubsystem(*this); }

// The pressure due to motion alone: the pitot port feels static plus impact pressure, so the
// static part is taken off.
double CAirspeedIndicator::GetImpactPressure() { return GetPitotPressure() - GetStaticPressure(); }

// Solves q = ½ρv² for v with a fixed calibration density, so the reading departs from the true
// airspeed as the air thins.
double CAirspeedIndicator::GetIndicatedAirspeed()
{
    return SafeSqrt(2.0 * GetImpactPressure() / kCalibrationDensity) * kGaugeKnotsPerFootPerSecond;
}

double CAirspeedIndicator::GetTrueAirspeed()
{
    if (!owner) return 0.0;
    // Only the forward body component counts, and motion backwards through the air reads 0.
    // GetGroundSpeed has no such floor and goes negative when the vehicle rolls backwards.
    return std::max(0.0, owner->GetBodyAirVelocity().z * kGaugeKnotsPerFootPerSecond);
}

double CAirspeedIndicator::GetGroundSpeed()
{
    if (!owner) return 0.0;
    return owner->GetBodyGroundVelocity().z * kGaugeKnotsPerFootPerSecond;
}

// The same formula as the indicated airspeed, but with the density of the surrounding air: at a
// quarter of the calibration density it gives twice the indicated value.
double CAirspeedIndicator::GetDensityAirspeed()
{
    CAir* air = owner ? owner->Air() : nullptr;
    // Written as a negated comparison so that a density of zero, below zero or not a number gives
    // 0 and never reaches the division.
    if (!CheckOnce(air != nullptr, "Air()", ZAV_SOURCE_FILE, __LINE__) || !(air->GetDensity() > 0.0)) return 0.0;
    return SafeSqrt(2.0 * GetImpactPressure() / air->GetDensity()) * kGaugeKnotsPerFootPerSecond;
}

// Gives the lower of the Mach limit and the fixed speed limit. The root of the density ratio turns
// the Mach limit from a true into an equivalent airspeed: Mach 0.8 with sound at 1000 ft/s and a
// ratio of 0.25 makes 0.8 × 1000 × 0.5 = 400 ft/s, which is then converted to knots.
double CAirspeedIndicator::GetMaxOperatingSpeed()
{
    CAir* air = owner ? owner->Air() : nullptr;
    const double sound = air ? air->GetSpeedOfSound() * SafeSqrt(air->GetDensityRatio()) : kNoAirSpeedOfSound;
    return std::min(kGaugeKnotsPerFootPerSecond * referenceMach * sound, referenceSpeed);
}

int CAirspeedIndicator::ReadTag(STag tagRead, CStream& stream)
{
    switch (tagRead.getCode()) {
    case 'rMmo':
        stream.ReadDouble(referenceMach);
        return kTagHandled;
    case 'rVmo':
        stream.ReadDouble(referenceSpeed);
        return kTagHandled;
    default:
        return CPitotStaticSubsystem::ReadTag(tagRead, stream);
    }
}

void CAirspeedIndicator::WriteTags(CStream& stream)
{
    CPitotStaticSubsystem::WriteTags(stream);
    if (stream.GetStreamTag().getCode() != kVehicleStream) return;
    // Zero stands for a limit that was not given, and such a limit isn't written.
    if (referenceMach > 0.0) {
        stream.WriteTag('rMmo', "-- Reference Maximum Operating Mach --");
        stream.WriteDouble(referenceMach);
    }
    if (referenceSpeed > 0.0) {
        stream.WriteTag('rVmo', "-- Reference Maximum Operating Airspeed (ktas) --");
        stream.WriteDouble(referenceSpeed);
    }
}

int CAirspeedIndicator::ReceiveMessage(int32_t messageId, int32_t group, EventMessage* message)
{
    if (!message || !unitMatches(*message, unitNumber)) return 0;
    if (messageId != 'getd') return CPitotStaticSubsystem::ReceiveMessage(messageId, group, message);
    double value = 0.0;
    switch (group) {
    case 'kias':
    case 'sped':
        // lastIndicated changes only when a message asks for the airspeed; a direct call of
        // GetIndicatedAirspeed leaves it alone.
        value = lastIndicated = GetIndicatedAirspeed();
        break;
    case 'ktas': value = GetTrueAirspeed(); break;
    case 'ktgs': value = GetGroundSpeed(); break;
    case 'kdas': value = GetDensityAirspeed(); break;
    case 'dvmo': value = GetMaxOperatingSpeed(); break;
    default: return CPitotStaticSubsystem::ReceiveMessage(messageId, group, message);
    }
    message->SetReal(value, this);
    return 1;
}

// ---------------------------------------------------------------- switches

CPitotHeatControl::CPitotHeatControl()
    : CPitotStaticSubsystem(STag('phsw'))
{
    hardwareType = HW::SWITCH;
    // The switch starts in the off position.
    hardwareState = 0;
    quietState = 0;
}

CSubsystem* CPitotHeatControl::Clone() { return cloneSubsystem(*this); }

void CPitotHeatControl::UpdateState()
{
    CPitotStaticSubsystem::UpdateState();
    // The heaters follow IsOn and not the bare switch position, and are set after the base update
    // so that they get the state it leaves behind.
    SetHeaters(IsOn());
}

int CPitotHeatControl::ReceiveMessage(int32_t messageId, int32_t group, EventMessage* message)
{
    // The autopilot panel reaches this switch by system, hardware and data tag together; the unit
    // number plays no part. Anything else, a null message included, goes to the base.
    const bool key = message && (messageId == 'getd' || messageId == 'setd') &&
                     message->GetSystem() == static_cast<int32_t>(kAutopilotSystem) &&
                     message->GetUser(EventMessage::HARDWARE) == kAutopilotHardware &&
                     message->GetUser(EventMessage::DATATAG) == static_cast<int32_t>('ptht');
    if (!key) return CPitotStaticSubsystem::ReceiveMessage(messageId, group, message);
    if (messageId == 'getd') {
        // Reports the switch position, which can differ from what GetHeater reads at the port.
        message->SetInt(hardwareState, this);
        return 1;
    }
    int32_t state = 0;
    message->GetInt(state);
    // Any nonzero number counts as on, so 5 becomes 1.
    SetState(state ? 1 : 0);
    message->SetReceiver(this);
    return 1;
}

void CPitotHeatControl::SetHeaters(int on)
{
    // The list is tested first, so missing port numbers are reported even when there is no
    // manager; a missing manager alone returns silently.
    if (!CheckOnce(!portNumbers.empty(), "portNumbers", ZAV_SOURCE_FILE, __LINE__) || !portManager) return;
    for (int32_t port : portNumbers) portManager->SetHeater(port, on);
}

int CPitotHeatControl::GetHeater()
{
    if (!CheckOnce(!portNumbers.empty(), "portNumbers", ZAV_SOURCE_FILE, __LINE__) || !portManager) return 0;
    // SetHeaters gives all listed ports the same state, so the first one answers for the whole
    // list.
    return portManager->GetHeater(portNumbers.front());
}

CStaticSourceControl::CStaticSourceControl()
    : CPitotStaticSubsystem(STag('sssw'))
{
    hardwareType = HW::SWITCH;
    hardwareState = 0;
    quietState = 0;
}

CSubsystem* CStaticSourceControl::Clone() { return cloneSubsystem(*this); }

void CStaticSourceControl::SetAlternateSource(int on)
{
    if (!CheckOnce(!portNumbers.empty(), "portNumbers", ZAV_SOURCE_FILE, __LINE__) || !portManager) return;
    // Selecting the alternate source means enabling the listed ports; the group's other ports are
    // not touched here.
    for (int32_t port : portNumbers) portManager->SetEnabled(port, on);
}

int CStaticSourceControl::GetAlternateSource()
{
    if (!CheckOnce(!portNumbers.empty(), "portNumbers", ZAV_SOURCE_FILE, __LINE__) || !portManager) return 0;
    return portManager->IsEnabled(portNumbers.front());
}

int CStaticSourceControl::ReceiveMessage(int32_t messageId, int32_t group, EventMessage* message)
{
    // The message must match in unit, in group (this unit's own id) and in hardware type. The null
    // test comes first because the rest read the message.
    const bool own = message && unitMatches(*message, unitNumber) && group == static_cast<int32_t>(unitId.getCode()) &&
                     message->GetUser(EventMessage::HARDWARE) == hardwareType;
    if (!own || (messageId != 'getd' && messageId != 'setd'))
        return CPitotStaticSubsystem::ReceiveMessage(messageId, group, message);
    if (messageId == 'getd') {
        message->SetInt(GetAlternateSource(), this);
        return 1;
    }
    int32_t wanted = 0;
    message->GetInt(wanted);
    // The ports themselves hold the state, so the present value is read back from the first one.
    // SendChange works on this local copy, and whatever it leaves there is then applied to every
    // listed port.
    int32_t current = GetAlternateSource();
    SendChange(&current, wanted);
    SetAlternateSource(current);
    message->SetReceiver(this);
    return 1;
}
