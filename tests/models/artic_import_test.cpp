// The importers of modeller output: key-frame text with its ASCII scene
// (cross-checked against meshtext's scene reader) and K3M text models, with
// one damaged file for each of their refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "foundation/errors/vrk_exception.h"
#include "models/artic/artic_importers.h"
#include "models/artic/artic_model.h"
#include "models/parts/artic_part.h"
#include "models/shape/shape_model.h"
#include "render_test_support.h"
#include "shape_test_support.h"
#include "tools/mesh_scene.h"

using render_test::thrownMessage;

namespace {

std::string joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

// ---------------------------------------------------------------- key frames

// Three nodes in a chain, each a triangle; two frames, the second one
// different and ignored.
std::vector<std::string> keyframeLines()
{
    // The tests edit these lines by position: 0 is the node count, 1 to 6 are name and parent
    // pairs, and each node then has a label, a pivot, a vertex count with its vertices and a face
    // count with its faces. For the body, 9 is the vertex count, 10 to 12 the vertices, 13 the
    // face count and 14 the face. The "1" before the frames is the number of the last frame, so
    // frames 0 and 1 follow. Each frame entry is a label and three matrix rows with the
    // translation in the fourth column.
    return {
        "3",
        "body", "-1",
        "arm", "0",
        "hand", "1",
        "pivot body", "0 0 0",
        "3", "0 0 0 0 0", "1 0 0 0 0", "0 1 0 0 0", "1", "0 1 2 0",
        "pivot arm", "1.5 2.25 -0.75",
        "3", "1.5 2.25 -0.75 0 0", "2 2 0 0 0", "1 3 0 0 0", "1", "0 1 2 0",
        "pivot hand", "0 0 0",
        "3", "0 0 0 0 0", "0 0 1 0 0", "1 0 1 0 0", "1", "0 1 2 0",
        "1",
        "frame 0 body", "1 0 0 0", "0 1 0 0", "0 0 1 0",
        "frame 0 arm", "0 1 0 1", "-1 0 0 2", "0 0 1 3",
        "frame 0 hand", "1 0 0 4", "0 1 0 5", "0 0 1 6",
        "frame 1 body", "1 0 0 9", "0 1 0 9", "0 0 1 9",
        "frame 1 arm", "1 0 0 9", "0 1 0 9", "0 0 1 9",
        "frame 1 hand", "1 0 0 9", "0 1 0 9", "0 0 1 9",
    };
}

// The scene both readers agree on: mapping in 0..1, short material names.
std::string sceneText()
{
    std::string text = "Ambient light color: Red=0.3 Green=0.3 Blue=0.3\n\n";
    const char* names[3] = {"body", "arm", "hand"};
    const char* materials[3] = {"brick", "steel2", "skin"};
    for (int object = 0; object < 3; ++object) {
        text += std::string("Named object: \"") + names[object] + "\"\n";
        text += "Tri-mesh, Vertices: 3     Faces: 1\nMapped\nVertex list:\n";
        // U and V differ at every corner of all three objects, so a swapped corner or object
        // cannot pass unnoticed. Object 2, vertex 2 gets U 0.375 + 0.2 = 0.575 and V 0.5 + 0.1 =
        // 0.6.
        for (int v = 0; v < 3; ++v) {
            char line[160];
            std::snprintf(line, sizeof line, "Vertex %d:  X:%d.0  Y:0.0  Z:%d.0  U:%.3f  V:%.3f\n", v, v, object,
                0.125 * (v + 1) + 0.1 * object, 0.25 * v + 0.05 * object);
            text += line;
        }
        // Corners count from 0 within each object, while meshtext's reader numbers them through
        // the whole scene. The mapping test allows for that difference.
        text += "Face list:\nFace 0:    A:0 B:1 C:2 AB:1 BC:1 CA:1\n";
        text += std::string("Material:\"") + materials[object] + "\"\n";
    }
    return text;
}

class ArticImportTest : public shape_test::ShapeTest {
protected:
    // Writes the lines as the key-frame file and loads them with the scene that SetUp wrote. The
    // loader takes bare names and finds both files in the models folder.
    std::unique_ptr<CArticModel> loadKeyframe(const std::vector<std::string>& lines)
    {
        writeText("models/keyframe.txt", joined(lines));
        return std::unique_ptr<CArticModel>(LoadKeyframeText("keyframe.txt", "scene.asc"));
    }
    std::string keyframeRefusal(const std::vector<std::string>& lines)
    {
        writeText("models/keyframe.txt", joined(lines));
        // The result is deleted so that a load which unexpectedly succeeds does not leak. The
        // returned message is then empty and the caller's comparison fails.
        return thrownMessage([] { delete LoadKeyframeText("keyframe.txt", "scene.asc"); });
    }
    void SetUp() override
    {
        ShapeTest::SetUp();
        // The scene is written for every test, so a test that needs it absent has to remove it and
        // put it back itself.
        writeText("models/scene.asc", sceneText());
    }
};

TEST_F(ArticImportTest, AKeyframeTreeKeepsItsParentsNamesPivotsAndFirstFrame)
{
    std::unique_ptr<CArticModel> root = loadKeyframe(keyframeLines());
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->GetChildCount(), 1);
    CArticModel* arm = root->GetChild(0);
    ASSERT_EQ(arm->GetChildCount(), 1);
    CArticModel* hand = arm->GetChild(0);
    const CArticModel* nodes[3] = {root.get(), arm, hand};
    const char* names[3] = {"body", "arm", "hand"};
    for (int i = 0; i < 3; ++i) {
        // The node's name from the file ends up in the model file name and in the part, while the
        // node's own part name stays empty.
        EXPECT_STREQ(nodes[i]->GetModelFileName(), names[i]);
        EXPECT_STREQ(nodes[i]->GetPartName(), "");
        ASSERT_NE(nodes[i]->GetPart(), nullptr);
        EXPECT_STREQ(nodes[i]->GetPart()->name, names[i]);
        EXPECT_EQ(nodes[i]->GetIndex(), i);
        // The nodes form a chain, so each parent index is one less than the node's own, and the
        // root's is -1.
        EXPECT_EQ(nodes[i]->GetParentIndex(), i - 1);
    }
    // The pivot's second and third values change places.
    int32_t pivot[3];
    // The file's pivot is 1.5 2.25 -0.75 in feet. At 256 units to the foot, with the last two
    // values exchanged, it becomes 384, -192, 576.
    arm->GetPivot(pivot);
    EXPECT_EQ(pivot[0], 384);
    EXPECT_EQ(pivot[1], -192);
    EXPECT_EQ(pivot[2], 576);
    // The arm's vertex at its pivot is now its origin.
    const CPartVertex& first = arm->GetPart()->Vertex(0);
    EXPECT_NEAR(first.x, 0, 1e-6);
    EXPECT_NEAR(first.y, 0, 1e-6);
    EXPECT_NEAR(first.z, 0, 1e-6);
    // Frame 0: the node's origin lies at (t1, t3, t2) in the root's frame,
    // and the file's axes are exchanged in the turn as well.
    struct Expected {
        SVector origin;
        SVector xAxisImage;
    };
    // The arm's translation column 1 2 3 becomes the origin (1, 3, 2). The hand's 4 5 6 becomes
    // (4, 6, 5) without the arm's offset added, so the file's matrices are relative to the root
    // and not to the parent. For the arm, the root's x axis turns into the first matrix row, 0 1
    // 0, which is (0, 0, 1) once y and z are exchanged.
    const Expected expected[3] = {
        {{0, 0, 0}, {1, 0, 0}}, {{1, 3, 2}, {0, 0, 1}}, {{4, 6, 5}, {1, 0, 0}}};
    for (int i = 0; i < 3; ++i) {
        // The absolute transform leads from the root's frame into the node's, so a node's origin
        // given in root coordinates must come out as zero.
        const STransform& absolute = nodes[i]->GetAbsoluteRestTransform();
        SVector mapped;
        absolute.TransformPoint(mapped, expected[i].origin);
        EXPECT_NEAR(mapped.x, 0, 1e-9) << names[i];
        EXPECT_NEAR(mapped.y, 0, 1e-9) << names[i];
        EXPECT_NEAR(mapped.z, 0, 1e-9) << names[i];
        // Only the turn is applied here, so the translation cannot hide a wrong axis.
        absolute.RotateVector(mapped, SVector(1, 0, 0));
        EXPECT_NEAR(mapped.x, expected[i].xAxisImage.x, 1e-9) << names[i];
        EXPECT_NEAR(mapped.y, expected[i].xAxisImage.y, 1e-9) << names[i];
        EXPECT_NEAR(mapped.z, expected[i].xAxisImage.z, 1e-9) << names[i];
    }
}

