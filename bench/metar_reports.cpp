// Reading an NWS report file of 5,000 METAR reports (with remarks, a few
// over continuation lines) against a station database of 1,000 stations:
// decoding, conversion to weather statuses and station lookups. The rate is
// reports per second.
#include <benchmark/benchmark.h>

#include <string>

#include "sky/weather/nws_report_file.h"
#include "sky/weather/weather_station_database.h"
#include "support/temp_folder.h"

namespace {

constexpr int kStations = 1000;
constexpr int kReports = 5000;

// "KAAA", "KAAR" ...: identifiers that sort in the order they are made.
std::string stationId(int index)
{
    const int code = index * 17;
    std::string id = "K";
    id += static_cast<char>('A' + code / 676 % 26);
    id += static_cast<char>('A' + code / 26 % 26);
    id += static_cast<char>('A' + code % 26);
    return id;
}

// Minutes of a coordinate: the hemisphere letter stands three characters
// after the dash.
std::string twoDigits(int value)
{
    return std::string(1, static_cast<char>('0' + value / 10)) + static_cast<char>('0' + value % 10);
}

struct SReportFile {
    test_support::TempFolder folder;
    test_support::CurrentFolder current{folder.path()};

    SReportFile()
    {
        std::string list;
        for (int i = 0; i < kStations; ++i) {
            list += stationId(i) + ";72;" + std::to_string(i) + ";Place;ST;Country;4;";
            list += std::to_string(20 + i % 40) + "-" + twoDigits(i % 60) + "N;";
            list += std::to_string(70 + i % 50) + "-" + twoDigits(i * 7 % 60) + "W;;;" + std::to_string(i % 900) + "\n";
        }
        folder.write("metar/nsd_cccc.txt", list);
        folder.write("data/.keep", "");
        CWeatherStationDatabase(1).Build("nsd_cccc.txt", "wthrkey.bin", "wthrdb.bin");

        std::string reports = "2026/12/14 18:00\n";
        for (int i = 0; i < kReports; ++i) {
            const int n = i % kStations;
            reports += "METAR " + stationId(n) + " 141756Z " + std::to_string(100 + n % 260) + "0" + std::to_string(n % 9)
                + (i % 3 ? "KT" : "G25KT") + " " + std::to_string(1 + n % 10) + "SM "
                + (i % 4 ? "-RA " : "") + "FEW0" + std::to_string(10 + n % 80) + " BKN250 "
                + std::to_string(n % 30) + "/M0" + std::to_string(n % 9) + " A29" + std::to_string(10 + n % 80);
            reports += i % 10 ? " RMK AO2 SLP132 T01220050\n" : "\n     RMK AO2 PK WND 28045/1955 SLP132\n";
        }
        folder.write("nwsmetar.txt", reports);
    }
};

void BM_ReadReportFile(benchmark::State& state)
{
    static SReportFile file;
    for (auto _ : state) {
        CWeatherObservationList observations;
        readNwsReportFile("nwsmetar.txt", observations);
        if (observations.count() != kReports) state.SkipWithError("reports were dropped");
        observations.deleteElements();
    }
    state.SetItemsProcessed(state.iterations() * kReports);
}
BENCHMARK(BM_ReadReportFile)->Unit(benchmark::kMillisecond);

} // namespace
