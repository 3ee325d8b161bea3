// Display lists of the shape editor's model: the facet kinds of every drawing
// mode, the scalings, the binary cube as od prints it, the assembler text and
// input.lst against golden files, and the binary reader with its refusals.
#include <gtest/gtest.h>

#include <cstdio>

#include "models/shape/binary_model_reader.h"
#include "models/shape/display_list_writer.h"
#include "models/shape/mdl_file.h"
#include "models/shape/model_files.h"
#include "render/video/frame_buffer.h"
#include "shape_test_support.h"

using namespace shape_test;

namespace {

// Reads the bytes as 32-bit words in the machine's own byte order. The copy avoids any demand on
// the string's alignment, and one to three bytes left over at the end are dropped.
std::vector<int32_t> words(const std::string& bytes)
{
    std::vector<int32_t> out(bytes.size() / 4);
    std::memcpy(out.data(), bytes.data(), out.size() * 4);
    return out;
}

struct SRecord {
    int32_t kind;
    // The kind is word 0. In a facet, word 1 is the corner count, words 2 to 4 are the normal and
    // word 5 is the distance, so the tests index from the start of the record.
    std::vector<int32_t> words;  // the whole record
};

// Splits a list the writer made into its records.
std::vector<SRecord> records(const std::string& bytes)
{
    const std::vector<int32_t> w = words(bytes);
    std::vector<SRecord> out;
    size_t at = 0;
    while (at < w.size()) {
        const int32_t kind = w[at];
        size_t size = 1;
        // A record has no length field, so its size follows from its kind and its own count. A
        // flat triangle of kind 25 takes 6 + 3 = 9 words, a textured one 6 + 9 = 15, and a table
        // of 8 vertices 3 + 24 = 27. A wrong size here would make the next record begin in the
        // middle of this one, so a new kind with another layout needs its own case.
        switch (kind) {
            case 0: size = 1; break;
            case 2: case 3: size = 3 + 3 * static_cast<size_t>(w[at + 2]); break;
            case 10: case 20: size = 2; break;
            case 13: size = 6; break;
            case 23: size = 3; break;
            case 5: case 6: case 25: case 27: size = 6 + static_cast<size_t>(w[at + 1]); break;
            default: size = 6 + 3 * static_cast<size_t>(w[at + 1]); break;
        }
        out.push_back({kind, std::vector<int32_t>(w.begin() + static_cast<long>(at), w.begin() + static_cast<long>(at + size))});
        at += size;
    }
    return out;
}

// Reduces a list to its sequence of kinds, so that the order of the records can be compared in one
// step.
std::vector<int32_t> kinds(const std::vector<SRecord>& list)
{
    std::vector<int32_t> out;
    for (const SRecord& r : list) out.push_back(r.kind);
    return out;
}

class ShapeDisplayList : public ShapeTest {};

// One flat and one textured triangle; with smooth shading the second
// textured polygon has points whose normals cancel to zero.
void makeMixedModel(ShapeModel& m, bool gouraud)
{
    for (const ShapePoint& p : {point(0, 0, 0), point(0, 2, 0), point(2, 2, 0), point(5, 0, 0), point(5, 1, 0),
                                point(6, 1, 0)})
        m.addPoint(p);
    // The first argument is the polygon's kind: 1 for a plain colour, 2 for a texture. The plain
    // one is added first, yet the writer puts it after the textured ones.
    m.addPolygon(polygon(1, {0, 1, 2}, "", 9));
    m.addPolygon(polygon(2, {0, 1, 2}, "T.RAW"));
    m.addPolygon(polygon(2, {3, 4, 5}, "T.RAW"));
    // The same three points as the polygon before, in opposite order. The two face normals are
    // opposite, so their sum at points 3, 4 and 5 is zero.
    m.addPolygon(polygon(2, {5, 4, 3}, "T.RAW"));
    computeVertexNormals(m);
    m.gouraud = gouraud ? 1 : 0;
}

// With the Gouraud flag a normals record (3) follows the vertices, and the plain facet changes
// from 25 to 27, or from 5 to 6 in mode X. Modes N and Y also turn a textured facet from 24 into
// 41, but just the one whose points have usable normals; the two on cancelled normals stay 24. The
// remaining modes use the same textured kind either way.
TEST_F(ShapeDisplayList, EveryModeWritesItsFacetKinds)
{
    struct Case {
        char mode;
        std::vector<int32_t> plain;     // record kinds, flat shading
        std::vector<int32_t> gouraud;   // with the Gouraud flag
    };
    // Records: magnify, vertices, [normals], [z-buffer], texture, the three
    // textured facets (the last two on points whose normals cancel), then
    // the untextured ones: colour, flat facet; end.
    const Case cases[] = {
        {'N', {20, 2, 13, 24, 24, 24, 10, 25, 0}, {20, 2, 3, 13, 41, 24, 24, 10, 27, 0}},
        {'T', {20, 2, 13, 17, 17, 17, 10, 25, 0}, {20, 2, 3, 13, 17, 17, 17, 10, 27, 0}},
        {'Y', {20, 2, 23, 13, 24, 24, 24, 10, 25, 0}, {20, 2, 3, 23, 13, 41, 24, 24, 10, 27, 0}},
        {'X', {20, 2, 13, 14, 14, 14, 10, 5, 0}, {20, 2, 3, 13, 14, 14, 14, 10, 6, 0}},
        {'Z', {20, 2, 23, 13, 34, 34, 34, 10, 25, 0}, {20, 2, 3, 23, 13, 34, 34, 34, 10, 27, 0}},
        {'R', {20, 2, 13, 51, 51, 51, 10, 25, 0}, {20, 2, 3, 13, 51, 51, 51, 10, 27, 0}},
        {'G', {20, 2, 13, 52, 52, 52, 10, 25, 0}, {20, 2, 3, 13, 52, 52, 52, 10, 27, 0}},
        {'H', {20, 2, 13, 14, 14, 14, 10, 25, 0}, {20, 2, 3, 13, 14, 14, 14, 10, 27, 0}},
    };
    for (const Case& c : cases) {
        for (bool gouraud : {false, true}) {
            auto m = std::make_unique<ShapeModel>();
            makeMixedModel(*m, gouraud);
            // Scale choice 5 means no scaling. The two flags ask for the binary form and for
            // texture records.
            const auto list = records(displayListBytes(*m, c.mode, 5, true, true));
            EXPECT_EQ(kinds(list), gouraud ? c.gouraud : c.plain) << c.mode << " gouraud " << gouraud;
            // The flat facet's head: (0,0,-1) with distance 0; scale 5 keeps s = 1.
            const bool large = c.mode == 'G' || c.mode == 'H';
            for (const SRecord& r : list) {
                // The check is limited to the four untextured kinds, whose polygon lies in the
                // plane z = 0.
                if (r.kind != 25 && r.kind != 5 && r.kind != 27 && r.kind != 6) continue;
                EXPECT_EQ(r.words[4], large ? -2048 : -65535) << c.mode;
            }
        }
    }
}

// The distance is scaled like the normal and then by 256 units to the foot: 2048 x 256 = 524288 in
// mode G, and 65535 x 256 = 16776960 in mode N. The plane z = 3 with normal (0, 0, -1) has the
// distance -3.
TEST_F(ShapeDisplayList, LargeHeadScalesTheDistanceBy524288)
{
    auto m = std::make_unique<ShapeModel>();
    for (const ShapePoint& p : {point(0, 0, 3), point(0, 1, 3), point(1, 1, 3)}) m->addPoint(p);
    m->addPolygon(polygon(2, {0, 1, 2}, "T.RAW"));
    for (const char mode : {'G', 'N'}) {
        const auto list = records(displayListBytes(*m, mode, 5, true, true));
        // The end record closes the list, so the one facet is the last but one.
        const SRecord& facet = list[list.size() - 2];
        // Normal (0,0,-1), distance -3 feet.
        EXPECT_EQ(facet.words[4], mode == 'G' ? -2048 : -65535);
        EXPECT_EQ(facet.words[5], mode == 'G' ? -3 * 524288 : -3 * 16776960);
    }
}

TEST_F(ShapeDisplayList, TextOfAGouraudModelIsWrittenAsFlatShaded)
{
    auto m = std::make_unique<ShapeModel>();
    makeMixedModel(*m, true);
    // The fourth argument is false here and selects assembler text. The model's Gouraud flag is
    // set, yet neither a normals table nor a smooth facet may appear in it.
    const std::string text = displayListBytes(*m, 'N', 5, false, true);
    EXPECT_EQ(text.find("NLIST"), std::string::npos);
    EXPECT_NE(text.find("\tZFACET3\t0,0,-65535,0,0,1,2\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\tZFACET3TMAP\t"), std::string::npos);
}

// The largest magnitudes are 100 in x, 40 in y and 80 in z, and signs do not count. Choices 2, 3
// and 4 give one over each of these, and choice 1 gives 64 over 100. Choice 6 takes a power of
// two.
TEST_F(ShapeDisplayList, Scalings)
{
    auto m = std::make_unique<ShapeModel>();
    m->addPoint(point(100, -3, 50));
    m->addPoint(point(-2, 40, -80));
    EXPECT_FLOAT_EQ(displayListScale(*m, 1), 64.0f / 100);
    EXPECT_FLOAT_EQ(displayListScale(*m, 2), 1.0f / 100);
    EXPECT_FLOAT_EQ(displayListScale(*m, 3), 1.0f / 40);
    EXPECT_FLOAT_EQ(displayListScale(*m, 4), 1.0f / 80);
    EXPECT_FLOAT_EQ(displayListScale(*m, 5), 1.0f);
    EXPECT_FLOAT_EQ(displayListScale(*m, 6), 0.5f);  // n = 7
    // Choice 6 halves until the largest magnitude is below 64: 127.9 x 0.5 is 63.95 and still
    // fits, while 128 x 0.5 is exactly 64 and so needs 0.25.
    m->points[0].x = 127.9f;
    m->points[1].z = 0;
    EXPECT_FLOAT_EQ(displayListScale(*m, 6), 0.5f);
    m->points[0].x = 128.0f;
    EXPECT_FLOAT_EQ(displayListScale(*m, 6), 0.25f);
    auto origin = std::make_unique<ShapeModel>();
    origin->addPoint(point(0, 0, 0));
    // With all coordinates zero there is nothing to divide by, and each choice falls back to 1.
    for (int choice = 1; choice <= 6; ++choice) EXPECT_EQ(displayListScale(*origin, choice), 1.0f) << choice;
}

// The textured polygons are ordered by name without regard to case, and equal names keep their
// order: A.RAW, b.raw, B.RAW, b.raw. A texture record is written when the exact name differs from
// the one before, hence four of them. Of the plain polygons, the two of colour 4 share one colour
// record.
TEST_F(ShapeDisplayList, ColourAndTextureRecordsAreShared)
{
    auto m = std::make_unique<ShapeModel>();
    for (const ShapePoint& p : {point(0, 0, 0), point(0, 1, 0), point(1, 1, 0)}) m->addPoint(p);
    m->addPolygon(polygon(2, {0, 1, 2}, "b.raw"));
    m->addPolygon(polygon(1, {0, 1, 2}, "", 4));
    m->addPolygon(polygon(2, {0, 1, 2}, "A.RAW"));
    m->addPolygon(polygon(1, {0, 1, 2}, "", 4));
    m->addPolygon(polygon(2, {0, 1, 2}, "B.RAW"));
    m->addPolygon(polygon(2, {0, 1, 2}, "b.raw"));
    m->addPolygon(polygon(1, {0, 1, 2}, "", 6));
    EXPECT_EQ(kinds(records(displayListBytes(*m, 'N', 5, true, true))),
              (std::vector<int32_t>{20, 2, 13, 24, 13, 24, 13, 24, 13, 24, 10, 25, 25, 10, 25, 0}));
    // Writing reorders the polygons of the model itself and leaves its current texture and colour
    // at the last ones written, so a caller must not rely on polygon numbers from before the call.
    EXPECT_EQ(m->polys[1].texture, "b.raw");
    EXPECT_EQ(m->polys[2].texture, "B.RAW");
    EXPECT_EQ(m->currentTexture, "b.raw");
    EXPECT_EQ(m->currentColour, 6);
    // The last argument drops the texture records (13); the colour records (10) stay.
    EXPECT_EQ(kinds(records(displayListBytes(*m, 'N', 5, true, false))),
              (std::vector<int32_t>{20, 2, 24, 24, 24, 24, 10, 25, 25, 10, 25, 0}));
    // Names that differ only in case share a place in the order but not a
    // texture record.
    EXPECT_EQ(m->currentTexture, "b.raw");
}

TEST_F(ShapeDisplayList, CubeAsBinaryReadsBackWithOd)
{
    makeCube(gShapeModel, 10.5f);
    ASSERT_TRUE(writeDisplayList("BOX.BIN", 'N', 5, true, true));
    // The -v option matters: without it od replaces repeated lines by an asterisk, and reading the
    // numbers would stop there. With -w4 each word has its own line, and the byte order is fixed
    // as little-endian.
    const std::string command = "od --endian=little -An -t d4 -w4 -v " + (root_ / "models" / "BOX.BIN").string();
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::vector<long> printed;
    long value = 0;
    while (std::fscanf(pipe, "%ld", &value) == 1) printed.push_back(value);
    pclose(pipe);
    ASSERT_GE(printed.size(), 5u + 24u + 1u);
    // Magnification 65536 stands for 1.0, followed by a vertex table that starts at number 0 and
    // has 8 entries.
    EXPECT_EQ(std::vector<long>(printed.begin(), printed.begin() + 5), (std::vector<long>{20, 65536, 2, 0, 8}));
    for (int i = 0; i < 8; ++i) {
        // 10.5 ft x 256 = 2688 units. Bits 0, 1 and 2 of the vertex number give the signs of x, y
        // and z.
        EXPECT_EQ(printed[5 + 3 * i], (i & 1 ? 1 : -1) * 2688) << i;
        EXPECT_EQ(printed[6 + 3 * i], (i & 2 ? 1 : -1) * 2688) << i;
        EXPECT_EQ(printed[7 + 3 * i], (i & 4 ? 1 : -1) * 2688) << i;
    }
    EXPECT_EQ(printed.back(), 0);
}

TEST_F(ShapeDisplayList, BinaryReadsBackWithinAUnit)
{
    makeCube(gShapeModel, 1);
    // These values do not fall on whole units, so the loss by rounding shows: -1.3 x 256 = -332.8
    // is stored as -332, which reads back as -1.296875.
    gShapeModel.points[0] = point(-1.3f, 2.71828f, -0.001f);
    // Loading replaces the global model, so the expected values are copied first.
    auto written = std::make_unique<ShapeModel>(gShapeModel);
    ASSERT_TRUE(writeDisplayList("BOX.BIN", 'N', 5, true, true));
    // Loading ends at the prompt "Hit a key...", and this key answers it.
    type("x");
    ASSERT_TRUE(loadModelFile("box.bin"));
    EXPECT_EQ(gShapeModel.modelName, "BOX.BIN");
    ASSERT_EQ(gShapeModel.npoints, 8);
    ASSERT_EQ(gShapeModel.npoly, 6);
    for (int i = 0; i < 8; ++i) {
        const float expect[3] = {written->points[i].x, written->points[i].y, written->points[i].z};
        const float got[3] = {gShapeModel.points[i].x, gShapeModel.points[i].y, gShapeModel.points[i].z};
        for (int a = 0; a < 3; ++a) {
            EXPECT_LT(std::fabs(got[a] - expect[a]), 1.0f / 256) << i << "," << a;
            // Truncated toward zero: never further out.
            EXPECT_LE(std::fabs(got[a]), std::fabs(expect[a]) + 1e-6f) << i << "," << a;
        }
    }
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(gShapeModel.polys[i].kind, 2);
        EXPECT_EQ(gShapeModel.polys[i].texture, "BOX.RAW");
        for (int k = 0; k < 4; ++k) EXPECT_EQ(gShapeModel.polys[i].corners[k], written->polys[i].corners[k]);
    }
    // The engine's measure: -1.3 ft is -332 units and +1 ft 256, which its
    // division by the magnification (x 65534 / 65536) brings to 255.
    EXPECT_TRUE(drew(0, "X size : 2.292969"));
    // In y the top 695 is brought to 694 while the bottom stays at -256, and 950 / 256 = 3.710938.
    EXPECT_TRUE(drew(1, "Y size : 3.710938"));
    EXPECT_TRUE(drew(4, "Hit a key..."));
}

