/*
 * Holds the active and standby frequencies of a transceiver and keeps its ATC subscription in step
 * with the active one and with power. The VHF knob methods work out a new value from the selected
 * side and hand it to SetCommFrequency, which sends the active side through SetFrequency, where
 * the ATC side is tuned, and the standby through SetStandby, which tunes nothing. Update acts on
 * power changes alone, with kWasOn as its memory of the last state. The HF radio builds on this
 * class but redirects its frequency methods to channel memories, so its own SetFrequency and
 * SetCommFrequency leave ATC alone.
 */
#include "avionics/radio/comm_radio.h"

#include "avionics/radio/audio_panel.h"
#include "foundation/math/frequency.h"
#include "foundation/objects/event_message.h"
#include "foundation/text/vrk_str.h"
#include "scenery/objects/world_object.h"
#include "sim/vehicle/vehicle.h"

namespace {

// The VHF communication band: the MHz knob wraps inside it.
constexpr double kCommBandLow = 118.0;
constexpr double kCommBandHigh = 136.975;

// The HF limits are in kHz, the VHF ones in MHz; both go into the same lowLimit and highLimit
// members, so a value must be in the unit of the radio it is given to.
constexpr double kHFBandLow = 2000.0;
constexpr double kHFBandHigh = 29999.9;
constexpr double kHFDefault = 10000.0;

} // namespace

// ---------------------------------------------------------------- CCommRadio

CCommRadio::CCommRadio()
    : CCommRadio(nullptr, STag('comm'))
{
}

CCommRadio::CCommRadio(CVehicle* vehicle, STag type)
    : CRadio(vehicle, type)
{
    kindBits = kComm;
    lowLimit = kCommBandLow;
    highLimit = kCommBandHigh;
    tunedFrequency = kCommBandLow;
    standby = kCommBandLow;
}

CCommRadio& CCommRadio::operator=(const CCommRadio& other)
{
    if (this == &other) return *this;
    CRadio::operator=(other);
    // A copied aircraft keeps what its panel was set to.
    standby = other.standby;
    // Only the spacing bit is taken over. kWasOn stays the target's own, because Update compares
    // it with the target's own power.
    optionBits = (optionBits & ~kSpacing25) | (other.optionBits & kSpacing25);
    return *this;
}

CSubsystem* CCommRadio::Clone()
{
    auto* copy = new CCommRadio(owner, id);
    *copy = *this;
    return copy;
}

void CCommRadio::Update(double)
{
    if (IsPowered()) {
        // Work is done on a change of power, not on each update. kWasOn is set even when atcComm
        // is null, so an ATC side that turns up later is not tuned here; SetATCListening or
        // SetFrequency does that.
        if (!(optionBits & kWasOn)) {
            if (atcComm) TuneATC(tunedFrequency, nullptr);
            optionBits |= kWasOn;
        }
    } else if (optionBits & kWasOn) {
        Unsubscribe();
        optionBits &= ~kWasOn;
    }
}

double CCommRadio::SetFrequency(double frequency)
{
    const double before = tunedFrequency;
    if (IsUsable(frequency) && lowLimit <= frequency && frequency <= highLimit) tunedFrequency = frequency;
    // A refused value can still lead to tuning: with 118.0 active and no subscription, a call with
    // 140.0 keeps 118.0 and subscribes on it. Setting the held frequency again while subscribed
    // does nothing.
    if (tunedFrequency != before || !subscription) TuneATC(tunedFrequency, nullptr);
    return tunedFrequency;
}

void CCommRadio::SetCommFrequency(double frequency, int32_t which)
{
    if (which == 0) SetFrequency(frequency);
    else if (which == 1) SetStandby(frequency);
}

// Selectors other than 0 and 1 read 0.0, and SetCommFrequency ignores them, so a knob step on such
// a selector has no effect.
double CCommRadio::SelectedFrequency(int32_t which) const
{
    if (which == 0) return tunedFrequency;
    if (which == 1) return standby;
    return 0.0;
}

double CCommRadio::GetCommFrequency(int32_t which) const { return SelectedFrequency(which); }

void CCommRadio::GetCommFrequencyText(VRKStr& out, int32_t which) const
{
    out = radioChannelText(IsTest() ? 888.8 : SelectedFrequency(which)).c_str();
}

