#pragma once
// The airway-cell builder: splits the airway-route table of the navigation
// database into tables of 22.5-degree cells, "ats%02d%02d.dbd" (column, row),
// each holding the airway segments that touch it, as a router's input.
#include <cstdint>

// What a run did: routes read, routes skipped for a fix not in the waypoint
// table or a fix whose position is out of range, records written.
struct SAirwayCellReport {
    int32_t routes = 0;
    int32_t missingFix = 0;
    int32_t badPosition = 0;
    int32_t written = 0;
};

// The cell of a position (arc-seconds): column * 100 + row; -1 for a
// position that is not finite or lies outside the latitudes and longitudes
// the database keeps.
int32_t airwayCellOf(double latitude, double longitude);

// Builds the cell tables from the named route table, after removing those of
// an earlier run.
SAirwayCellReport BuildAirwayCells(const char* routeTable);

// The navigation-database console's hook runs it with "atsroute.dbd".
void installAirwayCells();
