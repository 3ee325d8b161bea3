// The sample world as scripts/run makes it: makesample writes a box model and
// a model object with it in front of the start camera, and zavedit runs it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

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
    EXPECT_EQ(temp.read("data/Models/sample.bin").size(), 4u * (2 + 3 + 24 + 6 * 12 + 1));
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
    // The last frame, drawn with the box's model object in the situation:
    // 640 x 480 at 24 bits behind the 18-byte header.
    EXPECT_EQ(temp.read("data/box.tga").size(), 18u + 640u * 480u * 3u);
}

}  // namespace
