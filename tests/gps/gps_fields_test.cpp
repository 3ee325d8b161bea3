// The fields of the KLN 89's pages: stepping through the entry alphabets
// and the digits under the pointer, number formats and unit conversions,
// the coordinate and date fields, the choice and unit fields, and the
// course deviation line on a leg, in display pixels.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "../render/twod_test_support.h"
#include "gps/fields/gps_cdi_field.h"
#include "gps/fields/gps_choice_fields.h"
#include "gps/fields/gps_container_fields.h"
#include "gps/fields/gps_number_fields.h"
#include "gps/kln89_fakes.h"
#include "gps/radio/gps_font.h"
#include "shell/app/vrk_app.h"
#include "shell/devices/mouse_device.h"
#include "shell/startup/sample_data.h"
#include "sim/situation.h"
#include "sim/vehicle/vehicle.h"
#include "support/restored_value.h"
#include "support/temp_folder.h"

namespace {

using gps_test::CFixedVariationGPS;
using gps_test::CountedChecks;

// A mouse whose place the test sets.
class CPlacedMouse : public CMouseInputDevice {
public:
    uint32_t GetDoubleClickTime() override { return 500; }
    void GetState(int32_t* x, int32_t* y, uint32_t* buttons) override
    {
        *x = mX;
        *y = mY;
        *buttons = 0;
    }
};

class GPSFields : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The receivers' one font, from the sample, whatever an earlier test
        // found.
        test_support::TempFolder folder;
        const std::vector<uint8_t> font = sampleDigitFont();
        folder.write("art/digittxt.raw", std::string(font.begin(), font.end()));
        test_support::CurrentFolder inside(folder.path());
        CountedChecks quiet;
        CGPSFont::reloadShared();
    }

    GPSFields()
    {
        gSituation = &situation;
        // The situation deletes the device when it ends.
        gMouseInputDevice = mouse;
        gps.setDisplayScale(0);
    }

    // A text field attached to the receiver, placed and filled.
    void layOut(CGPSPageField& field, int32_t length, int32_t row, int32_t column, const std::string& text)
    {
        field.SetRadio(&gps);
        field.SetLength(length);
        field.SetCell(row, column);
        field.SetText(text);
    }

    // The pointer at a screen pixel, as the situation reads it each frame.
    void pointAt(int32_t x, int32_t y)
    {
        mouse->SetPosition(x, y);
        situation.ProcessMouse();
    }

    // A button pressed over a field (1 left, 2 right).
    static void press(CGPSComponentBase& field, int32_t button)
    {
        SComponentEvent event;
        event.kind = kMouseButtonDown;
        event.buttons = button;
        field.OnMouseEvent(event);
    }
    static void click(CGPSComponentBase& field, int32_t button)
    {
        SComponentEvent event;
        event.kind = kMouseClick;
        event.count = 1;
        event.buttons = button;
        field.OnMouseEvent(event);
    }

    twod_test::TwoDFrame frame{322, 78, 32};
    test_support::RestoredValue<CSituation*> savedSituation{gSituation};
    test_support::RestoredValue<CMouseInputDevice*> savedMouse{gMouseInputDevice};
    CSituation situation;
    CPlacedMouse* mouse = new CPlacedMouse;
    CFixedVariationGPS gps{0.0F};
};

// ---------------------------------------------------------------- text fields

TEST_F(GPSFields, CharactersStepThroughTheirAlphabet)
{
    struct Case {
        int32_t set;
        char from;
        char up;
        char down;
    };
    const Case cases[] = {
        {0, 'Z', '0', 'Y'}, {0, '9', ' ', '8'}, {0, ' ', '-', '9'}, {0, '-', 'A', ' '}, {0, 'A', 'B', '-'},
        {1, 'A', 'B', ' '}, {1, ' ', 'A', '9'}, {2, '9', 'A', '8'}, {2, 'A', 'B', '9'}, {3, '9', '0', '8'},
        {3, '0', '1', '9'}, {0, 'a', 'A', '-'}, {3, 'K', '0', '9'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("set ") + std::to_string(c.set) + " '" + c.from + "'");
        for (const bool up : {true, false}) {
            CGPSStringField field;
            field.SetCharacterSet(c.set);
            layOut(field, 3, 0, 0, std::string("X") + c.from + "X");
            pointAt(14 + 3, 5);  // over the second character
            press(field, up ? 2 : 1);
            EXPECT_EQ(field.GetSelectedColumn(), 1);
            EXPECT_EQ(field.GetText()[1], up ? c.up : c.down);
            EXPECT_EQ(field.GetText()[0], 'X');
        }
    }
}

