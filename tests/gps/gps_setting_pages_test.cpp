// The KLN 89's setup page (SET), the altitude page (ALT) and the centre
// page (CTR): the display colour by brightness, the time in a zone, the
// nearest-airport criteria in every unit, the sub-pages without fields, the
// altimeter setting from the aircraft's weather and the way ALT leaves its
// page.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gps/gps_screen.h"
#include "gps/gps_text_grid.h"
#include "gps/kln89_fakes.h"
#include "gps/pages/gps_alt_page.h"
#include "gps/pages/gps_set_page.h"
#include "sim/body/object_weather_base.h"
#include "sim/body/simulation_hooks.h"
#include "sim/situation.h"
#include "sim/vehicle/vehicle.h"
#include "support/restored_value.h"

namespace {

using gps_test::CountedChecks;
using gps_test::CTextGrid;
using R = CKLN89GPSRadio;

// Weather whose altimeter setting the test chooses.
class CFixedAltimeterWeather : public CStandardDayWeather {
public:
    using CStandardDayWeather::CStandardDayWeather;
    double GetAltimeter(const SPosition&) override { return setting; }
    // Static because the weather object is created inside a hook, where the test gets no pointer
    // to it. The value is shared by all instances and outlives them, so a case sets it before
    // reading.
    static inline double setting = 29.92;
};

// An aircraft whose weather the test makes and drops.
class CWeatherVehicle : public CVehicle {
public:
    using CVehicle::CreateWeatherData;
    using CVehicle::DeleteWeatherData;
};

// A started receiver on an aircraft, in navigation, drawn at full size.
class GPSSettingPages : public ::testing::Test {
protected:
    // The members are built before this body runs, so savedSituation already holds the earlier
    // pointer when gSituation is redirected. Setting the navigation state directly skips the
    // start-up pages.
    GPSSettingPages()
    {
        gSituation = &situation;
        gps.start();
        gps.setState(R::kStateNAV);
        gps.setCursorFlag(0);
    }
    CGPSPageSET& settings() const { return *dynamic_cast<CGPSPageSET*>(gps.getPage(R::kPageSET)); }
    CGPSPageALT& altitude() const { return *dynamic_cast<CGPSPageALT*>(gps.getPage(R::kPageALT)); }
    CGPSPageCTR& centre() const { return *dynamic_cast<CGPSPageCTR*>(gps.getPage(R::kPageCTR)); }
    // The number is written after the button press, so it holds whatever sub-page the press
    // brought up. UpdateFields then brings the fields in line with the new number, since assigning
    // pageNumber does nothing by itself.
    void showSubPage(int32_t number)
    {
        gps.pressButton(24);
        settings().pageNumber = number;
        settings().UpdateFields();
    }
    void draw() { gps.drawReceiver(0, 0); }
    int32_t shown() const { return gps.getFocusPage()->GetPageType(); }

    // Members are destroyed in reverse order: the receiver goes before the aircraft it points to,
    // and both go while gSituation still points to a live situation. The saved globals come back
    // after that, and the screen restores text mode and blink phase last.
    gps_test::CTestScreen screen;
    test_support::RestoredValue<CSituation*> savedSituation { gSituation };
    test_support::RestoredValue<SSimulationHooks> savedHooks { gSimulationHooks };
    CountedChecks checks;
    CSituation situation;
    CWeatherVehicle vehicle;
    gps_test::CFixedVariationGPS gps { 0.0F, &vehicle };
};

// ---------------------------------------------------------------- SET

TEST_F(GPSSettingPages, BrightnessSetsTheDisplayColour)
{
    struct SCase {
        int32_t brightness;
        int32_t red, green, blue;
        bool defaultShown;
    };
    const SCase cases[] = {
        { 4, 215, 90, 0, true },
        { 9, 255, 127, 52, false },
        { 0, 180, 64, 0, false },
    };
    showSubPage(11);
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.brightness);
        // Nothing is drawn or pressed between this call and the colour check, so setting the field
        // must by itself pass the new colour on to the receiver.
        settings().brightnessField.SetValue(c.brightness);
        EXPECT_EQ(std::vector<int32_t>({ gps.getDisplayRed(), gps.getDisplayGreen(), gps.getDisplayBlue() }),
                  std::vector<int32_t>({ c.red, c.green, c.blue }));
        // A new grid for each case starts empty, so a "Default" drawn for brightness 4 can't be
        // mistaken for output of the next case.
        CTextGrid grid(gps);
        draw();
        EXPECT_TRUE(grid.has(0, 9, "MIN DISPLAY"));
        EXPECT_EQ(grid.has(3, 15, "Default"), c.defaultShown);
        EXPECT_EQ(grid.text(3, 13, 1), std::to_string(c.brightness));
    }
}

TEST_F(GPSSettingPages, ACopyShowsTheSameBrightness)
{
    settings().brightnessField.SetValue(9);
    std::unique_ptr<CKLN89GPSRadio> copy(gps.Duplicate());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getBrightness(), 9);
    EXPECT_EQ(copy->getDisplayRed(), 255);
    // This receiver was never started, so the brightness it reports can only have come through the
    // assignment.
    std::unique_ptr<CKLN89GPSRadio> unstarted(new CKLN89GPSRadio);
    *unstarted = gps;
    EXPECT_EQ(unstarted->getBrightness(), 9);
}

