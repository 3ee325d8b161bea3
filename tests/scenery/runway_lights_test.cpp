// Runway light lines, the light batch, runway lights, approach lights and
// glide slope indicators, checked on the batch records and the indicator
// colours in a fixed view: the eye in the drawing frame looking along +z.
#include "scenery/airports/runway_lights.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "foundation/time/frame_time.h"
#include "foundation/errors/vrk_exception.h"
#include "render/video/frame_bridge.h"
#include "render/pipeline/matrix_stack.h"
#include "render/pipeline/view_transform.h"
#include "scenery/airports/runway.h"
#include "scenery/airports/runway_draw.h"

namespace {

// A full turn is 65536 units, so a quarter is 16384.
constexpr int32_t kLookDown = 16384;  // pitch of a quarter turn

// Airport whose lighting answers are plain fields, so that a test can change them between two
// draws. With the values below the lights are drawn although the level is 0, because the level
// counts only under pilot control.
class LightOwner : public CRunwayOwner {
public:
    const VRKStr& GetKey() const override { return key; }
    double GetElevation() const override { return 0.0; }
    int32_t GetPilotLightingLevel() const override { return level; }
    bool HasPilotControlledLighting() const override { return pilotControlled; }
    VRKStr key {"APT"};
    int32_t level = 0;
    bool pilotControlled = false;
};

// One indicator box as the observer reports it: its place in the frame of the runway end, in feet,
// and the colour it shows to the current eye.
struct SBox {
    double x, z;
    int32_t color;
};
std::vector<SBox> gBoxes;
std::vector<std::string> gLog;
int gLightPolygons = 0;

// Calls the light methods directly, without the drawing passes, and reads the results from the
// shared batch and the indicator observer. A test sets the eye first, since size, colour and
// culling depend on it.
class RunwayLightsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        buildSinCosTables();
        setProjection({319 << 16, -239 * 65536, 320 << 16, 240 << 16});
        buildViewMatrix(0, 0, 0);
        // The batch and the blink state are globals, so lights or a phase left by an earlier test
        // would change the counts.
        gRunwayLightBatch.Reset();
        resetIndicatorBlink();
        gBoxes.clear();
        gLog.clear();
        gLightPolygons = 0;
        gIndicatorObserver = [](double x, double z, int32_t color) { gBoxes.push_back({x, z, color}); };
        gRunwayLog = [](const char* line) { gLog.emplace_back(line); };
        gRunwayDrawPolygon = [](int, const int32_t*) { ++gLightPolygons; };
        gCurrentLightColor = kLightWhite;
        // With no time passing, flashers and blinking indicators stay where they are until a test
        // sets a frame time.
        gFrameTime = 0;
        runway.length = 9000;
        runway.width = 150;
        runway.stripeBlockLength = 190;
        // Normally the surface pass sets this offset. It is not run here, so the value for runways
        // over 6000 ft is given by hand.
        runway.edgeLightOffset = 10;
        runway.runwayKey = "09L";
        runway.GetBaseEnd().identifier = "09L";
    }
    void TearDown() override
    {
        gIndicatorObserver = nullptr;
        gRunwayLog = nullptr;
        gFrameTime = 0;
    }
    // Eye in the current frame, feet.
    static void eyeAt(double x, double y, double z)
    {
        // The engine holds the eye in 1/256 ft; lround takes the nearest unit, where a cast alone
        // would cut towards zero.
        gModelEye = {static_cast<int32_t>(std::lround(x * 256)), static_cast<int32_t>(std::lround(y * 256)),
                     static_cast<int32_t>(std::lround(z * 256))};
    }
    static int count(int table) { return gRunwayLightBatch.Count(table); }
    // Adds up the records of the colour tables, so zero means that no light of any colour was
    // recorded since the last Reset.
    static int all()
    {
        int n = 0;
        for (int t = 0; t < CRunwayLightBatch::kTables; ++t) n += count(t);
        return n;
    }

    // Declared before the runway, which is built with its address, so it also outlives the runway.
    LightOwner owner;
    CRunway runway {&owner};
};

