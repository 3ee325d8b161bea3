// The world map console and its coastlines, on a headless 640 x 320 frame.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "cad_test_support.h"
#include "editor/map/map_console.h"
#include "editor/map/world_coastline_map.h"
#include "foundation/errors/vrk_exception.h"
#include "globe/globe.h"
#include "golden_image.h"
#include "render/draw2d/draw2d.h"
#include "render/pipeline/span_fill.h"
#include "render/pipeline/view_transform.h"
#include "render/images/color_tables.h"
#include "render/video/frame_buffer.h"

namespace {

// At 640 x 320 the world view has 2025 arc seconds to a pixel both ways: 1296000 / 640 across and
// 648000 / 320 down. The pixel positions expected in the world view tests follow from that.
constexpr int kWidth = 640;
constexpr int kHeight = 320;

// Appends the value with its highest byte first, whatever the host's byte order. The cast to
// unsigned keeps the shifts well defined for negative coordinates: -10000000 goes out as FF 67 69
// 80.
void put32(std::string& out, int32_t value)
{
    const auto u = static_cast<uint32_t>(value);
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((u >> shift) & 0xFF));
}

void put16(std::string& out, int16_t value)
{
    const auto u = static_cast<uint16_t>(value);
    out.push_back(static_cast<char>(u >> 8));
    out.push_back(static_cast<char>(u & 0xFF));
}

// A polygon of a shoreline file: points in degrees (longitude, latitude);
// `declared` points in the header (the points given when 0).
void addPolygon(std::string& file, const std::vector<std::pair<double, double>>& points, int16_t greenwich,
                int32_t declared = 0)
{
    put32(file, 1);
    put32(file, declared ? declared : static_cast<int32_t>(points.size()));
    put32(file, 1);
    for (int i = 0; i < 5; ++i) put32(file, 0);
    put16(file, greenwich);
    put16(file, 0);
    for (const auto& [lon, lat] : points) {
        put32(file, static_cast<int32_t>(lon * 1e6));
        put32(file, static_cast<int32_t>(lat * 1e6));
    }
}

// The island on both sides of the date line: 179 E to 179 W (stored as 181),
// 10 S to 10 N.
std::string islandFile()
{
    std::string file;
    addPolygon(file, {{179, 10}, {181, 10}, {181, -10}, {179, -10}}, 1);
    return file;
}

// A map whose segments are counted instead of drawn.
class CountingMap : public CMap {
public:
    std::vector<std::pair<SPosition, SPosition>> segments;
    // DrawCircle() sends its segments through this virtual method, so recording them here shows
    // the geometry without pixels.
    void DrawLatLonLine(const SPosition& p1, const SPosition& p2) override { segments.emplace_back(p1, p2); }
};

class WorldMapTest : public cad_test::CadTest {
protected:
    void SetUp() override
    {
        CadTest::SetUp();
        frame(8, kWidth, kHeight);
        CGlobe::BuildLatitudeBands();
        std::filesystem::create_directories(root_ / "coast");
    }
    void writeCoast(const std::string& name, const std::string& bytes) { writeText(root_ / "coast" / name, bytes); }
    static uint8_t pixel(int x, int y) { return gFrameBuffer.rows[y][x]; }
    // Columns of the frame's row that are not 0.
    static std::vector<int> litColumns(int y)
    {
        std::vector<int> lit;
        for (int x = 0; x < kWidth; ++x)
            if (pixel(x, y)) lit.push_back(x);
        return lit;
    }
};