TEST_F(GPSFields, PointerOutsideSelectsNothingAndStepsNothing)
{
    CGPSAlphaNumField field;
    layOut(field, 4, 1, 2, "ABCD");  // pixels 28..83, 18..35
    EXPECT_EQ(field.GetSelectedColumn(), CGPSPageField::kNewText);
    const struct {
        int32_t x, y, column;
    } places[] = {{27, 20, -777}, {28, 18, 0}, {83, 35, 3}, {84, 20, -777}, {50, 36, -777}, {42, 20, 1}};
    for (const auto& place : places) {
        pointAt(place.x, place.y);
        field.UpdateHover();
        EXPECT_EQ(field.GetSelectedColumn(), place.column) << place.x << "," << place.y;
        EXPECT_EQ(field.IsHovered(), place.column >= 0);
    }
    pointAt(0, 0);
    press(field, 2);
    EXPECT_STREQ(field.GetText(), "ABCD");
}

TEST_F(GPSFields, LengthAndTextStayInsideTheField)
{
    CountedChecks checks;
    CGPSStringField field;
    field.SetRadio(&gps);
    field.SetLength(20);
    EXPECT_EQ(CountedChecks::counted, 1);
    EXPECT_EQ(field.GetLength(), CGPSPageField::MAX_CHARACTER_COUNT);
    field.SetLength(0);
    EXPECT_EQ(field.GetLength(), 1);
    field.SetLength(5);
    field.SetText("KSFO INTERNATIONAL");
    EXPECT_STREQ(field.GetText(), "KSFO ");
    EXPECT_EQ(field.GetTrimmedText(), "KSFO");
    field.SetText("");
    EXPECT_TRUE(field.IsBlank());
    field.FillDashes();
    EXPECT_TRUE(field.IsAllDashes());
    EXPECT_STREQ(field.GetText(), "-----");
}

// ---------------------------------------------------------------- number fields

TEST_F(GPSFields, NumberFieldsShowTheirValue)
{
    struct Case {
        int32_t maximum, minimum, delta, value;
        const char* shown;
        int32_t stored;
    };
    const Case cases[] = {
        {999, 0, 10, 47, "050", 50},      {999, 0, 10, 44, "040", 40},   {999, -99, 1, -5, "-05", -5},
        {999, 0, 1, 1234, "999", 999},    {999, 5, 1, 2, "005", 5},      {9999, 0, 100, 9990, "9900", 9900},
        {99999, 0, 100, 149, "00100", 100}, {99999, 0, 100, 150, "00200", 200},
    };
    for (const Case& c : cases) {
        CGPSIntField field;
        field.SetRadio(&gps);
        field.SetMaximum(c.maximum);
        field.SetMinimum(c.minimum);
        field.SetDelta(c.delta);
        field.SetValue(c.value);
        EXPECT_STREQ(field.GetText(), c.shown) << c.value;
        EXPECT_EQ(field.GetIntValue(), c.stored) << c.value;
    }
}

// A value wider than its field shows dashes and is reported; nothing is
// written before the text.
TEST_F(GPSFields, ValueTooWideShowsDashes)
{
    CountedChecks checks;
    CGPSIntField field;
    field.SetRadio(&gps);
    field.SetMaximum(99);
    field.SetMinimum(-999);
    field.SetValue(-100);
    EXPECT_STREQ(field.GetText(), "--");
    EXPECT_EQ(CountedChecks::counted, 1);
}

