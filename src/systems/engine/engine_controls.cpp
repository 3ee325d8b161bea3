/*
 * Turns lever positions, messages and elapsed time into engine settings for throttle, mixture,
 * idle, propeller and primer. CEngineControl holds the shared settings and answers 'getd' and
 * 'setd' for the lever group a control names; the idle lever and the primer handle these requests
 * themselves. The Update methods do the work that goes on over time: leaning and priming,
 * ignition, governing the blade pitch and moving the primer's plunger. Settings are kept as tags:
 * each class passes tags it does not know to its base, and writes its own to vehicle streams only.
 */
#include "systems/engine/engine_controls.h"

#include <algorithm>
#include <cmath>

#include "foundation/errors/vrk_exception.h"
#include "foundation/math/math_util.h"
#include "foundation/streams/tagged_stream.h"
#include "platform/assertion.h"
#include "shell/startup/settings.h"
#include "sim/engines/engine.h"
#include "sim/vehicle/vehicle.h"
#include "systems/fuel/fuel_manager.h"

namespace {

constexpr double kDefaultStep = 0.05;
// Pitch change per second for each rpm of error: at 0.001, an engine 100 rpm too fast gains 0.1 of
// pitch in a second.
constexpr double kDefaultGovernorGain = 0.001;

// Below this the automatic mixture leaves the lever full for starting.
constexpr double kAutoMixtureRpm = 500.0;
// The air-to-fuel ratios the automatic mixture can hold; 1 asks for the
// usual one.
constexpr int32_t kLeanestRatio = 19;
constexpr int32_t kRichestRatio = 11;
constexpr int32_t kUsualRatio = 15;

// The idle lever counts as open above this.
constexpr double kLeverOpen = 0.1;
// A feathering lever: below this a stopped engine's blades turn edge-on.
constexpr double kFeatherLever = 0.05;

// The primer's plunger speeds (per second) and what one stroke primes.
constexpr double kPullRate = 1.5;
// The plunger travels between 1 (in) and 0 (out), so at these rates a stroke takes about 0.67 s
// out and 0.33 s back.
constexpr double kPushRate = 3.0;
constexpr double kPrimePerStroke = 0.5;


void writePresence(CStream& stream, bool present, uint32_t item, const char* comment)
{
    if (present) stream.WriteTag(item, comment);
}

bool isStopped(int32_t status) { return status == kEngineOff || status == kEngineStopping; }

} // namespace

// ---------------------------------------------------------------- CEngineControl

CEngineControl::CEngineControl(STag type)
    : CEngineSubsystem(type)
{
    // The control's type doubles as its unit id, which CIdleControl later matches requests
    // against.
    unitId = type;
    hardwareType = HW::OTHER;
}

CEngineControl& CEngineControl::operator=(const CEngineControl& other)
{
    if (this == &other) return *this;
    CEngineSubsystem::operator=(other);
    step = other.step;
    autoControl = other.autoControl;
    hold = other.hold;
    return *this;
}

int CEngineControl::ReadTag(STag tagRead, CStream& stream)
{
    switch (tagRead.getCode()) {
    case 'step':
        stream.ReadDouble(step);
        return kTagHandled;
    case 'auto':
        autoControl = 1;
        return kTagHandled;
    default:
        return CEngineSubsystem::ReadTag(tagRead, stream);
    }
}

void CEngineControl::WriteTags(CStream& stream)
{
    CEngineSubsystem::WriteTags(stream);
    if (stream.GetStreamTag().getCode() != kVehicleStream) return;
    if (step != kDefaultStep) {
        stream.WriteTag('step', "-- Increment per key stroke --");
        stream.WriteDouble(step);
    }
    writePresence(stream, autoControl != 0, 'auto', "-- Auto Control Enable --");
}

bool CEngineControl::MessageValue(const EventMessage& message, double& value)
{
    if (message.GetReal(value)) return true;
    int32_t whole = 0;
    if (!message.GetInt(whole)) return false;
    value = whole;
    return true;
}

bool CEngineControl::IsEngineRequest(
    int32_t messageId, int32_t group, uint32_t fixedGroup, const EventMessage* message) const
{
    if (!message || (messageId != 'getd' && messageId != 'setd')) return false;
    if (group != static_cast<int32_t>(fixedGroup)) return false;
    return AddressMatches(*message, false);
}

