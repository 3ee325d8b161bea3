// The weather radar gauge: it sizes the radar to its screen, copies the
// picture only for a radar that is on and a screen that is not empty, always
// shows the mode knob in the radar's mode, repeats its knobs every 1/8 s and
// acts on a button only when it is released where it was pressed.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "avionics/radar/weather_radar.h"
#include "cockpit/screens/weather_radar_gauge.h"
#include "cockpit_art_fixture.h"
#include "collins_gauge_fakes.h"
#include "gauge_fixtures.h"
#include "support/mapped_frame.h"

namespace {

using namespace collins_gauge_test;
using cockpit_test::CockpitArtTest;
using cockpit_test::gaugeText;
using cockpit_test::IndexFrame;
using cockpit_test::readGauge;

// Sets the circuit state directly, so the radar can be switched without an electrical system
// behind it.
class TestRadar : public CWeatherRadar {
public:
    void SetPower(bool on) { circuitState = on ? 1 : 0; }
};

// Writes one area block with its rectangle relative to the gauge's corner. Without a bitmap the
// <bmap> tag is left out altogether.
std::string radarArea(const char* tag, int32_t left, int32_t top, int32_t right, int32_t bottom, const char* bitmap = nullptr)
{
    std::string text = std::string("<") + tag + ">\n<bgno>\n<rect>\n" + std::to_string(left) + "\n" + std::to_string(top)
        + "\n" + std::to_string(right) + "\n" + std::to_string(bottom) + "\n";
    if (bitmap) text += std::string("<bmap>\n") + bitmap + "\n";
    return text + "<endo>\n";
}

// The buttons in a row under the screen, ten points apart.
constexpr const char* kControls[] = {"wx__", "vp__", "map_", "nav_", "rng+", "rng-", "trk-", "trk+", "powr", "tilt",
    "brit", "gain"};

// Gives the middle of a button relative to the gauge: button i spans 10 * i to 10 * i + 8, so
// "brit", at index 10, gives 104. Callers add the gauge's own 20. An unknown tag gives -1, which
// is left of every button.
int32_t controlX(const char* tag)
{
    for (int32_t i = 0; i < 12; ++i) {
        if (std::string(kControls[i]) == tag) return 10 * i + 4;
    }
    return -1;
}
// Halfway down the button row, which spans 100 to 108.
constexpr int32_t kControlY = 104;

// A gauge at (20, 10) with a screen of the given rectangle text.
std::string radarGauge(const std::string& screen)
{
    std::string text = "<size>\n20\n10\n200\n200\n<conn>\nwrdr\n" + screen + radarArea("mode", 150, 0, 153, 2, "mode.pbg");
    for (int32_t i = 0; i < 12; ++i) text += radarArea(kControls[i], 10 * i, 100, 10 * i + 8, 108);
    return gaugeText(text);
}

class WeatherRadarGaugeTest : public CockpitArtTest {
protected:
    void SetUp() override
    {
        CockpitArtTest::SetUp();
        writeSet("mode.pbg", 5, 4, 3);
        // The gauge's <conn> names 'wrdr', so its RequestData reaches this radar through the
        // vehicle.
        vehicle.handlers['wrdr'] = &radar;
    }
    void Read(const std::string& screen)
    {
        // The order matters: the tags name the connection, the owner is whom the gauge asks, and
        // only then can RequestData find the radar. The assertion ends this helper only, not the
        // test that called it.
        readGauge(gauge, radarGauge(screen));
        gauge.SetOwner(&vehicle, nullptr);
        gauge.RequestData();
        ASSERT_EQ(gauge.GetRadar(), &radar);
    }
    // A radar that is on, warmed up, with a white picture of 20 by 10.
    void Operate()
    {
        // Only power, warm-up and mode are set here. The size of the picture comes from the
        // gauge's RequestData, and its pixels from the test that draws them.
        radar.SetPower(true);
        radar.warmUp = CWeatherRadar::kControlsReady;
        radar.mode = CWeatherRadar::kOn;
    }
    int Click(const char* tag, int32_t pressX, int32_t releaseX, int32_t buttons = collins_gauge_test::kLeft)
    {
        // The positions are relative to the gauge, whose corner (20, 10) is added here. Different
        // press and release positions make a drag off the button.
        KnobDriver knob(gauge, 20 + pressX, 10 + kControlY, buttons);
        const int result = knob.Press();
        knob.x = 20 + releaseX;
        knob.Release();
        (void)tag;
        return result;
    }

