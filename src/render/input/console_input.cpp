#include "render/input/console_input.h"

#include <string>

#include "render/draw2d/console_font.h"
#include "render/video/engine_timer.h"

SConsoleHooks gConsoleHooks;

namespace {

constexpr int kEnter = 13;
constexpr int kEscape = 27;
constexpr int kBackspace = 8;

void clearKeyStates() {
  if (gConsoleHooks.clearKeyStates) gConsoleHooks.clearKeyStates();
}

// The high 16 bits of the tick count step once an eighteenth of a second.
uint32_t tickEighteenths() { return static_cast<uint32_t>(getTimerTicks()) >> 16; }

}  // namespace

void showConsoleFrame() {
  if (gConsoleHooks.showFrameAndPumpMessages) gConsoleHooks.showFrameAndPumpMessages();
}

void beginConsoleScreen() {
  if (gConsoleHooks.beginConsoleScreen) gConsoleHooks.beginConsoleScreen();
}

void endConsoleScreen() {
  if (gConsoleHooks.endConsoleScreen) gConsoleHooks.endConsoleScreen();
}

void flushKeys() {
  clearKeyQueue();
  clearKeyStates();
  const uint32_t start = tickEighteenths();
  while (tickEighteenths() == start) clearKeyQueue();
  clearKeyQueue();
  clearKeyStates();
}

int inputString(char* buffer, int maxLength, int32_t x, int32_t y, const char* prompt) {
  if (maxLength < 0) maxLength = 0;
  buffer[0] = '\0';
  int length = 0;
  flushKeys();
  int key = 0;
  for (;;) {
    // The four blanks after the cursor erase a character just deleted.
    const std::string line = std::string(prompt ? prompt : "") + buffer + "_    ";
    drawText(line.c_str(), x, y);
    showConsoleFrame();
    key = getKey();
    // 0: the application is quitting and no key will come.
    if (key == kEnter || key == 0) break;
    if (key == kEscape) {
      length = 0;
      buffer[0] = '\0';
      break;
    }
    if (key == kBackspace) {
      if (length > 0) buffer[--length] = '\0';
    } else if (key > 31 && length < maxLength) {
      buffer[length++] = static_cast<char>(key);
      buffer[length] = '\0';
    }
  }
  showConsoleFrame();
  flushKeys();
  return key;
}
