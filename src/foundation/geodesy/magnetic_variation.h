#pragma once
// Magnetic variation (declination) from the World Magnetic Model: a
// spherical-harmonic model of the earth's main field of degree 12 whose
// coefficients and their yearly rates come from "DATA\MAGVAR.DAT", a text file
// in the model's published coefficient-file layout:
//
//   first line     epoch (decimal year) and model name
//   each line      n m g h g-rate h-rate   (degree, order, nT, nT per year)
//   last line      starts with "9999"
//
// The file is read through the archives on first use and kept for the run.
// The model is evaluated in single precision, as the published algorithm
// does, and remembers its last inputs so that repeated calls at the same
// place or date skip the work that did not change.
#include "foundation/time/vrk_time.h"

struct SPosition;

// Declination in degrees, positive east, at a position (latitude and
// longitude in arc-seconds, altitude in feet) for the simulation's current
// date (year + day of year / 365). Loads the model on the first call; when
// it cannot, reports that once (the load's exception, through the
// application's report hook) and answers 0 until the model is loaded again.
double computeMagneticVariation(const SPosition& position);

// Drops the loaded model (and a failure to load it): the next use loads
// "DATA\MAGVAR.DAT" again, as for another data folder.
void forgetGeomagneticModel();

// The model's entry: entry 1 evaluates it at an altitude in km above the
// ellipsoid, a geodetic latitude and longitude in degrees (east positive) and
// a decimal year, giving declination and inclination in degrees, the total
// intensity in nT, and the grid variation in degrees (-999 below 55 degrees
// of latitude). Any other entry (re)loads "DATA\MAGVAR.DAT" up to maxDegree
// (at most 12) and leaves the results alone.
//
// Loading raises when the file cannot be opened, when a line is not a
// header or a coefficient line, when a coefficient line's degree n and order m
// lie outside 0 <= m <= n <= 12, and when the file ends before its "9999"
// line; a failed load leaves the model as it was.
void evaluateGeomagneticModel(int entry, int maxDegree, float altitudeKm, float latitude,
    float longitude, float decimalYear, float& declination, float& inclination,
    float& totalIntensity, float& gridVariation);

// The running simulation's current date and time: the situation installs its
// time-of-day getter. Without one the computer's current UTC date is used.
using SimulationTimeHook = CVRKTime (*)();
// Installs the hook (null: the computer's date); returns the previous one.
SimulationTimeHook setSimulationTimeHook(SimulationTimeHook hook);
