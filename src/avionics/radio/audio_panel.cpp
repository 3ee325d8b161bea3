/*
 * Keeps the state of an audio selector panel, with the switches, marker lamps and microphone
 * choices as bits of one word, and lets other parts of the program read and set them through
 * 'adio' messages. Update drives the rest: it keeps the talk key bound, works out afresh which
 * marker beacon the aircraft is over, and turns releases of the talk key into clicks. Enough
 * clicks inside one time window light the airport whose frequency is tuned on a selected
 * microphone's radio. Marker tones leave by two paths: sound hooks when a lamp changes, and 'mrkr'
 * broadcasts when a marker switch is set or a trigger message asks. Most 'setd' requests handled
 * here are echoed as a 'chan' broadcast carrying the value that resulted.
 */
#include "avionics/radio/audio_panel.h"

#include <cmath>
#include <iterator>
#include <memory>
#include <numbers>

#include "avionics/radio/radio_hooks.h"
#include "foundation/objects/event_message.h"
#include "foundation/text/vrk_str.h"
#include "globe/globe.h"
#include "scenery/objects/world_object.h"
#include "scenery/airports/airport.h"
#include "scenery/navigation/comm.h"
#include "scenery/navigation/ils.h"
#include "scenery/navigation/nav_data_manager.h"
#include "shell/controls/control_event_manager.h"
#include "shell/controls/default_key_table.h"
#include "sim/situation.h"
#include "sim/vehicle/vehicle.h"

namespace {

// Valid for n from 0 to 31 only; a shift by a negative number or by 32 is undefined, so a failed
// tag search (-1) must never reach it.
constexpr uint32_t bit(int32_t n) { return 1u << n; }

// DetectBeacons clears these three together before each search and compares them before and after,
// so a lamp added to the panel has to be added here as well.
constexpr uint32_t kLampBits = bit(CAudioPanelRadio::kOuterLamp) | bit(CAudioPanelRadio::kMiddleLamp) |
    bit(CAudioPanelRadio::kInnerLamp);
// The switches that 'mssw' treats as one selector: all four are cleared before the chosen one is
// set.
constexpr uint32_t kMicrophoneBits = bit(CAudioPanelRadio::kMic1) | bit(CAudioPanelRadio::kMic2) |
    bit(CAudioPanelRadio::kMic3) | bit(CAudioPanelRadio::kCabin);

// The lamp tags answer with the lamp of their switch.
struct SLampTag {
    uint32_t tag;
    int32_t bit;
};
constexpr SLampTag kLampTags[] = {
    {'atoi', CAudioPanelRadio::kAuto}, {'cm1i', CAudioPanelRadio::kCom1}, {'cm2i', CAudioPanelRadio::kCom2},
    {'cm3i', CAudioPanelRadio::kCom3}, {'nv1i', CAudioPanelRadio::kNav1}, {'nv2i', CAudioPanelRadio::kNav2},
    {'nvfi', CAudioPanelRadio::kNavFlag}, {'mk1i', CAudioPanelRadio::kMkr1}, {'mk2i', CAudioPanelRadio::kMkr2},
    {'dm1i', CAudioPanelRadio::kDme1}, {'dm2i', CAudioPanelRadio::kDme2}, {'auxi', CAudioPanelRadio::kAux},
    {'mtri', CAudioPanelRadio::kMonitor}, {'ad1i', CAudioPanelRadio::kAdf1}, {'ad2i', CAudioPanelRadio::kAdf2},
    {'adfi', CAudioPanelRadio::kAdfFlag}, {'hf1i', CAudioPanelRadio::kHf1}, {'hf2i', CAudioPanelRadio::kHf2},
    {'emgi', CAudioPanelRadio::kEmergency}, {'spki', CAudioPanelRadio::kSpeaker},
    // A three-character tag: its last byte is blank.
    {'sti ', CAudioPanelRadio::kST},
    {'sti', CAudioPanelRadio::kST},
};

// The position of a tag is its index into volumes: 'mvol' is second and so reads and writes
// volumes[1]. Reordering one without the other would swap the knobs.
constexpr uint32_t kVolumeTags[] = {'svol', 'mvol', 'd1vl', 'd2vl', 'stvl'};

// The marker tone of each lamp, outer first.
struct SBeaconTone {
    int32_t bit;
    int32_t ilsType;
    const char* name;
    uint32_t tag;
};
// Each row ties a lamp bit to the ILS type that lights it. The name goes to the sound hooks and
// the tag into the broadcast, so both must stay in step.
constexpr SBeaconTone kBeaconTones[] = {
    {CAudioPanelRadio::kOuterLamp, 2048, "outr", 'outr'},
    {CAudioPanelRadio::kMiddleLamp, 1024, "midl", 'midl'},
    {CAudioPanelRadio::kInnerLamp, 512, "innr", 'innr'},
};

// A marker is received this far from its beacon (feet) only above this
// height; below, its box narrows toward the ground.
constexpr double kFullBoxHeight = 1000.0;

// Clicks of the push-to-talk key that set the lights, and the level each
// sets; pilot-controlled lights stay on 15 minutes.
constexpr int32_t kLightMinutes = 15;

// Counts between the steps give 0, which the caller takes as "leave the lights alone". Seven
// clicks therefore pass through levels 1, 2 and 3 in turn, at the third, fifth and seventh click.
int32_t lightLevelOfClick(int32_t click)
{
    switch (click) {
    case 3: return 1;
    case 5: return 2;
    case 7: return 3;
    default: return 0;
    }
}

} // namespace

