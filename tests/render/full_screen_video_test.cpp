/*
 * Runs the full-screen path on a dummy display: start a mode, lock the back buffer, draw through
 * gFrameBuffer.rows, unlock, flip and read back the colour shown. Locking points the row table
 * into the back buffer and unlocking points it back at the window's memory, so drawing has to fall
 * between the two and the flip after them. A failed start must leave the desktop's display mode as
 * it was.
 */
#include "render/video/full_screen_video.h"

#include "video_support.h"

#include <cstring>

namespace {

using video_test::DummyDisplayTest;

class FullScreenVideoTest : public DummyDisplayTest {
protected:
    // The colour shown in the middle of the display.
    uint32_t shownColor()
    {
        std::vector<uint32_t> pixels;
        int width = 0;
        int height = 0;
        EXPECT_TRUE(mWindow.readPixels(pixels, width, height));
        // The shown colours have 0xFF in their top byte, so 0 from a failed read cannot pass for
        // black.
        if (pixels.empty()) return 0;
        return pixels[static_cast<size_t>(height / 2) * width + width / 2];
    }

    // Fills the locked frame with one pixel value.
    void fillFrame(uint32_t value)
    {
        // memcpy takes the low bytes of value, two of them at 16 bits, which relies on a
        // little-endian machine. The frame must be locked, or the rows lead to the window's
        // memory.
        const int bytes = gFrameBuffer.bitsPerPixel / 8;
        for (int y = 0; y < directDrawHeight(); ++y) {
            for (int x = 0; x < directDrawWidth(); ++x) std::memcpy(gFrameBuffer.rows[y] + x * bytes, &value, bytes);
        }
    }
};

TEST_F(FullScreenVideoTest, SixteenBitsWithOneBackBufferInSystemMemory)
{
    setDirectDrawMode(640, 480, 16);
    ASSERT_EQ(startDirectDraw(), 1);
    EXPECT_TRUE(hasPrimarySurface());
    // The dummy display has no accelerated kind: one back buffer in memory.
    EXPECT_EQ(mWindow.backBufferCount(), 1);
    EXPECT_FALSE(mWindow.flipChainInVideoMemory());
    EXPECT_FALSE(hasDirectDrawPalette());
    EXPECT_FALSE(platform::cursorShown());
    EXPECT_TRUE(mWindow.coversScreen());
    EXPECT_EQ(platform::currentDisplayMode(), (platform::SDisplayMode{640, 480, 16}));
    EXPECT_EQ(shownColor(), 0xFF000000u);  // started black

    ASSERT_EQ(lockBackBuffer(), 1);
    int32_t pitch = 0;
    uint8_t* back = mWindow.backBuffer(pitch);
    EXPECT_EQ(gFrameBuffer.rows[0], back);
    EXPECT_EQ(gFrameBuffer.rows[479], back + 479 * 1280);
    EXPECT_TRUE(backBufferLocked());
    EXPECT_TRUE(directDrawFrameOpen());
    fillFrame(0x001F);  // blue
    unlockBackBuffer();
    EXPECT_EQ(gFrameBuffer.rows[0], windowsFrameMemory());
    unlockBackBuffer();  // not locked: still fine
    EXPECT_FALSE(backBufferLocked());
    EXPECT_EQ(flipScreen(), 1);
    // Five bits of blue, 31, become at least 31 x 8 = 0xF8; the mask ignores the low three bits,
    // which depend on how the value is widened.
    EXPECT_EQ(shownColor() & 0xFFF8F8F8u, 0xFF0000F8u);

    stopDirectDraw();
    EXPECT_FALSE(hasPrimarySurface());
    EXPECT_TRUE(platform::cursorShown());
    EXPECT_FALSE(mWindow.coversScreen());
    EXPECT_EQ(platform::currentDisplayMode(), (platform::SDisplayMode{1024, 768, 32}));
}

TEST_F(FullScreenVideoTest, EightBitsShowThroughThePalette)
{
    // fillFrame takes its pixel size from gFrameBuffer, so that has to be at 8 bits as well as the
    // display.
    setFrameBufferMode(640, 480, 8);
    setDirectDrawMode(640, 480, 8);
    ASSERT_EQ(startDirectDraw(), 1);
    EXPECT_TRUE(hasDirectDrawPalette());
    lockBackBuffer();
    fillFrame(77);
    unlockBackBuffer();
    flipScreen();
    const PaletteEntry& c = gPalette[77];
    EXPECT_EQ(shownColor(), 0xFF000000u | c.red << 16 | c.green << 8 | c.blue);
}

TEST_F(FullScreenVideoTest, NoPaletteAtThirtyTwoBits)
{
    setFrameBufferMode(800, 600, 32);
    setDirectDrawMode(800, 600, 32);
    ASSERT_EQ(startDirectDraw(), 1);
    EXPECT_FALSE(hasDirectDrawPalette());
    // Returns 1 although no palette is made: at 32 bits that counts as success.
    EXPECT_EQ(setDirectDrawPalette(), 1);
    EXPECT_FALSE(hasDirectDrawPalette());
}

TEST_F(FullScreenVideoTest, NoFlipWhileAFrameIsOpen)
{
    setDirectDrawMode(640, 480, 16);
    ASSERT_EQ(startDirectDraw(), 1);
    lockBackBuffer();
    fillFrame(0xF800);
    unlockBackBuffer();
    flipScreen();
    lockBackBuffer();
    fillFrame(0x07E0);
    // This flip comes while the green frame is still locked, so it must not show it.
    flipScreen();
    EXPECT_EQ(shownColor() & 0xFFF8F8F8u, 0xFFF80000u);  // still the red frame
    unlockBackBuffer();
    flipScreen();
    EXPECT_EQ(shownColor() & 0xFFF8F8F8u, 0xFF00F800u);
}

TEST_F(FullScreenVideoTest, TheFrameBufferLockGoesToTheBackBuffer)
{
    setDirectDrawMode(640, 480, 16);
    ASSERT_EQ(startDirectDraw(), 1);
    EXPECT_EQ(lockFrameBuffer(), 0);  // not in use yet: the window's memory stays
    EXPECT_EQ(gFrameBuffer.rows[0], windowsFrameMemory());
    // This flag decides whether lockFrameBuffer goes to the back buffer; a started display is not
    // enough.
    gDirectDrawInUse = true;
    EXPECT_EQ(lockFrameBuffer(), 1);
    int32_t pitch = 0;
    EXPECT_EQ(gFrameBuffer.rows[2], mWindow.backBuffer(pitch) + 2 * pitch);
    unlockFrameBuffer();
    EXPECT_EQ(gFrameBuffer.rows[2], windowsFrameMemory() + 2 * 1280);
}

TEST_F(FullScreenVideoTest, FailuresLeaveTheDesktop)
{
    setDirectDrawMode(700, 500, 16);  // no such display mode
    EXPECT_EQ(startDirectDraw(), 0);
    EXPECT_FALSE(mWindow.coversScreen());
    EXPECT_EQ(platform::currentDisplayMode(), (platform::SDisplayMode{1024, 768, 32}));
    EXPECT_EQ(render_test::thrownMessage([] { lockBackBuffer(); }), "Cannot lock back buffer");

    mWindow.destroy();
    setDirectDrawMode(640, 480, 16);
    EXPECT_EQ(startDirectDraw(), 0);  // no window to take the display with
}

}  // namespace
