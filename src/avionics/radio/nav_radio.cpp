/*
 * Keeps a navigation receiver's active and standby frequency and holds the station found for the
 * active one. A change to the active frequency runs through SetFrequency and Tune to BeginTune,
 * which stores it and drops the old station before the lookup; a standby change just stores a
 * number. Update calls RecheckStation once the aircraft has moved far enough, and that tunes again
 * when the held station is lost or replaced by another. The area-navigation variant runs this
 * update first, then derives its read-outs from the held station, and its text methods format
 * them.
 */
#include "avionics/radio/nav_radio.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "avionics/radio/audio_panel.h"
#include "foundation/math/frequency.h"
#include "foundation/math/units.h"
#include "foundation/objects/event_message.h"
#include "foundation/streams/tagged_stream.h"
#include "foundation/text/vrk_str.h"
#include "scenery/navigation/navaid.h"
#include "sim/vehicle/vehicle.h"

namespace {

// The VHF navigation band: the MHz knob wraps inside it.
constexpr double kNavBandLow = 108.0;
constexpr double kNavBandHigh = 117.95;

// The RNAV distance read-out ends here.
constexpr double kMaxRNavDistance = 389.0;

// The format must take exactly one int, and snprintf cuts the text to 31 characters plus the
// terminator.
void formatNumber(VRKStr& out, const char* format, int32_t value)
{
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    out = text;
}

} // namespace

// ---------------------------------------------------------------- CNavRadio

CNavRadio::CNavRadio()
    : CNavRadio(nullptr, STag('navi'))
{
}

CNavRadio::CNavRadio(CVehicle* vehicle, STag type)
    : CRadio(vehicle, type)
{
    kindBits = kNav;
    lowLimit = kNavBandLow;
    highLimit = kNavBandHigh;
    // Assigned directly rather than through SetFrequency, so constructing a radio looks up no
    // station.
    tunedFrequency = kNavBandLow;
    standby = kNavBandLow;
    seekIncrement = 0.05;
}

// checkPosition is not copied, so the copy goes on measuring its movement from its own last check.
CNavRadio& CNavRadio::operator=(const CNavRadio& other)
{
    if (this == &other) return *this;
    CRadio::operator=(other);
    standby = other.standby;
    // A copied aircraft keeps the channel spacing its panel was set to.
    optionBits = other.optionBits;
    return *this;
}

CSubsystem* CNavRadio::Clone()
{
    // The id is passed on because this constructor serves more than one type; the radio keeps no
    // pointer to the copy.
    auto* copy = new CNavRadio(owner, id);
    *copy = *this;
    return copy;
}

int CNavRadio::ReadTag(STag tag, CStream& stream)
{
    if (tag != 'stby') return CRadio::ReadTag(tag, stream);
    double value = 0.0;
    stream.ReadDouble(value);
    // The value is read before it is tested, so the stream moves past it even when it is unusable
    // and the old standby stays.
    if (IsUsable(value)) standby = value;
    return kTagHandled;
}

void CNavRadio::WriteTags(CStream& stream)
{
    CRadio::WriteTags(stream);
    // Streams other than a situation get the base radio's tags and no standby frequency.
    if (stream.GetStreamTag().getCode() != kSituationStream) return;
    stream.WriteTag('stby', "---- standby frequency ----");
    stream.WriteDouble(standby);
}

void CNavRadio::Update(double)
{
    if (!owner) return;
    const double moved = checkPosition.DistanceTo(owner->GetPosition());
    if (moved * moved > kRecheckDistanceSquared) RecheckStation();
}

double CNavRadio::SetFrequency(double frequency)
{
    if (!IsUsable(frequency)) return 0.0;
    // Wrapping jumps to the opposite end and drops the overshoot: 118.0 becomes 108.0, and 107.95
    // becomes 117.95. The result is 0 when no station is received, though the new frequency is
    // kept.
    double tuned = wholeKilohertz(frequency) / 1000.0;
    if (tuned > highLimit) tuned = lowLimit;
    else if (tuned < lowLimit) tuned = highLimit;
    return Tune(tuned, nullptr);
}

