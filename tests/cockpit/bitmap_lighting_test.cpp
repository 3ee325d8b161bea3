// A lit bitmap gauge draws only where its light mask is 0; the mask and its
// palette are made by ImageMagick.
#include "cockpit/gauges/bitmap_gauge.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cockpit/panel_report.h"
#include "gauge_fixtures.h"
#include "render/draw2d/draw2d.h"
#include "render/pipeline/pipeline.h"
#include "render/video/frame_buffer.h"
#include "sim/situation.h"
#include "sim/situation_services.h"
#include "support/mapped_frame.h"
#include "support/restored_value.h"
#include "support/run_program.h"
#include "support/temp_folder.h"

namespace {

using cockpit_test::FakePanel;
using cockpit_test::gaugeText;
using cockpit_test::readGauge;

// Works in a scratch folder that is also the current folder, so the relative art names in the
// gauge text and in the ImageMagick calls lead to the same files.
class BitmapLightingTest : public cockpit_test::SituationTest {
protected:
    void SetUp() override
    {
        SituationTest::SetUp();
        // The folder has to exist before a test writes its masks and palettes to it.
        std::filesystem::create_directories(mTemp.path() / "art");
    }

    // ImageMagick run in the scratch folder.
    test_support::ProgramResult magick(const std::vector<std::string>& args) const
    {
        test_support::ProgramRun run;
        run.program = "/usr/bin/convert";
        run.args = args;
        run.folder = mTemp.str();
        return test_support::runProgram(run);
    }

    // The columns of a frame row that something was drawn in.
    static std::vector<int32_t> drawnColumns(int32_t row)
    {
        // Reads the row as 32 bit pixels, so the frame must be made 32 bits deep. A pixel of value
        // 0 counts as not drawn; test art must therefore not be black.
        std::vector<int32_t> columns;
        const auto* pixels = reinterpret_cast<const uint32_t*>(gFrameBuffer.rows[row]);
        for (int32_t x = 0; x < gFrameBuffer.xSize; ++x)
            if (pixels[x] != 0) columns.push_back(x);
        return columns;
    }

    // Both ends are included: span(10, 29) has 20 columns.
    static std::vector<int32_t> span(int32_t first, int32_t last)
    {
        std::vector<int32_t> columns;
        for (int32_t x = first; x <= last; ++x) columns.push_back(x);
        return columns;
    }

    // Must stay above mCurrent, which is built from its path and is destroyed before it.
    test_support::TempFolder mTemp;
    test_support::CurrentFolder mCurrent{ mTemp.path() };
};

TEST_F(BitmapLightingTest, LitTheBitmapShowsOnlyWhereTheMaskIsZero)
{
    // One byte a pixel, 1600 in all: columns 0 .. 19 are 0, columns 20 .. 39 are 255.
    auto made = magick({ "-size", "40x40", "xc:black", "-fill", "white", "-draw", "rectangle 20,0 39,39", "-depth",
        "8", "gray:art/mask.raw" });
    ASSERT_EQ(made.exitCode, 0) << made.err;
    // 256 pixels of three bytes are the 768 bytes of a palette.
    made = magick({ "-size", "256x1", "gradient:black-white", "-depth", "8", "rgb:art/mask.act" });
    ASSERT_EQ(made.exitCode, 0) << made.err;
    ASSERT_EQ(std::filesystem::file_size(mTemp.path() / "art" / "mask.act"), 768u);

    // The face: index 5 everywhere (never the transparent 0), in a colour
    // of its own palette.
    cockpit_test::writePBM(mTemp.path(), "face.pbm", std::vector<uint8_t>(40 * 40, 5), 40, 40);
    std::string palette(768, '\0');
    // Bytes 15 to 17 are entry 5, the index that fills the face: 200, 100, 50. The other entries
    // stay black.
    palette[15] = '\xC8';
    palette[16] = 'd';
    palette[17] = '2';
    mTemp.write("art/face.act", palette);

    test_support::MappedFrame frame(64, 64, 32);
    setViewport(0, 0, 63, 63);
    FakePanel panel;
    CBitmapGauge gauge;
    gauge.SetOwner(nullptr, &panel);
    readGauge(gauge, gaugeText("<size>\n10\n10\n40\n40\n<bmap>\nface.pbm\n0\n0\n<mask>\nmask.raw\n<lite>\ngage\n"));
    ASSERT_NE(gauge.GetMask(), nullptr);
    ASSERT_FALSE(gauge.GetBitmap().isEmpty());
    gauge.Update();

    mSituation->SetAmbientLevel(0.25f);
    ASSERT_TRUE(gauge.IsLit());
    gauge.Draw(1);
    // The gauge starts at x 10 and its mask is 0 in columns 0 .. 19, which puts the drawn part at
    // 10 .. 29. Rows 10 and 49 are its first and last.
    for (int32_t row : { 10, 30, 49 }) EXPECT_EQ(drawnColumns(row), span(10, 29)) << row;
    EXPECT_TRUE(drawnColumns(9).empty());
    EXPECT_TRUE(drawnColumns(50).empty());
    // The panel under the gauge came back through the mask first.
    ASSERT_EQ(panel.regions.size(), 1u);
    EXPECT_TRUE(panel.regions[0].masked);
    EXPECT_EQ(panel.regions[0].brightness, panel.lightLevel);

    // Unlit, the whole face.
    mSituation->SetAmbientLevel(1.0f);
    ASSERT_FALSE(gauge.IsLit());
    gauge.Draw(1);
    // All 40 columns now, 10 .. 49, since the mask plays no part when the gauge is unlit.
    for (int32_t row : { 10, 30, 49 }) EXPECT_EQ(drawnColumns(row), span(10, 49)) << row;
}

// A mask needs a byte for each pixel of a gauge with a positive size. A file that is too short is
// reported; a missing file, or a size of 0 or below, leaves the gauge without a mask and without a
// report.
TEST_F(BitmapLightingTest, MasksThatCannotCoverTheGaugeAreNone)
{
    // One byte less than the 1600 that 40 by 40 needs.
    mTemp.write("art/short.raw", std::string(40 * 40 - 1, '\0'));
    mTemp.write("art/whole.raw", std::string(40 * 40, '\0'));
    struct Case {
        const char* tags;
        bool hasMask;
        bool told;
    } cases[] = {
        { "<size>\n0\n0\n40\n40\n<mask>\nwhole.raw\n", true, false },
        { "<size>\n0\n0\n40\n40\n<mask>\nshort.raw\n", false, true },
        { "<size>\n0\n0\n40\n40\n<mask>\nmissing.raw\n", false, false },
        { "<size>\n0\n0\n0\n40\n<mask>\nwhole.raw\n", false, false },
        { "<size>\n0\n0\n40\n-3\n<mask>\nwhole.raw\n", false, false },
    };
    for (const Case& c : cases) {
        std::vector<std::string> told;
        // The sink refers to a list local to this pass, so the old sink is put back before the
        // list goes.
        PanelReportSink previous = setPanelReportSink([&](const std::string& line) { told.push_back(line); });
        CBitmapGauge gauge;
        readGauge(gauge, gaugeText(c.tags));
        setPanelReportSink(previous);
        EXPECT_EQ(gauge.GetMask() != nullptr, c.hasMask) << c.tags;
        EXPECT_EQ(!told.empty(), c.told) << c.tags;
    }
}

} // namespace
