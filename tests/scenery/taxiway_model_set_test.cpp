// Taxiway model sets: the encoded tile lists, the ".tms" file and its names,
// the build from a generated airport, the tile arithmetic, the light fading,
// the pavement test and the refusal of damaged files.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "foundation/streams/tagged_stream.h"
#include "render/mrgl/mrgl.h"
#include "render/pipeline/matrix_stack.h"
#include "scenery/polygon_test_support.h"
#include "render/pipeline/view_transform.h"
#include "render/video/frame_bridge.h"
#include "scenery/airports/runway_draw.h"
#include "scenery/polygons/whole_file.h"
#include "scenery/taxiways/taxiway_graph.h"
#include "scenery/taxiways/taxiway_light.h"
#include "scenery/taxiways/taxiway_model_set.h"
#include "scenery/taxiways/taxiway_polygon.h"
#include "support/temp_folder.h"
#include "support/throwing_assertions.h"

namespace {

using polygon_test::raisedMessage;

// Copies the bit pattern rather than converting the value: 1.0f gives 0x3F800000, not 1. The
// encoded lists keep floats inside 32-bit integer words, and memcpy reads them without breaking
// the aliasing rules.
int32_t floatBits(float value)
{
    int32_t word = 0;
    std::memcpy(&word, &value, sizeof word);
    return word;
}

class TaxiwayModelSetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The members are built before SetUp runs, so the current folder is already the temporary
        // one and both folders land there. The eye is a global that tests move, so its value is
        // kept for TearDown.
        std::filesystem::create_directory("data");
        std::filesystem::create_directory("models");
        savedEye = gModelEye;
    }
    void TearDown() override { gModelEye = savedEye; }

    static void square(CTaxiwayPolygonSet& set, double x0, double z0, double size, int32_t kind)
    {
        CTaxiwayPolygon polygon(&set);
        // Hand-drawn polygons count as pavement whatever their kind.
        polygon.automated = kind == kTaxiwayPavement ? 0 : 1;
        polygon.AddPoint(x0, z0);
        polygon.AddPoint(x0 + size, z0);
        polygon.AddPoint(x0 + size, z0 + size);
        polygon.AddPoint(x0, z0 + size);
        // The kind is set on the polygon set before the polygon is added, and put back to pavement
        // so that it doesn't carry over to whatever is added next.
        set.SetCurrentKind(kind);
        set.AddPolygon(polygon);
        set.SetCurrentKind(kTaxiwayPavement);
    }

    // A T junction: a 1,000 ft taxiway with a 500 ft spur from its middle.
    void tJunction(CTaxiwayPolygonSet& polygons, CTaxiwayLightList& lights)
    {
        CTaxiwayGraph graph;
        CTaxiwayNode* west = graph.FindOrAddNode(SVector(-500, 0, 0));
        CTaxiwayNode* middle = graph.FindOrAddNode(SVector(0, 0, 0));
        CTaxiwayNode* east = graph.FindOrAddNode(SVector(500, 0, 0));
        CTaxiwayNode* north = graph.FindOrAddNode(SVector(0, 0, 500));
        graph.AddEdge(west, middle, 75.0f, kTaxiwayEdgeTaxiway);
        graph.AddEdge(middle, east, 75.0f, kTaxiwayEdgeTaxiway);
        graph.AddEdge(middle, north, 75.0f, kTaxiwayEdgeTaxiway);
        graph.BuildSurfaces(polygons, lights, 255);
    }

    void buildTJunction(CTaxiwayModelSet& set)
    {
        CTaxiwayPolygonSet polygons;
        CTaxiwayLightList lights;
        tJunction(polygons, lights);
        SVector lower, upper;
        polygons.GetBoundingBox(lower, upper);
        // Build lays out the tiles from the box and sets lowerLeft; the lights are then sorted
        // into those tiles, so they have to come second.
        set.Build(polygons, lower, upper);
        lights.BuildTileLights(set, set.lowerLeft);
    }

    // A file of the set's stream with the object's tags written by `body`.
    struct SRawObject : CStreamableObject {
        std::function<void(CStream&)> body;
        void WriteTags(CStream& stream) override
        {
            CStreamableObject::WriteTags(stream);
            body(stream);
        }
    };
    // Wraps the body in a binary 'mset' stream, so that Load gets through the outer layer and
    // stops at the damage inside. A failed ASSERT_TRUE leaves this helper, not the calling test.
    static void writeRaw(const char* name, std::function<void(CStream&)> body)
    {
        SRawObject object;
        object.body = std::move(body);
        ASSERT_TRUE(writeObjectFile("data", name, object, STag('mset'), false, kBinaryStream));
    }

    test_support::TempFolder folder;
    test_support::CurrentFolder inside{folder.path()};
    test_support::ThrowingAssertions assertions;
    SIntVector savedEye;
};

