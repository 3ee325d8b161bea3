#pragma once
// The sample world's area control: one centre, SAMPLE CENTER on 132.45 MHz,
// whose airspace covers both sample fields a degree and more around them.
// It is written as the program reads centre areas: the shapefile set
// database\centerdb (.shp outline, .shx record index, .dbf with the name at
// byte 10 and the frequency text at byte 72 of each 82-byte record) and the
// quad-tree index database\centerdb.qti, one cell listing the record.

inline constexpr const char* kSampleCenterName = "SAMPLE CENTER";
inline constexpr float kSampleCenterFrequency = 132.45f;

// Writes the four files into the current folder; raises the engine's
// exception when one cannot be written.
void writeSampleCenterAreas();
