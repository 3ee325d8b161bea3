// A precision runway drawn through the software renderer at 8, 16 and 32
// bits and compared with golden frames: by day on a 3-degree approach from
// half a nautical mile, the same at night with its lights, approach lights
// and PAPI, and the far form from 9 nm. The scene makes its own textures and
// rectangle figure models.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "render/pipeline/matrix_stack.h"
#include "render/mrgl/mrgl.h"
#include "render/pipeline/pipeline.h"
#include "render/scene_fixture.h"
#include "render/pipeline/span_fill.h"
#include "render/pipeline/view_transform.h"
#include "scenery/airports/runway.h"
#include "scenery/airports/runway_draw.h"
#include "scenery/airports/runway_figure_set.h"
#include "scenery/airports/runway_lights.h"

namespace {

SPosition gEye;

constexpr double kNauticalMile = 6076.0;
constexpr int32_t kThreeDegrees = 546;  // 16-bit angle units, pitch down

class RunwayGolden : public scene::SceneTest, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        const uint8_t grey[3] = {120, 120, 126}, lighter[3] = {150, 150, 156};
        writeCheckerTexture("runcmnt.raw", 8, grey, lighter);
        const struct {
            const char* name;
            uint8_t rgb[3];
        } solids[] = {{"white.raw", {250, 250, 250}},  {"whtlite.raw", {255, 255, 230}}, {"redlite.raw", {255, 40, 30}},
                      {"grnlite.raw", {40, 255, 60}},   {"ylwlite.raw", {255, 230, 40}}, {"blulite.raw", {60, 80, 255}},
                      {"vasibox.raw", {90, 90, 90}},    {"solidred.raw", {255, 0, 0}},   {"solidwht.raw", {255, 255, 255}}};
        for (const auto& s : solids) writeCheckerTexture(s.name, 64, s.rgb, s.rgb);
        writeFigureModels();
        gRunwayFigureSet.Clear();
        LoadRunwayModels();
        gRunwayFogAtPosition = [](const SPosition&) { return int32_t {0}; };
        gRunwayViewer = [] { return gEye; };
        // Other runway tests replace the polygon stage with recorders.
        gRunwayDrawPolygon = drawPolygon;
        gRunwayLog = [](const char*) {};
        resetIndicatorBlink();
        buildRunway();
    }
    void TearDown() override
    {
        gRunwayFigureSet.Clear();
        gRunwayDrawFigure = nullptr;
        gRunwayLog = nullptr;
        SceneTest::TearDown();
    }

    // Every figure a flat rectangle of its size, face up, corner at the origin.
    void writeFigureModels()
    {
        for (int i = 0; i < CRunwayFigureSet::kFigures; ++i) {
            const char* tag = CRunwayFigureSet::kTags[i];
            double w = 0, l = 0;
            const char* found = nullptr;
            for (const char c : std::string("0123456789LRC"))
                if (runwayFigure(c, false, found, w, l) && std::string(found, 4) == std::string(tag, 4)) break;
            if (std::string(tag, 4) == "oneb") runwayFigure('1', true, found, w, l);
            const int32_t W = static_cast<int32_t>(w * 256), L = static_cast<int32_t>(l * 256);
            const std::vector<std::array<int32_t, 3>> p = {{0, 0, 0}, {W, 0, 0}, {W, 0, L}, {0, 0, L}};
            scene::CStream s;
            s.magnify(65536).points(0, p).colour(31).facet(MRGL_FACET, {0, 3, 2, 1}, p).end();
            writeModel(CRunwayFigureSet::kFiles[i], s);
        }
    }

    // 150 x 9000 ft, "09L"/"27R", precision markings at both ends, heading north.
    void buildRunway()
    {
        runway.length = 9000;
        runway.width = 150;
        runway.surfaceType = kSurfaceConcrete;
        runway.surfaceTexture = "runcmnt.raw";
        runway.runwayKey = "09L";
        CRunwayEndData& base = runway.GetBaseEnd();
        CRunwayEndData& recip = runway.GetReciprocalEnd();
        base.position = SPosition(0.0, 0.0, 0.0);
        recip.position = SPosition(9000.0 / kNauticalMile * 60.0, 0.0, 0.0);
        base.trueHeading = 0;
        recip.trueHeading = 180;
        base.identifier = "09L";
        recip.identifier = "27R";
        for (CRunwayEndData* end : {&base, &recip}) {
            end->markings = kMarkingsPrecision;
            end->lightingFlags = kEndThresholdLights | kEndCenterlineLights | kEndTouchdownLights;
            end->glidePathAngle = 3;
            end->glidePathIntercept = 1000;
        }
        runway.localBox[0] = -75 - 300;
        runway.localBox[1] = -3000;
        runway.localBox[2] = 75 + 300;
        runway.localBox[3] = 12000;
        runway.lightsOn = 0;
    }

    void nightLights()
    {
        runway.lightsOn = 1;
        CRunwayEndData& base = runway.GetBaseEnd();
        base.numApproachLightSystems = 2;
        base.approachLightSystems[0] = 10;
        base.approachLightSystems[1] = 50;
        base.indicatorBoxCount = 4;
        base.indicatorSide = 'L';
    }

    // On a 3-degree path `distance` ft before the base threshold.
    void drawFrom(double distance)
    {
        frame(GetParam());
        clearZBufferRows();
        gEye = SPosition(-distance / kNauticalMile * 60.0, 0.0, distance * std::tan(3.0 * M_PI / 180.0));
        // A long lens (twelve times): the runway spans under three degrees.
        gZoom = 65536 / 12;
        buildViewMatrix(kThreeDegrees, 0, 0);
        runway.Draw(0);
        runway.Draw(1);
    }

    void expectGolden(const char* name)
    {
        EXPECT_EQ(golden::compareWithGolden("../scenery/" + std::string(name) + "_" + std::to_string(GetParam()),
                                            capture()),
                  "");
    }

    CRunway runway;
};

