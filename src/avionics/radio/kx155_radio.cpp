/*
 * Simulates a combined COM and NAV set with active and standby frequencies, stored COM channels, a
 * course selector, a timer and deviations from a tuned ILS. Knob steps and transfers go through
 * SetMemoryFrequency and SetNavFrequency, which look for a new partner when the active side
 * changes. Reading a stream only stores numbers; Initialize then does the tuning. Update runs the
 * timer, the channel timeout and the blink, and rechecks what is tuned once the aircraft has moved
 * far enough. The bits in kxBits carry held buttons, the timer's direction and the last seen power
 * state from call to call.
 */
#include "avionics/radio/kx155_radio.h"

#include <cmath>
#include <memory>
#include <numbers>

#include "avionics/radio/audio_panel.h"
#include "foundation/math/frequency.h"
#include "foundation/math/math_util.h"
#include "foundation/objects/event_message.h"
#include "foundation/streams/tagged_stream.h"
#include "foundation/text/vrk_str.h"
#include "scenery/navigation/comm.h"
#include "scenery/navigation/ils.h"
#include "scenery/navigation/navaid.h"
#include "scenery/objects/world_object.h"
#include "sim/vehicle/vehicle.h"

namespace {

constexpr double kUpdatePeriod = 0.5;
// Channel mode falls back to frequency mode after this long without a step.
constexpr double kChannelWait = 3.0;
constexpr double kBlinkPeriod = 0.5;
// The localizer flag drops at 18 nm of 6076 ft.
constexpr double kLocalizerRangeFeet = 18.0 * 6076.0;
// Beyond this many degrees off the glide path the flag drops.
constexpr double kGlideSlopeFlagDegrees = 0.7;

constexpr double radians(double degrees) { return degrees * std::numbers::pi / 180.0; }
constexpr double degrees(double radians) { return radians * 180.0 / std::numbers::pi; }

// The C++ remainder keeps the sign of the dividend, so negative courses need the extra turn: -1
// stays -1 and becomes 359, while 360 becomes 0 and 725 becomes 5.
int32_t wrapObs(int32_t value)
{
    value %= 360;
    return value < 0 ? value + 360 : value;
}

// An all-zero position counts as not filled in; the glide slope then uses the position of the ILS
// itself.
bool isZero(const SPosition& position)
{
    return position.latitude == 0.0 && position.longitude.value() == 0.0 && position.altitude == 0.0;
}

} // namespace

// ---------------------------------------------------------------- life

CBKNavCommKX155Radio::CBKNavCommKX155Radio()
    : CRadio(nullptr, STag('kx15'))
{
    memories.fill(118.0);
    // One unit serves as both receivers, so it carries both kinds.
    kindBits = kComm | kNav;
    SetUpdatePeriod(kUpdatePeriod);
}

CBKNavCommKX155Radio::CBKNavCommKX155Radio(CVehicle* vehicle)
    : CBKNavCommKX155Radio()
{
    // The delegated constructor gave CRadio a null vehicle, so the owner has to be set here.
    owner = vehicle;
    // A set built for an aircraft starts with 50-kHz steps.
    spacing25 = 0;
}

CBKNavCommKX155Radio& CBKNavCommKX155Radio::operator=(const CBKNavCommKX155Radio& other)
{
    if (this == &other) return *this;
    CRadio::operator=(other);
    commActive = other.commActive;
    commStandby = other.commStandby;
    navActive = other.navActive;
    navStandby = other.navStandby;
    memories = other.memories;
    spacing25 = other.spacing25;
    secondSpacing = other.secondSpacing;
    switchA = other.switchA;
    switchB = other.switchB;
    channelMode = other.channelMode;
    subModeBits = other.subModeBits;
    selectedChannel = other.selectedChannel;
    previousChannel = other.previousChannel;
    // A copied aircraft keeps its course, mode and timer.
    obs = other.obs;
    navMode = other.navMode;
    navTimer = other.navTimer;
    return *this;
}

CSubsystem* CBKNavCommKX155Radio::Clone()
{
    // The vehicle constructor selects 50-kHz steps, which the assignment then replaces with this
    // set's spacing. Nothing here keeps the pointer, so the caller must take it over.
    auto* copy = new CBKNavCommKX155Radio(owner);
    *copy = *this;
    return copy;
}

