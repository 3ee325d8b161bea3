#pragma once
// The pointer services the engine's mouse devices stand on: keyboard focus of
// the main window (tracked from window events, since a headless display never
// reports one), mouse capture, the double-click time, a buffered relative
// mouse that reads like an exclusive foreground device, and the system
// cursor shown while the program runs in a window.
#include <cstddef>
#include <cstdint>
#include <vector>

union SDL_Event;

namespace platform {

// Whether the main window has the keyboard focus, as its window events last
// said.
bool mainWindowHasFocus();
void setMainWindowFocus(bool focus);

// Captures the mouse for the main window (release: false). A windowing
// system that cannot capture leaves the pointer uncaptured; captured() still
// says what was asked, so the owner's bookkeeping holds.
void setMouseCapture(bool capture);
bool mouseCaptured();

// The time two clicks may lie apart and still be a double click.
inline constexpr uint32_t kDoubleClickMs = 500;
uint32_t doubleClickTime();

// A record of the buffered relative mouse: an axis moved by a signed amount,
// or a button went down or up.
enum ERawMouseItem : uint32_t { kRawMouseX = 0, kRawMouseY = 4, kRawMouseButton0 = 12, kRawMouseButton1 = 13, kRawMouseButton2 = 14 };
struct SRawMouseRecord {
    uint32_t item = 0;  // ERawMouseItem
    int32_t data = 0;   // motion: signed amount; button: 0x80 down, 0 up
};
inline constexpr size_t kRawMouseBufferSize = 20;

enum ERawMouseResult { kRawMouseOk = 0, kRawMouseInputLost, kRawMouseNotAcquired };

// Acquires the relative mouse: only while the main window has the focus
// (foreground, exclusive); the pointer is then hidden and reports motion.
bool acquireRawMouse();
void unacquireRawMouse();
bool rawMouseAcquired();
// Moves the buffered records (at most kRawMouseBufferSize motion records;
// motion beyond that is added onto the newest record of its axis, button
// records are always kept) into records, after reading the pending window
// events. Losing the focus since the last read answers kRawMouseInputLost
// once and leaves the device unacquired.
ERawMouseResult readRawMouse(std::vector<SRawMouseRecord>& records);

// Called by the window's event translation for every SDL event.
void noteMouseEvent(const SDL_Event& event);

// The cursor shown over the window: SDL's arrow, or a colour cursor made from
// 0xAARRGGBB pixels and a hot spot. A windowing system that cannot make a
// cursor keeps the previous one; shownCursor says what was chosen.
struct SCursorChoice {
    bool arrow = true;
    int32_t width = 0;
    int32_t height = 0;
    int32_t hotX = 0;
    int32_t hotY = 0;
    std::vector<uint32_t> pixels;
};
void showArrowCursor();
void showColorCursor(const uint32_t* pixels, int32_t width, int32_t height, int32_t hotX, int32_t hotY);
const SCursorChoice& shownCursor();

// Forgets focus, capture, the relative mouse and its buffer (tests).
void resetMouseDevice();

}  // namespace platform
