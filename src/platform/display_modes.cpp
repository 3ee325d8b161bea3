/*
 * Keeps the display's current mode in process-wide state, backed by SDL's first display or, while
 * video is closed or on the dummy driver, by a synthetic list. Opening the video system settles
 * which of the two applies and records the desktop mode if none is known. Changes and restores
 * both go through setDisplay, which updates that record and the main window's full-screen mode,
 * then tells the window if the mode differs.
 */
#include "platform/display_modes.h"

#include "platform/message_box_sdl.h"
#include "platform/video_window.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>

namespace platform {
namespace {

int gVideoOpenCount = 0;
bool gHeadless = false;
bool gInstalledMessageBoxes = false;

std::vector<SDisplayMode> gSyntheticModes;
SDisplayMode gSyntheticDesktop{1024, 768, 32};
bool gSyntheticSet = false;

// The mode the display runs in, once known.
SDisplayMode gCurrent;
bool gCurrentKnown = false;

bool hasDisplay()
{
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
}

int32_t bitsOf(Uint32 format)
{
    int bits = SDL_BITSPERPIXEL(format);
    // XRGB formats hold 24 bits of colour in 32-bit pixels.
    if (bits == 24 && SDL_BYTESPERPIXEL(format) == 4) return 32;
    return bits;
}

const std::vector<SDisplayMode>& syntheticModes()
{
    // Tests a flag rather than emptiness, so a list installed empty stays empty.
    if (!gSyntheticSet) {
        gSyntheticModes = defaultSyntheticModes();
        gSyntheticSet = true;
    }
    return gSyntheticModes;
}

SDisplayMode desktopMode()
{
    if (gHeadless || !SDL_WasInit(SDL_INIT_VIDEO)) return gSyntheticDesktop;
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(0, &mode) != 0) return gSyntheticDesktop;
    return {mode.w, mode.h, bitsOf(mode.format)};
}

// The SDL mode behind a listed mode, for the window's full-screen mode.
bool sdlModeOf(const SDisplayMode& wanted, SDL_DisplayMode& out)
{
    if (gHeadless || !SDL_WasInit(SDL_INIT_VIDEO)) return false;
    int count = SDL_GetNumDisplayModes(0);
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode mode;
        if (SDL_GetDisplayMode(0, i, &mode) != 0) continue;
        if (mode.w == wanted.width && mode.h == wanted.height && bitsOf(mode.format) == wanted.bitsPerPixel) {
            out = mode;
            return true;
        }
    }
    return false;
}

void setDisplay(const SDisplayMode& mode)
{
    // Read before the record is overwritten. The new mode is stored before the message goes out,
    // so a handler that asks for the current mode gets the new one.
    SDisplayMode previous = currentDisplayMode();
    gCurrent = mode;
    gCurrentKnown = true;
    CVideoWindow* window = mainWindow();
    if (window && window->sdlWindow()) {
        SDL_DisplayMode sdlMode;
        if (sdlModeOf(mode, sdlMode)) {
            SDL_SetWindowDisplayMode(window->sdlWindow(), &sdlMode);
        } else {
            // With null, SDL uses the window's size and the desktop's format and refresh rate.
            SDL_SetWindowDisplayMode(window->sdlWindow(), nullptr);
        }
    }
    // Setting the mode already in force still refreshes the window's full-screen mode but sends no
    // message.
    if (previous == mode) return;
    if (window) {
        window->sendMessage(WM_DISPLAYCHANGE, static_cast<uintptr_t>(mode.bitsPerPixel),
                            packPoint(mode.width, mode.height));
    }
}

}  // namespace

std::vector<SDisplayMode> defaultSyntheticModes()
{
    std::vector<SDisplayMode> modes;
    const SDisplayMode sizes[] = {{640, 480, 0},   {800, 600, 0},   {832, 624, 0},
                                  {1024, 768, 0},  {1280, 1024, 0}, {1600, 1200, 0}};
    // Depth varies fastest, so number 0 is 640 × 480 at 8 bits and number 3 is 800 × 600 at 8
    // bits; the table's zero depths are not used.
    for (const SDisplayMode& size : sizes) {
        for (int32_t bits : {8, 16, 32}) modes.push_back({size.width, size.height, bits});
    }
    modes.push_back({1280, 720, 32});
    modes.push_back({1920, 1080, 32});
    return modes;
}

