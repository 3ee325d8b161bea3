// BSP models: reading and refusing files, bounds, painter's order, hit
// tests, shadows, textures, copies and the tree dump.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "foundation/math/vector.h"
#include "foundation/text/string_list.h"
#include "foundation/text/vrk_str.h"
#include "globe/ground_util.h"
#include "model_test_support.h"
#include "models/bsp/bsp_model.h"
#include "models/bsp/bsp_node.h"
#include "render/pipeline/engine_vertex.h"
#include "render/pipeline/matrix_stack.h"
#include "render/pipeline/pipeline.h"
#include "render/pipeline/view_transform.h"

using namespace models_test;
using render_test::thrownMessage;

namespace {

// Two squares facing z, 2 ft across: one at z = 0 (red), one at z = 512
// (blue), the second in front of the first's plane.
const Points kSquares = {{-256, -256, 0}, {256, -256, 0}, {256, 256, 0}, {-256, 256, 0},
                         {-128, -128, 512}, {384, -128, 512}, {384, 384, 512}, {-128, 384, 512}};

// Builds small .bsp files in memory, writes them to the models folder and loads them by name, so
// each test also goes through the file reader. The tests give back what they load with Release.
class BspModelTest : public ModelSceneTest {
protected:
    void SetUp() override
    {
        ModelSceneTest::SetUp();
        const uint8_t red[3] = {200, 0, 0};
        const uint8_t blue[3] = {0, 0, 200};
        // Both colours of each checker are the same, which makes the texture one flat colour:
        // wherever it is sampled, the pixel tells which square was drawn.
        writeCheckerTexture("red.raw", 64, red, red);
        writeCheckerTexture("blue.raw", 64, blue, blue);
    }

    // With facing planes the squares face -z, as the hit tests want; without,
    // they draw from either side.
    std::vector<SNode> twoSquares(bool facing = false) const
    {
        // A facing plane is a normal scaled by 65535, then the normal times a point of the plane.
        // For blue at z = 512 the last value is -65535 * 512 = -33553920, which still fits in 32
        // bits.
        const std::array<int32_t, 4> red = facing ? std::array<int32_t, 4>{0, 0, -65535, 0} : std::array<int32_t, 4>{};
        const std::array<int32_t, 4> blue =
            facing ? std::array<int32_t, 4>{0, 0, -65535, -65535 * 512} : std::array<int32_t, 4>{};
        // Node planes are in feet, unlike the vertices: the second node's 2 is the blue square's z
        // = 512. `front` is an index into the vector returned, so the order {root, front} matters.
        SNode root{{0, 0, 1, 0}, recordList({textureRecord("red.raw"), polygon({0, 1, 2, 3}, 14, red)})};
        root.front = 1;
        SNode front{{0, 0, 1, 2}, recordList({textureRecord("blue.raw"), polygon({4, 5, 6, 7}, 14, blue)})};
        return {root, front};
    }

    void write(const char* name, const Points& vertices, const Points& normals, const std::vector<SNode>& nodes)
    {
        CBspBytes bytes;
        bytes.model(vertices, normals, nodes);
        writeBytes("models", name, bytes.bytes);
    }

    // The cast is unchecked, so the name must be that of a BSP file. The caller has to release the
    // model.
    CBSPModel* load(const char* name) { return static_cast<CBSPModel*>(CreateModelFromFile(name)); }

    // A 160 x 120 frame of the model seen from (eyeX, 64, eyeZ).
    golden::SImage view(CModel& model, int32_t eyeX, int32_t eyeZ, int32_t heading)
    {
        // Draw takes no view of its own, so the frame, the view matrix and the eye are set before
        // it.
        frame(32, 160, 120);
        buildViewMatrix(0, 0, heading);
        gModelEye = {eyeX, 64, eyeZ};
        model.Draw();
        return capture();
    }

