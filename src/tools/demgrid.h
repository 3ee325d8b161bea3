#pragma once
// demgrid: converts a USGS one-degree DEM into a RAS elevation grid (no
// header, big-endian 16-bit heights, the northern row first), and on request
// a text import file and an 8-bit grey BMP picture of the grid.
#include <string>

#include "tools/dem_reader.h"

namespace platform {
class PendingFile;
}

namespace tools {

// The program: argv as the process gets it; returns the exit code (255 for a
// failure).
int demgridMain(int argc, char** argv);

// Writes the RAS grid; false when a write fails.
bool writeDemRas(const SDemGrid& grid, platform::PendingFile& file);
// The 8-bit grey BMP of the grid: heights scaled from the A record's minimum
// (0) to its maximum (255), the southern row first, rows padded to 4 bytes.
std::string demBmpBytes(const SDemGrid& grid);
// The text import file naming the RAS file and the grid's corners.
std::string demTxtText(const SDemGrid& grid, const std::string& rasName);

}  // namespace tools