TEST_F(RunwayLightsTest, LightSizeByDepthAndIntensity)
{
    // Size is 2560000 / z with z in 1/256 ft, cut to a whole number and held to 6 at full
    // intensity: 1600 ft gives 6.25 and so 6, 2000 ft gives 5. Intensity scales the result, so
    // half turns 5 into 3 and double turns the 6 at 1000 ft into 12. From 36960 ft on the light is
    // gone.
    struct Case {
        double feet;
        int32_t intensity;
        int32_t size;
    } cases[] = {
        {0, 65535, 6},      {1600, 65535, 6}, {2000, 65535, 5}, {2000, 32768, 3},
        {12000, 65535, 1},  // 2560000 / z is 0 here, raised to 1
        {36959, 65535, 1},  {36960, 65535, 0}, {1000, 131070, 12},
    };
    for (const Case& c : cases)
        EXPECT_EQ(lightSize(static_cast<int32_t>(c.feet * 256), c.intensity), c.size) << c.feet << " ft";
}

TEST_F(RunwayLightsTest, StepperYieldsBothEndsAndOneLightForAPoint)
{
    eyeAt(0, 50, -1000);
    // A line of n steps has n + 1 lights: 100 ft at 10 ft gives 11. The last line is 25.03 ft long
    // at 8 ft, which makes 3 steps and 4 lights. A line of no length still gives one light and
    // must not divide by its length.
    struct Case {
        double x1, z1, x2, z2, spacing;
        int lights;
    } cases[] = {{0, 0, 0, 0, 10, 1}, {0, 0, 0, 100, 10, 11}, {0, 0, 8, 0, 2, 5}, {7, 0, 8199.0 / 256, 0, 8, 4}};
    for (const Case& c : cases) {
        SLightStepper stepper;
        stepper.Init({c.x1, 0, c.z1}, {c.x2, 0, c.z2}, c.spacing);
        SVector frame;
        SIntVector view;
        double fraction;
        int n = 0;
        while (stepper.Next(frame, view, fraction)) ++n;
        EXPECT_EQ(n, c.lights) << c.x2 << "," << c.z2;
    }
}

TEST_F(RunwayLightsTest, LongLineStepsOnlyOverTheViewAndCullsLinesOutOfView)
{
    eyeAt(0, 10, 0);
    SLightStepper stepper;
    // 20000 ft, starting 10000 ft behind the eye: only the part ahead is stepped.
    stepper.Init({0, 0, -10000}, {0, 0, 10000}, 100);
    SVector frame;
    SIntVector view;
    double fraction;
    int n = 0;
    // Starts above any z on the line, so the first light replaces it.
    double first = 1e9;
    while (stepper.Next(frame, view, fraction)) {
        first = std::min(first, frame.z);
        ++n;
    }
    EXPECT_LE(n, 102);
    EXPECT_GE(first, -100.0);
    SLightStepper behind;
    behind.Init({0, 0, -5000}, {0, 0, -10}, 100);
    // Init alone decides this: a line wholly behind the eye is marked before the first step.
    EXPECT_TRUE(behind.culled);
}

