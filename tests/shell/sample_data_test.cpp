#include "shell/sample_data.h"

#include "shell/global_fonts.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

constexpr uint8_t kBackground = 255;
constexpr uint8_t kMarker = 1;

// Font images too small for every glyph, even at the smallest size: the
// glyphs that fit are drawn and the last drawn line is closed inside the
// image.
TEST(SampleData, FontImageTooSmallForItsGlyphsStaysClosedAndInBounds)
{
    struct Case {
        int32_t width;
        int32_t height;
    };
    const Case cases[] = {{40, 12}, {40, 20}, {24, 9}, {60, 31}, {16, 2}};
    for (const Case& c : cases) {
        const SGlobalFont entry{nullptr, "small.raw", c.width, c.height, 32, 126, 0, 0, 1, 0, 0};
        std::vector<uint8_t> image = sampleBitFont(entry);
        ASSERT_EQ(image.size(), static_cast<size_t>(c.width) * static_cast<size_t>(c.height)) << c.height;
        // The rows that hold markers; the last of them is the closing row,
        // whose one marker is in column 0.
        std::vector<int> markerRows;
        for (int row = 0; row < c.height; ++row) {
            for (int col = 0; col < c.width; ++col) {
                if (image[static_cast<size_t>(row) * c.width + col] == kMarker) {
                    markerRows.push_back(row);
                    break;
                }
            }
        }
        ASSERT_FALSE(markerRows.empty()) << c.height;
        const int closing = markerRows.back();
        EXPECT_EQ(image[static_cast<size_t>(closing) * c.width], kMarker) << c.height;
        for (int col = 1; col < c.width; ++col)
            EXPECT_NE(image[static_cast<size_t>(closing) * c.width + col], kMarker) << c.height << " col " << col;
        // Nothing is drawn below the closing row.
        for (size_t i = static_cast<size_t>(closing + 1) * c.width; i < image.size(); ++i)
            ASSERT_EQ(image[i], kBackground) << c.height << " at " << i;
    }
}

}  // namespace
