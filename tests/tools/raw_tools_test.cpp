// rawweld, rawcut and maptiler as processes: their usage texts, messages and
// exit codes, and the files they write checked against ImageMagick's crops.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/joined_text.h"
#include "support/temp_folder.h"
#include "tools/peer_tools.h"

namespace {

using test_support::TempFolder;
using namespace tool_test;

// compare clamps the length to the end of text, so output shorter than start compares unequal and
// the test fails with a message instead of reading past the end.
bool startsWith(const std::string& text, const std::string& start) { return text.compare(0, start.size(), start) == 0; }

// ---- rawweld ----

TEST(Rawweld, PrintsItsUsageUnlessGivenTwoArguments)
{
    TempFolder folder;
    // No argument, one and three: the counts on both sides of the accepted two.
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{{}, {"A"}, {"A", "B", "C"}}) {
        const auto result = run(PROGRAM_RAWWELD, args, folder.str());
        EXPECT_EQ(result.exitCode, 0);
        EXPECT_TRUE(startsWith(result.out, "\nRAWWELD - Join multiple .RAW files into a single .RAW image\n"
                                           "Usage:    RAWWELD sourcePrefix output.raw\n\n"
                                           "          sourcePrefix    Common name of each .RAW frame\n"
                                           "          output.raw      Output .RAW file\n"))
            << result.out;
        // The version is searched for separately because the text after the compared beginning is
        // left open.
        EXPECT_NE(result.out.find("V1.0"), std::string::npos);
    }
    // The words given as arguments must not have been taken for an output name.
    EXPECT_TRUE(folderNames(folder.path()).empty());
}

TEST(Rawweld, JoinsTheFramesInByteOrderOfTheirNames)
{
    TempFolder folder;
    // The folder and the extensions are spelt otherwise than the prefix.
    writeBytes(folder.path() / "art" / "SKY1.raw", "one|");
    // In byte order '.' (0x2E) comes before '0' (0x30) and '1' before '2', so the order is SKY1,
    // SKY10, SKY2. Sorting by number would put SKY10 last and give "one|", the pattern, "ten|".
    writeBytes(folder.path() / "art" / "SKY10.RAW", "ten|");
    // patternBytes is called again with the same arguments for the expected text, so it has to
    // return the same bytes for the same size and seed.
    writeBytes(folder.path() / "art" / "SKY2.Raw", patternBytes(200000, 2));
    // This and the next two entries each miss one condition: the extension, the prefix, and being
    // a regular file. The directory SKY4.RAW matches by name alone, and trying to read it as a
    // frame would spoil the join.
    writeBytes(folder.path() / "art" / "SKY3.TGA", "not a frame");
    writeBytes(folder.path() / "art" / "CLOUD1.RAW", "not this prefix");
    std::filesystem::create_directory(folder.path() / "art" / "SKY4.RAW");
    // The output is given without an extension and is expected as ALL.RAW. It goes into the
    // working folder, not beside the frames in art.
    const auto result = run(PROGRAM_RAWWELD, {"ART\\SKY", "ALL"}, folder.str());
    EXPECT_EQ(result.exitCode, 0) << result.out;
    // Compared as a whole but printed short when it differs.
    const std::string joined = readBytes(folder.path() / "ALL.RAW");
    EXPECT_TRUE(joined == "one|ten|" + patternBytes(200000, 2)) << joined.size() << " " << joined.substr(0, 8);
}

TEST(Rawweld, LeavesItsOwnOutputOutOfTheInputs)
{
    TempFolder folder;
    writeBytes(folder.path() / "SKY1.RAW", "first|");
    writeBytes(folder.path() / "SKY2.RAW", "second");
    // The output matches the pattern and sorts between the inputs; an
    // earlier output of the same name is there already.
    writeBytes(folder.path() / "SKY15.raw", "an old joined file");
    // The names sort as SKY1.RAW, SKY15.raw, SKY2.RAW. If the output were read as a frame, its old
    // or half-written bytes would stand between "first|" and "second".
    const auto result = run(PROGRAM_RAWWELD, {"SKY", "SKY15.raw"}, folder.str());
    EXPECT_EQ(result.exitCode, 0) << result.out;
    EXPECT_EQ(readBytes(folder.path() / "SKY15.raw"), "first|second");
}

