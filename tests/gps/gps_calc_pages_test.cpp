// The KLN 89's calculator and other pages: trip and fuel, the altitudes and
// true airspeed, sunrise and sunset against a peer's almanac, the clock, and
// the fuel and air-data pages.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "gps/gps_pages_fixture.h"
#include "gps/pages/gps_page_cal.h"
#include "gps/pages/gps_page_oth.h"
#include "scenery/nav_tables.h"
#include "support/run_program.h"
#include "support/temp_folder.h"

namespace {

using R = CKLN89GPSRadio;

// The almanac places, in arc-seconds.
const SPosition kZero(0, 0, 0);
const SPosition kDallas(32.8968 * 3600, -97.0380 * 3600, 0);
const SPosition kPolar(80.0 * 3600, 0, 0);
const SPosition kFar(3900, 0, 0);  // 65 nm north of (0, 0)

class GPSCalcPages : public gps_test::GPSPagesTest {
protected:
    // The order matters: the tables must be on disk before SetRadio, because attaching the
    // calculator is what looks up its two default waypoints.
    void SetUp() override
    {
        using nav_tables::airport;
        nav_tables::STables tables;
        const auto add = [&](const char* key, const char* icao, const SPosition& at) {
            tables.add(tables.airports, airport(key, "", icao, at.latitude, at.longitude.value(), 0));
        };
        add("A1", "KZRO", kZero);
        add("A2", "KDFW", kDallas);
        add("A3", "KPOL", kPolar);
        add("A4", "KFAR", kFar);
        // KSFO and KDFW are the ends the calculator starts with. Without both records in the
        // tables the first test would find its From or To invalid.
        add("A5", "KSFO", SPosition(37.6 * 3600, -122.4 * 3600, 0));
        tables.write(folder);
        // The calculator looks its waypoints up as it is attached.
        cal().SetRadio(&gps);
    }

    CGPSPageCAL& cal() { return page<CGPSPageCAL>(R::kPageCAL); }
    CGPSPageOTH& oth() { return page<CGPSPageOTH>(R::kPageOTH); }
    // Brings one sub-page of a page to the display and returns the drawn grid. Focus is set only
    // when the page lacks it, so repeated calls within a test do not focus the page again.
    // UpdateFields runs after the number is set, so that the fields match the sub-page about to be
    // drawn.
    gps_test::CTextGrid& showSub(CGPSPage& shown, int32_t number)
    {
        if (gps.getFocusPage() != &shown) gps.setFocusPage(&shown);
        shown.pageNumber = number;
        shown.UpdateFields();
        return draw(shown);
    }

