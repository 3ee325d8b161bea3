// Ground-type polygons, sets and areas: the surface at a point, the covering
// polygon of a rectangle and the byte layout of a ground-type tile file.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/streams/memory_stream.h"
#include "foundation/streams/tagged_stream.h"
#include "scenery/ground/ground_type.h"

namespace {

// Adds a polygon the way the set expects: made by the set's own factory, filled, then appended.
// Later calls append behind earlier ones, and tests rely on that order for ties and indexes.
CGroundTypePolygon& addPolygon(CGroundTypePolygonSet& set, std::vector<std::pair<double, double>> points,
                               int32_t level, int32_t type)
{
    std::unique_ptr<CComplexPolygon> made = set.NewPolygon(&set);
    auto& polygon = static_cast<CGroundTypePolygon&>(*made);
    for (const auto& [x, z] : points) polygon.AddPoint(x, z);
    polygon.level = level;
    polygon.type = type;
    set.AddPolygonUnchecked(polygon);
    // The polygon built here is destroyed with made on return, so the reference handed back is to
    // the set's own last entry.
    return static_cast<CGroundTypePolygon&>(*set.GetPolygon(set.GetPolygonCount() - 1));
}

// Lists the corners in order round the square, with x as longitude and z as latitude.
std::vector<std::pair<double, double>> square(double x0, double z0, double x1, double z1)
{
    return {{x0, z0}, {x1, z0}, {x1, z1}, {x0, z1}};
}

// Position of longitude x, latitude z (arc-seconds).
SPosition groundAt(double x, double z) { return SPosition(z, x, 0.0); }

}  // namespace

TEST(GroundTypeName, NamesTheTableAndNothingElse)
{
    // Names exist for 0 .. 13; a number on either side of that range gets the fallback text. The
    // same numbers are stored in tile files, as 8 for water and 3 for dirt in the byte test below.
    const std::pair<int32_t, const char*> cases[] = {
        {0, "Concrete"}, {1, "Asphalt"}, {2, "Turf"},  {3, "Dirt"},   {4, "Gravel"},   {5, "Metal"},
        {6, "Sand"},     {7, "Wood"},    {8, "Water"}, {9, "Mats"},   {10, "Snow"},    {11, "Ice"},
        {12, "Grooved"}, {13, "Treated"}, {14, "Unknown terrain type"}, {-1, "Unknown terrain type"}};
    for (const auto& [type, name] : cases) EXPECT_STREQ(GroundTypeName(type).getText(), name) << type;
}

TEST(GroundTypePolygonSet, HighestLevelWinsAndEqualLevelsGoToTheFirst)
{
    CGroundTypePolygonSet set;
    addPolygon(set, square(0, 0, 100, 100), 1, kGroundDirt);       // land
    addPolygon(set, square(20, 20, 60, 60), 2, kGroundWater);      // lake in it
    addPolygon(set, square(200, 0, 300, 100), 1, kGroundSand);     // two of one level...
    addPolygon(set, square(250, 0, 350, 100), 1, kGroundConcrete); // ...overlapping
    addPolygon(set, square(500, 0, 600, 100), 0, kGroundIce);      // level 0 still answers
    // Each point is asked of the bare set and of an area holding the same polygons. They differ
    // only at (150, 50), which no polygon covers: the set reports kNoGroundType and the area turns
    // that into its default. At (275, 50) two level-1 squares overlap and the earlier one, sand,
    // wins.
    const struct {
        double x, z;
        int32_t set, area;
    } cases[] = {
        {40, 40, kGroundWater, kGroundWater}, {10, 10, kGroundDirt, kGroundDirt},
        {150, 50, kNoGroundType, kGroundGravel}, {275, 50, kGroundSand, kGroundSand},
        {325, 50, kGroundConcrete, kGroundConcrete}, {550, 50, kGroundIce, kGroundIce},
    };
    CGroundArea area;
    area.defaultType = kGroundGravel;
    area.polygons = std::make_unique<CGroundTypePolygonSet>();
    // Appending must keep the list order, or the tie at (275, 50) would come out differently for
    // the area.
    area.polygons->AppendPolygons(set);
    for (const auto& c : cases) {
        EXPECT_EQ(set.GetGroundTypeAt(groundAt(c.x, c.z)), c.set) << c.x << "," << c.z;
        EXPECT_EQ(area.GetGroundTypeAt(groundAt(c.x, c.z)), c.area) << c.x << "," << c.z;
    }
}

