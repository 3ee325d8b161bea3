// The radio base: life, copies, streams, messages and the frequency
// arithmetic of the knobs.
#include "avionics/radio/radio.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "avionics/radio/radio_hooks.h"
#include "foundation/math/frequency.h"
#include "foundation/objects/event_message.h"
#include "foundation/streams/tagged_stream.h"
#include "foundation/text/vrk_str.h"
#include "scenery/database/database.h"
#include "scenery/database/database_key.h"
#include "scenery/database/record_arrays.h"
#include "scenery/navigation/comm.h"
#include "scenery/navigation/ils.h"
#include "scenery/navigation/nav_data_manager.h"
#include "scenery/navigation/navaid.h"
#include "scenery/navigation/navigation_record_fields.h"
#include "sim/vehicle/vehicle.h"

namespace {

// Every radio made in the process, clones included, takes the next id; the
// ATC sites know a radio by it.
int32_t gNextRadioId = 0;

// A seek that would need more tunings than this for one lap (an increment
// far below the band's width) is refused: it would hold the frame for
// minutes. The widest real lap, an HF band in 1-kHz steps, is 28000.
constexpr double kMaxSeekSteps = 100000.0;

} // namespace

// The limits are inclusive and the correction is applied once, so span must be the whole MHz the
// band covers. With 118.000 to 136.975 and span 18, 118.5 down gives 117.5, which is below the
// band, so the result is 118.5 + 18 = 136.5.
double stepWholeMHz(double value, int32_t direction, double low, double high, double span)
{
    const double next = value + direction;
    if (direction > 0 && next > high) return value - span;
    if (direction < 0 && next < low) return value + span;
    return next;
}

void formatRadioText(VRKStr& out, const char* format, double value)
{
    // The format must take exactly one double. snprintf cuts a longer result to 63 characters and
    // still terminates it.
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    out = text;
}

CILS* AsILS(CBasicNavaid* station)
{
    // The type tag is compared before the cast, so a station must pass both tests; null and other
    // kinds give null.
    if (!station || station->GetObjectType() != 'nils') return nullptr;
    return dynamic_cast<CILS*>(station);
}

const CILS* AsILS(const CBasicNavaid* station)
{
    // Dropping const here is harmless because the other overload only inspects the object, and the
    // result is const again.
    return AsILS(const_cast<CBasicNavaid*>(station));
}

bool isOtherStation(const CBasicNavaid& found, const CBasicNavaid& held)
{
    return found.GetObjectType() != held.GetObjectType() || !(found.GetKey() == held.GetKey()) ||
        found.GetType() != held.GetType() || found.GetFrequency() != held.GetFrequency();
}

CNavaid* AsNavaid(CBasicNavaid* station)
{
    if (!station || station->GetObjectType() != 'naid') return nullptr;
    return dynamic_cast<CNavaid*>(station);
}

double wholeKilohertz(double frequency)
{
    // The nudge is a millionth of a kHz: enough to lift 130199.99999999999 to 130200, too little
    // to round up a real fraction, so 118.0255 still gives 118025.
    return std::trunc(frequency * 1000.0 + 1e-6);
}

// ---------------------------------------------------------------- life

CRadio::CRadio(CVehicle* vehicle, STag type)
    : CDependent(type)
    , radioId(gNextRadioId++)
{
    // kindBits keeps its 0 here, so HasFlags is false and the nav and comm setters return at once
    // until a concrete radio sets its kind.
    hardwareType = HW::RADIO;
    hardwareState = 1;
    owner = vehicle;
}

CRadio::~CRadio()
{
    // As the power-off, without the windows: the aircraft may be going with
    // the situation that shows them.
    StopSound();
    // The hooks are function pointers that may be unset, so each is tested before its call. The
    // listener key is read from the subscription, so this must come before the subscription is
    // handed back.
    if (subscription && gRadioATCHooks.removeListener && gRadioATCHooks.listenerKey) {
        const int32_t key = gRadioATCHooks.listenerKey(subscription);
        // A negative key means no listener is registered. Storing -1 after the removal keeps the
        // same key from being removed twice.
        if (key >= 0) gRadioATCHooks.removeListener(key);
        if (gRadioATCHooks.setListenerKey) gRadioATCHooks.setListenerKey(subscription, -1);
    }
    // No listener may keep the id of a radio that is gone.
    if (gRadioATCHooks.forgetRadio) gRadioATCHooks.forgetRadio(radioId);
    // Inside a destructor virtual calls reach the versions of CRadio, not those of a derived
    // radio, whose part is already destroyed. A derived class must release its own holdings in its
    // own destructor.
    ReleaseStation();
    ReleaseComm();
    HandBackSubscription();
    ReleaseVoice();
}

