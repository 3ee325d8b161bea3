// rawpack run as a program: command lines, the bytes it writes, the file
// size checks, the batch loop with its prompts and the progress display.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "tool_test_util.h"
#include "tools/tool_files.h"

using namespace tool_test;

namespace {

// The text differs between the two modes in one word, the extension in the pbmfile line. The date
// and tag are taken from the tools' own functions, so the expected text isn't tied to one build.
std::string usage(const char* outputExtension)
{
    return std::string("Usage:  RAWPACK rawfile xSize[,ySize] [pbmfile]\n"
                       "        [/F] [/Q] [/Y]\n"
                       "\n"
                       "rawfile     Filespec of RAW file(s) to convert\n"
                       "xSize,ySize Dimensions of the image(s).  If the ySize is not specified,\n"
                       "            it will be determined from the size of the RAW using the xSize.\n"
                       "            No space is allowed after the comma.\n"
                       "/F          Multi-frame mode.  The default output extension changes\n"
                       "            to PBG.  The frames are assumed to be organized in one column.\n"
                       "            No empty space is allowed to the right of the column or under\n"
                       "            the last frame.  In multi-frame mode, the xSize and ySize now\n"
                       "            specify the size of one frame, and the ySize is not optional.\n"
                       "pbmfile     Name of ") +
           outputExtension +
           " file (or PBG file) to create\n"
           "/Q          Operate quietly/quickly.\n"
           "/Y          Automatically overwrite existing file(s)\n"
           "\n"
           "Compiled " +
           tools::toolBuildDate() + " using " + tools::kToolBuildTag + "\n";
}

// The input is what the program reads from standard input. With the default empty text a prompt
// would meet the end of input, which counts as escape, so a test that overwrites files passes
// answers or /Y.
ProgramResult rawpack(const std::vector<std::string>& args, const TempFolder& folder, const std::string& input = "")
{
    return runTool(PROGRAM_RAWPACK, args, folder, input);
}

TEST(RawPack, CommandLines)
{
    struct Case {
        std::vector<std::string> args;
        std::string out;
        std::string err;
        int exitCode;
    };
    const std::string pbm = usage("PBM");
    // Usage and missing-argument texts go to the error stream, while the complaint about a
    // parameter and the missing-file message go to standard output. /F before /? changes the
    // extension in the usage. The dimensions are checked before the file is looked for: a.raw
    // doesn't exist, yet it is the missing size that is reported. A name without an extension is
    // searched for as .RAW, a typed one is kept.
    const Case cases[] = {
        {{}, "\n", "No input file(s) specified.  (RAWPACK /? for help)\n", 1},
        {{"/?"}, "\n", pbm, 1},
        {{"-h"}, "\n", pbm, 1},
        {{"/F", "/?"}, "\n", usage("PBG"), 1},
        {{"a.raw", "/x"}, "\nBad parameter: \"/x\"\n\n", pbm, 1},
        {{"a.raw", "64", "b.pbm", "extra"}, "\nToo many parameters: \"extra\"\n\n", pbm, 1},
        {{"a.raw"}, "\n", "Image dimensions must be specified.  (RAWPACK /? for help)\n", 1},
        {{"a.raw", "64", "/f"}, "\n", "Image dimensions must be specified in multi-frame mode.  (RAWPACK /? for help)\n", 1},
        {{"a.raw", "64,64 "}, "\nBad parameter: \"64,64 \"\n\n", pbm, 1},
        {{"a.raw", "64,"}, "\nBad parameter: \"64,\"\n\n", pbm, 1},
        {{"a.raw", "0"}, "\nBad parameter: \"0\"\n\n", pbm, 1},
        {{"a.raw", "64,0"}, "\nBad parameter: \"64,0\"\n\n", pbm, 1},
        {{"a.raw", "64x"}, "\nBad parameter: \"64x\"\n\n", pbm, 1},
        // Spans keep x and length in 16 bits.
        {{"a.raw", "65536"}, "\nBad parameter: \"65536\"\n\n", pbm, 1},
        {{"a.raw", "64,65536"}, "\nBad parameter: \"64,65536\"\n\n", pbm, 1},
        {{"a.raw", "64,64"}, "\nNo files found matching \"a.raw\"\n", "", 1},
        {{"a", "64"}, "\nNo files found matching \"a.RAW\"\n", "", 1},
    };
    // The folder stays empty, so the well-formed command lines at the end of the table stop at the
    // search for files.
    TempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        const ProgramResult r = rawpack(c.args, folder);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.exitCode, c.exitCode);
    }
}

