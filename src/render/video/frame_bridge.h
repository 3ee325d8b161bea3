#pragma once
// What the 3-D pipeline reads of the frame-buffer description and calls of
// the 2-D layer, per polygon or per line: the viewport's projection, the clip
// window, the frame size and the screen lines.
#include <cstdint>

struct SProjection {
    int32_t halfWidth;   // 16.16, horizontal projection scale
    int32_t halfHeight;  // 16.16, negative: screen y grows downward
    int32_t centreX;     // 16.16
    int32_t centreY;     // 16.16
};

struct SClipWindow {
    int32_t left, top, right, bottom;  // inclusive pixel bounds
};

SProjection currentProjection();
SClipWindow currentClipWindow();
void setProjection(const SProjection& projection);
void setClipWindow(const SClipWindow& clip);
// The 2-D layer's viewport set-up.
void setViewportFromRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
int32_t frameWidth();
int32_t frameHeight();

// The 2-D layer's lines and console text as the 3-D code calls them; tests
// may point them elsewhere to record what the 3-D code draws.
struct SScreenPrimitives {
    void (*line)(int32_t x0, int32_t y0, int32_t x1, int32_t y1) = nullptr;
    void (*lineZ)(int32_t x0, int32_t y0, int32_t z0, int32_t x1, int32_t y1, int32_t z1) = nullptr;
    void (*stringColored)(int32_t x, int32_t y, const char* text, int32_t colour) = nullptr;
    void (*text)(int32_t x, int32_t y, const char* text) = nullptr;
    // Clip window and projection from a rectangle (x0, y0)-(x1, y1).
    void (*viewport)(int32_t x0, int32_t y0, int32_t x1, int32_t y1) = nullptr;
};
extern SScreenPrimitives gScreenPrimitives;

// 2-D lines between integer screen positions in the draw colour; the depth
// form plots only where its interpolated key passes the depth buffer.
void drawScreenLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
void drawScreenLineZ(int32_t x0, int32_t y0, int32_t z0, int32_t x1, int32_t y1, int32_t z1);

// Console-font text at a screen position: in a palette colour, and in the
// console's own colour.
void drawConsoleString(int32_t x, int32_t y, const char* text, int32_t colour);
void drawConsoleText(int32_t x, int32_t y, const char* text);
