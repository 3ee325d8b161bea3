// Files of a part: its stream form in both forms, the MRGL model file and its
// shadow variant word by word, the shape editor exchange, the key-frame text
// readers and embedded textures.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "foundation/math/transform.h"
#include "foundation/streams/memory_stream.h"
#include "models/parts/artic_part.h"
#include "models/parts/part_texture.h"
#include "models/shape/binary_model_reader.h"
#include "models/shape/shape_model.h"
#include "render/mrgl/mrgl.h"
#include "shape_test_support.h"

using render_test::thrownMessage;

namespace {

// Builds one small part, sends it through each of the part's writers and compares what comes back
// with values worked out by hand. Most tests start from samplePart and read results under the
// models folder, where words() shows a file as 32-bit words; the word positions follow from the
// sample's five vertices and two faces, so a change to samplePart shifts them. Refusal tests turn
// the exception into text with thrownMessage and then check what is left behind. The later tests
// feed the importers, the text readers and the embedded textures with input made on the spot.
class PartFilesTest : public shape_test::ShapeTest {
protected:
    // A textured quad "brick" and a triangle whose original texture starts
    // with x, over five vertices.
    static std::unique_ptr<CArticPart> samplePart()
    {
        auto part = std::make_unique<CArticPart>();
        part->SetName("crate.bin");
        part->AddVertex(0, 0, 0);
        part->AddVertex(2, 0, 0);
        part->AddVertex(2, 2, 0);
        part->AddVertex(0, 2, 0);
        part->AddVertex(1, 3, 0.5f);
        CPartPolygon& quad = part->Polygon(0);
        // Gives the corners (0,0), (63,0), (63,63) and (0,63) in u and v; the word test expects 63
        // * 65536 for corner 1.
        for (int c = 0; c < 4; ++c) quad.AddCorner(c, c == 1 || c == 2 ? 63.0f : 0.0f, c >= 2 ? 63.0f : 0.0f);
        std::strcpy(quad.texture, "brick.raw");
        std::strcpy(quad.originalTexture, "brick.tga");
        CPartPolygon& triangle = part->Polygon(1);
        triangle.AddCorner(3, 0, 0);
        triangle.AddCorner(2, 1, 0);
        triangle.AddCorner(4, 1, 1);
        // Only originalTexture is set and texture is not, so the model file holds no texture
        // record for this face and puts it ahead of the brick.
        std::strcpy(triangle.originalTexture, "xglass.tga");
        triangle.translucent = 1;
        triangle.depthTested = 0;
        part->polygonCount = 2;
        part->ComputePlanes();
        part->ComputeIntensities();
        return part;
    }

