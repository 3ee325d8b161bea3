/*
 * Serves time readings from one replaceable clock: an atomic pointer names the installed one, and
 * null means the system clock, built on first use. The free functions look it up on every call, so
 * an installation takes effect at the next reading.
 */
#include "platform/clock.h"

#include <atomic>
#include <ctime>

namespace platform {
namespace {

std::atomic<Clock*> gInstalledClock{nullptr};

SystemClock& systemClock()
{
    static SystemClock clock;
    return clock;
}

}  // namespace

int64_t SystemClock::nanoseconds()
{
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

bool FakeClock::beginTimerPeriod(unsigned)
{
    if (periodFails_) return false;
    ++openPeriods_;
    return true;
}

void FakeClock::endTimerPeriod(unsigned)
{
    if (openPeriods_ > 0) --openPeriods_;
}

Clock& currentClock()
{
    Clock* installed = gInstalledClock.load(std::memory_order_acquire);
    return installed ? *installed : systemClock();
}

Clock* installClock(Clock* clock)
{
    return gInstalledClock.exchange(clock, std::memory_order_acq_rel);
}

int64_t monotonicNanoseconds() { return currentClock().nanoseconds(); }

uint32_t timerMilliseconds()
{
    // Keeps the low 32 bits: 4294967296 ms reads as 0, so intervals need unsigned subtraction.
    return static_cast<uint32_t>(static_cast<uint64_t>(currentClock().nanoseconds() / 1'000'000));
}

int64_t queryPerformanceFrequency() { return currentClock().performanceFrequency(); }

}  // namespace platform
