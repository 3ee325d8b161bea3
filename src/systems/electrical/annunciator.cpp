/*
 * Links annunciators to announcements and works the state of annunciator lights. An annunciator's
 * Connect finds the systems container and links its pattern there; OnAnnouncement then copies the
 * announced value into the dependent's state, which 'getd' messages read. A light instead works
 * out its state in Update from its supply and a running timer, and passes changes on through
 * SetLit.
 */
#include "systems/electrical/annunciator.h"

#include <cmath>

#include "foundation/errors/vrk_exception.h"
#include "foundation/streams/tagged_stream.h"
#include "platform/assertion.h"
#include "sim/vehicle/vehicle.h"
#include "systems/container/systems.h"

// ---------------------------------------------------------------- CAnnunciator

CAnnunciator::CAnnunciator()
    : CDependent(STag(kSignature))
{
    hardwareType = HW::ANNUNCIATOR;
    hardwareState = 0;
}

int CAnnunciator::ReadTag(STag tag, CStream& stream)
{
    if (tag == 'info') {
        pattern.ReadObject(stream, true);
        // The sender has to be this object, as the pattern stands for this annunciator when it is
        // linked in Connect.
        pattern.SetSender(this);
        return kTagHandled;
    }
    return CDependent::ReadTag(tag, stream);
}

void CAnnunciator::WriteTags(CStream& stream)
{
    CDependent::WriteTags(stream);
    if (stream.GetStreamTag().getCode() != kVehicleStream) return;
    stream.WriteTag('info', "-- Announcer Info --");
    pattern.WriteObject(stream);
}

void CAnnunciator::Connect()
{
    CDependent::Connect();
    // The container answers 'SYST' with itself, as its own receiver.
    EventMessage request(this);
    // Starting from null lets a request that nobody answered be told from one that was.
    request.SetVoid(nullptr);
    request.SetUser(EventMessage::HARDWARE, HW::UNKNOWN);
    request.Broadcast('refr', static_cast<int32_t>(STag('SYST').getCode()), 0);
    void* answer = nullptr;
    request.GetVoid(answer);
    // The void pointer only shows that an answer came. The container is taken from the receiver
    // because dynamic_cast cannot start from a void pointer; a receiver of another type gives
    // null.
    status = answer ? dynamic_cast<CSystems*>(request.GetReceiver()) : nullptr;
    // A pattern without an id has nothing to link, so this is no error, and status is kept all the
    // same.
    if (!pattern.HasId()) return;
    if (status && status->LinkAnnouncer(&pattern) == 1) return;
    // Reached when no container was found or it did not accept the pattern. The details go to the
    // log; without a log file the failed check is the only report.
    if (!GetLogFilePointer()) {
        platform::checkFailed("status", ZAV_SOURCE_FILE, __LINE__);
        return;
    }
    Log("\nAnnouncer not recognized\n");
    PrintInfo();
    Log("Announcer Info\n");
    Log("Announcer Id: %s\n", pattern.GetId().getText());
    PrintMessage(pattern.GetMessage());
}

void CAnnunciator::OnAnnouncement(CAnnouncer* announcer)
{
    if (announcer) SetState(announcer->GetValue());
}

int CAnnunciator::ReceiveMessage(int32_t messageId, int32_t group, EventMessage* message)
{
    if (messageId == 'getd' && message) {
        const int32_t unit = message->GetUser(EventMessage::UNIT);
        // Unit 0 addresses any unit. Group and hardware type must match as well, otherwise the
        // base class decides.
        if ((unit == 0 || unit == unitNumber) && group == static_cast<int32_t>(unitId.getCode()) &&
            message->GetUser(EventMessage::HARDWARE) == hardwareType) {
            message->SetInt(IsOn(), this);
            return 1;
        }
    }
    return CDependent::ReceiveMessage(messageId, group, message);
}

CSubsystem* CAnnunciator::Clone()
{
    auto* copy = new CAnnunciator;
    // Only the base part is assigned as a whole. The pattern is rebuilt from its id and message so
    // that its sender can be the copy and not the original.
    static_cast<CDependent&>(*copy) = *this;
    copy->status = status;
    copy->pattern.Set(pattern.GetId(), pattern.GetMessage());
    copy->pattern.SetSender(copy);
    return copy;
}

