// A precision runway drawn through the software renderer at 8, 16 and 32
// bits and compared with golden frames: by day on a 3-degree approach from
// half a nautical mile, the same at night with its lights, approach lights
// and PAPI, and the far form from 9 nm. The scene makes its own textures and
// rectangle figure models.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "render/matrix_stack.h"
#include "render/mrgl.h"
#include "render/scene_fixture.h"
#include "render/span_fill.h"
#include "render/view_transform.h"
#include "scenery/runway.h"
#include "scenery/runway_draw.h"
#include "scenery/runway_figure_set.h"
#include "scenery/runway_lights.h"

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

INSTANTIATE_TEST_SUITE_P(Depths, RunwayGolden, ::testing::Values(8, 16, 32));

}  // namespace