// Both texts are compared whole, so a change in spacing, record order or numbers fails here and
// calls for new golden files.
TEST_F(ShapeDisplayList, CubeAssemblerAndInputListMatchGoldenFiles)
{
    makeCube(gShapeModel, 10.5f);
    ASSERT_TRUE(writeDisplayList("BOX.ASM", 'N', 5, false, true));
    writeInputList();
    EXPECT_EQ(readText("models/BOX.ASM"), testDataText("shape/box.asm"));
    EXPECT_EQ(readText("models/input.lst"), testDataText("shape/input.lst"));
}

TEST_F(ShapeDisplayList, TreeModeCannotBeReadBack)
{
    makeCube(gShapeModel, 1);
    // Mode R writes its textured facets as kind 51, which the reader does not know. Writing
    // succeeds, and the loss shows when the file is loaded.
    ASSERT_TRUE(writeDisplayList("TREE.BIN", 'R', 5, true, true));
    auto before = std::make_unique<ShapeModel>(gShapeModel);
    gShapeModel.modelName = "CUBE.MDL";
    type("x");
    EXPECT_FALSE(loadModelFile("TREE.BIN"));
    EXPECT_TRUE(drew(0, "loadBinary: type 51 is not known"));
    // The name was changed after writing, so finding it unchanged shows that the refused load did
    // not put TREE.BIN in its place.
    EXPECT_EQ(gShapeModel.modelName, "CUBE.MDL");
    EXPECT_EQ(gShapeModel.npoly, 6);
}

