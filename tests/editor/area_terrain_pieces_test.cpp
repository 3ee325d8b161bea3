// The pieces of the area terrain commands that stand alone: the tile time
// list and its estimate, the roughness test, the area's rectangle, its
// overlap with the grid and the pixels beyond a grid's edges, the order its
// globe tiles are worked in, the blend ramps, the covered
// sub-tiles, the frame of the globe tile texture and its files.
#include "editor/terrain/detail_tiles.h"
#include "editor/terrain/globe_tile_texture.h"
#include "editor/terrain/scenery_area.h"
#include "editor/terrain/scenery_description.h"
#include "editor/terrain/tile_texture.h"
#include "globe/altitude_detail_tile.h"
#include "globe/globe.h"
#include "globe/ground_util.h"
#include "texel_colour.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

TEST(TileTimeList, KeepsTheLastTwentyNewestFirstAndEstimatesFromTheirMean)
{
    CTileTimeList list;
    EXPECT_EQ(list.EstimateSeconds(100), 0u);
    for (int i = 1; i <= 25; ++i) list.Add(i * 100000);
    ASSERT_EQ(list.Count(), CTileTimeList::kCapacity);
    EXPECT_EQ(list.At(0), 2500000);
    EXPECT_EQ(list.At(19), 600000);
    // Mean of 600,000..2,500,000 ticks is 1,550,000 ticks = 1.31396... s.
    struct Case {
        int remaining;
        uint32_t seconds;
    };
    for (const Case& c : {Case{4095, 5380}, Case{1, 1}, Case{0, 0}, Case{100, 131}}) {
        double sum = 0;
        for (int i = 0; i < list.Count(); ++i) sum += list.At(i) / 1179648.0;
        EXPECT_EQ(list.EstimateSeconds(c.remaining), static_cast<uint32_t>(sum / list.Count() * c.remaining));
        EXPECT_EQ(list.EstimateSeconds(c.remaining), c.seconds) << c.remaining;
    }
}

// Samples as rows from the north: the table reads like a map.
struct SRoughCase {
    const char* name;
    float northFirst[5][5];
    int tolerance;
    int cells;
};