// Longitude 324000 is 160 pixels right of the centre column 320, giving 480; latitude -162000 is
// 80 rows below row 160, giving 240, as y grows downward. 972000 is past the date line and counts
// as -324000, so it lands at 160.
TEST_F(WorldMapTest, WorldViewPutsGreenwichAtTheCentreAndTheDateLineAtTheLeftEdge)
{
    CMap map;
    struct Case {
        double latitude, longitude;
        int32_t x, y;
    } const cases[] = {
        {0, 0, 320, 160},
        {0, 648000, 0, 160},
        {324000, 0, 320, 0},
        {-162000, 324000, 480, 240},
        {0, 972000, 160, 160},  // 90 W
    };
    for (const Case& c : cases) {
        int32_t x = -1, y = -1;
        map.LatLonToScreen(SPosition(c.latitude, c.longitude, 0.0), x, y);
        EXPECT_EQ(x, c.x) << c.latitude << " " << c.longitude;
        EXPECT_EQ(y, c.y) << c.latitude << " " << c.longitude;
        const SPosition back = map.ScreenToPosition(c.x, c.y);
        EXPECT_NEAR(back.latitude, c.latitude, 1e-6);
        EXPECT_NEAR(SLongitude::WrapDifference(back.longitude.value() - c.longitude), 0.0, 1e-6);
    }
}

// A margin of 20 leaves 600 x 280 pixels for the region, so its south-west corner falls on (20,
// 300). Greenwich, halfway between west and east, falls on the middle column although the
// longitudes wrap there.
TEST_F(WorldMapTest, RegionMappingLeavesTheMarginFree)
{
    CMap map;
    map.margin = 20;
    // 10 W to 10 E across Greenwich, the equator to 10 N.
    map.SetRegion(SPosition(0.0, -36000.0, 0.0), SPosition(36000.0, 36000.0, 0.0));
    int32_t x = 0, y = 0;
    map.LatLonToScreen(SPosition(0.0, -36000.0, 0.0), x, y);
    EXPECT_EQ(x, 20);
    EXPECT_EQ(y, kHeight - 20);
    map.LatLonToScreen(SPosition(36000.0, 0.0, 0.0), x, y);
    EXPECT_EQ(x, kWidth / 2);
    EXPECT_EQ(y, 20);
    const SPosition centre = map.ScreenToPosition(kWidth / 2, kHeight / 2);
    EXPECT_NEAR(centre.latitude, 18000.0, 1e-6);
    EXPECT_NEAR(SLongitude::WrapDifference(centre.longitude.value()), 0.0, 1e-6);
}

// A region pushed over a pole is slid back until it touches it. 300000 to 320000 moved by 10000
// would reach 330000, past the pole at 324000, so it ends as 304000 to 324000, still 20000 high.
// Longitudes move by the full amount.
TEST_F(WorldMapTest, PanningPastAPoleKeepsTheRegionSize)
{
    struct Case {
        double south, north, dLat;
        float expectSouth, expectNorth;
    } const cases[] = {
        {300000, 320000, 10000, 304000, 324000},
        {-320000, -300000, -10000, -324000, -304000},
        {0, 3600, 3600, 3600, 7200},
    };
    for (const Case& c : cases) {
        CMap map;
        map.SetRegion(SPosition(c.south, 3600.0, 0.0), SPosition(c.north, 7200.0, 0.0));
        map.Pan(c.dLat, 3600.0);
        EXPECT_EQ(map.south, c.expectSouth);
        EXPECT_EQ(map.north, c.expectNorth);
        EXPECT_EQ(map.west.value(), 7200.0);
        EXPECT_EQ(map.east.value(), 10800.0);
    }
    CMap map;
    map.SetRegion(SPosition(0.0, 0.0, 0.0), SPosition(36000.0, 36000.0, 0.0));
    // Centring on 320000 asks for 302000 to 338000; the same limit turns it into 288000 to 324000.
    map.CenterOn(SPosition(320000.0, 100.0, 0.0));
    EXPECT_EQ(map.north, 324000.0f);
    EXPECT_EQ(map.south, 288000.0f);
}

// 644400 falls in column 638 and 651600 in column 641, which wraps to 1. The segment is split at
// the edge; drawn as one line from 638 to 1 it would cross the whole row.
TEST_F(WorldMapTest, ASegmentAcrossTheDateLineIsDrawnToBothEdges)
{
    CMap map;
    gColor = 255;
    map.DrawLatLonLine(SPosition(0.0, 644400.0, 0.0), SPosition(0.0, 651600.0, 0.0));
    EXPECT_EQ(litColumns(160), (std::vector<int>{0, 1, 638, 639}));
    clearFrameBuffer();
    // An ordinary segment is one line.
    map.DrawLatLonLine(SPosition(0.0, 0.0, 0.0), SPosition(0.0, 3 * 3600.0 * 1.6875, 0.0));
    // The segment is 18225 arc seconds long, 9 pixels of 2025, and both end pixels are drawn,
    // which makes 10.
    EXPECT_EQ(litColumns(160).size(), 10u);
}