TEST_F(RunwayLightsTest, BatchCapacitiesColoursAndIllegalColour)
{
    // Five more than the red table holds and ten more than the white one. The surplus is dropped
    // without an error.
    for (int i = 0; i < 80; ++i) gRunwayLightBatch.AddLight(0, 0, 25600, 2, kLightRed, 0, 65535);
    for (int i = 0; i < 410; ++i) gRunwayLightBatch.AddLight(0, 0, 25600, 2, 7, 0, 65535);
    gRunwayLightBatch.AddLight(0, 0, 25600, 2, kLightNone, 0, 65535);
    EXPECT_EQ(count(CRunwayLightBatch::kRed), 75);
    EXPECT_EQ(count(CRunwayLightBatch::kWhite), 400);
    // Requests count even when they leave no record: 80 + 410 + 1 for the light without colour.
    EXPECT_EQ(gRunwayLightBatch.Requested(), 491);
    // Code 7 goes into the white table, but the record keeps the code it was given.
    EXPECT_EQ(gRunwayLightBatch.Record(CRunwayLightBatch::kWhite, 0).color, 7);
    // half-extent = z x size / focal: 100 ft at 2 px with a focal length of 239
    EXPECT_EQ(gRunwayLightBatch.Record(CRunwayLightBatch::kRed, 0).halfExtent, 25600 * 2 / 239);
    // Codes from both ends of the range map to the same few tables. Code 0 has no table and gives
    // -1, which AddLight skips, while an unknown code such as 5 throws.
    struct Case {
        int32_t code;
        int table;
    } cases[] = {{1, CRunwayLightBatch::kRed},   {250, CRunwayLightBatch::kGreen}, {3, CRunwayLightBatch::kYellow},
                 {252, CRunwayLightBatch::kBlue}, {255, CRunwayLightBatch::kWhite}, {0, -1}};
    for (const Case& c : cases) EXPECT_EQ(lightColorTable(c.code), c.table) << c.code;
    try {
        gRunwayLightBatch.AddLight(0, 0, 25600, 2, 5, 0, 65535);
        FAIL() << "no exception";
    } catch (const VRK_WinException& e) {
        EXPECT_STREQ(e.getMessage(), "illegal runway light color");
    }
    gRunwayLightBatch.Flush();
    // 75 + 400: surplus, colourless and rejected lights are not in the total.
    EXPECT_EQ(gRunwayLightBatch.Total(), 475);
    gRunwayLightBatch.Reset();
    EXPECT_EQ(all(), 0);
}

TEST_F(RunwayLightsTest, CenterlineColours)
{
    // A line at x = 74 with a light every 50 ft. The spacing matters for the colours, which
    // alternate by the light's number along the line.
    CCenterlineLights line(&runway, 74, 50, 74, 8950, 50);
    // The colour depends on the runway left beyond the light for an eye on the given side. Under
    // 1000 ft left is red; further out (left - 1000) / 50 decides, even white and odd red. At 6450
    // seen from the base side 2550 ft are left, which gives 31 and red, while the same light is
    // white from the other side.
    struct Case {
        double p, eye;
        int32_t color;
    } cases[] = {
        {500, 9000, kLightRed},   {500, -100, kLightWhite},  {2500, 9000, kLightWhite},  // (2500-1000)/50 = 30
        {2550, 9000, kLightRed},  {2550, -100, kLightWhite}, {5000, 9000, kLightWhite},
        {6450, -100, kLightRed},  // r = 2550: 31
        {6450, 9000, kLightWhite}, {8500, -100, kLightRed},   {8500, 9000, kLightWhite},
    };
    for (const Case& c : cases) {
        eyeAt(74, 100, c.eye);
        // The position is set by hand in place of stepping along the line, so single lights can be
        // asked for.
        line.lightPosition = {74, 0, c.p};
        EXPECT_EQ(line.GetColor(), c.color) << c.p << " from " << c.eye;
    }
    eyeAt(74, 100, 0);
    EXPECT_TRUE(line.IsVisibleFrom(74, 500));
    EXPECT_FALSE(line.IsVisibleFrom(74 + 600, 500));
}

