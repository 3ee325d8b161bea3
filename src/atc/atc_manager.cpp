/*
 * Keeps the ATC sites of the running situation and at most one automatic tuning. Sites are made on
 * demand, looked up by their airport key and held by unique_ptr, so a site's address stays the
 * same while the list grows or shrinks around it. Update is the place that erases single sites: it
 * drops those with neither subscriptions nor AI references and then advances the tuning. Streams
 * carry each site as its key followed by its object.
 */
#include "atc/atc_manager.h"

#include <cstdio>
#include <new>

#include "atc/atc_site.h"
#include "atc/atc_subscription.h"
#include "atc/atc_window.h"
#include "atc/tune_to_atc.h"
#include "sim/situation.h"
#include "sim/vehicle/vehicle.h"
#include "avionics/radio/radio.h"
#include "foundation/errors/vrk_exception.h"
#include "foundation/streams/tagged_stream.h"
#include "foundation/text/vrk_str.h"
#include "scenery/airports/airport.h"
#include "scenery/navigation/comm.h"

// The constructor does not set this; createManager in atc_install.cpp does.
CATCManager* gATCManager = nullptr;

namespace {

constexpr int32_t kCenterService = 0x40;
constexpr const char* kLowMemory =
    "Application memory is running low.  Please quit the application and free some memory.";

} // namespace

CATCManager::CATCManager() = default;

CATCManager::~CATCManager()
{
    tuner.reset();
    sites.clear();
    if (gATCManager == this) gATCManager = nullptr;
}

void CATCManager::BeginTuneToATC(CRadio& radio, int32_t radioNumber)
{
    // A second request is ignored while one runs, so the first radio keeps the tuning. The tuning
    // refers to the radio, and ForgetObject drops it when the radio's owner goes.
    if (tuner) return;
    tuner = std::make_unique<CTuneToATC>(radio, radioNumber);
}

void CATCManager::EndTuneToATC()
{
    if (gSituation) {
        if (CFloatingWindow* window = gSituation->FindWindowByTag(STag(CATCWindow::kWindowTag)))
            gSituation->CloseWindow(window, true);
    }
    tuner.reset();
}

CATCSite* CATCManager::GetSite(int32_t index) const
{
    if (index < 0 || index >= GetSiteCount()) return nullptr;
    return sites[static_cast<size_t>(index)].get();
}

bool CATCManager::HasSite(const CATCSite* site) const
{
    for (const auto& each : sites)
        if (each.get() == site) return true;
    return false;
}

CATCSite* CATCManager::MakeSite(const char* key, bool withAirport)
{
    // nothrow turns a failed allocation into the program's own low-memory message instead of
    // std::bad_alloc. Callers search for the key first: no check against a second site with the
    // same key is made here.
    auto site = std::unique_ptr<CATCSite>(new (std::nothrow) CATCSite);
    if (!site) VRK_RAISE("No memory for new ATC site", kLowMemory);
    site->Init(VRKStr(withAirport ? key : ""));
    // A centre keeps the key it was asked for, so that it is found again.
    if (!withAirport) site->SetAirportKey(VRKStr(key));
    site->SetManager(this);
    sites.push_back(std::move(site));
    return sites.back().get();
}

CATCSite* CATCManager::FindOrCreateSite(const CComm& comm)
{
    for (const auto& each : sites)
        if (each->GetAirportKey() == comm.GetAirportKey()) return each.get();
    return MakeSite(comm.GetAirportKey().getText(), (comm.GetType() & kCenterService) == 0);
}

CATCSite* CATCManager::FindOrCreateSiteForAirport(const CAirport& airport)
{
    CATCSite* found = nullptr;
    for (const auto& each : sites) {
        if (each->GetAirportKey() == airport.GetKey()) {
            found = each.get();
            break;
        }
    }
    if (!found) found = MakeSite(airport.GetKey().getText(), true);
    // Each call must be paired with one ReleaseSiteForAirport; while the count is not 0, Update
    // keeps the site even without subscriptions.
    ++found->aiPlaneRefCount;
    return found;
}

void CATCManager::ReleaseSiteForAirport(CATCSite* site)
{
    // HasSite compares addresses without looking into the site, so a pointer to a site already
    // erased is ignored; it has to be tested before the count is read.
    if (!HasSite(site) || site->aiPlaneRefCount <= 0) return;
    --site->aiPlaneRefCount;
}

void CATCManager::Update(float seconds)
{
    for (size_t i = 0; i < sites.size();) {
        CATCSite& site = *sites[i];
        if (site.GetSubscriptionCount() > 0 || site.aiPlaneRefCount != 0) {
            site.Update(seconds);
            ++i;
        } else {
            // The index stays put after an erase: with sites A, B, C and B unused, C moves to
            // index 1 and is looked at next.
            sites.erase(sites.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
    if (!tuner || !gSituation) return;
    auto* user = dynamic_cast<CVehicle*>(gSituation->FindControlled());
    if (!user) return;
    tuner->Update(*user);
    if (tuner->IsDone()) tuner.reset();
}

std::string CATCManager::PrintSites() const
{
    std::string text;
    char line[160];
    int32_t index = 0;
    for (const auto& site : sites) {
        std::snprintf(line, sizeof line, "%d: %s, %d ai ref, %d subs\n", index++, site->GetName().getText(),
            site->aiPlaneRefCount, site->GetSubscriptionCount());
        text += line;
    }
    return text;
}

void CATCManager::ForgetObject(const CWorldObject* object)
{
    for (auto& site : sites) site->ForgetObject(object);
    if (tuner && static_cast<const CWorldObject*>(tuner->GetRadio().GetOwner()) == object) tuner.reset();
}

int CATCManager::ReadTag(STag tag, CStream& stream)
{
    if (tag.getCode() != 'site') return CStreamableObject::ReadTag(tag, stream);
    VRKStr key;
    // The key comes ahead of the object, in the order WriteTags writes them, because it picks the
    // site that reads the rest.
    stream.ReadString(key);
    // A key that already has a site reads into that one.
    CATCSite* site = nullptr;
    for (const auto& each : sites) {
        if (each->GetAirportKey() == key) {
            site = each.get();
            break;
        }
    }
    if (!site) site = MakeSite(key.getText(), true);
    site->ReadObject(stream, true);
    return kTagHandled;
}

void CATCManager::WriteTags(CStream& stream)
{
    CStreamableObject::WriteTags(stream);
    for (const auto& site : sites) {
        const std::string comment = " ATC Site: " + std::string(site->GetName().getText()) + " ";
        stream.WriteTag('site', comment.c_str());
        stream.WriteString(site->GetAirportKey());
        site->WriteObject(stream);
    }
}

void CATCManager::Resolve()
{
    for (auto& site : sites) site->Resolve();
}
