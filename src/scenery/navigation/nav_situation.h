#pragma once
// What airports and the world navigation lists ask of the running situation
// and of its scenery manager. The situation installs these while it exists
// (sim/nav_data_service.h); an unset entry means "no such service" and its
// answer is given in brackets.
#include <cstdint>

#include "foundation/time/vrk_time.h"
#include "scenery/objects/world_object.h"

class CNavaid;

struct SNavSituationHooks {
    // The situation's world-object and airport lists [none].
    const CWorldObjectList* (*worldObjects)() = nullptr;
    const CWorldObjectList* (*airports)() = nullptr;
    // Enters a new world object, or an airport, into the situation's lists;
    // the situation owns it from then on [the object is deleted].
    void (*addWorldObject)(CWorldObject* object) = nullptr;
    void (*addAirport)(CWorldObject* airport) = nullptr;
    // Prepares a new world object for the scene before it is initialised [nothing].
    void (*prepareWorldObject)(CWorldObject* object) = nullptr;
    // The situation's current date and time; false without one [false].
    bool (*timeOfDay)(CVRKTime& out) = nullptr;
    // 1 in the fixed daylight state, else dusk or night [1].
    int32_t (*lightingState)() = nullptr;
    // The current step's frame time in seconds [gFrameTime / 65536].
    float (*frameSeconds)() = nullptr;
    // Shows the text as the current loading step [nothing].
    void (*showLoadingStep)(const char* text) = nullptr;
    // The scenery manager: the navigation data of a half tile was loaded, or
    // the half tile left the navigation window [nothing].
    void (*halfTileLoaded)(int32_t column, int32_t row) = nullptr;
    void (*halfTileUnloaded)(int32_t column, int32_t row) = nullptr;
    // A VOR near the viewer: the situation builds its navaid model object
    // from the copy (which it then owns), prepares and initialises it and
    // adds it to its world objects [the copy is deleted].
    void (*addVORModel)(CNavaid* copy) = nullptr;
};
extern SNavSituationHooks gNavSituationHooks;

// The hooks' answers with the defaults above.
bool navSituationTimeOfDay(CVRKTime& out);
int32_t navSituationLightingState();
// 1/65536 s.
int32_t navSituationFrameTime();
void navSituationAddAirport(CWorldObject* airport);
void navSituationAddVORModel(CNavaid* copy);
void navSituationHalfTileLoaded(int32_t column, int32_t row);
void navSituationHalfTileUnloaded(int32_t column, int32_t row);
void navSituationShowLoadingStep(const char* text);