bool CNavRadio::BeginTune(double frequency, CBasicNavaid** found)
{
    // Cleared before the first return, so the caller never reads a stale pointer after a failed
    // tuning.
    if (found) *found = nullptr;
    if (!IsUsable(frequency)) return false;
    tunedFrequency = frequency;
    // std::clamp is undefined when the low limit exceeds the high one, so the frequency is then
    // stored as it came.
    if (lowLimit <= highLimit) tunedFrequency = std::clamp(frequency, lowLimit, highLimit);
    // Without an aircraft there is no place to look from.
    if (!owner) return false;
    ReleaseStation();
    return true;
}

double CNavRadio::Tune(double frequency, CBasicNavaid** found)
{
    if (!BeginTune(frequency, found)) return 0.0;
    std::unique_ptr<CBasicNavaid> candidate(FindStation(frequency, 150.0f));
    // A candidate that cannot be received is deleted on return. The old station has already been
    // released, so the radio then holds none.
    if (!candidate || !candidate->Receive(frequency, owner->GetPosition())) return 0.0;
    // Ownership passes from the unique_ptr to the radio here; the pointer given out below stays
    // valid only while the radio holds that station.
    HoldStation(candidate.release(), true);
    if (found) *found = station.get();
    return frequency;
}

void CNavRadio::SetNavFrequency(double frequency, int32_t which)
{
    if (which == 0) SetFrequency(frequency);
    else if (which == 1) SetStandby(frequency);
}

double CNavRadio::SelectedFrequency(int32_t which) const
{
    if (which == 0) return tunedFrequency;
    if (which == 1) return standby;
    return 0.0;
}

double CNavRadio::GetNavFrequency(int32_t which) const { return SelectedFrequency(which); }

void CNavRadio::GetNavFrequencyText(VRKStr& out, int32_t which) const
{
    out = radioChannelText(IsTest() ? 888.8 : SelectedFrequency(which)).c_str();
}

void CNavRadio::NavMHzUp(int32_t which)
{
    // Selector 0 looks up the station again at each step, while 1 only changes the standby. With
    // another selector SelectedFrequency gives 0 and SetNavFrequency ignores the result, so
    // nothing changes.
    SetNavFrequency(stepWholeMHz(SelectedFrequency(which), 1, kNavBandLow, kNavBandHigh, kNavMHzWrap), which);
}

void CNavRadio::NavMHzDown(int32_t which)
{
    SetNavFrequency(stepWholeMHz(SelectedFrequency(which), -1, kNavBandLow, kNavBandHigh, kNavMHzWrap), which);
}

void CNavRadio::NavKHzUp(int32_t which)
{
    SetNavFrequency(FractionStepUp(SelectedFrequency(which), ChannelStep()), which);
}

void CNavRadio::NavKHzDown(int32_t which)
{
    SetNavFrequency(FractionStepDown(SelectedFrequency(which), ChannelStep()), which);
}

void CNavRadio::SetStandby(double frequency)
{
    // Only usability is tested, not the band; an out-of-band standby is wrapped when SwapStandby
    // passes it to SetFrequency.
    if (IsUsable(frequency)) standby = frequency;
}

void CNavRadio::SwapStandby()
{
    const double old = standby;
    // The active frequency must be saved into standby first, because SetFrequency overwrites it.
    standby = tunedFrequency;
    SetFrequency(old);
}

double CNavRadio::StandbyStepUp(double step)
{
    // A step of 0 stands for the seek increment, 0.05 MHz as constructed.
    if (step == 0.0) step = seekIncrement;
    double next = standby + step;
    if (next > highLimit) next = next - highLimit + lowLimit;
    SetStandby(next);
    return standby;
}

double CNavRadio::StandbyStepDown(double step)
{
    if (step == 0.0) step = seekIncrement;
    double next = standby - step;
    // The undershoot is carried round as well: 108.00 less 0.05 is 107.95, which becomes 117.90.
    if (next < lowLimit) next = highLimit - (lowLimit - next);
    SetStandby(next);
    return standby;
}

