/*
 * Checks how SDL keys are turned into the values a Windows key message carries. A key gives a scan
 * code with an extended flag and a virtual key; the scan code is packed with the key's state into
 * a message parameter, from which keyStateIndex takes an index again. Characters are found
 * separately, from the keycode, the scan code and the modifiers. The checks use tables and need no
 * window or SDL start-up.
 */
#include "platform/keyboard_scancodes.h"

#include <SDL.h>
#include <gtest/gtest.h>

namespace {

using platform::SKeyModifiers;

TEST(KeyboardScancodes, KeysGiveTheirSetOneCodes)
{
    struct Case {
        SDL_Scancode key;
        int code;
        bool extended;
        int virtualKey;
    };
    // Keys that share a code differ in the extended flag: Return and keypad Enter are both 28, and
    // keypad period and Delete are both 83. Left and right Shift have codes of their own, 42 and
    // 54, but one virtual key, 0x10.
    const Case cases[] = {
        {SDL_SCANCODE_ESCAPE, 1, false, 0x1B},   {SDL_SCANCODE_1, 2, false, '1'},
        {SDL_SCANCODE_0, 11, false, '0'},        {SDL_SCANCODE_BACKSPACE, 14, false, 0x08},
        {SDL_SCANCODE_Q, 16, false, 'Q'},        {SDL_SCANCODE_RETURN, 28, false, 0x0D},
        {SDL_SCANCODE_LCTRL, 29, false, 0x11},   {SDL_SCANCODE_A, 30, false, 'A'},
        {SDL_SCANCODE_GRAVE, 41, false, 0xC0},   {SDL_SCANCODE_LSHIFT, 42, false, 0x10},
        {SDL_SCANCODE_Z, 44, false, 'Z'},        {SDL_SCANCODE_RSHIFT, 54, false, 0x10},
        {SDL_SCANCODE_LALT, 56, false, 0x12},    {SDL_SCANCODE_SPACE, 57, false, 0x20},
        {SDL_SCANCODE_F1, 59, false, 0x70},      {SDL_SCANCODE_F10, 68, false, 0x79},
        {SDL_SCANCODE_KP_7, 71, false, 0x67},    {SDL_SCANCODE_KP_PERIOD, 83, false, 0x6E},
        {SDL_SCANCODE_F11, 87, false, 0x7A},     {SDL_SCANCODE_F12, 88, false, 0x7B},
        {SDL_SCANCODE_KP_ENTER, 28, true, 0x0D}, {SDL_SCANCODE_RCTRL, 29, true, 0x11},
        {SDL_SCANCODE_RALT, 56, true, 0x12},     {SDL_SCANCODE_UP, 72, true, 0x26},
        {SDL_SCANCODE_LEFT, 75, true, 0x25},     {SDL_SCANCODE_RIGHT, 77, true, 0x27},
        {SDL_SCANCODE_DOWN, 80, true, 0x28},     {SDL_SCANCODE_DELETE, 83, true, 0x2E},
        {SDL_SCANCODE_LGUI, 91, true, 0x5B},     {SDL_SCANCODE_APPLICATION, 93, true, 0x5D},
    };
    for (const Case& c : cases) {
        platform::SScanCode scan = platform::scanCodeOf(c.key);
        EXPECT_EQ(scan.code, c.code) << SDL_GetScancodeName(c.key);
        EXPECT_EQ(scan.extended, c.extended) << SDL_GetScancodeName(c.key);
        EXPECT_EQ(platform::virtualKeyOf(c.key), c.virtualKey) << SDL_GetScancodeName(c.key);
    }
    // A key without a code here gives 0.
    EXPECT_EQ(platform::scanCodeOf(SDL_SCANCODE_F24).code, 0);
}

TEST(KeyboardScancodes, KeyMessageParameter)
{
    intptr_t down = platform::keyMessageParam({30, false}, false, false, false);
    // The low word is the repeat count 1 and bits 16 to 23 hold the scan code: 30 is 0x1E.
    EXPECT_EQ(static_cast<uint32_t>(down), 0x001E0001u);
    intptr_t repeat = platform::keyMessageParam({72, true}, false, true, false);
    // 72 is 0x48; the extended flag adds bit 24 and the repeat adds bit 30, which gives 0x4148 in
    // the high word.
    EXPECT_EQ(static_cast<uint32_t>(repeat), 0x41480001u);
    intptr_t up = platform::keyMessageParam({56, false}, true, false, true);
    // 56 is 0x38. A release sets bits 31 and 30 even though the repeat argument is false, and Alt
    // sets bit 29, so the top digit is 0xE.
    EXPECT_EQ(static_cast<uint32_t>(up), 0xE0380001u);
    EXPECT_EQ(platform::keyStateIndex(down), 30);
    // The extended flag does not change the index: 72 stays 72.
    EXPECT_EQ(platform::keyStateIndex(repeat), 72);
    // The menu key is recorded as 127.
    EXPECT_EQ(platform::keyStateIndex(platform::keyMessageParam({93, true}, false, false, false)), 127);
}

TEST(KeyboardScancodes, CharactersOfKeys)
{
    struct Case {
        SDL_Keycode key;
        SDL_Scancode scan;
        SKeyModifiers modifiers;
        // True when printable characters arrive as text input. Only keys that text input does not
        // report, such as Return, may then give a character, or a letter would be entered twice.
        bool fromText;
        int expected;
    };
    SKeyModifiers none;
    SKeyModifiers shift;
    shift.shift = true;
    SKeyModifiers caps;
    caps.capsLock = true;
    SKeyModifiers control;
    control.control = true;
    SKeyModifiers alt;
    alt.alt = true;
    SKeyModifiers numLock;
    numLock.numLock = true;
    // Control with C gives 3, the letter's place in the alphabet. Keypad 7 gives a digit only with
    // Num Lock on, while keypad plus and Enter do not need it.
    const Case cases[] = {
        {SDLK_a, SDL_SCANCODE_A, none, false, 'a'},
        {SDLK_a, SDL_SCANCODE_A, shift, false, 'A'},
        {SDLK_a, SDL_SCANCODE_A, caps, false, 'A'},
        {SDLK_1, SDL_SCANCODE_1, shift, false, '!'},
        {SDLK_SLASH, SDL_SCANCODE_SLASH, shift, false, '?'},
        {SDLK_c, SDL_SCANCODE_C, control, false, 3},
        {SDLK_c, SDL_SCANCODE_C, alt, false, 0},
        {SDLK_RETURN, SDL_SCANCODE_RETURN, none, true, '\r'},
        {SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, none, true, '\b'},
        {SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, none, true, 27},
        {SDLK_a, SDL_SCANCODE_A, none, true, 0},  // the text input gives it
        {SDLK_KP_7, SDL_SCANCODE_KP_7, numLock, false, '7'},
        {SDLK_KP_7, SDL_SCANCODE_KP_7, none, false, 0},
        {SDLK_KP_PLUS, SDL_SCANCODE_KP_PLUS, none, false, '+'},
        {SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, none, false, '\r'},
        {SDLK_F1, SDL_SCANCODE_F1, none, false, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::characterOf(c.key, c.scan, c.modifiers, c.fromText), c.expected)
            << SDL_GetKeyName(c.key);
    }
}

}  // namespace