int32_t CRadio::PeekNextRadioId() { return gNextRadioId; }

CRadio& CRadio::operator=(const CRadio& other)
{
    if (this == &other) return *this;
    CDependent::operator=(other);
    // The frequency is copied as a plain value, not through SetFrequency, so copying starts no
    // station search; the station comes over as a clone below.
    tunedFrequency = other.tunedFrequency;
    lowLimit = other.lowLimit;
    highLimit = other.highLimit;
    seekIncrement = other.seekIncrement;
    owner = other.owner;
    ReleaseStation();
    if (other.station) {
        station.reset(other.station->Clone());
        // stationILS must point into this radio's own clone, because the other radio may delete
        // its station first. It stays null when the source held an ILS without having identified
        // it.
        if (other.stationILS) stationILS = AsILS(station.get());
    }
    // Clone returns a more general pointer; the cast back is valid because the source is a CILS.
    // An empty source gives an empty copy, which also clears a record held before.
    auto cloneILS = [](const std::unique_ptr<CILS>& ils) {
        return std::unique_ptr<CILS>(ils ? static_cast<CILS*>(ils->Clone()) : nullptr);
    };
    ilsRecord = cloneILS(other.ilsRecord);
    for (size_t i = 0; i < beacons.size(); ++i) beacons[i] = cloneILS(other.beacons[i]);
    return *this;
}

CSubsystem* CRadio::Clone()
{
    // The constructor gives the copy a fresh radioId, and the assignment leaves it alone, so two
    // radios do not share one id.
    auto* copy = new CRadio(owner, id);
    *copy = *this;
    return copy;
}

void CRadio::Initialize()
{
    CDependent::Initialize();
    // A frequency of 0 means nothing was tuned, as PowerOff leaves it. The call is virtual, so the
    // concrete radio does its own look-up.
    if (tunedFrequency != 0.0) SetFrequency(tunedFrequency);
}

bool CRadio::IsUsable(double value) { return std::isfinite(value); }

bool CRadio::IsAddressed(int32_t group, const EventMessage* message) const
{
    // The tag code is unsigned and the group signed, hence the cast before comparing.
    if (!message || group != static_cast<int32_t>(unitId.getCode())) return false;
    const int32_t unit = message->GetUser(EventMessage::UNIT);
    return unit == 0 || unit == unitNumber;
}

// ---------------------------------------------------------------- streams

int CRadio::ReadTag(STag tag, CStream& stream)
{
    double* target = nullptr;
    switch (tag.getCode()) {
    case 'tune': target = &tunedFrequency; break;
    case 'lowf': target = &lowLimit; break;
    case 'high': target = &highLimit; break;
    case 'seek': target = &seekIncrement; break;
    default: return CDependent::ReadTag(tag, stream);
    }
    // The number is read before it is judged, so the stream moves past it even when it is
    // rejected. A NaN or infinity then leaves the old value, and the tag still counts as handled.
    double value = 0.0;
    stream.ReadDouble(value);
    if (IsUsable(value)) *target = value;
    return kTagHandled;
}

void CRadio::WriteTags(CStream& stream)
{
    CDependent::WriteTags(stream);
    // The stream's own tag decides what is written: the current setting into a situation, the band
    // and increment into a vehicle file. ReadTag accepts the four tags from either.
    const uint32_t kind = stream.GetStreamTag().getCode();
    if (kind == kSituationStream) {
        stream.WriteTag('tune', "---- tuned frequency ----");
        stream.WriteDouble(tunedFrequency);
    } else if (kind == kVehicleStream) {
        stream.WriteTag('lowf', "---- low frequency range ----");
        stream.WriteDouble(lowLimit);
        stream.WriteTag('high', "---- high frequency range ----");
        stream.WriteDouble(highLimit);
        stream.WriteTag('seek', "---- seek increment ----");
        stream.WriteDouble(seekIncrement);
    }
}

// ---------------------------------------------------------------- messages

