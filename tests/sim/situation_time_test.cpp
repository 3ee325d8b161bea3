// The situation's time, lighting and fog: time steps and the airports they
// update, solar time, the ambient level and light vector handed to the
// renderer, the fog colour and the lightning's thunder.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "render/pipeline/pipeline.h"
#include "render/images/texture_cache.h"
#include "scenery/objects/model_object.h"
#include "scenery/objects/world_globals.h"
#include "shell/startup/settings.h"
#include "sim/situation.h"
#include "sim/situation_time.h"

namespace {

// The fixture's hook lambdas capture nothing, so whatever they count, record or answer has to live
// in these globals.
int gAirportUpdates = 0;
// One call of the playSound hook, with its arguments kept as they were passed.
struct SSound {
    std::string name;
    SPosition at;
    double level;
    double value;
    int32_t kind;
};
std::vector<SSound> gSounds;
bool gOvercast = false;
double gProximity = 0.0;

// The situation is a member, so it is constructed before SetUp empties the service table and
// destroyed after TearDown has restored it. Only the five light hooks set below are replaced; the
// others keep their earlier values.
class SituationTimeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mServices = gSituationServiceHooks;
        mLightHooks = gSituationLightHooks;
        gSituationServiceHooks = SSituationServiceHooks();
        gSituationLightHooks.updateAirport = [](CWorldObject*, int32_t) { ++gAirportUpdates; };
        gSituationLightHooks.overcastAbove = [](void*) { return gOvercast; };
        gSituationLightHooks.cloudProximity = [](void*) { return gProximity; };
        gSituationLightHooks.soundReady = [] { return true; };
        gSituationLightHooks.playSound = [](const char* name, const SPosition& at, double level, double value,
                                             int32_t kind) { gSounds.push_back({name, at, level, value, kind}); };
        gAirportUpdates = 0;
        gSounds.clear();
        gOvercast = false;
        gProximity = 0.0;
        // With exactly one airport, the number of updateAirport calls equals the number of update
        // passes.
        mSituation.AddAirport(new CWorldObject);
    }
    void TearDown() override
    {
        // The thunder test points this at a viewer on its own stack, which must not outlive that
        // test.
        gCameraObject = nullptr;
        gSituationServiceHooks = mServices;
        gSituationLightHooks = mLightHooks;
    }

    static CVRKTime at(int month, int day, int year, int hour, int minute)
    {
        CVRKTime time;
        time.SetDate(month, day, year);
        time.SetTime(hour, minute, 0, 0);
        return time;
    }

    SSituationServiceHooks mServices;
    SSituationLightHooks mLightHooks;
    CSituation mSituation;
};

TEST_F(SituationTimeTest, TimeStepsAndTheAirportsTheyUpdate)
{
    // Every case starts at 10:00:00 and lists the time expected after the step. For example, 2700
    // seconds are 45 minutes, three times 15, so the clock shows 10:45 and the airport is updated
    // once.
    struct Case {
        float seconds;
        int hour, minute, second, millisecond;
        int airportUpdates;
    };
    // 30 minutes is a multiple of 15, 10 minutes is not, a step under a minute always updates.
    const Case cases[] = {{1800.0f, 10, 30, 0, 0, 1}, {600.0f, 10, 10, 0, 0, 0}, {1.0f, 10, 0, 1, 0, 1},
        {59.5f, 10, 0, 59, 500, 1}, {2700.0f, 10, 45, 0, 0, 1}};
    for (const Case& c : cases) {
        mSituation.SetTimeOfDay(at(6, 15, 2000, 10, 0));
        // Smaller than every step in the table, so none of them can be paid out of the
        // accumulator.
        mSituation.SetSecondAccumulator(0.5f);
        // Cleared only after the time has been set, so updates caused by setting it are not
        // counted as AdvanceTime's.
        gAirportUpdates = 0;
        mSituation.AdvanceTime(c.seconds);
        CVRKTime now;
        mSituation.GetTimeOfDay(now);
        int32_t hour, minute, second, millisecond;
        now.GetTime(hour, minute, second, millisecond);
        EXPECT_EQ(hour, c.hour) << c.seconds;
        EXPECT_EQ(minute, c.minute) << c.seconds;
        EXPECT_EQ(second, c.second) << c.seconds;
        EXPECT_EQ(millisecond, c.millisecond) << c.seconds;
        EXPECT_EQ(gAirportUpdates, c.airportUpdates) << c.seconds;
        // Steps beyond the accumulator are not the frame's: it stays.
        EXPECT_FLOAT_EQ(mSituation.GetSecondAccumulator(), 0.5f) << c.seconds;
    }
}