TEST(Rawweld, AbortsWithoutFramesOrWithoutAnOutput)
{
    TempFolder folder;
    writeBytes(folder.path() / "frames" / "F1.RAW", "x");
    struct Case {
        std::vector<std::string> args;
        std::string out;
    };
    // A prefix without a folder is reported with ".\" in front, one with a folder as typed. The
    // third case needs F1.RAW to exist: with no frame found the run would end at the first message
    // and not reach the opening of the output.
    const std::vector<Case> cases = {
        {{"NONE", "OUT"}, "Unable to locate any files matching .\\NONE*.raw\n\nRAWWELD - program aborted.\n\n"},
        {{"frames\\G", "OUT"}, "Unable to locate any files matching frames\\G*.raw\n\nRAWWELD - program aborted.\n\n"},
        {{"frames\\F", "missing\\OUT"}, "Unable to open output file for writing.\n\nRAWWELD - program aborted.\n\n"},
    };
    for (const Case& c : cases) {
        const auto result = run(PROGRAM_RAWWELD, c.args, folder.str());
        EXPECT_EQ(result.exitCode, 255);
        EXPECT_EQ(result.out, c.out);
    }
    // The names of the top folder are enough here, since OUT would have been created there; frames
    // is the folder made above.
    EXPECT_EQ(folderNames(folder.path()), std::vector<std::string>{"frames"});
}

// ---- rawcut ----

TEST(Rawcut, PrintsItsUsageUnlessGivenThreeArguments)
{
    TempFolder folder;
    // None, two and four arguments, around the accepted three.
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{{}, {"A", "1,1"}, {"A", "1,1", "B", "C"}}) {
        const auto result = run(PROGRAM_RAWCUT, args, folder.str());
        EXPECT_EQ(result.exitCode, 0);
        EXPECT_TRUE(startsWith(result.out, "\nRAWCUT - Slice .RAW image into individual frames\n"
                                           "Usage:    RAWCUT source.raw frameWidth,frameHeight destPrefix\n\n"
                                           "          source.raw      Source 8-bit .RAW file image\n"
                                           "          frameWidth      Width of each frame in image\n"
                                           "          frameHeight     Height of each frame in image\n"
                                           "          destPrefix      Prefix of output frame files\n\n"))
            << result.out;
        EXPECT_NE(result.out.find("V1.0"), std::string::npos);
    }
}

TEST(Rawcut, CutsFramesEqualToImageMagicksCrop)
{
    TempFolder folder;
    // 32 * 96 is 3072 bytes, a column of three 32 x 32 frames of 1024 bytes.
    const std::string image = patternBytes(32 * 96, 7);
    writeBytes(folder.path() / "STRIP.RAW", image);
    // The folder has to exist beforehand, because rawcut reports an output it can't open when the
    // folder is missing, as the last case of the next test shows.
    std::filesystem::create_directory(folder.path() / "out");
    const auto result = run(PROGRAM_RAWCUT, {"STRIP.RAW", "32,32", "out\\F"}, folder.str());
    ASSERT_EQ(result.exitCode, 0) << result.out;
    // The frames are numbered from 0 with three digits, and nothing else may be in the folder.
    EXPECT_EQ(folderNames(folder.path() / "out"), (std::vector<std::string>{"F000.raw", "F001.raw", "F002.raw"}));

    // A gray: file has no header, so the size and depth must be given for reading. +repage drops
    // the offset each crop keeps from the full image, and %d numbers the crops from 0 as rawcut
    // numbers its frames.
    const auto crop = run(kConvert, {"-size", "32x96", "-depth", "8", "gray:STRIP.RAW", "-crop", "32x32", "+repage",
                                     "-depth", "8", "gray:crop_%d.gray"},
                          folder.str());
    ASSERT_EQ(crop.exitCode, 0) << crop.err;
    for (int i = 0; i < 3; ++i) {
        // The fixed "F00" works for one-digit numbers, which is enough for three frames.
        const std::string frame = readBytes(folder.path() / "out" / ("F00" + std::to_string(i) + ".raw"));
        EXPECT_EQ(frame.size(), 1024u);
        EXPECT_TRUE(frame == readBytes(folder.path() / ("crop_" + std::to_string(i) + ".gray"))) << i;
    }
}

