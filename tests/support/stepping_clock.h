#pragma once
// A clock that moves on a millisecond at every reading, so that a wait for
// the next eighteenth of a second (the key flushes) ends after some 56
// readings while the test stays deterministic.
#include <cstdint>

#include "platform/clock.h"

namespace test_support {

class SteppingClock final : public platform::Clock {
public:
    int64_t nanoseconds() override { return now_ += 1'000'000; }
    int64_t performanceFrequency() override { return 1'000'000'000; }
    bool beginTimerPeriod(unsigned) override { return true; }
    void endTimerPeriod(unsigned) override { }

private:
    int64_t now_ = 0;
};

}  // namespace test_support
