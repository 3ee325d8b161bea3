/*
 * Answers ground questions from world objects, navaids and screen picking with the current globe.
 * Installing fills the function pointers; each function checks gGlobe itself, so the order of
 * creating the globe and installing does not matter.
 */
#include "scenery/objects/globe_query_hooks.h"

#include "globe/globe.h"
#include "scenery/ground/ground_type.h"
#include "scenery/navigation/navaid.h"
#include "scenery/objects/world_globals.h"

namespace {

double groundElevation(const SPosition& position, bool loadedOnly)
{
    // Without a globe the ground is at 0.0.
    return gGlobe ? gGlobe->GetElevation(position, loadedOnly) : 0.0;
}

double navaidElevation(const SPosition& position) { return groundElevation(position, false); }

// World objects relocate when the globe reports either limit.
bool pastLatitudeLimit(const SPosition& position)
{
    return gGlobe && (gGlobe->IsNearNorthLimit(position) || gGlobe->IsNearSouthLimit(position));
}

void clampLatitude(SPosition& position)
{
    // Leaves the position unchanged when there is no globe.
    if (gGlobe) gGlobe->ClampLatitude(position);
}

bool pickGround(int32_t screenX, int32_t screenY, SPosition& position)
{
    return gGlobe && gGlobe->PickGroundPoint(screenX, screenY, position);
}

}  // namespace

void installGlobeQueryHooks()
{
    gWorldGlobeHooks.getElevation = groundElevation;
    gWorldGlobeHooks.isPastLatitudeLimit = pastLatitudeLimit;
    gWorldGlobeHooks.clampLatitude = clampLatitude;
    setNavaidGroundElevationHook(navaidElevation);
    gGroundPickHook = pickGround;
}

// Takes out only the functions installed here, so a replacement set later by other code survives.
void removeGlobeQueryHooks()
{
    if (gWorldGlobeHooks.getElevation == groundElevation) gWorldGlobeHooks.getElevation = nullptr;
    if (gWorldGlobeHooks.isPastLatitudeLimit == pastLatitudeLimit) gWorldGlobeHooks.isPastLatitudeLimit = nullptr;
    if (gWorldGlobeHooks.clampLatitude == clampLatitude) gWorldGlobeHooks.clampLatitude = nullptr;
    // This setter returns the old hook, so the hook is swapped out to see it and put back if it
    // belongs to someone else.
    NavaidGroundElevationHook previous = setNavaidGroundElevationHook(nullptr);
    if (previous != navaidElevation) setNavaidGroundElevationHook(previous);
    if (gGroundPickHook == pickGround) gGroundPickHook = nullptr;
}
