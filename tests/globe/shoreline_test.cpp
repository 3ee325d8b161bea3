// Shoreline files written big-endian by hand: the reader with its longitude
// thresholds and checks, the point writers and the Greenwich repair.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "foundation/errors/vrk_exception.h"
#include "scenery/ground/ground_type.h"
#include "scenery/ground/shoreline.h"
#include "support/temp_folder.h"

namespace {

// Member order is what the tests' brace lists rely on: level, greenwich, points, then bounds. It
// differs from the order in the file, so a new member belongs at the end. The point count is not a
// member, because the writer takes it from points.
struct SPolygonSpec {
    int32_t level = 1;
    int16_t greenwich = 0;
    std::vector<std::pair<int32_t, int32_t>> points;  // micro-degrees
    // Written as given, never worked out from points. A test that leaves them out gets zero bounds
    // in its file.
    int32_t west = 0, east = 0, south = 0, north = 0;
};

// Works on the unsigned value, so negative numbers shift out as their two's complement bytes,
// highest first: -1000000 is 0xFFF0BDC0 and becomes FF F0 BD C0.
void be32(std::string& out, int32_t v)
{
    const auto u = static_cast<uint32_t>(v);
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((u >> shift) & 0xFF));
}

void be16(std::string& out, int16_t v)
{
    const auto u = static_cast<uint16_t>(v);
    out.push_back(static_cast<char>(u >> 8));
    out.push_back(static_cast<char>(u & 0xFF));
}

// Each polygon becomes a 36-byte header (eight 32-bit fields, two 16-bit ones) followed by 8 bytes
// a point, with nothing between polygons. A triangle takes 36 + 3 * 8 = 60 bytes. Ids count up
// from 0 in list order, which the byte-exact repair test depends on.
std::string shorelineBytes(const std::vector<SPolygonSpec>& polygons)
{
    std::string out;
    int32_t id = 0;
    for (const auto& p : polygons) {
        for (int32_t v : {id++, static_cast<int32_t>(p.points.size()), p.level, p.west, p.east, p.south, p.north, 0})
            be32(out, v);
        be16(out, p.greenwich);
        be16(out, 0);
        for (const auto& [x, y] : p.points) {
            be32(out, x);
            be32(out, y);
        }
    }
    return out;
}

// Does no bounds check: the caller must make sure that four bytes are there. Reading through
// unsigned char keeps bytes of 0x80 and above from being sign-extended into the higher ones.
int32_t read32(const std::string& bytes, size_t at)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + at);
    return static_cast<int32_t>((uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3]);
}

// n is the count the header claims, kept apart from the points really read, so that a test can
// compare the two.
struct SReadPolygon {
    int32_t n, level, greenwich;
    std::vector<std::pair<int32_t, int32_t>> points;
};

// Walks the file header by header and steps over id, bounds, area and source, which are not
// reported. It must agree with shorelineBytes on the 36-byte header and the 8-byte points.
std::vector<SReadPolygon> parse(const std::string& bytes)
{
    std::vector<SReadPolygon> out;
    size_t at = 0;
    while (at + 36 <= bytes.size()) {
        // Offsets within the header: count at 4, level at 8, greenwich at 32. The two greenwich
        // bytes are joined without a sign, so a negative value would come out as 65536 more.
        SReadPolygon p{read32(bytes, at + 4), read32(bytes, at + 8), (static_cast<unsigned char>(bytes[at + 32]) << 8) |
                                                                         static_cast<unsigned char>(bytes[at + 33]), {}};
        at += 36;
        // A count larger than the remaining data ends the loop early instead of reading past the
        // end. The polygon is still returned, with fewer points than its n.
        for (int32_t i = 0; i < p.n && at + 8 <= bytes.size(); ++i, at += 8)
            p.points.emplace_back(read32(bytes, at), read32(bytes, at + 4));
        out.push_back(p);
    }
    // Fails when bytes are left over that make up neither a whole header nor a whole point.
    EXPECT_EQ(at, bytes.size());
    return out;
}

