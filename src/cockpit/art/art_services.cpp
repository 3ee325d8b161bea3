/*
 * Registers how the situation creates and destroys the two gauge art caches, and where click areas
 * look up their pictures. Nothing is built here: the hooks run later, when they are called.
 */
#include "cockpit/art/art_services.h"

#include "cockpit/art/needle_manager.h"
#include "cockpit/art/packed_bitmap_manager.h"
#include "sim/situation_services.h"
#include "sim/windows/click_area.h"

void installArtCaches()
{
    SSituationService& needles = gSituationServiceHooks[ESituationService::kNeedleManager];
    needles.create = []() -> void* {
        auto* manager = new CNeedleManager;
        gNeedleManager = manager;
        return manager;
    };
    // The manager's destructor clears the global when it is the published one.
    needles.destroy = [](void* service) { delete static_cast<CNeedleManager*>(service); };

    SSituationService& bitmaps = gSituationServiceHooks[ESituationService::kBitmapManager];
    bitmaps.create = []() -> void* {
        auto* manager = new CPackedBitmapManager;
        gPackedBitmapManager = manager;
        return manager;
    };
    bitmaps.destroy = [](void* service) { delete static_cast<CPackedBitmapManager*>(service); };

    // The global is read at each lookup, not captured now, so a call made before the manager
    // exists or after it is gone yields null.
    setClickAreaBitmapSets([](const char* name) -> CPackedBitmapSet* {
        return gPackedBitmapManager ? gPackedBitmapManager->GetBitmapSet(name) : nullptr;
    });
}
