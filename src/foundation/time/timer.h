#pragma once
// A stopwatch on the engine's tick counter: 1,179,648 ticks to the second
// (65,536 to the eighteenth), signed 32-bit and wrapping.
#include <cstdint>

// The engine's tick counter. The timer layer of the renderer installs it when it
// starts; until then every reading is 0.
using TickSourceHook = int32_t (*)();
extern TickSourceHook gTickSource;
int32_t currentEngineTicks();

class CTimer {
 public:
  CTimer() = default;
  CTimer(const CTimer&) = default;
  CTimer& operator=(const CTimer&) = default;
  // Records a last lap, like Lap.
  virtual ~CTimer();
  virtual void Start();
  // Elapsed ticks since the start, then restarts.
  virtual void Lap();
  // Ticks since the start; the start is kept.
  virtual int32_t GetElapsed();

  int32_t startTick() const { return start_; }
  int32_t elapsedTicks() const { return elapsed_; }

 private:
  int32_t start_ = 0;
  int32_t elapsed_ = 0;
};