TEST_F(SituationTimeTest, TheFramesAccumulatorKeepsItsFraction)
{
    mSituation.SetTimeOfDay(at(12, 31, 1999, 23, 59));
    // Stepping by the accumulator itself moves the clock by the full 2.75 seconds, to
    // 23:59:02.750, but takes only the 2 whole seconds off the accumulator. The fraction 0.75 is
    // left for later frames.
    mSituation.SetSecondAccumulator(2.75f);
    mSituation.AdvanceTime(mSituation.GetSecondAccumulator());
    CVRKTime now;
    mSituation.GetTimeOfDay(now);
    int32_t hour, minute, second, millisecond;
    now.GetTime(hour, minute, second, millisecond);
    EXPECT_EQ(minute, 59);
    EXPECT_EQ(second, 2);
    EXPECT_EQ(millisecond, 750);
    EXPECT_FLOAT_EQ(mSituation.GetSecondAccumulator(), 0.75f);

    // Goes back from 23:59:02.750 to 23:58:59.750, across a minute. The accumulator is left alone.
    mSituation.MoveTimeBack(3.0f);
    mSituation.GetTimeOfDay(now);
    now.GetTime(hour, minute, second, millisecond);
    EXPECT_EQ(minute, 58);
    EXPECT_EQ(second, 59);
    EXPECT_EQ(millisecond, 750);
    EXPECT_FLOAT_EQ(mSituation.GetSecondAccumulator(), 0.75f);
}

TEST_F(SituationTimeTest, SolarTimeToUniversalTime)
{
    struct Case {
        double longitude;
        int day;
        int hour;
    };
    // Longitude is in arc-seconds, and 15 degrees make an hour. 324000 is 90 degrees, so noon
    // becomes 12 - 6 = 6 o'clock on the same day. 972000 is 270 degrees, so it becomes 12 - 18 =
    // -6, which is 18 o'clock on the day before.
    const Case cases[] = {{0.0, 16, 12}, {972000.0, 15, 18}, {324000.0, 16, 6}};
    for (const Case& c : cases) {
        mSituation.SetTimeFromSolar(at(6, 15, 2000, 12, 0), c.longitude);
        CVRKTime now;
        mSituation.GetTimeOfDay(now);
        int32_t month, day, year, hour, minute, second;
        now.GetDate(month, day, year);
        now.GetTime(hour, minute, second);
        EXPECT_EQ(month, 6) << c.longitude;
        EXPECT_EQ(day, c.day) << c.longitude;
        EXPECT_EQ(hour, c.hour) << c.longitude;
        EXPECT_EQ(minute, 0) << c.longitude;
    }
}

TEST_F(SituationTimeTest, AmbientLevelForTheRenderer)
{
    struct Case {
        float level;
        int32_t ambient;
    };
    // The pairs fit 32767 x (1 + 8 x level) / 9 with the fraction dropped. Level 0.1 gives 32767 x
    // 1.8 / 9 = 6553, and level 0 still leaves a ninth of the full light, 3640.
    const Case cases[] = {{1.0f, 32767}, {0.1f, 6553}, {0.0f, 3640}, {0.75f, 25485}};
    for (const Case& c : cases) {
        mSituation.SetAmbientLevel(c.level);
        EXPECT_EQ(getAmbientLight(), c.ambient) << c.level;
        EXPECT_FLOAT_EQ(mSituation.GetAmbientLevel(), c.level);
    }
}

