// The second modeller's exporter over a scene in memory: the wall scene's
// file line by line, the texture coordinates, parts, lights and limits,
// the services it needs, and the old file kept after a cancel or failure.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "modeller/layout/layout_exporter.h"
#include "modeller/layout/memory_layout_host.h"
#include "modeller/modeller_scene.h"
#include "support/temp_folder.h"

namespace {

using namespace modeller;
using modeller_test::crlfLines;
using modeller_test::hasLine;
using test_support::TempFolder;

// Item parameters are functions of time. This one ignores the time and holds its values by copy,
// so an item stays still over all frames.
LayoutVectorAt layFixed(double x, double y, double z)
{
    return [=](double) { return LayoutVector{x, y, z}; };
}

// A quad in the z = 0 plane, two-sided and textured by brick.tga, u = x / 2,
// v = y.
SMemoryLayoutMesh layWallMesh()
{
    SMemoryLayoutMesh mesh;
    mesh.points = {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 0}};
    SMemoryLayoutPolygon quad;
    quad.vertices = {0, 1, 2, 3};
    // Surfaces are counted from 1: this is surfaces[0], the brick image.
    quad.surface = 1;
    quad.mapping = 1;
    // With x from 0 to 2 and y from 0 to 1, u and v both run from 0 to 1, so the picture covers
    // the quad once.
    quad.uv = [](const LayoutVector& p, int) { return std::array<double, 2>{p[0] / 2, p[1]}; };
    mesh.polygons = {quad};
    mesh.surfaces = {{"images/brick.tga", 1}};
    return mesh;
}

// The constructor fills the memory host with a wall, a lamp and a camera, which a test may change
// before run() starts the export. The exporter opens the panel, panelUi sets the options and
// presses Go, and the result is read from the output file and from the host's errors and infos.
// The member order matters: inFolder is built from folder's path and destroyed before it. panelUi
// holds this, so a scene must not be copied or moved.
struct SLayScene {
    TempFolder folder;
    test_support::CurrentFolder inFolder{folder.path()};
    CMemoryLayoutHost host;
    LayoutItem wall = 0, lamp = 0, camera = 0;
    std::string output;

    SLayScene()
    {
        output = folder.file("scene.k3m");
        host.fps = 30;
        // Frames 5 to 7 give three camera entries, named from the prefix and the frame: cam0005,
        // cam0006 and cam0007.
        host.first = 5;
        host.last = 7;
        host.directories["Plugins"] = folder.file("plugins");
        std::filesystem::create_directories(folder.file("plugins"));
        host.objectFiles["objects/wall.lwo"] = layWallMesh();
        SMemoryLayoutItem w;
        w.name = "wall.LWO";
        w.filename = "objects/wall.lwo";
        // The pivot is subtracted before the position is added, so the wall's left edge lands at x
        // = 0 - 1 + 10 = 9 and its right edge at 11.
        w.params[kLayoutPivot] = layFixed(1, 0, 0);
        w.params[kLayoutPosition] = layFixed(10, 0, 0);
        wall = host.addItem(w);
        SMemoryLayoutItem l;
        l.kind = kLayoutLight;
        l.name = "lamp";
        l.params[kLayoutPosition] = layFixed(0, 3, 0);
        // Colours run from 0 to 1 here and are cut, not rounded, to bytes: 0.5 gives 127 (127.5)
        // and 0.25 gives 63 (63.75).
        l.colour = layFixed(1, 0.5, 0.25);
        l.lightFlags = 1;
        l.range = 10;
        lamp = host.addItem(l);
        SMemoryLayoutItem c;
        c.kind = kLayoutCamera;
        c.name = "Camera";
        c.params[kLayoutPosition] = layFixed(0, 2, -10);
        c.fov = [](double) { return std::array<double, 2>{0.785398, 0.6}; };
        camera = host.addItem(c);
        host.panelUi = [this](CLayoutPanelModel& panel) {
            panel.values.outputFile = output;
            panel.values.exportCameras = 1;
            panel.values.cameraPrefix = "cam";
            // edit is looked at when the panel opens, so a test can set it at any time before
            // run(). The check is needed because calling an empty std::function throws.
            if (edit) edit(panel.values);
            panel.pressGo();
        };
    }
    std::function<void(SLayoutOptions&)> edit;

