#pragma once
// Drawing of the standard controls, their forms and menus into 32-bit frame
// memory (0x00RRGGBB words) with the console font.
#include "platform/frame_memory.h"
#include "platform/video_window.h"

#include <cstdint>
#include <string>

namespace toolkit {

inline constexpr uint32_t kFaceColour = 0xC0C0C0;
inline constexpr uint32_t kWindowColour = 0xFFFFFF;
inline constexpr uint32_t kTextColour = 0x000000;
inline constexpr uint32_t kGreyColour = 0x808080;
inline constexpr uint32_t kHighlightColour = 0x000080;

class CPainter {
public:
    explicit CPainter(platform::FrameMemory& frame) : mFrame(frame) {}
    void fill(const platform::SRect& r, uint32_t colour);
    void frame(const platform::SRect& r, uint32_t colour);
    // Copies frame memory of 8 (through its colour table), 16 or 32 bits a
    // pixel (through its channel masks) with its top-left corner at (x, y).
    void blit(const platform::FrameMemory& source, int x, int y);
    // Text clipped to `clip`; returns the x after it.
    int text(const std::string& text, int x, int y, uint32_t colour, const platform::SRect& clip);

private:
    platform::FrameMemory& mFrame;
};

// Sizes in pixels from dialog units, through the console font's average
// character (7 x 11 pixels, 4 x 8 dialog units).
inline int dialogUnitsX(int x) { return x * 7 / 4; }
inline int dialogUnitsY(int y) { return y * 11 / 8; }

// A double click: made from two clicks on one place when the window system
// gives single clicks only.
inline constexpr uint32_t kDoubleClickTicks = 500;

// Width of a text in the console font.
int consoleTextWidth(const std::string& text);
// A menu or control text as it shows: without '&'; what follows a tab goes
// to `key`.
std::string shownText(const char* text, std::string* key);

}  // namespace toolkit
