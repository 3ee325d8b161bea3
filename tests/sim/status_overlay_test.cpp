// The status overlay and the screen primitives on a 640 x 480 frame buffer in
// memory at 8, 16 and 32 bits. The overlay's frames are checked against the
// same texts drawn where the layout puts them, with a font whose glyphs
// differ by character.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/time/frame_time.h"
#include "render/draw2d/bit_font.h"
#include "render/images/color_tables.h"
#include "render/draw2d/draw2d.h"
#include "render/video/frame_buffer.h"
#include "render/pipeline/pipeline.h"
#include "render/pipeline/pixel_access.h"
#include "render/draw2d/screen_draw.h"
#include "scenery/cameras/camera.h"
#include "scenery/objects/model_object.h"
#include "scenery/objects/world_globals.h"
#include "shell/startup/global_fonts.h"
#include "sim/status_overlay.h"
#include "support/temp_folder.h"

namespace {

constexpr int32_t kWidth = 640;
constexpr int32_t kHeight = 480;

// A font image of the engine's layout in which every character has a glyph
// of its own: width 1 + code % 3, three rows with a pattern by code.
std::string patternFont(int32_t width, int32_t height, int first, int last)
{
    // Starts with 0xff throughout as the background; whatever the loop below does not write stays
    // a gap between glyphs.
    std::string pixels(static_cast<size_t>(width * height), '\xff');
    auto at = [&](int32_t x, int32_t y) -> char& { return pixels[static_cast<size_t>(y * width + x)]; };
    int32_t row = 0;
    int32_t x = 0;
    // The space gets no glyph, so a font that starts at 32 is drawn from 33 on.
    for (int code = first == 32 ? 33 : first; code <= last; ++code) {
        const int32_t w = 1 + code % 3;
        // A glyph that no longer fits starts a new line four rows down: one marker row and three
        // pattern rows. Code 33 is one pixel wide, 34 two and 35 three.
        if (x + w > width) {
            x = 0;
            row += 4;
        }
        for (int32_t i = 0; i < w; ++i) {
            // The row of index 1 marks the glyph's width and the rows below it carry the pattern.
            // Code 33 at x = 0 gives 34, 35 and 36 for its three rows; only 36 divides by 3, so
            // the column reads 3, 3, 2.
            at(x + i, row) = 1;
            for (int32_t y = 1; y <= 3; ++y) at(x + i, row + y) = ((x + i + y + code) % 3 == 0) ? 2 : 3;
        }
        x += w + 1;
    }
    row += 4;
    // Adds one marker pixel below the last line of glyphs, so the height must leave room for that
    // row. With 222 columns the 94 glyphs take two lines and this pixel lies in row 8.
    at(0, row) = 1;
    return pixels;
}

class StatusOverlayTest : public testing::TestWithParam<int32_t> {
protected:
    void SetUp() override
    {
        folder.write("art/ftmono12.raw", patternFont(222, 79, 32, 126));
        // Loading remaps the sheet through its palette and the screen's
        // colour map: give the glyph indices colours of their own so they
        // stay apart from the background, whatever earlier tests left.
        std::string act(768, '\0');
        // Gives the entries 1 to 3 the red values 8, 16 and 24; each entry has three bytes, so i *
        // 3 is its red.
        for (int i = 1; i < 4; ++i) act[static_cast<size_t>(i * 3)] = static_cast<char>(i * 8);
        folder.write("art/ftmono12.act", act);
        // The colour map is shared by the whole program, so it is saved here and TearDown puts it
        // back.
        std::memcpy(previousColorMap, gColorMap, sizeof gColorMap);
        std::memset(gColorMap, 0, sizeof gColorMap);
        // Leads each of the three reds back to its own index, while every other colour becomes 0.
        // The map must stand before the font is opened, since loading remaps the sheet through it.
        for (int i = 1; i < 4; ++i) gColorMap[colorMapIndex(i * 8, 0, 0)] = static_cast<uint8_t>(i);
        font.open("ftmono12.raw", 222, 79, 32, 126, 255);
        previousFont = gMono12Font;
        // The overlay draws with the global font. Pointing it at the fixture's font makes the
        // overlay and the expected picture use the same glyphs.
        gMono12Font = &font;
        // 256 different colours, so that two indices do not share an entry. The pixel tables are
        // built from the palette and have to follow it.
        for (int i = 0; i < 256; ++i) gPalette[i] = {static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i / 2)};
        buildPixelColorTables();
        gOverlayMode = 0;
        gStatusOverlayHooks = SStatusOverlayHooks();
        gUserObject = nullptr;
        gCurrentCamera = nullptr;
    }
    void TearDown() override
    {
        if (mapped) unmapFrameBuffer();
        // The font is a member and dies with the fixture, so the global must stop pointing at it.
        gMono12Font = previousFont;
        std::memcpy(gColorMap, previousColorMap, sizeof gColorMap);
        gOverlayMode = 0;
        gStatusOverlayHooks = SStatusOverlayHooks();
        gUserObject = nullptr;
    }

