// The engine manager's input: the nineteen key commands, the engine focus,
// the repeat timer of held step keys, and the joystick levers mapped to
// engines through control sets (read from a file or assigned from the
// throttle, mixture and propeller axes that have a device).
#include <cmath>
#include <string>

#include "foundation/text/message_lookup.h"
#include "foundation/time/frame_time.h"
#include "shell/controls/control_manager.h"
#include "shell/controls/default_key_table.h"
#include "shell/events/event_manager.h"
#include "sim/engines/engine.h"
#include "sim/engines/engine_check.h"
#include "sim/engines/engine_control_set.h"
#include "sim/engines/engine_controls.h"
#include "sim/engines/engine_manager.h"
#include "sim/vehicle/vehicle.h"

namespace {

constexpr const char* kEngineManagerInputSource = "core/SIMENGN";

using Operation = void (*)(CEngineManager&);

// The operation is a plain function pointer, which a lambda converts to only while it captures
// nothing; the manager therefore comes in as the argument.
struct SEngineCommand {
    uint32_t tag;
    Operation operation;
};

// The rows of the key-binding table the manager binds, in binding order.
const SEngineCommand kCommands[] = {
    {'ait2', [](CEngineManager& m) { m.ThrottleUp(); }},
    {'adt2', [](CEngineManager& m) { m.ThrottleDown(); }},
    {'aith', [](CEngineManager& m) { m.ThrottleUp(); }},
    {'adth', [](CEngineManager& m) { m.ThrottleDown(); }},
    {'amat', [](CEngineManager& m) { m.ThrottleFull(); }},
    {'amit', [](CEngineManager& m) { m.ThrottleOff(); }},
    {'aimx', [](CEngineManager& m) { m.MixtureUp(); }},
    {'admx', [](CEngineManager& m) { m.MixtureDown(); }},
    {'amfr', [](CEngineManager& m) { m.MixtureFull(); }},
    {'amfl', [](CEngineManager& m) { m.MixtureLean(); }},
    {'appi', [](CEngineManager& m) { m.PropPitchIncrease(); }},
    {'appd', [](CEngineManager& m) { m.PropPitchDecrease(); }},
    {'apph', [](CEngineManager& m) { m.PropPitchHigh(); }},
    {'appl', [](CEngineManager& m) { m.PropPitchLow(); }},
    {'aenf', [](CEngineManager& m) { m.FocusNextEngine(); }},
    {'aefp', [](CEngineManager& m) { m.FocusPreviousEngine(); }},
    {'acht', [](CEngineManager& m) { m.ToggleCarburetorHeat(); }},
    {'aprm', [](CEngineManager& m) { m.Prime(); }},
    {'arev', [](CEngineManager& m) { m.ToggleReversers(); }},
};
constexpr int kCommandCount = static_cast<int>(sizeof kCommands / sizeof kCommands[0]);

// The values index sRepeatCounters, so another group needs a longer array. Up and down steps of
// one control share a group and with it one timer.
enum ERepeatGroup { kThrottleGroup, kMixtureGroup, kPropellerGroup };

// The control of a channel on an engine, null when none is attached.
CEngineControlRole* channelControl(CEngine& engine, int channel)
{
    // The common base role lets the lever code make a single Set call for all three kinds of
    // control. An engine without the control gives null, which the callers test.
    switch (channel) {
    case CEngineManager::kThrottleChannel: return engine.GetThrottleControl();
    case CEngineManager::kMixtureChannel: return engine.GetMixtureControl();
    case CEngineManager::kPropellerChannel: return engine.GetPropellerControl();
    default: return nullptr;
    }
}

// Turns a channel into its row of the channels table. The channels lie four axes apart, so the
// throttle channel gives row 0 and one eight axes above it row 2. Callers rule out other numbers
// first, since the result is used as an index unchecked.
int channelSlot(int channel) { return (channel - CEngineManager::kThrottleChannel) / 4; }

} // namespace

// Static, so the timers are shared by all managers and keep what they have accumulated between key
// presses.
int32_t CEngineManager::sRepeatCounters[3] = {0, 0, 0};