    // The radar and the vehicle are declared before the gauge that points to them, so they outlive
    // it.
    TestRadar radar;
    Answerer vehicle;
    CWeatherRadarGauge gauge;
};

TEST_F(WeatherRadarGaugeTest, TheRadarTakesTheScreenSizeOnlyWhenTheScreenHasOne)
{
    struct Case {
        std::string screen;
        // All cases share one radar, so a case that sets nothing shows the size left by the one
        // before. The third screen is 35 high but has no width, and that alone is enough to keep
        // 20 by 10.
        int32_t width, height;
    } cases[] = {
        {radarArea("scrn", 0, 0, 20, 10), 20, 10},
        {"", 20, 10},
        {radarArea("scrn", 5, 5, 5, 40), 20, 10},
        {radarArea("scrn", 0, 0, 30, 25), 30, 25},
    };
    for (const Case& c : cases) {
        CWeatherRadarGauge fresh;
        readGauge(fresh, radarGauge(c.screen));
        fresh.SetOwner(&vehicle, nullptr);
        fresh.RequestData();
        EXPECT_EQ(radar.width, c.width) << c.screen;
        EXPECT_EQ(radar.height, c.height) << c.screen;
    }
}

TEST_F(WeatherRadarGaugeTest, ThePictureNeedsPowerAndAScreenTheModeKnobShowsAlways)
{
    struct Case {
        const char* name;
        bool screen;
        bool power;
        bool picture;
    } cases[] = {
        {"on with a screen", true, true, true},
        {"on without a screen", false, true, false},
        {"off with a screen", true, false, false},
    };
    for (const Case& c : cases) {
        // Cleared so that the fresh gauge has to size the radar again. It has a screen in every
        // case, so even the case without one draws from a radar with a 20 by 10 picture, and only
        // the missing screen can keep the picture away.
        radar.width = radar.height = 0;
        CWeatherRadarGauge fresh;
        readGauge(fresh, radarGauge(radarArea("scrn", 0, 0, 20, 10)));
        fresh.SetOwner(&vehicle, nullptr);
        fresh.RequestData();
        if (!c.screen) {
            readGauge(gauge, radarGauge(""));
            gauge.SetOwner(&vehicle, nullptr);
            gauge.RequestData();
        }
        CWeatherRadarGauge& drawn = c.screen ? fresh : gauge;
        Operate();
        // Must follow Operate, which switches the radar on.
        radar.SetPower(c.power);
        radar.mode = CWeatherRadar::kTest;
        // The buffers are filled only now that the radar has its size. The overlay is wholly
        // transparent, so a lit pixel can come only from the white sweep.
        std::fill(radar.sweepBuffer.begin(), radar.sweepBuffer.end(), 0xFFFFFFu);
        std::fill(radar.overlayBuffer.begin(), radar.overlayBuffer.end(), CWeatherRadar::kTransparent);
        {
            IndexFrame frame(240, 160);
            drawn.DrawNeedles();
            // The knob's corner is at (20 + 150, 10 + 0). Its pixel must carry the radar's mode in
            // the case without power too.
            EXPECT_EQ(frame.at(170, 10), 10 + CWeatherRadar::kTest) << c.name;
        }
        // The picture is copied to 16- and 32-bit frames only.
        test_support::MappedFrame frame(240, 160, 32);
        drawn.DrawNeedles();
        // Reads four bytes a pixel, so it suits only the 32-bit frame. The point (25, 15) is (5,
        // 5) on the screen.
        const auto at = [](int32_t x, int32_t y) { return reinterpret_cast<const uint32_t*>(gFrameBuffer.rows[y])[x]; };
        EXPECT_EQ(at(25, 15) != 0, c.picture) << c.name;
    }
}

TEST_F(WeatherRadarGaugeTest, BrightnessKnobStepsAtOnceThenEveryEighthSecond)
{
    Read(radarArea("scrn", 0, 0, 20, 10));
    radar.brightness = 255;
    // Each step takes 8 off: 255, 247, 239, 231 at holds 1, 4 and 7. Hold 3 is listed to show that
    // nothing happens in between.
    const std::map<int, int> expected = {{1, 247}, {3, 247}, {4, 239}, {7, 231}};
    KnobDriver knob(gauge, 20 + controlX("brit"), 10 + kControlY, collins_gauge_test::kLeft);
    EXPECT_EQ(knob.Press(), 1);
    EXPECT_TRUE(knob.captured);
    for (int frame = 1; frame <= 7; ++frame) {
        knob.Hold();
        const auto found = expected.find(frame);
        if (found != expected.end()) {
            EXPECT_EQ(radar.brightness, found->second) << "frame " << frame;
        }
    }
    // The release clears the repeat: the next press steps at once.
    knob.Release();
    knob.Press();
    knob.Hold();
    // Had the repeat carried on, the next step would have been due only at hold 10.
    EXPECT_EQ(radar.brightness, 223);
}

TEST_F(WeatherRadarGaugeTest, ButtonsActOnlyWhenReleasedInside)
{
    Read(radarArea("scrn", 0, 0, 20, 10));
    Operate();
    const int32_t range = radar.range;
    // Pressed at 44 and released at 74, which lies on "trk+". The range must not change although
    // the release hits another button.
    EXPECT_EQ(Click("rng+", controlX("rng+"), controlX("rng+") + 30), 1);
    EXPECT_EQ(radar.range, range);
    Click("rng+", controlX("rng+"), controlX("rng+"));
    EXPECT_GT(radar.range, range);
}

TEST_F(WeatherRadarGaugeTest, TrackPlusOfAnOperatingRadarTurnsTheTrackLeft)
{
    Read(radarArea("scrn", 0, 0, 20, 10));
    Operate();
    radar.track = 0.0;
    Click("trk+", controlX("trk+"), controlX("trk+"));
    // The plus button lowers the track by 1.0 and the minus button raises it again. The second
    // click starts from -1.0, so it must bring back exactly 0.0.
    EXPECT_DOUBLE_EQ(radar.track, -1.0);
    Click("trk-", controlX("trk-"), controlX("trk-"));
    EXPECT_DOUBLE_EQ(radar.track, 0.0);
}

TEST_F(WeatherRadarGaugeTest, ModeKnobReleasedStepsTheModeByTheButton)
{
    Read(radarArea("scrn", 0, 0, 20, 10));
    Operate();
    struct Case {
        int32_t buttons;
        int32_t mode;
    } cases[] = {{collins_gauge_test::kLeft, CWeatherRadar::kTest}, {collins_gauge_test::kRight, CWeatherRadar::kOn}};
    for (const Case& c : cases) {
        // The point (171, 11) is (151, 1) relative to the gauge, inside the mode knob's rectangle.
        // The second case starts from the mode the first one left, so the right button has to undo
        // the left one's step.
        KnobDriver knob(gauge, 171, 11, c.buttons);
        EXPECT_EQ(knob.Press(), 1);
        knob.Release();
        EXPECT_EQ(radar.GetMode(), c.mode);
    }
}

TEST_F(WeatherRadarGaugeTest, PowerAndGainTakeTheMouseWithoutAction)
{
    Read(radarArea("scrn", 0, 0, 20, 10));
    Operate();
    const int32_t gain = radar.gain;
    const int32_t mode = radar.mode;
    for (const char* tag : {"powr", "gain"}) {
        KnobDriver knob(gauge, 20 + controlX(tag), 10 + kControlY, collins_gauge_test::kRight);
        EXPECT_EQ(knob.Press(), 1) << tag;
        // At the brightness knob's pace ten holds would make four steps, so a repeat on either
        // control would show in the values below.
        for (int frame = 0; frame < 10; ++frame) knob.Hold();
        knob.Release();
    }
    EXPECT_EQ(radar.gain, gain);
    EXPECT_EQ(radar.mode, mode);
    EXPECT_TRUE(radar.IsActive());
}

} // namespace