// The south-west corner of a globe tile: rows grow northward in bands.
SPosition tileCorner(int x, int z) { return SPosition(CGlobe::GlobeTileSouthLatitude(z), x * 5062.5, 0.0); }

TEST_F(WorldMapTest, ZoomCommandsShowTheirRegions)
{
    // A super tile is a block of 16 x 16 globe tiles. The numbers given may name any tile in it:
    // 37 rounds down to 32 and 130 to 128, and 47 and 143 give the same block.
    const SPosition sw(tileCorner(32, 128)), ne(tileCorner(48, 144));
    // zoom equator runs from 30 W to 30 E, so its west value, 1188000, is above its east value,
    // 108000. The last block must end at 1296000 and not at 0.
    struct Case {
        const char* command;
        double south, west, north, east;
    } const cases[] = {
        {"zoom usa", 83700, 836325, 178200, 1077300},
        {"zoom equator", -108000, 1188000, 108000, 108000},
        {"zoom super tile 37 130", sw.latitude, sw.longitude, ne.latitude, ne.longitude},
        {"zoom super tile 47 143", sw.latitude, sw.longitude, ne.latitude, ne.longitude},
        {"zoom globe tile 32 128", sw.latitude, sw.longitude, tileCorner(33, 129).latitude, tileCorner(33, 129).longitude},
        {"zoom super tile 255 255", tileCorner(240, 240).latitude, tileCorner(240, 240).longitude,
         CGlobe::GlobeTileSouthLatitude(256), 1296000},
    };
    for (const Case& c : cases) {
        CMap map;
        map.ExecuteCommand(VRKStr(c.command));
        EXPECT_EQ(map.world, 0) << c.command;
        EXPECT_FLOAT_EQ(map.south, static_cast<float>(c.south)) << c.command;
        EXPECT_FLOAT_EQ(map.north, static_cast<float>(c.north)) << c.command;
        EXPECT_DOUBLE_EQ(map.west.value(), c.west) << c.command;
        EXPECT_DOUBLE_EQ(map.east.value(), c.east) << c.command;
        map.ExecuteCommand(VRKStr("full"));
        EXPECT_EQ(map.world, 1) << c.command;
    }
}

TEST_F(WorldMapTest, GlobeTileZoomWithoutNumbersTakesTheTileUnderTheCursor)
{
    CMap map;
    map.cursorX = 100;
    map.cursorY = 70;
    // The expected tile is worked out before the command, because zooming changes what lies under
    // the cursor.
    const SPosition under = map.ScreenToPosition(100, 70);
    const int x = CGlobe::GlobeTileX(under), z = CGlobe::GlobeTileZ(under);
    map.ExecuteCommand(VRKStr("zoom globe tile"));
    EXPECT_EQ(map.world, 0);
    EXPECT_FLOAT_EQ(map.south, static_cast<float>(tileCorner(x, z).latitude));
    EXPECT_FLOAT_EQ(map.north, static_cast<float>(tileCorner(x, z + 1).latitude));
    EXPECT_DOUBLE_EQ(map.west.value(), tileCorner(x, z).longitude.value());
    EXPECT_DOUBLE_EQ(map.east.value(), tileCorner(x + 1, z).longitude.value());
    // The cursor's position lies inside the region.
    EXPECT_EQ(map.Outcode(under), 0);
}

