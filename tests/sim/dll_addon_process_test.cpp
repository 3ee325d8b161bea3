// zavedit as a real process with the resident test add-on in the sample
// data folder: loaded from the system modules folder at the start, unloaded
// at the end, and from the user's modules folder only when the settings
// allow it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "golden_image.h"
#include "shell/startup/sample_data.h"
#include "sim/sample_world.h"
#include "support/run_program.h"
#include "support/temp_folder.h"

namespace {

class DLLAddOnProcessTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(writeSampleData(mTemp.file("data"), &error)) << error;
        ASSERT_TRUE(writeSampleWorld(mTemp.file("data"), &error)) << error;
        // The program's single-instance lock and the add-on's log are this
        // test's own.
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        mRuntime = runtime ? runtime : "";
        mHadRuntime = runtime != nullptr;
        ::setenv("XDG_RUNTIME_DIR", mTemp.str().c_str(), 1);
        ::setenv("ZAV_ADDON_LOG", mTemp.file("addon.log").c_str(), 1);
    }
    void TearDown() override
    {
        if (mHadRuntime)
            ::setenv("XDG_RUNTIME_DIR", mRuntime.c_str(), 1);
        else
            ::unsetenv("XDG_RUNTIME_DIR");
        ::unsetenv("ZAV_ADDON_LOG");
    }

    test_support::ProgramResult run(std::vector<std::string> more = {})
    {
        std::filesystem::remove(mTemp.file("addon.log"));
        test_support::ProgramRun program;
        program.program = ZAV_ZAVEDIT_PATH;
        program.args = {"/frames:30"};
        for (std::string& argument : more) program.args.push_back(std::move(argument));
        program.folder = mTemp.file("data");
        program.timeoutSeconds = 300;
        return test_support::runProgram(program);
    }

    void place(const std::string& relative)
    {
        std::filesystem::create_directories(std::filesystem::path(mTemp.file(relative)).parent_path());
        std::filesystem::copy_file(ZAV_RESIDENT_ADDON, mTemp.file(relative),
                                   std::filesystem::copy_options::overwrite_existing);
    }

    test_support::TempFolder mTemp;
    std::string mRuntime;
    bool mHadRuntime = false;
};

TEST_F(DLLAddOnProcessTest, TheSystemModulesAddOnRunsForTheWholeSession)
{
    place("data/system/modules/resident.so");
    const test_support::ProgramResult result = run();
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err,
              "Add-on loaded: SYSTEM\\MODULES\\RESIDENT.SO\n"
              "Add-on unloaded: SYSTEM\\MODULES\\RESIDENT.SO\n");
    // It was told of the situation's load and of each of the thirty frames,
    // then the situation's end (a last reset) came before its own.
    const std::string log = mTemp.read("addon.log");
    EXPECT_EQ(log.rfind("resident.so init\nresident.so loaded\nresident.so frame ", 0), 0u) << log;
    size_t frames = 0;
    for (size_t at = log.find(" frame "); at != std::string::npos; at = log.find(" frame ", at + 1)) ++frames;
    EXPECT_EQ(frames, 30u) << log;
    EXPECT_TRUE(log.ends_with("resident.so reset\nresident.so kill\n")) << log;
    // The program's end resets the situation once.
    size_t resets = 0;
    for (size_t at = log.find(" reset\n"); at != std::string::npos; at = log.find(" reset\n", at + 1)) ++resets;
    EXPECT_EQ(resets, 1u) << log;
}

TEST_F(DLLAddOnProcessTest, TheUsersModulesFolderNeedsTheSetting)
{
    place("data/modules/resident.so");
    test_support::ProgramResult result = run();
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err, "");
    EXPECT_FALSE(std::filesystem::exists(mTemp.file("addon.log")));

    std::string settings = mTemp.read("data/system/zav.ini");
    const size_t at = settings.find("allowDLLFiles=0");
    ASSERT_NE(at, std::string::npos) << settings;
    settings.replace(at, 15, "allowDLLFiles=1");
    mTemp.write("data/system/zav.ini", settings);
    result = run();
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err,
              "Add-on loaded: MODULES\\RESIDENT.SO\n"
              "Add-on unloaded: MODULES\\RESIDENT.SO\n");
}

TEST_F(DLLAddOnProcessTest, TheAddOnsServicesReachTheProgramAndItsWindowShowsItsText)
{
    place("data/system/modules/resident.so");
    ::setenv("ZAV_ADDON_SERVICES", "1", 1);
    const test_support::ProgramResult result = run({"/shot:addon.tga"});
    ::unsetenv("ZAV_ADDON_SERVICES");
    EXPECT_EQ(result.exitCode, 0) << result.err;
    const std::string log = mTemp.read("addon.log");
    for (const char* line : {"resident.so font 1 width ", "resident.so file 1 1 -1234.5 4321.25 150\n",
             "resident.so user ", "resident.so weather ", "resident.so time 1\n", "resident.so create wind test\n",
             "resident.so window 1\n", "resident.so draw 16 16 160 40 160\n"})
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
    // The window's text was put on the screen the shot keeps: the window's
    // 160 x 40 pixels at (16, 16), a dark blue field with the font's name in
    // yellow.
    const golden::SImage shot = golden::tgaImage(mTemp.read("data/addon.tga"));
    ASSERT_GE(shot.width, 176) << result.err;
    ASSERT_GE(shot.height, 56);
    golden::SImage window;
    window.width = 160;
    window.height = 40;
    for (int row = 16; row < 56; ++row) {
        const auto* line = shot.rgb.data() + (static_cast<size_t>(row) * shot.width + 16) * 3;
        window.rgb.insert(window.rgb.end(), line, line + 160 * 3);
    }
    EXPECT_EQ(golden::compareWithGolden("addon_window", window, 0, 0, "sim"), "");
    // The add-on's field, 0x00000080, and its text, asked in 0x00FFFF00,
    // in one pixel form: dark blue and yellow.
    int blue = 0;
    int yellow = 0;
    for (size_t i = 0; i + 2 < window.rgb.size(); i += 3) {
        const uint8_t red = window.rgb[i];
        const uint8_t green = window.rgb[i + 1];
        const uint8_t third = window.rgb[i + 2];
        if (red == 0 && green == 0 && third == 128) ++blue;
        if (red >= 0xF0 && green >= 0xF0 && third == 0) ++yellow;
    }
    EXPECT_GT(blue, 160 * 40 / 2);
    EXPECT_GT(yellow, 0);
    EXPECT_EQ(blue + yellow, 160 * 40) << "every pixel is the field or the text";
}

} // namespace
