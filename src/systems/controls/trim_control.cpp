#include "systems/controls/trim_control.h"

#include <algorithm>

#include "foundation/math/math_util.h"
#include "foundation/errors/vrk_exception.h"
#include "foundation/streams/tagged_stream.h"
#include "platform/assertion.h"
#include "shell/startup/settings.h"
#include "sim/vehicle/vehicle.h"
#include "systems/controls/control_events.h"

CAeroTrimControl::CAeroTrimControl(STag signature)
    : CDependent(signature)
{
    hardwareType = HW::UNKNOWN;
}

void CAeroTrimControl::CopyFrom(const CAeroTrimControl& other)
{
    CDependent::operator=(other);
    position = other.position;
    scale = other.scale;
    step = other.step;
    automatic = other.automatic;
    pilotPosition = other.pilotPosition;
    autopilotPosition = other.autopilotPosition;
    failure = other.failure;
}

int CAeroTrimControl::ReadTag(STag tag, CStream& stream)
{
    switch (tag.getCode()) {
    case 'posn':
        stream.ReadDouble(position);
        SetPosition(position);
        return kTagHandled;
    case 'scal': stream.ReadDouble(scale); return kTagHandled;
    case 'step': stream.ReadDouble(step); return kTagHandled;
    default: return CDependent::ReadTag(tag, stream);
    }
}

void CAeroTrimControl::WriteTags(CStream& stream)
{
    CDependent::WriteTags(stream);
    const uint32_t kind = stream.GetStreamTag().getCode();
    if (kind == kSituationStream && position != 0.0) {
        stream.WriteTag('posn', "-- Desired Deflection (nd) --");
        stream.WriteDouble(position);
    }
    if (kind != kVehicleStream) return;
    if (scale != 1.0) {
        stream.WriteTag('scal', "-- Max Deflection --");
        stream.WriteDouble(scale);
    }
    if (step != 0.05) {
        stream.WriteTag('step', "-- Increment per key stroke --");
        stream.WriteDouble(step);
    }
}

int CAeroTrimControl::EndRead()
{
    // Keyed on the tag it was created under, not on the class.
    if ((tag == CAileronTrimControl::kSignature && noPropTorque) || (tag == CRudderTrimControl::kSignature && noPfactor))
        position = 0.0;
    return CDependent::EndRead();
}

void CAeroTrimControl::SetPosition(double value) { position = std::clamp(value, -1.0, 1.0); }

void CAeroTrimControl::SetScaledPosition(double value)
{
    // A trim without travel has no deflection to reach.
    SetPosition(scale != 0.0 ? value / scale : 0.0);
}

void CAeroTrimControl::FullPositive()
{
    if (automatic) ReportAutomatic();
    else SetPosition(1.0);
}

void CAeroTrimControl::FullNegative()
{
    if (automatic) ReportAutomatic();
    else SetPosition(-1.0);
}

void CAeroTrimControl::Increment()
{
    if (automatic) ReportAutomatic();
    else SetPosition(position + step);
}

void CAeroTrimControl::Decrement()
{
    if (automatic) ReportAutomatic();
    else SetPosition(position - step);
}

void CAeroTrimControl::SetStep(double value) { step = std::clamp(value, 0.001, 0.25); }

void CAeroTrimControl::SetAutopilotPosition(double value)
{
    autopilotPosition = std::clamp(value, -1.0, 1.0);
    SetPosition(autopilotPosition);
}

void CAeroTrimControl::SetPilotPosition(double value)
{
    if (automatic) {
        pilotPosition = 0.0;
        ReportAutomatic();
        return;
    }
    pilotPosition = std::clamp(value, -1.0, 1.0);
    SetPosition(pilotPosition);
}

void CAeroTrimControl::Center() { SetPosition(0.0); }

void CAeroTrimControl::AutoOn()
{
    automatic = 1;
    pilotPosition = 0.0;
}

void CAeroTrimControl::ReportAutomatic() { postControlEvent(*this, kComputerPilotMessage, 2, 'aiOn'); }

void CAeroTrimControl::Update(double dt)
{
    double target = position;
    if (failure > 0) target *= (100 - failure) * 0.01;
    FirstOrderLag(target, lagRate, &indication, dt);
}

void CAeroTrimControl::Connect()
{
    CDependent::Connect();
    CheckOnce(owner != nullptr, "vehicle", ZAV_SOURCE_FILE, __LINE__);
    associateWithAirplane(*this, this);
}

int CAeroTrimControl::ReceiveMessage(int32_t messageId, int32_t group, EventMessage* message)
{
    if (!message) return 0;
    const int32_t unit = message->GetUser(EventMessage::UNIT);
    const bool addressed = (unit == 0 || unit == unitNumber) && group == static_cast<int32_t>(unitId.getCode());
    if (!addressed) return CDependent::ReceiveMessage(messageId, group, message);
    if (messageId == 'setd' && message->GetUser(EventMessage::DATATAG) == 'fail') {
        failure = TruncateToInt32(messageNumber(*message));
        return 1;
    }
    if (group != static_cast<int32_t>(tag.getCode())) return CDependent::ReceiveMessage(messageId, group, message);
    const bool indicationSelected = message->GetUser(EventMessage::HARDWARE) == kSelectIndication;
    if (messageId == 'getd') {
        message->SetReal(indicationSelected ? indication : GetDeflection(), this);
        return 1;
    }
    if (messageId == 'setd') {
        int32_t code = 0;
        const bool whole = message->GetInt(code);
        if (whole && code == 'decr') Decrement();
        else if (whole && code == 'incr') Increment();
        else if (indicationSelected) SetPosition(messageNumber(*message));
        else SetScaledPosition(messageNumber(*message));
        return 1;
    }
    return CDependent::ReceiveMessage(messageId, group, message);
}

CSubsystem* CElevatorTrimControl::Clone()
{
    auto* copy = new CElevatorTrimControl;
    copy->CopyFrom(*this);
    return copy;
}

CSubsystem* CAileronTrimControl::Clone()
{
    auto* copy = new CAileronTrimControl;
    copy->CopyFrom(*this);
    return copy;
}

CSubsystem* CRudderTrimControl::Clone()
{
    auto* copy = new CRudderTrimControl;
    copy->CopyFrom(*this);
    return copy;
}
