// Articulated model editing: scaling and aligning trees, the .bin and .mdl
// files of their parts, the exchange with the shape editor's model, texture
// packing and checking, sites, counts and the editor's views.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <tuple>
#include <string>
#include <vector>

#include "artic_test_support.h"
#include "cram_test_support.h"
#include "foundation/containers/ds_list.h"
#include "models/artic/artic_model.h"
#include "models/artic/site_placement.h"
#include "models/cram/texture_cram.h"
#include "models/parts/artic_part.h"
#include "models/shape/shape_model.h"
#include "part_test_support.h"
#include "render/draw2d/console_font.h"
#include "render/mrgl/mrgl.h"
#include "render/pipeline/matrix_stack.h"
#include "render_test_support.h"
#include "shape_test_support.h"
#include "sim/damage_region.h"

using namespace shape_test;
using render_test::thrownMessage;

namespace {

// Fixture for the tests below. It adds a models folder under the temporary root_ and fixed cram
// dates to what ShapeTest sets up. Trees are built by partNode, stripNode or artic_test::node, and
// each test holds just the root in a unique_ptr; the raw pointers to children are borrowed and
// serve to inspect the nodes after an operation.
class ArticOperations : public ShapeTest {
protected:
    void SetUp() override
    {
        // The base runs first, because the line after it already builds a path from root_.
        ShapeTest::SetUp();
        std::filesystem::create_directories(root_ / "models");
        // Fixed strings keep the clock out of the results. TearDown empties them again before the
        // base tears down, so no later test inherits them.
        gCramDates = {"121426", "Dec 14 2026"};
    }
    void TearDown() override
    {
        gCramDates = {};
        ShapeTest::TearDown();
    }
    // Returns bare file names without the folder. Directory iteration has no defined order, so
    // they are sorted to let tests compare against a literal list. A missing folder throws instead
    // of giving an empty list.
    std::vector<std::string> files(const char* folder) const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(root_ / folder))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

// A node with a part of the given points (feet) and triangles over them.
CArticModel* partNode(const char* name, CArticModel* parent, const std::vector<part_test::SPoint>& points,
    const std::vector<std::vector<int>>& triangles = {}, const char* texture = "")
{
    // The new node goes to the caller when parent is null and otherwise hangs in the parent's
    // tree. Triangles index into points by position, so the vertices have to be added first, in
    // the given order.
    auto* node = new CArticModel;
    node->SetPartName(name);
    auto part = std::make_unique<CArticPart>();
    for (const auto& p : points) part->AddVertex(p.x, p.y, p.z);
    for (const auto& t : triangles) {
        // The post-increment takes the next free slot and counts it in one step: the first
        // triangle is written to polygon 0 and leaves polygonCount at 1.
        CPartPolygon& polygon = part->Polygon(part->polygonCount++);
        polygon = part_test::polygonOf({t[0], t[1], t[2]});
        setPartName(polygon.texture, texture);
    }
    // Planes depend on the finished vertices and polygons, so this comes after both loops and
    // before the part is handed over.
    part->ComputePlanes();
    part->ComputeIntensities();
    // release() gives the part up to the node; until here the unique_ptr would free it if a step
    // above threw.
    node->SetPart(part.release());
    if (parent) parent->AddChild(node);
    return node;
}

// A strip of n vertices along x and the n - 2 triangles over them.
CArticModel* stripNode(const char* name, CArticModel* parent, int n, const char* texture = "")
{
    std::vector<part_test::SPoint> points;
    std::vector<std::vector<int>> triangles;
    // The points zigzag between y = 0 and y = 1, so no three neighbours lie on one line and each
    // triangle has an area.
    for (int i = 0; i < n; ++i) points.push_back({static_cast<float>(i), static_cast<float>(i % 2), 0.0f});
    // Odd triangles swap their last two corners so that the whole strip faces one way: n = 4 gives
    // (0, 1, 2) and (1, 3, 2), both turning clockwise in the xy plane. Fewer than three vertices
    // give no triangle.
    for (int i = 0; i + 2 < n; ++i) triangles.push_back(i % 2 ? std::vector<int>{i, i + 2, i + 1} : std::vector<int>{i, i + 1, i + 2});
    return partNode(name, parent, points, triangles, texture);
}

// Position is in units of 1/256 ft, unlike the vertices of partNode, which are in feet: 256 here
// is as far as 1.0f there. The angles go in the order pitch, bank, heading, the same order
// restAngles returns.
void place(CArticModel* node, int32_t x, int32_t y, int32_t z, int32_t pitch = 0, int32_t bank = 0, int32_t heading = 0)
{
    const int32_t position[3] = {x, y, z};
    const int32_t angles[3] = {pitch, bank, heading};
    node->SetRestPlacement(position, angles);
}

std::vector<int32_t> restPosition(const CArticModel* node)
{
    int32_t p[3];
    node->GetRestPosition(p);
    return {p[0], p[1], p[2]};
}

std::vector<int32_t> restAngles(const CArticModel* node)
{
    int32_t a[3];
    node->GetRestAngles(a);
    return {a[0], a[1], a[2]};
}

std::vector<int32_t> pivot(const CArticModel* node)
{
    int32_t p[3];
    node->GetPivot(p);
    return {p[0], p[1], p[2]};
}

// Flattens the vertices to x, y, z, x, y, z and so on, so that whole parts compare with one
// EXPECT_EQ. The node must have a part, as the pointer is not checked. The const_cast just gives
// access to Vertex; nothing is written through it.
std::vector<float> coordinates(const CArticModel* node)
{
    std::vector<float> out;
    const CArticPart* part = node->GetPart();
    for (int i = 0; i < part->vertexCount; ++i) {
        const CPartVertex& v = const_cast<CArticPart*>(part)->Vertex(i);
        out.insert(out.end(), {v.x, v.y, v.z});
    }
    return out;
}

// Takes its own copy, so the caller's coordinates from before the scaling stay usable.
std::vector<float> times(std::vector<float> values, float factor)
{
    for (float& v : values) v *= factor;
    return values;
}

// ---------------------------------------------------------------- scaling

TEST_F(ArticOperations, ScaleToSizeDoublesCoordinatesPivotsAndRestPositionsOfAFiveFootTree)
{
    // The body reaches from y = 0 to y = 5 ft, so asking for 10 ft along axis 2 means a factor of
    // 2. Doubling is exact in floating point, which is why the coordinates below are compared
    // without a tolerance.
    std::unique_ptr<CArticModel> root(partNode("body", nullptr, {{-1, 0, -1}, {1, 5, 1}, {0, 2.5f, 0.5f}}));
    CArticModel* arm = partNode("arm", root.get(), {{0, 0, 0}, {0.5f, 1, 0.25f}});
    // The heading is set so that the test can tell lengths from angles: the position must double
    // while 8192 stays 8192.
    place(arm, 256, 512, -128, 0, 0, 8192);
    const int32_t armPivot[3] = {10, -21, 33};
    arm->SetPivot(armPivot);
    auto* region = new CDamageRegion;
    const int32_t lo[3] = {-100, 0, 7};
    const int32_t hi[3] = {100, 256, 9};
    region->SetBox(lo, hi);
    arm->AddDamageRegion(region);
    // The factor comes from the stored box, so the box has to be computed before ScaleToSize is
    // called.
    root->ComputeBoundingBox();
    const std::vector<float> body = coordinates(root.get());
    const std::vector<float> armPoints = coordinates(arm);

    root->ScaleToSize(2, 10.0f);

    EXPECT_EQ(coordinates(root.get()), times(body, 2));
    EXPECT_EQ(coordinates(arm), times(armPoints, 2));
    EXPECT_EQ(restPosition(arm), (std::vector<int32_t>{512, 1024, -256}));
    EXPECT_EQ(restAngles(arm), (std::vector<int32_t>{0, 0, 8192}));
    EXPECT_EQ(pivot(arm), (std::vector<int32_t>{20, -42, 66}));
    EXPECT_EQ(std::vector<int32_t>(region->minimum, region->minimum + 3), (std::vector<int32_t>{-200, 0, 14}));
    EXPECT_EQ(std::vector<int32_t>(region->maximum, region->maximum + 3), (std::vector<int32_t>{200, 512, 18}));
    // The size is read without another ComputeBoundingBox: 10 ft times 256 units is 2560, so
    // ScaleToSize must have brought the stored box up to date itself.
    int32_t dx = 0, dy = 0, dz = 0;
    root->GetSize(dx, dy, dz);
    EXPECT_EQ(dy, 2560);  // the box follows
}

TEST_F(ArticOperations, ScaleToSizeLeavesTheTreeForAnotherAxisOrAZeroExtent)
{
    struct Case {
        const char* what;
        int axis;
    };
    for (const Case c : {Case{"axis 0", 0}, Case{"axis 4", 4}, Case{"flat along y", 2}}) {
        SCOPED_TRACE(c.what);
        // The part is 2 ft wide in x and z but has no height. A wrong axis number that was taken
        // for x or z would therefore change the points, and axis 2 would divide 10 by 0.
        std::unique_ptr<CArticModel> root(partNode("flat", nullptr, {{-1, 0, -1}, {1, 0, 1}}));
        root->ComputeBoundingBox();
        const std::vector<float> before = coordinates(root.get());
        root->ScaleToSize(c.axis, 10.0f);
        EXPECT_EQ(coordinates(root.get()), before);
        // Spells out the danger of the flat case: an infinite factor turns zero coordinates into
        // NaN and the others into infinities.
        for (float v : coordinates(root.get())) EXPECT_TRUE(std::isfinite(v));
    }
}

TEST_F(ArticOperations, ScaleRefusesANodeDrawnByAGeometryModelAfterScalingTheNodesBeforeIt)
{
    // The parent is visited before its child, so the body is already doubled from (1, 2, 3) to (2,
    // 4, 6) when the wheel throws. Nothing is rolled back: a caller that catches the exception
    // holds a partly scaled tree.
    std::unique_ptr<CArticModel> root(partNode("body", nullptr, {{1, 2, 3}}));
    artic_test::node("wheel", root.get(), true);
    EXPECT_EQ(thrownMessage([&] { root->Scale(2.0f); }), "Can't scale articulated model represented by MRGL");
    EXPECT_EQ(coordinates(root.get()), (std::vector<float>{2, 4, 6}));
}

TEST_F(ArticOperations, ScaleToMatchTakesTheBestAgreeingBoxValueAndSkipsZeros)
{
    // Own boxes (min x, y, z, max x, y, z), each given by two corner points.
    struct Case {
        const char* what;
        std::vector<float> mine;    // min and max corner, feet
        std::vector<float> theirs;
        float factor;
    };
    // Each of the six box values offers the factor theirs / mine, and the one with the smallest
    // difference relative to theirs wins. In the third case min x gives |-3 + 2| / 2 = 0.5 and max
    // z gives |1 - 2| / 2 = 0.5; min x comes first, so the factor is -2 / -3 = 2/3 and not 2. In
    // the fourth, min x of 0 is passed over and the rest agree on 1/3.
    const Case cases[] = {
        {"only max z differs: an equal value wins", {-1, -1, -1, 1, 1, 1}, {-1, -1, -1, 1, 1, 3}, 1.0f},
        {"the smallest relative difference", {-1, -1, -1, 1, 1, 1}, {-2, -3, -4, 5, 6, 7}, 2.0f},
        {"the earliest of equal differences", {-3, -1, -1, 1, 1, 1}, {-2, -4, -4, 4, 4, 2}, 2.0f / 3.0f},
        {"a zero in either box is skipped", {0, -3, -3, 3, 3, 3}, {-1, -1, -1, 1, 1, 1}, 1.0f / 3.0f},
        {"all skipped changes nothing", {0, 0, 0, 0, 0, 0}, {-1, -1, -1, 1, 1, 1}, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<CArticModel> mine(
            partNode("a", nullptr, {{c.mine[0], c.mine[1], c.mine[2]}, {c.mine[3], c.mine[4], c.mine[5]}}));
        std::unique_ptr<CArticModel> theirs(
            partNode("b", nullptr, {{c.theirs[0], c.theirs[1], c.theirs[2]}, {c.theirs[3], c.theirs[4], c.theirs[5]}}));
        // Both boxes must be up to date, since the match compares box values and not vertices.
        mine->ComputeBoundingBox();
        theirs->ComputeBoundingBox();
        const std::vector<float> before = coordinates(mine.get());
        mine->ScaleToMatch(*theirs);
        const std::vector<float> after = coordinates(mine.get());
        // 2/3 and 1/3 have no exact float form, hence the comparison within rounding. A NaN from
        // dividing by a zero box value would still fail here.
        for (size_t k = 0; k < after.size(); ++k) EXPECT_FLOAT_EQ(after[k], before[k] * c.factor) << k;
    }
}

TEST_F(ArticOperations, CenterOnMovesTheRestPositionByTheHalfDifferenceTruncated)
{
    // The extra 1/256 ft in their y size is exactly one unit. It makes the y difference odd, -45,
    // which is the case where truncating and rounding down part ways.
    std::unique_ptr<CArticModel> mine(partNode("a", nullptr, {{0, 0, 0}, {1, 1, 1}}));
    // Their box in units: x 0..512, y 0..257, z 0..256, placed at (0, -3, 3).
    std::unique_ptr<CArticModel> theirs(partNode("b", nullptr, {{0, 0, 0}, {2, 1 + 1 / 256.0f, 1}}));
    place(theirs.get(), 0, -3, 3);
    place(mine.get(), 10, 20, 30);
    mine->ComputeBoundingBox();
    theirs->ComputeBoundingBox();
    // Only the rest position moves; the vertices are not touched. Both placements count, because
    // the boxes are compared where the nodes stand and not at their own origins.
    mine->CenterOn(*theirs);
    // x: (0 + 512 - 10 - 266) / 2 = 118; y: (-3 + 254 - 20 - 276) / 2 = -22
    // (an integer division, not -23); z: (3 + 259 - 30 - 286) / 2 = -27.
    EXPECT_EQ(restPosition(mine.get()), (std::vector<int32_t>{10 + 118, 20 - 22, 30 - 27}));
}

// ---------------------------------------------------------------- part files

// The first vertex number of a .bin and whether the engine's loader takes it.
int32_t firstVertexOfBin(const char* name)
{
    // Goes through the engine's own loader, so a file it cannot read shows up as -1, which no
    // valid first number equals. EXPECT is used because ASSERT macros need a function that returns
    // void.
    int32_t* model = loadModel(name);
    if (!model) return -1;
    // Magnification record (2 words), then the vertex list: kind, first, count.
    EXPECT_EQ(model[2], MRGL_VLIST);
    const int32_t first = model[3];
    // The first number is copied out beforehand, as the model's words are gone after this call.
    freeModel(model);
    return first;
}

TEST_F(ArticOperations, ConvertToBinaryNumbersTheTreeFromTwoHundredAndSkipsSites)
{
    // Indices run body 0, site1 1, arm 2, empty 3. The site keeps its index, so the arm's file is
    // plan02, but its 5 vertices take no numbers: the body has 200 to 209 and the arm starts at
    // 210.
    std::unique_ptr<CArticModel> root(stripNode("body", nullptr, 10));
    CArticModel* site = stripNode("site1", root.get(), 5);
    site->SetModelFileName("site1.mdl");
    CArticModel* arm = stripNode("arm", root.get(), 20);
    CArticModel* empty = artic_test::node("empty", root.get(), false);
    // File names carry the node index, so the tree has to be numbered before the conversion.
    root->RenumberParts();

    // Detail 1 gives the letter m; the tests below show h for 0 and l for 2. Only nodes that get a
    // file are renamed and marked transparent, so the site and the empty node keep their flag at
    // 0.
    root->ConvertToBinary("plan", 1);

    EXPECT_STREQ(root->GetModelFileName(), "plan00m.bin");
    EXPECT_STREQ(arm->GetModelFileName(), "plan02m.bin");
    EXPECT_STREQ(root->GetPart()->name, "plan00m.bin");
    EXPECT_STREQ(arm->GetPart()->name, "plan02m.bin");
    EXPECT_STREQ(site->GetModelFileName(), "site1.mdl");
    EXPECT_STREQ(site->GetPartName(), "site1");
    EXPECT_EQ(root->IsTransparent(), 1);
    EXPECT_EQ(arm->IsTransparent(), 1);
    EXPECT_EQ(site->IsTransparent(), 0);
    EXPECT_EQ(empty->IsTransparent(), 0);
    EXPECT_EQ(files("models"), (std::vector<std::string>{"plan00m.bin", "plan02m.bin"}));
    EXPECT_EQ(firstVertexOfBin("plan00m.bin"), 200);
    EXPECT_EQ(firstVertexOfBin("plan02m.bin"), 210);
}

TEST_F(ArticOperations, ConvertToBinaryRefusesATreeBeyondTheEngineVertexTableBeforeWriting)
{
    struct Case {
        int second;
        const char* message;
    };
    // 200 + 5000 + 4800 fills the table to its last entry.
    for (const Case c : {Case{4800, ""}, Case{4801, "10001 vertices exceeds limit of 10000"}}) {
        SCOPED_TRACE(c.second);
        // Each case starts from an empty folder, so the file count below belongs to this case
        // alone.
        std::filesystem::remove_all(root_ / "models");
        std::filesystem::create_directories(root_ / "models");
        std::unique_ptr<CArticModel> root(stripNode("body", nullptr, 5000));
        stripNode("arm", root.get(), c.second);
        root->RenumberParts();
        // The second case needs 200 + 5000 + 4801 = 10001 entries, one too many. An empty string
        // stands for no exception.
        EXPECT_EQ(thrownMessage([&] { root->ConvertToBinary("big", 0); }), c.message);
        // Either both files exist or neither does. The body alone would fit, so finding no file at
        // all shows that the total is checked before the first write.
        EXPECT_EQ(files("models").size(), c.message[0] ? 0u : 2u);
        if (!c.message[0]) {
            EXPECT_EQ(firstVertexOfBin("big01h.bin"), 5200);
        }
    }
}

TEST_F(ArticOperations, ReloadPartsFromBinaryGivesEachNodeItsFileBack)
{
    std::unique_ptr<CArticModel> root(stripNode("body", nullptr, 10));
    CArticModel* arm = stripNode("arm", root.get(), 7);
    // The site has a geometry model to begin with, which shows that reloading replaces it too: a
    // node without a .bin ends up with an empty part and not with its old drawing.
    CArticModel* site = artic_test::node("site1", root.get(), true);
    root->RenumberParts();
    // Stores the new file names in the nodes; the reload finds its files through them.
    root->ConvertToBinary("plan", 0);
    const std::vector<float> armPoints = coordinates(arm);

    root->ReloadPartsFromBinary();

    EXPECT_EQ(root->GetPart()->vertexCount, 10);
    EXPECT_EQ(root->GetPart()->polygonCount, 8);
    EXPECT_EQ(coordinates(arm), armPoints);
    EXPECT_EQ(site->GetGeometryModel(), nullptr);
    ASSERT_NE(site->GetPart(), nullptr);
    EXPECT_EQ(site->GetPart()->vertexCount, 0);
}

TEST_F(ArticOperations, ReloadPartsFromBinaryRefusesABinBeyondAPartsTables)
{
    // A vertex list of 5001 points: more than a part holds.
    std::string bin;
    // Appends one word as 4 raw bytes in the machine's own order, the form in which the loader's
    // words are read.
    auto word = [&](int32_t w) { bin.append(reinterpret_cast<const char*>(&w), 4); };
    word(MRGL_MAGNIFY);
    word(65536);
    word(MRGL_VLIST);
    word(0);
    // 5001 is within the engine's table of 10000 but beyond the 5000 of a part, so the part's own
    // limit has to catch it. The 15003 coordinate words that follow are filler, there to make the
    // list complete.
    word(5001);
    for (int i = 0; i < 5001 * 3; ++i) word(i % 7);
    word(MRGL_RETURN);
    writeText("models/huge.bin", bin);
    std::unique_ptr<CArticModel> root(stripNode("body", nullptr, 4));
    root->SetModelFileName("huge.bin");
    EXPECT_EQ(thrownMessage([&] { root->ReloadPartsFromBinary(); }), "5001 vertices exceeds limit of 5000");
}

TEST_F(ArticOperations, ModelFileNamesThatLeaveTheModelsFolderAreRefusedBeforeAnyFileIsTouched)
{
    // Lies next to the models folder, exactly where ../x.bin would lead, so a read or write that
    // escaped would meet a real file.
    writeText("x.bin", "outside");
    // Both slash directions, a drive prefix and an absolute path are covered. A subfolder such as
    // a/b.bin is refused as well, so a name must be a plain file name.
    for (const char* name : {"..\\x.bin", "../x.bin", "C:x.bin", "a/b.bin", "a\\b.bin", "/tmp/x.bin"}) {
        SCOPED_TRACE(name);
        std::unique_ptr<CArticModel> root(stripNode("body", nullptr, 4));
        CArticModel* arm = stripNode("arm", root.get(), 3);
        // The bad name sits on the child and the root has a good one. The error must still name
        // the child before the root is loaded or saved, which requires checking the names of the
        // whole tree first.
        arm->SetModelFileName(name);
        root->SetModelFileName("body.bin");
        EXPECT_EQ(thrownMessage([&] { root->ReloadPartsFromBinary(); }),
            std::string("Could not resolve model reference ") + name);
        EXPECT_EQ(root->GetPart()->vertexCount, 4);  // nothing was released
        EXPECT_EQ(thrownMessage([&] { root->SavePartsAsMdl("plan", 0); }),
            std::string("Could not save file .\\models\\") + name);
        // body.bin would be here if the save had written the root before it looked at the arm.
        EXPECT_TRUE(files("models").empty());
        EXPECT_EQ(readText("x.bin"), "outside");
    }
}

TEST_F(ArticOperations, SavePartsAsMdlWritesEachPartToItsModelFileUnderItsDetailName)
{
    std::unique_ptr<CArticModel> root(stripNode("body", nullptr, 4));
    CArticModel* arm = stripNode("arm", root.get(), 3);
    artic_test::node("site1", root.get(), false);
    root->RenumberParts();
    root->SetModelFileName("body.mdl");
    arm->SetModelFileName("arm.mdl");

    // Two names are at work: the file on disk keeps the node's model file name, while the part
    // inside is named from the prefix, index and detail letter. So arm.mdl holds a part called
    // plan01l.mdl. The site has no geometry and gets no file.
    root->SavePartsAsMdl("plan", 2);

    EXPECT_STREQ(root->GetPart()->name, "plan00l.mdl");
    EXPECT_STREQ(arm->GetPart()->name, "plan01l.mdl");
    EXPECT_STREQ(arm->GetModelFileName(), "arm.mdl");
    EXPECT_EQ(files("models"), (std::vector<std::string>{"arm.mdl", "body.mdl"}));
}

// ---------------------------------------------------------------- the shape editor's model

TEST_F(ArticOperations, TheTreeGoesToTheShapeModelInTheRootsFrameAndComesBackToItsNodes)
{
    // The root adds no points, so the body's points come first, then the arm's, in tree order. The
    // polygons carry node indices, which is how the import can sort them back to their nodes; the
    // tree must be numbered beforehand.
    std::unique_ptr<CArticModel> root(new CArticModel);  // no geometry of its own
    root->SetPartName("root");
    CArticModel* body = partNode("body", root.get(), {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}}, "A.RAW");
    CArticModel* site = artic_test::node("site1", body, false);
    CArticModel* arm = partNode("arm", body, {{0, 0, 0}, {0, 0, 1}, {0, 1, 0}}, {{0, 1, 2}}, "B.RAW");
    place(body, 256, 0, 0);
    place(arm, 0, 512, 0, 0, 0, 16384);
    body->SetModelFileName("body.x.mdl");
    arm->SetModelFileName("arm.mdl");
    root->RenumberParts();
    (void)site;
    const std::vector<float> armPoints = coordinates(arm);

    root->ExportToShapeEditor();

    // Fatal checks, since the lines below index into points and polys. Each part brings 3 points
    // and 1 polygon.
    ASSERT_EQ(gShapeModel.npoints, 6);
    ASSERT_EQ(gShapeModel.npoly, 2);
    EXPECT_EQ(gShapeModel.polys[0].part, body->GetIndex());
    EXPECT_EQ(gShapeModel.polys[1].part, arm->GetIndex());
    // The body's second vertex (1, 0, 0) lies 1 ft further along x in the root.
    EXPECT_NEAR(gShapeModel.points[1].x, 2.0f, 0.01f);
    EXPECT_EQ(gShapeModel.partNames[static_cast<size_t>(body->GetIndex())], "body");
    EXPECT_EQ(gShapeModel.partNames[static_cast<size_t>(arm->GetIndex())], "arm");

    root->ImportGroupsFromShapeEditor();

    // The name had two dots before the export; after the round trip a single .mdl extension is
    // left, while arm.mdl comes back as it was.
    EXPECT_STREQ(body->GetModelFileName(), "body.mdl");
    EXPECT_STREQ(arm->GetModelFileName(), "arm.mdl");
    EXPECT_STREQ(arm->GetPart()->Polygon(0).texture, "B.RAW");
    const std::vector<float> back = coordinates(arm);
    ASSERT_EQ(back.size(), armPoints.size());
    // The arm is moved and turned into the root's frame and back, so its points return only within
    // a small error.
    for (size_t k = 0; k < back.size(); ++k) EXPECT_NEAR(back[k], armPoints[k], 0.01f) << k;
}

TEST_F(ArticOperations, ExportRefusesATreeLargerThanTheShapeModel)
{
    std::unique_ptr<CArticModel> root(stripNode("a", nullptr, 4000));
    stripNode("b", root.get(), 4000);
    stripNode("c", root.get(), 4000);
    root->RenumberParts();
    EXPECT_EQ(thrownMessage([&] { root->ExportToShapeEditor(); }),
        "CArticPart::AppendToShapeEditor - The shape model is full");
    EXPECT_LE(gShapeModel.npoints, MAX_POINTS);
    // Two parts of 4000 points are in and the third was refused whole: the count stops at 8000 and
    // not somewhere inside the third part. What was appended before the exception stays in the
    // model.
    EXPECT_EQ(gShapeModel.npoints, 8000);
}

TEST_F(ArticOperations, PackTexturesCramsTwoNodesWithThreeTexturesIntoOneMap)
{
    // The sources are Targa files, though the polygons name the same textures with the extension
    // RAW.
    for (const char* name : {"A.TGA", "B.TGA", "C.TGA"})
        render_test::writeFile(root_ / "art" / name, cram_test::makeTarga(32, 32, cram_test::quadrants(32)));
    std::unique_ptr<CArticModel> root(partNode("body", nullptr, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}},
        {{0, 1, 2}, {1, 3, 2}}, "A.RAW"));
    // Gives the body two textures over its two polygons, so the packing has to handle several
    // textures within one node as well as across nodes.
    setPartName(root->GetPart()->Polygon(1).texture, "B.RAW");
    CArticModel* arm = partNode("arm", root.get(), {{0, 0, 0}, {0, 0, 1}, {0, 1, 0}}, {{0, 1, 2}}, "C.RAW");
    place(arm, 0, 256, 0);
    root->SetModelFileName("body.mdl");
    arm->SetModelFileName("arm.mdl");
    root->RenumberParts();

    root->PackTextures("plane", 80, 0, 2, 128);

    EXPECT_TRUE(exists("art/PLANE.RAW"));
    EXPECT_TRUE(exists("art/PLANE.ACT"));
    struct Expected {
        CArticModel* node;
        std::vector<std::string> originals;
        const char* file;
    };
    // Each polygon must name the shared map and still remember its own source, in unchanged
    // polygon order. The part is named after its model file without the extension: body for
    // body.mdl.
    for (const Expected& e : {Expected{root.get(), {"A.RAW", "B.RAW"}, "body.mdl"}, Expected{arm, {"C.RAW"}, "arm.mdl"}}) {
        SCOPED_TRACE(e.file);
        CArticPart* part = e.node->GetPart();
        ASSERT_EQ(part->polygonCount, static_cast<int>(e.originals.size()));
        for (int f = 0; f < part->polygonCount; ++f) {
            EXPECT_STREQ(part->Polygon(f).texture, "PLANE.RAW");
            EXPECT_EQ(part->Polygon(f).originalTexture, e.originals[static_cast<size_t>(f)]);
        }
        EXPECT_STREQ(e.node->GetModelFileName(), e.file);
        EXPECT_EQ(std::string(part->name) + ".mdl", e.file);
    }
}

