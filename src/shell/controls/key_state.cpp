/*
 * Defines the key-state table, zeroed so every key starts up.
 */
#include "shell/controls/key_state.h"

uint8_t gKeyState[kKeyStateCount] = {};
