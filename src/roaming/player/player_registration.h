#pragma once
// The player classes register their types from static initialisers. The
// installer calls this, so that a static link keeps those initialisers.
#include <cstdint>

int32_t roamPlayerTypeCount();