// ---------------------------------------------------------------- checks, sites, counts

TEST_F(ArticOperations, CheckTexturesReportsEachUnusableTextureOnce)
{
    // 4096 bytes is a 64 by 64 map and passes, while 2048 is not an accepted size. HALF also has a
    // .TGA and GOOD has none, so the two modes disagree about exactly these textures.
    writeText("art/GOOD.RAW", std::string(4096, 'x'));
    writeText("art/HALF.RAW", std::string(2048, 'x'));
    writeText("art/HALF.TGA", "tga");
    std::unique_ptr<CArticModel> root(partNode("a", nullptr, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}},
        {{0, 1, 2}, {1, 3, 2}, {0, 2, 1}}, "GOOD.RAW"));
    setPartName(root->GetPart()->Polygon(1).texture, "HALF.RAW");
    setPartName(root->GetPart()->Polygon(2).texture, "GONE.RAW");
    // HALF.RAW is used again in the second node yet must be listed once. The empty name on the
    // other polygon is reported as NO TEXTURE.
    CArticModel* b = partNode("b", root.get(), {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}, {0, 2, 1}}, "HALF.RAW");
    setPartName(b->GetPart()->Polygon(1).texture, "");

    struct Case {
        int mode;
        std::vector<SLine> lines;
    };
    // Mode 0 judges the RAW files by presence and size. Mode 1 looks for a .TGA of the same base
    // name: HALF passes with its three bytes of text, so its contents are not examined, and GOOD
    // is now the one not found. The prompt stands two rows below the last entry.
    const Case cases[] = {
        {0, {{0, "Checking texture files..."}, {0, "WARNING: The following textures were invalid:"},
                {1, "  HALF.RAW      (invalid texture size)"}, {2, "  GONE.RAW      (texture not found)"},
                {3, "  NO TEXTURE    (object not mapped)"}, {5, "Hit a key..."}}},
        {1, {{0, "Checking texture files..."}, {0, "WARNING: The following textures were invalid:"},
                {1, "  GOOD.RAW      (texture not found)"}, {2, "  GONE.RAW      (texture not found)"},
                {3, "  NO TEXTURE    (object not mapped)"}, {5, "Hit a key..."}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // Rebuilt for each pass, because mode 1 empties the texture names of the shape model. The
        // lines left from earlier are dropped and one key is queued for the prompt.
        makeCube(gShapeModel, 1.0f, "GOOD.RAW");
        takeLines();
        type(" ");
        EXPECT_EQ(root->CheckTextures("art", c.mode), 3);
        EXPECT_EQ(takeLines(), c.lines);
        // Only the tool mode drops the shape model's texture names.
        EXPECT_EQ(gShapeModel.polys[0].texture.empty(), c.mode == 1);
    }
    takeLines();
    // An unknown mode returns -1 and writes nothing, not even the heading.
    EXPECT_EQ(root->CheckTextures("art", 2), -1);
    EXPECT_TRUE(takeLines().empty());
}

TEST_F(ArticOperations, CheckTexturesOfAWellTexturedTreeListsNothingAndWaitsForNoKey)
{
    writeText("art/GOOD.RAW", std::string(65536, 'x'));
    // 65536 bytes is accepted as well as 4096. No key is queued, so the call must return without
    // asking for one.
    std::unique_ptr<CArticModel> root(partNode("a", nullptr, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}}, "GOOD.RAW"));
    EXPECT_EQ(root->CheckTextures("art", 0), 0);
    EXPECT_EQ(takeLines(), (std::vector<SLine>{{0, "Checking texture files..."}}));
}

