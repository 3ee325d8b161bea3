/*
 * Checks the engine's conversion of milliseconds to ticks, the start and stop of its timer, and
 * its key queue, against a fake clock and message boxes that answer from a script. SetUp points
 * the global timer hooks at members of the fixture, so a test can move time, script an answer or
 * read the quit flag without a window. Time flows from the fake clock through getTimerTicks at
 * 1179648 ticks a second; keys flow from putKey through the queue to getKey, which calls the pump
 * hook while the queue is empty.
 */
#include "render/video/engine_timer.h"

#include <gtest/gtest.h>

#include "foundation/time/timer.h"
#include "platform/clock.h"
#include "platform/message_box.h"

namespace {

class EngineTimer : public ::testing::Test {
 protected:
  void SetUp() override {
    boxes_.setEcho(false);
    platform::setMessageBoxBackend(&boxes_);
    // The hooks are global and are saved before they are changed, because quitFlag will point into
    // this fixture and must not outlive it.
    savedHooks_ = gTimerAppHooks;
    gTimerAppHooks.quitFlag = &quit_;
    gTimerAppHooks.caption = "Zav Edit";
    clearKeyQueue();
  }
  void TearDown() override {
    // Several tests never start the timer and one has already ended it, so endTimer has to accept
    // both.
    endTimer();
    gTimerAppHooks = savedHooks_;
    platform::setMessageBoxBackend(nullptr);
    clearKeyQueue();
  }

