// Ground tile textures: keys and file names, the slicing with its two-pixel
// border, the temporary TGA as netpbm reads it, and the stored RAW and
// palette as ImageMagick decodes them.
#include "editor/terrain/tile_texture.h"
#include "platform/path.h"
#include "support/temp_folder.h"
#include "texel_colour.h"
#include "tools/peer_tools.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using test_support::TempFolder;

// Checks the code that cuts ground tile textures out of a larger image and stores them. Most
// slicing tests follow one path: a four-colour source is built as a TGA, the slicer samples a
// rectangle of it, and single texture pixels are compared with colours worked out by hand.
// Programs outside the code under test decode what it writes, so an error shared by its writer and
// reader would still show. Files are named relative to a temporary folder, which the fixture makes
// current before any test body runs.
constexpr const char* kPamToTga = "/usr/bin/pamtotga";

using terrain_test::colourOf;
using terrain_test::SColour;

// Black is in none of the source quarters, so a black texture pixel can only be one the slicer did
// not sample.
constexpr SColour kBlack{0, 0, 0};
constexpr SColour kRed{200, 30, 40};      // north-west quarter
constexpr SColour kGreen{20, 180, 60};    // north-east
constexpr SColour kBlue{10, 20, 230};     // south-west
constexpr SColour kYellow{240, 240, 20};  // south-east

// Holds the source image and the slicer for the tests. MakeSource must run before a Slice of
// mSource, and Slice before At.
class TileTextureTest : public ::testing::Test {
protected:
    // A 200 × 100 source of four flat quarters, written by netpbm as a
    // standard bottom-up TGA.
    void MakeSource()
    {
        std::string ppm = "P6\n200 100\n255\n";
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 200; ++x) {
                // PPM rows run from the top, so y below 50 is the northern half; the slicer's
                // source rows are counted the same way.
                const SColour c = y < 50 ? (x < 100 ? kRed : kGreen) : (x < 100 ? kBlue : kYellow);
                ppm += {static_cast<char>(c.red), static_cast<char>(c.green), static_cast<char>(c.blue)};
            }
        tool_test::writeBytes(mFolder.path() / "src.ppm", ppm);
        // The options ask for uncompressed true colour, so the reader gets plain pixel data
        // without a colour map or run lengths.
        const auto made = tool_test::run(kPamToTga, {"-rgb", "-norle", "src.ppm"}, mFolder.str());
        ASSERT_EQ(made.exitCode, 0) << made.err;
        tool_test::writeBytes(mFolder.path() / "src.tga", made.out);
        ASSERT_EQ(mSource.open("src.tga", 0), 1) << mSource.failureReason();
        // A zero descriptor means that rows are stored from the bottom up and there are no alpha
        // bits; the row numbers used in the tests rely on the reader turning them round.
        ASSERT_EQ(mSource.descriptor(), 0);
    }
    // Pixels are stored row by row with row 0 the northernmost, border included, so r and c run
    // from 0 to Side() - 1.
    SColour At(int r, int c) const { return colourOf(mSlicer.Pixels()[r * mSlicer.Side() + c]); }

    // Must stay declared before mCurrent, which takes its path: members are built in this order
    // and destroyed in reverse.
    TempFolder mFolder;
    test_support::CurrentFolder mCurrent{mFolder.path()};
    CTargaImage mSource;
    CTileTextureSlicer mSlicer;
};