TEST_F(ArticOperations, MakeSiteLeavesAChildlessNodeWithoutGeometry)
{
    std::unique_ptr<CArticModel> root(artic_test::node("body"));
    CArticModel* door = stripNode("door", root.get(), 4);
    door->SetModelFileName("door.mdl");
    artic_test::node("hinge", door);
    stripNode("handle", door, 3);
    // Four nodes become two: hinge and handle leave the tree, and door stays as a bare site3
    // without file name, part or geometry model. Pointers to nodes below door must not be used
    // after this.
    door->MakeSite(3);
    EXPECT_STREQ(door->GetPartName(), "site3");
    EXPECT_STREQ(door->GetModelFileName(), "");
    EXPECT_EQ(door->GetPart(), nullptr);
    EXPECT_EQ(door->GetGeometryModel(), nullptr);
    EXPECT_EQ(door->GetChildCount(), 0);
    EXPECT_EQ(root->CountParts(), 2);
}

TEST_F(ArticOperations, CollectSitesTakesNodesWhoseNameBeginsWithSiteInTheRootsFrame)
{
    // The root itself counts as a site. The name test is case sensitive and looks at the start
    // only, so Site1, sit and asite are passed over.
    std::unique_ptr<CArticModel> root(artic_test::node("site0", nullptr, false));
    CArticModel* arm = artic_test::node("arm", root.get(), false);
    place(arm, 256, 0, 0, 0, 0, 16384);
    // The offset lies along y, which the arm's heading leaves alone: (256, 0, 0) and (0, 512, 0)
    // add up to (256, 512, 0). The site has no heading of its own, so the 16384 checked below
    // comes from the arm.
    place(artic_test::node("site12", arm, false), 0, 512, 0);
    for (const char* other : {"Site1", "sit", "asite"}) artic_test::node(other, arm, false);
    place(artic_test::node("siteX", root.get(), false), 0, 0, -768);

    DSTypedList<SSitePlacement> sites;
    root->CollectSites(&sites);

    struct Expected {
        int32_t x, y, z;
    };
    const Expected expected[] = {{0, 0, 0}, {256, 512, 0}, {0, 0, -768}};
    ASSERT_EQ(sites.count(), 3);
    // The list counts from 1, the expected array from 0. The sites arrive depth first, so site12
    // under the arm precedes siteX.
    for (uint16_t i = 1; i <= sites.count(); ++i) {
        const SSitePlacement* site = sites.at(i);
        EXPECT_NEAR(site->x, expected[i - 1].x, 1) << i;
        EXPECT_NEAR(site->y, expected[i - 1].y, 1) << i;
        EXPECT_NEAR(site->z, expected[i - 1].z, 1) << i;
    }
    EXPECT_NEAR(sites.at(2)->heading, 16384, 1);
}