TEST_F(ArticImportTest, TheKeyframeMappingMatchesMeshtextsSceneReader)
{
    std::unique_ptr<CArticModel> root = loadKeyframe(keyframeLines());
    ASSERT_NE(root, nullptr);
    tools::SMeshScene scene;
    // The same scene text goes through meshtext's own reader, which gives an independent result to
    // hold the importer against.
    tools::readAscScene(tools::cleanMeshText(sceneText()), scene, nullptr);
    ASSERT_EQ(scene.polygons.size(), 3u);
    const CArticModel* nodes[3] = {root.get(), root->GetChild(0), root->GetChild(0)->GetChild(0)};
    for (int object = 0; object < 3; ++object) {
        const tools::SMeshPolygon& expected = scene.polygons[static_cast<size_t>(object)];
        CArticPart* part = nodes[object]->GetPart();
        ASSERT_EQ(part->polygonCount, 1);
        const CPartPolygon& polygon = part->Polygon(0);
        EXPECT_EQ(std::string(polygon.texture), expected.texture);
        // Both texture fields start out with the material name from the scene.
        EXPECT_EQ(std::string(polygon.originalTexture), expected.texture);
        ASSERT_EQ(polygon.n, 3);
        for (int c = 0; c < 3; ++c) {
            // The scene counts vertices across all objects, three for each, and a part counts from
            // its own first. For object 2 the scene's 6, 7, 8 become 0, 1, 2.
            EXPECT_EQ(polygon.index[c], expected.vertices[c] - 3 * object);
            // The key-frame vertices have zeros in their last two columns, so these values can
            // only come from the scene. The tolerance matches the three decimals it is written
            // with.
            EXPECT_NEAR(polygon.u[c], expected.u[c], 1e-3) << object << " corner " << c;
            EXPECT_NEAR(polygon.v[c], expected.v[c], 1e-3) << object << " corner " << c;
        }
    }
}