// ---------------------------------------------------------------- keys

void CEngineManager::BindKeys()
{
    // Rows are handed to the key manager counted from 1, which OnCommand undoes. A tag without a
    // binding cell is passed over and the rest are still bound.
    for (int row = 0; row < kCommandCount; ++row) {
        int32_t* cell = bindingCell(STag(kCommands[row].tag));
        if (cell) keys->AddBinding(cell, bindingHandler<&CEngineManager::OnCommand>, row + 1, 1);
    }
}

void CEngineManager::UnbindKeys()
{
    for (const SEngineCommand& command : kCommands) {
        if (int32_t* cell = bindingCell(STag(command.tag))) keys->RemoveBinding(cell);
    }
}

int CEngineManager::OnCommand(CKey*, int32_t row)
{
    // The row is the one-based number given in BindKeys: 1 runs kCommands[0]. Zero and anything
    // past the table are turned down with 0, before they can index it.
    if (row < 1 || row > kCommandCount) return 0;
    kCommands[row - 1].operation(*this);
    return 1;
}

// Used by the one-shot commands, which clear their key before they act. The step commands leave
// the key alone and are paced by RepeatAllows instead.
void CEngineManager::ConsumeKey(uint32_t command)
{
    if (const int32_t* cell = bindingCell(STag(command))) keys->ClearKey(*cell);
}

int CEngineManager::EnableControls(int on) { return SetControlsActive(on); }

// Returns the state before the change as 1 or 0, so that a caller can put it back later.
int CEngineManager::SetControlsActive(int on)
{
    const int was = keys->IsActive() ? 1 : 0;
    keys->SetActive(on != 0);
    return was;
}

// Adds the frame's time and lets a step through once the interval is reached. With an interval of
// 100 and frames of 40, calls bring the counter to 40, 80 and 120: the third passes and the
// counter restarts at 0, the surplus 20 being dropped. Time counts only in frames that call this,
// so each step command must call it exactly once.
bool CEngineManager::RepeatAllows(int group)
{
    int32_t& counter = sRepeatCounters[group];
    counter += gFrameTime;
    if (counter < kRepeatInterval) return false;
    counter = 0;
    return true;
}

// The engines a command acts on: the focused one alone, or the whole list. skipApus matters only
// without a focus, but the focus commands do not stop on an APU anyway. The pointers are borrowed
// from the engine list and hold only while that list is unchanged.
std::vector<CEngine*> CEngineManager::Targets(bool skipApus) const
{
    if (focused) return {focused};
    std::vector<CEngine*> all;
    for (const auto& engine : engines) {
        if (!skipApus || !engine->IsAPU()) all.push_back(engine.get());
    }
    return all;
}

void CEngineManager::PostMessage(const char* text)
{
    // Without an event manager the message is dropped, so commands can run before or without one.
    if (gEventManager) gEventManager->CreateEvent(text, 2, nullptr, 0, 5);
}

// ---------------------------------------------------------------- commands

void CEngineManager::ThrottleUp()
{
    // The timer is asked before any engine is touched, so that all targets step together or not at
    // all.
    if (!RepeatAllows(kThrottleGroup)) return;
    for (CEngine* engine : Targets(true)) {
        if (auto* control = engine->GetThrottleControl()) control->StepUp();
    }
}

void CEngineManager::ThrottleDown()
{
    if (!RepeatAllows(kThrottleGroup)) return;
    for (CEngine* engine : Targets(true)) {
        if (auto* control = engine->GetThrottleControl()) control->StepDown();
    }
}

void CEngineManager::ThrottleFull()
{
    // Jumps to an end of the range act once per press, so they consume the key and do not use the
    // repeat timer.
    ConsumeKey('amat');
    for (CEngine* engine : Targets(true)) {
        if (auto* control = engine->GetThrottleControl()) control->Full();
    }
}

void CEngineManager::ThrottleOff()
{
    ConsumeKey('amit');
    for (CEngine* engine : Targets(true)) {
        if (auto* control = engine->GetThrottleControl()) control->Off();
    }
}