TEST_F(TaxiwayModelSetTest, OneSquareEncodesToTheTileListLayout)
{
    CTaxiwayPolygonSet set;
    square(set, 10, 20, 30, kTaxiwayPavement);
    const TaxiwayWords words = encodeTaxiwayDisplayList(set);
    // Five words of header, three for each of four corners, six of facet header, four corner
    // indices and the closing return: 28 in all.
    ASSERT_EQ(words.size(), 5u + 12u + 6u + 4u + 1u);
    EXPECT_EQ(std::vector<int32_t>(words.begin(), words.begin() + 5),
              (std::vector<int32_t> {MRGL_MAGNIFY, 65536, MRGL_VLIST, 0, 4}));
    for (int32_t i = 0; i < 4; ++i) {
        const SComplexVertex* v = set.GetVertex(i);
        // Corners are fixed point in 1/256 ft: x = 10 is stored as 2560. The middle word is the
        // height, 0 for the flat square.
        EXPECT_EQ(words[5 + 3 * i], static_cast<int32_t>(v->x * 256));
        EXPECT_EQ(words[6 + 3 * i], 0);
        EXPECT_EQ(words[7 + 3 * i], static_cast<int32_t>(v->z * 256));
    }
    EXPECT_EQ(std::vector<int32_t>(words.begin() + 17, words.begin() + 23),
              (std::vector<int32_t> {MRGL_FACET, 4, 0, 65535, 0, 0}));
    // The counter-clockwise outline, last corner first.
    const CComplexPolygon* polygon = set.GetPolygon(0);
    ASSERT_EQ(polygon->GetOrientation(), 1);
    // A facet names its corners by their index in the vertex list above, so word 23 is the index
    // of corner 3 and word 26 that of corner 0.
    for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(words[23 + i], set.GetVertexIndex(polygon->GetVertex(3 - i)));
    EXPECT_EQ(words.back(), MRGL_RETURN);
    std::string reason;
    TaxiwayWords copy = words;
    EXPECT_TRUE(validateMrgl(copy.data(), copy.size() * 4, reason)) << reason;

    set.WriteModel("pavement.bin");
    EXPECT_EQ(readModelsFile("pavement.bin"), words);
}

TEST_F(TaxiwayModelSetTest, LightDataRecordsAndTheirFiles)
{
    CTaxiwayLightList lights;
    CTaxiwayLight single;
    single.kind = kTaxiwayEdgeLight;
    single.point1 = SVector(1.5, 0, -2.25);
    lights.Add(single);
    lights.Write("tmp.bin");
    // One record of four words, that is type, kind, x and z, and the closing 0 word make 5 x 4 =
    // 20 bytes. The height isn't stored.
    EXPECT_EQ(folder.read("models/tmp.bin").size(), 20u);
    EXPECT_EQ(readModelsFile("tmp.bin"),
              (TaxiwayWords {kTaxiwayLightSingle, kTaxiwayEdgeLight, floatBits(1.5f), floatBits(-2.25f), 0}));

    CTaxiwayLight line;
    line.line = 1;
    line.point1 = SVector(0, 0, 0);
    line.point2 = SVector(300, 0, 0);
    line.spacing = 100.0f;
    lights.Add(line);
    const TaxiwayWords words = encodeTaxiwayLights(lights);
    // The single light takes words 0 to 3, the run seven words from 4 to 10 with the spacing last,
    // and the closing word comes after both.
    EXPECT_EQ(words.size(), 4u + 7u + 1u);
    EXPECT_EQ(words[4], kTaxiwayLightRun);
    EXPECT_EQ(words[10], floatBits(100.0f));

    CTaxiwayLightList empty;
    empty.Write("none.bin");
    EXPECT_EQ(readModelsFile("none.bin"), (TaxiwayWords {0}));

    // Nowhere to write: refused, not silently dropped.
    std::filesystem::remove_all("models");
    EXPECT_EQ(raisedMessage([&] { lights.Write("tmp.bin"); }), "Could not open file for writing");
    CTaxiwayPolygonSet set;
    square(set, 0, 0, 10, kTaxiwayPavement);
    EXPECT_EQ(raisedMessage([&] { set.WriteModel("pavement.bin"); }), "Could not open file for writing");
}

