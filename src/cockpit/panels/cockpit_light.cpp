/*
 * Ties a panel's lights and light switch to subsystems of the vehicle and turns their state into
 * the brightness of the panel picture and its gauges. UpdateGauges finds the subsystems by
 * broadcasting 'getd'; after that UpdateLights polls them and calls UpdateBrightness when
 * something changed. The subsystems found are not owned and may be destroyed at any time. They are
 * therefore linked as receivers, and a stored pointer counts as valid only while the receiver list
 * still holds it.
 */
#include "cockpit/panels/cockpit_light.h"

#include <algorithm>

#include "cockpit/gauges/gauge.h"
#include "cockpit/panels/cockpit.h"
#include "foundation/streams/tagged_stream.h"
#include "shell/controls/control_manager.h"
#include "shell/controls/default_key_table.h"
#include "sim/situation.h"
#include "systems/lights/lights.h"

// ---------------------------------------------------------------- CCockpitLight

CCockpitLight::CCockpitLight(CEventHandler* owner)
    : mOwner(owner)
{
    mMessage.SetSender(this);
    if (mOwner) AddReceiver(mOwner);
}

CCockpitLight::~CCockpitLight()
{
    // Both links are undone here, while the receiver list of the base class still exists.
    ForgetState();
    if (mOwner) RemoveReceiver(mOwner);
}

int CCockpitLight::ReadTag(STag tag, CStream& stream)
{
    switch (tag.getCode()) {
    case 'id__': stream.ReadTagValue(mId); return kTagHandled;
    // The presence of the tag is the whole setting; no value is read from the stream.
    case 'ambi': mAmbient = 1; return kTagHandled;
    case 'msg_': {
        // The reader fills mMessage itself, from which Connect later takes the group and system it
        // broadcasts to.
        EventMessageReader reader(&mMessage);
        reader.ReadObject(stream, true);
        return kTagHandled;
    }
    default: return CStreamableObject::ReadTag(tag, stream);
    }
}

void CCockpitLight::WriteTags(CStream&) { }

void CCockpitLight::Connect()
{
    // The old link has to go first: once mState points to another state, nothing here could take
    // the old one out of the receiver list.
    ForgetState();
    mMessage.Broadcast('getd', mMessage.GetGroup(), mMessage.GetSystem());
    // Only a light setting says whether a light is on; an answer from any
    // other subsystem would be read as a state it is not.
    mState = dynamic_cast<CLightSettingState*>(mMessage.GetReceiver());
    if (!mState) {
        // An answerer of the wrong kind is also dropped from the message, so that the light keeps
        // no pointer to it.
        mMessage.SetReceiver(nullptr);
        mOn = 0;
        return;
    }
    // Linked as a receiver after the owner: the state's destruction then
    // takes it out of the list, which tells the light it is gone.
    AddReceiver(mState);
    // Both conditions must hold for the light to be on. The level is not taken here; the next
    // Refresh fetches it.
    mOn = mState->IsOn() && mState->GetOnFlag() ? 1 : 0;
}

void CCockpitLight::ForgetState()
{
    // A destroyed state has already left the list, so only one that is still listed is removed.
    // The pointer is cleared in both cases.
    if (mState && HasState()) RemoveReceiver(mState);
    mState = nullptr;
}

bool CCockpitLight::HasState() const
{
    // A non-null mState proves nothing by itself, since the state can be destroyed while the light
    // still points to it. The receiver list may also be null.
    const CEventHandlerList* receivers = GetReceivers();
    return mState && receivers && receivers->find(static_cast<CEventHandler*>(mState)) != 0;
}

void CCockpitLight::SetLevel(float level)
{
    if (!HasState()) return;
    // DATATAG is borrowed for the 'setd' and restored before the 'getd', so that the reading asks
    // for the item the light was set up with. mLevel is not written here; Refresh takes it from
    // the state.
    const int32_t dataTag = mMessage.GetUser(EventMessage::DATATAG);
    mMessage.SetUser(EventMessage::DATATAG, 'levl');
    mMessage.SetReal(level);
    mMessage.Send('setd');
    mMessage.SetUser(EventMessage::DATATAG, dataTag);
    mMessage.Send('getd');
}