// ---------------------------------------------------------------- streams

int CBKNavCommKX155Radio::ReadTag(STag tag, CStream& stream)
{
    // The switch sets at most one of these two pointers, and the plain numbers share the reading
    // code below it. Tags with a format of their own return from inside the switch.
    double* real = nullptr;
    int32_t* whole = nullptr;
    switch (tag.getCode()) {
    case 'coma': real = &commActive; break;
    case 'coms': real = &commStandby; break;
    case 'nava': real = &navActive; break;
    case 'navs': real = &navStandby; break;
    case 'csti': real = &commStep25; break;
    case 'csto': real = &commStep50; break;
    case 'nstp': real = &navStep; break;
    case 'cmod': whole = &channelMode; break;
    case 'nmod': whole = &navMode; break;
    case 'nobs': whole = &obs; break;
    case 'comm':
        // One value is read for each memory even if some are unusable, which keeps the stream in
        // step; an unusable value leaves that memory as it was.
        for (double& memory : memories) {
            double value = 0.0;
            stream.ReadDouble(value);
            if (IsUsable(value)) memory = value;
        }
        return kTagHandled;
    case 'ntim': {
        CVRKTime time;
        stream.ReadTime(time);
        navTimer = time;
        return kTagHandled;
    }
    default: return CRadio::ReadTag(tag, stream);
    }
    if (real) {
        double value = 0.0;
        stream.ReadDouble(value);
        if (IsUsable(value)) *real = value;
    } else {
        int32_t value = 0;
        stream.ReadInt(value);
        *whole = value;
    }
    // A course read from a file stays a course.
    if (whole == &obs) obs = wrapObs(obs);
    return kTagHandled;
}

void CBKNavCommKX155Radio::WriteTags(CStream& stream)
{
    CRadio::WriteTags(stream);
    // The settings below go into a situation stream only; other streams end with the tags of the
    // base class.
    if (stream.GetStreamTag().getCode() != kSituationStream) return;
    stream.WriteTag('coma', "---- COM active freq ----");
    stream.WriteDouble(commActive);
    stream.WriteTag('coms', "---- COM standby freq ----");
    stream.WriteDouble(commStandby);
    stream.WriteTag('nava', "---- NAV active freq ----");
    stream.WriteDouble(navActive);
    stream.WriteTag('navs', "---- NAV standby freq ----");
    stream.WriteDouble(navStandby);
    // The memories are written all together or not at all, because ReadTag expects a value for
    // each one after the tag. All zeros count as nothing to save.
    bool anyMemory = false;
    for (double memory : memories) anyMemory = anyMemory || memory != 0.0;
    if (anyMemory) {
        stream.WriteTag('comm', "---- COM memory ----");
        for (double memory : memories) stream.WriteDouble(memory);
    }
    stream.WriteTag('nobs', "---- NAV OBS ----");
    stream.WriteInt(obs);
    stream.WriteTag('nmod', "---- NAV mode ----");
    stream.WriteInt(navMode);
    stream.WriteTag('cmod', "---- COM channel mode ----");
    stream.WriteInt(channelMode);
    stream.WriteTag('ntim', "---- NAV timer ----");
    stream.WriteTime(navTimer);
}

void CBKNavCommKX155Radio::Initialize()
{
    CRadio::Initialize();
    // Kept in locals because the members are zeroed before the setters get the values back.
    const double comm = commActive;
    const double nav = navActive;
    // Cleared first so that both count as changed.
    commActive = 0.0;
    navActive = 0.0;
    SetMemoryFrequency(comm, 0, -1);
    SetNavFrequency(nav, 0);
    RecheckComm();
    RecheckNav();
    // The rechecks have just stored the aircraft's position in these two. Putting them back to the
    // zero point makes the next Update check again, provided the aircraft is farther from there
    // than the recheck distance.
    commCheck = SPosition(0.0, 0.0, 0.0, 1);
    navCheck = SPosition(0.0, 0.0, 0.0, 1);
}

// ---------------------------------------------------------------- frequencies

double CBKNavCommKX155Radio::SetFrequency(double frequency)
{
    // COM is tested first, which matters after ClearRange: both bands then span 0 to 999999, and a
    // frequency in that span goes to COM. Outside both bands nothing is set and the result is 0.0.
    if (commLow <= frequency && frequency <= commHigh) {
        SetMemoryFrequency(frequency, 0, -1);
        return commActive;
    }
    if (navLow <= frequency && frequency <= navHigh) {
        SetNavFrequency(frequency, 0);
        return navActive;
    }
    return 0.0;
}

