/*
 * Gives the receiver's fields their common ground: the owning radio, drawing in text cells, and
 * the wording of distances, angles, times and dates. The radio supplies cell size, display scale
 * and distance unit, so SetRadio must come before drawing or measuring. Symbols are laid out at
 * half scale and doubled when the display scale is 0. Drawing goes to target() in the current
 * colour, so callers choose the colour first, except for the triangle, which sets its own. The
 * angle, time and date helpers work from their arguments alone.
 */
#include "gps/fields/gps_component_base.h"

#include <cmath>
#include <cstdio>

#include "foundation/errors/vrk_exception.h"
#include "gps/radio/gps_check.h"
#include "foundation/time/vrk_time.h"
#include "gps/radio/kln89_radio.h"
#include "platform/assertion.h"
#include "sim/situation.h"

namespace {

// The receiver's own artwork, at half-scale pixels: '#' lit. Full scale
// doubles every pixel.
constexpr const char* kLegArrow[] = {
    "",
    "",
    "          #   ",
    "          ##  ",
    " ############ ",
    "          ##  ",
    "          #   ",
};
constexpr const char* kDirectToD[] = {
    "",
    " ####  ",
    " #   # ",
    " #    #",
    " #    #",
    " #    #",
    " #   # ",
    " ####  ",
};

// The emblem: a stylised "K" between two wings over a bar, drawn in four
// parts (a run of lit pixels: row, first and last column).
struct SRun {
    int32_t row, first, last;
};
constexpr SRun kEmblemLeftWing[] = {{2, 0, 9}, {3, 2, 10}, {4, 4, 11}, {5, 6, 12}};
constexpr SRun kEmblemRightWing[] = {{2, 30, 39}, {3, 29, 37}, {4, 28, 35}, {5, 27, 33}};
constexpr SRun kEmblemLetter[] = {{0, 15, 16}, {1, 15, 16}, {2, 15, 16}, {3, 15, 17}, {4, 15, 19},
                                  {5, 15, 16}, {6, 15, 16}, {7, 15, 16}, {0, 23, 24}, {1, 21, 22},
                                  {2, 19, 20}, {5, 19, 20}, {6, 21, 22}, {7, 23, 24}};
constexpr SRun kEmblemBar[] = {{9, 3, 36}, {10, 3, 36}};

// First and last are both lit, so the end is widened by scale - 1 to cover the whole of the last
// pixel: at scale 2 the run {2, 0, 9} spans x to x + 19 on lines y + 4 and y + 5.
template <size_t N> void drawRuns(const CDrawSurface& surface, int32_t x, int32_t y, int32_t scale, const SRun (&runs)[N])
{
    for (const SRun& run : runs) {
        for (int32_t dy = 0; dy < scale; ++dy)
            surface.drawHLine(x + run.first * scale, y + run.row * scale + dy, x + run.last * scale + scale - 1);
    }
}

}  // namespace

CGPSComponentBase::CGPSComponentBase() { SetKeepOnScreen(false); }

void CGPSComponentBase::SetRadio(CKLN89GPSRadio* owner)
{
    if (!owner) {
        platform::checkFailed("owner != NULL", ZAV_SOURCE_FILE, __LINE__);
        VRK_RAISE("ERROR: CKLN89GPSRadio *owner == NULL", gMsgUnexpectedError);
    }
    gpsRadioOwner = owner;
}

// A missing radio is reported here, but the stored pointer is still what gets returned, so code
// that may run without a radio must test first, as the fields' Draw methods do with hasRadio.
CKLN89GPSRadio* CGPSComponentBase::getRadio() const
{
    if (!gpsRadioOwner) platform::checkFailed("gpsRadioOwner != NULL", ZAV_SOURCE_FILE, __LINE__);
    return gpsRadioOwner;
}

void CGPSComponentBase::useHighlightColor()
{
    CDrawSurface::setColor(CKLN89GPSRadio::getHighlightRed(), CKLN89GPSRadio::getHighlightGreen(),
                           CKLN89GPSRadio::getHighlightBlue());
}

