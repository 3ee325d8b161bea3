/*
 * Joins a globe to the situation that owns it, through callbacks in both directions. The situation
 * creates, resets and destroys the globe by way of an untyped service pointer, which globe() casts
 * back, so these callbacks must be given a pointer that createGlobe returned. The globe in turn
 * asks for the camera position, light and frame time. Those callbacks look up the camera object
 * and situation at each call and cope with a null one, so installing does not need either to
 * exist.
 */
#include "sim/globe_service.h"

#include <algorithm>
#include <cstdio>

#include "foundation/errors/vrk_exception.h"
#include "foundation/time/frame_time.h"
#include "globe/dll_globe_services.h"
#include "globe/globe.h"
#include "scenery/overlays/road_overlay.h"
#include "globe/globe_draw_state.h"
#include "scenery/objects/globe_display_hooks.h"
#include "scenery/objects/globe_query_hooks.h"
#include "scenery/objects/world_globals.h"
#include "scenery/objects/world_object.h"
#include "sim/situation.h"
#include "sim/situation_hooks.h"
#include "sim/situation_services.h"
#include "sim/status_overlay.h"

namespace {

CGlobe* globe(void* service) { return static_cast<CGlobe*>(service); }

// The display flags that loading clears and the end of loading sets again.
constexpr int32_t kDisplayFlags[] = {0x1, 0x2, 0x4, 0x20};

void* createGlobe()
{
    try {
        auto* made = new CGlobe;
        // Reached once the constructor has succeeded; if it throws, nothing is published and no
        // hooks are installed.
        gGlobe = made;
        installGlobeDisplayHooks();
        installGlobeQueryHooks();
        return made;
    } catch (const VRK_WinException& error) {
        // A data folder without the globe's databases runs without a globe.
        std::fprintf(stderr, "%s\n", error.getMessage());
        return nullptr;
    }
}

void destroyGlobe(void* service)
{
    // A globe that is no longer the published one must not take down the hooks of its successor.
    // The hooks and pointer go before the delete, so nothing finds a dying globe through them.
    if (gGlobe == globe(service)) {
        removeGlobeQueryHooks();
        removeGlobeDisplayHooks();
        gGlobe = nullptr;
    }
    delete globe(service);
}

bool cameraPosition(SPosition& out)
{
    if (!gCameraObject) return false;
    out = gCameraObject->GetPosition();
    return true;
}

// A half tile that failed to load: the message goes to the log and, for a
// few seconds, onto the view.
void reportGlobeError(const char* message)
{
    std::fprintf(stderr, "%s\n", message);
    // Time is in units of 1/65536 second, so this is five seconds.
    showTimedMessage(message, 5 * 65536);
}

} // namespace

void installGlobeService()
{
    installDLLGlobeServices();
    SSituationService& entry = gSituationServiceHooks[ESituationService::kGlobe];
    entry.create = &createGlobe;
    entry.start = [](void* service) {
        for (int32_t bits : kDisplayFlags) globe(service)->ClearFlags(bits);
    };
    entry.reset = [](void* service) { globe(service)->Reset(); };
    entry.destroy = &destroyGlobe;

    gSituationHooks.clearDisplayList = &clearGlobeDisplayList;
    gSituationHooks.setGlobeFlags = [](void* service, int32_t bits) { globe(service)->SetFlags(bits); };
    gSituationHooks.getViewerPosition = [](void* service, SPosition& position) {
        globe(service)->GetViewerPosition(position);
        return true;
    };
    gSituationHooks.getLoadWindow = [](void* service, int32_t& firstX, int32_t& lastX, int32_t& firstZ,
                                       int32_t& lastZ) {
        SPosition viewer;
        globe(service)->GetViewerPosition(viewer);
        const int radius = globe(service)->GetLoadedRadius();
        // A viewer on tile 10 with radius 2 gets first 8 and last 12 on that axis.
        firstX = CGlobe::GroundTileIndexX(viewer) - radius;
        lastX = CGlobe::GroundTileIndexX(viewer) + radius;
        firstZ = CGlobe::GroundTileIndexZ(viewer) - radius;
        lastZ = CGlobe::GroundTileIndexZ(viewer) + radius;
    };
    // The tiles are paged in around the camera object, else around the
    // viewer the globe has.
    gSituationHooks.loadGlobeTiles = [](void* service) {
        SPosition around;
        if (!cameraPosition(around)) globe(service)->GetViewerPosition(around);
        globe(service)->SetViewerPosition(around);
    };

    gGlobeHooks.cameraPosition = &cameraPosition;
    gGlobeHooks.lightValue = [] { return gSituation ? static_cast<double>(gSituation->GetAmbientLevel()) : 1.0; };
    gGlobeHooks.frameTime = [] {
        if (!gSituation) return gFrameTime;
        // The result stays between one unit and a quarter second: 1/60 s gives 1092, a frame time
        // of 0 gives 1, and half a second is cut to 16384.
        return static_cast<int32_t>(std::clamp(gSituation->GetFrameSeconds() * 65536.0, 1.0, 16384.0));
    };
    // The display list's object items carry their world object.
    gGlobeHooks.isUserVehicle = [](void* context) {
        const CWorldObject* user = gSituation ? gSituation->FindControlled() : nullptr;
        // With multiple inheritance a base pointer may differ from the address of the whole
        // object, which dynamic_cast to void yields, so either address is accepted.
        return user && context && (context == static_cast<const void*>(user) || context == dynamic_cast<const void*>(user));
    };
    gGlobeHooks.reportError = &reportGlobeError;
    gGlobeHooks.resetNearbyLists = [] {
        if (gSituation) gSituation->ResetNearObjects();
    };
    installOverlayManager();
}
