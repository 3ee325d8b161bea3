// The ATC side of a radio: choosing the comm of a frequency, subscribing at
// its site and listening on the frequency spectrum, and letting go again.
#include <memory>
#include <new>

#include "avionics/radio/radio.h"
#include "avionics/radio/radio_hooks.h"
#include "avionics/radio/radio_manager.h"
#include "foundation/errors/vrk_exception.h"
#include "foundation/math/frequency.h"
#include "foundation/text/vrk_str.h"
#include "scenery/navigation/comm.h"
#include "scenery/navigation/nav_data_manager.h"
#include "scenery/objects/world_object.h"
#include "sim/situation.h"
#include "sim/vehicle/vehicle.h"

SRadioATCHooks gRadioATCHooks;
SRadioSoundHooks gRadioSoundHooks;

namespace {

// A comm farther than 100 nm of 6076 ft is out of reach of FindComm.
constexpr double kCommReachFeet = 607600.0;

// The ATC manager's rule when it has said nothing else: it answers every
// service but the emergency frequency.
bool handlesCommType(int32_t type)
{
    if (gRadioATCHooks.handlesCommType) return gRadioATCHooks.handlesCommType(type);
    return (type & 0x2FF) != 0;
}

// Degrees, east positive, in -180..180.
double longitudeDegrees(const SPosition& position)
{
    double degrees = position.longitude.value() / 3600.0;
    if (degrees > 180.0) degrees -= 360.0;
    return degrees;
}

bool sameToThreeDecimals(double a, double b)
{
    SFrequency first {};
    SFrequency second {};
    first.Set(a, 3);
    second.Set(b, 3);
    return first == second;
}

} // namespace

CRadio* CRadio::FindOwnRadio(uint32_t kind, int32_t unit) const
{
    const auto* manager = owner ? dynamic_cast<CRadioManager*>(owner->GetRadioManager()) : nullptr;
    return manager ? manager->FindRadio(kind, unit) : nullptr;
}

bool CRadio::IsUserVehicleRadio() const
{
    return owner && gSituation && gSituation->FindControlled() == owner;
}

CComm* CRadio::FindComm(double frequency)
{
    if (!owner || !gNavDataManager || !IsUsable(frequency)) return nullptr;
    double distance = -1.0;
    std::unique_ptr<CComm> found(gNavDataManager->FindNearestCommOnFrequency(owner->GetPosition(), frequency, distance));
    if (!found || distance < 0.0 || distance >= kCommReachFeet) return nullptr;
    return found.release();
}

void CRadio::ChooseComm(double frequency)
{
    if (!owner) return;
    const SPosition& position = owner->GetPosition();
    float regionFrequency = 0.0f;
    VRKStr regionName;
    if (gRadioATCHooks.findCenterRegion &&
        gRadioATCHooks.findCenterRegion(position.latitude / 3600.0, longitudeDegrees(position), regionFrequency,
            regionName) &&
        sameToThreeDecimals(regionFrequency, frequency)) {
        auto* center = new (std::nothrow) CComm;
        if (!center) VRK_RAISE("No memory for new ATC comm", gMsgOutOfMemory);
        center->SetName(regionName);
        center->SetPosition(position);
        center->SetType(kCommCenter);
        center->SetFrequency(0, frequency);
        atcComm.reset(center);
    } else if (gNavDataManager) {
        double distance = -1.0;
        atcComm.reset(gNavDataManager->FindNearestCommOnFrequency(position, frequency, distance));
    }
}

void CRadio::Listen(double frequency)
{
    if (!subscription || !gRadioATCHooks.addListener) return;
    const VRKStr name = owner ? owner->GetName() : VRKStr("");
    const bool hearsLive = owner && owner->TestGestalt(kGestaltUserVehicle) != 0;
    const SPosition position = owner ? owner->GetPosition() : SPosition();
    const int32_t key = gRadioATCHooks.addListener(name.getText(), *this, static_cast<float>(frequency), hearsLive,
        position, queue);
    if (gRadioATCHooks.setListenerKey) gRadioATCHooks.setListenerKey(subscription, key);
}

void CRadio::TuneATC(double frequency, CComm* comm)
{
    if (tuningWithComm && !comm) return;
    Unsubscribe();
    ReleaseComm();

    if (comm) atcComm.reset(comm->Clone());
    else ChooseComm(frequency);

    double heard = GetCommFrequency(0);
    double volume = 0.0;
    if (!CanHear(&heard, &volume)) return;
    if (!atcComm || !handlesCommType(atcComm->GetType())) {
        // Tuned away to a frequency without a facility: the conversation
        // ends, so the ATC key offers automatic tuning again.
        HandBackSubscription();
        return;
    }
    CATCSite* site = gRadioATCHooks.findSiteForComm ? gRadioATCHooks.findSiteForComm(frequency, *atcComm) : nullptr;

    // A subscription at another site goes back; its conversation goes on at
    // the new one.
    bool carried = false;
    int32_t conversation = 0;
    if (subscription && gRadioATCHooks.siteOf && gRadioATCHooks.siteOf(subscription) != site) {
        if (gRadioATCHooks.conversationState) {
            conversation = gRadioATCHooks.conversationState(subscription);
            carried = true;
        }
        HandBackSubscription();
    }
    if (!site || !gRadioATCHooks.subscribe) return;

    subscription = gRadioATCHooks.subscribe(site, *this, *atcComm, static_cast<float>(frequency));
    if (!subscription) return;
    if (carried && gRadioATCHooks.setConversationState) gRadioATCHooks.setConversationState(subscription, conversation);
    Listen(frequency);
}

bool CRadio::AdoptSubscription(CATCSubscription* restored, const CComm* facility)
{
    subscription = restored;
    if (!restored) return false;
    ReleaseComm();
    if (facility) atcComm.reset(facility->Clone());
    else ChooseComm(tunedFrequency);
    if (!atcComm || !handlesCommType(atcComm->GetType())) {
        subscription = nullptr;
        return false;
    }
    // It listens as the saved one did: read back, a radio has not been
    // powered yet. One that stays off stops listening at its first update,
    // as a radio switched off does.
    Listen(tunedFrequency);
    return true;
}

void CRadio::StopListening()
{
    StopVoice();
    if (subscription && gRadioATCHooks.removeListener) {
        const int32_t key = gRadioATCHooks.listenerKey ? gRadioATCHooks.listenerKey(subscription) : -1;
        if (key >= 0) gRadioATCHooks.removeListener(key);
        if (gRadioATCHooks.setListenerKey) gRadioATCHooks.setListenerKey(subscription, -1);
    }
    queue.Clear();
    secondQueue.Clear();
}

void CRadio::Unsubscribe()
{
    StopListening();
    // The user's first communication radio owns the ATC window.
    if (HasFlags(kComm) && unitNumber == 1 && IsUserVehicleRadio()) {
        if (CFloatingWindow* window = gSituation->FindWindowByTag(STag('atcw'))) {
            if (window == transmissionWindow) transmissionWindow = nullptr;
            gSituation->CloseWindow(window, true);
        }
    }
}

void CRadio::HandBackSubscription()
{
    CATCSubscription* held = subscription;
    if (!held) return;
    CATCSite* site = gRadioATCHooks.siteOf ? gRadioATCHooks.siteOf(held) : nullptr;
    if (gRadioATCHooks.unsubscribe) gRadioATCHooks.unsubscribe(site, held);
    // The site calls ReleaseSubscription; without a site the radio forgets
    // it itself.
    subscription = nullptr;
}