// The functions under test get bare names such as "t.b", while write and read add the coast folder
// themselves. Paths with coast in front go to folder directly.
class Shoreline : public ::testing::Test {
protected:
    // Must stay above current, which is built from its path. Members are destroyed in reverse
    // order, so current also goes before the folder does.
    test_support::TempFolder folder;
    test_support::CurrentFolder current{folder.path()};
    void SetUp() override { std::filesystem::create_directories(folder.path() / "coast"); }
    void write(const char* name, const std::string& bytes) const { folder.write(std::string("coast/") + name, bytes); }
    std::string read(const char* name) const { return folder.read(std::string("coast/") + name); }
};

// Gives the message as a value so that a table of cases can compare it. An action that does not
// throw yields a text matching no expected message, and an exception of another type passes
// through and fails the test.
std::string thrownMessage(const std::function<void()>& action)
{
    try {
        action();
    } catch (const VRK_BasicException& e) {
        return e.getMessage();
    }
    return "(nothing thrown)";
}

}  // namespace

// Input is in micro-degrees, vertices are in arc-seconds: 280000000 is 280 degrees, lies above 270
// and becomes -80 * 3600. The 200 degrees of the first polygon stay, while the same value in the
// second becomes -160. Latitude ends up in z, one degree a point.
TEST_F(Shoreline, ReaderMovesCrossingPointsWestByTheThresholds)
{
    write("t.b", shorelineBytes({
                     {1, 1, {{200000000, 0}, {280000000, 1000000}, {10000000, 2000000}}},
                     {2, 1, {{200000000, 0}, {170000000, 1000000}, {10000000, 2000000}}},
                     {3, 0, {{300000000, 0}, {310000000, 1000000}, {305000000, 2000000}}},
                 }));
    CGroundTypePolygonSet set;
    set.ReadShorelineFile("t.b");
    ASSERT_EQ(set.GetPolygonCount(), 3);
    const struct {
        int polygon;
        double x[3];
        int32_t level, type;
    } cases[] = {
        {0, {200 * 3600.0, -80 * 3600.0, 10 * 3600.0}, 1, kGroundDirt},    // first polygon: above 270 only
        {1, {-160 * 3600.0, 170 * 3600.0, 10 * 3600.0}, 2, kGroundWater},  // later ones: above 180
        {2, {300 * 3600.0, 310 * 3600.0, 305 * 3600.0}, 3, kGroundDirt},   // not crossing: never shifted
    };
    for (const auto& c : cases) {
        // GetPolygon's result has to be cast down to reach level and type. The cast is unchecked
        // and holds only while the set's polygons are CGroundTypePolygon objects.
        const auto& polygon = static_cast<const CGroundTypePolygon&>(*set.GetPolygon(c.polygon));
        EXPECT_EQ(polygon.level, c.level);
        EXPECT_EQ(polygon.type, c.type);
        ASSERT_EQ(polygon.GetVertexCount(), 3);
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(polygon.GetVertex(i)->x, c.x[i], 1e-6) << c.polygon << ":" << i;
            EXPECT_NEAR(polygon.GetVertex(i)->z, i * 3600.0, 1e-6);
        }
    }
    EXPECT_TRUE(set.Sorted());
}

TEST_F(Shoreline, BadFilesThrowAndTheProcessGoesOn)
{
    const std::string good = shorelineBytes({{1, 0, {{0, 0}, {1000000, 0}, {0, 1000000}}}});
    // The cut-off files stop at different places: 20 bytes into a second header, one byte into it,
    // and 3 bytes short of the last point's end. Even a single stray byte after a whole polygon
    // has to be an error and not the end of the file.
    const struct {
        const char* name;
        std::string bytes;
        const char* message;
    } cases[] = {
        {"level5.b", shorelineBytes({{5, 0, {{0, 0}}}}), "Illegal coastline level"},
        {"level0.b", shorelineBytes({{0, 0, {{0, 0}}}}), "Shoreline file level0.b: check failed: h.level > 0"},
        {"header.b", good + std::string(20, '\0'), "gshhs:  Error reading file."},
        {"header1.b", good + std::string(1, '\0'), "gshhs:  Error reading file."},
        {"points.b", good.substr(0, good.size() - 3), "gshhs:  Error reading file."},
        {"missing.b", "", "File not found missing.b"},
    };
    for (const auto& c : cases) {
        if (!c.bytes.empty()) write(c.name, c.bytes);
        CGroundTypePolygonSet set;
        EXPECT_EQ(thrownMessage([&] { set.ReadShorelineFile(c.name); }), c.message) << c.name;
    }
    // Read after all the failures in the same process, so state left behind by a throw would show
    // here.
    write("good.b", good);
    CGroundTypePolygonSet set;
    set.ReadShorelineFile("good.b");
    EXPECT_EQ(set.GetPolygonCount(), 1);
}

