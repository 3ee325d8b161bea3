#pragma once
// Byte swaps for the big-endian fields of files and network packets.
#include <cstdint>

// Reverses the four bytes of *value in place (the first becomes the last).
void swapBytes32(uint32_t* value);
void swapBytes32(int32_t* value);

// Exchanges the two bytes of *value in place.
void swapBytes16(uint16_t* value);
void swapBytes16(int16_t* value);
