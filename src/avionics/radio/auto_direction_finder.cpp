/*
 * Keeps the panel state of a direction finder radio: its frequencies, mode knob, two timers, lamps
 * and display texts. Most of that state is bits in one flags word, which buttons, knob, messages
 * and streams change and from which lamps and texts are worked out on request. Update must run
 * regularly, since it advances the timers and restores the defaults when power is lost. Tuning
 * looks up the nearest matching beacon and keeps it as the station. Stream items and messages not
 * recognised here go on to CNavRadio.
 */
#include "avionics/radio/auto_direction_finder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "foundation/objects/event_message.h"
#include "foundation/streams/tagged_stream.h"
#include "foundation/text/vrk_str.h"
#include "scenery/navigation/nav_data_manager.h"
#include "scenery/navigation/navaid.h"
#include "sim/vehicle/vehicle.h"

namespace {

// The panel's flags as situation items: bare tags, written for set bits.
struct SADFFlagTag {
    uint32_t tag;
    uint32_t bit;
    const char* comment;
};
// One table serves both directions: ReadTag sets the bit of a tag it meets, WriteTags emits the
// tag of a set bit. The bit of a new row must also be in kSituationFlags, or a bit set before
// loading would survive a situation that omits its tag.
constexpr SADFFlagTag kADFFlagTags[] = {
    {'powr', CAutoDirectionFinder::kPower, "---- power flag ----"},
    {'adf_', CAutoDirectionFinder::kADF, "---- ADF flag ----"},
    {'bfo_', CAutoDirectionFinder::kBFO, "---- BFO flag ----"},
    {'sby_', CAutoDirectionFinder::kFRQ, "---- FRQ flag ----"},
    {'flt_', CAutoDirectionFinder::kFLT, "---- FLT flag ----"},
    {'et__', CAutoDirectionFinder::kET, "---- ET flag ----"},
    {'etst', CAutoDirectionFinder::kETRunning, "---- Elapsed timer is running ----"},
    {'tone', CAutoDirectionFinder::kTone, "---- Tone flag ----"},
};

// What a situation's items decide: every panel state except the tenths,
// which belong to the set's configuration.
constexpr uint32_t kSituationFlags = 0x1FFu | CAutoDirectionFinder::kTone;

// What a copy takes over: the switch, the buttons and the tenths.
constexpr uint32_t kCopiedFlags = CAutoDirectionFinder::kPower | CAutoDirectionFinder::kADF |
    CAutoDirectionFinder::kBFO | CAutoDirectionFinder::kFRQ | CAutoDirectionFinder::kFLT | CAutoDirectionFinder::kET |
    CAutoDirectionFinder::kTenths;

// Null means the tag is no flag, and ReadTag then goes on to its items with values.
const SADFFlagTag* flagTagOf(uint32_t tag)
{
    for (const SADFFlagTag& entry : kADFFlagTags) {
        if (entry.tag == tag) return &entry;
    }
    return nullptr;
}

} // namespace

CAutoDirectionFinder::CAutoDirectionFinder()
    : CAutoDirectionFinder(nullptr)
{
}

CAutoDirectionFinder::CAutoDirectionFinder(CVehicle* vehicle)
    : CNavRadio(vehicle, STag('adfr'))
{
    Reset();
    // Reset leaves kTenths alone, so the constructor has to clear it itself.
    flags &= ~kTenths;
}

// Serves both construction and the loss of power in Update. It leaves kTenths as it is, because
// that belongs to the set's configuration and not to its running state.
void CAutoDirectionFinder::Reset()
{
    lowLimit = 200.0;
    highLimit = 1799.0;
    tunedFrequency = 200.0;
    standby = 200.0;
    seekIncrement = 1.0;
    kindBits = kDirectionFinder;
    mode = kModeADF;
    flightTimer = 0.0;
    elapsedTimer = 0.0;
    volume = 1.0f;
    countUp = 1;
    SetUpdatePeriod(1.0);
    flags |= kPower | kADF | kFLT | kETRunning;
    // With kInFlight cleared, the flight timer stays at zero until a later Update finds the set on
    // and the owner airborne.
    flags &= ~(kWasOn | kBFO | kFRQ | kInFlight | kET | kTone);
    // The beacon of the old frequency is no station of 200 kHz.
    ReleaseStation();
}

CAutoDirectionFinder& CAutoDirectionFinder::operator=(const CAutoDirectionFinder& other)
{
    if (this == &other) return *this;
    CNavRadio::operator=(other);
    flightTimer = other.flightTimer;
    elapsedTimer = other.elapsedTimer;
    // Bits outside the mask keep the target's values. kWasOn and kInFlight are among them, as they
    // record what this set itself last saw of its power and its owner.
    flags = (flags & ~kCopiedFlags) | (other.flags & kCopiedFlags);
    countUp = other.countUp;
    // The knob goes with the flags it set: a copy in ANT with the ADF flag
    // clear must not show the knob at ADF.
    mode = other.mode;
    volume = other.volume;
    return *this;
}