    test_support::TempFolder folder;
    // Members are built in declaration order, so this must stay below the folder whose path it
    // takes. Both exist before SetUp runs, which is why the tables land in the temporary folder.
    test_support::CurrentFolder current { folder.path() };
};

TEST_F(GPSCalcPages, StartsFromSanFranciscoToDallas)
{
    gps_test::CTextGrid& shown = showSub(cal(), 1);
    EXPECT_TRUE(cal().IsFromValid());
    EXPECT_TRUE(cal().IsToValid());
    EXPECT_TRUE(shown.has(0, 16, "KSFO"));
    EXPECT_TRUE(shown.has(1, 16, "KDFW"));
    EXPECT_TRUE(shown.has(3, 8, "130kt ETE"));
}

// Works one 65 nm trip through the trip and fuel sub-pages. Times and gallons are cut, not
// rounded: 1798.7 s is 29.98 minutes and shows 00:29, and 4.996 GAL burnt plus the 5 GAL reserve
// is 9.996 and shows 9.
TEST_F(GPSCalcPages, TripAndFuelWorked)
{
    cal().SetFromWaypoint("KZRO");
    cal().SetToWaypoint("KFAR");
    // 65 nm at 130 kt (219.57 ft/s): 1798.7 s.
    gps_test::CTextGrid& trip = showSub(cal(), 1);
    EXPECT_TRUE(trip.has(1, 8, "000^"));
    EXPECT_TRUE(trip.has(3, 11, "kt ETE 00:29"));
    // 10 GAL/h for 1798.7 s and 5 GAL reserve: 59.978 lb, 9.996 GAL.
    gps_test::CTextGrid& fuel = showSub(cal(), 2);
    EXPECT_TRUE(fuel.has(3, 7, "Fuel Req     9"));
    // In kilometres: 120.4 km at 130 km/h.
    gps.distVelUnits = 1;
    // The speed keeps its number and changes its unit, so the same trip takes longer: 120.4 / 130
    // of an hour is 55.6 minutes, shown as 00:55.
    gps_test::CTextGrid& metric = showSub(cal(), 1);
    EXPECT_TRUE(metric.has(2, 7, " 120km ESA   NA"));
    EXPECT_TRUE(metric.has(3, 11, ";< ETE 00:55"));
    // Back to nautical units, since the dashed rows below are compared with their nm and kt
    // labels.
    gps.distVelUnits = 0;
    // An unknown destination: dashes.
    cal().SetToWaypoint("QQQ");
    EXPECT_FALSE(cal().IsToValid());
    gps_test::CTextGrid& dashed = showSub(cal(), 1);
    EXPECT_TRUE(dashed.has(1, 8, "---^"));
    EXPECT_TRUE(dashed.has(2, 7, "----nm ESA   NA"));
    EXPECT_TRUE(dashed.has(3, 11, "kt ETE -:--"));
    EXPECT_TRUE(showSub(cal(), 2).has(3, 7, "Fuel Req  ----"));
    // From the present position to where the aircraft is: nothing to measure.
    cal().SetToWaypoint("KZRO");
    // State 1 makes the present position the start. The aircraft stands at (0, 0), which is also
    // KZRO, so there is no course to show and the field must read dashes, not 000.
    cal().fromKindField.SetState(1);
    gps_test::CTextGrid& here = showSub(cal(), 1);
    EXPECT_TRUE(here.has(0, 16, "P.Pos"));
    EXPECT_TRUE(here.has(1, 8, "---^"));
}

// With an indicated altitude of zero the result is the correction of the setting alone. A lower
// setting raises the pressure altitude and a higher one takes it below zero, where the minus sign
// uses one of the five places.
TEST_F(GPSCalcPages, PressureAltitudeFromTheSetting)
{
    struct SCase {
        int32_t inches, hundredths;
        const char* shown;
    };
    // The steps are not symmetrical: an inch down from 29.92 adds 938 ft, an inch up takes off 911
    // ft. A linear rule for feet per inch would fail one of the rows.
    const SCase cases[] = { { 29, 92, "00002ft" }, { 28, 92, "00940ft" }, { 30, 92, "-0909ft" } };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.shown);
        cal().indicatedAltField.SetValue(0);
        cal().baroInchesField.SetValue(c.inches);
        cal().baroHundredthsField.SetValue(c.hundredths);
        // The click follows all three SetValue calls, so the page handles it with the whole
        // setting of the case in place and nothing left from the previous one.
        click(cal(), cal().baroInchesField);
        EXPECT_TRUE(showSub(cal(), 4).has(3, 14, c.shown));
    }
}