TEST(GroundTypePolygonSet, LowerLevelLaterInTheListDoesNotOverride)
{
    // The lake comes first here, so a search that simply let the last match win would answer dirt.
    CGroundTypePolygonSet set;
    addPolygon(set, square(20, 20, 60, 60), 2, kGroundWater);
    addPolygon(set, square(0, 0, 100, 100), 1, kGroundDirt);
    EXPECT_EQ(set.GetGroundTypeAt(groundAt(40, 40)), kGroundWater);
}

TEST(GroundArea, WithoutPolygonsAnswersItsDefaultEverywhere)
{
    CGroundArea area;
    // A new area has no tile yet: both indexes are -1, and its default surface is dirt.
    EXPECT_EQ(area.x, -1);
    EXPECT_EQ(area.z, -1);
    EXPECT_EQ(area.GetGroundTypeAt(groundAt(0, 0)), kGroundDirt);
    area.defaultType = kGroundWater;
    EXPECT_EQ(area.GetGroundTypeAt(groundAt(1000000, -300000)), kGroundWater);
}

TEST(GroundTypePolygonSet, CoveringPolygonOfARectangle)
{
    CGroundTypePolygonSet set;
    addPolygon(set, square(0, 0, 100, 100), 1, kGroundDirt);
    addPolygon(set, square(20, 20, 60, 60), 2, kGroundWater);
    addPolygon(set, square(200, 0, 300, 100), 3, kGroundSand);
    // The rectangle has to lie wholly inside a polygon. (50, 50) to (70, 70) crosses the lake's
    // edge at 60, and the result is none, although the land polygon around it contains the whole
    // rectangle.
    const struct {
        double x0, z0, x1, z1;
        int expected;  // index in the list, -1 none
    } cases[] = {
        {30, 30, 40, 40, 1},    // inside the lake: the higher level
        {5, 5, 10, 10, 0},      // on the land only
        {50, 50, 70, 70, -1},   // straddles the lake's shore
        {120, 10, 150, 20, -1}, // in nothing
        {10, 10, 250, 50, -1},  // crosses edges although a level-3 polygon lies under part of it
    };
    for (const auto& c : cases) {
        // The corners are vectors in the ground plane: x and z carry the rectangle and y is left
        // at 0. The result is compared by address, so it must be the set's own polygon.
        CComplexPolygon* found = set.FindPolygonContainingRectangle(SVector(c.x0, 0, c.z0), SVector(c.x1, 0, c.z1));
        CComplexPolygon* expected = c.expected < 0 ? nullptr : set.GetPolygon(c.expected);
        EXPECT_EQ(found, expected) << c.x0 << "," << c.z0;
    }
}

TEST(GroundTypePolygon, CloneAndFactoriesKeepLevelAndType)
{
    CGroundTypePolygonSet set;
    CGroundTypePolygon& source = addPolygon(set, square(0, 0, 10, 10), 4, kGroundTurf);
    // A record index other than the default -1 lets the checks below tell a full copy from a fresh
    // polygon.
    source.SetRecordIndex(7);
    std::unique_ptr<CComplexPolygon> clone = source.Clone();
    // Clone returns the base type; the cast proves that the object behind it is still a
    // ground-type polygon, without which level and type would be lost.
    auto* copy = dynamic_cast<CGroundTypePolygon*>(clone.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->level, 4);
    EXPECT_EQ(copy->type, kGroundTurf);
    EXPECT_EQ(copy->GetVertexCount(), 4);
    EXPECT_EQ(copy->GetRecordIndex(), 7);

    // Making a polygon from a model takes over level and type only. Vertices and record index
    // start empty, unlike in a clone.
    std::unique_ptr<CComplexPolygon> made = set.NewPolygon(&set, source);
    auto* fresh = dynamic_cast<CGroundTypePolygon*>(made.get());
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->level, 4);
    EXPECT_EQ(fresh->type, kGroundTurf);
    EXPECT_EQ(fresh->GetRecordIndex(), -1);
    EXPECT_EQ(fresh->GetVertexCount(), 0);

    CGroundTypePolygon empty(&set);
    EXPECT_EQ(empty.level, 0);
    EXPECT_EQ(empty.type, kGroundDirt);
    EXPECT_NE(dynamic_cast<CGroundTypePolygonSet*>(set.NewPolygonSet().get()), nullptr);
}

