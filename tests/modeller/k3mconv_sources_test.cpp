// The texture export never replaces a file it reads: palquant's results
// beside a RAW with its palette, a TGA copy named like another texture's
// source, and the second modeller's copies of two images of one name.
#include <gtest/gtest.h>

#include <strings.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "modeller/k3mconv_process.h"
#include "modeller/layout/layout_exporter.h"
#include "modeller/layout/memory_layout_host.h"

namespace {

using namespace k3mconv_test;

// A 4 x 4 RAW whose every index is 0: red in redBluePalette.
std::string srcRaw() { return std::string(16, '\0'); }

// A .MDL of one triangle a texture.
std::string srcModel(const std::vector<std::string>& textures)
{
    std::string text = "3\n0,0,0\n1,0,0\n0,1,0\n" + std::to_string(textures.size()) + "\n";
    for (const std::string& texture : textures) text += "2,3," + texture + "\n0,0,0\n1,255,0\n2,0,255\n";
    text += "1\nbody\n";
    for (size_t i = 0; i < textures.size(); ++i) text += "0\n";
    return text;
}

// The names in a folder that equal `name` ignoring case.
int srcSpellings(const std::string& folder, const std::string& name)
{
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        count += ::strcasecmp(entry.path().filename().c_str(), name.c_str()) == 0 ? 1 : 0;
    return count;
}

// A model of one triangle textured with ART/<stem>.RAW, its palette beside it.
void srcRawModel(const TempFolder& folder, const std::string& stem)
{
    folder.write("model.mdl", srcModel({stem + ".RAW"}));
    folder.write("ART/" + stem + ".RAW", srcRaw());
    folder.write("ART/" + stem + ".act", redBluePalette());
}

// model.mdl to out.k3m, its textures found in `art`, copied to `textures` and
// quantized by the real palquant.
ProgramResult srcQuantizedExport(const TempFolder& folder, const std::string& art, const std::string& textures)
{
    return k3mconv({"model.mdl", "out.k3m", "--art", art, "--textures", textures, "--palquant", "--palquant-program",
                    PROGRAM_PALQUANT},
                   folder);
}

TEST(K3mconvSources, PalquantNeverReplacesAPaletteBesideItsRaw)
{
    // makesample writes art/NDROP1.RAW with NDROP1.act: the same pair.
    for (const std::string stem : {"WOOD", "NDROP1"}) {
        SCOPED_TRACE(stem);
        TempFolder folder;
        srcRawModel(folder, stem);
        const ProgramResult before = k3mconv({"ART/" + stem + ".RAW", "before.tga"}, folder);
        ASSERT_EQ(before.exitCode, 0) << before.err;
        const ProgramResult result = srcQuantizedExport(folder, "ART", "ART");
        EXPECT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(folder.read("ART/" + stem + ".RAW"), srcRaw());
        EXPECT_EQ(folder.read("ART/" + stem + ".act"), redBluePalette());
        EXPECT_EQ(srcSpellings(folder.file("ART"), stem + ".raw"), 1);
        EXPECT_EQ(srcSpellings(folder.file("ART"), stem + ".act"), 1);
        // The copy takes a name whose TGA, RAW and palette are all free.
        const std::vector<std::string> lines = textLines(folder.read("out.k3m"));
        ASSERT_GT(lines.size(), 7u);
        EXPECT_EQ(lines[7], folder.file("ART/" + stem + "_2.tga"));
        for (const char* extension : {".tga", ".raw", ".act"})
            EXPECT_TRUE(std::filesystem::exists(folder.file("ART/" + stem + "_2" + extension))) << extension;
        const ProgramResult after = k3mconv({"ART/" + stem + ".RAW", "after.tga"}, folder);
        ASSERT_EQ(after.exitCode, 0) << after.err;
        EXPECT_EQ(folder.read("after.tga"), folder.read("before.tga"));
        EXPECT_EQ(folder.read("after.tga").substr(18, 3), std::string("\0\0\xFF", 3));  // red
    }
}

TEST(K3mconvSources, ATgaCopyNeverReplacesAnotherTexturesSource)
{
    TempFolder folder;
    folder.write("model.mdl", srcModel({"wood.raw", "wood.tga"}));
    folder.write("ART/wood.raw", srcRaw());
    folder.write("ART/wood.act", redBluePalette());
    const std::string green = targa24(2, 2, std::string("\0\xFF\0\0\xFF\0\0\xFF\0\0\xFF\0", 12));
    folder.write("ART/wood.tga", green);
    const ProgramResult result = k3mconv({"model.mdl", "out.k3m", "--art", "ART", "--textures", "ART"}, folder);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(folder.read("ART/wood.tga"), green);
    // One part: the texture list is lines 8 and 9.
    const std::vector<std::string> lines = textLines(folder.read("out.k3m"));
    ASSERT_GT(lines.size(), 8u);
    ASSERT_EQ(lines[3].substr(0, 2), "2,");
    EXPECT_NE(lines[7], lines[8]);
    EXPECT_NE(lines[7], folder.file("ART/wood.tga"));
    EXPECT_NE(lines[8], folder.file("ART/wood.tga"));
    const std::string red = folder.read(lines[7].substr(folder.str().size() + 1));
    const std::string copy = folder.read(lines[8].substr(folder.str().size() + 1));
    ASSERT_GT(red.size(), 21u);
    ASSERT_GT(copy.size(), 21u);
    EXPECT_EQ(red.substr(18, 3), std::string("\0\0\xFF", 3));
    EXPECT_EQ(copy.substr(18, 3), std::string("\0\xFF\0", 3));
}

// A 2 x 2 picture: red, blue in the top row, blue, red below.
std::string srcPicture() { return targa24(2, 2, std::string("\0\0\xFF\xFF\0\0\xFF\0\0\0\0\xFF", 12)); }

// The RAW and palette of a pair read back as the picture they show.
std::string srcShown(const TempFolder& folder, const std::string& raw)
{
    const ProgramResult shown = k3mconv({raw, "shown.tga"}, folder);
    EXPECT_EQ(shown.exitCode, 0) << shown.err;
    return folder.read("shown.tga");
}

// makesample's NDROP1.RAW with NDROP1.act lie where another picture of that
// name is copied and quantized: the pair is replaced as a pair, in its own
// spelling, and shows the new picture. palquant alone beside a pair does
// the same.
TEST(K3mconvSources, AnOldPairIsReplacedAsAPair)
{
    for (const bool alone : {false, true}) {
        SCOPED_TRACE(alone ? "palquant" : "k3mconv --palquant");
        TempFolder folder;
        folder.write("ART/NDROP1.RAW", srcRaw());
        folder.write("ART/NDROP1.act", redBluePalette());
        ProgramResult result;
        if (alone) {
            folder.write("ART/NDROP1.TGA", srcPicture());
            result = runTool(PROGRAM_PALQUANT, {"ART/NDROP1.TGA"}, folder, {}, false);
        } else {
            folder.write("model.mdl", srcModel({"NDROP1.tga"}));
            folder.write("src/NDROP1.tga", srcPicture());
            result = srcQuantizedExport(folder, "src", "ART");
        }
        ASSERT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(result.err, "");
        for (const char* name : {"NDROP1.raw", "NDROP1.act", "NDROP1.tga"})
            EXPECT_EQ(srcSpellings(folder.file("ART"), name), 1) << name;
        EXPECT_EQ(folder.read("ART/NDROP1.RAW").size(), 4u);
        EXPECT_NE(folder.read("ART/NDROP1.act"), redBluePalette());
        EXPECT_EQ(srcShown(folder, "ART/NDROP1.RAW"), srcPicture());
    }
}

// Re-exports of a model whose RAW lies in the texture folder with its
// palette: the same names each time, nothing left behind, and the K3M's
// copy has its own RAW and palette.
TEST(K3mconvSources, ReExportsKeepTheirNamesAndLeaveNothingBehind)
{
    TempFolder folder;
    srcRawModel(folder, "WOOD");
    std::vector<std::string> first;
    for (int run = 0; run < 5; ++run) {
        SCOPED_TRACE(run);
        const ProgramResult result = srcQuantizedExport(folder, "ART", "ART");
        ASSERT_EQ(result.exitCode, 0) << result.err;
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder.file("ART")))
            names.push_back(entry.path().filename());
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, (std::vector<std::string>{"WOOD.RAW", "WOOD.act", "WOOD_2.act", "WOOD_2.raw", "WOOD_2.tga"}));
        if (run == 0) first = snapshot(folder.str());
        EXPECT_EQ(snapshot(folder.str()), first);
    }
    EXPECT_EQ(srcShown(folder, "ART/WOOD_2.raw"), srcShown(folder, "ART/WOOD.RAW"));
}