// The index of a tag is its bit number in switchWord: 'auto' is bit 0, 'com3' bit 3, 'mic1' bit
// 24. The order must match the switch constants, because SetByTag compares the index found here
// with them. The 32 entries fill the word completely.
const std::array<uint32_t, 32> CAudioPanelRadio::kSwitchTags = {
    'auto', 'com1', 'com2', 'com3', 'nav1', 'nav2', 'nvfl', 'mkr1', 'mkr2', 'dme1', 'dme2',
    'aux ', 'moni', 'outr', 'midl', 'innr', 'adf1', 'adf2', 'adfl', 'hf1 ', 'hf2 ', 'emg ',
    'spk ', 'st  ', 'mic1', 'mic2', 'mic3', 'cabn', 'mhf1', 'mhf2', 'mpge', 'mmsk',
};

// ---------------------------------------------------------------- life

CAudioPanelRadio::CAudioPanelRadio()
    : CRadio(nullptr, STag('adio'))
{
    // Unlike the constructor with a vehicle, this one starts with microphone 1 selected and the
    // second marker switch off.
    switchWord = bit(kCom1) | bit(kMkr1) | bit(kMic1);
    kindBits = kAudioPanel;
    SetUpdatePeriod(0.2);
    BindTalkKey();
}

CAudioPanelRadio::CAudioPanelRadio(CVehicle* vehicle)
    : CRadio(vehicle, STag('adio'))
{
    // The microphone switches start cleared.
    switchWord = bit(kCom1) | bit(kMkr1) | bit(kMkr2);
    volumes.fill(1.0f);
    kindBits = kAudioPanel;
    SetUpdatePeriod(0.2);
    BindTalkKey();
}

// Called from both constructors and again on each Update. The binding points at this object, so
// each panel has to make its own.
void CAudioPanelRadio::BindTalkKey()
{
    keyControl.SetOwner(this);
    keyControl.AddSimpleBinding(bindingCell(STag('mike')), bindingHandler<&CAudioPanelRadio::OnTalkKey>,
        1);
}

// The talk key binding, the transmit flag and the click count and timer are not copied here: they
// belong to the panel whose key is being pressed.
CAudioPanelRadio& CAudioPanelRadio::operator=(const CAudioPanelRadio& other)
{
    if (this == &other) return *this;
    CRadio::operator=(other);
    switchWord = other.switchWord;
    secondWord = other.secondWord;
    speakerLevel = other.speakerLevel;
    speakerSelect = other.speakerSelect;
    sensitivity = other.sensitivity;
    volumes = other.volumes;
    return *this;
}

