// The navigation lists loading one half tile of a dense globe tile from the
// record database: 300 airports with 600 runways, 200 ILS, 400 navaids and
// 800 facilities, all in the half tile that is loaded (airports with their
// runways and facilities, ILS placed by their runways).
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

#include "foundation/geodesy/magnetic_variation.h"
#include "globe/globe.h"
#include "scenery/navigation/nav_data_manager.h"
#include "scenery/nav_tables.h"
#include "support/temp_folder.h"

namespace {

// The prefix and the number ("A12"), appended: GCC 12 at -O3 takes
// `"A" + std::to_string(n)` for an overlapping copy.
std::string numbered(const char* prefix, int number)
{
    std::string name = prefix;
    name += std::to_string(number);
    return name;
}

// Writes the whole database in its constructor, then keeps the half tile's column and row for the
// benchmarks. The scratch folder stays the current folder for the object's lifetime.
struct SDenseTile {
    test_support::TempFolder folder;
    test_support::CurrentFolder current {folder.path()};
    int32_t column = 0, row = 0;

    SDenseTile()
    {
        std::ifstream file(std::string(ZAV_TEST_DATA_DIR) + "/wmm/WMM2020.COF", std::ios::binary);
        folder.write("DATA/MAGVAR.DAT",
                     std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>()));
        // A fixed date keeps results that depend on simulation time equal from run to run; it lies
        // within the years the WMM2020 coefficients cover. The plus sign turns the lambda into a
        // plain function pointer.
        setSimulationTimeHook(+[] {
            CVRKTime t;
            t.SetDate(7, 1, 2021);
            return t;
        });
        CGlobe::BuildLatitudeBands();
        // Angles are in arc-seconds: 144000 is 40 degrees north, and a full turn of 1296000 less
        // 298800 puts 83 degrees west at 997200.
        const SPosition centre(144000.0, 1296000.0 - 298800.0, 0.0);
        column = navHalfTileColumn(centre);
        row = navHalfTileRow(centre);
        SPosition corner, northEast;
        CGlobe::GetHalfTileCorner(corner, column, row);
        // The corner of the next column and row is this half tile's opposite corner, which gives
        // its height and width.
        CGlobe::GetHalfTileCorner(northEast, column + 1, row + 1);
        const double height = northEast.latitude - corner.latitude;
        const double width = northEast.longitude.value() - corner.longitude.value();
        nav_tables::STables tables;
        auto at = [&](int i, int of, double& latitude, double& longitude) {
            // A 20-row grid over the middle of the half tile.
            latitude = corner.latitude + height * (0.1 + 0.8 * (i % 20) / 20.0);
            // The integer division yields columns 0 to 19. Item 45 of 300 gets row 5 and column 3,
            // at 0.3 of the height and 0.22 of the width; no fraction exceeds 0.86, so everything
            // stays inside the half tile.
            longitude = corner.longitude.value() + width * (0.1 + 0.8 * (i * 20 / of) / 20.0);
        };
        for (int i = 0; i < 300; ++i) {
            double latitude, longitude;
            at(i, 300, latitude, longitude);
            const std::string key = numbered("A", i);
            tables.add(tables.airports, nav_tables::airport(key, numbered("F", i % 1000), "", latitude, longitude));
            for (int r = 0; r < 2; ++r) {
                // The second runway lies 20 arc-seconds east of the first, parallel to it.
                const double east = longitude + r * 20.0;
                tables.add(tables.runways,
                           nav_tables::runway(key, key + "R" + std::to_string(r), 5000 + 1000 * r, 100, 2,
                                              {r ? "01" : "36", latitude - 24, east, 0.0},
                                              {r ? "19" : "18", latitude + 24, east, 180.0}));
                // Only the first 100 airports get an ILS on both runways, numbered 0 to 199 by 2 *
                // i + r.
                if (i < 100)
                    tables.add(tables.ils, nav_tables::ils(numbered("I", 2 * i + r), key, r ? "01" : "36",
                                                           r ? 0x80 : 0x40, 110.1 + 0.05 * (i % 20), latitude, east));
            }
            // Three facilities per airport until 800 are made: airport 266 gets numbers 798 and
            // 799, and later ones get none.
            for (int c = 0; c < 3 && 3 * i + c < 800; ++c)
                tables.add(tables.comms, nav_tables::comm(numbered("C", 3 * i + c), key, c ? "GROUND" : "TOWER",
                                                          c ? 4 : 1, 118.0 + 0.025 * (3 * i + c), latitude, longitude));
        }
        for (int i = 0; i < 400; ++i) {
            double latitude, longitude;
            at(i, 400, latitude, longitude);
            // The offset of 15 arc-seconds keeps navaids off the airports, whose grid has the same
            // rows.
            tables.add(tables.navaids, nav_tables::navaid(numbered("N", i), numbered("V", i),
                                                          i % 2 ? 0x08 : 0x01, 108.0 + 0.05 * (i % 200), latitude + 15,
                                                          longitude + 15));
        }
        tables.write(folder);
    }
};

// Built on the first call and shared by both benchmarks, which call it ahead of their loops so
// that generation is not timed.
SDenseTile& denseTile()
{
    static SDenseTile tile;
    return tile;
}

void BM_nav_load(benchmark::State& state)
{
    SDenseTile& tile = denseTile();
    // The hooks are global: they give constant answers during the loop and are emptied again after
    // it.
    setNavGlobeHooks({[] { return true; }, [](int32_t, int32_t) { return false; }, [](SPosition&) {}});
    int64_t airports = 0;
    for (auto _ : state) {
        // A new manager per pass makes each load start from empty lists; its construction and
        // destruction are timed too.
        CNavDataManager lists;
        lists.LoadHalfTile(tile.column, tile.row);
        airports = lists.GetAirports().count();
        benchmark::DoNotOptimize(airports);
    }
    state.counters["airports"] = static_cast<double>(airports);
    setNavGlobeHooks({});
}
BENCHMARK(BM_nav_load)->Unit(benchmark::kMillisecond);

// The floor beside it: every byte of the same database files read once.
void BM_nav_files_read(benchmark::State& state)
{
    SDenseTile& tile = denseTile();
    int64_t bytes = 0;
    for (auto _ : state) {
        // Reset on each pass, so the counter shows the size of one reading, not the sum of all.
        bytes = 0;
        for (const auto& entry : std::filesystem::directory_iterator(tile.folder.path() / "database")) {
            const int fd = ::open(entry.path().c_str(), O_RDONLY);
            if (fd < 0) continue;
            char buffer[65536];
            // Zero at the end of the file and -1 on an error both end the loop.
            ssize_t got;
            while ((got = ::read(fd, buffer, sizeof buffer)) > 0) bytes += got;
            ::close(fd);
        }
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_nav_files_read)->Unit(benchmark::kMillisecond);

}  // namespace
