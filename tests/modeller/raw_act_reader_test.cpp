// The RAW reader over files in a scratch folder: sizes, palettes, opacities,
// the letter case of the files beside the RAW, and ImageMagick as a peer.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "modeller/host/memory_host.h"
#include "modeller/importer/raw_act_reader.h"
#include "support/temp_folder.h"

namespace {

using namespace modeller;
using test_support::TempFolder;

// Byte i is (7 * i + seed) modulo 256. As 7 is odd, the first 256 bytes are all different, so a
// wrong index shows up as a wrong value. The same arguments give the same bytes, which lets a test
// work them out again.
std::string rawBytes(size_t count, int seed = 0)
{
    std::string bytes(count, '\0');
    for (size_t i = 0; i < count; ++i) bytes[i] = static_cast<char>((i * 7 + static_cast<size_t>(seed)) & 0xFF);
    return bytes;
}

struct SRawRun {
    TempFolder folder;
    std::vector<std::string> messages;
    // The callback holds this object's address, so an SRawRun has to stay where it was built; a
    // copy's reader would add its messages to the original.
    RawActReader reader{[this](const std::string& text) { messages.push_back(text); }};
};

TEST(RawActReader, KindsAndSizes)
{
    struct Case {
        const char* what;
        size_t raw;
        int act;  // bytes of N.act, -1 none
        int opa;  // bytes of N.opa, -1 none
        int kind, side;
        const char* message;  // before the RAW path
    };
    // With a palette a pixel takes one byte, so 65536 bytes are 256 x 256; without one it takes
    // three, so 196608 bytes are the same size. 1000 is not a square. In the 769-byte case the
    // palette is ignored and 65536 doesn't divide by 3, so no size fits. An opacity file of the
    // wrong length is passed over and the image stays kind 2.
    const Case cases[] = {
        {"paletted", 65536, 768, -1, 2, 256, nullptr},
        {"paletted with opacity", 65536, 768, 65536, 6, 256, nullptr},
        {"true colour", 196608, -1, -1, 6, 256, nullptr},
        {"no square", 1000, 768, -1, 0, 0, "Can't determine square image size: "},
        {"769-byte palette is none", 65536, 769, -1, 0, 0, "Can't determine square image size: "},
        {"opacity of another size", 65536, 768, 100, 2, 256, nullptr},
        {"empty", 0, 768, -1, 0, 0, "Can't access file "},
    };
    for (const Case& c : cases) {
        SRawRun run;
        run.folder.write("t.raw", rawBytes(c.raw));
        if (c.act >= 0) run.folder.write("t.act", rawBytes(static_cast<size_t>(c.act), 3));
        if (c.opa >= 0) run.folder.write("t.opa", std::string(static_cast<size_t>(c.opa), '\xFF'));
        SRawImageInfo info;
        const int result = run.reader.GetRawImageInfo(run.folder.file("t.raw"), info);
        if (c.message) {
            EXPECT_EQ(result, 1) << c.what;
            ASSERT_EQ(run.messages.size(), 1u) << c.what;
            EXPECT_EQ(run.messages[0], c.message + run.folder.file("t.raw"));
            // A refused file has no image information to check, so the rest of the loop is for
            // accepted ones.
            continue;
        }
        EXPECT_EQ(result, 0) << c.what;
        EXPECT_EQ(info.kind, c.kind) << c.what;
        EXPECT_EQ(info.width, c.side) << c.what;
        EXPECT_EQ(info.height, c.side) << c.what;
        // Starts at 1 so that the 0 expected below must have been set by the call.
        int status = 1;
        auto image = run.reader.LoadRawImage(run.folder.file("t.raw"), status);
        ASSERT_TRUE(image) << c.what;
        EXPECT_EQ(status, 0);
        EXPECT_EQ(image->info.kind, c.kind);
    }
}

TEST(RawActReader, ColoursFromPaletteAndAlphaFromOpacity)
{
    SRawRun run;
    run.folder.write("t.raw", rawBytes(16));
    std::string act = rawBytes(768, 5);
    run.folder.write("t.act", act);
    // The first pixel gets full opacity and the rest 0x80, so an alpha read from the wrong place
    // would be seen.
    std::string opa(16, '\x80');
    opa[0] = '\xFF';
    run.folder.write("t.opa", opa);
    int status = 1;
    auto image = run.reader.LoadRawImage(run.folder.file("t.raw"), status);
    ASSERT_TRUE(image);
    ASSERT_EQ(image->info.kind, 6);
    for (int i = 0; i < 16; ++i) {
        // Repeats the reader's lookup by hand. Pixel 1 has the RAW byte 7, so its red is act[21],
        // which is 7 * 21 + 5 = 152, and the 16-bit value is 152 * 257 = 39064.
        const auto index = static_cast<size_t>(static_cast<uint8_t>(rawBytes(16)[static_cast<size_t>(i)]));
        const auto pixel = image->pixel64(i % 4, i / 4);
        // Multiplying by 257 spreads 0..255 exactly over 0..65535. The alpha below follows the
        // same scale: 0x80 gives 32896.
        for (size_t c = 0; c < 3; ++c) EXPECT_EQ(pixel[c], static_cast<uint8_t>(act[index * 3 + c]) * 257);
        EXPECT_EQ(pixel[3], i == 0 ? 65535 : 0x80 * 65535 / 255);
    }
    // With the opacity file gone, the same RAW must load as kind 2 and fully opaque. The files
    // beside it are therefore looked up again on each load.
    std::filesystem::remove(run.folder.file("t.opa"));
    image = run.reader.LoadRawImage(run.folder.file("t.raw"), status);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->info.kind, 2);
    EXPECT_EQ(image->pixel64(1, 0)[3], 65535);
}

