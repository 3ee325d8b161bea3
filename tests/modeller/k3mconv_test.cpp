// k3mconv as a process: a small .MDL to K3M, read back by the shape editor's
// reader, and the option checks that stop a run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "models/shape/k3m_reader.h"
#include "models/shape/mdl_file.h"
#include "modeller/modeller_scene.h"
#include "support/run_program.h"
#include "support/temp_folder.h"

namespace {

using test_support::TempFolder;

// The trailing slash lets a bare file name be appended, as in kConvDataDir + "box.mdl".
const std::string kConvDataDir = std::string(ZAV_TEST_DATA_DIR) + "/modeller/";

// Binary mode keeps the CR LF pairs, so sizes and lines are checked on the bytes as written. A
// file that cannot be opened gives an empty string, not an error, so a missing output shows up as
// a failed comparison in the test.
std::string readConvFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// The arguments are taken by value so that --config can be added behind the test's own. It goes
// last, so an option that lacks its value would no longer stand at the end of the command line
// here.
test_support::ProgramResult k3mconv(std::vector<std::string> args, const TempFolder& folder)
{
    // The settings stay in the test's folder, never the user's.
    args.push_back("--config");
    args.push_back(folder.file("config"));
    return test_support::runProgram({PROGRAM_K3MCONV, std::move(args), folder.str(), ""});
}

TEST(K3mconv, ConvertsTheBoxModel)
{
    TempFolder folder;
    folder.write("box.mdl", readConvFile(kConvDataDir + "box.mdl"));
    const auto result = k3mconv({"box.mdl"}, folder);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err, "");
    const std::string text = readConvFile(folder.file("box.k3m"));
    const std::vector<std::string> lines = modeller_test::crlfLines(text);
    EXPECT_EQ(text.size(), 724u);
    EXPECT_EQ(lines.size(), 36u);
    ASSERT_GT(lines.size(), 12u);
    EXPECT_EQ(lines[3], "1,3,7,2,1,0,0");
    EXPECT_EQ(lines[5], "0,4,0,2,\"HULL\"");
    EXPECT_EQ(lines[6], "4,3,2,1,\"FIN\"");
    EXPECT_EQ(lines[10], "0, 0,0,0, 1,64,0, 2,64,32");
    EXPECT_EQ(lines[11], "0, 0,0,0, 2,64,32, 3,0,32");
    // The fin has no texture, so its material index is -1 and its texture coordinates are 0. Its
    // vertex numbers run on from the hull's.
    EXPECT_EQ(lines[12], "-1, 4,0,0, 5,0,0, 6,0,0");
    EXPECT_TRUE(modeller_test::hasLine(lines, "matProp 6"));
    EXPECT_TRUE(modeller_test::hasLine(lines, "0,0,1.000000"));
    // Settings are written only when asked.
    EXPECT_FALSE(std::filesystem::exists(folder.file("config/k3mxport.ini")));
}

// Both files go through the shape editor's parsers and are compared by position, as the K3M
// numbers its vertices anew: the fin's second corner is point 4 in the .MDL but vertex 5 in the
// K3M.
TEST(K3mconv, OutputReadsBackAsTheModelFanned)
{
    TempFolder folder;
    const std::string mdl = readConvFile(kConvDataDir + "box.mdl");
    folder.write("box.mdl", mdl);
    ASSERT_EQ(k3mconv({"box.mdl", "out/fanned.k3m"}, folder).exitCode, 1);  // no such folder
    const auto result = k3mconv({"box.mdl", "fanned.k3m"}, folder);
    ASSERT_EQ(result.exitCode, 0) << result.err;

    auto source = std::make_unique<ShapeModel>();
    auto read = std::make_unique<ShapeModel>();
    SShapeRefusal refusal;
    ASSERT_TRUE(parseMdl("box.mdl", mdl, *source, refusal));
    ASSERT_TRUE(parseK3m("fanned.k3m", readConvFile(folder.file("fanned.k3m")), *read, refusal)) << refusal.text;
    // The quad in two triangles (0, 1, 2) and (0, 2, 3), then the fin.
    const int fanned[3][3] = {{0, 1, 2}, {0, 2, 3}, {0, 4, 1}};
    const char* textures[3] = {"BRICK.raw", "BRICK.raw", ""};
    ASSERT_EQ(read->npoly, 3);
    for (int t = 0; t < 3; ++t) {
        const ShapePolygon& polygon = read->polys[static_cast<size_t>(t)];
        ASSERT_EQ(polygon.ncorners, 3);
        EXPECT_EQ(polygon.texture, textures[t]);
        for (int c = 0; c < 3; ++c) {
            // The two indexes come from different numberings, so each must be looked up in its own
            // model's points.
            const ShapePoint& got = read->points[static_cast<size_t>(polygon.corners[c])];
            const ShapePoint& want = source->points[static_cast<size_t>(fanned[t][c])];
            // The coordinates went through decimal text, so they are compared within a tolerance.
            EXPECT_NEAR(got.x, want.x, 1e-4);
            EXPECT_NEAR(got.y, want.y, 1e-4);
            EXPECT_NEAR(got.z, want.z, 1e-4);
        }
    }
}

