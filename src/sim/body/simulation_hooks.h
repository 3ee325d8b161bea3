#pragma once
// What a simulated object asks of the services around it while it steps: the
// situation's ray query ("pick"), the ground type under a position, and its
// weather data from the global weather. The owners install their functions;
// installSimulatedObjects fills the entries still unset with the stand-ins
// below, which work on the globe and the ground-type database alone.
#include <cstdint>

#include "foundation/geodesy/position.h"
#include "foundation/math/vector.h"

class CObjectWeatherBase;
class CWorldObject;

// Masks of a pick: terrain, ordinary objects, solid objects (gestalt 0x800).
inline constexpr int32_t kPickTerrain = 0x1;
inline constexpr int32_t kPickObjects = 0x2;
inline constexpr int32_t kPickSolidObjects = 0x4;

// The answer of a pick.
struct SPickHit {
    static constexpr double kNoHit = 1.1;
    double fraction = kNoHit;  // 0..1 along the segment
    SVector normal;            // of the surface hit, inertial axes
    double groundHeight = 0.0; // altitude of the point hit, feet
    int32_t terrain = 0;       // the surface hit is the terrain
    CWorldObject* object = nullptr;
};

struct SSimulationHooks {
    // The segment from `from` to `to` against what the mask names, leaving
    // out `ignore`; 1 when something was hit, and the hit in `hit`.
    int (*pick)(const SPosition& from, const SPosition& to, int32_t mask, SPickHit& hit, CWorldObject* ignore,
        int useNearList) = nullptr;
    // The ground-type index (0..13) of the terrain at a position, -1 unknown.
    int32_t (*groundTypeAt)(const SPosition& position) = nullptr;
    // New weather data for an object at a position (null when there is none),
    // and its leave from the global weather before its owner deletes it.
    CObjectWeatherBase* (*createWeatherData)(const SPosition& position) = nullptr;
    void (*removeWeatherData)(CObjectWeatherBase* data) = nullptr;
    // The global weather prepares the data for a position.
    void (*prepareWeatherData)(CObjectWeatherBase* data, const SPosition& position) = nullptr;
};
extern SSimulationHooks gSimulationHooks;

// The stand-ins: a terrain-only pick through the globe (no globe: no hit),
// the ground-type database's answer (-1 without one), and standard-day weather
// data of the object's own with no wind (where no global weather exists).
int defaultPick(const SPosition& from, const SPosition& to, int32_t mask, SPickHit& hit, CWorldObject* ignore,
    int useNearList);
int32_t defaultGroundTypeAt(const SPosition& position);
CObjectWeatherBase* defaultCreateWeatherData(const SPosition& position);

// The globe's ray test of the terrain: 1 and the hit when the segment meets it.
int pickTerrain(const SPosition& from, const SPosition& to, SPickHit& hit);

// Registers the factory's creators of simulated objects ('wobj'/'comp'),
// collision-debug objects ('wobj'/'cldb'), animated objects ('anim'), airport
// beacons ('becn') and windsocks ('wdsk'), fills the unset entries of
// gSimulationHooks with the stand-ins and gives the status overlay the
// simulation counts of simulated objects. The situation calls it at creation.
void installSimulatedObjects();
