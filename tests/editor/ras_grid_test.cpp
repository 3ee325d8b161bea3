// Single samples of RAS grids: signed big-endian metres in both readings,
// the nearest edge for positions past the grid, the refusal of a file shorter
// than its grid, and grids written by GDAL.
#include "editor/terrain/ras_grid.h"
#include "editor/terrain/scenery_description.h"
#include "support/temp_folder.h"
#include "tools/peer_tools.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace {

using test_support::TempFolder;

const std::string kDataDir = std::string(ZAV_TEST_DATA_DIR) + "/editor/";

// The grid's rectangle: one degree from 37N 122W.
const SPosition kSouthWest(37.0 * 3600, 1296000 - 122.0 * 3600, 0.0);
// West longitudes are 1296000 minus their seconds of arc, so 121 W is 1296000 - 435600 = 860400,
// 3600 past the western edge.
const SPosition kNorthEast(38.0 * 3600, 1296000 - 121.0 * 3600, 0.0);

// A position that maps to sample (x, y) of a grid of columns × rows, row 0
// the northern one. Rows are counted from one row north of the grid's north
// edge, so only the south edge itself reaches the southern row.
SPosition sampleCentre(int x, int y, int columns, int rows)
{
    const double east = (x + 0.5) / columns;
    // Aims a quarter row into row y: of 23 rows, y = 0 lies 21.75 rows above the south edge. The
    // last row gives -0.25, which max turns into the south edge itself.
    const double north = std::max(0.0, rows - 1.25 - y) / rows;
    return SPosition(kSouthWest.latitude + north * 3600, kSouthWest.longitude.value() + east * 3600, 0.0);
}

// Takes ints because 0xFF in a braced list of char would be a narrowing error where char is
// signed; the cast keeps the low eight bits.
std::string bytesOf(std::initializer_list<int> values)
{
    std::string bytes;
    for (int v : values) bytes += static_cast<char>(v);
    return bytes;
}

TEST(RasGrid, ReadsSignedMetresInBothReadings)
{
    TempFolder folder;
    struct Case {
        int high, low;
        double feet;
        float areaFeet;
    };
    // FeetAt keeps the fraction; AreaFeetAt drops it and then cuts to a multiple of four towards
    // zero. 32767 m is 107503.06 feet, so 107503 and then 107500; -1 m is -3.28 feet, so -3 and
    // then 0.
    const Case cases[] = {
            {0x00, 0x64, 328.08333, 328.0f},
            {0xFF, 0x38, -656.16666, -656.0f},
            {0x01, 0x2C, 984.24999, 984.0f},
            {0x7F, 0xFF, 32767 * 3.2808333, 107500.0f},
            {0x80, 0x00, -32768 * 3.2808333, -107504.0f},
            {0xFF, 0xFF, -3.2808333, 0.0f},
    };
    for (const Case& c : cases) {
        tool_test::writeBytes(folder.path() / "one.ras", bytesOf({c.high, c.low}));
        CRasGrid grid;
        std::string fault;
        ASSERT_TRUE(grid.Open((folder.path() / "one.ras").string(), "one.ras", 1, 1, kSouthWest, kNorthEast, fault));
        const SPosition middle = sampleCentre(0, 0, 1, 1);
        EXPECT_NEAR(grid.FeetAt(middle), c.feet, 1e-4) << c.high << " " << c.low;
        EXPECT_EQ(grid.AreaFeetAt(middle), c.areaFeet) << c.high << " " << c.low;
    }
}

