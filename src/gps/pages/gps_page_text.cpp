/*
 * Helpers for the pages: they format text, draw it at a page's cells through the page's radio,
 * attach fields, compare places and measure clock spans. Drawing does nothing while the page has
 * no radio.
 */
#include "gps/pages/gps_page_text.h"

#include <cstdarg>
#include <cstdio>

#include "foundation/time/vrk_time.h"
#include "gps/fields/gps_component_base.h"
#include "gps/pages/gps_page.h"
#include "gps/radio/kln89_radio.h"

namespace gps_pages {

std::string formatText(const char* pattern, ...)
{
    // Holds 127 characters and the terminator; vsnprintf cuts longer text off at that length.
    char buffer[128];
    va_list arguments;
    va_start(arguments, pattern);
    std::vsnprintf(buffer, sizeof buffer, pattern, arguments);
    va_end(arguments);
    return buffer;
}

void drawCell(const CGPSComponentBase& page, int32_t row, int32_t column, const std::string& text)
{
    if (page.hasRadio()) page.getRadio()->drawText(page, row, column, text.c_str());
}

void drawCellChar(const CGPSComponentBase& page, int32_t row, int32_t column, int32_t ch)
{
    if (page.hasRadio()) page.getRadio()->drawChar(page, row, column, ch);
}

void placeField(CGPSPage& page, CGPSPageField& field, CKLN89GPSRadio* owner, int32_t row, int32_t column,
                int32_t length, bool add)
{
    field.SetRadio(owner);
    if (length > 0) field.SetLength(length);
    field.SetCell(row, column);
    if (add) page.AddChild(&field);
}

bool samePlace(const SPosition& a, const SPosition& b)
{
    return a.latitude == b.latitude && a.longitude.value() == b.longitude.value();
}

SClockSpan clockSpan(const CVRKTime& start, const CVRKTime& now, int32_t maxHours)
{
    SClockSpan span;
    if (now < start) return span;
    const SDuration elapsed = now - start;
    // Any whole month or year counts as 100 hours, beyond a one-digit clock. With maxHours 9, a
    // span of 1 day, 2 hours and 40 minutes makes 26 hours and comes out as 9:40 with beyond set.
    const int32_t hours = (elapsed.years || elapsed.months) ? 100 : elapsed.hours + 24 * elapsed.days;
    span.beyond = hours > maxHours;
    span.hours = span.beyond ? maxHours : hours;
    span.minutes = elapsed.min;
    return span;
}

} // namespace gps_pages
