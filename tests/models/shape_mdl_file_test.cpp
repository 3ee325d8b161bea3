// The .MDL model source: meshtext's output, round trips, the BSP tree text
// and the refusals, which leave the model that was loaded before.
#include <gtest/gtest.h>

#include "models/shape/mdl_file.h"
#include "models/shape/model_files.h"
#include "shape_test_support.h"

using namespace shape_test;

namespace {

class ShapeMdlFile : public ShapeTest {};

TEST_F(ShapeMdlFile, LoadsMeshtextOutput)
{
    writeText("models/SCENE.MDL", testDataText("tools/scene_asc.mdl"));
    // The name is matched without regard to case, and the model keeps the upper-case form.
    ASSERT_TRUE(loadModelFile("scene.mdl"));
    const ShapeModel& m = gShapeModel;
    EXPECT_EQ(m.modelName, "SCENE.MDL");
    EXPECT_EQ(m.npoints, 12);
    EXPECT_EQ(m.npoly, 6);
    ASSERT_EQ(m.nparts, 2);
    EXPECT_EQ(m.partNames[0], "BOX01");
    EXPECT_EQ(m.partNames[1], "ROOF");
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(m.polys[i].colour, 0);
        EXPECT_EQ(m.polys[i].part, i < 4 ? 0 : 1);
    }
    EXPECT_EQ(m.polys[0].texture, "BRICK.RAW");
    EXPECT_EQ(m.polys[3].texture, "");
    EXPECT_EQ(m.polys[3].kind, 1);
    EXPECT_FLOAT_EQ(m.polys[0].u[0], 255.99974f);
    EXPECT_FLOAT_EQ(m.points[0].y, -3.333333f);
    EXPECT_EQ(m.bspTree, nullptr);
}

TEST_F(ShapeMdlFile, SavedAndReadBackIsEqualInTextureOrder)
{
    writeText("models/SCENE.MDL", testDataText("tools/scene_asc.mdl"));
    ASSERT_TRUE(loadModelFile("SCENE.MDL"));
    // Saving also reorders the polygons of the loaded model, which is why the texture order can be
    // checked on gShapeModel before anything is read back.
    ASSERT_TRUE(saveMdlFile("COPY.MDL"));
    const std::string first = readText("models/COPY.MDL");
    // Sorted without case: BRICK, brick, Roof2, then the untextured ones.
    EXPECT_EQ(gShapeModel.polys[1].texture, "brick.RAW");
    EXPECT_EQ(gShapeModel.polys[2].texture, "Roof2.RAW");
    // Copied after the save, so it already has the sorted order and can be compared with the
    // reloaded polygons index by index.
    auto before = std::make_unique<ShapeModel>(gShapeModel);
    ASSERT_TRUE(loadModelFile("COPY.MDL"));
    EXPECT_EQ(gShapeModel.npoints, before->npoints);
    EXPECT_EQ(gShapeModel.npoly, before->npoly);
    for (int i = 0; i < before->npoly; ++i) {
        const ShapePolygon& a = before->polys[i];
        const ShapePolygon& b = gShapeModel.polys[i];
        EXPECT_EQ(a.texture, b.texture);
        EXPECT_EQ(a.part, b.part);
        EXPECT_EQ(a.colour, b.colour);
        for (int k = 0; k < a.ncorners; ++k) EXPECT_EQ(a.corners[k], b.corners[k]);
    }
    ASSERT_TRUE(saveMdlFile("COPY2.MDL"));
    // A second save must give the same bytes, which shows that sorting an already sorted model
    // moves nothing and that the numbers survive the text form.
    EXPECT_EQ(readText("models/COPY2.MDL"), first);
}

