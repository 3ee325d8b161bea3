#pragma once
// The text screen of the console shape tools: lines of the engine font at
// multiples of its line height on the cleared frame buffer, line input with a
// prompt, single keys from the engine's key queue.
#include <cstdint>
#include <string>

struct SShapeScreenHooks {
    // Told of every line the screen draws (prompts too), with its line number.
    void (*onText)(int line, const char* text) = nullptr;
    // Told of every status text a view draws at a pixel position.
    void (*onStatus)(int32_t x, int32_t y, const char* text) = nullptr;
};
extern SShapeScreenHooks gShapeScreenHooks;

int32_t shapeLineHeight();
void shapeClear();
void shapeText(int line, const std::string& text);
// A view's status text at a pixel position, in the engine text colour.
void shapeStatusText(int32_t x, int32_t y, const std::string& text);
// Draws text with line breaks as successive lines from the line on.
void shapeTextLines(int line, const std::string& text);
void shapeShow();
// Waits for a key; 0 when the program is quitting.
int shapeWaitKey();
// The same key in upper case.
int shapeUpperKey();
// Empties the key queue and the key-down table.
void shapeEmptyKeys();
// Reads up to maxLength characters after the prompt at the line; empty when
// the user pressed Esc (then *escaped is set).
std::string shapeInput(const char* prompt, int maxLength, int line, bool* escaped = nullptr);
// Draws the message at the line, shows the frame, waits for a key and
// empties the key queue: how the shape tools report a failure.
void shapeMessage(int line, const std::string& text);
bool shapeQuitting();

// printf into a string.
std::string shapeFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));
