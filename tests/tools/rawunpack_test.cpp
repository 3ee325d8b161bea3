// rawunpack run as a program: command lines, round trips through rawpack,
// damaged packed bitmaps, frame groups and the status and progress display.
#include <gtest/gtest.h>

#include <filesystem>

#include "tool_test_util.h"
#include "tools/tool_files.h"

using namespace tool_test;

namespace {

// Both parts of the last line come from the tool library itself, so the expected text follows the
// build's own date and tag instead of a fixed copy.
std::string rawunpackUsage()
{
    return std::string("Usage:  RAWUNPACK pbmfile [rawfile] [/F] [/Q] [/Y]\n"
                       "\n"
                       "pbmfile     Filespec of PBM/PBG file(s) to convert\n"
                       "rawfile     Name of RAW file to create\n"
                       "/Q          Operate quietly/quickly.\n"
                       "/Y          Automatically overwrite existing file(s)\n"
                       "\n"
                       "Compiled ") +
           tools::toolBuildDate() + " using " + tools::kToolBuildTag + "\n";
}

ProgramResult rawunpack(const std::vector<std::string>& args, const TempFolder& folder)
{
    return runTool(PROGRAM_RAWUNPACK, args, folder);
}
ProgramResult runRawpack(const std::vector<std::string>& args, const TempFolder& folder)
{
    return runTool(PROGRAM_RAWPACK, args, folder);
}

TEST(RawUnpack, CommandLines)
{
    struct Case {
        std::vector<std::string> args;
        std::string out;
        std::string err;
        int exitCode;
    };
    // Every row exits with 1, even the plain request for help. The usage goes to the error stream,
    // while the blank line and the complaint about a parameter go to standard output. A name
    // without an extension gets ".PBM" appended as typed, so "64,64 " keeps its trailing blank and
    // is looked for as "64,64 .PBM".
    const Case cases[] = {
        {{}, "\n", "No input file(s) specified.  (RAWUNPACK /? for help)\n", 1},
        {{"/?"}, "\n", rawunpackUsage(), 1},
        {{"/x"}, "\nBad parameter: \"/x\"\n\n", rawunpackUsage(), 1},
        // The usage shows /F, but the tool has no such option.
        {{"a.pbm", "/f"}, "\nBad parameter: \"/f\"\n\n", rawunpackUsage(), 1},
        {{"a.pbm", "b.raw", "c"}, "\nToo many parameters: \"c\"\n\n", rawunpackUsage(), 1},
        {{"a"}, "\nNo files found matching \"a.PBM\"\n", "", 1},
        {{"64,64 "}, "\nNo files found matching \"64,64 .PBM\"\n", "", 1},
    };
    TempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        const ProgramResult r = rawunpack(c.args, folder);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.exitCode, c.exitCode);
    }
}

TEST(RawUnpack, RoundTripsGiveTheRawBack)
{
    struct Case {
        std::vector<std::string> packArgs;
        std::string image;
        std::string packed;
    };
    // The first row gives only a width, so the height of 23 has to follow from the file size: 851
    // bytes / 37. The second cuts 30 rows into three frames of 20x10 and gets the group extension
    // because of /F. The third is a single frame of nothing but zero bytes.
    const Case cases[] = {
        {{"A.RAW", "37", "/Q"}, sampleImage(37, 23), "A.PBM"},
        {{"A.RAW", "20,10", "/F", "/Q"}, sampleImage(20, 30, 3), "A.PBG"},
        {{"A.RAW", "9,4", "/F", "/Q"}, std::string(9 * 4, '\0'), "A.PBG"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.packArgs));
        TempFolder folder;
        folder.write("A.RAW", c.image);
        ASSERT_EQ(runRawpack(c.packArgs, folder).exitCode, 0);
        // The output name "B" has no extension and becomes B.RAW, which keeps the result apart
        // from the A.RAW it is compared with.
        const ProgramResult r = rawunpack({c.packed, "B", "/Q"}, folder);
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(folder.read("B.RAW"), c.image);
    }
}

TEST(RawUnpack, StatusAndProgressOfAGroup)
{
    TempFolder folder;
    // Twelve rows of 4 cut into 4x4 frames make 3 frames and 48 bytes, the numbers the status text
    // shows below.
    folder.write("X.RAW", sampleImage(4, 12));
    ASSERT_EQ(runRawpack({"X", "4,4", "/F", "/Q"}, folder).exitCode, 0);
    // The lower-case name shows that the tool prints the name as it stands on disk and gives the
    // output an extension in the same case, x.raw.
    std::filesystem::rename(folder.file("X.PBG"), folder.file("x.pbg"));
    // With the source gone, the x.raw read at the end can only come from this run.
    std::filesystem::remove(folder.file("X.RAW"));
    const ProgramResult r = rawunpack({"x.pbg"}, folder);
    EXPECT_EQ(r.exitCode, 0);
    // "Loading..." turns into "Loaded..." by rewriting from the first
    // differing character, then the status line ends under the file name.
    EXPECT_EQ(hideTimes(r.out), "\nx.pbg        : Loading...\b\b\b\b\b\bed...4x4 x 3 frames\n" + std::string(15, ' ') +
                                    "(  0%)\b\b\b\b33%)\b\b\b\b66%)" + erased(6) +
                                    "     48 bytes OK => x.raw  (hh:mm:ss elapsed)\n");
    EXPECT_EQ(folder.read("x.raw"), sampleImage(4, 12));
}