void CBKNavCommKX155Radio::SetCommFrequencyWithComm(double frequency, CComm* comm, int32_t which)
{
    // SetMemoryFrequency sends which 0 back to this method; the two cannot call each other
    // endlessly because it handles the other numbers itself.
    if (which != 0) {
        SetMemoryFrequency(frequency, which, -1);
        return;
    }
    if (!IsUsable(frequency)) return;
    const bool changed = commActive != frequency;
    commActive = frequency;
    // An unchanged frequency is tuned again too when the ATC partner or the subscription is
    // missing; RecheckComm relies on this when it passes in the frequency already set.
    if (changed || !atcComm || !subscription) TuneATC(commActive, comm);
}

void CBKNavCommKX155Radio::SetMemoryFrequency(double frequency, int32_t which, int32_t index)
{
    if (!IsUsable(frequency)) return;
    // 0 is the active frequency, 1 the standby, 2 a stored channel. For a channel, a negative
    // index means the selected one, and an index past the end is ignored.
    switch (which) {
    case 0: SetCommFrequencyWithComm(frequency, nullptr, 0); break;
    case 1: commStandby = frequency; break;
    case 2: {
        const int32_t memory = index < 0 ? selectedChannel : index;
        if (memory >= 0 && memory < kMemories) memories[static_cast<size_t>(memory)] = frequency;
        break;
    }
    default: break;
    }
}

double CBKNavCommKX155Radio::GetMemoryFrequency(int32_t which, int32_t index) const
{
    switch (which) {
    case 0: return commActive;
    case 1: return commStandby;
    case 2: {
        const int32_t memory = index < 0 ? selectedChannel : index;
        // 0.0 stands for a channel outside the list, as it does for an unknown selector.
        return memory >= 0 && memory < kMemories ? memories[static_cast<size_t>(memory)] : 0.0;
    }
    default: return 0.0;
    }
}

void CBKNavCommKX155Radio::GetCommFrequencyText(VRKStr& out, int32_t which) const
{
    // During the test the display shows 888.8, while the stored frequency stays untouched.
    out = radioChannelText(IsTest() ? 888.8 : GetCommFrequency(which)).c_str();
}

void CBKNavCommKX155Radio::SetNavFrequency(double frequency, int32_t which)
{
    if (!IsUsable(frequency)) return;
    if (which == 1) {
        navStandby = frequency;
        return;
    }
    if (which != 0) return;
    const bool changed = navActive != frequency;
    navActive = frequency;
    // An unchanged frequency returns early only while a station is held. Without one the search
    // runs again, so a station that was out of reach before can be picked up on the same
    // frequency.
    if (!changed && station) return;
    ReleaseStation();
    if (!owner) return;
    // The candidate is owned here until it proves to be receivable, and is deleted on the early
    // return. In that case the new frequency stays set with no station.
    std::unique_ptr<CBasicNavaid> candidate(FindStation(frequency, 150.0f));
    if (!candidate || !candidate->Receive(frequency, owner->GetPosition())) return;
    HoldStation(candidate.release(), true);
}

double CBKNavCommKX155Radio::GetNavFrequency(int32_t which) const
{
    if (which == 0) return navActive;
    if (which == 1) return navStandby;
    return 0.0;
}

void CBKNavCommKX155Radio::GetNavFrequencyText(VRKStr& out, int32_t which) const
{
    out = radioChannelText(IsTest() ? 888.8 : GetNavFrequency(which)).c_str();
}

void CBKNavCommKX155Radio::CommMHzUp(int32_t which)
{
    const double next = stepWholeMHz(CommSelected(which), 1, commLow, commHigh, kCommMHzWrap);
    SetMemoryFrequency(next, CommSelector(which), -1);
}

void CBKNavCommKX155Radio::CommMHzDown(int32_t which)
{
    const double next = stepWholeMHz(CommSelected(which), -1, commLow, commHigh, kCommMHzWrap);
    SetMemoryFrequency(next, CommSelector(which), -1);
}