int32_t CGPSComponentBase::cellX(int32_t column) const { return column * getRadio()->getCellWidth(); }
int32_t CGPSComponentBase::cellY(int32_t row) const { return row * getRadio()->getCellHeight(); }

void CGPSComponentBase::placeAtCell(int32_t row, int32_t column) { SetPosition(cellX(column), cellY(row)); }

void CGPSComponentBase::pointerInSurface(int32_t& x, int32_t& y) const
{
    // Without a situation the pointer stays far off any surface, so it cannot be taken as lying
    // over a field.
    x = y = -1000000;
    if (!gSituation) return;
    gSituation->GetMousePosition(x, y);
    x -= originX();
    y -= originY();
}

void CGPSComponentBase::DrawUnderline(int32_t row, int32_t column, int32_t count) const
{
    const CKLN89GPSRadio* radio = getRadio();
    const int32_t step = radio->getDisplayScale() == 0 ? 2 : 1;
    // The cells' last pixel row: the one below lies outside a field's surface.
    const int32_t y = row * radio->getCellHeight() + radio->getCellHeight() - 1;
    const int32_t last = (column + count) * radio->getCellWidth() - 1;
    // Starts at pixel 1 of the first cell; at scale 0 every second pixel is lit, the same dot
    // spacing as the needle of the deviation bar.
    for (int32_t x = column * radio->getCellWidth() + 1; x <= last; x += step) target().drawPixel(x, y);
}

float CGPSComponentBase::DistanceInUnits(const SPosition& a, const SPosition& b) const
{
    return CKLN89GPSRadio::distanceBetween(a, b) * getRadio()->getDistanceFactor();
}

std::string CGPSComponentBase::FormatDistance(const SPosition& a, const SPosition& b) const
{
    const float distance = DistanceInUnits(a, b);
    const char* unit = getRadio()->getDistanceUnitsText();
    char text[64];
    // One decimal below 100, whole units up to and including 9999, dashes above. The whole units
    // are cut, not rounded: 12.5 gives "12.5" and 123.9 gives " 123", each followed by the unit.
    if (distance < 100.0F) {
        std::snprintf(text, sizeof text, "%4.1f%s", static_cast<double>(distance), unit);
    } else if (distance > 9999.0F) {
        std::snprintf(text, sizeof text, "--.-%s", unit);
    } else {
        std::snprintf(text, sizeof text, "%4d%s", static_cast<int32_t>(distance), unit);
    }
    return text;
}

namespace {

// Expects degrees of zero or more. Each part is truncated and only the rest is passed on, so
// minutes cannot round up to 60: 12.125 gives 12 degrees and 7.5 minutes, stored as 7 and 50
// hundredths.
CGPSComponentBase::SSplitAngle splitDegrees(double degrees, int32_t hemisphere)
{
    CGPSComponentBase::SSplitAngle split;
    split.hemisphere = hemisphere;
    split.degrees = static_cast<int32_t>(degrees);
    const double minutes = (degrees - split.degrees) * 60.0;
    split.minutes = static_cast<int32_t>(std::floor(minutes));
    split.hundredths = static_cast<int32_t>((minutes - split.minutes) * 100.0);
    return split;
}

std::string formatSplit(const CGPSComponentBase::SSplitAngle& split, const char* letter)
{
    char text[48];
    std::snprintf(text, sizeof text, "%s%3d^%02d.%02d'", letter, split.degrees, split.minutes, split.hundredths);
    return text;
}

}  // namespace

// West is expected as an angle above 180 degrees, not as a negative number: 1252350 arc seconds
// are 347.875 degrees, which become 12.125 west and format as "W 12^07.50'". Exactly 180 counts as
// east.
CGPSComponentBase::SSplitAngle CGPSComponentBase::SplitLongitude(double arcSeconds)
{
    double degrees = arcSeconds / 3600.0;
    if (degrees > 180.0) return splitDegrees(360.0 - degrees, 1);
    return splitDegrees(degrees, 0);
}

CGPSComponentBase::SSplitAngle CGPSComponentBase::SplitLatitude(double arcSeconds)
{
    return splitDegrees(std::fabs(arcSeconds) / 3600.0, arcSeconds < 0.0 ? 1 : 0);
}

