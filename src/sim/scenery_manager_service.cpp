/*
 * Ties the scenery manager to the situation, the globe and the archives by filling their hook
 * tables with small functions. The service table entry makes, starts, resets and destroys the
 * manager and keeps gSceneryManager pointing at the live one. In the other direction the manager
 * reaches the object lists of gSituation through its own hooks. Installing only stores functions:
 * the globals are looked up when a hook runs, so either may be null at that moment.
 */
#include "sim/scenery_manager_service.h"

#include <string>

#include "foundation/archives/flight_keg.h"
#include "foundation/archives/keg_file_stream.h"
#include "foundation/errors/vrk_exception.h"
#include "globe/globe_draw_state.h"
#include "scenery/objects/scenery_file.h"
#include "scenery/objects/scenery_manager.h"
#include "sim/situation.h"
#include "sim/situation_hooks.h"
#include "sim/situation_services.h"

namespace {

CSceneryManager* manager(void* service) { return static_cast<CSceneryManager*>(service); }

const CWorldObjectList* worldObjects() { return gSituation ? &gSituation->GetWorldObjects() : nullptr; }
const CWorldObjectList* airports() { return gSituation ? &gSituation->GetAirportList() : nullptr; }

void addWorldObject(CWorldObject* object)
{
    // Ownership passes on with the call: with no situation to take the object it is deleted here,
    // so a caller must not count on it afterwards.
    if (gSituation)
        gSituation->AddWorldObject(object);
    else
        delete object;
}

void removeWorldObject(CWorldObject* object, bool deleteObject)
{
    // RemoveWorldObject deletes only objects that it finds registered, so one that the situation
    // does not list has to be deleted here.
    if (gSituation && gSituation->ContainsWorldObject(object))
        gSituation->RemoveWorldObject(object, deleteObject);
    else if (deleteObject)
        delete object;
}

// A SCENERY\*.SCF description: read whole or not at all.
void loadSceneryDescription(CFlightKeg& keg, const char* name)
{
    if (!gSceneryManager) return;
    CKegFileStream stream("", name, "rb", 'none', true, kTextStream);
    if (!stream.IsOpen()) return;
    auto* area = new CSceneryFile(&keg, name);
    try {
        // Until AddSceneryFile the area belongs to this function, so a failed read deletes it,
        // reports the file by name and returns normally.
        area->ReadObject(stream, true);
    } catch (const VRK_BasicException& error) {
        delete area;
        const std::string message = std::string("Scenery description ") + name + " is damaged: " + error.getMessage();
        reportSceneryError(message.c_str());
        return;
    }
    gSceneryManager->AddSceneryFile(area);
}

} // namespace

void installSceneryManagerService()
{
    SSituationService& entry = gSituationServiceHooks[ESituationService::kSceneryManager];
    entry.create = []() -> void* {
        // Published at creation, ahead of start, because loadSceneryDescription drops a
        // description while this pointer is null.
        gSceneryManager = new CSceneryManager;
        return gSceneryManager;
    };
    entry.start = [](void* service) {
        gFlightKeg.loadSceneryFiles();
        manager(service)->LoadTraffic();
    };
    entry.reset = [](void* service) { manager(service)->Clear(); };
    entry.destroy = [](void* service) {
        // Cleared before the delete, so that a hook running meanwhile finds null, and only if it
        // still names this manager, so that a newer one stays published.
        if (gSceneryManager == service) gSceneryManager = nullptr;
        delete manager(service);
    };

    gSceneryManagerHooks.worldObjects = &worldObjects;
    gSceneryManagerHooks.airports = &airports;
    gSceneryManagerHooks.addWorldObject = &addWorldObject;
    gSceneryManagerHooks.removeWorldObject = &removeWorldObject;

    gSceneryFileHooks.hasSceneryManager = [] { return gSceneryManager != nullptr; };
    gSceneryFileHooks.loadSceneryFile = &loadSceneryDescription;

    // The situation's loads: the scenery around a user's vehicle read from a
    // situation file, and around the globe's viewer.
    gSituationHooks.loadSceneryAround = [](void* service, const SPosition& position) {
        manager(service)->UpdateSceneryFiles(position);
    };
    // Restarting a loaded situation stops the traffic when dynamic scenery is off.
    gSituationHooks.restartScenery = [](void* service) { manager(service)->StopTrafficIfDisabled(); };

    // The situation's destructor destroys the manager before the globe, so the globe's hooks test
    // the pointer on each call.
    gGlobeHooks.sceneryLoadHalfTile = [](int hx, int hz, const char* folder) {
        if (gSceneryManager) gSceneryManager->LoadAreaScenery(folder, hx, hz);
    };
    gGlobeHooks.sceneryUnloadHalfTile = [](int hx, int hz) {
        if (gSceneryManager) gSceneryManager->UnloadArea(hx, hz);
    };
    gGlobeHooks.sceneryHalfTileLoaded = [](int hx, int hz) {
        if (gSceneryManager) gSceneryManager->SnapAreaToGround(hx, hz);
    };
    gGlobeHooks.sceneryHalfTileSaved = [](int hx, int hz) {
        if (gSceneryManager) gSceneryManager->SaveArea(hx, hz);
    };
    gGlobeHooks.sceneryViewerMoved = [](const SPosition& viewer) {
        if (gSceneryManager) gSceneryManager->UpdateSceneryFiles(viewer);
    };
    gGlobeHooks.sceneryHalfTilesToLoad = [](int count) {
        if (gSceneryManager) gSceneryManager->SetTrafficDivisor(count);
    };
}
