/*
 * Makes and deletes the moving map for the situation's service table. An exception of the
 * program's own base type during construction is caught here, so the table's caller gets a null
 * service instead.
 */
#include "sim/map/map_viewer_service.h"

#include <cstdio>

#include "foundation/errors/vrk_exception.h"
#include "sim/map/map_viewer.h"
#include "sim/situation_services.h"

void installMapViewerService()
{
    SSituationService& entry = gSituationServiceHooks[ESituationService::kMapViewer];
    entry.create = []() -> void* {
        try {
            return new CMapViewer;
        } catch (const VRK_BasicException& error) {
            std::fprintf(stderr, "No moving map: %s\n", error.getMessage());
            return nullptr;
        }
    };
    // The cast back to CMapViewer must match the type that create turned into a void pointer.
    entry.destroy = [](void* service) { delete static_cast<CMapViewer*>(service); };
}
