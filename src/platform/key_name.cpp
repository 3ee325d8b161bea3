#include "platform/key_name.h"

#include <SDL.h>

#include <cstring>

#include "platform/keyboard_scancodes.h"

namespace platform {

std::string keyNameText(int scanCode, bool extended)
{
    if (scanCode <= 0) return std::string();
    for (int key = 0; key < SDL_NUM_SCANCODES; ++key) {
        const SScanCode code = scanCodeOf(key);
        if (code.code != scanCode || code.extended != extended) continue;
        const char* name = SDL_GetScancodeName(static_cast<SDL_Scancode>(key));
        if (!name || !name[0]) continue;
        std::string text(name);
        // Left and right keys share one name.
        for (const char* side : {"Left ", "Right "}) {
            if (text.rfind(side, 0) == 0) text.erase(0, std::strlen(side));
        }
        return text;
    }
    return std::string();
}

}  // namespace platform