TEST_F(ArticImportTest, KeyframeFilesAreCheckedBeforeTheyAreTrusted)
{
    // Makes a single chain: node i has parent i - 1, so the first gets -1 and is the root. No node
    // has vertices or faces, so names such as "n0" need not appear in the scene.
    auto chain = [](int count) {
        std::vector<std::string> lines{std::to_string(count)};
        for (int i = 0; i < count; ++i) {
            lines.push_back("n" + std::to_string(i));
            lines.push_back(std::to_string(i - 1));
        }
        for (int i = 0; i < count; ++i) lines.insert(lines.end(), {"pivot", "0 0 0", "0", "0"});
        lines.push_back("0");
        for (int i = 0; i < count; ++i) lines.insert(lines.end(), {"frame", "1 0 0 0", "0 1 0 0", "0 0 1 0"});
        return lines;
    };
    // 64 nodes load, and a later frame count that the file does not hold
    // ends the reading quietly after the first frame.
    std::vector<std::string> sixtyFour = chain(64);
    // The position of the frame count: one line for the node count, 2 for each of the 64 names and
    // parents and 4 for each pivot block, so 1 + 128 + 256 = 385.
    sixtyFour[static_cast<size_t>(1 + 2 * 64 + 4 * 64)] = "7";
    std::unique_ptr<CArticModel> root = loadKeyframe(sixtyFour);
    ASSERT_NE(root, nullptr);
    // Depth counts the steps below the root, so a chain of 64 nodes gives 63.
    EXPECT_EQ(root->Depth(), 63);

    std::vector<std::string> missingScene = keyframeLines();
    std::vector<std::string> truncatedFirstFrame = keyframeLines();
    // The second frame takes 12 lines, three nodes of four lines each. Dropping 14 also removes
    // the last two matrix rows of the hand in frame 0, which is the frame the loader must have in
    // full.
    truncatedFirstFrame.resize(truncatedFirstFrame.size() - 14);
    std::vector<std::string> badParent = keyframeLines();
    badParent[6] = "3";
    std::vector<std::string> noNodes = keyframeLines();
    noNodes[0] = "0";
    std::vector<std::string> longName = keyframeLines();
    longName[1] = std::string(40, 'b');
    struct Case {
        const char* what;
        std::vector<std::string> lines;
        bool removeScene;
        const char* message;
    };
    const Case cases[] = {
        {"65 nodes", chain(65), false, "Too many models!"},
        {"no nodes", noNodes, false, "Input file is corrupt."},
        {"no scene", missingScene, true, "Unable to open asc file"},
        {"short first frame", truncatedFirstFrame, false, "Input file is corrupt."},
        {"parent past the nodes", badParent, false, "LinkParts: bad parent index "},
    };
    for (const Case& c : cases) {
        // The file is removed just for this case. The loop writes the scene again after each case,
        // so the order of the table does not matter.
        if (c.removeScene) std::remove("models/scene.asc");
        EXPECT_EQ(keyframeRefusal(c.lines), c.message) << c.what;
        writeText("models/scene.asc", sceneText());
    }
    std::remove("models/keyframe.txt");
    EXPECT_EQ(thrownMessage([] { delete LoadKeyframeText("keyframe.txt", "scene.asc"); }),
        "Unable to open keyframe.txt");

    // A long name fills the node's and the part's fields and no more; the
    // scene no longer names that part, so its search runs to the end.
    writeText("models/keyframe.txt", joined(longName));
    EXPECT_EQ(thrownMessage([] { delete LoadKeyframeText("keyframe.txt", "scene.asc"); }),
        "Hit end looking for modelial : U");
}