void CEngineManager::MixtureUp()
{
    if (!RepeatAllows(kMixtureGroup)) return;
    // Unlike the throttle commands, the mixture and propeller commands do not leave APUs out when
    // all engines are addressed.
    for (CEngine* engine : Targets(false)) {
        if (auto* control = engine->GetMixtureControl()) control->StepUp();
    }
}

void CEngineManager::MixtureDown()
{
    if (!RepeatAllows(kMixtureGroup)) return;
    for (CEngine* engine : Targets(false)) {
        if (auto* control = engine->GetMixtureControl()) control->StepDown();
    }
}

void CEngineManager::MixtureFull()
{
    ConsumeKey('amfr');
    for (CEngine* engine : Targets(false)) {
        if (auto* control = engine->GetMixtureControl()) control->Full();
    }
}

void CEngineManager::MixtureLean()
{
    ConsumeKey('amfl');
    for (CEngine* engine : Targets(false)) {
        // Full lean is the control's Off end, the same call that closes a throttle.
        if (auto* control = engine->GetMixtureControl()) control->Off();
    }
}

void CEngineManager::PropPitchIncrease()
{
    if (!RepeatAllows(kPropellerGroup)) return;
    for (CEngine* engine : Targets(false)) {
        if (auto* control = engine->GetPropellerControl()) control->StepUp();
    }
}

void CEngineManager::PropPitchDecrease()
{
    if (!RepeatAllows(kPropellerGroup)) return;
    for (CEngine* engine : Targets(false)) {
        if (auto* control = engine->GetPropellerControl()) control->StepDown();
    }
}

void CEngineManager::PropPitchHigh()
{
    ConsumeKey('apph');
    for (CEngine* engine : Targets(false)) {
        if (auto* control = engine->GetPropellerControl()) control->Full();
    }
}

void CEngineManager::PropPitchLow()
{
    ConsumeKey('appl');
    for (CEngine* engine : Targets(false)) {
        if (auto* control = engine->GetPropellerControl()) control->Off();
    }
}

void CEngineManager::ToggleCarburetorHeat()
{
    ConsumeKey('acht');
    for (CEngine* engine : Targets(false)) {
        // Carburetor heat is worked through the engine's anti-ice control, so an engine that lacks
        // one ignores the key.
        if (auto* control = engine->GetEngineAntiIce()) control->Toggle();
    }
}

void CEngineManager::Prime()
{
    ConsumeKey('aprm');
    for (CEngine* engine : Targets(false)) {
        if (auto* control = engine->GetPrimeControl()) control->AddStrokes(1);
    }
}

// Works on the whole engine list whatever the focus. Toggle returning zero counts as a refusal:
// the first one posts a message and ends the command, while engines before it in the list stay
// toggled.
void CEngineManager::ToggleReversers()
{
    ConsumeKey('arev');
    for (auto& engine : engines) {
        CThrustReverseControlRole* control = engine->GetThrustReverseControl();
        if (!control || control->Toggle()) continue;
        // The message is chosen from the ground state alone: on the ground the throttles are
        // blamed, otherwise the missing ground contact. No vehicle counts as not on the ground.
        const bool onGround = vehicle && vehicle->IsOnGround();
        PostMessage(lookupMessage(onGround ? "Throttles must be at Idle to deploy Thrust Reversers"
                                           : "Must be on the ground to deploy Thrust Reversers"));
        return;
    }
}

// The focus position runs 0 (all engines), 1 … count and round again; an APU
// is passed over.
void CEngineManager::FocusNextEngine()
{
    ConsumeKey('aenf');
    const int count = GetEngineCount();
    // With two engines the position runs 0, 1, 2, 0. The loop ends on an engine that is no APU or
    // on position 0, where a null focus stands for all engines, so a list of nothing but APUs ends
    // there too.
    do {
        focusPosition = focusPosition >= count ? 0 : focusPosition + 1;
        focused = GetEngine(focusPosition);
    } while (focused && focused->IsAPU());
    ShowFocus();
}