TEST(RawPack, WritesSpansByteForByte)
{
    TempFolder folder;
    // Row 0: a run of 5 at x = 2, then transparent; row 1: empty.
    std::string image(24, '\0');
    // Pixels 2 to 6 of row 0 get the values 10 to 14; zero stands for transparent, so none of them
    // may be 0.
    for (int i = 0; i < 5; ++i) image[static_cast<size_t>(2 + i)] = static_cast<char>(10 + i);
    folder.write("A.RAW", image);
    // The height is left out and follows from the size: 24 bytes / 12 = 2 rows.
    const ProgramResult r = rawpack({"a.raw", "12", "/q"}, folder);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.err, "");
    // The names in the line follow the file on disk, A.RAW, and not the a.raw that was typed.
    EXPECT_EQ(hideTimes(r.out), "\nA.RAW        :      52 bytes OK => A.PBM  (hh:mm:ss elapsed)\n");
    // A span is its x, its length and its pixels, filled up with zeros to a multiple of 4: 2 + 2 +
    // 8 = 12 bytes for five pixels.
    const std::string spans = le16(2) + le16(5) + std::string("\x0A\x0B\x0C\x0D\x0E\0\0\0", 8);
    // There is one offset more than there are rows, counted from the start of the spans. Row 0
    // runs from 0 to 12, and the empty row 1 starts and ends at 12. With a header of 28 bytes the
    // sum is 28 + 12 + 12 = 52, the size reported above.
    EXPECT_EQ(folder.read("A.PBM"), pbmHeader(12, 2) + le32(0) + le32(12) + le32(12) + spans);
}

TEST(RawPack, TransparentImageHasOffsetsOnly)
{
    TempFolder folder;
    folder.write("Z.RAW", std::string(12, '\0'));
    const ProgramResult r = rawpack({"z", "4,3", "/q"}, folder);
    EXPECT_EQ(r.exitCode, 0);
    // Three empty rows still need four offsets, all 0, and no span follows them.
    EXPECT_EQ(folder.read("Z.PBM"), pbmHeader(4, 3) + le32(0) + le32(0) + le32(0) + le32(0));
}

