// UI bitmaps: BMP files written by ImageMagick load to the pixels ImageMagick
// decodes; damaged headers are refused; the folder search order, nearest
// palette entries and blits into the frame memory.
#include "shell/app/dib_section.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/frame_memory.h"
#include "shell/startup/sample_data.h"
#include "bmp_test_support.h"
#include "support/temp_folder.h"

namespace {

using test_support::makeBmp;
using test_support::put16;
using test_support::put32;
using test_support::readAll;
using test_support::run;

// The options make ImageMagick write a given kind of bitmap; bits is the depth the loader must
// then report.
struct MagickCase {
    const char* name;
    const char* options;
    int bits;
};

class UIBitmapMagick : public testing::TestWithParam<MagickCase> {};

TEST_P(UIBitmapMagick, LoadsThePixelsImageMagickDecodes)
{
    const MagickCase& c = GetParam();
    test_support::TempFolder folder;
    const std::string bmp = folder.file("ui.bmp");
    // The fixed seed gives the same picture on each run. A width of 13 leaves each depth with rows
    // that need padding, such as 39 bytes filled up to 40 at 24 bits, so a wrong row length would
    // show. Compression is turned off because the loader refuses it.
    ASSERT_TRUE(run("convert -size 13x7 -seed 3 plasma: " + std::string(c.options) + " -compress none BMP3:" + bmp))
        << "ImageMagick's convert is needed";
    // The reference is decoded from the BMP and not from the first picture, so the loss from
    // reducing colours is the same on both sides.
    ASSERT_TRUE(run("convert " + bmp + " -depth 8 rgb:" + folder.file("ui.rgb")));
    const std::vector<uint8_t> bytes = readAll(bmp);
    const std::vector<uint8_t> rgb = readAll(folder.file("ui.rgb"));
    // Checked before the loop, which indexes this buffer without further tests.
    ASSERT_EQ(rgb.size(), 13u * 7 * 3);
    CDIBSection section;
    std::string error;
    ASSERT_TRUE(section.LoadBytes(bytes.data(), bytes.size(), &error)) << error;
    EXPECT_EQ(section.GetBitsPerPixel(), c.bits);
    ASSERT_EQ(section.GetWidth(), 13);
    ASSERT_EQ(section.GetHeight(), 7);
    EXPECT_FALSE(section.IsTopDown());
    // Mismatches are counted so that a broken decoder gives one failure and not up to 91.
    int wrong = 0;
    for (int y = 0; y < 7; ++y) {
        for (int x = 0; x < 13; ++x) {
            // The reference has its top row first and no padding: pixel (2, 1) starts at (13 + 2)
            // x 3 = 45. GetPixelRGB must hide the file's bottom-up order to match.
            const uint8_t* p = &rgb[(static_cast<size_t>(y) * 13 + x) * 3];
            const uint32_t expected = uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
            if (section.GetPixelRGB(x, y) != expected) ++wrong;
        }
    }
    EXPECT_EQ(wrong, 0);
}

// The colour limits steer the depth: 12 colours fit into 4 bits, 60 need 8. The names become part
// of the test names, so they have to be distinct and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(Depths, UIBitmapMagick,
                         testing::Values(MagickCase{"Mono", "-monochrome", 1},
                                         MagickCase{"Palette16", "-colors 12 -type palette", 4},
                                         MagickCase{"Palette256", "-colors 60 -type palette", 8},
                                         MagickCase{"TrueColor", "-type truecolor", 24}),
                         [](const testing::TestParamInfo<MagickCase>& info) { return std::string(info.param.name); });

TEST(UIBitmap, RefusesImageMagicksCompressedAndCoreHeaderFiles)
{
    test_support::TempFolder folder;
    // Unlike the cases above, compression is not turned off here, so the palette picture is
    // written run-length coded. BMP2 on the next line gives the short core header.
    ASSERT_TRUE(run("convert -size 20x9 -seed 3 plasma: -colors 60 -type palette BMP3:" + folder.file("rle.bmp")));
    ASSERT_TRUE(run("convert -size 20x9 -seed 3 plasma: -type truecolor BMP2:" + folder.file("core.bmp")));
    for (const char* name : {"rle.bmp", "core.bmp"}) {
        const std::vector<uint8_t> bytes = readAll(folder.file(name));
        CDIBSection section;
        EXPECT_FALSE(section.LoadBytes(bytes.data(), bytes.size())) << name;
        EXPECT_FALSE(section.HasBits()) << name;
    }
}

