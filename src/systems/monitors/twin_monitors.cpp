/*
 * Turns the speed difference between a left and a right engine into a rudder bias sign, a needle
 * rate or high power on an engine. The shared base reads the engine numbers and the limit, checks
 * them when the tags end and again at Connect, and computes right less left; each Update then acts
 * on that one signed value. The performance reserve acts on a mode that UpdateMode derives from
 * its flags, so a changed flag does nothing until that has run. The engine status stands apart: it
 * compares one engine's state with a watched one and sets its own state to 1 or 0.
 */
#include "systems/monitors/twin_monitors.h"

#include <algorithm>
#include <cstring>

#include "foundation/math/math_util.h"
#include "foundation/streams/tagged_stream.h"
#include "platform/assertion.h"
#include "sim/airplane/airplane.h"
#include "sim/engines/engine.h"
#include "sim/engines/engine_manager.h"
#include "sim/vehicle/vehicle.h"
#include "systems/controls/control_support.h"

namespace {

constexpr char kEngineNumbersCheck[] = "rEngineIndex && lEngineIndex";

} // namespace

// ---------------------------------------------------------------- CTwinEngineMonitor

CTwinEngineMonitor::CTwinEngineMonitor(STag type)
    : CEngineSubsystem(type)
{
}

// Covers the settings of this class only. The Clone methods below assign through it and then copy
// their own fields by hand, so a field added to a derived class needs a line in its Clone.
CTwinEngineMonitor& CTwinEngineMonitor::operator=(const CTwinEngineMonitor& other)
{
    if (this == &other) return *this;
    CEngineSubsystem::operator=(other);
    leftEngine = other.leftEngine;
    rightEngine = other.rightEngine;
    rpmLimit = other.rpmLimit;
    return *this;
}

void CTwinEngineMonitor::CheckEngineNumbers(bool hold) { CheckOnce(hold, kEngineNumbersCheck, ZAV_SOURCE_FILE, __LINE__); }

int CTwinEngineMonitor::ReadTag(STag tag, CStream& stream)
{
    switch (tag.getCode()) {
    case 'lEng': stream.ReadInt(leftEngine); return kTagHandled;
    case 'rEng': stream.ReadInt(rightEngine); return kTagHandled;
    case 'rpmL': stream.ReadDouble(rpmLimit); return kTagHandled;
    // Zero is the unset value, so by 'endo' a stream that gave no number for either engine is
    // reported. The base still gets the tag.
    case 'endo':
        CheckEngineNumbers(leftEngine != 0 && rightEngine != 0);
        return CEngineSubsystem::ReadTag(tag, stream);
    default: return CEngineSubsystem::ReadTag(tag, stream);
    }
}

void CTwinEngineMonitor::WriteTags(CStream& stream)
{
    CEngineSubsystem::WriteTags(stream);
    // Settings go into vehicle streams only. A value of 0 or less is left out, and reading back
    // then keeps the default of 0.
    if (stream.GetStreamTag().getCode() != kVehicleStream) return;
    if (rightEngine > 0) {
        stream.WriteTag('rEng', "-- Right Engine Number --");
        stream.WriteInt(rightEngine);
    }
    if (leftEngine > 0) {
        stream.WriteTag('lEng', "-- Left Engine Number --");
        stream.WriteInt(leftEngine);
    }
    if (rpmLimit > 0.0) {
        stream.WriteTag('rpmL', "-- Actuation RPM Limit --");
        stream.WriteDouble(rpmLimit);
    }
}

void CTwinEngineMonitor::Connect()
{
    CEngineSubsystem::Connect();
    if (!engineManager) return;
    const int32_t count = engineManager->GetEngineCount();
    // Only the upper end is tested: with two engines, 2 passes and 3 is reported. Numbers of 0 or
    // less pass here and are turned away in GetRpmDifference.
    CheckEngineNumbers(leftEngine <= count && rightEngine <= count);
}

CSubsystem* CTwinEngineMonitor::Clone()
{
    platform::checkFailed("WhyAreYouHer", ZAV_SOURCE_FILE, __LINE__);
    auto* copy = new CTwinEngineMonitor(id);
    *copy = *this;
    return copy;
}

