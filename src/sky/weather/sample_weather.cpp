#include "sky/weather/sample_weather.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "platform/path.h"
#include "sim/sample_world.h"
#include "sky/weather/object_weather_data.h"
#include "sky/weather/weather.h"

namespace {

// Around 37.6 N, 122.3 W, in the order of their identifiers (lookups search
// the built keys in list order).
constexpr const char* kStations =
    "KHAF;72;0;Half Moon Bay;CA;United States;4;37-31N;122-30W;;;20\n"
    "KOAK;72;493;Oakland;CA;United States;4;37-43N;122-13W;;;3\n"
    "KSFO;72;494;San Francisco;CA;United States;4;37-37N;122-23W;;;5\n"
    "KSJC;72;494;San Jose;CA;United States;4;37-22N;121-56W;;;18\n"
    "KSQL;72;0;San Carlos;CA;United States;4;37-31N;122-15W;;;2\n";

constexpr const char* kReports =
    "2026/12/14 18:00\n"
    "METAR KHAF 141756Z 29008KT 10SM FEW012 14/11 A3002\n"
    "METAR KOAK 141753Z 30012G18KT 10SM SCT025 BKN200 15/09 A3001\n"
    "     RMK AO2 SLP163 T01500089\n"
    "METAR KSFO 141756Z 28015KT 10SM FEW020 SCT180 15/08 A3001 RMK AO2 SLP162\n"
    "METAR KSJC 141753Z 33007KT 10SM CLR 17/07 A3000\n"
    "METAR KSQL 141755Z VRB04KT 8SM -RA BKN030 OVC060 13/10 A3003\n";

// The sample situation's weather: a scattered layer (coverage 3) at
// 3,000 ft, the thickness a report's layer gets.
constexpr int32_t kScattered = 3;
constexpr float kLayerBase = 3000.0f;
constexpr float kLayerThickness = 1500.0f;
constexpr const char* kWeatherFile = "sample.wtr";
// The AI traffic situation's: the same observation with a wind from 360
// degrees at 8 kt, under which both sample fields land on runway 36.
constexpr const char* kTrafficWeatherFile = "aitraffic.wtr";
constexpr int32_t kTrafficWindFrom = 360;
constexpr int32_t kTrafficWindKnots = 8;

} // namespace

bool writeSampleWeather(const std::string& folder, std::string* error)
{
    std::error_code failure;
    const std::filesystem::path previous = std::filesystem::current_path(failure);
    std::filesystem::current_path(folder, failure);
    if (failure) {
        if (error) *error = "no data folder " + folder;
        return false;
    }
    const bool written = writeSampleFile("metar\\nsd_cccc.txt", kStations) && writeSampleFile("nwsmetar.txt", kReports);
    if (!written && error) *error = "cannot write the sample weather";
    std::filesystem::current_path(previous, failure);
    return written;
}

namespace {

// The sample observation, with a wind when `windKnots` is not 0, saved as
// metar\<file>.
std::string writeSampleObservation(const char* file, int32_t windFrom, int32_t windKnots)
{
    CWeather weather;
    auto* observation = new CWeatherObservation;
    weather.observations.add(observation);
    observation->position = sampleWorldPoint();
    observation->hasPosition = true;
    observation->time = sampleWorldTime();
    observation->status.AddCloudLayer(kScattered, kLayerBase, kLayerThickness, -1);
    if (windKnots != 0) {
        observation->status.windHeading = windFrom;
        observation->status.windSpeed = windKnots;
        std::snprintf(observation->status.windUnits, sizeof observation->status.windUnits, "%s", "KT");
    }
    platform::createDirectories("metar");
    weather.SaveWeatherFile(file);
    return file;
}

} // namespace

std::string writeSampleWeatherFile() { return writeSampleObservation(kWeatherFile, 0, 0); }

std::string writeSampleWindWeatherFile(int32_t windFrom, int32_t windKnots)
{
    return writeSampleObservation(kWeatherFile, windFrom, windKnots);
}

std::string writeSampleTrafficWeatherFile()
{
    return writeSampleObservation(kTrafficWeatherFile, kTrafficWindFrom, kTrafficWindKnots);
}