// Tile numbers run from 0 to 255. A refused command must leave the region alone, so the world view
// is still on afterwards.
TEST_F(WorldMapTest, OutOfRangeTileNumbersAreRefusedAndOtherWordsReachTheConsole)
{
    for (const char* command : {"zoom globe tile 256 0", "zoom super tile 0 -1", "zoom globe tile 3 999"}) {
        CMap map;
        try {
            map.ExecuteCommand(VRKStr(command));
            ADD_FAILURE() << command;
        } catch (const VRK_WinException& error) {
            EXPECT_STREQ(error.getMessage(), "zoom: globe tile out of range");
        }
        EXPECT_EQ(map.world, 1) << command;
    }
    CMap map;
    // Words left after a zoom are run as further commands, so exit takes effect on the same line.
    // zoom in names no region and is handed on to the console, which changes gZoom.
    map.ExecuteCommand(VRKStr("zoom usa exit"));
    EXPECT_EQ(map.exitFlag, 1);
    const int32_t zoom = gZoom;
    map.ExecuteCommand(VRKStr("zoom in"));
    EXPECT_EQ(gZoom, zoomedIn(zoom));
}

// The line gains 1 of latitude for every 2 of longitude, so it leaves through the east edge at
// longitude 3600 and latitude 2700. The end already inside is not moved.
TEST_F(WorldMapTest, ClipLineMovesTheOuterEndToTheRegionCorner)
{
    CMap map;
    map.SetRegion(SPosition(0.0, 0.0, 0.0), SPosition(3600.0, 3600.0, 0.0));
    SPosition inner(1800.0, 1800.0, 0.0), outer(5400.0, 9000.0, 0.0);
    ASSERT_TRUE(map.ClipLine(inner, outer));
    EXPECT_DOUBLE_EQ(outer.latitude, 2700.0);
    EXPECT_DOUBLE_EQ(outer.longitude.value(), 3600.0);
    EXPECT_DOUBLE_EQ(inner.latitude, 1800.0);
    EXPECT_DOUBLE_EQ(inner.longitude.value(), 1800.0);
    // Both ends north of the region: nothing is left.
    SPosition a(4000.0, 100.0, 0.0), b(5000.0, 3000.0, 0.0);
    EXPECT_FALSE(map.ClipLine(a, b));
    // The bits add up: 8 stands for west, and south with east gives 2 | 4. Longitude 1295900
    // counts as 100 west of 0, not as far to the east.
    EXPECT_EQ(map.Outcode(SPosition(1800.0, 1296000.0 - 100.0, 0.0)), 8);
    EXPECT_EQ(map.Outcode(SPosition(-1.0, 3601.0, 0.0)), 2 | 4);
}

TEST_F(WorldMapTest, CircleIsSixtyFourConnectedSegments)
{
    CountingMap map;
    const SPosition centre(36000.0, 36000.0, 0.0);
    map.DrawCircle(centre, 364560.0);  // one degree
    ASSERT_EQ(map.segments.size(), 64u);
    // Each segment starts at exactly the point where the one before ended, so the outline has no
    // gaps. It begins due north of the centre, at 36000 + 3600.
    for (size_t i = 1; i < map.segments.size(); ++i) EXPECT_EQ(map.segments[i].first, map.segments[i - 1].second);
    EXPECT_DOUBLE_EQ(map.segments.front().first.latitude, 39600.0);
    EXPECT_DOUBLE_EQ(map.segments.front().first.longitude.value(), 36000.0);
    EXPECT_NEAR(map.segments.back().second.latitude, 39600.0, 1e-3);
    // In a region the segments outside are left out.
    map.segments.clear();
    map.SetRegion(SPosition(36000.0, 0.0, 0.0), SPosition(72000.0, 72000.0, 0.0));
    map.DrawCircle(centre, 364560.0);
    // The region's south edge passes through the centre of the circle, so 33 of the 64 segments,
    // one over half, are kept.
    EXPECT_EQ(map.segments.size(), 33u);
}

