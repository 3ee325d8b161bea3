/*
 * Writes the sample world and its weather into temporary folders and reads them back along two
 * paths. One follows the weather file's name from the situation file into a CWeather, first loaded
 * directly and then through CSituation, whose hooks fill gWeather across a load, save, reset and
 * second load. The other builds the station database before it reads the reports, and expects a
 * position on each observation. Both paths open files by name in the current folder, so the folder
 * is switched before any reading.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "foundation/geodesy/position.h"
#include "shell/startup/sample_data.h"
#include "sim/sample_world.h"
#include "sim/situation.h"
#include "sim/situation_hooks.h"
#include "sim/situation_services.h"
#include "sky/weather/nws_report_file.h"
#include "sky/weather/sample_weather.h"
#include "sky/weather/object_weather_data.h"
#include "sky/weather/weather.h"
#include "sky/weather/weather_hooks.h"
#include "sky/weather/weather_station_database.h"
#include "support/temp_folder.h"

namespace {

// The one observation the weather holds: at the sample world's point, with a
// single scattered layer (coverage 3) at 3,000 ft.
void expectTheSampleObservation(const CWeather& weather)
{
    ASSERT_EQ(weather.observations.count(), 1);
    // The observation list counts from 1, while the cloudLayers array further down counts from 0.
    const CWeatherObservation* observation = weather.observations.at(1);
    ASSERT_TRUE(observation->hasPosition);
    const SPosition point = sampleWorldPoint();
    EXPECT_NEAR(observation->position.latitude, point.latitude, 1e-3);
    EXPECT_NEAR(observation->position.longitude.value(), point.longitude.value(), 1e-3);
    ASSERT_EQ(observation->status.GetCloudLayerCount(), 1);
    const SCloudLayer& layer = observation->status.cloudLayers[0];
    EXPECT_EQ(layer.coverage, 3);
    EXPECT_EQ(layer.base, 3000.0f);
    EXPECT_EQ(layer.inUse, 1);
}

} // namespace

TEST(SampleWeather, TheSituationNamesItsWeatherFileAndKeepsItThroughASave)
{
    test_support::TempFolder temp;
    std::string error;
    ASSERT_TRUE(writeSampleData(temp.file("data"), &error)) << error;
    ASSERT_TRUE(writeSampleWorld(temp.file("data"), &error, writeSampleWeatherFile)) << error;
    // Named, not held in the situation.
    const std::string situation = temp.read("data/World/startup.sit");
    EXPECT_NE(situation.find("<wtrf>"), std::string::npos);
    EXPECT_NE(situation.find("sample.wtr"), std::string::npos);
    EXPECT_EQ(situation.find("<wthr>"), std::string::npos);
    // Declared after temp and therefore destroyed before it, so the folder switch ends before the
    // temporary folder's own cleanup.
    test_support::CurrentFolder current(temp.path() / "data");
    {
        CWeather weather;
        weather.LoadWeatherFile("sample.wtr");
        expectTheSampleObservation(weather);
    }

    // The situation loads it into the program's weather, and a situation
    // saved from there loads it again after a reset.
    const SSituationServiceHooks services = gSituationServiceHooks;
    const SSituationHooks hooks = gSituationHooks;
    // Both tables start empty, so the weather reaches the situation only through what
    // installWeatherHooks puts in.
    gSituationServiceHooks = SSituationServiceHooks();
    gSituationHooks = SSituationHooks();
    installWeatherHooks();
    {
        // The block ends the situation's life while the weather hooks are still installed; the
        // saved tables return only afterwards.
        CSituation loaded;
        loaded.LoadSituationFile("startup", 1);
        ASSERT_NE(gWeather, nullptr);
        expectTheSampleObservation(*gWeather);
        loaded.SaveSituationFile("again");
        loaded.Reset(true);
        ASSERT_NE(gWeather, nullptr);
        // The reset keeps gWeather but empties it, so the observation found next must come from
        // the second load.
        EXPECT_EQ(gWeather->observations.count(), 0);
        loaded.LoadSituationFile("again", 1);
        expectTheSampleObservation(*gWeather);
    }
    gSituationServiceHooks = services;
    gSituationHooks = hooks;
}

TEST(SampleWeather, EveryStationGivesOnePositionedObservation)
{
    test_support::TempFolder folder;
    std::string error;
    ASSERT_TRUE(writeSampleWeather(folder.str(), &error)) << error;
    test_support::CurrentFolder inside(folder.path());
    std::filesystem::create_directory("data");
    CWeatherStationDatabase(1).Build("nsd_cccc.txt", "wthrkey.bin", "wthrdb.bin");

    CWeatherObservationList observations;
    readNwsReportFile("nwsmetar.txt", observations);
    // Angles are in seconds of arc, hence degrees times 3600; the distance limit below is 50 miles
    // in feet, 264,000.
    const SPosition point(37.6 * 3600.0, -122.3 * 3600.0, 0.0);
    std::set<std::string> stations;
    std::string previous;
    CWeatherObservationIter walk(observations);
    while (const CWeatherObservation* observation = walk.next()) {
        EXPECT_TRUE(observation->hasPosition);
        EXPECT_LT(point.DistanceTo(observation->position), 50.0 * 5280.0) << observation->GetStationId();
        EXPECT_EQ(observation->time.hour, 18);
        // The list is sorted, so lookups find every station.
        EXPECT_LT(previous, observation->GetStationId());
        // The comparison above is strict, so a station listed twice would fail as well as one out
        // of order.
        previous = observation->GetStationId();
        stations.insert(previous);
    }
    EXPECT_EQ(stations.size(), 5u);
    EXPECT_EQ(observations.count(), 5);
    observations.deleteElements();
}