TEST_F(GPSFields, DigitUnderThePointerSteps)
{
    struct Case {
        int32_t maximum, minimum, delta, value, column, button, expected;
    };
    const Case cases[] = {
        {999, 0, 1, 100, 1, 2, 110},      // the middle digit of three: tens
        {999, 0, 1, 100, 2, 1, 99},       // the last: ones
        {999, 0, 1, 100, 0, 2, 200},      // the first: hundreds
        {9999, 0, 100, 1000, 3, 2, 1100}, // a step of 100 wherever the pointer is
        {9999, 0, 100, 1000, 0, 2, 2000},
        {9999, 0, 1, 9999, 0, 2, 0},      // past the maximum: the minimum
        {9999, 10, 1, 500, 0, 1, 9999},   // below the minimum: the maximum
    };
    for (const Case& c : cases) {
        CGPSIntField field;
        field.SetRadio(&gps);
        field.SetMaximum(c.maximum);
        field.SetMinimum(c.minimum);
        field.SetDelta(c.delta);
        field.SetCell(0, 0);
        field.SetValue(c.value);
        pointAt(c.column * 14 + 2, 9);
        press(field, c.button);
        EXPECT_EQ(field.GetIntValue(), c.expected) << c.value << " column " << c.column;
    }
}

TEST_F(GPSFields, VelocityFollowsTheDistanceUnit)
{
    CGPSVelocityField field;
    field.SetRadio(&gps);
    field.SetMaximum(999);
    field.SetValue(100);
    EXPECT_NEAR(field.GetValue(), 168.9F, 1e-3F);  // feet per second
    gps.distVelUnits = 1;
    field.FollowUnits();
    EXPECT_STREQ(field.GetText(), "185");  // 185.33 km/h
    EXPECT_NEAR(field.GetValue(), 185.0 / 1.09728, 1e-3);
    gps.distVelUnits = 0;
    field.FollowUnits();
    EXPECT_STREQ(field.GetText(), "099");
}

TEST_F(GPSFields, AltitudeFollowsTheAltitudeUnit)
{
    CGPSAltAptField field;
    field.SetRadio(&gps);
    EXPECT_EQ(field.GetDelta(), 100);
    field.SetMaximum(99999);
    field.SetValue(1000);
    gps.altAptUnits = 1;
    field.FollowUnits();
    EXPECT_EQ(field.GetDelta(), 10);
    EXPECT_EQ(field.GetStoredValue(), 300);  // 304.8 m to the step of 10
    EXPECT_NEAR(field.GetValue(), 300 / 0.3048, 1e-2);
    gps.altAptUnits = 0;
    field.FollowUnits();
    EXPECT_EQ(field.GetDelta(), 100);
    EXPECT_EQ(field.GetStoredValue(), 1000);  // 984 ft to the step of 100
}

// ---------------------------------------------------------------- texts

TEST_F(GPSFields, CoordinatesSplitForDisplay)
{
    struct Case {
        bool longitude;
        double degrees;
        const char* text;
    };
    const Case cases[] = {
        {true, 359.5, "W  0^30.00'"},   {true, 0.5, "E  0^30.00'"},     {true, 180.0, "E180^00.00'"},
        {true, 237.75, "W122^15.00'"},  {false, 37.5125, "N 37^30.75'"}, {false, -37.5125, "S 37^30.75'"},
        {false, 0.0, "N  0^00.00'"},
    };
    for (const Case& c : cases) {
        const double arcSeconds = c.degrees * 3600.0;
        const std::string text = c.longitude
            ? CGPSComponentBase::FormatLongitude(CGPSComponentBase::SplitLongitude(arcSeconds))
            : CGPSComponentBase::FormatLatitude(CGPSComponentBase::SplitLatitude(arcSeconds));
        EXPECT_EQ(text, c.text) << c.degrees;
    }
}

TEST_F(GPSFields, LongitudeFieldShowsItsParts)
{
    CGPSLongitudeField longitude;
    longitude.SetRadio(&gps);
    longitude.SetLongitude(359.5 * 3600.0);
    EXPECT_EQ(longitude.hemisphere.GetState(), 1);
    EXPECT_STREQ(longitude.degrees.GetText(), "  0");
    EXPECT_STREQ(longitude.minutes.GetText(), "30");
    EXPECT_STREQ(longitude.hundredths.GetText(), "00");
    CGPSLatitudeField latitude;
    latitude.SetRadio(&gps);
    latitude.SetLatitude(-45.25 * 3600.0);
    EXPECT_EQ(latitude.hemisphere.GetState(), 1);
    EXPECT_STREQ(latitude.degrees.GetText(), "45");
    EXPECT_STREQ(latitude.minutes.GetText(), "15");
}

