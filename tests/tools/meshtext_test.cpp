// meshtext as a process: golden .MDL and input.lst files for a small .asc and
// .ase scene, the input and output names, the scale, and the errors that
// stop a run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/temp_folder.h"
#include "tools/peer_tools.h"

namespace {

using test_support::TempFolder;
using namespace tool_test;

// The data path ends in a slash so that file names can be appended directly. The std::string is
// built first because two bare literals cannot be joined with +.
const std::string kMeshtextDataDir = std::string(ZAV_TEST_DATA_DIR) + "/tools/";

// Runs the tool inside the scratch folder, so relative input and output names, input.lst and
// temp.mr all belong to that folder.
test_support::ProgramResult meshtext(std::vector<std::string> args, const TempFolder& folder)
{
    return run(PROGRAM_MESHTEXT, std::move(args), folder.str());
}

// Builds the closing block of a failed run. The three counts show how far reading had got: 12, 5,
// 1 means twelve points and five polygons were taken and one part was finished. A message with its
// own newline at the end gives one more blank line.
std::string errorTail(const std::string& message, int points, int polygons, int parts)
{
    return "\nERROR: " + message + "\n\nNumber of points : " + std::to_string(points) +
           "\nNumber of polygons : " + std::to_string(polygons) + "\nNumber of parts : " + std::to_string(parts) + "\n";
}

bool endsWith(const std::string& text, const std::string& end)
{
    // The size test has to come first: with a text shorter than the ending, the unsigned
    // subtraction would wrap round and compare would throw.
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Splits at newlines, keeping blank lines as empty strings so that a row index stays the file's
// line index. A final newline adds no extra row: "12\n6\n" gives two rows, not three.
std::vector<std::string> meshtextLines(const std::string& text)
{
    std::vector<std::string> result;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find('\n', start);
        // For a last line without a newline, end is npos and the count is far too large; substr
        // cuts it to what is left.
        result.push_back(text.substr(start, end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return result;
}

TEST(Meshtext, PrintsItsUsageWithFewerThanThreeArguments)
{
    TempFolder folder;
    // No arguments and two arguments are both too few; two is the largest count that still prints
    // the usage, with exit code 0.
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{{}, {"broken_a.asc", "b"}}) {
        const auto result = meshtext(args, folder);
        EXPECT_EQ(result.exitCode, 0);
        // Only the fixed prefix is compared, since the date after it changes with the build. The
        // prefix holds three newlines, so a count of four leaves one to end the date line.
        const std::string usage = "\nUsage: meshtext infile outfile scale <list>\n\nBuild date: ";
        EXPECT_EQ(result.out.substr(0, usage.size()), usage);
        EXPECT_EQ(std::count(result.out.begin(), result.out.end(), '\n'), 4);
    }
}

TEST(Meshtext, ConvertsAnAscSceneToTheGoldenModel)
{
    TempFolder folder;
    writeBytes(folder.path() / "scene.asc", readBytes(kMeshtextDataDir + "scene.asc"));
    // A file of this name that is already there has to survive the run; its content is compared
    // again below.
    writeBytes(folder.path() / "temp.mr", "the user's own file");
    // The input is given without an extension and has to be found as scene.asc. The list word is
    // in capitals here and in small letters in the .ase test, and both must produce input.lst.
    const auto result = meshtext({"scene", "HOUSE", "2", "LIST"}, folder);
    ASSERT_EQ(result.exitCode, 0) << result.out;
    EXPECT_EQ(result.out.substr(0, 44), "\nFile is of type: \".asc\"\nObject name : Box01");
    EXPECT_NE(result.out.find("Unable to find texture map for this facet!\n"), std::string::npos);
    // The warning goes to both streams; on the error stream it must be the whole content, so it
    // appears there exactly once.
    EXPECT_EQ(result.err, "Unable to find texture map for this facet!\n");
    // Texture names that differ only in case count separately, which is why BRICK.RAW and
    // brick.RAW make two of the three.
    EXPECT_TRUE(endsWith(result.out, "# Textures used : 3\nTexture : BRICK.RAW\nTexture : brick.RAW\nTexture : Roof2.RAW\n"
                                     "\n\nFile Type Processed -> ASC (3D Studio R4)\n"
                                     "\nProcess has been completed.  Have a pleasant day.\n"))
        << result.out;

    const std::string model = readBytes(folder.path() / "HOUSE.MDL");
    // The whole file is compared with the golden one; the row checks further down show which part
    // of the layout went wrong.
    EXPECT_EQ(model, readBytes(kMeshtextDataDir + "scene_asc.mdl"));
    EXPECT_EQ(readBytes(folder.path() / "input.lst"), readBytes(kMeshtextDataDir + "scene_asc.lst"));
    EXPECT_EQ(readBytes(folder.path() / "temp.mr"), "the user's own file");

    const std::vector<std::string> rows = meshtextLines(model);
    ASSERT_GE(rows.size(), 10u);
    EXPECT_EQ(rows[0], "12");
    // Row 0 holds the point count, so with 12 points the polygon count lands in row 13. Each
    // polygon then takes four rows, a header and three corners: headers stand at 14, 18, 22, 26,
    // 30 and 34.
    EXPECT_EQ(rows[13], "6");
    // Face A:0 B:1 C:2 becomes 2, 1, 0; vertex 0's v of 0.25 is 0.75 of 256.
    EXPECT_EQ(rows[14], "2,3,BRICK.RAW");
    // 0.999999 held as a float and multiplied by 256 prints as 255.999741; the exact product would
    // print as 255.999744, so a change of precision shows here.
    EXPECT_EQ(rows[15], "2,255.999741,0.000000");
    EXPECT_EQ(rows[17], "0,0.000000,192.000000");
    // The second object's faces index points 8 to 11 and have no texture.
    EXPECT_EQ(rows[30], "1,3,x");
    EXPECT_EQ(rows[31].substr(0, 3), "10,");
    // Part names come after the polygons and are written in capitals: the scene's Box01 becomes
    // BOX01.
    EXPECT_EQ(rows[39], "BOX01");
    EXPECT_EQ(rows[40], "ROOF");
}

TEST(Meshtext, ConvertsAnAseSceneToTheGoldenModel)
{
    TempFolder folder;
    writeBytes(folder.path() / "scene.ase", readBytes(kMeshtextDataDir + "scene.ase"));
    // A trailing dot on the input still leads to scene.ase, and an output name with its own
    // extension is kept as it is.
    const auto result = meshtext({"scene.", "house.mdl", "0.5", "list"}, folder);
    ASSERT_EQ(result.exitCode, 0) << result.out;
    EXPECT_EQ(result.out.substr(0, 25), "\nFile is of type: \".ase\"\n");
    EXPECT_TRUE(endsWith(result.out, "*NODE_NAME BOX01\n*NODE_NAME CHIMNEY\n"
                                     "\nMain Material #0: Brick"
                                     "\nMain Material #1: "
                                     "\n  Sub-Material #0: roof"
                                     "\n  Sub-Material #1: wall"
                                     "\n  Sub-Material #2: door"
                                     "\n\nFile Type Processed -> ASE (3D Studio Max 2)\n"
                                     "\nProcess has been completed.  Have a pleasant day.\n"))
        << result.out;
    const std::string model = readBytes(folder.path() / "house.mdl");
    EXPECT_EQ(model, readBytes(kMeshtextDataDir + "scene_ase.mdl"));
    EXPECT_EQ(readBytes(folder.path() / "input.lst"), readBytes(kMeshtextDataDir + "scene_ase.lst"));

    const std::vector<std::string> rows = meshtextLines(model);
    // Rows 0 to 37 hold the two counts, 12 points and 6 polygons of four rows each: 1 + 12 + 1 +
    // 24 = 38.
    ASSERT_GE(rows.size(), 38u);
    EXPECT_EQ(rows[13], "6");
    // Material ids 0, 1 and 2 name their sub-materials; 5 names sub-material 0.
    EXPECT_EQ(rows[14], "2,3,roof.raw");
    EXPECT_EQ(rows[18], "2,3,wall.raw");
    EXPECT_EQ(rows[22], "2,3,door.raw");
    // Id 5 lies beyond the three sub-materials. Wrapping it round would give 5 % 3 = 2, the door,
    // so this row tells a fall back to the first sub-material from a wrap.
    EXPECT_EQ(rows[26], "2,3,roof.raw");
    EXPECT_EQ(rows[30], "2,3,Brick.raw");
    // Texture vertex 0 (0.0, 0.25) ends the first face; texture vertex 2 is
    // clamped to 0.999999 and starts it.
    EXPECT_EQ(rows[15], "2,255.999741,0.000000");
    EXPECT_EQ(rows[17], "0,0.000000,192.000000");
    // Point 10 is vertex 2 of the second object, counted on from the first object's eight points.
    EXPECT_EQ(rows[31], "10,0.000000,0.000000");
}

TEST(Meshtext, FindsItsInputAndNamesItsOutput)
{
    struct Case {
        std::string input;
        std::string output;
        std::string file;
    };
    // A name without a dot gets .MDL only while it is short: the seven characters of "sub.d\\O"
    // get it, the nine of "sub.d\\OUT" do not. Backslashes turn into slashes, and SCENE.ASE has to
    // find scene.ase in spite of its case.
    const std::vector<Case> cases = {
        {"scene", "OUT", "OUT.MDL"},
        {"scene.", "out.m", "out.m"},
        {"scene.ase", "longername", "longername"},
        // Only the file name's dot counts; the length is the whole name's.
        {"SCENE.ASE", "sub.d\\O", "sub.d/O.MDL"},
        {"SCENE.ASE", "sub.d\\OUT", "sub.d/OUT"},
    };
    for (const Case& c : cases) {
        TempFolder folder;
        writeBytes(folder.path() / "scene.ase", readBytes(kMeshtextDataDir + "scene.ase"));
        // The dot in the folder's name is deliberate: a search for a dot over the whole path would
        // take it for an extension and leave out .MDL.
        std::filesystem::create_directory(folder.path() / "sub.d");
        const auto result = meshtext({c.input, c.output, "1"}, folder);
        EXPECT_EQ(result.exitCode, 0) << c.input << result.out;
        EXPECT_TRUE(std::filesystem::exists(folder.path() / c.file)) << c.file;
        // Without the fourth argument no list file may appear.
        EXPECT_FALSE(std::filesystem::exists(folder.path() / "input.lst"));
    }
}

TEST(Meshtext, StopsBeforeWritingAnythingWithoutAPositiveScale)
{
    for (const char* scale : {"0", "-2", "big"}) {
        TempFolder folder;
        writeBytes(folder.path() / "scene.asc", readBytes(kMeshtextDataDir + "scene.asc"));
        const auto result = meshtext({"scene", "OUT", scale, "list"}, folder);
        EXPECT_EQ(result.exitCode, 1);
        // The error must be the entire output, so the scale is refused before the file type is
        // even announced.
        EXPECT_EQ(result.out, errorTail("Use a positive scale, please", 0, 0, 0));
        // The input must be the only file left, although the list was asked for too.
        EXPECT_EQ(folderNames(folder.path()), std::vector<std::string>{"scene.asc"});
    }
}

TEST(Meshtext, StopsOnInputItCannotRead)
{
    const std::string asc = readBytes(kMeshtextDataDir + "scene.asc");
    const std::string ase = readBytes(kMeshtextDataDir + "scene.ase");
    // Swaps the first occurrence only. The check matters because a text that is no longer in the
    // scene would otherwise leave it intact, and the case would test a good file.
    auto replaced = [](std::string text, const std::string& from, const std::string& to) {
        const size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return at == std::string::npos ? text : text.replace(at, from.size(), to);
    };
    struct Case {
        std::string name;
        std::string content;
        std::string message;
        int points, polygons, parts;
    };
    // The counts include the objects already read. The first object has points 0 to 7, so a face
    // naming 8 or 9 is refused. 8 + 19992 points and 4 + 19996 polygons both reach 20000, which is
    // already too many. The .txt case holds a valid scene, so the extension alone decides the
    // type. Material 2 is the first one missing from a list of two that starts at 0.
    const std::vector<Case> cases = {
        {"none.asc", "", "Unable to open input, file may not exist.", 0, 0, 0},
        {"scene_export.txt", asc, "Encountered undefined file type, check code.\n", 0, 0, 0},
        {"broken_a.asc", replaced(asc, "A:6 B:7 C:4", "A:6 B:8 C:4"), "Face 3 names a vertex the object does not have!", 8, 3, 0},
        {"broken_a.asc", replaced(asc, "Vertex list:\nVertex 0:  X:0.0     Y:0.0     Z:3.0", "Vertex"),
         "This should have been vertex list!", 8, 4, 1},
        {"broken_a.asc", replaced(asc, "Face list:\nFace 0:    A:0 B:1 C:2 AB:1 BC:1 CA:1", "Faces:"),
         "This was supposed to be face list:", 12, 4, 1},
        {"broken_a.asc", asc.substr(0, asc.find("Face 1:    A:1")), "Premature EOF!", 12, 5, 1},
        {"broken_a.asc", replaced(asc, "Vertices: 4", "Vertices: 19992"),
         "Too many vetices encountered. Increase the # of MAX_VERTICES supported and recompile the file.", 8, 4, 1},
        {"broken_a.asc", replaced(asc, "Vertex 2:  X:4.0     Y:2.0", "Vertex 2:  X:4.0     Y:two"), "Unable to read vertex 2!",
         2, 0, 0},
        {"broken_a.ase", replaced(ase, "*MATERIAL_COUNT 2", "*MATERIAL_COUNT 200"),
         "Too many textures encountered. Increase the # of MAX_TEXTURES supported and recompile the file.", 0, 0, 0},
        {"broken_a.ase", replaced(ase, "*NUMSUBMTLS 3", "*NUMSUBMTLS 200"),
         "Too many sub-materials encountered. Increase the # of MAX_SUB_MATERIALS supported and recompile the file.", 0, 0, 0},
        {"broken_a.ase", replaced(ase, "\"Multi/Sub-Object\"", "\"Raytrace\""), "Need to write support for this material type: Raytrace",
         0, 0, 0},
        {"broken_a.ase", replaced(ase, "\"Wall\"\n\t\t\t*MATERIAL_CLASS \"Standard\"", "\"Wall\"\n\t\t\t*MATERIAL_CLASS \"Blend\""),
         "Need to write support for this material type: Blend", 0, 0, 0},
        {"broken_a.ase", replaced(ase, "B:    7 C:    4", "B:    7 C:    9"),
         "Face 3 names a vertex the object does not have!", 8, 3, 0},
        {"broken_a.ase", replaced(ase, "*MESH_TFACE 3\t2\t3\t0", "*MESH_TFACE 3\t2\t4\t0"),
         "Texture face 3 names a texture vertex the object does not have!", 8, 4, 0},
        {"broken_a.ase", replaced(ase, "*MESH_NUMTVFACES 4", "*MESH_NUMTVFACES 5"), "Premature EOF: Unable to find *MESH_TFACE.", 8,
         4, 0},
        {"broken_a.ase", replaced(ase, "*MATERIAL_REF 0", "*MATERIAL_REF 2"), "Material 2 is not in the material list!", 12, 6, 1},
        {"broken_a.ase", replaced(ase, "*MATERIAL_REF 0", ""), "Premature EOF: Unable to find *MATERIAL_REF or *WIREFRAME_COLOR.",
         12, 6, 1},
        {"broken_a.ase", replaced(ase, "*MESH_NUMFACES 2", "*MESH_NUMFACES 19996"),
         "Too many polygons encountered. Increase the # of MAX_POLYGONS supported and recompile the file.", 8, 4, 1},
        {"broken_a.ase", replaced(ase, "*MESH_NUMTVERTEX 4", "*MESH_NUMTVERTEX 20001"),
         "Too many textured vertices encountered. Increase the # of MAX_TEXTURED_VERTICES supported and recompile the file.",
         8, 4, 0},
    };
    for (const Case& c : cases) {
        TempFolder folder;
        // Empty content means the file is not created at all, which is how the missing input is
        // tested.
        if (!c.content.empty()) writeBytes(folder.path() / c.name, c.content);
        const auto result = meshtext({c.name, "OUT", "1"}, folder);
        EXPECT_EQ(result.exitCode, 1) << c.message;
        // Only the end is compared, because progress lines may come before the error.
        EXPECT_TRUE(endsWith(result.out, errorTail(c.message, c.points, c.polygons, c.parts))) << result.out;
        EXPECT_FALSE(std::filesystem::exists(folder.path() / "OUT.MDL"));
    }
}

TEST(Meshtext, TakesWireframeObjectsWithoutAMaterial)
{
    TempFolder folder;
    std::string ase = readBytes(kMeshtextDataDir + "scene.ase");
    // 15 is the length of "*MATERIAL_REF 0". Its first occurrence belongs to the second object,
    // whose two faces have their headers in rows 30 and 34.
    ase.replace(ase.find("*MATERIAL_REF 0"), 15, "*WIREFRAME_COLOR 0.1 0.2 0.3");
    writeBytes(folder.path() / "wire.ase", ase);
    const auto result = meshtext({"wire", "OUT", "1"}, folder);
    ASSERT_EQ(result.exitCode, 0) << result.out;
    const std::vector<std::string> rows = meshtextLines(readBytes(folder.path() / "OUT.MDL"));
    ASSERT_GE(rows.size(), 35u);
    // A wireframe colour stands in for a material, and such faces get the same "1,3,x" header as
    // untextured faces from an .asc scene.
    EXPECT_EQ(rows[30], "1,3,x");
    EXPECT_EQ(rows[34], "1,3,x");
}

}  // namespace