TEST_F(ArticImportTest, KeyframeNamesAreCutToTheirFields)
{
    std::vector<std::string> lines = keyframeLines();
    // The root's name is now 40 letters that the scene does not know. Its geometry has to go as
    // well, or the search in the scene would end the load before the lengths could be checked.
    lines[1] = std::string(40, 'b');
    // No scene lookup for the root: it has no geometry now.
    lines[9] = "0";
    lines[13] = "0";
    // The face is removed before the vertices: erasing from the back keeps positions 10 to 12
    // valid for the second call. What is left for the root is the two zero counts, directly
    // followed by the arm's pivot.
    lines.erase(lines.begin() + 14);
    lines.erase(lines.begin() + 10, lines.begin() + 13);
    std::unique_ptr<CArticModel> root = loadKeyframe(lines);
    ASSERT_NE(root, nullptr);
    // The node's field keeps 31 characters and the part's 15, so the two copies of one name can
    // differ in length.
    EXPECT_EQ(std::string(root->GetModelFileName()), std::string(31, 'b'));
    EXPECT_EQ(std::string(root->GetPart()->name), std::string(15, 'b'));
}

// ---------------------------------------------------------------- K3M

// Two parts, the flap placed 10 ft out along x under the hull, an unknown
// section between the two that this reader uses.
std::vector<std::string> k3mLines()
{
    return {
        "K3M export",                                          // 0
        "103",                                                 // 1
        "textures,triangles,vertices,parts,frames,lights,cameras",  // 2
        "2,3,7,2,1,1,1",                                       // 3
        "parts",                                               // 4
        "0,4,0,2,\"hull\",",                                   // 5
        "4,3,0,1,\"flap\",",                                   // 6
        "textures",                                            // 7
        "C:\\art\\wall.tga",                                   // 8
        "roof",                                                // 9
        "triangles",                                           // 10
        "0,0,0.1,0.2,1,0.3,0.4,2,0.5,0.6",                     // 11
        "-1,0,0,0,2,0,0,3,0,0",                                // 12
        "1,4,0,0,5,1,0,6,1,1",                                 // 13
        "vertices",                                            // 14
        "0,0,0", "1,0,0", "0,1,0", "0,0,1",                    // 15-18
        "10,0,0", "11,0,0", "10,1,0",                          // 19-21
        "lights",                                              // 22
        "light 0",                                             // 23
        "cameras",                                             // 24
        "c1", "c2", "c3", "c4", "c5",                          // 25-29
        "PARTTREE 2",                                          // 30
        "-1",                                                  // 31
        "0",                                                   // 32
        "materials 2",                                         // 33
        "posOrientList 2",                                     // 34 (skipped as material lines)
        "0,0,0,0,0,0",                                         // 35
        "posorientlist 2",                                     // 36
        "0,0,0,0,0,0",                                         // 37
        "10,0,0,0,0,0",                                        // 38
    };
}

