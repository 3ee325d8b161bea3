/*
 * Registers callbacks that tie the add-on manager's life to the situation's. Create, start, reset
 * and destroy go through a service table entry, frame and load notices through separate hooks, and
 * each gets the manager back as an untyped pointer.
 */
#include "sim/dll_manager_service.h"

#include "scenery/cameras/dll_camera_services.h"
#include "scenery/objects/dll_object.h"
#include "shell/addons/dll_manager.h"
#include "shell/addons/dll_window.h"
#include "sim/situation_hooks.h"
#include "sim/situation_services.h"

namespace {

// Valid only for a pointer that createManager returned, since the cast checks nothing.
CDLLManager* manager(void* service) { return static_cast<CDLLManager*>(service); }

void* createManager()
{
    auto* made = new CDLLManager;
    gDLLManager = made;
    return made;
}

void destroyManager(void* service)
{
    // Add-ons unload while gDLLManager is still set and the manager is still whole.
    manager(service)->UnloadAll();
    // A global that by now points to another manager is left alone.
    if (gDLLManager == manager(service)) gDLLManager = nullptr;
    delete manager(service);
}

} // namespace

void installDLLManagerService()
{
    installDLLWindowMaker();
    installDLLObjectMaker();
    installDLLCameraServices();

    SSituationService& entry = gSituationServiceHooks[ESituationService::kDLLManager];
    entry.create = &createManager;
    entry.start = [](void* service) { manager(service)->ScanModules(); };
    entry.reset = [](void* service) { manager(service)->BroadcastSituationReset(); };
    entry.destroy = &destroyManager;

    gSituationHooks.addOnFrame = [](void* service, float seconds) { manager(service)->BroadcastFrame(seconds); };
    gSituationHooks.addOnSituationLoaded = [](void* service) { manager(service)->BroadcastSituationLoaded(); };
}