TEST_F(GPSCalcPages, DensityAltitudeRoundsAwayFromZeroOnTheHalf)
{
    struct SCase {
        float feet;
        int32_t shown;
    };
    // The first row catches rounding in two steps: 1249.6 rounded to 1250 and then to hundreds
    // would give 1300, while one step gives 1200. The halves go outwards on both sides of zero, 50
    // to 100 and -150 to -200.
    const SCase cases[] = { { 1249.6F, 1200 }, { -150.0F, -200 }, { 149.0F, 100 }, { -149.0F, -100 },
                            { 50.0F, 100 },    { 0.0F, 0 },       { 29999.9F, 30000 } };
    for (const SCase& c : cases) EXPECT_EQ(CGPSPageCAL::RoundedDensityAltitude(c.feet), c.shown) << c.feet;
    // On the page: the pressure altitude and temperature of the fields.
    cal().pressureAltField.SetValue(0);
    cal().temperatureField.SetValue(15);
    cal().temperatureSignField.SetState(0);
    gps_test::CTextGrid& shown = showSub(cal(), 5);
    // The expected figure comes from the same two functions the receiver offers, so this part
    // checks that the page feeds its own fields into them, not the formula itself.
    const int32_t expected =
        CGPSPageCAL::RoundedDensityAltitude(R::densityAltitude(0.0F, 15.0F));
    char text[16];
    std::snprintf(text, sizeof text, "%05dft", expected);
    EXPECT_TRUE(shown.has(3, 14, text));
    EXPECT_TRUE(shown.has(2, 16, "015"));
}

// Runs the same altitude and airspeed at +20 and -20 degrees. Colder air is denser, so the true
// airspeed must come out lower; if the sign were dropped both figures would be equal and the
// strict comparison would fail.
TEST_F(GPSCalcPages, TrueAirspeedKeepsTheTemperatureSign)
{
    cal().pressureAltField.SetValue(8000);
    cal().temperatureField.SetValue(20);
    cal().temperatureSignField.SetState(0);
    click(cal(), cal().temperatureField);
    // The field is read without drawing the page, so the figure has to be up to date as soon as
    // the temperature has been entered and clicked.
    const int32_t warm = cal().tasField.GetStoredValue();
    cal().temperatureSignField.SetState(1);
    click(cal(), cal().temperatureSignField);
    const int32_t cold = cal().tasField.GetStoredValue();
    EXPECT_LT(cold, warm);
    EXPECT_EQ(cal().SignedTemperature(), -20);
}

// A click on a label copies the matching aircraft value into the field beside it. The values are
// chosen off the fields' steps, so that the rounding shows: 4567.8 ft goes to the nearest hundred,
// 4600.
TEST_F(GPSCalcPages, LabelsTakeTheAircraftsInstruments)
{
    // Without weather: 29.92 inches and 59 F (15 C).
    vehicle.SetPosition(SPosition(0, 0, 4567.8));
    // The second angle is the heading, in radians: 1 radian is 57.3 degrees.
    vehicle.SetAngles(SVector(0.0, 1.0, 0.0));
    // In feet per second: 170 / 1.6878 is 100.7 knots, and the field keeps 100.
    vehicle.SetAirspeed(170.0);
    click(cal(), cal().indLabel);
    EXPECT_EQ(cal().indicatedAltField.GetStoredValue(), 4600);  // to its 100-ft step
    click(cal(), cal().baroLabel);
    EXPECT_EQ(cal().baroInchesField.GetStoredValue(), 29);
    EXPECT_EQ(cal().baroHundredthsField.GetStoredValue(), 92);
    click(cal(), cal().tempLabel);
    EXPECT_EQ(cal().SignedTemperature(), 15);
    click(cal(), cal().hdgLabel);
    EXPECT_EQ(cal().headingField.GetStoredValue(), 57);  // 1 radian
    click(cal(), cal().casLabel);
    EXPECT_EQ(cal().casField.GetStoredValue(), 100);
    // The sign of a temperature below zero goes to its own field.
    cal().temperatureField.SetValue(7);
    // The temperature field holds the magnitude and the sign field holds state 1 for minus.
    // SignedTemperature joins the two, so code that needs the real temperature must not read the
    // number field alone.
    cal().temperatureSignField.SetState(1);
    EXPECT_EQ(cal().SignedTemperature(), -7);
}

