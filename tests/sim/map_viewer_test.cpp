// The moving map: chart files, their geo-referencing, the choice of chart,
// the tiles kept around the view, the pick of a click and the drawn frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/errors/vrk_exception.h"
#include "foundation/time/frame_time.h"
#include "golden_image.h"
#include "render/images/color_tables.h"
#include "render/pipeline/span_fill.h"
#include "render/images/packed_bitmap.h"
#include "render/video/frame_buffer.h"
#include "scene_fixture.h"
#include "scenery/objects/model_object.h"
#include "scenery/objects/world_globals.h"
#include "shell/startup/global_fonts.h"
#include "sim/situation.h"
#include "sim/windows/window_classes.h"
#include "scenery/airports/airport.h"
#include "scenery/navigation/nav_data_manager.h"
#include "scenery/navigation/navaid.h"
#include "support/font_images.h"
#include "sim/map/map_file.h"
#include "sim/map/map_viewer.h"
#include "support/run_program.h"

namespace {

// Ties a position to a chart pixel. The position stays text in the chart file's own notation, so
// loading a chart also runs the latitude and longitude parser.
struct SGridPoint {
    const char* latitude;
    const char* longitude;
    int32_t x, y;
};

// The defaults describe a valid chart of one degree by one degree on 128 by 128 pixels, so a pixel
// is 3600 / 128 = 28.125 arc seconds and tiles of 64 make a two by two chart. Tests change single
// fields from here, and the pixel and distance numbers they expect rest on these values.
struct SChart {
    std::string name = "Test chart";
    std::string prefix = "tst";
    int32_t tile = 64;
    int32_t width = 128, height = 128;
    // Top latitude, left longitude, bottom latitude, right longitude. The figure before the minute
    // mark is a decimal degree when it has a point, so 00.5'N is 1800 arc seconds.
    const char* area[4] = {"00.5'N", "0.0'E", "00.5'S", "1.0'E"};
    int32_t columns = 2, rows = 2;
    // Row by row from the north-west corner, with the corners equal to the area above. A test that
    // changes the area has to change these points too.
    std::vector<SGridPoint> grid = {
        {"00.5'N", "0.0'E", 0, 0}, {"00.5'N", "1.0'E", 128, 0}, {"00.5'S", "0.0'E", 0, 128}, {"00.5'S", "1.0'E", 128, 128}};
};

// The chart as a text tagged stream.
std::string chartText(const SChart& c)
{
    std::ostringstream out;
    out << "<bgno>\n<name>\n" << c.name << "\n<prfx>\n" << c.prefix << "\n<type>\n1\n<tile>\n" << c.tile
        << "\n<size>\n" << c.width << "\n" << c.height << "\n<area>\n";
    for (const char* text : c.area) out << text << "\n";
    // The counts come from columns and rows, not from the size of the grid vector, so a chart can
    // announce more points than it holds.
    out << "<grid>\n" << c.columns << "\n" << c.rows << "\n";
    for (const SGridPoint& p : c.grid)
        out << "<bgno>\n<mpll>\n" << p.latitude << "\n" << p.longitude << "\n<mpxy>\n" << p.x << "\n" << p.y << "\n<endo>\n";
    out << "<endo>\n";
    return out.str();
}

class MapViewerTest : public scene::SceneTest {
protected:
    void SetUp() override
    {
        // The base set-up runs first, because the frame, the palette and the root folder used
        // below belong to the scene fixture.
        SceneTest::SetUp();
        frame(8, 160, 120);
        // With no notice time left, Draw shows the map at once. The notice test sets the time
        // again itself.
        gMapNoticeTimeLeft = 0;
        // Frame time counts 65536 to the second, so this is a sixteenth of a second, and a scroll
        // of 100 pixels a second moves 6.25 pixels a frame, seen as 6.
        gFrameTime = 65536 / 16;
        // 256 entries of three bytes, kept as raw bytes so that they can be written unchanged as
        // .act files.
        palette_.assign(reinterpret_cast<const char*>(gPalette), 768);
        for (const char* set : {"mapicon", "mapiconx", "mapsmall", "mapsmalx"}) writeIconSet(set);
    }
    void TearDown() override
    {
        // Puts the full notice time back, since the global outlives this test.
        gMapNoticeTimeLeft = kMapNoticeTime;
        SceneTest::TearDown();
    }