TEST(UIBitmap, RefusesDamagedHeaders)
{
    // Two rows of two pixels, each filled up to four bytes, make the 8 bytes of pixel data.
    const std::vector<uint8_t> good = makeBmp(2, 2, 8, 0, {}, {0x000000, 0xFF00FF}, std::vector<uint8_t>(8, 1));
    // Each case overwrites one field of the valid file. The offsets count from the start of the
    // file, with the info header beginning at 14: width at 18, height at 22, depth at 28,
    // compression at 30, colours used at 46; the pixel offset is at 10.
    struct Case {
        const char* name;
        size_t at;
        uint32_t value;
        int size;  // 4 or 2 bytes
    };
    const Case cases[] = {
        {"colours used 300", 46, 300, 4}, {"colours used 257", 46, 257, 4}, {"depth 7", 28, 7, 2},
        {"depth 2", 28, 2, 2},            {"RLE8", 30, 1, 4},               {"bit fields at 8 bits", 30, 3, 4},
        {"width 0", 18, 0, 4},            {"width -1", 18, 0xFFFFFFFF, 4},  {"height 0", 22, 0, 4},
        {"height huge", 22, 0x7FFFFFFF, 4}, {"offset past end", 10, 0x7FFFFFF0, 4}, {"header 108", 14, 108, 4},
    };
    CDIBSection section;
    std::string error;
    // Proves the undamaged file loads, and leaves bits in the section. The first refused load must
    // therefore drop the bitmap that was there before.
    ASSERT_TRUE(section.LoadBytes(good.data(), good.size(), &error)) << error;
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = good;
        // The depth is a two-byte field; writing four bytes would also damage the compression
        // field after it.
        if (c.size == 4) put32(bytes, c.at, c.value);
        else put16(bytes, c.at, static_cast<uint16_t>(c.value));
        EXPECT_FALSE(section.LoadBytes(bytes.data(), bytes.size(), &error)) << c.name;
        EXPECT_FALSE(section.HasBits()) << c.name;
    }
    // Colours-used above 2^bpp at 1 bit; rows cut short.
    std::vector<uint8_t> mono = makeBmp(3, 1, 1, 0, {}, {0, 0xFFFFFF, 0x123456}, {0x40, 0, 0, 0});
    // Three palette entries where one bit can address only two.
    EXPECT_FALSE(section.LoadBytes(mono.data(), mono.size()));
    // Even a cut of one byte, which takes only padding from the last row, is refused: rows must be
    // there in full.
    for (size_t cut = 1; cut < 8; ++cut)
        EXPECT_FALSE(section.LoadBytes(good.data(), good.size() - cut)) << cut;
}

TEST(UIBitmap, RowsStartAtTheFileHeadersOffset)
{
    // The four 9s are filler between the 54 bytes of headers and the pixel. With the offset set to
    // 58 they are skipped; read from 54 they would give 0x090909.
    std::vector<uint8_t> bytes = makeBmp(1, 1, 24, 0, {}, {}, {9, 9, 9, 9, 0x30, 0x20, 0x10, 0});
    put32(bytes, 10, 58);
    CDIBSection section;
    ASSERT_TRUE(section.LoadBytes(bytes.data(), bytes.size()));
    EXPECT_EQ(section.GetPixelRGB(0, 0), 0x102030u);
}

TEST(UIBitmap, NegativeHeightIsTopDown)
{
    // The first row in the file is red and the second blue, each with one padding byte. A negative
    // height makes the first row the top one, and the height is reported as 2, without the sign.
    const std::vector<uint8_t> bytes = makeBmp(1, -2, 24, 0, {}, {}, {0, 0, 0xFF, 0, 0xFF, 0, 0, 0});
    CDIBSection section;
    ASSERT_TRUE(section.LoadBytes(bytes.data(), bytes.size()));
    EXPECT_TRUE(section.IsTopDown());
    EXPECT_EQ(section.GetHeight(), 2);
    EXPECT_EQ(section.GetPixelRGB(0, 0), 0xFF0000u);
    EXPECT_EQ(section.GetPixelRGB(0, 1), 0x0000FFu);
}

