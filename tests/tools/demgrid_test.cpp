// demgrid as a process: its command line, messages and exit codes, the RAS,
// TXT and BMP it writes from DEMs made by GDAL's USGSDEM driver and by the
// test, and its refusal of damaged DEMs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "support/temp_folder.h"
#include "support/usgs_dem_fixture.h"
#include "tools/peer_tools.h"

namespace {

using test_support::TempFolder;
using test_support::DemSpec;
using test_support::makeDem;
using test_support::rasHeights;
using namespace tool_test;

// Each test writes a DEM into its own temporary folder, runs the converter there as a separate
// process, and judges it by exit code, printed text and the files left behind. Small DEMs come
// from the test's own maker, where a spec changes one field at a time; the large ones are written
// by GDAL through a Python script, and the results are read back with outside tools. A conversion
// or the usage text ends with 0, an error with 255. After an error, grids from an earlier run must
// still be there and no new output may appear.
const std::string kTitle = "\nDEMGRID - USGS 1-degree DEM to RAS Converter\n";
const std::string kDataDir = std::string(ZAV_TEST_DATA_DIR) + "/tools/";

// The process runs in the given folder, so file names in the arguments are relative to it and
// appear in its messages as typed.
test_support::ProgramResult demgrid(std::vector<std::string> args, const TempFolder& folder)
{
    return run(PROGRAM_DEMGRID, std::move(args), folder.str());
}

// Splits at line feeds and drops them. A final line feed adds no empty entry, but an empty line in
// the middle does: "a\n\nb" gives three. A last line without a line feed is kept, since substr
// cuts the overlong length to what is left.
std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> result;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find('\n', start);
        result.push_back(text.substr(start, end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return result;
}

TEST(Demgrid, PrintsItsUsageForAWrongArgumentCountOrAMissingName)
{
    TempFolder folder;
    writeBytes(folder.path() / "A.DEM", makeDem({}));
    // The rows are no argument, one too many, and "/T" or "/b" with no name after it. A.DEM
    // exists, so the usage text cannot come from a missing source.
    const std::vector<std::vector<std::string>> cases = {
        {}, {"A.DEM", "1", "2", "3", "4", "5", "6"}, {"A.DEM", "/T"}, {"A.DEM", "B", "/b"}};
    for (const auto& args : cases) {
        const auto result = demgrid(args, folder);
        EXPECT_EQ(result.exitCode, 0);
        const std::string expected = kTitle +
                                     "Usage:    DEMGRID source.dem [dest.ras] [/T dest.txt] [/B dest.bmp]\n\n"
                                     "          source.dem      Uncompressed 1-degree USGS DEM file\n"
                                     "          dest.ras        Output .RAS file (optional)\n"
                                     "          /T dest.txt     Output .TXT import file (optional)\n"
                                     "          /B dest.bmp     Output .BMP image (optional)\n\n";
        EXPECT_EQ(result.out.substr(0, expected.size()), expected);
        EXPECT_NE(result.out.find("V1.0", expected.size()), std::string::npos);
    }
    // One folder serves all the rows, so this single look shows that none of them converted
    // anything.
    EXPECT_EQ(folderNames(folder.path()), std::vector<std::string>{"A.DEM"});
}

TEST(Demgrid, NamesItsOutputsFromTheArguments)
{
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> files;
    };
    // With no second name the grid takes the DEM's own. A given extension is replaced by the right
    // one, and only the last: "x.y.z" becomes "x.y.txt". Switches may come before the grid's name
    // and in either case.
    const std::vector<Case> cases = {
        {{"N37W122.DEM"}, {"N37W122.DEM", "N37W122.ras", "sub.d"}},
        {{"N37W122.DEM", "B", "/T", "C", "/B", "D"}, {"B.ras", "C.txt", "D.bmp", "N37W122.DEM", "sub.d"}},
        {{"N37W122.DEM", "/t", "x.y.z", "out.raw"}, {"N37W122.DEM", "out.ras", "sub.d", "x.y.txt"}},
        // A dot in a folder's name is no extension.
        {{"N37W122.DEM", "sub.d\\grid", "/b", "sub.d/pic"}, {"N37W122.DEM", "sub.d"}},
    };
    for (const Case& c : cases) {
        TempFolder folder;
        writeBytes(folder.path() / "N37W122.DEM", makeDem({}));
        std::filesystem::create_directory(folder.path() / "sub.d");
        const auto result = demgrid(c.args, folder);
        EXPECT_EQ(result.exitCode, 0) << result.out;
        EXPECT_EQ(folderNames(folder.path()), c.files);
        // Only this row writes into the subfolder, once with a backslash and once with a slash, so
        // its files have to be looked for there.
        if (c.args.size() == 4 && c.args[1] == "sub.d\\grid") {
            EXPECT_EQ(folderNames(folder.path() / "sub.d"), (std::vector<std::string>{"grid.ras", "pic.bmp"}));
        }
    }
}

TEST(Demgrid, RefusesAMissingDemOrAnUnwritableOutput)
{
    TempFolder folder;
    writeBytes(folder.path() / "A.DEM", makeDem({}));
    struct Case {
        std::vector<std::string> args;
        std::string error;
    };
    // The quoted name is the finished one, with the extension already added, so the message shows
    // which file was tried.
    const std::vector<Case> cases = {
        {{"NONE.DEM"}, "Unable to open source DEM file \"NONE.DEM\""},
        {{"A.DEM", "nofolder\\B"}, "Unable to open output RAS file \"nofolder\\B.ras\""},
        {{"A.DEM", "/T", "nofolder/C"}, "Unable to open output TXT file \"nofolder/C.txt\""},
        {{"A.DEM", "/B", "nofolder/D"}, "Unable to open output BMP file \"nofolder/D.bmp\""},
    };
    for (const Case& c : cases) {
        const auto result = demgrid(c.args, folder);
        EXPECT_EQ(result.exitCode, 255);
        EXPECT_EQ(result.out, kTitle + "Error:    " + c.error + ". Aborted.\n\n");
    }
    // The TXT and BMP rows could have written A.ras before failing; it must not be left behind.
    EXPECT_EQ(folderNames(folder.path()), std::vector<std::string>{"A.DEM"});
}

TEST(Demgrid, ConvertsAOneDegreeDemWrittenByGdal)
{
    TempFolder folder;
    // The arguments are the file, 1201 profiles of 1201 elevations, and the south-west corner at
    // 122 west, 37 north. The script prints the corners in the form the converter uses, so they
    // serve as expected values further down.
    const auto made = run(kPython, {kDataDir + "make_usgs_dem.py", "N37W122.DEM", "1201", "1201", "-122", "37"}, folder.str());
    ASSERT_EQ(made.exitCode, 0) << made.err;
    const std::vector<std::string> corners = lines(made.out);
    ASSERT_EQ(corners, (std::vector<std::string>{"37.000000N", "122.000000W", "38.000000N", "121.000000W"}));

    const auto result = demgrid({"N37W122.DEM", "GRID", "/T", "GRID", "/B", "GRID"}, folder);
    ASSERT_EQ(result.exitCode, 0) << result.out;
    // Progress is written over itself with carriage returns, so only the stable pieces are
    // searched for and not the whole output.
    EXPECT_NE(result.out.find("Samples:       1201,1201\n\n"
                              "Lower Corner:  37.000000N, 122.000000W\n"
                              "Upper Corner:  38.000000N, 121.000000W\n\n"
                              "Converting DEM File (0%)..."),
              std::string::npos);
    EXPECT_NE(result.out.find("\rConverting DEM File (100%)...Done.\nCreating Import TXT File...Done.\n"
                              "Creating Bitmap File (0%)..."),
              std::string::npos);

    // GDAL reads the RAS as the same grid as the DEM.
    const std::string ras = readBytes(folder.path() / "GRID.ras");
    // Two bytes for each height: 1201 × 1201 × 2, with no header.
    EXPECT_EQ(ras.size(), 2884802u);
    const auto compared = run(kPython, {kDataDir + "compare_ras.py", "GRID.ras", "N37W122.DEM"}, folder.str());
    EXPECT_EQ(compared.out, "same\n") << compared.err;

    const std::vector<std::string> txt = lines(readBytes(folder.path() / "GRID.txt"));
    ASSERT_EQ(txt.size(), 19u);
    EXPECT_EQ(txt[0], "======== SOURCE .TGA FILE =========");
    EXPECT_EQ(txt[1], "INVALID");
    EXPECT_EQ(txt[8], "======== SOURCE .RAS FILE =========");
    EXPECT_EQ(txt[9], "GRID.ras");
    EXPECT_EQ(txt[11], "1201,1201");
    EXPECT_EQ((std::vector<std::string>{txt[13], txt[14], txt[16], txt[17]}), corners);
    EXPECT_EQ(txt[18], "======== END IMPORT FILE ==========");

    // The picture: 1,201 rows of 1,204 bytes, the last 3 of each zero, and
    // ImageMagick sees the heights scaled from the DEM's minimum to its maximum.
    const std::string bmp = readBytes(folder.path() / "GRID.bmp");
    // Headers and a palette of 256 entries take 14 + 40 + 1024 = 1078 bytes; 1201 rows of 1204
    // bytes follow, as BMP rows are padded to a multiple of four.
    ASSERT_EQ(bmp.size(), 1447082u);
    for (size_t row = 0; row < 1201; ++row)
        ASSERT_EQ(bmp.substr(1078 + row * 1204 + 1201, 3), std::string(3, '\0')) << row;
    // Raw gray output has one byte for each pixel from the top row down, the same order as the
    // grid, so one index serves both.
    const auto gray = run(kConvert, {"GRID.bmp", "-depth", "8", "gray:-"}, folder.str());
    ASSERT_EQ(gray.exitCode, 0) << gray.err;
    ASSERT_EQ(gray.out.size(), 1201u * 1201u);
    const std::vector<int> heights = rasHeights(ras);
    const int low = *std::min_element(heights.begin(), heights.end());
    const int high = *std::max_element(heights.begin(), heights.end());
    int mismatches = 0, blacks = 0, whites = 0;
    for (size_t i = 0; i < heights.size(); ++i) {
        // The scaled value is cut and not rounded. The division needs a DEM whose heights differ,
        // which the counts of black and white pixels below also rely on.
        const int expected = static_cast<int>(static_cast<double>(heights[i] - low) / (high - low) * 255.0);
        const int seen = static_cast<uint8_t>(gray.out[i]);
        mismatches += seen != expected;
        blacks += heights[i] == low && seen == 0;
        whites += heights[i] == high && seen == 255;
    }
    EXPECT_EQ(mismatches, 0);
    EXPECT_GT(blacks, 0);
    EXPECT_GT(whites, 0);
}

TEST(Demgrid, ConvertsAGdalDemWithShorterProfiles)
{
    TempFolder folder;
    // With 601 elevations in 1201 profiles, rows and columns can no longer be swapped unnoticed,
    // as they could in the square grid.
    const auto made = run(kPython, {kDataDir + "make_usgs_dem.py", "HALF.DEM", "1201", "601", "-122", "37"}, folder.str());
    ASSERT_EQ(made.exitCode, 0) << made.err;
    const auto result = demgrid({"HALF.DEM"}, folder);
    ASSERT_EQ(result.exitCode, 0) << result.out;
    EXPECT_NE(result.out.find("Samples:       1201,601\n"), std::string::npos);
    EXPECT_EQ(readBytes(folder.path() / "HALF.ras").size(), 1201u * 601u * 2u);
    const auto compared = run(kPython, {kDataDir + "compare_ras.py", "HALF.ras", "HALF.DEM"}, folder.str());
    EXPECT_EQ(compared.out, "same\n") << compared.err;

    // Cut short, the same file is refused and the grid already there stays.
    const std::string dem = readBytes(folder.path() / "HALF.DEM");
    const std::string grid = readBytes(folder.path() / "HALF.ras");
    // Losing 1500 bytes reaches into the last profile, so the damage is met only after 1200 good
    // ones. By then a converter that wrote straight to its output would have spoiled the grid.
    writeBytes(folder.path() / "HALF.DEM", dem.substr(0, dem.size() - 1500));
    const auto cut = demgrid({"HALF.DEM"}, folder);
    EXPECT_EQ(cut.exitCode, 255);
    EXPECT_NE(cut.out.find("Error:    Source DEM file \"HALF.DEM\" is truncated in profile 1201. Aborted.\n\n"),
              std::string::npos);
    EXPECT_EQ(readBytes(folder.path() / "HALF.ras"), grid);
}

TEST(Demgrid, RefusesDamagedDemsAndKeepsEarlierOutputs)
{
    const std::string good = makeDem({});
    DemSpec mismatch;
    // Columns count from 0 here and profiles from 1 in the messages, so column 1 is the reported
    // profile 2.
    mismatch.profileRows = [](int column) { return column == 1 ? 5 : 4; };
    DemSpec noRows;
    noRows.rows = 0;
    noRows.profileRows = [](int) { return 0; };
    DemSpec noColumns;
    noColumns.columnCount = "0";
    DemSpec tooManyColumns;
    // One more than a 16-bit count can hold.
    tooManyColumns.columnCount = "65536";
    DemSpec badCorner;
    badCorner.southWestX = "-4.3920x0000000000D+05";
    DemSpec badMaximum;
    badMaximum.maximum = "";
    std::string badElevation = good;
    // Skips the A record of 1024 bytes, the profile's header of 144 and two elevations of six
    // characters, and puts a letter into the third. The replacement is also six long, so nothing
    // after it moves.
    badElevation.replace(1024 + 144 + 6 * 2, 6, "  1x00");

    struct Case {
        std::string dem;
        std::string error;
    };
    // The cuts fall inside the A record, inside the first profile's header, in the middle of its
    // second elevation, and after three of the four elevations of the last profile, which fills
    // one block of 1024 bytes.
    const std::vector<Case> cases = {
        {good.substr(0, 1000), "is truncated in its A record"},
        {good.substr(0, 1024 + 100), "is truncated in profile 1"},
        {good.substr(0, 1024 + 144 + 10), "is truncated in profile 1"},
        {good.substr(0, good.size() - 1024 + 144 + 6 * 3), "is truncated in profile 3"},
        {makeDem(mismatch), "has 5 elevations in profile 2 instead of 4"},
        {makeDem(noRows), "has a bad elevation count in profile 1"},
        {makeDem(noColumns), "has a bad profile count in its A record"},
        {makeDem(tooManyColumns), "has a bad profile count in its A record"},
        {makeDem(badCorner), "has a bad number at byte 546 of its A record"},
        {makeDem(badMaximum), "has a bad number at byte 762 of its A record"},
        {badElevation, "has a bad elevation in profile 1"},
    };
    for (const Case& c : cases) {
        TempFolder folder;
        writeBytes(folder.path() / "BAD.DEM", c.dem);
        // Stands for the result of an earlier run; since BAD.ras is also the default output name,
        // a refused DEM must leave these bytes as they are.
        writeBytes(folder.path() / "BAD.ras", "earlier grid");
        const auto result = demgrid({"BAD.DEM", "/T", "BAD"}, folder);
        EXPECT_EQ(result.exitCode, 255) << c.error;
        const std::string tail = kTitle + "Error:    Source DEM file \"BAD.DEM\" " + c.error + ". Aborted.\n\n";
        ASSERT_GE(result.out.size(), tail.size()) << result.out;
        EXPECT_EQ(result.out.substr(result.out.size() - tail.size()), tail);
        EXPECT_EQ(readBytes(folder.path() / "BAD.ras"), "earlier grid");
        // A text file was asked for as well, so its absence shows that no output is begun for a
        // bad DEM.
        EXPECT_EQ(folderNames(folder.path()), (std::vector<std::string>{"BAD.DEM", "BAD.ras"}));
    }
}

TEST(Demgrid, ScalesThePictureFromTheMinimumToTheMaximum)
{
    struct Case {
        std::string minimum, maximum;
        int height;
        int pixel;
    };
    // The middle row gives (200 - 100) / 200 × 255 = 127.5, cut to 127. With limits of 99.9 and
    // 300.7 a height of 300 is white only because they become 99 and 300; the exact limits would
    // give 254. Equal limits must not lead to a division by zero, and a height outside them is
    // black too.
    const std::vector<Case> cases = {
        {"1.000000000000000D+02", "3.000000000000000D+02", 100, 0},
        {"1.000000000000000D+02", "3.000000000000000D+02", 300, 255},
        {"1.000000000000000D+02", "3.000000000000000D+02", 200, 127},
        // Limits are truncated to whole metres.
        {"99.9", "300.7", 300, 255},
        // No range: every pixel black.
        {"2.5E+02", "250", 250, 0},
        {"2.5E+02", "250", 7, 0},
    };
    for (const Case& c : cases) {
        TempFolder folder;
        DemSpec spec;
        spec.samples = 5;
        spec.rows = 2;
        spec.minimum = c.minimum;
        spec.maximum = c.maximum;
        // Only one sample varies: the third column of the northern row. The others keep 250, so
        // the byte read below belongs to this height alone.
        spec.elevation = [&](int column, int row) { return column == 2 && row == 0 ? c.height : 250; };
        writeBytes(folder.path() / "S.DEM", makeDem(spec));
        ASSERT_EQ(demgrid({"S.DEM", "/B", "S"}, folder).exitCode, 0);
        const std::string bmp = readBytes(folder.path() / "S.bmp");
        // Five pixels are padded to rows of 8 bytes, and there are two rows.
        ASSERT_EQ(bmp.size(), 1078u + 8u * 2u);
        // The northern row is the picture's top, the file's last row.
        EXPECT_EQ(static_cast<uint8_t>(bmp[1078 + 8 + 2]), c.pixel) << c.minimum << " " << c.height;
        EXPECT_EQ(bmp.substr(1078 + 5, 3), std::string(3, '\0'));
    }
}

TEST(Demgrid, ShowsCornersInDegreesWithTheirHemispheres)
{
    struct Case {
        std::string x, y;
        std::string lower;
        std::string line14, line15;
    };
    // The DEM holds seconds of arc: -439200 / 3600 is -122, shown as 122 west, and 5400 / 3600 is
    // 1.5 north. The sign is turned into the letter, and zero counts as north and east.
    const std::vector<Case> cases = {
        {"-4.392000000000000D+05", "1.332000000000000D+05", "37.000000N, 122.000000W", "37.000000N", "122.000000W"},
        {"4.392000000000000D+05", "-1.332000000000000D+05", "37.000000S, 122.000000E", "37.000000S", "122.000000E"},
        {"0.0", "0.0", "0.000000N, 0.000000E", "0.000000N", "0.000000E"},
        {"-1800.0", "5.4e3", "1.500000N, 0.500000W", "1.500000N", "0.500000W"},
    };
    for (const Case& c : cases) {
        TempFolder folder;
        DemSpec spec;
        spec.southWestX = c.x;
        spec.southWestY = c.y;
        writeBytes(folder.path() / "C.DEM", makeDem(spec));
        const auto result = demgrid({"C.DEM", "/T", "C"}, folder);
        ASSERT_EQ(result.exitCode, 0);
        EXPECT_NE(result.out.find("Lower Corner:  " + c.lower + "\n"), std::string::npos) << result.out;
        const std::vector<std::string> txt = lines(readBytes(folder.path() / "C.txt"));
        ASSERT_EQ(txt.size(), 19u);
        EXPECT_EQ(txt[13], c.line14);
        EXPECT_EQ(txt[14], c.line15);
        // The spec's default size, three profiles of four elevations, written with the profiles
        // first.
        EXPECT_EQ(txt[11], "3,4");
    }
}

TEST(Demgrid, WritesTheGridWithTheNorthernRowFirst)
{
    TempFolder folder;
    DemSpec spec;
    // Every height tells its column and row, so a swapped or mirrored grid shows at once: without
    // the turn to north first, the list would begin with 3. The -2 checks that heights keep their
    // sign.
    spec.elevation = [](int column, int row) { return row == 0 && column == 0 ? -2 : 1000 * column + row; };
    writeBytes(folder.path() / "G.DEM", makeDem(spec));
    ASSERT_EQ(demgrid({"G.DEM"}, folder).exitCode, 0);
    const std::vector<int> heights = rasHeights(readBytes(folder.path() / "G.ras"));
    // Row 0 is the northern row: the last elevation of every profile.
    EXPECT_EQ(heights, (std::vector<int>{-2, 1000, 2000, 1, 1001, 2001, 2, 1002, 2002, 3, 1003, 2003}));
}

}  // namespace
