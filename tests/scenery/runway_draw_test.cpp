// Runway drawing: the two passes, bad runway data, the markings and the
// designator figures, recorded through the figure and polygon hooks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "foundation/time/frame_time.h"
#include "render/video/frame_bridge.h"
#include "render/pipeline/matrix_stack.h"
#include "render/pipeline/view_transform.h"
#include "scenery/airports/runway.h"
#include "scenery/airports/runway_draw.h"
#include "scenery/airports/runway_lights.h"

namespace {

// One call of the figure hook: the four-letter tag of the figure and its corner in the frame of
// the runway end, in feet. The hook's fourth argument is not kept.
struct SFigure {
    std::string tag;
    double x, z;
};
std::vector<SFigure> gFigures;
std::vector<std::string> gRunwayLines;
// Counts calls of the polygon hook, whatever they draw, so tests zero it before the drawing they
// measure.
int gQuads = 0;
SPosition gViewer;

// Replaces the outputs and inputs of the runway drawing with hooks that record to the globals
// above, so nothing is rasterised. The runway is 9000 x 150 ft; a test changes only the fields it
// is about.
class RunwayDrawTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        buildSinCosTables();
        setProjection({319 << 16, -239 * 65536, 320 << 16, 240 << 16});
        gZoom = 65536;
        buildViewMatrix(0, 0, 0);
        // The recordings are globals that outlive a test, so each test must start by emptying
        // them.
        gFigures.clear();
        gRunwayLines.clear();
        gQuads = 0;
        gRunwayDrawFigure = [](const char* tag, double x, double z, int32_t) { gFigures.push_back({tag, x, z}); };
        gRunwayLog = [](const char* line) { gRunwayLines.emplace_back(line); };
        gRunwayDrawPolygon = [](int, const int32_t*) { ++gQuads; };
        gRunwayFogAtPosition = [](const SPosition&) { return int32_t {0}; };
        gRunwayViewer = [] { return gViewer; };
        runway.length = 9000;
        runway.width = 150;
        runway.runwayKey = "09L";
        // Eye coordinates are in 1/256 ft: over the centreline at x = 75, 160 ft up and 3038 ft,
        // half of 6076, before the end.
        gModelEye = {75 * 256, 160 * 256, -3038 * 256};
    }
    // Only the figure and log hooks are cleared here; SetUp installs the polygon, fog and viewer
    // hooks again for each test.
    void TearDown() override
    {
        gRunwayDrawFigure = nullptr;
        gRunwayLog = nullptr;
    }
    // Draws one designator at the base end from cursor 0 and returns its tags in drawing order.
    // The positions stay in gFigures until the next call, so a caller checks them right after it.
    std::vector<std::string> designator(const char* id)
    {
        gFigures.clear();
        runway.GetBaseEnd().identifier = id;
        runway.markingCursor = 0;
        runway.DrawDesignator(runway.GetBaseEnd());
        std::vector<std::string> tags;
        for (const SFigure& f : gFigures) tags.push_back(f.tag);
        return tags;
    }

    CRunway runway;
};

TEST_F(RunwayDrawTest, DesignatorFigures)
{
    using V = std::vector<std::string>;
    // The leading zero is dropped, and the letter comes before the number because z grows away
    // from the threshold: letter at 20, number at 20 + 60 + 20 = 100.
    EXPECT_EQ(designator("09L"), (V {"left", "nine"}));
    EXPECT_DOUBLE_EQ(gFigures[0].z, 20.0);
    EXPECT_DOUBLE_EQ(gFigures[1].z, 100.0);  // after the letter's 60 ft and 20 ft
    EXPECT_DOUBLE_EQ(gFigures[1].x, 65.0);   // centred
    // 20 ft lead, 60 + 20 for the letter and its gap, 60 for the figure and 40 behind it make 200.
    EXPECT_FLOAT_EQ(runway.markingCursor, 20 + 80 + 60 + 40);
    EXPECT_EQ(designator("36"), (V {"thre", "six_"}));
    // The pair is 55 ft wide in all, so it starts at 75 - 27.5 = 47.5 to straddle the centreline.
    // The pair of ones below is 41 ft wide and starts at 54.5.
    EXPECT_DOUBLE_EQ(gFigures[0].x, 75 - (2 * 7.5 + 40) / 2);
    EXPECT_FLOAT_EQ(runway.markingCursor, 20 + 63 + 40);
    EXPECT_EQ(designator("11"), (V {"one_", "one_"}));
    EXPECT_DOUBLE_EQ(gFigures[0].x, 75 - (2 * 13.5 + 14) / 2);
    // A one standing alone has a figure of its own, "oneb"; within a pair it is "one_". The S of
    // "18S" below draws nothing.
    EXPECT_EQ(designator("1"), (V {"oneb"}));
    EXPECT_EQ(designator("18S"), (V {"one_", "eigh"}));
    runway.width = 49;
    EXPECT_TRUE(designator("36").empty());
    // The width goes back to 150 so that the next case can fail only by its turf surface and its
    // length of 3999 ft.
    runway.width = 150;
    runway.surfaceType = kSurfaceTurf;
    runway.length = 3999;
    EXPECT_TRUE(designator("36").empty());
    // The log is not cleared between the designators above, so this covers them together: leaving
    // figures out for width, surface or an S suffix is not reported.
    EXPECT_TRUE(gRunwayLines.empty());
}