TEST_F(WorldMapTest, FillRectangleAcrossTheDateLineFillsBothEdges)
{
    CMap map;
    gColor = 7;
    map.FillRectangle(SPosition(-36000.0, 644400.0, 0.0), SPosition(36000.0, 651600.0, 0.0));
    EXPECT_EQ(litColumns(160), (std::vector<int>{0, 1, 638, 639}));
    EXPECT_EQ(pixel(0, 160), 7);
    EXPECT_EQ(pixel(0, 100), 0);
    clearFrameBuffer();
    // 3600 arc seconds are 1.8 pixels, which fills columns 320 and 321; row 159 is the first above
    // the equator.
    map.FillRectangle(SPosition(0.0, 0.0, 0.0), SPosition(3600.0, 3600.0, 0.0));
    EXPECT_EQ(litColumns(159), (std::vector<int>{320, 321}));
}

// The last polygon declares five points and has two, so reading stops there and it is dropped. The
// 3, 4 and 5 points before it give as many lines, 12 in all. They replace the island's 4 lines,
// and they are in the map although the command throws.
TEST_F(WorldMapTest, ACutShorelineKeepsTheWholePolygonsAndRaisesTheReadError)
{
    std::string file;
    addPolygon(file, {{1, 1}, {2, 1}, {2, 2}}, 0);
    addPolygon(file, {{10, 10}, {11, 10}, {11, 11}, {10, 11}}, 0);
    addPolygon(file, {{20, 20}, {21, 20}, {21, 21}, {20, 22}, {19, 21}}, 0);
    addPolygon(file, {{30, 30}, {31, 30}}, 0, 5);
    writeCoast("cut.b", file);
    writeCoast("gshhs_c.b", islandFile());

    CWorldCoastlineMap map;
    EXPECT_EQ(map.lines.Count(), 4u);
    try {
        map.ExecuteCommand(VRKStr("load coastline cut.b"));
        ADD_FAILURE() << "no error";
    } catch (const VRK_WinException& error) {
        EXPECT_STREQ(error.getMessage(), "gshhs:  Error reading file.");
    }
    EXPECT_EQ(map.lines.Count(), 3u + 4u + 5u);
    // The lines close each polygon: the last runs back to the first point.
    CLatLonLineIter walk(map.lines);
    const CLatLonLine* line = nullptr;
    // After three steps the walk is on the first polygon's closing line, which ends at its first
    // point, 1 degree or 3600.
    for (int i = 0; i < 3; ++i) line = walk.Next();
    EXPECT_DOUBLE_EQ(line->p2.latitude, 3600.0);
    EXPECT_DOUBLE_EQ(line->p2.longitude.value(), 3600.0);

    // The default file cut short: reported, and the map is made with its
    // whole polygons.
    writeCoast("gshhs_c.b", file);
    // The constructor writes the error out where the load command throws it, so standard error has
    // to be caught before the map is made.
    testing::internal::CaptureStderr();
    CWorldCoastlineMap damaged;
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "gshhs:  Error reading file.\n");
    EXPECT_EQ(damaged.lines.Count(), 12u);
}

TEST_F(WorldMapTest, AMissingDefaultCoastlineEndsTheConstruction)
{
    try {
        CWorldCoastlineMap map;
        ADD_FAILURE() << "made without a coastline";
    } catch (const VRK_WinException& error) {
        EXPECT_STREQ(error.getMessage(), "File not found gshhs_c.b");
        EXPECT_STREQ(error.getUserMessageText(), "A file could not be opened for reading.");
    }
}

TEST_F(WorldMapTest, WorldViewOfAnIslandAcrossTheDateLine)
{
    writeCoast("gshhs_c.b", islandFile());
    CWorldCoastlineMap map;
    // Draw() also draws the cursor, in colour 5, so it is put away from the coastline, which is
    // drawn in 255.
    map.cursorX = 500;
    map.cursorY = 200;
    map.ClearScreen();
    map.Draw();
    // The island's sides at both edges, its top and bottom running off them.
    for (const auto& [x, y] : {std::pair{638, 160}, std::pair{1, 160}, std::pair{639, 142}, std::pair{0, 177}})
        EXPECT_EQ(pixel(x, y), 255) << x << "," << y;
    EXPECT_EQ(pixel(500, 200), 5);
    EXPECT_EQ(golden::compareWithGolden("world_map_island", captureScreen(), 0, 0, "editor"), "");
}

}  // namespace