int CRadio::ReceiveMessage(int32_t messageId, int32_t group, EventMessage* message)
{
    if (!message || group != static_cast<int32_t>(unitId.getCode())) return 0;
    const int32_t unit = message->GetUser(EventMessage::UNIT);
    if (unit != 0 && unit != unitNumber) return 0;
    const int32_t datum = message->GetUser(EventMessage::DATATAG);
    // Stays null for 'test' alone; the get and set branches below use that to tell the test flag
    // from the four numbers.
    double* value = nullptr;
    switch (datum) {
    case 'tune': value = &tunedFrequency; break;
    case 'lfrq': value = &lowLimit; break;
    case 'hfrq': value = &highLimit; break;
    case 'sinc': value = &seekIncrement; break;
    case 'test': break;
    default: return CDependent::ReceiveMessage(messageId, group, message);
    }
    if (messageId == 'getd') {
        if (value) message->SetReal(*value, this);
        else message->SetInt(IsTest() ? 1 : 0, this);
        return 1;
    }
    // A known datum with a message that is neither get nor set still goes to the base class.
    if (messageId != 'setd') return CDependent::ReceiveMessage(messageId, group, message);
    if (!value) {
        int32_t on = 0;
        // A payload that is not an integer leaves the test state as it was, yet the message is
        // reported as handled.
        if (message->GetInt(on)) SetTest(on != 0);
        return 1;
    }
    double real = 0.0;
    if (!message->GetReal(real) || !IsUsable(real)) return 1;
    // The frequency goes through the virtual setter so that the station follows it; the limits and
    // increment are stored directly and do not retune the radio.
    if (datum == 'tune') SetFrequency(real);
    else *value = real;
    return 1;
}

// ---------------------------------------------------------------- tuning

void CRadio::GetBeaconRecords(CILS** first, CILS** second, CILS** third, CILS** fourth) const
{
    CILS** outs[] = {first, second, third, fourth};
    for (size_t i = 0; i < beacons.size(); ++i) {
        // A caller passes null for a beacon it does not want. The pointers stay owned by this
        // radio and end with ReleaseStation.
        if (outs[i]) *outs[i] = beacons[i].get();
    }
}

// Since tunedFrequency is left untouched, the step and digit knobs have no effect on a plain
// CRadio, and SeekUp finds nothing.
double CRadio::SetFrequency(double) { return 0.0; }

double CRadio::SeekUp()
{
    // An increment that does not advance, a band turned upside down or a
    // value that is no number would seek for ever.
    if (!(seekIncrement > 0.0) || !IsUsable(tunedFrequency) || !IsUsable(lowLimit) || !IsUsable(highLimit) ||
        lowLimit > highLimit)
        return 0.0;
    // One lap from the start through the band's top and round to the start;
    // a start below the band never comes round again, so the lap is counted.
    const double span = std::max(highLimit, tunedFrequency) - std::min(lowLimit, tunedFrequency);
    // The two extra steps allow for the wrap to the low end and for rounding. A band of 108 to
    // 117.95 in steps of 0.05 spans 9.95, so a lap is about 199 + 2 = 201.
    const double lap = span / seekIncrement + 2.0;
    if (!IsUsable(lap) || lap > kMaxSeekSteps) return 0.0;
    // Kept apart because SetFrequency may change tunedFrequency on each try, while the end of the
    // lap is judged against the first value.
    const double start = tunedFrequency;
    // Candidates are counted from the start and, after the wrap, from the low
    // end: a sum of 199 increments of 0.05 would drift off the channels.
    double origin = start;
    double count = 1.0;
    double candidate = origin + count * seekIncrement;
    double previous = candidate;
    for (double steps = 0.0; steps <= lap; steps += 1.0) {
        // The low end itself is tried next, with count 0; the overshoot is dropped so that
        // candidates fall on the grid of the band.
        if (candidate > highLimit) {
            candidate = lowLimit;
            origin = lowLimit;
            count = 0.0;
        }
        // This catches a start that lies on the grid. One off the grid, such as 108.03 with steps
        // of 0.05 from 108, is caught by the next test when the candidate goes from 108.00 to
        // 108.05.
        if (candidate == start) return 0.0;
        // The search wrapped past the start.
        if (previous < start && candidate > start) return 0.0;
        // Each try really tunes the radio, so a successful candidate is already set when it is
        // returned.
        if (SetFrequency(candidate) != 0.0) return candidate;
        previous = candidate;
        count += 1.0;
        candidate = origin + count * seekIncrement;
    }
    return 0.0;
}

void CRadio::PushToTalk(int32_t) { }

