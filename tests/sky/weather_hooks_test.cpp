#include <gtest/gtest.h>

#include "sim/body/simulation_hooks.h"
#include "sim/situation_hooks.h"
#include "sim/situation_services.h"
#include "sky/weather/object_weather_data.h"
#include "sky/weather/weather.h"
#include "sky/weather/weather_hooks.h"
#include "sim/vehicle/vehicle.h"
#include "support/temp_folder.h"

namespace {

// The hooks as the program installs them, put back afterwards.
class WeatherHooksTest : public ::testing::Test {
protected:
    WeatherHooksTest()
        : mServices(gSituationServiceHooks), mSituation(gSituationHooks), mSimulation(gSimulationHooks),
          mVehicle(gVehicleHooks)
    {
        installWeatherHooks();
    }
    ~WeatherHooksTest() override
    {
        gSituationServiceHooks = mServices;
        gSituationHooks = mSituation;
        gSimulationHooks = mSimulation;
        gVehicleHooks = mVehicle;
    }

    SSituationServiceHooks mServices;
    SSituationHooks mSituation;
    SSimulationHooks mSimulation;
    SVehicleHooks mVehicle;
};

// A vehicle placed where the test says, with the weather data of that place.
class PlacedVehicle : public CVehicle {
public:
    explicit PlacedVehicle(const SPosition& at)
    {
        mPosition = at;
        mCGPosition = at;
        CreateWeatherData();
    }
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

TEST_F(WeatherHooksTest, AVehicleReadsTheCloudsAndPrecipitationOfTheWeatherWhereItIs)
{
    const SSituationService& service = gSituationServiceHooks[ESituationService::kWeather];
    ASSERT_NE(gVehicleHooks.weatherAt, nullptr);
    const SPosition here(37.6 * 3600.0, -122.3 * 3600.0, 5000.0);
    SIcingWeather read;
    {
        // Without a global weather there is nothing to read.
        PlacedVehicle alone(here);
        EXPECT_FALSE(gVehicleHooks.weatherAt(alone.GetWeatherData(), here, read));
    }
    void* weather = service.create();
    CWeatherStatus status;
    status.AddCloudLayer(5, 4000.0f, 1500.0f, -1);
    status.AddCloudLayer(2, 20000.0f, 800.0f, -1);
    status.cloudLayers[1].inUse = 0;
    status.SetPrecipitationType(kWeatherRain);
    status.SetPrecipitationIntensity(kWeatherModerate);
    gWeather->SetWeatherStatus(status);
    {
        PlacedVehicle vehicle(here);
        ASSERT_TRUE(gVehicleHooks.weatherAt(vehicle.GetWeatherData(), here, read));
        EXPECT_EQ(read.precipitation, 0x2000);
        EXPECT_EQ(read.subKind, 4);
        ASSERT_EQ(read.layers.size(), 2u);
        EXPECT_EQ(read.layers[0].type, 5);
        EXPECT_EQ(read.layers[0].base, 4000.0);
        EXPECT_EQ(read.layers[0].thickness, 1500.0);
        EXPECT_TRUE(read.layers[0].present);
        EXPECT_EQ(read.layers[1].type, 2);
        EXPECT_FALSE(read.layers[1].present);
        // Rain from the lowest present layer, an overcast one, ices.
        int32_t code = -1;
        EXPECT_EQ(vehicle.CheckIcingConditions(code), 1);
    }
    // Dry: only a layer the vehicle is in (or just above) ices it.
    status.presentWeatherCount = 0;
    gWeather->SetWeatherStatus(status);
    struct {
        double altitude;
        int icing;
    } cases[] = {{3899.0, 0}, {3900.0, 1}, {7000.0, 1}, {7001.0, 0}};
    for (const auto& c : cases) {
        SPosition at = here;
        at.altitude = c.altitude;
        PlacedVehicle vehicle(at);
        int32_t code = -1;
        EXPECT_EQ(vehicle.CheckIcingConditions(code), c.icing) << c.altitude;
    }
    service.destroy(weather);
}

} // namespace

namespace {

// The altimeter setting an aircraft reads is the weather's where it is (its
// values follow the weather every 5 s); a standard day's without a global
// weather.
TEST_F(WeatherHooksTest, AVehicleReadsTheAltimeterSettingOfTheWeatherWhereItIs)
{
    const SSituationService& service = gSituationServiceHooks[ESituationService::kWeather];
    const SPosition here(37.6 * 3600.0, -122.3 * 3600.0, 5000.0);
    {
        PlacedVehicle alone(here);
        EXPECT_DOUBLE_EQ(alone.GetAltimeterSetting(), 29.92);
    }
    void* weather = service.create();
    CWeatherStatus status;
    status.altimeter = 30.12;
    gWeather->SetWeatherStatus(status);
    {
        PlacedVehicle vehicle(here);
        gSituationHooks.advanceWeather(weather, 5.5f);
        EXPECT_NEAR(vehicle.GetAltimeterSetting(), 30.12, 1e-6);
    }
    service.destroy(weather);
}

} // namespace
