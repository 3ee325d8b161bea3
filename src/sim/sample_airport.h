#pragma once
// The airport of the sample world: one runway, 36/18, running north from a
// little way ahead of the sample viewer, with a tower attended from 07:00 to
// 21:00, a VOR with DME (SMP, 113.90) and an NDB (SP, 338 kHz) near it, and
// an ILS with outer and middle markers for runway 36 (110.10). It lives where
// every airport of the program lives: in the navigation tables
// (database\AIRPORT, RUNWAY, COMM, NAVAID and ILS with their indexes),
// from which the navigation lists hand it to the situation. Its runway
// designator figures (models\rwy*.bin) and runway textures come with it.
#include <memory>

#include "foundation/geodesy/position.h"

class CAirport;

// The airport's reference point: the middle of its runway.
SPosition sampleAirportPoint();
// The second field, "SME" (SAMPLE EAST): 25 nm east of the first on the same
// latitude, its runway 36/18 of the same size centred there, with tower
// (118.7), ground (121.7), approach (124.5) and departure (125.3).
SPosition sampleEastAirportPoint();
// The ground under the airport, in metres, flat far enough around it that
// the runway lies on it: the sample elevation database holds this value for
// every ground tile whose corner `isNearSampleAirport`.
inline constexpr int kSampleAirportGroundMetres = 60;
bool isNearSampleAirport(const SPosition& corner);

// Writes the tables, the figures and the textures into the current folder;
// raises the engine's exception when a file cannot be written. Besides its
// tower, SMP has an ATIS (127.25), clearance delivery (121.85) and flight
// service (122.55); the centre areas around both fields (sample_center.h)
// come with the tables.
void writeSampleAirport();

// The field as the navigation tables hand it out, built from the same
// records without the tables: SMP/KSMP, runway 36/18.
std::unique_ptr<CAirport> makeSampleAirport();