  // scoped_ is built from clock_, so clock_ has to be declared first.
  platform::FakeClock clock_{0};
  platform::ScopedClock scoped_{clock_};
  platform::CHeadlessMessageBoxes boxes_;
  STimerAppHooks savedHooks_;
  int quit_ = 0;
};

TEST_F(EngineTimer, MillisecondsToTicks) {
  struct Case {
    uint32_t ms;
    int32_t ticks;
  } cases[] = {
      {0, 0},
      {1000, 1179648},
      {1, 1179},             // 1179.648 truncated
      {18000, 21233664},     // 18 s: 65536 x 18 x 18
      {1000000, 1179648000},  // about 16.7 minutes: 24 significant bits, steps of 128
      {4000000, 423624704},   // 4718592000 kept to 24 bits, then its low 32 bits
  };
  for (const Case& c : cases) EXPECT_EQ(ticksFromTimerMilliseconds(c.ms), c.ticks) << c.ms;
  // Past 2^30 ticks the float keeps 24 bits: steps of 128 ticks.
  const int32_t a = ticksFromTimerMilliseconds(1000000);
  // One millisecond more is about 1180 ticks, which steps of 128 can follow only roughly, so the
  // test asks for a multiple of 128 and not for an exact difference.
  const int32_t b = ticksFromTimerMilliseconds(1000001);
  EXPECT_EQ((b - a) % 128, 0);
  EXPECT_EQ(a % 128, 0);
}

TEST_F(EngineTimer, FakeClockDrivesTicksAndStopwatch) {
  clock_.setNanoseconds(5'000'000'000);
  initTimer();
  EXPECT_EQ(clock_.openTimerPeriods(), 1);
  EXPECT_TRUE(boxes_.shown().empty());
  EXPECT_EQ(getTimerTicks(), 5 * 1179648);
  EXPECT_EQ(currentEngineTicks(), 5 * 1179648);

  CTimer stopwatch;
  stopwatch.Start();
  clock_.advanceMilliseconds(1000);
  EXPECT_EQ(stopwatch.GetElapsed(), 1179648);
  clock_.advanceMilliseconds(500);
  // Lap stores the 1.5 seconds since Start, as GetElapsed did not restart the count, and then
  // measures from here.
  stopwatch.Lap();
  EXPECT_EQ(stopwatch.elapsedTicks(), 1179648 + 589824);
  clock_.advanceMicroseconds(900);  // below a millisecond: the count has not moved
  EXPECT_EQ(stopwatch.GetElapsed(), 0);

  endTimer();
  EXPECT_EQ(clock_.openTimerPeriods(), 0);
}

TEST_F(EngineTimer, UnsetResolutionAsksTheUser) {
  clock_.setTimerPeriodFails(true);
  boxes_.scriptAnswer(platform::MessageBoxAnswer::Ok);
  initTimer();
  ASSERT_EQ(boxes_.shown().size(), 1u);
  const platform::SMessageBoxRequest& box = boxes_.shown()[0];
  EXPECT_EQ(box.text, "Unable to set timer");
  EXPECT_EQ(box.caption, "Zav Edit");
  EXPECT_EQ(box.buttons, platform::MessageBoxButtons::OkCancel);
  EXPECT_EQ(box.icon, platform::MessageBoxIcon::Warning);
  EXPECT_TRUE(box.hasOwner);
  EXPECT_EQ(quit_, 0);

  boxes_.scriptAnswer(platform::MessageBoxAnswer::Cancel);
  initTimer();
  // Cancel sets the flag that the quitFlag hook points to; Ok above left it at 0.
  EXPECT_EQ(quit_, 1);
  EXPECT_EQ(clock_.openTimerPeriods(), 0);
}

TEST_F(EngineTimer, WithoutACounterTheMonotonicClockGivesTheSameUnit) {
  clock_.setPerformanceFrequency(0);
  clock_.setNanoseconds(2'000'000'000);
  initTimer();
  EXPECT_EQ(clock_.openTimerPeriods(), 0);  // the resolution is not changed
  EXPECT_TRUE(boxes_.shown().empty());
  const int32_t start = getTimerTicks();
  EXPECT_EQ(start, 2 * 1179648);
  clock_.advanceMicroseconds(250'000);
  EXPECT_EQ(getTimerTicks() - start, 294912);
}

TEST_F(EngineTimer, KeyQueueKeepsTheLastNineteen) {
  for (int i = 0; i < 20; ++i) putKey('a' + i);
  EXPECT_TRUE(keyAvailable());
  // The twentieth key pushed out the oldest, 'a', so reading starts at 'b' and ends at 't'.
  for (int i = 1; i < 20; ++i) EXPECT_EQ(getKey(), 'a' + i);
  EXPECT_FALSE(keyAvailable());
  putKey(0x141);  // readers get the low 8 bits
  EXPECT_EQ(getKey(), 'A');
  putKey('x');
  clearKeyQueue();
  EXPECT_FALSE(keyAvailable());
}

TEST_F(EngineTimer, KeysReadAsZeroTo255) {
  struct Case {
    int32_t put;
    int expected;
  } cases[] = {{0x00, 0x00}, {0x7F, 0x7F}, {0x80, 0x80}, {0xE9, 0xE9}, {0xFF, 0xFF},
               // The window hands its characters over as signed bytes.
               {static_cast<signed char>(0xE9), 0xE9}, {-1, 0xFF}};
  for (const Case& c : cases) {
    putKey(c.put);
    EXPECT_EQ(getKey(), c.expected) << c.put;
  }
}

int gPumps = 0;
void pumpTypingAfterThree() {
  if (++gPumps == 3) putKey('q');
}
int* gQuitTarget = nullptr;
void pumpQuitting() {
  ++gPumps;
  *gQuitTarget = 1;
}

TEST_F(EngineTimer, GetKeyPumpsUntilAKeyOrQuit) {
  gPumps = 0;
  gTimerAppHooks.pumpFrameMessages = pumpTypingAfterThree;
  // The queue is empty, so getKey pumps again and again until the third call puts 'q' in.
  EXPECT_EQ(getKey(), 'q');
  EXPECT_EQ(gPumps, 3);

  gPumps = 0;
  EXPECT_FALSE(keyAvailable());  // pumps once
  EXPECT_EQ(gPumps, 1);

  gPumps = 0;
  gQuitTarget = &quit_;
  gTimerAppHooks.pumpFrameMessages = pumpQuitting;
  EXPECT_EQ(getKey(), 0);
  EXPECT_EQ(gPumps, 1);

  gPumps = 0;
  EXPECT_EQ(getKey(), 0);  // already quitting: returns at once
  EXPECT_EQ(gPumps, 0);
  putKey('k');
  EXPECT_EQ(getKey(), 'k');  // a waiting key is still handed out
}

}  // namespace
