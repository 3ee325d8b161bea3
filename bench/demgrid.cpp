// Converts a one-degree DEM of 1,201 x 1,201 elevations (written by GDAL's
// USGSDEM driver) into a RAS grid: the file read, the profiles parsed into the
// grid and the grid written once, by the demgrid program as a user runs it
// and by the same code inside this process. Beside them, gdal_translate of the
// same DEM into a raw big-endian grid (EHdr), the peer that does the same
// work as a program.
#include "platform/mapped_file.h"
#include "platform/replace_file.h"
#include "support/temp_folder.h"
#include "tools/demgrid.h"
#include "tools/tool_names.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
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

// Runs a command once per iteration, as a shell would.
void runEachIteration(benchmark::State& state, const std::string& command, const char* failure)
{
    if (!dem().made) {
        state.SkipWithError("python3-gdal could not write the DEM");
        return;
    }
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError(failure);
            break;
        }
    }
}

#ifdef PROGRAM_DEMGRID
void BM_DemgridToRas(benchmark::State& state)
{
    const std::string ras = (dem().scratch.path() / "N37W122.ras").string();
    runEachIteration(state, std::string("'") + PROGRAM_DEMGRID + "' '" + dem().path.string() + "' '" + ras + "' > /dev/null",
                     "demgrid failed");
}
BENCHMARK(BM_DemgridToRas)->Unit(benchmark::kMillisecond)->UseRealTime();
#endif

void BM_DemgridToRasInProcess(benchmark::State& state)
{
    if (!dem().made) {
        state.SkipWithError("python3-gdal could not write the DEM");
        return;
    }
    const std::string ras = (dem().scratch.path() / "N37W122.ras").string();
    for (auto _ : state) {
        // The file read as the tool reads it.
        platform::MappedFile bytes;
        if (!tools::mapFileBytes(dem().path.string(), bytes)) {
            state.SkipWithError("the DEM could not be read");
            break;
        }
        const tools::SDemGrid grid = tools::readDemGrid(bytes.bytes());
        platform::PendingFile out;
        if (!out.create(ras) || !tools::writeDemRas(grid, out) || !out.commit()) {
            state.SkipWithError("the RAS could not be written");
            break;
        }
        benchmark::DoNotOptimize(grid.heights.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(std::filesystem::file_size(dem().path)));
}
BENCHMARK(BM_DemgridToRasInProcess)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_GdalTranslateToEhdr(benchmark::State& state)
{
    const std::string out = (dem().scratch.path() / "N37W122.bil").string();
    runEachIteration(state, "gdal_translate -q -of EHdr '" + dem().path.string() + "' '" + out + "' > /dev/null 2>&1",
                     "gdal_translate failed");
}
BENCHMARK(BM_GdalTranslateToEhdr)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