TEST_F(ShapeDisplayList, BinaryRefusalsKeepTheModel)
{
    // Packs words into bytes in the machine's own order, the reverse of words() above.
    auto stream = [](std::initializer_list<int32_t> w) {
        std::string s(w.size() * 4, '\0');
        std::memcpy(s.data(), std::data(w), s.size());
        return s;
    };
    struct Case {
        const char* what;
        std::string bytes;
        std::string message;
    };
    const std::string corrupt = "BAD.BIN is corrupt.";
    // Most of these break one thing in an otherwise good list of three points. The first is
    // complete but for the closing 0. Corners are checked against the table's own numbering: a
    // table starting at 5 with three points allows 5 to 7, so 4 is refused, and one starting at 0
    // refuses 3. Corner counts of 2 and 17 are refused as well. An unknown kind gets its own
    // message with the number in it.
    const Case cases[] = {
        {"no end record", stream({20, 65536, 2, 0, 3, 0, 0, 0, 1, 0, 0, 1, 1, 0}), corrupt},
        {"empty", "", corrupt},
        {"too many points", stream({2, 0, 10001}), corrupt},
        {"negative points", stream({2, 0, -1, 0}), corrupt},
        {"points cut off", stream({2, 0, 3, 0, 0, 0}), corrupt},
        {"two corners", stream({2, 0, 3, 0, 0, 0, 1, 0, 0, 1, 1, 0, 25, 2, 0, 0, 0, 0, 0, 1, 0}), corrupt},
        {"seventeen corners", stream({2, 0, 3, 0, 0, 0, 1, 0, 0, 1, 1, 0, 25, 17, 0, 0, 0, 0, 0}), corrupt},
        {"corner past the points", stream({2, 0, 3, 0, 0, 0, 1, 0, 0, 1, 1, 0, 25, 3, 0, 0, 0, 0, 0, 1, 3, 0}), corrupt},
        {"corner below the first vertex", stream({2, 5, 3, 0, 0, 0, 1, 0, 0, 1, 1, 0, 25, 3, 0, 0, 0, 0, 4, 5, 6, 0}),
         corrupt},
        {"facet cut off", stream({2, 0, 3, 0, 0, 0, 1, 0, 0, 1, 1, 0, 14, 3, 0, 0, 0, 0, 0, 0, 0}), corrupt},
        {"zero magnification", stream({20, 0, 0}), corrupt},
        {"unknown kind", stream({20, 65536, 77, 0}), "loadBinary: type 77 is not known"},
    };
    for (const Case& c : cases) {
        // Each case starts from a fresh cube, so damage done by one case cannot pass unnoticed
        // into the next.
        gShapeModel = std::move(*std::make_unique<ShapeModel>());
        makeCube(gShapeModel, 1);
        gShapeModel.modelName = "CUBE.MDL";
        writeText("models/BAD.BIN", c.bytes);
        type("x");
        takeLines();
        EXPECT_FALSE(loadModelFile("BAD.BIN")) << c.what;
        EXPECT_TRUE(drew(0, c.message)) << c.what << ": " << (gLines.empty() ? "" : gLines.back().text);
        EXPECT_EQ(gShapeModel.modelName, "CUBE.MDL") << c.what;
        EXPECT_EQ(gShapeModel.npoints, 8) << c.what;
        EXPECT_EQ(gShapeModel.npoly, 6) << c.what;
    }
    type("x");
    // A file that cannot be read gets a different message from one that is corrupt.
    EXPECT_FALSE(loadModelFile("NONE.BIN"));
    EXPECT_TRUE(drew(0, "loadBinary: Unable to read binary file: (NONE.BIN)"));
}