TEST_F(TileTextureTest, KeysAndNamesOfTheTextureFiles)
{
    struct Case {
        int gx, gz, i, j;
        bool night;
        const char* extension;
        uint32_t key;
        const char* file;
        const char* name;
    };
    // The key is gx * 10000000 + gz * 10000 + j * 64 + i. For (12, 130, 5, 7) that is 120000000 +
    // 1300000 + 453 = 121300453, or 073AE5E5 in hexadecimal. The first case passes the largest
    // signed 32-bit value, so keys must stay unsigned. The texture name keeps the RAW extension
    // even when the file asked for is a TGA or ACT.
    const Case cases[] = {
            {255, 255, 63, 63, false, "RAW", 2552554095u, "DATA\\d255255\\9824E26F.RAW", "9824E26F.RAW"},
            {0, 0, 0, 0, false, "RAW", 0u, "DATA\\d000000\\00000000.RAW", "00000000.RAW"},
            {0, 0, 0, 0, false, "TGA", 0u, "DATA\\d000000\\00000000.TGA", "00000000.RAW"},
            {12, 130, 5, 7, true, "ACT", 121300453u, "DATA\\d012130\\073AE5E5N.ACT", "073AE5E5N.RAW"},
            {1, 0, 63, 0, false, "RAW", 10000063u, "DATA\\d001000\\009896BF.RAW", "009896BF.RAW"},
    };
    for (const Case& c : cases) {
        const uint32_t key = tileTextureKey(c.gx, c.gz, c.i, c.j);
        EXPECT_EQ(key, c.key);
        EXPECT_EQ(tileTextureFile(c.gx, c.gz, key, c.night, c.extension), c.file);
        EXPECT_EQ(tileTextureName(key, c.night), c.name);
    }
    EXPECT_EQ(globeTileFolder(7, 200), "DATA\\D007200");
}

TEST_F(TileTextureTest, ATileInsideTheImageIsSampledBorderIncluded)
{
    MakeSource();
    // South-west corner pixel (40, 80), north-east (160, 20): two source
    // pixels a texture pixel across, one down.
    mSlicer.Slice(mSource, false, 64, 40, 80, 160, 20);
    ASSERT_EQ(mSlicer.Side(), 64);
    struct Case {
        int r, c;
        SColour colour;
    };
    // A side of 64 less two border pixels at each end leaves 60 for the rectangle: 120 / 60 = 2
    // source columns and 60 / 60 = 1 source row a pixel. Row 31 is therefore source row 20 + 29 =
    // 49, still red, and row 33 is 51, already blue. The border goes on at the same step: column 0
    // is source column 36 and row 63 is source row 81.
    const Case cases[] = {
            {0, 0, kRed}, {10, 10, kRed}, {10, 50, kGreen}, {50, 10, kBlue}, {50, 50, kYellow},
            {63, 63, kYellow}, {63, 0, kBlue}, {0, 63, kGreen},
            // Column 2 is the tile's west edge, source column 40; column 31 is
            // source column 98, column 33 is 102.
            {20, 31, kRed}, {20, 33, kGreen}, {31, 20, kRed}, {33, 20, kBlue},
    };
    for (const Case& c : cases) EXPECT_EQ(At(c.r, c.c), c.colour) << c.r << "," << c.c;
}

TEST_F(TileTextureTest, TheBorderBeyondTheImageStaysBlackAndTheInteriorTakesTheEdge)
{
    MakeSource();
    // West and south edges on the image's, east edge 60 pixels past it.
    mSlicer.Slice(mSource, false, 64, 0, 100, 260, 40);
    struct Case {
        int r, c;
        SColour colour;
    };
    // A column now spans 260 / 60 source pixels, so column 61 falls near 256, past the 200 there
    // are, and takes the edge colour as interior. Column 62 falls at 260 but belongs to the
    // border, so it stays black. Going down, row 61 is source row 99, row 62 is 100 and row 63 is
    // 101.
    const Case cases[] = {
            {10, 0, kBlack}, {10, 1, kBlack}, {10, 2, kRed},        // west border outside, edge inside
            {10, 61, kGreen}, {10, 62, kBlack}, {10, 63, kBlack},   // interior past the east edge: the edge pixel
            {61, 10, kBlue}, {62, 10, kBlue}, {63, 10, kBlack},     // v = 1 still sampled, past it black
            {0, 10, kRed}, {1, 10, kRed},                           // the northern border lies inside
            {63, 63, kBlack}, {61, 61, kYellow},
    };
    for (const Case& c : cases) EXPECT_EQ(At(c.r, c.c), c.colour) << c.r << "," << c.c;
    // A second slice starts from black again.
    mSlicer.Slice(mSource, false, 64, 40, 80, 160, 20);
    // This pixel was black border in the slice before; now it is source column 36, inside the
    // image.
    EXPECT_EQ(At(10, 0), kRed);
}