TEST_F(TaxiwayModelSetTest, NamesAreUpperCasedWithReservedNamesFixed)
{
    // The extension is dropped and the rest upper-cased. CON and PRN are device names on Windows
    // and can't serve as file names there, so they get an underscore; Console merely begins like
    // one and stays as it is.
    const struct {
        const char* name;
        const char* file;
    } cases[] = {{"con", "CON_.tms"}, {"abc.tms", "ABC.tms"}, {"ksfo", "KSFO.tms"}, {"prn.x", "PRN_.tms"},
                 {"Console", "CONSOLE.tms"}};
    for (const auto& c : cases) EXPECT_EQ(CTaxiwayModelSet::FileName(c.name), c.file) << c.name;

    CTaxiwayModelSet set;
    EXPECT_FALSE(set.Exists("con"));
    set.Save("con");
    EXPECT_TRUE(std::filesystem::exists("data/CON_.tms"));
    EXPECT_TRUE(set.Exists("con"));
    EXPECT_TRUE(set.Exists("CON"));

    // A missing file leaves an empty set that counts as loaded.
    set.Load("nothere");
    EXPECT_TRUE(set.IsLoaded());
    EXPECT_EQ(set.GetTileCount(), 0);
}

TEST_F(TaxiwayModelSetTest, BuiltSetSurvivesSaveAndLoadTileByTile)
{
    CTaxiwayModelSet built;
    buildTJunction(built);
    EXPECT_EQ(built.tilesX, 8);
    EXPECT_GT(built.GetTileCount(), 0);
    // Counts the tiles with lights, so that the comparison of light data after loading isn't made
    // between empty lists alone.
    int32_t withLights = 0;
    for (int32_t x = 0; x < 8; ++x)
        for (int32_t z = 0; z < 8; ++z)
            if (const CTaxiwayTile* tile = built.GetTile(x, z)) {
                withLights += tile->lights.empty() ? 0 : 1;
                std::string reason;
                TaxiwayWords pavement = tile->pavement;
                if (!pavement.empty()) {
                    EXPECT_TRUE(validateMrgl(pavement.data(), pavement.size() * 4, reason)) << reason;
                }
            }
    EXPECT_GT(withLights, 0);

    built.Save("tee.tms");
    CTaxiwayModelSet loaded;
    loaded.Load("TEE");
    EXPECT_TRUE(loaded.IsLoaded());
    EXPECT_EQ(loaded.tilesX, built.tilesX);
    EXPECT_EQ(loaded.tilesZ, built.tilesZ);
    EXPECT_EQ(loaded.feetPerTile, built.feetPerTile);
    EXPECT_EQ(loaded.lowerLeft.x, built.lowerLeft.x);
    EXPECT_EQ(loaded.lowerLeft.z, built.lowerLeft.z);
    for (int32_t x = 0; x < 8; ++x)
        for (int32_t z = 0; z < 8; ++z) {
            const CTaxiwayTile* a = built.GetTile(x, z);
            const CTaxiwayTile* b = loaded.GetTile(x, z);
            // The same tiles must be missing on both sides. After this check a null a means a null
            // b, so skipping on a alone is enough.
            ASSERT_EQ(a == nullptr, b == nullptr) << x << "," << z;
            if (!a) continue;
            EXPECT_EQ(a->pavement, b->pavement);
            EXPECT_EQ(a->edgeMarkings, b->edgeMarkings);
            EXPECT_EQ(a->centerlines, b->centerlines);
            EXPECT_EQ(a->lights, b->lights);
        }

    // The pavement test on what was built and what was read.
    for (const CTaxiwayModelSet* set : {&built, &loaded}) {
        // These two points lie on the west arm and on the spur. Further down, (300, 300) falls
        // between the arms and (5000, 0) outside the tiles altogether, which must simply give
        // false.
        EXPECT_TRUE(set->OnPavement(SVector(-300, 0, 0)));
        EXPECT_TRUE(set->OnPavement(SVector(0, 0, 300)));
        // The taxiway is 75 ft wide: 1 ft beyond its edge is off it.
        EXPECT_TRUE(set->OnPavement(SVector(-300, 0, 36.5)));
        EXPECT_FALSE(set->OnPavement(SVector(-300, 0, 38.5)));
        EXPECT_FALSE(set->OnPavement(SVector(300, 0, 300)));
        EXPECT_FALSE(set->OnPavement(SVector(5000, 0, 0)));
    }
}

