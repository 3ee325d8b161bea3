// The ground-type database over files in a temporary working folder: the
// three layers, their caches and their file names.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/streams/memory_stream.h"
#include "foundation/streams/tagged_stream.h"
#include "foundation/errors/vrk_exception.h"
#include "globe/globe.h"
#include "image_db_fixtures.h"
#include "scenery/ground/ground_type_database.h"
#include "support/temp_folder.h"

namespace {

using globetest::PckBuilder;

// A point of a ground tile, east and north given as fractions of the tile.
SPosition groundPosition(int x, int z, double east = 0.5, double north = 0.5)
{
    // The corner comes from the globe, and the offsets are then added in arc-seconds. Fractions
    // must stay inside 0 .. 1, or the point falls in a neighbouring tile.
    SPosition corner;
    CGlobe::GetGroundTileCornerFlat(corner, x, z);
    const int row = (z & 16383) / 64;
    // 64 ground tiles span one globe tile in each direction, so tile row z lies in globe row z /
    // 64 and is a 64th of that row high. The height is asked of the globe per row, while the width
    // is the same everywhere: 1296000 / 16384 = 79.1015625 arc-seconds.
    const double height = (CGlobe::GlobeTileSouthLatitude(row + 1) - CGlobe::GlobeTileSouthLatitude(row)) / 64.0;
    const double width = 1296000.0 / 16384.0;
    return SPosition(corner.latitude + north * height, corner.longitude.value() + east * width, 0.0);
}

// Builds the contents of an area file by letting CGroundArea write itself, so the database reads
// back the real layout. The optional square covers the middle half of the tile: a point at (0.5,
// 0.5) is concrete, one at (0.1, 0.1) gets defaultType.
std::string areaBytes(int x, int z, int32_t defaultType, bool withSquare)
{
    CGroundArea area;
    area.x = x;
    area.z = z;
    area.defaultType = defaultType;
    if (withSquare) {
        const SPosition c0 = groundPosition(x, z, 0.25, 0.25), c1 = groundPosition(x, z, 0.75, 0.75);
        const double x0 = c0.longitude.value(), z0 = c0.latitude;
        const double dx = c1.longitude.value() - x0, dz = c1.latitude - z0;
        area.polygons = std::make_unique<CGroundTypePolygonSet>();
        auto made = area.polygons->NewPolygon(area.polygons.get());
        auto& polygon = static_cast<CGroundTypePolygon&>(*made);
        // The corners run round the square from the south-west, so consecutive points are joined
        // by its sides and not by a diagonal.
        for (auto [px, pz] : {std::pair{x0, z0}, {x0 + dx, z0}, {x0 + dx, z0 + dz}, {x0, z0 + dz}})
            polygon.AddPoint(px, pz);
        polygon.level = 1;
        polygon.type = kGroundConcrete;
        area.polygons->AddPolygonUnchecked(polygon);
    }
    // The stream's tag matters: under 'levl' an area writes only its begin and end lines, so a
    // neutral tag is needed to get the full contents.
    CMemoryStream stream(1 << 16, STag('none'), false, kBinaryStream);
    area.WriteObject(stream);
    // The buffer is larger than what was written and holds zero bytes, so the length has to come
    // from the stream position and not from a terminator.
    return std::string(stream.GetBuffer(), static_cast<size_t>(stream.GetPosition()));
}

// An airport that covers a latitude and longitude rectangle and either gives one fixed surface or
// declines. Containing a point and answering for it are kept apart so that the fall-through to the
// next airport can be tested.
class FakeAirport : public CGroundSurfaceAirport {
public:
    FakeAirport(SPosition min, SPosition max, bool answers, int32_t surface)
        : min_(min), max_(max), answers_(answers), surface_(surface) {}
    bool Contains(const SPosition& p) const override
    {
        // The borders count as inside. Longitudes are compared as plain numbers, so a rectangle
        // must not span longitude 0.
        return p.latitude >= min_.latitude && p.latitude <= max_.latitude &&
               p.longitude.value() >= min_.longitude.value() && p.longitude.value() <= max_.longitude.value();
    }
    bool GetSurfaceAt(const SPosition&, int32_t& type) const override
    {
        // When it declines, type keeps the caller's value, so a caller may use it only after a
        // true return.
        if (answers_) type = surface_;
        return answers_;
    }

private:
    SPosition min_, max_;
    bool answers_;
    int32_t surface_;
};

// The hook is a plain function without arguments, so the list it hands out has to live at
// namespace scope. It holds bare pointers: the airports belong to the test that fills it.
std::vector<const CGroundSurfaceAirport*> gFakeAirports;
const std::vector<const CGroundSurfaceAirport*>* fakeAirportList() { return &gFakeAirports; }

class GroundTypeDatabase : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The bands are built before any test calls groundPosition, which takes its latitudes from
        // CGlobe.
        CGlobe::BuildLatitudeBands();
        // Ground tile (x, z) is pixel (x, 16383 - z) of the tile-type image.
        PckBuilder builder(6, 6, 16384, 16384, 1);
        // Image rows run from the north while z counts from the south: ground tile (130, 72) is
        // pixel row 16311.
        builder.SetPixel(130, 16383 - 72, 4);  // sand
        builder.SetPixel(0, 16383 - 0, 5);     // turf under the (0, 0) area
        builder.SetPixel(200, 16383 - 70, 7);  // ice
        folder.write("data/tileType.pck", builder.Build());
        // One byte for each of the 64 x 64 ground tiles in a globe tile, at (x % 64) * 64 + z %
        // 64. Tile (130, 70) is in globe tile (2, 1) at offset (2, 6), hence byte 2 * 64 + 6 =
        // 134.
        std::string detail(4096, '\0');
        detail[134] = 2;  // (130, 70): water
        detail[135] = 1;  // (130, 71): land
        detail[137] = 7;  // (130, 73): not a code
        folder.write("coast/h002001.gtp", detail);
    }
    void TearDown() override
    {
        // The hook and the list outlive a test, but the airports in it are locals of the test body
        // and are already gone here. Without the reset the next test would look up through
        // dangling pointers.
        gGroundAirportListHook = nullptr;
        gFakeAirports.clear();
    }

    // The order of these two members counts: current is built from folder's path, and being
    // declared later it is destroyed first, while the folder still exists.
    test_support::TempFolder folder;
    test_support::CurrentFolder current{folder.path()};
};

}  // namespace

