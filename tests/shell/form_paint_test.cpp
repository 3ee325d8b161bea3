// The painter copies a drawn view into the 32-bit frame: every pixel format
// the view is drawn in converts to the same colours, and a view partly off
// the frame is clipped rather than written past its rows.
#include "shell/toolkit/form_paint.h"

#include "platform/frame_memory.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

constexpr uint32_t kPaintedBackground = 0x123456;

struct SBlitFormat {
    const char* name;
    int bits;
};

class PainterBlitTest : public testing::TestWithParam<SBlitFormat> {
protected:
    // A 3 x 2 source whose pixels are pure red, green, blue, white, black and
    // a mid grey in the format under test.
    void makeSource()
    {
        ASSERT_TRUE(mSource.create(3, 2, GetParam().bits));
        const uint32_t rgb[6] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0x000000, 0x808080};
        if (GetParam().bits == 8) {
            uint32_t table[256] = {};
            for (int i = 0; i < 6; ++i) table[i] = rgb[i] | 0xAB000000;  // the fourth byte is not colour
            mSource.setColorTable(table);
            for (int i = 0; i < 6; ++i) mSource.pixels()[i] = static_cast<uint8_t>(i);
            mExpected.assign(rgb, rgb + 6);
        } else if (GetParam().bits == 16) {
            mSource.setMasks(0xF800, 0x07E0, 0x001F);
            for (int i = 0; i < 6; ++i) {
                uint32_t r = rgb[i] >> 16 & 0xFF, g = rgb[i] >> 8 & 0xFF, b = rgb[i] & 0xFF;
                uint16_t pixel = static_cast<uint16_t>((r >> 3) << 11 | (g >> 2) << 5 | (b >> 3));
                std::memcpy(mSource.pixels() + i * 2, &pixel, 2);
                // Five and six bits scaled back to eight.
                mExpected.push_back(((r >> 3) * 255 / 31) << 16 | ((g >> 2) * 255 / 63) << 8 | (b >> 3) * 255 / 31);
            }
        } else {
            mSource.setMasks(0xFF0000, 0x00FF00, 0x0000FF);
            for (int i = 0; i < 6; ++i) std::memcpy(mSource.pixels() + i * 4, &rgb[i], 4);
            mExpected.assign(rgb, rgb + 6);
        }
    }

    uint32_t at(int x, int y) const
    {
        return reinterpret_cast<const uint32_t*>(mFrame.pixels() + static_cast<size_t>(y) * mFrame.pitch())[x];
    }

    platform::FrameMemory mSource;
    platform::FrameMemory mFrame;
    std::vector<uint32_t> mExpected;
};

TEST_P(PainterBlitTest, ConvertsEveryPixelAndClipsAtTheFrameEdges)
{
    makeSource();
    ASSERT_TRUE(mFrame.create(4, 3, 32));
    toolkit::CPainter painter(mFrame);
    painter.fill({0, 0, 4, 3}, kPaintedBackground);

    // Inside: all six pixels at (1, 1).
    painter.blit(mSource, 1, 1);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 3; ++x) EXPECT_EQ(at(1 + x, 1 + y), mExpected[y * 3 + x]) << x << "," << y;
    }
    EXPECT_EQ(at(0, 0), kPaintedBackground);
    EXPECT_EQ(at(0, 2), kPaintedBackground);

    // Off the top left corner: only the source's bottom right pixels land.
    painter.fill({0, 0, 4, 3}, kPaintedBackground);
    painter.blit(mSource, -2, -1);
    EXPECT_EQ(at(0, 0), mExpected[5]);
    EXPECT_EQ(at(1, 0), kPaintedBackground);
    EXPECT_EQ(at(0, 1), kPaintedBackground);

    // Off the bottom right corner: only the top left pixel lands, in the last
    // column and row; nothing is written past the frame.
    painter.fill({0, 0, 4, 3}, kPaintedBackground);
    painter.blit(mSource, 3, 2);
    EXPECT_EQ(at(3, 2), mExpected[0]);
    EXPECT_EQ(at(2, 2), kPaintedBackground);

    // Wholly outside: nothing changes.
    painter.fill({0, 0, 4, 3}, kPaintedBackground);
    painter.blit(mSource, 4, 0);
    painter.blit(mSource, 0, -2);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 4; ++x) EXPECT_EQ(at(x, y), kPaintedBackground);
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, PainterBlitTest,
                         testing::Values(SBlitFormat{"Indexed", 8}, SBlitFormat{"Rgb565", 16},
                                         SBlitFormat{"Rgb32", 32}),
                         [](const testing::TestParamInfo<SBlitFormat>& info) { return std::string(info.param.name); });

TEST(PainterBlit, AFormatChangeBetweenBlitsGivesTheNewFormatsColours)
{
    // The two-byte conversion is kept between calls; a view drawn in 5-5-5
    // after one in 5-6-5 must not be converted with the old format's table.
    platform::FrameMemory frame;
    ASSERT_TRUE(frame.create(1, 1, 32));
    toolkit::CPainter painter(frame);
    platform::FrameMemory source;
    ASSERT_TRUE(source.create(1, 1, 16));
    const uint16_t pixel = 0x7C00;  // full red in 5-5-5, mixed red and green in 5-6-5
    std::memcpy(source.pixels(), &pixel, 2);
    source.setMasks(0xF800, 0x07E0, 0x001F);
    painter.blit(source, 0, 0);
    EXPECT_EQ(*reinterpret_cast<uint32_t*>(frame.pixels()), (15u * 255 / 31) << 16 | (32u * 255 / 63) << 8);
    source.setMasks(0x7C00, 0x03E0, 0x001F);
    painter.blit(source, 0, 0);
    EXPECT_EQ(*reinterpret_cast<uint32_t*>(frame.pixels()), 0xFF0000u);
}

}  // namespace
