// Feeds arbitrary bytes to the report-file reader as an NWS report file,
// read against a small station database, and to the METAR decoder as one
// text, turning every decoded report into a weather status.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "foundation/errors/vrk_exception.h"
#include "scratch_folder.h"
#include "sky/weather/metar_report.h"
#include "sky/weather/nws_report_file.h"
#include "sky/weather/weather_station_database.h"

namespace {

constexpr const char* kStations =
    "KOAK;72;493;Oakland;CA;United States;4;37-43N;122-13W;;;3\n"
    "KSEA;72;793;Seattle;WA;United States;4;47-27N;122-18W;;;131\n"
    "KSFO;72;494;San Francisco;CA;United States;4;37-37-08N;122-22-30W;;;5\n";

// The station database, built once in the scratch folder.
void buildStations()
{
    static bool built = false;
    if (built) return;
    std::filesystem::create_directory("metar");
    const std::string list(kStations);
    writeFile("metar/nsd_cccc.txt", reinterpret_cast<const uint8_t*>(list.data()), list.size());
    CWeatherStationDatabase(1).Build("nsd_cccc.txt", "wthrkey.bin", "wthrdb.bin");
    built = true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CScratchFolder inside("metar-reports");
    buildStations();
    writeFile("nwsmetar.txt", data, size);
    CWeatherObservationList observations;
    try {
        readNwsReportFile("nwsmetar.txt", observations);
    } catch (const VRK_BasicException&) {
        // Too many continuation lines is an error of the file, not a crash.
    }
    observations.deleteElements();

    const std::string text(reinterpret_cast<const char*>(data), size);
    SMetarReport report;
    if (decodeMetar(text.c_str(), report) == kMetarDecoded) {
        CWeatherStatus status;
        status.FromDecodedReport(report);
    }
    return 0;
}
