// rawsmooth run as a program: command lines, the edges it finds for the
// outlines of small frames (read back by the engine's edge-list reader), and
// the limits of its span table.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "foundation/errors/vrk_exception.h"
#include "render/pipeline/edge_list.h"
#include "tool_test_util.h"
#include "tools/tool_files.h"

using namespace tool_test;

namespace {

// The usage has a fixed layout with the build date and time in it. Both are asked from the tools
// at run time, so the expected text follows the build.
std::string usage()
{
    std::string text = std::string("\nRAWSMOOTH   8-bit RAW   Build date: ") + tools::toolBuildDate() + " " +
                       tools::toolBuildTime() + "\n\nUsage: rawsmooth file(s) frameWidth\n";
    // These are the arguments after frameWidth, in the order the command line takes them; the
    // limits in the edge cases below depend on that order.
    for (const char* line : {"frameHeight", "vertMaxTopHorizGap", "vertMaxBottomHorizGap", "vertMaxBottomEdgeLength",
                             "horzMaxTopHorizGap", "horzMaxBottomHorizGap", "horzMaxBottomEdgeLength",
                             "<transparentIndex>"})
        text += std::string(21, ' ') + line + "\n";
    return text + "\n  Creates antialiasing information for a .RAW file.\n\n"
                  "  (Default gap/edge length values used to be 40 40 40 40 40 40.)\n";
}

ProgramResult rawsmooth(const std::vector<std::string>& args, const TempFolder& folder)
{
    return runTool(PROGRAM_RAWSMOOTH, args, folder);
}

// Rows of '.' (transparent, 0) and '#' (opaque, 1) as RAW bytes.
std::string frame(std::initializer_list<const char*> rows)
{
    // The rows are joined without a mark between them, so they must be equally long and the width
    // has to be given to rawsmooth separately.
    std::string bytes;
    for (const char* row : rows)
        for (const char* p = row; *p; ++p) bytes += *p == '#' ? '\x01' : '\0';
    return bytes;
}

// Reads an .AAI with the engine's reader; the file holds nothing more.
std::vector<SEdgeList> readEdgeFile(const std::string& path)
{
    FILE* file = std::fopen(path.c_str(), "rb");
    // A missing file gives an empty result, which the callers notice through the number of lists
    // they expect.
    if (!file) return {};
    uint8_t head[4] = {};
    const bool gotCount = std::fread(head, 1, 4, file) == 4;
    // The count is the first four bytes, lowest byte first.
    const int32_t count = static_cast<int32_t>(head[0] | head[1] << 8 | head[2] << 16 | head[3] << 24);
    // The count was read just to size the vector. The engine's reader takes the file from its
    // beginning, count included, so the position has to go back.
    std::rewind(file);
    // A short file or a count that isn't positive gives no lists instead of a huge allocation from
    // a negative number.
    std::vector<SEdgeList> lists(gotCount && count > 0 ? static_cast<size_t>(count) : 0);
    // The exception is turned into a test failure here so that the file is still closed below.
    try {
        readEdgeLists(file, path.c_str(), lists.data(), count);
    } catch (const VRK_BasicException& e) {
        ADD_FAILURE() << e.getMessage();
    }
    EXPECT_EQ(std::fgetc(file), EOF) << "bytes after the last edge list";
    std::fclose(file);
    return lists;
}

// A plain copy of an edge as ints, with the comparison that lets whole vectors be checked with
// EXPECT_EQ.
struct Edge {
    int x0, y0, x1, y1, side;
    bool operator==(const Edge&) const = default;
};
// googletest finds this function by the namespace of Edge, so it has to stay beside the type;
// without it a failure would print raw bytes.
void PrintTo(const Edge& e, std::ostream* os)
{
    *os << "(" << e.x0 << "," << e.y0 << ")-(" << e.x1 << "," << e.y1 << ")/" << e.side;
}

// The order of the list is kept, so the tests fix the order in which edges are written as well as
// their values.
std::vector<Edge> edgesOf(const SEdgeList& list)
{
    std::vector<Edge> edges;
    for (const SAAEdge& e : list.edges) edges.push_back({e.x0, e.y0, e.x1, e.y1, e.side});
    return edges;
}

TEST(RawSmooth, CommandLines)
{
    struct Case {
        std::vector<std::string> args;
        std::string out;
        int exitCode;
    };
    const std::string none = "\nNo matching .RAW files found.\n";
    // Nine arguments are required and the tenth is the transparent index; an eleventh is ignored.
    // Unlike rawpack, "64,64 " passes as a width and the run gets as far as the file search. A
    // name of nine characters is refused and one of eight accepted. Bad sizes, names, limits and
    // indexes are reported although the folder is empty, so they are checked before the search.
    const Case cases[] = {
        {{}, usage(), 1},
        {{"/?"}, usage(), 1},
        {{"/X"}, usage(), 1},
        {{"A", "4", "4"}, usage(), 1},
        {{"A", "4", "4", "0", "0", "0", "0", "0", "0", "0", "extra"}, none, 1},
        {{"A", "64,64 ", "4", "0", "0", "0", "0", "0", "0"}, none, 1},
        {{"A", "32", "/F", "0", "0", "0", "0", "0", "0"}, "\nInvalid frame size.\n", 1},
        {{"A", "0", "4", "0", "0", "0", "0", "0", "0"}, "\nInvalid frame size.\n", 1},
        {{"A", "4", "x", "0", "0", "0", "0", "0", "0"}, "\nInvalid frame size.\n", 1},
        // Edges keep y in 15 bits.
        {{"A", "4", "16384", "0", "0", "0", "0", "0", "0"}, "\nInvalid frame size.\n", 1},
        {{"A", "16384", "4", "0", "0", "0", "0", "0", "0"}, "\nInvalid frame size.\n", 1},
        {{"ABCDEFGHI", "4", "4", "0", "0", "0", "0", "0", "0"}, "\nInvalid file name.\n", 1},
        {{"ABCDEFGH", "4", "4", "0", "0", "0", "0", "0", "0"}, none, 1},
        {{"A", "4", "4", "0", "0", "-1", "0", "0", "0"}, "\nInvalid gap/edge length value.\n", 1},
        {{"A", "4", "4", "0", "0", "0", "0", "0", "0", "256"},
         "\nTransparent color index must be in the range 0..255.\n", 1},
        {{"A", "4", "4", "0", "0", "0", "0", "0", "0", "x"},
         "\nTransparent color index must be in the range 0..255.\n", 1},
    };
    TempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        const ProgramResult r = rawsmooth(c.args, folder);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.exitCode, c.exitCode);
    }
}

