/*
 * Supplies the engine's tick count and a small ring of typed characters. initTimer picks the clock
 * that getTimerTicks reads from then on, and endTimer gives back a timer period only if one was
 * obtained. The key readers run the application's message pump through gTimerAppHooks, and the
 * pump in turn may fill the ring by calling putKey.
 */
#include "render/video/engine_timer.h"

#include "foundation/time/timer.h"
#include "platform/clock.h"
#include "platform/message_box.h"

STimerAppHooks gTimerAppHooks;

namespace {
// Which clock reading the ticks come from: the multimedia timer's millisecond
// count, or (when there is no high-resolution counter) the monotonic clock.
bool gUseMultimediaTimer = true;
bool gTimerPeriodSet = false;

int32_t monotonicTicks() {
  // Seconds and remainder are scaled apart because nanoseconds times 1179648 would overflow 64
  // bits after little more than two hours.
  const int64_t ns = platform::monotonicNanoseconds();
  const int64_t seconds = ns / 1'000'000'000;
  const int64_t rest = ns % 1'000'000'000;
  const int64_t ticks = seconds * kTicksPerSecond + rest * kTicksPerSecond / 1'000'000'000;
  // Going through uint32_t keeps the low 32 bits, so the count wraps about every 3641 seconds.
  return static_cast<int32_t>(static_cast<uint32_t>(ticks));
}

// A ring of 20 characters; empty when the two indices are equal.
constexpr int kKeyQueueSize = 20;
int32_t gKeyQueue[kKeyQueueSize];
int gKeyRead = 0;
int gKeyWrite = 0;

bool keyQueueEmpty() { return gKeyRead == gKeyWrite; }
}  // namespace

bool quitRequested() { return gTimerAppHooks.quitFlag && *gTimerAppHooks.quitFlag != 0; }

int32_t ticksFromTimerMilliseconds(uint32_t milliseconds) {
  const double ticks = static_cast<double>(static_cast<float>(milliseconds)) * kTicksPerSecond / 1000.0;
  // The fraction is cut off, not rounded: 1 ms is 1179.648 and gives 1179 ticks, 1000 ms gives
  // 1179648.
  const int64_t whole = static_cast<int64_t>(static_cast<float>(ticks));
  return static_cast<int32_t>(static_cast<uint32_t>(whole));
}

void initTimer() {
  gTickSource = getTimerTicks;
  if (platform::queryPerformanceFrequency() == 0) {
    gUseMultimediaTimer = false;
    return;
  }
  gUseMultimediaTimer = true;
  gTimerPeriodSet = platform::currentClock().beginTimerPeriod(1);
  if (gTimerPeriodSet) return;
  const platform::MessageBoxAnswer answer =
      platform::showMessageBox(gTimerAppHooks.caption, "Unable to set timer",
                               platform::MessageBoxButtons::OkCancel, platform::MessageBoxIcon::Warning);
  if (answer == platform::MessageBoxAnswer::Cancel && gTimerAppHooks.quitFlag)
    *gTimerAppHooks.quitFlag = 1;
}

void endTimer() {
  if (!gTimerPeriodSet) return;
  platform::currentClock().endTimerPeriod(1);
  gTimerPeriodSet = false;
}

int32_t getTimerTicks() {
  if (!gUseMultimediaTimer) return monotonicTicks();
  return ticksFromTimerMilliseconds(platform::timerMilliseconds());
}

void clearKeyQueue() { gKeyRead = gKeyWrite = 0; }

void putKey(int32_t character) {
  gKeyQueue[gKeyWrite] = character;
  gKeyWrite = (gKeyWrite + 1) % kKeyQueueSize;
  // Equal indices would read as empty, so the oldest entry gives way; the ring therefore holds at
  // most 19 characters.
  if (gKeyWrite == gKeyRead) gKeyRead = (gKeyRead + 1) % kKeyQueueSize;
}

int getKey() {
  // Without a message pump nothing can bring a key, so an empty queue ends the wait.
  while (keyQueueEmpty() && !quitRequested() && gTimerAppHooks.pumpFrameMessages)
    gTimerAppHooks.pumpFrameMessages();
  if (keyQueueEmpty()) return 0;
  const int32_t key = gKeyQueue[gKeyRead];
  gKeyRead = (gKeyRead + 1) % kKeyQueueSize;
  return key & 0xFF;
}

bool keyAvailable() {
  // Pumps at most once and does not wait, unlike getKey.
  if (keyQueueEmpty() && gTimerAppHooks.pumpFrameMessages) gTimerAppHooks.pumpFrameMessages();
  return !keyQueueEmpty();
}
