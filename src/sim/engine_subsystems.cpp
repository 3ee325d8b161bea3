#include "sim/engine_subsystems.h"

#include "scenery/cameras/camera_manager.h"
#include "shell/startup/engine_startup.h"
#include "shell/events/event_manager.h"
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
    // Flight events shown on the screen (camera names, warnings) are the
    // status overlay's timed message.
    gShowEventText = &showTimedMessage;
}