TEST_P(RunwayGolden, DayApproach)
{
    drawFrom(3038);
    expectGolden("runway_day");
}

TEST_P(RunwayGolden, NightApproachWithLights)
{
    nightLights();
    drawFrom(3038);
    EXPECT_GT(gRunwayLightBatch.Total(), 0);
    expectGolden("runway_night");
}

TEST_P(RunwayGolden, FarForm)
{
    runway.lightsOn = 1;
    drawFrom(9 * kNauticalMile);
    expectGolden("runway_far");
}

// Seen from straight above its middle, a runway laid out along a true
// heading covers the ground between its two end positions and nothing along
// the mirrored, reversed or swapped-axis courses that a wrong turn of its
// frame would give; its fog is taken halfway between its ends, also when it
// crosses the meridian of longitude 0.
TEST_P(RunwayGolden, LiesAlongItsTrueHeading)
{
    constexpr double kLength = 4000.0, kHeight = 7000.0;
    const struct {
        double heading, longitude;  // degrees, arc-seconds of the base end
    } cases[] = {{90.0, 3600.0}, {30.0, 3600.0}, {217.0, 3600.0}, {270.0, 10.0}};
    static std::vector<SPosition> fogAsked;
    gRunwayFogAtPosition = [](const SPosition& p) {
        fogAsked.push_back(p);
        return int32_t {0};
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.heading);
        CRunwayEndData& base = runway.GetBaseEnd();
        CRunwayEndData& recip = runway.GetReciprocalEnd();
        runway.length = static_cast<float>(kLength);
        runway.width = 300;  // seven pixels: sampling and rounding cannot miss it
        base.position = SPosition(3600.0, c.longitude, 0.0);
        recip.position.SetFromRangeBearing(base.position, kLength, c.heading * M_PI / 180.0);
        runway.UpdateHeadings();
        ASSERT_NEAR(base.trueHeading, c.heading, 0.01);
        runway.UpdateBounds();

        frame(GetParam(), 320, 240);
        clearZBufferRows();
        gEye = base.position.OffsetBy(recip.position.VectorFrom(base.position) * 0.5);
        gEye.altitude = kHeight;
        gZoom = 65536;
        buildViewMatrix(16384, 0, 0);
        fogAsked.clear();
        runway.Draw(0);
        ASSERT_EQ(fogAsked.size(), 3u);
        EXPECT_NEAR(fogAsked[2].VectorFrom(base.position).Length(), kLength / 2, 1.0) << "the centre's fog";

        // The screen pixel of the ground point `along` runway lengths from
        // the base end on the course `course`.
        auto pixelAt = [&](double course, double along) {
            SPosition p;
            p.SetFromRangeBearing(base.position, along * kLength, course * M_PI / 180.0);
            const SVector eye = gEye.VectorFrom(base.position), point = p.VectorFrom(base.position);
            gModelEye = {static_cast<int32_t>(eye.x * 256), static_cast<int32_t>(eye.y * 256),
                         static_cast<int32_t>(eye.z * 256)};
            const SIntVector view = transformToView({static_cast<int32_t>(point.x * 256), 0,
                                                     static_cast<int32_t>(point.z * 256)});
            EngineVertex v {};
            v.x = view.x, v.y = view.y, v.z = view.z;
            projectPoint(v);
            EXPECT_GE(v.sx, 0) << "off screen";
            const int x = std::clamp(v.sx >> 16, 0, width_ - 1), y = std::clamp(v.sy >> 16, 0, height_ - 1);
            const size_t bytes = static_cast<size_t>(bits_ / 8), at = (static_cast<size_t>(y) * width_ + x) * bytes;
            uint32_t value = 0;
            for (size_t b = 0; b < bytes; ++b) value |= static_cast<uint32_t>(pixels_[at + b]) << (8 * b);
            return value;
        };
        for (const double along : {0.1, 0.5, 0.9}) EXPECT_NE(pixelAt(c.heading, along), 0u) << along;
        for (const double wrong : {-c.heading, c.heading + 180.0, 90.0 - c.heading})
            for (const double along : {0.5, 0.9}) EXPECT_EQ(pixelAt(wrong, along), 0u) << wrong << " " << along;
    }
}

INSTANTIATE_TEST_SUITE_P(Depths, RunwayGolden, ::testing::Values(8, 16, 32));

}  // namespace
