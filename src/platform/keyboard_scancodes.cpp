#include "platform/keyboard_scancodes.h"

#include <SDL.h>

namespace platform {
namespace {

struct SKeyEntry {
    SDL_Scancode scancode;
    uint8_t code;
    bool extended;
    uint8_t virtualKey;
};

// Set-1 codes by key position, with the virtual key Windows gives the key on
// a US keyboard.
const SKeyEntry kKeys[] = {
    {SDL_SCANCODE_ESCAPE, 1, false, 0x1B},
    {SDL_SCANCODE_1, 2, false, '1'},
    {SDL_SCANCODE_2, 3, false, '2'},
    {SDL_SCANCODE_3, 4, false, '3'},
    {SDL_SCANCODE_4, 5, false, '4'},
    {SDL_SCANCODE_5, 6, false, '5'},
    {SDL_SCANCODE_6, 7, false, '6'},
    {SDL_SCANCODE_7, 8, false, '7'},
    {SDL_SCANCODE_8, 9, false, '8'},
    {SDL_SCANCODE_9, 10, false, '9'},
    {SDL_SCANCODE_0, 11, false, '0'},
    {SDL_SCANCODE_MINUS, 12, false, 0xBD},
    {SDL_SCANCODE_EQUALS, 13, false, 0xBB},
    {SDL_SCANCODE_BACKSPACE, 14, false, 0x08},
    {SDL_SCANCODE_TAB, 15, false, 0x09},
    {SDL_SCANCODE_Q, 16, false, 'Q'},
    {SDL_SCANCODE_W, 17, false, 'W'},
    {SDL_SCANCODE_E, 18, false, 'E'},
    {SDL_SCANCODE_R, 19, false, 'R'},
    {SDL_SCANCODE_T, 20, false, 'T'},
    {SDL_SCANCODE_Y, 21, false, 'Y'},
    {SDL_SCANCODE_U, 22, false, 'U'},
    {SDL_SCANCODE_I, 23, false, 'I'},
    {SDL_SCANCODE_O, 24, false, 'O'},
    {SDL_SCANCODE_P, 25, false, 'P'},
    {SDL_SCANCODE_LEFTBRACKET, 26, false, 0xDB},
    {SDL_SCANCODE_RIGHTBRACKET, 27, false, 0xDD},
    {SDL_SCANCODE_RETURN, 28, false, 0x0D},
    {SDL_SCANCODE_LCTRL, 29, false, 0x11},
    {SDL_SCANCODE_A, 30, false, 'A'},
    {SDL_SCANCODE_S, 31, false, 'S'},
    {SDL_SCANCODE_D, 32, false, 'D'},
    {SDL_SCANCODE_F, 33, false, 'F'},
    {SDL_SCANCODE_G, 34, false, 'G'},
    {SDL_SCANCODE_H, 35, false, 'H'},
    {SDL_SCANCODE_J, 36, false, 'J'},
    {SDL_SCANCODE_K, 37, false, 'K'},
    {SDL_SCANCODE_L, 38, false, 'L'},
    {SDL_SCANCODE_SEMICOLON, 39, false, 0xBA},
    {SDL_SCANCODE_APOSTROPHE, 40, false, 0xDE},
    {SDL_SCANCODE_GRAVE, 41, false, 0xC0},
    {SDL_SCANCODE_LSHIFT, 42, false, 0x10},
    {SDL_SCANCODE_BACKSLASH, 43, false, 0xDC},
    {SDL_SCANCODE_Z, 44, false, 'Z'},
    {SDL_SCANCODE_X, 45, false, 'X'},
    {SDL_SCANCODE_C, 46, false, 'C'},
    {SDL_SCANCODE_V, 47, false, 'V'},
    {SDL_SCANCODE_B, 48, false, 'B'},
    {SDL_SCANCODE_N, 49, false, 'N'},
    {SDL_SCANCODE_M, 50, false, 'M'},
    {SDL_SCANCODE_COMMA, 51, false, 0xBC},
    {SDL_SCANCODE_PERIOD, 52, false, 0xBE},
    {SDL_SCANCODE_SLASH, 53, false, 0xBF},
    {SDL_SCANCODE_RSHIFT, 54, false, 0x10},
    {SDL_SCANCODE_KP_MULTIPLY, 55, false, 0x6A},
    {SDL_SCANCODE_LALT, 56, false, 0x12},
    {SDL_SCANCODE_SPACE, 57, false, 0x20},
    {SDL_SCANCODE_CAPSLOCK, 58, false, 0x14},
    {SDL_SCANCODE_F1, 59, false, 0x70},
    {SDL_SCANCODE_F2, 60, false, 0x71},
    {SDL_SCANCODE_F3, 61, false, 0x72},
    {SDL_SCANCODE_F4, 62, false, 0x73},
    {SDL_SCANCODE_F5, 63, false, 0x74},
    {SDL_SCANCODE_F6, 64, false, 0x75},
    {SDL_SCANCODE_F7, 65, false, 0x76},
    {SDL_SCANCODE_F8, 66, false, 0x77},
    {SDL_SCANCODE_F9, 67, false, 0x78},
    {SDL_SCANCODE_F10, 68, false, 0x79},
    {SDL_SCANCODE_NUMLOCKCLEAR, 69, true, 0x90},
    {SDL_SCANCODE_PAUSE, 69, false, 0x13},
    {SDL_SCANCODE_SCROLLLOCK, 70, false, 0x91},
    {SDL_SCANCODE_KP_7, 71, false, 0x67},
    {SDL_SCANCODE_KP_8, 72, false, 0x68},
    {SDL_SCANCODE_KP_9, 73, false, 0x69},
    {SDL_SCANCODE_KP_MINUS, 74, false, 0x6D},
    {SDL_SCANCODE_KP_4, 75, false, 0x64},
    {SDL_SCANCODE_KP_5, 76, false, 0x65},
    {SDL_SCANCODE_KP_6, 77, false, 0x66},
    {SDL_SCANCODE_KP_PLUS, 78, false, 0x6B},
    {SDL_SCANCODE_KP_1, 79, false, 0x61},
    {SDL_SCANCODE_KP_2, 80, false, 0x62},
    {SDL_SCANCODE_KP_3, 81, false, 0x63},
    {SDL_SCANCODE_KP_0, 82, false, 0x60},
    {SDL_SCANCODE_KP_PERIOD, 83, false, 0x6E},
    {SDL_SCANCODE_NONUSBACKSLASH, 86, false, 0xE2},
    {SDL_SCANCODE_F11, 87, false, 0x7A},
    {SDL_SCANCODE_F12, 88, false, 0x7B},
    {SDL_SCANCODE_KP_ENTER, 28, true, 0x0D},
    {SDL_SCANCODE_RCTRL, 29, true, 0x11},
    {SDL_SCANCODE_KP_DIVIDE, 53, true, 0x6F},
    {SDL_SCANCODE_PRINTSCREEN, 55, true, 0x2C},
    {SDL_SCANCODE_RALT, 56, true, 0x12},
    {SDL_SCANCODE_HOME, 71, true, 0x24},
    {SDL_SCANCODE_UP, 72, true, 0x26},
    {SDL_SCANCODE_PAGEUP, 73, true, 0x21},
    {SDL_SCANCODE_LEFT, 75, true, 0x25},
    {SDL_SCANCODE_RIGHT, 77, true, 0x27},
    {SDL_SCANCODE_END, 79, true, 0x23},
    {SDL_SCANCODE_DOWN, 80, true, 0x28},
    {SDL_SCANCODE_PAGEDOWN, 81, true, 0x22},
    {SDL_SCANCODE_INSERT, 82, true, 0x2D},
    {SDL_SCANCODE_DELETE, 83, true, 0x2E},
    {SDL_SCANCODE_LGUI, 91, true, 0x5B},
    {SDL_SCANCODE_RGUI, 92, true, 0x5C},
    {SDL_SCANCODE_APPLICATION, 93, true, 0x5D},
};

const SKeyEntry* find(int sdlScancode)
{
    for (const SKeyEntry& entry : kKeys) {
        if (entry.scancode == sdlScancode) return &entry;
    }
    return nullptr;
}

// The US layout's shifted symbols of the unshifted ones.
int shiftedSymbol(int c)
{
    const char* plain = "1234567890-=[]\\;',./`";
    const char* shifted = "!@#$%^&*()_+{}|:\"<>?~";
    for (int i = 0; plain[i]; ++i) {
        if (plain[i] == c) return shifted[i];
    }
    return c;
}

// The character of a keypad key: 0 for a key off the keypad, -1 for a
// keypad key that gives none (digits and the point while Num Lock is off).
int keypadCharacter(int sdlScancode, bool numLock)
{
    switch (sdlScancode) {
    case SDL_SCANCODE_KP_DIVIDE: return '/';
    case SDL_SCANCODE_KP_MULTIPLY: return '*';
    case SDL_SCANCODE_KP_MINUS: return '-';
    case SDL_SCANCODE_KP_PLUS: return '+';
    case SDL_SCANCODE_KP_ENTER: return '\r';
    case SDL_SCANCODE_KP_0: return numLock ? '0' : -1;
    case SDL_SCANCODE_KP_PERIOD: return numLock ? '.' : -1;
    default: break;
    }
    if (sdlScancode >= SDL_SCANCODE_KP_1 && sdlScancode <= SDL_SCANCODE_KP_9) {
        return numLock ? '1' + (sdlScancode - SDL_SCANCODE_KP_1) : -1;
    }
    return 0;
}

}  // namespace

SScanCode scanCodeOf(int sdlScancode)
{
    const SKeyEntry* entry = find(sdlScancode);
    if (!entry) return {};
    return {entry->code, entry->extended};
}

uint8_t virtualKeyOf(int sdlScancode)
{
    const SKeyEntry* entry = find(sdlScancode);
    return entry ? entry->virtualKey : 0;
}

intptr_t keyMessageParam(SScanCode scan, bool altDown, bool repeat, bool keyUp)
{
    uint32_t value = 1;
    value |= static_cast<uint32_t>(scan.code) << 16;
    if (scan.extended) value |= 1u << 24;
    if (altDown) value |= 1u << 29;
    if (repeat || keyUp) value |= 1u << 30;
    if (keyUp) value |= 1u << 31;
    return static_cast<intptr_t>(static_cast<int32_t>(value));
}

int keyStateIndex(intptr_t lParam)
{
    int code = static_cast<int>((static_cast<uint32_t>(lParam) >> 16) & 0xFF);
    return code == kMenuKeyScanCode ? kMenuKeyStateIndex : code;
}

int characterOf(int sdlKeycode, int sdlScancode, const SKeyModifiers& modifiers, bool printableFromText)
{
    switch (sdlKeycode) {
    case SDLK_RETURN: return '\r';
    case SDLK_BACKSPACE: return '\b';
    case SDLK_TAB: return '\t';
    case SDLK_ESCAPE: return 27;
    default: break;
    }
    if (modifiers.alt) return 0;
    bool letter = sdlKeycode >= 'a' && sdlKeycode <= 'z';
    if (modifiers.control) return letter ? (sdlKeycode & 0x1F) : 0;
    if (printableFromText) return 0;
    int keypad = keypadCharacter(sdlScancode, modifiers.numLock);
    if (keypad > 0) return keypad;
    if (keypad < 0) return 0;
    if (sdlKeycode < 32 || sdlKeycode > 126) return 0;
    if (letter) return (modifiers.shift != modifiers.capsLock) ? sdlKeycode - 'a' + 'A' : sdlKeycode;
    return modifiers.shift ? shiftedSymbol(sdlKeycode) : sdlKeycode;
}

}  // namespace platform
