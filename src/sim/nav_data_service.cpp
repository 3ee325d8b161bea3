/*
 * Ties the lifetime of the navigation lists to a set of global hooks. Creating the service
 * publishes the manager and then fills the hook tables; destroying it empties them before the
 * manager is deleted. The hook functions mostly keep no state and look up the global situation,
 * navigation manager or scenery manager at each call, with a fallback when it is null. A hook
 * added in connect or connectSituation therefore needs its counterpart in disconnect or
 * disconnectSituation.
 */
#include "sim/nav_data_service.h"

#include <cstring>
#include <vector>

#include "foundation/time/frame_time.h"
#include "globe/globe_draw_state.h"
#include "scenery/airports/airport.h"
#include "scenery/ground/ground_type_database.h"
#include "scenery/navigation/nav_data_manager.h"
#include "scenery/navigation/nav_situation.h"
#include "scenery/objects/scenery_manager.h"
#include "scenery/taxiways/taxiway_graph.h"
#include "sim/situation.h"
#include "sim/situation_hooks.h"
#include "sim/situation_services.h"
#include "sim/situation_time.h"

namespace {

CNavDataManager* manager(void* service) { return static_cast<CNavDataManager*>(service); }

// The situation's airports as the ground-type lookup asks them; rebuilt on
// every question, so it never holds an airport the situation deleted.
const std::vector<const CGroundSurfaceAirport*>* situationGroundAirports()
{
    // The vector is static so that the returned pointer outlives the call, but the next call
    // overwrites its contents. Without a situation the result is an empty list, not null.
    static std::vector<const CGroundSurfaceAirport*> airports;
    airports.clear();
    if (!gSituation) return &airports;
    CWorldObjectIter walk(gSituation->GetAirportList());
    while (CWorldObject* object = walk.next())
        if (const auto* airport = dynamic_cast<const CAirport*>(object)) airports.push_back(airport);
    return &airports;
}

// Runway import of the taxiway editor: the airport of the database by FAA
// identifier, then by ICAO identifier.
class CDatabaseTaxiwayAirports : public CTaxiwayAirportSource {
public:
    bool FindAirport(const char* identifier, STaxiwayAirportInfo& out) override
    {
        // The lookup happens in the constructor, and an empty key afterwards means that nothing
        // was found. In that case out is left untouched.
        CAirport airport(identifier, false);
        if (airport.GetKey().getLength() == 0) return false;
        out.position = airport.GetPosition();
        // The caller's list may hold runways from an earlier lookup, so it is emptied before the
        // new ones are added.
        out.runways.clear();
        CRunwayIter runways(airport.GetRunways());
        while (CRunway* runway = runways.next())
            out.runways.push_back({runway->GetBaseEnd().position, runway->GetReciprocalEnd().position, runway->width});
        return true;
    }
};
CDatabaseTaxiwayAirports gDatabaseTaxiwayAirports;

// A named function, so that disconnect can compare the hook with its address and clear it only if
// it is still this one.
void updateAround(const SPosition& position)
{
    if (gNavDataManager) gNavDataManager->UpdateAround(position);
}

// The airport's first identifier as the situation matches it: the FAA one,
// else the ICAO one.
const char* firstIdentifier(const CAirport& airport)
{
    return airport.mFAAIdentifier.getLength() > 0 ? airport.mFAAIdentifier.getText()
                                                    : airport.mICAOIdentifier.getText();
}

// A copy of the last loaded airport with that first identifier.
CWorldObject* copyAirport(const char* identifier)
{
    if (!gNavDataManager || !identifier) return nullptr;
    const CAirport* found = nullptr;
    // The walk does not stop at a match, so a later airport replaces an earlier one. The
    // comparison is exact, including letter case.
    CAirportIter walk(gNavDataManager->GetAirports());
    while (const CAirport* airport = walk.next())
        if (std::strcmp(firstIdentifier(*airport), identifier) == 0) found = airport;
    return found ? found->Clone() : nullptr;
}

// The situation's time and lighting reach the airports; the lists' loads
// reach the scenery manager's traffic and the loading screen.
void connectSituation(SNavSituationHooks& hooks)
{
    // False means there is no situation, and out has then not been written.
    hooks.timeOfDay = [](CVRKTime& out) {
        if (!gSituation) return false;
        gSituation->GetTimeOfDay(out);
        return true;
    };
    // Without a situation the lighting state is reported as 1.
    hooks.lightingState = [] { return gSituation ? gSituation->GetDayPhase() : int32_t{1}; };
    hooks.showLoadingStep = [](const char* text) { callHook(gSituationHooks.updateProgress, text); };
    hooks.halfTileLoaded = [](int32_t column, int32_t row) {
        if (gSceneryManager) gSceneryManager->PopulateTraffic(column, row);
    };
    hooks.halfTileUnloaded = [](int32_t column, int32_t row) {
        if (gSceneryManager) gSceneryManager->RemoveTrafficInArea(column, row);
    };

    SSituationLightHooks& light = gSituationLightHooks;
    // The hooks receive plain world objects, so each airport hook casts first and ignores an
    // object that is not an airport.
    light.updateAirport = [](CWorldObject* object, int32_t) {
        if (auto* airport = dynamic_cast<CAirport*>(object)) airport->UpdateRunwayLighting();
    };
    light.airportIdentifier = [](const CWorldObject* object) -> const char* {
        const auto* airport = dynamic_cast<const CAirport*>(object);
        return airport ? firstIdentifier(*airport) : nullptr;
    };
    // The state pair of an airport is its pilot-controlled lighting: minutes and level.
    light.setAirportState = [](CWorldObject* object, int32_t minutes, int32_t level) {
        if (auto* airport = dynamic_cast<CAirport*>(object)) airport->SetPilotLighting(minutes, level);
    };

    SSceneryManagerHooks& scenery = gSceneryManagerHooks;
    // With no manager nothing counts as pending, so a caller waiting on this is not held up.
    scenery.navigationLoadsPending = [] { return gNavDataManager && gNavDataManager->GetPendingCount() > 0; };
    scenery.forgetHalfTile = [](int x, int z) {
        if (gNavDataManager) gNavDataManager->ForgetHalfTile(x, z);
    };
    scenery.copyAirport = &copyAirport;
    // This hook works on the service pointer it is handed, not on gNavDataManager, and does not
    // test it for null.
    gSituationHooks.completeNavigationLoads = [](void* service) { manager(service)->FlushPendingLoads(); };
}

// Clears the hooks that connectSituation set outside the navigation table; disconnect resets that
// table as a whole.
void disconnectSituation()
{
    SSituationLightHooks& light = gSituationLightHooks;
    light.updateAirport = nullptr;
    light.airportIdentifier = nullptr;
    light.setAirportState = nullptr;
    SSceneryManagerHooks& scenery = gSceneryManagerHooks;
    scenery.navigationLoadsPending = nullptr;
    scenery.forgetHalfTile = nullptr;
    scenery.copyAirport = nullptr;
    gSituationHooks.completeNavigationLoads = nullptr;
}

void connect()
{
    SNavSituationHooks& hooks = gNavSituationHooks;
    hooks.worldObjects = [] { return gSituation ? &gSituation->GetWorldObjects() : nullptr; };
    hooks.airports = [] { return gSituation ? &gSituation->GetAirportList() : nullptr; };
    // The hook takes ownership of the object: it goes to the situation or, when there is none, is
    // deleted here so that it does not leak. The airport hook below follows the same rule.
    hooks.addWorldObject = [](CWorldObject* object) {
        if (gSituation)
            gSituation->AddWorldObject(object);
        else
            delete object;
    };
    hooks.addAirport = [](CWorldObject* airport) {
        if (gSituation)
            gSituation->AddAirport(airport);
        else
            delete airport;
    };
    connectSituation(hooks);
    gGlobeHooks.navUpdateAround = &updateAround;
    gGroundAirportListHook = &situationGroundAirports;
    setTaxiwayAirportSource(&gDatabaseTaxiwayAirports);
}

void disconnect()
{
    // Assigning a fresh table resets every navigation hook at once, including those set by
    // connectSituation.
    gNavSituationHooks = SNavSituationHooks();
    disconnectSituation();
    // The globe and ground hooks are cleared only if they still hold this module's functions, so a
    // replacement installed since then survives.
    if (gGlobeHooks.navUpdateAround == &updateAround) gGlobeHooks.navUpdateAround = nullptr;
    if (gGroundAirportListHook == &situationGroundAirports) gGroundAirportListHook = nullptr;
    // The setter returns the source it replaces, which is how the current one is learned here. If
    // that was another source, it is put straight back.
    CTaxiwayAirportSource* previous = setTaxiwayAirportSource(nullptr);
    if (previous != &gDatabaseTaxiwayAirports) setTaxiwayAirportSource(previous);
}

}  // namespace

void installNavDataService()
{
    SSituationService& entry = gSituationServiceHooks[ESituationService::kNavigationData];
    entry.create = []() -> void* {
        auto* lists = new CNavDataManager;
        // The global is set before the hooks are connected, because several of them reach the
        // manager through it.
        gNavDataManager = lists;
        connect();
        return lists;
    };
    // A reset shuts the lists down but leaves the manager published and its hooks connected, so
    // the same object can be used again.
    entry.reset = [](void* service) { manager(service)->Shutdown(); };
    entry.destroy = [](void* service) {
        // The hooks go first, so that none can reach the manager while it is being deleted. The
        // global is cleared only if it still points to this service.
        disconnect();
        if (gNavDataManager == service) gNavDataManager = nullptr;
        delete manager(service);
    };
    // One half tile at most every quarter second of frame time.
    entry.update = [](void* service) { manager(service)->Update(false); };
}
