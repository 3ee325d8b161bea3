#pragma once
// The text screen of the database builder and the record editor: text drawn
// in the mono font (the console font until the fonts are loaded) on the
// cleared frame buffer, rows counted in the font's line height, line input
// and single keys from the engine's key queue.
#include <cstdint>
#include <string>

struct SDatabaseScreenHooks {
    // Told of every text the screen draws (the prompts too), with its place
    // and colour (-1: the default text colour).
    void (*onText)(int32_t x, int32_t y, int colour, const char* text) = nullptr;
    // Called once a frame of the record editor, after the frame is shown and
    // before the editor looks at the key-state table.
    void (*onEditorFrame)() = nullptr;
};
extern SDatabaseScreenHooks gDatabaseScreenHooks;

inline constexpr int kDatabaseDefaultColour = -1;

int32_t databaseScreenWidth();
int32_t databaseScreenHeight();
int32_t databaseLineHeight();

void databaseScreenClear();
void databaseScreenText(int32_t x, int32_t y, const char* text, int colour = kDatabaseDefaultColour);
// Text that ends at x.
void databaseScreenTextRight(int32_t x, int32_t y, const char* text, int colour = kDatabaseDefaultColour);
// Text centred across the window.
void databaseScreenTextCentered(int32_t y, const char* text, int colour = kDatabaseDefaultColour);
// Text at the left edge of a row.
void databaseScreenRow(int row, const char* text);
// Shows the frame and pumps the window's messages once.
void databaseScreenShow();
// Pumps the window's messages once, to keep it alive during long work.
void databaseScreenPump();

// Reads a line of at most maxLength characters after the prompt at the left
// edge of a row; empty when the user pressed Esc.
std::string databasePrompt(const char* prompt, int maxLength, int row);
std::string databasePromptAt(const char* prompt, int maxLength, int32_t x, int32_t y, int* endKey = nullptr);
// The key databaseWaitKey and databasePromptAt's endKey give for Esc.
inline constexpr int kDatabaseKeyEscape = 27;
// Waits for one key (0 when the application is quitting).
int databaseWaitKey();
void databaseEmptyKeys();
// True once the application is to end: no key will come any more.
bool databaseQuitting();

// printf into a string.
std::string databaseFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));