    // A cleared 640 x 480 frame at the depth, the whole screen the clip window.
    void Map(int32_t bits, std::vector<uint8_t>& buffer)
    {
        // Gives up the earlier frame first, as a test maps one buffer for the overlay and then
        // another for the expected picture.
        if (mapped) unmapFrameBuffer();
        // Both pictures start from the same 0x5a bytes, so a stray pixel in either shows up in the
        // comparison. At 16 bits the buffer has 640 * 480 * 2 = 614400 bytes.
        buffer.assign(static_cast<size_t>(kWidth * kHeight * bits / 8), 0x5a);
        mapFrameBuffer(buffer.data(), kWidth, kHeight, bits, 0);
        mapped = true;
        setViewport(0, 0, kWidth - 1, kHeight - 1);
    }

    // One line is the tallest glyph and a row of space, one column the widest glyph and a column
    // of space. The expected places below are counted in these two units.
    int32_t L() const { return font.tallestGlyph() + 1; }
    int32_t C() const { return font.widestGlyph() + 1; }
    void Right(int32_t x, int32_t y, const char* text) { font.drawRight(x, y, 255, 0, text); }
    void Left(int32_t x, int32_t y, const char* text) { font.drawLeft(x, y, 255, 0, text); }

    // The frame-rate block as the layout places it.
    void ExpectedFrameRate(int32_t bits, const char* fps, const char* poly)
    {
        // The lines are counted upwards from the bottom: frame rate first, polygons second, ground
        // textures third. The name of the renderer shares the lowest line on the left.
        Right(kWidth - 1 - C(), kHeight - 1 - L(), fps);
        Right(kWidth - 1 - C(), kHeight - 1 - 2 * L(), poly);
        Right(kWidth - 1 - C(), kHeight - 1 - 3 * L(), "Gnd Tex: 0 (0)");
        Left(C(), kHeight - 1 - L(), ("Software (" + std::to_string(bits) + "-bit)").c_str());
    }

    test_support::TempFolder folder;
    // Must be declared after the folder: it is built from the folder's path and, as members go in
    // reverse order, is undone before the folder is.
    test_support::CurrentFolder inside{folder.path()};
    CBitFont font;
    CBitFont* previousFont = nullptr;
    uint8_t previousColorMap[sizeof gColorMap];
    bool mapped = false;
};

TEST_P(StatusOverlayTest, ModeOneShowsTheFrameRateBlock)
{
    const int32_t bits = GetParam();
    std::vector<uint8_t> drawn;
    std::vector<uint8_t> expected;
    const int32_t previous = gFrameTime;
    // 65536 / 4369 is just over 15, which gives the text 15.00 at two decimals.
    gFrameTime = 4369;

    Map(bits, drawn);
    gOverlayMode = 1;
    gPolygonCounter = 3;
    gFacetCounter = 7;
    drawStatusOverlay();
    // Drawing also starts the polygon count anew, so the counter is zero although the text still
    // shows the 3 it held.
    EXPECT_EQ(gPolygonCounter, 0);

    Map(bits, expected);
    ExpectedFrameRate(bits, "FPS: 15.00", "Poly: 3/7");
    EXPECT_TRUE(drawn == expected);
    // Equal pictures would also result if neither side drew a thing; this makes sure that the
    // overlay left marks.
    EXPECT_NE(drawn, std::vector<uint8_t>(drawn.size(), 0x5a));
    gFrameTime = previous;
}