TEST_F(TileTextureTest, TheTemporaryTgaShowsTheNorthernRowAtTheBottom)
{
    std::vector<STargaPixel> pixels(64 * 64, STargaPixel{10, 20, 230, 0});
    for (int c = 0; c < 64; ++c) pixels[c] = STargaPixel{200, 30, 40, 0};
    // Row 1, column 5: a single pixel off the axis of symmetry, which would show a left-right flip
    // or a shift by a row.
    pixels[64 + 5] = STargaPixel{240, 240, 20, 0};
    const std::string targa = tileTargaBytes(pixels.data(), 64);
    ASSERT_EQ(targa.size(), 18u + 64 * 64 * 3);
    // Type 2 is uncompressed true colour, then come width and height 64 in little-endian order, 24
    // bits a pixel and descriptor 0. The length is given because the text holds zero bytes, which
    // would otherwise end it at once.
    EXPECT_EQ(targa.substr(0, 18), std::string("\0\0\2\0\0\0\0\0\0\0\0\0\x40\0\x40\0\x18\0", 18));
    tool_test::writeBytes(mFolder.path() / "t.tga", targa);
    const auto decoded = tool_test::run(tool_test::kTgaToPpm, {"t.tga"}, mFolder.str());
    ASSERT_EQ(decoded.exitCode, 0) << decoded.err;
    const std::string header = "P6\n64 64\n255\n";
    ASSERT_EQ(decoded.out.substr(0, header.size()), header);
    // Rows count from the top of the decoded picture. The casts to uint8_t matter where char is
    // signed: 200 would otherwise read as -56.
    auto pixel = [&](int y, int x) {
        const size_t at = header.size() + 3 * (static_cast<size_t>(y) * 64 + x);
        return SColour{static_cast<uint8_t>(decoded.out[at]), static_cast<uint8_t>(decoded.out[at + 1]),
                       static_cast<uint8_t>(decoded.out[at + 2])};
    };
    // Descriptor 0 puts the first stored row at the bottom, so texture row 0 appears at y = 63 and
    // row 1 at y = 62.
    EXPECT_EQ(pixel(63, 0), kRed);
    EXPECT_EQ(pixel(63, 63), kRed);
    EXPECT_EQ(pixel(62, 5), kYellow);
    EXPECT_EQ(pixel(62, 6), kBlue);
    EXPECT_EQ(pixel(0, 0), kBlue);
}

TEST_F(TileTextureTest, TheStoredRawAndPaletteDecodeToTheSampledColours)
{
    MakeSource();
    mSlicer.Slice(mSource, false, 128, 40, 80, 160, 20);
    // The folder has to exist before the store, which fails when it cannot create the temporary
    // TGA.
    ASSERT_TRUE(platform::createDirectories(globeTileFolder(0, 0)));
    std::string fault;
    const std::string raw = tileTextureFile(0, 0, 0, false, "RAW");
    ASSERT_TRUE(storeTileTexture(mSlicer.Pixels(), 128, tileTextureFile(0, 0, 0, false, "TGA"), raw, fault)) << fault;
    EXPECT_EQ(fault, "");
    // One folder for both spellings, and no temporary file left in it.
    EXPECT_EQ(tool_test::folderNames(mFolder.path() / "DATA"), std::vector<std::string>{"D000000"});
    const auto folder = mFolder.path() / "DATA" / "D000000";
    EXPECT_EQ(tool_test::folderNames(folder), (std::vector<std::string>{"00000000.ACT", "00000000.RAW"}));
    // One palette index for each of the 128 * 128 pixels, and 256 palette entries of three bytes.
    EXPECT_EQ(std::filesystem::file_size(folder / "00000000.RAW"), 16384u);
    EXPECT_EQ(std::filesystem::file_size(folder / "00000000.ACT"), 768u);

    // The RAW is read as a grey image whose values are looked up in the palette, read as a strip
    // of 256 pixels. Integer interpolation takes the entry itself; blending neighbouring entries
    // would give colours that are not in the palette.
    const auto decoded = tool_test::run(
            tool_test::kConvert,
            {"-size", "128x128", "-depth", "8", "gray:DATA/D000000/00000000.RAW", "(", "-size", "256x1", "-depth", "8",
             "rgb:DATA/D000000/00000000.ACT", ")", "-interpolate", "Integer", "-clut", "-depth", "8", "rgb:-"},
            mFolder.str());
    ASSERT_EQ(decoded.exitCode, 0) << decoded.err;
    ASSERT_EQ(decoded.out.size(), 128u * 128 * 3);
    int differing = 0;
    for (int r = 0; r < 128; ++r)
        for (int c = 0; c < 128; ++c) {
            const size_t at = 3 * (static_cast<size_t>(r) * 128 + c);
            const SColour got{static_cast<uint8_t>(decoded.out[at]), static_cast<uint8_t>(decoded.out[at + 1]),
                              static_cast<uint8_t>(decoded.out[at + 2])};
            // Row r of the RAW is compared with row r of the slicer, so the upside-down order of
            // the temporary TGA must not carry over. Counting gives one failure instead of up to
            // 16384.
            differing += !(got == At(r, c));
        }
    EXPECT_EQ(differing, 0);
    EXPECT_EQ(At(10, 10), kRed);
    EXPECT_EQ(At(10, 120), kGreen);
    EXPECT_EQ(At(120, 10), kBlue);
}