void CBKNavCommKX155Radio::CommKHzUp(int32_t which)
{
    SetMemoryFrequency(FractionStepUp(CommSelected(which), CommStep()), CommSelector(which), -1);
}

void CBKNavCommKX155Radio::CommKHzDown(int32_t which)
{
    SetMemoryFrequency(FractionStepDown(CommSelected(which), CommStep()), CommSelector(which), -1);
}

void CBKNavCommKX155Radio::NavMHzUp(int32_t which)
{
    const double next = stepWholeMHz(NavSelected(which), 1, navLow, navHigh, kNavMHzWrap);
    // Selectors other than 1 are turned into 0, since SetNavFrequency ignores numbers it does not
    // know.
    SetNavFrequency(next, which == 1 ? 1 : 0);
}

void CBKNavCommKX155Radio::NavMHzDown(int32_t which)
{
    const double next = stepWholeMHz(NavSelected(which), -1, navLow, navHigh, kNavMHzWrap);
    SetNavFrequency(next, which == 1 ? 1 : 0);
}

void CBKNavCommKX155Radio::NavKHzUp(int32_t which)
{
    SetNavFrequency(FractionStepUp(NavSelected(which), navStep), which == 1 ? 1 : 0);
}

void CBKNavCommKX155Radio::NavKHzDown(int32_t which)
{
    SetNavFrequency(FractionStepDown(NavSelected(which), navStep), which == 1 ? 1 : 0);
}

// ---------------------------------------------------------------- transfer and channels

void CBKNavCommKX155Radio::CommTransfer()
{
    switch (channelMode) {
    case 0:
        // The flag is used up here: the transfer that follows a hold clears it and swaps nothing.
        if (kxBits & kCommTransferHeld) {
            kxBits &= ~kCommTransferHeld;
            return;
        }
        {
            // The standby is saved before it is overwritten. With 121.5 active and 118.0 standby,
            // old is 118.0, the standby becomes 121.5 and the setter then tunes 118.0.
            const double old = commStandby;
            commStandby = commActive;
            SetMemoryFrequency(old, 0, -1);
        }
        return;
    case 1:
        // Recalls the selected channel. The active frequency must reach the standby first, as the
        // next line replaces it.
        commStandby = commActive;
        SetMemoryFrequency(GetMemoryFrequency(2, -1), 0, -1);
        channelMode = 0;
        return;
    // Flips between sub mode 1 and 2 by replacing the whole value, so exactly one of the two bits
    // is left; no frequency changes.
    case 2: subModeBits = (subModeBits & 1u) ? 2u : 1u; return;
    default: return;
    }
}

void CBKNavCommKX155Radio::NavTransfer()
{
    // HoldNavTransfer sets this flag. The next transfer only clears it, which in timer mode also
    // lets Update run the timer again.
    if (kxBits & kNavTransferHeld) {
        kxBits &= ~kNavTransferHeld;
        return;
    }
    // The old standby goes through the setter so that its station is searched for; a plain swap
    // would leave the previous station tuned.
    const double old = navStandby;
    navStandby = navActive;
    SetNavFrequency(old, 0);
}

void CBKNavCommKX155Radio::HoldNavTransfer()
{
    kxBits |= kNavTransferHeld;
    // In timer mode a hold also zeroes the timer and makes it count up. Update keeps it at zero
    // until the held flag is cleared.
    if (navMode == kTimerMode) {
        ResetTimer();
        kxBits &= ~kTimerCountsDown;
    }
}

void CBKNavCommKX155Radio::ToggleChannelMode()
{
    kxBits &= ~kCommTransferHeld;
    // Sets bit 1 and clears bit 2, so that sub mode 1 comes first the next time, and leaves other
    // bits alone.
    subModeBits = (subModeBits | 1u) & ~2u;
    previousChannel = selectedChannel;
    channelTimer = 0.0;
    // Logical not, so mode 0 becomes 1, while mode 1 and mode 2 both become 0.
    channelMode = !channelMode;
}

void CBKNavCommKX155Radio::SetChannelMode(int32_t mode)
{
    channelMode = mode;
    if (mode == 2) subModeBits = (subModeBits | 1u) & ~2u;
}