TEST_P(StatusOverlayTest, ModeTwoAddsPositionTimeAndDate)
{
    const int32_t bits = GetParam();
    std::vector<uint8_t> drawn;
    std::vector<uint8_t> expected;
    const int32_t previous = gFrameTime;
    gFrameTime = 65536;
    CModelObject user;
    user.SetName("Cub");
    // Positions are in seconds of arc, hence the factor 3600 for 47.5 and 237.25 degrees. The
    // altitude of 1234.4 is shown as 1234.
    user.SetPosition(SPosition(3600.0 * 47.5, 3600.0 * 237.25, 1234.4));
    gUserObject = &user;
    // A fixed date and time take the place of the clock, so the expected text does not depend on
    // when the test runs.
    gStatusOverlayHooks.getTimeOfDay = [](CVRKTime& time) {
        time = CVRKTime();
        time.SetDate(7, 4, 1998);
        time.SetTime(9, 5, 7, 0);
        return true;
    };

    Map(bits, drawn);
    gOverlayMode = 2;
    gPolygonCounter = 0;
    gFacetCounter = 0;
    drawStatusOverlay();

    Map(bits, expected);
    Left(C(), kHeight - 1 - 2 * L(), "Zoom:1.00");
    Right(kWidth - 1 - C(), 0, "Cub");
    // The coordinates are formatted by the position's own methods, so what is checked here is the
    // label and the place, not how degrees are written.
    VRKStr lat;
    VRKStr lon;
    user.GetPosition().FormatLatitude(lat, false);
    user.GetPosition().FormatLongitude(lon, false);
    Left(C(), 0, (std::string("Lat:") + lat.getText()).c_str());
    Left(C(), L(), (std::string("Lon:") + lon.getText()).c_str());
    Left(C(), 2 * L(), "Alt:1234' MSL");
    Right(kWidth - 1 - C(), L(), "Time:09:05:07");
    Right(kWidth - 1 - C(), 2 * L(), "Date:7/4/1998");
    ExpectedFrameRate(bits, "FPS: 1.00", "Poly: 0/0");
    EXPECT_TRUE(drawn == expected);
    gFrameTime = previous;
}

TEST_P(StatusOverlayTest, FlightBarNeedsAVehicleAndLeavesOutAMissingEngine)
{
    const int32_t bits = GetParam();
    std::vector<uint8_t> drawn;
    Map(bits, drawn);
    CModelObject user;
    gUserObject = &user;
    gOverlayMode = 3;
    // Without the hook there are no flight values to show, so mode 3 must leave each byte at 0x5a.
    drawStatusOverlay();
    EXPECT_EQ(drawn, std::vector<uint8_t>(drawn.size(), 0x5a));

    // Fills in speed and altitude alone. The climb and the heading keep their defaults and show as
    // 0, and 99.6 is rounded to 100.
    gStatusOverlayHooks.getFlightBarValues = [](CWorldObject*, SFlightBarValues& v) {
        v.speed = 99.6;
        v.altitude = 1500.0;
        return true;
    };
    drawStatusOverlay();
    // The bar's grey at the left end of its second row, below the black top line.
    const int32_t top = kHeight - 1 - L() - 2;
    EXPECT_EQ(loadFramePixel(0, top + 1), screenPixelOf(0x808080));
    EXPECT_EQ(loadFramePixel(0, top), screenPixelOf(0));
    if (bits == 32) {
        EXPECT_EQ(loadFramePixel(0, top + 1), 0x808080u);
    }

    std::vector<uint8_t> expected;
    const std::vector<uint8_t> bar = drawn;
    Map(bits, expected);
    // The fill covers the top row too, so the black line has to be drawn after it.
    fillScreenRect(0, top, kWidth - 1, kHeight - 1, 0x808080);
    drawScreenLine(0, top, kWidth - 1, top, 0);
    // The bar is divided into fifths: 639 / 5 = 127, so the texts start at 127 and 254. The place
    // at 3 * q stays empty because no engine was reported.
    const int32_t q = (kWidth - 1) / 5;
    const int32_t y = kHeight - 1 - L();
    Left(C(), y, "Speed: 100 kts");
    Left(q, y, "Alt: 1500 ft");
    Left(2 * q, y, "VS: 0 ft/min");
    Right(kWidth - 1 - C(), y, "Mag Hdg: 0\xaf");
    EXPECT_TRUE(bar == expected);
}

