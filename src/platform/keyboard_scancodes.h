#pragma once
// The keyboard as Windows reports it to a window: SDL's keys become the PC
// set-1 scan codes (bits 16 to 23 of a key message, bit 24 for the extended
// keys), Windows virtual-key codes, and the characters of WM_CHAR.
//
// Scan codes are those of the key's position, whatever the layout; a key
// without a set-1 code gets 0. Characters follow the layout for unshifted
// keys (SDL's key codes) and the US layout for the shifted symbols.
#include <cstdint>

namespace platform {

struct SScanCode {
    uint8_t code = 0;
    bool extended = false;
};

// The set-1 scan code of an SDL scancode (SDL_Scancode).
SScanCode scanCodeOf(int sdlScancode);
// The Windows virtual-key code of an SDL scancode, 0 for none.
uint8_t virtualKeyOf(int sdlScancode);

// The lParam of a key message: repeat count 1, the scan code and the extended
// flag, bit 29 while Alt is down, bit 30 for a repeated key-down and for
// every key-up, bit 31 for a key-up.
intptr_t keyMessageParam(SScanCode scan, bool altDown, bool repeat, bool keyUp);

// The entry of the application's key-state table that a key message sets:
// the scan code of bits 16 to 23, the menu key (93) recorded as 127.
int keyStateIndex(intptr_t lParam);
inline constexpr int kMenuKeyScanCode = 93;
inline constexpr int kMenuKeyStateIndex = 127;

// Modifier state for the character of a key.
struct SKeyModifiers {
    bool shift = false;
    bool control = false;
    bool alt = false;
    bool capsLock = false;
    bool numLock = false;
};

// The WM_CHAR character a key-down gives (SDL_Keycode and SDL_Scancode), 0
// for none. With printableFromText the printable characters are left to the
// text input (only Enter, Backspace, Tab, Escape and Control+letter come
// from the key).
int characterOf(int sdlKeycode, int sdlScancode, const SKeyModifiers& modifiers, bool printableFromText);

}  // namespace platform
