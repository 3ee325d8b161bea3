/*
 * Puts the shape tools' text on the engine's frame buffer and reads their keys, as thin wrappers
 * over the engine's console code. Text goes into the frame buffer first and shapeShow presents it,
 * so a caller clears, draws, shows and then waits. A hook that is set hears of a text just before
 * it is drawn.
 */
#include "models/shape/shape_screen.h"

#include <cctype>
#include <cstdarg>
#include <cstring>
#include <vector>

#include "models/shape/model_folder.h"
#include "render/draw2d/console_font.h"
#include "render/input/console_input.h"
#include "render/pipeline/span_fill.h"
#include "render/video/engine_timer.h"
#include "shell/controls/key_state.h"

SShapeScreenHooks gShapeScreenHooks;

int32_t shapeLineHeight() { return kConsoleGlyphRows; }

void shapeClear() { clearFrameBuffer(); }

void shapeText(int line, const std::string& text)
{
    if (gShapeScreenHooks.onText) gShapeScreenHooks.onText(line, text.c_str());
    drawTextColored(text.c_str(), 0, line * shapeLineHeight());
}

void shapeStatusText(int32_t x, int32_t y, const std::string& text)
{
    if (gShapeScreenHooks.onStatus) gShapeScreenHooks.onStatus(x, y, text.c_str());
    drawTextColored(text.c_str(), x, y);
}

void shapeTextLines(int line, const std::string& text)
{
    size_t start = 0;
    for (;;) {
        const size_t end = text.find('\n', start);
        shapeText(line++, text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) return;
        start = end + 1;
    }
}

void shapeShow() { showConsoleFrame(); }

int shapeWaitKey() { return getKey(); }

int shapeUpperKey() { return std::toupper(shapeWaitKey()); }

void shapeEmptyKeys()
{
    clearKeyQueue();
    std::memset(gKeyState, 0, sizeof gKeyState);
}

std::string shapeInput(const char* prompt, int maxLength, int line, bool* escaped)
{
    if (gShapeScreenHooks.onText) gShapeScreenHooks.onText(line, prompt);
    std::vector<char> buffer(static_cast<size_t>(maxLength) + 1, '\0');
    const int key = inputString(buffer.data(), maxLength, 0, line * shapeLineHeight(), prompt);
    // Code 27 is Esc; 0 counts as escaped too, so a caller that checks the flag also stops then.
    if (escaped) *escaped = key == 27 || key == 0;
    return buffer.data();
}

void shapeMessage(int line, const std::string& text)
{
    shapeText(line, text);
    shapeShow();
    shapeWaitKey();
    clearKeyQueue();
}

bool shapeQuitting() { return quitRequested(); }

std::string shapeFormat(const char* format, ...)
{
    std::string text;
    va_list args;
    va_start(args, format);
    appendFormatList(text, format, args);
    va_end(args);
    return text;
}
