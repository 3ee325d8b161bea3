// The sample world as scripts/run makes it: makesample writes a box model and
// a model object with it in front of the start camera, and zavedit runs it.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "golden_image.h"
#include "support/run_program.h"
#include "support/temp_folder.h"

namespace {

TEST(SampleBoxTest, ZaveditRunsTheSampleWorldWithItsBox)
{
    test_support::TempFolder temp;
    const std::string data = (temp.path() / "data").string();
    std::filesystem::create_directories(data);
    const auto made = test_support::runProgram({ZAV_MAKESAMPLE_PATH, {data}, "", "", 300});
    ASSERT_EQ(made.exitCode, 0) << made.out << made.err;
    const std::string situation = temp.read("data/World/startup.sit");
    EXPECT_NE(situation.find("<mmgr> ---- model manager ----"), std::string::npos);
    EXPECT_NE(situation.find("sample.bin"), std::string::npos);
    EXPECT_NE(situation.find("sample.arm"), std::string::npos);
    const std::string arm = temp.read("data/Models/sample.arm");
    EXPECT_NE(arm.find("<angl> ---- relative angles ----\r\n\t\t0\r\n\t\t0\r\n\t\t16384"), std::string::npos);
    EXPECT_EQ(temp.read("data/Models/sample.bin").size(), 4u * (2 + 3 + 24 + 6 * 12 + 1));
    // Both parts stand on the textured box.
    EXPECT_EQ(arm.find("sample.bin"), std::string::npos);
    EXPECT_NE(arm.find("artbox.bin"), std::string::npos);
    EXPECT_EQ(temp.read("data/Models/artbox.bin").size(), 4u * (2 + 3 + 24 + 6 + 6 * 18 + 1));
    // The program's single-instance lock lives beside the data.
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    const std::string previous = runtime ? runtime : "";
    ::setenv("XDG_RUNTIME_DIR", temp.path().c_str(), 1);
    const auto shown = test_support::runProgram({ZAV_ZAVEDIT_PATH, {"/frames:5", "/shot:box.tga"}, data, "", 300});
    if (runtime)
        ::setenv("XDG_RUNTIME_DIR", previous.c_str(), 1);
    else
        ::unsetenv("XDG_RUNTIME_DIR");
    ASSERT_EQ(shown.exitCode, 0) << shown.out << shown.err;
    // Nothing went wrong loading or drawing the model.
    EXPECT_EQ(shown.out + shown.err, "Engine shut down.\n");
    // The box is scenery of its half tile too.
    bool inScenery = false;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(temp.path() / "data")) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("SCENERY.S", 0) == 0) inScenery = temp.read(std::filesystem::relative(entry.path(), temp.path()).string()).find("sample.bin") != std::string::npos;
    }
    EXPECT_TRUE(inScenery);
    // The last frame, drawn by the editor from its camera high above the
    // start position: 640 x 480 at 24 bits behind the 18-byte header.
    const golden::SImage frame = golden::tgaImage(temp.read("data/box.tga"));
    ASSERT_EQ(frame.width, 640);
    ASSERT_EQ(frame.height, 480);
    // The whole frame as the golden one (ZAV_UPDATE_GOLDEN=1 makes it anew).
    EXPECT_EQ(golden::compareWithGolden("sample_box_frame", frame, 8, 640 * 480 / 200, "models"), "");
    // The box, 600 ft north and 200 ft east of the start position, shows as
    // a small patch right of the runway above the middle, with the colour
    // of its model on its lit face (neither the grass nor the asphalt there
    // has it).
    auto pixel = [&frame](int x, int y) {
        const size_t at = (static_cast<size_t>(y) * frame.width + x) * 3;
        return std::array<int, 3>{frame.rgb[at], frame.rgb[at + 1], frame.rgb[at + 2]};
    };
    const std::array<int, 3> face{0, 140, 88};
    size_t faceShown = 0;
    size_t faceElsewhere = 0;
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x) {
            const bool near = x >= 318 && x < 345 && y >= 190 && y < 225;
            (near ? faceShown : faceElsewhere) += pixel(x, y) == face;
        }
    EXPECT_GT(faceShown, 0u);
    EXPECT_EQ(faceElsewhere, 0u);
    // The articulated boxes stand right of the box: their top shows there in
    // the colour of their texture, clear of the box's own top.
    const std::array<int, 3> top{192, 108, 48};
    size_t boxesTop = 0;
    for (int y = 190; y < 225; ++y)
        for (int x = 334; x < 345; ++x) boxesTop += pixel(x, y) == top;
    EXPECT_GT(boxesTop, 0u);
}

}  // namespace