INSTANTIATE_TEST_SUITE_P(Depths, StatusOverlayTest, testing::Values(8, 16, 32));

TEST(StatusOverlay, ModesCycleAndTheTimedMessageResetsTheView)
{
    gOverlayMode = 0;
    const int expected[] = {1, 2, 3, 0, 1};
    for (int mode : expected) {
        cycleOverlayMode();
        EXPECT_EQ(gOverlayMode, mode);
    }
    gOverlayMode = 0;

    std::vector<uint8_t> buffer(static_cast<size_t>(kWidth * kHeight), 0);
    // At 8 bits a pixel is one byte, so width times height is enough for the buffer.
    mapFrameBuffer(buffer.data(), kWidth, kHeight, 8, 0);
    setViewport(0, 0, kWidth - 1, kHeight - 1);
    const int32_t previous = gFrameTime;
    gFrameTime = 4369;
    gScreenRefreshCount = 0;
    showTimedMessage("Camera Defined", 65536);
    // 15 frames of 4369 leave 1 unit: still shown.
    for (int i = 0; i < 15; ++i) updateTimedMessage();
    EXPECT_EQ(gTimedMessageTime, 1);
    EXPECT_EQ(gScreenRefreshCount, 0);
    // The sixteenth frame takes 4369 from the 1 unit left. The time stops at 0 instead of going
    // negative, and the end of the message asks for the refresh.
    updateTimedMessage();
    EXPECT_EQ(gTimedMessageTime, 0);
    EXPECT_EQ(gScreenRefreshCount, 8);
    // With the count cleared, another update must leave it alone: an ended message asks for the
    // refresh once, not on every frame.
    gScreenRefreshCount = 0;
    updateTimedMessage();
    EXPECT_EQ(gScreenRefreshCount, 0);
    gFrameTime = previous;
    // The buffer is local to the test, so the frame has to be unmapped before it goes out of
    // scope.
    unmapFrameBuffer();
}

// ---------------------------------------------------------------- primitives

class ScreenDrawTest : public testing::TestWithParam<int32_t> {
protected:
    void SetUp() override
    {
        // A grey ramp. The colour map and the pixel tables are built after it because both depend
        // on the palette.
        for (int i = 0; i < 256; ++i) gPalette[i] = {static_cast<uint8_t>(i), static_cast<uint8_t>(i), static_cast<uint8_t>(i)};
        buildColorMap();
        buildPixelColorTables();
        buffer.assign(static_cast<size_t>(kWidth * kHeight * GetParam() / 8), 0);
        mapFrameBuffer(buffer.data(), kWidth, kHeight, GetParam(), 0);
        setViewport(0, 0, kWidth - 1, kHeight - 1);
    }
    void TearDown() override { unmapFrameBuffer(); }

    // Compares pixels in the screen's own format, so a colour must go through screenPixelOf first.
    // At 8 bits, colours that share an index are counted together.
    int CountPixels(uint32_t pixel) const
    {
        int count = 0;
        for (int32_t y = 0; y < kHeight; ++y)
            for (int32_t x = 0; x < kWidth; ++x) count += loadFramePixel(x, y) == pixel;
        return count;
    }

    std::vector<uint8_t> buffer;
};