    std::vector<int32_t> words(const std::string& relative) const
    {
        const std::string bytes = readText(relative);
        // The division drops a trailing partial word, and the copy below takes whole words only,
        // so neither buffer is overrun.
        std::vector<int32_t> out(bytes.size() / 4);
        std::memcpy(out.data(), bytes.data(), out.size() * 4);
        return out;
    }
};

TEST_F(PartFilesTest, APartRoundTripsThroughItsStreamInBothForms)
{
    std::unique_ptr<CArticPart> part = samplePart();
    for (int32_t mode : {kTextStream, kBinaryStream}) {
        CMemoryStream out(65536, STag('part'), false, mode);
        part->WriteObject(out);
        CMemoryStream in(out);
        in.Rewind();
        CArticPart back;
        back.ReadObject(in, true);
        // These two checks end the test on a mismatch, because the lines below index vertex 4 and
        // polygon 1.
        ASSERT_EQ(back.vertexCount, 5) << mode;
        ASSERT_EQ(back.polygonCount, 2) << mode;
        EXPECT_STREQ(back.name, "crate.bin");
        EXPECT_EQ(back.Vertex(4).z, 0.5f);
        EXPECT_STREQ(back.Polygon(0).texture, "brick.raw");
        EXPECT_STREQ(back.Polygon(0).originalTexture, "brick.tga");
        EXPECT_EQ(back.Polygon(0).n, 4);
        EXPECT_EQ(back.Polygon(0).u[1], 63.0f);
        EXPECT_EQ(back.Polygon(0).depthTested, 1);
        EXPECT_EQ(back.Polygon(1).translucent, 1);
        EXPECT_EQ(back.Polygon(1).depthTested, 0);
        EXPECT_EQ(back.Polygon(1).index[2], 4);
        EXPECT_EQ(back.normals, part->normals);
    }
}

TEST_F(PartFilesTest, BadStreamsAreRefused)
{
    // Opens a part with one vertex at the origin and a polygon up to its corner list; each case
    // continues with the corner count. The part has no name, hence the empty brackets in the
    // messages.
    const std::string head = "<bgno>\n<vert>\n<bgno>\n<vert>\n0\n0\n0\n<endo>\n<poly>\n<bgno>\n<vref>\n";
    struct Case {
        std::string text;
        std::string message;
    };
    // Counts of 17 and -1 are refused while the tag is read. A count that can be stored but makes
    // no usable face is caught when the part ends, as is a corner without a vertex: with one
    // vertex only index 0 is valid, so index 1 is refused.
    const Case cases[] = {
        {head + "17\n", "CPartPolygon::ReadTag - Bad corner count 17"},
        {head + "-1\n", "CPartPolygon::ReadTag - Bad corner count -1"},
        {head + "3\n0\n0\n1\n<endo>\n<endo>\n", "CArticPart::EndRead - part (), face 0 refers to vertex 1 of 1"},
        {head + "2\n0\n0\n<endo>\n<endo>\n", "CArticPart::EndRead - part (), face 0 has 2 corners"},
        {head + "1\n0\n<endo>\n", "CArticPart::EndRead - part (), face 0 has 1 corners"},  // then cut off
    };
    for (const Case& c : cases) {
        std::string text = c.text;
        CMemoryStream in(text.data(), static_cast<int32_t>(text.size()), STag('part'), false, kTextStream);
        CArticPart part;
        EXPECT_EQ(thrownMessage([&] { part.ReadObject(in, true); }), c.message);
        // What is kept can be used: the refused face is not.
        EXPECT_EQ(part.polygonCount, 0);
        // Works over the counted faces, so running it after the exception shows that the part is
        // still consistent.
        part.ComputePlanes();
    }
}

TEST_F(PartFilesTest, TheModelFileHoldsItsRecordsWordByWord)
{
    std::unique_ptr<CArticPart> part = samplePart();
    ASSERT_EQ(part->WriteBin("crate.bin", 100), 1);
    const std::vector<int32_t> w = words("models/crate.bin");
    // The fourth word is the base passed to WriteBin and the fifth the vertex count. The vertices
    // follow from word 5, three words each, at 256 units to the foot.
    const std::vector<int32_t> head = {20, 65536, 2, 100, 5};
    ASSERT_GT(w.size(), 40u);
    EXPECT_EQ(std::vector<int32_t>(w.begin(), w.begin() + 5), head);
    EXPECT_EQ(w[5 + 3], 512);  // vertex 1 x: 2 ft
    // Five header words and 5 * 3 coordinates put the normals list at word 20. Its own three head
    // words and 15 words of normals follow, so the first record starts at 38.
    const size_t normals = 5 + 15;
    EXPECT_EQ(std::vector<int32_t>(w.begin() + normals, w.begin() + normals + 3), (std::vector<int32_t>{3, 100, 5}));
    // Sorted by texture: the untextured triangle first, without a texture
    // record; then the brick's record and its facet.
    size_t at = normals + 3 + 15;
    EXPECT_EQ(w[at], 65);  // translucent
    EXPECT_EQ(w[at + 1], 3);
    EXPECT_EQ(w[at + 6], 103);  // corner 3 + b
    at += 6 + 9;
    EXPECT_EQ(w[at], 13);
    // The name starts in the record's third word and is read up to its null. Six words leave it 16
    // bytes, of which brick.raw takes 10.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&w[at + 2])), "brick.raw");
    at += 6;
    EXPECT_EQ(w[at], gDefaultFacetType);
    EXPECT_EQ(w[at + 1], 4);
    EXPECT_EQ(w[at + 4], 65535);  // normal z of the quad in the z = 0 plane
    EXPECT_EQ(w[at + 6 + 3 * 1 + 1], 63 * 65536);  // u of corner 1
    EXPECT_EQ(w.back(), 0);
    // The brick's facet starts at word 59 and takes 6 + 12 words; one zero word ends the list, 78
    // in all. The exact size shows that nothing else was written.
    EXPECT_EQ(w.size(), at + 6 + 12 + 1);

    // The renderer and the shape editor both take it.
    int32_t* loaded = loadModel("crate.bin");
    ASSERT_NE(loaded, nullptr);
    freeModel(loaded);
    // The shape editor reads the opaque kinds only.
    for (int f = 0; f < part->polygonCount; ++f) part->Polygon(f).translucent = 0;
    ASSERT_EQ(part->WriteBin("plain.bin", 0), 1);
    EXPECT_TRUE(loadBinary("plain.bin")) << (shape_test::gLines.empty() ? "" : shape_test::gLines.back().text);
    EXPECT_EQ(gShapeModel.npoints, 5);
    EXPECT_EQ(gShapeModel.npoly, 2);
}

TEST_F(PartFilesTest, TheShadowFileHasNoNormalsAndOneKindAndTexel)
{
    std::unique_ptr<CArticPart> part = samplePart();
    // The name is given with .shd, but the result is read from models/crate.bin: the extension is
    // replaced.
    ASSERT_EQ(part->WriteShadowBin("crate.shd"), 1);
    const std::vector<int32_t> w = words("models/crate.bin");
    size_t at = 5 + 15;
    // Without a normals list the first record follows the vertices directly, at word 20 instead of
    // 38. The translucent triangle gets 62 here too, where WriteBin gives it 65.
    EXPECT_EQ(w[at], 62);
    for (int facet = 0; facet < 2; ++facet) {
        if (w[at] == 13) at += 6;
        ASSERT_EQ(w[at], 62);
        const int corners = w[at + 1];
        for (int c = 0; c < corners; ++c) {
            // 8388608 is 128 * 65536, so the corners all share the texture position (128, 128).
            EXPECT_EQ(w[at + 6 + 3 * c + 1], 8388608);
            EXPECT_EQ(w[at + 6 + 3 * c + 2], 8388608);
        }
        at += 6 + 3 * static_cast<size_t>(corners);
    }
    EXPECT_EQ(w[at], 0);
    int32_t* loaded = loadModel("crate.bin");
    ASSERT_NE(loaded, nullptr);
    freeModel(loaded);
}

TEST_F(PartFilesTest, APolygonWithoutAKindIsRefusedBeforeTheFileIsMade)
{
    std::unique_ptr<CArticPart> part = samplePart();
    CPartPolygon& quad = part->Polygon(0);
    quad.useDefaultFacet = 0;
    quad.translucent = 0;
    quad.depthTested = 0;
    quad.shading = 2;  // textured, smooth, not depth tested: no kind
    CMemoryStream out(1024, STag('bspm'), false, kBinaryStream);
    EXPECT_EQ(thrownMessage([&] { quad.WriteMrgl(out, 1, 1); }), "type != -1");
    // The kind is settled before the first word is written, so the stream holds no partial record.
    EXPECT_EQ(out.GetPosition(), 0);
    EXPECT_EQ(thrownMessage([&] { part->WriteBin("bad.bin", 0); }), "type != -1");
    EXPECT_FALSE(exists("models/bad.bin"));
    // A folder that does not exist is reported by a return of 0, not by an exception. A fresh
    // sample is used because part still holds the refused quad.
    EXPECT_EQ(samplePart()->WriteBin("nofolder/x.bin", 0), 0);
}

TEST_F(PartFilesTest, BspRecordsCarryTextureAndPlaneOnlyWhenAsked)
{
    std::unique_ptr<CArticPart> part = samplePart();
    struct Case {
        int withTexture, withPlane;
        size_t words;
        int32_t firstWord, normalZ;
    };
    // With both, the quad takes 6 texture words, 6 facet words and 4 * 3 corner words, 24 in all.
    // Without them it takes 18: the plane's words stay in place and its normal z reads 0.
    const Case cases[] = {{1, 1, 6 + 6 + 12, 13, 65535}, {0, 0, 6 + 12, 41, 0}};
    for (const Case& c : cases) {
        CMemoryStream out(1024, STag('bspm'), false, kBinaryStream);
        part->Polygon(0).WriteMrgl(out, c.withTexture, c.withPlane);
        ASSERT_EQ(static_cast<size_t>(out.GetPosition()), c.words * 4);
        std::vector<int32_t> w(c.words);
        std::memcpy(w.data(), out.GetBuffer(), c.words * 4);
        EXPECT_EQ(w[0], c.firstWord);
        EXPECT_EQ(w[c.withTexture ? 6 + 4 : 4], c.normalZ);
    }
}

TEST_F(PartFilesTest, ModelSourceTextComesBackSmoothAndTranslucentByName)
{
    std::unique_ptr<CArticPart> part = samplePart();
    // Starts at 1 so that the change to 2 is visible: SaveMdl alters the part in memory as well.
    part->Polygon(0).shading = 1;
    part->SaveMdl("crate.mdl");
    EXPECT_EQ(part->Polygon(0).shading, 2);
    std::unique_ptr<CArticPart> back(CArticPart::CreateFromFile("crate.mdl"));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->vertexCount, 5);
    ASSERT_EQ(back->polygonCount, 2);
    int translucent = 0;
    // The order of the faces after reading is left open, so the translucent one is searched for
    // and counted.
    for (int f = 0; f < 2; ++f) {
        EXPECT_EQ(back->Polygon(f).shading, 2);
        translucent += back->Polygon(f).translucent;
        if (back->Polygon(f).translucent) {
            EXPECT_STREQ(back->Polygon(f).originalTexture, "xglass.tga");
        }
    }
    EXPECT_EQ(translucent, 1);
    EXPECT_EQ(CArticPart::CreateFromFile("absent.mdl"), nullptr);
    part->Save("crate.prt");
    EXPECT_NE(readText("models/crate.prt").find("<vrtc>"), std::string::npos);
    EXPECT_EQ(thrownMessage([&] { part->Save("crate"); }), "Filename needs extension");
}