void CBKNavCommKX155Radio::ChannelUp()
{
    selectedChannel = (selectedChannel + 1) % kMemories;
    // The remainder wraps the last channel to 0; this line catches a selection that was well below
    // zero, whose remainder is negative.
    if (selectedChannel < 0) selectedChannel = 0;
    previousChannel = -1;
    // The wait for frequency mode starts again.
    channelTimer = 0.0;
}

void CBKNavCommKX155Radio::ChannelDown()
{
    selectedChannel = selectedChannel <= 0 ? kMemories - 1 : selectedChannel - 1;
    // Takes effect only if the selection was already beyond the list, where one step down is not
    // enough to get back inside.
    if (selectedChannel >= kMemories) selectedChannel = kMemories - 1;
    previousChannel = -1;
    channelTimer = 0.0;
}

void CBKNavCommKX155Radio::NextNavMode()
{
    if (++navMode > kTimerMode) navMode = 0;
    // With the flag cleared the timer runs as soon as its mode is entered, and the next transfer
    // swaps instead of being swallowed.
    kxBits &= ~kNavTransferHeld;
}

// ---------------------------------------------------------------- OBS and timer

void CBKNavCommKX155Radio::SetObsAndReport(int32_t degrees)
{
    // The knob steps below and the course messages end here. Wrapping before the value is sent
    // turns 'incr' at 359 into 0 and 'decr' at 0 into 359.
    SendChange(&obs, wrapObs(degrees));
}

void CBKNavCommKX155Radio::ObsUp() { SetObsAndReport(obs >= 359 ? 0 : obs + 1); }
void CBKNavCommKX155Radio::ObsDown() { SetObsAndReport(obs <= 0 ? 359 : obs - 1); }

void CBKNavCommKX155Radio::ObsHundredsUp()
{
    const int32_t hundreds = obs / 100;
    const int32_t tens = obs / 10 % 10;
    const int32_t rest = obs % 100;
    // A course past 359 has no hundreds digit above 2 (3 only below 360).
    int32_t next = hundreds + 1;
    // At 250 the step gives 350. At 265 it would give 365, which wrapObs would turn into 5, so the
    // digit goes to 0 and the course becomes 65.
    if ((hundreds == 2 && tens > 5) || hundreds >= 3) next = 0;
    SetObsAndReport(next * 100 + rest);
}

void CBKNavCommKX155Radio::ObsTensUp()
{
    const int32_t hundreds = obs / 100;
    const int32_t tens = obs / 10 % 10;
    int32_t next = tens + 1;
    // Each digit turns on its own without a carry: 295 becomes 205. In the three hundreds the tens
    // end at 5, so 355 becomes 305.
    if (next > 9 || (hundreds == 3 && tens >= 5)) next = 0;
    SetObsAndReport(hundreds * 100 + next * 10 + obs % 10);
}

void CBKNavCommKX155Radio::ObsUnitsUp()
{
    const int32_t units = obs % 10;
    // No carry into the tens: 129 becomes 120, and 359 becomes 350.
    SetObsAndReport(obs - units + (units >= 9 ? 0 : units + 1));
}

void CBKNavCommKX155Radio::ObsHundredsDown()
{
    const int32_t hundreds = obs / 100;
    const int32_t tens = obs / 10 % 10;
    int32_t next = hundreds - 1;
    // Below 100 the digit rolls back to the highest one that still gives a course: 50 becomes 350,
    // but 65 becomes 265 because 365 does not exist.
    if (hundreds == 0) next = tens < 6 ? 3 : 2;
    SetObsAndReport(next * 100 + obs % 100);
}

void CBKNavCommKX155Radio::ObsTensDown()
{
    const int32_t hundreds = obs / 100;
    const int32_t tens = obs / 10 % 10;
    int32_t next = tens - 1;
    // The counterpart of the roll-over in ObsTensUp: 305 becomes 355, while 205 becomes 295.
    if (tens == 0) next = hundreds == 3 ? 5 : 9;
    SetObsAndReport(hundreds * 100 + next * 10 + obs % 10);
}

void CBKNavCommKX155Radio::ObsUnitsDown()
{
    const int32_t units = obs % 10;
    // Borrows nothing from the tens: 120 becomes 129.
    SetObsAndReport(obs - units + (units == 0 ? 9 : units - 1));
}

void CBKNavCommKX155Radio::ResetTimer() { navTimer.SetTime(0, 0, 0, 0); }

