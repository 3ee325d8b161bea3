// k3mconv as a process on imported files: K3M again, LC and POS to K3M, and
// K3M and POS to .MDL as the shape tools read it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "models/shape/k3m_reader.h"
#include "models/shape/mdl_file.h"
#include "models/shape/shape_model.h"
#include "modeller/k3mconv_process.h"
#include "support/run_program.h"
#include "support/temp_folder.h"

namespace {

using test_support::TempFolder;

// Ends in a slash because the tests append bare file names to it.
const std::string kImportConvDir = std::string(ZAV_TEST_DATA_DIR) + "/modeller/";

// Reads in binary, so CR LF line ends reach the comparisons unchanged. A file that cannot be
// opened gives an empty string instead of an error, which the caller's checks on the text then
// have to show.
std::string readImportConvFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// The arguments come by value so that the config option can be added at their end. Runs that share
// one scratch folder also share its config folder, so a later run sees what an earlier one saved
// there.
test_support::ProgramResult runImportConv(std::vector<std::string> args, const TempFolder& folder)
{
    args.push_back("--config");
    args.push_back(folder.file("config"));
    return test_support::runProgram({PROGRAM_K3MCONV, std::move(args), folder.str(), ""});
}

// Fields split at commas and blanks; numbers compared within 1e-5.
void expectSameFields(const std::string& got, const std::string& want)
{
    // Empty fields are dropped, so a comma followed by a blank splits only once: "0.5,0, -0" gives
    // 0.5, 0 and -0. The comma added to the line closes its last field, which would otherwise be
    // lost.
    auto fields = [](const std::string& line) {
        std::vector<std::string> out;
        std::string field;
        for (char c : line + ",") {
            if (c == ',' || c == ' ') {
                if (!field.empty()) out.push_back(field);
                field.clear();
            } else {
                field += c;
            }
        }
        return out;
    };
    const auto a = fields(got), b = fields(want);
    // A different number of fields ends this helper before b is indexed past its end. The
    // assertion returns from the helper alone, so the calling test carries on with its next line.
    ASSERT_EQ(a.size(), b.size()) << got << " | " << want;
    for (size_t i = 0; i < a.size(); ++i) {
        char* endA = nullptr;
        char* endB = nullptr;
        const double x = std::strtod(a[i].c_str(), &endA), y = std::strtod(b[i].c_str(), &endB);
        // Two fields count as numbers only when strtod reads both to their last character: 1
        // matches 1.000000, and 0 matches -0. A quoted name stops strtod at its first character,
        // so names are compared as exact text.
        if (*endA == '\0' && *endB == '\0' && endA != a[i].c_str() && endB != b[i].c_str())
            EXPECT_NEAR(x, y, 1e-5) << got << " | " << want;
        else
            EXPECT_EQ(a[i], b[i]) << got << " | " << want;
    }
}

TEST(K3mconvImport, GoldenAgain)
{
    TempFolder folder;
    folder.write("golden.k3m", readImportConvFile(kImportConvDir + "golden.k3m"));
    const auto result = runImportConv({"golden.k3m", "out.k3m"}, folder);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const auto got = k3mconv_test::textLines(readImportConvFile(folder.file("out.k3m")));
    const auto want = k3mconv_test::textLines(readImportConvFile(kImportConvDir + "golden.k3m"));
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
        // The importer does not read the material properties.
        if (want[i] == "0.25,0.5,1.000000" || want[i] == "0,0,0.500000") {
            // Both of these source lines must come back as this one default. It is compared as
            // text, without the tolerance the other lines get.
            EXPECT_EQ(got[i], "0,0,1.000000");
            continue;
        }
        expectSameFields(got[i], want[i]);
    }
}

