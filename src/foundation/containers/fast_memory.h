#pragma once
// The engine's own fill, copy and string copy. Their results are exactly
// those of a byte-wise memset, memcpy and strcpy; the body of each run is
// moved eight bytes per store to an eight-byte aligned destination.
#include <cstddef>

// Sets count bytes from dest to the low byte of value.
void fastFill(void* dest, int value, std::size_t count);

// Copies count bytes front to back. The ranges must not overlap.
void fastCopy(void* dest, const void* source, std::size_t count);

// Copies the NUL-terminated source and its NUL to dest.
void fastStrCpy(char* dest, const char* source);
