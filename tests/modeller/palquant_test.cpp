// palquant as a process: TGAs made by ImageMagick and netpbm to a RAW of 256
// colours with its palette, the names it writes, and what it refuses.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/temp_folder.h"

namespace {

using test_support::TempFolder;

// The program runs in the scratch folder, so tests pass bare file names and find the results
// there.
test_support::ProgramResult pqRun(const std::vector<std::string>& args, const TempFolder& folder)
{
    return test_support::runProgram({PROGRAM_PALQUANT, args, folder.str(), ""});
}

// The command goes to sh as one string, so redirections and quotes in it work. Any exit code other
// than 0 gives false.
bool pqShell(const std::string& command, const TempFolder& folder)
{
    return test_support::runProgram({"/bin/sh", {"-c", command}, folder.str(), ""}).exitCode == 0;
}

bool pqHave(const char* tool) { return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0; }

// A plain PPM of the picture: colour index (x, y) of the table.
std::string pqPpm(int side, const std::vector<std::string>& colours, int (*index)(int, int))
{
    // Plain PPM lists pixels from the top row down, left to right. The index function must return
    // a number below colours.size(), since the lookup isn't checked.
    std::string text = "P3\n" + std::to_string(side) + " " + std::to_string(side) + "\n255\n";
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) text += colours[static_cast<size_t>(index(x, y))] + "\n";
    return text;
}

std::vector<int> pqBytes(const std::string& bytes)
{
    std::vector<int> values;
    // The cast to uint8_t keeps bytes from 128 up positive; where char is signed, 255 would
    // otherwise turn into -1.
    for (char c : bytes) values.push_back(static_cast<uint8_t>(c));
    return values;
}

int pqChecker(int x, int y) { return (x + y) % 2 == 0 ? 0 : 1; }
// The first row is 0 1 2 0 and the second 2 0 1 2. The rows differ, so a picture read upside down
// would be noticed.
int pqThree(int x, int y) { return (x + 2 * y) % 3; }

class PalquantProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Skipping in SetUp keeps the test's body from running, so a machine without the tools
        // reports a skip and not a failure.
        if (!pqHave("convert") || !pqHave("pamtotga")) GTEST_SKIP() << "ImageMagick or netpbm is not installed";
    }
    TempFolder folder;
};

TEST_F(PalquantProgram, CheckerboardEitherWayUpGivesTheSameRawAndPalette)
{
    folder.write("c.ppm", pqPpm(4, {"255 0 0", "0 0 255"}, pqChecker));
    // netpbm writes the standard bottom-up file, ImageMagick the top-down one.
    ASSERT_TRUE(pqShell("pamtotga -rgb -norle c.ppm > up.tga", folder));
    ASSERT_TRUE(pqShell("convert c.ppm -type TrueColor -orient TopLeft down.tga", folder));
    // 256 entries of three bytes. Entry 0 is blue (0, 0, 255), which sets act[2]; entry 1 is red
    // (255, 0, 0), which sets act[3]; the unused entries stay black.
    std::vector<int> act(768, 0);
    act[2] = 255;
    act[3] = 255;
    // Starts with 1 because the top left pixel is red, and red is entry 1. Both files must give
    // this order, so the RAW begins with the top row whichever way up the TGA is stored.
    const std::vector<int> raw = {1, 0, 1, 0, 0, 1, 0, 1, 1, 0, 1, 0, 0, 1, 0, 1};
    for (const char* name : {"up", "down"}) {
        SCOPED_TRACE(name);
        const auto result = pqRun({std::string(name) + ".tga"}, folder);
        ASSERT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(pqBytes(folder.read(std::string(name) + ".raw")), raw);
        EXPECT_EQ(pqBytes(folder.read(std::string(name) + ".act")), act);
    }
}

TEST_F(PalquantProgram, EntriesAreSortedByLuminance)
{
    folder.write("three.ppm", pqPpm(4, {"200 10 10", "10 200 10", "10 10 200"}, pqThree));
    ASSERT_TRUE(pqShell("convert three.ppm -type TrueColor -orient TopLeft three.tga", folder));
    const auto result = pqRun({"three.tga"}, folder);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const std::vector<int> act = pqBytes(folder.read("three.act"));
    ASSERT_EQ(act.size(), 768u);
    // Blue is darkest, then red, then green, although the picture's own table is red, green, blue.
    // The picture's indices 0, 1, 2 therefore become 1, 2, 0, and its first row 0 1 2 0 is written
    // as 1 2 0 1.
    EXPECT_EQ(std::vector<int>(act.begin(), act.begin() + 9), (std::vector<int>{10, 10, 200, 200, 10, 10, 10, 200, 10}));
    EXPECT_EQ(pqBytes(folder.read("three.raw")),
              (std::vector<int>{1, 2, 0, 1, 0, 1, 2, 0, 2, 0, 1, 2, 1, 2, 0, 1}));
}