TEST_F(ArticOperations, CountsAddUpTheSubtree)
{
    std::unique_ptr<CArticModel> root(stripNode("a", nullptr, 5));
    CArticModel* b = stripNode("b", root.get(), 4);
    stripNode("c", b, 6);
    // This node has a geometry model and no part: it counts as a part of the tree but adds no
    // vertices or polygons.
    artic_test::node("d", root.get(), true);
    EXPECT_EQ(root->CountParts(), 4);
    EXPECT_EQ(root->GetTotalVertexCount(), 15);
    EXPECT_EQ(root->GetTotalPolygonCount(), 3 + 2 + 4);
    EXPECT_EQ(b->CountParts(), 2);
    EXPECT_EQ(b->GetTotalVertexCount(), 10);
}

TEST_F(ArticOperations, WholeTreePartOperationsReachEveryPart)
{
    // Each part: a square of two triangles whose shared corners are doubled.
    auto square = [](const char* name, CArticModel* parent) {
        // Vertices 1 and 3 coincide, as do 2 and 5, so merging takes 6 down to 4. Before that the
        // two triangles share no vertex number; afterwards they share both ends of the diagonal
        // and can become one four-sided polygon.
        return partNode(name, parent, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}},
            {{0, 2, 1}, {3, 5, 4}});
    };
    std::unique_ptr<CArticModel> root(square("a", nullptr));
    CArticModel* b = square("b", root.get());
    // The vertices are reduced before the polygons, so that the triangles already meet along a
    // common edge when they are joined.
    root->ReducePartVertices(0.01f, -1.0f);
    EXPECT_EQ(root->GetPart()->vertexCount, 4);
    EXPECT_EQ(b->GetPart()->vertexCount, 4);
    root->ReducePartPolygons(1.0f);
    EXPECT_EQ(root->GetPart()->polygonCount, 1);
    EXPECT_EQ(b->GetPart()->polygonCount, 1);
}