TEST_F(ShapeDisplayList, BinaryFlatFacetsTakeTheCurrentColourAndTexture)
{
    // Magnification 2.0, three points numbered from 10, colour 7, one flat triangle on 10, 11 and
    // 12, and the end.
    const int32_t fixed[] = {20, 131072, 2, 10, 3, 512, 0, 0, 512, 512, 0, 0, 512, 0, 10, 7,
                             25, 3, 0, 0, 0, 0, 10, 11, 12, 0};
    const std::string bytes(reinterpret_cast<const char*>(fixed), sizeof fixed);
    gShapeModel.currentTexture = "OLD.RAW";
    SShapeRefusal refusal;
    auto m = std::make_unique<ShapeModel>(gShapeModel);
    // The parser is called directly on the bytes, so neither a file nor a key is needed. A failure
    // would explain itself in the refusal.
    ASSERT_TRUE(parseBinaryModel("X.BIN", bytes, *m, refusal)) << refusal.text;
    EXPECT_EQ(m->npoints, 3);
    EXPECT_FLOAT_EQ(m->points[0].x, 1.0f);  // 512 / 256 / 2
    ASSERT_EQ(m->npoly, 1);
    EXPECT_EQ(m->polys[0].kind, 1);
    EXPECT_EQ(m->polys[0].colour, 7);
    // The list has no texture record, so the polygon takes the current texture that the model had
    // before.
    EXPECT_EQ(m->polys[0].texture, "OLD.RAW");
    // Corners are stored relative to the first number of the table: 12 - 10 = 2.
    EXPECT_EQ(m->polys[0].corners[2], 2);
}

