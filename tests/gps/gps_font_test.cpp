#include "gps/radio/gps_font.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "../render/twod_test_support.h"
#include "gps/kln89_fakes.h"
#include "render/draw2d/draw_surface.h"
#include "shell/startup/sample_data.h"
#include "support/run_program.h"
#include "support/temp_folder.h"

namespace {

using gps_test::CountedChecks;

constexpr size_t kFileRow = static_cast<size_t>(CGPSFont::kGlyphCount) * CGPSFont::kLargeWidth;

// The font as the program reads it, from art\digittxt.raw in a folder.
struct SFontFolder {
    test_support::TempFolder folder;
    test_support::CurrentFolder current{folder.path()};

    void write(const std::vector<uint8_t>& bytes) const
    {
        folder.write("art/digittxt.raw", std::string(bytes.begin(), bytes.end()));
    }
};

// The count of lit pixels of a glyph.
int litCount(const CGPSFont& font, int32_t code, bool large)
{
    int count = 0;
    for (int32_t y = 0; y < CGPSFont::kLargeHeight; ++y)
        for (int32_t x = 0; x < CGPSFont::kLargeWidth; ++x) count += font.isLit(code, x, y, large);
    return count;
}

TEST(GPSFont, SampleFileHasTheReceiversLayout)
{
    const std::vector<uint8_t> bytes = sampleDigitFont();
    ASSERT_EQ(bytes.size(), 64512u);
    for (size_t at = 0; at < bytes.size(); ++at) ASSERT_TRUE(bytes[at] == 0 || bytes[at] == 255) << at;
    CGPSFont font;
    ASSERT_TRUE(font.read(bytes.data(), bytes.size()));
    // Every character a page writes has a glyph; the blank has none.
    for (int code : std::initializer_list<int>{'A', 'Z', '0', '9', '-', '.', '\'', ':', '^', '&', '{', '|', ';', '<', '_', 92, 96, 128, 137})
        EXPECT_GT(litCount(font, code, true), 0) << code;
    EXPECT_EQ(litCount(font, ' ', true), 0);
    // The alternate digits differ from the digits.
    for (int digit = 0; digit < 10; ++digit) {
        bool differs = false;
        for (int32_t y = 0; y < CGPSFont::kLargeHeight; ++y)
            for (int32_t x = 0; x < CGPSFont::kLargeWidth; ++x)
                differs |= font.isLit('0' + digit, x, y, true) != font.isLit(128 + digit, x, y, true);
        EXPECT_TRUE(differs) << digit;
    }
}

// netpbm reads the file as one grey image of 3584 x 18: glyph g occupies
// columns 14g to 14g + 13 of every row.
TEST(GPSFont, MakesampleWritesTheFont)
{
    test_support::TempFolder temp;
    std::string error;
    ASSERT_TRUE(writeSampleData(temp.file("data"), &error)) << error;
    const std::string written = temp.read("data/art/digittxt.raw");
    EXPECT_EQ(written.size(), 64512u);
    const std::vector<uint8_t> expected = sampleDigitFont();
    EXPECT_TRUE(written == std::string(expected.begin(), expected.end()));
}

TEST(GPSFont, GlyphsEqualWhatRawtopgmShows)
{
    SFontFolder fonts;
    fonts.write(sampleDigitFont());
    test_support::ProgramRun call;
    call.program = "/usr/bin/rawtopgm";
    call.args = {"3584", "18", "art/digittxt.raw"};
    call.folder = fonts.folder.str();
    const test_support::ProgramResult made = test_support::runProgram(call);
    ASSERT_EQ(made.exitCode, 0) << made.err;
    fonts.folder.write("font.pgm", made.out);
    twod_test::SIndexImage image;
    ASSERT_TRUE(twod_test::readPGM(fonts.folder.path() / "font.pgm", image));
    ASSERT_EQ(image.width, 3584);
    ASSERT_EQ(image.height, 18);

    CountedChecks checks;
    CGPSFont font;
    ASSERT_TRUE(font.load());
    EXPECT_EQ(CountedChecks::counted, 0);
    for (int code : std::initializer_list<int>{'A', '7', 92, 96, 133, 255}) {
        for (int32_t y = 0; y < CGPSFont::kLargeHeight; ++y)
            for (int32_t x = 0; x < CGPSFont::kLargeWidth; ++x)
                ASSERT_EQ(font.isLit(code, x, y, true), image.at(code * 14 + x, y) == 255)
                    << "glyph " << code << " at " << x << "," << y;
    }
    EXPECT_EQ(image.at(910, 0), 0);  // glyph 'A' begins at column 910
}

TEST(GPSFont, SmallGlyphSamplesTheLargeOne)
{
    const std::vector<uint8_t> bytes = sampleDigitFont();
    CGPSFont font;
    font.read(bytes.data(), bytes.size());
    for (int32_t code = 0; code < CGPSFont::kGlyphCount; ++code) {
        for (int32_t y = 0; y < CGPSFont::kSmallHeight; ++y) {
            for (int32_t x = 0; x < CGPSFont::kSmallWidth; ++x) {
                const bool expected = x > 0 && y > 0 && font.isLit(code, 2 * x - 1, 2 * y - 1, true);
                ASSERT_EQ(font.isLit(code, x, y, false), expected) << code << " at " << x << "," << y;
            }
        }
    }
}

// Only 255 is lit; any other byte, however bright, is dark.
TEST(GPSFont, OnlyFullBytesAreLit)
{
    std::vector<uint8_t> bytes(CGPSFont::kFileSize, 0);
    const struct {
        uint8_t value;
        bool lit;
    } cases[] = {{255, true}, {254, false}, {1, false}, {128, false}};
    for (size_t i = 0; i < std::size(cases); ++i) bytes[i] = cases[i].value;  // glyph 0, row 0, columns 0..3
    CGPSFont font;
    font.read(bytes.data(), bytes.size());
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(font.isLit(0, static_cast<int32_t>(i), 0, true), cases[i].lit) << int(cases[i].value);
}

TEST(GPSFont, MissingFileGivesBlankGlyphsAndOneReport)
{
    SFontFolder fonts;  // no art folder at all
    CountedChecks checks;
    CGPSFont font;
    EXPECT_FALSE(font.load());
    EXPECT_EQ(CountedChecks::counted, 1);
    for (int32_t code = 0; code < CGPSFont::kGlyphCount; ++code) {
        ASSERT_EQ(litCount(font, code, true), 0) << code;
        ASSERT_EQ(litCount(font, code, false), 0) << code;
    }
}

// A file cut after the third row keeps rows 0 to 2 of every glyph; a second
// load of the whole file after it forgets nothing.
TEST(GPSFont, ShortFileKeepsTheRowsRead)
{
    std::vector<uint8_t> whole(CGPSFont::kFileSize, 255);
    SFontFolder fonts;
    fonts.write(std::vector<uint8_t>(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(3 * kFileRow)));
    CountedChecks checks;
    CGPSFont font;
    EXPECT_FALSE(font.load());
    EXPECT_EQ(CountedChecks::counted, 1);
    for (int32_t code : {0, 65, 255}) {
        for (int32_t y = 0; y < CGPSFont::kLargeHeight; ++y)
            EXPECT_EQ(font.isLit(code, 5, y, true), y < 3) << code << " row " << y;
        // Small row 1 samples large row 1; row 2 samples row 3, already blank.
        EXPECT_TRUE(font.isLit(code, 1, 1, false));
        EXPECT_FALSE(font.isLit(code, 1, 2, false));
    }
    fonts.write(whole);
    EXPECT_TRUE(font.load());
    EXPECT_EQ(litCount(font, 200, true), CGPSFont::kLargeWidth * CGPSFont::kLargeHeight);
}

// Drawing plots exactly the lit pixels at both scales, in the current colour;
// codes outside the font draw nothing.
TEST(GPSFont, DrawsLitPixelsAtBothScales)
{
    const std::vector<uint8_t> bytes = sampleDigitFont();
    CGPSFont font;
    font.read(bytes.data(), bytes.size());
    twod_test::TwoDFrame frame(64, 32, 8);
    CDrawSurface surface(0, 0, 64, 32);
    CDrawSurface::setColor(9);
    font.drawGlyph(surface, 3, 2, 'A', true);
    font.drawGlyph(surface, 40, 20, 'A', false);
    font.drawGlyph(surface, 20, 2, 256, true);
    font.drawGlyph(surface, 20, 2, -1, true);
    font.drawGlyph(surface, 20, 2, 1000, false);
    CDrawSurface::setColor(0);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 64; ++x) {
            const bool expected = font.isLit('A', x - 3, y - 2, true) || font.isLit('A', x - 40, y - 20, false);
            ASSERT_EQ(frame.is(x, y, 9), expected) << x << "," << y;
        }
    }
}

}  // namespace