TEST_F(TaxiwayModelSetTest, TilesAndTheirExtent)
{
    CTaxiwayModelSet set;
    SVector lower(1, 1, 1), upper(1, 1, 1);
    set.GetExtent(lower, upper);
    EXPECT_EQ(lower.x, 0);
    EXPECT_EQ(upper.z, 0);

    // A 4,000 ft square with pavement only in its south-west corner.
    CTaxiwayPolygonSet polygons;
    square(polygons, 0, 0, 100, kTaxiwayPavement);
    square(polygons, 3900, 3900, 100, kTaxiwayPavement);
    // Tiles are square and sized by the longer side of the box: 4,000 / 8 = 500 ft. The extent is
    // therefore 4,000 ft in z too, although the box ends at 2,000.
    set.Build(polygons, SVector(0, 0, 0), SVector(4000, 0, 2000));
    EXPECT_EQ(set.feetPerTile, 500.0f);
    EXPECT_EQ(set.GetTileCount(), 2);
    EXPECT_NE(set.GetTile(0, 0), nullptr);
    EXPECT_NE(set.GetTile(7, 7), nullptr);
    set.GetExtent(lower, upper);
    EXPECT_EQ(upper.x, 4000);
    EXPECT_EQ(upper.z, 4000);

    const struct {
        double x;
        int32_t tile;
    } indices[] = {{-250, 0}, {-750, -1}, {0, 0}, {499.9, 0}, {500, 1}, {3999, 7}, {4000, 8}};
    // The quotient is cut towards zero, not rounded down: -250 / 500 gives 0 and -750 / 500 gives
    // -1. Nothing is clamped, so 4,000 gives 8, and a caller must check the range 0 to 7 itself.
    for (const auto& c : indices) {
        int32_t tx = 99, tz = 99;
        set.TileIndex(c.x, 10, tx, tz);
        EXPECT_EQ(tx, c.tile) << c.x;
        EXPECT_EQ(tz, 0);
    }

    // A light on a tile boundary belongs to the tile it starts.
    CTaxiwayLightList lights;
    CTaxiwayLight light;
    light.point1 = SVector(500, 0, 50);
    lights.Add(light);
    light.point1 = SVector(50, 0, 50);
    lights.Add(light);
    CTaxiwayPolygonSet boundary;
    square(boundary, 0, 0, 1000, kTaxiwayPavement);
    CTaxiwayModelSet two;
    two.Build(boundary, SVector(0, 0, 0), SVector(4000, 0, 4000));
    lights.BuildTileLights(two, two.lowerLeft);
    ASSERT_NE(two.GetTile(1, 0), nullptr);
    // The record holds x = 500 from the set's frame, not 0 from the edge of its tile. The kind was
    // left as constructed and is stored as 0.
    EXPECT_EQ(two.GetTile(1, 0)->lights,
              (TaxiwayWords {kTaxiwayLightSingle, 0, floatBits(500.0f), floatBits(50.0f), 0}));
    EXPECT_EQ(two.GetTile(0, 0)->lights,
              (TaxiwayWords {kTaxiwayLightSingle, 0, floatBits(50.0f), floatBits(50.0f), 0}));
}