void CCommRadio::CommMHzUp(int32_t which)
{
    // The step goes through SetCommFrequency, so that turning the knob on the active side also
    // moves the ATC subscription.
    SetCommFrequency(stepWholeMHz(SelectedFrequency(which), 1, kCommBandLow, kCommBandHigh, kCommMHzWrap), which);
}

void CCommRadio::CommMHzDown(int32_t which)
{
    SetCommFrequency(stepWholeMHz(SelectedFrequency(which), -1, kCommBandLow, kCommBandHigh, kCommMHzWrap), which);
}

void CCommRadio::CommKHzUp(int32_t which)
{
    SetCommFrequency(FractionStepUp(SelectedFrequency(which), ChannelStep()), which);
}

void CCommRadio::CommKHzDown(int32_t which)
{
    SetCommFrequency(FractionStepDown(SelectedFrequency(which), ChannelStep()), which);
}

void CCommRadio::SetStandby(double frequency)
{
    // There is no band check here, so a standby set by message may lie outside the limits; the
    // band is tested when SwapStandby makes it active.
    if (IsUsable(frequency)) standby = frequency;
}

void CCommRadio::SwapStandby()
{
    const double old = standby;
    standby = tunedFrequency;
    // The old standby becomes active through the normal setter, which tunes ATC. If it lies
    // outside the band it is refused: active 121.5 with standby 140.0 ends as 121.5 on both sides.
    SetCommFrequency(old, 0);
}

void CCommRadio::StandbyStepUp(double step)
{
    // A step of 0 stands for the radio's own seek increment. Passing the upper limit lands exactly
    // on the lower one with no remainder carried over: 136.975 plus 0.025 gives 137.0, which
    // becomes 118.0.
    if (step == 0.0) step = seekIncrement;
    double next = standby + step;
    if (next > highLimit) next = lowLimit;
    SetStandby(next);
}

void CCommRadio::StandbyStepDown(double step)
{
    if (step == 0.0) step = seekIncrement;
    double next = standby - step;
    // The mirror of the step up: 118.0 less 0.025 gives 117.975, which becomes 136.975.
    if (next < lowLimit) next = highLimit;
    SetStandby(next);
}

void CCommRadio::SetATCListening(bool on)
{
    if (!on) {
        Unsubscribe();
        return;
    }
    // A radio that was off at the last update is not tuned here; Update subscribes it when power
    // returns. The subscription test makes repeated calls harmless.
    if ((optionBits & kWasOn) && atcComm && !subscription) TuneATC(tunedFrequency, nullptr);
}

bool CCommRadio::CanHear(const double* frequency, double* volume)
{
    // The comparison is exact, with no tolerance, so sender and receiver must hold the identical
    // double. On a mismatch the caller's volume is left unwritten.
    if (!frequency || *frequency != tunedFrequency) return false;
    double heard = 1.0;
    bool result = true;
    if (owner && owner->TestGestalt(kGestaltUserVehicle)) {
        // The user's aircraft hears through its audio panel; one without a
        // panel hears its radios while they are on.
        if (const auto* panel = dynamic_cast<const CAudioPanelRadio*>(FindAudioPanel()))
            heard = panel->IsCommSelected(unitNumber) ? 1.0 : 0.0;
        // A unit deselected on the panel still returns true while powered, but with volume 0;
        // callers have to look at both results.
        result = IsPowered();
    }
    if (volume) *volume = heard;
    return result;
}

int CCommRadio::ReceiveMessage(int32_t messageId, int32_t group, EventMessage* message)
{
    if (!message || group != static_cast<int32_t>(unitId.getCode())) return 0;
    const int32_t unit = message->GetUser(EventMessage::UNIT);
    // Unit 0 in the message addresses any unit; another number must match this radio's.
    if (unit != 0 && unit != unitNumber) return 0;
    const int32_t datum = message->GetUser(EventMessage::DATATAG);
    if ((datum != '25Kz' && datum != 'stby') || (messageId != 'getd' && messageId != 'setd'))
        return CRadio::ReceiveMessage(messageId, group, message);
    if (messageId == 'getd') {
        if (datum == '25Kz') message->SetInt((optionBits & kSpacing25) ? 1 : 0, this);
        else message->SetReal(standby, this);
        return 1;
    }
    if (datum == '25Kz') {
        int32_t on = 0;
        // A message that carries no integer leaves the spacing as it was, yet still counts as
        // handled.
        if (message->GetInt(on)) optionBits = on != 0 ? (optionBits | kSpacing25) : (optionBits & ~kSpacing25);
    } else {
        double value = 0.0;
        if (message->GetReal(value)) SetStandby(value);
    }
    return 1;
}

