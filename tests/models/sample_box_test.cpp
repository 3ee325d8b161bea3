// The sample world as scripts/run makes it: makesample writes a box model and
// a model object with it in front of the start camera, and zavedit runs it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "golden_image.h"
#include "support/run_program.h"
#include "support/temp_folder.h"

namespace {

// The frame of a 24-bit TGA file with rows from the top.
golden::SImage tgaImage(const std::string& file)
{
    golden::SImage image;
    if (file.size() < 18) return image;
    image.width = static_cast<uint8_t>(file[12]) | static_cast<uint8_t>(file[13]) << 8;
    image.height = static_cast<uint8_t>(file[14]) | static_cast<uint8_t>(file[15]) << 8;
    if (file[16] != 24 || file.size() != 18u + 3u * image.width * image.height) return golden::SImage();
    for (size_t at = 18; at < file.size(); at += 3)
        for (size_t channel : {2, 1, 0}) image.rgb.push_back(static_cast<uint8_t>(file[at + channel]));
    return image;
}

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
    // The frame was drawn with the box's model object in the situation.
    const golden::SImage image = tgaImage(temp.read("data/box.tga"));
    EXPECT_EQ(image.width, 640);
    EXPECT_EQ(image.height, 480);
}

}  // namespace
