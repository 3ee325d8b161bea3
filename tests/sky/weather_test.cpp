// The global weather and the weather at one object: weighting by distance,
// the means, the wind and its blending, the timers, and the weather's
// streams (situations and weather files).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "foundation/errors/vrk_exception.h"
#include "platform/crt_random.h"
#include "sim/sim_stream.h"
#include "sky/weather/metar_report.h"
#include "sky/weather/object_weather_data.h"
#include "sky/weather/weather.h"
#include "raised_message.h"
#include "support/joined_text.h"
#include "support/temp_folder.h"
#include "weather_status_compare.h"

namespace {

using sim_test::readObject;
using sim_test::writeObject;

// Distances in these tests are in feet.
constexpr double kMile = 5280.0;
// Latitude and longitude are given in seconds of arc, so 37.6 degrees is 135360; the last value is
// the altitude.
const SPosition kHere(37.6 * 3600.0, -122.3 * 3600.0, 0.0);

// A global weather for the life of a test.
class WeatherTest : public ::testing::Test {
protected:
    // The constructor body runs once the weather member is built, and the destructor body runs
    // before it is destroyed, so the global pointer never refers to a weather that is not whole.
    // Resetting it also lets the tests without this fixture start with a null global.
    WeatherTest() { gWeather = &weather; }
    ~WeatherTest() override { gWeather = nullptr; }

    // An observation `feet` north of here.
    CWeatherObservation* station(const char* id, double feet, int speed = 10, int heading = 90)
    {
        auto* observation = new CWeatherObservation;
        std::strcpy(observation->status.stationId, id);
        observation->status.windSpeed = speed;
        observation->status.windHeading = heading;
        observation->status.temperature = 50;
        observation->position.SetFromRangeBearing(kHere, feet, 0.0);
        observation->hasPosition = true;
        weather.observations.add(observation);
        return observation;
    }