double CTwinEngineMonitor::GetRpmDifference()
{
    if (leftEngine <= 0 || rightEngine <= 0 || !engineManager) return 0.0;
    const int32_t count = engineManager->GetEngineCount();
    // Numbers the manager does not hold were reported at Connect; asking
    // it would report them every update.
    if (leftEngine > count || rightEngine > count) return 0.0;
    // The option also sets the unit that rpmLimit is compared in. With kN1, a right engine at 80
    // and a left one at 95 give -15: negative means that the right engine is behind.
    switch (rpmOption) {
    case kRpm: return engineManager->GetRPM(rightEngine) - engineManager->GetRPM(leftEngine);
    case kN1: return engineManager->GetN1(rightEngine) - engineManager->GetN1(leftEngine);
    case kN2: return engineManager->GetN2(rightEngine) - engineManager->GetN2(leftEngine);
    default: return 0.0;
    }
}

// ---------------------------------------------------------------- CRudderBias

CRudderBias::CRudderBias()
    : CTwinEngineMonitor(STag(kSignature))
{
}

void CRudderBias::Connect()
{
    CTwinEngineMonitor::Connect();
    // Looked up again at each Connect; while it is null, Update does nothing.
    airplane = airplaneOf(*this);
    CheckOnce(airplane != nullptr, "airplane", ZAV_SOURCE_FILE, __LINE__);
}

void CRudderBias::Update(double /*dt*/)
{
    if (!airplane) return;
    // Starts at 0 each time, so switching the system off clears a bias set earlier. With a limit
    // of 20, a difference of -40 gives -1, and one of exactly 20 still gives 0.
    int bias = 0;
    if (IsOn()) {
        const double difference = GetRpmDifference();
        if (difference > rpmLimit) bias = 1;
        else if (difference < -rpmLimit) bias = -1;
    }
    airplane->SetRudderBiasSign(bias);
}

CSubsystem* CRudderBias::Clone()
{
    auto* copy = new CRudderBias;
    // The base operator copies the engine settings; the airplane pointer is shared with the
    // original until the copy's own Connect.
    static_cast<CTwinEngineMonitor&>(*copy) = *this;
    copy->airplane = airplane;
    return copy;
}

int CRudderBias::ReceiveMessage(int32_t messageId, int32_t group, EventMessage* message)
{
    // A get or set addressed here counts as handled but leaves the message and the state as they
    // are, so the base does not act on it.
    if (message && (messageId == 'getd' || messageId == 'setd') && isAddressedTo(*this, group, *message)) return 1;
    return CTwinEngineMonitor::ReceiveMessage(messageId, group, message);
}

// ---------------------------------------------------------------- CSynchrophaser

CSynchrophaser::CSynchrophaser()
    : CTwinEngineMonitor(STag(kSignature))
{
    unitId = STag(kSignature);
    hardwareType = HW::GAUGE;
}

int CSynchrophaser::ReadTag(STag tag, CStream& stream)
{
    if (tag.getCode() == 'spin') {
        stream.ReadFloat(spinRateLimit);
        return kTagHandled;
    }
    return CTwinEngineMonitor::ReadTag(tag, stream);
}

void CSynchrophaser::WriteTags(CStream& stream)
{
    CTwinEngineMonitor::WriteTags(stream);
    if (stream.GetStreamTag().getCode() != kVehicleStream) return;
    stream.WriteTag('spin', "-- Spin Rate Limit --");
    stream.WriteFloat(spinRateLimit);
}

void CSynchrophaser::Initialize()
{
    CTwinEngineMonitor::Initialize();
    // Scaled so that a difference of 1000 reaches the limit: 45 / 1000 is 0.045. This must follow
    // the reading of 'spin', or the factor would belong to the old limit.
    spinFactor = spinRateLimit / 1000.0f;
}

void CSynchrophaser::Update(double dt)
{
    // With the default limit a difference of 200 turns the needle at 9 degrees per second, and
    // 2000 would give 90 but is held at 45. The limit must not be negative, since clamp needs its
    // lower bound to be no greater than its upper.
    const float rate = std::clamp(static_cast<float>(GetRpmDifference() * spinFactor), -spinRateLimit, spinRateLimit);
    indication = WrapDegrees360(indication + rate * dt);
}

CSubsystem* CSynchrophaser::Clone()
{
    auto* copy = new CSynchrophaser;
    static_cast<CTwinEngineMonitor&>(*copy) = *this;
    copy->spinRateLimit = spinRateLimit;
    copy->spinFactor = spinFactor;
    return copy;
}

int CSynchrophaser::ReceiveMessage(int32_t messageId, int32_t group, EventMessage* message)
{
    // Only a read is answered here, with the needle's angle; a 'setd' goes on to the base.
    if (message && messageId == 'getd' && isAddressedTo(*this, group, *message)) {
        message->SetReal(indication, this);
        return 1;
    }
    return CTwinEngineMonitor::ReceiveMessage(messageId, group, message);
}