TEST_F(GPSFields, DateKeepsTheDayInsideTheMonth)
{
    struct Case {
        int32_t year, month, wantedDay, shownDay;
    };
    const Case cases[] = {
        {1999, 2, 29, 28}, {2000, 2, 29, 29}, {2004, 2, 31, 29}, {1900, 2, 29, 28},
        {1999, 12, 31, 31}, {1999, 4, 31, 30}, {2001, 1, 1, 1},
    };
    for (const Case& c : cases) {
        CGPSDateField date;
        date.SetRadio(&gps);
        date.SetYear(c.year);
        date.SetMonth(c.month);
        date.SetDay(c.wantedDay);
        EXPECT_EQ(date.day.GetIntValue(), c.shownDay) << c.year << "-" << c.month;
        EXPECT_STREQ(date.month.GetText(), CGPSComponentBase::MonthAbbreviation(c.month));
    }
    // A day set first is cut when the month turns out shorter.
    CGPSDateField date;
    date.SetRadio(&gps);
    date.SetYear(1999);
    date.SetMonth(1);
    date.SetDay(31);
    date.SetMonth(2);
    EXPECT_EQ(date.day.GetIntValue(), 28);
    date.SetYear(2000);
    date.SetMonth(2);
    date.SetDay(29);
    EXPECT_EQ(date.day.GetIntValue(), 29);
}

TEST_F(GPSFields, TimesAndDistancesFormat)
{
    const struct {
        int32_t hour, wrapped;
    } hours[] = {{-1, 23}, {-24, 0}, {-25, 23}, {0, 0}, {23, 23}, {24, 0}, {49, 1}};
    for (const auto& h : hours) EXPECT_EQ(CGPSComponentBase::WrapHour(h.hour), h.wrapped) << h.hour;
    EXPECT_EQ(CGPSComponentBase::WrapMinute(-1), 59);
    CVRKTime time;
    time.SetDate(2, 9, 2000);
    time.SetTime(2, 5, 7, 0);
    EXPECT_EQ(CGPSComponentBase::FormatHHMM(time, -5), "2105");
    EXPECT_EQ(CGPSComponentBase::FormatHHMMSS(time, 0), "0205:07");
    EXPECT_EQ(CGPSComponentBase::FormatDate(time), "09 FEB 2000");

    CGPSStringField field;
    field.SetRadio(&gps);
    // Along the equator the distance grows with the longitude: one degree
    // measured gives the longitude of any distance.
    const SPosition origin;
    const double milesPerDegree = field.DistanceInUnits(origin, SPosition(0.0, 3600.0, 0.0));
    ASSERT_NEAR(milesPerDegree, 60.0, 0.2);
    const struct {
        double nauticalMiles;
        const char* text;
    } distances[] = {{50.0, "50.0nm"}, {5.26, " 5.3nm"}, {99.94, "99.9nm"}, {250.5, " 250nm"},
                     {9998.5, "9998nm"}, {10000.0, "--.-nm"}};
    for (const auto& d : distances) {
        const SPosition there(0.0, d.nauticalMiles / milesPerDegree * 3600.0, 0.0);
        EXPECT_EQ(field.FormatDistance(origin, there), d.text) << d.nauticalMiles;
    }
}

// ---------------------------------------------------------------- choice and unit fields

TEST_F(GPSFields, ChoiceFieldsStepAndWrap)
{
    CGPSMonthField month;
    month.SetRadio(&gps);
    EXPECT_STREQ(month.GetText(), "JAN");
    click(month, 1);
    EXPECT_STREQ(month.GetText(), "DEC");
    click(month, 2);
    click(month, 2);
    EXPECT_STREQ(month.GetText(), "FEB");

    CGPSTimeZoneField zone;
    zone.SetRadio(&gps);
    EXPECT_STREQ(zone.GetText(), "UTC");
    click(zone, 2);
    EXPECT_STREQ(zone.GetText(), CKLN89GPSRadio::getTimeZoneAbbreviation(1));
    EXPECT_EQ(zone.GetZoneOffset(), CKLN89GPSRadio::getTimeZoneOffset(1));
}