CSubsystem* CAutoDirectionFinder::Clone()
{
    // The constructor runs Reset first, so whatever the assignment does not carry over starts from
    // the defaults. The copy has the same owner.
    auto* copy = new CAutoDirectionFinder(owner);
    *copy = *this;
    return copy;
}

// ---------------------------------------------------------------- streams

int CAutoDirectionFinder::ReadTag(STag tag, CStream& stream)
{
    const uint32_t code = tag.getCode();
    if (const SADFFlagTag* flag = flagTagOf(code)) {
        // A flag item is a bare tag, so there is no value to read from the stream.
        flags |= flag->bit;
        return kTagHandled;
    }
    switch (code) {
    // The clearing has to come before the flag items are read, or it would wipe bits they had just
    // set. Other kinds of stream leave the flags alone.
    case 'bgno':
        // The situation writes only the flags that are set: its items
        // decide every one of them, not the state the set had before.
        if (stream.GetStreamTag().getCode() == kSituationStream) flags &= ~kSituationFlags;
        return CNavRadio::ReadTag(tag, stream);
    case 'frct':
        flags |= kTenths;
        seekIncrement = 0.1;
        return kTagHandled;
    case 'mode': {
        int32_t value = mode;
        stream.ReadInt(value);
        // A value beyond the knob's range lands on the nearest end. ApplyMode is not called,
        // because the flags come from their own items.
        mode = std::clamp(value, static_cast<int32_t>(kModeOff), static_cast<int32_t>(kModeTone));
        return kTagHandled;
    }
    case 'ftim':
    case 'etim': {
        double value = 0.0;
        stream.ReadDouble(value);
        // An unusable value leaves the timer as it was, but the item still counts as handled.
        if (IsUsable(value)) (code == 'ftim' ? flightTimer : elapsedTimer) = value;
        return kTagHandled;
    }
    default: return CNavRadio::ReadTag(tag, stream);
    }
}

void CAutoDirectionFinder::WriteTags(CStream& stream)
{
    CNavRadio::WriteTags(stream);
    const uint32_t kind = stream.GetStreamTag().getCode();
    // A vehicle stream gets only the configuration here; the running state below goes to
    // situations alone.
    if (kind == kVehicleStream) {
        // The tenths are the set's configuration; without the item a vehicle
        // file read back would lose them.
        if (flags & kTenths) stream.WriteTag('frct', "---- tenths of kHz ----");
        return;
    }
    if (kind != kSituationStream) return;
    stream.WriteTag('mode', "---- mode ----");
    stream.WriteInt(mode);
    stream.WriteTag('ftim', "---- flight timer ----");
    stream.WriteDouble(flightTimer);
    stream.WriteTag('etim', "---- elapsed timer ----");
    stream.WriteDouble(elapsedTimer);
    for (const SADFFlagTag& flag : kADFFlagTags) {
        if (flags & flag.bit) stream.WriteTag(flag.tag, flag.comment);
    }
}

// ---------------------------------------------------------------- life

bool CAutoDirectionFinder::OwnerInFlight() const { return owner && !owner->IsOnGround(); }

void CAutoDirectionFinder::Initialize()
{
    CNavRadio::Initialize();
    if (!owner) return;
    // Both remembered states are taken from the real ones, so the first Update does not mistake
    // the starting condition for a change.
    SetFlag(kInFlight, OwnerInFlight());
    SetFlag(kWasOn, IsPowered());
}

void CAutoDirectionFinder::Update(double dt)
{
    CNavRadio::Update(dt);
    const bool powered = IsPowered();
    if (powered != ((flags & kWasOn) != 0)) {
        // Only the change from on to off resets. Switching on merely records the new state, as the
        // defaults were already restored when power went.
        if (flags & kWasOn) Reset();
        SetFlag(kWasOn, powered);
    }
    // While IsPowered() holds, a clear kPower only stops the timers; their values stay.
    if (!powered || !(flags & kPower)) return;
    // Once in the air the flight timer runs until the set loses power.
    if (!(flags & kInFlight) && OwnerInFlight()) flags |= kInFlight;
    if (flags & kInFlight) flightTimer += dt;
    if (!(flags & kETRunning)) return;
    if (countUp) {
        elapsedTimer += dt;
        return;
    }
    // The countdown turns into a count up at zero and keeps the overshoot: with 0.4 s left and dt
    // of 1.0 the result is -0.6, which becomes 0.6 counting up.
    elapsedTimer -= dt;
    if (elapsedTimer < 0.0) {
        countUp = 1;
        elapsedTimer = std::fabs(elapsedTimer);
    }
}

