/*
 * Measures intervals between two readings of an installable tick counter; Lap moves the start,
 * GetElapsed does not.
 */
#include "foundation/time/timer.h"

TickSourceHook gTickSource = nullptr;

int32_t currentEngineTicks() { return gTickSource ? gTickSource() : 0; }

// Tick differences wrap with the 32-bit counter.
static int32_t ticksBetween(int32_t from, int32_t to) {
  // Subtracting as unsigned makes the wrap well defined: from 2147483647 to -2147483648 is 1 tick.
  return static_cast<int32_t>(static_cast<uint32_t>(to) - static_cast<uint32_t>(from));
}

CTimer::~CTimer() { CTimer::Lap(); }

void CTimer::Start() { start_ = currentEngineTicks(); }

void CTimer::Lap() {
  const int32_t now = currentEngineTicks();
  elapsed_ = ticksBetween(start_, now);
  start_ = now;
}

int32_t CTimer::GetElapsed() {
  elapsed_ = ticksBetween(start_, currentEngineTicks());
  return elapsed_;
}