TEST_F(RunwayLightsTest, EdgeLightsTurnYellowInTheCautionZone)
{
    // These markings belong to the end that the eye at 9000 looks away from: its traffic sees the
    // last 2000 ft before the base end in yellow, with 2000 itself still inside.
    runway.GetReciprocalEnd().markings = kMarkingsPrecision;
    CEdgeLight line(&runway, -10, 200, -10, 9000, 200);
    EXPECT_FLOAT_EQ(line.cautionZoneLength, 2000.0f);
    struct Case {
        double z, eye;
        int32_t color;
    } cases[] = {{1800, 9000, kLightYellow}, {2000, 9000, kLightYellow}, {2200, 9000, kLightWhite},
                 {1800, -100, kLightWhite},  {8000, -100, kLightWhite}};
    for (const Case& c : cases) {
        eyeAt(0, 100, c.eye);
        line.lightPosition = {-10, 0, c.z};
        EXPECT_EQ(line.GetColor(), c.color) << c.z;
    }
    // The line already exists at this point, so GetColor reads the markings at each call and not
    // only at construction. The light at 8000, white in the last case above, is now yellow.
    runway.GetBaseEnd().markings = kMarkingsPrecision;
    eyeAt(0, 100, -100);
    line.lightPosition = {-10, 0, 8000};
    EXPECT_EQ(line.GetColor(), kLightYellow);
}

TEST_F(RunwayLightsTest, ThresholdLightsByEyeAndPilotLevel)
{
    CRunwayEndData& end = runway.GetBaseEnd();
    end.lightingFlags = kEndThresholdLights;
    end.markings = kMarkingsPrecision;
    // The eye is on the approach side, from which the threshold shows green and no red.
    eyeAt(75, 150, -3000);
    runway.DrawThresholdLights(end);
    // Two rows of 80 ft at 10 ft spacing: 9 lights each, some merged far away.
    EXPECT_GT(count(CRunwayLightBatch::kGreen), 0);
    EXPECT_EQ(count(CRunwayLightBatch::kRed), 0);
    // Needed because the next check sums what is in the batch, and the green lights would still be
    // there.
    gRunwayLightBatch.Reset();
    // Under pilot control level 0 switches both threshold and edge lights off; level 3 brings the
    // edge lights back.
    owner.pilotControlled = true;
    owner.level = 0;
    runway.DrawThresholdLights(end);
    runway.DrawEdgeLights();
    EXPECT_EQ(all(), 0);
    owner.level = 3;
    runway.DrawEdgeLights();
    EXPECT_GT(count(CRunwayLightBatch::kWhite), 0);
}

TEST_F(RunwayLightsTest, TouchdownZoneOfAShortRunwayDrawsNothing)
{
    CRunwayEndData& end = runway.GetBaseEnd();
    end.lightingFlags = kEndTouchdownLights;
    // The short runway comes first, while the batch is still empty, so zero can be checked without
    // a Reset.
    runway.length = 500;
    eyeAt(75, 150, -3000);
    runway.DrawTouchdownZoneLights(end);
    EXPECT_EQ(all(), 0);
    runway.length = 9000;
    runway.DrawTouchdownZoneLights(end);
    EXPECT_GT(count(CRunwayLightBatch::kWhite), 0);
}

TEST_F(RunwayLightsTest, ApproachLightsOnlyBeforeTheEnd)
{
    CRunwayEndData& end = runway.GetBaseEnd();
    end.numApproachLightSystems = 1;
    end.approachLightSystems[0] = 10;
    // At the threshold the whole approach system lies behind the eye, which looks along the
    // runway.
    eyeAt(75, 10, 0);
    runway.DrawApproachLights(end);
    EXPECT_EQ(all(), 0);
    end.approachLightSystems[0] = 42;
    gFrameTime = 65536;
    runway.DrawApproachLights(end);
    // The flasher moves on even though none of its lights is in view, so its phase does not depend
    // on where the eye is.
    EXPECT_EQ(end.sequenceIndex, 1);
    EXPECT_EQ(count(CRunwayLightBatch::kWhite), 0);  // all behind the eye at z = 0 except the corners
    eyeAt(75, 150, -3000);
    // No time passes, so this draw does not move the flasher again.
    gFrameTime = 0;
    runway.DrawApproachLights(end);
    EXPECT_EQ(count(CRunwayLightBatch::kWhite), 7);
}