// The digit steps assign their result directly, whereas the fraction steps go through SetStandby
// and so drop an unusable one.
void CNavRadio::StandbyDigitUp1000() { standby = IncrementDigit(standby, 1000, lowLimit, highLimit); }
void CNavRadio::StandbyDigitDown1000() { standby = DecrementDigit(standby, 1000, lowLimit, highLimit); }
void CNavRadio::StandbyDigitUp100() { standby = IncrementDigit(standby, 100, lowLimit, highLimit); }
void CNavRadio::StandbyDigitDown100() { standby = DecrementDigit(standby, 100, lowLimit, highLimit); }
void CNavRadio::StandbyDigitUp10() { standby = IncrementDigit(standby, 10, lowLimit, highLimit); }
void CNavRadio::StandbyDigitDown10() { standby = DecrementDigit(standby, 10, lowLimit, highLimit); }
void CNavRadio::StandbyDigitUp1() { standby = IncrementDigit(standby, 1, lowLimit, highLimit); }
void CNavRadio::StandbyDigitDown1() { standby = DecrementDigit(standby, 1, lowLimit, highLimit); }
void CNavRadio::StandbyFractionUp() { SetStandby(FractionUpBySeek(standby)); }
void CNavRadio::StandbyFractionDown() { SetStandby(FractionDownBySeek(standby)); }

bool CNavRadio::CanHear(const double* frequency, double* volume)
{
    // The comparison is exact, with no tolerance, and on a mismatch the volume is left untouched.
    if (!frequency || *frequency != tunedFrequency) return false;
    // The volume is the audio panel's selector for this receiver; an
    // aircraft without an audio panel hears it at 0.
    const auto* panel = dynamic_cast<const CAudioPanelRadio*>(FindAudioPanel());
    // The volume is written even when the set is unpowered, so callers need the return value as
    // well.
    if (volume) *volume = panel && panel->IsNavSelected(unitNumber) ? 1.0 : 0.0;
    return IsPowered();
}

bool CNavRadio::RecheckStation()
{
    if (!owner) return HasStation();
    const SPosition position = owner->GetPosition();
    if (station && station->Receive(tunedFrequency, position)) {
        // This second lookup serves only the comparison and is freed afterwards; if it finds
        // nothing, the station still being received is kept.
        std::unique_ptr<CBasicNavaid> again(FindStation(tunedFrequency, 150.0f));
        if (again && isOtherStation(*again, *station)) {
            ReleaseStation();
            SetNavFrequency(tunedFrequency, 0);
        }
    } else {
        ReleaseStation();
        SetNavFrequency(tunedFrequency, 0);
    }
    // Stored whether or not a station was found, so the next recheck waits until the aircraft has
    // moved far enough again.
    checkPosition = position;
    return HasStation();
}

int CNavRadio::ReceiveMessage(int32_t messageId, int32_t group, EventMessage* message)
{
    if (!message || group != static_cast<int32_t>(unitId.getCode())) return 0;
    const int32_t unit = message->GetUser(EventMessage::UNIT);
    // Unit 0 addresses every receiver in the group; another number must match this one.
    if (unit != 0 && unit != unitNumber) return 0;
    const int32_t datum = message->GetUser(EventMessage::DATATAG);
    const bool spacing = datum == '25Kz' || datum == '50Kz';
    if (messageId == 'getd') {
        if (spacing) {
            message->SetInt((optionBits & kSpacing25) ? 1 : 0, this);
            return 1;
        }
        if (datum == 'navd') {
            // The radio keeps ownership of the station it hands out, and the pointer is null when
            // none is held.
            message->SetVoid(station.get(), this);
            return 1;
        }
        if (datum == 'stby') {
            message->SetReal(standby, this);
            return 1;
        }
    } else if (messageId == 'setd') {
        if (spacing) {
            int32_t on = 0;
            if (message->GetInt(on)) optionBits = on != 0 ? (optionBits | kSpacing25) : (optionBits & ~kSpacing25);
            return 1;
        }
        if (datum == 'stby') {
            double value = 0.0;
            // A message without a real value leaves the standby alone but still counts as handled.
            if (message->GetReal(value)) SetStandby(value);
            return 1;
        }
    }
    return CRadio::ReceiveMessage(messageId, group, message);
}

