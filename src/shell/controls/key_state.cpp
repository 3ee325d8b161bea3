#include "shell/key_state.h"

uint8_t gKeyState[kKeyStateCount] = {};