TEST_F(RunwayLightsTest, RowAtTheEyeIsDrawn)
{
    // Looking straight down, so that a row at the eye's z is in view.
    buildViewMatrix(kLookDown, 0, 0);
    CRunwayEndData& end = runway.GetBaseEnd();
    eyeAt(75, 150, -1400);
    runway.DrawMediumApproachLights(end, 12);
    const int atEye = count(CRunwayLightBatch::kWhite);
    gRunwayLightBatch.Reset();
    // One foot further on, the bar at -1400 is behind the eye and drops out. No time passes
    // between the two draws, so the flasher cannot add to the difference.
    eyeAt(75, 150, -1399);
    runway.DrawMediumApproachLights(end, 12);
    // Only the 8 ft bar at -1400 ft differs: its five lights, 2 ft apart 150 ft
    // below the eye, lie 2 x 239 / 150 = 3.2 pixels apart. A light nearer than
    // half the sum of the two 6-pixel sizes to the last one drawn merges into
    // it, so the first, third and fifth are drawn.
    EXPECT_EQ(atEye - count(CRunwayLightBatch::kWhite), 3);
}

// The sequence runs down towards the threshold and wraps at 0. Code 10 takes one position per 2184
// time units: three from position 2 give -1, and adding 15 makes 14. Six are held to four, 14 to
// 10, and the timer keeps only its remainder of 100.
TEST_F(RunwayLightsTest, FlasherSteps)
{
    // For code 11 six periods still move one position, from 5 to 4. Code 12 wraps from 0 to 3
    // after 10922. Code 13 shows time carried over from earlier frames: 6000 + 553 completes a
    // period of 6553.
    struct Case {
        int code;
        int32_t index, timer, frame;
        int32_t indexAfter, timerAfter;
    } cases[] = {
        {10, 14, 100, 2184 * 6, 10, 100},  // at most 4 positions
        {10, 2, 100, 2184 * 3, 14, 100},      // wraps by 15
        {11, 5, 0, 2184 * 6, 4, 0},           // one position a frame
        {11, 0, 0, 2184, 14, 0},
        {12, 0, 0, 10922, 3, 0},
        {13, 1, 6000, 553, 0, 0},
    };
    for (const Case& c : cases) {
        CRunwayEndData& end = runway.GetBaseEnd();
        // The cases share one runway end, so position and timer are both set before each draw.
        end.sequenceIndex = c.index;
        end.sequenceTimer = c.timer;
        gFrameTime = c.frame;
        eyeAt(75, 150, -3000);
        if (c.code == 10) runway.DrawFullApproachLights(end);
        if (c.code == 11) runway.DrawRedBarApproachLights(end);
        if (c.code >= 12) runway.DrawMediumApproachLights(end, c.code);
        EXPECT_EQ(end.sequenceIndex, c.indexAfter) << c.code;
        EXPECT_EQ(end.sequenceTimer, c.timerAfter) << c.code;
    }
}

// Places the eye at an elevation angle over a row at z of the end's frame.
void eyeAtAngle(double degrees, double rowZ, double distance = 3000)
{
    // The height that gives the angle at this distance: 3 degrees over 3000 ft is 157.2 ft. The
    // eye is on the centreline, the distance before the row.
    const double y = std::tan(degrees * 3.14159265358979323846 / 180.0) * distance;
    gModelEye = {static_cast<int32_t>(75 * 256), static_cast<int32_t>(std::lround(y * 256)),
                 static_cast<int32_t>(std::lround((rowZ - distance) * 256))};
}

