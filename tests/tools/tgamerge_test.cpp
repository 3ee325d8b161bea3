// tgamerge as a process: strips made by ImageMagick (bottom-up) and by the
// test (top-down, right to left) joined and read back by netpbm's tgatoppm;
// the sort of the names, the pad options, and the refused sources.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/text/string_list.h"
#include "foundation/text/vrk_str.h"
#include "support/temp_folder.h"
#include "tools/peer_tools.h"
#include "tools/tga_merge.h"

namespace {

using test_support::TempFolder;
using namespace tool_test;

// Bits of the descriptor, byte 17 of the header. With both clear the file starts at the bottom
// left pixel.
constexpr uint8_t kTopToBottom = 0x20;
constexpr uint8_t kRightToLeft = 0x10;

// A picture as RGB rows, top row first.
struct Picture {
    int width = 0;
    int height = 0;
    // Three bytes a pixel with no padding between rows, so pixel x of row r starts at 3 * (r *
    // width + x).
    std::string rgb;
};

Picture patternPicture(int width, int height, unsigned seed)
{
    return {width, height, patternBytes(static_cast<size_t>(width) * height * 3, seed)};
}

std::string ppm(const Picture& p)
{
    // A maximum of 255 means one byte per channel, so the RGB rows go in unchanged.
    return "P6\n" + std::to_string(p.width) + " " + std::to_string(p.height) + "\n255\n" + p.rgb;
}

// A TGA written by the test: the pixels stored in the order the descriptor
// says, each as blue, green, red.
std::string tga(const Picture& p, uint8_t descriptor, uint8_t type = 2, uint8_t depth = 24, const std::string& id = {})
{
    // Fields not set below stay zero, which means no colour map and an origin of 0,0. Sizes are
    // stored low byte first: a height of 40000 becomes 0x40, 0x9C.
    std::string file(18, '\0');
    file[0] = static_cast<char>(id.size());
    file[2] = static_cast<char>(type);
    file[12] = static_cast<char>(p.width & 0xFF);
    file[13] = static_cast<char>(p.width >> 8);
    file[14] = static_cast<char>(p.height & 0xFF);
    file[15] = static_cast<char>(p.height >> 8);
    file[16] = static_cast<char>(depth);
    file[17] = static_cast<char>(descriptor);
    // The id text sits between header and pixels; its length in byte 0 tells a reader how much to
    // skip.
    file += id;
    for (int r = 0; r < p.height; ++r) {
        // Without the top-down bit the bottom row is stored first: of 3 rows, r = 0 takes row 2.
        const int row = descriptor & kTopToBottom ? r : p.height - 1 - r;
        for (int k = 0; k < p.width; ++k) {
            const int x = descriptor & kRightToLeft ? p.width - 1 - k : k;
            const char* rgb = p.rgb.data() + 3 * (static_cast<size_t>(row) * p.width + x);
            file += rgb[2];
            file += rgb[1];
            file += rgb[0];
            // A 32-bit pixel carries a fourth byte after red, here fully opaque.
            if (depth == 32) file += '\xFF';
        }
    }
    return file;
}

// The picture of a P6 file from tgatoppm.
Picture readPpm(const std::string& bytes)
{
    Picture p;
    int maxValue = 0, consumed = 0;
    // The %n does not count as a conversion, so 3 means the whole header was read. Otherwise the
    // picture comes back without pixels, and the size or pixel checks of the caller fail. Scanning
    // the C string is enough because the header comes before any zero byte of the pixels.
    if (std::sscanf(bytes.c_str(), "P6 %d %d %d%n", &p.width, &p.height, &maxValue, &consumed) != 3) return p;
    // Exactly one blank separates the maximum from the pixels. Skipping more could eat a first
    // pixel byte that happens to look like white space.
    p.rgb = bytes.substr(static_cast<size_t>(consumed) + 1);
    return p;
}

// The rows of a picture fitted to a width: cut, or padded with an RGB pixel.
std::string fitted(const Picture& p, int width, const std::string& padRgb)
{
    // With a width of 6, an 8 wide row loses its last two pixels and a 4 wide row gets two pad
    // pixels on its right.
    std::string rows;
    for (int r = 0; r < p.height; ++r) {
        for (int x = 0; x < width; ++x)
            rows += x < p.width ? p.rgb.substr(3 * (static_cast<size_t>(r) * p.width + x), 3) : padRgb;
    }
    return rows;
}

test_support::ProgramResult tgamerge(std::vector<std::string> args, const TempFolder& folder)
{
    // The folder is the working directory of the process, so the names in the arguments are
    // relative to it.
    return run(PROGRAM_TGAMERGE, std::move(args), folder.str());
}

TEST(Tgamerge, PrintsItsUsageWithFewerThanTwoArguments)
{
    TempFolder folder;
    // No argument at all, and a base name without a destination.
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{{}, {"row"}}) {
        const auto result = tgamerge(args, folder);
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.out, "Usage: tgamerge baseName dest.tga [-rnnn] [-gnnn] [-bnnn]\n");
    }
}

