/*
 * Gives the database tools a small text screen over the engine's frame buffer, fonts and key
 * queue. Left-aligned, right-aligned and centred texts and rows all end in databaseScreenText,
 * which first tells the hook and then draws. Measuring and drawing pick their font by the same
 * test, so aligned text fits the font it appears in. Callers clear, draw and then show.
 */
#include "scenery/database/database_screen.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

#include "render/draw2d/bit_font.h"
#include "render/draw2d/console_font.h"
#include "render/input/console_input.h"
#include "render/video/engine_timer.h"
#include "render/video/frame_buffer.h"
#include "render/pipeline/span_fill.h"
#include "shell/startup/global_fonts.h"
#include "shell/app/vrk_app.h"

SDatabaseScreenHooks gDatabaseScreenHooks;

namespace {

// The mono font once the engine has loaded it.
CBitFont* monoFont()
{
    // A font object without glyphs counts as not loaded, which sends drawing, measuring and line
    // height to the console font together.
    return gMono12Font && gMono12Font->numGlyphs() > 0 ? gMono12Font : nullptr;
}

void tell(int32_t x, int32_t y, int colour, const char* text)
{
    if (gDatabaseScreenHooks.onText) gDatabaseScreenHooks.onText(x, y, colour, text);
}

int32_t textWidth(const char* text)
{
    if (CBitFont* font = monoFont()) return font->getTextWidth(text);
    return getEngineTextWidth(text);
}

}  // namespace

int32_t databaseScreenWidth() { return gFrameBuffer.xSize; }
int32_t databaseScreenHeight() { return gFrameBuffer.ySize; }

int32_t databaseLineHeight()
{
    // A line height of zero must not get out: the record editor divides the screen height by it.
    if (CBitFont* font = monoFont()) return font->lineHeight() > 0 ? font->lineHeight() : kConsoleGlyphRows;
    return kConsoleGlyphRows;
}

void databaseScreenClear() { clearFrameBuffer(); }

void databaseScreenText(int32_t x, int32_t y, const char* text, int colour)
{
    // The hook gets the colour as the caller gave it, so -1 is still -1 here and is replaced only
    // for drawing.
    tell(x, y, colour, text);
    if (CBitFont* font = monoFont()) {
        font->drawLeft(x, y, colour < 0 ? 255 : colour, kNoShadow, text);
        return;
    }
    drawStringColored(text, x, y, colour < 0 ? getTextColor() : colour);
}

void databaseScreenTextRight(int32_t x, int32_t y, const char* text, int colour)
{
    databaseScreenText(x - textWidth(text), y, text, colour);
}

void databaseScreenTextCentered(int32_t y, const char* text, int colour)
{
    databaseScreenText((databaseScreenWidth() - textWidth(text)) / 2, y, text, colour);
}

void databaseScreenRow(int row, const char* text) { databaseScreenText(0, row * databaseLineHeight(), text); }

void databaseScreenShow() { showConsoleFrame(); }

void databaseScreenPump() { pumpFrameMessages(); }

std::string databasePromptAt(const char* prompt, int maxLength, int32_t x, int32_t y, int* endKey)
{
    // The prompt does not pass through databaseScreenText, so the hook is told of it here.
    tell(x, y, kDatabaseDefaultColour, prompt);
    // One byte more than maxLength for the terminator; the zero fill makes the result an empty
    // string if nothing is typed.
    std::vector<char> buffer(static_cast<size_t>(maxLength) + 1, '\0');
    const int key = inputString(buffer.data(), maxLength, x, y, prompt);
    if (endKey) *endKey = key;
    return buffer.data();
}

std::string databasePrompt(const char* prompt, int maxLength, int row)
{
    return databasePromptAt(prompt, maxLength, 0, row * databaseLineHeight());
}

// Through unsigned char, so that a key code above 127 does not come out negative.
int databaseWaitKey() { return static_cast<unsigned char>(getKey()); }

void databaseEmptyKeys() { clearKeyQueue(); }

bool databaseQuitting() { return quitRequested(); }

std::string databaseFormat(const char* format, ...)
{
    char text[1024];
    va_list args;
    va_start(args, format);
    // Text beyond 1023 characters is cut, and the result is still terminated.
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return text;
}
