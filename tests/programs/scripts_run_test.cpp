// scripts/run as a user starts it, from a copy in a folder of the test's own:
// stand-ins for scripts/deps, cmake and zavedit (which say what they were
// asked), and the real makesample of this build. The sample folder is written
// on first use, again when a file of it is gone or its stamp names another
// makesample, and left as it is when up to date; ZAV_JOBS reaches the build.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "shell/startup/sample_stamp.h"
#include "support/run_program.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

using test_support::ProgramResult;
using test_support::TempFolder;

constexpr const char* kWritten = "makesample: sample data written to sample\n";

class ScriptsRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        root_.write("scripts/.keep", "");
        fs::copy_file(fs::path(ZAV_SOURCE_DIR) / "scripts/run", root_.file("scripts/run"));
        script("scripts/deps", "exit 0\n");
        script("stubs/cmake", "echo \"cmake $*\" >> \"$(dirname \"$0\")/cmake.log\"\n");
        script("build-release/apps/zavedit/zavedit", "echo \"zavedit in $(basename \"$PWD\"): $*\"\n");
        makesample("exec " + std::string(PROGRAM_MAKESAMPLE) + " \"$@\"\n");
    }

    void script(const std::string& relative, const std::string& body) const
    {
        root_.write(relative, "#!/bin/sh\n" + body);
        fs::permissions(root_.file(relative), fs::perms::owner_all);
    }
    // The build's makesample, as a script so that a test can change what it
    // says its version is.
    void makesample(const std::string& body) const { script("build-release/apps/makesample/makesample", body); }

    ProgramResult run(const std::vector<std::string>& extraEnvironment = {}) const
    {
        std::vector<std::string> words = {"-u", "DISPLAY", "-u", "WAYLAND_DISPLAY",
                                          "PATH=" + root_.file("stubs") + ":/usr/bin:/bin"};
        words.insert(words.end(), extraEnvironment.begin(), extraEnvironment.end());
        words.push_back(root_.file("scripts/run"));
        words.push_back("--opened");
        test_support::ProgramRun run;
        run.program = "/usr/bin/env";
        run.args = words;
        run.folder = root_.str();
        return test_support::runProgram(run);
    }

    std::string sample(const std::string& relative) const { return root_.file("sample/" + relative); }
    std::vector<std::string> stampLines() const
    {
        std::ifstream in(sample(kSampleStampFile));
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    // Each run starts the stand-in zavedit in sample/ with the arguments.
    static void expectStarted(const ProgramResult& r)
    {
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_NE(r.out.find("zavedit in sample: --opened\n"), std::string::npos) << r.out;
    }

    TempFolder root_;
};

TEST_F(ScriptsRun, WritesTheSampleOnceAndLeavesAnUpToDateFolderAsItIs)
{
    ProgramResult r = run();
    expectStarted(r);
    EXPECT_NE(r.out.find(kWritten), std::string::npos) << r.out;

    // The stamp: makesample's version line, then every file it left.
    const std::vector<std::string> lines = stampLines();
    ASSERT_GT(lines.size(), 100u);
    test_support::ProgramRun version;
    version.program = PROGRAM_MAKESAMPLE;
    version.args = {"--version"};
    EXPECT_EQ(lines[0] + "\n", test_support::runProgram(version).out);
    const std::vector<std::string> listed(lines.begin() + 1, lines.end());
    EXPECT_EQ(listed, sampleFolderFiles(root_.file("sample")));
    for (const char* file : {"system/zav.ini", "system/UI.KGX", "art/digittxt.raw", "Database/ILS.DBD"})
        EXPECT_NE(std::find(listed.begin(), listed.end(), file), listed.end()) << file;

    const auto stampTime = fs::last_write_time(sample(kSampleStampFile));
    const auto iniTime = fs::last_write_time(sample("system/zav.ini"));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    r = run();
    expectStarted(r);
    EXPECT_EQ(r.out.find(kWritten), std::string::npos) << r.out;
    EXPECT_EQ(fs::last_write_time(sample(kSampleStampFile)), stampTime);
    EXPECT_EQ(fs::last_write_time(sample("system/zav.ini")), iniTime);
}

// Files scripts/run never named one by one among them: the stamp's list is
// what finds them gone.
TEST_F(ScriptsRun, AnyFileGoneWritesTheFolderAgain)
{
    ASSERT_NE(run().out.find(kWritten), std::string::npos);
    for (const char* file : {"art/digittxt.raw", "Database/ILS.DBD", "system/UI.KGX", "system/startup.KGX",
                             kSampleStampFile, "system/zav.ini"}) {
        SCOPED_TRACE(file);
        ASSERT_TRUE(fs::remove(sample(file)));
        const ProgramResult r = run();
        expectStarted(r);
        EXPECT_NE(r.out.find(kWritten), std::string::npos) << r.out;
        EXPECT_TRUE(fs::exists(sample(file)));
    }
}

TEST_F(ScriptsRun, AnotherMakesampleVersionWritesTheFolderAgain)
{
    ASSERT_NE(run().out.find(kWritten), std::string::npos);
    // A makesample of other sample data: the same program, another version line.
    makesample("if [ \"$1\" = --version ]; then echo 'makesample 1.0.0 (sample data 0)'; exit 0; fi\n"
               "exec " + std::string(PROGRAM_MAKESAMPLE) + " \"$@\"\n");
    ProgramResult r = run();
    expectStarted(r);
    EXPECT_NE(r.out.find(kWritten), std::string::npos) << r.out;
    // A stamp that names another version, as an older makesample left it.
    makesample("exec " + std::string(PROGRAM_MAKESAMPLE) + " \"$@\"\n");
    std::vector<std::string> lines = stampLines();
    lines[0] = "makesample 0.9.0 (sample data 1)";
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    root_.write("sample/" + std::string(kSampleStampFile), text);
    r = run();
    expectStarted(r);
    EXPECT_NE(r.out.find(kWritten), std::string::npos) << r.out;
    EXPECT_EQ(run().out.find(kWritten), std::string::npos);
}

TEST_F(ScriptsRun, ZavJobsSetsTheBuildsParallelJobs)
{
    expectStarted(run({"ZAV_JOBS=2"}));
    std::ifstream log(root_.file("stubs/cmake.log"));
    std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("cmake --build build-release -j 2\n"), std::string::npos) << text;
}

}  // namespace
