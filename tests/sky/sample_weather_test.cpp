#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "foundation/geodesy/position.h"
#include "sky/weather/nws_report_file.h"
#include "sky/weather/sample_weather.h"
#include "sky/weather/weather_station_database.h"
#include "support/temp_folder.h"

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
        previous = observation->GetStationId();
        stations.insert(previous);
    }
    EXPECT_EQ(stations.size(), 5u);
    EXPECT_EQ(observations.count(), 5);
    observations.deleteElements();
}
