#include "systems/controls/aero_control.h"

#include <algorithm>
#include <cmath>

#include "foundation/errors/vrk_exception.h"
#include "foundation/math/math_util.h"
#include "foundation/streams/tagged_stream.h"
#include "platform/assertion.h"
#include "shell/startup/settings.h"
#include "sim/vehicle/vehicle.h"
#include "systems/controls/control_support.h"

namespace {

double limitUnit(double value) { return limitInput(value, -1.0, 1.0); }

} // namespace

// ---------------------------------------------------------------- CAeroControl

CAeroControl::CAeroControl(STag signature)
    : CDependent(signature)
{
    hardwareType = HW::UNKNOWN;
    // The surfaces move with every step of the flight model.
    simulated = 1;
}

void CAeroControl::CopyFrom(const CAeroControl& other)
{
    CDependent::operator=(other);
    command = other.command;
    scale = other.scale;
    step = other.step;
    bend = other.bend;
    pilotInput = other.pilotInput;
    autopilotInput = other.autopilotInput;
    overrideInput = other.overrideInput;
    flyable = other.flyable;
    lockout = other.lockout;
    failure = other.failure;
    centeringRate = other.centeringRate;
}

int CAeroControl::ReadTag(STag tag, CStream& stream)
{
    if (readTravelItem(tag, stream, scale, step)) return kTagHandled;
    switch (tag.getCode()) {
    case 'posn': {
        // A situation restores the surface where it was, and the pilot's
        // input that gives it: running the curve again over the saved
        // command would move the surface at every reload.
        double position = 0.0;
        stream.ReadDouble(position);
        if (!CheckOnce(std::isfinite(position) && std::fabs(position) <= 1.0, "posn within -1 to 1",
                ZAV_SOURCE_FILE, __LINE__))
            return kTagHandled;
        command = position;
        pilotInput = InputGiving(position);
        return kTagHandled;
    }
    case 'pInp': {
        // The pilot's own share of a command the autopilot held a part of;
        // read after 'posn', it replaces the input that 'posn' gave, so that
        // the autopilot's part does not become the pilot's at a reload.
        double input = 0.0;
        stream.ReadDouble(input);
        if (CheckOnce(std::isfinite(input) && std::fabs(input) <= 1.0, "pInp within -1 to 1", ZAV_SOURCE_FILE,
                __LINE__))
            pilotInput = input;
        return kTagHandled;
    }
    case 'fly_': flyable = 1; return kTagHandled;
    case 'lock': lockout = 1; return kTagHandled;
    case 'bend': {
        double value = 0.0;
        stream.ReadDouble(value);
        if (CheckOnce(std::isfinite(value) && value >= 0.0 && value <= 1.0, "bend within 0 to 1", ZAV_SOURCE_FILE,
                __LINE__))
            bend = value;
        return kTagHandled;
    }
    default: return CDependent::ReadTag(tag, stream);
    }
}

void CAeroControl::WriteTags(CStream& stream)
{
    CDependent::WriteTags(stream);
    const uint32_t kind = stream.GetStreamTag().getCode();
    if (kind == kSituationStream) {
        if (command != 0.0) {
            stream.WriteTag('posn', "-- Desired Deflection (nd) --");
            stream.WriteDouble(command);
        }
        // While the autopilot holds a part of the command, the pilot's part
        // is written beside it: 'posn' alone reads back as the pilot's.
        if ((autopilotInput != 0.0 || flyable) && pilotInput != InputGiving(command)) {
            stream.WriteTag('pInp', "-- Pilot Input (nd) --");
            stream.WriteDouble(pilotInput);
        }
        if (flyable) stream.WriteTag('fly_', "-- Flyable Autopilot Engaged --");
        if (lockout) stream.WriteTag('lock', "-- User Lockout Engaged --");
        return;
    }
    if (kind != kVehicleStream) return;
    writeTravelItems(stream, scale, step);
    if (bend != 0.0) {
        stream.WriteTag('bend', "-- Non-linear Factor --");
        stream.WriteDouble(bend);
    }
}