TEST_F(GPSSettingPages, TimeFollowsTheZoneAndTheDateStays)
{
    CVRKTime sample;
    sample.SetDate(6, 21, 2000);
    sample.SetTime(19, 0, 0, 0);
    situation.SetTime(sample);
    showSubPage(2);
    struct SCase {
        int32_t zone;
        const char* abbreviation;
        const char* time;
    };
    // From 19:00 UTC, EDT is four hours behind (15:00) and PST eight (11:00). None of these
    // crosses midnight, which is why one date fits every case.
    const SCase cases[] = { { 0, "UTC", "1900:00" }, { 6, "EDT", "1500:00" }, { 11, "PST", "1100:00" } };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.abbreviation);
        settings().timeZoneField.SetState(c.zone);
        CTextGrid grid(gps);
        draw();
        EXPECT_TRUE(grid.has(0, 12, "21 JUN 2000"));
        EXPECT_TRUE(grid.has(1, 12, c.time));
        EXPECT_TRUE(grid.has(1, 20, c.abbreviation));
        EXPECT_TRUE(grid.has(2, 7, R::getTimeZoneName(c.zone)));
    }
}

TEST_F(GPSSettingPages, NearestCriteriaInFeetInEveryUnit)
{
    showSubPage(6);
    struct SCase {
        int32_t altitudeUnits;
        int32_t surface;
        const char* surfaceText;
    };
    // The first two cases differ only in the altitude unit and the last two only in the surface,
    // so a failure points to one of them. The length must read 5000ft under both units, without
    // conversion.
    const SCase cases[] = { { 0, 1, "ANY" }, { 1, 1, "ANY" }, { 1, 0, "HRD" } };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.altitudeUnits);
        gps.altAptUnits = c.altitudeUnits;
        settings().surfaceField.SetState(c.surface);
        CTextGrid grid(gps);
        draw();
        EXPECT_EQ(grid.text(2, 16, 6), "5000ft");
        EXPECT_TRUE(grid.has(3, 16, c.surfaceText));
        EXPECT_EQ(settings().runwayLengthField.GetIntValue(), 5000);
        EXPECT_EQ(settings().GetSurfaceChoice(), c.surface);
    }
    gps.altAptUnits = 0;
}

TEST_F(GPSSettingPages, SubPagesAndTheirFields)
{
    struct SCase {
        int32_t number;
        int32_t row, column;
        const char* text;
        int fieldsShown;
    };
    const SCase cases[] = {
        { 1, 0, 7, "INIT POS:", 0 },    { 2, 3, 7, "Mag Var: >Auto", 2 }, { 3, 0, 8, "Update DB on", 0 },
        { 4, 1, 8, "ANTICIPATION", 0 }, { 5, 3, 17, "K", 1 },              { 6, 2, 7, "Length:", 2 },
        { 7, 0, 10, "SUA ALERT", 0 },   { 8, 0, 10, "SET UNITS:", 3 },     { 9, 1, 8, "Alert: OFF", 0 },
        { 10, 0, 9, "BUS MONITOR", 0 }, { 11, 1, 8, "BRIGHTNESS ADJ", 1 },
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.number);
        showSubPage(c.number);
        CTextGrid grid(gps);
        draw();
        EXPECT_TRUE(grid.has(c.row, c.column, c.text)) << grid.row(c.row);
        EXPECT_TRUE(grid.has(3, 0, "SET"));
        // The sub-page number is right-aligned in two columns: 1 is drawn as " 1" and 11 as "11".
        // The buffer holds both digits and the terminator.
        char number[4];
        std::snprintf(number, sizeof number, "%2d", c.number);
        EXPECT_EQ(grid.text(3, 3, 2), number);
        int fields = 0;
        CGPSPageSET& page = settings();
        // The page number and course fields are left out, so the count covers just the fields that
        // depend on the sub-page. Because the cases run in ascending order, a field of sub-page 2
        // left visible would give sub-page 3 a count above its expected 0.
        for (int i = 0; i < page.GetChildCount(); ++i) {
            const CComponent* child = page.GetChild(i);
            if (child != &page.GetPageNumberField() && child != &page.GetObsCourseField() && child->IsVisible())
                ++fields;
        }
        EXPECT_EQ(fields, c.fieldsShown);
    }
}

TEST_F(GPSSettingPages, InitialPositionStaysWhereTheReceiverStarted)
{
    // The receiver started at the aircraft's first place; the aircraft
    // moves on.
    vehicle.SetPosition(SPosition(37.5 * 3600.0, -122.25 * 3600.0, 1000.0));
    showSubPage(1);
    CTextGrid grid(gps);
    draw();
    // A page that followed the aircraft would show 37 degrees 30 minutes north here, as positions
    // are given in seconds of arc and 37.5 * 3600 was set above.
    EXPECT_EQ(grid.text(1, 10, 11), "N  0^00.00'");
    EXPECT_EQ(grid.text(2, 10, 11), "E  0^00.00'");
}