TEST_F(Shoreline, NamesStayInTheCoastFolder)
{
    const std::string good = shorelineBytes({{1, 0, {{0, 0}, {1000000, 0}, {0, 1000000}}}});
    write("in.b", good);
    // sub has to exist for "sub/../../escape.b" to lead to a real file on systems that resolve
    // each path step in turn.
    std::filesystem::create_directories(folder.path() / "coast" / "sub");
    // A readable shoreline file just outside coast, so "File not found" must come from refusing
    // the name and not from the file being absent.
    folder.write("escape.b", good);
    const std::string absolute = (folder.path() / "abs.b").string();
    for (const std::string& name : {std::string("../escape.b"), std::string("..\\escape.b"),
                                     std::string("sub/../../escape.b"), absolute}) {
        CGroundTypePolygonSet set;
        EXPECT_EQ(thrownMessage([&] { set.ReadShorelineFile(name.c_str()); }), "File not found " + name);
        EXPECT_EQ(set.GetPolygonCount(), 0) << name;
        // The input is valid here, so only the output name can be the cause. The append below
        // likewise takes the bad name as its target.
        EXPECT_EQ(thrownMessage([&] {
                      ExtractShorelineRegion("in.b", name.c_str(), SVector(0, 0, 0), SVector(5 * 3600, 0, 5 * 3600));
                  }),
                  "File not found " + name);
        EXPECT_EQ(thrownMessage([&] { AppendShorelineFile(name.c_str(), "in.b"); }), "File not found " + name);
    }
    // The refused writes must have left the outside file as it was, and must not have created the
    // absolute one.
    EXPECT_EQ(folder.read("escape.b"), good);
    EXPECT_FALSE(std::filesystem::exists(absolute));
}

// Arc-seconds become micro-degrees by dividing by 3600 and multiplying by a million: -1800 gives
// -500000. With wrap set, a negative longitude gains 360 degrees, so -3600 gives 359000000 and not
// -1000000; a positive one stays.
TEST_F(Shoreline, VertexWriterWrapsNegativeLongitudesAndCounts)
{
    const struct {
        double x;
        bool wrap;
        int32_t written;
    } cases[] = {{-3600, true, 359000000}, {-3600, false, -1000000}, {3600, true, 1000000}, {-1800, false, -500000}};
    for (const auto& c : cases) {
        FILE* file = std::tmpfile();
        ASSERT_NE(file, nullptr);
        // The counter is global and keeps the total of earlier writes, so it is cleared before
        // each case.
        gShorelineWrittenVertices = 0;
        WriteShorelineVertex(file, SVector(c.x, 0, 7200), c.wrap);
        EXPECT_EQ(gShorelineWrittenVertices, 1);
        std::string bytes(8, '\0');
        // Needed as well as moving back to the start: C requires a repositioning between writing
        // and reading on the same stream.
        std::rewind(file);
        ASSERT_EQ(std::fread(bytes.data(), 1, 8, file), 8u);
        std::fclose(file);
        EXPECT_EQ(read32(bytes, 0), c.written) << c.x;
        EXPECT_EQ(read32(bytes, 4), 2000000);
    }
}

// The window runs from 0 to 5 degrees, given in arc-seconds. The bounds are filled in and match
// the points.
TEST_F(Shoreline, RegionExtractionAndAppend)
{
    SPolygonSpec near{1, 0, {{1000000, 1000000}, {2000000, 1000000}, {2000000, 2000000}}, 1000000, 2000000, 1000000, 2000000};
    SPolygonSpec far{2, 0, {{50000000, 1000000}, {51000000, 1000000}, {51000000, 2000000}}, 50000000, 51000000, 1000000, 2000000};
    // The rejected polygon comes first, so the extraction has to get past its points correctly to
    // find the one it keeps.
    write("in.b", shorelineBytes({far, near}));
    ExtractShorelineRegion("in.b", "out.b", SVector(0, 0, 0), SVector(5 * 3600, 0, 5 * 3600));
    const auto kept = parse(read("out.b"));
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].level, 1);
    EXPECT_EQ(kept[0].points, near.points);

    // Appends all of in.b, without a window: the one polygon kept before plus two makes three.
    AppendShorelineFile("out.b", "in.b");
    EXPECT_EQ(parse(read("out.b")).size(), 3u);
}