TEST_F(TaxiwayModelSetTest, LightsFadeWithDistanceAndHeight)
{
    // Full intensity is 8192. At 500 ft three quarters are left, 6144; at a height of 99 ft a
    // hundredth, 81.92, hence the band of 80 to 83. Results below 1024 count as not drawn, and
    // beyond the fade -1 is accepted too.
    const struct {
        int32_t eyeY;  // 1/256 ft
        double x;
        int32_t low, high;
    } cases[] = {
        {0, 500, 6144, 6144},      // half a mile of fade at ground level
        {0, 999, 0, 1023},         // not drawn
        {0, 0, 8192, 8192},        // full at the eye's foot
        {99 * 256, 0, 80, 83},     // 1/100 of the height factor at 99 ft
        {100 * 256, 0, 0, 0},      // nothing from 100 ft up
        {25601, 0, 0, 0},
        {0, 2000, -1, 0},          // beyond the fade
    };
    for (const auto& c : cases) {
        gModelEye = {0, c.eyeY, 0};
        const int32_t intensity = taxiwayLightIntensity(c.x, 0);
        EXPECT_GE(intensity, c.low) << c.eyeY << " " << c.x;
        EXPECT_LE(intensity, c.high) << c.eyeY << " " << c.x;
    }
}

TEST_F(TaxiwayModelSetTest, LightDataOfAFullTileIsRefused)
{
    CTaxiwayPolygonSet polygons;
    square(polygons, 0, 0, 100, kTaxiwayPavement);
    CTaxiwayModelSet set;
    // The 800 ft box gives tiles of 100 ft, so the grid of 80 by 80 lights, from 1 to 80 ft both
    // ways, falls in tile 0,0 as a whole.
    set.Build(polygons, SVector(0, 0, 0), SVector(800, 0, 800));
    set.Save("full");
    const std::string before = folder.read("data/FULL.tms");
    CTaxiwayLightList lights;
    CTaxiwayLight light;
    // 16 bytes a light: 6,400 lights reach 100 KB with the end record.
    for (int i = 0; i < 6400; ++i) {
        light.point1 = SVector(1 + (i % 80), 0, 1 + (i / 80));
        lights.Add(light);
    }
    // 6,400 lights of 16 bytes make 102,400 bytes, and the end word comes on top. The refusal is
    // raised while the lights are sorted in, so the file saved earlier keeps its bytes.
    EXPECT_EQ(raisedMessage([&] { lights.BuildTileLights(set, set.lowerLeft); }),
              "Too many lights in taxiway tile 0,0");
    EXPECT_EQ(folder.read("data/FULL.tms"), before);
}

