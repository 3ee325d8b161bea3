// k3mconv as a process keeps what the user's files hold: parts of one name,
// names and values a .MDL cannot hold as they are (changed with a warning),
// texture names relative to the K3M, and options a user can take back.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "models/shape/mdl_file.h"
#include "models/shape/shape_model.h"
#include "modeller/frontend/mdl_scene.h"
#include "modeller/k3mconv_process.h"

namespace {

using namespace k3mconv_test;

// The K3M's header counts: textures, triangles, vertices, parts, frames,
// lights, cameras.
std::string namesCounts(const std::string& k3m)
{
    const std::vector<std::string> lines = textLines(k3m);
    // The counts are the fourth line, after the version heading, the version and the counts
    // heading. A shorter text gives an empty string, which fails the caller's comparison instead
    // of reading past the end.
    return lines.size() > 3 ? lines[3] : std::string();
}

// The name given to the parser is the same whatever file the text came from. EXPECT is used
// because ASSERT cannot return from a function with a result, so after a refusal the caller still
// gets a model, never null, and should check its counts before it indexes into it.
std::unique_ptr<ShapeModel> namesReadMdl(const std::string& text)
{
    auto model = std::make_unique<ShapeModel>();
    SShapeRefusal refusal;
    EXPECT_TRUE(parseMdl("back.mdl", text, *model, refusal)) << refusal.text;
    return model;
}

// A part has to keep its own line and ranges even when another part or a light carries its name.
// If equal names were joined, the part count would fall to 1 or the ranges would change.
TEST(K3mconvNames, PartsOfOneNameAllStay)
{
    const std::string golden = dataFile("golden.k3m");
    struct Case {
        const char* what;
        std::string k3m;
        std::vector<std::string> partLines;
    };
    // Each edit replaces only the first match, so renaming both parts takes two nested calls. The
    // quotes in the search text keep it from matching inside a longer name.
    const Case cases[] = {
        {"two parts named wheel", edited(edited(golden, "\"hull\"", "\"wheel\""), "\"flap\"", "\"wheel\""),
         {"0,4,0,3,\"wheel\"", "4,3,3,1,\"wheel\""}},
        {"a light named like a part", edited(golden, "\"lamp\"", "\"flap\""),
         {"0,4,0,3,\"hull\"", "4,3,3,1,\"flap\""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        folder.write("in.k3m", c.k3m);
        const ProgramResult again = k3mconv({"in.k3m", "again.k3m"}, folder);
        ASSERT_EQ(again.exitCode, 0) << again.err;
        // K3M output may repeat a name, so no warning is expected here, unlike for .MDL.
        EXPECT_EQ(again.err, "");
        const std::string text = folder.read("again.k3m");
        // The two parts add up to these totals: 4 + 3 vertices make 7, and 3 + 1 triangles make 4.
        EXPECT_EQ(namesCounts(text), "2,4,7,2,1,1,1");
        const std::vector<std::string> lines = textLines(text);
        ASSERT_GT(lines.size(), 6u);
        EXPECT_EQ(std::vector<std::string>(lines.begin() + 5, lines.begin() + 7), c.partLines);
    }
}

TEST(K3mconvNames, PartsOfOneNameThroughMdlAndBack)
{
    TempFolder folder;
    folder.write("in.k3m", edited(edited(dataFile("golden.k3m"), "\"hull\"", "\"wheel\""), "\"flap\"", "\"wheel\""));
    const ProgramResult toMdl = k3mconv({"in.k3m", "wheels.mdl"}, folder);
    ASSERT_EQ(toMdl.exitCode, 0) << toMdl.err;
    // The whole error text is compared, so any further warning fails the test. The first part
    // keeps its name and only the second is changed.
    EXPECT_EQ(toMdl.err,
              "k3mconv: warning: part \"wheel\" is written as \"wheel_2\": a .MDL part name is one word of at most "
              "19 characters, each its own\n"
              "k3mconv: 1 lights and 1 cameras left out: .MDL holds neither\n");
    const std::unique_ptr<ShapeModel> model = namesReadMdl(folder.read("wheels.mdl"));
    ASSERT_EQ(model->nparts, 2);
    EXPECT_EQ(model->partNames[0], "wheel");
    EXPECT_EQ(model->partNames[1], "wheel_2");
    const ProgramResult back = k3mconv({"wheels.mdl", "back.k3m"}, folder);
    ASSERT_EQ(back.exitCode, 0) << back.err;
    // All 7 vertices and both parts return, while the light and the camera were lost on the way
    // through .MDL and now count 0.
    EXPECT_EQ(namesCounts(folder.read("back.k3m")), "2,4,7,2,1,0,0");
}

TEST(K3mconvNames, MdlNamesAndValuesTheReaderKeeps)
{
    // Three parts: a name of two words, two long names alike in their first
    // 19 characters; one texture coordinate far beyond the texture.
    const std::string k3m =
        "// version\r\n103\r\n// counts\r\n1,3,9,3,1,0,0\r\n// partList\r\n"
        "0,3,0,1,\"body, main\"\r\n3,3,1,1,\"left_wing_outer_panel_A\"\r\n6,3,2,1,\"left_wing_outer_panel_B\"\r\n"
        "// texture list: name\r\nskin,old.tga\r\n// triList\r\n"
        "0, 0,0,0, 1,256,0, 2,0,1.2e+06\r\n-1, 3,0,0, 4,0,0, 5,0,0\r\n-1, 6,0,0, 7,0,0, 8,0,0\r\n"
        "// vertList: x,y,z\r\n0,0,0\r\n1,0,0\r\n0,1,0\r\n2,0,0\r\n3,0,0\r\n2,1,0\r\n4,0,0\r\n5,0,0\r\n4,1,0\r\n"
        "// lightList\r\n// cameraList\r\n";
    TempFolder folder;
    folder.write("in.k3m", k3m);
    const ProgramResult result = k3mconv({"in.k3m", "out.mdl"}, folder);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // The third name shows the limit of 19 characters at work: its first 19 are already taken by
    // the second part, so it is cut to 17 and "_2" fills the last two places. The texture warning
    // quotes the name with .raw already in place of .tga. Only 1.2e+06 counts as outside the
    // texture, since the 256 in the same triangle is still within range.
    const char* warnings[] = {
        "part \"body, main\" is written as \"body,_main\"",
        "part \"left_wing_outer_panel_A\" is written as \"left_wing_outer_pan\"",
        "part \"left_wing_outer_panel_B\" is written as \"left_wing_outer_p_2\"",
        "texture \"skin,old.raw\" is written as \"skin_old.raw\"",
        "part \"body, main\": 1 texture coordinates outside 0 to 256 (the first 1.2e+06)",
    };
    // Each warning must appear on exactly one line. Together with the total of five lines below,
    // this rules out repeats and extra messages.
    for (const char* warning : warnings) EXPECT_EQ(linesWith(result.err, warning), 1) << warning << "\n" << result.err;
    EXPECT_EQ(textLines(result.err).size(), 5u) << result.err;
    const std::unique_ptr<ShapeModel> model = namesReadMdl(folder.read("out.mdl"));
    ASSERT_EQ(model->nparts, 3);
    EXPECT_EQ(model->partNames[0], "body,_main");
    EXPECT_EQ(model->partNames[1], "left_wing_outer_pan");
    EXPECT_EQ(model->partNames[2], "left_wing_outer_p_2");
    ASSERT_EQ(model->npoly, 3);
    EXPECT_EQ(model->polys[0].texture, "skin_old.raw");
    // The third corner's 1.2e+06 is brought down to just below 256 instead of being written as it
    // was.
    EXPECT_FLOAT_EQ(model->polys[0].v[2], 255.99974f);
}

// Calls the naming function directly, so each rule can be checked without running the program.
TEST(MdlPartNames, OneWordNineteenCharactersEachItsOwn)
{
    struct Case {
        std::vector<std::string> names, fitted;
    };
    // Names are compared without regard to case, so "Wheel" clashes with "wheel"; "_2" is taken by
    // then and it becomes "Wheel_3". A blank and a tab each turn into an underscore. In the last
    // case the second "x" skips "x_2", which is a name of its own, and gets "x_3". The long names
    // are cut to 19 characters, or to 17 plus the suffix when the cut name is taken.
    const Case cases[] = {
        {{"HULL", "FIN"}, {"HULL", "FIN"}},
        {{"wheel", "wheel", "Wheel"}, {"wheel", "wheel_2", "Wheel_3"}},
        {{"a b\tc"}, {"a_b_c"}},
        {{"abcdefghijklmnopqrstuvwxyz", "abcdefghijklmnopqrs"}, {"abcdefghijklmnopqrs", "abcdefghijklmnopq_2"}},
        {{"x", "x_2", "x"}, {"x", "x_2", "x_3"}},
    };
    for (const Case& c : cases) EXPECT_EQ(modeller::FitMdlPartNames(c.names), c.fitted) << c.names[0];
}

TEST(K3mconvNames, RelativeTextureNamesCountFromTheK3msFolder)
{
    TempFolder folder;
    // The model lies in sub while the program gets its path from the folder above, so a texture
    // looked up from the wrong folder would not be found. The edit makes both textures TGA files,
    // which the test can build itself.
    folder.write("sub/model.k3m", edited(dataFile("golden.k3m"), "maps/deck.png", "maps/deck.tga"));
    folder.write("sub/maps/hull.tga", targa24(1, 1, "abc"));
    folder.write("sub/maps/deck.tga", targa24(1, 1, "abc"));
    const ProgramResult result = k3mconv({"sub/model.k3m", "out.k3m", "--textures", "same"}, folder);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err, "");
    // With "same" the copies land beside out.k3m, not beside the source model, and hold the same
    // bytes as the originals.
    EXPECT_EQ(folder.read("hull.tga"), targa24(1, 1, "abc"));
    EXPECT_EQ(folder.read("deck.tga"), targa24(1, 1, "abc"));
}

// Texture copies whose names differ in letter case alone would be one file
// where case does not count, and a twin of an older copy where it does.
TEST(K3mconvNames, CopyNamesAreUniqueWithoutRegardToCase)
{
    struct Case {
        const char* what;
        std::vector<std::string> textures;       // the model's names, each a 1 x 1 picture of its own colour
        std::vector<std::string> before;         // in out/ before the run
        std::vector<std::string> copies;         // in out/ after it, the K3M's texture list in order
    };
    // In the first case the second copy gets "_2" because only letter case tells the names apart.
    // In the second the older file's spelling is kept and its name used again, so no twin appears
    // beside it.
    const Case cases[] = {
        {"two sources of one name in two cases", {"a/Wall.tga", "b/WALL.tga"}, {}, {"Wall.tga", "WALL_2.tga"}},
        {"an older copy in another case", {"a/brick.tga"}, {"BRICK.TGA"}, {"BRICK.TGA"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        // The .MDL is built as the number of points, the points, the number of polygons, then each
        // polygon with its texture and its corners, and last the parts.
        std::string model = "3\n0,0,0\n1,0,0\n0,1,0\n" + std::to_string(c.textures.size()) + "\n";
        for (size_t i = 0; i < c.textures.size(); ++i) {
            model += "2,3," + c.textures[i] + "\n0,0,0\n1,255,0\n2,0,255\n";
            // Each picture is filled with its own letter, "aaa" for the first and "bbb" for the
            // second, so copies written under each other's names would be noticed.
            folder.write(c.textures[i], targa24(1, 1, std::string(3, static_cast<char>('a' + i))));
        }
        model += "1\nbody\n";
        for (size_t i = 0; i < c.textures.size(); ++i) model += "0\n";  // each polygon's part
        folder.write("model.mdl", model);
        std::filesystem::create_directories(folder.file("out"));
        for (const std::string& name : c.before) folder.write("out/" + name, "an older copy");
        const ProgramResult result = k3mconv({"model.mdl", "out.k3m", "--textures", "out"}, folder);
        ASSERT_EQ(result.exitCode, 0) << result.err;
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder.file("out")))
            names.push_back(entry.path().filename());
        // A directory is listed in no fixed order, so both sides are sorted. The expected names
        // are sorted in a copy because the loop below needs them in texture list order.
        std::sort(names.begin(), names.end());
        std::vector<std::string> expected = c.copies;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(names, expected);
        const std::vector<std::string> lines = textLines(folder.read("out.k3m"));
        for (size_t i = 0; i < c.copies.size(); ++i) {
            ASSERT_GT(lines.size(), 8 + i);
            EXPECT_EQ(lines[7 + i], folder.file("out/" + c.copies[i]));
            // In the case with an older copy this also proves that its text was replaced by the
            // new picture.
            EXPECT_EQ(folder.read("out/" + c.copies[i]), targa24(1, 1, std::string(3, static_cast<char>('a' + i))));
        }
    }
}

// --help names every option the parser takes.
TEST(K3mconvOptions, HelpListsEveryOption)
{
    TempFolder folder;
    const ProgramResult help = k3mconv({"--help"}, folder);
    ASSERT_EQ(help.exitCode, 0) << help.err;
    // "--[no-]x" shows --x and --no-x.
    std::string text = help.out;
    // Cutting out the five characters of "[no-]" turns "--[no-]x" into "--x", so the search below
    // finds the plain form. Each pass removes one marker, so the loop ends.
    for (size_t at = text.find("[no-]"); at != std::string::npos; at = text.find("[no-]")) text.erase(at, 5);
    // The blank added to each name keeps a longer option from standing in for a shorter one:
    // "--scale-textures" does not count as "--scale".
    for (const char* option :
         {"--ignore", "--no-ignore", "--ignore-hidden", "--frames", "--scale", "--lights", "--cameras", "--rotate180",
          "--textures", "--no-textures", "--scale-textures", "--palquant", "--palquant-program", "--art", "--writer",
          "--geometry", "--omni", "--spots", "--import-cameras", "--import-scale", "--import-rotate180", "--config",
          "--save-options", "--defaults", "--help", "--version"})
        EXPECT_NE(text.find(std::string(option) + " "), std::string::npos) << option;
    // Each "--[no-]x" the help shows is taken both ways.
    for (const char* option : {"--no-ignore-hidden", "--no-cameras", "--no-scale-textures", "--no-palquant",
                               "--no-geometry", "--no-omni", "--no-spots", "--no-import-cameras",
                               "--no-import-rotate180"}) {
        folder.write("box.mdl", dataFile("box.mdl"));
        EXPECT_EQ(k3mconv({"box.mdl", option}, folder).exitCode, 0) << option;
    }
}

// The second modeller's exporter from k3mconv: the model and its textures
// written by that writer, its choices kept whole in vrkplugs.ini.
TEST(K3mconvOptions, TheSecondWriterRunsFromK3mconv)
{
    TempFolder folder;
    folder.write("model.mdl", "3\n0,0,0\n3.281,0,0\n0,3.281,0\n1\n2,3,wood.tga\n0,0,0\n1,128,0\n2,0,64\n1\nbody\n0\n");
    folder.write("ART/wood.tga", targa24(1, 1, "abc"));
    // The settings file starts with text that is not in its format, so the checks at the end show
    // that the run replaced it whole.
    folder.write("config/vrkplugs.ini", "an older file");
    const ProgramResult result = k3mconv({"model.mdl", "out/model.k3m", "--writer", "second", "--textures", "same"},
                                         folder);
    // The same command runs twice. The first time the out folder does not exist, and the writer
    // must fail and name the file instead of making the folder.
    ASSERT_EQ(result.exitCode, 1) << "the output folder is missing";
    EXPECT_EQ(result.err, "k3mconv: Can't create " + folder.file("out/model.k3m") + "\n");
    std::filesystem::create_directories(folder.file("out"));
    const ProgramResult second = k3mconv({"model.mdl", "out/model.k3m", "--writer", "second", "--textures", "same"},
                                         folder);
    ASSERT_EQ(second.exitCode, 0) << second.err;
    EXPECT_EQ(second.out, "k3mconv: Exported to " + folder.file("out/model.k3m") + " OK\n");
    const std::vector<std::string> lines = textLines(folder.read("out/model.k3m"));
    ASSERT_GT(lines.size(), 14u);
    EXPECT_EQ(lines[1], "103");
    EXPECT_EQ(lines[3], "1,1,3,1,1,0,0");
    EXPECT_EQ(lines[5], "0,3,0,1,\"body\"");
    // The K3M points to the picture where it was found, in ART, although the model gives only its
    // bare name. The copy made for "same" is checked separately, beside the K3M.
    EXPECT_EQ(lines[7], folder.file("ART/wood.tga"));
    EXPECT_EQ(lines[9], "0, 0,0,0, 1,128,0, 2,0,64");
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 11, lines.begin() + 14),
              (std::vector<std::string>{"0,0,0", "3.281,0,0", "0,3.281,0"}));
    EXPECT_EQ(folder.read("out/wood.tga"), targa24(1, 1, "abc"));
    const std::vector<std::string> settings = textLines(folder.read("config/vrkplugs.ini"));
    // The settings are written although --save-options was not given. The exact length also guards
    // the two indexes below.
    ASSERT_EQ(settings.size(), 12u);
    EXPECT_EQ(settings[3], folder.file("out/model.k3m"));
    EXPECT_EQ(settings[9], "1");
    // Nothing else may be left in the config folder, be it another settings file or a leftover of
    // the replacement.
    for (const auto& entry : std::filesystem::directory_iterator(folder.file("config")))
        EXPECT_EQ(entry.path().filename(), "vrkplugs.ini");
}

