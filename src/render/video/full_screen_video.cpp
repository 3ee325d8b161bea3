/*
 * Runs the full-screen display. createDirectDraw opens the video system and installs the hooks,
 * setDirectDrawMode records a mode and startDirectDraw applies it; after that each frame is
 * locked, drawn, unlocked and flipped. The functions share the recorded mode and the flags for a
 * locked buffer and an open frame. While the renderer library is active, the frame, palette and
 * stop calls go to it instead of the flip chain.
 */
#include "render/video/full_screen_video.h"

#include "foundation/errors/vrk_exception.h"
#include "platform/display_modes.h"
#include "platform/video_window.h"
#include "render/images/color_tables.h"
#include "render/video/frame_buffer.h"
#include "render/video/renderer_library.h"
#include "render/video/windows_frame_buffer.h"

#include <algorithm>
#include <cstring>

bool gDirectDrawInUse = false;

namespace {

bool gCreated = false;
int32_t gWidth = 0;
int32_t gHeight = 0;
int32_t gBits = 0;
// gLocked means that the row table points into the back buffer; gFrameOpen means that a frame was
// begun on it, which holds back flipScreen.
bool gLocked = false;
bool gFrameOpen = false;
bool gPalette8 = false;

// The library takes over when the user wants it and it is loaded.
bool libraryDraws() { return gRendererSettings.useDirect3D != 0 && rendererIsLoaded(); }

platform::CVideoWindow* window() { return platform::mainWindow(); }

void hideCursor()
{
    // The result is treated as a running count, so the loop goes on until it is negative, however
    // many shows came before.
    while (platform::showCursor(false) >= 0) {
    }
}

void restoreCursor()
{
    // Counts up until the result is at least 1, whatever number of hides preceded.
    while (platform::showCursor(true) < 1) {
    }
}

void clearLockedFrame()
{
    // Only the visible pixels of each row are cleared; padding bytes up to the pitch stay
    // untouched.
    const int32_t rowBytes = gFrameBuffer.xSize * (gFrameBuffer.bitsPerPixel / 8);
    const int32_t rows = std::min(gFrameBuffer.ySize, kMaxFrameRows);
    for (int32_t i = 0; i < rows; ++i) {
        if (gFrameBuffer.rows[i] && rowBytes > 0) std::memset(gFrameBuffer.rows[i], 0, static_cast<size_t>(rowBytes));
    }
}

}  // namespace

int createDirectDraw()
{
    // A repeated call skips the opening but still installs the hooks again, which is what
    // stopDirectDraw needs after the library has given up the display.
    if (!gCreated) {
        if (!platform::openVideoSystem()) return 0;
        gCreated = true;
    }
    gVideoHooks.directDrawInUse = [] { return gDirectDrawInUse; };
    gVideoHooks.lockBackBuffer = lockBackBuffer;
    gVideoHooks.unlockBackBuffer = unlockBackBuffer;
    gVideoHooks.setDirectDrawPalette = setDirectDrawPalette;
    return 1;
}

void releaseDirectDraw()
{
    if (!gCreated) return;
    gCreated = false;
    platform::closeVideoSystem();
}

void setDirectDrawMode(int32_t width, int32_t height, int32_t bitsPerPixel)
{
    // Only records the mode. lockBackBuffer reads the height and setDirectDrawPalette the depth
    // from here, so the values must keep matching the chain in use.
    gWidth = width;
    gHeight = height;
    gBits = bitsPerPixel;
}

int startDirectDraw()
{
    if (libraryDraws()) return rendererSetVideoMode(gWidth, gHeight, gBits);

    // Only the depth is set here; clearLockedFrame below relies on the frame buffer's xSize and
    // ySize having been set already.
    gFrameBuffer.bitsPerPixel = gBits;
    releaseSurfaces();

    platform::CVideoWindow* main = window();
    if (!gCreated || !main || !main->exists()) return 0;
    main->setCoverScreen(true);
    // From here on, each failure undoes the steps already taken, latest first, so that a result of
    // 0 leaves the desktop as it was.
    if (!platform::changeDisplaySettings(gWidth, gHeight, gBits, true)) {
        main->setCoverScreen(false);
        return 0;
    }
    // Two back buffers in video memory, else one in system memory.
    if (!main->createFlipChain(gWidth, gHeight, gBits, 2, true) &&
        !main->createFlipChain(gWidth, gHeight, gBits, 1, false)) {
        platform::restoreDisplaySettings();
        main->setCoverScreen(false);
        return 0;
    }
    int32_t pitch = 0;
    // Asks for the pixels once while a failure can still be answered with 0; in lockBackBuffer the
    // same failure raises an exception.
    if (!main->backBuffer(pitch)) {
        releaseSurfaces();
        platform::restoreDisplaySettings();
        main->setCoverScreen(false);
        return 0;
    }

    main->clearFlipChain();
    // Has to follow the creation of the chain, because without one the palette call does nothing.
    setDirectDrawPalette();
    platform::setCursorPos(639, 479);
    hideCursor();

    // Every buffer of the chain starts black.
    for (int i = 0; i < 3; ++i) {
        // Three passes cover two back buffers and the one on screen; with a shorter chain a buffer
        // is just cleared twice. The unlock must precede the flip, which is skipped while a frame
        // is open.
        lockBackBuffer();
        clearLockedFrame();
        unlockBackBuffer();
        flipScreen();
    }
    return 1;
}