TEST_F(TileTextureTest, AFolderWithADotHoldsTheRawAndItsPalette)
{
    MakeSource();
    mSlicer.Slice(mSource, false, 64, 40, 80, 160, 20);
    ASSERT_TRUE(platform::createDirectories("d.1"));
    std::string fault;
    ASSERT_TRUE(storeTileTexture(mSlicer.Pixels(), 64, "d.1/t.TGA", "d.1/T.RAW", fault)) << fault;
    EXPECT_EQ(tool_test::folderNames(mFolder.path() / "d.1"), (std::vector<std::string>{"T.ACT", "T.RAW"}));
    // Cutting the path at its first dot, the one in the folder's name, would put the palette
    // beside the folder instead of in it.
    EXPECT_FALSE(std::filesystem::exists(mFolder.path() / "D.ACT"));
}

TEST_F(TileTextureTest, ATgaThatCannotBeWrittenLeavesNoTexture)
{
    std::vector<STargaPixel> pixels(64 * 64);
    std::string fault;
    // The folder DATA\d001001 is never made, so creating the TGA fails; the store must report that
    // path as it was given and create nothing, not even the folder.
    EXPECT_FALSE(storeTileTexture(pixels.data(), 64, "DATA\\d001001\\00000000.TGA", "DATA\\d001001\\00000000.RAW", fault));
    EXPECT_EQ(fault, "Unable to create the temporary image DATA\\d001001\\00000000.TGA.");
    EXPECT_TRUE(tool_test::folderNames(mFolder.path()).empty());
}

TEST_F(TileTextureTest, TileInsideRectangleAcrossTheMeridian)
{
    // Latitude and longitude are in arc seconds and a full circle is 1296000, so this rectangle
    // runs from 1000 west of the meridian to 2000 east of it, and its west edge has the larger
    // number. Comparing longitudes without wrapping would reject tiles that lie inside.
    const SPosition a(0.0, 1295000.0, 0.0), b(3600.0, 2000.0, 0.0);
    struct Case {
        SPosition s, n;
        bool inside;
    };
    // A tile equal to the rectangle counts as inside. Each of the last four cases breaks a single
    // limit, in the order south, north, west, east.
    const Case cases[] = {
            {SPosition(0.0, 1295000.0, 0.0), SPosition(3600.0, 2000.0, 0.0), true},
            {SPosition(10.0, 1295500.0, 0.0), SPosition(20.0, 500.0, 0.0), true},
            {SPosition(-1.0, 1295500.0, 0.0), SPosition(20.0, 500.0, 0.0), false},
            {SPosition(10.0, 1295500.0, 0.0), SPosition(3601.0, 500.0, 0.0), false},
            {SPosition(10.0, 1294999.0, 0.0), SPosition(20.0, 500.0, 0.0), false},
            {SPosition(10.0, 1295500.0, 0.0), SPosition(20.0, 2001.0, 0.0), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isTileInsideRectangle(c.s, c.n, a, b), c.inside) << c.s.latitude << " " << c.n.longitude.value();
}

}  // namespace
