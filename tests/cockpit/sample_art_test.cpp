// The sample data's pictures: every picture name has one writer, so that no
// writer's art is silently replaced by another's, and the cockpit's
// push-pull knob keeps its own eleven frames.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>

#include "cockpit/sample_cockpit.h"
#include "render/images/packed_bitmap_set.h"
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

} // namespace
