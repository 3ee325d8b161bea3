// k3mconv's texture export as a process: the box model's RAW texture found in
// its ART folder (or --art's), copied to a TGA, run through the real
// palquant, and a RAW texture viewed as a TGA.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "modeller/modeller_scene.h"
#include "support/run_program.h"
#include "support/temp_folder.h"

namespace {

using test_support::TempFolder;

// Only box.mdl is read from here; the RAW, palette and opacity files are built in code, so their
// bytes are known exactly.
const std::string kTexConvDataDir = std::string(ZAV_TEST_DATA_DIR) + "/modeller/";

// The bytes are read unchanged, as the tests compare sizes and whole images. A file that cannot be
// opened reads as empty.
std::string texConvRead(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// --config is added after the test's arguments so that settings are looked for in the temporary
// folder. A test that needs its own option to be the last argument has to call runProgram itself.
test_support::ProgramResult texConv(std::vector<std::string> args, const TempFolder& folder)
{
    args.push_back("--config");
    args.push_back(folder.file("config"));
    return test_support::runProgram({PROGRAM_K3MCONV, std::move(args), folder.str(), ""});
}

// The 4 x 4 checkerboard: index 1 where x + y is even; entry 0 blue, 1 red.
std::string texConvChecker()
{
    // One byte a pixel, row by row: pixel (1,0) is byte 1 and holds index 0, pixel (0,1) is byte 4
    // and holds 0 as well.
    std::string raw(16, '\0');
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) raw[static_cast<size_t>(4 * y + x)] = (x + y) % 2 == 0 ? 1 : 0;
    return raw;
}
std::string texConvPalette()
{
    // 256 entries of red, green and blue make 768 bytes. Byte 2 is the blue of entry 0, byte 3 the
    // red of entry 1; the remaining entries stay black.
    std::string act(768, '\0');
    act[2] = '\xFF';
    act[3] = '\xFF';
    return act;
}

// Folders are listed as well as files, so a comparison with the full list also finds anything left
// behind.
std::vector<std::string> texConvEverything(const std::string& root)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
        names.push_back(std::filesystem::relative(entry.path(), root).string());
    // Directory iteration has no fixed order. The sort is by byte value, so capitals come first:
    // expected lists must put ART before box.mdl and out/BRICK.tga before out/box.k3m.
    std::sort(names.begin(), names.end());
    return names;
}

TEST(K3mconvTextures, BoxTextureThroughTheRealPalquant)
{
    TempFolder folder;
    folder.write("box.mdl", texConvRead(kTexConvDataDir + "box.mdl"));
    folder.write("ART/BRICK.RAW", texConvChecker());
    folder.write("ART/BRICK.ACT", texConvPalette());
    // The output folder has to exist before the run, since k3mconv fails when it is missing.
    std::filesystem::create_directories(folder.file("out"));
    const auto result = texConv({"box.mdl", "out/box.k3m", "--textures", "same", "--palquant", "--palquant-program",
                                 PROGRAM_PALQUANT},
                                folder);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err, "");
    // An 18-byte header and 4 x 4 pixels of 3 bytes: 18 + 48 = 66.
    EXPECT_EQ(texConvRead(folder.file("out/BRICK.tga")).size(), 66u);
    // Two colours fit the palette without loss, and palquant is expected to give them the source's
    // own entries, blue 0 and red 1, so both files match byte for byte.
    EXPECT_EQ(texConvRead(folder.file("out/BRICK.raw")), texConvChecker());
    EXPECT_EQ(texConvRead(folder.file("out/BRICK.act")), texConvPalette());
    const std::vector<std::string> lines = modeller_test::crlfLines(texConvRead(folder.file("out/box.k3m")));
    ASSERT_GT(lines.size(), 8u);
    EXPECT_EQ(lines[7], "// texture list: name");
    EXPECT_EQ(lines[8], folder.file("out/BRICK.tga"));
    // The whole tree is compared: the sources are still there, and neither a temporary file nor a
    // config folder has appeared.
    EXPECT_EQ(texConvEverything(folder.str()),
              (std::vector<std::string>{"ART", "ART/BRICK.ACT", "ART/BRICK.RAW", "box.mdl", "out", "out/BRICK.act",
                                        "out/BRICK.raw", "out/BRICK.tga", "out/box.k3m"}));
}