bool hasNoScreen()
{
    if (!hasDisplay()) return true;
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    return driver && (std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0);
}

bool openVideoSystem()
{
    if (gVideoOpenCount > 0) {
        ++gVideoOpenCount;
        return true;
    }
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    // The dummy driver is requested up front only when the environment names no driver and there
    // is no display.
    if ((!asked || !*asked) && !hasDisplay()) SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    // Has to be settled before desktopMode runs below, since that picks the synthetic desktop by
    // it.
    gHeadless = driver && std::strcmp(driver, "dummy") == 0;
    ++gVideoOpenCount;
    if (!gCurrentKnown) {
        gCurrent = desktopMode();
        gCurrentKnown = true;
    }
    // The offscreen driver does not count as headless here yet has no screen, hence the second
    // test.
    if (!gHeadless && !hasNoScreen()) gInstalledMessageBoxes = installSdlMessageBoxes();
    return true;
}

void closeVideoSystem()
{
    if (gVideoOpenCount == 0) return;
    // Only the close that balances the first open goes on: after two opens, the first close just
    // lowers the count to 1.
    if (--gVideoOpenCount > 0) return;
    if (gInstalledMessageBoxes) removeSdlMessageBoxes();
    gInstalledMessageBoxes = false;
    gCurrentKnown = false;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// Closed video counts as headless, which keeps enumDisplaySettings from asking SDL before it is
// started.
bool isHeadlessVideo() { return gVideoOpenCount == 0 || gHeadless; }

bool enumDisplaySettings(int index, SDisplayMode& mode)
{
    if (index < 0) return false;
    if (isHeadlessVideo()) {
        const std::vector<SDisplayMode>& modes = syntheticModes();
        if (static_cast<size_t>(index) >= modes.size()) return false;
        mode = modes[static_cast<size_t>(index)];
        return true;
    }
    SDL_DisplayMode sdlMode;
    if (index >= SDL_GetNumDisplayModes(0) || SDL_GetDisplayMode(0, index, &sdlMode) != 0) return false;
    mode = {sdlMode.w, sdlMode.h, bitsOf(sdlMode.format)};
    return true;
}

SDisplayMode currentDisplayMode()
{
    if (!gCurrentKnown) return desktopMode();
    return gCurrent;
}

int32_t displayRefreshRate()
{
    if (isHeadlessVideo()) return 0;
    SDL_DisplayMode mode;
    if (SDL_GetCurrentDisplayMode(0, &mode) != 0) return 0;
    return mode.refresh_rate > 0 ? mode.refresh_rate : 0;
}

bool changeDisplaySettings(int32_t width, int32_t height, int32_t bitsPerPixel, bool withDepth)
{
    SDisplayMode mode;
    for (int index = 0; enumDisplaySettings(index, mode); ++index) {
        if (mode.width != width || mode.height != height) continue;
        // Without a depth the first listed match wins: 800 × 600 on the default synthetic list
        // gives its 8-bit mode.
        if (withDepth && mode.bitsPerPixel != bitsPerPixel) continue;
        setDisplay(mode);
        return true;
    }
    return false;
}

void restoreDisplaySettings() { setDisplay(desktopMode()); }

void setSyntheticDisplay(const std::vector<SDisplayMode>& modes, const SDisplayMode& desktop)
{
    gSyntheticModes = modes;
    gSyntheticSet = true;
    gSyntheticDesktop = desktop;
    // On a real display the current mode stays as it is; headless, it switches at once and no
    // message is sent.
    if (isHeadlessVideo()) {
        gCurrent = desktop;
        gCurrentKnown = true;
    }
}

}  // namespace platform
