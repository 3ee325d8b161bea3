/*
 * Provides an exterior light that switches a bulb of the vehicle's light manager, a gear light
 * that shows whether the gear is down, up or moving, and a stored light setting that is read and
 * changed by message. The first two fetch their manager in Connect and do nothing or stay dark
 * without it. Both note IsOn before the base class evaluates the circuit and compare it with the
 * result, so that order must be kept. They save their own tags in vehicle streams, the setting in
 * situation streams.
 */
#include "systems/lights/lights.h"

#include "foundation/errors/vrk_exception.h"
#include "foundation/math/math_util.h"
#include "foundation/streams/tagged_stream.h"
#include "platform/assertion.h"
#include "sim/vehicle/vehicle.h"
#include "sim/vehicle/vehicle_lights.h"
#include "systems/controls/control_support.h"
#include "systems/gear/gear_manager.h"

namespace {

// A component the container hands out, as the class the asker expects.
template <class T> T* componentAs(void* component)
{
    // The pointer arrives untyped, so it must really point to a CStreamableObject; from there the
    // dynamic_cast turns a component of the wrong class into null.
    return dynamic_cast<T*>(static_cast<CStreamableObject*>(component));
}

} // namespace

// ---------------------------------------------------------------- CExteriorLight

CExteriorLight::CExteriorLight()
    : CDependent(STag(kSignature))
{
    hardwareType = HW::LIGHT;
    hardwareState = 1;
}

int CExteriorLight::ReadTag(STag tag, CStream& stream)
{
    switch (tag.getCode()) {
    // The flag tells whether this object has had its own 'unId'. It is cleared at 'bgno', so that
    // a repeated read starts afresh, and both tags still go on to the base class.
    case 'bgno': unitIdRead = false; break;
    case 'unId': unitIdRead = true; break;
    case 'LMid':
        stream.ReadTagValue(bulbId);
        // A light without a 'unId' before this tag is addressed by its bulb's id.
        if (!unitIdRead) unitId = bulbId;
        return kTagHandled;
    default: break;
    }
    return CDependent::ReadTag(tag, stream);
}

void CExteriorLight::WriteTags(CStream& stream)
{
    CDependent::WriteTags(stream);
    if (stream.GetStreamTag().getCode() != kVehicleStream) return;
    stream.WriteTag('LMid', "-- Light Manager Bulb Id --");
    stream.WriteTagValue(bulbId);
}

void CExteriorLight::Connect()
{
    CDependent::Connect();
    lightManager = componentAs<CVehicleLightManager>(RequestComponent('LITE'));
}

void CExteriorLight::UpdateState()
{
    const int32_t wasOn = IsOn();
    CDependent::UpdateState();
    // The bulb is touched only when the state changes, so evaluating the circuit again does not
    // undo a switching done elsewhere.
    if (IsOn() != wasOn) SwitchBulb(bulbId, IsOn());
}

void CExteriorLight::SwitchBulb(STag bulb, int on)
{
    CVehicleLight* light = lightManager ? lightManager->Find(bulb) : nullptr;
    if (!light) return;
    if (on) light->TurnOn();
    else light->TurnOff();
}

CSubsystem* CExteriorLight::Clone()
{
    auto* copy = new CExteriorLight;
    // Only the CDependent part is assigned here. A field added to the class must be copied by hand
    // below, as in the other Clone methods.
    static_cast<CDependent&>(*copy) = *this;
    copy->bulbId = bulbId;
    copy->lightManager = lightManager;
    return copy;
}

// ---------------------------------------------------------------- CGearLight

CGearLight::CGearLight()
    : CDependent(STag(kSignature))
{
    hardwareType = HW::LIGHT;
    hardwareState = 1;
}

int CGearLight::ReadTag(STag tag, CStream& stream)
{
    switch (tag.getCode()) {
    case 'gNum': stream.ReadInt(gearNumber); return kTagHandled;
    case 'mode': stream.ReadInt(mode); return kTagHandled;
    default: return CDependent::ReadTag(tag, stream);
    }
}

void CGearLight::WriteTags(CStream& stream)
{
    CDependent::WriteTags(stream);
    if (stream.GetStreamTag().getCode() != kVehicleStream) return;
    if (gearNumber > 0) {
        stream.WriteTag('gNum', "-- Gear Number --");
        stream.WriteInt(gearNumber);
    }
    stream.WriteTag('mode', "-- Mode: 0=EXTENDED 1=RETRACTED 2=TRANSIT --");
    stream.WriteInt(mode);
}

void CGearLight::Connect()
{
    CDependent::Connect();
    gearManager = componentAs<CGearManager>(RequestComponent('GEAR'));
    // The order matters: the && keeps the gear count from being asked of a null manager. Gear
    // numbers run from 1 to the count; 0 or less means the whole gear and passes the check.
    usable = CheckOnce(gearManager != nullptr, "gear", ZAV_SOURCE_FILE, __LINE__) &&
             CheckOnce(gearNumber <= gearManager->GetGearCount(), "gearNum <= gearList->GetCount()", ZAV_SOURCE_FILE,
                 __LINE__);
}