// Takes over the key-frame fixture for its set-up and adds the same pair of helpers for K3M text:
// one that loads a model and one that returns the message of a refusal.
class ArticK3mTest : public ArticImportTest {
protected:
    std::unique_ptr<CArticModel> loadK3m(const std::vector<std::string>& lines)
    {
        writeText("models/model.k3m", joined(lines));
        return std::unique_ptr<CArticModel>(LoadK3MModel("model.k3m"));
    }
    std::string k3mRefusal(const std::vector<std::string>& lines)
    {
        writeText("models/model.k3m", joined(lines));
        return thrownMessage([] { delete LoadK3MModel("model.k3m"); });
    }
};

TEST_F(ArticK3mTest, AK3mModelBecomesATreeOfParts)
{
    std::unique_ptr<CArticModel> root = loadK3m(k3mLines());
    ASSERT_NE(root, nullptr);
    // Besides the tree, the loader leaves the whole file's totals in the global gShapeModel. They
    // cover both parts: 3 triangles and 7 vertices.
    EXPECT_EQ(gShapeModel.npoly, 3);
    EXPECT_EQ(gShapeModel.npoints, 7);
    EXPECT_STREQ(root->GetModelFileName(), "hull");
    EXPECT_STREQ(root->GetPartName(), "");
    EXPECT_STREQ(root->GetPart()->name, "hull");
    ASSERT_EQ(root->GetChildCount(), 1);
    CArticModel* flap = root->GetChild(0);
    EXPECT_STREQ(flap->GetModelFileName(), "flap");
    EXPECT_EQ(flap->GetIndex(), 1);

    CArticPart* hull = root->GetPart();
    // Triangles go to the parts in file order by each part's count: the first two to the hull, the
    // third to the flap.
    ASSERT_EQ(hull->polygonCount, 2);
    ASSERT_EQ(hull->vertexCount, 4);
    // Texture index 0 names the first texture line, whose extension is replaced. Index -1 on the
    // second triangle leaves the name empty.
    EXPECT_STREQ(hull->Polygon(0).texture, "wall.raw");
    EXPECT_STREQ(hull->Polygon(1).texture, "");
    EXPECT_FLOAT_EQ(hull->Polygon(0).u[1], 0.3f);
    EXPECT_FLOAT_EQ(hull->Polygon(0).v[2], 0.6f);

    // The flap's vertices are numbered from its first and moved into its
    // own frame, which sits 10 ft out.
    CArticPart* part = flap->GetPart();
    ASSERT_EQ(part->polygonCount, 1);
    EXPECT_STREQ(part->Polygon(0).texture, "roof");
    // The file gives the flap's corners as 4, 5, 6. Taking off the part's first vertex, 4, leaves
    // 0, 1, 2.
    for (int c = 0; c < 3; ++c) EXPECT_EQ(part->Polygon(0).index[c], c);
    // The file's vertices (10,0,0), (11,0,0) and (10,1,0) less the placement at x = 10. Unlike in
    // the key-frame import, y and z keep their places.
    const float expected[3][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(part->Vertex(i).x, expected[i][0], 1e-5);
        EXPECT_NEAR(part->Vertex(i).y, expected[i][1], 1e-5);
        EXPECT_NEAR(part->Vertex(i).z, expected[i][2], 1e-5);
    }
    int32_t position[3];
    flap->GetRestPosition(position);
    // 10 ft at 256 units to the foot.
    EXPECT_EQ(position[0], 2560);
    EXPECT_EQ(position[1], 0);
    EXPECT_EQ(position[2], 0);
}