CSubsystem* CAudioPanelRadio::Clone()
{
    // Constructing first gives the copy its own key binding and panel kind; the assignment then
    // carries over the settings.
    auto* copy = new CAudioPanelRadio(owner);
    *copy = *this;
    return copy;
}

// ---------------------------------------------------------------- switches

void CAudioPanelRadio::SetSwitch(int32_t n, int32_t value)
{
    // A negative value toggles; otherwise only the lowest bit counts. So -1 flips the switch, 1
    // and 3 turn it on, and 0 and 2 turn it off.
    if (value < 0) switchWord ^= bit(n);
    else if (value & 1) switchWord |= bit(n);
    else switchWord &= ~bit(n);
}

void CAudioPanelRadio::SetSecond(int32_t n, int32_t value)
{
    if (value < 0) secondWord ^= bit(n);
    else if (value & 1) secondWord |= bit(n);
    else secondWord &= ~bit(n);
}

void CAudioPanelRadio::SetListening(int32_t n, int32_t value, uint32_t kind, int32_t unit)
{
    SetSwitch(n, value);
    // Reports the bit as it now stands rather than the value passed in, so a toggle with -1
    // reaches the vehicle as a plain 1 or 0.
    if (owner) owner->SetRadioValue((switchWord & bit(n)) ? 1 : 0, 0, static_cast<int32_t>(kind), unit);
}

void CAudioPanelRadio::SetMkr1(int32_t v)
{
    // The switch has to change first, because SendBeaconTones reads both marker switches to decide
    // whether the tones are heard.
    SetSwitch(kMkr1, v);
    SendBeaconTones();
}

void CAudioPanelRadio::SetMkr2(int32_t v)
{
    SetSwitch(kMkr2, v);
    SendBeaconTones();
}

void CAudioPanelRadio::SpeakerUp()
{
    // The level moves by doubling and halving: from 1 the steps are 2, 4, 8 and 16, where it
    // stops. SpeakerDown walks the same steps back to 1.
    if (speakerLevel < 16) speakerLevel *= 2;
}

void CAudioPanelRadio::SpeakerDown()
{
    if (speakerLevel > 1) speakerLevel /= 2;
}

bool CAudioPanelRadio::IsCommSelected(int32_t unit) const
{
    switch (unit) {
    case 1: return IsCom1();
    case 2: return IsCom2();
    case 3: return IsCom3();
    default: return false;
    }
}

bool CAudioPanelRadio::IsNavSelected(int32_t unit) const
{
    switch (unit) {
    case 1: return IsNav1();
    case 2: return IsNav2();
    default: return false;
    }
}

float CAudioPanelRadio::GetVolume(int32_t index) const
{
    // An index outside the array reads as silence, and SetVolume ignores it, so callers need not
    // check the range.
    return index >= 0 && index < static_cast<int32_t>(volumes.size()) ? volumes[static_cast<size_t>(index)] : 0.0f;
}

void CAudioPanelRadio::SetVolume(int32_t index, float value)
{
    if (index >= 0 && index < static_cast<int32_t>(volumes.size())) volumes[static_cast<size_t>(index)] = value;
}

int32_t CAudioPanelRadio::MicrophoneSelector() const
{
    // If several microphone switches are on, the highest wins: microphones 1 and 3 together answer
    // 3. The numbers 1 to 4 are the ones a 'setd' of 'mssw' accepts; 0 means none is on.
    if (switchWord & bit(kCabin)) return 4;
    if (switchWord & bit(kMic3)) return 3;
    if (switchWord & bit(kMic2)) return 2;
    return (switchWord & bit(kMic1)) ? 1 : 0;
}

int32_t CAudioPanelRadio::Lamp(int32_t n) const
{
    // A lamp is lit only when its switch is on and the panel has power, while the switch bit
    // itself survives a power loss.
    return (switchWord & bit(n)) ? (IsPowered() ? 1 : 0) : 0;
}

