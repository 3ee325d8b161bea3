// The exporter's scene walk case by case: frames, mirrored nodes, light
// modes and kinds, rotation and scale, ignored and same-named nodes, user
// text, broken texture coordinates, and failures that keep the old file.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "models/artic/artic_importers.h"
#include "models/artic/artic_model.h"
#include "modeller/exporter/export_options.h"
#include "modeller/modeller_scene.h"

namespace {

using namespace modeller_test;
using test_support::TempFolder;

// A file that is missing or cannot be opened gives an empty string, not an error, so a test has to
// check the export's result or its lines as well. Binary mode keeps each CR LF as written, since
// crlfLines works on those line ends.
std::string readWalkFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

struct SWalkRun {
    int result = 0;
    std::string text;
    std::vector<std::string> lines;
};

// Exports with the dialog's choices made by `choose` (then OK).
SWalkRun walkExport(CMemoryHost& host, const TempFolder& folder,
                    const std::function<void(CExportOptionsModel&)>& choose = {})
{
    // The exporter stays inside this function because its optionsUi holds `choose` by reference.
    // The callback plays the dialog: it changes the model first and then presses OK, so the
    // choices pass through pressOk, and a refusal there is returned to the exporter as false.
    K3mExporter exporter;
    exporter.optionsUi = [&choose](CExportOptionsModel& model) {
        if (choose) choose(model);
        return model.pressOk().ok;
    };
    SWalkRun run;
    run.result = exporter.WriteK3mFile(folder.file("scene.k3m"), host);
    // The file is read back whether or not the export succeeded. After a failure this is whatever
    // was in the folder before, which lets the failure test compare it with the old contents.
    run.text = readWalkFile(folder.file("scene.k3m"));
    run.lines = crlfLines(run.text);
    return run;
}

// Counts the lines strictly between the one equal to `header` and the next one that begins with
// `until`, or the end of the file. A missing header leaves `at` at the end, the second loop never
// runs and the count is 0.
size_t countFrom(const std::vector<std::string>& lines, const std::string& header, const std::string& until)
{
    size_t at = 0;
    while (at < lines.size() && lines[at] != header) ++at;
    size_t count = 0;
    for (++at; at < lines.size() && lines[at].rfind(until, 0) != 0; ++at) ++count;
    return count;
}

TEST(K3mWalk, ThreeFramesGiveThreeVertexBlocksAndPositionsAndStillLoad)
{
    TempFolder folder;
    SGoldenScene scene;
    scene.host.end = 320;
    // An end of 320 gives frames 0, 1 and 2, so the key set at 320 belongs to frame 2. The 24
    // units along x come out as 2 in the file, a twelfth of the host's value.
    scene.flap->setTransformAt(320, translation(24, 0, 0));
    const SWalkRun run = walkExport(scene.host, folder, [](CExportOptionsModel& m) { m.allFrames(); });
    ASSERT_EQ(run.result, 1);
    // The count line holds textures, faces, vertices, parts, frames, lights and cameras, in that
    // order. Only the fifth number grows with the animation: the vertices stay at 7, those of one
    // frame.
    EXPECT_EQ(run.lines[3], "2,4,7,2,3,1,1");
    // Seven vertices in each of three frames make 21 lines, and two parts in three frames make the
    // 6 of posOrientList below.
    EXPECT_EQ(countFrom(run.lines, "// vertList: x,y,z", "// lightList"), 21u);
    EXPECT_TRUE(hasLine(run.lines, "posOrientList 6"));
    EXPECT_TRUE(hasLine(run.lines, "2,0,0, 1.5708,0,-0"));  // the flap at frame 2

    // The loader is given the bare name while the copy lies in models/, so the current folder has
    // to be this one before LoadK3MModel is called.
    folder.write("models/three.k3m", run.text);
    test_support::CurrentFolder inFolder(folder.path());
    std::unique_ptr<CArticModel> hull(LoadK3MModel("three.k3m"));
    ASSERT_TRUE(hull);
    ASSERT_EQ(hull->GetChildCount(), 1);
    EXPECT_STREQ(hull->GetChild(0)->GetModelFileName(), "flap");
}

TEST(K3mWalk, MirroredNodeKeepsTheHostCornerOrder)
{
    TempFolder folder;
    SGoldenScene scene;
    Matrix3 mirror;
    // Negating the z row alone makes the matrix left-handed, which turns the winding of a face
    // inside out.
    mirror.rows[2] = {0, 0, -1};
    scene.hull->setTransformAt(0, mirror);
    const SWalkRun run = walkExport(scene.host, folder);
    // Corners are normally written in reverse of the host's order, as the flap's 6, 5, 4 shows.
    // Under a mirror that reversal is dropped, so the hull's face keeps 0, 1, 2. Doing both would
    // turn the face inside out.
    EXPECT_TRUE(hasLine(run.lines, "0, 0,0,256, 1,256,256, 2,0,0"));
    EXPECT_TRUE(hasLine(run.lines, "-1, 6,0,0, 5,0,0, 4,0,0"));  // the flap is not mirrored
}

TEST(K3mWalk, LightModesPickLitAndDarkLights)
{
    struct Case {
        int mode;
        int lights;
        bool lit, dark;
    };
    // Mode 0 writes no lights, 1 those switched on, 2 those switched off and 3 both. The golden
    // scene brings the lit lamp and each case adds a dark one, so the sixth number of the count
    // line runs 0, 1, 1, 2.
    const Case cases[] = {{0, 0, false, false}, {1, 1, true, false}, {2, 1, false, true}, {3, 2, true, true}};
    for (const Case& c : cases) {
        TempFolder folder;
        SGoldenScene scene;
        SLightState off;
        off.on = false;
        scene.host.root().addChild("dark").object = CMemoryObject::light(off);
        const SWalkRun run =
            walkExport(scene.host, folder, [&c](CExportOptionsModel& m) { m.lightMode = c.mode; });
        EXPECT_EQ(run.lines[3], k3mFormat("2,4,7,2,1,%d,1", c.lights)) << c.mode;
        EXPECT_EQ(hasLine(run.lines, "\"lamp\", 1, 2,10,3, 255,127,0, 10,20"), c.lit) << c.mode;
        EXPECT_EQ(hasLine(run.lines, "\"dark\", 1, 0,0,0, 0,0,0, -1,-1"), c.dark) << c.mode;
    }
}

TEST(K3mWalk, OtherLightTypesAreSpotsOnlyOfTheSpotClass)
{
    for (bool spotClass : {true, false}) {
        TempFolder folder;
        CMemoryHost host;
        SLightState state;
        state.type = 2;
        // The colour lies outside 0 to 1 on purpose: 2 is clamped to 255 and -1 to 0, while 0.25
        // gives 63.75, cut to 63 and not rounded to 64.
        state.colour = {2, -1, 0.25f};
        host.root().addChild("beam").object =
            CMemoryObject::light(state, spotClass ? kSpotLightClass : SClassId{0x1012, 0});
        // Type 2 alone does not make a spot. The object's class decides: with the spot class the
        // light is written as kind 0, followed by its direction, and with another class it is left
        // out of both the list and the count.
        const SWalkRun run = walkExport(host, folder);
        EXPECT_EQ(hasLine(run.lines, "\"beam\", 0, 0,0,0, 255,0,63, 1.5708,0,-0"), spotClass);
        EXPECT_EQ(run.lines[3], spotClass ? "0,0,0,0,1,1,0" : "0,0,0,0,1,0,0");
    }
}

TEST(K3mWalk, RotateAndScaleMoveTheLamp)
{
    struct Case {
        int rotate;
        const char* scale;
        const char* lamp;
    };
    // The half-turn is about the y axis: 2,10,3 becomes -2,10,-3 and the two ranges stay at 10,20.
    // The scale multiplies the ranges as well as the position, so a factor of 2 gives 4,20,6 and
    // 20,40.
    const Case cases[] = {{1, "1", "\"lamp\", 1, -2,10,-3, 255,127,0, 10,20"},
                          {0, "2", "\"lamp\", 1, 4,20,6, 255,127,0, 20,40"}};
    for (const Case& c : cases) {
        TempFolder folder;
        SGoldenScene scene;
        const SWalkRun run = walkExport(scene.host, folder, [&c](CExportOptionsModel& m) {
            m.rotate180 = c.rotate;
            m.scaleText = c.scale;
        });
        EXPECT_TRUE(hasLine(run.lines, c.lamp)) << c.lamp;
    }
}

TEST(K3mWalk, IgnoredNodeLeavesItsChildren)
{
    TempFolder folder;
    CMemoryHost host;
    // The ignored parent has a mesh of its own. If it were exported after all, the counts would
    // show 2 faces and 6 vertices instead of 1 and 3.
    CMemoryNode& dummy = host.root().addChild("dummy01");
    dummy.object = triangleMesh({{0, 0, 0}, {12, 0, 0}, {0, 12, 0}}, {{{0, 1, 2}, 0}});
    dummy.addChild("wheel").object = triangleMesh({{0, 0, 0}, {12, 0, 0}, {0, 12, 0}}, {{{0, 1, 2}, 0}});
    const SWalkRun run =
        walkExport(host, folder, [](CExportOptionsModel& m) { m.patterns = {"Dummy*"}; });
    EXPECT_EQ(run.lines[3], "0,1,3,1,1,0,0");
    EXPECT_EQ(run.lines[5], "0,3,0,1,\"wheel\"");
}

TEST(K3mWalk, HiddenNodesAreLeftOutOnlyWhenAsked)
{
    for (int ignore : {0, 1}) {
        TempFolder folder;
        SGoldenScene scene;
        scene.flap->hidden = true;
        const SWalkRun run =
            walkExport(scene.host, folder, [ignore](CExportOptionsModel& m) { m.ignoreHidden = ignore; });
        // The flap accounts for one face, three vertices and one part: 4, 7 and 2 fall to 3, 4 and
        // 1. Both textures stay listed, since the hull uses them.
        EXPECT_EQ(run.lines[3], ignore ? "2,3,4,1,1,1,1" : "2,4,7,2,1,1,1");
    }
}

TEST(K3mWalk, ChildFindsTheFirstOfTwoSameNamedParts)
{
    TempFolder folder;
    CMemoryHost host;
    auto mesh = [] { return triangleMesh({{0, 0, 0}, {12, 0, 0}, {0, 12, 0}}, {{{0, 1, 2}, 0}}); };
    host.root().addChild("hull").object = mesh();
    // The flap hangs from this second part, yet its entry in the tree is 0 and not 1: a parent is
    // looked up by name, without regard to case, and the first match wins. The -1 entries are
    // parts without a parent.
    CMemoryNode& second = host.root().addChild("HULL");
    second.object = mesh();
    second.addChild("flap").object = mesh();
    const SWalkRun run = walkExport(host, folder);
    EXPECT_TRUE(hasLine(run.lines, "partTree 3"));
    const auto tree = std::find(run.lines.begin(), run.lines.end(), "partTree 3");
    ASSERT_LT(tree + 3, run.lines.end());
    EXPECT_EQ(*(tree + 1), "-1");
    EXPECT_EQ(*(tree + 2), "-1");
    EXPECT_EQ(*(tree + 3), "0");
}

TEST(K3mWalk, FailuresKeepTheOldFileAndLeaveNoTemporary)
{
    struct Case {
        const char* what;
        int cancelAt, throwAt;
        bool hostException;
        const char* message;
    };
    // A cancelAt or throwAt of 0 means that it does not happen. A cancel is the user's own choice
    // and brings no message. An exception brings exactly one: the host's own text when it is the
    // modeller's exception, else kUnknownException.
    const Case cases[] = {
        {"cancel while counting", 2, 0, false, nullptr},
        {"cancel while writing vertices", 12, 0, false, nullptr},
        {"modeller exception", 0, 9, true, "The scene could not be evaluated."},
        {"unknown exception", 0, 3, false, K3mExporter::kUnknownException},
    };
    for (const Case& c : cases) {
        TempFolder folder;
        folder.write("scene.k3m", "old");
        SGoldenScene scene;
        scene.host.cancelAt = c.cancelAt;
        scene.host.throwAt = c.throwAt;
        scene.host.hostException = c.hostException;
        const SWalkRun run = walkExport(scene.host, folder);
        EXPECT_EQ(run.result, 0) << c.what;
        EXPECT_EQ(run.text, "old") << c.what;
        // One entry in the folder means scene.k3m alone, so a temporary file left behind would
        // make it two.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1) << c.what;
        if (c.message) {
            ASSERT_EQ(scene.host.messages.size(), 1u) << c.what;
            EXPECT_EQ(scene.host.messages[0], c.message);
        } else {
            EXPECT_TRUE(scene.host.messages.empty()) << c.what;
        }
    }
    SGoldenScene scene;
    K3mExporter exporter;
    EXPECT_EQ(exporter.WriteK3mFile("/nonexistent-folder/scene.k3m", scene.host), 0);
}

TEST(K3mWalk, UserTextKeysMustEndWhereTheKeyEnds)
{
    struct Case {
        const char* buffer;
        const char* key;
        const char* value;
    };
    // The cases cover a key that is only the start of a longer one (Line1 against Line12), other
    // letter case with blanks before the key and round the equals sign, and a key that is absent,
    // which gives an empty value. Only the first equals sign divides, so "== a" yields "= a", and
    // blanks at the end of a value are kept.
    const Case cases[] = {
        {"K3MUserTextLine12=x\r\nK3MUserTextLine1 = y\r\n", "K3MUserTextLine1", "y"},
        {"  k3musertextline0\t=\t left wing \nK3MUserTextLine1=z", "K3MUserTextLine0", "left wing "},
        {"K3MUserTextLine0=a", "K3MUserTextLine3", ""},
        {"K3MUserTextLine0 == a", "K3MUserTextLine0", "= a"},
        {"", "K3MUserTextLine0", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(UserTextLine(c.buffer, c.key), c.value) << c.buffer;
}

TEST(K3mWalk, NonFiniteTextureCoordinatesAreLoggedAndWrittenUntextured)
{
    TempFolder folder;
    SGoldenScene scene;
    // The mesh is copied, changed and put back under a new pointer, so the original mesh stays as
    // it was.
    SHostMesh broken = *scene.hullObject->baseMesh;
    broken.textureVertices[1] = {NAN, 0, 0};
    scene.hullObject->baseMesh = std::make_shared<SHostMesh>(broken);
    K3mExporter exporter;
    ASSERT_EQ(exporter.WriteK3mFile(folder.file("golden.k3m"), scene.host), 1);
    const std::vector<std::string> lines = crlfLines(readWalkFile(folder.file("golden.k3m")));
    // Only the face that uses the broken coordinate loses its texture: it gets -1 and zeros for
    // all its corners. The next face keeps texture 1, and the export still succeeds, with a
    // warning.
    EXPECT_TRUE(hasLine(lines, "-1, 2,0,0, 1,0,0, 0,0,0"));
    EXPECT_TRUE(hasLine(lines, "1, 3,128,128, 2,0,0, 0,0,256"));
    const std::string log = readWalkFile(folder.file("golden_hosed_UVs.txt"));
    // The prefix stops just before corner 1's coordinates, because the text printed for a NaN
    // varies between platforms. The log keeps the face's real texture number, 0, where the K3M has
    // -1.
    EXPECT_EQ(log.rfind("Node hull, material maps/hull.tga\n:\t0, 2,0,0, 1,", 0), 0u) << log;
    ASSERT_EQ(scene.host.messages.size(), 1u);
    EXPECT_EQ(scene.host.messages[0], "WARNING! Some texture UV's were screwed up.  Check " +
                                          folder.file("golden_hosed_UVs.txt") + " for more info.");
}

TEST(K3mWalk, ExportedTexturesAreListedByTheirTgaCopies)
{
    struct Case {
        int own;
        bool ownFolder;
    };
    for (const Case& c : {Case{0, false}, Case{1, true}}) {
        TempFolder folder;
        // The folder exists and is named in both cases, so useTextureDirectory alone decides where
        // the copies go.
        std::filesystem::create_directories(folder.file("tex"));
        SGoldenScene scene;
        const std::string textures = c.ownFolder ? folder.file("tex") + "/" : folder.str() + "/";
        const SWalkRun run = walkExport(scene.host, folder, [&](CExportOptionsModel& m) {
            m.exportTextures = 1;
            m.useTextureDirectory = c.own;
            m.textureDirectory = folder.file("tex");
        });
        ASSERT_EQ(run.result, 1);
        ASSERT_GT(run.lines.size(), 9u);
        EXPECT_EQ(run.lines[8], textures + "hull.tga");
        EXPECT_EQ(run.lines[9], textures + "deck.tga");
    }
}

TEST(K3mWalk, NamesThatWouldBreakTheirLinesAreMended)
{
    TempFolder folder;
    CMemoryHost host;
    host.root().addChild("say \"hi\"\r\nnow").object =
        triangleMesh({{0, 0, 0}, {12, 0, 0}, {0, 12, 0}}, {{{0, 1, 2}, 0}});
    const SWalkRun run = walkExport(host, folder);
    ASSERT_GT(run.lines.size(), 5u);
    // Double quotes become single ones, and CR and LF each become a space, hence the two spaces
    // before "now". Left alone, either would end the quoted name or its line too early.
    EXPECT_EQ(run.lines[5], "0,3,0,1,\"say 'hi'  now\"");
}

TEST(K3mWalk, WildcardsMatchAsTheModellersDo)
{
    struct Case {
        const char* pattern;
        std::string name;
        bool match;
    };
    // A star takes any run of characters, even none, while a question mark takes exactly one, so
    // "*?" refuses an empty name. The whole name has to match: "a*c" fails on "abcbd". The
    // nine-star pattern against sixty letters would take a plain recursive matcher an enormous
    // number of steps before it gave up, so it also guards the running time.
    const Case cases[] = {
        {"Dummy*", "dummy01", true}, {"?ox", "box", true},      {"?ox", "ox", false},
        {"*", "", true},             {"a*b*c", "axxbyyc", true}, {"a?", "a", false},
        {"*?", "", false},           {"", "a", false},           {"*a*a*a*a*a*a*a*a*b", std::string(60, 'a'), false},
        {"a*b", "ab", true},         {"*b*", "abba", true},      {"a*c", "abcbd", false},
    };
    for (const Case& c : cases) EXPECT_EQ(WildcardMatch(c.pattern, c.name, false), c.match) << c.pattern;
    // The third argument asks for letter case to count, and the pattern that matched above now
    // fails.
    EXPECT_FALSE(WildcardMatch("Dummy*", "dummy01", true));
}

}  // namespace