    // The centre pixel after drawing the model from the eye, looking along
    // +z (heading 0) or -z (heading 32768).
    uint32_t centrePixel(CModel& model, int32_t eyeZ, int32_t heading)
    {
        frame(32, 64, 48);
        buildViewMatrix(0, 0, heading);
        // x = y = 64 lies within both squares, red reaching from -256 to 256 and blue from -128 to
        // 384, so that the centre pixel looks at their overlap.
        gModelEye = {64, 64, eyeZ};
        model.Draw();
        uint32_t pixel;
        // Row 24, column 32 of a frame 64 pixels wide, at 4 bytes a pixel: byte 6272.
        std::memcpy(&pixel, &pixels_[(static_cast<size_t>(24) * 64 + 32) * 4], 4);
        // Only the low 24 bits are compared; the top byte is dropped.
        return pixel & 0xFFFFFF;
    }
};

// Models of one square each supply the colours that the pair is compared with, so no shaded pixel
// value is written into the test.
TEST_F(BspModelTest, NearerSquareCoversTheFartherFromBothSides)
{
    write("two.bsp", kSquares, {}, twoSquares());
    SNode redOnly = twoSquares()[0];
    // The file holds one node, so the index 1 set by twoSquares would point past its end.
    redOnly.front = -1;
    write("red.bsp", kSquares, {}, {redOnly});
    SNode blueOnly = twoSquares()[1];
    write("blue.bsp", kSquares, {}, {blueOnly});
    CBSPModel* both = load("two.bsp");
    CBSPModel* red = load("red.bsp");
    CBSPModel* blue = load("blue.bsp");
    const uint32_t redPixel = centrePixel(*red, -4096, 0);
    const uint32_t bluePixel = centrePixel(*blue, -4096, 0);
    ASSERT_NE(redPixel, bluePixel);
    // From below z = 0 the red square is nearer; from beyond z = 512 the blue.
    EXPECT_EQ(centrePixel(*both, -4096, 0), redPixel);
    // The blue reference is drawn again from this eye rather than reusing bluePixel, so the two
    // pixels differ only if the covering does.
    EXPECT_EQ(centrePixel(*both, 4096, 32768), centrePixel(*blue, 4096, 32768));
    // Seen from the side the farther square shows beside the nearer one.
    EXPECT_EQ(golden::compareWithGolden("bsp_squares_from_below", view(*both, 1024, -2048, 0), 0, 0, "models"), "");
    EXPECT_EQ(golden::compareWithGolden("bsp_squares_from_beyond", view(*both, 1024, 2560, 32768), 0, 0, "models"),
              "");
    // If red looked like blue from this side, the match with blue above would prove nothing.
    EXPECT_NE(centrePixel(*both, 4096, 32768), centrePixel(*red, 4096, 32768));
    // A copy draws the same.
    CModel* copy = both->AddRef();
    EXPECT_NE(copy, both);
    EXPECT_EQ(centrePixel(*copy, -4096, 0), redPixel);
    copy->Release();
    both->Release();
    red->Release();
    blue->Release();
}

TEST_F(BspModelTest, BoundsCentreExtentRadiusAndSize)
{
    write("two.bsp", kSquares, {}, twoSquares());
    CBSPModel* model = load("two.bsp");
    int32_t lo[3], hi[3], centre[3], extent[3];
    model->GetBoundingBox(lo, hi);
    model->GetCentre(centre);
    model->GetExtent(extent);
    // The extent is the greatest distance from the origin on each axis, not half the width: x runs
    // from -256 to 384, so its extent is 384 while its size is 640. The centre is the mean of the
    // vertices.
    EXPECT_EQ(lo[0], -256);
    EXPECT_EQ(hi[0], 384);
    EXPECT_EQ(hi[2], 512);
    EXPECT_EQ(centre[0], 64);  // (-256 + 256 + 256 - 256 - 128 + 384 + 384 - 128) / 8
    EXPECT_EQ(centre[2], 256);
    EXPECT_EQ(extent[0], 384);
    EXPECT_EQ(extent[1], 384);
    EXPECT_EQ(extent[2], 512);
    EXPECT_EQ(model->GetRadius(), 746);  // sqrt(384^2 + 384^2 + 512^2) = 746.4
    int32_t dx, dy, dz;
    // The value returned is the z size, 512, although x and y are larger at 640.
    EXPECT_EQ(model->GetSize(dx, dy, dz), 512);
    EXPECT_EQ(dx, 640);
    EXPECT_EQ(dy, 640);
    model->Release();
}

TEST_F(BspModelTest, ExtremeVerticesAndNoVerticesStayInRange)
{
    write("wide.bsp", {{INT32_MIN, INT32_MIN, INT32_MIN}, {INT32_MAX, INT32_MAX, INT32_MAX}}, {}, {});
    CBSPModel* wide = load("wide.bsp");
    int32_t extent[3];
    wide->GetExtent(extent);
    // The magnitude of INT32_MIN is one more than INT32_MAX, so the extent has to stop at the
    // limit instead of wrapping negative. The radius would be larger still and stops there too.
    EXPECT_EQ(extent[0], INT32_MAX);
    EXPECT_EQ(wide->GetRadius(), INT32_MAX);
    wide->Release();
    write("empty.bsp", {}, {}, {});
    CBSPModel* empty = load("empty.bsp");
    int32_t lo[3], hi[3], centre[3];
    empty->GetBoundingBox(lo, hi);
    empty->GetCentre(centre);
    empty->GetExtent(extent);
    // With no vertices the box is inside out, its minimum above its maximum, so a caller cannot
    // take a size from it. Centre, extent and radius are 0.
    EXPECT_EQ(lo[0], INT32_MAX);
    EXPECT_EQ(hi[0], INT32_MIN);
    EXPECT_EQ(centre[0], 0);
    EXPECT_EQ(extent[0], 0);
    EXPECT_EQ(empty->GetRadius(), 0);
    EXPECT_EQ(empty->HitTest(SVector(0, 0, -1), SVector(0, 0, 1)), 0);
    empty->Release();
}

TEST_F(BspModelTest, HitTestFindsTheNearestSquare)
{
    write("two.bsp", kSquares, {}, twoSquares(true));
    CBSPModel* model = load("two.bsp");
    SModelHit hit;
    hit.fraction = 65536;
    // Along +z through both squares: the red one at z = 0 is met first.
    ASSERT_EQ(model->HitTestDetail(SVector(0.5, 0.5, -2), SVector(0.5, 0.5, 4), hit), 1);
    EXPECT_EQ(hit.hit, 1);
    EXPECT_NEAR(hit.point[2], 0, 2);
    // Cleared so that the point checked next can only come from the second call.
    hit = SModelHit();
    hit.fraction = 65536;
    // The same segment reversed. Blue at 2 ft, or 512 units, is now met first, and it must count
    // as hit although the facing planes point to -z.
    ASSERT_EQ(model->HitTestDetail(SVector(0.5, 0.5, 4), SVector(0.5, 0.5, -2), hit), 1);
    EXPECT_NEAR(hit.point[2], 512, 2);
    // Outside the box, beside the squares, short of them.
    EXPECT_EQ(model->HitTest(SVector(20, 0, -2), SVector(20, 0, 4)), 0);
    // -0.9 ft is about -230 units: inside red, which starts at -256, but outside blue, which
    // starts at -128.
    EXPECT_EQ(model->HitTest(SVector(-0.9, -0.9, -2), SVector(-0.9, -0.9, 4)), 1) << "red only";
    EXPECT_EQ(model->HitTest(SVector(0, 0, -2), SVector(0, 0, -1)), 0);
    model->Release();
}

TEST_F(BspModelTest, ShadowOnlyBelowTheFogLimitAndThroughTheHook)
{
    CRecordingHooks hooks;
    // Records the first word of the facet, its type, and the y of the light in hundredths. The
    // light's -65535 comes through as almost exactly -1, hence "14 -100", once for each square.
    gModelHooks.projectFacetShadow = [](const int32_t* facet, const int32_t*, const double light[3], const SVector&,
                                         const SVector&) {
        CRecordingHooks::calls.push_back(std::to_string(facet[0]) + " " + std::to_string(std::lround(light[1] * 100)));
    };
    write("two.bsp", kSquares, {}, twoSquares());
    CBSPModel* model = load("two.bsp");
    gLightVector = {0, -65535, 0};
    // One above the limit; 8192 itself still casts a shadow.
    gObjectFog = 8193;
    model->DrawShadow(SVector(), SVector());
    EXPECT_TRUE(CRecordingHooks::calls.empty());
    gObjectFog = 8192;
    model->DrawShadow(SVector(), SVector());
    EXPECT_EQ(CRecordingHooks::calls, std::vector<std::string>({"14 -100", "14 -100"}));
    gObjectFog = 0;
    model->Release();
}

TEST_F(BspModelTest, TexturesAndFilesOfTheTree)
{
    write("two.bsp", kSquares, {}, twoSquares());
    CBSPModel* model = load("two.bsp");
    StringList files;
    model->AddFiles(&files);
    std::vector<std::string> names;
    StringIter walk(files);
    while (VRKStr* name = walk.next()) names.push_back(name->getText());
    // The model's own file comes first, then the .raw and .ACT of each texture, with the root's
    // texture before that of its front child.
    EXPECT_EQ(names, std::vector<std::string>({"models\\two.bsp", "art\\red.raw", "art\\red.ACT", "art\\blue.raw",
                                                  "art\\blue.ACT"}));
    model->Release();
}

TEST_F(BspModelTest, NormalsShadeTheVerticesAndTheirAbsenceLeavesShades)
{
    // One normal per vertex, since the reader refuses a normal list of any other length but 0.
    // They point to -z, towards the eye.
    Points normals(kSquares.size(), {0, 0, -65536});
    write("lit.bsp", kSquares, normals, twoSquares());
    write("plain.bsp", kSquares, {}, twoSquares());
    CBSPModel* lit = load("lit.bsp");
    CBSPModel* plain = load("plain.bsp");
    buildViewMatrix(0, 0, 0);
    gModelEye = {0, 0, -4096};
    // A marker value that shows whether TransformVertices wrote the shade. The plain model must go
    // first, as the lit one overwrites the marker in these shared vertices.
    for (int i = 0; i < 8; ++i) gEngineVertices[i].shade = 12345;
    plain->TransformVertices();
    EXPECT_EQ(gEngineVertices[3].shade, 12345);
    lit->TransformVertices();
    EXPECT_NE(gEngineVertices[3].shade, 12345);
    lit->Release();
    plain->Release();
}

TEST_F(BspModelTest, DumpOfAThreeLevelTree)
{
    // 0 with front 1 (front 2, back 3) and back 4.
    std::vector<SNode> nodes(5);
    nodes[0].front = 1;
    nodes[0].back = 4;
    nodes[1].front = 2;
    nodes[1].back = 3;
    write("tree.bsp", {}, {}, nodes);
    CBSPModel* model = load("tree.bsp");
    model->DumpTree();
    std::ifstream file(root_ / "debug.txt");
    std::stringstream text;
    text << file.rdbuf();
    // A front child continues its parent's line and a back child starts a new one, indented by 13
    // characters a level, the width of "00:00000000  ". Node 3, at depth 2, is therefore indented
    // by 26.
    EXPECT_EQ(text.str(),
        "00:00000000  01:00000001  02:00000002  \n"
        "                          02:00000003  \n"
        "             01:00000004  \n");
    model->Release();
}

// At 50000 levels, a walk that called itself once per node could run out of stack. Loading,
// drawing, hit test, texture list, dump, copy and release are each put through it.
TEST_F(BspModelTest, ALongChainLoadsDrawsAndGoes)
{
    constexpr int kNodes = 50000;
    // Every plane has both the eye and the segment in front: a chain of front
    // children, walked to its end by drawing and by the hit test.
    std::vector<SNode> chain(kNodes);
    for (int i = 0; i < kNodes; ++i) {
        // The normal stays zero, so the distance of any point is 0 - (-1) = 1, which is in front.
        chain[static_cast<size_t>(i)].plane[3] = -1.0f;
        if (i + 1 < kNodes) chain[static_cast<size_t>(i)].front = i + 1;
    }
    // The only polygon hangs on the last node, so a drawn pixel or a hit proves that the walk
    // reached the end.
    chain[kNodes - 1].records = recordList({textureRecord("red.raw"), polygon({0, 1, 2, 3}, 14, {0, 0, -65535, 0})});
    write("chain.bsp", kSquares, {}, chain);
    CBSPModel* model = load("chain.bsp");
    const uint32_t drawn = centrePixel(*model, -4096, 0);
    EXPECT_NE(drawn, 0u);
    EXPECT_EQ(model->HitTest(SVector(0, 0, -2), SVector(0, 0, 4)), 1);
    StringList files;
    model->CollectTextures(&files);
    EXPECT_EQ(files.count(), 2);
    model->DumpTree();
    size_t expected = 1;  // the newline
    // Each node takes its depth, in two digits or more, then a colon, eight digits and two spaces,
    // 11 characters. Depth 7 takes 13 bytes and depth 12345 takes 16.
    for (int depth = 0; depth < kNodes; ++depth) expected += std::max<size_t>(2, std::to_string(depth).size()) + 11;
    EXPECT_EQ(std::filesystem::file_size(root_ / "debug.txt"), expected) << "one line";
    CModel* copy = model->AddRef();
    copy->Release();
    model->Release();
}

// The prefix that the reader puts before its own faults. The cases with a polygon type it does not
// accept expect their message without it.
std::string refusal(const char* fault) { return std::string("bad BSP model file (bad.bsp): ") + fault; }

// A file of three vertices whose root node holds `records`, with the vertex
// and normal byte counts given (their bytes follow as far as the counts ask,
// up to `vertexWords` words).
std::string badFile(int32_t vertexBytes, int32_t normalBytes, const std::vector<int32_t>& records,
    size_t vertexWords = 9, bool complete = true)
{
    CBspBytes b;
    b.tag("bgno");
    b.tag("vbin");
    b.word(vertexBytes);
    // The words written do not depend on vertexBytes. A list declared as 120012 bytes is followed
    // by only 36, so its size has to be refused before the list is read.
    for (size_t i = 0; i < vertexWords; ++i) b.word(static_cast<int32_t>(i * 64));
    if (!complete) return b.bytes;
    b.tag("ibin");
    b.word(normalBytes);
    for (int32_t i = 0; i < normalBytes / 4; ++i) b.word(0);
    b.tag("root");
    b.tag("bgno");
    b.tag("abcd");
    for (int i = 0; i < 4; ++i) b.real(0.0f);
    b.tag("mrgl");
    b.words(records);
    // The empty check must come first, as back() needs an element. Only the last word is looked
    // at, so the seven-word cut-off record, which ends in 0, gets the closing tags as well and
    // must still run past the end.
    if (!records.empty() && records.back() == 0) {
        b.tag("endo");
        b.tag("endo");
    }
    return b.bytes;
}

TEST_F(BspModelTest, RefusedFilesNameTheFaultAndListNothing)
{
    write("two.bsp", kSquares, {}, twoSquares());
    // Kept loaded through the loop, so that the shared list exists and holds exactly one model; a
    // refused file must not change that count.
    CModel* kept = load("two.bsp");
    std::vector<int32_t> unterminated = textureRecord("abcdefghijklmnop");
    // The name field is the four words from index 2. Filling all 16 bytes leaves no zero to end
    // the name; the 0 pushed next ends the record list instead.
    std::memcpy(&unterminated[2], "abcdefghijklmnop", 16);
    unterminated.push_back(0);
    const std::vector<int32_t> triangle = recordList({polygon({0, 1, 2})});
    struct Case {
        std::string bytes;
        std::string message;
    };
    // The sizes and counts sit just outside their limits: 120012 is a multiple of 12 but one
    // vertex too many, 2 and 17 corners lie either side of 3..16, and index 3 is the first beyond
    // three vertices.
    const Case cases[] = {
        {badFile(-12, 0, triangle), refusal("vertex list size not a multiple of 12 from 0 to 120000")},
        {badFile(13, 0, triangle), refusal("vertex list size not a multiple of 12 from 0 to 120000")},
        {badFile(120012, 0, triangle), refusal("vertex list size not a multiple of 12 from 0 to 120000")},
        {badFile(36, 24, triangle), refusal("normal list size neither 0 nor that of the vertex list")},
        {badFile(36, 0, recordList({polygon({0, 1})})), refusal("polygon corner count outside 3..16")},
        {badFile(36, 0, recordList({polygon(std::vector<int32_t>(17, 0))})), refusal("polygon corner count outside 3..16")},
        {badFile(36, 0, recordList({polygon({0, 1, 3})})), refusal("polygon corner index outside the vertex list")},
        {badFile(36, 0, recordList({polygon({0, -1, 2})})), refusal("polygon corner index outside the vertex list")},
        {badFile(36, 0, unterminated), refusal("texture name without its zero in 16 bytes")},
        {badFile(36, 0, {}, 3, false), refusal("vertex list cut off by the end of the file")},
        {badFile(36, 0, {14, 3, 0, 0, 0, 0, 0}), refusal("polygon record cut off by the end of the file")},
        {badFile(36, 0, recordList({polygon({0, 1, 2}, 5)})), "Polygon expected in MRGL stream"},
        {badFile(36, 0, recordList({polygon({0, 1, 2}, 25)})), "Polygon expected in MRGL stream"},
        {badFile(36, 0, recordList({polygon({0, 1, 2}, 6)})), "Polygon expected in MRGL stream"},
        {badFile(36, 0, recordList({polygon({0, 1, 2}, 27)})), "Polygon expected in MRGL stream"},
        {badFile(36, 0, recordList({polygon({0, 1, 2}, 65)})), "Polygon expected in MRGL stream"},
    };
    for (const Case& c : cases) {
        writeBytes("models", "bad.bsp", c.bytes);
        EXPECT_EQ(thrownMessage([] { CreateModelFromFile("bad.bsp"); }), c.message);
        ASSERT_NE(gModelList, nullptr);
        EXPECT_EQ(gModelList->count(), 1);
        // A model left in the list after a failed read would be found by name at the next load.
        EXPECT_EQ(FindSharedModel("bad.bsp"), nullptr);
    }
    // The largest vertex list accepted, with its normals.
    writeBytes("models", "big.bsp", badFile(120000, 120000, triangle, 30000));
    CModel* big = load("big.bsp");
    // 120000 bytes at 12 a vertex are 10000 vertices; the 30000 words passed to badFile supply all
    // of them.
    EXPECT_EQ(static_cast<CBSPModel*>(big)->GetVertexCount(), 10000);
    big->Release();
    kept->Release();
}

}  // namespace
