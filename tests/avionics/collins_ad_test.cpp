// The altitude display: where a vertical speed puts the pointer, the
// digits and the dial pointer of an altitude, the selections it reads from
// the autopilot panel and the barometric setting it keeps in inches whatever
// the altimeter shows.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "avionics/glass/collins_ad.h"
#include "foundation/time/frame_time.h"
#include "glass_fixture.h"
#include "sim/vehicle/vehicle.h"
#include "sim/vehicle_fakes.h"
#include "support/restored_value.h"
#include "systems/instruments/pitot_static.h"

namespace {

using glass_test::TestAD;
using glass_test::SelectionPanel;
using test_support::RestoredValue;

// Checks the altitude display in two ways. The plain tests feed tables of values to its static
// conversions and its setters and compare the numbers and texts that come back. The fixture tests
// draw it on a small frame and count lit pixels inside chosen rectangles. Values held by a linked
// panel or altimeter reach the display's own copies through AdvanceClock, so tests of those copies
// call it before they read. The frame clock is global, so tests that zero it save it first.
constexpr double kPi = 3.14159265359;

TEST(CollinsAD, VerticalSpeedsTurnThePointerRoundTheLeftOfTheDial)
{
    // The rotation is 180 degrees less the angle: 1000 ft/min gives 3/4 pi, or 135 degrees, and so
    // 45. The scale is uneven, with the first 2000 ft/min taking 90 degrees and the next 4000 only
    // another 90. Both ends at 6000 belong to the scale; 6000.5 is already refused.
    const struct {
        float feetPerMinute;
        bool drawn;
        double angle;
        double rotation;
    } cases[] = {
        {0.0f, true, kPi, 0.0},
        {1000.0f, true, 3.0 * kPi / 4.0, 45.0},
        {2000.0f, true, kPi / 2.0, 90.0},
        {4000.0f, true, kPi / 4.0, 135.0},
        {6000.0f, true, 0.0, 180.0},
        {-2000.0f, true, 3.0 * kPi / 2.0, -90.0},
        {-6000.0f, true, 2.0 * kPi, -180.0},
        {-7000.0f, false, 0.0, 0.0},
        {6000.5f, false, 0.0, 0.0},
        {std::numeric_limits<float>::quiet_NaN(), false, 0.0, 0.0},
    };
    for (const auto& c : cases) {
        // No row expects -1, so a call that returns true without writing its results fails.
        double angle = -1.0, rotation = -1.0;
        EXPECT_EQ(CCollinsAD::VsToAngle(c.feetPerMinute, &angle, &rotation), c.drawn) << c.feetPerMinute;
        // The zeros in the refused rows are fillers and are not compared.
        if (!c.drawn) continue;
        EXPECT_NEAR(angle, c.angle, 1e-6) << c.feetPerMinute;
        EXPECT_NEAR(rotation, c.rotation, 1e-6) << c.feetPerMinute;
    }
}

TEST(CollinsAD, AltitudeDigitsAndDialPointer)
{
    // The rest is cut, not rounded: 999.9 gives 999, while the turn keeps the fraction as 0.9999.
    // A negative altitude puts its sign on the rest, and on the thousands too once they are not
    // zero. The turn stays from 0 up to 1, so -250 wraps from -0.25 to 0.75.
    const struct {
        double feet;
        const char* thousands;
        const char* rest;
        double turn;
    } cases[] = {
        {12345.0, "12", "345", 0.345},
        {-250.0, "00", "-250", 0.75},
        {0.0, "00", "000", 0.0},
        {999.9, "00", "999", 0.9999},
        {1000.0, "01", "000", 0.0},
        {-1250.0, "-1", "-250", 0.75},
        // Nothing shown for what is no altitude, and no overflow for a huge one.
        {std::numeric_limits<double>::quiet_NaN(), "00", "000", 0.0},
        {1.0e30, "100000", "000", 0.0},
    };
    for (const auto& c : cases) {
        char thousands[32], rest[32];
        // One size serves both buffers, so they must be equally long.
        CCollinsAD::FormatAltitude(c.feet, thousands, rest, sizeof thousands);
        EXPECT_STREQ(thousands, c.thousands) << c.feet;
        EXPECT_STREQ(rest, c.rest) << c.feet;
        EXPECT_NEAR(CCollinsAD::PointerTurn(c.feet), c.turn, 1e-9) << c.feet;
    }
}

TEST(CollinsAD, SelectionsGoThroughThePanelAndRoundToHundreds)
{
    TestAD display;
    // Without a panel the knobs change nothing and the selection reads 0.
    display.SetSelectedAltitude(5000);
    display.SetVerticalSpeedTarget(700.0f);
    EXPECT_EQ(display.GetSelectedAltitude(), 0);
    EXPECT_FLOAT_EQ(display.GetVerticalSpeedTarget(), 0.0f);

    SelectionPanel panel;
    display.SetPanel(&panel);
    // Halves round up: 12449 falls to 12400 and 12450 rises to 12500. The huge selection stops at
    // 100000000, which still fits an int.
    const struct {
        double selected;
        int shown;
    } cases[] = {{12449.0, 12400}, {12450.0, 12500}, {0.0, 0}, {49.0, 0}, {50.0, 100}, {1.0e300, 100000000}};
    for (const auto& c : cases) {
        panel.altitude = c.selected;
        EXPECT_EQ(display.GetSelectedAltitude(), c.shown) << c.selected;
    }
    display.SetSelectedAltitude(8000);
    EXPECT_DOUBLE_EQ(panel.altitude, 8000.0);
    display.SetVerticalSpeedTarget(-500.0f);
    EXPECT_DOUBLE_EQ(panel.verticalSpeed, -500.0);
    EXPECT_FLOAT_EQ(display.GetVerticalSpeedTarget(), -500.0f);
    // The update copies the panel's selection for the dot.
    RestoredValue<int32_t> savedFrameTime(gFrameTime);
    gFrameTime = 0;
    display.AdvanceClock();
    // With the panel gone the getter falls back on the copy made by the update, so the update must
    // come first. Unlinking also matters because the panel, declared later, is destroyed before
    // the display.
    display.SetPanel(nullptr);
    EXPECT_FLOAT_EQ(display.GetVerticalSpeedTarget(), -500.0f);
}

TEST(CollinsAD, BarometricSettingIsHeldBetween22And32Inches)
{
    const struct {
        float set;
        float stored;
    } cases[] = {{35.0f, 32.0f}, {21.5f, 22.0f}, {29.92f, 29.92f}, {32.0f, 32.0f}, {22.0f, 22.0f}};
    for (const auto& c : cases) {
        TestAD display;
        display.SetBaroSetting(c.set);
        EXPECT_FLOAT_EQ(display.GetBaroSetting(), c.stored) << c.set;
    }
    TestAD display;
    display.SetBaroSetting(30.1f);
    // A setting that is not a number is ignored and the last good one stays.
    display.SetBaroSetting(std::numeric_limits<float>::quiet_NaN());
    EXPECT_FLOAT_EQ(display.GetBaroSetting(), 30.1f);
    char text[16];
    display.FormatBaroSetting(text, sizeof text);
    EXPECT_STREQ(text, "30.10");
}

TEST(CollinsAD, BaroModeOutsideTheTableIsReportedAndStoredAsInches)
{
    vehicle_test::RecordingChecks checks;
    CAltimeter altimeter;
    TestAD display;
    display.SetAltimeter(&altimeter);
    // Starting from mode 1 makes the later fall back to 0 visible in both the display and the
    // altimeter.
    display.SetBaroMode(1);
    EXPECT_EQ(display.GetBaroMode(), 1);
    EXPECT_EQ(altimeter.GetKollsmanUnit(), 1);
    display.SetBaroMode(2);
    display.SetBaroMode(7);
    EXPECT_EQ(display.GetBaroMode(), 0);
    EXPECT_EQ(altimeter.GetKollsmanUnit(), 0);
    EXPECT_EQ(vehicle_test::RecordingChecks::failed(), std::vector<std::string>{"enumMode < MODE_BARO_COUNT"});
}

TEST(CollinsAD, AnAltimeterInMillibarsIsShownAndSetInInches)
{
    RestoredValue<int32_t> savedFrameTime(gFrameTime);
    gFrameTime = 0;
    CAltimeter altimeter;
    altimeter.SetKollsmanUnit(CAltimeter::kMillibar);
    altimeter.SetKollsman(1013.25);
    TestAD display;
    display.SetAltimeter(&altimeter);
    display.AdvanceClock();
    // 1013.25 over 29.907 is about 33.88 millibars to the inch; a factor of 33.86 would give 29.92
    // and miss the tolerance.
    EXPECT_NEAR(display.GetBaroSetting(), 29.907f, 1e-3f);
    EXPECT_EQ(display.GetBaroMode(), 1);
    char text[16];
    display.FormatBaroSetting(text, sizeof text);
    EXPECT_STREQ(text, "29.91");
    // Setting what it shows leaves the altimeter where it was.
    display.SetBaroSetting(display.GetBaroSetting());
    EXPECT_NEAR(altimeter.GetKollsman(), 1013.25, 1e-3);
    // A second update reads the altimeter back, showing that the round trip does not drift.
    display.AdvanceClock();
    EXPECT_NEAR(display.GetBaroSetting(), 29.907f, 1e-3f);

    // In inches the setting goes over as it is.
    altimeter.SetKollsmanUnit(CAltimeter::kInchesHg);
    // No update runs after the unit change, so the setting has to follow the altimeter's new unit
    // without one.
    display.SetBaroSetting(30.5f);
    EXPECT_NEAR(altimeter.GetKollsman(), 30.5, 1e-5);
    display.FormatBaroSetting(text, sizeof text);
    EXPECT_STREQ(text, "30.50");
}

// A 160-pixel display of a vehicle's own vertical speed, warmed up.
class ADDrawTest : public ::testing::Test {
protected:
    ADDrawTest()
    {
        gFrameTime = 0;
        display = std::make_unique<TestAD>();
        display->SetOwner(vehicle.get());
        display->setRect(0, 0, 160, 160);
        display->Initialize();
        display->SetWarmUpClock(15.0f);
    }
    // Runs before the members are destroyed, so the display lets go of the vehicle while both
    // still exist.
    ~ADDrawTest() override { display->SetOwner(nullptr); }

