// The importer into an in-memory host: the golden file's scene, the
// conversions, skipping, and the corrupt and refused files.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "modeller/exporter/k3m_exporter.h"
#include "modeller/host/memory_host.h"
#include "modeller/importer/import_options.h"
#include "modeller/importer/k3m_importer.h"
#include "support/temp_folder.h"

namespace {

using namespace modeller;
using test_support::TempFolder;

const std::string kImportDataDir = std::string(ZAV_TEST_DATA_DIR) + "/modeller/";

// Gives the text of a stored file for the cases to edit. A missing file yields an empty text,
// which then shows up as a failed search in replaced.
std::string importFixture(const std::string& name)
{
    std::ifstream file(kImportDataDir + name, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    // The cases below edit it with LF line ends; the importer reads both.
    std::string lines = text.str();
    std::erase(lines, '\r');
    return lines;
}

// Changes the first match and leaves later ones alone, so a pattern that occurs more than once
// needs enough context to hit the right place. A pattern that isn't found fails the test but
// returns the text unchanged, and the case goes on.
std::string replaced(std::string text, const std::string& from, const std::string& to)
{
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// Keeps one host and one importer together, so a test can call run more than once and see what a
// repeated import does to the same scene.
struct SImportRun {
    TempFolder folder;
    CMemoryHost host;
    K3mImporter importer;

    SImportRun()
    {
        // Geometry is off by default and has to be turned on before any mesh is made. The settings
        // file is left out so that the options a test sets are the ones used.
        importer.importGeometry = 1;
        importer.useSettingsFile = false;
    }
    void run(const std::string& name, const std::string& text)
    {
        folder.write(name, text);
        // The result is 1 for refused and corrupt files too. Success has to be judged by the
        // host's messages and the importer's outcome.
        EXPECT_EQ(importer.ReadK3mFile(folder.file(name), host), 1);
    }
    // Gives null when the host has no node of that name, which the tests use to check that
    // something was skipped.
    CMemoryNode* node(const std::string& name) { return static_cast<CMemoryNode*>(host.nodeByName(name)); }
    // The node must exist and hold a mesh, since nothing is checked on the way; test for the node
    // before calling it.
    const SHostMesh& mesh(const std::string& name)
    {
        return *static_cast<CMemoryObject*>(node(name)->object.get())->baseMesh;
    }
};

void expectPoint(const Point3& p, float x, float y, float z, float tolerance = 1e-4f)
{
    EXPECT_NEAR(p.x, x, tolerance);
    EXPECT_NEAR(p.y, y, tolerance);
    EXPECT_NEAR(p.z, z, tolerance);
}

// The file is in feet with y up and the host in inches with z up, so a point x, y, z arrives as
// 12x, 12z, 12y: the lamp at 2,10,3 lands at 24, 36, 120.
TEST(K3mImporter, GoldenFileGivesItsScene)
{
    SImportRun run;
    run.run("golden.k3m", importFixture("golden.k3m"));
    EXPECT_TRUE(run.host.messages.empty()) << run.host.messages.front();
    ASSERT_TRUE(run.node("hull") && run.node("flap") && run.node("lamp") && run.node("cam"));
    EXPECT_EQ(run.node("flap")->parent(), run.node("hull"));

    const SHostMesh& hull = run.mesh("hull");
    EXPECT_EQ(hull.vertices.size(), 4u);
    ASSERT_EQ(hull.faces.size(), 3u);
    // The file lists this polygon's corners as 2, 1, 0 and the importer turns the order round.
    EXPECT_EQ(hull.faces[0].v[0], 0);
    EXPECT_EQ(hull.faces[0].v[1], 1);
    EXPECT_EQ(hull.faces[0].v[2], 2);
    // Texture faces have their own indices, apart from the vertex indices. Texture coordinates run
    // to 256 with v downwards and become u / 256 and 1 - v / 256: vertex 0 at 0,256 gives 0,0 and
    // vertex 1 at 256,256 gives 1,0.
    const int* t = hull.textureFaces[0].t;
    expectPoint(hull.textureVertices[static_cast<size_t>(t[0])], 0, 0, 0);
    expectPoint(hull.textureVertices[static_cast<size_t>(t[1])], 1, 0, 0);
    expectPoint(hull.textureVertices[static_cast<size_t>(t[2])], 0, 1, 0);

    // The part gets a multi-material named after it, with one sub-material for each of its two
    // textures. For maps/hull.tga the sub-material is hull, the map hull.tga, and the bitmap keeps
    // the path as the file has it.
    auto* multi = static_cast<CMemoryMaterial*>(run.node("hull")->material());
    ASSERT_TRUE(multi);
    EXPECT_EQ(multi->name, "hull");
    EXPECT_EQ(multi->flags, 0x9u);
    ASSERT_EQ(multi->numSubMaterials(), 2);
    EXPECT_EQ(multi->subs[0]->name, "hull");
    EXPECT_EQ(multi->subs[0]->maps[kDiffuseMap]->name, "hull.tga");
    EXPECT_EQ(multi->subs[0]->maps[kDiffuseMap]->bitmapFileName(), "maps/hull.tga");
    EXPECT_EQ(multi->subs[1]->name, "deck");
    EXPECT_EQ(multi->subs[0]->shininess(), 0);
    EXPECT_EQ(multi->subs[0]->opacity(), 1);

    // Vertices are compared after the node's transform, so the test holds wherever the importer
    // puts the node's origin. File point 1,0,1 becomes 12, 12, 0.
    const Matrix3 flapTransform = run.node("flap")->nodeTransform(0);
    const SHostMesh& flap = run.mesh("flap");
    ASSERT_EQ(flap.vertices.size(), 3u);
    expectPoint(flap.vertices[0] * flapTransform, 12, 0, 0);
    expectPoint(flap.vertices[1] * flapTransform, 24, 0, 0);
    expectPoint(flap.vertices[2] * flapTransform, 12, 12, 0);

    IHostObject* lamp = run.node("lamp")->evalWorldState(0);
    expectPoint(Point3{} * run.node("lamp")->nodeTransform(0), 24, 36, 120);
    const SLightState light = lamp->lightState();
    // Light types are numbered the other way round in the two places: type 1 in the file is the
    // host's 0, an omni light, and type 0 in the file is the host's 1.
    EXPECT_EQ(light.type, 0);
    expectPoint(light.colour, 1, 0.498039f, 0, 1e-6f);
    EXPECT_TRUE(light.useAttenuation);
    EXPECT_FLOAT_EQ(light.attenuationStart, 120);
    EXPECT_FLOAT_EQ(light.attenuationEnd, 240);
    EXPECT_TRUE(light.on);

    EXPECT_NEAR(run.node("cam")->evalWorldState(0)->cameraFov(), 0.7853982f, 1e-7f);
    // Zero angles mean looking along the file's +z, which is the host's +y. The third row is the
    // opposite, 0, -1, 0, because the camera looks along its own negative z axis.
    const Matrix3 cam = run.node("cam")->nodeTransform(0);
    expectPoint(cam.rows[0], 1, 0, 0, 1e-5f);
    expectPoint(cam.rows[1], 0, 0, 1, 1e-5f);
    expectPoint(cam.rows[2], 0, -1, 0, 1e-5f);

    // The file gives the hull a pitch of 1.5708, yet the host transform is the identity. Forward
    // is the node's negative z axis, so an unturned node faces straight down in the file's terms.
    const Matrix3 hullTransform = run.node("hull")->nodeTransform(0);
    const Matrix3 identity;
    for (int r = 0; r < 4; ++r)
        expectPoint(hullTransform.rows[r], identity.rows[r].x, identity.rows[r].y, identity.rows[r].z, 1e-5f);

    // User text lines become node properties: a count, and one string per line numbered from 0.
    int lines = 0;
    EXPECT_TRUE(run.node("hull")->userPropertyInt("K3MUserTextLineCount", lines));
    EXPECT_EQ(lines, 2);
    EXPECT_EQ(run.node("hull")->userStrings["K3MUserTextLine0"], "gear");
    EXPECT_EQ(run.node("hull")->userStrings["K3MUserTextLine1"], "door left");
    EXPECT_EQ(run.host.redraws, 1);
}

// The scale divides: with scale 2 the lamp's 24, 36, 120 becomes 12, 18, 60 and its range 60 to
// 120. The rotation then negates the two ground axes and leaves the height alone. Colours are
// divided by 255, so 51 gives 0.2, and distances of -1 mean no attenuation.
TEST(K3mImporter, LightConversions)
{
    struct Case {
        int rotate;
        float scale;
        std::string light;
        Point3 at, colour;
        bool attenuation;
        float start, end;
    };
    const Case cases[] = {
        {0, 1, "\"lamp\", 1, 2,10,3, 255,51,0, 10,20", {24, 36, 120}, {1, 0.2f, 0}, true, 120, 240},
        {1, 2, "\"lamp\", 1, 2,10,3, 255,127,0, 10,20", {-12, -18, 60}, {1, 0.498039f, 0}, true, 60, 120},
        {0, 1, "\"lamp\", 1, 2,10,3, 0,0,0, -1,-1", {24, 36, 120}, {0, 0, 0}, false, 0, 0},
    };
    for (const Case& c : cases) {
        SImportRun run;
        run.importer.rotate180 = c.rotate;
        run.importer.scale = c.scale;
        run.run("golden.k3m", replaced(importFixture("golden.k3m"), "\"lamp\", 1, 2,10,3, 255,127,0, 10,20", c.light));
        ASSERT_TRUE(run.node("lamp")) << c.light;
        expectPoint(Point3{} * run.node("lamp")->nodeTransform(0), c.at.x, c.at.y, c.at.z);
        const SLightState light = run.node("lamp")->evalWorldState(0)->lightState();
        expectPoint(light.colour, c.colour.x, c.colour.y, c.colour.z, 1e-6f);
        EXPECT_EQ(light.useAttenuation, c.attenuation);
        // Start and end are compared just for lights with attenuation; the zeros in the last case
        // are fillers.
        if (c.attenuation) {
            EXPECT_FLOAT_EQ(light.attenuationStart, c.start);
            EXPECT_FLOAT_EQ(light.attenuationEnd, c.end);
        }
    }
}

// A camera takes five lines: its name with position, angles and field of view, then three axis
// rows and the position again.
const char* const kTwoCameras =
    "\"cam\", 0,5,-10, -0,0,0, 0.7853981853\n1,0,0\n0,0,-1\n0,1,0\n0,5,-10\n"
    "\"cam2\", 0,5,-10, -0,0,0, 0.5\n1,0,0\n0,0,-1\n0,1,0\n0,5,-10\n";

// What is switched off still has to be read past, or the sections behind it would be looked for in
// the wrong place. The camera count at the end of the header is raised to 2 to match the added
// block, so ten camera lines have to be passed over.
TEST(K3mImporter, SkipsWhatIsNotImported)
{
    std::string twoCameras = replaced(importFixture("golden.k3m"), "2,4,7,2,1,1,1", "2,4,7,2,1,1,2");
    twoCameras = replaced(twoCameras, "\"cam\", 0,5,-10, -0,0,0, 0.7853981853\n1,0,0\n0,0,-1\n0,1,0\n0,5,-10\n",
                          kTwoCameras);
    {
        SImportRun run;
        run.importer.importCameras = 0;
        run.run("golden.k3m", twoCameras);
        EXPECT_TRUE(run.host.messages.empty());
        EXPECT_FALSE(run.node("cam"));
        EXPECT_EQ(run.node("flap")->parent(), run.node("hull"));  // the sections after were found
    }
    {
        SImportRun run;
        // The parts stand before the lights and cameras, so finding the lamp and both cameras
        // shows that the geometry was passed over correctly.
        run.importer.importGeometry = 0;
        run.run("golden.k3m", twoCameras);
        EXPECT_TRUE(run.host.messages.empty());
        EXPECT_FALSE(run.node("hull"));
        EXPECT_TRUE(run.node("lamp") && run.node("cam") && run.node("cam2"));
    }
    {
        SImportRun run;
        run.run("golden.k3m", importFixture("golden.k3m"));
        run.run("golden.k3m", importFixture("golden.k3m"));
        // Without replacement the second import would leave six nodes under the root.
        EXPECT_EQ(run.host.root().numChildren(), 3);  // hull (with flap), lamp, cam
        EXPECT_EQ(run.host.undo.size(), 8u);
        EXPECT_EQ(run.node("flap")->parent(), run.node("hull"));
    }
}

// The two texture names differ just in case, so the hull's faces share one sub-material although
// the file still lists two textures.
TEST(K3mImporter, TextureNamesIgnoreCase)
{
    SImportRun run;
    std::string text = replaced(importFixture("golden.k3m"), "maps/hull.tga\nmaps/deck.png", "Wood.TGA\nwood.tga");
    run.run("golden.k3m", text);
    EXPECT_EQ(static_cast<CMemoryMaterial*>(run.node("hull")->material())->numSubMaterials(), 1);
}

// Texture index -1 marks a polygon without a texture. In a part that has textures too, such faces
// get an extra sub-material without a diffuse map, here the third after hull and deck, and the
// exporter has to turn it back into -1.
TEST(K3mImporter, MixedPartKeepsUntexturedFaces)
{
    SImportRun run;
    std::string text = replaced(importFixture("golden.k3m"), "1, 3,128,128, 2,0,0, 0,0,256",
                                "-1, 3,128,128, 2,0,0, 0,0,256");
    run.run("golden.k3m", text);
    auto* multi = static_cast<CMemoryMaterial*>(run.node("hull")->material());
    ASSERT_EQ(multi->numSubMaterials(), 3);
    // The sub-material is found through the face's own index, so its place in the list doesn't
    // matter.
    const int untextured = run.mesh("hull").faces[1].materialIndex();
    EXPECT_EQ(multi->subs[static_cast<size_t>(untextured)]->name, "untextured");
    EXPECT_EQ(multi->subs[static_cast<size_t>(untextured)]->subMap(kDiffuseMap), nullptr);

    K3mExporter exporter;
    exporter.options.scale = 1;
    ASSERT_EQ(exporter.WriteK3mFile(run.folder.file("again.k3m"), run.host), 1);
    // The line break in front makes sure that -1 stands at the start of the line, and the corners
    // after it must come back unchanged.
    EXPECT_NE(run.folder.read("again.k3m").find("\n-1, 3,128,128, 2,0,0, 0,0,256"), std::string::npos)
        << run.folder.read("again.k3m");
}

// Each text is the stored file with one thing changed, or a short text of another kind, and must
// give exactly one message. The outcome is Stopped unless a case says otherwise; an unknown light
// type is reported but the import still completes.
TEST(K3mImporter, RefusedAndCorruptFiles)
{
    const std::string golden = importFixture("golden.k3m");
    struct Case {
        std::string name, text, message;
        K3mImporter::EOutcome outcome = K3mImporter::EOutcome::Stopped;
    };
    const std::string corrupt = "bad.k3m is corrupt!";
    // The flap's vertices must start at 4, right after the hull's, so 3 is corrupt. So are vertex
    // 9 in a hull of 4, texture 2 where the file has 0 and 1, and -2, as -1 is the lowest index
    // allowed. 1e39 fits a double but not a float and counts as not finite. A part's parent must
    // come earlier in the list, so part 1 can't name itself.
    const Case cases[] = {
        {"scene.txt", golden, "Can't figure out how to handle scene.txt based on extension!"},
        {"v.k3m", replaced(golden, "103", "101"), "Can't import K3M file version 101, I can only do up to version 103."},
        {"v.lc", "//\n2\n//\n0,0\n", "Can't import LC file version 2, I can only do up to version 1."},
        {"v.pos", "//\n100\n", "Can't import POS file version 100, I can only do up to version 101."},
        {"bad.k3m", replaced(golden, "4,3,3,1,\"flap\"", "3,3,3,1,\"flap\""), corrupt},
        {"bad.k3m", replaced(golden, "0, 2,0,0, 1,256,256", "0, 9,0,0, 1,256,256"), corrupt},
        {"bad.k3m", replaced(golden, "0, 2,0,0, 1,256,256", "2, 2,0,0, 1,256,256"), corrupt},
        {"bad.k3m", replaced(golden, "0, 2,0,0, 1,256,256", "-2, 2,0,0, 1,256,256"), corrupt},
        {"bad.k3m", replaced(golden, "4,3,3,1,\"flap\"", "4,-1,3,1,\"flap\""), corrupt},
        {"bad.k3m", replaced(golden, "0,4,0,3,\"hull\"", "0,4,0,2000000000,\"hull\""), corrupt},
        {"bad.k3m", replaced(golden, "maps/deck.png", std::string(5000, 'x')), corrupt},
        {"bad.k3m", golden.substr(0, golden.find("2,0,0\n0,0,3")), corrupt},
        {"t.k3m", replaced(golden, "\"lamp\", 1,", "\"spot\", 2,"), "Skiping light spot with unknown light type 2",
         K3mImporter::EOutcome::Complete},
        {"nan.k3m", replaced(golden, "\n0,1,0\n", "\n0,1,nan\n"), "nan.k3m, line 20: nan is not a finite number"},
        {"big.k3m", replaced(golden, "0,0,0, 1.5708", "0,0,0, 1e39"), "big.k3m, line 46: 1e39 is not a finite number"},
        {"t.k3m", replaced(golden, "partTree 2", "partTree 3"),
         "Line count in partTree extension is 3, should be same as partCount: 2"},
        {"t.k3m", replaced(golden, "partTree 2\n-1\n0", "partTree 2\n-1\n1"),
         "Invalid parent index 1 for part 1 (flap).  Parent must process part in part list"},
        {"t.k3m", replaced(golden, "partTree 2", "partTree 2 x"), "Error parsing file at text partTree 2 x"},
        {"t.k3m", replaced(golden, "posOrientList 2", "posOrientList 3"),
         "Line count in posOrientList extension is 3, should be partCount (2) x frameCount (1) = 2"},
        {"t.k3m", replaced(golden, "partUserTextList 4", "partUserTextList 5"),
         "Line count mismatch in partUserTextList extension"},
    };
    for (const Case& c : cases) {
        SImportRun run;
        run.run(c.name, c.text);
        // Asserted, not just expected, because the next line reads the first message.
        ASSERT_EQ(run.host.messages.size(), 1u) << c.message;
        EXPECT_EQ(run.host.messages[0], c.message);
        EXPECT_EQ(run.importer.outcome, c.outcome) << c.message;
    }
}

// The wrong count in partTree stops the import after the meshes have been made and before the part
// positions can be read. The meshes stay in the host, and vertices and node transform together
// must still give the file's points.
TEST(K3mImporter, AStoppedImportLeavesItsMeshesWhereTheFileHadThem)
{
    SImportRun run;
    run.run("t.k3m", replaced(importFixture("golden.k3m"), "partTree 2", "partTree 3"));
    EXPECT_EQ(run.importer.outcome, K3mImporter::EOutcome::Stopped);
    ASSERT_TRUE(run.node("hull"));
    const SHostMesh& hull = run.mesh("hull");
    const Matrix3 m = run.node("hull")->nodeTransform(0);
    // (2,0,0), (0,0,3) and (0,1,0) feet of the file, in inches with z up.
    expectPoint(hull.vertices[1] * m, 24, 0, 0);
    expectPoint(hull.vertices[2] * m, 0, 36, 0);
    expectPoint(hull.vertices[3] * m, 0, 0, 12);
}

// Counts the node itself and everything below it. A lookup by name returns a single node and
// couldn't show duplicates.
int importNodesNamed(const IHostNode& node, const std::string& name)
{
    int count = node.name() == name ? 1 : 0;
    for (int i = 0; i < node.numChildren(); ++i) count += importNodesNamed(*node.child(i), name);
    return count;
}

TEST(K3mImporter, ASecondImportReplacesOnlyTheNodesOfTheFirst)
{
    // Two parts and a light of one name: the file's own all stay, and the
    // same file again replaces all three.
    std::string text = replaced(importFixture("golden.k3m"), "\"flap\"", "\"hull\"");
    text = replaced(text, "\"lamp\"", "\"hull\"");
    SImportRun run;
    run.run("t.k3m", text);
    EXPECT_EQ(run.importer.outcome, K3mImporter::EOutcome::Complete);
    // The three are the hull, the renamed flap and the renamed lamp. Replacing by name alone would
    // let later ones remove earlier ones of the same file and leave fewer; not replacing at all
    // would give six after the second run.
    EXPECT_EQ(importNodesNamed(*run.host.rootNode(), "hull"), 3);
    run.run("t.k3m", text);
    EXPECT_EQ(run.importer.outcome, K3mImporter::EOutcome::Complete);
    EXPECT_EQ(importNodesNamed(*run.host.rootNode(), "hull"), 3);
    EXPECT_TRUE(run.host.messages.empty());
}

TEST(K3mImporter, UpperCaseExtensionIsK3m)
{
    SImportRun run;
    run.run("scene.K3M", importFixture("golden.k3m"));
    EXPECT_TRUE(run.host.messages.empty());
    EXPECT_TRUE(run.node("hull"));
}

// The light count in the header is raised to 2 for the added line. A light takes one line, so the
// unknown type can be passed over and the lamp behind it read as usual.
TEST(K3mImporter, UnknownLightIsSkippedAndTheNextRead)
{
    SImportRun run;
    std::string text = replaced(importFixture("golden.k3m"), "2,4,7,2,1,1,1", "2,4,7,2,1,2,1");
    text = replaced(text, "\"lamp\", 1, 2,10,3, 255,127,0, 10,20",
                    "\"spot\", 2, 0,0,0, 1,1,1\n\"lamp\", 1, 2,10,3, 255,127,0, 10,20");
    run.run("t.k3m", text);
    EXPECT_TRUE(run.node("lamp"));
    EXPECT_FALSE(run.node("spot"));
}

// Both kinds go through the same entry as K3M files, chosen by extension. An LC file has lights
// and cameras without parts; a POS file gives one mesh, named after the file since it carries no
// part name.
TEST(K3mImporter, LcAndPosFiles)
{
    {
        SImportRun run;
        // What follows the colour depends on the light type: the omni light has its two
        // attenuation distances, the spot three angles.
        run.run("lamp_cam.lc",
                "// lights and cameras\n1\n// numLights,numCameras\n2,1\n// lightList\n"
                "\"lamp\", 1, 2,10,3, 255,51,0, -1,-1\n\"spot\", 0, 0,8,0, 255,255,255, 1.5708,0,0\n"
                "// cameraList\n\"cam\", 0,5,-10, -0,0,0, 0.7853981853\n1,0,0\n0,0,-1\n0,1,0\n0,5,-10\n");
        EXPECT_TRUE(run.host.messages.empty());
        ASSERT_TRUE(run.node("lamp") && run.node("spot") && run.node("cam"));
        EXPECT_EQ(run.node("spot")->evalWorldState(0)->lightState().type, 1);
        EXPECT_FALSE(run.node("lamp")->evalWorldState(0)->lightState().useAttenuation);
    }
    {
        SImportRun run;
        // Triangles come before the vertices they refer to. The same conversion as for K3M
        // applies: vertex 2 at 0,0,1 ends up at 0, 12, 0.
        run.run("wedge.pos",
                "// pos\n101\n// items,frames\n1,1\n// items\nitem\n// item lines\na\nb\nc\nd\n"
                "// numTextures,numVerts,numTris\n1,3,1\n// textures\nwood.tga\n// triangles\n"
                "0, 0,0,0, 1,128,0, 2,0,128\n// vertices\n0,0,0\n1,0,0\n0,0,1\n");
        EXPECT_TRUE(run.host.messages.empty()) << run.host.messages.front();
        ASSERT_TRUE(run.node("wedge"));
        const SHostMesh& mesh = run.mesh("wedge");
        ASSERT_EQ(mesh.faces.size(), 1u);
        const Matrix3 m = run.node("wedge")->nodeTransform(0);
        expectPoint(mesh.vertices[1] * m, 12, 0, 0);
        expectPoint(mesh.vertices[2] * m, 0, 12, 0);
    }
}

}  // namespace
