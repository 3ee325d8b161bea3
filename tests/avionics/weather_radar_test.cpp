// The weather radar: its controls and messages, the sweep geometry and the
// warm-up, the reflectivity of layers and precipitation, the annotations in
// small buffers, the picture copied to 16- and 32-bit frames, and returns
// painted from a real weather observation.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "avionics/fms/fms_unit.h"
#include "avionics/radar/weather_radar.h"
#include "avionics_fixture.h"
#include "avionics_stream_checks.h"
#include "radar_weather.h"
#include "editor/app/zavedit_main.h"
#include "foundation/objects/event_message.h"
#include "sim/vehicle/vehicle.h"
#include "sky/weather/weather.h"
#include "support/mapped_frame.h"
#include "support/restored_value.h"
#include "systems/container/systems.h"

namespace {

using avionics_test::SStreamedClass;

// A radar of the size, powered and warmed up as far as given.
std::unique_ptr<CWeatherRadar> radarOf(int32_t width, int32_t height, double warmUp = 0.0, bool powered = true)
{
    auto radar = std::make_unique<CWeatherRadar>();
    radar->SetDisplaySize(width, height);
    radar->SetRandomSeed(7);
    radar->SetCircuitState(powered ? 1 : 0);
    radar->warmUp = warmUp;
    return radar;
}

EventMessage ask(int32_t datum)
{
    EventMessage message;
    message.SetUser(EventMessage::HARDWARE, HW::OTHER);
    message.SetUser(EventMessage::DATATAG, datum);
    return message;
}

int32_t getInt(CWeatherRadar& radar, int32_t datum, bool* answered = nullptr)
{
    EventMessage message = ask(datum);
    EXPECT_EQ(radar.ReceiveMessage('getd', 'wrdr', &message), 1);
    int32_t value = -999;
    const bool got = message.GetInt(value);
    if (answered) *answered = got;
    return value;
}

void setInt(CWeatherRadar& radar, int32_t datum, int32_t value)
{
    EventMessage message = ask(datum);
    message.SetInt(value);
    EXPECT_EQ(radar.ReceiveMessage('setd', 'wrdr', &message), 1);
}

void setReal(CWeatherRadar& radar, int32_t datum, double value)
{
    EventMessage message = ask(datum);
    message.SetReal(value);
    EXPECT_EQ(radar.ReceiveMessage('setd', 'wrdr', &message), 1);
}

uint32_t sweepAt(const CWeatherRadar& radar, int32_t x, int32_t y)
{
    return radar.sweepBuffer[static_cast<size_t>(y) * radar.width + x];
}

// A report with one layer at the base and the present-weather words.
CWeatherStatus reportOf(std::vector<float> bases, std::vector<uint32_t> words = {})
{
    CWeatherStatus report;
    for (float base : bases) report.AddCloudLayer(5, base, 2000.0f, -1);
    for (uint32_t word : words) report.presentWeather[report.presentWeatherCount++] = word;
    return report;
}

TEST(WeatherRadar, BrightnessStepsByEightBetweenItsBounds)
{
    auto radar = radarOf(100, 100);
    std::vector<int32_t> down;
    for (int i = 0; i < 31; ++i) {
        radar->BrightnessDown();
        down.push_back(radar->brightness);
    }
    EXPECT_EQ(down.front(), 247);
    EXPECT_EQ(down[27], 31);
    EXPECT_EQ(down[28], 25);
    EXPECT_EQ(down[29], 25);
    std::vector<int32_t> up;
    for (int i = 0; i < 30; ++i) {
        radar->BrightnessUp();
        up.push_back(radar->brightness);
    }
    EXPECT_EQ(up.front(), 33);
    EXPECT_EQ(up[27], 249);
    EXPECT_EQ(up[28], 255);
    EXPECT_EQ(up[29], 255);
}

TEST(WeatherRadar, CombinedModeSettingsAndTheirReadings)
{
    struct Case {
        int32_t setting;
        int32_t mode;
        uint8_t mapFlag, alert;
        double noiseFreeze;
        int32_t reading;
    };
    const Case cases[] = {
        {0, 0, 0, 0, 0.0, 0}, {1, 1, 0, 0, 0.0, 1}, {2, 2, 0, 0, 0.0, 2}, {3, 3, 0, 0, 0.0, 3},
        {4, 3, 1, 0, 0.0, 4}, {5, 3, 0, 0, 0.0, 3}, {6, 3, 0, 1, 1.0, 6}, {7, 3, 0, 0, 1.0, 7},
    };
    for (const Case& c : cases) {
        auto radar = radarOf(100, 100);
        // Left over from an earlier setting, cleared by every one.
        radar->mapFlag = 1;
        radar->alert = 1;
        radar->noiseFreeze = 1.0;
        setInt(*radar, 'mod+', c.setting);
        SCOPED_TRACE(c.setting);
        EXPECT_EQ(radar->mode, c.mode);
        EXPECT_EQ(radar->mapFlag, c.mapFlag);
        EXPECT_EQ(radar->alert, c.alert);
        EXPECT_EQ(radar->noiseFreeze, c.noiseFreeze);
        EXPECT_EQ(getInt(*radar, 'mod+'), c.reading);
        // 8 and above change nothing.
        setInt(*radar, 'mod+', 8);
        EXPECT_EQ(getInt(*radar, 'mod+'), c.reading);
    }
    // Mode 4 gives no answer; stored modes 5-7 read as mode 3.
    auto radar = radarOf(100, 100);
    radar->mode = 4;
    bool answered = true;
    getInt(*radar, 'mod+', &answered);
    EXPECT_FALSE(answered);
    for (int32_t stored : {5, 6, 7}) {
        radar->mode = stored;
        radar->mapFlag = 1;
        getInt(*radar, 'mod+', &answered);
        EXPECT_FALSE(answered);
        EXPECT_EQ(radar->mode, 3);
        EXPECT_EQ(radar->mapFlag, 0);
        EXPECT_EQ(radar->noiseFreeze, stored == 5 ? 0.0 : 1.0);
    }
}

TEST(WeatherRadar, RangesFromMessagesAreCheckedAndOddOnesAreNotStepped)
{
    auto radar = radarOf(100, 100, 64.0);
    setInt(*radar, 'rnge', 100);
    EXPECT_EQ(radar->range, 100);
    radar->RangeUp();
    radar->RangeDown();
    EXPECT_EQ(radar->range, 100);
    for (int32_t refused : {0, -5, 241}) {
        setInt(*radar, 'rnge', refused);
        EXPECT_EQ(radar->range, 100) << refused;
    }
    setReal(*radar, 'rng.', std::nan(""));
    setReal(*radar, 'rng.', 1.0e30);
    setReal(*radar, 'rng.', 0.001);
    EXPECT_EQ(radar->range, 100);
    setReal(*radar, 'rng.', 0.5);
    EXPECT_EQ(radar->range, 120);
    EXPECT_DOUBLE_EQ([&] {
        EventMessage message = ask('rng.');
        radar->ReceiveMessage('getd', 'wrdr', &message);
        double value = 0.0;
        message.GetReal(value);
        return value;
    }(), 0.5);
    // The buttons step the standard ranges and stop at the ends.
    radar->range = 20;
    radar->RangeDown();
    EXPECT_EQ(radar->range, 20);
    for (int32_t expected : {40, 80, 160, 240, 240}) {
        radar->RangeUp();
        EXPECT_EQ(radar->range, expected);
    }
    // Test mode answers its own range and the buttons leave it.
    radar->mode = CWeatherRadar::kTest;
    radar->RangeDown();
    EXPECT_EQ(radar->range, 240);
    EXPECT_EQ(getInt(*radar, 'rnge'), 80);
    // Modes from a message or a stream stay within 0-4.
    setInt(*radar, 'mode', 7);
    EXPECT_EQ(radar->mode, CWeatherRadar::kTest);
    // Unknown data reads 0; another unit's message is not taken.
    EXPECT_EQ(getInt(*radar, 'xxxx'), 0);
    EventMessage other = ask('rnge');
    other.SetUser(EventMessage::UNIT, 3);
    EXPECT_EQ(radar->ReceiveMessage('getd', 'wrdr', &other), 0);
}

TEST(WeatherRadar, ControlsWaitForTheWarmUp)
{
    auto radar = radarOf(100, 100, 63.9);
    radar->RangeUp();
    radar->ToggleAlert();
    radar->TrackLeft();
    EXPECT_EQ(radar->range, 40);
    EXPECT_EQ(radar->alert, 0);
    EXPECT_EQ(radar->track, 0.0);
    // Tilt and mode need no warm-up; tilt stops at 15 degrees.
    for (int i = 0; i < 20; ++i) radar->TiltUp();
    EXPECT_EQ(radar->tilt, 15.0);
    radar->warmUp = 64.0;
    radar->RangeUp();
    radar->ToggleAlert();
    for (int i = 0; i < 60; ++i) radar->TrackLeft();
    EXPECT_EQ(radar->range, 80);
    EXPECT_EQ(radar->alert, 1);
    EXPECT_EQ(radar->track, -50.0);
    EXPECT_EQ(radar->trackTimer, 0.0);
    // The profile view keeps the tilt it left.
    radar->ToggleProfile();
    EXPECT_EQ(radar->profile, 1);
    radar->tilt = -3.0;
    radar->ModeDown();
    EXPECT_EQ(radar->profile, 0);
    EXPECT_EQ(radar->mode, CWeatherRadar::kTest);
    radar->ModeUp();
    radar->ToggleProfile();
    radar->tilt = 9.0;
    radar->ToggleProfile();
    EXPECT_EQ(radar->tilt, -3.0);
}

TEST(WeatherRadar, PlanViewGeometryAndTheSweep)
{
    auto radar = radarOf(200, 200);
    int32_t x = 0, y = 0;
    ASSERT_TRUE(radar->ScreenPoint(45.0, 20.0, x, y));
    EXPECT_EQ(x, 160);
    EXPECT_EQ(y, 139);
    // The plot stops short of the last column and row.
    EXPECT_FALSE(radar->ScreenPoint(0.0, 0.0, x, y));
    EXPECT_EQ(y, 200);
    // One 1/30-s update turns the antenna four steps of a quarter degree.
    radar->Update(1.0 / 30.0);
    EXPECT_DOUBLE_EQ(radar->azimuth, -49.0);
    // The antenna turns back past the edge of the sweep.
    radar->azimuth = 49.9;
    radar->AdvanceBeam(0.25);
    EXPECT_EQ(radar->sweepDirection, -1);
    EXPECT_DOUBLE_EQ(radar->azimuth, 50.15);
}

TEST(WeatherRadar, WarmUpFillsThenClearsThenShowsWeather)
{
    const uint32_t pale = 0xC9DAFF;
    auto radar = radarOf(200, 200, 30.0);
    radar->azimuth = 0.0;
    radar->DrawRay();
    // R/4 + (30/60) x 0.75 R = 25 nm, at y = 200 - 25 x 200 x 0.85 / 40.
    const int32_t near = static_cast<int32_t>(200 - 10.0 * 4.25);
    const int32_t far = static_cast<int32_t>(200 - 25.0 * 4.25);
    EXPECT_EQ(sweepAt(*radar, 100, near), pale);
    EXPECT_EQ(sweepAt(*radar, 100, far + 1), pale);
    EXPECT_EQ(sweepAt(*radar, 100, far - 2), 0u);
    EXPECT_EQ(sweepAt(*radar, 100, near + 2), 0u);
    radar->warmUp = 60.0;
    radar->DrawRay();
    for (int32_t row = far; row <= near; ++row) EXPECT_EQ(sweepAt(*radar, 100, row), 0u) << row;
    // Weather needs an aircraft: without one nothing is painted.
    radar->warmUp = 66.0;
    radar->sweepBuffer.assign(radar->sweepBuffer.size(), 0x123456);
    radar->DrawRay();
    EXPECT_EQ(sweepAt(*radar, 100, near), 0x123456u);
    // Test mode draws the four arcs from 66 s.
    radar->mode = CWeatherRadar::kTest;
    radar->DrawRay();
    const int32_t firstArc = static_cast<int32_t>(200 - 20.0 * 200 * 0.85 / 80 - 2);
    EXPECT_EQ(sweepAt(*radar, 100, firstArc), radar->levelColours[1]);
}

TEST(WeatherRadar, ReflectivityOfLayersAndPrecipitation)
{
    auto radar = radarOf(100, 100);
    radar->noiseFreeze = 1.0;
    struct Case {
        const char* what;
        CWeatherStatus report;
        double altitude;
        double q;
        int32_t level;
    };
    const Case cases[] = {
        {"1500 ft above the base", reportOf({3000.0f}), 4500.0, 0.35, 2},
        {"at the base", reportOf({3000.0f}), 3000.0, 0.0, 0},
        {"3000 ft above the base", reportOf({3000.0f}), 6000.0, 0.0, 0},
        {"750 ft above with moderate rain", reportOf({3000.0f}, {0x2004}), 3750.0,
         (std::sin(M_PI / 4.0) + 0.05) * 0.35, 2},
        {"rain without a layer", reportOf({}, {0x2000}), 1000.0, 0.0, 0},
        {"rain above the cloud", reportOf({3000.0f}, {0x2000}), 7000.0, 0.0, 0},
        {"two layers", reportOf({3000.0f, 4000.0f}), 4500.0, (1.0 + 0.5) * 0.35, 3},
    };
    for (const Case& c : cases) {
        double energy = 35.0;
        const double q = radar->SampleReflectivity(c.report, SPosition(0.0, 0.0, c.altitude), energy);
        EXPECT_NEAR(q, c.q, 1e-9) << c.what;
        EXPECT_EQ(CWeatherRadar::LevelOf(q), c.level) << c.what;
        EXPECT_NEAR(energy, 35.0 - c.q, 1e-9) << c.what;
    }
    // Spent energy shadows the rest of the ray.
    double spent = 0.0;
    EXPECT_EQ(radar->SampleReflectivity(reportOf({3000.0f}), SPosition(0.0, 0.0, 4500.0), spent), 0.0);
    // Shares of the present-weather words, after 0.4 x and the 0.35 factor.
    struct Word {
        uint32_t word;
        double share;
    };
    const Word words[] = {{0x2000, 0.5}, {0x1008, 0.125}, {0x10004, 0.05}, {0x80002, 0.01875},
                          {0x40000, 0.1}, {0x4000, 0.05}, {0x8000, 0.02}, {0x0001, 0.01}};
    for (const Word& w : words) {
        double energy = 35.0;
        const double q = radar->SampleReflectivity(reportOf({3000.0f}, {w.word}), SPosition(0.0, 0.0, 3000.0), energy);
        EXPECT_NEAR(q, 0.4 * w.share * 0.35, 1e-12) << std::hex << w.word;
    }
}

TEST(WeatherRadar, ValueNoiseBlendsTheTableBetweenLatticePoints)
{
    auto radar = radarOf(100, 100);
    auto hash = [](double i) {
        const double v = i * 0.6180339;
        return static_cast<int32_t>((v - std::floor(v)) * 173.0);
    };
    for (double at : {0.0, 3.0, -7.0, 1234.0}) {
        const int32_t h = (3 * hash(at)) % 512;
        EXPECT_DOUBLE_EQ(radar->ValueNoise(at, at, at), radar->noiseTable[h]) << at;
    }
    double lowest = 1.0, highest = -1.0;
    for (int i = 0; i < 400; ++i) {
        const double v = radar->ValueNoise(i * 0.37, -i * 0.11, i * 0.05);
        lowest = std::min(lowest, v);
        highest = std::max(highest, v);
    }
    EXPECT_GE(lowest, -0.5);
    EXPECT_LE(highest, 0.5);
    EXPECT_LT(lowest, highest);
    EXPECT_EQ(radar->ValueNoise(std::nan(""), 0.0, 0.0), 0.0);
}

TEST(WeatherRadar, AnnotationsStayInsideSmallBuffers)
{
    // "TEST" is drawn 35 rows above the bottom and the tilt 35 columns from
    // the right: a radar smaller than that writes only into its own buffer.
    for (int32_t size : {1, 10, 34}) {
        auto radar = radarOf(size, size, 70.0);
        for (int32_t mode : {1, 2, 3}) {
            radar->mode = mode;
            radar->trackTimer = 0.0;
            radar->navMap = radar->alert = radar->mapFlag = 1;
            radar->DrawOverlay();
        }
        radar->profile = 1;
        radar->DrawOverlay();
        EXPECT_EQ(radar->overlayBuffer.size(), static_cast<size_t>(size * size));
    }
    // Texts on a full-size display: the tilt read-out's cells, black between
    // the strokes, over a transparent overlay elsewhere.
    auto radar = radarOf(200, 200, 70.0);
    radar->tilt = -5.0;
    radar->DrawOverlay();
    EXPECT_EQ(radar->overlayBuffer[7 * 200 + 165], radar->textColour);  // D of "DN"
    EXPECT_EQ(radar->overlayBuffer[7 * 200 + 169], 0u);
    EXPECT_EQ(radar->overlayBuffer[100 * 200 + 30], CWeatherRadar::kTransparent);
    // A linked display's picture carries no texts, and keeps them off when
    // it sizes the radar.
    radar->noText = 1;
    radar->SetDisplaySize(120, 90);
    radar->warmUp = 70.0;
    radar->DrawOverlay();
    // The tilt's "0" starts at x = 120 - 35 + 4 x 5.
    EXPECT_EQ(radar->overlayBuffer[7 * 120 + 106], CWeatherRadar::kTransparent);
    radar->noText = 0;
    radar->DrawOverlay();
    EXPECT_EQ(radar->overlayBuffer[7 * 120 + 106], radar->textColour);
}

TEST(WeatherRadar, BlitFadesInBlinksAndClips)
{
    auto radar = radarOf(4, 2, 7.5);
    radar->overlayBuffer.assign(8, CWeatherRadar::kTransparent);
    radar->sweepBuffer.assign(8, 0xFFFFFF);
    radar->overlayBuffer[1] = 0x000080;
    {
        test_support::MappedFrame frame(8, 4, 32);
        gFrameBuffer.xMin = 0;
        gFrameBuffer.yMin = 0;
        gFrameBuffer.xMax = 5;
        gFrameBuffer.yMax = 3;
        radar->Blit(3, 1);
        auto pixel = [](int x, int y) { return reinterpret_cast<uint32_t*>(gFrameBuffer.rows[y])[x]; };
        // trunc(255 x sin(pi/4)) = 180, so 255 x 180 / 256 = 179.
        EXPECT_EQ(pixel(3, 1), 0xB3B3B3u);
        EXPECT_EQ(pixel(4, 1), 0x00005Au);
        EXPECT_EQ(pixel(5, 2), 0xB3B3B3u);
        // Outside the clip window and left of the picture nothing is written.
        EXPECT_EQ(pixel(6, 1), 0u);
        EXPECT_EQ(pixel(2, 1), 0u);
        // Partly off the left edge.
        radar->warmUp = 20.0;
        radar->Blit(-2, 0);
        EXPECT_EQ(pixel(0, 0), 0xFEFEFEu);
        EXPECT_EQ(pixel(2, 0), 0u);
    }
    {
        test_support::MappedFrame frame(4, 2, 16);
        radar->warmUp = 20.0;
        radar->brightness = 128;
        radar->Blit(0, 0);
        // 255 x 128 / 256 = 127 in each channel, packed 5:6:5.
        EXPECT_EQ(reinterpret_cast<uint16_t*>(gFrameBuffer.rows[0])[0], (15 << 11) | (31 << 5) | 15);
    }
}

TEST(WeatherRadar, TheNavaidMapLiesOverThePlanViewOnly)
{
    CVehicle aircraft;
    aircraft.SetPosition(SPosition(135000.0, 440000.0, 4500.0));
    auto radar = radarOf(80, 60, 70.0);
    radar->SetOwner(&aircraft);
    radar->sweepBuffer.assign(radar->sweepBuffer.size(), 0x204060);
    radar->navMap = 1;
    test_support::MappedFrame frame(100, 80, 32);
    // In the profile view and in mode 4 only the picture is copied; in plan
    // view with mode 3 the map is drawn over it, and the picture stays.
    for (int32_t mode : {4, 3}) {
        radar->mode = mode;
        radar->profile = mode == 4;
        radar->Blit(10, 10);
        EXPECT_EQ(reinterpret_cast<uint32_t*>(gFrameBuffer.rows[11])[11], 0x1F3F5Fu) << mode;
    }
}

TEST(WeatherRadar, PowerLossResetsAndHoldsTheWarmUp)
{
    auto radar = radarOf(100, 100, 70.0);
    radar->range = 160;
    radar->alert = radar->navMap = 1;
    radar->azimuth = 12.0;
    radar->Update(0.1);
    EXPECT_GT(radar->warmUp, 70.0);
    radar->SetCircuitState(0);
    radar->Update(0.1);
    EXPECT_EQ(radar->warmUp, 0.0);
    EXPECT_EQ(radar->trackTimer, 16.0);
    EXPECT_EQ(radar->range, 40);
    EXPECT_EQ(radar->alert, 0);
    EXPECT_EQ(radar->azimuth, -50.0);
    EXPECT_EQ(radar->overlayBuffer[0], CWeatherRadar::kTransparent);
    // A size of 0 leaves no buffers: updates and blits do nothing.
    auto empty = radarOf(0, 0);
    empty->Update(1.0);
    test_support::MappedFrame frame(4, 4, 32);
    empty->Blit(0, 0);
    EXPECT_TRUE(empty->sweepBuffer.empty());
}

TEST(WeatherRadar, StreamsKeepTheMode)
{
    const SStreamedClass radar{"radar", [] { return new CWeatherRadar; }, "<mode>\n2\n", ""};
    avionics_test::expectRoundTrips(radar);
    std::unique_ptr<CSubsystem> read = avionics_test::streamedObject(radar);
    EXPECT_EQ(dynamic_cast<CWeatherRadar&>(*read).mode, 2);
    // A mode outside 0-4 is refused.
    const SStreamedClass odd{"odd", [] { return new CWeatherRadar; }, "<mode>\n6\n", ""};
    read = avionics_test::streamedObject(odd);
    EXPECT_EQ(dynamic_cast<CWeatherRadar&>(*read).mode, 3);
}

TEST(WeatherRadar, PaintsReturnsFromTheWeatherAroundTheAircraft)
{
    avionics_test::AvionicsVehicle aircraft;
    CWeather weather;
    test_support::RestoredValue<CWeather*> published(gWeather);
    gWeather = &weather;
    const SPosition here(135000.0, 440000.0, 4500.0);
    avionics_test::addObservation(weather, here, 3000.0f, 0x2008);

    auto paint = [&](const SPosition& at) {
        aircraft.vehicle->SetPosition(at);
        auto radar = radarOf(100, 100, 70.0);
        radar->SetOwner(aircraft.vehicle.get());
        radar->noiseFreeze = 1.0;
        radar->azimuth = 0.0;
        radar->DrawRay();
        int32_t painted = 0;
        for (uint32_t pixel : radar->sweepBuffer) painted += pixel != 0 && pixel != 0xC9DAFF;
        return painted;
    };
    // 1500 ft above the overcast's base, in rain: returns along the ray.
    EXPECT_GT(paint(here), 10);
    // Far from the only observation there is no weather to return.
    SPosition away = here;
    away.latitude += 1584000.0 / 101.2686 + 3600.0;
    EXPECT_EQ(paint(away), 0);
}

// Run in a child, so that none of the program's hooks stays set for the
// other tests.
TEST(WeatherRadarProgram, AVehicleFileBuildsTheRadarAndTheFMS)
{
    EXPECT_EXIT(
        {
            installZaveditServices();
            CVehicle vehicle;
            sim_test::readObject(vehicle,
                "<bgno>\n<elec>\nelec\n<bgno>\n<subs>\nwrdr\n<bgno>\n<mode>\n1\n<endo>\n"
                "<subs>\nufms\n<bgno>\n<cscr>\n8\n<endo>\n<endo>\n<endo>\n",
                'sveh');
            auto* systems = dynamic_cast<CSystems*>(vehicle.GetSystems());
            auto* radar = systems ? dynamic_cast<CWeatherRadar*>(systems->GetSubsystem(1)) : nullptr;
            auto* fms = systems ? dynamic_cast<CFMSys*>(systems->GetSubsystem(2)) : nullptr;
            std::_Exit(radar && radar->mode == CWeatherRadar::kStandby && fms && fms->screen == 8 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
