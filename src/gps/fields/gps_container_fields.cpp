/*
 * Builds the multi-part fields out of smaller ones and keeps their parts consistent. Each SetRadio
 * attaches the group first and then its children, because an integer child resets its range while
 * being attached; limits, lengths and cells therefore have to be set afterwards. Values flow
 * downwards: an angle or a date is split into parts and written into the children, which hold the
 * numbers shown.
 */
#include "gps/fields/gps_container_fields.h"

#include <cstdio>

#include "foundation/time/vrk_time.h"
#include "foundation/errors/vrk_exception.h"
#include "gps/radio/gps_check.h"
#include "gps/radio/kln89_radio.h"
#include "sim/situation.h"

// The group's own SetRadio must have run before this, since getRadio() supplies the child's
// receiver.
void CGPSContainerField::addField(CGPSComponentBase& field)
{
    field.SetRadio(getRadio());
    AddChild(&field);
}

// ---------------------------------------------------------------- baro

void CGPSBaroField::SetRadio(CKLN89GPSRadio* owner)
{
    CGPSContainerField::SetRadio(owner);
    unitsShown = owner->baroUnits;
    addField(first);
    addField(second);
    addField(third);
}

void CGPSBaroField::Draw()
{
    if (hasRadio()) unitsShown = getRadio()->baroUnits;
}

// ---------------------------------------------------------------- latitude, longitude

void CGPSLatLonField::SetRadio(CKLN89GPSRadio* owner)
{
    CGPSContainerField::SetRadio(owner);
    SetSize(11 * owner->getCellWidth(), owner->getCellHeight());
    const bool longitude = isLongitude();
    addField(hemisphere);
    hemisphere.SetLength(1);
    hemisphere.SetCell(0, 0);
    addField(degrees);
    // This also sets the length: 179 gives three digits from cell 1, 89 gives two from cell 2, so
    // both end at cell 3, just before the '^'.
    degrees.SetMaximum(longitude ? 179 : 89);
    degrees.SetCell(0, longitude ? 1 : 2);
    addField(minutes);
    minutes.SetMaximum(59);
    minutes.SetCell(0, 5);
    addField(hundredths);
    hundredths.SetMaximum(99);
    hundredths.SetCell(0, 8);
    SetAngle(0.0);
}

namespace {

// A part of the angle, clamped to its field, with its field's digits.
void showPart(CGPSIntField& field, int32_t value, const char* format)
{
    // Clamped here as well as in SetValue, because the text below is made from value and not read
    // back from the field.
    if (value < field.GetMinimum()) value = field.GetMinimum();
    if (value > field.GetMaximum()) value = field.GetMaximum();
    field.SetValue(value);
    char text[16];
    std::snprintf(text, sizeof text, format, value);
    // Replaces the zero-padded text that SetValue made: with "%3d", 7 degrees reads "  7" and not
    // "007".
    field.SetText(text);
}

}  // namespace

void CGPSLatLonField::SetAngle(double arcSeconds)
{
    const bool longitude = isLongitude();
    // split keeps the parts as computed; the clamping in showPart affects the fields alone.
    split = longitude ? SplitLongitude(arcSeconds) : SplitLatitude(arcSeconds);
    hemisphere.SetState(split.hemisphere);
    showPart(degrees, split.degrees, longitude ? "%3d" : "%2d");
    showPart(minutes, split.minutes, "%02d");
    showPart(hundredths, split.hundredths, "%02d");
}

void CGPSLatLonField::Draw()
{
    if (!hasRadio()) return;
    const char* letter = isLongitude() ? (hemisphere.GetState() == 1 ? "W" : "E")
                                       : (hemisphere.GetState() == 1 ? "S" : "N");
    hemisphere.SetText(letter);
    CKLN89GPSRadio* gps = getRadio();
    gps->setDisplayColor();
    // The separators go into cells 4, 7 and 10, which the child fields leave free.
    gps->drawChar(*this, 0, 4, '^');
    gps->drawChar(*this, 0, 7, '.');
    gps->drawChar(*this, 0, 10, '\'');
}

// ---------------------------------------------------------------- date

void CGPSDateField::SetRadio(CKLN89GPSRadio* owner)
{
    CGPSContainerField::SetRadio(owner);
    SetSize(11 * owner->getCellWidth(), owner->getCellHeight());
    addField(day);
    day.SetLength(2);
    day.SetMaximum(31);
    day.SetMinimum(1);
    addField(month);
    addField(year);
    year.SetMaximum(9999);
    year.SetValue(1999);
    CVRKTime now;
    if (gSituation) gSituation->GetTimeOfDay(now);
    // Year and month go first so that the day is clamped to the right month. The + 1 turns the
    // zero-based month and day into the 1-based values the setters check.
    SetYear(now.year);
    SetMonth(now.month + 1);
    SetDay(now.day + 1);
}

// Storing the day again clamps it to the new maximum: day 31 becomes 28 when the month is set to
// February 1999. Month lengths all have two digits, so SetMaximum does not change the field's
// length.
void CGPSDateField::fitDayToMonth()
{
    // February follows the year: 29 days in a leap year.
    day.SetMaximum(CVRKTime::DaysInMonth(month.GetState(), year.GetStoredValue()));
    day.SetValue(day.GetStoredValue());
}

void CGPSDateField::SetMonth(int32_t value)
{
    if (value > 12 || value < 1) {
        GPS_REPORT(value > 12 ? "month <= 12" : "month >= 1");
        return;
    }
    month.SetState(value - 1);
    fitDayToMonth();
}

// The check against 31 is a coarse one; SetValue then clamps to the current month, so 31 in April
// is stored as 30.
void CGPSDateField::SetDay(int32_t value)
{
    if (value > 31 || value < 1) {
        GPS_REPORT(value > 31 ? "day <= 31" : "day >= 1");
        return;
    }
    day.SetValue(value);
}

void CGPSDateField::SetYear(int32_t value)
{
    if (value < 0) {
        GPS_REPORT("year >= 0");
        return;
    }
    year.SetValue(value);
    fitDayToMonth();
}

void CGPSDateField::Draw()
{
    if (!hasRadio()) return;
    day.SetCell(0, 0);
    month.SetCell(0, 3);
    year.SetCell(0, 7);
}