// A lever group of 0 means the control takes no lever requests here, and its messages go on to the
// base class. So does a 'setd' that carries no number, while one that does moves the lever and
// names this control as the receiver.
int CEngineControl::ReceiveMessage(int32_t messageId, int32_t group, EventMessage* message)
{
    const uint32_t leverGroup = GetLeverGroup();
    if (leverGroup == 0 || !IsEngineRequest(messageId, group, leverGroup, message))
        return CEngineSubsystem::ReceiveMessage(messageId, group, message);
    if (messageId == 'getd') {
        message->SetReal(GetLeverValue(), this);
        return 1;
    }
    double value = 0.0;
    if (!MessageValue(*message, value)) return CEngineSubsystem::ReceiveMessage(messageId, group, message);
    TakeLeverValue(value);
    message->SetReceiver(this);
    return 1;
}

// ---------------------------------------------------------------- throttle

CThrottleControl::CThrottleControl()
    : CEngineControl('thro')
{
}

CSubsystem* CThrottleControl::Clone() { return cloneSubsystem(*this); }

void CThrottleControl::Increase() { SetValue(GetThrottle() + step); }
void CThrottleControl::Decrease() { SetValue(GetThrottle() - step); }

void CThrottleControl::SetValue(double x)
{
    // The hold stops only changes that come through here, as those of Increase and Decrease do;
    // Apply itself does not look at it.
    if (hold) return;
    Apply(x);
}

void CThrottleControl::Apply(double x)
{
    if (GetThrottle() != x) SetThrottle(x);
}


// ---------------------------------------------------------------- mixture

CMixtureControl::CMixtureControl()
    : CEngineControl('mixt')
{
}

CMixtureControl& CMixtureControl::operator=(const CMixtureControl& other)
{
    if (this == &other) return *this;
    CEngineControl::operator=(other);
    engineFuel = other.engineFuel;
    fuelInjected = other.fuelInjected;
    primingRate = other.primingRate;
    primingFuelFlow = other.primingFuelFlow;
    return *this;
}

CSubsystem* CMixtureControl::Clone() { return cloneSubsystem(*this); }

int CMixtureControl::ReadTag(STag tagRead, CStream& stream)
{
    double value = 0.0;
    switch (tagRead.getCode()) {
    case 'injd':
        fuelInjected = 1;
        return kTagHandled;
    // A rate that is not a number or below 0 would prime the engine with
    // it on every stopped frame: the file's value is refused.
    case 'prmr':
        stream.ReadDouble(value);
        if (CheckOnce(std::isfinite(value) && value >= 0.0, "prmr not below 0", ZAV_SOURCE_FILE, __LINE__))
            primingRate = value;
        return kTagHandled;
    // The file gives pounds per hour, the field holds pounds per second: 36 in the file is kept as
    // 0.01, and WriteTags multiplies it back to 36.
    case 'prff':
        stream.ReadDouble(value);
        if (CheckOnce(std::isfinite(value) && value >= 0.0, "prff not below 0", ZAV_SOURCE_FILE, __LINE__))
            primingFuelFlow = value / 3600.0;
        return kTagHandled;
    default:
        return CEngineControl::ReadTag(tagRead, stream);
    }
}

void CMixtureControl::WriteTags(CStream& stream)
{
    CEngineControl::WriteTags(stream);
    if (stream.GetStreamTag().getCode() != kVehicleStream) return;
    writePresence(stream, fuelInjected != 0, 'injd', "-- Fuel Injected --");
    if (primingRate > 0.0) {
        stream.WriteTag('prmr', "-- Priming Rate --");
        stream.WriteDouble(primingRate);
    }
    if (primingFuelFlow > 0.0) {
        stream.WriteTag('prff', "-- Priming Fuelflow (pph) --");
        stream.WriteDouble(primingFuelFlow * 3600.0);
    }
}

// Brings the setting to a ratio that can be held: 0 or less stays manual, 1 becomes 15, 25 becomes
// 19 and 5 becomes 11. The 1 must be replaced before the clamp, which would otherwise make it 11.
void CMixtureControl::NormaliseAutoMixture()
{
    if (autoMixture <= 0) return;
    if (autoMixture == 1) autoMixture = kUsualRatio;
    autoMixture = std::clamp(autoMixture, kRichestRatio, kLeanestRatio);
}

