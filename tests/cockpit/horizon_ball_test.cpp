// The horizon ball: its shading settings, the texel each pixel samples for an
// attitude, its buffers at awkward sizes, and its copy to 16- and 32-bit
// frames, clipped.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "cockpit/sample_cockpit.h"
#include "cockpit/screens/horizon_ball.h"
#include "cockpit_art_fixture.h"
#include "render/images/color_tables.h"
#include "render/video/frame_buffer.h"
#include "support/restored_value.h"

namespace {

using cockpit_test::CockpitArtTest;

// art\sphere.raw where texel (row, column) is row x 512 + column + 1 (never
// 0), cut to bytes bytes.
void writeSphere(const test_support::TempFolder& folder, size_t bytes = size_t(kBallTextureSize) * kBallTextureSize * 3)
{
    // The bytes go out row by row, three to a texel with the highest first. With 511 columns,
    // column + 1 runs from 1 to 511, so no two texels share a value and the largest, 510 x 512 +
    // 511 = 261631, fits in 24 bits.
    std::string raw;
    for (int32_t row = 0; row < kBallTextureSize; ++row)
        for (int32_t column = 0; column < kBallTextureSize; ++column) {
            const uint32_t texel = uint32_t(row) * 512 + uint32_t(column) + 1;
            raw.push_back(static_cast<char>(texel >> 16));
            raw.push_back(static_cast<char>(texel >> 8));
            raw.push_back(static_cast<char>(texel));
        }
    // The default length leaves the picture whole; a smaller one may end in the middle of a texel,
    // which the short-picture test needs.
    raw.resize(bytes);
    folder.write("art/sphere.raw", raw);
}

// Puts the numbered picture into the temporary folder before each test body runs. A test that
// needs another picture writes over it, or removes it, before it makes its ball.
class HorizonBallTest : public CockpitArtTest {
protected:
    void SetUp() override
    {
        CockpitArtTest::SetUp();
        writeSphere(temp_);
    }
    // The pixel is the texel scaled by the pixel's shading.
    static void expectSamples(const CHorizonBall& ball, int32_t row, int32_t column, int32_t texelRow,
        int32_t texelColumn)
    {
        // The shading carries grain, so it is read back from the ball instead of being worked out
        // here. A step of one row changes the texel by 512, which is 2 in the middle byte and
        // still shows after any shading of 128 or more.
        EXPECT_EQ(ball.GetPixel(row, column),
            ScaleColor(ball.GetTexel(texelRow, texelColumn), uint32_t(ball.GetShading(row, column))))
            << "pixel " << row << ", " << column;
    }
};

TEST(ScaleColorTest, ScalesEachChannelWithoutOverflow)
{
    struct SCase {
        uint32_t colour, s, expected;
    };
    // Each channel becomes channel x s / 256, cut to a whole number: 0xFF x 128 / 256 is 127
    // (0x7F), and 255 x 255 / 256 is 254 (0xFE). So 256, not 255, is the scale that leaves a
    // colour unchanged.
    const SCase cases[] = {
        { 0x00FF8040, 128, 0x007F4020 },
        { 0x00FFFFFF, 255, 0x00FEFEFE },
        { 0x00FFFFFF, 256, 0x00FFFFFF },
        { 0xFFFFFFFF, 256, 0x00FFFFFF },  // the top byte is dropped
        { 0x00123456, 0, 0 },
    };
    for (const SCase& c : cases) EXPECT_EQ(ScaleColor(c.colour, c.s), c.expected) << std::hex << c.colour;
}

TEST_F(HorizonBallTest, BrightnessSetsFloorDarkeningAndFalloff)
{
    struct SCase {
        double level;
        int32_t floor, darkening, falloff;
    };
    // The cases fit straight lines cut to whole numbers. At level 0.5 the falloff is 111 / 2 =
    // 55.5, giving 55, and the darkening, which runs the other way from 255 down to 8, is 255 -
    // 123.5 = 131.5, giving 131.
    const SCase cases[] = { { 1.0, 138, 8, 111 }, { 0.5, 69, 131, 55 }, { 0.0, 0, 255, 0 } };
    CHorizonBall ball;
    // Read before any size or brightness is set: a new ball already has the floor of full
    // brightness.
    EXPECT_EQ(ball.GetShadeFloor(), 138);
    EXPECT_EQ(ball.GetGrain(), 14);
    ball.SetSize(20, 20);
    for (const SCase& c : cases) {
        ball.SetBrightness(c.level);
        EXPECT_EQ(ball.GetShadeFloor(), c.floor) << c.level;
        EXPECT_EQ(ball.GetDarkening(), c.darkening) << c.level;
        EXPECT_EQ(ball.GetSpotFalloff(), c.falloff) << c.level;
        for (int32_t row = 0; row < 20; ++row)
            for (int32_t column = 0; column < 20; ++column) {
                double x = 0, y = 0;
                // GetLens is false for a pixel outside the disc, such as a corner, and the shading
                // limits are not checked there.
                if (!ball.GetLens(row, column, x, y)) continue;
                // The grain may not push a pixel below the floor or above 255, whatever the
                // brightness.
                EXPECT_GE(ball.GetShading(row, column), c.floor);
                EXPECT_LE(ball.GetShading(row, column), 255);
            }
    }
}

TEST_F(HorizonBallTest, PitchMovesTheSampledRow)
{
    struct SCase {
        double pitch, bank;
        int32_t texelRow;
    };
    // In the third case 3.2 - 2 pi is -3.083, which gives row 256 - 502.5 = -246.5. That lies
    // above the picture's top edge and is mirrored back into it as row 246, with the column
    // unchanged.
    const SCase cases[] = {
        { 0.0, 0.0, 256 },
        { 0.2, 0.0, 288 },   // trunc(256 + 0.2 / (pi / 2) x 256)
        { 3.2, 0.0, 246 },   // taken as 3.2 - 2 pi
        { -0.2, 0.0, 223 },
        { 0.0, 1.0, 256 },   // bank turns about the centre
    };
    CHorizonBall ball;
    ball.SetSize(64, 64);
    for (const SCase& c : cases) {
        ball.SetAttitude(c.pitch, c.bank, 0.0);
        // Pixel (32, 32) is the centre of a 64 x 64 ball, so it shows the attitude's own texel.
        // Bank leaves it in place, and the sampled column stays 256 in each case.
        expectSamples(ball, 32, 32, c.texelRow, 256);
    }
}

TEST_F(HorizonBallTest, NothingHappensBeforeSetSize)
{
    CHorizonBall ball;
    ball.SetAttitude(0.0, 0.0, 0.0);
    // The filler is neither black nor a plain colour, so even a ball drawn as zeros would show up
    // in the check below.
    std::vector<uint32_t> frame(16 * 16, 0x12345678u);
    mapFrameBuffer(frame.data(), 16, 16, 32, 0);
    ball.Draw(0, 0);
    unmapFrameBuffer();
    for (uint32_t pixel : frame) EXPECT_EQ(pixel, 0x12345678u);
    EXPECT_FALSE(ball.HasBuffers());
}

TEST_F(HorizonBallTest, SizesBelowTwoLeaveNoBuffers)
{
    const int32_t sizes[][2] = { { 0, 0 }, { 1, 50 }, { 50, 1 }, { -5, 20 }, { 20, -5 } };
    for (const auto& size : sizes) {
        // A new ball for each size, so that no buffers can be left over from the size before.
        CHorizonBall ball;
        ball.SetSize(size[0], size[1]);
        EXPECT_FALSE(ball.HasBuffers()) << size[0] << " x " << size[1];
        // Without buffers both calls must return without shading or sampling anything. Nothing is
        // compared here; reaching the end of the loop is the test.
        ball.SetBrightness(0.5);
        ball.SetAttitude(0.1, 0.1, 0.0);
    }
}

TEST_F(HorizonBallTest, AwkwardSizesStayInsideTheBuffers)
{
    // The sanitizer build reports any write past a buffer.
    const int32_t sizes[][2] = { { 2, 2 }, { 20, 20 }, { 64, 64 }, { 128, 128 }, { 150, 100 }, { 3, 7 } };
    // The sizes include the smallest that gets buffers, one wider than high and one higher than
    // wide with odd sides. Brightness and attitude follow SetSize because they work on the buffers
    // it makes.
    for (const auto& size : sizes) {
        CHorizonBall ball;
        ball.SetSize(size[0], size[1]);
        ball.SetBrightness(0.7);
        ball.SetAttitude(0.3, -0.4, 0.0);
        EXPECT_TRUE(ball.HasBuffers());
    }
}

TEST_F(HorizonBallTest, WideBallCentresItsDisc)
{
    CHorizonBall ball;
    // The disc takes the shorter side as its diameter and is centred in the longer one: (150 -
    // 100) / 2 = 25 columns stay empty on each side, so the middle row is covered from column 25
    // to 124.
    ball.SetSize(150, 100);
    ball.SetAttitude(0.0, 0.0, 0.0);
    expectSamples(ball, 50, 75, 256, 256);
    int32_t first = -1, last = -1;
    for (int32_t column = 0; column < 150; ++column) {
        double x = 0, y = 0;
        if (!ball.GetLens(50, column, x, y)) {
            EXPECT_EQ(ball.GetPixel(50, column), 0u) << column;
            continue;
        }
        if (first < 0) first = column;
        last = column;
        // The centre samples row 256, whose texels have 2 in their highest colour byte. Even at
        // the floor of 138 that leaves 2 x 138 / 256 = 1, so a covered pixel there cannot be
        // mistaken for the empty 0.
        EXPECT_NE(ball.GetPixel(50, column), 0u) << column;
    }
    EXPECT_EQ(first, 25);
    EXPECT_EQ(last, 124);
}

TEST_F(HorizonBallTest, FixedSeedGivesTheSameGrain)
{
    CHorizonBall first, second;
    // The seed is fixed before SetSize, so the first shading is already made with it.
    first.FixGrainSeed(7);
    second.FixGrainSeed(7);
    first.SetSize(40, 40);
    second.SetSize(40, 40);
    // Sets the brightness the ball already has. If this shades the ball again, the grain must
    // start over from the seed instead of running on, or the two balls would differ.
    second.SetBrightness(1.0);
    for (int32_t row = 0; row < 40; ++row)
        for (int32_t column = 0; column < 40; ++column)
            ASSERT_EQ(first.GetShading(row, column), second.GetShading(row, column)) << row << ", " << column;
}

TEST_F(HorizonBallTest, ShortPictureKeepsItsTexelsAndReportsOnce)
{
    // 600 whole texels and two bytes of the next: the 511 of row 0, then columns 0 to 88 of row 1.
    writeSphere(temp_, 3 * 600 + 2);
    CHorizonBall ball;
    EXPECT_EQ(ball.GetTexel(0, 0), 1u);
    EXPECT_EQ(ball.GetTexel(1, 599 - 511), 512u + 88u + 1u);
    // The texel that was cut short counts as missing. Its two bytes are 0x00 and 0x02, so keeping
    // them would give 0x000200 here instead of 0.
    EXPECT_EQ(ball.GetTexel(1, 89), 0u);
    EXPECT_EQ(ball.GetTexel(510, 510), 0u);
    // Four texels were read, two of them beyond the file's end, yet the short file is reported
    // once.
    EXPECT_EQ(reports_.size(), 1u);
}

TEST_F(HorizonBallTest, MissingPictureGivesTheCheckerboard)
{
    // The path is relative, so the working directory must be the folder that holds the fixture's
    // picture.
    std::remove("art/sphere.raw");
    CHorizonBall ball;
    // The squares are 16 texels wide, and a texel is white when row / 16 + column / 16 is odd: (0,
    // 16) gives 1 and is white, (16, 16) gives 2 and is black.
    EXPECT_EQ(ball.GetTexel(0, 0), 0u);
    EXPECT_EQ(ball.GetTexel(0, 16), 0xFFFFFFFFu);
    EXPECT_EQ(ball.GetTexel(16, 16), 0u);
    EXPECT_EQ(ball.GetTexel(16, 15), 0xFFFFFFFFu);
}

// art\sphere.raw of one colour.
void writePlainSphere(const test_support::TempFolder& folder, uint32_t colour)
{
    // With one colour everywhere, the attitude no longer matters and the pixels differ by their
    // shading alone.
    std::string raw;
    for (int32_t i = 0; i < kBallTextureSize * kBallTextureSize; ++i) {
        raw.push_back(static_cast<char>(colour >> 16));
        raw.push_back(static_cast<char>(colour >> 8));
        raw.push_back(static_cast<char>(colour));
    }
    folder.write("art/sphere.raw", raw);
}

TEST_F(HorizonBallTest, SixteenBitPackingMatchesSDL)
{
    // The test overwrites the global pixel format for each case; this puts the old one back when
    // the test ends, also after a failed ASSERT.
    test_support::RestoredValue<SPixelFormat> format(gPixelFormat);
    struct SCase {
        uint32_t colour;
        uint32_t sdlFormat;
    };
    const SCase cases[] = { { 0x00FF8040, SDL_PIXELFORMAT_RGB565 }, { 0x00123456, SDL_PIXELFORMAT_RGB565 },
        { 0x00070307, SDL_PIXELFORMAT_RGB565 }, { 0x00FF8040, SDL_PIXELFORMAT_RGB555 } };
    for (const SCase& c : cases) {
        writePlainSphere(temp_, c.colour);
        CHorizonBall ball;
        ball.SetSize(64, 64);
        ball.SetBrightness(1.0);
        ball.SetAttitude(0.0, 0.0, 0.0);
        // The expected value is packed from the shaded pixel, not from the case's colour, because
        // the shading has already changed it.
        const uint32_t pixel = ball.GetPixel(32, 32);
        ASSERT_NE(pixel, 0u);
        SDL_PixelFormat* sdl = SDL_AllocFormat(c.sdlFormat);
        ASSERT_NE(sdl, nullptr);
        // The middle number is how many 8-bit levels share one packed level: a channel of 5 bits
        // loses 3, so 8 levels share one, and the 6-bit green of RGB565 loses 2, so 4 do. All this
        // must be set before Draw packs with it.
        gPixelFormat.red = { sdl->Rshift, 1 << sdl->Rloss, sdl->Rloss };
        gPixelFormat.green = { sdl->Gshift, 1 << sdl->Gloss, sdl->Gloss };
        gPixelFormat.blue = { sdl->Bshift, 1 << sdl->Bloss, sdl->Bloss };
        const uint16_t expected =
            static_cast<uint16_t>(SDL_MapRGB(sdl, (pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF));
        // Freed after the last use: the shifts and losses were copied as plain numbers, and
        // SDL_MapRGB has run.
        SDL_FreeFormat(sdl);
        std::vector<uint16_t> frame(64 * 64, 0);
        mapFrameBuffer(frame.data(), 64, 64, 16, 0);
        ball.Draw(0, 0);
        unmapFrameBuffer();
        EXPECT_EQ(frame[32 * 64 + 32], expected) << std::hex << c.colour;
    }
}

TEST_F(HorizonBallTest, PackingOfTheListedColours)
{
    // SDL's RGB888 to RGB565 conversion of the three colours.
    const uint32_t colours[] = { 0x00FF8040, 0x00123456, 0x00070307 };
    // 0xFF8040 packs as 31 << 11, 32 << 5 and 8, together 0xFC08. In 0x070307 each channel is
    // smaller than one packed level, so nothing is left. This pins down the SDL packing that the
    // test above compares with.
    const uint16_t packed[] = { 0xFC08, 0x11AA, 0x0000 };
    for (size_t i = 0; i < 3; ++i) {
        uint16_t out = 0;
        ASSERT_EQ(SDL_ConvertPixels(1, 1, SDL_PIXELFORMAT_RGB888, &colours[i], 4, SDL_PIXELFORMAT_RGB565, &out, 2), 0);
        EXPECT_EQ(out, packed[i]);
    }
}

TEST_F(HorizonBallTest, DrawIsClippedToTheInclusiveWindow)
{
    struct SCase {
        int32_t x, y;           // where the ball is drawn
        int32_t xMin, yMin, xMax, yMax;
        // The count is of the whole square, corners outside the disc included, which is why an
        // unclipped ball changes 100. At (-4, -3) columns 4 to 9 and rows 3 to 9 remain, 6 x 7. In
        // the last case the ball ends at column 14, just short of the window.
        int32_t drawn;          // pixels changed
    };
    // A 10 x 10 ball into a 30 x 30 frame.
    const SCase cases[] = {
        { 5, 5, 0, 0, 29, 29, 100 },
        { -4, -3, 0, 0, 29, 29, 6 * 7 },
        { 25, 26, 0, 0, 29, 29, 5 * 4 },     // the last column and row drawn
        { 5, 5, 10, 10, 12, 11, 3 * 2 },
        { 40, 5, 0, 0, 29, 29, 0 },
        { 5, -20, 0, 0, 29, 29, 0 },
        { 5, 5, 15, 15, 29, 29, 0 },
    };
    writePlainSphere(temp_, 0x00FFFFFF);
    CHorizonBall ball;
    ball.SetSize(10, 10);
    for (const SCase& c : cases) {
        std::vector<uint32_t> frame(30 * 30, 0xDEADBEEFu);
        mapFrameBuffer(frame.data(), 30, 30, 32, 0);
        // The window is narrowed once the frame is mapped, on the global that Draw clips against.
        // Both ends belong to it, so 10 to 12 is three columns.
        gFrameBuffer.xMin = c.xMin;
        gFrameBuffer.yMin = c.yMin;
        gFrameBuffer.xMax = c.xMax;
        gFrameBuffer.yMax = c.yMax;
        ball.Draw(c.x, c.y);
        unmapFrameBuffer();
        int32_t drawn = 0;
        for (int32_t row = 0; row < 30; ++row)
            for (int32_t column = 0; column < 30; ++column) {
                // ScaleColor leaves the top byte 0, so no shaded pixel can equal the filler.
                if (frame[size_t(row) * 30 + column] == 0xDEADBEEFu) continue;
                ++drawn;
                // The count alone would accept the right number of pixels in the wrong place.
                EXPECT_TRUE(column >= c.xMin && column <= c.xMax && row >= c.yMin && row <= c.yMax);
            }
        EXPECT_EQ(drawn, c.drawn) << c.x << ", " << c.y;
    }
}

} // namespace

namespace {

// The sample data's picture, as ImageMagick reads it ("convert -size 511x511
// -depth 8 rgb:sphere.raw txt:"): sky above row 256, ground from it, a white
// pitch line 10 degrees up at row 228.
TEST_F(CockpitArtTest, SampleSpherePictureLoadsAsImageMagickReadsIt)
{
    std::string error;
    // The sample data brings its own sphere.raw, so this test uses the base fixture without the
    // numbered picture.
    ASSERT_TRUE(writeSampleCockpit(temp_.path().string(), &error)) << error;
    CHorizonBall ball;
    struct SCase {
        int32_t row, column;
        uint32_t texel;
    };
    // Two pairs straddle an edge, rows 255 and 256 at the horizon and 227 and 228 at the pitch
    // line, so a picture read one row off fails. The two corners show that the data starts and
    // ends where it should.
    const SCase cases[] = { { 0, 0, 0x3070C0 }, { 255, 256, 0x3070C0 }, { 256, 256, 0x805020 }, { 510, 510, 0x805020 },
        { 228, 256, 0xFFFFFF }, { 227, 256, 0x3070C0 } };
    for (const SCase& c : cases) EXPECT_EQ(ball.GetTexel(c.row, c.column), c.texel) << c.row << ", " << c.column;
    EXPECT_TRUE(reports_.empty());
}

} // namespace
