// Feeds arbitrary bytes to the station database's build as a station list,
// then opens what was built and looks every station up.
#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "foundation/errors/vrk_exception.h"
#include "scratch_folder.h"
#include "station_lookups.h"
#include "sky/weather/weather_station_database.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CScratchFolder inside("station-list");
    std::filesystem::create_directory("metar");
    std::filesystem::remove("data/wthrkey.bin");
    std::filesystem::remove("data/wthrdb.bin");
    writeFile("metar/nsd_cccc.txt", data, size);
    try {
        CWeatherStationDatabase(1).Build("nsd_cccc.txt", "wthrkey.bin", "wthrdb.bin");
    } catch (const VRK_BasicException&) {
        // Bad coordinates are reported as errors.
        return 0;
    }
    lookUpEveryStation();
    return 0;
}