TEST_F(RunwayDrawTest, BadDesignatorsDrawNoFiguresAndLogOnce)
{
    for (const char* id : {"H1", "123"}) {
        // A new runway for each identifier starts with nothing logged yet. The second one still
        // logs its line, so the limit of one does not hold for the whole program.
        CRunway bad;
        bad.width = 150;
        bad.length = 9000;
        bad.GetBaseEnd().identifier = id;
        gFigures.clear();
        gRunwayLines.clear();
        for (int i = 0; i < 2; ++i) {
            bad.markingCursor = 0;
            EXPECT_NO_THROW(bad.DrawDesignator(bad.GetBaseEnd()));
            // The cursor moves on as if one 60 ft figure had been drawn: 20 + 60 + 40 = 120.
            // Markings placed from it keep their distance from the threshold.
            EXPECT_FLOAT_EQ(bad.markingCursor, 20 + 60 + 40) << id;
        }
        EXPECT_TRUE(gFigures.empty()) << id;
        EXPECT_EQ(gRunwayLines.size(), 1u) << id;
    }
}

TEST_F(RunwayDrawTest, RunwayWithoutWidthIsNotDrawnAndLoggedOnce)
{
    runway.width = 0;
    EXPECT_NO_THROW(runway.Draw(0));
    EXPECT_NO_THROW(runway.Draw(1));
    EXPECT_EQ(gQuads, 0);
    // Both passes reject the zero width, yet they share one log line.
    EXPECT_EQ(gRunwayLines.size(), 1u);
}

TEST_F(RunwayDrawTest, NearFormDrawsSurfaceAndSetsEdgeLightOffset)
{
    // Base end at the origin heading north; viewer 3038 ft south, 160 ft up.
    CRunwayEndData& base = runway.GetBaseEnd();
    // Latitude and longitude are in arc-seconds and a minute of latitude is 6076 ft, so 9000 ft
    // come to about 88.9 arc-seconds.
    base.position = SPosition(0.0, 0.0, 0.0);
    base.trueHeading = 0;
    runway.GetReciprocalEnd().position = SPosition(9000.0 / 6076.0 * 60.0, 0.0, 0.0);
    // Least x, least z, greatest x and greatest z in feet. Here x is counted from the centreline,
    // unlike the paint and the figures, whose x starts at the left edge.
    runway.localBox[0] = -75;
    runway.localBox[1] = -3000;
    runway.localBox[2] = 75;
    runway.localBox[3] = 9000;
    gViewer = SPosition(-3038.0 / 6076.0 * 60.0, 0.0, 160.0);
    // The edge lights move out from 2 to 10 ft only above 6000 ft, so exactly 6000 still gives 2.
    struct Case {
        float length;
        float offset;
    } cases[] = {{6000, 2}, {6001, 10}};
    for (const Case& c : cases) {
        runway.length = c.length;
        gQuads = 0;
        runway.Draw(0);
        EXPECT_FLOAT_EQ(runway.edgeLightOffset, c.offset);
        // At least one polygon per 150 ft of surface: 6000 gives 40, and 6001 / 150 is cut to 40
        // as well.
        EXPECT_GE(gQuads, static_cast<int>(c.length / 150));
    }
}

// One painted rectangle in feet: x and z of its left near corner, then width and length.
struct SPaint {
    double x, z, w, l;
};
std::vector<SPaint> gPaint;