TEST_F(SituationTimeTest, LightingUnderAClearAndAnOvercastSky)
{
    mSituation.UpdateLighting();
    EXPECT_TRUE(mSituation.IsLightingValid());
    EXPECT_EQ(mSituation.GetDayPhase(), 1);
    EXPECT_FLOAT_EQ(mSituation.GetBrightness(), 1.0f);
    EXPECT_EQ(getAmbientLight(), 32767);
    int32_t x, y, z;
    mSituation.GetLightVector(x, y, z);
    EXPECT_EQ(x, 0);
    // Light vectors are scaled by 65536, so -32768 is -0.5 and 56755 is about 0.866: the light
    // stands 30 degrees high, as the direction below confirms.
    EXPECT_EQ(y, -32768);
    EXPECT_EQ(z, 56755);
    SVector direction;
    mSituation.GetLightDirection(direction);
    EXPECT_NEAR(direction.x, 0.0, 1e-12);
    EXPECT_NEAR(direction.y, -0.5, 1e-5);
    EXPECT_NEAR(direction.z, std::sqrt(3.0) / 2.0, 1e-5);
    // Full brightness: the fog colour of the settings' constants at 0.9.
    EXPECT_EQ(mSituation.GetFogColour(), 172 << 16 | 196 << 8 | 210);

    gOvercast = true;
    mSituation.UpdateLighting();
    EXPECT_FLOAT_EQ(mSituation.GetBrightness(), 0.75f);
    mSituation.GetLightVector(x, y, z);
    EXPECT_EQ(x, 0);
    // An overcast sky scales the vector as well as the brightness: 32768 x 0.75 = 24576, and 56755
    // x 0.75 gives 42566 without its fraction.
    EXPECT_EQ(y, -24576);
    EXPECT_EQ(z, 42566);
    const int32_t overcastFog = mSituation.GetFogColour();
    // The colours fit a factor of brightness minus 0.1, which is 0.65 here against 0.9 in full
    // light. Green, for example, falls from 196 to 196 x 0.65 / 0.9, about 141.
    EXPECT_EQ(overcastFog, 124 << 16 | 141 << 8 | 152);

    // Clouds just below the viewer dim the scene a little.
    gOvercast = false;
    gProximity = 0.5;
    mSituation.UpdateLighting();
    // The result fits a loss of a quarter of the proximity: 1 - 0.25 x 0.5 = 0.875.
    EXPECT_FLOAT_EQ(mSituation.GetBrightness(), 0.875f);
}

TEST_F(SituationTimeTest, TheFogIsRecomputedOnlyWhenTheBrightnessChanges)
{
    const int32_t red = fogConstantR;
    mSituation.UpdateLighting();
    const int32_t first = mSituation.GetFogColour();
    // Serves as a probe: if the fog were computed again at the same brightness, its red part would
    // drop to 0. It does so only after the cloud proximity has changed the brightness.
    fogConstantR = 0;
    mSituation.UpdateLighting();
    EXPECT_EQ(mSituation.GetFogColour(), first);
    gProximity = 0.5;
    mSituation.UpdateLighting();
    EXPECT_EQ(mSituation.GetFogColour() >> 16, 0);
    // The constant is a global setting, so later tests need its old value back.
    fogConstantR = red;
}

TEST_F(SituationTimeTest, TheFogIsBlackAtAndBelowATenthOfTheLight)
{
    struct Case {
        float level;
        int32_t fog;
    } cases[] = {{0.0f, 0}, {0.05f, 0}, {0.1f, 0}, {1.0f, 172 << 16 | 196 << 8 | 210}};
    // At 0.1 the factor of brightness minus 0.1 reaches zero. Lower levels would make it negative,
    // so the colour has to stay at black there.
    for (const Case& c : cases) {
        mSituation.SetAmbientLevel(c.level);
        mSituation.UpdateFogColour();
        EXPECT_EQ(mSituation.GetFogColour(), c.fog) << c.level;
    }
    // A flash's level stands for the ambient level while it lasts.
    mSituation.StartLightning(SPosition(), 0.02f, false);
    // The loop left the ambient level at 1.0, which alone would give the bright fog. Black
    // therefore shows that the flash's 0.02 was used instead.
    EXPECT_EQ(mSituation.GetFogColour(), 0);
}

TEST_F(SituationTimeTest, LowLightIsRaisedToTwentyDegrees)
{
    const double ten = 10.0 * M_PI / 180.0;
    // A light 10 degrees high, in the 65536 scale. The direction read back must stand at 20
    // degrees and still have no x part, so only its height changes.
    mSituation.SetLightVector(0, static_cast<int32_t>(-65536 * std::sin(ten)), static_cast<int32_t>(65536 * std::cos(ten)));
    SVector direction;
    mSituation.GetLightDirection(direction);
    const double twenty = 20.0 * M_PI / 180.0;
    EXPECT_NEAR(direction.y, -std::sin(twenty), 1e-6);
    EXPECT_NEAR(direction.z, std::cos(twenty), 1e-6);
    EXPECT_NEAR(direction.x, 0.0, 1e-9);

    // A zero vector has no direction that could be raised or brought to unit length. It must come
    // back as exact zeros and not as the result of a division by zero.
    mSituation.SetLightVector(0, 0, 0);
    mSituation.GetLightDirection(direction);
    EXPECT_EQ(direction.x, 0.0);
    EXPECT_EQ(direction.y, 0.0);
    EXPECT_EQ(direction.z, 0.0);
}

