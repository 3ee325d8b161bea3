/*
 * Runs a reverser through four states: stowed, deploying, deployed and stowing. Deploy and
 * StowReverser check the conditions and start a motion, Update counts its timer down, and Complete
 * settles the end state and tells the engine through SetReverser. The lever position is kept and
 * reported beside this and starts no motion here.
 */
#include "systems/controls/thrust_reverse.h"

#include <algorithm>

#include "foundation/errors/vrk_exception.h"
#include "foundation/math/math_util.h"
#include "foundation/streams/tagged_stream.h"
#include "sim/vehicle/vehicle.h"
#include "systems/controls/control_support.h"

CThrustReverseControl::CThrustReverseControl()
    : CEngineSubsystem(STag(kSignature))
{
}

CThrustReverseControl::~CThrustReverseControl() { DropOwnAnnouncer(announcer); }

CThrustReverseControl& CThrustReverseControl::operator=(const CThrustReverseControl& other)
{
    if (this == &other) return *this;
    CEngineSubsystem::operator=(other);
    position = other.position;
    // Fraction, state and timer go together, so a copy taken in mid-motion carries on from the
    // same point.
    fraction = other.fraction;
    state = other.state;
    timer = other.timer;
    period = other.period;
    armed = other.armed;
    groundOnly = other.groundOnly;
    ReplaceAnnouncer(announcer, other.announcer);
    return *this;
}

int CThrustReverseControl::ReadTag(STag tag, CStream& stream)
{
    switch (tag.getCode()) {
    case 'posn': stream.ReadDouble(position); return kTagHandled;
    case 'dTim': stream.ReadFloat(period); return kTagHandled;
    // The tag has no value to read; its presence alone lifts the ground restriction.
    case '_Air': groundOnly = 0; return kTagHandled;
    default: return CEngineSubsystem::ReadTag(tag, stream);
    }
}

void CThrustReverseControl::WriteTags(CStream& stream)
{
    CEngineSubsystem::WriteTags(stream);
    const uint32_t kind = stream.GetStreamTag().getCode();
    // The lever belongs to the situation, the period and the air permission to the vehicle, so
    // each kind of stream gets only its own part.
    if (kind == kSituationStream && position != 0.0) {
        stream.WriteTag('posn', "-- Desired Deflection (nd) --");
        stream.WriteDouble(position);
    }
    if (kind != kVehicleStream) return;
    if (HasPeriod()) {
        stream.WriteTag('dTim', "-- Deployment Period (sec) --");
        stream.WriteFloat(period);
    }
    if (!groundOnly) stream.WriteTag('_Air', "-- Deployable in the air --");
}

void CThrustReverseControl::Initialize()
{
    CEngineSubsystem::Initialize();
    AnnounceOwn(announcer, 'revr');
}

void CThrustReverseControl::SetPosition(double value) { position = limitInput(value, 0.0, 1.0); }

int CThrustReverseControl::Toggle()
{
    // Arming comes first because Deploy and StowReverser refuse while disarmed. The reverser stays
    // armed even when the motion is then refused, and a toggle in transit changes nothing else.
    SetArmed(1);
    if (IsStowed()) return Deploy();
    if (IsDeployed()) return StowReverser();
    return 0;
}

int CThrustReverseControl::Deploy()
{
    if (!armed || !IsStowed() || GetThrottle() >= kIdleThrottle) return 0;
    // Without an owner the ground cannot be confirmed, so a ground-only reverser refuses.
    // StowReverser has no such test: a deployed reverser can be stowed in the air.
    if (groundOnly && !(owner && owner->IsOnGround())) return 0;
    if (!HasPeriod()) return Complete(kDeployed);
    timer = period;
    state = kDeploying;
    // The engine hears of the transit once, at the start; Complete replaces the -1 with 1 or 0 at
    // the end.
    SetReverser(-1.0);
    return 1;
}

int CThrustReverseControl::StowReverser()
{
    if (!armed || !IsDeployed() || GetThrottle() >= kIdleThrottle) return 0;
    if (!HasPeriod()) return Complete(kStowed);
    timer = period;
    state = kStowing;
    SetReverser(-1.0);
    return 1;
}

int CThrustReverseControl::Complete(EState final)
{
    state = final;
    timer = 0.0f;
    fraction = final == kDeployed ? 1.0f : 0.0f;
    indication = fraction;
    SetReverser(final == kDeployed ? 1.0 : 0.0);
    return 1;
}

void CThrustReverseControl::Update(double dt)
{
    // Without a period Complete has already run inside the call that started the motion, and has
    // set the indication too.
    if (!HasPeriod()) return;
    if (state == kStowing || state == kDeploying) {
        timer -= static_cast<float>(dt);
        if (timer < 0.0f) Complete(state == kStowing ? kStowed : kDeployed);
        else fraction = state == kStowing ? timer / period : 1.0f - timer / period;
    }
    indication = fraction;
}

CSubsystem* CThrustReverseControl::Clone()
{
    auto* copy = new CThrustReverseControl;
    *copy = *this;
    return copy;
}

int CThrustReverseControl::ReceiveMessage(int32_t messageId, int32_t group, EventMessage* message)
{
    if (!message || !isAddressedTo(*this, group, *message))
        return CEngineSubsystem::ReceiveMessage(messageId, group, message);
    // One reverser an engine: the engine field, when given, picks it, and
    // another engine's is left to its own reverser.
    if (!AddressMatches(*message, false)) return 0;
    const int32_t datum = message->GetUser(EventMessage::DATATAG);
    if (messageId == 'getd') {
        if (datum == 'Rvrs') message->SetInt(IsDeployed(), this);
        else if (datum == 'Unlk') message->SetInt(IsUnlocked(), this);
        else if (datum == '_Arm') message->SetInt(IsArmed(), this);
        else message->SetReal(GetPosition(), this);
        return 1;
    }
    if (messageId == 'setd') {
        if (datum == '_Arm') SetArmed(TruncateToInt32(messageNumber(*message)));
        else SetPosition(messageNumber(*message));
        return 1;
    }
    return CEngineSubsystem::ReceiveMessage(messageId, group, message);
}