// ---------------------------------------------------------------- views

TEST_F(ArticOperations, DrawPartListWritesIndexFileAndPartNameIndentedByDepth)
{
    // Static, so that the hook's lambda can reach it without a capture. It outlives the test,
    // hence the clear before use.
    static std::vector<std::tuple<int32_t, int32_t, std::string>> shown;
    shown.clear();
    gShapeScreenHooks.onStatus = [](int32_t x, int32_t y, const char* text) { shown.emplace_back(x, y, text); };
    std::unique_ptr<CArticModel> root(artic_test::node("body"));
    root->SetModelFileName("body.bin");
    CArticModel* arm = artic_test::node("arm", root.get());
    arm->SetModelFileName("arm.bin");
    artic_test::node("hand", arm);
    root->RenumberParts();
    type(" ");
    root->DrawPartList();
    const int32_t h = kConsoleGlyphRows;
    const int32_t step = 3 * kConsoleCharWidth;
    // The index stays at the left margin, while file and part name move right by three characters
    // per level. Each node takes one row, and hand, which has no file, still writes an empty
    // string in its column.
    const std::vector<std::tuple<int32_t, int32_t, std::string>> expected = {
        {0, 0, "0: "}, {20, 0, "body.bin"}, {150, 0, "body"},
        {0, h, "1: "}, {step + 20, h, "arm.bin"}, {step + 150, h, "arm"},
        {0, 2 * h, "2: "}, {2 * step + 20, 2 * h, ""}, {2 * step + 150, 2 * h, "hand"},
    };
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(gNext, 1u);  // one key was taken
}

