/*
 * Supplies two cockpit displays with air data. The first keeps a display mode, takes temperatures
 * from the vehicle and true airspeed from an indicator that Connect finds by message. The second
 * compares the forward airspeed with a reference speed and sorts the difference into five states
 * from fast to slow. That state is renewed by Update and read through messages, while the
 * deviation and lift ratio are worked out at each call.
 */
#include "systems/monitors/flight_displays.h"

#include <algorithm>

#include "foundation/math/units.h"
#include "foundation/streams/tagged_stream.h"
#include "scenery/objects/world_object.h"
#include "sim/airplane/aero_center.h"
#include "sim/airplane/airplane.h"
#include "sim/vehicle/vehicle.h"
#include "systems/controls/control_support.h"
#include "systems/instruments/pitot_static.h"

// ---------------------------------------------------------------- CTemperatureAirSpeedDisplay

CTemperatureAirSpeedDisplay::CTemperatureAirSpeedDisplay()
    : CDependent(STag(kSignature))
{
    hardwareType = HW::OTHER;
}

// The message is owned and deleted here; the indicator it led to is not.
CTemperatureAirSpeedDisplay::~CTemperatureAirSpeedDisplay() { delete airspeedMessage; }

int CTemperatureAirSpeedDisplay::ReadTag(STag tag, CStream& stream)
{
    switch (tag.getCode()) {
    case 'mode': stream.ReadInt(mode); return kTagHandled;
    case 'mSPD': ReadMessage(stream, &airspeedMessage); return kTagHandled;
    default: return CDependent::ReadTag(tag, stream);
    }
}

void CTemperatureAirSpeedDisplay::WriteTags(CStream& stream)
{
    CDependent::WriteTags(stream);
    // The mode and the airspeed message are written to the vehicle stream alone.
    if (stream.GetStreamTag().getCode() != kVehicleStream) return;
    stream.WriteTag('mode', "-- Mode --");
    stream.WriteInt(mode);
    if (airspeedMessage) {
        stream.WriteTag('mSPD', "-- Airspeed System --");
        WriteMessage(stream, &airspeedMessage);
    }
}

void CTemperatureAirSpeedDisplay::Connect()
{
    CDependent::Connect();
    // Cleared before any return, so a display without a message or an answer does not keep an
    // earlier indicator.
    airspeedIndicator = nullptr;
    if (!airspeedMessage) return;
    airspeedMessage->Broadcast('getd', airspeedMessage->GetGroup(), airspeedMessage->GetSystem());
    const bool answered = airspeedMessage->WasProcessed();
    // The receiver is asked for only once the message was processed, and a receiver of another
    // class gives null.
    if (answered) airspeedIndicator = dynamic_cast<CAirspeedIndicator*>(airspeedMessage->GetReceiver());
    // Connect ends here when logUnanswered returns true for an unanswered message. Otherwise the
    // checks tell the cases apart: an answer from the wrong class fails only the first, no answer
    // fails both.
    if (!answered && logUnanswered(*this, "AirspeedIndicator", airspeedMessage)) return;
    CheckOnce(airspeedIndicator != nullptr, "ptrAirspeed", ZAV_SOURCE_FILE, __LINE__);
    CheckOnce(answered, "msgAirspeed", ZAV_SOURCE_FILE, __LINE__);
}

double CTemperatureAirSpeedDisplay::GetOutsideTemperature() { return owner ? owner->GetAirTemperature() : 0.0; }

double CTemperatureAirSpeedDisplay::GetTotalTemperature() { return owner ? owner->GetTotalAirTemperature() : 0.0; }

double CTemperatureAirSpeedDisplay::GetTrueAirspeed()
{
    return airspeedIndicator ? airspeedIndicator->GetTrueAirspeed() : 0.0;
}

CSubsystem* CTemperatureAirSpeedDisplay::Clone()
{
    auto* copy = new CTemperatureAirSpeedDisplay;
    static_cast<CDependent&>(*copy) = *this;
    copy->mode = mode;
    // The copy gets its message through CopyMessage, since each display deletes its own. The
    // indicator is not carried over; the copy's Connect has to look it up.
    copy->CopyMessage(&copy->airspeedMessage, airspeedMessage);
    return copy;
}

int CTemperatureAirSpeedDisplay::ReceiveMessage(int32_t messageId, int32_t group, EventMessage* message)
{
    if (!message || !isAddressedTo(*this, group, *message) || message->GetUser(EventMessage::DATATAG) != 'mode')
        return CDependent::ReceiveMessage(messageId, group, message);
    if (messageId == 'getd') {
        message->SetInt(mode, this);
        return 1;
    }
    if (messageId == 'setd') {
        int32_t value = 0;
        // A message that yields no integer leaves the mode as it was, yet still counts as handled.
        if (message->GetInt(value)) SetMode(value);
        return 1;
    }
    return CDependent::ReceiveMessage(messageId, group, message);
}

// ---------------------------------------------------------------- CFastSlowMeter

CFastSlowMeter::CFastSlowMeter()
    : CStallWarning(STag(kSignature))
{
    // A stall warning's address, told from one by its hardware type.
    unitId = STag(CStallWarning::kSignature);
    hardwareType = HW::GAUGE;
}

void CFastSlowMeter::SetSpeedRatio(double ratio)
{
    // The file and the 'setd' message both come through here, so neither can put the ratio outside
    // the two bounds.
    speedRatio = limitInput(ratio, kLowestRatio, kHighestRatio);
}

