// Converts a one-degree DEM of 1,201 x 1,201 elevations (written by GDAL's
// USGSDEM driver) into a RAS grid: the file read, the profiles parsed into the
// grid and the grid written once. Beside it, gdal_translate of the same DEM
// into a raw big-endian grid (EHdr), the peer that does the same work.
#include "support/temp_folder.h"
#include "tools/demgrid.h"
#include "tools/tool_names.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

struct Dem {
    test_support::TempFolder scratch;
    std::filesystem::path path = scratch.path() / "N37W122.DEM";
    bool made = false;

    Dem()
    {
        const std::string command = std::string("/usr/bin/python3 '") + ZAV_TEST_DATA_DIR +
                                    "/tools/make_usgs_dem.py' '" + path.string() +
                                    "' 1201 1201 -122 37 > /dev/null";
        made = std::system(command.c_str()) == 0;
    }
};

Dem& dem()
{
    static Dem instance;
    return instance;
}

void BM_DemgridToRas(benchmark::State& state)
{
    if (!dem().made) {
        state.SkipWithError("python3-gdal could not write the DEM");
        return;
    }
    const std::filesystem::path ras = dem().scratch.path() / "N37W122.ras";
    for (auto _ : state) {
        // The file read as the tool reads it.
        std::string bytes;
        if (!tools::readFileBytes(dem().path.string(), bytes)) {
            state.SkipWithError("the DEM could not be read");
            break;
        }
        const tools::SDemGrid grid = tools::readDemGrid(bytes);
        const std::string out = tools::demRasBytes(grid);
        std::ofstream(ras, std::ios::binary).write(out.data(), static_cast<std::streamsize>(out.size()));
        benchmark::DoNotOptimize(grid.heights.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(std::filesystem::file_size(dem().path)));
}
BENCHMARK(BM_DemgridToRas)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_GdalTranslateToEhdr(benchmark::State& state)
{
    if (!dem().made) {
        state.SkipWithError("python3-gdal could not write the DEM");
        return;
    }
    const std::string out = (dem().scratch.path() / "N37W122.bil").string();
    const std::string command = "gdal_translate -q -of EHdr '" + dem().path.string() + "' '" + out + "' > /dev/null 2>&1";
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("gdal_translate failed");
            break;
        }
    }
}
BENCHMARK(BM_GdalTranslateToEhdr)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