TEST(RoughTile, CellCountFollowsTheTwoGroupsOfPairs)
{
    const SRoughCase cases[] = {
            {"flat within the tolerance",
             {{0, 0, 0, 0, 400}, {0, 0, 0, 0, 0}, {0, 0, 400, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}}, 500, 1},
            {"only the centre stands out, the diagonal steps pass",
             {{0, 0, 0, 0, 0}, {0, 400, 0, 400, 0}, {0, 0, 800, 0, 0}, {0, 400, 0, 400, 0}, {0, 0, 0, 0, 0}}, 500, 2},
            {"a steep step on a diagonal",
             {{0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 800, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}}, 500, 4},
            {"a corner apart, also from its diagonal neighbour",
             {{600, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}}, 500, 4},
            {"a corner apart that its diagonal neighbour follows",
             {{600, 0, 0, 0, 0}, {0, 300, 0, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}}, 500, 2},
            {"tolerance 0 and one foot", {{0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 1, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}},
             0, 4},
            {"tolerance 0 and all equal",
             {{7, 7, 7, 7, 7}, {7, 7, 7, 7, 7}, {7, 7, 7, 7, 7}, {7, 7, 7, 7, 7}, {7, 7, 7, 7, 7}}, 0, 1},
            {"an edge middle off but not on any pair",
             {{0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {0, 900, 0, 0, 0}}, 500, 1},
    };
    for (const SRoughCase& c : cases) {
        SElevationSamples samples;
        for (int q = 0; q < 5; ++q)
            for (int p = 0; p < 5; ++p) samples[q][p] = c.northFirst[4 - q][p];
        EXPECT_EQ(roughTileCellCount(samples, c.tolerance), c.cells) << c.name;
    }
}

SPosition at(double latitudeDegrees, double longitudeDegrees)
{
    return SPosition(latitudeDegrees * 3600.0, longitudeDegrees * 3600.0, 0.0);
}

TEST(SceneryArea, RectangleOfTheChosenDataKinds)
{
    SSceneryDescription d;
    // The image reaches from 359.5 east (west of longitude 0) to 1.0; the
    // grid from 0.2 to 2.0: the grid lies further east in the west.
    d.imageSouthWest = at(40.0, 359.5);
    d.imageNorthEast = at(42.0, 1.0);
    d.demSouthWest = at(41.0, 0.2);
    d.demNorthEast = at(43.0, 2.0);
    struct Case {
        bool textures, elevations, result;
        SPosition southWest, northEast;
    };
    const Case cases[] = {
            {true, true, true, at(41.0, 0.2), at(42.0, 1.0)},
            {true, false, true, d.imageSouthWest, d.imageNorthEast},
            {false, true, true, d.demSouthWest, d.demNorthEast},
            {false, false, false, SPosition(), SPosition()},
    };
    for (const Case& c : cases) {
        SPosition sw, ne;
        EXPECT_EQ(sceneryAreaRectangle(d, c.textures, c.elevations, sw, ne), c.result);
        if (!c.result) continue;
        EXPECT_DOUBLE_EQ(sw.latitude, c.southWest.latitude) << c.textures << c.elevations;
        EXPECT_DOUBLE_EQ(sw.longitude.value(), c.southWest.longitude.value()) << c.textures << c.elevations;
        EXPECT_DOUBLE_EQ(ne.latitude, c.northEast.latitude) << c.textures << c.elevations;
        EXPECT_DOUBLE_EQ(ne.longitude.value(), c.northEast.longitude.value()) << c.textures << c.elevations;
    }
    // The image further east: its west edge wins, the grid's east edge too.
    std::swap(d.imageSouthWest, d.demSouthWest);
    SPosition sw, ne;
    ASSERT_TRUE(sceneryAreaRectangle(d, true, true, sw, ne));
    EXPECT_DOUBLE_EQ(sw.longitude.value(), at(0, 0.2).longitude.value());
    EXPECT_DOUBLE_EQ(sw.latitude, at(41.0, 0).latitude);
}

// The ground an area build lifts: the area and the grid's rectangle where
// they overlap, across longitude 0 too; none where they do not meet.
TEST(SceneryArea, OverlapOfTheAreaAndTheGrid)
{
    struct Case {
        const char* name;
        SPosition aSouthWest, aNorthEast, bSouthWest, bNorthEast;
        bool overlap;
        SPosition southWest, northEast;
    };
    const Case cases[] = {
            {"a grid inside the area", at(40, 10), at(41, 11), at(40.2, 10.3), at(40.4, 10.6), true, at(40.2, 10.3),
             at(40.4, 10.6)},
            {"a grid over the area's north-east corner", at(40, 10), at(41, 11), at(40.5, 10.5), at(42, 12), true,
             at(40.5, 10.5), at(41, 11)},
            {"across longitude 0", at(40, 359.5), at(42, 1), at(41, 0.2), at(43, 2), true, at(41, 0.2), at(42, 1)},
            {"sharing an edge", at(40, 10), at(41, 11), at(41, 10), at(42, 11), true, at(41, 10), at(41, 11)},
            {"south of the area", at(40, 10), at(41, 11), at(38, 10), at(39, 11), false, {}, {}},
            {"east of the area", at(40, 10), at(41, 11), at(40, 12), at(41, 13), false, {}, {}},
            {"west of the area across longitude 0", at(40, 0.5), at(41, 1), at(40, 359), at(41, 359.5), false, {}, {}},
    };
    for (const Case& c : cases) {
        SPosition sw, ne;
        EXPECT_EQ(rectangleOverlap(c.aSouthWest, c.aNorthEast, c.bSouthWest, c.bNorthEast, sw, ne), c.overlap)
                << c.name;
        if (!c.overlap) continue;
        EXPECT_DOUBLE_EQ(sw.latitude, c.southWest.latitude) << c.name;
        EXPECT_DOUBLE_EQ(sw.longitude.value(), c.southWest.longitude.value()) << c.name;
        EXPECT_DOUBLE_EQ(ne.latitude, c.northEast.latitude) << c.name;
        EXPECT_DOUBLE_EQ(ne.longitude.value(), c.northEast.longitude.value()) << c.name;
    }
}

// A position beyond an edge of a grid maps beyond that edge, never mirrored
// back inside: west of it to negative columns, south of it to rows past the
// last (a grid of 400 × 300 pixels over 400 × 300 arc-seconds).
TEST(SceneryArea, PositionsBeyondAnEdgeMapBeyondIt)
{
    const SPosition sw = at(0, 10), ne = at(300.0 / 3600.0, 10 + 400.0 / 3600.0);
    struct Case {
        const char* name;
        double northOfSouth, eastOfWest;  // arc-seconds from the south-west corner
        int x, y;
    };
    const Case cases[] = {
            {"inside", 100.5, 50.5, 50, 198},
            {"west", 100.5, -50.5, -50, 198},
            {"south", -50.5, 50.5, 50, 349},
            {"south-west", -50.5, -50.5, -50, 349},
            {"east", 100.5, 450.5, 450, 198},
            {"north", 350.5, 50.5, 50, -51},
    };
    for (const Case& c : cases) {
        int x = 0, y = 0;
        const SPosition p(sw.latitude + c.northOfSouth, sw.longitude.value() + c.eastOfWest, 0.0);
        positionToImagePixel(p, sw, ne, 400, 300, x, y);
        EXPECT_EQ(x, c.x) << c.name;
        EXPECT_EQ(y, c.y) << c.name;
    }
}

struct SRecordingSteps : SSceneryAreaSteps {
    void BuildGlobeTile(int x, int z) override { log.push_back("build " + std::to_string(x) + "," + std::to_string(z)); }
    void FixContinuity(int x, int z) override { log.push_back("fix " + std::to_string(x) + "," + std::to_string(z)); }
    void FlattenAirports(const SGlobeTileRange& r) override
    {
        log.push_back("airports " + std::to_string(r.firstX) + "," + std::to_string(r.firstZ) + "-" +
                      std::to_string(r.lastX) + "," + std::to_string(r.lastZ));
    }
    std::vector<std::string> log;
};

TEST(SceneryArea, ColumnsPassLongitudeZeroThenFixesThenOneAirportPass)
{
    SRecordingSteps steps;
    runSceneryArea({254, 10, 1, 11}, steps);
    const std::vector<std::string> expected = {
            "build 254,10", "build 255,10", "build 0,10", "build 1,10", "build 254,11", "build 255,11", "build 0,11",
            "build 1,11",   "fix 254,10",   "fix 255,10", "fix 0,10",   "fix 1,10",     "fix 254,11",   "fix 255,11",
            "fix 0,11",     "fix 1,11",     "airports 254,10-1,11"};
    EXPECT_EQ(steps.log, expected);

    // Rows the wrong way round build nothing, but the airports are still levelled.
    SRecordingSteps none;
    runSceneryArea({3, 12, 3, 11}, none);
    EXPECT_EQ(none.log, std::vector<std::string>{"airports 3,12-3,11"});

    // The range of an area west and east of longitude 0.
    CGlobe::BuildLatitudeBands();
    const SGlobeTileRange range = globeTileRangeOf(at(40.0, 359.0), at(41.0, 1.0));
    EXPECT_GT(range.firstX, range.lastX);
    EXPECT_EQ(range.firstX, 255);
    EXPECT_EQ(range.lastX, 0);
}

using terrain_test::colourOf;
using terrain_test::SColour;
STargaPixel pixel(int r, int g, int b) { return {uint8_t(r), uint8_t(g), uint8_t(b), 99}; }

TEST(DetailTiles, BlendColourMovesFromTheBlendTowardTheMain)
{
    struct Case {
        STargaPixel a, b;
        float t;
        SColour out;
    };
    const Case cases[] = {
            {pixel(200, 0, 100), pixel(0, 200, 100), 0.0f, {0, 200, 100}},
            {pixel(200, 0, 100), pixel(0, 200, 100), 1.0f, {200, 0, 100}},
            {pixel(200, 0, 101), pixel(0, 200, 100), 0.5f, {100, 100, 100}},
            // Truncation toward zero on both sides of b.
            {pixel(10, 0, 0), pixel(0, 10, 0), 0.99f, {9, 0, 0}},
            {pixel(0, 255, 0), pixel(255, 0, 0), 0.3f, {178, 76, 0}},
    };
    for (const Case& c : cases) {
        const STargaPixel out = blendColor(c.a, c.b, c.t);
        EXPECT_EQ(colourOf(out), c.out) << c.t;
        EXPECT_EQ(out.extra, 0);
    }
}

TEST(DetailTiles, RampsFadeTheirEdgeIntoTheBlendImage)
{
    constexpr int e = 64;
    const STargaPixel main = pixel(0, 0, 200), blend = pixel(128, 128, 0);
    std::vector<STargaPixel> blendPixels(e * e, blend);
    auto ramped = [&](unsigned sides) {
        std::vector<STargaPixel> pixels(e * e, main);
        applyBlendRamps(pixels.data(), blendPixels.data(), e, sides);
        return pixels;
    };
    const std::vector<STargaPixel> west = ramped(kBlendWest);
    for (int r : {0, 31, 63}) {
        EXPECT_EQ(colourOf(west[r * e]), colourOf(blend));
        // 63/64 of the way from the blend colour to the main one.
        EXPECT_EQ(colourOf(west[r * e + 63]), (SColour{128 - 126, 128 - 126, 196}));
    }
    struct Side {
        unsigned side;
        int edge;  // pixel index that takes the blend colour
        int far;   // the one nearly the main colour
    };
    for (const Side& s : {Side{kBlendEast, 63, 0}, Side{kBlendSouth, 63 * e, 0}, Side{kBlendNorth, 0, 63 * e}}) {
        const std::vector<STargaPixel> one = ramped(s.side);
        EXPECT_EQ(colourOf(one[s.edge]), colourOf(blend)) << s.side;
        EXPECT_EQ(colourOf(one[s.far]), (SColour{2, 2, 196})) << s.side;
    }
    // A corner sub-tile is blended twice: west first, then south.
    const std::vector<STargaPixel> corner = ramped(kBlendWest | kBlendSouth);
    const int r = 40, c = 20;
    const STargaPixel once = blendColor(main, blend, c / 64.0f);
    EXPECT_EQ(colourOf(corner[r * e + c]), colourOf(blendColor(once, blend, (63 - r) / 64.0f)));
    EXPECT_NE(colourOf(corner[r * e + c]), colourOf(once));
    // No side: the main texture stays.
    EXPECT_EQ(colourOf(ramped(0)[5 * e + 5]), colourOf(main));
}

TEST(DetailTiles, SubTileKeyAndFileName)
{
    const uint32_t key = tileTextureKey(10, 20, 1, 2);
    EXPECT_EQ(key, 100200129u);
    char name[16];
    std::snprintf(name, sizeof name, "%08X.RAW", key);
    EXPECT_STREQ(name, "05F8EEC1.RAW");
}

TEST(DetailTiles, CoveredSubTilesAreTheOnesStrictlyInside)
{
    CAltitudeDetailTile tile;
    tile.SetCellCount(4, 4);
    SGroundTileInfo info;
    info.corners[0] = SPosition(0.0, 100.0, 0);
    info.corners[1] = SPosition(0.0, 140.0, 0);
    info.corners[2] = SPosition(40.0, 100.0, 0);
    info.corners[3] = SPosition(40.0, 140.0, 0);
    tile.Init(info);
    struct Case {
        SPosition southWest, northEast;
        bool found;
        SSubTileBounds bounds;
    };
    const Case cases[] = {
            // Wider than the tile on every side: all sixteen.
            {SPosition(-1.0, 99.0, 0), SPosition(41.0, 141.0, 0), true, {0, 0, 3, 3}},
            // Exactly the tile: the rim cells touch its edges and are not strictly inside.
            {SPosition(0.0, 100.0, 0), SPosition(40.0, 140.0, 0), true, {1, 1, 2, 2}},
            // The north-east quarter.
            {SPosition(19.0, 119.0, 0), SPosition(41.0, 141.0, 0), true, {2, 2, 3, 3}},
            {SPosition(50.0, 150.0, 0), SPosition(60.0, 160.0, 0), false, {}},
    };
    for (const Case& c : cases) {
        SSubTileBounds bounds;
        EXPECT_EQ(coveredSubTiles(tile, 4, c.southWest, c.northEast, bounds), c.found);
        if (!c.found) continue;
        EXPECT_EQ(bounds.minX, c.bounds.minX);
        EXPECT_EQ(bounds.minZ, c.bounds.minZ);
        EXPECT_EQ(bounds.maxX, c.bounds.maxX);
        EXPECT_EQ(bounds.maxZ, c.bounds.maxZ);
    }
}

TEST(GlobeTileTexture, SidesPiecesAndFrame)
{
    for (auto [position, side] : {std::pair{0, 256}, {1, 512}, {2, 1024}, {-1, 256}, {7, 256}})
        EXPECT_EQ(globeTextureSide(position), side) << position;

    const auto one = globeTexturePieces(512);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].name, "FULLTILE");
    EXPECT_EQ(one[0].side, 512);
    EXPECT_EQ(one[0].progress, "Converting to .RAW\\.ACT texture");
    const auto quarters = globeTexturePieces(1024);
    ASSERT_EQ(quarters.size(), 4u);
    const int places[4][2] = {{0, 0}, {0, 512}, {512, 0}, {512, 512}};
    for (int q = 0; q < 4; ++q) {
        EXPECT_EQ(quarters[q].name, "FULLTEX" + std::to_string(q + 1));
        EXPECT_EQ(quarters[q].row, places[q][0]);
        EXPECT_EQ(quarters[q].column, places[q][1]);
        EXPECT_EQ(quarters[q].side, 512);
        EXPECT_EQ(quarters[q].progress, "Converting to .RAW\\.ACT texture (" + std::to_string(q + 1) + " of 4)");
    }

    // Each picture row its own red: row 2 of the output shows the last of
    // the rows that land there (rows 0 and 1), and the frame stays blue.
    constexpr int s = 256;
    std::vector<STargaPixel> picture(s * s);
    for (int r = 0; r < s; ++r)
        for (int c = 0; c < s; ++c) picture[r * s + c] = pixel(r, c, 7);
    const std::vector<STargaPixel> out = fitIntoFrame(picture, s);
    for (int i = 0; i < s; ++i)
        for (int border : {0, 1, s - 2, s - 1}) {
            EXPECT_EQ(colourOf(out[border * s + i]), (SColour{0, 0, 128}));
            EXPECT_EQ(colourOf(out[i * s + border]), (SColour{0, 0, 128}));
        }
    EXPECT_EQ(colourOf(out[2 * s + 2]), (SColour{1, 1, 7}));
    EXPECT_EQ(colourOf(out[253 * s + 253]), (SColour{255, 255, 7}));
}

}  // namespace