// ---------------------------------------------------------------- markers

void CAudioPanelRadio::SendBeaconTones()
{
    // Either marker switch is enough to hear the tones. With both off the message still goes out
    // for a lit lamp, carrying 0, so a receiver learns that the tone is no longer listened to.
    const int32_t heard = (switchWord & (bit(kMkr1) | bit(kMkr2))) ? 1 : 0;
    for (const SBeaconTone& tone : kBeaconTones) {
        if (!(switchWord & bit(tone.bit))) continue;
        EventMessage message(this, heard, 0, 0);
        message.SetUser(EventMessage::DATATAG, static_cast<int32_t>(tone.tag));
        message.Broadcast('chan', 'mrkr', 0);
    }
}

void CAudioPanelRadio::DetectBeacons()
{
    // The lamps are rebuilt from nothing on each call. The old state is kept only to find which
    // lamps changed; without an owner or navigation data they simply go out.
    const uint32_t before = switchWord & kLampBits;
    switchWord &= ~kLampBits;
    if (owner && gNavDataManager) {
        const double box = BeaconBox();
        const SPosition& position = owner->GetPosition();
        const double ground = gGlobe ? gGlobe->GetElevation(position) : 0.0;
        // Height above the ground, not above sea level; without a globe the ground counts as 0 and
        // the altitude is used as it is.
        const double height = position.altitude - ground;
        // Near the ground the box narrows toward the beacon.
        const double limit = height < kFullBoxHeight ? box * height / kFullBoxHeight : box;
        CILSIter walk(gNavDataManager->GetILSList());
        while (CILS* ils = walk.next()) {
            const SBeaconTone* tone = nullptr;
            for (const SBeaconTone& candidate : kBeaconTones)
                if (ils->GetType() == candidate.ilsType) tone = &candidate;
            // Other entries of the ILS list, such as those whose type matches no marker, are
            // passed over.
            if (!tone) continue;
            // The aircraft in the beacon's frame: along and across its course.
            const SVector offset = position.VectorFrom(ils->GetPosition());
            // Turns the offset by the beacon's course so that the box lines up with it. For a
            // course of 90 degrees, cos is 0 and sin is 1, which makes across equal to -z and
            // along equal to x.
            const double course = ils->GetCourse() * std::numbers::pi / 180.0;
            const double across = offset.x * std::cos(course) - offset.z * std::sin(course);
            const double along = offset.x * std::sin(course) + offset.z * std::cos(course);
            // The limit is a half-width, so the box reaches that far on each side. At 500 feet
            // above the ground it is half the full box; at or below ground level it is zero or
            // less and nothing matches.
            if (std::fabs(across) < limit && std::fabs(along) < limit && std::fabs(across) < box &&
                std::fabs(along) < box)
                switchWord |= bit(tone->bit);
        }
        // Boxes can overlap, but one lamp at most stays lit: inner beats middle and middle beats
        // outer. Inner has to be tested first, so that the middle lamp it clears is not considered
        // afterwards.
        if (switchWord & bit(kInnerLamp)) switchWord &= ~(bit(kMiddleLamp) | bit(kOuterLamp));
        if (switchWord & bit(kMiddleLamp)) switchWord &= ~bit(kOuterLamp);
    }
    // Only a change starts or stops a tone, so staying inside a box does not restart it on each
    // update. Passing from the outer to the middle beacon changes two bits: 'outr' is stopped,
    // then 'midl' is started.
    const uint32_t changed = before ^ (switchWord & kLampBits);
    if (!changed || !owner || !(switchWord & (bit(kMkr1) | bit(kMkr2)))) return;
    for (const SBeaconTone& tone : kBeaconTones) {
        if (!(changed & bit(tone.bit))) continue;
        const bool lit = (switchWord & bit(tone.bit)) != 0;
        const auto call = lit ? gRadioSoundHooks.startTone : gRadioSoundHooks.stopTone;
        if (call) call(*owner, tone.name);
    }
}

