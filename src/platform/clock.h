#pragma once
// The process-wide clock: a monotonic time, the multimedia timer's
// millisecond count and the high-resolution performance counter that the
// engine's timer code reads, all from one source that tests can replace with
// a FakeClock they advance by hand.
#include <cstdint>

namespace platform {

class Clock {
public:
    virtual ~Clock() = default;
    // Nanoseconds since a fixed, arbitrary start; never goes backwards.
    virtual int64_t nanoseconds() = 0;
    // Counts per second of the performance counter; 0 when there is no
    // high-resolution counter.
    virtual int64_t performanceFrequency() = 0;
    // Asks for a timer resolution of `milliseconds` for the whole run; false
    // when it cannot be had. Each successful call is paired with an end.
    virtual bool beginTimerPeriod(unsigned milliseconds) = 0;
    virtual void endTimerPeriod(unsigned milliseconds) = 0;
};

// The clock of the operating system (CLOCK_MONOTONIC).
class SystemClock final : public Clock {
public:
    int64_t nanoseconds() override;
    int64_t performanceFrequency() override { return 1'000'000'000; }
    bool beginTimerPeriod(unsigned) override { return true; }
    void endTimerPeriod(unsigned) override {}
};

// A clock that stands still until a test moves it.
class FakeClock final : public Clock {
public:
    explicit FakeClock(int64_t startNanoseconds = 0) : now_(startNanoseconds) {}

    int64_t nanoseconds() override { return now_; }
    int64_t performanceFrequency() override { return frequency_; }
    bool beginTimerPeriod(unsigned) override;
    void endTimerPeriod(unsigned) override;

    void advanceNanoseconds(int64_t delta) { now_ += delta; }
    void advanceMicroseconds(int64_t delta) { now_ += delta * 1000; }
    void advanceMilliseconds(int64_t delta) { now_ += delta * 1'000'000; }
    void setNanoseconds(int64_t now) { now_ = now; }
    // 0 makes the clock report that there is no performance counter.
    void setPerformanceFrequency(int64_t countsPerSecond) { frequency_ = countsPerSecond; }
    void setTimerPeriodFails(bool fails) { periodFails_ = fails; }
    // Timer periods begun and not yet ended.
    int openTimerPeriods() const { return openPeriods_; }

private:
    int64_t now_;
    int64_t frequency_ = 1'000'000'000;
    bool periodFails_ = false;
    int openPeriods_ = 0;
};

// The clock in use; the system clock unless one was installed.
Clock& currentClock();
// Makes `clock` the process-wide clock (nullptr: the system clock again) and
// returns the one it replaces (nullptr when that was the system clock). The
// caller keeps ownership and uninstalls the clock before destroying it.
Clock* installClock(Clock* clock);

// Installs a clock for the life of a scope and puts the previous one back.
class ScopedClock {
public:
    explicit ScopedClock(Clock& clock) : previous_(installClock(&clock)) {}
    ~ScopedClock() { installClock(previous_); }
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;

private:
    Clock* previous_;
};

// Readings of the current clock.
int64_t monotonicNanoseconds();
// The multimedia timer's count: milliseconds, wrapping at 32 bits.
uint32_t timerMilliseconds();
// The performance counter's counts a second (0 when there is no counter).
int64_t queryPerformanceFrequency();

}  // namespace platform