// Returns the frequency when a beacon was found and 0.0 otherwise. The station member keeps the
// beacon; the caller's pointer only refers to it and must not outlive it there.
double CAutoDirectionFinder::Tune(double frequency, CBasicNavaid** found)
{
    if (!BeginTune(frequency, found) || !gNavDataManager) return 0.0;
    double distance = 0.0;
    // Non-directional beacons only (type 8), at any distance.
    station.reset(gNavDataManager->FindNearestNavaidOnFrequency(owner->GetPosition(), frequency, distance, 8));
    if (!station) return 0.0;
    if (found) *found = station.get();
    return frequency;
}

// ---------------------------------------------------------------- displays

void CAutoDirectionFinder::FormatFrequency(VRKStr& out, double value) const
{
    char text[64];
    // The clamp precedes the cast because converting a double outside the int range is undefined.
    // The cast drops the fraction, so 350.7 shows as 350.
    if (flags & kTenths) std::snprintf(text, sizeof text, "%.1f", value);
    else std::snprintf(text, sizeof text, "%4d", static_cast<int32_t>(std::clamp(value, -9999.0, 99999.0)));
    out = text;
}

void CAutoDirectionFinder::GetNavFrequencyText(VRKStr& out, int32_t which) const
{
    const double value = IsTest() ? 8888.8 : SelectedFrequency(which);
    char text[64];
    // Unlike FormatFrequency, this pads the tenths form to six characters, so 350.5 gets one
    // leading space.
    if (flags & kTenths) std::snprintf(text, sizeof text, "%6.1f", value);
    else std::snprintf(text, sizeof text, "%4d", static_cast<int32_t>(std::clamp(value, -9999.0, 99999.0)));
    out = text;
}

void CAutoDirectionFinder::GetActiveText(VRKStr& out) const
{
    out = "";
    if (!IsSetOn()) return;
    if (IsTest()) out = (flags & kTenths) ? "8888.8" : "8888";
    else FormatFrequency(out, tunedFrequency);
}

void CAutoDirectionFinder::GetRightText(VRKStr& out) const
{
    out = "";
    if (!IsSetOn()) return;
    // The standby frequency takes precedence over either timer, and the timer flags stay set
    // beneath it.
    if (flags & kFRQ) {
        if (IsTest()) out = (flags & kTenths) ? "8888.8" : "8888";
        else FormatFrequency(out, standby);
    } else if (flags & kFLT) {
        FormatTimer(out, flightTimer);
    } else if (flags & kET) {
        FormatTimer(out, elapsedTimer);
    }
}

// Shows minutes and seconds below one hour, then hours and minutes: 125 s gives 02:05 and 3725 s
// gives 01:02. Negative or non-finite input shows 00:00, and from 60 hours the text stays at
// 59:59.
void CAutoDirectionFinder::FormatTimer(VRKStr& out, double seconds)
{
    const double t = std::isfinite(seconds) && seconds > 0.0 ? seconds : 0.0;
    const double hours = std::trunc(t / 3600.0);
    char text[32];
    if (hours >= 60.0) {
        out = "59:59";
        return;
    }
    const double minutes = std::trunc((t - hours * 3600.0) / 60.0);
    const double rest = std::trunc(t - hours * 3600.0 - minutes * 60.0);
    if (hours < 1.0)
        std::snprintf(text, sizeof text, "%02d:%02d", static_cast<int>(minutes), static_cast<int>(rest));
    else
        std::snprintf(text, sizeof text, "%02d:%02d", static_cast<int>(hours), static_cast<int>(minutes));
    out = text;
}

// ---------------------------------------------------------------- lamps and buttons

bool CAutoDirectionFinder::IsADFLamp() const { return IsSetOn() && ((flags & kADF) || IsTest()); }
bool CAutoDirectionFinder::IsFRQLamp() const { return IsSetOn() && ((flags & kFRQ) || IsTest()); }
bool CAutoDirectionFinder::IsBFOLamp() const { return IsSetOn() && ((flags & kBFO) || IsTest()); }

bool CAutoDirectionFinder::IsFLTLamp() const
{
    // The timer lamps go dark while the standby is shown, although the timer choice is kept. A
    // test lights them regardless.
    return IsSetOn() && (((flags & kFLT) && !(flags & kFRQ)) || IsTest());
}

bool CAutoDirectionFinder::IsETLamp() const
{
    return IsSetOn() && (((flags & kET) && !(flags & kFRQ)) || IsTest());
}

void CAutoDirectionFinder::PressADF()
{
    // The knob does not move with this flag; its next step sets the flag again through ApplyMode.
    if (IsSetOn()) flags ^= kADF;
}

