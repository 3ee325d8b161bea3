/*
 * Advances one process-wide 32-bit state, initially 1, by an unsigned multiply and add that wraps.
 */
#include "platform/crt_random.h"

namespace platform {
namespace {
uint32_t gRandState = 1;
}

void crtSrand(uint32_t seed) { gRandState = seed; }

int crtRand()
{
    gRandState = gRandState * 214013u + 2531011u;
    return static_cast<int>((gRandState >> 16) & 0x7fffu);
}

}  // namespace platform