float CCockpitLight::GetLevel() const
{
    // Only 0 counts as off; the -1 held before the first Connect does not.
    if (mOn == 0) return 0.0f;
    // With an own level of 0.3, an ambient level of 0.7 gives 0.7 and one of 0.2 gives 0.3.
    if (mAmbient && gSituation) return std::max(gSituation->GetAmbientLevel(), mLevel);
    return mLevel;
}

void CCockpitLight::SetOwner(CEventHandler* owner)
{
    if (mOwner) RemoveReceiver(mOwner);
    mOwner = owner;
    if (mOwner) AddReceiver(mOwner);
}

int CCockpitLight::Refresh()
{
    if (!HasState()) {
        // A state deleted since (the vehicle's systems read again) leaves
        // the light as it was until the next Connect.
        mState = nullptr;
        return 0;
    }
    const int32_t on = mState->GetOnFlag() && mState->IsOn() ? 1 : 0;
    const float level = mState->GetLevel();
    // The comparison is exact, so the smallest change of level is reported and makes UpdateLights
    // light the panel again.
    if (on == mOn && level == mLevel) return 0;
    mOn = on;
    mLevel = level;
    return 1;
}

// ---------------------------------------------------------------- the panel's lighting

CCockpitLight* CCockpit::FindLight(STag tag)
{
    // When two lights share an identifier, the first in the list is found.
    for (auto& light : mLights)
        if (light->HasId(tag)) return light.get();
    return nullptr;
}

bool CCockpit::IsLightOn(STag tag)
{
    if (tag == kAmbientLightTag) return true;
    return IsLightOnFor(FindLight(tag));
}

bool CCockpit::IsLightOnFor(CCockpitLight* light)
{
    // Either flag lets the light count, but the light must still be on itself.
    if (!light || !(mLightFlags & (kLightsOn | kLightsAlwaysOn))) return false;
    return light->IsOn() != 0;
}

float CCockpit::GetLightLevel(STag tag)
{
    if (tag == kAmbientLightTag) return mBaseBrightness;
    return GetLightLevel(FindLight(tag));
}

float CCockpit::GetLightLevel(CCockpitLight* light)
{
    // A missing light, or one that is off without kLightsAlwaysOn, falls back to the base
    // brightness, so what it lights looks like the rest of the panel by day.
    if (light && (light->IsOn() || (mLightFlags & kLightsAlwaysOn))) return light->GetLevel();
    return mBaseBrightness;
}

float CCockpit::GetLightLevelByTag(STag tag)
{
    if (tag == kAmbientLightTag) return mBaseBrightness;
    CCockpitLight* light = FindLight(tag);
    // Unlike GetLightLevel, a missing light gives 0 here and not the base brightness.
    return light ? light->GetLevel() : 0.0f;
}

void CCockpit::SetLightLevel(STag tag, float level)
{
    if (tag == kAmbientLightTag) {
        SetBaseBrightness(level);
    } else if (CCockpitLight* light = FindLight(tag)) {
        light->SetLevel(level);
    }
    UpdateBrightness();
}

void CCockpit::SetBaseBrightness(float level)
{
    // An unchanged level stops here, which spares passing the brightness to every gauge and
    // requesting a redraw.
    if (level == mBaseBrightness) return;
    mBaseBrightness = level;
    UpdateBrightness();
}

void CCockpit::DrawPanelRegion(int32_t screenX, int32_t screenY, int32_t x, int32_t y, int32_t width,
    int32_t height, float brightness)
{
    if (!mPicture || width <= 0 || height <= 0) return;
    // The brightness stays set on the picture after the draw, so both region methods set their own
    // each time before drawing.
    mPicture->setBrightness(brightness);
    // The corners passed are the last column and row, not the size: x 10 with width 5 ends at
    // column 14.
    mPicture->drawRegion(screenX, screenY, x, y, x + width - 1, y + height - 1);
}

void CCockpit::DrawPanelRegionMasked(int32_t screenX, int32_t screenY, int32_t x, int32_t y, int32_t width,
    int32_t height, const SMaskImage& mask, float brightness)
{
    if (!mPicture || width <= 0 || height <= 0) return;
    mPicture->setBrightness(brightness);
    mPicture->drawMasked(screenX, screenY, x, y, x + width - 1, y + height - 1, mask, 0, 0);
}