TEST(RawSmooth, EdgesOfOutlines)
{
    struct Case {
        const char* name;
        int width;
        std::string image;
        std::vector<std::string> limits;  // vertical three, then horizontal three
        std::vector<Edge> edges;
    };
    const std::vector<std::string> wide(6, "40");
    const std::vector<std::string> zero(6, "0");
    // In the cases on rows, side is 0 where the outline widens downwards and 1 where it narrows,
    // for left and right ends alike. Starts at 9, 6, 3 and 0 give the edges (9,0)-(6,1),
    // (6,1)-(3,2) and (3,2)-(0,3). The sixth limit stops narrowing steps: a step of 3 columns
    // passes at 4 and not at 3. The widening step is found even with all limits at 0. In
    // "##...##." the gap is columns 2 to 4, bridged from 1 to 5 when the fourth limit is at least
    // 3.
    const Case cases[] = {
        {"no transparent pixel", 6, std::string(24, '\x03'), wide, {}},
        {"no opaque pixel", 6, std::string(24, '\0'), wide, {}},
        {"a square in the middle", 8,
         frame({"........", "........", "..####..", "..####..", "..####..", "..####..", "........", "........"}),
         wide, {}},
        {"rows starting 3 further left", 12, frame({".........###", "......######", "...#########", "############"}),
         wide, {{9, 0, 6, 1, 0}, {6, 1, 3, 2, 0}, {3, 2, 0, 3, 0}}},
        {"rows starting 3 further right, edge length 3", 12,
         frame({".###########", "....########", ".......#####", "..........##"}), {"40", "40", "40", "40", "40", "3"},
         {}},
        {"rows starting 3 further right, edge length 4", 12,
         frame({".###########", "....########", ".......#####", "..........##"}), {"40", "40", "40", "40", "40", "4"},
         {{1, 0, 4, 1, 1}, {4, 1, 7, 2, 1}, {7, 2, 10, 3, 1}}},
        {"widening step, limits 0", 12, frame({".....##.....", "..########.."}), zero, {{5, 0, 2, 1, 0}, {6, 0, 9, 1, 0}}},
        {"narrowing step, limits 0", 12, frame({"..########..", ".....##....."}), zero, {}},
        {"narrowing step, limits 40", 12, frame({"..########..", ".....##....."}), wide,
         {{2, 0, 5, 1, 1}, {9, 0, 6, 1, 1}}},
        {"upper gap of 3, top gap 3", 8, frame({"##...##.", "#######."}), {"0", "0", "0", "3", "0", "0"},
         {{1, 0, 5, 0, 0}}},
        {"upper gap of 3, top gap 2", 8, frame({"##...##.", "#######."}), {"0", "0", "0", "2", "0", "0"}, {}},
        {"lower gap of 3, bottom gap 3", 9, frame({".#######.", ".##...##."}), {"0", "0", "0", "0", "3", "0"},
         {{2, 1, 6, 1, 1}}},
        {"lower gap of 3, bottom gap 2", 9, frame({".#######.", ".##...##."}), {"0", "0", "0", "0", "2", "0"}, {}},
        // Columns growing 3 rows longer each: found by the pass over the
        // turned frame and turned back, the upper point first.
        {"columns growing 3 further down", 4,
         frame({"####", "####", "####", ".###", ".###", ".###", "..##", "..##", "..##", "...#", "...#", "...#"}), wide,
         {{0, 2, 1, 5, 0}, {1, 5, 2, 8, 0}, {2, 8, 3, 11, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        folder.write("A.RAW", c.image);
        // The height follows from the number of bytes, so a row of the wrong length in the table
        // would shift the whole picture.
        const int height = static_cast<int>(c.image.size()) / c.width;
        // The lower-case name must find A.RAW, and the message shows the name on disk.
        std::vector<std::string> args = {"a", std::to_string(c.width), std::to_string(height)};
        args.insert(args.end(), c.limits.begin(), c.limits.end());
        const ProgramResult r = rawsmooth(args, folder);
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.out, "\nA.RAW        : created A.AAI\n\n1 file processed.\n");
        const std::vector<SEdgeList> lists = readEdgeFile(folder.file("A.AAI"));
        // The test has to stop here when the count is wrong, because the next line reads the first
        // list.
        ASSERT_EQ(lists.size(), 1u);
        EXPECT_EQ(edgesOf(lists[0]), c.edges);
    }
}

TEST(RawSmooth, OneListPerFrame)
{
    TempFolder folder;
    folder.write("A.RAW", sampleImage(32, 96));
    const ProgramResult r = rawsmooth({"A.RAW", "32", "32", "40", "40", "40", "40", "40", "40"}, folder);
    EXPECT_EQ(r.exitCode, 0);
    // 96 rows at a frame height of 32 make three frames, and each has its own list in the one
    // file.
    EXPECT_EQ(readEdgeFile(folder.file("A.AAI")).size(), 3u);
}

TEST(RawSmooth, TransparentIndexArgument)
{
    TempFolder folder;
    std::string image = frame({".........###", "......######", "...#########", "############"});
    // Opaque pixels become 7 and transparent ones 5, so no byte is 0 any more.
    for (char& c : image) c = c ? '\x07' : '\x05';
    folder.write("A.RAW", image);
    const ProgramResult r = rawsmooth({"A", "12", "4", "40", "40", "40", "40", "40", "40", "5"}, folder);
    EXPECT_EQ(r.exitCode, 0);
    const std::vector<SEdgeList> lists = readEdgeFile(folder.file("A.AAI"));
    ASSERT_EQ(lists.size(), 1u);
    // The picture is the one whose rows start 3 further left, with its three edges. If the index 5
    // were ignored, the frame would have no transparent pixel and so no edges.
    EXPECT_EQ(lists[0].count(), 3);
}

TEST(RawSmooth, FilesSkippedAndCounted)
{
    TempFolder folder;
    // Zero is a multiple of any frame size, so an empty file has to be caught by a check of its
    // own. The 17 bytes of B.RAW are one 4 x 4 frame and a byte too many.
    folder.write("A.RAW", "");
    folder.write("B.RAW", std::string(17, '\x01'));
    folder.write("c.raw", std::string(16, '\x01'));
    const ProgramResult r = rawsmooth({"*", "4", "4", "0", "0", "0", "0", "0", "0"}, folder);
    EXPECT_EQ(r.exitCode, 0);
    // The final count takes in the two files that were skipped, and the exit code is still 0. The
    // output's extension is upper case even for c.raw, unlike rawpack's.
    EXPECT_EQ(r.out, "\n"
                     "A.RAW        : file size is 0 bytes\n"
                     "B.RAW        : file size is 17 bytes - must be multiple of the frame size\n"
                     "c.raw        : created c.AAI\n"
                     "\n3 files processed.\n");
    EXPECT_TRUE(std::filesystem::exists(folder.file("c.AAI")));
    EXPECT_FALSE(std::filesystem::exists(folder.file("A.AAI")));
}

TEST(RawSmooth, SpanTableHoldsSixteenSpans)
{
    std::string pairs;
    // Fifteen pairs are 30 pixels, so the two added below bring the row to the frame width of 32.
    for (int i = 0; i < 15; ++i) pairs += "#.";
    TempFolder folder;
    // 16 closed spans: the 16th is followed by a transparent pixel.
    folder.write("A.RAW", frame({"................................", (pairs + "#.").c_str()}));
    ProgramResult r = rawsmooth({"A", "32", "2", "0", "0", "0", "0", "0", "0"}, folder);
    EXPECT_EQ(r.exitCode, 1);
    // The program stops in the middle of the line, after the file name, and the message goes to
    // the error stream. Scanlines count from 0, so the row after the empty one is scanline 1.
    EXPECT_EQ(r.out, "\nA.RAW        : ");
    EXPECT_EQ(r.err, "ERROR : Too many spans: bitmap A.RAW, spans 16, scanline 1\n");

    // 15 closed spans and one running to the row's end fit.
    folder.write("A.RAW", frame({"................................", (pairs + "##").c_str()}));
    // The same folder is used again with A.RAW replaced, so the two runs differ in a single pixel,
    // the last one of the second row.
    r = rawsmooth({"A", "32", "2", "0", "0", "0", "0", "0", "0"}, folder);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(readEdgeFile(folder.file("A.AAI")).size(), 1u);
}

}  // namespace