TEST_F(PartFilesTest, RunwayConversionStopsAtTheFirstMissingSource)
{
    samplePart()->SaveMdl("rwy1.mdl");
    // The conversion sets this global to 62 and leaves it there when it throws. The value is noted
    // and put back before the checks, since a failing ASSERT would end the test early and pass 62
    // on to later tests.
    const int32_t previous = gDefaultFacetType;
    const std::string message = thrownMessage([] { ConvertRunwayModels(); });
    const int32_t used = gDefaultFacetType;
    gDefaultFacetType = previous;
    EXPECT_EQ(message, "ConvertRunwayModels - Could not load rwy2.mdl");
    EXPECT_EQ(used, 62);
    const std::vector<int32_t> w = words("models/rwy1.bin");
    ASSERT_GT(w.size(), 40u);
    // After both lists: the translucent triangle keeps its own kind, the
    // brick quad (behind its texture record) takes the runway kind.
    EXPECT_EQ(w[38], 65);
    EXPECT_EQ(w[38 + 15], 13);
    EXPECT_EQ(w[38 + 15 + 6], 62);
    EXPECT_FALSE(exists("models/rwy2.bin"));
}

TEST_F(PartFilesTest, GroupImportMapsPointsAndRefusesWhatItCannotHold)
{
    ShapeModel& shape = gShapeModel;
    for (int i = 0; i < 4; ++i) shape.addPoint({static_cast<float>(i), 0, static_cast<float>(i % 2), 0, 0});
    ShapePolygon polygon;
    polygon.ncorners = 3;
    polygon.part = 1;
    polygon.corners[0] = 3;
    polygon.corners[1] = 1;
    polygon.corners[2] = 2;
    polygon.sourceTexture = "Xpane.tga";
    shape.addPolygon(polygon);
    shape.partNames[1] = "door";
    shape.nparts = 2;
    CArticPart part;
    // Points are numbered anew as the group's corners use them: point 3, the first corner, becomes
    // vertex 0, and point 0, which no corner uses, gets no vertex.
    part.ImportGroupFromShapeEditor(STransform(), 1);
    EXPECT_STREQ(part.name, "door");
    EXPECT_EQ(part.vertexCount, 3);
    EXPECT_EQ(part.Polygon(0).index[0], 0);
    EXPECT_EQ(part.Vertex(0).x, 3.0f);
    EXPECT_EQ(part.Polygon(0).translucent, 1);
    // No polygon belongs to group 0, so this shows that an import replaces the earlier faces and
    // name.
    part.ImportGroupFromShapeEditor(STransform(), 0);
    EXPECT_EQ(part.polygonCount, 0);
    EXPECT_STREQ(part.name, "");

    // Brings the shape to 3001 points. Point 3000 then exists, but lies one past a map with
    // entries 0 to 2999.
    for (int i = 4; i <= 3000; ++i) shape.addPoint({0, 0, 0, 0, 0});
    shape.polys[0].corners[0] = 3000;
    EXPECT_EQ(thrownMessage([&] { part.ImportGroupFromShapeEditor(STransform(), 1); }),
        "CArticPart::ImportGroupFromShapeEditor - point 3000 is beyond the map of 3000");
}

