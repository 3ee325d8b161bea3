/*
 * Supplies fallback services for simulated objects and connects their types to the object factory
 * and the status overlay. Requests go through the pointers in gSimulationHooks, which start out
 * null, so an owner or installSimulatedObjects must set an entry before anything calls through it.
 */
#include "sim/body/simulation_hooks.h"

#include <new>

#include "foundation/objects/type_registry.h"
#include "scenery/ground/ground_type_database.h"
#include "sim/body/collision_debug.h"
#include "sim/body/object_weather_base.h"
#include "sim/body/simulated_object.h"
#include "sim/objects/airport_beacon.h"
#include "sim/objects/animated_object.h"
#include "sim/status_overlay.h"

SSimulationHooks gSimulationHooks;

int defaultPick(const SPosition& from, const SPosition& to, int32_t mask, SPickHit& hit, CWorldObject*, int)
{
    if (!(mask & kPickTerrain)) return 0;
    return pickTerrain(from, to, hit);
}

int32_t defaultGroundTypeAt(const SPosition& position)
{
    return gGroundTypeDatabase ? gGroundTypeDatabase->GetGroundType(position) : -1;
}

CObjectWeatherBase* defaultCreateWeatherData(const SPosition& position)
{
    return new (std::nothrow) CStandardDayWeather(position);
}

namespace {

bool simulationCounts(CWorldObject* object, double& seconds, int32_t& steps)
{
    // The cast doubles as the type test: for null or another kind of world object it fails, and
    // seconds and steps keep the caller's values.
    auto* simulated = dynamic_cast<CSimulatedObject*>(object);
    if (!simulated) return false;
    seconds = simulated->GetTimeStep();
    steps = simulated->GetSubstepCount();
    return true;
}

} // namespace

void installSimulatedObjects()
{
    setTypeCreator('wobj', 'comp', []() -> CStreamableObject* { return new (std::nothrow) CSimulatedObject; });
    setTypeCreator('wobj', 'cldb', []() -> CStreamableObject* { return new (std::nothrow) CCollisionDebug; });
    registerAnimatedObjectType();
    registerAirportObjectTypes();
    if (!gSimulationHooks.pick) gSimulationHooks.pick = &defaultPick;
    if (!gSimulationHooks.groundTypeAt) gSimulationHooks.groundTypeAt = &defaultGroundTypeAt;
    if (!gSimulationHooks.createWeatherData) gSimulationHooks.createWeatherData = &defaultCreateWeatherData;
    if (!gStatusOverlayHooks.getSimulationCounts) gStatusOverlayHooks.getSimulationCounts = &simulationCounts;
}