// ---------------------------------------------------------------- CAnnunciatorLight

CAnnunciatorLight::CAnnunciatorLight()
    : CDependent(STag(kSignature))
{
    hardwareType = HW::LIGHT;
    // Starting lit makes a first update without supply a real change, which SetLit passes on.
    hardwareState = 1;
    // A light publishes its state, as any light dependent does.
    quietState = 0;
}

int CAnnunciatorLight::ReadTag(STag tag, CStream& stream)
{
    switch (tag.getCode()) {
    case 'blnk': stream.ReadDouble(blinkPeriod); return kTagHandled;
    case 'on_t': stream.ReadDouble(onDelay); return kTagHandled;
    case 'offt': stream.ReadDouble(offDelay); return kTagHandled;
    case 'blpp':
        stream.ReadDouble(blinkRate);
        // Written as a negated test so that a value that is no number becomes 0 as well, which
        // means no blinking.
        if (!(blinkRate >= 0.0)) blinkRate = 0.0;
        return kTagHandled;
    default: return CDependent::ReadTag(tag, stream);
    }
}

void CAnnunciatorLight::WriteTags(CStream& stream)
{
    CDependent::WriteTags(stream);
    if (stream.GetStreamTag().getCode() != kVehicleStream) return;
    auto item = [&stream](uint32_t tag, const char* comment, double value) {
        if (!(value > 0.0)) return;
        stream.WriteTag(tag, comment);
        stream.WriteDouble(value);
    };
    item('blnk', "-- blink period (seconds) --", blinkPeriod);
    item('blpp', "-- blink rate --", blinkRate);
    item('on_t', "-- ON transition delay (seconds) --", onDelay);
    item('offt', "-- OFF transition delay (seconds) --", offDelay);
}

void CAnnunciatorLight::Update(double dt)
{
    if (!IsSupplied()) {
        SetLit(0);
        // Losing the supply restarts the timing, so a blinking light begins its sequence afresh
        // when supply returns.
        timer = 0.0;
        return;
    }
    // Taken before dt is added, because the steady case at the end asks what the last update left
    // in the timer.
    const bool wasZero = timer == 0.0;
    timer += dt;
    if (onDelay > 0.0) {
        if (timer < onDelay) {
            SetLit(0);
        } else {
            timer -= onDelay;
            SetLit(1);
        }
        return;
    }
    if (blinkRate > 0.0) {
        if (blinkPeriod > 0.0 && timer >= blinkPeriod) {
            // Blinking is over: the light stays lit, and holding the timer at the period keeps it
            // so until supply is lost. Without a positive period it blinks on.
            timer = blinkPeriod;
            SetLit(1);
            return;
        }
        // Each phase lasts twice blinkRate, and even phases are lit. With a rate of 0.5, 0.7 s
        // falls in phase 0 and is lit, 1.3 s in phase 1 and is dark, 2.1 s in phase 2 and is lit.
        const double phases = std::floor(timer / (2.0 * blinkRate));
        SetLit(std::fmod(phases, 2.0) == 0.0 ? 1 : 0);
        return;
    }
    SetLit(wasZero ? 1 : 0);
    // Going back to 0 makes wasZero true next time, so a light with neither delay nor blinking
    // stays lit while supplied.
    timer = 0.0;
}

void CAnnunciatorLight::SetLit(int32_t lit)
{
    // Update calls this every time, so equal states are dropped here and SetState sees only
    // changes.
    if (lit != hardwareState) SetState(lit);
}

CSubsystem* CAnnunciatorLight::Clone()
{
    auto* copy = new CAnnunciatorLight;
    static_cast<CDependent&>(*copy) = *this;
    copy->onDelay = onDelay;
    copy->offDelay = offDelay;
    copy->blinkPeriod = blinkPeriod;
    copy->blinkRate = blinkRate;
    // With the timer copied, the copy goes on in the same blink phase.
    copy->timer = timer;
    return copy;
}