TEST_F(PartFilesTest, MeshTextReversesTheWindingAndRefusesOverruns)
{
    struct Case {
        const char* text;
        const char* message;
    };
    // An empty message marks the text that must load. The counts of 5001 are refused on their own,
    // with no data behind them.
    const Case cases[] = {
        {"4\n0 0 0 0 0\n1 0 0 0 0\n0 1 0 0 0\n0 0 1 0 0\n1\n1 2 3 9\n", ""},
        {"5001\n", "Too many verticies!"},
        {"1\n0 0 0 0 0\n5001\n", "CArticPart::ReadMeshText - Too many polygons!"},
        {"1\n0 0 0 0 0\n1\n0 0 1 0\n", "CArticPart::ReadMeshText - Corner outside the vertices!"},
    };
    for (const Case& c : cases) {
        FILE* file = fmemopen(const_cast<char*>(c.text), std::strlen(c.text), "r");
        CArticPart part;
        EXPECT_EQ(thrownMessage([&] { part.ReadMeshText(file); }), c.message);
        std::fclose(file);
        if (c.message[0] != '\0') continue;
        ASSERT_EQ(part.polygonCount, 1);
        EXPECT_EQ(part.Polygon(0).index[0], 3);
        EXPECT_EQ(part.Polygon(0).index[1], 2);
        EXPECT_EQ(part.Polygon(0).index[2], 1);
        // The second value is depth, the third height.
        EXPECT_EQ(part.Vertex(3).y, 1.0f);
    }
}