TEST_F(ArticK3mTest, LaterFramesAreSkippedByTheirCounts)
{
    // A second frame: its vertex block after the first and its positions
    // after frame 0's; the model keeps frame 0.
    std::vector<std::string> lines = k3mLines();
    lines[3] = "2,3,7,2,2,1,1";
    // Position 22 lies right after the seven vertices, so these lines form frame 1's vertex block.
    // The values are far off, so that reading them as frame 0 or as the next section would show.
    lines.insert(lines.begin() + 22, 7, "99,99,99");
    // The insertion has moved the later lines, so the heading is searched for instead of indexed.
    // The comparison is exact and passes over the decoy "posOrientList 2" with its capitals.
    const auto positions = std::find(lines.begin(), lines.end(), "posorientlist 2");
    ASSERT_NE(positions, lines.end());
    *positions = "posorientlist 4";
    // Two parts in two frames make four placements, and these two belong to frame 1. If the flap
    // took the last one, its x would be 6 * 256 = 1536 and not 2560.
    lines.push_back("5,5,5,0,0,0");
    lines.push_back("6,6,6,0,0,0");
    lines.push_back("partTree 2");
    lines.push_back("-1");
    lines.push_back("0");
    std::unique_ptr<CArticModel> root = loadK3m(lines);
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->GetChildCount(), 1);
    CArticModel* flap = root->GetChild(0);
    EXPECT_NEAR(flap->GetPart()->Vertex(1).x, 1, 1e-5);
    int32_t position[3];
    flap->GetRestPosition(position);
    EXPECT_EQ(position[0], 2560);
}