double CRadio::GetFrequency(int32_t) const { return tunedFrequency; }

void CRadio::GetFrequencyText(VRKStr& out, int32_t) const { formatRadioText(out, "%.2f", tunedFrequency); }

double CRadio::StepUp(double step)
{
    if (step == 0.0) step = seekIncrement;
    double next = tunedFrequency + step;
    if (next > highLimit) next = lowLimit;
    SetFrequency(next);
    // The result is what the radio now holds, which differs from next if the concrete setter
    // refused or adjusted it.
    return tunedFrequency;
}

double CRadio::StepDown(double step)
{
    if (step == 0.0) step = seekIncrement;
    double next = tunedFrequency - step;
    if (next < lowLimit) next = highLimit;
    SetFrequency(next);
    return tunedFrequency;
}

// The place counts in the radio's own unit, kHz or MHz. When no digit fits, RollDigit returns the
// old value and the radio is simply tuned to it again.
void CRadio::DigitUp10000() { SetFrequency(IncrementDigit(tunedFrequency, 10000, lowLimit, highLimit)); }
void CRadio::DigitDown10000() { SetFrequency(DecrementDigit(tunedFrequency, 10000, lowLimit, highLimit)); }
void CRadio::DigitUp1000() { SetFrequency(IncrementDigit(tunedFrequency, 1000, lowLimit, highLimit)); }
void CRadio::DigitDown1000() { SetFrequency(DecrementDigit(tunedFrequency, 1000, lowLimit, highLimit)); }
void CRadio::DigitUp100() { SetFrequency(IncrementDigit(tunedFrequency, 100, lowLimit, highLimit)); }
void CRadio::DigitDown100() { SetFrequency(DecrementDigit(tunedFrequency, 100, lowLimit, highLimit)); }
void CRadio::DigitUp10() { SetFrequency(IncrementDigit(tunedFrequency, 10, lowLimit, highLimit)); }
void CRadio::DigitDown10() { SetFrequency(DecrementDigit(tunedFrequency, 10, lowLimit, highLimit)); }
void CRadio::DigitUp1() { SetFrequency(IncrementDigit(tunedFrequency, 1, lowLimit, highLimit)); }
void CRadio::DigitDown1() { SetFrequency(DecrementDigit(tunedFrequency, 1, lowLimit, highLimit)); }
void CRadio::FractionUp() { SetFrequency(FractionUpBySeek(tunedFrequency)); }
void CRadio::FractionDown() { SetFrequency(FractionDownBySeek(tunedFrequency)); }

void CRadio::SetNavFrequency(double frequency, int32_t which)
{
    if (!HasFlags(kNav) || which != 0) return;
    // Tuning comes first because the concrete setter may hold a station of its own; that one is
    // released next and replaced by the one found here.
    SetFrequency(frequency);
    ReleaseStation();
    CBasicNavaid* found = FindStation(frequency, 150.0f);
    if (!found) return;
    // A station on the frequency that cannot be received is still held, but not identified:
    // stationILS and the runway record stay null.
    const bool received = owner && found->Receive(frequency, owner->GetPosition());
    HoldStation(found, received);
}

double CRadio::GetNavFrequency(int32_t which) const
{
    return HasFlags(kNav) && which == 0 ? tunedFrequency : 0.0;
}

void CRadio::GetNavFrequencyText(VRKStr& out, int32_t which) const
{
    if (HasFlags(kNav) && which == 0) out = radioChannelText(tunedFrequency).c_str();
    else out = "0.0";
}

void CRadio::NavMHzUp(int32_t) { }
void CRadio::NavMHzDown(int32_t) { }
void CRadio::NavKHzUp(int32_t) { }
void CRadio::NavKHzDown(int32_t) { }
void CRadio::SwapNav() { }

void CRadio::SetCommFrequencyWithComm(double frequency, CComm* comm, int32_t which)
{
    if (!HasFlags(kComm) || which != 0) return;
    const double before = tunedFrequency;
    // The facility is given (the automatic tuner's choice): the setter must
    // not first subscribe to, or hand back for, whatever it finds nearest.
    tuningWithComm = comm != nullptr;
    SetFrequency(frequency);
    tuningWithComm = false;
    // The comparison uses the frequency the setter accepted, not the one requested. Repeating the
    // same frequency with a subscription held leaves the ATC side alone, even if another comm is
    // given.
    if (tunedFrequency != before || !subscription) TuneATC(tunedFrequency, comm);
}