void CAeroControl::SetInput(double value)
{
    const double input = overrideInput != 0.0 ? overrideInput : limitUnit(value);
    pilotInput = input;
    if (flyable) {
        command = autopilotInput;
    } else if (bend > 0.0) {
        command = limitUnit(ControlCurve(bend, input) + autopilotInput);
    } else {
        command = limitUnit(input + autopilotInput);
    }
}

double CAeroControl::InputGiving(double position) const
{
    if (!(bend > 0.0)) return position;
    // The curve's magnitude is (1 - b)|x| + b x², rising on 0 to 1: solved
    // for |x|.
    const double linear = 1.0 - bend;
    const double magnitude = std::fabs(position);
    const double root = (-linear + std::sqrt(linear * linear + 4.0 * bend * magnitude)) / (2.0 * bend);
    return std::copysign(limitInput(root, 0.0, 1.0), position);
}

void CAeroControl::SetScaledInput(double value)
{
    SetInput(shareOfTravel(value, scale));
}

void CAeroControl::PilotSets(double value)
{
    if (lockout) ReportLockout();
    else SetInput(value);
}

void CAeroControl::FullPositive() { PilotSets(1.0); }
void CAeroControl::FullNegative() { PilotSets(-1.0); }
void CAeroControl::Increment() { PilotSets(pilotInput + step); }
void CAeroControl::Decrement() { PilotSets(pilotInput - step); }

void CAeroControl::SetBend(double value) { bend = limitInput(value, 0.0, 1.0); }

void CAeroControl::SetOverride(double value)
{
    if (lockout) {
        ReportLockout();
        return;
    }
    const double previous = overrideInput;
    overrideInput = limitUnit(value);
    // Letting go of the override centres the input it replaced.
    if (overrideInput == 0.0 && previous != 0.0) SetInput(0.0);
    else SetInput(pilotInput);
}

void CAeroControl::SetAutopilotInput(double value)
{
    if (value == 0.0) {
        // Letting go gives the surface back to the pilot at once: a pilot
        // flying by the keys sends no input that would take the autopilot's
        // last command off the surface.
        const bool held = autopilotInput != 0.0;
        autopilotInput = 0.0;
        if (held) SetInput(pilotInput);
        return;
    }
    autopilotInput = limitUnit(value);
    if (lockout) pilotInput = 0.0;
    SetInput(pilotInput);
}

void CAeroControl::FlyableOff()
{
    if (!flyable) return;
    flyable = 0;
    SetInput(pilotInput);
}

void CAeroControl::Center() { SetInput(0.0); }

void CAeroControl::LockOn()
{
    lockout = 1;
    pilotInput = 0.0;
    overrideInput = 0.0;
}

void CAeroControl::ReportLockout() { postControlEvent(*this, kComputerPilotMessage, 2, 'aiOn'); }

void CAeroControl::Simulate(double dt) { FirstOrderLag(reachableShare(command, failure), lagRate, &indication, dt); }

void CAeroControl::Connect()
{
    CDependent::Connect();
    CheckOnce(owner != nullptr, "vehicle", ZAV_SOURCE_FILE, __LINE__);
    associateWithAirplane(*this, this);
}

