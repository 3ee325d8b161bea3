#pragma once
// The key-down table as the shape editor's views poll it: set-1 scan codes,
// the modifiers, and taking a key press (its flag cleared when used).
#include "shell/controls/key_state.h"

namespace shape_keys {
inline constexpr int kEsc = 0x01;
inline constexpr int kMinus = 0x0C;
inline constexpr int kEquals = 0x0D;
inline constexpr int kQ = 0x10;
inline constexpr int kW = 0x11;
inline constexpr int kR = 0x13;
inline constexpr int kT = 0x14;
inline constexpr int kU = 0x16;
inline constexpr int kI = 0x17;
inline constexpr int kO = 0x18;
inline constexpr int kP = 0x19;
inline constexpr int kA = 0x1E;
inline constexpr int kS = 0x1F;
inline constexpr int kD = 0x20;
inline constexpr int kF = 0x21;
inline constexpr int kG = 0x22;
inline constexpr int kH = 0x23;
inline constexpr int kL = 0x26;
inline constexpr int kZ = 0x2C;
inline constexpr int kX = 0x2D;
inline constexpr int kC = 0x2E;
inline constexpr int kV = 0x2F;
inline constexpr int kB = 0x30;
inline constexpr int kN = 0x31;
inline constexpr int kM = 0x32;
inline constexpr int kPeriod = 0x34;
inline constexpr int kF10 = 0x44;
inline constexpr int kHome = 0x47;
inline constexpr int kUp = 0x48;
inline constexpr int kPageUp = 0x49;
inline constexpr int kPadMinus = 0x4A;
inline constexpr int kLeft = 0x4B;
inline constexpr int kRight = 0x4D;
inline constexpr int kPadPlus = 0x4E;
inline constexpr int kDown = 0x50;
}  // namespace shape_keys

inline bool shapeShiftDown() { return gKeyState[kScanLeftShift] || gKeyState[kScanRightShift]; }
inline bool shapeCtrlDown() { return gKeyState[kScanControl] != 0; }
inline bool shapeAltDown() { return gKeyState[kScanAlt] != 0; }
inline bool shapeKeyDown(int scan) { return gKeyState[scan] != 0; }
// True when the key is down, clearing its flag.
inline bool shapeTakeKey(int scan)
{
    if (!gKeyState[scan]) return false;
    gKeyState[scan] = 0;
    return true;
}