void CMixtureControl::Initialize()
{
    CEngineControl::Initialize();
    NormaliseAutoMixture();
}

void CMixtureControl::Connect()
{
    CEngineControl::Connect();
    // Cleared first, so that a failed lookup leaves null and not the pointer of an earlier
    // connection. SetPrimeFlow and GetGroupFuelFlow both allow for null.
    engineFuel = nullptr;
    // The dynamic_cast gives null if the component found is not a fuel manager. Engine numbers
    // start at 1, so a control without one gets no fuel entry.
    auto* fuel = dynamic_cast<CFuelManager*>(static_cast<CStreamableObject*>(RequestComponent('FUEL')));
    if (fuel && engineNumber >= 1) engineFuel = fuel->GetEngineFuel(engineNumber);
}

void CMixtureControl::Increase() { SetValue(GetMixture() + step); }
void CMixtureControl::Decrease() { SetValue(GetMixture() - step); }

void CMixtureControl::Apply(double x)
{
    if (GetMixture() != x) SetMixture(x);
}

void CMixtureControl::SetPrimeFlow(double poundsPerSecond)
{
    if (engineFuel) engineFuel->SetPrimeFlow(poundsPerSecond);
}

double CMixtureControl::GetGroupFuelFlow() { return engineFuel ? engineFuel->GetFuelFlow() : 0.0; }

void CMixtureControl::Update(double dt)
{
    // The simulator's setting, not the file's 'auto', decides: 0 is manual
    // mixture, anything else the air-to-fuel ratio to hold.
    NormaliseAutoMixture();
    // A lever at cutoff stays there: the automatic mixture leans only a
    // mixture that is set, or an engine it starved would start again.
    if (autoMixture > 0 && GetMixture() > 0.0) {
        if (GetRpm() > kAutoMixtureRpm || IsStarterOn()) {
            // Scales the lever by the present air-to-fuel ratio over the wanted one. At mixture
            // 0.8 with air 1.5 and fuel 0.125 the ratio is 12; to reach 15 the lever goes to 0.8 *
            // 12 / 15 = 0.64. Without fuel flow there is no ratio to work from, and the lever
            // stays.
            const double fuel = GetEngineFuelFlow();
            if (fuel > 0.0) SetValue(GetMixture() * GetAirFlow() / fuel / autoMixture);
        } else {
            // Full rich to start.
            SetMax();
        }
    }
    if (!fuelInjected) return;
    // Read only now, as the automatic mixture may just have moved the lever.
    const double mixture = GetMixture();
    if (IsRunning()) {
        // A running engine draws its own flow: the prime override ends.
        SetPrimeFlow(-1.0);
        return;
    }
    SetPrimeFlow(mixture * primingFuelFlow);
    // Prime builds up only while fuel really flows, so an engine without a fuel entry gets none.
    // At mixture 0.5, a rate of 0.4 and a step of 0.02 s this adds 0.004.
    if (GetGroupFuelFlow() > 0.0) AddPrime(mixture * primingRate * dt);
}


// ---------------------------------------------------------------- idle

CIdleControl::CIdleControl()
    : CEngineControl('idle')
{
    rpmOption = kN2;
    rpmOptionDefault = kN2;
}

CIdleControl& CIdleControl::operator=(const CIdleControl& other)
{
    if (this == &other) return *this;
    CEngineControl::operator=(other);
    igniterMode = other.igniterMode;
    igniterSpeed = other.igniterSpeed;
    return *this;
}

CSubsystem* CIdleControl::Clone() { return cloneSubsystem(*this); }

int CIdleControl::ReadTag(STag tagRead, CStream& stream)
{
    switch (tagRead.getCode()) {
    case 'Arpm':
        stream.ReadFloat(igniterSpeed);
        return kTagHandled;
    case 'Mign':
        igniterMode = kManualIgniter;
        return kTagHandled;
    case 'Aign':
        igniterMode = kAutoIgniter;
        return kTagHandled;
    default:
        return CEngineControl::ReadTag(tagRead, stream);
    }
}

void CIdleControl::WriteTags(CStream& stream)
{
    CEngineControl::WriteTags(stream);
    if (stream.GetStreamTag().getCode() != kVehicleStream) return;
    if (igniterSpeed > 0.0f) {
        stream.WriteTag('Arpm', "-- Enable Igniter when RPM exceeds thsi value --");
        stream.WriteFloat(igniterSpeed);
    }
    writePresence(stream, igniterMode == kManualIgniter, 'Mign', "-- Manual Igniter --");
    writePresence(stream, igniterMode == kAutoIgniter, 'Aign', "-- Auto Igniter --");
}