TEST(RawUnpack, QuietShowsNoStatus)
{
    TempFolder folder;
    folder.write("A.RAW", sampleImage(3, 2));
    ASSERT_EQ(runRawpack({"A", "3", "/Q"}, folder).exitCode, 0);
    // The unpacked file takes the name A.RAW again, so the source is removed first and the run,
    // which has no /Y, meets no existing file.
    std::filesystem::remove(folder.file("A.RAW"));
    const ProgramResult r = rawunpack({"A", "/Q"}, folder);
    // With /Q the loading text, the frame size and the percentages are all gone, but the closing
    // line with its byte count (3 x 2 = 6) stays.
    EXPECT_EQ(hideTimes(r.out), "\nA.PBM        :       6 bytes OK => A.RAW  (hh:mm:ss elapsed)\n");
}

// A damaged file ends the whole run with the reader's text; the file after
// it is not touched.
TEST(RawUnpack, DamagedFilesEndTheRun)
{
    // A 2x1 bitmap: the row table holds one offset more than there are rows, here 0 and 8, and the
    // row's data fills those 8 bytes with two 16-bit words, two pixels and two zero bytes. The
    // damaged variants below each change or cut one part of it.
    const std::string sound = pbmHeader(2, 1) + le32(0) + le32(8) + le16(0) + le16(2) + std::string("\x01\x02\0\0", 4);
    std::string badMagic = sound;
    badMagic[2] = 'X';
    std::string badRight = sound;
    badRight.replace(20, 4, le32(2));
    // One row needs two offsets; the file stops after the first.
    const std::string shortTable = pbmHeader(2, 1) + le32(0);
    // Two rows need three offsets, and the last one steps back from 8 to 4.
    const std::string falling = pbmHeader(2, 2) + le32(0) + le32(8) + le32(4) + le16(0) + le16(2) + "\x01\x02\0\0";
    struct Case {
        const char* name;
        std::string bytes;
        const char* extension;
        const char* message;
    };
    // Files that end too early give the IO error, and files with wrong values give the corrupt
    // data error. A group is its four magic bytes and a 32-bit frame count, followed by whole
    // bitmaps. That is why the last row, with a good group header, reports PBM: the check that
    // fails is the one of its second frame.
    const Case cases[] = {
        {"bad magic", badMagic, "PBM", "Corrupt data detected reading PBM."},
        {"word 20 is not width - 1", badRight, "PBM", "Corrupt data detected reading PBM."},
        {"short row table", shortTable, "PBM", "IO error reading PBM (possibly corrupt file)."},
        {"falling offsets", falling, "PBM", "Corrupt data detected reading PBM."},
        {"short header", sound.substr(0, 20), "PBM", "IO error reading PBM (possibly corrupt file)."},
        {"group of no frames", std::string("PBG\x1A", 4) + le32(0), "PBG", "Corrupt data detected reading PBG."},
        {"short group header", std::string("PBG\x1A", 4), "PBG", "IO error reading PBG (possibly corrupt file)."},
        {"group with a bad frame", std::string("PBG\x1A", 4) + le32(2) + sound + badMagic, "PBG",
         "Corrupt data detected reading PBM."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        folder.write(std::string("A.") + c.extension, c.bytes);
        folder.write(std::string("B.") + c.extension, std::string("PBG\x1A", 4) + le32(1) + sound);
        // In the PBM cases this replaces the group just written under the same name, so B is a
        // sound file of the kind searched for. In the PBG cases the pattern does not match it.
        folder.write("B.PBM", sound);
        const ProgramResult r = rawunpack({std::string("*.") + c.extension, "/Q"}, folder);
        EXPECT_EQ(r.exitCode, 1);
        // The message ends its line, before the shell's prompt.
        EXPECT_EQ(r.err, std::string(c.message) + "\n");
        // The output stops right after the status column of A, with no line for B and no total.
        EXPECT_EQ(r.out, std::string("\nSearching *.") + c.extension + " => *.RAW\n\nA." + c.extension +
                             "        : ");
        EXPECT_FALSE(std::filesystem::exists(folder.file("B.RAW")));
    }
}

TEST(RawUnpack, MixedFrameSizesFailOnlyThatFile)
{
    TempFolder folder;
    // One pixel against two: the frames differ in width, though each is a sound bitmap by itself.
    const std::string one = pbmHeader(1, 1) + le32(0) + le32(8) + le16(0) + le16(1) + std::string("\x05\0\0\0", 4);
    const std::string two = pbmHeader(2, 1) + le32(0) + le32(8) + le16(0) + le16(2) + std::string("\x06\x07\0\0", 4);
    folder.write("A.PBG", std::string("PBG\x1A", 4) + le32(2) + one + two);
    folder.write("B.PBG", std::string("PBG\x1A", 4) + le32(2) + two + two);
    const ProgramResult r = rawunpack({"*.pbg"}, folder);
    // Unlike damaged data, a mix of sizes is reported on the status line, the run goes on to B,
    // and it still ends with 0.
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.err, "");
    // The ten characters of "Loading..." are wiped before the message takes their place. B has two
    // frames, so its progress shows 0 and 50 percent, and the total counts B alone.
    EXPECT_EQ(hideTimes(r.out), "\nSearching *.pbg => *.RAW\n\n"
                                "A.PBG        : Loading..." + erased(10) + "All images are not the same size.\n"
                                "B.PBG        : Loading...\b\b\b\b\b\bed...2x1 x 2 frames\n" + std::string(15, ' ') +
                                "(  0%)\b\b\b\b50%)" + erased(6) + "      4 bytes OK => B.RAW  (hh:mm:ss elapsed)\n"
                                "\n1 file successfully converted.  hh:mm:ss total elapsed time.\n");
    EXPECT_EQ(folder.read("B.RAW"), "\x06\x07\x06\x07");
}

}  // namespace
