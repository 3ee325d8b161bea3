// scripts/run as a user starts it, from a copy in a folder of the test's own:
// stand-ins for scripts/deps, cmake and zavedit (which say what they were
// asked), and the real makesample of this build. The sample folder is written
// on first use, again when a file of it is gone or its stamp names another
// makesample (saying why, the old folder kept beside it), and left as it is
// when up to date, whatever a user added or took away of their own files;
// ZAV_JOBS reaches the build.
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
    // A fresh folder: everything in it is makesample's.
    EXPECT_EQ(listed, sampleFilesWritten(root_.file("sample"), {}));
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
// what finds them gone. The run says why it writes the folder again and
// keeps the old one beside it.
TEST_F(ScriptsRun, AnyFileGoneWritesTheFolderAgain)
{
    ASSERT_NE(run().out.find(kWritten), std::string::npos);
    struct Case {
        const char* file;
        const char* why;
    };
    const std::string stamp = kSampleStampFile;
    const Case cases[] = {
        {"art/digittxt.raw", "its file art/digittxt.raw is gone"},
        {"Database/ILS.DBD", "its file Database/ILS.DBD is gone"},
        {"system/UI.KGX", "its file system/UI.KGX is gone"},
        {"system/startup.KGX", "its file system/startup.KGX is gone"},
        {kSampleStampFile, "it has no stamp (sample/system/sample.stamp)"},
        {"system/zav.ini", "its file system/zav.ini is gone"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        ASSERT_TRUE(fs::remove(sample(c.file)));
        const ProgramResult r = run();
        expectStarted(r);
        EXPECT_NE(r.out.find(kWritten), std::string::npos) << r.out;
        EXPECT_EQ(r.err, std::string("scripts/run: writing sample/ again: ") + c.why +
                             "; the old folder is kept as sample.old/\n");
        EXPECT_TRUE(fs::exists(sample(c.file)));
        EXPECT_FALSE(fs::exists(root_.file("sample.old/") + c.file));
    }
}

// A user's own files in the folder are not the sample's: the stamp does not
// list them, even when makesample writes the folder while they are there, so
// adding and deleting them leaves the folder alone.
TEST_F(ScriptsRun, AUsersOwnFilesComeAndGoWithoutAWriteOfTheFolder)
{
    ASSERT_NE(run().out.find(kWritten), std::string::npos);
    const char* own[] = {"mynotes.txt", "first.tga", "World/edittemp.sit"};
    for (const char* file : own) root_.write("sample/" + std::string(file), "the user's own");
    // makesample over the folder as a user runs it.
    test_support::ProgramRun again;
    again.program = PROGRAM_MAKESAMPLE;
    again.args = {"sample"};
    again.folder = root_.str();
    ASSERT_EQ(test_support::runProgram(again).exitCode, 0);
    const std::vector<std::string> lines = stampLines();
    for (const char* file : own) EXPECT_EQ(std::find(lines.begin(), lines.end(), file), lines.end()) << file;
    EXPECT_NE(std::find(lines.begin(), lines.end(), "system/zav.ini"), lines.end());

    const auto iniTime = fs::last_write_time(sample("system/zav.ini"));
    for (const char* file : own) {
        SCOPED_TRACE(file);
        ASSERT_TRUE(fs::remove(sample(file)));
        const ProgramResult r = run();
        expectStarted(r);
        EXPECT_EQ(r.out.find(kWritten), std::string::npos) << r.out;
        EXPECT_EQ(r.err, "");
    }
    EXPECT_EQ(fs::last_write_time(sample("system/zav.ini")), iniTime);
    EXPECT_FALSE(fs::exists(root_.file("sample.old")));
}

// The folder written again keeps the user's work in the old one, and only
// one old folder is kept.
TEST_F(ScriptsRun, TheOldFolderIsKeptBesideTheNewOneOnce)
{
    ASSERT_NE(run().out.find(kWritten), std::string::npos);
    root_.write("sample/mytile.raw", "first work");
    ASSERT_TRUE(fs::remove(sample("system/zav.ini")));
    ASSERT_NE(run().out.find(kWritten), std::string::npos);
    EXPECT_EQ(root_.read("sample.old/mytile.raw"), "first work");
    EXPECT_FALSE(fs::exists(sample("mytile.raw")));

    root_.write("sample/mytile.raw", "second work");
    ASSERT_TRUE(fs::remove(sample("art/digittxt.raw")));
    ASSERT_NE(run().out.find(kWritten), std::string::npos);
    EXPECT_EQ(root_.read("sample.old/mytile.raw"), "second work");
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(root_.path())) names.insert(entry.path().filename().string());
    EXPECT_EQ(names, (std::set<std::string>{"build-release", "sample", "sample.old", "scripts", "stubs"}));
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

// scripts/fuzz over a stand-in target that leaves scratch folders in its
// temporary folder, as the targets do, and ends with a finding or normally:
// the run's temporary folder goes with it either way, and the target's exit
// code is the run's.
TEST(ScriptsFuzz, TheTargetsScratchFoldersGoWhenTheRunEnds)
{
    for (int code : {0, 1}) {
        SCOPED_TRACE(code);
        TempFolder root, temporary;
        root.write("scripts/.keep", "");
        fs::copy_file(fs::path(ZAV_SOURCE_DIR) / "scripts/fuzz", root.file("scripts/fuzz"));
        auto script = [&root](const std::string& relative, const std::string& body) {
            root.write(relative, "#!/bin/sh\n" + body);
            fs::permissions(root.file(relative), fs::perms::owner_all);
        };
        script("stubs/cmake", "exit 0\n");
        script("build-fuzz/fuzz/fuzz_reader", "d=$(mktemp -d \"$TMPDIR/zav-fuzz-reader-XXXXXX\")\n"
                                              "echo input > \"$d/x\"\nexit " + std::to_string(code) + "\n");
        test_support::ProgramRun run;
        run.program = "/usr/bin/env";
        run.args = {"PATH=" + root.file("stubs") + ":/usr/bin:/bin", "TMPDIR=" + temporary.str(),
                    root.file("scripts/fuzz"), "reader", "1"};
        run.folder = root.str();
        const ProgramResult r = test_support::runProgram(run);
        EXPECT_EQ(r.exitCode, code) << r.err;
        EXPECT_TRUE(fs::is_empty(temporary.path())) << "the run left its scratch folders";
    }
}

}  // namespace
