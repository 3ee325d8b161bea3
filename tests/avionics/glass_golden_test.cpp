// The glass displays' pictures, compared with golden frames: a compass rose
// display, the navigation display's four pages and the altitude display,
// each drawn at 32 bits and again at 16, where it must be the same picture
// with each channel's low bits dropped. The fonts are block glyphs, so text
// shows as bars of its length.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "avionics/glass/collins_ad.h"
#include "avionics/glass/collins_mnd.h"
#include "avionics/glass/compass_rose_display.h"
#include "foundation/time/frame_time.h"
#include "glass_fixture.h"
#include "golden_image.h"
#include "sim/vehicle/vehicle.h"
#include "support/restored_value.h"

namespace {

using glass_test::TestAD;
using glass_test::TestMND;
using glass_test::TestRose;
using test_support::RestoredValue;

constexpr double kDegree = 3.1415926535898 / 180.0;
constexpr double kMile = 6076.0;

// The picture of draw() at 32 bits against the golden frame, then at 16 bits
// against the golden frame reduced to 5:6:5.
void checkFrames(const std::string& name, int width, int height, const std::function<void(glass_test::GlassFrame&)>& draw)
{
    {
        glass_test::GlassFrame frame(width, height, 32);
        draw(frame);
        EXPECT_EQ(golden::compareWithGolden(name, frame.capture(), 0, 0, "avionics"), "");
    }
    golden::SImage stored;
    ASSERT_TRUE(golden::readPng(std::string(ZAV_TEST_DATA_DIR) + "/avionics/" + name + ".png", stored)) << name;
    glass_test::GlassFrame frame(width, height, 16);
    draw(frame);
    const golden::SImage expected = glass_test::reducedTo565(stored);
    const golden::SImage actual = frame.capture();
    ASSERT_EQ(actual.rgb.size(), expected.rgb.size());
    size_t differing = 0;
    for (size_t i = 0; i < actual.rgb.size(); i += 3)
        differing += actual.rgb[i] != expected.rgb[i] || actual.rgb[i + 1] != expected.rgb[i + 1] ||
            actual.rgb[i + 2] != expected.rgb[i + 2];
    EXPECT_EQ(differing, 0u) << name << " at 16 bits";
}

// Full colour, the blink on, no time passing; the fonts loaded before any
// display is made.
class GlassGoldenTest : public ::testing::Test {
protected:
    GlassGoldenTest()
    {
        gFrameTime = 0;
        gGlassBlinkClock.seconds = 0.5f;
    }

    RestoredValue<int32_t> savedFrameTime_{gFrameTime};
    RestoredValue<SGlassBlinkClock> savedBlink_{gGlassBlinkClock};
    glass_test::GlassFonts fonts_;
};

TEST_F(GlassGoldenTest, CompassRoseWithBothPointers)
{
    auto vehicle = std::make_unique<CVehicle>();
    vehicle->SetAngles(SVector(0.0, 30.0 * kDegree, 0.0));
    TestRose rose;
    rose.SetOwner(vehicle.get());
    rose.setRect(0, 0, 120, 120);
    rose.Initialize();
    rose.SetWarmUpClock(15.0f);
    rose.SetUseLabelFont(true);
    rose.SetRadius(50.0f);
    rose.SetCenterX(60.0f);
    rose.SetCenterY(60.0f);
    rose.SetTicksColor(255, 255, 255);
    rose.SetSymbolColor(255, 255, 0);
    rose.SetPointer2Color(0, 255, 255);
    rose.SetDeviation(0.5f);
    rose.SetPointer1Bearing(static_cast<float>(60.0 * kDegree));
    rose.SetPointer2Bearing(static_cast<float>(200.0 * kDegree));
    rose.ShowPointer1(1);
    rose.ShowPointer2(1);
    checkFrames("compass_rose", 120, 120, [&rose](glass_test::GlassFrame&) { rose.Draw(); });
    rose.SetOwner(nullptr);
}

TEST_F(GlassGoldenTest, NavigationDisplayPages)
{
    const SPosition here(144000.0, -266400.0, 3000.0);
    glass_test::RadioVehicle rig;
    rig.vehicle->SetPosition(here);
    rig.vehicle->SetAngles(SVector(0.0, 30.0 * kDegree, 0.0));
    auto vorDme = glass_test::station("ABC", 0x11, here, 30.0 * kMile, 30.0 * kMile);
    auto vor = glass_test::station("XYZ", 0x01, here, 8.0 * kMile, -3.0 * kMile);
    auto beacon = glass_test::station("NB", 0x01, here, -4.0 * kMile, 2.0 * kMile);
    rig.nav[0].station = vorDme.get();
    rig.nav[1].station = vor.get();
    rig.adf[0].station = beacon.get();
    glass_test::SelectionPanel panel;
    panel.bug = 75;

    TestMND display;
    display.SetOwner(rig.vehicle.get());
    display.Connect();
    display.SetPanel(&panel);
    display.setRect(0, 0, 160, 160);
    display.SetWarmUpClock(15.0f);
    display.SetCourse(50);
    const struct {
        int mode;
        const char* name;
    } pages[] = {
        {CCollinsMND::MODE_HSI_NAV1, "navigation_hsi_nav1"},
        {CCollinsMND::MODE_HSI_NAV2, "navigation_hsi_nav2"},
        {CCollinsMND::MODE_RMI, "navigation_rmi"},
        {CCollinsMND::MODE_DME, "navigation_dme"},
    };
    for (const auto& page : pages) {
        SCOPED_TRACE(page.name);
        display.SetMode(page.mode);
        // A frame to take the page's geometry and styles, then the picture.
        checkFrames(page.name, 160, 160, [&display](glass_test::GlassFrame& frame) {
            display.AdvanceClock();
            display.Draw();
            frame.clear();
            display.Draw();
        });
    }
    display.SetOwner(nullptr);
}

TEST_F(GlassGoldenTest, AltitudeDisplayClimbing)
{
    auto vehicle = std::make_unique<CVehicle>();
    vehicle->SetPosition(SPosition(144000.0, -266400.0, 12345.0));
    vehicle->SetInertialAirVelocity(SVector(0.0, 25.0, 0.0));
    glass_test::SelectionPanel panel;
    panel.altitude = 14000.0;
    panel.verticalSpeed = 800.0;
    TestAD display;
    display.SetOwner(vehicle.get());
    display.SetPanel(&panel);
    display.setRect(0, 0, 160, 160);
    display.Initialize();
    display.SetWarmUpClock(15.0f);
    display.AdvanceClock();
    EXPECT_FLOAT_EQ(display.GetIndicatedAltitude(), 12345.0f);
    EXPECT_FLOAT_EQ(display.GetVerticalSpeed(), 1500.0f);
    checkFrames("altitude_display", 160, 160, [&display](glass_test::GlassFrame&) { display.Draw(); });
    display.SetOwner(nullptr);
}

}  // namespace
