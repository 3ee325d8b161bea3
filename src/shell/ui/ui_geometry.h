#pragma once
// Geometry of the UI library: rectangles as top, left, bottom, right;
// points as x, y.
#include <cstdint>

struct SUIRect {
    int32_t top = 0;
    int32_t left = 0;
    int32_t bottom = 0;
    int32_t right = 0;

    int32_t width() const { return right - left; }
    int32_t height() const { return bottom - top; }
    // Bounds included.
    bool contains(int32_t x, int32_t y) const { return x >= left && x <= right && y >= top && y <= bottom; }
    SUIRect shifted(int32_t dx, int32_t dy) const { return {top + dy, left + dx, bottom + dy, right + dx}; }
};

struct SUIPoint {
    int32_t x = 0;
    int32_t y = 0;
};