void CRadio::SetCommFrequency(double frequency, int32_t which) { SetCommFrequencyWithComm(frequency, nullptr, which); }

double CRadio::GetCommFrequency(int32_t which) const
{
    return HasFlags(kComm) && which == 0 ? tunedFrequency : 0.0;
}

void CRadio::GetCommFrequencyText(VRKStr& out, int32_t which) const
{
    if (HasFlags(kComm) && which == 0) out = radioChannelText(tunedFrequency).c_str();
    else out = "000.0";
}

void CRadio::CommMHzUp(int32_t) { }
void CRadio::CommMHzDown(int32_t) { }
void CRadio::CommKHzUp(int32_t) { }
void CRadio::CommKHzDown(int32_t) { }
void CRadio::SwapComm() { }
void CRadio::ToggleSpacing() { }

void CRadio::ReleaseSubscription(CATCSubscription* held)
{
    // Only the subscription actually held is forgotten, so a late call for an earlier one cannot
    // drop its successor. Nothing is deleted, as the site owns it.
    if (held && held == subscription) subscription = nullptr;
}

void CRadio::SetTest(bool on)
{
    if (on) stateBits |= kTestBit;
    else stateBits &= ~kTestBit;
}

void CRadio::SetATCListening(bool) { }

// ---------------------------------------------------------------- knob arithmetic

double CRadio::RollDigit(double value, int32_t place, double low, double high, int32_t direction) const
{
    // A frequency has no digits below 0.
    if (place <= 0 || !IsUsable(value) || value < 0.0 || !IsUsable(low) || !IsUsable(high)) return value;
    // For 1500 at place 100 the span is 1000, the part below is 500, the digit 5 and the base
    // 1000. A fraction stays in the base: 1500.5 gives 1000.5.
    const double span = static_cast<double>(place) * 10.0;
    // The part below the next higher place.
    const double below = std::fmod(value, span);
    const int32_t digit = static_cast<int32_t>(std::trunc(below) / place);
    const double base = value - static_cast<double>(digit) * place;
    int32_t lowest = -1;
    int32_t highest = -1;
    // Candidates rise with k, so the digits that fit form one unbroken run and its two ends
    // describe it. In a band of 190 to 1750, base 1000 at place 100 allows 0 to 7: 1700 up gives
    // 1000, and 1000 down gives 1700.
    for (int32_t k = 0; k <= 9; ++k) {
        const double candidate = base + static_cast<double>(k) * place;
        if (candidate < low || candidate > high) continue;
        if (lowest < 0) lowest = k;
        highest = k;
    }
    // No digit keeps the value in the band (a band upside down): the value
    // stays as it is.
    if (lowest < 0) return value;
    int32_t next = digit + direction;
    if (next > highest) next = lowest;
    else if (next < lowest) next = highest;
    return base + static_cast<double>(next) * place;
}

double CRadio::IncrementDigit(double value, int32_t place, double low, double high) const
{
    return RollDigit(value, place, low, high, 1);
}

double CRadio::DecrementDigit(double value, int32_t place, double low, double high) const
{
    return RollDigit(value, place, low, high, -1);
}

double CRadio::FractionStep(double value, double step, int32_t direction) const
{
    if (!IsUsable(value) || !IsUsable(step)) return value;
    // The sum is done in whole kHz so that repeated steps gather no binary error. A step loses its
    // part below 1 kHz: 0.0125 moves by 12.
    const double kilohertz = wholeKilohertz(value);
    const double stepKilohertz = wholeKilohertz(step);
    // A huge finite value can overflow to infinity when multiplied by 1000, so the products are
    // tested again.
    if (!IsUsable(kilohertz) || !IsUsable(stepKilohertz)) return value;
    const double megahertz = std::trunc(kilohertz / 1000.0);
    // The remainder drops any carry into the MHz, which is put back from the original value:
    // 118.000 down by 0.025 is 117975, remainder 975, hence 118.975.
    double within = std::trunc(std::fmod(kilohertz + direction * stepKilohertz, 1000.0));
    // A value below the step would leave the MHz; it wraps inside it too.
    if (within < 0.0) within += 1000.0;
    return (within + megahertz * 1000.0) / 1000.0;
}

double CRadio::FractionStepUp(double value, double step) const { return FractionStep(value, step, 1); }

double CRadio::FractionStepDown(double value, double step) const { return FractionStep(value, step, -1); }