    // The result tells only how the start went: 1 for a refused version, 2 for a service that
    // cannot be had, otherwise 0. An export that fails later also returns 0 and reports through
    // host.errors.
    int run(long version = 3) { return ActivateK3mExport(version, &host, nullptr, nullptr); }
    // Gives an empty string when there is no output file, and the bytes unchanged otherwise.
    std::string text() const
    {
        std::ifstream file(output, std::ios::binary);
        std::ostringstream bytes;
        bytes << file.rdbuf();
        return bytes.str();
    }
    std::vector<std::string> lines() const { return crlfLines(text()); }
};

TEST(LayoutExporter, WallSceneLineByLine)
{
    SLayScene scene;
    ASSERT_EQ(scene.run(), 0);
    EXPECT_TRUE(scene.host.errors.empty()) << scene.host.errors[0];
    const std::vector<std::string> lines = scene.lines();
    ASSERT_GT(lines.size(), 10u);
    EXPECT_EQ(lines[0], "// version");
    EXPECT_EQ(lines[1], "103");
    // One texture, 4 triangles, 4 vertices and one part, with one light and 3 cameras at the end.
    // The quad makes two triangles, and its two-sided surface doubles them.
    EXPECT_EQ(lines[3], "1,4,4,1,1,1,3");
    // The .LWO ending is taken off the name. The numbers are the first vertex and vertex count,
    // then the first triangle and triangle count.
    EXPECT_EQ(lines[5], "0,4,0,4,\"wall\"");
    // The scene names the image by a relative path; the K3M gets the absolute one, resolved
    // against the current folder.
    EXPECT_EQ(lines[7], std::filesystem::absolute("images/brick.tga").string());
    const std::vector<std::string> body(lines.begin() + 8, lines.end());
    // Each triangle is followed by its back, the same corners in reverse order. Texture
    // coordinates are u and v times 256: corner 2 at (2,1) has u = 1, v = 1 and gives 256,256.
    // Lengths are multiplied by 3.281, so the wall's edges at 9 and 11 become 29.529 and 36.091,
    // the lamp's height 3 becomes 9.843 and its range 10 becomes 32.81.
    const std::vector<std::string> expected = {
        "// triList: materialIndex,vertices(index, texX, texY)",
        "0, 0,0,0, 1,256,0, 2,256,256",
        "0, 2,256,256, 1,256,0, 0,0,0",
        "0, 0,0,0, 2,256,256, 3,0,256",
        "0, 3,0,256, 2,256,256, 0,0,0",
        "// vertList: x,y,z",
        "29.529,0,0",
        "36.091,0,0",
        "36.091,3.281,0",
        "29.529,3.281,0",
        "// lightList: \"name\", type, x,y,z, r,g,b, (type-specific info)",
        "\"lamp\", 1, 0,9.843,0, 255,127,63, 0,32.81",
        "// cameraList: \"name\", x,y,z, p,b,h, fov(rad)",
        "\"cam0005\", 0,6.562,-32.81, -0,0,0, 0.786168",
        "1,0,0",
        "0,1,0",
        "0,0,1",
        "0,6.562,-32.81",
        "\"cam0006\", 0,6.562,-32.81, -0,0,0, 0.786168",
        "1,0,0",
        "0,1,0",
        "0,0,1",
        "0,6.562,-32.81",
        "\"cam0007\", 0,6.562,-32.81, -0,0,0, 0.786168",
        "1,0,0",
        "0,1,0",
        "0,0,1",
        "0,6.562,-32.81",
        "partTree 1",
        "-1",
        "posOrientList 1",
        "29.529,0,0, -0,0,0",
    };
    EXPECT_EQ(body, expected);
    EXPECT_EQ(scene.host.infos,
              std::vector<std::string>{"Exported to " + scene.output + " OK.  3 cameras exported using prefix cam."});
    // Each mesh loaded from the host must be given back; the counts differ if one is kept.
    EXPECT_EQ(scene.host.loadedMeshes, scene.host.freedMeshes);
}