TEST_F(RunwayLightsTest, VasiRowsByAngle)
{
    CRunwayEndData& end = runway.GetBaseEnd();
    end.glidePathIntercept = 1000;
    end.glidePathAngle = 3.0f;
    end.indicatorSide = 'L';
    end.indicatorBoxCount = 2;
    // On the path the near row is white and the far row red. Too low both are red, too high both
    // white; 3.01 lies just above the near row's limit.
    struct Case {
        double angle;  // over the near row
        int32_t nearColor, farColor;
    } cases[] = {{2.9, kLightRed, kLightRed}, {3.01, kLightWhite, kLightRed}, {3.7, kLightWhite, kLightWhite}};
    for (const Case& c : cases) {
        gBoxes.clear();
        eyeAtAngle(c.angle, 885, 30000);
        runway.DrawVASI(end);
        ASSERT_EQ(gBoxes.size(), 2u);
        EXPECT_EQ(gBoxes[0].color, c.nearColor) << c.angle;
        EXPECT_EQ(gBoxes[1].color, c.farColor) << c.angle;
        // Boxes on the left stand 50 ft outside the runway edge at x = 0; on the right the first
        // is at 150 + 50 = 200.
        EXPECT_DOUBLE_EQ(gBoxes[0].x, -50.0);
        EXPECT_DOUBLE_EQ(gBoxes[0].z, 885.0);
    }
    // Box counts 0 and 3 fall back to a plain pair. Four on both sides draw eight. The layouts of
    // 6, 12 and 16 start on the left whatever the side says, as the 12 with side R shows.
    struct Layout {
        int32_t boxes, side;
        size_t count;
        double firstX;
    } layouts[] = {{0, 'L', 2, -50}, {3, 'R', 2, 200}, {4, 'B', 8, -50}, {6, 'X', 9, -50}, {12, 'R', 12, -50},
                   {16, 'L', 16, -50}};
    for (const Layout& l : layouts) {
        gBoxes.clear();
        end.indicatorBoxCount = l.boxes;
        end.indicatorSide = l.side;
        runway.DrawVASI(end);
        EXPECT_EQ(gBoxes.size(), l.count) << l.boxes;
        EXPECT_DOUBLE_EQ(gBoxes.front().x, l.firstX) << l.boxes;
    }
}

TEST_F(RunwayLightsTest, PapiColoursFromTheRunwayOutwards)
{
    CRunwayEndData& end = runway.GetBaseEnd();
    end.glidePathIntercept = 1000;
    end.indicatorBoxCount = 4;
    end.indicatorSide = 'R';
    // m is the eye's angle above a 3-degree path, in degrees. Box 0 is nearest the runway and
    // needs the highest eye to turn white, so the white spreads inwards from the outermost box:
    // one at -0.3, two on the path, three at 0.3.
    struct Case {
        double m;
        int32_t colors[4];
    } cases[] = {{0.01, {kLightRed, kLightRed, kLightWhite, kLightWhite}},
                 {0.3, {kLightRed, kLightWhite, kLightWhite, kLightWhite}},
                 {-0.3, {kLightRed, kLightRed, kLightRed, kLightWhite}}};
    for (const Case& c : cases) {
        gBoxes.clear();
        eyeAtAngle(3.0 + c.m, 1000);
        runway.DrawPAPI(end);
        ASSERT_EQ(gBoxes.size(), 4u);
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(gBoxes[k].color, c.colors[k]) << c.m << " box " << k;
            // Four boxes 58 ft apart outwards from 50 ft beyond the right edge: 200, 258, 316 and
            // 374.
            EXPECT_DOUBLE_EQ(gBoxes[k].x, 150 + 50 + 58.0 * k);
        }
    }
    // These counts draw a pair and, as the empty log below shows, do so without a message.
    for (const int32_t boxes : {0, 1, 5, 8}) {
        gBoxes.clear();
        end.indicatorBoxCount = boxes;
        runway.DrawPAPI(end);
        EXPECT_EQ(gBoxes.size(), 2u) << boxes;
    }
    EXPECT_TRUE(gLog.empty());
}

