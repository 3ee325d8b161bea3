#pragma once
// The engine's clock in ticks of 1/1179648 second (65,536 to the eighteenth of
// a second; signed 32-bit, wrapping), and the small keyboard queue from which
// the console-style tools read typed characters one at a time.
#include <cstdint>

inline constexpr int32_t kTicksPerSecond = 1179648;

// What the timer layer needs of the application object above it; the
// application fills these in before it starts the timer.
struct STimerAppHooks {
  // One pass of the application's message pump (which may call putKey).
  void (*pumpFrameMessages)() = nullptr;
  // The application's quit flag: the frame loop ends when it is not 0.
  int* quitFlag = nullptr;
  // The application's caption, the owner text of the timer's message box.
  const char* caption = "";
};
extern STimerAppHooks gTimerAppHooks;

// Whether the application's quit flag is set: a modal loop below the
// application ends at it, as on its own way out.
bool quitRequested();

// Selects the tick source and asks for a 1 ms timer resolution; when that
// cannot be had, asks the user whether to go on (Cancel sets the quit flag).
void initTimer();
// Ends the 1 ms resolution.
void endTimer();
int32_t getTimerTicks();
// Ticks of a multimedia-timer millisecond count: the count as a float times
// 1179648 / 1000, kept to a float's 24 significant bits and truncated.
int32_t ticksFromTimerMilliseconds(uint32_t milliseconds);

void clearKeyQueue();
// Queues a character; when the queue is full the oldest one is dropped.
void putKey(int32_t character);
// The oldest key as its low 8 bits (0 to 255, so that a character above 127
// does not read as negative), pumping messages while none is waiting; 0 when
// the application is quitting with an empty queue.
int getKey();
bool keyAvailable();
