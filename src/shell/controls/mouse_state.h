#pragma once
// The mouse as the input layer last saw it: position in screen pixels and the
// button bits (bit 0 left, bit 1 right, bit 2 middle). Filled once a frame
// from the active mouse device; the editors' views read it.
#include <cstdint>

struct SMouseState {
    int32_t x = 0;
    int32_t y = 0;
    uint32_t buttons = 0;
};

extern SMouseState gMouseState;

// Copies the active mouse device's state; nothing without a device.
void updateMouseState();