int CFastSlowMeter::ReadTag(STag tag, CStream& stream)
{
    double value = 0.0;
    switch (tag.getCode()) {
    case 'spdR':
        stream.ReadDouble(value);
        SetSpeedRatio(value);
        return kTagHandled;
    case 'outL':
        stream.ReadDouble(value);
        // The file gives the limits in knots and the meter keeps them in feet per second, the unit
        // of the speeds it compares: 10 knots become about 16.9. WriteTags converts them back.
        outerLimit = value * kFeetPerSecondPerKnot;
        return kTagHandled;
    case 'inrL':
        stream.ReadDouble(value);
        innerLimit = value * kFeetPerSecondPerKnot;
        return kTagHandled;
    default: return CStallWarning::ReadTag(tag, stream);
    }
}

void CFastSlowMeter::WriteTags(CStream& stream)
{
    CStallWarning::WriteTags(stream);
    const uint32_t kind = stream.GetStreamTag().getCode();
    // The ratio can be changed in flight by message and so goes with the situation; the limits
    // belong to the vehicle.
    if (kind == kSituationStream) {
        stream.WriteTag('spdR', "-- Speed Ratio --");
        stream.WriteDouble(speedRatio);
    }
    if (kind != kVehicleStream) return;
    // A limit of 0 is left out of the file.
    if (outerLimit > 0.0) {
        stream.WriteTag('outL', "-- Outer Speed Limit (KIAS) --");
        stream.WriteDouble(outerLimit * kGaugeKnotsPerFootPerSecond);
    }
    if (innerLimit > 0.0) {
        stream.WriteTag('inrL', "-- Inner Speed Limit (KIAS) --");
        stream.WriteDouble(innerLimit * kGaugeKnotsPerFootPerSecond);
    }
}

void CFastSlowMeter::Update(double /*dt*/)
{
    // Renewed before the state is computed; without an airplane it is 0.
    stallSpeed = airplane ? airplane->GetStallSpeed() : 0.0;
    ComputeState();
}

double CFastSlowMeter::SpeedExcess() const
{
    // The z component is the speed along the vehicle's nose. Without an owner it counts as 0, so
    // the excess is minus the reference speed.
    const double forward = owner ? owner->GetBodyAirVelocity().z : 0.0;
    return forward - GetReferenceSpeed();
}

void CFastSlowMeter::ComputeState()
{
    const double excess = SpeedExcess();
    // The outer limit is tested first on both sides, because an excess beyond it also passes the
    // inner one. With limits of 10 and 5, an excess of 12 is fast, 7 slightly fast, exactly 5 on
    // speed and -7 slightly slow.
    if (excess > outerLimit) state = kFast;
    else if (excess < -outerLimit) state = kSlow;
    else if (excess > innerLimit) state = kSlightlyFast;
    else if (excess < -innerLimit) state = kSlightlySlow;
    else state = kOnSpeed;
}

double CFastSlowMeter::GetDeviation()
{
    // Keeps a zero limit out of the division; written as a negation, the test also catches a limit
    // that is not a number.
    if (!(outerLimit > 0.0)) return 0.0;
    // The result runs from -1 to 1: with an outer limit of 20, an excess of 5 gives 0.25 and one
    // of -30 gives -1.
    return std::clamp(SpeedExcess(), -outerLimit, outerLimit) / outerLimit;
}

double CFastSlowMeter::GetLiftRatio()
{
    if (!wing) return 0.0;
    const double highest = wing->GetMaxLiftCoefficient();
    // A wing whose highest coefficient is 0 gives 0 instead of a division by zero.
    return highest != 0.0 ? wing->GetLiftCoefficient() / highest : 0.0;
}

CSubsystem* CFastSlowMeter::Clone()
{
    auto* copy = new CFastSlowMeter;
    // CopyFrom takes over the inherited part; a field added to the meter has to be added to the
    // list below.
    copy->CopyFrom(*this);
    copy->stallSpeed = stallSpeed;
    copy->speedRatio = speedRatio;
    copy->outerLimit = outerLimit;
    copy->innerLimit = innerLimit;
    copy->state = state;
    return copy;
}

int CFastSlowMeter::ReceiveMessage(int32_t messageId, int32_t group, EventMessage* message)
{
    if (!message || !isAddressedTo(*this, group, *message))
        return CStallWarning::ReceiveMessage(messageId, group, message);
    const int32_t datum = message->GetUser(EventMessage::DATATAG);
    if (messageId == 'setd' && datum == 'spdR') {
        SetSpeedRatio(messageNumber(*message));
        return 1;
    }
    if (messageId != 'getd') return CStallWarning::ReceiveMessage(messageId, group, message);
    switch (datum) {
    case 'FOSm': message->SetInt(state, this); return 1;
    // This test and the one for '___S' need the states numbered in order from fast to slow. Each
    // slight state counts with its side, so exactly one of the three flags is 1.
    case '___F': message->SetInt(state <= kSlightlyFast ? 1 : 0, this); return 1;
    case '___O': message->SetInt(state == kOnSpeed ? 1 : 0, this); return 1;
    case '___S': message->SetInt(state >= kSlightlySlow ? 1 : 0, this); return 1;
    case 'lftR': message->SetReal(GetLiftRatio(), this); return 1;
    case 'spdR': message->SetReal(GetSpeedRatio(), this); return 1;
    // Data the meter does not know go to the stall warning, whose address it shares.
    default: return CStallWarning::ReceiveMessage(messageId, group, message);
    }
}