TEST(K3mconvOptions, EverySavedOptionCanBeTakenBack)
{
    struct Case {
        const char* what;
        std::vector<std::string> saved;    // the run that saves
        std::vector<std::string> back;     // the run that takes it back
        std::string input, output, counts;  // the counts line of the output read as K3M or .MDL points
    };
    // The expected counts are those of a run without the saved option: 7 points for the .MDL, and
    // for the K3M its light and camera or both parts of the box. If the saved choice still held,
    // the counts would differ.
    const Case cases[] = {
        {"--no-geometry, then --geometry", {"--no-geometry"}, {"--geometry"}, "golden.k3m", "y.mdl", "7"},
        {"--no-geometry, then --defaults", {"--no-geometry"}, {"--defaults"}, "golden.k3m", "y.mdl", "7"},
        {"--no-omni, then --omni", {"--no-omni"}, {"--omni"}, "golden.k3m", "y.k3m", "2,4,7,2,1,1,1"},
        {"--no-import-cameras, then --import-cameras", {"--no-import-cameras"}, {"--import-cameras"},
         "golden.k3m", "y.k3m", "2,4,7,2,1,1,1"},
        {"--ignore FIN, then --no-ignore", {"--ignore", "FIN"}, {"--no-ignore"}, "box.mdl", "y.k3m",
         "1,3,7,2,1,0,0"},
        {"--no-cameras, then --cameras", {"--no-cameras"}, {"--cameras"}, "golden.k3m", "y.k3m",
         "2,4,7,2,1,1,1"},
        {"--ignore FIN, then --defaults", {"--ignore", "FIN"}, {"--defaults"}, "box.mdl", "y.k3m", "1,3,7,2,1,0,0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        folder.write("golden.k3m", dataFile("golden.k3m"));
        folder.write("box.mdl", dataFile("box.mdl"));
        std::vector<std::string> save = {c.input, c.output, "--save-options"};
        save.insert(save.end(), c.saved.begin(), c.saved.end());
        // The output of this run is not looked at. It only has to succeed, so that its option is
        // in the config folder for the next run.
        ASSERT_EQ(k3mconv(save, folder).exitCode, 0);
        // Taken between the two runs, so the comparison at the end covers what the second run
        // alone did to the settings.
        const std::vector<std::string> settings = snapshot(folder.file("config"));
        std::vector<std::string> back = {c.input, c.output};
        // The second run writes to the same output name, so the text read below replaces that of
        // the saving run.
        back.insert(back.end(), c.back.begin(), c.back.end());
        const ProgramResult result = k3mconv(back, folder);
        ASSERT_EQ(result.exitCode, 0) << result.err;
        const std::string text = folder.read(c.output);
        // A .MDL starts with its number of points, so its first line is enough; a K3M has its
        // counts on the fourth line.
        if (c.output == "y.mdl")
            EXPECT_EQ(textLines(text).front(), c.counts);
        else
            EXPECT_EQ(namesCounts(text), c.counts);
        // Taking an option back for one run leaves the saved file.
        EXPECT_EQ(snapshot(folder.file("config")), settings);
    }
}

TEST(K3mconvOptions, ADamagedSettingsFileIsNamedAndTheDefaultsRun)
{
    struct Case {
        const char* file;
        std::string text;
        std::string input, output;
    };
    // One file holds the import settings and the other the export settings. Both give a scale of
    // 0, below the smallest one allowed, 1e-06.
    const Case cases[] = {
        {"k3mmport.ini", "2\r\n1\r\n1\r\n1\r\n0\r\n0\r\n1\r\n", "golden.k3m", "out.k3m"},
        {"k3mxport.ini", "5\r\n0\r\n1\r\n1\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n\r\n\r\n0\r\n", "golden.k3m",
         "out.k3m"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        TempFolder folder;
        folder.write("golden.k3m", dataFile("golden.k3m"));
        folder.write(std::string("config/") + c.file, c.text);
        const ProgramResult result = k3mconv({c.input, c.output}, folder);
        // Damaged settings do not stop the conversion: the run succeeds, and the message names the
        // file and the value at fault.
        ASSERT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(result.err, "k3mconv: " + folder.file(std::string("config/") + c.file) +
                                  " is damaged (scale factor 0 outside 1e-06 to 99999); the default settings are "
                                  "used.\n");
        // At the default scale the vertices come back as the file had them.
        const std::vector<std::string> lines = textLines(folder.read(c.output));
        EXPECT_NE(std::find(lines.begin(), lines.end(), "0,0,3"), lines.end());
        // The damaged file stays as it was and is not overwritten with the defaults.
        EXPECT_EQ(folder.read(std::string("config/") + c.file), c.text);
    }
}

}  // namespace