TEST_F(ShapeMdlFile, WritesEveryHeadFormAndTheBspTree)
{
    ShapeModel& m = gShapeModel;
    for (const ShapePoint& p : {point(0, 0, 0), point(1, 0, 0), point(1, 1, 0)}) m.addPoint(p);
    ShapePolygon both = polygon(2, {0, 1, 2}, "A.RAW", 3, 1);
    both.sourceTexture = "A.TGA";
    // The untextured polygon is added first but written last, so the expected text also proves the
    // sort. Its part index and colour have to move with it.
    m.addPolygon(polygon(1, {2, 1, 0}, "", 7, 0));
    m.addPolygon(both);
    m.nparts = 2;
    m.partNames[0] = "P0";
    m.partNames[1] = "P1";
    // Two split nodes and three leaves. The file numbers the root 1 and the children of node n as
    // 2n (front) and 2n+1 (back), so the back child 3 has the leaves 6 and 7.
    auto root = std::make_shared<ShapeBspNode>();
    root->split = 2;
    root->plane[0] = 1.5f;
    root->front = std::make_unique<ShapeBspNode>();
    root->front->leafValue = 4;
    root->back = std::make_unique<ShapeBspNode>();
    root->back->split = 1;
    root->back->front = std::make_unique<ShapeBspNode>();
    root->back->front->leafValue = 5;
    root->back->back = std::make_unique<ShapeBspNode>();
    root->back->back->leafValue = -2;
    m.bspTree = root;
    // After the points and polygons come the part names, one part index per polygon (1, 0), one
    // colour per polygon (3, 7) and the tree. A split node is written as number, split and four
    // plane values; a leaf as number, 0 and its value.
    const std::string expected =
        "3\n0.000000,0.000000,0.000000\n1.000000,0.000000,0.000000\n1.000000,1.000000,0.000000\n"
        "2\n"
        "2,3,A.RAW,A.TGA\n0,0.000000,0.000000\n1,64.000000,32.000000\n2,128.000000,64.000000\n"
        "1,3,x\n2,0.000000,0.000000\n1,64.000000,32.000000\n0,128.000000,64.000000\n"
        "2\nP0\nP1\n1\n0\n3\n7\n"
        "1,2,1.500000,0.000000,0.000000,0.000000\n2,0,4\n3,1,0.000000,0.000000,0.000000,0.000000\n6,0,5\n7,0,-2\n";
    EXPECT_EQ(mdlText(m), expected);
    writeText("models/T.MDL", expected);
    ASSERT_TRUE(loadModelFile("T.MDL"));
    EXPECT_EQ(gShapeModel.polys[0].sourceTexture, "A.TGA");
    ASSERT_NE(gShapeModel.bspTree, nullptr);
    EXPECT_EQ(mdlText(gShapeModel), expected);
}

TEST_F(ShapeMdlFile, MissingPartsGiveBodyAndTheXTextureMeansNone)
{
    // The file ends after the polygons, which is allowed and gives the single part BODY. Only the
    // exact name "x" stands for no texture; "xx" is kept as a name.
    writeText("models/A.MDL", "3\n0,0,0\n1,0,0\n1,1,0\n2\n1,3,x\n0,-5,300\n1,0,0\n2,0,0\n2,3,xx\n0,0,0\n1,0,0\n2,0,0\n");
    ASSERT_TRUE(loadModelFile("A.MDL"));
    EXPECT_EQ(gShapeModel.nparts, 1);
    EXPECT_EQ(gShapeModel.partNames[0], "BODY");
    EXPECT_EQ(gShapeModel.polys[0].texture, "");
    EXPECT_EQ(gShapeModel.polys[1].texture, "xx");
    EXPECT_EQ(gShapeModel.polys[0].u[0], 0.0f);
    // Texture coordinates are clamped on loading: -5 becomes 0 and 300 becomes 255.99974, just
    // under 256.
    EXPECT_FLOAT_EQ(gShapeModel.polys[0].v[0], 255.99974f);
}

TEST_F(ShapeMdlFile, LongPartNamesAreCut)
{
    writeText("models/A.MDL", "3\n0,0,0\n1,0,0\n1,1,0\n1\n1,3,x\n0,0,0\n1,0,0\n2,0,0\n1\nABCDEFGHIJKLMNOPQRSTUVWXYZ\n0\n5\n");
    ASSERT_TRUE(loadModelFile("A.MDL"));
    // The 26 letters are cut to 19, the same length as for K3M part names.
    EXPECT_EQ(gShapeModel.partNames[0], "ABCDEFGHIJKLMNOPQRS");
    EXPECT_EQ(gShapeModel.polys[0].colour, 5);
    EXPECT_EQ(gShapeModel.polys[0].initialColour, 5);
}