TEST(GroundTypeFileNames, AreaAndDetailNames)
{
    // The seven hex digits are x * 16384 + z: (1, 2) gives 0x4002, and the last tile gives
    // 0xfffffff. Detail names instead use three decimal digits for each globe tile index.
    EXPECT_EQ(GroundAreaFileName(16383, 16383), "tfffffff.gtp");
    EXPECT_EQ(GroundAreaFileName(0, 0), "t0000000.gtp");
    EXPECT_EQ(GroundAreaFileName(1, 2), "t0004002.gtp");
    EXPECT_EQ(GroundDetailFileName(2, 1), "h002001.gtp");
}

TEST(GroundTypeDatabaseCodes, TileTypeCodesMapToSurfaces)
{
    // Several codes share a surface, so the mapping cannot be reversed. 0x100 has to answer like
    // code 0, which means that bits above the low byte do not count.
    const std::pair<int32_t, int32_t> cases[] = {
        {0, kGroundWater},  {1, kGroundConcrete}, {2, kGroundSnow},  {3, kGroundConcrete}, {4, kGroundSand},
        {5, kGroundTurf},   {6, kGroundConcrete}, {7, kGroundIce},   {8, kGroundTurf},      {9, kGroundTurf},
        {10, kGroundDirt},  {255, kGroundDirt},   {0x100, kGroundWater}};
    for (const auto& [code, surface] : cases) EXPECT_EQ(CGroundTypeDatabase::SurfaceOfTileType(code), surface) << code;
}

TEST_F(GroundTypeDatabase, DetailCodesAndTheCoarseImage)
{
    CGroundTypeDatabase db;
    const struct {
        int x, z;
        int32_t surface;
    } cases[] = {
        {130, 70, kGroundWater},  // byte 134 of h002001.gtp
        {130, 71, kGroundDirt},   // code 1
        {130, 72, kGroundSand},   // code 0: the tile-type image
        {200, 70, kGroundIce},    // no detail file: the image
        {201, 70, kGroundWater},  // image code 0
    };
    for (const auto& c : cases) {
        const SPosition p = groundPosition(c.x, c.z);
        // Confirms that groundPosition really lands in the intended tile; otherwise a wrong
        // surface below could come from the helper and not from the database.
        ASSERT_EQ(CGlobe::GroundTileIndexX(p), c.x);
        ASSERT_EQ(CGlobe::GroundTileIndexZ(p), c.z);
        EXPECT_EQ(db.GetGroundType(p), c.surface) << c.x << "," << c.z;
    }
    // The answer is 0 although other bytes of this detail file hold 2, 1 and 7.
    EXPECT_EQ(db.GetGlobeTileCode(2, 1), 0);
    try {
        // Tile (130, 73) is byte 2 * 64 + 9 = 137, which SetUp filled with 7. The exception is
        // caught by hand so that its message can be compared too.
        db.GetGroundType(groundPosition(130, 73));
        ADD_FAILURE() << "a code outside 0 .. 3 was taken";
    } catch (const VRK_BasicException& e) {
        EXPECT_STREQ(e.getMessage(), "Illegal ground type detail info");
    }
}