void CEngineManager::FocusPreviousEngine()
{
    ConsumeKey('aefp');
    const int count = GetEngineCount();
    do {
        // The same ring backwards: with three engines 0 goes to 3, then 2, 1 and 0.
        focusPosition = focusPosition <= 0 ? count : focusPosition - 1;
        focused = GetEngine(focusPosition);
    } while (focused && focused->IsAPU());
    ShowFocus();
}

void CEngineManager::ShowFocus()
{
    if (!focused) {
        PostMessage(lookupMessage("All Engines"));
        return;
    }
    // The number shown is the place in the engine list, APUs included: with an APU second, the
    // display goes from engine 1 to engine 3.
    const std::string text = std::string(lookupMessage("Engine ")) + std::to_string(focusPosition);
    PostMessage(text.c_str());
}

// ---------------------------------------------------------------- levers

void CEngineManager::SetAllThrottles(double x, int force)
{
    // Reaches every engine with a throttle control, APUs and unfocused engines included. A
    // non-zero force selects SetUnconditional in place of the ordinary Set.
    for (auto& engine : engines) {
        CThrottleControlRole* control = engine->GetThrottleControl();
        if (!control) continue;
        if (force) control->SetUnconditional(x);
        else control->Set(x);
    }
}

// Only marks the sets as stale. They stay in use until the next UpdateControls rebuilds them, so
// this can be called several times at the cost of one rebuild.
void CEngineManager::InvalidateControlSets() { rebuild = 1; }

// Must agree with the four consecutive axes per channel that DeviceCount, NextAxis and
// PreviousAxis walk. Axis 12, for example, belongs to the mixture channel; an axis outside the
// three ranges gives -1.
int CEngineManager::ChannelOfAxis(int axis)
{
    if (axis >= 6 && axis <= 9) return kThrottleChannel;
    if (axis >= 10 && axis <= 13) return kMixtureChannel;
    if (axis >= 14 && axis <= 17) return kPropellerChannel;
    return -1;
}

CEngineControlSet* CEngineManager::GetChannelSet(int channel, int side) const
{
    if (channel != kThrottleChannel && channel != kMixtureChannel && channel != kPropellerChannel) return nullptr;
    if (side < 1 || side > 3) return nullptr;
    // Sides 1 and 2 keep their number as slot and side 3 wraps to slot 0, the same rule by which
    // IndexControlSets fills the table. The result is null when no set took the slot.
    return channels[channelSlot(channel)][side % 3];
}

// The per-frame lever pass. Stale sets are rebuilt first, then the axes are read once into a local
// array. With control sets, each set drives its own engines and the focus plays no part; without
// them, one lever per channel drives the engines that the focus selects.
void CEngineManager::UpdateControls()
{
    if (rebuild) RebuildControlSets();
    float values[kControlAxisCount];
    keys->GetAxisValues(values);
    if (!controlSets.empty()) {
        for (auto& set : controlSets) {
            // Centre sets borrow an axis number only to name their channel, so they must not be
            // read from that axis here.
            if (set->side == CEngineControlSet::kSideCenter) continue;
            if (!engineCheck(set->axisNdx > CEngineControlSet::kInvalidAxisIndex,
                    "ecs->axisNdx > CEngineControlSet::kInvalidAxisIndex", kEngineManagerInputSource) ||
                set->axisNdx >= kControlAxisCount)
                continue;
            const float reading = values[set->axisNdx];
            // An axis without a reading leaves the set's last value and its engines alone, so
            // settings made by key stay in force.
            if (reading == kAxisNotSet) continue;
            set->value = reading;
            ApplyControlSet(*set);
        }
        // A centre lever stands between its channel's left and right levers.
        for (auto& channel : channels) {
            CEngineControlSet* centre = channel[0];
            // Runs after the side levers so that the mean uses this frame's values: left 0.4 and
            // right 0.8 give 0.6. Without both side sets the centre set is left unapplied.
            if (!centre || !channel[1] || !channel[2]) continue;
            centre->value = (channel[1]->value + channel[2]->value) * 0.5f;
            ApplyControlSet(*centre);
        }
        return;
    }
    // The channel number doubles as the index of its first axis, the one lever that is read when
    // there are no sets.
    for (int channel : {kThrottleChannel, kMixtureChannel, kPropellerChannel}) {
        const float reading = values[channel];
        if (reading == kAxisNotSet) continue;
        for (CEngine* engine : Targets(false)) {
            if (CEngineControlRole* control = channelControl(*engine, channel)) control->Set(reading);
        }
    }
}