    // Feet a minute become feet a second on the vertical axis: 1300 gives about 21.67.
    void climb(double feetPerMinute) { vehicle->SetInertialAirVelocity(SVector(0.0, feetPerMinute / 60.0, 0.0)); }

    // Members are built in this order and destroyed in reverse, so the globals are saved before
    // the constructor body changes them and restored after the display is gone.
    RestoredValue<int32_t> savedFrameTime_{gFrameTime};
    RestoredValue<SGlassBlinkClock> savedBlink_{gGlassBlinkClock};
    glass_test::GlassFonts fonts_;
    glass_test::GlassFrame frame{160, 160, 32};
    std::unique_ptr<CVehicle> vehicle = std::make_unique<CVehicle>();
    std::unique_ptr<TestAD> display;
};

TEST_F(ADDrawTest, TheFastPartOfTheScaleShowsOnlyBeyond1200FeetAMinute)
{
    // The +4000 ft/min tick and its label lie up and right of the centre,
    // away from every other mark at these speeds.
    const struct {
        double feetPerMinute;
        bool shown;
    } cases[] = {{1100.0, false}, {1300.0, true}, {-1100.0, false}, {-1300.0, true}, {0.0, false}};
    for (const auto& c : cases) {
        // Without this the pixels of the 1300 row would still be lit when -1100 is counted.
        frame.clear();
        climb(c.feetPerMinute);
        display->Draw();
        EXPECT_EQ(frame.litIn(98, 44, 114, 62) > 0, c.shown) << c.feetPerMinute;
    }
}

TEST_F(ADDrawTest, NothingIsDrawnWhileUnpowered)
{
    display->SetCircuitState(0);
    display->Update(0.1);
    // Set again after the update so that the empty frame comes from the missing power and not from
    // a display still warming up.
    display->SetWarmUpClock(15.0f);
    display->Draw();
    EXPECT_EQ(frame.litIn(0, 0, 159, 159), 0);
    display->SetCircuitState(1);
    display->Update(0.1);
    display->SetWarmUpClock(15.0f);
    display->Draw();
    // The same steps with power must light the frame, or the zero above would prove nothing.
    EXPECT_GT(frame.litIn(0, 0, 159, 159), 200);
}

TEST_F(ADDrawTest, AMissingSmallFontIsReportedAtSetUp)
{
    vehicle_test::RecordingChecks checks;
    display->Initialize();
    EXPECT_TRUE(vehicle_test::RecordingChecks::failed().empty());
    freeGlobalFonts();
    TestAD without;
    without.Initialize();
    // The second set-up must not add another entry to the list.
    without.Initialize();
    EXPECT_EQ(vehicle_test::RecordingChecks::failed(), std::vector<std::string>{"microFont != NULL"});
}

}  // namespace