struct SCorner {
    int32_t u, v, fog;
};
std::vector<std::vector<SCorner>> gPolygons;

// Copies the corner values during the call, because the slots only index the shared vertex array.
// It also counts in gQuads, so tests that use the plain counter work with it.
void recordPolygon(int count, const int32_t* slots)
{
    ++gQuads;
    std::vector<SCorner> corners;
    for (int k = 0; k < count; ++k) {
        const EngineVertex& v = gEngineVertices[slots[k]];
        corners.push_back({v.u, v.v, v.fog});
    }
    gPolygons.push_back(corners);
}

// Fog by latitude: 0 at the base end, 60000 at the reciprocal end.
constexpr double kRunwayArcSeconds = 9000.0 / 6076.0 * 60.0;  // a minute of latitude to the nautical mile
int32_t fogByLatitude(const SPosition& p)
{
    // Longitude and altitude play no part. Halfway along the runway gives 30000, and adding 0.5
    // before the cut rounds to the nearest value.
    return static_cast<int32_t>(p.latitude / kRunwayArcSeconds * 60000.0 + 0.5);
}

// The runway of the fixture placed on the map: base end at the origin heading
// north, the viewer `before` ft south of it and `height` ft up.
class RunwayFormTest : public RunwayDrawTest {
protected:
    void SetUp() override
    {
        // The base SetUp must run first: it installs a polygon hook that only counts, which is
        // replaced below by the one that keeps corners.
        RunwayDrawTest::SetUp();
        gPaint.clear();
        gPolygons.clear();
        gRunwayPaintObserver = [](double x, double z, double w, double l) { gPaint.push_back({x, z, w, l}); };
        gRunwayDrawPolygon = recordPolygon;
        runway.GetBaseEnd().position = SPosition(0.0, 0.0, 0.0);
        runway.GetBaseEnd().trueHeading = 0;
        runway.GetReciprocalEnd().position = SPosition(kRunwayArcSeconds, 0.0, 0.0);
        runway.GetReciprocalEnd().trueHeading = 180;
        runway.GetBaseEnd().identifier = "09L";
        runway.GetReciprocalEnd().identifier = "27R";
        runway.localBox[0] = -75;
        runway.localBox[1] = -3000;
        runway.localBox[2] = 75;
        runway.localBox[3] = 12000;
    }
    void TearDown() override
    {
        gRunwayPaintObserver = nullptr;
        gRunwayDrawPolygon = nullptr;
        RunwayDrawTest::TearDown();
    }
    // South of the base end is negative latitude: 6076 ft before it becomes -60 arc-seconds.
    static void viewFrom(double before, double height) { gViewer = SPosition(-before / 6076.0 * 60.0, 0.0, height); }
    // The paint of the base end's first `upTo` ft.
    static std::vector<SPaint> paintBefore(double upTo)
    {
        // A rectangle is chosen by its near edge alone, so one that starts before the limit and
        // reaches past it is kept.
        std::vector<SPaint> out;
        for (const SPaint& p : gPaint)
            if (p.z < upTo) out.push_back(p);
        return out;
    }
};

TEST_F(RunwayFormTest, FarFormIsSixSegmentsAndARowOfCentrelineLights)
{
    viewFrom(9 * 6076.0, 2800);
    runway.Draw(0);
    EXPECT_EQ(gQuads, 6);
    EXPECT_TRUE(gPaint.empty());
    EXPECT_TRUE(gFigures.empty());
    gQuads = 0;
    runway.Draw(1);
    // Lights every 200 ft from 0 to 8800 are 44 steps and so 45 lights. An equal total below shows
    // that no other colour was added.
    EXPECT_EQ(gRunwayLightBatch.Count(CRunwayLightBatch::kWhite), 45);  // z = 0, 200 .. 8800
    EXPECT_EQ(gRunwayLightBatch.Total(), 45);
    runway.lightsOn = 0;
    runway.Draw(1);
    // The 45 lights of the pass before are gone too, so the light pass empties the batch even when
    // the lights are off.
    EXPECT_EQ(gRunwayLightBatch.Total(), 0);
}

