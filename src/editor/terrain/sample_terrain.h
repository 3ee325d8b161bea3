#pragma once
// A small terrain source at the sample world's point for trying the terrain
// commands: "terrain\sample.TXT" naming a satellite picture
// "terrain\sample.tga" and a RAS grid "terrain\sample.ras" over the same
// rectangle around the point, and "terrain\sample.dem", a small DEM in the
// one-degree fixed-block layout for the DEM converter.
#include <cstdint>
#include <string>
#include <vector>

// The bytes of a USGS DEM in the 1,024-byte record layout: columns profiles
// of rows elevations (metres), heights given row by row from the north;
// corners in arc-seconds (x longitude, negative west; y latitude).
std::string usgsDemBytes(int columns, int rows, const std::vector<int16_t>& heights, double southWestX,
                         double southWestY, double northEastX, double northEastY);

// Writes the four files into `folder` (an existing data folder; the current
// folder is changed while writing and restored). False, with the reason in
// `error`, on any failure.
bool writeSampleTerrain(const std::string& folder, std::string* error);