// ---------------------------------------------------------------- talking

int CAudioPanelRadio::OnTalkKey(CKey*, int32_t)
{
    StartTalking();
    return 1;
}

void CAudioPanelRadio::StartTalking()
{
    // The flag keeps repeated key events during one press from calling the start hook again.
    if (!transmitting) {
        transmitting = 1;
        if (gRadioSoundHooks.startLiveMicTransmit) gRadioSoundHooks.startLiveMicTransmit();
    }
    // The first press opens the window; later presses inside it do not extend it. The exact
    // comparison works because Update sets an expired timer to exactly 0.0.
    if (clickTimer == 0.0) {
        clickCount = 0;
        clickTimer = kClickWindow;
    }
}

void CAudioPanelRadio::PushToTalk(int32_t pressed)
{
    if (pressed) {
        OnTalkKey(nullptr, pressed);
        return;
    }
    // A release without a transmission is ignored. Clearing the flag also keeps Update from
    // calling the stop hook a second time.
    if (!transmitting) return;
    transmitting = 0;
    if (gRadioSoundHooks.stopLiveMicTransmit) gRadioSoundHooks.stopLiveMicTransmit();
}

bool CAudioPanelRadio::IsTalkKeyDown() const
{
    const CControlEvent* binding = keyControl.FindBinding(bindingCell(STag('mike')));
    // Answers false when there is no binding or no event manager, which Update takes as a released
    // key.
    return binding && gControlEventManager && gControlEventManager->IsBindingDown(binding->key) != 0;
}

void CAudioPanelRadio::LightAirport(int32_t level)
{
    if (!gSituation || !gNavDataManager) return;
    struct SMicrophone {
        int32_t bit;
        int32_t unit;
        int32_t commBits;
    };
    // Each microphone goes with the comm radio of the same unit number. The third accepts only a
    // CTAF frequency, the first two a multicom one as well.
    const SMicrophone microphones[] = {
        {kMic1, 1, kCommCTAF | kCommMulticom},
        {kMic2, 2, kCommCTAF | kCommMulticom},
        {kMic3, 3, kCommCTAF},
    };
    for (const SMicrophone& microphone : microphones) {
        // Each selected microphone is handled by itself, so two of them tuned to different fields
        // can light both.
        if (!IsSwitchOn(microphone.bit)) continue;
        const CRadio* radio = FindOwnRadio(kComm, microphone.unit);
        const CComm* comm = radio ? radio->GetComm() : nullptr;
        if (!comm || !(comm->GetType() & microphone.commBits)) continue;
        // The airport found is owned here and is freed at the end of each pass.
        std::unique_ptr<CAirport> airport(gNavDataManager->FindAirport(comm->GetAirportKey().getText(), false));
        if (!airport) continue;
        VRKStr identifier;
        airport->GetIdentifier(identifier);
        gSituation->SetAirportState(identifier.getText(), kLightMinutes, level);
    }
}

void CAudioPanelRadio::Update(double dt)
{
    // The push-to-talk key belongs to the user's aircraft; a key table built
    // after the panel gets its binding here.
    BindTalkKey();
    const bool user = owner && owner->TestGestalt(kGestaltUserVehicle);
    // Control is switched only when the answer differs from the current state, for instance when
    // the user changes to another aircraft.
    if (user != keyControl.IsActive()) keyControl.SetActive(user);
    DetectBeacons();
    // The key handler reports only presses, so the release is found by polling. A click counts on
    // release: the third one within the window makes clickCount 3 and sends level 1.
    if (transmitting && !IsTalkKeyDown()) {
        transmitting = 0;
        ++clickCount;
        if (const int32_t level = lightLevelOfClick(clickCount)) LightAirport(level);
        if (gRadioSoundHooks.stopLiveMicTransmit) gRadioSoundHooks.stopLiveMicTransmit();
    }
    // The timer runs down after the release has been handled, so a click that ends in the update
    // where the window closes still counts. Clearing the count makes the next press start again
    // from one.
    clickTimer -= dt;
    if (!(clickTimer > 0.0)) {
        clickCount = 0;
        clickTimer = 0.0;
    }
}

