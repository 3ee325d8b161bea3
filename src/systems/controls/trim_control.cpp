/*
 * Turns trim commands into a position from -1 to 1 and lets the indication lag behind it. Keys,
 * pilot, autopilot and messages all end in SetPosition, which limits the value; Update then moves
 * the indication toward the part of that position the failure leaves reachable. The deflection
 * others read is scale times the indication, so it trails the command. The automatic flag holds
 * off the keys and the pilot, but not the autopilot or a direct SetPosition.
 */
#include "systems/controls/trim_control.h"

#include <algorithm>

#include "foundation/errors/vrk_exception.h"
#include "foundation/math/math_util.h"
#include "foundation/streams/tagged_stream.h"
#include "platform/assertion.h"
#include "shell/startup/settings.h"
#include "sim/vehicle/vehicle.h"
#include "systems/controls/control_support.h"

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
    if (readTravelItem(tag, stream, scale, step)) return kTagHandled;
    if (tag != 'posn') return CDependent::ReadTag(tag, stream);
    stream.ReadDouble(position);
    // The raw value from the stream goes through SetPosition so that the range holds for loaded
    // positions too.
    SetPosition(position);
    return kTagHandled;
}

void CAeroTrimControl::WriteTags(CStream& stream)
{
    CDependent::WriteTags(stream);
    const uint32_t kind = stream.GetStreamTag().getCode();
    if (kind == kSituationStream && position != 0.0) {
        stream.WriteTag('posn', "-- Desired Deflection (nd) --");
        stream.WriteDouble(position);
    }
    if (kind == kVehicleStream) writeTravelItems(stream, scale, step);
}

// The position is cleared here rather than in ReadTag because a 'posn' item may come at any point
// of the read and would put the trim back.
int CAeroTrimControl::EndRead()
{
    // Keyed on the tag it was created under, not on the class.
    if ((tag == CAileronTrimControl::kSignature && noPropTorque) || (tag == CRudderTrimControl::kSignature && noPfactor))
        position = 0.0;
    return CDependent::EndRead();
}

void CAeroTrimControl::SetPosition(double value) { position = limitInput(value, -1.0, 1.0); }

void CAeroTrimControl::SetScaledPosition(double value)
{
    SetPosition(shareOfTravel(value, scale));
}

// Skips the lag: the indication jumps to the target Update would approach, still cut by the
// failure.
void CAeroTrimControl::SetScaledPositionAtOnce(double value)
{
    SetScaledPosition(value);
    indication = reachableShare(position, failure);
}

void CAeroTrimControl::KeySets(double value)
{
    if (automatic) ReportAutomatic();
    else SetPosition(value);
}

void CAeroTrimControl::FullPositive() { KeySets(1.0); }
void CAeroTrimControl::FullNegative() { KeySets(-1.0); }
// The step may overshoot, since SetPosition limits the sum: from 0.98 a step of 0.05 gives 1.03,
// kept as 1.0. At that step, centre to full travel takes 20 presses.
void CAeroTrimControl::Increment() { KeySets(position + step); }
void CAeroTrimControl::Decrement() { KeySets(position - step); }

// The lower bound keeps a key press from doing nothing or running backwards; the upper one makes
// full travel from centre at least four presses.
void CAeroTrimControl::SetStep(double value) { step = limitInput(value, 0.001, 0.25); }

void CAeroTrimControl::SetAutopilotPosition(double value)
{
    autopilotPosition = limitInput(value, -1.0, 1.0);
    SetPosition(autopilotPosition);
}

void CAeroTrimControl::SetPilotPosition(double value)
{
    // A refused pilot input leaves the position alone and clears the remembered pilot value, as
    // AutoOn does.
    if (automatic) {
        pilotPosition = 0.0;
        ReportAutomatic();
        return;
    }
    pilotPosition = limitInput(value, -1.0, 1.0);
    SetPosition(pilotPosition);
}

void CAeroTrimControl::Center() { SetPosition(0.0); }

// The position stays where it was, so switching to automatic does not itself move the trim.
void CAeroTrimControl::AutoOn()
{
    automatic = 1;
    pilotPosition = 0.0;
}

void CAeroTrimControl::ReportAutomatic() { postControlEvent(*this, kComputerPilotMessage, 2, 'aiOn'); }

// The target is worked out anew at each update, so a change of failure moves the indication
// without a new command.
void CAeroTrimControl::Update(double dt) { FirstOrderLag(reachableShare(position, failure), lagRate, &indication, dt); }

void CAeroTrimControl::Connect()
{
    CDependent::Connect();
    CheckOnce(owner != nullptr, "vehicle", ZAV_SOURCE_FILE, __LINE__);
    associateWithAirplane(*this, this);
}

int CAeroTrimControl::ReceiveMessage(int32_t messageId, int32_t group, EventMessage* message)
{
    if (!message || !isAddressedToUnit(*this, group, *message))
        return CDependent::ReceiveMessage(messageId, group, message);
    // Failures are accepted under any address that passed the test above, before the narrower tag
    // test.
    if (isFailureSetting(messageId, *message, failure)) return 1;
    // The rest only under the tag it was created with.
    if (group != static_cast<int32_t>(tag.getCode())) return CDependent::ReceiveMessage(messageId, group, message);
    const bool indicationSelected = message->GetUser(EventMessage::HARDWARE) == kSelectIndication;
    if (messageId == 'getd') {
        // With a scale of 20 and an indication of 0.5, the default answer is 10 and the selected
        // indication 0.5.
        message->SetReal(indicationSelected ? indication : GetDeflection(), this);
        return 1;
    }
    if (messageId != 'setd') return CDependent::ReceiveMessage(messageId, group, message);
    const ESetRequest request = setRequestOf(*message);
    // Steps go through the key path and are refused while automatic, yet still count as handled.
    // The absolute values below bypass that refusal.
    if (request == ESetRequest::kDecrement) Decrement();
    else if (request == ESetRequest::kIncrement) Increment();
    else if (indicationSelected) SetPosition(messageNumber(*message));
    else SetScaledPosition(messageNumber(*message));
    return 1;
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