// The binary form brings no part numbers, so a polygon read into a slot takes over the number
// already there. That is valid just while it is below nparts; with 2 parts, 1 is kept and 7
// becomes 0.
TEST_F(ShapeDisplayList, BinaryPolygonsKeepTheirSlotsPartsWithinTheParts)
{
    makeCube(gShapeModel, 1);
    ASSERT_TRUE(writeDisplayList("BOX.BIN", 'N', 5, true, true));
    gShapeModel.nparts = 2;
    gShapeModel.partNames[1] = "LID";
    gShapeModel.polys[1].part = 1;
    gShapeModel.polys[5].part = 7;  // left from a model of more parts
    // Slots 2 to 5 now lie beyond the polygon count but keep their old contents, and loading the
    // six polygons fills them again.
    gShapeModel.npoly = 2;
    type("x");
    ASSERT_TRUE(loadModelFile("BOX.BIN"));
    EXPECT_EQ(gShapeModel.polys[1].part, 1);
    EXPECT_EQ(gShapeModel.polys[5].part, 0);
    // Saving and loading once more shows that the part numbers form a valid model file.
    ASSERT_TRUE(saveMdlFile("BOX.MDL"));
    EXPECT_TRUE(loadModelFile("BOX.MDL"));
}

TEST_F(ShapeDisplayList, ListTheEngineCannotMeasureRaisesAndKeepsWhatWasRead)
{
    // The engine measures only lists whose vertices follow the magnification.
    const int32_t w[] = {20, 65536, 10, 3, 2, 0, 3, 0, 0, 0, 256, 0, 0, 256, 256, 0, 25, 3, 0, 0, 0, 0, 0, 1, 2, 0};
    writeText("models/ODD.BIN", std::string(reinterpret_cast<const char*>(w), sizeof w));
    type("x");
    try {
        loadModelFile("ODD.BIN");
        FAIL() << "no exception";
    } catch (const VRK_WinException& e) {
        EXPECT_STREQ(e.getMessage(), "loadBinary - Out of mem!");
        EXPECT_EQ(e.getLine(), 700);
    }
    // Unlike a refusal, this failure comes after the new model has taken the place of the old one:
    // the list was read in full and only then measured. A caller that catches the exception finds
    // the one polygon of the file.
    EXPECT_EQ(gShapeModel.npoly, 1);
    EXPECT_EQ(gShapeModel.polys[0].colour, 3);
}

TEST_F(ShapeDisplayList, InputListFailureRaises)
{
    // Without the folder input.lst cannot be created, which forces the failure.
    std::filesystem::remove_all(root_ / "models");
    try {
        writeInputList();
        FAIL() << "no exception";
    } catch (const VRK_WinException& e) {
        EXPECT_STREQ(e.getMessage(), "Unable to open input.lst");
        // The source name and number carried by the exception are compared as fixed values, so the
        // raise has to pass exactly these.
        EXPECT_STREQ(e.getFile(), "shape/DESIGN");
        EXPECT_EQ(e.getLine(), 1738);
    }
}

}  // namespace