TEST_F(GPSFields, UnitFieldsSetTheReceiversUnits)
{
    gps.distVelUnits = 1;
    CGPSDistVelUnitsField distance;
    distance.SetRadio(&gps);
    EXPECT_EQ(gps.distVelUnits, 0);
    EXPECT_STREQ(distance.UnitText(), "nm-kt");
    click(distance, 1);
    EXPECT_EQ(gps.distVelUnits, 1);
    EXPECT_STREQ(distance.UnitText(), "km-;<");
    click(distance, 1);
    EXPECT_EQ(gps.distVelUnits, 0);

    CGPSBaroUnitsField baro;
    baro.SetRadio(&gps);
    click(baro, 2);
    EXPECT_EQ(gps.baroUnits, 2);
    EXPECT_STREQ(baro.UnitText(), "hP");

    CGPSLiquidUnitsField liquid;
    liquid.SetRadio(&gps);
    for (int32_t i = 0; i < CKLN89GPSRadio::LIQUID_UNITS_COUNT; ++i) click(liquid, 1);
    EXPECT_EQ(gps.liquidUnits, 0);
}

// ---------------------------------------------------------------- course deviation

// A due-north leg from (0", 0") to (600" N, 0"), the aircraft half way.
class GPSCourseDeviation : public GPSFields {
protected:
    GPSCourseDeviation() { aircraft.SetPosition(SPosition(300.0, 0.0, 1000.0)); }

    void flyDirectTo()
    {
        const SPosition from(0.0, 0.0, 0.0);
        const SPosition to(600.0, 0.0, 0.0);
        radio.setActiveFromWaypoint("FROM", &from, 0.0, CKLN89GPSRadio::kOtherNavaid);
        radio.setActiveToWaypoint("TO", &to, 0.0, CKLN89GPSRadio::kOtherNavaid);
        radio.setNavigationMode(CKLN89GPSRadio::kDirectTo);
        radio.rebuildWaypointSegment();
    }

    CVehicle aircraft;
    CFixedVariationGPS radio{0.0F, &aircraft};
};

TEST_F(GPSCourseDeviation, SteeringTextAndNeedleOnEitherSide)
{
    struct Case {
        double longitude;  // arc-seconds east
        double crossTrack;
        const char* steering;
        const char* format;
        int32_t fullNeedle;
        int32_t halfNeedle;
    };
    const Case cases[] = {
        {15.0, 1519.0, "Fly L  0.25nm", "0.25`", 213, 108},
        {-15.0, -1519.0, "Fly R  0.25nm", "0.25\\", 221, 111},
    };
    for (const Case& c : cases) {
        aircraft.SetPosition(SPosition(300.0, c.longitude, 1000.0));
        flyDirectTo();
        radio.setDisplayScale(0);
        CGPSCDIField cdi;
        cdi.SetRadio(&radio);
        EXPECT_NEAR(cdi.CrossTrackFeet(), c.crossTrack, 1.0);
        EXPECT_NEAR(cdi.Deviation(), -c.crossTrack / (5.0 * 6076.0), 1e-4);
        EXPECT_EQ(cdi.FormatCrossTrack(), c.format);
        click(cdi, 1);
        EXPECT_EQ(cdi.ContentText(), c.steering);
        // The needle in display pixels, drawn on a surface at the display's origin.
        CDrawSurface::setColor(9);
        const CDrawSurface display(0, 0, 322, 78);
        radio.setDisplayScale(0);
        CGPSComponentBase bar;
        bar.SetRadio(&radio);
        bar.SetPosition(0, 0);
        bar.SetSize(322, 78);
        EXPECT_EQ(bar.DrawDeviationBar(1, 10, cdi.Deviation()), c.fullNeedle);
        EXPECT_TRUE(frame.is(c.fullNeedle, 19, 9));
        EXPECT_TRUE(frame.is(c.fullNeedle + 2, 19, 9));
        radio.setDisplayScale(1);
        EXPECT_EQ(bar.DrawDeviationBar(1, 10, cdi.Deviation()), c.halfNeedle);
        EXPECT_TRUE(frame.is(c.halfNeedle, 10, 9));
        EXPECT_TRUE(frame.is(c.halfNeedle + 1, 10, 9));
        CDrawSurface::setColor(0);
    }
}