TEST(LayoutExporter, TextureCoordinatesShiftByWholeRepeats)
{
    struct Case {
        double u[3];
        const char* line;
    };
    // A triangle whose lowest u is negative moves up by whole repeats, all corners together, so
    // the picture on it stays the same. Of -0.5, 0.2 and 0.4 the lowest needs +1, giving 0.5, 1.2
    // and 1.4, or 128, 307.2 and 358.4. The first case has no negative value and stays above 1:
    // 1.2 x 256 = 307.2.
    for (const Case& c : {Case{{1.2, 1.5, 1.8}, "0, 0,307.2,0, 1,384,0, 2,460.8,0"},
                          Case{{-0.5, 0.2, 0.4}, "0, 0,128,0, 1,307.2,0, 2,358.4,0"}}) {
        SLayScene scene;
        SMemoryLayoutMesh& mesh = scene.host.objectFiles["objects/wall.lwo"];
        // The x of each point is its corner number, which the uv function below uses to pick the
        // value for that corner.
        mesh.points = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
        mesh.polygons[0].vertices = {0, 1, 2};
        mesh.surfaces[0].flags = 0;
        // The function stored in the mesh keeps its own copy of the case.
        const Case copy = c;
        mesh.polygons[0].uv = [copy](const LayoutVector& p, int) {
            // This relies on uv being called with the object's own points. A point already moved
            // by pivot and position would index outside the three values.
            return std::array<double, 2>{copy.u[static_cast<int>(p[0])], 0};
        };
        ASSERT_EQ(scene.run(), 0);
        EXPECT_TRUE(hasLine(scene.lines(), c.line)) << c.line;
    }
}

TEST(LayoutExporter, MappingKindThreeProjectsAlongTheLargestNormalComponent)
{
    SLayScene scene;
    SMemoryLayoutPolygon& quad = scene.host.objectFiles["objects/wall.lwo"].polygons[0];
    quad.mapping = 3;
    // The y component is the largest by size although it is negative, so the axis must be 1.
    quad.normal = {0.2, -0.9, 0.1};
    ASSERT_EQ(scene.run(), 0);
    // Without this the loop below would pass on an empty list and prove nothing.
    ASSERT_FALSE(scene.host.chosenAxes.empty());
    for (int axis : scene.host.chosenAxes) EXPECT_EQ(axis, 1);
}

TEST(LayoutExporter, PartsNamesAndParents)
{
    SLayScene scene;
    // wall <- empty (no polygons) <- child; and a nameless object.
    SMemoryLayoutItem empty;
    empty.name = "empty.lwo";
    empty.filename = "objects/none.lwo";
    // This item has no polygons and becomes no part, but it still links the door to the wall.
    empty.parent = scene.wall;
    const LayoutItem emptyId = scene.host.addItem(empty);
    SMemoryLayoutItem child;
    // Both endings must go, in either letter case, leaving "door".
    child.name = "door.lwo.LWO";
    child.filename = "objects/wall.lwo";
    child.parent = emptyId;
    scene.host.addItem(child);
    SMemoryLayoutItem nameless;
    nameless.filename = "objects/wall.lwo";
    scene.host.addItem(nameless);
    ASSERT_EQ(scene.run(), 0);
    const std::vector<std::string> lines = scene.lines();
    ASSERT_GT(lines.size(), 7u);
    // Three parts use the wall mesh, so its 4 triangles and 4 vertices count three times. The
    // empty object adds nothing.
    EXPECT_EQ(lines[3], "1,12,12,3,1,1,3");
    EXPECT_EQ(lines[5], "0,4,0,4,\"wall\"");
    EXPECT_EQ(lines[6], "4,4,4,4,\"door\"");
    EXPECT_EQ(lines[7], "8,4,8,4,\"null\"");
    // The section is found by its heading, because its line number shifts with the triangles,
    // lights and cameras before it.
    const auto tree = std::find(lines.begin(), lines.end(), "partTree 3");
    ASSERT_NE(tree, lines.end());
    ASSERT_LT(tree + 3, lines.end());
    // Entries are part numbers, -1 for none. The door's direct parent is not a part, so the search
    // goes on up to the wall, part 0. The nameless object has no parent.
    EXPECT_EQ((std::vector<std::string>(tree + 1, tree + 4)), (std::vector<std::string>{"-1", "0", "-1"}));
    EXPECT_EQ(PlugInName(""), "null");
    // The ending is removed wherever it stands in the name, not just at its end.
    EXPECT_EQ(PlugInName("a.LwOb"), "ab");
}