void CIdleControl::Update(double)
{
    // In either igniter mode, a control that is off puts the igniter out on each update; with no
    // igniter mode set the igniter is left alone.
    if (!IsOn() && igniterMode != kNoIgniter) SetIgniter(0);
    // The automatic igniter lights only on a stopped engine with the control on and the lever
    // open. The negated comparison also treats a lever that is not a number as closed.
    if (igniterMode != kAutoIgniter || IsRunning() || !IsOn() || !(GetIdleLever() > kLeverOpen)) return;
    if (rpmOption < kRpm || rpmOption > kN2) return;
    // The speed must be above the limit, not just equal to it. It is read in the unit rpmOption
    // selects, N2 by default.
    if (igniterSpeed < GetOptionSpeed()) SetIgniter(1);
}

int CIdleControl::ReceiveMessage(int32_t messageId, int32_t group, EventMessage* message)
{
    if (!message || !AddressMatches(*message, false) || !IsRequestTo(messageId, group, unitId, *message, true))
        return CEngineSubsystem::ReceiveMessage(messageId, group, message);
    if (messageId == 'getd') {
        message->SetReal(GetIdleLever(), this);
        return 1;
    }
    double value = 0.0;
    if (!MessageValue(*message, value)) return CEngineSubsystem::ReceiveMessage(messageId, group, message);
    // The change is published from the lever's place before the engine moves.
    double lever = GetIdleLever();
    SendChange(&lever, value);
    SetIdleLever(value);
    // The manual igniter follows the lever at once, without waiting for an update: 0.5 lights it,
    // while 0.1 or less puts it out.
    if (igniterMode == kManualIgniter && IsOn()) SetIgniter(value > kLeverOpen ? 1 : 0);
    message->SetReceiver(this);
    return 1;
}

// ---------------------------------------------------------------- propeller

CPropellerControl::CPropellerControl()
    : CEngineControl('blad')
{
}

CPropellerControl& CPropellerControl::operator=(const CPropellerControl& other)
{
    if (this == &other) return *this;
    CEngineControl::operator=(other);
    minRpm = other.minRpm;
    maxRpm = other.maxRpm;
    lever = other.lever;
    autoFeather = other.autoFeather;
    gain = other.gain;
    errorLimit = other.errorLimit;
    return *this;
}

CSubsystem* CPropellerControl::Clone() { return cloneSubsystem(*this); }

int CPropellerControl::ReadTag(STag tagRead, CStream& stream)
{
    switch (tagRead.getCode()) {
    case 'minr':
        stream.ReadDouble(minRpm);
        return kTagHandled;
    case 'maxr':
        stream.ReadDouble(maxRpm);
        return kTagHandled;
    case 'afet':
        autoFeather = 1;
        return kTagHandled;
    case 'gvnr':
        stream.ReadDouble(gain);
        return kTagHandled;
    default:
        return CEngineControl::ReadTag(tagRead, stream);
    }
}

void CPropellerControl::WriteTags(CStream& stream)
{
    CEngineControl::WriteTags(stream);
    if (stream.GetStreamTag().getCode() != kVehicleStream) return;
    if (minRpm != 0.0) {
        stream.WriteTag('minr', "-- Min Governed RPM --");
        stream.WriteDouble(minRpm);
    }
    if (maxRpm != 0.0) {
        stream.WriteTag('maxr', "-- Max Governed RPM --");
        stream.WriteDouble(maxRpm);
    }
    writePresence(stream, autoFeather != 0, 'afet', "-- Auto feather on Dead Engine --");
    // Against the gain's own default: a gain of 1 must come back as 1.
    if (gain != kDefaultGovernorGain) {
        stream.WriteTag('gvnr', "-- Prop Givernor Gain --");
        stream.WriteDouble(gain);
    }
}

void CPropellerControl::SetLever(double x)
{
    // A lever that is no number stays where it is.
    if (std::isnan(x)) return;
    // Update relies on this range and leaves the blades alone when the lever is outside it. The
    // clamp alone would let a value that is not a number through.
    lever = std::clamp(x, 0.0, 1.0);
}