TEST_F(PalquantProgram, ResultsLandBesideTheInputWithLowercaseExtensions)
{
    struct Case {
        const char* input;
        const char* raw;
        const char* act;
    };
    folder.write("c.ppm", pqPpm(4, {"255 0 0", "0 0 255"}, pqChecker));
    // The inputs cover a dot in the folder's name, two dots with an uppercase extension, and no
    // extension. Only the last extension of the file name is replaced; "plain" gets one added.
    for (const Case& c : {Case{"maps.v2/t.tga", "maps.v2/t.raw", "maps.v2/t.act"},
                          Case{"a.b.TGA", "a.b.raw", "a.b.act"}, Case{"plain", "plain.raw", "plain.act"}}) {
        SCOPED_TRACE(c.input);
        std::filesystem::create_directories(std::filesystem::path(folder.file(c.input)).parent_path());
        // The tga: prefix sets the format, because "plain" has no extension for convert to go by.
        ASSERT_TRUE(pqShell(std::string("convert c.ppm -type TrueColor tga:'") + c.input + "'", folder));
        const auto result = pqRun({c.input}, folder);
        ASSERT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(folder.read(c.raw).size(), 16u);
        EXPECT_EQ(folder.read(c.act).size(), 768u);
    }
    // Cutting "maps.v2/t.tga" at its first dot would put the palette here, outside the input's
    // folder.
    EXPECT_FALSE(std::filesystem::exists(folder.file("maps.act")));
    EXPECT_FALSE(std::filesystem::exists(folder.file("MAPS.ACT")));
}

TEST_F(PalquantProgram, RefusalsExitOneWithTheReason)
{
    folder.write("c.ppm", pqPpm(4, {"255 0 0", "0 0 255"}, pqChecker));
    ASSERT_TRUE(pqShell("convert c.ppm -type TrueColor -compress RLE packed.tga", folder));
    struct Case {
        std::vector<std::string> args;
        const char* says;
    };
    // Each case looks for one piece of text, so packed.tga appears twice: once for the image type
    // and once for the file's name in the message.
    for (const Case& c : {Case{{}, "usage: palquant file.tga"}, Case{{"a.tga", "b.tga"}, "usage: palquant file.tga"},
                          Case{{"packed.tga"}, "image type 10"}, Case{{"packed.tga"}, ": packed.tga"},
                          Case{{"missing.tga"}, "missing.tga"}}) {
        const auto result = pqRun(c.args, folder);
        EXPECT_EQ(result.exitCode, 1) << c.says;
        EXPECT_NE(result.err.find(c.says), std::string::npos) << result.err;
    }
    // A refused input must not leave a result behind.
    EXPECT_FALSE(std::filesystem::exists(folder.file("packed.raw")));
}

// A 32-bit TGA (the texture export writes one for a RAW with opacity) gives
// the RAW and palette of its colours: the alpha takes no part.
TEST_F(PalquantProgram, AlphaTakesNoPartInThePalette)
{
    folder.write("c.ppm", pqPpm(4, {"255 0 0", "0 0 255"}, pqChecker));
    ASSERT_TRUE(pqShell("convert c.ppm -type TrueColor -orient TopLeft flat.tga", folder));
    // The alpha grows with the column, 0, 1/4, 1/2 and 3/4 across the four pixels, so pixels of
    // one colour carry different alphas. If alpha counted, they would show up as separate colours.
    ASSERT_TRUE(pqShell("convert c.ppm -alpha on -channel A -fx 'i/4' -type TrueColorAlpha -orient TopLeft deep.tga",
                        folder));
    // Byte 16 of a TGA header is the number of bits per pixel. Without this check, a convert that
    // dropped the alpha would make both files alike and the comparison would prove nothing.
    ASSERT_EQ(folder.read("deep.tga")[16], 32);
    for (const char* name : {"flat", "deep"}) {
        const auto result = pqRun({std::string(name) + ".tga"}, folder);
        ASSERT_EQ(result.exitCode, 0) << name << " " << result.err;
        EXPECT_EQ(result.err, "");
    }
    EXPECT_EQ(folder.read("deep.raw"), folder.read("flat.raw"));
    EXPECT_EQ(folder.read("deep.act"), folder.read("flat.act"));
}

}  // namespace