void CBKNavCommKX155Radio::TimerMinutesUp()
{
    // The minutes stop at 59 without wrapping or touching the hour. Setting the timer by hand also
    // switches it to counting down.
    if (navTimer.min < 59) ++navTimer.min;
    kxBits |= kTimerCountsDown;
}

void CBKNavCommKX155Radio::TimerMinutesDown()
{
    // The count-down is switched on even at 0; once a step passes zero, Update resets the timer
    // and it counts up again.
    if (navTimer.min > 0) --navTimer.min;
    kxBits |= kTimerCountsDown;
}

void CBKNavCommKX155Radio::TimerSecondsUp()
{
    if (navTimer.sec < 59) ++navTimer.sec;
    kxBits |= kTimerCountsDown;
}

void CBKNavCommKX155Radio::TimerSecondsDown()
{
    if (navTimer.sec > 0) --navTimer.sec;
    kxBits |= kTimerCountsDown;
}

// ---------------------------------------------------------------- deviations

bool CBKNavCommKX155Radio::GetLocalizerDeviation(double& deviation, int32_t& flag) const
{
    // Both results are cleared first, so they are defined when the method gives up for lack of an
    // ILS or an aircraft.
    deviation = 0.0;
    flag = 0;
    if (!stationILS || !owner) return false;
    const SPolarVector toStation = owner->GetPosition().PolarVectorTo(stationILS->GetPosition());
    const double bearing = WrapDegrees360(degrees(toStation.heading));
    // Wrapping keeps the difference within half a turn across north: course 5 and bearing 350
    // differ by -345, which becomes 15.
    deviation = WrapDegrees180(stationILS->GetCourse() - bearing);
    // Flag 0 means out of range, 1 that the bearing to the station is within 90 degrees of the
    // course, 2 that it is farther off.
    if (toStation.range >= kLocalizerRangeFeet) flag = 0;
    else flag = std::fabs(deviation) > 90.0 ? 2 : 1;
    // Beyond the range the result is false although the deviation stays filled in.
    return flag != 0;
}

bool CBKNavCommKX155Radio::GetGlideSlopeDeviation(double& deviation, int32_t& flag) const
{
    double localizer = 0.0;
    int32_t localizerFlag = 0;
    // Only the flag matters here: without a localizer in range the glide slope flag stays 0.
    GetLocalizerDeviation(localizer, localizerFlag);
    deviation = 0.0;
    flag = 0;
    if (!stationILS || !ilsRecord || !owner) return false;
    const SPosition& aircraft = owner->GetPosition();
    // The course and the variation come in degrees and are summed in radians, the unit of the
    // headings compared with it below.
    const double course = radians(stationILS->GetCourse()) + radians(stationILS->GetMagneticVariation());
    const SPolarVector toStation = aircraft.PolarVectorTo(stationILS->GetPosition());
    const double a1 = std::fabs(WrapRadiansPi(course - toStation.heading));
    // Uses the same numbers as the localizer flag: 1 with the station within 90 degrees of the
    // course, 2 otherwise.
    const int32_t direction = a1 <= std::numbers::pi / 2.0 ? 1 : 2;
    const SPolarVector toRecord =
        isZero(ilsRecord->GetPosition()) ? toStation : aircraft.PolarVectorTo(ilsRecord->GetPosition());
    const double a2 = std::fabs(WrapRadiansPi(course - toRecord.heading));
    // The record's position must also lie ahead along the course; once it is passed, the deviation
    // stays 0.
    if (localizerFlag != 0 && a2 < std::numbers::pi / 2.0) {
        // A pitch of 3.5 degrees against a slope of 3.0 gives 0.5 and raises the flag. A pitch of
        // 3.8 gives 0.8: the deviation is still reported, but the flag stays 0.
        deviation = degrees(WrapRadiansPi(toRecord.pitch - radians(ilsRecord->GetGlideSlopeAngle())));
        if (std::fabs(deviation) <= kGlideSlopeFlagDegrees) flag = direction;
    }
    // Unlike GetLocalizerDeviation, true says only that an ILS, its record and an aircraft exist;
    // callers must look at the flag for validity.
    return true;
}

// ---------------------------------------------------------------- hearing and ATC

