#pragma once
// What the situation's time, lighting and fog code asks of the subsystems
// around it: the sky, the scene weather (the situation's kSceneWeather
// service object), the sound player and the airports. An unset hook stands
// for a subsystem that is not there (the answer given in brackets). The
// operations themselves are CSituation's (situation_time.cpp).
#include <cstdint>

#include "foundation/geodesy/position.h"

class CWorldObject;

struct SSituationLightHooks {
    // The sky takes the Julian date of the situation's time (UTC) and
    // recomputes sun, moon and stars [nothing].
    void (*skySetJulianDate)(double julianDate) = nullptr;
    // The scene weather: whether an overcast layer lies above the viewer
    // [false], and its cloud proximity value, 0 without an overcast layer
    // within 500 ft below the viewer [0].
    bool (*overcastAbove)(void* sceneWeather) = nullptr;
    double (*cloudProximity)(void* sceneWeather) = nullptr;
    // The sound player exists and is ready [false]; plays a sound file at a
    // point with a level and two values [nothing].
    bool (*soundReady)() = nullptr;
    void (*playSound)(const char* name, const SPosition& at, double level, double value, int32_t kind) = nullptr;
    // An airport updates its lights and state for the light state [nothing];
    // its first identifier [none]; it takes a state pair [nothing].
    void (*updateAirport)(CWorldObject* airport, int32_t lightState) = nullptr;
    const char* (*airportIdentifier)(const CWorldObject* airport) = nullptr;
    void (*setAirportState)(CWorldObject* airport, int32_t a, int32_t b) = nullptr;
};
extern SSituationLightHooks gSituationLightHooks;

// Light nearer the horizon than 20 degrees is raised to this pitch (radians).
inline constexpr double kMinimumLightPitch = 0.3490658503888889;
// Thunder is heard up to 20 nautical miles, in feet.
inline constexpr double kThunderRange = 6076.0 * 20.0;
