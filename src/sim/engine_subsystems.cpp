#include "sim/engine_subsystems.h"

#include "scenery/camera_manager.h"
#include "shell/engine_startup.h"
#include "shell/event_manager.h"
#include "sim/situation.h"
#include "sim/status_overlay.h"

void installEngineSubsystems()
{
    gEngineStartupHooks.createEventManager = createEventManager;
    gEngineStartupHooks.deleteEventManager = deleteEventManager;
    gEngineStartupHooks.readSavedCameras = readSavedCameras;
    gEngineStartupHooks.writeSavedCameras = writeSavedCameras;
    gEngineStartupHooks.createSituation = CreateSituation;
    gEngineStartupHooks.destroySituation = DestroySituation;
    installCameraMessages();
}
