#pragma once
// Reading a file of METAR and SPECI reports in the NWS layout: header lines
// "yyyy/mm/dd hh:mm" give the time of the reports that follow; a report runs
// on over the following lines that start with white space.

#include "sky/weather/weather_observation.h"

// Empties the list and fills it with one positioned observation per report
// whose station the station database knows; reports before the first header
// have no time and are dropped.
void readNwsReportFile(const char* fileName, CWeatherObservationList& observations);