std::string CGPSComponentBase::FormatLongitude(const SSplitAngle& split)
{
    return formatSplit(split, split.hemisphere ? "W" : "E");
}

std::string CGPSComponentBase::FormatLatitude(const SSplitAngle& split)
{
    return formatSplit(split, split.hemisphere ? "S" : "N");
}

int32_t CGPSComponentBase::WrapHour(int32_t hour)
{
    // A plain remainder would stay negative, so negative hours are counted back from 23: -1 gives
    // 23 - 24 % 24 = 23, and -24 gives 23 - 47 % 24 = 0. WrapMinute does the same from 59.
    if (hour < 0) return 23 - (23 - hour) % 24;
    return hour % 24;
}

int32_t CGPSComponentBase::WrapMinute(int32_t minute)
{
    if (minute < 0) return 59 - (59 - minute) % 60;
    return minute % 60;
}

std::string CGPSComponentBase::FormatHHMM(const CVRKTime& time, int32_t zoneOffset)
{
    char text[32];
    // The offset is in whole hours and moves only the hour: 23 with +2 shows 01, and 1 with -5
    // shows 20. The date is not carried along.
    std::snprintf(text, sizeof text, "%02d%02d", WrapHour(time.hour + zoneOffset), WrapMinute(time.min));
    return text;
}

std::string CGPSComponentBase::FormatHHMMSS(const CVRKTime& time, int32_t zoneOffset)
{
    char text[32];
    std::snprintf(text, sizeof text, "%02d%02d:%02d", WrapHour(time.hour + zoneOffset), WrapMinute(time.min),
                  WrapMinute(time.sec));
    return text;
}

std::string CGPSComponentBase::FormatDate(const CVRKTime& time)
{
    char text[48];
    // Day and month count from 0 in the time, so day 0 of month 0 shows as "01 JAN"; the year is
    // printed as it stands.
    std::snprintf(text, sizeof text, "%02d %s %04d", time.day + 1, MonthAbbreviation(time.month + 1), time.year);
    return text;
}