TEST_F(ShapeMdlFile, RefusalsShowTheirMessageAndKeepTheModel)
{
    // Valid beginnings that the cases extend, so that the reader gets as far as the section under
    // test before it meets the bad value.
    const std::string head = "3\n0,0,0\n1,0,0\n1,1,0\n";
    const std::string poly = "1\n1,3,x\n0,0,0\n1,0,0\n2,0,0\n";
    struct Case {
        const char* what;
        std::string text;
        std::string message;
    };
    const std::string corrupt = "BAD.MDL is corrupt.";
    // The "too many" files end right after the count, so the limit has to be tested before any
    // entry is read, or the message would be the one for a corrupt file. With three points, corner
    // 3 is the first bad index; with one part, part index 1 is.
    const Case cases[] = {
        {"too many points", "10001\n", "ERROR: Too many vertices! (npoints:10001 > MAX_POINTS:10000)"},
        {"too many polygons", head + "10001\n", "ERROR: Too many polygons! (npoly:10001 > MAX_POLYS:10000)"},
        {"negative points", "-1\n", corrupt},
        {"empty file", "", corrupt},
        {"points cut off", "3\n0,0,0\n1,0,0\n", corrupt},
        {"negative polygons", head + "-2\n", corrupt},
        {"two corners", head + "1\n1,2,x\n0,0,0\n1,0,0\n", corrupt},
        {"seventeen corners", head + "1\n1,17,x\n", corrupt},
        {"corner past the points", head + "1\n1,3,x\n0,0,0\n1,0,0\n3,0,0\n", corrupt},
        {"negative corner", head + "1\n1,3,x\n-1,0,0\n1,0,0\n2,0,0\n", corrupt},
        {"polygon cut off", head + "1\n1,3,x\n0,0,0\n", corrupt},
        {"too many parts", head + poly + "501\n", corrupt},
        {"negative parts", head + poly + "-1\n", corrupt},
        {"part names cut off", head + poly + "2\nA\n", corrupt},
        {"part index out of range", head + poly + "1\nA\n1\n", corrupt},
        {"bsp tree too deep", head + poly + "1\nA\n0\n0\n" + [] {
             std::string s;
             for (int i = 0; i < 70; ++i) s += "1,1,0,0,0,0\n";
             return s;
         }(),
         corrupt},
    };
    for (const Case& c : cases) {
        gShapeModel = std::move(*std::make_unique<ShapeModel>());
        // The part name KEEP and the colour 4 mark the good model, so a refusal that had already
        // replaced its parts or colours would be noticed.
        writeText("models/GOOD.MDL", head + poly + "1\nKEEP\n0\n4\n");
        ASSERT_TRUE(loadModelFile("GOOD.MDL"));
        writeText("models/BAD.MDL", c.text);
        // The key answers the wait after the message. Dropping the lines drawn so far keeps the
        // previous case's message from matching.
        type("x");
        takeLines();
        EXPECT_FALSE(loadModelFile("bad.mdl")) << c.what;
        EXPECT_TRUE(drew(2, c.message)) << c.what << ": " << (gLines.empty() ? "" : gLines.back().text);
        EXPECT_EQ(gShapeModel.modelName, "GOOD.MDL") << c.what;
        EXPECT_EQ(gShapeModel.npoints, 3) << c.what;
        EXPECT_EQ(gShapeModel.npoly, 1) << c.what;
        EXPECT_EQ(gShapeModel.partNames[0], "KEEP") << c.what;
        EXPECT_EQ(gShapeModel.polys[0].colour, 4) << c.what;
    }
}

TEST_F(ShapeMdlFile, AMissingFileChangesNothing)
{
    makeCube(gShapeModel, 1);
    gShapeModel.modelName = "CUBE.MDL";
    type("x");
    EXPECT_FALSE(loadModelFile("NONE"));
    EXPECT_TRUE(drew(2, "FILE ERROR! Nothing changed!"));
    EXPECT_EQ(gShapeModel.modelName, "CUBE.MDL");
    EXPECT_EQ(gShapeModel.npoly, 6);
}

TEST_F(ShapeMdlFile, PartIndicesAndColoursMayBeMissing)
{
    // The file stops after one part index for two polygons. The first gets part 1, the second
    // falls back to part 0, and the absent colours are 0. Ending here is accepted, unlike ending
    // among the part names.
    writeText("models/A.MDL", "3\n0,0,0\n1,0,0\n1,1,0\n2\n1,3,x\n0,0,0\n1,0,0\n2,0,0\n1,3,x\n0,0,0\n1,0,0\n2,0,0\n2\nA\nB\n1\n");
    ASSERT_TRUE(loadModelFile("A.MDL"));
    EXPECT_EQ(gShapeModel.polys[0].part, 1);
    EXPECT_EQ(gShapeModel.polys[1].part, 0);
    EXPECT_EQ(gShapeModel.polys[1].colour, 0);
}

TEST_F(ShapeMdlFile, SaveFailureLeavesTheOldFileAndSaysSo)
{
    makeCube(gShapeModel, 1);
    type("x");
    EXPECT_FALSE(saveMdlFile("NOFOLDER\\CUBE.MDL"));
    EXPECT_TRUE(drew(0, "Unable to write model file!"));
    writeText("models/OLD.MDL", "old");
    // Without write permission on the folder no file can be created in it, which makes the save
    // fail while OLD.MDL can still be read.
    std::filesystem::permissions(root_ / "models", std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    type("x");
    const bool saved = saveMdlFile("OLD.MDL");
    // Restored before any check, so that the folder can be cleaned up whatever the outcome.
    std::filesystem::permissions(root_ / "models", std::filesystem::perms::owner_all);
    // An account that permission bits do not bind, such as root, can still save, so the checks
    // apply only when the save failed.
    if (!saved) {
        EXPECT_EQ(readText("models/OLD.MDL"), "old");
        // OLD.MDL must be the only entry, so a failed save may not leave a partly written file
        // beside it.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(root_ / "models"), {}), 1);
    }
}

}  // namespace