TEST_F(SituationTimeTest, ThunderOnlyWithinTwentyNauticalMiles)
{
    CModelObject viewer;
    // Latitude is in arc-seconds: 36000 is 10 degrees. The flashes below differ from this position
    // in latitude only.
    viewer.SetPosition(SPosition(36000.0, 10000.0, 5000.0));
    gCameraObject = &viewer;
    mSituation.UpdateLighting();
    const int32_t clearFog = mSituation.GetFogColour();

    // One arc-minute of latitude is a nautical mile here.
    SPosition far = viewer.GetPosition();
    far.latitude += 25 * 60.0;
    // The last argument asks for thunder. At 25 nautical miles none is played, yet the flash still
    // counts as lasting until EndLightning.
    mSituation.StartLightning(far, 1.0f, true);
    EXPECT_TRUE(gSounds.empty());
    SPosition where;
    EXPECT_TRUE(mSituation.GetLightning(where));
    EXPECT_EQ(where, far);
    mSituation.EndLightning();
    EXPECT_FALSE(mSituation.GetLightning(where));

    // A flash brightens the fog while it lasts.
    mSituation.SetAmbientLevel(0.5f);
    mSituation.UpdateFogColour();
    const int32_t dimFog = mSituation.GetFogColour();
    // The ambient level is now 0.5, but a flash of 1.0 must give the same fog as the clear sky
    // did. Ending it has to bring the dim colour back.
    mSituation.StartLightning(far, 1.0f, false);
    EXPECT_EQ(mSituation.GetFogColour(), clearFog);
    EXPECT_NE(mSituation.GetFogColour(), dimFog);
    mSituation.EndLightning();
    EXPECT_EQ(mSituation.GetFogColour(), dimFog);

    SPosition near = viewer.GetPosition();
    near.latitude += 10 * 60.0;
    mSituation.StartLightning(near, 1.0f, true);
    ASSERT_EQ(gSounds.size(), 1u);
    const SSound& thunder = gSounds[0];
    EXPECT_TRUE(thunder.name == "light1e.wav" || thunder.name == "light2e.wav" || thunder.name == "light3e.wav")
        << thunder.name;
    const double distance = SPolarVector(near.VectorFrom(viewer.GetPosition())).range;
    // Ten nautical miles are about 60760 feet, and the 121520 in the level is twenty. The level is
    // thus about 1.5 - 0.5 = 1.0 here and would be 0.5 at the limit.
    EXPECT_NEAR(distance, 60760.0, 200.0);
    EXPECT_DOUBLE_EQ(thunder.level, 1.5 - distance / 121520.0);
    EXPECT_DOUBLE_EQ(thunder.value, distance / 4000.0);
    EXPECT_EQ(thunder.kind, 4);
    EXPECT_DOUBLE_EQ(thunder.at.altitude, 5000.0);
    // The sound is not placed at the flash but about 100 feet from the viewer in its direction.
    // Latitude runs along z, so the offset shows there.
    EXPECT_NEAR(thunder.at.VectorFrom(viewer.GetPosition()).z, 100.0, 0.5);
}

TEST_F(SituationTimeTest, LightRefreshSetsTheAirportLightState)
{
    gAirportUpdates = 0;
    mSituation.SetTimeOfDay(at(1, 1, 2001, 0, 0));
    EXPECT_EQ(mSituation.GetAirportLightState(), 0);
    // The state's own update, then the refresh's.
    EXPECT_EQ(gAirportUpdates, 2);
}

TEST_F(SituationTimeTest, TexturesAreStampedWithTheSituationClock)
{
    // The cache is not given the situation, so the stamp shows that touch finds the running
    // situation's clock by itself.
    CTextureCache cache(2);
    cache.touch(1);
    EXPECT_EQ(cache.slotUseTime(1), static_cast<uint32_t>(mSituation.GetSituationClock()));
}

} // namespace

namespace {
double gSkyJulianDate = 0.0;
}

TEST_F(SituationTimeTest, TheSkyFollowsTheSituationClock)
{
    // Installed on top of the fixture's hooks; TearDown restores the whole table, so this one goes
    // too.
    gSituationLightHooks.skySetJulianDate = [](double jd) { gSkyJulianDate = jd; };
    struct Case {
        CVRKTime time;
        double julianDate;
    };
    // Julian days begin at noon, so 12:00 gives a whole number. Six hours later in the day adds a
    // quarter, hence the .25 at 18:00.
    const Case cases[] = {{at(1, 1, 2000, 12, 0), 2451545.0}, {at(6, 21, 2024, 18, 0), 2460483.25}};
    for (const Case& c : cases) {
        mSituation.SetTime(c.time);
        mSituation.UpdateLighting();
        EXPECT_DOUBLE_EQ(gSkyJulianDate, c.julianDate);
    }
}