    void write(const std::string& relative, const std::string& bytes)
    {
        const std::filesystem::path file = root_ / relative;
        std::filesystem::create_directories(file.parent_path());
        // The temporary stream closes at the end of the statement, so the file is complete when
        // the method returns and can be loaded at once. Binary mode keeps pixel and palette bytes
        // unchanged.
        std::ofstream(file, std::ios::binary) << bytes;
    }
    void writeChart(const std::string& file, const SChart& chart) { write("MAPS/" + file, chartText(chart)); }
    // Tiles of the chart: each its own colour, with the chart's palette.
    void writeTiles(const SChart& chart, int count)
    {
        // Tile files are numbered from 1. Tile n is filled with colour 16 * n + 3, so four tiles
        // give 19, 35, 51 and 67. The colour has to fit a byte, which holds up to n = 15 (243).
        for (int n = 1; n <= count; ++n)
            write("MAPS/" + chart.prefix + std::to_string(n) + ".raw",
                  std::string(static_cast<size_t>(chart.tile * chart.tile), static_cast<char>(16 * n + 3)));
        write("MAPS/" + chart.prefix + ".act", palette_);
    }
    // One frame a quarter turn: an arrow of colour 15 on transparent 0.
    void writeIconSet(const std::string& name)
    {
        const std::string path = (root_ / "art" / (name + ".pbg")).string();
        std::filesystem::create_directories(root_ / "art");
        FILE* file = std::fopen(path.c_str(), "wb");
        // A failed assertion leaves only this helper, not SetUp, so the remaining icon sets are
        // still attempted.
        ASSERT_NE(file, nullptr);
        // The header announces four frames, so the loop below must write exactly four bitmaps
        // after it.
        writePBGHeader(4, file);
        for (int turn = 0; turn < 4; ++turn) {
            uint8_t pixels[7 * 7] = {};
            for (int i = 0; i < 7; ++i) {
                const int along = i, across = 3;
                // The seven steps fill a whole line through the centre of the frame: column 3 for
                // turns 0 and 2, row 3 for turns 1 and 3.
                const int x = turn == 0 ? across : turn == 1 ? 6 - along : turn == 2 ? across : along;
                const int y = turn == 0 ? along : turn == 1 ? across : turn == 2 ? 6 - along : across;
                pixels[y * 7 + x] = 15;
            }
            CPackedBitmap frame;
            frame.load(pixels, 7, 7, 0, 0);
            frame.write(file);
        }
        // Closing flushes the frames to disk before a test loads the set.
        std::fclose(file);
        write("art/" + name + ".act", palette_);
    }

