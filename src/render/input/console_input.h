#pragma once
// The full-screen console's frame and its line input: the prompt drawn with
// the console font, keys read from the timer's key queue.
#include <cstdint>

// What the console needs of the application above it. Unset hooks do nothing.
struct SConsoleHooks {
  // The UI controller's begin and end of a full-screen console screen.
  void (*beginConsoleScreen)() = nullptr;
  void (*endConsoleScreen)() = nullptr;
  // Shows the finished frame and pumps the pending window messages once.
  void (*showFrameAndPumpMessages)() = nullptr;
  // Clears the application's key-state table (one byte a key code).
  void (*clearKeyStates)() = nullptr;
};
extern SConsoleHooks gConsoleHooks;

// Shows the finished frame through the hook (nothing when it is unset).
void showConsoleFrame();

void beginConsoleScreen();
void endConsoleScreen();

// Empties the key queue and the key-state table, waits for the next tick of
// an eighteenth of a second (emptying the queue meanwhile) and empties both
// again, so that no key typed before reaches the next input.
void flushKeys();

// Reads a line of at most maxLength characters into buffer (which holds
// maxLength + 1), showing "prompt text_" at (x, y). Enter ends; Esc clears
// the text and ends; Backspace removes the last character. Returns the key
// that ended the input (0 when the application quits meanwhile).
int inputString(char* buffer, int maxLength, int32_t x, int32_t y, const char* prompt);
