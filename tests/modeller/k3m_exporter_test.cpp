// The exporter over an in-memory scene: the golden file, the walk's rules
// (ignored names, hidden nodes, lights, mirrored nodes, frames, rotation and
// scale) and the failures that must leave the old file in place.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "models/artic/artic_importers.h"
#include "models/artic/artic_model.h"
#include "models/shape/k3m_reader.h"
#include "modeller/exporter/k3m_exporter.h"
#include "modeller/modeller_scene.h"

namespace {

using namespace modeller_test;
using test_support::TempFolder;

const std::string kModellerDataDir = std::string(ZAV_TEST_DATA_DIR) + "/modeller/";

// Reads in binary so that CR LF pairs survive and sizes can be compared. A file that can't be
// opened gives an empty string, not an error.
std::string readAll(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

struct SExportRun {
    int result = 0;
    std::string text;
    std::vector<std::string> lines;
};

// Exports to the folder and reads the result back from disk, so the checks see the bytes really
// written. The exporter's result is handed on unchecked; the caller has to test it before relying
// on the text.
SExportRun exportScene(K3mExporter& exporter, CMemoryHost& host, const TempFolder& folder,
                       const std::string& name = "golden.k3m")
{
    SExportRun run;
    run.result = exporter.WriteK3mFile(folder.file(name), host);
    run.text = readAll(folder.file(name));
    run.lines = crlfLines(run.text);
    return run;
}

// The whole text is compared byte for byte with the stored file. The part lines show how the
// ranges join up: the hull has 4 vertices from 0 and 3 polygons from 0, the flap 3 vertices from 4
// and 1 polygon from 3, which gives the 7 and 4 of the header line.
TEST(K3mExporter, GoldenSceneMatchesTheGoldenFile)
{
    TempFolder folder;
    SGoldenScene scene;
    K3mExporter exporter;
    const SExportRun run = exportScene(exporter, scene.host, folder);
    ASSERT_EQ(run.result, 1);
    EXPECT_EQ(run.text, readAll(kModellerDataDir + "golden.k3m"));
    EXPECT_EQ(run.lines.size(), 52u);
    EXPECT_EQ(run.text.size(), 955u);
    // These lines are already covered by the full comparison; checking them singly makes a failure
    // name the line that is missing.
    for (const char* line :
         {"2,4,7,2,1,1,1", "0,4,0,3,\"hull\"", "4,3,3,1,\"flap\"", "0, 2,0,0, 1,256,256, 0,0,256",
          "1, 3,128,128, 2,0,0, 0,0,256", "1, 0,0,256, 2,0,0, 3,128,128", "-1, 6,0,0, 5,0,0, 4,0,0", "0,0,3", "0,1,0",
          "1,0,1", "\"lamp\", 1, 2,10,3, 255,127,0, 10,20", "\"cam\", 0,5,-10, -0,0,0, 0.7853981853", "0,0,-1",
          "0,5,-10", "matProp 9", "0.25,0.5,1.000000", "0,0,0.500000", "partTree 2", "posOrientList 2",
          "0,0,0, 1.5708,0,-0", "1,0,0, 1.5708,0,-0", "partUserTextList 4", "gear", "door left"})
        EXPECT_TRUE(hasLine(run.lines, line)) << line;
    EXPECT_TRUE(scene.host.messages.empty());
}

// Progress steps count parts, not polygons: the hull and flap together have 4 polygons but give
// two steps, 0 of 2 and 1 of 2, shown as 0 and 50. Lights and cameras report just their start, and
// a single end closes the run.
TEST(K3mExporter, ProgressFollowsThePasses)
{
    TempFolder folder;
    SGoldenScene scene;
    K3mExporter exporter;
    ASSERT_EQ(exportScene(exporter, scene.host, folder).result, 1);
    const std::vector<std::string> expected = {
        "start Counting geometry", "start Exporting polygons", "0", "50", "start Exporting vertices", "0", "50",
        "start Exporting lights", "start Exporting cameras", "start Exporting node pos/orient", "0", "50",
        "start Exporting user text list", "0", "50", "end"};
    EXPECT_EQ(scene.host.progress, expected);
}

// The return value is 1 although nothing was exported, so the missing file and the message are
// what tell a refused scale from a finished export.
TEST(K3mExporter, WithoutADialogBadOptionsAreShownAndNothingIsWritten)
{
    TempFolder folder;
    SGoldenScene scene;
    K3mExporter exporter;
    exporter.options.scale = 0;
    EXPECT_EQ(exporter.WriteK3mFile(folder.file("golden.k3m"), scene.host), 1);
    EXPECT_FALSE(std::filesystem::exists(folder.file("golden.k3m")));
    EXPECT_EQ(scene.host.messages, std::vector<std::string>{"Enter a number between 1e-06 and 99999."});
}

TEST(K3mExporter, ADamagedSettingsFileIsNamedAndTheDefaultsExport)
{
    TempFolder folder;
    folder.write("config/k3mxport.ini", "1\n0\n1\n1\n0\n0\n");  // scale 0
    SGoldenScene scene;
    // The exporter looks for its settings in the host's config folder, so the damaged file has to
    // be there before the export starts.
    scene.host.configDir = folder.file("config");
    K3mExporter exporter;
    const SExportRun run = exportScene(exporter, scene.host, folder);
    EXPECT_EQ(run.result, 1);
    // Equality with the stored file shows that the export went on with the default settings after
    // the warning.
    EXPECT_EQ(run.text, readAll(kModellerDataDir + "golden.k3m"));
    EXPECT_EQ(scene.host.messages,
              std::vector<std::string>{folder.file("config") +
                                       "/k3mxport.ini is damaged (scale factor 0 outside 1e-06 to 99999); the "
                                       "default settings are used."});
}

// Checks that both model readers accept what the exporter writes. Texture names lose their folder
// and take a raw extension, so maps/deck.png is read as deck.raw. The part tree has to come back
// as the hull with the flap as its one child.
TEST(K3mExporter, GoldenFileReadsBackThroughTheModelReaders)
{
    const std::string text = readAll(kModellerDataDir + "golden.k3m");
    auto model = std::make_unique<ShapeModel>();
    SShapeRefusal refusal;
    ASSERT_TRUE(parseK3m("golden.k3m", text, *model, refusal)) << refusal.text;
    EXPECT_EQ(model->npoints, 7);
    EXPECT_EQ(model->npoly, 4);
    EXPECT_EQ(model->polys[0].texture, "hull.raw");
    EXPECT_EQ(model->polys[1].texture, "deck.raw");

    TempFolder folder;
    folder.write("models/golden.k3m", text);
    // The loader gets a bare file name while the file lies under models, so the current folder has
    // to be switched before the load.
    test_support::CurrentFolder inFolder(folder.path());
    std::unique_ptr<CArticModel> hull(LoadK3MModel("golden.k3m"));
    ASSERT_TRUE(hull);
    EXPECT_STREQ(hull->GetModelFileName(), "hull");
    ASSERT_EQ(hull->GetChildCount(), 1);
    EXPECT_STREQ(hull->GetChild(0)->GetModelFileName(), "flap");
}

// A mesh with one vertex and no faces is dropped as a part: its vertex isn't counted in the header
// either, and the part tree and position lists are empty. The file ends at the position list,
// without a user text section.
TEST(K3mExporter, LoneMeshWithoutFacesGivesAnEmptyModel)
{
    TempFolder folder;
    CMemoryHost host;
    host.root().addChild("lone").object = triangleMesh({{1, 2, 3}}, {});
    K3mExporter exporter;
    const SExportRun run = exportScene(exporter, host, folder, "lone.k3m");
    ASSERT_EQ(run.result, 1);
    EXPECT_EQ(run.lines.size(), 12u);
    EXPECT_EQ(run.text.size(), 400u);
    EXPECT_EQ(run.lines[3], "0,0,0,0,1,0,0");
    EXPECT_EQ(run.lines[10], "partTree 0");
    EXPECT_EQ(run.lines[11], "posOrientList 0");
}

}  // namespace