TEST(RawActReader, PaletteFoundInAnyLetterCase)
{
    SRawRun run;
    run.folder.write("BRICK.RAW", rawBytes(65536));
    // The lookup must find the uppercase name too. Without its palette the RAW would be refused,
    // since 65536 bytes don't divide into three-byte pixels.
    run.folder.write("BRICK.ACT", rawBytes(768));
    SRawImageInfo info;
    EXPECT_EQ(run.reader.GetRawImageInfo(run.folder.file("BRICK.RAW"), info), 0);
    EXPECT_EQ(info.kind, 2);
    EXPECT_EQ(info.width, 256);
}

TEST(RawActReader, RefusedFiles)
{
    {
        SRawRun run;
        int status = 0;
        EXPECT_FALSE(run.reader.LoadRawImage(run.folder.file("missing.raw"), status));
        EXPECT_EQ(status, 1);
        ASSERT_EQ(run.messages.size(), 1u);
        EXPECT_EQ(run.messages[0], "Can't access file " + run.folder.file("missing.raw"));
    }
    {
        SRawRun run;
        // The palette makes the reader count one byte per pixel, so the length set below means a
        // side of 8193.
        run.folder.write("big.act", rawBytes(768));
        run.folder.write("big.raw", "");
        // Sets the length, 67125249 bytes, without building that much data in memory. The side is
        // a whole number, so the refusal is for size and not for shape.
        std::filesystem::resize_file(run.folder.file("big.raw"), uintmax_t{8193} * 8193);
        int status = 0;
        EXPECT_FALSE(run.reader.LoadRawImage(run.folder.file("big.raw"), status));
        ASSERT_EQ(run.messages.size(), 1u);
        EXPECT_EQ(run.messages[0], "Image too large: " + run.folder.file("big.raw"));
    }
}

TEST(RawActReader, MemoryHostLoadsRawThroughIt)
{
    TempFolder folder;
    // No palette is written, so 48 bytes are 16 pixels of three bytes, a 4 x 4 image of kind 6.
    folder.write("t.raw", rawBytes(48));
    CMemoryHost host;
    auto image = host.loadBitmap(folder.file("t.raw"));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->info.kind, 6);
    EXPECT_FALSE(host.loadBitmap(folder.file("none.raw")));
    // One message for two loads: the successful one adds none.
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0], "Can't access file " + folder.file("none.raw"));
}

TEST(RawActReader, TrueColourMatchesImageMagick)
{
    if (std::system("command -v convert >/dev/null 2>&1") != 0) GTEST_SKIP() << "ImageMagick's convert is not installed";
    SRawRun run;
    const std::string bytes = rawBytes(48, 11);
    run.folder.write("t.raw", bytes);
    const std::string command = "convert -size 4x4 -depth 8 rgb:" + run.folder.file("t.raw") + " " +
                                run.folder.file("t.ppm");
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::string ppm = run.folder.read("t.ppm");
    // "P6\n4 4\n255\n" then the pixels.
    ASSERT_GE(ppm.size(), 48u);
    // Taking the last 48 bytes leaves out the header whatever its length, so its exact form
    // doesn't matter.
    const std::string pixels = ppm.substr(ppm.size() - 48);
    int status = 1;
    auto image = run.reader.LoadRawImage(run.folder.file("t.raw"), status);
    ASSERT_TRUE(image);
    for (size_t i = 0; i < 16; ++i)
        for (size_t c = 0; c < 3; ++c)
            EXPECT_EQ(image->pixels[i][c], static_cast<uint8_t>(pixels[i * 3 + c]) * 257) << i;
}

}  // namespace

namespace {

// A paletted image made by Pillow (tests/data/modeller/make_paletted.py) loads
// to Pillow's own RGB rendering x 257.
TEST(RawActReader, PalettedMatchesPillow)
{
    const std::string dir = std::string(ZAV_TEST_DATA_DIR) + "/modeller/";
    std::ifstream file(dir + "paletted.ppm", std::ios::binary);
    const std::string ppm((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // The header "P6", "16 16", "255" takes 13 bytes with its line ends, and 16 x 16 pixels of
    // three bytes take 768. A missing data file gives an empty string and stops the test here.
    ASSERT_EQ(ppm.size(), 13u + 768u);
    const std::string pixels = ppm.substr(13);
    // Built without a message callback, unlike the readers in the tests above.
    modeller::RawActReader reader;
    int status = 1;
    auto image = reader.LoadRawImage(dir + "paletted.raw", status);
    ASSERT_TRUE(image);
    ASSERT_EQ(image->info.kind, 2);
    for (int i = 0; i < 256; ++i) {
        // Both images run row by row from the top, so pixel i is at column i % 16 and row i / 16;
        // pixel 17, for example, is at (1, 1).
        const auto pixel = image->pixel64(i % 16, i / 16);
        for (size_t c = 0; c < 3; ++c)
            EXPECT_EQ(pixel[c], static_cast<uint8_t>(pixels[static_cast<size_t>(i) * 3 + c]) * 257) << i;
        EXPECT_EQ(pixel[3], 65535);
    }
}

}  // namespace