// A RAW with an opacity becomes a 32-bit TGA, which palquant takes: its
// colours make the palette.
TEST(K3mconvSources, ARawWithOpacityIsQuantized)
{
    TempFolder folder;
    srcRawModel(folder, "GLASS");
    folder.write("ART/GLASS.opa", std::string(16, '\x80'));
    std::filesystem::create_directories(folder.file("out"));
    const ProgramResult result = srcQuantizedExport(folder, "ART", "out");
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err, "");
    const std::string tga = folder.read("out/GLASS.tga");
    ASSERT_GT(tga.size(), 18u);
    EXPECT_EQ(tga[16], 32);
    EXPECT_EQ(folder.read("out/GLASS.raw"), std::string(16, '\0'));
    EXPECT_EQ(folder.read("out/GLASS.act").substr(0, 3), std::string("\xFF\0\0", 3));
}

// The second writer: two images of one name in two folders, and with them
// a source that lies in the output folder under the copy's name.
TEST(LayoutTextureNames, TwoImagesOfOneNameGetTwoCopiesAndNoSourceIsReplaced)
{
    using namespace modeller;
    struct Case {
        std::vector<std::string> images;  // below the folder; red, green, blue
        std::vector<std::string> copies;  // the TGA of each, in out/
    };
    const Case cases[] = {
        {{"a/wall.png", "b/wall.png"}, {"wall.tga", "wall_2.tga"}},
        {{"a/wall.png", "b/wall.png", "out/wall.tga"}, {"wall_2.tga", "wall_3.tga", "wall_4.tga"}},
    };
    const uint8_t colours[3][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.images.size());
        TempFolder folder;
        test_support::CurrentFolder inFolder(folder.path());
        std::filesystem::create_directories(folder.file("plugins"));
        std::filesystem::create_directories(folder.file("out"));
        folder.write("out/wall.tga", "the user's own picture");
        CMemoryLayoutHost host;
        host.directories["Plugins"] = folder.file("plugins");
        for (size_t i = 0; i < c.images.size(); ++i) {
            SMemoryLayoutMesh mesh;
            mesh.points = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
            SMemoryLayoutPolygon triangle;
            triangle.vertices = {0, 1, 2};
            triangle.surface = 1;
            mesh.polygons = {triangle};
            mesh.surfaces = {{folder.file(c.images[i]), 0}};
            const std::string object = "object" + std::to_string(i) + ".lwo";
            host.objectFiles[object] = mesh;
            SMemoryLayoutItem item;
            item.name = "part" + std::to_string(i);
            item.filename = object;
            host.addItem(item);
            SMemoryLayoutImage image;
            image.width = image.height = 1;
            image.pixels = {{{colours[i][0], colours[i][1], colours[i][2]}}};
            host.imageFiles[folder.file(c.images[i])] = image;
        }
        host.panelUi = [&](CLayoutPanelModel& panel) {
            panel.values.outputFile = folder.file("out/scene.k3m");
            panel.values.textureMode = 1;
            panel.pressGo();
        };
        ASSERT_EQ(ActivateK3mExport(3, &host, nullptr, nullptr), 0);
        EXPECT_TRUE(host.errors.empty()) << host.errors[0];
        EXPECT_EQ(host.infos, std::vector<std::string>{"Exported to " + folder.file("out/scene.k3m") + " OK"});
        if (c.images.size() == 3) {
            EXPECT_EQ(folder.read("out/wall.tga"), "the user's own picture");
        }
        for (size_t i = 0; i < c.copies.size(); ++i) {
            const std::string tga = folder.read("out/" + c.copies[i]);
            ASSERT_EQ(tga.size(), 21u) << c.copies[i];
            EXPECT_EQ(tga.substr(18), std::string({static_cast<char>(colours[i][2]),
                                                   static_cast<char>(colours[i][1]),
                                                   static_cast<char>(colours[i][0])}))
                << c.copies[i];
        }
    }
}

}  // namespace