TEST_F(RunwayFormTest, SurfaceFogFollowsTheRunway)
{
    gRunwayFogAtPosition = fogByLatitude;
    viewFrom(9 * 6076.0, 2800);
    runway.Draw(0);
    ASSERT_EQ(gPolygons.size(), 6u);
    for (size_t i = 0; i < 6; ++i) {
        // Linear from the base end to the centre and on to the reciprocal end.
        const int32_t near = static_cast<int32_t>(i * 10000), far = static_cast<int32_t>((i + 1) * 10000);
        // Corner 0 is on the near edge and corner 2 on the far edge. Segment 2, for example, runs
        // from 20000 to 30000.
        EXPECT_NEAR(gPolygons[i][0].fog, near, 2) << i;
        EXPECT_NEAR(gPolygons[i][2].fog, far, 2) << i;
    }
    // A quarter of the length has a quarter of the fog, 2250 / 9000 x 60000 = 15000. The two
    // points lie in different halves, so both interpolations are checked.
    EXPECT_NEAR(runway.FogAlong(2250), 15000, 2);
    EXPECT_NEAR(runway.FogAlong(6750), 45000, 2);
}

TEST_F(RunwayFormTest, PavementRepeatsItsTextureOtherSurfacesStretchIt)
{
    viewFrom(9 * 6076.0, 2800);
    struct Case {
        int32_t surface;
        int32_t v1, v2;  // v of the second segment's near and far corners, 16.16 texels
    } cases[] = {
        {kSurfaceConcrete, 0, 10 * (256 << 16)},  // 1500 ft segments, a repeat per 150 ft
        {kSurfaceTurf, 0, 256 << 16},
    };
    for (const Case& c : cases) {
        gPolygons.clear();
        runway.surfaceType = c.surface;
        runway.Draw(0);
        ASSERT_EQ(gPolygons.size(), 6u);
        // The second segment starts again at v = 0 instead of carrying on from the first. Concrete
        // then counts 1500 / 150 = 10 repeats, while turf spans the segment with one.
        EXPECT_EQ(gPolygons[1][0].v, c.v1) << c.surface;
        EXPECT_EQ(gPolygons[1][2].v, c.v2) << c.surface;
        EXPECT_EQ(gPolygons[1][1].u, 256 << 16);
    }
}

TEST_F(RunwayDrawTest, SurfaceDepthSpread)
{
    // Eye at the origin looking along +z.
    gModelEye = {0, 0, 0};
    struct Case {
        double z0, z1;
        int32_t spread;
    } cases[] = {{100, 250, 150}, {10, 1510, 1500}, {-100, 50, 65535}, {-300, -100, 65535}};
    for (const Case& c : cases) {
        // With the eye level at the origin, depth is simply z, so the spread is far minus near:
        // 250 - 100 = 150. A quad with corners behind the eye gets 65535 instead.
        const double corners[4][2] = {{-75, c.z0}, {75, c.z0}, {75, c.z1}, {-75, c.z1}};
        EXPECT_NEAR(runway.DepthSpread(corners), c.spread, 1) << c.z0;
    }
}

TEST_F(RunwayFormTest, ThresholdStripesNarrowWithTheRunwayAndMergeFarAway)
{
    runway.width = 75;
    runway.GetBaseEnd().markings = kMarkingsPrecision;
    struct Case {
        double before;
        std::vector<double> xs;  // threshold paint at z = 20, left to right
        double w;
    } cases[] = {
        // Close: four stripes a side, 6 ft wide, 1.5 ft gaps, 4 ft from the centre.
        {150, {5, 12.5, 20, 27.5, 41.5, 49, 56.5, 64}, 6},
        // Far: the gaps would be under 2 pixels, so one block a side.
        {3038, {5, 41.5}, 28.5},
    };
    for (const Case& c : cases) {
        // 0.0524 is about the tangent of 3 degrees, so both views lie on a normal approach path:
        // 3038 ft out is 159 ft up.
        viewFrom(c.before, c.before * 0.0524);
        gPaint.clear();
        runway.Draw(0);
        std::vector<double> xs;
        for (const SPaint& p : gPaint)
            if (p.z == 20 && p.l == 150) {
                // Left edges, counted from the runway's left side. The centre is at 37.5, so the
                // right group starts at 41.5 and repeats every 7.5 ft; merged it is 4 x 6 + 3 x
                // 1.5 = 28.5 ft wide.
                xs.push_back(p.x);
                EXPECT_DOUBLE_EQ(p.w, c.w) << c.before;
            }
        std::sort(xs.begin(), xs.end());
        ASSERT_EQ(xs.size(), c.xs.size()) << c.before;
        for (size_t i = 0; i < xs.size(); ++i) EXPECT_NEAR(xs[i], c.xs[i], 1e-9) << c.before;
    }
    // Touchdown zone of a 75 ft runway: 3 ft stripes, three a side at 500 ft.
    int touchdown = 0;
    // The paint is still that of the last case, seen from 3038 ft, so the six stripes are counted
    // for one drawing.
    for (const SPaint& p : gPaint)
        if (p.z == 500 && p.l == 75) {
            EXPECT_DOUBLE_EQ(p.w, 3);
            ++touchdown;
        }
    EXPECT_EQ(touchdown, 6);
}

