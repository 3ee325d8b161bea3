/*
 * Turns key and message requests into a command from 0 to 1, which the indication follows in
 * Update at a limited rate. The setters hold the command; after a release, Update runs it back to
 * 0. Connect finds the flap control by broadcasting the stored message, and Update then drives
 * that control's gate from the indication. Without such a message the air brake works alone.
 */
#include "systems/controls/air_brake.h"

#include <algorithm>

#include "foundation/errors/vrk_exception.h"
#include "foundation/math/math_util.h"
#include "foundation/streams/tagged_stream.h"
#include "platform/assertion.h"
#include "sim/vehicle/vehicle.h"
#include "systems/controls/control_support.h"
#include "systems/controls/flap_control.h"

CAirBrakeControl::CAirBrakeControl()
    : CDependent(STag(kSignature))
{
    hardwareType = HW::OTHER;
}

CAirBrakeControl::~CAirBrakeControl() { delete flapMessage; }

int CAirBrakeControl::ReadTag(STag tag, CStream& stream)
{
    if (readTravelItem(tag, stream, scale, step)) return kTagHandled;
    switch (tag.getCode()) {
    case 'posn':
        // The setter limits the saved value to 0 to 1 and holds it, so a restored air brake does
        // not start running in.
        stream.ReadDouble(command);
        SetPosition(command);
        return kTagHandled;
    case 'mFlp': ReadMessage(stream, &flapMessage); return kTagHandled;
    default: return CDependent::ReadTag(tag, stream);
    }
}

void CAirBrakeControl::WriteTags(CStream& stream)
{
    CDependent::WriteTags(stream);
    const uint32_t kind = stream.GetStreamTag().getCode();
    if (kind == kSituationStream && command != 0.0) {
        stream.WriteTag('posn', "-- Desired Deflection (nd) --");
        stream.WriteDouble(command);
    }
    if (kind != kVehicleStream) return;
    writeTravelItems(stream, scale, step);
    if (flapMessage) {
        stream.WriteTag('mFlp', "-- Flap System --");
        WriteMessage(stream, &flapMessage);
    }
}

void CAirBrakeControl::SetPosition(double value)
{
    command = limitInput(value, 0.0, 1.0);
    Hold();
}

void CAirBrakeControl::SetScaledPosition(double value)
{
    SetPosition(shareOfTravel(value, scale));
}

// The lower limit keeps a step from becoming zero or negative, which would stall or reverse the
// keys.
void CAirBrakeControl::SetStep(double value) { step = limitInput(value, 0.001, 0.25); }

void CAirBrakeControl::Update(double dt)
{
    // A release only arms the return here, and the command starts to fall one update later. A
    // setter called in between holds it again, so a key that keeps repeating is not undone.
    if (returnState == kReturning) RateLimitWithFloor(0.0, lagRate, &command, dt);
    else if (returnState == kReleased) returnState = kReturning;
    RateLimitWithFloor(command, lagRate, &indication, dt);
    if (!flapControl) return;
    // Exactly 0.95 counts as not out. The gate is compared at each update, so one opened elsewhere
    // is closed again while the air brake is further in.
    const bool out = indication > kGateOpening;
    if (out && !flapControl->IsGateOpen()) flapControl->OpenGate();
    else if (!out && flapControl->IsGateOpen()) flapControl->CloseGate();
}

void CAirBrakeControl::Connect()
{
    CDependent::Connect();
    associateWithAirplane(*this, this);
    // Cleared first, so that a failed search leaves no link from an earlier connection.
    flapControl = nullptr;
    if (!flapMessage) return;
    flapMessage->Broadcast('getd', flapMessage->GetGroup(), flapMessage->GetSystem());
    if (flapMessage->WasProcessed()) {
        flapControl = dynamic_cast<CFlapControl*>(flapMessage->GetReceiver());
        return;
    }
    if (logUnanswered(*this, "FlapControl", flapMessage)) return;
    CheckOnce(false, "ptrFlap", ZAV_SOURCE_FILE, __LINE__);
}

CSubsystem* CAirBrakeControl::Clone()
{
    auto* copy = new CAirBrakeControl;
    static_cast<CDependent&>(*copy) = *this;
    copy->command = command;
    copy->scale = scale;
    copy->step = step;
    copy->returnState = returnState;
    copy->CopyMessage(&copy->flapMessage, flapMessage);
    // Still the original's flap control, until the copy's own Connect searches again.
    copy->flapControl = flapControl;
    return copy;
}

int CAirBrakeControl::ReceiveMessage(int32_t messageId, int32_t group, EventMessage* message)
{
    if (!message || !isAddressedTo(*this, group, *message))
        return CDependent::ReceiveMessage(messageId, group, message);
    const bool angle = message->GetUser(EventMessage::DATATAG) == 'angl';
    if (messageId == 'getd') {
        // The answer is the command, not the lagging indication: with a scale of 40 and a command
        // of 0.5, 'angl' gives 20 and other data tags 0.5.
        message->SetReal(angle ? GetCommandedDeflection() : command, this);
        return 1;
    }
    if (messageId == 'setd') {
        if (angle) SetScaledPosition(messageNumber(*message));
        else SetPosition(messageNumber(*message));
        return 1;
    }
    return CDependent::ReceiveMessage(messageId, group, message);
}