TEST(UIBitmap, SixteenAndThirtyTwoBitsFollowTheirMasks)
{
    struct Case {
        const char* name;
        uint16_t bits;
        uint32_t compression;
        std::vector<uint32_t> masks;
        std::vector<uint8_t> row;
        uint32_t expected;
    };
    // Empty masks call for the default layout of the depth. Five or six full bits must widen to
    // 0xFF, not to 0xF8. The two 32-bit cases hold the same colour bytes: by default the first is
    // blue, giving 0x332211, while the masks of the last case make it red, giving 0x112233. The
    // fourth byte is ignored.
    const Case cases[] = {
        {"555", 16, 0, {}, {0x1F, 0x7C, 0, 0}, 0xFF0000 | 0x0000FF},        // 0x7C1F: red and blue full
        {"565", 16, 3, {0xF800, 0x07E0, 0x001F}, {0xE0, 0x07, 0, 0}, 0x00FF00},
        {"8888", 32, 0, {}, {0x11, 0x22, 0x33, 0xFF}, 0x332211},
        {"bitfields 32", 32, 3, {0x000000FF, 0x0000FF00, 0x00FF0000}, {0x11, 0x22, 0x33, 0}, 0x112233},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> bytes = makeBmp(1, 1, c.bits, c.compression, c.masks, {}, c.row);
        CDIBSection section;
        std::string error;
        ASSERT_TRUE(section.LoadBytes(bytes.data(), bytes.size(), &error)) << c.name << ": " << error;
        EXPECT_EQ(section.GetPixelRGB(0, 0), c.expected) << c.name;
    }
}

TEST(UIBitmap, SearchesTheSixteenBitFolderFirst)
{
    test_support::TempFolder folder;
    test_support::CurrentFolder inside(folder.path());
    // The blue value marks the file, so the colour of the loaded pixel tells which one was found.
    auto bmp = [](uint8_t blue) {
        const std::vector<uint8_t> b = makeBmp(1, 1, 24, 0, {}, {}, {blue, 0, 0, 0});
        return std::string(b.begin(), b.end());
    };
    struct Case {
        const char* path;
        std::vector<std::pair<const char*, uint8_t>> files;
        int expectedBlue;  // -1: fails
    };
    // A bare name is tried in UI16, then UI. A name with a folder is tried in that folder with 16
    // added, then in the folder itself, then by its file name alone in the current folder. A path
    // that ends in a backslash has no file name and fails, even when the folder holds bitmaps.
    const Case cases[] = {
        {"splash.bmp", {{"UI16/splash.bmp", 16}, {"UI/splash.bmp", 1}}, 16},
        {"splash.bmp", {{"UI/splash.bmp", 1}, {"splash.bmp", 2}}, 1},
        {"art\\b.bmp", {{"art/b.bmp", 1}, {"b.bmp", 2}}, 1},
        {"art\\b.bmp", {{"b.bmp", 2}}, 2},
        {"art\\b.bmp", {{"art16/b.bmp", 16}, {"b.bmp", 2}}, 16},
        {"art\\", {{"art/b.bmp", 1}}, -1},
        {"none.bmp", {}, -1},
    };
    // The cases share one folder, so what the previous case left is removed first; a leftover
    // could otherwise be found in place of the expected file.
    for (const Case& c : cases) {
        std::filesystem::remove_all("UI16"), std::filesystem::remove_all("UI"), std::filesystem::remove_all("art");
        std::filesystem::remove_all("art16"), std::filesystem::remove("splash.bmp"), std::filesystem::remove("b.bmp");
        for (const auto& [name, blue] : c.files) folder.write(name, bmp(blue));
        CDIBSection section;
        const bool loaded = section.Load(c.path);
        EXPECT_EQ(loaded, c.expectedBlue >= 0) << c.path;
        if (loaded) {
            EXPECT_EQ(static_cast<int>(section.GetPixelRGB(0, 0)), c.expectedBlue) << c.path;
        }
    }
}

TEST(DIBPalette, NearestIndexSkipsTheSystemColours)
{
    std::vector<uint8_t> quads(256 * 4, 0);
    // Palette entries are four bytes in the order blue, green, red, unused.
    auto set = [&](int i, uint8_t r, uint8_t g, uint8_t b) {
        quads[i * 4] = b, quads[i * 4 + 1] = g, quads[i * 4 + 2] = r;
    };
    // Makes the rest black, so that a search for black has many equal candidates.
    for (int i = 0; i < 256; ++i) set(i, 0, 0, 0);
    set(5, 200, 100, 50);    // exact, but a system colour
    set(250, 10, 20, 30);    // exact, but a system colour
    set(20, 190, 100, 50);   // nearest candidate to the first
    set(30, 12, 20, 30);     // nearest candidate to the second
    set(40, 7, 7, 7);        // exact candidate
    CDIBPal palette;
    ASSERT_TRUE(palette.Create(quads.data(), 256));
    // A palette can be created only once; the second call is refused and the first stays in use.
    EXPECT_FALSE(palette.Create(quads.data(), 256));
    // The colour is given with red in the low byte, so this is red 200, green 100, blue 50. Entry
    // 5 matches exactly but is passed over for entry 20, which is off by 10 in red.
    EXPECT_EQ(palette.GetNearestIndex(50u << 16 | 100u << 8 | 200u), 20);
    EXPECT_EQ(palette.GetNearestIndex(30u << 16 | 20u << 8 | 10u), 30);
    EXPECT_EQ(palette.GetNearestIndex(0x070707u), 40);
    EXPECT_EQ(palette.GetNearestIndex(0), 10);  // the first of equals wins

    CDIBPal small;
    // A palette of 8 entries lies wholly within the first ten indices. Here they are not skipped,
    // or nothing would be left to choose.
    ASSERT_TRUE(small.Create(quads.data(), 8));
    EXPECT_EQ(small.GetNearestIndex(0), 0);
}

