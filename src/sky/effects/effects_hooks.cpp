/*
 * Fills the hook tables of the model, part factory and vehicle light code with captureless
 * lambdas, which convert to plain function pointers. Those modules can then call the effects
 * without including their headers. Installation must come before the first call through a hook.
 */
#include "sky/effects/effects_hooks.h"

#include <new>

#include "foundation/math/vector.h"
#include "models/shared/model_hooks.h"
#include "scenery/objects/model_services.h"
#include "sim/vehicle/vehicle_lights.h"
#include "sky/effects/draw_last_list.h"
#include "sky/effects/environment_map.h"
#include "sky/particles/particle_pool.h"
#include "sky/shadows/shadow.h"
#include "sky/shadows/shadow_projector.h"

void installEffects()
{
    installParticleTypes();
    // The nothrow form gives null instead of throwing when memory runs out, so the factory's
    // caller has to expect null.
    gModelPartFactory.createShadow = []() -> CShadowInterface* { return new (std::nothrow) CShadow; };
    gModelHooks.environmentMapModel = [](int32_t* list) { EnvironmentMapModel(list); };
    // The models hand the ground plane's normal and a point on it.
    gModelHooks.drawModelShadow = [](int32_t* list, const SVector& normal, const SVector& point) {
        ProjectModelShadow(list, normal, point, 0);
    };
    gModelHooks.projectFacetShadow = [](const int32_t* facet, const int32_t* vertexList, const double light[3],
                                         const SVector& normal, const SVector& point) {
        // The hook passes the light as three plain doubles; they become a vector here.
        ProjectFacetShadow(facet, vertexList, SVector(light[0], light[1], light[2]), normal, point, 0, 0);
    };
    // Vehicle spot lights draw after the opaque scene.
    gVehicleLightSceneHooks.drawLast = [](void (*callback)(void*), void* argument) {
        gDrawLastList.Add(callback, argument);
    };
}