// ---------------------------------------------------------------- CRNavRadio

CRNavRadio::CRNavRadio()
    : CRNavRadio(nullptr)
{
}

CRNavRadio::CRNavRadio(CVehicle* vehicle)
    : CNavRadio(vehicle, STag('rnav'))
{
    // This replaces the bits set by the base constructor, so kNav has to be repeated.
    kindBits = kNav | kAreaNav;
    SetUpdatePeriod(1.0);
}

CRNavRadio& CRNavRadio::operator=(const CRNavRadio& other)
{
    if (this == &other) return *this;
    // The read-outs and their accumulator are not copied; they belong to each radio's own updates.
    CNavRadio::operator=(other);
    return *this;
}

CSubsystem* CRNavRadio::Clone()
{
    auto* copy = new CRNavRadio(owner);
    *copy = *this;
    return copy;
}

bool CRNavRadio::HasDMEStation() const { return station && station->HasDME(); }

void CRNavRadio::Update(double dt)
{
    // Comes first because its recheck may replace or drop the station that the read-outs are
    // measured from.
    CNavRadio::Update(dt);
    distance = 0.0;
    groundSpeed = 0.0;
    timeToStation = 0;
    if (!HasDMEStation() || !owner) return;
    accumulator += dt;
    if (!(accumulator > 1.0)) return;
    const double feet = static_cast<float>(station->GetPosition().DistanceTo(owner->GetPosition()));
    distance = std::min(feet / kFeetPerNauticalMile, kMaxRNavDistance);
    // The change over the last second; closing on the station makes it
    // negative, and the read-out shows the speed either way.
    const double change = feet - previousDistance;
    groundSpeed = std::fabs(change) / kFeetPerSecondPerKnot;
    previousDistance = feet;
    // Distance over change per second gives seconds: 60000 ft at 500 ft a second is 120 s, or 2
    // minutes. No change gives 99 instead of a division by zero.
    const double minutes = change == 0.0 ? 99.0 : std::trunc(std::fabs(feet / change) / 60.0);
    // The limit is applied before the conversion, so a huge quotient from a tiny change cannot
    // overflow the integer.
    timeToStation = minutes < 99.0 ? static_cast<int32_t>(minutes) : 99;
    accumulator -= 1.0;
}

void CRNavRadio::GetDistanceText(VRKStr& out) const
{
    if (!HasDMEStation()) {
        out = "---";
        return;
    }
    // Written as a negation so that a distance that is not a number also lands here and ends as
    // dashes.
    if (!(distance < 100.0)) {
        if (!(distance <= 999.0)) out = "---";
        else formatNumber(out, "%03d", static_cast<int32_t>(distance));
        return;
    }
    // Right-aligned into "00.0", so that 5.3 keeps its leading zero.
    char formatted[32];
    // Rounding can lengthen the text: 99.97 prints as "100.0", five characters, and is then used
    // whole.
    std::snprintf(formatted, sizeof formatted, "%2.1f", distance);
    std::string text = "00.0";
    const size_t length = std::strlen(formatted);
    if (length < text.size()) text.replace(text.size() - length, length, formatted);
    else text = formatted;
    out = text.c_str();
}

void CRNavRadio::GetSpeedText(VRKStr& out) const
{
    if (!HasDMEStation() || !(groundSpeed <= 999.0)) out = "---";
    else formatNumber(out, "%03d", static_cast<int32_t>(groundSpeed));
}

void CRNavRadio::GetTimeText(VRKStr& out) const
{
    if (!HasDMEStation() || timeToStation > 99) out = "--";
    else formatNumber(out, "%02d", timeToStation);
}
