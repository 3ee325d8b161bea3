#include "platform/clock.h"

#include <gtest/gtest.h>

namespace {

TEST(Clock, ReadingsFollowTheInstalledFakeClock)
{
    platform::FakeClock fake(1'500'000);
    platform::ScopedClock scope(fake);
    EXPECT_EQ(&platform::currentClock(), &fake);
    EXPECT_EQ(platform::monotonicNanoseconds(), 1'500'000);
    EXPECT_EQ(platform::monotonicMicroseconds(), 1'500);
    EXPECT_EQ(platform::timerMilliseconds(), 1u);

    fake.advanceMilliseconds(999);
    fake.advanceMicroseconds(499);
    fake.advanceNanoseconds(1);
    EXPECT_EQ(platform::monotonicNanoseconds(), 1'000'999'001);
    EXPECT_EQ(platform::timerMilliseconds(), 1000u);

    // The millisecond count wraps at 32 bits, as the multimedia timer's does.
    fake.setNanoseconds((int64_t{1} << 32) * 1'000'000 + 5'999'999);
    EXPECT_EQ(platform::timerMilliseconds(), 5u);
}

TEST(Clock, PerformanceCounterCountsInItsFrequency)
{
    platform::FakeClock fake;
    platform::ScopedClock scope(fake);
    fake.setPerformanceFrequency(3'579'545);
    fake.advanceMilliseconds(1000);
    EXPECT_EQ(platform::queryPerformanceFrequency(), 3'579'545);
    EXPECT_EQ(platform::queryPerformanceCounter(), 3'579'545);
    fake.advanceMilliseconds(500);
    EXPECT_EQ(platform::queryPerformanceCounter(), 5'369'317);  // 5369317.5 truncated

    // Hours of nanoseconds times the frequency would overflow 64 bits.
    fake.setNanoseconds(int64_t{100'000} * 1'000'000'000);
    EXPECT_EQ(platform::queryPerformanceCounter(), int64_t{357'954'500'000});

    fake.setPerformanceFrequency(0);
    EXPECT_EQ(platform::queryPerformanceFrequency(), 0);
    EXPECT_EQ(platform::queryPerformanceCounter(), 0);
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
    EXPECT_EQ(platform::installClock(nullptr), nullptr);
}

TEST(Clock, SystemClockRunsForward)
{
    int64_t first = platform::monotonicNanoseconds();
    int64_t second = platform::monotonicNanoseconds();
    EXPECT_GT(first, 0);
    EXPECT_GE(second, first);
    EXPECT_EQ(platform::queryPerformanceFrequency(), 1'000'000'000);
    EXPECT_TRUE(platform::currentClock().beginTimerPeriod(1));
    platform::currentClock().endTimerPeriod(1);
}

TEST(Clock, FakeTimerPeriodsCanFail)
{
    platform::FakeClock fake;
    EXPECT_TRUE(fake.beginTimerPeriod(1));
    EXPECT_EQ(fake.openTimerPeriods(), 1);
    fake.endTimerPeriod(1);
    EXPECT_EQ(fake.openTimerPeriods(), 0);
    fake.setTimerPeriodFails(true);
    EXPECT_FALSE(fake.beginTimerPeriod(1));
    EXPECT_EQ(fake.openTimerPeriods(), 0);
}

}  // namespace
