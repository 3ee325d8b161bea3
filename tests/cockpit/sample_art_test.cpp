// The sample data's pictures: every picture name has one writer, so that no
// writer's art is silently replaced by another's, and the cockpit's
// push-pull knob keeps its own eleven frames. Drawn again, the sample panel
// builds no pixel table: each picture keeps the one of its palette.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>

#include "cockpit/cockpit_install.h"
#include "cockpit/panels/cockpit.h"
#include "cockpit/sample_cockpit.h"
#include "panel_fixture.h"
#include "render/images/packed_bitmap_set.h"
#include "render/images/raw_art.h"
#include "shell/startup/sample_data.h"
#include "support/temp_folder.h"

namespace {

TEST(SampleArt, EveryPictureNameHasOneWriter)
{
    test_support::TempFolder temp;
    std::string error;
    CSampleArtRecord record;
    ASSERT_TRUE(writeSampleData(temp.file("data"), &error)) << error;
    ASSERT_TRUE(writeSampleCockpit(temp.file("data"), &error)) << error;
    ASSERT_FALSE(record.names.empty());
    std::map<std::string, int> writers;
    for (const std::string& name : record.names) ++writers[name];
    for (const auto& [name, count] : writers) EXPECT_EQ(count, 1) << name;

    // The knob the sample panel pulls: its own frames, not an instrument's.
    std::FILE* file = std::fopen(temp.file("data/art/sampknob.pbg").c_str(), "rb");
    ASSERT_NE(file, nullptr);
    CPackedBitmapSet knob;
    knob.readPBG(file, 1);
    std::fclose(file);
    ASSERT_EQ(knob.numBitmaps(), 11);
    for (int32_t frame = 0; frame < knob.numBitmaps(); ++frame) {
        EXPECT_EQ(knob.getBitmap(frame)->width(), 40) << frame;
        EXPECT_EQ(knob.getBitmap(frame)->height(), 80) << frame;
    }
}

class SamplePanelDraw : public cockpit_test::PanelTest { };

TEST_F(SamplePanelDraw, ASecondDrawBuildsNoPixelTable)
{
    installCockpit();
    screen(kSamplePanelWidth, kSamplePanelHeight, 32);
    std::string error;
    ASSERT_TRUE(writeSampleCockpit(temp_.path().string(), &error)) << error;
    CCockpit panel;
    panel.Init("sample.pnl", STag('main'));
    panel.Activate();
    ASSERT_NE(panel.GetPicture(), nullptr);
    const uint64_t start = pixelTableBuilds();
    panel.Draw(1);
    const uint64_t first = pixelTableBuilds();
    EXPECT_GT(first, start);
    panel.Draw(1);
    EXPECT_EQ(pixelTableBuilds(), first);
    panel.Deactivate();
    EXPECT_TRUE(reports_.empty());
}

} // namespace
