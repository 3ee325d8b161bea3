#pragma once
// The application's key-state table: one byte per key code 0..255, 1 while
// the key is down. The application sets the entry of a key's set-1 scan code
// when it is pressed (the menu key, scan code 93, is recorded as 127) and
// clears it when it flushes its queue of released keys; the key bindings and
// the keyboard control read entries and clear single entries.
#include <cstdint>

inline constexpr int kKeyStateCount = 256;

// Scan codes of the modifier keys, as the table records them.
inline constexpr int kScanControl = 29;
inline constexpr int kScanAlt = 56;
inline constexpr int kScanLeftShift = 42;
inline constexpr int kScanRightShift = 54;
inline constexpr int kScanMeta = 127;

extern uint8_t gKeyState[kKeyStateCount];