void CCockpit::UpdateBrightness()
{
    float brightness = mBaseBrightness;
    // The default light can only brighten the panel. With a base of 0.28 a light at 0.6 gives 0.6;
    // with a base of 1.0 the result stays 1.0. kLightsOn is needed here, and kLightsAlwaysOn alone
    // leaves the base brightness.
    if ((mLightFlags & kLightsOn) && IsLightOn(mDefaultLight))
        brightness = std::max(GetLightLevelByTag(mDefaultLight), mBaseBrightness);
    mBrightness = brightness;
    if (mPicture) mPicture->setBrightness(brightness);
    for (auto& gauge : mGauges) gauge->SetBrightness(brightness);
    RequestRedraw(kRedrawFrames);
}

bool CCockpit::HasLightSwitch()
{
    CEventHandler* receiver = mLightSwitch.GetReceiver();
    if (!receiver) return false;
    const CEventHandlerList* receivers = GetReceivers();
    if (receivers && receivers->find(receiver) != 0) return true;
    // The subsystem went (the vehicle's systems read again) since it answered.
    mLightSwitch.SetReceiver(nullptr);
    mSwitchLink = nullptr;
    return false;
}

void CCockpit::UpdateLights(bool force)
{
    bool changed = false;
    if (HasLightSwitch()) {
        mLightSwitch.Send('getd');
        // The subsystem's answer comes back in the same message as a number, and anything but zero
        // means switched on.
        const int32_t on = messageNumber(mLightSwitch) != 0.0 ? kLightsOn : 0;
        if (on != (mLightFlags & kLightsOn)) {
            // Only the kLightsOn bit is replaced; the other flags, kLightsAlwaysOn among them, are
            // kept.
            mLightFlags = (mLightFlags & ~kLightsOn) | on;
            UpdateBrightness();
            changed = true;
        }
    }
    bool lightChanged = false;
    // The loop does not stop at the first change, because each light has to store its own new
    // state.
    for (auto& light : mLights)
        if (light->Refresh()) lightChanged = true;
    if (lightChanged) {
        UpdateBrightness();
        changed = true;
    }
    // A forced call lights the panel even when nothing changed, as the manager needs after making
    // another panel current.
    if (force && !changed) UpdateBrightness();
}

void CCockpit::ToggleLightSwitch()
{
    if (const int32_t* cell = bindingCell(STag(kLightKeyCommand))) mKeyManager->ClearKey(*cell);
    // With a switch only the request is sent, and kLightsOn changes when UpdateLights reads the
    // answer back, so the subsystem has the last word. Without one the flag itself is the switch
    // and is flipped directly.
    if (!(mLightFlags & kLightsAlwaysOn)) {
        if (HasLightSwitch()) {
            mLightSwitch.SetInt((mLightFlags & kLightsOn) ? 0 : 1);
            mLightSwitch.Send('setd');
        } else {
            mLightFlags ^= kLightsOn;
        }
    }
    UpdateLights(false);
}

int CCockpit::OnLightKey(CKey*, int32_t)
{
    ToggleLightSwitch();
    return 1;
}

void CCockpit::UpdateGauges()
{
    for (auto& gauge : mGauges) gauge->Update();
    // Connecting again on each call lets the lights find new states after the vehicle's systems
    // were read again.
    for (auto& light : mLights) light->Connect();
    if (!mLightSwitch.IsFromDescription()) return;
    // The former link is removed before asking again, so that repeated calls do not pile up
    // receivers.
    if (mSwitchLink) RemoveReceiver(mSwitchLink);
    mSwitchLink = nullptr;
    mLightSwitch.Broadcast('getd', mLightSwitch.GetGroup(), mLightSwitch.GetSystem());
    // Linked after the owner, so that its destruction takes it out of the
    // panel's receivers and the panel stops sending to it.
    CEventHandler* receiver = mLightSwitch.GetReceiver();
    // The owner is left out because mSwitchLink is removed on the next call, which must not undo
    // the owner's own link.
    if (receiver && receiver != mOwner && receiver != this) {
        AddReceiver(receiver);
        mSwitchLink = receiver;
    }
}
