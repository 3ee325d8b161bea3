/*
 * Switches the display to a mode and gives the engine's frame buffer a standard format to go with
 * it. The base activation writes the mode's size into gFrameBuffer, calls the virtual
 * setDisplayMode and, on success, records whether the engine is in a window and picks the format.
 * Subclasses differ in how they set the display: through the display settings, or by starting
 * DirectDraw. gDirectDrawInUse carries the outcome of that start to activation and deactivation.
 */
#include "render/video/video_mode.h"

#include "platform/display_modes.h"
#include "platform/video_window.h"
#include "render/video/frame_buffer.h"
#include "render/video/full_screen_video.h"
#include "render/input/input_method.h"
#include "render/video/windows_frame_buffer.h"

SVideoModeHooks gVideoModeHooks;
bool gEngineInWindow = true;

// Walking down from the last entry lets the lowest index of a width win; that fallback ignores the
// height. For 800x600 at 24 bits no entry is equal, but indexes 3 and then 2 match the width, so
// the result is 2. A width of 1280 matches nothing and gives 7.
int standardFormatFor(int32_t width, int32_t height, int32_t bitsPerPixel)
{
    int chosen = kStandardFormatCount - 1;
    for (int i = kStandardFormatCount - 1; i >= 0; --i) {
        const SFrameFormat& format = kStandardFormats[i];
        if (format.width == width && format.height == height && format.bitsPerPixel == bitsPerPixel) return i;
        if (format.width == width) chosen = i;
    }
    return chosen;
}

bool isStandardFormat(int32_t width, int32_t height, int32_t bitsPerPixel)
{
    for (const SFrameFormat& format : kStandardFormats) {
        if (format.width == width && format.height == height && format.bitsPerPixel == bitsPerPixel) return true;
    }
    return false;
}

// Flags of 0x10002 give kind 2 and driver bits 1; bits outside those two fields are dropped.
CVideoMode::CVideoMode(int32_t width, int32_t height, int32_t bitsPerPixel, uint32_t flags)
    : mWidth(width),
      mHeight(height),
      mBitsPerPixel(bitsPerPixel),
      mKind(static_cast<uint8_t>(flags & 0xFF)),
      mDriverBits(static_cast<uint8_t>((flags >> 16) & 0x3))
{
}

CVideoMode::~CVideoMode() = default;

bool CVideoMode::activate(CVideoMode*)
{
    // The new size is stored before the display is set, so these copies are needed to undo it when
    // setDisplayMode fails.
    const int32_t oldWidth = gFrameBuffer.xSize;
    const int32_t oldHeight = gFrameBuffer.ySize;
    const int32_t oldBits = gFrameBuffer.bitsPerPixel;
    gFrameBuffer.xSize = mWidth;
    gFrameBuffer.ySize = mHeight;
    gFrameBuffer.bitsPerPixel = mBitsPerPixel;
    if (!setDisplayMode()) {
        gFrameBuffer.xSize = oldWidth;
        gFrameBuffer.ySize = oldHeight;
        gFrameBuffer.bitsPerPixel = oldBits;
        return false;
    }
    mActive = 1;
    // Must follow setDisplayMode, because a DirectDraw mode sets gDirectDrawInUse there.
    gEngineInWindow = !gDirectDrawInUse;
    setFrameBufferFor(0);
    return true;
}

void CVideoMode::deactivate(CVideoMode*) { mActive = 0; }

void CVideoMode::setFrameBufferFor(int32_t bitsPerPixel)
{
    const SFrameFormat& format = kStandardFormats[standardFormatFor(mWidth, mHeight, bitsPerPixel ? bitsPerPixel : mBitsPerPixel)];
    setFrameBufferMode(format.width, format.height, format.bitsPerPixel);
}

bool CVideoMode::setDisplayMode() { return true; }

bool CVideoMode::compare(const CVideoMode& other) const
{
    if (&other == this) return true;
    return mWidth == other.mWidth && mHeight == other.mHeight && mBitsPerPixel == other.mBitsPerPixel &&
           mDriverBits == other.mDriverBits;
}

CWinVideoMode::~CWinVideoMode() = default;

bool CWinVideoMode::setDisplayMode()
{
    platform::SRect desktop = platform::desktopRect();
    bool desktopAt8 = mWidth == desktop.width() && mHeight == desktop.height() && mBitsPerPixel == 8;
    if (!desktopAt8) {
        if (!platform::changeDisplaySettings(mWidth, mHeight, mBitsPerPixel, true)) {
            // The size alone; the display then tells the depth.
            if (!platform::changeDisplaySettings(mWidth, mHeight, mBitsPerPixel, false)) return false;
            // The setFrameBufferFor(0) call in activate then picks the format from the depth the
            // display really has.
            mBitsPerPixel = platform::currentDisplayMode().bitsPerPixel;
        }
    }
    if (gVideoModeHooks.fitMainFrame) gVideoModeHooks.fitMainFrame();
    return true;
}

bool CWinDDVideoMode::activate(CVideoMode* previous)
{
    enableIME(false);
    return CVideoMode::activate(previous);
}

void CWinDDVideoMode::deactivate(CVideoMode* next)
{
    // The flag limits the stop to a start that succeeded, and clearing it makes a repeated call
    // skip the stop.
    if (gDirectDrawInUse) {
        gDirectDrawInUse = false;
        stopDirectDraw();
    }
    CVideoMode::deactivate(next);
}

CWinDDVideoMode::~CWinDDVideoMode() = default;

bool CWinDDVideoMode::setDisplayMode()
{
    setDirectDrawMode(mWidth, mHeight, mBitsPerPixel);
    createDirectDraw();
    gDirectDrawInUse = startDirectDraw() != 0;
    return gDirectDrawInUse;
}
