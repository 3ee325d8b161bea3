#include "platform/crt_random.h"

#include <gtest/gtest.h>

// The first values after the default seed and after srand(42) are those the
// engine's original runtime produced; stored replays depend on them.
TEST(CrtRandom, ReplaysTheRuntimeSequence)
{
    platform::crtSrand(1);
    const int seed1[] = {41, 18467, 6334, 26500, 19169};
    for (int expected : seed1) EXPECT_EQ(platform::crtRand(), expected);

    platform::crtSrand(42);
    const int seed42[] = {175, 400, 17869, 30056, 16083};
    for (int expected : seed42) EXPECT_EQ(platform::crtRand(), expected);
}
