#pragma once
// The trips of a log book as the log book windows show them: rows of events
// from a start to a stop, their cells and durations, and the lines of one
// trip's details.
#include <cstdint>
#include <string>
#include <vector>

#include "shell/events/flight_event.h"

struct SRowInfo {
    int16_t first = 0;  // index of the row's first event
    int16_t last = 0;   // index of its last event, included
};

struct STripRow {
    SRowInfo range;
    std::string cells[5];  // start time, vehicle, duration, take-off and landing airport
};

// One row per trip of the events in log book order.
std::vector<STripRow> buildTripRows(const std::vector<const CEvent*>& events);
// The duration text of a trip ("1 day 2:05 hours"), empty when it has none.
std::string tripDuration(const CEvent* start, const CEvent* stop);
// Joins the non-zero parts; the hours and minutes always.
std::string formatTripDuration(int32_t years, int32_t months, int32_t days, int32_t hours, int32_t minutes);
// The two cells of each line of the details window over events[first..last].
std::vector<std::pair<std::string, std::string>> tripDetailLines(
    const std::vector<const CEvent*>& events, const SRowInfo& range);