TEST(DIBSectionBlit, ConvertsIntoTheFramesFormat)
{
    // A red pixel and a blue one, then two bytes of padding.
    const std::vector<uint8_t> bytes = makeBmp(2, 1, 24, 0, {}, {}, {0, 0, 0xFF, 0xFF, 0, 0, 0, 0});
    CDIBSection section;
    ASSERT_TRUE(section.LoadBytes(bytes.data(), bytes.size()));

    platform::FrameMemory frame16;
    ASSERT_TRUE(frame16.create(4, 2, 16));
    frame16.setMasks(0xF800, 0x07E0, 0x001F);
    // Column 3 is the last of four, so of the two pixels only the red one fits; the blue one must
    // not run on into other memory.
    section.Blit(frame16, 3, 1, 2, 1, 0, 0);  // clipped to one pixel
    // Row 1, column 3, at two bytes a pixel: one pitch plus 6.
    const uint8_t* p16 = frame16.pixels() + frame16.pitch() + 6;
    EXPECT_EQ(p16[0] | p16[1] << 8, 0xF800);
    EXPECT_EQ(frame16.pixels()[0], 0);

    platform::FrameMemory frame32;
    ASSERT_TRUE(frame32.create(2, 1, 32));
    frame32.setMasks(0xFF0000, 0x00FF00, 0x0000FF);
    section.Draw(frame32, 0, 0);
    const uint8_t* p32 = frame32.pixels();
    // Byte 2 is the red of the first pixel and byte 4 the blue of the second, as the masks put
    // blue lowest.
    EXPECT_EQ(p32[2], 0xFF);
    EXPECT_EQ(p32[4], 0xFF);

    platform::FrameMemory frame8;
    ASSERT_TRUE(frame8.create(2, 1, 8));
    // The remaining entries are black, so red and blue each have one exact match.
    uint32_t table[256] = {};
    table[77] = 0xFF0000;  // red
    table[99] = 0x0000FF;  // blue
    frame8.setColorTable(table);
    section.Draw(frame8, 0, 0);
    EXPECT_EQ(frame8.pixels()[0], 77);
    EXPECT_EQ(frame8.pixels()[1], 99);

    // The view palette takes the frame table's place.
    std::vector<uint8_t> quads(256 * 4, 0);
    // Indices 12 and 13 are above the first ten, which the nearest search skips in a full palette.
    quads[12 * 4 + 2] = 0xFF;  // red at 12
    quads[13 * 4] = 0xFF;      // blue at 13
    CDIBPal view;
    ASSERT_TRUE(view.Create(quads.data(), 256));
    gViewPalette = &view;
    section.Draw(frame8, 0, 0);
    // The global points at a local palette, so it is cleared straight after the draw, before the
    // checks and before the palette goes out of scope.
    gViewPalette = nullptr;
    EXPECT_EQ(frame8.pixels()[0], 12);
    EXPECT_EQ(frame8.pixels()[1], 13);
}

}  // namespace

namespace {

TEST(UIBitmap, TheSampleSplashLoads)
{
    // 256 colours of three bytes. The multiplier 7 wraps round within a byte and gives
    // neighbouring entries different colours, so that a wrong index would show.
    std::vector<uint8_t> act(768);
    for (size_t i = 0; i < act.size(); ++i) act[i] = static_cast<uint8_t>(i * 7);
    const std::vector<uint8_t> bytes = sampleSplash(act);
    CDIBSection section;
    std::string error;
    ASSERT_TRUE(section.LoadBytes(bytes.data(), bytes.size(), &error)) << error;
    EXPECT_EQ(section.GetWidth(), 640);
    EXPECT_EQ(section.GetHeight(), 480);
    EXPECT_EQ(section.GetBitsPerPixel(), 8);
    // The bottom left pixel. Its colour is looked up by hand at three bytes an entry, red first,
    // to check that the splash carries the given colours over into its own palette.
    const uint32_t index = section.GetPixelValue(0, 479);
    EXPECT_EQ(section.GetPixelRGB(0, 479), uint32_t(act[index * 3]) << 16 | uint32_t(act[index * 3 + 1]) << 8 | act[index * 3 + 2]);
}

}  // namespace
