// The modeller's K3M text model read into the shape editor's model, and the
// refusals, each of which keeps the model loaded before.
#include <gtest/gtest.h>

#include "models/shape/k3m_reader.h"
#include "models/shape/model_files.h"
#include "shape_test_support.h"

using namespace shape_test;

namespace {

// A small valid K3M file held section by section. A test replaces one section and leaves the rest
// valid, so a refusal can be traced to that one change.
struct SK3mText {
    std::string version = "103";
    // The first four numbers are textures, triangles, vertices and parts, and they have to agree
    // with the sections below.
    std::string counts = "1,2,6,2,0,0,0";
    // The fourth field is the part's triangle count, and the counts must add up to the file's two
    // triangles. The backslash in the second name is plain text, not an escape.
    std::string parts = "0,3,0,1,\"Wing\"\n3,3,0,1,\"C:\\Body\"\n";
    std::string textures = "C:\\maps\\Skin.bmp\n";
    // Ten fields to a line: a texture index, then point, u and v for each of three corners. Index
    // -1 means untextured.
    std::string triangles = "0,0,0.5,0.25,1,1.0,0.0,2,0.0,1.0\n-1,3,0,0,4,0,0,5,0,0\n";
    std::string points = "0,0,0\n1,0,0\n1,1,0\n0,0,2\n0,1,2\n1,1,2\n";
    std::string text() const
    {
        return "K3M text model\n" + version + "\n--\n" + counts + "\nparts\n" + parts + "textures\n" + textures +
               "triangles\n" + triangles + "vertices\n" + points + "lights\ncameras\n";
    }
};

class ShapeK3m : public ShapeTest {
protected:
    void loadGoodModel()
    {
        // Starts from a fresh model so that nothing from an earlier load survives. The temporary
        // pointer lives until the end of the statement, so the move reads a live object.
        gShapeModel = std::move(*std::make_unique<ShapeModel>());
        makeCube(gShapeModel, 1);
        gShapeModel.modelName = "CUBE.MDL";
    }
    // The cube's 8 points, 6 polygons and 1 part differ from the 6, 2 and 2 of the default K3M
    // text, so a reader that overwrote the model before refusing would show here. `what` names the
    // case in the failure output.
    void expectGoodModel(const char* what)
    {
        EXPECT_EQ(gShapeModel.modelName, "CUBE.MDL") << what;
        EXPECT_EQ(gShapeModel.npoints, 8) << what;
        EXPECT_EQ(gShapeModel.npoly, 6) << what;
        EXPECT_EQ(gShapeModel.nparts, 1) << what;
        EXPECT_EQ(gShapeModel.partNames[0], "BOX") << what;
    }
};

TEST_F(ShapeK3m, TwoPartsWithATexturedAndAnUntexturedTriangle)
{
    writeText("models/PLANE.K3M", SK3mText{}.text());
    // A model is already loaded, so the counts, tree and selection checked below must come from
    // the new load and not from an empty start.
    loadGoodModel();
    // The lower-case name has to find PLANE.K3M, and the model then carries the upper-case form.
    ASSERT_TRUE(loadModelFile("plane.k3m"));
    const ShapeModel& m = gShapeModel;
    EXPECT_EQ(m.modelName, "PLANE.K3M");
    ASSERT_EQ(m.nparts, 2);
    EXPECT_EQ(m.partNames[0], "Wing");
    EXPECT_EQ(m.partNames[1], "C:\\Body");
    ASSERT_EQ(m.npoly, 2);
    EXPECT_EQ(m.polys[0].kind, 2);
    EXPECT_EQ(m.polys[0].texture, "Skin.raw");
    EXPECT_EQ(m.polys[0].sourceTexture, "Skin.raw");
    EXPECT_EQ(m.polys[0].part, 0);
    EXPECT_FLOAT_EQ(m.polys[0].u[0], 0.5f);
    EXPECT_FLOAT_EQ(m.polys[0].v[2], 1.0f);  // not clamped or scaled
    EXPECT_EQ(m.polys[1].kind, 1);
    EXPECT_EQ(m.polys[1].texture, "");
    // Parts take triangles in file order by their counts: one for part 0, so the second triangle
    // belongs to part 1.
    EXPECT_EQ(m.polys[1].part, 1);
    EXPECT_EQ(m.polys[1].corners[2], 5);
    EXPECT_EQ(m.npoints, 6);
    EXPECT_FLOAT_EQ(m.points[5].z, 2.0f);
    EXPECT_EQ(m.bspTree, nullptr);
    EXPECT_EQ(m.selectedPoly, -1);
}

TEST_F(ShapeK3m, TextureBaseNames)
{
    // The folder goes first, up to the last slash, backslash or colon, and then the last
    // extension. In the other order "a.b\c" would be cut at the folder's dot and give "a" instead
    // of "c".
    const std::pair<const char*, const char*> cases[] = {
        {"C:\\art\\Wall.bmp", "Wall.raw"}, {"/home/u/roof.tga", "roof.raw"}, {"D:grass.png", "grass.raw"},
        {"plain", "plain.raw"},           {"a.b\\c", "c.raw"},             {"dir.v2/name.x.tga", "name.x.raw"},
    };
    for (const auto& [path, name] : cases) EXPECT_EQ(k3mTextureName(path), name) << path;
}

TEST_F(ShapeK3m, LongQuotedPartNamesAreCut)
{
    SK3mText k3m;
    // The 300 characters exceed what is kept, yet the reader must still get past the closing quote
    // to read the second part.
    k3m.parts = "0,3,0,1,\"" + std::string(300, 'P') + "\"\n3,3,0,1,\"B\"\n";
    writeText("models/A.K3M", k3m.text());
    ASSERT_TRUE(loadModelFile("A.K3M"));
    EXPECT_EQ(gShapeModel.partNames[0], std::string(19, 'P'));
}

TEST_F(ShapeK3m, RefusalsShowTheirMessageAndKeepTheModel)
{
    struct Case {
        const char* what;
        SK3mText k3m;
        std::string message;
    };
    const std::string corrupt = "BAD.K3M is corrupt.";
    auto with = [](auto change) {
        SK3mText k;
        change(k);
        return k;
    };
    // Limits are tested one past the end: texture 1 of 1, point 6 of 6, 501 parts of 500. The part
    // counts 1+0 and 2+1 miss the total of 2, while -1+3 reaches it, so a negative count has to be
    // refused by itself and not by the sum.
    const Case cases[] = {
        {"version 102", with([](SK3mText& k) { k.version = "102"; }),
         "Invalid .K3M version: 102, we can only handle files version of 103"},
        {"too many polygons", with([](SK3mText& k) { k.counts = "1,10001,6,2,0,0,0"; }),
         "Too many polygons: 10001, max is 10000"},
        {"too many vertices", with([](SK3mText& k) { k.counts = "1,2,10001,2,0,0,0"; }),
         "Too many vertices: 10001, max is 10000"},
        {"too many parts", with([](SK3mText& k) { k.counts = "1,2,6,501,0,0,0"; }), "Too many parts: 501, max is 500"},
        {"short counts", with([](SK3mText& k) { k.counts = "1,2,6"; }), corrupt},
        {"negative textures", with([](SK3mText& k) { k.counts = "-1,2,6,2,0,0,0"; }), corrupt},
        {"negative vertices", with([](SK3mText& k) { k.counts = "1,2,-6,2,0,0,0"; }), corrupt},
        {"part counts short of npoly", with([](SK3mText& k) { k.parts = "0,3,0,1,\"W\"\n3,3,0,0,\"B\"\n"; }), corrupt},
        {"part counts beyond npoly", with([](SK3mText& k) { k.parts = "0,3,0,2,\"W\"\n3,3,0,1,\"B\"\n"; }), corrupt},
        {"negative part count", with([](SK3mText& k) { k.parts = "0,3,0,-1,\"W\"\n3,3,0,3,\"B\"\n"; }), corrupt},
        {"unquoted part name", with([](SK3mText& k) { k.parts = "0,3,0,1,W\n3,3,0,1,\"B\"\n"; }), corrupt},
        {"texture index at the count",
         with([](SK3mText& k) { k.triangles = "1,0,0,0,1,0,0,2,0,0\n-1,3,0,0,4,0,0,5,0,0\n"; }), corrupt},
        {"point index at npoints",
         with([](SK3mText& k) { k.triangles = "0,0,0,0,1,0,0,6,0,0\n-1,3,0,0,4,0,0,5,0,0\n"; }), corrupt},
        {"negative point index",
         with([](SK3mText& k) { k.triangles = "0,-1,0,0,1,0,0,2,0,0\n-1,3,0,0,4,0,0,5,0,0\n"; }), corrupt},
        {"triangle with nine fields",
         with([](SK3mText& k) { k.triangles = "0,0,0,0,1,0,0,2,0\n-1,3,0,0,4,0,0,5,0,0\n"; }), corrupt},
        {"points cut off", with([](SK3mText& k) { k.points = "0,0,0\n1,0,0\n"; }), corrupt},
    };
    for (const Case& c : cases) {
        loadGoodModel();
        std::string text = c.k3m.text();
        // Cuts the text before "lights", so the reader meets the end of the file after two of the
        // six promised points rather than another section's label.
        if (std::string(c.what) == "points cut off") text = text.substr(0, text.find("lights"));
        writeText("models/BAD.K3M", text);
        // The key answers the wait after the message, and emptying the drawn lines ensures the
        // message found below belongs to this case.
        type("x");
        takeLines();
        EXPECT_FALSE(loadModelFile("BAD.K3M")) << c.what;
        EXPECT_TRUE(drew(2, c.message)) << c.what << ": " << (gLines.empty() ? "" : gLines.back().text);
        expectGoodModel(c.what);
    }
    loadGoodModel();
    type("x");
    EXPECT_FALSE(loadModelFile("NONE.K3M"));
    EXPECT_TRUE(drew(2, "FILE ERROR! Nothing changed!"));
    expectGoodModel("missing file");
}

}  // namespace