// Checks the shape of the result without fixing point order or repeats; the exact bytes are left
// to GreenwichRepairWritesTheExpectedBytes. The uncut polygon comes out first although it is
// second in the input, and the pieces keep level and greenwich flag.
TEST_F(Shoreline, GreenwichRepairCutsACrossingPolygonInTwo)
{
    // A square from 1 degree west to 1 degree east, and one that does not cross.
    SPolygonSpec crossing{1, 1, {{359000000, 0}, {1000000, 0}, {1000000, 1000000}, {359000000, 1000000}}};
    SPolygonSpec plain{2, 0, {{10000000, 0}, {11000000, 0}, {11000000, 1000000}}};
    write("world.b", shorelineBytes({crossing, plain}));
    RepairShorelineGreenwich("world.b");
    const auto pieces = parse(read("tmp1.b"));
    ASSERT_EQ(pieces.size(), 3u);
    EXPECT_EQ(pieces[0].level, 2);
    EXPECT_EQ(pieces[0].points, plain.points);
    const struct {
        int32_t xFrom, xTo;
    } sides[] = {{-1000000, 0}, {0, 1000000}};  // the western part first, then the eastern
    for (int k = 0; k < 2; ++k) {
        const auto& piece = pieces[static_cast<size_t>(k + 1)];
        EXPECT_EQ(piece.level, 1);
        EXPECT_EQ(piece.greenwich, 1);
        EXPECT_EQ(piece.n, static_cast<int32_t>(piece.points.size()));
        // The eastern piece repeats corners, so they are compared as a set. The first loop admits
        // no point off the corners, the second demands all four.
        std::set<std::pair<int32_t, int32_t>> corners(piece.points.begin(), piece.points.end());
        for (const auto& [x, y] : piece.points) {
            EXPECT_TRUE(x == sides[k].xFrom || x == sides[k].xTo) << k << ": " << x;
            EXPECT_TRUE(y == 0 || y == 1000000) << k << ": " << y;
        }
        for (int32_t x : {sides[k].xFrom, sides[k].xTo})
            for (int32_t y : {0, 1000000}) EXPECT_TRUE(corners.count({x, y})) << k << ": " << x << "," << y;
    }
}

namespace {

struct SExpectedPiece {
    int32_t level;
    std::vector<std::pair<int32_t, int32_t>> points;
};

// A piece as the cutters write it: id 0, its count and level, nothing else.
std::string pieceBytes(const std::vector<SExpectedPiece>& pieces)
{
    std::string out;
    for (const auto& p : pieces) {
        for (int32_t v : {0, static_cast<int32_t>(p.points.size()), p.level, 0, 0, 0, 0, 0}) be32(out, v);
        be16(out, 0);
        be16(out, 0);
        for (const auto& [x, y] : p.points) {
            be32(out, x);
            be32(out, y);
        }
    }
    return out;
}

}  // namespace