TEST(Tgamerge, StacksStripsOfImageMagickAndOfTheTest)
{
    TempFolder folder;
    const Picture capital = patternPicture(6, 1, 1);
    const Picture narrow = patternPicture(4, 3, 4);
    // The capital R sorts this strip before the others, so its width of 6 becomes the width of the
    // joined image. It also shows that the base name "row" matches without regard to case.
    writeBytes(folder.path() / "strips" / "Row9.tga", tga(capital, 0));
    writeBytes(folder.path() / "strips" / "first.ppm", ppm(patternPicture(6, 4, 2)));
    writeBytes(folder.path() / "strips" / "wide.ppm", ppm(patternPicture(8, 2, 3)));
    // ImageMagick's strips are bottom-up; what they show is what tgatoppm
    // reads from them.
    Picture shown[2];
    int made = 0;
    for (const auto& [source, target] : {std::pair{"first.ppm", "row1.tga"}, std::pair{"wide.ppm", "row10.TGA"}}) {
        const auto written = run(kConvert, {source, "-type", "TrueColor", target}, (folder.path() / "strips").string());
        ASSERT_EQ(written.exitCode, 0) << written.err;
        // Both bits must be clear, or these strips would not test the turning of bottom-up rows.
        ASSERT_EQ(readBytes(folder.path() / "strips" / target)[17] & (kTopToBottom | kRightToLeft), 0);
        const auto read = run(kTgaToPpm, {target}, (folder.path() / "strips").string());
        ASSERT_EQ(read.exitCode, 0) << read.err;
        // shown[0] is row1, which fits as it is, and shown[1] is row10, which is too wide.
        shown[made++] = readPpm(read.out);
    }
    const Picture& first = shown[0];
    const Picture& wide = shown[1];
    ASSERT_EQ(first.width, 6);
    // The wide strip has to stay wider than 6, or the trim warning expected below could not
    // appear.
    ASSERT_EQ(wide.width, 8);
    // The hardest layout to read: rows from the top, pixels from the right, and a five byte id to
    // skip before the pixels.
    writeBytes(folder.path() / "strips" / "row2.tga", tga(narrow, kTopToBottom | kRightToLeft, 2, 24, "strip"));
    // Matches the base name but not the extension, so no "Processing" line may name it.
    writeBytes(folder.path() / "strips" / "rowx.png", "not a strip");

    // Only the third to fifth arguments are options: -r99 changes nothing.
    const auto result = tgamerge({"strips\\row", "JOINED", "-r10", "-g300", "-b-1", "-r99"}, folder);
    ASSERT_EQ(result.exitCode, 0) << result.out;
    // The strips are joined in the order of their sorted names, by character and not by number:
    // row10 comes before row2. Each width warning follows the line of the strip it is about.
    EXPECT_EQ(result.out, "Processing strips\\Row9.tga...\n"
                          "Processing strips\\row1.tga...\n"
                          "Processing strips\\row10.TGA...\n"
                          "  WARNING: Input image width trimmed to fit!\n"
                          "Processing strips\\row2.tga...\n"
                          "  WARNING: Input image width padded to fit!\n");

    // The destination had no extension and got ".TGA".
    const std::string joined = readBytes(folder.path() / "JOINED.TGA");
    ASSERT_GE(joined.size(), 18u);
    // Type 2 is uncompressed true colour, with no id and no colour map, although one source had an
    // id.
    EXPECT_EQ(joined.substr(0, 12), std::string("\0\0\2\0\0\0\0\0\0\0\0\0", 12));
    // The escapes are octal: width 6, height 10, 24 bits a pixel, and the descriptor 0x20 for rows
    // from the top. The height is the sum of the strips, 1 + 4 + 2 + 3.
    EXPECT_EQ(joined.substr(12, 6), std::string("\6\0\12\0\30\40", 6));

    const auto read = run(kTgaToPpm, {"JOINED.TGA"}, folder.str());
    ASSERT_EQ(read.exitCode, 0) << read.err;
    const Picture picture = readPpm(read.out);
    EXPECT_EQ(picture.width, 6);
    EXPECT_EQ(picture.height, 10);
    // The pad pixel's bytes 10, 44, 255 are blue, green and red in the file.
    const std::string pad = "\xFF\x2C\x0A";
    // Pad values keep only their low byte, so 300 became 44 and -1 became 255. The trimmed strip
    // uses no pad, and the narrow one uses two pixels in each of its three rows.
    EXPECT_TRUE(picture.rgb == capital.rgb + first.rgb + fitted(wide, 6, pad) + fitted(narrow, 6, pad));
}