// On its page the field draws in the page's cells: the needle 15" east of
// the leg stands at display x 213 whatever cell the page gave the field.
TEST_F(GPSCourseDeviation, FieldDrawsInItsPagesCells)
{
    aircraft.SetPosition(SPosition(300.0, 15.0, 1000.0));
    flyDirectTo();
    radio.setDisplayScale(0);
    radio.setState(CKLN89GPSRadio::kStateNAV);
    CGPSComponentBase page;
    page.SetRadio(&radio);
    page.SetPosition(0, 0);
    page.SetSize(322, 78);
    CGPSCDIField cdi;
    cdi.SetRadio(&radio);
    page.AddChild(&cdi);
    cdi.SetCell(1, 8);
    pointAt(300, 70);
    cdi.Draw();
    EXPECT_NE(frame.raw(213, 19), 0u);
    EXPECT_NE(frame.raw(215, 19), 0u);
    EXPECT_EQ(frame.raw(214, 19), 0u);
    int outside = 0;
    for (int y = 0; y < 78; ++y)
        for (int x = 0; x < 322; ++x) outside += (y < 18 || y > 35 || x < 112) && frame.raw(x, y) != 0;
    EXPECT_EQ(outside, 0);
}

TEST_F(GPSCourseDeviation, WithoutNavigationTheFlagShows)
{
    CGPSCDIField cdi;
    cdi.SetRadio(&radio);
    EXPECT_EQ(cdi.ContentText(), "&&F&L A&G&&");
    EXPECT_EQ(cdi.FormatCrossTrack(), "-.--");
    click(cdi, 1);
    EXPECT_EQ(cdi.ContentText(), "Fly -  --.-nm");
    click(cdi, 1);
    EXPECT_TRUE(cdi.IsScaleMode());
    EXPECT_EQ(cdi.ContentText(), "CDI Scale:5.0nm");
    click(cdi, 1);
    EXPECT_EQ(cdi.GetMode(), CGPSCDIField::kDeviationBar);
    click(cdi, 2);
    EXPECT_EQ(cdi.GetMode(), CGPSCDIField::kFullScale);
    const float scales[] = {0.3F, 1.0F, 5.0F, 0.3F};
    for (float scale : scales) {
        cdi.StepFullScale();
        EXPECT_FLOAT_EQ(cdi.GetFullScale(), scale);
    }
}

TEST_F(GPSCourseDeviation, CrossTrackTextBySize)
{
    flyDirectTo();
    CGPSCDIField cdi;
    cdi.SetRadio(&radio);
    // Just over 10 nm takes one decimal (exactly 10 still takes two).
    const struct {
        double longitude;
        const char* text;
    } cases[] = {{15.0, "0.25`"}, {-601.0, "10.0\\"}, {3600.0, "60.0`"}, {7200.0, "-.--"}};
    for (const auto& c : cases) {
        aircraft.SetPosition(SPosition(300.0, c.longitude, 1000.0));
        EXPECT_EQ(cdi.FormatCrossTrack(), c.text) << c.longitude;
    }
}

TEST_F(GPSCourseDeviation, ToFromBearingsOfAReference)
{
    CGPSToFromField toFrom;
    toFrom.SetRadio(&radio);
    EXPECT_STREQ(toFrom.GetText(), "---^Fr");
    // Due north of the aircraft: 0 to, 180 from.
    toFrom.SetReferencePosition(SPosition(300.0 + 1800.0, 0.0, 0.0));
    toFrom.Draw();
    EXPECT_STREQ(toFrom.GetText(), "180^Fr");
    click(toFrom, 1);
    toFrom.Draw();
    EXPECT_STREQ(toFrom.GetText(), "000^To");
    toFrom.ClearReference();
    toFrom.Draw();
    EXPECT_STREQ(toFrom.GetText(), "---^To");
}

}  // namespace

