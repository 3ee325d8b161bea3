#pragma once
// A tick source for the hook of foundation/time/timer.h that stands still
// until a test sets the count it answers.
#include <cstdint>

namespace sim_test {

inline int32_t gTicks = 0;
inline int32_t fakeTicks() { return gTicks; }

}  // namespace sim_test
