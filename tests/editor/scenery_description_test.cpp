// Scenery source descriptions: the lines of the file, the hemisphere rules,
// the mapping of positions to pixels, the height conversion, the elevation
// check and the faults that refuse a description.
#include "editor/app/edit_app.h"
#include "editor/terrain/scenery_description.h"
#include "platform/message_box.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <string>

namespace {

// Each test gets its own folder, but the record of message boxes outlives a test, so SetUp empties
// it; the box counts in the table below rely on starting from zero.
class SceneryDescriptionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::headlessMessageBoxes().clear();
        platform::headlessMessageBoxes().setEcho(false);
    }
    // Each call writes the same file name, so a later text replaces an earlier one. Binary mode
    // keeps the mixed line endings as given, and the temporary stream closes the file before the
    // path is returned.
    std::string Write(const std::string& text)
    {
        const std::string path = (mFolder.path() / "area.TXT").string();
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    test_support::TempFolder mFolder;
};

SPosition atSeconds(double latitude, double longitude) { return SPosition(latitude, longitude, 0.0); }

const char* const kDescription =
        "Bay area\n"
        "terrain\\bay.tga\n"
        "Image corners\n"
        "37.5N\n"
        "122.5W\n"
        "\n"
        "38.0N\n"
        "122.0W\n"
        "\n"
        "terrain\\bay.ras\n"
        "Grid\n"
        "1201,601\n"
        "Grid corners\n"
        "-33.9S\r\n"
        "8.5E\r\n"
        "\n"
        "-33.5S\n"
        "9E\n";

TEST_F(SceneryDescriptionTest, TheCasesOfTheFormatHoldAsOneTable)
{
    // Over 400 by 300 pixels this is one column per second of longitude and three rows per second
    // of latitude. The north-east corner gives column 400 and row -1, both just outside the image,
    // so a result is no index until it is bounded.
    const SPosition sw = atSeconds(100.0, 1000.0), ne = atSeconds(200.0, 1400.0);
    auto pixel = [&](const SPosition& p, bool column) {
        int x = 0, y = 0;
        positionToImagePixel(p, sw, ne, 400, 300, x, y);
        return static_cast<double>(column ? x : y);
    };
    // Across the 180-degree meridian: 179.9 E to 179.9 W, the east edge maps to W.
    const SPosition wsw = atSeconds(0.0, 647640.0), wne = atSeconds(3600.0, 648360.0);
    // 720 columns over 720 seconds: 647999 - 647640 = 359 and 648001 gives 361, so columns keep
    // rising past 180 degrees, which is 648000.
    auto across = [&](double longitude) {
        int x = 0, y = 0;
        positionToImagePixel(atSeconds(1800.0, longitude), wsw, wne, 720, 10, x, y);
        return static_cast<double>(x);
    };
    auto boxes = [] { return static_cast<double>(platform::headlessMessageBoxes().shown().size()); };
    struct Case {
        const char* what;
        std::function<double()> actual;
        double expected;
        double tolerance;
    };
    // The rows run in order and share the record of boxes, so the failing elevation must stay
    // between the two box counts. demHeightToFeet takes the file's bytes as a little-endian
    // machine loads them: 01 2C arrives as 0x2C01, means 300 m, and 984.25 feet is cut to 984.
    const Case cases[] = {
            {"122.375W", [] { return readLongitudeLine("122.375W"); }, 855450.0, 1e-6},
            {"8.5E", [] { return readLongitudeLine("8.5E"); }, 30600.0, 1e-6},
            {"37.6189N", [] { return readLatitudeLine("37.6189N"); }, 135428.04, 1e-6},
            {"-33.9S", [] { return readLatitudeLine("-33.9S"); }, -122040.0, 1e-6},
            {"south-west column", [&] { return pixel(sw, true); }, 0.0, 0.0},
            {"south-west row", [&] { return pixel(sw, false); }, 299.0, 0.0},
            {"north-east column", [&] { return pixel(ne, true); }, 400.0, 0.0},
            {"north-east row", [&] { return pixel(ne, false); }, -1.0, 0.0},
            {"west of the meridian", [&] { return across(647999.0); }, 359.0, 0.0},
            {"east of the meridian", [&] { return across(648001.0); }, 361.0, 0.0},
            {"east edge past the meridian", [&] { return across(648360.0); }, 720.0, 0.0},
            {"0x01 0x2C", [] { return static_cast<double>(demHeightToFeet(0x2C01)); }, 984.0, 0.0},
            {"0xFF 0x38", [] { return static_cast<double>(demHeightToFeet(0x38FF)); }, -656.0, 0.0},
            {"30000 passes", [] { return static_cast<double>(checkSliceElevation(30000.0, 30000.0)); }, 1.0, 0.0},
            {"-30000 passes", [] { return static_cast<double>(checkSliceElevation(-30000.0, 30000.0)); }, 1.0, 0.0},
            {"no box yet", boxes, 0.0, 0.0},
            {"30000.5 fails", [] { return static_cast<double>(checkSliceElevation(30000.5, 30000.0)); }, 0.0, 0.0},
            {"one box", boxes, 1.0, 0.0},
    };
    for (const Case& c : cases) EXPECT_NEAR(c.actual(), c.expected, c.tolerance) << c.what;
    const auto& shown = platform::headlessMessageBoxes().shown();
    // The limit itself passes in both signs without a box; 30000.5 alone raises one. A wrong count
    // stops the test here, before shown[0] could index an empty record.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "Invalid elevation (30000.500000 feet) during slicing.");
    EXPECT_EQ(shown[0].caption, "Error");
    EXPECT_EQ(shown[0].icon, platform::MessageBoxIcon::Stop);
    EXPECT_TRUE(shown[0].hasOwner);
}