// ---------------------------------------------------------------- CHFCommRadio

CHFCommRadio::CHFCommRadio()
    : CHFCommRadio(nullptr)
{
}

CHFCommRadio::CHFCommRadio(CVehicle* vehicle)
    : CCommRadio(vehicle, STag('hifr'))
{
    // These assignments replace the VHF values that the base constructor has just set, so they
    // must stay in the body.
    lowLimit = kHFBandLow;
    highLimit = kHFBandHigh;
    tunedFrequency = kHFDefault;
    channels.fill(kHFDefault);
    channelsCopy.fill(kHFDefault);
    kindBits = kComm | kHFComm;
}

CSubsystem* CHFCommRadio::Clone()
{
    auto* copy = new CHFCommRadio(owner);
    // The base operator is named explicitly because a plain assignment of the whole object would
    // copy the memories, the selected channel and the mode as well.
    copy->CCommRadio::operator=(*this);
    return copy;
}

double CHFCommRadio::SetFrequency(double frequency)
{
    if (!IsUsable(frequency)) return tunedFrequency;
    // Both arrays are written together, since GetChannelFrequency reads channelsCopy while
    // GetChannel returns the two side by side.
    if (IsMemory(selectedChannel)) channels[selectedChannel] = channelsCopy[selectedChannel] = frequency;
    tunedFrequency = frequency;
    return frequency;
}

void CHFCommRadio::SetChannelFrequency(double frequency, int32_t which, int32_t index)
{
    if (!IsUsable(frequency)) return;
    // Selector and index are reduced to one memory number, with -1 for none: (0, 5) and (2, -1)
    // give memory 0, (2, 7) gives 7, and selector 1 gives -1. The tuned frequency does not change
    // here.
    int32_t memory = -1;
    if (which == 0 || (which == 2 && index < 0)) memory = 0;
    else if (which == 2) memory = index;
    if (!IsMemory(memory)) return;
    channels[memory] = channelsCopy[memory] = frequency;
}

double CHFCommRadio::GetChannelFrequency(int32_t which, int32_t index) const
{
    int32_t memory = -1;
    if (which == 0 || (which == 2 && index < 0)) memory = 0;
    else if (which == 2) memory = index;
    return IsMemory(memory) ? channelsCopy[memory] : 0.0;
}

void CHFCommRadio::GetChannelText(VRKStr& out, int32_t which, int32_t index) const
{
    if (which != 0 && which != 2) {
        out = "";
        return;
    }
    // A memory out of range reads as 0.0 and so shows as "00000.0", not as an empty text.
    formatRadioText(out, "%07.1f", GetChannelFrequency(which, index));
}

void CHFCommRadio::ChannelUp()
{
    // The knob runs from 19 round to 1, so memory 0 and those from 20 up are not reached by it.
    // Only the selection moves; the tuned frequency stays until SetFrequency is called.
    if (++selectedChannel > kLastChannel) selectedChannel = kFirstChannel;
}

void CHFCommRadio::ChannelDown()
{
    if (--selectedChannel < kFirstChannel) selectedChannel = kLastChannel;
}

void CHFCommRadio::ModeUp()
{
    // The mode stops at its ends and does not wrap.
    if (mode < kLastMode) ++mode;
}

void CHFCommRadio::ModeDown()
{
    if (mode > 0) --mode;
}

void CHFCommRadio::GetChannel(int32_t& selected, double& first, double& second) const
{
    selected = selectedChannel;
    first = IsMemory(selectedChannel) ? channels[selectedChannel] : 0.0;
    second = IsMemory(selectedChannel) ? channelsCopy[selectedChannel] : 0.0;
}