TEST_F(TaxiwayModelSetTest, DamagedFilesAreRefusedNamingTheFile)
{
    // One triangle with legs of a foot: the magnification, three corners from word 5, a facet from
    // word 14 with its corner indices 2, 1, 0 from word 20, and the return.
    const TaxiwayWords good {MRGL_MAGNIFY, 65536, MRGL_VLIST, 0, 3, 0, 0, 0, 256, 0, 0, 0, 0, 256,
                             MRGL_FACET, 3, 0, 65535, 0, 0, 2, 1, 0, MRGL_RETURN};
    // The size is written as given and not taken from the words, so a case can claim -4 bytes, or
    // far more bytes than follow.
    const auto list = [](CStream& s, STag tag, const TaxiwayWords& words, int32_t size) {
        const std::string bytes = taxiwayWordBytes(words);
        s.WriteTag(tag);
        s.WriteInt(size);
        s.WriteBytes(bytes.data(), static_cast<int32_t>(bytes.size()));
    };
    const auto header = [](CStream& s, int32_t tilesX, float feet) {
        s.WriteTag('tlxz');
        s.WriteInt(tilesX);
        s.WriteInt(tilesX);
        s.WriteTag('feet');
        s.WriteFloat(feet);
    };
    // A tile object around `body`.
    const auto tile = [](CStream& s, int32_t x, int32_t z, const std::function<void(CStream&)>& body) {
        s.WriteTag('tile');
        s.WriteTag('bgno');
        s.WriteTag('indx');
        s.WriteInt(x);
        s.WriteInt(z);
        body(s);
        s.WriteTag('endo');
    };
    const auto none = [](CStream&) {};
    const int32_t goodSize = static_cast<int32_t>(good.size() * 4);
    // Drops the magnification's two words, so this list is 8 bytes shorter; its case passes
    // goodSize - 8 to keep the size right and have just the start refused.
    TaxiwayWords notMagnified(good.begin() + 2, good.end());
    TaxiwayWords badCorner = good;
    // Word 20 is the first corner index of the facet. The list has corners 0 to 2, so 7 points
    // past them.
    badCorner[20] = 7;
    TaxiwayWords lightOfType3 {3, 0, 0, 0, 0};
    // A record of four words with no end word after it. The next list has one 0 too many: the end
    // word must also be the last.
    TaxiwayWords lightUnclosed {kTaxiwayLightSingle, 0, 0, 0};
    TaxiwayWords lightAfterEnd {kTaxiwayLightSingle, 0, 0, 0, 0, 0};

    // A null problem means that just the word "refused" is looked for in the message. The NaN case
    // matters because NaN is neither above 0 nor at or below it, so a test for "at or below 0"
    // would let it through.
    const struct {
        const char* name;
        std::function<void(CStream&)> body;
        const char* problem;
    } cases[] = {
        {"index", [&](CStream& s) { header(s, 8, 10); tile(s, 8, 0, none); }, "a tile index outside 0..7"},
        {"negative", [&](CStream& s) { header(s, 8, 10); tile(s, 0, -1, none); }, "a tile index outside 0..7"},
        {"twice", [&](CStream& s) { header(s, 8, 10); tile(s, 1, 1, none); tile(s, 1, 1, none); },
         "two tiles at one index"},
        {"counts", [&](CStream& s) { header(s, 9, 10); }, "tile counts outside 0..8"},
        {"nan", [&](CStream& s) { header(s, 8, std::numeric_limits<float>::quiet_NaN()); tile(s, 0, 0, none); },
         "feet per tile not above 0"},
        {"zero", [&](CStream& s) { header(s, 8, 0); tile(s, 0, 0, none); }, "feet per tile not above 0"},
        {"minus", [&](CStream& s) { header(s, 8, 10); tile(s, 0, 0, [&](CStream& t) { list(t, 'pave', good, -4); }); },
         "taxiway pavement list of a bad size"},
        {"beyond", [&](CStream& s) { header(s, 8, 10); tile(s, 0, 0, [&](CStream& t) { list(t, 'edmk', good, 1 << 20); }); },
         "taxiway edge marking list of a bad size"},
        {"magnify", [&](CStream& s) {
             header(s, 8, 10);
             tile(s, 0, 0, [&](CStream& t) { list(t, 'cntr', notMagnified, goodSize - 8); });
         },
         "taxiway centerline list does not start with its magnification"},
        {"corner", [&](CStream& s) { header(s, 8, 10); tile(s, 0, 0, [&](CStream& t) { list(t, 'pave', badCorner, goodSize); }); },
         "taxiway pavement list names a corner outside its vertex list"},
        {"invalid", [&](CStream& s) { header(s, 8, 10); tile(s, 0, 0, [&](CStream& t) { list(t, 'pave', {MRGL_MAGNIFY, 65536}, 8); }); },
         nullptr},
        {"litesmall", [&](CStream& s) { header(s, 8, 10); tile(s, 0, 0, [&](CStream& t) { list(t, 'lite', {}, 0); }); },
         "taxiway light data of a bad size"},
        {"litebig", [&](CStream& s) { header(s, 8, 10); tile(s, 0, 0, [&](CStream& t) { list(t, 'lite', {0}, 102400); }); },
         "taxiway light data of a bad size"},
        {"liteopen", [&](CStream& s) { header(s, 8, 10); tile(s, 0, 0, [&](CStream& t) { list(t, 'lite', lightUnclosed, 16); }); },
         "taxiway light data not closed by its end record"},
        {"liteafter", [&](CStream& s) { header(s, 8, 10); tile(s, 0, 0, [&](CStream& t) { list(t, 'lite', lightAfterEnd, 24); }); },
         "taxiway light data not closed by its end record"},
    };
    for (const auto& c : cases) {
        writeRaw((std::string(c.name) + ".tms").c_str(), c.body);
        CTaxiwayModelSet set;
        const std::string message = raisedMessage([&] { set.Load(c.name); });
        // The message names the path in its upper-cased form, so index is expected as
        // .\data\INDEX.tms. The cast to unsigned char matters because std::toupper is undefined
        // for most negative values.
        std::string upper = c.name;
        for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        if (c.problem) {
            EXPECT_EQ(message, std::string("CTaxiwayModelSet::Load - ") + c.problem + " : .\\data\\" + upper + ".tms")
                << c.name;
        } else {
            EXPECT_NE(message.find("refused"), std::string::npos) << c.name << ": " << message;
        }
        // A refused file leaves an empty set that still counts as loaded. In the case named twice
        // this means the first, sound tile is thrown away as well.
        EXPECT_EQ(set.GetTileCount(), 0) << c.name;
        EXPECT_TRUE(set.IsLoaded()) << c.name;
    }

    // Size and end word are right here, so the data gets as far as the step that knows the record
    // types. That step's message names no file, so this case stands outside the table.
    writeRaw("type3.tms", [&](CStream& s) { header(s, 8, 10); tile(s, 0, 0, [&](CStream& t) { list(t, 'lite', lightOfType3, 20); }); });
    CTaxiwayModelSet set;
    EXPECT_EQ(raisedMessage([&] { set.Load("type3"); }), "Need a new case in CTaxiwayTile::MassageModel");
}

}  // namespace