    std::string palette_;
};

// Results are arc seconds, north and east positive. A point makes the figure decimal degrees,
// 37.05 * 3600 = 133380, so the zero after the point must count. A space separates degrees from
// minutes and seconds: 37 * 3600 + 30 * 60 + 15 = 135015, negative for south. Text without a
// hemisphere letter, with a hyphen or with nothing in it gives 0 rather than an error.
TEST(MapTextsTest, LatitudeAndLongitudeTextsParse)
{
    struct Case {
        const char* text;
        double latitude;
    } const latitudes[] = {
        {"37.5'N", 135000.0},
        {"37.05'N", 133380.0},
        {"37 30'15\"S", -135015.0},
        {"37 30'N", 135000.0},
        {"37 30'S", -135000.0},
        {"00.5'S", -1800.0},
        {"37", 0.0},
        {"37-30'N", 0.0},
        {"", 0.0},
    };
    for (const Case& c : latitudes) EXPECT_DOUBLE_EQ(ParseMapLatitude(c.text), c.latitude) << c.text;
    // Reuses the latitude struct, so its latitude field holds the expected longitude here.
    const Case longitudes[] = {
        {"122.25'W", -440100.0},
        {"122 15'30\"W", -440130.0},
        {"8 30'E", 30600.0},
        {"1.0'E", 3600.0},
        {"", 0.0},
    };
    for (const Case& c : longitudes) EXPECT_DOUBLE_EQ(ParseMapLongitude(c.text), c.latitude) << c.text;
    // The parser returns a signed value, while SLongitude brings it into the full circle of
    // 1296000 arc seconds: 1296000 - 440100 = 855900.
    EXPECT_DOUBLE_EQ(SLongitude(ParseMapLongitude("122.25'W")).value(), 855900.0);
}

// Distances are in feet, 6076 to the nautical mile. In these rows an airport under three miles
// wins even against a nearer navaid (2.5 against 2), and a navaid under three wins once the
// airport is beyond the limit (2.9 against 3.1). Exactly three miles is already too far. The -1
// goes with a false flag, where there is no candidate.
TEST(MapPickTest, ClicksPickTheNearAirportUnlessTheNavaidIsClearlyNearer)
{
    constexpr double nm = 6076.0;
    struct Case {
        bool airport;
        double da;
        bool navaid;
        double dn;
        EMapPick pick;
    } const cases[] = {
        {true, 2.5 * nm, true, 2 * nm, EMapPick::kAirport},
        {true, 3.5 * nm, true, 2 * nm, EMapPick::kNavaid},
        {true, 4.5 * nm, true, 3.2 * nm, EMapPick::kNothing},
        {true, 2.5 * nm, true, 3.5 * nm, EMapPick::kAirport},
        {true, 3.1 * nm, true, 2.9 * nm, EMapPick::kNavaid},
        {true, 2 * nm, false, -1, EMapPick::kAirport},
        {true, 3 * nm, false, -1, EMapPick::kNothing},
        {false, -1, true, 2.99 * nm, EMapPick::kNavaid},
        {false, -1, false, -1, EMapPick::kNothing},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChooseMapPick(c.airport, c.da, c.navaid, c.dn), c.pick) << c.da / nm << " " << c.dn / nm;
}

TEST_F(MapViewerTest, PixelDistanceAcrossTheChartMatchesTheGreatCircle)
{
    writeChart("one.map", SChart{});
    CMapFile chart;
    // The file was written as MAPS/one.map, so loading must also accept backslashes and another
    // letter case.
    chart.Load("MAPS\\ONE.MAP");
    EXPECT_EQ(chart.tilesAcross, 2);
    EXPECT_EQ(chart.tilesDown, 2);
    // geod on the engine's sphere gives the metres; the map measures feet.
    test_support::ProgramRun run;
    run.program = "/usr/bin/geod";
    // On a sphere of this radius one degree of arc is 60 * 6076 = 364560 feet, which ties the
    // metres from geod to the map's nautical mile. The -I option asks for the distance between two
    // given points.
    run.args = {"+a=6366586.0107", "+es=0", "-I", "+units=m", "-f", "%.3f"};
    // Latitude and longitude of the first point, then of the second, in degrees.
    run.input = "0.5 0 0.5 1\n";
    const std::string answer = test_support::runProgram(run).out;
    ASSERT_NE(answer.rfind('\t'), std::string::npos) << answer;
    // geod prints two azimuths and then the distance, separated by tabs, so the text after the
    // last tab is the distance.
    const double metres = std::stod(answer.substr(answer.rfind('\t') + 1));
    EXPECT_NEAR(chart.PixelDistance(0, 40, 128, 40), metres / 0.3048, 1.0);
    char label[32];
    std::snprintf(label, sizeof label, "%.1f NM", chart.PixelDistance(0, 40, 128, 40) / 6076.0);
    EXPECT_STREQ(label, "60.0 NM");

    // Pixels and positions convert both ways through the grid.
    int32_t x = 0, y = 0;
    // The middle of the chart, half a degree east of its left edge, belongs at pixel 64, 64. The
    // 30 arc seconds allowed on the way back are about one pixel of 28.125.
    chart.PositionToPixel(SPosition(0.0, 1800.0, 0.0), x, y);
    EXPECT_NEAR(x, 64, 1);
    EXPECT_NEAR(y, 64, 1);
    SPosition back;
    chart.PixelToPosition(64, 64, back);
    EXPECT_NEAR(back.latitude, 0.0, 30.0);
    EXPECT_NEAR(back.longitude.value(), 1800.0, 30.0);
    // The chart's corner itself counts as inside, and one arc second further north does not.
    EXPECT_TRUE(chart.Contains(SPosition(1800.0, 3600.0, 0.0)));
    EXPECT_FALSE(chart.Contains(SPosition(1801.0, 100.0, 0.0)));
    // One arc second west of the chart's left edge, which as a wrapped longitude is a huge number.
    // It must not be taken for a place on the chart.
    EXPECT_FALSE(chart.Contains(SPosition(0.0, 1296000.0 - 1.0, 0.0)));
}

TEST_F(MapViewerTest, PixelsFarOffTheChartConvertWithoutOverflow)
{
    // Found by fuzzing: a position far off a chart comes back as the
    // extreme pixel, and its way back to a position must not overflow.
    writeChart("one.map", SChart{});
    CMapFile chart;
    chart.Load("MAPS\\ONE.MAP");
    const int32_t far[] = {INT32_MIN, INT32_MAX};
    for (int32_t x : far) {
        for (int32_t y : far) {
            SPosition position;
            chart.PixelToPosition(x, y, position);
            EXPECT_TRUE(std::isfinite(position.latitude) && std::isfinite(position.longitude.value())) << x << " " << y;
            // Besides being finite, the result must stay off the chart, or an extreme pixel would
            // pass for a real place.
            EXPECT_FALSE(chart.Contains(position)) << x << " " << y;
        }
    }
}

// Each case spoils one property of a valid chart. grid1 also drops two points, so its count still
// fits one column by two rows and only the single column is wrong. short announces 2 * 3 = 6
// points but holds 4. samex and samey put two neighbouring points on the same pixel column or row,
// leaving a grid cell without width or height.
TEST_F(MapViewerTest, BadChartsAreRefusedByNameAndTheOthersLoad)
{
    struct Case {
        const char* file;
        void (*spoil)(SChart&);
    } const cases[] = {
        {"zero.map", [](SChart& c) { c.width = 0; }},
        {"tile0.map", [](SChart& c) { c.tile = 0; }},
        {"tilebig.map", [](SChart& c) { c.tile = 2048; }},
        {"grid1.map", [](SChart& c) { c.columns = 1; c.grid.resize(2); }},
        {"short.map", [](SChart& c) { c.rows = 3; }},
        {"samex.map", [](SChart& c) { c.grid[1].x = 0; }},
        {"samey.map", [](SChart& c) { c.grid[3].y = 0; }},
        {"prefix.map", [](SChart& c) { c.prefix = "..\\..\\etc\\x"; }},
    };
    for (const Case& c : cases) {
        SChart chart;
        c.spoil(chart);
        writeChart(c.file, chart);
        CMapFile map;
        try {
            map.Load((std::string("MAPS\\") + c.file).c_str());
            // Reached only when Load returns without throwing, which means a bad chart was
            // accepted.
            ADD_FAILURE() << c.file;
        } catch (const VRK_WinException& error) {
            EXPECT_NE(std::string(error.getMessage()).find(c.file), std::string::npos) << error.getMessage();
        }
    }
    writeChart("good.map", SChart{});
    // The viewer loads the charts of the MAPS folder in its constructor and reports refused ones
    // on stderr, so the capture has to surround the construction. The spoiled files from the loop
    // are still in the folder.
    testing::internal::CaptureStderr();
    CMapViewer viewer;
    const std::string said = testing::internal::GetCapturedStderr();
    ASSERT_EQ(viewer.maps.size(), 1u);
    EXPECT_EQ(viewer.maps[0]->name, "Test chart");
    // The folder search names the files in capitals.
    for (const Case& c : cases) {
        std::string upper(c.file);
        // toupper is undefined for negative values, hence the step through unsigned char.
        for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        EXPECT_NE(said.find(upper), std::string::npos) << c.file;
    }
}

TEST_F(MapViewerTest, TheChartWithTheShorterDiagonalWinsAndAPositionOutsideDrawsNothing)
{
    SChart wide;
    wide.name = "Wide";
    wide.area[0] = "01.0'N";
    wide.area[2] = "01.0'S";
    wide.area[3] = "2.0'E";
    // Two degrees by two on the same 128 pixels, so this chart contains the default one and has
    // the longer diagonal.
    wide.grid = {{"01.0'N", "0.0'E", 0, 0}, {"01.0'N", "2.0'E", 128, 0}, {"01.0'S", "0.0'E", 0, 128}, {"01.0'S", "2.0'E", 128, 128}};
    writeChart("a.map", wide);
    writeChart("b.map", SChart{});
    CMapViewer viewer;
    ASSERT_EQ(viewer.maps.size(), 2u);
    viewer.SetWindow(0, 0, 99, 79);
    viewer.ChooseMap(SPosition(0.0, 1800.0, 0.0));
    ASSERT_TRUE(viewer.HasMap());
    EXPECT_EQ(viewer.current->name, "Test chart");
    // 5400 arc seconds is 1.5 degrees east, beyond the small chart's edge at 3600, so only the
    // wide one is left.
    viewer.ChooseMap(SPosition(0.0, 5400.0, 0.0));
    ASSERT_TRUE(viewer.HasMap());
    EXPECT_EQ(viewer.current->name, "Wide");
    // Ten degrees north lies on neither chart. Draw chooses the chart again for the position it is
    // given, so it also drops the one chosen before.
    EXPECT_EQ(viewer.Draw(SPosition(36000.0, 1800.0, 0.0)), 0);
    EXPECT_FALSE(viewer.HasMap());
}

TEST_F(MapViewerTest, TileSize256KeepsFiveByFiveTilesAndReportsMissingFilesOnce)
{
    CMapFile chart;
    chart.prefix = "big";
    chart.tileSize = 256;
    chart.width = chart.height = 4096;
    // No chart file is loaded here, so the counts have to be worked out by hand from the fields:
    // 4096 / 256 = 16 tiles each way.
    chart.ComputeTileCounts();
    testing::internal::CaptureStderr();
    // Pixel 2048 lies in tile 8, so the block runs from tile 6 to tile 10 in both directions.
    // Tiles whose files are missing still take their place in the list.
    chart.UpdateTiles(2048, 2048);
    EXPECT_EQ(chart.tiles.size(), 25u);
    EXPECT_NE(chart.FindTile(6, 6), nullptr);
    EXPECT_NE(chart.FindTile(10, 10), nullptr);
    EXPECT_EQ(chart.FindTile(11, 6), nullptr);
    // One tile to the right the block becomes 7 to 11: column 6 goes and column 11 comes, which
    // asks for five new files on top of the first 25.
    chart.UpdateTiles(2048 + 256, 2048);
    EXPECT_EQ(chart.tiles.size(), 25u);
    EXPECT_EQ(chart.FindTile(6, 6), nullptr);
    EXPECT_NE(chart.FindTile(11, 6), nullptr);
    // Freeing the tiles must not forget which files were missing, or the next update would report
    // them again.
    chart.FreeTiles();
    chart.UpdateTiles(2048, 2048);
    const std::string said = testing::internal::GetCapturedStderr();
    // 30 files in all, each named once however often it is asked for.
    EXPECT_EQ(chart.badTiles.size(), 30u);
    size_t lines = 0;
    for (char ch : said) lines += ch == '\n';
    EXPECT_EQ(lines, 30u);
    // At the chart's corner the block is cut.
    chart.UpdateTiles(0, 0);
    EXPECT_EQ(chart.tiles.size(), 25u);
    // Pixel 4095 lies in tile 15, the last one, so only tiles 13 to 15 remain each way, three by
    // three. At the top left corner above there is still a full block of 25.
    chart.UpdateTiles(4095, 4095);
    EXPECT_EQ(chart.tiles.size(), 9u);
}

TEST_F(MapViewerTest, ScrollIsClampedAndZeroWhenTheWindowIsLarger)
{
    writeChart("one.map", SChart{});
    writeTiles(SChart{}, 4);
    CMapViewer viewer;
    viewer.SetWindow(0, 0, 99, 59);
    viewer.ChooseMap(SPosition(0.0, 1800.0, 0.0));
    struct Case {
        int32_t x, y, expectX, expectY;
    } const cases[] = {{10, 20, 10, 20}, {-5, -5, 0, 0}, {500, 500, 29, 69}};
    for (const Case& c : cases) {
        viewer.SetScroll(c.x, c.y);
        int32_t x = 0, y = 0;
        viewer.GetScroll(x, y);
        EXPECT_EQ(x, c.expectX);
        EXPECT_EQ(y, c.expectY);
    }
    // Now the window is wider than the chart, so the horizontal scroll is forced to 0 while the
    // vertical one still works on its own.
    viewer.SetWindow(0, 0, 299, 59);
    viewer.SetScroll(40, 40);
    int32_t x = 0, y = 0;
    viewer.GetScroll(x, y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 40);
    // A scroll key first ends following, then moves at 100 pixels a second.
    viewer.SetWindow(0, 0, 99, 59);
    viewer.SetScroll(10, 10);
    EXPECT_EQ(viewer.IsFollowing(), 1);
    viewer.ScrollRight(nullptr, 0);
    EXPECT_EQ(viewer.IsFollowing(), 0);
    // Only this second call moves the map, 10 + 6 = 16, because the first was spent on ending the
    // following. ScrollDown then moves at once.
    viewer.ScrollRight(nullptr, 0);
    viewer.ScrollDown(nullptr, 0);
    viewer.GetScroll(x, y);
    EXPECT_EQ(x, 16);
    EXPECT_EQ(y, 16);
}

TEST_F(MapViewerTest, TheNoticeAloneShowsForThreeSecondsOfFrames)
{
    writeChart("one.map", SChart{});
    writeTiles(SChart{}, 4);
    CMapViewer viewer;
    viewer.SetWindow(10, 10, 109, 89);
    gMapNoticeTimeLeft = kMapNoticeTime;
    // One second a frame, so the notice should last three of the five frames.
    gFrameTime = 65536;
    viewer.ChooseMap(SPosition(0.0, 1800.0, 0.0));
    viewer.BeginMeasure(20, 20);
    viewer.UpdateMeasure(80, 60);
    int drawnWithNotice = 0;
    for (int frame = 0; frame < 5; ++frame) {
        // Without clearing, a line left from an earlier frame could satisfy the check for a later
        // one.
        clearFrameBuffer();
        // Read before Draw, because Draw counts the time down.
        const int32_t before = gMapNoticeTimeLeft;
        EXPECT_EQ(viewer.Draw(SPosition(0.0, 1800.0, 0.0)), 1);
        // The measure line (colour 1) appears only once the notice is over.
        bool line = false;
        for (int y = 10; y <= 89; ++y)
            for (int x = 10; x <= 109; ++x) line = line || gFrameBuffer.rows[y][x] == 1;
        if (before > 0) {
            ++drawnWithNotice;
            EXPECT_FALSE(line) << frame;
        } else {
            EXPECT_TRUE(line) << frame;
        }
    }
    // Makes sure both branches ran: three frames with the notice and two with the line.
    EXPECT_EQ(drawnWithNotice, 3);
}

TEST_F(MapViewerTest, ATwoByTwoTileChartWithTheUserAirplaneAndAMeasure)
{
    writeChart("one.map", SChart{});
    writeTiles(SChart{}, 4);
    test_support::writeGlobalFontImages(root_);
    // The fonts' glyphs are mapped through the default palette: the scene's,
    // so that glyph and background stay apart.
    write("art/default.act", palette_);
    // Saved before loadDefaultPalette overwrites the global table, and copied back at the end.
    const std::vector<PaletteEntry> previousDefault(gDefaultPalette, gDefaultPalette + 256);
    // Has to come before the fonts are loaded, since their glyphs are mapped through this palette
    // at that point.
    loadDefaultPalette();
    loadGlobalFonts();
    const SAirplaneHooks previousHooks = gAirplaneHooks;
    {
        CSituation situation;
        // After the situation, which installs the airplane class's own hooks.
        gAirplaneHooks.isAirplane = [](const CWorldObject*) { return true; };
        gSituation = &situation;
        auto* airplane = new CModelObject;
        // On the default chart this is about pixel 51, 77: 1440 / 28.125 = 51.2 and (1800 + 360) /
        // 28.125 = 76.8.
        airplane->SetPosition(SPosition(-360.0, 1440.0, 0.0));
        // Heading 100 degrees: the frame of the quarter turn, an arrow east.
        airplane->SetAngles(SVector(0.0, 100.0 * 3.14159265358979 / 180.0, 0.0));
        situation.AddWorldObject(airplane);
        gUserObject = airplane;

        CMapViewer viewer;
        viewer.SetWindow(10, 10, 149, 109);
        viewer.ChooseMap(SPosition(0.0, 1800.0, 0.0));
        viewer.BeginMeasure(30, 30);
        viewer.UpdateMeasure(120, 50);
        // The line runs 90 pixels across and 20 down, about 92.2 pixels. At 28.125 arc seconds a
        // pixel, or 0.46875 nautical miles, that is 43.2.
        EXPECT_EQ(viewer.MeasureText(), "43.2 NM");
        EXPECT_EQ(viewer.Draw(airplane->GetPosition()), 1);
        // An empty text means the frame matches the stored image.
        EXPECT_EQ(golden::compareWithGolden("moving_map", capture(), 0, 0, "sim"), "");
        // Both globals are cleared before the block ends, since the situation they refer to is
        // destroyed there.
        gUserObject = nullptr;
        gSituation = nullptr;
    }
    gAirplaneHooks = previousHooks;
    freeGlobalFonts();
    std::copy(previousDefault.begin(), previousDefault.end(), gDefaultPalette);
}

// Where the information windows were asked for: airports and navaids by position.
std::vector<std::string> gPicked;

TEST_F(MapViewerTest, AClickOpensTheInformationOfTheNearAirportOrNavaid)
{
    writeChart("one.map", SChart{});
    CSituation situation;
    gSituation = &situation;
    // Copied before the test puts in its own window makers, and restored at the end so that later
    // tests find the real ones.
    const SWindowClassHooks previousClasses = gWindowClassHooks;
    // Both makers only note the kind and the whole arc seconds of longitude, then return no
    // window, so the test sees what was asked for without opening anything. They capture nothing,
    // which is why the record is a global.
    registerWindowClass('aiwn', [](CWorldObject* airport) -> CFloatingWindow* {
        gPicked.push_back("airport " + std::to_string(static_cast<int>(airport->GetPosition().longitude.value())));
        return nullptr;
    });
    gWindowClassHooks.createNavaidWindow = [](const CNavaid& navaid) -> CFloatingWindow* {
        gPicked.push_back("navaid " + std::to_string(static_cast<int>(navaid.GetPosition().longitude.value())));
        return nullptr;
    };
    CMapViewer viewer;
    viewer.SetWindow(10, 10, 109, 89);
    viewer.ChooseMap(SPosition(0.0, 1800.0, 0.0));
    SPosition clicked;
    // The position under chart pixel 64, 64. The click below adds the window's corner at 10, 10 to
    // reach the same pixel, which holds only while the scroll is zero.
    viewer.current->PixelToPosition(64, 64, clicked);
    struct Case {
        double navaidMiles, airportMiles;
        const char* picked;
    } const cases[] = {{2.0, 2.5, "airport"}, {2.0, 3.5, "navaid"}, {3.5, 4.5, nullptr}};
    for (const Case& c : cases) {
        // A new manager for each case, so that objects from the case before cannot be picked.
        CNavDataManager manager;
        gNavDataManager = &manager;
        auto* navaid = new CNavaid;
        navaid->SetPosition(clicked.OffsetBy(SVector(c.navaidMiles * 6076.0, 0.0, 0.0)));
        manager.GetNavaids().add(navaid);
        auto* airport = new CAirport;
        // The negative offset puts the airport on the opposite side of the click from the navaid,
        // so the two differ in longitude and the recorded number tells which one was used.
        airport->SetPosition(clicked.OffsetBy(SVector(-c.airportMiles * 6076.0, 0.0, 0.0)));
        manager.GetAirports().add(airport);
        gPicked.clear();
        viewer.Click(10 + 64, 10 + 64);
        if (!c.picked) {
            // The message is only built when the check fails, so front is not called on an empty
            // list.
            EXPECT_TRUE(gPicked.empty()) << gPicked.front();
        } else {
            const SPosition& at = std::string(c.picked) == "airport" ? airport->GetPosition() : navaid->GetPosition();
            // Comparing the whole list also proves that exactly one window was asked for.
            EXPECT_EQ(gPicked, std::vector<std::string>{std::string(c.picked) + " " +
                                                        std::to_string(static_cast<int>(at.longitude.value()))});
        }
        // Cleared before the manager goes out of scope at the end of the round.
        gNavDataManager = nullptr;
    }
    gWindowClassHooks = previousClasses;
    gSituation = nullptr;
}

}  // namespace