const char* CGPSComponentBase::MonthAbbreviation(int32_t month)
{
    static const char* const kMonths[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                          "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
    if (month >= 1 && month <= 12) return kMonths[month - 1];
    GPS_REPORT("month >= 1 && month <= 12");
    return "---";
}

int32_t CGPSComponentBase::DrawDeviationBar(int32_t row, int32_t column, float deviation) const
{
    const CKLN89GPSRadio* radio = getRadio();
    radio->drawText(target(), row, column, "&&&&& &&&&&");
    deviation = std::fmax(-1.0F, std::fmin(1.0F, deviation));
    const int32_t cellWidth = radio->getCellWidth();
    const int32_t cellHeight = radio->getCellHeight();
    const bool full = radio->getDisplayScale() == 0;
    // The needle travels ten cell widths, from the middle of the first cell to the middle of the
    // eleventh: -1 adds 0 cells, 0.5 adds 7.5, and 0 adds 5, which is the blank cell in the middle
    // of the bar.
    int32_t x = static_cast<int32_t>((deviation + 1.0F) * 0.5F * static_cast<float>(cellWidth) * 10.0F) +
                column * cellWidth + cellWidth / 2;
    if (!full) x += 2;
    // At scale 0 dots sit two pixels apart, so x is moved to an odd column and the needle keeps to
    // one dot grid as it moves.
    if (full && x % 2 == 0) ++x;
    const int32_t step = full ? 2 : 1;
    const int32_t top = row * cellHeight + 1;
    for (int32_t dy = 0; dy < cellHeight - step; dy += step) {
        target().drawPixel(x, top + dy);
        target().drawPixel(x + step, top + dy);
    }
    return x;
}

void CGPSComponentBase::drawTriangle(int32_t row, int32_t column, bool pointingUp) const
{
    const CKLN89GPSRadio* radio = getRadio();
    const int32_t step = radio->getDisplayScale() == 0 ? 2 : 1;
    const int32_t cellWidth = radio->getCellWidth();
    const int32_t lines = radio->getCellHeight() / step - 2;  // 7 lines of dots
    const int32_t centre = (column + 5) * cellWidth + cellWidth / 2;
    const int32_t top = row * radio->getCellHeight() + step;
    for (int32_t line = 0; line < lines; ++line) {
        // Lit and black lines alternate, so the needle behind stays readable.
        if (line % 2 == 0) {
            if (radio->getState() == CKLN89GPSRadio::kStateINIT) {
                radio->setDisplayColor();
            } else {
                useHighlightColor();
            }
        } else {
            CDrawSurface::setColor(0, 0, 0);
        }
        // The half width grows by one dot every two lines. Over seven lines pointing up it runs 0,
        // 0, 1, 1, 2, 2, 3, so the lit lines are 1, 3, 5 and 7 dots wide; pointing down reads the
        // same row backwards.
        const int32_t half = (pointingUp ? line : lines - 1 - line) / 2;
        for (int32_t dx = -half; dx <= half; ++dx) {
            for (int32_t sx = 0; sx < step; ++sx)
                for (int32_t sy = 0; sy < step; ++sy) target().drawPixel(centre + dx * step + sx, top + line * step + sy);
        }
    }
}

void CGPSComponentBase::DrawToIndicator(int32_t row, int32_t column, float deviation) const
{
    // The bar goes first: the triangle's black lines must cover the needle, and its colour changes
    // would otherwise carry over into the bar.
    DrawDeviationBar(row, column, deviation);
    drawTriangle(row, column, true);
}

void CGPSComponentBase::DrawFromIndicator(int32_t row, int32_t column, float deviation) const
{
    DrawDeviationBar(row, column, deviation);
    drawTriangle(row, column, false);
}

void CGPSComponentBase::drawPattern(int32_t x, int32_t y, const char* const* rows, int32_t count) const
{
    const int32_t scale = getRadio()->getDisplayScale() == 0 ? 2 : 1;
    for (int32_t row = 0; row < count; ++row) {
        // Each row ends at its own terminator, so rows may differ in length, and an empty string
        // leaves a blank line that keeps the symbol's height. Unlit pixels are left as they were.
        for (int32_t column = 0; rows[row][column]; ++column) {
            if (rows[row][column] != '#') continue;
            for (int32_t sy = 0; sy < scale; ++sy)
                for (int32_t sx = 0; sx < scale; ++sx) target().drawPixel(x + column * scale + sx, y + row * scale + sy);
        }
    }
}

void CGPSComponentBase::DrawLegArrow(int32_t row, int32_t column, bool blink) const
{
    if (blink && !CKLN89GPSRadio::isBlinkOn()) return;
    drawPattern(cellX(column), cellY(row), kLegArrow, static_cast<int32_t>(std::size(kLegArrow)));
}

void CGPSComponentBase::DrawDirectToSymbol(int32_t row, int32_t column, bool blink) const
{
    if (blink && !CKLN89GPSRadio::isBlinkOn()) return;
    drawPattern(cellX(column), cellY(row), kDirectToD, static_cast<int32_t>(std::size(kDirectToD)));
    // The blink was already tested above, so the arrow is told not to blink and appears together
    // with the letter.
    DrawLegArrow(row, column + 1, false);
}

void CGPSComponentBase::DrawEmblem(int32_t x, int32_t y, float stage) const
{
    const int32_t scale = getRadio()->getDisplayScale() == 0 ? 2 : 1;
    // Parts drop out from the left wing onwards as stage grows: 0.5 draws all four, 1.5 leaves out
    // the left wing, 2.5 keeps letter and bar, exactly 3 keeps the bar, and anything above 3 draws
    // nothing.
    if (stage < 1.0F) drawRuns(target(), x, y, scale, kEmblemLeftWing);
    if (stage < 2.0F) drawRuns(target(), x, y, scale, kEmblemRightWing);
    if (stage < 3.0F) drawRuns(target(), x, y, scale, kEmblemLetter);
    if (stage <= 3.0F) drawRuns(target(), x, y, scale, kEmblemBar);
}