TEST_F(GroundTypeDatabase, AirportsComeFirst)
{
    const SPosition p = groundPosition(130, 70);
    // The rectangle is the middle fifth of the tile, so p at its centre is inside and a point at
    // 0.9 east is in the same tile but outside.
    const SPosition lo = groundPosition(130, 70, 0.4, 0.4), hi = groundPosition(130, 70, 0.6, 0.6);
    FakeAirport silent(lo, hi, false, kGroundGrooved);
    FakeAirport paved(lo, hi, true, kGroundAsphalt);
    FakeAirport later(lo, hi, true, kGroundMetal);
    // The order is the point of the test: the first airport contains p but declines, the second
    // answers, and the third must not replace that answer.
    gFakeAirports = {&silent, &paved, &later};
    gGroundAirportListHook = fakeAirportList;
    CGroundTypeDatabase db;
    EXPECT_EQ(db.GetGroundType(p), kGroundAsphalt);  // water by the detail code
    EXPECT_EQ(db.GetGroundType(groundPosition(130, 70, 0.9, 0.5)), kGroundWater);  // east of the airport
}

TEST_F(GroundTypeDatabase, AreaFilesInEitherLetterCase)
{
    std::string codes(4096, '\0');
    // Code 3 sends the look-up to the area file of the tile. Byte 0 is tile (0, 0); in h255255,
    // byte 63 * 64 + 63 = 4095 is tile (16383, 16383).
    codes[0] = 3;
    folder.write("coast/h000000.gtp", codes);
    codes.assign(4096, '\0');
    codes[4095] = 3;
    codes[4094] = 3;  // (16383, 16382): no area file
    folder.write("coast/h255255.gtp", codes);
    folder.write("coast/t0000000.gtp", areaBytes(0, 0, kGroundWater, true));
    // GroundAreaFileName gives lower-case digits, so this upper-case name is found only if the
    // look-up also handles the other letter case.
    folder.write("coast/tFFFFFFF.gtp", areaBytes(16383, 16383, kGroundSnow, false));

    CGroundTypeDatabase db;
    EXPECT_EQ(db.GetGroundType(groundPosition(0, 0)), kGroundConcrete);  // in the polygon
    EXPECT_EQ(db.GetGroundType(groundPosition(0, 0, 0.1, 0.1)), kGroundWater);       // the area's default
    EXPECT_EQ(db.GetGroundType(groundPosition(16383, 16383)), kGroundSnow);
    // The two points in tile (0, 0) are one miss and one hit, and the far corner tile is the
    // second miss. The counters are read before the next look-up, which goes on to the image and
    // would change them.
    EXPECT_EQ(db.misses, 2u);
    EXPECT_EQ(db.hits, 1u);
    EXPECT_EQ(db.areaCount, 2);
    // Code 3 without its file answers from the image (code 0 there: water).
    EXPECT_EQ(db.GetGroundType(groundPosition(16383, 16382)), kGroundWater);
    EXPECT_EQ(db.GetGlobeTileCode(0, 0), 3);
}

