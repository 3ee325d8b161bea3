/*
 * Keeps the wanted text input state in one flag and passes it to SDL only while SDL's video is
 * initialised.
 */
#include "platform/input_method.h"

#include <SDL.h>

namespace platform {

namespace {
bool gTextInput = false;
}

void setTextInputEnabled(bool enabled) {
  gTextInput = enabled;
  applyTextInputState();
}

void applyTextInputState() {
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return;
  if (gTextInput)
    SDL_StartTextInput();
  else
    SDL_StopTextInput();
}

bool textInputEnabled() { return gTextInput; }

}  // namespace platform
