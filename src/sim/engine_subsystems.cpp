#include "sim/engine_subsystems.h"

#include "foundation/geodesy/lat_lon_origin.h"
#include "render/pipeline/matrix_stack.h"
#include "render/pipeline/view_transform.h"
#include "scenery/cameras/camera_manager.h"
#include "shell/startup/engine_startup.h"
#include "shell/events/event_manager.h"
#include "sim/situation.h"
#include "sim/status_overlay.h"
#include "sim/windows/situation_ui.h"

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
    // Placing the eye at a position moves the renderer's drawing frame
    // there: models drawn at their positions and vertices set from them.
    gSetViewPositionHook = &placeFrameEye;
    gSetVertexHook = &setVertexAt;
    // The situation's windows, mouse, overlay, keys and settings.
    installSituationUi();
}
