/*
 * Runs the receiver's calculator sub-pages, which share one set of fields and differ in which of
 * them are shown. SetRadio places the fields, gives them starting values and works out the first
 * results; UpdateFields then picks the fields of the current sub-page. A click reaches
 * OnMouseEvent, which takes a typed entry, copies readings from the aircraft or works out a stored
 * result again. Draw adds the fixed texts and the results, computing trip, fuel and density
 * figures afresh on each pass. The barometer and altitude entries feed the pressure altitude,
 * which in turn feeds density altitude and true airspeed, so changing one of these fields affects
 * several sub-pages.
 */
#include "gps/pages/gps_page_cal.h"

#include <cmath>
#include <cstdlib>

#include "foundation/math/math_util.h"
#include "foundation/math/units.h"
#include "gps/pages/gps_page_direct_to.h"
#include "gps/radio/gps_check.h"
#include "gps/radio/kln89_radio.h"
#include "scenery/airports/airport.h"
#include "scenery/navigation/navaid.h"
#include "sim/situation.h"
#include "sim/vehicle/vehicle.h"
#include "sky/sky/celestial_ephemeris.h"

using gps_pages::drawCell;
using gps_pages::drawCellChar;
using gps_pages::formatText;
using gps_pages::placeField;

namespace {

// Indexed by the state of the sign field, which stands just left of the temperature digits: state
// 0 makes 14 read "014", state 1 makes it "-14". SignedTemperature and takeTemperature rely on "-"
// being entry 1.
constexpr const char* kSignTexts[] = { "0", "-" };
// A foot is 0.0003048 km, so one foot per second is 1.09728 km/h; the inverse is about 0.9113, and
// 100 km/h comes to some 91.1 feet per second.
constexpr double kFeetPerSecondPerKmh = 1.0 / (0.3048 / 1000.0 * 3600.0);
// An exclusive limit: 9999 is still printed, while 10000 would need a fifth digit and is dashed.
// The distance limit below is inclusive, and larger distances are held at it.
constexpr int32_t kMaxFuelShown = 10000;
constexpr int32_t kMaxDistanceShown = 9999;
constexpr int32_t kMaxElapsedHours = 9;
constexpr int32_t kMaxCountdownHours = 10;
constexpr double kCalBearingTolerance = 0.01;
// Hundredths of an altimeter setting, truncated: a setting of exact
// hundredths (29.92) lies a hair below them in binary.
constexpr double kCalHundredthsTolerance = 1e-4;

// Places a numeric field and gives it its range before its value, so the value is not set against
// limits left from before. With add false the field is reset in place without becoming a child a
// second time.
void placeNumber(CGPSPage& page, CGPSIntField& field, CKLN89GPSRadio* owner, int32_t row, int32_t column,
                 int32_t minimum, int32_t maximum, int32_t value, bool add)
{
    field.SetRadio(owner);
    field.SetMaximum(maximum);
    field.SetMinimum(minimum);
    field.SetCell(row, column);
    field.SetValue(value);
    if (add) page.AddChild(&field);
}

// The field is made exactly as wide as its text. These labels are more than captions: OnMouseEvent
// treats a click on one as a request to copy readings from the aircraft.
void placeLabel(CGPSPage& page, CGPSBlinkField& field, CKLN89GPSRadio* owner, const char* text, int32_t row,
                int32_t column, bool add)
{
    placeField(page, field, owner, row, column, static_cast<int32_t>(std::strlen(text)), add);
    field.SetText(text);
}

// The identifier a field holds, '-' read as blank.
std::string typedIdent(const CGPSPageField& field)
{
    // Every dash becomes a blank, but only the outer blanks are cut: "KSFO-" gives "KSFO", and
    // "A-B" gives "A B". A field of nothing but dashes gives an empty string, which LookUpWaypoint
    // turns down.
    std::string text = field.GetText();
    for (char& c : text) {
        if (c == '-') c = ' ';
    }
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Compares addresses, so the event must name the field itself as its target; another field with
// the same content does not match.
bool isClick(const SComponentEvent& event, const CComponent& field)
{
    return event.target == &field;
}

} // namespace

// The eight sub-pages are told apart by number in the switches of both UpdateFields and Draw.
// Changing the count means changing all three places together.
CGPSPageCAL::CGPSPageCAL()
{
    setSubPages(1, 8);
    groupIndicator = kGroupCAL;
}

// May run again for another radio: the positions, the values and the start of the elapsed time are
// then set anew, while fieldsAdded keeps the fields from being added as children twice. A null
// owner is passed to the base and leaves the fields as they were.
void CGPSPageCAL::SetRadio(CKLN89GPSRadio* owner)
{
    CGPSPage::SetRadio(owner);
    if (!owner) return;
    const bool add = !fieldsAdded;
    fromValid = toValid = 0;
    sunsetValid = sunriseValid = 0;
    startNumbering("CAL");

    placeField(*this, fromKindField, owner, 0, 13, 2, add);
    fromKindField.SetText("Fr");
    placeField(*this, toKindField, owner, 1, 13, 2, add);
    toKindField.SetText("To");
    placeField(*this, fromIdentField, owner, 0, 16, 5, add);
    placeField(*this, toIdentField, owner, 1, 16, 5, add);
    placeNumber(*this, tripSpeedField, owner, 3, 8, 0, 999, 130, add);
    placeNumber(*this, fuelFlowField, owner, 2, 10, 0, 999, 10, add);
    placeNumber(*this, reserveField, owner, 2, 18, 0, 999, 5, add);

    placeField(*this, timeZoneField, owner, 0, 13, 0, add);
    placeNumber(*this, alarmHourField, owner, 1, 18, 0, 23, 0, add);
    placeNumber(*this, alarmMinuteField, owner, 1, 20, 0, 59, 0, add);
    placeNumber(*this, countdownHourField, owner, 2, 18, 0, 9, 0, add);
    placeNumber(*this, countdownMinuteField, owner, 2, 20, 0, 59, 0, add);
    // Dashes stand for "not set", and timerStep leaves early while either alarm field has them.
    // This has to follow placeNumber, which writes a 0 into each of these fields.
    for (CGPSIntField* field : { &alarmHourField, &alarmMinuteField, &countdownHourField, &countdownMinuteField }) {
        field->FillDashes();
        field->SetEnabled(false);
    }
    placeField(*this, elapsedField, owner, 3, 18, 4, add);
    elapsedField.SetEnabled(false);

    placeNumber(*this, indicatedAltField, owner, 1, 14, -3020, 30450, 900, add);
    placeNumber(*this, baroInchesField, owner, 2, 15, 22, 32, 29, add);
    placeNumber(*this, baroHundredthsField, owner, 2, 18, 0, 99, 82, add);
    placeLabel(*this, indLabel, owner, "Ind", 1, 7, add);
    placeLabel(*this, baroLabel, owner, "Baro", 2, 7, add);
    placeLabel(*this, prsLabel, owner, "Prs", 3, 7, add);
    placeNumber(*this, pressureAltField, owner, 1, 14, -3020, 30450, 1000, add);
    // The computed pressure altitude shows to the foot.
    pressureAltField.SetDelta(1);
    // Replaces the 1000 just placed by the value worked out from 900 feet and a setting of 29.82.
    // The altitude and both barometer fields must therefore be placed before this call.
    RecomputePressureAltitude();
    placeNumber(*this, temperatureField, owner, 2, 17, 0, 99, 14, add);
    placeField(*this, temperatureSignField, owner, 2, 16, 1, add);
    temperatureSignField.SetTexts(kSignTexts, 2);
    placeLabel(*this, tempLabel, owner, "Temp", 2, 7, add);
    placeLabel(*this, denLabel, owner, "Den", 3, 7, add);
    placeNumber(*this, casField, owner, 0, 16, 0, 999, 130, add);
    placeLabel(*this, casLabel, owner, "CAS", 0, 7, add);
    placeLabel(*this, tasLabel, owner, "TAS", 3, 7, add);
    placeNumber(*this, tasField, owner, 0, 16, 0, 999, 0, add);
    // Needs the airspeed, temperature, sign and pressure altitude fields in place, as well as
    // tasField, which receives the result. Moving it further up would calculate from fields not
    // yet filled.
    RecomputeTrueAirspeed();
    placeNumber(*this, headingField, owner, 1, 17, 0, 359, 22, add);
    placeLabel(*this, hdgLabel, owner, "Hdg", 1, 7, add);

    placeField(*this, sunIdentField, owner, 0, 7, 5, add);
    sunIdentField.SetText("KDFW");
    // This field takes its cell through its own method instead of placeField, so the test against
    // adding it twice is repeated here.
    sunDateField.SetRadio(owner);
    sunDateField.placeAtCell(1, 7);
    if (add) AddChild(&sunDateField);
    placeField(*this, sunTimeZoneField, owner, 1, 20, 0, add);
    fieldsAdded = true;

    // Elapsed time counts from the moment the radio is attached until a click on the elapsed field
    // takes a new start.
    if (gSituation) gSituation->GetTimeOfDay(timerStart);
    // The look-ups come last because they search through the radio and write into the fields
    // placed above; the sun times also read the date fields. If an identifier is not found, its
    // valid flag stays 0 and the sub-page shows dashes or "Never".
    LookUpSunWaypoint("KDFW");
    SetFromWaypoint("KSFO");
    SetToWaypoint("KDFW");
    UpdateFields();
}

// Hides every child first and then shows those of the current sub-page, so nothing lingers from
// the one before. Shared fields are also moved here, which is why this must run after each change
// of pageNumber. An unlisted number leaves everything hidden.
void CGPSPageCAL::UpdateFields()
{
    SetChildrenVisible(false);
    auto show = [](std::initializer_list<CComponent*> fields) {
        for (CComponent* field : fields) field->SetVisible(true);
    };
    switch (pageNumber) {
    case 1:
    case 2:
        show({ &fromKindField, &toKindField, &fromIdentField, &toIdentField, &tripSpeedField });
        // The same speed entry serves both trip sub-pages: row 3, column 8 for the trip, row 1,
        // column 7 for the fuel.
        tripSpeedField.SetCell(pageNumber == 1 ? 3 : 1, pageNumber == 1 ? 8 : 7);
        if (pageNumber == 2) show({ &fuelFlowField, &reserveField });
        break;
    case 3:
        show({ &timeZoneField, &alarmHourField, &alarmMinuteField, &countdownHourField, &countdownMinuteField,
               &elapsedField });
        break;
    case 4:
        // Here the pressure altitude is the result, so its label sits on the bottom row; on
        // sub-pages 5 and 6 it is an input and the label moves to row 1. The number itself is
        // printed by drawPressure, as pressureAltField stays hidden on this sub-page.
        prsLabel.SetCell(3, 7);
        show({ &indLabel, &baroLabel, &prsLabel, &indicatedAltField, &baroInchesField, &baroHundredthsField });
        break;
    case 5:
        prsLabel.SetCell(1, 7);
        show({ &prsLabel, &tempLabel, &denLabel, &pressureAltField, &temperatureField, &temperatureSignField });
        break;
    case 6:
        prsLabel.SetCell(1, 7);
        // True airspeed is the result in row 3 here and an input in row 0 on sub-page 7. tasField
        // is not shown on this one; drawTrueAirspeed prints its value.
        tasLabel.SetCell(3, 7);
        show({ &casLabel, &casField, &prsLabel, &pressureAltField, &tempLabel, &temperatureField,
               &temperatureSignField, &tasLabel });
        break;
    case 7:
        tasLabel.SetCell(0, 7);
        show({ &tasLabel, &tasField, &hdgLabel, &headingField });
        break;
    case 8: show({ &sunIdentField, &sunDateField, &sunTimeZoneField }); break;
    default: break;
    }
}

// ---------------------------------------------------------------- look-ups

bool CGPSPageCAL::LookUpWaypoint(const std::string& ident, std::string& identOut, SPosition& positionOut,
                                 float& magVarOut) const
{
    // Airports are searched before VORs, so an identifier that both use gives the airport. The
    // outputs are written only on success, and an empty identifier or a missing radio fails at
    // once.
    const CKLN89GPSRadio* gps = hasRadio() ? getRadio() : nullptr;
    if (!gps || ident.empty()) return false;
    CAirportRecordArray airports;
    const int32_t airportIndex = gps->findAirportByIdent(ident.c_str(), nullptr, airports);
    SAirportRecord airportRecord {};
    if (airportIndex >= 0 && airports.GetAt(airportIndex, airportRecord)) {
        CAirport airport;
        airport.SetFromRecord(airportRecord);
        identOut = CKLN89GPSRadio::airportIdent(airport);
        positionOut = airport.GetPosition();
        // The altitude of the position is replaced by the airport's elevation; a VOR keeps the
        // position just as the navaid gives it.
        positionOut.altitude = static_cast<double>(airport.mElevation);
        magVarOut = static_cast<float>(airport.mMagneticVariation);
        return true;
    }
    CNavaidRecordArray navaids;
    const int32_t vorIndex = gps->findVORByIdent(ident.c_str(), nullptr, navaids);
    SNavaidRecord navaidRecord {};
    if (vorIndex >= 0 && navaids.GetAt(vorIndex, navaidRecord)) {
        const CNavaid navaid(navaidRecord);
        identOut = navaid.GetIdentifier().getText();
        positionOut = navaid.GetPosition();
        magVarOut = static_cast<float>(navaid.GetMagneticVariation());
        return true;
    }
    return false;
}

// A failed look-up clears the flag but keeps the old text and position. The flag is thus what
// counts: tripEnds tests it, and the trip figures turn to dashes until an identifier is found
// again.
void CGPSPageCAL::SetFromWaypoint(const std::string& ident)
{
    std::string found;
    SPosition at;
    float magVar = 0.0F;
    fromValid = LookUpWaypoint(ident, found, at, magVar) ? 1 : 0;
    if (!fromValid) return;
    fromIdentField.SetText(found);
    fromPosition = at;
    fromMagVar = magVar;
}

void CGPSPageCAL::SetToWaypoint(const std::string& ident)
{
    std::string found;
    SPosition at;
    float magVar = 0.0F;
    toValid = LookUpWaypoint(ident, found, at, magVar) ? 1 : 0;
    if (!toValid) return;
    toIdentField.SetText(found);
    toPosition = at;
}

// Both flags are cleared before the search, so an unknown identifier shows "Never" for sunrise and
// sunset alike. The time zone plays no part here; drawSun applies it to the stored times.
void CGPSPageCAL::LookUpSunWaypoint(const std::string& ident)
{
    sunsetValid = sunriseValid = 0;
    std::string found;
    SPosition at;
    float magVar = 0.0F;
    if (!LookUpWaypoint(ident, found, at, magVar)) return;
    sunPosition = at;
    CVRKTime date;
    // The month field's state counts from 0, so January is state 0 and goes to SetDate as 1. Day
    // and year are passed as stored.
    date.SetDate(sunDateField.month.GetState() + 1, sunDateField.day.GetStoredValue(),
                 sunDateField.year.GetStoredValue());
    // The two results are kept apart, so one time can be shown while the other reads "Never".
    sunriseValid = GetSunriseTime(date, &sunPosition, sunriseTime) ? 1 : 0;
    sunsetValid = GetSunsetTime(date, &sunPosition, sunsetTime) ? 1 : 0;
    sunIdentField.SetText(found);
}

// ---------------------------------------------------------------- calculators

int32_t CGPSPageCAL::SignedTemperature() const
{
    const int32_t magnitude = temperatureField.GetStoredValue();
    return temperatureSignField.GetState() == 1 ? -magnitude : magnitude;
}

// Joins the two fields into one setting: 29 and 82 give 29.82.
float CGPSPageCAL::baroSetting() const
{
    return static_cast<float>(baroInchesField.GetStoredValue()) +
           static_cast<float>(baroHundredthsField.GetStoredValue()) / 100.0F;
}

// Stores the result in pressureAltField, converted by the altitude factor and cut to a whole
// number; without a radio the factor is 1. It does not go on to the true airspeed, which has its
// own call.
void CGPSPageCAL::RecomputePressureAltitude()
{
    const float feet = CKLN89GPSRadio::pressureAltitude(indicatedAltField.GetValue(), baroSetting());
    const float factor = hasRadio() ? getRadio()->getAltitudeFactor() : 1.0F;
    pressureAltField.SetValue(static_cast<int32_t>(feet * factor));
}

// Takes the temperature with its sign and reads pressureAltField as it stands, so a changed
// altitude or barometer setting needs RecomputePressureAltitude first.
void CGPSPageCAL::RecomputeTrueAirspeed()
{
    const float tas = CKLN89GPSRadio::trueAirspeed(casField.GetValue(), baroSetting(), pressureAltField.GetValue(),
                                                   static_cast<float>(SignedTemperature()));
    const float factor = hasRadio() ? getRadio()->getVelocityFactor() : 1.0F;
    tasField.SetValue(static_cast<int32_t>(tas * factor));
}

int32_t CGPSPageCAL::RoundedDensityAltitude(float feet)
{
    const auto whole = static_cast<int32_t>(feet);
    const int32_t magnitude = std::abs(whole);
    int32_t rounded = magnitude - magnitude % 100;
    if (magnitude % 100 >= 50) rounded += 100;
    return whole < 0 ? -rounded : rounded;
}

// Kind state 1 puts the aircraft's present position in place of the stored waypoint. Both valid
// flags are tested whatever the kinds are. Two equal ends also give false, since there is no leg
// to measure. The outputs are filled in either case, so callers must go by the result.
bool CGPSPageCAL::tripEnds(SPosition& from, SPosition& to) const
{
    const CKLN89GPSRadio* gps = getRadio();
    from = fromKindField.GetState() == 1 ? gps->presentPosition() : fromPosition;
    to = toKindField.GetState() == 1 ? gps->presentPosition() : toPosition;
    return fromValid && toValid && from != to;
}

// The stored entry is in the unit on display: knots when distVelUnits is 0, otherwise km/h. It is
// turned into feet per second for formatETE and fuelRequired.
float CGPSPageCAL::tripSpeed() const
{
    const double factor = getRadio()->distVelUnits == 0 ? CKLN89GPSRadio::kFeetPerSecondPerKnot : kFeetPerSecondPerKmh;
    return static_cast<float>(tripSpeedField.GetStoredValue() * factor);
}

// ---------------------------------------------------------------- drawing

void CGPSPageCAL::Draw()
{
    // The base draws first and the sub-page's texts follow. The radio check has to stay ahead of
    // the switch, because the drawing methods use getRadio() without testing it.
    CGPSPage::Draw();
    if (!hasRadio()) {
        GPS_REPORT("gpsRadioOwner != NULL");
        return;
    }
    getRadio()->setDisplayColor();
    switch (pageNumber) {
    case 1: drawTrip(); break;
    case 2: drawFuel(); break;
    case 3: drawClock(); break;
    case 4: drawPressure(); break;
    case 5: drawDensity(); break;
    case 6: drawTrueAirspeed(); break;
    case 7: drawWinds(); break;
    case 8: drawSun(); break;
    default: break;
    }
    DrawSeparator();
    DrawStatusColumn(initials.c_str(), pageNumber, true);
    DrawGroupIndicator(groupIndicator);
}

void CGPSPageCAL::drawTripHead()
{
    drawCellChar(*this, 0, 7, '>');
    drawCellChar(*this, 0, 15, '>');
    drawCellChar(*this, 1, 15, '>');
    drawCell(*this, 0, 8, "Wpt");
    // Visibility is set both ways on each pass, so the identifier gives way to "P.Pos" and comes
    // back when the kind changes, without a call to UpdateFields.
    const bool fromHere = fromKindField.GetState() == 1;
    fromIdentField.SetVisible(!fromHere);
    if (fromHere) drawCell(*this, 0, 16, "P.Pos");
    const bool toHere = toKindField.GetState() == 1;
    toIdentField.SetVisible(!toHere);
    if (toHere) drawCell(*this, 1, 16, "P.Pos");
}

void CGPSPageCAL::drawTrip()
{
    CKLN89GPSRadio* gps = getRadio();
    drawTripHead();
    SPosition from;
    SPosition to;
    const char* velocity = gps->getVelocityUnitsText();
    if (!tripEnds(from, to)) {
        drawCell(*this, 1, 8, "---^");
        drawCell(*this, 2, 7, formatText("----%s ESA   NA", gps->getDistanceUnitsText()));
        drawCell(*this, 3, 11, formatText("%s ETE -:--", velocity));
        return;
    }
    // Magnetic with the variation at the from-point; a bearing a hair short
    // of a whole degree, as a due-north leg gives, counts as that degree.
    const double bearing = CKLN89GPSRadio::bearingBetween(from, to, gps->magneticVariationAt(from));
    // A bearing of 359.995 becomes 360.005, is cut to 360, and the remainder turns it into 000.
    // Without the remainder the display would read 360; without the tolerance, 359.
    const auto degrees = static_cast<int32_t>(WrapDegrees360(bearing) + kCalBearingTolerance) % 360;
    drawCell(*this, 1, 8, formatText("%03d^", degrees));
    auto distance = static_cast<int32_t>(CKLN89GPSRadio::distanceBetween(from, to) * gps->getDistanceFactor());
    // The format's width of 4 is a minimum, so a fifth digit would push the unit and the rest of
    // the row to the right.
    if (distance > kMaxDistanceShown) distance = kMaxDistanceShown;
    drawCell(*this, 2, 7, formatText("%4d%s ESA   NA", distance, gps->getDistanceUnitsText()));
    drawCell(*this, 3, 11,
             formatText("%s ETE %s", velocity, CKLN89GPSRadio::formatETE(from, to, tripSpeed()).c_str()));
}

void CGPSPageCAL::drawFuel()
{
    CKLN89GPSRadio* gps = getRadio();
    drawTripHead();
    drawCell(*this, 1, 10, gps->getVelocityUnitsText());
    drawCellChar(*this, 1, 15, '>');
    drawCell(*this, 2, 7, "FF:    Res:");
    SPosition from;
    SPosition to;
    // A trip that cannot be measured needs no figure.
    if (!tripEnds(from, to)) {
        drawCell(*this, 3, 7, "Fuel Req  ----");
        return;
    }
    const float toPounds = gps->getLiquidToPounds();
    // Flow and reserve are entered in the displayed liquid unit and calculated in pounds. At 6
    // pounds to the unit, a flow of 10 an hour is 60 pounds an hour, or about 0.0167 a second. The
    // reserve is a plain amount, added once after the trip's fuel.
    const float flowPerSecond = static_cast<float>(fuelFlowField.GetStoredValue()) * toPounds / static_cast<float>(kSecondsPerHour);
    const float reserve = static_cast<float>(reserveField.GetStoredValue()) * toPounds;
    const float required = CKLN89GPSRadio::fuelRequired(from, to, tripSpeed(), flowPerSecond) + reserve;
    const auto shown = static_cast<int32_t>(required * gps->getLiquidFactor());
    drawCell(*this, 3, 7, shown < kMaxFuelShown ? formatText("Fuel Req  %4d", shown) : "Fuel Req  ----");
}

void CGPSPageCAL::readClock()
{
    CVRKTime now;
    if (gSituation) gSituation->GetTimeOfDay(now);
    // Kept before wrapping as well: at hour 3 with an offset of -8 this is -5, while currentHour
    // becomes 19. alarmClicked uses both values.
    zoneHourUnwrapped = static_cast<int32_t>(timeZoneField.GetZoneOffset()) + now.hour;
    currentHour = WrapHour(zoneHourUnwrapped);
    currentMinute = now.min;
}

void CGPSPageCAL::drawClock()
{
    readClock();
    drawCell(*this, 0, 7, "Time");
    drawCell(*this, 0, 18, formatText("%02d%02d", currentHour, currentMinute));
    drawCell(*this, 1, 7, "Alarm at:");
    drawCell(*this, 2, 13, "in:   :");
    drawCell(*this, 3, 7, "Elapsed");
    CVRKTime now;
    if (gSituation) gSituation->GetTimeOfDay(now);
    const gps_pages::SClockSpan elapsed = gps_pages::clockSpan(timerStart, now, kMaxElapsedHours);
    // Past the limit of clockSpan the field shows "0:00", while timerStart stays as it is; a click
    // on the field is what sets a new start.
    elapsedField.SetText(elapsed.beyond ? "0:00" : formatText("%01d:%02d", elapsed.hours, elapsed.minutes));
}

void CGPSPageCAL::timerStep()
{
    // Reads the clock itself, so the countdown does not depend on drawClock having run before.
    readClock();
    if (alarmHourField.IsAllDashes() || alarmMinuteField.IsAllDashes()) {
        countdownHourField.FillDashes();
        countdownMinuteField.FillDashes();
        return;
    }
    const int32_t hours = WrapHour(alarmHourField.GetStoredValue() - currentHour - 1);
    // The countdown's hour field was placed with a range of 0 to 9, so ten hours or more cannot be
    // shown and both fields are dashed.
    if (hours >= kMaxCountdownHours) {
        countdownHourField.FillDashes();
        countdownMinuteField.FillDashes();
        return;
    }
    countdownHourField.SetValue(hours);
    if (countdownHourField.GetStoredValue() > 0 || countdownMinuteField.GetStoredValue() > 0) {
        countdownMinuteField.SetValue(WrapMinute(alarmMinuteField.GetStoredValue() - currentMinute));
        return;
    }
    countdownHourField.FillDashes();
    countdownMinuteField.FillDashes();
    // If the message page is not there or is of another type, the cast gives null and no message
    // is added; the countdown is dashed by then in either case.
    if (auto* messages = dynamic_cast<CGPSPageMSG*>(getRadio()->getPage(CKLN89GPSRadio::kPageMSG))) {
        SGPSMessage message;
        message.texts[1] = "*Timer Expired";
        messages->AddMessage(message);
    }
}

// The alarm and the countdown follow each other. The fields are shown
// dashed and disabled, so that in practice only the time zone's clicks come;
// a dashed field gives nothing to follow.
void CGPSPageCAL::alarmClicked(const CComponent* target)
{
    readClock();
    const auto set = [](const CGPSIntField& field) { return !field.IsAllDashes(); };
    if (target == &timeZoneField && set(alarmHourField))
        alarmHourField.SetValue(WrapHour(currentHour + alarmHourField.GetStoredValue() - zoneHourUnwrapped));
    if (target == &countdownHourField && set(countdownHourField))
        alarmHourField.SetValue(WrapHour(countdownHourField.GetStoredValue() + currentHour));
    if (target == &countdownMinuteField && set(countdownMinuteField))
        alarmMinuteField.SetValue(WrapMinute(countdownMinuteField.GetStoredValue() + currentMinute));
    const bool hourSide = target != &alarmMinuteField && target != &countdownMinuteField;
    if (hourSide && set(alarmHourField) && set(countdownHourField)) {
        const int32_t hours = WrapHour(countdownHourField.GetStoredValue() + currentHour);
        if (hours <= kMaxCountdownHours) {
            countdownHourField.SetValue(hours);
        } else {
            countdownHourField.FillDashes();
            countdownMinuteField.FillDashes();
        }
    }
    if (!hourSide && set(alarmMinuteField) && set(countdownMinuteField))
        countdownMinuteField.SetValue(WrapMinute(countdownMinuteField.GetStoredValue() + currentMinute));
}

void CGPSPageCAL::drawPressure()
{
    CKLN89GPSRadio* gps = getRadio();
    const char* altitudeUnit = gps->getAltitudeUnitsText();
    drawCell(*this, 0, 8, "PRESSURE ALT");
    drawCellChar(*this, 1, 10, ':');
    drawCell(*this, 1, 19, altitudeUnit);
    drawCellChar(*this, 2, 11, ':');
    drawCellChar(*this, 2, 17, '.');
    drawCell(*this, 2, 20, gps->getBaroUnitsText());
    // The width of 5 includes the minus sign: 1000 prints as "01000" and -500 as "-0500", so the
    // unit stays in its column.
    drawCell(*this, 3, 14,
             formatText("%05d%s", static_cast<int32_t>(pressureAltField.GetValue()), altitudeUnit));
}

void CGPSPageCAL::drawDensity()
{
    CKLN89GPSRadio* gps = getRadio();
    const char* altitudeUnit = gps->getAltitudeUnitsText();
    drawCell(*this, 0, 8, "DENSITY ALT");
    drawCellChar(*this, 1, 10, ':');
    drawCell(*this, 1, 19, altitudeUnit);
    drawCellChar(*this, 2, 11, ':');
    drawCell(*this, 2, 19, "^C");
    const float densityAltitude = CKLN89GPSRadio::densityAltitude(pressureAltField.GetValue(),
                                                                  static_cast<float>(SignedTemperature()));
    // Rounding is done in feet before the unit changes, so a figure in metres is not itself a
    // round hundred: 1250 feet becomes 1300, and a factor of 0.3048 shows 396. Nothing is stored,
    // so new inputs count at the next draw.
    const auto shown = static_cast<int32_t>(static_cast<float>(RoundedDensityAltitude(densityAltitude)) *
                                            gps->getAltitudeFactor());
    drawCell(*this, 3, 14, formatText("%05d%s", shown, altitudeUnit));
}

void CGPSPageCAL::drawTrueAirspeed()
{
    CKLN89GPSRadio* gps = getRadio();
    const char* velocity = gps->getVelocityUnitsText();
    drawCellChar(*this, 0, 10, ':');
    drawCell(*this, 0, 19, velocity);
    drawCellChar(*this, 1, 10, ':');
    drawCell(*this, 1, 19, gps->getAltitudeUnitsText());
    drawCellChar(*this, 2, 11, ':');
    drawCell(*this, 2, 19, "^C");
    drawCell(*this, 3, 16,
             formatText("%03d%s", static_cast<int32_t>(tasField.GetValue() * gps->getVelocityFactor()), velocity));
}

void CGPSPageCAL::drawWinds()
{
    const char* velocity = getRadio()->getVelocityUnitsText();
    drawCellChar(*this, 0, 10, ':');
    drawCell(*this, 0, 19, velocity);
    drawCellChar(*this, 1, 10, ':');
    drawCellChar(*this, 1, 20, '^');
    drawCell(*this, 2, 7, formatText("Headwind %03d%s", 0, velocity));
    drawCell(*this, 3, 7, formatText("%03d^True %03d%s", 0, 0, velocity));
}

void CGPSPageCAL::drawSun()
{
    // Only the hour is shifted by the zone and then wrapped into the day: 02:10 with an offset of
    // -6 gives -4, shown as 2010.
    const auto zone = static_cast<int32_t>(sunTimeZoneField.GetZoneOffset());
    drawCell(*this, 2, 7,
             sunriseValid ? formatText("SUNRISE     %02d%02d", WrapHour(sunriseTime.hour + zone), sunriseTime.min)
                          : "SUNRISE    Never");
    drawCell(*this, 3, 7,
             sunsetValid ? formatText("SUNSET      %02d%02d", WrapHour(sunsetTime.hour + zone), sunsetTime.min)
                         : "SUNSET     Never");
}

// ---------------------------------------------------------------- input

void CGPSPageCAL::HandleButton(int32_t* code)
{
    // The base gets the code first and through a pointer, so the test below sees whatever value
    // the base leaves there.
    CGPSPage::HandleButton(code);
    if (code && *code == CKLN89GPSRadio::kButtonDirectTo && hasRadio()) getRadio()->directToActiveWaypoint();
}

// The time step is not needed, as the countdown is worked out from the clock and not by adding up
// steps.
void CGPSPageCAL::Update(double) { timerStep(); }

// Without a vehicle the entered altitude stays, and the pressure altitude is still worked out from
// it. Like the other take methods, this needs a radio, which OnMouseEvent has checked before
// calling.
void CGPSPageCAL::takeAltitude()
{
    const CVehicle* vehicle = getRadio()->GetOwner();
    if (vehicle) indicatedAltField.SetValue(static_cast<int32_t>(vehicle->GetPosition().altitude));
    RecomputePressureAltitude();
}

void CGPSPageCAL::takeBaro()
{
    const CVehicle* vehicle = getRadio()->GetOwner();
    if (vehicle) {
        const double setting = vehicle->GetAltimeterSetting();
        const double whole = std::floor(setting);
        baroInchesField.SetValue(static_cast<int32_t>(whole));
        baroHundredthsField.SetValue(static_cast<int32_t>((setting - whole) * 100.0 + kCalHundredthsTolerance));
    }
    RecomputePressureAltitude();
}

void CGPSPageCAL::takePressureAltitude()
{
    // Both calls end by recomputing pressureAltField, so the aircraft's own pressure altitude has
    // to be written after them or it would be overwritten. Without a vehicle the computed value
    // stands.
    takeAltitude();
    takeBaro();
    const CVehicle* vehicle = getRadio()->GetOwner();
    if (vehicle) pressureAltField.SetValue(static_cast<int32_t>(vehicle->GetPressureAltitude()));
}

void CGPSPageCAL::takeTemperature()
{
    const CVehicle* vehicle = getRadio()->GetOwner();
    if (!vehicle) return;
    // Fahrenheit to whole Celsius, cut toward zero: 23 gives -5, kept as magnitude 5 with sign
    // state 1. At 31 the result is 0 and the sign state 0, so no minus stands before a zero.
    const auto celsius = static_cast<int32_t>((vehicle->GetAirTemperature() - 32.0) * 5.0 / 9.0);
    temperatureField.SetValue(std::abs(celsius));
    temperatureSignField.SetState(celsius < 0 ? 1 : 0);
}

int CGPSPageCAL::OnMouseEvent(SComponentEvent& event)
{
    CKLN89GPSRadio* gps = getRadio();
    // Anything but a single click is passed over, and so is a page without a radio. This check
    // covers the methods called below, several of which use the radio directly.
    if (!gps || !event.IsSingleClick()) return 1;
    const CVehicle* vehicle = gps->GetOwner();
    const auto aircraftSpeed = static_cast<int32_t>(gps->trueAirspeed() * gps->getVelocityFactor());
    if (isClick(event, fromIdentField)) {
        SetFromWaypoint(typedIdent(fromIdentField));
    } else if (isClick(event, toIdentField)) {
        SetToWaypoint(typedIdent(toIdentField));
    } else if (isClick(event, elapsedField)) {
        if (gSituation) gSituation->GetTimeOfDay(timerStart);
    } else if (isClick(event, timeZoneField) || isClick(event, alarmHourField) ||
               isClick(event, alarmMinuteField) || isClick(event, countdownHourField) ||
               isClick(event, countdownMinuteField)) {
        alarmClicked(event.target);
    } else if (isClick(event, indicatedAltField) || isClick(event, baroInchesField) ||
               isClick(event, baroHundredthsField)) {
        RecomputePressureAltitude();
    } else if (isClick(event, indLabel)) {
        takeAltitude();
    } else if (isClick(event, baroLabel)) {
        takeBaro();
    } else if (isClick(event, prsLabel)) {
        takePressureAltitude();
    } else if (isClick(event, tempLabel)) {
        takeTemperature();
    } else if (isClick(event, denLabel)) {
        // Fetching the inputs is enough, because drawDensity calculates the density altitude at
        // each draw.
        takePressureAltitude();
        takeTemperature();
    } else if (isClick(event, pressureAltField) || isClick(event, temperatureField) ||
               isClick(event, temperatureSignField) || isClick(event, casField)) {
        RecomputeTrueAirspeed();
    } else if (isClick(event, casLabel)) {
        casField.SetValue(aircraftSpeed);
        RecomputeTrueAirspeed();
    } else if (isClick(event, tasLabel)) {
        casField.SetValue(aircraftSpeed);
        takePressureAltitude();
        takeTemperature();
        // Set straight from the aircraft instead of being calculated; the two calls before do not
        // touch tasField. A later click on one of the airspeed inputs replaces it with the
        // calculated value.
        tasField.SetValue(aircraftSpeed);
    } else if (isClick(event, hdgLabel)) {
        // The angle is converted from radians and cut to a whole degree; without a vehicle the
        // entered heading stays.
        if (vehicle) headingField.SetValue(static_cast<int32_t>(vehicle->GetAngles().y * kDegreesPerRadian));
    } else if (isClick(event, sunIdentField)) {
        LookUpSunWaypoint(typedIdent(sunIdentField));
    } else if (isClick(event, sunDateField) || isClick(event, sunTimeZoneField)) {
        // A new date changes the sun times, so the look-up is run again for the identifier already
        // shown.
        LookUpSunWaypoint(sunIdentField.GetTrimmedText());
    }
    return 1;
}
