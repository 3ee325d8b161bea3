#pragma once
// One weather observation for the weather radar's tests and benchmark: an
// overcast layer at the base and one present-weather word, reported at the
// position.
#include <cstdint>
#include <cstring>

#include "sky/weather/weather.h"
#include "sky/weather/weather_observation.h"

namespace avionics_test {

inline void addObservation(CWeather& weather, const SPosition& at, float base, uint32_t presentWeather)
{
    auto* observation = new CWeatherObservation;
    std::strcpy(observation->status.stationId, "KAAA");
    observation->status.AddCloudLayer(5, base, 2000.0f, -1);
    observation->status.presentWeather[observation->status.presentWeatherCount++] = presentWeather;
    observation->position = at;
    observation->hasPosition = true;
    weather.observations.add(observation);
}

} // namespace avionics_test
