#pragma once
// Weather for the sample data folder: a station list of a few stations
// around the sample world's point (metar\nsd_cccc.txt, sorted by identifier)
// and a report file (nwsmetar.txt) with a header line and one report for
// each of them.
#include <string>

// Writes both into `folder` (an existing data folder); false, with the
// reason in `error`, on failure.
bool writeSampleWeather(const std::string& folder, std::string* error);