TEST_F(GPSCalcPages, WindsAreAlwaysCalm)
{
    // A heading other than zero shows that the zeros on the page are the wind's and do not merely
    // echo an unset heading.
    cal().headingField.SetValue(270);
    gps_test::CTextGrid& shown = showSub(cal(), 7);
    EXPECT_TRUE(shown.has(2, 7, "Headwind 000kt"));
    EXPECT_TRUE(shown.has(3, 7, "000^True 000kt"));
}

TEST_F(GPSCalcPages, ElapsedTimeNeverRunsBackwards)
{
    setTime(19, 0);
    // The click starts the timer at 19:00, so the next reading at 20:15 is 1:15.
    click(cal(), cal().elapsedField);
    setTime(20, 15);
    EXPECT_EQ(std::string(showSub(cal(), 3).text(3, 18, 4)), "1:15");
    // "Time Backward": the clock now lies before the timer's start.
    setTime(18, 30);
    // The difference would be minus half an hour. It is held at zero, neither shown as negative
    // nor wrapped to 23:30.
    EXPECT_EQ(std::string(showSub(cal(), 3).text(3, 18, 4)), "0:00");
    // The clock on the same drawing does follow the time back, so zero comes from the timer and
    // not from a page that failed to update.
    EXPECT_TRUE(grid.has(0, 18, "1830"));
}

TEST_F(GPSCalcPages, ClockFollowsTheZoneAndTheAlarmStaysDashed)
{
    setTime(19, 5);
    cal().timeZoneField.SetState(6);  // EDT, UTC - 4
    click(cal(), cal().timeZoneField);
    // One update period passes between the zone change and the drawing; 19:05 UTC less 4 hours
    // then reads 1505.
    gps.Update(R::kUpdatePeriod);
    gps_test::CTextGrid& shown = showSub(cal(), 3);
    EXPECT_TRUE(shown.has(0, 18, "1505"));
    EXPECT_TRUE(cal().alarmHourField.IsAllDashes());
    EXPECT_TRUE(cal().countdownHourField.IsAllDashes());
    EXPECT_TRUE(cal().countdownMinuteField.IsAllDashes());
}

// ---------------------------------------------------------------- sun

struct SSunCase {
    const char* name;
    // The calculator finds the place by this identifier in the tables, while the peer gets the
    // coordinates. Both must name the same spot or the comparison means nothing.
    const char* ident;
    const SPosition* place;
    int32_t year, month, day;
    const char* sunrise;  // HHMM, or null: never
    const char* sunset;
};

// Both events are sought from 0 h UTC of the date, so a sunset may come earlier than the sunrise.
// The two polar rows share a place in opposite seasons and expect the same text, because the page
// shows Never whether the sun stays up or down.
const SSunCase kSunCases[] = {
    { "equator", "KZRO", &kZero, 2024, 6, 1, "0554", "1801" },
    // The sun sets over Dallas on the 21st before it rises, in UTC.
    { "Dallas", "KDFW", &kDallas, 2024, 6, 21, "1120", "0139" },
    { "polar night", "KPOL", &kPolar, 2024, 12, 21, nullptr, nullptr },
    { "midnight sun", "KPOL", &kPolar, 2024, 6, 21, nullptr, nullptr },
};

// python3-ephem's sunrise and sunset from 0 h UT of the day, centre of the
// sun, no refraction by pressure and the horizon 50' down: "HH:MM:SS" or
// "never" for each, on a line for each "lat lon year month day" asked.
const char* kSunPeer = R"(
import sys, ephem
for line in sys.stdin:
    lat, lon, y, m, d = line.split()
    o = ephem.Observer()
    o.lat, o.lon = lat, lon
    o.pressure = 0
    o.horizon = '-0:50'
    o.date = ephem.Date('%s/%s/%s 00:00:00' % (y, m, d))
    out = []
    for f in (o.next_rising, o.next_setting):
        try:
            t = f(ephem.Sun(), use_center=True).datetime()
            out.append(t.strftime('%H:%M:%S'))
        except (ephem.AlwaysUpError, ephem.NeverUpError):
            out.append('never')
    print(' '.join(out))
)";