TEST(Rawcut, RefusesBadFrameSizesAndSources)
{
    TempFolder folder;
    // 3072 bytes hold three frames of 32 x 32, so the cases below fail for the reason they name
    // and not for the file's length.
    writeBytes(folder.path() / "A.RAW", std::string(3072, 'a'));
    const std::string closing = "\n\nRAWCUT - program aborted.\n\n";
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    // -32,-32 has the positive product 1024, which divides 3072, so both numbers must be checked
    // before they are multiplied. 32,33 makes 1056 bytes a frame: two fit and 960 bytes are left
    // over. The last case passes both size checks and gets as far as the first output file.
    const std::vector<Case> cases = {
        {{"NONE.RAW", "32,32", "F"}, "Unable to open source file - file not found."},
        {{"A.RAW", "0,32", "F"}, "Invalid frame size."},
        {{"A.RAW", "32,0", "F"}, "Invalid frame size."},
        {{"A.RAW", "-32,-32", "F"}, "Invalid frame size."},
        {{"A.RAW", "32", "F"}, "Invalid frame size."},
        {{"A.RAW", "wide,high", "F"}, "Invalid frame size."},
        {{"A.RAW", "32,33", "F"}, "Source file must be an even multiple of frame size!"},
        {{"A.RAW", "32,32", "missing\\F"}, "Unable to open output file for writing."},
    };
    for (const Case& c : cases) {
        const auto result = run(PROGRAM_RAWCUT, c.args, folder.str());
        EXPECT_EQ(result.exitCode, 255) << c.message;
        EXPECT_EQ(result.out, c.message + closing);
    }
    // A refused run leaves no frame behind, not even an empty one.
    EXPECT_EQ(folderNames(folder.path()), std::vector<std::string>{"A.RAW"});
}

// ---- maptiler ----

TEST(Maptiler, PrintsItsUsageForAWrongArgumentCount)
{
    TempFolder folder;
    // None, three and six arguments; four and five are accepted, the fifth being the pad value.
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{}, {"A", "1", "B"}, {"A", "1", "B", "2", "3", "4"}}) {
        const auto result = run(PROGRAM_MAPTILER, args, folder.str());
        EXPECT_EQ(result.exitCode, 0);
        EXPECT_EQ(result.out, "\nUSAGE: maptiler source.raw sourceX destPrefix tileSize [padValue]\n"
                              "      (maptiler foomap.raw 2500 map1 256 0)\n\n"
                              "BUILD: 03//17//98 10:00PM CST\n\n");
    }
}

TEST(Maptiler, CutsTilesEqualToImageMagicksCropAndExtent)
{
    TempFolder folder;
    // 2500 / 256 is 9 with 196 left over, so the map needs 10 columns and 10 rows of tiles, the
    // last of each partly filled.
    writeBytes(folder.path() / "MAP.RAW", patternBytes(2500 * 2500, 11));
    struct Case {
        std::vector<std::string> args;
        std::string gray;
    };
    // Without a pad value the tiles are filled with 0. The value 300 is cut to a byte, 300 - 256 =
    // 44, so ImageMagick is given gray 44 for the comparison. The source is found with and without
    // its extension.
    const std::vector<Case> cases = {
        {{"MAP", "2500", "zero\\T", "256"}, "gray(0)"},
        {{"MAP.RAW", "2500", "pad\\T", "256", "300"}, "gray(44)"},
    };
    for (const Case& c : cases) {
        // Both folders are made in both rounds; create_directory on an existing folder returns
        // false without an error.
        std::filesystem::create_directory(folder.path() / "zero");
        std::filesystem::create_directory(folder.path() / "pad");
        const auto result = run(PROGRAM_MAPTILER, c.args, folder.str());
        ASSERT_EQ(result.exitCode, 0) << result.out;
        // The message quotes the source as typed, so the first case shows MAP without an
        // extension.
        EXPECT_EQ(result.out, "\n[" + c.args[0] + "] maptiler successfully completed.\n\n");
        // The part before the backslash, "zero" from "zero\T", is the folder the tiles are read
        // from.
        const std::string folderName = c.args[2].substr(0, c.args[2].find('\\'));
        EXPECT_EQ(folderNames(folder.path() / folderName).size(), 100u);

        // The crop cuts narrower pieces at the right and lower borders, and -extent fills them up
        // to 256 x 256 with the background colour. The second round overwrites the im_ files of
        // the first.
        const auto crop = run(kConvert, {"-size", "2500x2500", "-depth", "8", "gray:MAP.RAW", "-crop", "256x256",
                                         "-background", c.gray, "-extent", "256x256", "-depth", "8", "gray:im_%d.gray"},
                              folder.str());
        ASSERT_EQ(crop.exitCode, 0) << crop.err;
        // maptiler numbers its tiles from 1 and ImageMagick from 0, so T1 belongs to im_0 and T100
        // to im_99.
        for (int i = 1; i <= 100; ++i) {
            const std::string tile = readBytes(folder.path() / folderName / test_support::numbered("T", i, ".raw"));
            ASSERT_EQ(tile.size(), 256u * 256u) << i;
            ASSERT_TRUE(tile == readBytes(folder.path() / ("im_" + std::to_string(i - 1) + ".gray"))) << c.gray << " " << i;
        }
        // Tile 10: 196 map bytes and 60 pad bytes in each row; tile 100: 196
        // map rows and 60 pad rows.
        const char pad = c.gray == "gray(44)" ? 44 : 0;
        // Tile 10 ends the first row of tiles. Its first line is looked at: 2500 - 9 * 256 = 196
        // map bytes, then 60 of padding.
        const std::string tile10 = readBytes(folder.path() / folderName / "T10.raw");
        EXPECT_EQ(tile10.substr(196, 60), std::string(60, pad));
        const std::string tile100 = readBytes(folder.path() / folderName / "T100.raw");
        // The map part of tile 100 ends after 196 lines, at byte 50176; the remaining 15360 bytes
        // are all padding.
        EXPECT_EQ(tile100.substr(196 * 256), std::string(60 * 256, pad));
    }
}