// ---------------------------------------------------------------- CPerformanceReserve

CPerformanceReserve::CPerformanceReserve()
    : CTwinEngineMonitor(STag(kSignature))
{
}

int32_t CPerformanceReserve::UpdateMode()
{
    // Override wins when both flags are set.
    mode = overridden ? kOverride : armed ? kArmed : kOff;
    return 0;
}

void CPerformanceReserve::Update(double /*dt*/)
{
    if (!engineManager) return;
    // The manager takes any engine number, doing nothing outside its list.
    engineManager->SetHighPower(leftEngine, 0.0);
    // Both engines are cleared at the start of each update, so high power lasts only while the
    // conditions below hold, and it ends when the system is switched off.
    engineManager->SetHighPower(rightEngine, 0.0);
    if (!IsOn()) return;
    if (mode == kArmed) {
        // A positive difference means that the left engine is behind, so the right one gets the
        // power. With a limit of 15, left at 40 and right at 95 give 55 and raise the right
        // engine.
        const double difference = GetRpmDifference();
        if (difference > rpmLimit) engineManager->SetHighPower(rightEngine, 1.0);
        else if (difference < -rpmLimit) engineManager->SetHighPower(leftEngine, 1.0);
    } else if (mode == kOverride) {
        engineManager->SetHighPower(leftEngine, 1.0);
        engineManager->SetHighPower(rightEngine, 1.0);
    }
}

CSubsystem* CPerformanceReserve::Clone()
{
    auto* copy = new CPerformanceReserve;
    static_cast<CTwinEngineMonitor&>(*copy) = *this;
    copy->armed = armed;
    copy->overridden = overridden;
    copy->mode = mode;
    return copy;
}

int CPerformanceReserve::ReceiveMessage(int32_t messageId, int32_t group, EventMessage* message)
{
    if (!message || (messageId != 'getd' && messageId != 'setd') || !isAddressedTo(*this, group, *message))
        return CTwinEngineMonitor::ReceiveMessage(messageId, group, message);
    // The data tag picks the flag. Any other tag still returns 1, with the message and both flags
    // unchanged.
    const int32_t datum = message->GetUser(EventMessage::DATATAG);
    if (messageId == 'getd') {
        if (datum == 'armd') message->SetInt(IsArmed(), this);
        else if (datum == 'ovrd') message->SetInt(IsOverridden(), this);
        return 1;
    }
    const int32_t value = TruncateToInt32(messageNumber(*message));
    if (datum == 'armd') SetArmed(value);
    else if (datum == 'ovrd') SetOverride(value);
    return 1;
}

// ---------------------------------------------------------------- CEngineStatus

CEngineStatus::CEngineStatus()
    : CEngineSubsystem(STag(kSignature))
{
    hardwareType = HW::STATE;
}

int CEngineStatus::ReadTag(STag tag, CStream& stream)
{
    if (tag.getCode() != 'mode') return CEngineSubsystem::ReadTag(tag, stream);
    VRKStr name;
    stream.ReadString(name);
    // The comparison is case-sensitive, and a name that matches no state leaves watchedState as it
    // was.
    for (int32_t state = kEngineOff; state <= kEngineMotoring; ++state) {
        if (std::strcmp(name.getText(), engineStateName(state)) == 0) watchedState = state;
    }
    return kTagHandled;
}

void CEngineStatus::WriteTags(CStream& stream)
{
    CEngineSubsystem::WriteTags(stream);
    if (stream.GetStreamTag().getCode() != kVehicleStream) return;
    // Outside this range there is no state to name, so nothing is written and reading back keeps
    // the default of 0.
    if (watchedState < kEngineOff || watchedState > kEngineMotoring) return;
    stream.WriteTag('mode', "-- Engine State Watch (OFF|RUNNING|STOPPING|STARTING|MOTORING) --");
    stream.WriteString(VRKStr(engineStateName(watchedState)));
}

void CEngineStatus::Update(double /*dt*/)
{
    // The test for 0 keeps an unset watch off whatever GetStatus returns.
    const int32_t state = watchedState != 0 && GetStatus() == watchedState ? 1 : 0;
    // Only a change reaches SetState, so a steady engine does not repeat that work every update.
    if (state != hardwareState) SetState(state);
}

CSubsystem* CEngineStatus::Clone()
{
    auto* copy = new CEngineStatus;
    static_cast<CEngineSubsystem&>(*copy) = *this;
    copy->watchedState = watchedState;
    return copy;
}