// Pins the whole file, including ids and repeated points. The uncut polygon keeps its id 1, from
// its second place in the input, and both pieces carry id 0.
TEST_F(Shoreline, GreenwichRepairWritesTheExpectedBytes)
{
    SPolygonSpec crossing{1, 1, {{359000000, 0}, {1000000, 0}, {1000000, 1000000}, {359000000, 1000000}}};
    SPolygonSpec plain{2, 0, {{10000000, 0}, {11000000, 0}, {11000000, 1000000}}};
    write("world.b", shorelineBytes({crossing, plain}));
    RepairShorelineGreenwich("world.b");
    // Headers: id, n, level, west, east, south, north, area, greenwich, source.
    std::string expected;
    auto header = [&expected](int32_t id, int32_t n, int32_t level, int16_t greenwich) {
        for (int32_t v : {id, n, level, 0, 0, 0, 0, 0}) be32(expected, v);
        be16(expected, greenwich);
        be16(expected, 0);
    };
    auto point = [&expected](int32_t x, int32_t y) {
        be32(expected, x);
        be32(expected, y);
    };
    // The polygon that does not cross, as read.
    header(1, 3, 2, 0);
    point(10000000, 0);
    point(11000000, 0);
    point(11000000, 1000000);
    // The western part: edges A-B, B-C, C-D clipped to x <= 0 (the outline's
    // closing edge is not clipped), written wrapped and shifted back.
    header(0, 4, 1, 1);
    // A-B gives the first two points and C-D the last two. B-C runs along 1 degree east, wholly
    // outside, and gives none.
    point(-1000000, 0);
    point(0, 0);
    point(0, 1000000);
    point(-1000000, 1000000);
    // The eastern part: each edge inside the window gives its start and end.
    header(0, 6, 1, 1);
    // Three edges with two points each make six, so each corner between two edges appears twice:
    // as the end of one and the start of the next.
    point(0, 0);
    point(1000000, 0);
    point(1000000, 0);
    point(1000000, 1000000);
    point(1000000, 1000000);
    point(0, 1000000);
    EXPECT_EQ(read("tmp1.b"), expected);
}

// In "two", the edge from 359 to 1 degrees climbs from latitude 2 to 4 and meets the meridian
// halfway, at 3. In "pole", the steps of 120 degrees are direct and only the closing one, from 250
// to 10, crosses. Copied polygons get id 0 too, unlike in the Greenwich repair.
TEST_F(Shoreline, MeridianSplitCutsCrossingPolygonsAndDropsPolarOnes)
{
    const struct {
        const char* name;
        std::vector<SPolygonSpec> input;
        std::vector<SExpectedPiece> output;
    } cases[] = {
        // Starts east of the meridian and crosses it twice: the western part
        // first (meridian points at 359.99), then the part holding point 0.
        {"two",
         {{2, 0, {{1000000, 0}, {359000000, 0}, {359000000, 2000000}, {1000000, 4000000}}}},
         {{2, {{359990000, 0}, {359000000, 0}, {359000000, 2000000}, {359990000, 3000000}}},
          {2, {{1000000, 0}, {0, 0}, {0, 3000000}, {1000000, 4000000}}}}},
        // Around the pole (one crossing) gone; one that never crosses copied.
        {"pole",
         {{1, 0, {{10000000, 80000000}, {130000000, 80000000}, {250000000, 80000000}}},
          {3, 0, {{10000000, 0}, {11000000, 0}, {11000000, 1000000}}}},
         {{3, {{10000000, 0}, {11000000, 0}, {11000000, 1000000}}}}},
        // The first polygon of a file keeps crossing points up to 270 degrees
        // where they are: nothing to cut, and the stored points are copied.
        {"none", {{4, 1, {{200000000, 0}, {210000000, 0}, {205000000, 1000000}}}},
         {{4, {{200000000, 0}, {210000000, 0}, {205000000, 1000000}}}}},
    };
    for (const auto& c : cases) {
        const std::string input = std::string(c.name) + ".b";
        write(input.c_str(), shorelineBytes(c.input));
        // Every case writes the same output name and compares the whole content, so each run has
        // to replace what the one before left.
        SplitShorelineAtMeridian(input.c_str(), "prime.b");
        EXPECT_EQ(read("prime.b"), pieceBytes(c.output)) << c.name;
    }
}

// "odd.b" crosses three times: 10 to 350, 350 to 10 and the closing 250 to 10. A single crossing
// is dropped as polar, but three are an error. "half.b" has a step of exactly 180 degrees, equally
// long both ways round. "far.b" starts at 400 degrees, outside the range of 0 up to 360.
TEST_F(Shoreline, MeridianSplitRefusesOutlinesItCannotCut)
{
    const struct {
        const char* name;
        SPolygonSpec polygon;
        const char* message;
    } cases[] = {
        {"odd.b",
         {1, 0, {{10000000, 80000000}, {350000000, 80000000}, {10000000, 81000000}, {130000000, 80000000},
                 {250000000, 80000000}}},
         "Shoreline file odd.b: check failed: (intersectionCount % 2) == 0"},
        {"half.b", {1, 0, {{0, 0}, {180000000, 1000000}, {90000000, 2000000}}}, "This case shouldn't happen"},
        {"far.b", {1, 0, {{400000000, 0}, {1000000, 0}, {1000000, 1000000}}},
         "Shoreline file far.b: check failed: v0.x >= 0 && v0.x < 360"},
    };
    for (const auto& c : cases) {
        write(c.name, shorelineBytes({c.polygon}));
        EXPECT_EQ(thrownMessage([&] { SplitShorelineAtMeridian(c.name, "prime.b"); }), c.message) << c.name;
    }
}