void CPropellerControl::Update(double dt)
{
    const int32_t status = GetStatus();
    // In beta the engine moves the blades itself.
    if (IsBetaMode()) return;
    if (!CheckOnce(lever >= 0.0 && lever <= 1.0, "setting >= 0 && setting <= 1", ZAV_SOURCE_FILE, __LINE__)) return;
    double target = 0.0;
    // Feathering needs a stopped engine as well as a low lever or the automatic feather; a low
    // lever on a running engine only asks for a speed near minRpm. The target stays 0 here, so a
    // propeller still turning is governed towards more pitch.
    if (isStopped(status) && (lever < kFeatherLever || autoFeather)) {
        SetFeather(1);
    } else {
        SetFeather(0);
        // The lever picks a whole rpm between the limits: with 1000 and 2500, a lever of 0.333
        // gives 1499.5, cut to 1499.
        target = std::trunc(minRpm + (maxRpm - minRpm) * lever);
    }
    // The governor's arithmetic is single precision, as the hardware's was;
    // the pitch grows when the engine turns too fast.
    const float error = static_cast<float>(std::clamp(target - GetRpm(), -errorLimit, errorLimit));
    // With a target of 2000 at 2100 rpm the error is -100; a gain of 0.001 and a step of 0.02 s
    // then raise the pitch by 0.002. As the error is held within errorLimit, the pitch moves at
    // most errorLimit * gain per second.
    const float pitch = static_cast<float>(GetPropPitch()) - error * static_cast<float>(gain) * static_cast<float>(dt);
    SetPropPitch(pitch);
}


// ---------------------------------------------------------------- primer

CPrimeControl::CPrimeControl()
    : CEngineControl('prim')
{
    // Pushed in.
    indication = 1.0;
}

CPrimeControl& CPrimeControl::operator=(const CPrimeControl& other)
{
    if (this == &other) return *this;
    CEngineControl::operator=(other);
    strokeState = other.strokeState;
    strokes = other.strokes;
    return *this;
}

CSubsystem* CPrimeControl::Clone() { return cloneSubsystem(*this); }

// A negative count takes queued strokes back: 2 and -5 leave 0. A stroke already under way has
// left the queue and is not stopped by this.
void CPrimeControl::AddStrokes(int n)
{
    // Summed wide: a message's count near the int limits must not wrap.
    const int64_t wanted = static_cast<int64_t>(strokes) + n;
    strokes = static_cast<int32_t>(std::clamp<int64_t>(wanted, 0, kMaxStrokes));
}

// Runs one stroke at a time through pulling, pushing and priming, and goes through idle before the
// next, so queued strokes follow one another. Each update handles one state only, which puts a
// step between the end of a movement and what follows it.
void CPrimeControl::Update(double dt)
{
    double plunger = indication;
    switch (strokeState) {
    case kIdle:
        if (strokes > 0) {
            strokeState = kPulling;
            --strokes;
        }
        break;
    case kPulling:
        // The rate limit works on a copy, so that SendChange still finds the old position in
        // indication when it is given the new one.
        RateLimitWithFloor(0.0, kPullRate, &plunger, dt);
        SendChange(&indication, plunger);
        if (indication <= 0.0) strokeState = kPushing;
        break;
    case kPushing:
        RateLimitWithFloor(1.0, kPushRate, &plunger, dt);
        SendChange(&indication, plunger);
        if (indication >= 1.0) strokeState = kPrimed;
        break;
    case kPrimed:
    default:
        strokeState = kIdle;
        // The prime is added only after the plunger is fully in again, so a stroke still in
        // progress has primed nothing yet; two finished strokes add 1.0.
        AddPrime(kPrimePerStroke);
        break;
    }
}

// The two requests are not a pair: 'getd' answers with the plunger's position, while 'setd' takes
// a whole number of strokes and adds it to the queue.
int CPrimeControl::ReceiveMessage(int32_t messageId, int32_t group, EventMessage* message)
{
    if (!IsEngineRequest(messageId, group, 'prim', message))
        return CEngineSubsystem::ReceiveMessage(messageId, group, message);
    if (messageId == 'getd') {
        message->SetReal(indication, this);
        return 1;
    }
    int32_t count = 0;
    if (!message->GetInt(count)) return CEngineSubsystem::ReceiveMessage(messageId, group, message);
    AddStrokes(count);
    message->SetReceiver(this);
    return 1;
}
