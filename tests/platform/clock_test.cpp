/*
 * Installs fake clocks through nested scopes and checks what the global time functions then
 * return, and reads the system clock where no fake is installed.
 */
#include "platform/clock.h"

#include <gtest/gtest.h>

namespace {

TEST(Clock, ReadingsFollowTheInstalledFakeClock)
{
    platform::FakeClock fake(1'500'000);
    platform::ScopedClock scope(fake);
    EXPECT_EQ(&platform::currentClock(), &fake);
    EXPECT_EQ(platform::monotonicNanoseconds(), 1'500'000);
    // Milliseconds are cut, not rounded: 1,500,000 ns is 1.5 ms and reads as 1.
    EXPECT_EQ(platform::timerMilliseconds(), 1u);

    fake.advanceMilliseconds(999);
    fake.advanceMicroseconds(499);
    fake.advanceNanoseconds(1);
    // 1,500,000 + 999,000,000 + 499,000 + 1 = 1,000,999,001 ns, which is still 1000 whole
    // milliseconds.
    EXPECT_EQ(platform::monotonicNanoseconds(), 1'000'999'001);
    EXPECT_EQ(platform::timerMilliseconds(), 1000u);

    // The millisecond count wraps at 32 bits, as the multimedia timer's does.
    fake.setNanoseconds((int64_t{1} << 32) * 1'000'000 + 5'999'999);
    // The 2^32 milliseconds wrap to 0, and the 5,999,999 ns left over are cut to 5.
    EXPECT_EQ(platform::timerMilliseconds(), 5u);
}

TEST(Clock, ScopesRestoreThePreviousClock)
{
    platform::Clock& system = platform::currentClock();
    {
        platform::FakeClock outer(10);
        platform::ScopedClock outerScope(outer);
        {
            platform::FakeClock inner(20);
            platform::ScopedClock innerScope(inner);
            EXPECT_EQ(platform::monotonicNanoseconds(), 20);
        }
        EXPECT_EQ(platform::monotonicNanoseconds(), 10);
    }
    EXPECT_EQ(&platform::currentClock(), &system);
    // Both scopes are gone, so no installed clock is left to hand back.
    EXPECT_EQ(platform::installClock(nullptr), nullptr);
}

TEST(Clock, SystemClockRunsForward)
{
    int64_t first = platform::monotonicNanoseconds();
    int64_t second = platform::monotonicNanoseconds();
    EXPECT_GT(first, 0);
    // Two readings may fall on the same nanosecond, so equal values pass.
    EXPECT_GE(second, first);
    EXPECT_EQ(platform::queryPerformanceFrequency(), 1'000'000'000);
}

}  // namespace
