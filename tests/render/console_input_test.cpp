#include "render/input/console_input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/clock.h"
#include "render/draw2d/console_font.h"
#include "render/video/engine_timer.h"
#include "support/stepping_clock.h"
#include "twod_test_support.h"

using namespace twod_test;

namespace {

// Keys the user types: one arrives each time the console shows a frame.
std::string gScript;
size_t gNext = 0;
int gFrames = 0;
int gKeyStateClears = 0;
int gScreens = 0;

class ConsoleInputTest : public ::testing::Test {
protected:
  void SetUp() override {
    gScript.clear();
    gNext = 0;
    gFrames = gKeyStateClears = gScreens = 0;
    gConsoleHooks.showFrameAndPumpMessages = [] {
      ++gFrames;
      if (gNext < gScript.size()) putKey(static_cast<unsigned char>(gScript[gNext++]));
    };
    gConsoleHooks.clearKeyStates = [] { ++gKeyStateClears; };
    gConsoleHooks.beginConsoleScreen = [] { ++gScreens; };
    gConsoleHooks.endConsoleScreen = [] { gScreens += 10; };
    savedTimer_ = gTimerAppHooks;
    gTimerAppHooks = STimerAppHooks{};
    clearKeyQueue();
  }
  void TearDown() override {
    gConsoleHooks = SConsoleHooks{};
    gTimerAppHooks = savedTimer_;
    clearKeyQueue();
  }

  test_support::SteppingClock clock_;
  platform::ScopedClock scoped_{clock_};
  STimerAppHooks savedTimer_;
};

TEST_F(ConsoleInputTest, LineEditing) {
  struct Case {
    const char* keys;
    int maxLength;
    const char* text;
    int ended;
  } cases[] = {
      {"ab\bc\r", 10, "ac", 13},
      {"abcdef\r", 3, "abc", 13},
      // Full: printable keys are ignored, Backspace still works.
      {"abcd\bx\r", 3, "abx", 13},
      {"\b\bq\x1b", 10, "", 27},
      {"x\x01\x7f\xc8\r", 10, "x\x7f\xc8", 13},  // control keys are ignored, keys above 31 kept
      {"typed", 10, "typed", 0},                // no more keys will come: the input ends
  };
  TwoDFrame frame(200, 24, 8);
  for (const Case& c : cases) {
    gScript = c.keys;
    gNext = 0;
    char buffer[16] = "garbage";
    EXPECT_EQ(inputString(buffer, c.maxLength, 2, 2, "Name: "), c.ended) << c.keys;
    EXPECT_EQ(std::string(buffer), c.text) << c.keys;
  }
}

TEST_F(ConsoleInputTest, PromptIsDrawnAndKeysAreFlushed) {
  TwoDFrame frame(200, 24, 8);
  putKey('z');  // typed before the input: flushed
  gScript = "ok\r";
  char buffer[8];
  EXPECT_EQ(inputString(buffer, 7, 0, 0, "> "), 13);
  EXPECT_STREQ(buffer, "ok");
  EXPECT_EQ(gFrames, 4);           // one a key, and one at the end
  EXPECT_EQ(gKeyStateClears, 4);   // before and after each of the two flushes
  EXPECT_NE(frame.pixelsNot(0), "");
  EXPECT_TRUE(frame.is(getEngineTextWidth("> ok"), 9, 255));  // the cursor's underline
  beginConsoleScreen();
  endConsoleScreen();
  EXPECT_EQ(gScreens, 11);
}

TEST_F(ConsoleInputTest, FlushWaitsForTheNextTick) {
  putKey('a');
  flushKeys();
  EXPECT_FALSE(keyAvailable());
  // The wait lasted into the next eighteenth of a second.
  EXPECT_GE(clock_.nanoseconds(), 1'000'000'000 / 18);
}

}  // namespace
