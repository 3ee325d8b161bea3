// The cram's colour quantizer: its palette for the simple pictures whose
// result is known, its refusals, and its quality beside ImageMagick's.
#include <gtest/gtest.h>

#include <fstream>

#include "cram_test_support.h"
#include "foundation/errors/vrk_exception.h"
#include "models/cram/quantize.h"
#include "shape_test_support.h"

using namespace shape_test;

namespace {

// Adds nothing to the shape fixture, whose scratch folder and record of drawn text these tests
// use.
class CramQuantize : public ShapeTest {};

// Makes RGB pixels in equal blocks, one colour after the other: 64 pixels of two colours are 32
// and 32, the upper and lower half of an 8 x 8 picture. The division drops a remainder, so the
// count should be a multiple of the number of colours.
std::vector<uint8_t> flat(int count, std::initializer_list<std::array<uint8_t, 3>> colours)
{
    std::vector<uint8_t> rgb;
    const int each = count / static_cast<int>(colours.size());
    for (const auto& c : colours)
        for (int i = 0; i < each; ++i) rgb.insert(rgb.end(), c.begin(), c.end());
    return rgb;
}

TEST_F(CramQuantize, OneColourTakesTheLastEntryAfterBlackOnes)
{
    const std::vector<uint8_t> rgb = flat(64, {{{90, 120, 30}}});
    std::vector<uint8_t> indices, palette;
    ASSERT_EQ(quantizeImage(rgb.data(), indices, palette, 8, 8, 24, 2, true), 1);
    ASSERT_EQ(palette.size(), 768u);
    // The OR of the three components is 0 only when each of them is 0, that is, when the entry is
    // black.
    for (int i = 0; i < 255; ++i) ASSERT_EQ(palette[3 * i] | palette[3 * i + 1] | palette[3 * i + 2], 0) << i;
    EXPECT_EQ(palette[765], 90);
    EXPECT_EQ(palette[766], 120);
    EXPECT_EQ(palette[767], 30);
    for (uint8_t index : indices) ASSERT_EQ(index, 255);
    EXPECT_TRUE(drew(2, "24-bit color"));
    EXPECT_TRUE(drew(4, "Performing color quantization..."));
    EXPECT_TRUE(drew(4, "256-color palette created"));
}

TEST_F(CramQuantize, TwoColoursUseTwoEntriesInLuminanceOrder)
{
    // Red first in the picture, darker blue second: the palette puts the
    // darker one first, and red stays in the first component.
    const std::vector<uint8_t> rgb = flat(64, {{{250, 10, 10}}, {{10, 10, 120}}});
    std::vector<uint8_t> indices, palette;
    quantizeImage(rgb.data(), indices, palette, 8, 8, 24, 0, false);
    // The last six bytes are entries 254 and 255. By the weights used below blue has luminance 3 +
    // 5.9 + 13.2 = 22.1 and red 75 + 5.9 + 1.1 = 82, so blue comes first.
    EXPECT_EQ(std::vector<uint8_t>(palette.end() - 6, palette.end()),
              (std::vector<uint8_t>{10, 10, 120, 250, 10, 10}));
    for (int i = 0; i < 64; ++i) ASSERT_EQ(indices[i], i < 32 ? 255 : 254) << i;
    // The order must hold over the whole palette, unused entries included.
    for (int i = 0; i + 1 < 256; ++i) {
        const auto lum = [&](int k) { return 0.3 * palette[3 * k] + 0.59 * palette[3 * k + 1] + 0.11 * palette[3 * k + 2]; };
        ASSERT_LE(lum(i), lum(i + 1)) << i;
    }
}

TEST_F(CramQuantize, RefusesWhatItCannotQuantize)
{
    struct Case {
        int depth;
        const char* message;
    };
    const Case cases[] = {{32, "Nothing to quantize."}, {12, "Invalid bit depth [12] for bitmap"}};
    // Room for 4 x 4 pixels at four bytes each, enough for the deepest case.
    const std::vector<uint8_t> pixels(4 * 16, 100);
    for (const Case& c : cases) {
        std::vector<uint8_t> indices, palette;
        try {
            quantizeImage(pixels.data(), indices, palette, 4, 4, c.depth, 0, false);
            ADD_FAILURE() << c.depth;
        } catch (const VRK_BasicException& e) {
            EXPECT_STREQ(e.getMessage(), c.message);
        }
    }
}

TEST_F(CramQuantize, QualityBesideImageMagick)
{
    // The fixed seed makes the plasma repeatable, and dithering is off so that both quantizers are
    // judged by their palettes and nearest colours alone.
    ASSERT_EQ(cram_test::shell(root_, "convert -size 256x256 -seed 7 plasma:fractal -depth 8 p.png && "
                                      "convert p.png -depth 8 rgb:p.rgb && "
                                      "convert p.png -dither None -colors 256 im.png")
                  .exitCode,
              0);
    const auto bytes = render_test::readFile(root_ / "p.rgb");
    ASSERT_EQ(bytes.size(), 3u * 256 * 256);
    std::vector<uint8_t> indices, palette;
    quantizeImage(bytes.data(), indices, palette, 256, 256, 24, 0, false);
    std::vector<uint8_t> mapped;
    for (uint8_t index : indices) mapped.insert(mapped.end(), palette.begin() + 3 * index, palette.begin() + 3 * index + 3);
    render_test::writeFile(root_ / "q.rgb", mapped);
    ASSERT_EQ(cram_test::shell(root_, "convert -size 256x256 -depth 8 rgb:q.rgb q.png").exitCode, 0);
    // compare prints its metric on the error stream, and atof takes the number in front. Its exit
    // code is not checked because it is nonzero for pictures that merely differ.
    auto rmse = [&](const char* image) {
        const auto result = cram_test::shell(root_, std::string("compare -metric RMSE ") + image + " p.png null:");
        return std::atof(result.err.c_str());
    };
    const double ours = rmse("q.png");
    const double theirs = rmse("im.png");
    std::printf("RMSE: quantizer %.1f, ImageMagick %.1f (%.3f)\n", ours, theirs, ours / theirs);
    // A failed comparison would read as 0 and make the ratio meaningless.
    EXPECT_GT(theirs, 0);
    // A quarter more error is accepted: against 400 the quantizer may reach 500.
    EXPECT_LE(ours, 1.25 * theirs);
}

}  // namespace