// ---------------------------------------------------------------- messages

void CAudioPanelRadio::NotifyReal(STag tag, double value)
{
    EventMessage message(this, value, hardwareType, 0);
    message.SetUser(EventMessage::UNIT, unitNumber);
    message.SetUser(EventMessage::DATATAG, static_cast<int32_t>(tag.getCode()));
    message.Broadcast('chan', 'adio', 0);
}

// Sends the value with this panel's unit number and hardware type, so that a listener can tell
// several panels apart.
void CAudioPanelRadio::NotifyInt(STag tag, int32_t value)
{
    EventMessage message(this, value, hardwareType, 0);
    message.SetUser(EventMessage::UNIT, unitNumber);
    message.SetUser(EventMessage::DATATAG, static_cast<int32_t>(tag.getCode()));
    message.Broadcast('chan', 'adio', 0);
}

bool CAudioPanelRadio::SetByTag(uint32_t tag, int32_t value)
{
    int32_t n = -1;
    for (size_t i = 0; i < kSwitchTags.size(); ++i)
        if (kSwitchTags[i] == tag) n = static_cast<int32_t>(i);
    // Lamp tags are accepted for setting too: 'cm2i' works the COM 2 switch just as 'com2' does.
    for (const SLampTag& lamp : kLampTags)
        if (lamp.tag == tag) n = lamp.bit;
    switch (n) {
    // The switches with setters of their own go through them because a setter may do more than
    // change the bit; SetMkr1, for example, also broadcasts the tones.
    case kAuto:
    case kCom1: SetCom1(value); return true;
    case kCom2: SetCom2(value); return true;
    case kCom3: SetCom3(value); return true;
    case kNav1: SetNav1(value); return true;
    case kNav2: SetNav2(value); return true;
    case kMkr1: SetMkr1(value); return true;
    case kMkr2: SetMkr2(value); return true;
    case kMask: SetMask(value); return true;
    // The lamps and the microphone switches are set directly.
    case kOuterLamp:
    case kMiddleLamp:
    case kInnerLamp:
    case kCabin:
    case kMicHf1:
    case kMicHf2:
    case kMic1:
    case kMic2:
    case kMic3:
    case kPage:
        SetSwitch(n, value);
        return true;
    // An unknown tag changes nothing, and the false answer lets ReceiveMessage pass the message on
    // to CRadio.
    case -1: return false;
    default: SetSwitch(n, value); return true;
    }
}