// The model asks for BRICK.RAW. It is found in an art folder, beside the model or in the folder
// given by --art, and the copy is named BRICK.tga whatever the case of the file found.
TEST(K3mconvTextures, TextureNamesAreFoundInAnyLetterCase)
{
    struct Case {
        const char* raw;
        const char* act;
        std::vector<std::string> extra;
    };
    for (const Case& c : {Case{"art/brick.raw", "art/brick.act", {}}, Case{"Brick.Raw", "Brick.Act", {}},
                          Case{"tex/BRICK.RAW", "tex/BRICK.ACT", {"--art", "tex"}}}) {
        SCOPED_TRACE(c.raw);
        TempFolder folder;
        folder.write("box.mdl", texConvRead(kTexConvDataDir + "box.mdl"));
        folder.write(c.raw, texConvChecker());
        folder.write(c.act, texConvPalette());
        std::vector<std::string> args = {"box.mdl", "--textures", "tga", "--scale-textures"};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        std::filesystem::create_directories(folder.file("tga"));
        const auto result = texConv(args, folder);
        ASSERT_EQ(result.exitCode, 0) << result.err;
        // --scale-textures brings the 4 x 4 image to 256 x 256: 18 + 196608 = 196626 bytes.
        EXPECT_EQ(texConvRead(folder.file("tga/BRICK.tga")).size(), 18u + 256 * 256 * 3);
    }
}

TEST(K3mconvTextures, AMissingTextureStopsTheExport)
{
    TempFolder folder;
    folder.write("box.mdl", texConvRead(kTexConvDataDir + "box.mdl"));
    const auto result = texConv({"box.mdl", "--textures", "same"}, folder);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find("k3mconv: Error saving BRICK.RAW to " + folder.str() + "/BRICK.tga"), std::string::npos)
        << result.err;
    // A texture that cannot be saved fails the whole export, so no K3M may remain that names it.
    EXPECT_FALSE(std::filesystem::exists(folder.file("box.k3m")));
}

TEST(K3mconvTextures, OptionsThatNeedAValue)
{
    for (const char* option : {"--textures", "--palquant-program", "--art"}) {
        TempFolder folder;
        folder.write("box.mdl", texConvRead(kTexConvDataDir + "box.mdl"));
        // texConv is not used here because its --config would follow the option, which must be the
        // last argument for its value to be missing.
        const auto result = test_support::runProgram({PROGRAM_K3MCONV, {"box.mdl", option}, folder.str(), ""});
        EXPECT_EQ(result.exitCode, 1) << option;
        // rfind from position 0 tests for a prefix only, so further text may follow the message.
        EXPECT_EQ(result.err.rfind(std::string("k3mconv: ") + option + " needs a value\n", 0), 0u) << result.err;
    }
}

TEST(K3mconvTextures, RawTextureToTga)
{
    // ImageMagick serves as a second reader where it is installed. Without it the byte checks
    // still run and only the comparison is skipped.
    const bool peer = std::system("command -v convert >/dev/null 2>&1") == 0;
    struct Case {
        bool opacity;
        size_t size;
        int bits;
        const char* magickPixel;  // pixel 0,0 as ImageMagick reads it
    };
    // The pixels take 3 bytes without an opacity file and 4 with one: 18 + 48 = 66 and 18 + 64 =
    // 82. The opacity byte 0x80 is the 128 in the second pixel.
    for (const Case& c : {Case{false, 66, 24, "0,0: (255,0,0)"}, Case{true, 82, 32, "0,0: (255,0,0,128)"}}) {
        SCOPED_TRACE(c.size);
        TempFolder folder;
        folder.write("image.raw", texConvChecker());
        folder.write("image.act", texConvPalette());
        if (c.opacity) folder.write("image.opa", std::string(16, '\x80'));
        const auto result = texConv({"image.raw", "image.tga"}, folder);
        ASSERT_EQ(result.exitCode, 0) << result.err;
        const std::string tga = texConvRead(folder.file("image.tga"));
        ASSERT_EQ(tga.size(), c.size);
        EXPECT_EQ(static_cast<int>(tga[16]), c.bits);
        // TGA stores blue, green, red, so red is 0, 0, FF. The length must be given, as the
        // literal begins with NUL bytes.
        EXPECT_EQ(tga.substr(18, 3), std::string("\0\0\xFF", 3));
        if (!peer) continue;
        const auto magick = test_support::runProgram(
            {"/bin/sh", {"-c", "convert image.tga -depth 8 txt:-"}, folder.str(), ""});
        ASSERT_EQ(magick.exitCode, 0) << magick.err;
        EXPECT_NE(magick.out.find(c.magickPixel), std::string::npos) << magick.out;
        // The bracket is left open so that the text matches with and without an alpha value.
        EXPECT_NE(magick.out.find("1,0: (0,0,255"), std::string::npos) << magick.out;
    }
    TempFolder folder;
    const auto missing = texConv({"none.raw", "none.tga"}, folder);
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_NE(missing.err.find("none.raw"), std::string::npos);
}

}  // namespace
