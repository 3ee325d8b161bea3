/*
 * Forwards questions and events from the navigation code through one shared table of function
 * pointers, testing each pointer at the call so that a table with no situation behind it still
 * gives a fixed answer or frees the object handed in.
 */
#include "scenery/navigation/nav_situation.h"

#include <cmath>

#include "foundation/time/frame_time.h"
#include "scenery/navigation/navaid.h"

SNavSituationHooks gNavSituationHooks;

bool navSituationTimeOfDay(CVRKTime& out)
{
    // The short-circuit leaves out untouched when no hook is set, so read it only after a true
    // result.
    return gNavSituationHooks.timeOfDay && gNavSituationHooks.timeOfDay(out);
}

int32_t navSituationLightingState()
{
    return gNavSituationHooks.lightingState ? gNavSituationHooks.lightingState() : 1;
}

int32_t navSituationFrameTime()
{
    if (!gNavSituationHooks.frameSeconds) return gFrameTime;
    // Seconds become 1/65536 s by truncation: 0.02 s gives 1310.72, returned as 1310.
    return static_cast<int32_t>(gNavSituationHooks.frameSeconds() * 65536.0f);
}

void navSituationAddAirport(CWorldObject* airport)
{
    if (gNavSituationHooks.addAirport)
        gNavSituationHooks.addAirport(airport);
    else
        delete airport;
}

void navSituationAddVORModel(CNavaid* copy)
{
    if (gNavSituationHooks.addVORModel)
        gNavSituationHooks.addVORModel(copy);
    else
        delete copy;
}

void navSituationHalfTileLoaded(int32_t column, int32_t row)
{
    if (gNavSituationHooks.halfTileLoaded) gNavSituationHooks.halfTileLoaded(column, row);
}

void navSituationHalfTileUnloaded(int32_t column, int32_t row)
{
    if (gNavSituationHooks.halfTileUnloaded) gNavSituationHooks.halfTileUnloaded(column, row);
}

void navSituationShowLoadingStep(const char* text)
{
    if (gNavSituationHooks.showLoadingStep) gNavSituationHooks.showLoadingStep(text);
}
