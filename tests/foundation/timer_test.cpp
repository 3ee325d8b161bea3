/*
 * Checks tick arithmetic by replacing the global tick hook with a counter the tests set by hand,
 * so no real time has to pass. The fixture installs the hook before its tests and puts the saved
 * one back afterwards; the tests move the fake counter between calls and compare start and elapsed
 * ticks.
 */
#include "foundation/time/timer.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

int32_t gFakeTicks = 0;
int gTickReads = 0;
int32_t fakeTicks() {
  ++gTickReads;
  return gFakeTicks;
}

class TimerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = gTickSource;
    gTickSource = fakeTicks;
  }
  void TearDown() override { gTickSource = saved_; }

 private:
  TickSourceHook saved_ = nullptr;
};

TEST_F(TimerTest, LapsAndElapsedTicks) {
  gFakeTicks = 1000;
  CTimer timer;
  EXPECT_EQ(timer.startTick(), 0);
  timer.Start();
  EXPECT_EQ(timer.startTick(), 1000);
  gFakeTicks = 1500;
  EXPECT_EQ(timer.GetElapsed(), 500);
  EXPECT_EQ(timer.startTick(), 1000);  // kept
  gFakeTicks = 1800;
  timer.Lap();
  EXPECT_EQ(timer.elapsedTicks(), 800);
  EXPECT_EQ(timer.startTick(), 1800);
  EXPECT_EQ(timer.GetElapsed(), 0);
}

TEST_F(TimerTest, ElapsedAcrossTheCounterWrap) {
  gFakeTicks = INT32_MAX - 99;
  CTimer timer;
  timer.Start();
  // 99 steps reach INT32_MAX, one more wraps to INT32_MIN and 100 follow: 99 + 1 + 100 = 200.
  gFakeTicks = INT32_MIN + 100;
  EXPECT_EQ(timer.GetElapsed(), 200);
}

TEST_F(TimerTest, DestructorRecordsALap) {
  gFakeTicks = 10;
  auto* timer = new CTimer;
  timer->Start();
  gFakeTicks = 70;
  const int readsBefore = gTickReads;
  delete timer;
  EXPECT_EQ(gTickReads, readsBefore + 1);  // the last lap reads the counter
}

TEST(TimerWithoutSource, ReadsZero) {
  const TickSourceHook saved = gTickSource;
  gTickSource = nullptr;
  EXPECT_EQ(currentEngineTicks(), 0);
  gTickSource = saved;
}

}  // namespace
