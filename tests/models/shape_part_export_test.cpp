// One part of the shape model as a model of its own (the vertex-id table),
// and the per-part export that writes each part fitted to existing models.
#include <gtest/gtest.h>

#include "models/shape/binary_model_reader.h"
#include "models/shape/display_list_writer.h"
#include "models/shape/mdl_file.h"
#include "models/shape/model_files.h"
#include "models/shape/mse_model.h"
#include "models/shape/multi_cram.h"
#include "render/mrgl/mrgl.h"
#include "shape_test_support.h"
#include "support/joined_text.h"

using namespace shape_test;

namespace {

// Tests taking one part out of the global gShapeModel into a CMSEModel, and the CMultiCram run
// that does so for each part and writes the results under models/. Extraction copies the part's
// polygons and renumbers their points through a vertex table, so it has to come before
// convertVertex() or store(). Both store() and a run replace the contents of gShapeModel, which is
// why tests look at it afterwards or load a written file back into it. Existing binary models
// decide the size that a part is fitted to.
class ShapePartModel : public ShapeTest {};

// Runs fn and gives back the message of a VRK_WinException, or an empty string if nothing was
// raised. The optional line is written only on a raise, so callers set it to 0 first.
std::string raised(const std::function<void()>& fn, int* line = nullptr)
{
    try {
        fn();
    } catch (const VRK_WinException& e) {
        if (line) *line = e.getLine();
        return e.getMessage();
    }
    return "";
}

TEST_F(ShapePartModel, ExtractsOnlyThePartAndRenumbersInOrderOfFirstUse)
{
    ShapeModel& m = gShapeModel;
    for (int i = 0; i < 6; ++i) m.addPoint(point(static_cast<float>(i), 0, 0));
    m.addPolygon(polygon(1, {0, 1, 2}, "", 0, 0));
    m.addPolygon(polygon(1, {5, 3, 4}, "", 0, 1));
    m.addPolygon(polygon(1, {4, 3, 1}, "", 0, 1));
    m.nparts = 2;
    m.partNames[1] = "WING";
    CMSEModel part;
    part.extractPart(1);
    EXPECT_EQ(part.partName, "WING");
    ASSERT_EQ(part.npoly, 2);
    ASSERT_EQ(part.npoints, 4);
    // Part 1 uses points 5, 3, 4 and then 4, 3, 1. In order of first use 5, 3, 4, 1 become 0, 1,
    // 2, 3, which turns the second triangle into 2, 1, 3. Point 0 belongs to part 0 only, so
    // converting it raises.
    const float xs[] = {5, 3, 4, 1};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(part.points[i].x, xs[i]);
    EXPECT_EQ(std::vector<int>(part.polys[0].corners, part.polys[0].corners + 3), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(std::vector<int>(part.polys[1].corners, part.polys[1].corners + 3), (std::vector<int>{2, 1, 3}));
    EXPECT_EQ(part.convertVertex(1), 3);
    int line = 0;
    EXPECT_EQ(raised([&] { part.convertVertex(0); }, &line), "CMSEModel::convertVertex - Vertex not found");
    EXPECT_EQ(line, 90);

    m.partNames[2] = "EMPTY";
    m.nparts = 3;
    // The same object is used again, so zero counts prove that extraction clears what the previous
    // part left.
    part.extractPart(2);
    EXPECT_EQ(part.partName, "EMPTY");
    EXPECT_EQ(part.npoints, 0);
    EXPECT_EQ(part.npoly, 0);
}

// A part of triangles over `distinct` points, each point used once or twice.
void makeWidePart(ShapeModel& m, int distinct)
{
    m.npoints = 0;
    m.npoly = 0;
    for (int i = 0; i < distinct; ++i) m.addPoint(point(static_cast<float>(i), 0, 0));
    // Whole triples come first and leftovers borrow points 0 and 1. For 4999 the loop covers 0 to
    // 4997 and one extra triangle adds 4998; for 5000 two extras add 4999 and 4998. That is at
    // most 1668 triangles, so the polygon limit is not what raises.
    for (int i = 0; i + 2 < distinct; i += 3) m.addPolygon(polygon(1, {i, i + 1, i + 2}));
    if (distinct % 3) m.addPolygon(polygon(1, {distinct - 1, 0, 1}));
    if (distinct % 3 == 2) m.addPolygon(polygon(1, {distinct - 2, 0, 1}));
}

TEST_F(ShapePartModel, TheVertexTableHolds4999Points)
{
    makeWidePart(gShapeModel, 4999);
    CMSEModel part;
    part.extractPart(0);
    EXPECT_EQ(part.npoints, 4999);
    makeWidePart(gShapeModel, 5000);
    int line = 0;
    EXPECT_EQ(raised([&] { part.extractPart(0); }, &line),
              "CMSEModel::logVertex - Too many vertices, increase MAX_MSE_POINTS");
    EXPECT_EQ(line, 74);
}

TEST_F(ShapePartModel, MoreThan5000PolygonsRaise)
{
    ShapeModel& m = gShapeModel;
    // All triangles share three points, so only the polygon count can reach its limit.
    for (const ShapePoint& p : {point(0, 0, 0), point(1, 0, 0), point(1, 1, 0)}) m.addPoint(p);
    for (int i = 0; i < 5000; ++i) m.addPolygon(polygon(1, {0, 1, 2}));
    CMSEModel part;
    part.extractPart(0);
    EXPECT_EQ(part.npoly, 5000);
    m.addPolygon(polygon(1, {0, 1, 2}));
    EXPECT_NE(raised([&] { part.extractPart(0); }), "");
}

TEST_F(ShapePartModel, StoreAndSaveGiveOnePartNamedLikeIt)
{
    makeCube(gShapeModel, 1);
    gShapeModel.polys[2].part = 3;
    gShapeModel.nparts = 4;
    gShapeModel.partNames[3] = "DOOR";
    CMSEModel part;
    part.extractPart(3);
    part.store();
    // The stored part replaces the whole model: part 3 becomes part 0, its name moves to slot 0,
    // and only the four points of its one quad remain.
    EXPECT_EQ(gShapeModel.nparts, 1);
    EXPECT_EQ(gShapeModel.partNames[0], "DOOR");
    EXPECT_EQ(gShapeModel.npoly, 1);
    EXPECT_EQ(gShapeModel.npoints, 4);
    EXPECT_EQ(gShapeModel.polys[0].part, 0);
    ASSERT_TRUE(saveMdlFile("DOOR.MDL"));
    ASSERT_TRUE(loadModelFile("DOOR.MDL"));
    EXPECT_EQ(gShapeModel.nparts, 1);
    EXPECT_EQ(gShapeModel.partNames[0], "DOOR");
}

TEST_F(ShapePartModel, CentreAndScaleToSize)
{
    CMSEModel part;
    part.points = {point(1, 5, -2), point(3, 5, 6)};
    part.npoints = 2;
    part.centre();
    // The centres are x 2, y 5 and z 2, giving x -1..1, y 0 and z -4..4. Scaling x to 10
    // multiplies by 10/2 = 5, and z to 4 by 4/8 = 0.5. For y the extent is 0, and dividing by it
    // would give NaN.
    EXPECT_EQ(part.points[0].x, -1.0f);
    EXPECT_EQ(part.points[1].z, 4.0f);
    EXPECT_EQ(part.points[0].y, 0.0f);
    part.scaleXToSize(10);
    part.scaleYToSize(10);  // no extent: left alone
    part.scaleZToSize(4);
    EXPECT_EQ(part.points[0].x, -5.0f);
    EXPECT_EQ(part.points[1].x, 5.0f);
    EXPECT_EQ(part.points[0].y, 0.0f);
    EXPECT_FALSE(std::isnan(part.points[0].y));
    EXPECT_EQ(part.points[1].z, 2.0f);
}

TEST_F(ShapePartModel, SizingToMissingOrRefusedModelsChangesNothing)
{
    CMSEModel part;
    part.points = {point(1, 1, 1), point(3, 2, 2)};
    part.npoints = 2;
    EXPECT_EQ(part.sizeToBinaryModel("NONE.bin"), 0);
    writeText("models/JUNK.bin", "not a model");
    EXPECT_EQ(part.sizeToBinaryModel("JUNK.bin"), 0);
    // Still 1 and not -1, so the part is not even centred until the other model has been read.
    EXPECT_EQ(part.points[0].x, 1.0f);
    EXPECT_EQ(part.points[1].y, 2.0f);
}

TEST_F(ShapePartModel, SizingToAModelTakesItsExtents)
{
    makeCube(gShapeModel, 4);
    ASSERT_TRUE(writeDisplayList("BIG.bin", 'N', 5, true, true));
    CMSEModel part;
    part.points = {point(1, 1, 1), point(3, 2, 2)};
    part.npoints = 2;
    EXPECT_EQ(part.sizeToBinaryModel("BIG.bin"), 1);
    // The engine measures 8 ft as 2047 / 256 (see its magnification).
    EXPECT_NEAR(part.points[0].x, -2047.0f / 512, 1e-5);
    EXPECT_NEAR(part.points[1].z, 2047.0f / 512, 1e-5);
}

class ShapeMultiCram : public ShapeTest {
protected:
    void makeBodyAndWing()
    {
        ShapeModel& m = gShapeModel;
        for (const ShapePoint& p : {point(10, 0, 0), point(14, 2, 0), point(14, 2, 8), point(0, 0, 0),
                                    point(1, 0, 0), point(1, 1, 1)})
            m.addPoint(p);
        m.addPolygon(polygon(2, {0, 1, 2}, "B.RAW", 0, 0));
        m.addPolygon(polygon(1, {3, 4, 5}, "", 3, 1));
        m.nparts = 2;
        m.partNames[0] = "BODY";
        m.partNames[1] = "WING";
    }
    // A binary model of a box from lo to hi feet.
    void writeBox(const char* name, float lo, float hi)
    {
        // writeDisplayList() writes the global model, so the box has to be built there. The
        // caller's model is set aside and moved back afterwards.
        auto keep = std::make_unique<ShapeModel>(gShapeModel);
        gShapeModel.npoints = 0;
        gShapeModel.addPoint(point(lo, lo, lo));
        gShapeModel.addPoint(point(hi, hi, hi));
        gShapeModel.addPoint(point(hi, lo, lo));
        gShapeModel.npoly = 0;
        gShapeModel.addPolygon(polygon(1, {0, 1, 2}));
        ASSERT_TRUE(writeDisplayList(name, 'N', 5, true, true));
        gShapeModel = std::move(*keep);
    }
};

TEST_F(ShapeMultiCram, SizesPartsAndCloneVariants)
{
    makeBodyAndWing();
    writeBox("BODY.bin", -2, 2);
    writeBox("WINGb.bin", 0, 6);
    type("x");
    CMultiCram().run();
    // BODY.bin exists, so BODY is fitted to it. There is no WING.bin, so WING counts as new and
    // keeps its size, while WINGb.bin calls for a second copy at that size. No WINGa.bin exists,
    // so no such copy is written.
    EXPECT_EQ(texts(), (std::vector<std::string>{"Found model : BODY", "Found model : WING",
                                                 "Sizing BODY to existing .BIN file", "WING is a new model.",
                                                 "Found clone of different size : WINGb", "Press any key..."}));
    EXPECT_EQ(gLines[0].line, 0);
    EXPECT_EQ(gLines[5].line, 5);
    for (const char* file : {"BODY.mdl", "BODY.bin", "WING.mdl", "WING.bin", "WINGb.mdl", "WINGb.bin"})
        EXPECT_TRUE(exists(std::string("models/") + file)) << file;
    EXPECT_FALSE(exists("models/WINGa.mdl"));
    // The shape model holds the last model written: WINGb, one part.
    EXPECT_EQ(gShapeModel.nparts, 1);
    EXPECT_EQ(gShapeModel.partNames[0], "WING");
    // WING itself keeps its own size and place.
    type("x");
    ASSERT_TRUE(loadModelFile("WING.mdl"));
    EXPECT_EQ(gShapeModel.points[0].x, 0.0f);
    EXPECT_EQ(gShapeModel.points[2].z, 1.0f);
    // BODY was centred and scaled into the box's extents.
    ASSERT_TRUE(loadModelFile("BODY.mdl"));
    // The 4 ft box measures 1023/256, hence half of that on either side. Each axis has its own
    // factor: x spans 4 and hardly changes, while z spans 8 and is about halved.
    EXPECT_NEAR(gShapeModel.points[0].x, -1023.0f / 512, 1e-5);
    EXPECT_NEAR(gShapeModel.points[2].z, 1023.0f / 512, 1e-5);
}

TEST_F(ShapeMultiCram, ASecondRunSizesToTheFirstRunsModels)
{
    makeBodyAndWing();
    type("x");
    CMultiCram().run();
    makeBodyAndWing();
    takeLines();
    // The first run wrote WING.bin, so this time WING is fitted to a model instead of being new.
    type("x");
    CMultiCram().run();
    EXPECT_EQ(texts(), (std::vector<std::string>{"Found model : BODY", "Found model : WING",
                                                 "Sizing BODY to existing .BIN file",
                                                 "Sizing WING to existing .BIN file", "Press any key..."}));
}

TEST_F(ShapeMultiCram, SinglePartWithoutModelKeepsItsSize)
{
    makeCube(gShapeModel, 3);
    for (int i = 0; i < gShapeModel.npoints; ++i) gShapeModel.points[i].x += 100;
    gShapeModel.partNames[0] = "BODY";
    type("x");
    CMultiCram().run();
    EXPECT_EQ(texts(), (std::vector<std::string>{"Found model : BODY", "BODY is a new model.", "Press any key..."}));
    type("x");
    ASSERT_TRUE(loadModelFile("BODY.bin"));
    // The cube reaches 3 to each side of x = 100. Reading 97 back shows that it was neither
    // centred nor scaled.
    EXPECT_EQ(gShapeModel.points[0].x, 97.0f);
}

TEST_F(ShapeMultiCram, PartNamesThatAreNoFileNamesAreSkipped)
{
    makeBodyAndWing();
    gShapeModel.partNames[0] = "..\\UP";
    gShapeModel.partNames[1] = "C:X";
    type("x");
    CMultiCram().run();
    // Both parts are still listed as found. The names are refused only when files would be
    // written, since a path or drive in them could lead out of models/.
    EXPECT_EQ(texts(), (std::vector<std::string>{"Found model : ..\\UP", "Found model : C:X",
                                                 "..\\UP is not a valid file name.", "C:X is not a valid file name.",
                                                 "Press any key..."}));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(root_ / "models"), {}), 0);
}

TEST_F(ShapeMultiCram, TheRunningListStartsAgainAtTheTop)
{
    ShapeModel& m = gShapeModel;
    for (const ShapePoint& p : {point(0, 0, 0), point(1, 0, 0), point(1, 1, 1)}) m.addPoint(p);
    m.nparts = 30;
    for (int i = 0; i < 30; ++i) {
        m.partNames[i] = test_support::numbered("P", i);
        m.addPolygon(polygon(1, {0, 1, 2}, "", 0, i));
    }
    type("x");
    CMultiCram().run();
    // 480 rows of 11: lines 0..42, then the top again.
    ASSERT_GT(gLines.size(), 44u);
    EXPECT_EQ(gLines[42].line, 42);
    EXPECT_EQ(gLines[43].line, 0);
}

}  // namespace