TEST(Tgamerge, SearchesTheCurrentFolderAndKeepsADestinationsDot)
{
    TempFolder folder;
    const Picture strip = patternPicture(3, 2, 5);
    writeBytes(folder.path() / "a1.tga", tga(strip, kTopToBottom));
    writeBytes(folder.path() / "out.x", "an old destination");
    const auto result = tgamerge({"a", "out.x"}, folder);
    ASSERT_EQ(result.exitCode, 0) << result.out;
    EXPECT_EQ(result.out, "Processing a1.tga...\n");
    // The name with a dot is used as given. A single top-down strip without an id comes out byte
    // for byte, which also shows that nothing of the old content is left.
    EXPECT_EQ(readBytes(folder.path() / "out.x"), tga(strip, kTopToBottom));
}

TEST(Tgamerge, LeavesADestinationThatMatchesTheBaseNameOutOfItsSources)
{
    TempFolder folder;
    const Picture first = patternPicture(4, 3, 7);
    const Picture second = patternPicture(4, 2, 8);
    writeBytes(folder.path() / "row1.tga", tga(first, kTopToBottom));
    writeBytes(folder.path() / "row2.tga", tga(second, kTopToBottom));
    // Rows stored from the top can simply be put one after the other, so 3 and 2 rows make one
    // picture of 5.
    const std::string joined = tga(Picture{4, 5, first.rgb + second.rgb}, kTopToBottom);
    // The second run finds its own earlier output among the strips.
    for (const char* destination : {"rowAll", "rowAll"}) {
        const auto result = tgamerge({"row", destination}, folder);
        ASSERT_EQ(result.exitCode, 0) << result.out;
        // Were the old output taken as a source, rowAll.TGA would have a line of its own here, and
        // the joined image would grow with every run.
        EXPECT_EQ(result.out, "Processing row1.tga...\nProcessing row2.tga...\n") << destination;
        EXPECT_EQ(readBytes(folder.path() / "rowAll.TGA"), joined) << destination;
    }
}

// Nothing to join, or only the destination itself: the destination stays
// byte for byte, the run says so and fails.
TEST(Tgamerge, KeepsTheDestinationWhenNothingMatches)
{
    struct Case {
        const char* base;
        const char* destination;
        const char* file;
        const char* out;
    };
    // In the first two rows the base name matches no file. In the last two it matches only the
    // destination, which is left out of the sources, in the current folder and in a subfolder
    // written with a backslash.
    const Case cases[] = {
        {"nomatch", "keep.tga", "keep.tga", "No files found matching \"nomatch*.TGA\"\n"},
        {"none", "OUT", "OUT.TGA", "No files found matching \"none*.TGA\"\n"},
        {"keep", "keep.tga", "keep.tga", "No files found matching \"keep*.TGA\"\n"},
        {"sub\\k", "sub\\keep.tga", "sub/keep.tga", "No files found matching \"sub\\k*.TGA\"\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.base);
        TempFolder folder;
        writeBytes(folder.path() / c.file, "an old destination");
        const auto result = tgamerge({c.base, c.destination}, folder);
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.out, c.out);
        // The run must find out that it has no sources before it opens the destination for
        // writing, or the old bytes would be lost.
        EXPECT_EQ(readBytes(folder.path() / c.file), "an old destination");
    }
}