TEST(K3mconv, BringsMeshtextsSceneToK3m)
{
    // meshtext's model of a small .asc scene: a box of two parts, textured
    // and flat triangles mixed, texture names differing only in case.
    TempFolder folder;
    const std::string mdl = readConvFile(std::string(ZAV_TEST_DATA_DIR) + "/tools/scene_asc.mdl");
    folder.write("scene.mdl", mdl);
    // With no output named, the K3M takes the model's name: scene.mdl gives scene.k3m in the same
    // folder.
    const auto result = k3mconv({"scene.mdl", "--rotate180"}, folder);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    auto source = std::make_unique<ShapeModel>();
    auto read = std::make_unique<ShapeModel>();
    SShapeRefusal refusal;
    ASSERT_TRUE(parseMdl("scene.mdl", mdl, *source, refusal));
    ASSERT_TRUE(parseK3m("scene.k3m", readConvFile(folder.file("scene.k3m")), *read, refusal)) << refusal.text;
    // Polygons are compared pair by pair below, so the export must keep both their number and
    // their order.
    ASSERT_EQ(read->npoly, source->npoly);
    for (int p = 0; p < read->npoly; ++p) {
        const ShapePolygon& got = read->polys[static_cast<size_t>(p)];
        const ShapePolygon& want = source->polys[static_cast<size_t>(p)];
        // Corners are matched in order too. Turning x and z together is a rotation, not a
        // mirroring, so the winding of a triangle does not change.
        for (int c = 0; c < 3; ++c) {
            const ShapePoint& a = read->points[static_cast<size_t>(got.corners[c])];
            const ShapePoint& b = source->points[static_cast<size_t>(want.corners[c])];
            // Turned half round about the vertical.
            EXPECT_NEAR(a.x, -b.x, 1e-4);
            EXPECT_NEAR(a.y, b.y, 1e-4);
            EXPECT_NEAR(a.z, -b.z, 1e-4);
        }
    }
}

TEST(K3mconv, RefusedOptionsExitWithTheirMessage)
{
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    // Each message is the whole of what the program prints to its error output. box.mdl has the
    // single frame 0, which is why 0..5 is out of range.
    const Case cases[] = {
        {{"box.mdl", "--frames", "0..5"}, "k3mconv: frames 0..5 lie outside the animation range 0..0\n"},
        {{"box.mdl", "--scale", "0"}, "k3mconv: --scale 0: Enter a number between 1e-06 and 99999.\n"},
        {{"box.mdl", "--scale", "big"}, "k3mconv: --scale big: Enter a number.\n"},
        {{"golden.k3m", "box.k3m", "--import-scale", "0"},
         "k3mconv: --import-scale 0: Enter a number between 1e-06 and 99999.\n"},
        {{"golden.k3m", "box.mdl", "--writer", "second"}, "k3mconv: --writer second takes a .MDL model\n"},
        {{"missing.mdl"}, "k3mconv: cannot read missing.mdl\n"},
    };
    for (const Case& c : cases) {
        // A new folder for each case keeps one run's files from deciding the next one's result.
        TempFolder folder;
        folder.write("box.mdl", readConvFile(kConvDataDir + "box.mdl"));
        folder.write("golden.k3m", readConvFile(kConvDataDir + "golden.k3m"));
        const auto result = k3mconv(c.args, folder);
        EXPECT_EQ(result.exitCode, 1) << c.message;
        EXPECT_EQ(result.err, c.message);
        // box.k3m is the default output for box.mdl and the named output of the --import-scale
        // case, so a refused run must not have created it.
        EXPECT_FALSE(std::filesystem::exists(folder.file("box.k3m")));
    }
}

TEST(K3mconv, SavesItsOptionsOnlyWhenAskedAndReadsThemBack)
{
    TempFolder folder;
    folder.write("box.mdl", readConvFile(kConvDataDir + "box.mdl"));
    ASSERT_EQ(k3mconv({"box.mdl", "--scale", "2", "--ignore", "FIN", "--save-options"}, folder).exitCode, 0);
    // The nine characters are 5, CR LF, 1, CR LF and FIN: 1 + 2 + 1 + 2 + 3.
    EXPECT_EQ(readConvFile(folder.file("config/k3mxport.ini")).substr(0, 9), "5\r\n1\r\nFIN");
    // No options are given this time, so the scale and the ignored part can only come from the
    // settings that the first run saved in the same folder.
    ASSERT_EQ(k3mconv({"box.mdl", "again.k3m"}, folder).exitCode, 0);
    const std::vector<std::string> lines = modeller_test::crlfLines(readConvFile(folder.file("again.k3m")));
    ASSERT_GT(lines.size(), 5u);
    // Without FIN the counts drop from 3 triangles, 7 vertices and 2 parts to 2, 4 and 1.
    EXPECT_EQ(lines[3], "1,2,4,1,1,0,0");
    EXPECT_TRUE(modeller_test::hasLine(lines, "2,2,0"));  // (1,1,0) at scale 2
}

}  // namespace