int CAeroControl::ReceiveMessage(int32_t messageId, int32_t group, EventMessage* message)
{
    if (!message || !isAddressedToUnit(*this, group, *message))
        return CDependent::ReceiveMessage(messageId, group, message);
    if (isFailureSetting(messageId, *message, failure)) return 1;
    // The rest only under the tag it was created with.
    if (group != static_cast<int32_t>(tag.getCode())) return CDependent::ReceiveMessage(messageId, group, message);
    const int32_t selector = message->GetUser(EventMessage::HARDWARE);
    if (messageId == 'getd') {
        double value = GetDeflection();
        if (selector == kSelectIndication) value = indication;
        else if (selector == kSelectPilotInput) value = pilotInput;
        else if (selector == kSelectScale) value = scale;
        message->SetReal(value, this);
        return 1;
    }
    if (messageId != 'setd') return CDependent::ReceiveMessage(messageId, group, message);
    switch (setRequestOf(*message)) {
    case ESetRequest::kDecrement: Decrement(); break;
    case ESetRequest::kIncrement: Increment(); break;
    case ESetRequest::kValue:
        if (selector == kSelectIndication) SetInput(messageNumber(*message));
        else SetScaledInput(messageNumber(*message));
        break;
    }
    return 1;
}

// ---------------------------------------------------------------- the three surfaces

CSubsystem* CElevatorControl::Clone()
{
    auto* copy = new CElevatorControl;
    copy->CopyFrom(*this);
    return copy;
}

CSubsystem* CAileronControl::Clone()
{
    auto* copy = new CAileronControl;
    copy->CopyFrom(*this);
    return copy;
}

CRudderControl::~CRudderControl() { delete aileronMessage; }

int CRudderControl::ReadTag(STag tag, CStream& stream)
{
    switch (tag.getCode()) {
    case 'gndG': stream.ReadDouble(groundGain); return kTagHandled;
    case 'airG': stream.ReadDouble(airGain); return kTagHandled;
    case 'mAil': ReadMessage(stream, &aileronMessage); return kTagHandled;
    default: return CAeroControl::ReadTag(tag, stream);
    }
}

void CRudderControl::WriteTags(CStream& stream)
{
    CAeroControl::WriteTags(stream);
    if (stream.GetStreamTag().getCode() != kVehicleStream) return;
    // Each gain is written when it differs from its own default, so that a
    // gain of 1.0 survives a rewrite.
    if (groundGain != kDefaultGroundGain) {
        stream.WriteTag('gndG', "-- Rudder Slave Ground Gain --");
        stream.WriteDouble(groundGain);
    }
    if (airGain != kDefaultAirGain) {
        stream.WriteTag('airG', "-- Rudder Slave Air Gain --");
        stream.WriteDouble(airGain);
    }
    if (aileronMessage) {
        stream.WriteTag('mAil', "-- Aileron Message --");
        WriteMessage(stream, &aileronMessage);
    }
}

void CRudderControl::Simulate(double dt)
{
    CAeroControl::Simulate(dt);
    if (!coupleRudderAileron || !aileronControl || lockout) return;
    const double gain = owner && owner->IsOnGround() ? groundGain : airGain;
    SetInput(aileronControl->GetIndication() * gain);
}

void CRudderControl::Connect()
{
    CAeroControl::Connect();
    if (!aileronMessage) {
        // The aileron control answers a 'getd' whose selector is none of its
        // own (7), whatever its hardware type.
        aileronMessage = new EventMessage(this);
        aileronMessage->SetGroup(static_cast<int32_t>(CAileronControl::kSignature));
        aileronMessage->SetUser(EventMessage::HARDWARE, HW::OTHER);
    }
    aileronControl = nullptr;
    aileronMessage->Broadcast('getd', aileronMessage->GetGroup(), aileronMessage->GetSystem());
    if (aileronMessage->WasProcessed())
        aileronControl = dynamic_cast<CAileronControl*>(aileronMessage->GetReceiver());
    if (!aileronMessage->WasProcessed() && logUnanswered(*this, "AileronControl", aileronMessage)) return;
    CheckOnce(aileronControl != nullptr, "ptrAileron", ZAV_SOURCE_FILE, __LINE__);
}

CSubsystem* CRudderControl::Clone()
{
    auto* copy = new CRudderControl;
    copy->CopyFrom(*this);
    copy->groundGain = groundGain;
    copy->airGain = airGain;
    copy->CopyMessage(&copy->aileronMessage, aileronMessage);
    return copy;
}