TEST(LayoutExporter, LightsWithoutRangeAndColoursOutsideTheUnit)
{
    SLayScene scene;
    SMemoryLayoutItem& lamp = scene.host.item(scene.lamp);
    // With the flags at 0 the range of 10 is not written, and -1,-1 stands in its place.
    lamp.lightFlags = 0;
    // Values outside 0 to 1 are clamped before conversion: 1.2 gives 255 and -0.3 gives 0, while
    // 0.5 gives 127.
    lamp.colour = layFixed(1.2, -0.3, 0.5);
    SMemoryLayoutItem area;
    area.kind = kLayoutLight;
    area.name = "area";
    area.lightType = 4;  // not exported
    scene.host.addItem(area);
    ASSERT_EQ(scene.run(), 0);
    const std::vector<std::string> lines = scene.lines();
    EXPECT_TRUE(hasLine(lines, "\"lamp\", 1, 0,9.843,0, 255,0,127, -1,-1"));
    // The light count must leave out the area light as well, or it would not match the entries
    // that follow.
    EXPECT_EQ(lines[3], "1,4,4,1,1,1,3");
}

TEST(LayoutExporter, LimitsAndMismatchesStopTheExportAndKeepTheOldFile)
{
    struct Case {
        const char* what;
        std::function<void(SLayScene&)> change;
        std::vector<std::string> errors;
    };
    const Case cases[] = {
        {"too many objects",
         [](SLayScene& s) {
             // The scene already holds the wall, so adding the full maximum of 4096 makes 4097
             // objects, one too many.
             for (int i = 0; i < kLayoutMaxObjects; ++i) {
                 SMemoryLayoutItem more;
                 more.name = "more";
                 more.filename = "objects/wall.lwo";
                 s.host.addItem(more);
             }
         },
         {"Too many objects in scene.  Max is 4096"}},
        {"point mismatch", [](SLayScene& s) { s.host.item(s.wall).points = 5; },
         {"Object point/poly count mismatch on objects/wall.lwo", "poly => item: 1 object: 1",
          "point => item: 5 object: 4"}},
        {"no file", [](SLayScene& s) { s.host.item(s.wall).filename = "objects/gone.lwo"; s.host.item(s.wall).points = 4;
                                      // The item still claims 4 points and one polygon. Without
                                      // polygons it would be passed over like the empty object in
                                      // PartsNamesAndParents, and the load would not be tried.
                                      s.host.item(s.wall).polygons = 1; },
         {"Can't load object objects/gone.lwo"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SLayScene scene;
        scene.folder.write("scene.k3m", "old model");
        c.change(scene);
        // These failures come after the start, so the result is still 0 and only the host's error
        // list tells of them.
        EXPECT_EQ(scene.run(), 0);
        EXPECT_EQ(scene.host.errors, c.errors);
        EXPECT_TRUE(scene.host.infos.empty());
        EXPECT_EQ(scene.text(), "old model");
        // The mismatch is found with the mesh already loaded, so the failing path has to free it
        // too.
        EXPECT_EQ(scene.host.loadedMeshes, scene.host.freedMeshes);
        // Looks for leftovers named after the output with something added. The final dot in the
        // prefix keeps scene.k3m itself from matching.
        for (const auto& entry : std::filesystem::directory_iterator(scene.folder.path()))
            EXPECT_EQ(entry.path().filename().string().rfind("scene.k3m.", 0), std::string::npos);
    }
}

TEST(LayoutExporter, VersionAndServices)
{
    {
        SLayScene scene;
        // An unsupported version ends the call with its own result, before any output is made.
        EXPECT_EQ(scene.run(2), 1);
        EXPECT_FALSE(std::filesystem::exists(scene.output));
    }
    struct Case {
        const char* service;
        const char* message;
    };
    // Each service is left out in turn. Without "Info Messages" there is nothing to report
    // through, so its message is null and the error list must stay empty.
    const Case cases[] = {
        {"Info Messages", nullptr},
        {"LW Item Info", "Can't access global 'LW Item Info'"},
        {"LW Scene Info", "Can't access global 'LW Scene Info'"},
        {"LW Light Info 2", "Can't access global 'LW Light Info 2'"},
        {"LW Camera Info", "Can't access global 'LW Camera Info'"},
        {"LW Object Info", "Can't access global 'LW Object Info'"},
        {"LWObjectAccess", "Can't access global 'LWObjectAccess'\nTry adding plugins\\common\\objacces.p"},
        {"LWObjectHelp", "Can't access global 'LWObjectHelp'\nTry adding plugins\\common\\objacces.p"},
        {"LWPanelServices", "Can't access global 'LWPanelServices'\nTry adding plugins\\common\\lwpanels.p"},
        {"Directory Info", "Can't access global 'Directory Info'"},
        {"LW Image List", "Can't access global 'LW Image List'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.service);
        SLayScene scene;
        scene.host.leftOut.insert(c.service);
        EXPECT_EQ(scene.run(), 2);
        EXPECT_EQ(scene.host.errors, c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{});
        // All services are asked for before the panel opens, so the user is not left to fill in
        // options for an export that cannot run.
        EXPECT_EQ(scene.host.panelOpens, 0);
        EXPECT_FALSE(std::filesystem::exists(scene.output));
    }
}

TEST(LayoutExporter, ACancelledPanelWritesNothing)
{
    SLayScene scene;
    scene.folder.write("scene.k3m", "old model");
    // The panel returns without pressGo(), which counts as a cancel.
    scene.host.panelUi = [](CLayoutPanelModel&) {};
    EXPECT_EQ(scene.run(), 0);
    EXPECT_EQ(scene.text(), "old model");
    // A cancel must not store the panel's options in the plug-in folder either.
    EXPECT_FALSE(std::filesystem::exists(scene.folder.file("plugins/vrkplugs.ini")));
    EXPECT_TRUE(scene.host.infos.empty());
    EXPECT_TRUE(scene.host.errors.empty());
}

TEST(LayoutExporter, CamerasOnWithoutACameraInTheScene)
{
    SLayScene scene;
    // A kind that is not a camera takes the only camera out of the scene, while the panel still
    // asks for cameras.
    scene.host.item(scene.camera).kind = 99;
    ASSERT_EQ(scene.run(), 0);
    const std::vector<std::string> lines = scene.lines();
    EXPECT_EQ(lines[3], "1,4,4,1,1,1,0");
    EXPECT_FALSE(hasLine(lines, "0,6.562,-32.81"));
    // The closing message leaves out the camera sentence when none were exported, although a
    // prefix was set.
    EXPECT_EQ(scene.host.infos, std::vector<std::string>{"Exported to " + scene.output + " OK"});
}

TEST(LayoutExporter, ModuleDescriptor)
{
    EXPECT_EQ(_mod_descrip.sync, 0x04121994u);
    EXPECT_EQ(_mod_descrip.version, 2u);
    EXPECT_EQ(_mod_descrip.machine, 0x300u);
    EXPECT_NE(_mod_descrip.startup(), nullptr);
    ASSERT_NE(_mod_descrip.servers, nullptr);
    EXPECT_STREQ(_mod_descrip.servers[0].className, "LayoutGeneric");
    EXPECT_STREQ(_mod_descrip.servers[0].name, "VRK_K3M_Export");
    EXPECT_EQ(_mod_descrip.servers[0].activate, &ActivateK3mExport);
    // The server list carries no count. An entry with null members ends it, so a new server has to
    // go before that entry.
    EXPECT_EQ(_mod_descrip.servers[1].className, nullptr);
    EXPECT_EQ(_mod_descrip.servers[1].activate, nullptr);
}

}  // namespace