// Asks the peer about all the cases in one run, then walks the cases again in the same order,
// taking two words of its answer for each. Every shown time is thus checked twice, against the
// fixed text and against the peer.
TEST_F(GPSCalcPages, SunriseAndSunsetAgainstThePeer)
{
    std::ostringstream questions;
    for (const SSunCase& c : kSunCases) {
        // The peer wants degrees, hence the division by 3600. The stream writes six significant
        // digits by default, enough for the places here; a finer coordinate would reach the peer
        // rounded.
        questions << c.place->latitude / 3600.0 << ' ' << c.place->longitude.value() / 3600.0 << ' ' << c.year
                  << ' ' << c.month << ' ' << c.day << '\n';
    }
    const test_support::ProgramResult peer =
        test_support::runProgram({ "/usr/bin/python3", { "-c", kSunPeer }, "", questions.str() });
    // Stops the test when Python or its module fails, since every later comparison would read
    // empty answers.
    ASSERT_EQ(peer.exitCode, 0) << "python3-ephem is needed: " << peer.err;
    std::istringstream answers(peer.out);
    for (const SSunCase& c : kSunCases) {
        SCOPED_TRACE(c.name);
        std::string peerRise;
        std::string peerSet;
        answers >> peerRise >> peerSet;
        // Year and month go in before the day, because a date field cuts the day to the length of
        // the month it holds.
        cal().sunDateField.SetYear(c.year);
        cal().sunDateField.SetMonth(c.month);
        cal().sunDateField.SetDay(c.day);
        cal().LookUpSunWaypoint(c.ident);
        gps_test::CTextGrid& shown = showSub(cal(), 8);
        // Both forms fill the same 16 columns: twelve and the four digits, or eleven and the word
        // Never.
        const std::string rise = c.sunrise ? std::string("SUNRISE     ") + c.sunrise : "SUNRISE    Never";
        const std::string set = c.sunset ? std::string("SUNSET      ") + c.sunset : "SUNSET     Never";
        EXPECT_EQ(shown.text(2, 7, 16), rise);
        EXPECT_EQ(shown.text(3, 7, 16), set);
        // The peer's time lies in the minute shown.
        const auto inMinute = [](const char* hhmm, const std::string& peerTime) {
            if (!hhmm) return peerTime == "never";
            // The length test comes first and guards the rest: a missing answer is an empty
            // string, on which substr(3, 2) would throw. Seconds are ignored, so 05:54:59 matches
            // 0554 and 05:55:00 does not.
            return peerTime.size() == 8 && peerTime.substr(0, 2) == std::string(hhmm, 2) &&
                   peerTime.substr(3, 2) == std::string(hhmm + 2, 2);
        };
        EXPECT_TRUE(inMinute(c.sunrise, peerRise)) << peerRise;
        EXPECT_TRUE(inMinute(c.sunset, peerSet)) << peerSet;
    }
}

// ---------------------------------------------------------------- other pages

class GPSOtherPages : public GPSCalcPages {
protected:
    // The fuel computer works in pounds, pounds per second and feet per pound, and the pages in
    // gallons of 6 lb. The figures agree with each other: 169 ft/s over 0.052 lb/s is 3250 ft/lb.
    // Change one and the expected texts below change too.
    void SetUp() override
    {
        GPSCalcPages::SetUp();
        fuel.onBoard = 303.0;
        fuel.flow = 0.052;
        fuel.economy = 3250.0;
        gps.linkFuel(&fuel);
        oth().reserveField.SetValue(5);
        vehicle.SetAirspeed(169.0);
    }

    gps_test::CSetFuelComputer fuel;
};

