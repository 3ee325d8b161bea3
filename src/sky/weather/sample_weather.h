#pragma once
// Weather for the sample data folder: a station list of a few stations
// around the sample world's point (metar\nsd_cccc.txt, sorted by identifier)
// and a report file (nwsmetar.txt) with a header line and one report for
// each of them; and the weather file the sample situation names.
#include <cstdint>
#include <string>

// Writes both into `folder` (an existing data folder); false, with the
// reason in `error`, on failure.
bool writeSampleWeather(const std::string& folder, std::string* error);

// The weather file of the sample world's situation, metar\sample.wtr in the
// current folder, written by the weather itself: one observation at the
// sample world's point with a scattered layer at 3,000 ft. Answers the file's
// name; raises the engine's exception when it cannot be written. Given to
// writeSampleWorld (sim/sample_world.h), which names it in the situation.
std::string writeSampleWeatherFile();
// The same file with a wind from `windFrom` degrees at `windKnots` (0: calm),
// for trying what the controllers say of the wind.
std::string writeSampleWindWeatherFile(int32_t windFrom, int32_t windKnots);

// The weather file of the AI traffic situation, metar\aitraffic.wtr: the
// same observation with a wind from 360 degrees at 8 kt. Answers its name;
// raises as writeSampleWeatherFile does.
std::string writeSampleTrafficWeatherFile();