void CRadio::ClearRange()
{
    lowLimit = 0.0;
    // With this range digits 0 to 9 fit at each knob place for a value from 0 up to 99999, so the
    // digits roll freely.
    highLimit = 999999.0;
}

// ---------------------------------------------------------------- stations

CBasicNavaid* CRadio::FindStation(double frequency, float)
{
    if (!owner || !gNavDataManager || !IsUsable(frequency)) return nullptr;
    const SPosition& position = owner->GetPosition();
    double navaidDistance = 0.0;
    double ilsDistance = 0.0;
    // Both searches hand over objects to be freed; the smart pointers delete the one not chosen.
    std::unique_ptr<CBasicNavaid> navaid(
        gNavDataManager->FindNearestNavaidOnFrequency(position, frequency, navaidDistance, 0));
    std::unique_ptr<CBasicNavaid> ils(gNavDataManager->FindILSOnFrequency(position, frequency, ilsDistance));
    if (navaid && ils) return navaidDistance < ilsDistance ? navaid.release() : ils.release();
    // Covers one result or none: with neither found, releasing the empty pointer gives null.
    return navaid ? navaid.release() : ils.release();
}

void CRadio::HoldStation(CBasicNavaid* found, bool identify)
{
    // Call ReleaseStation first, as SetNavFrequency does: this deletes the old station but does
    // not clear stationILS, which would otherwise point at the deleted object, nor the old runway
    // records when it returns early.
    station.reset(found);
    CILS* ils = AsILS(found);
    if (!ils || !identify) return;
    stationILS = ils;
    // The station is completed before it is identified, because the look-up key is built from its
    // airport key and runway identifier.
    if (gNavDataManager) gNavDataManager->ResolveILS(*ils);
    ilsRecord.reset(IdentifyStation(*ils));
}

CILS* CRadio::IdentifyStation(CILS& ils)
{
    CDatabase table;
    table.Open("ils");
    if (!table.isOpen() || !table.hasIndex()) return nullptr;
    // One byte more than the index's key length leaves room for the terminator; a longer key is
    // cut to fit by snprintf.
    std::vector<char> key(static_cast<size_t>(table.indexHeader().keyLength) + 1, '\0');
    std::snprintf(key.data(), key.size(), "%s%s", ils.GetAirportKey().getText(), ils.GetRunwayIdentifier().getText());
    const CILSRecordArray records(table, table.Find(key.data(), 0));
    std::unique_ptr<CILS> record;
    for (int32_t i = 0; i < records.GetCount(); ++i) {
        const SILSRecord& bytes = records.data()[i];
        const int32_t type = recordInt32(bytes.bytes, kILSTypeOffset);
        // The type is matched as a whole number, not bit by bit, so a record with several bits set
        // is passed over. If a type occurs twice, the later record replaces the earlier.
        switch (type) {
        case 128:
            record = std::make_unique<CILS>(bytes);
            if (gNavDataManager) gNavDataManager->ResolveILS(*record);
            break;
        // This record is not kept; it sets bit 16 in the type of the held station itself, which is
        // why the parameter is not const.
        case 16: ils.SetType(ils.GetType() | 0x10); break;
        case 2048: beacons[0] = std::make_unique<CILS>(bytes); break;
        case 1024: beacons[1] = std::make_unique<CILS>(bytes); break;
        case 512: beacons[2] = std::make_unique<CILS>(bytes); break;
        case 256: beacons[3] = std::make_unique<CILS>(bytes); break;
        default: break;
        }
    }
    // Null when no record of type 128 turned up; beacons found on the way are kept even then.
    return record.release();
}

void CRadio::ReleaseStation()
{
    // Cleared together with the station it points into, so that no dangling pointer remains.
    stationILS = nullptr;
    station.reset();
    ilsRecord.reset();
    for (std::unique_ptr<CILS>& beacon : beacons) beacon.reset();
}

void CRadio::ReleaseComm() { atcComm.reset(); }

bool CRadio::CanHear(const double*, double*) { return false; }

void CRadio::PowerOff()
{
    // Listening stops while the subscription is still held; only afterwards does it go back to its
    // site.
    Unsubscribe();
    ReleaseStation();
    ReleaseComm();
    HandBackSubscription();
    // Set directly, without the setter, so no search starts. A situation saved now stores 0, and
    // Initialize will then tune nothing.
    tunedFrequency = 0.0;
}