TEST(RawPack, SizeChecks)
{
    struct Case {
        std::vector<std::string> args;
        size_t size;
        std::string result;  // the text after the file-name prefix
        std::string output;  // the file written, empty for none
        std::string header;  // its first bytes
    };
    // Sizes can be worked out from a 28-byte header, an offset for each row and one more, and one
    // full span per row. 64 x 64 gives 28 + 65 * 4 + 64 * (4 + 64) = 4640. A 32 x 32 frame gives
    // 28 + 132 + 32 * 36 = 1312, and three of them with the 8-byte file header 3944. An empty file
    // is accepted in multi-frame mode as zero frames, though it would have no rows as a single
    // image.
    const Case cases[] = {
        {{"64"}, 4096, "   4640 bytes OK => A.PBM  (hh:mm:ss elapsed)\n", "A.PBM", pbmHeader(64, 64)},
        {{"64"}, 4000, "Cannot process file: Invalid file size for specified dimensions.\n", "", ""},
        {{"64,32"}, 4096, "Cannot process file: Invalid file size for specified dimensions.\n", "", ""},
        // Fewer bytes than one row would make an image without rows.
        {{"64"}, 40, "Cannot process file: Invalid file size for specified dimensions.\n", "", ""},
        {{"1"}, 65536, "Cannot process file: Image height must not exceed 65535.\n", "", ""},
        {{"32,32", "/F"}, 3072, "   3944 bytes OK => A.PBG  (hh:mm:ss elapsed)\n", "A.PBG",
         std::string("PBG\x1A", 4) + le32(3) + pbmHeader(32, 32)},
        {{"32,32", "/F"}, 3000, "Cannot process file: File size must be a multiple of frame size.\n", "", ""},
        {{"32,32", "/F"}, 0, "      8 bytes OK => A.PBG  (hh:mm:ss elapsed)\n", "A.PBG",
         std::string("PBG\x1A", 4) + le32(0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args) + " on " + std::to_string(c.size));
        TempFolder folder;
        // No byte is 0, so each row is a single span over its whole width, which keeps the
        // reported sizes easy to work out.
        folder.write("A.RAW", std::string(c.size, '\x05'));
        std::vector<std::string> args = {"A.RAW"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        args.push_back("/Q");
        const ProgramResult r = rawpack(args, folder);
        EXPECT_EQ(r.exitCode, 0);  // single-file mode ends with 0 whatever the file's result
        EXPECT_EQ(r.err, "");
        // The result starts after the name column, which is the same for all cases because the
        // file is called A.RAW in each.
        EXPECT_EQ(hideTimes(r.out), "\nA.RAW        : " + c.result);
        if (c.output.empty()) {
            // Both extensions are checked, since a refused file could have left an output of
            // either mode.
            EXPECT_FALSE(std::filesystem::exists(folder.file("A.PBM")));
            EXPECT_FALSE(std::filesystem::exists(folder.file("A.PBG")));
        } else {
            // The first bytes are compared here; the length of the whole file is covered by the
            // size in the message.
            EXPECT_EQ(folder.read(c.output).substr(0, c.header.size()), c.header);
        }
    }
}

TEST(RawPack, FolderBatchMatchesNamesWhateverTheirCase)
{
    TempFolder folder;
    // Two full rows of 64 pixels: 28 + 3 * 4 + 2 * 68 = 176 bytes. Q.RAW below is one transparent
    // row and comes to 28 + 2 * 4 = 36.
    folder.write("pics/xyzw1.raw", std::string(64 * 2, '\x07'));
    folder.write("pics/Q.RAW", std::string(64, '\0'));
    folder.write("pics/skip.txt", "not an image");
    // A directory whose name fits the pattern must be neither converted nor counted.
    std::filesystem::create_directories(folder.path() / "pics" / "sub.raw");
    // A folder with its trailing backslash stands for all RAW files in it and starts batch mode,
    // as the Searching line shows.
    const ProgramResult r = rawpack({"pics\\", "64", "/q"}, folder);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(hideTimes(r.out),
              "\nSearching pics\\*.RAW => *.PBM\n\n"
              "Q.RAW        :      36 bytes OK => Q.PBM  (hh:mm:ss elapsed)\n"
              "xyzw1.raw    :     176 bytes OK => xyzw1.pbm  (hh:mm:ss elapsed)\n"
              "\n2 files successfully converted.  hh:mm:ss total elapsed time.\n");
    // The outputs go to the working folder and not to pics, and their extension takes the case of
    // the input's: .RAW gives .PBM and .raw gives .pbm.
    EXPECT_TRUE(std::filesystem::exists(folder.file("Q.PBM")));
    EXPECT_TRUE(std::filesystem::exists(folder.file("xyzw1.pbm")));
}

TEST(RawPack, OutputPatternTakesMatchedCharacters)
{
    TempFolder folder;
    folder.write("XYZW1.RAW", std::string(64, '\x07'));
    // rawpack doesn't create folders for its output, so this one has to be there first.
    std::filesystem::create_directories(folder.path() / "out");
    // The pattern is laid over XYZW1: a replaces X, ? takes Y, c replaces Z and * takes the rest,
    // W1, which makes aYcW1. It has no extension, so .PBM is added. One row of 64 pixels comes to
    // 28 + 8 + 68 = 104 bytes.
    const ProgramResult r = rawpack({"*.raw", "64", "out\\a?c*", "/q"}, folder);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(hideTimes(r.out),
              "\nSearching *.raw => out\\a?c*.PBM\n\n"
              "XYZW1.RAW    :     104 bytes OK => out\\aYcW1.PBM  (hh:mm:ss elapsed)\n"
              "\n1 file successfully converted.  hh:mm:ss total elapsed time.\n");
    EXPECT_EQ(folder.read("out/aYcW1.PBM").size(), 104u);
}

// Two images whose outputs exist already, answered from standard input.
TEST(RawPack, OverwritePrompt)
{
    const std::string prompt = "Overwrite A.PBM? (Yes/No/All/ESC)  ";
    // This differs from the first prompt in one letter, so the length of the first serves for
    // erasing both.
    const std::string promptB = "Overwrite B.PBM? (Yes/No/All/ESC)  ";
    // One row of 32 pixels: 28 + 2 * 4 + 4 + 32 = 72 bytes.
    const std::string okA = "     72 bytes OK => A.PBM  (hh:mm:ss elapsed)\n";
    const std::string okB = "     72 bytes OK => B.PBM  (hh:mm:ss elapsed)\n";
    struct Case {
        const char* name;
        std::string input;
        std::vector<std::string> options;
        std::string body;
        int converted;
    };
    // In the first case n answers for A, z is passed over at B's prompt and y answers it. After
    // "all" B is written without a prompt. Escape ends the batch, so B isn't mentioned at all.
    const Case cases[] = {
        {"no, then yes (other keys ignored)", "nzy", {},
         "A.RAW        : " + prompt + erased(static_cast<int>(prompt.size())) + "Skipped.\n" + "B.RAW        : " + promptB + erased(static_cast<int>(prompt.size())) + okB, 1},
        {"all ends prompting", "a", {}, "A.RAW        : " + prompt + erased(static_cast<int>(prompt.size())) + okA + "B.RAW        : " + okB, 2},
        {"escape aborts", "\x1b", {}, "A.RAW        : " + prompt + erased(static_cast<int>(prompt.size())) + "Aborted.\n", 0},
        {"end of input counts as escape", "", {}, "A.RAW        : " + prompt + erased(static_cast<int>(prompt.size())) + "Aborted.\n", 0},
        {"/Y never asks", "", {"/Y"}, "A.RAW        : " + okA + "B.RAW        : " + okB, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        folder.write("A.RAW", std::string(32, '\x03'));
        folder.write("B.RAW", std::string(32, '\x03'));
        folder.write("A.PBM", "old");
        folder.write("B.PBM", "old");
        // The bare * gets the extension .RAW, so the .PBM files beside the images aren't taken as
        // inputs.
        std::vector<std::string> args = {"*", "32", "/Q"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const ProgramResult r = rawpack(args, folder, c.input);
        // Skipping and aborting don't count as failures: the exit code stays 0 even with nothing
        // converted.
        EXPECT_EQ(r.exitCode, 0);
        // The singular is for exactly one file; 0 takes the plural like 2.
        const std::string files = c.converted == 1 ? " file" : " files";
        EXPECT_EQ(hideTimes(r.out), "\nSearching *.RAW => *.PBM\n\n" + c.body + "\n" + std::to_string(c.converted) +
                                        files + " successfully converted.  hh:mm:ss total elapsed time.\n");
    }
}

TEST(RawPack, ProgressForThreeFrames)
{
    TempFolder folder;
    folder.write("A.RAW", std::string(3 * 16, '\x09'));
    const ProgramResult r = rawpack({"A", "4,4", "/F"}, folder);
    EXPECT_EQ(r.exitCode, 0);
    // The percentage is cut, not rounded: 1 of 3 gives 33 and 2 of 3 gives 66. Four backspaces go
    // back over the last four characters of "(  0%)", so the bracket and one space stay in place.
    // All six are erased before the result. The size is 8 + 3 * (28 + 20 + 4 * 8) = 248.
    EXPECT_EQ(hideTimes(r.out), "\nA.RAW        : (  0%)\b\b\b\b33%)\b\b\b\b66%)" + erased(6) +
                                    "    248 bytes OK => A.PBG  (hh:mm:ss elapsed)\n");
    // A.PBG exists from the first run, so /Y is needed to keep the overwrite prompt out of the
    // output.
    const ProgramResult quiet = rawpack({"A", "4,4", "/F", "/Q", "/Y"}, folder);
    EXPECT_EQ(hideTimes(quiet.out), "\nA.RAW        :     248 bytes OK => A.PBG  (hh:mm:ss elapsed)\n");
}

TEST(RawPack, MissingFolderForOutput)
{
    TempFolder folder;
    folder.write("A.RAW", std::string(16, '\x09'));
    const ProgramResult r = rawpack({"A", "4", "NOWHERE\\B", "/Q"}, folder);
    EXPECT_EQ(r.exitCode, 0);
    // The name is reported with the extension already added. There is no elapsed time in this
    // line, so the output is compared as it is, and the exit code is still 0.
    EXPECT_EQ(r.out, "\nA.RAW        : Can't create NOWHERE\\B.PBM.\n");
}

// Paths from the file system's root are names, not options; names the user
// types keep their case, and a derived extension follows the input's.
TEST(RawPack, AbsolutePathsAndTypedNames)
{
    struct Case {
        const char* name;
        std::vector<std::string> args;  // "@" stands for the scratch folder's absolute path
        const char* input;
        const char* written;  // the file name expected in the folder
    };
    // The derived extension is lower case for .raw and upper case for .RAW and .Raw. It is added
    // to a typed output name without an extension, while a typed one such as .Pbm is left alone.
    const Case cases[] = {
        {"absolute input", {"@/holes.raw", "4", "/Q"}, "holes.raw", "holes.pbm"},
        {"absolute input in upper case", {"@/Hx.RAW", "4", "/q"}, "Hx.RAW", "Hx.PBM"},
        {"mixed-case output", {"In.raw", "4", "Out1.Pbm", "/Q"}, "In.raw", "Out1.Pbm"},
        {"absolute output without extension", {"a.Raw", "4", "@/MixedOut", "/Q"}, "a.Raw", "MixedOut.PBM"},
        {"output without extension", {"in.raw", "4", "Result", "/Q"}, "in.raw", "Result.pbm"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        folder.write(c.input, std::string(16, '\x09'));
        std::vector<std::string> args;
        // The argument is copied, so the @ can be replaced without touching the const table.
        for (std::string arg : c.args) {
            // The scratch path starts with a slash, the same character that starts an option,
            // which is the point of these cases.
            if (arg[0] == '@') arg = folder.str() + arg.substr(1);
            args.push_back(arg);
        }
        const ProgramResult r = rawpack(args, folder);
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_EQ(r.err, "");
        EXPECT_NE(r.out.find(" OK => "), std::string::npos) << r.out;
        std::vector<std::string> names;
        // The folder is listed to get the names in the case they were really written in; asking
        // whether a file exists could succeed for another spelling on a file system that ignores
        // case.
        for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
            names.push_back(entry.path().filename().string());
        // directory_iterator gives no particular order, so both lists are sorted before they are
        // compared.
        std::sort(names.begin(), names.end());
        std::vector<std::string> expected = {c.input, c.written};
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(names, expected);
    }
}

}  // namespace
