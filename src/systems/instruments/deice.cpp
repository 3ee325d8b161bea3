/*
 * Runs the ice protection by timers and engine calls. For the surfaces, StartCycle loads a
 * countdown; Update runs it down, shows the minutes left as the switch state, sets the airplane's
 * wing de-icing flag and clears it at the end. For the propellers, Update moves the heat to the
 * next engine of a list whenever its period is over and reports the current drawn. The carburettor
 * heat keeps no value of its own: its setters go through Apply, which writes to the engine and
 * publishes the change. The surface cycle reaches the airplane only after Connect has bound it.
 */
#include "systems/instruments/deice.h"

#include <cmath>
#include <limits>

#include "foundation/errors/vrk_exception.h"
#include "foundation/streams/tagged_stream.h"
#include "sim/airplane/airplane.h"
#include "sim/engines/engine_manager.h"
#include "sim/vehicle/vehicle.h"
#include "systems/instruments/number_list.h"

namespace {

// A propeller heater draws this much less on the update the heat moves on.
constexpr int32_t kMovingLoadDrop = 5;

// Seconds into whole minutes as a gauge rounds them: up from 0.1 of a
// minute.
int32_t minutesOf(float seconds) { return static_cast<int32_t>(seconds / 60.0f + 0.9f); }

// A value from a message into int, cut toward zero and saturated.
int32_t saturatedInt(double value)
{
    // Only a value that is no number differs from itself; it becomes 0.
    if (!(value == value)) return 0;
    constexpr double kHighest = std::numeric_limits<int32_t>::max();
    constexpr double kLowest = std::numeric_limits<int32_t>::min();
    // The limits are tested before the cast, because casting a double outside the integer's range
    // is undefined. 1e12 gives 2147483647, and -2.9 gives -2.
    if (value >= kHighest) return std::numeric_limits<int32_t>::max();
    if (value <= kLowest) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

} // namespace

// ---------------------------------------------------------------- surface de-ice

CSurfaceDeice::CSurfaceDeice()
    : CPneumaticSubsystem(STag('sdic'))
{
    hardwareType = HW::SWITCH;
    hardwareState = 0;
    quietState = 0;
}

CSurfaceDeice& CSurfaceDeice::operator=(const CSurfaceDeice& other)
{
    if (this == &other) return *this;
    CPneumaticSubsystem::operator=(other);
    // The copy points to the same airplane until its own Connect binds it anew. The time left is
    // copied too, so a copy made in mid-cycle carries on from there.
    airplane = other.airplane;
    cycleTime = other.cycleTime;
    remaining = other.remaining;
    drip = other.drip;
    return *this;
}

CSubsystem* CSurfaceDeice::Clone() { return cloneSubsystem(*this); }

void CSurfaceDeice::Connect()
{
    CPneumaticSubsystem::Connect();
    // An owner that is no airplane gives null. The cycle can still run and show its minutes, but
    // SetAirframeDeice then does nothing.
    airplane = dynamic_cast<CAirplane*>(owner);
    CheckOnce(airplane != nullptr, "airplane", ZAV_SOURCE_FILE, __LINE__);
}

// 67 s give 1.12 + 0.9 = 2.02, so 2 minutes; 30 s give 1.4, so 1. Below 6 s the result is 0
// although the cycle is still running, so the shown minutes can't tell whether it has ended.
int32_t CSurfaceDeice::MinutesLeft() const { return minutesOf(remaining); }

void CSurfaceDeice::SetAirframeDeice(int on)
{
    if (airplane) airplane->SetWingDeicing(on);
}

void CSurfaceDeice::StartCycle()
{
    // The drip system sheds ice from this moment. The pneumatic one only asks the pumps for
    // pressure here, and Update sets the airframe flag once the gauge reads high. A start during a
    // cycle loads the full time again; one whose conditions fail leaves the time left as it was.
    if (drip) {
        SetAirframeDeice(1);
        remaining = static_cast<float>(cycleTime);
    } else if (suctionGage && IsOn()) {
        suctionGage->SetDeice(1);
        remaining = static_cast<float>(cycleTime);
    }
}

void CSurfaceDeice::Update(double dt)
{
    // Taken before the time is reduced, so that the end test below can tell a cycle that reaches 0
    // now from one that was idle at 0 all along. A 30 s cycle with steps of 0.5 s reaches exactly
    // 0 on its 60th update and ends there.
    const bool running = remaining > 0.0f;
    if (running) {
        remaining -= static_cast<float>(dt);
        const int32_t minutes = MinutesLeft();
        // The state is set only when the minute changes, not on every update.
        if (hardwareState != minutes) SetState(minutes);
        // The boots inflate once the pumps deliver their de-ice pressure.
        if (!drip && suctionGage && suctionGage->IsHigh()) SetAirframeDeice(1);
    }
    // A cycle whose time runs out exactly on an update ends there too, or it
    // would leave the pumps on de-ice and the airframe flag set for good.
    if (remaining < 0.0f || (running && remaining <= 0.0f)) {
        // Back to exactly 0, or the negative time would run this ending again on each update. An
        // idle system whose state was set also comes through here, one update later, after the
        // last line of this method has made its time negative.
        remaining = 0.0f;
        if (!drip && suctionGage) suctionGage->SetDeice(0);
        SetState(0);
        SetAirframeDeice(0);
    }
    // A state set without a cycle ends on the next update.
    if (remaining == 0.0f && hardwareState != 0) remaining -= static_cast<float>(dt);
}

int CSurfaceDeice::ReadTag(STag tagRead, CStream& stream)
{
    switch (tagRead.getCode()) {
    case 'cycT':
        // Seconds in the file, whereas a 'time' message gives the cycle in minutes.
        stream.ReadInt(cycleTime);
        return kTagHandled;
    case 'drip':
        drip = 1;
        return kTagHandled;
    default:
        return CPneumaticSubsystem::ReadTag(tagRead, stream);
    }
}

void CSurfaceDeice::WriteTags(CStream& stream)
{
    CPneumaticSubsystem::WriteTags(stream);
    if (stream.GetStreamTag().getCode() != kVehicleStream) return;
    // A time of 0 or less is left out, and whoever reads the file keeps the cycle time it had.
    if (cycleTime > 0) {
        stream.WriteTag('cycT', "-- Cycle Time (sec) --");
        stream.WriteInt(cycleTime);
    }
    if (drip) stream.WriteTag('drip', "-- Drip System (not pneumatic) --");
}

int CSurfaceDeice::ReceiveMessage(int32_t messageId, int32_t group, EventMessage* message)
{
    // The hardware type has to match exactly, while unit 0 addresses every unit. Whatever fails
    // the test goes on to the base class.
    const bool own = message && (messageId == 'getd' || messageId == 'setd') &&
                     group == static_cast<int32_t>(unitId.getCode()) &&
                     message->GetUser(EventMessage::HARDWARE) == hardwareType &&
                     (message->GetUser(EventMessage::UNIT) == 0 || message->GetUser(EventMessage::UNIT) == unitNumber);
    if (!own) return CPneumaticSubsystem::ReceiveMessage(messageId, group, message);
    const bool time = message->GetUser(EventMessage::DATATAG) == static_cast<int32_t>('time');
    if (messageId == 'getd') {
        message->SetInt(time ? MinutesLeft() : hardwareState, this);
        return 1;
    }
    if (time) {
        double minutes = 0.0;
        int32_t whole = 0;
        // A real number is tried before a whole one; with neither, the cycle time stays. 2.5
        // minutes become 150 s. Multiplying by 60.0 keeps the product in double, so a huge count
        // saturates and does not overflow.
        if (message->GetReal(minutes)) cycleTime = saturatedInt(minutes * 60.0);
        else if (message->GetInt(whole)) cycleTime = saturatedInt(whole * 60.0);
        SetState(MinutesLeft());
    } else {
        int32_t state = 0;
        message->GetInt(state);
        SetState(state);
    }
    StartCycle();
    message->SetReceiver(this);
    return 1;
}

// ---------------------------------------------------------------- propeller de-ice

CPropellerDeice::CPropellerDeice()
    : CEngineSubsystem(STag('pdic'))
{
    hardwareType = HW::SWITCH;
    hardwareState = 0;
    quietState = 0;
}

CPropellerDeice& CPropellerDeice::operator=(const CPropellerDeice& other)
{
    if (this == &other) return *this;
    CEngineSubsystem::operator=(other);
    // List and index are copied together, as the index only has meaning within this list.
    engines = other.engines;
    current = other.current;
    cyclePeriod = other.cyclePeriod;
    cycleTimer = other.cycleTimer;
    heaterLoad = other.heaterLoad;
    return *this;
}

CSubsystem* CPropellerDeice::Clone() { return cloneSubsystem(*this); }

// The list must not be empty, since the remainder by its size would divide by zero; Update checks
// this before it calls.
void CPropellerDeice::MoveHeat()
{
    if (engines[current] != 0 && engineManager) engineManager->SetDeice(engines[current], 0);
    // Wraps to the start after the last entry. With engines 1, 0, 2 the heat goes from engine 1 to
    // the gap, where nothing is heated for a period, then to engine 2 and back to 1. A list of one
    // switches its engine off and on again.
    current = (current + 1) % engines.size();
    if (engines[current] != 0 && engineManager) engineManager->SetDeice(engines[current], 1);
}

void CPropellerDeice::Update(double dt)
{
    double amps = 0.0;
    // Without engines to heat there is no cycle to run.
    if (IsOn() && !engines.empty()) {
        // The timer starts at 0, so the first update with the switch on already moves the heat,
        // from the first entry to the second.
        cycleTimer -= static_cast<float>(dt);
        if (cycleTimer >= 0.0f) {
            amps = heaterLoad;
        } else {
            // The period is set afresh, not added, so the overshoot of the last step is dropped.
            // With the default load of 18 A this update draws 13 A.
            cycleTimer = static_cast<float>(cyclePeriod);
            MoveHeat();
            amps = heaterLoad - kMovingLoadDrop;
        }
    }
    // Reached on every update, so a heater that is off or has no engines reports a load of 0 and
    // not its last one.
    SetLoad(amps);
}

int CPropellerDeice::ReadTag(STag tagRead, CStream& stream)
{
    switch (tagRead.getCode()) {
    case 'aray':
        // In any other stream the tag is left to the base class.
        if (stream.GetStreamTag().getCode() != kVehicleStream) break;
        readNumberList(stream, engines);
        // The old index could lie beyond the end of a shorter new list.
        current = 0;
        return kTagHandled;
    case 'cycT':
        stream.ReadInt(cyclePeriod);
        return kTagHandled;
    case 'heat':
        stream.ReadInt(heaterLoad);
        return kTagHandled;
    default:
        break;
    }
    return CEngineSubsystem::ReadTag(tagRead, stream);
}

void CPropellerDeice::WriteTags(CStream& stream)
{
    CEngineSubsystem::WriteTags(stream);
    if (stream.GetStreamTag().getCode() != kVehicleStream) return;
    stream.WriteTag('heat', "-- Heater Load (amps) --");
    stream.WriteInt(heaterLoad);
    stream.WriteTag('cycT', "-- Heating Cycle Period (sec) --");
    stream.WriteInt(cyclePeriod);
    writeNumberList(stream, 'aray', "-- Engine Number Array", engines);
}

// ---------------------------------------------------------------- carburettor heat

CEngineAntiIce::CEngineAntiIce()
    : CEngineControl(STag('carb'))
{
    hardwareType = HW::OTHER;
}

CSubsystem* CEngineAntiIce::Clone() { return cloneSubsystem(*this); }

void CEngineAntiIce::Apply(double x)
{
    // The heat before the change is kept for SendChange to compare with. The new value is read
    // back from the engine and not taken from x, so what is published is what the engine holds.
    double published = GetCarbHeat();
    if (published != x) SetCarbHeat(x);
    SendChange(&published, GetCarbHeat());
}

int CEngineAntiIce::ReceiveMessage(int32_t messageId, int32_t group, EventMessage* message)
{
    // The heat of another engine: that engine's lever answers, not this
    // one's switch state.
    if (message && group == 'carb' && (messageId == 'getd' || messageId == 'setd') &&
        !IsEngineRequest(messageId, group, 'carb', message))
        return 0;
    return CEngineControl::ReceiveMessage(messageId, group, message);
}

// Any heat above 0 counts as on: 0.3 goes to 0, and 0 goes to 1.
void CEngineAntiIce::Toggle() { Apply(GetCarbHeat() > 0.0 ? 0.0 : 1.0); }
