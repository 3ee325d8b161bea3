// Runway drawing: the two passes, bad runway data, the markings and the
// designator figures, recorded through the figure and polygon hooks.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "foundation/frame_time.h"
#include "render/frame_bridge.h"
#include "render/matrix_stack.h"
#include "render/view_transform.h"
#include "scenery/runway.h"
#include "scenery/runway_draw.h"
#include "scenery/runway_lights.h"

namespace {

struct SFigure {
    std::string tag;
    double x, z;
};
std::vector<SFigure> gFigures;
std::vector<std::string> gLines;
int gQuads = 0;
SPosition gViewer;

class RunwayDrawTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        buildSinCosTables();
        setProjection({319 << 16, -239 * 65536, 320 << 16, 240 << 16});
        buildViewMatrix(0, 0, 0);
        gFigures.clear();
        gLines.clear();
        gQuads = 0;
        gRunwayDrawFigure = [](const char* tag, double x, double z, int32_t) { gFigures.push_back({tag, x, z}); };
        gRunwayLog = [](const char* line) { gLines.emplace_back(line); };
        gRunwayDrawPolygon = [](int, const int32_t*) { ++gQuads; };
        gRunwayFogAtPosition = [](const SPosition&) { return int32_t {0}; };
        gRunwayViewer = [] { return gViewer; };
        runway.length = 9000;
        runway.width = 150;
        runway.runwayKey = "09L";
        gModelEye = {75 * 256, 160 * 256, -3038 * 256};
    }
    void TearDown() override
    {
        gRunwayDrawFigure = nullptr;
        gRunwayLog = nullptr;
    }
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
    EXPECT_EQ(designator("09L"), (V {"left", "nine"}));
    EXPECT_DOUBLE_EQ(gFigures[0].z, 20.0);
    EXPECT_DOUBLE_EQ(gFigures[1].z, 100.0);  // after the letter's 60 ft and 20 ft
    EXPECT_DOUBLE_EQ(gFigures[1].x, 65.0);   // centred
    EXPECT_FLOAT_EQ(runway.markingCursor, 20 + 80 + 60 + 40);
    EXPECT_EQ(designator("36"), (V {"thre", "six_"}));
    EXPECT_DOUBLE_EQ(gFigures[0].x, 75 - (2 * 7.5 + 40) / 2);
    EXPECT_FLOAT_EQ(runway.markingCursor, 20 + 63 + 40);
    EXPECT_EQ(designator("11"), (V {"one_", "one_"}));
    EXPECT_DOUBLE_EQ(gFigures[0].x, 75 - (2 * 13.5 + 14) / 2);
    EXPECT_EQ(designator("1"), (V {"oneb"}));
    EXPECT_EQ(designator("18S"), (V {"one_", "eigh"}));
    runway.width = 49;
    EXPECT_TRUE(designator("36").empty());
    runway.width = 150;
    runway.surfaceType = kSurfaceTurf;
    runway.length = 3999;
    EXPECT_TRUE(designator("36").empty());
    EXPECT_TRUE(gLines.empty());
}

TEST_F(RunwayDrawTest, BadDesignatorsDrawNoFiguresAndLogOnce)
{
    for (const char* id : {"H1", "123"}) {
        CRunway bad;
        bad.width = 150;
        bad.length = 9000;
        bad.GetBaseEnd().identifier = id;
        gFigures.clear();
        gLines.clear();
        for (int i = 0; i < 2; ++i) {
            bad.markingCursor = 0;
            EXPECT_NO_THROW(bad.DrawDesignator(bad.GetBaseEnd()));
            EXPECT_FLOAT_EQ(bad.markingCursor, 20 + 60 + 40) << id;
        }
        EXPECT_TRUE(gFigures.empty()) << id;
        EXPECT_EQ(gLines.size(), 1u) << id;
    }
}

TEST_F(RunwayDrawTest, RunwayWithoutWidthIsNotDrawnAndLoggedOnce)
{
    runway.width = 0;
    EXPECT_NO_THROW(runway.Draw(0));
    EXPECT_NO_THROW(runway.Draw(1));
    EXPECT_EQ(gQuads, 0);
    EXPECT_EQ(gLines.size(), 1u);
}

TEST_F(RunwayDrawTest, NearFormDrawsSurfaceAndSetsEdgeLightOffset)
{
    // Base end at the origin heading north; viewer 3038 ft south, 160 ft up.
    CRunwayEndData& base = runway.GetBaseEnd();
    base.position = SPosition(0.0, 0.0, 0.0);
    base.trueHeading = 0;
    runway.GetReciprocalEnd().position = SPosition(9000.0 / 6076.0 * 60.0, 0.0, 0.0);
    runway.localBox[0] = -75;
    runway.localBox[1] = -3000;
    runway.localBox[2] = 75;
    runway.localBox[3] = 9000;
    gViewer = SPosition(-3038.0 / 6076.0 * 60.0, 0.0, 160.0);
    struct Case {
        float length;
        float offset;
    } cases[] = {{6000, 2}, {6001, 10}};
    for (const Case& c : cases) {
        runway.length = c.length;
        gQuads = 0;
        runway.Draw(0);
        EXPECT_FLOAT_EQ(runway.edgeLightOffset, c.offset);
        EXPECT_GE(gQuads, static_cast<int>(c.length / 150));
    }
}

}  // namespace

#include "scenery/runway_figure_set.h"

namespace {

std::vector<std::string> gArt;

TEST(RunwayFigureSetTest, ArtFilesAndEmptySet)
{
    gArt.clear();
    AddArtFiles([](const char* name) { gArt.emplace_back(name); });
    ASSERT_EQ(gArt.size(), 15u);
    EXPECT_EQ(gArt.front(), "runcmnt.raw");
    EXPECT_EQ(gArt.back(), "solidwht.raw");
    CRunwayFigureSet set;
    EXPECT_TRUE(set.Empty());
    EXPECT_EQ(set.Find("zero"), nullptr);
    EXPECT_STREQ(CRunwayFigureSet::kFiles[13], "rwy1b.bin");
}

}  // namespace
