// The sample world as scripts/run makes it: makesample writes a box model and
// a model object with it in front of the start camera, and zavedit draws it.
#include <gtest/gtest.h>

#include <cstdlib>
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

TEST(SampleBoxTest, ZaveditShowsTheBoxInFrontOfTheStartCamera)
{
    test_support::TempFolder temp;
    const std::string data = (temp.path() / "data").string();
    std::filesystem::create_directories(data);
    const auto made = test_support::runProgram({ZAV_MAKESAMPLE_PATH, {data}, "", "", 300});
    ASSERT_EQ(made.exitCode, 0) << made.out << made.err;
    const std::string situation = temp.read("data/world/startup.sit");
    EXPECT_NE(situation.find("sample.bin"), std::string::npos);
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
    const golden::SImage image = tgaImage(temp.read("data/box.tga"));
    ASSERT_EQ(image.width, 640);
    const std::string goldenFile = std::string(ZAV_TEST_DATA_DIR) + "/models/sample_box_frame.png";
    const char* update = std::getenv("ZAV_UPDATE_GOLDEN");
    if (update && update[0] == '1') {
        ASSERT_TRUE(golden::writePng(goldenFile, image));
    }
    golden::SImage expected;
    ASSERT_TRUE(golden::readPng(goldenFile, expected)) << goldenFile;
    ASSERT_EQ(expected.rgb.size(), image.rgb.size());
    // Drawn the same every run, give or take a few pixels of a channel step.
    size_t differing = 0;
    for (size_t i = 0; i < image.rgb.size(); ++i)
        if (std::abs(int{image.rgb[i]} - int{expected.rgb[i]}) > 8) ++differing;
    if (differing > image.rgb.size() / 600) golden::writePng(goldenFile + ".actual.png", image);
    EXPECT_LE(differing, image.rgb.size() / 600);
}

}  // namespace