TEST_F(ArticOperations, EveryViewLeavesTheMatrixStackAsItFoundIt)
{
    lookFrom(0, 0, -20 * 256);
    std::unique_ptr<CArticModel> root(stripNode("body", nullptr, 5));
    CArticModel* arm = stripNode("arm", root.get(), 4);
    place(arm, 256, 0, 0);
    auto* region = new CDamageRegion;
    arm->AddDamageRegion(region);
    // The views below select nodes by index, so the tree is numbered first: 0 is the body and 1
    // the arm.
    root->RenumberParts();
    root->ComputeBoundingBox();
    const int depth = matrixStackDepth();
    const std::vector<std::pair<const char*, std::function<void()>>> views = {
        {"names", [&] { root->DrawPartNames(); }},
        {"axes", [&] { root->DrawPartAxes(1); }},
        {"box", [&] { root->DrawPartBox(1); }},
        {"missing box", [&] { root->DrawPartBox(7); }},
        {"subtree box", [&] { root->DrawSubtreeBox(0); }},
        {"normals", [&] { root->DrawPartNormals(); }},
        {"regions", [&] { root->DrawDamageRegions(0); }},
    };
    for (const auto& [name, draw] : views) {
        SCOPED_TRACE(name);
        draw();
        // Checked after each view, so a push without its pop is reported under the name of the
        // view that caused it.
        EXPECT_EQ(matrixStackDepth(), depth);
    }
}

}  // namespace

