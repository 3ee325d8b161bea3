/*
 * Splits one airway route table into many small tables, one per cell of a 16-column grid over the
 * globe. For each route it reads the keys of the two end fixes, looks up their positions in the
 * waypoint table, turns each position into a cell number and appends the unchanged route record to
 * the table of each cell found. Old cell tables are deleted first, after both inputs have opened.
 * Routes that cannot be placed are counted in the report and skipped, so one bad record does not
 * end the run.
 */
#include "sim/navigation/airway_cells.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>

#include "foundation/archives/keg_support.h"
#include "foundation/streams/byte_order.h"
#include "platform/path.h"
#include "scenery/database/database.h"
#include "scenery/database/database_editor.h"
#include "scenery/database/record_arrays.h"

namespace {

constexpr int32_t kRouteRecordSize = 111;
// The two fixes' keys in a route record, each at most this long.
constexpr int kFirstFixKey = 31;
// The keys lie back to back: the first takes bytes 31 to 54, the second starts at 31 + 24 = 55.
constexpr int kSecondFixKey = 55;
constexpr int kFixKeyWidth = 24;
// These two are offsets in a waypoint record, not a route record, so the 55 has nothing to do with
// the second key. Each value is an 8-byte double, hence 63.
constexpr int kFixLatitude = 55;
constexpr int kFixLongitude = 63;

// Positions are in arc seconds: 360 * 3600 for the full circle and 90 * 3600 for the quarter.
constexpr double kCellFullCircle = 1296000.0;
constexpr double kCellQuarterCircle = 324000.0;

// "ATS" and four digits, ".DBD": a cell table, in any letter case.
bool isCellTableName(const std::string& name)
{
    // Three letters, four digits and a four-character extension make 11. Testing the length first
    // keeps the indexing below in range.
    if (name.size() != 11) return false;
    for (int i = 0; i < 3; ++i)
        if (std::toupper(static_cast<unsigned char>(name[static_cast<size_t>(i)])) != "ATS"[i]) return false;
    for (int i = 3; i < 7; ++i)
        if (!std::isdigit(static_cast<unsigned char>(name[static_cast<size_t>(i)]))) return false;
    std::string extension = name.substr(7);
    for (char& c : extension) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return extension == ".DBD";
}

// A run appends: the tables of the last run go first, or every record would
// be there twice.
void removeCellTables()
{
    for (const SKegDiskEntry& entry : kegListFolder("database")) {
        if (entry.folder || !isCellTableName(entry.name)) continue;
        const std::string path = platform::resolvePath("database/" + entry.name);
        // A table that cannot be removed is reported and the run goes on, so new records may be
        // added to its old ones.
        if (std::remove(path.c_str()) != 0) std::fprintf(stderr, "Airway cells: cannot remove %s\n", path.c_str());
    }
}

// The fix's position from the waypoint table; false when it is not there.
bool findFix(CDatabase& fixes, const uint8_t* route, int keyOffset, double& latitude, double& longitude)
{
    // The extra zero byte ends the string when a key fills its whole width. If several waypoints
    // match, the first one found is used.
    char key[kFixKeyWidth + 1] = {};
    std::memcpy(key, route + keyOffset, kFixKeyWidth);
    const CRecordList found = fixes.FindText(key);
    uint8_t record[kWaypointRecordSize];
    if (found.GetCount() < 1 || !fixes.ReadRecordAt(found.GetAt(0), record, kWaypointRecordSize)) return false;
    latitude = loadLEDouble(record + kFixLatitude);
    longitude = loadLEDouble(record + kFixLongitude);
    return true;
}

} // namespace

int32_t airwayCellOf(double latitude, double longitude)
{
    // Infinite and NaN values are refused first, because NaN would pass the range comparisons
    // below and then be converted to an integer.
    if (!std::isfinite(latitude) || !std::isfinite(longitude)) return -1;
    if (latitude < -kCellQuarterCircle || latitude > kCellQuarterCircle || longitude < 0.0 || longitude > kCellFullCircle)
        return -1;
    // The longitude kept at a full circle is the same meridian as 0.
    if (longitude == kCellFullCircle) longitude = 0.0;
    // Latitude 144000 (40 degrees north) and longitude 972000 (270 degrees) give column 0.75 * 16
    // = 12 and row 468000 / 648000 * 8 = 5.8, cut to 5, so the cell is 1205.
    const int32_t column = static_cast<int32_t>(longitude / kCellFullCircle * 16.0);
    const int32_t row = static_cast<int32_t>((latitude + kCellQuarterCircle) / (2.0 * kCellQuarterCircle) * 8.0);
    return column * 100 + row;
}

