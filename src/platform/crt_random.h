#pragma once
// The C runtime's random numbers as the engine was written against them:
// a linear congruential generator whose results are bits 16..30 of the state,
// so values run 0..32767 and a given seed replays the same sequence
// on every machine (saved situations and tests rely on that).
#include <cstdint>

namespace platform {

inline constexpr int kRandMax = 32767;

// Seeds the generator (the runtime's srand).
void crtSrand(uint32_t seed);
// Next value in 0..kRandMax (the runtime's rand).
int crtRand();

}  // namespace platform