TEST_F(RunwayFormTest, DisplacedThresholdArrows)
{
    runway.GetBaseEnd().displacedThreshold = 300;
    // The width is shared equally by four arrows from 100 ft, three from 60 ft and two below that,
    // each in the middle of its share: 99 / 3 = 33 puts the tips at 16.5, 49.5 and 82.5.
    struct Case {
        float width;
        std::vector<double> tipsX;  // arrowheads across, tips at 295 ft
    } cases[] = {{150, {18.75, 56.25, 93.75, 131.25}},
                 {100, {12.5, 37.5, 62.5, 87.5}},
                 {99, {16.5, 49.5, 82.5}},
                 {60, {10, 30, 50}},
                 {59, {14.75, 44.25}}};
    viewFrom(1000, 52);
    for (const Case& c : cases) {
        runway.width = c.width;
        runway.GetBaseEnd().markings = kMarkingsNumbersOnly;
        gPaint.clear();
        runway.Draw(0);
        std::vector<double> across, centre, shafts, bars;
        for (const SPaint& p : paintBefore(400)) {
            // An arrowhead is 15 ft wide and reaches 45.4931 ft back from its tip, so its tip is
            // at x + 7.5. The row across has its tips 5 ft before the threshold at 300, the
            // centreline arrow 60 ft before those.
            if (p.w == 15 && std::fabs(p.z - (295 - 45.4931)) < 1e-9) across.push_back(p.x + 7.5);
            if (p.w == 15 && std::fabs(p.z - (235 - 45.4931)) < 1e-9) centre.push_back(p.x + 7.5);
            if (p.w == 1.5 && p.l == 80) shafts.push_back(p.z);
            if (p.w == c.width && p.l == 10) bars.push_back(p.z);
        }
        ASSERT_EQ(across.size(), c.tipsX.size()) << c.width;
        for (size_t i = 0; i < across.size(); ++i) EXPECT_NEAR(across[i], c.tipsX[i], 1e-9) << c.width;
        // One centreline arrow (tip 235; the next at 35 is within 120 ft of the end).
        EXPECT_EQ(centre, (std::vector<double> {c.width / 2.0})) << c.width;
        // The shaft starts 120 ft behind the tip at 235 and is 80 ft long, from 115 to 195.
        EXPECT_EQ(shafts, (std::vector<double> {115})) << c.width;
        EXPECT_EQ(bars, (std::vector<double> {300})) << c.width;  // the threshold bar after the arrows
    }
    // Under half a foot: no arrows, and no bar under one foot.
    runway.GetBaseEnd().displacedThreshold = 0;
    gPaint.clear();
    runway.Draw(0);
    for (const SPaint& p : gPaint) EXPECT_NE(p.w, 15);
}

}  // namespace

#include "foundation/text/string_list.h"
#include "scenery/airports/runway_figure_set.h"

namespace {

TEST(RunwayFigureSetTest, ArtFilesAndEmptySet)
{
    StringList art;
    AddArtFiles(art);
    // The count with the first and last names pins the size and order of the list.
    ASSERT_EQ(art.count(), 15);
    EXPECT_STREQ(art.first()->getText(), "art\\runcmnt.raw");
    EXPECT_STREQ(art.last()->getText(), "art\\solidwht.raw");
    CRunwayFigureSet set;
    EXPECT_TRUE(set.Empty());
    EXPECT_EQ(set.Find("zero"), nullptr);
    // File names and tags share one index, and the golden scene writes its models by it, so the
    // position of a name matters as much as its spelling.
    EXPECT_STREQ(CRunwayFigureSet::kFiles[13], "rwy1b.bin");
}

}  // namespace