// The limit is in degrees, a latitude for south and north and a longitude for west and east. Cut
// points take their place in the outline's order: keeping south of 2, the edge from (3, 1) to (3,
// 3) ends at (3, 2) and the outline returns at (1, 2). When point 0 is outside, the piece begins
// with the first cut point.
TEST_F(Shoreline, HalfPlaneClipKeepsTheInnerSide)
{
    const std::vector<std::pair<int32_t, int32_t>> square = {
        {1000000, 1000000}, {3000000, 1000000}, {3000000, 3000000}, {1000000, 3000000}};
    const struct {
        int32_t side;
        double limit;
        std::vector<SExpectedPiece> output;
    } cases[] = {
        {kShorelineKeepSouth, 2.0, {{2, {square[0], square[1], {3000000, 2000000}, {1000000, 2000000}}}}},
        {kShorelineKeepNorth, 2.0, {{2, {{3000000, 2000000}, square[2], square[3], {1000000, 2000000}}}}},
        {kShorelineKeepWest, 2.0, {{2, {square[0], {2000000, 1000000}, {2000000, 3000000}, square[3]}}}},
        {kShorelineKeepEast, 4.0, {}},              // wholly outside: nothing
        {kShorelineKeepSouth, 3.0, {{2, square}}},  // on the line counts as inside: copied
        {kShorelineKeepEast, 1.0, {{2, square}}},   // first point on the line starts inside
    };
    write("sq.b", shorelineBytes({{2, 0, square}}));
    for (const auto& c : cases) {
        // half.b is reused, so the wholly outside case also shows that an empty result clears the
        // polygon written before.
        ClipShorelineHalfPlane("sq.b", c.side, c.limit, "half.b");
        EXPECT_EQ(read("half.b"), pieceBytes(c.output)) << c.side << " " << c.limit;
    }

    // A crossing at (0, 0) means a degenerate outline.
    write("zero.b", shorelineBytes({{1, 0, {{0, -1000000}, {0, 1000000}, {1000000, 1000000}}}}));
    // The edge from (0, -1) to (0, 1) degrees meets latitude 0 exactly at longitude 0, which sets
    // off the check.
    EXPECT_EQ(thrownMessage([&] { ClipShorelineHalfPlane("zero.b", kShorelineKeepSouth, 0.0, "half.b"); }),
              "Shoreline file zero.b: check failed: p.x != 0 || p.y != 0");
}

// The tile's corners are in degrees here, not in arc-seconds as for ExtractShorelineRegion. The
// square from 0.5 to 3.5 overlaps the tile on all four sides, so each side has to cut.
TEST_F(Shoreline, TileClipLeavesTheTileSquare)
{
    write("big.b", shorelineBytes({{1, 0, {{500000, 500000}, {3500000, 500000}, {3500000, 3500000}, {500000, 3500000}}}}));
    ClipShorelineToTile("big.b", SVector(1, 0, 1), SVector(3, 0, 3), "tile.b");
    const auto pieces = parse(read("tile.b"));
    ASSERT_EQ(pieces.size(), 1u);
    // A set leaves the starting corner, the direction and repeated points open.
    std::set<std::pair<int32_t, int32_t>> corners(pieces[0].points.begin(), pieces[0].points.end());
    EXPECT_EQ(corners, (std::set<std::pair<int32_t, int32_t>>{
                           {1000000, 1000000}, {3000000, 1000000}, {3000000, 3000000}, {1000000, 3000000}}));
    // Results of the steps before the last stay in the coast folder under these fixed names, so an
    // input or output of the same name would collide with them.
    for (const char* step : {"top.b", "right.b", "bottom.b"}) EXPECT_FALSE(read(step).empty()) << step;
}
