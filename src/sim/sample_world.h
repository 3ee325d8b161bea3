#pragma once
// A small world for the sample data folder, around one point: the globe's
// tile-type table (data\gentiles.txt), generic elevation and tile-type
// databases (data\alt.pck, data\tileType.pck) that hold data only near the
// point, the files of the one half tile that the point lies in the middle of
// (written by the globe itself from those databases), and the situation
// world\startup.sit, which places the viewer above the point, the editor's
// start position system\editor.sav at the point, a box model as scenery of
// the half tile (and in the situation) in front of the viewer, a lit radio
// mast as scenery beside the runway, a road and a river as overlays of the
// half tile (roads\xxx_zzz.rod, .riv), a small world shoreline
// (coast\gshhs_c.b) for the world maps, the sample airport just north of
// it (sim/sample_airport.h), the magnetic model data\MAGVAR.DAT
// (sim/sample_magnetic_model.h), the sample aircraft world\sample.svh
// (sim/sample_aircraft.h) and a chart of the moving map (sim/sample_chart.h).
// Written with
// the engine's own readers and writers, in the data folder given.
#include <cstdint>
#include <functional>
#include <string>

#include "foundation/geodesy/position.h"
#include "foundation/time/vrk_time.h"

// The point the sample world lies around: the middle of its half tile.
SPosition sampleWorldPoint();

// The time of the sample situation: about local noon at the point on
// midsummer day.
CVRKTime sampleWorldTime();

// Writes "folder\\name" below the current folder, into the folders of any
// letter case that are there already; false when it cannot.
bool writeSampleFile(const char* name, const std::string& bytes);

// Writes models\<name>: a box as an MRGL model centred on its origin, half
// sizes in feet, one model colour a face from the first one on. Raises the
// engine's exception when it cannot.
void writeSampleBoxModel(const char* name, double halfX, double halfY, double halfZ, int32_t firstColour);

// Writes the world into `folder` (an existing data folder: the current folder
// is changed while writing and restored). False, with the reason in `error`,
// on any failure. When `writeWeather` is given, it writes the weather file of
// the situation into the data folder (the current folder then) and answers
// the file's name, which the situation names: the file is written wherever a
// situation naming it is.
bool writeSampleWorld(const std::string& folder, std::string* error,
                      const std::function<std::string()>& writeWeather = {});