// Sends the set's value to each engine it lists, through the control its axis range stands for. A
// bad engine number skips that entry only, so the rest of the set still answers.
void CEngineManager::ApplyControlSet(CEngineControlSet& set)
{
    const int channel = ChannelOfAxis(set.axisNdx);
    if (channel < 0) return;
    for (int i = 0; i < set.engineCount; ++i) {
        const int number = set.engines[i];
        // Numbers from a file are checked before they index the list.
        if (!engineCheck(number > 0, "eNdx > 0", kEngineManagerInputSource)) continue;
        if (!engineCheck(number <= GetEngineCount(), "eNdx <= engineList->GetCount()", kEngineManagerInputSource)) continue;
        if (CEngineControlRole* control = channelControl(*GetEngine(number), channel)) control->Set(set.value);
    }
}

// The order matters: old sets go first, a file's sets take precedence, automatic ones are made
// only when the file gave none, and the index comes last because it stores pointers to the
// finished sets. The flag is cleared at the start, so a result without sets is not rebuilt every
// frame.
void CEngineManager::RebuildControlSets()
{
    rebuild = 0;
    DeleteControlSets();
    LoadControlSetFile();
    if (controlSets.empty()) AutoAssignControlSets();
    IndexControlSets();
}

int CEngineManager::DeviceCount(int channel)
{
    // Counts the channel's four axes that are available, so the result lies between 0 and 4.
    int count = 0;
    for (int axis = channel; axis < channel + 4; ++axis) count += keys->IsAxisAvailable(axis) ? 1 : 0;
    return count;
}

void CEngineManager::AutoAssignControlSets()
{
    const int throttles = DeviceCount(kThrottleChannel);
    const int propellers = DeviceCount(kPropellerChannel);
    const int mixtures = DeviceCount(kMixtureChannel);
    // With fewer than two devices on each channel no set is made, and UpdateControls falls back to
    // one lever per channel.
    if (throttles < 2 && propellers < 2 && mixtures < 2) return;
    AssignAxes(throttles, kThrottleChannel);
    AssignAxes(propellers, kPropellerChannel);
    AssignAxes(mixtures, kMixtureChannel);
}

void CEngineManager::AssignAxes(int deviceCount, int channel)
{
    // APUs do not count as engines that need a lever. Two engines and three levers give each
    // engine its own; four engines and two levers are split into a left and a right group.
    const int n = GetEngineCount() - GetAPUCount();
    if (deviceCount < 2) return;
    if (deviceCount >= n) {
        AssignAxisPerEngine(channel);
        return;
    }
    if (!engineCheck(deviceCount <= 4, "deviceCount <= 4", kEngineManagerInputSource)) return;
    AssignLeftSet(channel);
    AssignRightSet(channel);
    if (n % 2 == 0) AssignCentreSet(channel);
}

// Finds the next available axis and moves k past it, so repeated calls with the same k hand out
// different axes. With only offsets 1 and 3 available, the calls return channel + 1, channel + 3
// and then -1.
int CEngineManager::NextAxis(int channel, int& k)
{
    while (k <= 3) {
        const int axis = channel + k++;
        if (keys->IsAxisAvailable(axis)) return axis;
    }
    return -1;
}

// The same walk from the channel's last axis down: k of 0 looks at channel + 3. With two or more
// devices the right set therefore gets a different axis from the left set, which starts at the
// first.
int CEngineManager::PreviousAxis(int channel, int& k)
{
    while (k <= 3) {
        const int axis = channel + 3 - k++;
        if (keys->IsAxisAvailable(axis)) return axis;
    }
    return -1;
}