// A damaged area file is reported once; its tile then answers from the
// tile-type image as one without a file would.
TEST_F(GroundTypeDatabase, DamagedAreaFileIsReportedOnceAndCountsAsNone)
{
    std::string codes(4096, '\0');
    codes[0] = 3;
    folder.write("coast/h000000.gtp", codes);
    // A separate database supplies the expected value, so nothing it remembers about the absent
    // file reaches the databases tested below. The value is turf, from pixel code 5, and so
    // differs from both surfaces in the area file.
    const int32_t withoutFile = CGroundTypeDatabase().GetGroundType(groundPosition(0, 0));
    const std::string whole = areaBytes(0, 0, kGroundSnow, true);
    // Two kinds of damage: a real file cut in half, and text that begins like an object but ends
    // inside a tag.
    for (const std::string& damaged : {whole.substr(0, whole.size() / 2), std::string("<bgno>\n<endo")}) {
        folder.write("coast/t0000000.gtp", damaged);
        CGroundTypeDatabase db;
        testing::internal::CaptureStderr();
        EXPECT_EQ(db.GetGroundType(groundPosition(0, 0)), withoutFile);
        EXPECT_EQ(db.GetGroundType(groundPosition(0, 0, 0.1, 0.1)), withoutFile);
        const std::string said = testing::internal::GetCapturedStderr();
        // rfind with position 0 can match only at the start, so this checks the prefix of the
        // message and leaves the reason in brackets open.
        EXPECT_EQ(said.rfind("Ground type file coast\\t0000000.gtp is damaged (", 0), 0u) << said;
        // Searches from the first line end onwards, so a second report, caused by the second
        // look-up, would be found.
        EXPECT_EQ(said.find("is damaged", said.find('\n')), std::string::npos) << said;
        EXPECT_EQ(db.areaCount, 0);
        // Remembered: a mended file is not read again by this database.
        folder.write("coast/t0000000.gtp", whole);
        EXPECT_EQ(db.GetGroundType(groundPosition(0, 0, 0.1, 0.1)), withoutFile);
        // A new database does read the mended file. The point is outside the square, so it gets
        // the default, snow.
        EXPECT_EQ(CGroundTypeDatabase().GetGroundType(groundPosition(0, 0, 0.1, 0.1)), kGroundSnow);
        folder.write("coast/t0000000.gtp", damaged);
    }
}

// A tile-type image that cannot index the ground tiles is refused when it
// opens, before any look-up reaches it.
TEST_F(GroundTypeDatabase, MalformedTileTypeImagesAreRefused)
{
    // One case for each way to fail: not square, too wide, and square but with a width that is no
    // power of two.
    struct Case {
        int width, height;
        const char* message;
    } const cases[] = {
        {1024, 512, "Globe image is not square with a power-of-two width up to 16384: data\\tileType.pck (1024 x 512)"},
        {32768, 32768,
            "Globe image is not square with a power-of-two width up to 16384: data\\tileType.pck (32768 x 32768)"},
        {768, 768, "Globe image is not square with a power-of-two width up to 16384: data\\tileType.pck (768 x 768)"},
    };
    for (const Case& c : cases) {
        folder.write("data/tileType.pck", PckBuilder(9, 9, c.width, c.height, 1).Build());
        try {
            // The constructor itself has to throw; the line after it runs only if the image was
            // accepted.
            CGroundTypeDatabase db;
            ADD_FAILURE() << c.width << " x " << c.height << " was taken";
        } catch (const VRK_BasicException& e) {
            EXPECT_STREQ(e.getMessage(), c.message);
        }
    }
    // The counter-check: an image of the right size opens. Its pixels are all unset, so the tile
    // that SetUp made sand now reads as water.
    folder.write("data/tileType.pck", PckBuilder(9, 9, 16384, 16384, 1).Build());
    CGroundTypeDatabase db;
    EXPECT_EQ(db.GetGroundType(groundPosition(130, 72)), kGroundWater);
}

TEST_F(GroundTypeDatabase, ShortDetailFileIsReportedOnceAndCountsAsNone)
{
    // A detail file needs 4096 bytes. Ground column 3 * 64 = 192 belongs to globe column 3, which
    // selects this file.
    folder.write("coast/h003001.gtp", std::string(100, '\2'));
    CGroundTypeDatabase db;
    const SPosition p = groundPosition(3 * 64, 70);
    try {
        db.GetGroundType(p);
        ADD_FAILURE() << "a short detail file was taken";
    } catch (const VRK_BasicException& e) {
        EXPECT_STREQ(e.getMessage(), "Error reading file h003001.gtp for reading");
    }
    EXPECT_EQ(db.GetGroundType(p), kGroundWater);  // image code 0, no throw
    // The failed load keeps its cache entry, with no array, and that entry stops the second call
    // from reading and throwing again. The null array is the telling check, because code 2 in the
    // file and code 0 in the image both mean water.
    EXPECT_EQ(db.detailCache->count, 1);
    EXPECT_FALSE(db.detailCache->items[0]->groundTileTypeArray);
}