TEST(K3mconvImport, LcToK3m)
{
    TempFolder folder;
    folder.write("lamp_cam.lc", readImportConvFile(kImportConvDir + "lamp_cam.lc"));
    const auto result = runImportConv({"lamp_cam.lc", "out.k3m"}, folder);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const auto lines = k3mconv_test::textLines(readImportConvFile(folder.file("out.k3m")));
    ASSERT_GT(lines.size(), 12u);
    // In order: textures, triangles, vertices, parts, frames, lights, cameras. The file brings no
    // geometry, so only one frame, two lights and one camera are counted.
    EXPECT_EQ(lines[3], "0,0,0,0,1,2,1");
    bool lamp = false, spot = false;
    for (const std::string& line : lines) {
        lamp = lamp || line == "\"lamp\", 1, 2,10,3, 255,51,0, -1,-1";
        // Found by its name alone and then compared as numbers: a value printed as 1.570796 is
        // 0.000004 away from 1.5708 and passes, where a match of the whole text would fail.
        if (line.rfind("\"spot\"", 0) == 0) {
            spot = true;
            expectSameFields(line, "\"spot\", 0, 0,8,0, 255,255,255, 1.5708,0,-0");
        }
    }
    // The loop checks only lines it finds, so without the two flags a K3M that had lost a light
    // would pass.
    EXPECT_TRUE(lamp);
    EXPECT_TRUE(spot);
}

TEST(K3mconvImport, PosToK3mAndMdl)
{
    TempFolder folder;
    folder.write("wedge.pos", readImportConvFile(kImportConvDir + "wedge.pos"));
    auto result = runImportConv({"wedge.pos", "out.k3m"}, folder);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const auto lines = k3mconv_test::textLines(readImportConvFile(folder.file("out.k3m")));
    ASSERT_GT(lines.size(), 14u);
    EXPECT_EQ(lines[3], "1,1,3,1,1,0,0");
    // First vertex, number of vertices, first triangle, number of triangles, then the name: this
    // part owns vertices 0 to 2 and triangle 0.
    EXPECT_EQ(lines[5], "0,3,0,1,\"wedge\"");
    bool triangle = false, orient = false;
    // Stops one short of the last line because the orientation values are read from the line after
    // their heading.
    for (size_t i = 0; i + 1 < lines.size(); ++i) {
        // The texture's number, then vertex, u and v for each corner: vertex 1 lies at 128,0 and
        // vertex 2 at 0,128. The .MDL half of the test expects the same coordinates.
        triangle = triangle || lines[i] == "0, 0,0,0, 1,128,0, 2,0,128";
        if (lines[i] == "posOrientList 1") {
            orient = true;
            expectSameFields(lines[i + 1], "0.5,0,0.5, -0,0,0");
        }
    }
    EXPECT_TRUE(triangle);
    EXPECT_TRUE(orient);

    result = runImportConv({"wedge.pos", "out.mdl"}, folder);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    auto model = std::make_unique<ShapeModel>();
    SShapeRefusal refusal;
    ASSERT_TRUE(parseMdl("out.mdl", readImportConvFile(folder.file("out.mdl")), *model, refusal)) << refusal.text;
    ASSERT_EQ(model->npoints, 3);
    ASSERT_EQ(model->npoly, 1);
    const ShapePolygon& polygon = model->polys[0];
    EXPECT_EQ(polygon.kind, kShapeTextured);
    EXPECT_EQ(polygon.texture, "wood.raw");
    const float u[3] = {0, 128, 0}, v[3] = {0, 0, 128};
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(polygon.corners[c], c);
        EXPECT_FLOAT_EQ(polygon.u[c], u[c]);
        EXPECT_FLOAT_EQ(polygon.v[c], v[c]);
    }
    EXPECT_EQ(model->partNames[0], "wedge");
}

