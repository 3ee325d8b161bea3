#pragma once
#include "foundation/geodesy/position.h"

#include <string>
#include <vector>
// The terrain commands' entries in the editor's command handlers.

// Registers the handlers of the Tile and Globe menu commands built here.
void installTerrainCommands();
// Registers the stamping, world-tile and forced-elevation commands.
void installTileCommands();
// Registers the airport levelling command.
void installAirportCommands();
// The south-west corner of globe tile (first x, z) and the north-east corner
// of (last x, z); the last row closes at the globe's northern edge.
void globeRangeCorners(int firstX, int firstZ, int lastX, int lastZ, SPosition& southWest, SPosition& northEast);
// The "%03d%03d" keys of the airport index that the levelling of the range
// looks up, row by row: one globe tile beyond the range on every side,
// columns wrapping round the globe, rows kept to 0..255.
std::vector<std::string> airportSearchKeys(int firstX, int firstZ, int lastX, int lastZ);