namespace {

// ---------------------------------------------------------------- held buttons

// An application whose frames last an eighth of a second.
class CEighthSecondApp : public CVRKApp {
public:
    float GetFrameTime() override { return 0.125F; }
};

// A held button repeats its step after more than a second, then every 0.4 s,
// twice as fast after each repeat past the sixth (at most once a frame once
// the interval is shorter than a frame); a new press starts over.
TEST_F(GPSFields, HeldButtonRepeatsFasterAndFaster)
{
    CEighthSecondApp app;
    CGPSIntField field;
    field.SetRadio(&gps);
    field.SetMaximum(9999);
    field.SetCell(0, 0);
    pointAt(3 * 14 + 2, 9);  // the last digit
    press(field, 2);
    ASSERT_EQ(field.GetIntValue(), 1);
    SComponentEvent drag;
    drag.kind = kMouseDrag;
    drag.buttons = 2;
    drag.x = 2;
    drag.y = 2;
    const struct {
        int32_t drags;    // frames held since the press
        int32_t repeats;  // steps repeated by then
    } timeline[] = {{8, 0}, {9, 1}, {11, 1}, {12, 2}, {15, 3}, {27, 6}, {28, 7}, {31, 8}, {32, 9}, {33, 10}, {34, 11}, {40, 17}};
    int32_t drags = 0;
    for (const auto& point : timeline) {
        for (; drags < point.drags; ++drags) field.OnMouseEvent(drag);
        EXPECT_EQ(field.GetIntValue(), 1 + point.repeats) << "after " << point.drags << " frames";
    }
    // Outside the field the button repeats nothing.
    SComponentEvent outside = drag;
    outside.x = -1;
    field.OnMouseEvent(outside);
    EXPECT_EQ(field.GetIntValue(), 18);
    press(field, 2);
    for (int32_t i = 0; i < 8; ++i) field.OnMouseEvent(drag);
    EXPECT_EQ(field.GetIntValue(), 19);
}

// ---------------------------------------------------------------- drawing

// The receiver's blink phase, put back at the end of the scope.
class BlinkPhase {
public:
    explicit BlinkPhase(float seconds) : saved(CKLN89GPSRadio::getBlinkTimer()) { CKLN89GPSRadio::setBlinkTimer(seconds); }
    ~BlinkPhase() { CKLN89GPSRadio::setBlinkTimer(saved); }

private:
    float saved;
};

class GPSFieldDrawing : public GPSFields {
protected:
    // Lit pixels (not black) of the frame inside and outside a rectangle.
    int litInside(int left, int top, int right, int bottom) const
    {
        int count = 0;
        for (int y = top; y <= bottom; ++y)
            for (int x = left; x <= right; ++x) count += screen.raw(x, y) != 0;
        return count;
    }
    int litOutside(int left, int top, int right, int bottom) const
    {
        return litInside(0, 0, 321, 77) - litInside(left, top, right, bottom);
    }
    void clear()
    {
        for (int y = 0; y < 78; ++y)
            for (int x = 0; x < 322; ++x) screen.set(x, y, 0);
    }

    twod_test::TwoDFrame& screen = frame;
    CGPSComponentBase display;

