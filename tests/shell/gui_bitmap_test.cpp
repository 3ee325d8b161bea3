// Map images: BMP files written by ImageMagick load to the pixels that
// ImageMagick itself decodes, converted to 1-5-5-5.
#include "shell/ui/gui_bitmap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bmp_test_support.h"
#include "support/temp_folder.h"

namespace {

using test_support::readAll;
using test_support::run;

void writeAll(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Loads the bytes as a map image; the text of the exception, or "" when it loaded.
std::string loadBytes(GUIBitmap& bitmap, const std::vector<uint8_t>& bytes)
{
    // The folder lasts only for this call, so the image must have taken in its pixels before Load
    // returns.
    test_support::TempFolder folder;
    const std::string path = folder.file("map.bmp");
    writeAll(path, bytes);
    FILE* file = std::fopen(path.c_str(), "rb");
    std::string error;
    try {
        bitmap.Load(file);
    } catch (const char* text) {
        // Load reports failure by throwing a text, which is copied here; an empty string therefore
        // means success.
        error = text;
    }
    // Reached after success and failure alike, since the caller and not Load closes the file.
    std::fclose(file);
    return error;
}

class MapImageTest : public testing::Test {
protected:
    // ImageMagick's image of the size and its RGB bytes, top row first.
    void makeImage(int width, int height, const std::string& extra = "")
    {
        const std::string bmp = mFolder.file("map.bmp");
        // The fixed seed makes the plasma image repeatable. The extra options stand before the
        // output name so that they affect how the BMP is written.
        ASSERT_TRUE(run("convert -size " + std::to_string(width) + "x" + std::to_string(height) +
                        " -seed 7 plasma: " + extra + " BMP3:" + bmp))
            << "ImageMagick's convert is needed";
        mBytes = readAll(bmp);
        // Decoded from the finished BMP rather than from the plasma source, so both sides start
        // from the same file.
        ASSERT_TRUE(run("convert " + bmp + " rgb:" + mFolder.file("map.rgb")));
        mRgb = readAll(mFolder.file("map.rgb"));
        ASSERT_EQ(mRgb.size(), static_cast<size_t>(width) * height * 3);
    }

    void expectPixels(GUIBitmap& bitmap, int width, int height)
    {
        ASSERT_EQ(bitmap.GetFrame().width(), width);
        ASSERT_EQ(bitmap.GetFrame().height(), height);
        EXPECT_EQ(bitmap.GetFrame().left, 0);
        EXPECT_EQ(bitmap.GetFrame().top, 0);
        // Rows have no padding at two bytes a pixel, which lets the loop below run through the
        // image with one index.
        EXPECT_EQ(bitmap.GetPitch(), width * 2);
        const uint16_t* pixels = bitmap.GetPixels1555();
        // Counted and checked once, so a wrong image gives one failure rather than one for each
        // pixel.
        int wrong = 0;
        for (int i = 0; i < width * height; ++i) {
            const uint8_t* rgb = &mRgb[static_cast<size_t>(i) * 3];
            // Each channel keeps its top five bits: red 255, green 128 and blue 0 become 31, 16
            // and 0, which pack to 0x7E00.
            const uint16_t expected = static_cast<uint16_t>(((rgb[0] >> 3) << 10) | ((rgb[1] >> 3) << 5) | (rgb[2] >> 3));
            if (pixels[i] != expected) ++wrong;
        }
        EXPECT_EQ(wrong, 0);
    }

    test_support::TempFolder mFolder;
    // Replaced by the next makeImage, so a test that needs an older file has to copy it.
    std::vector<uint8_t> mBytes;
    std::vector<uint8_t> mRgb;
};

TEST_F(MapImageTest, BottomUpAndTopDownFilesGiveImageMagicksPixels)
{
    // File rows are padded to four bytes, and these widths need one, two or three bytes of
    // padding: 1 pixel takes 3 + 1, 2 take 6 + 2 and 7 take 21 + 3.
    const int sizes[][2] = {{1, 1}, {2, 3}, {5, 4}, {7, 5}, {33, 9}};
    for (const auto& size : sizes) {
        const int width = size[0];
        const int height = size[1];
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        makeImage(width, height);
        GUIBitmap bitmap;
        EXPECT_EQ(loadBytes(bitmap, mBytes), "");
        expectPixels(bitmap, width, height);

        // The same image stored top-down: the height negated, the rows reversed.
        std::vector<uint8_t> topDown = mBytes;
        // The header keeps the start of the pixels at bytes 10 to 13, lowest byte first.
        const uint32_t offset = topDown[10] | topDown[11] << 8 | topDown[12] << 16 | uint32_t(topDown[13]) << 24;
        const int32_t negated = -height;
        // The height is at byte 22 in two's complement, so -3 is written as FD FF FF FF.
        for (int i = 0; i < 4; ++i) topDown[22 + i] = static_cast<uint8_t>(uint32_t(negated) >> (8 * i));
        // Bytes of a padded row: for width 5, 151 / 8 gives 18, which is cut down to 16, that is
        // 15 of colour and 1 of padding.
        const size_t rowBytes = static_cast<size_t>(((24 * width + 31) / 8) & ~3);
        for (int row = 0; row < height; ++row) {
            // Row 0 of the new file takes the last row of the old one, so the picture itself stays
            // the same.
            std::copy_n(mBytes.begin() + offset + static_cast<std::ptrdiff_t>(rowBytes * (height - 1 - row)), rowBytes,
                        topDown.begin() + offset + static_cast<std::ptrdiff_t>(rowBytes * row));
        }
        GUIBitmap flipped;
        EXPECT_EQ(loadBytes(flipped, topDown), "");
        expectPixels(flipped, width, height);
    }
}

TEST_F(MapImageTest, PixelsStartAtTheHeadersOffset)
{
    makeImage(3, 2);
    // Eight bytes of something else between the headers and the rows.
    std::vector<uint8_t> moved(mBytes.size() + 8, 0xEE);
    std::copy(mBytes.begin(), mBytes.begin() + 54, moved.begin());
    std::copy(mBytes.begin() + 54, mBytes.end(), moved.begin() + 62);
    // 54 bytes of headers plus the 8 inserted ones. The file size field is left as it was, and the
    // load still has to succeed.
    moved[10] = 62;
    GUIBitmap bitmap;
    EXPECT_EQ(loadBytes(bitmap, moved), "");
    expectPixels(bitmap, 3, 2);
}

TEST_F(MapImageTest, PaletteAndCompressedFilesAreRefused)
{
    struct Case {
        const char* options;
        const char* error;
    };
    // The RLE file has a palette as well but must give the compression text, so compression has to
    // be checked before the bit depth.
    const Case cases[] = {
        {"-type palette -compress none", "The map image is not in 24-bit format."},
        {"-type palette -compress RLE", "The map image file is compressed.  Compression is not supported.."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        makeImage(7, 5, c.options);
        GUIBitmap bitmap;
        EXPECT_EQ(loadBytes(bitmap, mBytes), c.error);
        EXPECT_FALSE(bitmap.HasPixels());
    }
}

TEST_F(MapImageTest, DamagedFilesAreRefusedWithoutPixels)
{
    makeImage(5, 4);
    const char* const kFormat = "The map image file is not of the correct format.";
    // Copies the good file and overwrites four bytes at the given place, lowest first: 10 is the
    // pixel offset, 18 the width and 22 the height.
    auto with32 = [&](size_t at, int32_t value) {
        std::vector<uint8_t> bytes = mBytes;
        for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(uint32_t(value) >> (8 * i));
        return bytes;
    };
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    std::vector<uint8_t> notBm = mBytes;
    notBm[0] = 'X';
    // The cases own copies of their bytes, because the loop replaces mBytes. The byte missing from
    // "one byte short" is only row padding, yet the file is refused. The offset 0x7FFFFFF0 plus
    // the 64 bytes of rows exceeds a signed 32-bit number, so an end computed that way would wrap
    // and look small.
    const Case cases[] = {
        {"empty", {}},
        {"file header only", std::vector<uint8_t>(mBytes.begin(), mBytes.begin() + 14)},
        {"not BM", notBm},
        {"one byte short", std::vector<uint8_t>(mBytes.begin(), mBytes.end() - 1)},
        {"rows missing", std::vector<uint8_t>(mBytes.begin(), mBytes.begin() + 60)},
        {"width 0", with32(18, 0)},
        {"width negative", with32(18, -5)},
        {"height 0", with32(22, 0)},
        {"huge", with32(18, 1 << 20)},
        {"offset past the end", with32(10, 0x7FFFFFF0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GUIBitmap bitmap;
        // An image loaded before is gone after a failed load.
        makeImage(2, 2);
        EXPECT_EQ(loadBytes(bitmap, mBytes), "");
        EXPECT_EQ(loadBytes(bitmap, c.bytes), kFormat);
        EXPECT_FALSE(bitmap.HasPixels());
        makeImage(5, 4);
    }
}

TEST(MapImage, BottomUpTwoByTwoPutsTheFirstFileRowLast)
{
    // Two rows of 2 pixels (6 bytes and 2 of padding): blue then red on the
    // first row of the file, green then white on the second.
    std::vector<uint8_t> bytes = {'B', 'M', 70, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,
                                  40, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 1, 0, 24, 0, 0, 0, 0, 0,
                                  16, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    // A pixel is stored blue, green, red, so 255, 0, 0 is blue. Two zero bytes end each row.
    const uint8_t rows[] = {255, 0, 0, 0, 0, 255, 0, 0, 0, 255, 0, 255, 255, 255, 0, 0};
    bytes.insert(bytes.end(), std::begin(rows), std::end(rows));
    GUIBitmap bitmap;
    ASSERT_EQ(loadBytes(bitmap, bytes), "");
    // The height is positive, so the file's second row comes out on top.
    const uint16_t* pixels = bitmap.GetPixels1555();
    EXPECT_EQ(pixels[0], 0x03E0);  // green
    EXPECT_EQ(pixels[1], 0x7FFF);  // white
    EXPECT_EQ(pixels[2], 0x001F);  // blue
    EXPECT_EQ(pixels[3], 0x7C00);  // red
}

TEST(MapImage, LoadFileWithoutTheFileLeavesNoPixels)
{
    GUIBitmap bitmap;
    uint16_t buffer[4] = {};
    // Gives the image pixels first, so that the failed load has something to drop. LoadFile must
    // not let an exception out here, as that would fail the test.
    bitmap.SetPixels(buffer, 2, 2, 4, false);
    bitmap.LoadFile("no such map.bmp");
    EXPECT_FALSE(bitmap.HasPixels());
}

}  // namespace