// With 5 GAL (30 lb) kept back, 273 lb remain. At 0.052 lb/s they last 5250 s, or 1:27, and at
// 3250 ft/lb they carry the aircraft 146 nm. Economy is 3250 * 6 / 6076, or 3.2 nm per gallon.
TEST_F(GPSOtherPages, ReserveEnduranceAndRange)
{
    gps_test::CTextGrid& shown = showSub(oth(), 8);
    EXPECT_EQ(shown.text(1, 7, 16), "Endurance   1:27");
    EXPECT_EQ(shown.text(2, 7, 16), "Range      146nm");
    EXPECT_EQ(shown.text(3, 7, 16), "NM/GAL       3.2");
    EXPECT_EQ(shown.text(0, 7, 12), "Fuel Reserv:");
    // A reserve above the fuel on board: no endurance at any speed.
    oth().reserveField.SetValue(400);
    // One speed is above the 30-knot limit and one below, so the reserve check has to hold on both
    // paths. 400 GAL is 2400 lb against 303 on board.
    for (const double speed : { 169.0, 10.0 }) {
        vehicle.SetAirspeed(speed);
        EXPECT_EQ(showSub(oth(), 8).text(1, 7, 16), "Endurance  --:--");
    }
    // Slower than 30 knots: dashes that fit the row.
    oth().reserveField.SetValue(5);
    // 50 ft/s is 29.6 knots, just under the limit.
    vehicle.SetAirspeed(50.0);
    gps_test::CTextGrid& slow = showSub(oth(), 8);
    // Read without a length, so characters beyond the expected sixteen would also fail the
    // comparison.
    EXPECT_EQ(slow.text(1, 7), "Endurance  --:--");
    EXPECT_EQ(slow.text(2, 7), "Range     ----nm");
}

TEST_F(GPSOtherPages, WithoutAFuelSystemEverythingIsZero)
{
    gps.linkFuel(nullptr);
    struct SCase {
        int32_t reserve;
        const char* endurance;
        const char* range;
    };
    // Nothing on board: below any reserve but none.
    const SCase cases[] = { { 5, "Endurance  --:--", "Range     ----nm" }, { 0, "Endurance   0:00", "Range        0nm" } };
    // Zero on board is below a reserve of 5, which gives dashes, but not below a reserve of 0,
    // which gives real zeros. The comparison with the reserve is therefore strict.
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.reserve);
        oth().reserveField.SetValue(c.reserve);
        gps_test::CTextGrid& shown = showSub(oth(), 8);
        EXPECT_EQ(shown.text(1, 7), c.endurance);
        EXPECT_EQ(shown.text(2, 7), c.range);
    }
    EXPECT_EQ(showSub(oth(), 9).text(3, 18, 5), "    0");
    EXPECT_EQ(showSub(oth(), 7).text(1, 7, 16), "Fuel OB:       0");
}

TEST_F(GPSOtherPages, FuelFlowAndFuelToTheWaypoint)
{
    // 0.052 lb/s is 31.2 GAL/h, shown rounded up as 32.
    EXPECT_EQ(showSub(oth(), 9).text(3, 18, 5), "   32");
    SPosition ahead;
    ahead.SetFromRangeBearing(SPosition(0, 0, 0), 30.0 * R::kFeetPerNauticalMile, 0.0);
    gps.setActiveToWaypoint("AHEAD", &ahead, 0.0, R::kAirport);
    gps.setNavigationMode(R::kDirectTo);
    gps_test::CTextGrid& shown = showSub(oth(), 7);
    EXPECT_EQ(shown.text(0, 7, 6), "\\AHEAD");
    EXPECT_EQ(shown.text(1, 7, 16), "Fuel OB:      51");
    // 30 nm at 3250 ft/lb takes 56.1 lb, or 9.35 GAL, rounded up to 10. The landing fuel is then
    // the difference of the shown figures, 51 - 10.
    EXPECT_EQ(shown.text(2, 7, 16), "Fuel Req      10");
    EXPECT_EQ(shown.text(3, 7, 16), "Ldg Fuel OB   41");
    // Slower than 30 knots no figure, and the landing fuel is all on board.
    vehicle.SetAirspeed(40.0);
    gps_test::CTextGrid& slow = showSub(oth(), 7);
    EXPECT_EQ(slow.text(2, 7, 16), "Fuel Req   -----");
    EXPECT_EQ(slow.text(3, 7, 16), "Ldg Fuel OB   51");
}

