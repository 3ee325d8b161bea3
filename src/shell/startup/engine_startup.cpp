/*
 * Runs start and stop as two fixed lists of steps, some called directly and some through hooks
 * that other code sets beforehand. The managers are made near the start and deleted near the end,
 * so the steps between find them in place. Neither list catches exceptions: a step that throws
 * ends its list there.
 */
#include "shell/startup/engine_startup.h"

#include "foundation/time/deferred_task.h"
#include "foundation/archives/keg_manager.h"
#include "foundation/objects/sender.h"
#include "foundation/streams/tag.h"
#include "render/draw2d/engine_2d.h"
#include "render/video/engine_timer.h"
#include "render/input/joystick.h"
#include "render/video/processor.h"
#include "render/images/texture_cache.h"
#include "render/pipeline/view_transform.h"
#include "shell/controls/control_event_manager.h"
#include "shell/controls/controls.h"
#include "shell/startup/global_fonts.h"
#include "shell/startup/settings.h"

#include <cstdio>

SEngineStartupHooks gEngineStartupHooks;

namespace {

void run(const std::function<void()>& step)
{
    // Calling an empty std::function throws std::bad_function_call, hence the test.
    if (step) step();
}

// Announces on the engine channel that a long operation is running, so that
// a splash or progress display can keep itself alive.
void idle(int times = 1)
{
    for (int i = 0; i < times; ++i) gEngineSender.send('idle', 'engn', 0);
}

}  // namespace

void initEngine()
{
    run(gEngineStartupHooks.openRoamingLog);
    run(gEngineStartupHooks.createEventManager);
    // A manager that already exists is kept.
    if (!gDeferredTaskManager) gDeferredTaskManager = new CDeferredTaskManager();
    if (!gMasterControlList) gMasterControlList = new CMasterControlList();
    if (!gControlEventManager) gControlEventManager = new CControlEventManager();
    idle(3);
    buildSinCosTables();
    idle(2);
    init2D();
    idle();
    run(gEngineStartupHooks.readSavedCameras);
    idle();
    createTextureCache();
    idle(2);
    loadGlobalFonts();
    idle();
    openDirectInput();
    idle(2);
    run(gEngineStartupHooks.createSituation);
    idle();
    initProcessorInfo();
    idle();
    loadSettings();
    idle(2);
}

void closeEngine()
{
    // Saved before anything is torn down, so the values still come from a complete engine.
    saveSettings();
    run(gEngineStartupHooks.destroySituation);
    endTimer();
    closeDirectInput();
    close2D();
    run(gEngineStartupHooks.writeSavedCameras);
    destroyTextureCache();
    freeGlobalFonts();
    run(gEngineStartupHooks.releaseSound);
    // initEngine does not make this one itself, so it may be null; it goes through its own
    // release, not delete.
    if (gKegManager) gKegManager->release();
    delete gMasterControlList;
    // Cleared so that a test of the pointer, like the one in initEngine, does not take a freed
    // manager for a live one.
    gMasterControlList = nullptr;
    delete gControlEventManager;
    gControlEventManager = nullptr;
    delete gDeferredTaskManager;
    gDeferredTaskManager = nullptr;
    run(gEngineStartupHooks.deleteEventManager);
    std::printf("Engine shut down.\n");
    run(gEngineStartupHooks.closeRoamingLog);
}