void CEngineManager::AssignAxisPerEngine(int channel)
{
    int k = 0;
    for (int i = 1; i <= GetEngineCount(); ++i) {
        // An APU is passed over before NextAxis is called, so it does not use up a lever. Engine
        // numbers are positions in the whole list and may therefore skip.
        if (GetEngine(i)->IsAPU()) continue;
        const int axis = NextAxis(channel, k);
        if (axis <= 0) continue;
        auto* set = new CEngineControlSet;
        set->axisNdx = axis;
        set->AddEngine(i);
        AddControlSet(set);
    }
}

void CEngineManager::AssignLeftSet(int channel)
{
    int k = 0;
    const int axis = NextAxis(channel, k);
    if (axis < 0) return;
    auto* set = new CEngineControlSet;
    set->axisNdx = axis;
    set->side = CEngineControlSet::kSideLeft;
    for (int i = 1; i <= GetEngineCount(); ++i) {
        CEngine* engine = GetEngine(i);
        // The negated comparison also takes in a position that is not a number, which the right
        // set's plain comparison rejects.
        if (!engine->IsAPU() && !(engine->GetPosition().x >= 0.0)) set->AddEngine(i);
    }
    AddControlSet(set);
}

void CEngineManager::AssignRightSet(int channel)
{
    int k = 0;
    // Takes the last available axis, so that the rightmost lever of the channel drives the engines
    // with positive x.
    const int axis = PreviousAxis(channel, k);
    if (axis < 0) return;
    auto* set = new CEngineControlSet;
    set->axisNdx = axis;
    set->side = CEngineControlSet::kSideRight;
    for (int i = 1; i <= GetEngineCount(); ++i) {
        CEngine* engine = GetEngine(i);
        if (!engine->IsAPU() && engine->GetPosition().x > 0.0) set->AddEngine(i);
    }
    AddControlSet(set);
}

void CEngineManager::AssignCentreSet(int channel)
{
    int centre = 0;
    double nearest = 0.0;
    for (int i = 1; i <= GetEngineCount(); ++i) {
        CEngine* engine = GetEngine(i);
        if (engine->IsAPU()) continue;
        const double offset = std::fabs(engine->GetPosition().x);
        // A strict comparison keeps the lowest-numbered engine when two lie equally far from the
        // middle.
        if (centre == 0 || offset < nearest) {
            centre = i;
            nearest = offset;
        }
    }
    if (centre == 0) return;
    // The centre lever has no axis of its own; the channel's first axis files
    // it in its channel, so that it follows the mean of the side levers.
    auto* set = new CEngineControlSet;
    set->axisNdx = channel;
    set->side = CEngineControlSet::kSideCenter;
    set->AddEngine(centre);
    // Only the side sets of this channel give the engine up: the other
    // channels keep their own sets whole.
    for (auto& other : controlSets) {
        if (ChannelOfAxis(other->axisNdx) == channel) other->RemoveEngine(centre);
    }
    AddControlSet(set);
}

void CEngineManager::RemoveEngineFromSets(int engineNumber)
{
    // Takes the engine out of the sets of all channels, whereas AssignCentreSet limits itself to
    // one channel.
    for (auto& set : controlSets) set->RemoveEngine(engineNumber);
}

// Takes ownership of the set; a null pointer is ignored.
void CEngineManager::AddControlSet(CEngineControlSet* set)
{
    if (set) controlSets.emplace_back(set);
}

void CEngineManager::IndexControlSets()
{
    // The table borrows pointers that controlSets owns, so it must be refilled whenever sets are
    // replaced. If two sets share a channel and side, the later one takes the slot.
    for (auto& set : controlSets) {
        const int channel = ChannelOfAxis(set->axisNdx);
        if (channel < 0 || set->side < 1 || set->side > 3) continue;
        // Slots: centre, left, right.
        channels[channelSlot(channel)][set->side % 3] = set.get();
    }
}