TEST_F(GPSOtherPages, FuelUsedRestartsAfterRefuelling)
{
    // Drawn for its effect: the first showing records 303 lb as the fuel from which the use is
    // counted.
    showSub(oth(), 10);
    fuel.onBoard = 283.0;
    // 20 lb used is 3.3 GAL, rounded up to 4.
    EXPECT_EQ(showSub(oth(), 10).text(3, 18, 5), "    4");
    fuel.onBoard = 320.0;
    EXPECT_EQ(showSub(oth(), 10).text(3, 18, 5), "    0");
    // More fuel than at the start replaces the starting amount, so the count begins again at 320
    // lb and the next 6 lb read as 1 GAL.
    EXPECT_EQ(oth().GetInitialFuelOnBoard(), 320.0F);
    fuel.onBoard = 314.0;
    EXPECT_EQ(showSub(oth(), 10).text(3, 18, 5), "    1");
}

// The page field and the receiver's entry are kept equal by Update, and whichever was changed last
// wins: 12 from the page, 20 from the receiver, then 3 from the page. The receiver reports the
// reserve in pounds, 6 to the gallon.
TEST_F(GPSOtherPages, ReserveIsWhatTheReceiverKeepsBack)
{
    oth().reserveField.SetValue(12);
    gps.Update(R::kUpdatePeriod);
    EXPECT_FLOAT_EQ(gps.getReserveFuel(), 72.0F);
    // A reserve the receiver is given (as a copy of another receiver takes
    // its reserve) shows on the page and stays.
    gps.reserveEntry = 20.0F;
    gps.Update(R::kUpdatePeriod);
    EXPECT_EQ(oth().reserveField.GetStoredValue(), 20);
    EXPECT_FLOAT_EQ(gps.getReserveFuel(), 120.0F);
    oth().reserveField.SetValue(3);
    gps.Update(R::kUpdatePeriod);
    EXPECT_FLOAT_EQ(gps.getReserveFuel(), 18.0F);
}

TEST_F(GPSOtherPages, StillAirAndTexts)
{
    gps_test::CTextGrid& air = showSub(oth(), 11);
    EXPECT_EQ(air.text(2, 7, 14), "No wind      0");
    EXPECT_TRUE(showSub(oth(), 3).has(2, 8, "Not Available"));
    EXPECT_TRUE(showSub(oth(), 6).has(0, 9, "SW REVISION"));
    EXPECT_TRUE(showSub(oth(), 1).has(0, 7, "State      NAV"));
}

TEST_F(GPSOtherPages, ListKnobWithTheCursorOn)
{
    gps.setFocusPage(&oth());
    oth().pageNumber = 4;
    oth().UpdateFields();
    press(R::kButtonCRSR);
    ASSERT_EQ(gps.getCursorFlag(), 1);
    press(R::kButtonRight);
    // The knob moves the (empty) list, not the sub-page.
    EXPECT_EQ(oth().pageNumber, 4);
    EXPECT_EQ(oth().GetUserListIndex(), 0);
    click(oth(), oth().listRowFields[1]);
    EXPECT_EQ(oth().GetSelectedRow(), 1);
    // A click on a field outside the list drops the row selection, and -1 stands for no row.
    click(oth(), oth().reserveField);
    EXPECT_EQ(oth().GetSelectedRow(), -1);
    // With the cursor off the knob steps the sub-pages.
    gps.setCursorFlag(0);
    press(R::kButtonRight);
    EXPECT_EQ(oth().pageNumber, 5);
}

} // namespace