namespace {

TEST_F(ArticOperations, DrawDamageRegionsHighlightsTheSelectedNumberOfEachNode)
{
    lookFrom(0, 0, -20 * 256);
    std::unique_ptr<CArticModel> root(artic_test::node("body", nullptr, false));
    CArticModel* arm = artic_test::node("arm", root.get(), false);
    // Region 0 of each node on the left, region 1 of the arm on the right.
    auto addRegion = [](CArticModel* node, int32_t x0, int32_t x1) {
        auto* region = new CDamageRegion;
        const int32_t lo[3] = {x0, -256, 0};
        const int32_t hi[3] = {x1, 256, 256};
        region->SetBox(lo, hi);
        node->AddDamageRegion(region);
    };
    addRegion(root.get(), -1024, -768);
    addRegion(arm, -1280, -1100);
    addRegion(arm, 768, 1024);
    // The number applies to each node separately. The body has no region 1 and shows none
    // highlighted; the arm has one, on the right. Expected are 255 for the selected region and 4
    // for the others, so neither colour may appear in the other half.
    root->DrawDamageRegions(1);
    // Pixels of the two colours in the left and the right half of the frame.
    auto count = [&](uint8_t colour, bool right) {
        // The halves meet at width_ / 2, which belongs to the right one, so no pixel is counted
        // twice.
        int n = 0;
        for (int y = 0; y < height_; ++y)
            for (int x = right ? width_ / 2 : 0; x < (right ? width_ : width_ / 2); ++x)
                n += pixels_[static_cast<size_t>(y) * width_ + x] == colour;
        return n;
    };
    EXPECT_GT(count(4, false), 0);
    EXPECT_EQ(count(255, false), 0);
    EXPECT_GT(count(255, true), 0);
    EXPECT_EQ(count(4, true), 0);
}

}  // namespace