TEST_F(PartFilesTest, AsciiMappingFlipsAndClampsAndNamesTheMaterial)
{
    const char* scene =
        "Named object: \"crate\"\nMapped\nVertex list:\n"
        "Vertex 0: X:0 Y:0 Z:0 U:0.5 V:0.25\nVertex 1: U:1.2 V:-1\nVertex 2: U:0 V:0\n"
        "Face list:\n0: A:0 B:1 C:2 Material:\"XWIN\"\n";
    CArticPart part;
    part.SetName("crate");
    for (int i = 0; i < 3; ++i) part.AddVertex(static_cast<float>(i), 0, 0);
    part.AddTriangle(0, 0, 0, 0, 1, 0, 0, 2, 0, 0);
    FILE* file = fmemopen(const_cast<char*>(scene), std::strlen(scene), "r");
    part.ReadAsciiMapping(file);
    std::fclose(file);
    const CPartPolygon& polygon = part.Polygon(0);
    EXPECT_FLOAT_EQ(polygon.u[0], 0.5f * 256);
    // V is flipped before it is scaled: 0.25 becomes 0.75, times 256 is 192.
    EXPECT_FLOAT_EQ(polygon.v[0], 0.75f * 256);
    // Values past 1 are held just below it, which keeps the scaled result under 256. U 1.2 is cut
    // directly; V -1 first flips to 2 and is then cut.
    EXPECT_FLOAT_EQ(polygon.u[1], 0.999999f * 256);
    EXPECT_FLOAT_EQ(polygon.v[1], 0.999999f * 256);
    EXPECT_STREQ(polygon.texture, "XWIN.RAW");
    EXPECT_EQ(polygon.translucent, 1);

    const char* cut = "\"crate\" Mapped Vertex list: U:0.5\n";
    file = fmemopen(const_cast<char*>(cut), std::strlen(cut), "r");
    EXPECT_EQ(thrownMessage([&] { part.ReadAsciiMapping(file); }), "Hit end looking for modelial : V");
    std::fclose(file);
}