void stopDirectDraw()
{
    if (rendererIsActive()) {
        rendererRestoreVideoMode();
        createDirectDraw();
        return;
    }
    // An open frame is closed before the chain goes, so that the row table is rebuilt and no
    // longer points into the released buffer.
    if (gFrameOpen) unlockBackBuffer();
    releaseSurfaces();
    platform::restoreDisplaySettings();
    if (platform::CVideoWindow* main = window()) main->setCoverScreen(false);
    restoreCursor();
}

void releaseSurfaces()
{
    if (platform::CVideoWindow* main = window()) main->releaseFlipChain();
    // With gLocked cleared, a later unlockBackBuffer no longer rebuilds the rows, so a caller with
    // a locked buffer must unlock it first.
    gLocked = false;
    gPalette8 = false;
}

int lockBackBuffer()
{
    if (rendererIsActive()) return rendererLockFrame();
    platform::CVideoWindow* main = window();
    // Locks are not counted: a second lock keeps the rows as they are, and a single unlock ends
    // both.
    if (!gLocked) {
        int32_t pitch = 0;
        uint8_t* pixels = main ? main->backBuffer(pitch) : nullptr;
        if (!pixels) VRK_RAISE("Cannot lock back buffer", gMsgUnexpectedError);
        const int32_t rows = std::min(gHeight, kMaxFrameRows);
        // The product is formed at pointer width, and the pitch, not the row's pixel bytes,
        // separates the rows.
        for (int32_t i = 0; i < rows; ++i) gFrameBuffer.rows[i] = pixels + static_cast<ptrdiff_t>(i) * pitch;
        gLocked = true;
    }
    gFrameOpen = true;
    return 1;
}

void unlockBackBuffer()
{
    gFrameOpen = false;
    if (rendererIsActive()) {
        rendererUnlockFrame(1);
        return;
    }
    // Unlocking a buffer that is not locked succeeds.
    if (!gLocked) return;
    // The rows go back to the window's frame memory. They are built afresh
    // rather than copied from when the mode switched on: the frame memory is
    // made anew when the mode picks its format, and a saved copy would point
    // into the memory it replaced.
    buildRowTables();
    gLocked = false;
}

int flipScreen()
{
    if (rendererIsActive()) {
        rendererToggle(1);
        return 1;
    }
    platform::CVideoWindow* main = window();
    if (main && main->hasFlipChain() && !gFrameOpen) main->flip();
    return 1;
}

int setDirectDrawPalette()
{
    if (rendererIsActive()) return rendererRefreshColorTable();
    // Only an 8-bit chain shows its pixels through a palette.
    platform::CVideoWindow* main = window();
    if (gBits != 8 || !main || !main->hasFlipChain()) return 1;
    uint32_t colors[256];
    for (int i = 0; i < 256; ++i) {
        // Packs a colour as 0x00RRGGBB: red 255, green 128, blue 0 gives 0x00FF8000.
        colors[i] = static_cast<uint32_t>(gPalette[i].red) << 16 | static_cast<uint32_t>(gPalette[i].green) << 8 |
                    static_cast<uint32_t>(gPalette[i].blue);
    }
    main->setChainPalette(colors);
    gPalette8 = true;
    return 1;
}

bool backBufferLocked() { return gLocked; }
bool directDrawFrameOpen() { return gFrameOpen; }
bool hasPrimarySurface()
{
    platform::CVideoWindow* main = window();
    return main && main->hasFlipChain();
}
bool hasDirectDrawPalette() { return gPalette8; }
int32_t directDrawWidth() { return gWidth; }
int32_t directDrawHeight() { return gHeight; }
int32_t directDrawBitsPerPixel() { return gBits; }