TEST_F(SceneryDescriptionTest, ReadsTheEighteenLines)
{
    SSceneryDescription d;
    ASSERT_EQ(readSceneryDescription(Write(kDescription), d), 1);
    EXPECT_EQ(d.lines, 18);
    EXPECT_EQ(d.imagePath, "terrain\\bay.tga");
    EXPECT_DOUBLE_EQ(d.imageSouthWest.latitude, 37.5 * 3600);
    // 122.5 W is 441000 seconds, held as 1296000 - 441000 = 855000.
    EXPECT_DOUBLE_EQ(d.imageSouthWest.longitude.value(), 1296000 - 122.5 * 3600);
    EXPECT_DOUBLE_EQ(d.imageNorthEast.latitude, 38.0 * 3600);
    EXPECT_DOUBLE_EQ(d.imageNorthEast.longitude.value(), 1296000 - 122.0 * 3600);
    EXPECT_EQ(d.demPath, "terrain\\bay.ras");
    EXPECT_EQ(d.columns, 1201);
    EXPECT_EQ(d.rows, 601);
    // Lines ending in CR LF lose both.
    EXPECT_DOUBLE_EQ(d.demSouthWest.latitude, -122040.0);
    EXPECT_DOUBLE_EQ(d.demSouthWest.longitude.value(), 30600.0);
    EXPECT_DOUBLE_EQ(d.demNorthEast.latitude, -33.5 * 3600);
    EXPECT_DOUBLE_EQ(d.demNorthEast.longitude.value(), 9.0 * 3600);
    // Reading and judging are separate steps; true has the elevation grid's rectangle judged as
    // well.
    EXPECT_EQ(sceneryDescriptionFault(d, "area.TXT", true), "");
    SSceneryDescription none;
    EXPECT_EQ(readSceneryDescription((mFolder.path() / "missing.TXT").string(), none), 0);
}

TEST_F(SceneryDescriptionTest, CutsLongLinesAndKeepsCountingLines)
{
    std::string text = kDescription;
    const std::string longPath(300, 'p');
    text.replace(text.find("terrain\\bay.tga"), 15, longPath);
    SSceneryDescription d;
    ASSERT_EQ(readSceneryDescription(Write(text), d), 1);
    // Of the 300 characters 255 are kept and 45 dropped. Were those 45 taken as a line of their
    // own, the later fields would be read one line early and demPath would get the blank line
    // before it.
    EXPECT_EQ(d.imagePath, std::string(255, 'p'));
    EXPECT_EQ(d.demPath, "terrain\\bay.ras");
    EXPECT_EQ(d.columns, 1201);
}

