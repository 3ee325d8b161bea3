/*
 * Switches parts of the network on and off over time. A contactor finds its closer, opener and
 * reseter in Connect, asks them again at every update and reacts to changed answers. Its SetState
 * only records a pending action and starts a delay; Update carries the action out through the base
 * class once the delay has run down. A flasher needs no messages: it counts down and toggles
 * itself while it is supplied.
 */
#include "systems/electrical/contactor.h"

#include "foundation/errors/vrk_exception.h"
#include "foundation/streams/tagged_stream.h"
#include "platform/assertion.h"
#include "sim/vehicle/vehicle.h"

// ---------------------------------------------------------------- CContactor

CContactor::CContactor()
    : CDependent(STag(kSignature))
{
    hardwareType = HW::CONTACTOR;
    // Set directly, since SetState would only start a delay. The remembered poll values also begin
    // at 0, so a closer that answers 1 at the first update counts as a change.
    hardwareState = 0;
}

CContactor::~CContactor()
{
    delete msgClose;
    delete msgOpen;
    delete msgReset;
}

int CContactor::ReadTag(STag tag, CStream& stream)
{
    switch (tag.getCode()) {
    case 'clos': ReadMessage(stream, &msgClose); return kTagHandled;
    case 'open': ReadMessage(stream, &msgOpen); return kTagHandled;
    case 'rset': ReadMessage(stream, &msgReset); return kTagHandled;
    case 'dlyO': stream.ReadDouble(openingDelay); return kTagHandled;
    case 'dlyC': stream.ReadDouble(closingDelay); return kTagHandled;
    default: return CDependent::ReadTag(tag, stream);
    }
}

void CContactor::WriteTags(CStream& stream)
{
    CDependent::WriteTags(stream);
    if (stream.GetStreamTag().getCode() != kVehicleStream) return;
    auto message = [&](uint32_t tag, const char* comment, EventMessage* const* poll) {
        if (!*poll) return;
        stream.WriteTag(tag, comment);
        WriteMessage(stream, poll);
    };
    message('clos', "-- Closer Message Data --", &msgClose);
    message('open', "-- Opener Message Data --", &msgOpen);
    message('rset', "-- Reseter Message Data --", &msgReset);
    // A delay of 0 is left out, as it is the default when the tag is missing.
    if (openingDelay > 0.0) {
        stream.WriteTag('dlyO', "-- Opening Delay Time (sec) --");
        stream.WriteDouble(openingDelay);
    }
    if (closingDelay > 0.0) {
        stream.WriteTag('dlyC', "-- Closing Delay Time (sec) --");
        stream.WriteDouble(closingDelay);
    }
}

void CContactor::Connect()
{
    CDependent::Connect();
    auto find = [](EventMessage* poll, const char* check) {
        if (!poll) return;
        // Without a datum of its own the poll asks for 'actv'. This has to be set before the
        // broadcast, and Poll later sends the same message with it.
        if (poll->GetUser(EventMessage::DATATAG) == 0) poll->SetUser(EventMessage::DATATAG, 'actv');
        poll->Broadcast('getd', poll->GetGroup(), poll->GetSystem());
        if (!poll->WasProcessed()) platform::checkFailed(check, ZAV_SOURCE_FILE, __LINE__);
    };
    find(msgReset, "msgReset->WasProcessed()");
    find(msgOpen, "msgOpen->WasProcessed()");
    find(msgClose, "msgClose->WasProcessed()");
}

bool CContactor::Poll(EventMessage* message, int32_t& value)
{
    // Goes straight to the receiver that Connect found, with no new broadcast. With no message, no
    // receiver or no int in the answer it returns false, and the caller skips that poll.
    if (!message || !message->GetReceiver()) return false;
    message->Send('getd');
    return message->WasHandled() && message->GetInt(value);
}

void CContactor::Update(double dt)
{
    int32_t value = 0;
    const bool reset = Poll(msgReset, value) && value != 0;
    // Only a change counts, so an opener held at 1 acts once. A nonzero reset makes an unchanged
    // value count again.
    if (Poll(msgOpen, value) && (value != lastOpener || reset)) {
        // Falls are remembered too, or the next rise to the same value would go unnoticed.
        lastOpener = value;
        if (value > 0) SetState(0);
    }
    if (Poll(msgClose, value) && (value != lastCloser || reset)) {
        lastCloser = value;
        if (value > 0) SetState(1);
    }
    // With a delay of 0.5 and updates of 0.25, the timer goes to 0.25, then 0, and the third
    // update acts. With no delay the action follows in the same update.
    if (delayTimer > 0.0) {
        delayTimer -= dt;
        return;
    }
    delayTimer = 0.0;
    // The base version is called because the override would start the delay again.
    if (pendingAction == kClose) CDependent::SetState(1);
    else if (pendingAction == kOpen) CDependent::SetState(0);
    pendingAction = kNone;
}

void CContactor::SetState(int32_t state)
{
    // Compared with the present state, not the pending one.
    if (state == hardwareState) return;
    if (state != 0) {
        delayTimer = closingDelay;
        pendingAction = kClose;
    } else {
        delayTimer = openingDelay;
        pendingAction = kOpen;
    }
}

CSubsystem* CContactor::Clone()
{
    auto* copy = new CContactor;
    static_cast<CDependent&>(*copy) = *this;
    copy->CopyMessage(&copy->msgClose, msgClose);
    copy->CopyMessage(&copy->msgOpen, msgOpen);
    copy->CopyMessage(&copy->msgReset, msgReset);
    // The running delay and the last poll values go along, so the copy carries on from the same
    // moment.
    copy->delayTimer = delayTimer;
    copy->openingDelay = openingDelay;
    copy->closingDelay = closingDelay;
    copy->pendingAction = pendingAction;
    copy->lastCloser = lastCloser;
    copy->lastOpener = lastOpener;
    return copy;
}

// ---------------------------------------------------------------- CFlasher

CFlasher::CFlasher()
    : CDependent(STag(kSignature))
{
    hardwareType = HW::FLASHER;
}

int CFlasher::ReadTag(STag tag, CStream& stream)
{
    if (tag == 'time') {
        stream.ReadDouble(interval);
        return kTagHandled;
    }
    return CDependent::ReadTag(tag, stream);
}

void CFlasher::WriteTags(CStream& stream)
{
    CDependent::WriteTags(stream);
    if (stream.GetStreamTag().getCode() != kVehicleStream || interval <= 0.0) return;
    stream.WriteTag('time', "-- Flash Interval (sec) --");
    stream.WriteDouble(interval);
}

void CFlasher::Update(double dt)
{
    if (!IsSupplied()) {
        if (hardwareState) SetState(0);
        // Rearmed while unsupplied, so a full interval passes before the first flash once power
        // returns.
        countdown = interval;
        return;
    }
    // An update either counts down or toggles: the lamp stays one update
    // longer than the interval in each state.
    if (countdown >= 0.0) {
        countdown -= dt;
        return;
    }
    // Added, not assigned, so the overshoot is taken off the next interval and the error does not
    // build up. At -0.25 with an interval of 0.5, 0.25 is left.
    countdown += interval;
    SetState(hardwareState ? 0 : 1);
}

CSubsystem* CFlasher::Clone()
{
    auto* copy = new CFlasher;
    static_cast<CDependent&>(*copy) = *this;
    copy->interval = interval;
    copy->countdown = countdown;
    return copy;
}
