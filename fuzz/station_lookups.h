#pragma once
// The station database targets open the database of the current folder's
// "metar" or "data" files and look every key up; a corrupt file may only
// raise the engine's exception.
#include "foundation/errors/vrk_exception.h"
#include "sky/weather/weather_station_database.h"

inline void lookUpEveryStation()
{
    try {
        CWeatherStationDatabase database(0);
        CWeatherStationKeyIter walk(database.GetKeys());
        while (const CWeatherStationKey* key = walk.next()) {
            CWeatherStationEntry entry;
            database.Lookup(key->identifier, entry);
        }
    } catch (const VRK_BasicException&) {
        // Reported, not read past.
    }
}
