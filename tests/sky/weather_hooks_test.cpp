#include <gtest/gtest.h>

#include "sim/body/simulation_hooks.h"
#include "sim/situation_hooks.h"
#include "sim/situation_services.h"
#include "sky/weather/object_weather_data.h"
#include "sky/weather/weather.h"
#include "sky/weather/weather_hooks.h"
#include "support/temp_folder.h"

namespace {

// The hooks as the program installs them, put back afterwards.
class WeatherHooksTest : public ::testing::Test {
protected:
    WeatherHooksTest()
        : mServices(gSituationServiceHooks), mSituation(gSituationHooks), mSimulation(gSimulationHooks)
    {
        installWeatherHooks();
    }
    ~WeatherHooksTest() override
    {
        gSituationServiceHooks = mServices;
        gSituationHooks = mSituation;
        gSimulationHooks = mSimulation;
    }

    SSituationServiceHooks mServices;
    SSituationHooks mSituation;
    SSimulationHooks mSimulation;
};

TEST_F(WeatherHooksTest, TheServiceMakesTheGlobalWeatherAndTheObjectsTheirData)
{
    const SSituationService& service = gSituationServiceHooks[ESituationService::kWeather];
    ASSERT_NE(service.create, nullptr);
    // Without a global weather an object keeps a standard day of its own.
    const SPosition here(37.6 * 3600.0, -122.3 * 3600.0, 500.0);
    CObjectWeatherBase* alone = gSimulationHooks.createWeatherData(here);
    EXPECT_EQ(dynamic_cast<CObjectWeatherData*>(alone), nullptr);
    delete alone;

    void* weather = service.create();
    ASSERT_EQ(weather, gWeather);
    EXPECT_EQ(gSituationHooks.weatherObject(weather), gWeather);
    CObjectWeatherBase* data = gSimulationHooks.createWeatherData(here);
    auto* objectData = dynamic_cast<CObjectWeatherData*>(data);
    ASSERT_NE(objectData, nullptr);
    EXPECT_EQ(gWeather->objectData.count(), 1);

    // The frame advances the timers; leaving slew marks everything stale.
    objectData->statusStale = 0;
    gSituationHooks.advanceWeather(weather, 5.5f);
    EXPECT_EQ(objectData->statusStale, 1);
    objectData->windRefresh = 0;
    gSituationHooks.refreshWeather(weather);
    EXPECT_EQ(objectData->windRefresh, 1);

    // Placing the object re-attaches its data at the new place.
    SPosition there = here;
    there.latitude += 3600.0;
    gSimulationHooks.prepareWeatherData(data, there);
    EXPECT_EQ(objectData->position.latitude, there.latitude);
    gSimulationHooks.removeWeatherData(data);
    EXPECT_EQ(gWeather->objectData.count(), 0);
    delete data;

    service.destroy(weather);
    EXPECT_EQ(gWeather, nullptr);
}

TEST_F(WeatherHooksTest, AnObservationFileLoadsFromTheMetarFolder)
{
    test_support::TempFolder folder;
    folder.write("metar/.keep", "");
    test_support::CurrentFolder inside(folder.path());
    const SSituationService& service = gSituationServiceHooks[ESituationService::kWeather];
    void* weather = service.create();
    auto* observation = new CWeatherObservation;
    observation->hasPosition = true;
    gWeather->observations.add(observation);
    gWeather->SaveWeatherFile("one.wtr");
    gWeather->ClearObservations();
    gSituationHooks.loadObservation(weather, "one.wtr");
    EXPECT_EQ(gWeather->observations.count(), 1);
    service.destroy(weather);
}

} // namespace
