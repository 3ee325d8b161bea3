// The weather map console: its commands, the age filter against a fixed
// "now", the status lines against known weather, and the sample stations.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "cad_test_support.h"
#include "editor/map/weather_map.h"
#include "foundation/errors/vrk_exception.h"
#include "foundation/time/vrk_time.h"
#include "globe/globe.h"
#include "sky/weather/object_weather_data.h"
#include "sky/weather/sample_weather.h"
#include "sky/weather/weather.h"

namespace {

// The test clock's time. fixedNow() hands it to the map and addObservation() counts ages back from
// it, so an observation made 2 hours old is exactly 2 hours old when the filter looks, however
// long the test runs.
CVRKTime gFixedNow;
void fixedNow(CVRKTime& now) { now = gFixedNow; }

class WeatherMapTest : public cad_test::CadTest {
protected:
    // Runs the base fixture first, since root_ and frame() belong to it, then puts a coastline
    // file in place before a test builds a map.
    void SetUp() override
    {
        CadTest::SetUp();
        frame(8, 640, 320);
        CGlobe::BuildLatitudeBands();
        std::filesystem::create_directories(root_ / "coast");
        writeText(root_ / "coast" / "gshhs_c.b", "");
        // The weather and the clock are globals, so their old values are kept here for TearDown()
        // to put back.
        mSavedWeather = gWeather;
        gWeather = new CWeather;
        mSavedClock = gWeatherMapClock;
        gWeatherMapClock = &fixedNow;
        gFixedNow.SetToNow();
    }
    void TearDown() override
    {
        // Deletes the test's own weather while gWeather still points at it; restoring the saved
        // pointer first would delete the wrong object and lose this one.
        delete gWeather;
        gWeather = mSavedWeather;
        gWeatherMapClock = mSavedClock;
        CadTest::TearDown();
    }
    // Adds an observation dated hoursOld before gFixedNow. The hours are cut to whole ones, so 1.5
    // would count as 1, and an id longer than the station field is cut to fit. The position is
    // marked as present but not set; a test that draws the station sets it.
    static void addObservation(const char* id, double hoursOld, int temperature)
    {
        auto* observation = new CWeatherObservation;
        std::snprintf(observation->status.stationId, sizeof observation->status.stationId, "%s", id);
        observation->status.temperature = temperature;
        observation->time = gFixedNow - SDuration(0, 0, 0, static_cast<int32_t>(hoursOld), 0, 0, 0);
        observation->hasPosition = true;
        gWeather->observations.add(observation);
    }
    CWeather* mSavedWeather = nullptr;
    WeatherMapClock mSavedClock = nullptr;
};

TEST_F(WeatherMapTest, TogglesFlipTheirOverlayAndOtherWordsReachTheMap)
{
    CWeatherMap map;
    EXPECT_EQ(map.prompt, VRKStr("weather> "));
    EXPECT_FLOAT_EQ(map.GetMapWeather()->GetWindPeriod(), 6.0f);
    // The pointer to member lets one loop watch a different switch for each line, through
    // map.*c.toggle.
    struct Case {
        const char* line;
        int32_t CWeatherMap::*toggle;
    };
    const Case cases[] = {{"toggle names", &CWeatherMap::showNames}, {"toggle temp", &CWeatherMap::showTemperatures},
        {"toggle wind", &CWeatherMap::showWind}, {"toggle pressures", &CWeatherMap::showPressures},
        {"toggle visibility", &CWeatherMap::showVisibility}, {"toggle vis", &CWeatherMap::showVisibility}};
    for (const Case& c : cases) {
        const int32_t before = map.*c.toggle;
        map.ExecuteCommand(VRKStr(c.line));
        EXPECT_NE(map.*c.toggle, before) << c.line;
    }
    EXPECT_EQ(map.showVisibility, 0);  // flipped twice
    // The rest of a line goes to the map: a zoom after the toggle shows the region.
    map.ExecuteCommand(VRKStr("toggle names zoom usa"));
    EXPECT_EQ(map.world, 0);
    // fog is no toggle word, so it falls through to the map's commands, which throw. ADD_FAILURE
    // reports the case where nothing is thrown.
    try {
        map.ExecuteCommand(VRKStr("toggle fog"));
        ADD_FAILURE() << "the map's console knows no fog";
    } catch (const VRK_BasicException& error) {
        EXPECT_STREQ(error.getMessage(), "Unknown command");
    }
}

// Zero, a negative number, a word and a missing number are each ignored without an exception and
// leave the period at its starting 6.
TEST_F(WeatherMapTest, OnlyANumberAboveZeroSetsTheWindPeriod)
{
    CWeatherMap map;
    for (const char* line : {"set wind period 0", "set wind period -3", "set wind period fast", "set wind period"}) {
        map.ExecuteCommand(VRKStr(line));
        EXPECT_FLOAT_EQ(map.GetMapWeather()->GetWindPeriod(), 6.0f) << line;
    }
    map.ExecuteCommand(VRKStr("set wind period 12.5"));
    EXPECT_FLOAT_EQ(map.GetMapWeather()->GetWindPeriod(), 12.5f);
}

// The limit itself counts as new enough: with 2 hours, the report of exactly 2 hours stays and the
// one of 3 hours goes. The survivors keep the order in which they were added, KNEW before KMID.
TEST_F(WeatherMapTest, FilterTimeKeepsTheNewerObservations)
{
    addObservation("KNEW", 1, 50);
    addObservation("KOLD", 3, 90);
    addObservation("KMID", 2, 60);
    CWeatherMap map;
    // A number in words, an unknown unit and a missing argument must remove nothing.
    for (const char* line : {"filter time two hours", "filter time 2 fortnights", "filter time"}) {
        map.ExecuteCommand(VRKStr(line));
        EXPECT_EQ(gWeather->observations.count(), 3) << line;
    }
    map.ExecuteCommand(VRKStr("filter time 2 hours"));
    // ASSERT stops the test here, because first() and last() are dereferenced next.
    ASSERT_EQ(gWeather->observations.count(), 2);
    EXPECT_STREQ(gWeather->observations.first()->GetStationId(), "KNEW");
    EXPECT_STREQ(gWeather->observations.last()->GetStationId(), "KMID");
}

// Each row puts one temperature into a different band and expects that band's colour with it: 95
// gives 249 and 85 gives 1.
TEST_F(WeatherMapTest, StatusLinesShowTheCentresWeatherInItsBands)
{
    struct Case {
        int temperature;
        int gust;
        double altimeter;
        const char* temperatureLine;
        int band;
        const char* windLine;
        const char* pressureLine;
    };
    const Case cases[] = {
        {95, 0, 29.92, "Temp:  95F", 249, "Wind:   0 KT", "Pressure: 29.92 inHg"},
        {85, 25, 29.92, "Temp:  85F", 1, "Wind:   0 KT", "Pressure: 29.92 inHg"},
        {75, 10, 29.92, "Temp:  75F", 251, "Wind:   0 KT", "Pressure: 29.92 inHg"},
        {65, 0, 29.92, "Temp:  65F", 3, "Wind:   0 KT", "Pressure: 29.92 inHg"},
        {55, 0, 29.92, "Temp:  55F", 250, "Wind:   0 KT", "Pressure: 29.92 inHg"},
        {45, 0, 29.92, "Temp:  45F", 2, "Wind:   0 KT", "Pressure: 29.92 inHg"},
        {35, 0, 29.92, "Temp:  35F", 252, "Wind:   0 KT", "Pressure: 29.92 inHg"},
        {29, 0, 29.92, "Temp:  29F", 4, "Wind:   0 KT", "Pressure: 29.92 inHg"},
    };
    for (const Case& c : cases) {
        // The status is a copy, so the changes count only once SetWeatherStatus() stores them.
        CWeatherStatus status = gWeather->GetWeatherStatus();
        status.temperature = c.temperature;
        status.windSpeed = 10;
        status.windGust = c.gust;
        status.altimeter = c.altimeter;
        gWeather->SetWeatherStatus(status);
        CWeatherMap map;
        map.showTemperatures = map.showWind = map.showPressures = 1;
        const auto lines = map.StatusLines();
        // Finds a status line by its linesUp, or null if the map made none. The pointer leads into
        // lines, so it is good only for this pass of the loop.
        auto find = [&](int up) -> const SWeatherStatusLine* {
            for (const SWeatherStatusLine& line : lines)
                if (line.linesUp == up) return &line;
            return nullptr;
        };
        ASSERT_NE(find(7), nullptr);
        EXPECT_EQ(find(7)->text, c.temperatureLine);
        EXPECT_EQ(find(7)->colour, c.band) << c.temperature;
        ASSERT_NE(find(11), nullptr);
        EXPECT_EQ(find(11)->text, c.windLine);
        ASSERT_NE(find(6), nullptr);
        EXPECT_EQ(find(6)->text, c.pressureLine);
        ASSERT_NE(find(1), nullptr);
        EXPECT_EQ(find(1)->text, "Observations: 0");
        EXPECT_EQ(find(8), nullptr);  // visibility is off
    }
}

TEST_F(WeatherMapTest, ParseMetarReadsTheReportFileOfTheSampleStations)
{
    std::string error;
    ASSERT_TRUE(writeSampleWeather(root_.string(), &error)) << error;
    // The station database is built into the data folder.
    std::filesystem::create_directories(root_ / "data");
    CWeatherMap map;
    try {
        map.ExecuteCommand(VRKStr("parse station"));
        map.ExecuteCommand(VRKStr("parse metar"));
    } catch (const VRK_BasicException& failure) {
        FAIL() << failure.getMessage();
    }
    EXPECT_GT(gWeather->observations.count(), 0);
    map.ExecuteCommand(VRKStr("zoom usa"));
    map.ExecuteCommand(VRKStr("toggle names"));
    map.ClearScreen();
    map.Draw();
    map.DrawStatus();
    const auto lines = map.StatusLines();
    // The expected text is built from the live count, so the test does not depend on how many
    // reports the sample holds.
    const std::string count = "Observations: " + std::to_string(gWeather->observations.count());
    bool found = false;
    for (const SWeatherStatusLine& line : lines) found = found || line.text == count;
    EXPECT_TRUE(found);
    EXPECT_EQ(golden::compareWithGolden("weather_map_stations", captureScreen(), 0, 0, "editor"), "");
}

TEST_F(WeatherMapTest, AnObservationWithoutAnAltimeterGetsNoPressureText)
{
    // Pixels of the value colour with the pressures shown and hidden.
    auto valuePixels = [&](CWeatherMap& map) {
        map.ClearScreen();
        map.Draw();
        int count = 0;
        for (int y = 0; y < gFrameBuffer.ySize; ++y)
            for (int x = 0; x < gFrameBuffer.xSize; ++x) count += gFrameBuffer.rows[y][x] == 255;
        return count;
    };
    for (double altimeter : {kUnsetAltimeter, 30.12}) {
        // Drops the previous round's station, so that first() below is the one just added.
        gWeather->observations.deleteElements();
        addObservation("KSFO", 0, 60);
        CWeatherObservation* observation = gWeather->observations.first();
        // Positions are in arc seconds: 37.6 degrees is 135360 and 122.3 W is -440280, the same
        // meridian as 855720. Both lie inside the region of zoom usa, so the station can be drawn.
        observation->position = SPosition(37.6 * 3600.0, -122.3 * 3600.0, 0.0);
        observation->status.altimeter = altimeter;
        CWeatherMap map;
        map.ExecuteCommand(VRKStr("zoom usa"));
        // Other parts of the picture may use the value colour too, so the test compares two counts
        // of the same view with only the pressure switch changed between them.
        const int hidden = valuePixels(map);
        map.ExecuteCommand(VRKStr("toggle pressures"));
        const int shown = valuePixels(map);
        if (altimeter == kUnsetAltimeter)
            EXPECT_EQ(shown, hidden);
        else
            EXPECT_GT(shown, hidden);
    }
}

}  // namespace
