/*
 * Turns the flat event list of a log book into trip rows and into the text lines of one trip.
 * buildTripRows splits the list at start, resume and stop events and fills each row's cells;
 * tripDetailLines walks an index range such as a row stores, so it must get the same event list.
 * Details are looked up by key, and a missing event or detail gives an empty text rather than an
 * error.
 */
#include "shell/events/log_book_trips.h"

#include "foundation/time/vrk_time.h"

namespace {

std::string detailValue(const CEvent* event, int32_t key)
{
    if (!event) return {};
    const CEventInfo* info = event->FindInfo(key);
    return info ? info->value : std::string();
}

std::string counted(int32_t count, const char* singular, const char* plural)
{
    return std::to_string(count) + (count == 1 ? singular : plural);
}

// The simulated time of an 'Esim' detail: month, day, year, hour, minute, second.
bool simulatedTime(const CEvent* event, CVRKTime& time)
{
    const CEventInfo* info = event ? event->FindInfo('Esim') : nullptr;
    if (!info || info->values.size() < 6) return false;
    const auto& v = info->values;
    time.SetDate(v[0], v[1], v[2]);
    time.SetTime(v[3], v[4], v[5], 0);
    return true;
}

}  // namespace

std::string formatTripDuration(int32_t years, int32_t months, int32_t days, int32_t hours, int32_t minutes)
{
    std::string text;
    if (years) text += counted(years, " year ", " years ");
    if (months) text += counted(months, " month ", " months ");
    if (days) text += counted(days, " day ", " days ");
    text += std::to_string(hours) + ":" + (minutes < 10 ? "0" : "") + std::to_string(minutes) + " hours";
    return text;
}

std::string tripDuration(const CEvent* start, const CEvent* stop)
{
    if (!stop) return {};
    // A stored total wins over the difference of the two times. Its values come in another order
    // than the parameters: 0, 1, 0, 2, 5 gives "1 day 2:05 hours". Five values are enough because
    // seconds are not shown.
    if (const CEventInfo* total = stop->FindInfo('ETdl'); total && total->values.size() >= 5) {
        // months, days, years, hours, minutes, seconds
        const auto& v = total->values;
        return formatTripDuration(v[2], v[0], v[1], v[3], v[4]);
    }
    CVRKTime from, to;
    if (!simulatedTime(start, from) || !simulatedTime(stop, to)) return {};
    const SDuration span = to - from;
    return formatTripDuration(span.years, span.months, span.days, span.hours, span.min);
}

// Each pass takes at least one event, because a start ends the row only when the row already has
// one. The types Lsrt, Ltof, Llnd, Lstt, Lrst, Llnd give rows 0 to 3 and 4 to 5, the second
// without a duration.
std::vector<STripRow> buildTripRows(const std::vector<const CEvent*>& events)
{
    std::vector<STripRow> rows;
    const int count = static_cast<int>(events.size());
    for (int i = 0; i < count;) {
        STripRow row;
        row.range.first = static_cast<int16_t>(i);
        const CEvent* start = nullptr;
        const CEvent* stop = nullptr;
        const CEvent* takeOff = nullptr;
        const CEvent* landing = nullptr;
        int last = i;
        for (; i < count; ++i) {
            const CEvent* event = events[static_cast<size_t>(i)];
            const int32_t type = event->type;
            if (type == 'Lsrt' || type == 'Lrst') {
                if (start) break;  // the next row begins here
                start = event;
                // Events ahead of the start drop out of the row's range.
                row.range.first = static_cast<int16_t>(i);
            } else if (type == 'Llnd') {
                // Overwritten each time, so the last landing counts, while the first take-off is
                // kept.
                landing = event;
            } else if (type == 'Lstt') {
                stop = event;
                // The stop belongs to this row, so the index moves past it.
                last = i++;
                break;
            } else if (type == 'Ltof') {
                if (!takeOff && !landing) takeOff = event;
            }
            last = i;
        }
        row.range.last = static_cast<int16_t>(last);
        row.cells[0] = detailValue(start, 'Esim');
        row.cells[1] = detailValue(start, 'Vnam');
        if (stop) row.cells[2] = tripDuration(start, stop);
        row.cells[3] = detailValue(takeOff, 'Anam');
        row.cells[4] = detailValue(landing, 'Anam');
        rows.push_back(row);
    }
    return rows;
}

std::vector<std::pair<std::string, std::string>> tripDetailLines(
    const std::vector<const CEvent*>& events, const SRowInfo& range)
{
    std::vector<std::pair<std::string, std::string>> lines;
    for (int i = range.first; i <= range.last && i < static_cast<int>(events.size()); ++i) {
        const CEvent* event = events[static_cast<size_t>(i)];
        std::string first;
        switch (event->type) {
        case 'Llnd': first = "Land"; break;
        case 'Lrst': first = "Resume Trip"; break;
        case 'Lsrt': first = "Start Trip"; break;
        case 'Lstt': first = "Stop Trip"; break;
        case 'Ltof': first = "Take Off"; break;
        default: first = "    " + event->text; break;
        }
        lines.emplace_back(first, detailValue(event, 'Esim'));
        for (const auto& info : event->details) {
            // Esim already fills the second cell of the event's own line; the other three keys are
            // left out.
            if (info->key == 'Edat' || info->key == 'Esim' || info->key == 'Vnam' || info->key == 'Vsvh') continue;
            lines.emplace_back("        " + info->label + ":  " + info->value, std::string());
        }
    }
    return lines;
}