SAirwayCellReport BuildAirwayCells(const char* routeTable)
{
    SAirwayCellReport report;
    const std::string name = routeTable ? routeTable : "";
    CDatabase routes;
    routes.Open(name.c_str(), "rb", true);
    // A larger record size is accepted, since only the leading kRouteRecordSize bytes are read; a
    // smaller one could not fill the buffer.
    if (!routes.isOpen() || routes.header().recordSize < kRouteRecordSize) {
        std::fprintf(stderr, "Airway cells: the route table %s does not open.\n", name.c_str());
        return report;
    }
    CDatabase fixes;
    fixes.OpenWithIndex("waypoint", "waykey", "rb", true);
    if (!fixes.isOpen() || !fixes.hasIndex() || fixes.header().recordSize < kWaypointRecordSize) {
        std::fprintf(stderr, "Airway cells: the waypoint table does not open with its index.\n");
        return report;
    }
    // Deleting waits until both inputs are open, so a run that cannot start leaves the existing
    // cell tables in place.
    removeCellTables();
    // Remembers the cells already reported, so that a table that does not open gives one message
    // and not one per route.
    std::set<int32_t> unopened;
    const int32_t count = routes.header().count;
    for (int32_t i = 0; i < count; ++i) {
        uint8_t record[kRouteRecordSize];
        // The offset uses the record size from the header, which may be larger than the part read.
        // A record that cannot be read is skipped before it is counted.
        if (!routes.ReadRecordAt(static_cast<int32_t>(databaseRecordOffset(i, routes.header().recordSize)), record,
                                kRouteRecordSize))
            continue;
        ++report.routes;
        double lat1 = 0.0, lon1 = 0.0, lat2 = 0.0, lon2 = 0.0;
        if (!findFix(fixes, record, kFirstFixKey, lat1, lon1) || !findFix(fixes, record, kSecondFixKey, lat2, lon2)) {
            ++report.missingFix;
            continue;
        }
        const int32_t first = airwayCellOf(lat1, lon1);
        const int32_t second = airwayCellOf(lat2, lon2);
        if (first < 0 || second < 0) {
            ++report.badPosition;
            continue;
        }
        // Once in a cell that holds both ends, else in the first end's then
        // the second end's.
        const int32_t cells[2] = { first, second };
        const int32_t cellCount = first == second ? 1 : 2;
        for (int32_t k = 0; k < cellCount; ++k) {
            char table[32];
            // Both halves are padded to two digits, so cell 305 becomes ats0305.dbd.
            // isCellTableName must accept this form, or the next run would not remove the table.
            std::snprintf(table, sizeof table, "ats%02d%02d.dbd", cells[k] / 100, cells[k] % 100);
            CDatabase cell;
            cell.OpenWithTemplate(table, name.c_str(), true, STag('atsr'), "r+b");
            if (!cell.isOpen() || !cell.dataFile() || cell.header().recordSize != kRouteRecordSize) {
                if (unopened.insert(cells[k]).second)
                    std::fprintf(stderr, "Airway cells: the table %s does not open; nothing is written to it.\n",
                                 table);
                continue;
            }
            // The record count before and after shows whether the append took effect. A route
            // whose ends lie in two cells can add 2 to the written total.
            const int32_t before = cell.header().count;
            cell.AppendRecord(record, kRouteRecordSize);
            if (cell.header().count > before) ++report.written;
        }
    }
    if (report.badPosition > 0)
        std::fprintf(stderr, "Airway cells: %d routes skipped for a fix position out of range.\n", report.badPosition);
    return report;
}

void installAirwayCells()
{
    // The report is dropped here, so a run started through the hook shows its problems only on the
    // error stream.
    gBuildRouteGraphTablesHook = [] { BuildAirwayCells("atsroute.dbd"); };
}