TEST_F(PartFilesTest, EmbeddedTexturesTravelAndLandOnlyWhereAllowed)
{
    // Setting the name tex.raw also picks up the palette in tex.act, as the 768 bytes checked
    // below show. huge.raw is one byte over the limit.
    writeText("art/tex.raw", std::string(300, 'p'));
    writeText("art/tex.act", std::string(768, 'q'));
    writeText("art/huge.raw", std::string(65537, 'h'));
    CPartTexture texture;
    texture.SetName("tex.raw");
    EXPECT_EQ(texture.GetSize(), 300);
    CPartTexture huge;
    EXPECT_EQ(thrownMessage([&] { huge.SetName("huge.raw"); }),
        "CPartTexture::SetName - huge.raw is larger than 65536 bytes");
    CMemoryStream out(4096, STag('fedf'), false, kBinaryStream);
    texture.WriteObject(out);
    CMemoryStream in(out);
    in.Rewind();
    CPartTexture back;
    back.ReadObject(in, true);
    EXPECT_EQ(back.GetPixels(), std::vector<uint8_t>(300, 'p'));
    EXPECT_EQ(back.GetPalette(), std::vector<uint8_t>(768, 'q'));

    EXPECT_EQ(back.Extract(false), 1);  // identical files stay
    // The file now differs from the carried pixels. Extract(false) leaves it alone and returns 0;
    // Extract(true) overwrites it and returns 1.
    writeText("art/tex.raw", std::string(300, 'z'));
    EXPECT_EQ(back.Extract(false), 0);
    EXPECT_EQ(readText("art/tex.raw"), std::string(300, 'z'));
    EXPECT_EQ(back.Extract(true), 1);
    EXPECT_EQ(readText("art/tex.raw"), std::string(300, 'p'));

    // Reading accepts these names, but Extract refuses a slash of either kind or a drive colon,
    // even when it may overwrite, because such a name points away from the texture folder.
    for (const char* name : {"../tex.raw", "sub\\tex.raw", "c:tex.raw", "sub/tex.raw"}) {
        std::string text = "<bgno>\n<txnm>\n" + std::string(name) + "\n<endo>\n";
        CMemoryStream named(text.data(), static_cast<int32_t>(text.size()), STag('fedf'), false, kTextStream);
        CPartTexture bad;
        bad.ReadObject(named, true);
        EXPECT_EQ(thrownMessage([&] { bad.Extract(true); }), "Could not create texture file") << name;
    }
    // One step outside each end of 0 to 65536. The size is refused as its tag is read, before
    // pixel data is needed.
    for (const char* size : {"-1", "65537"}) {
        std::string text = "<bgno>\n<rwsz>\n" + std::string(size) + "\n<endo>\n";
        CMemoryStream sized(text.data(), static_cast<int32_t>(text.size()), STag('fedf'), false, kTextStream);
        CPartTexture bad;
        EXPECT_EQ(thrownMessage([&] { bad.ReadObject(sized, true); }),
            std::string("CPartTexture::ReadTag - Bad raw size ") + size);
    }
}

}  // namespace