bool CBKNavCommKX155Radio::CanHear(const double* frequency, double* volume)
{
    if (volume) *volume = 0.0;
    if (!frequency) return false;
    // The cast gives null both when there is no panel and when it is of another type, so the two
    // cases are treated alike below.
    const auto* panel = dynamic_cast<const CAudioPanelRadio*>(FindAudioPanel());
    bool heard = false;
    if (*frequency == commActive) {
        // The user's aircraft without an audio panel still talks to ATC.
        if (panel) heard = panel->IsCommSelected(unitNumber);
        else heard = owner && owner->TestGestalt(kGestaltUserVehicle) != 0;
    }
    // NAV audio has no fallback like the one for COM: without a panel it is not heard.
    if (!heard && *frequency == navActive && panel) heard = panel->IsNavSelected(unitNumber);
    if (!heard) return false;
    if (volume) *volume = 1.0;
    return IsPowered();
}

void CBKNavCommKX155Radio::SetATCListening(bool on)
{
    if (!on) {
        Unsubscribe();
        return;
    }
    // Listening resumes only if Update has already seen the set powered and a partner is tuned. A
    // set that is off is left to the power-on branch of Update.
    if ((kxBits & kWasOn) && atcComm && !subscription) TuneATC(commActive, nullptr);
}

void CBKNavCommKX155Radio::RecheckComm()
{
    if (!atcComm) {
        SetMemoryFrequency(commActive, 0, -1);
    } else if (owner) {
        // A centre is moved along with the aircraft, so distance does not end the contact. Other
        // partners are released when out of range, with no new search in the same call.
        if (atcComm->GetType() == kCommCenter) atcComm->SetPosition(owner->GetPosition());
        else if (!atcComm->IsInRange(owner->GetPosition())) ReleaseComm();
    }
    if (owner) commCheck = owner->GetPosition();
}

void CBKNavCommKX155Radio::RecheckNav()
{
    if (!owner) return;
    const SPosition position = owner->GetPosition();
    if (station && station->Receive(navActive, position)) {
        // This lookup is only for comparison and is freed at the end of the block; SetNavFrequency
        // makes its own.
        std::unique_ptr<CBasicNavaid> again(FindStation(navActive, 150.0f));
        if (again && isOtherStation(*again, *station)) {
            // The release must come first, because SetNavFrequency returns early on an unchanged
            // frequency while a station is held.
            ReleaseStation();
            SetNavFrequency(navActive, 0);
        }
    } else {
        ReleaseStation();
        SetNavFrequency(navActive, 0);
    }
    navCheck = position;
}

void CBKNavCommKX155Radio::ClearRange()
{
    CRadio::ClearRange();
    commLow = navLow = 0.0;
    commHigh = navHigh = 999999.0;
}

void CBKNavCommKX155Radio::PowerOff()
{
    CRadio::PowerOff();
    // Assigned directly and not through the setters, so no search is started; after ClearRange the
    // low ends are 0.
    commActive = commStandby = commLow;
    navActive = navStandby = navLow;
}

// ---------------------------------------------------------------- update

void CBKNavCommKX155Radio::Update(double dt)
{
    const bool powered = IsPowered();
    // kWasOn holds the power state seen by the previous update, so each change is handled once.
    // Both directions reset the timer.
    if (!powered && (kxBits & kWasOn)) {
        Unsubscribe();
        kxBits &= ~kWasOn;
        ResetTimer();
    } else if (powered && !(kxBits & kWasOn)) {
        if (atcComm) TuneATC(commActive, nullptr);
        kxBits |= kWasOn;
        ResetTimer();
    }

    // The timer runs in the other NAV modes too; only a held transfer button in timer mode stops
    // it.
    if (powered && !(navMode == kTimerMode && (kxBits & kNavTransferHeld)) && IsUsable(dt) && dt > 0.0) {
        const int32_t seconds = static_cast<int32_t>(dt);
        // The fraction goes in as whole milliseconds: 1.25 becomes 1 s and 250 ms, and anything
        // below a millisecond is dropped.
        const int32_t milliseconds = static_cast<int32_t>((dt - seconds) * 1000.0);
        const SDuration step(0, 0, 0, 0, 0, seconds, milliseconds);
        if (kxBits & kTimerCountsDown) {
            const int32_t hour = navTimer.hour;
            navTimer -= step;
            // Past zero the hour changes: the count-down ends at 0.
            if (navTimer.hour != hour) {
                ResetTimer();
                kxBits &= ~kTimerCountsDown;
            }
        } else {
            navTimer += step;
        }
    }

    // Only mode 1 times out; mode 2 stays until it is changed.
    if (channelMode == 1 && IsUsable(dt)) {
        channelTimer += dt;
        if (channelTimer > kChannelWait) {
            channelMode = 0;
            channelTimer = 0.0;
        }
    }

    if (IsUsable(dt)) blinkTimer += dt;
    // The comparison is strict: with steps of exactly 0.5 s the first sum does not exceed the
    // period, so the phase flips on every second step.
    if (blinkTimer > kBlinkPeriod) {
        blinkTimer = 0.0;
        blinkPhase = !blinkPhase;
    }

    if (!owner) return;
    const SPosition& position = owner->GetPosition();
    const double commMoved = commCheck.DistanceTo(position);
    // The limit is a squared distance, hence the squaring. COM and NAV measure separately, because
    // each recheck stores its own reference position.
    if (commMoved * commMoved > kRecheckDistanceSquared) RecheckComm();
    const double navMoved = navCheck.DistanceTo(position);
    if (navMoved * navMoved > kRecheckDistanceSquared) RecheckNav();
}