TEST(Maptiler, EndsWithCodeOneOnEveryError)
{
    TempFolder folder;
    // 100 bytes make a 10 x 10 map, so a width of 10 is valid and a width of 30 leaves 10 bytes
    // over.
    writeBytes(folder.path() / "M.RAW", std::string(100, 'm'));
    struct Case {
        std::vector<std::string> args;
        std::string out;
    };
    // The source is quoted as typed, but the output with the number and extension of the first
    // tile. The word "size" is refused with the same message as 0.
    const std::vector<Case> cases = {
        {{"NONE", "10", "T", "4"}, "\nERROR: unable to open source file NONE.\n\n"},
        {{"M", "30", "T", "4"}, "\nERROR: file dimensions invalid; must be multiple of 30.\n\n"},
        {{"M", "10", "missing\\T", "4"}, "\nERROR: unable to open output file missing\\T1.raw.\n\n"},
        {{"M", "0", "T", "4"}, "\nERROR: sourceX and tileSize must be positive numbers.\n\n"},
        {{"M", "10", "T", "0"}, "\nERROR: sourceX and tileSize must be positive numbers.\n\n"},
        {{"M", "10", "T", "size"}, "\nERROR: sourceX and tileSize must be positive numbers.\n\n"},
    };
    for (const Case& c : cases) {
        const auto result = run(PROGRAM_MAPTILER, c.args, folder.str());
        // maptiler ends with 1 where rawweld and rawcut end with 255, so a script can't test all
        // three for one value.
        EXPECT_EQ(result.exitCode, 1) << c.out;
        EXPECT_EQ(result.out, c.out);
    }
    EXPECT_EQ(folderNames(folder.path()), std::vector<std::string>{"M.RAW"});
}

TEST(Maptiler, PadsASmallMapIntoOneTile)
{
    TempFolder folder;
    writeBytes(folder.path() / "S.RAW", "abcdef");
    // Six bytes at a width of 3 are two rows. A tile of 4 adds one pad byte to both and two whole
    // pad rows, and -1 is stored as the byte 0xFF.
    const auto result = run(PROGRAM_MAPTILER, {"S.RAW", "3", "T", "4", "-1"}, folder.str());
    ASSERT_EQ(result.exitCode, 0) << result.out;
    // The literal is split after \xFF because d, e and f are hex digits too and would otherwise be
    // read as part of the escape.
    EXPECT_EQ(readBytes(folder.path() / "T1.raw"), "abc\xFF" "def\xFF" + std::string(8, '\xFF'));
}

}  // namespace