TEST_F(GroundTypeDatabase, AreaCacheEvictsTheLeastRecentlyUsedAtTheHundredth)
{
    // Code 3 throughout, so each of the hundred tiles below, all within globe tile (0, 0), is
    // looked up in its own area file.
    folder.write("coast/h000000.gtp", std::string(4096, '\3'));
    for (int x = 0; x < 10; ++x)
        for (int z = 0; z < 10; ++z)
            folder.write("coast/" + GroundAreaFileName(x, z), areaBytes(x, z, kGroundSand, false));
    CGroundTypeDatabase db;
    for (int x = 0; x < 10; ++x)
        for (int z = 0; z < 10; ++z) {
            // Refreshes (0, 1) just before the load that needs a place, leaving (0, 0) as the
            // least recently used. This is a hit, so the miss count still ends at 100.
            if (x == 9 && z == 9) db.GetGroundType(groundPosition(0, 1));  // (0, 0) older than (0, 1)
            EXPECT_EQ(db.GetGroundType(groundPosition(x, z)), kGroundSand);
        }
    EXPECT_EQ(db.areaCount, CGroundTypeDatabase::kAreasUsed);
    EXPECT_EQ(db.misses, 100u);
    // Looks into the array directly, since asking the database for a tile would load it and change
    // the cache being examined. Only the first areaCount entries are in use.
    auto cached = [&db](int x, int z) {
        for (int i = 0; i < db.areaCount; ++i)
            if (db.areas[static_cast<size_t>(i)].x == x && db.areas[static_cast<size_t>(i)].z == z) return true;
        return false;
    };
    EXPECT_FALSE(cached(0, 0));
    EXPECT_TRUE(cached(0, 1));
    EXPECT_TRUE(cached(9, 9));
}

TEST_F(GroundTypeDatabase, ImageCacheEvictsAtTheTenthAndDetailCacheAtTheSixteenth)
{
    CGroundTypeDatabase db;
    // The points are 64 ground tiles apart, so each falls in another globe tile and needs its own
    // image entry. The tenth has to push out the first, globe column 10.
    for (int g = 0; g < 10; ++g) db.GetGroundType(groundPosition((10 + g) * 64, 10 * 64));
    EXPECT_EQ(db.imageCount, CGroundTypeDatabase::kImagesUsed);
    EXPECT_EQ(db.misses, 10u);
    for (int i = 0; i < db.imageCount; ++i) EXPECT_NE(db.images[static_cast<size_t>(i)].globeX, 10);

    CHighDetailGlobeTileCache& detail = *db.detailCache;
    // Globe tiles without a detail file take up entries too, so sixteen different tiles overfill
    // the cache with no files written. The first of them, column 20, must be gone.
    for (int g = 0; g < 16; ++g) db.GetGlobeTileCode(20 + g, 0);
    EXPECT_EQ(detail.count, CHighDetailGlobeTileCache::kItems);
    for (const auto& item : detail.items) EXPECT_FALSE(item->globeX == 20 && item->globeZ == 0);
}

TEST_F(GroundTypeDatabase, DetailHitsMoveForwardOnePlace)
{
    CGroundTypeDatabase db;
    for (int g = 0; g < 3; ++g) db.GetGlobeTileCode(g, 0);
    // The loads leave the order 0, 1, 2. The hit on 2 swaps it with its neighbour, giving 0, 2, 1;
    // a move to the front would have put 0 in the middle.
    db.GetGlobeTileCode(2, 0);
    EXPECT_EQ(db.detailCache->items[1]->globeX, 2);
    EXPECT_EQ(db.detailCache->items[2]->globeX, 1);
}

TEST_F(GroundTypeDatabase, ClockRestartsPastItsLimit)
{
    CGroundTypeDatabase db;
    // With no look-ups counted yet, the rate is defined as 0 and not as a division by zero.
    EXPECT_EQ(db.GetHitRate(), 0.0f);
    const SPosition p = groundPosition(200, 70);
    db.GetGroundType(p);
    // The first look-up has put the image entry in the cache, so those that follow are hits.
    // Setting the clock by hand brings the limit within one step.
    db.clock = CGroundTypeDatabase::kClockLimit - 1;
    db.hits = 50;
    db.GetGroundType(p);
    EXPECT_EQ(db.clock, CGroundTypeDatabase::kClockLimit);
    EXPECT_EQ(db.hits, 51u);
    db.GetGroundType(p);
    // The limit itself is still a valid time; the look-up after it restarts the clock. The
    // counters are cleared before that look-up is counted, giving 1 hit and 0 misses, and the
    // cached entry survives, or this would be a miss.
    EXPECT_EQ(db.clock, 1u);
    EXPECT_EQ(db.hits, 1u);
    EXPECT_EQ(db.misses, 0u);
    EXPECT_FLOAT_EQ(db.GetHitRate(), 1.0f);
}
