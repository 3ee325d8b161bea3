#pragma once
// Small 2D primitives that draw straight into the frame buffer in true
// colours (0x00RRGGBB, converted per pixel at the current depth): rectangle
// fills, rectangle outlines, lines and pixels, used by the status overlay,
// the floating windows and the editor; the one-pixel frame around the
// screen; and a debug plot of value histories.
//
// Pixels and lines drop whatever falls outside the screen.
#include <cstdint>

// The pixel value of a true colour at the current depth: the word itself at
// 32 bits, the inverse colour map's index of (red / 8, green / 8, blue / 8) at
// 8 bits, each channel divided by its divisor and shifted into place at 16.
uint32_t screenPixelOf(uint32_t colour);

// Fills rows top..bottom - 1, columns left..right - 1, after clipping to the
// clip window (right and bottom at most its right and bottom).
void fillClippedRect(int32_t left, int32_t top, int32_t right, int32_t bottom, int red, int green, int blue);
// Fills the inclusive rectangle, each coordinate first clamped into the screen.
void fillScreenRect(int32_t left, int32_t top, int32_t right, int32_t bottom, uint32_t colour);
// The outline, left and top clamped to at least 0 and right and bottom to the
// screen's last column and row.
void drawScreenRect(int32_t left, int32_t top, int32_t right, int32_t bottom, uint32_t colour);
void putScreenPixel(int32_t x, int32_t y, uint32_t colour);
// A line from the end with the smaller y, both ends drawn.
void drawScreenLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t colour);
// The four edges of the screen in colour index 0.
void drawScreenBorder();

inline constexpr int kPlotChannels = 16;
inline constexpr int kPlotSamples = 128;
// Stores one sample of up to 16 channels (values[i] / scales[i]) and draws the
// last 128 as lines over the upper half of the screen; false, and nothing
// stored or drawn, for more than 16 channels.
bool plotValueHistory(const float* values, const float* scales, int count);
// Forgets the plotted samples.
void resetValueHistory();