int CAudioPanelRadio::ReceiveMessage(int32_t messageId, int32_t group, EventMessage* message)
{
    if (!message || group != 'adio') return 0;
    const int32_t unit = message->GetUser(EventMessage::UNIT);
    // Unit 0 addresses any panel; another number must match this one.
    if (unit != 0 && unit != unitNumber) return 0;
    const uint32_t datum = static_cast<uint32_t>(message->GetUser(EventMessage::DATATAG));

    if (messageId == 'trig' && datum == 'mrkr') {
        SendBeaconTones();
        return 1;
    }
    if (messageId == 'getd') {
        // A switch tag answers with the bare bit, whatever the power. The lamp tags below go
        // through Lamp and read 0 on an unpowered panel: with COM 1 on and no power, 'com1' gives
        // 1 and 'cm1i' gives 0.
        for (size_t i = 0; i < kSwitchTags.size(); ++i) {
            if (kSwitchTags[i] != datum) continue;
            message->SetInt((switchWord & bit(static_cast<int32_t>(i))) ? 1 : 0, this);
            return 1;
        }
        for (const SLampTag& lamp : kLampTags) {
            if (lamp.tag != datum) continue;
            message->SetInt(Lamp(lamp.bit), this);
            return 1;
        }
        for (size_t i = 0; i < std::size(kVolumeTags); ++i) {
            if (kVolumeTags[i] != datum) continue;
            message->SetReal(volumes[i], this);
            return 1;
        }
        int32_t answer = 0;
        switch (datum) {
        // These answers combine switches or read other fields. 'dmei' and 'mkri' need power like
        // the single lamps, while 'dme ' and 'mkr ' report only that one of the two switches is
        // on.
        case 'dmei': answer = (Lamp(kDme1) || Lamp(kDme2)) ? 1 : 0; break;
        case 'mkr ': answer = (switchWord & bit(kMkr1)) ? 1 : ((switchWord & bit(kMkr2)) ? 1 : 0); break;
        case 'mkri': answer = (switchWord & bit(kMkr1)) ? (IsPowered() ? 1 : 0) : Lamp(kMkr2); break;
        case 'dme ': answer = (switchWord & (bit(kDme1) | bit(kDme2))) ? 1 : 0; break;
        case 'mcpt': answer = (secondWord & 1u) ? 1 : 0; break;
        case 'mmtn': answer = (secondWord & 2u) ? 1 : 0; break;
        case 'mssw': answer = MicrophoneSelector(); break;
        case 'sens': answer = sensitivity; break;
        case 'spkr': answer = speakerSelect; break;
        default: return CRadio::ReceiveMessage(messageId, 'adio', message);
        }
        message->SetInt(answer, this);
        return 1;
    }
    if (messageId != 'setd') return CRadio::ReceiveMessage(messageId, 'adio', message);

    for (size_t i = 0; i < std::size(kVolumeTags); ++i) {
        if (kVolumeTags[i] != datum) continue;
        double value = 0.0;
        // The value is stored without a range check. If the message holds no number the volume
        // stays, but the current one is still broadcast.
        if (message->GetReal(value)) volumes[i] = static_cast<float>(value);
        NotifyReal(STag(datum), volumes[i]);
        return 1;
    }
    int32_t value = 0;
    // The cases below broadcast the current value even when none was given; the plain switches
    // after them need one, or the message goes to CRadio.
    const bool given = message->GetInt(value);
    switch (datum) {
    case 'mcpt':
        if (given) SetMcpt(value);
        NotifyInt(STag(datum), (secondWord & 1u) ? 1 : 0);
        return 1;
    case 'mmtn':
        if (given) SetMmtn(value);
        NotifyInt(STag(datum), (secondWord & 2u) ? 1 : 0);
        return 1;
    case 'sens':
        if (given) sensitivity = value;
        NotifyInt(STag(datum), sensitivity);
        return 1;
    case 'spkr':
        if (given) speakerSelect = value;
        NotifyInt(STag(datum), speakerSelect);
        return 1;
    // Relies on the three microphones and the cabin having consecutive bits: value 4 gives kMic1 +
    // 3, the cabin switch. Values outside 1 to 4 leave the selection alone, and the broadcast then
    // repeats the old one.
    case 'mssw':
        // One of microphones 1 to 3 or the cabin, the others off.
        if (given && value >= 1 && value <= 4) switchWord = (switchWord & ~kMicrophoneBits) | bit(kMic1 + value - 1);
        NotifyInt(STag(datum), MicrophoneSelector());
        return 1;
    default: break;
    }
    if (!given || !SetByTag(datum, value)) return CRadio::ReceiveMessage(messageId, 'adio', message);
    // The same search as in SetByTag, which has just succeeded, so n is a valid bit number by the
    // time it is used.
    int32_t n = -1;
    for (size_t i = 0; i < kSwitchTags.size(); ++i)
        if (kSwitchTags[i] == datum) n = static_cast<int32_t>(i);
    for (const SLampTag& lamp : kLampTags)
        if (lamp.tag == datum) n = lamp.bit;
    // The auto switch sets COM 1.
    if (n == kAuto) n = kCom1;
    // Reads the bit back instead of repeating the request, so a toggle with -1 is announced as the
    // state it led to.
    NotifyInt(STag(datum), (switchWord & bit(n)) ? 1 : 0);
    return 1;
}