namespace {

// Lives outside the fixture because the drawing hook is a lambda without captures and can't reach
// the fixture's members.
int gFacets = 0;

// A set of 8 x 8 tiles of 500 ft round the origin, each tile one square of
// pavement and a square of edge marking, seen from the origin looking north.
class TaxiwayModelSetDraw : public TaxiwayModelSetTest {
protected:
    void SetUp() override
    {
        TaxiwayModelSetTest::SetUp();
        buildSinCosTables();
        setProjection({319 << 16, -239 * 65536, 320 << 16, 240 << 16});
        buildViewMatrix(0, 0, 0);
        savedPolygon = gRunwayDrawPolygon;
        gRunwayDrawPolygon = [](int, const int32_t*) { ++gFacets; };
        CTaxiwayPolygonSet polygons;
        for (int i = 0; i < 8; ++i)
            for (int j = 0; j < 8; ++j) {
                // Each square lies 100 ft or more inside its tile, so none crosses into a
                // neighbour. Tile 4 starts at -2000 + 500 x 4 = 0, level with the eye.
                square(polygons, -2000 + 500 * i + 100, -2000 + 500 * j + 100, 300, kTaxiwayPavement);
                square(polygons, -2000 + 500 * i + 200, -2000 + 500 * j + 200, 50, kTaxiwayEdgeMarking);
            }
        set.Build(polygons, SVector(-2000, 0, -2000), SVector(2000, 0, 2000));
    }
    void TearDown() override
    {
        gRunwayDrawPolygon = savedPolygon;
        TaxiwayModelSetTest::TearDown();
    }
    int visibleTiles() const
    {
        int count = 0;
        for (int i = 0; i < 8; ++i)
            for (int j = 0; j < 8; ++j) count += set.SurfaceVisible(i, j) ? 1 : 0;
        return count;
    }
    int pavementFacets()
    {
        gFacets = 0;
        set.DrawPavement();
        return gFacets;
    }
    int markingFacets()
    {
        gFacets = 0;
        gTaxiwayFacetsDrawn = 0;
        set.DrawEdgeMarkings();
        // The module keeps its own count of drawn facets, which must agree with the calls of the
        // hook.
        EXPECT_EQ(gTaxiwayFacetsDrawn, gFacets);
        return gFacets;
    }

