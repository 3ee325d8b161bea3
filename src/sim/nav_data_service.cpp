#include "sim/nav_data_service.h"

#include <vector>

#include "foundation/time/frame_time.h"
#include "globe/globe_draw_state.h"
#include "scenery/airports/airport.h"
#include "scenery/ground/ground_type_database.h"
#include "scenery/navigation/nav_data_manager.h"
#include "scenery/navigation/nav_situation.h"
#include "scenery/taxiways/taxiway_graph.h"
#include "sim/situation.h"
#include "sim/situation_services.h"

namespace {

CNavDataManager* manager(void* service) { return static_cast<CNavDataManager*>(service); }

// The situation's airports as the ground-type lookup asks them; rebuilt on
// every question, so it never holds an airport the situation deleted.
const std::vector<const CGroundSurfaceAirport*>* situationGroundAirports()
{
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
        CAirport airport(identifier, false);
        if (airport.GetKey().getLength() == 0) return false;
        out.position = airport.GetPosition();
        out.runways.clear();
        CRunwayIter runways(airport.GetRunways());
        while (CRunway* runway = runways.next())
            out.runways.push_back({runway->GetBaseEnd().position, runway->GetReciprocalEnd().position, runway->width});
        return true;
    }
};
CDatabaseTaxiwayAirports gDatabaseTaxiwayAirports;

void updateAround(const SPosition& position)
{
    if (gNavDataManager) gNavDataManager->UpdateAround(position);
}

void connect()
{
    SNavSituationHooks& hooks = gNavSituationHooks;
    hooks.worldObjects = [] { return gSituation ? &gSituation->GetWorldObjects() : nullptr; };
    hooks.airports = [] { return gSituation ? &gSituation->GetAirportList() : nullptr; };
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
    gGlobeHooks.navUpdateAround = &updateAround;
    gGroundAirportListHook = &situationGroundAirports;
    setTaxiwayAirportSource(&gDatabaseTaxiwayAirports);
}

void disconnect()
{
    gNavSituationHooks = SNavSituationHooks();
    if (gGlobeHooks.navUpdateAround == &updateAround) gGlobeHooks.navUpdateAround = nullptr;
    if (gGroundAirportListHook == &situationGroundAirports) gGroundAirportListHook = nullptr;
    CTaxiwayAirportSource* previous = setTaxiwayAirportSource(nullptr);
    if (previous != &gDatabaseTaxiwayAirports) setTaxiwayAirportSource(previous);
}

}  // namespace

void installNavDataService()
{
    SSituationService& entry = gSituationServiceHooks[ESituationService::kNavigationData];
    entry.create = []() -> void* {
        auto* lists = new CNavDataManager;
        gNavDataManager = lists;
        connect();
        return lists;
    };
    entry.reset = [](void* service) { manager(service)->Shutdown(); };
    entry.destroy = [](void* service) {
        disconnect();
        delete manager(service);
    };
}