void CAutoDirectionFinder::PressBFO()
{
    if (IsSetOn()) flags ^= kBFO;
}

// The first press brings up the standby, and a press while it is shown swaps it with the active
// frequency.
void CAutoDirectionFinder::PressFRQ()
{
    if (!IsSetOn()) return;
    if (flags & kFRQ) SwapStandby();
    else flags |= kFRQ;
}

// Flipping both bits at once swaps the timers only while exactly one is set, which is how Reset
// leaves them.
void CAutoDirectionFinder::PressFLTET()
{
    if (!IsSetOn()) return;
    // With the standby shown the button only brings the timer back.
    if (flags & kFRQ) flags &= ~kFRQ;
    else flags ^= kFLT | kET;
}

void CAutoDirectionFinder::PressSetReset()
{
    if (!IsSetOn()) return;
    // The choice follows kFLT even while the standby covers the timer. The counting direction is
    // unchanged.
    if (flags & kFLT) flightTimer = 0.0;
    else elapsedTimer = 0.0;
}

// Turns the knob position into flags. The BFO, standby and timer choices are left alone, so they
// survive a turn of the knob.
void CAutoDirectionFinder::ApplyMode()
{
    switch (mode) {
    case kModeOff: flags &= ~(kPower | kADF | kTone); break;
    case kModeAnt:
        flags |= kPower;
        flags &= ~(kADF | kTone);
        break;
    case kModeADF:
        flags |= kPower | kADF;
        flags &= ~kTone;
        break;
    default:
        flags |= kPower | kTone;
        flags &= ~kADF;
        break;
    }
}

int32_t CAutoDirectionFinder::ModeDown()
{
    // The knob stops at its end instead of wrapping. There is no IsSetOn check in either
    // direction, since ModeUp must be able to switch the set on from off.
    mode = std::max(mode - 1, static_cast<int32_t>(kModeOff));
    ApplyMode();
    return mode;
}

int32_t CAutoDirectionFinder::ModeUp()
{
    mode = std::min(mode + 1, static_cast<int32_t>(kModeTone));
    ApplyMode();
    return mode;
}

// ---------------------------------------------------------------- messages

int CAutoDirectionFinder::ReceiveMessage(int32_t messageId, int32_t group, EventMessage* message)
{
    if (!message || group != static_cast<int32_t>(unitId.getCode())) return 0;
    const int32_t unit = message->GetUser(EventMessage::UNIT);
    // Unit 0 addresses every set of the group.
    if (unit != 0 && unit != unitNumber) return 0;
    const int32_t datum = message->GetUser(EventMessage::DATATAG);
    if (messageId == 'getd') {
        // Stays -1 when the datum is no lamp, so that a dark lamp, 0, is still answered.
        int32_t lamp = -1;
        switch (datum) {
        case 'adf ':
        case 'iADF': lamp = IsADFLamp(); break;
        case 'alt ':
        case 'iALT': lamp = IsAntLamp(); break;
        case 'bfo ':
        case 'iBFO': lamp = IsBFOLamp(); break;
        case 'flt ':
        case 'iFLT': lamp = IsFLTLamp(); break;
        case 'iFRQ': lamp = IsFRQLamp(); break;
        case 'iET_': lamp = IsETLamp(); break;
        case 'volu': message->SetReal(volume, this); return 1;
        default: break;
        }
        if (lamp >= 0) {
            message->SetInt(lamp, this);
            return 1;
        }
    } else if (messageId == 'setd') {
        // These tags set a flag directly, without the IsSetOn check that the button tags below go
        // through.
        uint32_t bit = 0;
        switch (datum) {
        case 'adf ': bit = kADF; break;
        case 'bfo ': bit = kBFO; break;
        case 'sby ': bit = kFRQ; break;
        case 'flt ': bit = kFLT; break;
        case 'adf_': PressADF(); return 1;
        case 'bfo_': PressBFO(); return 1;
        case 'frq_': PressFRQ(); return 1;
        case 'flt_': PressFLTET(); return 1;
        case 'rset': PressSetReset(); return 1;
        case 'mod-': ModeDown(); return 1;
        case 'mod+': ModeUp(); return 1;
        case 'volu': {
            double value = 0.0;
            // Clamped to the float range first, as narrowing a larger double is undefined.
            if (message->GetReal(value) && IsUsable(value)) volume = static_cast<float>(std::clamp(value, -3.0e38, 3.0e38));
            return 1;
        }
        default: break;
        }
        if (bit != 0) {
            int32_t value = 0;
            // Only bit 0 counts: 3 or -1 sets the flag and 2 clears it.
            if (message->GetInt(value)) SetFlag(bit, (value & 1) != 0);
            return 1;
        }
    }
    return CNavRadio::ReceiveMessage(messageId, group, message);
}
