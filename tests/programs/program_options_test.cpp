// Every program's --help and --version as a user types them: usage on
// standard output and exit code 0, the version line of the one project
// version, nothing read, written or opened (no window, no message box, no
// desktop registration: the programs run without a usable display and with a
// home of the test's own, which must stay empty). The console tools' /? and
// /H keep their usage on standard error with exit code 1, and zavedit started
// outside a data folder says how to make one.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/program_info.h"
#include "shell/startup/data_folder.h"
#include "shell/startup/sample_data.h"
#include "shell/startup/sample_stamp.h"
#include "support/run_program.h"
#include "support/temp_folder.h"

namespace {

using test_support::ProgramResult;
using test_support::TempFolder;

struct SProgram {
    const char* name;
    const char* path;
    const char* usageStart;  // what its usage text begins with
};

const SProgram kPrograms[] = {
    {"zavedit", PROGRAM_ZAVEDIT, "usage: zavedit [/fly | /fly:H [/keys:FILE]] [/frames:N [/shot:FILE]]\n"},
    {"casklook", PROGRAM_CASKLOOK, "usage: casklook [archive]\n"},
    {"makesample", PROGRAM_MAKESAMPLE, "usage: makesample <folder>\n"},
    {"rawpack", PROGRAM_RAWPACK, "Usage:  RAWPACK rawfile xSize[,ySize] [pbmfile]\n"},
    {"rawunpack", PROGRAM_RAWUNPACK, "Usage:  RAWUNPACK pbmfile [rawfile] [/F] [/Q] [/Y]\n"},
    {"rawweld", PROGRAM_RAWWELD, "\nRAWWELD - Join multiple .RAW files into a single .RAW image\n"},
    {"rawcut", PROGRAM_RAWCUT, "\nRAWCUT - Slice .RAW image into individual frames\n"},
    {"maptiler", PROGRAM_MAPTILER, "\nUSAGE: maptiler source.raw sourceX destPrefix tileSize [padValue]\n"},
    {"rawsmooth", PROGRAM_RAWSMOOTH, "\nRAWSMOOTH   8-bit RAW   Build date: "},
    {"demgrid", PROGRAM_DEMGRID, "\nDEMGRID - USGS 1-degree DEM to RAS Converter\n"},
    {"meshtext", PROGRAM_MESHTEXT, "\nUsage: meshtext infile outfile scale <list>\n"},
    {"tgamerge", PROGRAM_TGAMERGE, "Usage: tgamerge baseName dest.tga [-rnnn] [-gnnn] [-bnnn]\n"},
    {"k3mconv", PROGRAM_K3MCONV, "usage: k3mconv model.mdl|model.k3m|file.lc|file.pos [out.k3m|out.mdl]"},
    {"palquant", PROGRAM_PALQUANT, "usage: palquant file.tga\n"},
};

// /usr/bin/env with the words, in the folder.
ProgramResult inFolder(const std::vector<std::string>& envWords, const TempFolder& folder)
{
    test_support::ProgramRun run;
    run.program = "/usr/bin/env";
    run.args = envWords;
    run.folder = folder.str();
    return test_support::runProgram(run);
}

// The program in a folder of its own, with no display to open (an X server
// that does not exist, no dummy video driver) and its home, desktop data and
// settings inside `home`.
ProgramResult runWithoutDisplay(const SProgram& program, const std::vector<std::string>& args,
                                const TempFolder& folder, const TempFolder& home)
{
    std::vector<std::string> words = {"-u", "SDL_VIDEODRIVER", "-u", "WAYLAND_DISPLAY", "DISPLAY=:4242",
                                      "HOME=" + home.str(), "XDG_DATA_HOME=" + home.file("data"),
                                      "XDG_CONFIG_HOME=" + home.file("config"), program.path};
    words.insert(words.end(), args.begin(), args.end());
    return inFolder(words, folder);
}

bool isEmptyFolder(const TempFolder& folder) { return std::filesystem::is_empty(folder.path()); }

std::string versionOf(const SProgram& program)
{
    const std::string note = sampleDataNote();
    const bool makesample = std::string(program.name) == "makesample";
    return platform::versionLine(program.name, makesample ? note.c_str() : nullptr) + "\n";
}

TEST(ProgramOptions, HelpPrintsTheUsageOnStandardOutputAndEndsWithZero)
{
    for (const SProgram& program : kPrograms) {
        SCOPED_TRACE(program.name);
        // Alone, and after the words of a real command line.
        for (const std::vector<std::string>& args : {std::vector<std::string>{"--help"},
                                                     std::vector<std::string>{"in.raw", "64", "--help"}}) {
            TempFolder folder, home;
            const ProgramResult r = runWithoutDisplay(program, args, folder, home);
            EXPECT_EQ(r.exitCode, 0);
            EXPECT_EQ(r.out.rfind(program.usageStart, 0), 0u) << r.out;
            EXPECT_EQ(r.err, "");
            EXPECT_TRUE(isEmptyFolder(folder));
            EXPECT_TRUE(isEmptyFolder(home));
        }
    }
}

TEST(ProgramOptions, VersionNamesTheOneProjectVersion)
{
    // The version CMake's project gives: three numbers.
    const std::string version = platform::programVersion();
    ASSERT_EQ(std::count(version.begin(), version.end(), '.'), 2) << version;
    ASSERT_EQ(version.find_first_not_of("0123456789."), std::string::npos) << version;
    for (const SProgram& program : kPrograms) {
        SCOPED_TRACE(program.name);
        TempFolder folder, home;
        const ProgramResult r = runWithoutDisplay(program, {"--version"}, folder, home);
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_EQ(r.out, versionOf(program));
        EXPECT_EQ(r.err, "");
        EXPECT_TRUE(isEmptyFolder(folder));
        EXPECT_TRUE(isEmptyFolder(home));
    }
    EXPECT_EQ(versionOf(kPrograms[2]), "makesample " + version + " (sample data " +
                                           std::to_string(kSampleDataVersion) + ")\n");
}

// The framework tools keep their own options: the usage on standard error
// after the empty line every run starts with, exit code 1; the text is the
// one --help prints.
TEST(ProgramOptions, TheConsoleToolsKeepTheirHelpOptionsOnStandardError)
{
    for (const SProgram& program : kPrograms) {
        const std::string name = program.name;
        if (name != "rawpack" && name != "rawunpack") continue;
        TempFolder folder, home;
        const std::string usage = runWithoutDisplay(program, {"--help"}, folder, home).out;
        for (const char* option : {"/?", "/H", "/h", "-?", "-H"}) {
            SCOPED_TRACE(name + " " + option);
            const ProgramResult r = runWithoutDisplay(program, {option}, folder, home);
            EXPECT_EQ(r.exitCode, 1);
            EXPECT_EQ(r.out, "\n");
            EXPECT_EQ(r.err, usage);
        }
    }
}

// makesample and casklook take names only: an option they do not know, and
// a second name, get the usage on standard error and exit code 2, with
// nothing written (no sample, no window, no desktop registration).
TEST(ProgramOptions, NameOnlyProgramsRefuseOptionsAndExtraNames)
{
    const std::vector<std::vector<std::string>> commandLines = {
        {"-h"}, {"--bogus"}, {"/?"}, {"/H"}, {"-"}, {"one", "two"}, {"one", "-h"}};
    for (const SProgram& program : kPrograms) {
        const std::string name = program.name;
        if (name != "makesample" && name != "casklook") continue;
        TempFolder helpFolder, helpHome;
        const std::string usage = runWithoutDisplay(program, {"--help"}, helpFolder, helpHome).out;
        for (const std::vector<std::string>& args : commandLines) {
            SCOPED_TRACE(name + " " + args[0] + (args.size() > 1 ? " " + args[1] : ""));
            TempFolder folder, home;
            const ProgramResult r = runWithoutDisplay(program, args, folder, home);
            EXPECT_EQ(r.exitCode, 2);
            EXPECT_EQ(r.out, "");
            ASSERT_GE(r.err.size(), usage.size()) << r.err;
            EXPECT_EQ(r.err.substr(r.err.size() - usage.size()), usage) << r.err;
            EXPECT_TRUE(isEmptyFolder(folder));
            EXPECT_TRUE(isEmptyFolder(home));
        }
    }
}

// zavedit's --help names its options of a headless run.
TEST(ProgramOptions, ZaveditHelpNamesItsRunOptions)
{
    TempFolder folder, home;
    const ProgramResult r = runWithoutDisplay(kPrograms[0], {"--help"}, folder, home);
    EXPECT_NE(r.out.find("\n  /frames:N "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\n  /shot:FILE "), std::string::npos) << r.out;
}

// Its window says that the folder holds no data and how to make one (headless
// the box is echoed on standard error), before the engine starts: no internal
// error, no word of a CD. The hint follows as the last line.
TEST(ProgramOptions, ZaveditOutsideADataFolderSaysHowToMakeOne)
{
    TempFolder folder, lock;
    const ProgramResult r =
        inFolder({"SDL_VIDEODRIVER=dummy", "XDG_RUNTIME_DIR=" + lock.str(), PROGRAM_ZAVEDIT}, folder);
    EXPECT_EQ(r.exitCode, 1);
    const std::string box = "[zavedit] " + notADataFolderText(std::filesystem::canonical(folder.path()).string());
    EXPECT_EQ(r.err.rfind(box, 0), 0u) << r.err;
    EXPECT_NE(box.find("holds no zavedit data"), std::string::npos);
    EXPECT_NE(box.find("`makesample DIR` writes one"), std::string::npos);
    EXPECT_EQ(r.err.find("internal error"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("re-install"), std::string::npos) << r.err;
    const size_t hint = r.err.find(kNotADataFolderHint);
    ASSERT_NE(hint, std::string::npos) << r.err;
    EXPECT_EQ(r.err.substr(hint), std::string(kNotADataFolderHint) + "\n");
    EXPECT_EQ(r.out.find(kNotADataFolderHint), std::string::npos);
    EXPECT_TRUE(isEmptyFolder(folder));
}

}  // namespace