TEST_F(RunwayLightsTest, PapiOfSixBoxesDrawsTwoAndLogsOnce)
{
    CRunwayEndData& end = runway.GetBaseEnd();
    end.glidePathIntercept = 1000;
    end.indicatorBoxCount = 6;
    end.indicatorSide = 'B';
    eyeAtAngle(3.0, 1000);
    EXPECT_NO_THROW(runway.DrawPAPI(end));
    // The second call draws again but adds no log line. The boxes are not cleared between the
    // calls, so both are in the count.
    EXPECT_NO_THROW(runway.DrawPAPI(end));
    EXPECT_EQ(gBoxes.size(), 8u);  // two rows of two, twice
    ASSERT_EQ(gLog.size(), 1u);
    EXPECT_NE(gLog[0].find("PAPI"), std::string::npos);
}

TEST_F(RunwayLightsTest, ThreeColourAndPulsatingIndicators)
{
    CRunwayEndData& end = runway.GetBaseEnd();
    end.glidePathIntercept = 1000;
    end.indicatorSide = 'L';
    // d is the angle off a 3-degree path. Green reaches at least 0.24 degrees to either side and
    // ends before 0.3; beyond it yellow means too high and red too low.
    struct Case {
        double d;
        int32_t color;
    } cases[] = {{0.0, kLightGreen}, {0.24, kLightGreen}, {-0.24, kLightGreen}, {0.3, kLightYellow}, {-0.3, kLightRed}};
    for (const Case& c : cases) {
        gBoxes.clear();
        eyeAtAngle(3.0 + c.d, 1000);
        runway.DrawThreeColorIndicator(end);
        ASSERT_EQ(gBoxes.size(), 1u);
        EXPECT_EQ(gBoxes[0].color, c.color) << c.d;
    }
    // Near the path the light is steady, white above and red below. Further off it blinks in
    // opposite phase: the high white goes dark while the flag is set, the low red while it is
    // clear.
    struct Pulse {
        double d;
        int32_t flagClear, flagSet;
    } pulses[] = {{0.1, kLightWhite, kLightWhite},
                  {0.4, kLightWhite, kLightNone},
                  {-0.1, kLightRed, kLightRed},
                  {-0.4, kLightNone, kLightRed}};
    for (const Pulse& p : pulses) {
        eyeAtAngle(3.0 + p.d, 1000);
        for (const int flag : {0, 1}) {
            gBoxes.clear();
            resetIndicatorBlink();
            // Set after the reset, which would overwrite it. The frame time is zero here, so the
            // draw leaves the flag as set.
            gIndicatorBlink.flag = flag;
            runway.DrawPulsatingIndicator(end);
            ASSERT_EQ(gBoxes.size(), 1u);
            EXPECT_EQ(gBoxes[0].color, flag ? p.flagSet : p.flagClear) << p.d;
        }
    }
    resetIndicatorBlink();
    // One unit more than the half period of 32768: the flag flips once and the surplus of 1 stays
    // in the timer.
    gFrameTime = 32769;
    runway.DrawPulsatingIndicator(end);
    EXPECT_EQ(gIndicatorBlink.flag, 1);
    EXPECT_EQ(gIndicatorBlink.timer, 1);
}

TEST_F(RunwayLightsTest, IndicatorLightNeedsTheEyeInFrontAndWithin30Degrees)
{
    CRunwayEndData& end = runway.GetBaseEnd();
    end.glidePathIntercept = 1000;
    end.indicatorSide = 'L';
    // The box is 125 ft to the side of the eye and 3000 ft ahead, about 2.4 degrees off its axis
    // and well inside the limit.
    eyeAtAngle(3.0, 1000, 3000);
    runway.DrawThreeColorIndicator(end);
    const int lit = gLightPolygons;
    EXPECT_GT(lit, 0);
    // Cleared so that the second view is counted alone. The box is still handled there, but its
    // light must send no polygon.
    gLightPolygons = 0;
    eyeAt(-50 + 3000, 150, 1000 - 1000);  // 71 degrees off the box axis
    runway.DrawThreeColorIndicator(end);
    EXPECT_EQ(gLightPolygons, 0);
}

}  // namespace