TEST_F(GPSSettingPages, KnobWrapsTheElevenSubPages)
{
    // Starting on the last sub-page lets a single step to the right cross the end, and the step
    // back cross it the other way.
    showSubPage(11);
    gps.pressButton(R::kButtonRight);
    EXPECT_EQ(settings().pageNumber, 1);
    gps.pressButton(R::kButtonLeft);
    EXPECT_EQ(settings().pageNumber, 11);
}

// ---------------------------------------------------------------- ALT

TEST_F(GPSSettingPages, AltimeterSettingFromTheAircraftsWeather)
{
    // The hook has to be in place before CreateWeatherData is called below. savedHooks puts the
    // earlier hooks back when the test ends.
    gSimulationHooks.createWeatherData = [](const SPosition& at) -> CObjectWeatherBase* {
        return new CFixedAltimeterWeather(at);
    };
    gSimulationHooks.removeWeatherData = nullptr;
    gps.pressButton(R::kButtonALT);
    ASSERT_EQ(shown(), R::kPageALT);
    struct SCase {
        double setting;
        const char* shown;
    };
    // The display cuts off after two decimals: 29.999 shows as 29.99, where rounding would give
    // 30.00. The 29.93 case guards the other side, as that value has no exact binary form and must
    // still not drop to 29.92.
    const SCase cases[] = {
        { 29.92, "BARO: 29.92\"" }, { 29.93, "BARO: 29.93\"" }, { 30.005, "BARO: 30.00\"" },
        { 29.999, "BARO: 29.99\"" }, { 31.0, "BARO: 31.00\"" },
    };
    vehicle.CreateWeatherData();
    for (const SCase& c : cases) {
        // The weather object was made once, before the loop, so each new value is seen only if the
        // aircraft and the page ask the weather again.
        CFixedAltimeterWeather::setting = c.setting;
        EXPECT_EQ(vehicle.GetAltimeterSetting(), c.setting);
        CTextGrid grid(gps);
        draw();
        EXPECT_EQ(grid.text(0, 9, 12), c.shown) << c.setting;
        EXPECT_TRUE(grid.has(2, 9, "MSA   NA"));
        EXPECT_TRUE(grid.has(3, 9, "ESA   NA"));
        EXPECT_TRUE(grid.has(3, 0, "ALT   "));
    }
    // Without weather data: the standard setting.
    vehicle.DeleteWeatherData();
    // A value other than the standard one, so the 29.92 expected below can't come from the test's
    // weather.
    CFixedAltimeterWeather::setting = 30.5;
    EXPECT_EQ(vehicle.GetAltimeterSetting(), 29.92);
    CTextGrid grid(gps);
    draw();
    EXPECT_EQ(grid.text(0, 9, 12), "BARO: 29.92\"");
}

TEST_F(GPSSettingPages, AltAgainLeavesTheAltitudePage)
{
    struct SCase {
        int32_t from;     // the page ALT is pressed on
        int32_t button;   // that shows it
        int32_t back;     // the page shown after ALT again
    };
    // Each case enters ALT from a different page, so a fixed return page would fail at least two
    // of them.
    const SCase cases[] = {
        { R::kPageNAV, 21, R::kPageNAV },
        { R::kPageSET, 24, R::kPageSET },
        { R::kPageCTR, R::kButtonCTR, R::kPageCTR },
    };
    for (const SCase& c : cases) {
        gps.pressButton(c.button);
        ASSERT_EQ(shown(), c.from);
        gps.pressButton(R::kButtonALT);
        EXPECT_EQ(shown(), R::kPageALT);
        gps.pressButton(R::kButtonALT);
        EXPECT_EQ(shown(), c.back) << "from " << c.from;
    }
    // Entered from the direct-to page, ALT again stays.
    gps.pressButton(R::kButtonALT);
    // Written after ALT is shown, because entering the page records where it came from, which is
    // CTR after the last case. Set earlier, the value would be replaced.
    altitude().returnPageType = R::kPageDIRECTTO;
    gps.pressButton(R::kButtonALT);
    EXPECT_EQ(shown(), R::kPageALT);
}

// ---------------------------------------------------------------- CTR

TEST_F(GPSSettingPages, CentreValuesRightAligned)
{
    gps.pressButton(R::kButtonCTR);
    ASSERT_EQ(shown(), R::kPageCTR);
    // The page must still draw its first row and its three values when it has no centre.
    centre().SetCentre(nullptr);
    CTextGrid grid(gps);
    draw();
    EXPECT_FALSE(grid.rowBlank(0, 7));
    // Six columns hold "100.00" exactly, so "0.00" gets two leading blanks and the decimal points
    // line up.
    EXPECT_EQ(grid.text(1, 13, 6), "  0.00");
    EXPECT_EQ(grid.text(2, 13, 6), "100.00");
    EXPECT_EQ(grid.text(3, 13, 6), "200.00");
    EXPECT_TRUE(grid.has(3, 0, "CTR"));
}

} // namespace