TEST_P(ScreenDrawTest, FillsAreClampedOrClipped)
{
    const uint32_t colour = 0x204060;
    fillScreenRect(-5, -5, 10000, 10000, colour);
    EXPECT_EQ(CountPixels(screenPixelOf(colour)), kWidth * kHeight);

    std::fill(buffer.begin(), buffer.end(), 0);
    // Top and bottom are both 20, and since the bottom row is left out the rectangle is empty.
    fillClippedRect(10, 20, 30, 20, 255, 255, 255);
    EXPECT_EQ(CountPixels(0), kWidth * kHeight);
    // Rows 20..24 and columns 10..29: right and bottom are not filled.
    fillClippedRect(10, 20, 30, 25, 255, 255, 255);
    EXPECT_EQ(CountPixels(screenPixelOf(0xffffff)), 20 * 5);
    // Cut to the clip window.
    std::fill(buffer.begin(), buffer.end(), 0);
    setViewport(100, 100, 199, 199);
    // The clip window's corners are inclusive, but the fill leaves out its right and bottom edge.
    // Cut to 199 it covers 100 to 198, which is 99 each way.
    fillClippedRect(0, 0, 1000, 1000, 255, 255, 255);
    EXPECT_EQ(CountPixels(screenPixelOf(0xffffff)), 99 * 99);
}

TEST_P(ScreenDrawTest, LinesDrawTheSamePixelsBothWaysAndDropTheOutside)
{
    // The line is steeper than it is wide, so it has one pixel per row: rows 0 to 20 make 21, both
    // ends included.
    drawScreenLine(10, 20, 0, 0, 0xffffff);
    const std::vector<uint8_t> one = buffer;
    std::fill(buffer.begin(), buffer.end(), 0);
    drawScreenLine(0, 0, 10, 20, 0xffffff);
    EXPECT_TRUE(one == buffer);
    EXPECT_EQ(CountPixels(screenPixelOf(0xffffff)), 21);

    std::fill(buffer.begin(), buffer.end(), 0);
    // The far end would overflow a product of coordinates in 32 bits, and walking there pixel by
    // pixel would take far too long. The visible part is the whole row of 640.
    drawScreenLine(-100, 5, 2000000000, 5, 0xffffff);
    EXPECT_EQ(CountPixels(screenPixelOf(0xffffff)), kWidth);
    // One pixel beyond the left, right and bottom edges. Plain address arithmetic would put (640,
    // 0) at the start of row 1, so the count shows that nothing wrapped round.
    putScreenPixel(-1, 0, 0xffffff);
    putScreenPixel(kWidth, 0, 0xffffff);
    putScreenPixel(0, kHeight, 0xffffff);
    EXPECT_EQ(CountPixels(screenPixelOf(0xffffff)), kWidth);

    std::fill(buffer.begin(), buffer.end(), 0);
    // The sides are moved to the screen's edges and not dropped: 2 * 640 + 2 * 480 - 4 = 2236,
    // with the four corners counted once.
    drawScreenRect(-10, -10, 5000, 5000, 0xffffff);
    EXPECT_EQ(CountPixels(screenPixelOf(0xffffff)), 2 * kWidth + 2 * kHeight - 4);
}

TEST_P(ScreenDrawTest, PixelsTakeTheScreensFormat)
{
    putScreenPixel(3, 4, 0x102030);
    switch (GetParam()) {
    case 8:
        EXPECT_EQ(loadFramePixel(3, 4), gColorMap[colorMapIndex(0x10, 0x20, 0x30)]);
        break;
    case 16:
        EXPECT_EQ(loadFramePixel(3, 4), packRgb(0x10, 0x20, 0x30));
        break;
    default:
        EXPECT_EQ(loadFramePixel(3, 4), 0x102030u);
    }
}

TEST_P(ScreenDrawTest, BorderAndPlotStayOnTheScreen)
{
    drawScreenBorder();
    EXPECT_EQ(loadFramePixel(0, 0), pixelOfIndex(0));
    float values[17] = {};
    float scales[17];
    std::fill(std::begin(scales), std::end(scales), 1.0f);
    EXPECT_FALSE(plotValueHistory(values, scales, 17));
    // Starts the history afresh before plotting. The second value, 1e30, lies far outside the plot
    // and must neither stop it nor be drawn off the screen.
    resetValueHistory();
    values[0] = 0.5f;
    values[1] = 1e30f;
    for (int i = 0; i < 130; ++i) EXPECT_TRUE(plotValueHistory(values, scales, 2));
    // The zero line in colour 31 across the screen at a quarter height.
    EXPECT_EQ(loadFramePixel(kWidth - 1, kHeight / 4), pixelOfIndex(31));
}

INSTANTIATE_TEST_SUITE_P(Depths, ScreenDrawTest, testing::Values(8, 16, 32));

} // namespace
