// The database builder on a table of 20,000 airports: the airport index set
// (seven index files) and the re-sort by master key of records in reverse
// order. Both read the table once and write each file once.
#include "scenery/database/database_editor.h"
#include "support/temp_folder.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

constexpr int kAirports = 20000;
// Must equal the end of the last template field: the filler starts at 81 and is 249 long, 81 + 249
// = 330.
constexpr int kSize = 330;

// The offsets here and those passed to put and putDouble in airportTable describe the same record,
// so change them together.
const char* const kTemplate =
    "9\nakey,4,6,C,Airport Key\nactr,10,3,C,Country\nasta,13,3,C,State\nalat,16,8,D,Latitude\n"
    "alon,24,8,D,Longitude\nafaa,32,4,C,FAA Identifier\naica,36,5,C,ICAO Identifier\n"
    "anam,41,40,C,Airport Name\nafil,81,249,C,Filler\n";

// Overwrites in place without a terminator; the record keeps its length only while offset plus
// text stays within kSize.
void put(std::string& record, int offset, const std::string& text) { record.replace(offset, text.size(), text); }

void putDouble(std::string& record, int offset, double value) { std::memcpy(&record[offset], &value, 8); }

// Records in reverse key order, so that the sort has all of them to move.
std::string airportTable()
{
    // The zeroed 56-byte header holds the tag at 0, the record count at 16 and the record size at
    // 20.
    std::string bytes(56, '\0');
    bytes.replace(0, 4, "aprt");
    const uint32_t count = kAirports, size = kSize;
    std::memcpy(&bytes[16], &count, 4);
    std::memcpy(&bytes[20], &size, 4);
    for (int i = kAirports - 1; i >= 0; --i) {
        std::string record(kSize, '\0');
        char text[32];
        std::snprintf(text, sizeof text, "A%05d", i);
        put(record, 4, text);
        put(record, 10, i % 3 ? "US" : "CA");
        put(record, 13, i % 7 ? "WA" : "OR");
        // Latitudes run from -150000 to 149500 and repeat every 600 airports, so many keys are
        // equal.
        putDouble(record, 16, (i % 600) * 500.0 - 150000.0);
        putDouble(record, 24, (i * 97 % 1296) * 1000.0);
        std::snprintf(text, sizeof text, "%03d", i % 1000);
        put(record, 32, text);
        std::snprintf(text, sizeof text, "K%03d", i % 900);
        // Every fifth airport keeps an all-zero ICAO field.
        if (i % 5) put(record, 36, text);
        // 7919 shares no factor with 20000, so each name is distinct but out of key order: airport
        // 1 gets 7919, airport 3 gets 3757.
        std::snprintf(text, sizeof text, "AIRPORT NUMBER %d", (i * 7919) % kAirports);
        put(record, 41, text);
        bytes += record;
    }
    return bytes;
}

// Member order matters: folder must exist before current takes its path.
struct Table {
    test_support::TempFolder folder;
    test_support::CurrentFolder current{folder.path()};
    const std::string table = airportTable();

    Table()
    {
        folder.write("database/AIRPORT.DBT", kTemplate);
        folder.write("database/AIRPORT.DBD", table);
    }
};

void BM_AirportIndexSet(benchmark::State& state)
{
    Table table;
    CDatabaseEditor editor;
    for (auto _ : state) editor.BuildAirportIndexes();
    // Counts airports, not index files, so the rate is airports per second for the whole set.
    state.SetItemsProcessed(state.iterations() * kAirports);
}
BENCHMARK(BM_AirportIndexSet)->Unit(benchmark::kMillisecond);

void BM_SortByMasterKey(benchmark::State& state)
{
    Table table;
    CDatabaseEditor editor;
    for (auto _ : state) {
        state.PauseTiming();
        // Puts the reversed records back, untimed, so that no iteration sorts what an earlier one
        // already ordered.
        table.folder.write("database/AIRPORT.DBD", table.table);
        state.ResumeTiming();
        editor.SortByMasterKey("DATABASE\\AIRPORT.DBD", "DATABASE\\AIRPORT.DBT");
    }
    state.SetItemsProcessed(state.iterations() * kAirports);
}
BENCHMARK(BM_SortByMasterKey)->Unit(benchmark::kMillisecond);

}  // namespace
