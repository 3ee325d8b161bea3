// The terrain half of the stand-in pick: its own file, because the globe's
// ray record and the world objects' share a name and cannot meet in one unit.
#include "sim/body/simulation_hooks.h"

#include "globe/globe.h"
#include "globe/ground_util.h"

int pickTerrain(const SPosition& from, const SPosition& to, SPickHit& hit)
{
    if (!gGlobe) return 0;
    SGroundRay ray;
    ray.start = from;
    ray.end = to;
    if (!gGlobe->IntersectSegment(from, to, ray) || !ray.hit) return 0;
    hit.fraction = ray.hitFraction;
    hit.normal = ray.hitNormal;
    hit.groundHeight = ray.hitPosition.altitude;
    hit.terrain = 1;
    hit.object = nullptr;
    return 1;
}
