#pragma once
// The display's modes as the Windows display settings report and change them:
// the list of modes (mode numbers from 0), the mode the display runs in now,
// a full-screen change of it and the return to the desktop's own mode.
//
// On SDL the list is the first display's modes; the bits a pixel of an
// XRGB format count as 32, as Windows counts them. Headless (SDL's dummy
// driver, used when there is no display or SDL_VIDEODRIVER=dummy) the list is
// a fixed synthetic one and the desktop runs at 1024 × 768, 32 bits.
//
// A change goes to the main window (the full-screen mode it takes when it
// covers the screen) and, as on Windows, the main window gets
// WM_DISPLAYCHANGE (bits a pixel, width | height << 16) before the call
// returns.
#include <cstdint>
#include <vector>

namespace platform {

struct SDisplayMode {
    int32_t width = 0;
    int32_t height = 0;
    int32_t bitsPerPixel = 0;
    bool operator==(const SDisplayMode&) const = default;
};

// True when nothing can be shown to a person: no display to connect to
// (neither DISPLAY nor WAYLAND_DISPLAY), or SDL_VIDEODRIVER names a driver
// without a screen (dummy, offscreen). Message boxes are then recorded rather
// than shown.
bool hasNoScreen();

// Starts SDL's video layer, on the dummy driver when there is no display.
// False when not even that is possible. Calls nest; each needs its close.
bool openVideoSystem();
void closeVideoSystem();
// True while video runs on the dummy driver.
bool isHeadlessVideo();

// The mode of a mode number; false past the last.
bool enumDisplaySettings(int index, SDisplayMode& mode);

// The mode the display runs in now: the desktop window's size and the
// display's bits a pixel.
SDisplayMode currentDisplayMode();

// How many times a second the display shows a new picture; 0 when it does
// not say (headless, or a driver that does not know).
int32_t displayRefreshRate();

// Sets the display to a listed mode of that size and depth (any depth when
// withDepth is false, the first listed of the size); false when the list has
// none.
bool changeDisplaySettings(int32_t width, int32_t height, int32_t bitsPerPixel, bool withDepth);
// Back to the desktop's own mode.
void restoreDisplaySettings();

// Replaces the synthetic list and desktop of the headless display (tests).
void setSyntheticDisplay(const std::vector<SDisplayMode>& modes, const SDisplayMode& desktop);
// The synthetic list as headless runs start with it.
std::vector<SDisplayMode> defaultSyntheticModes();

}  // namespace platform