// ---------------------------------------------------------------- messages

int CBKNavCommKX155Radio::ReceiveMessage(int32_t messageId, int32_t group, EventMessage* message)
{
    if (!message) return 0;
    // Queries are also answered for the general group 'navi'; setting a value needs this unit's
    // own id.
    const bool addressed = group == static_cast<int32_t>(unitId.getCode()) || (messageId == 'getd' && group == 'navi');
    const int32_t unit = message->GetUser(EventMessage::UNIT);
    // Unit 0 addresses any unit number, but the hardware type must match in each case. The rest
    // goes to the base class.
    if (!addressed || (unit != 0 && unit != unitNumber) || message->GetUser(EventMessage::HARDWARE) != hardwareType)
        return CDependent::ReceiveMessage(messageId, group, message);
    const int32_t datum = message->GetUser(EventMessage::DATATAG);
    if (messageId == 'getd') {
        switch (datum) {
        case 'comA': message->SetReal(commActive, this); return 1;
        case 'comS': message->SetReal(commStandby, this); return 1;
        case 'navA': message->SetReal(navActive, this); return 1;
        case 'navS': message->SetReal(navStandby, this); return 1;
        // A borrowed pointer, null without a station; the radio keeps ownership, so it is valid
        // only until the station is released.
        case 'navd': message->SetVoid(station.get(), this); return 1;
        case 'obs_': message->SetInt(obs, this); return 1;
        default: return CDependent::ReceiveMessage(messageId, group, message);
        }
    }
    // Changes all arrive under the datum 'obs_', and the action then picks what is set,
    // frequencies and spacings included.
    if (messageId != 'setd' || datum != 'obs_') return CDependent::ReceiveMessage(messageId, group, message);

    double real = 0.0;
    // Both forms of the value are fetched up front; an action whose form is missing changes
    // nothing, yet the message still counts as handled.
    const bool hasReal = message->GetReal(real) && IsUsable(real);
    int32_t whole = 0;
    const bool hasInt = message->GetInt(whole);
    switch (message->GetAction()) {
    case 'incr': SetObsAndReport(obs + 1); break;
    case 'decr': SetObsAndReport(obs - 1); break;
    case 'comA': if (hasReal) commActive = real; break;
    case 'comS': if (hasReal) commStandby = real; break;
    case 'navA': if (hasReal) navActive = real; break;
    case 'navS': if (hasReal) navStandby = real; break;
    case '25Kz': if (hasInt) spacing25 = whole; break;
    case '50Kz': if (hasInt) secondSpacing = whole; break;
    case 'caw+': CommMHzUp(0); break;
    case 'csw+': CommMHzUp(1); break;
    case 'caf+': CommKHzUp(0); break;
    case 'csf+': CommKHzUp(1); break;
    case 'naw+': NavMHzUp(0); break;
    case 'nsw+': NavMHzUp(1); break;
    case 'naf+': NavKHzUp(0); break;
    case 'nsf+': NavKHzUp(1); break;
    // Without a known action, an integer is taken as the new course, wrapped into 0 to 359.
    default: if (hasInt) SetObsAndReport(whole); break;
    }
    return 1;
}