// The .MDL at the end is held against the K3M it was made from, not against the first box.mdl, so
// the comparison covers the second conversion. Both files go through the shape readers, which
// hides differences in layout between the formats.
TEST(K3mconvImport, BoxThroughK3mToMdl)
{
    TempFolder folder;
    folder.write("box.mdl", readImportConvFile(kImportConvDir + "box.mdl"));
    auto result = runImportConv({"box.mdl", "box.k3m"}, folder);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    result = runImportConv({"box.k3m", "back.mdl"}, folder);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    auto fromK3m = std::make_unique<ShapeModel>();
    auto fromMdl = std::make_unique<ShapeModel>();
    SShapeRefusal refusal;
    ASSERT_TRUE(parseK3m("box.k3m", readImportConvFile(folder.file("box.k3m")), *fromK3m, refusal));
    ASSERT_TRUE(parseMdl("back.mdl", readImportConvFile(folder.file("back.mdl")), *fromMdl, refusal)) << refusal.text;
    // Equal counts keep the loops below within both models. Polygons and parts are then compared
    // by position, so their order has to survive as well.
    ASSERT_EQ(fromMdl->npoly, fromK3m->npoly);
    ASSERT_EQ(fromMdl->nparts, fromK3m->nparts);
    for (int p = 0; p < fromK3m->nparts; ++p)
        EXPECT_EQ(fromMdl->partNames[static_cast<size_t>(p)], fromK3m->partNames[static_cast<size_t>(p)]);
    for (int i = 0; i < fromK3m->npoly; ++i) {
        const ShapePolygon& a = fromMdl->polys[static_cast<size_t>(i)];
        const ShapePolygon& b = fromK3m->polys[static_cast<size_t>(i)];
        EXPECT_EQ(a.texture, b.texture);
        EXPECT_EQ(a.part, b.part);
        for (int c = 0; c < 3; ++c) {
            // Corners are followed to their points instead of comparing point numbers, so the two
            // files may number or share their points differently as long as each corner lies in
            // the same place.
            const ShapePoint& pa = fromMdl->points[static_cast<size_t>(a.corners[c])];
            const ShapePoint& pb = fromK3m->points[static_cast<size_t>(b.corners[c])];
            EXPECT_NEAR(pa.x, pb.x, 1e-4);
            EXPECT_NEAR(pa.y, pb.y, 1e-4);
            EXPECT_NEAR(pa.z, pb.z, 1e-4);
            EXPECT_FLOAT_EQ(a.u[c], b.u[c]);
            EXPECT_FLOAT_EQ(a.v[c], b.v[c]);
        }
    }
}

TEST(K3mconvImport, MdlNotesLightsAndCamerasAndOptionsPersistOnlyWhenAsked)
{
    TempFolder folder;
    folder.write("golden.k3m", readImportConvFile(kImportConvDir + "golden.k3m"));
    auto result = runImportConv({"golden.k3m", "out.mdl"}, folder);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // Lights and cameras are left out with a note on the error stream, but the run still succeeds
    // and prints nothing on standard output.
    EXPECT_NE(result.err.find("1 lights and 1 cameras"), std::string::npos) << result.err;
    EXPECT_EQ(result.out, "");
    EXPECT_FALSE(std::filesystem::exists(folder.file("config/k3mmport.ini")));

    result = runImportConv({"golden.k3m", "lights.k3m", "--no-geometry", "--import-scale", "2", "--save-options"},
                           folder);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const auto lines = k3mconv_test::textLines(readImportConvFile(folder.file("lights.k3m")));
    ASSERT_GT(lines.size(), 3u);
    EXPECT_EQ(lines[3], "0,0,0,0,1,1,1");
    // The whole file is compared byte for byte, so a change in the order of the settings or in the
    // CR LF line ends shows here.
    EXPECT_EQ(readImportConvFile(folder.file("config/k3mmport.ini")), "2\r\n1\r\n1\r\n1\r\n2\r\n0\r\n0\r\n");

    // A scale of 0 is refused with exit code 1. The options saved by the run above are still in
    // the config folder at this point.
    result = runImportConv({"golden.k3m", "bad.k3m", "--import-scale", "0"}, folder);
    EXPECT_EQ(result.exitCode, 1);
}

}  // namespace