TEST(RasGrid, PositionsPastTheGridReadItsNearestEdge)
{
    TempFolder folder;
    // 3 columns, 2 rows: the sample of (x, y) is 10 × y + x metres.
    tool_test::writeBytes(folder.path() / "g.ras", bytesOf({0, 0, 0, 1, 0, 2, 0, 10, 0, 11, 0, 12}));
    CRasGrid grid;
    std::string fault;
    ASSERT_TRUE(grid.Open((folder.path() / "g.ras").string(), "g.ras", 3, 2, kSouthWest, kNorthEast, fault));
    struct Case {
        const char* where;
        SPosition position;
        int metres;
    };
    // Column and row are bounded separately. The north-east corner is read as column 2 of row 0,
    // so 2 metres; far east on the south edge gives column 6 and row 1, read as column 2, so 12.
    const Case cases[] = {
            {"south-west corner", kSouthWest, 10},
            {"north-east corner, column 3 and row -1", kNorthEast, 2},
            {"north-west corner", SPosition(kNorthEast.latitude, kSouthWest.longitude.value(), 0.0), 0},
            {"south-east corner", SPosition(kSouthWest.latitude, kNorthEast.longitude.value(), 0.0), 12},
            {"far north", SPosition(kNorthEast.latitude + 36000, kSouthWest.longitude.value() + 1800, 0.0), 1},
            {"far east on the south edge", SPosition(kSouthWest.latitude, kNorthEast.longitude.value() + 3600, 0.0), 12},
    };
    for (const Case& c : cases) EXPECT_NEAR(grid.FeetAt(c.position), c.metres * 3.2808333, 1e-9) << c.where;
}

TEST(RasGrid, RefusesAFileShorterThanItsGrid)
{
    TempFolder folder;
    tool_test::writeBytes(folder.path() / "g.ras", std::string(11, '\0'));
    CRasGrid grid;
    std::string fault;
    // Six samples of two bytes need 12. The fault quotes the second argument, not the path that
    // was opened.
    EXPECT_FALSE(grid.Open((folder.path() / "g.ras").string(), "terrain\\g.ras", 3, 2, kSouthWest, kNorthEast, fault));
    EXPECT_EQ(fault, "Elevation file terrain\\g.ras holds 11 bytes, fewer than the 12 of its grid of 3 by 2 samples.");
    EXPECT_FALSE(grid.IsOpen());
    // 1 by 5 needs only 10 bytes: a file longer than its grid opens, and a refused grid object can
    // be opened again.
    EXPECT_TRUE(grid.Open((folder.path() / "g.ras").string(), "g", 1, 5, kSouthWest, kNorthEast, fault));
    EXPECT_EQ(fault, "");
    // A file that is not there fails without a fault text, so the return value has to be checked,
    // not the text alone.
    EXPECT_FALSE(grid.Open((folder.path() / "none.ras").string(), "none", 1, 1, kSouthWest, kNorthEast, fault));
    EXPECT_EQ(fault, "");
}

TEST(RasGrid, ReadsTheHeightsGdalWrote)
{
    TempFolder folder;
    // Unequal sides make a swap of columns and rows show up as wrong heights.
    constexpr int kColumns = 37, kRows = 23;
    const auto made = tool_test::run(tool_test::kPython,
                                     {kDataDir + "make_ras.py", "gdal.ras", std::to_string(kColumns), std::to_string(kRows)},
                                     folder.str());
    ASSERT_EQ(made.exitCode, 0) << made.err;
    std::istringstream text(made.out);
    std::vector<int> heights;
    for (int v; text >> v;) heights.push_back(v);
    // Reading stops at the first word that is not a number, so the count must hold before the loop
    // indexes heights.
    ASSERT_EQ(heights.size(), static_cast<size_t>(kColumns * kRows));
    EXPECT_EQ(heights[0], -200);

    CRasGrid grid;
    std::string fault;
    ASSERT_TRUE(grid.Open((folder.path() / "gdal.ras").string(), "gdal.ras", kColumns, kRows, kSouthWest, kNorthEast,
                          fault));
    int negative = 0;
    for (int y = 0; y < kRows; ++y)
        for (int x = 0; x < kColumns; ++x) {
            const int metres = heights[static_cast<size_t>(y * kColumns + x)];
            const SPosition p = sampleCentre(x, y, kColumns, kRows);
            ASSERT_NEAR(grid.FeetAt(p), metres * 3.2808333, 1e-6) << x << "," << y;
            // The area reading worked by hand: -200 m is -656.17 feet, cut to -656, already a
            // multiple of four. Integer division rounds towards zero, so negative heights move up,
            // not down.
            const int feet = static_cast<int>(static_cast<float>(metres * 3.2808333));
            ASSERT_EQ(grid.AreaFeetAt(p), static_cast<float>(feet / 4 * 4)) << x << "," << y;
            negative += metres < 0;
        }
    // Without enough heights below sea level the loop would say little about the sign.
    EXPECT_GT(negative, 100);
}

}  // namespace
