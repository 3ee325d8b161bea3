/*
 * Adapts CWeather to hook tables whose functions take an opaque service pointer or a
 * CObjectWeatherBase. installWeatherHooks fills the tables, and has to run before a weather or an
 * object's weather data is created through them. From then on the adapters share gWeather:
 * createWeather sets it, the object hooks act through it and destroyWeather clears it. Object
 * hooks that find no global weather fall back or do nothing.
 */
#include "sky/weather/weather_hooks.h"

#include <new>

#include "sim/body/simulation_hooks.h"
#include "sim/situation_hooks.h"
#include "sim/situation_services.h"
#include "sim/vehicle/vehicle.h"
#include "sky/weather/object_weather_data.h"
#include "sky/weather/weather.h"

namespace {

CWeather* weatherOf(void* service) { return static_cast<CWeather*>(service); }

// Publishes only a weather that was really allocated; when memory runs out it returns null and
// gWeather keeps its previous value.
void* createWeather()
{
    CWeather* weather = new (std::nothrow) CWeather;
    if (weather) gWeather = weather;
    return weather;
}

void destroyWeather(void* service)
{
    // Destroying a weather that is not the current global one leaves gWeather alone. The pointer
    // is cleared before the delete so that it does not dangle.
    if (gWeather == service) gWeather = nullptr;
    delete weatherOf(service);
}

// Without a global weather (a world that has none) an object keeps the
// standard day of its own.
CObjectWeatherBase* createWeatherData(const SPosition& position)
{
    if (!gWeather) return defaultCreateWeatherData(position);
    return new (std::nothrow) CObjectWeatherData(position);
}

void removeWeatherData(CObjectWeatherBase* data)
{
    // The cast gives null for a null pointer and for weather data of another class, and both are
    // skipped.
    auto* weatherData = dynamic_cast<CObjectWeatherData*>(data);
    if (weatherData && gWeather) gWeather->RemoveObjectWeatherData(weatherData);
}

void prepareWeatherData(CObjectWeatherBase* data, const SPosition& position)
{
    auto* weatherData = dynamic_cast<CObjectWeatherData*>(data);
    if (weatherData && gWeather) gWeather->MoveObjectWeatherData(position, weatherData);
}

// What a vehicle's icing check reads of the weather at its place: the cloud
// layers (their coverage is the layer type) and the falling precipitation
// with its intensity.
bool icingWeatherAt(CObjectWeatherBase* data, const SPosition& position, SIcingWeather& weather)
{
    auto* weatherData = dynamic_cast<CObjectWeatherData*>(data);
    // On false the caller's weather is left untouched.
    if (!weatherData || !gWeather) return false;
    CWeatherStatus status = weatherData->GetWeatherStatus(position);
    weather.precipitation = status.GetPrecipitationType();
    weather.subKind = status.GetPrecipitationIntensity();
    // Clearing first keeps layers from piling up when the caller reuses the struct. A layer not in
    // use is still passed on, with its flag false.
    weather.layers.clear();
    for (int i = 0; i < status.GetCloudLayerCount(); ++i) {
        const SCloudLayer& layer = status.cloudLayers[i];
        weather.layers.push_back({layer.coverage, layer.base, layer.thickness, layer.inUse != 0});
    }
    return true;
}

} // namespace

void installWeatherHooks()
{
    SSituationService& service = gSituationServiceHooks[ESituationService::kWeather];
    service.create = &createWeather;
    service.destroy = &destroyWeather;
    gSituationHooks.advanceWeather = [](void* weather, float seconds) { weatherOf(weather)->UpdateAllTimers(seconds); };
    gSituationHooks.refreshWeather = [](void* weather) { weatherOf(weather)->InvalidateAll(); };
    gSituationHooks.loadObservation = [](void* weather, const char* name) { weatherOf(weather)->LoadWeatherFile(name); };
    gSituationHooks.weatherObject = [](void* weather) -> CStreamableObject* { return weatherOf(weather); };
    gSimulationHooks.createWeatherData = &createWeatherData;
    gSimulationHooks.removeWeatherData = &removeWeatherData;
    gSimulationHooks.prepareWeatherData = &prepareWeatherData;
    gVehicleHooks.weatherAt = &icingWeatherAt;
}