TEST(Tgamerge, RefusesSourcesItCannotJoin)
{
    const Picture strip = patternPicture(2, 2, 6);
    std::string shortSource = tga(strip, kTopToBottom);
    // Cuts off one pixel, so the second of the two rows is incomplete while the header still
    // promises it.
    shortSource.resize(shortSource.size() - 3);
    struct Case {
        std::string source;
        std::string message;
        // Whether the destination's header is already written when the source is refused.
        bool header = true;
    };
    // Type 10 is run-length coded true colour and type 3 is greyscale. The latter is given 24 bits
    // so that only the type can be the reason for refusing it.
    const std::vector<Case> cases = {
        {tga(strip, 0, 10), "ERROR: tgamerge can only process uncompressed, true color targas."},
        {tga(strip, 0, 2, 32), "ERROR: tgamerge can only process 24-bit source images."},
        {tga(strip, 0, 3, 24), "ERROR: tgamerge can only process uncompressed, true color targas."},
        {shortSource, "ERROR: source file ends before its last row."},
        // Refused before the destination's header is written.
        {std::string(10, '\0'), "ERROR: source file is too short for a targa header.", false},
    };
    for (const Case& c : cases) {
        TempFolder folder;
        writeBytes(folder.path() / "s1.tga", c.source);
        const auto result = tgamerge({"s", "OUT"}, folder);
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.out, "Processing s1.tga...\n" + c.message + "\n");
        // The first source creates the destination before it is checked.
        const std::string out = readBytes(folder.path() / "OUT.TGA");
        if (!c.header) {
            EXPECT_EQ(out, "");
            continue;
        }
        ASSERT_GE(out.size(), 18u) << c.message;
        // The height is still zero after a refusal, even when the source broke off in the middle
        // of its rows. It is only filled in for strips that were joined whole.
        EXPECT_EQ(out.substr(14, 2), std::string(2, '\0'));
    }
}

TEST(Tgamerge, RefusesAJoinPastTheHeightField)
{
    TempFolder folder;
    // Each strip fits the 16-bit height field alone, but 40000 + 40000 = 80000 rows do not. One
    // pixel of width keeps the files small.
    const Picture tall{1, 40000, std::string(3 * 40000, '\x5A')};
    writeBytes(folder.path() / "t1.tga", tga(tall, kTopToBottom));
    writeBytes(folder.path() / "t2.tga", tga(tall, kTopToBottom));
    const auto result = tgamerge({"t", "OUT"}, folder);
    EXPECT_EQ(result.exitCode, 1);
    // The second strip is announced first and refused afterwards, so its line is printed too.
    EXPECT_EQ(result.out, "Processing t1.tga...\nProcessing t2.tga...\n"
                          "ERROR: joined image would be taller than 65535 rows.\n");
    // The first strip stays a complete image.
    EXPECT_EQ(readBytes(folder.path() / "OUT.TGA"), tga(tall, kTopToBottom));
}

TEST(Tgamerge, ReadsPadOptions)
{
    struct Case {
        const char* argument;
        // The pad byte the argument sets, or -1 when it is no pad option and all three must stay
        // as they were.
        int index;
        int value;
    };
    // The letter counts in either case, blanks before the number are skipped and text after it is
    // ignored. A missing number gives 0, and values outside a byte wrap: 300 - 256 = 44. Without
    // the dash or with another letter nothing changes.
    const std::vector<Case> cases = {
        {"-r5", 0, 5},   {"-R5", 0, 5},    {"-g300", 1, 44}, {"-b-1", 2, 255}, {"-G 12", 1, 12},
        {"-g12abc", 1, 12}, {"-b", 2, 0},  {"-x5", -1, 0},   {"r5", -1, 0},    {"-", -1, 0},
    };
    for (const Case& c : cases) {
        tools::SPadPixel pad;
        // No row expects a 7, so a byte that was not touched can be told from one that was set.
        pad.bytes[0] = pad.bytes[1] = pad.bytes[2] = 7;
        tools::parsePadOption(c.argument, pad);
        // All three bytes are checked, so an option that also changed a neighbour would fail.
        for (int i = 0; i < 3; ++i) EXPECT_EQ(pad.bytes[i], i == c.index ? c.value : 7) << c.argument << " " << i;
    }
}

TEST(Tgamerge, SortsNamesByTheirSignedBytesWithCase)
{
    StringList names;
    // The names are given out of order and hold pairs that differ only in case, a name that is the
    // start of others, and one with bytes above 0x7F.
    for (const char* name : {"row2.tga", "row10.tga", "Row1.tga", "row1.tga", "row", "\xE9t\xE9.tga", "ROW1.tga"})
        names.add(new VRKStr(name));
    tools::sortSourceNames(names);
    std::vector<std::string> sorted;
    StringIter walk(names);
    while (VRKStr* name = walk.next()) sorted.push_back(name->getText());
    // As a signed byte 0xE9 is -23 and comes before every ASCII letter. Capitals come before small
    // letters, so ROW1 leads Row1 and both lead row. A name that is the start of another comes
    // first, and row1.tga precedes row10.tga because the dot is less than the digit 0.
    EXPECT_EQ(sorted, (std::vector<std::string>{"\xE9t\xE9.tga", "ROW1.tga", "Row1.tga", "row", "row1.tga", "row10.tga",
                                                "row2.tga"}));
}

}  // namespace