TEST_F(SceneryDescriptionTest, RefusesDescriptionsItCannotUse)
{
    // Changes the first match only, so the text to replace must first occur on the line meant;
    // text that is not found makes replace throw.
    auto edited = [](const char* from, const char* to) {
        std::string text = kDescription;
        text.replace(text.find(from), std::string(from).size(), to);
        return text;
    };
    std::string twelve = kDescription;
    size_t cut = 0;
    // Each turn moves cut just past the next line end, so twelve turns keep whole lines up to the
    // grid size.
    for (int i = 0; i < 12; ++i) cut = twelve.find('\n', cut) + 1;
    twelve.resize(cut);
    struct Case {
        std::string text;
        bool elevations;
        std::string fault;
    };
    // A semicolon in place of the comma leaves 1201 columns but 0 rows, and 1,1 is accepted. With
    // 8.5E at both corners the elevation grid has no width, a fault only when elevations is true.
    const Case cases[] = {
            {twelve, false, "Scenery info file X.TXT has 12 of its 18 lines."},
            {edited("1201,601", "0,601"), false, "Scenery info file X.TXT gives 0 columns and 601 rows for its elevation grid."},
            {edited("1201,601", "1201,-1"), false, "Scenery info file X.TXT gives 1201 columns and -1 rows for its elevation grid."},
            {edited("1201,601", "1201;601"), false, "Scenery info file X.TXT gives 1201 columns and 0 rows for its elevation grid."},
            {edited("1201,601", "1,1"), false, ""},
            {edited("38.0N", "37.5N"), false, "Scenery info file X.TXT gives the source image a rectangle without width or height."},
            {edited("122.0W", "122.5W"), false, "Scenery info file X.TXT gives the source image a rectangle without width or height."},
            {edited("9E", "8.5E"), true, "Scenery info file X.TXT gives the elevation grid a rectangle without width or height."},
            {edited("9E", "8.5E"), false, ""},
    };
    for (const Case& c : cases) {
        SSceneryDescription d;
        // A short or unusable description still reads as 1, so the return value alone does not
        // show that it can be used.
        ASSERT_EQ(readSceneryDescription(Write(c.text), d), 1);
        EXPECT_EQ(sceneryDescriptionFault(d, "X.TXT", c.elevations), c.fault) << c.text;
    }
}

TEST_F(SceneryDescriptionTest, OnlyTheLastComponentLosesItsExtension)
{
    // A dot counts only after the last slash or backslash: a.b.c becomes a.b.TXT, while the dot in
    // north.old belongs to a folder, so area just gains .TXT.
    const std::pair<const char*, const char*> cases[] = {
            {"C:\\maps\\north.old\\area.txt", "C:\\maps\\north.old\\area.TXT"},
            {"terrain\\sample", "terrain\\sample.TXT"},
            {"terrain/a.b.c", "terrain/a.b.TXT"},
            {"north.old\\area", "north.old\\area.TXT"},
    };
    for (const auto& [typed, read] : cases) EXPECT_EQ(sceneryDescriptionFileName(typed), read) << typed;
}

TEST_F(SceneryDescriptionTest, ADegenerateOrFarRectangleNeverOverflowsAPixel)
{
    // Starting from 7, the zeros prove that both outputs are written even when the rectangle has
    // no size to divide by.
    int x = 7, y = 7;
    positionToImagePixel(atSeconds(10.0, 10.0), atSeconds(10.0, 10.0), atSeconds(10.0, 10.0), 100, 100, x, y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    // 1e300 over a height of 1e-300 is past the range of a double, and converting such a value to
    // int is undefined in C++. The point lies far north, hence a negative row; the column is plain
    // 10 / 1 × 100 = 1000, not cut to the image.
    positionToImagePixel(atSeconds(1e300, 10.0), atSeconds(0.0, 0.0), atSeconds(1e-300, 1.0), 100, 100, x, y);
    EXPECT_EQ(x, 1000);
    EXPECT_LT(y, 0);
}

}  // namespace