namespace {

// Builds the expected bytes without using the stream classes, so a mistake in the writer cannot
// hide by appearing on both sides of the comparison.
struct ByteWriter {
    std::string bytes;
    // A tag takes 7 bytes: four letters, two brackets and a closing zero. The zero is added as a
    // one-character string because appending the literal "\0" would add nothing.
    void tag(const char* name) { bytes += std::string("<") + name + ">" + std::string(1, '\0'); }
    void i32(int32_t v)
    {
        // Low byte first. The shifts are done on the unsigned value so that negative numbers give
        // their two's complement bytes.
        const auto u = static_cast<uint32_t>(v);
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>((u >> (8 * i)) & 0xFF));
    }
    void f64(double v)
    {
        uint64_t u = 0;
        // Copies the bit pattern of the double into an integer, so the bytes can be written low
        // first whatever the machine's own order.
        std::memcpy(&u, &v, 8);
        for (int i = 0; i < 8; ++i) bytes.push_back(static_cast<char>((u >> (8 * i)) & 0xFF));
    }
};

// Returns exactly the bytes written, zeros included. The tag 'none' makes the area write its full
// contents; the last test shows what 'levl' does.
std::string writeArea(CGroundArea& area)
{
    CMemoryStream stream(1 << 16, STag('none'), false, kBinaryStream);
    area.WriteObject(stream);
    return std::string(stream.GetBuffer(), static_cast<size_t>(stream.GetPosition()));
}

}  // namespace

TEST(GroundArea, FileBytesAreTheTileFileLayoutAndReadBack)
{
    CGroundArea area;
    area.x = 130;
    area.z = 70;
    area.defaultType = kGroundWater;
    area.polygons = std::make_unique<CGroundTypePolygonSet>();
    // Distinct x values fix the pool order: (0,0), (10,30), (20,5).
    addPolygon(*area.polygons, {{0, 0}, {20, 5}, {10, 30}}, 1, kGroundDirt);

    ByteWriter w;
    w.tag("bgno");
    // typ2 marks an area followed by a polygon set; an area without polygons is written as typ1.
    w.tag("typ2");
    w.i32(130);
    w.i32(70);
    w.i32(8);
    w.tag("bgno");
    w.tag("vert");
    w.i32(3);
    // The points are stored once in a pool sorted by x, not in the order they were added, each as
    // x, height 0 and z.
    for (const auto& [x, z] : std::vector<std::pair<double, double>>{{0, 0}, {10, 30}, {20, 5}}) {
        w.f64(x);
        w.f64(0);
        w.f64(z);
    }
    w.tag("poly");
    w.tag("bgno");
    w.tag("pvrt");
    // The vertex count, then indexes into the pool in the polygon's own order: (0, 0) is 0, (20,
    // 5) is 2 and (10, 30) is 1.
    w.i32(3);
    w.i32(0);
    w.i32(2);
    w.i32(1);
    w.tag("levl");
    w.i32(1);
    w.tag("type");
    w.i32(3);
    // The three end tags close the polygon, the polygon set and the area, in that order.
    w.tag("endo");
    w.tag("endo");
    w.tag("endo");
    const std::string bytes = writeArea(area);
    EXPECT_EQ(bytes, w.bytes);

    // The stream is given a writable pointer to existing memory, so it gets a copy of its own,
    // which must live as long as the stream.
    std::string copy = bytes;
    CMemoryStream in(copy.data(), static_cast<int32_t>(copy.size()), STag('none'), false, kBinaryStream);
    CGroundArea back;
    back.ReadObject(in, true);
    EXPECT_EQ(back.x, 130);
    EXPECT_EQ(back.z, 70);
    EXPECT_EQ(back.defaultType, kGroundWater);
    ASSERT_TRUE(back.polygons);
    ASSERT_EQ(back.polygons->GetPolygonCount(), 1);
    auto* polygon = dynamic_cast<CGroundTypePolygon*>(back.polygons->GetPolygon(0));
    ASSERT_NE(polygon, nullptr);
    EXPECT_EQ(polygon->level, 1);
    EXPECT_EQ(polygon->type, kGroundDirt);
    // Writing the area that was read back must give the same bytes, which also covers the vertices
    // and their order, not checked one by one above.
    EXPECT_EQ(writeArea(back), bytes);
}

TEST(GroundArea, WithoutPolygonsWritesTyp1AndNothingIntoSituations)
{
    CGroundArea area;
    area.x = 1;
    area.z = 2;
    ByteWriter w;
    w.tag("bgno");
    w.tag("typ1");
    w.i32(1);
    w.i32(2);
    // The default surface, dirt, which the area has without being told.
    w.i32(3);
    w.tag("endo");
    EXPECT_EQ(writeArea(area), w.bytes);

    CMemoryStream stream(4096, STag('levl'), false, kBinaryStream);
    area.WriteObject(stream);
    // Two tags of 7 bytes each; tile indexes and surface are left out under this tag.
    EXPECT_EQ(stream.GetPosition(), 14);  // the begin and end lines only
}