    CTaxiwayModelSet set;
    RunwayPolygonFn savedPolygon = nullptr;
};

TEST_F(TaxiwayModelSetDraw, OnlyTilesInFrontAreVisibleAndDrawn)
{
    ASSERT_EQ(set.GetTileCount(), 64);
    gModelEye = {0, 50 * 256, 0};
    set.UpdateVisibility();
    // Straight ahead and far ahead; behind the eye nothing.
    EXPECT_TRUE(set.SurfaceVisible(3, 5));
    EXPECT_TRUE(set.SurfaceVisible(4, 7));
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_FALSE(set.SurfaceVisible(i, j)) << i << "," << j;
    const int visible = visibleTiles();
    EXPECT_GT(visible, 4);
    EXPECT_LT(visible, 32);
    // One convex pavement square a tile.
    EXPECT_EQ(pavementFacets(), visible);
    // Marking corners beyond 1,000 ft of the eye are not drawn.
    EXPECT_GT(markingFacets(), 0);
    EXPECT_LT(markingFacets(), visible);

    // Pavement up to 5,000 ft and within 3 miles; markings below 100 ft.
    const struct {
        // Positions are in 1/256 ft. Three miles are 3 x 5,280 x 256 = 4,055,040, and the limit
        // itself is already out, as it is for both heights. Markings are missing at 4,055,039
        // because the eye is more than 1,000 ft away.
        int32_t x, y;
        bool pavement, markings;
    } heights[] = {{0, 99 * 256, true, true},
                   {0, 100 * 256, true, false},
                   {0, 4999 * 256, true, false},
                   {0, 5000 * 256, false, false},
                   {4055039, 50 * 256, true, false},
                   {4055040, 50 * 256, false, false}};
    for (const auto& c : heights) {
        gModelEye = {0, 50 * 256, 0};
        set.UpdateVisibility();
        // The eye is moved after the visible tiles were settled from the origin, so what changes
        // is due to the limits checked when drawing, not to the tiles falling out of view.
        gModelEye = {c.x, c.y, 0};
        EXPECT_EQ(pavementFacets() > 0, c.pavement) << c.x << " " << c.y;
        EXPECT_EQ(markingFacets() > 0, c.markings) << c.x << " " << c.y;
    }

    // Far away nothing is visible at all.
    gModelEye = {4055041, 50 * 256, 0};
    // Here the update itself runs from beyond three miles, and it must drop all tiles.
    set.UpdateVisibility();
    EXPECT_EQ(visibleTiles(), 0);
}

TEST_F(TaxiwayModelSetDraw, LightsOfVisibleTilesGoToTheBatch)
{
    CTaxiwayLightList lights;
    CTaxiwayLight light;
    light.kind = kTaxiwayEdgeLight;
    light.point1 = SVector(-100, 0, 300);  // tile (3, 4), 300 ft ahead
    lights.Add(light);
    light.kind = kTaxiwayCentrelineLight;
    light.point1 = SVector(100, 0, -300);  // behind
    lights.Add(light);
    light.point1 = SVector(0, 0, 100);
    light.point2 = SVector(0, 0, 800);
    light.line = 1;
    light.spacing = 50.0f;
    lights.Add(light);
    lights.BuildTileLights(set, set.lowerLeft);
    gModelEye = {0, 10 * 256, 0};
    set.UpdateVisibility();
    gRunwayLightBatch.Reset();
    set.DrawLights();
    // The edge light ahead is the blue one. The centreline light at z = -300 lies in a tile behind
    // the eye and isn't added.
    EXPECT_EQ(gRunwayLightBatch.Count(CRunwayLightBatch::kBlue), 1);
    // The line's lights ahead, fading out towards 1,000 ft.
    EXPECT_GT(gRunwayLightBatch.Count(CRunwayLightBatch::kGreen), 3);
    // From 100 to 800 ft at 50 ft there are 700 / 50 + 1 = 15 lights, the most the run can give.
    EXPECT_LE(gRunwayLightBatch.Count(CRunwayLightBatch::kGreen), 15);

    // The visible tiles stay as they were; at 100 ft the intensity has fallen to 0, so no light
    // reaches the batch.
    gModelEye = {0, 100 * 256, 0};
    gRunwayLightBatch.Reset();
    set.DrawLights();
    EXPECT_EQ(gRunwayLightBatch.Total(), 0);
}

}  // namespace