int CGearLight::IsLit()
{
    if (!usable || !gearManager) return 0;
    // Without a gear number the light speaks for all gears together: down or up needs every gear
    // there, while transit needs just one on its way.
    if (gearNumber <= 0) {
        switch (mode) {
        case kExtended: return gearManager->AllDown();
        case kRetracted: return gearManager->AllUp();
        case kTransit: return gearManager->AnyInTransit();
        default: return 0;
        }
    }
    const int32_t state = gearManager->GetGearState(gearNumber);
    switch (mode) {
    case kExtended: return state == CGear::kDown ? 1 : 0;
    case kRetracted: return state == CGear::kUp ? 1 : 0;
    // Transit covers both directions: a light for gear 2 in mode 2 is lit while that gear retracts
    // or extends. An unknown mode stays dark.
    case kTransit: return state == CGear::kRetracting || state == CGear::kExtending ? 1 : 0;
    default: return 0;
    }
}

void CGearLight::Update(double)
{
    const int32_t lit = IsLit();
    // The circuit is evaluated again only when the lamp has to change, not at each step.
    if (lit != hardwareState) SetState(lit);
}

void CGearLight::SetState(int32_t state)
{
    // Any nonzero state is stored as 1, which keeps the comparison in Update valid for values that
    // come by message.
    hardwareState = state != 0 ? 1 : 0;
    UpdateState();
}

void CGearLight::UpdateState()
{
    // A local copy of the old state, taken before the base class changes it, so that SendChange
    // can compare old and new.
    int32_t published = IsOn();
    CDependent::UpdateState();
    SendChange(&published, IsOn());
}

CSubsystem* CGearLight::Clone()
{
    auto* copy = new CGearLight;
    static_cast<CDependent&>(*copy) = *this;
    copy->gearManager = gearManager;
    copy->gearNumber = gearNumber;
    copy->mode = mode;
    // Copied along with the manager, so that the clone can light without a Connect of its own.
    copy->usable = usable;
    return copy;
}

int CGearLight::ReceiveMessage(int32_t messageId, int32_t group, EventMessage* message)
{
    if (!message || !isAddressedTo(*this, group, *message) || (messageId != 'getd' && messageId != 'setd'))
        return CDependent::ReceiveMessage(messageId, group, message);
    if (messageId == 'getd') {
        message->SetInt(IsOn(), this);
        return 1;
    }
    int32_t state = 0;
    message->GetInt(state);
    // A state set this way lasts until the next Update, which puts back what the gear shows.
    SetState(state);
    return 1;
}

// ---------------------------------------------------------------- CLightSettingState

CLightSettingState::CLightSettingState()
    : CDependent(STag(kSignature))
{
    hardwareType = HW::STATE;
}

int CLightSettingState::ReadTag(STag tag, CStream& stream)
{
    switch (tag.getCode()) {
    case 'levl': stream.ReadDouble(level); return kTagHandled;
    // The tag has no value; being present means on, and WriteTags leaves it out for a light that
    // is off.
    case 'stat': onFlag = 1; return kTagHandled;
    default: return CDependent::ReadTag(tag, stream);
    }
}

void CLightSettingState::WriteTags(CStream& stream)
{
    CDependent::WriteTags(stream);
    if (stream.GetStreamTag().getCode() != kSituationStream) return;
    if (onFlag) stream.WriteTag('stat', "---- light ON ----");
    stream.WriteTag('levl', "---- light level ----");
    stream.WriteDouble(level);
}

CSubsystem* CLightSettingState::Clone()
{
    auto* copy = new CLightSettingState;
    static_cast<CDependent&>(*copy) = *this;
    copy->onFlag = onFlag;
    copy->level = level;
    return copy;
}

int CLightSettingState::ReceiveMessage(int32_t messageId, int32_t group, EventMessage* message)
{
    if (!message || !isAddressedTo(*this, group, *message))
        return CDependent::ReceiveMessage(messageId, group, message);
    const int32_t datum = message->GetUser(EventMessage::DATATAG);
    // The message must name one of the two values held here; a request for anything else is left
    // to the base class.
    if (datum != 'levl' && datum != 'stat') return CDependent::ReceiveMessage(messageId, group, message);
    if (messageId == 'getd') {
        if (datum == 'levl') message->SetReal(level, this);
        else message->SetInt(onFlag, this);
        return 1;
    }
    if (messageId == 'setd') {
        // The fields are changed through SendChange rather than assigned directly, so that a
        // change can be announced. The level keeps its fraction, while the flag is cut to a whole
        // number.
        if (datum == 'levl') SendChange(&level, messageNumber(*message));
        else SendChange(&onFlag, TruncateToInt32(messageNumber(*message)));
        return 1;
    }
    return CDependent::ReceiveMessage(messageId, group, message);
}