    CWeather weather;
};

TEST_F(WeatherTest, ObservationsAreWeightedByInverseDistance)
{
    station("KAAA", 10 * kMile);
    station("KBBB", 30 * kMile);
    CObjectWeatherData data(kHere);
    ASSERT_EQ(data.observations.count(), 2);
    // Inverse distances 1/10 and 1/30 stand in the ratio 3 to 1, which scales to 0.75 and 0.25.
    // List positions start at 1.
    EXPECT_NEAR(data.observations.at(1)->weight, 0.75, 1e-5);
    EXPECT_NEAR(data.observations.at(2)->weight, 0.25, 1e-5);
    // Position updates keep the two and their weights.
    data.UpdatePosition(kHere);
    ASSERT_EQ(data.observations.count(), 2);
    EXPECT_NEAR(data.observations.at(1)->weight, 0.75, 1e-5);
    // The count covers the whole program, so a value other than 1 would also reveal data left over
    // by another test.
    EXPECT_EQ(CObjectWeatherData::GetInstanceCount(), 1);
}

TEST_F(WeatherTest, AStationAtTheLimitDistanceIsNotTaken)
{
    struct Case {
        double feet;
        int held;
    };
    // The limit of 1584000 feet is 300 miles of 5280 feet and is itself excluded. One foot less is
    // enough to be held.
    for (const Case& c : {Case{1583999.0, 1}, Case{1584000.0, 0}, Case{1584001.0, 0}}) {
        SCOPED_TRACE(c.feet);
        weather.observations.deleteElements();
        const CWeatherObservation* observation = station("KAAA", c.feet);
        // The placement is exact to well below a foot.
        ASSERT_NEAR(kHere.DistanceTo(observation->position), c.feet, 0.01);
        CObjectWeatherData data(kHere);
        ASSERT_EQ(data.observations.count(), c.held);
        if (c.held) {
            // A single station carries the full weight however far away it is, since the weights
            // are scaled to a sum of 1.
            EXPECT_EQ(data.observations.at(1)->weight, 1.0f);
        }
        data.UpdatePosition(kHere);
        EXPECT_EQ(data.observations.count(), c.held);
    }
}

TEST_F(WeatherTest, PositionUpdatesWorkTowardTheNearestTen)
{
    // Twelve stations, the farthest first: the first pass takes the first ten
    // in list order, the updates then swap in the two nearest.
    for (int i = 12; i >= 1; --i) station(test_support::numbered("K", 100 + i).c_str(), i * kMile);
    CObjectWeatherData data(kHere);
    ASSERT_EQ(data.observations.count(), 10);
    // K112 down to K103 fill the ten places first, which leaves out the two nearest.
    EXPECT_FALSE(data.HasStation("K101"));
    data.UpdatePosition(kHere);
    ASSERT_EQ(data.observations.count(), 10);
    // Station identifiers are matched without regard to case.
    EXPECT_TRUE(data.HasStation("k101"));
    EXPECT_TRUE(data.HasStation("K102"));
    EXPECT_FALSE(data.HasStation("K112"));
    EXPECT_STREQ(data.observations.at(1)->GetStationId(), "K101");
    float sum = 0.0f;
    CWeatherObservationIter walk(data.observations);
    while (const CWeatherObservation* observation = walk.next()) sum += observation->weight;
    EXPECT_NEAR(sum, 1.0f, 1e-5f);
}

TEST_F(WeatherTest, TheCursorWrapsWhenTheGlobalListShrinks)
{
    for (int i = 1; i <= 60; ++i) station(test_support::numbered("K", 100 + i).c_str(), i * kMile);
    CObjectWeatherData data(kHere);
    data.UpdatePosition(kHere);
    // With 60 stations, one update leaves the cursor at 50: a pass covers only part of the list
    // and the next one continues from there.
    EXPECT_EQ(data.cursor, 50);
    // The list shrinks under the data without a re-attach.
    while (weather.observations.count() > 5) delete weather.observations.removeAt(weather.observations.count());
    data.UpdatePosition(kHere);
    EXPECT_LT(data.cursor, 5);
}

TEST_F(WeatherTest, MeansStartFromTheDefaultAndWeighSetValues)
{
    // With no observations the means come from the default status. Its gust is unset, and that
    // must read as 0 instead of leaking the marker value into the result.
    CObjectWeatherData empty(kHere);
    EXPECT_EQ(weather.GetMeanValue(kMeanTemperature, &empty), 70.0);
    EXPECT_EQ(weather.GetMeanValue(kMeanAltimeter, &empty), 29.92);
    EXPECT_EQ(weather.GetMeanValue(kMeanWindGust, &empty), 0.0);

    CWeatherObservation* north = station("KAAA", 10 * kMile, 10, 350);
    // Despite the variable's name this station also lies 10 miles north, so both weigh 0.5 and the
    // speeds 10 and 20 average to 15.
    CWeatherObservation* south = station("KBBB", 10 * kMile, 20, 10);
    north->status.altimeter = 30.0;
    south->status.temperature = kUnsetInteger; // only the first gives these
    south->status.altimeter = kUnsetAltimeter;
    CObjectWeatherData data(kHere);
    EXPECT_NEAR(weather.GetMeanValue(kMeanWindSpeed, &data), 15.0, 1e-4);
    // An unset value is left out together with its weight. Counting it would pull the mean toward
    // the marker, and counting only its weight would halve the result to 25.
    EXPECT_NEAR(weather.GetMeanValue(kMeanTemperature, &data), 50.0, 1e-9);
    EXPECT_NEAR(weather.GetMeanValue(kMeanAltimeter, &data), 30.0, 1e-9);
    // Headings average around the circle: 350° and 10° give north.
    const double heading = weather.GetMeanValue(kMeanWindHeading, &data);
    // The result may lie just below 360 or just above 0, so the shorter way round to north is
    // measured.
    EXPECT_NEAR(std::min(heading, 360.0 - heading), 0.0, 1e-3);
    // Opposite headings cancel: the plain mean stands.
    south->status.windHeading = 170;
    weather.ReattachAll();
    EXPECT_NEAR(weather.GetMeanValue(kMeanWindHeading, &data), 260.0, 1e-3);

    for (int kind : {-1, 4, 8})
        EXPECT_EQ(raisedBy([&] { weather.GetMeanValue(kind, &data); }),
            "bad member value | An internal error has occurred.");
}

TEST_F(WeatherTest, LazyValuesWaitForTheirStaleMarks)
{
    CObjectWeatherData data(kHere);
    // This reading caches 70 before the default status changes, so the later 80 shows that the
    // cache was marked stale.
    EXPECT_EQ(data.GetTemperature(), 70.0);
    CWeatherStatus warmer = weather.GetWeatherStatus();
    warmer.temperature = 80;
    warmer.windSpeed = 12;
    weather.SetWeatherStatus(warmer);
    // Invalidation marks the temperature alone; the other values wait for
    // the 5-s timer.
    EXPECT_EQ(data.GetTemperature(), 80.0);
    EXPECT_EQ(data.GetWindSpeed(), 0.0);
    data.UpdateTimers(4.9f);
    EXPECT_EQ(data.GetWindSpeed(), 0.0);
    // The two steps add up to 5.1 s. Just before, at 4.9 s, the old wind speed was still in force.
    data.UpdateTimers(0.2f);
    EXPECT_EQ(data.GetWindSpeed(), 12.0);
    const CWeatherStatus local = data.GetLocalWeatherStatus(kHere);
    EXPECT_EQ(local.temperature, 80);
    EXPECT_EQ(local.windSpeed, 12);
    // The heading was not changed in the new status, so it is still the default of 90.
    EXPECT_EQ(local.windHeading, 90);
}

// One station's reported wind direction reads back whole: the mean heading
// goes round the circle and comes back a hair below many whole degrees.
TEST_F(WeatherTest, OneStationsWindDirectionReadsBackExactly)
{
    int wrong = 0;
    for (int degrees = 1; degrees <= 360; ++degrees) {
        char text[64];
        std::snprintf(text, sizeof text, "METAR KSEA 121253Z %03d10KT 10SM", degrees);
        SMetarReport report;
        ASSERT_EQ(decodeMetar(text, report), kMetarDecoded) << text;
        weather.ClearObservations();
        CWeatherObservation* observation = station("KSEA", 10 * kMile);
        // Decoding replaces the report fields but leaves the position that station() set, which
        // the weighting needs.
        observation->status.FromDecodedReport(report);
        CObjectWeatherData data(kHere);
        // Values refresh after 5 s.
        data.UpdateTimers(5.1f);
        const double heading = data.GetWindHeading();
        // The comparison is exact on purpose, because a heading a hair too low would read as the
        // degree before. A reported 360 reads back as 0.
        EXPECT_EQ(heading, degrees % 360) << text;
        // Adds 1 for each direction that differs, so the final check states how many of the 360
        // were wrong.
        wrong += heading != degrees % 360;
        EXPECT_EQ(data.GetWindSpeed(), 10.0) << text;
    }
    EXPECT_EQ(wrong, 0);
}

TEST_F(WeatherTest, NearestStatusIsTheHeaviestWithoutNumbers)
{
    // The far station is added first, so picking simply the first in the list would return the
    // wrong one.
    station("KFAR", 30 * kMile);
    station("KNER", 10 * kMile)->status.AddCloudLayer(4, 3000.0f, 1500.0f, -1);
    CObjectWeatherData data(kHere);
    const CWeatherStatus status = data.GetWeatherStatus(kHere);
    EXPECT_STREQ(status.stationId, "KNER");
    EXPECT_EQ(status.GetCloudLayerCount(), 1);
    // Layers and identifier come from the heaviest station, but its wind, temperature and
    // altimeter are marked unset. Code that uses this status must get those numbers elsewhere, for
    // instance from the means.
    EXPECT_EQ(status.windSpeed, kUnsetInteger);
    EXPECT_EQ(status.temperature, kUnsetInteger);
    EXPECT_EQ(status.altimeter, kUnsetAltimeter);
}

TEST_F(WeatherTest, OvercastAboveNeedsAnOvercastLayerAboveTheAltitude)
{
    CWeatherStatus& sky = station("KNER", 10 * kMile)->status;
    sky.AddCloudLayer(4, 800.0f, 1500.0f, -1); // broken, low
    sky.AddCloudLayer(5, 3000.0f, 1500.0f, -1);
    CObjectWeatherData data(kHere);
    struct Case {
        double altitude;
        bool above;
    };
    // The layer must be strictly higher: at exactly 3000 feet it no longer counts as above. At 100
    // feet the broken layer in between does not hide the overcast one.
    const Case cases[] = {{100.0, true}, {2999.0, true}, {3000.0, false}, {5000.0, false}};
    for (const Case& c : cases) {
        SPosition at = kHere;
        at.altitude = c.altitude;
        EXPECT_EQ(data.IsOvercastAbove(at), c.above) << c.altitude;
    }
}

TEST_F(WeatherTest, DefaultWindWithGustsAndVariableDirection)
{
    // A fixed seed makes the random draws the same on each run with the same generator.
    platform::crtSrand(7);
    struct Case {
        int speed, gust;
        double low, high;
    };
    // With the default status the wind lies between speed and gust in whichever order they come,
    // so a gust of 0 spreads a speed of 10 down toward calm. The observed case further below
    // behaves differently.
    for (const Case& c : {Case{10, 20, 10.0, 20.0}, Case{10, 0, 0.0, 10.0}}) {
        CWeatherStatus status = weather.GetWeatherStatus();
        status.windSpeed = c.speed;
        status.windGust = c.gust;
        status.windHeading = 90;
        weather.SetWeatherStatus(status);
        for (int i = 0; i < 200; ++i) {
            // Passing no object data makes the wind come from the default status.
            const SVector wind = weather.ComputeWind(kHere, nullptr);
            EXPECT_GE(wind.Length(), c.low - 1e-9);
            EXPECT_LE(wind.Length(), c.high + 1e-9);
            EXPECT_NEAR(wind.x, wind.Length(), 1e-9); // from 90°: along +x
        }
    }
    CWeatherStatus variable = weather.GetWeatherStatus();
    // Without a gust the speed is constant, which leaves the direction as the only thing that
    // varies.
    variable.windGust = kUnsetInteger;
    variable.windVariable = true;
    weather.SetWeatherStatus(variable);
    double sum = 0.0, squares = 0.0;
    constexpr int kDraws = 2000;
    for (int i = 0; i < kDraws; ++i) {
        const SVector wind = weather.ComputeWind(kHere, nullptr);
        // The angle runs clockwise from +z, so subtracting 90 gives the deviation from the set
        // heading. The jump of atan2 at 180 degrees is six standard deviations away and does not
        // disturb the sums.
        const double angle = std::atan2(wind.x, wind.z) * 180.0 / 3.14159265358979323846 - 90.0;
        sum += angle;
        squares += angle * angle;
    }
    const double mean = sum / kDraws;
    EXPECT_NEAR(mean, 0.0, 1.5);
    // The spread is the root of the mean square less the squared mean. With 2000 draws at 15
    // degrees the mean itself varies by about 15 / sqrt(2000) = 0.34, so the tolerance of 1.5 is
    // wide.
    EXPECT_NEAR(std::sqrt(squares / kDraws - mean * mean), 15.0, 1.5);

    // Above the tropopause there is no wind.
    SPosition high = kHere;
    high.altitude = 36090.0;
    EXPECT_EQ(weather.ComputeWind(high, nullptr).Length(), 0.0);
    // The boundary belongs to the windy side: 36089 feet still has wind and 36090 has none.
    high.altitude = 36089.0;
    EXPECT_GT(weather.ComputeWind(high, nullptr).Length(), 0.0);
}

// With observations the gust adds at most its excess over the mean wind:
// the wind stays between the speed and the reported gust, reaching both.
TEST_F(WeatherTest, ObservedGustsStayWithinTheReportedGust)
{
    platform::crtSrand(11);
    struct Case {
        int speed, gust;
        double low, high;
    };
    // A gust equal to or below the speed adds nothing, so 10G5 stays at 10. Calm stays calm even
    // with a reported gust of 15.
    const Case cases[] = {{10, 20, 10.0, 20.0}, {10, 10, 10.0, 10.0}, {10, 5, 10.0, 10.0}, {0, 15, 0.0, 0.0},
                          {25, 40, 25.0, 40.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.speed << "G" << c.gust);
        // The data of the last round was destroyed at the end of its block, so no object still
        // refers to the stations freed here.
        weather.observations.deleteElements();
        station("KAAA", 10 * kMile, c.speed)->status.windGust = c.gust;
        CObjectWeatherData data(kHere);
        ASSERT_EQ(data.observations.count(), 1);
        // The start values lie outside any possible result, so the first draw replaces both.
        double lowest = 1e9, highest = -1e9;
        for (int i = 0; i < 10000; ++i) {
            const double length = weather.ComputeWind(kHere, &data).Length();
            lowest = std::min(lowest, length);
            highest = std::max(highest, length);
        }
        EXPECT_GE(lowest, c.low - 1e-9);
        EXPECT_LE(highest, c.high + 1e-9);
        // A full gust comes one draw in eight.
        EXPECT_NEAR(highest, c.high, 1e-9);
        EXPECT_NEAR(lowest, c.low, 0.01);
    }
}

TEST_F(WeatherTest, WindBlendsOverThePeriodOrFiveSeconds)
{
    CWeatherStatus status = weather.GetWeatherStatus();
    status.windSpeed = 10;
    status.windGust = kUnsetInteger;
    weather.SetWeatherStatus(status);
    struct Case {
        float period;
        float blend;
    };
    // The blend lasts for the wind period but at most 5 s: a period of 2 gives 2 s and a period of
    // 20 gives 5 s.
    for (const Case& c : {Case{2.0f, 2.0f}, Case{20.0f, 5.0f}}) {
        SCOPED_TRACE(c.period);
        CObjectWeatherData data(kHere);
        data.SetWindPeriod(c.period);
        // The first request only starts the blend, so it returns the old wind, which is calm. Half
        // the blend time then gives half of the 10.
        EXPECT_EQ(data.GetWind(kHere).Length(), 0.0); // blending from calm
        data.UpdateTimers(c.blend / 2);
        EXPECT_NEAR(data.GetWind(kHere).Length(), 5.0, 1e-4);
        data.UpdateTimers(c.blend / 2);
        EXPECT_NEAR(data.GetWind(kHere).Length(), 10.0, 1e-4);
        data.UpdateTimers(0.01f);
        EXPECT_NEAR(data.GetWind(kHere).Length(), 10.0, 1e-4);
    }
    CObjectWeatherData data(kHere);
    // Zero and negative periods are ignored and the starting period of 20 stays, so the blend time
    // cannot become zero or negative.
    data.SetWindPeriod(0.0f);
    data.SetWindPeriod(-3.0f);
    EXPECT_EQ(data.GetWindPeriod(), 20.0f);
}

TEST_F(WeatherTest, AboveTheCeilingTheBlendGoesToCalm)
{
    CWeatherStatus status = weather.GetWeatherStatus();
    status.windSpeed = 10;
    status.windGust = kUnsetInteger;
    weather.SetWeatherStatus(status);
    CObjectWeatherData data(kHere);
    // This call is needed to start the blend; the 5.01 s after it carry the wind to its full
    // speed.
    data.GetWind(kHere);
    data.UpdateTimers(5.01f);
    EXPECT_NEAR(data.GetWind(kHere).Length(), 10.0, 1e-4);
    SPosition high = kHere;
    high.altitude = 40000.0;
    // Marks the current wind as out of date, so the next request at the new altitude starts a
    // blend toward calm. That request still returns 10, and the halves of the 5 s give 5 and 0.
    weather.InvalidateAll();
    EXPECT_NEAR(data.GetWind(high).Length(), 10.0, 1e-4);
    data.UpdateTimers(2.5f);
    EXPECT_NEAR(data.GetWind(high).Length(), 5.0, 1e-4);
    data.UpdateTimers(2.5f);
    EXPECT_NEAR(data.GetWind(high).Length(), 0.0, 1e-4);
}

// Half of the draws fall below 0.5, a quarter in the next 0.25, an eighth in the next 0.125, and
// the last eighth is exactly 1. Nothing may fall between 0.875 and 1, and such a draw is reported
// as a failure.
TEST(WeatherGust, DrawsFallInTheirShares)
{
    platform::crtSrand(12345);
    int below = 0, quarter = 0, eighth = 0, whole = 0;
    constexpr int kDraws = 10000;
    for (int i = 0; i < kDraws; ++i) {
        const double g = RandomGust(1.0);
        if (g == 1.0)
            ++whole;
        else if (g < 0.5)
            ++below;
        else if (g < 0.75)
            ++quarter;
        else if (g < 0.875)
            ++eighth;
        else
            ADD_FAILURE() << g;
    }
    // For 10000 draws the expected counts are 5000, 2500, 1250 and 1250. The tolerances are more
    // than four standard deviations, so an even generator passes with nearly any seed.
    EXPECT_NEAR(below, kDraws / 2, 250);
    EXPECT_NEAR(quarter, kDraws / 4, 200);
    EXPECT_NEAR(eighth, kDraws / 8, 150);
    EXPECT_NEAR(whole, kDraws / 8, 150);
}

TEST_F(WeatherTest, AtmosphereTakesTheObservations)
{
    CObjectWeatherData data(kHere);
    // The default: 70 °F and 29.92 at sea level.
    EXPECT_NEAR(data.GetTemperatureF(kHere), 70.0, 0.5);
    EXPECT_NEAR(data.GetPressure(kHere), 29.92, 0.05);
    CWeatherObservation* cold = station("KAAA", 5 * kMile);
    cold->status.temperature = 20;
    cold->status.altimeter = 30.50;
    // Reattaching makes the existing data take the new station, and invalidating drops the values
    // it had already cached.
    weather.ReattachAll();
    weather.InvalidateAll();
    EXPECT_NEAR(data.GetTemperatureF(kHere), 20.0, 0.5);
    EXPECT_NEAR(data.GetPressure(kHere), 30.50, 0.05);
    // A pressure of 30.50 is higher than the standard 29.92 at sea level, so the matching altitude
    // lies below zero.
    EXPECT_LT(data.GetPressureAltitude(kHere), 0.0);
    EXPECT_LT(data.GetAtmosphereAltitude(kHere), 0.0);
}

// Uses no fixture, because the fixture would set the global weather. The assertion makes sure no
// earlier test left it set.
TEST(WeatherObjectData, NeedsTheGlobalWeather)
{
    ASSERT_EQ(gWeather, nullptr);
    EXPECT_EQ(raisedBy([] { CObjectWeatherData data; }),
        "Global weather object must first exist | An internal error has occurred.");
    EXPECT_EQ(raisedBy([] { CObjectWeatherData data(kHere); }),
        "Global weather object must first exist | An internal error has occurred.");
    // No destructor runs for an object whose constructor raised, so a count increased before the
    // check would stay too high.
    EXPECT_EQ(CObjectWeatherData::GetInstanceCount(), 0);
}

TEST_F(WeatherTest, DataOutlivingTheWeatherLeavesQuietly)
{
    auto* data = new CObjectWeatherData(kHere);
    EXPECT_EQ(weather.objectData.count(), 1);
    // Removal takes the data off the weather's list without deleting it; the test still owns it
    // and deletes it below.
    weather.RemoveObjectWeatherData(data);
    EXPECT_EQ(weather.objectData.count(), 0);
    // Clearing the global before the delete stands for a weather that is already gone. The
    // destructor must cope with the null pointer and still lower the instance count.
    gWeather = nullptr;
    delete data;
    EXPECT_EQ(CObjectWeatherData::GetInstanceCount(), 0);
}

TEST_F(WeatherTest, SituationStreamsKeepTheDefaultAlone)
{
    // The station is there to be left out: situation streams carry the default status but no
    // observations.
    station("KAAA", 10 * kMile);
    CWeatherStatus status;
    status.temperature = 41;
    status.windSpeed = 7;
    status.windGust = 15;
    status.AddCloudLayer(5, 800.0f, 1500.0f, -1);
    weather.SetWeatherStatus(status);
    for (int32_t mode : sim_test::kModes) {
        SCOPED_TRACE(mode);
        const std::string bytes = writeObject(weather, 'levl', mode);
        EXPECT_NE(bytes.find("dfwt"), std::string::npos);
        EXPECT_EQ(bytes.find("obsr"), std::string::npos);
        CWeather back;
        readObject(back, bytes, 'levl', mode);
        expectSameReport(weather.defaultStatus, back.defaultStatus);
        EXPECT_EQ(back.observations.count(), 0);
        back.observations.deleteElements();
    }
    EXPECT_EQ(writeObject(weather, 'sveh').find("dfwt"), std::string::npos);
}

TEST_F(WeatherTest, AnObservationCutOffRaisesAndIsNotKept)
{
    // Found by fuzzing: the stream breaks off inside an observation, which
    // must be freed (the leak checker of the sanitizer build sees one that
    // is not), not kept half read; the whole ones before it stay.
    const std::string whole = "<obsr>\n<bgno>\n<wght>\n1.0\n<endo>\n";
    const char* cuts[] = {"<obsr>\n<bgno>\n<wght>\n1.0\n<stat>\n<bgno>\n<endo>gn\n<o", "<obsr>\n<bgno>\n<w"};
    for (const char* cut : cuts) {
        CWeather back;
        const std::string bytes = "<bgno>\n" + whole + cut;
        // raisedBy returns this fixed text when its call ends normally. The exact error is left
        // open here because the two cuts break off at different places.
        EXPECT_NE(raisedBy([&] { readObject(back, bytes, 'wthr'); }), "nothing raised") << cut;
        EXPECT_EQ(back.observations.count(), 1) << cut;
    }
}

TEST_F(WeatherTest, WeatherFilesKeepTheObservations)
{
    test_support::TempFolder folder;
    // Creates the metar folder, which saving expects to find; the last check below shows that a
    // missing folder is an error.
    folder.write("metar/.keep", "");
    test_support::CurrentFolder inside(folder.path());
    station("KAAA", 10 * kMile)->status.AddCloudLayer(3, 2000.0f, 1500.0f, -1);
    // The two stations differ in layers and in hour, so a swapped order or a lost field would be
    // noticed.
    station("KBBB", 20 * kMile)->time.hour = 14;
    weather.SaveWeatherFile("two.wtr");
    const std::string text = folder.read("metar/two.wtr");
    // Weather files are the counterpart of situations: they hold the observations and leave out
    // the default status.
    EXPECT_EQ(text.find("dfwt"), std::string::npos);

    CWeather back;
    back.LoadWeatherFile("two.wtr");
    ASSERT_EQ(back.observations.count(), 2);
    for (uint16_t i = 1; i <= 2; ++i) {
        const CWeatherObservation* a = weather.observations.at(i);
        const CWeatherObservation* b = back.observations.at(i);
        expectSameReport(a->status, b->status);
        EXPECT_EQ(a->time.hour, b->time.hour);
        EXPECT_TRUE(b->hasPosition);
        // The position passes through text and may lose its last digits, hence a tolerance of a
        // thousandth of a second of arc.
        EXPECT_NEAR(a->position.latitude, b->position.latitude, 1e-3);
    }
    EXPECT_STREQ(back.name.getText(), "two.wtr");
    // Loading again appends.
    back.LoadWeatherFile("two.wtr");
    EXPECT_EQ(back.observations.count(), 4);

    // Names that step out of the folder, start at the root, or name a drive are refused with the
    // same message as a file that does not exist. The backslash form must be recognised too,
    // whatever separator the platform uses.
    for (const char* name : {"../two.wtr", "/etc/passwd", "C:two.wtr", "sub\\..\\..\\two.wtr", "missing.wtr"})
        EXPECT_EQ(raisedBy([&] { back.LoadWeatherFile(name); }),
            std::string("Could not open file ") + name + " | A file could not be opened for reading.");
    EXPECT_EQ(raisedBy([&] { weather.SaveWeatherFile("../x.wtr"); }),
        "Could not open file ../x.wtr | A file could not be opened for writing.");
    // A folder that is not there: the write fails and says so.
    EXPECT_EQ(raisedBy([&] { weather.SaveWeatherFile("nosuch/x.wtr"); }),
        "Could not open file nosuch/x.wtr | A file could not be opened for writing.");
}

} // namespace