TEST_F(ArticK3mTest, TextureLinesKeepTheirBaseNameWithRawInPlaceOfTheExtension)
{
    struct Case {
        const char* line;
        const char* texture;
    };
    // Only the part after the last slash, backslash or colon counts, and there only the last dot
    // starts the extension. So "a.b.tga" keeps its first dot, the dot in the folder "dir.v2" is
    // ignored, and a name without an extension gets none.
    const Case cases[] = {
        {"C:\\art\\wall.tga", "wall.raw"}, {"wall.tga", "wall.raw"}, {"roof", "roof"},
        {"/home/art/a.b.tga", "a.b.raw"},  {"D:tile.bmp", "tile.raw"}, {"art\\dir.v2\\plain", "plain"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> lines = k3mLines();
        lines[8] = c.line;
        std::unique_ptr<CArticModel> root = loadK3m(lines);
        EXPECT_STREQ(root->GetPart()->Polygon(0).texture, c.texture) << c.line;
    }
}

TEST_F(ArticK3mTest, PlacementAnglesAreHalfTurnsOfPi)
{
    // Where the flap's file vertex one foot out along x ends up in the
    // flap's frame shows the turn and the axis it turns about.
    struct Case {
        const char* placement;
        SVector image;
    };
    // The last three values are angles in radians about one axis each. The fourth leaves x where
    // it is, so it turns about x; the fifth carries x to y, so it turns about z; the sixth carries
    // x to z, so it turns about y. 3.14159 is a half turn and 1.570795 a quarter.
    const Case cases[] = {
        {"10,0,0,0,0,3.14159", {-1, 0, 0}},
        {"10,0,0,0,0,1.570795", {0, 0, 1}},
        {"10,0,0,0,1.570795,0", {0, 1, 0}},
        {"10,0,0,1.570795,0,0", {1, 0, 0}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> lines = k3mLines();
        lines[38] = c.placement;
        std::unique_ptr<CArticModel> root = loadK3m(lines);
        const CPartVertex& v = root->GetChild(0)->GetPart()->Vertex(1);
        // Only sizes are compared, so a quarter turn may go either way round. The half turn is the
        // one case whose sign is checked, just below.
        EXPECT_NEAR(std::fabs(v.x), std::fabs(c.image.x), 1e-3) << c.placement;
        EXPECT_NEAR(std::fabs(v.y), std::fabs(c.image.y), 1e-3) << c.placement;
        EXPECT_NEAR(std::fabs(v.z), std::fabs(c.image.z), 1e-3) << c.placement;
        if (c.image.x < 0) {
            EXPECT_LT(v.x, 0) << c.placement;
        }
    }
}

TEST_F(ArticK3mTest, NegativeLightAndCameraCountsReadAsNone)
{
    std::vector<std::string> lines = k3mLines();
    // The counts for lights and cameras become -4 and -1. Both must act as zero, so the lines they
    // would have covered are taken out and only the two headings stay.
    lines[3] = "2,3,7,2,1,-4,-1";
    lines.erase(lines.begin() + 23);       // the light
    // With the light gone, the five camera lines have moved from 25-29 to 24-28.
    lines.erase(lines.begin() + 24, lines.begin() + 29);  // the cameras
    std::unique_ptr<CArticModel> root = loadK3m(lines);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->GetChildCount(), 1);
}

TEST_F(ArticK3mTest, DamagedK3mFilesAreRefusedWithTheirMessage)
{
    // Each case edits lines of the good file; a null text ends the file
    // before that line.
    struct SEdit {
        size_t line;
        const char* text;
    };
    // A case can hold several edits, because some refusals are only reached when an earlier check
    // has been satisfied first.
    struct Case {
        std::vector<SEdit> edits;
        const char* message;
    };
    const char* kCounts = "Attempt to read counts failed.  File is corrupt";
    const char* kPart = "Corrupt firstVertex line";
    // Raising the file's vertex total to 6000 lets the part's 5001 reach the check on the part
    // itself. "4,4,0,1" would end at vertex 8 of 7. A triangle may use only its own part's
    // vertices: corner 4 is refused in the hull and corner 3 in the flap, though the file holds
    // both. Texture 2 is one past the two listed. As parent of the flap, 3 lies past the parts and
    // 1 is the flap itself.
    const Case cases[] = {
        {{{1, "version"}}, "Input file is corrupt."},
        {{{1, nullptr}}, "Input file is corrupt."},
        {{{1, "102"}}, "Invalid .K3M version: 102, we can only handle file version of 103"},
        {{{3, "2,3,7,2,1,1"}}, kCounts},
        {{{3, "-1,3,7,2,1,1,1"}}, kCounts},
        {{{3, "2,-3,7,2,1,1,1"}}, kCounts},
        {{{3, "2,3,10001,2,1,1,1"}}, kCounts},
        {{{3, "2,10001,7,2,1,1,1"}}, kCounts},
        {{{3, "2,3,7,0,1,1,1"}}, "Input file is corrupt."},
        {{{3, "2,3,7,-2,1,1,1"}}, "Input file is corrupt."},
        {{{5, "0,4,0,2,hull"}}, kPart},
        {{{3, "2,3,6000,2,1,1,1"}, {5, "0,5001,0,2,\"hull\""}}, kPart},
        {{{5, "0,4,0,5000,\"hull\""}}, kPart},
        {{{5, "-1,4,0,2,\"hull\""}}, kPart},
        {{{5, "0,-4,0,2,\"hull\""}}, kPart},
        {{{6, "4,4,0,1,\"flap\""}}, kPart},
        {{{6, nullptr}}, kPart},
        {{{9, nullptr}}, "Corrupt texture list"},
        {{{11, "0,0,0.1,0.2,1,0.3,0.4,2,0.5"}}, "Corrupt triangle"},
        {{{11, "2,0,0,0,1,0,0,2,0,0"}}, "Corrupt triangle"},
        {{{11, "0,0,0,0,1,0,0,4,0,0"}}, "Corrupt triangle"},
        {{{13, "1,3,0,0,5,1,0,6,1,1"}}, "Corrupt triangle"},
        {{{13, "1,4,0,0,5,1,0,7,1,1"}}, "Corrupt triangle"},
        {{{13, nullptr}}, "Corrupt triangle"},
        {{{17, "0,1"}}, "Corrupt vertex"},
        {{{21, nullptr}}, "Corrupt vertex"},
        {{{32, "3"}}, "LinkParts: bad parent index "},
        {{{32, "1"}}, "LinkParts: bad parent index "},
        {{{32, "posOrientList"}}, "Input file is corrupt."},
        {{{38, "10,0,0"}}, "Input file is corrupt."},
    };
    for (const Case& c : cases) {
        // Each case starts from a new copy of the good lines, so no damage carries over from the
        // case before.
        std::vector<std::string> lines = k3mLines();
        std::string what;
        for (const SEdit& edit : c.edits) {
            what += std::to_string(edit.line) + ": " + (edit.text ? edit.text : "end") + "  ";
            if (edit.text) {
                lines[edit.line] = edit.text;
            } else {
                // Shrinking to this size drops the named line and everything after it, as if the
                // file had been cut off there.
                lines.resize(edit.line);
            }
        }
        EXPECT_EQ(k3mRefusal(lines), c.message) << what;
    }
    EXPECT_EQ(thrownMessage([] { delete LoadK3MModel("missing.k3m"); }), "Unable to open missing.k3m");
}

TEST_F(ArticK3mTest, K3mNamesAreCutToTheirFields)
{
    std::vector<std::string> lines = k3mLines();
    // The name stays within its quotes, as a part line without them is refused. Its 50 letters are
    // more than either field holds.
    lines[5] = "0,4,0,2,\"" + std::string(50, 'h') + "\"";
    std::unique_ptr<CArticModel> root = loadK3m(lines);
    EXPECT_EQ(std::string(root->GetModelFileName()), std::string(31, 'h'));
    EXPECT_EQ(std::string(root->GetPart()->name), std::string(15, 'h'));
}

TEST_F(ArticK3mTest, SkippingLinesStopsAtTheEndOfTheFile)
{
    // The last line has no newline, so reading it already reaches the end of the file.
    writeText("lines.txt", "one\ntwo\nthree");
    FILE* file = std::fopen("lines.txt", "r");
    ASSERT_NE(file, nullptr);
    SkipLines(file, 2);
    char rest[16] = {};
    ASSERT_NE(std::fgets(rest, sizeof rest, file), nullptr);
    EXPECT_STREQ(rest, "three");
    // Asks for five lines when none are left. The call has to return at the end of the file
    // instead of waiting for lines that never come.
    SkipLines(file, 5);
    EXPECT_NE(std::feof(file), 0);
    std::fclose(file);
}

}  // namespace