    GPSFieldDrawing()
    {
        display.SetRadio(&gps);
        display.SetPosition(0, 0);
        display.SetSize(322, 78);
    }
    ~GPSFieldDrawing() override { CDrawSurface::setColor(0); }
};

// The symbols keep to their cells at both scales: the leg arrow to its two
// cells, the direct-to symbol to three, a triangle to the gap of its bar.
TEST_F(GPSFieldDrawing, SymbolsKeepToTheirCells)
{
    for (const int32_t scale : {0, 1}) {
        gps.setDisplayScale(scale);
        const int w = gps.getCellWidth();
        const int h = gps.getCellHeight();
        CDrawSurface::setColor(255, 255, 255);
        clear();
        display.DrawLegArrow(2, 3, false);
        EXPECT_GT(litInside(3 * w, 2 * h, 5 * w - 1, 3 * h - 1), 4) << scale;
        EXPECT_EQ(litOutside(3 * w, 2 * h, 5 * w - 1, 3 * h - 1), 0) << scale;
        clear();
        display.DrawDirectToSymbol(2, 3, false);
        EXPECT_GT(litInside(3 * w, 2 * h, 4 * w - 1, 3 * h - 1), 4) << scale;  // the "D"
        EXPECT_EQ(litOutside(3 * w, 2 * h, 6 * w - 1, 3 * h - 1), 0) << scale;
        clear();
        gps.setState(CKLN89GPSRadio::kStateNAV);
        display.DrawToIndicator(1, 10, 0.0F);
        const int gapLeft = 15 * w;
        EXPECT_GT(litInside(gapLeft, h, gapLeft + w - 1, 2 * h - 1), 4) << scale;
        EXPECT_EQ(litOutside(10 * w, h, 21 * w - 1, 2 * h - 1), 0) << scale;
        // The lit lines of the triangle are in the highlight colour.
        bool highlight = false;
        for (int y = h; y < 2 * h; ++y)
            for (int x = gapLeft; x < gapLeft + w; ++x) highlight |= screen.raw(x, y) == 0xFFA766u;
        EXPECT_TRUE(highlight) << scale;
    }
}

TEST_F(GPSFieldDrawing, SymbolsBlinkWhenAsked)
{
    CDrawSurface::setColor(255, 255, 255);
    {
        BlinkPhase dark(1.1F);
        display.DrawLegArrow(0, 0, true);
        display.DrawDirectToSymbol(2, 0, true);
        EXPECT_EQ(litInside(0, 0, 321, 77), 0);
        display.DrawLegArrow(0, 0, false);
        EXPECT_GT(litInside(0, 0, 321, 77), 0);
    }
}

// Stage 0 shows the whole emblem; each later stage one part fewer, from 4 on
// nothing. The emblem stays within its area at both scales.
TEST_F(GPSFieldDrawing, EmblemBuildsUpByStages)
{
    CDrawSurface::setColor(255, 255, 255);
    int previous = 1 << 30;
    for (const float stage : {0.0F, 1.0F, 2.0F, 3.0F, 3.5F}) {
        clear();
        display.DrawEmblem(20, 4, stage);
        const int lit = litInside(0, 0, 321, 77);
        EXPECT_LT(lit, previous) << stage;
        EXPECT_EQ(litOutside(20, 4, 20 + 80, 4 + 24), 0) << stage;
        previous = lit;
    }
    EXPECT_EQ(previous, 0);
    gps.setDisplayScale(1);
    clear();
    display.DrawEmblem(10, 2, 0.0F);
    EXPECT_GT(litInside(10, 2, 10 + 40, 2 + 12), 0);
    EXPECT_EQ(litOutside(10, 2, 10 + 40, 2 + 12), 0);
}

// A highlighted field lights its cells' dots behind black glyphs and leaves
// the text mode as it found it.
TEST_F(GPSFieldDrawing, HighlightedFieldLightsItsCells)
{
    CGPSStringField field;
    layOut(field, 2, 1, 1, "AB");
    field.SetHighlighted(true);
    pointAt(300, 70);
    const uint8_t mode = CKLN89GPSRadio::getTextMode();
    field.Draw();
    EXPECT_EQ(CKLN89GPSRadio::getTextMode(), mode);
    EXPECT_EQ(screen.raw(14 + 1, 18 + 1), 0xFF862Du);  // a dot of the first cell
    EXPECT_EQ(screen.raw(28 + 13, 18 + 17), 0xFF862Du);  // the last dot of the second
    EXPECT_EQ(litOutside(14, 18, 41, 35), 0);
}

// Under the pointer the field blinks with the shared phase and its cells are
// underlined; away from it the text is steady.
TEST_F(GPSFieldDrawing, HoveredFieldBlinksAndIsUnderlined)
{
    CGPSPageField field;
    layOut(field, 3, 2, 4, "NAV");  // pixels 56..97, 36..53
    const int underline = 53;
    const struct {
        int32_t pointerX;
        float blink;
        bool text;
        bool underlined;
    } cases[] = {{60, 0.5F, true, true}, {60, 1.1F, false, true}, {200, 1.1F, true, false}, {200, 0.5F, true, false}};
    for (const auto& c : cases) {
        BlinkPhase phase(c.blink);
        clear();
        pointAt(c.pointerX, 40);
        field.Draw();
        EXPECT_EQ(litInside(56, 36, 97, underline - 1) > 0, c.text) << c.pointerX << " " << c.blink;
        EXPECT_EQ(litInside(56, underline, 97, underline) > 0, c.underlined) << c.pointerX << " " << c.blink;
        EXPECT_EQ(litOutside(56, 36, 97, underline), 0);
    }
}

}  // namespace
